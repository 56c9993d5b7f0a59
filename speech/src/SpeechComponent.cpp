/*
 * Holds what a speech component does regardless of its engine kind: choosing the audio device,
 * switching on and off, fetching optional interfaces and converting times. SetActive drives the
 * life cycle through StartEngine and ShutDown, and the StartEngine of TSpeechEngineComponent calls
 * back here for the audio object, dialogs and lexicon. These steps share active_, audio_, lexicon_
 * and lexAvailable_.
 */
#include <speech/SpeechComponent.h>

#include <sapi/Wave.h>

#include "EngineMode.h"

#include <classes/Published.h>
#include <rtl/DateTime.h>
#include <rtl/Exceptions.h>
#include <rtl/Resources.h>

#include <ctime>

std::string SpeechMessage(int id) { return LoadStr(id); }

void RaiseSpeechError(int id, std::initializer_list<TVarRec> args) {
  std::string text = SpeechMessage(id);
  throw EOleError(args.size() ? Format(text, args) : text);
}

TSpeechComponent::TSpeechComponent(TComponent* owner) : TComponent(owner) {}
TSpeechComponent::~TSpeechComponent() = default;

// ---- Device and activation

Integer TSpeechComponent::GetAudioDeviceID() const { return speech_detail::ValidDeviceID(audioDevice_, DeviceCount()); }

void TSpeechComponent::SetAudioDeviceID(Integer value) {
  speech_detail::CheckDeviceID(active_, value, DeviceCount());
  audioDevice_ = value;
}

void TSpeechComponent::CreateAudioObject(const CLSID& audioClass) {
  speech_detail::CreateAudioObject(audioClass, audioDevice_, audio_);
}

void TSpeechComponent::SetActive(bool value) {
  if (value == active_) return;
  if (!value) {
    // active_ is still true while ShutDown runs and is cleared afterwards.
    ShutDown();
    active_ = false;
    return;
  }
  try {
    StartEngine();
    activationError_.clear();
  } catch (const Exception& e) {
    // StartEngine sets active_ before it creates the optional parts, so a late failure must clear
    // it here. ShutDown then releases whatever was already obtained.
    active_ = false;
    ShutDown();
    speech_detail::ReportActivationError(this, e, activationError_, OnActivationError);
    // While streaming, the failure is reported but not thrown, so loading can go on.
    if (!Streaming()) throw;
  }
}

void TSpeechComponent::QueryDialogs(IUnknown* central, bool wanted, const IID& iid, void** dialogs) {
  if (!wanted) return;
  if (central->QueryInterface(iid, dialogs) != S_OK) RaiseSpeechError(SNoDialogsObject);
}

void TSpeechComponent::QueryLexicon(IUnknown* central, bool wanted) {
  if (!wanted) return;
  HRESULT hr = central->QueryInterface(IID_ILexPronounce, lexicon_.PutVoid());
  // A missing lexicon is not an error at this point, unlike missing dialogs. The flag lets the
  // LexPronounce methods raise their own message later.
  if (hr == E_NOINTERFACE) {
    lexAvailable_ = false;
    return;
  }
  OleCheck(hr);
  lexAvailable_ = true;
}

bool TSpeechComponent::Streaming() const {
  TComponentState s = GetComponentState();
  return s.Contains(csLoading) || s.Contains(csReading) || s.Contains(csWriting);
}

TDateTime TSpeechComponent::FileTimeToDateTime(const FILETIME& ft) {
  // File time -> local time -> DOS date and time (two-second resolution) -> date-time.
  std::uint64_t v = static_cast<std::uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
  // Times before 1970 would wrap in the unsigned subtraction, so they give 0.
  if (v < 116444736000000000ull) return 0;
  std::time_t t = static_cast<std::time_t>((v - 116444736000000000ull) / 10000000ull);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  // tm_year counts from 1900 and DOS dates start in 1980, so earlier years have no encoding.
  if (local.tm_year < 80) return 0;
  // For example, 2000-03-05 13:45:31 packs to 0x28656DAF, and the seconds come back as 30.
  Integer dos = static_cast<Integer>(
      (static_cast<std::uint32_t>(local.tm_year - 80) << 25 | static_cast<std::uint32_t>(local.tm_mon + 1) << 21 |
       static_cast<std::uint32_t>(local.tm_mday) << 16 | static_cast<std::uint32_t>(local.tm_hour) << 11 |
       static_cast<std::uint32_t>(local.tm_min) << 5 | static_cast<std::uint32_t>(local.tm_sec / 2)));
  return FileDateToDateTime(dos);
}

std::string CharacterSetName(DWORD charset) {
  switch (charset) {
    case CHARSET_IPAPHONETIC: return "csIPAPhonetic";
    case CHARSET_ENGINEPHONETIC: return "csEnginePhonetic";
    default: return "csText";
  }
}

IMPLEMENT_CLASS(TSpeechComponent) {}
