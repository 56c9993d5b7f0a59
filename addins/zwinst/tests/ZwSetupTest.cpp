// zwinst and zwuninst of both generations, run as processes in a temporary settings root with
// scripted message-box answers: the files they copy, the value they write, the texts they show.
#include <rtl/Registry.h>
#include <testing/TempRoot.h>
#include <testing/WaitUntil.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

struct Box {
  std::string caption;
  int type = 0, result = 0;
  std::string text;
};

class ZwSetupTest : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("zwinst");
    ide_ = root_->Path("Lumbrel");
    std::filesystem::create_directories(ide_ + "/BIN");
  }
  std::string V() const { return std::to_string(GetParam()); }
  std::string Version() const { return V() + ".0"; }
  std::string Lib() const { return "tarvish" + V() + ".so"; }
  std::string ReadMe() const { return "zw" + V() + "read.txt"; }
  std::string Bin() const { return std::string(TEST_BINARY_DIR); }
  std::string MachineKey() const { return "\\SOFTWARE\\Tevanne\\Lumbrel\\" + Version(); }
  void SetRootDir(const std::string& dir) {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(MachineKey(), true));
    reg.WriteString("RootDir", dir);
  }
  std::string ExpertsValue() {
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(MachineKey() + "\\Experts") || !reg.ValueExists("Tarvish")) return "<none>";
    return reg.ReadString("Tarvish");
  }
  // Runs a program with the answers given; returns its exit status and the boxes it showed.
  int Run(const std::string& program, const std::vector<int>& answers, std::vector<Box>& boxes) {
    std::string answersFile = root_->Path("answers"), log = root_->Path("boxes.log");
    std::string a;
    for (int id : answers) a += std::to_string(id) + "\n";
    WriteFile(answersFile, a);
    std::filesystem::remove(log);
    int status = 0;
    RunCommand("COLLECTION_HEADLESS=1 COLLECTION_MSGBOX_ANSWERS='" + answersFile + "' COLLECTION_MSGBOX_LOG='" + log +
                   "' '" + program + "' >/dev/null 2>&1",
               &status);
    boxes.clear();
    std::istringstream in(ReadFile(log));
    std::string line;
    while (std::getline(in, line)) {
      Box b;
      std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1), t3 = line.find('\t', t2 + 1);
      b.caption = line.substr(0, t1);
      b.type = std::stoi(line.substr(t1 + 1, t2 - t1 - 1));
      b.result = std::stoi(line.substr(t2 + 1, t3 - t2 - 1));
      b.text = line.substr(t3 + 1);
      boxes.push_back(b);
    }
    return WEXITSTATUS(status);
  }
  bool Same(const std::string& a, const std::string& b) {
    int status = 0;
    RunCommand("cmp -s '" + a + "' '" + b + "'", &status);
    return status == 0;
  }

  std::unique_ptr<testing_support::TempRoot> root_;
  std::string ide_;
};

constexpr int kOk = 1, kCancel = 2;

TEST_P(ZwSetupTest, InstallCopiesBothFilesAndRegistersTheLibraryAndUninstallUndoesIt) {
  SetRootDir(ide_);
  std::vector<Box> boxes;
  ASSERT_EQ(Run(Bin() + "/zwinst" + V(), {kOk}, boxes), 0);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Wendrith");
  EXPECT_EQ(boxes[0].text, "Wendrith for Lumbrel " + Version() + " will be installed on your machine. Continue?");
  EXPECT_EQ(boxes[0].type, 0x20 | 0x1);  // question, OK and Cancel
  EXPECT_EQ(boxes[1].text, "Installation completed successfully. Wendrith will appear under the Search menu the next "
                           "time Lumbrel is started.");
  EXPECT_EQ(boxes[1].type, 0x40 | 0x10000);  // information, foreground
  EXPECT_TRUE(Same(Bin() + "/" + Lib(), ide_ + "/BIN/" + Lib()));
  EXPECT_TRUE(Same(Bin() + "/" + ReadMe(), ide_ + "/BIN/" + ReadMe()));
  EXPECT_EQ(ExpertsValue(), ide_ + "/BIN/" + Lib());

  // Twice: both files are overwritten and the value rewritten.
  WriteFile(ide_ + "/BIN/" + ReadMe(), "changed");
  ASSERT_EQ(Run(Bin() + "/zwinst" + V(), {kOk}, boxes), 0);
  EXPECT_TRUE(Same(Bin() + "/" + ReadMe(), ide_ + "/BIN/" + ReadMe()));
  EXPECT_EQ(ExpertsValue(), ide_ + "/BIN/" + Lib());
  // No temporary copy is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ide_ + "/BIN"), std::filesystem::directory_iterator()), 2);

  ASSERT_EQ(Run(Bin() + "/zwuninst" + V(), {kOk}, boxes), 0);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Wendrith for Lumbrel " + Version() + " will be removed from your machine. Continue?");
  EXPECT_EQ(boxes[1].text, "Wendrith was removed successfully.");
  EXPECT_FALSE(std::filesystem::exists(ide_ + "/BIN/" + Lib()));
  EXPECT_FALSE(std::filesystem::exists(ide_ + "/BIN/" + ReadMe()));
  EXPECT_EQ(ExpertsValue(), "<none>");

  // Already gone: still a success.
  ASSERT_EQ(Run(Bin() + "/zwuninst" + V(), {kOk}, boxes), 0);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Wendrith was removed successfully.");
}

TEST_P(ZwSetupTest, CancelDoesNothing) {
  SetRootDir(ide_);
  std::vector<Box> boxes;
  EXPECT_EQ(Run(Bin() + "/zwinst" + V(), {kCancel}, boxes), 0);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(ide_ + "/BIN/" + Lib()));
  EXPECT_EQ(ExpertsValue(), "<none>");
}

TEST_P(ZwSetupTest, AMissingEmptyOrRelativeRootDirIsRefused) {
  // The class library's error box ends the text with a full stop.
  std::string refusal = "Wendrith requires Lumbrel version " + Version() + ".";
  std::vector<Box> boxes;
  for (const char* rootDir : {"<no key>", "", "relative/ide"}) {
    SCOPED_TRACE(rootDir);
    if (std::string(rootDir) != "<no key>") SetRootDir(rootDir);
    EXPECT_EQ(Run(Bin() + "/zwinst" + V(), {kOk}, boxes), 1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, refusal);
    EXPECT_EQ(boxes[1].type, 0x10);  // the class library's error box
    EXPECT_EQ(Run(Bin() + "/zwuninst" + V(), {kOk}, boxes), 1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, refusal);
  }
  EXPECT_EQ(ExpertsValue(), "<none>");
}

TEST_P(ZwSetupTest, AMissingReadMeStopsAfterTheLibraryWasCopied) {
  SetRootDir(ide_);
  std::string kit = root_->Path("kit");
  std::filesystem::create_directories(kit);
  std::filesystem::copy_file(Bin() + "/zwinst" + V(), kit + "/zwinst" + V());
  std::filesystem::copy_file(Bin() + "/" + Lib(), kit + "/" + Lib());
  ::chmod((kit + "/zwinst" + V()).c_str(), 0755);
  std::vector<Box> boxes;
  EXPECT_EQ(Run(kit + "/zwinst" + V(), {kOk}, boxes), 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Cannot find file \"" + kit + "/" + ReadMe() + "\". Installation aborted.");
  EXPECT_TRUE(Same(kit + "/" + Lib(), ide_ + "/BIN/" + Lib()));  // kept
  EXPECT_EQ(ExpertsValue(), "<none>");
}

TEST_P(ZwSetupTest, AReinstallLeavesTheMappedOldLibraryIntact) {
  SetRootDir(ide_);
  std::vector<Box> boxes;
  ASSERT_EQ(Run(Bin() + "/zwinst" + V(), {kOk}, boxes), 0);
  std::string installed = ide_ + "/BIN/" + Lib();
  // As a running host has it: mapped. Overwriting in place would change (or cut) the mapping.
  int fd = ::open(installed.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  struct stat before {};
  ::fstat(fd, &before);
  auto* map = static_cast<unsigned char*>(::mmap(nullptr, static_cast<size_t>(before.st_size), PROT_READ, MAP_SHARED, fd, 0));
  ASSERT_NE(map, MAP_FAILED);
  std::string original(reinterpret_cast<char*>(map), static_cast<size_t>(before.st_size));
  ASSERT_EQ(Run(Bin() + "/zwinst" + V(), {kOk}, boxes), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(map), static_cast<size_t>(before.st_size)), original);
  struct stat after {};
  ASSERT_EQ(::stat(installed.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file renamed over the name
  ::munmap(map, static_cast<size_t>(before.st_size));
  ::close(fd);
}

TEST_P(ZwSetupTest, ARealDeletionFailureIsReported) {
  SetRootDir(ide_);
  std::vector<Box> boxes;
  ASSERT_EQ(Run(Bin() + "/zwinst" + V(), {kOk}, boxes), 0);
  // A folder in the library's place cannot be deleted as a file.
  std::filesystem::remove(ide_ + "/BIN/" + Lib());
  std::filesystem::create_directories(ide_ + "/BIN/" + Lib() + "/inside");
  EXPECT_EQ(Run(Bin() + "/zwuninst" + V(), {kOk}, boxes), 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text.rfind("Error ", 0), 0u) << boxes[1].text;
  EXPECT_NE(boxes[1].text.find(" deleting " + ide_ + "/BIN/" + Lib()), std::string::npos) << boxes[1].text;
  EXPECT_FALSE(std::filesystem::exists(ide_ + "/BIN/" + ReadMe()));  // the rest was still removed
}

TEST_P(ZwSetupTest, ACopyThatFailsNamesTheTargetAndLeavesNoHalfFile) {
  SetRootDir(ide_);
  // A non-empty folder in the library's place: the copy cannot be put there.
  std::filesystem::create_directories(ide_ + "/BIN/" + Lib() + "/inside");
  std::vector<Box> boxes;
  EXPECT_EQ(Run(Bin() + "/zwinst" + V(), {kOk}, boxes), 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Error 21 creating " + ide_ + "/BIN/" + Lib() + ".");  // EISDIR
  // Only the folder is there: the temporary copy was removed, nothing else was written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ide_ + "/BIN"), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(ExpertsValue(), "<none>");
}

// Links already in the target are never written through. The library's own name and the
// names a temporary copy once had (<lib>.zwinst-<pid>) linked to files outside: the copies
// replace the links and the outside files keep their contents. BIN itself a link to a folder
// outside: the install is refused, naming the link, and nothing is written there.
TEST_P(ZwSetupTest, LinksInTheTargetAreReplacedOrRefusedNeverFollowed) {
  namespace fs = std::filesystem;
  SetRootDir(ide_);
  const std::string outside = root_->Path("outside");
  fs::create_directories(outside);
  WriteFile(outside + "/victim", "keep me");
  fs::create_symlink(outside + "/victim", ide_ + "/BIN/" + Lib());
  fs::create_symlink(outside + "/victim", ide_ + "/BIN/" + ReadMe());
  for (int pid = 1; pid < 400; ++pid)
    fs::create_symlink(outside + "/victim", ide_ + "/BIN/" + Lib() + ".zwinst-" + std::to_string(pid));
  std::vector<Box> boxes;
  ASSERT_EQ(Run(Bin() + "/zwinst" + V(), {kOk}, boxes), 0);
  EXPECT_EQ(ReadFile(outside + "/victim"), "keep me");
  EXPECT_FALSE(fs::is_symlink(ide_ + "/BIN/" + Lib()));
  EXPECT_FALSE(fs::is_symlink(ide_ + "/BIN/" + ReadMe()));
  EXPECT_TRUE(Same(Bin() + "/" + Lib(), ide_ + "/BIN/" + Lib()));
  EXPECT_TRUE(Same(Bin() + "/" + ReadMe(), ide_ + "/BIN/" + ReadMe()));

  fs::remove_all(ide_ + "/BIN");
  fs::create_symlink(outside, ide_ + "/BIN");
  ASSERT_EQ(Run(Bin() + "/zwinst" + V(), {kOk}, boxes), 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Error 40 creating " + ide_ + "/BIN/" + Lib() + " (the folder BIN is a link)");  // ELOOP
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
  EXPECT_EQ(ReadFile(outside + "/victim"), "keep me");
}

// The IDE host records its installation (RootDir, BIN/); the installed add-in loads in it, and
// a host that has it loaded keeps working while the add-in is installed again.
TEST_P(ZwSetupTest, ARunningIdeHostKeepsWorkingThroughAReinstall) {
  std::string host = Bin() + "/idehost";
  int status = 0;
  RunCommand("printf 'quit\\n' | COLLECTION_HEADLESS=1 '" + host + "' --ide " + V() + " >/dev/null 2>&1", &status);
  ASSERT_EQ(status, 0);
  std::vector<Box> boxes;
  ASSERT_EQ(Run(Bin() + "/zwinst" + V(), {kOk}, boxes), 0);
  std::string installed = ExpertsValue();
  ASSERT_TRUE(std::filesystem::exists(installed)) << installed;
  std::string go = root_->Path("go"), out = root_->Path("host.out");
  // The host loads the add-in, waits for the reinstall, then lists its add-ins and menu.
  std::string script = "( printf 'experts\\n'; while [ ! -f '" + go +
                       "' ]; do sleep 0.05; done; printf 'addins\\nmenu\\nquit\\n' ) | COLLECTION_HEADLESS=1 '" + host +
                       "' --ide " + V() + " > '" + out + "' 2>&1; echo $? >> '" + out + ".rc'";
  std::thread runner([&] { RunCommand(script); });
  // The host has read "experts" and loaded the library: it is in a process's memory map.
  const std::string mapped = "grep -lsF -- '" + std::filesystem::canonical(installed).string() + "' /proc/[0-9]*/maps";
  if (!testing_support::WaitUntil([&] { return !RunCommand(mapped).empty(); })) {
    WriteFile(go, "");
    runner.join();
    FAIL() << "the IDE host never loaded " << installed << ":\n" << ReadFile(out);
  }
  EXPECT_EQ(Run(Bin() + "/zwinst" + V(), {kOk}, boxes), 0);
  WriteFile(go, "");
  runner.join();
  std::string text = ReadFile(out);
  EXPECT_NE(text.find("Wendrith (OrrickHale.Wendrith)"), std::string::npos) << text;
  EXPECT_NE(text.find("&Wendrith (WendrithItem) key 32882"), std::string::npos) << text;
  EXPECT_EQ(ReadFile(out + ".rc"), "0\n");
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, ZwSetupTest, ::testing::Values(3, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "Ide" + std::to_string(info.param); });

}  // namespace
