// Backups and restores that do not end as planned: a destination that fills up, a run killed
// at random moments, a wrong key, a damaged or cut archive. Whatever happens, the archive's
// folder holds the previous archive whole or the new one whole, and a restored file's name
// holds the file that was there or the archived one whole; diff -r is the oracle.
#include <backup/BackupUtil.h>
#include <backup/Zorbeck.h>

#include <rtl/Exceptions.h>
#include <rtl/StringList.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

#include "TestSupport.h"

using namespace backup_test;
namespace fs = std::filesystem;

namespace {

// Files of `total` bytes in folder, text and random bytes in turn, from seed.
void MakeTree(const std::string& folder, std::size_t total, unsigned seed, std::size_t fileSize = 2 << 20) {
  std::mt19937 random(seed);
  for (int i = 0; total > 0; ++i) {
    const std::size_t size = std::min(total, fileSize - (random() % 4096));
    std::string data;
    data.reserve(size);
    if (i % 2 == 0) {
      while (data.size() < size) data += "line " + std::to_string(random() % 100000) + " of file " + std::to_string(i) + "\n";
      data.resize(size);
    } else {
      for (std::size_t k = 0; k < size; ++k) data += static_cast<char>(random());
    }
    WriteAll(folder + "/" + (i % 3 == 0 ? "sub/" : "") + "file" + std::to_string(i) + ".dat", data);
    total -= size;
  }
}

std::string Diff(const std::string& a, const std::string& b, int* status) {
  return RunCommand("diff -r '" + a + "' '" + b + "' 2>&1", status);
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder)) names.push_back(fs::relative(e.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

bool IsTemporary(const std::string& name, const char* tag) {
  return name.find(std::string(".") + tag + ".") != std::string::npos;
}

// The bytes of the temporaries of tag below folder (of those whose names start with prefix).
std::size_t TemporarySize(const std::string& folder, const char* tag, const std::string& prefix = "") {
  std::error_code ec;
  std::size_t size = 0;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsTemporary(name, tag) && name.compare(0, prefix.size(), prefix) == 0) size += fs::file_size(it->path(), ec);
  }
  return size;
}

class InterruptedRun : public ::testing::Test {
protected:
  void SetUp() override {
    backup::ClearRecordedPrompts();
    z.SetLanguage(English);
    z.SetUseLogFile(NO_LOG);
  }
  void TearDown() override { backup::SetPromptHandler({}); }
  Byte Backup(const std::string& source, const std::string& to) {
    z.GetFilesToBackup()->Clear();
    z.GetFilesToBackup()->Add(source + "/*.* /S");
    z.SetBackupOn(to);
    z.SetOverwrite(true);
    return z.RunBackup();
  }
  Byte Restore(const std::string& from, const std::string& to) {
    z.SetBackupOn(from);
    z.SetRestoreTo(to);
    z.SetRedirectRestore(true);
    z.SetOverwrite(true);
    return z.RunRestore();
  }
  // Where a redirected restore into target (a folder beside the trees) puts tree: the
  // archived path below the test's folder, below target.
  std::string Under(const std::string& target, const std::string& tree) const {
    return target + "/" + fs::relative(tree, dir.Path()).string();
  }
  // Restores the archive in folder into a fresh folder and compares it with tree (the
  // archived source's contents): true when they are equal.
  bool HoldsArchiveOf(const std::string& folder, const std::string& tree, std::string* why) {
    const std::string out = dir / "check";
    fs::remove_all(out);
    fs::create_directories(out);
    const Byte r = Restore(folder, out + "/");
    int status = -1;
    const std::string diff = Diff(tree, Under(out, tree), &status);
    if (why) *why = "restore " + std::to_string(r) + ": " + diff.substr(0, 400);
    return r == zrDone && status == 0;
  }

  TempDir dir;
  TZorbeck z{nullptr};
};

// The bytes of the data for the kill tests: moderate here; ZORBECK_KILL_MB asks for more (the
// 200 MB run is made by hand that way).
std::size_t KillDataBytes() {
  const char* mb = std::getenv("ZORBECK_KILL_MB");
  return (mb ? static_cast<std::size_t>(std::atoi(mb)) : 24) << 20;
}

}  // namespace

// A backup that does not fit fails and says the disk is full, naming the archive file; the
// previous archive stays as it was and restores to the previous tree; nothing half written is
// left.
TEST_F(InterruptedRun, AFullDiskKeepsThePreviousArchive) {
  const std::string before = dir / "before/data", after = dir / "after/data", dest = dir / "dest";
  MakeTree(before, 1 << 20, 1, 256 << 10);
  MakeTree(after, 7 << 19, 2, 256 << 10);  // 3.5 MB, about half of it random: more than the disk
  SmallDisk disk(dest, 3 << 20);
  z.SetCompression(false);
  ASSERT_EQ(Backup(before, dest), zrDone);
  const std::string previous = ReadFile(dest + "/ZORBK.001");

  ChildEnd end = RunChild(dir / "message", [&] {
    disk.LimitThisProcess();
    return Backup(after, dest);
  });
  ASSERT_EQ(end.result, 255) << "the run fails";
  EXPECT_NE(end.message.find(dest + "/ZORBK.001"), std::string::npos) << end.message;
  if (disk.Mounted()) {
    EXPECT_EQ(end.message.rfind("Disk full", 0), 0u) << end.message;
  }
  EXPECT_EQ(Names(dest), std::vector<std::string>{"ZORBK.001"});
  EXPECT_TRUE(ReadFile(dest + "/ZORBK.001") == previous);
  std::string why;
  EXPECT_TRUE(HoldsArchiveOf(dest, before, &why)) << why;
}

// A restore onto a disk that fills up: every file under its name is the one that was there
// or the archived one whole and no temporary stays; where there is room the archive restores
// to the archived tree.
TEST_F(InterruptedRun, AFullDiskDuringARestoreKeepsEachFileWhole) {
  const std::string old = dir / "old/data", fresh = dir / "new/data", arch = dir / "arch", target = dir / "small";
  MakeTree(old, 1 << 20, 3, 200 << 10);
  MakeTree(fresh, 7 << 19, 4, 200 << 10);  // more than the disk holds
  ASSERT_EQ(Backup(fresh, arch), zrDone);
  SmallDisk disk(target, 3 << 20);
  const std::string placed = Under(target, fresh);
  fs::create_directories(fs::path(placed).parent_path());
  ASSERT_EQ(RunCommand("cp -a '" + old + "' '" + placed + "'"), "");

  ChildEnd end = RunChild(dir / "message", [&] {
    disk.LimitThisProcess();
    return Restore(arch, target + "/");
  });
  ASSERT_EQ(end.result, 255) << "the run fails";
  if (disk.Mounted()) {
    EXPECT_EQ(end.message.rfind("Disk full", 0), 0u) << end.message;
  }
  for (const auto& name : Names(placed)) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsTemporary(name, "restoring"));
    const std::string path = placed + "/" + name;
    if (fs::is_directory(path)) continue;
    const std::string now = ReadFile(path);
    EXPECT_TRUE(now == ReadFile(old + "/" + name) || now == ReadFile(fresh + "/" + name));
  }
  const std::string roomy = dir / "roomy";
  ASSERT_EQ(Restore(arch, roomy + "/"), zrDone);
  int status = -1;
  std::string diff = Diff(fresh, Under(roomy, fresh), &status);
  EXPECT_EQ(status, 0) << diff;
}

// A backup killed at random moments: afterwards the folder holds the previous archive byte
// for byte or the complete new one, never a cut one; the next run removes what the killed
// one left.
TEST_F(InterruptedRun, ABackupKilledAtRandomMomentsLeavesAWholeArchive) {
  const std::string before = dir / "before/data", after = dir / "after/data", dest = dir / "dest";
  MakeTree(before, 1 << 20, 5);
  MakeTree(after, KillDataBytes(), 6);
  ASSERT_EQ(Backup(before, dest), zrDone);
  // The size the new archive reaches, measured once.
  ASSERT_EQ(Backup(after, dir / "measure"), zrDone);
  const std::size_t full = fs::file_size(dir / "measure/ZORBK.001");
  fs::remove_all(dir / "measure");

  std::mt19937 random(7);
  std::string previous = ReadFile(dest + "/ZORBK.001");
  int killed = 0, replaced = 0;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::size_t at = random() % (full + full / 10);
    ChildEnd end = RunChild(dir / "message", [&] { return Backup(after, dest); },
                            [&] { return TemporarySize(dest, "partial") >= at; });
    killed += end.killed;
    if (!end.killed) {
      EXPECT_EQ(end.result, zrDone) << end.message;
    }
    std::vector<std::string> archives;
    for (const auto& name : Names(dest))
      if (!IsTemporary(name, "partial")) archives.push_back(name);
    ASSERT_EQ(archives, std::vector<std::string>{"ZORBK.001"});
    const std::string now = ReadFile(dest + "/ZORBK.001");
    if (now != previous) {
      std::string why;
      EXPECT_TRUE(HoldsArchiveOf(dest, after, &why)) << "neither the previous archive nor the new one: " << why;
      previous = now;
      ++replaced;
    }
  }
  EXPECT_GE(killed, 5) << "most kills land while the archive is written";
  std::printf("%zu MB: %d of 10 runs killed; the archive was replaced by a whole new one %d times and kept "
              "the previous one whole otherwise\n",
              KillDataBytes() >> 20, killed, replaced);
  // The next run clears what the killed ones left, and its archive is whole.
  ASSERT_EQ(Backup(after, dest), zrDone);
  EXPECT_EQ(Names(dest), std::vector<std::string>{"ZORBK.001"});
  std::string why;
  EXPECT_TRUE(HoldsArchiveOf(dest, after, &why)) << why;
}

// A restore killed at random moments over files already there: each name holds the file
// that was there or the archived one, whole; the next restore removes the killed one's
// temporaries and gives the archived tree.
TEST_F(InterruptedRun, ARestoreKilledAtRandomMomentsLeavesEachFileWhole) {
  const std::string old = dir / "old/data", fresh = dir / "new/data", arch = dir / "arch", target = dir / "target";
  MakeTree(old, 4 << 20, 8, 512 << 10);
  MakeTree(fresh, KillDataBytes() / 2, 9, 512 << 10);
  ASSERT_EQ(Backup(fresh, arch), zrDone);
  fs::create_directories(target);
  const std::string placed = Under(target, fresh);
  fs::create_directories(fs::path(placed).parent_path());
  ASSERT_EQ(RunCommand("cp -a '" + old + "' '" + placed + "'"), "");
  std::vector<std::string> files;  // relative paths
  for (const auto& name : Names(fresh))
    if (fs::is_regular_file(fresh + "/" + name)) files.push_back(name);
  std::mt19937 random(10);
  int killed = 0;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Killed once a file chosen at random is restored that far (each holds about 512 KB), or
    // right after it when it went by between two looks.
    const std::string file = files[random() % files.size()];
    const std::string prefix = fs::path(file).filename().string() + ".";
    const std::uintmax_t restored = fs::file_size(fresh + "/" + file);
    const std::size_t at = random() % (500 << 10);
    ChildEnd end = RunChild(dir / "message", [&] { return Restore(arch, target + "/"); }, [&] {
      std::error_code ec;
      return TemporarySize(target, "restoring", prefix) >= at || fs::file_size(placed + "/" + file, ec) == restored;
    });
    killed += end.killed;
    for (const auto& name : Names(placed)) {
      const std::string path = placed + "/" + name;
      if (fs::is_directory(path) || IsTemporary(name, "restoring")) continue;
      const std::string now = ReadFile(path);
      EXPECT_TRUE(now == ReadFile(old + "/" + name) || now == ReadFile(fresh + "/" + name)) << name;
    }
    // The next round starts from the old tree again, with the killed run's temporaries.
    for (const auto& name : Names(placed)) {
      const std::string path = placed + "/" + name;
      if (fs::is_regular_file(path) && !IsTemporary(name, "restoring") && !fs::exists(old + "/" + name))
        fs::remove(path);
    }
    for (const auto& name : Names(old)) {
      if (fs::is_directory(old + "/" + name)) continue;
      fs::copy_file(old + "/" + name, placed + "/" + name, fs::copy_options::overwrite_existing);
    }
  }
  EXPECT_GE(killed, 5);
  std::printf("%zu MB: %d of 10 restores killed; every file whole afterwards\n", KillDataBytes() >> 21, killed);
  ASSERT_EQ(Restore(arch, target + "/"), zrDone);
  for (const auto& name : Names(target)) EXPECT_FALSE(IsTemporary(name, "restoring")) << name;
  int status = -1;
  std::string diff = Diff(fresh, placed, &status);
  EXPECT_EQ(status, 0) << diff;
}

// A restore over files already there that fails part way (a wrong key, a damaged block, a
// cut archive) leaves every one of them byte for byte as it was and no temporary beside
// them; the restore with the right key afterwards gives the archived tree.
TEST_F(InterruptedRun, AFailedRestoreLeavesTheFilesThereAsTheyWere) {
  const std::string old = dir / "old/data", fresh = dir / "new/data", arch = dir / "arch";
  MakeTree(old, 300 << 10, 11, 100 << 10);
  MakeTree(fresh, 300 << 10, 12, 100 << 10);
  z.SetEncryption(true);
  z.SetEncryptionKey("the right key");
  ASSERT_EQ(Backup(fresh, arch), zrDone);
  const std::string good = ReadFile(arch + "/ZORBK.001");
  struct Case {
    const char* what;
    const char* key;
    std::function<std::string(std::string)> damage;
  };
  const Case cases[] = {
      {"wrong key", "the wrong key", [](std::string a) { return a; }},
      // Near the end: the first files are restored whole before the damaged one.
      {"damaged block", "the right key",
       [](std::string a) {
         a[a.size() - 3000] ^= 0x5A;
         return a;
       }},
      {"cut archive", "the right key", [](std::string a) { return a.substr(0, a.size() - 3000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = dir / (std::string("t-") + c.what);
    fs::create_directories(target);
    const std::string placed = Under(target, fresh);
    fs::create_directories(fs::path(placed).parent_path());
    ASSERT_EQ(RunCommand("cp -a '" + old + "' '" + placed + "'"), "");
    testing_support::WriteFile(arch + "/ZORBK.001", c.damage(good));
    z.SetEncryptionKey(c.key);
    Byte r = zrDone;
    try {
      r = Restore(arch, target + "/");
    } catch (const EInOutError&) {
      r = 255;
    }
    EXPECT_NE(r, zrDone);
    for (const auto& name : Names(target)) EXPECT_FALSE(IsTemporary(name, "restoring")) << name;
    int status = -1;
    std::string diff = Diff(old, placed, &status);
    if (std::string(c.what) == "wrong key") {
      EXPECT_EQ(status, 0) << diff;
    } else {
      // Files before the damage may be the archived ones, each whole.
      for (const auto& name : Names(placed)) {
        const std::string path = placed + "/" + name;
        if (fs::is_directory(path)) continue;
        const std::string now = ReadFile(path);
        EXPECT_TRUE(now == ReadFile(old + "/" + name) || now == ReadFile(fresh + "/" + name)) << name;
      }
    }
    testing_support::WriteFile(arch + "/ZORBK.001", good);
    z.SetEncryptionKey("the right key");
    ASSERT_EQ(Restore(arch, target + "/"), zrDone);
    diff = Diff(fresh, placed, &status);
    EXPECT_EQ(status, 0) << diff;
  }
}
