// Queries: statements with bound parameters, their results as cursors (live over one
// table when asked for), and statements run for their effect.
#include "EngineInternal.h"
#include "Schema.h"

#include <rtl/CodePage.h>
#include <rtl/DateTime.h>
#include <rtl/Strings.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <set>

using namespace db::detail;


namespace {

// Writes the shortest form that loses nothing: no time at midnight, and milliseconds only when
// present, so 7 ms ends in ".007". SQLite compares such values as text, so a midnight value equals
// a stored bare date.
std::string DateTimeText(TDateTime v) {
  Word y, m, d, h, mi, s, ms;
  DecodeDate(v, y, m, d);
  DecodeTime(v, h, mi, s, ms);
  char b[64];
  if (h == 0 && mi == 0 && s == 0 && ms == 0)
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
  else if (ms == 0)
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, mi, s);
  else
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, h, mi, s, ms);
  return b;
}

void BindVariant(sqlite3_stmt* s, int idx, const Variant& v) {
  switch (v.VarType()) {
    case varEmpty: case varNull: sqlite3_bind_null(s, idx); break;
    case varSmallint: case varInteger: case varBoolean: sqlite3_bind_int64(s, idx, v.AsInt64()); break;
    case varDouble: sqlite3_bind_double(s, idx, v.AsFloat()); break;
    case varCurrency: sqlite3_bind_double(s, idx, v.AsCurrency().ToDouble()); break;
    case varDate: {
      std::string t = DateTimeText(v.AsDateTime());
      // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the local string is
      // gone before the statement runs.
      sqlite3_bind_text(s, idx, t.c_str(), -1, SQLITE_TRANSIENT);
      break;
    }
    default: {
      std::string u = AnsiToUtf8(v.AsString());
      // The explicit length keeps zero bytes inside the string.
      sqlite3_bind_text(s, idx, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    }
  }
}

// Prepares the text twice: the first pass only finds where the first statement ends, the second
// fills s once the rest has been checked. "SELECT 1; " passes, while "SELECT 1; SELECT 2" is
// refused.
DBIResult PrepareOne(sqlite3* db, const std::string& sqlAnsi, Stmt& s) {
  std::string sql = AnsiToUtf8(sqlAnsi);
  if (Trim(sqlAnsi).empty()) return Fail(DBIERR_QRYEMPTY);
  const char* tail = nullptr;
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, &tail);
  if (rc != SQLITE_OK) return FailSqlite(db, rc, DBIERR_QRYSYNTAX);
  sqlite3_finalize(raw);
  // One statement only: text after it (other than blanks and ';') is refused rather than
  // silently ignored or run.
  for (const char* t = tail; t && *t; ++t)
    if (!std::isspace(static_cast<unsigned char>(*t)) && *t != ';')
      return Fail(DBIERR_QRYSYNTAX, "Only one SQL statement may be given");
  rc = s.Prepare(db, sql);
  if (rc != SQLITE_OK) return FailSqlite(db, rc, DBIERR_QRYSYNTAX);
  // Text holding only a comment prepares without error but gives no statement, so it counts as
  // empty.
  if (!s.get()) return Fail(DBIERR_QRYEMPTY);
  return DBIERR_NONE;
}

// SQLite numbers parameters from 1. Named ones are looked up without their prefix and ignoring
// case, so ":id" and ":ID", two parameters to SQLite, receive the same value. "?" and "?5" go by
// position, parameter i taking params[i - 1].
DBIResult BindParams(sqlite3* db, sqlite3_stmt* s, const std::vector<QueryParam>& params) {
  int n = sqlite3_bind_parameter_count(s);
  for (int i = 1; i <= n; ++i) {
    const char* pname = sqlite3_bind_parameter_name(s, i);
    const QueryParam* found = nullptr;
    if (pname && (*pname == ':' || *pname == '@' || *pname == '$')) {
      std::string name = Utf8ToAnsi(pname + 1);
      for (auto& p : params)
        if (AnsiSameText(p.name, name)) { found = &p; break; }
      if (!found) return Fail(DBIERR_INVALIDPARAM, "Parameter '" + name + "' has no value");
    } else if (static_cast<std::size_t>(i) <= params.size()) {
      found = &params[static_cast<std::size_t>(i - 1)];
    } else {
      return Fail(DBIERR_INVALIDPARAM, "Parameter " + IntToStr(i) + " has no value");
    }
    BindVariant(s, i, found->value);
  }
  (void)db;
  return DBIERR_NONE;
}

// Sets at just past the keyword: for "  SELECT a" it becomes 8. The other words are searched for
// in the whole text, so one inside a literal also gives false; the cost is merely a result that is
// not live. Grouped, merged or distinct rows do not stand for single table rows, and adding a
// rowid would change them.
bool StartsWithSelect(const std::string& sql, std::size_t* at) {
  std::size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  if (sql.size() - i < 6 || !AnsiSameText(sql.substr(i, 6), "SELECT")) return false;
  *at = i + 6;
  std::string upper = UpperCase(sql);
  if (upper.find("DISTINCT") != std::string::npos || upper.find("GROUP BY") != std::string::npos ||
      upper.find("UNION") != std::string::npos)
    return false;
  return true;
}

}  // namespace

namespace db::detail {

bool CursorIsLive(hDBICur c) { return c && c->live && !c->list; }

// The statement lives only for this call. If names is given, it receives one entry per parameter,
// without the prefix, or the position as text for "?" parameters.
DBIResult PrepareQuery(hDBIDb h, const std::string& sql, std::vector<std::string>* names) {
  if (!h) return Fail(DBIERR_INVALIDHNDL);
  Stmt s;
  if (DBIResult r = PrepareOne(h->db, sql, s)) return r;
  if (names) {
    names->clear();
    int n = sqlite3_bind_parameter_count(s);
    for (int i = 1; i <= n; ++i) {
      const char* p = sqlite3_bind_parameter_name(s, i);
      names->push_back(p && *p != '?' ? Utf8ToAnsi(p + 1) : IntToStr(i));
    }
  }
  return DBIERR_NONE;
}

DBIResult ExecQuery(hDBIDb h, const std::string& sql, const std::vector<QueryParam>& params, LongInt* rows) {
  if (!h) return Fail(DBIERR_INVALIDHNDL);
  sqlite3* db = h->db;
  Stmt s;
  if (DBIResult r = PrepareOne(db, sql, s)) return r;
  if (DBIResult r = BindParams(db, s, params)) return r;
  int rc;
  // Steps to the end so the statement takes full effect; rows it returns are discarded.
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) return FailSqlite(db, rc, DBIERR_QRYSYNTAX);
  // sqlite3_changes keeps the count of an earlier modifying statement on the connection, so a
  // read-only statement has to report 0 itself.
  if (rows) *rows = sqlite3_stmt_readonly(s) ? 0 : sqlite3_changes(db);
  ClearError();
  return DBIERR_NONE;
}

// Loads the whole result into the cursor's memory, so no statement stays open after the return.
// Until the last step the cursor is held by a unique_ptr, and an early return frees it with *phCur
// left null.
DBIResult OpenQuery(hDBIDb h, const std::string& sqlIn, const std::vector<QueryParam>& params, bool requestLive,
                    hDBICur* phCur) {
  if (!h || !phCur) return Fail(DBIERR_INVALIDPARAM);
  *phCur = nullptr;
  sqlite3* db = h->db;
  Stmt s;
  if (DBIResult r = PrepareOne(db, sqlIn, s)) return r;
  int ncols = sqlite3_column_count(s);
  if (ncols == 0) return Fail(DBIERR_QRYSYNTAX, "The statement returns no result set; run it with ExecSQL");
  if (!sqlite3_stmt_readonly(s)) return Fail(DBIERR_QRYSYNTAX, "A query that is opened may only read");
  auto c = std::make_unique<DbiCursorObj>();
  c->db = h;
  c->query = true;
  c->live = false;
  c->readOnly = true;
  // A live result: every column is a column of one table, and the statement can be given
  // that table's rowid as a first column.
  bool live = false;
  std::string baseTable;
  // Failing a condition for a live result is not an error: the query then opens read-only. An
  // expression column has no table or origin name, and a join shows a second table name; either
  // ends the attempt.
  if (requestLive && !h->readOnly) {
    live = true;
    for (int i = 0; i < ncols && live; ++i) {
      const char* t = sqlite3_column_table_name(s, i);
      const char* o = sqlite3_column_origin_name(s, i);
      if (!t || !o) live = false;
      else if (i == 0) baseTable = t;
      else if (baseTable != t) live = false;
    }
    std::size_t at = 0;
    if (live && StartsWithSelect(sqlIn, &at)) {
      // For "SELECT a FROM t" this puts t's _rowid_ before a. A table under an alias, or one
      // without rowids, makes the new text fail to prepare, and the original statement is used.
      std::string rewritten = sqlIn.substr(0, at) + " " + QuoteIdent(Utf8ToAnsi(baseTable)) + "._rowid_," + sqlIn.substr(at);
      Stmt l;
      if (PrepareOne(db, rewritten, l) == DBIERR_NONE && sqlite3_column_count(l) == ncols + 1) {
        const char* t = sqlite3_column_table_name(l, 0);
        if (t && baseTable == t) {
          // From here s is the rewritten statement; parameters are bound only after this choice,
          // so they reach the one that runs.
          s.Swap(l);
        } else {
          live = false;
        }
      } else {
        live = false;
      }
    } else {
      live = false;
    }
    // Clears the error a rejected rewrite may have recorded, since the open itself goes on.
    ClearError();
  }
  // Offset between result fields and statement columns: in a live result column 0 is the rowid, so
  // field 0 reads column 1.
  int first = live ? 1 : 0;
  if (DBIResult r = BindParams(db, s, params)) return r;
  std::set<std::string, AnsiTextLess> names;
  for (int i = first; i < ncols + first; ++i) {
    FLDDesc f{};
    std::string name = Utf8ToAnsi(sqlite3_column_name(s, i) ? sqlite3_column_name(s, i) : "");
    if (name.empty()) name = "Column" + IntToStr(i + 1 - first);
    std::string unique = name;
    // Repeated column names get a suffix: three columns named "a" become "a", "a_1" and "a_2".
    for (int k = 1; names.count(unique); ++k) unique = name + "_" + IntToStr(k);
    names.insert(unique);
    std::strncpy(f.szName, unique.c_str(), DBIMAXNAMELEN);
    const char* decl = sqlite3_column_decltype(s, i);
    if (decl) TypeFromDecl(decl, f);
    else f.iFldType = fldUNKNOWN;
    c->fields.push_back(f);
    const char* origin = live ? sqlite3_column_origin_name(s, i) : nullptr;
    // Keeps the table's own column name, which can differ from the shown one when the query
    // renames it; it is empty if the result is not live.
    c->columns.push_back(origin ? origin : "");
  }
  // Expressions have no declared type: the first row's values tell.
  int rc = sqlite3_step(s);
  for (int i = 0; i < ncols; ++i) {
    FLDDesc& f = c->fields[static_cast<std::size_t>(i)];
    if (f.iFldType != fldUNKNOWN) continue;
    int t = rc == SQLITE_ROW ? sqlite3_column_type(s, i + first) : SQLITE_TEXT;
    if (t == SQLITE_INTEGER) f.iFldType = fldINT32;
    else if (t == SQLITE_FLOAT) f.iFldType = fldFLOAT;
    else if (t == SQLITE_BLOB) { f.iFldType = fldBLOB; f.iSubType = fldstBINARY; }
    else { f.iFldType = fldZSTRING; f.iUnits1 = 255; }
  }
  LayoutFields(c.get());
  Int64 ordinal = 0;
  while (rc == SQLITE_ROW) {
    // Live rows carry the table's rowid; others are numbered 1, 2, 3 in result order, which gives
    // queryBlobs a distinct key per row.
    Row* row = NewRow(c.get(), live ? sqlite3_column_int64(s, 0) : ++ordinal);
    Byte* p = row->rec;
    for (int i = 0; i < ncols; ++i) {
      ReadColumn(c.get(), s, i + first, i, p);
      if (!live && c->fields[static_cast<std::size_t>(i)].iFldType == fldBLOB &&
          sqlite3_column_type(s, i + first) != SQLITE_NULL) {
        // Blob contents are kept beside the row, as a result that is not live has no table row to
        // fetch them from. The list is sized to all fields so that a field's index finds its blob.
        auto& v = c->queryBlobs[row->rowid];
        v.resize(static_cast<std::size_t>(ncols));
        const char* data = static_cast<const char*>(sqlite3_column_blob(s, i + first));
        // SQLite returns a null pointer for a zero-length blob, so an empty string stands in and
        // the field still counts as not null.
        v[static_cast<std::size_t>(i)].assign(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i + first)));
        if (c->fields[static_cast<std::size_t>(i)].iSubType == fldstMEMO) v[static_cast<std::size_t>(i)] = Utf8ToAnsi(v[static_cast<std::size_t>(i)]);
        p[c->fields[static_cast<std::size_t>(i)].iNullOffset] = 1;
      }
    }
    // The row's id sits in the 8 bytes right after the record, so a record buffer needs that much
    // room beyond recSize.
    std::memcpy(p + c->recSize, &row->rowid, 8);
    c->order.push_back(row);
    rc = sqlite3_step(s);
  }
  // An error partway through the rows fails the whole open; no partial result is handed out.
  if (rc != SQLITE_DONE) return FailSqlite(db, rc, DBIERR_QRYSYNTAX);
  if (live) {
    c->live = true;
    c->readOnly = false;
    c->table = baseTable;
    c->lockKey.clear();
  }
  c->lo = 0;
  // hi is one past the last row, so an empty result has lo equal to hi.
  c->hi = c->order.size();
  c->pos = 0;
  c->crack = true;
  // Counted only after the last possible failure, so a failed open leaves the database's cursor
  // count unchanged.
  ++h->cursors;
  *phCur = c.release();
  ClearError();
  return DBIERR_NONE;
}

}  // namespace db::detail
