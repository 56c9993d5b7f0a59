// Recognition over pocketsphinx. The rules of the loaded grammars are turned into one JSGF
// grammar for the decoder, rebuilt when rules are activated or deactivated, and after lists
// changed when the decoder next hears audio (a list filled a word at a time is built once);
// words missing from the dictionary get their pronunciation from the engine's lexicon. The
// audio heard on the input device is decoded when the application calls ProcessSpeechInput,
// which raises the utterance, sound, phrase start, hypothesis and phrase-finish notifications.
// The acoustic model is loaded when an engine is selected, never when modes are enumerated.
#ifdef SAPI_HAVE_POCKETSPHINX
#include "Internal.h"

#include <sapi/GrammarFile.h>

#include <pocketsphinx.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_set>

namespace sapi {
namespace {
// The model directory is fixed at build time. Select and PocketsphinxProvider both append the same
// subpaths to it, so a change to the layout must be made in both.
const std::string kModel = SAPI_PS_MODEL_DIR;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Builds the one mode this engine offers. Modes, ModeGet and Select all call it, so the mode that
// is listed, reported and accepted stays the same.
SRMODEINFO SphinxMode() {
  SRMODEINFO m;
  // Zeroed first so that the fields not set below read as zero instead of stack contents.
  std::memset(&m, 0, sizeof m);
  m.gEngineID = GUID{0x5F100001, 0x5F10, 0x4E47, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x52}};
  m.gModeID = GUID{0x5F100002, 0x5F10, 0x4E47, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x52}};
  detail::CopyName(m.szMfgName, sizeof m.szMfgName, "CMU Sphinx");
  detail::CopyName(m.szProductName, sizeof m.szProductName, "pocketsphinx");
  detail::CopyName(m.szModeName, sizeof m.szModeName, "PocketSphinx US English");
  m.language.LanguageID = 0x0409;
  detail::CopyName(m.language.szDialect, sizeof m.language.szDialect, "en-us");
  m.dwSequencing = SRSEQUENCE_CONTINUOUS;
  m.dwMaxWordsVocab = 130000;
  m.dwMaxWordsState = 1000;
  m.dwGrammars = SRGRAMMAR_CFG;
  m.dwInterfaces = SRI_ILEXPRONOUNCE | SRI_ISRATTRIBUTES | SRI_ISRCENTRAL | SRI_ISRDIALOGS | SRI_ISRGRAMCOMMON |
                   SRI_ISRGRAMCFG | SRI_ISRESBASIC;
  return m;
}


// The result object of a phrase.
class TSphinxResult : public TRefCounted, public ISRResBasic {
public:
  TSphinxResult(std::string phrase, QWORD b, QWORD e) : phrase_(std::move(phrase)), begin_(b), end_(e) {}
  SAPI_IUNKNOWN_IMPL
  void* QueryInterfaceImpl(const IID& iid) {
    // COM wants the same IUnknown pointer on each query, so both IIDs go through the ISRResBasic
    // base.
    if (iid == IID_IUnknown || iid == IID_ISRResBasic) return static_cast<ISRResBasic*>(this);
    return nullptr;
  }
  // Only the best phrase exists, so any rank but 0 is refused. The needed size is stored before
  // the buffer is checked, which lets a caller ask with a null buffer, get E_BUFFERTOOSMALL and
  // call again with enough room.
  HRESULT PhraseGet(DWORD rank, PSRPHRASE phrase, DWORD size, DWORD* needed) override {
    if (rank != 0) return E_INVALIDARG;
    if (needed) *needed = static_cast<DWORD>(phrase_.size());
    if (!phrase || size < phrase_.size()) return E_BUFFERTOOSMALL;
    std::memcpy(phrase, phrase_.data(), phrase_.size());
    return S_OK;
  }
  HRESULT TimeGet(QWORD* b, QWORD* e) override {
    if (b) *b = begin_;
    if (e) *e = end_;
    return S_OK;
  }
private:
  std::string phrase_;
  QWORD begin_, end_;
};

class TSphinxSR;

// Holds the parsed rules, the names of the active ones and the words of the lists. It decodes
// nothing itself: it hands the engine its JSGF text and vocabulary, and has the engine rebuild
// when a rule's state changes, or marks it stale when a list does.
class TSphinxGrammar : public TRefCounted, public ISRGramCommon, public ISRGramCFG {
public:
  TSphinxGrammar(TSphinxSR* engine, TGrammarFileInfo info, ISRGramNotifySink* sink);
  ~TSphinxGrammar() override;
  SAPI_IUNKNOWN_IMPL
  void* QueryInterfaceImpl(const IID& iid) {
    // Two bases each carry an IUnknown. The ISRGramCommon one is used here and in GrammarLoad, so
    // identity comparisons between the pointers hold.
    if (iid == IID_IUnknown || iid == IID_ISRGramCommon) return static_cast<ISRGramCommon*>(this);
    if (iid == IID_ISRGramCFG) return static_cast<ISRGramCFG*>(this);
    return nullptr;
  }
  HRESULT Activate(HWND, BOOL, const char* rule) override;
  // Gives back the grammar exactly as it was loaded. Active rules and words put into lists since
  // then are not part of it.
  HRESULT Archive(BOOL, void* buffer, DWORD size, DWORD* needed) override {
    if (needed) *needed = static_cast<DWORD>(source_.size());
    if (size < source_.size()) return SRERR_NOTENOUGHDATA;
    std::memcpy(buffer, source_.data(), source_.size());
    return S_OK;
  }
  HRESULT BookMark(QWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT Deactivate(const char* rule) override;
  HRESULT DeteriorationGet(DWORD*, DWORD*, DWORD*) override { return E_NOTIMPL; }
  HRESULT DeteriorationSet(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT TrainDlg(HWND, const char*) override { return E_NOTIMPL; }
  HRESULT TrainPhrase(DWORD, SDATA*) override { return E_NOTIMPL; }
  HRESULT TrainQuery(DWORD*) override { return E_NOTIMPL; }
  HRESULT LinkQuery(const char*, BOOL*) override { return E_NOTIMPL; }
  HRESULT ListAppend(const char* list, SDATA words) override;
  HRESULT ListGet(const char* list, SDATA* words) override;
  HRESULT ListRemove(const char* list, SDATA words) override;
  HRESULT ListSet(const char* list, SDATA words) override;
  // Reports whether the grammar declares the list, so a declared list that is still empty counts
  // as present.
  HRESULT ListQuery(const char* list, BOOL* present) override {
    if (!list || !*list) return E_NOTIMPL;
    if (present) *present = lists_.count(list) ? 1 : 0;
    return S_OK;
  }

  // The JSGF text of this grammar's active rules: rule definitions prefixed with the
  // grammar's number; the top alternative is returned in `top` (empty: nothing active).
  std::string Jsgf(int number, std::string& top) const;
  std::set<std::string> Vocabulary() const;
  ISRGramNotifySink* Sink() const { return sink_.Get(); }
  bool Active() const { return !active_.empty(); }
  // Called from the engine's destructor. Afterwards the methods that need the engine test for
  // null, and the grammar's destructor neither forgets nor releases it.
  void Detach() { engine_ = nullptr; }
  std::string Source() const { return source_; }
  void SetSource(std::string s) { source_ = std::move(s); }
private:
  static bool ParseWords(SDATA block, std::vector<std::string>& words);
  // Whether the engine can say every word, for a grammar with active rules (its list then
  // refuses, unchanged, a word the decoder could not be given).
  bool Pronounceable(const std::vector<std::string>& words) const;
  // Tells the engine that its grammar must be built again before it next hears audio.
  HRESULT ListsChanged();
  // Holds a counted reference, taken by hand in the constructor and given back in the destructor;
  // null once detached.
  TSphinxSR* engine_;
  TGrammarFileInfo info_;
  // Names of exported rules only, since Activate refuses others. Empty means the grammar adds
  // nothing to the decoder.
  std::set<std::string> active_;
  // A list's words in their order, with the set of the words it holds: appending a word
  // looks it up instead of walking the list, so a list filled a word at a time grows linearly.
  struct TListWords {
    std::vector<std::string> Words;
    std::unordered_set<std::string> Held;
  };
  // Its keys are fixed by the constructor from the lists the grammar file declares. The list
  // methods check the name before using operator[], which would otherwise add an undeclared list.
  std::map<std::string, TListWords> lists_;
  ComPtr<ISRGramNotifySink> sink_;
  std::string source_;
};

// One object serves as engine, attribute store and lexicon around a single decoder, which it owns
// and frees. Control comes in two ways: the application's calls on the interfaces and grammars,
// and the input processor, which runs Process to pull audio and notify the sinks.
class TSphinxSR : public TRefCounted, public ISRCentral, public ISRAttributes, public ISRDialogs, public ILexPronounce {
public:
  TSphinxSR(ps_decoder_t* ps, IUnknown* audio) : ps_(ps) {
    // Without an audio object, or with one that lacks IAudioSource, source_ stays null and Process
    // hears nothing; grammars and the lexicon still work.
    if (audio) audio->QueryInterface(IID_IAudioSource, source_.PutVoid());
    base_ = detail::FileTimeNow();
    // Registered last, when the members Process reads are set. The callback holds a bare pointer
    // to this object, so the destructor has to remove it.
    input_ = detail::AddInputProcessor([this] { return Process(); });
  }
  ~TSphinxSR() override {
    // Goes first, so that no Process call can be started from the registration while the decoder
    // is being freed.
    detail::RemoveInputProcessor(input_);
    for (TSphinxGrammar* g : grammars_) g->Detach();
    ps_free(ps_);
  }
  SAPI_IUNKNOWN_IMPL
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_ISRCentral) return static_cast<ISRCentral*>(this);
    if (iid == IID_ISRAttributes) return static_cast<ISRAttributes*>(this);
    if (iid == IID_ISRDialogs) return static_cast<ISRDialogs*>(this);
    if (iid == IID_ILexPronounce) return static_cast<ILexPronounce*>(this);
    return nullptr;
  }
  HRESULT ModeGet(SRMODEINFO* m) override { if (!m) return E_POINTER; *m = SphinxMode(); return S_OK; }
  // Loading only parses and stores the grammar. Nothing reaches the decoder until a rule is
  // activated, so an unpronounceable word shows up in Activate and not here.
  HRESULT GrammarLoad(SRGRMFMT format, SDATA data, void* sink, const IID& iid, IUnknown** grammar) override {
    if (!grammar) return E_POINTER;
    *grammar = nullptr;
    // Only the low byte tells the format; higher bits are ignored.
    if ((format & 0xFF) != SRGRMFMT_CFG) return SRERR_GRAMMARWRONGTYPE;
    if (iid != IID_ISRGramNotifySink) return E_NOINTERFACE;
    TGrammarFileInfo info;
    if (!ReadGrammarFile(data.pData, data.dwSize, info, nullptr) || info.Rules.empty()) return SRERR_GRAMMARERROR;
    auto* g = new TSphinxGrammar(this, std::move(info), static_cast<ISRGramNotifySink*>(sink));
    // The bytes are copied with their length, so zero bytes inside the binary grammar survive and
    // the caller may free its block.
    g->SetSource(std::string(static_cast<const char*>(data.pData), data.dwSize));
    grammars_.push_back(g);
    *grammar = static_cast<ISRGramCommon*>(g);
    return S_OK;
  }
  // Pauses nest: after two Pause calls it takes two Resume calls before audio is decoded again. A
  // Resume without a matching Pause gives E_UNEXPECTED.
  HRESULT Pause() override { ++paused_; return S_OK; }
  HRESULT PosnGet(QWORD* p) override { if (!p) return E_POINTER; *p = Stamp(heard_); return S_OK; }
  HRESULT Resume() override { if (paused_ == 0) return E_UNEXPECTED; --paused_; return S_OK; }
  HRESULT ToFileTime(const QWORD* stamp, FILETIME* ft) override { return detail::FileTimeOf(base_, stamp, ft); }
  HRESULT Register(void* sink, const IID& iid, DWORD* key) override {
    if (!sink || iid != IID_ISRNotifySink) return E_INVALIDARG;
    // Keys start at 1 and count upward, so a key given up through UnRegister is not handed out
    // again to a later sink.
    sinks_[nextKey_] = ComPtr<ISRNotifySink>::From(static_cast<ISRNotifySink*>(sink));
    if (key) *key = nextKey_;
    ++nextKey_;
    return S_OK;
  }
  HRESULT UnRegister(DWORD key) override { return sinks_.erase(key) ? S_OK : SRERR_INVALIDKEY; }
  // The decoder has no such controls.
  HRESULT AutoGainEnableGet(DWORD* v) override { if (v) *v = 0; return S_OK; }
  HRESULT AutoGainEnableSet(DWORD) override { return E_NOTIMPL; }
  HRESULT EchoGet(BOOL* v) override { if (v) *v = 0; return S_OK; }
  HRESULT EchoSet(BOOL) override { return E_NOTIMPL; }
  HRESULT EnergyFloorGet(Word* v) override { if (v) *v = 0; return S_OK; }
  HRESULT EnergyFloorSet(Word) override { return E_NOTIMPL; }
  HRESULT MicrophoneGet(char* b, DWORD n, DWORD* need) override { return Name("", b, n, need); }
  HRESULT MicrophoneSet(const char*) override { return E_NOTIMPL; }
  HRESULT RealTimeGet(DWORD* v) override { if (v) *v = 100; return S_OK; }
  HRESULT RealTimeSet(DWORD) override { return E_NOTIMPL; }
  HRESULT SpeakerGet(char* b, DWORD n, DWORD* need) override { return Name("", b, n, need); }
  HRESULT SpeakerSet(const char*) override { return E_NOTIMPL; }
  HRESULT TimeOutGet(DWORD* inc, DWORD* comp) override { if (inc) *inc = 0; if (comp) *comp = 0; return S_OK; }
  HRESULT TimeOutSet(DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT ThresholdGet(DWORD* v) override { if (v) *v = 0; return S_OK; }
  HRESULT ThresholdSet(DWORD) override { return E_NOTIMPL; }
  HRESULT AboutDlg(HWND p, const char* t) override { return ShowEngineDialog("pocketsphinx", "About", p, t); }
  HRESULT GeneralDlg(HWND p, const char* t) override { return ShowEngineDialog("pocketsphinx", "General", p, t); }
  HRESULT LexiconDlg(HWND p, const char* t) override { return ShowEngineDialog("pocketsphinx", "Lexicon", p, t); }
  HRESULT TrainMicDlg(HWND, const char*) override { return E_NOTIMPL; }
  HRESULT TrainGeneralDlg(HWND, const char*) override { return E_NOTIMPL; }
  // The lexicon: engine phonemes are the model's phones ("HH AH L OW").
  HRESULT Add(VOICECHARSET cs, const char* text, const char* pron, VOICEPARTOFSPEECH pos, void*, DWORD) override {
    if (cs != CHARSET_ENGINEPHONETIC) return LEXERR_INVALIDPRONCHAR;
    if (!text || !*text || std::strchr(text, ' ')) return LEXERR_INVALIDTEXTCHAR;
    if (!pron || !*pron) return LEXERR_INVALIDPRONCHAR;
    std::string word = Lower(text);
    if (lexicon_.count(word)) return LEXERR_ALREADYINLEX;
    lexicon_[word] = {pron, pos};
    return S_OK;
  }
  // The application's lexicon is asked before the decoder's dictionary, so an added word hides the
  // dictionary's own entry. Only sense 0 exists.
  HRESULT Get(VOICECHARSET, const char* text, Word sense, char* pron, DWORD size, DWORD* needed, VOICEPARTOFSPEECH* pos,
              void*, DWORD, DWORD* engNeeded) override {
    if (!text) return LEXERR_INVALIDTEXTCHAR;
    if (sense != 0) return LEXERR_INVALIDSENSE;
    std::string p;
    auto it = lexicon_.find(Lower(text));
    if (it != lexicon_.end()) {
      p = it->second.first;
      if (pos) *pos = it->second.second;
    } else {
      char* found = ps_lookup_word(ps_, Lower(text).c_str());
      if (!found) return LEXERR_NOTINLEX;
      p = found;
      // The lookup returns a string allocated by the decoder library, which has to be freed with
      // the library's own function.
      ckd_free(found);
      if (pos) *pos = VPS_UNKNOWN;
    }
    if (needed) *needed = static_cast<DWORD>(p.size());
    if (engNeeded) *engNeeded = 0;
    // A zero size with a null buffer is a plain size query and succeeds, after the needed length
    // was stored above.
    if (size == 0 && !pron) return S_OK;
    if (!pron || size < p.size()) return LEXERR_PRNBUFTOOSMALL;
    std::memcpy(pron, p.data(), p.size());
    return S_OK;
  }
  HRESULT Remove(VOICECHARSET, const char* text, Word) override {
    return text && lexicon_.erase(Lower(text)) ? S_OK : LEXERR_NOTINLEX;
  }

  // Called from the grammar's destructor. The list holds bare pointers, so the entry has to go
  // before the memory does; the rebuild is put off until audio is next heard, and then drops the
  // grammar's rules.
  void Forget(TSphinxGrammar* g) {
    grammars_.erase(std::remove(grammars_.begin(), grammars_.end(), g), grammars_.end());
    stale_ = true;
  }
  // A list changed: the decoder's grammar is built again before it next hears audio.
  void ListsChanged() { stale_ = true; }
  // Whether the decoder can say a word: its dictionary has it, or the lexicon gives it.
  bool Pronounceable(const std::string& word) {
    if (lexicon_.count(word)) return true;
    char* found = ps_lookup_word(ps_, word.c_str());
    if (!found) return false;
    ckd_free(found);
    return true;
  }
  // Builds the decoder's grammar from the active rules of every grammar.
  HRESULT Rebuild() {
    // Cleared before the sinks can run: a list changed from a callback in EndUtterance marks the
    // grammar stale again and is not lost.
    stale_ = false;
    // An open utterance was decoded with the old rules, so its result is fetched and reported
    // before the search is replaced.
    if (inUtterance_) EndUtterance();
    std::string defs, top;
    int n = 0;
    for (TSphinxGrammar* g : grammars_) {
      std::string t;
      // The number goes up for inactive grammars too, so a prefix follows the position in the list
      // and two grammars with equal rule names do not clash.
      defs += g->Jsgf(n++, t);
      if (!t.empty()) top += (top.empty() ? "" : " | ") + t;
    }
    // Stays false on each early return below. Process then still reads audio but decodes none,
    // whether no rule is active or the build failed.
    searchReady_ = false;
    if (top.empty()) return S_OK;
    // Words the dictionary lacks take their pronunciation from the lexicon; only the words
    // of grammars with active rules reach the decoder.
    for (TSphinxGrammar* g : grammars_) {
      if (!g->Active()) continue;
      for (const std::string& w : g->Vocabulary()) {
        // A word added by an earlier rebuild is found here and not added twice.
        char* found = ps_lookup_word(ps_, w.c_str());
        if (found) {
          ckd_free(found);
          continue;
        }
        auto it = lexicon_.find(w);
        if (it == lexicon_.end()) return SRERR_BAD_WORD;
        // Must come before the JSGF is set, because the decoder looks up the grammar's words in
        // its dictionary when it builds the search.
        if (ps_add_word(ps_, w.c_str(), it->second.first.c_str(), 1) < 0) return SRERR_BAD_PRONUNCIATION;
      }
    }
    std::string jsgf = "#JSGF V1.0;\ngrammar collection;\npublic <top> = " + top + ";\n" + defs;
    if (ps_set_jsgf_string(ps_, "collection", jsgf.c_str()) != 0) return SRERR_GRAMMARERROR;
    if (ps_set_search(ps_, "collection") != 0) return SRERR_GRAMMARERROR;
    searchReady_ = true;
    return S_OK;
  }

private:
  // Here the size counts the closing zero, unlike the phrase and pronunciation sizes: an empty
  // name needs a buffer of 1.
  HRESULT Name(const std::string& v, char* b, DWORD n, DWORD* need) {
    if (need) *need = static_cast<DWORD>(v.size() + 1);
    if (!b || n < v.size() + 1) return E_BUFFERTOOSMALL;
    std::memcpy(b, v.c_str(), v.size() + 1);
    return S_OK;
  }
  // Turns a sample count at 16000 per second into 100-nanosecond units: 1600 samples give 1600 *
  // 10000000 / 16000 = 1000000, a tenth of a second. The multiplication comes first so the
  // division does not lose the fraction.
  static QWORD Stamp(std::size_t samples) { return static_cast<QWORD>(samples) * 10000000ull / 16000; }
  template <class F>
  void EachSink(F f) {
    // Calls go to a counted copy, so a sink may register or unregister during its own notification
    // without upsetting the loop or being freed in it.
    std::vector<ComPtr<ISRNotifySink>> s;
    for (auto& [k, v] : sinks_) s.push_back(v);
    for (auto& x : s) f(x.Get());
  }
  // Splits the decoder's current best text at spaces, skipping empty pieces. No hypothesis gives
  // an empty vector, which callers treat as nothing recognized. The decoder owns the returned
  // text, so it is copied before use.
  std::vector<std::string> Hypothesis() {
    std::vector<std::string> words;
    int32 score = 0;
    const char* hyp = ps_get_hyp(ps_, &score);
    if (!hyp) return words;
    std::string h = hyp, cur;
    for (char c : h) {
      if (c == ' ') {
        if (!cur.empty()) words.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(c);
      }
    }
    if (!cur.empty()) words.push_back(cur);
    return words;
  }
  // Closes the decoder's utterance and reports it: first UtteranceEnd and Sound to the engine
  // sinks, then PhraseFinish to each grammar that has a sink. It does not start the next
  // utterance; Process does that after the call.
  void EndUtterance() {
    ps_end_utt(ps_);
    inUtterance_ = false;
    QWORD b = Stamp(uttBegin_), e = Stamp(heard_);
    // Read after ps_end_utt, which finishes the search, and before a new utterance is started,
    // which would discard the result.
    std::vector<std::string> words = Hypothesis();
    EachSink([&](ISRNotifySink* s) { s->UtteranceEnd(b, e); });
    EachSink([&](ISRNotifySink* s) { s->Sound(b, e); });
    std::string phrase = detail::PhraseBlock(words);
    ComPtr<IUnknown> result = ComPtr<IUnknown>::Attach(static_cast<ISRResBasic*>(new TSphinxResult(phrase, b, e)));
    // The grammar whose vocabulary holds the words gets the phrase as its own; the others
    // hear that a phrase was finished elsewhere.
    bool claimed = false;
    std::vector<TSphinxGrammar*> gs = grammars_;
    for (TSphinxGrammar* g : gs) {
      if (!g->Sink()) continue;
      std::set<std::string> vocab = g->Vocabulary();
      // At most one grammar claims a phrase, the first in load order that knows all its words. For
      // "open file", a grammar knowing only "open" and "door" gets RECOGNIZED without a result; a
      // later one knowing both words gets THISGRAMMAR and the result object.
      bool mine = !claimed && !words.empty() &&
                  std::all_of(words.begin(), words.end(), [&](const std::string& w) { return vocab.count(w) > 0; });
      claimed |= mine;
      // With no words heard the flags are 0, but PhraseFinish is still sent, so a sink that got
      // PhraseStart also gets its end.
      DWORD flags = words.empty() ? 0 : (ISRNOTEFIN_RECOGNIZED | (mine ? ISRNOTEFIN_THISGRAMMAR : 0));
      // Holds the sink for the length of the call, in case the callback drops the last other
      // reference to it.
      ComPtr<ISRGramNotifySink> keep = ComPtr<ISRGramNotifySink>::From(g->Sink());
      keep->PhraseFinish(flags, b, e, reinterpret_cast<PSRPHRASE>(&phrase[0]), mine ? result.Get() : nullptr);
    }
  }
  // Drains the audio source in blocks of up to 1600 samples and follows the decoder's speech flag:
  // silence to speech begins an utterance, speech to silence ends it. Returns the number of
  // samples read, including those read while paused.
  long Process() {
    if (!source_) return 0;
    // The result is not needed here: a failed build leaves searchReady_ false, and the loop below
    // then only counts the audio.
    if (stale_) Rebuild();
    long total = 0;
    std::int16_t buffer[1600];
    while (true) {
      DWORD got = 0;
      if (FAILED(source_->DataGet(buffer, 1600, &got)) || got == 0) break;
      total += static_cast<long>(got);
      std::size_t startSample = heard_;
      // Counted before the pause test, so positions and time stamps keep pace with the audio even
      // while nothing is decoded.
      heard_ += got;
      if (paused_ || !searchReady_) continue;
      if (!started_) {
        ps_start_utt(ps_);
        started_ = true;
      }
      ps_process_raw(ps_, buffer, got, FALSE, FALSE);
      bool speech = ps_get_in_speech(ps_) != 0;
      if (speech && !inUtterance_) {
        inUtterance_ = true;
        // The utterance is dated from the start of the block in which speech was first noticed. If
        // that is the third full block, startSample is 3200 and the stamp 2000000.
        uttBegin_ = startSample;
        QWORD b = Stamp(startSample);
        EachSink([&](ISRNotifySink* s) { s->UtteranceBegin(b); });
        // Iterates over a copy, because a callback may load or free a grammar and so change the
        // list.
        for (TSphinxGrammar* g : std::vector<TSphinxGrammar*>(grammars_))
          if (g->Sink()) g->Sink()->PhraseStart(b);
      } else if (speech && inUtterance_ && ++chunks_ % 5 == 0) {
        std::vector<std::string> words = Hypothesis();
        if (!words.empty()) {
          std::string phrase = detail::PhraseBlock(words);
          for (TSphinxGrammar* g : std::vector<TSphinxGrammar*>(grammars_))
            if (g->Sink()) g->Sink()->PhraseHypothesis(0, Stamp(uttBegin_), Stamp(heard_), reinterpret_cast<PSRPHRASE>(&phrase[0]), nullptr);
        }
      } else if (!speech && inUtterance_) {
        // The order matters: the result has to be read before ps_start_utt makes the decoder ready
        // for the next utterance.
        EndUtterance();
        ps_start_utt(ps_);
      }
    }
    // The end of what was heard ends an utterance still open.
    if (inUtterance_) {
      EndUtterance();
      ps_start_utt(ps_);
    }
    return total;
  }

  ps_decoder_t* ps_;
  ComPtr<IAudioSource> source_;
  std::vector<TSphinxGrammar*> grammars_;  // not counted: a grammar leaves the list when freed
  std::map<DWORD, ComPtr<ISRNotifySink>> sinks_;
  DWORD nextKey_ = 1;
  // Lower-case word to its phones and part of speech. A word moves from here into the decoder only
  // when a rebuild needs it.
  std::map<std::string, std::pair<std::string, VOICEPARTOFSPEECH>> lexicon_;
  // File time at which the engine was created; ToFileTime passes it on as the base for stream
  // positions.
  QWORD base_ = 0;
  int input_ = 0;
  int paused_ = 0;
  bool searchReady_ = false, started_ = false, inUtterance_ = false;
  bool stale_ = false;  // the grammars changed since the decoder's grammar was built
  // Sample counts since the engine was created; Stamp turns them into times.
  std::size_t heard_ = 0, uttBegin_ = 0;
  long chunks_ = 0;
};

TSphinxGrammar::TSphinxGrammar(TSphinxSR* engine, TGrammarFileInfo info, ISRGramNotifySink* sink)
    : engine_(engine), info_(std::move(info)) {
  sink_ = ComPtr<ISRGramNotifySink>::From(sink);
  // Creates an empty entry for each declared list, which is what makes the name valid for the list
  // methods.
  for (const std::string& l : info_.Lists) lists_[l];
  engine_->AddRef();  // a grammar keeps its engine alive
}

TSphinxGrammar::~TSphinxGrammar() {
  if (engine_) {
    TSphinxSR* e = engine_;
    // Forget comes before Release, since the release may destroy the engine.
    e->Forget(this);
    e->Release();
  }
}

// A null or empty name activates all exported rules and does not mind those already active; a
// named rule must be exported and not yet active. The rebuild happens at once, so the caller
// learns here of a word without a pronunciation.
HRESULT TSphinxGrammar::Activate(HWND, BOOL, const char* rule) {
  std::string r = rule ? rule : "";
  if (r.empty()) {
    for (const auto& x : info_.Rules)
      if (x.Exported) active_.insert(x.Name);
  } else {
    auto it = std::find_if(info_.Rules.begin(), info_.Rules.end(), [&](const TGrammarRule& x) { return x.Name == r && x.Exported; });
    if (it == info_.Rules.end()) return SRERR_INVALIDRULE;
    if (active_.count(r)) return SRERR_RULEALREADYACTIVE;
    active_.insert(r);
  }
  HRESULT hr = engine_ ? engine_->Rebuild() : E_UNEXPECTED;
  if (FAILED(hr)) {
    if (r.empty()) active_.clear();
    else active_.erase(r);
    // The failed rebuild left the decoder without a usable search, so it is built again from the
    // rules that remain active. The caller gets the first error, not the outcome of this second
    // build.
    if (engine_) engine_->Rebuild();
  }
  return hr;
}

// An empty name clears all rules and succeeds even if none was active, while a named rule that is
// not active is an error.
HRESULT TSphinxGrammar::Deactivate(const char* rule) {
  std::string r = rule ? rule : "";
  if (r.empty()) active_.clear();
  else if (!active_.erase(r)) return SRERR_RULENOTACTIVE;
  return engine_ ? engine_->Rebuild() : S_OK;
}

// Reads a run of records: a 4-byte little-endian size that counts the whole record, 4 bytes
// skipped here, then text up to a zero byte or the record's end. "cat" with its zero fills 12
// bytes, so the size is 12 and the next record starts at 12. Empty words are dropped, and a null
// block gives no words and succeeds.
bool TSphinxGrammar::ParseWords(SDATA block, std::vector<std::string>& words) {
  const auto* p = static_cast<const unsigned char*>(block.pData);
  std::size_t pos = 0;
  while (p && pos < block.dwSize) {
    if (block.dwSize - pos < 8) return false;
    DWORD size = p[pos] | p[pos + 1] << 8 | p[pos + 2] << 16 | static_cast<DWORD>(p[pos + 3]) << 24;
    // A size under 8 could not hold the header, and 0 would keep the loop in place forever; a size
    // beyond the remaining bytes would read past the block.
    if (size < 8 || size > block.dwSize - pos) return false;
    std::string w;
    for (std::size_t k = 8; k < size && p[pos + k]; ++k) w.push_back(static_cast<char>(p[pos + k]));
    if (!w.empty()) words.push_back(Lower(w));
    pos += size;
  }
  return true;
}

// Nothing is changed until the whole block has been parsed and checked, so a refused call leaves
// the list as it was. Words already held are skipped: appending "red", "blue", "blue" to a list
// with "red" adds one "blue".
HRESULT TSphinxGrammar::ListAppend(const char* list, SDATA data) {
  if (!list || !lists_.count(list)) return SRERR_INVALIDLIST;
  std::vector<std::string> words;
  if (!ParseWords(data, words)) return E_INVALIDARG;
  if (!Pronounceable(words)) return SRERR_BAD_WORD;
  TListWords& l = lists_[list];
  // The set takes a copy before the word is moved into the vector; the other way round it would
  // store an emptied string.
  for (auto& w : words)
    if (l.Held.insert(w).second) l.Words.push_back(std::move(w));
  return ListsChanged();
}

HRESULT TSphinxGrammar::ListRemove(const char* list, SDATA data) {
  if (!list || !lists_.count(list)) return SRERR_INVALIDLIST;
  std::vector<std::string> words;
  if (!ParseWords(data, words)) return E_INVALIDARG;
  TListWords& l = lists_[list];
  // One pass over the list however many words go.
  std::unordered_set<std::string> gone;
  // Only words the list really holds are gathered, and a repeated word in the block counts once
  // because the first erase already took it out of the set.
  for (auto& w : words)
    if (l.Held.erase(w)) gone.insert(std::move(w));
  if (!gone.empty())
    l.Words.erase(std::remove_if(l.Words.begin(), l.Words.end(), [&](const std::string& w) { return gone.count(w) > 0; }),
                  l.Words.end());
  return ListsChanged();
}

// Replaces the content in the given order. A block without words empties the list, which Jsgf then
// writes as <VOID>.
HRESULT TSphinxGrammar::ListSet(const char* list, SDATA data) {
  if (!list || !lists_.count(list)) return SRERR_INVALIDLIST;
  std::vector<std::string> words;
  if (!ParseWords(data, words)) return E_INVALIDARG;
  if (!Pronounceable(words)) return SRERR_BAD_WORD;
  TListWords& l = lists_[list];
  // The set is filled before the vector is moved away, since the move leaves words without its
  // content.
  l.Held = std::unordered_set<std::string>(words.begin(), words.end());
  l.Words = std::move(words);
  return ListsChanged();
}

bool TSphinxGrammar::Pronounceable(const std::vector<std::string>& words) const {
  if (!engine_ || !Active()) return true;  // checked when a rule is activated
  for (const std::string& w : words)
    if (!engine_->Pronounceable(w)) return false;
  return true;
}

HRESULT TSphinxGrammar::ListsChanged() {
  if (engine_) engine_->ListsChanged();
  return S_OK;
}

// Returns the words in the block form the other list methods accept. The memory comes from
// CoTaskMemAlloc and belongs to the caller, who frees it with CoTaskMemFree.
HRESULT TSphinxGrammar::ListGet(const char* list, SDATA* data) {
  if (!data) return E_POINTER;
  if (!list || !lists_.count(list)) return SRERR_INVALIDLIST;
  // The first 4 bytes of the phrase block are cut off, because ParseWords expects the records to
  // begin at once.
  std::string block = detail::PhraseBlock(lists_[list].Words).substr(4);
  data->pData = CoTaskMemAlloc(block.size());
  std::memcpy(data->pData, block.data(), block.size());
  data->dwSize = static_cast<DWORD>(block.size());
  return S_OK;
}

// Takes the words of all rules, active or not, because Jsgf defines all of them once one is active
// and the decoder must know each word. Rule words are lowered here; list words already were in
// ParseWords.
std::set<std::string> TSphinxGrammar::Vocabulary() const {
  std::set<std::string> v;
  for (const auto& r : info_.Rules)
    for (const std::string& w : ExpansionWords(r.Body)) v.insert(Lower(w));
  for (const auto& [name, list] : lists_)
    for (const std::string& w : list.Words) v.insert(w);
  return v;
}

// Writes the rules and lists under names prefixed with the number, and joins the active rules into
// `top`. For number 0, "Open <$files>" becomes "open <g0_list_files>" and "<item>" becomes
// "<g0_item>".
std::string TSphinxGrammar::Jsgf(int number, std::string& top) const {
  top.clear();
  if (active_.empty()) return "";
  std::string prefix = "g" + std::to_string(number) + "_";
  auto rename = [&](const std::string& body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
      if (body[i] == '<') {
        std::size_t e = body.find('>', i);
        if (e == std::string::npos) break;
        std::string ref = body.substr(i + 1, e - i - 1);
        // NULL and VOID are special names of JSGF itself and must not get a prefix.
        if (ref == "NULL" || ref == "VOID") out += "<" + ref + ">";
        else if (!ref.empty() && ref[0] == '$') out += "<" + prefix + "list_" + ref.substr(1) + ">";
        else out += "<" + prefix + ref + ">";
        i = e;
      } else if (body[i] == '{') {  // tags are not the decoder's concern
        std::size_t e = body.find('}', i);
        if (e == std::string::npos) break;
        i = e;
      } else {
        // Words are lowered to match the vocabulary and dictionary, while rule names inside angle
        // brackets keep their case so that they still match their definitions.
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(body[i]))));
      }
    }
    return out;
  };
  std::string defs;
  for (const auto& r : info_.Rules) defs += "<" + prefix + r.Name + "> = " + rename(r.Body) + ";\n";
  for (const auto& [name, list] : lists_) {
    std::string alt;
    for (const std::string& w : list.Words) alt += (alt.empty() ? "" : " | ") + w;
    // An empty list still needs a definition, as rules may refer to it. <VOID> can never be
    // spoken, so a path through the list cannot match until words arrive.
    defs += "<" + prefix + "list_" + name + "> = " + (alt.empty() ? "<VOID>" : "(" + alt + ")") + ";\n";
  }
  for (const std::string& r : active_) top += (top.empty() ? "" : " | ") + ("<" + prefix + r + ">");
  return defs;
}

class TSphinxProvider : public TSRProvider {
public:
  std::vector<SRMODEINFO> Modes() override { return {SphinxMode()}; }
  // Loads the acoustic model and dictionary and wraps the decoder in a new engine, which then owns
  // it. Missing or unreadable data gives SRERR_DATAFILEERROR.
  HRESULT Select(const GUID& mode, IUnknown* audio, ISRCentral** central) override {
    if (mode != SphinxMode().gModeID) return SRERR_INVALIDMODE;
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", (kModel + "/en-us").c_str(), "-dict",
                                   (kModel + "/cmudict-en-us.dict").c_str(), "-logfn", "/dev/null", nullptr);
    if (!config) return SRERR_DATAFILEERROR;
    ps_decoder_t* ps = ps_init(config);
    // The decoder holds its own reference to the configuration, so this one is given back whether
    // or not ps_init succeeded.
    cmd_ln_free_r(config);
    if (!ps) return SRERR_DATAFILEERROR;
    *central = new TSphinxSR(ps, audio);
    return S_OK;
  }
};
}  // namespace

// Returns null when the model definition or the dictionary is not on disk, so no mode is offered
// that could not be loaded. Only existence is tested; the error_code overload makes a failed file
// check count as absent instead of throwing.
std::shared_ptr<TSRProvider> PocketsphinxProvider() {
  std::error_code ec;
  if (!std::filesystem::exists(kModel + "/en-us/mdef", ec) || !std::filesystem::exists(kModel + "/cmudict-en-us.dict", ec)) return nullptr;
  return std::make_shared<TSphinxProvider>();
}
}  // namespace sapi
#endif
