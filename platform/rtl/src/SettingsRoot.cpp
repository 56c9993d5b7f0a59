// Resolution of the settings root and its standard sub-folders.
#include <rtl/SettingsRoot.h>
#include <rtl/Exceptions.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

std::string EnvOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// mkdir -p with the given mode for the folders it creates.
void EnsureFolder(const std::string& path) {
  if (path.empty()) return;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    throw EInOutError("Settings folder '" + path + "' is not a folder", 3);
  }
  std::string::size_type slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) EnsureFolder(path.substr(0, slash));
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

TSettingsFileRead ReadSettingsFile(const std::string& path, std::string* data, std::string* error) {
  data->clear();
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    return TSettingsFileRead::Refused;
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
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
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string why = std::strerror(errno);
      ::close(fd);
      data->clear();
      return refuse(why);
    }
    if (n == 0) break;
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

bool WriteFileAtomically(const std::string& path, const std::string& data, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  std::string folder = ".";
  std::string::size_type slash = path.find_last_of('/');
  if (slash != std::string::npos) folder = slash == 0 ? "/" : path.substr(0, slash);
  mode_t mode = 0644;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      errno = EISDIR;
      return fail("'" + path + "' is not a regular file");
    }
    mode = st.st_mode & 07777;
  }
  std::string temp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail("cannot create a temporary file beside '" + path + "'");
  auto cleanup = [&] {
    int saved = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    errno = saved;
  };
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      cleanup();
      return fail("cannot write '" + temp + "'");
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
    cleanup();
    return fail("cannot flush '" + temp + "'");
  }
  if (::close(fd) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return fail("cannot close '" + temp + "'");
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return fail("cannot rename '" + temp + "' to '" + path + "'");
  }
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

FileLock::FileLock(const std::string& lockFile, bool exclusive) {
  fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  int rc;
  do {
    rc = ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
  } while (rc != 0 && errno == EINTR);
  locked_ = rc == 0;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace rtl::detail
