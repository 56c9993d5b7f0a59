/*
 * Checks the stream classes through their shared operations: plain Read and Write report how much
 * they moved, while ReadBuffer, WriteBuffer and CopyFrom turn a short transfer into an exception.
 * Memory and string streams are checked on their contents after seeks, overwrites and resizes, and
 * they differ in how they treat positions outside the data. File streams are opened in inner
 * scopes so that they are closed before the test reads the file back from disk. The file tests
 * work in the folder supplied by TempFolderTest.
 */
#include "FilesTestSupport.h"

#include <rtl/Exceptions.h>
#include <rtl/Files.h>
#include <rtl/Streams.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

TEST(MemoryStream, WritesReadsAndSeeks) {
  TMemoryStream stream;
  EXPECT_EQ(stream.Write("hello world", 11), 11);
  EXPECT_EQ(stream.GetSize(), 11);
  EXPECT_EQ(stream.GetPosition(), 11);
  // Five back from the end of 11 bytes is 6, where "world" starts. The 16-byte read then gets the
  // 5 bytes that are left, and the next one gets 0 without raising.
  EXPECT_EQ(stream.Seek(-5, soFromEnd), 6);
  char buffer[16] = {};
  EXPECT_EQ(stream.Read(buffer, 16), 5);
  EXPECT_STREQ(buffer, "world");
  EXPECT_EQ(stream.Read(buffer, 16), 0);
  // Writing inside the data overwrites it and keeps the size at 11. The position is then 5, so
  // going back 3 gives 2.
  stream.SetPosition(0);
  stream.WriteBuffer("HELLO", 5);
  EXPECT_EQ(std::string(static_cast<char*>(stream.GetMemory()), 11), "HELLO world");
  EXPECT_EQ(stream.Seek(-3, soFromCurrent), 2);
  // A position before the start reads and writes nothing.
  stream.SetPosition(-4);
  EXPECT_EQ(stream.Read(buffer, 4), 0);
  EXPECT_EQ(stream.Write("x", 1), 0);
}

TEST(MemoryStream, GrowsInEightKilobyteStepsAndZeroFills) {
  TMemoryStream stream;
  stream.Write("a", 1);
  EXPECT_EQ(stream.GetCapacity(), 8192);
  // One byte is already stored, so 8192 more make 8193, one past the first step, and the capacity
  // goes to the next multiple of 8192.
  std::vector<char> big(8192, 'b');
  stream.Write(big.data(), static_cast<LongInt>(big.size()));
  EXPECT_EQ(stream.GetCapacity(), 16384);
  EXPECT_EQ(stream.GetSize(), 8193);

  // A write behind the end leaves zeros, as does growing by SetSize.
  TMemoryStream gap;
  gap.SetPosition(5);
  gap.Write("z", 1);
  // The length is given because the embedded zeros would otherwise end the literal at once.
  EXPECT_EQ(std::string(static_cast<char*>(gap.GetMemory()), 6), std::string("\0\0\0\0\0z", 6));
  gap.SetSize(10);
  EXPECT_EQ(std::string(static_cast<char*>(gap.GetMemory()) + 6, 4), std::string(4, '\0'));
  EXPECT_EQ(gap.GetPosition(), 6);
  gap.SetSize(3);  // the position follows a shrinking end
  EXPECT_EQ(gap.GetPosition(), 3);
  gap.Clear();
  EXPECT_EQ(gap.GetSize(), 0);
  EXPECT_EQ(gap.GetPosition(), 0);
  EXPECT_EQ(gap.GetMemory(), nullptr);
}

// A stream written in many small pieces is moved a number of times that grows with the
// logarithm of its size, not with its size (10 MB in 100-byte writes: about 1,200 moves before).
TEST(MemoryStream, ManySmallWritesMoveTheBlockSeldom) {
  struct Counting : TMemoryStream {
    int reallocations = 0;
    // Realloc is the virtual hook through which the stream changes its block, so counting its
    // calls counts the possible moves.
    void* Realloc(Int64& newCapacity) override {
      ++reallocations;
      return TMemoryStream::Realloc(newCapacity);
    }
  } stream;
  const std::string piece(100, 'p');
  for (int i = 0; i < 100000; ++i) stream.WriteBuffer(piece.data(), LongInt(piece.size()));
  EXPECT_EQ(stream.GetSize(), 10000000);
  // Doubling from 8192 passes 10,000,000 bytes after 11 steps, so the limit of 60 also leaves room
  // for a gentler growth factor but not for fixed steps.
  EXPECT_LT(stream.reallocations, 60);
  EXPECT_EQ(std::string(static_cast<char*>(stream.GetMemory()) + 9999900, 100), piece);
}

TEST(Stream, ShortTransfersRaise) {
  TMemoryStream stream;
  stream.Write("abc", 3);
  // From position 1 two of the three bytes remain, so a request for 3 falls short.
  stream.SetPosition(1);
  char buffer[8];
  try {
    stream.ReadBuffer(buffer, 3);
    FAIL() << "short read accepted";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  TStringStream text("");
  text.ReadBuffer(buffer, 0);  // nothing asked, nothing raised

  // A stream that takes only part of what it is given.
  struct HalfStream : TMemoryStream {
    // Of the 4 bytes given, 2 are taken. WriteBuffer has to notice the lower count that the
    // overridden Write returns.
    LongInt Write(const void* b, LongInt count) override { return TMemoryStream::Write(b, count / 2); }
  } half;
  try {
    half.WriteBuffer("abcd", 4);
    FAIL() << "short write accepted";
  } catch (const EWriteError& e) {
    EXPECT_STREQ(e.what(), "Stream write error");
  }
}

TEST(Stream, CopyFromCopiesAllOrPart) {
  TStringStream source("0123456789");
  TMemoryStream target;
  source.SetPosition(7);
  EXPECT_EQ(target.CopyFrom(&source, 0), 10);  // 0: all of it, from the start
  EXPECT_EQ(std::string(static_cast<char*>(target.GetMemory()), 10), "0123456789");
  source.SetPosition(2);
  TStringStream part;
  // A count other than 0 copies from the current position, here 2, and leaves the source at 5. The
  // request for 100 then finds 5 bytes and raises.
  EXPECT_EQ(part.CopyFrom(&source, 3), 3);
  EXPECT_EQ(part.GetDataString(), "234");
  EXPECT_THROW(part.CopyFrom(&source, 100), EReadError);

  // Larger than one copy buffer.
  std::string big(200000, 'x');
  // The changing letters make a block that is copied twice or in the wrong order visible, which a
  // uniform fill would hide.
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  TStringStream bigSource(big);
  TStringStream bigTarget;
  EXPECT_EQ(bigTarget.CopyFrom(&bigSource, 0), 200000);
  EXPECT_EQ(bigTarget.GetDataString(), big);
}

TEST(StringStream, OverwritesWithoutCuttingTheTail) {
  TStringStream stream("abcdef");
  stream.SetPosition(2);
  stream.WriteString("XY");
  EXPECT_EQ(stream.GetDataString(), "abXYef");
  // The write ended at position 4, so two characters are left although 10 are asked for. The
  // position is then at the end, and the next write extends the string.
  EXPECT_EQ(stream.ReadString(10), "ef");
  stream.WriteString("gh");
  EXPECT_EQ(stream.GetDataString(), "abXYefgh");
  // The position stays within the string.
  EXPECT_EQ(stream.Seek(5, soFromEnd), 8);
  EXPECT_EQ(stream.Seek(-50, soFromCurrent), 0);
  EXPECT_EQ(stream.ReadString(3), "abX");
  // The position was 3 after the last read, so cutting the string to 2 pulls it back to the new
  // end.
  stream.SetSize(2);
  EXPECT_EQ(stream.GetDataString(), "ab");
  EXPECT_EQ(stream.GetPosition(), 2);
  EXPECT_EQ(stream.GetSize(), 2);
}

TEST_F(TempFolderTest, FileStreamCreatesOpensAndResizes) {
  std::string name = Path("data.bin");
  {
    TFileStream stream(name, fmCreate);
    stream.WriteBuffer("0123456789", 10);
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(stream.GetFileName(), name);
  }
  EXPECT_EQ(ReadFile(name), "0123456789");
  {
    TFileStream stream(name, fmOpenReadWrite | fmShareExclusive);
    stream.Seek(4, soFromBeginning);
    stream.WriteBuffer("ab", 2);
    // The position is 6 after writing "ab". Resizing a file stream puts it at the new end, 8,
    // whereas a memory stream that grows keeps its position.
    stream.SetSize(8);
    EXPECT_EQ(stream.GetPosition(), 8);
  }
  EXPECT_EQ(ReadFile(name), "0123ab67");
  EXPECT_EQ(std::filesystem::file_size(name), 8u);
  {
    TFileStream stream(name, fmOpenRead | fmShareDenyNone);
    char buffer[4];
    stream.ReadBuffer(buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_THROW(stream.WriteBuffer("x", 1), EWriteError);
  }
  {
    TFileStream stream(name, fmCreate);  // truncates
  }
  EXPECT_EQ(std::filesystem::file_size(name), 0u);
}

TEST_F(TempFolderTest, FileStreamFailuresNameTheFile) {
  // The flag create selects which exception type is right for the row. The last row opens a folder
  // for reading, which a plain POSIX open would allow, so the stream has to refuse it itself.
  struct Case {
    std::string name;
    Word mode;
    std::string message;
    bool create;
  } cases[] = {
      {Path("missing.bin"), fmOpenRead, "Cannot open file " + Path("missing.bin"), false},
      {Path("no/such/folder.bin"), fmCreate, "Cannot create file " + Path("no/such/folder.bin"), true},
      {dir_, fmOpenRead, "Cannot open file " + dir_, false},
  };
  for (const Case& c : cases) {
    try {
      TFileStream stream(c.name, c.mode);
      ADD_FAILURE() << c.name << " opened";
    } catch (const EFCreateError& e) {
      EXPECT_TRUE(c.create);
      EXPECT_EQ(e.GetMessage(), c.message);
    } catch (const EFOpenError& e) {
      EXPECT_FALSE(c.create);
      EXPECT_EQ(e.GetMessage(), c.message);
    }
  }
  // A read-only file opens for reading only.
  std::string readOnly = Path("ro.bin");
  WriteFile(readOnly, "x");
  ::chmod(readOnly.c_str(), 0444);
  // These refusals rest on the permission bits, which do not bind the root user. The failed
  // fmCreate must not truncate the file either, which the last check confirms.
  EXPECT_THROW(TFileStream(readOnly, fmOpenWrite), EFOpenError);
  EXPECT_THROW(TFileStream(readOnly, fmCreate), EFCreateError);
  EXPECT_NO_THROW(TFileStream(readOnly, fmOpenRead));
  EXPECT_EQ(ReadFile(readOnly), "x");
}

TEST_F(TempFolderTest, WritingToAFullDiskRaises) {
  // On Linux /dev/full opens normally and fails writes with "no space left", so the error appears
  // in WriteBuffer and not in the constructor.
  TFileStream stream("/dev/full", fmOpenWrite);
  EXPECT_THROW(stream.WriteBuffer("abc", 3), EWriteError);
}

TEST_F(TempFolderTest, MemoryStreamLoadsAndSavesFiles) {
  std::string name = Path("in.bin");
  std::string data(20000, '\0');
  // Because 31 is odd, the values run through all 256 bytes, including zeros and line ends, so any
  // treatment of the data as text would show.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31);
  WriteFile(name, data);
  TMemoryStream stream;
  stream.Write("old", 3);
  stream.LoadFromFile(name);
  EXPECT_EQ(stream.GetSize(), 20000);
  EXPECT_EQ(stream.GetPosition(), 3);  // loading keeps the position
  EXPECT_EQ(std::memcmp(stream.GetMemory(), data.data(), data.size()), 0);
  std::string out = Path("out.bin");
  stream.SaveToFile(out);
  // cmp succeeds only for identical files, and only then does echo print the expected word.
  EXPECT_EQ(RunCommand("cmp " + name + " " + out + " && echo same"), "same");

  // THandleStream over a descriptor the caller owns.
  int fd = ::open(out.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  {
    THandleStream handle(fd);
    EXPECT_EQ(handle.GetSize(), 20000);
    TMemoryStream copy;
    copy.LoadFromStream(&handle);
    EXPECT_EQ(std::memcmp(copy.GetMemory(), data.data(), data.size()), 0);
  }
  EXPECT_EQ(::close(fd), 0);  // still open: the stream did not close it
  EXPECT_THROW(stream.LoadFromFile(Path("missing")), EFOpenError);
}
