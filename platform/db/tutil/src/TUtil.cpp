// The table-utility library: sessions, table properties and descriptors, verify and rebuild.
// It works on the engine's SQLite files directly (sqlite3) and uses the engine for its
// schema conventions (declared types, the metadata tables, table creation).
#include <tutil/TUtil.h>

#include "TablePages.h"

#include "EngineInternal.h"
#include "Schema.h"

#include <db/TableFiles.h>
#include <rtl/CodePage.h>
#include <rtl/Files.h>
#include <rtl/Paths.h>
#include <rtl/Strings.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace db::detail;

namespace {

// ---- Sessions ------------------------------------------------------------------------------

std::mutex g_mutex;
std::set<Word> g_sessions;
Word g_nextSession = 1;

bool SessionOpen(Word h) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_sessions.count(h) != 0;
}

// ---- Progress ------------------------------------------------------------------------------

// Holds the registered progress callback for the length of a call; the engine's own reports
// are withheld meanwhile (the callback is unregistered) so that they never write the buffer.
class Reporter {
public:
  Reporter() {
    have_ = DbiGetCallBack(nullptr, cbGENPROGRESS, &client_, &len_, &buf_, &fn_) == DBIERR_NONE && fn_;
    if (have_) DbiRegisterCallBack(nullptr, cbGENPROGRESS, 0, 0, nullptr, nullptr);
    ClearError();
  }
  ~Reporter() {
    if (have_) DbiRegisterCallBack(nullptr, cbGENPROGRESS, client_, len_, buf_, fn_);
  }
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  void Send(int percent, const std::string& text, Byte phase, Byte index = 0, Byte count = 0) {
    if (!have_) return;
    Byte local[TU_PROGRESS_SIZE];
    Byte* b = (buf_ && len_ >= TU_PROGRESS_SIZE) ? static_cast<Byte*>(buf_) : local;
    std::memset(b, 0, TU_PROGRESS_SIZE);
    SmallInt p = static_cast<SmallInt>(percent);
    std::memcpy(b + TU_OFS_PERCENT, &p, 2);
    std::memcpy(b + TU_OFS_TEXT, text.data(), std::min(text.size(), TU_TEXT_LEN - 1));
    b[TU_OFS_PHASE] = phase;
    b[TU_OFS_INDEX] = index;
    b[TU_OFS_INDEXES] = count;
    fn_(cbGENPROGRESS, client_, b);
  }

  // Reports a percentage only when it changed since the last report of the phase.
  void Step(Int64 done, Int64 total, const std::string& text, Byte phase, Byte index = 0, Byte count = 0) {
    int pct = total > 0 ? static_cast<int>(std::min<Int64>(100, done * 100 / total)) : 100;
    if (phase == lastPhase_ && pct == lastPct_ && index == lastIndex_) return;
    lastPhase_ = phase;
    lastPct_ = pct;
    lastIndex_ = index;
    Send(pct, text, phase, index, count);
  }

private:
  bool have_ = false;
  std::uintptr_t client_ = 0;
  Word len_ = 0;
  void* buf_ = nullptr;
  pfDBICallBack fn_ = nullptr;
  int lastPhase_ = -1, lastPct_ = -1, lastIndex_ = -1;
};

// ---- Locating tables -----------------------------------------------------------------------

struct Where {
  std::string folder;
  std::string table;   // Windows-1252
  std::string file;    // the database file (platform name)
};

DBIResult Locate(const char* name, Where& w) {
  TTableFileName parts;
  if (!name || !SplitTableFileName(name, parts)) return Fail(DBIERR_INVALIDPARAM, std::string("Table: ") + (name ? name : ""));
  w.folder = parts.Folder;
  w.table = parts.Table;
  char file[DBIMAXPATHLEN * 4];
  if (DBIResult r = DbiGetDatabaseFile(w.folder.c_str(), file, sizeof file)) return r;
  w.file = file;
  return DBIERR_NONE;
}

bool SameTable(const Where& a, const Where& b) {
  return ExpandFileName(ToSystemPath(a.file)) == ExpandFileName(ToSystemPath(b.file)) &&
         AnsiCompareText(a.table, b.table) == 0;
}

// A connection of our own to a table's database file, which must exist.
class Conn {
public:
  ~Conn() {
    if (db_) sqlite3_close_v2(db_);
  }
  DBIResult Open(const std::string& file, bool readOnly) {
    std::string sys = ToSystemPath(file);
    if (!FileExists(file)) return Fail(DBIERR_NOSUCHTABLE, "Database: " + file);
    int rc = sqlite3_open_v2(sys.c_str(), &db_, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) return FailSqlite(db_, rc, DBIERR_FILENOACCESS);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    RegisterCollation(db_);
    // A file that is no database at all is refused before anything else.
    Stmt s;
    rc = s.Prepare(db_, "SELECT count(*) FROM sqlite_master");
    if (rc == SQLITE_OK) rc = sqlite3_step(s) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db_);
    if ((rc & 0xFF) == SQLITE_NOTADB)
      return Fail(DBIERR_CORRUPTFILE, "The database file is damaged: its header cannot be read (" + Utf8ToAnsi(sqlite3_errmsg(db_)) + ")");
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
      return Fail(DBIERR_FILELOCKED, "The database is locked by another program (" + Utf8ToAnsi(sqlite3_errmsg(db_)) + ")");
    schemaOk_ = rc == SQLITE_OK;
    return DBIERR_NONE;
  }
  sqlite3* get() const { return db_; }
  bool SchemaReadable() const { return schemaOk_; }

private:
  sqlite3* db_ = nullptr;
  bool schemaOk_ = false;
};

// The table's own spelling in the schema (UTF-8) and its root page; false when missing.
bool FindTable(sqlite3* db, const std::string& ansiName, std::string* sqlName, int* rootPage) {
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
  if (!FileExists(w.file)) return Fail(DBIERR_NOSUCHTABLE, "Table not found: " + w.table + " (no database in " + w.folder + ")");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(ToSystemPath(w.file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  DBIResult r = DBIERR_NONE;
  if (rc != SQLITE_OK) {
    r = Fail(DBIERR_FILENOACCESS, "The database file cannot be opened: " + Utf8ToAnsi(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
  } else {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    Stmt s;
    rc = s.Prepare(db, "SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE");
    if (rc == SQLITE_OK) {
      std::string utf = AnsiToUtf8(w.table);
      sqlite3_bind_text(s, 1, utf.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(s);
    }
    std::string msg = Utf8ToAnsi(sqlite3_errmsg(db));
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
  sqlite3_close_v2(db);
  return r;
}

struct Column {
  std::string name;  // UTF-8
  std::string decl;
  FLDDesc desc{};
};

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
  return rc == SQLITE_DONE && !cols.empty();
}

std::string Quoted(const std::string& schema, const std::string& name) { return schema + "." + QuoteIdent(name); }

DBIResult Exec(sqlite3* db, const std::string& sql) {
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? DBIERR_NONE : FailSqlite(db, rc, DBIERR_WRITEERR);
}

// A stored value as the type checks see it.
struct StoredValue {
  int type = SQLITE_NULL;
  Int64 i = 0;
  std::string_view text;  // SQLITE_TEXT: the UTF-8 bytes
};

StoredValue ColumnValue(sqlite3_stmt* s, int col) {
  StoredValue v;
  v.type = sqlite3_column_type(s, col);
  if (v.type == SQLITE_INTEGER) v.i = sqlite3_column_int64(s, col);
  if (v.type == SQLITE_TEXT)
    v.text = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, col)), static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
  return v;
}

StoredValue PageColumnValue(const tutil::PageValue& p) {
  StoredValue v;
  switch (p.kind) {
    case tutil::PageValue::Null: v.type = SQLITE_NULL; break;
    case tutil::PageValue::Integer: v.type = SQLITE_INTEGER; v.i = p.i; break;
    case tutil::PageValue::Real: v.type = SQLITE_FLOAT; break;
    case tutil::PageValue::Text: v.type = SQLITE_TEXT; v.text = std::string_view(reinterpret_cast<const char*>(p.data), p.size); break;
    case tutil::PageValue::Blob: v.type = SQLITE_BLOB; break;
  }
  return v;
}

// Whether a stored value suits the field's kind.
bool ValueFits(const FLDDesc& f, const StoredValue& v) {
  int t = v.type;
  if (t == SQLITE_NULL) return true;
  switch (f.iFldType) {
    case fldINT16: case fldUINT16: case fldINT32: case fldBOOL: {
      if (t == SQLITE_INTEGER) {
        if (f.iFldType == fldINT16) return v.i >= -32768 && v.i <= 32767;
        if (f.iFldType == fldUINT16) return v.i >= 0 && v.i <= 65535;
        if (f.iFldType == fldINT32) return v.i >= -2147483648LL && v.i <= 2147483647LL;
        return true;
      }
      return false;
    }
    case fldFLOAT: case fldBCD: return t == SQLITE_INTEGER || t == SQLITE_FLOAT || (f.iFldType == fldBCD && t == SQLITE_TEXT);
    case fldDATE: case fldTIME: case fldTIMESTAMP: {
      if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return true;
      if (t != SQLITE_TEXT) return false;
      std::string txt(v.text);
      int a, b, c;
      return std::sscanf(txt.c_str(), "%d%*[-:]%d%*[-:]%d", &a, &b, &c) == 3;
    }
    case fldZSTRING: {
      if (t == SQLITE_BLOB) return false;
      if (t != SQLITE_TEXT) return true;
      return static_cast<int>(Utf8ToAnsi(std::string(v.text)).size()) <= f.iUnits1;
    }
    default: return true;
  }
}

// The column that stands for the rowid (a single INTEGER primary key), -1 when none: its
// value is the rowid, the record holds NULL in its place.
int RowidColumn(sqlite3* db, const std::string& table) {
  Stmt s;
  if (s.Prepare(db, "SELECT cid, type, pk FROM main.pragma_table_info(?)") != SQLITE_OK) return -1;
  sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  int col = -1, keys = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    if (sqlite3_column_int(s, 2) == 0) continue;
    ++keys;
    const unsigned char* t = sqlite3_column_text(s, 1);
    if (t && SameText(reinterpret_cast<const char*>(t), "INTEGER")) col = sqlite3_column_int(s, 0);
  }
  return keys == 1 ? col : -1;
}

Int64 MaxRowid(sqlite3* db, const std::string& from) {
  Stmt s;
  if (s.Prepare(db, "SELECT max(rowid) FROM " + from) != SQLITE_OK || sqlite3_step(s) != SQLITE_ROW) return INT64_MAX / 2;
  return sqlite3_column_int64(s, 0);
}

// The table's indexes as the engine sees them: the primary key first, then the others.
struct IndexRef {
  std::string engineName;  // "" for the primary index
  std::string sqlName;
  bool primary = false;
  int rootPage = 0;
  bool outOfDate = false;
};

std::vector<IndexRef> ReadIndexes(sqlite3* db, const std::string& table) {
  std::vector<IndexRef> out;
  Stmt s;
  if (s.Prepare(db, "SELECT l.name, l.origin, m.rootpage FROM pragma_index_list(?) l LEFT JOIN sqlite_master m ON m.name = l.name ORDER BY l.name") != SQLITE_OK)
    return out;
  sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  std::string prefix = table + "$";
  while (sqlite3_step(s) == SQLITE_ROW) {
    IndexRef r;
    r.sqlName = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    r.primary = std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), "pk") == 0;
    r.rootPage = sqlite3_column_int(s, 2);
    if (!r.primary) r.engineName = Utf8ToAnsi(r.sqlName.rfind(prefix, 0) == 0 ? r.sqlName.substr(prefix.size()) : r.sqlName);
    Stmt od;
    if (od.Prepare(db, "SELECT outofdate FROM __dbe_indexes WHERE name=?") == SQLITE_OK) {
      sqlite3_bind_text(od, 1, r.sqlName.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(od) == SQLITE_ROW) r.outOfDate = sqlite3_column_int(od, 0) != 0;
    }
    if (r.primary) out.insert(out.begin(), r);
    else out.push_back(r);
  }
  return out;
}

bool KnownType(const std::string& t) {
  return SameText(t, "PALVRIN") || SameText(t, "KESTROW") || SameText(t, "ASCIIDRV") || SameText(t, "STANDARD");
}

// ---- Passwords ------------------------------------------------------------------------------
// A protected table's passwords are kept in __dbe_security as salted scrypt hashes,
// "scrypt$N$r$p$<salt hex>$<hash hex>"; the passwords themselves are never stored.

struct Security {
  std::string master;
  std::vector<std::string> aux;
};

Security ReadSecurity(sqlite3* db, const std::string& schema, const std::string& table) {
  Security out;
  Stmt s;
  if (s.Prepare(db, "SELECT kind, hash FROM " + schema + ".__dbe_security WHERE tablename=? ORDER BY rowid") != SQLITE_OK)
    return out;
  sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(s) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(s, 0);
    const unsigned char* h = sqlite3_column_text(s, 1);
    if (!k || !h) continue;
    std::string hash = reinterpret_cast<const char*>(h);
    if (std::strcmp(reinterpret_cast<const char*>(k), "master") == 0) out.master = hash;
    else out.aux.push_back(hash);
  }
  return out;
}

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
    sqlite3_reset(ins);
    sqlite3_bind_text(ins, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, kind, -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 3, hash.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(ins);
    return rc == SQLITE_DONE ? DBIERR_NONE : FailSqlite(db, rc, DBIERR_WRITEERR);
  };
  if (!sec.master.empty())
    if (DBIResult r = put("master", sec.master)) return r;
  for (const std::string& a : sec.aux)
    if (!a.empty())
      if (DBIResult r = put("aux", a)) return r;
  return DBIERR_NONE;
}

bool FromHex(const std::string& hex, std::vector<unsigned char>& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      char c = hex[i + k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out.push_back(static_cast<unsigned char>(v));
  }
  return true;
}

// Whether a password matches a stored hash; a malformed hash matches nothing.
bool PasswordMatches(const std::string& stored, const char* password) {
  if (!password) return false;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= stored.size()) {
    std::size_t d = stored.find('$', start);
    if (d == std::string::npos) d = stored.size();
    parts.push_back(stored.substr(start, d - start));
    start = d + 1;
  }
  if (parts.size() != 6 || parts[0] != "scrypt") return false;
  Int64 n = 0, r = 0, p = 0;
  if (!TryStrToInt64(parts[1], n) || !TryStrToInt64(parts[2], r) || !TryStrToInt64(parts[3], p)) return false;
  // Bounds keep a damaged or hostile entry from asking for unbounded work or memory.
  if (n < 2 || n > (1 << 20) || (n & (n - 1)) || r < 1 || r > 32 || p < 1 || p > 16) return false;
  std::vector<unsigned char> salt, hash;
  if (!FromHex(parts[4], salt) || !FromHex(parts[5], hash) || salt.empty() || hash.size() < 16 || hash.size() > 64)
    return false;
  std::vector<unsigned char> got(hash.size());
  if (EVP_PBE_scrypt(password, std::strlen(password), salt.data(), salt.size(), static_cast<uint64_t>(n),
                     static_cast<uint64_t>(r), static_cast<uint64_t>(p), 1ull << 30, got.data(), got.size()) != 1)
    return false;
  bool same = CRYPTO_memcmp(got.data(), hash.data(), hash.size()) == 0;
  OPENSSL_cleanse(got.data(), got.size());
  return same;
}

// ---- Output tables ----------------------------------------------------------------------

// A table written by the library (error, backup, key-violation and problem tables) in the
// schema of its database on the rebuild's connection.
struct Output {
  Where where;
  std::string schema;   // "main" or the name it is attached under
};

DBIResult EnsureMetaIn(sqlite3* db, const std::string& schema) {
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
  std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_reset(s);
  if (DBIResult r = Exec(db, "DROP TABLE " + Quoted(schema, name))) return r;
  if (DBIResult r = EnsureMetaIn(db, schema)) return r;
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
  std::string utf = AnsiToUtf8(ansiName);
  std::string list;
  for (auto& c : cols) {
    if (!list.empty()) list += ", ";
    list += QuoteIdent(c.first) + " " + c.second;
  }
  if (DBIResult r = EnsureMetaIn(db, schema)) return r;
  if (DBIResult r = Exec(db, "CREATE TABLE " + Quoted(schema, utf) + " (" + list + ")")) return r;
  Stmt s;
  s.Prepare(db, "INSERT OR REPLACE INTO " + schema + ".__dbe_tables (name, tabletype) VALUES (?, 'PALVRIN')");
  sqlite3_bind_text(s, 1, utf.c_str(), -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(s);
  return rc == SQLITE_DONE ? DBIERR_NONE : FailSqlite(db, rc, DBIERR_WRITEERR);
}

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

// ---- Verify ---------------------------------------------------------------------------------

struct Finding {
  std::string phase;
  int level;
  std::string object;
  std::string problem;
  Int64 record;
};

const char* PhaseName(int phase) {
  static const char* kNames[] = {"Header", "Primary index", "Data", "Index header", "Index", "Index data", "Integrity", "Table name"};
  return phase >= 0 && phase < 8 ? kNames[phase] : "Rebuild";
}

DBIResult WriteErrorTable(const char* errName, const Where& verified, Integer options, const std::vector<Finding>& findings) {
  Where ew;
  if (DBIResult r = Locate(errName, ew)) return r;
  if (SameTable(ew, verified)) return Fail(DBIERR_INVALIDPARAM, "The error table is the table being verified");
  if (!DirectoryExists(ew.folder)) return Fail(DBIERR_DIRNOACCESS, "Path: " + ew.folder);
  hDBIDb h = nullptr;
  if (DBIResult r = DbiOpenDatabase(ew.folder.c_str(), nullptr, dbiREADWRITE, dbiOPENSHARED, nullptr, &h)) return r;
  sqlite3* db = SqliteOf(h);
  DBIResult r = Exec(db, "BEGIN IMMEDIATE");
  std::string sqlName;
  int root = 0;
  bool exists = !r && FindTable(db, ew.table, &sqlName, &root);
  if (!r && exists && !(options & TU_APPEND_ERRORS)) {
    r = DropIn(db, "main", ew.table);
    exists = false;
  }
  if (!r && !exists) {
    r = CreatePlainIn(db, "main", ew.table,
                      {{"Phase", "VARCHAR(24)"}, {"Severity", "SMALLINT"}, {"Object", "VARCHAR(64)"},
                       {"Problem", "VARCHAR(240)"}, {"RecordNo", "INTEGER"}});
    sqlName = AnsiToUtf8(ew.table);
  }
  if (!r) {
    Stmt ins;
    if (int rc = ins.Prepare(db, "INSERT INTO " + QuoteIdent(sqlName) + " (\"Phase\", \"Severity\", \"Object\", \"Problem\", \"RecordNo\") VALUES (?, ?, ?, ?, ?)");
        rc != SQLITE_OK) {
      r = FailSqlite(db, rc, DBIERR_WRITEERR);
    } else {
      for (const Finding& f : findings) {
        sqlite3_reset(ins);
        std::string o = AnsiToUtf8(f.object.substr(0, 64)), p = AnsiToUtf8(f.problem.substr(0, 240));
        sqlite3_bind_text(ins, 1, f.phase.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 2, f.level);
        sqlite3_bind_text(ins, 3, o.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, p.c_str(), -1, SQLITE_TRANSIENT);
        if (f.record > 0) sqlite3_bind_int64(ins, 5, f.record);
        else sqlite3_bind_null(ins, 5);
        if (int rc = sqlite3_step(ins); rc != SQLITE_DONE) {
          r = FailSqlite(db, rc, DBIERR_WRITEERR);
          break;
        }
      }
    }
  }
  Exec(db, r ? "ROLLBACK" : "COMMIT");
  DbiCloseDatabase(&h);
  return r;
}

// Sorts integrity-check messages into those about the table, each of its indexes, and the
// file's own structures. The table's own trees are checked on their own (a damaged page of
// another table stops a whole-file check before it reaches them); the whole file is checked
// for its free list and page use, where a message about another table's pages is that
// table's business.
struct Integrity {
  std::vector<std::string> table;
  std::map<std::string, std::vector<std::string>> index;  // by SQLite index name
  std::vector<std::string> file;     // the file's own structures (free pages, page use)
  bool otherDamaged = false;         // another table's pages are damaged
};

std::vector<std::string> IntegrityLines(sqlite3* db, const std::string& sql, int* rcOut) {
  std::vector<std::string> lines;
  Stmt s;
  int rc = s.Prepare(db, sql);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      // A row may hold several lines (the first carries a "*** in database" heading).
      const unsigned char* t = sqlite3_column_text(s, 0);
      std::string text = t ? reinterpret_cast<const char*>(t) : "";
      if (text == "ok") continue;
      std::size_t start = 0;
      while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        if (nl > start && text.compare(start, 3, "***") != 0) lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
      }
    }
  }
  *rcOut = rc;
  return lines;
}

// The page a message is about ("Page N: ...", "Tree R page N ...", "On tree page N ..."),
// 0 when none; *tree gets the tree's root when the message names it.
std::uint32_t MessagePage(const std::string& msg, std::uint32_t* tree) {
  unsigned a = 0, b = 0;
  *tree = 0;
  if (std::sscanf(msg.c_str(), "Tree %u page %u", &a, &b) == 2) {
    *tree = a;
    return b;
  }
  if (std::sscanf(msg.c_str(), "On tree page %u", &a) == 1) return a;
  if (std::sscanf(msg.c_str(), "Page %u", &a) == 1 && msg.find("never used") == std::string::npos &&
      msg.find("reference") == std::string::npos)
    return a;
  return 0;
}

bool IsFileMessage(const std::string& msg) {
  return msg.rfind("Freelist", 0) == 0 || msg.find("never used") != std::string::npos ||
         msg.find("2nd reference") != std::string::npos || msg.find("invalid page number") != std::string::npos;
}

Integrity CheckIntegrity(sqlite3* db, const std::string& table, int tableRoot, const std::vector<IndexRef>& indexes) {
  Integrity out;
  // The whole file first: an intact file costs one check.
  int rc = 0;
  std::vector<std::string> whole = IntegrityLines(db, "PRAGMA main.integrity_check(1000)", &rc);
  bool finished = rc == SQLITE_DONE || rc == SQLITE_OK;
  if (whole.empty() && finished) return out;

  std::map<std::uint32_t, std::string> ours;  // root page -> owner ("" the table)
  ours[static_cast<std::uint32_t>(tableRoot)] = "";
  for (const IndexRef& ix : indexes) ours[static_cast<std::uint32_t>(ix.rootPage)] = ix.sqlName;
  std::vector<std::uint32_t> roots{1};
  {
    Stmt m;
    if (m.Prepare(db, "SELECT rootpage FROM sqlite_master WHERE rootpage > 0") == SQLITE_OK)
      while (sqlite3_step(m) == SQLITE_ROW) roots.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(m, 0)));
  }
  tutil::TablePages pages;
  std::vector<std::uint32_t> owner;
  if (pages.Open(db, nullptr)) owner = pages.PageOwners(roots);
  auto ownerOf = [&](const std::string& msg, bool* known) -> std::uint32_t {
    std::uint32_t tree = 0, page = MessagePage(msg, &tree);
    *known = tree || (page && page < owner.size() && owner[page]);
    if (tree) return tree;
    return page && page < owner.size() ? owner[page] : 0;
  };
  auto indexNamed = [&](const std::string& msg) -> std::string {
    for (const IndexRef& ix : indexes)
      if (msg.find(" index " + ix.sqlName) != std::string::npos || msg.find("index " + ix.sqlName) == 0) return ix.sqlName;
    return "";
  };
  // A message about one of our trees goes to the table or the index; false when it is about
  // another object of the file.
  auto sortOurs = [&](const std::string& msg, bool onlyOurs) {
    bool known = false;
    std::uint32_t root = ownerOf(msg, &known);
    auto it = ours.find(root);
    std::string ix = it != ours.end() ? it->second : indexNamed(msg);
    bool mine = it != ours.end() || !ix.empty() || onlyOurs || msg.find(" in " + table) != std::string::npos;
    if (!mine) return false;
    std::string a = Utf8ToAnsi(msg);
    if (ix.empty()) out.table.push_back(a);
    else out.index[ix].push_back(a);
    return true;
  };

  for (const std::string& msg : whole) {
    if (IsFileMessage(msg)) out.file.push_back(Utf8ToAnsi(msg));
    else if (!sortOurs(msg, false)) out.otherDamaged = true;
  }
  if (finished && !out.otherDamaged) return out;

  // The whole-file check stopped at damage, or met another table's: the table's own trees
  // are checked on their own, so that none of theirs is missed.
  out.table.clear();
  out.index.clear();
  std::string quoted = "'";
  for (char ch : table) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
  quoted += "'";
  for (const std::string& msg : IntegrityLines(db, "PRAGMA main.integrity_check(" + quoted + ")", &rc))
    if (!IsFileMessage(msg)) sortOurs(msg, true);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE && rc != SQLITE_OK) out.table.push_back(Utf8ToAnsi(sqlite3_errmsg(db)));
  return out;
}

// The start of a call that reads one table: the session checked, the table located and
// opened read-only, its name as the schema spells it.
DBIResult OpenForReading(Word hSession, const char* name, Where& w, Conn& c, std::string& sqlName) {
  if (!SessionOpen(hSession)) return Fail(DBIERR_INVALIDHNDL);
  if (DBIResult r = Locate(name, w)) return r;
  if (DBIResult r = c.Open(w.file, true)) return r;
  int root = 0;
  if (!c.SchemaReadable() || !FindTable(c.get(), w.table, &sqlName, &root)) return ProbeTable(w);
  return DBIERR_NONE;
}

}  // namespace

// ---- Entry points -----------------------------------------------------------------------------

extern "C" DBIResult TUInit(Word* phSession) {
  if (!phSession) return Fail(DBIERR_INVALIDPARAM);
  std::lock_guard<std::mutex> lock(g_mutex);
  Word h = g_nextSession++;
  if (g_nextSession == 0) g_nextSession = 1;
  g_sessions.insert(h);
  *phSession = h;
  return DBIERR_NONE;
}

extern "C" DBIResult TUExit(Word hSession) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_sessions.erase(hSession)) return Fail(DBIERR_INVALIDHNDL);
  return DBIERR_NONE;
}

extern "C" DBIResult TUFillCURProps(Word hSession, const char* pszTableName, CURProps* p) {
  if (!p) return Fail(DBIERR_INVALIDPARAM);
  Where w;
  Conn c;
  std::string sqlName;
  if (DBIResult r = OpenForReading(hSession, pszTableName, w, c, sqlName)) return r;
  sqlite3* db = c.get();
  std::memset(p, 0, sizeof *p);
  std::string name = Utf8ToAnsi(sqlName);
  std::strncpy(p->szName, name.c_str(), DBIMAXTBLNAMELEN);
  p->iFNameSize = static_cast<Word>(name.size());
  // The type kept in the metadata; a garbled or missing entry reads as the library's own type.
  std::string type = "PALVRIN";
  {
    Stmt t;
    if (t.Prepare(db, "SELECT tabletype FROM __dbe_tables WHERE name=?") == SQLITE_OK) {
      sqlite3_bind_text(t, 1, sqlName.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(t) == SQLITE_ROW && sqlite3_column_type(t, 0) == SQLITE_TEXT) {
        std::string k = reinterpret_cast<const char*>(sqlite3_column_text(t, 0));
        if (KnownType(k)) type = AnsiUpperCase(k);
      }
    }
  }
  std::strncpy(p->szTableType, type.c_str(), DBIMAXNAMELEN);
  DbiCursorObj probe;
  DbiDatabaseObj dbo;
  dbo.db = db;
  probe.db = &dbo;
  if (LoadSchema(&probe, name) == DBIERR_NONE) {
    p->iFields = static_cast<Word>(probe.fields.size());
    p->iRecSize = probe.recSize;
    p->iRecBufSize = probe.recBufSize;
    p->iIndexes = static_cast<Word>(probe.indexes.size());
    if (!probe.indexes.empty() && probe.indexes[0].primary) {
      for (int f : probe.indexes[0].fields) p->iKeySize = static_cast<Word>(p->iKeySize + probe.fields[f].iLen);
    }
    for (const FLDDesc& f : probe.fields)
      if (f.bRequired) ++p->iValChecks;
  }
  dbo.db = nullptr;
  p->iBookMarkSize = 8;
  p->bBookMarkStable = true;
  p->bIndexed = p->iIndexes > 0;
  p->iSeqNums = 1;
  Stmt v;
  if (v.Prepare(db, "PRAGMA schema_version") == SQLITE_OK && sqlite3_step(v) == SQLITE_ROW)
    p->iRestrVersion = static_cast<Word>(sqlite3_column_int(v, 0) & 0xFFFF);
  Stmt ps;
  if (ps.Prepare(db, "PRAGMA page_size") == SQLITE_OK && sqlite3_step(ps) == SQLITE_ROW)
    p->iBlockSize = static_cast<Word>(std::max(1, sqlite3_column_int(ps, 0) / 1024));
  std::strncpy(p->szLangDriver, "ANSI1252", DBIMAXNAMELEN);
  Security sec = ReadSecurity(db, "main", sqlName);
  p->bProtected = !sec.master.empty();
  p->iPasswords = static_cast<Word>(sec.aux.size());
  ClearError();
  return DBIERR_NONE;
}

extern "C" DBIResult TUGetCRTblDescCount(Word hSession, const char* pszTableName, Word* piFields, Word* piIndexes,
                                         Word* piSecRecs, Word* piValChecks, Word* piRints, Word* piOptParams,
                                         Word* piOptDataLen) {
  if (!SessionOpen(hSession)) return Fail(DBIERR_INVALIDHNDL);
  CURProps props;
  if (DBIResult r = TUFillCURProps(hSession, pszTableName, &props)) return r;
  if (props.iFields == 0) return Fail(DBIERR_CORRUPTFILE, "The declaration of the table cannot be read");
  if (piFields) *piFields = props.iFields;
  if (piIndexes) *piIndexes = props.iIndexes;
  if (piSecRecs) *piSecRecs = props.iPasswords;
  if (piValChecks) *piValChecks = 0;
  if (piRints) *piRints = 0;
  if (piOptParams) *piOptParams = 0;
  if (piOptDataLen) *piOptDataLen = 0;
  return DBIERR_NONE;
}

extern "C" DBIResult TUFillCRTblDesc(Word hSession, CRTblDesc* d, const char* pszTableName, const char* pszPassword) {
  if (!d) return Fail(DBIERR_INVALIDPARAM);
  Where w;
  Conn c;
  std::string sqlName;
  if (DBIResult r = OpenForReading(hSession, pszTableName, w, c, sqlName)) return r;
  DbiCursorObj probe;
  DbiDatabaseObj dbo;
  dbo.db = c.get();
  probe.db = &dbo;
  DBIResult r = LoadSchema(&probe, Utf8ToAnsi(sqlName));
  dbo.db = nullptr;
  if (r) return r;
  if (probe.fields.size() > d->iFldCount || probe.indexes.size() > d->iIdxCount)
    return Fail(DBIERR_INVALIDPARAM, "The descriptor holds fewer fields or indexes than the table");
  if (d->iFldCount && !d->pfldDesc) return Fail(DBIERR_INVALIDPARAM);
  if (d->iIdxCount && !d->pidxDesc) return Fail(DBIERR_INVALIDPARAM);
  for (std::size_t i = 0; i < probe.fields.size(); ++i) d->pfldDesc[i] = probe.fields[i];
  d->iFldCount = static_cast<Word>(probe.fields.size());
  if (!probe.indexes.empty()) DbiGetIndexDescs(&probe, d->pidxDesc);
  d->iIdxCount = static_cast<Word>(probe.indexes.size());
  // A protected table is described only to the holder of its master password; the
  // descriptor carries the hashes, so that the rebuilt table keeps its protection.
  Security sec = ReadSecurity(c.get(), "main", sqlName);
  std::memset(d->szPasswordHash, 0, sizeof d->szPasswordHash);
  d->bProtected = !sec.master.empty();
  if (d->bProtected) {
    if (!PasswordMatches(sec.master, pszPassword)) return Fail(DBIERR_INVALIDPASSWORD, "Table: " + w.table);
    std::strncpy(d->szPasswordHash, sec.master.c_str(), TU_HASHLEN);
  }
  Word n = 0;
  for (const std::string& a : sec.aux) {
    if (n >= d->iSecRecCount || !d->psecDesc) break;
    SECDesc& e = d->psecDesc[n];
    std::memset(&e, 0, sizeof e);
    e.iSecNum = static_cast<Word>(n + 1);
    std::strncpy(e.szPasswordHash, a.c_str(), TU_HASHLEN);
    ++n;
  }
  d->iSecRecCount = n;
  ClearError();
  return DBIERR_NONE;
}

extern "C" DBIResult TUVerifyTable(Word hSession, const char* pszTableName, const char* pszDriverType,
                                   const char* pszErrTable, const char*, Integer iOptions, Integer* piErrorLevel) {
  if (!SessionOpen(hSession)) return Fail(DBIERR_INVALIDHNDL);
  if (!piErrorLevel) return Fail(DBIERR_INVALIDPARAM);
  if (pszDriverType && *pszDriverType && !SameText(pszDriverType, "PALVRIN")) return Fail(DBIERR_NOTSUPPORTED, std::string("Table type: ") + pszDriverType);
  Where w;
  if (DBIResult r = Locate(pszTableName, w)) return r;
  if (pszErrTable && *pszErrTable) {
    Where ew;
    if (DBIResult r = Locate(pszErrTable, ew)) return r;
    if (SameTable(ew, w)) return Fail(DBIERR_INVALIDPARAM, "The error table is the table being verified");
  }
  Conn c;
  if (DBIResult r = c.Open(w.file, true)) return r;
  if (c.SchemaReadable())
    if (DBIResult r = ProbeTable(w)) return r;
  sqlite3* db = c.get();
  std::vector<Finding> findings;
  bool noWarnings = (iOptions & TU_NO_WARNINGS) != 0;
  auto add = [&](int phase, int level, const std::string& object, const std::string& problem, Int64 record = 0) {
    if (level == 1 && noWarnings) return;
    findings.push_back({PhaseName(phase), level, object, problem, record});
  };
  Reporter rep;
  std::string shown = pszTableName;
  rep.Send(0, shown, tuTableName);

  std::string sqlName;
  int root = 0;
  if (!c.SchemaReadable()) {
    add(tuHeader, 5, w.table, "The file's schema cannot be read: " + Utf8ToAnsi(sqlite3_errmsg(db)));
  } else if (!FindTable(db, w.table, &sqlName, &root)) {
    return Fail(DBIERR_NOSUCHTABLE, "Table: " + w.table);
  }
  bool lockHeld = false;
  if (c.SchemaReadable() && !(iOptions & TU_NO_LOCK)) lockHeld = Exec(db, "BEGIN") == DBIERR_NONE;

  std::vector<Column> cols;
  std::vector<IndexRef> indexes;
  bool declOk = false;
  if (c.SchemaReadable()) {
    // Header: the declaration and the metadata.
    rep.Send(0, shown, tuHeader);
    declOk = ReadColumns(db, "main", sqlName, cols);
    if (!declOk) add(tuHeader, 3, w.table, "The declaration of the table cannot be read");
    Stmt t;
    if (t.Prepare(db, "SELECT tabletype FROM __dbe_tables WHERE name=?") != SQLITE_OK) {
      add(tuHeader, 3, w.table, "The engine's table metadata is missing");
    } else {
      sqlite3_bind_text(t, 1, sqlName.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(t) != SQLITE_ROW) add(tuHeader, 3, w.table, "The table's metadata row is missing");
      else if (sqlite3_column_type(t, 0) != SQLITE_TEXT ||
               !SameText(reinterpret_cast<const char*>(sqlite3_column_text(t, 0)), "PALVRIN"))
        add(tuHeader, 3, w.table, "The table's metadata row is damaged");
    }
    indexes = ReadIndexes(db, sqlName);
    rep.Send(100, shown, tuHeader);
  }

  if (c.SchemaReadable() && !(iOptions & TU_HEADER_ONLY)) {
    // The whole file's integrity, sorted by object.
    rep.Send(0, shown, tuIndex);
    Integrity integ = CheckIntegrity(db, sqlName, root, indexes);
    for (const IndexRef& ix : indexes)
      if (ix.primary)
        for (const std::string& m : integ.index[ix.sqlName]) add(tuIndex, 2, "Primary", m);
    rep.Send(100, shown, tuIndex);

    // Data: every row read, its values checked against the declaration. The rows are read
    // in one scan; when it meets damage they are read again from the table's pages, which
    // go on past it, so that every readable row is checked and the check always ends.
    Int64 maxId = MaxRowid(db, QuoteIdent(sqlName));
    Int64 rows = 0, bad = 0;
    std::vector<Finding> dataFindings;
    auto check = [&](Int64 id, auto&& valueOf, int n) {
      ++rows;
      if (declOk) {
        n = std::min<int>(static_cast<int>(cols.size()), n);
        for (int i = 0; i < n; ++i)
          if (!ValueFits(cols[i].desc, valueOf(i))) {
            ++bad;
            if (bad <= 1000)
              dataFindings.push_back({PhaseName(tuData), 2, Utf8ToAnsi(cols[i].name), "Value does not fit the field's type", id});
            break;
          }
      }
      if ((rows & 0x3FF) == 0) rep.Step(id, maxId, shown, tuData);
    };
    bool lost = false;
    {
      Stmt scan;
      int rc = scan.Prepare(db, "SELECT rowid, * FROM " + QuoteIdent(sqlName));
      if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(scan)) == SQLITE_ROW)
          check(sqlite3_column_int64(scan, 0), [&](int i) { return ColumnValue(scan, i + 1); }, sqlite3_column_count(scan) - 1);
      lost = rc != SQLITE_DONE;
    }
    if (lost) {
      rows = bad = 0;
      dataFindings.clear();
      tutil::TablePages pages;
      std::string why;
      if (pages.Open(db, &why)) {
        int keyCol = RowidColumn(db, sqlName);
        tutil::PageWalk walk = pages.WalkTable(static_cast<std::uint32_t>(root), [&](std::int64_t id, const std::vector<tutil::PageValue>& v) {
          check(id, [&](int i) {
            if (i == keyCol && (static_cast<std::size_t>(i) >= v.size() || v[i].kind == tutil::PageValue::Null)) {
              StoredValue k;
              k.type = SQLITE_INTEGER;
              k.i = id;
              return k;
            }
            return static_cast<std::size_t>(i) < v.size() ? PageColumnValue(v[i]) : StoredValue{};
          }, static_cast<int>(cols.size()));
          return true;
        });
        lost = walk.Damaged();
        if (lost)
          add(tuData, 4, w.table, "Records are unreachable behind damaged pages: " + IntToStr(walk.damagedLeaves + walk.damagedInterior) +
                                     " damaged pages, " + IntToStr(walk.badRows) + " damaged records; " + IntToStr(rows) + " records can be read");
      } else {
        add(tuData, 4, w.table, "Records are unreachable behind damaged pages: " + why);
      }
    }
    for (Finding& f : dataFindings) findings.push_back(f);
    for (const std::string& m : integ.table) add(tuData, lost ? 4 : 2, w.table, m);
    // The file's own structures. Pages used by no tree (or by two) are what damage to a
    // tree leaves (its lower pages, or a damaged index taken out of the schema while the
    // damage elsewhere kept the file from being packed): they are this table's damage when
    // its own tree is damaged, another table's when that one's is, and damage of the file
    // itself only when no tree is damaged. A damaged free list always is.
    bool ownDamage = lost || !integ.table.empty();
    for (auto& [name, msgs] : integ.index) ownDamage = ownDamage || !msgs.empty();
    for (const std::string& m : integ.file) {
      if (m.rfind("Freelist", 0) == 0) add(tuData, 5, w.table, m);
      else if (ownDamage) add(tuData, lost ? 4 : 2, w.table, m);
      else if (!integ.otherDamaged) add(tuData, 5, w.table, m);
    }
    rep.Send(100, shown, tuData);

    if (!(iOptions & TU_NO_SECONDARY)) {
      std::vector<const IndexRef*> sec;
      for (const IndexRef& ix : indexes)
        if (!ix.primary) sec.push_back(&ix);
      Byte count = static_cast<Byte>(std::min<std::size_t>(sec.size(), 255));
      for (std::size_t i = 0; i < sec.size(); ++i) {
        const IndexRef& ix = *sec[i];
        Byte no = static_cast<Byte>(std::min<std::size_t>(i + 1, 255));
        rep.Send(0, shown, tuSXHeader, no, count);
        if (ix.outOfDate) add(tuSXHeader, 1, ix.engineName, "Index is out of date");
        rep.Send(100, shown, tuSXHeader, no, count);
        rep.Send(0, shown, tuSXIndex, no, count);
        auto& msgs = integ.index[ix.sqlName];
        for (const std::string& m : msgs) add(tuSXIndex, 2, ix.engineName, m);
        rep.Send(100, shown, tuSXIndex, no, count);
        rep.Send(0, shown, tuSXData, no, count);
        if (msgs.empty() && !lost) {
          Stmt n;
          if (n.Prepare(db, "SELECT count(*) FROM " + QuoteIdent(sqlName) + " INDEXED BY " + QuoteIdent(ix.sqlName)) == SQLITE_OK &&
              sqlite3_step(n) == SQLITE_ROW && sqlite3_column_int64(n, 0) != rows)
            add(tuSXData, 2, ix.engineName, "Index entries and records differ in number");
        }
        rep.Send(100, shown, tuSXData, no, count);
        rep.Send(100, shown, tuSXIntegrity, no, count);
      }
    }
  }
  if (lockHeld) Exec(db, "COMMIT");
  rep.Send(100, shown, tuTableName);

  Integer level = 0;
  for (const Finding& f : findings) level = std::max<Integer>(level, f.level);
  *piErrorLevel = level;
  if (pszErrTable && *pszErrTable)
    if (DBIResult r = WriteErrorTable(pszErrTable, w, iOptions, findings)) return r;
  ClearError();
  return DBIERR_NONE;
}

namespace {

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

}  // namespace

namespace {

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
  if (inTx) Exec(db, "ROLLBACK");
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
  KeepOutcome(hSession, out);
  if (r) return r;
  rep.Send(-1, OutcomeText(out), tuRebuild);
  // Rows lost with damaged pages: the rebuild keeps what could be read, and says so.
  if (out.iRowsUnrecoverable) return Fail(DBIERR_CORRUPTFILE, "The table was rebuilt from the rows its damaged pages still held: " + OutcomeText(out));
  ClearError();
  return DBIERR_NONE;
}
