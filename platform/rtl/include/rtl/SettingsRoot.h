// The one settings root of the system. Every setting lives below it: the registry store, the
// "Windows folder" that bare ini file names resolve to, and the database engine's
// configuration. It is $COLLECTION_SETTINGS_ROOT when set, else $XDG_CONFIG_HOME/collection,
// else $HOME/.config/collection. Tests point COLLECTION_SETTINGS_ROOT at a temporary folder.
//
// The environment is read on every call, so a test may change the root between calls. Each
// function creates its folder (and the root) when it is missing and returns it without a
// trailing separator; failures to create raise EInOutError.
#pragma once
#include <cstddef>
#include <string>

// The settings root itself.
std::string GetSettingsRoot();
// The "Windows folder": where ini files named without a path live (root/windows).
std::string GetWindowsDirectory();
// The folder of the file-backed registry store (root/registry).
std::string GetRegistryStoreDirectory();
// The database engine's configuration folder (root/engine).
std::string GetEngineConfigDirectory();

namespace rtl::detail {

// The largest settings file read whole (a registry store file, a profile file): a larger one
// is refused as damaged instead of being read into memory.
constexpr std::size_t kMaxSettingsFileSize = std::size_t(64) << 20;

enum class TSettingsFileRead { Read, Missing, Refused };
// Reads a whole settings file into *data. Missing: no such file (or no such folder). Refused,
// with the reason in *error: no regular file (a folder, a device such as /dev/zero, a pipe;
// opened without waiting for a writer), larger than kMaxSettingsFileSize, or unreadable.
TSettingsFileRead ReadSettingsFile(const std::string& path, std::string* data, std::string* error);

// Replaces a file's contents safely through the one save path (rtl/SaveFile.h: a temporary
// beside it, flushed, renamed over it), so that a reader (or a crash) sees either the old or
// the new contents, never a mixture. path is a system path. Returns false and sets *error to
// the cause ("disk full", "permission denied", ...) when any step fails; the old file is then
// untouched.
bool WriteFileAtomically(const std::string& path, const std::string& data, std::string* error);

// An advisory lock (flock) on a lock file, held for the object's lifetime. The lock file is
// created when missing. Locked() is false when the file could not be opened or locked.
class FileLock {
public:
  FileLock(const std::string& lockFile, bool exclusive);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Locked() const { return locked_; }

private:
  int fd_ = -1;
  bool locked_ = false;
};

}  // namespace rtl::detail
