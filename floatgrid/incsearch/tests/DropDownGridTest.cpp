// The lookup combo's drop-down grid: three columns fill it, scrolling keeps the combo's text
// and the highlight, dragging over rows moves the pick, a title click picks nothing.
#include "LookupFixture.h"

#include <gdi/Color.h>
#include <win/Windows.h>

#include <cstdlib>
#include <vector>

namespace {

class DropDownGridTest : public LookupTest {
protected:
  TDBIncLookupCombo* Open(bool titles, const std::string& display = "NAME;CODE;NUM", const char* typed = "ger") {
    countries_ = OpenTable("COUNTRY", "ByName");
    form_ = NewForm(500, 400);
    auto* source = new TDataSource(form_);
    source->SetDataSet(countries_);
    auto* combo = new TDBIncLookupCombo(form_);
    combo->SetParent(form_);
    combo->SetBounds(20, 20, 200, combo->GetHeight());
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

// Two display fields, the second a two-letter code: on the screen every name and code of the
// rows shown lies whole inside its cell (the cell's last pixels are background, and the code
// cells hold ink), the columns end where the scroll bar begins and all MaxRows rows show whole.
TEST_F(DropDownGridTest, NameAndCodeShowWholeInTheirColumns) {
  TDBIncLookupCombo* combo = Open(false, "NAME;CODE", "mal");
  TDropDownGrid* grid = combo->GetDropDownGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GetColCount(), 2);
  const int displayWidth = countries_->FieldByName("CODE")->GetDisplayWidth();
  int extent = 0;
  for (int i = 0; i < 2; ++i) extent += grid->GetColWidths(i) + grid->GetGridLineWidth();
  EXPECT_LE(extent, grid->GetClientWidth()) << "the columns run under the scroll bar";
  TGridDataLink* link = grid->GetDataLink();
  EXPECT_EQ(link->GetRecordCount(), combo->GetDropDownOptions()->GetMaxRows());
  const TRect lastRow = grid->CellRect(0, link->GetRecordCount() - 1);
  EXPECT_GT(lastRow.bottom, 0);
  EXPECT_LE(lastRow.bottom, grid->GetClientHeight());
  Shot("name-and-code");
  const COLORREF window = ColorToRGB(clWindow), highlight = ColorToRGB(clHighlight);
  std::vector<std::string> cut, blank;
  for (int row = 0; row < link->GetRecordCount(); ++row) {
    for (int col = 0; col < 2; ++col) {
      const TRect cell = grid->CellRect(col, row);
      const TPoint origin = grid->ClientToScreen(TPoint{cell.left, cell.top});
      const COLORREF background = D().ScreenPixel(origin.x, origin.y);
      ASSERT_TRUE(background == window || background == highlight);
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
      if (edgeInk) cut.push_back(text);
      if (col == 1 && !ink) blank.push_back(text);
    }
  }
  EXPECT_TRUE(cut.empty()) << "cut at the cell's edge: " << cut.front();
  EXPECT_TRUE(blank.empty()) << "not drawn: " << blank.front();
  // Opening the list leaves the field's display width, which other grids show, as it was.
  combo->CloseUp();
  D().RunUntilIdle();
  EXPECT_EQ(countries_->FieldByName("CODE")->GetDisplayWidth(), displayWidth);
  EXPECT_EQ(countries_->FieldByName("NAME")->GetDisplayWidth(), 60);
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
