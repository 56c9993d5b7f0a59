// File attributes. faReadOnly is the owner's write permission and faDirectory the file type;
// faHidden, faSysFile and faArchive are stored with the file in the extended attribute
// "user.collection.attr" (decimal text). Where the file system refuses extended attributes
// they go to the file "attributes" under the settings root instead: one line
// "<attr> <absolute path>" per file, rewritten atomically under a lock. Without a stored
// value a file counts as archive and a name starting with '.' as hidden.
#include <rtl/Files.h>

#include "FilesInternal.h"

#include <rtl/Exceptions.h>
#include <rtl/Paths.h>
#include <rtl/SettingsRoot.h>
#include <rtl/SysErrors.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr const char* XattrName = "user.collection.attr";
constexpr Integer StoredBits = faHidden | faSysFile | faArchive;

std::atomic<bool> fileStoreOnly{false};

// ---- the file store --------------------------------------------------------------------------

struct FileStore {
  std::mutex lock;
  std::string loadedPath;
  struct timespec loadedTime {};
  bool loaded = false;
  std::map<std::string, Integer> entries;
};

FileStore& Store() {
  static FileStore store;
  return store;
}

std::string StorePath() {
  return GetSettingsRoot() + "/attributes";
}

// Reads the store file when it changed since the last read. Call with the lock held.
void LoadStore(FileStore& store, const std::string& path) {
  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (store.loaded && store.loadedPath == path &&
      ((!exists && store.loadedTime.tv_sec == 0 && store.loadedTime.tv_nsec == 0) ||
       (exists && st.st_mtim.tv_sec == store.loadedTime.tv_sec && st.st_mtim.tv_nsec == store.loadedTime.tv_nsec)))
    return;
  // Read whole and bounded: a store linked to /dev/zero (one endless line) is damage.
  std::string text, error;
  if (exists && rtl::detail::ReadSettingsFile(path, &text, &error) == rtl::detail::TSettingsFileRead::Refused)
    throw EInOutError("Attribute store '" + path + "' is damaged: " + error, 13);
  store.entries.clear();
  store.loadedPath = path;
  store.loadedTime = exists ? st.st_mtim : timespec{};
  store.loaded = true;
  if (!exists) return;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    auto space = line.find(' ');
    if (space == std::string::npos || space == 0 || space > 3 || space + 1 >= line.size()) continue;
    char* end = nullptr;
    long value = std::strtol(line.c_str(), &end, 10);
    if (end != line.c_str() + space || value < 0 || value > faAnyFile) continue;
    store.entries[line.substr(space + 1)] = static_cast<Integer>(value) & StoredBits;
  }
}

bool SaveStore(FileStore& store, const std::string& path) {
  std::ostringstream out;
  for (const auto& [file, value] : store.entries) out << value << ' ' << file << '\n';
  std::string error;
  if (!rtl::detail::WriteFileAtomically(path, out.str(), &error)) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) store.loadedTime = st.st_mtim;
  return true;
}

bool StoreExists() {
  try {
    struct stat st;
    return ::stat(StorePath().c_str(), &st) == 0;
  } catch (...) {
    return false;
  }
}

// storePresent: whether the caller already knows the store file exists (a folder listing
// asks once instead of once per entry); null to look.
bool FileStoreGet(const std::string& systemPath, Integer& value, const bool* storePresent) {
  if (!fileStoreOnly && !(storePresent ? *storePresent : StoreExists())) return false;
  try {
    std::string path = StorePath();
    FileStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    LoadStore(store, path);
    auto it = store.entries.find(rtl::detail::AbsoluteSystemPath(systemPath));
    if (it == store.entries.end()) return false;
    value = it->second;
    return true;
  } catch (...) {
    return false;
  }
}

// Changes the store under its lock: edit gets the entries and returns whether it changed
// them.
template <typename Edit>
bool FileStoreEdit(Edit edit) {
  try {
    std::string path = StorePath();
    rtl::detail::FileLock fileLock(path + ".lock", true);
    FileStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    store.loaded = false;  // re-read under the lock: another process may have written
    LoadStore(store, path);
    if (!edit(store.entries)) return true;
    return SaveStore(store, path);
  } catch (...) {
    return false;
  }
}

bool FileStoreSet(const std::string& systemPath, Integer value) {
  std::string key = rtl::detail::AbsoluteSystemPath(systemPath);
  if (key.find('\n') != std::string::npos) return false;
  return FileStoreEdit([&](std::map<std::string, Integer>& entries) {
    entries[key] = value & StoredBits;
    return true;
  });
}

// ---- the extended attribute ----------------------------------------------------------------

enum class XattrResult { Found, Absent, Unsupported };

XattrResult XattrGet(const std::string& systemPath, Integer& value) {
  if (fileStoreOnly) return XattrResult::Unsupported;
  char buffer[16];
  ssize_t n = ::getxattr(systemPath.c_str(), XattrName, buffer, sizeof buffer - 1);
  if (n < 0) return errno == ENOTSUP ? XattrResult::Unsupported : XattrResult::Absent;
  buffer[n] = '\0';
  char* end = nullptr;
  long v = std::strtol(buffer, &end, 10);
  if (end == buffer || v < 0 || v > faAnyFile) return XattrResult::Absent;
  value = static_cast<Integer>(v) & StoredBits;
  return XattrResult::Found;
}

// 0 on success, ENOTSUP/EPERM where the file system refuses, else an errno.
int XattrSet(const std::string& systemPath, Integer value) {
  if (fileStoreOnly) return ENOTSUP;
  std::string text = std::to_string(value & StoredBits);
  if (::setxattr(systemPath.c_str(), XattrName, text.data(), text.size(), 0) == 0) return 0;
  int error = errno;
  if (error == EACCES) {
    // A read-only file of our own: writing its attribute needs the write permission for a
    // moment.
    struct stat st;
    if (::stat(systemPath.c_str(), &st) == 0 && st.st_uid == ::geteuid() &&
        ::chmod(systemPath.c_str(), (st.st_mode | S_IWUSR) & 07777) == 0) {
      int result = ::setxattr(systemPath.c_str(), XattrName, text.data(), text.size(), 0) == 0 ? 0 : errno;
      ::chmod(systemPath.c_str(), st.st_mode & 07777);
      return result;
    }
  }
  return error;
}

bool ReadStored(const std::string& systemPath, Integer& value, const bool* storePresent = nullptr) {
  switch (XattrGet(systemPath, value)) {
    case XattrResult::Found:
      return true;
    case XattrResult::Absent:
    case XattrResult::Unsupported:
      break;
  }
  return FileStoreGet(systemPath, value, storePresent);
}

// 0 or an errno.
int WriteStored(const std::string& systemPath, Integer value) {
  int error = XattrSet(systemPath, value);
  if (error == 0) {
    // A value in the file store from before would now be stale.
    if (StoreExists()) {
      std::string key = rtl::detail::AbsoluteSystemPath(systemPath);
      FileStoreEdit([&](std::map<std::string, Integer>& entries) { return entries.erase(key) > 0; });
    }
    return 0;
  }
  if (error == ENOTSUP || error == EPERM) return FileStoreSet(systemPath, value) ? 0 : EACCES;
  return error;
}

}  // namespace

namespace rtl::detail {

bool AttributeStorePresent() { return StoreExists(); }

Integer AttributesOf(const std::string& systemPath, const struct stat& st, const bool* storePresent) {
  Integer attr = 0;
  bool directory = S_ISDIR(st.st_mode);
  if (directory) attr |= faDirectory;
  if (IsReadOnlyMode(st.st_mode)) attr |= faReadOnly;
  Integer stored = 0;
  if (ReadStored(systemPath, stored, storePresent)) {
    attr |= stored;
  } else {
    if (!directory) attr |= faArchive;
    auto slash = systemPath.find_last_of('/');
    std::string name = slash == std::string::npos ? systemPath : systemPath.substr(slash + 1);
    if (name.size() > 1 && name[0] == '.' && name != "..") attr |= faHidden;
  }
  return attr;
}

void ForgetStoredAttributes(const std::string& systemPath) {
  if (!StoreExists()) return;
  std::string key = AbsoluteSystemPath(systemPath);
  {
    FileStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    try {
      LoadStore(store, StorePath());
    } catch (...) {
      return;
    }
    if (store.entries.find(key) == store.entries.end()) return;
  }
  FileStoreEdit([&](std::map<std::string, Integer>& entries) { return entries.erase(key) > 0; });
}

void MoveStoredAttributes(const std::string& oldSystemPath, const std::string& newSystemPath) {
  if (!StoreExists()) return;
  std::string from = AbsoluteSystemPath(oldSystemPath), to = AbsoluteSystemPath(newSystemPath);
  FileStoreEdit([&](std::map<std::string, Integer>& entries) {
    // The entry itself and, for a folder, the entries of everything below it.
    std::map<std::string, Integer> moved;
    for (auto it = entries.begin(); it != entries.end();) {
      const std::string& key = it->first;
      if (key == from || (key.size() > from.size() && key.compare(0, from.size(), from) == 0 && key[from.size()] == '/')) {
        moved[to + key.substr(from.size())] = it->second;
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& [key, value] : moved) entries[key] = value;
    return !moved.empty();
  });
}

void CopyStoredAttributes(const std::string& fromSystemPath, const std::string& toSystemPath) {
  Integer value = 0;
  if (ReadStored(fromSystemPath, value)) WriteStored(toSystemPath, value);
}

void SetAttributeFileStoreOnly(bool value) {
  fileStoreOnly = value;
}

}  // namespace rtl::detail

Integer FileGetAttr(const std::string& fileName) {
  std::string path = ToSystemPath(fileName);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    rtl::detail::SetLastErrorFromErrno(errno, path.c_str());
    return -1;
  }
  return rtl::detail::AttributesOf(path, st);
}

Integer FileSetAttr(const std::string& fileName, Integer attr) {
  std::string path = ToSystemPath(fileName);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    rtl::detail::SetLastErrorFromErrno(errno, path.c_str());
    return static_cast<Integer>(GetLastError());
  }
  mode_t mode = st.st_mode & 07777;
  mode_t newMode = (attr & faReadOnly) ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  // Make writable before storing and read-only after, so the store can always be written.
  if (newMode != mode && !(attr & faReadOnly) && ::chmod(path.c_str(), newMode) != 0) {
    rtl::detail::SetLastErrorFromErrno(errno, path.c_str());
    return static_cast<Integer>(GetLastError());
  }
  int error = WriteStored(path, attr & StoredBits);
  if (error != 0) {
    SetLastError(rtl::detail::ErrnoToError(error));
    return static_cast<Integer>(GetLastError());
  }
  if (newMode != mode && (attr & faReadOnly) && ::chmod(path.c_str(), newMode) != 0) {
    rtl::detail::SetLastErrorFromErrno(errno, path.c_str());
    return static_cast<Integer>(GetLastError());
  }
  return 0;
}
