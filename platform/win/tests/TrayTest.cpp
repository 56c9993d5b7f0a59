// The tray registry's own icon copies, tray tips shown on hover, and ABN_FULLSCREENAPP sent to
// application bars when a window starts and stops covering the screen.
#include "WinTestSupport.h"

#include <gdi/Icon.h>

namespace {

using namespace wintest;

// Checks what the tray registry keeps and frees, when a tip comes and goes, and which full-screen
// notices reach an application bar. Icon builds a record that does nothing until it goes to
// TrayAdd; from then on the owner window and the id together name the entry. Hover puts the
// pointer on that entry, and D().Advance moves the clock on, so the timing does not depend on real
// waiting.
class TrayTest : public WinTest {
protected:
  HWND owner = nullptr;
  // The base SetUp has to run first, as Top needs its desktop. The owner is created without
  // WS_VISIBLE: an icon's window need not be shown.
  void SetUp() override {
    WinTest::SetUp();
    owner = Top("Owner", 10, 10, 200, 100, WS_POPUP);
  }
  // Uses a shared stock icon, so a test has nothing to free for it.
  win::TrayIcon Icon(UINT id, const std::string& tip) {
    win::TrayIcon icon;
    icon.window = owner;
    icon.id = id;
    icon.callbackMessage = WM_APP + 7;
    icon.icon = LoadIcon(nullptr, IDI_EXCLAMATION);
    icon.tip = tip;
    return icon;
  }
  void Hover(UINT id) {
    RECT r = win::TrayIconRect(owner, id);
    // Eight pixels in from the corner, so the pointer is clearly inside the cell and not on its
    // edge.
    D().MoveTo(r.left + 8, r.top + 8);
  }
  // Tooltip-background pixels inside a screen rectangle.
  int InfoPixels(const RECT& r) {
    // Counts by adding the result of the comparison, 1 or 0, for each pixel; the right and bottom
    // edges are exclusive.
    COLORREF bk = GetSysColor(COLOR_INFOBK);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += D().ScreenPixel(x, y) == bk;
    return n;
  }
};

TEST_F(TrayTest, TheRegistryCopiesIconsAndFreesItsCopies) {
  // A private copy, because the test destroys it and the stock icon is shared.
  HICON mine = CopyIcon(LoadIcon(nullptr, IDI_EXCLAMATION));
  win::TrayIcon icon = Icon(1, "");
  icon.icon = mine;
  ASSERT_TRUE(win::TrayAdd(icon));
  // This handle belongs to the registry; the test only looks at it and must not destroy it.
  HICON held = win::TrayIcons()[0].icon;
  EXPECT_NE(held, mine);
  DestroyIcon(mine);
  EXPECT_TRUE(gdi::IsLiveIcon(held)) << "the caller's icon may go at once";

  HICON other = CopyIcon(LoadIcon(nullptr, IDI_ASTERISK));
  icon.icon = other;
  ASSERT_TRUE(win::TrayModify(icon, win::TRAY_ICON));
  HICON second = win::TrayIcons()[0].icon;
  EXPECT_FALSE(gdi::IsLiveIcon(held)) << "a replaced copy is freed";
  DestroyIcon(other);
  EXPECT_TRUE(gdi::IsLiveIcon(second));
  // icon.icon still names the icon destroyed above. With only TRAY_TIP given the registry must
  // ignore that member, or it would copy a dead handle.
  ASSERT_TRUE(win::TrayModify(icon, win::TRAY_TIP)) << "a change of the tip keeps the icon";
  EXPECT_EQ(win::TrayIcons()[0].icon, second);
  EXPECT_TRUE(win::TrayDelete(owner, 1));
  EXPECT_FALSE(gdi::IsLiveIcon(second)) << "deleting frees the copy";
}

TEST_F(TrayTest, ATipShowsAfterTheHoverTimeAndGoesWhenTheMouseLeaves) {
  ASSERT_TRUE(win::TrayAdd(Icon(1, "Tray tip text")));
  ASSERT_TRUE(win::TrayAdd(Icon(2, "")));
  Hover(1);
  D().Advance(200);
  EXPECT_EQ(win::TrayTipWindow(), nullptr) << "not before the hover time";
  // 200 and 300 add up to 500, so the hover time lies above 200 and at most at 500 milliseconds.
  D().Advance(300);
  HWND tip = win::TrayTipWindow();
  ASSERT_NE(tip, nullptr);
  char text[64] = {};
  GetWindowText(tip, text, sizeof text);
  EXPECT_STREQ(text, "Tray tip text");
  RECT tr, cell = win::TrayIconRect(owner, 1);
  GetWindowRect(tip, &tr);
  EXPECT_LE(tr.bottom, cell.top) << "above the icon";
  // Lets the tip paint itself before its pixels are counted. Text and border take some of the
  // area, so more than half is enough.
  D().RunUntilIdle();
  EXPECT_GT(InfoPixels(tr), (tr.right - tr.left) * (tr.bottom - tr.top) / 2) << "in tooltip colours";
  EXPECT_TRUE(IsWindowVisible(tip));

  // A changed tip shows at once; leaving the icon hides it.
  win::TrayIcon changed = Icon(1, "Changed");
  ASSERT_TRUE(win::TrayModify(changed, win::TRAY_TIP));
  // Read through the same handle: the tip window is updated in place and not replaced.
  GetWindowText(tip, text, sizeof text);
  EXPECT_STREQ(text, "Changed");
  D().MoveTo(300, 300);
  D().Advance(200);
  EXPECT_EQ(win::TrayTipWindow(), nullptr);

  // An icon without a tip shows none; a press hides a shown tip.
  Hover(2);
  D().Advance(1000);
  EXPECT_EQ(win::TrayTipWindow(), nullptr);
  Hover(1);
  D().Advance(500);
  ASSERT_NE(win::TrayTipWindow(), nullptr);
  RECT r = win::TrayIconRect(owner, 1);
  D().Click(r.left + 8, r.top + 8);
  EXPECT_EQ(win::TrayTipWindow(), nullptr);
  // Deleting the icon under the tip takes the tip away.
  D().MoveTo(300, 300);
  Hover(1);
  D().Advance(500);
  ASSERT_NE(win::TrayTipWindow(), nullptr);
  EXPECT_TRUE(win::TrayDelete(owner, 1));
  // Checked without moving the clock, so deleting must hide the tip at once.
  EXPECT_EQ(win::TrayTipWindow(), nullptr);
}

TEST_F(TrayTest, BarsAreToldWhenAWindowCoversTheScreenAndWhenNoneDoes) {
  HWND bar = Top("Bar", 0, 0, 40, 40, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
  std::vector<std::pair<WPARAM, LPARAM>> got;
  // Records only full-screen notices; the second value is 1 when covering starts and 0 when it
  // ends.
  On(bar, [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
    if (m == WM_APP + 5 && w == ABN_FULLSCREENAPP) got.emplace_back(w, l);
    return false;
  });
  APPBARDATA data;
  data.hWnd = bar;
  data.uCallbackMessage = WM_APP + 5;
  ASSERT_TRUE(win::AppBarMessage(ABM_NEW, &data));
  HWND window = Top("Window", 100, 100, 300, 200, WS_POPUP | WS_VISIBLE);
  D().RunUntilIdle();
  EXPECT_TRUE(got.empty()) << "an ordinary window";

  // Exactly the size of the screen, with the window's edges on the screen's edges.
  SetWindowPos(window, nullptr, 0, 0, 1024, 768, SWP_NOZORDER);
  D().RunUntilIdle();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].second, 1) << "a window covers the screen";
  HWND second = Top("Second", 0, 0, 1024, 768, WS_POPUP | WS_VISIBLE);
  D().RunUntilIdle();
  EXPECT_EQ(got.size(), 1u) << "still full screen: no news";

  // Hiding the first window alone changes nothing, as the second still covers the screen. Only
  // once both are gone does the state flip, so a single notice is due.
  ShowWindow(window, SW_HIDE);
  DestroyWindow(second);
  D().RunUntilIdle();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].second, 0) << "none covers it any more";
  ShowWindow(window, SW_SHOW);
  D().RunUntilIdle();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].second, 1);
  win::AppBarMessage(ABM_REMOVE, &data);
}

}  // namespace
