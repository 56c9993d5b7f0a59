// The grid's messages as the grid source handles them: keys, characters, clicks, sideways
// scrolling, leaving the grid, the erase message and the floaters' callbacks.
#include "GridFloatFixture.h"

#include <vcl/StdCtrls.h>

namespace {

class TGridMessageLog : public TObject {
public:
  struct Entry {
    TObject* sender;
    UINT msg;
    LRESULT result;
    std::string who;
  };
  std::vector<Entry> entries;
  std::string who;
  void Record(TObject* sender, TMessage& message) { entries.push_back({sender, message.Msg, message.Result, who}); }
  bool Saw(UINT msg) const {
    for (const Entry& e : entries)
      if (e.msg == msg) return true;
    return false;
  }
};

TEST_F(GridFloatTest, RowKeysHideTheControlAndTheNextPaintRefreshesIt) {
  ShowForm();
  TMessageTap tap(grid_->GetHandle());
  TFloatProbe* probe = NewProbe("City", swAlways);
  probe->GetGridParent()->Attach();
  SelectField("City");
  grid_->SetFocus();
  D().RunUntilIdle();
  ASSERT_TRUE(probe->Focused());
  ASSERT_TRUE(probe->GetVisible());

  bool visibleWhenGridMoved = true;
  tap.onMessage = [&](UINT msg, WPARAM key) {
    if (msg == WM_KEYDOWN && key == VK_DOWN) visibleWhenGridMoved = probe->GetVisible();
  };
  // The control hands Down to the grid, as grid-aware controls do.
  grid_->SetFocus();
  SendMessage(grid_->GetHandle(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_FALSE(visibleWhenGridMoved);
  EXPECT_EQ(table_->FieldByName("Code")->GetAsString(), "C02");
  EXPECT_TRUE(Source()->GetRefreshPending());
  const int refreshes = probe->refreshes;
  D().RunUntilIdle();
  EXPECT_FALSE(Source()->GetRefreshPending());
  EXPECT_TRUE(probe->GetVisible());
  EXPECT_GT(probe->refreshes, refreshes);
  const TRect cell = grid_->CellRect(3, 2);
  EXPECT_EQ(probe->GetTop(), cell.top);
  EXPECT_EQ(probe->GetText(), "City 2");

  // Sideways keys hide too but ask for no refresh.
  SendMessage(grid_->GetHandle(), WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_FALSE(Source()->GetRefreshPending());
  // Other keys pass straight on.
  D().RunUntilIdle();
  tap.seen.clear();
  SendMessage(grid_->GetHandle(), WM_KEYDOWN, 'A', 0);
  EXPECT_TRUE(tap.Saw(WM_KEYDOWN));
  EXPECT_FALSE(Source()->GetRefreshPending());
}

TEST_F(GridFloatTest, TypedCharactersGoToTheControlOfTheSelectedColumn) {
  ShowForm();
  TMessageTap tap(grid_->GetHandle());
  TFloatProbe* probe = NewProbe("City", swCellFocused);
  TFloatProbe* other = NewProbe("Name", swCellFocused);
  probe->GetGridParent()->Attach();
  other->GetGridParent()->Attach();
  SelectField("City");
  grid_->SetFocus();
  D().RunUntilIdle();
  ASSERT_TRUE(grid_->Focused());

  // Tab and Escape stay with the grid.
  SendMessage(grid_->GetHandle(), WM_CHAR, VK_TAB, 0);
  SendMessage(grid_->GetHandle(), WM_CHAR, VK_ESCAPE, 0);
  EXPECT_EQ(probe->typed, "");
  EXPECT_TRUE(grid_->Focused());
  EXPECT_EQ(std::count(tap.seen.begin(), tap.seen.end(), UINT(WM_CHAR)), 2);

  tap.seen.clear();
  D().Char('x');
  EXPECT_EQ(probe->typed, "x");
  EXPECT_EQ(other->typed, "");
  EXPECT_TRUE(probe->Focused());
  EXPECT_TRUE(probe->GetVisible());
  EXPECT_EQ(probe->GetBoundsRect(), grid_->CellRect(3, grid_->GetRow()));
  EXPECT_TRUE(tap.Saw(WM_CHAR));  // the grid has it too
}

TEST_F(GridFloatTest, F2FloatsEveryControlOfTheSelectedField) {
  ShowForm();
  TFloatProbe* first = NewProbe("City", swCellFocused);
  TFloatProbe* second = NewProbe("city", swCellFocused);
  first->GetGridParent()->Attach();
  second->GetGridParent()->Attach();
  SelectField("City");
  grid_->SetFocus();
  D().RunUntilIdle();
  SendMessage(grid_->GetHandle(), WM_KEYDOWN, VK_F2, 0);
  // Both were floated with the focus; the last one keeps it.
  EXPECT_TRUE(first->GetVisible());
  EXPECT_TRUE(second->GetVisible());
  EXPECT_TRUE(second->Focused());
}

TEST_F(GridFloatTest, ClicksNeverOpenTheGridsEditorUnderAFloatingControl) {
  ShowForm();
  TMessageTap tap(grid_->GetHandle());
  TFloatProbe* probe = NewProbe("Name", swCellFocused);
  probe->GetGridParent()->Attach();
  SelectField("Name");
  grid_->SetFocus();
  D().RunUntilIdle();
  ASSERT_TRUE(GridOptions().Contains(goEditing));
  ASSERT_TRUE(probe->GetVisible());

  // A click on the title row hides nothing.
  const TRect title = grid_->CellRect(4, 0);
  D().Click(grid_->GetHandle(), title.left + 5, title.top + 5);
  EXPECT_TRUE(probe->GetVisible());

  // A click on a data row hides the control before the grid moves, without the grid's
  // editing option; the option is back afterwards.
  bool visibleAtClick = true, editingAtClick = true;
  tap.onMessage = [&](UINT msg, WPARAM) {
    if (msg != WM_LBUTTONDOWN) return;
    visibleAtClick = probe->GetVisible();
    editingAtClick = GridOptions().Contains(goEditing);
  };
  const TRect target = grid_->CellRect(2, 3);
  D().Click(grid_->GetHandle(), target.left + 5, target.top + 5);
  EXPECT_FALSE(visibleAtClick);
  EXPECT_FALSE(editingAtClick);
  EXPECT_TRUE(GridOptions().Contains(goEditing));
  EXPECT_EQ(table_->FieldByName("Code")->GetAsString(), "C03");
  // Clicking the current cell again would open the grid's editor; while the grid is taken
  // over it does not, in any column.
  const TRect amount = grid_->CellRect(4, grid_->GetRow());
  D().Click(grid_->GetHandle(), amount.left + 5, amount.top + 5);
  D().Click(grid_->GetHandle(), amount.left + 5, amount.top + 5);
  EXPECT_TRUE(grid_->Focused());
  EXPECT_FALSE(grid_->GetEditorMode());
  EXPECT_TRUE(GridOptions().Contains(goEditing));

  // The grid's editor, open in the control's column, closes at the next mouse message.
  SelectField("Name");
  grid_->SetFocus();
  grid_->SetEditorMode(true);
  ASSERT_TRUE(grid_->GetEditorMode());
  SendMessage(grid_->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(grid_->GetEditorMode());
}

TEST_F(GridFloatTest, ScrollingSidewaysHidesTheControlsWhoseCellLeft) {
  grid_->SetWidth(200);
  ShowForm();
  TMessageTap tap(grid_->GetHandle());
  TFloatProbe* probe = NewProbe("Code", swCellFocused);
  probe->GetGridParent()->Attach();
  SelectField("Code");
  grid_->SetFocus();
  D().RunUntilIdle();
  ASSERT_TRUE(probe->GetVisible());
  bool visibleAtScroll = true;
  tap.onMessage = [&](UINT msg, WPARAM) {
    if (msg == WM_HSCROLL) visibleAtScroll = probe->GetVisible();
  };
  SendMessage(grid_->GetHandle(), WM_HSCROLL, SB_LINERIGHT, 0);
  SendMessage(grid_->GetHandle(), WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_FALSE(visibleAtScroll);
  ASSERT_GT(grid_->GetLeftCol(), 1);
  EXPECT_FALSE(probe->GetVisible());
  D().RunUntilIdle();
  EXPECT_FALSE(probe->GetVisible());
  // Back: the cell is on screen again and the control returns with the repaint.
  grid_->SetLeftCol(1);
  D().RunUntilIdle();
  EXPECT_TRUE(probe->GetVisible());
}

TEST_F(GridFloatTest, LeavingTheGridHidesTheControls) {
  auto* edit = Add<TEdit>(form_, 200, 330, 100, 21);
  ShowForm();
  TFloatProbe* probe = NewProbe("City", swCellFocused);
  probe->GetGridParent()->Attach();
  SelectField("City");
  grid_->SetFocus();
  D().RunUntilIdle();
  ASSERT_TRUE(probe->GetVisible());
  edit->SetFocus();
  D().RunUntilIdle();
  EXPECT_FALSE(probe->GetVisible());
  // Back in the grid, it shows again.
  grid_->SetFocus();
  D().RunUntilIdle();
  EXPECT_TRUE(probe->GetVisible());
}

TEST_F(GridFloatTest, FloatersSeeEveryMessageAfterItsHandling) {
  ShowForm();
  TMessageTap tap(grid_->GetHandle());
  TFloatProbe* a = NewProbe("City", swCellFocused);
  TFloatProbe* b = NewProbe("Name", swCellFocused);
  a->GetGridParent()->Attach();
  b->GetGridParent()->Attach();
  TGridMessageLog logA, logB;
  logA.who = "a";
  logB.who = "b";
  FloaterOf(a)->OnGridMessage = TGridMessage(&logA, &TGridMessageLog::Record);
  FloaterOf(b)->OnGridMessage = TGridMessage(&logB, &TGridMessageLog::Record);

  HDC dc = GetDC(grid_->GetHandle());
  tap.seen.clear();
  LRESULT erased = SendMessage(grid_->GetHandle(), WM_ERASEBKGND, WPARAM(dc), 0);
  ReleaseDC(grid_->GetHandle(), dc);
  EXPECT_EQ(erased, 0);
  EXPECT_FALSE(tap.Saw(WM_ERASEBKGND));  // never reaches the grid
  ASSERT_TRUE(logA.Saw(WM_ERASEBKGND));
  ASSERT_TRUE(logB.Saw(WM_ERASEBKGND));
  EXPECT_EQ(logA.entries.back().sender, Source());
  EXPECT_EQ(logA.entries.back().result, 0);

  // Results are set before the callbacks see the message.
  logA.entries.clear();
  const LRESULT code = SendMessage(grid_->GetHandle(), WM_GETDLGCODE, 0, 0);
  ASSERT_FALSE(logA.entries.empty());
  EXPECT_EQ(logA.entries.back().msg, UINT(WM_GETDLGCODE));
  EXPECT_EQ(logA.entries.back().result, code);
  EXPECT_NE(code, 0);

  // A callback may drop its own floater.
  logA.entries.clear();
  struct TDropper : TObject {
    TFloatProbe* probe;
    void Drop(TObject*, TMessage&) { probe->GetGridParent()->Detach(); }
  } dropper;
  dropper.probe = a;
  FloaterOf(a)->OnGridMessage = TGridMessage(&dropper, &TDropper::Drop);
  SendMessage(grid_->GetHandle(), WM_GETDLGCODE, 0, 0);
  EXPECT_EQ(FloaterOf(a), nullptr);
  EXPECT_TRUE(logB.Saw(WM_GETDLGCODE));
  FloaterOf(b)->OnGridMessage = nullptr;  // the log goes before the form
}

}  // namespace
