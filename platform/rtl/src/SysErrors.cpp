// The thread's last error and the mapping of POSIX errors to the platform's codes.
#include <rtl/SysErrors.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {
// Keeps one error code per thread and translates errno values into that code space. An errno
// handed to SetLastErrorFromErrno is mapped by ErrnoToError, refined for a missing path by looking
// at the parent folder, and stored where GetLastError reads it. FileErrorCause is a separate route
// that yields text and leaves the stored code alone.
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD GetLastError() {
  return lastError;
}

void SetLastError(DWORD errorCode) {
  lastError = errorCode;
}

namespace rtl::detail {

DWORD ErrnoToError(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EILSEQ: return ERROR_INVALID_NAME;
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    // An errno outside the table still has to come out as a failure, so it must not map to
    // ERROR_SUCCESS.
    default: return ERROR_ACCESS_DENIED;
  }
}

std::string FileErrorCause(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return "disk full";
    case EROFS: return "read-only file system";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "is a folder";
    default: return std::strerror(error);
  }
}

void SetLastErrorFromErrno(int error, const char* systemPath) {
  DWORD code = ErrnoToError(error);
  if (error == ENOENT && systemPath != nullptr) {
    // A missing folder on the way is "path not found", a missing last part "file not found".
    std::string path(systemPath);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // For example "/a/b//" was trimmed to "/a/b", so the parent is "/a"; a bare "b" has no slash
    // and stays "file not found".
    auto slash = path.rfind('/');
    if (slash != std::string::npos) {
      // For "/b" the text before the slash is empty, so the root is named outright.
      std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
      struct stat st;
      if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) code = ERROR_PATH_NOT_FOUND;
    }
  }
  SetLastError(code);
}

}  // namespace rtl::detail
