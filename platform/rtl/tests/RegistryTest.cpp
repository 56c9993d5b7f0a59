// TRegistry and TRegIniFile over the file store: typed values and their errors, keys, the
// store surviving killed writers and concurrent processes, and damaged store files.
#include <rtl/Currency.h>
#include <rtl/Exceptions.h>
#include <rtl/Registry.h>
#include <rtl/SettingsRoot.h>
#include <rtl/StringList.h>

#include <gtest/gtest.h>
#include <testing/TempRoot.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

class RegistryTest : public ::testing::Test {
protected:
  std::string StoreFile(const char* root = "HKEY_CURRENT_USER") const { return root_ + "/registry/" + root + ".reg"; }
  // Runs f in a child process; returns its exit status.
  static int InChild(const std::function<void()>& f) {
    pid_t pid = fork();
    if (pid == 0) {
      try {
        f();
      } catch (...) {
        _exit(3);
      }
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
  }
  testing_support::TempRoot temp_{"rtl-registry"};
  const std::string& root_ = temp_.Settings();
};

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ERegistryException& e) {
    return e.GetMessage();
  }
  return "<no error>";
}

TEST_F(RegistryTest, TypedValuesRoundTripThroughAnotherProcess) {
  unsigned char bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<unsigned char>(i);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Test\\Values", true));
    reg.WriteString("Text", "M\xE4rz\ttab\\back\nline");
    reg.WriteExpandString("Path", "%HOME%\\x");
    reg.WriteInteger("Int", -123456);
    reg.WriteBool("Yes", true);
    reg.WriteFloat("Float", 3.25);
    reg.WriteCurrency("Money", Currency::FromScaled(123456789));
    reg.WriteDateTime("When", 36526.75);
    reg.WriteBinaryData("Bin", bytes, sizeof bytes);
    reg.WriteMultiString("Multi", {"a", "bc"});
    reg.WriteString("Name\twith\\odd\x01" "chars", "ok");
  }
  // A fresh process reads the file from disk.
  int status = InChild([&] {
    TRegistry reg;
    if (!reg.OpenKey("\\SOFTWARE\\test\\VALUES", false)) _exit(10);
    if (reg.ReadString("text") != "M\xE4rz\ttab\\back\nline") _exit(11);
    if (reg.ReadString("Path") != "%HOME%\\x" || reg.GetDataType("Path") != rdExpandString) _exit(12);
    if (reg.ReadInteger("Int") != -123456 || !reg.ReadBool("Yes")) _exit(13);
    if (reg.ReadFloat("Float") != 3.25 || reg.ReadCurrency("Money").Scaled() != 123456789) _exit(14);
    if (reg.ReadDateTime("When") != 36526.75 || reg.ReadDate("When") != 36526.75) _exit(15);
    unsigned char back[300] = {};
    if (reg.ReadBinaryData("Bin", back, sizeof back) != 256 || std::memcmp(back, bytes, 256) != 0) _exit(16);
    if (reg.ReadMultiString("Multi") != std::vector<std::string>{"a", "bc"}) _exit(17);
    if (reg.ReadString("Name\twith\\odd\x01" "chars") != "ok") _exit(18);
  });
  EXPECT_EQ(status, 0);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Test\\Values", false));
  struct Case {
    const char* name;
    TRegDataType type;
    Integer size;
  } cases[] = {{"Text", rdString, 19},  {"Path", rdExpandString, 9}, {"Int", rdInteger, 4},   {"Float", rdBinary, 8},
               {"Bin", rdBinary, 256}, {"Multi", rdUnknown, 6},      {"Missing", rdUnknown, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(reg.GetDataType(c.name), c.type) << c.name;
    EXPECT_EQ(reg.GetDataSize(c.name), c.size) << c.name;
  }
  EXPECT_EQ(reg.GetDataTypeCode("Multi"), REG_MULTI_SZ);
  // The store is readable text with the documented header.
  EXPECT_EQ(ReadFile(StoreFile()).rfind("COLLECTION REGISTRY 1\n", 0), 0u);
}

TEST_F(RegistryTest, WrongKindsAndMissingValuesGiveTheClassLibraryErrors) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Errors", true));
  reg.WriteString("S", "text");
  reg.WriteInteger("I", 5);
  reg.WriteBinaryData("B4", "abcd", 4);
  struct Case {
    std::function<void()> f;
    const char* message;
  } cases[] = {
      {[&] { reg.ReadInteger("S"); }, "Invalid data type for 'S'"},
      {[&] { reg.ReadString("I"); }, "Invalid data type for 'I'"},
      {[&] { reg.ReadFloat("B4"); }, "Invalid data type for 'B4'"},  // 4 bytes are no double
      {[&] { reg.ReadFloat("I"); }, "Invalid data type for 'I'"},
      {[&] { reg.ReadBool("S"); }, "Invalid data type for 'S'"},
      {[&] { char b[2]; reg.ReadBinaryData("B4", b, 2); }, "Invalid data type for 'B4'"},  // too small
      {[&] { char b[8]; reg.ReadBinaryData("S", b, 8); }, "Invalid data type for 'S'"},
      {[&] { reg.ReadInteger("Missing"); }, "Failed to get data for 'Missing'"},
      {[&] { reg.ReadFloat("Missing"); }, "Failed to get data for 'Missing'"},
      {[&] { reg.ReadMultiString("S"); }, "Invalid data type for 'S'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.f), c.message);
  // A missing string is empty and missing binary data has size 0: no error.
  EXPECT_EQ(reg.ReadString("Missing"), "");
  char b[4];
  EXPECT_EQ(reg.ReadBinaryData("Missing", b, 4), 0);

  TRegistry readOnly;
  ASSERT_TRUE(readOnly.OpenKeyReadOnly("Errors"));
  EXPECT_EQ(readOnly.ReadInteger("I"), 5);
  EXPECT_EQ(ErrorOf([&] { readOnly.WriteInteger("I", 6); }), "Failed to set data for 'I'");
  EXPECT_FALSE(readOnly.DeleteValue("I"));
  EXPECT_EQ(readOnly.ReadInteger("I"), 5);

  // A key deleted behind an open registry object cannot be written to.
  TRegistry other;
  ASSERT_TRUE(other.DeleteKey("Errors"));
  EXPECT_EQ(ErrorOf([&] { reg.WriteString("S", "x"); }), "Failed to set data for 'S'");
  EXPECT_FALSE(reg.KeyExists("\\Errors"));
}

TEST_F(RegistryTest, KeysAreCaseInsensitiveCasePreservingAndRelative) {
  TRegistry reg;
  EXPECT_EQ(reg.GetRootKey(), HKEY_CURRENT_USER);
  EXPECT_EQ(reg.GetCurrentKey(), 0u);
  EXPECT_FALSE(reg.OpenKey("Software\\Missing", false));
  ASSERT_TRUE(reg.OpenKey("\\Software\\Tevanne\\Lumbrel\\2.0", true));
  EXPECT_NE(reg.GetCurrentKey(), 0u);
  EXPECT_EQ(reg.GetCurrentPath(), "Software\\Tevanne\\Lumbrel\\2.0");
  ASSERT_TRUE(reg.OpenKey("Experts", true));  // relative to the current key
  EXPECT_EQ(reg.GetCurrentPath(), "Software\\Tevanne\\Lumbrel\\2.0\\Experts");
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\TEVANNE", false));  // keeps the stored spelling
  EXPECT_EQ(reg.GetCurrentPath(), "Software\\Tevanne");
  EXPECT_TRUE(reg.HasSubKeys());
  EXPECT_TRUE(reg.CreateKey("zeta"));
  EXPECT_TRUE(reg.CreateKey("Alpha\\Deep\\Deeper"));
  EXPECT_EQ(reg.KeyNames(), (std::vector<std::string>{"Alpha", "Lumbrel", "zeta"}));  // sorted
  TStringList list;
  reg.GetKeyNames(&list);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_TRUE(reg.KeyExists("ALPHA\\deep"));
  EXPECT_TRUE(reg.KeyExists("\\Software\\Tevanne\\Alpha"));
  EXPECT_FALSE(reg.KeyExists("Alpha\\Missing"));

  reg.WriteString("Second", "2");
  reg.WriteString("First", "1");
  reg.WriteString("SECOND", "two");  // same value, new data
  EXPECT_EQ(reg.ValueNames(), (std::vector<std::string>{"Second", "First"}));
  reg.RenameValue("first", "Third");
  EXPECT_EQ(reg.ValueNames(), (std::vector<std::string>{"Second", "Third"}));
  reg.RenameValue("Second", "third");  // the new name is taken: nothing happens
  reg.RenameValue("Missing", "Other");
  EXPECT_EQ(reg.ValueNames(), (std::vector<std::string>{"Second", "Third"}));
  EXPECT_EQ(reg.ReadString("Second"), "two");
  EXPECT_TRUE(reg.DeleteValue("second"));
  EXPECT_FALSE(reg.DeleteValue("second"));
  TRegKeyInfo info;
  ASSERT_TRUE(reg.GetKeyInfo(info));
  EXPECT_EQ(info.NumSubKeys, 3);
  EXPECT_EQ(info.NumValues, 1);

  reg.MoveKey("Alpha", "Beta", true);
  EXPECT_FALSE(reg.KeyExists("Alpha"));
  EXPECT_TRUE(reg.KeyExists("Beta\\Deep\\Deeper"));
  reg.MoveKey("Beta", "Beta\\Inside", true);  // below itself: refused
  EXPECT_TRUE(reg.KeyExists("Beta\\Deep"));
  EXPECT_TRUE(reg.DeleteKey("beta"));  // with everything below it
  EXPECT_FALSE(reg.KeyExists("Beta\\Deep\\Deeper"));
  EXPECT_FALSE(reg.DeleteKey("beta"));
  EXPECT_FALSE(reg.DeleteKey("\\"));  // the root key stays

  // 1252 letters compare without case too; the unnamed (default) value is a value like others.
  ASSERT_TRUE(reg.OpenKey("\\M\xE4rz", true));
  reg.WriteString("", "default");
  EXPECT_EQ(InChild([] {
              TRegistry other;
              if (!other.OpenKey("\\M\xC4RZ", false) || other.GetCurrentPath() != "M\xE4rz") _exit(1);
              if (other.ReadString("") != "default" || !other.ValueExists("")) _exit(2);
            }),
            0);

  // Root keys are separate stores.
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(reg.GetCurrentKey(), 0u);
  EXPECT_FALSE(reg.KeyExists("Software\\Tevanne"));
  ASSERT_TRUE(reg.OpenKey("Software\\Machine", true));
  EXPECT_TRUE(fs::exists(StoreFile("HKEY_LOCAL_MACHINE")));
  // Without an open key, values live on the root key itself.
  reg.CloseKey();
  reg.WriteInteger("AtRoot", 1);
  EXPECT_EQ(reg.ReadInteger("atroot"), 1);
}

TEST_F(RegistryTest, KilledWriterLeavesOldOrNewValue) {
  const std::string oldValue(20000, 'o'), newValue(40000, 'n');
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Crash", true));
    reg.WriteString("Big", oldValue);
  }
  for (int round = 0; round < 8; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TRegistry reg;
      reg.OpenKey("Crash", false);
      for (int i = 0;; ++i) {
        reg.WriteString("Big", i % 2 ? oldValue : newValue);
        reg.WriteInteger("Counter", i);
      }
    }
    usleep(2000 + 3000 * round);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Crash", false)) << "round " << round;
    std::string v = reg.ReadString("Big");
    EXPECT_TRUE(v == oldValue || v == newValue) << "round " << round << ": " << v.size() << " bytes";
    // The store can still be written afterwards (the lock died with the writer).
    reg.WriteInteger("AfterKill", round);
    EXPECT_EQ(reg.ReadInteger("AfterKill"), round);
  }
  // Temporary files of killed writers are cleared by the next write.
  for (const auto& e : fs::directory_iterator(root_ + "/registry")) {
    std::string name = e.path().filename();
    EXPECT_TRUE(name == "HKEY_CURRENT_USER.reg" || name == "registry.lock") << name;
  }
}

TEST_F(RegistryTest, ConcurrentProcessesBothEndUpStored) {
  const int kWriters = 3, kValues = 40;
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Shared", true));
  }
  std::vector<pid_t> pids;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TRegistry reg;
      if (!reg.OpenKey("Shared", false)) _exit(1);
      for (int i = 0; i < kValues; ++i) {
        reg.WriteInteger("W" + std::to_string(w) + "_" + std::to_string(i), i);
        // Also keep a key per writer that it reads back (sees its own and others' changes).
        if (reg.ReadInteger("W" + std::to_string(w) + "_" + std::to_string(i)) != i) _exit(2);
      }
      _exit(0);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Shared", false));
  EXPECT_EQ(reg.ValueNames().size(), static_cast<std::size_t>(kWriters * kValues));
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kValues; ++i) EXPECT_EQ(reg.ReadInteger("W" + std::to_string(w) + "_" + std::to_string(i)), i);
}

TEST_F(RegistryTest, ThisProcessSeesChangesOfAnother) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Live", true));
  reg.WriteInteger("N", 1);
  EXPECT_EQ(reg.ReadInteger("N"), 1);  // cached now
  EXPECT_EQ(InChild([] {
              TRegistry other;
              other.OpenKey("Live", false);
              other.WriteInteger("N", 2);
              other.CreateKey("Child");
            }),
            0);
  EXPECT_EQ(reg.ReadInteger("N"), 2);
  EXPECT_TRUE(reg.HasSubKeys());
}

TEST_F(RegistryTest, DamagedStoreRaisesAndIsLeftUntouched) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Good", true));
    reg.WriteInteger("N", 1);
  }
  const std::string good = ReadFile(StoreFile());
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"garbage", "this is not a registry\n", "line 1"},
      {"truncated", good.substr(0, good.rfind("END")), "END line is missing"},
      {"cut mid-line", good.substr(0, good.size() - 2), "incomplete"},
      {"bad escape", "COLLECTION REGISTRY 1\nK\nV\tx\\q\t1\tv\nEND\t2\n", "line 3"},
      {"bad number", "COLLECTION REGISTRY 1\nK\nV\tx\t4\t12ab\nEND\t2\n", "bad number"},
      {"wrong count", "COLLECTION REGISTRY 1\nK\nEND\t5\n", "count"},
      {"empty", "", "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(StoreFile(), c.text);
    TRegistry reg;
    std::string message = ErrorOf([&] { reg.OpenKey("Good", false); });
    EXPECT_NE(message.find("Registry store '" + StoreFile() + "' is damaged"), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_NE(ErrorOf([&] { reg.WriteInteger("N", 2); }), "<no error>");
    EXPECT_NE(ErrorOf([&] { reg.CreateKey("New"); }), "<no error>");
    EXPECT_EQ(ReadFile(StoreFile()), c.text);  // never wiped or overwritten
  }
  // Once repaired, the store works again.
  WriteFile(StoreFile(), good);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Good", false));
  EXPECT_EQ(reg.ReadInteger("N"), 1);
}

TEST_F(RegistryTest, RegIniFileReadsAndWritesSections) {
  {
    TRegIniFile ini("Software\\Tevanne\\Lumbrel\\2.0");
    EXPECT_EQ(ini.GetCurrentPath(), "Software\\Tevanne\\Lumbrel\\2.0");
    ini.WriteString("Project Version", "Company", "Acme");
    ini.WriteInteger("Project Version", "Language", 8);
    ini.WriteBool("Project Version", "Flag", true);
    EXPECT_EQ(ini.GetCurrentPath(), "Software\\Tevanne\\Lumbrel\\2.0");  // restored after each call
    ini.WriteString("", "AtKey", "here");
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Tevanne\\Lumbrel\\2.0\\Project Version", false));
  EXPECT_EQ(reg.GetDataType("Language"), rdString);  // integers are written as text
  EXPECT_EQ(reg.ReadString("Language"), "8");
  reg.WriteString("Hex", "0x1F");
  reg.WriteString("Junk", "abc");
  reg.WriteInteger("Dword", 77);

  TRegIniFile ini("Software\\Tevanne\\Lumbrel\\2.0");
  EXPECT_EQ(ini.ReadString("project version", "company", "x"), "Acme");
  EXPECT_EQ(ini.ReadInteger("Project Version", "Language", 0), 8);
  EXPECT_EQ(ini.ReadInteger("Project Version", "Hex", 0), 31);
  EXPECT_EQ(ini.ReadInteger("Project Version", "Junk", -1), -1);
  EXPECT_EQ(ini.ReadInteger("Project Version", "Dword", 0), 77);
  EXPECT_TRUE(ini.ReadBool("Project Version", "Flag", false));
  EXPECT_EQ(ini.ReadString("Missing Section", "Company", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("Project Version", "Missing", 42), 42);
  EXPECT_EQ(ini.ReadString("", "AtKey", ""), "here");
  EXPECT_FALSE(reg.KeyExists("\\Software\\Tevanne\\Lumbrel\\2.0\\Missing Section"));  // reads create nothing

  TStringList list;
  ini.ReadSections(&list);
  EXPECT_EQ(list.GetText(), "Project Version\r\n");
  ini.ReadSection("Project Version", &list);
  EXPECT_EQ(list.GetCount(), 6);
  ini.ReadSectionValues("Project Version", &list);
  EXPECT_EQ(list.GetText(), "Company=Acme\r\nLanguage=8\r\nFlag=1\r\nHex=0x1F\r\nJunk=abc\r\nDword=77\r\n");
  ini.DeleteKey("Project Version", "Junk");
  EXPECT_EQ(ini.ReadString("Project Version", "Junk", "gone"), "gone");
  ini.EraseSection("Project Version");
  EXPECT_FALSE(ini.KeyExists("Project Version"));

  TRegIniFile machine(HKEY_LOCAL_MACHINE, "Software\\Vendor");
  machine.WriteString("S", "K", "v");
  TRegistry lm;
  lm.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(lm.KeyExists("Software\\Vendor\\S"));
}

}  // namespace

namespace {

// A store file holding one chain of keys `depth` levels deep, each named "k": one K line
// names the deepest (the keys above it are made with it).
std::string DeepStore(std::size_t depth) {
  std::string path;
  for (std::size_t i = 0; i < depth; ++i) path += "\tk";
  return "COLLECTION REGISTRY 1\nK\nK" + path + "\nEND\t2\n";
}

}  // namespace

// Keys nest at most 512 levels: a deeper key in a file is damage (reported, the file kept as
// it is, nothing written over it), and a deeper path is refused. The 50,000-deep key once
// overflowed the stack while its tree was copied and freed.
TEST_F(RegistryTest, KeysNestAtMost512LevelsAndDeeperFilesAreDamaged) {
  fs::create_directories(root_ + "/registry");
  WriteFile(StoreFile(), DeepStore(512));
  {
    TRegistry reg;
    std::string path;
    for (int i = 0; i < 512; ++i) path += "\\k";
    ASSERT_TRUE(reg.OpenKey(path, false));
    reg.WriteInteger("Deepest", 7);  // the whole tree copied, changed, written and read back
    EXPECT_EQ(reg.ReadInteger("Deepest"), 7);
    EXPECT_FALSE(reg.OpenKey(path + "\\k", true));
    EXPECT_NE(ErrorOf([&] { reg.CreateKey(path + "\\k"); }), "<no error>");
    // Moving a key below the deepest one would nest it too deep: refused, nothing moved.
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey("\\Side\\Branch", true));
    reg.MoveKey("\\Side", path.substr(0, path.size() - 2) + "\\Moved", true);
    EXPECT_TRUE(reg.KeyExists("\\Side\\Branch"));
  }
  for (std::size_t depth : {513u, 50000u}) {
    SCOPED_TRACE(depth);
    const std::string deep = DeepStore(depth);
    WriteFile(StoreFile(), deep);
    TRegistry reg;
    std::string message = ErrorOf([&] { reg.OpenKey("k", false); });
    EXPECT_NE(message.find("is damaged (line 3): a key nested deeper than 512"),
              std::string::npos)
        << message;
    EXPECT_NE(ErrorOf([&] { reg.CreateKey("Other"); }), "<no error>");
    EXPECT_EQ(ReadFile(StoreFile()).size(), deep.size());  // never rewritten
  }
}

// The store is read whole, so what it reads is bounded: a file linked to /dev/zero, a
// folder or a file over 64 MB is damage with a clear message, never an allocation failure.
TEST_F(RegistryTest, StoreThatIsNoFileOrTooLargeIsDamaged) {
  fs::create_directories(root_ + "/registry");
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"/dev/zero", [&] { fs::create_symlink("/dev/zero", StoreFile()); }, "it is no regular file"},
      {"a folder", [&] { fs::create_directories(StoreFile()); }, "it is a folder"},
      {"over 64 MB",
       [&] {
         WriteFile(StoreFile(), "COLLECTION REGISTRY 1\n");
         fs::resize_file(StoreFile(), (64u << 20) + 1);  // sparse: no 64 MB written
       },
       "it is larger than 64 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(StoreFile());
    c.make();
    TRegistry reg;
    std::string message = ErrorOf([&] { reg.OpenKey("Any", false); });
    EXPECT_NE(message.find("Registry store '" + StoreFile() + "' is damaged: " + c.reason), std::string::npos)
        << message;
    EXPECT_NE(ErrorOf([&] { reg.CreateKey("New"); }), "<no error>");
  }
}
