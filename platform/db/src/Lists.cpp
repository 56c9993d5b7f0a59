// Table and index lists, index regeneration, and the schema changes that TTable makes
// (create, delete and empty tables, add and drop indexes).
#include "EngineInternal.h"
#include "Schema.h"

#include <rtl/CodePage.h>
#include <rtl/Strings.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

using namespace db::detail;

namespace {

// Builds in-memory cursors that list tables and indexes, regenerates indexes, and carries out
// schema changes as SQLite statements. Most entry points load a table's schema into a local probe
// cursor, then work from its fields, indexes and stored name. Names arrive in the ANSI code page
// and are converted to UTF-8 for SQL. Beside SQLite's own schema, the __dbe_tables and
// __dbe_indexes tables record table types and out-of-date flags, so creating and dropping a table
// updates both under a savepoint.
DbiCursorObj* NewListCursor(hDBIDb db, std::size_t recSize) {
  auto* c = new DbiCursorObj;
  c->db = db;
  c->list = true;
  c->live = false;
  c->readOnly = true;
  c->recSize = static_cast<Word>(recSize);
  c->recBufSize = static_cast<Word>(recSize);  // list records are the descriptor structs alone
  ++db->cursors;
  return c;
}

// Rows are numbered from 1 in the order they are added. The copy is limited to the record buffer,
// so a larger descriptor cannot overrun it.
void AddListRow(DbiCursorObj* c, const void* data, std::size_t size) {
  Row* row = NewRow(c, static_cast<Int64>(c->order.size() + 1));
  std::memcpy(row->rec, data, std::min<std::size_t>(size, c->recBufSize));
  c->order.push_back(row);
  c->hi = c->order.size();
}

// rfind with position 0 tests the start of the name alone, without searching the rest.
bool IsSystemTable(const std::string& name) { return name.rfind("__dbe_", 0) == 0; }

// An unlisted type gets an empty extension, so its file name in the list equals the table name.
std::string ExtOf(const std::string& type) {
  if (type == "PALVRIN") return ".DB";
  if (type == "KESTROW") return ".DBF";
  if (type == "ASCIIDRV") return ".TXT";
  return "";
}

}  // namespace

DBIResult DbiOpenTableList(hDBIDb hDb, bool bExtended, bool bSystem, const char* pszWild, hDBICur* phCur) {
  // The output is cleared right after the argument check, so a later failure leaves the caller a
  // null cursor.
  if (!hDb || !phCur) return Fail(DBIERR_INVALIDPARAM);
  *phCur = nullptr;
  sqlite3* db = hDb->db;
  Stmt s;
  if (int rc = s.Prepare(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
      rc != SQLITE_OK)
    return FailSqlite(db, rc, DBIERR_READERR);
  // A null or empty pattern lists everything.
  std::string wild = pszWild && *pszWild ? pszWild : "*";
  std::vector<std::string> tables;
  while (sqlite3_step(s) == SQLITE_ROW) tables.push_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  // Listed in the order of the shared collation.
  std::sort(tables.begin(), tables.end(),
            [](const std::string& a, const std::string& b) { return AnsiCompareText(Utf8ToAnsi(a), Utf8ToAnsi(b)) < 0; });
  DbiCursorObj* c = NewListCursor(hDb, bExtended ? sizeof(TBLFullDesc) : sizeof(TBLBaseDesc));
  for (const std::string& sqlName : tables) {
    if (IsSystemTable(sqlName) && !bSystem) continue;
    std::string name = Utf8ToAnsi(sqlName);
    DbiCursorObj probe;
    probe.db = hDb;
    // A table whose schema cannot be loaded is still listed; in the extended list bValidInfo
    // reports the failure.
    bool valid = LoadSchema(&probe, name) == DBIERR_NONE;
    std::string ext = ExtOf(probe.tableType);
    // The pattern may be written with or without the extension: for a PALVRIN table ORDERS, both
    // *.DB and ORD* match.
    if (!WildMatch(wild.c_str(), (name + ext).c_str()) && !WildMatch(wild.c_str(), name.c_str())) continue;
    // Zeroed first, so members that are not set below, such as bProtected when the security query
    // cannot run, read as zero.
    TBLFullDesc d{};
    std::strncpy(d.tblBase.szName, name.c_str(), DBIMAXTBLNAMELEN);
    std::strncpy(d.tblBase.szFileName, (name + ext).c_str(), DBIMAXPATHLEN);
    std::strncpy(d.tblBase.szExt, ext.c_str(), DBIMAXNAMELEN);
    std::strncpy(d.tblBase.szType, probe.tableType.c_str(), DBIMAXNAMELEN);
    if (bExtended) {
      d.tblExt.iFields = static_cast<Word>(probe.fields.size());
      d.tblExt.iIndexes = static_cast<Word>(probe.indexes.size());
      d.tblExt.iRecSize = probe.recSize;
      d.tblExt.bValidInfo = valid;
      // Counted through the smallest index; a damaged index does not make the records
      // uncountable: they are counted in the table itself then.
      bool counted = false;
      for (const char* how : {"", " NOT INDEXED"}) {
        Stmt n;
        if (n.Prepare(db, "SELECT count(*) FROM " + QuoteIdent(sqlName) + how) == SQLITE_OK && sqlite3_step(n) == SQLITE_ROW) {
          d.tblExt.iRecords = static_cast<LongInt>(sqlite3_column_int64(n, 0));
          counted = true;
          break;
        }
      }
      // Without a record count the extended data is marked invalid, even if the schema itself
      // loaded.
      if (!counted) d.tblExt.bValidInfo = false;
      // A master password's hash in the engine's metadata protects the table.
      Stmt sec;
      // The statement cannot be prepared when the file has no __dbe_security table; the table then
      // counts as unprotected.
      if (sec.Prepare(db, "SELECT count(*) FROM __dbe_security WHERE tablename=? AND kind='master'") == SQLITE_OK) {
        sqlite3_bind_text(sec, 1, sqlName.c_str(), -1, SQLITE_TRANSIENT);
        d.tblExt.bProtected = sqlite3_step(sec) == SQLITE_ROW && sqlite3_column_int(sec, 0) > 0;
      }
    }
    // The short list copies just the leading bytes of d, which relies on tblBase being the first
    // member of TBLFullDesc.
    AddListRow(c, &d, bExtended ? sizeof(TBLFullDesc) : sizeof(TBLBaseDesc));
  }
  c->pos = 0;
  c->crack = true;
  *phCur = c;
  // Clears error state that a failed LoadSchema or count may have left, since the list itself
  // succeeded.
  ClearError();
  return DBIERR_NONE;
}

DBIResult DbiOpenIndexList(hDBIDb hDb, const char* tableName, const char*, hDBICur* phCur) {
  if (!hDb || !phCur || !tableName) return Fail(DBIERR_INVALIDPARAM);
  *phCur = nullptr;
  DbiCursorObj probe;
  probe.db = hDb;
  if (DBIResult r = LoadSchema(&probe, StripTableExt(tableName))) return r;
  DbiCursorObj* c = NewListCursor(hDb, sizeof(IDXDesc));
  std::vector<IDXDesc> descs(probe.indexes.size());
  // The vector must hold one entry per index before the call, which fills it through a bare
  // pointer.
  if (!descs.empty()) DbiGetIndexDescs(&probe, descs.data());
  for (auto& d : descs) AddListRow(c, &d, sizeof d);
  c->pos = 0;
  c->crack = true;
  *phCur = c;
  return DBIERR_NONE;
}

namespace {
// An index whose pages are damaged cannot be refilled (REINDEX walks them to clear them):
// its schema entry is taken out, leaving the pages behind, the index is made again from its
// own definition, and the file is compacted, which drops the pages left behind. An index
// holds nothing the table does not.
DBIResult RecreateIndex(sqlite3* db, const std::string& sqlIndex) {
  std::string sql;
  {
    // The block ends this statement before the transaction and VACUUM, which fails while
    // statements are active. The definition is copied out because the column text dies with the
    // statement.
    Stmt s;
    if (s.Prepare(db, "SELECT sql FROM main.sqlite_master WHERE type='index' AND name=?") != SQLITE_OK)
      return FailSqlite(db, sqlite3_errcode(db), DBIERR_READERR);
    sqlite3_bind_text(s, 1, sqlIndex.c_str(), -1, SQLITE_TRANSIENT);
    // SQLite stores no SQL for the indexes it makes for UNIQUE and PRIMARY KEY constraints, so
    // these cannot be made again from a definition.
    if (sqlite3_step(s) != SQLITE_ROW || !sqlite3_column_text(s, 0)) return Fail(DBIERR_CORRUPTFILE, "Index: " + sqlIndex);
    sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  }
  // BEGIN does not nest and VACUUM cannot run in a transaction, so the repair is refused while the
  // caller has one open.
  if (!sqlite3_get_autocommit(db)) return Fail(DBIERR_CORRUPTFILE, "Index: " + sqlIndex);
  auto run = [&](const std::string& q) { return sqlite3_exec(db, q.c_str(), nullptr, nullptr, nullptr); };
  // IMMEDIATE takes the write lock at the start, so a competing writer shows up before the schema
  // is touched.
  int rc = run("BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) {
    int defensive = 0;
    // The value -1 only reads the setting. It is kept so that the connection gets its own state
    // back, as defensive mode forbids direct writes to sqlite_master.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
    {
      Stmt d;
      rc = d.Prepare(db, "DELETE FROM main.sqlite_master WHERE type='index' AND name=?");
      if (rc == SQLITE_OK) {
        sqlite3_bind_text(d, 1, sqlIndex.c_str(), -1, SQLITE_TRANSIENT);
        // A DELETE returns no rows, so success is SQLITE_DONE; it is mapped to SQLITE_OK for the
        // checks that follow.
        rc = sqlite3_step(d) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
      }
    }
    int ver = 0;
    if (rc == SQLITE_OK) {
      Stmt v;
      if (v.Prepare(db, "PRAGMA main.schema_version") == SQLITE_OK && sqlite3_step(v) == SQLITE_ROW) ver = sqlite3_column_int(v, 0);
    }
    // Writing sqlite_master directly does not change the schema version. Raising it, say from 4 to
    // 5, makes other connections reread the schema instead of using the old index entry.
    if (rc == SQLITE_OK) rc = run("PRAGMA main.schema_version=" + IntToStr(ver + 1));
    // The schema is read again, so that the index's name is free at once.
    if (rc == SQLITE_OK) rc = run("PRAGMA writable_schema=RESET");
    // Both switches are put back whether or not the steps above worked, and before the ordinary
    // CREATE INDEX runs.
    sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, defensive, nullptr);
    // CREATE INDEX fills the new index from the table's rows, so the damaged pages are not read.
    // It shares the transaction with the removal: if it fails, the old entry comes back.
    if (rc == SQLITE_OK) rc = run(sql);
    if (rc == SQLITE_OK) rc = run("COMMIT");
    if (rc != SQLITE_OK) {
      // The error is recorded before ROLLBACK, because another call on db replaces SQLite's error
      // message.
      DBIResult r = FailSqlite(db, rc, DBIERR_WRITEERR);
      run("ROLLBACK");
      return r;
    }
  }
  // Packing fails when another table of the file is damaged: the index stands anyway.
  if (rc == SQLITE_OK) run("VACUUM");
  // The failing branch serves a BEGIN that did not succeed; later errors have returned above.
  return rc == SQLITE_OK ? DBIERR_NONE : FailSqlite(db, rc, DBIERR_WRITEERR);
}

// Rebuilds the given indexes in turn and stops at the first failure; those already done stay
// rebuilt. The table name is in UTF-8.
DBIResult Reindex(DbiDatabaseObj* h, const std::string& table, const std::vector<IndexInfo>& indexes) {
  sqlite3* db = h->db;
  if (h->readOnly) return Fail(DBIERR_TABLEREADONLY);
  std::size_t n = indexes.size(), done = 0;
  for (const IndexInfo& ix : indexes) {
    // The percentage counts finished indexes: three of them report 0, 33 and 66, and the call
    // after the loop reports 100.
    Progress(static_cast<int>(done * 100 / std::max<std::size_t>(n, 1)), "Regenerating index " + (ix.name.empty() ? std::string("Primary") : ix.name));
    // An entry without a SQLite name has nothing to rebuild but still counts towards the progress.
    if (!ix.sqlName.empty()) {
      if (int rc = sqlite3_exec(db, ("REINDEX " + QuoteIdent(ix.sqlName)).c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) {
        // The low byte is the primary result code, so extended codes such as SQLITE_CORRUPT_INDEX
        // (779, low byte 11) count as corruption too. Automatic indexes are turned away because
        // RecreateIndex needs stored SQL.
        if ((rc & 0xFF) != SQLITE_CORRUPT || ix.sqlName.rfind("sqlite_autoindex_", 0) == 0) return FailSqlite(db, rc, DBIERR_WRITEERR);
        if (DBIResult r = RecreateIndex(db, ix.sqlName)) return r;
      }
      Stmt s;
      // The flag is cleared only after the rebuild succeeded.
      if (s.Prepare(db, "UPDATE __dbe_indexes SET outofdate=0 WHERE name=?") == SQLITE_OK) {
        sqlite3_bind_text(s, 1, ix.sqlName.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(s);
      }
    }
    ++done;
  }
  Progress(100, "Indexes of " + Utf8ToAnsi(table) + " regenerated");
  return DBIERR_NONE;
}
}  // namespace

// List and query cursors are refused. The flags in the cursor's memory are cleared once all its
// indexes are done, to agree with those Reindex cleared in the file.
DBIResult DbiRegenIndexes(hDBICur c) {
  if (!c || c->list || c->query) return Fail(DBIERR_INVALIDHNDL);
  if (DBIResult r = Reindex(c->db, c->table, c->indexes)) return r;
  for (auto& ix : c->indexes) ix.outOfDate = false;
  return DBIERR_NONE;
}

// An open cursor takes precedence; without one, the schema of tableName is loaded into a local
// probe. The result is the rebuilt index in the file and, for a cursor, its refreshed flags.
DBIResult DbiRegenIndex(hDBIDb hDb, hDBICur hCursor, const char* tableName, const char*, const char* indexName,
                        const char*, Word iIndexId) {
  DbiCursorObj probe;
  DbiCursorObj* c = hCursor;
  if (!c) {
    if (!hDb || !tableName) return Fail(DBIERR_INVALIDPARAM);
    probe.db = hDb;
    if (DBIResult r = LoadSchema(&probe, StripTableExt(tableName))) return r;
    c = &probe;
  }
  std::vector<IndexInfo> which;
  for (std::size_t i = 0; i < c->indexes.size(); ++i) {
    // A given name decides alone. Without one, iIndexId counts from 1, so 2 picks indexes[1], and
    // 0 picks the primary index.
    bool byName = indexName && *indexName && AnsiSameText(c->indexes[i].name, indexName);
    bool byId = (!indexName || !*indexName) && iIndexId == i + 1;
    bool primary = (!indexName || !*indexName) && iIndexId == 0 && c->indexes[i].primary;
    if (byName || byId || primary) which.push_back(c->indexes[i]);
  }
  if (which.empty()) return Fail(DBIERR_NOSUCHINDEX, std::string("Index: ") + (indexName ? indexName : ""));
  DBIResult r = Reindex(c->db, c->table, which);
  // Reindex worked on copies, so the cursor's own entries are found again by their SQLite name.
  if (!r)
    for (auto& ix : c->indexes)
      for (auto& w : which)
        if (ix.sqlName == w.sqlName) ix.outOfDate = false;
  return r;
}

// ---- Schema changes ------------------------------------------------------------------------

namespace db::detail {

namespace {
// Gives the column type that CreateTable writes into the SQL. An empty result means the type
// cannot be stored, and CreateTable answers it with DBIERR_INVALIDFIELDTYPE.
std::string DeclOf(const FieldSpec& f) {
  switch (f.type) {
    // A length below 1 is raised to 1, so the declaration has a usable size.
    case fldZSTRING: return "VARCHAR(" + IntToStr(std::max(1, f.size)) + ")";
    case fldINT16: return "SMALLINT";
    case fldUINT16: return "WORD";
    case fldBOOL: return "BOOLEAN";
    case fldINT32: return f.subType == fldstAUTOINC ? "AUTOINC" : "INTEGER";
    case fldFLOAT: return f.subType == fldstMONEY ? "MONEY" : "FLOAT";
    // Size 0 becomes 18 digits and the decimals are held to 0 through 4: size 0 with precision 6
    // gives BCD(18,4).
    case fldBCD: return "BCD(" + IntToStr(f.size > 0 ? f.size : 18) + "," + IntToStr(std::clamp(f.precision, 0, 4)) + ")";
    case fldDATE: return "DATE";
    case fldTIME: return "TIME";
    case fldTIMESTAMP: return "TIMESTAMP";
    case fldBYTES: return "BYTES(" + IntToStr(std::max(1, f.size)) + ")";
    case fldVARBYTES: return "VARBYTES(" + IntToStr(std::max(1, f.size)) + ")";
    case fldBLOB:
      return f.subType == fldstMEMO ? "CLOB" : f.subType == fldstGRAPHIC ? "GRAPHIC" : "BLOB";
    default: return "";
  }
}

// The dollar sign is reserved because it joins table and index name in SQLite's index names. The
// length is counted in bytes of the ANSI name.
bool ValidName(const std::string& n) {
  if (n.empty() || n.size() > DBIMAXNAMELEN) return false;
  for (unsigned char ch : n)
    if (ch < 0x20 || ch == '"' || ch == '$') return false;
  return true;
}

DBIResult Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  // SQLite allocates the message, so it must be freed here; sqlite3_free accepts null when there
  // was no error.
  sqlite3_free(err);
  if (rc != SQLITE_OK) return FailSqlite(db, rc, DBIERR_WRITEERR);
  return DBIERR_NONE;
}

// Can be called before any change, since IF NOT EXISTS leaves existing metadata tables as they
// are.
DBIResult EnsureMeta(sqlite3* db) {
  if (DBIResult r = Exec(db, "CREATE TABLE IF NOT EXISTS __dbe_tables (name TEXT PRIMARY KEY, tabletype TEXT)")) return r;
  return Exec(db, "CREATE TABLE IF NOT EXISTS __dbe_indexes (name TEXT PRIMARY KEY, tablename TEXT, outofdate INTEGER DEFAULT 0)");
}

// Returns the first match without regard to case, or -1. CreateTable relies on "first" to find
// duplicates.
int FieldIndex(const std::vector<FieldSpec>& fields, const std::string& name) {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (AnsiSameText(fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

// Turns a list such as "City; Name" into quoted SQL columns, each with DESC if the index is
// descending. *err is written only on failure, so the caller must set it to DBIERR_NONE beforehand
// and test it afterwards.
std::string IndexColumns(const std::vector<FieldSpec>& fields, const IndexSpec& ix, DBIResult* err) {
  std::string cols;
  std::size_t start = 0;
  const std::string& s = ix.fields;
  // The last part has no semicolon, so end becomes s.size() and start then moves past it, which
  // ends the loop. Empty parts, as in "A;;B", are skipped.
  while (start <= s.size()) {
    std::size_t end = s.find(';', start);
    if (end == std::string::npos) end = s.size();
    std::string part = Trim(s.substr(start, end - start));
    if (!part.empty()) {
      int f = FieldIndex(fields, part);
      if (f < 0) {
        *err = Fail(DBIERR_INVALIDFIELDNAME, "Field '" + part + "' in index " + ix.name);
        return "";
      }
      if (!cols.empty()) cols += ", ";
      // Indexes keep SQLite's own collation so that any SQLite tool can read and write the
      // file; the engine orders and searches them with the shared collation (LoadRows).
      cols += QuoteIdent(AnsiToUtf8(fields[f].name));
      if (ix.descending) cols += " DESC";
    }
    start = end + 1;
  }
  if (cols.empty()) *err = Fail(DBIERR_INVALIDPARAM, "Index " + ix.name + " names no fields");
  return cols;
}
}  // namespace

DBIResult CreateTable(hDBIDb h, const std::string& tableName, const std::vector<FieldSpec>& fields,
                      const std::vector<IndexSpec>& indexes) {
  if (!h) return Fail(DBIERR_INVALIDHNDL);
  if (h->readOnly) return Fail(DBIERR_TABLEREADONLY);
  std::string type;
  // The extension is taken off the name and supplies the table type recorded in __dbe_tables
  // below.
  std::string name = StripTableExt(tableName, &type);
  if (!ValidName(name) || IsSystemTable(name)) return Fail(DBIERR_INVALIDPARAM, "Table name: " + tableName);
  if (fields.empty()) return Fail(DBIERR_INVALIDPARAM, "A table needs at least one field");
  std::string cols;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& f = fields[i];
    if (!ValidName(f.name)) return Fail(DBIERR_INVALIDFIELDNAME, "Field name: " + f.name);
    // With fields Id, Name and ID, the search for the third one returns 0 instead of 2, which
    // reveals the duplicate.
    if (FieldIndex(fields, f.name) != static_cast<int>(i)) return Fail(DBIERR_INVALIDFIELDNAME, "Duplicate field: " + f.name);
    std::string decl = DeclOf(f);
    if (decl.empty()) return Fail(DBIERR_INVALIDFIELDTYPE, "Field: " + f.name);
    if (!cols.empty()) cols += ", ";
    cols += QuoteIdent(AnsiToUtf8(f.name)) + " " + decl;
    if (f.required) cols += " NOT NULL";
  }
  DBIResult err = DBIERR_NONE;
  for (const IndexSpec& ix : indexes) {
    // The first primary index becomes the table's key and ends the loop; the others are handled
    // after the table exists.
    if (!ix.primary) continue;
    std::string pk = IndexColumns(fields, ix, &err);
    if (err) return err;
    // A lone INTEGER column as key becomes SQLite's rowid and gets no separate index.
    cols += ", PRIMARY KEY (" + pk + ")";
    break;
  }
  std::string utfName = AnsiToUtf8(name);
  sqlite3* db = h->db;
  {
    Stmt s;
    // Asking first gives the caller DBIERR_TABLEEXISTS instead of a general write error. NOCASE
    // matches SQLite's own rule that table names ignore ASCII case.
    s.Prepare(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE");
    sqlite3_bind_text(s, 1, utfName.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW) return Fail(DBIERR_TABLEEXISTS, "Table: " + name);
  }
  // A savepoint works inside a transaction the caller has open, where BEGIN would fail. Table,
  // indexes and metadata stand or fall together.
  if (DBIResult r = Exec(db, "SAVEPOINT dbi_create")) return r;
  auto rollback = [&](DBIResult r) {
    // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE must follow. The
    // original error is passed through.
    Exec(db, "ROLLBACK TO dbi_create");
    Exec(db, "RELEASE dbi_create");
    return r;
  };
  if (DBIResult r = EnsureMeta(db)) return rollback(r);
  if (DBIResult r = Exec(db, "CREATE TABLE " + QuoteIdent(utfName) + " (" + cols + ")")) return rollback(r);
  {
    Stmt s;
    // REPLACE overwrites a row left under the same name, so the recorded type is that of the new
    // table.
    s.Prepare(db, "INSERT OR REPLACE INTO __dbe_tables (name, tabletype) VALUES (?, ?)");
    sqlite3_bind_text(s, 1, utfName.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, type.c_str(), -1, SQLITE_TRANSIENT);
    if (int rc = sqlite3_step(s); rc != SQLITE_DONE) return rollback(FailSqlite(db, rc, DBIERR_WRITEERR));
  }
  for (const IndexSpec& ix : indexes) {
    if (ix.primary) continue;
    if (!ValidName(ix.name)) return rollback(Fail(DBIERR_INVALIDPARAM, "Index name: " + ix.name));
    std::string ic = IndexColumns(fields, ix, &err);
    if (err) return rollback(err);
    // SQLite index names are shared by the whole database. The table prefix lets two tables each
    // have an index ByName, as Orders$ByName and Clients$ByName.
    std::string sqlName = utfName + "$" + AnsiToUtf8(ix.name);
    if (DBIResult r = Exec(db, std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX " + QuoteIdent(sqlName) + " ON " +
                                  QuoteIdent(utfName) + " (" + ic + ")"))
      return rollback(r);
    Stmt s;
    s.Prepare(db, "INSERT OR REPLACE INTO __dbe_indexes (name, tablename, outofdate) VALUES (?, ?, 0)");
    sqlite3_bind_text(s, 1, sqlName.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, utfName.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(s);
  }
  // Releasing the outermost savepoint commits; inside a caller's transaction the changes wait for
  // that commit.
  if (DBIResult r = Exec(db, "RELEASE dbi_create")) return rollback(r);
  ClearError();
  return DBIERR_NONE;
}

DBIResult DeleteTable(hDBIDb h, const std::string& tableName) {
  if (!h) return Fail(DBIERR_INVALIDHNDL);
  if (h->readOnly) return Fail(DBIERR_TABLEREADONLY);
  DbiCursorObj probe;
  probe.db = h;
  // LoadSchema also supplies the table's stored name, which the statements below use.
  if (DBIResult r = LoadSchema(&probe, StripTableExt(tableName))) return r;
  sqlite3* db = h->db;
  if (DBIResult r = Exec(db, "SAVEPOINT dbi_drop")) return r;
  // SQLite drops the table's indexes with it, so the rows in __dbe_indexes are removed below as
  // well.
  DBIResult r = Exec(db, "DROP TABLE " + QuoteIdent(probe.table));
  if (!r) {
    Stmt s;
    if (s.Prepare(db, "DELETE FROM __dbe_tables WHERE name=?") == SQLITE_OK) {
      sqlite3_bind_text(s, 1, probe.table.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(s);
    }
    Stmt t;
    if (t.Prepare(db, "DELETE FROM __dbe_indexes WHERE tablename=?") == SQLITE_OK) {
      sqlite3_bind_text(t, 1, probe.table.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(t);
    }
    return Exec(db, "RELEASE dbi_drop");
  }
  // Reached when DROP TABLE failed; r keeps that first error.
  Exec(db, "ROLLBACK TO dbi_drop");
  Exec(db, "RELEASE dbi_drop");
  return r;
}

DBIResult EmptyTable(hDBIDb h, const std::string& tableName) {
  if (!h) return Fail(DBIERR_INVALIDHNDL);
  if (h->readOnly) return Fail(DBIERR_TABLEREADONLY);
  DbiCursorObj probe;
  probe.db = h;
  if (DBIResult r = LoadSchema(&probe, StripTableExt(tableName))) return r;
  // A single DELETE is atomic in SQLite and leaves the table's definition and indexes in place.
  return Exec(h->db, "DELETE FROM " + QuoteIdent(probe.table));
}

DBIResult AddIndex(hDBIDb h, const std::string& tableName, const IndexSpec& ix) {
  if (!h) return Fail(DBIERR_INVALIDHNDL);
  if (h->readOnly) return Fail(DBIERR_TABLEREADONLY);
  DbiCursorObj probe;
  probe.db = h;
  if (DBIResult r = LoadSchema(&probe, StripTableExt(tableName))) return r;
  // SQLite cannot add a primary key to an existing table.
  if (ix.primary) return Fail(DBIERR_NOTSUPPORTED, "The primary index is made with the table");
  if (!ValidName(ix.name)) return Fail(DBIERR_INVALIDPARAM, "Index name: " + ix.name);
  std::vector<FieldSpec> fields;
  // The loaded descriptors are turned into field specs so that IndexColumns checks names here just
  // as it does for CreateTable.
  for (auto& f : probe.fields) fields.push_back({f.szName, f.iFldType, f.iSubType, f.iUnits1, f.iUnits2, f.bRequired});
  DBIResult err = DBIERR_NONE;
  std::string ic = IndexColumns(fields, ix, &err);
  if (err) return err;
  sqlite3* db = h->db;
  if (DBIResult r = EnsureMeta(db)) return r;
  std::string sqlName = probe.table + "$" + AnsiToUtf8(ix.name);
  // A unique index fails here if the existing rows hold duplicate keys; no metadata row has been
  // written by then.
  if (DBIResult r = Exec(db, std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX " + QuoteIdent(sqlName) + " ON " +
                                QuoteIdent(probe.table) + " (" + ic + ")"))
    return r;
  Stmt s;
  s.Prepare(db, "INSERT OR REPLACE INTO __dbe_indexes (name, tablename, outofdate) VALUES (?, ?, 0)");
  sqlite3_bind_text(s, 1, sqlName.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 2, probe.table.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_step(s);
  return DBIERR_NONE;
}

DBIResult DeleteIndex(hDBIDb h, const std::string& tableName, const std::string& indexName) {
  if (!h) return Fail(DBIERR_INVALIDHNDL);
  DbiCursorObj probe;
  probe.db = h;
  if (DBIResult r = LoadSchema(&probe, StripTableExt(tableName))) return r;
  // The primary index is passed over, since SQLite refuses to drop an index that backs a
  // constraint; asking for it ends in DBIERR_NOSUCHINDEX.
  for (auto& ix : probe.indexes)
    if (!ix.primary && AnsiSameText(ix.name, indexName)) return Exec(h->db, "DROP INDEX " + QuoteIdent(ix.sqlName));
  return Fail(DBIERR_NOSUCHINDEX, "Index: " + indexName);
}

// Returns a copy, so the caller may keep it after the cursor changes; a null cursor gives an empty
// list.
std::vector<FLDDesc> TableFields(hDBICur c) { return c ? c->fields : std::vector<FLDDesc>(); }
// Lends the handle's own connection, so the caller must not close it.
sqlite3* SqliteOf(hDBIDb h) { return h ? h->db : nullptr; }

}  // namespace db::detail
