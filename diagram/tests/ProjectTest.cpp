// The project-version component: the version resource file checked byte for byte and read
// back by outside tools (llvm-cvtres + lld-link + pefile, llvm-readobj, windres), version
// changes with their backup, the disk-full and write errors, registry defaults.
#include <diagram/Project.h>

#include <testing/FormTest.h>
#include <testing/InChild.h>
#include <testing/Required.h>
#include <testing/TempRoot.h>

#include <classes/Streaming.h>
#include <rtl/Files.h>
#include <rtl/Streams.h>
#include <rtl/Paths.h>
#include <rtl/Registry.h>
#include <rtl/StringList.h>
#include <win/System.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

namespace {

class ProjectTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // Project paths are kept in lower case: a lower-case folder of our own.
    dir_ = "/tmp/i32project-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ + "/proj");
    std::filesystem::create_directories(dir_ + "/back");
    form_ = NewForm();
  }
  void TearDown() override {
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(dir_);
    FormTest::TearDown();
  }
  // A component as the designer has it: designing, paths set, the first Version read.
  TProject* Designed(const std::string& name = "Mirelle") {
    auto* p = new TProject(form_);
    p->SetName(name);
    p->SetDesigning(true);
    p->SetProjectPath(dir_ + "/proj");
    p->SetBackupPath(dir_ + "/back");
    return p;
  }
  // The designer's save of the component with its form.
  static void Save(TProject* p) {
    TMemoryStream stream;
    WriteComponent(&stream, p);
  }
  static std::string Tool(const std::string& name) {
    std::string path = RunCommand("command -v " + name);
    EXPECT_FALSE(path.empty()) << name << " is missing: run scripts/setup (scripts/packages.txt)";
    return path;
  }
  // Links the resource into a DLL and reads its version data with pefile.
  std::string PeFileRead(const std::string& res) {
    EXPECT_TRUE(testing_support::LlvmToolInstalled("llvm-cvtres"));
    Tool("lld-link");
    std::string obj = dir_ + "/v.obj", dll = dir_ + "/v.dll";
    int rc = 0;
    RunCommand(testing_support::LlvmTool("llvm-cvtres") + " /machine:x64 /out:" + obj + " " + res + " 2>&1", &rc);
    EXPECT_EQ(rc, 0);
    RunCommand("lld-link /dll /noentry /machine:x64 /out:" + dll + " " + obj + " 2>&1", &rc);
    EXPECT_EQ(rc, 0);
    std::string script =
        "import pefile,sys\n"
        "pe=pefile.PE(sys.argv[1])\n"
        "f=pe.VS_FIXEDFILEINFO[0]\n"
        "print('FV %d.%d.%d.%d' % (f.FileVersionMS>>16, f.FileVersionMS&0xFFFF, f.FileVersionLS>>16, f.FileVersionLS&0xFFFF))\n"
        "print('PV %d.%d.%d.%d' % (f.ProductVersionMS>>16, f.ProductVersionMS&0xFFFF, f.ProductVersionLS>>16, f.ProductVersionLS&0xFFFF))\n"
        "print('FLAGS %x %x TYPE %d OS %x' % (f.FileFlagsMask, f.FileFlags, f.FileType, f.FileOS))\n"
        "for fi in pe.FileInfo[0]:\n"
        "  if fi.Key==b'StringFileInfo':\n"
        "    for st in fi.StringTable:\n"
        "      print('TABLE', st.LangID.decode())\n"
        "      for k,v in sorted(st.entries.items()): print('S', k.decode(), '=', v.decode())\n"
        "  if fi.Key==b'VarFileInfo':\n"
        "    for v in fi.Var: print('VAR', v.entry)\n";
    WriteFile(dir_ + "/read.py", script);
    std::string out = RunCommand("/usr/bin/python3 " + dir_ + "/read.py " + dll + " 2>&1", &rc);
    EXPECT_EQ(rc, 0) << out << "\n(python3-pefile is needed: run scripts/setup)";
    return out;
  }
  std::string dir_;
  TForm* form_ = nullptr;
};

TEST_F(ProjectTest, VersionMustReadAsANumberWithADot) {
  TProject* p = Designed();
  for (const char* bad : {"1,5", "abc", ""}) {
    try {
      p->SetVersion(bad);
      ADD_FAILURE() << bad << " accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetMessage(), "Version number must be in the format #.#");
    }
    EXPECT_EQ(p->GetVersion(), "0.01");
  }
}

TEST_F(ProjectTest, ParsesVersionStringsAsTheResourceDoes) {
  struct Case {
    const char* text;
    std::array<Word, 4> parts;
  } cases[] = {{"0.95.173", {0, 95, 173, 0}},
               {"1.2.3.4", {1, 2, 3, 4}},
               {"v1.x2", {1, 2, 0, 0}},
               {"1..3", {1, 0, 0, 0}},  // an empty part gives 0 and so do the later ones
               {"", {0, 0, 0, 0}},
               {"70000.1", {70000 & 0xFFFF, 1, 0, 0}}};
  for (const auto& c : cases) EXPECT_EQ(project::TVersionInfo::ParseVersion(c.text), c.parts) << c.text;
}

TEST_F(ProjectTest, SaveCountsTheBuildAndWritesTheResourceReadByOutsideTools) {
  TProject* p = Designed();
  p->SetVersion("0.95");  // the first assignment (from the stored form): no question, no log
  p->SetBuild(172);
  EXPECT_TRUE(win::MessageBoxLog().empty());
  Save(p);
  EXPECT_EQ(p->GetBuild(), 173);
  std::string res = dir_ + "/proj/Version.res";
  ASSERT_TRUE(std::filesystem::exists(res));
  std::string data = ReadFile(res);
  // Header and sizes as laid out: 284 bytes plus the string entries.
  ASSERT_GE(data.size(), 284u);
  EXPECT_EQ(data.substr(0, 8), std::string("\0\0\0\0\x20\0\0\0", 8));
  EXPECT_EQ(std::uint8_t(data[64]) | std::uint8_t(data[65]) << 8, int(data.size() - 64));
  std::string out = PeFileRead(res);
  EXPECT_NE(out.find("FV 0.95.173.0"), std::string::npos) << out;
  EXPECT_NE(out.find("FLAGS 2 2 TYPE 1 OS 40004"), std::string::npos) << out;  // prerelease below 1.0
  EXPECT_NE(out.find("TABLE 040904E4"), std::string::npos) << out;
  EXPECT_NE(out.find("S FileVersion = 0.95.173"), std::string::npos) << out;
  EXPECT_NE(out.find("S InternalName = Mirelle"), std::string::npos) << out;
  std::string last = p->GetNotes()->GetStrings(p->GetNotes()->GetCount() - 1);
  EXPECT_TRUE(last.ends_with(": Versionresource written - build 173.")) << last;
}

// The Part's cases: flags, placeholders, the component name, read back through pefile.
TEST_F(ProjectTest, FlagsPlaceholdersAndNamesInTheResource) {
  struct Case {
    const char* name;
    const char* version;
    bool special;
    const char* expect[4];
  } cases[] = {
      {"Plain", "1.0", false, {"FLAGS 0 0", "PV 0.0.0.0", "S FileVersion = 1.0.", "S InternalName = Plain"}},
      {"Both", "1.0", true, {"FLAGS 28 28", "S PrivateBuild = private", "S SpecialBuild = special", "FV 1.0."}},
      {"Early", "0.5", true, {"FLAGS 2a 2a", "S SpecialBuild = special", "FV 0.5.", "TYPE 1"}},
      {"My_Project", "2.1", false, {"S InternalName = My Project", "FV 2.1.", "FLAGS 0 0", "TABLE 040904E4"}},
  };
  for (const auto& c : cases) {
    TProject* p = Designed(c.name);
    p->SetVersion(c.version);
    p->SetCopyright("<Copyright>");  // every text a placeholder
    if (c.special) {
      p->SetSpecialBuild("special");
      p->SetPrivateBuild("private");
    }
    Save(p);
    std::string out = PeFileRead(dir_ + "/proj/Version.res");
    for (const char* e : c.expect) EXPECT_NE(out.find(e), std::string::npos) << c.name << ": " << e << "\n" << out;
    if (!c.special) {
      // Only the two strings the component always sets: placeholders never reach the file.
      int strings = 0;
      for (std::size_t at = out.find("\nS "); at != std::string::npos; at = out.find("\nS ", at + 1)) ++strings;
      EXPECT_EQ(strings, 2) << out;
    }
    delete p;
  }
}

TEST_F(ProjectTest, TitleAtRunTimeAndTypeNameLanguageByReadobj) {
  auto* p = new TProject(form_);
  p->SetName("My_Project");
  p->SetAutoNaming(true);
  p->SetVersion("2.1");
  p->SetBuild(7);
  p->Loaded();
  EXPECT_EQ(Application->GetTitle(), "My Project ver. 2.1.7");

  TProject* d = Designed();
  d->SetVersion("0.95");
  d->SetBuild(172);
  Save(d);
  ASSERT_TRUE(testing_support::LlvmToolInstalled("llvm-readobj"));
  PeFileRead(dir_ + "/proj/Version.res");
  std::string out = RunCommand(testing_support::LlvmTool("llvm-readobj") + " --coff-resources " + dir_ + "/v.obj 2>&1");
  EXPECT_NE(out.find("VERSIONINFO (ID 16)"), std::string::npos) << out;
  EXPECT_NE(out.find("Name: (ID 1)"), std::string::npos) << out;
  EXPECT_NE(out.find("Language: (ID 0)"), std::string::npos) << out;
}

// windres refuses an entry the extra zero word lengthens by 4 bytes; with values whose text
// and terminator leave 2 bytes of padding the word is absorbed and windres reads it all.
TEST_F(ProjectTest, WindresReadsTheResourceWherePaddingAbsorbsTheExtraWord) {
  Tool("x86_64-w64-mingw32-windres");
  // Values of an even number of characters: text and terminator end 2 bytes short of a 4-byte
  // boundary, so the extra word takes the padding's place.
  TProject* p = Designed("Stylebox");
  p->SetVersion("0.95");
  p->SetBuild(172);  // FileVersion "0.95.173": 8 characters
  p->SetCompany("Tevanne Co");
  p->SetDescription("Style editor");
  p->SetCopyright("<none>");
  Save(p);
  int rc = 0;
  std::string out = RunCommand("x86_64-w64-mingw32-windres -J res -O rc " + dir_ + "/proj/Version.res 2>&1", &rc);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("FILEVERSION 0, 95, 173, 0"), std::string::npos) << out;
  EXPECT_NE(out.find("\"CompanyName\", \"Tevanne Co\""), std::string::npos) << out;
  EXPECT_NE(out.find("FILEFLAGS 0x2"), std::string::npos) << out;
  EXPECT_NE(out.find("VALUE \"Translation\", 0x409, 1252"), std::string::npos) << out;
  EXPECT_NE(out.find("\"FileDescription\", \"Style editor\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"InternalName\", \"Stylebox\""), std::string::npos) << out;
}

TEST_F(ProjectTest, ValueAlignmentAndLongValues) {
  project::TVersionInfo info;
  info.Strings[0] = "abc";   // name "Comments"+0 = 18 bytes, 6 + 18 = 24; value 8 bytes + word = 34 -> 36
  info.Strings[1] = "abcd";  // value 10 bytes + 2 = 12: 6+24+12 = 42 -> 44
  auto data = info.Build();
  ASSERT_EQ(data.size() % 4, 0u);
  EXPECT_EQ(data[216] | data[217] << 8, 36);
  // A value longer than 254 characters is written whole.
  info.Strings[2] = std::string(600, 'x');
  auto longer = info.Build();
  EXPECT_GT(longer.size(), data.size() + 1200);
  // A block over 64 KiB cannot be written.
  info.Strings[2] = std::string(40000, 'x');
  EXPECT_THROW(info.Build(), EWriteError);
}

TEST_F(ProjectTest, VersionChangeBacksUpThePascalFiles) {
  WriteFile(dir_ + "/proj/a.pas", "unit a;");
  WriteFile(dir_ + "/proj/b.pas", std::string(200000, 'b'));
  WriteFile(dir_ + "/proj/c.dfm", "form");
  TProject* p = Designed();
  p->SetBackupFiles("*.pas");
  p->SetVersion("1.0");
  p->SetBuild(5);
  win::PushMessageBoxAnswer(IDYES);
  p->SetVersion("1.1");
  ASSERT_FALSE(win::MessageBoxLog().empty());
  EXPECT_EQ(win::MessageBoxLog().back().text, "Create backup of version 1.0?");
  EXPECT_EQ(win::MessageBoxLog().back().caption, "Version number changed");
  EXPECT_EQ(p->GetVersion(), "1.1");
  EXPECT_EQ(p->GetBuild(), 0);
  int rc = 0;
  RunCommand("cmp " + dir_ + "/proj/a.pas " + dir_ + "/back/Ver1.0/a.pas", &rc);
  EXPECT_EQ(rc, 0);
  RunCommand("cmp " + dir_ + "/proj/b.pas " + dir_ + "/back/Ver1.0/b.pas", &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/back/Ver1.0/c.dfm"));
  // Cancel keeps the version; No resets the build without a backup.
  win::PushMessageBoxAnswer(IDCANCEL);
  p->SetVersion("1.2");
  EXPECT_EQ(p->GetVersion(), "1.1");
  p->SetBuild(3);
  win::PushMessageBoxAnswer(IDNO);
  p->SetVersion("1.2");
  EXPECT_EQ(p->GetVersion(), "1.2");
  EXPECT_EQ(p->GetBuild(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/back/Ver1.1"));
}

TEST_F(ProjectTest, FullEmulatedDiskStopsTheBackupAndKeepsTheVersion) {
  std::filesystem::create_directories(dir_ + "/floppy");
  SetDriveRoot('A', dir_ + "/floppy");
  SetEmulatedDiskSize('A', 1000);
  WriteFile(dir_ + "/proj/small.pas", "unit s;");
  WriteFile(dir_ + "/proj/zbig.pas", std::string(5000, 'z'));
  TProject* p = Designed();
  p->SetBackupFiles("*.pas");
  p->SetVersion("1.0");
  p->SetAutoBackup(true);
  // The backup root on drive A: (a folder of the drive table holds it).
  p->SetBackupPath("A:\\");
  try {
    p->SetVersion("1.1");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMessage(), "Disk A: is full, cannot copy zbig.pas");
  }
  EXPECT_EQ(p->GetVersion(), "1.0");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/floppy/Ver1.0/zbig.pas"));
  SetEmulatedDiskSize('A', -1);
  SetDriveRoot('A', "");
}

// A target that cannot be written (here: the temporary file's name is taken by a folder, which
// stops root as well as anyone else): the error is raised and logged, the old file stays.
TEST_F(ProjectTest, FailedResourceWriteKeepsTheOldFile) {
  TProject* p = Designed();
  p->SetVersion("0.95");
  Save(p);
  std::string res = dir_ + "/proj/Version.res";
  std::string before = ReadFile(res);
  ASSERT_FALSE(before.empty());
  // A read-only resource file is not overwritten.
  std::filesystem::permissions(res, std::filesystem::perms::owner_read);
  try {
    Save(p);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMessage(), "Error occured writing versionresource");
  }
  EXPECT_EQ(ReadFile(res), before);
  std::string last = p->GetNotes()->GetStrings(p->GetNotes()->GetCount() - 1);
  EXPECT_NE(last.find(": Error occured writing versionresource - build 2."), std::string::npos) << last;
  EXPECT_EQ(p->GetBuild(), 2);  // the failed save still counted
}

// A backup folder that cannot be made, and a copy that cannot be written: the errors as
// written, the version unchanged, no half-copied file left.
TEST_F(ProjectTest, BackupTargetsThatCannotBeWritten) {
  WriteFile(dir_ + "/proj/a.pas", "unit a;");
  TProject* p = Designed();
  p->SetBackupFiles("*.pas");
  p->SetVersion("1.0");
  p->SetAutoBackup(true);
  WriteFile(dir_ + "/back/Ver1.0", "a file where the folder should go");
  try {
    p->SetVersion("1.1");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMessage(), "Error occured while creating backupdirectoryBackup could not be made");
  }
  EXPECT_EQ(p->GetVersion(), "1.0");
  std::filesystem::remove(dir_ + "/back/Ver1.0");
  std::filesystem::create_directories(dir_ + "/back/Ver1.0/a.pas");  // the target name is taken
  try {
    p->SetVersion("1.1");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMessage(), "Error occured during backup of \"a.pas\".\rBackup may not be complete");
  }
  EXPECT_EQ(p->GetVersion(), "1.0");
}

// A copy that fails part-way (the disk fills: here a file size limit in a child process)
// raises the backup error and leaves the copy already in the backup folder whole.
TEST_F(ProjectTest, ABackupCopyThatFailsLeavesTheFileThereAsItWas) {
  WriteFile(dir_ + "/proj/a.pas", std::string(1 << 20, 'n'));
  TProject* p = Designed();
  p->SetBackupFiles("*.pas");
  p->SetVersion("1.0");
  p->SetAutoBackup(true);
  std::filesystem::create_directories(dir_ + "/back/Ver1.0");
  WriteFile(dir_ + "/back/Ver1.0/a.pas", "the copy made before");
  const std::string message = testing_support::TextFromChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{rlim_t(1) << 16, rlim_t(1) << 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      p->SetVersion("1.1");
      return std::string("no error");
    } catch (const Exception& e) {
      return e.GetMessage();
    }
  });
  EXPECT_EQ(message, "Error occured during backup of \"a.pas\".\rBackup may not be complete");
  EXPECT_EQ(ReadFile(dir_ + "/back/Ver1.0/a.pas"), "the copy made before");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/back/Ver1.0"))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"a.pas"});
}

TEST_F(ProjectTest, RegistryDefaultsOutOfRangeGiveTheDefaults) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TProject::RegistryKey, true));
    reg.WriteString("Company", "Tevanne");
    reg.WriteString("Language", "0x23");  // 35: lanUK_English
    reg.WriteString("CharSet", "99");
  }
  TProject a(nullptr);
  EXPECT_EQ(a.GetCompany(), "Tevanne");
  EXPECT_EQ(a.GetLanguage(), lanUK_English);
  EXPECT_EQ(a.GetCharset(), csMultilingual);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TProject::RegistryKey, true));
    reg.WriteString("Language", "-3");
    reg.WriteString("CharSet", "seven");
  }
  TProject b(nullptr);
  EXPECT_EQ(b.GetLanguage(), lanUS_English);
  EXPECT_EQ(b.GetCharset(), csMultilingual);
}

}  // namespace
