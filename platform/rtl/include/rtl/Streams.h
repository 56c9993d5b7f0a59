// Streams: the byte-stream classes that readers, writers, ini files, images and form files
// work on. Positions and sizes are 64-bit; a single Read or Write moves at most a LongInt.
//
//   TStream               abstract: Read, Write, Seek; Position, Size; ReadBuffer/WriteBuffer
//                         that raise on a short transfer; CopyFrom.
//   THandleStream         over an open POSIX file descriptor (not closed by the stream).
//   TFileStream           opens or creates a file by name and closes it when destroyed.
//   TCustomMemoryStream   reads from a block of memory set by descendants.
//   TMemoryStream         an owned, growing block of memory.
//   TStringStream         a stream over a std::string.
#pragma once
#include <rtl/FileModes.h>
#include <rtl/Object.h>
#include <rtl/Types.h>

#include <string>


class TStream : public TObject {
public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  ~TStream() override;

  // Transfers up to count bytes and returns how many were moved (0 at the end).
  virtual LongInt Read(void* buffer, LongInt count) = 0;
  virtual LongInt Write(const void* buffer, LongInt count) = 0;
  // Moves the position by offset from soFromBeginning, soFromCurrent or soFromEnd and
  // returns the new position.
  virtual Int64 Seek(Int64 offset, Word origin) = 0;

  // Reads or writes exactly count bytes: a short transfer raises EReadError "Stream read
  // error" or EWriteError "Stream write error".
  void ReadBuffer(void* buffer, LongInt count);
  void WriteBuffer(const void* buffer, LongInt count);

  // Copies count bytes from source's current position (count 0: the whole of source, from
  // its beginning) and returns the number copied. A short source raises EReadError.
  Int64 CopyFrom(TStream* source, Int64 count);

  Int64 GetPosition();
  void SetPosition(Int64 position);
  // The size found by seeking to the end and back.
  virtual Int64 GetSize();
  // Changes the size where the stream supports it; the base does nothing.
  virtual void SetSize(Int64 newSize);
};

// A stream over a file descriptor owned by someone else.
class THandleStream : public TStream {
public:
  explicit THandleStream(int handle);
  ~THandleStream() override;

  LongInt Read(void* buffer, LongInt count) override;
  LongInt Write(const void* buffer, LongInt count) override;
  Int64 Seek(Int64 offset, Word origin) override;
  // Truncates or extends the file (raises EStreamError when the system refuses).
  void SetSize(Int64 newSize) override;

  int GetHandle() const { return handle_; }

protected:
  int handle_;
};

// A file opened by name. mode is fmCreate (create or truncate) or fmOpenRead, fmOpenWrite or
// fmOpenReadWrite, ORed with a share mode. Failure raises EFCreateError "Cannot create file
// %s" or EFOpenError "Cannot open file %s". The name may use '\' separators and a drive
// letter; it is mapped like every other path (see rtl/Paths.h).
class TFileStream : public THandleStream {
public:
  TFileStream(const std::string& fileName, Word mode);
  TFileStream(const std::string& fileName, Word mode, Cardinal rights);
  ~TFileStream() override;

  const std::string& GetFileName() const { return fileName_; }

private:
  std::string fileName_;
};

// Reads from a block of memory that a descendant supplies with SetPointer; writing is the
// descendant's business.
class TCustomMemoryStream : public TStream {
public:
  ~TCustomMemoryStream() override;

  LongInt Read(void* buffer, LongInt count) override;
  Int64 Seek(Int64 offset, Word origin) override;
  Int64 GetSize() override { return size_; }

  void SaveToStream(TStream* stream);
  void SaveToFile(const std::string& fileName);

  void* GetMemory() const { return memory_; }

protected:
  void SetPointer(void* memory, Int64 size);
  Int64 position_ = 0;

private:
  void* memory_ = nullptr;
  Int64 size_ = 0;
};

// An owned block of memory that grows as it is written (in steps of 8 KiB).
class TMemoryStream : public TCustomMemoryStream {
public:
  TMemoryStream() = default;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;
  ~TMemoryStream() override;

  LongInt Write(const void* buffer, LongInt count) override;
  // A new size keeps the contents up to it; the position is clamped to it.
  void SetSize(Int64 newSize) override;
  // Frees the memory: size and position become 0.
  void Clear();
  // Replaces the contents with the whole of stream (from its beginning) or of a file. The
  // position stays where it was (within the new size).
  void LoadFromStream(TStream* stream);
  void LoadFromFile(const std::string& fileName);

  Int64 GetCapacity() const { return capacity_; }

protected:
  void SetCapacity(Int64 newCapacity);
  // Returns a block of newCapacity bytes holding the old contents (newCapacity 0 frees it);
  // descendants may allocate differently. Raises EOutOfMemory when memory runs out.
  virtual void* Realloc(Int64& newCapacity);

private:
  Int64 capacity_ = 0;
};

// A stream over a string of bytes.
class TStringStream : public TStream {
public:
  explicit TStringStream(const std::string& data = {});
  // Takes the string over without copying it.
  explicit TStringStream(std::string&& data);
  ~TStringStream() override;

  LongInt Read(void* buffer, LongInt count) override;
  LongInt Write(const void* buffer, LongInt count) override;
  Int64 Seek(Int64 offset, Word origin) override;
  void SetSize(Int64 newSize) override;

  // Up to count bytes from the position on.
  std::string ReadString(LongInt count);
  // Writes the bytes at the position, overwriting and extending the string.
  void WriteString(const std::string& text);

  const std::string& GetDataString() const { return data_; }

private:
  std::string data_;
  Int64 position_ = 0;
};
