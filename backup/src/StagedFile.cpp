// TStagedFile: written beside its name, renamed over it when complete.
#include "StagedFile.h"

#include <rtl/Exceptions.h>
#include <rtl/SysErrors.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup::detail {

namespace {
// Carries a staged file from creation to its end. The constructor opens and locks the temporary
// and hands its descriptor to file_, through which callers write; Commit or Discard then finishes
// it. Both, like the destructor, go by done_, so whichever comes first settles the outcome and
// later calls do nothing. Mode and owner must be taken over before Commit, while the old file
// still has the name. The free functions at the end recognise and clear temporaries by the same
// name pattern.
constexpr std::size_t RandomPartLength = 10;  // as TFolderHandle::CreateTemporary makes it
}  // namespace

TStagedFile::TStagedFile(const TFolderHandle& folder, const std::string& name, const std::string& displayName,
                         const std::string& tag)
    : folder_(folder.Walk("", false)), name_(name), displayName_(displayName) {
  int fd = folder_.IsOpen() ? folder_.CreateTemporary(name + "." + tag, temp_) : -1;
  if (fd < 0) {
    // Saved at once, since building the message below may change errno.
    const int error = errno;
    throw EInOutError(error == ENOSPC || error == EDQUOT ? "Disk full: cannot create " + displayName
                                                         : "Cannot create " + displayName,
                      static_cast<int>(rtl::detail::ErrnoToError(error)));
  }
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  // The lock tells a later run that this temporary is in use; it goes with the process.
  ::flock(fd, LOCK_EX | LOCK_NB);
  file_ = std::make_unique<TBufferedFile>(displayName);
  file_->OpenWriteHandle(fd);
}

TStagedFile::~TStagedFile() {
  if (!done_) Discard();
}

void TStagedFile::TakeOverModeOfExisting() {
  struct stat st {};
  // With no regular file under the name, the temporary keeps the mode it was created with; a link
  // is not followed to its target.
  if (::fstatat(folder_.Fd(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return;
  ::fchmod(file_->Handle(), st.st_mode & 07777);
  if (::geteuid() == 0) {
    // A change of owner can clear the set-user-ID and set-group-ID bits, so the mode is set a
    // second time.
    if (::fchown(file_->Handle(), st.st_uid, st.st_gid) == 0) ::fchmod(file_->Handle(), st.st_mode & 07777);
  }
}

void TStagedFile::Fail(const std::string& what, int error) {
  // The caller's error code arrives by value, so the close and unlink here cannot alter what is
  // reported.
  Discard();
  if (error == ENOSPC || error == EDQUOT)
    throw EInOutError("Disk full: cannot " + what + " " + displayName_, static_cast<int>(ERROR_DISK_FULL));
  throw EInOutError("Cannot " + what + " " + displayName_ + ": " + std::strerror(error),
                    static_cast<int>(rtl::detail::ErrnoToError(error)));
}

void TStagedFile::Commit(TSync sync, bool keepExisting) {
  if (done_) return;
  try {
    file_->Flush();
  } catch (...) {
    Discard();
    throw;
  }
  const int fd = file_->Handle();
  if (sync != TSync::None && ::fsync(fd) != 0) Fail("write", errno);
  int renamed;
  if (keepExisting) {
    renamed = ::renameat2(folder_.Fd(), temp_.c_str(), folder_.Fd(), name_.c_str(), RENAME_NOREPLACE);
    // A file system without no-replace renames: the name was free a moment ago.
    if (renamed != 0 && errno == EINVAL) renamed = ::renameat(folder_.Fd(), temp_.c_str(), folder_.Fd(), name_.c_str());
  } else {
    renamed = ::renameat(folder_.Fd(), temp_.c_str(), folder_.Fd(), name_.c_str());
  }
  if (renamed != 0) Fail("put in place", errno);
  // Set before the close below: if that throws, the destructor's Discard returns at once instead
  // of unlinking.
  done_ = true;
  // The name now holds the new file: a failure from here on does not undo that.
  if (sync == TSync::DataAndName) ::fsync(folder_.Fd());
  file_->Close();
}

void TStagedFile::Discard() {
  if (done_) return;
  done_ = true;
  try {
    file_->Close();
  } catch (...) {
    // Whatever it held is being thrown away.
  }
  ::unlinkat(folder_.Fd(), temp_.c_str(), 0);
}

bool IsTemporaryName(const std::string& name, const std::string& tag) {
  const std::string middle = "." + tag + ".";
  // The 1 demands at least one character before the tag. With tag "ab", middle is ".ab." and the
  // shortest match has 4 + 10 + 1 = 15 characters, as in "x.ab.0123456789", where at is 1.
  if (name.size() < middle.size() + RandomPartLength + 1) return false;
  const std::size_t at = name.size() - RandomPartLength - middle.size();
  if (name.compare(at, middle.size(), middle) != 0) return false;
  for (std::size_t i = name.size() - RandomPartLength; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

bool RemoveStaleTemporary(const TFolderHandle& folder, const std::string& name) {
  return RemoveIfUnlocked(folder.Fd(), name);
}

void RemoveStaleTemporaries(const TFolderHandle& folder, const std::string& prefix, const std::string& tag) {
  if (!folder.IsOpen()) return;
  RemoveUnlockedFiles(folder.Fd(), [&](const std::string& name) {
    // Both tests must hold, so files of another prefix or tag stay even when unlocked.
    return name.compare(0, prefix.size(), prefix) == 0 && IsTemporaryName(name, tag);
  });
}

}  // namespace backup::detail
