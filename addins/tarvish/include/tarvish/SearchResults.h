// The result list of a search: file entries, each followed by the line entries of its hits.
#pragma once
#include <string>
#include <vector>

struct TSearchResultEntry {
  // What the result tree shows: for a file entry its full name as spelt on disk, for a line
  // entry the matching line (with its number in front when line numbers were asked for).
  std::string Text;
  // 0 for a file entry, else the line number (1-based) of the hit.
  int Line = 0;
  // The file's real full name, as spelt on disk; open hits by this name, never by Text.
  std::string FileName;

  bool IsFile() const { return Line == 0; }
};

class TSearchResultList {
public:
  int GetCount() const { return static_cast<int>(entries_.size()); }
  const TSearchResultEntry& Get(int index) const { return entries_.at(static_cast<size_t>(index)); }
  void Add(TSearchResultEntry entry) { entries_.push_back(std::move(entry)); }
  void Clear() { entries_.clear(); }
  // Moves every entry of other to the end of this list.
  void Append(TSearchResultList&& other) {
    for (TSearchResultEntry& e : other.entries_) entries_.push_back(std::move(e));
    other.entries_.clear();
  }

private:
  std::vector<TSearchResultEntry> entries_;
};
