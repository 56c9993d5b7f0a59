// TList: a growing array of untyped pointers, with the class library's growth rule and
// index checks (EListError "List index out of bounds (%d)").
#pragma once
#include <rtl/Object.h>
#include <rtl/Types.h>

// Returns < 0, 0 or > 0 as item1 sorts before, with or after item2.
using TListSortCompare = Integer (*)(void* item1, void* item2);

class TList : public TObject {
public:
  TList() = default;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;
  ~TList() override;

  // Appends item and returns its index.
  Integer Add(void* item);
  void Insert(Integer index, void* item);
  void Delete(Integer index);
  // Deletes the first occurrence of item; returns its former index or -1.
  Integer Remove(void* item);
  Integer IndexOf(void* item) const;
  void Exchange(Integer index1, Integer index2);
  void Move(Integer curIndex, Integer newIndex);
  // Removes every nil item.
  void Pack();
  void Sort(TListSortCompare compare);
  // Grows the capacity when the list is full; returns the list.
  TList* Expand();
  void Clear();
  void* First() const;
  void* Last() const;

  void* Get(Integer index) const;
  void Put(Integer index, void* item);
  void* GetItems(Integer index) const { return Get(index); }
  void SetItems(Integer index, void* item) { Put(index, item); }
  Integer GetCount() const { return count_; }
  // Shrinking below Count drops the tail items; growing keeps them.
  void SetCount(Integer newCount);
  Integer GetCapacity() const { return capacity_; }
  // Raises EListError "List capacity out of bounds (%d)" below Count.
  void SetCapacity(Integer newCapacity);
  // The array itself (valid until the next change of capacity).
  void** GetList() const { return list_; }

  // Raises EListError with message formatted with data ("%d").
  [[noreturn]] static void Error(const char* message, Integer data);

protected:
  virtual void Grow();

private:
  void** list_ = nullptr;
  Integer count_ = 0;
  Integer capacity_ = 0;
};
