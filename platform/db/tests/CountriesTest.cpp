// Key search, nearest key, ranges, index switching and master/detail on the 249 countries
// of ISO 3166-1 (iso-codes), checked against the sqlite3 tool.
#include "DbTestSupport.h"

#include <rtl/CodePage.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

#include <sstream>

using namespace dbtest;

namespace {

const char* kIsoFile = "/usr/share/iso-codes/json/iso_3166-1.json";

// The fixture builds a fresh Countries table for each test and leaves it open on its first record
// in primary-key order. The tests compare what the table reports with what Sql() reads from the
// same file.
class CountriesTest : public DbFixture {
protected:
  void SetUp() override {
    // The base set-up has to run first, because owner and dir are used further down.
    DbFixture::SetUp();
    // alpha_2, alpha_3, numeric and name of every country, one per line, tab-separated.
    std::string tsv = testing_support::RunCommand(
        std::string("python3 -c \"import json;d=json.load(open('") + kIsoFile +
        "',encoding='utf-8'));print('\\n'.join('\\t'.join([c['alpha_2'],c['alpha_3'],c['numeric'],c['name']]) for c in "
        "d['3166-1']))\"");
    std::istringstream in(tsv);
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> cols;
      std::size_t start = 0;
      for (;;) {
        std::size_t tab = line.find('\t', start);
        // At the last column tab is npos, so the count is larger than what is left and substr
        // stops at the end of the line. For "AD\tAND\t020\tAndorra" start takes the values 0, 3, 7
        // and 11.
        cols.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
      if (cols.size() == 4) rows.push_back(cols);
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with t still
    // null. Lines that did not split into four columns were dropped above and show up here as a
    // wrong count.
    ASSERT_EQ(rows.size(), 249u) << "iso-codes must be installed";

    t = new TTable(owner.get());
    t->SetDatabaseName(dir);
    t->SetTableName("Countries");
    t->GetFieldDefs()->Add("Code", ftString, 2, true);
    t->GetFieldDefs()->Add("Alpha3", ftString, 3);
    t->GetFieldDefs()->Add("Num", ftInteger);
    t->GetFieldDefs()->Add("Name", ftString, 60);
    t->GetFieldDefs()->Add("Initial", ftString, 1);
    // The primary index has an empty name, which is why the list of index names checked later
    // holds just the other three.
    t->GetIndexDefs()->Add("", "Code", TIndexOptions{ixPrimary, ixUnique});
    t->GetIndexDefs()->Add("ByName", "Name", TIndexOptions{ixCaseInsensitive});
    t->GetIndexDefs()->Add("ByInitial", "Initial;Name", TIndexOptions{ixCaseInsensitive});
    t->GetIndexDefs()->Add("ByNum", "Num", TIndexOptions{ixUnique});
    t->CreateTable();
    t->Open();
    TDatabase* db = t->GetDatabase();
    // Sql() looks at the file from outside this connection, so the appended rows have to be
    // committed before a test queries them.
    db->StartTransaction();
    for (auto& r : rows) {
      // The name is converted before its first character is cut off. In the single-byte form one
      // byte is a whole letter, whereas in UTF-8 the first byte of the Åland name would be half of
      // one.
      std::string name = Utf8ToAnsi(r[3]);
      t->AppendRecord({r[0], r[1], StrToInt(r[2]), name, name.substr(0, 1)});
    }
    db->Commit();
    t->First();
  }

  std::string Code() const { return t->FieldByName("Code")->GetAsString(); }
  std::string Name() const { return t->FieldByName("Name")->GetAsString(); }

  std::vector<std::vector<std::string>> rows;
  TTable* t = nullptr;
};

TEST_F(CountriesTest, AllRowsStoredAndReadBack) {
  EXPECT_EQ(t->GetRecordCount(), 249);
  EXPECT_EQ(Sql(file, "SELECT count(*), count(DISTINCT Code) FROM Countries"), "249|249");
  // The file holds UTF-8, so the letter is two bytes here. The same name read through the table is
  // the single byte C5.
  EXPECT_EQ(Sql(file, "SELECT Name FROM Countries WHERE Code='AX'"), "\xC3\x85land Islands");
  EXPECT_EQ(Code(), "AD");
  t->Last();
  EXPECT_EQ(Code(), Sql(file, "SELECT Code FROM Countries ORDER BY Code DESC LIMIT 1"));
}

TEST_F(CountriesTest, FindKeyAndNearestOnThePrimaryIndex) {
  EXPECT_TRUE(t->FindKey({"DE"}));
  EXPECT_EQ(Name(), "Germany");
  EXPECT_TRUE(t->FindKey({"fr"}));  // the collation is case-insensitive
  EXPECT_EQ(Name(), "France");
  EXPECT_FALSE(t->FindKey({"ZZ"}));
  EXPECT_EQ(Name(), "France");  // a failed search stays where it was
  // Nearest: the first key at or after the value, as SQL sees it.
  for (const char* probe : {"DF", "A", "Q", "ZX", "ZW"}) {
    t->FindNearest({probe});
    std::string want = Sql(file, std::string("SELECT Code FROM Countries WHERE Code >= '") + probe + "' ORDER BY Code LIMIT 1");
    // With no code at or after the probe the query returns nothing, and the table is expected on
    // its last record. "ZX" takes this path and ends on ZW, while "DF" finds DJ directly.
    if (want.empty()) want = Sql(file, "SELECT max(Code) FROM Countries");
    EXPECT_EQ(Code(), want) << probe;
  }
  // KeyExclusive: strictly after the key.
  t->SetKey();
  // In key state the assignment fills the search key and leaves the current record alone.
  t->FieldByName("Code")->SetAsString("DE");
  t->SetKeyExclusive(true);
  t->GotoNearest();
  EXPECT_EQ(Code(), Sql(file, "SELECT Code FROM Countries WHERE Code > 'DE' ORDER BY Code LIMIT 1"));
  // EditKey keeps the key typed before.
  t->EditKey();
  EXPECT_EQ(t->FieldByName("Code")->GetAsString(), "DE");
  t->Cancel();
}

TEST_F(CountriesTest, SwitchingIndexKeepsTheRecordAndChangesTheOrder) {
  ASSERT_TRUE(t->FindKey({"NO"}));
  t->SetIndexName("ByName");
  EXPECT_EQ(Name(), "Norway");
  EXPECT_EQ(t->GetIndexFieldCount(), 1);
  EXPECT_EQ(t->GetIndexFields(0)->GetFieldName(), "Name");
  // The whole table in name order under the shared collation.
  t->First();
  std::string prev = Name();
  int n = 1;
  // The count starts at 1 for the record First() landed on, so it reaches 249 when the last Next()
  // sets EOF.
  for (t->Next(); !t->GetEOF(); t->Next(), ++n) {
    EXPECT_LE(AnsiCompareText(prev, Name()), 0) << prev << " / " << Name();
    prev = Name();
  }
  EXPECT_EQ(n, 249);
  // A partial string key: the nearest name.
  t->FindNearest({"ger"});
  EXPECT_EQ(Name(), "Germany");
  t->FindNearest({"\xC5land"});  // A-ring sorts as A
  EXPECT_EQ(Name(), "\xC5land Islands");
  TStringList names;
  t->GetIndexNames(&names);
  // The names come back in alphabetical order, not in the order the indexes were added.
  EXPECT_EQ(names.GetCommaText(), "ByInitial,ByName,ByNum");
  // Here the index is chosen by its field list, not by its name. The current record survives this
  // switch too.
  t->SetIndexFieldNames("Num");
  EXPECT_EQ(Name(), "\xC5land Islands");
  t->First();
  EXPECT_EQ(t->FieldByName("Num")->GetAsInteger(), StrToInt(Sql(file, "SELECT min(Num) FROM Countries")));
  EXPECT_THROW(t->SetIndexName("NoSuchIndex"), EDBEngineError);
}

TEST_F(CountriesTest, RangesOnLeadingFields) {
  t->SetRange({"CA"}, {"CZ"});
  EXPECT_EQ(std::to_string(t->GetRecordCount()), Sql(file, "SELECT count(*) FROM Countries WHERE Code BETWEEN 'CA' AND 'CZ'"));
  EXPECT_EQ(Code(), "CA");
  t->Last();
  EXPECT_EQ(Code(), Sql(file, "SELECT max(Code) FROM Countries WHERE Code <= 'CZ'"));
  // Exclusive ends.
  t->EditRangeEnd();
  // The end key CZ is still there from SetRange, so only its exclusive flag changes. CZ is a real
  // code, so the range loses one record.
  t->SetKeyExclusive(true);
  t->ApplyRange();
  EXPECT_EQ(std::to_string(t->GetRecordCount()), Sql(file, "SELECT count(*) FROM Countries WHERE Code >= 'CA' AND Code < 'CZ'"));
  // A key outside the range is not found.
  EXPECT_FALSE(t->FindKey({"DE"}));
  t->CancelRange();
  EXPECT_EQ(t->GetRecordCount(), 249);

  // Only the first of two index fields: every country whose name starts with G.
  t->SetIndexName("ByInitial");
  t->SetRangeStart();
  // The bound uses Initial alone and Name takes no part in the comparison. Start and end can then
  // hold the same "G" and still enclose every name under that letter.
  t->SetKeyFieldCount(1);
  t->FieldByName("Initial")->SetAsString("G");
  t->SetRangeEnd();
  t->SetKeyFieldCount(1);
  t->FieldByName("Initial")->SetAsString("G");
  t->ApplyRange();
  EXPECT_EQ(std::to_string(t->GetRecordCount()), Sql(file, "SELECT count(*) FROM Countries WHERE Initial='G'"));
  EXPECT_EQ(Name(), "Gabon");
  EXPECT_TRUE(t->FindKey({"G", "Greece"}));
  EXPECT_EQ(Code(), "GR");
  t->SetKey();
  t->SetKeyFieldCount(1);
  t->FieldByName("Initial")->SetAsString("g");
  EXPECT_TRUE(t->GotoKey());
  EXPECT_EQ(Name(), "Gabon");
  t->CancelRange();
}

TEST_F(CountriesTest, MasterDetailFollowsTheMaster) {
  TTable master(owner.get());
  master.SetDatabaseName(dir);
  master.SetTableName("Initials");
  master.GetFieldDefs()->Add("Letter", ftString, 1, true);
  master.GetIndexDefs()->Add("", "Letter", TIndexOptions{ixPrimary});
  master.CreateTable();
  master.Open();
  // No country name starts with X, so the third master record gives an empty detail set for the
  // append test below.
  for (const char* l : {"B", "N", "X"}) master.AppendRecord({l});
  master.First();
  TDataSource src(nullptr);
  src.SetDataSet(&master);
  t->SetIndexName("ByInitial");
  t->SetMasterFields("Letter");
  t->SetMasterSource(&src);
  EXPECT_EQ(std::to_string(t->GetRecordCount()), Sql(file, "SELECT count(*) FROM Countries WHERE Initial='B'"));
  master.Next();
  EXPECT_EQ(std::to_string(t->GetRecordCount()), Sql(file, "SELECT count(*) FROM Countries WHERE Initial='N'"));
  EXPECT_EQ(Name().substr(0, 1), "N");
  master.Next();
  EXPECT_TRUE(t->IsEmpty());
  // A new detail record takes the master's value.
  t->Append();
  EXPECT_EQ(t->FieldByName("Initial")->GetAsString(), "X");
  t->FieldByName("Code")->SetAsString("XX");
  t->FieldByName("Name")->SetAsString("Xanadu");
  t->Post();
  EXPECT_EQ(t->GetRecordCount(), 1);
  EXPECT_EQ(Sql(file, "SELECT Initial, Name FROM Countries WHERE Code='XX'"), "X|Xanadu");
  // src is a local and t outlives it, so the link is cut before src is destroyed.
  t->SetMasterSource(nullptr);
}

TEST_F(CountriesTest, GotoCurrentSynchronisesTwoTables) {
  TTable other(owner.get());
  other.SetDatabaseName(dir);
  other.SetTableName("Countries");
  other.Open();
  ASSERT_TRUE(other.FindKey({"JP"}));
  // The two tables have separate cursors. GotoCurrent moves t to the record other stands on and
  // needs no key from the caller.
  t->GotoCurrent(&other);
  EXPECT_EQ(Name(), "Japan");
  // A second, exclusive open of a table already open is refused.
  TTable excl(owner.get());
  excl.SetDatabaseName(dir);
  excl.SetTableName("Countries");
  excl.SetExclusive(true);
  try {
    excl.Open();
    FAIL() << "exclusive open of an open table";
  } catch (const EDBEngineError& e) {
    EXPECT_EQ(e.GetErrors(0)->GetErrorCode(), DBIERR_FILELOCKED);
  }
}

}  // namespace
