// The table rebuild: a backup of every readable row (read from the table's pages past any
// damage), the table made anew from a descriptor, and the rows copied back, with key violations
// and values the new fields cannot hold diverted to their own tables.
#include <tutil/TUtil.h>

#include "TablePages.h"
#include "TableAccess.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace db::detail;
using namespace tutil::detail;

namespace {

// ---- Output tables ----------------------------------------------------------------------


// A table written by the library (error, backup, key-violation and problem tables) in the
// schema of its database on the rebuild's connection.
struct Output {
  Where where;
  std::string schema;   // "main" or the name it is attached under
};

// Attaches the databases of the outputs to the connection (the main one's tables stay in
// "main"); every folder must exist.
DBIResult AttachOutputs(sqlite3* db, const std::string& mainFile, std::vector<Output*> outs) {
  std::map<std::string, std::string> attached;
  std::string mainKey = ExpandFileName(ToSystemPath(mainFile));
  for (Output* o : outs) {
    if (!DirectoryExists(o->where.folder)) return Fail(DBIERR_DIRNOACCESS, "Path: " + o->where.folder);
    std::string key = ExpandFileName(ToSystemPath(o->where.file));
    if (key == mainKey) {
      o->schema = "main";
      continue;
    }
    auto it = attached.find(key);
    if (it != attached.end()) {
      o->schema = it->second;
      continue;
    }
    std::string alias = "tu_out" + IntToStr(static_cast<int>(attached.size()) + 1);
    Stmt s;
    s.Prepare(db, "ATTACH DATABASE ? AS " + alias);
    std::string sys = ToSystemPath(o->where.file);
    sqlite3_bind_text(s, 1, sys.c_str(), -1, SQLITE_TRANSIENT);
    if (int rc = sqlite3_step(s); rc != SQLITE_DONE) return FailSqlite(db, rc, DBIERR_FILENOACCESS);
    attached[key] = alias;
    o->schema = alias;
  }
  return DBIERR_NONE;
}

void DetachAll(sqlite3* db) {
  for (int i = 1; i <= 4; ++i) sqlite3_exec(db, ("DETACH DATABASE tu_out" + IntToStr(i)).c_str(), nullptr, nullptr, nullptr);
}

FieldSpec SpecOf(const FLDDesc& f) {
  FieldSpec s;
  s.name = f.szName;
  s.type = f.iFldType;
  s.subType = f.iSubType;
  s.size = f.iUnits1;
  s.precision = f.iUnits2;
  s.required = f.bRequired;
  return s;
}

// Binds a value read from the backup to an insert, converted to the field's kind; false when
// it cannot be held by that field.
bool BindConverted(sqlite3_stmt* ins, int param, const FLDDesc& f, sqlite3_stmt* src, int col) {
  int t = sqlite3_column_type(src, col);
  if (t == SQLITE_NULL) {
    sqlite3_bind_null(ins, param);
    return true;
  }
  switch (f.iFldType) {
    case fldINT16: case fldUINT16: case fldINT32: case fldBOOL: {
      Int64 v;
      if (t == SQLITE_INTEGER) v = sqlite3_column_int64(src, col);
      else if (t == SQLITE_FLOAT) {
        double d = sqlite3_column_double(src, col);
        if (d != static_cast<double>(static_cast<Int64>(d))) return false;
        v = static_cast<Int64>(d);
      } else if (t == SQLITE_TEXT) {
        if (!TryStrToInt64(reinterpret_cast<const char*>(sqlite3_column_text(src, col)), v)) return false;
      } else {
        return false;
      }
      if (f.iFldType == fldINT16 && (v < -32768 || v > 32767)) return false;
      if (f.iFldType == fldUINT16 && (v < 0 || v > 65535)) return false;
      if (f.iFldType == fldINT32 && (v < -2147483648LL || v > 2147483647LL)) return false;
      sqlite3_bind_int64(ins, param, f.iFldType == fldBOOL ? (v != 0) : v);
      return true;
    }
    case fldFLOAT: {
      if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        sqlite3_bind_double(ins, param, sqlite3_column_double(src, col));
        return true;
      }
      return false;
    }
    case fldZSTRING: {
      if (t == SQLITE_BLOB) return false;
      std::string txt(reinterpret_cast<const char*>(sqlite3_column_text(src, col)), sqlite3_column_bytes(src, col));
      if (static_cast<int>(Utf8ToAnsi(txt).size()) > f.iUnits1) return false;
      sqlite3_bind_text(ins, param, txt.c_str(), static_cast<int>(txt.size()), SQLITE_TRANSIENT);
      return true;
    }
    default:
      sqlite3_bind_value(ins, param, sqlite3_column_value(src, col));
      return true;
  }
}

bool WithoutRowid(sqlite3* db, const std::string& table) {
  Stmt s;
  if (s.Prepare(db, "SELECT sql FROM main.sqlite_master WHERE type='table' AND name=?") != SQLITE_OK) return false;
  sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(s) != SQLITE_ROW || !sqlite3_column_text(s, 0)) return false;
  std::string sql = AnsiUpperCase(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  return sql.find("WITHOUT") != std::string::npos && sql.find("ROWID") != std::string::npos;
}

void BindPageValue(sqlite3_stmt* st, int param, const tutil::PageValue& v, int encoding) {
  switch (v.kind) {
    case tutil::PageValue::Null: sqlite3_bind_null(st, param); break;
    case tutil::PageValue::Integer: sqlite3_bind_int64(st, param, v.i); break;
    case tutil::PageValue::Real: sqlite3_bind_double(st, param, v.r); break;
    case tutil::PageValue::Text:
      sqlite3_bind_text64(st, param, reinterpret_cast<const char*>(v.data), v.size, SQLITE_TRANSIENT,
                          encoding == 2 ? SQLITE_UTF16LE : encoding == 3 ? SQLITE_UTF16BE : SQLITE_UTF8);
      break;
    case tutil::PageValue::Blob: sqlite3_bind_blob64(st, param, v.data, v.size, SQLITE_TRANSIENT); break;
  }
}

// Takes entries out of the schema without touching their pages (which a damaged tree would
// not let DROP walk): the pages are left behind and the file is compacted afterwards.
DBIResult OrphanSchemaEntries(sqlite3* db, const char* column, const std::string& name) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
  int rc;
  {
    Stmt del;
    del.Prepare(db, std::string("DELETE FROM main.sqlite_master WHERE ") + column + "=?");
    sqlite3_bind_text(del, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(del);
  }
  DBIResult r = DBIERR_NONE;
  if (rc == SQLITE_DONE) {
    int ver = 0;
    Stmt v;
    if (v.Prepare(db, "PRAGMA main.schema_version") == SQLITE_OK && sqlite3_step(v) == SQLITE_ROW) ver = sqlite3_column_int(v, 0);
    v.Prepare(db, "SELECT 1");
    r = Exec(db, "PRAGMA main.schema_version=" + IntToStr(ver + 1));
    // The connection reads the schema again, so that the names are free at once.
    if (!r) r = Exec(db, "PRAGMA writable_schema=RESET");
  } else {
    r = FailSqlite(db, rc, DBIERR_WRITEERR);
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 0, nullptr);
  return r;
}

// Takes damaged indexes of a table out of the schema (their pages cannot be walked by a
// DROP, and a DROP that meets damage leaves the transaction unusable); true when some were.
// The primary key's own index goes only with its table: *keyDamaged says that it is damaged.
DBIResult OrphanDamagedIndexes(sqlite3* db, const std::string& sqlName, bool* orphaned, bool* keyDamaged) {
  tutil::TablePages pages;
  if (!pages.Open(db, nullptr)) return DBIERR_NONE;
  for (const IndexRef& ix : ReadIndexes(db, sqlName)) {
    if (ix.rootPage <= 0 || pages.TreeSound(static_cast<std::uint32_t>(ix.rootPage))) continue;
    if (ix.sqlName.rfind("sqlite_autoindex_", 0) == 0) {
      *keyDamaged = true;
      continue;
    }
    if (DBIResult r = OrphanSchemaEntries(db, "name", ix.sqlName)) return r;
    *orphaned = true;
  }
  return DBIERR_NONE;
}

void DeleteMetadata(sqlite3* db, const std::string& sqlName) {
  for (const char* q : {"DELETE FROM __dbe_tables WHERE name=?", "DELETE FROM __dbe_indexes WHERE tablename=?",
                        "DELETE FROM __dbe_security WHERE tablename=?"}) {
    Stmt m;
    if (m.Prepare(db, q) == SQLITE_OK) {
      sqlite3_bind_text(m, 1, sqlName.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(m);
    }
  }
}

// Whether a value goes into a field unchanged, as the row-by-row copy would store it (the
// copy converts or diverts any other).
bool FitsUnchanged(const FLDDesc& f, sqlite3_value* v) {
  int t = sqlite3_value_type(v);
  if (t == SQLITE_NULL) return true;
  switch (f.iFldType) {
    case fldINT16: case fldUINT16: case fldINT32: case fldBOOL: {
      if (t != SQLITE_INTEGER) return false;
      Int64 x = sqlite3_value_int64(v);
      if (f.iFldType == fldINT16) return x >= -32768 && x <= 32767;
      if (f.iFldType == fldUINT16) return x >= 0 && x <= 65535;
      if (f.iFldType == fldINT32) return x >= -2147483648LL && x <= 2147483647LL;
      return x == 0 || x == 1;
    }
    case fldFLOAT: return t == SQLITE_FLOAT;
    case fldZSTRING: {
      if (t != SQLITE_TEXT) return false;
      const unsigned char* p = sqlite3_value_text(v);
      int n = sqlite3_value_bytes(v);
      bool ascii = true;
      for (int i = 0; i < n && ascii; ++i) ascii = p[i] < 0x80;
      std::size_t len = ascii ? static_cast<std::size_t>(n) : Utf8ToAnsi(std::string(reinterpret_cast<const char*>(p), n)).size();
      return static_cast<int>(len) <= f.iUnits1;
    }
    default: return true;
  }
}

// tu_fits(field, value): the value when it goes into the field unchanged, else an error that
// stops the statement.
struct FitFields {
  const FLDDesc* fields;
  int count;
};
void FitsFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* ff = static_cast<const FitFields*>(sqlite3_user_data(ctx));
  int i = sqlite3_value_int(argv[0]);
  if (i < 0 || i >= ff->count || !FitsUnchanged(ff->fields[i], argv[1])) {
    sqlite3_result_error(ctx, "value to convert", -1);
    return;
  }
  sqlite3_result_value(ctx, argv[1]);
}

Int64 FreePages(sqlite3* db) {
  Stmt s;
  return s.Prepare(db, "PRAGMA main.freelist_count") == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 1;
}

// Whether a schema holds a table of that name (compared without regard to case).
bool TableIn(sqlite3* db, const std::string& schema, const std::string& ansiName) {
  Stmt s;
  if (s.Prepare(db, "SELECT 1 FROM " + schema + ".sqlite_master WHERE type='table' AND name=? COLLATE NOCASE") != SQLITE_OK) return false;
  std::string utf = AnsiToUtf8(ansiName);
  sqlite3_bind_text(s, 1, utf.c_str(), -1, SQLITE_TRANSIENT);
  return sqlite3_step(s) == SQLITE_ROW;
}

// What the last rebuild of each session found and did.
std::map<Word, TURebuildOutcome> g_outcomes;

void KeepOutcome(Word session, const TURebuildOutcome& o) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_outcomes[session] = o;
}

std::string OutcomeText(const TURebuildOutcome& o) {
  return IntToStr(o.iRowsRead) + " rows read, " + IntToStr(o.iRowsKept) + " kept, " + IntToStr(o.iRowsProblem) +
         " in the problem table, " + IntToStr(o.iRowsKeyViol) + " key violations, " +
         (o.iRowsUnrecoverable ? "about " : "") + IntToStr(o.iRowsUnrecoverable) + " unrecoverable (" +
         IntToStr(o.iDamagedPages) + " damaged pages)";
}

// Reads every record the table's pages still hold into the backup: the tree is walked page
// by page past its damage, and when upper pages are damaged the leaves that no tree reaches
// any more are taken too when their records have the table's shape. The rows keep their
// rowids; a row found twice is taken once, as the tree has it.
DBIResult RecoverRows(sqlite3* db, const std::string& sqlName, int root, const std::vector<Column>& cols,
                      const std::vector<std::uint32_t>& orphans, const std::string& bkName, Reporter& rep,
                      const std::string& shown, TURebuildOutcome& out) {
  tutil::TablePages pages;
  std::string why;
  if (!pages.Open(db, &why)) return Fail(DBIERR_CORRUPTFILE, why);
  std::string list, marks = "?";
  for (const Column& c : cols) {
    list += ", " + QuoteIdent(c.name);
    marks += ", ?";
  }
  Stmt ins;
  if (int rc = ins.Prepare(db, "INSERT OR IGNORE INTO " + bkName + " (rowid" + list + ") VALUES (" + marks + ")"); rc != SQLITE_OK)
    return FailSqlite(db, rc, DBIERR_WRITEERR);
  int keyCol = RowidColumn(db, sqlName);
  int enc = pages.TextEncoding();
  DBIResult r = DBIERR_NONE;
  Int64 n = 0;
  auto put = [&](std::int64_t rowid, const std::vector<tutil::PageValue>& v) {
    sqlite3_reset(ins);
    sqlite3_bind_int64(ins, 1, rowid);
    for (std::size_t i = 0; i < cols.size(); ++i) {
      if (static_cast<int>(i) == keyCol && (i >= v.size() || v[i].kind == tutil::PageValue::Null)) sqlite3_bind_int64(ins, static_cast<int>(i + 2), rowid);
      else if (i < v.size()) BindPageValue(ins, static_cast<int>(i + 2), v[i], enc);
      else sqlite3_bind_null(ins, static_cast<int>(i + 2));
    }
    int rc = sqlite3_step(ins);
    if (rc != SQLITE_DONE) {
      r = FailSqlite(db, rc, DBIERR_WRITEERR);
      return false;
    }
    if (sqlite3_changes(db) == 1) ++out.iRowsRead;
    if ((++n & 0x3FF) == 0) rep.Send(-1, "Recovering rows of " + shown + ": " + IntToStr(out.iRowsRead), tuRebuild);
    return true;
  };
  tutil::PageWalk w = pages.WalkTable(static_cast<std::uint32_t>(root), put);
  if (r) return r;
  Int64 fromTree = out.iRowsRead;
  if (w.damagedInterior) {
    pages.ReadOrphanLeaves(orphans, cols.size(), put);
    if (r) return r;
  }
  out.bDamaged = w.Damaged();
  out.iDamagedPages = static_cast<Integer>(w.damagedLeaves + w.damagedInterior);
  // The rows of a damaged leaf are counted as the leaves around it hold on average; a bad
  // cell is one row.
  int goodLeaves = std::max(1, w.leaves);
  Int64 perLeaf = w.pages ? (fromTree + goodLeaves - 1) / goodLeaves : 0;
  out.iRowsUnrecoverable = w.badRows + static_cast<Int64>(w.damagedLeaves) * perLeaf;
  if (w.damagedInterior && out.iRowsRead == fromTree) out.iRowsUnrecoverable += std::max<Int64>(perLeaf, 1);
  return DBIERR_NONE;
}

}  // namespace

extern "C" DBIResult TUGetRebuildOutcome(Word hSession, TURebuildOutcome* pOutcome) {
  if (!pOutcome) return Fail(DBIERR_INVALIDPARAM);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_sessions.count(hSession)) return Fail(DBIERR_INVALIDHNDL);
  auto it = g_outcomes.find(hSession);
  *pOutcome = it == g_outcomes.end() ? TURebuildOutcome{} : it->second;
  return DBIERR_NONE;
}

extern "C" DBIResult TURebuildTable(Word hSession, const char* pszTableName, const char* pszDriverType,
                                    const char* pszBackup, const char* pszKeyViol, const char* pszProblem,
                                    CRTblDesc* d) {
  if (!SessionOpen(hSession)) return Fail(DBIERR_INVALIDHNDL);
  KeepOutcome(hSession, {});
  if (!d || d->iFldCount == 0 || !d->pfldDesc || (d->iIdxCount && !d->pidxDesc)) return Fail(DBIERR_INVALIDPARAM, "Table descriptor");
  if (pszDriverType && *pszDriverType && !SameText(pszDriverType, "PALVRIN")) return Fail(DBIERR_NOTSUPPORTED, std::string("Table type: ") + pszDriverType);
  if (!pszBackup || !*pszBackup || !pszKeyViol || !*pszKeyViol || !pszProblem || !*pszProblem)
    return Fail(DBIERR_INVALIDPARAM, "Output table names");
  Where w;
  if (DBIResult r = Locate(pszTableName, w)) return r;
  Output bk, kv, pr;
  if (DBIResult r = Locate(pszBackup, bk.where)) return r;
  if (DBIResult r = Locate(pszKeyViol, kv.where)) return r;
  if (DBIResult r = Locate(pszProblem, pr.where)) return r;
  // The library never writes an output table over the table it rebuilds, nor two outputs
  // over each other.
  for (const Output* o : {&bk, &kv, &pr})
    if (SameTable(o->where, w)) return Fail(DBIERR_INVALIDPARAM, "An output table is the table being rebuilt: " + o->where.table);
  if (SameTable(bk.where, kv.where) || SameTable(bk.where, pr.where) || SameTable(kv.where, pr.where))
    return Fail(DBIERR_INVALIDPARAM, "Two output tables have the same name");
  bool notRolledBack = false;
  const std::string rolledBack = RollBackInterruptedChange(w, &notRolledBack);
  if (notRolledBack) return Fail(DBIERR_FILENOACCESS, rolledBack);
  if (DBIResult r = ProbeTable(w)) return r;

  hDBIDb h = nullptr;
  if (DBIResult r = DbiOpenDatabase(w.folder.c_str(), nullptr, dbiREADWRITE, dbiOPENSHARED, nullptr, &h)) return r;
  if (h->readOnly) {
    DbiCloseDatabase(&h);
    return Fail(DBIERR_TABLEREADONLY, "Table: " + w.table);
  }
  // One connection reads and writes: the rebuild never waits on a reader of its own. Pages
  // the cache cannot hold spill to the file under the write lock the transaction holds.
  sqlite3* db = SqliteOf(h);
  Reporter rep;
  if (!rolledBack.empty()) rep.Send(-1, rolledBack, tuRebuild);
  std::string sqlName;
  int root = 0;
  DBIResult r = DBIERR_NONE;
  bool orphaned = false;
  bool inTx = false;
  std::string shown = pszTableName;
  bool damagedMode = false;
  TURebuildOutcome out{};
  // A rebuild touches every page of the table: a larger cache saves rereading some.
  Exec(db, "PRAGMA cache_size=-16384");
  for (int attempt = 0; attempt < 2; ++attempt) {
  bool retry = false;
  r = DBIERR_NONE;
  orphaned = false;
  out = TURebuildOutcome{};
  do {
    if (!FindTable(db, w.table, &sqlName, &root)) { r = Fail(DBIERR_NOSUCHTABLE, "Table: " + w.table); break; }
    if ((r = AttachOutputs(db, w.file, {&bk, &kv, &pr}))) break;
    if (attempt == 0 && TableIn(db, bk.schema, bk.where.table)) {
      // A table of the backup's name is kept: the backup takes a free name, and says so.
      std::string base = bk.where.table;
      for (int n = 1; n < 10000; ++n) {
        std::string name = base + IntToStr(n);
        if (!TableIn(db, bk.schema, name) && !SameText(name, kv.where.table) && !SameText(name, pr.where.table) &&
            !SameText(name, w.table)) {
          bk.where.table = name;
          break;
        }
      }
      rep.Send(-1, "A table " + base + " exists: the backup is " + bk.where.table, tuRebuild);
    }
    Security oldSecurity = ReadSecurity(db, "main", sqlName);
    if ((r = Exec(db, "BEGIN IMMEDIATE"))) break;
    inTx = true;
    rep.Send(-1, "Saving a backup of " + shown, tuRebuild);
    // 1. The backup: every reachable row of the table as it is, under its declared columns.
    std::vector<Column> cols;
    if (!ReadColumns(db, "main", sqlName, cols)) { r = Fail(DBIERR_CORRUPTFILE, "The declaration of the table cannot be read"); break; }
    std::vector<std::pair<std::string, std::string>> bkCols;
    for (const Column& c : cols) bkCols.push_back({c.name, c.decl});
    // A table whose pages are visibly damaged goes to the page reader at once (damage
    // inside a record is met by the copy, which sends it there then).
    if (!damagedMode) {
      tutil::TablePages pages;
      if (pages.Open(db, nullptr) && !pages.TreeSound(static_cast<std::uint32_t>(root))) damagedMode = true;
    }
    // The leaf pages no tree reaches are taken before anything is written: pages this
    // transaction frees (an earlier backup's) must not pass for them.
    std::vector<std::uint32_t> orphans;
    if (damagedMode) {
      tutil::TablePages pages;
      std::vector<std::uint32_t> roots;
      Stmt m;
      if (m.Prepare(db, "SELECT rootpage FROM main.sqlite_master WHERE rootpage > 0") == SQLITE_OK)
        while (sqlite3_step(m) == SQLITE_ROW) roots.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(m, 0)));
      if (pages.Open(db, nullptr)) orphans = pages.OrphanLeaves(roots);
    }
    if ((r = DropIn(db, bk.schema, bk.where.table))) break;
    std::string bkName = Quoted(bk.schema, AnsiToUtf8(bk.where.table));
    bool renamed = false;
    if (!damagedMode && bk.schema == "main") {
      // An intact table whose backup lives in the same database becomes the backup itself:
      // it is renamed (its secondary indexes dropped, their names being the new table's;
      // the new table's pages take the pages they free), and nothing is copied.
      bool keyDamaged = false;
      if ((r = OrphanDamagedIndexes(db, sqlName, &orphaned, &keyDamaged))) break;
      if (keyDamaged) {
        retry = true;  // the table goes with its key's index: its rows are read from its pages
        break;
      }
      for (const IndexRef& ix : ReadIndexes(db, sqlName))
        if (!ix.primary && (r = Exec(db, "DROP INDEX main." + QuoteIdent(ix.sqlName)))) break;
      if (r) break;
      std::string bkUtf = AnsiToUtf8(bk.where.table);
      if ((r = Exec(db, "ALTER TABLE main." + QuoteIdent(sqlName) + " RENAME TO " + QuoteIdent(bkUtf)))) break;
      DeleteMetadata(db, sqlName);
      Stmt t;
      t.Prepare(db, "INSERT OR REPLACE INTO __dbe_tables (name, tabletype) VALUES (?, 'PALVRIN')");
      sqlite3_bind_text(t, 1, bkUtf.c_str(), -1, SQLITE_TRANSIENT);
      if (int rc = sqlite3_step(t); rc != SQLITE_DONE) { r = FailSqlite(db, rc, DBIERR_WRITEERR); break; }
      renamed = true;
      rep.Send(33, shown, tuRebuild);
    } else {
      if ((r = CreatePlainIn(db, bk.schema, bk.where.table, bkCols))) break;
      if (!damagedMode) {
        // An intact table is copied in one statement; damage met on the way sends the
        // rebuild to the page reader.
        std::string list;
        for (const Column& c : cols) list += ", " + QuoteIdent(c.name);
        rep.Send(0, shown, tuRebuild);
        int rc = sqlite3_exec(db, ("INSERT INTO " + bkName + " (rowid" + list + ") SELECT rowid" + list + " FROM main." +
                                   QuoteIdent(sqlName) + " ORDER BY rowid").c_str(),
                              nullptr, nullptr, nullptr);
        if ((rc & 0xFF) == SQLITE_CORRUPT) {
          retry = true;
          break;
        }
        if (rc != SQLITE_OK) { r = FailSqlite(db, rc, DBIERR_WRITEERR); break; }
      } else {
        if (WithoutRowid(db, sqlName)) { r = Fail(DBIERR_CORRUPTFILE, "The table's pages are damaged"); break; }
        if ((r = RecoverRows(db, sqlName, root, cols, orphans, bkName, rep, shown, out))) break;
        // Nothing readable: the table stays as it is (its pages may yet be read otherwise).
        if (out.iRowsRead == 0) {
          r = Fail(DBIERR_CORRUPTFILE, "No row of " + w.table + " can be read from its pages; nothing was changed");
          break;
        }
      }
      rep.Send(33, shown, tuRebuild);
    }
    // 2. The table is dropped and made anew from the descriptor. A table (or index) whose
    //    pages are damaged is taken out of the schema instead of being walked, and the file
    //    is compacted afterwards, which leaves its pages behind.
    if (!renamed) {
      if (damagedMode) {
        if ((r = OrphanSchemaEntries(db, "tbl_name", sqlName))) break;
        orphaned = true;
        DeleteMetadata(db, sqlName);
      } else {
        bool keyDamaged = false;
        if ((r = OrphanDamagedIndexes(db, sqlName, &orphaned, &keyDamaged))) break;
        if (keyDamaged) {
          if ((r = OrphanSchemaEntries(db, "tbl_name", sqlName))) break;
          orphaned = true;
          DeleteMetadata(db, sqlName);
        } else if ((r = DropIn(db, "main", w.table))) {
          break;
        }
      }
    }
    std::vector<FieldSpec> fields;
    for (Word i = 0; i < d->iFldCount; ++i) fields.push_back(SpecOf(d->pfldDesc[i]));
    std::vector<IndexSpec> idx;
    for (Word i = 0; i < d->iIdxCount; ++i) {
      const IDXDesc& x = d->pidxDesc[i];
      IndexSpec s;
      s.name = x.szName;
      s.primary = x.bPrimary;
      s.unique = x.bUnique;
      s.descending = x.bDescending;
      for (Word k = 0; k < x.iFldsInKey && k < DBIMAXFLDSINKEY; ++k) {
        Word fno = x.aiKeyFld[k];
        if (fno < 1 || fno > d->iFldCount) { r = Fail(DBIERR_INVALIDPARAM, "Index field number"); break; }
        if (!s.fields.empty()) s.fields += ";";
        s.fields += d->pfldDesc[fno - 1].szName;
      }
      if (r) break;
      idx.push_back(s);
    }
    if (r) break;
    // Unique indexes come with the table, so that their violations are caught row by row;
    // the others are built after the copy, in one pass each.
    std::vector<IndexSpec> later;
    {
      std::vector<IndexSpec> now;
      for (const IndexSpec& x : idx) (x.primary || x.unique ? now : later).push_back(x);
      idx.swap(now);
    }
    if ((r = CreateTable(h, Utf8ToAnsi(sqlName) + ".DB", fields, idx))) break;
    {
      // The new table is protected as its descriptor says; the backup as the table was.
      Security now;
      if (d->bProtected) now.master = std::string(d->szPasswordHash, strnlen(d->szPasswordHash, sizeof d->szPasswordHash));
      for (Word i = 0; i < d->iSecRecCount && d->psecDesc; ++i)
        now.aux.emplace_back(d->psecDesc[i].szPasswordHash, strnlen(d->psecDesc[i].szPasswordHash, sizeof d->psecDesc[i].szPasswordHash));
      if (!now.master.empty() || !now.aux.empty())
        if ((r = WriteSecurity(db, "main", sqlName, now))) break;
      if (!oldSecurity.master.empty() || !oldSecurity.aux.empty())
        if ((r = WriteSecurity(db, bk.schema, AnsiToUtf8(bk.where.table), oldSecurity))) break;
    }
    // 3. Rows copied from the backup: key violations and values the new fields cannot hold
    //    go to their tables.
    std::vector<int> srcCol(fields.size(), -1);
    for (std::size_t i = 0; i < fields.size(); ++i)
      for (std::size_t j = 0; j < cols.size(); ++j)
        if (AnsiCompareText(fields[i].name, Utf8ToAnsi(cols[j].name)) == 0) srcCol[i] = static_cast<int>(j);
    std::string newCols, marks;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      newCols += (i ? ", " : "") + QuoteIdent(AnsiToUtf8(fields[i].name));
      marks += i ? ", ?" : "?";
    }
    Stmt ins, src;
    if (int rc = ins.Prepare(db, "INSERT INTO " + QuoteIdent(sqlName) + " (" + newCols + ") VALUES (" + marks + ")"); rc != SQLITE_OK) {
      r = FailSqlite(db, rc, DBIERR_WRITEERR);
      break;
    }
    if (int rc = src.Prepare(db, "SELECT rowid, * FROM " + bkName + " ORDER BY rowid"); rc != SQLITE_OK) {
      r = FailSqlite(db, rc, DBIERR_READERR);
      break;
    }
    bool kvMade = false, prMade = false;
    Stmt kvIns, prIns;
    auto divert = [&](Output& o, bool& made, Stmt& st) -> DBIResult {
      if (!made) {
        if (DBIResult e = DropIn(db, o.schema, o.where.table)) return e;
        if (DBIResult e = CreatePlainIn(db, o.schema, o.where.table, bkCols)) return e;
        std::string list, q;
        for (std::size_t j = 0; j < cols.size(); ++j) {
          list += (j ? ", " : "") + QuoteIdent(cols[j].name);
          q += j ? ", ?" : "?";
        }
        if (int rc = st.Prepare(db, "INSERT INTO " + Quoted(o.schema, AnsiToUtf8(o.where.table)) + " (" + list + ") VALUES (" + q + ")");
            rc != SQLITE_OK)
          return FailSqlite(db, rc, DBIERR_WRITEERR);
        made = true;
      }
      sqlite3_reset(st);
      for (std::size_t j = 0; j < cols.size(); ++j) sqlite3_bind_value(st, static_cast<int>(j + 1), sqlite3_column_value(src, static_cast<int>(j + 1)));
      int rc = sqlite3_step(st);
      return rc == SQLITE_DONE ? DBIERR_NONE : FailSqlite(db, rc, DBIERR_WRITEERR);
    };
    Int64 maxId = MaxRowid(db, bkName), n = 0, copied = 0;
    int rc = SQLITE_DONE;
    // The rows whose every value goes over unchanged are copied in one statement. The first
    // value that needs converting or diverting, or a key violation, undoes it: the copy is
    // then made row by row from the start, as it would have been.
    bool bulk = false, damageMet = false;
    {
      FitFields ff{d->pfldDesc, static_cast<int>(fields.size())};
      std::string sel;
      for (std::size_t i = 0; i < fields.size(); ++i)
        sel += (i ? ", " : "") + (srcCol[i] >= 0 ? "tu_fits(" + IntToStr(static_cast<int>(i)) + ", " + QuoteIdent(cols[srcCol[i]].name) + ")"
                                                 : std::string("NULL"));
      if (sqlite3_create_function(db, "tu_fits", 2, SQLITE_UTF8, &ff, &FitsFunction, nullptr, nullptr) == SQLITE_OK &&
          Exec(db, "SAVEPOINT tu_bulk") == DBIERR_NONE) {
        int brc = sqlite3_exec(db, ("INSERT INTO " + QuoteIdent(sqlName) + " (" + newCols + ") SELECT " + sel + " FROM " + bkName +
                                    " ORDER BY rowid").c_str(),
                               nullptr, nullptr, nullptr);
        if (brc == SQLITE_OK) {
          copied = out.iRowsKept = sqlite3_changes64(db);
          bulk = true;
          Exec(db, "RELEASE tu_bulk");
        } else if ((brc & 0xFF) == SQLITE_CORRUPT) {
          damageMet = true;  // the transaction is rolled back whole below
        } else {
          Exec(db, "ROLLBACK TO tu_bulk");
          Exec(db, "RELEASE tu_bulk");
        }
      }
      sqlite3_create_function(db, "tu_fits", 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
      ClearError();
    }
    if (damageMet) {
      // Damage met while copying (a table renamed into the backup): again, through its pages.
      if (damagedMode) r = Fail(DBIERR_CORRUPTFILE, "The backup of the rows cannot be read");
      else retry = true;
      break;
    }
    while (!bulk && (rc = sqlite3_step(src)) == SQLITE_ROW) {
      ++copied;
      sqlite3_reset(ins);
      sqlite3_clear_bindings(ins);
      bool fits = true;
      for (std::size_t i = 0; i < fields.size() && fits; ++i)
        if (srcCol[i] >= 0) fits = BindConverted(ins, static_cast<int>(i + 1), d->pfldDesc[i], src, srcCol[i] + 1);
      if (!fits) {
        if ((r = divert(pr, prMade, prIns))) break;
        ++out.iRowsProblem;
      } else if (int irc = sqlite3_step(ins); irc != SQLITE_DONE) {
        int ext = sqlite3_extended_errcode(db);
        if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE) {
          r = divert(kv, kvMade, kvIns);
          ++out.iRowsKeyViol;
        } else if ((irc & 0xFF) == SQLITE_CONSTRAINT) {
          r = divert(pr, prMade, prIns);
          ++out.iRowsProblem;
        } else {
          r = FailSqlite(db, irc, DBIERR_WRITEERR);
        }
        if (r) break;
      } else {
        ++out.iRowsKept;
      }
      if ((++n & 0x3FF) == 0) rep.Step(maxId + 2 * sqlite3_column_int64(src, 0), maxId * 3, shown, tuRebuild);
    }
    if (r) break;
    if ((rc & 0xFF) == SQLITE_CORRUPT && !damagedMode) {
      // Damage met while copying (a table renamed into the backup): again, through its pages.
      retry = true;
      break;
    }
    if (rc != SQLITE_DONE) { r = FailSqlite(db, rc, DBIERR_READERR); break; }
    if (!damagedMode) out.iRowsRead = copied;
    src.Prepare(db, "SELECT 1");
    ins.Prepare(db, "SELECT 1");
    kvIns.Prepare(db, "SELECT 1");
    prIns.Prepare(db, "SELECT 1");
    for (const IndexSpec& x : later)
      if ((r = AddIndex(h, Utf8ToAnsi(sqlName) + ".DB", x))) break;
    if (r) break;
    if ((r = Exec(db, "COMMIT"))) break;
    inTx = false;
    rep.Send(100, shown, tuRebuild);
  } while (false);
  // A full disk or an I/O error may already have ended the transaction; a second rollback
  // would only replace the cause with "no transaction is active".
  if (inTx && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  inTx = false;
  DetachAll(db);
  if (!retry) break;
  damagedMode = true;  // the table has damaged pages: again, reading them one by one
  }
  // Packing compacts the free pages; a rebuild whose new pages took them all leaves none.
  if (!r && (orphaned || (d->bPack && FreePages(db) > 0))) {
    // The rebuild stands whether or not the file can be packed: damage in another table of
    // the file stops a pack, which then leaves free or unused pages behind, nothing else.
    rep.Send(-1, "Packing " + shown, tuRebuild);
    int rc = sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
    rep.Send(-1, rc == SQLITE_OK ? "Packed " + shown : "Not packed: " + Utf8ToAnsi(sqlite3_errmsg(db)), tuRebuild);
  }
  DbiCloseDatabase(&h);
  std::strncpy(out.szBackupName, bk.where.table.c_str(), DBIMAXTBLNAMELEN);
  if (r) {
    // Nothing of a failed rebuild was committed: the table is as it was, and the outcome
    // says so rather than counting rows that were rolled back.
    out.iRowsKept = out.iRowsProblem = out.iRowsKeyViol = out.iRowsUnrecoverable = 0;
    KeepOutcome(hSession, out);
    return r;
  }
  KeepOutcome(hSession, out);
  rep.Send(-1, OutcomeText(out), tuRebuild);
  // Rows lost with damaged pages: the rebuild keeps what could be read, and says so.
  if (out.iRowsUnrecoverable) return Fail(DBIERR_CORRUPTFILE, "The table was rebuilt from the rows its damaged pages still held: " + OutcomeText(out));
  ClearError();
  return DBIERR_NONE;
}
