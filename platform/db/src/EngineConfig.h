// The engine's configuration: aliases kept in the settings root (engine/aliases.ini, one
// section per alias with TYPE, PATH, DESCRIPTION and other parameters) plus the aliases a
// session added for the life of the process, and how a database name becomes a file.
#pragma once
#include <map>
#include <string>
#include <vector>
#include <db/Dbi.h>

namespace db::detail {

using AliasParams = std::map<std::string, std::string>;  // upper-case keys

// The name of the SQLite file that the engine keeps in a database folder.
inline const char* kFolderDatabaseFile = "database.sqlite";

bool FindAlias(const std::string& name, AliasParams* params);
std::vector<std::string> AliasNames();
// Process-wide aliases (persist: also written to the configuration file).
void AddAlias(const std::string& name, const AliasParams& params, bool persist);
bool DeleteAlias(const std::string& name);
void SaveAliases();
// Resolves an alias or a path to the SQLite file; mustExist is set for aliases.
DBIResult ResolveDatabaseFile(const std::string& dbName, std::string* file, bool* mustExist);
std::string ConfigFile();

}  // namespace db::detail
