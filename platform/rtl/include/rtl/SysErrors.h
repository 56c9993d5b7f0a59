// The platform's error codes for file and system calls, and the thread-local "last error"
// that the file routines (CopyFile, CreateDir, RenameFile, FileOpen, ...) set when they fail.
#pragma once
#include <rtl/Types.h>

#include <string>

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DRIVE = 15;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_LEVEL = 124;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BUSY = 170;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;

// The last error of the calling thread.
DWORD GetLastError();
void SetLastError(DWORD errorCode);

namespace rtl::detail {
// The platform code for a POSIX errno. ENOENT becomes ERROR_FILE_NOT_FOUND; callers that know
// the parent folder is missing use ERROR_PATH_NOT_FOUND.
DWORD ErrnoToError(int error);
// The cause of a failed file write in words, for messages that name the file: "disk full"
// (ENOSPC, EDQUOT, EFBIG), "read-only file system" (EROFS), "permission denied" (EACCES,
// EPERM), "is a folder" (EISDIR), else the system's text for the error.
std::string FileErrorCause(int error);
// Sets the last error from errno (with the ENOENT refinement for path, when given).
void SetLastErrorFromErrno(int error, const char* systemPath = nullptr);
}  // namespace rtl::detail
