// Placing the floating control over its cell and painting copies of it into the other rows,
// each showing its own record.
#include "GridFloatFixture.h"

#include <gdi/Color.h>

namespace {

std::vector<std::string> Cities(int from, int to) {
  std::vector<std::string> list;
  for (int i = from; i <= to; ++i) list.push_back("City " + std::to_string(i));
  return list;
}

TEST_F(GridFloatTest, ControlsAreSizedToTheCellOrCentredInIt) {
  ShowForm();
  TFloatProbe* probe = NewProbe("City", swAlways, false);
  probe->GetGridParent()->Attach();
  TFloater* f = FloaterOf(probe);
  const int colWidth = grid_->GetColWidths(3);
  ASSERT_NE(colWidth, 50);
  const TRect cell{100, 20, 180, 41};
  struct Case {
    int width;
    int left;
  } cases[] = {
      {21, 129},  // 59 div 2 = 29
      {80, 100},
      {82, 99},   // 2 wider: 1 to the left
      {83, 99},   // 3 wider: -3 div 2 rounds toward zero
      {120, 80},
  };
  for (const Case& c : cases) {
    probe->SetBounds(0, 0, c.width, 15);
    f->SetFloatPos(cell, 3);
    EXPECT_EQ(probe->GetLeft(), c.left) << c.width;
    EXPECT_EQ(probe->GetTop(), 23) << c.width;  // (21 - 15) div 2
    EXPECT_EQ(probe->GetWidth(), c.width);
  }
  // Sized to the cell: an always-shown control takes the column's width, one shown over the
  // focused cell the rectangle's; the place is left alone.
  f->SetResize(true);
  probe->SetBounds(5, 6, 30, 15);
  f->SetFloatPos(TRect{100, 20, 150, 41}, 3);
  EXPECT_EQ(probe->GetWidth(), colWidth);
  EXPECT_EQ(probe->GetHeight(), 21);
  EXPECT_EQ(probe->GetLeft(), 5);
  f->SetShowWhen(swCellFocused);
  f->SetFloatPos(TRect{100, 20, 150, 41}, 3);
  EXPECT_EQ(probe->GetWidth(), 50);
  // In a panel, the panel takes the column's width and the cell's height; the control is
  // centred in the panel.
  f->SetResize(false);
  f->SetUsePanel(true);
  ASSERT_NE(f->GetPanel(), nullptr);
  probe->SetBounds(0, 0, 20, 11);
  f->SetFloatPos(cell, 3);
  EXPECT_EQ(f->GetPanel()->GetWidth(), colWidth);
  EXPECT_EQ(f->GetPanel()->GetHeight(), 21);
  TRect client = f->GetPanel()->GetClientRect();
  EXPECT_EQ(probe->GetLeft(), client.left + (client.right - client.left - 20) / 2);
  EXPECT_EQ(probe->GetTop(), client.top + (client.bottom - client.top - 11) / 2);
}

TEST_F(GridFloatTest, CopiesShowEachRowsRecord) {
  ShowForm();
  TFloatProbe* probe = NewProbe("City", swAlways);
  probe->GetGridParent()->Attach();
  D().RunUntilIdle();
  TFloater* f = FloaterOf(probe);
  EXPECT_EQ(f->GetCol(), 3);  // indicator, Code, Name, City
  EXPECT_TRUE(grid_->GetTabStops(3));
  const int rows = grid_->GetVisibleRowCount();
  ASSERT_GT(rows, 5);
  const int active = grid_->GetDataLink()->GetActiveRecord();

  // The Name column is selected: the current row shows a copy too, painted once among the
  // rows and once more after the grid has painted.
  probe->copies.clear();
  probe->copyOrigins.clear();
  grid_->Repaint();
  std::vector<std::string> expected = Cities(1, rows);
  expected.push_back("City 1");
  EXPECT_EQ(probe->copies, expected);
  EXPECT_FALSE(probe->GetVisible());
  EXPECT_EQ(grid_->GetDataLink()->GetActiveRecord(), active);
  // Every copy stands at its cell's top-left corner, whatever the control's own place.
  ASSERT_EQ(probe->copyOrigins.size(), expected.size());
  const TRect first = grid_->CellRect(3, 1);
  const TPoint offset{probe->copyOrigins[0].x - first.left, probe->copyOrigins[0].y - first.top};
  for (int row = 1; row <= rows; ++row) {
    const TRect r = grid_->CellRect(3, row);
    EXPECT_EQ(probe->copyOrigins[row - 1].x, r.left + offset.x) << row;
    EXPECT_EQ(probe->copyOrigins[row - 1].y, r.top + offset.y) << row;
  }

  // After moving down the copies follow the records.
  table_->MoveBy(3);
  D().RunUntilIdle();
  probe->copies.clear();
  grid_->Repaint();
  ASSERT_FALSE(probe->copies.empty());
  EXPECT_EQ(probe->copies.back(), "City 4");
}

TEST_F(GridFloatTest, TheRealControlStandsOverTheFocusedCellOfItsColumn) {
  ShowForm();
  TFloatProbe* probe = NewProbe("City", swAlways);
  probe->GetGridParent()->Attach();
  SelectField("City");
  grid_->SetFocus();
  D().RunUntilIdle();
  EXPECT_TRUE(probe->GetVisible());
  EXPECT_TRUE(probe->Focused());
  const TRect cell = grid_->CellRect(3, grid_->GetRow());
  EXPECT_EQ(probe->GetLeft(), cell.left);
  EXPECT_EQ(probe->GetTop(), cell.top);
  EXPECT_EQ(probe->GetWidth(), grid_->GetColWidths(3));
  EXPECT_EQ(probe->GetHeight(), cell.bottom - cell.top);
  // The current row is the real control; the other rows are copies.
  probe->copies.clear();
  grid_->Repaint();
  EXPECT_EQ(probe->copies, Cities(2, grid_->GetVisibleRowCount()));
  EXPECT_EQ(probe->GetText(), "City 1");
}

TEST_F(GridFloatTest, CopiesArePaintedOverTheGridsOwnCells) {
  ShowForm();
  TFloatProbe* probe = NewProbe("Amount", swAlways);
  probe->SetColor(clYellow);
  probe->GetGridParent()->Attach();
  D().RunUntilIdle();
  HWND window = grid_->GetHandle();
  for (int row = 1; row <= grid_->GetVisibleRowCount(); ++row) {
    const TRect amount = grid_->CellRect(4, row);
    const TRect city = grid_->CellRect(3, row);
    // Right of the copy's text, inside its border: the copy's own colour.
    EXPECT_EQ(D().ClientPixel(window, amount.right - 6, (amount.top + amount.bottom) / 2), RGB(255, 255, 0)) << row;
    EXPECT_NE(D().ClientPixel(window, city.right - 6, (city.top + city.bottom) / 2), RGB(255, 255, 0)) << row;
  }
  if (const char* dir = std::getenv("FLOATMERE_SHOTS")) D().SaveWindowPng(window, std::string(dir) + "/copies.png");
}

TEST_F(GridFloatTest, AColumnScrolledOutIsNeitherShownNorPainted) {
  grid_->SetWidth(160);
  ShowForm();
  TFloatProbe* probe = NewProbe("Code", swAlways);
  probe->GetGridParent()->Attach();
  SelectField("Amount");
  D().RunUntilIdle();
  ASSERT_GT(grid_->GetLeftCol(), 1);
  probe->copies.clear();
  grid_->Repaint();
  EXPECT_TRUE(probe->copies.empty());
  EXPECT_FALSE(probe->GetVisible());
  TFloater* f = FloaterOf(probe);
  probe->SetVisible(true);
  f->FloatOverGrid(TRect{1, 1, 20, 20}, true, 1);  // column 1 lies left of LeftCol
  EXPECT_FALSE(probe->GetVisible());
  probe->SetVisible(true);
  f->FloatOverGrid(TRect{}, true, grid_->GetLeftCol());
  EXPECT_FALSE(probe->GetVisible());
}

TEST_F(GridFloatTest, DrawingACopyAlwaysPutsTheActiveRecordBack) {
  ShowForm();
  TFloatProbe* probe = NewProbe("City", swAlways);
  probe->GetGridParent()->Attach();
  D().RunUntilIdle();
  TFloater* f = FloaterOf(probe);
  TDataLink* link = Source()->GetDataLink();
  table_->MoveBy(2);
  D().RunUntilIdle();
  const int active = link->GetActiveRecord();
  ASSERT_EQ(active, 2);
  probe->copies.clear();
  f->DrawFloatControl(nullptr, 5, 0, 0);
  EXPECT_EQ(probe->copies, std::vector<std::string>{"City 6"});
  EXPECT_EQ(link->GetActiveRecord(), active);
  // A failing copy: the exception goes on, the active record is back.
  probe->failCopies = true;
  EXPECT_THROW(f->DrawFloatControl(nullptr, 4, 0, 0), Exception);
  EXPECT_EQ(link->GetActiveRecord(), active);
  // ... also in the middle of the grid's paint, whose clip region is restored.
  EXPECT_THROW(grid_->Repaint(), Exception);
  EXPECT_EQ(link->GetActiveRecord(), active);
  probe->failCopies = false;
  probe->copies.clear();
  grid_->Repaint();
  EXPECT_EQ(probe->copies.size(), size_t(grid_->GetVisibleRowCount() + 1));
  // Records the grid does not hold are not drawn.
  probe->copies.clear();
  f->DrawFloatControl(nullptr, grid_->GetRowCount(), 0, 0);
  f->DrawFloatControl(nullptr, -1, 0, 0);
  EXPECT_TRUE(probe->copies.empty());
}

TEST_F(GridFloatTest, ColumnsAreMappedByExactFieldName) {
  ShowForm();
  TFloatProbe* first = NewProbe("City", swCellFocused);
  TFloatProbe* second = NewProbe("City", swCellFocused);
  TFloatProbe* lower = NewProbe("city", swCellFocused);
  first->GetGridParent()->Attach();
  second->GetGridParent()->Attach();
  lower->GetGridParent()->Attach();
  FloaterOf(second)->SetCol(7);
  grid_->Repaint();
  EXPECT_EQ(FloaterOf(first)->GetCol(), 3);
  EXPECT_EQ(FloaterOf(second)->GetCol(), 7);  // only the first of a field gets the column
  EXPECT_EQ(FloaterOf(lower)->GetCol(), 0);   // no column, though it counts as the selected field
  EXPECT_EQ(Source()->FloatByField("city"), FloaterOf(lower));
  EXPECT_EQ(Source()->FloatByField("CITY"), nullptr);

  // A renamed field moves to its column at the next paint.
  first->GetGridParent()->SetField("Amount");
  EXPECT_EQ(FloaterOf(first)->GetField(), "Amount");
  grid_->Repaint();
  EXPECT_EQ(FloaterOf(first)->GetCol(), 4);
  EXPECT_EQ(FloaterOf(second)->GetCol(), 3);
}

TEST_F(GridFloatTest, CellFocusedControlsShowOnlyOverTheirFocusedCell) {
  ShowForm();
  TFloatProbe* probe = NewProbe("City", swCellFocused);
  probe->GetGridParent()->Attach();
  SelectField("Name");
  grid_->SetFocus();
  D().RunUntilIdle();
  EXPECT_FALSE(probe->GetVisible());
  EXPECT_TRUE(probe->copies.empty());

  // Its column selected in the focused grid: shown over the cell at the cell's size, without
  // taking the focus (nothing asks to edit yet).
  SelectField("City");
  const TRect cell = CurrentCell();
  EXPECT_TRUE(probe->GetVisible());
  EXPECT_TRUE(grid_->Focused());
  EXPECT_EQ(probe->GetBoundsRect(), cell);
  // Hidden again when another column is selected.
  SelectField("Amount");
  EXPECT_FALSE(probe->GetVisible());
  // Invisible floaters stay hidden.
  probe->GetGridParent()->SetVisible(false);
  SelectField("City");
  EXPECT_FALSE(probe->GetVisible());
  probe->GetGridParent()->SetVisible(true);
  D().RunUntilIdle();
  EXPECT_TRUE(probe->GetVisible());

  // Asked to stay in edit: it takes the focus as soon as its column is selected.
  SelectField("Name");
  probe->GetGridParent()->SetAlwaysShowEditing(seTrue);
  probe->GetGridParent()->Attach();  // the setting reaches the floater at the next attach
  EXPECT_EQ(FloaterOf(probe)->GetAlwaysShowEditing(), seTrue);
  SelectField("City");
  EXPECT_TRUE(probe->GetVisible());
  EXPECT_TRUE(probe->Focused());
}

TEST_F(GridFloatTest, PanelCopiesTakeTheRowSelectColours) {
  grid_->SetOptions(grid_->GetOptions() + TDBGridOptions{dgRowSelect});
  ShowForm();
  TFloatProbe* probe = NewProbe("City", swAlways, false);
  probe->SetBounds(0, 0, 12, 12);
  TGridParent* gp = probe->GetGridParent();
  gp->SetUsePanel(true);
  gp->SetColor(clLime);
  gp->SetBevel(bvNone);
  gp->Attach();
  D().RunUntilIdle();
  HWND window = grid_->GetHandle();
  // The current record's copy is highlighted, the others have the panel's colour.
  const TRect current = grid_->CellRect(3, 1);
  const TRect other = grid_->CellRect(3, 3);
  EXPECT_EQ(D().ClientPixel(window, current.left + 2, current.top + 2), ColorToRGB(clHighlight));
  EXPECT_EQ(D().ClientPixel(window, other.left + 2, other.top + 2), RGB(0, 255, 0));
}

}  // namespace

namespace {

TEST_F(GridFloatTest, AnUnsizedControlIsCentredLiveButCopiedFromTheCellsCorner) {
  ShowForm();
  TFloatProbe* probe = NewProbe("City", swAlways, false);
  probe->SetBounds(0, 0, 30, 15);
  probe->GetGridParent()->Attach();
  SelectField("City");
  grid_->SetFocus();
  D().RunUntilIdle();
  ASSERT_TRUE(probe->GetVisible());
  const TRect cell = CurrentCell();
  EXPECT_EQ(probe->GetLeft(), cell.left + (cell.right - cell.left - 30) / 2);
  EXPECT_EQ(probe->GetTop(), cell.top + (cell.bottom - cell.top - probe->GetHeight()) / 2);  // taller: above the cell
  EXPECT_EQ(probe->GetWidth(), 30);
  // The copies in the other rows start at their cells' corners (inside the edit's border).
  probe->copies.clear();
  probe->copyOrigins.clear();
  grid_->Repaint();
  ASSERT_FALSE(probe->copyOrigins.empty());
  const TRect second = grid_->CellRect(3, 2);
  EXPECT_LE(probe->copyOrigins[0].x - second.left, 2);
  EXPECT_LE(probe->copyOrigins[0].y - second.top, 2);
  EXPECT_GE(probe->copyOrigins[0].x, second.left);
}

}  // namespace
