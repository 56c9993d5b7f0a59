// The recognition grammar component, its chunk lists and the phrase conversions.
#include <speech/Grammar.h>

#include <classes/Published.h>
#include <rtl/Exceptions.h>
#include <rtl/CodePage.h>
#include <rtl/Files.h>
#include <rtl/Object.h>

#include "SpeechSink.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <array>
#include <fstream>
#include <iterator>

namespace {
// Builds the value from its lowest byte up, so the bytes 10 01 00 00 (hex) give 0x110, or 272, on
// a host of either byte order. Going through unsigned char keeps bytes above 0x7F from being
// sign-extended into the higher ones. The pointer needs no alignment, but four bytes must be
// readable, so callers compare against the remaining length first.
DWORD Get32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | u[1] << 8 | u[2] << 16 | static_cast<DWORD>(u[3]) << 24;
}
// Appends in the byte order Get32 reads, so records built here and records walked elsewhere in
// this file share one layout.
void Put32(std::string& s, DWORD v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

// ---- The grammar notification sink

class SRGramNotifySink : public TSpeechSink<TGrammar, ISRGramNotifySink, IID_ISRGramNotifySink> {
public:
  using TSpeechSink::TSpeechSink;
  // The handlers in this class convert their arguments to the component's types and pass them to
  // Raise with the matching event of owner_. What Raise returns goes back to the engine as the
  // notification's result.
  HRESULT BookMark(DWORD id) override { return Raise(owner_->OnBookmarkEvent, static_cast<Integer>(id)); }
  HRESULT Paused() override { return Raise(owner_->OnPausedEvent); }
  HRESULT PhraseFinish(DWORD flags, QWORD b, QWORD e, PSRPHRASE phrase, IUnknown* result) override {
    ComPtr<IUnknown> hold = ComPtr<IUnknown>::From(result);  // for the event's duration only
    // The handler receives result as a plain pointer, so one that wants to keep the object past
    // the event has to take its own reference.
    return Raise(owner_->OnPhraseFinishEvent, static_cast<Integer>(flags), static_cast<Comp>(b), static_cast<Comp>(e),
                 phrase, result);
  }
  HRESULT PhraseHypothesis(DWORD flags, QWORD b, QWORD e, PSRPHRASE phrase, IUnknown* result) override {
    ComPtr<IUnknown> hold = ComPtr<IUnknown>::From(result);
    return Raise(owner_->OnPhraseHypothesisEvent, static_cast<Integer>(flags), static_cast<Comp>(b),
                 static_cast<Comp>(e), phrase, result);
  }
  HRESULT PhraseStart(QWORD b) override { return Raise(owner_->OnPhraseStartEvent, static_cast<Comp>(b)); }
  HRESULT ReEvaluate(IUnknown* r) override {
    ComPtr<IUnknown> hold = ComPtr<IUnknown>::From(r);
    return Raise(owner_->OnReEvaluateEvent, r);
  }
  HRESULT Training(DWORD f) override { return Raise(owner_->OnTrainingEvent, static_cast<Integer>(f)); }
  HRESULT UnArchive(IUnknown* r) override {
    ComPtr<IUnknown> hold = ComPtr<IUnknown>::From(r);
    return Raise(owner_->OnUnArchiveEvent, r);
  }
};

// ---- Chunk lists

TChunkList::TChunkList(TGrammar* owner) : owner_(owner) {}
TChunkList::~TChunkList() = default;

// Expects a pointer to a chunk's eight-byte header, the id followed by the size of the body. The
// body is copied, so the list no longer depends on the grammar's buffer once this returns. A null
// chunk leaves the list empty.
void TChunkList::SetChunkList(const void* chunk) {
  data_.clear();
  entries_.clear();
  count_ = 0;
  if (!chunk) return;
  const char* c = static_cast<const char*>(chunk);
  DWORD size = Get32(c + 4);  // checked against the file when the grammar was loaded
  data_.assign(c + 8, size);
  // Bit 0 of the grammar's header flags tells whether names are stored as two-byte characters. It
  // is read again on each fill, because the same list object is reused for later grammars.
  wide_ = owner_ && (owner_->GetHeaderFlags() & 1);
  std::size_t pos = 0;
  // An entry starts with its total size, counting the eight bytes before the name. The smallest
  // legal size is therefore 8, and insisting on it also guarantees that pos advances. Fewer than
  // eight bytes left at the end are ignored.
  while (pos + 8 <= data_.size()) {
    DWORD esize = Get32(data_.data() + pos);
    // Comparing with the remaining length instead of adding esize to pos keeps a huge size from
    // wrapping round the test.
    if (esize < 8 || esize > data_.size() - pos) break;  // damaged: the entries up to here
    entries_.push_back(pos);
    pos += esize;
  }
  count_ = static_cast<Integer>(entries_.size());
}

// The offset must come from entries_: SetChunkList has checked there that the size is at least 8
// and fits in data_, and without that the subtraction below could wrap.
std::string TChunkList::NameAt(std::size_t offset, std::size_t) const {
  DWORD esize = Get32(data_.data() + offset);
  const char* p = data_.data() + offset + 8;
  std::size_t len = esize - 8;
  std::string name;
  if (wide_) {
    // Testing k + 1 keeps an odd last byte from being read as half a character. The name ends at a
    // zero character, at 200 characters or at the end of the entry.
    for (std::size_t k = 0; k + 1 < len && name.size() < 200; k += 2) {
      unsigned ch = static_cast<unsigned char>(p[k]) | static_cast<unsigned char>(p[k + 1]) << 8;
      if (ch == 0) break;
      // The result holds one byte per character, so codes up to 255 keep their value and higher
      // ones become a question mark: 0x0041 gives A, while 0x0416 gives ?.
      name.push_back(ch < 256 ? static_cast<char>(ch) : '?');
    }
  } else {
    // A name that fills its entry needs no final zero, because len ends the loop as well.
    for (std::size_t k = 0; k < len && name.size() < 401 && p[k]; ++k) name.push_back(p[k]);
  }
  return name;
}

std::string TChunkList::Get(Integer index) {
  if (index < 0 || index >= count_) RaiseSpeechError(SChunkListIndex);
  return NameAt(entries_[static_cast<std::size_t>(index)], 0);
}

// Decodes each name again and compares byte for byte, so case matters and the cost grows with the
// list. Among duplicates the first index is returned, and -1 means not found. Names shortened by
// NameAt match only in their shortened form.
Integer TChunkList::IndexOf(const std::string& s) {
  for (Integer i = 0; i < count_; ++i)
    if (NameAt(entries_[static_cast<std::size_t>(i)], 0) == s) return i;
  return -1;
}

// The list mirrors data in the loaded grammar, so this and the other editing methods raise instead
// of changing anything. Add has no return statement and relies on RaiseSpeechError not returning.
void TChunkList::Put(Integer, const std::string&) { RaiseSpeechError(SListReadOnly); }
void TChunkList::PutObject(Integer, TObject*) { RaiseSpeechError(SListReadOnly); }
Integer TChunkList::Add(const std::string&) { RaiseSpeechError(SListReadOnly); }
void TChunkList::Clear() { RaiseSpeechError(SListReadOnly); }
void TChunkList::Delete(Integer) { RaiseSpeechError(SListReadOnly); }
void TChunkList::Exchange(Integer, Integer) { RaiseSpeechError(SListReadOnly); }
void TChunkList::Insert(Integer, const std::string&) { RaiseSpeechError(SListReadOnly); }

// ---- Phrases

void PhraseToString(const SRPHRASE* phrase, std::string& text) {
  text.clear();
  if (!phrase) return;
  const char* base = reinterpret_cast<const char*>(phrase);
  DWORD psize = Get32(base);
  if (psize < 4) return;
  const char* words = base + 4;
  std::size_t limit = psize - 4, pos = 0;
  while (pos < limit) {
    // A record needs eight bytes for its size and number before its size can be read and compared.
    if (limit - pos < 8) break;
    DWORD wsize = Get32(words + pos);
    if (wsize < 8 || wsize > limit - pos) break;  // a damaged record ends the walk
    const char* t = words + pos + 8;
    std::size_t n = 0;
    while (n < wsize - 8 && n < 1001 && t[n]) ++n;
    // The text length was bounded by the record, by 1001 characters and by a zero byte, so an
    // unterminated word does not run into the next record.
    text.append(t, n);
    text.push_back(' ');
    pos += wsize;
  }
}

// Builds the layout PhraseToString reads, with a single word record. The caller owns the block,
// which comes from calloc and so must be released with free.
PSRPHRASE SingleWordStringToPhrase(const std::string& word, DWORD number) {
  // Leaves room for a final zero and rounds up to a multiple of four. For "hello" that is (5 + 1 +
  // 3) & ~3 = 8, giving a record of 16 bytes and a phrase of 20.
  DWORD n = static_cast<DWORD>((word.size() + 1 + 3) & ~static_cast<std::size_t>(3));
  // The zeroed allocation supplies both the terminator and the padding, so copying just the
  // characters of the word is enough.
  char* p = static_cast<char*>(std::calloc(n + 12, 1));
  DWORD size = n + 12, wsize = n + 8;
  std::memcpy(p, &size, 4);
  std::memcpy(p + 4, &wsize, 4);
  std::memcpy(p + 8, &number, 4);
  std::memcpy(p + 12, word.data(), word.size());
  return reinterpret_cast<PSRPHRASE>(p);
}

// Each generated function asks a result object for one interface and answers true only on S_OK.
// The out pointer is cleared first, so a null result leaves no interface from an earlier call
// behind. The interface name also forms the IID name, so the two have to match.
#define SAPI_RESULT_TEST(Name, Iface)                                   \
  bool Name(IUnknown* result, ComPtr<Iface>& out) {                     \
    out = nullptr;                                                      \
    if (!result) return false;                                          \
    return result->QueryInterface(IID_##Iface, out.PutVoid()) == S_OK;  \
  }
SAPI_RESULT_TEST(IsAudioResult, ISRResAudio)
SAPI_RESULT_TEST(IsBasicResult, ISRResBasic)
SAPI_RESULT_TEST(IsCorrectionResult, ISRResCorrection)
SAPI_RESULT_TEST(IsEvalResult, ISRResEval)
SAPI_RESULT_TEST(IsGraphResult, ISRResGraph)
SAPI_RESULT_TEST(IsMemoryResult, ISRResMemory)
SAPI_RESULT_TEST(IsMergeResult, ISRResMerge)
SAPI_RESULT_TEST(IsModifyGUIResult, ISRResModifyGUI)
SAPI_RESULT_TEST(IsSpeakerResult, ISRResSpeaker)

// ---- The component

TGrammar::TGrammar(TComponent* owner) : TSpeechComponent(owner), rules_(new TStringList()) {
  // The sink is created once and handed to the engine again with every load in GrammarInit.
  sink_ = ComPtr<ISRGramNotifySink>::Attach(new SRGramNotifySink(this));
  // -1 marks a chunk that is absent; present chunks have offsets of 8 or more, since the file
  // header comes first.
  std::fill(std::begin(chunks_), std::end(chunks_), -1);
}

// The free notification is withdrawn so that the engine does not later notify a grammar that is
// gone.
TGrammar::~TGrammar() {
  ReleaseGrammarInfo();
  delete rules_;
  if (engine_) engine_->RemoveFreeNotification(this);
}

// Assigning the engine does not load anything. Loading happens in Loaded, SetGrammarFile or
// SetActive, once the engine is active.
void TGrammar::SetEngine(TSR* value) {
  if (value == engine_) return;
  // The old engine must stop notifying this grammar, since Notification compares with the current
  // engine_ alone.
  if (engine_) engine_->RemoveFreeNotification(this);
  engine_ = value;
  // The grammar hears when its engine goes away, so it never calls a freed engine.
  if (engine_) engine_->FreeNotification(this);
}

void TGrammar::Notification(TComponent* component, TOperation operation) {
  TSpeechComponent::Notification(component, operation);
  // Clears active_ directly instead of calling SetActive(false), which would raise because the
  // engine is no longer assigned.
  if (operation == opRemove && component == engine_) {
    engine_ = nullptr;
    ReleaseGrammarInterfaces();
    active_ = false;
  }
}

// While properties are being read in, SetGrammarFile merely stores the name, so the real load is
// made up for here. If the engine is not active yet, SetActive does it later.
void TGrammar::Loaded() {
  TSpeechComponent::Loaded();
  if (engine_ && engine_->GetActive()) SetGrammarFile(grammarFile_);
}

// Once common_ is null, the methods that go through RequireLoaded raise, and the list methods,
// which test cfg_, do nothing.
void TGrammar::ReleaseGrammarInterfaces() {
  insertion_ = nullptr;
  dictation_ = nullptr;
  cfg_ = nullptr;
  common_ = nullptr;
}

// Deletes the chunk lists, so pointers handed out earlier by the GetAvailable methods become
// invalid. They are nulled because SetGrammarFile creates new ones only when it finds none.
void TGrammar::ReleaseGrammarInfo() {
  haveInfo_ = false;
  std::fill(std::begin(chunks_), std::end(chunks_), -1);
  data_.clear();
  ReleaseGrammarInterfaces();
  delete rulesList_;
  delete listsList_;
  delete wordsList_;
  rulesList_ = listsList_ = wordsList_ = nullptr;
}

// Reads the whole file, indexes its chunks for the CFG format, then has the engine load the data.
// During property reading, or for an empty name, it just stores the value, and an empty name does
// not unload the present grammar. A normal load needs an assigned and active engine.
void TGrammar::SetGrammarFile(const std::string& value) {
  if (GetComponentState().Contains(csReading) || value.empty()) {
    if (!value.empty() && !FileExists(value)) RaiseSpeechError(SGrammarFileInvalid);
    grammarFile_ = value;
    return;
  }
  if (!FileExists(value)) RaiseSpeechError(SGrammarFileInvalid);
  if (!engine_) RaiseSpeechError(SEngineNotAssigned);
  if (!engine_->GetActive()) RaiseSpeechError(SEngineMustBeActive);
  // The three lists are created and deleted together, so testing one of them is enough.
  if (!rulesList_) {
    rulesList_ = new TChunkList(this);
    listsList_ = new TChunkList(this);
    wordsList_ = new TChunkList(this);
  }
  std::ifstream in(AnsiToUtf8(value), std::ios::binary);
  if (!in) RaiseSpeechError(SGrammarFileInvalid);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A refused file leaves the property, the grammar's data and its chunk table as they were.
  const std::string oldFile = grammarFile_;
  std::string oldData = data_;
  const auto oldType = headerType_;
  const auto oldFlags = headerFlags_;
  const bool oldInfo = haveInfo_;
  // Sized from chunks_ itself, so the copy stays complete if that table grows.
  std::array<long, sizeof(chunks_) / sizeof(chunks_[0])> oldChunks;
  std::copy(std::begin(chunks_), std::end(chunks_), oldChunks.begin());
  try {
    grammarFile_ = value;
    data_ = std::move(data);
    // Cleared before the format is tested, because BuildInfo sets it again for CFG alone.
    // Otherwise the GetAvailable methods would apply the previous grammar's offsets to the new
    // data.
    haveInfo_ = false;
    if (format_ == CFG) BuildInfo();
    GrammarInit(format_);
  } catch (...) {
    grammarFile_ = oldFile;
    // Needed even when the file was refused early, as BuildInfo empties data_ before it raises.
    // The old interfaces need no restoring, since GrammarInit replaces them last.
    data_ = std::move(oldData);
    headerType_ = oldType;
    headerFlags_ = oldFlags;
    haveInfo_ = oldInfo;
    std::copy(oldChunks.begin(), oldChunks.end(), chunks_);
    throw;
  }
}

void TGrammar::BuildInfo() {
  // The header, then the chunks; every size is checked against the data, so a damaged file
  // is refused rather than looped over or read past.
  std::fill(std::begin(chunks_), std::end(chunks_), -1);
  // Does not return, as RaiseSpeechError throws, so the checks below can go straight on after
  // calling it.
  auto refuse = [&] {
    data_.clear();
    haveInfo_ = false;
    RaiseSpeechError(SGrammarFileInvalid);
  };
  if (data_.size() < 8) refuse();
  headerType_ = Get32(data_.data());
  headerFlags_ = Get32(data_.data() + 4);
  std::size_t pos = 8;
  while (pos < data_.size()) {
    // Each chunk has an eight-byte header, so leftover bytes too few for one make the file
    // invalid, unlike in SetChunkList, which tolerates them.
    if (data_.size() - pos < 8) refuse();
    DWORD id = Get32(data_.data() + pos), size = Get32(data_.data() + pos + 4);
    // The check above ensures that at least eight bytes remain, so the subtraction cannot wrap,
    // whereas adding size to pos might.
    if (size > data_.size() - pos - 8) refuse();
    // These are the chunks that GetAvailableWords, GetAvailableRules and GetAvailableLists show,
    // in that order, and whose entries are walked later.
    if (id == 2 || id == 4 || id == 6) {
      // Entries must tile the chunk exactly.
      std::size_t at = 0;
      while (at < size) {
        if (size - at < 8) refuse();
        DWORD esize = Get32(data_.data() + pos + 8 + at);
        if (esize < 8 || esize > size - at) refuse();
        at += esize;
      }
    }
    // Ids outside 1 to 13 are stepped over but still have their size checked. If an id occurs
    // twice, the later chunk wins. The stored offset is that of the chunk header, which
    // SetChunkList expects.
    if (id >= 1 && id <= 13) chunks_[id] = static_cast<long>(pos);
    // A chunk at 8 with a body of 24 bytes puts the next one at 8 + 8 + 24 = 40.
    pos += 8 + static_cast<std::size_t>(size);
  }
  haveInfo_ = true;
}

// Gives data_ to the engine, collects the interfaces of the new grammar and tests which optional
// operations it answers. The format is a parameter because ReloadArchivedGrammar loads in a
// different format from format_.
void TGrammar::GrammarInit(TGramFormat format) {
  if (!engine_) return;
  // Indexed directly by the format, so the order has to follow the TGramFormat enumeration.
  static const SRGRMFMT codes[] = {SRGRMFMT_CFG, SRGRMFMT_LIMITEDDOMAIN, SRGRMFMT_DICTATION,
                                   SRGRMFMT_CFGNATIVE, SRGRMFMT_LIMITEDDOMAINNATIVE, SRGRMFMT_DICTATIONNATIVE};
  ComPtr<IUnknown> grammar;
  SDATA d{data_.empty() ? nullptr : &data_[0], static_cast<DWORD>(data_.size())};
  engine_->GrammarLoad(codes[format], d, static_cast<ISRGramNotifySink*>(sink_.Get()), IID_ISRGramNotifySink, grammar.Put());
  // New interfaces are kept in locals until the steps that can raise are done.
  ComPtr<ISRGramCommon> common;
  OleCheck(grammar->QueryInterface(IID_ISRGramCommon, common.PutVoid()));
  ComPtr<ISRGramCFG> cfg;
  ComPtr<ISRGramDictation> dictation;
  dictContext_ = dictHint_ = dictWords_ = false;
  // For other formats cfg stays null, which turns the list methods into no-ops or a false answer.
  if (format == CFG || format == CFGNative) OleCheck(grammar->QueryInterface(IID_ISRGramCFG, cfg.PutVoid()));
  if (format == Dictation || format == DictationNative) {
    OleCheck(grammar->QueryInterface(IID_ISRGramDictation, dictation.PutVoid()));
    // Support is found by making each call with empty arguments and seeing whether it returns
    // S_OK. The methods below then test the stored flags before making the real call.
    dictContext_ = dictation->Context("", "") == S_OK;
    dictHint_ = dictation->Hint("") == S_OK;
    dictWords_ = dictation->Words(nullptr) == S_OK;
  }
  trainDlg_ = common->TrainDlg(nullptr, "") == S_OK;
  SDATA phrases{nullptr, 0};
  trainPhrase_ = common->TrainPhrase(1, &phrases) == S_OK;
  // The test call may hand back a block, which belongs to the caller and is released with the COM
  // allocator.
  if (phrases.pData) CoTaskMemFree(phrases.pData);
  DWORD flags = 0;
  trainQuery_ = common->TrainQuery(&flags) == S_OK;
  ComPtr<ISRGramInsertionGUI> gui;
  insertGui_ = grammar->QueryInterface(IID_ISRGramInsertionGUI, gui.PutVoid()) == S_OK;
  // From here on nothing is checked or raised, so a load that failed earlier has left the previous
  // interfaces in place.
  common_ = common;
  cfg_ = cfg;
  dictation_ = dictation;
  insertion_ = gui;
}

// Setting the present value again does nothing, not even a load. active_ changes at the very end,
// so it keeps its old value when a call raises.
void TGrammar::SetActive(bool value) {
  if (value == active_) return;
  if (!engine_) RaiseSpeechError(SEngineNotAssigned);
  // Makes up for a load that was impossible earlier, for example when the file name was read in
  // before the engine became active.
  if (engine_->GetActive() && !common_) SetGrammarFile(grammarFile_);
  if (!common_) RaiseSpeechError(SNoGramCommon);
  if (value) {
    // Without a window system the owner has no window: rules are always activated globally.
    HWND window = nullptr;
    if (rules_->GetCount() > 0) {
      // Every listed rule is activated by name; -1 is the usual true value of a COM flag.
      for (Integer i = 0; i < rules_->GetCount(); ++i) OleCheck(common_->Activate(window, autoPause_ ? -1 : 0, rules_->Get(i).c_str()));
    } else {
      // With no rules listed, the empty name asks for the grammar's default rule. A grammar
      // without one answers SRERR_INVALIDRULE, which gets its own message.
      HRESULT hr = common_->Activate(nullptr, 0, "");
      if (hr == SRERR_INVALIDRULE) RaiseSpeechError(SNoDefaultRule);
      OleCheck(hr);
    }
  } else {
    // Mirrors the activation: the empty name if no rules are listed, otherwise each name. It uses
    // the list as it stands now, so the names must still be those that were activated.
    if (rules_->GetCount() == 0) OleCheck(common_->Deactivate(""));
    else
      for (Integer i = 0; i < rules_->GetCount(); ++i) OleCheck(common_->Deactivate(rules_->Get(i).c_str()));
  }
  active_ = value;
}

// The list belongs to the grammar and is refilled on every call, so callers must not delete it,
// and one obtained earlier changes with it. A grammar without this chunk raises here, while
// GetAvailableLists and GetAvailableWords return null.
TChunkList* TGrammar::GetAvailableRules() {
  if (!FileExists(grammarFile_)) RaiseSpeechError(SGrammarFileMissing);
  if (!haveInfo_ || chunks_[4] < 0 || !rulesList_) RaiseSpeechError(SNoExportRules);
  rulesList_->SetChunkList(data_.data() + chunks_[4]);
  return rulesList_;
}

TChunkList* TGrammar::GetAvailableLists() {
  if (!FileExists(grammarFile_)) RaiseSpeechError(SGrammarFileMissing);
  if (!haveInfo_ || chunks_[6] < 0 || !listsList_) return nullptr;
  listsList_->SetChunkList(data_.data() + chunks_[6]);
  return listsList_;
}

TChunkList* TGrammar::GetAvailableWords() {
  if (!FileExists(grammarFile_)) RaiseSpeechError(SGrammarFileMissing);
  if (!haveInfo_ || chunks_[2] < 0 || !wordsList_) return nullptr;
  wordsList_->SetChunkList(data_.data() + chunks_[2]);
  return wordsList_;
}

// Packs the words one after another as size, number, text and zero padding, the form the engine
// takes for list data. wordNumber_ runs on across calls, so words sent later get new numbers.
std::string TGrammar::WordRecords(const std::vector<std::string>& words) {
  std::string block;
  for (const std::string& w : words) {
    // At most 200 characters of a word are sent; the record is sized for what is sent.
    std::string word = w.substr(0, std::min<std::size_t>(200, strnlen(w.c_str(), w.size())));
    // The ten bytes are the size, the number and at least two zeros, rounded up to a multiple of
    // four. For "cat" that is (3 + 10 + 3) & ~3 = 16: eight bytes of header, three letters and
    // five zeros.
    DWORD size = static_cast<DWORD>((word.size() + 10 + 3) & ~static_cast<std::size_t>(3));
    Put32(block, size);
    Put32(block, wordNumber_++);
    block += word;
    block.append(size - 8 - word.size(), '\0');
  }
  return block;
}

// An empty list name, an empty word or a grammar without the CFG interface makes this a silent
// no-op; errors from the engine are raised.
void TGrammar::ListAppend(const std::string& list, const std::string& word) {
  if (list.empty() || word.empty() || !cfg_) return;
  std::string b = WordRecords({word});
  OleCheck(cfg_->ListAppend(list.c_str(), SDATA{&b[0], static_cast<DWORD>(b.size())}));
}

void TGrammar::ListRemove(const std::string& list, const std::string& word) {
  if (list.empty() || word.empty() || !cfg_) return;
  std::string b = WordRecords({word});
  OleCheck(cfg_->ListRemove(list.c_str(), SDATA{&b[0], static_cast<DWORD>(b.size())}));
}

void TGrammar::ListSet(const std::string& list, TStrings* words) {
  // An empty set of words returns here without a call, so this method cannot be used to empty a
  // list.
  if (list.empty() || !words || words->GetCount() == 0 || !cfg_) return;
  std::vector<std::string> w;
  for (Integer i = 0; i < words->GetCount(); ++i) w.push_back(words->Get(i));
  std::string b = WordRecords(w);
  OleCheck(cfg_->ListSet(list.c_str(), SDATA{&b[0], static_cast<DWORD>(b.size())}));
}

// Adds to strings without clearing them first. Texts are cut at 501 characters, and a record with
// an impossible size ends the walk with the words found so far.
void TGrammar::ListGet(const std::string& list, TStrings* strings) {
  if (list.empty() || !strings || !cfg_) return;
  SDATA d{nullptr, 0};
  OleCheck(cfg_->ListGet(list.c_str(), &d));
  const char* p = static_cast<const char*>(d.pData);
  std::size_t pos = 0;
  while (p && pos + 8 <= d.dwSize) {
    DWORD size = Get32(p + pos);
    if (size < 8 || size > d.dwSize - pos) break;
    std::size_t n = 0;
    while (n < size - 8 && n < 501 && p[pos + 8 + n]) ++n;
    strings->Add(std::string(p + pos + 8, n));
    pos += size;
  }
  if (d.pData) CoTaskMemFree(d.pData);
}

bool TGrammar::ListQuery(const std::string& list) {
  // With no CFG interface the answer is false, not an exception.
  if (!cfg_) return false;
  BOOL present = 0;
  HRESULT hr = cfg_->ListQuery(list.c_str(), &present);
  if (list.empty()) return hr == E_NOTIMPL;
  OleCheck(hr);
  return present != 0;
}

bool TGrammar::LinkQuery(const std::string& link) {
  if (!cfg_) return false;
  BOOL present = 0;
  HRESULT hr = cfg_->LinkQuery(link.c_str(), &present);
  if (link.empty()) return hr == E_NOTIMPL;
  OleCheck(hr);
  return present != 0;
}

// common_ is filled by GrammarInit and cleared with the other interfaces, so it serves as the sign
// that a grammar is loaded.
void TGrammar::RequireLoaded() {
  if (!common_) RaiseSpeechError(SNoGramCommon);
}

void TGrammar::Archive(bool withResults, DWORD* size) {
  RequireLoaded();
  // Begins with a one-byte buffer to learn the size: the engine answers SRERR_NOTENOUGHDATA and
  // reports what it needs, and a second call fetches the data.
  archive_.assign(1, '\0');
  DWORD needed = 0;
  HRESULT hr = common_->Archive(withResults ? -1 : 0, &archive_[0], 1, &needed);
  if (hr == SRERR_NOTENOUGHDATA) {
    archive_.assign(needed, '\0');
    OleCheck(common_->Archive(withResults ? -1 : 0, &archive_[0], needed, &needed));
    // Trims to what was written if the second call reports less; the minimum keeps a larger figure
    // from extending the archive with bytes that were never filled.
    archive_.resize(std::min<std::size_t>(needed, archive_.size()));
  } else {
    OleCheck(hr);
  }
  if (size) *size = static_cast<DWORD>(archive_.size());
}

void TGrammar::ReloadArchivedGrammar() {
  if (archive_.empty()) RaiseSpeechError(SNoArchive);
  data_ = archive_;
  // Archived data is loaded in the native counterpart of the format, so both CFG and CFGNative
  // become CFGNative. format_ itself stays as it was.
  TGramFormat native = (format_ == CFG || format_ == CFGNative) ? CFGNative
                       : (format_ == LimitedDomain || format_ == LimitedDomainNative) ? LimitedDomainNative
                                                                                      : DictationNative;
  GrammarInit(native);
}

void TGrammar::SetBookmark(Comp t, DWORD id) {
  RequireLoaded();
  OleCheck(common_->BookMark(static_cast<QWORD>(t), id));
}

void TGrammar::DeteriorationGet(DWORD* a, DWORD* b, DWORD* c) {
  RequireLoaded();
  OleCheck(common_->DeteriorationGet(a, b, c));
}

void TGrammar::DeteriorationSet(DWORD a, DWORD b, DWORD c) {
  RequireLoaded();
  OleCheck(common_->DeteriorationSet(a, b, c));
}

// These answers were gathered when the grammar was loaded, hence the check before each of them.
bool TGrammar::GetTrainDlgSupported() { RequireLoaded(); return trainDlg_; }
bool TGrammar::GetTrainPhraseSupported() { RequireLoaded(); return trainPhrase_; }
bool TGrammar::GetTrainQuerySupported() { RequireLoaded(); return trainQuery_; }

void TGrammar::ShowTrainDlg(HWND parent, const std::string& title) {
  RequireLoaded();
  OleCheck(common_->TrainDlg(parent, title.c_str()));
}

// The engine returns phrases back to back, each beginning with its total size. strings may be
// null, in which case the block is still walked and freed.
void TGrammar::TrainPhrases(DWORD extent, TStrings* strings) {
  RequireLoaded();
  if (!trainPhrase_) RaiseSpeechError(SNoTrainPhrases);
  SDATA d{nullptr, 0};
  OleCheck(common_->TrainPhrase(extent, &d));
  const char* p = static_cast<const char*>(d.pData);
  std::size_t pos = 0;
  while (p && pos + 4 <= d.dwSize) {
    DWORD size = Get32(p + pos);
    if (size < 4 || size > d.dwSize - pos) break;
    // Each phrase gets a buffer of exactly its checked size, so PhraseToString, which is given no
    // length, stays within it.
    std::string copy(p + pos, size);
    std::string text;
    PhraseToString(reinterpret_cast<const SRPHRASE*>(copy.data()), text);
    if (strings) strings->Add(text);
    pos += size;
  }
  if (d.pData) CoTaskMemFree(d.pData);
}

void TGrammar::TrainQuery(DWORD* flags) {
  RequireLoaded();
  if (!trainQuery_) RaiseSpeechError(SNoTrainQuery);
  OleCheck(common_->TrainQuery(flags));
}

// dictation_ is set for the two dictation formats alone, so a grammar of another kind raises here
// even though it is loaded.
void TGrammar::RequireDictation() {
  if (!dictation_) RaiseSpeechError(SNoGramDictation);
}

bool TGrammar::GetDictationContextSupported() { RequireDictation(); return dictContext_; }
bool TGrammar::GetDictationHintSupported() { RequireDictation(); return dictHint_; }
bool TGrammar::GetDictationWordsSupported() { RequireDictation(); return dictWords_; }

void TGrammar::DictationContext(const std::string& before, const std::string& after) {
  RequireDictation();
  if (!dictContext_) RaiseSpeechError(SNoDictationContext);
  OleCheck(dictation_->Context(before.c_str(), after.c_str()));
}

void TGrammar::DictationHint(const std::string& hint) {
  RequireDictation();
  if (!dictHint_) RaiseSpeechError(SNoDictationHint);
  OleCheck(dictation_->Hint(hint.c_str()));
}

// Sends the words as zero-terminated strings with one more zero at the end: "a" and "bc" become a,
// 0, b, c, 0, 0. A null list is sent as two zero bytes.
void TGrammar::DictationWords(TStrings* words) {
  RequireDictation();
  if (!dictWords_) RaiseSpeechError(SNoDictationWords);
  std::string block;
  if (words)
    for (Integer i = 0; i < words->GetCount(); ++i) {
      block += words->Get(i);
      block.push_back('\0');
    }
  else
    block.push_back('\0');
  block.push_back('\0');
  OleCheck(dictation_->Words(block.c_str()));
}

void TGrammar::InsertGUIHide() {
  // Both tests matter: insertGui_ keeps the answer from the last load, while insertion_ becomes
  // null when the interfaces are released.
  if (!insertGui_ || !insertion_) RaiseSpeechError(SNoInsertHide);
  OleCheck(insertion_->Hide());
}

void TGrammar::InsertGUIMove(const SRRECT& rect) {
  if (!insertGui_ || !insertion_) RaiseSpeechError(SNoInsertMove);
  OleCheck(insertion_->Move(rect));
}

void TGrammar::InsertGUIShow(HWND parent) {
  if (!insertGui_ || !insertion_) RaiseSpeechError(SNoInsertShow);
  OleCheck(insertion_->Show(parent));
}

IMPLEMENT_CLASS(TGrammar) {
  Published<&TGrammar::GetAutoPause, &TGrammar::SetAutoPause>("AutoPause", false);
  Published<&TGrammar::GetEngine, &TGrammar::SetEngine>("Engine");
  Published<&TGrammar::GetFormat, &TGrammar::SetFormat>("Format", CFG);
  Published<&TGrammar::GetGlobal, &TGrammar::SetGlobal>("Global", true);
  // Reading this property in from a form takes the storing branch of SetGrammarFile; the load
  // itself follows in Loaded or SetActive.
  Published<&TGrammar::GetGrammarFile, &TGrammar::SetGrammarFile>("GrammarFile");
  Published<&TGrammar::GetRules, &TGrammar::SetRules>("Rules");
  Published<&TGrammar::GetActive, &TGrammar::SetActive>("Active", false);
  Published<&TGrammar::OnBookmarkEvent>("OnBookmarkEvent");
  Published<&TGrammar::OnPausedEvent>("OnPausedEvent");
  Published<&TGrammar::OnPhraseFinishEvent>("OnPhraseFinishEvent");
  Published<&TGrammar::OnPhraseHypothesisEvent>("OnPhraseHypothesisEvent");
  Published<&TGrammar::OnPhraseStartEvent>("OnPhraseStartEvent");
  Published<&TGrammar::OnReEvaluateEvent>("OnReEvaluateEvent");
  Published<&TGrammar::OnTrainingEvent>("OnTrainingEvent");
  Published<&TGrammar::OnUnArchiveEvent>("OnUnArchiveEvent");
}
