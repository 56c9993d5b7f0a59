// The search routines the data-aware combos share, called as an application calls them, over
// the COUNTRY and CUSTOMER tables of a real SQLite file: the sequential search by field text
// and the index checks for a key search on a field.
#include "LookupFixture.h"

#include <brenwickset/IncMisc.h>
#include <rtl/Exceptions.h>

namespace {

class SearchRoutinesTest : public LookupTest {};

TEST_F(SearchRoutinesTest, SeqLocateStopsOnTheFirstRecordThatReadsAsTheText) {
  TTable* countries = OpenTable("COUNTRY", "ByName");
  const TLocateOptions both{loCaseInsensitive, loPartialKey};
  struct Case {
    const char* text;
    TLocateOptions options;
    bool fromFirst;
    const char* startAt;  // the NAME of the record to start from when not from the first
    bool found;
    const char* name;  // the record current afterwards (empty: at the end)
  } cases[] = {
      {"ger", both, true, nullptr, true, "Germany"},
      {"GER", both, true, nullptr, true, "Germany"},
      {"ger", TLocateOptions{loPartialKey}, true, nullptr, false, ""},  // case counts
      {"Ger", TLocateOptions{loPartialKey}, true, nullptr, true, "Germany"},
      {"germany", TLocateOptions{loCaseInsensitive}, true, nullptr, true, "Germany"},
      {"germ", TLocateOptions{loCaseInsensitive}, true, nullptr, false, ""},  // whole value only
      {"", both, true, nullptr, true, "Afghanistan"},                          // the first record examined
      {"", both, false, "Chad", true, "Chad"},
      {"Chad", TLocateOptions{}, false, "Chad", true, "Chad"},  // already on it: does not move
      {"Chad", TLocateOptions{}, false, "Chile", false, ""},    // searches on from the current record only
      {"zz", both, true, nullptr, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "' from " + (c.startAt ? c.startAt : "the first"));
    if (c.startAt) ASSERT_TRUE(countries->Locate("NAME", Variant(std::string(c.startAt)), {}));
    EXPECT_EQ(SeqLocate(countries, "NAME", c.text, c.options, c.fromFirst), c.found);
    if (c.found) EXPECT_EQ(countries->FieldByName("NAME")->GetAsString(), c.name);
    else EXPECT_TRUE(countries->GetEOF());
    EXPECT_FALSE(countries->ControlsDisabled());
  }
}

TEST_F(SearchRoutinesTest, SeqLocateOnAnEmptyDataSetOrAMissingField) {
  ASSERT_EQ(Sql("CREATE TABLE EMPTY(CODE VARCHAR(2));"), "");
  TTable* empty = OpenTable("EMPTY");
  EXPECT_FALSE(SeqLocate(empty, "CODE", "", TLocateOptions{loPartialKey}, true));
  TTable* countries = OpenTable("COUNTRY");
  try {
    SeqLocate(countries, "NOSUCH", "a", TLocateOptions{}, true);
    ADD_FAILURE() << "no error for a missing field";
  } catch (const Exception& e) {
    EXPECT_NE(e.GetMessage().find("NOSUCH"), std::string::npos) << e.GetMessage();
  }
  EXPECT_FALSE(countries->ControlsDisabled());  // re-enabled before the error passes
}

TEST_F(SearchRoutinesTest, AnIndexServesAFieldByItsFirstNameOrAnyWithAMaster) {
  TTable* plain = OpenTable("CUSTOMER");
  TTable* detail = OpenTable("CUSTOMER");
  auto* masterSource = new TDataSource(owner_.get());
  masterSource->SetDataSet(OpenTable("COUNTRY"));
  detail->SetMasterSource(masterSource);
  struct Case {
    TDataSet* dataSet;
    const char* field;
    const char* list;
    bool valid;
  } cases[] = {
      {plain, "Code", "Name;Code", false},   {detail, "Code", "Name;Code", true},
      {plain, "Name", "Name;Code", true},    {detail, "A", "B;A", true},
      {plain, "custno", "CUSTNO", true},     {plain, "CUSTNO", " custno ; name", true},
      {plain, "Code", "", false},            {detail, "Code", "Name;;Code2", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsValidIndex(c.dataSet, c.field, c.list), c.valid)
        << c.field << " in '" << c.list << "'" << (c.dataSet == detail ? " with a master" : "");
}

TEST_F(SearchRoutinesTest, TheTablesIndexesAreAskedOpenOrClosed) {
  for (bool open : {true, false}) {
    SCOPED_TRACE(open ? "open" : "closed");
    TTable* countries = OpenTable("COUNTRY", "ByNum");
    if (!open) countries->Close();
    EXPECT_EQ(GetValidIndex(countries, "name"), "NAME");
    EXPECT_EQ(GetValidIndex(countries, "NUM"), "NUM");
    EXPECT_EQ(GetValidIndex(countries, "CODE"), "CODE");  // the primary key
    TTable* customers = OpenTable("CUSTOMER");
    if (!open) customers->Close();
    EXPECT_EQ(GetValidIndex(customers, "NAME"), "");  // no index serves it
  }
  TTable* byNum = OpenTable("COUNTRY", "ByNum");
  EXPECT_TRUE(IsCurrentIndexValid(byNum, "num"));
  EXPECT_FALSE(IsCurrentIndexValid(byNum, "NAME"));
  EXPECT_FALSE(IsCurrentIndexValid(OpenQuery("SELECT * FROM COUNTRY"), "NAME"));
}

}  // namespace
