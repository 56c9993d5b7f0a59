// Table file names. A name "X:\DIR\NAME.DB" stands for the table NAME of the database in the
// folder X:\DIR (a name without a folder: the current folder); the extension names the
// table type and is not part of the table's name. These helpers answer "does the file
// exist" and "delete the file" for such names without creating a database.
#pragma once
#include <string>

struct TTableFileName {
  std::string Folder;  // the database folder as given (the current folder when none was)
  std::string Table;   // the table's name, without the extension
  std::string Ext;     // the extension with its dot, as given ("" when none)
};

// Names longer than 259 characters are refused (false), as is an empty table name.
bool SplitTableFileName(const std::string& fileName, TTableFileName& parts);
// True when the folder's database holds a table of that name (compared without regard to case).
bool TableFileExists(const std::string& fileName);
// What stands between a name and its table: nothing (Present), no database or no such table
// in it (Absent), a database whose header or schema cannot be read (Damaged), or a database
// that another program holds locked (Locked). *detail gets the engine's message for the last
// two.
enum class TTableFileState { Present, Absent, Damaged, Locked };
TTableFileState ProbeTableFile(const std::string& fileName, std::string* detail = nullptr);
// Drops the table when it exists; true when it existed and is gone.
bool DeleteTableFile(const std::string& fileName);
