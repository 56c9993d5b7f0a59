// TIniFile against real files: odd spacing, duplicates, comments, CR LF, and the exact bytes
// that writes leave behind.
#include <rtl/Exceptions.h>
#include <rtl/IniFiles.h>
#include <rtl/Paths.h>
#include <rtl/SettingsRoot.h>
#include <rtl/StringList.h>

#include <gtest/gtest.h>
#include <testing/TempRoot.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

class IniFilesTest : public ::testing::Test {
protected:
  // The ini files live in the settings root itself, which is also the Windows folder.
  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  testing_support::TempRoot temp_{"rtl-ini"};
  const std::string& root_ = temp_.Settings();
};

const char kOdd[] =
    "; a comment = not a key\r\n"
    "  [ Main ]  \r\n"
    "  Name  =  First value  \r\n"
    "name=second value\r\n"
    "just some text\r\n"
    "Quoted=\"  kept spaces  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "=no name\r\n"
    "Inline=value ; not a comment\r\n"
    "[other]\r\n"
    "Key=other\r\n"
    "[MAIN]\r\n"
    "Late=from the second occurrence\r\n"
    "Name=third value\r\n";

TEST_F(IniFilesTest, ReadsWithTheProfileRules) {
  WriteFile(Path("odd.ini"), kOdd);
  TIniFile ini(Path("odd.ini"));
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Main", "Name", "First value"},        // first duplicate wins, blanks trimmed
      {"main", "NAME", "First value"},        // case-insensitive
      {" Main ", " name ", "First value"},    // blanks around the arguments too
      {"Main", "Quoted", "  kept spaces  "},  // matching quotes dropped
      {"Main", "Single", "x"},
      {"Main", "Half", "\"open"},             // unmatched quote kept
      {"Main", "Empty", ""},
      {"Main", "just some text", "<default>"},  // no '=': not a key
      {"Main", "; a comment", "<default>"},
      {"Main", "Inline", "value ; not a comment"},
      {"Main", "Late", "from the second occurrence"},
      {"Main", "Key", "<default>"},
      {"Other", "Key", "other"},
      {"Missing", "Key", "<default>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;
  EXPECT_TRUE(ini.ValueExists("main", "empty"));
  EXPECT_FALSE(ini.ValueExists("main", "just some text"));
  EXPECT_TRUE(ini.SectionExists("OTHER"));
  EXPECT_FALSE(ini.SectionExists("Missing"));

  TStringList list;
  ini.ReadSections(&list);
  EXPECT_EQ(list.GetText(), "Main\r\nother\r\n");
  ini.ReadSection("main", &list);
  EXPECT_EQ(list.GetText(), "Name\r\nQuoted\r\nSingle\r\nHalf\r\nEmpty\r\nInline\r\nLate\r\n");
  ini.ReadSectionValues("other", &list);
  EXPECT_EQ(list.GetText(), "Key=other\r\n");
}

// Sections small and large, once or twice in the file: each key is read once, the first
// occurrence winning and a later occurrence's new keys joining the section, in file order.
TEST_F(IniFilesTest, SectionsOfManyKeysAndOccurrences) {
  struct Case {
    int keys;          // distinct keys in the first occurrence
    bool secondPart;   // the section occurs again after another one
  } cases[] = {{3, false}, {16, false}, {17, false}, {40, false}, {3, true}, {16, true}, {40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keys) + (c.secondPart ? " keys, two occurrences" : " keys"));
    std::ostringstream text;
    std::vector<std::string> keys, values;
    text << "[S]\n";
    for (int i = 0; i < c.keys; ++i) {
      keys.push_back("K" + std::to_string(i));
      values.push_back("v" + std::to_string(i));
      text << "K" << i << " = v" << i << "\n";
      if (i % 5 == 0) text << "k" << i << "=repeat\n; k" << i << "=comment\n";  // the first wins
    }
    text << "[Other]\nK0=other\n";
    if (c.secondPart) {
      text << "[s]\nK1=late repeat\nLate=late\n";
      keys.push_back("Late");
      values.push_back("late");
    }
    WriteFile(Path("many.ini"), text.str());
    TIniFile ini(Path("many.ini"));
    EXPECT_EQ(ini.SectionKeys("s"), keys);
    TStringList list;
    ini.ReadSectionValues("S", &list);
    ASSERT_EQ(list.GetCount(), static_cast<int>(keys.size()));
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(list.GetStrings(static_cast<int>(i)), keys[i] + "=" + values[i]);
      std::string lower = keys[i];
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(ini.ReadString(" s ", "  " + lower, "-"), values[i]);
    }
    EXPECT_EQ(ini.ReadString("S", "Missing", "-"), "-");
    EXPECT_EQ(ini.ReadString("Other", "k0", "-"), "other");
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"S", "Other"}));
  }
}

// A file of thousands of sections, some occurring again a few sections on in another case, read in
// file order, backwards and by strides: each section is listed once where it first occurs,
// the first occurrence of a key wins and a later occurrence's new key joins the section.
TEST_F(IniFilesTest, ManySectionsReadInAnyOrder) {
  const int n = 3000;
  std::ostringstream text;
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    names.push_back("Sec " + std::to_string(i));
    text << "[Sec " << i << "]\nKey=v" << i << "\nOnly" << i << "=x\n\n";
    if (i % 7 == 3) text << "[ SEC " << i - 3 << " ]\nkey=late\nLate=l" << i - 3 << "\n";
  }
  WriteFile(Path("many-sections.ini"), text.str());
  TIniFile ini(Path("many-sections.ini"));
  EXPECT_EQ(ini.SectionNames(), names);

  std::vector<int> forward, backward, strides;
  for (int i = 0; i < n; ++i) {
    forward.push_back(i);
    backward.push_back(n - 1 - i);
    strides.push_back(i * 97 % n);
  }
  for (const std::vector<int>* order : {&forward, &backward, &strides}) {
    std::string wrong;  // the reads that differ from what is expected
    for (int i : *order) {
      const std::string section = "sec " + std::to_string(i);
      const std::string late = i % 7 == 0 ? "l" + std::to_string(i) : "-";
      const std::string tenfold = i > 0 && i * 10 < n ? "v" + std::to_string(i * 10) : "-";  // another or none
      if (ini.ReadString(section, "KEY", "-") != "v" + std::to_string(i)) wrong += section + "/Key ";
      if (ini.ReadString(section, "late", "-") != late) wrong += section + "/Late ";
      if (ini.ReadString(section + "0", "Key", "-") != tenfold) wrong += section + "0/Key ";
    }
    EXPECT_EQ(wrong, "");
  }
  EXPECT_EQ(ini.SectionKeys("Sec 14"), (std::vector<std::string>{"Key", "Only14", "Late"}));
  EXPECT_EQ(ini.SectionKeys("Sec 15"), (std::vector<std::string>{"Key", "Only15"}));
}

TEST_F(IniFilesTest, ReadsIntegersAndBooleans) {
  WriteFile(Path("n.ini"),
      "[N]\nDec= 42 \nNeg=-7\nDollar=$1F\nHex=0x1f\nHexUpper=0X1F\nAllBits=$FFFFFFFF\nText=abc\nTooBig=99999999999\n"
      "Min=-2147483648\nPastMin=-2147483649\nBlank=\nYes=1\nNo=0\nTwo=2\n");
  TIniFile ini(Path("n.ini"));
  struct Case {
    const char* key;
    Integer expected;
  } cases[] = {{"Dec", 42},     {"Neg", -7},          {"Dollar", 31},      {"Hex", 31},
               {"HexUpper", 31}, {"AllBits", -1},     {"Text", -99},       {"TooBig", -99},
               {"Min", INT32_MIN}, {"PastMin", -99},  {"Blank", -99},      {"Missing", -99}};
  for (const Case& c : cases) EXPECT_EQ(ini.ReadInteger("n", c.key, -99), c.expected) << c.key;
  EXPECT_TRUE(ini.ReadBool("N", "Yes", false));
  EXPECT_FALSE(ini.ReadBool("N", "No", true));
  EXPECT_TRUE(ini.ReadBool("N", "Two", false));
  EXPECT_TRUE(ini.ReadBool("N", "Text", true));
  EXPECT_FALSE(ini.ReadBool("N", "Missing", false));
}

TEST_F(IniFilesTest, WritesKeepOtherLinesAndLineEnds) {
  WriteFile(Path("keep.ini"),
      "; header comment\r\n"
      "[A]\r\n"
      "  One = 1  \r\n"
      "; comment in A\r\n"
      "\r\n"
      "[B]\r\n"
      "Two=2\r\n");
  TIniFile ini(Path("keep.ini"));
  ini.WriteString("a", "ONE", "uno");        // replaces, keeps the stored key spelling
  ini.WriteInteger("A", "Three", 3);         // appended after the last line of A
  ini.WriteBool("C", "Flag", true);          // new section at the end
  ini.WriteString("B", "Two", " spaced ");   // written as given
  EXPECT_EQ(ReadFile(Path("keep.ini")),
            "; header comment\r\n"
            "[A]\r\n"
            "One=uno\r\n"
            "; comment in A\r\n"
            "Three=3\r\n"
            "\r\n"
            "[B]\r\n"
            "Two= spaced \r\n"
            "\r\n"
            "[C]\r\n"
            "Flag=1\r\n");
  EXPECT_EQ(ini.ReadString("B", "Two", ""), "spaced");
  // Nothing but the file is left in the folder (the temporary file was renamed).
  for (const auto& e : fs::directory_iterator(root_))
    EXPECT_TRUE(e.path().filename() == "keep.ini" || e.path().filename() == "ini.lock") << e.path();
}

TEST_F(IniFilesTest, DeleteKeyAndEraseSection) {
  WriteFile(Path("del.ini"), "[A]\nK=1\nk=2\nOther=x\n[B]\nK=b\n[a]\nK=3\n; tail\n");
  TIniFile ini(Path("del.ini"));
  ini.DeleteKey("a", "K");  // every occurrence, so no older duplicate shows up afterwards
  EXPECT_FALSE(ini.ValueExists("A", "K"));
  EXPECT_EQ(ReadFile(Path("del.ini")), "[A]\nOther=x\n[B]\nK=b\n[a]\n; tail\n");
  ini.EraseSection("A");
  EXPECT_EQ(ReadFile(Path("del.ini")), "[B]\nK=b\n");
  ini.DeleteKey("B", "missing");
  ini.EraseSection("missing");
  EXPECT_EQ(ReadFile(Path("del.ini")), "[B]\nK=b\n");
}

TEST_F(IniFilesTest, BareNameLivesInTheWindowsFolder) {
  {
    TIniFile ini("settings.ini");
    EXPECT_EQ(ini.GetFileName(), "settings.ini");
    ini.WriteString("S", "K", "V");
  }
  EXPECT_EQ(ReadFile(GetWindowsDirectory() + "/settings.ini"), "[S]\nK=V\n");
  // The name is looked up without regard to case, as on the platform.
  TIniFile again("SETTINGS.INI");
  EXPECT_EQ(again.ReadString("s", "k", ""), "V");
  again.WriteString("S", "K2", "W");
  EXPECT_FALSE(fs::exists(GetWindowsDirectory() + "/SETTINGS.INI"));
  EXPECT_EQ(ReadFile(GetWindowsDirectory() + "/settings.ini"), "[S]\nK=V\nK2=W\n");
  // Platform-style names with '\' separators work too.
  TIniFile backslashes(FromSystemPath(root_) + "\\sub.ini");
  backslashes.WriteInteger("S", "N", 1);
  EXPECT_EQ(ReadFile(Path("sub.ini")), "[S]\nN=1\n");
}

TEST_F(IniFilesTest, MissingFileReadsAsEmptyAndFailedWriteRaises) {
  TIniFile ini(Path("nofolder/x.ini"));
  EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
  EXPECT_EQ(ini.ReadInteger("S", "K", 5), 5);
  TStringList list;
  list.Add("stale");
  ini.ReadSections(&list);
  EXPECT_EQ(list.GetCount(), 0);
  try {
    ini.WriteString("S", "K", "V");
    FAIL() << "expected EIniFileException";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.GetMessage(), "Unable to write to " + Path("nofolder/x.ini") + ": No such file or directory");
  }
  EXPECT_FALSE(fs::exists(Path("nofolder")));

  // Line breaks would plant other entries in the file: refused, the file left as it was.
  TIniFile good(Path("good.ini"));
  good.WriteString("S", "K", "V");
  const std::string before = ReadFile(Path("good.ini"));
  for (auto write : {+[](TIniFile& f) { f.WriteString("S", "K", "x\r\n[Evil]\r\nKey=1"); },
                     +[](TIniFile& f) { f.WriteString("S\nT", "K", "x"); },
                     +[](TIniFile& f) { f.WriteString("S", "K\rL", "x"); },
                     +[](TIniFile& f) { f.WriteString("S", "  ", "x"); }})
    EXPECT_THROW(write(good), EIniFileException);
  EXPECT_EQ(ReadFile(Path("good.ini")), before);
  EXPECT_FALSE(good.SectionExists("Evil"));
}

TEST_F(IniFilesTest, ConcurrentWritersLoseNothing) {
  std::string file = Path("shared.ini");
  const int kChildren = 3, kKeys = 20;
  std::vector<pid_t> pids;
  for (int c = 0; c < kChildren; ++c) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TIniFile ini(file);
      for (int k = 0; k < kKeys; ++k) ini.WriteInteger("S" + std::to_string(c), "K" + std::to_string(k), k);
      _exit(0);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  TIniFile ini(file);
  for (int c = 0; c < kChildren; ++c)
    for (int k = 0; k < kKeys; ++k)
      EXPECT_EQ(ini.ReadInteger("S" + std::to_string(c), "K" + std::to_string(k), -1), k);
}

}  // namespace

// Reads the value until it is the one expected, as long as a change may take to be seen:
// a TIniFile looks at its file again after kLookInterval.
std::string ReadUntil(const TIniFile& ini, const std::string& section, const std::string& key, const std::string& want) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string got;
  while ((got = ini.ReadString(section, key, "")) != want && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  return got;
}

// A profile file is parsed once while it is unchanged, yet a change by anyone (another
// object, another process, an editor rewriting it in place within the same clock tick and at
// the same size) is seen: by a TIniFile made afterwards at once, by one that read before
// after its look interval, and a change through a TIniFile of this process by the next read.
TEST_F(IniFilesTest, ChangesByOthersAreSeenAtTheNextRead) {
  const std::string file = Path("seen.ini");
  WriteFile(file, "[A]\nKey=one\n");
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("A", "Key", ""), "one");
  for (const char* value : {"two", "six", "ten"}) {
    {
      std::ofstream inPlace(file, std::ios::binary | std::ios::in | std::ios::out);
      inPlace.seekp(8);
      inPlace << value;  // same size, same inode
    }
    EXPECT_EQ(TIniFile(file).ReadString("A", "Key", ""), value);
    EXPECT_EQ(ReadUntil(ini, "A", "Key", value), value);
  }
  int status = -1;
  testing_support::RunCommand("printf '[A]\\nKey=other process\\n[B]\\nX=1\\n' > '" + file + "'", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ReadUntil(ini, "A", "Key", "other process"), "other process");
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"A", "B"}));
  TIniFile writer(file);
  writer.WriteString("B", "Y", "2");
  EXPECT_EQ(ini.SectionKeys("B"), (std::vector<std::string>{"X", "Y"}));
  EXPECT_TRUE(ini.SectionExists("b"));
}

// A file of megabytes rewritten again and again by another writer, each time with other
// values and a few sections more or fewer (its memory is then reused from the reading
// before): each reading sees the whole new text and nothing of the old one.
TEST_F(IniFilesTest, LargeFileRewrittenByAnotherIsReadWhole) {
  const std::string file = Path("large.ini");
  auto text = [](int sections, int round) {
    std::ostringstream out;
    for (int i = 0; i < sections; ++i) out << "[Printer " << i << "]\nPort=" << round << "-" << i << "\nDriver=Generic\n\n";
    return out.str();
  };
  TIniFile reader(file);
  for (int round = 0; round < 4; ++round) {
    const int sections = 40000 + (round % 2 ? 7 : -7);
    WriteFile(file, text(sections, round));
    TIniFile fresh(file);
    const std::string last = "Printer " + std::to_string(sections - 1);
    EXPECT_EQ(ReadUntil(reader, last, "Port", std::to_string(round) + "-" + std::to_string(sections - 1)),
              std::to_string(round) + "-" + std::to_string(sections - 1));
    std::vector<std::string> names = fresh.SectionNames();
    ASSERT_EQ(names.size(), static_cast<std::size_t>(sections));
    std::string wrong;  // the sections whose value is not this round's
    for (int i = 0; i < sections; ++i) {
      const std::string want = std::to_string(round) + "-" + std::to_string(i);
      if (names[i] != "Printer " + std::to_string(i) || fresh.ReadString(names[i], "Port", "") != want ||
          reader.ReadString(names[i], "port", "") != want)
        wrong += names[i] + " ";
    }
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(fresh.ReadString("Printer " + std::to_string(sections), "Port", "-"), "-");
  }
}

// Writes text over a file's bytes at offset from another process and sets the file's
// modification time back to what it was, as tools that keep times do.
bool RewriteInPlaceKeepingTheTime(const std::string& file, off_t offset, const std::string& text) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  pid_t child = ::fork();
  if (child == 0) {
    int fd = ::open(file.c_str(), O_WRONLY);
    bool ok = fd >= 0 && ::pwrite(fd, text.data(), text.size(), offset) == static_cast<ssize_t>(text.size());
    timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ::_exit(ok && ::futimens(fd, times) == 0 ? 0 : 1);
  }
  int status = -1;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file rewritten by another process right after it was read, at the same size and with its
// modification time put back: only the change time can tell, and a rewrite within the file
// system's time step keeps that too. Whole-second times are those of file systems that keep
// seconds. A TIniFile made afterwards sees the new text at once, one that read before sees it
// after its look, whichever of them reads first.
TEST_F(IniFilesTest, SameSizeRewriteKeepingTheTimeIsSeen) {
  struct Case {
    const char* what;
    bool wholeSeconds;
  } cases[] = {{"times to the nanosecond", false}, {"whole-second times", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Path("kept-time.ini");
    WriteFile(file, "[A]\nKey=v0\n");
    if (c.wholeSeconds) {
      timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr), 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
    TIniFile ini(file);
    ASSERT_EQ(ini.ReadString("A", "Key", ""), "v0");
    for (int round = 1; round <= 9; ++round) {
      const std::string value = "v" + std::to_string(round);
      SCOPED_TRACE(value);
      ASSERT_TRUE(RewriteInPlaceKeepingTheTime(file, 8, value));
      if (round % 2) {
        EXPECT_EQ(ReadUntil(ini, "A", "Key", value), value);
      }
      EXPECT_EQ(TIniFile(file).ReadString("A", "Key", ""), value);
      EXPECT_EQ(ReadUntil(ini, "A", "Key", value), value);
    }
  }
}

// Within its look interval a TIniFile reads without asking the file system: a file removed
// behind its back still reads as it was until the next look, which sees it gone.
TEST_F(IniFilesTest, ReadsWithinTheLookIntervalTrustTheLastLook) {
  const std::string file = Path("trust.ini");
  WriteFile(file, "[A]\nKey=kept\n");
  TIniFile ini(file);
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(ini.ReadString("A", "Key", ""), "kept");
  fs::remove(file);
  std::string quick = ini.ReadString("A", "Key", "");
  bool withinInterval = std::chrono::steady_clock::now() - start < TIniFile::kLookInterval;
  if (withinInterval) {
    EXPECT_EQ(quick, "kept");
  }
  EXPECT_EQ(ReadUntil(ini, "A", "Key", ""), "");
}

// What is read whole is bounded: a profile file linked to /dev/zero, a folder or a file over
// 64 MB is refused with a clear error, never an allocation failure; writing over it fails.
TEST_F(IniFilesTest, FileThatIsNoFileOrTooLargeIsRefused) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* reason;
  } cases[] = {
      {"/dev/zero", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }, "it is no regular file"},
      {"a folder", [](const std::string& f) { fs::create_directories(f); }, "it is a folder"},
      {"over 64 MB",
       [](const std::string& f) {
         WriteFile(f, "[A]\nKey=1\n");
         fs::resize_file(f, (64u << 20) + 1);  // sparse: no 64 MB written
       },
       "it is larger than 64 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Path("bad.ini");
    fs::remove_all(file);
    c.make(file);
    TIniFile ini(file);
    try {
      ini.ReadString("A", "Key", "");
      ADD_FAILURE() << "read without an error";
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.GetMessage(), "Profile file '" + file + "' is damaged: " + c.reason);
    }
    EXPECT_THROW(ini.SectionNames(), EIniFileException);
    EXPECT_THROW(ini.WriteString("A", "Key", "2"), EIniFileException);
  }
}

namespace {

// A change to a profile file, as a program makes it.
struct IniChange {
  char op;  // 'w' write, 'd' delete a key, 'e' erase a section
  const char* section;
  const char* ident;
  const char* value;
  void To(TIniFile& ini) const {
    if (op == 'w') ini.WriteString(section, ident, value);
    if (op == 'd') ini.DeleteKey(section, ident);
    if (op == 'e') ini.EraseSection(section);
  }
};

const char kBatchStart[] =
    "\xEF\xBB\xBF; settings\r\n"
    "[Window]\r\n"
    "Left=10\r\n"
    "; the top\r\n"
    "Top=20\r\n"
    "\r\n"
    "[Recent]\r\n"
    "File1=a.txt\r\n"
    "\r\n"
    "[window]\r\n"
    "Left=99\r\n"
    "Width=300\r\n";

}  // namespace

// The writes of one operation gathered in a batch reach the file in one rewrite at the
// commit, and leave it as the same writes made one by one do, byte for byte; reads inside
// the batch see its changes, the file on disk does not change before the commit.
TEST_F(IniFilesTest, BatchWritesTheSameFileOnceAtTheCommit) {
  struct Case {
    const char* what;
    std::vector<IniChange> changes;
  } cases[] = {
      {"new keys and sections",
       {{'w', "Window", "Height", "200"}, {'w', "Recent", "File2", "b.txt"}, {'w', "New", "One", "1"},
        {'w', "New", "Two", "2"}, {'w', "window", "LEFT", "11"}}},
      {"a key deleted, then written again",
       {{'d', "Window", "Top", ""}, {'w', "Window", "Top", "5"}, {'d', "WINDOW", "Left", ""},
        {'w', "Window", "Left", "7"}}},
      {"the last key deleted, keys added after what is left",
       {{'d', "Recent", "File1", ""}, {'w', "Recent", "File9", "z.txt"}, {'d', "Window", "Width", ""},
        {'w', "Window", "Width", "1"}}},
      {"sections erased and made again",
       {{'e', "window", "", ""}, {'w', "Window", "Left", "1"}, {'e', "Recent", "", ""}, {'e', "Missing", "", ""},
        {'w', "Recent", "File1", "c.txt"}, {'e', "Window", "", ""}}},
      {"many keys in one section, every other deleted",
       [] {
         std::vector<IniChange> v;
         static std::vector<std::string> names;
         names.clear();
         for (int i = 0; i < 40; ++i) names.push_back("Key" + std::to_string(i));
         for (int i = 0; i < 40; ++i) v.push_back({'w', "Big", names[i].c_str(), "x"});
         for (int i = 0; i < 40; i += 2) v.push_back({'d', "big", names[i].c_str(), ""});
         for (int i = 0; i < 40; i += 3) v.push_back({'w', "BIG", names[i].c_str(), "again"});
         return v;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Path("one.ini"), kBatchStart);
    {
      TIniFile ini(Path("one.ini"));
      for (const IniChange& change : c.changes) change.To(ini);
    }
    const std::string oneByOne = ReadFile(Path("one.ini"));
    WriteFile(Path("batch.ini"), kBatchStart);
    struct stat before {};
    ::stat(Path("batch.ini").c_str(), &before);
    {
      TIniFileBatch batch;
      TIniFile ini(Path("batch.ini"));
      for (const IniChange& change : c.changes) {
        change.To(ini);
        if (change.op == 'w') {
          EXPECT_EQ(ini.ReadString(change.section, change.ident, "<none>"), change.value);
        }
        if (change.op == 'd') {
          EXPECT_FALSE(ini.ValueExists(change.section, change.ident));
        }
        if (change.op == 'e') {
          EXPECT_FALSE(ini.SectionExists(change.section));
        }
      }
      EXPECT_EQ(ReadFile(Path("batch.ini")), kBatchStart);
      struct stat during {};
      ::stat(Path("batch.ini").c_str(), &during);
      EXPECT_EQ(during.st_ino, before.st_ino);
      batch.Commit();
    }
    EXPECT_EQ(ReadFile(Path("batch.ini")), oneByOne);
    // A TIniFile made after the batch reads what it wrote.
    TIniFile after(Path("batch.ini"));
    TIniFile reference(Path("one.ini"));
    EXPECT_EQ(after.SectionNames(), reference.SectionNames());
  }
}

// A batch not committed leaves every file as it was; a nested batch joins the outer one.
TEST_F(IniFilesTest, BatchNotCommittedDropsItsWrites) {
  WriteFile(Path("drop.ini"), kBatchStart);
  {
    TIniFileBatch batch;
    TIniFile ini(Path("drop.ini"));
    ini.WriteString("Window", "Left", "1");
    ini.EraseSection("Recent");
    EXPECT_EQ(ini.ReadString("Window", "Left", ""), "1");
  }
  EXPECT_EQ(ReadFile(Path("drop.ini")), kBatchStart);
  TIniFile ini(Path("drop.ini"));
  EXPECT_EQ(ini.ReadString("Window", "Left", ""), "10");
  {
    TIniFileBatch outer;
    {
      TIniFileBatch inner;
      ini.WriteString("Window", "Left", "2");
      inner.Commit();  // the outer batch writes
    }
    EXPECT_EQ(ReadFile(Path("drop.ini")), kBatchStart);
    outer.Commit();
  }
  EXPECT_EQ(ini.ReadString("Window", "Left", ""), "2");
  EXPECT_NE(ReadFile(Path("drop.ini")).find("Left=2\r\n"), std::string::npos);
}

// Another process writing the file while a batch is open waits for the batch, and both
// changes are kept; a commit that cannot write says so, naming the file.
TEST_F(IniFilesTest, AnotherWriterWaitsForTheBatch) {
  WriteFile(Path("shared.ini"), "[S]\nA=0\n");
  pid_t child;
  {
    TIniFileBatch batch;
    TIniFile ini(Path("shared.ini"));
    ini.WriteString("S", "A", "batch");
    child = fork();
    if (child == 0) {
      TIniFile other(Path("shared.ini"));
      other.WriteString("S", "B", "other");  // waits for the batch's lock
      _exit(other.ReadString("S", "A", "") == "batch" ? 0 : 1);
    }
    batch.Commit();
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(Path("shared.ini")), "[S]\nA=batch\nB=other\n");

  TIniFileBatch batch;
  TIniFile ini(Path("missing-folder/x.ini"));
  ini.WriteString("S", "A", "1");
  try {
    batch.Commit();
    ADD_FAILURE() << "the commit passed for saved";
  } catch (const EIniFileException& e) {
    EXPECT_NE(e.GetMessage().find("missing-folder/x.ini"), std::string::npos) << e.GetMessage();
  }
}
