// Records: fields of the native buffer, inserts, modifies and deletes (each in its own
// savepoint, so a failure leaves table and cursor as they were), and blobs.
#include "EngineInternal.h"

#include <rtl/CodePage.h>
#include <rtl/Currency.h>
#include <rtl/DateTime.h>
#include <rtl/Strings.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace db::detail;


namespace {

// Moves field values between native record buffers and SQLite rows, and keeps the cursor's rows in
// memory in step with each write. A caller fills a buffer through the field and blob calls, then
// inserts or modifies; BindField turns fields into SQL parameters, ReadRow fetches the stored row,
// and the buffer receives that result. The row id sits right after the record data, at recSize.
// Blob data lives in c->blobs, and the buffer carries a 4-byte handle to it. Paged cursors are
// repositioned by PagedAfterWrite and PagedAfterDelete, the others by editing c->order.
Int64 RowIdOf(const DbiCursorObj* c, const Byte* rec) {
  Int64 id;
  std::memcpy(&id, rec + c->recSize, 8);
  return id;
}

// Field numbers start at 1, so callers subtract 1 before indexing c->fields, and 0 is refused
// here. Callers test the result as a condition, which relies on DBIERR_NONE being zero.
DBIResult CheckField(hDBICur c, Word iField) {
  if (!c) return Fail(DBIERR_INVALIDHNDL);
  if (iField < 1 || iField > c->fields.size()) return Fail(DBIERR_OUTOFRANGE, "Field number " + IntToStr(iField));
  return DBIERR_NONE;
}

// Pads with zeros up to width but does not cut longer numbers: 7 becomes "07", and 85 with width 4
// becomes "0085". The fixed width lets stored dates sort as text in date order.
std::string TwoDigits(int v, int width = 2) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*d", width, v);
  return b;
}

// The day count has another origin than TDateTime, so DateDelta is subtracted before the date is
// decoded.
std::string DateText(Integer days) {
  Word y, m, d;
  DecodeDate(static_cast<TDateTime>(days - DateDelta), y, m, d);
  return TwoDigits(y, 4) + "-" + TwoDigits(m) + "-" + TwoDigits(d);
}

// Splits milliseconds into clock parts: 3723004 gives "01:02:03.004". Hours are not reduced modulo
// 24, so the timestamp case of BindField passes the remainder of a day.
std::string TimeText(Int64 ms) {
  int h = static_cast<int>(ms / 3600000), mi = static_cast<int>(ms / 60000 % 60), s = static_cast<int>(ms / 1000 % 60),
      z = static_cast<int>(ms % 1000);
  char b[32];
  // The fraction appears only when it is not zero, so 3723000 gives "01:02:03".
  if (z) std::snprintf(b, sizeof b, "%02d:%02d:%02d.%03d", h, mi, s, z);
  else std::snprintf(b, sizeof b, "%02d:%02d:%02d", h, mi, s);
  return b;
}

// Handles are slot numbers plus 1, which leaves 0 to mean "no blob open". The pointer leads into
// c->blobs, so fetch it again after DbiOpenBlob, which can add a slot.
Blob* BlobOf(DbiCursorObj* c, const Byte* rec, int field) {
  LongWord h;
  std::memcpy(&h, rec + c->fields[field].iOffset, 4);
  // The slot must exist, be in use and belong to this same field. A stale handle, or one copied
  // from another field, therefore gives nullptr and not another field's data.
  if (h == 0 || h > c->blobs.size() || !c->blobs[h - 1].used || c->blobs[h - 1].field != field) return nullptr;
  return &c->blobs[h - 1];
}

}  // namespace

// Binds one field of rec to parameter idx; SQLite counts parameters from 1, while field is an
// index from 0. Values other than blobs are read from the byte after iNullOffset, so the null flag
// must lie directly before the data.
void db::detail::BindField(DbiCursorObj* c, sqlite3_stmt* s, int idx, int field, const Byte* rec) {
  const FLDDesc& f = c->fields[field];
  const Byte* p = rec + f.iNullOffset;
  if (f.iFldType == fldBLOB) {
    Blob* b = BlobOf(c, rec, field);
    // A blob that was not opened binds NULL just like a blank one. DbiModifyRecord must therefore
    // leave such fields out of its UPDATE, or it would erase the stored data.
    if (!p[0] || !b) { sqlite3_bind_null(s, idx); return; }
    // Memo text is ANSI in memory and UTF-8 in the database; other blob subtypes are bound byte
    // for byte.
    if (f.iSubType == fldstMEMO) {
      std::string u = AnsiToUtf8(b->data);
      // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The converted string dies at
      // the end of this block, before the statement is stepped.
      sqlite3_bind_text(s, idx, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_blob(s, idx, b->data.data(), static_cast<int>(b->data.size()), SQLITE_TRANSIENT);
    }
    return;
  }
  if (!p[0]) { sqlite3_bind_null(s, idx); return; }
  ++p;
  switch (f.iFldType) {
    case fldZSTRING: {
      // A string that fills the whole field may have no terminator, so the search for one stops at
      // iUnits1.
      std::string a(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), f.iUnits1));
      std::string u = AnsiToUtf8(a);
      sqlite3_bind_text(s, idx, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
      break;
    }
    // Values are copied out with memcpy because their place in the packed buffer need not be
    // aligned for their type.
    case fldINT16: case fldBOOL: { SmallInt v; std::memcpy(&v, p, 2); sqlite3_bind_int(s, idx, v); break; }
    case fldUINT16: { Word v; std::memcpy(&v, p, 2); sqlite3_bind_int(s, idx, v); break; }
    case fldINT32: { Integer v; std::memcpy(&v, p, 4); sqlite3_bind_int64(s, idx, v); break; }
    case fldFLOAT: { double v; std::memcpy(&v, p, 8); sqlite3_bind_double(s, idx, v); break; }
    // The buffer holds a scaled 64-bit integer, which goes to the database as a double.
    case fldBCD: { Int64 v; std::memcpy(&v, p, 8); sqlite3_bind_double(s, idx, Currency::FromScaled(v).ToDouble()); break; }
    case fldDATE: { Integer v; std::memcpy(&v, p, 4); std::string t = DateText(v); sqlite3_bind_text(s, idx, t.c_str(), -1, SQLITE_TRANSIENT); break; }
    case fldTIME: { Integer v; std::memcpy(&v, p, 4); std::string t = TimeText(v); sqlite3_bind_text(s, idx, t.c_str(), -1, SQLITE_TRANSIENT); break; }
    case fldTIMESTAMP: {
      double v;
      std::memcpy(&v, p, 8);
      // Adding 0.5 rounds to the nearest millisecond; plain truncation would turn 999.9999 into
      // 999 where 1000 is meant.
      Int64 ms = static_cast<Int64>(v + 0.5);
      // The quotient is the day and the remainder the time of day: 2 * MSecsPerDay + 3723000
      // passes 2 to DateText and 3723000 to TimeText.
      std::string t = DateText(static_cast<Integer>(ms / MSecsPerDay)) + " " + TimeText(ms % MSecsPerDay);
      sqlite3_bind_text(s, idx, t.c_str(), -1, SQLITE_TRANSIENT);
      break;
    }
    case fldBYTES: sqlite3_bind_blob(s, idx, p, f.iUnits1, SQLITE_TRANSIENT); break;
    case fldVARBYTES: {
      Word n;
      std::memcpy(&n, p, 2);
      // The first two bytes give the length in use. It is capped at the field size so that a wrong
      // count cannot read beyond the field: 300 in a 20-byte field binds 20 bytes.
      n = std::min<Word>(n, static_cast<Word>(f.iUnits1));
      sqlite3_bind_blob(s, idx, p + 2, n, SQLITE_TRANSIENT);
      break;
    }
    default: sqlite3_bind_null(s, idx);
  }
}

namespace {

// Guards one write: unless Commit was called, leaving the scope by any return undoes what was done
// since the constructor. If the savepoint could not be opened, the destructor does nothing, so
// that an enclosing transaction is not disturbed.
class Savepoint {
public:
  explicit Savepoint(sqlite3* db) : db_(db) { ok_ = sqlite3_exec(db, "SAVEPOINT dbi_write", nullptr, nullptr, nullptr) == SQLITE_OK; }
  ~Savepoint() {
    if (ok_ && !done_) {
      // ROLLBACK TO undoes the changes but keeps the savepoint on SQLite's stack, so a RELEASE has
      // to follow to remove it.
      sqlite3_exec(db_, "ROLLBACK TO dbi_write", nullptr, nullptr, nullptr);
      sqlite3_exec(db_, "RELEASE dbi_write", nullptr, nullptr, nullptr);
    }
  }
  bool Ok() const { return ok_; }
  // Releasing the outermost savepoint commits to the database. Inside a transaction begun by
  // TDatabase::StartTransaction, the write still waits for that transaction's COMMIT.
  int Commit() {
    done_ = true;
    return sqlite3_exec(db_, "RELEASE dbi_write", nullptr, nullptr, nullptr);
  }

private:
  sqlite3* db_;
  bool ok_ = false, done_ = false;
};

// A cursor opened read-only, a result that is not live and a list cursor are all refused with the
// same error.
DBIResult CheckWritable(hDBICur c) {
  if (!c) return Fail(DBIERR_INVALIDHNDL);
  if (c->readOnly || !c->live || c->list) return Fail(DBIERR_TABLEREADONLY, "Table: " + Utf8ToAnsi(c->table));
  return DBIERR_NONE;
}

// Gives the record's blob slots back for reuse and clears the handles. Call it before the buffer
// is overwritten with the stored row, since the handles in the buffer are what leads to the slots.
void FreeBlobsOf(DbiCursorObj* c, pBYTE rec) {
  for (std::size_t i = 0; i < c->fields.size(); ++i) {
    if (c->fields[i].iFldType != fldBLOB) continue;
    if (Blob* b = BlobOf(c, rec, static_cast<int>(i))) *b = Blob();
    std::memset(rec + c->fields[i].iOffset, 0, 4);
  }
}

// True once the blob's content was changed through its handle; a blob opened just for reading does
// not count.
bool BlobWritten(DbiCursorObj* c, const Byte* rec, int field) {
  Blob* b = BlobOf(c, rec, field);
  return b && b->modified;
}

// Puts a written row into the snapshot at its place and the cursor onto it.
void PlaceRow(DbiCursorObj* c, Row* row, std::size_t queryPos) {
  DropOrders(c);
  Row* r = row;
  std::size_t at;
  if (c->query) {
    // Query results have no key order to search by, so the row goes where the caller asks, capped
    // at the end of the list.
    at = std::min(queryPos, c->order.size());
  } else {
    // The search needs c->order sorted by key fields and then by rowid. The rowid settles equal
    // keys: a row with key 5 and rowid 9 lands between (5, 7) and (6, 1).
    at = static_cast<std::size_t>(
        std::lower_bound(c->order.begin(), c->order.end(), r,
                         [c](const Row* a, const Row* b) {
                           int k = CompareKeys(c, a->rec, b->rec, static_cast<int>(c->keyFields.size()));
                           return k ? k < 0 : a->rowid < b->rowid;
                         }) -
        c->order.begin());
  }
  c->order.insert(c->order.begin() + static_cast<std::ptrdiff_t>(at), row);
  if (c->byIdValid) c->byId[r->rowid] = r;
  ApplyRange(c);
  // A query shows its whole list, so the upper bound has to follow the changed row count.
  if (c->query) c->hi = c->order.size();
  // A row outside the range lo to hi cannot be the current one. The cursor then goes to the nearer
  // edge with crack set, meaning between rows: with lo 2, hi 5 and at 7, pos becomes 5.
  if (at >= c->lo && at < c->hi) {
    c->pos = at;
    c->crack = false;
  } else {
    c->pos = std::clamp(at, c->lo, c->hi);
    c->crack = true;
  }
}

// Removes the row from the list and the id index, and returns the position it had. If the id is
// not found, the result is the list size, which callers can still use as a position at the end.
std::size_t TakeRow(DbiCursorObj* c, Int64 rowid, Row** out) {
  DropOrders(c);
  // The row written is normally the one the cursor is on.
  std::size_t first = c->pos < c->order.size() && c->order[c->pos]->rowid == rowid ? c->pos : 0;
  for (std::size_t i = first; i < c->order.size(); ++i) {
    if (c->order[i]->rowid == rowid) {
      if (out) *out = c->order[i];
      c->order.erase(c->order.begin() + static_cast<std::ptrdiff_t>(i));
      c->byId.erase(rowid);
      ApplyRange(c);
      if (c->query) c->hi = c->order.size();
      return i;
    }
  }
  return c->order.size();
}

}  // namespace

// ---- Fields ------------------------------------------------------------------------------

DBIResult DbiInitRecord(hDBICur c, pBYTE rec) {
  if (!c || !rec) return Fail(DBIERR_INVALIDPARAM);
  // Zero bytes stand for blank null flags, blob fields without a handle, and row id 0, which
  // DbiOpenBlob takes as a record with nothing stored yet.
  std::memset(rec, 0, c->recBufSize);
  return DBIERR_NONE;
}

// Both outputs are optional. dest must have room for iLen bytes and is zeroed for a blank field.
// For a blob field the bytes delivered are its handle, not its data.
DBIResult DbiGetField(hDBICur c, Word iField, pBYTE rec, pBYTE dest, bool* blank) {
  if (DBIResult r = CheckField(c, iField)) return r;
  if (!rec) return Fail(DBIERR_INVALIDPARAM);
  const FLDDesc& f = c->fields[iField - 1];
  bool isBlank = rec[f.iNullOffset] == 0;
  if (blank) *blank = isBlank;
  if (dest) {
    if (isBlank) std::memset(dest, 0, f.iLen);
    else std::memcpy(dest, rec + f.iOffset, f.iLen);
  }
  return DBIERR_NONE;
}

DBIResult DbiPutField(hDBICur c, Word iField, pBYTE rec, const Byte* src) {
  if (DBIResult r = CheckField(c, iField)) return r;
  if (!rec) return Fail(DBIERR_INVALIDPARAM);
  const FLDDesc& f = c->fields[iField - 1];
  if (f.iFldType == fldBLOB) {
    // Blanking a blob: its handle (opened here when needed) writes NULL with the record.
    if (src) return Fail(DBIERR_NOTABLOB, "Blob fields are written through DbiPutBlob");
    if (DBIResult r = DbiOpenBlob(c, rec, iField, dbiREADWRITE)) return r;
    Blob* b = BlobOf(c, rec, iField - 1);
    b->data.clear();
    // The modified mark makes DbiModifyRecord include the column, and the cleared null flag below
    // makes BindField bind NULL for it.
    b->modified = true;
    rec[f.iNullOffset] = 0;
    return DBIERR_NONE;
  }
  if (!src) {
    rec[f.iNullOffset] = 0;
    std::memset(rec + f.iOffset, 0, f.iLen);
    return DBIERR_NONE;
  }
  rec[f.iNullOffset] = 1;
  // Copies the full field length whatever the value's own length is, so src must supply iLen
  // bytes.
  std::memcpy(rec + f.iOffset, src, f.iLen);
  // Forces a terminator into the last byte, so a string that is too long is cut to iLen - 1
  // characters.
  if (f.iFldType == fldZSTRING) rec[f.iOffset + f.iLen - 1] = 0;
  if (f.iFldType == fldVARBYTES) {
    Word n;
    std::memcpy(&n, rec + f.iOffset, 2);
    if (n > f.iUnits1) return Fail(DBIERR_OUTOFRANGE);
  }
  return DBIERR_NONE;
}

// ---- Writes ------------------------------------------------------------------------------

DBIResult DbiInsertRecord(hDBICur c, DBILockType, pBYTE rec) {
  if (DBIResult r = CheckWritable(c)) return r;
  if (!rec) return Fail(DBIERR_INVALIDPARAM);
  sqlite3* db = c->db->db;
  // Declared before the statements, so they are destroyed before it rolls back. A return value is
  // also built before that, so the error reported belongs to the failed call and not to the
  // rollback.
  Savepoint sp(db);
  if (!sp.Ok()) return FailSqlite(db, sqlite3_errcode(db), DBIERR_WRITEERR);
  // Auto-increment fields left blank take the next number.
  for (std::size_t i = 0; i < c->fields.size(); ++i) {
    const FLDDesc& f = c->fields[i];
    if (f.iSubType != fldstAUTOINC || rec[f.iNullOffset]) continue;
    Stmt m;
    // The next number is the highest one present plus 1: with 1, 2 and 7 stored it is 8. coalesce
    // covers the empty table, where max gives NULL and the first number becomes 1.
    if (int rc = m.Prepare(db, "SELECT coalesce(max(" + QuoteIdent(c->columns[i]) + "), 0) + 1 FROM " + QuoteIdent(c->table));
        rc != SQLITE_OK)
      return FailSqlite(db, rc, DBIERR_WRITEERR);
    sqlite3_step(m);
    Integer v = static_cast<Integer>(sqlite3_column_int64(m, 0));
    rec[f.iNullOffset] = 1;
    std::memcpy(rec + f.iOffset, &v, 4);
  }
  std::string cols, qs;
  for (std::size_t i = 0; i < c->fields.size(); ++i) {
    if (!cols.empty()) { cols += ", "; qs += ", "; }
    cols += QuoteIdent(c->columns[i]);
    qs += "?";
  }
  Stmt s;
  if (int rc = s.Prepare(db, "INSERT INTO " + QuoteIdent(c->table) + " (" + cols + ") VALUES (" + qs + ")"); rc != SQLITE_OK)
    return FailSqlite(db, rc, DBIERR_WRITEERR);
  for (std::size_t i = 0; i < c->fields.size(); ++i) BindField(c, s, static_cast<int>(i + 1), static_cast<int>(i), rec);
  if (int rc = sqlite3_step(s); rc != SQLITE_DONE) return FailSqlite(db, rc, DBIERR_WRITEERR);
  Int64 id = sqlite3_last_insert_rowid(db);
  // The row is read back inside the savepoint, so values set by the database reach the caller, and
  // a row that cannot be read is not left behind.
  Row* row = ReadRow(c, id);
  if (!row) return Fail(DBIERR_WRITEERR, "The new record cannot be read back");
  if (int rc = sp.Commit(); rc != SQLITE_OK) return FailSqlite(db, rc, DBIERR_WRITEERR);
  FreeBlobsOf(c, rec);
  std::memcpy(rec, row->rec, c->recBufSize);
  if (c->paged) {
    ClearRows(c);
    if (DBIResult r = PagedAfterWrite(c, id, true, id)) return r;
  } else {
    // For a query the new row goes after the current one, or to the cursor's place when it stands
    // between rows: pos 3 gives 4 or 3. Keyed cursors ignore this position.
    PlaceRow(c, row, c->crack ? c->pos : c->pos + 1);
  }
  ClearError();
  return DBIERR_NONE;
}

// Updates the row the cursor is on; the row id inside rec is not consulted.
DBIResult DbiModifyRecord(hDBICur c, pBYTE rec, bool) {
  if (DBIResult r = CheckWritable(c)) return r;
  if (!CurrentRow(c)) return Fail(DBIERR_NOCURRREC);
  if (!rec) return Fail(DBIERR_INVALIDPARAM);
  sqlite3* db = c->db->db;
  Int64 id = CurrentRow(c)->rowid;
  std::string sets;
  // Field indexes in the order of their placeholders. If field 1 of three is an untouched blob,
  // bound is {0, 2}, these take parameters 1 and 2, and the row id takes parameter 3.
  std::vector<int> bound;
  for (std::size_t i = 0; i < c->fields.size(); ++i) {
    if (c->fields[i].iFldType == fldBLOB && !BlobWritten(c, rec, static_cast<int>(i))) continue;
    if (!sets.empty()) sets += ", ";
    sets += QuoteIdent(c->columns[i]) + "=?";
    bound.push_back(static_cast<int>(i));
  }
  Savepoint sp(db);
  if (!sp.Ok()) return FailSqlite(db, sqlite3_errcode(db), DBIERR_WRITEERR);
  // The record's number after the update: a field that is the table's INTEGER PRIMARY KEY
  // is its physical record number, so changing that key moves the record.
  Int64 now = id;
  if (!sets.empty()) {
    Stmt s;
    if (int rc = s.Prepare(db, "UPDATE " + QuoteIdent(c->table) + " SET " + sets + " WHERE rowid=? RETURNING rowid");
        rc != SQLITE_OK)
      return FailSqlite(db, rc, DBIERR_WRITEERR);
    int k = 1;
    for (int i : bound) BindField(c, s, k++, i, rec);
    sqlite3_bind_int64(s, k, id);
    int rc = sqlite3_step(s);
    // No returned row means that nothing matched the id, so the record was deleted after the
    // cursor read it.
    if (rc == SQLITE_DONE) return Fail(DBIERR_KEYORRECDELETED);
    if (rc != SQLITE_ROW) return FailSqlite(db, rc, DBIERR_WRITEERR);
    now = sqlite3_column_int64(s, 0);
    // Steps past the single returned row to finish the statement, so that it is no longer active
    // when the savepoint is released.
    if (rc = sqlite3_step(s); rc != SQLITE_DONE) return FailSqlite(db, rc, DBIERR_WRITEERR);
  }
  Row* row = ReadRow(c, now);
  if (!row) return Fail(DBIERR_KEYORRECDELETED);
  if (int rc = sp.Commit(); rc != SQLITE_OK) return FailSqlite(db, rc, DBIERR_WRITEERR);
  FreeBlobsOf(c, rec);
  std::memcpy(rec, row->rec, c->recBufSize);
  if (c->paged) {
    ClearRows(c);
    if (DBIResult r = PagedAfterWrite(c, now, false, id)) return r;
    ClearError();
    return DBIERR_NONE;
  }
  // The old entry is removed under the id it had before the update, since the row may have moved
  // to another one. A query puts the row back at its old position; a keyed cursor sorts it in
  // again.
  std::size_t old = TakeRow(c, id, nullptr);
  PlaceRow(c, row, old);
  ClearError();
  return DBIERR_NONE;
}

// Deletes the row the cursor is on. rec may be null, as it serves just to free the blobs opened
// through it.
DBIResult DbiDeleteRecord(hDBICur c, pBYTE rec) {
  if (DBIResult r = CheckWritable(c)) return r;
  if (!CurrentRow(c)) return Fail(DBIERR_NOCURRREC);
  sqlite3* db = c->db->db;
  Int64 id = CurrentRow(c)->rowid;
  Savepoint sp(db);
  Stmt s;
  if (int rc = s.Prepare(db, "DELETE FROM " + QuoteIdent(c->table) + " WHERE rowid=?"); rc != SQLITE_OK)
    return FailSqlite(db, rc, DBIERR_WRITEERR);
  sqlite3_bind_int64(s, 1, id);
  if (int rc = sqlite3_step(s); rc != SQLITE_DONE) return FailSqlite(db, rc, DBIERR_WRITEERR);
  if (int rc = sp.Commit(); rc != SQLITE_OK) return FailSqlite(db, rc, DBIERR_WRITEERR);
  if (rec) FreeBlobsOf(c, rec);
  if (c->paged) {
    PagedAfterDelete(c);
    ClearError();
    return DBIERR_NONE;
  }
  std::size_t at = TakeRow(c, id, nullptr);
  // The following row has moved into the freed index, so the cursor stands just before it: after
  // deleting index 2, pos stays 2 with crack set.
  c->pos = std::clamp(at, c->lo, c->hi);
  c->crack = true;
  ClearError();
  return DBIERR_NONE;
}

// ---- Blobs -------------------------------------------------------------------------------

DBIResult DbiOpenBlob(hDBICur c, pBYTE rec, Word iField, DBIOpenMode mode) {
  if (DBIResult r = CheckField(c, iField)) return r;
  if (!rec) return Fail(DBIERR_INVALIDPARAM);
  int field = iField - 1;
  const FLDDesc& f = c->fields[field];
  if (f.iFldType != fldBLOB) return Fail(DBIERR_NOTABLOB);
  if (mode == dbiREADWRITE && (c->readOnly || !c->live)) return Fail(DBIERR_TABLEREADONLY);
  // Opening again returns the blob already in memory, with its pending changes. Write access can
  // be added this way but is not taken away by a later read-only open.
  if (Blob* b = BlobOf(c, rec, field)) {
    if (mode == dbiREADWRITE) b->writable = true;
    return DBIERR_NONE;
  }
  Blob b;
  b.used = true;
  b.field = field;
  b.writable = mode == dbiREADWRITE;
  // With row id 0 or a set blank flag nothing is loaded, and the blob starts out empty.
  Int64 id = RowIdOf(c, rec);
  // Results that are not live have no table row to read from, so their blob values come from
  // queryBlobs, kept by row id.
  if (!c->live) {
    auto it = c->queryBlobs.find(id);
    if (rec[f.iNullOffset] && it != c->queryBlobs.end() && static_cast<std::size_t>(field) < it->second.size())
      b.data = it->second[field];
  } else if (rec[f.iNullOffset] && id != 0) {
    Stmt s;
    std::string table = c->table;
    if (int rc = s.Prepare(c->db->db, "SELECT " + QuoteIdent(c->columns[field]) + " FROM " + QuoteIdent(table) + " WHERE rowid=?");
        rc != SQLITE_OK)
      return FailSqlite(c->db->db, rc, DBIERR_READERR);
    sqlite3_bind_int64(s, 1, id);
    if (sqlite3_step(s) == SQLITE_ROW) {
      const char* data = static_cast<const char*>(sqlite3_column_blob(s, 0));
      int n = sqlite3_column_bytes(s, 0);
      // SQLite returns a null pointer for an empty value, which must not be passed to assign.
      b.data.assign(data ? data : "", static_cast<std::size_t>(n));
      if (f.iSubType == fldstMEMO && sqlite3_column_type(s, 0) == SQLITE_TEXT) b.data = Utf8ToAnsi(b.data);
    }
  }
  // Takes the first free slot and extends the list when there is none. The handle is the slot
  // index plus 1, so slot 0 becomes handle 1.
  std::size_t slot = 0;
  while (slot < c->blobs.size() && c->blobs[slot].used) ++slot;
  if (slot == c->blobs.size()) c->blobs.emplace_back();
  c->blobs[slot] = std::move(b);
  LongWord h = static_cast<LongWord>(slot + 1);
  std::memcpy(rec + f.iOffset, &h, 4);
  return DBIERR_NONE;
}

DBIResult DbiGetBlobSize(hDBICur c, pBYTE rec, Word iField, LongInt* size) {
  if (DBIResult r = CheckField(c, iField)) return r;
  Blob* b = BlobOf(c, rec, iField - 1);
  if (!b) return Fail(DBIERR_INVALIDBLOBHANDLE);
  *size = static_cast<LongInt>(b->data.size());
  return DBIERR_NONE;
}

// Reads from the copy in memory, so DbiOpenBlob must have been called on this buffer first.
DBIResult DbiGetBlob(hDBICur c, pBYTE rec, Word iField, LongInt off, LongInt len, pBYTE dest, LongInt* read) {
  if (DBIResult r = CheckField(c, iField)) return r;
  Blob* b = BlobOf(c, rec, iField - 1);
  if (read) *read = 0;
  if (!b) return Fail(DBIERR_INVALIDBLOBHANDLE);
  if (off < 0 || len < 0) return Fail(DBIERR_INVALIDPARAM);
  LongInt size = static_cast<LongInt>(b->data.size());
  // Reading at the exact end is an error unless len is 0. The code is returned without going
  // through Fail, and TBlobStream::Read treats it as the end of the data.
  if (off > size || (off == size && len > 0)) return DBIERR_INVALIDBLOBOFFSET;
  LongInt n = std::min(len, size - off);
  if (n > 0 && dest) std::memcpy(dest, b->data.data() + off, static_cast<std::size_t>(n));
  if (read) *read = n;
  // A short read still delivers its bytes: with size 10, off 8 and len 5, two bytes are copied and
  // DBIERR_ENDOFBLOB is returned.
  return n < len ? DBIERR_ENDOFBLOB : DBIERR_NONE;
}

DBIResult DbiPutBlob(hDBICur c, pBYTE rec, Word iField, LongInt off, LongInt len, const Byte* src) {
  if (DBIResult r = CheckField(c, iField)) return r;
  Blob* b = BlobOf(c, rec, iField - 1);
  if (!b) return Fail(DBIERR_INVALIDBLOBHANDLE);
  if (!b->writable) return Fail(DBIERR_TABLEREADONLY);
  // Writing may begin at the end at the latest, so no gap can arise inside the data.
  if (off < 0 || len < 0 || off > static_cast<LongInt>(b->data.size())) return Fail(DBIERR_INVALIDBLOBOFFSET);
  // Grows the data when the write passes its end: 10 bytes with off 8 and len 5 become 13. A write
  // inside the data leaves the size alone.
  if (b->data.size() < static_cast<std::size_t>(off) + static_cast<std::size_t>(len)) b->data.resize(off + static_cast<std::size_t>(len));
  if (len) std::memcpy(b->data.data() + off, src, static_cast<std::size_t>(len));
  b->modified = true;
  rec[c->fields[iField - 1].iNullOffset] = 1;
  return DBIERR_NONE;
}

DBIResult DbiTruncateBlob(hDBICur c, pBYTE rec, Word iField, LongInt len) {
  if (DBIResult r = CheckField(c, iField)) return r;
  Blob* b = BlobOf(c, rec, iField - 1);
  if (!b) return Fail(DBIERR_INVALIDBLOBHANDLE);
  if (!b->writable) return Fail(DBIERR_TABLEREADONLY);
  if (len < 0) return Fail(DBIERR_INVALIDPARAM);
  // This can only shorten; a len at or above the present size leaves the data as it is.
  if (static_cast<std::size_t>(len) < b->data.size()) b->data.resize(static_cast<std::size_t>(len));
  b->modified = true;
  // Cutting to 0 keeps the flag as it was: a blank field stays blank, and a filled one becomes
  // empty but not NULL.
  rec[c->fields[iField - 1].iNullOffset] = len > 0 || rec[c->fields[iField - 1].iNullOffset];
  return DBIERR_NONE;
}

// Drops the copy in memory together with changes not yet written; the null flag is left alone.
DBIResult DbiFreeBlob(hDBICur c, pBYTE rec, Word iField) {
  if (DBIResult r = CheckField(c, iField)) return r;
  Blob* b = BlobOf(c, rec, iField - 1);
  if (!b) return Fail(DBIERR_INVALIDBLOBHANDLE);
  *b = Blob();
  std::memset(rec + c->fields[iField - 1].iOffset, 0, 4);
  return DBIERR_NONE;
}
