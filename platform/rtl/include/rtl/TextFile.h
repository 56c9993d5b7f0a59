// Text files read by lines and untyped files with checked block I/O. Failures raise
// EInOutError with the platform's code: 2 "File not found", 3 "Invalid filename" (a folder on
// the way is missing), 4 "Too many open files", 5 "File access denied", 100 "Read beyond end
// of file", 101 "Disk full", 103 "File not open".
#pragma once
#include <memory>
#include <rtl/Types.h>

#include <string>

// Reads a text file line by line: lines end at CR LF, LF or a lone CR.
class TTextReader {
public:
  explicit TTextReader(const std::string& fileName);
  TTextReader(const TTextReader&) = delete;
  TTextReader& operator=(const TTextReader&) = delete;
  ~TTextReader();

  // True when no character is left.
  bool Eof();
  // The next line without its end; at the end of the file an empty string.
  std::string ReadLn();
  // The same into line, whose storage is reused (a loop over many lines allocates nothing).
  void ReadLn(std::string& line);
  void Close();

private:
  bool Fill();
  int handle_ = -1;
  std::string buffer_;
  size_t pos_ = 0;
  bool atEnd_ = false;
};

// Writes a text file (created or truncated, or appended to).
// A new text file (append false) is made beside the target and put in its place at Close, or
// when the writer ends without an exception under way: until then a file of that name stays as
// it was, and a writer that fails or is killed leaves it so. Appending writes in place.
class TSaveStream;

class TTextWriter {
public:
  explicit TTextWriter(const std::string& fileName, bool append = false);
  TTextWriter(const TTextWriter&) = delete;
  TTextWriter& operator=(const TTextWriter&) = delete;
  ~TTextWriter();

  void Write(const std::string& text);
  // The text followed by CR LF.
  void WriteLn(const std::string& text = {});
  // Writes what is buffered and closes; raises like Write.
  void Close();

private:
  void Flush();
  void Put(const std::string& text);
  int handle_ = -1;                    // appending
  std::unique_ptr<TSaveStream> save_;  // a new file
  int exceptionsAtStart_ = 0;
  std::string buffer_;
};

// An untyped file of records of RecSize bytes (AssignFile / Reset / Rewrite / BlockRead /
// BlockWrite / Seek / CloseFile).
class TBinaryFile {
public:
  TBinaryFile() = default;
  explicit TBinaryFile(const std::string& fileName) : fileName_(fileName) {}
  TBinaryFile(const TBinaryFile&) = delete;
  TBinaryFile& operator=(const TBinaryFile&) = delete;
  ~TBinaryFile();

  void Assign(const std::string& fileName) { fileName_ = fileName; }
  // Opens the existing file for reading and writing (read only when readOnly).
  void Reset(Integer recSize = 128, bool readOnly = false);
  // Creates or truncates the file.
  void Rewrite(Integer recSize = 128);
  // Transfers count records. Without result a short transfer raises 100 (read) or 101
  // (write); with result it stores the number of whole records moved instead.
  void BlockRead(void* buffer, Integer count, Integer* result = nullptr);
  void BlockWrite(const void* buffer, Integer count, Integer* result = nullptr);
  // Positions in records.
  void Seek(Int64 record);
  Int64 FilePos();
  Int64 FileSize();
  bool Eof();
  // Cuts the file at the current position.
  void Truncate();
  void Close();
  bool IsOpen() const { return handle_ >= 0; }

private:
  void CheckOpen();
  std::string fileName_;
  int handle_ = -1;
  Integer recSize_ = 128;
};

// Raises EInOutError with the message for code ("I/O error %d" when it has none).
[[noreturn]] void RaiseInOutError(int code);
