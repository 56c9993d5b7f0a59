// TGrammar: loads a recognition grammar file into the engine of a TSR, activates and
// deactivates its rules and reports what the engine recognises as events whose sender is the
// grammar notification sink. TChunkList shows the rules, lists or words of a loaded grammar as
// a read-only string list; PhraseToString and SingleWordStringToPhrase convert phrases.
#pragma once
#include <speech/SR.h>

#include <classes/TypInfo.h>
#include <rtl/StringList.h>

class TGrammar;
class SRGramNotifySink;

enum TGramFormat { CFG, LimitedDomain, Dictation, CFGNative, LimitedDomainNative, DictationNative };
ENUM_TYPE_INFO(TGramFormat, CFG, LimitedDomain, Dictation, CFGNative, LimitedDomainNative, DictationNative)

using TBookmarkEvent = TEvent<void(TObject* Sender, Integer BookMarkID)>;
using TPhraseEvent = TEvent<void(TObject* Sender, Integer dwFlags, Comp qTimeStampBegin, Comp qTimeStampEnd, PSRPHRASE aPSRPhrase, IUnknown* IUnknownResult)>;
using TPhraseStartEvent = TEvent<void(TObject* Sender, Comp TimeStampBegin)>;
using TIUnknownEvent = TEvent<void(TObject* Sender, IUnknown* IUnk)>;
using TTrainingEvent = TEvent<void(TObject* Sender, Integer TrainFlag)>;

class TChunkList : public TStrings {
public:
  explicit TChunkList(TGrammar* owner);
  ~TChunkList() override;
  // Points the list at a chunk (its 8-byte header, then its data). The list keeps its own
  // copy of the chunk, so it stays readable after the grammar it came from is replaced.
  void SetChunkList(const void* chunk);
  std::string Get(Integer index) override;
  Integer GetCount() override { return count_; }
  TObject* GetObject(Integer) override { return nullptr; }
  void Put(Integer, const std::string&) override;
  void PutObject(Integer, TObject*) override;
  Integer Add(const std::string&) override;
  void Clear() override;
  void Delete(Integer) override;
  void Exchange(Integer, Integer) override;
  Integer IndexOf(const std::string& s) override;
  void Insert(Integer, const std::string&) override;
private:
  std::string NameAt(std::size_t offset, std::size_t size) const;
  TGrammar* owner_;
  std::string data_;                  // the chunk's data
  std::vector<std::size_t> entries_;  // offset of each entry in data_
  Integer count_ = 0;
  bool wide_ = false;
};

class TGrammar : public TSpeechComponent {
  DECLARE_CLASS(TGrammar, TSpeechComponent)
public:
  explicit TGrammar(TComponent* owner);
  ~TGrammar() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

  TSR* GetEngine() const { return engine_; }
  void SetEngine(TSR* value);
  std::string GetGrammarFile() const { return grammarFile_; }
  void SetGrammarFile(const std::string& value);
  TGramFormat GetFormat() const { return format_; }
  void SetFormat(TGramFormat value) { format_ = value; }
  bool GetActive() const { return active_; }
  void SetActive(bool value);
  bool GetGlobal() const { return global_; }
  void SetGlobal(bool value) { global_ = value; }
  bool GetAutoPause() const { return autoPause_; }
  void SetAutoPause(bool value) { autoPause_ = value; }
  TStrings* GetRules() const { return rules_; }
  void SetRules(TStrings* value) { rules_->Assign(value); }

  void GrammarInit(TGramFormat format);
  TChunkList* GetAvailableRules();
  TChunkList* GetAvailableLists();
  TChunkList* GetAvailableWords();
  void ListAppend(const std::string& list, const std::string& word);
  void ListRemove(const std::string& list, const std::string& word);
  void ListSet(const std::string& list, TStrings* words);
  void ListGet(const std::string& list, TStrings* strings);
  bool ListQuery(const std::string& list);
  bool LinkQuery(const std::string& link);
  void Archive(bool withResults, DWORD* size);
  void ReloadArchivedGrammar();
  void SetBookmark(Comp timeStamp, DWORD id);
  void DeteriorationGet(DWORD* memory, DWORD* time, DWORD* object);
  void DeteriorationSet(DWORD memory, DWORD time, DWORD object);
  bool GetTrainDlgSupported();
  void ShowTrainDlg(HWND parent, const std::string& title);
  bool GetTrainPhraseSupported();
  void TrainPhrases(DWORD extent, TStrings* strings);
  void TrainPhrasesRecommended(TStrings* strings) { TrainPhrases(1, strings); }
  void TrainPhrasesRequired(TStrings* strings) { TrainPhrases(0, strings); }
  bool GetTrainQuerySupported();
  void TrainQuery(DWORD* flags);
  bool GetDictationContextSupported();
  void DictationContext(const std::string& before, const std::string& after);
  bool GetDictationHintSupported();
  void DictationHint(const std::string& hint);
  bool GetDictationWordsSupported();
  void DictationWords(TStrings* words);
  void InsertGUIHide();
  void InsertGUIMove(const SRRECT& rect);
  void InsertGUIShow(HWND parent);
  void ReleaseGrammarInfo();

  // The loaded grammar's header flags (bit 0: 16-bit names), for the chunk lists.
  DWORD GetHeaderFlags() const { return headerFlags_; }
  bool GetLoaded() const { return static_cast<bool>(common_); }

  TBookmarkEvent OnBookmarkEvent;
  TNotifyEvent OnPausedEvent;
  TPhraseEvent OnPhraseFinishEvent;
  TPhraseEvent OnPhraseHypothesisEvent;
  TPhraseStartEvent OnPhraseStartEvent;
  TIUnknownEvent OnReEvaluateEvent;
  TTrainingEvent OnTrainingEvent;
  TIUnknownEvent OnUnArchiveEvent;

private:
  void RequireLoaded();
  void RequireDictation();
  std::string WordRecords(const std::vector<std::string>& words);
  void BuildInfo();
  void ReleaseGrammarInterfaces();

  TSR* engine_ = nullptr;
  ComPtr<ISRGramNotifySink> sink_;
  ComPtr<ISRGramCommon> common_;
  ComPtr<ISRGramCFG> cfg_;
  ComPtr<ISRGramDictation> dictation_;
  ComPtr<ISRGramInsertionGUI> insertion_;
  std::string data_;  // the whole grammar file
  std::string grammarFile_;
  TGramFormat format_ = CFG;
  bool active_ = false;
  bool global_ = true;
  bool autoPause_ = false;
  TStringList* rules_;
  DWORD wordNumber_ = 1;
  std::string archive_;
  bool trainDlg_ = false, trainPhrase_ = false, trainQuery_ = false, dictContext_ = false,
       dictHint_ = false, dictWords_ = false, insertGui_ = false;
  bool haveInfo_ = false;
  DWORD headerType_ = 0, headerFlags_ = 0;
  long chunks_[14] = {};  // offset in data_ of the last chunk of each id 1..13, -1 for none
  TChunkList* rulesList_ = nullptr;
  TChunkList* listsList_ = nullptr;
  TChunkList* wordsList_ = nullptr;
};

// The text of a phrase: each word followed by a blank.
void PhraseToString(const SRPHRASE* phrase, std::string& text);
// A new phrase of one word (free it with std::free).
PSRPHRASE SingleWordStringToPhrase(const std::string& word, DWORD number);
bool IsAudioResult(IUnknown* result, ComPtr<ISRResAudio>& out);
bool IsBasicResult(IUnknown* result, ComPtr<ISRResBasic>& out);
bool IsCorrectionResult(IUnknown* result, ComPtr<ISRResCorrection>& out);
bool IsEvalResult(IUnknown* result, ComPtr<ISRResEval>& out);
bool IsGraphResult(IUnknown* result, ComPtr<ISRResGraph>& out);
bool IsMemoryResult(IUnknown* result, ComPtr<ISRResMemory>& out);
bool IsMergeResult(IUnknown* result, ComPtr<ISRResMerge>& out);
bool IsModifyGUIResult(IUnknown* result, ComPtr<ISRResModifyGUI>& out);
bool IsSpeakerResult(IUnknown* result, ComPtr<ISRResSpeaker>& out);
