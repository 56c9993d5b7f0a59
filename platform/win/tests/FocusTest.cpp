// Focus and activation: message order, focus moved from inside WM_KILLFOCUS, activation by
// click, windows that never activate, enabling and modal disabling.
#include "WinTestSupport.h"

using namespace wintest;

namespace {
class FocusTest : public WinTest {};
const std::vector<std::string> kFocusMsgs{"WM_SETFOCUS", "WM_KILLFOCUS", "WM_ACTIVATE", "WM_NCACTIVATE", "WM_ACTIVATEAPP"};
}  // namespace

TEST_F(FocusTest, KillFocusComesBeforeSetFocus) {
  HWND top = Top("f", 0, 0, 300, 200);
  HWND a = Child(top, 1, 0, 0, 50, 20);
  HWND b = Child(top, 2, 0, 30, 50, 20);
  SetFocus(a);
  D().Log(top, true);
  std::vector<WPARAM> params;
  On(a, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_KILLFOCUS) params.push_back(w);
    return false;
  });
  On(b, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_SETFOCUS) params.push_back(w);
    return false;
  });
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(D().MessageTrace(nullptr, kFocusMsgs), "WM_KILLFOCUS WM_SETFOCUS");
  EXPECT_EQ(params, (std::vector<WPARAM>{WPARAM(b), WPARAM(a)}));
}

TEST_F(FocusTest, FocusSetFromInsideKillFocusWins) {
  HWND top = Top("f", 0, 0, 300, 200);
  HWND a = Child(top, 1, 0, 0, 50, 20);
  HWND b = Child(top, 2, 0, 30, 50, 20);
  HWND c = Child(top, 3, 0, 60, 50, 20);
  SetFocus(a);
  // a refuses to let the focus go to b and sends it to c instead (a validating edit does this).
  On(a, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_KILLFOCUS && HWND(w) == b) SetFocus(c);
    return false;
  });
  D().Log(top, true);
  SetFocus(b);
  EXPECT_EQ(GetFocus(), c);
  std::vector<std::pair<HWND, std::string>> seen;
  for (auto& m : D().Messages())
    if (m.name == "WM_SETFOCUS" || m.name == "WM_KILLFOCUS") seen.emplace_back(m.hwnd, m.name);
  // The focus was b's for a moment: b loses it to c without ever hearing WM_SETFOCUS.
  std::vector<std::pair<HWND, std::string>> expected{
      {a, "WM_KILLFOCUS"}, {b, "WM_KILLFOCUS"}, {c, "WM_SETFOCUS"}};
  EXPECT_EQ(seen, expected);
}

TEST_F(FocusTest, ActivationMessagesInOrderAndFocusFollows) {
  HWND one = Top("one", 0, 0, 300, 200);
  HWND two = Top("two", 350, 0, 300, 200);
  EXPECT_EQ(GetActiveWindow(), two) << "a window shown with WS_VISIBLE is activated";
  EXPECT_EQ(GetFocus(), two);
  D().Log(one);
  D().Log(two);
  SetActiveWindow(one);
  std::vector<std::pair<HWND, std::string>> seen;
  for (auto& m : D().Messages())
    if (std::find(kFocusMsgs.begin(), kFocusMsgs.end(), m.name) != kFocusMsgs.end()) seen.emplace_back(m.hwnd, m.name);
  std::vector<std::pair<HWND, std::string>> expected{
      {two, "WM_NCACTIVATE"}, {two, "WM_ACTIVATE"}, {one, "WM_NCACTIVATE"}, {one, "WM_ACTIVATE"},
      {two, "WM_KILLFOCUS"}, {one, "WM_SETFOCUS"}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(GetForegroundWindow(), one);
  // one is now on top of two.
  EXPECT_EQ(WindowFromPoint(POINT{100, 100}), one);
  // Destroying the active window activates another.
  DestroyWindow(one);
  EXPECT_EQ(GetActiveWindow(), two);
}

TEST_F(FocusTest, ClickActivatesThroughMouseActivate) {
  HWND one = Top("one", 0, 0, 300, 200);
  HWND two = Top("two", 350, 0, 300, 200);
  ASSERT_EQ(GetActiveWindow(), two);
  HWND child = Child(one, 1, 10, 10, 100, 50);
  D().Log(one, true);
  D().Click(child, 5, 5);
  EXPECT_EQ(GetActiveWindow(), one);
  EXPECT_EQ(D().MessageTrace(child, {"WM_MOUSEACTIVATE", "WM_SETCURSOR", "WM_LBUTTONDOWN", "WM_LBUTTONUP"}),
            "WM_SETCURSOR WM_MOUSEACTIVATE WM_SETCURSOR WM_LBUTTONDOWN WM_SETCURSOR WM_LBUTTONUP")
      << "every mouse message is preceded by WM_SETCURSOR; the press by WM_MOUSEACTIVATE first";
  // The parent is asked first by DefWindowProc.
  EXPECT_EQ(D().MessageTrace(one, {"WM_MOUSEACTIVATE"}), "WM_MOUSEACTIVATE");
  bool sawClickActive = false;
  for (auto& m : D().Messages())
    if (m.hwnd == one && m.name == "WM_ACTIVATE") sawClickActive = LOWORD(m.wParam) == WA_CLICKACTIVE;
  EXPECT_TRUE(sawClickActive);
}

TEST_F(FocusTest, DropDownToolWindowNeverTakesActivation) {
  HWND form = Top("form", 100, 100, 300, 200);
  HWND edit = Child(form, 1, 10, 10, 120, 20);
  SetFocus(edit);
  // The drop-down: a topmost tool-window popup shown without activation that answers
  // WM_MOUSEACTIVATE with MA_NOACTIVATE, as drop-down lists and calendars do.
  HWND drop = Top("", 0, 0, 120, 100, WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, form);
  int clicks = 0;
  On(drop, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m == WM_MOUSEACTIVATE) {
      *r = MA_NOACTIVATE;
      return true;
    }
    if (m == WM_LBUTTONDOWN) ++clicks;
    return false;
  });
  POINT below{0, 22};
  ClientToScreen(edit, &below);
  SetWindowPos(drop, HWND_TOP, below.x, below.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  D().Log(form, true);
  D().Log(drop);
  EXPECT_TRUE(IsWindowVisible(drop));
  D().Click(drop, 10, 10);
  D().Click(drop, 10, 30);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(GetActiveWindow(), form);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(D().MessageTrace(form, {"WM_NCACTIVATE", "WM_ACTIVATE", "WM_KILLFOCUS"}), "");
  EXPECT_EQ(D().MessageTrace(edit, {"WM_KILLFOCUS"}), "");
  EXPECT_EQ(D().MessageTrace(drop, {"WM_ACTIVATE", "WM_SETFOCUS"}), "");
  // It stays above its owner when the owner comes to the top.
  BringWindowToTop(form);
  EXPECT_EQ(WindowFromPoint(POINT{below.x + 5, below.y + 5}), drop);
  // WS_EX_NOACTIVATE windows are not activated even by SetActiveWindow.
  HWND never = Top("never", 500, 300, 100, 100, WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE);
  EXPECT_EQ(GetActiveWindow(), form);
  SetActiveWindow(never);
  EXPECT_EQ(GetActiveWindow(), form);
}

TEST_F(FocusTest, DisablingTakesTheFocusAndModalLoopsDisableOthers) {
  HWND form = Top("form", 0, 0, 300, 200);
  HWND edit = Child(form, 1, 10, 10, 120, 20);
  SetFocus(edit);
  D().Log(edit);
  EXPECT_FALSE(EnableWindow(edit, FALSE));
  EXPECT_FALSE(IsWindowEnabled(edit));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(D().MessageTrace(edit, {"WM_CANCELMODE", "WM_KILLFOCUS", "WM_ENABLE"}), "WM_CANCELMODE WM_KILLFOCUS WM_ENABLE");
  EXPECT_TRUE(EnableWindow(edit, TRUE)) << "returns whether it was disabled";
  HWND other = Top("other", 400, 0, 200, 200);
  HWND dialog = Top("dialog", 100, 100, 200, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, form);
  win::ModalToken* token = win::BeginModal(dialog);
  EXPECT_FALSE(IsWindowEnabled(form));
  EXPECT_FALSE(IsWindowEnabled(other));
  EXPECT_TRUE(IsWindowEnabled(dialog));
  // A click on a disabled window only beeps.
  win::SoundLog().clear();
  D().Click(other, 10, 10);
  EXPECT_EQ(win::SoundLog().size(), 1u);
  EXPECT_EQ(GetActiveWindow(), dialog);
  win::EndModal(token);
  EXPECT_TRUE(IsWindowEnabled(form));
  EXPECT_TRUE(IsWindowEnabled(other));
}

// Keys queued for a window before a modal window disabled it (the character of the Enter
// that opened the modal window) never reach it; other messages do, and keys again once the
// window is enabled.
TEST_F(FocusTest, KeysQueuedForAWindowThatIsThenDisabledAreDropped) {
  HWND form = Top("form", 0, 0, 300, 200);
  HWND edit = Child(form, 1, 10, 10, 120, 20);
  std::vector<UINT> seen;
  On(edit, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_CHAR || m == WM_KEYDOWN || m == WM_USER) seen.push_back(m);
    return false;
  });
  D().SetAutoRun(false);  // the input stays queued until RunUntilIdle
  PostMessage(edit, WM_CHAR, 13, 1);
  PostMessage(edit, WM_USER, 0, 0);
  SetFocus(edit);
  D().KeyDown('B');
  EnableWindow(form, FALSE);
  D().RunUntilIdle();
  EXPECT_EQ(seen, std::vector<UINT>{WM_USER});
  EnableWindow(form, TRUE);
  SetFocus(edit);
  D().KeyUp('B');
  D().Key('C');
  D().SetAutoRun(true);
  D().RunUntilIdle();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_CHAR}));
}

TEST_F(FocusTest, HidingTheFocusedChildGivesTheFocusToItsParent) {
  HWND form = Top("form", 0, 0, 300, 200);
  HWND panel = Child(form, 1, 0, 0, 200, 100);
  HWND edit = Child(panel, 2, 10, 10, 50, 20);
  SetFocus(edit);
  ShowWindow(panel, SW_HIDE);
  EXPECT_EQ(GetFocus(), form);
  EXPECT_FALSE(IsWindowVisible(edit));
  EXPECT_TRUE(GetWindowLong(edit, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(FocusTest, TheApplicationActivatesWithItsFirstWindowAndDeactivatesOnTheDesktop) {
  ASSERT_EQ(GetActiveWindow(), nullptr);
  HWND h = Top("app", 100, 100, 200, 100, WS_OVERLAPPEDWINDOW);
  D().Log(h);
  ShowWindow(h, SW_SHOW);
  EXPECT_EQ(D().MessageTrace(h, {"WM_SHOWWINDOW", "WM_WINDOWPOSCHANGING", "WM_ACTIVATEAPP", "WM_NCACTIVATE",
                                 "WM_ACTIVATE", "WM_SETFOCUS", "WM_WINDOWPOSCHANGED"}),
            "WM_SHOWWINDOW WM_WINDOWPOSCHANGING WM_ACTIVATEAPP WM_NCACTIVATE "
            "WM_ACTIVATE WM_SETFOCUS WM_WINDOWPOSCHANGED");
  D().ClearLog();
  D().Click(600, 500);  // the desktop
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(D().MessageTrace(h, {"WM_NCACTIVATE", "WM_ACTIVATE", "WM_ACTIVATEAPP", "WM_KILLFOCUS"}),
            "WM_NCACTIVATE WM_ACTIVATE WM_ACTIVATEAPP WM_KILLFOCUS");
  for (auto& m : D().Messages())
    if (m.name == "WM_ACTIVATEAPP") {
      EXPECT_EQ(m.wParam, 0u);
    }
}
