// Paged cursors: a table cursor whose order SQLite follows on its own indexes reads its
// records on demand, a window of consecutive records of the order at a time, fetched by key
// (WHERE (key, rowid) > (?, ?) ORDER BY key, rowid LIMIT n). Opening costs nothing in
// proportion to the table and the memory a cursor holds is bounded by its window.
//
// The order is (key fields..., physical record number); NULL sorts below every value, as in
// SQLite. Orders on text keys stay on the snapshot path (Cursor.cpp): their collation is the
// engine's own, while the SQLite indexes keep SQLite's so that other tools can write the file,
// so SQLite cannot deliver them in order from an index.
//
// A table whose records fit in kWholeBytes is read whole into one window on the first key
// search (a table that fits in one window also when the cursor is placed by bookmark or after
// a write) and kept until a refresh, a new range or an index switch; the cursor's own writes
// update that window in place (records go into the room left after the last one).
//
// The record count and the sequence number are counted by SQLite (or, under filters, by
// reading the records) only when asked, then kept: moving keeps the number of accepted
// records before the position up to date, so the grid's scroll bar costs no counting per
// row. A write, a refresh, a new range or a filter change forgets them.
#include "EngineInternal.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace db::detail {

namespace {

constexpr std::size_t kFirstRows = 64;   // the first fetch from either end
constexpr std::size_t kSeekRows = 16;    // the fetch after a key search, a bookmark, a write
constexpr std::size_t kKeepRows = 32;    // records of the old window kept when it slides
constexpr std::size_t kWindowBytes = std::size_t{4} << 20;  // a fetch stays below this
constexpr std::size_t kScanBytes = std::size_t{256} << 10;   // a scan's fetches stay below this
// A table whose records fit in this much of the cursor's memory is read whole on the first
// key search and kept (this cursor's own writes update it in place) until a refresh, so
// that key searches on it are answered from memory instead of one statement each.
constexpr std::size_t kWholeBytes = std::size_t{16} << 20;

std::size_t MaxRows(const DbiCursorObj* c) {
  return std::clamp<std::size_t>(kWindowBytes / std::max<std::size_t>(c->recBufSize, 1), 64, 16384);
}

// How many records fit in `bytes` of window memory (each record and its row entry).
std::size_t RowsIn(const DbiCursorObj* c, std::size_t bytes) { return bytes / (c->recBufSize + sizeof(Row)); }

// Whether any of the cursor's filters is active.
bool HasFilters(const DbiCursorObj* c) {
  for (auto& f : c->filters)
    if (f->active) return true;
  return false;
}

// The size of the next fetch in the same direction: doubles while the cursor scans, up to
// kScanBytes (records still in the processor's cache when they are handed on; smaller blocks
// are also reused by the allocator instead of being mapped, and faulted in, anew).
std::size_t NextFetch(DbiCursorObj* c) {
  std::size_t most = std::clamp<std::size_t>(kScanBytes / std::max<std::size_t>(c->recBufSize, 1), kFirstRows, MaxRows(c));
  c->fetchRows = std::clamp<std::size_t>(c->fetchRows * 2, kFirstRows, most);
  return c->fetchRows;
}

// A place in the order: the leading `fields` key fields of rec and, when withId, the
// physical record number after them.
struct Bound {
  const Byte* rec = nullptr;
  int fields = 0;
  bool withId = false;
  Int64 id = 0;
};

Bound RowBound(const DbiCursorObj* c, const Row& r) {
  return Bound{r.rec, static_cast<int>(c->keyFields.size()), true, r.rowid};
}

// A statement parameter: a field of a record, or a physical record number.
struct Param {
  const Byte* rec = nullptr;
  int field = 0;
  Int64 id = 0;
};

struct Clause {
  std::string text;
  std::vector<Param> params;
};

bool IsNull(const DbiCursorObj* c, const Byte* rec, int field) { return rec[c->fields[field].iNullOffset] == 0; }

std::string Column(const DbiCursorObj* c, int field) { return QuoteIdent(c->columns[field]); }

// The records above (greater) or below the bound, or equal to it (orEqual): a lexicographic
// comparison written out so that NULLs compare as SQLite orders them.
Clause CompareFrom(const DbiCursorObj* c, const Bound& b, bool greater, bool orEqual, int i) {
  int keys = std::min<int>(b.fields, static_cast<int>(c->keyFields.size()));
  int last = keys + (b.withId ? 1 : 0);
  if (i == last) return Clause{orEqual ? "1" : "0", {}};
  Clause strict, eq;
  if (i == keys) {
    strict.text = greater ? "rowid > ?" : "rowid < ?";
    strict.params.push_back(Param{nullptr, 0, b.id});
    eq.text = "rowid = ?";
    eq.params.push_back(Param{nullptr, 0, b.id});
  } else {
    int f = c->keyFields[i];
    std::string col = Column(c, f);
    if (IsNull(c, b.rec, f)) {
      strict.text = greater ? col + " IS NOT NULL" : "0";
      eq.text = col + " IS NULL";
    } else {
      strict.text = greater ? col + " > ?" : "(" + col + " < ? OR " + col + " IS NULL)";
      strict.params.push_back(Param{b.rec, f, 0});
      eq.text = col + " = ?";
      eq.params.push_back(Param{b.rec, f, 0});
    }
  }
  Clause rest = CompareFrom(c, b, greater, orEqual, i + 1);
  Clause out;
  auto add = [&out](const Clause& x) { out.params.insert(out.params.end(), x.params.begin(), x.params.end()); };
  if (rest.text == "0") return strict;
  if (strict.text == "0") {
    if (rest.text == "1") return eq;
    out.text = "(" + eq.text + " AND " + rest.text + ")";
    add(eq);
    add(rest);
    return out;
  }
  if (rest.text == "1") {
    out.text = "(" + strict.text + " OR " + eq.text + ")";
    add(strict);
    add(eq);
    return out;
  }
  out.text = "(" + strict.text + " OR (" + eq.text + " AND " + rest.text + "))";
  add(strict);
  add(eq);
  add(rest);
  return out;
}

// The comparison and, when the leading value is known, a plain bound on the leading column
// that lets SQLite seek in the index.
void AddCompare(const DbiCursorObj* c, const Bound& b, bool greater, bool orEqual, bool seek, std::vector<Clause>& where) {
  where.push_back(CompareFrom(c, b, greater, orEqual, 0));
  if (!seek) return;
  if (c->keyFields.empty() || b.fields == 0) return;  // the rowid comparison seeks by itself
  int f = c->keyFields[0];
  if (IsNull(c, b.rec, f)) return;
  where.push_back(Clause{Column(c, f) + (greater ? " >= ?" : " <= ?"), {Param{b.rec, f, 0}}});
}

void AddRange(const DbiCursorObj* c, bool seekBelow, std::vector<Clause>& where) {
  if (!c->hasRange) return;
  if (!c->rangeStart.empty())
    AddCompare(c, Bound{reinterpret_cast<const Byte*>(c->rangeStart.data()), c->rangeStartFields, false, 0}, true,
               c->rangeStartIncl, true, where);
  if (!c->rangeEnd.empty())
    AddCompare(c, Bound{reinterpret_cast<const Byte*>(c->rangeEnd.data()), c->rangeEndFields, false, 0}, false,
               c->rangeEndIncl, seekBelow, where);
}

std::string WhereText(const std::vector<Clause>& where) {
  std::string w;
  for (const Clause& x : where) {
    w += w.empty() ? " WHERE " : " AND ";
    w += x.text;
  }
  return w;
}

std::string OrderText(const DbiCursorObj* c, bool forward) {
  std::string o = " ORDER BY ";
  for (int k : c->keyFields) o += Column(c, k) + (forward ? ", " : " DESC, ");
  return o + (forward ? "rowid" : "rowid DESC");
}

std::string SelectText(const DbiCursorObj* c) {
  std::string cols = "SELECT rowid";
  for (std::size_t i = 0; i < c->fields.size(); ++i) {
    cols += ", ";
    if (c->fields[i].iFldType == fldBLOB)
      cols.append("(").append(QuoteIdent(c->columns[i])).append(" IS NOT NULL)");  // presence only
    else
      cols += QuoteIdent(c->columns[i]);
  }
  return cols + " FROM " + QuoteIdent(c->table);
}

// The cursor's prepared statement for sql, reset and with its parameters bound.
sqlite3_stmt* Prepare(DbiCursorObj* c, const std::string& sql, const std::vector<Clause>& where, DBIResult* err) {
  auto& slot = c->stmts[sql];
  if (!slot) {
    auto s = std::make_unique<Stmt>();
    if (int rc = s->Prepare(c->db->db, sql); rc != SQLITE_OK) {
      c->stmts.erase(sql);
      *err = FailSqlite(c->db->db, rc, DBIERR_READERR);
      return nullptr;
    }
    slot = std::move(s);
  }
  sqlite3_stmt* s = slot->get();
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  int idx = 1;
  for (const Clause& x : where)
    for (const Param& p : x.params) {
      if (p.rec) BindField(c, s, idx++, p.field, p.rec);
      else sqlite3_bind_int64(s, idx++, p.id);
    }
  *err = DBIERR_NONE;
  return s;
}

DBIResult ReadRows(DbiCursorObj* c, sqlite3_stmt* s, std::size_t n, Byte* dest, std::vector<Row>& rows) {
  std::size_t rb = c->recBufSize;
  int rc = SQLITE_DONE;
  while (rows.size() < n && (rc = sqlite3_step(s)) == SQLITE_ROW) {
    Byte* rec = dest + rows.size() * rb;
    std::memset(rec, 0, rb);
    Int64 id = sqlite3_column_int64(s, 0);
    ReadColumns(c, s, 1, rec);
    std::memcpy(rec + c->recSize, &id, 8);
    rows.push_back(Row{id, rec});
  }
  // Reset at once: an open statement would hold the read lock between calls.
  sqlite3_reset(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return FailSqlite(c->db->db, rc, DBIERR_READERR);
  return DBIERR_NONE;
}

// Up to n records of the range after (forward) or before the bound (all of the range
// without one) into dest, which has room for n records; rows come in the order either way.
DBIResult Fetch(DbiCursorObj* c, const Bound* b, bool forward, bool orEqual, std::size_t n, Byte* dest,
                std::vector<Row>& rows) {
  rows.clear();
  if (n == 0) return DBIERR_NONE;
  std::vector<Clause> where;
  if (b) AddCompare(c, *b, forward, orEqual, true, where);
  AddRange(c, !forward, where);
  std::string order = OrderText(c, forward);
  DBIResult err;
  if (forward || c->keyFields.empty()) {
    sqlite3_stmt* s = Prepare(c, SelectText(c) + WhereText(where) + order + " LIMIT ?", where, &err);
    if (!s) return err;
    sqlite3_bind_int64(s, sqlite3_bind_parameter_count(s), static_cast<Int64>(n));
    if (DBIResult r = ReadRows(c, s, n, dest, rows)) return r;
  } else {
    // Backwards the seek on the leading column leaves out its NULLs, which sort first: they
    // are read by a second statement when the first one runs out.
    int f0 = c->keyFields[0];
    std::string col = Column(c, f0);
    bool leadNull = b && b->fields > 0 && IsNull(c, b->rec, f0);
    bool endNull = c->hasRange && !c->rangeEnd.empty() &&
                   IsNull(c, reinterpret_cast<const Byte*>(c->rangeEnd.data()), f0);
    if (!leadNull && !endNull) {
      std::vector<Clause> a = where;
      a.push_back(Clause{col + " IS NOT NULL", {}});
      sqlite3_stmt* s = Prepare(c, SelectText(c) + WhereText(a) + order + " LIMIT ?", a, &err);
      if (!s) return err;
      sqlite3_bind_int64(s, sqlite3_bind_parameter_count(s), static_cast<Int64>(n));
      if (DBIResult r = ReadRows(c, s, n, dest, rows)) return r;
    }
    if (rows.size() < n) {
      std::vector<Clause> nulls;
      if (b) AddCompare(c, *b, false, orEqual, false, nulls);
      AddRange(c, false, nulls);
      nulls.push_back(Clause{col + " IS NULL", {}});
      sqlite3_stmt* s = Prepare(c, SelectText(c) + WhereText(nulls) + order + " LIMIT ?", nulls, &err);
      if (!s) return err;
      sqlite3_bind_int64(s, sqlite3_bind_parameter_count(s), static_cast<Int64>(n - rows.size()));
      std::vector<Row> more;
      if (DBIResult r = ReadRows(c, s, n - rows.size(), dest + rows.size() * c->recBufSize, more)) return r;
      rows.insert(rows.end(), more.begin(), more.end());
    }
  }
  if (!forward) std::reverse(rows.begin(), rows.end());
  return DBIERR_NONE;
}

// Record storage for a fetch: the cursor's spare block when it is large enough (a scan
// alternates between two blocks instead of allocating one per window).
struct Block {
  std::unique_ptr<Byte[]> p;
  std::size_t cap = 0;
  Byte* get() const { return p.get(); }
};

Block NewData(DbiCursorObj* c, std::size_t rows) {
  std::size_t need = std::max<std::size_t>(rows, 1) * c->recBufSize;
  if (c->spareData && c->spareCap >= need) {
    Block b{std::move(c->spareData), c->spareCap};
    c->spareCap = 0;
    return b;
  }
  return Block{std::unique_ptr<Byte[]>(new Byte[need]), need};  // each record is cleared as it is read
}

void SetWindow(DbiCursorObj* c, std::vector<Row>&& rows, Block data, bool start, bool end) {
  c->win = std::move(rows);
  if (c->winData && c->winCap > c->spareCap) {
    c->spareData = std::move(c->winData);
    c->spareCap = c->winCap;
  }
  c->winData = std::move(data.p);
  c->winCap = data.cap;
  c->winUsed = c->win.size();  // every fetch writes its records from the block's start
  c->winStart = start;
  c->winEnd = end;
}

void ClearWindow(DbiCursorObj* c) {
  c->win.clear();
  c->winData.reset();
  c->spareData.reset();
  c->winCap = c->spareCap = 0;
  c->winUsed = 0;
  c->winStart = c->winEnd = false;
  c->fetchRows = 0;
}

// The window read from one end of the range.
DBIResult LoadEdge(DbiCursorObj* c, bool fromStart) {
  c->fetchRows = kFirstRows;
  std::size_t n = kFirstRows;
  auto data = NewData(c, n);
  std::vector<Row> rows;
  if (DBIResult r = Fetch(c, nullptr, fromStart, false, n, data.get(), rows)) return r;
  bool all = rows.size() < n;
  SetWindow(c, std::move(rows), std::move(data), fromStart || all, !fromStart || all);
  return DBIERR_NONE;
}

Int64 Span(DbiCursorObj* c) {
  if (c->span < 0) {
    Stmt s;
    std::string t = QuoteIdent(c->table);
    c->span = 0;
    if (s.Prepare(c->db->db, "SELECT (SELECT max(rowid) FROM " + t + ") - (SELECT min(rowid) FROM " + t + ")") == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      c->span = sqlite3_column_int64(s, 0);
  }
  return c->span;
}

// The first record of the window at or after (orEqual) the bound, or after it.
std::size_t Place(const DbiCursorObj* c, const Bound& b, bool orEqual) {
  auto at = std::partition_point(c->win.begin(), c->win.end(), [&](const Row& r) {
    int k = CompareKeys(c, r.rec, b.rec, b.fields);
    if (k == 0 && b.withId) k = r.rowid < b.id ? -1 : r.rowid > b.id ? 1 : 0;
    return orEqual ? k < 0 : k <= 0;
  });
  return static_cast<std::size_t>(at - c->win.begin());
}

// Whether the table has fewer than `limit` records: counted by SQLite up to the limit once,
// then kept up to date by this cursor's own inserts and deletes until a refresh.
DBIResult Fits(DbiCursorObj* c, Int64 limit, bool* fits) {
  if (c->rowsExact < 0 && c->rowsAtLeast < limit) {
    Stmt s;
    if (int rc = s.Prepare(c->db->db, "SELECT count(*) FROM (SELECT 1 FROM " + QuoteIdent(c->table) + " LIMIT ?)");
        rc != SQLITE_OK)
      return FailSqlite(c->db->db, rc, DBIERR_READERR);
    sqlite3_bind_int64(s, 1, limit);
    if (int rc = sqlite3_step(s); rc != SQLITE_ROW) return FailSqlite(c->db->db, rc, DBIERR_READERR);
    Int64 n = sqlite3_column_int64(s, 0);
    if (n < limit) c->rowsExact = n;
    else c->rowsAtLeast = limit;
  }
  *fits = c->rowsExact >= 0 && c->rowsExact < limit;
  return DBIERR_NONE;
}

// A table of fewer than `limit` records is read whole into one window (with room for some
// records this cursor may insert), which is then kept until a refresh, a new range or an
// index switch; the cursor keeps its place (mapped into the new window by key).
DBIResult LoadWhole(DbiCursorObj* c, std::size_t limit) {
  using At = DbiCursorObj::At;
  if (c->winStart && c->winEnd) return DBIERR_NONE;
  bool fits = false;
  if (DBIResult r = Fits(c, static_cast<Int64>(limit), &fits)) return r;
  if (!fits) return DBIERR_NONE;
  std::size_t rows0 = static_cast<std::size_t>(c->rowsExact);
  std::size_t cap = std::min(limit, rows0 + std::max<std::size_t>(kFirstRows, rows0 / 8));
  // Where the cursor is, to find it again in the new window.
  std::string where;
  Int64 whereId = 0;
  bool mapped = (c->at == At::on || c->at == At::crack) && !c->win.empty();
  bool afterLast = mapped && c->wpos >= c->win.size();
  if (mapped) {
    const Row& r = c->win[std::min(c->wpos, c->win.size() - 1)];
    where.assign(reinterpret_cast<const char*>(r.rec), c->recBufSize);
    whereId = r.rowid;
  }
  c->spareData.reset();  // no sliding in a whole window: its memory goes to the records
  c->spareCap = 0;
  Block data{std::unique_ptr<Byte[]>(new Byte[cap * c->recBufSize]), cap * c->recBufSize};
  std::vector<Row> rows;
  rows.reserve(cap);
  if (DBIResult r = Fetch(c, nullptr, true, false, cap, data.get(), rows)) return r;
  if (rows.size() >= cap) {
    // Another program added records since they were counted: the table stays paged.
    c->rowsExact = -1;
    c->rowsAtLeast = static_cast<Int64>(limit);
    return DBIERR_NONE;
  }
  SetWindow(c, std::move(rows), std::move(data), true, true);
  c->spareData.reset();
  c->spareCap = 0;
  c->fetchRows = MaxRows(c);
  if (mapped) {
    Bound b{reinterpret_cast<const Byte*>(where.data()), static_cast<int>(c->keyFields.size()), true, whereId};
    std::size_t p = Place(c, b, !afterLast);
    bool on = c->at == At::on && !afterLast && p < c->win.size() && c->win[p].rowid == whereId;
    c->at = on ? At::on : At::crack;
    c->wpos = p;
    c->before = HasFilters(c) ? -1 : static_cast<Int64>(p);
  }
  return DBIERR_NONE;
}

// A new window at the bound: the records from it on (orEqual) or after it; when there are
// none, the records before it, so that the cursor still has its neighbours. The cursor is
// left on a crack before the first record at or after the bound (win[wpos]).
DBIResult LoadAt(DbiCursorObj* c, const Bound& b, bool orEqual) {
  // A table that fits in one window is read whole here too (cheap at that size).
  if (DBIResult r = LoadWhole(c, MaxRows(c))) return r;
  if (c->winStart && c->winEnd) {
    c->at = DbiCursorObj::At::crack;
    c->wpos = Place(c, b, orEqual);
    return DBIERR_NONE;
  }
  c->fetchRows = kSeekRows;
  std::size_t n = kSeekRows;
  auto data = NewData(c, n);
  std::vector<Row> rows;
  if (DBIResult r = Fetch(c, &b, true, orEqual, n, data.get(), rows)) return r;
  if (!rows.empty()) {
    bool end = rows.size() < n;
    SetWindow(c, std::move(rows), std::move(data), false, end);
    c->at = DbiCursorObj::At::crack;
    c->wpos = 0;
    return DBIERR_NONE;
  }
  if (DBIResult r = Fetch(c, &b, false, !orEqual, n, data.get(), rows)) return r;
  bool start = rows.size() < n;
  std::size_t size = rows.size();
  SetWindow(c, std::move(rows), std::move(data), start, true);
  c->at = DbiCursorObj::At::crack;
  c->wpos = size;
  return DBIERR_NONE;
}

// Copies win[from, to) into data after the records already in rows.
void KeepRows(const DbiCursorObj* c, std::size_t from, std::size_t to, Byte* data, std::vector<Row>& rows) {
  for (std::size_t i = from; i < to; ++i) {
    Byte* rec = data + rows.size() * c->recBufSize;
    std::memcpy(rec, c->win[i].rec, c->recBufSize);
    rows.push_back(Row{c->win[i].rowid, rec});
  }
}

// Slides the window over the records after its last one (keeping a few of the old ones);
// *next is where the records after the old last one start (win.size() when there are none).
DBIResult Advance(DbiCursorObj* c, std::size_t* next) {
  std::size_t n = NextFetch(c), rb = c->recBufSize;
  std::size_t keep = std::min(kKeepRows, c->win.size());
  auto data = NewData(c, keep + n);
  std::vector<Row> got;
  Bound b = RowBound(c, c->win.back());
  if (DBIResult r = Fetch(c, &b, true, false, n, data.get() + keep * rb, got)) return r;
  if (got.empty()) {
    c->winEnd = true;
    *next = c->win.size();
    return DBIERR_NONE;
  }
  std::vector<Row> rows;
  rows.reserve(keep + got.size());
  KeepRows(c, c->win.size() - keep, c->win.size(), data.get(), rows);
  rows.insert(rows.end(), got.begin(), got.end());
  bool start = c->winStart && keep == c->win.size();
  bool end = got.size() < n;
  SetWindow(c, std::move(rows), std::move(data), start, end);
  *next = keep;
  return DBIERR_NONE;
}

// Slides the window over the records before its first one; *next is where the old first
// record now is (0 when there are none before it).
DBIResult Retreat(DbiCursorObj* c, std::size_t* next) {
  std::size_t n = NextFetch(c);
  std::size_t keep = std::min(kKeepRows, c->win.size());
  auto data = NewData(c, keep + n);
  std::vector<Row> got;
  Bound b = RowBound(c, c->win.front());
  if (DBIResult r = Fetch(c, &b, false, false, n, data.get(), got)) return r;
  if (got.empty()) {
    c->winStart = true;
    *next = 0;
    return DBIERR_NONE;
  }
  std::vector<Row> rows = got;
  KeepRows(c, 0, keep, data.get(), rows);
  bool start = got.size() < n;
  bool end = c->winEnd && keep == c->win.size();
  SetWindow(c, std::move(rows), std::move(data), start, end);
  *next = got.size();
  return DBIERR_NONE;
}

void CopyOut(DbiCursorObj* c, const Row& r, pBYTE buf, RECProps* props) {
  if (buf) std::memcpy(buf, r.rec, c->recBufSize);
  if (props) {
    std::memset(props, 0, sizeof *props);
    props->iSeqNum = c->before >= 0 ? static_cast<LongInt>(c->before + 1) : 0;
    props->iPhyRecNum = static_cast<LongInt>(r.rowid);
  }
}

Int64 AcceptedIn(DbiCursorObj* c, std::size_t from, std::size_t to) {
  if (!HasFilters(c)) return static_cast<Int64>(to - from);
  Int64 n = 0;
  for (std::size_t i = from; i < to; ++i)
    if (Accept(c, &c->win[i])) ++n;
  return n;
}

// Moves to win[to] (on it, or a crack before it), keeping the number of accepted records
// before the position when it is known or the window starts the range.
void MoveTo(DbiCursorObj* c, std::size_t to, bool on) {
  using At = DbiCursorObj::At;
  // Under filters counting means calling them for every record passed over: beyond a short
  // way the number is left unknown, to be counted when it is asked for.
  constexpr std::size_t kFilteredCount = 256;
  Int64 before = -1;
  bool filtered = HasFilters(c);
  if (c->before >= 0 && (c->at == At::on || c->at == At::crack)) {
    std::size_t from = c->wpos;
    if (!filtered || (to >= from ? to - from : from - to) <= kFilteredCount)
      before = to >= from ? c->before + AcceptedIn(c, from, to) : c->before - AcceptedIn(c, to, from);
  } else if (c->winStart && (!filtered || to <= kFilteredCount)) {
    before = AcceptedIn(c, 0, to);
  }
  c->before = before;
  c->at = on ? At::on : At::crack;
  c->wpos = to;
}

std::size_t FindInWindow(const DbiCursorObj* c, Int64 id) {
  for (std::size_t i = 0; i < c->win.size(); ++i)
    if (c->win[i].rowid == id) return i;
  return c->win.size();
}

// One record by its physical number, when it is inside the range; the record goes to rec.
DBIResult ReadById(DbiCursorObj* c, Int64 id, bool inRange, std::string& rec, bool* found) {
  *found = false;
  std::vector<Clause> where;
  where.push_back(Clause{"rowid = ?", {Param{nullptr, 0, id}}});
  if (inRange) AddRange(c, false, where);
  DBIResult err;
  sqlite3_stmt* s = Prepare(c, SelectText(c) + WhereText(where), where, &err);
  if (!s) return err;
  rec.assign(c->recBufSize, '\0');
  std::vector<Row> rows;
  if (DBIResult r = ReadRows(c, s, 1, reinterpret_cast<Byte*>(rec.data()), rows)) return r;
  *found = !rows.empty();
  return DBIERR_NONE;
}

// count(*) of the range, or of the part of it below the bound.
DBIResult CountSql(DbiCursorObj* c, const Bound* below, Int64* n) {
  std::vector<Clause> where;
  if (below) AddCompare(c, *below, false, false, false, where);
  AddRange(c, false, where);
  DBIResult err;
  sqlite3_stmt* s = Prepare(c, "SELECT count(*) FROM " + QuoteIdent(c->table) + WhereText(where), where, &err);
  if (!s) return err;
  int rc = sqlite3_step(s);
  *n = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
  sqlite3_reset(s);
  if (rc != SQLITE_ROW) return FailSqlite(c->db->db, rc, DBIERR_READERR);
  return DBIERR_NONE;
}

// Reads the range from its start in large fetches, without touching the cursor's window;
// visit(row) returns false to stop.
template <class Visit>
DBIResult Walk(DbiCursorObj* c, Visit visit) {
  std::size_t n = MaxRows(c);
  auto data = NewData(c, n), prev = NewData(c, 1);
  std::vector<Row> rows;
  Bound b;
  bool first = true;
  for (;;) {
    if (DBIResult r = Fetch(c, first ? nullptr : &b, true, false, n, data.get(), rows)) return r;
    first = false;
    for (Row& r : rows)
      if (!visit(r)) return DBIERR_NONE;
    if (rows.size() < n) return DBIERR_NONE;
    std::memcpy(prev.get(), rows.back().rec, c->recBufSize);
    b = Bound{prev.get(), static_cast<int>(c->keyFields.size()), true, rows.back().rowid};
  }
}

bool PagedEnabled() {
  static const bool enabled = [] {
    const char* v = std::getenv("COLLECTION_DB_CURSORS");
    if (v && std::string_view(v) == "snapshot") return false;
    return true;
  }();
  return enabled;
}

bool PagedKeyType(Word type) {
  switch (type) {
    case fldINT16: case fldUINT16: case fldINT32: case fldBOOL: case fldFLOAT: case fldBCD:
    case fldDATE: case fldTIME: case fldTIMESTAMP:
      return true;
    default:
      return false;  // text (the engine's collation), bytes and blobs
  }
}

}  // namespace

Row* CurrentRow(DbiCursorObj* c) {
  if (c->paged) return c->at == DbiCursorObj::At::on && c->wpos < c->win.size() ? &c->win[c->wpos] : nullptr;
  return !c->crack && c->pos < c->hi && c->pos >= c->lo ? c->order[c->pos] : nullptr;
}

bool PagedOrder(const DbiCursorObj* c) {
  if (c->query || c->list || !c->live || c->table.empty() || !PagedEnabled()) return false;
  for (int k : c->keyFields)
    if (!PagedKeyType(c->fields[k].iFldType)) return false;
  return true;
}

DBIResult PagedOpen(DbiCursorObj* c) {
  c->paged = true;
  ClearWindow(c);
  c->at = DbiCursorObj::At::begin;
  c->count = -1;
  c->before = 0;
  return DBIERR_NONE;
}

void PagedDrop(DbiCursorObj* c) {
  c->paged = false;
  ClearWindow(c);
  c->stmts.clear();
  c->count = c->before = -1;
}

DBIResult PagedSetToBegin(DbiCursorObj* c) {
  c->at = DbiCursorObj::At::begin;
  c->before = 0;
  return DBIERR_NONE;
}

DBIResult PagedSetToEnd(DbiCursorObj* c) {
  c->at = DbiCursorObj::At::end;
  c->before = c->count;
  return DBIERR_NONE;
}

DBIResult PagedNext(DbiCursorObj* c, pBYTE buf, RECProps* props) {
  using At = DbiCursorObj::At;
  std::size_t i = 0;
  switch (c->at) {
    case At::begin:
      if (!c->winStart)
        if (DBIResult r = LoadEdge(c, true)) return r;
      c->before = 0;
      i = 0;
      break;
    case At::end: return DBIERR_EOF;
    case At::crack: i = c->wpos; break;
    case At::on:
      i = c->wpos + 1;
      if (c->before >= 0) ++c->before;
      break;
  }
  for (;;) {
    for (; i < c->win.size(); ++i) {
      if (!c->filters.empty() && !Accept(c, &c->win[i])) continue;
      c->at = At::on;
      c->wpos = i;
      CopyOut(c, c->win[i], buf, props);
      return DBIERR_NONE;
    }
    if (c->winEnd) break;
    if (DBIResult r = Advance(c, &i)) return r;
  }
  if (c->before >= 0) c->count = c->before;
  c->at = At::crack;
  c->wpos = c->win.size();
  return DBIERR_EOF;
}

DBIResult PagedPrior(DbiCursorObj* c, pBYTE buf, RECProps* props) {
  using At = DbiCursorObj::At;
  std::size_t i = 0;
  switch (c->at) {
    case At::begin: return DBIERR_BOF;
    case At::end:
      if (!c->winEnd)
        if (DBIResult r = LoadEdge(c, false)) return r;
      c->before = c->count;
      i = c->win.size();
      break;
    case At::crack: case At::on: i = c->wpos; break;
  }
  for (;;) {
    while (i > 0) {
      --i;
      if (!Accept(c, &c->win[i])) continue;
      c->at = At::on;
      c->wpos = i;
      if (c->before > 0) --c->before;
      else c->before = c->winStart ? AcceptedIn(c, 0, i) : -1;
      CopyOut(c, c->win[i], buf, props);
      return DBIERR_NONE;
    }
    if (c->winStart) break;
    if (DBIResult r = Retreat(c, &i)) return r;
  }
  c->at = At::crack;
  c->wpos = 0;
  c->before = 0;
  return DBIERR_BOF;
}

DBIResult PagedGetRecord(DbiCursorObj* c, pBYTE buf, RECProps* props) {
  Row* r = CurrentRow(c);
  if (!r) return DBIERR_NOCURRREC;
  CopyOut(c, *r, buf, props);
  return DBIERR_NONE;
}

DBIResult PagedRecordCount(DbiCursorObj* c, LongInt* n) {
  if (c->count < 0 && c->winStart && c->winEnd) c->count = AcceptedIn(c, 0, c->win.size());  // the whole range is held
  if (c->count < 0) {
    Int64 count = 0;
    if (!HasFilters(c)) {
      if (DBIResult r = CountSql(c, nullptr, &count)) return r;
    } else if (DBIResult r = Walk(c, [&](Row& row) {
                 if (Accept(c, &row)) ++count;
                 return true;
               })) {
      return r;
    }
    c->count = count;
  }
  *n = static_cast<LongInt>(c->count);
  return DBIERR_NONE;
}

// count(*) of the records the clauses select, but no more than limit of them.
DBIResult CountWhere(DbiCursorObj* c, const std::vector<Clause>& where, Int64 limit, Int64* n) {
  DBIResult err;
  sqlite3_stmt* s = Prepare(c, "SELECT count(*) FROM (SELECT 1 FROM " + QuoteIdent(c->table) + WhereText(where) + " LIMIT ?)",
                            where, &err);
  if (!s) return err;
  sqlite3_bind_int64(s, sqlite3_bind_parameter_count(s), limit);
  int rc = sqlite3_step(s);
  *n = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
  sqlite3_reset(s);
  if (rc != SQLITE_ROW) return FailSqlite(c->db->db, rc, DBIERR_READERR);
  return DBIERR_NONE;
}

// count(*) of the range's records below the bound, or of those from it on (fromIt), but no
// more than limit of them: SQLite seeks in the key's index and steps over at most limit
// records. Below a bound the seek on the leading column leaves out its NULLs, which sort
// first: they are counted by themselves.
DBIResult CountUpTo(DbiCursorObj* c, const Bound& b, bool fromIt, Int64 limit, Int64* n) {
  std::vector<Clause> where;
  AddCompare(c, b, fromIt, fromIt, true, where);
  AddRange(c, false, where);
  if (DBIResult r = CountWhere(c, where, limit, n)) return r;
  if (fromIt || c->keyFields.empty() || b.fields == 0 || IsNull(c, b.rec, c->keyFields[0]) || *n >= limit)
    return DBIERR_NONE;
  std::vector<Clause> nulls;
  AddRange(c, false, nulls);
  nulls.push_back(Clause{Column(c, c->keyFields[0]) + " IS NULL", {}});
  Int64 more = 0;
  if (DBIResult r = CountWhere(c, nulls, limit - *n, &more)) return r;
  *n += more;
  return DBIERR_NONE;
}

// The number of the range's records below the bound. With the range's count known, they are
// counted from the nearer end: the records below it and those from it on are counted in
// turn up to a growing limit, until one count ends below it, so that a record near either
// end (one just appended, one that sorts first) costs a few steps instead of the whole range.
DBIResult CountBefore(DbiCursorObj* c, const Bound& b, Int64* before) {
  if (c->count < 0) return CountSql(c, &b, before);
  for (Int64 limit = 256;; limit *= 4) {
    Int64 n = 0;
    if (DBIResult r = CountUpTo(c, b, false, limit, &n)) return r;
    if (n < limit) {
      *before = n;
      return DBIERR_NONE;
    }
    if (DBIResult r = CountUpTo(c, b, true, limit, &n)) return r;
    if (n < limit) {
      *before = c->count - n;
      // A count kept by this cursor that another program's writes made stale: counted whole.
      if (*before < 0 || *before > c->count) return CountSql(c, &b, before);
      return DBIERR_NONE;
    }
  }
}

DBIResult PagedGetSeqNo(DbiCursorObj* c, LongInt* seq) {
  Row* cur = CurrentRow(c);
  if (!cur) return DBIERR_NOCURRREC;
  if (c->before < 0 && c->winStart) c->before = AcceptedIn(c, 0, c->wpos);
  if (c->before < 0) {
    Int64 before = 0;
    if (!HasFilters(c)) {
      if (DBIResult r = CountBefore(c, RowBound(c, *cur), &before)) return r;
    } else {
      Int64 id = cur->rowid;
      if (DBIResult r = Walk(c, [&](Row& row) {
            if (row.rowid == id) return false;
            if (Accept(c, &row)) ++before;
            return true;
          }))
        return r;
    }
    c->before = before;
  }
  *seq = static_cast<LongInt>(c->before + 1);
  return DBIERR_NONE;
}

DBIResult PagedSetToSeqNo(DbiCursorObj* c, LongInt seq) {
  if (seq < 1) return Fail(DBIERR_OUTOFRANGE);
  std::string rec;
  Int64 id = 0;
  if (!HasFilters(c)) {
    // The seq-th record of the range: SQLite steps over the ones before it.
    std::vector<Clause> where;
    AddRange(c, false, where);
    DBIResult err;
    sqlite3_stmt* s = Prepare(c, SelectText(c) + WhereText(where) + OrderText(c, true) + " LIMIT 1 OFFSET ?", where, &err);
    if (!s) return err;
    sqlite3_bind_int64(s, sqlite3_bind_parameter_count(s), seq - 1);
    rec.assign(c->recBufSize, '\0');
    std::vector<Row> rows;
    if (DBIResult r = ReadRows(c, s, 1, reinterpret_cast<Byte*>(rec.data()), rows)) return r;
    if (rows.empty()) return Fail(DBIERR_EOF);
    id = rows[0].rowid;
  } else {
    LongInt n = 0;
    bool found = false;
    if (DBIResult r = Walk(c, [&](Row& row) {
          if (!Accept(c, &row) || ++n < seq) return true;
          rec.assign(reinterpret_cast<const char*>(row.rec), c->recBufSize);
          id = row.rowid;
          found = true;
          return false;
        }))
      return r;
    if (!found) return Fail(DBIERR_EOF);
  }
  if (DBIResult r = LoadAt(c, Bound{reinterpret_cast<const Byte*>(rec.data()), static_cast<int>(c->keyFields.size()), true, id}, true))
    return r;
  if (c->wpos >= c->win.size() || c->win[c->wpos].rowid != id) return Fail(DBIERR_EOF);
  c->at = DbiCursorObj::At::on;
  c->before = seq - 1;
  return DBIERR_NONE;
}

DBIResult PagedSetToBookMark(DbiCursorObj* c, Int64 id) {
  // The record may have been deleted by another program since it was read, or lie outside
  // the range: it is looked up in the file either way.
  std::string rec;
  bool found = false;
  if (DBIResult r = ReadById(c, id, true, rec, &found)) return r;
  if (!found) return Fail(DBIERR_RECNOTFOUND);
  // Found by its key (the window may be large), else by its number (its key changed since).
  std::size_t at = Place(c, Bound{reinterpret_cast<const Byte*>(rec.data()), static_cast<int>(c->keyFields.size()), true, id}, true);
  if (at >= c->win.size() || c->win[at].rowid != id) at = FindInWindow(c, id);
  if (at < c->win.size()) {
    MoveTo(c, at, true);
    return DBIERR_NONE;
  }
  if (DBIResult r = LoadAt(c, Bound{reinterpret_cast<const Byte*>(rec.data()), static_cast<int>(c->keyFields.size()), true, id}, true))
    return r;
  if (c->wpos >= c->win.size() || c->win[c->wpos].rowid != id) return Fail(DBIERR_RECNOTFOUND);
  c->at = DbiCursorObj::At::on;
  c->before = -1;
  return DBIERR_NONE;
}

DBIResult PagedCompareBookMarks(DbiCursorObj* c, Int64 a, Int64 b, CMPBkMkRslt* result) {
  auto keyOf = [&](Int64 id, std::string& rec) -> bool {
    std::size_t i = FindInWindow(c, id);
    if (i < c->win.size()) {
      rec.assign(reinterpret_cast<const char*>(c->win[i].rec), c->recBufSize);
      return true;
    }
    bool found = false;
    return ReadById(c, id, false, rec, &found) == DBIERR_NONE && found;
  };
  std::string ra, rb;
  if (!keyOf(a, ra) || !keyOf(b, rb)) {
    ClearError();
    *result = a < b ? CMPLESS : CMPGTR;
    return DBIERR_NONE;
  }
  int k = CompareKeys(c, reinterpret_cast<const Byte*>(ra.data()), reinterpret_cast<const Byte*>(rb.data()),
                      static_cast<int>(c->keyFields.size()));
  *result = k < 0 || (k == 0 && a < b) ? CMPLESS : CMPGTR;
  return DBIERR_NONE;
}

// The cursor onto the record (its values in rec) at its place in the order; a crack where it
// would be when it is outside the range.
static DBIResult LoadOnto(DbiCursorObj* c, const Byte* rec, Int64 id) {
  if (DBIResult r = LoadAt(c, Bound{rec, static_cast<int>(c->keyFields.size()), true, id}, true)) return r;
  if (c->wpos < c->win.size() && c->win[c->wpos].rowid == id) c->at = DbiCursorObj::At::on;
  c->before = -1;
  return DBIERR_NONE;
}

DBIResult PagedReread(DbiCursorObj* c) {
  using At = DbiCursorObj::At;
  c->count = c->span = -1;
  c->rowsExact = -1;
  c->rowsAtLeast = 0;
  c->stmts.clear();  // prepared again: the table may have changed its shape
  At at = c->at;
  if (at == At::begin || at == At::end || c->win.empty()) {
    ClearWindow(c);
    c->before = at == At::begin ? 0 : -1;
    if (at != At::begin && at != At::end) c->at = At::begin, c->before = 0;
    return DBIERR_NONE;
  }
  // The records around the position, read again: on the same record when it is still
  // there (wherever its key now puts it), else a crack where it was.
  std::string where(reinterpret_cast<const char*>(c->win[std::min(c->wpos, c->win.size() - 1)].rec), c->recBufSize);
  Int64 whereId = c->win[std::min(c->wpos, c->win.size() - 1)].rowid;
  bool afterLast = c->wpos >= c->win.size();
  ClearWindow(c);
  if (at == At::on) {
    std::string rec;
    bool found = false;
    if (DBIResult r = ReadById(c, whereId, true, rec, &found)) return r;
    if (found) return LoadOnto(c, reinterpret_cast<const Byte*>(rec.data()), whereId);
  }
  Bound b{reinterpret_cast<const Byte*>(where.data()), static_cast<int>(c->keyFields.size()), true, whereId};
  if (DBIResult r = LoadAt(c, b, !afterLast && at != At::on)) return r;
  c->before = -1;
  return DBIERR_NONE;
}

DBIResult PagedGetRecordForKey(DbiCursorObj* c, int fields, const Byte* key, pBYTE buf) {
  if (DBIResult r = LoadWhole(c, RowsIn(c, kWholeBytes))) return r;
  // Answered by the window when the first record at or above the key lies inside it.
  std::size_t p = Place(c, Bound{key, fields}, true);
  if ((p > 0 || c->winStart) && (p < c->win.size() || c->winEnd)) {
    for (std::size_t i = p; i < c->win.size() && CompareKeys(c, c->win[i].rec, key, fields) == 0; ++i) {
      if (!Accept(c, &c->win[i])) continue;
      MoveTo(c, i, true);
      CopyOut(c, c->win[i], buf, nullptr);
      return DBIERR_NONE;
    }
    std::size_t i = p;
    while (i < c->win.size() && CompareKeys(c, c->win[i].rec, key, fields) == 0) ++i;
    if (i < c->win.size() || c->winEnd) return Fail(DBIERR_RECNOTFOUND);
  }
  // From SQLite: records with that key, in windows, until one is accepted; the cursor stays
  // where it was when none is.
  std::size_t n = kSeekRows;
  auto data = NewData(c, n), prev = NewData(c, 1);
  std::vector<Row> rows;
  Bound b{key, fields, false, 0};
  bool orEqual = true;
  for (;;) {
    if (DBIResult r = Fetch(c, &b, true, orEqual, n, data.get(), rows)) return r;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (CompareKeys(c, rows[i].rec, key, fields) != 0) return Fail(DBIERR_RECNOTFOUND);
      if (!Accept(c, &rows[i])) continue;
      bool end = rows.size() < n;
      SetWindow(c, std::move(rows), std::move(data), false, end);
      c->fetchRows = kSeekRows;
      c->at = DbiCursorObj::At::on;
      c->wpos = i;
      c->before = -1;
      CopyOut(c, c->win[i], buf, nullptr);
      return DBIERR_NONE;
    }
    if (rows.size() < n) return Fail(DBIERR_RECNOTFOUND);
    std::memcpy(prev.get(), rows.back().rec, c->recBufSize);
    b = Bound{prev.get(), static_cast<int>(c->keyFields.size()), true, rows.back().rowid};
    orEqual = false;
  }
}

DBIResult PagedSetToKey(DbiCursorObj* c, bool greater, int fields, const Byte* key) {
  if (DBIResult r = LoadWhole(c, RowsIn(c, kWholeBytes))) return r;
  std::size_t p = Place(c, Bound{key, fields}, !greater);
  if ((p > 0 || c->winStart) && (p < c->win.size() || c->winEnd)) {
    MoveTo(c, p, false);
    return DBIERR_NONE;
  }
  if (DBIResult r = LoadAt(c, Bound{key, fields, false, 0}, !greater)) return r;
  c->before = -1;
  return DBIERR_NONE;
}

DBIResult PagedRangeChanged(DbiCursorObj* c, const Byte* keepRec, Int64 keepId) {
  c->count = -1;
  ClearWindow(c);
  if (keepRec) {
    if (DBIResult r = LoadOnto(c, keepRec, keepId)) return r;
    if (c->at == DbiCursorObj::At::on) return DBIERR_NONE;
  }
  ClearWindow(c);
  c->at = DbiCursorObj::At::begin;
  c->before = 0;
  return DBIERR_NONE;
}

DBIResult PagedSwitchIndex(DbiCursorObj* c, int ix, const Byte* keepRec, Int64 keepId) {
  std::string rec = keepRec ? std::string(reinterpret_cast<const char*>(keepRec), c->recBufSize) : std::string();
  c->index = ix;
  c->keyFields.clear();
  if (ix >= 0) c->keyFields = c->indexes[static_cast<std::size_t>(ix)].fields;
  c->hasRange = false;
  c->rangeStart.clear();
  c->rangeEnd.clear();
  c->stmts.clear();
  ClearWindow(c);
  c->count = -1;
  c->at = DbiCursorObj::At::begin;
  c->before = 0;
  if (keepRec) return LoadOnto(c, reinterpret_cast<const Byte*>(rec.data()), keepId);
  return DBIERR_NONE;
}

bool PagedSequenced(DbiCursorObj* c) {
  constexpr Int64 kCheapCount = 200000;
  if (c->count >= 0 || (c->winStart && c->winEnd)) return true;
  return Span(c) <= kCheapCount;
}

void PagedFiltersChanged(DbiCursorObj* c) {
  c->count = -1;
  if (c->at != DbiCursorObj::At::begin) c->before = -1;
}

DBIResult PagedAfterWrite(DbiCursorObj* c, Int64 id, bool inserted, Int64 was) {
  using At = DbiCursorObj::At;
  // Without a range or a filter every record of the table is shown: this cursor's own write
  // changes the count by the record it inserted, so it is kept instead of counted again over
  // the whole table (a scan per record entered made data entry cost the square of the
  // records). A range or a filter may take the record in or out: it is counted again. The
  // rowid span is asked again (two index look-ups).
  c->span = -1;
  if (c->hasRange || HasFilters(c)) c->count = -1;
  else if (inserted && c->count >= 0) ++c->count;
  if (inserted && c->rowsExact >= 0) ++c->rowsExact;
  std::string rec;
  bool found = false;
  if (DBIResult r = ReadById(c, id, false, rec, &found)) return r;
  if (found && c->winStart && c->winEnd && (c->winUsed + 1) * c->recBufSize <= c->winCap) {
    // The window holds the whole range: the record is put in its place there (as read back),
    // so that the window stays whole.
    std::size_t old = inserted ? c->win.size()
                      : c->wpos < c->win.size() && c->win[c->wpos].rowid == was ? c->wpos : FindInWindow(c, was);
    if (old < c->win.size()) c->win.erase(c->win.begin() + static_cast<std::ptrdiff_t>(old));
    bool inRange = true;
    if (c->hasRange) {
      std::string ranged;
      if (DBIResult r = ReadById(c, id, true, ranged, &inRange)) return r;
    }
    Byte* dest = c->winData.get() + c->winUsed * c->recBufSize;
    std::memcpy(dest, rec.data(), c->recBufSize);
    std::size_t p = Place(c, Bound{dest, static_cast<int>(c->keyFields.size()), true, id}, true);
    if (inRange) {
      ++c->winUsed;
      c->win.insert(c->win.begin() + static_cast<std::ptrdiff_t>(p), Row{id, dest});
    }
    c->at = inRange ? At::on : At::crack;
    c->wpos = p;
    c->before = HasFilters(c) ? -1 : static_cast<Int64>(p);
    return DBIERR_NONE;
  }
  ClearWindow(c);
  if (!found) {
    c->at = At::begin;
    c->before = 0;
    return DBIERR_NONE;
  }
  return LoadOnto(c, reinterpret_cast<const Byte*>(rec.data()), id);
}

void PagedAfterDelete(DbiCursorObj* c) {
  if (c->rowsExact > 0) --c->rowsExact;
  else if (c->rowsAtLeast > 0) --c->rowsAtLeast;
  if (c->at == DbiCursorObj::At::on && c->wpos < c->win.size()) {
    c->win.erase(c->win.begin() + static_cast<std::ptrdiff_t>(c->wpos));
    c->at = DbiCursorObj::At::crack;
    if (c->count > 0) --c->count;
  } else {
    c->count = -1;
  }
}

}  // namespace db::detail
