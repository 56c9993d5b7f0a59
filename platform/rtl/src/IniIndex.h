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

// Indexes into a list of names, found by a name's case-folded hash (open addressing). Each
// slot keeps the upper half of its name's hash beside the index, so that a probe past
// another name rarely needs to look at that name.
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
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  static std::uint64_t Slot(std::uint32_t i, std::uint64_t hash) { return (hash & 0xFFFFFFFF00000000ull) | i; }
  static std::uint32_t IndexIn(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }
  static bool SameTag(std::uint64_t slot, std::uint64_t hash) { return (slot ^ hash) >> 32 == 0; }
  template <class NameOf>
  void Grow(NameOf nameOf);
  std::vector<std::uint64_t> slots_;  // a power of two of them, at most half used
  std::size_t used_ = 0;
};

inline void FoldedIndexTable::Reserve(std::size_t n) {
  std::size_t size = 16;
  while (size < 2 * (n + used_)) size <<= 1;
  if (size > slots_.size() && used_ == 0) slots_.assign(size, kEmpty);
}

template <class NameOf>
std::uint32_t FoldedIndexTable::Find(std::string_view name, NameOf nameOf) const {
  if (slots_.empty()) return kNone;
  std::uint64_t hash = HashFolded(name);
  std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask; slots_[at] != kEmpty; at = (at + 1) & mask)
    if (SameTag(slots_[at], hash) && SameFolded(nameOf(IndexIn(slots_[at])), name)) return IndexIn(slots_[at]);
  return kNone;
}

template <class NameOf>
std::uint32_t FoldedIndexTable::Add(std::uint32_t i, NameOf nameOf) {
  if (2 * (used_ + 1) > slots_.size()) Grow(nameOf);
  std::string_view name = nameOf(i);
  std::uint64_t hash = HashFolded(name);
  std::size_t mask = slots_.size() - 1, at = hash & mask;
  for (; slots_[at] != kEmpty; at = (at + 1) & mask)
    if (SameTag(slots_[at], hash) && SameFolded(nameOf(IndexIn(slots_[at])), name)) return IndexIn(slots_[at]);
  slots_[at] = Slot(i, hash);
  ++used_;
  return i;
}

template <class NameOf>
void FoldedIndexTable::Grow(NameOf nameOf) {
  std::vector<std::uint64_t> old(std::max<std::size_t>(16, 2 * slots_.size()), kEmpty);
  old.swap(slots_);
  std::size_t mask = slots_.size() - 1;
  for (std::uint64_t slot : old) {
    if (slot == kEmpty) continue;
    std::uint64_t hash = HashFolded(nameOf(IndexIn(slot)));
    std::size_t at = hash & mask;
    while (slots_[at] != kEmpty) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

// Most sections are small and occur once: their keys are read from the section's lines at
// each look-up (a few short lines), so that indexing a large file stores nothing per key.
// Sections of many keys or of several occurrences keep their keys (each once, the first
// occurrence winning), the large ones with a table.
struct IniIndex {
  // Sections with more key lines than this keep their keys.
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
    Span lines;  // its lines after the section line, up to the next section (first occurrence)
    std::uint32_t keyLines = 0;  // lines that are keys, repeats included, in every occurrence
    bool kept = false;           // its keys are keys[first, first + count), in file order
    std::uint32_t first = 0, count = 0;
    std::uint32_t table = FoldedIndexTable::kNone;  // its entry in keyTables_, for large sections
  };

  std::string bytes;  // the file as read; every span lies in it
  std::vector<Section> sections;

  std::string_view Text(Span s) const { return std::string_view(bytes.data() + s.at, s.size); }
  const Section* Find(std::string_view section) const;
  // The value of a key; false when the section or key is missing.
  bool Value(std::string_view section, std::string_view ident, std::string_view* value) const;
  // The keys of a section, each once, in file order.
  std::vector<Key> KeysOf(const Section& s) const;
  bool HasKeys(const Section& s) const { return s.keyLines > 0; }

  // Parses the bytes of a profile file (a UTF-8 byte-order mark is skipped).
  static std::shared_ptr<const IniIndex> Build(std::string bytes);

private:
  bool FindKey(const Section& s, std::string_view ident, Key* key) const;
  // Keeps the keys of a section from its occurrences' lines, dropping repeats.
  void Keep(Section& s, const std::vector<Span>& occurrences);
  std::vector<Key> keys_;
  FoldedIndexTable sectionTable_;
  std::vector<FoldedIndexTable> keyTables_;
};

}  // namespace rtl::detail
