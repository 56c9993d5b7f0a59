// The cross-tab grid over real SQLite files: every visible cell against GROUP BY queries run
// by sqlite3 after activation, collapsing and expanding by double-click, ExpandAll and drags
// to every valid drop point; screenshots probed for glyphs, merged headings and the drag
// label and marker; refusals, edits and the dataset changing under the grid.
#include "TavrelTestSupport.h"

#include <gdi/Color.h>
#include <gdi/Graphic.h>
#include <gdi/Surface.h>
#include <vcl/StdCtrls.h>

#include <functional>
#include <set>

using namespace tavrel_test;

namespace {

class TavrelGrid : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    MakeSales(Root(), file);
    oracle = SalesOracle(file);
  }
  int Check() { return CheckAgainstSql(TableOf(grid), oracle, CrossFieldOrder(grid)); }
  // Double-clicks a visible cell.
  void DoubleClickCell(int col, int row) {
    TRect r = grid->CellRect(col, row);
    ASSERT_LT(r.left, r.right) << "cell " << col << "," << row << " is not on the screen";
    D().DoubleClick(grid->GetHandle(), r.left + 20, r.top + 5);
  }
  // The visible row of heading column col whose text starts with code + label.
  int RowOf(int col, const std::string& text) {
    for (int r = grid->GetFixedRows(); r < grid->GetRowCount(); ++r)
      if (grid->Core()->CellKind(col, grid->LogicalRow(r)) == text) return r;
    return -1;
  }
  SqlOracle oracle;
};

}  // namespace

TEST_F(TavrelGrid, EveryVisibleCellEqualsGroupByAfterActivationCollapsingAndExpandAll) {
  OpenGrid(kSalesSql, SalesSetup(3, 1));
  EXPECT_GT(Check(), 1000);
  // Collapse the quarter Q2 of 1995, then the year 1995, by double-clicking their labels.
  const int fr = grid->GetFixedRows();
  int year95 = RowOf(0, "_X1995");
  ASSERT_GE(year95, fr);
  int q2 = -1;
  for (int r = year95 - 10; r <= year95 + 10 && q2 < 0; ++r)
    if (grid->Core()->CellKind(1, grid->LogicalRow(r)) == "_XQ2" && grid->ReportCellText(0, r) == "1995") q2 = r;
  ASSERT_GT(q2, 0);
  grid->SetTopRow(std::max(fr, q2 - 3));
  DoubleClickCell(1, q2);
  EXPECT_EQ(grid->GetRowCount(), grid->Core()->GetRowCount() - 6);  // six salespeople fold into their subtotal
  EXPECT_GT(Check(), 500);
  year95 = RowOf(0, "_X1995");
  if (year95 < 0) year95 = RowOf(0, "_S1995");
  grid->SetTopRow(std::max(fr, year95 - 3));
  DoubleClickCell(0, year95);
  const int collapsed = grid->GetRowCount();
  EXPECT_EQ(RowOf(0, "_S1995") >= 0, true);
  EXPECT_GT(Check(), 300);
  // Expanding the year keeps the inner quarter collapsed.
  const int yearRow = RowOf(0, "_S1995");
  grid->SetTopRow(std::max(fr, yearRow - 3));
  DoubleClickCell(0, yearRow);
  EXPECT_EQ(grid->GetRowCount(), grid->Core()->GetRowCount() - 6);
  EXPECT_GE(RowOf(1, "_SQ2"), fr);
  EXPECT_GT(collapsed, fr);
  EXPECT_GT(Check(), 500);
  grid->ExpandAll();
  EXPECT_EQ(grid->GetRowCount(), grid->Core()->GetRowCount());
  EXPECT_LT(RowOf(1, "_SQ2"), 0);
  EXPECT_GT(Check(), 1000);
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
}

TEST_F(TavrelGrid, ColumnGroupsCollapseAndTheLastLevelDoesNot) {
  OpenGrid(kSalesSql, SalesSetup(2, 2));
  const int fc = grid->GetFixedCols();
  int salesCol = -1;
  for (int c = fc; c < grid->GetColCount() && salesCol < 0; ++c)
    if (grid->Core()->CellKind(c, 0).rfind("_X", 0) == 0) salesCol = c;
  ASSERT_GE(salesCol, fc);
  const int before = grid->GetColCount();
  grid->ShrinkExpandGroup(salesCol, 0, 0);
  EXPECT_EQ(grid->GetColCount(), before - 5);  // five products fold into their subtotal
  EXPECT_GT(Check(), 300);
  // A product label (last level, single-column blocks) does not collapse.
  grid->ShrinkExpandGroup(salesCol + 1, 1, 2);
  EXPECT_EQ(grid->GetColCount(), before - 5);
  int collapsedCol = -1;
  for (int c = fc; c < grid->GetColCount() && collapsedCol < 0; ++c)
    if (grid->Core()->CellKind(grid->LogicalCol(c), 0).rfind("_S", 0) == 0) collapsedCol = c;
  ASSERT_GE(collapsedCol, fc);
  grid->ShrinkExpandGroup(collapsedCol, 0, 0);  // collapsing only: nothing to do
  EXPECT_EQ(grid->GetColCount(), before - 5);
  grid->ShrinkExpandGroup(collapsedCol, 0, 1);
  EXPECT_EQ(grid->GetColCount(), before);
  EXPECT_GT(Check(), 1000);
}

TEST_F(TavrelGrid, DropsAtEveryValidPointKeepEveryValue) {
  OpenGrid(kSalesSql, SalesSetup(2, 2));
  const int n = 4;
  int drops = 0;
  for (int s = 0; s < n; ++s)
    for (int t = 0; t <= n + 1; ++t) {
      grid->SetActive(false);
      grid->SetActive(true);  // back to the setup's arrangement
      ASSERT_TRUE(grid->GetActive());
      const auto before = std::make_pair(CrossFieldOrder(grid), grid->GetCrossCols());
      const int ncols = grid->GetCrossCols();
      if (!grid->ValidDropPoint(s, t)) {
        // Next to itself: refused by the drop check, the arrangement unchanged.
        EXPECT_TRUE((s < ncols && (t == s || t == s + 1)) || (s >= ncols && (t == s + 1 || t == s + 2)));
        continue;
      }
      ASSERT_TRUE(grid->RelayoutAfterDrag(s, t)) << s << " -> " << t;
      ++drops;
      const auto after = std::make_pair(CrossFieldOrder(grid), grid->GetCrossCols());
      EXPECT_NE(after, before) << s << " -> " << t;
      EXPECT_EQ(grid->GetTopRow(), grid->GetFixedRows()) << s << " -> " << t;
      EXPECT_EQ(grid->GetLeftCol(), grid->GetFixedCols()) << s << " -> " << t;
      EXPECT_GT(Check(), 500) << s << " -> " << t;
    }
  EXPECT_GE(drops, 8);
}

TEST_F(TavrelGrid, TheOnlyRowFieldDroppedOnTheLeftHeadingsBecomesTheLastColumnField) {
  OpenGrid(kSalesSql, SalesSetup(3, 1));
  int changed = 0;
  struct Counter : TObject {
    int* n;
    explicit Counter(int* c) : n(c) {}
    void Changed(TObject*) { ++*n; }
  } counter(&changed);
  grid->OnRowColumnChanged = {&counter, &Counter::Changed};
  // Drag Product's heading (row 0, a data column) onto the right half of the last heading column.
  const TRect from = grid->CellRect(grid->GetFixedCols() + 1, 0);
  const TRect to = grid->CellRect(grid->GetFixedCols() - 1, grid->GetFixedRows() + 1);
  D().Drag(grid->GetHandle(), POINT{from.left + 10, from.top + 5}, POINT{to.right - 5, to.top + 5});
  EXPECT_EQ(grid->GetCrossCols(), 4);
  EXPECT_EQ(grid->GetCrossRows(), 0);
  EXPECT_EQ(CrossFieldOrder(grid), (std::vector<std::string>{"Syear", "Squarter", "Salesp", "Product"}));
  EXPECT_EQ(changed, 1);
  // The first data line and column are in view (the heading rows went from two to one).
  EXPECT_EQ(grid->GetTopRow(), grid->GetFixedRows());
  EXPECT_EQ(grid->GetLeftCol(), grid->GetFixedCols());
  EXPECT_GT(Check(), 300);
  EXPECT_FALSE(grid->GetDragging());
  EXPECT_FALSE(grid->GetDragLabel()->GetVisible());
}

// A side left without cross fields still takes them back: with no cross row field the caption
// row (row 0) is where a field is dropped to become one again, and with no cross column field
// column 0 is. Each case drags one field away, then back by the mouse.
TEST_F(TavrelGrid, AFieldDraggedBackToASideLeftEmptyRestoresTheLayout) {
  struct Case {
    const char* what;
    int ncols, nrows;
    // where the field is grabbed and dropped, as (column, row) of the grid after each step
    std::function<std::pair<TPoint, TPoint>(TDBTavrel*)> away, back;
    int emptyCols, emptyRows;  // the split with the one side empty
  };
  const auto grab = [](TDBTavrel* g, int col, int row) {
    const TRect r = g->CellRect(col, row);
    return TPoint{r.left + 10, r.top + 5};
  };
  const auto rightEnd = [](TDBTavrel* g, int col, int row) {
    const TRect r = g->CellRect(col, row);
    return TPoint{r.right - 5, r.top + 5};
  };
  const auto lowerHalf = [](TDBTavrel* g, int col, int row) {
    const TRect r = g->CellRect(col, row);
    return TPoint{r.left + 10, r.bottom - 4};
  };
  const Case cases[] = {
      {"the only row field to the left, back onto the caption row", 3, 1,
       [&](TDBTavrel* g) {
         return std::make_pair(grab(g, g->GetFixedCols() + 1, 0), rightEnd(g, g->GetFixedCols() - 1, g->GetFixedRows() + 1));
       },
       [&](TDBTavrel* g) {
         return std::make_pair(grab(g, g->GetFixedCols() - 1, g->GetFixedRows() + 1), grab(g, g->GetFixedCols(), 0));
       },
       4, 0},
      {"the only column field up, back onto column 0", 1, 3,
       [&](TDBTavrel* g) {
         return std::make_pair(grab(g, 0, g->GetFixedRows() + 1), lowerHalf(g, g->GetFixedCols() + 1, g->GetCrossRows() - 1));
       },
       [&](TDBTavrel* g) {
         return std::make_pair(grab(g, g->GetFixedCols() + 1, g->GetCrossRows() - 1), grab(g, 0, g->GetFixedRows()));
       },
       0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenGrid(kSalesSql, SalesSetup(c.ncols, c.nrows));
    const auto before = CrossFieldOrder(grid);
    auto [from, to] = c.away(grid);
    D().Drag(grid->GetHandle(), POINT{from.x, from.y}, POINT{to.x, to.y});
    D().RunUntilIdle();
    ASSERT_EQ(grid->GetCrossCols(), c.emptyCols);
    ASSERT_EQ(grid->GetCrossRows(), c.emptyRows);
    EXPECT_GT(Check(), 50);
    std::tie(from, to) = c.back(grid);
    D().Drag(grid->GetHandle(), POINT{from.x, from.y}, POINT{to.x, to.y});
    D().RunUntilIdle();
    EXPECT_FALSE(grid->GetDragging());
    EXPECT_EQ(grid->GetCrossCols(), c.ncols);
    EXPECT_EQ(grid->GetCrossRows(), c.nrows);
    EXPECT_EQ(CrossFieldOrder(grid), before);
    EXPECT_GT(Check(), 50);
  }
}

TEST_F(TavrelGrid, DroppingNextToItselfChangesNothing) {
  OpenGrid(kSalesSql, SalesSetup(3, 1));
  const auto before = CrossFieldOrder(grid);
  const int rows = grid->GetRowCount();
  // Squarter (column 1) onto the right half of column 0 and the left half of column 2.
  const TRect from = grid->CellRect(1, grid->GetFixedRows() + 2);
  const TRect left = grid->CellRect(0, grid->GetFixedRows() + 2);
  D().Drag(grid->GetHandle(), POINT{from.left + 10, from.top + 5}, POINT{left.right - 5, left.top + 5});
  EXPECT_EQ(CrossFieldOrder(grid), before);
  EXPECT_EQ(grid->GetRowCount(), rows);
  EXPECT_FALSE(grid->ValidDropPoint(1, 1));
  EXPECT_FALSE(grid->ValidDropPoint(1, 2));
  EXPECT_FALSE(grid->ValidDropPoint(3, 4));
  EXPECT_FALSE(grid->ValidDropPoint(3, 5));
  EXPECT_TRUE(grid->ValidDropPoint(1, 0));
  EXPECT_TRUE(grid->ValidDropPoint(3, 0));
}

TEST_F(TavrelGrid, TooLargeDropIsRefusedAndKeepsTheTable) {
  // Four fields of ten keys: as three column fields and one row field the table fits; with
  // all four down the left it would need more than 998 subtotal lines.
  RunSql(Root(), file,
         "CREATE TABLE big (A VARCHAR(2), B VARCHAR(2), C VARCHAR(2), D VARCHAR(2), V FLOAT);\n"
         "WITH d(i) AS (VALUES (0),(1),(2),(3),(4),(5),(6),(7),(8),(9)) "
         "INSERT INTO big SELECT 'a' || a.i, 'b' || b.i, 'c' || c.i, 'd' || d.i, a.i * 1000 + b.i * 100 + c.i * 10 "
         "+ d.i FROM d a, d b, d c, d;\n");
  OpenGrid("SELECT A, B, C, D, V FROM big", {"3", "1", "1", "A", "B", "C", "D", "V", "A", "B", "C", "D", "V", "sum"});
  SqlOracle big{file, "big", {"SUM(V)"}, {}};
  const int rows = grid->GetRowCount(), cols = grid->GetColCount();
  win::MessageBoxLog().clear();
  EXPECT_FALSE(grid->RelayoutAfterDrag(3, 0));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("998"), std::string::npos) << Messages()[0];
  EXPECT_TRUE(grid->GetActive());
  EXPECT_EQ(grid->GetRowCount(), rows);
  EXPECT_EQ(grid->GetColCount(), cols);
  EXPECT_EQ(CrossFieldOrder(grid), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_GT(CheckAgainstSql(TableOf(grid), big, CrossFieldOrder(grid)), 10000);
}

TEST_F(TavrelGrid, ActivationRefusalsShowTheirBoxAndLeaveTheGridInactive) {
  struct Case {
    std::string sql;
    std::vector<std::string> setup;
    std::string message;
  } cases[] = {
      {"SELECT Syear, Squarter, Amount FROM sales", {"1", "0", "2", "Syear", "Squarter", "Amount", "Syear",
                                                      "Squarter", "Amount", "sum", "sum"},
       "The minimum number of CrossCols + CrossRows is 2"},
      {"SELECT Syear, Squarter, Salesp FROM sales", {"2", "1", "1", "Syear", "Squarter", "Salesp", "Amount",
                                                      "Syear", "Squarter", "Salesp", "Amount", "sum"},
       "Query result with 3 fields, can not do cross table"},
      {"SELECT Syear, Squarter, Salesp, Amount, One FROM sales",
       {"2", "1", "1", "Syear", "Squarter", "Salesp", "Amount", "Syear", "Squarter", "Salesp", "Amount", "sum"},
       "Query result with 5 fields, does not match total specified fields 4"},
      {"SELECT Syear, Squarter, Salesp, Product FROM sales",
       {"2", "1", "1", "Syear", "Squarter", "Salesp", "Product", "Syear", "Squarter", "Salesp", "Product", "sum"},
       "Query result field #4(Product) cannot be calculated"},
  };
  for (const auto& c : cases) {
    OpenGrid(c.sql, c.setup, false);
    win::MessageBoxLog().clear();
    grid->SetActive(true);
    EXPECT_FALSE(grid->GetActive()) << c.message;
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(grid->GetColCount(), 2);
    delete grid;
  }
  // Without a data source, a dataset, or an open dataset.
  OpenGrid(kSalesSql, SalesSetup(3, 1), false);
  grid->SetDataSource(nullptr);
  win::MessageBoxLog().clear();
  grid->SetActive(true);
  EXPECT_EQ(Messages(), std::vector<std::string>{"DataSource Property has to be set first"});
  TDataSource empty(nullptr);
  grid->SetDataSource(&empty);
  win::MessageBoxLog().clear();
  grid->SetActive(true);
  EXPECT_EQ(Messages(), std::vector<std::string>{"DataSet of DataSource has to be set first"});
  grid->SetDataSource(nullptr);
}

TEST_F(TavrelGrid, ReopeningWithOtherFieldsRebuildsTheSetupAndLeavesTheGridInactive) {
  OpenGrid(kSalesSql, SalesSetup(3, 1));
  query->Close();
  EXPECT_FALSE(grid->GetActive());
  query->GetSQL()->Clear();
  query->GetSQL()->Add("SELECT Syear, Salesp, Amount FROM sales");
  query->Open();
  EXPECT_FALSE(grid->GetActive());
  TStrings* setup = grid->GetCrossSetup();
  ASSERT_EQ(setup->GetCount(), 10);
  EXPECT_EQ(setup->Get(0), "1");
  EXPECT_EQ(setup->Get(1), "1");
  EXPECT_EQ(setup->Get(2), "1");
  EXPECT_EQ(setup->Get(3), "Syear");
  EXPECT_EQ(setup->Get(9), "sum");
  grid->SetActive(true);
  EXPECT_TRUE(grid->GetActive());
}

TEST_F(TavrelGrid, ShrinkExpandNeedsTotals) {
  OpenGrid(kSalesSql, SalesSetup(3, 1), false);
  grid->SetAggrRowColumn(false);
  EXPECT_FALSE(grid->GetTavrelOptions().Contains(goTavrelShrinkExpand));
  win::MessageBoxLog().clear();
  TTavrelOptions o = grid->GetTavrelOptions();
  o.Include(goTavrelShrinkExpand);
  grid->SetTavrelOptions(o);
  EXPECT_FALSE(grid->GetTavrelOptions().Contains(goTavrelShrinkExpand));
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "goTavrelShrinkExpand can be turned on only when the AggrRowColumn property was set to true"});
}

TEST_F(TavrelGrid, AnEditRecomputesTheTotalsAndTotalCellsRefuseEdits) {
  OpenGrid("SELECT Syear, Squarter, Salesp, Amount FROM ECTSALES WHERE Syear = '1995'",
           {"2", "1", "1", "Syear", "Squarter", "Salesp", "Amount", "Year", "Quarter", "Salesperson", "Amount", "sum"});
  const int fr = grid->GetFixedRows(), fc = grid->GetFixedCols();
  const int totalRow = grid->GetRowCount() - 1, totalCol = grid->GetColCount() - 1;
  const double total = grid->Core()->GetValue(0, totalCol, totalRow);
  const double cell = grid->Core()->GetValue(0, fc, fr);
  ASSERT_TRUE(grid->Core()->HasValue(0, fc, fr));
  grid->SetEditText(fc, fr, "1000");
  EXPECT_DOUBLE_EQ(grid->Core()->GetValue(0, fc, fr), 1000);
  EXPECT_NEAR(grid->Core()->GetValue(0, totalCol, totalRow), total - cell + 1000, 1e-6);
  win::MessageBoxLog().clear();
  grid->SetEditText(totalCol, totalRow, "5");
  EXPECT_NEAR(grid->Core()->GetValue(0, totalCol, totalRow), total - cell + 1000, 1e-6);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_THROW(grid->SetEditText(fc, fr, "abc"), EConvertError);
}

TEST_F(TavrelGrid, ScreenShowsGlyphsMergedHeadingsAndTheDragLabelAndMarker) {
  OpenGrid(kSalesSql, SalesSetup(3, 1));
  grid->Update();
  const std::string shot = Root() + "/grid.png";
  ASSERT_TRUE(D().SaveWindowPng(grid->GetHandle(), shot, true));
  const int fr = grid->GetFixedRows();
  HWND h = grid->GetHandle();
  // The first year's label carries the minus glyph at the cell's left edge: a black bar.
  int yearRow = RowOf(0, "_X1994");
  ASSERT_GE(yearRow, fr);
  if (yearRow >= grid->GetTopRow() + grid->GetVisibleRowCount()) grid->SetTopRow(yearRow - 3);
  grid->Update();
  TRect label = grid->CellRect(0, RowOf(0, "_X1994"));
  EXPECT_EQ(D().ClientPixel(h, label.left + 6, label.top + 6) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(D().ClientPixel(h, label.left + 6, label.top + 3) & 0xFFFFFF, 0xFFFFFFu);  // no vertical bar
  // No grid line inside the heading block of a year: the line between two of its rows has
  // the fixed colour.
  const TRect a = grid->CellRect(0, fr + 1);
  const COLORREF face = D().ClientPixel(h, a.left + 10, a.top + 10);
  EXPECT_EQ(D().ClientPixel(h, a.left + 10, a.bottom), face);
  EXPECT_EQ(D().ClientPixel(h, a.left + 10, a.bottom - 1), face);
  // Between two salespeople (single-line blocks) the line stays.
  const TRect s = grid->CellRect(2, fr + 1);
  EXPECT_NE(D().ClientPixel(h, s.left + 10, s.bottom), face);
  // Mid-drag: the yellow label and the inverted marker; both gone after release.
  const TRect from = grid->CellRect(1, fr + 2);
  const TRect over = grid->CellRect(2, fr + 2);
  D().MoveTo(h, from.left + 10, from.top + 5);
  D().ButtonDown();
  D().MoveTo(h, over.right - 5, over.top + 5);
  D().RunUntilIdle();
  ASSERT_TRUE(grid->GetDragging());
  EXPECT_TRUE(grid->GetDragLabel()->GetVisible());
  EXPECT_EQ(grid->GetDragLabel()->GetCaption(), "Quarter");
  EXPECT_EQ(grid->GetMarkerPos(), 3);
  grid->Update();
  const std::string mid = Root() + "/drag.png";
  ASSERT_TRUE(D().SaveWindowPng(h, mid, true));
  const TRect lbl = grid->GetDragLabel()->GetBoundsRect();
  EXPECT_EQ(D().ClientPixel(h, lbl.left + 1, lbl.bottom - 2) & 0xFFFFFF, 0x00FFFFu);  // yellow (BGR)
  const int markerX = over.right + 1;
  const COLORREF inverted = D().ClientPixel(h, markerX, grid->CellRect(0, fr + 6).top + 12);
  D().ButtonUp();
  D().RunUntilIdle();
  grid->Update();
  EXPECT_FALSE(grid->GetDragging());
  EXPECT_FALSE(grid->GetDragLabel()->GetVisible());
  EXPECT_EQ(grid->GetMarkerPos(), -1);
  EXPECT_NE(D().ClientPixel(h, markerX, grid->CellRect(0, fr + 6).top + 12), inverted);
  EXPECT_EQ(CrossFieldOrder(grid), (std::vector<std::string>{"Syear", "Salesp", "Squarter", "Product"}));
}

TEST_F(TavrelGrid, ClosingTheDatasetMidDragEndsTheDrag) {
  OpenGrid(kSalesSql, SalesSetup(3, 1));
  HWND h = grid->GetHandle();
  const TRect from = grid->CellRect(1, grid->GetFixedRows() + 2);
  D().MoveTo(h, from.left + 10, from.top + 5);
  D().ButtonDown();
  D().MoveTo(h, from.left + 10, from.top + 60);
  D().RunUntilIdle();
  ASSERT_TRUE(grid->GetDragging());
  query->Close();
  EXPECT_FALSE(grid->GetActive());
  EXPECT_FALSE(grid->GetDragging());
  D().MoveTo(h, 5, 5);
  D().ButtonUp();
  D().RunUntilIdle();
  EXPECT_FALSE(grid->GetActive());
  EXPECT_EQ(grid->GetRowCount(), 2);
}

TEST_F(TavrelGrid, TextsOfAFiveLineBlock) {
  OpenGrid("SELECT Syear, Squarter, Salesp, Amount FROM ECTSALES",
           {"2", "1", "1", "Syear", "Squarter", "Salesp", "Amount", "Year", "Quarter", "Salesperson", "Amount", "sum"});
  const int fr = grid->GetFixedRows();
  // The first year's block: four quarters and its subtotal, labelled on its third line.
  for (int r = fr; r < fr + 5; ++r) {
    EXPECT_EQ(grid->ReportCellText(0, r), "1994") << r;
    EXPECT_EQ(grid->PrintCellText(0, r), r == fr + 2 ? "1994" : "") << r;
  }
  EXPECT_EQ(grid->ReportCellText(1, fr + 4), "Subtotal");
  EXPECT_EQ(grid->ReportCellText(0, grid->GetRowCount() - 1), "Total");
  EXPECT_EQ(grid->RowGroupBounds(0, 2), (std::vector<int>{fr, fr + 5, fr + 10, fr + 15}));
  EXPECT_EQ(grid->RowGroupBounds(0, 1), (std::vector<int>{fr + 4, fr + 9, fr + 14, fr + 15}));
}

TEST_F(TavrelGrid, AutomaticColumnWidthsFitTheWidestText) {
  OpenGrid(kSalesSql, SalesSetup(2, 2));
  TTavrelOptions o = grid->GetTavrelOptions();
  o.Include(goTavrelAutoColWidth);
  grid->SetTavrelOptions(o);
  TCanvas* c = grid->GetCanvas();
  c->GetFont()->Assign(grid->GetFont());
  for (int col = 0; col < grid->GetColCount(); ++col) {
    int widest = 0;
    for (int row = 0; row < grid->GetRowCount(); ++row) {
      const bool heading = col < grid->GetCrossCols() || row < grid->GetFixedRows();
      std::string t = heading ? grid->Core()->CellKind(col, row) : grid->Core()->ValueText(col, row);
      if (heading && t.size() < 2) continue;
      const bool glyph = heading && t[0] == '_' && (t[1] == 'X' || t[1] == 'S');
      if (heading && t[0] == '_') t = t.substr(2);
      widest = std::max(widest, c->TextWidth(t) + (row < grid->GetFixedRows() || glyph ? 22 : 8));
    }
    EXPECT_EQ(grid->GetColWidths(col), widest) << col;
  }
  // A field with groups moved to the heading columns: its labels draw after the glyph area
  // and still fit, also once a group is collapsed.
  ASSERT_TRUE(grid->RelayoutAfterDrag(2, 0));  // the salespeople to the front
  ASSERT_EQ(CrossFieldOrder(grid)[0], "Salesp");
  auto fits = [&](const char* state) {
    for (int row = grid->GetFixedRows(); row < grid->GetRowCount(); ++row) {
      const std::string t = grid->Core()->CellKind(0, grid->LogicalRow(row));
      if (t.size() > 2 && t[0] == '_' && (t[1] == 'X' || t[1] == 'S')) {
        EXPECT_LE(14 + 2 + c->TextWidth(t.substr(2)), grid->GetColWidths(0)) << state << ": " << t;
      }
    }
  };
  fits("after the drop");
  grid->ShrinkExpandGroup(0, grid->GetFixedRows(), 0);
  fits("collapsed");
}

TEST_F(TavrelGrid, KeysLoadedHandlerReordersTheHeadings) {
  struct Reverse : TObject {
    void Loaded(TObject*, int index, TStringList*& keys) {
      if (index != 0) return;
      std::vector<std::string> k;
      for (int i = 0; i < keys->GetCount(); ++i) k.push_back(keys->Get(i));
      keys->Clear();
      for (auto it = k.rbegin(); it != k.rend(); ++it) keys->Add(*it);
    }
  } reverse;
  OpenGrid(kSalesSql, SalesSetup(3, 1), false);
  grid->SetOnCFDataLoaded({&reverse, &Reverse::Loaded});
  grid->SetActive(true);
  ASSERT_TRUE(grid->GetActive());
  EXPECT_EQ(grid->ReportCellText(0, grid->GetFixedRows()), "1996");
  EXPECT_GT(Check(), 1000);
}

// OnDrawXCell is called after the grid drew a cell, with the visible cell and its rectangle,
// so that what it paints there is what the screen shows: here a red bar over every total.
TEST_F(TavrelGrid, DrawXCellPaintsOverTheCellsTheGridDrew) {
  OpenGrid(kSalesSql, SalesSetup(2, 2));
  struct Marker : TObject {
    TDBTavrel* grid = nullptr;
    std::set<std::pair<int, int>> cells;
    bool rectsRight = true;
    void Draw(TObject* sender, int col, int row, TRect rect, TGridDrawState) {
      cells.insert({col, row});
      rectsRight = rectsRight && sender == grid && rect == grid->CellRect(col, row);
      if (col >= grid->GetFixedCols() && row >= grid->GetFixedRows() && grid->ReportCellText(0, row) == "Total") {
        grid->GetCanvas()->GetBrush()->SetColor(clRed);
        grid->GetCanvas()->FillRect(TRect{rect.left, rect.top, rect.right, rect.top + 4});
      }
    }
  } marker;
  marker.grid = grid;
  grid->OnDrawXCell = {&marker, &Marker::Draw};
  int totalRow = -1;
  for (int r = grid->GetFixedRows(); r < grid->GetRowCount(); ++r)
    if (grid->ReportCellText(0, r) == "Total") totalRow = r;
  ASSERT_GT(totalRow, 0);
  grid->SetTopRow(std::max(grid->GetFixedRows(), totalRow - 3));
  grid->Invalidate();
  grid->Update();
  EXPECT_TRUE(marker.rectsRight);
  EXPECT_TRUE(marker.cells.count({0, 0}));  // heading cells too
  ASSERT_TRUE(marker.cells.count({grid->GetFixedCols(), totalRow}));
  const TRect r = grid->CellRect(grid->GetFixedCols(), totalRow);
  EXPECT_EQ(D().ClientPixel(grid->GetHandle(), r.left + 5, r.top + 1), ColorToRGB(clRed));
  EXPECT_NE(D().ClientPixel(grid->GetHandle(), r.left + 5, r.top + 8), ColorToRGB(clRed));
  const TRect above = grid->CellRect(grid->GetFixedCols(), totalRow - 1);
  EXPECT_NE(D().ClientPixel(grid->GetHandle(), above.left + 5, above.top + 1), ColorToRGB(clRed));
}

// The data cells on the screen show their texts: each visible data cell's pixels equal the
// text (which the other tests check against sqlite3) drawn right-aligned on the cell's own
// background with the grid's font.
TEST_F(TavrelGrid, DataCellsOnTheScreenShowTheirTexts) {
  OpenGrid(kSalesSql, SalesSetup(2, 2));
  TTavrelOptions o = grid->GetTavrelOptions();
  o.Include(goTavrelAutoColWidth);  // every text fits its cell
  grid->SetTavrelOptions(o);
  grid->Update();
  HWND h = grid->GetHandle();
  int compared = 0;
  const int lastCol = std::min(grid->GetColCount() - 1, grid->GetLeftCol() + grid->GetVisibleColCount() - 1);
  const int lastRow = std::min(grid->GetRowCount() - 1, grid->GetTopRow() + grid->GetVisibleRowCount() - 1);
  for (int row = grid->GetTopRow(); row <= lastRow; ++row)
    for (int col = grid->GetLeftCol(); col <= lastCol; ++col) {
      if (col == grid->GetCol() && row == grid->GetRow()) continue;  // the focused cell is highlighted
      const TRect r = grid->CellRect(col, row);
      TBitmap expected;
      expected.SetWidth(r.right - r.left);
      expected.SetHeight(r.bottom - r.top);
      TCanvas* c = expected.GetCanvas();
      c->GetFont()->Assign(grid->GetFont());
      c->GetBrush()->SetColor(grid->GetColor());
      c->FillRect(TRect{0, 0, expected.GetWidth(), expected.GetHeight()});
      const std::string text = grid->ReportCellText(col, row);
      c->TextRect(TRect{0, 0, expected.GetWidth(), expected.GetHeight()},
                  std::max(expected.GetWidth() - c->TextWidth(text) - 2, 2), 2, text);
      int differ = 0;
      for (int y = 0; y < expected.GetHeight(); ++y)
        for (int x = 0; x < expected.GetWidth(); ++x)
          differ += (D().ClientPixel(h, r.left + x, r.top + y) & 0xFFFFFF) != (ColorToRGB(c->GetPixels(x, y)) & 0xFFFFFF);
      EXPECT_EQ(differ, 0) << "cell " << col << "," << row << " " << text;
      ++compared;
    }
  EXPECT_GT(compared, 20);
}

TEST_F(TavrelGrid, ActiveSetInCodeBeforeLoadingEndsHasNoEffect) {
  struct LoadingOwner : TComponent {
    LoadingOwner() : TComponent(nullptr) { IncludeState(csLoading); }
    void Done() { ExcludeState(csLoading); }
  } owner;
  struct LoadableGrid : TDBTavrel {
    using TDBTavrel::TDBTavrel;
    void FinishLoading() { Loaded(); }
  };
  OpenGrid(kSalesSql, SalesSetup(3, 1), false);  // the query and its data source
  auto* late = new LoadableGrid(&owner);
  owner.Done();
  late->SetDataSource(source.get());
  TStringList setup;
  for (const auto& l : SalesSetup(3, 1)) setup.Add(l);
  late->SetDesigning(true, false);
  late->SetCrossSetup(&setup);
  late->SetDesigning(false, false);
  late->SetActive(true);
  EXPECT_FALSE(late->GetActive());
  late->FinishLoading();
  late->SetActive(true);
  EXPECT_TRUE(late->GetActive());
  delete late;
}
