// The "BUTTON", "STATIC" and "SCROLLBAR" classes.
#include <algorithm>

#include "CtlTestSupport.h"

namespace ctltest {
namespace {

// Drives real button, static and scroll bar controls with simulated mouse and keyboard input, then
// compares the state each reports by message with what its parent was told. The parent's side
// gathers in rec: command codes by control id, owner-draw requests and scroll messages. Nothing
// leaves that record until rec.Clear(), so an expected list covers everything since the last
// clear, and the place of a clear matters. Some checks read pixels instead, and these need the
// painting to be done first.
class CtlButtonTest : public ControlTest {};

TEST_F(CtlButtonTest, AutoRadioButtonsClearTheirGroupOnly) {
  HWND a = Child("BUTTON", "A", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 10, 80, 20, 11);
  HWND b = Child("BUTTON", "B", BS_AUTORADIOBUTTON, 10, 30, 80, 20, 12);
  HWND c = Child("BUTTON", "C", BS_AUTORADIOBUTTON, 10, 50, 80, 20, 13);
  HWND x = Child("BUTTON", "X", BS_AUTORADIOBUTTON | WS_GROUP, 120, 10, 80, 20, 21);
  HWND y = Child("BUTTON", "Y", BS_AUTORADIOBUTTON, 120, 30, 80, 20, 22);
  // Set by message so that the second group has a check to lose: the clicks on a and c must not
  // reach past the WS_GROUP that x carries.
  SendMessage(x, BM_SETCHECK, BST_CHECKED, 0);
  driver.Click(a, 5, 10);
  EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), BST_CHECKED);
  driver.Click(c, 5, 10);
  EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  // The other group is untouched.
  EXPECT_EQ(SendMessage(x, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(y, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // The space bar clicks the focused radio button on release.
  SetFocus(y);
  driver.RunUntilIdle();
  driver.KeyDown(VK_SPACE);
  // With the key still down the button is only pushed; the check mark must wait for the key to
  // come up.
  EXPECT_TRUE(SendMessage(y, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(SendMessage(y, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  driver.KeyUp(VK_SPACE);
  EXPECT_EQ(SendMessage(y, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(x, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  // Button a was clicked once and later cleared by the click on c. Being cleared by the group
  // sends no notification, so a single code is left.
  EXPECT_EQ(rec.Codes(11), (std::vector<int>{BN_CLICKED}));
  EXPECT_EQ(rec.Codes(13), (std::vector<int>{BN_CLICKED}));
  EXPECT_EQ(rec.Codes(22), (std::vector<int>{BN_CLICKED}));
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
}

TEST_F(CtlButtonTest, CheckBoxesCycleTheirStates) {
  struct Case {
    DWORD style;
    std::vector<int> states;  // after each click
  };
  // Three clicks take the three-state box through its whole cycle and the two-state box past its
  // starting point again.
  const Case cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},  // the owner checks it
  };
  // The increment comes before use, so the boxes get 41, 42 and 43. A fresh id for each starts its
  // code list empty without clearing the record.
  int id = 40;
  for (const Case& c : cases) {
    HWND b = Child("BUTTON", "Check", c.style, 10, 10, 100, 20, ++id);
    for (int expected : c.states) {
      SendMessage(b, BM_CLICK, 0, 0);
      driver.RunUntilIdle();
      EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), expected) << "style " << c.style;
    }
    // One notification per click, also for BS_CHECKBOX, whose state never moved.
    EXPECT_EQ(rec.Codes(id).size(), 3u);
    DestroyWindow(b);
  }
  // A two-state box takes BST_INDETERMINATE as checked.
  HWND two = Child("BUTTON", "2", BS_CHECKBOX, 10, 10, 100, 20, 50);
  SendMessage(two, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(SendMessage(two, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(CtlButtonTest, PushButtonClicksOnlyWhenReleasedInside) {
  HWND b = Child("BUTTON", "&Go", BS_PUSHBUTTON, 10, 10, 75, 23, 60);
  driver.Click(b, 10, 10);
  EXPECT_EQ(rec.Codes(60), (std::vector<int>{BN_CLICKED}));
  rec.Clear();
  // Pressed inside, released outside: no click, and the button comes back up.
  driver.Drag(b, POINT{10, 10}, POINT{200, 100});
  EXPECT_TRUE(rec.Codes(60).empty());
  EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  // The press captures the mouse so that the button hears of a release outside it; a capture still
  // held here would keep taking the mouse input of other windows.
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  // A disabled button ignores clicks.
  EnableWindow(b, FALSE);
  // The message and the real click are separate ways in, and both must be refused. The record was
  // cleared before the drag, which added nothing, so it must still be empty.
  SendMessage(b, BM_CLICK, 0, 0);
  driver.Click(b, 10, 10);
  EXPECT_TRUE(rec.Codes(60).empty());
}

TEST_F(CtlButtonTest, OwnerDrawButtonAsksItsParent) {
  HWND b = Child("BUTTON", "", BS_OWNERDRAW, 10, 10, 75, 23, 70);
  ASSERT_FALSE(rec.draws.empty());
  EXPECT_EQ(rec.draws.back().CtlType, UINT(ODT_BUTTON));
  EXPECT_EQ(rec.draws.back().CtlID, 70u);
  rec.Clear();
  driver.MoveTo(b, 5, 5);
  driver.ButtonDown();
  ASSERT_FALSE(rec.draws.empty());
  EXPECT_TRUE(rec.draws.back().itemState & ODS_SELECTED);
  driver.ButtonUp();
  // The record is not cleared after the press, so this holds only if the release caused another
  // draw request; otherwise the last entry would still be the selected one.
  EXPECT_FALSE(rec.draws.back().itemState & ODS_SELECTED);
  EXPECT_EQ(rec.Codes(70), (std::vector<int>{BN_CLICKED}));
}

TEST_F(CtlButtonTest, StaticsNotifyOnlyWithSsNotify) {
  HWND quiet = Child("STATIC", "Label", SS_LEFT, 10, 10, 100, 20, 80);
  HWND loud = Child("STATIC", "Link", SS_LEFT | SS_NOTIFY, 10, 40, 100, 20, 81);
  // Logging has to be on before the click for the parent's WM_LBUTTONDOWN to be found afterwards.
  driver.Log(parent);
  driver.Click(quiet, 5, 5);
  // The click went through the transparent static to the parent.
  EXPECT_FALSE(driver.MessageNames(parent, {"WM_LBUTTONDOWN"}).empty());
  EXPECT_TRUE(rec.Codes(80).empty());
  driver.Click(loud, 5, 5);
  EXPECT_EQ(rec.Codes(81), (std::vector<int>{STN_CLICKED}));
  EXPECT_EQ(SendMessage(quiet, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  // An icon static draws its icon: the stock stop icon has red in it.
  HWND icon = Child("STATIC", nullptr, SS_ICON, 300, 10, 32, 32, 83);
  SendMessage(icon, STM_SETICON, WPARAM(LoadIcon(nullptr, IDI_HAND)), 0);
  driver.RunUntilIdle();
  int red = 0;
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y < 32; ++y) {
      COLORREF c = driver.ClientPixel(icon, x, y);
      // Counts clearly red pixels: RGB(255, 0, 0) counts, while RGB(192, 0, 0) does not, as 192 is
      // 0xC0 and the red part must be above it.
      red += GetRValue(c) > 0xC0 && GetGValue(c) < 0x40 && GetBValue(c) < 0x40 ? 1 : 0;
    }
  EXPECT_GT(red, 50);
  // Loading a stock icon again gives the same shared handle, so the two can be compared directly.
  EXPECT_EQ(SendMessage(icon, STM_GETICON, 0, 0), LRESULT(LoadIcon(nullptr, IDI_HAND)));
  // Filled rectangles use the 3-D colours.
  HWND black = Child("STATIC", nullptr, SS_BLACKRECT, 200, 10, 20, 20, 82);
  EXPECT_EQ(driver.ClientPixel(black, 10, 10), GetSysColor(COLOR_3DDKSHADOW));
}

TEST_F(CtlButtonTest, ScrollBarControlReportsToItsParent) {
  HWND sb = Child("SCROLLBAR", nullptr, SBS_VERT, 10, 10, 16, 150, 90);
  ASSERT_NE(sb, nullptr);
  SendMessage(sb, SBM_SETRANGE, 0, 50);
  // The position is limited to the range, 80 becoming 50, and the return value is the position
  // before the call.
  EXPECT_EQ(SendMessage(sb, SBM_SETPOS, 80, TRUE), 0);
  EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 50);
  SCROLLINFO si;
  // Only the page and the position are marked as given, so the range of 0 to 50 set above stays.
  si.fMask = SIF_PAGE | SIF_POS;
  si.nPage = 11;
  si.nPos = 45;
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  // 50 - 11 + 1 = 40, so the 45 asked for is pulled back to 40.
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 40);  // the last page starts at max - page + 1
  // Starting from -1, which is neither end of the range, shows that the message really wrote both
  // values.
  int mn = -1, mx = -1;
  SendMessage(sb, SBM_GETRANGE, WPARAM(&mn), LPARAM(&mx));
  EXPECT_EQ(mn, 0);
  EXPECT_EQ(mx, 50);
  // A click on the lower arrow: one line down, then the end of scrolling.
  driver.Click(sb, 8, 150 - 8);
  EXPECT_EQ(rec.scrolls, (std::vector<std::pair<UINT, int>>{{WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_ENDSCROLL}}));
  // Holding the arrow repeats on the clock.
  rec.Clear();
  driver.MoveTo(sb, 8, 4);
  driver.ButtonDown();
  driver.Advance(1000);
  driver.ButtonUp();
  long lines = std::count(rec.scrolls.begin(), rec.scrolls.end(), std::pair<UINT, int>{WM_VSCROLL, SB_LINEUP});
  // A lower bound instead of an exact count leaves the repeat delay and rate free to change.
  EXPECT_GT(lines, 5);
  EXPECT_EQ(rec.scrolls.back().second, SB_ENDSCROLL);
  // Dragging the thumb tracks, then sets the position.
  rec.Clear();
  // Puts the thumb back at the top of its track, where the drag that starts at y = 20 has to find
  // it.
  SendMessage(sb, SBM_SETPOS, 0, TRUE);
  driver.Drag(sb, POINT{8, 20}, POINT{8, 100});
  ASSERT_GE(rec.scrolls.size(), 3u);
  EXPECT_EQ(rec.scrolls.front().second, SB_THUMBTRACK);
  // The last entry is the end of scrolling, so the final position is the one before it. The size
  // check above keeps this index in range.
  EXPECT_EQ(rec.scrolls[rec.scrolls.size() - 2].second, SB_THUMBPOSITION);
}

}  // namespace
}  // namespace ctltest
