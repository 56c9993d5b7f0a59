// Table file names over the engine's databases (see db/TableFiles.h).
#include <db/TableFiles.h>

#include "EngineConfig.h"
#include "EngineInternal.h"
#include "InterruptedChange.h"
#include "Schema.h"

#include <rtl/CodePage.h>
#include <rtl/Files.h>
#include <rtl/Paths.h>

#include <sqlite3.h>

using namespace db::detail;

// "data\orders.db" gives the folder "data", the table "orders" and the extension ".db". A name
// without a folder gets the current directory; one with nothing before the extension is refused.
bool SplitTableFileName(const std::string& fileName, TTableFileName& parts) {
  parts = {};
  if (fileName.empty() || fileName.size() > 259) return false;
  std::string name = ExtractFileName(fileName);
  parts.Ext = ExtractFileExt(name);
  parts.Table = name.substr(0, name.size() - parts.Ext.size());
  if (parts.Table.empty()) return false;
  std::string dir = ExtractFileDir(fileName);
  parts.Folder = dir.empty() ? GetCurrentDir() : dir;
  return true;
}

// Looks for the table inside the database file that belongs to the folder. The state starts as
// Damaged, so any SQLite error not sorted out below is reported as such.
TTableFileState ProbeTableFile(const std::string& fileName, std::string* detail) {
  if (detail) detail->clear();
  TTableFileName parts;
  if (!SplitTableFileName(fileName, parts)) return TTableFileState::Absent;
  std::string file;
  bool mustExist = false;
  if (ResolveDatabaseFile(parts.Folder, &file, &mustExist) != DBIERR_NONE) return TTableFileState::Absent;
  if (!FileExists(file)) return TTableFileState::Absent;
  RollBackInterruptedChange(ToSystemPath(file));
  sqlite3* db = nullptr;
  TTableFileState state = TTableFileState::Damaged;
  int rc = sqlite3_open_v2(ToSystemPath(file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (rc == SQLITE_OK) {
    // A writer that is about to finish is waited for a moment; a lock held longer is
    // another program's.
    sqlite3_busy_timeout(db, 500);
    Stmt s;
    rc = s.Prepare(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE");
    if (rc == SQLITE_OK) {
      std::string utf = AnsiToUtf8(parts.Table);
      sqlite3_bind_text(s, 1, utf.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(s);
    }
    if (rc == SQLITE_ROW) state = TTableFileState::Present;
    else if (rc == SQLITE_DONE) state = TTableFileState::Absent;
    else if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) state = TTableFileState::Locked;
  }
  // The text must be read before the close. If SQLite gave no handle, the message comes from the
  // result code alone.
  if (detail && state != TTableFileState::Present && state != TTableFileState::Absent)
    *detail = Utf8ToAnsi(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  // SQLite may return a handle even when opening fails, so it is closed on each path; null is
  // accepted.
  sqlite3_close_v2(db);
  return state;
}

bool TableFileExists(const std::string& fileName) { return ProbeTableFile(fileName) == TTableFileState::Present; }

// Absent, locked and damaged tables all give false. The second split can't fail, as the check
// above already passed it.
bool DeleteTableFile(const std::string& fileName) {
  if (!TableFileExists(fileName)) return false;
  TTableFileName parts;
  SplitTableFileName(fileName, parts);
  hDBIDb h = nullptr;
  if (DbiOpenDatabase(parts.Folder.c_str(), nullptr, dbiREADWRITE, dbiOPENSHARED, nullptr, &h)) return false;
  bool ok = DeleteTable(h, parts.Table) == DBIERR_NONE;
  DbiCloseDatabase(&h);
  return ok;
}
