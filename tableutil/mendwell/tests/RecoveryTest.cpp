// Row recovery over damage made by outside tools only: python writes a table of the engine's
// layout, damages pages found through dbstat (or the file itself), and reads every row it
// still can, one rowid at a time, before the repair. Afterwards every one of those rows must
// be in the rebuilt table, the problem or key-violation table, or the backup, value for
// value; the verify gives each damage its level; a repair that can keep nothing changes
// nothing.
#include "TableFixture.h"

#include <mendwell/Vantrel.h>
#include <mendwell/VantrelIdx.h>

#include <db/TableFiles.h>
#include <testing/WaitUntil.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace mendwell_test;

namespace {

// Every row python can still read, one rowid at a time (argv[2]: the rowids; argv[3]: out).
const char* kOracle =
    "def val(v):\n"
    "    if isinstance(v, bytes): return ['b', v.hex()]\n"
    "    if isinstance(v, float): return ['f', v.hex()]\n"
    "    return v\n"
    "ids = json.load(open(sys.argv[2]))\n"
    "rows = []\n"
    "try:\n"
    "    con = sqlite3.connect(db)\n"
    "    for i in ids:\n"
    "        try:\n"
    "            r = con.execute('SELECT Id, Name, Amount, Note FROM ITEMS WHERE rowid=?', (i,)).fetchone()\n"
    "            if r: rows.append([val(v) for v in r])\n"
    "        except sqlite3.DatabaseError: pass\n"
    "except sqlite3.DatabaseError: pass\n"
    "json.dump(rows, open(sys.argv[3], 'w'))\n"
    "print(len(rows))\n";

// How many of the oracle's rows are in none of the tables after the repair (argv[2]: the
// oracle; argv[3]: the private directory's database).
const char* kMissing =
    "def val(v):\n"
    "    if isinstance(v, bytes): return ['b', v.hex()]\n"
    "    if isinstance(v, float): return ['f', v.hex()]\n"
    "    return v\n"
    "found = set()\n"
    "for path, table in ((db, 'ITEMS'), (db, 'ITEMS_'), (sys.argv[3], 'PROBLEMS'), (sys.argv[3], 'KEYVIOL')):\n"
    "    try:\n"
    "        con = sqlite3.connect(path)\n"
    "        for r in con.execute('SELECT Id, Name, Amount, Note FROM \"%s\"' % table):\n"
    "            found.add(json.dumps([val(v) for v in r]))\n"
    "    except sqlite3.DatabaseError: pass\n"
    "rows = json.load(open(sys.argv[2]))\n"
    "print(sum(1 for r in rows if json.dumps(r) not in found))\n";

struct RecoveryCase {
  const char* damage;
  const char* scheme;
  int rows;
  int level;          // what the verify reports; -1: the verify refuses with an error
  bool rebuildLoses;  // the rebuild keeps what is readable and says that rows were lost
  bool refuses;       // the rebuild refuses and the file stays as it was
};

class RecoveryTest : public TableTest {
protected:
  std::string W(const std::string& f) const { return root_->Work() + "/" + f; }
  std::string Run(const char* script, const std::string& args) { return Python(script + std::string(), DbFile() + "' '" + args, root_->Work()); }
  std::string Checksum() { return RunCommand("sha256sum '" + DbFile() + "' | cut -c1-64"); }
};

TEST_F(RecoveryTest, EveryReadableRowIsFoundAgain) {
  const RecoveryCase cases[] = {
      {"leaf", "dense", 1000, 4, true, false},
      {"leaf", "sparse", 1000, 4, true, false},
      {"leaf", "random", 3000, 4, true, false},
      {"two-leaves", "dense", 1000, 4, true, false},
      {"cell-pointer", "dense", 1000, 4, true, false},
      {"interior", "sparse", 100000, 4, false, false},
      {"root", "dense", 1000, 4, false, false},
      {"index-leaf", "dense", 1000, 2, false, false},
      {"meta-tables", "dense", 1000, 3, false, false},
      {"meta-indexes", "dense", 1000, 0, false, false},
      {"truncated", "dense", 1000, -1, false, true},  // the schema names pages past the end
      {"schema", "dense", 1000, -1, false, true},
      {"zeroed-first-page", "dense", 1000, -1, false, true},
      {"leaf", "random", 100000, 4, true, false},
      // Over 16 MB of rows: the rebuild's writer spills its cache to the file while it reads.
      {"leaf", "wide", 100000, 4, true, false},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(std::string(c.damage) + ", " + c.scheme + " rowids, " + std::to_string(c.rows) + " rows");
    TearDown();
    SetUp();
    MakeItemsIn(DbFile(), root_->Work(), "ITEMS", c.rows, c.scheme, W("ids.json"));
    DamageIn(DbFile(), root_->Work(), "ITEMS", c.damage);
    int readable = std::stoi(Run(kOracle, W("ids.json") + "' '" + W("oracle.json")));
    std::string before = Checksum();

    // The verify.
    TVantrel v(nullptr);
    try {
      v.SetTableName(Table("ITEMS"));
      v.ExecuteVerify();
      EXPECT_EQ(v.GetErrorLevel(), c.level);
    } catch (const Exception& e) {
      EXPECT_EQ(c.level, -1) << e.GetMessage();
      EXPECT_NE(e.GetMessage().find("damaged"), std::string::npos) << e.GetMessage();
    }
    if (c.refuses) {
      EXPECT_EQ(readable, 0);
      EXPECT_EQ(Checksum(), before);
      continue;
    }

    // The rebuild from the table's own structure (the borrowed one where the type entry
    // is garbled: the descriptor is the same).
    bool lossReported = false;
    try {
      v.ExecuteRebuild(v.GetpCRTblDesc());
    } catch (const Exception& e) {
      lossReported = true;
      EXPECT_NE(e.GetMessage().find("unrecoverable"), std::string::npos) << e.GetMessage();
    }
    EXPECT_EQ(lossReported, c.rebuildLoses);
    const TURebuildOutcome& o = v.GetRebuildOutcome();
    EXPECT_GE(o.iRowsRead, readable);
    EXPECT_EQ(o.iRowsKept + o.iRowsProblem + o.iRowsKeyViol, o.iRowsRead);
    EXPECT_EQ(o.iRowsUnrecoverable > 0, c.rebuildLoses);
    EXPECT_EQ(Run(kMissing, W("oracle.json") + "' '" + PrivFile()), "0");
    EXPECT_EQ(Sqlite(DbFile(), "PRAGMA integrity_check"), "ok");
    // Verified again: sound.
    TVantrel again(nullptr);
    again.SetTableName(Table("ITEMS"));
    again.ExecuteVerify();
    EXPECT_EQ(again.GetErrorLevel(), 0);
  }
}

// A damaged secondary index holds no data: the verify says level 2 (rows intact), and
// regenerating the index drops and makes it anew from the table.
TEST_F(RecoveryTest, DamagedIndexIsRegeneratedFromTheTable) {
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "RegenAll" : "one index");
    TearDown();
    SetUp();
    MakeItemsIn(DbFile(), root_->Work(), "ITEMS", 1000, "dense", W("ids.json"));
    DamageIn(DbFile(), root_->Work(), "ITEMS", "index-leaf");
    // Without RegenAll only the indexes flagged out of date are regenerated.
    if (!all) Python("con = sqlite3.connect(db)\ncon.execute(\"UPDATE __dbe_indexes SET outofdate=1\")\ncon.commit()\n", DbFile(), root_->Work());
    TIdxUtl u(nullptr);
    u.SetRegenAll(all);
    u.SetTableName(Table("ITEMS"));
    u.RegenIndex();
    EXPECT_EQ(Sqlite(DbFile(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Sqlite(DbFile(), "SELECT count(*) FROM ITEMS INDEXED BY \\\"ITEMS\\$ByName\\\""), "1000");
  }
}

// A table named like the backup is the user's: the backup takes a free name and says so.
TEST_F(RecoveryTest, BackupNeverReplacesATableOfItsName) {
  MakeItemsIn(DbFile(), root_->Work(), "ITEMS", 1000, "dense", W("ids.json"));
  MakeItemsIn(DbFile(), root_->Work(), "ITEMS_", 10, "sparse", W("ids2.json"));
  std::string users = Sqlite(DbFile(), "SELECT group_concat(Id) FROM ITEMS_");
  TVantrel v(nullptr);
  std::vector<std::string> said;
  struct Listener : TObject {
    std::vector<std::string>* said;
    void Rebuild(TObject*, const TRebuildCBData& d) { if (d.PercentDone < 0) said->push_back(d.Message); }
  } l;
  l.said = &said;
  v.OnInfoRebuild = TInfoRebuildEvent(&l, &Listener::Rebuild);
  v.SetCBActive(true);
  v.SetTableName(Table("ITEMS"));
  v.ExecuteRebuild(v.GetpCRTblDesc());
  EXPECT_EQ(Sqlite(DbFile(), "SELECT group_concat(Id) FROM ITEMS_"), users);
  EXPECT_STREQ(v.GetRebuildOutcome().szBackupName, "ITEMS_1");
  EXPECT_EQ(Sqlite(DbFile(), "SELECT count(*) FROM ITEMS_1"), "1000");
  EXPECT_NE(std::find(said.begin(), said.end(), "A table ITEMS_ exists: the backup is ITEMS_1"), said.end());
}

// Without a private directory the quick header check leaves nothing in the temporary folder.
TEST_F(RecoveryTest, QuickCheckLeavesNoScratchDatabase) {
  MakeItemsIn(DbFile(), root_->Work(), "ITEMS", 10, "dense", W("ids.json"));
  std::string tmp = root_->Path("tmp");
  RunCommand("mkdir -p '" + tmp + "'");
  const char* old = ::getenv("TMPDIR");
  std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  Session->SetPrivateDir("");
  {
    TVantrel v(nullptr);
    v.SetTableName(Table("ITEMS"));
    EXPECT_EQ(v.GetErrorLevel(), 0);
  }
  if (old) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_EQ(RunCommand("ls -A '" + tmp + "'"), "");
}

// A table that another program holds under an exclusive lock: the message names the lock
// and nothing changes.
TEST_F(RecoveryTest, LockedTableIsNamedAndLeftAlone) {
  MakeItemsIn(DbFile(), root_->Work(), "ITEMS", 1000, "dense", W("ids.json"));
  std::string before = Checksum();
  std::string ready = W("locked"), release = W("release");
  std::string holder = "import time, os\ncon = sqlite3.connect(db, isolation_level=None)\ncon.execute('BEGIN EXCLUSIVE')\n"
                       "open('" + ready + "', 'w').close()\n"
                       "while not os.path.exists('" + release + "'): time.sleep(0.05)\ncon.execute('ROLLBACK')\n";
  WriteFile(W("hold.py"), "import sqlite3, sys\ndb = sys.argv[1]\n" + holder);
  RunCommand("(/usr/bin/python3 '" + W("hold.py") + "' '" + DbFile() + "' >/dev/null 2>&1 &)");
  ASSERT_TRUE(testing_support::WaitUntil([&] { return access(ready.c_str(), F_OK) == 0; }))
      << "the program holding the lock never said it holds it";
  for (int op = 0; op < 2; ++op) {
    SCOPED_TRACE(op ? "rebuild" : "verify");
    try {
      TVantrel v(nullptr);
      v.SetTableName(Table("ITEMS"));
      if (op) v.ExecuteRebuild(v.GetpCRTblDesc());
      else v.ExecuteVerify();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_NE(e.GetMessage().find("locked by another program"), std::string::npos) << e.GetMessage();
      EXPECT_NE(e.GetMessage().find("database is locked"), std::string::npos) << e.GetMessage();
    }
  }
  WriteFile(release, "");
  // Anchored at the start of the command line: the shell that runs pgrep names the file too.
  const std::string holderRuns = "pgrep -f '^/usr/bin/python3 " + W("hold.py") + "'";
  EXPECT_TRUE(testing_support::WaitUntil([&] { return RunCommand(holderRuns).empty(); }))
      << "the program holding the lock did not end: " << RunCommand(holderRuns);
  EXPECT_EQ(Checksum(), before);
}

}  // namespace
