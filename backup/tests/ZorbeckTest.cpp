// The backup and restore component on real files: archives written byte for byte, spanned
// over emulated removable disks, read back by the component and by an independent reader,
// and damaged or hostile archives refused.
#include <backup/ArchiveFormat.h>
#include <backup/BackupUtil.h>
#include <backup/Cryptcon.h>
#include <backup/Zorbeck.h>

#include <classes/Streaming.h>
#include <rtl/Crc32.h>
#include <rtl/DateTime.h>
#include <rtl/Exceptions.h>
#include <rtl/Files.h>
#include <rtl/Paths.h>
#include <rtl/StringList.h>
#include <rtl/Streams.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "TestSupport.h"

using namespace backup;
using namespace backup_test;
namespace fs = std::filesystem;

namespace {

// Event handlers of a test: disk changes on the emulated drive A: point the drive at the
// folder of the disk asked for.
class Handlers : public TObject {
public:
  std::string diskBase;  // folder holding disk1, disk2, ...
  TZorbeck* z = nullptr;
  int diskAsks = 0;
  std::vector<Word> percents;
  std::function<void()> onEndScan;
  TAnswer overwriteAnswer = Yes;
  bool cancelOnOverwrite = false;
  int overwriteAsks = 0;

  void NextDisk(TObject*) {
    ++diskAsks;
    std::string folder = diskBase + "/disk" + std::to_string(z->GetDiskNo());
    fs::create_directories(folder);
    SetDriveRoot('A', folder);
  }
  void Percent(TObject*) { percents.push_back(z->GetPercent()); }
  int formats = 0;
  void StartFormat(TObject*) { ++formats; }
  void EndScan(TObject*) {
    if (onEndScan) onEndScan();
  }
  void Overwrite(TObject*) {
    ++overwriteAsks;
    z->SetAnswer(overwriteAnswer);
    if (cancelOnOverwrite) z->CancelRun();
  }
};

struct Reader {
  int status = -1;
  std::string json;
};

Reader ReadWithPython(const std::string& folderPattern, const std::string& base, const std::string& keyHex = "") {
  Reader r;
  r.json = RunCommand("python3 " TEST_DATA_DIR "/zorbeck_reader.py '" + folderPattern + "' " + base +
                   (keyHex.empty() ? "" : " " + keyHex) + " 2>&1",
               &r.status);
  return r;
}

std::string Sha256(const std::string& path) {
  std::string out = RunCommand("sha256sum '" + path + "'");
  return out.substr(0, 64);
}

// Builds archive files record by record, for archives the component would never write.
struct ArchiveBuilder {
  std::string bytes;
  void Tag(std::uint16_t tag) {
    bytes += static_cast<char>(tag & 0xFF);
    bytes += static_cast<char>(tag >> 8);
  }
  void Raw(const std::uint8_t* p, std::size_t n) { bytes.append(reinterpret_cast<const char*>(p), n); }
  void Header(std::uint32_t total = 0) {
    Tag(tagArchiveHeader);
    std::uint8_t body[ArchiveHeaderSize] = {};
    PutShortString(body, "built");
    PutDouble(body + 81, 45000.5);
    PutU32(body + 89, total);
    Raw(body, sizeof body);
  }
  void File(const std::string& path, std::uint8_t attr = 0x20, std::uint32_t time = 0) {
    Tag(tagFileHeader);
    std::uint8_t body[FileHeaderSize] = {};
    PutShortString(body, path);
    body[81] = attr;
    PutU32(body + 82, time);
    Raw(body, sizeof body);
  }
  void Block(const std::string& data) {
    Tag(tagDataBlock);
    TBlockHeader h;
    h.Check = Crc32NoInvert(data.data(), data.size());
    h.Stored = h.Unpacked = static_cast<std::uint16_t>(data.size());
    std::uint8_t raw[BlockHeaderSize];
    PutBlockHeader(raw, h);
    Raw(raw, sizeof raw);
    bytes += data;
  }
  void RawBlock(const TBlockHeader& h, const std::string& data) {
    Tag(tagDataBlock);
    std::uint8_t raw[BlockHeaderSize];
    PutBlockHeader(raw, h);
    Raw(raw, sizeof raw);
    bytes += data;
  }
  void EndOfFile() { Tag(tagEndOfFile); }
  void EndOfArchive() { Tag(tagEndOfArchive); }
};

class ZorbeckTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearRecordedPrompts();
    z.SetLanguage(English);
    z.SetUseLogFile(NO_LOG);
    h.z = &z;
    h.diskBase = dir / "disks";
  }
  void TearDown() override {
    SetPromptHandler({});
    SetDriveRoot('A', "");
    SetDriveRoot('C', "");
    SetDriveRoot('D', "");
    SetEmulatedDiskSize('A', -1);
    SetEmulatedDiskSize('D', -1);
  }
  // Backs up to a plain folder (a fixed drive).
  Byte BackupTo(const std::string& folder, std::initializer_list<std::string> entries) {
    z.GetFilesToBackup()->Clear();
    for (const auto& e : entries) z.GetFilesToBackup()->Add(e);
    z.SetBackupOn(folder);
    return z.RunBackup();
  }
  // The fixed drives C: and D: as the folders dir/c and dir/d.
  void UseDrivesCAndD() {
    fs::create_directories(dir / "c");
    fs::create_directories(dir / "d");
    SetDriveRoot('C', dir / "c");
    SetDriveRoot('D', dir / "d");
  }
  Byte RestoreFrom(const std::string& folder, const std::string& to = "") {
    z.SetBackupOn(folder);
    z.SetRestoreTo(to);
    z.SetRedirectRestore(!to.empty());
    return z.RunRestore();
  }
  // Uses the emulated removable drive A: with disks of `size` bytes in dir/disks/diskN.
  void UseEmulatedDrive(Int64 size) {
    SetEmulatedDiskSize('A', size);
    fs::create_directories(dir / "disks/disk1");
    SetDriveRoot('A', dir / "disks/disk1");
    z.OnNextDisk = TNotifyEvent(&h, &Handlers::NextDisk);
  }
  std::vector<std::uint16_t> Tags(const std::string& file) {
    std::string data = ReadFile(file);
    std::vector<std::uint16_t> tags;
    std::size_t pos = 0;
    while (pos + 2 <= data.size()) {
      std::uint16_t tag = GetU16(reinterpret_cast<const std::uint8_t*>(data.data()) + pos);
      tags.push_back(tag);
      pos += 2;
      switch (tag) {
        case 0: pos += 93; break;
        case 1: case 6: pos += 81; break;
        case 5: pos += 86; break;
        case 2: {
          auto hd = GetBlockHeader(reinterpret_cast<const std::uint8_t*>(data.data()) + pos);
          pos += 10 + hd.Stored;
          break;
        }
        default: break;
      }
    }
    return tags;
  }

  TempDir dir;
  TZorbeck z{nullptr};
  Handlers h;
};

}  // namespace

TEST(ArchiveFormat, DiskFileNames) {
  EXPECT_EQ(DiskFileName("ZORBK", 1), "ZORBK.001");
  EXPECT_EQ(DiskFileName("ZORBK", 12), "ZORBK.012");
  EXPECT_EQ(DiskFileName("ZORBK", 1000), "ZORBK.1000");
}

TEST(ArchiveFormat, ShortStrings) {
  std::uint8_t field[ShortStringSize];
  std::memset(field, 0x55, sizeof field);
  PutShortString(field, std::string(100, 'x'));
  EXPECT_EQ(field[0], 80);
  EXPECT_EQ(field[80], 'x');
  PutShortString(field, "ab");
  EXPECT_EQ(field[0], 2);
  for (unsigned i = 3; i < ShortStringSize; ++i) EXPECT_EQ(field[i], 0);
  std::string text;
  field[0] = 81;
  EXPECT_FALSE(GetShortString(field, text));
}

TEST_F(ZorbeckTest, DefaultsOfTheComponent) {
  TZorbeck fresh(nullptr);
  EXPECT_TRUE(fresh.GetCompression());
  EXPECT_EQ(fresh.GetFileList(), "FILE.LST");
  EXPECT_EQ(fresh.GetBackupOn(), "A:\\");
  EXPECT_EQ(fresh.GetLanguage(), Deutsch);
  EXPECT_EQ(fresh.GetArchiveBaseName(), "ZORBK");
  EXPECT_TRUE(fresh.GetDeleteTargetDir());
  EXPECT_EQ(fresh.GetStopAtMissingFile(), Continue);
  EXPECT_EQ(ExtractFileName(fresh.GetLogFileName()), "ZORBECK.LOG");
}

// A set of one empty file: header, list entry, file header, end of file, end of archive.
TEST_F(ZorbeckTest, EmptyFileSetIsWrittenByteForByte) {
  WriteAll(dir / "src/empty.txt", "");
  FileSetDate(dir / "src/empty.txt", DateTimeToFileDate(EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0)));
  z.SetDescription("Empty set");
  ASSERT_EQ(BackupTo(dir / "arch", {dir / "src/*.*"}), zrDone);
  EXPECT_EQ(z.GetDriveType(), FIXED);
  std::string data = ReadFile(dir / "arch/ZORBK.001");
  ASSERT_EQ(data.size(), 2u + 93 + 2 + 81 + 2 + 86 + 2 + 2);
  auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
  EXPECT_EQ(GetU16(p), 0);
  std::string text;
  ASSERT_TRUE(GetShortString(p + 2, text));
  EXPECT_EQ(text, "Empty set");
  EXPECT_EQ(GetU32(p + 2 + 89), 0u);
  EXPECT_EQ(GetU16(p + 95), 6);
  ASSERT_TRUE(GetShortString(p + 97, text));
  EXPECT_EQ(text, dir / "src/empty.txt");
  EXPECT_EQ(GetU16(p + 178), 5);
  EXPECT_EQ(p[180 + 81], 0x20);  // archive attribute of a new file
  EXPECT_EQ(GetU32(p + 180 + 82), static_cast<std::uint32_t>(DateTimeToFileDate(EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0))));
  EXPECT_EQ(GetU16(p + 266), 3);
  EXPECT_EQ(GetU16(p + 268), 4);

  ASSERT_EQ(RestoreFrom(dir / "arch", dir / "out/"), zrDone);
  EXPECT_EQ(z.GetBytesTotal(), 0);
  bool found = false;
  for (auto& e : fs::recursive_directory_iterator(dir / "out"))
    if (e.path().filename() == "empty.txt") {
      found = true;
      EXPECT_EQ(fs::file_size(e.path()), 0u);
    }
  EXPECT_TRUE(found);
}

// A path longer than the archive's 80-character field would be stored cut, as the name of
// any other file that begins with the same 80 characters: such files are left out and named,
// and the run says so; paths up to 80 characters are archived whole and restored as they were.
TEST_F(ZorbeckTest, PathsLongerThanTheNameFieldAreLeftOutAndNamed) {
  const std::string base = dir / "long";
  ASSERT_LT(base.size() + 12, 70u) << "the test folder's name leaves no room for the shortest path";
  // A path of exactly `length` characters below base: folders of at most 100 characters, then
  // the file name (which tells the lengths and fills apart).
  auto pathOf = [&](std::size_t length, char fill) {
    std::string path = base;
    const std::string tail = "/f" + std::to_string(length) + fill + ".txt";
    while (path.size() + 1 + tail.size() < length) {
      std::size_t part = std::min<std::size_t>(100, length - tail.size() - path.size() - 1);
      path += "/" + std::string(part, 'd');
    }
    std::string name = tail.substr(1);
    if (path.size() + 1 + name.size() < length) name.insert(0, length - path.size() - 1 - name.size(), fill);
    return path + "/" + name;
  };
  struct Case {
    std::size_t length;
    char fill;
    bool archived;
  };
  const Case cases[] = {{70, 'a', true}, {79, 'a', true}, {80, 'a', true}, {81, 'a', false}, {120, 'b', false},
                        {120, 'c', false}, {300, 'a', false}};
  std::vector<std::string> paths;
  for (const Case& c : cases) {
    paths.push_back(pathOf(c.length, c.fill));
    ASSERT_EQ(paths.back().size(), c.length) << paths.back();
    WriteAll(paths.back(), "content of " + std::to_string(c.length) + c.fill);
  }
  // The two 120-character paths share their first 80 characters.
  ASSERT_EQ(paths[4].substr(0, 80), paths[5].substr(0, 80));

  z.SetUseLogFile(OVERWRITE_LOG);
  z.SetLogFileName(dir / "run.log");
  ASSERT_EQ(BackupTo(dir / "arch", {base + "/*.* /S"}), zrNotAllBackedUp);
  std::set<std::string> archived;
  for (Integer i = 0; i < z.GetFilesInArchive()->GetCount(); ++i) archived.insert(z.GetFilesInArchive()->Get(i));
  auto asked = RecordedPrompts();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].style, PromptStyle::Warning);
  const std::string log = ReadFile(dir / "run.log");
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    EXPECT_EQ(archived.count(paths[i]), cases[i].archived ? 1u : 0u);
    EXPECT_EQ(asked[0].text.find(paths[i]) != std::string::npos, !cases[i].archived);
    EXPECT_EQ(log.find("not backed up (name longer than 80 characters) " + paths[i]) != std::string::npos,
              !cases[i].archived);
  }
  // The archive holds every name whole, and the independent reader agrees.
  Reader r = ReadWithPython(dir / "arch", "ZORBK");
  ASSERT_EQ(r.status, 0) << r.json;
  for (std::size_t i = 0; i < paths.size(); ++i)
    EXPECT_EQ(r.json.find("\"" + paths[i] + "\"") != std::string::npos, cases[i].archived) << paths[i];

  // Restored over the originals removed: what was archived comes back as it was, the rest
  // stays missing (no cut name appears).
  const std::string kept = dir / "kept";
  ASSERT_EQ(RunCommand("cp -a '" + base + "' '" + kept + "'").find("cannot"), std::string::npos);
  fs::remove_all(base);
  ASSERT_EQ(RestoreFrom(dir / "arch"), zrDone);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (cases[i].archived) continue;
    fs::remove(kept + paths[i].substr(base.size()));
  }
  int status = -1;
  std::string diff = RunCommand("find '" + kept + "' -type d -empty -delete; find '" + base +
                                    "' -type d -empty -delete; diff -r '" + kept + "' '" + base + "' 2>&1",
                                &status);
  EXPECT_EQ(status, 0) << diff;
}

// Compression and encryption on and off, several emulated disks, the independent reader and
// a restore whose contents, times and read-only bits equal the originals.
class ZorbeckTreeTest : public ZorbeckTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(ZorbeckTreeTest, BackupAndRestoreOfARealTree) {
  const bool compression = std::get<0>(GetParam()), encryption = std::get<1>(GetParam());
  const std::string src = dir / "src";
  fs::create_directories(src);
  fs::copy("/usr/include/x86_64-linux-gnu/bits", src + "/bits", fs::copy_options::recursive);
  int binaries = 0;
  for (auto& e : fs::directory_iterator("/usr/bin")) {
    if (binaries >= 3 || !e.is_regular_file() || e.file_size() > 200000 || e.file_size() < 20000) continue;
    std::string data = ReadFile(e.path().string());
    if (data.find('\xEE') == std::string::npos || data.find('\xEF') == std::string::npos) continue;
    WriteAll(src + "/bin/" + e.path().filename().string(), data);
    ++binaries;
  }
  WriteAll(src + "/empty.dat", "");
  WriteAll(src + "/escapes.dat", std::string(5000, '\xEE') + std::string(5000, '\xEF') + "tail");
  WriteAll(src + "/readonly.txt", "keep me read-only\n");
  FileSetDate(src + "/readonly.txt", DateTimeToFileDate(EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 58, 0)));
  ASSERT_EQ(FileSetAttr(src + "/readonly.txt", faReadOnly | faArchive), 0);

  UseEmulatedDrive(compression ? 120 * 1024 : 300 * 1024);
  z.SetCompression(compression);
  z.SetEncryption(encryption);
  const std::string key = "correct horse battery";
  z.SetEncryptionKey(key);
  z.OnPercent = TNotifyEvent(&h, &Handlers::Percent);
  ASSERT_EQ(BackupTo("A:\\", {src + "/*.* /S"}), zrDone);
  EXPECT_EQ(z.GetDriveType(), DISK);
  const int disks = z.GetDiskNo();
  EXPECT_GE(disks, 3) << "the set should span several disks";
  EXPECT_EQ(h.percents.back(), 100);
  const Integer files = z.GetFilesInArchive()->GetCount();
  EXPECT_GT(files, 50);
  for (int d = 1; d <= disks; ++d)
    EXPECT_LE(fs::file_size(dir / ("disks/disk" + std::to_string(d) + "/" + DiskFileName("ZORBK", d))),
              compression ? 120u * 1024 : 300u * 1024) << "disk " << d;
  if (compression) {
    EXPECT_LT(z.GetBytesStored(), z.GetBytesTotal() * 8 / 10);
  }
  EXPECT_TRUE(FileGetAttr(src + "/readonly.txt") & faReadOnly) << "the backup keeps the file read-only";

  // The independent reader.
  std::string keyHex = encryption ? Hex(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()) : "";
  Reader r = ReadWithPython(dir / "disks/disk{n}", "ZORBK", keyHex);
  ASSERT_EQ(r.status, 0) << r.json;
  for (Integer i = 0; i < files; ++i) {
    const std::string path = z.GetFilesInArchive()->Get(i);
    if (path.size() > 80) continue;
    EXPECT_NE(r.json.find("\"" + Sha256(path) + "\""), std::string::npos) << path;
  }
  EXPECT_NE(r.json.find("\"disks\": " + std::to_string(disks)), std::string::npos);

  // The restore, redirected below dir/out.
  SetDriveRoot('A', dir / "disks/disk1");
  h.diskAsks = 0;
  ASSERT_EQ(RestoreFrom("A:\\", dir / "out/"), zrDone);
  EXPECT_EQ(h.diskAsks, disks - 1);
  int depth = 0;
  for (char c : dir / "out/") depth += c == '/';
  // The archived paths lose as many leading folders as RestoreTo has below the root.
  auto restoredPath = [&](const std::string& archived) {
    std::size_t at = 0;
    for (int i = 0; i < depth - 1; ++i) at = archived.find('/', at) + 1;
    return dir / "out/" + archived.substr(at);
  };
  for (Integer i = 0; i < files; ++i) {
    const std::string path = z.GetFilesInArchive()->Get(i);
    if (path.size() > 80) continue;
    const std::string back = restoredPath(path);
    ASSERT_TRUE(fs::exists(back)) << back;
    EXPECT_EQ(ReadFile(back), ReadFile(path)) << path;
    EXPECT_EQ(FileAge(back), FileAge(path)) << path;
    EXPECT_EQ(FileGetAttr(back) & faReadOnly, FileGetAttr(path) & faReadOnly) << path;
  }
  EXPECT_TRUE(FileGetAttr(restoredPath(src + "/readonly.txt")) & faReadOnly);
}

INSTANTIATE_TEST_SUITE_P(Modes, ZorbeckTreeTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Packed" : "Stored") +
                                  (std::get<1>(info.param) ? "Encrypted" : "Plain");
                         });

namespace {
// The offset of the first data byte of the first block record of an archive file.
std::size_t FirstBlockData(const std::string& data) {
  std::size_t pos = 0;
  while (pos + 2 <= data.size()) {
    std::uint16_t tag = GetU16(reinterpret_cast<const std::uint8_t*>(data.data()) + pos);
    pos += 2;
    if (tag == 2) return pos + 10;
    pos += tag == 0 ? 93 : tag == 5 ? 86 : tag == 6 || tag == 1 ? 81 : 0;
  }
  return std::string::npos;
}
}  // namespace

TEST_F(ZorbeckTest, AFlippedByteGivesCheckMismatch) {
  const struct {
    bool compression, encryption;
  } modes[] = {{true, false}, {false, false}, {true, true}, {false, true}};
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " of some text\n";
  WriteAll(dir / "src/a.txt", text);
  for (const auto& m : modes) {
    SCOPED_TRACE(std::to_string(m.compression) + std::to_string(m.encryption));
    z.SetCompression(m.compression);
    z.SetEncryption(m.encryption);
    z.SetEncryptionKey("the key 1234");
    z.SetOverwrite(true);
    ASSERT_EQ(BackupTo(dir / "arch", {dir / "src/*.txt"}), zrDone);
    std::string data = ReadFile(dir / "arch/ZORBK.001");
    std::size_t at = FirstBlockData(data);
    ASSERT_NE(at, std::string::npos);
    data[at + 3] ^= 0x10;
    WriteAll(dir / "arch/ZORBK.001", data);
    EXPECT_EQ(RestoreFrom(dir / "arch", dir / "out/"), zrCheckMismatch);
    fs::remove_all(dir / "out");
  }
}

TEST_F(ZorbeckTest, AWrongKeyOrSettingEndsWithAResultCode) {
  std::mt19937 random(5);
  std::string data(20000, '\0');
  for (auto& c : data) c = static_cast<char>('a' + random() % 8);
  WriteAll(dir / "src/a.txt", data);
  z.SetEncryption(true);
  z.SetEncryptionKey("right key 123");
  ASSERT_EQ(BackupTo(dir / "arch", {dir / "src/*.*"}), zrDone);
  for (const char* key : {"wrong key 123", "right key 124", "right key 123 "}) {
    z.SetEncryptionKey(key);
    Byte r = RestoreFrom(dir / "arch", dir / "out/");
    EXPECT_TRUE(r == zrBadRecord || r == zrShortRead || r == zrCheckMismatch) << key << ": " << int(r);
    fs::remove_all(dir / "out");
  }
  z.SetEncryption(false);
  Byte r = RestoreFrom(dir / "arch", dir / "out/");
  EXPECT_TRUE(r == zrBadRecord || r == zrShortRead || r == zrCheckMismatch) << int(r);
  // A key the cipher refuses ends the run before anything is written.
  z.SetEncryption(true);
  z.SetEncryptionKey("short");
  EXPECT_THROW(BackupTo(dir / "arch2", {dir / "src/*.*"}), ECryptoError);
  EXPECT_FALSE(fs::exists(dir / "arch2/ZORBK.001"));
}

// Archives the writer never makes: each ends with its result code and nothing escapes.
TEST_F(ZorbeckTest, BadArchivesAreRefused) {
  struct Case {
    const char* what;
    std::function<void(ArchiveBuilder&)> build;
    Byte expected;
  };
  const Case cases[] = {
      {"unknown tag", [](ArchiveBuilder& a) { a.Header(); a.Tag(7); }, zrBadRecord},
      {"file header before the archive header", [](ArchiveBuilder& a) { a.File("x.txt"); }, zrBadRecord},
      {"block without a file", [](ArchiveBuilder& a) { a.Header(); a.Block("abc"); }, zrBadRecord},
      {"end of file without a file", [](ArchiveBuilder& a) { a.Header(); a.EndOfFile(); }, zrBadRecord},
      {"end of archive before the header", [](ArchiveBuilder& a) { a.EndOfArchive(); }, zrBadRecord},
      {"a file header inside a file", [](ArchiveBuilder& a) { a.Header(); a.File("x.txt"); a.File("y.txt"); }, zrBadRecord},
      {"cut header", [](ArchiveBuilder& a) { a.Header(); a.bytes.resize(50); }, zrShortRead},
      {"cut tag", [](ArchiveBuilder& a) { a.Header(); a.bytes += '\x05'; }, zrShortRead},
      {"cut block", [](ArchiveBuilder& a) { a.Header(); a.File("x.txt"); a.Block("abcdef"); a.bytes.resize(a.bytes.size() - 2); }, zrShortRead},
      {"unpacked length above 4096",
       [](ArchiveBuilder& a) {
         a.Header(); a.File("x.txt");
         TBlockHeader h; h.Stored = 5000; h.Unpacked = 5000;
         a.RawBlock(h, std::string(5000, 'x'));
       }, zrBadRecord},
      {"stored length above 4096",
       [](ArchiveBuilder& a) {
         a.Header(); a.File("x.txt");
         TBlockHeader h; h.Packed = 1; h.Stored = 60000; h.Unpacked = 100;
         a.RawBlock(h, std::string(60000, 'x'));
       }, zrBadRecord},
      {"zero unpacked length", [](ArchiveBuilder& a) { a.Header(); a.File("x.txt"); TBlockHeader h; a.RawBlock(h, ""); }, zrBadRecord},
      {"stored block whose lengths differ",
       [](ArchiveBuilder& a) { a.Header(); a.File("x.txt"); TBlockHeader h; h.Stored = 3; h.Unpacked = 9; a.RawBlock(h, "abc"); }, zrBadRecord},
      {"packed data that expands past its length",
       [](ArchiveBuilder& a) {
         a.Header(); a.File("x.txt");
         TBlockHeader h; h.Packed = 1; h.Stored = 3; h.Unpacked = 10; h.Check = 0;
         a.RawBlock(h, "\xEE\x41\xFF");
       }, zrCheckMismatch},
      {"packed data with a match outside R",
       [](ArchiveBuilder& a) {
         a.Header(); a.File("x.txt");
         TBlockHeader h; h.Packed = 1; h.Stored = 6; h.Unpacked = 8;
         a.RawBlock(h, std::string("A\xEF\x09\x00\x07\x00", 6));
       }, zrCheckMismatch},
      {"check mismatch",
       [](ArchiveBuilder& a) {
         a.Header(); a.File("x.txt");
         TBlockHeader h; h.Stored = 3; h.Unpacked = 3; h.Check = 1;
         a.RawBlock(h, "abc");
       }, zrCheckMismatch},
      {"short string longer than 80", [](ArchiveBuilder& a) { a.Header(); a.File("x"); a.bytes[a.bytes.size() - 86] = 90; }, zrBadRecord},
  };
  z.SetUseLogFile(OVERWRITE_LOG);
  z.SetLogFileName(dir / "restore.log");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "arch");
    fs::remove_all(dir / "out");
    ArchiveBuilder a;
    c.build(a);
    WriteAll(dir / "arch/ZORBK.001", a.bytes);
    EXPECT_EQ(RestoreFrom(dir / "arch", dir / "out/"), c.expected);
    std::string log = ReadFile(dir / "restore.log");
    EXPECT_NE(log.find("   Restore ended "), std::string::npos) << "closing lines are written";
    if (fs::exists(dir / "out")) {
      for (auto& e : fs::recursive_directory_iterator(dir / "out")) {
        EXPECT_FALSE(e.is_regular_file()) << "an incomplete file stays behind: " << e.path();
      }
    }
  }
}

// Paths from an archive stay inside their target.
TEST_F(ZorbeckTest, RestoredPathsStayInsideTheTarget) {
  fs::create_directories(dir / "c");
  SetDriveRoot('C', dir / "c");
  fs::create_directories(dir / "elsewhere");
  ArchiveBuilder a;
  a.Header();
  const char* hostile[] = {"C:\\R\\..\\..\\evil1.txt", "..\\evil2.txt", "C:\\R\\S\\..\\evil3.txt", "/../evil4.txt",
                           "C:\\DATA\\..", "C:\\DATA\\"};
  for (const char* path : hostile) {
    a.File(path);
    a.Block("evil");
    a.EndOfFile();
  }
  a.File("C:\\DATA\\GOOD.TXT");
  a.Block("good");
  a.EndOfFile();
  a.EndOfArchive();
  WriteAll(dir / "arch/ZORBK.001", a.bytes);
  z.SetUseLogFile(APPEND_LOG);
  z.SetLogFileName(dir / "r.log");
  for (bool redirect : {false, true}) {
    SCOPED_TRACE(redirect);
    z.SetBackupOn(dir / "arch");
    z.SetRedirectRestore(redirect);
    z.SetRestoreTo("C:\\R\\");
    ASSERT_EQ(z.RunRestore(), zrDone);
    for (auto& e : fs::recursive_directory_iterator(dir.Path()))
      EXPECT_EQ(e.path().filename().string().find("evil"), std::string::npos) << e.path();
  }
  EXPECT_EQ(ReadFile(dir / "c/DATA/GOOD.TXT"), "good");
  EXPECT_EQ(ReadFile(dir / "c/R/DATA/GOOD.TXT"), "good");
  EXPECT_NE(ReadFile(dir / "r.log").find("skipped C:\\R\\..\\..\\evil1.txt"), std::string::npos);
}

// Links already in the target are never followed. A redirected restore writes nothing outside
// RestoreTo: a file whose folder inside it is a link is left out and said so (no folder is
// made behind the link either); a file that is a link is replaced itself with Overwrite, the
// file it points at untouched, and without Overwrite the question says what is replaced. A
// restore to the archived places replaces a file link itself as well.
TEST_F(ZorbeckTest, LinksInTheTargetAreNeverFollowed) {
  fs::create_directories(dir / "c/R/FL");
  fs::create_directories(dir / "outside");
  SetDriveRoot('C', dir / "c");
  WriteAll(dir / "outside/secret", "keep");
  fs::create_symlink(dir / "outside", dir / "c/R/DATA");
  fs::create_symlink(dir / "outside/secret", dir / "c/R/FL/F.TXT");
  fs::create_symlink(dir / "outside/secret", dir / "c/R/FL/G.TXT");
  fs::create_directories(dir / "c/FL2");
  fs::create_symlink(dir / "outside/secret", dir / "c/FL2/H.TXT");
  ArchiveBuilder a;
  a.Header();
  const std::pair<const char*, const char*> files[] = {
      {"C:\\DATA\\X.TXT", "x"}, {"C:\\DATA\\NEW\\Y.TXT", "y"}, {"C:\\TOP.TXT", "top"},
      {"C:\\FL\\F.TXT", "archived f"}, {"C:\\FL2\\H.TXT", "archived h"}};
  for (const auto& [path, data] : files) {
    a.File(path);
    a.Block(data);
    a.EndOfFile();
  }
  a.EndOfArchive();
  WriteAll(dir / "arch/ZORBK.001", a.bytes);
  auto outsideUntouched = [&] {
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "outside"), fs::directory_iterator()), 1);
    EXPECT_EQ(ReadFile(dir / "outside/secret"), "keep");
  };

  z.SetOverwrite(true);
  ClearRecordedPrompts();
  ASSERT_EQ(RestoreFrom(dir / "arch", "C:\\R\\"), zrDone);
  outsideUntouched();
  EXPECT_EQ(ReadFile(dir / "c/R/TOP.TXT"), "top");
  EXPECT_FALSE(fs::is_symlink(dir / "c/R/FL/F.TXT"));
  EXPECT_EQ(ReadFile(dir / "c/R/FL/F.TXT"), "archived f");
  EXPECT_TRUE(fs::is_symlink(dir / "c/R/DATA"));
  auto warned = RecordedPrompts();
  ASSERT_EQ(warned.size(), 2u);
  EXPECT_EQ(warned[0].text, "The folder C:\\R\\DATA is a link; C:\\R\\DATA\\X.TXT was not restored.");
  EXPECT_EQ(warned[1].text, "The folder C:\\R\\DATA is a link; C:\\R\\DATA\\NEW\\Y.TXT was not restored.");

  // Without Overwrite the question names the link and what it points at.
  z.SetOverwrite(false);
  ArchiveBuilder g;
  g.Header();
  g.File("C:\\FL\\G.TXT");
  g.Block("archived g");
  g.EndOfFile();
  g.EndOfArchive();
  WriteAll(dir / "arch2/ZORBK.001", g.bytes);
  ClearRecordedPrompts();
  ASSERT_EQ(RestoreFrom(dir / "arch2", "C:\\R\\"), zrDone);
  auto asked = RecordedPrompts();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "The file C:\\R\\FL\\G.TXT (a link to " + dir / "outside/secret" +
                               "; the link is replaced, not the file it points at) exists, overwrite");
  EXPECT_TRUE(fs::is_symlink(dir / "c/R/FL/G.TXT"));  // the default answer keeps it
  SetPromptHandler([](const PromptRequest&) { return pbYes; });
  ASSERT_EQ(RestoreFrom(dir / "arch2", "C:\\R\\"), zrDone);
  EXPECT_FALSE(fs::is_symlink(dir / "c/R/FL/G.TXT"));
  EXPECT_EQ(ReadFile(dir / "c/R/FL/G.TXT"), "archived g");
  outsideUntouched();

  // To the archived places: the file link C:\FL2\H.TXT is replaced itself.
  z.SetOverwrite(true);
  ASSERT_EQ(RestoreFrom(dir / "arch"), zrDone);
  EXPECT_FALSE(fs::is_symlink(dir / "c/FL2/H.TXT"));
  EXPECT_EQ(ReadFile(dir / "c/FL2/H.TXT"), "archived h");
  EXPECT_EQ(ReadFile(dir / "outside/secret"), "keep");
}

TEST_F(ZorbeckTest, RedirectedRestoreReplacesTheLeadingFolders) {
  UseDrivesCAndD();
  WriteAll(dir / "c/DATA/X.TXT", "x data");
  ASSERT_EQ(BackupTo(dir / "arch", {"C:\\DATA\\*.TXT"}), zrDone);
  ASSERT_EQ(z.GetFilesInArchive()->Get(0), "C:\\DATA\\X.TXT");
  const struct {
    const char* restoreTo;
    const char* expected;  // under dir
  } cases[] = {
      {"D:\\R\\", "d/R/DATA/X.TXT"},
      {"D:\\R\\S\\", "d/R/S/X.TXT"},
      // At a drive's root the archived drive and root give way to RestoreTo as well, so the
      // file lands on D: and not at its archived place.
      {"D:\\", "d/DATA/X.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.restoreTo);
    ASSERT_EQ(RestoreFrom(dir / "arch", c.restoreTo), zrDone);
    EXPECT_EQ(ReadFile(dir / c.expected), "x data");
  }
}

// Restored names meet the names already in the target without regard to case, in folders
// that were there before the run and in folders the run makes: an existing file of another
// spelling is replaced, not joined by a second one, and of two archived spellings of one
// name the first one stays: the second is left out and named, never written over it.
TEST_F(ZorbeckTest, RestoreMatchesNamesWithoutRegardToCase) {
  UseDrivesCAndD();
  WriteAll(dir / "c/DATA/Report.txt", "archived report");
  WriteAll(dir / "c/DATA/Sub/Item.txt", "archived item");
  WriteAll(dir / "c/DATA/Sub/Deep/x.txt", "lower");
  WriteAll(dir / "c/DATA/Sub/Deep/X.TXT", "upper");
  ASSERT_EQ(BackupTo(dir / "arch", {"C:\\DATA\\*.* /S"}), zrDone);
  std::string first;  // the content of the spelling of x.txt archived first
  for (Integer i = 0; i < z.GetFilesInArchive()->GetCount() && first.empty(); ++i) {
    const std::string name = ExtractFileName(z.GetFilesInArchive()->Get(i));
    if (name == "x.txt") first = "lower";
    if (name == "X.TXT") first = "upper";
  }
  ASSERT_FALSE(first.empty());
  auto names = [](const std::string& folder) {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) found.insert(e.path().filename().string());
    return found;
  };
  z.SetOverwrite(true);

  // Into a folder that does not exist yet: every folder is made by the run.
  ClearRecordedPrompts();
  ASSERT_EQ(RestoreFrom(dir / "arch", "D:\\N\\"), zrDone);
  auto asked = RecordedPrompts();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].style, PromptStyle::Warning);
  EXPECT_NE(asked[0].text.find("more than one file named D:\\N\\DATA\\Sub\\Deep\\"), std::string::npos)
      << asked[0].text;
  EXPECT_EQ(ReadFile(dir / "d/N/DATA/Report.txt"), "archived report");
  EXPECT_EQ(ReadFile(dir / "d/N/DATA/Sub/Item.txt"), "archived item");
  ASSERT_EQ(names(dir / "d/N/DATA/Sub/Deep").size(), 1u);
  EXPECT_EQ(ReadFile(dir / "d/N/DATA/Sub/Deep/" + *names(dir / "d/N/DATA/Sub/Deep").begin()), first);

  // Into folders that hold the names in other spellings.
  WriteAll(dir / "d/R/data/REPORT.TXT", "old report");
  WriteAll(dir / "d/R/data/SUB/item.TXT", "old item");
  WriteAll(dir / "d/R/data/SUB/DEEP/X.txt", "old x");
  ASSERT_EQ(RestoreFrom(dir / "arch", "D:\\R\\"), zrDone);
  EXPECT_EQ(names(dir / "d/R"), (std::set<std::string>{"data"}));
  EXPECT_EQ(names(dir / "d/R/data"), (std::set<std::string>{"REPORT.TXT", "SUB"}));
  EXPECT_EQ(names(dir / "d/R/data/SUB"), (std::set<std::string>{"item.TXT", "DEEP"}));
  EXPECT_EQ(names(dir / "d/R/data/SUB/DEEP"), (std::set<std::string>{"X.txt"}));
  EXPECT_EQ(ReadFile(dir / "d/R/data/REPORT.TXT"), "archived report");
  EXPECT_EQ(ReadFile(dir / "d/R/data/SUB/item.TXT"), "archived item");
  EXPECT_EQ(ReadFile(dir / "d/R/data/SUB/DEEP/X.txt"), first);

  // A file in the way of a folder of the archive (or the reverse) is no place to restore to:
  // the run fails instead of writing beside it under another spelling.
  WriteAll(dir / "d/F/data/sub", "a file named like a folder");
  EXPECT_THROW(RestoreFrom(dir / "arch", "D:\\F\\"), EInOutError);
  EXPECT_EQ(names(dir / "d/F/data").count("Sub"), 0u);
  EXPECT_EQ(ReadFile(dir / "d/F/data/sub"), "a file named like a folder");
}

// Files two folders below the folders restored so far: a folder missing from the nearest
// known folder above is made with those between; one there under another spelling is used.
TEST_F(ZorbeckTest, RestoreReachesNestedFoldersThroughOtherSpellings) {
  UseDrivesCAndD();
  WriteAll(dir / "c/DATA/A/B/f.txt", "f");
  WriteAll(dir / "c/DATA/X/Y/g.txt", "g");
  WriteAll(dir / "c/DATA/Q/R/h.txt", "h");
  ASSERT_EQ(BackupTo(dir / "arch", {"C:\\DATA\\*.* /S"}), zrDone);
  fs::create_directories(dir / "d/T/DATA/x");
  fs::create_directories(dir / "d/T/data2");
  ASSERT_EQ(RestoreFrom(dir / "arch", "D:\\T\\"), zrDone);
  std::set<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir / "d/T"))
    found.insert(fs::relative(e.path(), dir / "d/T").generic_string());
  EXPECT_EQ(found, (std::set<std::string>{"DATA", "DATA/A", "DATA/A/B", "DATA/A/B/f.txt", "DATA/x", "DATA/x/Y",
                                          "DATA/x/Y/g.txt", "DATA/Q", "DATA/Q/R", "DATA/Q/R/h.txt", "data2"}));
  EXPECT_EQ(ReadFile(dir / "d/T/DATA/x/Y/g.txt"), "g");
  EXPECT_EQ(ReadFile(dir / "d/T/DATA/Q/R/h.txt"), "h");
}

TEST_F(ZorbeckTest, RecursiveScanWithMask) {
  fs::create_directories(dir / "c");
  SetDriveRoot('C', dir / "c");
  WriteAll(dir / "c/DATA/A.TXT", "a");
  WriteAll(dir / "c/DATA/B.DOC", "b");
  WriteAll(dir / "c/DATA/SUB/C.TXT", "c");
  WriteAll(dir / "c/DATA/.hidden/D.TXT", "d");
  // The switch after blanks, right after the mask, and in an entry written with '/'.
  const struct {
    const char* entry;
    std::vector<std::string> found;
  } cases[] = {
      {"C:\\DATA\\*.TXT /s", {"C:\\DATA\\A.TXT", "C:\\DATA\\SUB\\C.TXT"}},
      {"C:\\DATA\\*.TXT/S", {"C:\\DATA\\A.TXT", "C:\\DATA\\SUB\\C.TXT"}},
      {"C:/DATA/*.TXT/s", {"C:/DATA/A.TXT", "C:/DATA/SUB/C.TXT"}},
      {"C:/DATA/*.TXT", {"C:/DATA/A.TXT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    z.SetOverwrite(true);
    ASSERT_EQ(BackupTo(dir / "arch", {c.entry}), zrDone);
    std::vector<std::string> found;
    for (Integer i = 0; i < z.GetFilesInArchive()->GetCount(); ++i) found.push_back(z.GetFilesInArchive()->Get(i));
    EXPECT_EQ(found, c.found);
  }
}

TEST_F(ZorbeckTest, IncrementalAndDifferentialModes) {
  for (TBackupModes mode : {BM_Incremental, BM_Differential}) {
    SCOPED_TRACE(mode);
    fs::remove_all(dir / "src");
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) WriteAll(dir / "src/" + n, n);
    FileSetAttr(dir / "src/b.txt", 0);  // b was backed up before
    z.SetBackupMode(mode);
    z.SetOverwrite(true);
    ASSERT_EQ(BackupTo(dir / "arch", {dir / "src/*.txt"}), zrDone);
    ASSERT_EQ(z.GetFilesInArchive()->GetCount(), 2);
    EXPECT_EQ(z.GetFilesInArchive()->Get(0), dir / "src/a.txt");
    EXPECT_EQ(z.GetFilesInArchive()->Get(1), dir / "src/c.txt");
    const bool cleared = mode == BM_Incremental;
    EXPECT_EQ((FileGetAttr(dir / "src/a.txt") & faArchive) == 0, cleared);
    EXPECT_EQ((FileGetAttr(dir / "src/c.txt") & faArchive) == 0, cleared);
  }
  z.SetBackupMode(BM_FullBackup);
  ASSERT_EQ(BackupTo(dir / "arch", {dir / "src/*.txt"}), zrDone);
  EXPECT_EQ(z.GetFilesInArchive()->GetCount(), 3);
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(FileGetAttr(dir / "src/" + n) & faArchive, 0) << n;
}

TEST_F(ZorbeckTest, StopAtAMissingFile) {
  WriteAll(dir / "src/1.txt", "first");
  WriteAll(dir / "src/2.txt", "second");
  h.onEndScan = [&] { fs::remove(dir / "src/2.txt"); };
  z.OnEndFileScan = TNotifyEvent(&h, &Handlers::EndScan);
  z.SetStopAtMissingFile(Stop);
  ASSERT_EQ(BackupTo(dir / "arch", {dir / "src/*.txt"}), zrCancelled);
  EXPECT_EQ(Tags(dir / "arch/ZORBK.001"), (std::vector<std::uint16_t>{0, 6, 6, 5, 2, 3, 4}));
  Reader r = ReadWithPython(dir / "arch", "ZORBK");
  EXPECT_EQ(r.status, 0) << r.json;

  // Ask: the question of kind 4 names the file; All goes on without asking again.
  WriteAll(dir / "src/2.txt", "second");
  WriteAll(dir / "src/3.txt", "third");
  h.onEndScan = [&] { fs::remove(dir / "src/2.txt"); fs::remove(dir / "src/3.txt"); };
  int asked = 0;
  SetPromptHandler([&](const PromptRequest& q) {
    if (q.kind == 4) {
      ++asked;
      EXPECT_EQ(q.text, "The file " + dir / "src/2.txt" + " is missing, continue with other files");
    }
    return q.kind == 4 ? pbAll : pbYes;
  });
  z.SetStopAtMissingFile(Ask);
  EXPECT_EQ(BackupTo(dir / "arch", {dir / "src/*.txt"}), zrDone);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(z.GetStopAtMissingFile(), Continue);
}

TEST_F(ZorbeckTest, RestoreNewerAndOverwriteQuestions) {
  WriteAll(dir / "src/a.txt", "archived a");
  WriteAll(dir / "src/b.txt", "archived b");
  ASSERT_EQ(BackupTo(dir / "arch", {dir / "src/*.txt"}), zrDone);
  // Same date: skipped with RestoreNewer; a missing file is always restored.
  WriteAll(dir / "src/a.txt", "local a!!");
  FileSetDate(dir / "src/a.txt", FileAge(dir / "src/b.txt"));
  fs::remove(dir / "src/b.txt");
  z.SetRestoreNewer(true);
  ASSERT_EQ(RestoreFrom(dir / "arch"), zrDone);
  EXPECT_EQ(ReadFile(dir / "src/a.txt"), "local a!!");
  EXPECT_EQ(ReadFile(dir / "src/b.txt"), "archived b");
  z.SetRestoreNewer(false);

  // Without Overwrite the default answer keeps existing files and records the question.
  ClearRecordedPrompts();
  ASSERT_EQ(RestoreFrom(dir / "arch"), zrDone);
  EXPECT_EQ(ReadFile(dir / "src/a.txt"), "local a!!");
  auto asked = RecordedPrompts();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, 3);
  EXPECT_EQ(asked[0].text, "The file " + dir / "src/a.txt" + " exists, overwrite");
  EXPECT_EQ(asked[0].buttons, unsigned(pbYes | pbNo | pbAll));

  // All answers once for the rest of the run.
  int questions = 0;
  SetPromptHandler([&](const PromptRequest&) { ++questions; return pbAll; });
  ASSERT_EQ(RestoreFrom(dir / "arch"), zrDone);
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(ReadFile(dir / "src/a.txt"), "archived a");

  // The event replaces the question; cancelling from it ends the run with 1.
  h.cancelOnOverwrite = true;
  z.OnOverwriteFile = TNotifyEvent(&h, &Handlers::Overwrite);
  EXPECT_EQ(RestoreFrom(dir / "arch"), zrCancelled);
  EXPECT_EQ(h.overwriteAsks, 1);
}

TEST_F(ZorbeckTest, SelectiveRestore) {
  WriteAll(dir / "src/a.txt", "a");
  WriteAll(dir / "src/b.txt", "b");
  ASSERT_EQ(BackupTo(dir / "arch", {dir / "src/*.txt"}), zrDone);
  z.SetSelectiveRestore(true);
  z.GetFilesInArchive()->Clear();
  z.GetFilesInArchive()->Add(dir / "src/B.TXT");  // compared without regard to case
  ASSERT_EQ(RestoreFrom(dir / "arch", dir / "out/"), zrDone);
  bool a = false, b = false;
  for (auto& e : fs::recursive_directory_iterator(dir / "out")) {
    a |= e.path().filename() == "a.txt";
    b |= e.path().filename() == "b.txt";
  }
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
}

TEST_F(ZorbeckTest, LogLines) {
  WriteAll(dir / "src/a.txt", "a");
  z.SetUseLogFile(APPEND_LOG);
  z.SetLogFileName(dir / "z.log");
  z.SetEncryption(true);
  z.SetEncryptionKey("do not log me");
  ASSERT_EQ(BackupTo(dir / "arch", {dir / "src/*.txt"}), zrDone);
  z.SetEncryption(false);
  z.SetOverwrite(true);
  z.SetCompression(false);
  ASSERT_EQ(BackupTo(dir / "arch", {dir / "src/*.txt"}), zrDone);
  TStringList lines;
  lines.LoadFromFile(dir / "z.log");
  ASSERT_EQ(lines.GetCount(), 14);
  EXPECT_EQ(lines.Get(0), std::string(52, '*'));
  EXPECT_EQ(lines.Get(1).rfind("Zorbeck started encrypted , compressed backup at ", 0), 0u) << lines.Get(1);
  EXPECT_EQ(lines.Get(2), "");
  EXPECT_EQ(lines.Get(3), "backup " + dir / "src/a.txt");
  EXPECT_EQ(lines.Get(4), "");
  EXPECT_EQ(lines.Get(5).rfind("Backup ended ", 0), 0u);
  EXPECT_EQ(lines.Get(6), std::string(56, '*'));
  EXPECT_EQ(lines.Get(8).rfind("Zorbeck started  backup at ", 0), 0u) << lines.Get(8);
  EXPECT_EQ(ReadFile(dir / "z.log").find("do not log me"), std::string::npos);

  z.SetUseLogFile(OVERWRITE_LOG);
  ASSERT_EQ(RestoreFrom(dir / "arch"), zrDone);
  lines.LoadFromFile(dir / "z.log");
  ASSERT_EQ(lines.GetCount(), 7);
  EXPECT_EQ(lines.Get(0), std::string(48, '*'));
  EXPECT_EQ(lines.Get(1).rfind("    Restore started ", 0), 0u);
  EXPECT_EQ(lines.Get(3), "restore " + dir / "src/a.txt");
  EXPECT_EQ(lines.Get(6), std::string(55, '*'));
}

TEST_F(ZorbeckTest, KeyStaysOutOfFormFiles) {
  z.SetName("Zorbeck1");
  z.SetEncryption(true);
  z.SetEncryptionKey("top secret phrase");
  z.SetDescription("kept");
  TMemoryStream stream;
  WriteComponent(&stream, &z);
  std::string form(static_cast<const char*>(stream.GetMemory()), static_cast<std::size_t>(stream.GetSize()));
  EXPECT_EQ(form.find("top secret"), std::string::npos);
  EXPECT_NE(form.find("kept"), std::string::npos);
}

// Files that grow after the scan leave a total of 0: the progress still works.
TEST_F(ZorbeckTest, ProgressWithAZeroTotal) {
  WriteAll(dir / "src/a.txt", "");
  h.onEndScan = [&] { WriteAll(dir / "src/a.txt", std::string(10000, 'g')); };
  z.OnEndFileScan = TNotifyEvent(&h, &Handlers::EndScan);
  z.OnPercent = TNotifyEvent(&h, &Handlers::Percent);
  ASSERT_EQ(BackupTo(dir / "arch", {dir / "src/*.txt"}), zrDone);
  EXPECT_EQ(z.GetBytesTotal(), 0);
  EXPECT_EQ(z.GetPercent(), 100);
  ASSERT_EQ(RestoreFrom(dir / "arch", dir / "out/"), zrDone);
  EXPECT_EQ(z.GetPercent(), 100);
}

// Without a user the disk prompts answer OK; a second disk that still holds the first is
// not cleared (the question is answered No), so the first disk survives and the run ends
// cancelled.
TEST_F(ZorbeckTest, HeadlessDiskPromptsNeverClearADisk) {
  std::mt19937 random(9);
  std::string data(60000, '\0');
  for (auto& c : data) c = static_cast<char>(random());
  WriteAll(dir / "src/big.bin", data);
  SetEmulatedDiskSize('A', 30000);
  fs::create_directories(dir / "disks/disk1");
  SetDriveRoot('A', dir / "disks/disk1");
  ASSERT_EQ(BackupTo("A:\\", {dir / "src/*.*"}), zrCancelled);
  auto asked = RecordedPrompts();
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ(asked[0].kind, 5);
  EXPECT_EQ(asked[0].text, "Please insert the first disk of the backup set in drive");
  EXPECT_EQ(asked[1].kind, 1);
  EXPECT_EQ(asked[1].text, "Insert the 2. disk in drive");
  EXPECT_EQ(asked[2].kind, 2);
  EXPECT_TRUE(fs::exists(dir / "disks/disk1/ZORBK.001"));
}

// A disk that fills up on records other than blocks: the records move whole to the next
// disk, and the set stays readable.
TEST_F(ZorbeckTest, ListEntriesSpanDisks) {
  for (int i = 0; i < 60; ++i) WriteAll(dir / ("src/file" + std::to_string(i) + ".txt"), "small " + std::to_string(i));
  UseEmulatedDrive(2000);
  ASSERT_EQ(BackupTo("A:\\", {dir / "src/*.txt"}), zrDone);
  EXPECT_GE(z.GetDiskNo(), 3);
  for (int d = 1; d <= z.GetDiskNo(); ++d)
    EXPECT_LE(fs::file_size(dir / ("disks/disk" + std::to_string(d) + "/" + DiskFileName("ZORBK", d))), 2000u);
  Reader r = ReadWithPython(dir / "disks/disk{n}", "ZORBK");
  ASSERT_EQ(r.status, 0) << r.json;
  SetDriveRoot('A', dir / "disks/disk1");
  ASSERT_EQ(RestoreFrom("A:\\", dir / "out/"), zrDone);
}

// A fixed drive has no next disk: running out of room is an input-output error naming the
// disk full and the file, never a question about clearing the folder that holds the first
// disk, and no cut disk file is left behind.
TEST_F(ZorbeckTest, AFullFixedDriveIsAnError) {
  std::mt19937 random(11);
  std::string data(50000, '\0');
  for (auto& c : data) c = static_cast<char>(random());
  WriteAll(dir / "src/big.bin", data);
  fs::create_directories(dir / "d");
  SetDriveRoot('D', dir / "d");
  SetEmulatedDiskSize('D', 20000);
  z.SetOverwrite(true);
  try {
    BackupTo("D:\\ARCH\\", {dir / "src/*.*"});
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 101);
    EXPECT_EQ(e.GetMessage(), "Disk full: cannot write D:\\ARCH\\ZORBK.001");
  }
  EXPECT_TRUE(fs::is_empty(dir / "d/ARCH"));
}

TEST_F(ZorbeckTest, ExternalFileList) {
  WriteAll(dir / "src/a.txt", "a");
  WriteAll(dir / "list.lst", dir / "src/*.txt\r\n");
  z.SetExternFileList(true);
  z.SetFileList(dir / "missing.lst");
  EXPECT_EQ(BackupTo(dir / "arch", {}), zrNoFileList);
  z.SetFileList(dir / "list.lst");
  EXPECT_EQ(BackupTo(dir / "arch2", {}), zrDone);
  EXPECT_EQ(z.GetFilesInArchive()->GetCount(), 1);
}

TEST_F(ZorbeckTest, MissingDiskFiles) {
  // On a fixed drive a missing disk file is an input-output error.
  fs::create_directories(dir / "empty");
  EXPECT_THROW(RestoreFrom(dir / "empty", dir / "out/"), EInOutError);
  // On a removable drive the disk is asked for; a handler that never brings it does not keep
  // the run asking for ever.
  fs::create_directories(dir / "disks/none");
  SetDriveRoot('A', dir / "disks/none");
  h.diskBase = dir / "nowhere";
  z.OnNextDisk = TNotifyEvent(&h, &Handlers::NextDisk);
  EXPECT_THROW(RestoreFrom("A:\\", dir / "out/"), EInOutError);
  EXPECT_GT(h.diskAsks, 1);
  // The built-in prompt: Cancel ends the run with 1.
  z.OnNextDisk = nullptr;
  SetDriveRoot('A', dir / "disks/none");
  SetPromptHandler([](const PromptRequest& q) { return q.kind == 5 ? pbCancel : pbOK; });
  EXPECT_EQ(RestoreFrom("A:\\", dir / "out/"), zrCancelled);
}

// Packed output of 12289 bytes or more is reported with the error box and the block is
// stored as it is.
TEST_F(ZorbeckTest, OversizedPackingIsStoredUnpacked) {
  // Two 0xEF bytes (five packed bytes each) between random bytes: about 3.7 packed bytes per
  // byte.
  std::mt19937 random(13);
  std::string data;
  while (data.size() < 4096) {
    data += "\xEF\xEF";
    data += static_cast<char>(random() % 0xEE);
  }
  data.resize(4096);
  WriteAll(dir / "src/escapes.bin", data);
  ASSERT_EQ(BackupTo(dir / "arch", {dir / "src/*.*"}), zrDone);
  auto asked = RecordedPrompts();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "Internal error, buffer overrun");
  EXPECT_EQ(asked[0].style, PromptStyle::Error);
  std::string archive = ReadFile(dir / "arch/ZORBK.001");
  std::size_t at = FirstBlockData(archive);
  ASSERT_NE(at, std::string::npos);
  auto header = GetBlockHeader(reinterpret_cast<const std::uint8_t*>(archive.data()) + at - 10);
  EXPECT_EQ(header.Packed, 0);
  EXPECT_EQ(header.Stored, 4096);
  ASSERT_EQ(RestoreFrom(dir / "arch", dir / "out/"), zrDone);
}

// Overwriting is the user's choice: a read-only copy in the way is replaced, and the archived
// attributes come back afterwards.
TEST_F(ZorbeckTest, OverwritingReplacesReadOnlyFiles) {
  WriteAll(dir / "src/ro.txt", "archived");
  ASSERT_EQ(FileSetAttr(dir / "src/ro.txt", faReadOnly), 0);
  WriteAll(dir / "src/plain.txt", "archived");  // a new file's attributes: archive only
  ASSERT_EQ(BackupTo(dir / "arch", {dir / "src/*.txt"}), zrDone);
  ASSERT_EQ(FileSetAttr(dir / "src/ro.txt", 0), 0);
  WriteAll(dir / "src/ro.txt", "changed locally");
  ASSERT_EQ(FileSetAttr(dir / "src/ro.txt", faReadOnly | faHidden), 0);
  ASSERT_EQ(FileSetAttr(dir / "src/plain.txt", faHidden | faSysFile), 0);
  z.SetOverwrite(true);
  ASSERT_EQ(RestoreFrom(dir / "arch"), zrDone);
  EXPECT_EQ(ReadFile(dir / "src/ro.txt"), "archived");
  EXPECT_EQ(FileGetAttr(dir / "src/ro.txt") & (faReadOnly | faHidden), faReadOnly);
  // The replaced file takes the archived attributes, though they are those of a new file.
  EXPECT_EQ(FileGetAttr(dir / "src/plain.txt") & (faReadOnly | faHidden | faSysFile), 0);
}

// With FormatDisk on a removable drive the prompts say the disk will be formatted, and
// OnStartFormat is called for every new disk.
TEST_F(ZorbeckTest, FormatDiskPrompts) {
  std::mt19937 random(17);
  std::string data(20000, '\0');  // five blocks: three fit on the first disk
  for (auto& c : data) c = static_cast<char>(random());
  WriteAll(dir / "src/big.bin", data);
  SetEmulatedDiskSize('B', 20000);
  int disk = 1;
  fs::create_directories(dir / "b1");
  SetDriveRoot('B', dir / "b1");
  std::vector<std::string> texts;
  SetPromptHandler([&](const PromptRequest& q) {
    texts.push_back(q.text);
    if (q.kind == 6) {
      fs::create_directories(dir / ("b" + std::to_string(++disk)));
      SetDriveRoot('B', dir / ("b" + std::to_string(disk)));
    }
    return pbOK;
  });
  z.SetFormatDisk(true);
  z.OnStartFormat = TNotifyEvent(&h, &Handlers::StartFormat);
  ASSERT_EQ(BackupTo("b:\\", {dir / "src/*.*"}), zrDone);
  EXPECT_EQ(z.GetDriveType(), DISK);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Please insert the first disk in drive - it will be formatted first");
  EXPECT_EQ(texts[1], "Insert the 2. disk in drive - it will be formatted first");
  EXPECT_EQ(h.formats, 2);
  SetDriveRoot('B', "");
  SetEmulatedDiskSize('B', -1);
}
