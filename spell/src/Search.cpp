// The searches of the dictionary set: split words, the phonetic walk of each main file, the
// user dictionary's sound-alikes, and completion of a partly typed word.
#include <spell/DCTFile.h>
#include <spell/Dictionary.h>
#include <spell/LinkedList.h>
#include <spell/Suggest.h>

#include <rtl/CodePage.h>
#include <rtl/StringList.h>

#include <vector>

namespace {

std::string LowerAZ(std::string w) {
  if (w.size() > static_cast<std::size_t>(kMaxWordLength)) w.resize(kMaxWordLength);
  for (auto& c : w)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return w;
}

std::string TargetCodeOf(const std::string& word) {
  std::string code = PhoneticCode(word, true);
  unsigned char first = static_cast<unsigned char>(word[0]);
  if (first >= 'a' && first <= 'z') first = static_cast<unsigned char>(first - 32);
  code[0] = static_cast<char>(first);
  return code;
}

bool CodeFits(const std::string& code, const std::string& target) {
  return code.size() <= target.size() && target.compare(0, code.size(), code) == 0;
}

}  // namespace

void TDictionary::SplitSuggestions(const std::string& word, int count, TStringList* result) {
  int found = 0;
  for (std::size_t p = 1; p < word.size() && found < count; ++p) {
    std::string left = word.substr(0, p), right = word.substr(p);
    if (IsKnown(left) && IsKnown(right)) {
      result->Add(left + " " + right);
      ++found;
    }
  }
}

void TDictionary::PhoneticSearch(TSuggestList* list, TDCTFile* file, int capacity, const std::string& word) {
  list->Capacity = capacity;
  list->File = file;
  if (word.empty()) return;
  list->TargetCode = TargetCodeOf(word);
  int length = static_cast<int>(word.size());
  list->MinLength = static_cast<std::int16_t>(length - 2);
  list->MaxLength = static_cast<std::int16_t>(length + 2);

  std::uint32_t top = file->FindSibling(1, static_cast<unsigned char>(word[0]));
  if (DctLetter(top) != static_cast<unsigned char>(word[0]) || DctChild(top) == 0) return;

  // nodeAt[d]: the number of the node read at depth d (the letter candidate[d]);
  // valueAt[d]: its contents.
  std::uint32_t nodeAt[kMaxWordLength + 1] = {};
  std::uint32_t valueAt[kMaxWordLength + 1] = {};
  std::string candidate(1, word[0]);
  nodeAt[1] = DctChild(top);
  while (!candidate.empty()) {
    int d = static_cast<int>(candidate.size());  // depth of the node to read
    std::uint32_t v = file->ReadNode(nodeAt[d]);
    valueAt[d] = v;
    candidate.push_back(static_cast<char>(DctLetter(v)));
    int h = d + 1;
    if (h <= list->MaxLength && CodeFits(PhoneticCode(candidate, false), list->TargetCode)) {
      if (DctIsEndOfWord(v) && h >= list->MinLength) AddScored(list, word, candidate);
      if (DctChild(v) != 0 && h < kMaxWordLength) {
        nodeAt[h] = DctChild(v);
        continue;
      }
    }
    // Leave this branch: back up to the deepest level that has a further sibling.
    for (;;) {
      candidate.pop_back();
      if (!DctIsLastSibling(valueAt[d])) {
        ++nodeAt[d];
        break;
      }
      --d;
      if (d == 0) {
        candidate.clear();  // only the first letter was left: done
        break;
      }
    }
  }
}

std::unique_ptr<TStringList> TDictionary::Suggest(const std::string& asked, int count) {
  auto result = std::make_unique<TStringList>();
  std::string word = LowerAZ(asked);
  if (word.empty() || count <= 0) return result;
  SplitSuggestions(word, count, result.get());
  int pairs = result->GetCount();
  if (pairs < count) {
    int room = count - pairs;
    TSuggestList list;
    list.Capacity = room;
    list.TargetCode = TargetCodeOf(word);
    for (auto* n = mainFiles_->GetHead(); n != nullptr; n = n->GetNext())
      PhoneticSearch(&list, static_cast<TDCTFile*>(n), room, word);
    for (int i = 0; i < userList_->GetCount(); ++i) {
      std::string user = userList_->Get(i);
      if (CodeFits(PhoneticCode(user, false), list.TargetCode)) AddScored(&list, word, user);
    }
    for (auto* s = list.GetHead(); s != nullptr; s = s->GetNext()) result->Add(static_cast<TSuggestion*>(s)->Word);
  }
  std::string reference = OemToAnsi(asked.substr(0, kMaxWordLength));
  for (int i = 0; i < result->GetCount(); ++i) result->Put(i, RestoreCase(OemToAnsi(result->Get(i)), reference));
  return result;
}

std::unique_ptr<TStringList> TDictionary::CompleteWord(const std::string& typed, int count) {
  auto result = std::make_unique<TStringList>();
  auto* file = static_cast<TDCTFile*>(mainFiles_->GetHead());
  std::string oem = AnsiToOem(typed);
  if (oem.size() > static_cast<std::size_t>(kMaxWordLength)) oem.resize(kMaxWordLength);
  if (file == nullptr || oem.empty() || count <= 0) return result;
  std::string lower = LowerAZ(oem);
  std::uint32_t node = 1, v = 0;
  for (char c : lower) {
    if (node == 0) return result;
    v = file->FindSibling(node, static_cast<unsigned char>(c));
    if (DctLetter(v) != static_cast<unsigned char>(c)) return result;
    node = DctChild(v);
  }
  if (node == 0) return result;

  // Depth-first walk below the typed text; words never grow past the engine's word length,
  // which also bounds the walk's depth.
  std::string text = oem;
  std::vector<std::uint32_t> stack{node};  // the node to read at each level below the text
  while (!stack.empty() && result->GetCount() < count) {
    std::uint32_t n = stack.back();
    std::uint32_t nv = file->ReadNode(n);
    text.push_back(static_cast<char>(DctLetter(nv)));
    if (DctIsEndOfWord(nv)) {
      result->Add(text);
      if (result->GetCount() >= count) break;
    }
    if (DctChild(nv) != 0 && text.size() < static_cast<std::size_t>(kMaxWordLength)) {
      stack.push_back(DctChild(nv));
      continue;
    }
    // Next sibling here, or of the nearest level above that has one.
    for (;;) {
      text.pop_back();
      std::uint32_t cur = stack.back();
      if (!DctIsLastSibling(file->ReadNode(cur))) {
        stack.back() = cur + 1;
        break;
      }
      stack.pop_back();
      if (stack.empty()) break;
    }
  }
  for (int i = 0; i < result->GetCount(); ++i) result->Put(i, RestoreCase(OemToAnsi(result->Get(i)), typed));
  return result;
}
