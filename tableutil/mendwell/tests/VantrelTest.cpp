// TVantrel over tables that outside tools wrote and damaged: the error levels, the rebuilds
// and what they leave, the step messages, progress, names, versions and bad input.
#include "TableFixture.h"

#include <mendwell/Vantrel.h>
#include <tutil/TUtil.h>

#include <db/TableFiles.h>
#include <rtl/Library.h>
#include <rtl/Registry.h>

#include <functional>
#include <vector>

using namespace mendwell_test;

namespace {

// Records what a TVantrel reports.
class Recorder : public TObject {
public:
  // Each call of VerReb adds one entry here and one to processes, so equal indexes in the two
  // lists describe the same report.
  std::vector<std::string> messages;
  std::vector<TUVerRebProcess> processes;
  std::vector<TVerifyCBData> verify;
  std::vector<TRebuildCBData> rebuild;
  // Number of the message, counted from 1, at which to ask for an abort. The default of -1 matches
  // no count.
  int abortAt = -1;

  // The message is stored before the count is compared, so abortAt = 1 aborts on the very first
  // message and that message is still recorded. At other counts the abort flag is left as it came
  // in.
  void VerReb(TObject*, const std::string& m, TUVerRebProcess p, bool& abort) {
    messages.push_back(m);
    processes.push_back(p);
    if (static_cast<int>(messages.size()) == abortAt) abort = true;
  }
  void Verify(TObject*, const TVerifyCBData& d) { verify.push_back(d); }
  void Rebuild(TObject*, const TRebuildCBData& d) { rebuild.push_back(d); }
  // The events are bound to this object's address, so the recorder has to stay alive for as long
  // as the component reports.
  void Attach(TVantrel& v) {
    v.OnInfoVerReb = TInfoVerRebEvent(this, &Recorder::VerReb);
    v.OnInfoVerify = TInfoVerifyEvent(this, &Recorder::Verify);
    v.OnInfoRebuild = TInfoRebuildEvent(this, &Recorder::Rebuild);
  }
};

class VantrelTest : public TableTest {
protected:
  std::string Integrity() { return Sqlite(DbFile(), "PRAGMA integrity_check"); }
  // std::stoi throws when the query's output does not begin with a number, so a failed query ends
  // the test instead of passing for a count of 0.
  int Count(const std::string& file, const std::string& table) {
    return std::stoi(Sqlite(file, "SELECT count(*) FROM \\\"" + table + "\\\""));
  }
  // An intact, empty copy of COUNTRY's structure in a borrow folder.
  std::string MakeBorrowedCountry() {
    std::string dir = root_->Path("borrow");
    RunCommand("mkdir -p '" + dir + "'");
    // kMetaSql has to run before the inserts into __dbe_tables and __dbe_indexes, which the other
    // statements here do not create. The columns and the key match COUNTRY, because a rebuild
    // takes its structure from this table.
    Python(std::string("con = sqlite3.connect(db)\n") + kMetaSql +
               "con.execute('CREATE TABLE COUNTRY (Code VARCHAR(2), Name VARCHAR(80), Num INTEGER, PRIMARY KEY (Code))')\n"
               "con.execute('CREATE INDEX \"COUNTRY$ByName\" ON COUNTRY (Name)')\n"
               "con.execute(\"INSERT INTO __dbe_tables VALUES ('COUNTRY', 'PALVRIN')\")\n"
               "con.execute(\"INSERT INTO __dbe_indexes VALUES ('COUNTRY$ByName', 'COUNTRY', 0)\")\n"
               "con.commit()\n",
           dir + "/database.sqlite", root_->Work());
    // The path names the table COUNTRY inside the folder's database.sqlite; no file called
    // COUNTRY.DB is written here.
    return dir + "/COUNTRY.DB";
  }
};

struct DamageCase {
  const char* name;
  // Three states matter: a null pointer selects DamageLeafPage, an empty string leaves the table
  // intact, and other text is Python run on the open connection con.
  const char* sql;  // run through writable_schema by python; empty: leaf-page damage
  int level;
};

// Each damage made by an outside tool gives its documented level.
TEST_F(VantrelTest, DamageGivesItsLevel) {
  // The levels follow what was hurt. For example, an index row merely flagged gives 1, while an
  // index declared over Num whose entries were built from Name gives 2.
  const DamageCase cases[] = {
      {"intact", "", 0},
      {"index flagged out of date", "con.execute(\"UPDATE __dbe_indexes SET outofdate=1\")", 1},
      {"index desynchronised",
       "con.execute('PRAGMA writable_schema=ON')\n"
       "con.execute(\"UPDATE sqlite_master SET sql='CREATE INDEX \\\"COUNTRY$ByName\\\" ON COUNTRY (Num)' WHERE name='COUNTRY$ByName'\")",
       2},
      {"metadata row garbled", "con.execute(\"UPDATE __dbe_tables SET tabletype=x'00ff13' WHERE name='COUNTRY'\")", 3},
      {"leaf page overwritten", nullptr, 4},
      {"index pages orphaned",
       "con.execute('PRAGMA writable_schema=ON')\ncon.execute(\"DELETE FROM sqlite_master WHERE name='COUNTRY$ByName'\")", 5},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case on a fresh fixture, so damage does not carry over to the next one. The
    // calls stay balanced: the framework's own SetUp is undone here, and its final TearDown undoes
    // the last SetUp of the loop.
    TearDown();
    SetUp();
    MakeCountries();
    // The null test must come first, since the other branch dereferences the pointer. The intact
    // case, with its empty string, passes through both branches untouched.
    if (!c.sql) DamageLeafPage("COUNTRY");
    else if (*c.sql) Python(std::string("con = sqlite3.connect(db)\n") + c.sql + "\ncon.commit()\n", DbFile(), root_->Work());
    TVantrel v(nullptr);
    v.SetTableName(Table("COUNTRY"));
    v.ExecuteVerify();
    EXPECT_EQ(v.GetErrorLevel(), c.level);
    // The findings are rows of the error table in the private directory.
    std::string worst = Sqlite(PrivFile(), "SELECT coalesce(max(Severity), 0) FROM __TUERR");
    // max(Severity) over no rows is NULL, which coalesce turns into 0, so the intact case compares
    // "0" with level 0. In the other cases the worst row must equal the level the component
    // reports.
    EXPECT_EQ(worst, std::to_string(c.level));
  }
}

// Verify and rebuild mends what it can: the table's own structure for levels 1 and 2, the
// borrowed one for level 3; the rebuilt file passes sqlite3's integrity check, and the
// backup holds the damaged table.
TEST_F(VantrelTest, VerifyRebuildMendsIndexAndMetadataDamage) {
  // borrow marks the case whose own metadata can no longer supply a structure for the rebuild.
  struct Case {
    const char* name;
    const char* sql;
    bool borrow;
  } cases[] = {
      {"flagged index", "con.execute(\"UPDATE __dbe_indexes SET outofdate=1\")", false},
      {"desynchronised index",
       "con.execute('PRAGMA writable_schema=ON')\n"
       "con.execute(\"UPDATE sqlite_master SET sql='CREATE INDEX \\\"COUNTRY$ByName\\\" ON COUNTRY (Num)' WHERE name='COUNTRY$ByName'\")",
       false},
      {"garbled metadata", "con.execute(\"UPDATE __dbe_tables SET tabletype='#?!' WHERE name='COUNTRY'\")", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakeCountries();
    Python(std::string("con = sqlite3.connect(db)\n") + c.sql + "\ncon.commit()\n", DbFile(), root_->Work());
    TVantrel v(nullptr);
    Recorder r;
    r.Attach(v);
    v.SetTableName(Table("COUNTRY"));
    // Both settings must be in place before the run. Garbled metadata without them ends in
    // vrCannotRebuild, which StepMessagesOfEachOutcome checks.
    if (c.borrow) {
      v.SetAltStructAlways(true);
      v.SetAltStructName(MakeBorrowedCountry());
    }
    v.ExecuteVerifyRebuild();
    EXPECT_EQ(v.GetLastOutcome(), vrRebuilt);
    // Stops the test on an empty list, because back() on an empty vector is undefined.
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.back(), "REBUILD COMPLETED SUCCESSFULLY");
    EXPECT_EQ(Integrity(), "ok");
    // These damages touch only an index or the metadata, not the pages that hold rows, so the
    // rebuilt table and its backup must both have all 249.
    EXPECT_EQ(Count(DbFile(), "COUNTRY"), 249);
    EXPECT_EQ(Count(DbFile(), "COUNTRY_"), 249);  // the backup
    // In the garbled case this shows that the row was written anew, from '#?!' back to PALVRIN; in
    // the other two it shows that the rebuild kept the value.
    EXPECT_EQ(Sqlite(DbFile(), "SELECT tabletype FROM __dbe_tables WHERE name='COUNTRY'"), "PALVRIN");
    EXPECT_EQ(Sqlite(DbFile(), "SELECT outofdate FROM __dbe_indexes WHERE tablename='COUNTRY'"), "0");
    // Verified again: nothing left to find.
    TVantrel again(nullptr);
    // A new component is used so that no result of the first run can stand in for a real second
    // verify.
    again.SetTableName(Table("COUNTRY"));
    again.ExecuteVerify();
    EXPECT_EQ(again.GetErrorLevel(), 0);
  }
}

// Rows behind a damaged leaf page: the verify says level 4 and cannot rebuild; a rebuild
// from the table's descriptor keeps every readable row (counted by python), the backup
// holds them as they were, and the file is sound again.
TEST_F(VantrelTest, RebuildKeepsReadableRowsBehindDamagedPage) {
  MakeZones();
  // Taken while the table is still whole, since ReadableRows needs the full number of rows after
  // the damage is done.
  int total = Count(DbFile(), "ZONE");
  DamageLeafPage("ZONE");
  int readable = ReadableRows("ZONE", total);
  // The two limits keep the test meaningful: fewer than total proves that the damage cost rows,
  // and more than zero leaves some for the rebuild to keep.
  ASSERT_LT(readable, total);
  ASSERT_GT(readable, 0);

  TVantrel v(nullptr);
  Recorder r;
  r.Attach(v);
  v.SetTableName(Table("ZONE"));
  v.ExecuteVerifyRebuild();
  EXPECT_EQ(v.GetErrorLevel(), 4);
  EXPECT_EQ(v.GetLastOutcome(), vrCannotRebuild);
  // The table's name, the text and the level are joined without a separator, so the message ends
  // in "was:4".
  EXPECT_EQ(r.messages.back(), Table("ZONE") + "Can not rebuild, status was:4");

  // The rows on the damaged page are lost: the rebuild keeps the rest and says so.
  EXPECT_THROW(v.ExecuteRebuild(v.GetpCRTblDesc()), EVantrelError);
  // The exception above comes after the work, not instead of it: the outcome can still be read
  // from the component, and the checks below find a rebuilt table and a backup in the file.
  EXPECT_GT(v.GetRebuildOutcome().iRowsUnrecoverable, 0);
  EXPECT_EQ(Integrity(), "ok");
  int kept = Count(DbFile(), "ZONE");
  // PROBLEMS may be absent when no row was turned away, so its existence is tested before it is
  // counted.
  int problems = TableFileExists(priv_ + "/PROBLEMS.DB") ? Count(PrivFile(), "PROBLEMS") : 0;
  // Each readable row must end up either in the new table or in PROBLEMS; a smaller sum would mean
  // that rows vanished without a trace.
  EXPECT_EQ(kept + problems, readable);
  EXPECT_EQ(Count(DbFile(), "ZONE_"), readable);
}

// Duplicate keys after the key was dropped from the declaration: a rebuild from the
// borrowed structure puts every duplicate in the key-violation table.
TEST_F(VantrelTest, DuplicateKeysGoToKeyViolations) {
  MakeCountries();
  // The order matters. The key and its automatic index are first removed from the schema, and the
  // connection is reopened so that SQLite reads the changed schema; VACUUM then rewrites the file
  // without the orphaned index pages. Only after that can duplicates be inserted. The second
  // insert reads rows the first one added, so a code such as 'AD' goes from 1 row to 2 and then to
  // 4.
  Python("con = sqlite3.connect(db)\n"
         "con.execute('PRAGMA writable_schema=ON')\n"
         "con.execute(\"UPDATE sqlite_master SET sql='CREATE TABLE COUNTRY (Code VARCHAR(2), Name VARCHAR(80), Num INTEGER)' WHERE name='COUNTRY'\")\n"
         "con.execute(\"DELETE FROM sqlite_master WHERE name LIKE 'sqlite_autoindex_COUNTRY%'\")\n"
         "con.commit()\ncon.close()\n"
         "con = sqlite3.connect(db)\ncon.execute('VACUUM')\n"
         "con.execute(\"INSERT INTO COUNTRY SELECT Code, Name || ' (copy)', Num FROM COUNTRY WHERE Code < 'C'\")\n"
         "con.execute(\"INSERT INTO COUNTRY SELECT Code, Name || ' (again)', Num FROM COUNTRY WHERE Code < 'AM'\")\n"
         "con.commit()\n",
         DbFile(), root_->Work());
  // One row of each code may stay and the rest are surplus, so a code with 4 rows adds 3 to the
  // sum.
  std::string dupes = Sqlite(DbFile(), "SELECT sum(n - 1) FROM (SELECT count(*) AS n FROM COUNTRY GROUP BY Code HAVING count(*) > 1)");
  ASSERT_GT(std::stoi(dupes), 0);
  // Counted after the duplicates went in, so it is the number the backup must hold.
  int rows = Count(DbFile(), "COUNTRY");

  TVantrel v(nullptr);
  v.SetTableName(Table("COUNTRY"));
  // Makes the rebuild happen whatever level the verify finds.
  v.SetAlwaysRebuild(true);
  v.SetAltStructAlways(true);
  // The borrowed table supplies PRIMARY KEY (Code), which the damaged one no longer declares;
  // without it no row would count as a key violation.
  v.SetAltStructName(MakeBorrowedCountry());
  v.ExecuteVerifyRebuild();
  EXPECT_EQ(v.GetLastOutcome(), vrRebuilt);
  EXPECT_EQ(Integrity(), "ok");
  // The count is turned into text because dupes is still the query's raw output.
  EXPECT_EQ(std::to_string(Count(PrivFile(), "KEYVIOL")), dupes);
  EXPECT_EQ(Count(DbFile(), "COUNTRY"), 249);
  EXPECT_EQ(Count(DbFile(), "COUNTRY_"), rows);
}

// The step messages of each outcome, and Abort on the first message.
TEST_F(VantrelTest, StepMessagesOfEachOutcome) {
  // The blocks below share one file and build on each other: the second leaves a backup, the
  // damage and the deletion that follow prepare the third, and the last needs the error table
  // removed.
  MakeCountries();
  const std::string t = Table("COUNTRY");
  {
    TVantrel v(nullptr);
    Recorder r;
    r.Attach(v);
    v.SetTableName(t);
    v.ExecuteVerifyRebuild();
    // The whole list is compared, so an extra message fails too. A sound table gives no status
    // line, because nothing is going to be rebuilt.
    EXPECT_EQ(r.messages, (std::vector<std::string>{"VERIFYING TABLE            :" + t, "NO REBUILD REQUIRED"}));
    EXPECT_EQ(v.GetLastOutcome(), vrNotNeeded);
  }
  {
    TVantrel v(nullptr);
    Recorder r;
    r.Attach(v);
    v.SetTableName(t);
    v.SetAlwaysRebuild(true);
    v.ExecuteVerifyRebuild();
    // With a forced rebuild the status line appears even for level 0, followed by the structure
    // used, which is the table itself as none was borrowed.
    EXPECT_EQ(r.messages, (std::vector<std::string>{"VERIFYING TABLE            :" + t, "Verify status was          :0",
                                                    "Structure used for rebuild :" + t, "REBUILDING TABLE . . .",
                                                    "REBUILD COMPLETED SUCCESSFULLY"}));
    // The first three messages still belong to the verify; the change to TURebuilding comes with
    // "REBUILDING TABLE . . .".
    EXPECT_EQ(r.processes, (std::vector<TUVerRebProcess>{TUVerifying, TUVerifying, TUVerifying, TURebuilding, TURebuilding}));
  }
  // Level 3 without a borrowed structure: reported, nothing rebuilt, and the outcome says so
  // also without a handler.
  Python("con = sqlite3.connect(db)\ncon.execute(\"UPDATE __dbe_tables SET tabletype='?' WHERE name='COUNTRY'\")\ncon.commit()\n",
         DbFile(), root_->Work());
  // The forced rebuild above left this backup. It has to go, or the check that no backup exists
  // would fail for the wrong reason.
  DeleteTableFile(data_ + "/COUNTRY_.DB");
  {
    TVantrel v(nullptr);
    Recorder r;
    r.Attach(v);
    v.SetTableName(t);
    v.ExecuteVerifyRebuild();
    EXPECT_EQ(r.messages.back(), t + " Can't be rebuild due to header damage and no alt structure specified");
    EXPECT_EQ(v.GetLastOutcome(), vrCannotRebuild);
    TVantrel quiet(nullptr);
    quiet.SetTableName(t);
    quiet.ExecuteVerifyRebuild();
    EXPECT_EQ(quiet.GetLastOutcome(), vrCannotRebuild);
    EXPECT_FALSE(TableFileExists(data_ + "/COUNTRY_.DB"));
  }
  {
    TVantrel v(nullptr);
    Recorder r;
    // Set before the run, so that the "VERIFYING TABLE" message itself brings the abort.
    r.abortAt = 1;
    r.Attach(v);
    v.SetTableName(t);
    // Earlier verifies wrote this table. It is removed after the name is set and just before the
    // run, so its absence afterwards speaks for the run alone.
    DeleteTableFile(priv_ + "/__TUERR.DB");
    v.ExecuteVerifyRebuild();
    EXPECT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(v.GetLastOutcome(), vrAborted);
    EXPECT_FALSE(TableFileExists(priv_ + "/__TUERR.DB"));  // the verify never ran
  }
}

// Progress reaches the events as the library reports it; nothing without CBActive.
TEST_F(VantrelTest, ProgressRecords) {
  MakeCountries();
  TVantrel v(nullptr);
  Recorder r;
  r.Attach(v);
  v.SetTableName(Table("COUNTRY"));
  v.SetCBActive(true);
  // COUNTRY is sound, so without this there would be no rebuild and no rebuild records to look at.
  v.SetAlwaysRebuild(true);
  v.ExecuteVerifyRebuild();
  ASSERT_FALSE(r.verify.empty());
  EXPECT_EQ(r.verify.front().Process, TUVerifyTableName);
  // The reported name is the path without ".DB", cut to 82 characters; substr returns a shorter
  // path whole.
  EXPECT_EQ(r.verify.front().TableName, (data_ + "/COUNTRY").substr(0, 82));
  bool sawIntegrity = false, sawData100 = false;
  for (const TVerifyCBData& d : r.verify) {
    EXPECT_GE(d.PercentDone, 0);
    EXPECT_LE(d.PercentDone, 100);
    if (d.Process == TUVerifySXIntegrity) {
      sawIntegrity = true;
      // Indexes are numbered from 1, and COUNTRY$ByName is the one secondary index, hence 1 of 1.
      EXPECT_EQ(d.CurIndex, 1);
      EXPECT_EQ(d.TotalIndex, 1);
    }
    if (d.Process == TUVerifyData && d.PercentDone == 100) sawData100 = true;
  }
  EXPECT_TRUE(sawIntegrity);
  EXPECT_TRUE(sawData100);
  ASSERT_FALSE(r.rebuild.empty());
  bool sawMessage = false;
  for (const TRebuildCBData& d : r.rebuild) {
    // A rebuild record carries either a text or a percentage: a negative PercentDone marks a text,
    // and with 0 or more the text must be empty.
    if (d.PercentDone < 0) {
      sawMessage = true;
      EXPECT_FALSE(d.Message.empty());
    } else {
      EXPECT_TRUE(d.Message.empty());
    }
  }
  EXPECT_TRUE(sawMessage);
  // If the last record is a text it is accepted as it stands; if it is a percentage, it must be
  // 100.
  EXPECT_EQ(r.rebuild.back().PercentDone < 0 ? 100 : r.rebuild.back().PercentDone, 100);

  Recorder quiet;
  TVantrel off(nullptr);
  quiet.Attach(off);
  off.SetTableName(Table("COUNTRY"));
  off.ExecuteVerifyRebuild();
  EXPECT_TRUE(quiet.verify.empty());
  EXPECT_TRUE(quiet.rebuild.empty());
  // The step messages do not depend on CBActive: the two for a sound table still arrive while both
  // progress lists stay empty.
  EXPECT_EQ(quiet.messages.size(), 2u);
}

// A library failure surfaces with "Trying" and the function's name on its last line.
TEST_F(VantrelTest, LibraryFailuresAreWrapped) {
  MakeCountries();
  TVantrel v(nullptr);
  v.SetTableName(Table("COUNTRY"));
  // Dropped only after the name was accepted, so the failure arises in the library call made by
  // ExecuteVerify and not in SetTableName.
  Sqlite(DbFile(), "DROP TABLE COUNTRY");
  try {
    v.ExecuteVerify();
    FAIL() << "no error";
  } catch (const EVantrelError& e) {
    std::string m = e.GetMessage();
    // Only the start and the end are compared: 21 characters of engine text, and 22 for the line
    // break plus "Trying TUVerifyTable". Whatever lies between is left open.
    EXPECT_EQ(m.substr(0, 21), "Table does not exist.");
    EXPECT_EQ(m.substr(m.size() - 22), "\r\nTrying TUVerifyTable");
  }
}

TEST_F(VantrelTest, ParameterErrors) {
  // One component serves all the cases, in order. The first relies on no table name being set yet,
  // and SetAltStructAlways(true) stays in force for the cases after it.
  TVantrel v(nullptr);
  struct Case {
    std::function<void()> call;
    const char* text;
  } cases[] = {
      {[&] { v.ExecuteVerify(); }, "Invalid TUVerify parameters"},
      {[&] { v.ExecuteRebuild(nullptr); }, "Invalid table description pointer parameter"},
      {[&] { v.ExecuteRebuild(TVantrel::NewCRTblDesc(1, 0, 0, 0, 0, 0, 0)); }, "Invalid TURebuild parameters"},
      {[&] { v.SetTableName(Table("NOSUCH")); }, "Table not found."},
      {[&] { v.SetAltStructName(Table("NOSUCH")); }, "Invalid file name or file does not exist;"},
      {[&] { v.SetAltStructAlways(true); v.SetAltStructName(""); }, "If GetStructAlways is true then GetStructName must be specified"},
      {[&] { v.SetErrTableName(root_->Path("nofolder/ERR.DB")); }, "Invalid directory path"},
      {[&] { v.SetTableName(std::string(300, 'A') + ".DB"); }, "Invalid file name or file does not exist;"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      c.call();
      // ADD_FAILURE records the failure and goes on, so the remaining cases still run; FAIL would
      // leave the test.
      ADD_FAILURE() << "no error";
    } catch (const EVantrelError& e) {
      EXPECT_EQ(e.GetMessage(), c.text);
    }
  }
  EXPECT_EQ(v.GetTableName(), "");
  // A refused error table name leaves the property empty. It does not fall back to "__TUERR.DB",
  // which a new component starts with.
  EXPECT_EQ(v.GetErrTableName(), "");
}

// Names: the defaults, the backup rule, directories, and the backup name following a new
// table unless the user set it.
TEST_F(VantrelTest, NameDerivation) {
  using mendwell::detail::BackupFileName;
  // A short name gets an underscore at its end. Otherwise the eighth character is replaced, so the
  // R of CUSTOMERS gives CUSTOME_S. If that one is an underscore already, the seventh is taken, so
  // ABCDEFG_ gives ABCDEF__. With eight underscores in front there is nothing left to change and
  // the name comes back as it was.
  const std::pair<const char*, const char*> rule[] = {
      {"CUST", "CUST_"}, {"CUSTOMERS", "CUSTOME_S"}, {"ABCDEFG_", "ABCDEF__"}, {"________X", "________X"}, {"ABC", "ABC_"},
  };
  for (auto& c : rule) EXPECT_EQ(BackupFileName(c.first), c.second) << c.first;

  // Both folders must exist before the names below are set, because a name in a missing directory
  // is refused.
  RunCommand("mkdir -p '" + root_->Path("DATA") + "' '" + root_->Path("X") + "'");
  std::string cdata = root_->Path("DATA") + "/database.sqlite";
  Python(std::string("con = sqlite3.connect(db)\n") + kMetaSql +
             "for t in ('CUSTOMERS', 'CUST', 'ORDERS'):\n"
             "    con.execute('CREATE TABLE %s (Id INTEGER, PRIMARY KEY (Id))' % t)\n"
             "    con.execute(\"INSERT INTO __dbe_tables VALUES (?, 'PALVRIN')\", (t,))\n"
             "con.commit()\n",
         cdata, root_->Work());
  TVantrel v(nullptr);
  EXPECT_EQ(v.GetErrTableName(), "__TUERR.DB");
  EXPECT_EQ(v.GetKeyVTableName(), "KEYVIOL.DB");
  // An empty name restores the bare default here, whereas for the key-violation and problem tables
  // below it gives the default inside the private directory.
  v.SetErrTableName("");
  EXPECT_EQ(v.GetErrTableName(), "__TUERR.DB");
  // The ending is replaced, not kept: ERR.TXT becomes ERR.DB.
  v.SetErrTableName("C:\\X\\ERR.TXT");
  EXPECT_EQ(v.GetErrTableName(), "C:\\X\\ERR.DB");
  EXPECT_EQ(v.GetErrorName(), "C:\\X\\ERR.DB");
  v.SetKeyVTableName("");
  EXPECT_EQ(v.GetKeyVTableName(), priv_ + "\\KEYVIOL.DB");
  // This getter drops the ending, as do those for the problem and backup names, while GetErrorName
  // above keeps it.
  EXPECT_EQ(v.GetKeyViolName(), priv_ + "\\KEYVIOL");
  v.SetProbTableName("");
  EXPECT_EQ(v.GetProblemName(), priv_ + "\\PROBLEMS");

  v.SetTableName("C:\\DATA\\CUSTOMERS.DB");
  EXPECT_EQ(v.GetBkUpTableName(), "C:\\DATA\\CUSTOME_S.DB");
  v.SetTableName("C:\\DATA\\CUST.DB");
  EXPECT_EQ(v.GetBkUpTableName(), "C:\\DATA\\CUST_.DB");  // follows the new table
  v.SetBkUpTableName("C:\\X\\SAVED.DB");
  v.SetTableName("C:\\DATA\\ORDERS.DB");
  EXPECT_EQ(v.GetBkUpTableName(), "C:\\X\\SAVED.DB");  // the user's own name is kept
  EXPECT_EQ(v.GetBackupName(), "C:\\X\\SAVED");
}

// A table whose name is its own backup name is never overwritten by its backup.
TEST_F(VantrelTest, OutputNeverOverwritesTheTable) {
  Python(std::string("con = sqlite3.connect(db)\n") + kMetaSql +
             "con.execute('CREATE TABLE ________ (Id INTEGER, Name VARCHAR(10), PRIMARY KEY (Id))')\n"
             "con.execute(\"INSERT INTO __dbe_tables VALUES ('________', 'PALVRIN')\")\n"
             "con.executemany('INSERT INTO ________ VALUES (?, ?)', [(i, 'n%d' % i) for i in range(50)])\n"
             "con.commit()\n",
         DbFile(), root_->Work());
  TVantrel v(nullptr);
  v.SetTableName(Table("________"));
  // All eight characters are underscores, so the backup rule has nothing to change and returns the
  // table's own name. Setting the table is still accepted; the refusal comes with the rebuild.
  EXPECT_EQ(v.GetBackupName(), data_ + "/________");
  EXPECT_THROW(v.ExecuteRebuild(v.GetpCRTblDesc()), EVantrelError);
  EXPECT_EQ(Count(DbFile(), "________"), 50);
  EXPECT_EQ(Integrity(), "ok");
}

// The quick check made when a table is named leaves a user's table "__TMP" alone.
TEST_F(VantrelTest, QuickCheckLeavesUserTablesAlone) {
  MakeCountries();
  Python(std::string("con = sqlite3.connect(db)\n") + kMetaSql +
             "con.execute('CREATE TABLE __TMP (Id INTEGER)')\ncon.execute(\"INSERT INTO __dbe_tables VALUES ('__TMP', 'PALVRIN')\")\ncon.commit()\n",
         DbFile(), root_->Work());
  std::string old = GetCurrentDir();
  // With the data folder as current directory, a scratch table created under a relative name would
  // land right beside the user's __TMP.
  SetCurrentDir(data_);
  {
    TVantrel v(nullptr);
    v.SetTableName(Table("COUNTRY"));
    EXPECT_TRUE(v.GetTableInfo().ValidInfo);
    EXPECT_EQ(v.GetTableInfo().RecordCount, 249);
    EXPECT_EQ(v.GetTableInfo().FieldCount, 3);
    // The primary key counts as an index alongside COUNTRY$ByName.
    EXPECT_EQ(v.GetTableInfo().IndexCount, 2);
    EXPECT_EQ(v.GetTableInfo().TableType, "PALVRIN");
  }
  // The current directory belongs to the whole process, so it is put back for the tests that
  // follow. The component is already destroyed here, so the checks below also cover what its
  // destructor leaves.
  SetCurrentDir(old);
  EXPECT_TRUE(TableFileExists(data_ + "/__TMP.DB"));
  // No scratch table is left in the private directory either.
  EXPECT_EQ(Sqlite(PrivFile(), "SELECT count(*) FROM sqlite_master WHERE name LIKE '__TU%' AND type='table'"), "0");
}

// Bad input: engine errors, nothing written.
TEST_F(VantrelTest, BadInputGivesEngineErrors) {
  // These 8192 bytes lack the header of an SQLite file, so the engine cannot open it as a
  // database.
  WriteFile(DbFile(), std::string(8192, 'x'));
  std::string before = ReadFile(DbFile());
  TVantrel v(nullptr);
  EXPECT_THROW(v.SetTableName(Table("COUNTRY")), Exception);
  EXPECT_EQ(ReadFile(DbFile()), before);

  HMODULE lib = LoadLibrary("TUTIL32.DLL");
  ASSERT_NE(lib, nullptr);
  // The library is called directly from here on, to see its raw result codes instead of the
  // component's exceptions.
  auto verify = reinterpret_cast<decltype(&TUVerifyTable)>(GetProcAddress(lib, "TUVerifyTable"));
  auto init = reinterpret_cast<decltype(&TUInit)>(GetProcAddress(lib, "TUInit"));
  auto exit = reinterpret_cast<decltype(&TUExit)>(GetProcAddress(lib, "TUExit"));
  Integer level = -1;
  // No TUInit has returned 999. The file is still garbage at this point, so this also shows that
  // the handle is judged before the file; with a valid one the same call gives DBIERR_CORRUPTFILE.
  EXPECT_EQ(verify(999, Table("COUNTRY").c_str(), "Palvrin", nullptr, nullptr, 0, &level), DBIERR_INVALIDHNDL);
  Word s = 0;
  ASSERT_EQ(init(&s), DBIERR_NONE);
  EXPECT_EQ(verify(s, Table("COUNTRY").c_str(), "Palvrin", nullptr, nullptr, 0, &level), DBIERR_CORRUPTFILE);
  RunCommand("rm -f '" + DbFile() + "'");
  EXPECT_EQ(verify(s, Table("COUNTRY").c_str(), "Palvrin", (priv_ + "/E.DB").c_str(), nullptr, 0, &level),
            DBIERR_NOSUCHTABLE);
  // An error table was asked for, but a verify that finds no table must not create it.
  EXPECT_FALSE(TableFileExists(priv_ + "/E.DB"));
  EXPECT_EQ(ReadFile(DbFile()), "");  // no database was made
  EXPECT_EQ(exit(s), DBIERR_NONE);
  // The first exit ended the session, so the same handle is now as invalid as an unknown one.
  EXPECT_EQ(exit(s), DBIERR_INVALIDHNDL);
}

TEST_F(VantrelTest, MissingLibraryRefusesCreation) {
  ::setenv("COLLECTION_LIBRARY_PATH", root_->Path("none").c_str(), 1);
  // The constructor itself must throw. Catching the error here lets control reach the unsetenv
  // below, so later tests can find the library again.
  try {
    TVantrel v(nullptr);
    ADD_FAILURE() << "created without the library";
  } catch (const EDLLLoadError& e) {
    EXPECT_EQ(e.GetMessage(), "Unable to Load TUTIL32.DLL");
  }
  ::unsetenv("COLLECTION_LIBRARY_PATH");
}

TEST_F(VantrelTest, Versions) {
  MakeCountries();
  TVantrel v(nullptr);
  v.SetTableName(Table("COUNTRY"));  // the engine has opened a database: its key is written
  EXPECT_EQ(v.GetVersionTU(), "5.0.0.2");
  EXPECT_EQ(v.GetVersionBDE(), "4.0.0.1");
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // The same component is asked again after the key is gone, so the version has to be read on each
  // call and not remembered.
  reg.DeleteKey("Software\\Tevanne\\Database Engine");
  EXPECT_EQ(v.GetVersionBDE(), "Not Available");
}

// The option set reaches the library as bits 1, 2, 4, 8, 16, 32.
TEST_F(VantrelTest, OptionBits) {
  TVantrel v(nullptr);
  v.SetOptions(TVerifyOptions{vTU_Append_Errors, vTU_Header_Only, vTU_No_Lock});
  // The sets give 41 and then 22. The second result is not 63, which shows that SetOptions
  // replaces the earlier set and does not add to it.
  EXPECT_EQ(v.GetiOptions(), 1 + 8 + 32);
  v.SetOptions(TVerifyOptions{vTU_No_Secondary, vTU_No_Warnings, vTU_Dialog_Hide});
  EXPECT_EQ(v.GetiOptions(), 2 + 4 + 16);
}

}  // namespace

namespace {

// The package's texts, as the components raise and report them.
TEST(VantrelTexts, StringTable) {
  const std::pair<int, const char*> texts[] = {
      {18049, "TUGetCrTblDescCount"},
      {18051, "Trying"},
      {18053, "TUFillCRTblDesc"},
      {18054, "TUVerifyTable"},
      {18055, "TURebuildTable"},
      {18058, "PROBLEMS"},
      {18059, "KEYVIOL"},
      {18060, "VERIFYING TABLE            :"},
      {18061, "Verify status was          :"},
      {18062, "Structure used for rebuild :"},
      {18063, "Can not rebuild, status was:"},
      {18064, "REBUILD COMPLETED SUCCESSFULLY"},
      {18065, "REBUILDING TABLE . . ."},
      {18066, "NO REBUILD REQUIRED"},
      {18080, "Invalid TUVerify parameters"},
      {18082, "Vantrel only currently supports the ttPalvrin table type."},
      {18084, "Table not found."},
      {18085, "Invalid table description pointer parameter"},
      {18086, "Invalid TURebuild parameters"},
      {18087, "Invalid directory path"},
      {18088, "Invalid file name or file does not exist;"},
      {18089, "If GetStructAlways is true then GetStructName must be specified"},
      {18090, "Either the TableName or Table must be specified"},
  };
  for (auto& t : texts) EXPECT_EQ(VantrelText(t.first), t.second) << t.first;
  // The prefixes share a length of 28 characters, so the names and the status appended to the
  // first three begin in the same column.
  for (int id : {18060, 18061, 18062, 18063}) EXPECT_EQ(VantrelText(id).size(), 28u) << id;
}

// Damage in the file's own structures cannot be rebuilt, borrowed structure or not.
TEST_F(VantrelTest, LevelFiveIsNotRebuilt) {
  for (bool borrow : {false, true}) {
    SCOPED_TRACE(borrow ? "with a borrowed structure" : "without");
    TearDown();
    SetUp();
    MakeCountries();
    std::string alt;
    if (borrow) {
      std::string dir = root_->Path("borrow");
      // Copied before the damage is done, so the borrowed structure is intact and cannot itself be
      // the reason for the refusal.
      RunCommand("mkdir -p '" + dir + "' && cp '" + DbFile() + "' '" + dir + "/database.sqlite'");
      alt = dir + "/COUNTRY.DB";
    }
    // Removing only the schema row leaves the index's pages in the file with no owner, which the
    // verify rates as level 5.
    Python("con = sqlite3.connect(db)\ncon.execute('PRAGMA writable_schema=ON')\n"
           "con.execute(\"DELETE FROM sqlite_master WHERE name='COUNTRY$ByName'\")\ncon.commit()\n",
           DbFile(), root_->Work());
    TVantrel v(nullptr);
    Recorder r;
    r.Attach(v);
    v.SetTableName(Table("COUNTRY"));
    if (borrow) {
      v.SetAltStructAlways(true);
      v.SetAltStructName(alt);
    }
    v.ExecuteVerifyRebuild();
    EXPECT_EQ(v.GetErrorLevel(), 5);
    EXPECT_EQ(r.messages.back(), Table("COUNTRY") + "Can not rebuild, status was:5");
    EXPECT_EQ(v.GetLastOutcome(), vrCannotRebuild);
    // No backup means that the rebuild was refused before it wrote anything.
    EXPECT_FALSE(TableFileExists(data_ + "/COUNTRY_.DB"));
  }
}

}  // namespace
