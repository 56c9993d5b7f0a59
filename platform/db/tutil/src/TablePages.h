// A reader of a database file's b-tree pages that goes on where SQLite stops at damage: it
// walks a table's tree page by page, skips what cannot be read (a page, a cell, an overflow
// chain) and decodes every record it can, and it finds the leaf pages that no tree reaches
// any more. The file is read through the connection's own open file (never a second
// descriptor, whose closing would drop the connection's locks), so the caller holds at least
// a read lock on it while the reader works and changes none of the pages it reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_file;

namespace tutil {

// One value of a record as it is stored.
struct PageValue {
  enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
  std::int64_t i = 0;
  double r = 0;
  const unsigned char* data = nullptr;  // Text and Blob: the bytes (valid during the callback)
  std::size_t size = 0;
};

// What a walk over a table found.
struct PageWalk {
  std::int64_t rows = 0;            // records decoded
  std::int64_t badRows = 0;         // cells whose record could not be decoded
  int pages = 0;                    // pages of the tree read
  int leaves = 0;                   // leaf pages read
  int damagedLeaves = 0;            // leaf pages that could not be read
  int damagedInterior = 0;          // interior pages (the root included) that could not be read
  std::vector<std::uint32_t> damagedPages;
  bool Damaged() const { return badRows || damagedLeaves || damagedInterior; }
};

class TablePages {
public:
  // Binds the reader to the connection's main database file; false (with a reason) when the
  // file cannot be read as a database of pages at all.
  bool Open(sqlite3* db, std::string* why);

  std::uint32_t PageCount() const { return pageCount_; }
  int TextEncoding() const { return encoding_; }

  // Visits every record of the table tree rooted at `root` in key order, as far as the
  // pages allow. fn(rowid, values) returns false to stop.
  using RowFn = std::function<bool(std::int64_t, const std::vector<PageValue>&)>;
  PageWalk WalkTable(std::uint32_t root, const RowFn& fn);

  // The table leaf pages that no tree of `roots` (nor the schema's) and no free-list page
  // reaches: the lower pages of a tree whose upper pages are damaged. Taken before the
  // caller writes anything, as pages it frees would look the same.
  std::vector<std::uint32_t> OrphanLeaves(const std::vector<std::uint32_t>& roots);
  // Visits the records of those pages that have exactly `fields` values each (a page with a
  // record of another shape belongs to another table and is left alone). Returns the number
  // of pages taken.
  int ReadOrphanLeaves(const std::vector<std::uint32_t>& pages, std::size_t fields, const RowFn& fn);

  // The tree (by root page) each page of the given trees belongs to (0: none of them), by
  // page number; pages that cannot be read are attributed to the tree that points at them.
  std::vector<std::uint32_t> PageOwners(const std::vector<std::uint32_t>& roots);

  // Whether every page of a tree (table or index) can be read as a page of its kind, so that
  // dropping the tree can walk it.
  bool TreeSound(std::uint32_t root);

private:
  bool Read(std::uint32_t page, std::vector<unsigned char>& buf);
  // Tags the pages of a tree with `tag` (pages already tagged are not entered again).
  void MarkTree(std::uint32_t root, std::vector<std::uint32_t>& owner, std::uint32_t tag);
  void MarkFreeList(std::vector<std::uint32_t>& owner);
  bool DecodeLeaf(std::uint32_t page, const std::vector<unsigned char>& buf, std::size_t wantFields,
                  const RowFn& fn, PageWalk& w, bool* stop);
  bool Payload(const unsigned char* cell, std::size_t avail, std::uint64_t total, std::size_t local,
               std::vector<unsigned char>& out);
  bool Record(const unsigned char* p, std::size_t n, std::vector<PageValue>& out);

  sqlite3_file* file_ = nullptr;
  std::uint32_t pageSize_ = 0, usable_ = 0, pageCount_ = 0, freeTrunk_ = 0;
  int encoding_ = 1;
  std::vector<unsigned char> scratch_, over_;
  std::vector<PageValue> values_;
};

}  // namespace tutil
