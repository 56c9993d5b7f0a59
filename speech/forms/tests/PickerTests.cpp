// The engine-mode and audio-device pickers driven headless through their dialog components,
// over the scriptable engine and a wave.ini of devices: clicks, double clicks, OK, Cancel and
// keys, the coded texts, the device map past a device whose capabilities fail, and the errors.
#include <speechforms/SpeechPickers.h>

#include <speech/SR.h>
#include <speech/TTS.h>

#include <rtl/SettingsRoot.h>
#include <sapi/ScriptEngine.h>
#include <testing/DialogRules.h>
#include <testing/FormTest.h>
#include <testing/TempRoot.h>
#include <testing/TestOutput.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>
#include <win/System.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace {

// Runs the two speech pickers against scripted engines and a device file, then against the
// installed engines. Execute is modal, so a test first queues a callback with WhenIdle; it runs
// while the picker is open, copies captions into locals and closes the picker by click or key. The
// checks on those locals follow once Execute has returned and the global form pointer is null
// again. The second fixture compares the picker's list with the output of the espeak-ng command.
class PickerTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // Both providers share this script object with the test, so modes or an error set later, even
    // after a component was created, reach the next enumeration.
    script_ = std::make_shared<sapi::TScript>();
    sapi::SetTTSProviders({sapi::ScriptTTSProvider(script_)});
    sapi::SetSRProviders({sapi::ScriptSRProvider(script_)});
    owner_ = new TForm(Application);
  }
  void TearDown() override {
    // The owner goes first and takes the components created on it along, while the script
    // providers are still installed. The engines are reset last.
    delete owner_;
    FormTest::TearDown();
    sapi::ResetEngines();
  }
  // May be called again within a test, even while a picker is open, to change the devices that the
  // wave functions report.
  void WaveIni(const std::string& text) {
    std::filesystem::create_directories(GetSettingsRoot() + "/sapi");
    testing_support::WriteFile(GetSettingsRoot() + "/sapi/wave.ini", text);
  }
  // Clicks list item i of a list box.
  void ClickItem(TListBox* list, int i) { ClickOn(list, 20, i * list->GetItemHeight() + list->GetItemHeight() / 2); }
  void DoubleClickItem(TListBox* list, int i) {
    // The driver's double click takes screen coordinates. The y value is the middle of row i, so
    // with a row height of 16, item 1 is hit at 24. This holds as long as the list is not
    // scrolled.
    TPoint p = list->ClientToScreen(TPoint{20, i * list->GetItemHeight() + list->GetItemHeight() / 2});
    D().DoubleClick(p.x, p.y);
  }
  static std::vector<std::string> Items(TListBox* list) {
    std::vector<std::string> r;
    for (int i = 0; i < list->GetItems()->GetCount(); ++i) r.push_back(list->GetItems()->Get(i));
    return r;
  }
  // Gives null when the form has no component of that name or when it is not a button.
  TButton* Button(TForm* f, const char* name) { return dynamic_cast<TButton*>(f->FindComponent(name)); }
  // A text-to-speech component over three output devices with both pickers looking at it.
  struct Pickers {
    // Plain pointers: all three components belong to owner_, which frees them in TearDown.
    TTTS* tts;
    TModeDlg* modes;
    TAuDevDlg* devices;
  };
  Pickers PickersOverThreeOutputs();
  std::shared_ptr<sapi::TScript> script_;
  TForm* owner_ = nullptr;
};

// ---- Coded texts ----------------------------------------------------------------------------
TEST(ModeTexts, EveryCodedText) {
  EXPECT_EQ(GenderText(0), "Not perceptibly male or female");
  EXPECT_EQ(GenderText(1), "Female");
  EXPECT_EQ(GenderText(2), "Male");
  EXPECT_EQ(GenderText(7), "Unknown");
  // Ages are codes matched one by one, not ranges: 30 has a text, while 31 is already unknown.
  const std::pair<Word, const char*> ages[] = {{1, "About 1 year old"}, {3, "About 3 years old"},
                                               {6, "About 6 years old"}, {14, "About 14 years old"},
                                               {30, "Between 20 and 60 years old"}, {70, "Over 60 years old"},
                                               {31, "Unknown"}};
  for (auto [a, t] : ages) EXPECT_EQ(AgeText(a), t) << a;
  EXPECT_EQ(SequencingText(0), "Recognizes discrete utterances.");
  EXPECT_EQ(SequencingText(1), "Performs continuous recognition.");
  EXPECT_EQ(SequencingText(2), "Performs word spotting.");
  EXPECT_EQ(SequencingText(3), "Unknown");
  // Each of the bits 1, 2 and 4 adds its text, lowest bit first. The blank after the last text
  // belongs to the result, so a caption built this way ends in a blank.
  EXPECT_EQ(GrammarsText(7), "Supports context-Free grammar Supports dictation grammar. Supports limited-domain grammar. ");
  EXPECT_EQ(GrammarsText(0), "");
  // Ten bits for ten texts. A feature added to the function needs a further bit here to be
  // covered.
  EXPECT_EQ(TTSFeaturesText(0x3FF),
            "Can attempt to read any word. Can adjust the volume. Can adjust the speed while speaking. "
            "Can adjust the pitch while speaking. Can interpret tagged text. Supports the International "
            "Phonetic Alphabet on Win NT. Can provide mouth position information. Sends notification of word "
            "position. The voice is optimized for the PC. The voice is designed to work over the telephone "
            "(uses 8kHz sampling). ");
  EXPECT_EQ(SRFeaturesText(0x1FFF),
            "Can attempt to recognize any word. Supports auto-linking grammars. Grammars support lists. "
            "Accepts recursive CF grammars. Is microphone independent. Is speaker independent. Supports IPA in "
            "Unicode. Is Multilingual. Is optimized for the PC. Is optimized for the Phone (8kHz sampling). Uses "
            "phonic training. Uses word training. Supports wildcards in CFG. ");
  EXPECT_EQ(TTSInterfacesText(0xF), "ITTSCentral, ITTSAttributes, ITTSDialogs, ILexPronounce");
  EXPECT_EQ(TTSInterfacesText(0), "");
  // Eighteen bits for eighteen names, lowest bit first. Interface names are joined by a comma and
  // a blank with nothing after the last, unlike the feature texts.
  EXPECT_EQ(SRInterfacesText(0x3FFFF),
            "ILexPronounce, ISRAttributes, ISRCentral, ISRDialogs, ISRGramCommon, ISRGramCFG, ISRGramDictation, "
            "ISRGramInsertionGUI, ISRResBasic, ISRResMerge, ISRResAudio, ISRResCorrection, ISRResEval, ISRResGraph, "
            "ISRResMemory, ISRResModifyGUI, ISRResSpeaker, ISRSpeaker");
  EXPECT_EQ(SRInterfacesText(0), "");
  // As a signed 32-bit number this value is negative, although one bit is set.
  EXPECT_EQ(SRInterfacesText(0x80000000u), "") << "a value not above 0 gives an empty list";
  // The country part does not show in the name: 0x0409 here and 0x0809 in a picker test below both
  // read ENGLISH. An id without a name gives an empty text, not an error.
  EXPECT_EQ(SpeechLanguageName(0x0409), "ENGLISH");
  EXPECT_EQ(SpeechLanguageName(0x0024), "SLOVENIAN");
  EXPECT_EQ(SpeechLanguageName(0x0003), "");
}

TEST(WaveTexts, FormatsAndSupport) {
  // The comparison is exact, down to the uneven blanks inside the brackets of the 22.05kHz and
  // 44.1kHz texts.
  EXPECT_EQ(WaveFormatsText(0x1 | 0x8), "(11.025kHz,Mono,8-bit) (11.025kHz,Stereo,16-bit) ");
  EXPECT_EQ(WaveFormatsText(0x10 | 0x100), "(22.05kHz,Mono,8-bit ) (44.1kHz,Mono, 8-bit) ");
  // The support texts do not follow the order of the bits: 0x4 alone is volume control, yet its
  // text stands fifth of the six here.
  EXPECT_EQ(WaveSupportText(0x3F),
            "Supports separate left and right volume control. Supports pitch control. Support playback rate "
            "control. The driver is synchronous and will block while playing a buffer. Supports volume control. "
            "Returns sample-accurate position information.");
  EXPECT_EQ(WaveSupportText(0x4), "Supports volume control. ");
}

// ---- Engine-mode picker ---------------------------------------------------------------------
TEST_F(PickerTest, TextToSpeechModesShownAndPickedByDoubleClick) {
  // The script already holds one mode, Script Voice, so this one becomes list item 1. Its fields
  // differ from the first mode's so that stale captions would show.
  TTSMODEINFO second = sapi::MakeTTSMode(2, "Second Voice", "Script Engine");
  second.wGender = 2;
  second.wAge = 70;
  second.language.LanguageID = 0x0809;
  std::strcpy(second.language.szDialect, "en-gb");
  // 0x41 is bit 0 and bit 6, which select the first and the seventh of the feature texts.
  second.dwFeatures = 0x41;
  second.dwInterfaces = 0;
  second.dwEngineFeatures = 42;
  script_->TTSModes.push_back(second);
  auto* tts = new TTTS(owner_);
  auto* dlg = new TModeDlg(owner_);
  dlg->SetLookAt(tts);
  std::vector<std::string> items;
  std::string gender, age, lang, features, interfaces, engine, modeId, caption;
  WhenIdle([&] {
    TEngineModeForm* f = EngineModeForm;
    // A failed ASSERT in here leaves the lambda, not the test, so the code after Execute still
    // runs.
    ASSERT_NE(f, nullptr);
    items = Items(f->ListBox1);
    EXPECT_EQ(f->ListBox1->GetItemIndex(), 0);
    caption = f->GetCaption();
    // A single click fills the fields and leaves the picker open. The captions have to be copied
    // before the double click below, which accepts the row and closes the form.
    ClickItem(f->ListBox1, 1);
    gender = f->lGender->GetCaption();
    age = f->lAge->GetCaption();
    lang = f->lLanguage->GetCaption();
    features = f->llFeatures->GetCaption();
    interfaces = f->lInterfaces->GetCaption();
    engine = f->lEngineFeatures->GetCaption();
    modeId = f->eModeID->GetText();
    DoubleClickItem(f->ListBox1, 1);
  });
  EXPECT_TRUE(dlg->Execute());
  EXPECT_EQ(items, (std::vector<std::string>{"Script Voice", "Second Voice"}));
  EXPECT_EQ(caption, "Select Text to Speech Engine Mode");
  EXPECT_EQ(gender, "Male");
  EXPECT_EQ(age, "Over 60 years old");
  EXPECT_EQ(lang, "ENGLISH (en-gb)");
  EXPECT_EQ(features, "Can attempt to read any word. Can provide mouth position information. ");
  EXPECT_EQ(interfaces, "");
  EXPECT_EQ(engine, "42 (Engine Manufacturer Specific)");
  EXPECT_EQ(modeId, GUIDToString(second.gModeID));
  EXPECT_EQ(tts->GetModeName(), "Second Voice");
  // The form is freed by the time Execute returns, so nothing may be read from it out here.
  EXPECT_EQ(EngineModeForm, nullptr);
}

TEST_F(PickerTest, RecognitionFieldsAndCancelKeepsTheMode) {
  SRMODEINFO m = sapi::MakeSRMode(2, "Dictation", "Script Engine");
  m.dwSequencing = 1;
  m.dwMaxWordsVocab = 5000;
  m.dwMaxWordsState = 300;
  // Grammar bits 1 and 2 are set, so the dictation text follows the context-free one and the
  // limited-domain text stays out.
  m.dwGrammars = 3;
  // Bits 2 and 17, which stand for the third and the last of the eighteen interface names.
  m.dwInterfaces = 0x20004;
  script_->SRModes.push_back(m);
  auto* sr = new TSR(owner_);
  auto* dlg = new TModeDlg(owner_);
  dlg->SetLookAt(sr);
  std::string before = sr->GetModeName();
  std::vector<std::string> labels, values;
  WhenIdle([&] {
    TEngineModeForm* f = EngineModeForm;
    ClickItem(f->ListBox1, 1);
    // The form uses one set of labels for both kinds of engine. For recognition, Label7 to Label10
    // get new headings and the value labels carry other data: lGender shows MaxWordsState and lAge
    // the grammars.
    for (TLabel* l : {f->Label7, f->Label8, f->Label9, f->Label10}) labels.push_back(l->GetCaption());
    for (TLabel* l : {f->lSpeaker, f->lStyle, f->lGender, f->lAge, f->lInterfaces}) values.push_back(l->GetCaption());
    // Another mode is selected at this point, so the check on the mode name shows that a selection
    // alone does not reach the component.
    D().Key(VK_ESCAPE);
  });
  EXPECT_FALSE(dlg->Execute());
  EXPECT_EQ(labels, (std::vector<std::string>{"Sequencing", "MaxWordsVocab", "MaxWordsState", "Grammars"}));
  EXPECT_EQ(values, (std::vector<std::string>{"Performs continuous recognition.", "5000", "300",
                                               "Supports context-Free grammar Supports dictation grammar. ",
                                               "ISRCentral, ISRSpeaker"}));
  EXPECT_EQ(sr->GetModeName(), before);
}

TEST_F(PickerTest, ModeNoLongerOfferedSelectsNothing) {
  auto* tts = new TTTS(owner_);
  auto* dlg = new TModeDlg(owner_);
  dlg->SetLookAt(tts);
  // Makes the component fetch its mode while the script still offers it. The next line replaces
  // that mode, so the picker opens with a current mode that is not in its list.
  tts->GetModeInfo();
  script_->TTSModes[0] = sapi::MakeTTSMode(9, "Other", "Script Engine");
  // The start values 0 and "?" differ from the expected -1 and empty text, so the test also fails
  // if the callback did not run.
  int index = 0;
  std::string name = "?";
  WhenIdle([&] {
    index = EngineModeForm->ListBox1->GetItemIndex();
    name = EngineModeForm->lName->GetCaption();
    ClickOn(Button(EngineModeForm, "bCancel"));
  });
  EXPECT_FALSE(dlg->Execute());
  EXPECT_EQ(index, -1);
  EXPECT_EQ(name, "") << "the fields keep their initial contents";
}

TEST_F(PickerTest, ActivatingAgainDoesNotDoubleTheList) {
  script_->TTSModes.push_back(sapi::MakeTTSMode(2, "Second", "Script Engine"));
  auto* tts = new TTTS(owner_);
  auto* dlg = new TModeDlg(owner_);
  dlg->SetLookAt(tts);
  std::size_t count = 0;
  WhenIdle([&] {
    // Calls the handler by hand, as a second activation of the form would. Filling must not append
    // to the entries already there, or the two modes would be listed as four.
    EngineModeForm->FormActivate(EngineModeForm);
    count = Items(EngineModeForm->ListBox1).size();
    ClickItem(EngineModeForm->ListBox1, 1);
    // Return accepts the selected item, as a double click does.
    D().Key(VK_RETURN);
  });
  EXPECT_TRUE(dlg->Execute());
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(tts->GetModeName(), "Second");
}

TEST_F(PickerTest, ModeDlgErrors) {
  auto* dlg = new TModeDlg(owner_);
  EXPECT_THROW(dlg->Execute(), Exception) << "no LookAt";
  auto* tts = new TTTS(owner_);
  dlg->SetLookAt(tts);
  tts->SetActive(true);
  ASSERT_TRUE(tts->GetActive());
  // No callback is queued here, because Execute has to refuse an active component before it opens
  // the picker. A picker shown at this point would have nothing to close it.
  try {
    dlg->Execute();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_NE(e.GetMessage().find("ModeName"), std::string::npos) << e.GetMessage();
  }
  // The one form counted is owner_.
  EXPECT_EQ(Screen->GetCustomFormCount(), 1) << "no picker was shown";
  tts->SetActive(false);
  // A failing enumerator: the OLE error reaches the caller, the form is freed, the mode kept.
  std::string name = tts->GetModeName();
  // The component is inactive again, so Execute gets past that check and fails while it reads the
  // modes.
  script_->EnumError = E_FAIL;
  EXPECT_THROW(dlg->Execute(), EOleSysError);
  EXPECT_EQ(EngineModeForm, nullptr);
  EXPECT_EQ(tts->GetModeName(), name);
}

TEST_F(PickerTest, LookAtOnAnotherOwnerIsForgottenWhenFreed) {
  // The component gets an owner other than the dialogs', so its end comes while both dialogs live
  // on.
  auto* other = new TComponent(nullptr);
  auto* tts = new TTTS(other);
  auto* dlg = new TModeDlg(owner_);
  auto* dev = new TAuDevDlg(owner_);
  dlg->SetLookAt(tts);
  dev->SetLookAt(tts);
  // Frees tts with its owner. Each dialog has to be told and drop its pointer, or LookAt would
  // point to freed memory.
  delete other;
  EXPECT_EQ(dlg->GetLookAt(), nullptr);
  EXPECT_EQ(dev->GetLookAt(), nullptr);
  // The kind follows the component: a recognizer switches the dialog to duSR. Clearing LookAt
  // afterwards gives no new kind, so the last one stays.
  auto* sr = new TSR(owner_);
  dlg->SetLookAt(sr);
  EXPECT_EQ(dlg->GetKind(), duSR);
  dlg->SetLookAt(nullptr);
  EXPECT_EQ(dlg->GetKind(), duSR) << "another component leaves the kind";
}

// ---- Audio-device picker --------------------------------------------------------------------
const char* kThreeOutputs =
    "[Output]\nCount=3\n"
    "[Output0]\nName=Speakers\nManufacturer=7\nProduct=21\nVersion=0x0203\nFormats=0x9\nChannels=2\nSupport=0x3F\n"
    "[Output1]\nName=Broken\nCapsFail=1\n"
    "[Output2]\nName=Headset\nFormats=0x100\nChannels=1\nSupport=0x4\n"
    "[Input]\nCount=2\n"
    "[Input0]\nName=Microphone\nFormats=0x4\n"
    "[Input1]\nName=Line In\n";

TEST_F(PickerTest, AudioDevicesAfterAGapKeepTheirNumbers) {
  // The middle one of the three outputs fails its capability query and is left out of the list.
  // Item 1 is therefore device 0 and item 2 is device 2, so a device number cannot be worked out
  // from the item index.
  WaveIni(kThreeOutputs);
  // Empties the log so that the count taken in the callback holds just the sounds made while the
  // picker opened. One is expected, with one failing device.
  win::SoundLog().clear();
  auto* tts = new TTTS(owner_);
  auto* dlg = new TAuDevDlg(owner_);
  dlg->SetLookAt(tts);
  std::vector<std::string> items;
  std::string mapperId, id, manu, prod, ver, fmt, ch, sup, caption;
  std::size_t beeps = 0;
  WhenIdle([&] {
    TAudioDeviceIDDlg* f = AudioDeviceIDDlg;
    items = Items(f->ListBox1);
    beeps = win::SoundLog().size();
    caption = f->GetCaption();
    // Read before any click: the picker opens on the wave mapper, the component's device at the
    // start.
    mapperId = f->lDeviceID->GetCaption();
    ClickItem(f->ListBox1, 1);
    id = f->lDeviceID->GetCaption();
    manu = f->lManufacturer->GetCaption();
    prod = f->lProduct->GetCaption();
    ver = f->lVersion->GetCaption();
    fmt = f->lFormat->GetCaption();
    ch = f->lChannels->GetCaption();
    sup = f->lSupports->GetCaption();
    ClickItem(f->ListBox1, 2);
    EXPECT_EQ(f->lDeviceID->GetCaption(), "2");
    EXPECT_EQ(f->GetAudioDeviceID(), 2);
    ClickOn(Button(f, "bOK"));
  });
  EXPECT_TRUE(dlg->Execute());
  EXPECT_EQ(items, (std::vector<std::string>{"Wave_Mapper (MS Default)", "Speakers", "Headset"}));
  EXPECT_EQ(beeps, 1u);
  EXPECT_EQ(caption, "Audio Destination Device ID");
  EXPECT_EQ(mapperId, "-1 (Wave_mapper)");
  EXPECT_EQ(id, "0");
  EXPECT_EQ(manu, "7");
  EXPECT_EQ(prod, "21");
  // The version is shown as a plain decimal number: 0x0203 is 2 * 256 + 3 = 515.
  EXPECT_EQ(ver, "515");
  EXPECT_EQ(fmt, "(11.025kHz,Mono,8-bit) (11.025kHz,Stereo,16-bit) ");
  EXPECT_EQ(ch, "Stereo");
  EXPECT_EQ(sup, WaveSupportText(0x3F));
  EXPECT_EQ(tts->GetAudioDeviceID(), 2) << "the item after the gap is device 2";
}

TEST_F(PickerTest, InputDevicesShowNoSupportTexts) {
  WaveIni(kThreeOutputs);
  auto* sr = new TSR(owner_);
  // Item 0 is the wave mapper and neither input fails, so device 1 is found at item 2.
  sr->SetAudioDeviceID(1);
  auto* dlg = new TAuDevDlg(owner_);
  dlg->SetLookAt(sr);
  std::string caption, id, sup = "?";
  int selected = -2;
  WhenIdle([&] {
    TAudioDeviceIDDlg* f = AudioDeviceIDDlg;
    caption = f->GetCaption();
    selected = f->ListBox1->GetItemIndex();
    id = f->lDeviceID->GetCaption();
    sup = f->lSupports->GetCaption();
    // Picks the wave mapper, which sets the device number from 1 back to -1.
    DoubleClickItem(f->ListBox1, 0);
  });
  EXPECT_TRUE(dlg->Execute());
  EXPECT_EQ(caption, "Audio Source Device ID");
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(id, "1");
  // Wave input capabilities have no support field, so the label has to be empty. The start value
  // "?" tells this from a callback that did not run.
  EXPECT_EQ(sup, "");
  EXPECT_EQ(sr->GetAudioDeviceID(), -1);
}

TEST_F(PickerTest, AudioDeviceErrors) {
  WaveIni(kThreeOutputs);
  auto* tts = new TTTS(owner_);
  auto* dlg = new TAuDevDlg(owner_);
  EXPECT_THROW(dlg->Execute(), Exception);
  dlg->SetLookAt(tts);
  // A number past the devices: the picker selects nothing and OK gives -1.
  WhenIdle([&] { ClickOn(Button(AudioDeviceIDDlg, "bCancel")); });
  EXPECT_FALSE(dlg->Execute());
  // Unlike the mode picker, this one opens for an active component as well. The error comes after
  // OK, when the chosen device is to be set, so a callback is needed to get there.
  tts->SetActive(true);
  ASSERT_TRUE(tts->GetActive());
  WhenIdle([&] {
    ClickItem(AudioDeviceIDDlg->ListBox1, 1);
    ClickOn(Button(AudioDeviceIDDlg, "bOK"));
  });
  try {
    dlg->Execute();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_NE(e.GetMessage().find("AudioDeviceID"), std::string::npos) << e.GetMessage();
  }
  // The form has to be freed on the way out of the exception too.
  EXPECT_EQ(AudioDeviceIDDlg, nullptr);
}

TEST_F(PickerTest, BadWaveIniAndNoDevices) {
  // A count that is not a number reads as no devices. The list then lacks even the wave mapper
  // entry, and the device number is -1.
  WaveIni("[Output]\nCount=abc\n");
  auto* tts = new TTTS(owner_);
  auto* dlg = new TAuDevDlg(owner_);
  dlg->SetLookAt(tts);
  // 9 and 5 are values the picker cannot give here, so they would reveal a callback that did not
  // run.
  std::size_t count = 9;
  Integer id = 5;
  WhenIdle([&] {
    count = Items(AudioDeviceIDDlg->ListBox1).size();
    id = AudioDeviceIDDlg->GetAudioDeviceID();
    ClickOn(Button(AudioDeviceIDDlg, "bCancel"));
  });
  EXPECT_FALSE(dlg->Execute());
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(id, -1);
  // A huge count and three unreadable numbers. The numbers fall back to defaults and not to zero:
  // manufacturer 1, version 0x0100 and support 0x0C.
  WaveIni("[Output]\nCount=100000\n[Output0]\nName=X\nManufacturer=zz\nVersion=1e9\nSupport=-\n");
  WAVEOUTCAPS caps{};
  ASSERT_EQ(waveOutGetNumDevs(), 64u) << "counts past the bound are cut";
  ASSERT_EQ(waveOutGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.wMid, 1);
  EXPECT_EQ(caps.vDriverVersion, 0x0100u);
  EXPECT_EQ(caps.dwSupport, 0x0Cu);
}

}  // namespace

namespace {
// ---- Screenshots ----------------------------------------------------------------------------
PickerTest::Pickers PickerTest::PickersOverThreeOutputs() {
  WaveIni(kThreeOutputs);
  Pickers p{new TTTS(owner_), new TModeDlg(owner_), new TAuDevDlg(owner_)};
  p.modes->SetLookAt(p.tts);
  p.devices->SetLookAt(p.tts);
  return p;
}

TEST_F(PickerTest, ScreenshotsOfBothPickers) {
  auto [tts, modes, devices] = PickersOverThreeOutputs();
  const std::string dir = testing_support::TestOutputDir("screenshots");
  std::filesystem::create_directories(dir);
  COLORREF selected = 0, field = 0;
  WhenIdle([&] {
    TEngineModeForm* f = EngineModeForm;
    // Lets the pending paint messages run first, so that the picture and the pixel show the
    // finished form.
    D().RunUntilIdle();
    EXPECT_TRUE(D().SaveWindowPng(f->GetHandle(), dir + "/speech-engine-mode.png"));
    // The selected first item is drawn in the highlight colour; the client is 592 x 329.
    selected = D().ClientPixel(f->ListBox1->GetHandle(), 150, 6);
    EXPECT_EQ(f->GetClientWidth(), 592);
    EXPECT_EQ(f->GetClientHeight(), 329);
    D().Key(VK_ESCAPE);
  });
  modes->Execute();
  // clHighlight names a system colour. ColorToRGB turns it into the actual colour, which is what a
  // pixel holds.
  EXPECT_EQ(selected, static_cast<COLORREF>(ColorToRGB(clHighlight)));
  WhenIdle([&] {
    TAudioDeviceIDDlg* f = AudioDeviceIDDlg;
    ClickItem(f->ListBox1, 1);
    D().RunUntilIdle();
    EXPECT_TRUE(D().SaveWindowPng(f->GetHandle(), dir + "/speech-audio-device.png"));
    // One row height further down than in the mode picker, because the click above selected the
    // second item.
    field = D().ClientPixel(f->ListBox1->GetHandle(), 150, f->ListBox1->GetItemHeight() + 6);
    EXPECT_EQ(f->GetClientWidth(), 432);
    EXPECT_EQ(f->GetClientHeight(), 302);
    // Every format text fits the formats label's width (a line wraps only at its blanks) and
    // the label lies inside its panel.
    TCanvas* c = f->GetCanvas();
    // The canvas has to measure in the label's own font, or the widths would say nothing about the
    // label.
    c->GetFont()->Assign(f->lFormat->GetFont());
    // The longest text of each sampling rate. None holds a blank, so the label could not wrap one
    // that is too wide.
    for (const char* text : {"(11.025kHz,Stereo,16-bit)", "(22.05kHz,Stereo,16-bit)", "(44.1kHz,Stereo,16-bit)"})
      EXPECT_LE(c->TextWidth(text), f->lFormat->GetWidth()) << text;
    EXPECT_LE(f->lFormat->GetLeft() + f->lFormat->GetWidth(), f->lFormat->GetParent()->GetClientWidth());
    D().Key(VK_ESCAPE);
  });
  devices->Execute();
  EXPECT_EQ(field, static_cast<COLORREF>(ColorToRGB(clHighlight)));
}
}  // namespace

namespace {
// ---- Over espeak-ng -------------------------------------------------------------------------
struct ToolVoice {
  std::string language;
  // Kept in the picker's own words, ready to be compared with the gender caption.
  std::string gender;
};

// The voices `espeak-ng --voices` prints: name (underscores read as blanks) to language and
// gender columns.
std::multimap<std::string, ToolVoice> ToolVoices() {
  int status = 0;
  std::string out = testing_support::RunCommand("espeak-ng --voices 2>&1", &status);
  EXPECT_EQ(status, 0) << "install espeak-ng (scripts/packages.txt)";
  std::multimap<std::string, ToolVoice> voices;
  std::istringstream in(out);
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::istringstream cols(line);
    std::string pty, lang, ageGender, name;
    // Takes the first four columns and ignores the rest of the line. A line with fewer columns is
    // skipped.
    if (!(cols >> pty >> lang >> ageGender >> name)) continue;
    std::replace(name.begin(), name.end(), '_', ' ');
    // The column ends in the gender letter, so "--/M" gives M. Any other last character counts as
    // neither male nor female.
    char g = ageGender.empty() ? '-' : ageGender.back();
    voices.insert({name, {lang, g == 'M' ? "Male" : g == 'F' ? "Female" : "Not perceptibly male or female"}});
  }
  return voices;
}

class EspeakPickerTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // Back to the default engines, so that no scripted provider set by another test is left in
    // place.
    sapi::ResetEngines();
  }
};

TEST_F(EspeakPickerTest, TextToSpeechListHoldsEveryVoiceOfTheTool) {
  auto voices = ToolVoices();
  ASSERT_FALSE(voices.empty()) << "install espeak-ng (scripts/packages.txt)";
  TForm owner(nullptr);
  auto* tts = new TTTS(&owner);
  auto* dlg = new TModeDlg(&owner);
  dlg->SetLookAt(tts);
  std::vector<std::string> items;
  std::vector<std::tuple<std::string, std::string, std::string, std::string>> fields;  // name, language, gender, mode id
  WhenIdle([&] {
    TEngineModeForm* f = EngineModeForm;
    for (int i = 0; i < f->ListBox1->GetItems()->GetCount(); ++i) items.push_back(f->ListBox1->GetItems()->Get(i));
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      // The click handler is called directly after the index is set. This way a row outside the
      // visible part of a long list needs no scrolling.
      f->ListBox1->SetItemIndex(i);
      f->ListBox1Click(f->ListBox1);
      fields.emplace_back(f->lName->GetCaption(), f->lLanguage->GetCaption(), f->lGender->GetCaption(),
                          f->eModeID->GetText());
    }
    D().Key(VK_ESCAPE);
  });
  EXPECT_FALSE(dlg->Execute());
  // The tool prints blanks as underscores, so a name that holds an underscore itself (a voice
  // file may name one so) is compared with its underscores read as blanks as well.
  auto blanks = [](std::string n) {
    std::replace(n.begin(), n.end(), '_', ' ');
    return n;
  };
  // Multisets keep repeated names, so a name listed twice on one side and once on the other still
  // turns up in a difference. They are also sorted, which set_difference requires.
  std::multiset<std::string> shown, tool;
  for (const std::string& n : items) shown.insert(blanks(n));
  for (auto& [name, v] : voices) tool.insert(name);
  std::vector<std::string> onlyShown, onlyTool;
  std::set_difference(shown.begin(), shown.end(), tool.begin(), tool.end(), std::back_inserter(onlyShown));
  std::set_difference(tool.begin(), tool.end(), shown.begin(), shown.end(), std::back_inserter(onlyTool));
  EXPECT_EQ(onlyShown, std::vector<std::string>{}) << "shown, not printed by the tool";
  EXPECT_EQ(onlyTool, std::vector<std::string>{}) << "printed by the tool, not shown";
  // The enumerator's order.
  {
    ComPtr<IUnknown> e;
    // Reads the modes a second time, straight from the enumerator and past the picker, to show
    // that the list box neither sorts nor drops any.
    OleCheck(CoCreateInstance(CLSID_TTSEnumerator, nullptr, CLSCTX_ALL, IID_IUnknown, e.PutVoid()));
    auto en = QueryAs<ITTSEnum>(e.Get(), IID_ITTSEnum);
    TTSMODEINFO m{};
    ULONG got = 0;
    std::vector<std::string> order;
    while (en->Next(1, &m, &got) == S_OK && got == 1) order.push_back(m.szModeName);
    EXPECT_EQ(order, items);
  }
  std::string ids;
  bool sawEnglishUs = false;
  for (auto& [name, language, gender, id] : fields) {
    SCOPED_TRACE(name);
    bool matched = false;
    // A name alone may not identify a voice. The entry passes if one of the tool's voices of that
    // name agrees in both language and gender.
    auto [from, to] = voices.equal_range(blanks(name));
    for (auto it = from; it != to; ++it) {
      std::string dialect = "(" + it->second.language + ")";
      // The caption has to end in the language in brackets, such as "(en-us)". The length is
      // tested first because the unsigned subtraction would wrap around for a shorter caption.
      if (language.size() >= dialect.size() && language.compare(language.size() - dialect.size(), dialect.size(), dialect) == 0 &&
          gender == it->second.gender)
        matched = true;
      if (it->second.language == "en-us") {
        EXPECT_EQ(language, "ENGLISH (en-us)");
        sawEnglishUs = true;
      }
    }
    EXPECT_TRUE(matched) << language << " / " << gender;
    ids += id + "\n";
  }
  // Makes sure that the check of the full caption inside the loop ran at least once.
  EXPECT_TRUE(sawEnglishUs);
  // Every mode id in registry form, read back by python's uuid.
  testing_support::WriteFile(Root() + "/ids.txt", ids);
  int status = 0;
  // Python parses each id and writes it again in upper case and braces, which must equal the line
  // read. A failed assert ends python with a nonzero status, and its message goes into the output.
  std::string out = testing_support::RunCommand(
      "python3 -c \"import sys, uuid\nfor l in open(sys.argv[1]):\n  l = l.strip()\n  u = uuid.UUID(l)\n"
      "  assert l == '{' + str(u).upper() + '}', l\nprint('ok')\" " + Root() + "/ids.txt 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
}

TEST_F(EspeakPickerTest, RecognitionPickerShowsThePocketsphinxMode) {
  TForm owner(nullptr);
  auto* sr = new TSR(&owner);
  auto* dlg = new TModeDlg(&owner);
  dlg->SetLookAt(sr);
  // The expected texts come from the component itself, so the test does not depend on the name of
  // the installed mode.
  SRMODEINFO mode = sr->GetModeInfo();
  std::string name, manufacturer, sequencing, caption;
  WhenIdle([&] {
    TEngineModeForm* f = EngineModeForm;
    caption = f->GetCaption();
    name = f->lName->GetCaption();
    manufacturer = f->lManufacturer->GetCaption();
    // For a recognizer this label holds the sequencing text.
    sequencing = f->lSpeaker->GetCaption();
    D().Key(VK_ESCAPE);
  });
  EXPECT_FALSE(dlg->Execute());
  EXPECT_EQ(caption, "Select Speech Recognition Engine Mode");
  EXPECT_EQ(name, std::string(mode.szModeName));
  EXPECT_EQ(manufacturer, std::string(mode.szMfgName));
  EXPECT_EQ(sequencing, SequencingText(mode.dwSequencing));
}
}  // namespace

namespace {
TEST_F(PickerTest, NamesWithoutTheirEndAreReadWithinTheirFields) {
  TTSMODEINFO m = sapi::MakeTTSMode(2, "", "");
  // Fills the three arrays to their last byte and leaves no terminating zero. Code that reads them
  // as ordinary C strings would run on into the next field, so each read has to stop at the
  // field's size.
  std::memset(m.szModeName, 'N', sizeof m.szModeName);
  std::memset(m.szMfgName, 'M', sizeof m.szMfgName);
  std::memset(m.language.szDialect, 'd', sizeof m.language.szDialect);
  script_->TTSModes.push_back(m);
  auto* tts = new TTTS(owner_);
  auto* dlg = new TModeDlg(owner_);
  dlg->SetLookAt(tts);
  std::string item, name, maker, language;
  WhenIdle([&] {
    TEngineModeForm* f = EngineModeForm;
    item = f->ListBox1->GetItems()->Get(1);
    ClickItem(f->ListBox1, 1);
    name = f->lName->GetCaption();
    maker = f->lManufacturer->GetCaption();
    language = f->lLanguage->GetCaption();
    D().Key(VK_ESCAPE);
  });
  EXPECT_FALSE(dlg->Execute());
  // One letter per byte of the field: nothing is cut off and nothing from the neighbouring field
  // follows.
  EXPECT_EQ(item, std::string(sizeof m.szModeName, 'N'));
  EXPECT_EQ(name, item);
  EXPECT_EQ(maker, std::string(sizeof m.szMfgName, 'M'));
  EXPECT_EQ(language, "ENGLISH (" + std::string(sizeof m.language.szDialect, 'd') + ")");
}
}  // namespace

namespace {
TEST_F(PickerTest, DeviceGoneBeforeOkIsOutOfRange) {
  WaveIni(kThreeOutputs);
  auto* tts = new TTTS(owner_);
  auto* dlg = new TAuDevDlg(owner_);
  dlg->SetLookAt(tts);
  WhenIdle([&] {
    ClickItem(AudioDeviceIDDlg->ListBox1, 2);  // device 2
    WaveIni("[Output]\nCount=1\n");          // unplugged while the picker is open
    // OK passes on device 2, which was valid when the list was filled. With one device left the
    // highest number is 0, so setting it has to fail.
    ClickOn(Button(AudioDeviceIDDlg, "bOK"));
  });
  try {
    dlg->Execute();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMessage(), SpeechMessage(SBadAudioDeviceID)) << e.GetMessage();
  }
  // The failed change leaves the wave mapper in place.
  EXPECT_EQ(tts->GetAudioDeviceID(), -1);
  EXPECT_EQ(AudioDeviceIDDlg, nullptr);
}

// Both pickers: each accelerator leads to one control, and Escape closes the picker as
// Cancel does (Execute answers False and the component keeps its value).
TEST_F(PickerTest, PickersHaveUniqueAcceleratorsAndCloseOnEscape) {
  auto [tts, modes, devices] = PickersOverThreeOutputs();
  const std::string mode = tts->GetModeName();
  const int device = tts->GetAudioDeviceID();
  struct {
    const char* name;
    // A function and not a pointer, because the global form variable is still null when this table
    // is built and is set once Execute has opened the picker.
    std::function<TForm*()> form;
    TSpeechDlg* picker;
  } cases[] = {{"engine mode", [] { return static_cast<TForm*>(EngineModeForm); }, modes},
               {"audio device", [] { return static_cast<TForm*>(AudioDeviceIDDlg); }, devices}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected result is an empty text, so this start value keeps a picker that did not open
    // from passing.
    std::string duplicates = "(not shown)";
    bool closable = false;
    int byEscape = mrNone;  // the modal result right after the key
    std::string cut = "(not shown)";
    WhenIdle([&] {
      TForm* f = c.form();
      ASSERT_NE(f, nullptr);
      duplicates = testing_support::DuplicateAccelerators(f);
      cut = testing_support::CutCaptions(f);
      closable = !testing_support::CloseOrCancelButtons(f).empty();
      D().Key(VK_ESCAPE);
      // Lets the key be handled before the modal result is read. It is read here in the callback,
      // since the form is gone after Execute.
      D().RunUntilIdle();
      byEscape = f->GetModalResult();
    });
    const bool confirmed = c.picker == modes ? modes->Execute() : devices->Execute();
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(byEscape, mrCancel);
    EXPECT_EQ(cut, "");
    EXPECT_EQ(duplicates, "");
    EXPECT_TRUE(closable);
  }
  EXPECT_EQ(tts->GetModeName(), mode);
  EXPECT_EQ(tts->GetAudioDeviceID(), device);
}
}  // namespace
