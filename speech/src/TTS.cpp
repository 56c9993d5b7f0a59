// The text-to-speech component.
#include <speech/TTS.h>

#include "SpeechEngineComponentImpl.h"
#include "TTSSinks.h"

#include <classes/Published.h>
#include <rtl/Exceptions.h>
#include <rtl/Strings.h>

#include <cstdlib>
#include <cstring>

using namespace speech_detail;

// The values are matched to the fields by position, so their order must follow the declaration of
// TSpeechEngineIds.
const TSpeechEngineIds TTTSKind::Ids{CLSID_TTSEnumerator, CLSID_MMAudioDest, IID_ITTSFind, IID_ITTSEnum,
                                     IID_ITTSAttributes, IID_ITTSDialogs, IID_ITTSNotifySink, TTSI_ITTSATTRIBUTES};
// Generates the template's members for this kind here, so other sources can link to them without
// including the implementation header.
template class TSpeechEngineComponent<TTTSKind>;

TTTS::TTTS(TComponent* owner) : TSpeechEngineComponent(owner) {}

// ShutDown has to run here, because once this destructor ends, a virtual call from a base class no
// longer reaches the TTTS version.
TTTS::~TTTS() {
  FreeOwnedBuffers();
  FreePhonemeOutMemory();
  ShutDown();
}

// ---- Activation

void TTTS::CreateAudioDestinationInterface() { CreateAudioObject(CLSID_MMAudioDest); }

ITTSNotifySink* TTTS::NewNotifySink() { return new TTSNotifySink(this); }

// This sink is not registered with the engine. Speak hands it over with each text instead.
void TTTS::CreateBufNotificationSink() {
  if (!interfaces_.Contains(itBuffNotify)) return;
  bufSink_ = ComPtr<ITTSBufNotifySink>::Attach(new TTSBufNotifySink(this));
}

void TTTS::ShutDown() {
  // Decides when the component drops its audio reference: before the engine by default, or after
  // it, in ReleaseEngine, when engineReleasesAudio_ is set.
  if (!engineReleasesAudio_) audio_ = nullptr;
  bufSink_ = nullptr;
  ReleaseEngine();
  // A flag left at true would make the next SetAudioPaused(true) return early without pausing the
  // new engine.
  audioPaused_ = false;
}

// ---- Attributes

void TTTS::AssignAttributeValues() {
  ITTSAttributes* a = attributes_.Get();
  if (mode_ && ProductName() == "ProVoice") {
    // With the flag off, the pitch probes return 0. ProbeAndApply is skipped too, so the kept
    // pitch value is not replaced by -1.
    pitchOk_ = false;  // that engine's pitch is not touched
  } else {
    Word p = 0;
    pitchOk_ = AnswersSet(a, &ITTSAttributes::PitchGet, &ITTSAttributes::PitchSet, p);
    ProbeAndApply(pitch_, pitchOk_, 'P', "Pitch", &TTTS::SetPitchI, p);
  }
  DWORD v = 0;
  realTimeOk_ = AnswersSet(a, &ITTSAttributes::RealTimeGet, &ITTSAttributes::RealTimeSet, v);
  ProbeAndApply(realTime_, realTimeOk_, 'R', "RealTime", &TTTS::SetRealTimeI, static_cast<Integer>(v));
  speedOk_ = AnswersSet(a, &ITTSAttributes::SpeedGet, &ITTSAttributes::SpeedSet, v);
  ProbeAndApply(speed_, speedOk_, 'S', "Speed", &TTTS::SetSpeedI, static_cast<Integer>(v));
  // Both channels are one engine value; the engine's current ones replace the kept ones.
  volumeOk_ = AnswersSet(a, &ITTSAttributes::VolumeGet, &ITTSAttributes::VolumeSet, v);
  // For example, 0x80004000 gives 16384 for the left channel and 32768 for the right. Both slots
  // are filled before either is applied, because writing one channel takes the other half from the
  // other slot.
  volumeL_.Value = static_cast<Integer>(v & 0xFFFF);
  volumeR_.Value = static_cast<Integer>(v >> 16);
  ProbeAndApply(volumeL_, volumeOk_, 'L', "VolumeL", &TTTS::SetVolumeLI, volumeL_.Value);
  ProbeAndApply(volumeR_, volumeOk_, 'r', "VolumeR", &TTTS::SetVolumeRI, volumeR_.Value);
}

// Brings a kept value in line with the engine just started. A value of -1 means that none is held:
// an unsupported attribute is set to it, and a supported one then starts from the engine's current
// value.
void TTTS::ProbeAndApply(TAttributeSlot& slot, bool supported, char which, const char* name,
                         void (TTTS::*setter)(Integer), Integer current) {
  if (!supported) {
    slot.Value = -1;
    return;
  }
  slot.Min = ProbeMin(which);
  slot.Max = ProbeMax(which);
  if (slot.Value == -1) slot.Value = current;
  // A value outside the engine's range goes through the setter as the nearest limit. With a range
  // of 50 to 400, a kept 500 becomes 400.
  if (slot.Value < slot.Min) (this->*setter)(slot.Min);
  else if (slot.Value > slot.Max) (this->*setter)(slot.Max);
  else SetAttribute(name, slot.Value);
}

// Finds a minimum by asking the engine for 0, reading back what it took and restoring the old
// value. The result is 0 when the attribute cannot be probed.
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
    // This case serves the volume channels, 'L' for left and 'r' for right; the capital R already
    // means RealTime.
    default: {
      if (!volumeOk_) return 0;
      DWORD old = 0, r = 0;
      attributes_->VolumeGet(&old);
      // Only the probed half is zeroed. With 0x80004000 the left probe writes 0x80000000, and if
      // the engine answers 0x80001000 the minimum is 4096.
      attributes_->VolumeSet(which == 'L' ? (old & 0xFFFF0000u) : (old & 0xFFFFu));
      attributes_->VolumeGet(&r);
      attributes_->VolumeSet(old);
      return static_cast<Integer>(which == 'L' ? (r & 0xFFFF) : (r >> 16));
    }
  }
}

// Works like ProbeMin from the other end: it writes the largest value the field can hold, and what
// the engine reads back is its maximum.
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
      // Fills only the probed half with ones. From 0x80004000 the left probe writes 0x8000FFFF and
      // the right one 0xFFFF4000.
      attributes_->VolumeSet(which == 'L' ? ((old & 0xFFFF0000u) | 0xFFFFu) : ((old & 0xFFFFu) | 0xFFFF0000u));
      attributes_->VolumeGet(&r);
      attributes_->VolumeSet(old);
      return static_cast<Integer>(which == 'L' ? (r & 0xFFFF) : (r >> 16));
    }
  }
}

// These getters ask the engine on each call and do not return the Min and Max kept in the slot.
// For a supported attribute, this changes the engine's value for a moment.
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

// Common path of the numeric setters. AcceptNumeric decides whether the value should go to the
// engine, and is told when the component is inactive or the attribute unsupported.
void TTTS::StoreChecked(TAttributeSlot& slot, bool supported, Integer value, const char* name, Integer (TTTS::*min)(),
                        Integer (TTTS::*max)()) {
  if (!AcceptNumeric(slot, value, !active_ || !supported, name, min, max)) return;
  SetAttribute(name, value);
  // The value is read back so that the slot holds what the engine really took: if 500 is requested
  // and the engine settles on 400, 400 is kept.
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

// Needs a non-null attributes_ and a non-empty name, both of which GetAttribute has checked. The
// first letter selects the attribute, and an empty result means the name is unknown.
std::optional<HRESULT> TTTS::ReadAttribute(const std::string& name, Integer& value) {
  ITTSAttributes* a = attributes_.Get();
  switch (name[0]) {
    case 'P': {
      Word w = 0;
      HRESULT hr = a->PitchGet(&w);
      value = w;
      return hr;
    }
    case 'R':
    case 'S': {
      DWORD d = 0;
      HRESULT hr = name[0] == 'R' ? a->RealTimeGet(&d) : a->SpeedGet(&d);
      value = static_cast<Integer>(d);
      return hr;
    }
    case 'V': {
      // One engine value holds both channels: the left in the low word, the right in the high.
      DWORD d = 0;
      HRESULT hr = a->VolumeGet(&d);
      // A V name other than these two gets the whole engine value with both halves.
      if (name == "VolumeL") value = static_cast<Integer>(d & 0xFFFF);
      else if (name == "VolumeR") value = static_cast<Integer>(d >> 16);
      else value = static_cast<Integer>(d);
      return hr;
    }
    default: return std::nullopt;
  }
}

std::optional<HRESULT> TTTS::WriteAttribute(const std::string& name, Integer value) {
  ITTSAttributes* a = attributes_.Get();
  switch (name[0]) {
    case 'P': return a->PitchSet(static_cast<Word>(value));
    case 'R': return a->RealTimeSet(static_cast<DWORD>(value));
    case 'S': return a->SpeedSet(static_cast<DWORD>(value));
    case 'V': {
      // The engine takes both channels at once, so the one not being set comes from its slot.
      // Setting VolumeL to 16384 with 32768 kept on the right writes 0x80004000. The masks stop
      // one half from spilling into the other.
      const DWORD left = static_cast<DWORD>(name.size() >= 7 && name[6] == 'L' ? value : volumeL_.Value) & 0xFFFF;
      const DWORD right = static_cast<DWORD>(name.size() >= 7 && name[6] == 'L' ? volumeR_.Value : value) & 0xFFFF;
      return a->VolumeSet(left | right << 16);
    }
    default: return std::nullopt;
  }
}

// ---- Operations

void TTTS::Speak(const std::string& text) {
  Guard("Speak");
  // The size counts the closing zero, so "Hello" is passed as 6 bytes. The cast is needed because
  // SDATA holds a non-const pointer.
  SDATA d{const_cast<char*>(text.c_str()), static_cast<DWORD>(text.size() + 1)};
  // Without the buffer sink a null pointer is passed, and no buffer notifications are requested
  // for this text.
  HRESULT hr = central_->TextData(static_cast<VOICECHARSET>(charSet_), ctrlTags_, d,
                                  bufSink_ ? static_cast<ITTSBufNotifySink*>(bufSink_.Get()) : nullptr, IID_ITTSBufNotifySink);
  CheckEngine(hr, SpeechMessage(SSpeakFailed) + " " + CharacterSetName(charSet_));
}

void TTTS::FreePhonemeOutMemory() {
  // The engine filled this block, so it goes back through the COM task allocator. Clearing the
  // record afterwards makes repeated calls harmless.
  if (phonemeOut_.dwSize > 0) CoTaskMemFree(phonemeOut_.pData);
  phonemeOut_ = SDATA{nullptr, 0};
}

void TTTS::ConvertToPhoneme(TChrSet charset, Byte flags, const std::string& text) {
  Guard("ConvertToPhoneme");
  // The previous result must go before the engine overwrites phonemeOut_, or its memory would
  // leak. The new one stays owned by the component until the next conversion or its destruction.
  FreePhonemeOutMemory();
  SDATA d{const_cast<char*>(text.c_str()), static_cast<DWORD>(text.size() + 1)};
  HRESULT hr = central_->Phoneme(static_cast<VOICECHARSET>(charset), flags, d, &phonemeOut_);
  CheckEngine(hr, SpeechMessage(SConvertToPhonemeFailed) + " " + CharacterSetName(charset));
}

void TTTS::SetCharacterSet(TChrSet value) {
  TChrSet old = charSet_;
  charSet_ = value;
  // Without a running engine, the choice is only stored, and Speak passes it along later.
  if (!active_ || !central_) return;
  // The engine is asked whether it takes the character set by sending it a text that is just the
  // closing zero.
  char zero = 0;
  HRESULT hr = central_->TextData(static_cast<VOICECHARSET>(value), 0, SDATA{&zero, 1}, nullptr, IID_ITTSBufNotifySink);
  // During streaming, a refusal is ignored and the new value stays.
  if (FAILED(hr) && !Streaming()) {
    charSet_ = old;
    try {
      // Turns the failure code into an exception so that DoAttributeError can replace it with a
      // clearer one. If it returns true, the original is rethrown; the old character set is
      // already back in place.
      OleCheck(hr);
    } catch (const EOleSysError& e) {
      if (DoAttributeError(e, CharacterSetName(value))) throw;
    }
  }
}

void TTTS::SetControlTags(TCtrlTags value) {
  // Support for tags is read from the mode record, so without one the assignment is ignored.
  if (!mode_) return;
  if (value != ctTagged) {
    ctrlTags_ = ctNone;
    return;
  }
  if (mode_->dwFeatures & TTSFEATURE_TAGGED) {
    ctrlTags_ = ctTagged;
    return;
  }
  // The property falls back to ctNone before the error is raised, so it does not claim tagging
  // that the mode lacks.
  ctrlTags_ = ctNone;
  RaiseSpeechError(SNotImplemented, {"Control Tagging", ProductName()});
}

void TTTS::Inject(const std::string& text) {
  Guard("Inject");
  CheckEngine(central_->Inject(text.c_str()), "The Inject function");
}

void TTTS::SetAudioPaused(bool value) {
  // Comes before the guard, so assigning the current value raises nothing on an inactive
  // component.
  if (value == audioPaused_) return;
  Guard("AudioPaused");
  OleCheck(value ? central_->AudioPause() : central_->AudioResume());
  // Reached only when the engine call succeeded, since OleCheck throws on failure and leaves the
  // flag as it was.
  audioPaused_ = value;
}

void TTTS::AudioReset() {
  Guard("AudioReset");
  // Ends a pause first, so that audioPaused_ is false after the reset. When nothing is paused,
  // this call does nothing.
  SetAudioPaused(false);
  OleCheck(central_->AudioReset());
}

// Ties each published name to its accessors or event field. A value after the name is the
// property's default; the numeric attributes and the mode name have none.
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
  Published<&TTTS::GetCharacterSet, &TTTS::SetCharacterSet>("CharacterSet", csText);
  Published<&TTTS::GetControlTags, &TTTS::SetControlTags>("ControlTags", ctNone);
  Published<&TTTS::GetEngineReleasesAudio, &TTTS::SetEngineReleasesAudio>("EngineReleasesAudio", false);
  Published<&TTTS::GetInterfaces, &TTTS::SetInterfaces>("Interfaces", TTTSKind::DefaultInterfaces());
}
