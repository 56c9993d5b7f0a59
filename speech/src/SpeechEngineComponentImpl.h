// The members of TSpeechEngineComponent. Included by the source of each kind, which then
// instantiates the class for its Kind. Private to the speech package.
#pragma once
#include <speech/SpeechEngineComponent.h>

#include "EngineMode.h"

#include <cstdlib>

template <class Kind>
TSpeechEngineComponent<Kind>::TSpeechEngineComponent(TComponent* owner) : TSpeechComponent(owner) {
  // Until a mode is chosen, the name is the localized default text, which SetModeName also
  // recognizes.
  modeName_ = SpeechMessage(SDefault);
  mode_ = speech_detail::LoadDefaultMode<ModeInfo, typename Kind::Find>(Kind::Ids.Enumerator, Kind::Ids.Find, modeId_);
}

template <class Kind>
TSpeechEngineComponent<Kind>::~TSpeechEngineComponent() {
  FreeOwnedBuffers();
}

// Clearing mode_ makes a second call harmless, which is needed because ~TTTS calls this and the
// base destructor then calls it again. The record is released with free, so whatever fills mode_
// must allocate it with malloc.
template <class Kind>
void TSpeechEngineComponent<Kind>::FreeOwnedBuffers() {
  std::free(mode_);
  mode_ = nullptr;
  speech_detail::FreeLexBuffers(pronBuf_, engBuf_);
}

template <class Kind>
void TSpeechEngineComponent<Kind>::Loaded() {
  TSpeechComponent::Loaded();
  if (mode_) modeId_ = mode_->gModeID;  // after streaming the mode id follows the record
}

template <class Kind>
std::string TSpeechEngineComponent<Kind>::ProductName() const {
  // The array size is passed along with the text because the name sits in a fixed-size field of
  // the record.
  return mode_ ? speech_detail::Fixed(mode_->szProductName, sizeof mode_->szProductName) : "";
}

// ---- Mode

template <class Kind>
std::string TSpeechEngineComponent<Kind>::GetModeName() {
  return speech_detail::ModeNameOf(mode_, modeName_);
}

template <class Kind>
void TSpeechEngineComponent<Kind>::SetModeName(const std::string& value) {
  using namespace speech_detail;
  // An empty name is ignored before the active check, so it raises nothing even on a running
  // component.
  if (value.empty()) return;
  if (active_) RaiseSpeechError(SActiveMustBeFalse, {"ModeName"});
  // The default is recognized by comparing with the localized resource text, not with a fixed
  // word.
  const bool isDefault = value == SpeechMessage(SDefault);
  ModeInfo found{};
  ComPtr<IUnknown> e = FindModeByName<ModeInfo, typename Kind::ModeRank, typename Kind::Find>(
      Kind::Ids.Enumerator, Kind::Ids.Find, value, isDefault, found);
  // The default is taken when the engine names the mode it found; a name must match exactly,
  // either the mode found or (for kinds that walk the enumeration) any installed one.
  auto named = [&](const ModeInfo& m) { return Fixed(m.szModeName, sizeof m.szModeName) == value; };
  // A request for the default passes as soon as the found record has any name. For a real name
  // this is false, and the exact comparison below decides.
  bool accepted = isDefault && found.szModeName[0] != 0;
  if constexpr (Kind::WalksModesByName) {
    if (!accepted) accepted = EnumerateFor<typename Kind::Enum>(e.Get(), Kind::Ids.Enum, found, named);
  } else {
    if (!accepted) accepted = named(found);
  }
  // Raising before StoreMode leaves the old mode, id and name untouched when the name is not
  // found.
  if (!accepted) RaiseSpeechError(Kind::ModeNameError);
  StoreMode(mode_, modeId_, found);
  // For the default, the placeholder text is kept instead of the name of the mode that was found.
  modeName_ = isDefault ? value : Fixed(found.szModeName, sizeof found.szModeName);
}

template <class Kind>
GUID TSpeechEngineComponent<Kind>::GetModeID() const {
  return mode_ ? mode_->gModeID : GUID_NULL;
}

template <class Kind>
void TSpeechEngineComponent<Kind>::SetModeID(const GUID& value) {
  using namespace speech_detail;
  // The mode is passed to SelectEngine only during activation, so it cannot be changed while the
  // engine runs.
  if (active_) RaiseSpeechError(SActiveMustBeFalse, {"ModeID"});
  StoreMode(mode_, modeId_,
            FindModeById<ModeInfo, typename Kind::ModeRank, typename Kind::Find, typename Kind::Enum>(
                Kind::Ids.Enumerator, Kind::Ids.Find, Kind::Ids.Enum, value));
}

template <class Kind>
typename Kind::ModeInfo TSpeechEngineComponent<Kind>::GetModeInfo() const {
  // Without a mode record the caller gets a zeroed structure, not an error.
  ModeInfo m{};
  if (mode_) m = *mode_;
  return m;
}

template <class Kind>
void TSpeechEngineComponent<Kind>::SetModeInfo(const ModeInfo& value) {
  // The given record is stored as it is, with no search among the installed engines, and the mode
  // name is taken from it.
  speech_detail::StoreMode(mode_, modeId_, value);
  modeName_ = speech_detail::Fixed(value.szModeName, sizeof value.szModeName);
}

template <class Kind>
typename Kind::DeviceCaps TSpeechEngineComponent<Kind>::GetDeviceInfo() {
  speech_detail::ReadDeviceCaps(Kind::GetDeviceCaps, audioDevice_, caps_);
  return caps_;
}

// ---- Activation and shut-down

template <class Kind>
void TSpeechEngineComponent<Kind>::StartEngine() {
  // The order matters: the audio object is passed to SelectEngine, and the steps after it query or
  // register with central_. An exception from any step leaves through SetActive, which shuts
  // everything down again.
  CreateAudioObject(Kind::Ids.Audio);
  speech_detail::SelectEngine<typename Kind::Enum>(Kind::Ids.Enumerator, Kind::Ids.Enum,
                                                   mode_ ? mode_->gModeID : GUID_NULL, central_, audio_.Get());
  if (DropsAudioOnStart()) audio_ = nullptr;  // the engine keeps its own reference
  active_ = true;  // the optional parts run their engine calls as an active component
  CreateAttributeInterface();
  CreateEngineNotificationSink();
  CreateKindSinks();
  CreateDialogsInterface();
  CreateLexPronounceInterface();
  CreateKindInterfaces();
}

template <class Kind>
void TSpeechEngineComponent<Kind>::CreateAttributeInterface() {
  // When wanted and the mode offers it; the kept values are then probed and applied. A failure
  // leaves none and is an error of its own.
  const bool offered = mode_ && (mode_->dwInterfaces & Kind::Ids.AttributesOffered);
  if (!interfaces_.Contains(Kind::AttributesPart) || !offered) return;
  try {
    OleCheck(central_->QueryInterface(Kind::Ids.Attributes, attributes_.PutVoid()));
    AssignAttributeValues();
  } catch (const Exception&) {
    attributes_ = nullptr;
    // The original error is replaced by this one, which makes the activation fail as a whole.
    // ReleaseEngine then drops the engine that was already selected.
    RaiseSpeechError(SNoAttributesObject);
  }
}

template <class Kind>
void TSpeechEngineComponent<Kind>::CreateEngineNotificationSink() {
  if (!interfaces_.Contains(Kind::NotifyPart)) return;
  // Attach adopts the new object without adding a reference. The key filled in by Register is kept
  // because ReleaseEngine needs it to unregister.
  sink_ = ComPtr<typename Kind::NotifySink>::Attach(NewNotifySink());
  // A refusal leaves the engine without notifications, the sink released.
  if (FAILED(central_->Register(sink_.Get(), Kind::Ids.NotifySink, &sinkKey_))) sink_ = nullptr;
}

template <class Kind>
void TSpeechEngineComponent<Kind>::CreateDialogsInterface() {
  // When the dialogs are wanted but the engine has none, QueryDialogs raises and the activation
  // fails.
  QueryDialogs(central_.Get(), interfaces_.Contains(Kind::DialogsPart), Kind::Ids.Dialogs, dialogs_.PutVoid());
}

template <class Kind>
void TSpeechEngineComponent<Kind>::CreateLexPronounceInterface() {
  QueryLexicon(central_.Get(), interfaces_.Contains(Kind::LexiconPart));
}

// Drops the optional interfaces first, then the sink, the engine and the audio object. Each
// pointer is tested or simply cleared, so this can run after a partial start and can run twice, as
// when a component is switched off and then destroyed.
template <class Kind>
void TSpeechEngineComponent<Kind>::ReleaseEngine() {
  attributes_ = nullptr;
  dialogs_ = nullptr;
  lexicon_ = nullptr;
  lexAvailable_ = false;
  // Unregistering needs a live central_, so it comes before that pointer is cleared. A sink the
  // engine refused is already null here, so its key is not used.
  if (central_ && sink_) central_->UnRegister(sinkKey_);
  sink_ = nullptr;
  central_ = nullptr;
  audio_ = nullptr;
}

// ---- Attributes by name

template <class Kind>
Integer TSpeechEngineComponent<Kind>::GetAttribute(const std::string& name) {
  // Without an attribute interface, as on an inactive component, reading gives 0 and writing does
  // nothing. The empty-name test also protects ReadAttribute and WriteAttribute, which look at
  // name[0].
  if (!attributes_ || name.empty()) return 0;
  Integer result = 0;
  std::optional<HRESULT> hr = ReadAttribute(name, result);
  // No result means the kind does not know the name, which is different from an engine error. In
  // TTTS, "Xyz" matches no case and gives 0.
  if (!hr) return 0;
  CheckEngine(*hr, "The " + name + " attribute");
  return result;
}

template <class Kind>
void TSpeechEngineComponent<Kind>::SetAttribute(const std::string& name, Integer value) {
  if (!attributes_ || name.empty()) return;
  std::optional<HRESULT> hr = WriteAttribute(name, value);
  if (hr) CheckEngine(*hr, "The " + name + " attribute");
}

// ---- Errors and guards

template <class Kind>
void TSpeechEngineComponent<Kind>::CheckEngine(HRESULT hr, const std::string& what, bool always) {
  // Setting always removes only the Streaming condition passed here. DoAttributeError still makes
  // its own test for loading and reading.
  speech_detail::CheckEngineResult(hr, !always && Streaming(),
                                   [&](const EOleSysError& e) { return DoAttributeError(e, what); });
}

// Turns known engine codes into readable errors by raising them itself. Otherwise the result tells
// the caller whether the original error should go on: true to rethrow it, false while the
// component is loading or being read.
template <class Kind>
bool TSpeechEngineComponent<Kind>::DoAttributeError(const EOleSysError& error, const std::string& what) {
  if (GetComponentState().Contains(csLoading) || GetComponentState().Contains(csReading)) return false;
  HRESULT code = static_cast<HRESULT>(error.ErrorCode);
  if (code == E_NOTIMPL || code == static_cast<HRESULT>(0x80040208)) RaiseSpeechError(SNotImplemented, {what, ProductName()});
  if constexpr (Kind::MapsLexiconErrors) {
    // The offset from the first lexicon code is added to the first message id, so a code two above
    // LEXERR_INVALIDTEXTCHAR gives SLexInvalidTextChar + 2. The message ids must therefore stay in
    // the same order as the codes.
    if (code >= LEXERR_INVALIDTEXTCHAR && code <= LEXERR_ENGBUFTOOSMALL)
      RaiseSpeechError(SLexInvalidTextChar + (code - LEXERR_INVALIDTEXTCHAR));
  }
  return true;
}

// Raises the "must be active" error unless the component runs, has an engine and meets the extra
// condition. After it returns, central_ can be used without a null test.
template <class Kind>
void TSpeechEngineComponent<Kind>::Guard(const std::string& operation, bool extra) const {
  if (!active_ || !central_ || !extra) RaiseSpeechError(SActiveMustBeTrue, {operation});
}

// ---- Operations

template <class Kind>
Comp TSpeechEngineComponent<Kind>::PosnGet() {
  Guard("PosnGet");
  QWORD p = 0;
  CheckEngine(central_->PosnGet(&p), Kind::PosnGetFailure);
  return static_cast<Comp>(p);
}

template <class Kind>
TDateTime TSpeechEngineComponent<Kind>::SpeechTimeToDateTime(Comp timeStamp) {
  FILETIME ft;
  // The engine is passed on only while active. When no file time is obtained the result is 0.
  return speech_detail::EngineFileTime(active_ ? central_.Get() : nullptr, timeStamp, ft) ? FileTimeToDateTime(ft) : 0;
}

template <class Kind>
void TSpeechEngineComponent<Kind>::ShowDlg(const std::string& name, HWND parent, const std::string& title) {
  // The guard comes before the empty-name test, so an empty name still raises on an inactive
  // component. An active component without dialogs raises the same error.
  Guard(Kind::DialogOperation(name), static_cast<bool>(dialogs_));
  if (name.empty()) return;
  HRESULT hr = S_OK;
  // Only the first letter chooses the dialog, so "About" and "A" do the same. Names with T go to
  // the kind, which receives the full name, and other letters do nothing.
  switch (name[0]) {
    case 'A': hr = dialogs_->AboutDlg(parent, title.c_str()); break;
    case 'G': hr = dialogs_->GeneralDlg(parent, title.c_str()); break;
    case 'L': hr = dialogs_->LexiconDlg(parent, title.c_str()); break;
    case 'T': hr = Kind::ShowKindDlg(dialogs_.Get(), name, parent, title.c_str()); break;
    default: return;
  }
  CheckEngine(hr, Kind::DialogFailure(name));
}

// ---- Lexicon

template <class Kind>
void TSpeechEngineComponent<Kind>::LexPronounceAdd(CharSet charset, const std::string& text, const std::string& pronounce,
                                                   VOICEPARTOFSPEECH partOfSpeech, void* engineInfo, DWORD engineInfoSize) {
  // The extra condition lets a component without a lexicon through, so that the next line can
  // raise the more exact message. Once both lines have passed, lexicon_ is not null.
  Guard("LexPronounceAdd", static_cast<bool>(lexicon_) || !lexAvailable_);
  if (!lexAvailable_) RaiseSpeechError(SNoLexPronounce, {ProductName()});
  // The engine gets the character set as given; LexiconCharsetNamed affects only the name in the
  // error text. The final true keeps the error from being held back by Streaming.
  CheckEngine(lexicon_->Add(static_cast<VOICECHARSET>(charset), text.c_str(), pronounce.c_str(), partOfSpeech, engineInfo,
                            engineInfoSize),
              SpeechMessage(SLexAddFailed) + " " + CharacterSetName(LexiconCharsetNamed(charset)), true);
}

template <class Kind>
const char* TSpeechEngineComponent<Kind>::LexPronounceGet(CharSet charset, const std::string& text, Word sense,
                                                          VOICEPARTOFSPEECH* partOfSpeech) {
  Guard("LexPronounceGet", static_cast<bool>(lexicon_) || !lexAvailable_);
  if (!lexAvailable_) RaiseSpeechError(SNoLexPronounce, {ProductName()});
  std::string what = SpeechMessage(SLexGetFailed) + " " + CharacterSetName(LexiconCharsetNamed(charset));
  // pronBuf_ and engBuf_ belong to the component and stay allocated between calls until
  // FreeOwnedBuffers releases them.
  return speech_detail::LexiconGet(lexicon_.Get(), static_cast<VOICECHARSET>(charset), text, sense, partOfSpeech,
                                   pronBuf_, engBuf_, [&](HRESULT hr) { CheckEngine(hr, what, true); });
}

template <class Kind>
void TSpeechEngineComponent<Kind>::LexPronounceRemove(CharSet charset, const std::string& text, Word sense) {
  Guard("LexPronounceRemove", static_cast<bool>(lexicon_) || !lexAvailable_);
  if (!lexAvailable_) RaiseSpeechError(SNoLexPronounce, {ProductName()});
  // As in LexPronounceAdd, the two tests above ensure that lexicon_ is set here.
  CheckEngine(lexicon_->Remove(static_cast<VOICECHARSET>(charset), text.c_str(), sense),
              SpeechMessage(SLexRemoveFailed) + " " + CharacterSetName(LexiconCharsetNamed(charset)), true);
}
