// Files and folders: existence, creation, deletion, renaming, copying, dates, disk space and
// the handle routines.
#include <rtl/Files.h>

#include "FilesInternal.h"

#include <rtl/DateTime.h>
#include <rtl/Paths.h>
#include <rtl/SaveFile.h>
#include <rtl/SysErrors.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

using rtl::detail::IsReadOnlyMode;
using rtl::detail::SetLastErrorFromErrno;

namespace {

// The error of a failed read or write: a handle that is open, but not for that direction,
// is "access denied" as on the platform.
void SetTransferError(int handle, int error) {
  // EBADF covers both a closed handle and one open for the other direction only; asking for the
  // flags succeeds just in the second case.
  if (error == EBADF && ::fcntl(handle, F_GETFL) != -1)
    SetLastError(ERROR_ACCESS_DENIED);
  else if (error == ENOSPC || error == EDQUOT)
    SetLastError(ERROR_DISK_FULL);
  else
    SetLastErrorFromErrno(error);
}

bool StatPath(const std::string& path, struct stat& st) {
  return ::stat(path.c_str(), &st) == 0;
}

// A packed DOS date-time as a time for utimensat; false when its fields are no valid date.
bool FileDateToTimespec(Integer age, struct timespec& ts) {
  unsigned date = static_cast<unsigned>(age) >> 16, time = static_cast<unsigned>(age) & 0xFFFF;
  unsigned day = date & 31, month = (date >> 5) & 15;
  unsigned second = (time & 31) * 2, minute = (time >> 5) & 63, hour = time >> 11;
  // Seconds are packed in steps of two: a field of 29 means 58, while 30 and 31 are refused. An
  // age of 0 fails too, its day and month being 0.
  if (day < 1 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59) return false;
  ts.tv_sec = static_cast<time_t>(FileDateToUnixTime(age));
  ts.tv_nsec = 0;
  return true;
}

}  // namespace

// Links are followed, so a link whose target is gone does not exist here, while devices and pipes
// count as files.
bool FileExists(const std::string& fileName) {
  if (fileName.empty()) return false;
  struct stat st;
  return StatPath(ToSystemPath(fileName), st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& name) {
  if (name.empty()) return false;
  struct stat st;
  return StatPath(ToSystemPath(name), st) && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::string& dir) {
  std::string path = ToSystemPath(dir);
  if (path.empty() || ::mkdir(path.c_str(), 0777) != 0) {
    // With an empty name mkdir is never called, so errno would be left over from some earlier
    // call; ENOENT stands in for it.
    SetLastErrorFromErrno(path.empty() ? ENOENT : errno, path.c_str());
    return false;
  }
  return true;
}

bool RemoveDir(const std::string& dir) {
  std::string path = ToSystemPath(dir);
  if (::rmdir(path.c_str()) != 0) {
    SetLastErrorFromErrno(errno, path.c_str());
    return false;
  }
  // An entry left in the attribute store would be picked up by the next folder created under this
  // name.
  rtl::detail::ForgetStoredAttributes(path);
  return true;
}

// Works from the top down by recursion: for a\b\c with nothing there yet, the calls for a\b and a
// come first, and each level is created once its parent exists. A parent that fails ends the whole
// call with that parent's error.
bool ForceDirectories(const std::string& dir) {
  std::string name = ExcludeTrailingBackslash(dir);
  if (name.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (DirectoryExists(name)) return true;
  std::string parent = ExtractFileDir(name);
  // Stop at a root ("/", "C:\", "C:") or when the name has no folder part.
  if (!parent.empty() && parent != name && !ForceDirectories(parent)) return false;
  // Another thread or process may create the folder after the check above. CreateDir then fails,
  // but the folder is there, which is all the caller asked for.
  return CreateDir(name) || DirectoryExists(name);
}

bool DeleteFile(const std::string& fileName) {
  std::string path = ToSystemPath(fileName);
  struct stat st;
  // lstat looks at a link itself, so deleting a link removes the link and never its target, even
  // when the target is a folder or is missing.
  if (::lstat(path.c_str(), &st) != 0) {
    SetLastErrorFromErrno(errno, path.c_str());
    return false;
  }
  // unlink asks for write permission on the folder, not on the file, so a read-only file would go
  // without complaint; the refusal has to be made here. The mode of a link says nothing about this
  // and is left out.
  if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && IsReadOnlyMode(st.st_mode))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if (::unlink(path.c_str()) != 0) {
    SetLastErrorFromErrno(errno, path.c_str());
    return false;
  }
  rtl::detail::ForgetStoredAttributes(path);
  return true;
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
  std::string from = ToSystemPath(oldName);
  std::string to = ToSystemPath(newName);
  struct stat fromStat, toStat;
  if (::lstat(from.c_str(), &fromStat) != 0) {
    SetLastErrorFromErrno(errno, from.c_str());
    return false;
  }
  if (::lstat(to.c_str(), &toStat) == 0) {
    // Device and inode tell whether the existing target is the source itself under another
    // spelling. Anything else at that name is never replaced.
    if (toStat.st_dev != fromStat.st_dev || toStat.st_ino != fromStat.st_ino) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return false;
    }
    // The same entry under another spelling: a change of case only. Rename to the new
    // spelling of the last part.
    std::string folder = ToSystemPath(ExtractFilePath(newName));
    // ToSystemPath may have answered with the spelling already on disk, which would make the
    // rename do nothing. MapName takes the last part as the caller wrote it; the folder part keeps
    // its resolved spelling.
    std::string last = rtl::detail::MapName(ExtractFileName(newName));
    to = folder.empty() ? last : (folder.back() == '/' ? folder + last : folder + "/" + last);
    if (to == from) return true;
  }
  // The kernel checks and renames in one step, so a target that appears after the lstat above is
  // refused instead of overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // A file system without no-replace renames: check, then rename.
      if (::lstat(to.c_str(), &toStat) == 0 &&
          (toStat.st_dev != fromStat.st_dev || toStat.st_ino != fromStat.st_ino)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return false;
      }
      if (::rename(from.c_str(), to.c_str()) == 0) {
        // For a folder this also carries along the stored entries of everything below it, whose
        // keys are absolute paths.
        rtl::detail::MoveStoredAttributes(from, to);
        return true;
      }
      error = errno;
    }
    SetLastErrorFromErrno(error, to.c_str());
    return false;
  }
  rtl::detail::MoveStoredAttributes(from, to);
  return true;
}

// Runs in a fixed order: open the source, vet the target, copy the content, commit, and only then
// set date, stored attributes and mode, since these are applied by name and need the finished file
// in place.
bool CopyFile(const std::string& existingFileName, const std::string& newFileName, bool failIfExists) {
  std::string from = ToSystemPath(existingFileName);
  std::string to = ToSystemPath(newFileName);
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    SetLastErrorFromErrno(errno, from.c_str());
    return false;
  }
  struct stat fromStat;
  if (::fstat(in, &fromStat) != 0 || S_ISDIR(fromStat.st_mode)) {
    ::close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  struct stat toStat;
  // A target that cannot be looked at skips these checks; creating the stream or writing to it
  // then reports what is wrong.
  if (::stat(to.c_str(), &toStat) == 0) {
    if (failIfExists) {
      ::close(in);
      SetLastError(ERROR_FILE_EXISTS);
      return false;
    }
    // Copying a file onto itself would empty it.
    if (toStat.st_dev == fromStat.st_dev && toStat.st_ino == fromStat.st_ino) {
      ::close(in);
      SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
    if (S_ISDIR(toStat.st_mode) || IsReadOnlyMode(toStat.st_mode)) {
      ::close(in);
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }
  // Written beside the target and renamed over it: a failed copy leaves a file that was there
  // whole, and no half-copied file stays behind.
  try {
    TSaveStream out(to, TSaveName::System);
    std::vector<char> buffer(1 << 16);
    for (;;) {
      ssize_t n = ::read(in, buffer.data(), buffer.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        // Saved first because close may change errno. Returning here skips Commit, so the target
        // is not replaced.
        const int error = errno;
        ::close(in);
        SetLastErrorFromErrno(error);
        return false;
      }
      if (n == 0) break;
      out.WriteBuffer(buffer.data(), static_cast<LongInt>(n));
    }
    out.Commit();
    ::close(in);
    if (out.GetWritesThrough()) return true;  // a device keeps its own dates and mode
  } catch (const ESaveError& e) {
    ::close(in);
    SetLastError(static_cast<DWORD>(e.ErrorCode));
    return false;
  }
  // The access time is left alone and the modification time comes from the source. The results of
  // setting date, attributes and mode are not checked: once the content is committed, the copy
  // counts as done.
  struct timespec times[2] = {{0, UTIME_OMIT}, fromStat.st_mtim};
  ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
  // Goes before the chmod: a read-only source would take away the write permission that storing
  // the attribute needs.
  rtl::detail::CopyStoredAttributes(from, to);
  ::chmod(to.c_str(), fromStat.st_mode & 07777);
  return true;
}

// Returns the packed date of the last change, or -1 for a missing file or a folder, without
// setting the last error.
Integer FileAge(const std::string& fileName) {
  struct stat st;
  if (!StatPath(ToSystemPath(fileName), st) || S_ISDIR(st.st_mode)) return -1;
  return UnixTimeToFileDate(static_cast<Int64>(st.st_mtim.tv_sec));
}

Integer FileGetDate(int handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) {
    SetLastErrorFromErrno(errno);
    return -1;
  }
  return UnixTimeToFileDate(static_cast<Int64>(st.st_mtim.tv_sec));
}

// Returns an error code, 0 for success, and leaves the last error untouched. The overload by name
// also sets the last error when the system call fails, though not for an invalid date.
Integer FileSetDate(int handle, Integer age) {
  struct timespec times[2] = {{0, UTIME_OMIT}, {}};
  if (!FileDateToTimespec(age, times[1])) return static_cast<Integer>(ERROR_INVALID_PARAMETER);
  if (::futimens(handle, times) != 0) return static_cast<Integer>(rtl::detail::ErrnoToError(errno));
  return 0;
}

Integer FileSetDate(const std::string& fileName, Integer age) {
  struct timespec times[2] = {{0, UTIME_OMIT}, {}};
  if (!FileDateToTimespec(age, times[1])) return static_cast<Integer>(ERROR_INVALID_PARAMETER);
  std::string path = ToSystemPath(fileName);
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    SetLastErrorFromErrno(errno, path.c_str());
    return static_cast<Integer>(GetLastError());
  }
  return 0;
}

namespace {
// Drive 0 is the current folder, 1 is A and 26 is Z, so 3 looks up the root of C. The sizes set by
// SetEmulatedDiskSize play no part here.
bool DriveStat(Byte drive, struct statvfs& vfs) {
  std::string path;
  if (drive == 0) {
    path = ".";
  } else {
    if (drive > 26) return false;
    path = rtl::detail::DriveRootSystem(static_cast<char>('A' + drive - 1));
    if (path.empty()) return false;
  }
  return ::statvfs(path.c_str(), &vfs) == 0;
}
}  // namespace

Int64 DiskFree(Byte drive) {
  struct statvfs vfs;
  if (!DriveStat(drive, vfs)) return -1;
  // Counts the blocks open to ordinary users, which can be fewer than all free ones. Both factors
  // are widened first so the product is formed in 64 bits.
  return static_cast<Int64>(vfs.f_bavail) * static_cast<Int64>(vfs.f_frsize);
}

Int64 DiskSize(Byte drive) {
  struct statvfs vfs;
  if (!DriveStat(drive, vfs)) return -1;
  return static_cast<Int64>(vfs.f_blocks) * static_cast<Int64>(vfs.f_frsize);
}

// ---- Emulated drive sizes and free space by path ----------------------------------------------
namespace {
// Made on first use, so the lock and the map below also work when called during static
// initialisation. Hold the lock for every access to the map.
std::mutex& DiskSizeLock() {
  static std::mutex lock;
  return lock;
}
std::map<char, Int64>& DiskSizes() {
  static std::map<char, Int64> sizes;
  return sizes;
}
// Adds up file lengths, not the blocks in use, so a sparse file counts in full. A file whose size
// cannot be read is left out; an error in the walk itself ends it with the sum so far. Links to
// folders are not entered.
Int64 BytesUnder(const std::string& systemFolder) {
  std::error_code ec;
  Int64 total = 0;
  for (auto it = std::filesystem::recursive_directory_iterator(systemFolder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code e2;
    if (it->is_regular_file(e2)) {
      auto size = it->file_size(e2);
      if (!e2) total += static_cast<Int64>(size);
    }
  }
  return total;
}
}  // namespace

void SetEmulatedDiskSize(char drive, Int64 size) {
  drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  std::lock_guard<std::mutex> guard(DiskSizeLock());
  // A negative size removes the setting, after which the environment variable decides again. Zero
  // is a size like any other and means a full drive.
  if (size < 0) DiskSizes().erase(drive);
  else DiskSizes()[drive] = size;
}

Int64 EmulatedDiskSize(char drive) {
  drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  if (drive < 'A' || drive > 'Z') return -1;
  {
    // A size set in the program wins over the environment.
    std::lock_guard<std::mutex> guard(DiskSizeLock());
    auto it = DiskSizes().find(drive);
    if (it != DiskSizes().end()) return it->second;
  }
  std::string name = std::string("COLLECTION_DISK_SIZE_") + drive;
  const char* value = std::getenv(name.c_str());
  if (!value || !*value) return -1;
  char* end = nullptr;
  long long size = std::strtoll(value, &end, 10);
  // The whole value must be a number of bytes: 1000 is taken, 1000K is refused. A number too large
  // for 64 bits is clamped to the largest one by strtoll.
  if (*end != '\0' || size < 0) return -1;
  return size;
}

// Emulated drives are tried from A to Z and the first whose folder holds the path answers;
// otherwise the real file system does. Each call for an emulated drive walks its whole folder, so
// the cost grows with the number of files.
Int64 DiskFreeOfPath(const std::string& path) {
  std::string system = ToSystemPath(path.empty() ? std::string(".") : path);
  if (system.empty()) return -1;
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(system, ec).lexically_normal();
  if (ec) return -1;
  // An emulated drive whose folder holds the path.
  for (char d = 'A'; d <= 'Z'; ++d) {
    Int64 size = EmulatedDiskSize(d);
    if (size < 0) continue;
    std::string root = rtl::detail::DriveRootSystem(d);
    if (root.empty()) continue;
    std::filesystem::path r = std::filesystem::absolute(root, ec).lexically_normal();
    if (ec) continue;
    auto rel = full.lexically_relative(r);
    // Comparing by path parts keeps neighbours apart: under root /data/c, /data/c/x gives x and
    // matches, while /data/cd gives ../cd and does not, though it starts with the same text.
    if (rel.empty() || *rel.begin() == "..") continue;
    Int64 used = BytesUnder(r.string());
    // Files may already exceed the emulated size: 1000 with 1200 used reports 0, not -200.
    return size > used ? size - used : 0;
  }
  // The nearest existing folder on the way up.
  std::filesystem::path p = full;
  // Lets the caller ask about a file not yet created: for /mnt/a/b with only /mnt present, statvfs
  // is asked about /mnt. The root is its own parent, which ends the climb.
  while (!p.empty() && !std::filesystem::exists(p, ec)) {
    if (p == p.parent_path()) break;
    p = p.parent_path();
  }
  struct statvfs vfs;
  if (::statvfs(p.c_str(), &vfs) != 0) return -1;
  return static_cast<Int64>(vfs.f_bavail) * static_cast<Int64>(vfs.f_frsize);
}

int FileOpen(const std::string& fileName, Word mode) {
  int access;
  // Only the low two bits choose the access; all other bits of mode are ignored.
  switch (mode & 3) {
    case fmOpenRead: access = O_RDONLY; break;
    case fmOpenWrite: access = O_WRONLY; break;
    case fmOpenReadWrite: access = O_RDWR; break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
  }
  std::string path = ToSystemPath(fileName);
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return -1;
  }
  int fd = ::open(path.c_str(), access | O_CLOEXEC);
  if (fd < 0) {
    SetLastErrorFromErrno(errno, path.c_str());
    return -1;
  }
  struct stat st;
  // A folder is no file, and a read-only file opens for reading only (also for root).
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (access != O_RDONLY && IsReadOnlyMode(st.st_mode))) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  return fd;
}

int FileCreate(const std::string& fileName) {
  std::string path = ToSystemPath(fileName);
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return -1;
  }
  struct stat st;
  // Must come before the open, because O_TRUNC would already have emptied the file, and root could
  // do so despite a read-only mode.
  if (::stat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || IsReadOnlyMode(st.st_mode))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetLastErrorFromErrno(errno, path.c_str());
    return -1;
  }
  return fd;
}

int FileCreateNew(const std::string& fileName) {
  // The name as spelt: no search of the folder for another spelling (the caller knows there
  // is none), and O_EXCL refuses a name that exists after all.
  std::string path = rtl::detail::MapName(fileName);
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return -1;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetLastErrorFromErrno(errno, path.c_str());
    return -1;
  }
  return fd;
}

LongInt FileRead(int handle, void* buffer, LongInt count) {
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Fill the buffer as far as the file allows: pipes and signals may deliver in parts.
  LongInt done = 0;
  while (done < count) {
    ssize_t n = ::read(handle, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes already read are not thrown away: after 4 of 10 bytes an error yields 4, and the
      // last error is not set. A count below the one asked for therefore means end of file or an
      // error.
      if (done > 0) break;
      SetTransferError(handle, errno);
      return -1;
    }
    if (n == 0) break;
    done += static_cast<LongInt>(n);
  }
  return done;
}

LongInt FileWrite(int handle, const void* buffer, LongInt count) {
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  LongInt done = 0;
  while (done < count) {
    ssize_t n = ::write(handle, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      // Unlike in FileRead, the error is set even when part was written, so a caller that gets a
      // short count can ask why, for example a full disk.
      SetTransferError(handle, errno);
      if (done > 0) break;
      return -1;
    }
    done += static_cast<LongInt>(n);
  }
  return done;
}

Int64 FileSeek(int handle, Int64 offset, Word origin) {
  int whence;
  switch (origin) {
    case soFromBeginning: whence = SEEK_SET; break;
    case soFromCurrent: whence = SEEK_CUR; break;
    case soFromEnd: whence = SEEK_END; break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
  }
  // Returns the new position from the start of the file. Handles without a position, such as
  // pipes, fail here.
  off_t result = ::lseek(handle, static_cast<off_t>(offset), whence);
  if (result < 0) {
    SetLastErrorFromErrno(errno);
    return -1;
  }
  return static_cast<Int64>(result);
}

void FileClose(int handle) {
  // Lets callers pass on the -1 of a failed open or create without checking.
  if (handle >= 0) ::close(handle);
}
