// Controls destroyed by their parent from inside a notification they are sending (run under
// ASan by the sanitizer build): the control's object must outlive the handler that is running.
#include "CtlTestSupport.h"

namespace ctltest {
namespace {

class CtlDestroyTest : public ControlTest {
protected:
  // Destroys the control that sends `code` the first time it does.
  void DestroyOn(int code) {
    rec.onCommand = [code](HWND control, int got) {
      if (got == code && IsWindow(control))
        DestroyWindow(control);
    };
  }
  void TearDown() override {
    rec.onCommand = nullptr;
    ControlTest::TearDown();
  }
};

TEST_F(CtlDestroyTest, ButtonDestroyedOnItsClick) {
  HWND b = Child("BUTTON", "Close", BS_AUTOCHECKBOX, 10, 10, 80, 20, 1);
  DestroyOn(BN_CLICKED);
  driver.Click(b, 5, 5);
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(CtlDestroyTest, EditDestroyedOnItsChange) {
  HWND e = Child("EDIT", "", ES_AUTOHSCROLL, 10, 10, 100, 21, 2);
  SetFocus(e);
  DestroyOn(EN_UPDATE);
  driver.Type("x");
  EXPECT_FALSE(IsWindow(e));
  HWND m = Child("EDIT", "abc", ES_MULTILINE, 10, 40, 100, 50, 3);
  SetFocus(m);
  DestroyOn(EN_CHANGE);
  driver.Key('Z', win::ksCtrl);  // nothing to undo yet
  driver.Key(VK_END);
  driver.Type("\b");
  EXPECT_FALSE(IsWindow(m));
}

TEST_F(CtlDestroyTest, ListAndComboDestroyedOnSelection) {
  HWND l = Child("LISTBOX", nullptr, LBS_NOTIFY | LBS_HASSTRINGS, 10, 10, 100, 80, 4);
  SendMessage(l, LB_ADDSTRING, 0, LPARAM("one"));
  SendMessage(l, LB_ADDSTRING, 0, LPARAM("two"));
  DestroyOn(LBN_SELCHANGE);
  driver.Click(l, 5, 5);
  EXPECT_FALSE(IsWindow(l));

  HWND c = Child("COMBOBOX", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, 150, 10, 120, 100, 5);
  SendMessage(c, CB_ADDSTRING, 0, LPARAM("one"));
  SendMessage(c, CB_ADDSTRING, 0, LPARAM("two"));
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  driver.RunUntilIdle();
  DestroyOn(CBN_SELCHANGE);
  RECT w;
  GetWindowRect(c, &w);
  int h = int(SendMessage(c, CB_GETITEMHEIGHT, 0, 0));
  driver.Click(w.left + 10, w.bottom + 1 + h + h / 2);
  EXPECT_FALSE(IsWindow(c));
  EXPECT_EQ(GetCapture(), nullptr);
  // No drop-down list is left behind.
  int lists = 0;
  EnumWindows([&](HWND x) {
    lists += GetClassName(x) == "ComboLBox" ? 1 : 0;
    return TRUE;
  });
  EXPECT_EQ(lists, 0);
}

TEST_F(CtlDestroyTest, ScrollBarDestroyedWhileRepeating) {
  HWND sb = Child("SCROLLBAR", nullptr, SBS_VERT, 10, 10, 16, 100, 6);
  SendMessage(sb, SBM_SETRANGE, 0, 10);
  int lines = 0;
  rec.onCommand = nullptr;
  driver.MoveTo(sb, 8, 92);
  driver.ButtonDown();
  for (const auto& s : rec.scrolls)
    lines += s.second == SB_LINEDOWN ? 1 : 0;
  EXPECT_EQ(lines, 1);
  DestroyWindow(sb);
  driver.Advance(1000);  // the repeat timer died with the window
  driver.ButtonUp();
  EXPECT_FALSE(IsWindow(sb));
}

}  // namespace
}  // namespace ctltest
