// The file-backed registry store shared by every TRegistry of the process: one tree per root
// key, cached in memory and re-read whenever the file changed on disk. A batch (TRegistryBatch)
// holds the store's locks from its start to its end and gathers every change made meanwhile
// into one rewrite of each file changed.
#pragma once
#include <rtl/Registry.h>

#include "FoldedNames.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtl::detail {

struct RegValue {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;  // strings without their terminating zero
};

// The deepest a key may lie below its root: deeper paths are refused, and a store file holding
// one is damaged. Every walk of the tree is a loop, never a recursion.
constexpr std::size_t kMaxKeyDepth = 512;

struct RegKey;

// A subkey's place in its parent: a view of the subkey's own name (which never changes once
// the subkey is in place), ordered without regard to case and found by any view of a name,
// so that neither keeping nor finding a subkey copies its name.
struct RegKeyName {
  std::string_view text;
};
struct RegKeyNameLess {
  using is_transparent = void;
  static std::string_view View(const RegKeyName& n) { return n.text; }
  static std::string_view View(std::string_view n) { return n; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return CompareFolded(View(a), View(b)) < 0;
  }
};
using RegSubkeys = std::map<RegKeyName, std::unique_ptr<RegKey>, RegKeyNameLess>;

struct RegKey {
  RegKey() = default;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey();  // frees the subtree without recursion

  std::string name;  // as created; fixed once the key is a subkey (its parent's map views it)
  RegSubkeys subkeys;  // in the order of their upper-case names

  RegKey* Find(const std::vector<std::string>& path);
  RegKey* FindOrCreate(const std::vector<std::string>& path);
  RegKey* Child(std::string_view name);
  // The subkey of that name, made when missing.
  RegKey* ChildOrNew(std::string_view name);
  // Makes a key (named already) a subkey, replacing one of the same name.
  RegKey* Adopt(std::unique_ptr<RegKey> child);
  bool RemoveChild(std::string_view name);

  // The values in creation order, those removed left out (see RegValueRange); found by name
  // without regard to case (through an index once a key has more than a few, so that a key
  // of many values costs no scan per look).
  class RegValueRange;
  RegValueRange Values() const;
  RegValue* Value(const std::string& name);
  // Adds a value whose name the key does not have yet.
  void AddValue(RegValue value);
  bool RemoveValue(const std::string& name);
  // Renames a value; false when it is missing or another value has the new name.
  bool RenameValue(const std::string& oldName, const std::string& newName);
  std::unique_ptr<RegKey> Clone() const;
  // The number of levels below this key (0 for a key without subkeys).
  std::size_t Depth() const;

private:
  static constexpr std::size_t kScanValues = 16;
  // Drops the places of removed values, keeping the order of the others.
  void Compact();
  void IndexValues();
  // In creation order. A value removed from an indexed key keeps its place, marked in
  // removed_, until the removed outnumber the others: removing every value of a large key
  // one by one then costs what the values do, not their square.
  std::vector<RegValue> values_;
  std::vector<bool> removed_;  // empty while nothing is marked
  std::size_t removedCount_ = 0;
  // Upper-case name -> index, for keys of more than kScanValues values only (most keys have
  // one or two: the tree stays small).
  std::unique_ptr<std::unordered_map<std::string, std::size_t>> byName_;
};

// The values of a key that are not removed, in creation order.
class RegKey::RegValueRange {
public:
  class Iterator {
  public:
    using value_type = RegValue;
    using difference_type = std::ptrdiff_t;
    Iterator(const RegValueRange* range, std::size_t at) : range_(range), at_(at) { Skip(); }
    const RegValue& operator*() const { return (*range_->values_)[at_]; }
    const RegValue* operator->() const { return &(*range_->values_)[at_]; }
    Iterator& operator++() {
      ++at_;
      Skip();
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

  private:
    void Skip() {
      const std::vector<bool>& removed = *range_->removed_;
      if (removed.empty()) return;
      while (at_ < removed.size() && removed[at_]) ++at_;
    }
    const RegValueRange* range_;
    std::size_t at_;
  };
  RegValueRange(const std::vector<RegValue>& values, const std::vector<bool>& removed, std::size_t count)
      : values_(&values), removed_(&removed), count_(count) {}
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, values_->size()); }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

private:
  const std::vector<RegValue>* values_;
  const std::vector<bool>* removed_;
  std::size_t count_;
};

inline RegKey::RegValueRange RegKey::Values() const {
  return RegValueRange(values_, removed_, values_.size() - removedCount_);
}

std::string UpperName(const std::string& name);
bool SameRegName(const std::string& a, const std::string& b);

// Store file text <-> tree. Parse raises ERegistryException for a damaged file.
// The text is handed out in pieces (about a megabyte each) through a sink, which returns false
// to stop; SerializeStore then returns false.
using StoreTextSink = std::function<bool(std::string_view piece)>;
bool SerializeStore(const RegKey& root, const StoreTextSink& emit);
std::string SerializeStore(const RegKey& root);
std::unique_ptr<RegKey> ParseStore(const std::string& text, const std::string& fileName);

class RegistryStore {
public:
  static RegistryStore& Instance();
  // The file that holds a root key; empty for a root the store does not keep.
  static std::string FileOf(HKEY root);
  // Calls f with the root's current tree under a shared lock.
  void Read(HKEY root, const std::function<void(const RegKey&)>& f);
  // Read-modify-write under the exclusive lock; f returns whether it changed the tree. The
  // tree is rolled back when writing fails. Returns false when the store could not be written;
  // the calling thread's LastError() then says why. Inside a batch the change stays in memory
  // until the batch commits.
  bool Modify(HKEY root, const std::function<bool(RegKey&)>& f);

  // Why the calling thread's last change (or batch commit) could not be written, naming the
  // file and the cause ("disk full", "read-only file system", "permission denied", ...); empty after a
  // change that was written.
  static std::string LastError();

  // The batch of the calling thread: Begin takes the locks (a nested Begin joins the batch
  // already open); Commit writes every changed file and ends the batch, returning false (with
  // LastError) when a file could not be written, every file then as before the batch; End
  // without Commit drops the batch's changes. Both end only the outermost batch.
  void BeginBatch();
  bool CommitBatch();
  void EndBatch();
  // In a forked child: the parent's batch is not the child's (see PrepareFork).
  void ForgetBatchAfterFork();

private:
  struct Cached;
  struct Batch;
  Cached& Load(const std::string& file);
  // Writes one file from its cached tree; false with the thread's LastError set.
  bool Write(const std::string& file, Cached& cached);
  // Forgets what the batch changed, so that the next access reads the files again.
  void DropChanges();
  std::map<std::string, std::unique_ptr<Cached>> cache_;
  std::unique_ptr<Batch> batch_;
};

}  // namespace rtl::detail
