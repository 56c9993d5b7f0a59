// Grids on a form, driven by keys and mouse: a string grid navigated and edited in place,
// range selection by dragging (with the auto-scroll timer outside the grid), column sizing
// and moving, scrolling and what the screen shows.
#include "StdTestSupport.h"

#include <gdi/Surface.h>
#include <vcl/Grids.h>
#include <vcl/StdCtrls.h>
#include <win/Window.h>

#include <cstdlib>

namespace {

class GridsTest : public StdTest {
protected:
  // A 6 x 30 string grid of 64 x 24 cells (one fixed row and column) at 10, 10.
  TStringGrid* NewGrid(TForm* form, TGridOptions extra = {}) {
    auto* grid = Add<TStringGrid>(form, 10, 10, 300, 200);
    grid->SetColCount(6);
    grid->SetRowCount(30);
    grid->SetOptions(grid->GetOptions() + extra);
    for (int c = 0; c < 6; ++c)
      for (int r = 0; r < 30; ++r) grid->SetCells(c, r, std::string(1, char('A' + c)) + std::to_string(r));
    return grid;
  }
  TPoint CellCentre(TCustomGrid* grid, int col, int row) {
    TRect r = grid->CellRect(col, row);
    return grid->ClientToScreen(TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
};

class TGridLog : public TObject {
public:
  std::vector<std::string> log;
  bool refuse = false;
  void SetEdit(TObject*, int c, int r, const std::string& v) { log.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + v); }
  void Select(TObject*, int c, int r, bool& can) {
    if (refuse && c == 3) can = false;
  }
  void Moved(TObject*, int from, int to) { log.push_back("moved " + std::to_string(from) + "->" + std::to_string(to)); }
  void TopLeft(TObject*) { log.push_back("topleft"); }
  void Mask(TObject*, int c, int r, std::string& mask) {
    if (c == 2) mask = "00;0;_";
  }
  void Draw(TObject* sender, int c, int r, TRect rect, TGridDrawState state) {
    auto* grid = static_cast<TDrawGrid*>(sender);
    if (c == 2 && r == 2 && !state.Contains(gdSelected)) {
      grid->GetCanvas()->GetBrush()->SetColor(clYellow);
      grid->GetCanvas()->FillRect(rect);
    }
  }
};

TEST_F(GridsTest, GeometryAndScrolling) {
  TForm* form = NewForm();
  TStringGrid* grid = NewGrid(form);
  TGridLog log;
  grid->OnTopLeftChanged = {&log, &TGridLog::TopLeft};
  form->Show();
  int lw = grid->GetGridLineWidth();
  EXPECT_EQ(grid->CellRect(0, 0).left, 0);
  TRect r = grid->CellRect(2, 3);
  EXPECT_EQ(r.left, 2 * (64 + lw));
  EXPECT_EQ(r.top, 3 * (24 + lw));
  EXPECT_EQ(r.right - r.left, 64);
  int c = 0, row = 0;
  grid->MouseToCell(r.left + 5, r.top + 5, c, row);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(grid->MouseCoord(5000, 5).X, -1);
  int clientW = grid->GetClientWidth(), clientH = grid->GetClientHeight();
  EXPECT_EQ(grid->GetVisibleColCount(), (clientW - (64 + lw)) / (64 + lw));
  EXPECT_EQ(grid->GetVisibleRowCount(), (clientH - (24 + lw)) / (24 + lw));
  // A cell below the client area has no rectangle.
  EXPECT_EQ(grid->CellRect(1, 25).right, 0);

  grid->SetTopRow(10);
  EXPECT_EQ(grid->GetTopRow(), 10);
  EXPECT_EQ(log.log.size(), 1u);
  EXPECT_EQ(grid->CellRect(1, 5).right, 0);          // scrolled away
  EXPECT_EQ(grid->CellRect(1, 10).top, 24 + lw);     // first scrolling row under the fixed one
  EXPECT_EQ(grid->CellRect(1, 0).top, 0);            // fixed rows stay
  // TopRow stops where the last row is at the bottom.
  grid->SetTopRow(1000);
  EXPECT_EQ(grid->GetTopRow(), 30 - grid->GetVisibleRowCount());
  // The vertical scroll bar scrolls by rows.
  SendMessage(grid->GetHandle(), WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(grid->GetTopRow(), 1);
  SendMessage(grid->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(grid->GetTopRow(), 2);
  EXPECT_THROW(grid->SetFixedCols(6), EInvalidGridOperation);
  EXPECT_THROW(grid->GetCells(6, 0), EInvalidGridOperation);
}

// The wheel over a string grid or a draw grid scrolls it three rows a notch, whatever control
// has the focus; at the end it stops.
TEST_F(GridsTest, WheelScrollsTheGridUnderThePointerThreeRowsANotch) {
  TForm* form = NewForm(700, 300);
  TStringGrid* strings = NewGrid(form);
  auto* draw = Add<TDrawGrid>(form, 320, 10, 300, 200);
  draw->SetRowCount(40);
  auto* edit = Add<TEdit>(form, 10, 230, 100, 21);
  form->Show();
  edit->SetFocus();
  for (TCustomGrid* grid : {static_cast<TCustomGrid*>(strings), static_cast<TCustomGrid*>(draw)}) {
    SCOPED_TRACE(grid->ClassName());
    TPoint p = grid->ClientToScreen(TPoint{150, 100});
    D().MoveTo(p.x, p.y);
    D().Wheel(-WHEEL_DELTA);
    EXPECT_EQ(grid->GetTopRow(), 4);
    D().Wheel(-2 * WHEEL_DELTA);
    EXPECT_EQ(grid->GetTopRow(), 10);
    D().Wheel(WHEEL_DELTA);
    EXPECT_EQ(grid->GetTopRow(), 7);
    for (int i = 0; i < 20; ++i) D().Wheel(-WHEEL_DELTA);
    EXPECT_EQ(grid->GetTopRow(), grid->GetRowCount() - grid->GetVisibleRowCount());
    EXPECT_TRUE(edit->Focused());
  }
}

TEST_F(GridsTest, KeyboardNavigation) {
  TForm* form = NewForm();
  TStringGrid* grid = NewGrid(form, {goTabs});
  TGridLog log;
  grid->OnSelectCell = {&log, &TGridLog::Select};
  form->Show();
  grid->SetFocus();
  ASSERT_TRUE(grid->Focused());
  EXPECT_EQ(grid->GetCol(), 1);
  EXPECT_EQ(grid->GetRow(), 1);
  struct Step {
    int key;
    UINT shift;
    int col, row;
  };
  const int page = grid->GetVisibleRowCount();
  const Step steps[] = {
      {VK_RIGHT, 0, 2, 1},  {VK_DOWN, 0, 2, 2},         {VK_END, 0, 5, 2},          {VK_HOME, 0, 1, 2},
      {VK_NEXT, 0, 1, 2 + page}, {VK_PRIOR, 0, 1, 2},   {VK_END, win::ksCtrl, 5, 29}, {VK_HOME, win::ksCtrl, 1, 1},
      {VK_LEFT, 0, 1, 1},   {VK_UP, 0, 1, 1},           {VK_TAB, 0, 2, 1},          {VK_TAB, win::ksShift, 1, 1},
      {VK_TAB, win::ksShift, 5, 0 + 29},
  };
  for (const Step& s : steps) {
    D().Key(s.key, s.shift);
    EXPECT_EQ(grid->GetCol(), s.col) << "key " << s.key;
    EXPECT_EQ(grid->GetRow(), s.row) << "key " << s.key;
  }
  EXPECT_EQ(grid->GetTopRow(), 30 - page);
  // Shift+arrows extend the selection from the anchor.
  D().Key(VK_HOME, win::ksCtrl);
  D().Key(VK_RIGHT, win::ksShift);
  D().Key(VK_DOWN, win::ksShift);
  EXPECT_EQ(grid->GetSelection(), (TGridRect{1, 1, 2, 2}));
  // SelectCell may refuse a cell.
  log.refuse = true;
  D().Key(VK_RIGHT);
  D().Key(VK_RIGHT);
  EXPECT_EQ(grid->GetCol(), 2);
}

TEST_F(GridsTest, StringGridEditedInPlace) {
  TForm* form = NewForm();
  TStringGrid* grid = NewGrid(form, {goEditing});
  TGridLog log;
  grid->OnSetEditText = {&log, &TGridLog::SetEdit};
  form->Show();
  grid->SetFocus();

  // F2 opens the editor over the focused cell with the cell's text.
  D().Key(VK_F2);
  ASSERT_TRUE(grid->GetEditorMode());
  TInplaceEdit* editor = grid->GetInplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->Focused());
  EXPECT_EQ(editor->GetText(), "B1");
  EXPECT_EQ(editor->GetBoundsRect(), grid->CellRect(1, 1));
  // Typing replaces the text; each change reaches the cell as it is typed.
  D().Type("Hi");
  D().RunUntilIdle();
  if (const char* keep = std::getenv("GRIDS_EDIT_SCREENSHOT")) D().SaveWindowPng(form->GetHandle(), keep);
  // The editor shows the text on the window's colour, over the cell.
  TRect cell = grid->CellRect(1, 1);
  TPoint inCell = grid->ClientToScreen(TPoint{cell.right - 4, cell.bottom - 4});
  EXPECT_EQ(D().ScreenPixel(inCell.x, inCell.y), ColorToRGB(clWindow));
  EXPECT_EQ(grid->GetCells(1, 1), "Hi");
  EXPECT_EQ(log.log.back(), "1,1=Hi");
  // Enter closes the editor and keeps the text; the grid has the focus again.
  D().Key(VK_RETURN);
  EXPECT_FALSE(grid->GetEditorMode());
  EXPECT_TRUE(grid->Focused());
  EXPECT_EQ(grid->GetCells(1, 1), "Hi");

  // A character typed on the grid opens the editor with it; Escape puts the old text back.
  D().Key(VK_DOWN);
  D().Type("xyz");
  EXPECT_TRUE(grid->GetEditorMode());
  EXPECT_EQ(grid->GetCells(1, 2), "xyz");
  D().Key(VK_ESCAPE);
  EXPECT_FALSE(grid->GetEditorMode());
  EXPECT_EQ(grid->GetCells(1, 2), "B2");

  // Down in the editor keeps the text and moves to the next row.
  D().Type("q");
  D().Key(VK_DOWN);
  EXPECT_FALSE(grid->GetEditorMode());
  EXPECT_EQ(grid->GetCells(1, 2), "q");
  EXPECT_EQ(grid->GetRow(), 3);
  // A click on the focused cell opens the editor.
  TPoint p = CellCentre(grid, 1, 3);
  D().Click(p.x, p.y);
  EXPECT_TRUE(grid->GetEditorMode());
  EXPECT_EQ(grid->GetInplaceEditor()->GetText(), "B3");
  // A click elsewhere closes it.
  p = CellCentre(grid, 3, 4);
  D().Click(p.x, p.y);
  EXPECT_FALSE(grid->GetEditorMode());
  EXPECT_EQ(grid->GetCol(), 3);
}

TEST_F(GridsTest, AlwaysShownEditorWithTabsAndMasks) {
  TForm* form = NewForm();
  TStringGrid* grid = NewGrid(form, {goEditing, goAlwaysShowEditor, goTabs});
  TGridLog log;
  grid->OnGetEditMask = {&log, &TGridLog::Mask};
  form->Show();
  grid->SetFocus();
  D().RunUntilIdle();
  // The editor shows as soon as the grid has the focus and follows the focused cell.
  ASSERT_TRUE(grid->GetEditorMode());
  TInplaceEdit* editor = grid->GetInplaceEditor();
  EXPECT_TRUE(editor->Focused());
  D().Type("x");
  D().Key(VK_TAB);
  EXPECT_EQ(grid->GetCells(1, 1), "x");
  EXPECT_EQ(grid->GetCol(), 2);
  EXPECT_TRUE(grid->GetEditorMode());
  EXPECT_EQ(editor->GetBoundsRect(), grid->CellRect(2, 1));
  // Column 2 has a two-digit mask: letters are refused.
  EXPECT_EQ(editor->GetEditMask(), "00;0;_");
  editor->SelectAll();
  D().Type("a7b3");
  EXPECT_EQ(grid->GetCells(2, 1), "73");
  // Right at the end of the text goes on to the next cell; Shift+Tab comes back.
  D().Key(VK_RIGHT);
  EXPECT_EQ(grid->GetCol(), 3);
  D().Key(VK_TAB, win::ksShift);
  EXPECT_EQ(grid->GetCol(), 2);
  EXPECT_EQ(editor->GetEditMask(), "00;0;_");
}

TEST_F(GridsTest, RowSizingMovingAndRowSelect) {
  TForm* form = NewForm();
  TStringGrid* grid = NewGrid(form, {goRowSizing, goRowMoving, goRowSelect});
  TGridLog log;
  grid->OnRowMoved = {&log, &TGridLog::Moved};
  form->Show();
  // The line below row 2 in the fixed column, dragged 10 pixels down.
  TRect r = grid->CellRect(0, 2);
  TPoint a = grid->ClientToScreen(TPoint{20, r.bottom});
  D().Drag(POINT{a.x, a.y}, POINT{a.x, a.y + 10});
  EXPECT_EQ(grid->GetRowHeights(2), 34);
  EXPECT_EQ(grid->GetRowHeights(3), 24);
  // The fixed cell of row 4 dragged onto row 1.
  TPoint from = CellCentre(grid, 0, 4), to = CellCentre(grid, 0, 1);
  D().Drag(POINT{from.x, from.y}, POINT{to.x, to.y});
  ASSERT_EQ(log.log.size(), 1u);
  EXPECT_EQ(log.log[0], "moved 4->1");
  EXPECT_EQ(grid->GetCells(3, 1), "D4");
  EXPECT_EQ(grid->GetCells(3, 2), "D1");
  EXPECT_EQ(grid->GetRowHeights(3), 34);
  // With goRowSelect the selection is the whole row and the editor never shows.
  TPoint p = CellCentre(grid, 3, 5);
  D().Click(p.x, p.y);
  EXPECT_EQ(grid->GetSelection(), (TGridRect{1, 5, 5, 5}));
  grid->SetEditorMode(true);
  EXPECT_FALSE(grid->GetEditorMode());
  D().RunUntilIdle();
  TRect c = grid->CellRect(4, 5);
  EXPECT_EQ(D().ClientPixel(grid->GetHandle(), c.left + 3, c.top + 3), ColorToRGB(clHighlight));
}

TEST_F(GridsTest, RowsColumnsAndObjectsAsStrings) {
  TForm* form = NewForm();
  auto* grid = Add<TStringGrid>(form, 10, 10, 300, 200);
  grid->SetColCount(4);
  grid->SetRowCount(3);
  TStrings* row = grid->GetRows(1);
  EXPECT_EQ(row->GetCount(), 4);
  grid->SetCells(0, 1, "head");
  EXPECT_EQ(row->Add("a"), 1);     // the first empty cell
  EXPECT_EQ(row->Add("b"), 2);
  EXPECT_EQ(grid->GetCells(2, 1), "b");
  TObject tag;
  grid->SetObjects(3, 1, &tag);    // a cell with an object is not empty
  EXPECT_EQ(row->Add("c"), -1);
  EXPECT_EQ(row->GetObject(3), &tag);
  TStrings* col = grid->GetCols(2);
  EXPECT_EQ(col->GetCount(), 3);
  EXPECT_EQ(col->Get(1), "b");
  col->Put(2, "z");
  EXPECT_EQ(grid->GetCells(2, 2), "z");
  EXPECT_THROW(row->Delete(0), EInvalidGridOperation);
  row->Clear();
  EXPECT_EQ(grid->GetCells(0, 1), "");
  EXPECT_EQ(grid->GetObjects(3, 1), nullptr);
  // Shrinking the grid keeps the fixed counts below the counts.
  grid->SetColCount(1);
  EXPECT_EQ(grid->GetFixedCols(), 0);
}

TEST_F(GridsTest, RangeSelectionByMouseWithAutoScroll) {
  TForm* form = NewForm();
  TStringGrid* grid = NewGrid(form);
  form->Show();
  TPoint from = CellCentre(grid, 1, 1), to = CellCentre(grid, 3, 2);
  D().Drag(POINT{from.x, from.y}, POINT{to.x, to.y});
  EXPECT_EQ(grid->GetSelection(), (TGridRect{1, 1, 3, 2}));
  EXPECT_EQ(grid->GetGridState(), gsNormal);
  // Shift+click extends from the anchor.
  TPoint p = CellCentre(grid, 2, 4);
  D().Click(p.x, p.y, VK_LBUTTON, win::ksShift);
  EXPECT_EQ(grid->GetSelection(), (TGridRect{1, 1, 2, 4}));

  // Held below the grid, the selection grows one row per 60 ms tick, scrolling the grid.
  p = CellCentre(grid, 2, 2);
  D().MoveTo(p.x, p.y);
  D().ButtonDown();
  EXPECT_EQ(grid->GetGridState(), gsSelecting);
  TPoint below = grid->ClientToScreen(TPoint{100, grid->GetHeight() + 20});
  D().MoveTo(below.x, below.y);
  // The first tick selects the row below the last one that shows, then one row per tick.
  int lastShown = grid->GetTopRow() + grid->GetVisibleRowCount() - 1;
  D().Advance(59);
  EXPECT_EQ(grid->GetRow(), 2);
  D().Advance(1);
  EXPECT_EQ(grid->GetRow(), lastShown + 1);
  D().Advance(300);
  EXPECT_EQ(grid->GetRow(), lastShown + 6);
  EXPECT_EQ(grid->GetTopRow() + grid->GetVisibleRowCount() - 1, lastShown + 6);
  D().ButtonUp();
  EXPECT_EQ(grid->GetGridState(), gsNormal);
  EXPECT_EQ(grid->GetSelection().Top, 2);
  EXPECT_EQ(grid->GetSelection().Bottom, lastShown + 6);
  int row = grid->GetRow();
  D().Advance(600);
  EXPECT_EQ(grid->GetRow(), row);   // the timer stopped with the button
}

TEST_F(GridsTest, ColumnSizingAndMovingByMouse) {
  TForm* form = NewForm();
  TStringGrid* grid = NewGrid(form, {goColSizing, goColMoving});
  TGridLog log;
  grid->OnColumnMoved = {&log, &TGridLog::Moved};
  form->Show();
  // The line right of column 1 in the fixed row, dragged 30 pixels right.
  TRect r = grid->CellRect(1, 0);
  TPoint a = grid->ClientToScreen(TPoint{r.right, 10});
  D().Drag(POINT{a.x, a.y}, POINT{a.x + 30, a.y});
  EXPECT_EQ(grid->GetColWidths(1), 94);
  EXPECT_EQ(grid->GetColWidths(2), 64);
  // Dragging the fixed cell of column 1 onto column 3 moves the column.
  TPoint from = CellCentre(grid, 1, 0), to = CellCentre(grid, 3, 0);
  D().Drag(POINT{from.x, from.y}, POINT{to.x, to.y});
  ASSERT_EQ(log.log.size(), 1u);
  EXPECT_EQ(log.log[0], "moved 1->3");
  EXPECT_EQ(grid->GetCells(3, 5), "B5");
  EXPECT_EQ(grid->GetCells(1, 5), "C5");
  EXPECT_EQ(grid->GetColWidths(3), 94);   // the width moves with the column
}

TEST_F(GridsTest, WhatTheScreenShows) {
  TForm* form = NewForm();
  auto* grid = Add<TDrawGrid>(form, 10, 10, 300, 200);
  TGridLog log;
  grid->OnDrawCell = {&log, &TGridLog::Draw};
  grid->SetOptions(grid->GetOptions() + TGridOptions{goDrawFocusSelected});
  form->Show();
  grid->SetFocus();
  grid->SetSelection(TGridRect{3, 1, 4, 1});
  D().RunUntilIdle();
  std::string png = Root() + "/grid.png";
  ASSERT_TRUE(D().SaveWindowPng(form->GetHandle(), png));
  if (const char* keep = std::getenv("GRIDS_TEST_SCREENSHOT")) D().SaveWindowPng(form->GetHandle(), keep);
  HWND h = grid->GetHandle();
  auto mid = [&](int c, int r) {
    TRect rr = grid->CellRect(c, r);
    return D().ClientPixel(h, (rr.left + rr.right) / 2, (rr.top + rr.bottom) / 2);
  };
  EXPECT_EQ(mid(0, 0), ColorToRGB(clBtnFace));     // fixed
  EXPECT_EQ(mid(2, 2), ColorToRGB(clYellow));      // drawn by OnDrawCell
  EXPECT_EQ(mid(3, 1), ColorToRGB(clHighlight));   // selected
  EXPECT_EQ(mid(4, 1), ColorToRGB(clHighlight));
  EXPECT_EQ(mid(1, 2), ColorToRGB(clWindow));
  TRect c11 = grid->CellRect(1, 1);
  EXPECT_EQ(D().ClientPixel(h, c11.right, c11.top + 5), ColorToRGB(clSilver));   // a grid line
  // Without lines the line's pixels take the cell's colour.
  grid->SetOptions(grid->GetOptions() - TGridOptions{goVertLine});
  D().RunUntilIdle();
  EXPECT_EQ(D().ClientPixel(h, c11.right, c11.top + 5), ColorToRGB(clWindow));
}

}  // namespace
