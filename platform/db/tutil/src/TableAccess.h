// What the library's calls share: sessions, progress reports, locating and opening tables,
// reading their declarations, indexes and passwords, and writing the tables the library makes.
#pragma once

#include <tutil/TUtil.h>

#include "EngineInternal.h"
#include "InterruptedChange.h"
#include "Schema.h"

#include <db/TableFiles.h>
#include <rtl/CodePage.h>
#include <rtl/Files.h>
#include <rtl/Paths.h>
#include <rtl/Strings.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tutil::detail {

using namespace db::detail;

// ---- Sessions (TUtil.cpp) --------------------------------------------------------------------

extern std::mutex g_mutex;
extern std::set<Word> g_sessions;

bool SessionOpen(Word h);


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

DBIResult Locate(const char* name, Where& w);
bool SameTable(const Where& a, const Where& b);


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

bool FindTable(sqlite3* db, const std::string& ansiName, std::string* sqlName, int* rootPage);
DBIResult ProbeTable(const Where& w);

// Rolls back what a writer killed in the middle of a change left (see InterruptedChange.h),
// the engine's read-only opens included, and returns what to tell the user: empty when there
// was nothing to roll back; `failed` is set when a journal is there and could not be rolled
// back (a folder that cannot be written, for instance). A call that does not tell the user
// leaves the engine's notice for the next (`forget` false).
std::string RollBackInterruptedChange(const Where& w, bool* failed, bool forget = true);


struct Column {
  std::string name;  // UTF-8
  std::string decl;
  FLDDesc desc{};
};

bool ReadColumns(sqlite3* db, const std::string& schema, const std::string& table, std::vector<Column>& cols);
std::string Quoted(const std::string& schema, const std::string& name);
DBIResult Exec(sqlite3* db, const std::string& sql);
int RowidColumn(sqlite3* db, const std::string& table);
Int64 MaxRowid(sqlite3* db, const std::string& from);

// The table's indexes as the engine sees them: the primary key first, then the others.
struct IndexRef {
  std::string engineName;  // "" for the primary index
  std::string sqlName;
  bool primary = false;
  int rootPage = 0;
  bool outOfDate = false;
};

std::vector<IndexRef> ReadIndexes(sqlite3* db, const std::string& table);


// ---- Passwords ------------------------------------------------------------------------------
// A protected table's passwords are kept in __dbe_security as salted scrypt hashes,
// "scrypt$N$r$p$<salt hex>$<hash hex>"; the passwords themselves are never stored.

struct Security {
  std::string master;
  std::vector<std::string> aux;
};

Security ReadSecurity(sqlite3* db, const std::string& schema, const std::string& table);
DBIResult WriteSecurity(sqlite3* db, const std::string& schema, const std::string& table, const Security& sec);

// ---- Tables the library writes (error, backup, key-violation and problem tables) -----------

DBIResult EnsureMetaIn(sqlite3* db, const std::string& schema);
DBIResult DropIn(sqlite3* db, const std::string& schema, const std::string& ansiName);
DBIResult CreatePlainIn(sqlite3* db, const std::string& schema, const std::string& ansiName,
                        const std::vector<std::pair<std::string, std::string>>& cols);

}  // namespace tutil::detail
