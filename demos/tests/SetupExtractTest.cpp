// SETUP.DAT extraction, with the data files written by an independent writer (Python).
#include <datsetup/SetupExtract.h>

#include <testing/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

namespace {

// Python writes SETUP.DAT with struct: files as (name, data) pairs, with optional damage.
const char* kWriter = R"PY(
import struct, sys, json
spec = json.load(open(sys.argv[1]))
data = b''.join(bytes.fromhex(f['data']) for f in spec['files'])
directory = b''
for f in spec['files']:
    name = f['name'].encode('latin-1')
    size = f.get('size', len(bytes.fromhex(f['data'])))
    directory += struct.pack('<IB', size, len(name)) + name
directory += bytes.fromhex(spec.get('tail', ''))
blob = struct.pack('<I', 4 + len(data)) + data + directory
blob = blob[:len(blob) - spec.get('cut', 0)] if spec.get('cut') else blob
open(sys.argv[2], 'wb').write(blob)
)PY";

class SetupExtract : public ::testing::Test {
protected:
  void SetUp() override {
    WriteFile(root.Work() + "/writer.py", kWriter);
    target = root.Work() + "/target";
    fs::create_directories(target);
  }
  // Writes SETUP.DAT from a JSON description through Python.
  std::string Write(const std::string& json) {
    std::string spec = root.Work() + "/spec.json", dat = root.Work() + "/SETUP.DAT";
    WriteFile(spec, json);
    int status = 0;
    std::string out = RunCommand("python3 " + root.Work() + "/writer.py " + spec + " " + dat + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    return dat;
  }
  static std::string Hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) h += {digits[c >> 4], digits[c & 15]};
    return h;
  }
  std::size_t FilesInTarget() const {
    std::size_t n = 0;
    for (auto& e : fs::recursive_directory_iterator(root.Root())) n += e.path().string().find("/target/") != std::string::npos;
    return n;
  }
  testing_support::TempRoot root{"setupdat"};
  std::string target;
};

TEST_F(SetupExtract, ExtractsByteIdenticalFiles) {
  std::string big;
  for (int i = 0; i < 200000; ++i) big += char((i * 7919) >> 3);
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += char(i);
  std::string dat = Write(R"({"files":[{"name":"README.TXT","data":")" + Hex("Read me first.\r\n") +
                          R"("},{"name":"EMPTY.DAT","data":""},{"name":"BIG.BIN","data":")" + Hex(big) +
                          R"("},{"name":"ALL.BIN","data":")" + Hex(binary) + R"("}]})");
  std::vector<int> progress;
  std::string error;
  ASSERT_EQ(ExtractSetupData(target, dat, [&](int p) { progress.push_back(p); }, &error), SETUP_OK) << error;
  EXPECT_EQ(ReadFile(target + "/README.TXT"), "Read me first.\r\n");
  EXPECT_TRUE(fs::exists(target + "/EMPTY.DAT"));
  EXPECT_EQ(fs::file_size(target + "/EMPTY.DAT"), 0u);
  EXPECT_EQ(ReadFile(target + "/BIG.BIN"), big);
  EXPECT_EQ(ReadFile(target + "/ALL.BIN"), binary);
  EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100}));
  // cmp as the outside judge of byte identity.
  WriteFile(root.Work() + "/big.expected", big);
  int status = -1;
  RunCommand("cmp " + root.Work() + "/big.expected " + target + "/BIG.BIN", &status);
  EXPECT_EQ(status, 0);
}

TEST_F(SetupExtract, NamesAreInTheSystemCodePage) {
  // "CAF\xC9.TXT" in Windows-1252 becomes a UTF-8 file name.
  std::string dat = Write(R"({"files":[{"name":"CAF\u00c9.TXT","data":")" + Hex("caf\xE9") + R"("}]})");
  std::string error;
  ASSERT_EQ(ExtractSetupData(target, dat, {}, &error), SETUP_OK) << error;
  EXPECT_EQ(ReadFile(target + "/CAF\xC3\x89.TXT"), "caf\xE9");
}

TEST_F(SetupExtract, OverwritesExistingFiles) {
  WriteFile(target + "/A.TXT", "an older and longer text");
  std::string dat = Write(R"({"files":[{"name":"A.TXT","data":")" + Hex("new") + R"("}]})");
  ASSERT_EQ(ExtractSetupData(target, dat), SETUP_OK);
  EXPECT_EQ(ReadFile(target + "/A.TXT"), "new");
}

// Links already in the target are never written through: README.TXT linked to a file
// outside is replaced by the extracted file, and the outside file keeps its contents; an
// existing file of another case is replaced under its own spelling; no temporary file stays.
TEST_F(SetupExtract, LinksInTheTargetAreReplacedNotFollowed) {
  fs::create_directories(root.Work() + "/outside");
  WriteFile(root.Work() + "/outside/profile", "keep me");
  fs::create_symlink(root.Work() + "/outside/profile", target + "/README.TXT");
  fs::create_symlink(root.Work() + "/outside/none", target + "/NEW.TXT");  // dangling
  WriteFile(target + "/old.txt", "older");
  std::string dat = Write(R"({"files":[{"name":"README.TXT","data":")" + Hex("Read me first.") +
                          R"("},{"name":"NEW.TXT","data":")" + Hex("new") + R"("},{"name":"OLD.TXT","data":")" +
                          Hex("replaced") + R"("}]})");
  std::string error;
  ASSERT_EQ(ExtractSetupData(target, dat, {}, &error), SETUP_OK) << error;
  EXPECT_EQ(ReadFile(root.Work() + "/outside/profile"), "keep me");
  EXPECT_FALSE(fs::exists(root.Work() + "/outside/none"));
  EXPECT_FALSE(fs::is_symlink(target + "/README.TXT"));
  EXPECT_EQ(ReadFile(target + "/README.TXT"), "Read me first.");
  EXPECT_FALSE(fs::is_symlink(target + "/NEW.TXT"));
  EXPECT_EQ(ReadFile(target + "/NEW.TXT"), "new");
  EXPECT_EQ(ReadFile(target + "/old.txt"), "replaced");
  EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 3);
}

// Each file takes the name the folder already spells it with, whether the folder held it
// before or an earlier file of the same data made it: the exact spelling when there is one,
// else the smallest name that differs only in case.
TEST_F(SetupExtract, NamesMatchTheFolderWithoutRegardToCase) {
  using Files = std::map<std::string, std::string>;
  struct Case {
    const char* what;
    Files before;                                      // the target's files first
    std::vector<std::pair<std::string, std::string>> dat;  // names (JSON) and contents
    Files after;
  } cases[] = {
      {"two spellings in the data", {}, {{"Notes.txt", "one"}, {"NOTES.TXT", "two"}}, {{"Notes.txt", "two"}}},
      {"smallest of two", {{"a.txt", "x"}, {"A.TXT", "y"}}, {{"A.txt", "new"}}, {{"a.txt", "x"}, {"A.TXT", "new"}}},
      {"exact spelling first", {{"a.txt", "x"}, {"A.TXT", "y"}}, {{"a.txt", "new"}}, {{"a.txt", "new"}, {"A.TXT", "y"}}},
      {"1252 letters", {{"caf\xc3\xa9.txt", "x"}}, {{"CAF\\u00c9.TXT", "new"}}, {{"caf\xc3\xa9.txt", "new"}}},
      {"other names stay apart", {{"notes.txt", "x"}}, {{"notes2.txt", "a"}, {"NOTES.TXT", "b"}},
       {{"notes.txt", "b"}, {"notes2.txt", "a"}}},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = root.Work() + "/case" + std::to_string(round++);
    fs::create_directories(folder);
    for (const auto& [name, text] : c.before) WriteFile(folder + "/" + name, text);
    std::string json = R"({"files":[)";
    for (const auto& [name, text] : c.dat)
      json += std::string(json.back() == '[' ? "" : ",") + R"({"name":")" + name + R"(","data":")" + Hex(text) + R"("})";
    std::string error;
    ASSERT_EQ(ExtractSetupData(folder, Write(json + "]}"), {}, &error), SETUP_OK) << error;
    Files after;
    for (const auto& e : fs::directory_iterator(folder)) after[e.path().filename().string()] = ReadFile(e.path().string());
    EXPECT_EQ(after, c.after);
  }
}

TEST_F(SetupExtract, RefusesNamesThatLeaveTheTarget) {
  const char* names[] = {"../x", "..", ".", "", "sub/x", "sub\\\\x", "/etc/x", "C:x", "a\\u0001b"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string dat = Write(std::string(R"({"files":[{"name":"OK.TXT","data":"41"},{"name":")") + name +
                            R"(","data":"42"}]})");
    std::string error;
    EXPECT_EQ(ExtractSetupData(target, dat, {}, &error), SETUP_IO_ERROR);
    EXPECT_NE(error.find("not a plain file name"), std::string::npos) << error;
    // Checked before anything is written.
    EXPECT_FALSE(fs::exists(target + "/OK.TXT"));
    EXPECT_FALSE(fs::exists(root.Work() + "/x"));
  }
  EXPECT_EQ(FilesInTarget(), 0u);
}

TEST_F(SetupExtract, TruncatedOrDamagedFilesAreFailures) {
  std::string error;
  // A size larger than the data: the contents would run into the directory.
  std::string dat = Write(R"({"files":[{"name":"A.TXT","data":"414243","size":10}]})");
  EXPECT_EQ(ExtractSetupData(target, dat, {}, &error), SETUP_IO_ERROR);
  EXPECT_NE(error.find("run past the data"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(target + "/A.TXT"));

  // Cut inside the directory.
  dat = Write(R"({"files":[{"name":"A.TXT","data":"414243"},{"name":"BBBB.TXT","data":"44"}],"cut":3})");
  EXPECT_EQ(ExtractSetupData(target, dat, {}, &error), SETUP_IO_ERROR);

  // Cut inside the data: the directory offset points past the end.
  dat = Write(R"({"files":[{"name":"A.TXT","data":"41424344"}],"cut":12})");
  EXPECT_EQ(ExtractSetupData(target, dat, {}, &error), SETUP_IO_ERROR);
  EXPECT_NE(error.find("outside the file"), std::string::npos) << error;

  // Too short for the offset, and missing.
  WriteFile(root.Work() + "/short.dat", "ab");
  EXPECT_EQ(ExtractSetupData(target, root.Work() + "/short.dat"), SETUP_IO_ERROR);
  EXPECT_EQ(ExtractSetupData(target, root.Work() + "/missing.dat", {}, &error), SETUP_IO_ERROR);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(FilesInTarget(), 0u);
}

TEST_F(SetupExtract, OnlyTheFirst65520DirectoryBytesAreRead) {
  // 300 entries of 5 + 250 bytes: 76500 bytes of directory; 256 entries fit in 65520 bytes
  // (65280), the 257th starts inside but does not fit.
  std::string files;
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d", i);
    if (i) files += ",";
    files += R"({"name":")" + std::string(name) + std::string(247, 'n') + R"(","data":")" + Hex(name) + R"("})";
  }
  std::string dat = Write(R"({"files":[)" + files + "]}");
  std::vector<TSetupEntry> entries;
  std::string error;
  ASSERT_TRUE(ReadSetupDirectory(dat, entries, &error)) << error;
  EXPECT_EQ(entries.size(), 256u);
  ASSERT_EQ(ExtractSetupData(target, dat, {}, &error), SETUP_OK) << error;
  EXPECT_EQ(ReadFile(target + "/255" + std::string(247, 'n')), "255");
  EXPECT_FALSE(fs::exists(target + "/256" + std::string(247, 'n')));
}

TEST_F(SetupExtract, InstallCreatesTheFolderAndReports) {
  std::string dat = Write(R"({"files":[{"name":"README.TXT","data":")" + Hex("hello") + R"("}]})");
  bool failed = true;
  std::string text = InstallSetupData(root.Work() + "/deep/new/folder/", dat, {}, &failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(text, "The Brastin has been installed successfully. Please look at the file README.TXT for additional instructions.");
  EXPECT_EQ(ReadFile(root.Work() + "/deep/new/folder/README.TXT"), "hello");

  // A folder that cannot be created: a file stands in its way.
  WriteFile(root.Work() + "/blocker", "x");
  text = InstallSetupData(root.Work() + "/blocker/sub", dat, {}, &failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(text, "The Brastin failed to install correctly.");

  // A truncated file is never "installed successfully".
  dat = Write(R"({"files":[{"name":"A.TXT","data":"41","size":1000}]})");
  text = InstallSetupData(root.Work() + "/t2", dat, {}, &failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(text, "The Brastin failed to install correctly.");
}

TEST_F(SetupExtract, CommandLineProgram) {
  std::string dat = Write(R"({"files":[{"name":"README.TXT","data":")" + Hex("from the program") + R"("}]})");
  std::string program = std::string(TEST_BINARY_DIR) + "/datsetup";
  int status = -1;
  std::string out = RunCommand(program + " " + root.Work() + "/cli " + dat + " 2>/dev/null", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("installed successfully"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(root.Work() + "/cli/README.TXT"), "from the program");

  dat = Write(R"({"files":[{"name":"../escape.txt","data":"41"}]})");
  out = RunCommand(program + " " + root.Work() + "/cli2 " + dat + " 2>/dev/null", &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("failed to install correctly"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(root.Work() + "/escape.txt"));
}

}  // namespace
