// The one save path on real files, links, pipes and devices: the target is the whole new file
// or the untouched old one, never replaced when it is no regular file, and every failure says
// why, naming the file.
#include "FilesTestSupport.h"

#include <rtl/Files.h>
#include <rtl/SaveFile.h>
#include <rtl/SettingsRoot.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The names in a folder other than the ones given.
std::vector<std::string> OtherNames(const std::string& folder, std::initializer_list<std::string> known) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) names.push_back(name);
  }
  return names;
}

// The message of the save's failure; empty when it succeeded.
std::string SaveError(const std::string& path, const std::string& data) {
  try {
    SaveFileWhole(path, data, TSaveName::System);
    return "";
  } catch (const ESaveError& e) {
    return e.GetMessage();
  }
}

// A process id that belonged to a process that has ended.
pid_t EndedProcess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode;
}

}  // namespace

TEST_F(TempFolderTest, SaveReplacesWholeKeepsModeAndLeavesNoTemporary) {
  const std::string file = Path("unit.pas");
  SaveFileWhole(file, "first", TSaveName::System);
  EXPECT_EQ(ReadFile(file), "first");
  ::chmod(file.c_str(), 0640);
  ASSERT_EQ(FileSetAttr(file, faArchive | faHidden), 0);
  SaveFileWhole(file, std::string(300000, 'x'), TSaveName::System);
  EXPECT_EQ(ReadFile(file), std::string(300000, 'x'));
  EXPECT_EQ(ModeOf(file) & 07777, 0640u);
  EXPECT_EQ(FileGetAttr(file) & faHidden, faHidden);  // the stored attributes travel along
  EXPECT_TRUE(OtherNames(dir_, {"unit.pas"}).empty());
  // A platform name maps like every other path.
  SaveFileWhole(file, "", TSaveName::Platform);
  EXPECT_EQ(ReadFile(file), "");
}

TEST_F(TempFolderTest, RefusedSavesNameFileAndCauseAndChangeNothing) {
  WriteFile(Path("locked.txt"), "old");
  ::chmod(Path("locked.txt").c_str(), 0444);
  fs::create_directories(Path("folder"));
  ::mkfifo(Path("pipe").c_str(), 0644);
  struct Case {
    std::string path, cause;
  } cases[] = {
      {Path("locked.txt"), "read-only file"},
      {Path("folder"), "is a folder"},
      {Path("no/such/folder/x.txt"), "No such file or directory"},
      {Path("pipe"), "no program reads from the pipe"},
      {"/dev/full", "disk full"},
  };
  for (const Case& c : cases) {
    const std::string message = SaveError(c.path, "new");
    EXPECT_EQ(message, "Cannot save " + c.path + ": " + c.cause);
  }
  EXPECT_EQ(ReadFile(Path("locked.txt")), "old");
  EXPECT_TRUE(S_ISFIFO(ModeOf(Path("pipe"))));
  EXPECT_TRUE(S_ISCHR(ModeOf("/dev/full")));
  EXPECT_TRUE(OtherNames(dir_, {"locked.txt", "folder", "pipe"}).empty());
}

TEST_F(TempFolderTest, DevicesAndPipesAreWrittenThroughNeverReplaced) {
  TSaveStream toNull("/dev/null", TSaveName::System);
  EXPECT_TRUE(toNull.GetWritesThrough());
  toNull.WriteBuffer("abc", 3);
  toNull.Commit();
  EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));

  const std::string pipe = Path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  SaveFileWhole(pipe, "through the pipe", TSaveName::System);
  char buffer[64] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 16);
  EXPECT_STREQ(buffer, "through the pipe");
  ::close(reader);
  EXPECT_TRUE(S_ISFIFO(ModeOf(pipe)));
}

TEST_F(TempFolderTest, ALinkIsReplacedAndWhatItPointsAtIsKept) {
  WriteFile(Path("elsewhere.txt"), "keep");
  fs::create_symlink(Path("elsewhere.txt"), Path("link.txt"));
  SaveFileWhole(Path("link.txt"), "new", TSaveName::System);
  EXPECT_FALSE(fs::is_symlink(Path("link.txt")));
  EXPECT_EQ(ReadFile(Path("link.txt")), "new");
  EXPECT_EQ(ReadFile(Path("elsewhere.txt")), "keep");
}

TEST_F(TempFolderTest, AStreamWithoutCommitLeavesTheTargetAsItWas) {
  const std::string file = Path("form.dfm");
  WriteFile(file, "old form");
  {
    TSaveStream stream(file, TSaveName::System);
    stream.WriteBuffer("new, but never committed", 24);
  }
  EXPECT_EQ(ReadFile(file), "old form");
  EXPECT_TRUE(OtherNames(dir_, {"form.dfm"}).empty());
  // A writer that goes back to patch a size, and reads what it wrote.
  {
    TSaveStream stream(file, TSaveName::System);
    stream.WriteBuffer("size=??;body", 12);
    stream.SetPosition(5);
    stream.WriteBuffer("12", 2);
    stream.SetPosition(0);
    char head[4] = {};
    stream.ReadBuffer(head, 4);
    EXPECT_EQ(std::string(head, 4), "size");
    stream.Commit();
    stream.Commit();  // a second call does nothing
  }
  EXPECT_EQ(ReadFile(file), "size=12;body");
}

TEST_F(TempFolderTest, LeftoversOfEndedWritersAreRemovedByTheNextSave) {
  const std::string file = Path("notes.txt");
  WriteFile(file, "old");
  const std::string ended = "." + std::string("notes.txt.") + std::to_string(EndedProcess()) + "-7.saving";
  const std::string running = ".notes.txt.1-3.saving";  // process 1 runs as long as the machine
  const std::string other = ".other.txt." + std::to_string(EndedProcess()) + "-1.saving";
  for (const std::string& name : {ended, running, other}) WriteFile(Path(name), "half");
  SaveFileWhole(file, "new", TSaveName::System);
  EXPECT_FALSE(fs::exists(Path(ended)));
  EXPECT_TRUE(fs::exists(Path(running)));
  EXPECT_TRUE(fs::exists(Path(other)));  // another target's: left to that target's next save
  EXPECT_EQ(ReadFile(file), "new");
}

TEST_F(TempFolderTest, LongAndNonAsciiNamesAreSaved) {
  std::string accents;
  for (int i = 0; i < 125; ++i) accents += "\xC3\xA9";  // 250 bytes of two-byte characters
  for (const std::string& name : {std::string(255, 'n'), std::string("caf\xC3\xA9.dct"), accents}) {
    SCOPED_TRACE(name.size());
    const std::string file = dir_ + "/" + name;
    SaveFileWhole(file, "words", TSaveName::System);
    SaveFileWhole(file, "more words", TSaveName::System);
    EXPECT_EQ(ReadFile(file), "more words");
    EXPECT_TRUE(OtherNames(dir_, {name}).empty());
    fs::remove(file);
  }
}

TEST_F(TempFolderTest, SettingsFilesGoThroughTheSavePath) {
  std::string error;
  EXPECT_FALSE(rtl::detail::WriteFileAtomically("/dev/full", "x", &error));
  EXPECT_EQ(error, "disk full");
  EXPECT_FALSE(rtl::detail::WriteFileAtomically(dir_, "x", &error));
  EXPECT_EQ(error, "is a folder");
}
