// Mouse input: capture across windows, double clicks, non-client hit testing, moving and
// sizing by the frame, caption buttons and window scroll bars.
#include "WinTestSupport.h"

using namespace wintest;

namespace {
// Drives windows with a simulated mouse and checks which window gets which message, and with what
// coordinates. The hooks set with On see messages first: returning false passes them on to the
// normal handling, returning true ends them there. Driver calls that name a window take client
// coordinates, the others screen coordinates, so frame tests start from GetWindowRect and add
// offsets. Those offsets rest on a 4 pixel border, an 18 pixel caption and 16 pixel scroll bars.
// Double clicks and repeats are timed on the driver's clock, so a test must advance it to keep
// clicks apart.
class MouseTest : public WinTest {};

// A mouse message as a hook saw it, with signed client coordinates. The defaulted comparison lets
// EXPECT_EQ match whole events.
struct MouseEvent {
  HWND hwnd;
  UINT message;
  int x, y;
  bool operator==(const MouseEvent&) const = default;
};
}  // namespace

TEST_F(MouseTest, CaptureSendsEverythingToTheCapturerWithNegativeCoordinates) {
  HWND left = Top("left", 0, 0, 300, 200);
  HWND right = Top("right", 400, 0, 300, 200);
  std::vector<MouseEvent> events;
  // Shared by both windows; h tells which one got the message. GET_X_LPARAM and GET_Y_LPARAM keep
  // the sign, which matters once the pointer is left of the capturer.
  auto record = [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP)
      events.push_back(MouseEvent{h, m, GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    if (m == WM_LBUTTONDOWN) SetCapture(h);
    if (m == WM_LBUTTONUP) ReleaseCapture();
    return false;
  };
  On(left, record);
  On(right, record);
  D().Log(left);
  D().MoveTo(right, 10, 10);
  D().ButtonDown();
  // Drops the move and the press that set up the capture, leaving exactly the drag and the release
  // to be counted.
  events.clear();
  // Dragging over the other window and beyond the left edge of the capturer.
  D().MoveTo(left, 50, 50);
  D().ButtonUp();
  POINT c{50, 50};
  // Goes through the screen to express the same point in the capturer's terms. The windows have
  // equal frames and lie 400 apart, so x = 50 becomes -350 and y stays 50.
  ClientToScreen(left, &c);
  ScreenToClient(right, &c);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], (MouseEvent{right, WM_MOUSEMOVE, int(c.x), int(c.y)}));
  EXPECT_LT(events[0].x, 0);
  EXPECT_EQ(events[1].message, UINT(WM_LBUTTONUP));
  EXPECT_EQ(events[1].hwnd, right);
  EXPECT_EQ(D().MessageTrace(left, {"WM_MOUSEMOVE", "WM_LBUTTONUP"}), "") << "the window under the pointer saw nothing";
  EXPECT_EQ(GetCapture(), nullptr);
  // Taking the capture away tells the old capturer.
  SetCapture(left);
  // Logged from here on, so the end of the first capture is not in the trace of the right window.
  D().Log(right);
  SetCapture(right);
  EXPECT_EQ(D().MessageTrace(left, {"WM_CAPTURECHANGED"}), "WM_CAPTURECHANGED");
  ReleaseCapture();
  EXPECT_EQ(D().MessageTrace(right, {"WM_CAPTURECHANGED"}), "WM_CAPTURECHANGED");
}

TEST_F(MouseTest, DoubleClicksNeedTheClassStyleTimeAndDistance) {
  HWND plain = Top("plain", 0, 0, 200, 200);
  HWND dbl = Top("dbl", 300, 0, 200, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, "TestDbl");
  D().Log(plain);
  D().Log(dbl);
  const std::vector<std::string> buttons{"WM_LBUTTONDOWN", "WM_LBUTTONDBLCLK", "WM_LBUTTONUP"};
  D().DoubleClick(plain, 20, 20);
  EXPECT_EQ(D().MessageTrace(plain, buttons), "WM_LBUTTONDOWN WM_LBUTTONUP WM_LBUTTONDOWN WM_LBUTTONUP");
  D().DoubleClick(dbl, 20, 20);
  EXPECT_EQ(D().MessageTrace(dbl, buttons), "WM_LBUTTONDOWN WM_LBUTTONUP WM_LBUTTONDBLCLK WM_LBUTTONUP");
  D().ClearLog();
  // A third click is a new first click.
  D().Click(dbl, 20, 20);
  EXPECT_EQ(D().MessageTrace(dbl, buttons), "WM_LBUTTONDOWN WM_LBUTTONUP");
  D().ClearLog();
  // Too slow.
  D().Clock().Advance(GetDoubleClickTime() + 1);
  // The clock was moved before this click too, as it would otherwise pair with the click of the
  // previous step.
  D().Click(dbl, 20, 20);
  D().Clock().Advance(GetDoubleClickTime() + 1);
  D().Click(dbl, 20, 20);
  EXPECT_EQ(D().MessageTrace(dbl, buttons), "WM_LBUTTONDOWN WM_LBUTTONUP WM_LBUTTONDOWN WM_LBUTTONUP");
  D().ClearLog();
  // Too far apart (more than SM_CXDOUBLECLK / 2).
  D().Clock().Advance(1000);
  D().Click(dbl, 20, 20);
  // Follows at once, so time would allow a double click; the 3 pixels between the clicks are what
  // rules it out.
  D().Click(dbl, 23, 20);
  EXPECT_EQ(D().MessageTrace(dbl, buttons), "WM_LBUTTONDOWN WM_LBUTTONUP WM_LBUTTONDOWN WM_LBUTTONUP");
  D().ClearLog();
  // Non-client double clicks come without the class style: a caption double click maximizes.
  D().Clock().Advance(1000);
  RECT r;
  GetWindowRect(plain, &r);
  // The point lies on the caption, so these clicks arrive as non-client messages and the client
  // button trace does not apply.
  D().DoubleClick(r.left + 60, r.top + 10);
  EXPECT_TRUE(IsZoomed(plain));
  EXPECT_EQ(D().MessageTrace(plain, {"WM_NCLBUTTONDOWN", "WM_NCLBUTTONDBLCLK"}), "WM_NCLBUTTONDOWN WM_NCLBUTTONDBLCLK");
}

TEST_F(MouseTest, HitTestingOfTheFrame) {
  HWND h = Top("hit", 100, 100, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
  RECT r;
  GetWindowRect(h, &r);
  struct Case { int x, y, hit; };
  // Points are given as offsets from the window's edges. The last rows cover the special places:
  // the corner where the two scroll bars meet sizes like the bottom-right border, and a point 5
  // pixels left of the window belongs to nothing.
  const Case cases[] = {
      {r.left + 1, r.top + 50, HTLEFT},       {r.right - 1, r.top + 50, HTRIGHT},
      {r.left + 50, r.top + 1, HTTOP},        {r.left + 50, r.bottom - 1, HTBOTTOM},
      {r.left + 1, r.top + 1, HTTOPLEFT},     {r.right - 1, r.bottom - 1, HTBOTTOMRIGHT},
      {r.left + 60, r.top + 12, HTCAPTION},   {r.left + 10, r.top + 12, HTSYSMENU},
      {r.right - 12, r.top + 12, HTCLOSE},    {r.right - 30, r.top + 12, HTMAXBUTTON},
      {r.right - 46, r.top + 12, HTMINBUTTON}, {r.right - 10, r.top + 60, HTVSCROLL},
      {r.left + 60, r.bottom - 10, HTHSCROLL}, {r.right - 10, r.bottom - 10, HTBOTTOMRIGHT},
      {r.left + 60, r.top + 60, HTCLIENT},    {r.left - 5, r.top + 5, HTNOWHERE},
  };
  // The question is sent straight to the window, without moving the pointer. WM_NCHITTEST takes
  // screen coordinates, while the failure text shows them relative to the window.
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(WORD(c.x - 0), WORD(c.y))), c.hit)
        << "at " << c.x - r.left << "," << c.y - r.top;
}

TEST_F(MouseTest, DraggingTheCaptionMovesAndTheBorderSizes) {
  HWND h = Top("drag", 100, 100, 300, 200);
  D().Log(h);
  RECT r;
  GetWindowRect(h, &r);
  // The window follows the pointer's own distance, 50 right and 30 down, whatever point of the
  // caption was taken hold of.
  D().Drag(POINT{r.left + 60, r.top + 10}, POINT{r.left + 110, r.top + 40});
  RECT moved;
  GetWindowRect(h, &moved);
  EXPECT_EQ(moved.left, r.left + 50);
  EXPECT_EQ(moved.top, r.top + 30);
  EXPECT_EQ(moved.right - moved.left, 300);
  EXPECT_EQ(D().MessageTrace(h, {"WM_ENTERSIZEMOVE", "WM_EXITSIZEMOVE"}), "WM_ENTERSIZEMOVE WM_EXITSIZEMOVE");
  // Size from the bottom-right corner, limited by WM_GETMINMAXINFO.
  On(h, [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    // lParam points to the structure that the sizing code reads back, so changing one field in
    // place sets the limit and the others keep their values.
    if (m == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{250, 150};
    return false;
  });
  // The pointer goes 20 to the right, making the width 320. It goes up by 99, which would leave a
  // height of 101, so the minimum of 150 applies.
  D().Drag(POINT{moved.right - 1, moved.bottom - 1}, POINT{moved.right + 19, moved.bottom - 100});
  RECT sized;
  GetWindowRect(h, &sized);
  EXPECT_EQ(sized.right - sized.left, 320);
  EXPECT_EQ(sized.bottom - sized.top, 150);
  // Escape during a move puts the window back.
  D().MoveTo(sized.left + 60, sized.top + 10);
  // Spelled out instead of using Drag, because Escape has to come while the button is still down.
  // The release that follows must not move the window again.
  D().ButtonDown();
  D().MoveTo(sized.left + 200, sized.top + 200);
  D().Key(VK_ESCAPE);
  D().ButtonUp();
  RECT back;
  GetWindowRect(h, &back);
  EXPECT_EQ(back.left, sized.left);
}

TEST_F(MouseTest, CaptionButtonsActOnReleaseInside) {
  HWND h = Top("buttons", 100, 100, 300, 200);
  D().Log(h);
  RECT r;
  GetWindowRect(h, &r);
  POINT close{r.right - 12, r.top + 12};
  // Pressed, dragged off and released outside: nothing.
  D().Drag(close, POINT{close.x - 100, close.y + 50});
  EXPECT_TRUE(IsWindow(h));
  D().Click(r.right - 46, r.top + 12);  // minimize
  EXPECT_TRUE(IsIconic(h));
  ShowWindow(h, SW_RESTORE);
  EXPECT_FALSE(IsIconic(h));
  // Read again, since the window has been minimized and restored since the first reading.
  GetWindowRect(h, &r);
  // Minimizing may have logged a WM_SYSCOMMAND of its own; the trace below must hold the closing
  // alone.
  D().ClearLog();
  D().Click(r.right - 12, r.top + 12);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(D().MessageTrace(h, {"WM_SYSCOMMAND", "WM_CLOSE", "WM_DESTROY"}), "WM_SYSCOMMAND WM_CLOSE WM_DESTROY");
}

// A press and release that come in one batch (a tap, a busy program) on a caption button act
// once, leave the button drawn up, and the next click acts too.
TEST_F(MouseTest, CaptionButtonPressAndReleaseInOneBatchActOnce) {
  // A caption button, found by its distance from the window's right edge, and the system command
  // it should send.
  struct Case {
    const char* name;
    int fromRight;
    WPARAM command;
  };
  const Case cases[] = {{"close", 12, SC_CLOSE}, {"maximize", 30, SC_MAXIMIZE}, {"minimize", 46, SC_MINIMIZE}};
  HWND h = Top("buttons", 100, 100, 300, 200);
  std::vector<WPARAM> commands;
  // Swallowing WM_SYSCOMMAND keeps the window open and in place, so one window and one rectangle
  // serve all three cases. The low four bits are masked off because the system uses them for
  // itself.
  On(h, [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
    if (m != WM_SYSCOMMAND) return false;
    commands.push_back(wp & 0xFFF0);
    *r = 0;
    return true;  // counted, not carried out
  });
  RECT r;
  GetWindowRect(h, &r);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commands.clear();
    D().MoveTo(r.right - c.fromRight, r.top + 12);
    // With automatic running off, the press and the release are both waiting when the loop next
    // runs, instead of the press being handled before the release exists.
    D().SetAutoRun(false);
    D().ButtonDown();
    D().ButtonUp();
    D().SetAutoRun(true);
    D().RunUntilIdle();
    EXPECT_EQ(commands, std::vector<WPARAM>{c.command});
    EXPECT_EQ(GetCapture(), nullptr);
    D().Advance(1000);  // no double click
    // An ordinary click must add exactly one more command. It would be lost if the first release
    // had left the button or the capture in the pressed state.
    D().Click(r.right - c.fromRight, r.top + 12);
    EXPECT_EQ(commands, (std::vector<WPARAM>{c.command, c.command})) << "the next click is lost";
    D().Advance(1000);
  }
}

// A window with a vertical scroll bar in range scrolls three lines a notch of the wheel, as
// line scrolls; one whose bar has no range passes the wheel to its parent.
TEST_F(MouseTest, WheelScrollsAScrollableWindowThreeLinesANotch) {
  HWND form = Top("wheel", 0, 0, 400, 300);
  HWND list = Child(form, 1, 10, 10, 150, 150);
  SetWindowLong(list, GWL_STYLE, GetWindowLong(list, GWL_STYLE) | WS_VSCROLL);
  SetScrollRange(list, SB_VERT, 0, 50, TRUE);
  std::vector<int> codes;
  int parentWheels = 0;
  // Returning false matters here: the normal handling of WM_MOUSEWHEEL is what produces the
  // WM_VSCROLL messages that this hook collects.
  On(list, [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m == WM_VSCROLL) codes.push_back(LOWORD(wp));
    return false;
  });
  On(form, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    parentWheels += m == WM_MOUSEWHEEL;
    return false;
  });
  D().MoveTo(list, 40, 40);
  D().Wheel(-WHEEL_DELTA);
  EXPECT_EQ(codes, (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
  codes.clear();
  D().Wheel(2 * WHEEL_DELTA);
  // Two notches of three lines make six. Just the line codes are counted, so the test leaves open
  // whether SB_ENDSCROLL comes once or after each notch.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), SB_LINEUP), 6);
  EXPECT_EQ(parentWheels, 0);
  // An empty range leaves nothing to scroll, so the list gets no scroll codes and the same wheel
  // turn reaches the form.
  SetScrollRange(list, SB_VERT, 0, 0, TRUE);
  codes.clear();
  D().Wheel(-WHEEL_DELTA);
  EXPECT_TRUE(codes.empty());
  EXPECT_EQ(parentWheels, 1);
}

TEST_F(MouseTest, WindowScrollBarsSendScrollCodes) {
  HWND h = Top("scroll", 100, 100, 300, 216, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  std::vector<std::pair<int, int>> codes;
  On(h, [&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
    if (m != WM_VSCROLL) return false;
    int code = LOWORD(wp);
    // The high word is a position just for the two thumb codes; the others are stored with 0 so
    // that the pairs can be compared directly.
    codes.emplace_back(code, code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? int(SHORT(HIWORD(wp))) : 0);
    // The window has to move its own thumb while it is dragged. Without this call the final
    // GetScrollPos would not follow the drag.
    if (code == SB_THUMBTRACK) SetScrollPos(w, SB_VERT, SHORT(HIWORD(wp)), TRUE);
    *r = 0;
    return true;
  });
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // With a page of 10, the last position is 99 - 10 + 1 = 90, the value expected when the thumb
  // reaches the end.
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 0;
  RECT before;
  GetClientRect(h, &before);
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL) << "a range shows the bar";
  RECT after;
  GetClientRect(h, &after);
  EXPECT_EQ(after.right, before.right - 16);
  RECT wr;
  GetWindowRect(h, &wr);
  // The middle of the bar: 4 pixels of border and half of the bar's 16.
  int x = wr.right - 4 - 8;
  int top = wr.top + 4 + 18;        // client top
  int bottom = wr.bottom - 4;
  D().Click(x, top + 8);            // up arrow
  D().Click(x, bottom - 8);         // down arrow
  // The down arrow takes the last 16 pixels, so 30 above the bottom is on the track, well below a
  // thumb at position 0.
  D().Click(x, bottom - 30);        // page below the thumb
  std::vector<std::pair<int, int>> expected{{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0},
                                            {SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}};
  EXPECT_EQ(codes, expected);
  // Holding the arrow repeats on the clock.
  codes.clear();
  D().MoveTo(x, bottom - 8);
  D().ButtonDown();
  // The press scrolls once, then repeats come after 400 and every 50 from there: at 400, 450, 500
  // and 550, which makes 1 + 4 lines.
  D().Advance(400 + 50 * 3);
  D().ButtonUp();
  int lines = int(std::count(codes.begin(), codes.end(), std::pair<int, int>{SB_LINEDOWN, 0}));
  EXPECT_EQ(lines, 1 + 4);
  // Dragging the thumb tracks and ends with the position.
  codes.clear();
  SetScrollPos(h, SB_VERT, 0, TRUE);
  // The track is what the two arrows leave: a client height of 216 - 26 = 190 gives 158. The thumb
  // is a tenth of that, 15 pixels, and dragging it over the remaining 143 covers the positions 0
  // to 90.
  int trackTop = top + 16, trackLen = (bottom - 16) - trackTop;
  int thumbLen = std::max(8, trackLen * 10 / 100);
  D().Drag(POINT{x, trackTop + thumbLen / 2}, POINT{x, trackTop + thumbLen / 2 + (trackLen - thumbLen)}, VK_LBUTTON, 3);
  // Guards the indexing from the end below: the drag closes with the final position and then
  // SB_ENDSCROLL, after at least one earlier code.
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes[codes.size() - 2], (std::pair<int, int>{SB_THUMBPOSITION, 90}));
  EXPECT_EQ(codes.back().first, SB_ENDSCROLL);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 90);
  // No range: the bar goes away again.
  SetScrollRange(h, SB_VERT, 0, 0, TRUE);
  EXPECT_FALSE(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(MouseTest, WheelGoesToTheWindowUnderThePointerAndClimbsToTheParent) {
  HWND form = Top("wheel", 0, 0, 300, 200);
  HWND child = Child(form, 1, 0, 0, 100, 100);
  HWND other = Child(form, 2, 150, 0, 100, 100);
  // The focus is put on the sibling, so that a wheel sent by focus would show up in the wrong
  // trace.
  SetFocus(other);
  D().MoveTo(child, 50, 50);
  // The flag takes in the children, whose traces are read below from this one log.
  D().Log(form, true);
  D().Wheel(-WHEEL_DELTA);
  EXPECT_EQ(D().MessageTrace(other, {"WM_MOUSEWHEEL"}), "") << "the focus is elsewhere";
  EXPECT_EQ(D().MessageTrace(child, {"WM_MOUSEWHEEL"}), "WM_MOUSEWHEEL");
  EXPECT_EQ(D().MessageTrace(form, {"WM_MOUSEWHEEL"}), "WM_MOUSEWHEEL") << "DefWindowProc passes it up";
  for (auto& m : D().Messages())
    if (m.name == "WM_MOUSEWHEEL") {
      // The turn is a signed value in the high word; without the SHORT cast -120 would read as
      // 65416. Both the child's message and the one passed up must carry it unchanged.
      EXPECT_EQ(SHORT(HIWORD(m.wParam)), -WHEEL_DELTA);
    }
}
