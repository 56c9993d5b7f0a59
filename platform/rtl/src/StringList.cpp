// TStrings (everything built on the storage methods) and TStringList (the storage: string
// and object pairs in blocks, so that an insert anywhere moves one block, optionally kept
// sorted by the shared collation).
#include <rtl/StringList.h>

#include <rtl/Exceptions.h>
#include <rtl/SaveFile.h>
#include <rtl/Streams.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {
constexpr const char* SListIndexError = "List index out of bounds (%d)";
constexpr const char* SListCapacityError = "List capacity out of bounds (%d)";
constexpr const char* SDuplicateString = "String list does not allow duplicates";
constexpr const char* SSortedListError = "Operation not allowed on sorted string list";

// Characters that force a string into quotes in CommaText: control characters, the blank,
// the quote and the comma.
bool NeedsQuotes(const std::string& s) {
  if (s.empty()) return true;
  for (unsigned char c : s)
    if (c <= ' ' || c == '"' || c == ',') return true;
  return false;
}

// Blanks and control characters (NUL included) separate entries outside quotes.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}
}  // namespace

// ---- TStrings ----------------------------------------------------------------------------

TStrings::~TStrings() = default;

void TStrings::Error(const char* message, Integer data) {
  char text[160];
  std::snprintf(text, sizeof text, message, static_cast<int>(data));
  throw EStringListError(text);
}

Integer TStrings::Add(const std::string& s) {
  Integer result = GetCount();
  Insert(result, s);
  return result;
}

Integer TStrings::AddObject(const std::string& s, TObject* object) {
  Integer result = Add(s);
  PutObject(result, object);
  return result;
}

void TStrings::Append(const std::string& s) {
  Add(s);
}

void TStrings::AddStrings(TStrings* strings) {
  if (strings == nullptr) return;
  BeginUpdate();
  try {
    // Read the count once per step: strings may be this list itself.
    Integer count = strings->GetCount();
    for (Integer i = 0; i < count; ++i) AddObject(strings->Get(i), strings->GetObject(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::InsertObject(Integer index, const std::string& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

void TStrings::Assign(TStrings* source) {
  if (source == this) return;
  BeginUpdate();
  try {
    Clear();
    AddStrings(source);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::BeginUpdate() {
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  if (updateCount_ <= 0) return;
  --updateCount_;
  if (updateCount_ == 0) SetUpdateState(false);
}

bool TStrings::Equals(TStrings* strings) {
  if (strings == nullptr) return false;
  Integer count = GetCount();
  if (count != strings->GetCount()) return false;
  for (Integer i = 0; i < count; ++i)
    if (Get(i) != strings->Get(i)) return false;
  return true;
}

void TStrings::Exchange(Integer index1, Integer index2) {
  BeginUpdate();
  try {
    std::string s = Get(index1);
    TObject* o = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s);
    PutObject(index2, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Move(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  BeginUpdate();
  try {
    std::string s = Get(curIndex);
    TObject* o = GetObject(curIndex);
    if (newIndex < 0 || newIndex >= GetCount()) Error(SListIndexError, newIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

Integer TStrings::IndexOf(const std::string& s) {
  Integer count = GetCount();
  for (Integer i = 0; i < count; ++i)
    if (AnsiCompareText(Get(i), s) == 0) return i;
  return -1;
}

Integer TStrings::IndexOfName(const std::string& name) {
  Integer count = GetCount();
  for (Integer i = 0; i < count; ++i) {
    std::string s = Get(i);
    auto eq = s.find('=');
    if (eq != std::string::npos && AnsiCompareText(std::string_view(s).substr(0, eq), name) == 0) return i;
  }
  return -1;
}

Integer TStrings::IndexOfObject(TObject* object) {
  Integer count = GetCount();
  for (Integer i = 0; i < count; ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

void TStrings::Put(Integer index, const std::string& s) {
  TObject* o = GetObject(index);
  Delete(index);
  InsertObject(index, s, o);
}

TObject* TStrings::GetObject(Integer) {
  return nullptr;
}

void TStrings::PutObject(Integer, TObject*) {}

Integer TStrings::GetCapacity() {
  return GetCount();
}

void TStrings::SetCapacity(Integer) {}

std::string TStrings::GetName(Integer index) {
  std::string s = Get(index);
  auto eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStrings::GetValue(const std::string& name) {
  Integer i = IndexOfName(name);
  if (i < 0) return {};
  std::string s = Get(i);
  return s.substr(s.find('=') + 1);
}

void TStrings::SetValue(const std::string& name, const std::string& value) {
  Integer i = IndexOfName(name);
  if (!value.empty()) {
    if (i < 0) i = Add(std::string());
    Put(i, name + '=' + value);
  } else if (i >= 0) {
    Delete(i);
  }
}

std::string TStrings::GetCommaText() {
  // Empty strings are quoted everywhere (not only as the single entry) so that a trailing
  // empty string survives the round trip through SetCommaText.
  std::string result;
  Integer count = GetCount();
  for (Integer i = 0; i < count; ++i) {
    std::string s = Get(i);
    if (i > 0) result += ',';
    result += NeedsQuotes(s) ? AnsiQuotedStr(s, '"') : s;
  }
  return result;
}

void TStrings::SetCommaText(const std::string& value) {
  BeginUpdate();
  try {
    Clear();
    const char* p = value.c_str();
    const char* end = p + value.size();
    while (p < end && IsBlank(*p)) ++p;
    while (p < end) {
      std::string s;
      if (*p == '"') {
        s = AnsiExtractQuotedStr(p, '"');
      } else {
        const char* start = p;
        while (p < end && static_cast<unsigned char>(*p) > ' ' && *p != ',') ++p;
        s.assign(start, p);
      }
      Add(s);
      while (p < end && IsBlank(*p)) ++p;
      if (p < end && *p == ',') {
        do ++p;
        while (p < end && IsBlank(*p));
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TStrings::GetTextStr() {
  std::string result;
  Integer count = GetCount();
  for (Integer i = 0; i < count; ++i) {
    result += Get(i);
    result += "\r\n";
  }
  return result;
}

namespace {
// Calls take(line) for each line of text; lines end at CR LF, CR or LF.
template <class Take>
void ForEachLine(const std::string& value, Take take) {
  size_t p = 0, n = value.size();
  while (p < n) {
    size_t start = p;
    while (p < n && value[p] != '\r' && value[p] != '\n') ++p;
    take(value.substr(start, p - start));
    if (p < n && value[p] == '\r') ++p;
    if (p < n && value[p] == '\n') ++p;
  }
}
}  // namespace

void TStrings::SetTextStr(const std::string& value) {
  BeginUpdate();
  try {
    Clear();
    ForEachLine(value, [this](std::string line) { Add(line); });
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::LoadFromStream(TStream* stream) {
  BeginUpdate();
  try {
    Int64 size = stream->GetSize() - stream->GetPosition();
    std::string text;
    if (size > 0) {
      text.resize(static_cast<size_t>(size));
      // Read what is there: a stream may deliver less than its size claimed.
      Int64 done = 0;
      while (done < size) {
        LongInt chunk = static_cast<LongInt>(std::min<Int64>(size - done, 1 << 30));
        LongInt got = stream->Read(text.data() + done, chunk);
        if (got <= 0) break;
        done += got;
      }
      text.resize(static_cast<size_t>(done));
    }
    SetTextStr(text);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::SaveToStream(TStream* stream) {
  std::string text = GetTextStr();
  size_t done = 0;
  while (done < text.size()) {
    LongInt chunk = static_cast<LongInt>(std::min<size_t>(text.size() - done, 1 << 30));
    stream->WriteBuffer(text.data() + done, chunk);
    done += static_cast<size_t>(chunk);
  }
}

void TStrings::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TStrings::SaveToFile(const std::string& fileName) {
  TSaveStream stream(fileName);
  SaveToStream(&stream);
  stream.Commit();
}

void TStrings::SetUpdateState(bool) {}

// ---- TStringList -------------------------------------------------------------------------

TStringList::~TStringList() {
  // Destruction is no change: the callbacks are not called.
  OnChange = nullptr;
  OnChanging = nullptr;
}

void TStringList::CheckIndex(Integer index) const {
  if (index < 0 || index >= static_cast<Integer>(items_.size())) Error(SListIndexError, index);
}

Integer TStringList::Add(const std::string& s) {
  return AddObject(s, nullptr);
}

Integer TStringList::AddObject(const std::string& s, TObject* object) {
  Integer result;
  if (!sorted_) {
    result = GetCount();
  } else if (Find(s, result)) {
    switch (duplicates_) {
      case dupIgnore:
        return result;
      case dupError:
        Error(SDuplicateString, 0);
      case dupAccept:
        break;
    }
  }
  InsertItem(result, s, object);
  return result;
}

void TStringList::SetTextStr(const std::string& value) {
  // A sorted list given its whole text is sorted once instead of finding each line's place
  // in turn, which moved half the list per line. The result is the one adding the lines one
  // by one gives: of equal strings without duplicates the first stays, and accepted
  // duplicates stand newest first. A list that refuses duplicates adds one by one, so that
  // it stops where adding would.
  if (!sorted_ || duplicates_ == dupError) {
    TStrings::SetTextStr(value);
    return;
  }
  BeginUpdate();
  try {
    Clear();
    std::vector<Item> loaded;
    ForEachLine(value, [&loaded](std::string line) { loaded.push_back(Item{std::move(line), nullptr}); });
    std::stable_sort(loaded.begin(), loaded.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.String, b.String) < 0; });
    std::vector<Item> kept;
    kept.reserve(loaded.size());
    for (size_t run = 0; run < loaded.size();) {
      size_t end = run + 1;
      while (end < loaded.size() && CompareStrings(loaded[run].String, loaded[end].String) == 0) ++end;
      if (duplicates_ == dupIgnore) {
        kept.push_back(std::move(loaded[run]));
      } else {
        for (size_t i = end; i > run; --i) kept.push_back(std::move(loaded[i - 1]));
      }
      run = end;
    }
    if (!kept.empty()) {
      Changing();
      for (Item& item : kept) items_.insert(items_.size(), std::move(item));
      capacity_ = std::max(capacity_, GetCount());
      Changed();
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStringList::Changed() {
  if (GetUpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (GetUpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

void TStringList::Delete(Integer index) {
  CheckIndex(index);
  Changing();
  items_.erase(static_cast<size_t>(index));
  Changed();
}

void TStringList::Exchange(Integer index1, Integer index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  ExchangeItems(index1, index2);
  Changed();
}

void TStringList::ExchangeItems(Integer index1, Integer index2) {
  std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

bool TStringList::Find(const std::string& s, Integer& index) {
  if (!sorted_) {
    index = IndexOf(s);
    if (index >= 0) return true;
    index = GetCount();
    return false;
  }
  bool result = false;
  Integer l = 0, h = GetCount() - 1;
  while (l <= h) {
    Integer i = l + (h - l) / 2;
    Integer c = CompareStrings(items_[static_cast<size_t>(i)].String, s);
    if (c < 0) {
      l = i + 1;
    } else {
      h = i - 1;
      if (c == 0) {
        result = true;
        // Without accepted duplicates the match is unique and ends the search; with them the
        // search goes on to the left and ends on the first of the equal strings.
        if (duplicates_ != dupAccept) l = i;
      }
    }
  }
  index = l;
  return result;
}

Integer TStringList::IndexOf(const std::string& s) {
  if (!sorted_) {
    // The scan of TStrings::IndexOf, over the items in place rather than a copy of each.
    const size_t found = items_.FindIf([&s](const Item& item) { return AnsiCompareText(item.String, s) == 0; });
    return found < items_.size() ? static_cast<Integer>(found) : -1;
  }
  Integer result;
  return Find(s, result) ? result : -1;
}

void TStringList::Insert(Integer index, const std::string& s) {
  if (sorted_) Error(SSortedListError, 0);
  if (index < 0 || index > GetCount()) Error(SListIndexError, index);
  InsertItem(index, s, nullptr);
}

void TStringList::InsertItem(Integer index, const std::string& s, TObject* object) {
  Changing();
  if (static_cast<Integer>(items_.size()) == GetCapacity()) {
    Integer capacity = GetCapacity();
    SetCapacity(capacity + (capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4));
  }
  items_.insert(static_cast<size_t>(index), Item{s, object});
  Changed();
}

std::string TStringList::Get(Integer index) {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].String;
}

void TStringList::Put(Integer index, const std::string& s) {
  if (sorted_) Error(SSortedListError, 0);
  CheckIndex(index);
  Changing();
  items_[static_cast<size_t>(index)].String = s;
  Changed();
}

TObject* TStringList::GetObject(Integer index) {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].Object;
}

void TStringList::PutObject(Integer index, TObject* object) {
  CheckIndex(index);
  Changing();
  items_[static_cast<size_t>(index)].Object = object;
  Changed();
}

Integer TStringList::GetCapacity() {
  return capacity_;
}

void TStringList::SetCapacity(Integer newCapacity) {
  // A capacity below the count would lose strings: refuse it. The blocks grow as needed, so
  // the capacity is the number callers see, with nothing set aside behind it.
  if (newCapacity < GetCount()) Error(SListCapacityError, newCapacity);
  capacity_ = newCapacity;
}

void TStringList::SetSorted(bool value) {
  if (sorted_ == value) return;
  if (value) Sort();
  sorted_ = value;
}

void TStringList::SetUpdateState(bool updating) {
  if (updating)
    Changing();
  else
    Changed();
}

Integer TStringList::CompareStrings(const std::string& s1, const std::string& s2) {
  return AnsiCompareText(s1, s2);
}

void TStringList::QuickSort(Integer left, Integer right, TStringListSortCompare compare) {
  while (left < right) {
    Integer i = left, j = right, p = (left + right) / 2;
    do {
      while (i < right && compare(this, i, p) < 0) ++i;
      while (j > left && compare(this, j, p) > 0) --j;
      if (i <= j) {
        ExchangeItems(i, j);
        // The pivot travels with the exchange.
        if (p == i)
          p = j;
        else if (p == j)
          p = i;
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - left < right - i) {
      if (left < j) QuickSort(left, j, compare);
      left = i;
    } else {
      if (i < right) QuickSort(i, right, compare);
      right = j;
    }
  }
}

Integer TStringList::CompareItems(TStringList* list, Integer index1, Integer index2) {
  return list->CompareStrings(list->items_[static_cast<size_t>(index1)].String,
                              list->items_[static_cast<size_t>(index2)].String);
}

void TStringList::Sort() {
  CustomSort(&CompareItems);
}

void TStringList::Move(Integer curIndex, Integer newIndex) {
  // Moving is deleting and inserting: refuse it up front in a sorted list rather than lose
  // the string when the insert is refused.
  if (sorted_ && curIndex != newIndex) Error(SSortedListError, 0);
  TStrings::Move(curIndex, newIndex);
}

void TStringList::CustomSort(TStringListSortCompare compare) {
  if (sorted_ || GetCount() <= 1) return;
  Changing();
  QuickSort(0, GetCount() - 1, compare);
  Changed();
}
