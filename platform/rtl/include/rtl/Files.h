// Files and folders: existence, creation, deletion, copying, dates, attributes, disk space,
// and the handle-based file routines that THandleStream works on. Names follow rtl/Paths.h
// (Windows-1252, '\' or '/', drive letters). Failures set the thread's last error
// (rtl/SysErrors.h).
//
// Attributes: faReadOnly is the owner's write permission (cleared bit = read-only);
// faDirectory comes from the file type. faHidden, faSysFile and faArchive are kept in the
// extended attribute "user.collection.attr" (a decimal number). Where the file system refuses
// extended attributes they are kept in the file "attributes" under the settings root (one line
// "<attr> <full path>" per file). Without a stored value, a file is archive (as new and changed
// files are on the platform) and a name starting with '.' is hidden.
#pragma once
#include <rtl/FileModes.h>
#include <rtl/Types.h>

#include <string>

constexpr Integer faReadOnly = 0x01;
constexpr Integer faHidden = 0x02;
constexpr Integer faSysFile = 0x04;
constexpr Integer faVolumeID = 0x08;
constexpr Integer faDirectory = 0x10;
constexpr Integer faArchive = 0x20;
constexpr Integer faAnyFile = 0x3F;

bool FileExists(const std::string& fileName);        // a file that is no folder
bool DirectoryExists(const std::string& name);
bool CreateDir(const std::string& dir);
bool RemoveDir(const std::string& dir);              // an empty folder
// Creates dir and every missing folder above it; true when dir exists afterwards.
bool ForceDirectories(const std::string& dir);
// Deletes a file; a read-only one is refused (ERROR_ACCESS_DENIED) as on the platform.
bool DeleteFile(const std::string& fileName);
// Renames or moves; an existing target is refused (ERROR_ALREADY_EXISTS).
bool RenameFile(const std::string& oldName, const std::string& newName);
// Copies contents, modification time and attributes. With failIfExists an existing target is
// refused (ERROR_FILE_EXISTS); else it is replaced (unless it is read-only: ERROR_ACCESS_DENIED).
bool CopyFile(const std::string& existingFileName, const std::string& newFileName, bool failIfExists);

// The modification time as a packed DOS date-time (date in the high word, local time; see
// UnixTimeToFileDate in rtl/DateTime.h), -1 for a missing file or a folder.
Integer FileAge(const std::string& fileName);
Integer FileGetDate(int handle);
// Set the modification time from a packed DOS date-time; 0 on success, else the error code.
Integer FileSetDate(int handle, Integer age);
Integer FileSetDate(const std::string& fileName, Integer age);

// The attribute bits, -1 for a missing file. FileSetAttr returns 0 or the error code.
Integer FileGetAttr(const std::string& fileName);
Integer FileSetAttr(const std::string& fileName, Integer attr);

// Free and total bytes of a drive: 0 the current folder's, 1 A:, 2 B:, 3 C:, ...; -1 when
// the drive is not known.
Int64 DiskFree(Byte drive);
Int64 DiskSize(Byte drive);
// Free bytes of the file system holding `path` (a file or folder, existing or not: its
// nearest existing parent is asked), -1 when none can be asked. A drive of the drive table
// can be given an emulated size (a small removable disk): its free space is then that size
// less the bytes of the files under the drive's folder, for paths spelt with its letter or
// lying inside its folder.
Int64 DiskFreeOfPath(const std::string& path);
// The emulated size of a drive letter; a negative size removes it. Without one set here, the
// variable COLLECTION_DISK_SIZE_<letter> (decimal bytes) gives it; -1 when neither does.
void SetEmulatedDiskSize(char drive, Int64 size);
Int64 EmulatedDiskSize(char drive);

// Handle routines. FileOpen takes fmOpenRead/fmOpenWrite/fmOpenReadWrite (share bits are
// accepted and ignored); FileCreate creates or truncates. Both return -1 on failure.
int FileOpen(const std::string& fileName, Word mode);
int FileCreate(const std::string& fileName);
// Creates a file that does not exist yet under any spelling, by its name as spelt, without
// the case-insensitive search of its folder: for a caller that knows the folder's names (one
// it has just made). -1 with ERROR_ALREADY_EXISTS when the name exists as spelt.
int FileCreateNew(const std::string& fileName);
// The number of bytes moved, -1 on failure.
LongInt FileRead(int handle, void* buffer, LongInt count);
LongInt FileWrite(int handle, const void* buffer, LongInt count);
// The new position, -1 on failure.
Int64 FileSeek(int handle, Int64 offset, Word origin);
void FileClose(int handle);
