// The package's exports for the IDE's design host: the speech components on the palette page
// "Samples", their component editor, and the AudioDeviceID, ModeName and Rules editors.
#include <sonabel/VocoraReg.h>

#include <sonabel/GmRuleFm.h>
#include <speech/Grammar.h>
#include <speech/SR.h>
#include <speech/TTS.h>
#include <speechforms/SpeechPickers.h>
#include <speechforms/TLips.h>

#include <ide/Designer.h>
#include <ide/Packages.h>
#include <rtl/StringList.h>
#include <sapi/Wave.h>
#include <vcl/Dialogs.h>

#include <cstring>
#include <memory>

namespace {
// The first selected component when it is a speech component; an active one refuses editing.
TSpeechComponent* CheckInactive(TPropertyEditor* editor, const char* property) {
  // Only the first selected component is tested. RaiseSpeechError does not return, so callers get
  // past this check only with an inactive component, or with null when the selection is no speech
  // component.
  TPersistent* p = editor->GetComponent(0);
  if (auto* t = dynamic_cast<TTTS*>(p); t && t->GetActive()) RaiseSpeechError(SActiveMustBeFalse, {property});
  if (auto* s = dynamic_cast<TSR*>(p); s && s->GetActive()) RaiseSpeechError(SActiveMustBeFalse, {property});
  return dynamic_cast<TSpeechComponent*>(p);
}

}  // namespace

// ---- SpeechComponentEditor ------------------------------------------------------------------
int SpeechComponentEditor::GetVerbCount() { return 1; }
std::string SpeechComponentEditor::GetVerb(int) { return "Component Info"; }
void SpeechComponentEditor::ExecuteVerb(int) {
  MessageDlg("Vocora speech components: TTTS speaks text, TSR recognises speech through the rules of "
             "its TGrammar components, TLip draws a mouth while text is spoken, TModeDlg and TAuDevDlg "
             "let a user pick an engine mode and an audio device.",
             mtInformation, TMsgDlgButtons{mbOK}, 0);
}

// ---- TAudioDeviceIDProperty -----------------------------------------------------------------
TPropertyAttributes TAudioDeviceIDProperty::GetAttributes() {
  return TPropertyAttributes{paValueList, paDialog, paMultiSelect, paRevertable};
}

// The mapper comes first, then one entry per device number: a TTTS with two output devices present
// gives Wave_Mapper, 0, 1. TTTS counts output devices and TSR input devices; for another component
// the mapper is the only entry.
void TAudioDeviceIDProperty::GetValueList(TStrings* list) {
  list->Add("Wave_Mapper");
  TPersistent* p = GetComponent(0);
  UINT n = dynamic_cast<TTTS*>(p) ? waveOutGetNumDevs() : dynamic_cast<TSR*>(p) ? waveInGetNumDevs() : 0;
  for (UINT i = 0; i < n; ++i) list->Add(std::to_string(i));
}

void TAudioDeviceIDProperty::GetValues(const TGetStrProc& proc) {
  // Checked before the list is built, so opening the drop-down on an active component raises
  // instead of offering values that could not be set.
  CheckInactive(this, "AudioDeviceID");
  TStringList list;
  GetValueList(&list);
  for (int i = 0; i < list.GetCount(); ++i) proc(list.Get(i));
}

std::string TAudioDeviceIDProperty::GetValue() {
  Int64 v = GetOrdValue();
  // -1 is shown as the name that GetValueList offers and SetValue turns back into -1; the three
  // spellings must stay the same.
  return v == -1 ? std::string("Wave_Mapper") : std::to_string(v);
}

void TAudioDeviceIDProperty::SetValue(const std::string& value) {
  // The comparison is exact, case included; other text is left to the integer editor.
  if (value == "Wave_Mapper") SetOrdValue(-1);
  else TIntegerProperty::SetValue(value);
}

void TAudioDeviceIDProperty::Edit() {
  TSpeechComponent* c = CheckInactive(this, "AudioDeviceID");
  std::unique_ptr<TAudioDeviceIDDlg> form(new TAudioDeviceIDDlg(nullptr));
  AudioDeviceIDDlg = form.get();
  // Declared after form, so the global pointer is cleared before the form is deleted, whichever
  // way the method is left.
  struct TClear {
    ~TClear() { AudioDeviceIDDlg = nullptr; }
  } clear;
  // A null c also ends up as duTTS, since the cast of null gives null.
  form->SetKind(dynamic_cast<TSR*>(c) ? duSR : duTTS);
  form->SetAudioDeviceID(static_cast<Integer>(GetOrdValue()));
  if (form->ShowModal() != mrOk) return;
  SetOrdValue(form->GetAudioDeviceID());
  Modified();
}

// ---- TModeInfoProperty ----------------------------------------------------------------------
TPropertyAttributes TModeInfoProperty::GetAttributes() {
  return TPropertyAttributes{paValueList, paDialog, paMultiSelect, paRevertable};
}

void TModeInfoProperty::GetValueList(TStrings* list) {
  list->Add("Default");
  TPersistent* p = GetComponent(0);
  // The names come from the engines of the component's own kind; a component of neither kind gets
  // just "Default".
  if (dynamic_cast<TTTS*>(p)) SpeechModeNames(duTTS, list);
  else if (dynamic_cast<TSR*>(p)) SpeechModeNames(duSR, list);
}

void TModeInfoProperty::GetValues(const TGetStrProc& proc) {
  CheckInactive(this, "ModeName");
  TStringList list;
  GetValueList(&list);
  for (int i = 0; i < list.GetCount(); ++i) proc(list.Get(i));
}

void TModeInfoProperty::Edit() {
  TSpeechComponent* c = CheckInactive(this, "ModeName");
  auto* tts = dynamic_cast<TTTS*>(c);
  auto* sr = dynamic_cast<TSR*>(c);
  // From here on exactly one of tts and sr is set, which the else branches below rely on when they
  // use sr unchecked.
  if (!tts && !sr) return;
  std::unique_ptr<TEngineModeForm> form(new TEngineModeForm(nullptr));
  EngineModeForm = form.get();
  form->SetKind(sr ? duSR : duTTS);
  // The picker starts from the component's current mode record and hands back a whole record, so
  // the choice is stored through SetModeInfo and not as a name through the string property.
  if (tts) form->SetTTSModeInfo(tts->GetModeInfo());
  else form->SetSRModeInfo(sr->GetModeInfo());
  if (form->ShowPicker() != mrOk) return;
  if (tts) tts->SetModeInfo(form->GetTTSModeInfo());
  else sr->SetModeInfo(form->GetSRModeInfo());
  Modified();
}

// ---- TRulesListProperty ---------------------------------------------------------------------
TPropertyAttributes TRulesListProperty::GetAttributes() {
  // Starts from the inherited attributes and changes two: the list no longer expands into
  // sub-properties, and it gets a dialog button, which leads to Edit.
  TPropertyAttributes a = TClassProperty::GetAttributes();
  a.Exclude(paSubProperties);
  a.Include(paDialog);
  return a;
}

void TRulesListProperty::Edit() {
  auto* grammar = dynamic_cast<TGrammar*>(GetComponent(0));
  auto* current = dynamic_cast<TStrings*>(GetObjectValueAt(0));
  if (!grammar) return;
  // The dialog edits a copy, so a cancel, or an error raised by the grammar, leaves the property
  // untouched. Without a current list the copy starts empty.
  TStringList list;
  if (current) list.Assign(current);
  if (EditRules(&list, grammar)) {
    // The list is local and ends with this method, so the property's setter has to copy the lines
    // and must not keep the pointer.
    SetObjectValue(&list);
    Modified();
  }
}

// ---- Registration ---------------------------------------------------------------------------
namespace {
const TPackageUnit kUnits[] = {{"VocoraReg", nullptr, nullptr}, {"GmRuleFm", nullptr, nullptr},
                               {"TModeFrm", nullptr, nullptr},  {"ModeDlg", nullptr, nullptr},
                               {"TADevFrm", nullptr, nullptr},  {"AuDevDlg", nullptr, nullptr},
                               {"TLips", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  // Static, because the host receives a pointer to it; kUnits, which it refers to, has static
  // storage as well. The count is computed from the array, so a unit added there needs no change
  // here.
  static const TPackageInfo info{"Sonabel speech components", nullptr, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() {
  RegisterComponents("Samples", {TTTS::StaticClass(), TSR::StaticClass(), TGrammar::StaticClass(),
                                 TLip::StaticClass(), TModeDlg::StaticClass(), TAuDevDlg::StaticClass()});
  RegisterComponentEditor<SpeechComponentEditor>(TTTS::StaticClass());
  RegisterComponentEditor<SpeechComponentEditor>(TSR::StaticClass());
  // Registered for the common parent, so one registration serves both TTTS and TSR. The type and
  // the property name together narrow it down: other integer properties of these components keep
  // their usual editor.
  RegisterPropertyEditor<TAudioDeviceIDProperty>(TypeInfo<Integer>(), TSpeechComponent::StaticClass(),
                                                 "AudioDeviceID");
  RegisterPropertyEditor<TModeInfoProperty>(TypeInfo<std::string>(), TSpeechComponent::StaticClass(), "ModeName");
  RegisterPropertyEditor<TRulesListProperty>(ClassTypeInfo(TStrings::StaticClass()), TGrammar::StaticClass(),
                                             "Rules");
}
