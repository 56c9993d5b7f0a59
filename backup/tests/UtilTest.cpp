// Prompts, the log, the write-behind file and the small file routines.
#include <backup/BackupUtil.h>

#include <rtl/DateTime.h>
#include <rtl/Exceptions.h>
#include <rtl/Files.h>
#include <rtl/FormatSettings.h>
#include <rtl/Paths.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"

using namespace backup_test;
namespace fs = std::filesystem;

TEST(Prompts, TextsByLanguageAndKind) {
  // The accented letters are single bytes, not UTF-8, and the blanks at the end of some texts
  // belong to them. Kinds 0 and 8 and a language value of 7 have no text and give a question mark.
  const struct {
    TLanguages language;
    int kind;
    const char* parameter;
    std::string expected;
  } cases[] = {
      {English, 1, "2", "Insert the 2. disk in drive"},
      {Spanish, 1, "2", "Inserte el disquete 2 en la disquetera"},
      {Deutsch, 2, "A:\\", "Zieldatentr\xE4ger A:\\ nicht leer, bestehende Dateien l\xF6schen"},
      {French, 4, "C:\\X.TXT", "Le fichier C:\\X.TXT est manquant, voulez-vous continuer avec les autres fichiers"},
      {Danish, 9, "C:\\X.TXT", "File C:\\X.TXT could not be backed up and is probably locked or damaged"},
      {Deutsch, 9, "C:\\X.TXT", "Die Datei C:\\X.TXT konnte nicht gesichert werden und ist evtl. gesperrt"},
      {Swedish, 6, "3", "S\xE4tt diskett 3. i diskettl\xE4saren - den kommer f\xF6rst att formatteras "},
      {Danish, 6, "3", "Inds\xE6t 3. diskette i drev - den vil blive formatteret f\xF8rst "},
      {Swedish, 7, "", "S\xE4tt den f\xF6rsta disketten i diskettl\xE4saren, den kommer f\xF6rsta att formateras "},
      {Dutch, 5, "", "Doe de eerste backupdiskette in de diskdrive"},
      {Spanish, 2, "A:\\", "El directorio destino A:\\ no est\xDF vac\xEDo, \xBFse borra su contenido?"},
      {English, 8, "x", "?"},
      {English, 0, "x", "?"},
      {static_cast<TLanguages>(7), 1, "x", "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(PromptText(c.language, c.kind, c.parameter), c.expected) << c.language << "/" << c.kind;
}

TEST(Prompts, DefaultAnswersAndReplacement) {
  using namespace backup;
  // The record of prompts is shared by the whole process, so it is emptied before the count of
  // four below.
  ClearRecordedPrompts();
  PromptRequest disk{1, "Insert", PromptStyle::Confirmation, pbOK | pbCancel};
  PromptRequest clear{2, "clear?", PromptStyle::Confirmation, pbYes | pbNo};
  PromptRequest overwrite{3, "overwrite?", PromptStyle::Confirmation, pbYes | pbNo | pbAll};
  PromptRequest missing{4, "missing", PromptStyle::Confirmation, pbOK | pbCancel | pbAll};
  // Unattended, the default handler goes on where that destroys nothing (next disk, missing file)
  // and says no to clearing a folder or overwriting a file.
  EXPECT_EQ(ShowPrompt(disk), pbOK);
  EXPECT_EQ(ShowPrompt(clear), pbNo);
  EXPECT_EQ(ShowPrompt(overwrite), pbNo);
  EXPECT_EQ(ShowPrompt(missing), pbOK);
  ASSERT_EQ(RecordedPrompts().size(), 4u);
  EXPECT_EQ(RecordedPrompts()[1].text, "clear?");
  SetPromptHandler([](const PromptRequest&) { return pbCancel; });
  EXPECT_EQ(ShowPrompt(disk), pbCancel);
  // An empty handler brings the default back, which also keeps the replacement from leaking into
  // later tests.
  SetPromptHandler({});
  EXPECT_EQ(ShowPrompt(disk), pbOK);
}

TEST(FileRoutines, SizeText) {
  // The separator is a global setting; it is saved here and put back at the end for the other
  // tests.
  const char saved = DecimalSeparator;
  DecimalSeparator = '.';
  // Plain bytes run up to 2047, k up to 2097151 and M from 2097152. The number fills six places
  // and the unit follows: 2097151 / 1024 is just under 2048 and rounds to 2048.0k, still in k
  // because the unit is chosen by the bytes.
  EXPECT_EQ(SizeText(2047), "  2047");
  EXPECT_EQ(SizeText(2048), "   2.0k");
  EXPECT_EQ(SizeText(2097151), "2048.0k");
  EXPECT_EQ(SizeText(2097152), "   2.0M");
  EXPECT_EQ(SizeText(0), "     0");
  DecimalSeparator = ',';
  EXPECT_EQ(SizeText(3072), "   3,0k");
  DecimalSeparator = saved;
}

TEST(FileRoutines, ShortenPath) {
  // The full path has 25 characters, so it fits at 25. At 24 only Data gives way to the dots,
  // which makes exactly 24; at 20 Programs goes too, leaving 15; at 12 the drive goes as well. A
  // name too long by itself is cut to the maximum with its dots included: seven letters and three
  // dots for 10.
  const struct {
    const char* path;
    int maximum;
    const char* expected;
  } cases[] = {
      {"C:\\Programs\\Data\\file.txt", 20, "C:\\...\\file.txt"},
      {"C:\\Programs\\Data\\file.txt", 25, "C:\\Programs\\Data\\file.txt"},
      {"C:\\Programs\\Data\\file.txt", 40, "C:\\Programs\\Data\\file.txt"},
      {"C:\\Programs\\Data\\file.txt", 24, "C:\\Programs\\...\\file.txt"},
      {"averyveryverylongfilename.txt", 10, "averyve..."},
      {"C:\\averyveryverylongfilename.txt", 10, "\\averyv..."},
      {"C:\\Programs\\Data\\file.txt", 12, "...\\file.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortenPath(c.path, c.maximum), c.expected) << c.path << " " << c.maximum;
}

TEST(FileRoutines, BufferedFileFlushesBeforeAWriteThatDoesNotFit) {
  TempDir dir;
  TBufferedFile f(dir / "out.bin");
  f.OpenWrite();
  std::string first(63999, 'a');
  f.Write(first.data(), 63999);
  // OpenWrite has already created the file, but the bytes are still in the buffer.
  EXPECT_EQ(fs::file_size(dir / "out.bin"), 0u);
  f.Write("bc", 2);
  EXPECT_EQ(fs::file_size(dir / "out.bin"), 63999u) << "the first 63999 bytes are flushed before the 2";
  EXPECT_EQ(f.GetBuffered(), 2u);
  // Counts the bytes handed to Write, including the 2 that have not reached the file yet.
  EXPECT_EQ(f.GetWritten(), 64001);
  f.Close();
  EXPECT_EQ(ReadFile(dir / "out.bin"), first + "bc");
  EXPECT_THROW(f.Write("x", 1), EInOutError);

  TBufferedFile r(dir / "out.bin");
  r.OpenRead();
  char buffer[4];
  EXPECT_EQ(r.Read(buffer, 3), 3u);
  // The position follows what the caller has read, not how far the buffer was filled from the
  // file.
  EXPECT_EQ(r.Position(), 3);
  EXPECT_EQ(r.Size(), 64001);
  EXPECT_FALSE(r.AtEnd());
  r.Close();
  // The folder none does not exist, and opening for writing does not create it.
  TBufferedFile missing(dir / "none/x.bin");
  EXPECT_THROW(missing.OpenRead(), EInOutError);
  EXPECT_THROW(missing.OpenWrite(), EInOutError);
}

// Reads in place across the buffer's refills (a piece that starts near the end of the buffered
// bytes moves to the front and is completed behind them), mixed with copying reads; at the end
// of the file fewer bytes come back.
TEST(FileRoutines, BufferedFileReadsInPlaceAcrossRefills) {
  TempDir dir;
  std::string content(150001, '\0');
  // The term i / 251 breaks the 256-byte period of i * 7: offset 0 holds 0, while offset 256 holds
  // 1793 & 0xFF = 1. A piece taken from the wrong place would thus be noticed.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  {
    TBufferedFile f(dir / "in.bin");
    f.OpenWrite();
    for (std::size_t at = 0; at < content.size(); at += 50000)
      f.Write(content.data() + at, static_cast<unsigned>(std::min<std::size_t>(50000, content.size() - at)));
    f.Close();
  }
  TBufferedFile r(dir / "in.bin");
  r.OpenRead();
  std::string back;
  // Each round copies 5 bytes and then takes 4096 to 4108 in place. The changing size keeps the
  // pieces from lining up with the refills.
  for (unsigned piece = 0; back.size() < content.size(); ++piece) {
    char small[5];
    const unsigned got = r.Read(small, 5);
    back.append(small, got);
    const std::uint8_t* data = nullptr;
    const unsigned want = 4096 + piece % 13;
    const unsigned seen = r.ReadInPlace(data, want);
    ASSERT_TRUE(seen == want || back.size() + seen == content.size()) << back.size();
    // The bytes are copied out at once, because data points into the reader's buffer and the next
    // read may move or replace them.
    back.append(reinterpret_cast<const char*>(data), seen);
    EXPECT_EQ(r.Position(), static_cast<Int64>(back.size()));
    if (got < 5 || seen < want) break;
  }
  EXPECT_EQ(back, content);
  EXPECT_TRUE(r.AtEnd());
  const std::uint8_t* data = nullptr;
  EXPECT_EQ(r.ReadInPlace(data, 10), 0u);
  // A piece larger than the buffer can never be given in place, so it is an error even at the end
  // of the file, where a smaller request just returns 0.
  EXPECT_THROW(r.ReadInPlace(data, 64001), EInOutError);
  r.Close();
  EXPECT_THROW(r.ReadInPlace(data, 1), EInOutError);
}

TEST(FileRoutines, LogStartAndLines) {
  TempDir dir;
  const std::string log = dir / "z.log";
  StartLog(APPEND_LOG, log);
  LogLine(APPEND_LOG, log, "one");
  // Starting again in append mode keeps the first line; only the overwrite mode further down
  // empties the log.
  StartLog(APPEND_LOG, log);
  LogLine(APPEND_LOG, log, "two");
  EXPECT_EQ(ReadFile(log), "one\r\ntwo\r\n");
  StartLog(OVERWRITE_LOG, log);
  LogLine(OVERWRITE_LOG, log, "three");
  EXPECT_EQ(ReadFile(log), "three\r\n");
  LogLine(NO_LOG, log, "never");
  StartLog(NO_LOG, dir / "none.log");
  EXPECT_FALSE(fs::exists(dir / "none.log"));
  EXPECT_EQ(ReadFile(log), "three\r\n");
  // A log that cannot be opened is reported once, at the start; single lines written later fail
  // silently.
  EXPECT_THROW(StartLog(APPEND_LOG, dir / "missing/folder/z.log"), EInOutError);
  LogLine(APPEND_LOG, dir / "missing/folder/z.log", "dropped");  // no error: the line is dropped
}

TEST(FileRoutines, FoldersAndDates) {
  TempDir dir;
  // An empty folder name counts as an empty folder.
  EXPECT_TRUE(FolderIsEmpty(""));
  fs::create_directories(dir / "f/sub");
  WriteAll(dir / "f/sub/inner.txt", "x");
  EXPECT_TRUE(FolderIsEmpty(dir / "f")) << "subfolders do not count";
  WriteAll(dir / "f/.hidden", "h");
  WriteAll(dir / "f/ro.txt", "r");
  FileSetAttr(dir / "f/ro.txt", faReadOnly);
  EXPECT_FALSE(FolderIsEmpty(dir / "f"));
  // Removes the hidden and the read-only file alike, but does not go into subfolders.
  DeleteFolderFiles(dir / "f");
  EXPECT_TRUE(FolderIsEmpty(dir / "f/"));
  EXPECT_TRUE(fs::exists(dir / "f/sub/inner.txt"));

  WriteAll(dir / "d.txt", "d");
  const Integer stamp = DateTimeToFileDate(EncodeDate(2010, 6, 7) + EncodeTime(8, 9, 10, 0));
  SetFileDateTime(dir / "d.txt", stamp);
  EXPECT_EQ(GetFileDateTime(dir / "d.txt"), stamp);
  // A missing file has the date 0, and setting a date on one is ignored without creating it.
  EXPECT_EQ(GetFileDateTime(dir / "missing.txt"), 0);
  SetFileDateTime(dir / "missing.txt", stamp);
  EXPECT_FALSE(fs::exists(dir / "missing.txt"));

  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(folder.back() == '/' || folder.back() == '\\');
  EXPECT_TRUE(fs::exists(folder + "backup_tests"));
}

TEST(FileRoutines, CrcWithoutFinalInversion) {
  // The usual CRC-32 of these nine digits is CBF43926; 340BC6D9 is the same value with all bits
  // inverted. With no input the starting value FFFFFFFF comes back.
  EXPECT_EQ(UpdateCrc32("123456789", 9), 0x340BC6D9u);
  EXPECT_EQ(UpdateCrc32("", 0), 0xFFFFFFFFu);
}

TEST(Disks, EmulatedDiskFreeSpace) {
  TempDir dir;
  SetDriveRoot('B', dir.Path());
  // The drive letter works in either case: it is set here in lower case and asked for in upper
  // case.
  backup::SetEmulatedDiskSize('b', 10000);
  EXPECT_EQ(backup::ArchiveDiskFree("B:\\"), 10000);
  WriteAll(dir / "x.bin", std::string(3000, 'x'));
  WriteAll(dir / "sub/y.bin", std::string(1000, 'y'));
  // Files in subfolders take up space too: 10000 - 3000 - 1000 = 6000. Another 7000 would make it
  // negative, so the free space stops at 0.
  EXPECT_EQ(backup::ArchiveDiskFree("B:\\"), 6000);
  WriteAll(dir / "z.bin", std::string(7000, 'z'));
  EXPECT_EQ(backup::ArchiveDiskFree("B:\\"), 0);
  // A size of -1 removes the setting, after which the environment variable decides. With neither,
  // the size reads as -1 and the disk is no longer emulated.
  backup::SetEmulatedDiskSize('B', -1);
  setenv("COLLECTION_DISK_SIZE_B", "50000", 1);
  EXPECT_EQ(backup::EmulatedDiskSize('B'), 50000);
  EXPECT_EQ(backup::ArchiveDiskFree("B:\\"), 50000 - 11000);
  unsetenv("COLLECTION_DISK_SIZE_B");
  EXPECT_EQ(backup::EmulatedDiskSize('B'), -1);
  EXPECT_GT(backup::ArchiveDiskFree("B:\\"), 11000);
  // Drive roots are shared by the process, so the mapping must go before the temporary folder
  // does.
  SetDriveRoot('B', "");
}
