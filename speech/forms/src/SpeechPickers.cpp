// The engine-mode and audio-device pickers and their dialog components.
#include <speechforms/SpeechPickers.h>

#include <speech/SR.h>
#include <speech/TTS.h>

#include <classes/Published.h>
#include <sapi/Wave.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <win/System.h>

#include <cstdlib>
#include <cstring>
#include <map>

// Lets a user pick a speech engine mode or a wave device for a speech component and shows the
// details of the selected entry. A dialog component's Execute creates an ownerless form, hands it
// the component's current setting, runs it modally and writes the choice back only on mrOk. The
// forms fill their list once, on first activation, so kind and current value must be set before
// the form is shown. The mode form keeps its enumerator open and reads the clicked record from it
// again; the audio form maps list items to device numbers through a vector. The text functions
// turn coded fields into the captions.
TEngineModeForm* EngineModeForm = nullptr;
TAudioDeviceIDDlg* AudioDeviceIDDlg = nullptr;

namespace {
// One row of a decoding table: the bit to test and the text to add for it.
struct TCodedText {
  DWORD bit;
  const char* text;
};

// Joins the texts of the set bits in table order, not bit order, and adds no separator, so each
// text carries its own. Bits that are not in the table are ignored.
std::string JoinBits(DWORD value, std::initializer_list<TCodedText> table) {
  std::string r;
  for (const auto& t : table)
    if (value & t.bit) r += t.text;
  return r;
}

// An interface list without its final comma and blank; empty with no bit set.
std::string InterfaceList(DWORD value, std::initializer_list<TCodedText> table) {
  // The value is tested as a signed number, so one with the top bit set gives an empty list just
  // as 0 does.
  if (static_cast<Integer>(value) <= 0) return {};
  std::string r = JoinBits(value, table);
  // Cuts the last two characters unseen, so every text in the table must end in a comma and a
  // blank. The size test covers a value whose bits are all unknown.
  return r.size() >= 2 ? r.substr(0, r.size() - 2) : std::string();
}

// A fixed-size name field of a mode record; a name without NUL ends at the field's end.
std::string Field(const char* s, std::size_t n) { return std::string(s, strnlen(s, n)); }
// Takes the field size from the array type; a plain pointer has lost it and needs the overload
// above.
template <std::size_t N>
std::string Field(const char (&s)[N]) { return Field(s, N); }

// Two records mean the same mode when both GUIDs agree; names and features are not compared.
template <class Info>
bool SameMode(const Info& a, const Info& b) { return a.gEngineID == b.gEngineID && a.gModeID == b.gModeID; }

// Passes the component through unless it is an active TTTS or TSR, for which it raises an error
// naming the property. A component of another type counts as not active.
TSpeechComponent* CheckedActive(TSpeechComponent* lookAt, const char* property) {
  bool active = false;
  if (auto* t = dynamic_cast<TTTS*>(lookAt)) active = t->GetActive();
  else if (auto* s = dynamic_cast<TSR*>(lookAt)) active = s->GetActive();
  if (active) RaiseSpeechError(SActiveMustBeFalse, {property});
  return lookAt;
}

// A new enumerator object of a kind, as its enumeration interface.
template <class Enum>
ComPtr<Enum> OpenEnum(const CLSID& clsid, const IID& iid) {
  ComPtr<IUnknown> e;
  OleCheck(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, e.PutVoid()));
  auto en = QueryAs<Enum>(e.Get(), iid);
  // A missing interface is turned into the matching OLE error, so callers get a usable pointer or
  // an exception.
  if (!en) OleCheck(E_NOINTERFACE);
  return en;
}

// Adds the name of every mode the enumerator lists to names (Reset, then Next one record at a
// time while one comes); then walks the records again for the one with current's engine and
// mode GUIDs and answers its index, -1 when the records run out first.
template <class Enum, class Info>
int ListModes(Enum* en, const Info& current, TStrings* names) {
  // The index counts records from 0, so it equals the list position only if names was empty at the
  // start and keeps the order of adding.
  Info m{};
  ULONG got = 0;
  OleCheck(en->Reset());
  while (OleCheck(en->Next(1, &m, &got)) == S_OK && got == 1) names->Add(Field(m.szModeName));
  OleCheck(en->Reset());
  for (int i = 0;; ++i) {
    // OleCheck hands back the result code, so the normal end of the records is seen here, while a
    // failure code raises.
    if (OleCheck(en->Next(1, &m, &got)) != S_OK || got != 1) return -1;
    if (SameMode(m, current)) return i;
  }
}

// Gives null when the form has no component of that name or it is of another class.
template <class Control>
Control* Find(TComponent* form, const char* name) { return dynamic_cast<Control*>(form->FindComponent(name)); }
}  // namespace

std::string SpeechLanguageName(Word languageId) {
  static const std::map<int, const char*> names = {
      {0, "NEUTRAL"},    {2, "BULGARIAN"}, {4, "CHINESE"},    {26, "CROATIAN"},  {5, "CZECH"},     {6, "DANISH"},
      {19, "DUTCH"},     {9, "ENGLISH"},   {11, "FINNISH"},   {12, "FRENCH"},    {7, "GERMAN"},    {8, "GREEK"},
      {14, "HUNGARIAN"}, {15, "ICELANDIC"}, {16, "ITALIAN"},  {17, "JAPANESE"},  {18, "KOREAN"},   {20, "NORWEGIAN"},
      {21, "POLISH"},    {22, "PORTUGUESE"}, {24, "ROMANIAN"}, {25, "RUSSIAN"},  {27, "SLOVAK"},   {36, "SLOVENIAN"},
      {10, "SPANISH"},   {29, "SWEDISH"},  {31, "TURKISH"}};
  // The low byte selects the language and the rest is dropped: 0x0409 gives 9, ENGLISH.
  auto it = names.find(languageId & 0xFF);
  return it == names.end() ? std::string() : it->second;
}

std::string GenderText(Word gender) {
  switch (gender) {
    case 0: return "Not perceptibly male or female";
    case 1: return "Female";
    case 2: return "Male";
    default: return "Unknown";
  }
}

// The age is a code that must match exactly: 30 stands for the whole range from 20 to 60, while 31
// gives Unknown.
std::string AgeText(Word age) {
  switch (age) {
    case 1: return "About 1 year old";
    case 3: return "About 3 years old";
    case 6: return "About 6 years old";
    case 14: return "About 14 years old";
    case 30: return "Between 20 and 60 years old";
    case 70: return "Over 60 years old";
    default: return "Unknown";
  }
}

std::string SequencingText(DWORD sequencing) {
  switch (sequencing) {
    case 0: return "Recognizes discrete utterances.";
    case 1: return "Performs continuous recognition.";
    case 2: return "Performs word spotting.";
    default: return "Unknown";
  }
}

// The bits combine, so a value of 3 lists both context-free and dictation grammar.
std::string GrammarsText(DWORD g) {
  return JoinBits(g, {{1, "Supports context-Free grammar "}, {2, "Supports dictation grammar. "},
                      {4, "Supports limited-domain grammar. "}});
}

std::string TTSFeaturesText(DWORD f) {
  return JoinBits(f, {{0x1, "Can attempt to read any word. "},
                      {0x2, "Can adjust the volume. "},
                      {0x4, "Can adjust the speed while speaking. "},
                      {0x8, "Can adjust the pitch while speaking. "},
                      {0x10, "Can interpret tagged text. "},
                      {0x20, "Supports the International Phonetic Alphabet on Win NT. "},
                      {0x40, "Can provide mouth position information. "},
                      {0x80, "Sends notification of word position. "},
                      {0x100, "The voice is optimized for the PC. "},
                      {0x200, "The voice is designed to work over the telephone (uses 8kHz sampling). "}});
}

// The table order decides the order of the sentences: a value of 3 names microphone independence
// (0x2) before speaker independence (0x1).
std::string SRFeaturesText(DWORD f) {
  return JoinBits(f, {{0x20, "Can attempt to recognize any word. "},
                      {0x200, "Supports auto-linking grammars. "},
                      {0x100, "Grammars support lists. "},
                      {0x800, "Accepts recursive CF grammars. "},
                      {0x2, "Is microphone independent. "},
                      {0x1, "Is speaker independent. "},
                      {0x1000, "Supports IPA in Unicode. "},
                      {0x400, "Is Multilingual. "},
                      {0x40, "Is optimized for the PC. "},
                      {0x80, "Is optimized for the Phone (8kHz sampling). "},
                      {0x8, "Uses phonic training. "},
                      {0x4, "Uses word training. "},
                      {0x10, "Supports wildcards in CFG. "}});
}

// For example 0x5 selects the central and the lexicon entry and gives "ITTSCentral,
// ILexPronounce".
std::string TTSInterfacesText(DWORD i) {
  return InterfaceList(i, {{0x4, "ITTSCentral, "}, {0x2, "ITTSAttributes, "}, {0x8, "ITTSDialogs, "},
                           {0x1, "ILexPronounce, "}});
}

std::string SRInterfacesText(DWORD i) {
  return InterfaceList(i, {{0x1, "ILexPronounce, "},        {0x2, "ISRAttributes, "},     {0x4, "ISRCentral, "},
                           {0x8, "ISRDialogs, "},           {0x10, "ISRGramCommon, "},    {0x20, "ISRGramCFG, "},
                           {0x40, "ISRGramDictation, "},    {0x80, "ISRGramInsertionGUI, "}, {0x100, "ISRResBasic, "},
                           {0x200, "ISRResMerge, "},        {0x400, "ISRResAudio, "},     {0x800, "ISRResCorrection, "},
                           {0x1000, "ISRResEval, "},        {0x2000, "ISRResGraph, "},    {0x4000, "ISRResMemory, "},
                           {0x8000, "ISRResModifyGUI, "},   {0x10000, "ISRResSpeaker, "}, {0x20000, "ISRSpeaker, "}});
}

// Bit i belongs to texts[i], in groups of four for each sampling rate. A value of 5 has bits 0 and
// 2 set and gives 11.025 kHz mono in 8 and in 16 bits; bits from 12 upwards are ignored.
std::string WaveFormatsText(DWORD f) {
  static const char* const texts[12] = {
      "(11.025kHz,Mono,8-bit)",  "(11.025kHz,Stereo,8-bit)", "(11.025kHz,Mono,16-bit)", "(11.025kHz,Stereo,16-bit)",
      "(22.05kHz,Mono,8-bit )",  "(22.05kHz,Stereo,8-bit)",  "(22.05kHz,Mono,16-bit)",  "(22.05kHz,Stereo,16-bit)",
      "(44.1kHz,Mono, 8-bit)",   "(44.1kHz,Stereo,8-bit)",   "(44.1kHz,Mono,16-bit)",   "(44.1kHz,Stereo,16-bit)"};
  std::string r;
  for (int i = 0; i < 12; ++i)
    if (f & (1u << i)) r += std::string(texts[i]) + " ";
  return r;
}

std::string WaveSupportText(DWORD s) {
  return JoinBits(s, {{0x8, "Supports separate left and right volume control. "},
                      {0x1, "Supports pitch control. "},
                      {0x2, "Support playback rate control. "},
                      {0x10, "The driver is synchronous and will block while playing a buffer. "},
                      {0x4, "Supports volume control. "},
                      {0x20, "Returns sample-accurate position information."}});
}

void RegisterSpeechFormClasses() {
  static bool done = false;
  if (done) return;
  // Both form constructors call this function, so the flag keeps a second form from registering
  // the classes again.
  done = true;
  RegisterClasses({TListBox::StaticClass(), TLabel::StaticClass(), TEdit::StaticClass(), TButton::StaticClass(),
                   TPanel::StaticClass(), TEngineModeForm::StaticClass(), TAudioDeviceIDDlg::StaticClass()});
}

// ---- TEngineModeForm ------------------------------------------------------------------------
IMPLEMENT_CLASS(TEngineModeForm) {
  // The names must stay as the form resource spells them, since its events are bound to methods by
  // name.
  PublishedMethod("FormCreate", &TEngineModeForm::FormCreate);
  PublishedMethod("FormActivate", &TEngineModeForm::FormActivate);
  PublishedMethod("FormDeactivate", &TEngineModeForm::FormDeactivate);
  PublishedMethod("ListBox1Click", &TEngineModeForm::ListBox1Click);
  PublishedMethod("ListBox1DblClick", &TEngineModeForm::ListBox1DblClick);
}

TEngineModeForm::TEngineModeForm(TComponent* owner) : TForm(owner) {
  // Must come before InitForm, which builds the controls from the resource and needs their classes
  // registered.
  RegisterSpeechFormClasses();
  InitForm();
  // The controls exist only after InitForm. One that is missing leaves its pointer null, and the
  // handlers below use these pointers without a test.
  ListBox1 = Find<TListBox>(this, "ListBox1");
  for (auto [slot, name] : std::initializer_list<std::pair<TLabel**, const char*>>{
           {&lName, "lName"}, {&lLanguage, "lLanguage"}, {&lManufacturer, "lManufacturer"}, {&lProduct, "lProduct"},
           {&lEngineID, "lEngineID"}, {&lSpeaker, "lSpeaker"}, {&lStyle, "lStyle"}, {&lGender, "lGender"},
           {&lAge, "lAge"}, {&llFeatures, "llFeatures"}, {&lInterfaces, "lInterfaces"},
           {&lEngineFeatures, "lEngineFeatures"}, {&Label7, "Label7"}, {&Label8, "Label8"}, {&Label9, "Label9"},
           {&Label10, "Label10"}})
    *slot = Find<TLabel>(this, name);
  eModeID = Find<TEdit>(this, "eModeID");
}

TEngineModeForm::~TEngineModeForm() {
  // The record comes from calloc, so it goes back with free and not with delete.
  std::free(mode_);
  // The global may already point to a newer form, so it is cleared only when it still names this
  // one.
  if (EngineModeForm == this) EngineModeForm = nullptr;
}

// Allocates the record on first use. A null mode_ means that no mode was ever set, so code that
// only asks tests the pointer and does not call this.
TEngineModeForm::TModeRecord& TEngineModeForm::Mode() {
  if (!mode_) mode_ = static_cast<TModeRecord*>(std::calloc(1, sizeof(TModeRecord)));
  return *mode_;
}

void TEngineModeForm::SetTTSModeInfo(const TTSMODEINFO& mode) {
  // A record for the same engine and mode is kept as it is. Without a record the copy is always
  // made, even for empty GUIDs, because FormActivate lists nothing while mode_ is null.
  if (mode_ && SameMode(mode_->tts, mode)) return;
  Mode().tts = mode;
}
// Both kinds share one union, so this overwrites a text-to-speech record; kind_ must say which
// member is in use.
void TEngineModeForm::SetSRModeInfo(const SRMODEINFO& mode) {
  if (mode_ && SameMode(mode_->sr, mode)) return;
  Mode().sr = mode;
}
// On a form without a mode this allocates and returns a zero-filled record.
TTSMODEINFO TEngineModeForm::GetTTSModeInfo() { return Mode().tts; }
SRMODEINFO TEngineModeForm::GetSRModeInfo() { return Mode().sr; }

void TEngineModeForm::FormCreate(TObject*) {}
void TEngineModeForm::FormDeactivate(TObject*) {}

void TEngineModeForm::FormActivate(TObject*) {
  // The list is filled once: the form is activated again after a message box or on
  // switching back, and a second fill would double the entries.
  if (!mode_ || filled_) return;
  // Set before filling, so a listing that fails halfway is not started again by the next
  // activation.
  filled_ = true;
  try {
    FillList();
  } catch (const EOleSysError&) {
    // The exception is kept and not thrown through the modal loop; the cancel result ends the
    // loop, and ShowPicker raises it afterwards. Only EOleSysError is held back like this.
    failure_ = std::current_exception();
    SetModalResult(mrCancel);
  }
}

TModalResult TEngineModeForm::ShowPicker() {
  TModalResult r = ShowModal();
  // Runs after the form has closed, so the caller gets the original OLE error in place of a plain
  // cancel.
  if (failure_) std::rethrow_exception(failure_);
  return r;
}

// Opens the enumerator for the kind, lists its modes and selects the current one. It reads mode_
// directly and relies on FormActivate having checked it.
void TEngineModeForm::FillList() {
  int index;
  if (kind_ == duTTS) {
    SetCaption("Select Text to Speech Engine Mode");
    // Kept in a member because ListBox1Click reads the records from it again for each selection.
    ttsEnum_ = OpenEnum<ITTSEnum>(CLSID_TTSEnumerator, IID_ITTSEnum);
    index = ListModes(ttsEnum_.Get(), mode_->tts, ListBox1->GetItems());
  } else {
    SetCaption("Select Speech Recognition Engine Mode");
    srEnum_ = OpenEnum<ISREnum>(CLSID_SREnumerator, IID_ISREnum);
    index = ListModes(srEnum_.Get(), mode_->sr, ListBox1->GetItems());
  }
  // The index is -1 when the current mode is not among the listed ones; nothing is selected then,
  // and the call below returns without touching the labels.
  ListBox1->SetItemIndex(index);
  ListBox1Click(ListBox1);
}

void SpeechModeNames(TDlgUse kind, TStrings* list) {
  // The temporary pointer lives until the end of the statement, so the raw interface stays valid
  // during the listing. The returned index is not needed, hence the empty record.
  if (kind == duTTS) ListModes(OpenEnum<ITTSEnum>(CLSID_TTSEnumerator, IID_ITTSEnum).Get(), TTSMODEINFO{}, list);
  else ListModes(OpenEnum<ISREnum>(CLSID_SREnumerator, IID_ISREnum).Get(), SRMODEINFO{}, list);
}

// Reads the selected record from the enumerator again, stores it as the form's current mode and
// shows its fields. List item n must be record n, so a sorted list box would show the wrong mode.
void TEngineModeForm::ListBox1Click(TObject*) {
  int index = ListBox1->GetItemIndex();
  if (kind_ == duTTS) {
    if (!ttsEnum_) return;
    OleCheck(ttsEnum_->Reset());
    // With no selection the stored mode and the labels stay as they were.
    if (index < 0) return;
    TTSMODEINFO m{};
    ULONG got = 0;
    // The enumerator only moves forwards, so it is read index + 1 times from the start: for item 2
    // the records 0, 1 and 2 pass through m, and the last one stays.
    for (int i = 0; i <= index; ++i) OleCheck(ttsEnum_->Next(1, &m, &got));
    // This copy is what Execute fetches after mrOk; the component itself is not changed by a
    // click.
    Mode().tts = m;
    lSpeaker->SetCaption(Field(m.szSpeaker));
    lStyle->SetCaption(Field(m.szStyle));
    lGender->SetCaption(GenderText(m.wGender));
    lAge->SetCaption(AgeText(m.wAge));
    Label7->SetCaption("Speaker");
    Label8->SetCaption("Style");
    Label9->SetCaption("Gender");
    Label10->SetCaption("Age");
    llFeatures->SetCaption(TTSFeaturesText(m.dwFeatures));
    lInterfaces->SetCaption(TTSInterfacesText(m.dwInterfaces));
  } else {
    if (!srEnum_) return;
    OleCheck(srEnum_->Reset());
    if (index < 0) return;
    SRMODEINFO m{};
    ULONG got = 0;
    for (int i = 0; i <= index; ++i) OleCheck(srEnum_->Next(1, &m, &got));
    Mode().sr = m;
    // The four label pairs are used for both kinds, so their headings change along with the
    // values.
    Label7->SetCaption("Sequencing");
    Label8->SetCaption("MaxWordsVocab");
    Label9->SetCaption("MaxWordsState");
    Label10->SetCaption("Grammars");
    lSpeaker->SetCaption(SequencingText(m.dwSequencing));
    lStyle->SetCaption(std::to_string(m.dwMaxWordsVocab));
    lGender->SetCaption(std::to_string(m.dwMaxWordsState));
    lAge->SetCaption(GrammarsText(m.dwGrammars));
    llFeatures->SetCaption(SRFeaturesText(m.dwFeatures));
    lInterfaces->SetCaption(SRInterfacesText(m.dwInterfaces));
  }
  // The fields both kinds share sit at the same place in both records.
  const TTSMODEINFO& c = mode_->tts;
  const SRMODEINFO& s = mode_->sr;
  const char* modeName = kind_ == duTTS ? c.szModeName : s.szModeName;
  const LANGUAGEA& lang = kind_ == duTTS ? c.language : s.language;
  // modeName is a plain pointer, so the length of the field has to be passed along.
  lName->SetCaption(Field(modeName, sizeof c.szModeName));
  // Gives the language with its dialect in brackets, such as ENGLISH (US); an unknown language
  // leaves only the bracket part.
  lLanguage->SetCaption(SpeechLanguageName(lang.LanguageID) + " (" + Field(lang.szDialect) + ")");
  lManufacturer->SetCaption(Field(kind_ == duTTS ? c.szMfgName : s.szMfgName, sizeof c.szMfgName));
  lProduct->SetCaption(Field(kind_ == duTTS ? c.szProductName : s.szProductName, sizeof c.szProductName));
  eModeID->SetText(GUIDToString(kind_ == duTTS ? c.gModeID : s.gModeID));
  lEngineID->SetCaption(GUIDToString(kind_ == duTTS ? c.gEngineID : s.gEngineID));
  lEngineFeatures->SetCaption(std::to_string(kind_ == duTTS ? c.dwEngineFeatures : s.dwEngineFeatures) +
                              " (Engine Manufacturer Specific)");
}

// Closes the form with the record that ListBox1Click stored last.
void TEngineModeForm::ListBox1DblClick(TObject*) { SetModalResult(mrOk); }

// ---- TSpeechDlg, TModeDlg -------------------------------------------------------------------
IMPLEMENT_CLASS(TSpeechDlg) { Published<&TSpeechDlg::GetLookAt, &TSpeechDlg::SetLookAt>("LookAt"); }
IMPLEMENT_CLASS(TModeDlg) {}

TSpeechDlg::TSpeechDlg(TComponent* owner) : TComponent(owner) {}
// Withdraws the free notification, so the speech component does not keep a pointer to a dialog
// that is gone.
TSpeechDlg::~TSpeechDlg() { SetLookAt(nullptr); }

void TSpeechDlg::SetLookAt(TSpeechComponent* value) {
  // A null or other component matches neither cast, so the kind stays what it was.
  if (dynamic_cast<TTTS*>(value)) kind_ = duTTS;
  else if (dynamic_cast<TSR*>(value)) kind_ = duSR;
  if (lookAt_ == value) return;
  // The old component is released before the new one is entered; the test above keeps the same
  // component from being entered twice.
  if (lookAt_) lookAt_->RemoveFreeNotification(this);
  lookAt_ = value;
  if (lookAt_) lookAt_->FreeNotification(this);
}

void TSpeechDlg::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The component is on its way out, so only the pointer is dropped; the kind is kept.
  if (operation == opRemove && component == lookAt_) lookAt_ = nullptr;
}

TSpeechComponent* TSpeechDlg::Target() const {
  if (!lookAt_) throw Exception("The dialog has no speech component: set LookAt first");
  return lookAt_;
}

TModeDlg::TModeDlg(TComponent* owner) : TSpeechDlg(owner) {}

// Opens the mode picker on the component's current mode and stores the chosen one. Returns false
// when the user cancels; a listing failure arrives as an exception.
bool TModeDlg::Execute() {
  // An active component's engine keeps its mode: refuse before showing anything.
  TSpeechComponent* target = CheckedActive(Target(), "ModeName");
  // The form has no owner, so the unique_ptr frees it on every way out, exceptions included, and
  // its destructor clears the global.
  std::unique_ptr<TEngineModeForm> form(new TEngineModeForm(nullptr));
  EngineModeForm = form.get();
  // Held in a local so that reading and writing back use the same record type.
  const TDlgUse kind = GetKind();
  form->SetKind(kind);
  // Besides passing the current mode this creates the form's record, without which the list would
  // stay empty.
  if (kind == duTTS) form->SetTTSModeInfo(static_cast<TTTS*>(target)->GetModeInfo());
  else form->SetSRModeInfo(static_cast<TSR*>(target)->GetModeInfo());
  if (form->ShowPicker() != mrOk) return false;
  if (kind == duTTS) static_cast<TTTS*>(target)->SetModeInfo(form->GetTTSModeInfo());
  else static_cast<TSR*>(target)->SetModeInfo(form->GetSRModeInfo());
  return true;
}

// ---- TAudioDeviceIDDlg ----------------------------------------------------------------------
IMPLEMENT_CLASS(TAudioDeviceIDDlg) {
  PublishedMethod("FormCreate", &TAudioDeviceIDDlg::FormCreate);
  PublishedMethod("FormActivate", &TAudioDeviceIDDlg::FormActivate);
  PublishedMethod("ListBox1Click", &TAudioDeviceIDDlg::ListBox1Click);
  PublishedMethod("ListBox1DblClick", &TAudioDeviceIDDlg::ListBox1DblClick);
}

TAudioDeviceIDDlg::TAudioDeviceIDDlg(TComponent* owner) : TForm(owner) {
  RegisterSpeechFormClasses();
  InitForm();
  ListBox1 = Find<TListBox>(this, "ListBox1");
  lSupports = Find<TLabel>(this, "lSupports");
  lDeviceID = Find<TLabel>(this, "lDeviceID");
  lManufacturer = Find<TLabel>(this, "lManufacturer");
  lProduct = Find<TLabel>(this, "lProduct");
  lVersion = Find<TLabel>(this, "lVersion");
  lFormat = Find<TLabel>(this, "lFormat");
  lChannels = Find<TLabel>(this, "lChannels");
}

void TAudioDeviceIDDlg::FormCreate(TObject*) {}

// Recognition listens, so it counts input devices; the other kind counts output devices.
UINT TAudioDeviceIDDlg::DeviceCount() const { return kind_ == duSR ? waveInGetNumDevs() : waveOutGetNumDevs(); }

// Item 0 is the wave mapper. If device 1 of three could not be queried, the vector is -1, 0, 2,
// and item 2 gives device 2.
Integer TAudioDeviceIDDlg::DeviceOfItem(int item) const {
  if (item < 0 || item >= static_cast<int>(devices_.size())) return -1;
  return devices_[static_cast<std::size_t>(item)];
}

void TAudioDeviceIDDlg::FormActivate(TObject*) {
  if (filled_) return;  // filled once, as the mode picker
  filled_ = true;
  UINT n = DeviceCount();
  // Without a device the list stays empty, and not even the wave mapper is offered.
  if (n >= 1) {
    ListBox1->GetItems()->Add("Wave_Mapper (MS Default)");
    devices_.push_back(-1);
    SetCaption(kind_ == duSR ? "Audio Source Device ID" : "Audio Destination Device ID");
    for (UINT d = 0; d < n; ++d) {
      // Room for the 32 bytes of the name field and a NUL, which the zero filling provides even
      // for a name that uses the whole field.
      char name[33] = {};
      MMRESULT r;
      if (kind_ == duSR) {
        WAVEINCAPS caps{};
        r = waveInGetDevCaps(d, &caps, sizeof caps);
        std::memcpy(name, caps.szPname, 32);
      } else {
        WAVEOUTCAPS caps{};
        r = waveOutGetDevCaps(d, &caps, sizeof caps);
        std::memcpy(name, caps.szPname, 32);
      }
      if (r != MMSYSERR_NOERROR) {
        MessageBeep(0);  // the device is left out; the item map keeps later numbers right
        continue;
      }
      ListBox1->GetItems()->Add(name);
      // Goes together with the Add above: list and vector must grow in step, or items would name
      // the wrong devices.
      devices_.push_back(static_cast<Integer>(d));
    }
  }
  // Selects the device that was set before the form was shown; this works now because filled_ is
  // true.
  SetAudioDeviceID(device_);
}

// Answers from the selection in the list and not from device_, so it gives -1 until the list is
// filled.
Integer TAudioDeviceIDDlg::GetAudioDeviceID() { return DeviceOfItem(ListBox1->GetItemIndex()); }

void TAudioDeviceIDDlg::SetAudioDeviceID(Integer device) {
  device_ = device;
  if (!filled_) return;  // selected when the list is filled
  // Accepts -1 up to the count less one. The count is converted to a signed number first, so with
  // no device the limit is -1 and does not wrap round.
  if (device < -1 || device > static_cast<Integer>(DeviceCount()) - 1) return;
  // Stays -1 for a device that was left out of the list, which clears the selection.
  int item = -1;
  for (std::size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i] == device) item = static_cast<int>(i);
  ListBox1->SetItemIndex(item);
  ListBox1Click(ListBox1);
}

void TAudioDeviceIDDlg::ListBox1Click(TObject*) {
  int item = ListBox1->GetItemIndex();
  if (item < 0) return;
  Integer device = DeviceOfItem(item);
  // The list's -1 is translated to the identifier the wave functions expect for the mapper.
  UINT id = device < 0 ? WAVE_MAPPER : static_cast<UINT>(device);
  DWORD support = 0;
  WAVEINCAPS caps{};
  MMRESULT r;
  if (kind_ == duSR) {
    r = waveInGetDevCaps(id, &caps, sizeof caps);
  } else {
    WAVEOUTCAPS out{};
    r = waveOutGetDevCaps(id, &out, sizeof out);
    // The output record begins with the same fields as the input record and adds dwSupport at its
    // end. Copying the size of the smaller one lets the captions below serve both kinds, and
    // dwSupport is taken separately.
    std::memcpy(&caps, &out, sizeof caps);
    support = out.dwSupport;
  }
  // On failure the labels keep the values of the device shown before.
  if (r != MMSYSERR_NOERROR) {
    MessageBeep(0);
    return;
  }
  lDeviceID->SetCaption(device < 0 ? "-1 (Wave_mapper)" : std::to_string(device));
  lManufacturer->SetCaption(std::to_string(caps.wMid));
  lProduct->SetCaption(std::to_string(caps.wPid));
  // The version appears as one plain number, so 0x0100 reads 256.
  lVersion->SetCaption(std::to_string(caps.vDriverVersion));
  lFormat->SetCaption(WaveFormatsText(caps.dwFormats));
  lChannels->SetCaption(caps.wChannels == 1 ? "Mono" : caps.wChannels == 2 ? "Stereo" : std::to_string(caps.wChannels));
  // Input devices report no support bits, so the label is left alone for recognition.
  if (kind_ != duSR) lSupports->SetCaption(WaveSupportText(support));
}

void TAudioDeviceIDDlg::ListBox1DblClick(TObject*) { SetModalResult(mrOk); }

// ---- TAuDevDlg ------------------------------------------------------------------------------
IMPLEMENT_CLASS(TAuDevDlg) {}

TAuDevDlg::TAuDevDlg(TComponent* owner) : TSpeechDlg(owner) {}

// Opens the device picker on the component's current device and stores the choice only on mrOk.
bool TAuDevDlg::Execute() {
  TSpeechComponent* target = Target();
  std::unique_ptr<TAudioDeviceIDDlg> form(new TAudioDeviceIDDlg(nullptr));
  AudioDeviceIDDlg = form.get();
  // Declared after the form and therefore destroyed before it, so the global is null by the time
  // the form is freed, on an exception too.
  struct TClear {
    ~TClear() { AudioDeviceIDDlg = nullptr; }
  } clear;
  form->SetKind(GetKind());
  auto* tts = dynamic_cast<TTTS*>(target);
  auto* sr = dynamic_cast<TSR*>(target);
  // The list is not filled yet, so this only stores the number; the selection follows on
  // activation. A component of neither type starts at the wave mapper.
  form->SetAudioDeviceID(tts ? tts->GetAudioDeviceID() : sr ? sr->GetAudioDeviceID() : -1);
  if (form->ShowModal() != mrOk) return false;
  // The value is read from the closed form's list, where -1 stands for the wave mapper.
  if (tts) tts->SetAudioDeviceID(form->GetAudioDeviceID());
  else if (sr) sr->SetAudioDeviceID(form->GetAudioDeviceID());
  return true;
}
