// The cross setup: parsing, the default setup from a dataset's fields, re-splitting with
// SetCrossCounts, and what may be changed when.
#include <gtest/gtest.h>

#include <classes/Component.h>

#include "CrossTestSupport.h"

using namespace crosstab_test;

namespace {

// Copies the list into a vector so a whole setup can be compared in one EXPECT_EQ, which prints
// both sides when it fails.
std::vector<std::string> Lines(TStrings* s) {
  std::vector<std::string> v;
  for (int i = 0; i < s->GetCount(); ++i) v.push_back(s->Get(i));
  return v;
}

class SetupTest : public ::testing::Test {
protected:
  // The message box log and the queued answers are global, so both are emptied first; otherwise
  // boxes from an earlier test would be counted in this one.
  void SetUp() override {
    win::MessageBoxLog().clear();
    win::ClearMessageBoxAnswers();
    file = root.Path("sales.sqlite");
    RunSql(root, file,
           "CREATE TABLE Sales (Syear INTEGER, Squarter VARCHAR(4), Salesp VARCHAR(20), "
           "Product VARCHAR(20), Amount FLOAT);\n"
           "INSERT INTO Sales VALUES (1995, 'Q1', 'Ann', 'Tea', 10);\n"
           "CREATE TABLE Two (A INTEGER, B FLOAT);\n");
  }
  testing_support::TempRoot root{"crosstab"};
  std::string file;
  TComponent host{nullptr};
  // Declared after host, so the core is built with a live owner and destroyed before it.
  TTavrelCore core{&host};
};

// Three counts come first (3 columns, 1 row, 1 value), then 3 + 1 + 1 = 5 field names at indexes 3
// to 7, five captions at 8 to 12 and one aggregation per value field from 13.
const std::vector<std::string> kDefault = {"3", "1", "1", "Syear", "Squarter", "Salesp", "Product", "Amount",
                                           "Syear", "Squarter", "Salesp", "Product", "Amount", "sum"};

}  // namespace

TEST_F(SetupTest, DefaultSetupFromFiveFields) {
  OpenQuery q(file, "SELECT * FROM Sales");
  core.BuildDefaultSetup(q.source.get());
  EXPECT_EQ(Lines(core.GetCrossSetup()), kDefault);
  EXPECT_EQ(core.GetCrossCols(), 3);
  EXPECT_EQ(core.GetCrossRows(), 1);
  EXPECT_EQ(core.GetValueCount(), 1);
  EXPECT_TRUE(core.SetupMatchesFields(q.query.get()));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SetupTest, DefaultSetupRefusesTooFewFieldsAndClearsWithoutSource) {
  // A full setup is in place beforehand, so the refusal can be seen to leave it alone: Two has
  // only two fields, one below the minimum.
  SetSetup(core, host, kDefault);
  OpenQuery q(file, "SELECT * FROM Two");
  core.BuildDefaultSetup(q.source.get());
  EXPECT_EQ(Messages(), std::vector<std::string>{"The minimum number of fields for crossing process is 3"});
  EXPECT_EQ(Lines(core.GetCrossSetup()), kDefault);
  // The cast picks the overload, as a bare nullptr would fit both TDataSource* and TDataSet*.
  core.BuildDefaultSetup(static_cast<TDataSource*>(nullptr));
  EXPECT_EQ(core.GetCrossSetup()->GetCount(), 0);
  // The counts and field lists agree with the empty setup.
  EXPECT_EQ(core.GetCrossCols(), 0);
  EXPECT_EQ(core.GetCrossRows(), 0);
  EXPECT_EQ(core.GetValueCount(), 0);
  EXPECT_EQ(core.GetFieldNames()->GetCount(), 0);
  EXPECT_EQ(core.GetCaptions()->GetCount(), 0);
  // Filled and loaded again, so the zeros expected below come from the TDataSet overload and not
  // from the clearing above.
  SetSetup(core, host, kDefault);
  core.LoadSetup();
  core.BuildDefaultSetup(static_cast<TDataSet*>(nullptr));
  EXPECT_EQ(core.GetCrossCols() + core.GetCrossRows() + core.GetValueCount(), 0);
}

TEST_F(SetupTest, SetCrossCountsOnACountLineThatIsNoNumberSaysWhichAndChangesNothing) {
  struct Case {
    int line;
    const char* text;
  } cases[] = {{0, "three"}, {1, ""}, {2, "1.5"}, {0, "-1"}, {2, "99999999999"}};
  for (const auto& c : cases) {
    auto bad = kDefault;
    bad[static_cast<std::size_t>(c.line)] = c.text;
    SetSetup(core, host, bad);
    win::MessageBoxLog().clear();
    EXPECT_NO_THROW(core.SetCrossCounts(2, 2, {}, 1)) << c.text;
    // ASSERT rather than EXPECT, because the next checks read element 0, which an empty log does
    // not have.
    ASSERT_EQ(win::MessageBoxLog().size(), 1u) << c.text;
    EXPECT_EQ(win::MessageBoxLog()[0].text, "CrossSetup line " + std::to_string(c.line + 1) + " is not a valid count");
    EXPECT_EQ(win::MessageBoxLog()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(Lines(core.GetCrossSetup()), bad) << c.text;
  }
}

TEST_F(SetupTest, SetCrossCountsResplitsTheSameFields) {
  SetSetup(core, host, kDefault);
  // 2 + 2 + 1 is again five fields, so the split is accepted. The empty aggregation list leaves
  // the "sum" line as it was.
  core.SetCrossCounts(2, 2, {}, 1);
  auto expected = kDefault;
  expected[0] = "2";
  expected[1] = "2";
  EXPECT_EQ(Lines(core.GetCrossSetup()), expected);
  EXPECT_EQ(core.GetCrossCols(), 2);
  EXPECT_EQ(core.GetCrossRows(), 2);
  // Two value fields need two aggregation lines; this setup has one, so the list refuses
  // and nothing changes.
  EXPECT_THROW(core.SetCrossCounts(2, 1, {"avg", "max"}, 2), EStringListError);
  // The refused call did pass the field total (2 + 1 + 2 = 5) and had one name per value field; it
  // failed on index 14 of a list that ends at 13. Comparing with the 2/2/1 split shows that no
  // count was written before the throw.
  EXPECT_EQ(Lines(core.GetCrossSetup()), expected);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SetupTest, SetCrossCountsRefusals) {
  struct Case {
    // The first case asks for 2 + 2 + 2 = 6 fields where the setup has five. The last one shows
    // that case matters: "SUM" is refused although "sum" is legal.
    int ncols, nrows, nvals;
    std::vector<std::string> aggr;
    std::string message;
  } cases[] = {
      {2, 2, 2, {}, "Total number of new fields is not equal to the total number of old fields"},
      {2, 2, 1, {"sum", "avg"}, "Total number of value fields is not equal to the total number of aggregation functions"},
      {2, 2, 1, {"average"}, "\"average\" is not a legal aggregation function. Please use sum,agv,min,max,count"},
      {2, 2, 1, {"SUM"}, "\"SUM\" is not a legal aggregation function. Please use sum,agv,min,max,count"},
  };
  for (const auto& c : cases) {
    SetSetup(core, host, kDefault);
    win::MessageBoxLog().clear();
    core.SetCrossCounts(c.ncols, c.nrows, c.aggr, c.nvals);
    ASSERT_EQ(win::MessageBoxLog().size(), 1u) << c.message;
    EXPECT_EQ(win::MessageBoxLog()[0].text, c.message);
    EXPECT_EQ(win::MessageBoxLog()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(Lines(core.GetCrossSetup()), kDefault);
  }
}

TEST_F(SetupTest, SetCrossCountsWritesLegalAggregations) {
  SetSetup(core, host, kDefault);
  core.SetCrossCounts(2, 2, {"max"}, 1);
  // Index 13 is 3 counts + 5 names + 5 captions, the first aggregation line. The loaded kind
  // follows at once, with no LoadSetup call in the test.
  EXPECT_EQ(core.GetCrossSetup()->Get(13), "max");
  EXPECT_EQ(core.GetAggregation(0), agMax);
  // Without AggrRowColumn the names are not checked or written.
  core.SetAggrRowColumn(false);
  core.SetCrossCounts(3, 1, {"bogus"}, 1);
  EXPECT_TRUE(Messages().empty());
  // The column count went from 2 back to 3, so the call did take effect and "max" survived because
  // the name was skipped, not because the call was refused.
  EXPECT_EQ(core.GetCrossSetup()->Get(0), "3");
  EXPECT_EQ(core.GetCrossSetup()->Get(13), "max");
}

TEST_F(SetupTest, SetupChangesOnlyInTheDesignerAndWhileInactive) {
  TStringList list;
  list.Add("1");
  core.SetCrossSetup(&list);
  EXPECT_EQ(Messages(), std::vector<std::string>{"CrossSetup property only can be changed on design time"});
  EXPECT_EQ(core.GetCrossSetup()->GetCount(), 0);
  // This refusal carries the information icon, unlike those of SetCrossCounts, which carry the
  // error icon.
  EXPECT_EQ(win::MessageBoxLog()[0].type, MB_OK | MB_ICONINFORMATION);
  SetSetup(core, host, kDefault);
  EXPECT_EQ(Lines(core.GetCrossSetup()), kDefault);
}

TEST_F(SetupTest, LoadSetupReadsCountsNamesCaptionsAndAggregations) {
  // 1 + 1 + 2 = 4 fields, so names sit at indexes 3 to 6, captions at 7 to 10 and the two
  // aggregations at 11 and 12.
  SetSetup(core, host, {"1", "1", "2", "Year", "Region", "Amount", "Qty", "The year", "The region", "Money",
                        "Pieces", "avg", "whatever"});
  core.LoadSetup();
  EXPECT_EQ(core.GetCrossCols(), 1);
  EXPECT_EQ(core.GetCrossRows(), 1);
  EXPECT_EQ(core.GetValueCount(), 2);
  EXPECT_EQ(Lines(core.GetFieldNames()), (std::vector<std::string>{"Year", "Region", "Amount", "Qty"}));
  EXPECT_EQ(Lines(core.GetCaptions()),
            (std::vector<std::string>{"The year", "The region", "Money", "Pieces"}));
  EXPECT_EQ(core.GetAggregation(0), agAvg);
  // The unknown name "whatever" loads as a sum, whereas SetCrossCounts refuses unknown names.
  EXPECT_EQ(core.GetAggregation(1), agSum);

  // Without AggrRowColumn the aggregation lines are not read: the kinds stay as they are.
  TTavrelCore other{&host};
  other.SetAggrRowColumn(false);
  SetSetup(other, host, {"1", "1", "1", "Year", "Region", "Amount", "Y", "R", "A", "max"});
  other.LoadSetup();
  EXPECT_EQ(other.GetValueCount(), 1);
  // The setup says "max", so agSum here is the kind the component had before loading.
  EXPECT_EQ(other.GetAggregation(0), agSum);
}
