// The window layer of this process shown on the private Xvfb with a window manager, each
// top-level window a window of the desktop: a window the program maximises or restores asks the
// window manager; the window manager's maximise and restore are the window's own (IsZoomed,
// WM_SIZE SIZE_MAXIMIZED / SIZE_RESTORED); the keyboard focus going to another program's window
// deactivates the program (WM_ACTIVATEAPP FALSE, no active window) until it comes back.
#include "ThisProcessOnDisplay.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <testing/TempRoot.h>
#include <win/Windows.h>

using namespace display_test;

namespace {

constexpr const char* kTitle = "Window of the test process";

std::vector<WPARAM> gSizes;        // WM_SIZE's kinds, in order
std::vector<WPARAM> gActivateApp;  // WM_ACTIVATEAPP's flags, in order

LRESULT RecordingProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_SIZE) gSizes.push_back(wp);
  if (m == WM_ACTIVATEAPP) gActivateApp.push_back(wp);
  return DefWindowProc(h, m, wp, lp);
}

// Runs the window layer until `holds` is true; false at the deadline.
bool RunUntil(const std::function<bool()>& holds) {
  for (Deadline deadline;; Deadline::NextLook()) {
    win::ProcessPending();
    if (holds()) return true;
    if (deadline.Passed()) return false;
  }
}

class InThisProcess : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string shown = ShowThisProcessOnTheDisplay();
    ASSERT_TRUE(shown.empty()) << shown;
    WNDCLASS wc{};
    wc.lpfnWndProc = WNDPROC(&RecordingProc);
    wc.lpszClassName = "RecordingWindow";
    RegisterClass(&wc);
    window_ = CreateWindowEx(0, "RecordingWindow", kTitle, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(window_);
    ShowWindow(window_, SW_SHOWNORMAL);
    ASSERT_TRUE(RunUntil([&] { return (shown_ = ManagedWindowTitled(kTitle)) != 0; })) << "the window never showed";
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    win::ProcessPending();
    ShowThisProcessHeadless();
  }
  HWND window_ = nullptr;
  unsigned long shown_ = 0;  // the window on the display
};

TEST_F(InThisProcess, TheProgramsMaximiseAndRestoreAskTheWindowManager) {
  ShowWindow(window_, SW_MAXIMIZE);
  EXPECT_TRUE(RunUntil([&] { return IsMaximized(shown_); })) << "the window manager was not asked to maximise";
  EXPECT_TRUE(IsZoomed(window_));
  ShowWindow(window_, SW_RESTORE);
  EXPECT_TRUE(RunUntil([&] { return !IsMaximized(shown_); })) << "the window manager was not asked to restore";
  EXPECT_FALSE(IsZoomed(window_));
}

TEST_F(InThisProcess, TheWindowManagersMaximiseAndRestoreAreTheWindows) {
  gSizes.clear();
  AskToMaximize(shown_, true);
  EXPECT_TRUE(RunUntil([&] { return IsZoomed(window_) != FALSE; })) << "the window did not take the maximise";
  EXPECT_NE(std::find(gSizes.begin(), gSizes.end(), WPARAM(SIZE_MAXIMIZED)), gSizes.end());
  // The window takes the size the window manager gave it.
  const Geometry onDisplay = GeometryOf(shown_);
  RECT client{};
  EXPECT_TRUE(RunUntil([&] {
    GetClientRect(window_, &client);
    return client.right >= onDisplay.width - 40 && client.bottom >= onDisplay.height - 40;
  })) << "the window is " << client.right << "x" << client.bottom << ", shown " << onDisplay.width << "x" << onDisplay.height;
  AskToMaximize(shown_, false);
  EXPECT_TRUE(RunUntil([&] { return !IsZoomed(window_); })) << "the window did not take the restore";
  ASSERT_FALSE(gSizes.empty());
  EXPECT_EQ(gSizes.back(), WPARAM(SIZE_RESTORED));
}

TEST_F(InThisProcess, AnotherProgramsWindowDeactivatesTheProgramUntilItComesBack) {
  ASSERT_TRUE(RunUntil([&] { return GetActiveWindow() == window_; })) << "the window never became active";
  gActivateApp.clear();
  testing_support::TempRoot root("inprocess");
  Program other("env COLLECTION_DESKTOP=windows " TEST_BINARY_DIR "/Receiver", root.Work());
  ASSERT_TRUE(other.WaitForWindowTitled("RECEIVER")) << other.Failure();
  ASSERT_TRUE(other.XDoTool("windowactivate --sync " + std::to_string(other.Window())));
  EXPECT_TRUE(RunUntil([&] { return GetActiveWindow() == nullptr; })) << "still active";
  EXPECT_EQ(gActivateApp, std::vector<WPARAM>{FALSE});
  ASSERT_TRUE(other.XDoTool("windowactivate --sync " + std::to_string(shown_)));
  EXPECT_TRUE(RunUntil([&] { return GetActiveWindow() == window_; })) << "not active again";
  EXPECT_EQ(gActivateApp, (std::vector<WPARAM>{FALSE, TRUE}));
  ASSERT_TRUE(other.Close());
  EXPECT_EQ(other.WaitForExit(), 0) << other.Output();
}

}  // namespace
