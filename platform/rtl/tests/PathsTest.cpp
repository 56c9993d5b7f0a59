#include "FilesTestSupport.h"

#include <rtl/Files.h>
#include <rtl/SysErrors.h>
#include <rtl/Paths.h>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

TEST(Paths, PartsOfNames) {
  struct Case {
    const char* name;
    const char* path;
    const char* dir;
    const char* file;
    const char* ext;
    const char* drive;
  } cases[] = {
      {"C:\\DATA\\X.TXT", "C:\\DATA\\", "C:\\DATA", "X.TXT", ".TXT", "C:"},
      {"C:\\X.TXT", "C:\\", "C:\\", "X.TXT", ".TXT", "C:"},
      {"C:X.TXT", "C:", "C:", "X.TXT", ".TXT", "C:"},
      {"/home/ann/notes.tar.gz", "/home/ann/", "/home/ann", "notes.tar.gz", ".gz", ""},
      {"/readme", "/", "/", "readme", "", ""},
      {"dir.d/file", "dir.d/", "dir.d", "file", "", ""},
      {"mixed/sub\\name.", "mixed/sub\\", "mixed/sub", "name.", ".", ""},
      {"\\\\server\\share\\a.b", "\\\\server\\share\\", "\\\\server\\share", "a.b", ".b", "\\\\server\\share"},
      {"plain", "", "", "plain", "", ""},
      {"", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
    EXPECT_EQ(ExtractFileDir(c.name), c.dir) << c.name;
    EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
    EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
    EXPECT_EQ(ExtractFileDrive(c.name), c.drive) << c.name;
  }
}

TEST(Paths, ChangeFileExtAndTrailingSeparators) {
  struct Case {
    const char* name;
    const char* ext;
    const char* result;
  } cases[] = {
      {"a.txt", ".bak", "a.bak"},   {"a", ".bak", "a.bak"},         {"dir.d/a", ".x", "dir.d/a.x"},
      {"a.b.c", "", "a.b"},         {"C:\\D.IR\\F", ".TXT", "C:\\D.IR\\F.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChangeFileExt(c.name, c.ext), c.result) << c.name;

  struct Trail {
    const char* in;
    const char* included;
    const char* excluded;
  } trails[] = {
      {"/tmp", "/tmp/", "/tmp"}, {"/tmp/", "/tmp/", "/tmp"}, {"C:\\DATA\\", "C:\\DATA\\", "C:\\DATA"},
      {"/", "/", "/"},           {"C:\\", "C:\\", "C:\\"},   {"", "/", ""},
  };
  for (const Trail& t : trails) {
    EXPECT_EQ(IncludeTrailingBackslash(t.in), t.included) << t.in;
    EXPECT_EQ(ExcludeTrailingBackslash(t.in), t.excluded) << t.in;
  }
  EXPECT_TRUE(IsPathDelimiter("a\\b", 2));
  EXPECT_FALSE(IsPathDelimiter("a\\b", 3));
  EXPECT_FALSE(IsPathDelimiter("a", 0));
}

TEST_F(TempFolderTest, ExpandFileNameResolvesDotsAndTheCurrentFolder) {
  std::string old = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(dir_));
  struct Case {
    std::string name;
    std::string full;
  } cases[] = {
      {"c:\\a\\..\\b\\.\\x.txt", "C:/b/x.txt"},
      {"D:\\..\\..\\x", "D:/x"},
      {"/usr//lib/../bin/", "/usr/bin/"},
      {"sub\\file.txt", dir_ + "/sub/file.txt"},
      {"../x", root_ + "/x"},
      {".", dir_},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandFileName(c.name), c.full) << c.name;
  EXPECT_EQ(GetCurrentDir(), dir_);
  EXPECT_FALSE(SetCurrentDir(Path("missing")));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  ASSERT_TRUE(SetCurrentDir(old));
}

TEST_F(TempFolderTest, DriveLettersMapThroughTheOneTable) {
  // Default: the letter's folder under the settings root, created on first use.
  EXPECT_EQ(ToSystemPath("C:\\DATA\\X.TXT"), settings_ + "/c/DATA/X.TXT");
  EXPECT_TRUE(std::filesystem::is_directory(settings_ + "/c"));
  EXPECT_EQ(GetDriveRoot('c'), settings_ + "/c");
  // ".." cannot climb out of the drive's folder.
  EXPECT_EQ(ToSystemPath("C:\\..\\..\\etc\\passwd"), settings_ + "/c/etc/passwd");
  EXPECT_EQ(ToSystemPath("C:\\A\\.\\B\\..\\X"), settings_ + "/c/A/X");
  EXPECT_EQ(ToSystemPath("C:"), settings_ + "/c/");

  // The "drives" file, with a relative entry counted from the settings root.
  WriteFile(settings_ + "/drives", "; drive table\nD=" + root_ + "/ddrive/\ne: = elsewhere\nbad line\n");
  EXPECT_EQ(ToSystemPath("d:\\x"), root_ + "/ddrive/x");
  EXPECT_EQ(ToSystemPath("E:/y"), settings_ + "/elsewhere/y");

  // The environment wins over the file, an override over both.
  ::setenv("COLLECTION_DRIVE_D", (root_ + "/fromenv").c_str(), 1);
  EXPECT_EQ(ToSystemPath("D:\\x"), root_ + "/fromenv/x");
  SetDriveRoot('D', root_ + "\\override");
  EXPECT_EQ(ToSystemPath("D:x"), root_ + "/override/x");
  SetDriveRoot('D', "");
  ::unsetenv("COLLECTION_DRIVE_D");
  EXPECT_EQ(ToSystemPath("D:\\"), root_ + "/ddrive/");
  EXPECT_EQ(GetDriveRoot('1'), "");

  // A drive mapped to "/" gives plain Linux paths.
  SetDriveRoot('Z', "/");
  EXPECT_EQ(ToSystemPath("Z:\\tmp\\a"), "/tmp/a");
  SetDriveRoot('Z', "");
}

// Without a settings root (a user who set up nothing), C: is the home folder, unless the
// environment or the drives file names a folder for it; other drives stay under the root.
TEST_F(TempFolderTest, DriveCIsTheHomeFolderWhenNoSettingsRootIsGiven) {
  struct SavedVariable {
    std::string name, value;
    bool was;
    explicit SavedVariable(const char* n) : name(n) {
      const char* v = std::getenv(n);
      was = v != nullptr;
      if (v) value = v;
    }
    ~SavedVariable() {
      if (was) ::setenv(name.c_str(), value.c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  } root("COLLECTION_SETTINGS_ROOT"), xdg("XDG_CONFIG_HOME"), home("HOME"), driveC("COLLECTION_DRIVE_C");
  const std::string config = dir_ + "/config", userHome = dir_ + "/home/ann";
  std::filesystem::create_directories(userHome);
  ::unsetenv("COLLECTION_SETTINGS_ROOT");
  ::unsetenv("COLLECTION_DRIVE_C");
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("HOME", userHome.c_str(), 1);
  ResetDriveMap();
  EXPECT_EQ(ToSystemPath("C:\\notes.txt"), userHome + "/notes.txt");
  EXPECT_EQ(ToSystemPath("D:\\x"), config + "/collection/d/x");
  // A drive table entry or the environment still decide.
  WriteFile(config + "/collection/drives", "C=" + dir_ + "/cdrive\n");
  EXPECT_EQ(ToSystemPath("C:\\x"), dir_ + "/cdrive/x");
  ::setenv("COLLECTION_DRIVE_C", (dir_ + "/fromenv").c_str(), 1);
  EXPECT_EQ(ToSystemPath("C:\\x"), dir_ + "/fromenv/x");
  // With a settings root given, nothing changes: C: is a folder under it.
  ::unsetenv("COLLECTION_DRIVE_C");
  const std::string given = dir_ + "/given";
  ::setenv("COLLECTION_SETTINGS_ROOT", given.c_str(), 1);
  ResetDriveMap();
  EXPECT_EQ(ToSystemPath("C:\\x"), given + "/c/x");
  ResetDriveMap();
}

TEST_F(TempFolderTest, NamesAreFoundWithoutRegardToCaseAndConvertedToUtf8) {
  std::filesystem::create_directories(dir_ + "/Data/Sub");
  WriteFile(dir_ + "/Data/Sub/Readme.txt", "x");
  WriteFile(dir_ + "/Data/Sub/M\xC3\xA4rz.txt", "m");  // "März" in UTF-8 on disk
  EXPECT_EQ(ToSystemPath(dir_ + "\\DATA\\sub\\README.TXT"), dir_ + "/Data/Sub/Readme.txt");
  EXPECT_EQ(ToSystemPath(dir_ + "/data/SUB/m\xC4rz.TXT"), dir_ + "/Data/Sub/M\xC3\xA4rz.txt");
  EXPECT_TRUE(FileExists(dir_ + "\\data\\sub\\m\xE4rz.txt"));
  // A part that does not exist keeps its spelling, and so does everything behind it.
  EXPECT_EQ(ToSystemPath(dir_ + "/DATA/New/FILE.TXT"), dir_ + "/Data/New/FILE.TXT");
  // An exact spelling wins over another case.
  WriteFile(dir_ + "/Data/Sub/README.TXT", "y");
  EXPECT_EQ(ToSystemPath(dir_ + "/Data/Sub/README.TXT"), dir_ + "/Data/Sub/README.TXT");
  EXPECT_EQ(FromSystemPath("M\xC3\xA4rz"), "M\xE4rz");
}

TEST_F(TempFolderTest, ANameLookedForInVainIsFoundOnceItExists) {
  std::filesystem::create_directories(dir_ + "/Out");
  struct Step {
    const char* made;      // created on disk, outside the run-time library, before the lookup
    const char* asked;
    const char* expected;  // below dir_/Out
  } steps[] = {
      {nullptr, "NEW.TXT", "NEW.TXT"},    // nothing there: kept as spelt
      {nullptr, "NEW.TXT", "NEW.TXT"},    // asked again at once
      {"new.txt", "NEW.TXT", "new.txt"},  // made meanwhile in another case: found
      {nullptr, "OTHER.TXT", "OTHER.TXT"},
      {"Other.txt", "other.TXT", "Other.txt"},
  };
  for (const Step& s : steps) {
    if (s.made) WriteFile(dir_ + "/Out/" + s.made, "");
    EXPECT_EQ(ToSystemPath(dir_ + "/Out/" + s.asked), dir_ + "/Out/" + s.expected) << s.asked;
  }
  // Lower- and upper-case forms of 1252 letters: same length in UTF-8, so still found.
  WriteFile(dir_ + "/Out/\xC5\x92uvre \xC5\xBE.txt", "");  // "Œuvre ž.txt"
  EXPECT_EQ(ToSystemPath(dir_ + "/Out/\x9Cuvre \x8E.TXT"), dir_ + "/Out/\xC5\x92uvre \xC5\xBE.txt");
}

namespace {

// A folder of `entries` files whose times lie in the past.
void MakeFolder(const std::string& folder, int entries) {
  std::filesystem::create_directories(folder);
  for (int i = 0; i < entries; ++i) WriteFile(folder + "/filler" + std::to_string(i) + ".dat", "");
  const timespec past[2] = {{978307200, 0}, {978307200, 0}};  // 2001
  ::utimensat(AT_FDCWD, folder.c_str(), past, 0);
}

timespec ChangeTime(const std::string& folder) {
  struct stat st {};
  ::stat(folder.c_str(), &st);
  return st.st_mtim;
}

// Runs f in another process and waits for it.
void InAnotherProcess(const std::function<void()>& f) {
  pid_t child = ::fork();
  if (child == 0) {
    f();
    _exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
}

// Another process changes the folder, and its change time is put back as it was, as a change
// within the same step of the file system's clock leaves it.
void ChangedElsewhereWithinOneStep(const std::string& folder, const std::function<void()>& change) {
  const timespec before = ChangeTime(folder);
  InAnotherProcess(change);
  const timespec times[2] = {before, before};
  ::utimensat(AT_FDCWD, folder.c_str(), times, 0);
}

// The names of a folder equal to name without regard to case.
int Spellings(const std::string& folder, const std::string& name) {
  int found = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (strcasecmp(e.path().filename().c_str(), name.c_str()) == 0) ++found;
  return found;
}

}  // namespace

// Another process makes, renames or removes a file just after a name was looked for in vain:
// the next look-up sees it by any spelling, in a small folder (read at each look-up) and in a
// large one (whose listing is kept), however the folder's change time looks.
TEST_F(TempFolderTest, AFileOfAnotherProcessIsFoundByItsOtherSpelling) {
  struct Case {
    const char* what;
    int entries;
  } cases[] = {{"small folder", 3}, {"large folder", 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir_ + "/" + std::to_string(c.entries);
    MakeFolder(folder, c.entries);
    const std::string asked = folder + "/Report.TXT";
    EXPECT_EQ(ToSystemPath(asked), asked);
    ChangedElsewhereWithinOneStep(folder, [&] { ::close(::open((folder + "/REPORT.txt").c_str(), O_CREAT | O_WRONLY, 0644)); });
    EXPECT_EQ(ToSystemPath(asked), folder + "/REPORT.txt");
    EXPECT_TRUE(FileExists(folder + "/report.TXT"));
    ChangedElsewhereWithinOneStep(folder, [&] { ::rename((folder + "/REPORT.txt").c_str(), (folder + "/rePort.txt").c_str()); });
    EXPECT_EQ(ToSystemPath(asked), folder + "/rePort.txt");
    ChangedElsewhereWithinOneStep(folder, [&] { ::unlink((folder + "/rePort.txt").c_str()); });
    EXPECT_EQ(ToSystemPath(asked), asked);
    EXPECT_FALSE(FileExists(asked));
  }
}

// Names that differ only in case, made one after the other by two threads or two processes
// into one folder, end as one file (the second opens the first one's file).
TEST_F(TempFolderTest, NamesDifferingInCaseMadeOneAfterTheOtherMakeOneFile) {
  struct Case {
    const char* what;
    int entries;
    bool processes;
  } cases[] = {{"threads, small folder", 3, false},
               {"threads, large folder", 300, false},
               {"processes, small folder", 3, true},
               {"processes, large folder", 300, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir_ + "/made-" + std::to_string(c.entries) + (c.processes ? "p" : "t");
    MakeFolder(folder, c.entries);
    EXPECT_FALSE(FileExists(folder + "/DATA.BIN"));  // looked for in vain first
    auto first = [&] {
      int fd = FileCreate(folder + "/Data.Bin");
      FileWrite(fd, "first", 5);
      FileClose(fd);
    };
    if (c.processes) {
      ChangedElsewhereWithinOneStep(folder, first);
    } else {
      std::thread(first).join();
    }
    std::thread([&] {
      int fd = FileOpen(folder + "/DATA.BIN", fmOpenReadWrite);
      ASSERT_GE(fd, 0);
      char text[6] = {};
      EXPECT_EQ(FileRead(fd, text, 5), 5);
      EXPECT_STREQ(text, "first");
      FileClose(fd);
      fd = FileCreate(folder + "/data.bin");
      FileClose(fd);
    }).join();
    EXPECT_EQ(Spellings(folder, "data.bin"), 1);
    EXPECT_TRUE(std::filesystem::exists(folder + "/Data.Bin"));
  }
}

TEST_F(TempFolderTest, CommandLineAndProgramPaths) {
  std::string exe = RunCommand("readlink /proc/" + std::to_string(::getpid()) + "/exe");
  EXPECT_EQ(ParamStr(0), exe);
  EXPECT_EQ(GetProgramFileName(), exe);
  EXPECT_EQ(GetModuleFileNameOf(nullptr), exe);
  std::string library = GetModuleFileNameOf(reinterpret_cast<const void*>(&ParamCount));
  EXPECT_EQ(ExtractFileName(library), "librtl.so");
  EXPECT_EQ(ParamStr(ParamCount() + 1), "");
  EXPECT_EQ(ParamStr(-1), "");

  char arg0[] = "prog", arg1[] = "--x", arg2[] = "M\xC3\xA4rz";
  char* argv[] = {arg0, arg1, arg2, nullptr};
  SetCommandLine(3, argv);
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(1), "--x");
  EXPECT_EQ(ParamStr(2), "M\xE4rz");
  EXPECT_EQ(ParamStr(0), exe);
}

TEST_F(TempFolderTest, TemporaryFolder) {
  const char* old = std::getenv("TMPDIR");
  std::string saved = old ? old : "";
  ::setenv("TMPDIR", dir_.c_str(), 1);
  EXPECT_EQ(GetTempPath(), dir_ + "/");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(GetTempPath(), "/tmp/");
  if (old) ::setenv("TMPDIR", saved.c_str(), 1);
}
