// TDictionary: the dictionary set of the spell engine. It holds the open main dictionary
// files, the user dictionary and the optional exclusion list, answers whether a word is
// known, adds words to the user dictionary and saves it, and searches replacements for
// unknown words (Suggest) and completions of partly typed ones (CompleteWord).
//
// Words inside the engine are OEM (code page 437) text of at most 50 characters; longer words
// are cut. IsKnown, AddWord and Suggest take OEM words (as the text buffers deliver them);
// CompleteWord takes the typed ANSI text; both searches return ANSI lists with the case
// pattern of the word asked for, owned by the caller.
//
// Only one dictionary set may exist at a time.
#pragma once
#include <rtl/Object.h>
#include <rtl/StringList.h>  // the result lists the searches return

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class TLinkedList;
class TDCTFile;
class TSuggestList;

// The longest word the engine handles; every operation cuts a longer word to this length.
constexpr int kMaxWordLength = 50;

// True while a dictionary set exists in this process.
bool DictionaryExists();

// Shows an error box of the engine (the "only one dictionary" warning, the scanner's
// "Aborting spell check" message). The spell-check component installs one that shows a
// message box; without one the text goes to standard error.
using TSpellErrorBox = void (*)(const std::string& text);
void SetSpellErrorBox(TSpellErrorBox handler);
void ShowSpellError(const std::string& text);

class TDictionary : public TObject {
public:
  // Raises TEDictionaryInUse "Multiple Dictionaries not supported." when one exists.
  TDictionary();
  ~TDictionary() override;  // CloseAll, then frees the lists

  // Opens a main file (once per file name). False when it is missing; a damaged file raises
  // TEDictionaryCorrupt.
  bool OpenMainFile(const std::string& fileName);
  // Loads the user dictionary (one word a line). A bare name lives beside the first main
  // file. False when the file does not exist yet (it is created when saved).
  bool OpenUserDictionary(const std::string& name);
  // Loads the exclusion list: words never accepted, whatever the other lists say.
  bool OpenExclusionList(const std::string& name);

  bool IsKnown(const std::string& word);
  // Adds word (lower-cased) to the user dictionary; false when it is already known.
  bool AddWord(const std::string& word);
  // Writes the user dictionary through a temporary file. When the file changed on disk since
  // it was read (another program, another run), its words are merged in first, so none is
  // lost. Raises EInOutError when the file cannot be written (the list stays modified).
  void SaveUserDictionary();
  // Saves the user dictionary when modified and closes every main file.
  void CloseAll();

  std::unique_ptr<TStringList> Suggest(const std::string& word, int count);
  std::unique_ptr<TStringList> CompleteWord(const std::string& typed, int count);

  // Inner steps of Suggest, open for the check component and for tests. word is lower-case
  // OEM; results are OEM.
  void SplitSuggestions(const std::string& word, int count, TStringList* result);
  void PhoneticSearch(TSuggestList* list, TDCTFile* file, int capacity, const std::string& word);

  bool GetAnyOpen() const { return anyOpen_; }
  TLinkedList* GetMainFiles() const { return mainFiles_.get(); }
  TStringList* GetUserList() const { return userList_.get(); }
  TStringList* GetExclusionList() const { return exclusionList_.get(); }
  const std::string& GetUserFileName() const { return userFileName_; }
  bool GetModified() const { return modified_; }

private:
  void LoadWordFile(const std::string& fileName, TStringList* into);
  static void AddWords(TStringList* into, std::vector<std::string> words);
  bool InUserList(const std::string& folded);

  std::unique_ptr<TLinkedList> mainFiles_;
  bool anyOpen_ = false;
  std::unique_ptr<TStringList> userList_;
  std::string userFileName_;
  long long userFileSize_ = 0;
  long long userFileTime_ = 0;  // modification time in nanoseconds when loaded, 0 when absent
  bool modified_ = false;
  std::unique_ptr<TStringList> exclusionList_;
  std::unordered_set<std::string> excluded_;  // exclusion words folded, for quick lookups
};
