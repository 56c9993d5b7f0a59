// Engine-mode plumbing that the text-to-speech and the recognition components share: the
// steps are the same, only the mode record, the find/enum interfaces and the wave-device
// functions differ by kind. Private to the speech package.
#pragma once
#include <speech/SpeechComponent.h>

#include <classes/Events.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace speech_detail {

// A fixed-size text field of a mode record as a string (it need not be terminated).
inline std::string Fixed(const char* s, std::size_t n) { return std::string(s, strnlen(s, n)); }

// A new instance of the enumerator object of one kind.
inline ComPtr<IUnknown> CreateEnumerator(const CLSID& clsid) {
  ComPtr<IUnknown> e;
  OleCheck(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, e.PutVoid()));
  return e;
}

// The find interface of an enumerator; raises when the enumerator has none.
template <class Find>
ComPtr<Find> FindOf(IUnknown* enumerator, const IID& iid) {
  auto find = QueryAs<Find>(enumerator, iid);
  if (!find) OleCheck(E_NOINTERFACE);
  return find;
}

// Allocates the component's mode record zero-filled and fills it with the engine's default
// mode. On failure the record is freed again and a missing registration is reported as such.
template <class Info, class Find>
Info* LoadDefaultMode(const CLSID& clsid, const IID& findIid, GUID& modeId) {
  Info* mode = static_cast<Info*>(std::calloc(1, sizeof(Info)));
  try {
    ComPtr<IUnknown> e = CreateEnumerator(clsid);
    auto find = FindOf<Find>(e.Get(), findIid);
    Info want{};
    OleCheck(find->Find(&want, nullptr, mode));
    modeId = mode->gModeID;
  } catch (const EOleSysError& e) {
    std::free(mode);
    if (e.ErrorCode == REGDB_E_CLASSNOTREG) RaiseSpeechError(SNotRegistered);
    throw;
  }
  return mode;
}

// The engine's best match for a mode name (the default mode for the text "Default"): found
// is filled and the enumerator kept for a further check; the search's own failure is raised.
template <class Info, class Rank, class Find>
ComPtr<IUnknown> FindModeByName(const CLSID& clsid, const IID& findIid, const std::string& value, bool isDefault,
                                Info& found) {
  ComPtr<IUnknown> e = CreateEnumerator(clsid);
  auto find = FindOf<Find>(e.Get(), findIid);
  Info want{};
  Rank rank{};
  if (!isDefault) std::strncpy(want.szModeName, value.c_str(), sizeof want.szModeName - 1);
  rank.dwModeName = 10;
  OleCheck(find->Find(&want, &rank, &found));
  return e;
}

// Copies a mode into the component's record (allocating it when there is none yet).
template <class Info>
void StoreMode(Info*& mode, GUID& modeId, const Info& value) {
  if (!mode) mode = static_cast<Info*>(std::calloc(1, sizeof(Info)));
  *mode = value;
  modeId = value.gModeID;
}

// The ModeName read: the stored "Default" stays, otherwise the record's name.
template <class Info>
std::string ModeNameOf(const Info* mode, std::string& modeName) {
  if (!mode) return "";
  if (modeName == SpeechMessage(SDefault)) return modeName;
  modeName = Fixed(mode->szModeName, sizeof mode->szModeName);
  return modeName;
}

// Walks the enumeration for the first mode that `match` accepts; it is left in `found`.
template <class Enum, class Info, class Match>
bool EnumerateFor(IUnknown* enumerator, const IID& enumIid, Info& found, Match match) {
  auto en = QueryAs<Enum>(enumerator, enumIid);
  if (!en) return false;
  en->Reset();
  ULONG got = 0;
  while (en->Next(1, &found, &got) == S_OK && got == 1)
    if (match(found)) return true;
  return false;
}

// The mode with the given GUID: the engine's best match when it is that mode, otherwise the
// enumeration is walked for it. Raises SBadModeName when no installed mode has that GUID.
template <class Info, class Rank, class Find, class Enum>
Info FindModeById(const CLSID& clsid, const IID& findIid, const IID& enumIid, const GUID& value) {
  ComPtr<IUnknown> e = CreateEnumerator(clsid);
  auto find = FindOf<Find>(e.Get(), findIid);
  Info want{}, found{};
  Rank rank{};
  want.gModeID = value;
  rank.dwModeID = 10;
  OleCheck(find->Find(&want, &rank, &found));
  bool ok = found.gModeID == value ||
            EnumerateFor<Enum>(e.Get(), enumIid, found, [&](const Info& m) { return m.gModeID == value; });
  if (!ok) RaiseSpeechError(SBadModeName);
  return found;
}

// Selects the engine of the current mode through the enumerator, on the given audio object.
template <class Enum, class Central>
void SelectEngine(const CLSID& clsid, const IID& enumIid, const GUID& modeId, ComPtr<Central>& central, IUnknown* audio) {
  ComPtr<IUnknown> e = CreateEnumerator(clsid);
  auto en = QueryAs<Enum>(e.Get(), enumIid);
  if (!en) OleCheck(E_NOINTERFACE);
  OleCheck(en->Select(modeId, central.Put(), audio));
}

// Probes an engine attribute's limit: reads it, sets the probe value, reads what the engine
// made of it and puts the old value back. The engine clamps, so the result is its limit.
template <class Obj, class T>
T ProbeValue(Obj* attributes, HRESULT (Obj::*get)(T*), HRESULT (Obj::*set)(T), T probe) {
  T old{}, result{};
  (attributes->*get)(&old);
  (attributes->*set)(probe);
  (attributes->*get)(&result);
  (attributes->*set)(old);
  return result;
}

// The supported test of an attribute: the engine's set of the value its get just read
// (left in current) answers anything but "not implemented".
template <class Obj, class T>
bool AnswersSet(Obj* attributes, HRESULT (Obj::*get)(T*), HRESULT (Obj::*set)(T), T& current) {
  (attributes->*get)(&current);
  return (attributes->*set)(current) != E_NOTIMPL;
}

// A probed 32-bit maximum as a signed value: beyond the signed range counts as the largest.
inline Integer ClampedMax(DWORD value) {
  return static_cast<Integer>(value) < 0 ? 2147483647 : static_cast<Integer>(value);
}

// The stored device number as read: -1 (the wave mapper) when it names no present device.
inline Integer ValidDeviceID(Integer device, UINT deviceCount) {
  Integer n = static_cast<Integer>(deviceCount);
  return (device < -1 || device > n - 1) ? -1 : device;
}

// Checks a device number that is about to be stored.
inline void CheckDeviceID(bool active, Integer value, UINT deviceCount) {
  if (active) RaiseSpeechError(SActiveMustBeFalse, {"AudioDeviceID"});
  Integer n = static_cast<Integer>(deviceCount);
  if (value < -1 || value > n - 1) RaiseSpeechError(SBadAudioDeviceID);
}

// Reads the capabilities of a device; on failure they are cleared and the error raised.
template <class Caps>
void ReadDeviceCaps(MMRESULT (*getCaps)(UINT, Caps*, UINT), Integer device, Caps& caps) {
  if (getCaps(static_cast<UINT>(device), &caps, sizeof caps) != MMSYSERR_NOERROR) {
    std::memset(&caps, 0, sizeof caps);
    RaiseSpeechError(SBadAudioDeviceID);
  }
}

// Creates the audio object of a kind and points it at the device.
inline void CreateAudioObject(const CLSID& clsid, Integer device, ComPtr<IUnknown>& audio) {
  OleCheck(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, audio.PutVoid()));
  auto dev = QueryAs<IAudioMultiMediaDevice>(audio.Get(), IID_IAudioMultiMediaDevice);
  if (!dev) OleCheck(E_NOINTERFACE);
  OleCheck(dev->DeviceNumSet(static_cast<DWORD>(device)));
}

// A failed activation: the component stays inactive and the failure is not silent: its
// text is kept and announced; the caller raises it unless a form streams the component in.
inline void ReportActivationError(TObject* sender, const Exception& e, std::string& activationError,
                                  TEvent<void(TObject*, const std::string&)>& onError) {
  activationError = e.GetMessage();
  if (onError) onError(sender, activationError);
}

// An engine result as both components check it: success passes, and so does a failure
// while a form streams the component in (skip); otherwise the component's attribute-error
// handler decides whether it is raised.
template <class Handler>
void CheckEngineResult(HRESULT hr, bool skip, Handler attributeError) {
  if (!FAILED(hr) || skip) return;
  try {
    OleCheck(hr);
  } catch (const EOleSysError& e) {
    if (attributeError(e)) throw;
  }
}

// An engine time stamp as a file time through the engine (null when the component is not
// active). False when there is none; an engine that fails unexpectedly without a time raises.
template <class Central>
bool EngineFileTime(Central* central, Comp timeStamp, FILETIME& ft) {
  if (!central) return false;
  QWORD q = static_cast<QWORD>(timeStamp);
  ft = FILETIME{0, 0};
  HRESULT hr = central->ToFileTime(&q, &ft);
  if (!FAILED(hr)) return true;
  if (hr == E_UNEXPECTED && ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0) RaiseSpeechError(SToFileTimeFailed);
  return false;
}

// The buffers a lexicon lookup hands out; they live until the next lookup or the component.
inline void FreeLexBuffers(char*& pronunciation, char*& engineInfo) {
  std::free(pronunciation);
  std::free(engineInfo);
  pronunciation = nullptr;
  engineInfo = nullptr;
}

// A lexicon lookup: asks for the sizes, then for the pronunciation and the engine's data into
// fresh buffers; `check` is the component's check of each engine result.
template <class Check>
const char* LexiconGet(ILexPronounce* lexicon, VOICECHARSET charset, const std::string& text, Word sense,
                       VOICEPARTOFSPEECH* partOfSpeech, char*& pronunciation, char*& engineInfo, Check check) {
  FreeLexBuffers(pronunciation, engineInfo);
  DWORD pronNeeded = 0, engNeeded = 0, len = 0;
  VOICEPARTOFSPEECH pos = VPS_UNKNOWN;
  check(lexicon->Get(charset, text.c_str(), sense, nullptr, 0, &pronNeeded, &pos, nullptr, 0, &engNeeded));
  pronunciation = static_cast<char*>(std::calloc(pronNeeded + 1, 1));
  engineInfo = static_cast<char*>(std::calloc(engNeeded ? engNeeded : 1, 1));
  check(lexicon->Get(charset, text.c_str(), sense, pronunciation, pronNeeded, &len, &pos, engineInfo, engNeeded,
                     &engNeeded));
  pronunciation[len < pronNeeded ? len : pronNeeded] = 0;
  if (partOfSpeech) *partOfSpeech = pos;
  return pronunciation;
}

}  // namespace speech_detail
