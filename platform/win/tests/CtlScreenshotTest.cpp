// A dialog-like window with an edit, a list box, a combo box and buttons, captured to a PNG
// and probed by pixels.
#include <gdi/PngExport.h>
#include <testing/TestOutput.h>
#include <gdi/Surface.h>

#include "CtlTestSupport.h"

namespace ctltest {
namespace {

class CtlScreenshotTest : public ControlTest {};

TEST_F(CtlScreenshotTest, DialogWithControls) {
  HWND edit = Child("EDIT", "Edit text", ES_AUTOHSCROLL | WS_TABSTOP, 12, 12, 180, 21, 1, WS_EX_CLIENTEDGE);
  HWND list = Child("LISTBOX", nullptr, LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 12, 44, 180, 100, 2,
                    WS_EX_CLIENTEDGE);
  for (int i = 1; i <= 12; ++i)
    SendMessage(list, LB_ADDSTRING, 0, LPARAM(("Item " + std::to_string(i)).c_str()));
  SendMessage(list, LB_SETCURSEL, 1, 0);
  HWND combo = Child("COMBOBOX", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, 210, 12, 150, 120, 3);
  for (const char* s : {"Classic", "Modern"})
    SendMessage(combo, CB_ADDSTRING, 0, LPARAM(s));
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  HWND check = Child("BUTTON", "&Check me", BS_AUTOCHECKBOX, 222, 64, 120, 20, 5);
  HWND radio = Child("BUTTON", "&Radio", BS_AUTORADIOBUTTON | WS_GROUP, 222, 90, 120, 20, 6);
  // The group box goes below the controls it frames in the z-order.
  HWND group = Child("BUTTON", "Options", BS_GROUPBOX, 210, 44, 150, 80, 4);
  SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(radio, BM_SETCHECK, BST_CHECKED, 0);
  HWND label = Child("STATIC", "&Name:", SS_LEFT, 12, 160, 60, 16, 7);
  HWND ok = Child("BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 210, 260, 75, 23, IDOK);
  HWND cancel = Child("BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 290, 260, 75, 23, IDCANCEL);
  (void)group;
  (void)label;
  (void)cancel;
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, 4);
  driver.RunUntilIdle();

  std::string file = testing_support::TestOutputPath("ctl_dialog.png");
  ASSERT_TRUE(driver.SaveWindowPng(parent, file));

  // The edit's inside is the window colour; its client edge is sunken (shadow on top, a
  // highlight along the bottom).
  RECT er;
  GetWindowRect(edit, &er);
  EXPECT_EQ(driver.ScreenPixel(er.right - 6, (er.top + er.bottom) / 2), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(driver.ScreenPixel((er.left + er.right) / 2, er.top), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(driver.ScreenPixel((er.left + er.right) / 2, er.bottom - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  // The selected "Edit" is drawn highlighted: some highlight pixels at the start of the field.
  POINT ec{2, 0};
  ClientToScreen(edit, &ec);
  bool sawHighlight = false;
  for (int dx = 0; dx < 20; ++dx)
    for (int dy = 1; dy < 15; ++dy)
      if (driver.ScreenPixel(ec.x + dx, ec.y + dy) == GetSysColor(COLOR_HIGHLIGHT))
        sawHighlight = true;
  EXPECT_TRUE(sawHighlight);
  // The second list item is selected: its row's right part is the highlight colour.
  RECT ir;
  SendMessage(list, LB_GETITEMRECT, 1, LPARAM(&ir));
  EXPECT_EQ(driver.ClientPixel(list, ir.right - 4, (ir.top + ir.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(driver.ClientPixel(list, ir.right - 4, ir.bottom + 3), GetSysColor(COLOR_WINDOW));
  // The combo's arrow button is a raised button face.
  RECT cr;
  GetClientRect(combo, &cr);
  EXPECT_EQ(driver.ClientPixel(combo, cr.right - 5, 5), GetSysColor(COLOR_BTNFACE));
  // The default button has the dark frame; its face is the button face.
  EXPECT_EQ(driver.ClientPixel(ok, 0, 10), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(driver.ClientPixel(ok, 8, 4), GetSysColor(COLOR_BTNFACE));
  // The check box's box has a white inside with a dark check mark in it.
  int white = 0, marks = 0;
  for (int x = 2; x < 11; ++x)
    for (int y = 5; y < 14; ++y) {
      COLORREF c = driver.ClientPixel(check, x, y);
      white += c == GetSysColor(COLOR_WINDOW) ? 1 : 0;
      marks += c == RGB(0, 0, 0) ? 1 : 0;
    }
  EXPECT_GT(white, 30);
  EXPECT_GT(marks, 5);
  // Captions are drawn dark in the middle of the button, and only there.
  auto dark = [](COLORREF c) { return GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60; };
  int darkInside = 0;
  for (int x = 20; x < 55; ++x)
    for (int y = 5; y < 18; ++y)
      darkInside += dark(driver.ClientPixel(ok, x, y)) ? 1 : 0;
  EXPECT_GT(darkInside, 10);
  EXPECT_FALSE(dark(driver.ClientPixel(ok, 8, 8)));
  // The group box leaves its inside to the controls in it: the radio button's box shows.
  EXPECT_EQ(driver.ClientPixel(radio, 3, 10), GetSysColor(COLOR_WINDOW));
}

}  // namespace
}  // namespace ctltest

namespace ctltest {
namespace {

TEST_F(CtlScreenshotTest, DroppedComboAndScrollBar) {
  HWND combo = Child("COMBOBOX", nullptr, CBS_DROPDOWN | WS_VSCROLL, 20, 20, 160, 110, 1);
  for (int i = 1; i <= 12; ++i)
    SendMessage(combo, CB_ADDSTRING, 0, LPARAM(("Choice " + std::to_string(i)).c_str()));
  SendMessage(combo, CB_SETCURSEL, 3, 0);
  HWND bar = Child("SCROLLBAR", nullptr, SBS_HORZ, 20, 200, 200, 16, 2);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 20;
  si.nPos = 40;
  SetScrollInfo(bar, SB_CTL, &si, TRUE);
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  driver.RunUntilIdle();
  ASSERT_TRUE(driver.SaveScreenPng(testing_support::TestOutputPath("ctl_combo_dropped.png")));
  // The list shows below the combo: the selected item highlighted, the others on white.
  RECT cw;
  GetWindowRect(combo, &cw);
  int h = int(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(driver.ScreenPixel(cw.left + 100, cw.bottom + 1 + 3 * h + h / 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(driver.ScreenPixel(cw.left + 100, cw.bottom + 1 + 1 * h + h / 2), GetSysColor(COLOR_WINDOW));
  // The scroll bar's thumb sits 40% of the way along its track, in the button face colour.
  int track = 200 - 2 * 16;
  int thumbX = 16 + track * 40 / 100 + 5;
  EXPECT_EQ(driver.ClientPixel(bar, thumbX, 8), GetSysColor(COLOR_BTNFACE));
  SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

}  // namespace
}  // namespace ctltest

namespace ctltest {
namespace {

TEST_F(CtlScreenshotTest, DisabledFocusedAndMultiLineLook) {
  HWND memo = Child("EDIT", "First line\r\nSecond line\r\nThird line\r\nFourth\r\nFifth\r\nSixth\r\nSeventh",
                    ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 12, 12, 160, 70, 1, WS_EX_CLIENTEDGE);
  HWND off = Child("EDIT", "Disabled", ES_AUTOHSCROLL | WS_DISABLED, 12, 100, 160, 21, 2, WS_EX_CLIENTEDGE);
  HWND ro = Child("EDIT", "Read-only", ES_AUTOHSCROLL | ES_READONLY, 12, 130, 160, 21, 3, WS_EX_CLIENTEDGE);
  HWND button = Child("BUTTON", "&Disabled", BS_PUSHBUTTON | WS_DISABLED, 200, 12, 90, 23, 4);
  HWND check = Child("BUTTON", "&Focused check", BS_AUTOCHECKBOX, 200, 50, 130, 20, 5);
  HWND combo = Child("COMBOBOX", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, 200, 80, 130, 100, 6);
  SendMessage(combo, CB_ADDSTRING, 0, LPARAM("Focused"));
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  (void)button;
  SetFocus(combo);
  driver.RunUntilIdle();
  ASSERT_TRUE(driver.SaveWindowPng(parent, testing_support::TestOutputPath("ctl_states.png")));
  // The multi-line edit shows its vertical scroll bar; its text area is the window colour.
  EXPECT_TRUE(GetWindowLong(memo, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(driver.ClientPixel(memo, 140 - 20, 40), GetSysColor(COLOR_WINDOW));
  // Disabled and read-only edits show the button face (WM_CTLCOLORSTATIC).
  RECT c;
  GetClientRect(off, &c);
  EXPECT_EQ(driver.ClientPixel(off, c.right - 3, c.bottom - 3), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(driver.ClientPixel(ro, c.right - 3, c.bottom - 3), GetSysColor(COLOR_BTNFACE));
  // The focused drop-down list combo highlights its field.
  EXPECT_EQ(driver.ClientPixel(combo, 60, 10), GetSysColor(COLOR_HIGHLIGHT));
  (void)check;
}

}  // namespace
}  // namespace ctltest
