// Table file names over the engine's databases (see db/TableFiles.h).
#include <db/TableFiles.h>

#include "EngineConfig.h"
#include "EngineInternal.h"
#include "Schema.h"

#include <rtl/CodePage.h>
#include <rtl/Files.h>
#include <rtl/Paths.h>

#include <sqlite3.h>

using namespace db::detail;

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

bool TableFileExists(const std::string& fileName) {
  TTableFileName parts;
  if (!SplitTableFileName(fileName, parts)) return false;
  std::string file;
  bool mustExist = false;
  if (ResolveDatabaseFile(parts.Folder, &file, &mustExist) != DBIERR_NONE) return false;
  if (!FileExists(file)) return false;
  sqlite3* db = nullptr;
  bool found = false;
  if (sqlite3_open_v2(ToSystemPath(file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    Stmt s;
    if (s.Prepare(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE") == SQLITE_OK) {
      std::string utf = AnsiToUtf8(parts.Table);
      sqlite3_bind_text(s, 1, utf.c_str(), -1, SQLITE_TRANSIENT);
      found = sqlite3_step(s) == SQLITE_ROW;
    }
  }
  sqlite3_close_v2(db);
  return found;
}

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
