// Text files by lines and untyped files with checked block transfers; failures raise
// EInOutError with the platform's I/O error codes.
#include <rtl/TextFile.h>

#include <rtl/Exceptions.h>
#include <rtl/Files.h>
#include <rtl/SaveFile.h>
#include <rtl/SysErrors.h>

#include <cerrno>
#include <exception>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads and writes files through integer handles, where a negative handle means not open, and
// turns failures into EInOutError through RaiseInOutError. The reader pulls blocks into a buffer
// with Fill and cuts lines out of it. The writer collects text in a buffer that Flush passes to
// Put, which sends it either to a save stream that takes effect on Commit or, when appending,
// straight to the handle. The binary file is unbuffered and counts in records whose size is set by
// Reset or Rewrite.
constexpr int ErrorEndOfFile = 100;
constexpr int ErrorDiskFull = 101;
constexpr int ErrorFileNotOpen = 103;
constexpr size_t BufferSize = 1 << 16;

// The I/O error code of the thread's last error.
int LastIoError() {
  DWORD code = GetLastError();
  if (code == ERROR_DISK_FULL) return ErrorDiskFull;
  if (code == ERROR_PATH_NOT_FOUND) return 3;
  // A failure that left no error code must still raise a nonzero one, so it counts as access
  // denied.
  return code == ERROR_SUCCESS ? 5 : static_cast<int>(code);
}

}  // namespace

// Does not return. Codes without a text of their own give the number instead, such as "I/O error
// 87".
void RaiseInOutError(int code) {
  const char* text = nullptr;
  switch (code) {
    case 2: text = "File not found"; break;
    case 3: text = "Invalid filename"; break;
    case 4: text = "Too many open files"; break;
    case 5: text = "File access denied"; break;
    case 100: text = "Read beyond end of file"; break;
    case 101: text = "Disk full"; break;
    case 103: text = "File not open"; break;
    default: break;
  }
  throw EInOutError(text != nullptr ? std::string(text) : "I/O error " + std::to_string(code), code);
}

// ---- TTextReader ---------------------------------------------------------------------------

TTextReader::TTextReader(const std::string& fileName) {
  handle_ = FileOpen(fileName, fmOpenRead | fmShareDenyWrite);
  if (handle_ < 0) RaiseInOutError(LastIoError());
}

TTextReader::~TTextReader() {
  FileClose(handle_);
}

// Drops the consumed part, then appends up to 65536 new bytes behind the unread rest. It moves the
// data and resets pos_, so pointers into the buffer are invalid afterwards. False means the end of
// the file; a read error raises.
bool TTextReader::Fill() {
  if (handle_ < 0) RaiseInOutError(ErrorFileNotOpen);
  if (atEnd_) return false;
  buffer_.erase(0, pos_);
  pos_ = 0;
  size_t old = buffer_.size();
  buffer_.resize(old + BufferSize);
  LongInt n = FileRead(handle_, buffer_.data() + old, static_cast<LongInt>(BufferSize));
  if (n < 0) {
    // Takes back the space added for the read, so the buffer holds only real data when the
    // exception leaves.
    buffer_.resize(old);
    RaiseInOutError(LastIoError());
  }
  buffer_.resize(old + static_cast<size_t>(n));
  if (n == 0) atEnd_ = true;
  return n > 0;
}

// May read from the file: only an attempt to refill shows whether more data follows.
bool TTextReader::Eof() {
  if (handle_ < 0) RaiseInOutError(ErrorFileNotOpen);
  return pos_ >= buffer_.size() && !Fill();
}

std::string TTextReader::ReadLn() {
  std::string line;
  ReadLn(line);
  return line;
}

// Accepts LF, CR LF and a lone CR as line ends and removes them. "a\r\nb" gives "a" and then "b";
// at the end of the file the result is an empty line, so callers need Eof to tell the two apart.
void TTextReader::ReadLn(std::string& line) {
  if (handle_ < 0) RaiseInOutError(ErrorFileNotOpen);
  line.clear();
  for (;;) {
    // The line ends at the first LF or at a CR before it (both searched by memchr).
    const char* start = buffer_.data() + pos_;
    const size_t left = buffer_.size() - pos_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', left));
    const size_t upTo = lf ? static_cast<size_t>(lf - start) : left;
    const char* cr = static_cast<const char*>(std::memchr(start, '\r', upTo));
    const size_t length = cr ? static_cast<size_t>(cr - start) : upTo;
    // A line longer than the buffered data is gathered piece by piece over several fills.
    line.append(start, length);
    pos_ += length;
    if (pos_ < buffer_.size()) break;  // at a line end
    if (!Fill()) return;               // the last line has no end
  }
  if (buffer_[pos_] == '\r') {
    ++pos_;
    // A CR LF pair may straddle two buffer fills.
    if (pos_ >= buffer_.size()) Fill();
    if (pos_ < buffer_.size() && buffer_[pos_] == '\n') ++pos_;
  } else {
    ++pos_;
  }
}

void TTextReader::Close() {
  if (handle_ < 0) RaiseInOutError(ErrorFileNotOpen);
  FileClose(handle_);
  handle_ = -1;
}

// ---- TTextWriter ---------------------------------------------------------------------------

namespace {
// A failure of the save path as the platform's I/O error code.
[[noreturn]] void RaiseSaveError(const ESaveError& e) {
  RaiseInOutError(e.ErrorCode == static_cast<int>(ERROR_DISK_FULL) ? ErrorDiskFull : e.ErrorCode);
}
}  // namespace

// Appending opens the existing file and writes in place. Otherwise the text goes to a save stream,
// and the file of that name changes only on Commit. The count of exceptions in flight is kept so
// that the destructor can tell whether a new one is ending the writer's life.
TTextWriter::TTextWriter(const std::string& fileName, bool append) : exceptionsAtStart_(std::uncaught_exceptions()) {
  if (append) {
    handle_ = FileOpen(fileName, fmOpenWrite | fmShareDenyWrite);
    // Without a successful move to the end, writing would overwrite the start of the file, so this
    // counts as a failed open.
    if (handle_ >= 0 && FileSeek(handle_, 0, soFromEnd) < 0) {
      FileClose(handle_);
      handle_ = -1;
    }
    if (handle_ < 0) RaiseInOutError(LastIoError());
    return;
  }
  try {
    save_ = std::make_unique<TSaveStream>(fileName);
  } catch (const ESaveError& e) {
    RaiseSaveError(e);
  }
}

TTextWriter::~TTextWriter() {
  if (save_) {
    // Ended by an exception: the file of that name stays as it was.
    if (std::uncaught_exceptions() > exceptionsAtStart_) return;
    try {
      Flush();
      save_->Commit();
    } catch (...) {
      // A destructor cannot report; Close reports the same failure to callers that ask.
    }
    return;
  }
  if (handle_ < 0) return;
  try {
    Flush();
  } catch (...) {
    // A destructor cannot report; Close reports the same failure to callers that ask.
  }
  FileClose(handle_);
}

void TTextWriter::Put(const std::string& text) {
  if (save_) {
    try {
      save_->WriteBuffer(text.data(), static_cast<LongInt>(text.size()));
    } catch (const ESaveError& e) {
      RaiseSaveError(e);
    }
    return;
  }
  LongInt n = FileWrite(handle_, text.data(), static_cast<LongInt>(text.size()));
  // A write that comes up short without an error is reported as a full disk.
  if (n != static_cast<LongInt>(text.size())) RaiseInOutError(n < 0 ? LastIoError() : ErrorDiskFull);
}

void TTextWriter::Flush() {
  if (buffer_.empty()) return;
  std::string pending;
  // The buffer is emptied before the write, so after a failure the destructor does not send the
  // same text again.
  pending.swap(buffer_);
  Put(pending);
}

void TTextWriter::Write(const std::string& text) {
  if (handle_ < 0 && !save_) RaiseInOutError(ErrorFileNotOpen);
  buffer_ += text;
  // Text reaches the file only once 65536 bytes have gathered, or on Flush, so a write error may
  // surface in a later call.
  if (buffer_.size() >= BufferSize) Flush();
}

void TTextWriter::WriteLn(const std::string& text) {
  Write(text);
  Write("\r\n");
}

// Unlike the destructor, this passes on failures from the last flush and the commit. Whatever the
// outcome, the writer ends up closed, and a second Close raises "File not open".
void TTextWriter::Close() {
  if (save_) {
    try {
      Flush();
      save_->Commit();
    } catch (const ESaveError& e) {
      save_.reset();  // the temporary goes; the file of that name stays as it was
      RaiseSaveError(e);
    } catch (...) {
      save_.reset();
      throw;
    }
    save_.reset();
    return;
  }
  if (handle_ < 0) RaiseInOutError(ErrorFileNotOpen);
  int handle = handle_;
  try {
    Flush();
  } catch (...) {
    FileClose(handle);
    handle_ = -1;
    throw;
  }
  FileClose(handle);
  handle_ = -1;
}

// ---- TBinaryFile ---------------------------------------------------------------------------

TBinaryFile::~TBinaryFile() {
  FileClose(handle_);
}

void TBinaryFile::CheckOpen() {
  if (handle_ < 0) RaiseInOutError(ErrorFileNotOpen);
}

// An open file is closed first, so a failed open leaves no file open. The record size must be
// positive because positions and counts are divided by it.
void TBinaryFile::Reset(Integer recSize, bool readOnly) {
  if (recSize <= 0) RaiseInOutError(87);
  if (handle_ >= 0) Close();
  handle_ = FileOpen(fileName_, readOnly ? fmOpenRead : fmOpenReadWrite);
  if (handle_ < 0) RaiseInOutError(LastIoError());
  recSize_ = recSize;
}

void TBinaryFile::Rewrite(Integer recSize) {
  if (recSize <= 0) RaiseInOutError(87);
  if (handle_ >= 0) Close();
  handle_ = FileCreate(fileName_);
  if (handle_ < 0) RaiseInOutError(LastIoError());
  recSize_ = recSize;
}

// Reads up to count records. With a result pointer a short read is reported there; without one it
// raises "Read beyond end of file". Read errors raise in both cases.
void TBinaryFile::BlockRead(void* buffer, Integer count, Integer* result) {
  CheckOpen();
  if (result != nullptr) *result = 0;
  if (count <= 0) return;
  // Widened before multiplying, as count times record size can exceed 32 bits; the loop then moves
  // at most 1 GB per call.
  Int64 bytes = static_cast<Int64>(count) * recSize_;
  Int64 done = 0;
  while (done < bytes) {
    LongInt chunk = static_cast<LongInt>(std::min<Int64>(bytes - done, 1 << 30));
    LongInt n = FileRead(handle_, static_cast<char*>(buffer) + done, chunk);
    if (n < 0) RaiseInOutError(LastIoError());
    done += n;
    if (n < chunk) break;
  }
  // Only whole records count: with 4-byte records and 10 bytes left, the result is 2, though the
  // file position has moved by all 10.
  Integer records = static_cast<Integer>(done / recSize_);
  if (result != nullptr)
    *result = records;
  else if (records < count)
    RaiseInOutError(ErrorEndOfFile);
}

void TBinaryFile::BlockWrite(const void* buffer, Integer count, Integer* result) {
  CheckOpen();
  if (result != nullptr) *result = 0;
  if (count <= 0) return;
  Int64 bytes = static_cast<Int64>(count) * recSize_;
  Int64 done = 0;
  while (done < bytes) {
    LongInt chunk = static_cast<LongInt>(std::min<Int64>(bytes - done, 1 << 30));
    LongInt n = FileWrite(handle_, static_cast<const char*>(buffer) + done, chunk);
    if (n < 0) {
      int code = LastIoError();
      // With a result pointer a full disk is no exception: the caller sees fewer records than
      // asked for. Other errors still raise.
      if (result == nullptr || code != ErrorDiskFull) RaiseInOutError(code);
      break;
    }
    done += n;
    if (n < chunk) break;
  }
  Integer records = static_cast<Integer>(done / recSize_);
  if (result != nullptr)
    *result = records;
  else if (records < count)
    RaiseInOutError(ErrorDiskFull);
}

// Takes a record number counted from zero, not a byte offset: record 3 of 128-byte records starts
// at byte 384.
void TBinaryFile::Seek(Int64 record) {
  CheckOpen();
  if (record < 0 || FileSeek(handle_, record * recSize_, soFromBeginning) < 0) RaiseInOutError(131);
}

Int64 TBinaryFile::FilePos() {
  CheckOpen();
  Int64 position = FileSeek(handle_, 0, soFromCurrent);
  if (position < 0) RaiseInOutError(LastIoError());
  return position / recSize_;
}

// Rounds down to whole records, so 10 bytes in 4-byte records count as 2.
Int64 TBinaryFile::FileSize() {
  CheckOpen();
  struct stat st;
  if (::fstat(handle_, &st) != 0) RaiseInOutError(LastIoError());
  return static_cast<Int64>(st.st_size) / recSize_;
}

// Compares whole records, so a partial record at the end is already past the end.
bool TBinaryFile::Eof() {
  return FilePos() >= FileSize();
}

// Cuts at the current byte position, so Seek to the first record to drop before calling it.
void TBinaryFile::Truncate() {
  CheckOpen();
  Int64 position = FileSeek(handle_, 0, soFromCurrent);
  if (position < 0 || ::ftruncate(handle_, static_cast<off_t>(position)) != 0) RaiseInOutError(5);
}

void TBinaryFile::Close() {
  CheckOpen();
  FileClose(handle_);
  handle_ = -1;
}
