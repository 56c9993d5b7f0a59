// The engine's internal objects: databases (one SQLite connection each), cursors (an
// ordered snapshot of a table's records in the native record layout, with a position, a
// range, filters and open blobs) and the helpers the Dbi calls share.
//
// Invariants of a cursor:
//   - order holds every record of the table (or query result), sorted by the current
//     index's key fields under the one collation, then by physical record number;
//   - [lo, hi) is the part inside the range (the whole order without one);
//   - the position is pos in [lo, hi] with crack: crack means "before order[pos]"
//     (pos == hi: at the end), otherwise the cursor is on order[pos].
#pragma once
#include <db/Dbi.h>

#include <deque>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db::detail {

DBIResult Fail(DBIResult code, const std::string& detail = {});
DBIResult FailSqlite(sqlite3* db, int rc, DBIResult fallback);
void ClearError();
std::string ErrorText(DBIResult code);

// A prepared statement that finalizes itself.
class Stmt {
public:
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt();
  int Prepare(sqlite3* db, const std::string& sql);
  sqlite3_stmt* get() const { return s_; }
  operator sqlite3_stmt*() const { return s_; }
  void Swap(Stmt& o) { std::swap(s_, o.s_); }

private:
  sqlite3_stmt* s_ = nullptr;
};

std::string QuoteIdent(const std::string& name);
bool WildMatch(const char* pattern, const char* text);
// The table name without an extension such as ".DB" or ".DBF"; the extension's table type.
std::string StripTableExt(const std::string& name, std::string* tableType = nullptr);

struct IndexInfo {
  std::string name;      // the engine's name; empty for the primary index
  std::string sqlName;   // the SQLite index's name
  std::vector<int> fields;  // 0-based field numbers
  bool primary = false;
  bool unique = false;
  bool outOfDate = false;
};

struct Row {
  Int64 rowid;
  Byte* rec;  // the native record (the whole buffer, rowid at the end), in the cursor's store
};

struct Blob {
  bool used = false;
  bool writable = false;
  bool modified = false;
  int field = 0;         // 0-based
  std::string data;
};

}  // namespace db::detail

struct DbiFilterObj {
  std::uintptr_t clientData;
  Word priority;
  pfGENFilter fn;
  bool active = false;
};

struct DbiDatabaseObj {
  sqlite3* db = nullptr;
  std::string name;
  std::string file;
  bool readOnly = false;
  int cursors = 0;
};

struct DbiCursorObj {
  DbiDatabaseObj* db = nullptr;
  bool list = false;         // an in-memory list of descriptors
  bool query = false;        // a query result
  bool live = true;          // writes go to the table
  bool readOnly = false;
  bool exclusive = false;
  std::string table;         // the SQLite table
  std::string tableType;
  std::string selectSql;     // for queries: the statement that produced the rows
  std::vector<FLDDesc> fields;
  std::vector<std::string> columns;  // the SQLite column of each field
  std::vector<db::detail::IndexInfo> indexes;
  int index = -1;            // into indexes; -1: physical order
  std::vector<int> keyFields;
  Word recSize = 0;          // bytes up to the physical record number
  Word recBufSize = 0;       // recSize + 8
  std::vector<db::detail::Row*> order;
  // The orders of the other indexes used since the rows were read (by index id, -1:
  // physical), so that switching back and forth does not sort again. Any write and any
  // re-read drops them (DropOrders): only the current order is kept up to date.
  std::map<int, std::vector<db::detail::Row*>> orderCache;
  // Rows and their records live in blocks owned by the cursor (one allocation per block,
  // not per row); rows taken out of order stay there until the rows are read again.
  std::deque<db::detail::Row> rowStore;
  std::vector<std::unique_ptr<Byte[]>> recBlocks;
  std::size_t recBlockUsed = 0, recBlockSize = 0;
  // Physical record number -> row; built on first use (bookmarks), then kept up to date.
  std::unordered_map<Int64, db::detail::Row*> byId;
  bool byIdValid = false;
  std::size_t lo = 0, hi = 0;
  std::size_t pos = 0;
  bool crack = true;
  bool hasRange = false;
  std::string rangeStart, rangeEnd;   // key buffers ("" for open)
  Word rangeStartFields = 0, rangeEndFields = 0;
  bool rangeStartIncl = true, rangeEndIncl = true;
  std::vector<std::unique_ptr<DbiFilterObj>> filters;
  std::vector<db::detail::Blob> blobs;
  std::string scratch;
  std::string lockKey;
  // Blob contents of a query result that is not live (by physical record number).
  std::unordered_map<Int64, std::vector<std::string>> queryBlobs;

  // ---- A paged cursor (Window.cpp) ----
  // A table cursor whose order SQLite can follow on its own indexes (physical order, or
  // key fields that are not text) reads its records on demand: a window of consecutive
  // records of the order, fetched by key from SQLite, instead of the whole snapshot above
  // (order, rowStore stay empty). winStart / winEnd: no record of the range lies before
  // win's first / after its last.
  bool paged = false;
  enum class At { begin, end, crack, on } at = At::begin;
  std::size_t wpos = 0;      // on: win[wpos]; crack: before win[wpos] (wpos == win.size(): after the last)
  std::vector<db::detail::Row> win;
  std::unique_ptr<Byte[]> winData, spareData;  // the window's records; the last one's, reused
  std::size_t winCap = 0, spareCap = 0;        // their sizes in bytes
  std::size_t winUsed = 0;                     // records written into winData (some may have left win)
  bool winStart = false, winEnd = false;
  std::size_t fetchRows = 0;  // the size of the next sequential fetch (grows while scanning)
  // The record count and the number of accepted records before the position, asked of SQLite
  // (or counted) once and kept until a write, a refresh, a new range or filter (-1: unknown).
  Int64 count = -1;
  Int64 before = -1;
  Int64 span = -1;  // max(rowid) - min(rowid) of the table, an upper bound of its size
  // The table's number of records when it is known to be small (-1: not known), else a
  // number it is known to reach; asked of SQLite up to a limit when a whole read is considered.
  Int64 rowsExact = -1, rowsAtLeast = 0;
  // Prepared statements of this cursor, by their SQL text.
  std::map<std::string, std::unique_ptr<db::detail::Stmt>> stmts;
};

namespace db::detail {
// Reads the table's structure; false (with the error set) when it is missing.
DBIResult LoadSchema(DbiCursorObj* c, const std::string& table);
DBIResult LoadRows(DbiCursorObj* c);
int CompareKeys(const DbiCursorObj* c, const Byte* a, const Byte* b, int fields);
void SortRows(DbiCursorObj* c);
void DropOrders(DbiCursorObj* c);
db::detail::Row* FindById(DbiCursorObj* c, Int64 id);
// A new zeroed row of the cursor's record size; ClearRows drops them all.
db::detail::Row* NewRow(DbiCursorObj* c, Int64 rowid);
void ClearRows(DbiCursorObj* c);
db::detail::Row* ReadRow(DbiCursorObj* c, Int64 rowid);
void ApplyRange(DbiCursorObj* c);
bool Accept(DbiCursorObj* c, Row* r);
void ReadColumn(DbiCursorObj* c, sqlite3_stmt* s, int col, int field, Byte* rec);
// Every field of the record from the columns firstCol, firstCol + 1, ... (rec zeroed first).
void ReadColumns(DbiCursorObj* c, sqlite3_stmt* s, int firstCol, Byte* rec);
void RegisterCollation(sqlite3* db);
void Progress(int percent, const std::string& message);
// Writes the engine's registry key (its folder as DLLPATH) once per process.
void PublishEngineLocation();
void TypeFromDecl(const std::string& decl, FLDDesc& f);
void LayoutFields(DbiCursorObj* c);
bool IsAsciiText(const void* p, int n);
// Binds the value of one field of a native record as a statement parameter.
void BindField(DbiCursorObj* c, sqlite3_stmt* s, int idx, int field, const Byte* rec);
// The record the cursor is on (null on a crack or at either end).
Row* CurrentRow(DbiCursorObj* c);

// Paged cursors (Window.cpp). Whether the cursor's current order is read on demand:
// decided when the table is opened and whenever the index changes.
bool PagedOrder(const DbiCursorObj* c);
DBIResult PagedOpen(DbiCursorObj* c);
void PagedDrop(DbiCursorObj* c);  // forgets the window (back to the snapshot path)
// To index ix (range dropped), on the record keepRec / keepId when one is given.
DBIResult PagedSwitchIndex(DbiCursorObj* c, int ix, const Byte* keepRec, Int64 keepId);
DBIResult PagedSetToBegin(DbiCursorObj* c);
DBIResult PagedSetToEnd(DbiCursorObj* c);
DBIResult PagedNext(DbiCursorObj* c, pBYTE buf, RECProps* props);
DBIResult PagedPrior(DbiCursorObj* c, pBYTE buf, RECProps* props);
DBIResult PagedGetRecord(DbiCursorObj* c, pBYTE buf, RECProps* props);
DBIResult PagedRecordCount(DbiCursorObj* c, LongInt* n);
DBIResult PagedGetSeqNo(DbiCursorObj* c, LongInt* seq);
DBIResult PagedSetToSeqNo(DbiCursorObj* c, LongInt seq);
DBIResult PagedSetToBookMark(DbiCursorObj* c, Int64 id);
DBIResult PagedCompareBookMarks(DbiCursorObj* c, Int64 a, Int64 b, CMPBkMkRslt* result);
DBIResult PagedReread(DbiCursorObj* c);
DBIResult PagedGetRecordForKey(DbiCursorObj* c, int fields, const Byte* key, pBYTE buf);
DBIResult PagedSetToKey(DbiCursorObj* c, bool greater, int fields, const Byte* key);
// After a new range: at its start, or on the record keepRec / keepId when it is inside it.
DBIResult PagedRangeChanged(DbiCursorObj* c, const Byte* keepRec, Int64 keepId);
void PagedFiltersChanged(DbiCursorObj* c);
// Whether record numbers are cheap: the count is known or small enough to ask of SQLite
// (the table's size is bounded by its span of physical record numbers). A large table is
// not sequenced, so that controls (the grid's scroll bar) do not count it.
bool PagedSequenced(DbiCursorObj* c);
// After this cursor wrote the record id (inserted, or modified from the record was, whose
// number changes with its INTEGER PRIMARY KEY): the cursor goes onto it (a crack where it
// would be when it falls outside the range).
DBIResult PagedAfterWrite(DbiCursorObj* c, Int64 id, bool inserted, Int64 was);
// After this cursor deleted the record it was on: a crack where it was.
void PagedAfterDelete(DbiCursorObj* c);
}  // namespace db::detail
