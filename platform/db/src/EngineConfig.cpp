// Aliases and database names.
#include "EngineConfig.h"
#include "EngineInternal.h"

#include <rtl/Files.h>
#include <rtl/IniFiles.h>
#include <rtl/Paths.h>
#include <rtl/SettingsRoot.h>
#include <rtl/Strings.h>

#include <mutex>

namespace db::detail {

namespace {
// Guards the maps below. It is not recursive, so AddAlias closes its locked block before it calls
// SaveAliases, and DeleteAlias asks FindAlias before it locks.
std::mutex g_mutex;
std::map<std::string, AliasParams, AnsiTextLess> g_added;
std::map<std::string, bool, AnsiTextLess> g_persist;
// A name marked here hides the section of that name in the file until SaveAliases erases the
// section.
std::map<std::string, bool, AnsiTextLess> g_deleted;

// Keys are upper-cased so that lookups such as p["PATH"] work however the file spells them; *found
// tells a missing section from an empty one.
AliasParams ReadFromFile(const std::string& name, bool* found) {
  AliasParams p;
  TIniFile ini(ConfigFile());
  *found = ini.SectionExists(name);
  if (*found)
    for (const std::string& key : ini.SectionKeys(name)) p[UpperCase(key)] = ini.ReadString(name, key, "");
  return p;
}
}  // namespace

std::string ConfigFile() { return GetEngineConfigDirectory() + "/aliases.ini"; }

// A session alias wins over the file's section of the same name. Pass null for params to ask only
// whether the alias exists.
bool FindAlias(const std::string& name, AliasParams* params) {
  if (name.empty()) return false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_added.find(name);
    if (it != g_added.end()) {
      if (params) *params = it->second;
      return true;
    }
    if (g_deleted.count(name)) return false;
  }
  bool found = false;
  AliasParams p = ReadFromFile(name, &found);
  if (found && params) *params = p;
  return found;
}

std::vector<std::string> AliasNames() {
  // The map merges both sources: a name in the file and in g_added is listed once, in AnsiTextLess
  // order.
  std::map<std::string, bool, AnsiTextLess> names;
  TIniFile ini(ConfigFile());
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto& n : ini.SectionNames())
    if (!g_deleted.count(n)) names[n] = true;
  for (auto& a : g_added) names[a.first] = true;
  std::vector<std::string> r;
  for (auto& n : names) r.push_back(n.first);
  return r;
}

void AddAlias(const std::string& name, const AliasParams& params, bool persist) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_added[name] = params;
    g_deleted.erase(name);
    g_persist[name] = persist;
  }
  if (persist) SaveAliases();
}

// The mark is set even for an unknown name, and the file keeps its section until SaveAliases runs.
bool DeleteAlias(const std::string& name) {
  // Must come before the mark is set, after which FindAlias would answer false.
  bool existed = FindAlias(name, nullptr);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_added.erase(name);
  g_persist.erase(name);
  g_deleted[name] = true;
  return existed;
}

void SaveAliases() {
  std::map<std::string, AliasParams, AnsiTextLess> added;
  std::map<std::string, bool, AnsiTextLess> deleted;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    added = g_added;
    deleted = g_deleted;
  }
  TIniFile ini(ConfigFile());
  for (auto& d : deleted) ini.EraseSection(d.first);
  for (auto& a : added) {
    // Erasing first removes parameters that the file has but the alias no longer does.
    ini.EraseSection(a.first);
    for (auto& kv : a.second) ini.WriteString(a.first, kv.first, kv.second);
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  g_deleted.clear();
}

DBIResult ResolveDatabaseFile(const std::string& dbName, std::string* file, bool* mustExist) {
  std::string path = dbName;
  AliasParams p;
  if (FindAlias(dbName, &p)) {
    // A missing PATH yields an empty string here, so it fails just like an empty one.
    path = p["PATH"];
    if (path.empty()) return Fail(DBIERR_UNKNOWNALIAS, "Alias " + dbName + " has no PATH");
    if (mustExist) *mustExist = true;
  }
  if (path.empty()) return Fail(DBIERR_UNKNOWNDB, "Database name is empty");
  std::string ext = AnsiLowerCase(ExtractFileExt(path));
  // A folder stands for the database inside it: "/data/shop" becomes "/data/shop/database.sqlite".
  if (DirectoryExists(path)) {
    *file = path;
    if (file->back() != '/' && file->back() != '\\') *file += '/';
    *file += kFolderDatabaseFile;
    return DBIERR_NONE;
  }
  // With one of these extensions the path is accepted even when no such file exists; other paths
  // must exist.
  if (FileExists(path) || ext == ".db" || ext == ".sqlite" || ext == ".sqlite3" || ext == ".gdb") {
    *file = path;
    return DBIERR_NONE;
  }
  return Fail(DBIERR_DIRNOACCESS, "Path: " + path);
}

}  // namespace db::detail
