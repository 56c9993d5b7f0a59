// Resolution of the settings root and its standard sub-folders.
#include <rtl/SettingsRoot.h>
#include <rtl/Exceptions.h>
#include <rtl/SaveFile.h>

#include "LargeSettingsFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// Picks the settings folder from the environment, creates it and its sub-folders when needed, and
// reads, replaces and locks settings files. The root is worked out again on each call and the
// sub-folder functions build on it, so a changed variable or a deleted folder is dealt with at the
// next call. Folder problems raise EInOutError, while the file helpers report through their
// results and an optional error text. Reading and writing take no lock themselves: callers that
// need one hold a FileLock around them.
std::string EnvOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// A lone "/" is kept, so the root folder does not turn into an empty path.
std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// mkdir -p with the given mode for the folders it creates.
void EnsureFolder(const std::string& path) {
  if (path.empty()) return;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    // stat follows symbolic links, so a link to a folder is accepted.
    if (S_ISDIR(st.st_mode)) return;
    throw EInOutError("Settings folder '" + path + "' is not a folder", 3);
  }
  std::string::size_type slash = path.find_last_of('/');
  // Creates the parents first; the recursion ends at an existing folder, at "/" or at a relative
  // path's first part.
  if (slash != std::string::npos && slash > 0) EnsureFolder(path.substr(0, slash));
  // EEXIST means that another process created the folder since the stat, which is just as good.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    throw EInOutError("Cannot create settings folder '" + path + "': " + std::strerror(errno), 3);
}

std::string SubFolder(const char* name) {
  std::string path = GetSettingsRoot() + "/" + name;
  EnsureFolder(path);
  return path;
}

}  // namespace

std::string GetSettingsRoot() {
  // This variable wins and is used as given, even when relative. Otherwise, with HOME=/home/me/
  // and no usable XDG_CONFIG_HOME, the root is /home/me/.config/collection.
  std::string root = EnvOrEmpty("COLLECTION_SETTINGS_ROOT");
  if (root.empty()) {
    std::string xdg = EnvOrEmpty("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    if (!xdg.empty() && xdg[0] == '/') {
      root = StripTrailingSlashes(xdg) + "/collection";
    } else {
      std::string home = EnvOrEmpty("HOME");
      if (home.empty()) throw EInOutError("No settings root: neither COLLECTION_SETTINGS_ROOT, XDG_CONFIG_HOME nor HOME is set", 3);
      root = StripTrailingSlashes(home) + "/.config/collection";
    }
  }
  root = StripTrailingSlashes(root);
  EnsureFolder(root);
  return root;
}

std::string GetWindowsDirectory() { return SubFolder("windows"); }
std::string GetRegistryStoreDirectory() { return SubFolder("registry"); }
std::string GetEngineConfigDirectory() { return SubFolder("engine"); }

// ---- atomic replacement and advisory locks ----------------------------------------------

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace rtl::detail {

namespace {

template <class String>
TSettingsFileRead ReadWhole(const std::string& path, String* data, std::string* error) {
  // Cleared first, and again on a failed read, so data holds something only when the result is
  // Read.
  data->clear();
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    return TSettingsFileRead::Refused;
  };
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a pipe; the fstat below
  // then refuses it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // ENOTDIR, where a parent in the path is a plain file, also means that the settings file does
    // not exist.
    if (errno == ENOENT || errno == ENOTDIR) return TSettingsFileRead::Missing;
    return refuse(std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(S_ISDIR(st.st_mode) ? "it is a folder" : "it is no regular file");
  }
  if (static_cast<unsigned long long>(st.st_size) > kMaxSettingsFileSize) {
    ::close(fd);
    return refuse("it is larger than " + std::to_string(kMaxSettingsFileSize >> 20) + " MB");
  }
  // The size may change while reading (a writer that does not replace the file): read to
  // the end, but never past the bound.
  data->reserve(static_cast<std::size_t>(st.st_size));
  AskForLargePages(data->data(), data->capacity());
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Taken before close, which may change errno.
      std::string why = std::strerror(errno);
      ::close(fd);
      data->clear();
      return refuse(why);
    }
    if (n == 0) break;
    // Tested before appending, so a file that grows during the read cannot push data past the
    // limit.
    if (data->size() + static_cast<std::size_t>(n) > kMaxSettingsFileSize) {
      ::close(fd);
      data->clear();
      return refuse("it is larger than " + std::to_string(kMaxSettingsFileSize >> 20) + " MB");
    }
    data->append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return TSettingsFileRead::Read;
}

}  // namespace

TSettingsFileRead ReadSettingsFile(const std::string& path, std::string* data, std::string* error) {
  return ReadWhole(path, data, error);
}

TSettingsFileRead ReadSettingsFile(const std::string& path, LargeString* data, std::string* error) {
  return ReadWhole(path, data, error);
}

// The path is used as it stands, without the platform name conversion. The error text is the bare
// cause, without the file name, and only ESaveError is turned into false.
bool WriteFileAtomically(const std::string& path, const std::string& data, std::string* error) {
  try {
    SaveFileWhole(path, data, TSaveName::System);
    return true;
  } catch (const ESaveError& e) {
    if (error) *error = e.Cause;
    return false;
  }
}

// Waits until the lock is granted. Failure raises nothing: locked_ becomes true only after a
// successful flock. The lock belongs to this open of the file, so two FileLock objects exclude
// each other even within one process.
FileLock::FileLock(const std::string& lockFile, bool exclusive) {
  fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  int rc;
  do {
    rc = ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
  } while (rc != 0 && errno == EINTR);
  locked_ = rc == 0;
}

// The lock file stays on disk: removing it would let a newcomer lock a fresh file while others
// still hold the old one.
FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace rtl::detail
