// Painting: update regions, BeginPaint clipped to them, clipping of overlapping siblings and
// children, scrolling, carets, and screenshots of framed windows probed by their pixels.
#include <gdi/Dib.h>
#include <testing/TestOutput.h>
#include <gdi/Draw.h>
#include <gdi/PngExport.h>
#include <gdi/Region.h>

#include "WinTestSupport.h"

using namespace wintest;

namespace {
// These tests create windows on a simulated desktop, change them through ordinary window calls and
// then compare pixels, rectangles or logged messages. Changes only mark areas as needing paint;
// D().RunUntilIdle() delivers the paints, so a check made before it sees the old pixels and one
// made after it the new ones. Painter gives a window a solid colour, and giving it another colour
// between two paints shows which pixels the second paint touched. Expected positions are sums of
// frame, caption and child offsets, so a change to those metrics has to be carried through to the
// probes.
class PaintTest : public WinTest {
protected:
  // A window that fills what it is asked to paint with its colour and records rcPaint.
  void Painter(HWND h, COLORREF colour, std::vector<RECT>* painted = nullptr) {
    // The handler copies the colour and the pointer, so the vector behind painted must outlive
    // every paint of the window. Returning false passes a message on to the usual handling.
    On(h, [=](HWND w, UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m != WM_PAINT) return false;
      PAINTSTRUCT ps;
      // BeginPaint validates the update region as well as clipping to it. A handler that claimed
      // WM_PAINT without it would be asked to paint again and again.
      HDC dc = BeginPaint(w, &ps);
      if (painted) painted->push_back(ps.rcPaint);
      HBRUSH b = CreateSolidBrush(colour);
      // Larger than the windows used here, so the clip alone decides which pixels change.
      RECT all{0, 0, 2000, 2000};
      FillRect(dc, &all, b);
      DeleteObject(b);
      EndPaint(w, &ps);
      *r = 0;
      return true;
    });
  }
};
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
}  // namespace

TEST_F(PaintTest, InvalidationsMergeIntoOnePaintClippedToTheUpdateRegion) {
  HWND h = Top("paint", 0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
  std::vector<RECT> painted;
  Painter(h, kRed, &painted);
  // The whole window turns red first; any green seen later must come from the second paint.
  D().RunUntilIdle();
  Painter(h, kGreen, &painted);
  // Drops the rectangle of the first full paint so that only later paints are counted.
  painted.clear();
  RECT a{10, 10, 20, 20}, b{50, 50, 60, 60};
  InvalidateRect(h, &a, TRUE);
  InvalidateRect(h, &b, FALSE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(h, &update, FALSE));
  // The update rectangle is the box around both squares: left and top from a (10), right and
  // bottom from b (60).
  EXPECT_EQ(update, (RECT{10, 10, 60, 60}));
  // GetUpdateRgn fills an existing region, so an empty one is made first. Two separate squares
  // cannot be one rectangle, hence COMPLEXREGION.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(h, rgn, FALSE), COMPLEXREGION);
  DeleteObject(rgn);
  D().RunUntilIdle();
  ASSERT_EQ(painted.size(), 1u) << "one WM_PAINT for both";
  EXPECT_EQ(painted[0], (RECT{10, 10, 60, 60}));
  // Only the invalid pixels changed although the handler filled everything.
  EXPECT_EQ(D().ClientPixel(h, 15, 15), kGreen);
  EXPECT_EQ(D().ClientPixel(h, 55, 55), kGreen);
  // (30, 30) lies inside rcPaint but in neither square, so red here shows that the clip is the
  // region and not its bounding box.
  EXPECT_EQ(D().ClientPixel(h, 30, 30), kRed);
  EXPECT_EQ(D().ClientPixel(h, 100, 15), kRed);
  EXPECT_FALSE(GetUpdateRect(h, &update, FALSE));
  // ValidateRect takes a part back.
  InvalidateRect(h, nullptr, FALSE);
  RECT top{0, 0, 300, 100};
  ValidateRect(h, &top);
  GetUpdateRect(h, &update, FALSE);
  // The client area is 300 by 200; taking away its upper 100 rows leaves a single rectangle.
  EXPECT_EQ(update, (RECT{0, 100, 300, 200}));
}

TEST_F(PaintTest, ParentsPaintBeforeChildrenAndEraseWithTheClassBrush) {
  HWND top = Top("order", 0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
  HWND child = Child(top, 1, 10, 10, 50, 50);
  D().RunUntilIdle();
  // With true the log takes in the child's messages too, which the expected list needs.
  D().Log(top, true);
  InvalidateRect(top, nullptr, TRUE);
  D().RunUntilIdle();
  std::vector<std::pair<HWND, std::string>> seen;
  // No WM_NCPAINT is expected, as only client areas are invalidated; keeping it in the filter
  // makes a stray frame paint fail the comparison.
  for (auto& m : D().Messages())
    if (m.name == "WM_PAINT" || m.name == "WM_ERASEBKGND" || m.name == "WM_NCPAINT") seen.emplace_back(m.hwnd, m.name);
  // The erase comes after WM_PAINT because BeginPaint sends it while the paint is being handled.
  std::vector<std::pair<HWND, std::string>> expected{
      {top, "WM_PAINT"}, {top, "WM_ERASEBKGND"}, {child, "WM_PAINT"}, {child, "WM_ERASEBKGND"}};
  EXPECT_EQ(seen, expected) << "without WS_CLIPCHILDREN the children are invalidated too";
  EXPECT_EQ(D().ClientPixel(top, 100, 100), GetSysColor(COLOR_WINDOW));
  // With WS_CLIPCHILDREN only the parent repaints.
  SetWindowLong(top, GWL_STYLE, GetWindowLong(top, GWL_STYLE) | WS_CLIPCHILDREN);
  // Without this the child's WM_PAINT from the first round would still be in the trace.
  D().ClearLog();
  InvalidateRect(top, nullptr, TRUE);
  D().RunUntilIdle();
  EXPECT_EQ(D().MessageTrace(child, {"WM_PAINT"}), "");
  EXPECT_EQ(D().MessageTrace(top, {"WM_PAINT"}), "WM_PAINT");
  // WM_PAINT with a context in wParam paints there (as controls drawn into another DC expect).
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(nullptr, 20, 20);
  SelectObject(mem, bm);
  bool gotDc = false;
  On(child, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    // Paints from the queue carry no context in wParam; skipping them keeps a later one from
    // resetting gotDc.
    if (m == WM_PAINT && w) gotDc = reinterpret_cast<HDC>(w) == mem;
    return false;
  });
  // SendMessage returns only after the handler has run, so gotDc is settled by the next line.
  SendMessage(child, WM_PAINT, WPARAM(mem), 0);
  EXPECT_TRUE(gotDc);
  // The context goes first, since a bitmap cannot be deleted while it is selected into one.
  DeleteDC(mem);
  DeleteObject(bm);
}

TEST_F(PaintTest, OverlappingSiblingsClipEachOtherAndUncoveredPartsRepaint) {
  HWND top = Top("siblings", 0, 0, 400, 300, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  // a is above b in the z-order; both clip siblings.
  HWND a = Child(top, 1, 50, 50, 100, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  // a covers 50 to 150 and b 100 to 200 in both directions, so (120, 120) is in the overlap and
  // (180, 180) belongs to b alone.
  HWND b = Child(top, 2, 100, 100, 100, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  Painter(a, kRed);
  Painter(b, kGreen);
  InvalidateRect(a, nullptr, TRUE);
  InvalidateRect(b, nullptr, TRUE);
  D().RunUntilIdle();
  EXPECT_EQ(D().ClientPixel(top, 120, 120), kRed) << "the overlap belongs to a, the upper one";
  EXPECT_EQ(D().ClientPixel(top, 180, 180), kGreen);
  // b drawing through GetDC cannot touch a's part.
  HDC dc = GetDC(b);
  // In b's own client coordinates this is all of b, including the overlap: b's (20, 20) is the
  // parent's (120, 120).
  RECT all{0, 0, 100, 100};
  HBRUSH blue = CreateSolidBrush(kBlue);
  FillRect(dc, &all, blue);
  ReleaseDC(b, dc);
  DeleteObject(blue);
  EXPECT_EQ(D().ClientPixel(top, 120, 120), kRed);
  EXPECT_EQ(D().ClientPixel(top, 180, 180), kBlue);
  // Hiding a uncovers b's part, which b repaints.
  ShowWindow(a, SW_HIDE);
  D().RunUntilIdle();
  // Green rather than the blue drawn through GetDC, which shows that b's paint handler ran for the
  // uncovered part.
  EXPECT_EQ(D().ClientPixel(top, 120, 120), kGreen);
  EXPECT_EQ(D().ClientPixel(top, 60, 60), GetSysColor(COLOR_WINDOW)) << "and the parent its own";
  // Moving a window on top of another top-level window and away again.
  HWND over = Top("over", 0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
  Painter(over, kBlue);
  D().RunUntilIdle();
  EXPECT_EQ(D().ScreenPixel(50, 50), kBlue);
  MoveWindow(over, 500, 400, 100, 100, TRUE);
  D().RunUntilIdle();
  // The uncovered window below shows its background at this point, because a is hidden and b
  // starts only at 100.
  EXPECT_EQ(D().ScreenPixel(50, 50), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(D().ScreenPixel(550, 450), kBlue);
}

TEST_F(PaintTest, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredStrip) {
  HWND h = Top("scroll", 0, 0, 200, 200, WS_POPUP | WS_VISIBLE);
  Painter(h, kRed);
  D().RunUntilIdle();
  HDC dc = GetDC(h);
  // The band is drawn outside WM_PAINT, so no handler can redraw it; wherever it shows up later,
  // its pixels were copied.
  RECT mark{0, 0, 200, 10};
  HBRUSH blue = CreateSolidBrush(kBlue);
  FillRect(dc, &mark, blue);
  ReleaseDC(h, dc);
  DeleteObject(blue);
  std::vector<RECT> painted;
  // The colour changes before the scroll, so newly painted pixels differ from moved ones.
  Painter(h, kGreen, &painted);
  RECT updateRect;
  ScrollWindowEx(h, 0, 30, nullptr, nullptr, nullptr, &updateRect, SW_INVALIDATE | SW_ERASE);
  EXPECT_EQ(updateRect, (RECT{0, 0, 200, 30}));
  // Checked before any paint is delivered. The band's rows 0 to 9 are now 30 to 39, and 35 is
  // among them.
  EXPECT_EQ(D().ClientPixel(h, 5, 35), kBlue) << "the band moved down by 30";
  D().RunUntilIdle();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], (RECT{0, 0, 200, 30}));
  // Each of the three probes has its own source: green was painted into the uncovered strip, blue
  // was moved by the scroll, and red is left from the first paint.
  EXPECT_EQ(D().ClientPixel(h, 5, 5), kGreen);
  EXPECT_EQ(D().ClientPixel(h, 5, 35), kBlue);
  EXPECT_EQ(D().ClientPixel(h, 5, 100), kRed);
}

TEST_F(PaintTest, CaretBlinksOnTheClockAndHidesWhilePainting) {
  HWND h = Top("caret", 0, 0, 200, 100, WS_POPUP | WS_VISIBLE);
  Painter(h, RGB(255, 255, 255));
  D().RunUntilIdle();
  ASSERT_TRUE(CreateCaret(h, nullptr, 2, 16));
  SetCaretPos(10, 10);
  EXPECT_EQ(D().ClientPixel(h, 10, 10), RGB(255, 255, 255)) << "hidden until shown";
  ShowCaret(h);
  EXPECT_EQ(D().ClientPixel(h, 10, 10), RGB(0, 0, 0));
  // The simulated clock is moved by one blink period, so the caret toggles without real waiting; a
  // second period brings it back.
  D().Advance(GetCaretBlinkTime());
  EXPECT_EQ(D().ClientPixel(h, 10, 10), RGB(255, 255, 255));
  D().Advance(GetCaretBlinkTime());
  // A caret of 2 by 16 at (10, 10) covers x 10 to 11 and y 10 to 25, so this is its last pixel.
  EXPECT_EQ(D().ClientPixel(h, 11, 25), RGB(0, 0, 0));
  // A paint over the caret leaves it drawn once, not inverted twice.
  InvalidateRect(h, nullptr, TRUE);
  D().RunUntilIdle();
  EXPECT_EQ(D().ClientPixel(h, 10, 10), RGB(0, 0, 0));
  POINT p;
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 10);
  DestroyCaret();
  // Destroying a visible caret must also restore the pixels under it.
  EXPECT_EQ(D().ClientPixel(h, 10, 10), RGB(255, 255, 255));
}

TEST_F(PaintTest, ScreenshotOfAFramedWindowShowsFrameCaptionAndButtons) {
  HWND h = Top("Screenshot", 40, 30, 320, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_CLIENTEDGE);
  HWND inactive = Top("Behind", 400, 30, 200, 120);
  // Activation is set explicitly because the caption colours checked below depend on which window
  // is active.
  SetActiveWindow(h);
  D().RunUntilIdle();
  std::string file = (root_ / "window.png").string();
  ASSERT_TRUE(D().SaveWindowPng(h, file));
  ASSERT_TRUE(D().SaveScreenPng((root_ / "screen.png").string()));
  auto shot = D().CaptureWindow(h);
  ASSERT_EQ(shot->Width(), 320);
  ASSERT_EQ(shot->Height(), 200);
  // Coordinates count from the window's outer corner, frame included, not from the client area.
  auto px = [&](int x, int y) { return shot->ColorOf(shot->GetValue(x, y)); };
  EXPECT_EQ(px(0, 0), GetSysColor(COLOR_3DLIGHT)) << "outer raised edge";
  EXPECT_EQ(px(319, 199), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(px(2, 100), GetSysColor(COLOR_ACTIVEBORDER)) << "the sizing frame";
  EXPECT_EQ(px(150, 6), GetSysColor(COLOR_ACTIVECAPTION)) << "caption of the active window";
  // The frame takes 4 pixels and the caption area 18 rows, 4 to 21; row 21 is the line that closes
  // it.
  EXPECT_EQ(px(150, 4 + 17), GetSysColor(COLOR_3DFACE)) << "line under the caption";
  // Caption text in white somewhere after the icon.
  int white = 0;
  // Starting at 24 skips the icon, whose own white pixels would be counted as text.
  for (int x = 24; x < 120; ++x)
    for (int y = 6; y < 18; ++y) white += px(x, y) == GetSysColor(COLOR_CAPTIONTEXT);
  // A loose lower limit, so the test does not depend on exact glyph shapes.
  EXPECT_GT(white, 20);
  // The close button: a face-coloured box with a black cross at the right of the caption.
  EXPECT_EQ(px(320 - 4 - 2 - 3, 4 + 3 + 1), GetSysColor(COLOR_3DFACE));
  int dark = 0;
  for (int x = 320 - 4 - 2 - 16; x < 320 - 6; ++x)
    for (int y = 6; y < 20; ++y) dark += px(x, y) == RGB(0, 0, 0);
  EXPECT_GT(dark, 8);
  // The client edge (sunken) then the client area.
  EXPECT_EQ(px(4, 4 + 18), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(px(100, 100), GetSysColor(COLOR_WINDOW));
  // The window behind shows an inactive caption.
  auto behind = D().CaptureWindow(inactive);
  EXPECT_EQ(behind->ColorOf(behind->GetValue(100, 8)), GetSysColor(COLOR_INACTIVECAPTION));
  // The file is a real PNG of the right size.
  std::FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The buffer is an upper limit: a file over 64 KB would be cut short and could not be decoded
  // whole. The resize then trims it to the bytes read.
  std::vector<Byte> bytes(64 * 1024);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  auto decoded = gdi::DecodePng(bytes.data(), bytes.size());
  EXPECT_EQ(decoded->Width(), 320);
  // The mask drops the byte above the three colour channels, which a plain system colour leaves at
  // zero.
  EXPECT_EQ(decoded->ColorOf(decoded->GetValue(150, 6)) & 0xFFFFFF, GetSysColor(COLOR_ACTIVECAPTION));
}

TEST_F(PaintTest, TaskbarShowsAButtonPerAppWindowAndTheTray) {
  HWND a = Top("Alpha", 0, 0, 200, 100);
  HWND tool = Top("Tool", 0, 0, 100, 100, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
  HWND owned = Top("Owned", 0, 0, 100, 100, WS_POPUP | WS_VISIBLE, 0, a);
  std::vector<HWND> buttons = win::TaskbarButtons();
  // Neither the tool window nor the window owned by a gets a button, though both are visible.
  EXPECT_EQ(buttons, (std::vector<HWND>{a}));
  (void)tool;
  (void)owned;
  HWND b = Top("Beta", 0, 0, 200, 100);
  EXPECT_EQ(win::TaskbarButtons().size(), 2u);
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // The taskbar takes the lowest 28 rows of the 1024 by 768 screen, so the work area ends at 740.
  EXPECT_EQ(work, (RECT{0, 0, 1024, 768 - 28}));
  // Clicking a's button activates a; clicking the active one minimizes it.
  SetActiveWindow(b);
  RECT tb;
  GetWindowRect(win::TaskbarWindow(), &tb);
  // 20 pixels in falls on the first button, which is a's, and 14 is half the taskbar's height.
  D().Click(tb.left + 20, tb.top + 14);
  EXPECT_EQ(GetActiveWindow(), a);
  // The same click has the other effect now, because the first one made a active.
  D().Click(tb.left + 20, tb.top + 14);
  EXPECT_TRUE(IsIconic(a));
  // Tray icons post their callback message.
  win::TrayIcon icon;
  icon.window = b;
  icon.id = 9;
  icon.callbackMessage = WM_APP + 1;
  icon.icon = LoadIcon(nullptr, IDI_EXCLAMATION);
  EXPECT_TRUE(win::TrayAdd(icon));
  // A second icon with the same window and id is refused; that pair also identifies the icon for
  // TrayIconRect and TrayDelete.
  EXPECT_FALSE(win::TrayAdd(icon));
  RECT ir = win::TrayIconRect(b, 9);
  ASSERT_FALSE(IsRectEmpty(&ir));
  std::vector<LPARAM> got;
  On(b, [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
    // The callback carries the icon's id in wParam and the mouse message in lParam.
    if (m == WM_APP + 1 && w == 9) got.push_back(l);
    return false;
  });
  D().Click(ir.left + 8, ir.top + 8);
  // Searches rather than compares the whole list, as one click can report other mouse messages
  // too.
  EXPECT_NE(std::find(got.begin(), got.end(), LPARAM(WM_LBUTTONDOWN)), got.end());
  int yellow = 0;
  for (int y = ir.top; y < ir.bottom; ++y)
    for (int x = ir.left; x < ir.right; ++x) {
      COLORREF c = D().ScreenPixel(x, y);
      // Strong red and green with little blue counts as yellow: (255, 255, 0) passes, while white
      // fails on its blue.
      yellow += GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) < 80;
    }
  EXPECT_GT(yellow, 10) << "the icon is drawn in the tray";
  EXPECT_TRUE(win::TrayDelete(b, 9));
  EXPECT_TRUE(win::TrayIcons().empty());
}

TEST_F(PaintTest, DesktopScreenshotWithEveryFrameKind) {
  HWND main = Top("Main window", 30, 30, 360, 260, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
  SetScrollRange(main, SB_VERT, 0, 50, TRUE);
  SetScrollRange(main, SB_HORZ, 0, 50, TRUE);
  SetScrollPos(main, SB_VERT, 25, TRUE);
  Child(main, 1, 20, 20, 150, 60, WS_CHILD | WS_VISIBLE | WS_BORDER);
  HWND edge = CreateWindowEx(WS_EX_CLIENTEDGE, "TestWnd", "", WS_CHILD | WS_VISIBLE, 20, 100, 150, 60, main, nullptr,
                             nullptr, nullptr);
  HWND dialog = Top("Dialog with help", 420, 40, 260, 150, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                    WS_EX_DLGMODALFRAME | WS_EX_CONTEXTHELP);
  HWND tool = Top("Tool", 420, 230, 160, 120, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE,
                  WS_EX_TOOLWINDOW);
  win::TrayIcon icon;
  icon.window = main;
  icon.id = 1;
  icon.icon = LoadIcon(nullptr, IDI_ASTERISK);
  win::TrayAdd(icon);
  // Leaves the dialog and the tool window inactive, which the tool caption's colour below relies
  // on.
  SetActiveWindow(main);
  D().RunUntilIdle();
  std::string file = testing_support::TestOutputPath("win_desktop.png");
  ASSERT_TRUE(D().SaveScreenPng(file));
  RECT r;
  // The tool window's small caption: 15 pixels, inactive.
  GetWindowRect(tool, &r);
  // The small caption area spans rows 4 to 18 below the window's top: row 11 is mid-caption and
  // row 18 the line under it.
  EXPECT_EQ(D().ScreenPixel(r.left + 40, r.top + 4 + 7), GetSysColor(COLOR_INACTIVECAPTION));
  EXPECT_EQ(D().ScreenPixel(r.left + 40, r.top + 4 + 14), GetSysColor(COLOR_3DFACE));
  // The dialog's fixed frame: face colour inside the raised edge.
  GetWindowRect(dialog, &r);
  EXPECT_EQ(D().ScreenPixel(r.left + 2, r.top + 60), GetSysColor(COLOR_3DFACE));
  // The main window's scroll bars: an arrow button face at the top of the vertical bar.
  GetWindowRect(main, &r);
  // 4 frame pixels and 18 caption rows lead to the client area; 3 more in from the top and from
  // the right land on the arrow button's face.
  EXPECT_EQ(D().ScreenPixel(r.right - 4 - 3, r.top + 4 + 18 + 3), GetSysColor(COLOR_3DFACE));
  // The size box between the bars.
  EXPECT_EQ(D().ScreenPixel(r.right - 4 - 15, r.bottom - 4 - 15), GetSysColor(COLOR_3DFACE));
  RECT er;
  GetWindowRect(edge, &er);
  // A sunken edge is two pixels wide, shadow outside and dark shadow inside. 20 rows down keeps
  // clear of the corners.
  EXPECT_EQ(D().ScreenPixel(er.left, er.top + 20), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(D().ScreenPixel(er.left + 1, er.top + 20), GetSysColor(COLOR_3DDKSHADOW));
}

TEST_F(PaintTest, ChangedSystemColoursRepaintEverything) {
  HWND h = Top("colours", 50, 50, 200, 120);
  D().RunUntilIdle();
  EXPECT_EQ(D().ClientPixel(h, 20, 20), GetSysColor(COLOR_WINDOW));
  D().Log(h);
  int index = COLOR_WINDOW;
  // System colours are shared by all windows, so the old value is kept to be put back at the end.
  COLORREF old = GetSysColor(index);
  COLORREF pink = RGB(255, 192, 203);
  SetSysColors(1, &index, &pink);
  D().RunUntilIdle();
  EXPECT_EQ(D().MessageTrace(h, {"WM_SYSCOLORCHANGE"}), "WM_SYSCOLORCHANGE");
  EXPECT_EQ(D().ClientPixel(h, 20, 20), pink);
  SetSysColors(1, &index, &old);
  D().RunUntilIdle();
  // Restoring the colour also has to repaint, so the change is checked in both directions.
  EXPECT_EQ(D().ClientPixel(h, 20, 20), old);
}

TEST_F(PaintTest, PressesOnChildrenNotifyTheirParentsFirst) {
  HWND top = Top("notify", 0, 0, 300, 200);
  HWND panel = Child(top, 1, 10, 10, 200, 100);
  HWND button = Child(panel, 2, 20, 20, 50, 20);
  HWND quiet = CreateWindowEx(WS_EX_NOPARENTNOTIFY, "TestWnd", "", WS_CHILD | WS_VISIBLE, 100, 20, 50, 20, panel,
                              nullptr, nullptr, nullptr);
  D().Log(top, true);
  D().Click(button, 5, 5);
  std::vector<std::pair<HWND, std::string>> seen;
  for (auto& m : D().Messages())
    if (m.name == "WM_PARENTNOTIFY" || m.name == "WM_LBUTTONDOWN") seen.emplace_back(m.hwnd, m.name);
  // The notice climbs from the nearest parent to the top-level window, and only then does the
  // button get its press.
  std::vector<std::pair<HWND, std::string>> expected{
      {panel, "WM_PARENTNOTIFY"}, {top, "WM_PARENTNOTIFY"}, {button, "WM_LBUTTONDOWN"}};
  EXPECT_EQ(seen, expected);
  for (auto& m : D().Messages())
    if (m.name == "WM_PARENTNOTIFY" && m.hwnd == top) {
      EXPECT_EQ(LOWORD(m.wParam), UINT(WM_LBUTTONDOWN));
      // The position is in the receiving window's client coordinates: panel at 10, button at 20
      // within it and the click at 5 give 35.
      EXPECT_EQ(GET_X_LPARAM(m.lParam), 10 + 20 + 5);
    }
  D().ClearLog();
  D().Click(quiet, 5, 5);
  // With nullptr the trace is not tied to one window, so WS_EX_NOPARENTNOTIFY must have kept the
  // notice from the panel as well as from top.
  EXPECT_EQ(D().MessageTrace(nullptr, {"WM_PARENTNOTIFY"}), "");
}
