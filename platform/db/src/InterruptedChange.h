// A writer killed in the middle of a transaction leaves its rollback journal beside the
// database ("hot"): until a connection that may write opens the file and rolls the journal
// back, the file holds half a change, and a read-only connection cannot read it at all (SQLite
// answers "attempt to write a readonly database"). The engine's read-only opens roll such a
// journal back first, through a connection of their own, and note that they did, so that the
// table utilities can tell the user.
#pragma once
#include <string>

namespace db::detail {

enum class TInterruptedChange {
  None,        // no journal, an empty one, or one that a live writer still holds
  RolledBack,  // a hot journal was rolled back: the file holds its last committed state
  Stuck,       // a hot journal is there and could not be rolled back (why says so)
};

// sysFile: the database file's platform path.
TInterruptedChange RollBackInterruptedChange(const std::string& sysFile, std::string* why = nullptr);
// True after the engine rolled back an interrupted change of the file, until a call with
// `forget` (the one that tells the user) takes the notice.
bool TakeRolledBackNotice(const std::string& sysFile, bool forget = true);

}  // namespace db::detail
