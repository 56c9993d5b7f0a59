// Saving a user's file whole or not at all: the one way every component and program writes
// a document, a picture, a form, a list, a library or an export that a user keeps.
//
// A save writes a temporary file beside the target, named
//   ".<target name>.<process id>-<counter>.saving"
// (the target's name cut, at a character boundary, where the whole would pass the file
// system's 255 bytes), holds an advisory lock on it while writing, flushes it to the disk,
// renames it over the target and flushes the folder. Until the rename the previous file is
// untouched; after it the new file is there whole. A save that fails at any step removes its
// temporary, leaves the previous file byte-identical and raises ESaveError naming the file and
// the cause: "disk full" (no space, quota or file size limit), "read-only file system",
// "read-only file" (a target without write permission, refused as the platform refuses to
// overwrite it), "permission denied", "is a folder", otherwise the system's text.
//
// What the new file keeps of the one it replaces: its permission bits, its owner and group
// where the saver may set them, and its extended attributes in the user name space (the file
// attributes of rtl/Files.h among them). A hard link to the old file keeps the old contents:
// the new file is a new entry.
//
// Targets that are no regular file:
//   - a symbolic link is replaced by the new file; the file it points at is not written. This
//     is the restore's rule for links (a link in a target folder never leads a write elsewhere);
//   - a device or a named pipe is written through: opened and written in place, never
//     replaced (a pipe without a reader is refused: "no program reads from the pipe");
//   - a socket is refused ("is a socket"), a folder is refused ("is a folder").
//
// Leftovers: a writer killed before its rename leaves its temporary. The next save of the same
// target removes every temporary of that target whose writer is gone (the process id is not
// alive and no process holds the temporary's lock).
#pragma once
#include <rtl/Exceptions.h>
#include <rtl/Streams.h>

#include <cstddef>
#include <string>

// A save that could not be made: the message is "Cannot save <file>: <cause>"; Cause holds
// the cause alone ("disk full", ...) and ErrorCode the platform's code (ERROR_DISK_FULL,
// ERROR_ACCESS_DENIED, ...).
class ESaveError : public EFCreateError {
public:
  ESaveError(std::string message, std::string cause, int errorCode)
      : EFCreateError(std::move(message)), Cause(std::move(cause)), ErrorCode(errorCode) {}
  ~ESaveError() override;
  std::string Cause;
  int ErrorCode;
};

// How a save names its target: a platform name (drive letters, '\', Windows-1252; mapped with
// ToSystemPath) or a system path as it is (UTF-8, '/').
enum class TSaveName { Platform, System };

// A stream that becomes the target file only at Commit. Readable and seekable while it is
// written (writers that patch sizes go back). Write raises ESaveError on a failure of the
// system, so a saver learns the cause at once. Without Commit the destructor removes the
// temporary and the target stays as it was (a device or pipe written through keeps what
// reached it).
class TSaveStream : public TStream {
public:
  explicit TSaveStream(const std::string& fileName, TSaveName name = TSaveName::Platform);
  ~TSaveStream() override;

  LongInt Read(void* buffer, LongInt count) override;
  LongInt Write(const void* buffer, LongInt count) override;
  Int64 Seek(Int64 offset, Word origin) override;
  void SetSize(Int64 newSize) override;

  // Flushes the new contents to the disk and puts them in the target's place. Raises
  // ESaveError when it cannot; the target is then as it was. A second call does nothing.
  void Commit();

  // The name as the caller gave it.
  const std::string& GetFileName() const { return fileName_; }
  // True for a device or a pipe, written in place.
  bool GetWritesThrough() const { return writesThrough_; }

private:
  [[noreturn]] void Fail(int error);
  void Discard();

  std::string fileName_;
  std::string systemPath_;
  std::string folder_;       // the target's folder (system path)
  std::string targetName_;   // the target's last part
  std::string tempName_;     // the temporary's last part; empty when writing through
  int fd_ = -1;
  int folderFd_ = -1;
  bool writesThrough_ = false;
  bool replacesFile_ = false;  // a regular file is there, whose mode and owner are kept
  unsigned oldMode_ = 0;
  unsigned oldUid_ = 0, oldGid_ = 0;
  bool committed_ = false;
};

// Saves data as the whole new contents of fileName in one call; raises ESaveError.
void SaveFileWhole(const std::string& fileName, const void* data, std::size_t size,
                   TSaveName name = TSaveName::Platform);
void SaveFileWhole(const std::string& fileName, const std::string& data, TSaveName name = TSaveName::Platform);

// The same without an exception, for savers that report by result: false with the message
// in *error (when given).
bool TrySaveFileWhole(const std::string& fileName, const std::string& data, std::string* error,
                      TSaveName name = TSaveName::Platform);
