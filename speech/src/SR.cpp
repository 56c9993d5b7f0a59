// The speech-recognition component.
#include <speech/SR.h>

#include "SpeechEngineComponentImpl.h"

#include <classes/Published.h>
#include <rtl/Exceptions.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

#include <cstdlib>
#include <cstring>

using namespace speech_detail;

namespace {
// The platform's component library is initialised for the thread that loads this module.
struct TComInit {
  // Runs while this module's static objects are constructed. COM is initialised per thread, so any
  // other thread that uses these components has to do it for itself, and the matching
  // CoUninitialize runs with the static destructors.
  TComInit() { CoInitialize(nullptr); }
  ~TComInit() { CoUninitialize(); }
} comInit;
}  // namespace

// The values are matched to the fields of TSpeechEngineIds by position, so their order must not
// change on its own. They are what sets the recognizer apart in the engine template shared through
// TSpeechEngineComponent.
const TSpeechEngineIds TSRKind::Ids{CLSID_SREnumerator, CLSID_MMAudioSource, IID_ISRFind, IID_ISREnum,
                                    IID_ISRAttributes, IID_ISRDialogs, IID_ISRNotifySink, SRI_ISRATTRIBUTES};
// Generates the template's members for the recognizer in this unit, where the implementation
// header is included.
template class TSpeechEngineComponent<TSRKind>;

// Raises whatever is passed, even for a count of zero, so no return value is needed.
LongInt TSimpMemoryStream::Write(const void*, LongInt) { throw EStreamError("The stream is read-only"); }

TSR::TSR(TComponent* owner) : TSpeechEngineComponent(owner) {}

TSR::~TSR() {
  FreeOwnedBuffers();
  ShutDown();
}

// ---- Activation

void TSR::CreateAudioSourceInterface() { CreateAudioObject(CLSID_MMAudioSource); }

// speakerGranted_ tells whether speaker profiles were both asked for and offered. An engine
// without the interface is no error and just clears the flag; any other failure is raised.
void TSR::CreateSpeakerInterface() {
  if (!interfaces_.Contains(isSpeaker)) return;
  speakerGranted_ = true;
  HRESULT hr = central_->QueryInterface(IID_ISRSpeaker, speakerIf_.PutVoid());
  if (hr == E_NOINTERFACE) {
    speakerGranted_ = false;
    return;
  }
  OleCheck(hr);
}

// Pointers are nulled after release, so a second run, as from the destructor after an earlier
// shutdown, finds nothing left to delete here. Lists from SpeakerList and data from SpeakerRead
// become invalid.
void TSR::ShutDown() {
  delete speakerList_;
  speakerList_ = nullptr;
  // The speaker interface was queried from the engine, so it is let go before ReleaseEngine.
  speakerIf_ = nullptr;
  speakerGranted_ = false;
  FreeSpeakerRead();
  ReleaseEngine();
}

// ---- Attributes

namespace {
using GetD = HRESULT (ISRAttributes::*)(DWORD*);
using SetD = HRESULT (ISRAttributes::*)(DWORD);
}  // namespace

// which is the first letter of the attribute: A, E or R, with anything else taken as Threshold.
// The result is 0 if no attributes interface is present or the support flag is off, so
// AssignAttributeValues must set the flags first.
Integer TSR::Probe(char which, bool max) {
  if (!attributes_) return 0;
  ISRAttributes* a = attributes_.Get();
  // The energy floor stands apart because its get and set methods work on a 16-bit Word, which
  // also makes 0xFFFF its highest trial value.
  if (which == 'E') {
    if (!energyOk_) return 0;
    return ProbeValue<ISRAttributes, Word>(a, &ISRAttributes::EnergyFloorGet, &ISRAttributes::EnergyFloorSet, max ? 0xFFFF : 0);
  }
  GetD get = which == 'A' ? &ISRAttributes::AutoGainEnableGet : which == 'R' ? &ISRAttributes::RealTimeGet : &ISRAttributes::ThresholdGet;
  SetD set = which == 'A' ? &ISRAttributes::AutoGainEnableSet : which == 'R' ? &ISRAttributes::RealTimeSet : &ISRAttributes::ThresholdSet;
  bool ok = which == 'A' ? autoGainOk_ : which == 'R' ? realTimeOk_ : thresholdOk_;
  if (!ok) return 0;
  if (!max) return static_cast<Integer>(ProbeValue<ISRAttributes, DWORD>(a, get, set, 0));
  // The trial maximum is 100 for gain and threshold and the largest DWORD for RealTime. As a DWORD
  // can exceed what an Integer holds, the answer passes through ClampedMax.
  return ClampedMax(ProbeValue<ISRAttributes, DWORD>(a, get, set, which == 'R' ? 0xFFFFFFFFu : 100));
}

// Finds a limit by writing an extreme and reading back what the engine made of it. The engine's
// settings therefore change for a moment, even though the callers look like plain getters.
Integer TSR::ProbeTimeOut(bool max, bool complete, const char* name) {
  if (!timeOutOk_ || !attributes_) return 0;
  try {
    DWORD inc = 0, comp = 0, ri = 0, rc = 0;
    OleCheck(attributes_->TimeOutGet(&inc, &comp));
    // One call sets both time-outs, so both get the extreme, and complete later selects the one to
    // report.
    OleCheck(max ? attributes_->TimeOutSet(0xFFFFFFFFu, 0xFFFFFFFFu) : attributes_->TimeOutSet(0, 0));
    OleCheck(attributes_->TimeOutGet(&ri, &rc));
    // Has to follow the second read, which would otherwise return the restored values instead of
    // the limit.
    OleCheck(attributes_->TimeOutSet(inc, comp));
    DWORD r = complete ? rc : ri;
    // Values that do not fit a signed Integer are reported as the largest one: 0xFFFFFFFF gives
    // 2147483647, while 5000 stays 5000.
    return r == 0xFFFFFFFFu || static_cast<Integer>(r) < 0 ? 2147483647 : static_cast<Integer>(r);
  } catch (const EOleSysError&) {
    // Replaces the system error with one that names the property being queried.
    throw EOleError(std::string(name) + " " + SpeechMessage(SFailed));
  }
}

Integer TSR::GetMinAutoGainEnable() { return ProbeMin('A'); }
Integer TSR::GetMaxAutoGainEnable() { return ProbeMax('A'); }
Integer TSR::GetMinEnergyFloor() { return ProbeMin('E'); }
Integer TSR::GetMaxEnergyFloor() { return ProbeMax('E'); }
Integer TSR::GetMinRealTime() { return ProbeMin('R'); }
Integer TSR::GetMaxRealTime() { return ProbeMax('R'); }
Integer TSR::GetMinThreshold() { return ProbeMin('T'); }
Integer TSR::GetMaxThreshold() { return ProbeMax('T'); }
Integer TSR::GetMinTimeOutComplete() { return ProbeTimeOut(false, true, "GetMinTimeOutComplete"); }
Integer TSR::GetMaxTimeOutComplete() { return ProbeTimeOut(true, true, "GetMaxTimeOutComplete"); }
Integer TSR::GetMinTimeOutIncomplete() { return ProbeTimeOut(false, false, "GetMinTimeOutIncomplete"); }
Integer TSR::GetMaxTimeOutIncomplete() { return ProbeTimeOut(true, false, "GetMaxTimeOutInComplete"); }

// Brings a stored attribute into line with the engine. In a slot, -1 means either that the engine
// lacks the attribute or that no value has been chosen; in the second case the engine's own value
// is adopted.
void TSR::ProbeAndApply(TAttributeSlot& slot, char which, const char* name, bool supported) {
  if (!supported) {
    slot.Value = -1;
    return;
  }
  // Read before the limits are probed, so that it is the engine's own setting and not a trial
  // value.
  Integer current = GetAttribute(name);
  slot.Min = ProbeMin(which);
  slot.Max = ProbeMax(which);
  if (slot.Value == -1) slot.Value = current;
  // A wish outside the range moves to the nearest limit: with a range of 0 to 100, a stored 150 is
  // applied as 100.
  if (slot.Value < slot.Min) slot.Value = slot.Min;
  else if (slot.Value > slot.Max) slot.Value = slot.Max;
  SetAttribute(name, slot.Value);
}

// Tests which attributes the engine supports, then pushes the stored property values into it. It
// uses attributes_ without a check, so the interface must be present. Each support flag is set
// before the attribute is applied, because Probe answers 0 without it.
void TSR::AssignAttributeValues() {
  ISRAttributes* a = attributes_.Get();
  DWORD d = 0;
  autoGainOk_ = AnswersSet(a, &ISRAttributes::AutoGainEnableGet, &ISRAttributes::AutoGainEnableSet, d);
  ProbeAndApply(autoGain_, 'A', "AutoGainEnable", autoGainOk_);
  Word w = 0;
  energyOk_ = AnswersSet(a, &ISRAttributes::EnergyFloorGet, &ISRAttributes::EnergyFloorSet, w);
  ProbeAndApply(energyFloor_, 'E', "EnergyFloor", energyOk_);
  realTimeOk_ = AnswersSet(a, &ISRAttributes::RealTimeGet, &ISRAttributes::RealTimeSet, d);
  ProbeAndApply(realTime_, 'R', "RealTime", realTimeOk_);
  thresholdOk_ = AnswersSet(a, &ISRAttributes::ThresholdGet, &ISRAttributes::ThresholdSet, d);
  ProbeAndApply(threshold_, 'T', "Threshold", thresholdOk_);
  DWORD inc = 0, comp = 0;
  a->TimeOutGet(&inc, &comp);
  // Writes back the values just read, so the test changes nothing. E_NOTIMPL alone counts as
  // unsupported; other failures do not clear the flag.
  timeOutOk_ = a->TimeOutSet(inc, comp) != E_NOTIMPL;
  if (!timeOutOk_) {
    timeOutComplete_.Value = -1;
    timeOutIncomplete_.Value = -1;
  } else {
    timeOutComplete_.Min = GetMinTimeOutComplete();
    timeOutComplete_.Max = GetMaxTimeOutComplete();
    if (timeOutComplete_.Value == -1) timeOutComplete_.Value = GetTimeOutCompleteAttribute();
    // std::clamp requires that the minimum is not above the maximum.
    timeOutComplete_.Value = std::clamp(timeOutComplete_.Value, timeOutComplete_.Min, timeOutComplete_.Max);
    // Written before the incomplete time-out is handled, whose setter reads the pair again and so
    // carries this value along.
    SetTimeOutCompleteAttribute(timeOutComplete_.Value);
    timeOutIncomplete_.Min = GetMinTimeOutIncomplete();
    timeOutIncomplete_.Max = GetMaxTimeOutIncomplete();
    if (timeOutIncomplete_.Value == -1) timeOutIncomplete_.Value = GetTimeOutIncompleteAttribute();
    timeOutIncomplete_.Value = std::clamp(timeOutIncomplete_.Value, timeOutIncomplete_.Min, timeOutIncomplete_.Max);
    SetTimeOutIncompleteAttribute(timeOutIncomplete_.Value);
  }
  BOOL b = 0;
  echoOk_ = AnswersSet(a, &ISRAttributes::EchoGet, &ISRAttributes::EchoSet, b);
  if (echoOk_) {
    SetAttribute("Echo", echo_ ? 1 : 0);
    // Reading back makes the property show what the engine accepted, which may differ from what
    // was asked.
    echo_ = GetAttribute("Echo") != 0;
  }
  char buf[101] = {0};
  DWORD need = 0;
  // The engine is told 100 bytes although the buffer has 101, so the last zero remains and the
  // name stays terminated for the write-back.
  a->MicrophoneGet(buf, 100, &need);
  micOk_ = a->MicrophoneSet(buf) != E_NOTIMPL;
  if (micOk_) {
    SetMicrophoneAttribute(microphone_);
    microphone_ = GetMicrophoneAttribute();
  }
  // Without clearing, a SpeakerGet that writes nothing would leave the microphone's name here to
  // be set as the speaker.
  std::memset(buf, 0, sizeof buf);
  a->SpeakerGet(buf, 100, &need);
  speakerOk_ = a->SpeakerSet(buf) != E_NOTIMPL;
  if (speakerOk_) {
    SetSpeakerAttribute(speaker_);
    speaker_ = GetSpeakerAttribute();
  }
}

// If AcceptNumeric answers false, nothing is sent to the engine here. Otherwise the value is
// written and then read back, so the slot holds the engine's figure, not necessarily v.
void TSR::SetNumeric(TAttributeSlot& slot, Integer v, const char* name, Integer (TSR::*min)(), Integer (TSR::*max)()) {
  if (!AcceptNumeric(slot, v, !active_, name, min, max)) return;
  std::string n = name;
  if (n == "TimeOutComplete") {
    SetTimeOutCompleteAttribute(v);
    slot.Value = GetTimeOutCompleteAttribute();
  } else if (n == "TimeOutInComplete") {
    SetTimeOutIncompleteAttribute(v);
    slot.Value = GetTimeOutIncompleteAttribute();
  } else {
    SetAttribute(name, v);
    slot.Value = GetAttribute(name);
  }
}

void TSR::SetAutoGainEnable(Integer v) { SetNumeric(autoGain_, v, "AutoGainEnable", &TSR::GetMinAutoGainEnable, &TSR::GetMaxAutoGainEnable); }
void TSR::SetEnergyFloor(Integer v) { SetNumeric(energyFloor_, v, "EnergyFloor", &TSR::GetMinEnergyFloor, &TSR::GetMaxEnergyFloor); }
void TSR::SetRealTime(Integer v) { SetNumeric(realTime_, v, "RealTime", &TSR::GetMinRealTime, &TSR::GetMaxRealTime); }
void TSR::SetThreshold(Integer v) { SetNumeric(threshold_, v, "Threshold", &TSR::GetMinThreshold, &TSR::GetMaxThreshold); }
void TSR::SetTimeOutComplete(Integer v) { SetNumeric(timeOutComplete_, v, "TimeOutComplete", &TSR::GetMinTimeOutComplete, &TSR::GetMaxTimeOutComplete); }
void TSR::SetTimeOutIncomplete(Integer v) { SetNumeric(timeOutIncomplete_, v, "TimeOutInComplete", &TSR::GetMinTimeOutIncomplete, &TSR::GetMaxTimeOutIncomplete); }

// While inactive the wish is simply stored, and AssignAttributeValues applies it later. While
// active an engine without echo raises; otherwise the property takes the value read back from the
// engine.
void TSR::SetEcho(bool v) {
  if (!active_) { echo_ = v; return; }
  if (!echoOk_) RaiseSpeechError(SNotImplemented, {"Echo", ProductName()});
  SetAttribute("Echo", v ? 1 : 0);
  echo_ = GetAttribute("Echo") != 0;
}

// Works like SetEcho, with the name stored while inactive and read back while active.
void TSR::SetMicrophone(const std::string& v) {
  if (!active_) { microphone_ = v; return; }
  if (!micOk_) RaiseSpeechError(SNotImplemented, {"Microphone", ProductName()});
  SetMicrophoneAttribute(v);
  microphone_ = GetMicrophoneAttribute();
}

void TSR::SetSpeaker(const std::string& v) {
  if (!active_) { speaker_ = v; return; }
  if (!speakerOk_) RaiseSpeechError(SNotImplemented, {"Speaker", ProductName()});
  SetSpeakerAttribute(v);
  speaker_ = GetSpeakerAttribute();
}

// Selects by the first letter of the name. An empty optional means the name is unknown, which also
// covers an empty string, whereas an engine failure comes back as its HRESULT.
std::optional<HRESULT> TSR::ReadAttribute(const std::string& name, Integer& value) {
  ISRAttributes* a = attributes_.Get();
  DWORD d = 0;
  HRESULT hr = S_OK;
  switch (name[0]) {
    case 'A': hr = a->AutoGainEnableGet(&d); break;
    case 'R': hr = a->RealTimeGet(&d); break;
    case 'T': hr = a->ThresholdGet(&d); break;
    case 'E':
      // Echo and EnergyFloor share the first letter, so the second one decides between them.
      if (name.size() > 1 && name[1] == 'c') {
        BOOL b = 0;
        hr = a->EchoGet(&b);
        value = b;
      } else {
        Word w = 0;
        hr = a->EnergyFloorGet(&w);
        value = w;
      }
      return hr;
    default: return std::nullopt;
  }
  value = static_cast<Integer>(d);
  return hr;
}

std::optional<HRESULT> TSR::WriteAttribute(const std::string& name, Integer value) {
  ISRAttributes* a = attributes_.Get();
  switch (name[0]) {
    case 'A': return a->AutoGainEnableSet(static_cast<DWORD>(value));
    case 'E':
      return (name.size() > 1 && name[1] == 'c') ? a->EchoSet(value != 0 ? 1 : 0)
                                                  : a->EnergyFloorSet(static_cast<Word>(value));
    case 'R': return a->RealTimeSet(static_cast<DWORD>(value));
    case 'T': return a->ThresholdSet(static_cast<DWORD>(value));
    default: return std::nullopt;
  }
}

Integer TSR::GetTimeOutCompleteAttribute() {
  if (!attributes_) return 0;
  DWORD inc = 0, comp = 0;
  attributes_->TimeOutGet(&inc, &comp);
  return static_cast<Integer>(comp);
}

Integer TSR::GetTimeOutIncompleteAttribute() {
  if (!attributes_) return 0;
  DWORD inc = 0, comp = 0;
  attributes_->TimeOutGet(&inc, &comp);
  return static_cast<Integer>(inc);
}

// TimeOutSet replaces both time-outs, so the pair is read first and the incomplete one handed back
// unchanged. SetTimeOutIncompleteAttribute does the same the other way round.
void TSR::SetTimeOutCompleteAttribute(Integer v) {
  if (!attributes_) return;
  DWORD inc = 0, comp = 0;
  attributes_->TimeOutGet(&inc, &comp);
  CheckEngine(attributes_->TimeOutSet(inc, static_cast<DWORD>(v)), "The TimeOutComplete attribute");
}

void TSR::SetTimeOutIncompleteAttribute(Integer v) {
  if (!attributes_) return;
  DWORD inc = 0, comp = 0;
  attributes_->TimeOutGet(&inc, &comp);
  CheckEngine(attributes_->TimeOutSet(static_cast<DWORD>(v), comp), "The TimeOutIncomplete attribute");
}

// Serves both the microphone and the speaker name through a pointer to the getter. The zeroed
// buffer is one byte larger than the engine is told, and strnlen bounds the copy as well. Without
// an engine the name is empty.
std::string TSR::ReadNameAttribute(HRESULT (ISRAttributes::*get)(char*, DWORD, DWORD*), const std::string& what) {
  if (!attributes_) return "";
  char buf[502] = {0};
  DWORD need = 0;
  CheckEngine((attributes_.Get()->*get)(buf, 501, &need), what);
  return std::string(buf, strnlen(buf, 501));
}

void TSR::WriteNameAttribute(HRESULT (ISRAttributes::*set)(const char*), const std::string& value, const std::string& what) {
  if (!attributes_) return;
  CheckEngine((attributes_.Get()->*set)(value.c_str()), what);
}

std::string TSR::GetMicrophoneAttribute() {
  return ReadNameAttribute(&ISRAttributes::MicrophoneGet, "The Microphone attribute");
}

void TSR::SetMicrophoneAttribute(const std::string& v) {
  WriteNameAttribute(&ISRAttributes::MicrophoneSet, v, "The Microphone attribute");
}

std::string TSR::GetSpeakerAttribute() { return ReadNameAttribute(&ISRAttributes::SpeakerGet, "The Speaker attribute"); }

void TSR::SetSpeakerAttribute(const std::string& v) {
  WriteNameAttribute(&ISRAttributes::SpeakerSet, v, "The Speaker attribute");
}

// ---- Operations

void TSR::Pause() {
  Guard("Pause");
  OleCheck(central_->Pause());
}

void TSR::Resume() {
  Guard("Resume");
  OleCheck(central_->Resume());
}

HRESULT TSRKind::ShowKindDlg(ISRDialogs* dialogs, const std::string& name, HWND parent, const char* title) {
  // Looks at the sixth character: TrainMicDlg has an M there and opens the microphone training,
  // while TrainGeneralDlg has a G. Names of five characters or fewer take the general dialog.
  return (name.size() > 5 && name[5] == 'M') ? dialogs->TrainMicDlg(parent, title) : dialogs->TrainGeneralDlg(parent, title);
}

// ---- Speaker profiles

void TSR::SpeakerGuard(const std::string& operation) {
  // The second argument is false in one case, when profiles were granted but the interface is
  // absent. An engine that does not offer profiles passes it as true and gets the SNoSpeaker
  // message below.
  Guard(operation, static_cast<bool>(speakerIf_) || !speakerGranted_);
  if (!speakerGranted_ || !speakerIf_) RaiseSpeechError(SNoSpeaker, {ProductName()});
}

void TSR::SpeakerDelete(const std::string& name) {
  SpeakerGuard("SpeakerDelete");
  CheckEngine(speakerIf_->Delete(name.c_str()), "SpeakerDelete " + SpeechMessage(SFailed), true);
}

// The returned list belongs to the component and lasts until the next successful call or ShutDown.
// The previous list is replaced only after the new block has been read in full, so a malformed
// block leaves it intact.
TStringList* TSR::SpeakerList() {
  SpeakerGuard("SpeakerList");
  char* block = nullptr;
  DWORD size = 0;
  CheckEngine(speakerIf_->Enum(&block, &size), "SpeakerList " + SpeechMessage(SFailed), true);
  auto* list = new TStringList();
  try {
    // Names end with a zero byte; a name is bounded by the block and by 500 characters, so
    // a block without a final zero is never read past.
    DWORD pos = 0;
    while (pos < size) {
      // An empty name inside the block counts as malformed; a lone zero is accepted only as the
      // last byte. A block of a, 0, b, 0 gives the names a and b.
      if (block[pos] == 0 && pos != size - 1) RaiseSpeechError(SBadSpeakerList);
      std::string name;
      while (pos < size && block[pos] != 0 && name.size() < 500) name.push_back(block[pos++]);
      // The loop stopped at 500 characters with the name still going on, so it is rejected, not
      // split in two.
      if (pos < size && block[pos] != 0) RaiseSpeechError(SBadSpeakerList);  // over 500 characters
      ++pos;  // the zero byte (or the end of the block)
      list->Add(name);
    }
  } catch (...) {
    delete list;
    // The engine's block belongs to this method, so it is freed on this path as well as on the
    // normal one.
    CoTaskMemFree(block);
    throw;
  }
  CoTaskMemFree(block);
  delete speakerList_;
  speakerList_ = list;
  return speakerList_;
}

void TSR::SpeakerMerge(const std::string& name, void* data, DWORD size) {
  SpeakerGuard("SpeakerMerge");
  CheckEngine(speakerIf_->Merge(name.c_str(), data, size), "SpeakerMerge " + SpeechMessage(SFailed), true);
}

void TSR::SpeakerNew(const std::string& name) {
  SpeakerGuard("SpeakerNew");
  CheckEngine(speakerIf_->New(name.c_str()), "SpeakerNew " + SpeechMessage(SFailed), true);
}

std::string TSR::SpeakerQuery() {
  SpeakerGuard("SpeakerQuery");
  char buf[502] = {0};
  DWORD need = 0;
  CheckEngine(speakerIf_->Query(buf, 501, &need), "SpeakerQuery " + SpeechMessage(SFailed), true);
  return std::string(buf, strnlen(buf, 501));
}

// Can be called with nothing held, and the nulled pointer prevents a second release of the same
// block.
void TSR::FreeSpeakerRead() {
  if (speakerData_) CoTaskMemFree(speakerData_);
  speakerData_ = nullptr;
  speakerDataSize_ = 0;
}

// The block stays the component's property: it is valid until the next SpeakerRead or ShutDown,
// and the caller must not free it. size may be null.
void* TSR::SpeakerRead(const std::string& name, DWORD* size) {
  SpeakerGuard("SpeakerRead");
  // The engine overwrites speakerData_, so the earlier block has to be freed before the call or
  // its address would be lost. It comes after the guard, so a refused call keeps the old data.
  FreeSpeakerRead();
  CheckEngine(speakerIf_->Read(name.c_str(), &speakerData_, &speakerDataSize_), "SpeakerRead " + SpeechMessage(SFailed), true);
  if (size) *size = speakerDataSize_;
  return speakerData_;
}

void TSR::SpeakerRevert(const std::string& name) {
  SpeakerGuard("SpeakerRevert");
  CheckEngine(speakerIf_->Revert(name.c_str()), "SpeakerRevert " + SpeechMessage(SFailed), true);
}

void TSR::SpeakerSelect(const std::string& name, bool lock) {
  SpeakerGuard("SpeakerSelect");
  CheckEngine(speakerIf_->Select(name.c_str(), lock ? -1 : 0), "SpeakerSelect" + SpeechMessage(SFailed), true);
}

void TSR::SpeakerWrite(const std::string& name, void* data, DWORD size) {
  SpeakerGuard("SpeakerWrite");
  CheckEngine(speakerIf_->Write(name.c_str(), data, size), "SpeakerWrite" + SpeechMessage(SFailed), true);
}

// TGrammar::GrammarInit loads through this, which keeps central_ inside the component. As sink is
// an untyped pointer, it must already point to the very interface that sinkIid names. Raises if
// the engine is not active or the load fails.
void TSR::GrammarLoad(SRGRMFMT format, SDATA data, void* sink, const IID& sinkIid, IUnknown** grammar) {
  if (!central_) RaiseSpeechError(SActiveMustBeTrue, {"GrammarLoad"});
  OleCheck(central_->GrammarLoad(format, data, sink, sinkIid, grammar));
}

IMPLEMENT_CLASS(TSR) {
  Published<&TSR::GetAudioDeviceID, &TSR::SetAudioDeviceID>("AudioDeviceID", -1);
  Published<&TSR::GetModeName, &TSR::SetModeName>("ModeName");
  Published<&TSR::GetInterfaces, &TSR::SetInterfaces>("Interfaces", TSRKind::DefaultInterfaces());
  Published<&TSR::GetAutoGainEnable, &TSR::SetAutoGainEnable>("AutoGainEnable");
  Published<&TSR::GetEnergyFloor, &TSR::SetEnergyFloor>("EnergyFloor");
  Published<&TSR::GetRealTime, &TSR::SetRealTime>("RealTime");
  Published<&TSR::GetThreshold, &TSR::SetThreshold>("Threshold");
  Published<&TSR::GetTimeOutComplete, &TSR::SetTimeOutComplete>("TimeOutComplete");
  Published<&TSR::GetTimeOutIncomplete, &TSR::SetTimeOutIncomplete>("TimeOutIncomplete");
  // For Echo, Microphone and Speaker, a value set while the engine is inactive is a wish, and once
  // active the property shows the engine's own answer.
  Published<&TSR::GetEcho, &TSR::SetEcho>("Echo", false);
  Published<&TSR::GetMicrophone, &TSR::SetMicrophone>("Microphone");
  Published<&TSR::GetSpeaker, &TSR::SetSpeaker>("Speaker");
  Published<&TSR::GetActive, &TSR::SetActive>("Active", false);
  Published<&TSR::OnAttribChangedEvent>("OnAttribChangedEvent");
  Published<&TSR::OnInterferenceEvent>("OnInterferenceEvent");
  Published<&TSR::OnSoundEvent>("OnSoundEvent");
  Published<&TSR::OnUtteranceBeginEvent>("OnUtteranceBeginEvent");
  Published<&TSR::OnUtteranceEndEvent>("OnUtteranceEndEvent");
  Published<&TSR::OnVUMeterEvent>("OnVUMeterEvent");
}
