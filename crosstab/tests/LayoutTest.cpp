// Activation, layout and totals on small tables: sizes, heading codes and labels, key order,
// records sharing a cell, missing cells in subtotals, refusals and the cell cap.
#include <gtest/gtest.h>

#include <classes/Component.h>

#include "CrossTestSupport.h"

using namespace crosstab_test;

namespace {

// Runs the engine over small SQLite tables and compares the resulting grid with literal expected
// texts and numbers. A test sets captions or options, calls Activate to build the table, open the
// query and lay out the grid, then reads cells by grid position. Fields are numbered with the
// column fields first: 0 is Syear, 1 is Squarter and 2 is Region. The column fields label the
// lines down the left side, while Region runs across the top. gtest makes a new fixture for each
// test, so engine settings survive repeated activations within a test but not beyond it.
class LayoutTest : public ::testing::Test {
protected:
  // The message box log outlives a single test, and some tests compare it in full, so entries left
  // by an earlier test would make them fail.
  void SetUp() override {
    win::MessageBoxLog().clear();
    win::ClearMessageBoxAnswers();
    file = root.Path("t.sqlite");
  }
  // A table Sales(Syear, Squarter, Region, Amount) with the given rows, opened, and the
  // engine activated over it as 2 column fields, 1 row field and 1 value field.
  bool Activate(const std::string& inserts, const std::string& aggregation = "sum",
                const std::string& columns = "Syear INTEGER, Squarter VARCHAR(4), Region VARCHAR(10), Amount FLOAT") {
    // CREATE TABLE fails on a file that already has Sales, so each call takes a new name:
    // t1.sqlite, t2.sqlite and so on.
    file = root.Path("t" + std::to_string(++made) + ".sqlite");
    RunSql(root, file, "CREATE TABLE Sales (" + columns + ");\n" + inserts);
    query = std::make_unique<OpenQuery>(file, "SELECT * FROM Sales");
    // The setup lines are three counts (column, row and value fields), the field names in query
    // order, a caption for each field, and one aggregation per value field. A caller that passes
    // its own columns must therefore keep these four names and their order.
    SetSetup(core, host, {"2", "1", "1", "Syear", "Squarter", "Region", "Amount", "Year", "Quarter", "Region",
                          "Amount", aggregation});
    return core.Activate(query->source.get());
  }
  // Reads one grid column from the first line below the fixed rows to the bottom, so index 0 of
  // the result is the first data line.
  std::vector<std::string> Column(int col) {
    std::vector<std::string> v;
    for (int r = core.GetFixedRows(); r < core.GetRowCount(); ++r) v.push_back(core.CellKind(col, r));
    return v;
  }
  // Both arguments are grid positions that include the fixed rows and columns, not key indexes.
  std::string Cell(int col, int row) { return core.ValueText(col, row); }

  testing_support::TempRoot root{"crosstab"};
  std::string file;
  int made = 0;
  // Declared before core, which is constructed with its address, so host is still alive when core
  // is destroyed.
  TComponent host{nullptr};
  TTavrelCore core{&host};
  std::unique_ptr<OpenQuery> query;
};

// Gives one record for each year, quarter and region, 16 in all, with an amount that shows where
// it came from: 1995 Q3 A is 100 + 30 + 1 = 131, and 1996 Q4 B is 200 + 40 + 2 = 242.
std::string FullYears() {
  std::string s;
  for (int y : {1995, 1996})
    for (int q = 1; q <= 4; ++q)
      for (const char* r : {"A", "B"})
        s += "INSERT INTO Sales VALUES (" + std::to_string(y) + ", 'Q" + std::to_string(q) + "', '" + r + "', " +
             std::to_string((y - 1994) * 100 + q * 10 + (r[0] == 'A' ? 1 : 2)) + ");\n";
  return s;
}

}  // namespace

TEST_F(LayoutTest, YearsQuartersRegionsWithSubtotals) {
  core.SetAggrCaption("Total");
  core.SetAggrSubCaption("Sub");
  ASSERT_TRUE(Activate(FullYears()));
  EXPECT_TRUE(core.GetActive());
  EXPECT_EQ(core.GetFixedCols(), 2);
  EXPECT_EQ(core.GetFixedRows(), 2);                       // one heading row + the caption row
  EXPECT_EQ(core.GetRowCount() - core.GetFixedRows(), 11);  // 2 x 5 + 1
  EXPECT_EQ(core.GetColCount() - core.GetFixedCols(), 3);   // 2 + 1
  // A stride is the number of lines from one key of a field to the next. A year spans four
  // quarters and its subtotal line, hence 5, while the innermost field of each axis moves by 1.
  EXPECT_EQ(core.GetStride(0), 5);
  EXPECT_EQ(core.GetStride(1), 1);
  EXPECT_EQ(core.GetStride(2), 1);
  // Each year fills five lines, and its label stands on the third, marked _X. The lines before it
  // carry _B and those after it _A, and the subtotal line belongs to the block.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"_B", "_B", "_X1995", "_A", "_A", "_B", "_B", "_X1996", "_A",
                                                 "_A", "Total"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"Q1", "Q2", "Q3", "Q4", "Sub", "Q1", "Q2", "Q3", "Q4", "Sub", ""}));
  // Heading row 0: the regions and the grand-total column; row 1: the value captions.
  EXPECT_EQ(core.CellKind(2, 0), "A");
  EXPECT_EQ(core.CellKind(3, 0), "B");
  EXPECT_EQ(core.CellKind(4, 0), "Total");
  EXPECT_EQ(core.CellKind(2, 1), "Amount");
  // Corner: "_D" left of the last heading column, "_B"/"_E" above the last fixed row, and
  // the captions.
  EXPECT_EQ(core.CellKind(0, 0), "_E");
  EXPECT_EQ(core.CellKind(1, 0), "_BRegion");
  EXPECT_EQ(core.CellKind(0, 1), "_DYear");
  EXPECT_EQ(core.CellKind(1, 1), "Quarter");
  // Positions count from the first data line, without the fixed rows or columns: the year
  // subtotals are at 4 and 9, and the grand total follows both blocks at 2 x 5 = 10.
  EXPECT_EQ(core.GetSubtotalPositions(0), std::vector<int>{10});
  EXPECT_EQ(core.GetSubtotalPositions(1), (std::vector<int>{4, 9}));
  EXPECT_EQ(core.GetSubtotalPositions(2), std::vector<int>{2});
  // Values: 1995 Q3 A = 131; the 1995 subtotal of A = 111+121+131+141; the grand total.
  EXPECT_EQ(Cell(2, 4), "131");
  // Row 6 is the two fixed rows plus offset 4, the 1995 subtotal. Column 4 adds B's 508 to A's
  // 504, giving 1012, and the last row adds 1812 for 1996, giving 2824.
  EXPECT_EQ(Cell(2, 6), "504");
  EXPECT_EQ(Cell(4, 6), "1012");
  EXPECT_EQ(Cell(4, 12), "2824");
}

TEST_F(LayoutTest, WithoutSubtotals) {
  core.SetAggrRowColumn(false);
  ASSERT_TRUE(Activate(FullYears()));
  EXPECT_EQ(core.GetRowCount() - core.GetFixedRows(), 8);
  EXPECT_EQ(core.GetColCount() - core.GetFixedCols(), 2);
  // Without a subtotal line a year has only four lines, and its label stands on the second.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"_B", "_X1995", "_A", "_A", "_B", "_X1996", "_A", "_A"}));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(core.GetSubtotalPositions(i).empty());
}

TEST_F(LayoutTest, KeysSortByCharacterCodeAndMergeWithoutCase) {
  ASSERT_TRUE(Activate("INSERT INTO Sales VALUES (9, 'abc', 'Z', 1);\n"
                       "INSERT INTO Sales VALUES (10, 'ABC', 'a', 2);\n"
                       "INSERT INTO Sales VALUES (9, 'Abc', 'z', 4);\n",
                       "sum", "Syear VARCHAR(4), Squarter VARCHAR(4), Region VARCHAR(10), Amount FLOAT"));
  auto keys = [&](int i) {
    std::vector<std::string> v;
    for (int x = 0; x < core.GetKeyCount(i); ++x) v.push_back(core.GetKeys(i)->Get(x));
    return v;
  };
  // Syear is text here, so "10" sorts before "9". The spelling kept for a merged key is that of
  // the first record, "abc", and "Z" (code 90) comes before "a" (code 97), which an order without
  // case would reverse.
  EXPECT_EQ(keys(0), (std::vector<std::string>{"10", "9"}));
  EXPECT_EQ(keys(1), std::vector<std::string>{"abc"});
  EXPECT_EQ(keys(2), (std::vector<std::string>{"Z", "a"}));
  // 9/abc/Z holds the first and third records (Z and z are one key): their sum.
  EXPECT_EQ(core.ValueText(core.GetFixedCols() + 0, core.GetFixedRows() + core.GetStride(0) * 1), "5");
}

TEST_F(LayoutTest, RecordsSharingACellAreAggregated) {
  const std::string rows = "INSERT INTO Sales VALUES (1995, 'Q1', 'A', 4);\n"
                           "INSERT INTO Sales VALUES (1995, 'Q1', 'A', -2);\n"
                           "INSERT INTO Sales VALUES (1995, 'Q1', 'A', 10);\n"
                           "INSERT INTO Sales VALUES (1995, 'Q1', 'A', NULL);\n"
                           "INSERT INTO Sales VALUES (1995, 'Q2', 'A', 3);\n";
  // The leaf is Q1, where 4, -2 and 10 count and NULL is skipped. "count" adds up the values
  // instead of counting records, so it matches "sum". The average total is 15 / 4 = 3.75 over the
  // records; averaging the two cells, 4 and 3, would give 3.5.
  struct Case { const char* aggregation; const char* leaf; const char* total; } cases[] = {
      {"sum", "12", "15"}, {"count", "12", "15"}, {"min", "-2", "-2"}, {"max", "10", "10"}, {"avg", "4", "3.75"}};
  for (const auto& c : cases) {
    // Activate replaces the query and destroys the previous one, so the engine is deactivated
    // first.
    core.Deactivate();
    ASSERT_TRUE(Activate(rows, c.aggregation)) << c.aggregation;
    core.SetFPFormat(ffGeneral);
    core.SetFPPrecision(15);
    int leafRow = core.GetFixedRows();
    int totalRow = core.GetRowCount() - 1;
    EXPECT_EQ(core.ValueText(core.GetFixedCols(), leafRow), c.leaf) << c.aggregation;
    EXPECT_EQ(core.ValueText(core.GetColCount() - 1, totalRow), c.total) << c.aggregation;
  }
}

// The amounts are negative and the aggregation is max, so a missing cell wrongly taken as 0 would
// beat -1 and show up in the totals.
TEST_F(LayoutTest, MissingCellsStayOutOfTotals) {
  core.SetNullCaption("-");
  // B has a value only in Q1; Q2 B and both cells of region C in Q1 are missing.
  ASSERT_TRUE(Activate("INSERT INTO Sales VALUES (1995, 'Q1', 'A', -5);\n"
                       "INSERT INTO Sales VALUES (1995, 'Q2', 'A', -7);\n"
                       "INSERT INTO Sales VALUES (1995, 'Q1', 'B', -1);\n"
                       "INSERT INTO Sales VALUES (1995, 'Q2', 'C', 1e-17);\n",
                       "max"));
  const int fr = core.GetFixedRows(), fc = core.GetFixedCols();
  // Rows: Q1, Q2, subtotal 1995, grand total. Columns: A, B, C, total.
  EXPECT_EQ(core.ValueText(fc + 1, fr + 1), "-");               // Q2 B: missing
  EXPECT_EQ(core.ValueText(fc + 1, fr + 2), "-1");              // max over -1 and missing
  EXPECT_EQ(core.ValueText(fc + 2, fr + 0), "-");               // Q1 C: missing
  // 1e-17 satisfies IsMissingValue, so this holds only if presence is tracked apart from the
  // number.
  EXPECT_TRUE(core.HasValue(0, fc + 2, fr + 1));                // 1e-17 is a real value
  EXPECT_EQ(core.GetValue(0, fc + 2, fr + 1), 1e-17);
  EXPECT_EQ(core.ValueText(fc + 3, fr + 0), "-1");              // Q1 over A, B, missing C
  core.Deactivate();
  // A sum over nothing but missing cells is missing too.
  ASSERT_TRUE(Activate("INSERT INTO Sales VALUES (1995, 'Q1', 'A', 1);\n"
                       "INSERT INTO Sales VALUES (1996, 'Q2', 'B', 2);\n"));
  // 1995's subtotal row under B: Q1 B and Q2 B are both missing.
  EXPECT_EQ(core.ValueText(core.GetFixedCols() + 1, core.GetFixedRows() + 2), "-");
  // The grand total still adds the two cells that exist, 1 + 2.
  EXPECT_EQ(core.ValueText(core.GetFixedCols() + 2, core.GetRowCount() - 1), "3");
}

TEST_F(LayoutTest, SingleKeyFieldKeepsItsSubtotalLines) {
  ASSERT_TRUE(Activate("INSERT INTO Sales VALUES (1995, 'Q1', 'A', 1);\n"
                       "INSERT INTO Sales VALUES (1995, 'Q2', 'A', 2);\n"));
  // One year with two quarters gives two lines and a subtotal, plus the grand total: 4 lines,
  // although the subtotal and the grand total cover the same records.
  EXPECT_EQ(core.GetRowCount() - core.GetFixedRows(), 1 * 3 + 1);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"_B", "_X1995", "_A", ""}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"Q1", "Q2", "", ""}));
}

TEST_F(LayoutTest, HandlerMayRemoveKeys) {
  struct Handler : TObject {
    void DropB(TObject*, int index, TStringList*& vals) {
      // Index 2 is Region. The list passed in is the engine's key list for that field, so deleting
      // from it shapes the layout.
      if (index == 2) vals->Delete(vals->IndexOf("B"));
    }
  } handler;
  core.OnCFDataLoaded = {&handler, &Handler::DropB};
  ASSERT_TRUE(Activate(FullYears()));
  EXPECT_EQ(core.GetKeyCount(2), 1);
  // Records of the removed key drop out of the totals as well: 504 + 904 for A remain of the 2824.
  EXPECT_EQ(core.ValueText(core.GetColCount() - 1, core.GetRowCount() - 1), "1408");
}

// Each refused call leaves exactly one message, so the list at the end follows the order of the
// Activate calls, and a new case must add its text at the matching place.
TEST_F(LayoutTest, ActivationRefusals) {
  EXPECT_FALSE(core.Activate(nullptr));
  TDataSource empty(nullptr);
  EXPECT_FALSE(core.Activate(&empty));
  RunSql(root, file, "CREATE TABLE T (A INTEGER, B VARCHAR(3), C VARCHAR(3), D SMALLINT, E FLOAT);\n"
                     "INSERT INTO T VALUES (1, 'x', 'y', 2, 3);\n");
  OpenQuery q(file, "SELECT * FROM T");
  // The source stays attached to the query, so this reaches the check for a closed dataset and not
  // the one for a missing dataset.
  q.query->Close();
  SetSetup(core, host, {"2", "1", "1", "A", "B", "C", "D", "A", "B", "C", "D", "sum"});
  EXPECT_FALSE(core.Activate(q.source.get()));
  q.query->Open();
  EXPECT_FALSE(core.Activate(q.source.get()));   // 5 fields for 4 in the setup
  // The counts now add up to the 5 query fields, so the field count check passes and the type of D
  // is what stops activation.
  SetSetup(core, host, {"2", "1", "2", "A", "B", "C", "D", "E", "A", "B", "C", "D", "E", "sum", "sum"});
  EXPECT_FALSE(core.Activate(q.source.get()));   // D is a small integer
  SetSetup(core, host, {"1", "0", "4", "A", "B", "C", "D", "E", "A", "B", "C", "D", "E"});
  EXPECT_FALSE(core.Activate(q.source.get()));
  // 3 + 2 + 0 also matches the 5 fields, but leaves no value field to aggregate.
  SetSetup(core, host, {"3", "2", "0", "A", "B", "C", "D", "E", "A", "B", "C", "D", "E"});
  EXPECT_FALSE(core.Activate(q.source.get()));
  SetSetup(core, host, {"2", "x", "1"});
  EXPECT_FALSE(core.Activate(q.source.get()));
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "DataSource Property has to be set first",
                            "DataSet of DataSource has to be set first",
                            "DataSource not in active state",
                            "Query result with 5 fields, does not match total specified fields 4",
                            "Query result field #4(D) cannot be calculated",
                            "The minimum number of CrossCols + CrossRows is 2",
                            "Query result with 5 fields, can not do cross table",
                            "CrossSetup line 2 is not a valid count",
                        }));
  EXPECT_FALSE(core.GetActive());
  // An engine that has never been activated reports a 2 x 2 grid with one fixed row and one fixed
  // column.
  EXPECT_EQ(core.GetColCount(), 2);
  EXPECT_EQ(core.GetRowCount(), 2);
  EXPECT_EQ(core.GetFixedCols(), 1);
  EXPECT_EQ(core.GetFixedRows(), 1);
}

TEST_F(LayoutTest, TablesBeyondTheCellLimitAreRefusedBeforeAllocating) {
  // 4000 x 4000 keys: 16 million cells without subtotals.
  core.SetAggrRowColumn(false);
  // Only 4000 records are inserted, one per quarter and region pair, so the limit has to be
  // applied to the full grid and not to the number of filled cells.
  ASSERT_TRUE(Activate("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                       "INSERT INTO Sales SELECT 1995, 'Q' || i, 'R' || i, i FROM n;\n",
                       "sum", "Syear INTEGER, Squarter VARCHAR(10), Region VARCHAR(10), Amount FLOAT") == false);
  ASSERT_EQ(win::MessageBoxLog().size(), 1u);
  EXPECT_NE(win::MessageBoxLog()[0].text.find("more than the limit of 10000000"), std::string::npos)
      << win::MessageBoxLog()[0].text;
  EXPECT_FALSE(core.GetActive());
  // An empty store shows that the refusal came before any cell was added.
  EXPECT_EQ(core.GetValueStore(0)->Count(), 0);
}

TEST_F(LayoutTest, ValueTextJoinsTheValueFields) {
  RunSql(root, file, "CREATE TABLE T (A VARCHAR(3), B VARCHAR(3), X FLOAT, Y INTEGER);\n"
                     "INSERT INTO T VALUES ('a', 'b', 12, NULL);\n"
                     "INSERT INTO T VALUES ('a', 'c', 2.5, 3);\n");
  OpenQuery q(file, "SELECT * FROM T");
  SetSetup(core, host, {"1", "1", "2", "A", "B", "X", "Y", "A", "B", "X", "Y", "sum", "max"});
  core.SetNullCaption("-");
  core.SetFPDigits(2);
  ASSERT_TRUE(core.Activate(q.source.get()));
  const int fc = core.GetFixedCols(), fr = core.GetFixedRows();
  // Each value field contributes one part, in setup order, and a missing one shows the null
  // caption: X is 12 and Y is NULL.
  EXPECT_EQ(core.ValueText(fc, fr), "12.00,-");
  EXPECT_EQ(core.ValueText(fc + 1, fr), "2.50,3.00");
  // The total column aggregates each field by its own rule: 12 + 2.5 for the sum of X, and the
  // maximum of a missing value and 3 for Y.
  EXPECT_EQ(core.ValueText(fc + 2, fr), "14.50,3.00");
  EXPECT_EQ(core.CellKind(fc, fr), "-");
  EXPECT_EQ(core.CellKind(fc, fr - 1), "X,Y");
  core.Deactivate();
  // fc and fr were saved while the engine was active, so the same cell is read again; its values
  // are gone and both parts show the null caption.
  EXPECT_EQ(core.ValueText(fc, fr), "-,-");
  EXPECT_EQ(core.GetKeyCount(1), 2);  // keys outlive deactivation
}

TEST_F(LayoutTest, EmptyDatasets) {
  // With subtotals only the grand-total lines remain, without a value.
  ASSERT_TRUE(Activate(""));
  // With no keys the year blocks take up no lines, and only the total line is left on each axis.
  EXPECT_EQ(core.GetRowCount() - core.GetFixedRows(), 1);
  EXPECT_EQ(core.GetColCount() - core.GetFixedCols(), 1);
  EXPECT_FALSE(core.HasValue(0, core.GetColCount() - 1, core.GetRowCount() - 1));
  // Without subtotals, three column fields without keys leave no data lines at all.
  core.Deactivate();
  core.SetAggrRowColumn(false);
  // This part does not go through the fixture's Activate, so it names a new file itself.
  file = root.Path("empty.sqlite");
  RunSql(root, file, "CREATE TABLE T (A VARCHAR(3), B VARCHAR(3), C VARCHAR(3), D VARCHAR(3), X FLOAT);\n");
  OpenQuery q(file, "SELECT * FROM T");
  SetSetup(core, host, {"3", "1", "1", "A", "B", "C", "D", "X", "A", "B", "C", "D", "X", "sum"});
  ASSERT_TRUE(core.Activate(q.source.get()));
  EXPECT_EQ(core.GetRowCount(), core.GetFixedRows());
  EXPECT_EQ(core.GetColCount(), core.GetFixedCols());
}
