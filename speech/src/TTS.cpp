// The text-to-speech component.
#include <speech/TTS.h>

#include "EngineMode.h"
#include "TTSSinks.h"

#include <classes/Published.h>
#include <rtl/Exceptions.h>
#include <rtl/Strings.h>

#include <cstdlib>
#include <cstring>

using namespace speech_detail;

TTTS::TTTS(TComponent* owner) : TSpeechComponent(owner) {
  modeName_ = SpeechMessage(SDefault);
  mode_ = LoadDefaultMode<TTSMODEINFO, ITTSFind>(CLSID_TTSEnumerator, IID_ITTSFind, modeId_);
}

TTTS::~TTTS() {
  std::free(mode_);
  mode_ = nullptr;
  FreeLexBuffers();
  FreePhonemeOutMemory();
  ShutDown();
}

void TTTS::Loaded() {
  TSpeechComponent::Loaded();
  ModeLoaded(mode_);
}

// ---- Mode

std::string TTTS::GetModeName() { return ModeNameOf(mode_, modeName_); }

void TTTS::SetModeName(const std::string& value) {
  if (value.empty()) return;
  if (active_) RaiseSpeechError(SActiveMustBeFalse, {"ModeName"});
  const bool isDefault = value == SpeechMessage(SDefault);
  TTSMODEINFO found{};
  ComPtr<IUnknown> e =
      FindModeByName<TTSMODEINFO, TTSMODEINFORANK, ITTSFind>(CLSID_TTSEnumerator, IID_ITTSFind, value, isDefault, found);
  bool accepted = (isDefault && found.szModeName[0] != 0) ||
                  EnumerateFor<ITTSEnum>(e.Get(), IID_ITTSEnum, found, [&](const TTSMODEINFO& m) {
                    return Fixed(m.szModeName, sizeof m.szModeName) == value;
                  });
  if (!accepted) RaiseSpeechError(SBadModeName);
  StoreMode(mode_, modeId_, found);
  modeName_ = isDefault ? value : Fixed(found.szModeName, sizeof found.szModeName);
}

GUID TTTS::GetModeID() const { return ModeIdOf(mode_); }

void TTTS::SetModeID(const GUID& value) {
  if (active_) RaiseSpeechError(SActiveMustBeFalse, {"ModeID"});
  StoreMode(mode_, modeId_, FindModeById<TTSMODEINFO, TTSMODEINFORANK, ITTSFind, ITTSEnum>(CLSID_TTSEnumerator, IID_ITTSFind, IID_ITTSEnum, value));
}

TTSMODEINFO TTTS::GetModeInfo() const { return ModeCopy(mode_); }

void TTTS::SetModeInfo(const TTSMODEINFO& value) { TakeModeInfo(mode_, value); }

// ---- Device

WAVEOUTCAPS TTTS::GetDeviceInfo() {
  ReadDeviceCaps(&waveOutGetDevCaps, audioDevice_, caps_);
  return caps_;
}

// ---- Activation

void TTTS::StartEngine() {
  CreateAudioDestinationInterface();
  SelectEngine<ITTSEnum>(CLSID_TTSEnumerator, IID_ITTSEnum, mode_ ? mode_->gModeID : GUID_NULL, central_, audio_.Get());
  if (engineReleasesAudio_) audio_ = nullptr;  // the engine keeps its own reference
  active_ = true;  // the optional parts run their engine calls as an active component
  CreateAttributeInterface();
  CreateEngineNotificationSink();
  CreateBufNotificationSink();
  CreateDialogsInterface();
  CreateLexPronounceInterface();
}

void TTTS::CreateAudioDestinationInterface() { CreateAudioObject(CLSID_MMAudioDest); }

void TTTS::CreateAttributeInterface() {
  const bool offered = mode_ && (mode_->dwInterfaces & TTSI_ITTSATTRIBUTES);
  QueryAttributes(central_.Get(), interfaces_.Contains(itAttributes) && offered, IID_ITTSAttributes, attributes_);
}

void TTTS::CreateEngineNotificationSink() {
  if (!interfaces_.Contains(itNotifySink)) return;
  sink_ = ComPtr<ITTSNotifySink>::Attach(new TTSNotifySink(this));
  RegisterSink(central_.Get(), sink_, IID_ITTSNotifySink);  // works on without engine notifications
}

void TTTS::CreateBufNotificationSink() {
  if (!interfaces_.Contains(itBuffNotify)) return;
  bufSink_ = ComPtr<ITTSBufNotifySink>::Attach(new TTSBufNotifySink(this));
}

void TTTS::CreateDialogsInterface() {
  QueryDialogs(central_.Get(), interfaces_.Contains(itDialogs), IID_ITTSDialogs, dialogs_.PutVoid());
}

void TTTS::CreateLexPronounceInterface() { QueryLexicon(central_.Get(), interfaces_.Contains(itLexPronounce)); }

void TTTS::ShutDown() {
  if (!engineReleasesAudio_) audio_ = nullptr;
  attributes_ = nullptr;
  dialogs_ = nullptr;
  lexicon_ = nullptr;
  lexAvailable_ = false;
  if (central_ && sink_) central_->UnRegister(sinkKey_);
  sink_ = nullptr;
  bufSink_ = nullptr;
  central_ = nullptr;
  audio_ = nullptr;
  audioPaused_ = false;
}

// ---- Attributes

void TTTS::AssignAttributeValues() {
  // Pitch
  if (mode_ && Fixed(mode_->szProductName, sizeof mode_->szProductName) == "ProVoice") {
    pitchOk_ = false;
  } else {
    Word p = 0;
    attributes_->PitchGet(&p);
    pitchOk_ = attributes_->PitchSet(p) != E_NOTIMPL;
    if (!pitchOk_) pitch_.Value = -1;
    else {
      pitch_.Min = ProbeMin('P') & 0xFFFF;
      pitch_.Max = ProbeMax('P') & 0xFFFF;
      if (pitch_.Value == -1) pitch_.Value = p;
      ClampAndApply(pitch_, "Pitch", &TTTS::SetPitchI);
    }
  }
  DWORD v = 0;
  attributes_->RealTimeGet(&v);
  realTimeOk_ = attributes_->RealTimeSet(v) != E_NOTIMPL;
  if (!realTimeOk_) realTime_.Value = -1;
  else {
    realTime_.Min = ProbeMin('R');
    realTime_.Max = ProbeMax('R');
    if (realTime_.Value == -1) realTime_.Value = static_cast<Integer>(v);
    ClampAndApply(realTime_, "RealTime", &TTTS::SetRealTimeI);
  }
  attributes_->SpeedGet(&v);
  speedOk_ = attributes_->SpeedSet(v) != E_NOTIMPL;
  if (!speedOk_) speed_.Value = -1;
  else {
    speed_.Min = ProbeMin('S');
    speed_.Max = ProbeMax('S');
    if (speed_.Value == -1) speed_.Value = static_cast<Integer>(v);
    ClampAndApply(speed_, "Speed", &TTTS::SetSpeedI);
  }
  attributes_->VolumeGet(&v);
  volumeL_.Value = static_cast<Integer>(v & 0xFFFF);
  volumeR_.Value = static_cast<Integer>(v >> 16);
  volumeOk_ = attributes_->VolumeSet(v) != E_NOTIMPL;
  if (!volumeOk_) {
    volumeL_.Value = -1;
    volumeR_.Value = -1;
  } else {
    volumeL_.Min = ProbeMin('L');
    volumeL_.Max = ProbeMax('L');
    ClampAndApply(volumeL_, "VolumeL", &TTTS::SetVolumeLI);
    volumeR_.Min = ProbeMin('r');
    volumeR_.Max = ProbeMax('r');
    ClampAndApply(volumeR_, "VolumeR", &TTTS::SetVolumeRI);
  }
}

void TTTS::ClampAndApply(TAttributeSlot& slot, const char* name, void (TTTS::*setter)(Integer)) {
  if (slot.Value < slot.Min) (this->*setter)(slot.Min);
  else if (slot.Value > slot.Max) (this->*setter)(slot.Max);
  else SetAttribute(name, slot.Value);
}

Integer TTTS::ProbeMin(char which) {
  if (!attributes_) return 0;
  switch (which) {
    case 'P': {
      if (!pitchOk_) return 0;
      return ProbeValue<ITTSAttributes, Word>(attributes_.Get(), &ITTSAttributes::PitchGet, &ITTSAttributes::PitchSet, 0);
    }
    case 'R':
    case 'S': {
      if ((which == 'R' && !realTimeOk_) || (which == 'S' && !speedOk_)) return 0;
      auto get = which == 'R' ? &ITTSAttributes::RealTimeGet : &ITTSAttributes::SpeedGet;
      auto set = which == 'R' ? &ITTSAttributes::RealTimeSet : &ITTSAttributes::SpeedSet;
      return static_cast<Integer>(ProbeValue<ITTSAttributes, DWORD>(attributes_.Get(), get, set, 0));
    }
    default: {
      if (!volumeOk_) return 0;
      DWORD old = 0, r = 0;
      attributes_->VolumeGet(&old);
      attributes_->VolumeSet(which == 'L' ? (old & 0xFFFF0000u) : (old & 0xFFFFu));
      attributes_->VolumeGet(&r);
      attributes_->VolumeSet(old);
      return static_cast<Integer>(which == 'L' ? (r & 0xFFFF) : (r >> 16));
    }
  }
}

Integer TTTS::ProbeMax(char which) {
  if (!attributes_) return 0;
  switch (which) {
    case 'P': {
      if (!pitchOk_) return 0;
      Word old = 0, r = 0;
      attributes_->PitchGet(&old);
      if (old == 0xFFFF) return 0;
      attributes_->PitchSet(0xFFFF);
      attributes_->PitchGet(&r);
      attributes_->PitchSet(old);
      return r;
    }
    case 'R': {
      if (!realTimeOk_) return 0;
      return ClampedMax(ProbeValue<ITTSAttributes, DWORD>(attributes_.Get(), &ITTSAttributes::RealTimeGet,
                                                          &ITTSAttributes::RealTimeSet, 0xFFFFFFFFu));
    }
    case 'S': {
      if (!speedOk_) return 0;
      DWORD old = 0, r = 0;
      attributes_->SpeedGet(&old);
      Word saved = static_cast<Word>(old);
      if (saved == 0xFFFF) return 0;
      attributes_->SpeedSet(0xFFFFFFFFu);
      attributes_->SpeedGet(&r);
      attributes_->SpeedSet(saved);
      return ClampedMax(r);
    }
    default: {
      if (!volumeOk_) return 0;
      DWORD old = 0, r = 0;
      attributes_->VolumeGet(&old);
      attributes_->VolumeSet(which == 'L' ? ((old & 0xFFFF0000u) | 0xFFFFu) : ((old & 0xFFFFu) | 0xFFFF0000u));
      attributes_->VolumeGet(&r);
      attributes_->VolumeSet(old);
      return static_cast<Integer>(which == 'L' ? (r & 0xFFFF) : (r >> 16));
    }
  }
}

Integer TTTS::GetMinPitch() { return ProbeMin('P'); }
Integer TTTS::GetMaxPitch() { return ProbeMax('P'); }
Integer TTTS::GetMinRealTime() { return ProbeMin('R'); }
Integer TTTS::GetMaxRealTime() { return ProbeMax('R'); }
Integer TTTS::GetMinSpeed() { return ProbeMin('S'); }
Integer TTTS::GetMaxSpeed() { return ProbeMax('S'); }
Integer TTTS::GetMinLVolume() { return ProbeMin('L'); }
Integer TTTS::GetMaxLVolume() { return ProbeMax('L'); }
Integer TTTS::GetMinRVolume() { return ProbeMin('r'); }
Integer TTTS::GetMaxRVolume() { return ProbeMax('r'); }

void TTTS::StoreChecked(TAttributeSlot& slot, bool supported, Integer value, const char* name, Integer (TTTS::*min)(),
                        Integer (TTTS::*max)()) {
  if (!active_ || !supported) {
    slot.Value = value;  // kept until activation probes and applies it
    return;
  }
  if (value < slot.Min || value > slot.Max)
    RaiseSpeechError(SOutOfRange, {name, IntToStr((this->*min)()), IntToStr((this->*max)())});
  SetAttribute(name, value);
  slot.Value = GetAttribute(name);
}

void TTTS::SetPitch(Integer v) {
  StoreChecked(pitch_, pitchOk_, v, "Pitch", &TTTS::GetMinPitch, &TTTS::GetMaxPitch);
}
void TTTS::SetRealTime(Integer v) {
  StoreChecked(realTime_, realTimeOk_, v, "RealTime", &TTTS::GetMinRealTime, &TTTS::GetMaxRealTime);
}
void TTTS::SetSpeed(Integer v) {
  StoreChecked(speed_, speedOk_, v, "Speed", &TTTS::GetMinSpeed, &TTTS::GetMaxSpeed);
}
void TTTS::SetVolumeL(Word v) {
  StoreChecked(volumeL_, volumeOk_, v, "VolumeL", &TTTS::GetMinLVolume, &TTTS::GetMaxLVolume);
}
void TTTS::SetVolumeR(Word v) {
  StoreChecked(volumeR_, volumeOk_, v, "VolumeR", &TTTS::GetMinRVolume, &TTTS::GetMaxRVolume);
}

Integer TTTS::GetAttribute(const std::string& name) {
  if (!attributes_ || name.empty()) return 0;
  HRESULT hr = S_OK;
  Integer result = 0;
  switch (name[0]) {
    case 'P': { Word w = 0; hr = attributes_->PitchGet(&w); result = w; break; }
    case 'R': { DWORD d = 0; hr = attributes_->RealTimeGet(&d); result = static_cast<Integer>(d); break; }
    case 'S': { DWORD d = 0; hr = attributes_->SpeedGet(&d); result = static_cast<Integer>(d); break; }
    case 'V': {
      DWORD d = 0;
      hr = attributes_->VolumeGet(&d);
      if (name == "VolumeL") result = static_cast<Integer>(d & 0xFFFF);
      else if (name == "VolumeR") result = static_cast<Integer>(d >> 16);
      else result = static_cast<Integer>(d);
      break;
    }
    default: return 0;
  }
  CheckEngine(hr, "The " + name + " attribute");
  return result;
}

void TTTS::SetAttribute(const std::string& name, Integer value) {
  if (!attributes_ || name.empty()) return;
  HRESULT hr = S_OK;
  switch (name[0]) {
    case 'P': hr = attributes_->PitchSet(static_cast<Word>(value)); break;
    case 'R': hr = attributes_->RealTimeSet(static_cast<DWORD>(value)); break;
    case 'S': hr = attributes_->SpeedSet(static_cast<DWORD>(value)); break;
    case 'V':
      if (name.size() >= 7 && name[6] == 'L')
        hr = attributes_->VolumeSet((static_cast<DWORD>(value) & 0xFFFF) | (static_cast<DWORD>(volumeR_.Value) & 0xFFFF) << 16);
      else
        hr = attributes_->VolumeSet((static_cast<DWORD>(volumeL_.Value) & 0xFFFF) | (static_cast<DWORD>(value) & 0xFFFF) << 16);
      break;
    default: return;
  }
  CheckEngine(hr, "The " + name + " attribute");
}

void TTTS::CheckEngine(HRESULT hr, const std::string& what, bool always) {
  CheckEngineResult(hr, !always && Streaming(), [&](const EOleSysError& e) { return DoAttributeError(e, what); });
}

bool TTTS::DoAttributeError(const EOleSysError& error, const std::string& what) {
  if (GetComponentState().Contains(csLoading) || GetComponentState().Contains(csReading)) return false;
  HRESULT code = static_cast<HRESULT>(error.ErrorCode);
  std::string product = mode_ ? Fixed(mode_->szProductName, sizeof mode_->szProductName) : "";
  if (code == E_NOTIMPL || code == static_cast<HRESULT>(0x80040208)) RaiseSpeechError(SNotImplemented, {what, product});
  if (code >= LEXERR_INVALIDTEXTCHAR && code <= LEXERR_ENGBUFTOOSMALL)
    RaiseSpeechError(SLexInvalidTextChar + (code - LEXERR_INVALIDTEXTCHAR));
  return true;
}

// ---- Operations

void TTTS::Guard(const std::string& operation, bool extra) const {
  if (!active_ || !central_ || !extra) RaiseSpeechError(SActiveMustBeTrue, {operation});
}

void TTTS::Speak(const std::string& text) {
  Guard("Speak");
  SDATA d{const_cast<char*>(text.c_str()), static_cast<DWORD>(text.size() + 1)};
  HRESULT hr = central_->TextData(static_cast<VOICECHARSET>(charSet_), ctrlTags_, d,
                                  bufSink_ ? static_cast<ITTSBufNotifySink*>(bufSink_.Get()) : nullptr, IID_ITTSBufNotifySink);
  CheckEngine(hr, SpeechMessage(SSpeakFailed) + " " + CharacterSetName(charSet_));
}

void TTTS::FreePhonemeOutMemory() {
  if (phonemeOut_.dwSize > 0) CoTaskMemFree(phonemeOut_.pData);
  phonemeOut_ = SDATA{nullptr, 0};
}

void TTTS::ConvertToPhoneme(TChrSet charset, Byte flags, const std::string& text) {
  Guard("ConvertToPhoneme");
  FreePhonemeOutMemory();
  SDATA d{const_cast<char*>(text.c_str()), static_cast<DWORD>(text.size() + 1)};
  HRESULT hr = central_->Phoneme(static_cast<VOICECHARSET>(charset), flags, d, &phonemeOut_);
  CheckEngine(hr, SpeechMessage(SConvertToPhonemeFailed) + " " + CharacterSetName(charset));
}

void TTTS::SetCharacterSet(TChrSet value) {
  TChrSet old = charSet_;
  charSet_ = value;
  if (!active_ || !central_) return;
  char zero = 0;
  HRESULT hr = central_->TextData(static_cast<VOICECHARSET>(value), 0, SDATA{&zero, 1}, nullptr, IID_ITTSBufNotifySink);
  if (FAILED(hr) && !Streaming()) {
    charSet_ = old;
    try {
      OleCheck(hr);
    } catch (const EOleSysError& e) {
      if (DoAttributeError(e, CharacterSetName(value))) throw;
    }
  }
}

void TTTS::SetControlTags(TCtrlTags value) {
  if (!mode_) return;
  if (value != ctTagged) {
    ctrlTags_ = ctNone;
    return;
  }
  if (mode_->dwFeatures & TTSFEATURE_TAGGED) {
    ctrlTags_ = ctTagged;
    return;
  }
  ctrlTags_ = ctNone;
  RaiseSpeechError(SNotImplemented, {"Control Tagging", Fixed(mode_->szProductName, sizeof mode_->szProductName)});
}

void TTTS::Inject(const std::string& text) {
  Guard("Inject");
  CheckEngine(central_->Inject(text.c_str()), "The Inject function");
}

Comp TTTS::PosnGet() {
  Guard("PosnGet");
  QWORD p = 0;
  CheckEngine(central_->PosnGet(&p), "The PosnGet function");
  return static_cast<Comp>(p);
}

void TTTS::SetAudioPaused(bool value) {
  if (value == audioPaused_) return;
  Guard("AudioPaused");
  OleCheck(value ? central_->AudioPause() : central_->AudioResume());
  audioPaused_ = value;
}

void TTTS::AudioReset() {
  Guard("AudioReset");
  SetAudioPaused(false);
  OleCheck(central_->AudioReset());
}

TDateTime TTTS::SpeechTimeToDateTime(Comp timeStamp) {
  FILETIME ft;
  return EngineFileTime(active_ ? central_.Get() : nullptr, timeStamp, ft) ? FileTimeToDateTime(ft) : 0;
}

void TTTS::ShowDlg(const std::string& name, HWND parent, const std::string& title) {
  Guard("Show" + name + "Dlg", static_cast<bool>(dialogs_));
  if (name.empty()) return;
  HRESULT hr = S_OK;
  switch (name[0]) {
    case 'A': hr = dialogs_->AboutDlg(parent, title.c_str()); break;
    case 'G': hr = dialogs_->GeneralDlg(parent, title.c_str()); break;
    case 'L': hr = dialogs_->LexiconDlg(parent, title.c_str()); break;
    case 'T': hr = dialogs_->TranslateDlg(parent, title.c_str()); break;
    default: return;
  }
  CheckEngine(hr, "The Show" + name + "Dlg function");
}

// ---- Lexicon

void TTTS::FreeLexBuffers() { speech_detail::FreeLexBuffers(pronBuf_, engBuf_); }

void TTTS::LexPronounceAdd(TChrSet charset, const std::string& text, const std::string& pronounce,
                           VOICEPARTOFSPEECH partOfSpeech, void* engineInfo, DWORD engineInfoSize) {
  Guard("LexPronounceAdd", static_cast<bool>(lexicon_) || !lexAvailable_);
  if (!lexAvailable_) RaiseSpeechError(SNoLexPronounce, {Fixed(mode_->szProductName, sizeof mode_->szProductName)});
  CheckEngine(lexicon_->Add(static_cast<VOICECHARSET>(charset), text.c_str(), pronounce.c_str(), partOfSpeech, engineInfo, engineInfoSize),
              SpeechMessage(SLexAddFailed) + " " + CharacterSetName(charSet_), true);
}

const char* TTTS::LexPronounceGet(TChrSet charset, const std::string& text, Word sense, VOICEPARTOFSPEECH* partOfSpeech) {
  Guard("LexPronounceGet", static_cast<bool>(lexicon_) || !lexAvailable_);
  if (!lexAvailable_) RaiseSpeechError(SNoLexPronounce, {Fixed(mode_->szProductName, sizeof mode_->szProductName)});
  std::string what = SpeechMessage(SLexGetFailed) + " " + CharacterSetName(charSet_);
  return LexiconGet(lexicon_.Get(), static_cast<VOICECHARSET>(charset), text, sense, partOfSpeech, pronBuf_, engBuf_,
                    [&](HRESULT hr) { CheckEngine(hr, what, true); });
}

void TTTS::LexPronounceRemove(TChrSet charset, const std::string& text, Word sense) {
  Guard("LexPronounceRemove", static_cast<bool>(lexicon_) || !lexAvailable_);
  if (!lexAvailable_) RaiseSpeechError(SNoLexPronounce, {Fixed(mode_->szProductName, sizeof mode_->szProductName)});
  CheckEngine(lexicon_->Remove(static_cast<VOICECHARSET>(charset), text.c_str(), sense),
              SpeechMessage(SLexRemoveFailed) + " " + CharacterSetName(charSet_), true);
}

IMPLEMENT_CLASS(TTTS) {
  Published<&TTTS::GetAudioDeviceID, &TTTS::SetAudioDeviceID>("AudioDeviceID", -1);
  Published<&TTTS::GetModeName, &TTTS::SetModeName>("ModeName");
  Published<&TTTS::OnTextDataDoneEvent>("OnTextDataDoneEvent");
  Published<&TTTS::OnTextDataStartedEvent>("OnTextDataStartedEvent");
  Published<&TTTS::OnBookMarkEvent>("OnBookMarkEvent");
  Published<&TTTS::OnWordPositionEvent>("OnWordPositionEvent");
  Published<&TTTS::OnAttribChangedEvent>("OnAttribChangedEvent");
  Published<&TTTS::OnAudioStartEvent>("OnAudioStartEvent");
  Published<&TTTS::OnAudioStopEvent>("OnAudioStopEvent");
  Published<&TTTS::OnVisualEvent>("OnVisualEvent");
  Published<&TTTS::GetActive, &TTTS::SetActive>("Active", false);
  Published<&TTTS::GetPitch, &TTTS::SetPitch>("Pitch");
  Published<&TTTS::GetRealTime, &TTTS::SetRealTime>("RealTime");
  Published<&TTTS::GetSpeed, &TTTS::SetSpeed>("Speed");
  Published<&TTTS::GetVolumeL, &TTTS::SetVolumeL>("VolumeL");
  Published<&TTTS::GetVolumeR, &TTTS::SetVolumeR>("VolumeR");
  Published<&TTTS::GetEngineReleasesAudio, &TTTS::SetEngineReleasesAudio>("EngineReleasesAudio", false);
}
