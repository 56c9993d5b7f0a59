// The table access the library's calls share: locating a table and its database, probing and
// reading it (declaration, indexes, passwords), and making and dropping the tables it writes.
#include "TableAccess.h"

using namespace db::detail;

namespace tutil::detail {

// ---- Locating tables -----------------------------------------------------------------------


DBIResult Locate(const char* name, Where& w) {
  // Splits the name into folder and table, then asks the engine which file holds that folder's
  // database. A null name is refused here, so callers may pass on what they were given.
  TTableFileName parts;
  if (!name || !SplitTableFileName(name, parts)) return Fail(DBIERR_INVALIDPARAM, std::string("Table: ") + (name ? name : ""));
  w.folder = parts.Folder;
  w.table = parts.Table;
  char file[DBIMAXPATHLEN * 4];
  if (DBIResult r = DbiGetDatabaseFile(w.folder.c_str(), file, sizeof file)) return r;
  w.file = file;
  return DBIERR_NONE;
}

// Two names mean one table when their files expand to the same path and the table names agree
// without regard to case. Comparing the names as typed would miss the same folder written in two
// ways.
bool SameTable(const Where& a, const Where& b) {
  return ExpandFileName(ToSystemPath(a.file)) == ExpandFileName(ToSystemPath(b.file)) &&
         AnsiCompareText(a.table, b.table) == 0;
}

// The table's own spelling in the schema (UTF-8) and its root page; false when missing.
bool FindTable(sqlite3* db, const std::string& ansiName, std::string* sqlName, int* rootPage) {
  // SQLite's NOCASE folds ASCII letters only, so orders finds ORDERS, but an accented letter has
  // to match in its own case. The outputs are written only on success.
  Stmt s;
  if (s.Prepare(db, "SELECT name, rootpage FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE") != SQLITE_OK)
    return false;
  std::string utf = AnsiToUtf8(ansiName);
  sqlite3_bind_text(s, 1, utf.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(s) != SQLITE_ROW) return false;
  *sqlName = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  *rootPage = sqlite3_column_int(s, 1);
  return true;
}

// Says why a table cannot be worked on, or DBIERR_NONE when its database opens and its
// schema names it: a database file that is missing or holds no such table, a file that is
// damaged (header, schema), or a database that another program holds locked.
DBIResult ProbeTable(const Where& w) {
  // Tested first so that a missing database is reported as a missing table and not as a file that
  // cannot be opened.
  if (!FileExists(w.file)) return Fail(DBIERR_NOSUCHTABLE, "Table not found: " + w.table + " (no database in " + w.folder + ")");
  sqlite3* db = nullptr;
  // SQLite does not read the file's header on opening, so a damaged header or schema shows up only
  // in the query below. This branch therefore covers access failures.
  int rc = sqlite3_open_v2(ToSystemPath(w.file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  DBIResult r = DBIERR_NONE;
  if (rc != SQLITE_OK) {
    r = Fail(DBIERR_FILENOACCESS, "The database file cannot be opened: " + Utf8ToAnsi(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
  } else {
    sqlite3_extended_result_codes(db, 1);
    // Waits up to two seconds for another program's lock to clear before the table is reported as
    // locked.
    sqlite3_busy_timeout(db, 2000);
    Stmt s;
    rc = s.Prepare(db, "SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE");
    if (rc == SQLITE_OK) {
      std::string utf = AnsiToUtf8(w.table);
      sqlite3_bind_text(s, 1, utf.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(s);
    }
    std::string msg = Utf8ToAnsi(sqlite3_errmsg(db));
    // Extended codes carry the basic code in their low byte, so masking lets one case serve a
    // whole family: SQLITE_BUSY_RECOVERY is 261, and 261 & 0xFF = 5, SQLITE_BUSY.
    switch (rc & 0xFF) {
      case SQLITE_ROW: break;
      case SQLITE_DONE: r = Fail(DBIERR_NOSUCHTABLE, "Table not found: " + w.table); break;
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        r = Fail(DBIERR_FILELOCKED, "The table " + w.table + " is locked by another program (" + msg + ")");
        break;
      case SQLITE_NOTADB:
        r = Fail(DBIERR_CORRUPTFILE, "The database file of " + w.table + " is damaged: its header cannot be read (" + msg + ")");
        break;
      case SQLITE_CORRUPT:
      case SQLITE_ERROR:
        r = Fail(DBIERR_CORRUPTFILE, "The database file of " + w.table + " is damaged: its schema cannot be read (" + msg + ")");
        break;
      default: r = FailSqlite(db, rc, DBIERR_READERR); break;
    }
  }
  // SQLite hands back a handle even when opening fails, so it is closed on every path; closing a
  // null handle does nothing. It comes after the messages are built, since they are read from the
  // handle.
  sqlite3_close_v2(db);
  return r;
}

// Returns text for the caller to report, empty when there was nothing to roll back. failed is set
// only when the change is stuck; a change that was rolled back also gives text, but is no failure.
std::string RollBackInterruptedChange(const Where& w, bool* failed, bool forget) {
  *failed = false;
  const std::string sys = ToSystemPath(w.file);
  std::string why;
  // The qualified name is needed, as this function hides the engine's one of the same name. The
  // notice below stands left of the || so that it is taken even when this call did the rollback;
  // swapped, it could be left behind for a later call.
  TInterruptedChange state = db::detail::RollBackInterruptedChange(sys, &why);
  // The engine may have rolled it back already, when the table was first looked at.
  bool rolledBack = TakeRolledBackNotice(sys, forget) || state == TInterruptedChange::RolledBack;
  if (state == TInterruptedChange::Stuck) {
    *failed = true;
    return "The database of " + w.table + " holds an interrupted change that cannot be rolled back (" + Utf8ToAnsi(why) + ")";
  }
  if (rolledBack) return "The database of " + w.table + " held an interrupted change: it was rolled back first";
  return {};
}

// The columns of the declaration; false when the declaration cannot be read.
bool ReadColumns(sqlite3* db, const std::string& schema, const std::string& table, std::vector<Column>& cols) {
  cols.clear();
  Stmt s;
  if (s.Prepare(db, "SELECT name, type FROM " + schema + ".pragma_table_info(?)") != SQLITE_OK) return false;
  sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    Column c;
    c.name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    const unsigned char* d = sqlite3_column_text(s, 1);
    c.decl = d ? reinterpret_cast<const char*>(d) : "";
    TypeFromDecl(c.decl, c.desc);
    cols.push_back(c);
  }
  // SQLite answers for an unknown table with no rows and no error, so an empty list counts as
  // failure too. After a failed step, cols may hold the columns read so far and must not be used.
  return rc == SQLITE_DONE && !cols.empty();
}

// Only the table name is quoted. The schema goes in as it stands, so it must be a plain name such
// as main.
std::string Quoted(const std::string& schema, const std::string& name) { return schema + "." + QuoteIdent(name); }

// Runs SQL that returns nothing the caller needs. There are no bound values here, so names must
// already be quoted in the text.
DBIResult Exec(sqlite3* db, const std::string& sql) {
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? DBIERR_NONE : FailSqlite(db, rc, DBIERR_WRITEERR);
}

// The column that stands for the rowid (a single INTEGER primary key), -1 when none: its
// value is the rowid, the record holds NULL in its place.
int RowidColumn(sqlite3* db, const std::string& table) {
  Stmt s;
  if (s.Prepare(db, "SELECT cid, type, pk FROM main.pragma_table_info(?)") != SQLITE_OK) return -1;
  sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  int col = -1, keys = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    // pk is 0 for columns outside the primary key and otherwise the column's place in it.
    if (sqlite3_column_int(s, 2) == 0) continue;
    ++keys;
    const unsigned char* t = sqlite3_column_text(s, 1);
    if (t && SameText(reinterpret_cast<const char*>(t), "INTEGER")) col = sqlite3_column_int(s, 0);
  }
  // SQLite makes a column stand for the rowid only when it is the whole key. With a key of A
  // INTEGER and B TEXT, col is 0 but keys is 2, so the result is -1.
  return keys == 1 ? col : -1;
}

// from is put into the SQL unchanged, so the caller passes a quoted name. An empty table gives
// NULL, which reads as 0. When the query fails the result is half the 64-bit range, a high bound
// that still leaves room to count upwards.
Int64 MaxRowid(sqlite3* db, const std::string& from) {
  Stmt s;
  if (s.Prepare(db, "SELECT max(rowid) FROM " + from) != SQLITE_OK || sqlite3_step(s) != SQLITE_ROW) return INT64_MAX / 2;
  return sqlite3_column_int64(s, 0);
}

std::vector<IndexRef> ReadIndexes(sqlite3* db, const std::string& table) {
  std::vector<IndexRef> out;
  Stmt s;
  // The outer join keeps an index that has no entry in the schema table; its root page then reads
  // as 0.
  if (s.Prepare(db, "SELECT l.name, l.origin, m.rootpage FROM pragma_index_list(?) l LEFT JOIN sqlite_master m ON m.name = l.name ORDER BY l.name") != SQLITE_OK)
    return out;
  sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  std::string prefix = table + "$";
  while (sqlite3_step(s) == SQLITE_ROW) {
    IndexRef r;
    r.sqlName = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    r.primary = std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), "pk") == 0;
    r.rootPage = sqlite3_column_int(s, 2);
    // Secondary indexes are stored as table$index because SQLite's index names are shared by the
    // whole database. For table ORDERS, ORDERS$BYDATE becomes BYDATE; a name without that prefix
    // is kept whole.
    if (!r.primary) r.engineName = Utf8ToAnsi(r.sqlName.rfind(prefix, 0) == 0 ? r.sqlName.substr(prefix.size()) : r.sqlName);
    Stmt od;
    // When the metadata table or the index's row in it is missing, outOfDate keeps its initial
    // value.
    if (od.Prepare(db, "SELECT outofdate FROM __dbe_indexes WHERE name=?") == SQLITE_OK) {
      sqlite3_bind_text(od, 1, r.sqlName.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(od) == SQLITE_ROW) r.outOfDate = sqlite3_column_int(od, 0) != 0;
    }
    // The primary key's index goes to the front whatever its name, the others stay in name order.
    // A table keyed by its rowid has no such index, so callers must test primary and not assume it
    // of the first entry.
    if (r.primary) out.insert(out.begin(), r);
    else out.push_back(r);
  }
  return out;
}

// ---- Passwords ------------------------------------------------------------------------------


Security ReadSecurity(sqlite3* db, const std::string& schema, const std::string& table) {
  Security out;
  Stmt s;
  // A database that has never held a password has no __dbe_security table. The query then cannot
  // be prepared, and the empty result stands for an unprotected table. Ordering by rowid returns
  // the auxiliary hashes in the order WriteSecurity stored them.
  if (s.Prepare(db, "SELECT kind, hash FROM " + schema + ".__dbe_security WHERE tablename=? ORDER BY rowid") != SQLITE_OK)
    return out;
  sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(s) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(s, 0);
    const unsigned char* h = sqlite3_column_text(s, 1);
    if (!k || !h) continue;
    std::string hash = reinterpret_cast<const char*>(h);
    // Any kind other than master counts as auxiliary. Should there be several master rows, the
    // last one read is used.
    if (std::strcmp(reinterpret_cast<const char*>(k), "master") == 0) out.master = hash;
    else out.aux.push_back(hash);
  }
  return out;
}

// Replaces all password entries of the table: the old rows are deleted, then the new ones
// inserted. It opens no transaction of its own, so a caller that needs all or nothing has to hold
// one around it.
DBIResult WriteSecurity(sqlite3* db, const std::string& schema, const std::string& table, const Security& sec) {
  if (DBIResult r = Exec(db, "CREATE TABLE IF NOT EXISTS " + schema +
                                 ".__dbe_security (tablename TEXT, kind TEXT, hash TEXT)"))
    return r;
  Stmt d;
  d.Prepare(db, "DELETE FROM " + schema + ".__dbe_security WHERE tablename=?");
  sqlite3_bind_text(d, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_step(d);
  Stmt ins;
  if (int rc = ins.Prepare(db, "INSERT INTO " + schema + ".__dbe_security (tablename, kind, hash) VALUES (?, ?, ?)");
      rc != SQLITE_OK)
    return FailSqlite(db, rc, DBIERR_WRITEERR);
  auto put = [&](const char* kind, const std::string& hash) -> DBIResult {
    // One prepared statement serves all rows. SQLite refuses new bindings on a statement that has
    // been stepped until it is reset; on the first use the reset does nothing.
    sqlite3_reset(ins);
    sqlite3_bind_text(ins, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, kind, -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 3, hash.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(ins);
    return rc == SQLITE_DONE ? DBIERR_NONE : FailSqlite(db, rc, DBIERR_WRITEERR);
  };
  // An empty master hash is stored as no row at all, which ReadSecurity gives back as an empty
  // master, meaning no protection.
  if (!sec.master.empty())
    if (DBIResult r = put("master", sec.master)) return r;
  for (const std::string& a : sec.aux)
    if (!a.empty())
      if (DBIResult r = put("aux", a)) return r;
  return DBIERR_NONE;
}

// ---- Output tables ----------------------------------------------------------------------


DBIResult EnsureMetaIn(sqlite3* db, const std::string& schema) {
  // Both statements leave existing tables as they are, so this may be called before every use of
  // the metadata.
  if (DBIResult r = Exec(db, "CREATE TABLE IF NOT EXISTS " + schema + ".__dbe_tables (name TEXT PRIMARY KEY, tabletype TEXT)")) return r;
  return Exec(db, "CREATE TABLE IF NOT EXISTS " + schema + ".__dbe_indexes (name TEXT PRIMARY KEY, tablename TEXT, outofdate INTEGER DEFAULT 0)");
}

// Drops a table of a schema with its metadata (nothing when it does not exist).
DBIResult DropIn(sqlite3* db, const std::string& schema, const std::string& ansiName) {
  Stmt s;
  if (s.Prepare(db, "SELECT name FROM " + schema + ".sqlite_master WHERE type='table' AND name=? COLLATE NOCASE") != SQLITE_OK)
    return FailSqlite(db, sqlite3_errcode(db), DBIERR_READERR);
  std::string utf = AnsiToUtf8(ansiName);
  sqlite3_bind_text(s, 1, utf.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(s) != SQLITE_ROW) return DBIERR_NONE;
  // The name is copied before the reset, which ends the life of SQLite's text pointer. The reset
  // itself must come before the drop, because SQLite will not drop a table while a read of the
  // schema is still open.
  std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_reset(s);
  if (DBIResult r = Exec(db, "DROP TABLE " + Quoted(schema, name))) return r;
  if (DBIResult r = EnsureMetaIn(db, schema)) return r;
  // Dropping the table also removes its indexes, but these metadata rows are ordinary data and
  // would stay behind for a later table of the same name. __dbe_security may not exist; its
  // statement then fails to prepare and is passed over.
  for (const char* sql : {"DELETE FROM %s.__dbe_tables WHERE name=?", "DELETE FROM %s.__dbe_indexes WHERE tablename=?",
                          "DELETE FROM %s.__dbe_security WHERE tablename=?"}) {
    std::string q = sql;
    q.replace(q.find("%s"), 2, schema);
    Stmt d;
    if (d.Prepare(db, q) == SQLITE_OK) {
      sqlite3_bind_text(d, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(d);
    }
  }
  return DBIERR_NONE;
}

// Creates a plain Palvrin table (declared columns, no keys) in a schema.
DBIResult CreatePlainIn(sqlite3* db, const std::string& schema, const std::string& ansiName,
                        const std::vector<std::pair<std::string, std::string>>& cols) {
  // The table name is converted to UTF-8 here, but the column names are not, so they must come in
  // as UTF-8. The second of each pair is the declared type and goes into the SQL as written.
  std::string utf = AnsiToUtf8(ansiName);
  std::string list;
  for (auto& c : cols) {
    if (!list.empty()) list += ", ";
    list += QuoteIdent(c.first) + " " + c.second;
  }
  if (DBIResult r = EnsureMetaIn(db, schema)) return r;
  // There is no IF NOT EXISTS, so a name already in use is an error; a caller that means to
  // replace a table runs DropIn first.
  if (DBIResult r = Exec(db, "CREATE TABLE " + Quoted(schema, utf) + " (" + list + ")")) return r;
  Stmt s;
  // name is the primary key of __dbe_tables, so OR REPLACE overwrites a row left by an earlier
  // table of this name where a plain insert would fail.
  s.Prepare(db, "INSERT OR REPLACE INTO " + schema + ".__dbe_tables (name, tabletype) VALUES (?, 'PALVRIN')");
  sqlite3_bind_text(s, 1, utf.c_str(), -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(s);
  return rc == SQLITE_DONE ? DBIERR_NONE : FailSqlite(db, rc, DBIERR_WRITEERR);
}

}  // namespace tutil::detail
