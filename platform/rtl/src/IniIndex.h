// A profile file parsed for reading: every section once (its occurrences merged, in file
// order) with each key once (its first occurrence wins), found without regard to case. One
// pass over the file builds it; names and values are views into the file's bytes, which the
// index keeps, so building it copies no name.
#pragma once
#include "FoldedIndexTable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rtl::detail {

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
    std::uint32_t kept = FoldedIndexTable::kNone;  // its entry in kept_, when it keeps its keys
  };

  LargeString bytes;  // the file as read; every span lies in it
  std::vector<Section, LargePageAllocator<Section>> sections;

  std::string_view Text(Span s) const { return std::string_view(bytes.data() + s.at, s.size); }
  // The section of that name; null when there is none.
  const Section* Find(std::string_view section) const;
  // The value of a key; false when the section or key is missing.
  bool Value(std::string_view section, std::string_view ident, std::string_view* value) const;
  // The keys of a section, each once, in file order.
  std::vector<Key> KeysOf(const Section& s) const;
  bool HasKeys(const Section& s) const { return s.keyLines > 0; }
  // The memory it holds, roughly.
  std::size_t Footprint() const { return bytes.capacity() + sections.capacity() * sizeof(Section) + keys_.capacity() * sizeof(Key); }

  // Parses the bytes of a profile file (a UTF-8 byte-order mark is skipped).
  static std::shared_ptr<const IniIndex> Build(LargeString bytes);

private:
  bool FindKey(const Section& s, std::string_view ident, Key* key) const;
  // The keys a section keeps: keys_[first, first + count), in file order.
  struct KeptKeys {
    std::uint32_t first = 0, count = 0;
    std::uint32_t table = FoldedIndexTable::kNone;  // its entry in keyTables_, for a large section
                                                    // (whose indexes count from first)
  };
  // Keeps the keys of a section from its occurrences' lines, dropping repeats.
  void Keep(Section& s, const std::vector<Span>& occurrences);
  std::vector<KeptKeys> kept_;
  std::vector<Key> keys_;
  // The sections by name, made at the first look-up that needs it (a program that lists the
  // sections and reads each in turn never does).
  mutable std::once_flag sectionTableMade_;
  mutable FoldedIndexTable sectionTable_;
  // The section found last: programs read the sections in file order (the list, then each)
  // or one section several times, so it and the one after it are looked at before the table.
  mutable std::atomic<std::uint32_t> lastFound_{FoldedIndexTable::kNone};
  std::vector<FoldedIndexTable> keyTables_;
};

}  // namespace rtl::detail
