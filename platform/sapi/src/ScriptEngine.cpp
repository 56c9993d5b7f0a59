// The scriptable engine: answers that a test sets, calls recorded.
#include <sapi/ScriptEngine.h>

#include "Internal.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace sapi {

// Provides text-to-speech and recognition engines that do no real speech work: they answer from a
// TScript and log calls in it as text. A provider's Select makes an engine, a recognizer's
// GrammarLoad makes a grammar object, and all of them hold the same script. A test sets fields,
// drives the engines through their interfaces and then searches Calls. Events go the other way:
// the Fire methods reach the sinks that engines and grammars have left in the script, so a sink
// must be registered first. The constructor supplies one mode of each kind and the starting
// attributes.
TScript::TScript() {
  TTSModes.push_back(MakeTTSMode(1, "Script Voice", "Script Engine"));
  SRModes.push_back(MakeSRMode(1, "Script Recognizer", "Script Engine"));
  // The values read as supported, current value, lowest, highest, set error and text; Pitch starts
  // at 100 and is held between 50 and 400.
  TTSAttributes["Pitch"] = {true, 100, 50, 400, S_OK, ""};
  TTSAttributes["RealTime"] = {true, 100, 10, 1000, S_OK, ""};
  TTSAttributes["Speed"] = {true, 150, 50, 500, S_OK, ""};
  // The limits span the whole 32-bit range, so clamping leaves a volume as it was given.
  TTSAttributes["Volume"] = {true, 0x80008000u, 0, 0xFFFFFFFFu, S_OK, ""};
  SRAttributes["AutoGainEnable"] = {true, 50, 0, 100, S_OK, ""};
  SRAttributes["Echo"] = {true, 0, 0, 1, S_OK, ""};
  SRAttributes["EnergyFloor"] = {true, 100, 10, 1000, S_OK, ""};
  SRAttributes["RealTime"] = {true, 100, 10, 1000, S_OK, ""};
  SRAttributes["Threshold"] = {true, 50, 0, 100, S_OK, ""};
  SRAttributes["TimeOutComplete"] = {true, 500, 100, 5000, S_OK, ""};
  SRAttributes["TimeOutIncomplete"] = {true, 1000, 100, 10000, S_OK, ""};
  // Name attributes are answered from the text by NameGet and NameSet, which ignore the numbers.
  SRAttributes["Microphone"] = {true, 0, 0, 0, S_OK, "Desk Microphone"};
  SRAttributes["Speaker"] = {true, 0, 0, 0, S_OK, "Anna"};
}

bool TScript::Called(const std::string& prefix) const { return CountCalls(prefix) > 0; }

// A record starts with the call's name and may go on with its arguments, so a bare name counts
// calls whatever their arguments were. The match is at the start only: "Pause" does not count
// "AudioPause", but "Pitch" counts both PitchGet and PitchSet. An empty prefix counts the whole
// log.
int TScript::CountCalls(const std::string& prefix) const {
  return static_cast<int>(std::count_if(Calls.begin(), Calls.end(), [&](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; }));
}

// The result depends on the arguments alone, so the same number gives the same mode id again. The
// mode name also serves as the speaker's name.
TTSMODEINFO MakeTTSMode(int number, const std::string& modeName, const std::string& productName, DWORD features) {
  TTSMODEINFO m;
  // Fields that are not set below must read as zero.
  std::memset(&m, 0, sizeof m);
  m.gEngineID = {0x5C000001, 0x1, 0x1, {1, 2, 3, 4, 5, 6, 7, 8}};
  // The number is added to a fixed base, so number 1 gives 0x5C100001, while the engine id is the
  // same for all modes made here.
  m.gModeID = {0x5C100000u + static_cast<DWORD>(number), 0x1, 0x1, {1, 2, 3, 4, 5, 6, 7, 8}};
  detail::CopyName(m.szMfgName, sizeof m.szMfgName, "Script Works");
  detail::CopyName(m.szProductName, sizeof m.szProductName, productName);
  detail::CopyName(m.szModeName, sizeof m.szModeName, modeName);
  m.language.LanguageID = 0x0409;
  detail::CopyName(m.language.szDialect, sizeof m.language.szDialect, "Standard");
  detail::CopyName(m.szSpeaker, sizeof m.szSpeaker, modeName);
  m.wGender = GENDER_FEMALE;
  m.wAge = 30;
  m.dwFeatures = features;
  m.dwInterfaces = TTSI_ILEXPRONOUNCE | TTSI_ITTSATTRIBUTES | TTSI_ITTSCENTRAL | TTSI_ITTSDIALOGS;
  return m;
}

// Works as MakeTTSMode does, but from other id bases: number 1 gives 0x5C200001 here, so it does
// not clash with the voice of the same number.
SRMODEINFO MakeSRMode(int number, const std::string& modeName, const std::string& productName) {
  SRMODEINFO m;
  std::memset(&m, 0, sizeof m);
  m.gEngineID = {0x5C000002, 0x1, 0x1, {1, 2, 3, 4, 5, 6, 7, 8}};
  m.gModeID = {0x5C200000u + static_cast<DWORD>(number), 0x1, 0x1, {1, 2, 3, 4, 5, 6, 7, 8}};
  detail::CopyName(m.szMfgName, sizeof m.szMfgName, "Script Works");
  detail::CopyName(m.szProductName, sizeof m.szProductName, productName);
  detail::CopyName(m.szModeName, sizeof m.szModeName, modeName);
  m.language.LanguageID = 0x0409;
  m.dwSequencing = SRSEQUENCE_CONTINUOUS;
  m.dwMaxWordsVocab = 1000;
  m.dwMaxWordsState = 100;
  m.dwGrammars = SRGRAMMAR_CFG | SRGRAMMAR_DICTATION;
  // This list is fixed. What an engine really hands out is decided in its QueryInterfaceImpl from
  // the script's Offered flags, so turning a flag off does not change the mode record.
  m.dwInterfaces = SRI_ILEXPRONOUNCE | SRI_ISRATTRIBUTES | SRI_ISRCENTRAL | SRI_ISRDIALOGS | SRI_ISRGRAMCOMMON |
                   SRI_ISRGRAMCFG | SRI_ISRGRAMDICTATION | SRI_ISRSPEAKER;
  return m;
}

namespace {
using Attr = TScriptAttribute;

// ToFileTime of a scripted engine: the scripted failure, or the stamp from the engine's start.
HRESULT ScriptedFileTime(TScript& s, QWORD base, const QWORD* stamp, FILETIME* ft) {
  if (s.ToFileTimeError != S_OK) {
    // On a scripted failure the caller's time is either zeroed or left alone, so a test can check
    // that callers do not rely on it in both cases.
    if (ft && s.ToFileTimeLeavesZero) *ft = FILETIME{0, 0};
    return s.ToFileTimeError;
  }
  return detail::FileTimeOf(base, stamp, ft);
}

// Register of a scripted engine: logs the call, fails as scripted, otherwise keeps the sink
// (the engine's counted reference and the script's plain one) under the engine's fixed key.
template <class Sink>
HRESULT ScriptedRegister(TScript& s, void*& scriptSink, ComPtr<Sink>& held, void* sink, DWORD fixedKey, DWORD* key) {
  // The call is logged before the scripted failure is looked at, so refused attempts count too. A
  // refusal leaves the sinks and the key untouched.
  s.Calls.push_back("Register");
  if (s.RegisterError != S_OK) return s.RegisterError;
  // The pointer is cast, not queried, so the caller must pass exactly the Sink interface. A second
  // registration replaces the first.
  held = ComPtr<Sink>::From(static_cast<Sink*>(sink));
  scriptSink = sink;
  if (key) *key = fixedKey;
  return S_OK;
}

template <class Sink>
HRESULT ScriptedUnRegister(TScript& s, void*& scriptSink, ComPtr<Sink>& held, DWORD key) {
  s.Calls.push_back("UnRegister " + std::to_string(key));
  // This must come before the held reference is dropped, because it compares against it. With two
  // engines on one script, the script may already point at the other engine's sink, which then
  // stays in place.
  if (scriptSink == held.Get()) scriptSink = nullptr;
  held = nullptr;
  return S_OK;
}

// The log entry is the attribute's name plus "Get", such as "SpeedGet", and it is written even
// when the null pointer is refused.
HRESULT AttrGet(TScript& s, std::map<std::string, Attr>& m, const char* name, DWORD* v) {
  s.Calls.push_back(std::string(name) + "Get");
  if (!v) return E_POINTER;
  *v = m[name].Value;
  return S_OK;
}

HRESULT AttrSet(TScript& s, std::map<std::string, Attr>& m, const char* name, DWORD v) {
  // The log keeps the value asked for, before clamping.
  s.Calls.push_back(std::string(name) + "Set " + std::to_string(v));
  Attr& a = m[name];
  if (!a.Supported) return E_NOTIMPL;
  if (a.SetError != S_OK) return a.SetError;
  // An out-of-range value is not an error: with the starting limits, PitchSet(600) logs 600,
  // stores 400 and returns S_OK.
  a.Value = std::clamp(v, a.Min, a.Max);
  return S_OK;
}

// The needed size includes the ending zero and is written before the buffer is checked, so a
// caller can ask with a null buffer first. "Anna" needs 5; that first call returns
// E_BUFFERTOOSMALL.
HRESULT NameGet(TScript& s, std::map<std::string, Attr>& m, const char* name, char* buf, DWORD size, DWORD* needed) {
  s.Calls.push_back(std::string(name) + "Get");
  const std::string& t = m[name].Text;
  if (needed) *needed = static_cast<DWORD>(t.size() + 1);
  if (!buf || size < t.size() + 1) return E_BUFFERTOOSMALL;
  std::memcpy(buf, t.c_str(), t.size() + 1);
  return S_OK;
}

// A null name is logged and stored as empty text. Like AttrSet, it changes nothing when the
// attribute is unsupported or has a scripted error.
HRESULT NameSet(TScript& s, std::map<std::string, Attr>& m, const char* name, const char* v) {
  s.Calls.push_back(std::string(name) + "Set " + (v ? v : ""));
  Attr& a = m[name];
  if (!a.Supported) return E_NOTIMPL;
  if (a.SetError != S_OK) return a.SetError;
  a.Text = v ? v : "";
  return S_OK;
}

// The lexicon both engines share: the engines' ILexPronounce (they supply IUnknown).
class TScriptLexicon : public ILexPronounce {
public:
  // Only a plain reference is kept here; the engine class that derives from this one keeps the
  // script alive through its shared pointer.
  explicit TScriptLexicon(TScript& s) : script_(s) {}
  HRESULT Add(VOICECHARSET cs, const char* text, const char* pron, VOICEPARTOFSPEECH pos, void*, DWORD) override {
    script_.Calls.push_back("LexAdd " + std::to_string(cs) + " " + (text ? text : ""));
    if (script_.LexiconError != S_OK) return script_.LexiconError;
    // Adding a text that is already there replaces its pronunciation and part of speech.
    lex_[text ? text : ""] = {pron ? pron : "", pos};
    return S_OK;
  }
  // A caller can pass size 0 to learn the length, then call again with a buffer. An unknown text
  // returns before any output is written.
  HRESULT Get(VOICECHARSET cs, const char* text, Word, char* pron, DWORD size, DWORD* needed, VOICEPARTOFSPEECH* pos,
              void*, DWORD, DWORD* engNeeded) override {
    script_.Calls.push_back("LexGet " + std::to_string(cs) + " " + (text ? text : "") + " " + std::to_string(size));
    if (script_.LexiconError != S_OK) return script_.LexiconError;
    auto it = lex_.find(text ? text : "");
    if (it == lex_.end()) return LEXERR_NOTINLEX;
    // The length leaves out an ending zero, and none is copied below: a pronunciation of 5
    // characters needs a buffer of 5, and the caller must go by this length.
    if (needed) *needed = static_cast<DWORD>(it->second.first.size());
    if (engNeeded) *engNeeded = 4;
    if (pos) *pos = it->second.second;
    if (size == 0) return S_OK;  // sizes only
    // The needed length has already been set, so the caller can retry with a larger buffer.
    if (!pron || size < it->second.first.size()) return LEXERR_PRNBUFTOOSMALL;
    std::memcpy(pron, it->second.first.data(), it->second.first.size());
    return S_OK;
  }
  HRESULT Remove(VOICECHARSET cs, const char* text, Word) override {
    script_.Calls.push_back("LexRemove " + std::to_string(cs) + " " + (text ? text : ""));
    if (script_.LexiconError != S_OK) return script_.LexiconError;
    // The erase count is 0 or 1, which tells a removed entry from one that was not there.
    return lex_.erase(text ? text : "") ? S_OK : LEXERR_NOTINLEX;
  }
private:
  TScript& script_;
  // Keyed by text alone, so the character set is logged but does not separate entries. Each engine
  // object has its own map, which starts empty and goes away with it.
  std::map<std::string, std::pair<std::string, VOICEPARTOFSPEECH>> lex_;
};

// A dialog of a scripted engine: logged, then shown through the platform's dialog hook.
HRESULT ScriptedDialog(TScript& s, const char* name, HWND p, const char* t) {
  s.Calls.push_back(std::string(name) + "Dlg " + (t ? t : ""));
  return ShowEngineDialog("Script Engine", name, p, t);
}

// The scripted voice. It joins several COM interfaces in one counted object, and its text calls
// run to the end, notifications included, before they return.
class TScriptTTS : public TRefCounted, public ITTSCentral, public ITTSAttributes, public ITTSDialogs, public TScriptLexicon {
public:
  // The lexicon base is built before the members, so it takes its reference while the pointer has
  // not yet been moved from.
  TScriptTTS(std::shared_ptr<TScript> s, IUnknown* audio) : TScriptLexicon(*s), s_(std::move(s)) {
    // Counts the living engines of both kinds; the destructors take it down again, so a test can
    // see whether an engine was released.
    ++s_->Engines;
    // The audio destination is only held for the engine's lifetime; speaking sends no sound to it.
    if (audio) audio->QueryInterface(IID_IAudioDest, dest_.PutVoid());
    base_ = detail::FileTimeNow();
  }
  ~TScriptTTS() override {
    --s_->Engines;
    // Without this, a Fire call after the engine is gone could reach a sink whose reference the
    // engine has given up. A sink registered by another engine is left alone.
    if (s_->TTSSink == sink_.Get()) s_->TTSSink = nullptr;
  }
  SAPI_IUNKNOWN_IMPL
  void* QueryInterfaceImpl(const IID& iid) {
    // IUnknown is answered through one fixed base, since COM compares object identity by that
    // pointer. The casts matter because the result is a void pointer and each base may lie at
    // another address.
    if (iid == IID_IUnknown || iid == IID_ITTSCentral) return static_cast<ITTSCentral*>(this);
    // The flag is read on each query, so a test can withdraw an interface while the engine lives.
    if (iid == IID_ITTSAttributes && s_->AttributesOffered) return static_cast<ITTSAttributes*>(this);
    if (iid == IID_ITTSDialogs && s_->DialogsOffered) return static_cast<ITTSDialogs*>(this);
    if (iid == IID_ILexPronounce && s_->LexiconOffered) return static_cast<ILexPronounce*>(this);
    return nullptr;
  }
  HRESULT Inject(const char* text) override { s_->Calls.push_back(std::string("Inject ") + (text ? text : "")); return S_OK; }
  // Reports the script's first mode whichever one was selected, so the mode list must not be
  // empty.
  HRESULT ModeGet(TTSMODEINFO* mode) override { if (mode) *mode = s_->TTSModes.front(); return S_OK; }
  HRESULT Phoneme(VOICECHARSET cs, DWORD flags, SDATA text, SDATA* out) override {
    // The size counts the ending zero, which is dropped here: size 6 for "hello" gives 5
    // characters. Size 0 gives empty text.
    std::string t(static_cast<const char*>(text.pData), text.dwSize ? text.dwSize - 1 : 0);
    s_->Calls.push_back("Phoneme " + std::to_string(cs) + " " + std::to_string(flags) + " " + t);
    if (s_->PhonemeError != S_OK) return s_->PhonemeError;
    std::string p = "/" + t + "/";
    // The memory comes from the COM task allocator because the caller is the one to free it. Text
    // "hi" becomes "/hi/", and the size returned is 5 with its ending zero.
    out->pData = CoTaskMemAlloc(p.size() + 1);
    std::memcpy(out->pData, p.c_str(), p.size() + 1);
    out->dwSize = static_cast<DWORD>(p.size() + 1);
    return S_OK;
  }
  HRESULT PosnGet(QWORD* p) override { s_->Calls.push_back("PosnGet"); if (p) *p = s_->Position; return S_OK; }
  // A null notify pointer is allowed: the text is then only logged.
  HRESULT TextData(VOICECHARSET cs, DWORD flags, SDATA text, void* notify, const IID&) override {
    std::string t(static_cast<const char*>(text.pData), text.dwSize ? text.dwSize - 1 : 0);
    s_->Calls.push_back("TextData " + std::to_string(cs) + " " + std::to_string(flags) + " " + t);
    if (s_->TextDataError != S_OK) return s_->TextDataError;
    auto* sink = static_cast<ITTSBufNotifySink*>(notify);
    if (!sink) return S_OK;
    // The extra reference keeps the sink alive through the callbacks, even if one of them releases
    // the caller's own reference.
    ComPtr<ITTSBufNotifySink> keep = ComPtr<ITTSBufNotifySink>::From(sink);
    sink->TextDataStarted(1);
    // A word starts at a character that is not a space and is either first or follows a space, so
    // repeated spaces add no words. For "go on" the stamps are 2 at offset 0 and 5 at offset 3.
    for (std::size_t i = 0; i < t.size(); ++i)
      if (t[i] != ' ' && (i == 0 || t[i - 1] == ' ')) sink->WordPosition(2 + i, static_cast<DWORD>(i));
    // The last stamp lies beyond those of the words: "go on" has 5 characters and ends at 8.
    sink->TextDataDone(3 + t.size(), 0);
    return S_OK;
  }
  HRESULT ToFileTime(const QWORD* stamp, FILETIME* ft) override {
    s_->Calls.push_back("ToFileTime");
    return ScriptedFileTime(*s_, base_, stamp, ft);
  }
  HRESULT AudioPause() override { s_->Calls.push_back("AudioPause"); return S_OK; }
  HRESULT AudioResume() override { s_->Calls.push_back("AudioResume"); return S_OK; }
  HRESULT AudioReset() override { s_->Calls.push_back("AudioReset"); return S_OK; }
  HRESULT Register(void* sink, const IID&, DWORD* key) override {
    // Voices give out key 7 and recognizers key 9, so the two can be told apart in the UnRegister
    // log.
    return ScriptedRegister(*s_, s_->TTSSink, sink_, sink, 7, key);
  }
  HRESULT UnRegister(DWORD key) override { return ScriptedUnRegister(*s_, s_->TTSSink, sink_, key); }
  HRESULT PitchGet(Word* v) override {
    // The attribute is a DWORD but the interface wants a Word, so the value passes through a local
    // and is then narrowed.
    DWORD d = 0;
    HRESULT hr = AttrGet(*s_, s_->TTSAttributes, "Pitch", &d);
    if (v) *v = static_cast<Word>(d);
    return hr;
  }
  HRESULT PitchSet(Word v) override { return AttrSet(*s_, s_->TTSAttributes, "Pitch", v); }
  HRESULT RealTimeGet(DWORD* v) override { return AttrGet(*s_, s_->TTSAttributes, "RealTime", v); }
  HRESULT RealTimeSet(DWORD v) override { return AttrSet(*s_, s_->TTSAttributes, "RealTime", v); }
  HRESULT SpeedGet(DWORD* v) override { return AttrGet(*s_, s_->TTSAttributes, "Speed", v); }
  HRESULT SpeedSet(DWORD v) override { return AttrSet(*s_, s_->TTSAttributes, "Speed", v); }
  HRESULT VolumeGet(DWORD* v) override { return AttrGet(*s_, s_->TTSAttributes, "Volume", v); }
  HRESULT VolumeSet(DWORD v) override { return AttrSet(*s_, s_->TTSAttributes, "Volume", v); }
  HRESULT AboutDlg(HWND p, const char* t) override { return Dlg("About", p, t); }
  HRESULT GeneralDlg(HWND p, const char* t) override { return Dlg("General", p, t); }
  HRESULT LexiconDlg(HWND p, const char* t) override { return Dlg("Lexicon", p, t); }
  HRESULT TranslateDlg(HWND p, const char* t) override { return Dlg("Translate", p, t); }
  ITTSNotifySink* Sink() const { return sink_.Get(); }
private:
  HRESULT Dlg(const char* name, HWND p, const char* t) { return ScriptedDialog(*s_, name, p, t); }
  // Shared ownership lets the script outlive the test's own pointer for as long as an engine,
  // grammar or provider needs it.
  std::shared_ptr<TScript> s_;
  ComPtr<IAudioDest> dest_;
  ComPtr<ITTSNotifySink> sink_;
  // The start time against which ToFileTime turns stamps into file times.
  QWORD base_ = 0;
};

// A loaded grammar, which logs calls and returns scripted results without looking into the
// grammar's data.
class TScriptGrammar : public TRefCounted, public ISRGramCommon, public ISRGramCFG, public ISRGramDictation, public ISRGramInsertionGUI {
public:
  TScriptGrammar(std::shared_ptr<TScript> s, SRGRMFMT format, ISRGramNotifySink* sink) : s_(std::move(s)), format_(format) {
    sink_ = ComPtr<ISRGramNotifySink>::From(sink);
    // The newest grammar takes over the script's sink, so FirePhraseFinish reaches the one loaded
    // last.
    s_->GramSink = sink;
    s_->GramOwner = this;
  }
  ~TScriptGrammar() override {
    // Ownership is compared rather than the sink, since two grammars may be given the same sink.
    // Releasing an older grammar therefore does not cut off a newer one.
    if (s_->GramOwner == this) {
      s_->GramSink = nullptr;
      s_->GramOwner = nullptr;
    }
  }
  SAPI_IUNKNOWN_IMPL
  void* QueryInterfaceImpl(const IID& iid) {
    // The low byte of the format picks the kind, and the object offers either the rule interface
    // or the dictation interface, never both.
    bool dictation = (format_ & 0xFF) == SRGRMFMT_DICTATION;
    if (iid == IID_IUnknown || iid == IID_ISRGramCommon) return static_cast<ISRGramCommon*>(this);
    if (iid == IID_ISRGramCFG && !dictation) return static_cast<ISRGramCFG*>(this);
    if (iid == IID_ISRGramDictation && dictation) return static_cast<ISRGramDictation*>(this);
    if (iid == IID_ISRGramInsertionGUI && s_->InsertionGUIOffered) return static_cast<ISRGramInsertionGUI*>(this);
    return nullptr;
  }
  HRESULT Activate(HWND w, BOOL autoPause, const char* rule) override {
    std::string r = rule ? rule : "";
    s_->Calls.push_back("Activate " + std::to_string(reinterpret_cast<std::uintptr_t>(w)) + " " + std::to_string(autoPause) + " " + r);
    // A null or empty rule means the default rule, which the script can declare missing. A named
    // rule is accepted without being looked up.
    if (r.empty() && s_->NoDefaultRule) return SRERR_INVALIDRULE;
    return S_OK;
  }
  HRESULT Archive(BOOL withResults, void* buffer, DWORD size, DWORD* needed) override {
    s_->Calls.push_back("Archive " + std::to_string(withResults) + " " + std::to_string(size));
    // Written before the size test, so a call with size 0 tells the caller how much room an
    // archive needs.
    if (needed) *needed = static_cast<DWORD>(s_->ArchiveData.size());
    if (size < s_->ArchiveData.size()) return SRERR_NOTENOUGHDATA;
    std::memcpy(buffer, s_->ArchiveData.data(), s_->ArchiveData.size());
    return S_OK;
  }
  HRESULT BookMark(QWORD t, DWORD id) override { s_->Calls.push_back("BookMark " + std::to_string(t) + " " + std::to_string(id)); return S_OK; }
  HRESULT Deactivate(const char* rule) override { s_->Calls.push_back(std::string("Deactivate ") + (rule ? rule : "")); return S_OK; }
  HRESULT DeteriorationGet(DWORD* a, DWORD* b, DWORD* c) override {
    s_->Calls.push_back("DeteriorationGet");
    *a = det_[0]; *b = det_[1]; *c = det_[2];
    return S_OK;
  }
  HRESULT DeteriorationSet(DWORD a, DWORD b, DWORD c) override {
    s_->Calls.push_back("DeteriorationSet");
    det_[0] = a; det_[1] = b; det_[2] = c;
    return S_OK;
  }
  // Unlike the engine dialogs, this one does not go through ShowEngineDialog; it returns the
  // scripted result at once.
  HRESULT TrainDlg(HWND, const char* t) override { s_->Calls.push_back(std::string("TrainDlg ") + (t ? t : "")); return s_->TrainDlgResult; }
  // Builds one block from the script's phrases: for each phrase a size, then a record per word. An
  // empty phrase list stands for an engine without this feature.
  HRESULT TrainPhrase(DWORD extent, SDATA* phrases) override {
    s_->Calls.push_back("TrainPhrase " + std::to_string(extent));
    if (s_->TrainPhrases.empty()) return E_NOTIMPL;
    std::string block;
    for (const std::string& text : s_->TrainPhrases) {
      // One phrase of one word record per word.
      std::string words;
      std::size_t at = 0;
      // The loop ends at the break after the last word. An empty phrase still gives one record
      // with an empty word, and so does each doubled space.
      while (at <= text.size()) {
        std::size_t sp = text.find(' ', at);
        std::string w = text.substr(at, sp == std::string::npos ? std::string::npos : sp - at);
        // Room for the text and its ending zero, rounded up to four: "yes" gives 4 and "open"
        // gives 8.
        DWORD n = static_cast<DWORD>((w.size() + 1 + 3) & ~3u);
        // The zero fill supplies both the ending zero and the padding.
        std::string rec(8 + n, '\0');
        DWORD size = 8 + n, num = 1;
        std::memcpy(&rec[0], &size, 4);
        std::memcpy(&rec[4], &num, 4);
        std::memcpy(&rec[8], w.data(), w.size());
        words += rec;
        if (sp == std::string::npos) break;
        at = sp + 1;
      }
      // The phrase size counts its own four bytes: "yes open" gives 4 + 12 + 16 = 32.
      DWORD psize = static_cast<DWORD>(4 + words.size());
      block.append(reinterpret_cast<const char*>(&psize), 4);
      block += words;
    }
    if (phrases) {
      phrases->pData = CoTaskMemAlloc(block.size());
      std::memcpy(phrases->pData, block.data(), block.size());
      phrases->dwSize = static_cast<DWORD>(block.size());
    }
    return S_OK;
  }
  HRESULT TrainQuery(DWORD* flags) override { s_->Calls.push_back("TrainQuery"); if (flags) *flags = 1; return s_->TrainQueryResult; }
  // Shares its scripted result with ListQuery.
  HRESULT LinkQuery(const char* n, BOOL* p) override { s_->Calls.push_back(std::string("LinkQuery ") + (n ? n : "")); if (p) *p = 1; return s_->ListQueryResult; }
  HRESULT ListAppend(const char* n, SDATA d) override { return Record("ListAppend", n, d); }
  HRESULT ListGet(const char* n, SDATA* d) override {
    s_->Calls.push_back(std::string("ListGet ") + (n ? n : ""));
    // An unknown name adds an empty list to the script and returns size 0.
    const std::string& b = s_->Lists[n ? n : ""];
    d->pData = CoTaskMemAlloc(b.size());
    std::memcpy(d->pData, b.data(), b.size());
    d->dwSize = static_cast<DWORD>(b.size());
    return S_OK;
  }
  HRESULT ListRemove(const char* n, SDATA d) override { return Record("ListRemove", n, d); }
  // The bytes are kept twice: under the list's name, where ListGet finds them, and under
  // "last:ListSet" by Record. ListAppend and ListRemove use Record alone, so they do not change
  // what ListGet returns.
  HRESULT ListSet(const char* n, SDATA d) override {
    s_->Lists[n ? n : ""] = std::string(static_cast<const char*>(d.pData), d.dwSize);
    return Record("ListSet", n, d);
  }
  HRESULT ListQuery(const char* n, BOOL* p) override { s_->Calls.push_back(std::string("ListQuery ") + (n ? n : "")); if (p) *p = 1; return s_->ListQueryResult; }
  // Both strings are joined into the log directly, so neither may be null.
  HRESULT Context(const char* a, const char* b) override { s_->Calls.push_back(std::string("Context ") + a + "|" + b); return s_->DictationError; }
  HRESULT Hint(const char* h) override { s_->Calls.push_back(std::string("Hint ") + h); return s_->DictationError; }
  HRESULT Words(const char* w) override {
    // The words come as zero-ended strings in a row, closed by an empty one; red and blue are
    // logged as "Words red,blue,".
    std::string all;
    if (w)
      for (const char* p = w; *p; p += std::strlen(p) + 1) all += std::string(p) + ",";
    s_->Calls.push_back("Words " + all);
    return s_->DictationError;
  }
  HRESULT Hide() override { s_->Calls.push_back("Hide"); return S_OK; }
  HRESULT Move(SRRECT r) override { s_->Calls.push_back("Move " + std::to_string(r.left)); return S_OK; }
  HRESULT Show(HWND) override { s_->Calls.push_back("Show"); return S_OK; }
private:
  HRESULT Record(const char* what, const char* n, SDATA d) {
    s_->Calls.push_back(std::string(what) + " " + (n ? n : "") + " " + std::to_string(d.dwSize));
    // The raw bytes go into the same map as the lists, under a "last:" key, so a test can inspect
    // the latest data of each operation. A real list should not use such a name.
    s_->Lists[std::string("last:") + what] = std::string(static_cast<const char*>(d.pData), d.dwSize);
    return S_OK;
  }
  std::shared_ptr<TScript> s_;
  SRGRMFMT format_;
  ComPtr<ISRGramNotifySink> sink_;
  // Held only so that DeteriorationGet returns what DeteriorationSet last stored.
  DWORD det_[3] = {0, 0, 0};
};

// The scripted recognizer. It hears nothing by itself: recognition events come from the script's
// Fire methods, phrases through the grammar's sink and sounds through the engine's.
class TScriptSR : public TRefCounted, public ISRCentral, public ISRAttributes, public ISRDialogs, public ISRSpeaker, public TScriptLexicon {
public:
  TScriptSR(std::shared_ptr<TScript> s) : TScriptLexicon(*s), s_(std::move(s)) { ++s_->Engines; base_ = detail::FileTimeNow(); }
  ~TScriptSR() override {
    --s_->Engines;
    // Same rule as in the voice's destructor: clear the script's pointer only while it is still
    // this engine's sink.
    if (s_->SRSink == sink_.Get()) s_->SRSink = nullptr;
  }
  SAPI_IUNKNOWN_IMPL
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_ISRCentral) return static_cast<ISRCentral*>(this);
    if (iid == IID_ISRAttributes && s_->AttributesOffered) return static_cast<ISRAttributes*>(this);
    if (iid == IID_ISRDialogs && s_->DialogsOffered) return static_cast<ISRDialogs*>(this);
    if (iid == IID_ISRSpeaker && s_->SpeakerOffered) return static_cast<ISRSpeaker*>(this);
    if (iid == IID_ILexPronounce && s_->LexiconOffered) return static_cast<ILexPronounce*>(this);
    return nullptr;
  }
  HRESULT ModeGet(SRMODEINFO* m) override { if (m) *m = s_->SRModes.front(); return S_OK; }
  HRESULT GrammarLoad(SRGRMFMT format, SDATA data, void* sink, const IID&, IUnknown** grammar) override {
    s_->Calls.push_back("GrammarLoad " + std::to_string(format) + " " + std::to_string(data.dwSize));
    // The bytes are copied, so a test can examine the grammar after the caller has freed its data.
    s_->LastGrammar.assign(static_cast<const char*>(data.pData), data.dwSize);
    s_->LastFormat = format;
    *grammar = static_cast<ISRGramCommon*>(new TScriptGrammar(s_, format, static_cast<ISRGramNotifySink*>(sink)));
    return S_OK;
  }
  HRESULT Pause() override { s_->Calls.push_back("Pause"); return S_OK; }
  HRESULT PosnGet(QWORD* p) override { s_->Calls.push_back("PosnGet"); if (p) *p = s_->Position; return S_OK; }
  HRESULT Resume() override { s_->Calls.push_back("Resume"); return S_OK; }
  HRESULT ToFileTime(const QWORD* stamp, FILETIME* ft) override {
    return ScriptedFileTime(*s_, base_, stamp, ft);
  }
  HRESULT Register(void* sink, const IID&, DWORD* key) override {
    return ScriptedRegister(*s_, s_->SRSink, sink_, sink, 9, key);
  }
  HRESULT UnRegister(DWORD key) override { return ScriptedUnRegister(*s_, s_->SRSink, sink_, key); }
  HRESULT AutoGainEnableGet(DWORD* v) override { return AttrGet(*s_, s_->SRAttributes, "AutoGainEnable", v); }
  HRESULT AutoGainEnableSet(DWORD v) override { return AttrSet(*s_, s_->SRAttributes, "AutoGainEnable", v); }
  HRESULT EchoGet(BOOL* v) override {
    DWORD d = 0;
    HRESULT hr = AttrGet(*s_, s_->SRAttributes, "Echo", &d);
    // Any value other than zero is reported as 1, matching what EchoSet stores.
    if (v) *v = d ? 1 : 0;
    return hr;
  }
  HRESULT EchoSet(BOOL v) override { return AttrSet(*s_, s_->SRAttributes, "Echo", v ? 1 : 0); }
  HRESULT EnergyFloorGet(Word* v) override {
    DWORD d = 0;
    HRESULT hr = AttrGet(*s_, s_->SRAttributes, "EnergyFloor", &d);
    if (v) *v = static_cast<Word>(d);
    return hr;
  }
  HRESULT EnergyFloorSet(Word v) override { return AttrSet(*s_, s_->SRAttributes, "EnergyFloor", v); }
  HRESULT MicrophoneGet(char* b, DWORD n, DWORD* need) override { return NameGet(*s_, s_->SRAttributes, "Microphone", b, n, need); }
  HRESULT MicrophoneSet(const char* v) override { return NameSet(*s_, s_->SRAttributes, "Microphone", v); }
  HRESULT RealTimeGet(DWORD* v) override { return AttrGet(*s_, s_->SRAttributes, "RealTime", v); }
  HRESULT RealTimeSet(DWORD v) override { return AttrSet(*s_, s_->SRAttributes, "RealTime", v); }
  HRESULT SpeakerGet(char* b, DWORD n, DWORD* need) override { return NameGet(*s_, s_->SRAttributes, "Speaker", b, n, need); }
  HRESULT SpeakerSet(const char* v) override { return NameSet(*s_, s_->SRAttributes, "Speaker", v); }
  // Logged as "TimeOutIncompleteGet" and "TimeOutCompleteGet", in that order; searching the log
  // for "TimeOutGet" finds nothing.
  HRESULT TimeOutGet(DWORD* inc, DWORD* comp) override {
    AttrGet(*s_, s_->SRAttributes, "TimeOutIncomplete", inc);
    return AttrGet(*s_, s_->SRAttributes, "TimeOutComplete", comp);
  }
  HRESULT TimeOutSet(DWORD inc, DWORD comp) override {
    HRESULT hr = AttrSet(*s_, s_->SRAttributes, "TimeOutIncomplete", inc);
    // If the first value is refused, the second is neither logged nor changed. With the starting
    // limits, TimeOutSet(50, 9000) stores 100 and 5000.
    if (hr != S_OK) return hr;
    return AttrSet(*s_, s_->SRAttributes, "TimeOutComplete", comp);
  }
  HRESULT ThresholdGet(DWORD* v) override { return AttrGet(*s_, s_->SRAttributes, "Threshold", v); }
  HRESULT ThresholdSet(DWORD v) override { return AttrSet(*s_, s_->SRAttributes, "Threshold", v); }
  HRESULT AboutDlg(HWND p, const char* t) override { return Dlg("About", p, t); }
  HRESULT GeneralDlg(HWND p, const char* t) override { return Dlg("General", p, t); }
  HRESULT LexiconDlg(HWND p, const char* t) override { return Dlg("Lexicon", p, t); }
  HRESULT TrainMicDlg(HWND p, const char* t) override { return Dlg("TrainMic", p, t); }
  HRESULT TrainGeneralDlg(HWND p, const char* t) override { return Dlg("TrainGeneral", p, t); }
  HRESULT Delete(const char* n) override { s_->Calls.push_back(std::string("SpeakerDelete ") + n); return S_OK; }
  // Hands out a copy of the script's speaker block in task memory, which the caller frees; both
  // pointers must be valid.
  HRESULT Enum(char** names, DWORD* size) override {
    s_->Calls.push_back("SpeakerEnum");
    *names = static_cast<char*>(CoTaskMemAlloc(s_->SpeakerBlock.size()));
    std::memcpy(*names, s_->SpeakerBlock.data(), s_->SpeakerBlock.size());
    *size = static_cast<DWORD>(s_->SpeakerBlock.size());
    return S_OK;
  }
  HRESULT Merge(const char* n, void*, DWORD size) override { s_->Calls.push_back(std::string("SpeakerMerge ") + n + " " + std::to_string(size)); return S_OK; }
  HRESULT New(const char* n) override { s_->Calls.push_back(std::string("SpeakerNew ") + n); return S_OK; }
  // Reads the same text as SpeakerGet and is logged under that name too. SpeakerSet changes the
  // answer; Select does not.
  HRESULT Query(char* b, DWORD n, DWORD* need) override { return NameGet(*s_, s_->SRAttributes, "Speaker", b, n, need); }
  // Gives the same four bytes for any speaker name, without an ending zero, so the caller must use
  // the size.
  HRESULT Read(const char* n, void** data, DWORD* size) override {
    s_->Calls.push_back(std::string("SpeakerRead ") + n);
    *data = CoTaskMemAlloc(4);
    std::memcpy(*data, "PROF", 4);
    *size = 4;
    return S_OK;
  }
  HRESULT Revert(const char* n) override { s_->Calls.push_back(std::string("SpeakerRevert ") + n); return S_OK; }
  HRESULT Select(const char* n, BOOL lock) override { s_->Calls.push_back(std::string("SpeakerSelect ") + n + " " + std::to_string(lock)); return S_OK; }
  HRESULT Write(const char* n, void*, DWORD size) override { s_->Calls.push_back(std::string("SpeakerWrite ") + n + " " + std::to_string(size)); return S_OK; }
private:
  HRESULT Dlg(const char* name, HWND p, const char* t) { return ScriptedDialog(*s_, name, p, t); }
  std::shared_ptr<TScript> s_;
  ComPtr<ISRNotifySink> sink_;
  QWORD base_ = 0;
};

class TScriptTTSProvider : public TTTSProvider {
public:
  explicit TScriptTTSProvider(std::shared_ptr<TScript> s) : s_(std::move(s)) {}
  std::vector<TTSMODEINFO> Modes() override { return s_->TTSModes; }
  HRESULT EnumError() override { return s_->EnumError; }
  // The mode id is not looked at: any id gives an engine. On a scripted error no engine is made
  // and the output pointer stays untouched.
  HRESULT Select(const GUID&, IUnknown* audio, ITTSCentral** central) override {
    s_->Calls.push_back("Select");
    if (s_->SelectError != S_OK) return s_->SelectError;
    *central = new TScriptTTS(s_, audio);
    return S_OK;
  }
private:
  std::shared_ptr<TScript> s_;
};

// Mirrors the voice provider, and logs the same "Select", so with one script behind both providers
// the count covers voices and recognizers together.
class TScriptSRProvider : public TSRProvider {
public:
  explicit TScriptSRProvider(std::shared_ptr<TScript> s) : s_(std::move(s)) {}
  std::vector<SRMODEINFO> Modes() override { return s_->SRModes; }
  HRESULT EnumError() override { return s_->EnumError; }
  // The audio object is not passed on, since the scripted recognizer takes no sound.
  HRESULT Select(const GUID&, IUnknown*, ISRCentral** central) override {
    s_->Calls.push_back("Select");
    if (s_->SelectError != S_OK) return s_->SelectError;
    *central = new TScriptSR(s_);
    return S_OK;
  }
private:
  std::shared_ptr<TScript> s_;
};
}  // namespace

// Does nothing when no grammar with a sink is alive.
void TScript::FirePhraseFinish(const std::vector<std::string>& words, DWORD flags) {
  auto* sink = static_cast<ISRGramNotifySink*>(GramSink);
  if (!sink) return;
  // The block lives only until this method returns, so a sink must copy any words it wants to
  // keep.
  std::string block = detail::PhraseBlock(words);
  // The start comes first and carries the same stamp, 10, as the finish that follows.
  sink->PhraseStart(10);
  sink->PhraseFinish(flags, 10, 20, reinterpret_cast<PSRPHRASE>(block.data()), nullptr);
}

void TScript::FireSRSound(QWORD begin, QWORD end) {
  // The cast back is valid because registration stored the pointer as the same sink type.
  if (SRSink) static_cast<ISRNotifySink*>(SRSink)->Sound(begin, end);
}

// Only the mouth data comes from the caller; the other arguments are fixed, so a test can compare
// them exactly.
void TScript::FireTTSVisual(const TTSMOUTH& mouth) {
  if (TTSSink) static_cast<ITTSNotifySink*>(TTSSink)->Visual(5, 'a', 'A', 0, &mouth);
}

void TScript::FireTTSAttribChanged(DWORD attribute) {
  if (TTSSink) static_cast<ITTSNotifySink*>(TTSSink)->AttribChanged(attribute);
}

// Each call makes a new provider on the given script. A test should keep its own copy of the
// pointer to set answers and read the log later.
std::shared_ptr<TTTSProvider> ScriptTTSProvider(std::shared_ptr<TScript> script) {
  return std::make_shared<TScriptTTSProvider>(std::move(script));
}

std::shared_ptr<TSRProvider> ScriptSRProvider(std::shared_ptr<TScript> script) {
  return std::make_shared<TScriptSRProvider>(std::move(script));
}

}  // namespace sapi
