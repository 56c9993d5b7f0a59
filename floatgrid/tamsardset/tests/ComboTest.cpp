// The grid combo as a person uses it: keystroke scripts in the incremental styles, completion,
// a new text offered to the application on leaving, the drop-down's placement, picking with
// the mouse, and the hidden column's width.
#include "TamsardFixture.h"

#include <vcl/Grids.h>

namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST_F(TamsardTest, IncrementalSearchDropsCharactersNoRowHas) {
  TForm* form = NewForm();
  TTamsard* c = NewCombo(form, TTamsardStyle::csIncSearch, {{"2", "AD"}, {"1", "AC"}});
  Focus(form, c);
  D().Type("AB");
  // 'AC' is the first row not before 'AB'; the mismatch is at the typed 'B'.
  EXPECT_EQ(c->GetText(), "AC");
  EXPECT_EQ(c->GetSearchValue(), "A");
  EXPECT_TRUE(c->GetIsSorted());
  EXPECT_TRUE(c->GetListVisible());
  EXPECT_EQ(c->GetSelStart(), 1);
  // A further character no row continues with is dropped as well.
  D().Type("C");
  EXPECT_EQ(c->GetText(), "AC");
  EXPECT_EQ(c->GetSearchValue(), "AC");
  // Backspace takes the last search character; from empty once more the first row shows.
  D().Type("\b");
  EXPECT_EQ(c->GetSearchValue(), "A");
  D().Type("\b");
  EXPECT_EQ(c->GetSearchValue(), "");
  D().Type("\b");
  EXPECT_EQ(c->GetSearchValue(), "");
  EXPECT_EQ(c->GetList()->GetRow(), 0);
  EXPECT_EQ(c->GetText(), "");
}

TEST_F(TamsardTest, IncSearchEditCompletesAndRestoresTheTypedText) {
  TForm* form = NewForm();
  TTamsard* c = NewCombo(form, TTamsardStyle::csIncSrchEdit,
                         {{"B", "Berlin"}, {"HH", "Hamburg"}, {"M", "Munich"}, {"BN", "Bonn"}});
  Focus(form, c);
  D().Type("ber");
  EXPECT_EQ(c->GetText(), "Berlin");
  EXPECT_EQ(c->GetSelText(), "lin");
  EXPECT_EQ(c->GetSearchValue(), "Ber");  // the first letter came from the completed row
  // A character that leaves no matching row restores the typed text and the caret.
  D().Type("x");
  EXPECT_EQ(c->GetText(), "Berx");
  EXPECT_EQ(c->GetSelStart(), 4);
  EXPECT_EQ(c->GetSelLength(), 0);
}

TEST_F(TamsardTest, LeavingWithANewTextAsksTheApplication) {
  TForm* form = NewForm();
  TTamsard* c = NewCombo(form, TTamsardStyle::csIncSrchEdit, {{"B", "Berlin"}, {"M", "Munich"}});
  auto* other = new TEdit(form);
  other->SetParent(form);
  other->SetBounds(20, 80, 100, 24);
  c->OnNewLookupRec = {&log_, &TTamsardLog::NewLookup};
  c->SetText("Munich");
  Focus(form, c);
  c->SelectAll();
  D().Type("Zug");
  other->SetFocus();
  D().RunUntilIdle();
  EXPECT_EQ(log_.newLookups, 1);
  // Cancelled: back to the text at entry.
  EXPECT_EQ(c->GetText(), "Munich");
  // Accepted: the text stays.
  log_.cancel = false;
  c->SetFocus();
  D().RunUntilIdle();
  c->SelectAll();
  D().Type("Zug");
  other->SetFocus();
  D().RunUntilIdle();
  EXPECT_EQ(log_.newLookups, 2);
  EXPECT_EQ(c->GetText(), "Zug");
}

TEST_F(TamsardTest, PlacementTable) {
  using A = TTamsardAlign;
  using T = TTamsardTop;
  struct Case {
    const char* what;
    TPoint p;
    int w, h;
    A align;
    T top;
    TRect expected;
  };
  // Combo 180 x 24 on a 1024 x 768 screen.
  const Case cases[] = {
      {"below, right-aligned", {100, 100}, 250, 120, A::Right, T::Below, {30, 123, 280, 243}},
      {"below, left-aligned", {100, 100}, 250, 120, A::Left, T::Below, {100, 123, 350, 243}},
      {"bottom edge: above", {100, 700}, 250, 120, A::Left, T::Below, {100, 581, 350, 701}},
      {"above", {100, 300}, 250, 120, A::Left, T::Above, {100, 181, 350, 301}},
      {"above past the top: below", {100, 50}, 250, 120, A::Left, T::Above, {100, 73, 350, 193}},
      {"left edge: left-aligned", {10, 100}, 250, 120, A::Right, T::Below, {10, 123, 260, 243}},
      {"right edge: right-aligned, inside the screen", {900, 100}, 250, 120, A::Left, T::Below,
       {774, 123, 1024, 243}},
      {"flush with the right edge: ends on it, not 2 past", {846, 100}, 250, 120, A::Right, T::Below,
       {774, 123, 1024, 243}},
      {"wider than the screen: from its left edge", {100, 100}, 1100, 120, A::Left, T::Below,
       {0, 123, 1100, 243}},
      {"tall list with no room either way stays below", {100, 400}, 250, 600, A::Left, T::Below,
       {100, 423, 350, 1023}},
  };
  for (const auto& c : cases) {
    TRect r = TTamsard::PlaceList(c.p, 180, 24, c.w, c.h, 1024, 768, c.align, c.top);
    EXPECT_EQ(r.left, c.expected.left) << c.what;
    EXPECT_EQ(r.top, c.expected.top) << c.what;
    EXPECT_EQ(r.right, c.expected.right) << c.what;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
  }
}

TEST_F(TamsardTest, TheListIsADesktopToolWindowThatNeverTakesTheFocus) {
  TForm* form = NewForm(100, 100, 300, 200);
  TTamsard* c = NewCombo(form, TTamsardStyle::csDropDownList,
                         {{"1", "one"}, {"2", "two"}, {"3", "three"}, {"4", "four"}});
  Focus(form, c);
  c->DropDown();
  D().RunUntilIdle();
  TPopupGrid* list = c->GetList();
  ASSERT_TRUE(list->GetVisible());
  HWND lh = list->GetHandle();
  EXPECT_EQ(::GetParent(lh), GetDesktopWindow());
  EXPECT_TRUE(GetWindowLong(lh, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_EQ(::GetFocus(), c->GetHandle());
  RECT lr;
  GetWindowRect(lh, &lr);
  TPoint origin = c->ClientToScreen(TPoint{0, 0});
  EXPECT_EQ(lr.top, origin.y + c->GetHeight() - 1);
  EXPECT_EQ(lr.right, origin.x + c->GetWidth());
  // Each row with the line width its grid keeps after it (see TheOpenListShowsItsCountOfWholeRows).
  EXPECT_EQ(lr.bottom - lr.top, (c->GetDefaultRowHeight() + list->GetGridLineWidth()) * 4 + 4);
  EXPECT_EQ(log_.dropDowns, 1);
  // Clicking a row picks it and closes the list; the focus never left the combo.
  RECT cr;
  GetClientRect(lh, &cr);
  TRect cell = list->CellRect(0, 2);
  D().Click(lh, cell.left + 5, cell.top + 3);
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(c->GetText(), "three");
  EXPECT_EQ(::GetFocus(), c->GetHandle());
  ASSERT_FALSE(log_.recChanges.empty());
  EXPECT_FALSE(log_.recChanges.back());
  // Dragging from the combo into the list and releasing picks the row under the pointer.
  TPoint from = c->ClientToScreen(TPoint{40, 10});
  D().ButtonDown();
  D().MoveTo(from.x, from.y);
  D().ButtonUp();
  D().MoveTo(from.x, from.y);
  D().ButtonDown();
  ASSERT_TRUE(c->GetListVisible());
  cell = list->CellRect(0, 1);
  POINT to = D().ScreenPoint(lh, cell.left + 5, cell.top + 3);
  D().MoveTo(to.x, to.y);
  D().ButtonUp();
  D().RunUntilIdle();
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(c->GetText(), "two");
}

TEST_F(TamsardTest, CountZeroGivesOneRowAndNarrowCombosNeverOpen) {
  TForm* form = NewForm();
  TTamsard* c = NewCombo(form, TTamsardStyle::csDropDownList, {{"1", "one"}, {"2", "two"}});
  c->SetDropDownCount(0);
  Focus(form, c);
  c->DropDown();
  D().RunUntilIdle();
  ASSERT_TRUE(c->GetListVisible());
  RECT lr;
  GetWindowRect(c->GetList()->GetHandle(), &lr);
  EXPECT_EQ(lr.bottom - lr.top, c->GetDefaultRowHeight() + 4 + 1);
  c->CloseUp();
  c->SetWidth(20);
  c->DropDown();
  EXPECT_FALSE(c->GetListVisible());
  c->SetWidth(21);
  c->DropDown();
  EXPECT_TRUE(c->GetListVisible());
}

TEST_F(TamsardTest, HiddenColumnWidthIsRefusedWithAMessage) {
  TForm* form = NewForm();
  TTamsard* c = NewCombo(form, TTamsardStyle::csDropDown, {{"1", "one"}});
  const int before = c->GetList()->GetColWidths(0);
  c->SetColWidths(0, 50);
  EXPECT_EQ(dialogs_, (std::vector<std::string>{"Can not assign a width to column 0 which is invisible"}));
  EXPECT_EQ(c->GetList()->GetColWidths(0), before);
  EXPECT_EQ(c->GetColWidths(0), 0);
}

TEST_F(TamsardTest, WithoutTheButtonTheTextTakesTheWholeWidth) {
  TForm* form = NewForm();
  TTamsard* c = NewCombo(form, TTamsardStyle::csDropDown, {{"1", "one"}});
  Focus(form, c);
  RECT r;
  SendMessage(c->GetHandle(), EM_GETRECT, 0, LPARAM(&r));
  EXPECT_LT(r.right, c->GetClientWidth());
  c->SetShowSpeedButton(false);
  EXPECT_EQ(c->GetButton(), nullptr);
  SendMessage(c->GetHandle(), EM_GETRECT, 0, LPARAM(&r));
  EXPECT_EQ(r.right, c->GetClientWidth());
  c->SetShowSpeedButton(true);
  EXPECT_NE(c->GetButton(), nullptr);
  EXPECT_NE(c->GetButton()->GetGlyph(), nullptr);
}

// OnChange hears every change of the text, whoever makes it: a pick in the list, a display
// text or value set by the program, typing; setting the text it already shows is no change.
TEST_F(TamsardTest, OnChangeHearsEveryChangeOfTheText) {
  for (TTamsardStyle style : {TTamsardStyle::csDropDown, TTamsardStyle::csDropDownList, TTamsardStyle::csIncSearch,
                              TTamsardStyle::csIncSrchEdit}) {
    SCOPED_TRACE(int(style));
    TForm* form = NewForm();
    TTamsard* c = NewCombo(form, style, {{"1", "one"}, {"2", "two"}, {"3", "three"}});
    c->OnChange = {&log_, &TTamsardLog::Change};
    Focus(form, c);
    log_.changes.clear();
    c->DropDown();
    D().RunUntilIdle();
    TPopupGrid* list = c->GetList();
    ASSERT_TRUE(c->GetListVisible());
    const int row = [&] {
      for (int r = 0; r < list->GetRowCount(); ++r)
        if (list->GetCells(1, r) == "two") return r;
      return -1;
    }();
    const TRect cell = list->CellRect(0, row);
    D().Click(list->GetHandle(), cell.left + 5, cell.top + 3);
    ASSERT_FALSE(c->GetListVisible());
    ASSERT_EQ(c->GetText(), "two");
    EXPECT_EQ(log_.changes, (std::vector<std::string>{"two"}));
    log_.changes.clear();
    c->SetDisplayValue("three");
    EXPECT_EQ(log_.changes, (std::vector<std::string>{"three"}));
    log_.changes.clear();
    c->SetValue("one");
    EXPECT_EQ(log_.changes, (std::vector<std::string>{"one"}));
    log_.changes.clear();
    c->SetDisplayValue("one");
    EXPECT_TRUE(log_.changes.empty());
    form->Free();
    D().RunUntilIdle();
  }
}

// The open list shows DropDownCount whole rows (fewer when the list has fewer), with or
// without row lines, and with the list scrolled to its last row no blank band below it.
TEST_F(TamsardTest, TheOpenListShowsItsCountOfWholeRows) {
  struct Case {
    int count, rows, rowHeight, lineWidth;
    bool rowLines;
  };
  const Case cases[] = {{8, 40, 24, 1, false}, {8, 40, 24, 1, true}, {3, 40, 24, 1, false}, {8, 5, 24, 1, false},
                        {0, 40, 24, 1, false}, {6, 40, 18, 2, false}, {6, 40, 18, 2, true}, {12, 40, 16, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE("count " + std::to_string(k.count) + ", rows " + std::to_string(k.rows) + ", height " +
                 std::to_string(k.rowHeight) + ", line " + std::to_string(k.lineWidth) + (k.rowLines ? ", row lines" : ""));
    TForm* form = NewForm();
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < k.rows; ++i) rows.push_back({std::to_string(i), "Row " + std::to_string(100 + i)});
    TTamsard* c = NewCombo(form, TTamsardStyle::csDropDownList, rows);
    c->SetDropDownCount(k.count);
    c->SetDefaultRowHeight(k.rowHeight);
    c->GetList()->SetGridLineWidth(k.lineWidth);
    if (k.rowLines) c->SetOptions(TStringGridPOptionss{loThumbTracking, loRowLines});
    Focus(form, c);
    c->DropDown();
    D().RunUntilIdle();
    TPopupGrid* list = c->GetList();
    ASSERT_TRUE(c->GetListVisible());
    const int shown = k.count == 0 ? 1 : std::min(k.count, k.rows);
    EXPECT_EQ(list->GetVisibleRowCount(), shown);
    // Scrolled to the last row, the rows still fill the list.
    list->SetRow(k.rows - 1);
    D().RunUntilIdle();
    EXPECT_EQ(list->GetTopRow(), k.rows - shown);
    c->CloseUp();
    form->Free();
    D().RunUntilIdle();
  }
}

}  // namespace

namespace {
// Whether a window shows its scroll bar (a range whose maximum is not 100 and whose ends differ).
bool ShowsBar(HWND h, int bar) {
  int mn = 0, mx = 0;
  GetScrollRange(h, bar, &mn, &mx);
  return mx != 100 && mn != mx;
}

// The list opened with the combo in each corner of the screen and in a grid cell at each edge,
// on a 1024 x 768 and a 640 x 480 screen: inside the screen, and sized to its columns (no
// horizontal scroll bar, every column's right edge inside the client area).
TEST_F(TamsardTest, TheListOpensInsideTheScreenSizedToItsColumns) {
  enum Place { TopLeft, TopRight, BottomLeft, BottomRight, GridLeft, GridRight, GridTop, GridBottom };
  static const char* names[] = {"top left", "top right", "bottom left", "bottom right",
                                "grid cell at the left edge", "grid cell at the right edge",
                                "grid cell at the top edge", "grid cell at the bottom edge"};
  for (POINT screen : {POINT{1024, 768}, POINT{640, 480}}) {
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    driver_.reset();
    driver_ = std::make_unique<win::TestDriver>(screen.x, screen.y);
    Application->Initialize();
    for (int p = TopLeft; p <= GridBottom; ++p) {
      SCOPED_TRACE(std::string(names[p]) + ", " + std::to_string(screen.x) + "x" + std::to_string(screen.y));
      const bool right = p == TopRight || p == BottomRight || p == GridRight;
      const bool bottom = p == BottomLeft || p == BottomRight || p == GridBottom;
      const int w = 360, h = 200;
      TForm* form = NewForm(right ? screen.x - w : 0, bottom ? screen.y - h : 0, w, h);
      TTamsard* combo = NewCombo(form, TTamsardStyle::csIncSrchEdit,
                                 {{"SE", "Sweden", "Stockholm"}, {"DE", "Germany", "Berlin"},
                                  {"FR", "France", "Paris"}, {"IE", "Ireland", "Dublin"},
                                  {"CZ", "Czechia", "Prague"}, {"IS", "Iceland", "Reykjav\xEDk"},
                                  {"NO", "Norway", "Oslo"}, {"FI", "Finland", "Helsinki"},
                                  {"DK", "Denmark", "Copenhagen"}, {"NL", "Netherlands", "Amsterdam"}});
      const TRect client = form->GetClientRect();
      if (p >= GridLeft) {
        auto* grid = new TStringGrid(form);
        grid->SetParent(form);
        grid->SetAlign(alClient);
        grid->SetColCount(4);
        grid->SetRowCount(6);
        grid->SetDefaultColWidth(80);  // every cell inside the form
        const TRect cell = grid->CellRect(right ? 3 : 1, bottom ? 5 : 1);
        combo->SetParent(grid);
        combo->SetBounds(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top);
      } else {
        combo->SetBounds(right ? client.right - combo->GetWidth() - 2 : 2,
                         bottom ? client.bottom - combo->GetHeight() - 2 : 2, combo->GetWidth(), combo->GetHeight());
      }
      Focus(form, combo);
      combo->DropDown();
      D().RunUntilIdle();
      TPopupGrid* list = combo->GetList();
      ASSERT_TRUE(list->GetVisible());
      RECT r{}, c{};
      GetWindowRect(list->GetHandle(), &r);
      GetClientRect(list->GetHandle(), &c);
      EXPECT_GE(r.left, 0) << r.left << ".." << r.right;
      EXPECT_LE(r.right, screen.x) << r.left << ".." << r.right;
      EXPECT_GE(r.top, 0) << r.top << ".." << r.bottom;
      EXPECT_LE(r.bottom, screen.y) << r.top << ".." << r.bottom;
      EXPECT_FALSE(ShowsBar(list->GetHandle(), SB_HORZ)) << "client " << c.right << ", data " << list->GetDataWidth();
      int columns = 0;
      for (int i = 0; i < list->GetColCount(); ++i) columns += list->GetColWidths(i) + list->GetGridLineWidth();
      EXPECT_LE(columns, c.right);
      combo->CloseUp();
      form->Free();
      D().RunUntilIdle();
    }
  }
}
}  // namespace

namespace {

// On a form with a default and a cancel button, Enter and Escape go to the combo first: with
// its list open they close the list and the buttons stay untouched; with it closed Escape puts
// the entry text back, still in the combo.
TEST_F(TamsardTest, EnterAndEscapeReachTheComboBeforeTheFormsButtons) {
  struct Case {
    const char* name;
    bool open;
    Word key;
  };
  const Case cases[] = {
      {"list open, Enter closes it", true, VK_RETURN},
      {"list open, Escape closes it", true, VK_ESCAPE},
      {"list closed, Escape puts the entry text back", false, VK_ESCAPE},
  };
  TForm* form = NewForm();
  TTamsard* c = NewCombo(form, TTamsardStyle::csIncSearch, {{"2", "AD"}, {"1", "AC"}});
  auto button = [form](const char* caption, int left, TModalResult result) {
    auto* b = new TButton(form);
    b->SetParent(form);
    b->SetBounds(left, 200, 80, 26);
    b->SetCaption(caption);
    b->SetModalResult(result);
    return b;
  };
  button("OK", 10, mrOk)->SetDefault(true);
  button("Cancel", 100, mrCancel)->SetCancel(true);
  Focus(form, c);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    form->SetModalResult(mrNone);
    if (k.open) {
      D().Key(VK_DOWN);
      ASSERT_TRUE(c->GetListVisible());
    }
    D().Key(k.key);
    D().RunUntilIdle();
    EXPECT_EQ(form->GetModalResult(), mrNone);
    EXPECT_FALSE(c->GetListVisible());
    EXPECT_TRUE(c->Focused());
  }
}

}  // namespace
