// Cursors: opening tables, reading their records into the cursor's ordered snapshot,
// moving, keys, ranges, filters, bookmarks, field access and writes.
#include "EngineInternal.h"

#include <rtl/CodePage.h>
#include <rtl/Currency.h>
#include <rtl/DateTime.h>
#include <rtl/Strings.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

using namespace db::detail;

namespace db::detail {

namespace {
// Tables open in this process, for the exclusive share mode: key -> (opens, exclusive).
std::mutex g_openMutex;
std::map<std::string, std::pair<int, bool>> g_open;

// The rowid goes into the 8 bytes right behind the record data, where TBDEDataSet picks up its
// bookmark.
void SetRowId(const DbiCursorObj* c, Byte* rec, Int64 id) { std::memcpy(rec + c->recSize, &id, 8); }

// The list begins with a comma because it is always put after "SELECT rowid". With
// blobPresenceOnly, fields Id and Notes, the latter a blob, give ", Id, (Notes IS NOT NULL)" apart
// from quoting, so loading rows does not read the blob contents.
std::string ColumnList(const DbiCursorObj* c, bool blobPresenceOnly) {
  std::string cols;
  for (std::size_t i = 0; i < c->fields.size(); ++i) {
    cols += ", ";
    if (blobPresenceOnly && c->fields[i].iFldType == fldBLOB)
      cols.append("(").append(QuoteIdent(c->columns[i])).append(" IS NOT NULL)");
    else
      cols += QuoteIdent(c->columns[i]);
  }
  return cols;
}

// The rowid decides between equal keys, so no two different rows compare equal. The binary search
// in PositionOf depends on that to land on the exact row.
bool RowLess(const DbiCursorObj* c, const Row* a, const Row* b) {
  int k = CompareKeys(c, a->rec, b->rec, static_cast<int>(c->keyFields.size()));
  if (k) return k < 0;
  return a->rowid < b->rowid;
}

// Only marks the map as out of date; FindById builds it again when a row is next looked up.
void Reindex(DbiCursorObj* c) {
  c->byId.clear();
  c->byIdValid = false;
}

// The first row in [from, to) whose leading key fields are not below key (strict: above).
std::size_t KeyBound(const DbiCursorObj* c, std::size_t from, std::size_t to, const Byte* key, int fields, bool strict) {
  auto first = c->order.begin() + static_cast<std::ptrdiff_t>(from);
  auto last = c->order.begin() + static_cast<std::ptrdiff_t>(to);
  // Needs order sorted by these key fields within the span. With keys 10, 20, 20, 30 and key 20
  // the result is 1, and 3 when strict. It is an index into the whole order, not relative to from.
  auto it = std::partition_point(first, last, [&](const Row* r) {
    int k = CompareKeys(c, r->rec, key, fields);
    return strict ? k <= 0 : k < 0;
  });
  return static_cast<std::size_t>(it - c->order.begin());
}

// Where a row is in order; order.size() when it is not there.
std::size_t PositionOf(const DbiCursorObj* c, const Row* r) {
  // Rows of query and list cursors are not sorted by RowLess, so a binary search could miss them.
  if (c->query || c->list) {
    for (std::size_t i = 0; i < c->order.size(); ++i)
      if (c->order[i] == r) return i;
    return c->order.size();
  }
  auto it = std::lower_bound(c->order.begin(), c->order.end(), r,
                             [&](const Row* a, const Row* b) { return RowLess(c, a, b); });
  if (it != c->order.end() && *it == r) return static_cast<std::size_t>(it - c->order.begin());
  // The binary search ended at another row, so the order is searched from the start before the row
  // is given up as absent.
  for (std::size_t i = 0; i < c->order.size(); ++i)
    if (c->order[i] == r) return i;
  return c->order.size();
}

DBIResult CheckCursor(hDBICur c) {
  if (!c) return Fail(DBIERR_INVALIDHNDL);
  return DBIERR_NONE;
}

void CopyOut(DbiCursorObj* c, const Row* r, pBYTE buf, RECProps* props) {
  if (buf) {
    // A buffer may hold open blobs of the record it held before: keep their handles only
    // when it is the same record.
    std::memcpy(buf, r->rec, c->recBufSize);
  }
  if (props) {
    std::memset(props, 0, sizeof *props);
    // Derived from c->pos, so a caller that wants props has to set the position before it calls.
    props->iSeqNum = static_cast<LongInt>(c->pos - c->lo + 1);
    props->iPhyRecNum = static_cast<LongInt>(r->rowid);
  }
}

bool HasActiveFilters(const DbiCursorObj* c) {
  for (auto& f : c->filters)
    if (f->active) return true;
  return false;
}

}  // namespace

Row* FindById(DbiCursorObj* c, Int64 id) {
  // Built from order on first use after a change and then kept. Code that replaces the rows must
  // clear byIdValid, otherwise the map would return pointers to freed rows.
  if (!c->byIdValid) {
    c->byId.clear();
    c->byId.reserve(c->order.size());
    for (Row* r : c->order) c->byId[r->rowid] = r;
    c->byIdValid = true;
  }
  auto it = c->byId.find(id);
  return it == c->byId.end() ? nullptr : it->second;
}

// A row passes when no active filter rejects it, and the first rejection ends the test. The
// callback gets a copy in scratch, so whatever it writes there does not reach the snapshot.
bool Accept(DbiCursorObj* c, Row* r) {
  for (auto& f : c->filters) {
    if (!f->active) continue;
    c->scratch.assign(reinterpret_cast<const char*>(r->rec), c->recBufSize);
    if (f->fn(f->clientData, reinterpret_cast<pBYTE>(c->scratch.data()), static_cast<LongInt>(r->rowid)) == 0)
      return false;
  }
  return true;
}

void SortRows(DbiCursorObj* c) {
  if (c->query || c->list) return;
  auto less = [c](const Row* a, const Row* b) { return RowLess(c, a, b); };
  // The rows usually arrive sorted from SQL, so this costs one pass. The sort corrects any place
  // where the database's order and CompareKeys disagree, since all binary searches rely on
  // CompareKeys.
  if (!std::is_sorted(c->order.begin(), c->order.end(), less)) std::sort(c->order.begin(), c->order.end(), less);
}

// The cached orders hold pointers to rows and become useless once those rows are freed.
void DropOrders(DbiCursorObj* c) { c->orderCache.clear(); }

// Sets the half-open span [lo, hi) of order that the cursor may visit. With keys 10, 20, 20, 30
// and a range from 20 to 20, inclusive bounds give lo 1 and hi 3, both 20s. Exclusive bounds give
// lo 3 and hi 1, and the last line turns that into an empty span. An empty bound string leaves its
// side open. The position is not changed, so callers set it afterwards.
void ApplyRange(DbiCursorObj* c) {
  c->lo = 0;
  c->hi = c->order.size();
  if (!c->hasRange) return;
  if (!c->rangeStart.empty())
    c->lo = KeyBound(c, 0, c->order.size(), reinterpret_cast<const Byte*>(c->rangeStart.data()), c->rangeStartFields,
                     !c->rangeStartIncl);
  if (!c->rangeEnd.empty())
    c->hi = KeyBound(c, 0, c->order.size(), reinterpret_cast<const Byte*>(c->rangeEnd.data()), c->rangeEndFields,
                     c->rangeEndIncl);
  if (c->hi < c->lo) c->hi = c->lo;
}

// With index -1 there are no key fields, and the rows are then ordered by rowid alone.
void SetKeyFields(DbiCursorObj* c) {
  c->keyFields.clear();
  if (c->index >= 0) c->keyFields = c->indexes[c->index].fields;
}

// Replaces the snapshot with the table's present rows in the order of keyFields, so SetKeyFields
// has to come first. Every earlier Row pointer becomes invalid, and the caller has to set pos and
// crack again.
DBIResult LoadRows(DbiCursorObj* c) {
  sqlite3* db = c->db->db;
  std::string sql = "SELECT rowid" + ColumnList(c, true) + " FROM " + QuoteIdent(c->table);
  if (!c->keyFields.empty()) {
    sql += " ORDER BY ";
    for (int k : c->keyFields) {
      sql += QuoteIdent(c->columns[k]);
      if (c->fields[k].iFldType == fldZSTRING) sql += " COLLATE ANSITEXT";
      sql += ", ";
    }
    // The rowid as last sort column matches the tie rule in RowLess.
    sql += "rowid";
  } else {
    sql += " ORDER BY rowid";
  }
  Stmt s;
  // Prepared before ClearRows, so a statement that cannot be prepared leaves the old rows in
  // place.
  if (int rc = s.Prepare(db, sql); rc != SQLITE_OK) return FailSqlite(db, rc, DBIERR_READERR);
  ClearRows(c);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    Row* row = NewRow(c, sqlite3_column_int64(s, 0));
    Byte* p = row->rec;
    ReadColumns(c, s, 1, p);
    SetRowId(c, p, row->rowid);
    c->order.push_back(row);
  }
  if (rc != SQLITE_DONE) return FailSqlite(db, rc, DBIERR_READERR);
  // The order matters: ApplyRange finds its bounds by binary search and needs the sorted rows.
  SortRows(c);
  Reindex(c);
  ApplyRange(c);
  return DBIERR_NONE;
}

// Reads one stored record again (after a write); null when it is gone.
Row* NewRow(DbiCursorObj* c, Int64 rowid) {
  // Carves a zeroed record out of the current block and registers its row; the row is not yet in
  // order. Blocks are never resized, so record pointers stay valid until ClearRows. With 100-byte
  // buffers a 65536-byte block holds 655 records, and the next one opens a new block. A record
  // larger than 64 KB gets a block of its own size.
  std::size_t size = c->recBufSize;
  if (c->recBlocks.empty() || c->recBlockUsed + size > c->recBlockSize) {
    c->recBlockSize = std::max<std::size_t>(size, 64 * 1024);  // below the mmap threshold: reused
    c->recBlocks.push_back(std::make_unique<Byte[]>(c->recBlockSize));  // zeroed
    c->recBlockUsed = 0;
  }
  Byte* rec = c->recBlocks.back().get() + c->recBlockUsed;
  c->recBlockUsed += size;
  c->rowStore.push_back(Row{rowid, rec});
  // The address is handed out and kept in order, so rowStore has to be a container that does not
  // move its elements when it grows.
  return &c->rowStore.back();
}

// Drops every list of row pointers together with the rows and their records. lo, hi and pos keep
// their old values and mean nothing until ApplyRange and the caller set them.
void ClearRows(DbiCursorObj* c) {
  DropOrders(c);
  c->order.clear();
  c->rowStore.clear();
  c->recBlocks.clear();
  c->recBlockUsed = c->recBlockSize = 0;
  c->byId.clear();
  c->byIdValid = false;
}

// Reads one row by rowid into fresh snapshot storage. It is not entered in order or byId; that is
// left to the caller. Null means either that the row is gone or that the statement could not be
// prepared.
Row* ReadRow(DbiCursorObj* c, Int64 rowid) {
  Stmt s;
  if (s.Prepare(c->db->db, "SELECT rowid" + ColumnList(c, true) + " FROM " + QuoteIdent(c->table) + " WHERE rowid=?") !=
      SQLITE_OK)
    return nullptr;
  sqlite3_bind_int64(s, 1, rowid);
  if (sqlite3_step(s) != SQLITE_ROW) return nullptr;
  Row* row = NewRow(c, rowid);
  Byte* p = row->rec;
  ReadColumns(c, s, 1, p);
  SetRowId(c, p, rowid);
  return row;
}

}  // namespace db::detail

// ---- Opening and closing ------------------------------------------------------------------

namespace {
// Returns the index's position, -1 for no index (rowid order) or -2 when nothing fits. An empty
// name asks for the primary index, which is recognized only in first place. Otherwise index names
// are tried first, and then the text is read as a list of fields.
int FindIndex(DbiCursorObj* c, const char* indexName) {
  if (!indexName || !*indexName) return c->indexes.empty() || !c->indexes[0].primary ? -1 : 0;
  std::string name = indexName;
  for (std::size_t i = 0; i < c->indexes.size(); ++i)
    if (AnsiSameText(c->indexes[i].name, name) || AnsiSameText(c->indexes[i].sqlName, AnsiToUtf8(name))) return static_cast<int>(i);
  // "Field;Field": an index whose leading fields are those.
  std::vector<int> want;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find(';', start);
    if (end == std::string::npos) end = name.size();
    std::string part = Trim(name.substr(start, end - start));
    if (!part.empty()) {
      int found = -1;
      for (std::size_t f = 0; f < c->fields.size(); ++f)
        if (AnsiSameText(c->fields[f].szName, part)) found = static_cast<int>(f);
      if (found < 0) return -2;
      want.push_back(found);
    }
    start = end + 1;
  }
  if (want.empty()) return -2;
  for (std::size_t i = 0; i < c->indexes.size(); ++i) {
    const auto& f = c->indexes[i].fields;
    // The wanted fields must lead the index in the same sequence: "A;B" fits an index on A, B, C
    // but not one on B, A. The first index that fits is taken.
    if (f.size() >= want.size() && std::equal(want.begin(), want.end(), f.begin())) return static_cast<int>(i);
  }
  return -2;
}
}  // namespace

// The index is settled before any row is read, because both ways of loading depend on the key
// fields. The cursor object belongs to a unique_ptr until the end, so an early return frees it.
DBIResult DbiOpenTable(hDBIDb hDb, const char* tableName, const char*, const char* indexName, DBIOpenMode eOpenMode,
                       DBIShareMode eShareMode, hDBICur* phCursor) {
  if (!hDb || !phCursor || !tableName) return Fail(DBIERR_INVALIDPARAM);
  *phCursor = nullptr;
  auto c = std::make_unique<DbiCursorObj>();
  c->db = hDb;
  std::string type;
  std::string name = StripTableExt(tableName, &type);
  if (DBIResult r = LoadSchema(c.get(), name)) return r;
  c->readOnly = eOpenMode == dbiREADONLY || hDb->readOnly;
  int ix = FindIndex(c.get(), indexName);
  if (ix == -2) return Fail(DBIERR_NOSUCHINDEX, std::string("Index: ") + indexName);
  c->index = ix;
  SetKeyFields(c.get());
  // Database file and table together identify the table, so tables of the same name in different
  // databases do not block each other.
  c->lockKey = hDb->file + "\n" + c->table;
  {
    std::lock_guard<std::mutex> lock(g_openMutex);
    auto& e = g_open[c->lockKey];
    // An exclusive opener keeps everybody else out, and an exclusive open is itself refused while
    // any other cursor has the table open. This covers only cursors of this process.
    if (e.second || (eShareMode == dbiOPENEXCL && e.first > 0))
      return Fail(DBIERR_FILELOCKED, "Table: " + std::string(tableName));
    ++e.first;
    if (eShareMode == dbiOPENEXCL) e.second = true;
    c->exclusive = eShareMode == dbiOPENEXCL;
  }
  // The open was already registered, and DbiCloseCursor will not run for a cursor the caller never
  // receives. A failed load therefore takes its entry back by hand, or the table would stay
  // locked.
  if (DBIResult r = PagedOrder(c.get()) ? PagedOpen(c.get()) : LoadRows(c.get())) {
    std::lock_guard<std::mutex> lock(g_openMutex);
    auto& e = g_open[c->lockKey];
    --e.first;
    if (c->exclusive) e.second = false;
    return r;
  }
  c->pos = c->lo;
  // With crack set the cursor stands just before pos, not on it, so the first DbiGetNextRecord
  // returns the row at lo itself.
  c->crack = true;
  ++hDb->cursors;
  *phCursor = c.release();
  ClearError();
  return DBIERR_NONE;
}

DBIResult DbiCloseCursor(hDBICur* phCursor) {
  if (!phCursor || !*phCursor) return Fail(DBIERR_INVALIDHNDL);
  DbiCursorObj* c = *phCursor;
  // An empty lockKey means the cursor was never entered in g_open, so there is nothing to give
  // back.
  if (!c->lockKey.empty()) {
    std::lock_guard<std::mutex> lock(g_openMutex);
    auto it = g_open.find(c->lockKey);
    if (it != g_open.end()) {
      --it->second.first;
      if (c->exclusive) it->second.second = false;
      if (it->second.first <= 0) g_open.erase(it);
    }
  }
  if (c->db) --c->db->cursors;
  delete c;
  *phCursor = nullptr;
  return DBIERR_NONE;
}

DBIResult DbiGetCursorProps(hDBICur c, CURProps* p) {
  if (DBIResult r = CheckCursor(c)) return r;
  std::memset(p, 0, sizeof *p);
  std::string name = Utf8ToAnsi(c->table);
  std::strncpy(p->szName, name.c_str(), DBIMAXTBLNAMELEN);
  p->iFNameSize = static_cast<Word>(name.size());
  std::strncpy(p->szTableType, c->tableType.c_str(), DBIMAXNAMELEN);
  p->iFields = static_cast<Word>(c->fields.size());
  p->iRecSize = c->recSize;
  p->iRecBufSize = c->recBufSize;
  p->iIndexes = static_cast<Word>(c->indexes.size());
  p->iBookMarkSize = 8;
  p->bBookMarkStable = true;
  p->bIndexed = c->index >= 0;
  // A cursor that is not live counts as read-only too; TBDEDataSet::CanModify takes its answer
  // from this flag.
  p->bReadOnly = c->readOnly || !c->live;
  p->bExclusive = c->exclusive;
  // 0 only for a paged cursor without sequence numbers. A snapshot can always number its rows.
  p->iSeqNums = c->paged && !PagedSequenced(c) ? 0 : 1;
  return DBIERR_NONE;
}

// The caller provides room for iFields descriptors, the count that DbiGetCursorProps reports.
DBIResult DbiGetFieldDescs(hDBICur c, FLDDesc* f) {
  if (DBIResult r = CheckCursor(c)) return r;
  for (std::size_t i = 0; i < c->fields.size(); ++i) f[i] = c->fields[i];
  return DBIERR_NONE;
}

static void FillIdxDesc(const DbiCursorObj* c, std::size_t i, IDXDesc* d) {
  const IndexInfo& ix = c->indexes[i];
  std::memset(d, 0, sizeof *d);
  std::strncpy(d->szName, ix.name.c_str(), DBIMAXNAMELEN);
  // Ids start at 1 because DbiGetIndexDesc takes 0 as the current index and DbiSwitchToIndex uses
  // the id only when it is above 0.
  d->iIndexId = static_cast<Word>(i + 1);
  std::strncpy(d->szFormat, "BTREE", DBIMAXNAMELEN);
  d->bPrimary = ix.primary;
  d->bUnique = ix.unique || ix.primary;
  d->bMaintained = true;
  d->bCaseInsensitive = true;
  d->bOutofDate = ix.outOfDate;
  d->iFldsInKey = static_cast<Word>(std::min<std::size_t>(ix.fields.size(), DBIMAXFLDSINKEY));
  std::string exp;
  for (Word k = 0; k < d->iFldsInKey; ++k) {
    // Key fields are stored as indexes from 0 but reported as field numbers from 1. Their lengths
    // add up to the key length, and their names, joined by semicolons, form the key expression, a
    // form FindIndex also accepts.
    d->aiKeyFld[k] = static_cast<Word>(ix.fields[k] + 1);
    d->iKeyLen = static_cast<Word>(d->iKeyLen + c->fields[ix.fields[k]].iLen);
    if (!exp.empty()) exp += ';';
    exp += c->fields[ix.fields[k]].szName;
  }
  std::strncpy(d->szKeyExp, exp.c_str(), DBIMAXKEYEXPLEN);
}

DBIResult DbiGetIndexDescs(hDBICur c, IDXDesc* d) {
  if (DBIResult r = CheckCursor(c)) return r;
  for (std::size_t i = 0; i < c->indexes.size(); ++i) FillIdxDesc(c, i, &d[i]);
  return DBIERR_NONE;
}

DBIResult DbiGetIndexDesc(hDBICur c, Word seq, IDXDesc* d) {
  if (DBIResult r = CheckCursor(c)) return r;
  // Sequence 0 means the current index. A cursor in rowid order has -1 there, and the check below
  // reports that as not indexed.
  int i = seq == 0 ? c->index : seq - 1;
  if (i < 0 || i >= static_cast<int>(c->indexes.size())) return Fail(DBIERR_NOTINDEXED);
  FillIdxDesc(c, static_cast<std::size_t>(i), d);
  return DBIERR_NONE;
}

// Changes the order of the rows and drops any range. Depending on whether the old and new orders
// are paged, it hands over to the paged code, loads a snapshot, or rearranges the rows it already
// has. bCurrRec asks to stay on the current record; without it the cursor goes to the beginning.
DBIResult DbiSwitchToIndex(hDBICur* ph, const char* indexName, const char*, Word iIndexId, bool bCurrRec) {
  if (!ph || !*ph) return Fail(DBIERR_INVALIDHNDL);
  DbiCursorObj* c = *ph;
  if (c->query || c->list) return Fail(DBIERR_NOTSUPPORTED);
  int ix;
  if ((!indexName || !*indexName) && iIndexId > 0) ix = iIndexId - 1 < static_cast<int>(c->indexes.size()) ? iIndexId - 1 : -2;
  else ix = FindIndex(c, indexName);
  if (ix == -2) return Fail(DBIERR_NOSUCHINDEX, std::string("Index: ") + (indexName ? indexName : ""));
  {
    // A paged order stays paged or goes to the snapshot (and back) with the index.
    Row* now = bCurrRec ? CurrentRow(c) : nullptr;
    // The record and its rowid are copied out because the steps below free the rows, and now would
    // then point to freed memory.
    std::string rec = now ? std::string(reinterpret_cast<const char*>(now->rec), c->recBufSize) : std::string();
    const Byte* keep = now ? reinterpret_cast<const Byte*>(rec.data()) : nullptr;
    Int64 nowId = now ? now->rowid : 0;
    int oldIndex = c->index;
    std::vector<int> oldKeys = c->keyFields;
    // PagedOrder judges the order set in the cursor, so the new index is put in just for the
    // question and the old one restored, because the paths below start from the old state.
    c->index = ix;
    SetKeyFields(c);
    bool toPaged = PagedOrder(c);
    c->index = oldIndex;
    c->keyFields = oldKeys;
    if (c->paged && toPaged) return PagedSwitchIndex(c, ix, keep, nowId);
    if (!c->paged && toPaged) {
      ClearRows(c);
      c->hasRange = false;
      c->rangeStart.clear();
      c->rangeEnd.clear();
      PagedOpen(c);
      return PagedSwitchIndex(c, ix, keep, nowId);
    }
    if (c->paged) {
      PagedDrop(c);
      c->index = ix;
      SetKeyFields(c);
      c->hasRange = false;
      c->rangeStart.clear();
      c->rangeEnd.clear();
      if (DBIResult r = LoadRows(c)) return r;
      // now serves only as a flag here, since its row belonged to the paged state that was just
      // dropped. The record is found again by rowid in the new snapshot.
      Row* found = now ? FindById(c, nowId) : nullptr;
      if (found) {
        c->pos = PositionOf(c, found);
        c->crack = false;
      } else {
        c->pos = c->lo;
        c->crack = true;
      }
      return DBIERR_NONE;
    }
  }
  // Taken before the orders are exchanged. The orders share the same Row objects, so the pointer
  // stays good and PositionOf can find its place in the new order.
  Row* cur = (!c->crack && c->pos < c->hi) ? c->order[c->pos] : nullptr;
  if (ix != c->index) {
    // Keep the order being left; take the new index's order when it was built before.
    auto cached = c->orderCache.find(ix);
    std::vector<Row*> next;
    if (cached != c->orderCache.end()) {
      next = std::move(cached->second);
      c->orderCache.erase(cached);
    }
    c->orderCache[c->index] = std::move(c->order);
    if (next.empty() && !c->orderCache[c->index].empty()) {
      // No order is kept for this index yet, so the row pointers are copied and sorted. Index and
      // key fields have to be set first, because RowLess compares by the cursor's current key
      // fields.
      next = c->orderCache[c->index];
      c->index = ix;
      SetKeyFields(c);
      auto less = [c](const Row* a, const Row* b) { return RowLess(c, a, b); };
      std::sort(next.begin(), next.end(), less);
    }
    c->order = std::move(next);
  }
  c->index = ix;
  SetKeyFields(c);
  c->hasRange = false;
  c->rangeStart.clear();
  c->rangeEnd.clear();
  ApplyRange(c);
  if (bCurrRec && cur) {
    c->pos = PositionOf(c, cur);
    c->crack = false;
  } else {
    c->pos = c->lo;
    c->crack = true;
  }
  return DBIERR_NONE;
}

// ---- Moving ------------------------------------------------------------------------------

DBIResult DbiSetToBegin(hDBICur c) {
  if (DBIResult r = CheckCursor(c)) return r;
  if (c->paged) return PagedSetToBegin(c);
  c->pos = c->lo;
  c->crack = true;
  return DBIERR_NONE;
}

DBIResult DbiSetToEnd(hDBICur c) {
  if (DBIResult r = CheckCursor(c)) return r;
  if (c->paged) return PagedSetToEnd(c);
  // The crack lies behind the last row: a prior step returns the row at hi - 1, and a next step
  // reports the end.
  c->pos = c->hi;
  c->crack = true;
  return DBIERR_NONE;
}

DBIResult DbiGetNextRecord(hDBICur c, DBILockType, pBYTE buf, RECProps* props) {
  if (DBIResult r = CheckCursor(c)) return r;
  if (c->paged) return PagedNext(c, buf, props);
  // On a row the search starts with the following one; on a crack the row at pos has not been
  // delivered yet and is tried first.
  std::size_t i = c->crack ? c->pos : c->pos + 1;
  if (i < c->lo) i = c->lo;
  for (; i < c->hi; ++i) {
    if (Accept(c, c->order[i])) {
      c->pos = i;
      c->crack = false;
      CopyOut(c, c->order[i], buf, props);
      return DBIERR_NONE;
    }
  }
  // Running off the end leaves the cursor on the crack at hi, so a prior step from here returns
  // the last accepted row.
  c->pos = c->hi;
  c->crack = true;
  return DBIERR_EOF;
}

DBIResult DbiGetPriorRecord(hDBICur c, DBILockType, pBYTE buf, RECProps* props) {
  if (DBIResult r = CheckCursor(c)) return r;
  if (c->paged) return PagedPrior(c, buf, props);
  // No test of crack is needed: whether the cursor stands on pos or just before it, the previous
  // row is pos - 1.
  std::size_t i = std::min(c->pos, c->hi);
  while (i > c->lo) {
    --i;
    if (Accept(c, c->order[i])) {
      c->pos = i;
      c->crack = false;
      CopyOut(c, c->order[i], buf, props);
      return DBIERR_NONE;
    }
  }
  c->pos = c->lo;
  c->crack = true;
  return DBIERR_BOF;
}

DBIResult DbiGetRecord(hDBICur c, DBILockType, pBYTE buf, RECProps* props) {
  if (DBIResult r = CheckCursor(c)) return r;
  if (c->paged) return PagedGetRecord(c, buf, props);
  // The position must be on a row inside the range. After DbiSetToBegin, DbiSetToKey or a run to
  // either end there is none, until a move lands on a row.
  if (c->crack || c->pos >= c->hi || c->pos < c->lo) return DBIERR_NOCURRREC;
  CopyOut(c, c->order[c->pos], buf, props);
  return DBIERR_NONE;
}

DBIResult DbiGetRecordCount(hDBICur c, LongInt* n) {
  if (DBIResult r = CheckCursor(c)) return r;
  if (c->paged) return PagedRecordCount(c, n);
  // Without active filters the count is the width of the range. Otherwise each row in it has to be
  // passed to the callbacks.
  if (!HasActiveFilters(c)) {
    *n = static_cast<LongInt>(c->hi - c->lo);
    return DBIERR_NONE;
  }
  LongInt count = 0;
  for (std::size_t i = c->lo; i < c->hi; ++i)
    if (Accept(c, c->order[i])) ++count;
  *n = count;
  return DBIERR_NONE;
}

// Numbers start at 1 at the beginning of the range and count only accepted rows, so they agree
// with what DbiSetToSeqNo expects.
DBIResult DbiGetSeqNo(hDBICur c, LongInt* seq) {
  if (DBIResult r = CheckCursor(c)) return r;
  if (c->paged) return PagedGetSeqNo(c, seq);
  if (c->crack || c->pos >= c->hi) return DBIERR_NOCURRREC;
  if (!HasActiveFilters(c)) {
    *seq = static_cast<LongInt>(c->pos - c->lo + 1);
    return DBIERR_NONE;
  }
  LongInt n = 0;
  for (std::size_t i = c->lo; i <= c->pos; ++i)
    if (Accept(c, c->order[i])) ++n;
  *seq = n;
  return DBIERR_NONE;
}

// Without filters the place is computed: with lo 10, number 3 is pos 12. With filters the accepted
// rows are counted until the number is reached. A number below 1 or beyond the last row fails and
// leaves the position as it was.
DBIResult DbiSetToSeqNo(hDBICur c, LongInt seq) {
  if (DBIResult r = CheckCursor(c)) return r;
  if (c->paged) return PagedSetToSeqNo(c, seq);
  if (seq < 1) return Fail(DBIERR_OUTOFRANGE);
  LongInt n = 0;
  for (std::size_t i = c->lo; i < c->hi; ++i) {
    if (!HasActiveFilters(c)) {
      if (static_cast<std::size_t>(seq) > c->hi - c->lo) break;
      c->pos = c->lo + static_cast<std::size_t>(seq) - 1;
      c->crack = false;
      return DBIERR_NONE;
    }
    if (Accept(c, c->order[i]) && ++n == seq) {
      c->pos = i;
      c->crack = false;
      return DBIERR_NONE;
    }
  }
  return Fail(DBIERR_EOF);
}

// A bookmark is the 8-byte rowid, the same value the record buffer carries behind its data. It
// therefore stays usable after a reread or a change of index.
DBIResult DbiGetBookMark(hDBICur c, pBYTE bm) {
  if (DBIResult r = CheckCursor(c)) return r;
  Row* cur = CurrentRow(c);
  if (!cur) return DBIERR_NOCURRREC;
  std::memcpy(bm, &cur->rowid, 8);
  return DBIERR_NONE;
}

// The position changes only when all checks have passed. A row that exists but lies outside the
// current range is reported as not found.
DBIResult DbiSetToBookMark(hDBICur c, pBYTE bm) {
  if (DBIResult r = CheckCursor(c)) return r;
  if (!bm) return Fail(DBIERR_INVALIDPARAM);
  Int64 id;
  std::memcpy(&id, bm, 8);
  if (c->paged) return PagedSetToBookMark(c, id);
  Row* found = FindById(c, id);
  if (!found) return Fail(DBIERR_RECNOTFOUND);
  if (c->live && !c->list && !c->table.empty()) {
    // The record may have been deleted by another program since the snapshot was read.
    Stmt s;
    if (s.Prepare(c->db->db, "SELECT 1 FROM " + QuoteIdent(c->table) + " WHERE rowid=?") == SQLITE_OK) {
      sqlite3_bind_int64(s, 1, id);
      if (sqlite3_step(s) != SQLITE_ROW) return Fail(DBIERR_RECNOTFOUND);
    }
  }
  std::size_t p = PositionOf(c, found);
  if (p < c->lo || p >= c->hi) return Fail(DBIERR_RECNOTFOUND);
  c->pos = p;
  c->crack = false;
  return DBIERR_NONE;
}

DBIResult DbiCompareBookMarks(hDBICur c, pBYTE b1, pBYTE b2, CMPBkMkRslt* result) {
  if (DBIResult r = CheckCursor(c)) return r;
  Int64 a, b;
  std::memcpy(&a, b1, 8);
  std::memcpy(&b, b2, 8);
  // Equal rowids are settled without a lookup, so this works even for a record that is no longer
  // in the snapshot.
  if (a == b) { *result = CMPEQL; return DBIERR_NONE; }
  if (c->paged) return PagedCompareBookMarks(c, a, b, result);
  Row* ra = FindById(c, a);
  Row* rb = FindById(c, b);
  // When either row is missing from the snapshot there is no place to compare, and the rowids
  // decide instead.
  if (!ra || !rb) { *result = a < b ? CMPLESS : CMPGTR; return DBIERR_NONE; }
  *result = PositionOf(c, ra) < PositionOf(c, rb) ? CMPLESS : CMPGTR;
  return DBIERR_NONE;
}

// Carries the position over by rowid, so it makes sense only between cursors on the same table.
// Without a current record in src, dest does not move.
DBIResult DbiSetToCursor(hDBICur dest, hDBICur src) {
  if (!dest || !src) return Fail(DBIERR_INVALIDHNDL);
  Byte bm[8];
  if (DBIResult r = DbiGetBookMark(src, bm)) return r;
  return DbiSetToBookMark(dest, bm);
}

DBIResult DbiForceReread(hDBICur c) {
  if (DBIResult r = CheckCursor(c)) return r;
  // Query and list cursors keep the rows they have; only table cursors are read again.
  if (c->list || c->query) return DBIERR_NONE;
  if (c->paged) return PagedReread(c);
  // LoadRows frees all rows, so the current one is remembered by its rowid and not by pointer.
  Int64 cur = (!c->crack && c->pos < c->hi) ? c->order[c->pos]->rowid : 0;
  std::size_t oldPos = c->pos;
  if (DBIResult r = LoadRows(c)) return r;
  Row* found = cur ? FindById(c, cur) : nullptr;
  if (found) {
    c->pos = PositionOf(c, found);
    c->crack = false;
  } else {
    // The current row is gone. If it was deleted at position 4, its successor has moved to 4, and
    // a crack there makes the next step return that row. The clamp covers a table that has become
    // shorter.
    c->pos = std::clamp(oldPos, c->lo, c->hi);
    c->crack = true;
  }
  return DBIERR_NONE;
}

// ---- Keys and ranges ---------------------------------------------------------------------

DBIResult DbiGetRecordForKey(hDBICur c, bool bDirectKey, Word iFields, Word, pBYTE pKey, pBYTE pRecBuf) {
  if (DBIResult r = CheckCursor(c)) return r;
  if (c->keyFields.empty()) return Fail(DBIERR_NOTINDEXED);
  if (bDirectKey || !pKey) return Fail(DBIERR_NOTSUPPORTED);
  int n = iFields == 0 ? static_cast<int>(c->keyFields.size()) : std::min<int>(iFields, static_cast<int>(c->keyFields.size()));
  if (c->paged) return PagedGetRecordForKey(c, n, pKey, pRecBuf);
  // The bound is the first row not below the key, so equal rows follow it directly and the loop
  // can stop at the first different one.
  std::size_t i = KeyBound(c, c->lo, c->hi, pKey, n, false);
  for (; i < c->hi; ++i) {
    Row* r = c->order[i];
    if (CompareKeys(c, r->rec, pKey, n) != 0) break;
    if (Accept(c, r)) {
      c->pos = i;
      c->crack = false;
      CopyOut(c, r, pRecBuf, nullptr);
      return DBIERR_NONE;
    }
  }
  return Fail(DBIERR_RECNOTFOUND);
}

DBIResult DbiSetToKey(hDBICur c, DBISearchCond cond, bool bDirectKey, Word iFields, Word, pBYTE pKey) {
  if (DBIResult r = CheckCursor(c)) return r;
  if (c->keyFields.empty()) return Fail(DBIERR_NOTINDEXED);
  if (bDirectKey || !pKey) return Fail(DBIERR_NOTSUPPORTED);
  int n = iFields == 0 ? static_cast<int>(c->keyFields.size()) : std::min<int>(iFields, static_cast<int>(c->keyFields.size()));
  if (c->paged) return PagedSetToKey(c, cond == keySEARCHGT, n, pKey);
  // Leaves a crack, so the next step returns the row at the bound and a prior step the one before
  // it. Only keySEARCHGT goes past the rows equal to the key; the other conditions stop in front
  // of them.
  c->pos = KeyBound(c, c->lo, c->hi, pKey, n, cond == keySEARCHGT);
  c->crack = true;
  return DBIERR_NONE;
}

// Limits the cursor to the rows between two keys, each given as a whole record buffer. A null key
// leaves its side open, and a field count of 0 compares the full key. Afterwards the cursor stands
// before the first row of the range.
DBIResult DbiSetRange(hDBICur c, bool, Word f1, Word, pBYTE k1, bool i1, Word f2, Word, pBYTE k2, bool i2) {
  if (DBIResult r = CheckCursor(c)) return r;
  if (c->keyFields.empty()) return Fail(DBIERR_NOTINDEXED);
  Word all = static_cast<Word>(c->keyFields.size());
  c->hasRange = true;
  // Copied because the range is applied again after a reload, when the caller's buffer may have
  // changed. The key must therefore have recBufSize readable bytes.
  c->rangeStart = k1 ? std::string(reinterpret_cast<const char*>(k1), c->recBufSize) : std::string();
  c->rangeEnd = k2 ? std::string(reinterpret_cast<const char*>(k2), c->recBufSize) : std::string();
  c->rangeStartFields = f1 == 0 ? all : std::min(f1, all);
  c->rangeEndFields = f2 == 0 ? all : std::min(f2, all);
  c->rangeStartIncl = i1;
  c->rangeEndIncl = i2;
  if (c->paged) return PagedRangeChanged(c, nullptr, 0);
  ApplyRange(c);
  c->pos = c->lo;
  c->crack = true;
  return DBIERR_NONE;
}

DBIResult DbiResetRange(hDBICur c) {
  if (DBIResult r = CheckCursor(c)) return r;
  if (c->paged) {
    Row* now = CurrentRow(c);
    // A copy again, because changing a paged range may replace the rows that now points into.
    std::string rec = now ? std::string(reinterpret_cast<const char*>(now->rec), c->recBufSize) : std::string();
    Int64 id = now ? now->rowid : 0;
    c->hasRange = false;
    c->rangeStart.clear();
    c->rangeEnd.clear();
    // The current record stays current.
    return PagedRangeChanged(c, now ? reinterpret_cast<const Byte*>(rec.data()) : nullptr, id);
  }
  Row* cur = (!c->crack && c->pos < c->hi) ? c->order[c->pos] : nullptr;
  c->hasRange = false;
  c->rangeStart.clear();
  c->rangeEnd.clear();
  ApplyRange(c);
  // A current row inside the old range is also inside the whole order, so the cursor stays on it.
  // Without one the cursor goes to the beginning.
  if (cur) c->pos = PositionOf(c, cur);
  else { c->pos = c->lo; c->crack = true; }
  return DBIERR_NONE;
}

// ---- Filters -----------------------------------------------------------------------------

DBIResult DbiAddFilter(hDBICur c, std::uintptr_t clientData, Word priority, bool, const void* expr, pfGENFilter fn,
                       hDBIFilter* ph) {
  if (DBIResult r = CheckCursor(c)) return r;
  if (!ph) return Fail(DBIERR_INVALIDPARAM);
  *ph = nullptr;
  if (expr) return Fail(DBIERR_NOTSUPPORTED, "Filter expressions are given as functions");
  if (!fn) return Fail(DBIERR_INVALIDFILTER);
  auto f = std::make_unique<DbiFilterObj>();
  f->clientData = clientData;
  f->priority = priority;
  f->fn = fn;
  *ph = f.get();
  // The list is kept in rising priority. The upper bound puts a new filter behind those of equal
  // priority, so these run in the order they were added.
  auto at = std::upper_bound(c->filters.begin(), c->filters.end(), priority,
                             [](Word p, const std::unique_ptr<DbiFilterObj>& x) { return p < x->priority; });
  c->filters.insert(at, std::move(f));
  if (c->paged) PagedFiltersChanged(c);
  return DBIERR_NONE;
}

// Compares addresses without looking behind the handle, so one that is not in the cursor's list
// gives an error and is not followed.
static DBIResult FindFilter(hDBICur c, hDBIFilter h, std::size_t* at) {
  if (DBIResult r = CheckCursor(c)) return r;
  for (std::size_t i = 0; i < c->filters.size(); ++i)
    if (c->filters[i].get() == h) {
      *at = i;
      return DBIERR_NONE;
    }
  return Fail(DBIERR_NOSUCHFILTER);
}

DBIResult DbiActivateFilter(hDBICur c, hDBIFilter h) {
  std::size_t i = 0;
  if (DBIResult r = FindFilter(c, h, &i)) return r;
  // Neither the position nor the current row is checked against the filter in a snapshot, so a
  // rejected row can remain current. TBDEDataSet calls First after changing filters for that
  // reason.
  c->filters[i]->active = true;
  if (c->paged) PagedFiltersChanged(c);
  return DBIERR_NONE;
}

DBIResult DbiDeactivateFilter(hDBICur c, hDBIFilter h) {
  std::size_t i = 0;
  if (DBIResult r = FindFilter(c, h, &i)) return r;
  c->filters[i]->active = false;
  if (c->paged) PagedFiltersChanged(c);
  return DBIERR_NONE;
}

DBIResult DbiDropFilter(hDBICur c, hDBIFilter h) {
  std::size_t i = 0;
  if (DBIResult r = FindFilter(c, h, &i)) return r;
  // The list owns the filter, so erasing the entry destroys it and the caller's handle must not be
  // used again.
  c->filters.erase(c->filters.begin() + static_cast<std::ptrdiff_t>(i));
  if (c->paged) PagedFiltersChanged(c);
  return DBIERR_NONE;
}
