// TFolderHandle: folders reached and files made relative to an open folder, links never
// followed below it.
#include <rtl/FolderHandle.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Accepts a single path component only: "a/b", ".." and the empty name fail. O_NOFOLLOW guards
// just the last component of a path, so this test makes it cover the whole name.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

int OpenFolderAt(int parent, const char* name) {
  return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

TFolderHandle::~TFolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left at -1, which its destructor skips, so each descriptor has one owner and is
// closed once.
TFolderHandle::TFolderHandle(TFolderHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

TFolderHandle& TFolderHandle::operator=(TFolderHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

TFolderHandle TFolderHandle::Open(const std::string& systemPath) {
  // Without O_NOFOLLOW, unlike OpenFolderAt: the starting folder may itself be reached through a
  // link.
  return TFolderHandle(::open(systemPath.empty() ? "." : systemPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

TFolderHandle TFolderHandle::Child(const std::string& name, bool create) const {
  if (!PlainName(name)) {
    errno = EACCES;
    return TFolderHandle();
  }
  int fd = OpenFolderAt(fd_, name.c_str());
  if (fd < 0 && errno == ENOENT && create) {
    // EEXIST means that the name appeared after the first open. The second open still refuses a
    // link or a plain file found there.
    if (::mkdirat(fd_, name.c_str(), 0777) == 0 || errno == EEXIST) fd = OpenFolderAt(fd_, name.c_str());
  }
  // O_NOFOLLOW with O_DIRECTORY reports a link as ENOTDIR on some kernels: tell it apart.
  if (fd < 0 && errno == ENOTDIR && Kind(name) == TEntryKind::Link) errno = ELOOP;
  return TFolderHandle(fd);
}

TFolderHandle TFolderHandle::Walk(const std::string& relative, bool create, std::string* failedPart) const {
  // Walks on a duplicate, so that replacing current never closes this handle's own descriptor; an
  // empty path returns the duplicate itself.
  TFolderHandle current(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
  std::size_t start = 0;
  // For "a//b" start goes 0, 2, 3 and then 5, past the size of 4, which ends the loop; the empty
  // middle part is skipped. A ".." part is refused by Child.
  while (current.IsOpen() && start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    TFolderHandle next = current.Child(part, create);
    if (!next.IsOpen()) {
      // Copying the name may allocate and change errno, so Child's reason is kept across it.
      const int error = errno;
      if (failedPart) *failedPart = part;
      errno = error;
      return TFolderHandle();
    }
    // The move closes the parent just left, so a walk of any depth holds at most two descriptors
    // of its own.
    current = std::move(next);
  }
  return current;
}

TFolderHandle::TEntryKind TFolderHandle::Kind(const std::string& name) const {
  struct stat st {};
  // Every failure gives None, not only a missing name.
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return TEntryKind::None;
  if (S_ISLNK(st.st_mode)) return TEntryKind::Link;
  if (S_ISDIR(st.st_mode)) return TEntryKind::Folder;
  if (S_ISREG(st.st_mode)) return TEntryKind::File;
  return TEntryKind::Other;
}

std::string TFolderHandle::LinkTarget(const std::string& name) const {
  char buffer[4096];
  const ssize_t n = ::readlinkat(fd_, name.c_str(), buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

int TFolderHandle::CreateNew(const std::string& name, int mode) const {
  if (!PlainName(name)) {
    errno = EACCES;
    return -1;
  }
  // With O_EXCL anything already under the name, even a dangling link, fails with EEXIST, which
  // CreateTemporary takes as the sign to try another name.
  return ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

int TFolderHandle::CreateTemporary(const std::string& prefix, std::string& tempName, int mode) const {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 16; ++attempt) {
    unsigned char random[10];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    // A long prefix is cut so that the name stays within the file system's 255 bytes.
    std::string name = prefix.substr(0, 255 - 1 - sizeof random) + ".";
    // The prefix is cut to 255 - 1 - 10 = 244 bytes, so the dot and these ten characters reach 255
    // at most. A byte of 37 gives digit 1.
    for (unsigned char r : random) name += digits[r % 36];
    const int fd = CreateNew(name, mode);
    if (fd >= 0) {
      tempName = name;
      return fd;
    }
    // Only a name already taken is worth another draw; tempName stays untouched on failure.
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool TFolderHandle::Replace(const std::string& tempName, const std::string& name) const {
  if (!PlainName(tempName) || !PlainName(name)) {
    errno = EACCES;
    return false;
  }
  // Both names lie in one folder, so the rename swaps the file in atomically: readers find the old
  // file or the new one. A link under name is itself replaced.
  return ::renameat(fd_, tempName.c_str(), fd_, name.c_str()) == 0;
}

int TFolderHandle::OpenForOverwrite(const std::string& name, int mode) const {
  if (!PlainName(name)) {
    errno = EACCES;
    return -1;
  }
  // An existing file is emptied in place and keeps its permissions; mode counts only when the file
  // is made.
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(fd_, name.c_str(), flags, mode);
  if (fd < 0 && errno == ELOOP) {
    // The name is a link: the link goes, a new file takes its name.
    if (::unlinkat(fd_, name.c_str(), 0) != 0) return -1;
    // CreateNew fails if something took the name since the unlink, instead of writing into it.
    fd = CreateNew(name, mode);
  }
  return fd;
}

bool TFolderHandle::Remove(const std::string& name) const {
  if (!PlainName(name)) {
    errno = EACCES;
    return false;
  }
  return ::unlinkat(fd_, name.c_str(), 0) == 0;
}

bool RemoveIfUnlocked(int folderFd, const std::string& name) {
  if (!PlainName(name)) return false;
  // O_NONBLOCK keeps the open from waiting for a writer when the name is a pipe.
  const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Tested left to right: the name is unlinked only while the exclusive lock is held, and a file
  // that another holder has locked with flock stays.
  const bool removed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                       ::unlinkat(folderFd, name.c_str(), 0) == 0;
  ::close(fd);
  return removed;
}

void RemoveUnlockedFiles(int folderFd, const std::function<bool(const std::string&)>& isLeftover) {
  // Opens the folder anew because closedir closes the descriptor it was given, and a duplicate
  // would share folderFd's read position.
  const int scanFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scanFd < 0) return;
  DIR* dir = ::fdopendir(scanFd);
  if (!dir) {
    ::close(scanFd);
    return;
  }
  // Names first, removals after: a folder changed while it is read may list a name twice or
  // not at all.
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(dir)) {
    if (isLeftover(entry->d_name)) candidates.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : candidates) RemoveIfUnlocked(folderFd, name);
}
