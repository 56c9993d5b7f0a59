// The stream classes: the TStream helpers built on Read/Write/Seek, streams over file
// handles and named files, and the memory and string streams.
#include <rtl/Streams.h>

#include <rtl/Exceptions.h>
#include <rtl/Files.h>
#include <rtl/SaveFile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {
constexpr const char* SReadError = "Stream read error";
constexpr const char* SWriteError = "Stream write error";
// Upper bound on the block CopyFrom moves at once: 61440 bytes, so copying 100000 bytes takes one
// block of 61440 and one of 38560.
constexpr LongInt MaxBufSize = 0xF000;
// Memory streams grow in steps of this many bytes.
constexpr Int64 MemoryDelta = 0x2000;
}  // namespace

// ---- TStream -------------------------------------------------------------------------------

TStream::~TStream() = default;

// All-or-nothing reading on top of Read: a short count throws, but by then the position has moved
// past the bytes that did arrive, and they are in the buffer.
void TStream::ReadBuffer(void* buffer, LongInt count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError(SReadError);
}

// The writing twin of ReadBuffer: a short Write becomes an exception, so callers need not check a
// count.
void TStream::WriteBuffer(const void* buffer, LongInt count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(SWriteError);
}

// Copies in blocks from the source's current position to this stream's. If the source runs out
// early, ReadBuffer throws, and the blocks written before that stay written.
Int64 TStream::CopyFrom(TStream* source, Int64 count) {
  // A count of zero means the whole source, not nothing: it is rewound first. An empty source then
  // leaves the count at zero and the loop is skipped.
  if (count == 0) {
    source->SetPosition(0);
    count = source->GetSize();
  }
  Int64 result = count;
  std::vector<char> buffer(static_cast<size_t>(std::min<Int64>(count, MaxBufSize)));
  while (count > 0) {
    LongInt n = static_cast<LongInt>(std::min<Int64>(count, MaxBufSize));
    source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
  return result;
}

Int64 TStream::GetPosition() {
  return Seek(0, soFromCurrent);
}

void TStream::SetPosition(Int64 position) {
  Seek(position, soFromBeginning);
}

// Measures by seeking to the end and back, so the size needs no storage of its own. The last Seek
// is what keeps the caller's position unchanged.
Int64 TStream::GetSize() {
  Int64 position = Seek(0, soFromCurrent);
  Int64 result = Seek(0, soFromEnd);
  Seek(position, soFromBeginning);
  return result;
}

void TStream::SetSize(Int64) {}

// ---- THandleStream / TFileStream -------------------------------------------------------------

THandleStream::THandleStream(int handle) : handle_(handle) {}

// The handle stays open, since this class only borrows it; TFileStream, which opens its own,
// closes it in its destructor.
THandleStream::~THandleStream() = default;

// A failed read is reported as zero bytes, the same as the end of the file; ReadBuffer turns
// either into EReadError.
LongInt THandleStream::Read(void* buffer, LongInt count) {
  LongInt result = FileRead(handle_, buffer, count);
  return result < 0 ? 0 : result;
}

LongInt THandleStream::Write(const void* buffer, LongInt count) {
  LongInt result = FileWrite(handle_, buffer, count);
  return result < 0 ? 0 : result;
}

Int64 THandleStream::Seek(Int64 offset, Word origin) {
  return FileSeek(handle_, offset, origin);
}

// ftruncate does not move the file offset, so the Seek is what leaves the position at the new end.
void THandleStream::SetSize(Int64 newSize) {
  Seek(newSize, soFromBeginning);
  if (newSize < 0 || ::ftruncate(handle_, static_cast<off_t>(newSize)) != 0)
    throw EStreamError("Cannot change the size of the stream");
}

namespace {
int OpenForStream(const std::string& fileName, Word mode, Cardinal rights) {
  // Compares all bits of fmCreate, so a mode that shares only some of them still opens an existing
  // file.
  if ((mode & fmCreate) == fmCreate) {
    int handle = FileCreate(fileName);
    if (handle < 0) throw EFCreateError("Cannot create file " + fileName);
    return handle;
  }
  int handle = FileOpen(fileName, mode);
  if (handle < 0) throw EFOpenError("Cannot open file " + fileName);
  return handle;
}
}  // namespace

// The file is opened while the base is being initialised, so a failed open throws before the
// object exists and no destructor runs for it.
TFileStream::TFileStream(const std::string& fileName, Word mode)
    : THandleStream(OpenForStream(fileName, mode, 0)), fileName_(fileName) {}

TFileStream::TFileStream(const std::string& fileName, Word mode, Cardinal rights)
    : THandleStream(OpenForStream(fileName, mode, rights)), fileName_(fileName) {}

TFileStream::~TFileStream() {
  if (handle_ >= 0) FileClose(handle_);
}

// ---- TCustomMemoryStream / TMemoryStream -----------------------------------------------------

TCustomMemoryStream::~TCustomMemoryStream() = default;

// Only records the block and its size: nothing is allocated or freed here, and the position may be
// left behind the new end.
void TCustomMemoryStream::SetPointer(void* memory, Int64 size) {
  memory_ = memory;
  size_ = size;
}

// At or behind the end this returns 0 rather than failing. With 10 bytes and position 8, a request
// for 5 delivers 2.
LongInt TCustomMemoryStream::Read(void* buffer, LongInt count) {
  if (position_ < 0 || count <= 0) return 0;
  Int64 available = size_ - position_;
  if (available <= 0) return 0;
  LongInt result = static_cast<LongInt>(std::min<Int64>(available, count));
  std::memcpy(buffer, static_cast<char*>(memory_) + position_, static_cast<size_t>(result));
  position_ += result;
  return result;
}

// The position is not held within the data: it may end up negative or behind the end. Read and
// Write check for that themselves, and a Write behind the end fills the gap.
Int64 TCustomMemoryStream::Seek(Int64 offset, Word origin) {
  switch (origin) {
    case soFromBeginning:
      position_ = offset;
      break;
    case soFromCurrent:
      position_ += offset;
      break;
    case soFromEnd:
      position_ = size_ + offset;
      break;
    default:
      break;
  }
  return position_;
}

// Writes the whole content whatever the current position is, and leaves that position alone.
void TCustomMemoryStream::SaveToStream(TStream* stream) {
  Int64 done = 0;
  while (done < size_) {
    // Sizes are Int64 but WriteBuffer takes a LongInt, hence pieces of at most 1 GB.
    LongInt n = static_cast<LongInt>(std::min<Int64>(size_ - done, 1 << 30));
    stream->WriteBuffer(static_cast<char*>(memory_) + done, n);
    done += n;
  }
}

void TCustomMemoryStream::SaveToFile(const std::string& fileName) {
  TSaveStream stream(fileName);
  SaveToStream(&stream);
  // Reached only when everything was written; an exception from SaveToStream leaves the function
  // before the commit.
  stream.Commit();
}

TMemoryStream::~TMemoryStream() {
  Clear();
}

void TMemoryStream::Clear() {
  // A capacity of zero makes Realloc free the block and return null, which also brings the size
  // down to zero.
  SetCapacity(0);
  SetPointer(GetMemory(), 0);
  position_ = 0;
}

// Replaces the content with the whole source, read from its start. This stream's own position is
// kept unless it lies behind the new size, so callers that want to read from the start must seek
// there.
void TMemoryStream::LoadFromStream(TStream* stream) {
  stream->SetPosition(0);
  Int64 count = stream->GetSize();
  SetSize(count);
  Int64 done = 0;
  while (done < count) {
    LongInt n = static_cast<LongInt>(std::min<Int64>(count - done, 1 << 30));
    stream->ReadBuffer(static_cast<char*>(GetMemory()) + done, n);
    done += n;
  }
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TMemoryStream::SetCapacity(Int64 newCapacity) {
  // Realloc takes the capacity by reference and may round it, so the lines below must use the
  // changed value.
  void* memory = Realloc(newCapacity);
  // Shrinking below the size cuts the size too, so the size does not exceed the block.
  SetPointer(memory, std::min(GetSize(), newCapacity));
  capacity_ = newCapacity;
}

void* TMemoryStream::Realloc(Int64& newCapacity) {
  if (newCapacity < 0) newCapacity = 0;
  // Rounds up to a multiple of 8192, which works as a mask because the step is a power of two:
  // 10000 becomes 16384. A request equal to the current size is left exact.
  if (newCapacity > 0 && newCapacity != GetSize())
    newCapacity = (newCapacity + (MemoryDelta - 1)) & ~(MemoryDelta - 1);
  void* result = GetMemory();
  if (newCapacity != capacity_) {
    if (newCapacity == 0) {
      std::free(result);
      result = nullptr;
    } else {
      void* grown = std::realloc(result, static_cast<size_t>(newCapacity));
      // A failed realloc leaves the old block valid, and the members are updated only after this
      // function returns, so the stream keeps its content.
      if (grown == nullptr) throw EOutOfMemory("Out of memory while expanding memory stream");
      result = grown;
    }
  }
  return result;
}

void TMemoryStream::SetSize(Int64 newSize) {
  if (newSize < 0) newSize = 0;
  Int64 oldPosition = position_;
  // Read before SetCapacity, which may already lower the size; the zero fill below starts from
  // this value.
  Int64 oldSize = GetSize();
  SetCapacity(newSize);
  SetPointer(GetMemory(), newSize);
  // New bytes read as zeros, never as left-over heap contents.
  if (newSize > oldSize)
    std::memset(static_cast<char*>(GetMemory()) + oldSize, 0, static_cast<size_t>(newSize - oldSize));
  // A position that the shrinking left behind the end is moved to the new end.
  if (oldPosition > newSize) Seek(0, soFromEnd);
}

LongInt TMemoryStream::Write(const void* buffer, LongInt count) {
  if (position_ < 0 || count <= 0) return 0;
  Int64 end = position_ + count;
  Int64 oldSize = GetSize();
  // Overwriting inside the data skips all this and keeps the size. When a full block of 16384
  // needs one more byte, a quarter more makes 20480, which Realloc rounds to 24576.
  if (end > oldSize) {
    // Beyond the room there is, the room grows by a quarter more than asked: a stream written
    // piece by piece is moved a bounded number of times per doubling, not once per 8 KB.
    if (end > capacity_) SetCapacity(std::max(end, capacity_ + capacity_ / 4));
    SetPointer(GetMemory(), end);
    // A write behind the end leaves a gap of zeros, never left-over heap contents.
    if (position_ > oldSize)
      std::memset(static_cast<char*>(GetMemory()) + oldSize, 0, static_cast<size_t>(position_ - oldSize));
  }
  std::memmove(static_cast<char*>(GetMemory()) + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

// ---- TStringStream -------------------------------------------------------------------------

TStringStream::TStringStream(const std::string& data) : data_(data) {}

TStringStream::TStringStream(std::string&& data) : data_(std::move(data)) {}

TStringStream::~TStringStream() = default;

// No test for a negative position is needed, as in the memory stream, because Seek and SetSize
// keep it between 0 and the length.
LongInt TStringStream::Read(void* buffer, LongInt count) {
  if (count <= 0) return 0;
  Int64 available = static_cast<Int64>(data_.size()) - position_;
  if (available <= 0) return 0;
  LongInt result = static_cast<LongInt>(std::min<Int64>(available, count));
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(result));
  position_ += result;
  return result;
}

// Shares the position with Read and gives back fewer characters, or none, when the string ends
// first; it does not throw for that.
std::string TStringStream::ReadString(LongInt count) {
  if (count <= 0) return {};
  Int64 available = static_cast<Int64>(data_.size()) - position_;
  if (available <= 0) return {};
  size_t n = static_cast<size_t>(std::min<Int64>(available, count));
  std::string result = data_.substr(static_cast<size_t>(position_), n);
  position_ += static_cast<Int64>(n);
  return result;
}

LongInt TStringStream::Write(const void* buffer, LongInt count) {
  // Overwrites at the position and extends the string when needed; what lies behind the
  // written bytes stays.
  if (count <= 0) return 0;
  // The position is at most the length, so the written bytes join the existing ones without a gap.
  size_t end = static_cast<size_t>(position_) + static_cast<size_t>(count);
  if (end > data_.size()) data_.resize(end);
  std::memmove(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = static_cast<Int64>(end);
  return count;
}

void TStringStream::WriteString(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    LongInt n = static_cast<LongInt>(std::min<size_t>(text.size() - done, 1 << 30));
    WriteBuffer(text.data() + done, n);
    done += static_cast<size_t>(n);
  }
}

Int64 TStringStream::Seek(Int64 offset, Word origin) {
  switch (origin) {
    case soFromBeginning:
      position_ = offset;
      break;
    case soFromCurrent:
      position_ += offset;
      break;
    case soFromEnd:
      position_ = static_cast<Int64>(data_.size()) + offset;
      break;
    default:
      break;
  }
  // The position stays within the string.
  position_ = std::clamp<Int64>(position_, 0, static_cast<Int64>(data_.size()));
  return position_;
}

// Growing appends NUL characters; shrinking pulls the position back to the new end.
void TStringStream::SetSize(Int64 newSize) {
  if (newSize < 0) newSize = 0;
  data_.resize(static_cast<size_t>(newSize));
  if (position_ > newSize) position_ = newSize;
}
