// The lookup combo's drop-down grid: three columns fill it, scrolling keeps the combo's text
// and the highlight, dragging over rows moves the pick, a title click picks nothing.
#include "LookupFixture.h"

#include <win/Windows.h>

namespace {

class DropDownGridTest : public LookupTest {
protected:
  TDBIncLookupCombo* Open(bool titles) {
    countries_ = OpenTable("COUNTRY", "ByName");
    form_ = NewForm(500, 400);
    auto* source = new TDataSource(form_);
    source->SetDataSet(countries_);
    auto* combo = new TDBIncLookupCombo(form_);
    combo->SetParent(form_);
    combo->SetBounds(20, 20, 200, combo->GetHeight());
    combo->SetLookupSource(source);
    combo->SetLookupDisplay("NAME;CODE;NUM");
    combo->GetDropDownOptions()->SetTitles(titles);
    form_->Show();
    D().RunUntilIdle();
    combo->SetFocus();
    D().RunUntilIdle();
    D().Type("ger");
    D().RunUntilIdle();
    D().Key(VK_DOWN);  // opens the list
    D().RunUntilIdle();
    return combo;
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
  int sum = 0;
  for (int i = 0; i < 3; ++i) sum += grid->GetColWidths(i);
  EXPECT_EQ(sum + GetSystemMetrics(SM_CXVSCROLL) + 4, grid->GetWidth());
  EXPECT_GE(grid->GetWidth(), combo->CalculateListWidth());
  EXPECT_EQ(combo->GetText(), "Germany");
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
