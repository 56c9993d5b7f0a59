// The grid check box in a Boolean column of a data grid over a real SQLite table: copies in
// every row, toggling only where the grid allows editing, keys handed to the grid, dragging
// inside the cell, and the shrunk size.
#include "../../gridfloat/tests/GridFloatFixture.h"

#include <gdi/Color.h>
#include <gdi/Surface.h>
#include <sorrelbyset/Sorrelby.h>

namespace {

class SorrelbyTest : public GridFloatTest {
protected:
  void SetUp() override {
    GridFloatTest::SetUp();
    table_->Close();
    // Odd clients are active.
    ASSERT_EQ(Sql("ALTER TABLE Client ADD COLUMN Active BOOLEAN; UPDATE Client SET Active = (Amount / 100) % 2;"), "");
    table_->Open();
    grid_->SetReadOnly(false);
  }
  // A check box in the Active column, attached as loading a form attaches it.
  TSorrelby* NewBox() {
    auto* box = Add<TSorrelby>(form_, 20, 330, 97, 17);
    box->SetName("Sorrelby1");
    box->SetCaption("");
    box->SetDataSource(source_);
    box->SetDataField("Active");
    box->GetGridParent()->SetField("Active");
    box->GetGridParent()->SetGrid(grid_);
    box->Loaded();
    ShowForm();
    SelectField("Active");
    return box;
  }
  std::string Active(const std::string& code) { return Sql("SELECT Active FROM Client WHERE Code='" + code + "';"); }
  // Clicks the box where it floats.
  void ClickBox(TSorrelby* box) {
    ClickOn(box);
    D().RunUntilIdle();
  }
};

TEST_F(SorrelbyTest, AttachingShrinksTheBoxIntoAPanelOverTheCell) {
  TSorrelby* box = NewBox();
  ASSERT_TRUE(box->GetGridParent()->GetAttached());
  EXPECT_EQ(box->GetWidth(), 13);
  EXPECT_EQ(box->GetHeight(), 14);
  TFloater* f = box->GetGridParent()->GetFloater();
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->GetPanel(), nullptr);
  EXPECT_EQ(box->GetParent(), f->GetPanel());
  // Switching Shrink off restores nothing; a larger box is shrunk again when it is switched on.
  box->GetGridParent()->SetShrink(false);
  EXPECT_EQ(box->GetWidth(), 13);
  box->SetBounds(box->GetLeft(), box->GetTop(), 40, 20);
  box->GetGridParent()->SetShrink(true);
  EXPECT_EQ(box->GetWidth(), 13);
  EXPECT_EQ(box->GetHeight(), 14);
}

TEST_F(SorrelbyTest, AClickTogglesOnlyWhereTheGridAllowsEditing) {
  struct Case {
    const char* name;
    bool readOnly;
    bool editing;
    bool toggles;
  } cases[] = {
      {"writable, editing", false, true, true},
      {"read-only grid", true, true, false},
      {"no dgEditing", false, false, false},
  };
  for (const Case& c : cases) {
    TSorrelby* box = NewBox();
    grid_->SetReadOnly(c.readOnly);
    TDBGridOptions options = grid_->GetOptions();
    if (c.editing) options.Include(dgEditing); else options.Exclude(dgEditing);
    grid_->SetOptions(options);
    table_->First();
    D().RunUntilIdle();
    const bool before = table_->FieldByName("Active")->GetAsBoolean();
    ClickBox(box);
    EXPECT_EQ(box->GetChecked(), c.toggles ? !before : before) << c.name;
    EXPECT_TRUE(box->GetClicked()) << c.name;
    if (table_->GetState() == dsEdit) table_->Post();
    EXPECT_EQ(Active("C01"), c.toggles ? "0" : "1") << c.name;
    delete box;
    ASSERT_EQ(Sql("UPDATE Client SET Active = 1 WHERE Code='C01';"), "");
    table_->Refresh();
  }
}

TEST_F(SorrelbyTest, EscapeAfterAClickStaysWithTheBoxTheNextGoesToTheGrid) {
  TSorrelby* box = NewBox();
  TMessageTap tap(grid_->GetHandle());
  // Without a click Escape goes to the grid at once.
  box->SetFocus();
  D().RunUntilIdle();
  D().Key(VK_ESCAPE);
  D().RunUntilIdle();
  EXPECT_TRUE(tap.Saw(WM_KEYDOWN));
  ClickBox(box);
  box->SetFocus();
  D().RunUntilIdle();
  tap.seen.clear();
  D().Key(VK_ESCAPE);
  D().RunUntilIdle();
  EXPECT_FALSE(tap.Saw(WM_KEYDOWN)) << "the first Escape after a click is the box's";
  EXPECT_FALSE(box->GetClicked());
  box->SetFocus();
  D().RunUntilIdle();
  D().Key(VK_ESCAPE);
  D().RunUntilIdle();
  EXPECT_TRUE(tap.Saw(WM_KEYDOWN));
}

TEST_F(SorrelbyTest, UpAndDownMoveTheGridsRow) {
  TSorrelby* box = NewBox();
  table_->First();
  box->SetFocus();
  D().RunUntilIdle();
  D().Key(VK_DOWN);
  D().RunUntilIdle();
  EXPECT_EQ(table_->FieldByName("Code")->GetAsString(), "C02");
  box->SetFocus();
  D().RunUntilIdle();
  D().Key(VK_DOWN);
  D().Key(VK_UP);
  D().RunUntilIdle();
  EXPECT_EQ(table_->FieldByName("Code")->GetAsString(), "C02");
}

TEST_F(SorrelbyTest, DraggingOutOfTheBoxAndReleasingInTheCellStillToggles) {
  TSorrelby* box = NewBox();
  table_->First();
  D().RunUntilIdle();
  const bool before = box->GetChecked();
  TPoint from = box->ClientToScreen(TPoint{6, 7});
  TWinControl* panel = box->GetParent();
  TPoint to = panel->ClientToScreen(TPoint{panel->GetClientWidth() - 3, panel->GetClientHeight() - 3});
  ASSERT_GT(to.x, from.x + 8);
  D().Drag(POINT{from.x, from.y}, POINT{to.x, to.y});
  D().RunUntilIdle();
  EXPECT_EQ(box->GetChecked(), !before);
}

TEST_F(SorrelbyTest, EveryRowsCopyShowsItsRecordsState) {
  TSorrelby* box = NewBox();
  (void)box;
  table_->First();
  grid_->Invalidate();
  D().RunUntilIdle();
  auto shot = D().CaptureWindow(grid_->GetHandle(), true);
  ASSERT_TRUE(shot);
  // The box of each row sits centred in its cell; a checked box has dark pixels in its middle.
  const int col = grid_->GetCol();
  for (int row = grid_->GetRow() + 1; row <= grid_->GetRow() + 6; ++row) {
    TRect cell = grid_->CellRect(col, row);
    const int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
    int dark = 0;
    for (int y = cy - 3; y <= cy + 3; ++y)
      for (int x = cx - 3; x <= cx + 3; ++x) {
        COLORREF c = shot->ColorOf(shot->GetValue(x, y));
        if (GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64) ++dark;
      }
    const bool active = (row - grid_->GetRow() + 1) % 2 == 1;
    EXPECT_EQ(dark > 0, active) << "row " << row;
  }
}

}  // namespace
