// Menus of the window layer: building, item states, and tracking a pop-up menu driven by the
// mouse and the keyboard, the chosen command arriving at the owner.
#include "WinTestSupport.h"

#include <testing/TestOutput.h>

using namespace wintest;

namespace {

class MenusTest : public WinTest {
protected:
  // A window that records the WM_COMMAND numbers and WM_INITMENUPOPUP menus it gets.
  HWND Owner() {
    HWND w = Top("Owner", 100, 100, 300, 200);
    On(w, [this](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
      if (m == WM_COMMAND) commands_.push_back(LOWORD(wp));
      else if (m == WM_INITMENUPOPUP) inits_.push_back(reinterpret_cast<HMENU>(wp));
      else return false;
      *r = 0;
      return true;
    });
    return w;
  }
  // A pop-up: Alpha (10), separator, &Beta (11, grayed), Ga&mma (12, checked), More -> Delta (20).
  HMENU Sample() {
    HMENU m = CreatePopupMenu();
    HMENU more = CreatePopupMenu();
    EXPECT_TRUE(AppendMenu(more, MF_STRING, 20, "&Delta"));
    EXPECT_TRUE(AppendMenu(m, MF_STRING, 10, "&Alpha"));
    EXPECT_TRUE(AppendMenu(m, MF_SEPARATOR, 0, nullptr));
    EXPECT_TRUE(AppendMenu(m, MF_STRING | MF_GRAYED, 11, "&Beta"));
    EXPECT_TRUE(AppendMenu(m, MF_STRING | MF_CHECKED, 12, "Ga&mma"));
    EXPECT_TRUE(AppendMenu(m, MF_POPUP, UINT_PTR(more), "M&ore"));
    return m;
  }
  void ClickItem(HMENU m, int position) {
    RECT r{};
    ASSERT_TRUE(GetMenuItemRect(nullptr, m, UINT(position), &r));
    D().Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  std::vector<UINT> commands_;
  std::vector<HMENU> inits_;
};

TEST_F(MenusTest, ItemsStatesAndHandles) {
  HMENU m = Sample();
  EXPECT_LT(reinterpret_cast<std::uintptr_t>(m), std::uintptr_t(1) << 32);
  EXPECT_EQ(GetMenuItemCount(m), 5);
  EXPECT_EQ(GetMenuItemID(m, 0), 10u);
  EXPECT_EQ(GetMenuItemID(m, 4), UINT(-1));  // a submenu
  EXPECT_EQ(GetMenuItemID(m, 9), UINT(-1));
  HMENU more = GetSubMenu(m, 4);
  ASSERT_TRUE(IsMenu(more));
  EXPECT_EQ(GetMenuString(m, 20, MF_BYCOMMAND), "&Delta");  // found in the submenu
  EXPECT_EQ(GetMenuString(m, 3, MF_BYPOSITION), "Ga&mma");
  EXPECT_EQ(win::FindMenuItem(m, "Gamma"), 3);
  EXPECT_EQ(win::FindMenuItem(m, "More"), 4);
  EXPECT_EQ(win::FindMenuItem(m, "Delta"), -1);  // not searched in submenus
  EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
  EXPECT_EQ(EnableMenuItem(m, 11, MF_ENABLED), DWORD(MF_GRAYED));
  EXPECT_EQ(GetMenuState(m, 11, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(CheckMenuItem(m, 12, MF_UNCHECKED), DWORD(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(m, 99, MF_CHECKED), DWORD(-1));
  // A submenu belongs to one menu; a menu is not its own submenu.
  EXPECT_FALSE(AppendMenu(CreatePopupMenu(), MF_POPUP, UINT_PTR(more), "Again"));
  EXPECT_FALSE(AppendMenu(m, MF_POPUP, UINT_PTR(m), "Self"));
  // Destroying the menu destroys its submenus; the handles are then refused.
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(more));
  EXPECT_FALSE(DestroyMenu(m));
  EXPECT_EQ(GetMenuItemCount(m), -1);
  EXPECT_FALSE(AppendMenu(m, MF_STRING, 1, "x"));
}

TEST_F(MenusTest, ClickingAnItemPostsItsCommand) {
  HWND owner = Owner();
  HMENU m = Sample();
  ASSERT_TRUE(TrackPopupMenu(m, TPM_LEFTALIGN, 150, 150, 0, owner, nullptr));
  ASSERT_EQ(inits_, std::vector<HMENU>{m});
  ASSERT_NE(win::TrackedMenuWindow(), nullptr);
  EXPECT_EQ(win::TrackedMenu(), m);
  RECT first{};
  ASSERT_TRUE(GetMenuItemRect(nullptr, m, 0, &first));
  EXPECT_EQ(first.left, 150);
  EXPECT_GE(first.top, 150);
  // A grayed item and a separator do nothing; the menu stays open.
  ClickItem(m, 2);
  ClickItem(m, 1);
  EXPECT_TRUE(commands_.empty());
  EXPECT_NE(win::TrackedMenuWindow(), nullptr);
  ClickItem(m, 3);
  EXPECT_EQ(commands_, std::vector<UINT>{12});
  EXPECT_EQ(win::TrackedMenuWindow(), nullptr);
  EXPECT_FALSE(GetMenuItemRect(nullptr, m, 0, &first));
  DestroyMenu(m);
}

TEST_F(MenusTest, SubmenusKeysAndCancelling) {
  HWND owner = Owner();
  HMENU m = Sample();
  HMENU more = GetSubMenu(m, 4);
  // The submenu opens beside its item, then its item is chosen.
  ASSERT_TRUE(TrackPopupMenu(m, 0, 200, 120, 0, owner, nullptr));
  RECT item{};
  ASSERT_TRUE(GetMenuItemRect(nullptr, m, 4, &item));
  ClickItem(m, 4);
  ASSERT_EQ(win::TrackedMenu(), more);
  EXPECT_EQ(inits_, (std::vector<HMENU>{m, more}));
  RECT sub{};
  ASSERT_TRUE(GetMenuItemRect(nullptr, more, 0, &sub));
  EXPECT_EQ(sub.left, item.right);
  ClickItem(more, 0);
  EXPECT_EQ(commands_, std::vector<UINT>{20});
  // Keys: Down skips the separator and the grayed item, Enter chooses; a letter chooses.
  ASSERT_TRUE(TrackPopupMenu(m, 0, 200, 120, 0, owner, nullptr));
  D().Key(VK_DOWN);
  D().Key(VK_DOWN);
  D().Key(VK_RETURN);
  ASSERT_TRUE(TrackPopupMenu(m, 0, 200, 120, 0, owner, nullptr));
  D().Key('A');
  EXPECT_EQ(commands_, (std::vector<UINT>{20, 12, 10}));
  // Escape and a click outside close without a command.
  ASSERT_TRUE(TrackPopupMenu(m, 0, 200, 120, 0, owner, nullptr));
  D().Key(VK_ESCAPE);
  EXPECT_EQ(win::TrackedMenuWindow(), nullptr);
  ASSERT_TRUE(TrackPopupMenu(m, 0, 200, 120, 0, owner, nullptr));
  D().Click(owner, 5, 5);
  EXPECT_EQ(win::TrackedMenuWindow(), nullptr);
  EXPECT_EQ(commands_.size(), 3u);
  // A bad menu or owner is refused.
  EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(std::uintptr_t(0x1234)), 0, 0, 0, 0, owner, nullptr));
  EXPECT_FALSE(TrackPopupMenu(m, 0, 0, 0, 0, nullptr, nullptr));
  DestroyMenu(m);
}

TEST_F(MenusTest, TrackedMenuIsDrawnWithItsStates) {
  HWND owner = Owner();
  HMENU m = Sample();
  ASSERT_TRUE(TrackPopupMenu(m, 0, 40, 40, 0, owner, nullptr));
  D().MoveTo(0, 0);
  RECT alpha{}, beta{}, gamma{};
  GetMenuItemRect(nullptr, m, 0, &alpha);
  GetMenuItemRect(nullptr, m, 2, &beta);
  GetMenuItemRect(nullptr, m, 3, &gamma);
  D().MoveTo((alpha.left + alpha.right) / 2, (alpha.top + alpha.bottom) / 2);
  D().SaveScreenPng(testing_support::TestOutputPath("win-tracked-menu.png"));
  // The hot item is drawn in the highlight colour; a grayed item's text in the gray text colour.
  EXPECT_EQ(D().ScreenPixel(alpha.left + 4, alpha.top + 1), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(D().ScreenPixel(beta.left + 4, beta.top + 1), GetSysColor(COLOR_MENU));
  bool gray = false, checkMark = false;
  for (int x = beta.left + 18; x < beta.left + 60; ++x)
    for (int y = beta.top; y < beta.bottom; ++y) gray |= D().ScreenPixel(x, y) == GetSysColor(COLOR_GRAYTEXT);
  for (int x = gamma.left + 2; x < gamma.left + 16; ++x)
    for (int y = gamma.top; y < gamma.bottom; ++y) checkMark |= D().ScreenPixel(x, y) != GetSysColor(COLOR_MENU);
  EXPECT_TRUE(gray);
  EXPECT_TRUE(checkMark);
  DestroyMenu(m);
}

}  // namespace
