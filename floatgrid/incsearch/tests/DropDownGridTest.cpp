// The lookup combo's drop-down grid: three columns fill it, scrolling keeps the combo's text
// and the highlight, dragging over rows moves the pick, a title click picks nothing.
#include "LookupFixture.h"

#include <gdi/Color.h>
#include <win/Windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class DropDownGridTest : public LookupTest {
protected:
  // A lookup combo over the table (its index ByName) on a new form, typed into and dropped down.
  TDBIncLookupCombo* Open(bool titles, const std::string& display = "NAME;CODE;NUM", const char* typed = "ger",
                          const char* table = "COUNTRY", int comboWidth = 200) {
    countries_ = OpenTable(table, "ByName");
    form_ = NewForm(500, 400);
    auto* source = new TDataSource(form_);
    source->SetDataSet(countries_);
    auto* combo = new TDBIncLookupCombo(form_);
    combo->SetParent(form_);
    combo->SetBounds(20, 20, comboWidth, combo->GetHeight());
    combo->SetLookupSource(source);
    combo->SetLookupDisplay(display);
    combo->GetDropDownOptions()->SetTitles(titles);
    form_->Show();
    D().RunUntilIdle();
    combo->SetFocus();
    D().RunUntilIdle();
    D().Type(typed);
    D().RunUntilIdle();
    D().Key(VK_DOWN);  // opens the list
    D().RunUntilIdle();
    return combo;
  }
  void Shot(const std::string& name) {
    if (const char* keep = std::getenv("BRENWICK_SHOTS")) D().SaveScreenPng(std::string(keep) + "/" + name + ".png");
  }
  std::vector<std::string> CutOrBlankCells(TDropDownGrid* grid);
  TPoint RowPoint(TDropDownGrid* grid, int row) {
    TRect r = grid->CellRect(0, row);
    return grid->ClientToScreen(TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  TTable* countries_ = nullptr;
  TForm* form_ = nullptr;
};

TEST_F(DropDownGridTest, ThreeColumnsFillTheList) {
  TDBIncLookupCombo* combo = Open(false);
  TDropDownGrid* grid = combo->GetDropDownGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GetColCount(), 3);
  // Each column is followed by its grid line; the columns end where the scroll bar begins.
  int sum = 0;
  for (int i = 0; i < 3; ++i) sum += grid->GetColWidths(i) + grid->GetGridLineWidth();
  EXPECT_EQ(sum + GetSystemMetrics(SM_CXVSCROLL) + 4, grid->GetWidth());
  EXPECT_GE(grid->GetWidth(), combo->CalculateListWidth());
  EXPECT_EQ(combo->GetText(), "Germany");
}

// The texts of the rows the list shows that its cells cut (ink in a cell's last two pixels)
// or, for codes (column 1), do not draw at all; probed on the screen.
std::vector<std::string> DropDownGridTest::CutOrBlankCells(TDropDownGrid* grid) {
  const COLORREF window = ColorToRGB(clWindow), highlight = ColorToRGB(clHighlight);
  std::vector<std::string> faults;
  TGridDataLink* link = grid->GetDataLink();
  for (int row = 0; row < link->GetRecordCount(); ++row) {
    for (int col = 0; col < grid->GetColCount(); ++col) {
      const TRect cell = grid->CellRect(col, row + grid->TitleOffset());
      const TPoint origin = grid->ClientToScreen(TPoint{cell.left, cell.top});
      const COLORREF background = D().ScreenPixel(origin.x, origin.y);
      if (background != window && background != highlight) {
        faults.push_back("row " + std::to_string(row) + " not drawn");
        continue;
      }
      bool ink = false, edgeInk = false;
      for (int y = 0; y < cell.bottom - cell.top; ++y)
        for (int x = 0; x < cell.right - cell.left; ++x)
          if (D().ScreenPixel(origin.x + x, origin.y + y) != background) {
            ink = true;
            if (x >= cell.right - cell.left - 2) edgeInk = true;
          }
      const int saved = link->GetActiveRecord();
      link->SetActiveRecord(row);
      const std::string text = grid->GetFields(col)->GetDisplayText();
      link->SetActiveRecord(saved);
      if (edgeInk) faults.push_back("cut: " + text);
      if (col == 1 && !ink) faults.push_back("blank: " + text);
    }
  }
  return faults;
}

// Two display fields, the second a two-letter code: on the screen every name and code of the
// rows shown lies whole inside its cell, from the first page of the list to its last, the
// columns end where the scroll bar begins, all MaxRows rows show whole and the list stays on
// the screen.
TEST_F(DropDownGridTest, NameAndCodeShowWholeInTheirColumns) {
  TDBIncLookupCombo* combo = Open(false, "NAME;CODE", "mal");
  TDropDownGrid* grid = combo->GetDropDownGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GetColCount(), 2);
  const int displayWidth = countries_->FieldByName("CODE")->GetDisplayWidth();
  TGridDataLink* link = grid->GetDataLink();
  EXPECT_EQ(link->GetRecordCount(), combo->GetDropDownOptions()->GetMaxRows());
  const TRect lastRow = grid->CellRect(0, link->GetRecordCount() - 1);
  EXPECT_GT(lastRow.bottom, 0);
  EXPECT_LE(lastRow.bottom, grid->GetClientHeight());
  Shot("name-and-code");
  // From the first page to the last.
  D().Key(VK_HOME);
  combo->SelectAll();
  D().Type("a");
  D().RunUntilIdle();
  std::vector<std::string> faults;
  std::string last;
  for (int page = 0; page < 60 && combo->GetText() != last; ++page) {
    last = combo->GetText();
    ASSERT_EQ(combo->GetDropDownGrid(), grid);
    int extent = 0;
    for (int i = 0; i < 2; ++i) extent += grid->GetColWidths(i) + grid->GetGridLineWidth();
    EXPECT_LE(extent, grid->GetClientWidth()) << "the columns run under the scroll bar at " << last;
    RECT r{};
    GetWindowRect(grid->GetHandle(), &r);
    EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN)) << last;
    for (const std::string& f : CutOrBlankCells(grid)) faults.push_back(f + " (page of " + last + ")");
    D().Key(VK_NEXT);
    D().RunUntilIdle();
  }
  countries_->Next();
  EXPECT_TRUE(countries_->GetEOF()) << "the pages stopped at " << last;
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first " << faults.front();
  // Opening the list leaves the field's display width, which other grids show, as it was.
  combo->CloseUp();
  D().RunUntilIdle();
  EXPECT_EQ(countries_->FieldByName("CODE")->GetDisplayWidth(), displayWidth);
  EXPECT_EQ(countries_->FieldByName("NAME")->GetDisplayWidth(), 60);
}

// Codes of wide letters only far down the list: paging down to them widens the code column
// (and the list, which stays on the screen) so that they show whole too.
TEST_F(DropDownGridTest, ColumnsGrowForWiderValuesScrolledIn) {
  std::string sql = "CREATE TABLE PART(CODE VARCHAR(2), NAME VARCHAR(12));"
                    "CREATE INDEX \"PART$ByName\" ON PART(NAME);";
  for (int i = 1; i <= 150; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Part %03d", i);
    sql += std::string("INSERT INTO PART VALUES('") + (i <= 120 ? "il" : "WM") + "','" + name + "');";
  }
  ASSERT_EQ(Sql(sql), "");
  // A combo narrower than the list, so that the code column keeps its own width.
  TDBIncLookupCombo* combo = Open(false, "NAME;CODE", "part 0", "PART", 80);
  TDropDownGrid* grid = combo->GetDropDownGrid();
  ASSERT_NE(grid, nullptr);
  const int narrow = grid->GetColWidths(1);
  std::vector<std::string> faults;
  for (int page = 0; page < 30 && countries_->FieldByName("CODE")->GetAsString() != "WM"; ++page) {
    D().Key(VK_NEXT);
    D().RunUntilIdle();
  }
  ASSERT_EQ(countries_->FieldByName("CODE")->GetAsString(), "WM");
  for (const std::string& f : CutOrBlankCells(grid)) faults.push_back(f);
  EXPECT_TRUE(faults.empty()) << faults.front();
  EXPECT_GT(grid->GetColWidths(1), narrow);
  int extent = 0;
  for (int i = 0; i < 2; ++i) extent += grid->GetColWidths(i) + grid->GetGridLineWidth();
  EXPECT_LE(extent, grid->GetClientWidth());
  RECT r{};
  GetWindowRect(grid->GetHandle(), &r);
  EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(DropDownGridTest, ScrollingKeepsTheTextAndTheHighlightFollowsTheRecord) {
  TDBIncLookupCombo* combo = Open(false);
  TDropDownGrid* grid = combo->GetDropDownGrid();
  ASSERT_NE(grid, nullptr);
  const std::string code = countries_->FieldByName("CODE")->GetAsString();
  for (int i = 0; i < 3; ++i) SendMessage(grid->GetHandle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  D().RunUntilIdle();
  EXPECT_TRUE(grid->GetScrolling());
  EXPECT_EQ(combo->GetText(), "Germany");
  grid->Repaint();
  EXPECT_LT(grid->GetHighlightRow(), 0);  // Germany scrolled out of view: nothing highlighted
  for (int i = 0; i < 3; ++i) SendMessage(grid->GetHandle(), WM_VSCROLL, SB_PAGEUP, 0);
  D().RunUntilIdle();
  grid->Repaint();
  EXPECT_GE(grid->GetHighlightRow(), 0);  // back in view, highlighted again
  // Typing ends the scrolling; the lookup dataset is back on the combo's record.
  D().Type("m");
  D().RunUntilIdle();
  EXPECT_FALSE(combo->GetDropDownGrid() && combo->GetDropDownGrid()->GetScrolling());
  EXPECT_EQ(countries_->FieldByName("CODE")->GetAsString(), code);
}

TEST_F(DropDownGridTest, DraggingOverRowsMovesThePickAndReleasingSelects) {
  TDBIncLookupCombo* combo = Open(false);
  TDropDownGrid* grid = combo->GetDropDownGrid();
  ASSERT_NE(grid, nullptr);
  TPoint from = RowPoint(grid, 0), to = RowPoint(grid, 3);
  std::string fourth;
  {
    TGridDataLink* link = grid->GetDataLink();
    int saved = link->GetActiveRecord();
    link->SetActiveRecord(3);
    fourth = grid->GetFields(0)->GetAsString();
    link->SetActiveRecord(saved);
  }
  D().Drag(POINT{from.x, from.y}, POINT{to.x, to.y});
  D().RunUntilIdle();
  EXPECT_EQ(combo->GetDropDownGrid(), nullptr);  // released: the list closed
  EXPECT_EQ(combo->GetText(), fourth);
  EXPECT_EQ(countries_->FieldByName("NAME")->GetAsString(), fourth);
}

// A combo that may not be changed keeps its text and record when a row of its open list is
// pressed and released.
TEST_F(DropDownGridTest, AReadOnlyComboPicksNothingByClicks) {
  TDBIncLookupCombo* combo = Open(false);
  TDropDownGrid* grid = combo->GetDropDownGrid();
  ASSERT_NE(grid, nullptr);
  const std::string text = combo->GetText(), code = countries_->FieldByName("CODE")->GetAsString();
  combo->SetReadOnly(true);
  TPoint row = RowPoint(grid, 3);
  D().Click(row.x, row.y);
  D().RunUntilIdle();
  EXPECT_EQ(combo->GetText(), text);
  EXPECT_EQ(countries_->FieldByName("CODE")->GetAsString(), code);
}

TEST_F(DropDownGridTest, TitleClicksPickNothing) {
  TDBIncLookupCombo* combo = Open(true);
  TDropDownGrid* grid = combo->GetDropDownGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->TitleOffset(), 1);
  TPoint title = RowPoint(grid, 0);
  D().MoveTo(title.x, title.y);
  D().ButtonDown();
  D().RunUntilIdle();
  EXPECT_EQ(combo->GetText(), "Germany");
  D().ButtonUp();
  D().RunUntilIdle();
  EXPECT_EQ(combo->GetText(), "Germany");
  EXPECT_EQ(countries_->FieldByName("CODE")->GetAsString(), "DE");
}

}  // namespace
