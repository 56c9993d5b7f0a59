// The message loop on both clocks: GetMessage waiting for timers on virtual time, waking for
// messages posted from other threads on real time, RedrawWindow flags, WM_SETREDRAW, window
// contexts and the SDL back end's start-up.
#include <thread>

#include <gdi/Draw.h>
#include <gdi/Region.h>

#include "WinTestSupport.h"

using namespace wintest;

namespace {
// Checks how the message loop waits and what redrawing does to windows. A test builds windows with
// Top and Child, hooks their messages with On and works them through the driver D(), whose
// RunUntilIdle handles pending work and whose log is compared as text. RunUntilIdle comes before
// logging starts so that traffic from creating the windows stays out of the traces. The clock and
// the back end are global, so a test that swaps one puts it back.
class LoopTest : public WinTest {};
}  // namespace

TEST_F(LoopTest, GetMessageSleepsToTheNextTimerOnVirtualTime) {
  HWND h = Top("loop", 0, 0, 100, 100);
  D().RunUntilIdle();
  int ticks = 0;
  // Returning false lets the messages go on to their normal handling. The third tick stops the
  // timer and posts the quit message, which makes GetMessage return FALSE and leaves the exit code
  // 5 in msg.wParam.
  On(h, [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_TIMER && ++ticks == 3) {
      KillTimer(w, 1);
      PostQuitMessage(5);
    }
    return false;
  });
  // Taken before the timer is set, so three periods of 250 give exactly 750; time spent running
  // the test does not count.
  DWORD start = GetTickCount();
  SetTimer(h, 1, 250, nullptr);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(GetTickCount() - start, 750u) << "waiting moved the virtual clock, not the wall clock";
}

TEST_F(LoopTest, GetMessageWakesForAPostFromAnotherThreadOnRealTime) {
  HWND h = Top("real", 0, 0, 100, 100);
  D().RunUntilIdle();
  TClock* virtualClock = SetClock(nullptr);  // the real clock for this test
  // The delay gives GetMessage time to be waiting already when the post comes, so the wake-up is
  // tested and not just a message found in the queue.
  std::thread worker([h] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostMessage(h, WM_APP + 3, 7, 0);
  });
  MSG msg;
  // The window and message filter keeps other messages from ending the wait. It has no time limit
  // and relies on the worker's post.
  BOOL got = GetMessage(&msg, h, WM_APP + 3, WM_APP + 3);
  // Joined before the virtual clock returns, so the worker never runs across the switch; a
  // std::thread destroyed while still joinable would end the program.
  worker.join();
  SetClock(virtualClock);
  EXPECT_TRUE(got);
  EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(LoopTest, RedrawWindowFlags) {
  HWND top = Top("redraw", 0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND child = Child(top, 1, 10, 10, 50, 50, WS_CHILD | WS_VISIBLE | WS_BORDER);
  D().RunUntilIdle();
  D().Log(top, true);
  // RDW_UPDATENOW paints before the call returns, which is why the traces are read without running
  // the loop first.
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(D().MessageTrace(top, {"WM_PAINT", "WM_NCPAINT"}), "WM_PAINT") << "painted at once, frame untouched";
  EXPECT_EQ(D().MessageTrace(child, {"WM_PAINT"}), "");
  D().ClearLog();
  // Without RDW_UPDATENOW the painting waits for the loop. The child was created with WS_BORDER,
  // so it has a frame of its own to paint.
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN);
  D().RunUntilIdle();
  EXPECT_EQ(D().MessageTrace(top, {"WM_PAINT", "WM_NCPAINT", "WM_ERASEBKGND"}), "WM_PAINT WM_NCPAINT WM_ERASEBKGND");
  EXPECT_EQ(D().MessageTrace(child, {"WM_PAINT", "WM_NCPAINT", "WM_ERASEBKGND"}), "WM_PAINT WM_NCPAINT WM_ERASEBKGND");
  // RDW_VALIDATE takes an invalidation back before it is painted.
  D().ClearLog();
  InvalidateRect(top, nullptr, TRUE);
  RedrawWindow(top, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
  D().RunUntilIdle();
  EXPECT_EQ(D().MessageTrace(nullptr, {"WM_PAINT"}), "");
  // A handler that never calls BeginPaint does not get WM_PAINT forever.
  int paints = 0;
  On(top, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_PAINT) return false;
    ++paints;
    *r = 0;
    return true;
  });
  InvalidateRect(top, nullptr, FALSE);
  D().RunUntilIdle();
  EXPECT_EQ(paints, 1);
}

TEST_F(LoopTest, SetRedrawFalseHidesWithoutRepaintingUntilTurnedBackOn) {
  HWND top = Top("setredraw", 0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
  HWND child = Child(top, 1, 10, 10, 50, 50);
  D().RunUntilIdle();
  SendMessage(child, WM_SETREDRAW, FALSE, 0);
  EXPECT_FALSE(IsWindowVisible(child));
  D().Log(child);
  InvalidateRect(child, nullptr, TRUE);
  D().RunUntilIdle();
  EXPECT_EQ(D().MessageTrace(child, {"WM_PAINT"}), "");
  SendMessage(child, WM_SETREDRAW, TRUE, 0);
  EXPECT_TRUE(IsWindowVisible(child));
  // Invalidated afresh, so the test does not depend on whether the request made while redrawing
  // was off is kept.
  InvalidateRect(child, nullptr, TRUE);
  D().RunUntilIdle();
  EXPECT_EQ(D().MessageTrace(child, {"WM_PAINT"}), "WM_PAINT");
}

TEST_F(LoopTest, WindowContextsClipToWhatTheyMayTouch) {
  HWND top = Top("dcs", 0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND child = Child(top, 1, 10, 10, 50, 50);
  D().RunUntilIdle();
  // The client context of a parent without WS_CLIPCHILDREN draws over its children;
  // DCX_CLIPCHILDREN leaves them alone.
  HDC dc = GetDCEx(top, nullptr, DCX_CLIPCHILDREN);
  RECT all{0, 0, 300, 200};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  ReleaseDC(top, dc);
  EXPECT_EQ(D().ClientPixel(child, 5, 5), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(D().ClientPixel(top, 100, 100), RGB(255, 0, 0));
  dc = GetDC(top);
  FillRect(dc, &all, red);
  EXPECT_EQ(WindowFromDC(dc), top);
  ReleaseDC(top, dc);
  EXPECT_EQ(D().ClientPixel(child, 5, 5), RGB(255, 0, 0));
  // A window context reaches the frame; a region intersects it (screen coordinates).
  RECT wr;
  GetWindowRect(top, &wr);
  HRGN corner = CreateRectRgn(wr.left, wr.top, wr.left + 10, wr.top + 10);
  dc = GetDCEx(top, corner, DCX_WINDOW | DCX_INTERSECTRGN);
  // The rectangle now counts from the window's corner and not the client area's. The region cuts
  // the fill to 10 by 10 pixels, so the pixel 1 from the left turns red and the one 20 from the
  // left does not.
  FillRect(dc, &all, red);
  ReleaseDC(top, dc);
  DeleteObject(corner);
  EXPECT_EQ(D().ScreenPixel(wr.left + 1, wr.top + 1), RGB(255, 0, 0));
  EXPECT_NE(D().ScreenPixel(wr.left + 20, wr.top + 1), RGB(255, 0, 0));
  // ScrollDC moves pixels within the context and reports what it uncovered.
  dc = GetDC(child);
  RECT stripe{0, 0, 50, 5};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &stripe, blue);
  HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
  RECT ur;
  // Moving down by 10 takes the stripe from rows 0-4 to rows 10-14, so row 12 is blue, and rows
  // 0-9 are reported as uncovered.
  ScrollDC(dc, 0, 10, nullptr, nullptr, uncovered, &ur);
  ReleaseDC(child, dc);
  EXPECT_EQ(ur, (RECT{0, 0, 50, 10}));
  EXPECT_EQ(D().ClientPixel(child, 20, 12), RGB(0, 0, 255));
  DeleteObject(uncovered);
  DeleteObject(red);
  DeleteObject(blue);
}

TEST_F(LoopTest, TheSdlBackEndStartsOnADummyVideoDriver) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (!win::SelectBackend("sdl")) GTEST_SKIP() << "SDL2 not available";
  EXPECT_FALSE(win::IsHeadless());
  EXPECT_STREQ(win::CurrentBackend().Name(), "sdl");
  HWND h = Top("sdl", 10, 10, 200, 100);
  EXPECT_TRUE(win::ProcessPending());
  DestroyWindow(h);
  EXPECT_TRUE(win::SelectBackend("headless"));
  EXPECT_TRUE(win::IsHeadless());
  unsetenv("SDL_VIDEODRIVER");
}
