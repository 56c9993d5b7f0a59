// The "COMBOBOX" class: the drop-down list that never takes activation and closes on a click
// outside, keys, the edit field and the simple style.
#include <algorithm>

#include "CtlTestSupport.h"

namespace ctltest {
namespace {

// Exercises the drop-down list, editable drop-down and simple combo styles with simulated input,
// checking the selection, the dropped state and the exact order of notifications. Most tests start
// from MakeCombo, which leaves a filled, closed combo and an empty record; the codes seen later
// are those since the last clear. A dropped list is a top-level window found by DroppedList, while
// the simple style keeps its list as a child of the combo. Clicks given without a window use
// screen coordinates, taken from GetWindowRect.
constexpr int kCombo = 300;

// The items stay in the order they are added, and the tests rely on their indexes: Red 0, Green 1,
// Blue 2, Cyan 3, Magenta 4, Yellow 5.
class CtlComboTest : public ControlTest {
protected:
  // The height h is that of the combo with its list open, not of the closed field.
  HWND MakeCombo(DWORD kind, int h = 150) {
    HWND c = Child("COMBOBOX", nullptr, kind | WS_VSCROLL | WS_TABSTOP, 20, 20, 160, h, kCombo);
    // A fatal ASSERT_NE cannot be used here, as it returns without a value and this method returns
    // the window.
    EXPECT_NE(c, nullptr);
    for (const char* s : {"Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"})
      SendMessage(c, CB_ADDSTRING, 0, LPARAM(s));
    SetActiveWindow(parent);
    driver.RunUntilIdle();
    // Comes after the activation and the idle run, so notifications from the setup do not show up
    // in a test's expected codes.
    rec.Clear();
    return c;
  }
  // The drop-down list window of a combo: the visible "ComboLBox" tool window.
  static HWND DroppedList() {
    HWND found = nullptr;
    EnumWindows([&](HWND w) {
      if (GetClassName(w) == "ComboLBox" && IsWindowVisible(w))
        found = w;
      // Going on to the end means that the last match would win. The enumeration covers top-level
      // windows only, so the child list of a simple combo is not found here.
      return TRUE;
    });
    return found;
  }
  std::vector<int> Codes() const { return rec.Codes(kCombo); }
};

TEST_F(CtlComboTest, DropDownNeverTakesActivationAndPicksWithTheMouse) {
  HWND c = MakeCombo(CBS_DROPDOWNLIST);
  RECT w;
  GetWindowRect(c, &w);
  EXPECT_LT(w.bottom - w.top, 40);  // the combo is as tall as its field
  EXPECT_FALSE(GetWindowLong(c, GWL_STYLE) & WS_VSCROLL);  // the scroll bar is the list's
  ASSERT_EQ(GetActiveWindow(), parent);
  // Logging starts before the click so that an activation message caused by the drop-down would be
  // caught.
  driver.Log(parent);
  // Click on the arrow button.
  driver.Click(c, w.right - w.left - 8, (w.bottom - w.top) / 2);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  HWND list = DroppedList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(GetActiveWindow(), parent);
  EXPECT_EQ(GetForegroundWindow(), parent);
  EXPECT_TRUE(GetWindowLong(list, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  // The capture belongs to the combo and not to the list, so the next click reaches the combo
  // wherever it lands, on the list or outside it.
  EXPECT_EQ(GetCapture(), c);
  // The parent's caption stayed active: it never got WM_NCACTIVATE(FALSE) or WM_ACTIVATE.
  EXPECT_TRUE(driver.MessageNames(parent, {"WM_ACTIVATE"}).empty());
  EXPECT_TRUE(driver.MessageNames(parent, {"WM_NCACTIVATE"}).empty());
  RECT lr;
  GetWindowRect(list, &lr);
  EXPECT_EQ(lr.top, w.bottom);
  EXPECT_EQ(lr.left, w.left);
  EXPECT_EQ(Codes(), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN}));
  rec.Clear();
  // Click on the third item of the list.
  int h = int(SendMessage(c, CB_GETITEMHEIGHT, 0, 0));
  // One pixel skips the list's border, 2 * h the first two items, and h / 2 reaches the middle of
  // the third. With items 16 high that is 1 + 32 + 8 = 41 below the list's top.
  POINT item{lr.left + 10, lr.top + 1 + 2 * h + h / 2};
  driver.Click(item.x, item.y);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(GetWindowText(c), "Blue");
  EXPECT_EQ(Codes(), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetActiveWindow(), parent);
}

TEST_F(CtlComboTest, ClickOutsideClosesWithoutAChoice) {
  HWND c = MakeCombo(CBS_DROPDOWNLIST);
  // Gives the cancelled drop-down a selection to keep; without it, "unchanged" could not be told
  // from "none".
  SendMessage(c, CB_SETCURSEL, 1, 0);
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  driver.RunUntilIdle();
  ASSERT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  rec.Clear();
  // A click on the parent far from the combo and its list.
  driver.Click(parent, 400, 300);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Codes(), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
  EXPECT_EQ(DroppedList(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(CtlComboTest, TheDroppedListScrollsByItsScrollBar) {
  HWND c = MakeCombo(CBS_DROPDOWNLIST, 120);
  // With the six colours this makes 36 items, far more than a combo 120 high can show, so the list
  // needs its scroll bar.
  for (int i = 0; i < 30; ++i)
    SendMessage(c, CB_ADDSTRING, 0, LPARAM(("More " + std::to_string(i)).c_str()));
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  driver.RunUntilIdle();
  HWND list = DroppedList();
  ASSERT_NE(list, nullptr);
  RECT lr;
  GetWindowRect(list, &lr);
  EXPECT_EQ(SendMessage(c, CB_GETTOPINDEX, 0, 0), 0);
  // A click on the list's lower scroll arrow scrolls it and leaves it open.
  driver.Click(lr.right - 8, lr.bottom - 8);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  EXPECT_EQ(SendMessage(c, CB_GETTOPINDEX, 0, 0), 1);
  EXPECT_EQ(GetCapture(), c);
  EXPECT_EQ(GetActiveWindow(), parent);
  // Then an item click picks as before.
  int h = int(SendMessage(c, CB_GETITEMHEIGHT, 0, 0));
  // The list is scrolled by one, so its first visible row is item 1. Picking 0 here would mean
  // that the scroll position was ignored.
  driver.Click(lr.left + 10, lr.top + 1 + h / 2);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(CtlComboTest, KeysDropMoveAndClose) {
  HWND c = MakeCombo(CBS_DROPDOWNLIST);
  SetFocus(c);
  driver.RunUntilIdle();
  // Drops the focus notification, which would otherwise head the list of codes.
  rec.Clear();
  driver.Key(VK_DOWN);
  // Nothing was selected yet, so the first Down lands on item 0.
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Codes(), (std::vector<int>{CBN_SELCHANGE}));
  rec.Clear();
  driver.Key(VK_F4);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  driver.Key(VK_DOWN);
  driver.Key(VK_DOWN);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  driver.Key(VK_RETURN);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  // Each of the two moves in the open list reports its own change at once; Return only confirms,
  // adding no further CBN_SELCHANGE.
  EXPECT_EQ(Codes(), (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  // Alt+Down drops, Escape closes without a choice; typing a letter selects by prefix.
  rec.Clear();
  driver.Key(VK_DOWN, win::ksAlt);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  driver.Key(VK_ESCAPE);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  EXPECT_EQ(Codes(), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
  driver.Type("y");
  // The match ignores case: "y" finds "Yellow", item 5.
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 5);
  // The extended interface opens the list with Down and ignores F4.
  SendMessage(c, CB_SETEXTENDEDUI, TRUE, 0);
  EXPECT_EQ(SendMessage(c, CB_GETEXTENDEDUI, 0, 0), TRUE);
  driver.Key(VK_F4);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  driver.Key(VK_DOWN);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  // In this mode Down opened the list instead of moving the selection.
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 5);
  driver.Key(VK_ESCAPE);
  SendMessage(c, CB_SETEXTENDEDUI, FALSE, 0);
  // Losing the focus closes an open list.
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  HWND other = Child("BUTTON", "x", BS_PUSHBUTTON, 300, 200, 50, 23, 9);
  SetFocus(other);
  driver.RunUntilIdle();
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  // The list closes first and the loss of focus is reported after it, so this code must be the
  // last one.
  EXPECT_EQ(rec.Codes(kCombo).back(), CBN_KILLFOCUS);
}

TEST_F(CtlComboTest, DropDownHasARealEdit) {
  HWND c = MakeCombo(CBS_DROPDOWN);
  HWND edit = GetWindow(c, GW_CHILD);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(GetClassName(edit) == "EDIT" || GetClassName(edit) == "Edit");
  SetFocus(c);
  driver.RunUntilIdle();
  // The combo passes the focus on to its edit, so code that looks for the focused window finds the
  // child and not the combo.
  EXPECT_EQ(GetFocus(), edit);
  rec.Clear();
  driver.Type("Ma");
  EXPECT_EQ(GetWindowText(c), "Ma");
  // Each typed character gives its own update and change pair, so two characters make four codes.
  EXPECT_EQ(Codes(), (std::vector<int>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}));
  DWORD s = 0, e = 0;
  SendMessage(c, CB_GETEDITSEL, WPARAM(&s), LPARAM(&e));
  EXPECT_EQ(s, 2u);
  EXPECT_EQ(e, 2u);
  // Down starts from the item the text matches.
  driver.Key(VK_DOWN);
  // "Ma" is a prefix of "Magenta", item 4. With no earlier selection Down takes the match itself
  // and does not step past it to 5.
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 4);
  EXPECT_EQ(GetWindowText(c), "Magenta");
  SendMessage(c, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(GetWindowText(c), "Red");
  SendMessage(c, CB_LIMITTEXT, 3, 0);
  // An end of -1 means the end of the text, so all of "Red" is selected. Typing then replaces it;
  // at the limit of 3 nothing could be added without that, and "Purple" stops at "Pur".
  SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(0, WORD(-1)));
  driver.Type("Purple");
  EXPECT_EQ(GetWindowText(c), "Pur");
  // A start of -1 searches from the first item. This search wants the whole string but ignores
  // case, while CB_SELECTSTRING below is content with a prefix.
  EXPECT_EQ(SendMessage(c, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("cyan")), 3);
  EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, WPARAM(-1), LPARAM("Ye")), 5);
  EXPECT_EQ(GetWindowText(c), "Yellow");
  RECT dr;
  SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&dr));
  RECT w;
  GetWindowRect(c, &w);
  EXPECT_EQ(dr.top, w.top);
  // The dropped rectangle runs from the combo's own top and has the full height given at creation,
  // although the closed window is much shorter.
  EXPECT_EQ(dr.bottom - dr.top, 150);
  // The arrow drops the list; the edit keeps the focus.
  driver.Click(c, w.right - w.left - 8, (w.bottom - w.top) / 2);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  EXPECT_EQ(GetFocus(), edit);
  // The open list follows what is typed.
  SendMessage(edit, EM_SETSEL, 0, -1);
  driver.Type("cy");
  // Only the list's selection follows to "Cyan"; the text stays as typed and is not completed. The
  // limit of 3 still holds, and "cy" fits in it.
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(GetWindowText(c), "cy");
  driver.Key(VK_ESCAPE);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
}

TEST_F(CtlComboTest, SimpleComboShowsItsList) {
  HWND c = MakeCombo(CBS_SIMPLE, 120);
  // This list is a child window, so it is looked for among the combo's children and not with
  // DroppedList.
  HWND list = nullptr;
  for (HWND w = GetWindow(c, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (GetClassName(w) == "ComboLBox")
      list = w;
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_CHILD);
  int h = int(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  // Client coordinates of the list: one item down and half of the next, which is the middle of
  // item 1.
  driver.Click(list, 10, h + h / 2);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(GetWindowText(c), "Green");
  std::vector<int> codes = Codes();
  // Only the presence of the change is checked, which leaves the other codes and their order open.
  EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SELCHANGE), codes.end());
  // The request is answered with TRUE, yet the combo never counts as dropped, because its list is
  // always open.
  EXPECT_EQ(SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
}

TEST_F(CtlComboTest, ListAsksTheComboForItsColours) {
  HWND c = MakeCombo(CBS_DROPDOWN);
  HWND fromList = nullptr;
  // Kept both for the spy to pass every message on to, without which the combo would stop working,
  // and for putting back at the end.
  WNDPROC original = GetWindowProc(c);
  WNDPROC spy = MakeWndProc([&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_CTLCOLORLISTBOX)
      fromList = reinterpret_cast<HWND>(lp);
    return CallWindowProc(original, w, m, wp, lp);
  });
  SetWindowProc(c, spy);
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  driver.RunUntilIdle();
  EXPECT_EQ(fromList, DroppedList());
  // Needed beside the comparison above: with no message and no list both sides would be null and
  // equal.
  EXPECT_NE(fromList, nullptr);
  SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
  // The window must stop using the spy before the spy is freed, and the spy also refers to local
  // variables of this test.
  SetWindowProc(c, original);
  FreeWndProc(spy);
}

TEST_F(CtlComboTest, FieldHeightAndDroppedWidth) {
  HWND c = MakeCombo(CBS_DROPDOWNLIST);
  // The index -1 means the field itself and not an item of the list.
  EXPECT_EQ(SendMessage(c, CB_SETITEMHEIGHT, WPARAM(-1), 30), CB_OKAY);
  EXPECT_EQ(SendMessage(c, CB_GETITEMHEIGHT, WPARAM(-1), 0), 30);
  RECT w;
  GetWindowRect(c, &w);
  // The closed combo is 8 taller than its field: 30 + 8 = 38.
  EXPECT_EQ(w.bottom - w.top, 38);
  // Resizing asks for the dropped height; the combo stays as tall as its field.
  MoveWindow(c, 20, 20, 160, 238, TRUE);
  GetWindowRect(c, &w);
  EXPECT_EQ(w.bottom - w.top, 38);
  RECT dr;
  SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&dr));
  EXPECT_EQ(dr.bottom - dr.top, 238);
  EXPECT_EQ(SendMessage(c, CB_SETDROPPEDWIDTH, 300, 0), 300);
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  driver.RunUntilIdle();
  HWND list = DroppedList();
  ASSERT_NE(list, nullptr);
  RECT lr;
  GetWindowRect(list, &lr);
  // The list takes the width set for it, although the combo is only 160 wide.
  EXPECT_EQ(lr.right - lr.left, 300);
  EXPECT_EQ(lr.top, w.bottom);
  SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ(DroppedList(), nullptr);
}

TEST_F(CtlComboTest, OwnerDrawComboDrawsItsField) {
  // Has to be set before the combo exists, because the parent is asked for the item height while
  // the combo is being created.
  rec.measureHeight = 18;
  HWND c = Child("COMBOBOX", nullptr, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL, 20, 20, 160, 150, kCombo);
  ASSERT_NE(c, nullptr);
  EXPECT_GT(rec.measures, 0);
  EXPECT_EQ(SendMessage(c, CB_GETITEMHEIGHT, 0, 0), 18);
  // Without CBS_HASSTRINGS an owner-drawn combo keeps the value itself as the item's data and does
  // not read it as a pointer to text, so 7 comes back in the draw request.
  SendMessage(c, CB_ADDSTRING, 0, LPARAM(7));
  SendMessage(c, CB_SETCURSEL, 0, 0);
  rec.Clear();
  InvalidateRect(c, nullptr, TRUE);
  driver.RunUntilIdle();
  ASSERT_FALSE(rec.draws.empty());
  EXPECT_EQ(rec.draws.back().CtlType, UINT(ODT_COMBOBOX));
  // Marks a draw of the closed field and not of a row in the list, which was never dropped here.
  EXPECT_TRUE(rec.draws.back().itemState & ODS_COMBOBOXEDIT);
  EXPECT_EQ(rec.draws.back().itemData, 7u);
  EXPECT_EQ(rec.draws.back().hwndItem, c);
}

}  // namespace
}  // namespace ctltest
