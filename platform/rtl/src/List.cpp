// TList: a pointer array that grows by the class library's rule (4 slots while small, 16 up
// to 64, then a quarter of the capacity) so that Capacity reads as callers expect.
#include <rtl/List.h>

#include <rtl/Exceptions.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
// Keeps untyped pointers in one heap array, of which the first count_ slots are in use and
// capacity_ are allocated. Additions grow the array through Grow, and all changes of its size end
// in SetCapacity. Index errors, bad sizes and lack of memory are reported by exceptions. The list
// frees only its array, not what the items point to.
constexpr Integer MaxListSize = std::numeric_limits<Integer>::max() / 16;
constexpr const char* SListIndexError = "List index out of bounds (%d)";
constexpr const char* SListCapacityError = "List capacity out of bounds (%d)";
constexpr const char* SListCountError = "List count out of bounds (%d)";
}  // namespace

TList::~TList() {
  std::free(list_);
}

// message is a format with one %d for data. It always throws, so the callers' checks need no
// return after it.
void TList::Error(const char* message, Integer data) {
  char text[160];
  std::snprintf(text, sizeof text, message, static_cast<int>(data));
  throw EListError(text);
}

Integer TList::Add(void* item) {
  Integer result = count_;
  if (result == capacity_) Grow();
  list_[result] = item;
  ++count_;
  return result;
}

// An index equal to count_ is allowed and appends.
void TList::Insert(Integer index, void* item) {
  if (index < 0 || index > count_) Error(SListIndexError, index);
  if (count_ == capacity_) Grow();
  if (index < count_)
    std::memmove(list_ + index + 1, list_ + index, static_cast<size_t>(count_ - index) * sizeof(void*));
  list_[index] = item;
  ++count_;
}

void TList::Delete(Integer index) {
  if (index < 0 || index >= count_) Error(SListIndexError, index);
  --count_;
  if (index < count_)
    std::memmove(list_ + index, list_ + index + 1, static_cast<size_t>(count_ - index) * sizeof(void*));
}

Integer TList::Remove(void* item) {
  Integer result = IndexOf(item);
  if (result >= 0) Delete(result);
  return result;
}

Integer TList::IndexOf(void* item) const {
  for (Integer i = 0; i < count_; ++i)
    if (list_[i] == item) return i;
  return -1;
}

void TList::Exchange(Integer index1, Integer index2) {
  if (index1 < 0 || index1 >= count_) Error(SListIndexError, index1);
  if (index2 < 0 || index2 >= count_) Error(SListIndexError, index2);
  void* item = list_[index1];
  list_[index1] = list_[index2];
  list_[index2] = item;
}

// newIndex is the item's place in the finished list: moving 0 to 2 in a, b, c leaves b, c, then
// inserts at 2 for b, c, a. Delete frees a slot, so Insert needn't grow and the item can't be lost
// to a failed allocation.
void TList::Move(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  if (curIndex < 0 || curIndex >= count_) Error(SListIndexError, curIndex);
  if (newIndex < 0 || newIndex >= count_) Error(SListIndexError, newIndex);
  void* item = list_[curIndex];
  Delete(curIndex);
  Insert(newIndex, item);
}

// Closes the gaps in one pass and keeps the order: a, null, b becomes a, b. The capacity stays.
void TList::Pack() {
  Integer kept = 0;
  for (Integer i = 0; i < count_; ++i)
    if (list_[i] != nullptr) list_[kept++] = list_[i];
  count_ = kept;
}

namespace {
void QuickSort(void** list, Integer left, Integer right, TListSortCompare compare) {
  // Hoare partitioning around the middle item; recursing into the smaller part keeps the
  // stack shallow.
  while (left < right) {
    Integer i = left, j = right;
    // The pivot is held by value, because the swaps below may move it to another slot.
    void* pivot = list[(left + right) / 2];
    do {
      while (i < right && compare(list[i], pivot) < 0) ++i;
      while (j > left && compare(list[j], pivot) > 0) --j;
      // Items equal to the pivot are swapped too; this moves both indexes on, so the loop ends
      // even when all items are equal.
      if (i <= j) {
        void* t = list[i];
        list[i] = list[j];
        list[j] = t;
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - left < right - i) {
      if (left < j) QuickSort(list, left, j, compare);
      left = i;
    } else {
      if (i < right) QuickSort(list, i, right, compare);
      right = j;
    }
  }
}
}  // namespace

// Equal items may change their order. Lists of fewer than two items never call compare.
void TList::Sort(TListSortCompare compare) {
  if (list_ != nullptr && count_ > 1) QuickSort(list_, 0, count_ - 1, compare);
}

TList* TList::Expand() {
  if (count_ == capacity_) Grow();
  return this;
}

void TList::Clear() {
  // The count must go to 0 first, since SetCapacity refuses a capacity below count_.
  SetCount(0);
  SetCapacity(0);
}

void* TList::First() const {
  return Get(0);
}

void* TList::Last() const {
  // On an empty list this asks for index -1 and so throws the index error.
  return Get(count_ - 1);
}

void* TList::Get(Integer index) const {
  if (index < 0 || index >= count_) Error(SListIndexError, index);
  return list_[index];
}

void TList::Put(Integer index, void* item) {
  if (index < 0 || index >= count_) Error(SListIndexError, index);
  list_[index] = item;
}

// New slots are set to null. Growth here is to exactly newCount, without the spare slots Grow
// adds, and shrinking leaves the capacity alone.
void TList::SetCount(Integer newCount) {
  if (newCount < 0 || newCount > MaxListSize) Error(SListCountError, newCount);
  if (newCount > capacity_) SetCapacity(newCount);
  if (newCount > count_)
    std::memset(list_ + count_, 0, static_cast<size_t>(newCount - count_) * sizeof(void*));
  count_ = newCount;
}

void TList::SetCapacity(Integer newCapacity) {
  if (newCapacity < count_ || newCapacity > MaxListSize) Error(SListCapacityError, newCapacity);
  if (newCapacity == capacity_) return;
  if (newCapacity == 0) {
    std::free(list_);
    list_ = nullptr;
  } else {
    // The result goes to a separate variable: when realloc fails, list_ still holds the old array,
    // and the list stays usable after the exception.
    void* grown = std::realloc(list_, static_cast<size_t>(newCapacity) * sizeof(void*));
    if (grown == nullptr) throw EOutOfMemory("Out of memory");
    list_ = static_cast<void**>(grown);
  }
  capacity_ = newCapacity;
}

void TList::Grow() {
  // Starting empty, the capacity runs 4, 8, 12, 28, 44, 60, 76, 95: steps of 4 up to 12, then of
  // 16, then a quarter (76 / 4 = 19).
  Integer delta = capacity_ > 64 ? capacity_ / 4 : capacity_ > 8 ? 16 : 4;
  SetCapacity(capacity_ + delta);
}
