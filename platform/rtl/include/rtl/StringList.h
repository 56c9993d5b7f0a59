// TStrings, the abstract list of strings with an object per string, and TStringList, the
// list that stores them (optionally sorted, with a duplicates rule and change callbacks).
//
// TStrings implements everything (Add, IndexOf, Names/Values, CommaText, Text, Assign,
// loading and saving) on the storage methods that descendants override: Get, GetCount,
// Insert, Delete, Clear, and optionally Put, GetObject, PutObject, SetUpdateState,
// GetCapacity/SetCapacity. Indexes are 0-based as the class library numbers them; a bad
// index raises EStringListError "List index out of bounds (%d)".
//
// Case-insensitive comparisons (IndexOf, IndexOfName, Values, sorting) use AnsiCompareText.
#pragma once
#include <rtl/ChunkedVector.h>
#include <rtl/Object.h>
#include <rtl/Types.h>

#include <functional>
#include <string>
#include <vector>

class TStream;

class TStrings : public TObject {
public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;
  ~TStrings() override;

  // Adding: Add returns the index of the new string (its sorted place in a sorted list).
  virtual Integer Add(const std::string& s);
  virtual Integer AddObject(const std::string& s, TObject* object);
  void Append(const std::string& s);
  virtual void AddStrings(TStrings* strings);
  void InsertObject(Integer index, const std::string& s, TObject* object);

  // Replaces the contents with source's strings and objects (nullptr: clears).
  virtual void Assign(TStrings* source);

  // Holds change notifications and repaints until the matching EndUpdate.
  void BeginUpdate();
  void EndUpdate();

  // Same count and the same strings in order (case-sensitive).
  bool Equals(TStrings* strings);
  virtual void Exchange(Integer index1, Integer index2);
  virtual void Move(Integer curIndex, Integer newIndex);

  // Searches (case-insensitive); -1 when absent.
  virtual Integer IndexOf(const std::string& s);
  Integer IndexOfName(const std::string& name);
  Integer IndexOfObject(TObject* object);

  // Storage methods.
  virtual std::string Get(Integer index) = 0;
  virtual void Put(Integer index, const std::string& s);
  virtual TObject* GetObject(Integer index);
  virtual void PutObject(Integer index, TObject* object);
  virtual Integer GetCount() = 0;
  virtual void Insert(Integer index, const std::string& s) = 0;
  virtual void Delete(Integer index) = 0;
  virtual void Clear() = 0;
  virtual Integer GetCapacity();
  virtual void SetCapacity(Integer newCapacity);

  // Strings[i] and Objects[i].
  std::string GetStrings(Integer index) { return Get(index); }
  void SetStrings(Integer index, const std::string& s) { Put(index, s); }
  TObject* GetObjects(Integer index) { return GetObject(index); }
  void SetObjects(Integer index, TObject* object) { PutObject(index, object); }

  // Names[i]: the part of "name=value" before the first '=', empty without one.
  std::string GetName(Integer index);
  // Values[name]: the part after the first '=' of the first "name=..." entry (names compared
  // case-insensitively); empty when there is none. Setting an empty value deletes the entry,
  // setting another value replaces it or adds "name=value".
  std::string GetValue(const std::string& name);
  void SetValue(const std::string& name, const std::string& value);

  // CommaText: the strings joined by ','; a string that is empty or holds a character up to
  // ' ' (control characters or a blank), '"' or ',' is written in double quotes with inner
  // double quotes doubled. Reading splits on commas and on blanks and control characters
  // outside quotes, and undoes the quoting.
  std::string GetCommaText();
  void SetCommaText(const std::string& value);

  // Text: every string followed by CR LF. Setting splits at CR LF, LF or a lone CR; a final
  // line end adds no empty string.
  virtual std::string GetTextStr();
  virtual void SetTextStr(const std::string& value);
  std::string GetText() { return GetTextStr(); }
  void SetText(const std::string& value) { SetTextStr(value); }

  // Loading replaces the contents with the text of the stream from its position on (or of
  // the file); saving writes the Text. Names of files may use '\' and drive letters.
  virtual void LoadFromStream(TStream* stream);
  virtual void SaveToStream(TStream* stream);
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

protected:
  // Called with true when the first BeginUpdate starts and false when the last EndUpdate ends.
  virtual void SetUpdateState(bool updating);
  Integer GetUpdateCount() const { return updateCount_; }
  // Raises EStringListError with message formatted with data ("%d").
  [[noreturn]] static void Error(const char* message, Integer data);

private:
  Integer updateCount_ = 0;
};

class TStringList;

enum TDuplicates { dupIgnore, dupAccept, dupError };

// Returns < 0, 0 or > 0 as the string at index1 sorts before, with or after that at index2.
using TStringListSortCompare = Integer (*)(TStringList* list, Integer index1, Integer index2);

// A change callback of a string list: called with the list as sender.
using TStringListNotify = std::function<void(TObject* sender)>;

class TStringList : public TStrings {
public:
  TStringList() = default;
  ~TStringList() override;

  Integer Add(const std::string& s) override;
  Integer AddObject(const std::string& s, TObject* object) override;
  void Clear() override;
  void Delete(Integer index) override;
  void Exchange(Integer index1, Integer index2) override;
  // Raises EStringListError "Operation not allowed on sorted string list" when Sorted.
  void Move(Integer curIndex, Integer newIndex) override;
  // Searches a sorted list by binary search: true when s is present, index its first
  // occurrence; false with index where s would be inserted. Unsorted lists: plain scan.
  virtual bool Find(const std::string& s, Integer& index);
  Integer IndexOf(const std::string& s) override;
  // Raises EStringListError "Operation not allowed on sorted string list" when Sorted.
  void Insert(Integer index, const std::string& s) override;
  // Sorts with CompareStrings (nothing to do when already Sorted).
  virtual void Sort();
  // Sorts with compare (a quicksort, so equal strings may change order).
  virtual void CustomSort(TStringListSortCompare compare);

  std::string Get(Integer index) override;
  void Put(Integer index, const std::string& s) override;
  TObject* GetObject(Integer index) override;
  void PutObject(Integer index, TObject* object) override;
  Integer GetCount() override { return static_cast<Integer>(items_.size()); }
  Integer GetCapacity() override;
  void SetCapacity(Integer newCapacity) override;
  // A sorted list is sorted once after taking every line.
  void SetTextStr(const std::string& value) override;

  bool GetSorted() const { return sorted_; }
  // Turning sorting on sorts the list.
  void SetSorted(bool value);
  TDuplicates GetDuplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates value) { duplicates_ = value; }

  // Called after and before every change while no update is pending (BeginUpdate holds
  // them; the last EndUpdate fires one of each).
  TStringListNotify OnChange;
  TStringListNotify OnChanging;

protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool updating) override;
  // The collation of Find, IndexOf and Sort: AnsiCompareText.
  virtual Integer CompareStrings(const std::string& s1, const std::string& s2);
  // Inserts without checks: the one place items enter the list one at a time.
  void InsertItem(Integer index, const std::string& s, TObject* object);

private:
  struct Item {
    std::string String;
    TObject* Object;
  };
  static Integer CompareItems(TStringList* list, Integer index1, Integer index2);
  void QuickSort(Integer left, Integer right, TStringListSortCompare compare);
  void ExchangeItems(Integer index1, Integer index2);
  void CheckIndex(Integer index) const;

  rtl::ChunkedVector<Item> items_;
  Integer capacity_ = 0;
  bool sorted_ = false;
  TDuplicates duplicates_ = dupIgnore;
};
