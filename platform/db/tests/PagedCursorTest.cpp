// A table larger than a cursor's window of records, made by the sqlite3 tool: scans both
// ways, bookmarks, deletes at a window's edge, ranges and filters across windows, a data
// link's copies while the table is written, key search, record numbers and another
// program's changes after Refresh, each checked against the sqlite3 tool.
#include "DbTestSupport.h"

#include <cstdlib>
#include <functional>
#include <sstream>
#include <vector>

using namespace dbtest;

namespace {

// Larger than a window of records and, with its wide (mostly empty) Note field, than what a
// cursor reads whole for key searches, so that these tests go through SQLite's indexes.
constexpr int kRows = 20000;

std::vector<int> Ints(const std::string& text) {
  std::vector<int> v;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) v.push_back(std::stoi(line));
  return v;
}

// Stock(ID, Grp, Qty, Name, Note): Grp runs 0..11 with every 13th record blank (NULL), so the
// secondary index ByGrp (Grp; Qty) has NULLs first and long runs of equal keys.
class PagedCursorTest : public DbFixture {
protected:
  void SetUp() override {
    DbFixture::SetUp();
    std::string sql =
        "CREATE TABLE Stock (ID INTEGER, Grp INTEGER, Qty INTEGER, Name VARCHAR(20), Note VARCHAR(1000), PRIMARY KEY (ID));"
        "CREATE INDEX \\\"Stock\\$ByGrp\\\" ON Stock (Grp, Qty);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRows) + ") "
        "INSERT INTO Stock SELECT i * 3, CASE WHEN i % 13 = 0 THEN NULL ELSE (i * 7) % 12 END, (i * 37) % 101, "
        "'Item ' || i, NULL FROM n;";
    ASSERT_EQ(testing_support::RunCommand("sqlite3 -batch '" + file + "' \"" + sql + "\" 2>&1"), "");
    t = new TTable(owner.get());
    t->SetDatabaseName(dir);
    t->SetTableName("Stock");
    t->Open();
  }
  int Id() { return t->FieldByName("ID")->GetAsInteger(); }
  std::vector<int> Forward() {
    std::vector<int> v;
    for (t->First(); !t->GetEOF(); t->Next()) v.push_back(Id());
    return v;
  }
  std::vector<int> Backward() {
    std::vector<int> v;
    for (t->Last(); !t->GetBOF(); t->Prior()) v.push_back(Id());
    return v;
  }
  std::vector<int> SqlIds(const std::string& where, const std::string& order) {
    return Ints(Sql(file, "SELECT ID FROM Stock " + where + " ORDER BY " + order));
  }
  static std::vector<int> Reversed(std::vector<int> v) { return {v.rbegin(), v.rend()}; }

  TTable* t = nullptr;
};

// The order of each index (SQLite's: NULL first, then the key, then the record number),
// read forwards and backwards over many windows, with record numbers on the way.
TEST_F(PagedCursorTest, ScansBothWaysInTheOrderOfEachIndex) {
  struct Case {
    const char* index;
    const char* order;
  };
  for (const Case& c : {Case{"", "ID"}, Case{"ByGrp", "Grp, Qty, rowid"}}) {
    SCOPED_TRACE(c.index);
    t->SetIndexName(c.index);
    std::vector<int> want = SqlIds("", c.order);
    ASSERT_EQ(want.size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(Forward(), want);
    EXPECT_EQ(Backward(), Reversed(want));
    EXPECT_EQ(t->GetRecordCount(), kRows);
    t->First();
    for (int i = 1; i <= kRows; i += 97, t->MoveBy(97)) {
      EXPECT_EQ(t->GetRecNo(), i);
      EXPECT_EQ(Id(), want[static_cast<std::size_t>(i - 1)]);
    }
    t->Last();
    EXPECT_EQ(t->GetRecNo(), kRows);
    t->SetRecNo(12345);
    EXPECT_EQ(Id(), want[12344]);
    EXPECT_EQ(t->GetRecNo(), 12345);
  }
}

// A bookmark taken far from the window the cursor later holds.
TEST_F(PagedCursorTest, BookmarksAcrossWindows) {
  t->SetIndexName("ByGrp");
  std::vector<int> want = SqlIds("", "Grp, Qty, rowid");
  t->First();
  t->MoveBy(199);
  TBookmark at200 = t->GetBookmark();
  t->MoveBy(300);
  TBookmark at500 = t->GetBookmark();
  t->First();
  t->GotoBookmark(at200);
  EXPECT_EQ(Id(), want[199]);
  EXPECT_EQ(t->GetRecNo(), 200);
  t->Next();
  EXPECT_EQ(Id(), want[200]);
  t->Prior();
  t->Prior();
  EXPECT_EQ(Id(), want[198]);
  EXPECT_EQ(t->CompareBookmarks(at200, at500), -1);
  EXPECT_EQ(t->CompareBookmarks(at500, at200), 1);
  EXPECT_TRUE(t->BookmarkValid(at500));
  // Deleted by another program: the bookmark no longer leads anywhere.
  ASSERT_EQ(Sql(file, "DELETE FROM Stock WHERE ID = " + std::to_string(want[499])), "");
  t->Refresh();
  EXPECT_FALSE(t->BookmarkValid(at500));
  EXPECT_THROW(t->GotoBookmark(at500), EDBEngineError);
}

// Deleting the record at each edge of a window: the cursor goes on to the next record and
// the order around it stays whole.
TEST_F(PagedCursorTest, DeletesAtAWindowsEdge) {
  for (int at : {1, 64, 65, 96, 97, 300, kRows - 10}) {
    SCOPED_TRACE(at);
    std::vector<int> before = SqlIds("", "ID");
    int n = static_cast<int>(before.size());
    t->First();
    t->MoveBy(at - 1);
    ASSERT_EQ(Id(), before[static_cast<std::size_t>(at - 1)]);
    t->Delete();
    std::vector<int> after = SqlIds("", "ID");
    ASSERT_EQ(static_cast<int>(after.size()), n - 1);
    EXPECT_EQ(Id(), after[static_cast<std::size_t>(at - 1)]);
    EXPECT_EQ(t->GetRecordCount(), n - 1);
    EXPECT_EQ(t->GetRecNo(), at);
    if (at > 1) {
      t->Prior();
      EXPECT_EQ(Id(), after[static_cast<std::size_t>(at - 2)]);
    }
  }
  EXPECT_EQ(Forward(), SqlIds("", "ID"));
  EXPECT_EQ(Backward(), Reversed(SqlIds("", "ID")));
}

// A range that spans many windows, on the leading field and on both fields.
TEST_F(PagedCursorTest, RangesAcrossWindows) {
  t->SetIndexName("ByGrp");
  t->SetRange({3}, {7});
  std::vector<int> want = SqlIds("WHERE Grp BETWEEN 3 AND 7", "Grp, Qty, rowid");
  ASSERT_GT(want.size(), 5000u);
  EXPECT_EQ(t->GetRecordCount(), static_cast<int>(want.size()));
  EXPECT_EQ(Forward(), want);
  EXPECT_EQ(Backward(), Reversed(want));
  t->Last();
  EXPECT_EQ(t->GetRecNo(), static_cast<int>(want.size()));
  // Both fields, the end exclusive.
  t->SetRangeStart();
  t->FieldByName("Grp")->SetAsInteger(2);
  t->FieldByName("Qty")->SetAsInteger(50);
  t->SetRangeEnd();
  t->FieldByName("Grp")->SetAsInteger(9);
  t->FieldByName("Qty")->SetAsInteger(20);
  t->SetKeyExclusive(true);
  t->ApplyRange();
  want = SqlIds("WHERE (Grp > 2 OR (Grp = 2 AND Qty >= 50)) AND (Grp < 9 OR (Grp = 9 AND Qty < 20))", "Grp, Qty, rowid");
  EXPECT_EQ(Forward(), want);
  EXPECT_EQ(Backward(), Reversed(want));
  EXPECT_EQ(t->GetRecordCount(), static_cast<int>(want.size()));
  // Key search inside the range.
  EXPECT_TRUE(t->FindKey({5}));
  EXPECT_EQ(t->FieldByName("Grp")->GetAsInteger(), 5);
  EXPECT_FALSE(t->FindKey({11}));
  t->CancelRange();
  EXPECT_EQ(t->GetRecordCount(), kRows);
}

// Record numbers, as a data grid asks for them after every record entered (with the count
// known): of records entered at either end of each order and in its middle (a blank group
// sorts first), and of records found by key inside a range, each as the sqlite3 tool
// numbers the record in that order.
TEST_F(PagedCursorTest, RecordNumbersOfRecordsEnteredAndFound) {
  struct Order {
    const char* index;
    const char* order;
  };
  struct Entry {
    const char* where;
    int id;
    bool blankGroup;
    int grp, qty;
  };
  int round = 0;
  for (const Order& o : {Order{"", "ID"}, Order{"ByGrp", "Grp, Qty, rowid"}}) {
    SCOPED_TRACE(o.index);
    t->SetIndexName(o.index);
    auto sqlNumber = [&](int id, const std::string& where) {
      return std::stoi(Sql(file, "SELECT n FROM (SELECT ID, row_number() OVER (ORDER BY " + std::string(o.order) +
                                     ") AS n FROM Stock " + where + ") WHERE ID = " + std::to_string(id)));
    };
    int rows = kRows + 3 * round;
    ASSERT_EQ(t->GetRecordCount(), rows);
    const Entry entries[] = {
        {"first", -1 - round, true, 0, -1},
        {"last", 100000 + round, false, 99, 100},
        {"middle", 30001 + 3 * round, false, 6, 50},
    };
    for (const Entry& e : entries) {
      SCOPED_TRACE(e.where);
      t->Append();
      t->FieldByName("ID")->SetAsInteger(e.id);
      if (e.blankGroup) t->FieldByName("Grp")->Clear();
      else t->FieldByName("Grp")->SetAsInteger(e.grp);
      t->FieldByName("Qty")->SetAsInteger(e.qty);
      t->FieldByName("Name")->SetAsString(e.where);
      t->Post();
      EXPECT_EQ(t->GetRecordCount(), ++rows);
      EXPECT_EQ(Id(), e.id);
      EXPECT_EQ(t->GetRecNo(), sqlNumber(e.id, ""));
    }
    ++round;
  }
  t->SetRange({3}, {7});
  ASSERT_GT(t->GetRecordCount(), 5000);
  for (int grp : {3, 5, 7}) {
    SCOPED_TRACE(grp);
    ASSERT_TRUE(t->FindKey({grp}));
    EXPECT_EQ(t->GetRecNo(), std::stoi(Sql(file, "SELECT n FROM (SELECT ID, row_number() OVER (ORDER BY Grp, Qty, rowid) AS n "
                                                 "FROM Stock WHERE Grp BETWEEN 3 AND 7) WHERE ID = " + std::to_string(Id()))));
  }
}

// A data link showing 30 records while the table is written: its records stay consecutive
// in the order and the current one is the record written.
TEST_F(PagedCursorTest, WritesWhileALinkShowsCopies) {
  t->SetIndexName("ByGrp");
  TDataSource source(nullptr);
  source.SetDataSet(t);
  TDataLink link;
  link.SetBufferCount(30);
  link.SetDataSource(&source);
  auto check = [&](const std::string& what) {
    SCOPED_TRACE(what);
    std::vector<int> order = SqlIds("", "Grp, Qty, rowid");
    int current = Id();
    int active = link.GetActiveRecord();
    std::vector<int> shown;
    for (int i = 0; i < link.GetRecordCount(); ++i) {
      link.SetActiveRecord(i);
      shown.push_back(Id());
    }
    link.SetActiveRecord(active);
    EXPECT_EQ(Id(), current);
    ASSERT_EQ(shown.size(), 30u);
    auto at = std::find(order.begin(), order.end(), shown[0]);
    ASSERT_NE(at, order.end());
    ASSERT_LE(at + 30, order.end());
    EXPECT_EQ(shown, std::vector<int>(at, at + 30));
  };
  t->First();
  t->MoveBy(300);
  check("scrolled");
  // The key changes: the record moves to another group.
  int moved = Id();
  t->Edit();
  t->FieldByName("Grp")->SetAsInteger(t->FieldByName("Grp")->GetAsInteger() == 1 ? 10 : 1);
  t->Post();
  EXPECT_EQ(Id(), moved);
  check("moved by an edit");
  t->Append();
  t->FieldByName("ID")->SetAsInteger(100001);
  t->FieldByName("Grp")->SetAsInteger(6);
  t->FieldByName("Qty")->SetAsInteger(50);
  t->Post();
  EXPECT_EQ(Id(), 100001);
  check("inserted");
  t->Delete();
  check("deleted");
  EXPECT_EQ(t->GetRecordCount(), kRows);
  link.SetDataSource(nullptr);
}

// What another program inserted and deleted shows after Refresh, in place.
TEST_F(PagedCursorTest, AnotherProgramsChangesShowAfterRefresh) {
  t->First();
  t->MoveBy(100);
  int here = Id();
  ASSERT_EQ(Sql(file, "INSERT INTO Stock (ID, Grp, Qty, Name) VALUES (301, 4, 4, 'New'); DELETE FROM Stock WHERE ID IN (3, 900, 1797);"), "");
  t->Refresh();
  EXPECT_EQ(Id(), here);
  EXPECT_EQ(t->GetRecordCount(), kRows - 2);
  EXPECT_EQ(t->GetRecNo(), static_cast<int>(SqlIds("WHERE ID <= " + std::to_string(here), "ID").size()));
  EXPECT_EQ(Forward(), SqlIds("", "ID"));
  EXPECT_EQ(Backward(), Reversed(SqlIds("", "ID")));
  // The current record deleted elsewhere: after Refresh the cursor is where it was.
  t->FindKey({here});
  ASSERT_EQ(Sql(file, "DELETE FROM Stock WHERE ID = " + std::to_string(here)), "");
  t->Refresh();
  EXPECT_GT(Id(), here);
}

// The primary key is the table's INTEGER PRIMARY KEY, and so its physical record number:
// changing it moves the record (it was refused as deleted), and changing it to a key that
// is taken is refused with the record left as it was.
TEST_F(PagedCursorTest, ChangingThePrimaryKeyMovesTheRecord) {
  ASSERT_TRUE(t->FindKey({300}));
  std::string name = t->FieldByName("Name")->GetAsString();
  t->Edit();
  t->FieldByName("ID")->SetAsInteger(301);
  t->Post();
  EXPECT_EQ(Id(), 301);
  EXPECT_EQ(t->GetRecNo(), 100);
  EXPECT_EQ(Sql(file, "SELECT Name FROM Stock WHERE ID IN (300, 301)"), name);
  EXPECT_FALSE(t->FindKey({300}));
  ASSERT_TRUE(t->FindKey({301}));
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), name);
  t->Edit();
  t->FieldByName("ID")->SetAsInteger(3);
  EXPECT_THROW(t->Post(), EDBEngineError);
  t->Cancel();
  EXPECT_EQ(Sql(file, "SELECT ID FROM Stock WHERE Name = '" + name + "'"), "301");
  EXPECT_EQ(Forward(), SqlIds("", "ID"));
}

// Key search and nearest key anywhere in the table, and the record numbers they lead to.
TEST_F(PagedCursorTest, KeySearchAnywhere) {
  std::vector<int> ids = SqlIds("", "ID");
  for (int key : {3, 900, 30000, 59997, 60000}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(t->FindKey({key}));
    EXPECT_EQ(Id(), key);
    EXPECT_EQ(t->GetRecNo(), key / 3);
  }
  t->FindKey({900});
  EXPECT_FALSE(t->FindKey({901}));
  EXPECT_EQ(Id(), 900);  // a failed search leaves the cursor where it was
  t->FindNearest({901});
  EXPECT_EQ(Id(), 903);
  t->FindNearest({-5});
  EXPECT_EQ(Id(), 3);
  EXPECT_TRUE(t->GetBOF() || t->GetRecNo() == 1);
  t->FindNearest({100000});
  EXPECT_EQ(Id(), 60000);
  t->SetIndexName("ByGrp");
  t->FindNearest({7, 60});
  EXPECT_EQ(Id(), Ints(Sql(file, "SELECT ID FROM Stock WHERE Grp > 7 OR (Grp = 7 AND Qty >= 60) ORDER BY Grp, Qty, rowid "
                                 "LIMIT 1"))[0]);
  ASSERT_TRUE(t->FindKey({7}));
  EXPECT_EQ(Id(), Ints(Sql(file, "SELECT ID FROM Stock WHERE Grp = 7 ORDER BY Qty, rowid LIMIT 1"))[0]);
}

// A filter callback across windows: counts, record numbers, Locate and Lookup see only the
// accepted records.
TEST_F(PagedCursorTest, FiltersAcrossWindows) {
  struct Handler : TObject {
    void Filter(TDataSet* ds, bool& accept) { accept = ds->FieldByName("Qty")->GetAsInteger() % 7 == 0; }
  } handler;
  t->OnFilterRecord = {&handler, &Handler::Filter};
  t->SetFiltered(true);
  std::vector<int> want = SqlIds("WHERE Qty % 7 = 0", "ID");
  EXPECT_EQ(Forward(), want);
  EXPECT_EQ(Backward(), Reversed(want));
  EXPECT_EQ(t->GetRecordCount(), static_cast<int>(want.size()));
  t->Last();
  EXPECT_EQ(t->GetRecNo(), static_cast<int>(want.size()));
  t->SetRecNo(2000);
  EXPECT_EQ(Id(), want[1999]);
  EXPECT_EQ(t->GetRecNo(), 2000);
  EXPECT_TRUE(t->Locate("ID", want.back(), {}));
  EXPECT_EQ(Id(), want.back());
  int rejected = Ints(Sql(file, "SELECT ID FROM Stock WHERE Qty % 7 <> 0 ORDER BY ID DESC LIMIT 1"))[0];
  EXPECT_FALSE(t->Locate("ID", rejected, {}));
  EXPECT_TRUE(t->Lookup("ID", rejected, "Name").IsNull());
  EXPECT_FALSE(t->FindKey({rejected}));
  t->SetFiltered(false);
  EXPECT_EQ(t->GetRecordCount(), kRows);
}

// Master and detail linked on an integer field: the detail's range follows the master.
TEST_F(PagedCursorTest, DetailFollowsTheMaster) {
  ASSERT_EQ(Sql(file, "CREATE TABLE Grps (Grp INTEGER PRIMARY KEY); INSERT INTO Grps SELECT DISTINCT Grp FROM Stock "
                      "WHERE Grp IS NOT NULL;"),
            "");
  auto* master = new TTable(owner.get());
  master->SetDatabaseName(dir);
  master->SetTableName("Grps");
  master->Open();
  TDataSource source(nullptr);
  source.SetDataSet(master);
  t->SetIndexName("ByGrp");
  t->SetMasterSource(&source);
  t->SetMasterFields("Grp");
  int groups = 0;
  for (master->First(); !master->GetEOF(); master->Next(), ++groups) {
    std::string g = master->FieldByName("Grp")->GetAsString();
    SCOPED_TRACE(g);
    std::vector<int> want = SqlIds("WHERE Grp = " + g, "Qty, rowid");
    EXPECT_EQ(t->GetRecordCount(), static_cast<int>(want.size()));
    EXPECT_EQ(Forward(), want);
  }
  EXPECT_EQ(groups, 12);
  t->SetMasterSource(nullptr);
}

}  // namespace

namespace {

// Parts(ID, Qty, Note) with an index ByQty, its records wide enough (Note holds up to 2,000
// characters) that the size up to which a cursor reads a table whole for key searches,
// 16 MB of records and their 16-byte row entries, is some eight thousand records.
class WholeTableTest : public DbFixture {
protected:
  void SetUp() override {
    DbFixture::SetUp();
    const char* mode = std::getenv("COLLECTION_DB_CURSORS");
    if (mode && std::string(mode) == "snapshot") GTEST_SKIP() << "the snapshot holds every table whole";
    ASSERT_EQ(Sql(file, "CREATE TABLE Parts (ID INTEGER PRIMARY KEY, Qty INTEGER, Note VARCHAR(2000));"
                        "CREATE INDEX \"Parts$ByQty\" ON Parts (Qty);"),
              "");
    t = new TTable(owner.get());
    t->SetDatabaseName(dir);
    t->SetTableName("Parts");
    t->Open();
    CURProps props;
    ASSERT_EQ(DbiGetCursorProps(t->GetHandle(), &props), DBIERR_NONE);
    budget = static_cast<int>((std::size_t{16} << 20) / (props.iRecBufSize + 16u));
    t->Close();
  }
  // n records with the even IDs 2, 4, ..., 2n and Qty = ID % 97, made by the sqlite3 tool.
  void Fill(int n) {
    t->Close();
    ASSERT_EQ(Sql(file, "DELETE FROM Parts; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(n) + ") INSERT INTO Parts SELECT i * 2, (i * 2) % 97, 'note ' || i FROM n;"),
              "");
    t->SetIndexName("");
    t->Open();
  }
  int Id() { return t->FieldByName("ID")->GetAsInteger(); }
  int Qty() { return t->FieldByName("Qty")->GetAsInteger(); }
  std::vector<int> Forward() {
    std::vector<int> v;
    for (t->First(); !t->GetEOF(); t->Next()) v.push_back(Id());
    return v;
  }
  std::vector<int> SqlIds(const std::string& query) { return Ints(Sql(file, query)); }
  int SqlCount(const std::string& where) { return SqlIds("SELECT count(*) FROM Parts " + where)[0]; }
  // Another program adds a record; whether a key search finds it before Refresh tells a
  // search that asks SQLite from one answered by a table held whole.
  bool FindsOutsideInsert(int id) {
    EXPECT_EQ(Sql(file, "INSERT INTO Parts VALUES (" + std::to_string(id) + ", 1, 'outside');"), "");
    return t->FindKey({id});
  }

  TTable* t = nullptr;
  int budget = 0;
};

// Just under the size the table is held whole after the first key search (another program's
// insert shows only after Refresh, as with every table held in memory); at the size, each
// search asks SQLite. Both find and place the same records.
TEST_F(WholeTableTest, HeldWholeJustUnderTheBudget) {
  ASSERT_GT(budget, 4000);
  ASSERT_LT(budget, 20000);
  struct Case {
    int rows;
    bool whole;
  };
  for (Case c : {Case{budget - 1, true}, Case{budget, false}}) {
    SCOPED_TRACE(c.rows);
    Fill(c.rows);
    ASSERT_TRUE(t->FindKey({2 * (c.rows / 2)}));
    EXPECT_EQ(Id(), 2 * (c.rows / 2));
    EXPECT_EQ(t->GetRecNo(), c.rows / 2);
    EXPECT_EQ(FindsOutsideInsert(7), !c.whole);
    t->Refresh();
    ASSERT_TRUE(t->FindKey({7}));
    EXPECT_EQ(t->GetRecNo(), 4);
    t->FindNearest({9});
    EXPECT_EQ(Id(), 10);
    t->FindNearest({2 * c.rows + 1});
    EXPECT_TRUE(t->GetEOF() || Id() == 2 * c.rows);
    EXPECT_FALSE(t->FindKey({11}));
    EXPECT_EQ(t->GetRecordCount(), c.rows + 1);
  }
}

// The cursor's own edits, inserts and deletes on a table held whole: each key search after
// them sees them (a changed key moves its record), the order and the counts match the
// sqlite3 tool, and the table is still held whole afterwards.
TEST_F(WholeTableTest, OwnWritesThenKeySearch) {
  int n = budget - 10;
  Fill(n);
  ASSERT_TRUE(t->FindKey({200}));
  t->Edit();
  t->FieldByName("Note")->SetAsString("edited");
  t->Post();
  t->Append();
  t->FieldByName("ID")->SetAsInteger(5);
  t->FieldByName("Qty")->SetAsInteger(96);
  t->Post();
  ASSERT_TRUE(t->FindKey({400}));
  t->Delete();
  EXPECT_FALSE(t->FindKey({400}));
  ASSERT_TRUE(t->FindKey({600}));
  t->Edit();
  t->FieldByName("ID")->SetAsInteger(601);  // the record's number changes with it
  t->Post();
  EXPECT_FALSE(t->FindKey({600}));
  ASSERT_TRUE(t->FindKey({601}));
  EXPECT_EQ(t->GetRecNo(), 300);
  ASSERT_TRUE(t->FindKey({5}));
  EXPECT_EQ(t->GetRecNo(), 3);
  ASSERT_TRUE(t->FindKey({200}));
  EXPECT_EQ(t->FieldByName("Note")->GetAsString(), "edited");
  EXPECT_EQ(t->GetRecNo(), 101);
  EXPECT_EQ(t->GetRecordCount(), n);
  EXPECT_EQ(Forward(), SqlIds("SELECT ID FROM Parts ORDER BY ID"));
  EXPECT_FALSE(FindsOutsideInsert(9));  // still held whole

  // A key change on the secondary index moves the record within the table held whole.
  t->SetIndexName("ByQty");
  ASSERT_TRUE(t->FindKey({50}));
  int moved = Id();
  t->Edit();
  t->FieldByName("Qty")->SetAsInteger(3);
  t->Post();
  EXPECT_EQ(Id(), moved);
  EXPECT_EQ(t->GetRecNo(), SqlCount("WHERE Qty < 3 OR (Qty = 3 AND ID <= " + std::to_string(moved) + ")"));
  EXPECT_TRUE(t->FindKey({3}));
  EXPECT_EQ(Id(), SqlIds("SELECT ID FROM Parts WHERE Qty = 3 ORDER BY ID LIMIT 1")[0]);
  // (The index switch read the table again, so the other program's record is there now.)
  EXPECT_EQ(Forward(), SqlIds("SELECT ID FROM Parts ORDER BY Qty, ID"));
}

// Reading the table whole keeps the cursor where it was: record numbers after a search from
// the far end, a failed search, and a filter's counts.
TEST_F(WholeTableTest, PlaceKeptWhenReadWhole) {
  int n = budget - 1;
  Fill(n);
  EXPECT_EQ(t->GetRecordCount(), n);
  t->Last();
  EXPECT_EQ(t->GetRecNo(), n);
  ASSERT_TRUE(t->FindKey({20}));
  EXPECT_EQ(t->GetRecNo(), 10);
  t->Last();
  EXPECT_FALSE(t->FindKey({21}));
  EXPECT_EQ(Id(), 2 * n);
  t->Prior();
  EXPECT_EQ(Id(), 2 * n - 2);
  EXPECT_EQ(t->GetRecNo(), n - 1);

  struct Handler : TObject {
    void Filter(TDataSet* ds, bool& accept) { accept = ds->FieldByName("Qty")->GetAsInteger() % 3 == 0; }
  } handler;
  t->OnFilterRecord = {&handler, &Handler::Filter};
  t->SetFiltered(true);
  int accepted = SqlCount("WHERE Qty % 3 = 0");
  EXPECT_EQ(t->GetRecordCount(), accepted);
  int far = SqlIds("SELECT ID FROM Parts WHERE Qty % 3 = 0 ORDER BY ID DESC LIMIT 1 OFFSET 5")[0];
  ASSERT_TRUE(t->FindKey({far}));
  EXPECT_EQ(t->GetRecNo(), accepted - 5);
  int rejected = SqlIds("SELECT ID FROM Parts WHERE Qty % 3 <> 0 ORDER BY ID LIMIT 1 OFFSET 1000")[0];
  EXPECT_FALSE(t->FindKey({rejected}));
  t->SetFiltered(false);
  t->OnFilterRecord = {};
}

// Another program's changes to a table held whole show after Refresh: a deleted record is
// no longer found, an inserted one is, an updated one has its new values.
TEST_F(WholeTableTest, AnotherProgramsChangesAfterRefresh) {
  int n = budget - 1;
  Fill(n);
  ASSERT_TRUE(t->FindKey({300}));
  ASSERT_EQ(Sql(file, "DELETE FROM Parts WHERE ID = 200; INSERT INTO Parts VALUES (201, 5, 'new');"
                      "UPDATE Parts SET Qty = 1000 WHERE ID = 300;"),
            "");
  EXPECT_TRUE(t->FindKey({200}));  // held whole until Refresh
  t->Refresh();
  EXPECT_FALSE(t->FindKey({200}));
  ASSERT_TRUE(t->FindKey({201}));
  EXPECT_EQ(t->GetRecNo(), 100);
  ASSERT_TRUE(t->FindKey({300}));
  EXPECT_EQ(Qty(), 1000);
  EXPECT_EQ(t->GetRecordCount(), n);
  EXPECT_EQ(Forward(), SqlIds("SELECT ID FROM Parts ORDER BY ID"));
  EXPECT_FALSE(FindsOutsideInsert(13));  // held whole again after the search
}

}  // namespace

namespace {

// A table whose physical record numbers span more than a cheap count (and that a first
// window does not hold whole) is not sequenced: the grid then keeps its scroll bar without
// counting. Record numbers and the count stay exact when asked, and a known count makes it
// sequenced. A small table is sequenced.
TEST_F(DbFixture, LargeTablesAreNotSequenced) {
  const char* mode = std::getenv("COLLECTION_DB_CURSORS");
  if (mode && std::string(mode) == "snapshot") GTEST_SKIP() << "every cursor on the snapshot is sequenced";
  ASSERT_EQ(Sql(file, "CREATE TABLE Wide (ID INTEGER PRIMARY KEY, V INTEGER);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                      "INSERT INTO Wide SELECT i * 5000, i FROM n;"
                      "CREATE TABLE Narrow (ID INTEGER PRIMARY KEY, V INTEGER);"
                      "INSERT INTO Narrow VALUES (1, 1), (2, 2), (3, 3);"),
            "");
  auto* wide = new TTable(owner.get());
  wide->SetDatabaseName(dir);
  wide->SetTableName("Wide");
  wide->Open();
  EXPECT_FALSE(wide->IsSequenced());
  wide->Last();
  EXPECT_EQ(wide->GetRecNo(), 100);
  EXPECT_FALSE(wide->IsSequenced());
  EXPECT_EQ(wide->GetRecordCount(), 100);
  EXPECT_TRUE(wide->IsSequenced());
  auto* narrow = new TTable(owner.get());
  narrow->SetDatabaseName(dir);
  narrow->SetTableName("Narrow");
  narrow->Open();
  EXPECT_TRUE(narrow->IsSequenced());
}

}  // namespace
