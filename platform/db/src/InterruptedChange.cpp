// Rolling back what a killed writer left (see InterruptedChange.h).
#include "InterruptedChange.h"

#include <sqlite3.h>

#include <mutex>
#include <set>
#include <utility>
#include <sys/stat.h>

namespace db::detail {

namespace {
std::mutex g_noticeMutex;
// Files by device and inode: the same file reached under two spellings is one file.
std::set<std::pair<dev_t, ino_t>> g_rolledBack;

bool FileKey(const std::string& sysFile, std::pair<dev_t, ino_t>* key) {
  struct stat st {};
  if (::stat(sysFile.c_str(), &st) != 0) return false;
  *key = {st.st_dev, st.st_ino};
  return true;
}

bool JournalHoldsSomething(const std::string& journal) {
  struct stat st {};
  return ::stat(journal.c_str(), &st) == 0 && st.st_size > 0;
}
}  // namespace

TInterruptedChange RollBackInterruptedChange(const std::string& sysFile, std::string* why) {
  const std::string journal = sysFile + "-journal";
  if (!JournalHoldsSomething(journal)) return TInterruptedChange::None;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(sysFile.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 500);
    // The first read of a connection that may write rolls a hot journal back.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  }
  std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  sqlite3_close_v2(db);
  // A journal that a live writer holds is that writer's to finish or roll back.
  if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) return TInterruptedChange::None;
  if (rc != SQLITE_OK) {
    if (why) *why = message;
    return TInterruptedChange::Stuck;
  }
  // A journal left in place on purpose (a persistent journal mode) has a cleared header and
  // is no interrupted change; one that is gone or emptied was rolled back.
  if (JournalHoldsSomething(journal)) return TInterruptedChange::None;
  std::pair<dev_t, ino_t> key;
  if (FileKey(sysFile, &key)) {
    std::lock_guard<std::mutex> lock(g_noticeMutex);
    g_rolledBack.insert(key);
  }
  return TInterruptedChange::RolledBack;
}

bool TakeRolledBackNotice(const std::string& sysFile, bool forget) {
  std::pair<dev_t, ino_t> key;
  if (!FileKey(sysFile, &key)) return false;
  std::lock_guard<std::mutex> lock(g_noticeMutex);
  return forget ? g_rolledBack.erase(key) > 0 : g_rolledBack.count(key) > 0;
}

}  // namespace db::detail
