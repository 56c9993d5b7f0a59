#include "FilesTestSupport.h"

#include <rtl/Exceptions.h>
#include <rtl/TextFile.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  TTextReader reader(path);
  while (!reader.Eof()) lines.push_back(reader.ReadLn());
  return lines;
}

template <typename Call>
int IoErrorOf(Call call) {
  try {
    call();
  } catch (const EInOutError& e) {
    return e.ErrorCode;
  }
  return 0;
}

}  // namespace

TEST_F(TempFolderTest, TextReaderSplitsOnEveryLineEnd) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\r\r", {"", ""}},
      {"", {}},
      {std::string("nul\0inside\n", 11), {std::string("nul\0inside", 10)}},
  };
  for (const Case& c : cases) {
    WriteFile(Path("t.txt"), c.text);
    EXPECT_EQ(ReadLines(Path("t.txt")), c.lines);
  }

  // A CR LF pair split by the 64 KiB read buffer is still one line end.
  std::string big(65535, 'x');
  big += "\r\nnext\r\n";
  WriteFile(Path("big.txt"), big);
  Lines lines = ReadLines(Path("big.txt"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 65535u);
  EXPECT_EQ(lines[1], "next");

  // Reading at the end gives empty lines; reading after Close raises 103.
  TTextReader reader(Path("t.txt"));
  EXPECT_EQ(reader.ReadLn(), std::string("nul\0inside", 10));
  EXPECT_TRUE(reader.Eof());
  EXPECT_EQ(reader.ReadLn(), "");
  reader.Close();
  EXPECT_EQ(IoErrorOf([&] { reader.ReadLn(); }), 103);
}

TEST_F(TempFolderTest, OpeningFailuresCarryThePlatformCodes) {
  std::string locked = Path("locked.txt");
  WriteFile(locked, "x");
  ::chmod(locked.c_str(), 0444);
  EXPECT_EQ(IoErrorOf([&] { TTextReader r(Path("missing.txt")); }), 2);
  EXPECT_EQ(IoErrorOf([&] { TTextReader r(Path("nofolder/x.txt")); }), 3);
  EXPECT_EQ(IoErrorOf([&] { TTextReader r(dir_); }), 5);
  EXPECT_EQ(IoErrorOf([&] { TTextWriter w(locked); }), 5);
  EXPECT_EQ(IoErrorOf([&] { TBinaryFile f(locked); f.Reset(1); }), 5);
  EXPECT_EQ(IoErrorOf([&] { TBinaryFile f(locked); f.Reset(1, true); }), 0);
  try {
    TTextReader r(Path("missing.txt"));
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
}

TEST_F(TempFolderTest, TextWriterWritesCrLfAndAppends) {
  {
    TTextWriter writer(Path("w.txt"));
    writer.WriteLn("first");
    writer.Write("sec");
    writer.WriteLn("ond");
    writer.Close();
  }
  {
    TTextWriter writer(Path("w.txt"), true);
    writer.WriteLn();
    writer.WriteLn(std::string(100000, 'z'));
  }  // the destructor flushes
  std::string text = ReadFile(Path("w.txt"));
  EXPECT_EQ(text.substr(0, 17), "first\r\nsecond\r\n\r\n");
  EXPECT_EQ(text.size(), 17u + 100002u);
  EXPECT_EQ(IoErrorOf([&] { TTextWriter w(Path("missing.txt"), true); }), 2);
  EXPECT_EQ(IoErrorOf([&] {
              TTextWriter w("/dev/full");
              w.WriteLn("x");
              w.Close();
            }),
            101);
}

// A new text file replaces one of that name only when it is complete: a writer ended by an
// exception or one whose disk fills leaves the old file as it was and no temporary.
TEST_F(TempFolderTest, ATextWriterThatFailsLeavesTheFileThereAsItWas) {
  const std::string target = Path("kept.txt");
  WriteFile(target, "the old text\r\n");
  try {
    TTextWriter writer(target);
    writer.WriteLn(std::string(200000, 'n'));
    throw std::runtime_error("the export stops half-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ReadFile(target), "the old text\r\n");
  {
    TTextWriter writer(target);
    writer.WriteLn("the new text");
  }  // ended without an exception: the new file is in place
  EXPECT_EQ(ReadFile(target), "the new text\r\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(std::count(names.begin(), names.end(), "kept.txt"), 1);
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.find(".saving") != std::string::npos; }), 0);
}

TEST_F(TempFolderTest, BlockTransfersAreChecked) {
  TBinaryFile file(Path("rec.bin"));
  file.Rewrite(4);
  file.BlockWrite("aaaabbbbcccc", 3);
  EXPECT_EQ(file.FileSize(), 3);
  EXPECT_EQ(file.FilePos(), 3);
  file.Seek(1);
  char buffer[16] = {};
  file.BlockRead(buffer, 2);
  EXPECT_EQ(std::string(buffer, 8), "bbbbcccc");
  EXPECT_TRUE(file.Eof());
  file.Seek(2);
  // Without a result a short read raises 100; with one it counts the whole records.
  EXPECT_EQ(IoErrorOf([&] { file.BlockRead(buffer, 2); }), 100);
  file.Seek(1);
  Integer got = -1;
  file.BlockRead(buffer, 5, &got);
  EXPECT_EQ(got, 2);
  file.Seek(1);
  file.Truncate();
  EXPECT_EQ(file.FileSize(), 1);
  file.Close();
  EXPECT_EQ(ReadFile(Path("rec.bin")), "aaaa");
  EXPECT_EQ(IoErrorOf([&] { file.BlockRead(buffer, 1); }), 103);
  EXPECT_EQ(IoErrorOf([&] { file.Close(); }), 103);

  // A full disk: 101 without a result, a count of 0 with one.
  TBinaryFile full("/dev/full");
  full.Rewrite(1);
  EXPECT_EQ(IoErrorOf([&] { full.BlockWrite("abc", 3); }), 101);
  Integer written = -1;
  full.BlockWrite("abc", 3, &written);
  EXPECT_EQ(written, 0);

  // A partial last record does not count.
  WriteFile(Path("odd.bin"), "1234567");
  TBinaryFile odd(Path("odd.bin"));
  odd.Reset(4, true);
  EXPECT_EQ(odd.FileSize(), 1);
  odd.BlockRead(buffer, 2, &got);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(IoErrorOf([&] { odd.BlockWrite("x", 1); }), 5);
}
