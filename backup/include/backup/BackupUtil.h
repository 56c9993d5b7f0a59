// What the backup component leans on: its prompts in seven languages and the one replaceable
// function that shows them, the log file, the write-behind archive file, the CRC, a few file
// and folder routines, the display helpers of the wizard, and the free space of the disk an
// archive goes to (with emulated removable disks for runs without floppies).
#pragma once
#include <classes/TypInfo.h>
#include <rtl/Files.h>
#include <rtl/Types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TLanguages { Deutsch, English, French, Dutch, Danish, Spanish, Swedish };
ENUM_TYPE_INFO(TLanguages, Deutsch, English, French, Dutch, Danish, Spanish, Swedish)
enum TLogUsage { NO_LOG, APPEND_LOG, OVERWRITE_LOG };
ENUM_TYPE_INFO(TLogUsage, NO_LOG, APPEND_LOG, OVERWRITE_LOG)

// ---- Prompts ------------------------------------------------------------------------------

// The pattern of language for a prompt kind (1 to 7, 9) with "%s" replaced by parameter;
// "?" for a kind or language outside the tables.
std::string PromptText(TLanguages language, int kind, const std::string& parameter = std::string());

namespace backup {

enum class PromptStyle { Confirmation, Warning, Error };
// Buttons of a prompt, and the answer: the button chosen.
enum PromptButton : unsigned { pbOK = 1, pbCancel = 2, pbYes = 4, pbNo = 8, pbAll = 16 };

struct PromptRequest {
  int kind = 0;          // 1 to 7 or 9 (the prompt kinds), 0 for another message
  std::string text;      // Windows-1252
  PromptStyle style = PromptStyle::Confirmation;
  unsigned buttons = pbOK;  // PromptButton bits
};

// Every message box of the backup component goes through one function. The default answers
// at once, without a user, and records the request: the disk prompts and the warnings OK,
// the question about a missing file OK (skip it), the questions about clearing a folder and
// overwriting a file No, so that nothing is deleted or overwritten unasked. A program with a
// window layer installs a handler that shows a message box; tests install their own answers.
using PromptHandler = std::function<PromptButton(const PromptRequest&)>;
void SetPromptHandler(PromptHandler handler);  // an empty handler restores the default
PromptButton ShowPrompt(const PromptRequest& request);
PromptButton DefaultPromptAnswer(const PromptRequest& request);
// The requests the default handler answered, oldest first.
std::vector<PromptRequest> RecordedPrompts();
void ClearRecordedPrompts();

// ---- Disks --------------------------------------------------------------------------------

// Emulated removable disks live in the run-time library's drive table (rtl/Files.h): a drive
// letter given a disk size behaves as a disk of that size in its folder (GetDriveRoot); its
// free space is the size less the bytes of the files in that folder (TZorbeck never writes
// an archive disk past the free space it counted when the disk was started).
using ::SetEmulatedDiskSize;
using ::EmulatedDiskSize;
// The free space for an archive in folder: an emulated disk's, else the file system's
// (-1 when it cannot be found).
Int64 ArchiveDiskFree(const std::string& folder);

}  // namespace backup

// ---- Log ----------------------------------------------------------------------------------

// With a usage other than NO_LOG: open the log for appending; when that fails, or with
// OVERWRITE_LOG, create it empty. A log that cannot be created raises EInOutError.
void StartLog(TLogUsage usage, const std::string& logFileName);
// With a usage other than NO_LOG appends text and a line end; a log that cannot be opened
// drops the line.
void LogLine(TLogUsage usage, const std::string& logFileName, const std::string& text);

// ---- Write-behind file --------------------------------------------------------------------

constexpr unsigned BufferedFileSize = 64000;

// One open file with a 64000-byte write-behind buffer. Reads go straight to the file. File
// errors raise EInOutError naming the file; a write that finds the disk full says so
// ("Disk full: cannot write ...", error code 112).
class TBufferedFile {
public:
  enum TMode { fmClosed, fmReading, fmWriting };
  explicit TBufferedFile(const std::string& fileName);
  // Frees the buffer without flushing: the owner closes the file first. An open handle is
  // closed.
  ~TBufferedFile();
  TBufferedFile(const TBufferedFile&) = delete;
  TBufferedFile& operator=(const TBufferedFile&) = delete;

  void OpenWrite();  // unless open: create empty for writing
  void OpenRead();   // unless open: open the existing file for reading
  // Unless open: writes to a file the caller created and opened itself (the descriptor is the
  // file's from now on and closed with it).
  void OpenWriteHandle(int handle);
  // Buffers count bytes (at most 64000), flushing first when they do not fit in the free
  // room. Returns count.
  unsigned Write(const void* data, unsigned count);
  void Flush();
  // Reads through the buffer (the archive's records are read a few bytes at a time); returns
  // the bytes read.
  unsigned Read(void* buffer, unsigned count);
  // Reading: makes the next count bytes (at most 64000) lie in one piece in the buffer,
  // refilling it as needed, points data at them and moves past them; returns how many there
  // are (fewer only at the end of the file). They stay valid until the next read. Saves the
  // copy that Read makes where the caller only looks at the bytes.
  unsigned ReadInPlace(const std::uint8_t*& data, unsigned count);
  Int64 Size();
  Int64 Position();
  bool AtEnd();
  void Close();
  // Writing: flushes, then stamps the file with a packed DOS date-time through the open handle.
  void SetDate(Integer dosTime);

  TMode GetMode() const { return mode_; }
  const std::string& GetFileName() const { return fileName_; }
  Int64 GetWritten() const { return written_; }  // bytes given to Write since OpenWrite
  unsigned GetBuffered() const { return count_; }
  int Handle() const { return handle_; }  // -1 when closed

private:
  [[noreturn]] void Fail(const char* what, bool writing = false);
  std::string fileName_;
  TMode mode_ = fmClosed;
  int handle_ = -1;
  std::unique_ptr<std::uint8_t[]> buffer_;
  unsigned count_ = 0;  // writing: bytes waiting; reading: bytes the buffer holds
  unsigned next_ = 0;   // reading: the next byte of the buffer to hand out
  bool dirty_ = false;
  Int64 written_ = 0;
};

// ---- Files and folders --------------------------------------------------------------------

// The CRC of the archive's blocks: start 0xFFFFFFFF, table of 0xEDB88320, no final inversion.
std::uint32_t UpdateCrc32(const void* bytes, Word count);
// True when folder is empty text or holds no file (subfolders do not count).
bool FolderIsEmpty(const std::string& folder);
// Deletes every file of folder; subfolders and their contents stay.
void DeleteFolderFiles(const std::string& folder);
// The names of the files of folder (no subfolders), as DeleteFolderFiles finds them.
std::vector<std::string> FolderFileNames(const std::string& folder);
// The running program's folder with a final separator.
std::string ProgramFolder();
// The packed DOS last-write time, 0 when the file cannot be opened for reading.
Integer GetFileDateTime(const std::string& path);
// Sets the last-write time when the file opens for writing; otherwise does nothing.
void SetFileDateTime(const std::string& path, Integer dosTime);
// Byte counts for display: "%6.0f" below 2048, "%6.1fk" below 2 MiB, else "%6.1fM".
std::string SizeText(double bytes);
// A path cut to at most maximum characters with "..." in place of its middle folders.
std::string ShortenPath(const std::string& path, int maximum);
