// Registry batches: the changes of one operation reach the store file in one rewrite at the
// commit, are seen by reads inside the batch, and are dropped whole when the batch is not
// committed or its files cannot be written (a full disk, a killed writer); other processes
// wait for the batch.
#include <rtl/Exceptions.h>
#include <rtl/Registry.h>

#include <gtest/gtest.h>
#include <testing/SmallDisk.h>
#include <testing/TempRoot.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using testing_support::ReadFile;

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The files of a folder other than the store files and the lock: leftovers of writers.
std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename();
    bool store = name.size() > 4 && name.compare(name.size() - 4, 4, ".reg") == 0;
    if (!store && name != "registry.lock") found.push_back(name);
  }
  return found;
}

// Runs f in a child process and returns what it wrote to the pipe it is given, and its exit
// status through *status.
std::string FromChild(const std::function<void(int fd)>& f, int* status) {
  int fds[2];
  if (::pipe(fds) != 0) return "<no pipe>";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    try {
      f(fds[1]);
    } catch (...) {
      _exit(3);
    }
    _exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  ::waitpid(pid, status, 0);
  return out;
}

void Say(int fd, const std::string& text) {
  if (::write(fd, text.data(), text.size()) < 0) _exit(4);
}

class RegistryBatchTest : public ::testing::Test {
protected:
  std::string StoreFile(const char* root = "HKEY_CURRENT_USER") const { return root_ + "/registry/" + root + ".reg"; }
  testing_support::TempRoot temp_{"rtl-regbatch"};
  const std::string& root_ = temp_.Settings();
};

TEST_F(RegistryBatchTest, ChangesAreSeenInsideAndWrittenOnceAtTheCommit) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Tevanne", true));
    reg.WriteString("Before", "1");
  }
  const std::string before = ReadFile(StoreFile());
  const ino_t inode = InodeOf(StoreFile());
  TRegistryBatch batch;
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Tevanne", false));
  reg.WriteString("Before", "2");
  ASSERT_TRUE(reg.OpenKey("Lumbrel\\2.0", true));
  for (int i = 0; i < 50; ++i) reg.WriteInteger("V" + std::to_string(i), i);
  ASSERT_TRUE(reg.CreateKey("Sub"));
  ASSERT_TRUE(reg.DeleteValue("V7"));
  // Reads inside the batch see its changes ...
  EXPECT_EQ(reg.ReadInteger("V49"), 49);
  EXPECT_FALSE(reg.ValueExists("V7"));
  EXPECT_TRUE(reg.KeyExists("Sub"));
  TRegistry other;
  ASSERT_TRUE(other.OpenKey("\\Software\\Tevanne", false));
  EXPECT_EQ(other.ReadString("Before"), "2");
  // ... while the file is the one from before: not one rewrite yet.
  EXPECT_EQ(ReadFile(StoreFile()), before);
  EXPECT_EQ(InodeOf(StoreFile()), inode);
  ASSERT_TRUE(batch.Commit()) << batch.Error();
  EXPECT_NE(InodeOf(StoreFile()), inode);
  // A fresh process reads every change from the file.
  int status = 0;
  std::string seen = FromChild(
      [](int fd) {
        TRegistry r;
        if (!r.OpenKey("\\Software\\Tevanne\\Lumbrel\\2.0", false)) _exit(1);
        Say(fd, std::to_string(r.ValueNames().size()) + " " + std::to_string(r.ReadInteger("V49")) + " " +
                    (r.KeyExists("Sub") ? "sub" : "nosub"));
        r.OpenKey("\\Software\\Tevanne", false);
        Say(fd, " " + r.ReadString("Before"));
      },
      &status);
  EXPECT_EQ(seen, "49 49 sub 2");
}

TEST_F(RegistryBatchTest, BatchNotCommittedLeavesTheStoreAsItWas) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Keep", true));
    reg.WriteString("Name", "old");
  }
  const std::string before = ReadFile(StoreFile());
  {
    TRegistryBatch batch;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Keep", false));
    reg.WriteString("Name", "new");
    ASSERT_TRUE(reg.OpenKey("\\Added\\Deeper", true));
    ASSERT_TRUE(reg.DeleteKey("\\Keep"));
    EXPECT_FALSE(reg.KeyExists("\\Keep"));
  }  // no Commit: dropped
  EXPECT_EQ(ReadFile(StoreFile()), before);
  TRegistry reg;
  EXPECT_FALSE(reg.KeyExists("\\Added"));
  ASSERT_TRUE(reg.OpenKey("\\Keep", false));
  EXPECT_EQ(reg.ReadString("Name"), "old");
}

TEST_F(RegistryBatchTest, NestedBatchJoinsTheOuterOne) {
  TRegistry reg;
  {
    TRegistryBatch outer;
    ASSERT_TRUE(reg.OpenKey("\\Outer", true));
    {
      TRegistryBatch inner;
      reg.WriteInteger("Inner", 1);
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_FALSE(fs::exists(StoreFile())) << "the inner commit wrote the store";
    reg.WriteInteger("Outer", 2);
    ASSERT_TRUE(outer.Commit()) << outer.Error();
  }
  std::string file = ReadFile(StoreFile());
  EXPECT_NE(file.find("V\tInner\t4\t1\n"), std::string::npos) << file;
  EXPECT_NE(file.find("V\tOuter\t4\t2\n"), std::string::npos) << file;
}

TEST_F(RegistryBatchTest, AnotherProcessWaitsForTheBatchAndKeepsItsChange) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Shared", true));
  }
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  auto batch = std::make_unique<TRegistryBatch>();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Shared", false));
  reg.WriteInteger("Parent", 1);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    Say(ready[1], "x");
    TRegistry child;
    if (!child.OpenKey("\\Shared", false)) _exit(1);
    // Waits for the parent's batch: the parent's value is there when the child gets in.
    if (!child.ValueExists("Parent")) _exit(2);
    child.WriteInteger("Child", 2);
    _exit(0);
  }
  ::close(ready[1]);
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  reg.WriteInteger("Parent2", 3);
  ASSERT_TRUE(batch->Commit()) << batch->Error();
  batch.reset();
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(reg.ReadInteger("Parent"), 1);
  EXPECT_EQ(reg.ReadInteger("Parent2"), 3);
  EXPECT_EQ(reg.ReadInteger("Child"), 2);
}

// A store whose folder lies on a full disk: the batch's commit fails saying so and naming the
// file, every store file stays byte for byte as before the batch, and the next write leaves
// no temporary file behind.
TEST_F(RegistryBatchTest, FullDiskFailsTheCommitAndKeepsEveryFile) {
  testing_support::SmallDisk disk(temp_.Root() + "/small", 3 << 20);
  const std::string settings = disk.Folder() + "/settings";
  ::setenv("COLLECTION_SETTINGS_ROOT", settings.c_str(), 1);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Small", true));
    reg.WriteString("Name", std::string(20000, 'a'));
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKey("CLSID", true));
    reg.WriteString("", "classes");
  }
  const std::string user = settings + "/registry/HKEY_CURRENT_USER.reg";
  const std::string classes = settings + "/registry/HKEY_CLASSES_ROOT.reg";
  const std::string userBefore = ReadFile(user), classesBefore = ReadFile(classes);
  disk.Fill(200 << 10);
  // The classes file (written first) takes a small change, the user file one that does not
  // fit: the classes file is put back as it was.
  int status = 0;
  std::string message = FromChild(
      [&](int fd) {
        disk.LimitWriter(200 << 10);
        TRegistryBatch batch;
        TRegistry reg;
        reg.SetRootKey(HKEY_CLASSES_ROOT);
        if (!reg.OpenKey("CLSID\\{0001}", true)) _exit(1);
        reg.WriteString("", "a class");
        reg.SetRootKey(HKEY_CURRENT_USER);
        if (!reg.OpenKey("Software\\Small", false)) _exit(1);
        reg.WriteString("Big", std::string(600 << 10, 'b'));
        if (batch.Commit()) _exit(2);
        Say(fd, batch.Error());
        // Reads after the failed commit see the store as it was.
        if (reg.ValueExists("Big")) _exit(5);
      },
      &status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << message;
  EXPECT_NE(message.find("disk full"), std::string::npos) << message;
  EXPECT_NE(message.find(user), std::string::npos) << message;
  EXPECT_EQ(ReadFile(user), userBefore);
  EXPECT_EQ(ReadFile(classes), classesBefore);
  // A write without a batch fails the same way, naming the cause in the class library's error.
  std::string error = FromChild(
      [&](int fd) {
        disk.LimitWriter(200 << 10);
        TRegistry reg;
        if (!reg.OpenKey("Software\\Small", false)) _exit(1);
        try {
          reg.WriteString("Big", std::string(600 << 10, 'b'));
        } catch (const ERegistryException& e) {
          Say(fd, e.GetMessage());
        }
      },
      &status);
  EXPECT_EQ(error, "Failed to set data for 'Big': cannot write the registry store '" + user + "': disk full");
  EXPECT_EQ(ReadFile(user), userBefore);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Small", false));
    reg.WriteString("Small", "fits");
    EXPECT_EQ(reg.ReadString("Small"), "fits");
  }
  EXPECT_EQ(Leftovers(settings + "/registry"), std::vector<std::string>());
  ::setenv("COLLECTION_SETTINGS_ROOT", root_.c_str(), 1);
}

// A writer killed at moments spread over its batches leaves one whole batch or the one before,
// never a part of one; the next write clears its temporary file.
TEST_F(RegistryBatchTest, KilledWriterLeavesAWholeBatch) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Crash", true));
    reg.WriteString("Big", std::string(30000, 'o'));
    reg.WriteInteger("Round", -1);
    reg.WriteInteger("Size", 30000);
  }
  std::mt19937 random(65);
  for (int kill = 0; kill < 10; ++kill) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      for (int i = 0;; ++i) {
        TRegistryBatch batch;
        TRegistry reg;
        reg.OpenKey("Crash", false);
        int size = 30000 + 1000 * (i % 40);
        reg.WriteString("Big", std::string(static_cast<std::size_t>(size), static_cast<char>('a' + i % 26)));
        reg.WriteInteger("Round", i);
        reg.WriteInteger("Size", size);
        if (!batch.Commit()) _exit(1);
        if (i == 0) Say(ready[1], "x");
      }
    }
    ::close(ready[1]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);  // the writer is at work
    ::close(ready[0]);
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Crash", false)) << "kill " << kill;
    std::string big = reg.ReadString("Big");
    int round = reg.ReadInteger("Round");
    EXPECT_EQ(static_cast<int>(big.size()), reg.ReadInteger("Size")) << "kill " << kill;
    if (round >= 0) {
      EXPECT_EQ(big, std::string(big.size(), static_cast<char>('a' + round % 26))) << "kill " << kill;
    }
    reg.WriteInteger("AfterKill", kill);
    EXPECT_EQ(Leftovers(root_ + "/registry"), std::vector<std::string>()) << "kill " << kill;
  }
}

}  // namespace

namespace {

// A key with many values finds each by name (without regard to case) through deletions and
// renames at its start, middle and end, keeps their order, and reads back the same from the
// file in another process.
TEST_F(RegistryBatchTest, KeyWithManyValuesFindsEachAfterDeletesAndRenames) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Wide", true));
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) {
    reg.WriteInteger("Value" + std::to_string(i), i);
    expected.push_back("Value" + std::to_string(i));
  }
  struct Step {
    const char* kind;  // "delete" or "rename"
    const char* name;
    const char* newName;
  } steps[] = {{"delete", "VALUE0", ""},        {"delete", "value39", ""},       {"delete", "Value20", ""},
               {"rename", "value5", "Fifth"},   {"rename", "Value6", "value6"}, {"rename", "Value7", "Value8"},
               {"delete", "Missing", ""},       {"rename", "Fifth", "FIFTH"}};
  for (const Step& s : steps) {
    if (std::string(s.kind) == "delete") {
      bool existed = std::find_if(expected.begin(), expected.end(), [&](const std::string& n) {
                       return strcasecmp(n.c_str(), s.name) == 0;
                     }) != expected.end();
      EXPECT_EQ(reg.DeleteValue(s.name), existed) << s.name;
      std::erase_if(expected, [&](const std::string& n) { return strcasecmp(n.c_str(), s.name) == 0; });
    } else {
      reg.RenameValue(s.name, s.newName);
      bool taken = std::find_if(expected.begin(), expected.end(), [&](const std::string& n) {
                     return strcasecmp(n.c_str(), s.newName) == 0 && strcasecmp(n.c_str(), s.name) != 0;
                   }) != expected.end();
      if (!taken)
        for (std::string& n : expected)
          if (strcasecmp(n.c_str(), s.name) == 0) n = s.newName;
    }
    ASSERT_EQ(reg.ValueNames(), expected) << s.kind << " " << s.name;
  }
  for (const std::string& n : expected) {
    std::string upper = n;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(reg.ValueExists(upper)) << n;
  }
  EXPECT_EQ(reg.ReadInteger("fifth"), 5);
  EXPECT_EQ(reg.ReadInteger("Value8"), 8);  // not taken over by the refused rename
  EXPECT_FALSE(reg.ValueExists("Value20"));
  int status = 0;
  std::string names = FromChild(
      [](int fd) {
        TRegistry r;
        if (!r.OpenKey("\\Wide", false)) _exit(1);
        for (const std::string& n : r.ValueNames()) Say(fd, n + "=" + std::to_string(r.ReadInteger(n)) + ";");
      },
      &status);
  std::string want;
  for (const std::string& n : expected) want += n + "=" + std::to_string(reg.ReadInteger(n)) + ";";
  EXPECT_EQ(names, want);
}

// Values deleted one by one from a key of many, in several orders and with values added
// between the deletes: the others keep their order, are found by name, are counted, and
// reach the store file as they are.
TEST_F(RegistryBatchTest, DeletingManyValuesKeepsTheOthersInOrder) {
  const int n = 100;
  struct Order {
    const char* name;
    std::function<std::vector<int>()> doomed;
    int addEvery;  // a new value after every this many deletes (0: none)
  } orders[] = {
      {"first to last", [&] { std::vector<int> v; for (int i = 0; i < n; ++i) v.push_back(i); return v; }, 0},
      {"last to first", [&] { std::vector<int> v; for (int i = n - 1; i >= 0; --i) v.push_back(i); return v; }, 0},
      {"every other", [&] { std::vector<int> v; for (int i = 0; i < n; i += 2) v.push_back(i); return v; }, 0},
      {"middle out, adding", [&] { std::vector<int> v; for (int i = 0; i < n / 2; ++i) { v.push_back(n / 2 + i); v.push_back(n / 2 - 1 - i); } return v; }, 7},
      {"shuffled, adding", [&] { std::vector<int> v; for (int i = 0; i < n; ++i) v.push_back(i); std::shuffle(v.begin(), v.end(), std::mt19937(7)); v.resize(90); return v; }, 3},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    TRegistry reg;
    reg.DeleteKey("\\Emptied");
    ASSERT_TRUE(reg.OpenKey("\\Emptied", true));
    std::vector<std::string> expected;
    {
      TRegistryBatch batch;
      for (int i = 0; i < n; ++i) {
        reg.WriteInteger("Value" + std::to_string(i), i);
        expected.push_back("Value" + std::to_string(i));
      }
      ASSERT_TRUE(batch.Commit());
    }
    int deletes = 0, added = 0;
    TRegistryBatch deleting;  // in memory until the commit: reads inside see every change
    for (int i : order.doomed()) {
      const std::string name = "VALUE" + std::to_string(i);
      ASSERT_TRUE(reg.DeleteValue(name)) << name;
      EXPECT_FALSE(reg.DeleteValue(name)) << name;
      std::erase(expected, "Value" + std::to_string(i));
      if (order.addEvery && ++deletes % order.addEvery == 0) {
        const std::string extra = "Added" + std::to_string(added);
        reg.WriteInteger(extra, 1000 + added++);
        expected.push_back(extra);
      }
      ASSERT_EQ(reg.ValueNames(), expected) << "after deleting " << name;
    }
    ASSERT_TRUE(deleting.Commit());
    TRegKeyInfo info;
    ASSERT_TRUE(reg.GetKeyInfo(info));
    EXPECT_EQ(info.NumValues, static_cast<Integer>(expected.size()));
    for (const std::string& name : expected) EXPECT_TRUE(reg.ValueExists(name)) << name;
    for (int i = 0; i < added; ++i) EXPECT_EQ(reg.ReadInteger("added" + std::to_string(i)), 1000 + i);
    int status = 0;
    std::string names = FromChild(
        [](int fd) {
          TRegistry r;
          if (!r.OpenKey("\\Emptied", false)) _exit(1);
          for (const std::string& v : r.ValueNames()) Say(fd, v + ";");
        },
        &status);
    std::string want;
    for (const std::string& name : expected) want += name + ";";
    EXPECT_EQ(names, want);
  }
}

}  // namespace
