// A profile file parsed for reading: every section once (its occurrences merged, in file
// order) with each key once (its first occurrence wins), found without regard to case. One
// pass over the file builds it; names and values are views into the file's bytes, which the
// index keeps, so building it copies no name.
#pragma once
#include "FoldedNames.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rtl::detail {

// Indexes into a list of names, found by a name's case-folded hash (open addressing).
class FoldedIndexTable {
public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // Room for n names without growing.
  void Reserve(std::size_t n);
  // The index of the name equal to `name` (nameOf(i) gives the name of index i), or kNone.
  template <class NameOf>
  std::uint32_t Find(std::string_view name, NameOf nameOf) const;
  // Adds index i under its name unless an equal name is there; returns the index kept.
  template <class NameOf>
  std::uint32_t Add(std::uint32_t i, NameOf nameOf);

private:
  template <class NameOf>
  void Grow(NameOf nameOf);
  std::vector<std::uint32_t> slots_;  // a power of two of them, at most half used
  std::size_t used_ = 0;
};

inline void FoldedIndexTable::Reserve(std::size_t n) {
  std::size_t size = 16;
  while (size < 2 * (n + used_)) size <<= 1;
  if (size > slots_.size() && used_ == 0) slots_.assign(size, kNone);
}

template <class NameOf>
std::uint32_t FoldedIndexTable::Find(std::string_view name, NameOf nameOf) const {
  if (slots_.empty()) return kNone;
  std::size_t mask = slots_.size() - 1;
  for (std::size_t at = HashFolded(name) & mask; slots_[at] != kNone; at = (at + 1) & mask)
    if (SameFolded(nameOf(slots_[at]), name)) return slots_[at];
  return kNone;
}

template <class NameOf>
std::uint32_t FoldedIndexTable::Add(std::uint32_t i, NameOf nameOf) {
  if (2 * (used_ + 1) > slots_.size()) Grow(nameOf);
  std::string_view name = nameOf(i);
  std::size_t mask = slots_.size() - 1, at = HashFolded(name) & mask;
  for (; slots_[at] != kNone; at = (at + 1) & mask)
    if (SameFolded(nameOf(slots_[at]), name)) return slots_[at];
  slots_[at] = i;
  ++used_;
  return i;
}

template <class NameOf>
void FoldedIndexTable::Grow(NameOf nameOf) {
  std::vector<std::uint32_t> old(std::max<std::size_t>(16, 2 * slots_.size()), kNone);
  old.swap(slots_);
  std::size_t mask = slots_.size() - 1;
  for (std::uint32_t i : old) {
    if (i == kNone) continue;
    std::size_t at = HashFolded(nameOf(i)) & mask;
    while (slots_[at] != kNone) at = (at + 1) & mask;
    slots_[at] = i;
  }
}

struct IniIndex {
  // Sections with more keys than this find them through a table; smaller ones by a scan.
  static constexpr std::size_t kScanKeys = 16;
  // A piece of the file's bytes (files are at most a few tens of MB: 32 bits suffice).
  struct Span {
    std::uint32_t at = 0, size = 0;
  };
  struct Key {
    Span name, value;
  };
  struct Section {
    Span name;
    std::uint32_t first = 0, count = 0;  // its keys: keys[first, first + count), in file order
    std::uint32_t table = FoldedIndexTable::kNone;  // its entry in keyTables_, for large sections
  };

  std::string bytes;  // the file as read; every span lies in it
  std::vector<Section> sections;
  std::vector<Key> keys;

  std::string_view Text(Span s) const { return std::string_view(bytes.data() + s.at, s.size); }
  const Section* Find(std::string_view section) const;
  const Key* KeyOf(const Section& s, std::string_view ident) const;
  // The value of a key; false when the section or key is missing.
  bool Value(std::string_view section, std::string_view ident, std::string_view* value) const;
  // The keys of a section, in file order.
  const Key* begin(const Section& s) const { return keys.data() + s.first; }
  const Key* end(const Section& s) const { return keys.data() + s.first + s.count; }

  // Parses the bytes of a profile file (a UTF-8 byte-order mark is skipped).
  static std::shared_ptr<const IniIndex> Build(std::string bytes);

private:
  // Groups the keys of sections that occur more than once, then drops each section's repeats.
  void Regroup(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs);
  void DropRepeats();
  FoldedIndexTable sectionTable_;
  std::vector<FoldedIndexTable> keyTables_;
};

}  // namespace rtl::detail
