// Saving a file whole or not at all: a temporary beside the target, flushed, renamed over it.
#include <rtl/SaveFile.h>

#include <rtl/FolderHandle.h>
#include <rtl/Paths.h>
#include <rtl/SysErrors.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

ESaveError::~ESaveError() = default;

namespace {

constexpr const char* kTempSuffix = ".saving";
// The longest name a file system takes, and the room a temporary's name needs beyond the
// target's: the leading '.', ".<pid>-<counter>" and the suffix.
constexpr std::size_t kMaxName = 255;
constexpr std::size_t kTempExtra = 1 + 1 + 10 + 1 + 20 + 7;

std::atomic<unsigned long long> tempCounter{0};

// The platform's code, set as the thread's last error. A missing folder on the way is "path
// not found", as for every other file routine.
int PlatformCode(int error, const std::string& systemPath) {
  rtl::detail::SetLastErrorFromErrno(error, systemPath.c_str());
  if (error == EFBIG) SetLastError(ERROR_DISK_FULL);
  return static_cast<int>(GetLastError());
}

[[noreturn]] void Raise(const std::string& fileName, const std::string& systemPath, const std::string& cause, int error) {
  const int code = PlatformCode(error, systemPath);
  throw ESaveError("Cannot save " + fileName + ": " + cause, cause, code);
}

// The start every temporary of a target shares: "." and the target's name, cut at a UTF-8
// character boundary so that the temporary's whole name fits.
std::string TempPrefix(const std::string& targetName) {
  std::size_t keep = std::min(targetName.size(), kMaxName - kTempExtra);
  while (keep > 0 && keep < targetName.size() && (static_cast<unsigned char>(targetName[keep]) & 0xC0) == 0x80) --keep;
  return "." + targetName.substr(0, keep) + ".";
}

// The writer's process id of a temporary of this prefix, 0 when the name is none.
pid_t WriterOf(const std::string& name, const std::string& prefix) {
  const std::size_t suffixLength = std::strlen(kTempSuffix);
  if (name.size() <= prefix.size() + suffixLength || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffixLength, suffixLength, kTempSuffix) != 0)
    return 0;
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffixLength);
  const std::size_t dash = middle.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size()) return 0;
  if (!std::all_of(middle.begin(), middle.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); }) ||
      middle.find('-', dash + 1) != std::string::npos || dash > 10)
    return 0;
  const long long pid = std::stoll(middle.substr(0, dash));
  return pid > 0 && pid <= 0x7FFFFFFF ? static_cast<pid_t>(pid) : 0;
}

bool ProcessAlive(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes the temporaries of this target that a writer left when it was killed: its process
// is gone and nobody holds the temporary's lock (a writer in another process name space has
// a process id that means nothing here, but holds the lock).
void RemoveLeftovers(int folderFd, const std::string& prefix) {
  RemoveUnlockedFiles(folderFd, [&](const std::string& name) {
    const pid_t writer = WriterOf(name, prefix);
    return writer != 0 && !ProcessAlive(writer);
  });
}

// Copies the user name space's extended attributes of the old file to the new one.
void CopyUserAttributes(const std::string& from, int toFd) {
  ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::listxattr(from.c_str(), names.data(), names.size());
  if (size <= 0) return;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    if (std::strncmp(name, "user.", 5) != 0) continue;
    const ssize_t valueSize = ::getxattr(from.c_str(), name, nullptr, 0);
    if (valueSize < 0) continue;
    std::vector<char> value(static_cast<std::size_t>(valueSize) + 1);
    const ssize_t n = ::getxattr(from.c_str(), name, value.data(), value.size());
    if (n >= 0) ::fsetxattr(toFd, name, value.data(), static_cast<std::size_t>(n), 0);
  }
}

}  // namespace

// ---- TSaveStream ---------------------------------------------------------------------------

TSaveStream::TSaveStream(const std::string& fileName, TSaveName name)
    : fileName_(fileName), systemPath_(name == TSaveName::Platform ? ToSystemPath(fileName) : fileName) {
  while (systemPath_.size() > 1 && systemPath_.back() == '/') systemPath_.pop_back();
  if (systemPath_.empty()) Raise(fileName_, systemPath_, "no file name", ENOENT);
  const std::string::size_type slash = systemPath_.find_last_of('/');
  folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : systemPath_.substr(0, slash);
  targetName_ = slash == std::string::npos ? systemPath_ : systemPath_.substr(slash + 1);

  struct stat st {};
  if (::lstat(systemPath_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) Raise(fileName_, systemPath_, "is a folder", EISDIR);
    if (S_ISSOCK(st.st_mode)) Raise(fileName_, systemPath_, "is a socket", EACCES);
    if (S_ISREG(st.st_mode)) {
      // The platform does not overwrite a read-only file; a rename would do it silently.
      if ((st.st_mode & S_IWUSR) == 0) Raise(fileName_, systemPath_, "read-only file", EACCES);
      replacesFile_ = true;
      oldMode_ = st.st_mode & 07777;
      oldUid_ = st.st_uid;
      oldGid_ = st.st_gid;
    } else if (!S_ISLNK(st.st_mode)) {
      // A device or a pipe: written in place. A pipe nobody reads would block the saver.
      fd_ = ::open(systemPath_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) {
        if (errno == ENXIO && S_ISFIFO(st.st_mode)) Raise(fileName_, systemPath_, "no program reads from the pipe", ENXIO);
        Fail(errno);
      }
      ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
      writesThrough_ = true;
      return;
    }
  } else if (errno != ENOENT) {
    Fail(errno);
  }

  folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd_ < 0) Fail(errno);
  const std::string prefix = TempPrefix(targetName_);
  RemoveLeftovers(folderFd_, prefix);
  // A name left by an earlier process of the same id is skipped (O_EXCL).
  for (int attempt = 0; fd_ < 0; ++attempt) {
    std::string temp = prefix + std::to_string(::getpid()) + "-" + std::to_string(++tempCounter) + kTempSuffix;
    // A file that replaces another starts private and takes the old mode at Commit; a new
    // file gets the usual mode under the process's umask.
    fd_ = ::openat(folderFd_, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   replacesFile_ ? 0600 : 0666);
    if (fd_ >= 0) {
      tempName_ = temp;
    } else if (errno != EEXIST || attempt > 100) {
      Fail(errno);
    }
  }
  // The lock tells the cleaners of other processes that this temporary is in use.
  ::flock(fd_, LOCK_EX | LOCK_NB);
}

TSaveStream::~TSaveStream() {
  Discard();
}

void TSaveStream::Discard() {
  if (!committed_ && !tempName_.empty() && folderFd_ >= 0) ::unlinkat(folderFd_, tempName_.c_str(), 0);
  tempName_.clear();
  if (fd_ >= 0) ::close(fd_);
  if (folderFd_ >= 0) ::close(folderFd_);
  fd_ = folderFd_ = -1;
}

void TSaveStream::Fail(int error) {
  Discard();
  Raise(fileName_, systemPath_, rtl::detail::FileErrorCause(error), error);
}

LongInt TSaveStream::Read(void* buffer, LongInt count) {
  if (fd_ < 0 || count <= 0) return 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, static_cast<std::size_t>(count));
    if (n >= 0) return static_cast<LongInt>(n);
    if (errno != EINTR) return 0;
  }
}

LongInt TSaveStream::Write(const void* buffer, LongInt count) {
  if (count <= 0) return 0;
  if (fd_ < 0 || committed_) throw EWriteError("Stream write error");
  const char* p = static_cast<const char*>(buffer);
  std::size_t left = static_cast<std::size_t>(count);
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if (n == 0) Fail(ENOSPC);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return count;
}

Int64 TSaveStream::Seek(Int64 offset, Word origin) {
  if (fd_ < 0) return -1;
  const int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
  return ::lseek(fd_, static_cast<off_t>(offset), whence);
}

void TSaveStream::SetSize(Int64 newSize) {
  if (fd_ < 0 || newSize < 0) throw EStreamError("Cannot change the size of the stream");
  if (::ftruncate(fd_, static_cast<off_t>(newSize)) != 0) Fail(errno);
  if (Seek(0, soFromCurrent) > newSize) Seek(newSize, soFromBeginning);
}

void TSaveStream::Commit() {
  if (committed_) return;
  if (fd_ < 0) throw EWriteError("Stream write error");
  if (writesThrough_) {
    // Devices and pipes that keep nothing refuse the flush; that is no failure.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) Fail(errno);
    committed_ = true;
    Discard();
    return;
  }
  if (replacesFile_) {
    // Owner and group may only be kept by a saver allowed to set them.
    if (oldUid_ != ::geteuid() || oldGid_ != ::getegid()) ::fchown(fd_, oldUid_, oldGid_);
    CopyUserAttributes(systemPath_, fd_);
    if (::fchmod(fd_, oldMode_) != 0) Fail(errno);
  }
  if (::fsync(fd_) != 0) Fail(errno);
  // Renamed while the lock is held, so no cleaner takes the temporary for a leftover.
  if (::renameat(folderFd_, tempName_.c_str(), folderFd_, targetName_.c_str()) != 0) Fail(errno);
  committed_ = true;
  ::fsync(folderFd_);
  Discard();
}

// ---- one call ------------------------------------------------------------------------------

void SaveFileWhole(const std::string& fileName, const void* data, std::size_t size, TSaveName name) {
  TSaveStream stream(fileName, name);
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const LongInt n = static_cast<LongInt>(std::min<std::size_t>(size, 1u << 30));
    stream.Write(p, n);
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  stream.Commit();
}

void SaveFileWhole(const std::string& fileName, const std::string& data, TSaveName name) {
  SaveFileWhole(fileName, data.data(), data.size(), name);
}

bool TrySaveFileWhole(const std::string& fileName, const std::string& data, std::string* error, TSaveName name) {
  try {
    SaveFileWhole(fileName, data, name);
    return true;
  } catch (const ESaveError& e) {
    if (error) *error = e.GetMessage();
    return false;
  }
}
