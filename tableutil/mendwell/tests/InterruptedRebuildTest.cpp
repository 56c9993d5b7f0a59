// A table whose writer was killed in the middle of a change, and a rebuild that the disk
// stops: the verify reports the table's own level (the interrupted change rolled back first,
// and said so), no row is lost, and a rebuild that failed counts no row as kept.
#include "TableFixture.h"

#include <mendwell/Vantrel.h>

#include <rtl/Exceptions.h>

#include <algorithm>
#include <string>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

using namespace mendwell_test;

namespace {

// A python writer that changes every row under a cache so small that the changed pages
// reach the database file before the commit, and is then killed: the rollback journal it
// leaves is hot.
const char* kKilledWriter =
    "import os, signal\n"
    "con = sqlite3.connect(db, isolation_level=None)\n"
    "con.execute('PRAGMA cache_size=2')\n"
    "con.execute('BEGIN')\n"
    "con.execute(\"UPDATE ITEMS SET Note = 'changed ' || Note, Amount = -Amount\")\n"
    "os.kill(os.getpid(), signal.SIGKILL)\n";

class InterruptedChangeTest : public TableTest {
protected:
  std::string W(const std::string& f) const { return root_->Work() + "/" + f; }
  std::string Rows() { return Sqlite(DbFile(), "SELECT count(*), sum(length(Note)), sum(Amount) FROM ITEMS"); }

  // Runs the killed writer; the journal it leaves must be there afterwards.
  void KillAWriterMidChange() {
    std::string script = W("writer.py");
    WriteFile(script, std::string("import sqlite3, sys\ndb = sys.argv[1]\n") + kKilledWriter);
    RunCommand("/usr/bin/python3 '" + script + "' '" + DbFile() + "' >/dev/null 2>&1");
    ASSERT_EQ(access((DbFile() + "-journal").c_str(), F_OK), 0) << "the killed writer left no journal";
  }

  std::vector<std::string> said_;
  struct Listener : TObject {
    std::vector<std::string>* said;
    void Verify(TObject*, const TVerifyCBData& d) { if (d.PercentDone < 0) said->push_back(d.TableName); }
    void Rebuild(TObject*, const TRebuildCBData& d) { if (d.PercentDone < 0) said->push_back(d.Message); }
  } listener_;

  void Listen(TVantrel& v) {
    listener_.said = &said_;
    v.OnInfoVerify = TInfoVerifyEvent(&listener_, &Listener::Verify);
    v.OnInfoRebuild = TInfoRebuildEvent(&listener_, &Listener::Rebuild);
    v.SetCBActive(true);
  }
  bool Said(const std::string& start) const {
    return std::any_of(said_.begin(), said_.end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; });
  }
};

// The verify reports the table's own level, the rebuild keeps every row: both after rolling
// the killed writer's change back, which they say.
TEST_F(InterruptedChangeTest, VerifyAndRebuildRollTheChangeBackFirst) {
  for (bool rebuild : {false, true}) {
    SCOPED_TRACE(rebuild ? "rebuild" : "verify");
    TearDown();
    SetUp();
    said_.clear();
    MakeItemsIn(DbFile(), root_->Work(), "ITEMS", 5000, "dense", W("ids.json"));
    const std::string before = Rows();
    KillAWriterMidChange();
    TVantrel v(nullptr);
    Listen(v);
    v.SetTableName(Table("ITEMS"));
    if (rebuild) {
      v.ExecuteRebuild(v.GetpCRTblDesc());
      EXPECT_EQ(v.GetRebuildOutcome().iRowsKept, 5000);
    } else {
      v.ExecuteVerify();
      EXPECT_EQ(v.GetErrorLevel(), 0);
    }
    EXPECT_TRUE(Said("The database of ITEMS held an interrupted change")) << ::testing::PrintToString(said_);
    EXPECT_NE(access((DbFile() + "-journal").c_str(), F_OK), 0) << "the journal is still there";
    EXPECT_EQ(Sqlite(DbFile(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Rows(), before);
  }
}

// The table's folder on a small file system of its own (a tmpfs where the test may mount
// one), or the file size limit of the process otherwise; either way the rebuild's writes
// run out of room while the table itself is whole.
class RoomLimit {
public:
  RoomLimit(const std::string& folder) : folder_(folder) {
    if (geteuid() == 0 && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=6m") == 0) mounted_ = true;
  }
  ~RoomLimit() {
    Release();
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  // Gives the room back (the files stay where they are).
  void Release() {
    if (mounted_) RunCommand("rm -f '" + folder_ + "/filler'");
    if (limited_) ::setrlimit(RLIMIT_FSIZE, &old_);
    limited_ = false;
    ::signal(SIGXFSZ, SIG_DFL);
  }
  // Leaves `spare` bytes of room beside a database file of `size` bytes.
  void Leave(off_t size, off_t spare) {
    if (mounted_) {
      struct statvfs fs {};
      ASSERT_EQ(::statvfs(folder_.c_str(), &fs), 0);
      off_t freeBytes = static_cast<off_t>(fs.f_bavail) * static_cast<off_t>(fs.f_frsize);
      ASSERT_GT(freeBytes, spare);
      RunCommand("fallocate -l " + std::to_string(freeBytes - spare) + " '" + folder_ + "/filler'");
    } else {
      ::signal(SIGXFSZ, SIG_IGN);
      ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_), 0);
      struct rlimit lim = old_;
      lim.rlim_cur = static_cast<rlim_t>(size + spare);
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
      limited_ = true;
    }
  }
  bool Mounted() const { return mounted_; }

private:
  std::string folder_;
  bool mounted_ = false, limited_ = false;
  struct rlimit old_ {};
};

TEST_F(InterruptedChangeTest, RebuildStoppedByAFullDiskCountsNoRowAsKept) {
  RoomLimit room(data_);
  MakeItemsIn(DbFile(), root_->Work(), "ITEMS", 8000, "wide", W("ids.json"));
  const std::string before = Rows();
  off_t size = static_cast<off_t>(std::stoll(RunCommand("stat -c %s '" + DbFile() + "'")));
  // Room for the backup's first steps, not for the rows the commit writes.
  room.Leave(size, 400 * 1024);
  TVantrel v(nullptr);
  v.SetTableName(Table("ITEMS"));
  std::string message;
  try {
    v.ExecuteRebuild(v.GetpCRTblDesc());
  } catch (const Exception& e) {
    message = e.GetMessage();
  }
  room.Release();
  EXPECT_FALSE(message.empty()) << "the rebuild reported success on a full disk";
  // A full file system says so; the file size limit reads as a write error.
  if (room.Mounted()) {
    EXPECT_NE(message.find("full"), std::string::npos) << message;
  }
  EXPECT_EQ(v.GetRebuildOutcome().iRowsKept, 0);
  EXPECT_EQ(Sqlite(DbFile(), "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Rows(), before);
}

}  // namespace
