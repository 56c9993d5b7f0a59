// Indexes into a list of names, found by a name's case-folded hash (open addressing, linear
// probing). Each slot keeps the upper half of its name's hash beside the index, so that a probe
// past another name rarely needs to look at that name; a name's first slot is taken from the
// top bits of its hash, so the slots' order is that of the hashes.
#pragma once
#include "FoldedNames.h"
#include "LargePages.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace rtl::detail {

class FoldedIndexTable {
public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // Names' hashes, as many as a large file has sections.
  using Hashes = std::vector<std::uint64_t, LargePageAllocator<std::uint64_t>>;
  // The index of the name equal to `name` (nameOf(i) gives the name of index i), or kNone.
  template <class NameOf>
  std::uint32_t Find(std::string_view name, NameOf nameOf) const;
  // Into an empty table, the indexes 0 .. hashes.size() - 1 (hashes[i] = HashFolded of name
  // i): an index whose name equals a lower one's is left out and repeat(i, kept) told, kept
  // being the lowest index of that name. The slots are filled in their order, so that a large
  // table is written front to back instead of at random (the hashes' memory serves to sort
  // them).
  template <class NameOf, class Repeat>
  void AddAll(Hashes hashes, NameOf nameOf, Repeat repeat);
  // Every index i in the table becomes newIndex[i].
  void Renumber(const std::vector<std::uint32_t>& newIndex);
  // Without a table, the repeats among the names 0 .. hashes.size() - 1 (hashes[i] =
  // HashFolded of name i): repeat(i, first) for each name equal to a lower one's, first being
  // the lowest index of that name. Costs a sort of the hashes, not a table's memory.
  template <class NameOf, class Repeat>
  static void FindRepeats(Hashes hashes, NameOf nameOf, Repeat repeat);

private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  static std::uint64_t Slot(std::uint32_t i, std::uint64_t hash) { return (hash & 0xFFFFFFFF00000000ull) | i; }
  static std::uint32_t IndexIn(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }
  static bool SameTag(std::uint64_t slot, std::uint64_t hash) { return (slot ^ hash) >> 32 == 0; }
  // The first slot to look at for a hash (or for a slot's tag: the same top bits).
  std::size_t Home(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> shift_); }
  // Empty slots for at least n names, at most half used.
  void Size(std::size_t n);
  // The slot for a name: the one holding an equal name, or the empty one it goes to.
  template <class NameOf>
  std::size_t Probe(std::string_view name, std::uint64_t hash, NameOf nameOf) const;
  // Slots of indexes 0 .. hashes.size() - 1 sorted by their bits from `low` up, stably (equal
  // ones stay in index order).
  static Hashes SortedSlots(Hashes hashes, unsigned low);
  Hashes slots_;         // a power of two of them
  unsigned shift_ = 64;  // 64 - log2(slots_.size())
};

inline void FoldedIndexTable::Size(std::size_t n) {
  std::size_t size = 16;
  unsigned bits = 4;
  while (size < 2 * n) size <<= 1, ++bits;
  Hashes(size, kEmpty).swap(slots_);
  shift_ = 64 - bits;
}

inline void FoldedIndexTable::Renumber(const std::vector<std::uint32_t>& newIndex) {
  for (std::uint64_t& slot : slots_)
    if (slot != kEmpty) slot = (slot & 0xFFFFFFFF00000000ull) | newIndex[IndexIn(slot)];
}

template <class NameOf>
std::size_t FoldedIndexTable::Probe(std::string_view name, std::uint64_t hash, NameOf nameOf) const {
  std::size_t mask = slots_.size() - 1, at = Home(hash);
  for (; slots_[at] != kEmpty; at = (at + 1) & mask)
    if (SameTag(slots_[at], hash) && SameFolded(nameOf(IndexIn(slots_[at])), name)) break;
  return at;
}

template <class NameOf>
std::uint32_t FoldedIndexTable::Find(std::string_view name, NameOf nameOf) const {
  if (slots_.empty()) return kNone;
  std::uint64_t slot = slots_[Probe(name, HashFolded(name), nameOf)];
  return slot == kEmpty ? kNone : IndexIn(slot);
}

inline FoldedIndexTable::Hashes FoldedIndexTable::SortedSlots(Hashes hashes, unsigned low) {
  // A radix sort, in the hashes' own memory and one more array of their size.
  Hashes order = std::move(hashes), spare(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = Slot(static_cast<std::uint32_t>(i), order[i]);
  constexpr unsigned kDigit = 11;
  std::vector<std::uint32_t> counts;
  for (; low < 64; low += kDigit) {
    const unsigned digitBits = std::min(kDigit, 64 - low);
    const std::uint64_t digitMask = (std::uint64_t{1} << digitBits) - 1;
    counts.assign(std::size_t{1} << digitBits, 0);
    for (std::uint64_t slot : order) ++counts[(slot >> low) & digitMask];
    std::uint32_t at = 0;
    for (std::uint32_t& c : counts) at += std::exchange(c, at);
    for (std::uint64_t slot : order) spare[counts[(slot >> low) & digitMask]++] = slot;
    order.swap(spare);
  }
  return order;
}

template <class NameOf, class Repeat>
void FoldedIndexTable::FindRepeats(Hashes hashes, NameOf nameOf, Repeat repeat) {
  // Equal names have equal hashes: sorted by the upper halves kept in the slots, each run of
  // equal ones holds every name that can repeat another of the run, in index order.
  const Hashes order = SortedSlots(std::move(hashes), 32);
  for (std::size_t b = 0, e; b < order.size(); b = e) {
    e = b + 1;
    while (e < order.size() && SameTag(order[e], order[b])) ++e;
    for (std::size_t j = b + 1; j < e; ++j)
      for (std::size_t k = b; k < j; ++k)
        if (SameFolded(nameOf(IndexIn(order[k])), nameOf(IndexIn(order[j])))) {
          repeat(IndexIn(order[j]), IndexIn(order[k]));
          break;
        }
  }
}

template <class NameOf, class Repeat>
void FoldedIndexTable::AddAll(Hashes hashes, NameOf nameOf, Repeat repeat) {
  Size(hashes.size());
  // The slots in the order of their first places, equal names in index order, so that the
  // lowest index of a name is added first.
  const Hashes order = SortedSlots(std::move(hashes), shift_);
  for (std::uint64_t slot : order) {
    std::size_t at = Probe(nameOf(IndexIn(slot)), slot, nameOf);
    if (slots_[at] != kEmpty) {
      repeat(IndexIn(slot), IndexIn(slots_[at]));
      continue;
    }
    slots_[at] = slot;
  }
}

}  // namespace rtl::detail
