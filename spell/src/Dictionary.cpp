// The dictionary set: main files, user dictionary, exclusion list, and the word lookups.
#include <spell/Dictionary.h>

#include <spell/DCTFile.h>
#include <spell/LinkedList.h>
#include <spell/Suggest.h>

#include <rtl/CodePage.h>
#include <rtl/Exceptions.h>
#include <rtl/Files.h>
#include <rtl/Paths.h>
#include <rtl/SettingsRoot.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/stat.h>

namespace {

bool g_dictionaryExists = false;
TSpellErrorBox g_errorBox = nullptr;

// Cut to the engine's word length and fold A-Z to a-z; nothing else changes case.
std::string Fold(const std::string& word) {
  std::string w = word.substr(0, kMaxWordLength);
  for (auto& c : w)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return w;
}

struct FileStamp {
  bool exists = false;
  long long size = 0;
  long long mtime = 0;  // nanoseconds
};

FileStamp Stamp(const std::string& fileName) {
  FileStamp s;
  struct stat st {};
  if (::stat(ToSystemPath(fileName).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    s.exists = true;
    s.size = st.st_size;
    s.mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  }
  return s;
}

}  // namespace

bool DictionaryExists() { return g_dictionaryExists; }

void SetSpellErrorBox(TSpellErrorBox handler) { g_errorBox = handler; }

void ShowSpellError(const std::string& text) {
  if (g_errorBox != nullptr) g_errorBox(text);
  else std::fprintf(stderr, "%s\n", AnsiToUtf8(text).c_str());
}

TDictionary::TDictionary() {
  if (g_dictionaryExists) {
    ShowSpellError("Programmer Error. Only one dictionary\robject can be initialized at once.");
    throw TEDictionaryInUse("Multiple Dictionaries not supported.");
  }
  g_dictionaryExists = true;
  mainFiles_ = std::make_unique<TLinkedList>();
  userList_ = std::make_unique<TStringList>();
  userList_->SetSorted(true);
  userList_->SetDuplicates(dupIgnore);
}

TDictionary::~TDictionary() {
  try {
    CloseAll();
  } catch (const Exception& e) {
    ShowSpellError(e.GetMessage());  // the user's words stay on disk as they were
  }
  g_dictionaryExists = false;
}

bool TDictionary::OpenMainFile(const std::string& fileName) {
  std::string name = UpperCase(ExtractFileName(fileName));
  for (auto* n = mainFiles_->GetHead(); n != nullptr; n = n->GetNext())
    if (UpperCase(ExtractFileName(static_cast<TDCTFile*>(n)->GetFileName())) == name) return true;
  try {
    mainFiles_->Append(new TDCTFile(fileName));
  } catch (const EFOpenError&) {
    return false;
  }
  anyOpen_ = true;
  return true;
}

void TDictionary::LoadWordFile(const std::string& fileName, TStringList* into) {
  // A word list is read whole, so it gets the settings files' bound: a folder, a device such
  // as /dev/zero or a file over the bound is refused with its reason instead of exhausting memory.
  std::string data, error;
  switch (rtl::detail::ReadSettingsFile(ToSystemPath(fileName), &data, &error)) {
    case rtl::detail::TSettingsFileRead::Read: break;
    case rtl::detail::TSettingsFileRead::Missing: throw EInOutError("Cannot read " + fileName, 5);
    case rtl::detail::TSettingsFileRead::Refused: throw EInOutError("Cannot read " + fileName + ": " + error, 5);
  }
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find_first_of("\r\n", start);
    if (end == std::string::npos) end = data.size();
    std::string word = data.substr(start, end - start);
    if (!word.empty() && word.find('\0') == std::string::npos) words.push_back(word.substr(0, kMaxWordLength));
    start = end + 1;
  }
  AddWords(into, std::move(words));
}

void TDictionary::AddWords(TStringList* into, std::vector<std::string> words) {
  if (into->GetSorted()) {
    // A sorted list takes words in its own order at its end; in any other order each word
    // would move the half of the list behind it, and a big word file would cost the square
    // of its size. The sort is stable, so of words the list holds equal the first still wins.
    std::stable_sort(words.begin(), words.end(),
                     [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
  }
  for (const std::string& word : words) into->Add(word);
}

bool TDictionary::OpenUserDictionary(const std::string& name) {
  std::string file = name;
  bool resolved = false;
  if (name == "CUSTOM.DIC") {
    std::string office = IncludeTrailingBackslash(GetWindowsDirectory()) + "MSAPPS/PROOF/CUSTOM.DIC";
    if (FileExists(office)) {
      file = office;
      resolved = true;
    }
  }
  if (!resolved && ExtractFilePath(name).empty()) {
    std::string folder;
    if (auto* first = static_cast<TDCTFile*>(mainFiles_->GetHead())) folder = ExtractFilePath(first->GetFileName());
    file = folder + name;
  }
  userFileName_ = file;
  userList_->Clear();
  modified_ = false;
  FileStamp stamp = Stamp(file);
  if (!stamp.exists) {
    userFileSize_ = 0;
    userFileTime_ = 0;
    return false;
  }
  userFileSize_ = stamp.size;
  userFileTime_ = stamp.mtime;
  try {
    LoadWordFile(file, userList_.get());
  } catch (...) {
    // A file that cannot be read whole is the user's all the same: with its name forgotten no
    // save can write our short list over it.
    userFileName_.clear();
    userList_->Clear();
    throw;
  }
  return true;
}

bool TDictionary::OpenExclusionList(const std::string& name) {
  exclusionList_.reset();
  excluded_.clear();
  std::string file = name;
  if (!FileExists(file)) {
    std::string folder;
    if (auto* first = static_cast<TDCTFile*>(mainFiles_->GetHead())) folder = ExtractFilePath(first->GetFileName());
    file = folder + ExtractFileName(name);
    if (!FileExists(file)) return false;
  }
  auto list = std::make_unique<TStringList>();
  LoadWordFile(file, list.get());
  for (int i = 0; i < list->GetCount(); ++i) excluded_.insert(Fold(list->Get(i)));
  exclusionList_ = std::move(list);
  return true;
}

bool TDictionary::InUserList(const std::string& folded) {
  Integer index = 0;
  return userList_->GetCount() > 0 && userList_->Find(folded, index);
}

bool TDictionary::IsKnown(const std::string& word) {
  std::string w = Fold(word);
  if (w.size() >= 2 && w.compare(w.size() - 2, 2, "'s") == 0) w.resize(w.size() - 2);
  // The exclusion list is compared without regard to case (A-Z), like the lookups fold.
  if (exclusionList_ && excluded_.count(w) != 0) return false;
  if (InUserList(w)) return true;
  for (auto* n = mainFiles_->GetHead(); n != nullptr; n = n->GetNext())
    if (static_cast<TDCTFile*>(n)->WordInFile(w)) return true;
  return false;
}

bool TDictionary::AddWord(const std::string& word) {
  if (IsKnown(word)) return false;
  userList_->Add(Fold(word));
  modified_ = true;
  return true;
}

void TDictionary::SaveUserDictionary() {
  if (userFileName_.empty()) return;
  FileStamp now = Stamp(userFileName_);
  bool changed = now.exists ? (now.size != userFileSize_ || now.mtime != userFileTime_) : false;
  if (changed) {
    // Someone else wrote the file since we read it: keep their words as well as ours.
    TStringList disk;
    LoadWordFile(userFileName_, &disk);
    std::vector<std::string> merged;
    merged.reserve(static_cast<std::size_t>(userList_->GetCount() + disk.GetCount()));
    for (int i = 0; i < userList_->GetCount(); ++i) merged.push_back(userList_->Get(i));
    for (int i = 0; i < disk.GetCount(); ++i) merged.push_back(disk.Get(i));
    userList_->Clear();
    AddWords(userList_.get(), std::move(merged));
  }
  std::string text;
  for (int i = 0; i < userList_->GetCount(); ++i) text += userList_->Get(i) + "\r\n";
  std::string error;
  if (!rtl::detail::WriteFileAtomically(ToSystemPath(userFileName_), text, &error))
    throw EInOutError("Cannot save the user dictionary " + userFileName_ + ": " + error, 5);
  FileStamp saved = Stamp(userFileName_);
  userFileSize_ = saved.size;
  userFileTime_ = saved.mtime;
  modified_ = false;
}

void TDictionary::CloseAll() {
  if (modified_) SaveUserDictionary();
  mainFiles_->Clear();
  anyOpen_ = false;
}
