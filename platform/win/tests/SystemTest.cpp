// System services: the clipboard, metrics and parameters, message boxes with scripted answers,
// application bars and the screen size.
#include <gdi/Dib.h>
#include <gdi/Surface.h>

#include "WinTestSupport.h"

using namespace wintest;

namespace {
// Drives the clipboard, system metrics, message boxes, application bars and stock cursors on the
// emulated desktop that WinTest sets up. The fixture adds nothing of its own; the tests make
// windows with Top, hook their messages with On and steer the desktop through D(). The expected
// rectangles rest on a 1024 by 768 screen whose bottom 28 pixels belong to the taskbar, which
// leaves a work area down to y = 740. Notices to windows are checked only after D().RunUntilIdle()
// has let them arrive.
class SystemTest : public WinTest {};
}  // namespace

TEST_F(SystemTest, ClipboardKeepsTextAndOffersItsOtherForms) {
  HWND h = Top("clip", 0, 0, 100, 100);
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr) << "not open";
  ASSERT_TRUE(OpenClipboard(h));
  EXPECT_FALSE(OpenClipboard(nullptr)) << "open by another";
  EXPECT_TRUE(EmptyClipboard());
  // The literal is split because a hex escape takes as many hex digits as follow, and would
  // swallow the e. The array holds six bytes: G, r, 0xFC, 0xDF, e and the NUL.
  const char text[] = "Gr\xFC\xDF" "e";
  HANDLE mem = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  std::memcpy(GlobalLock(mem), text, sizeof text);
  GlobalUnlock(mem);
  // On success the clipboard owns the memory, so the test does not free it.
  EXPECT_EQ(SetClipboardData(CF_TEXT, mem), mem);
  // A refused handle must not disturb the text already stored; GetClipboardText below still finds
  // it.
  EXPECT_EQ(SetClipboardData(CF_TEXT, reinterpret_cast<HANDLE>(std::uintptr_t(0x1234))), nullptr) << "bad handle";
  UINT custom = RegisterClipboardFormat("Collection Grid Cells");
  // Registered formats get numbers from 0xC000 up, clear of the predefined ones.
  EXPECT_GE(custom, 0xC000u);
  HANDLE cells = GlobalAlloc(GMEM_MOVEABLE, 4);
  // The four bytes are never filled in, since only the presence of the format is checked.
  SetClipboardData(custom, cells);
  EXPECT_TRUE(CloseClipboard());
  // Ownership goes to the window that had the clipboard open when it was emptied, and it outlasts
  // the close.
  EXPECT_EQ(GetClipboardOwner(), h);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  // Nobody stored this format: it is offered because CF_TEXT can be converted to it.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(custom));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(win::GetClipboardText(), text);
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The handle still belongs to the clipboard, so it is locked and unlocked here but not freed.
  HANDLE wide = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(wide, nullptr);
  auto* units = static_cast<const std::uint16_t*>(GlobalLock(wide));
  // The bytes 0xFC and 0xDF have the same numbers as UTF-16 units. Unit 5 is the converted NUL, so
  // the terminator is carried over too.
  EXPECT_EQ(units[2], 0xFC);
  EXPECT_EQ(units[3], 0xDF);
  EXPECT_EQ(units[5], 0);
  GlobalUnlock(wide);
  // Zero starts the walk, and each later call passes the format just returned. The custom format
  // comes straight after CF_TEXT, so the derived Unicode form is not listed between them. The
  // clipboard has to be open for this.
  EXPECT_EQ(EnumClipboardFormats(0), UINT(CF_TEXT));
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), custom);
  char name[64];
  EXPECT_GT(GetClipboardFormatName(custom, name, sizeof name), 0);
  CloseClipboard();
  // Emptying tells the previous owner.
  D().Log(h);
  // h is still the owner, because the second open passed null but did not empty the clipboard.
  EXPECT_TRUE(win::SetClipboardText("new"));
  EXPECT_EQ(D().MessageTrace(h, {"WM_DESTROYCLIPBOARD"}), "WM_DESTROYCLIPBOARD");
  EXPECT_EQ(win::GetClipboardText(), "new");
}

TEST_F(SystemTest, ClipboardBitmapsComeBackAsDibs) {
  HBITMAP bm = CreateBitmap(3, 2, 1, 32, nullptr);
  gdi::Surface* s = gdi::SurfaceOf(bm);
  // ValueOf turns a colour into the surface's own pixel value. The two marked pixels lie in
  // opposite corners, so a flip in either direction would show.
  s->SetValue(0, 0, s->ValueOf(RGB(10, 20, 30)));
  s->SetValue(2, 1, s->ValueOf(RGB(200, 100, 50)));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The clipboard takes over the bitmap, which is why bm is not deleted here.
  SetClipboardData(CF_BITMAP, bm);
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE dib = GetClipboardData(CF_DIB);
  ASSERT_NE(dib, nullptr);
  auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  EXPECT_EQ(header->biWidth, 3);
  EXPECT_EQ(header->biHeight, 2);
  EXPECT_EQ(header->biBitCount, 32);
  // The pixels start right behind the header, as a 32-bit DIB of this kind has no colour table.
  const Byte* bits = reinterpret_cast<const Byte*>(header + 1);
  // Bottom-up: the top row (y = 0) is stored second.
  EXPECT_EQ(bits[12 + 0], 30);
  EXPECT_EQ(bits[12 + 1], 20);
  EXPECT_EQ(bits[12 + 2], 10);
  // Pixel (2, 1) is in the row stored first: 2 * 4 bytes to the pixel and 2 more to its red byte.
  EXPECT_EQ(bits[2 * 4 + 2], 200);
  GlobalUnlock(dib);
  CloseClipboard();
  // A screen capture as a bitmap for the clipboard.
  HBITMAP screen = win::CaptureScreenBitmap();
  BITMAP info;
  ASSERT_TRUE(GetObject(screen, sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 1024);
  // The caller owns the captured bitmap and has to delete it.
  DeleteObject(screen);
}

TEST_F(SystemTest, ClassicMetrics) {
  struct Case { int index, value; };
  const Case cases[] = {
      {SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768}, {SM_CYCAPTION, 18}, {SM_CXVSCROLL, 16}, {SM_CYHSCROLL, 16},
      {SM_CXEDGE, 2}, {SM_CXFRAME, 4}, {SM_CXDLGFRAME, 3}, {SM_CXBORDER, 1}, {SM_CYMENU, 18},
      {SM_CXICON, 32}, {SM_CXSMICON, 16}, {SM_CXDOUBLECLK, 4}, {SM_CXDRAG, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
  NONCLIENTMETRICS ncm;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  EXPECT_EQ(ncm.iCaptionHeight, 18);
  EXPECT_EQ(ncm.lfCaptionFont.lfWeight, FW_BOLD);
  // No messages are run before the checks, so metrics and taskbar must be up to date when this
  // call returns.
  win::SetScreenSize(800, 600);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  RECT tb;
  GetWindowRect(win::TaskbarWindow(), &tb);
  EXPECT_EQ(tb, (RECT{0, 600 - 28, 800, 600})) << "the taskbar follows the screen";
  MessageBeep(MB_ICONHAND);
  // 5 Hz is below the lowest pitch Beep accepts. The refused call leaves no entry, so the log
  // holds only the MessageBeep.
  EXPECT_FALSE(Beep(5, 10));
  ASSERT_EQ(win::SoundLog().size(), 1u);
  EXPECT_EQ(win::SoundLog()[0].type, UINT(MB_ICONHAND));
}

TEST_F(SystemTest, MessageBoxesTakeScriptedAnswersAndRecordEveryCall) {
  HWND h = Top("owner", 0, 0, 100, 100);
  // Prepares one answer, which the next box uses up; the two boxes after it have none.
  D().AnswerMessageBox(IDNO);
  EXPECT_EQ(MessageBox(h, "Save changes?", "Editor", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  // No answer left: the default button.
  EXPECT_EQ(MessageBox(h, "Retry?", "Disk", MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "Done", nullptr, MB_OK), IDOK);
  // Boxes are recorded whether their answer was scripted or the default.
  ASSERT_EQ(D().MessageBoxes().size(), 3u);
  EXPECT_EQ(D().MessageBoxes()[0].text, "Save changes?");
  EXPECT_EQ(D().MessageBoxes()[0].caption, "Editor");
  EXPECT_EQ(D().MessageBoxes()[0].type, UINT(MB_YESNOCANCEL | MB_ICONQUESTION));
  EXPECT_EQ(D().MessageBoxes()[2].caption, "Error") << "the platform's caption when none is given";
  // The Help button is added behind the buttons of the basic set.
  EXPECT_EQ(win::MessageBoxButtons(MB_ABORTRETRYIGNORE | MB_HELP),
            (std::vector<int>{IDABORT, IDRETRY, IDIGNORE, IDHELP}));
  EXPECT_EQ(win::MessageBoxDefaultId(MB_YESNO | MB_DEFBUTTON3), IDYES) << "a default beyond the buttons is the first";
  EXPECT_STREQ(win::MessageBoxButtonText(IDTRYAGAIN), "&Try Again");
}

TEST_F(SystemTest, AppBarsReserveEdgesAndShrinkTheWorkArea) {
  HWND bar = Top("bar", 0, 0, 100, 100, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
  HWND other = Top("other", 0, 0, 100, 100, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
  APPBARDATA abd;
  abd.hWnd = bar;
  abd.uCallbackMessage = WM_APP + 5;
  EXPECT_TRUE(win::AppBarMessage(ABM_NEW, &abd));
  EXPECT_FALSE(win::AppBarMessage(ABM_NEW, &abd)) << "registered once";
  abd.uEdge = ABE_BOTTOM;
  // The bar asks for 700 to 768, a thickness of 68. The taskbar starts at 740, so the whole strip
  // moves up to 672 to 740 and keeps its thickness.
  abd.rc = RECT{0, 700, 1024, 768};
  ASSERT_TRUE(win::AppBarMessage(ABM_QUERYPOS, &abd));
  EXPECT_EQ(abd.rc, (RECT{0, 740 - 68, 1024, 740})) << "moved above the taskbar";
  abd.uEdge = ABE_TOP;
  abd.rc = RECT{0, 0, 1024, 40};
  // Setting a position reserves it, while the query before only proposed one: the work area below
  // still ends at 740 and not at 672.
  ASSERT_TRUE(win::AppBarMessage(ABM_SETPOS, &abd));
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work, (RECT{0, 40, 1024, 740}));
  APPBARDATA second;
  second.hWnd = other;
  second.uCallbackMessage = WM_APP + 6;
  win::AppBarMessage(ABM_NEW, &second);
  second.uEdge = ABE_TOP;
  second.rc = RECT{0, 0, 1024, 30};
  win::AppBarMessage(ABM_QUERYPOS, &second);
  // 30 pixels asked for at the top start under the 40 already reserved, which gives 40 to 70.
  EXPECT_EQ(second.rc, (RECT{0, 40, 1024, 70})) << "below the first bar";
  // Removing a bar tells the others.
  bool notified = false;
  // Hooked just before the removal. Returning false leaves the message to its normal handling.
  On(other, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_APP + 6 && w == ABN_POSCHANGED) notified = true;
    return false;
  });
  win::AppBarMessage(ABM_REMOVE, &abd);
  D().RunUntilIdle();
  EXPECT_TRUE(notified);
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // The second bar only queried and never set a position, so nothing is reserved at the top once
  // the first is gone.
  EXPECT_EQ(work.top, 0);
  APPBARDATA tb;
  EXPECT_TRUE(win::AppBarMessage(ABM_GETTASKBARPOS, &tb));
  EXPECT_EQ(tb.uEdge, UINT(ABE_BOTTOM));
  EXPECT_EQ(tb.rc.top, 740);
}

// However thick a bar asks to be, it gets at most half of the free space on its axis, and the
// work area of the other windows is never empty or turned inside out.
TEST_F(SystemTest, AnOversizedAppBarIsClampedAndTheWorkAreaStays) {
  HWND bar = Top("bar", 0, 0, 100, 100, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
  APPBARDATA abd;
  abd.hWnd = bar;
  abd.uCallbackMessage = WM_APP + 5;
  ASSERT_TRUE(win::AppBarMessage(ABM_NEW, &abd));
  struct Case {
    UINT edge;
    RECT asked;   // the rectangle a bar 30,000 pixels thick asks for
    RECT given;   // what the shell fixes (the taskbar keeps the bottom 28 pixels)
    RECT work;
  };
  // The free space is 1024 by 740, so a bar gets at most 512 across or 370 down. The last row asks
  // for right = 1000 and left = 1024, a thickness of -24: it becomes zero at x = 1000, and the
  // work area ends there.
  const Case cases[] = {
      {ABE_RIGHT, {1024 - 30000, 0, 1024, 768}, {512, 0, 1024, 740}, {0, 0, 512, 740}},
      {ABE_LEFT, {0, 0, 30000, 768}, {0, 0, 512, 740}, {512, 0, 1024, 740}},
      {ABE_TOP, {0, 0, 1024, 30000}, {0, 0, 1024, 370}, {0, 370, 1024, 740}},
      {ABE_BOTTOM, {0, 768 - 30000, 1024, 768}, {0, 370, 1024, 740}, {0, 0, 1024, 370}},
      {ABE_RIGHT, {1024, 0, 1000, 768}, {1000, 0, 1000, 740}, {0, 0, 1000, 740}},  // negative thickness: none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    abd.uEdge = c.edge;
    abd.rc = c.asked;
    // The same bar moves in each pass, so its earlier strip must not count as taken. Otherwise the
    // left bar, following the right one, would find 512 pixels free and get only 256.
    ASSERT_TRUE(win::AppBarMessage(ABM_SETPOS, &abd));
    // The call writes the fixed rectangle back into the caller's record.
    EXPECT_EQ(abd.rc, c.given);
    RECT work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work, c.work);
    EXPECT_GT(work.right, work.left);
    EXPECT_GT(work.bottom, work.top);
  }
  win::AppBarMessage(ABM_REMOVE, &abd);
}

TEST_F(SystemTest, StockCursorsAndIconsAreSharedHandles) {
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  // Loading a stock cursor again gives the same handle, so callers must not destroy it. An unknown
  // number gives null.
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
  EXPECT_NE(LoadCursor(nullptr, IDC_IBEAM), arrow);
  EXPECT_EQ(LoadCursor(nullptr, 12345), nullptr);
  for (int id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK})
    EXPECT_NE(LoadIcon(nullptr, id), nullptr) << id;
  HWND h = Top("cursor", 0, 0, 200, 200);
  D().MoveTo(h, 50, 50);
  EXPECT_EQ(GetCursor(), arrow) << "the class cursor over the client area";
  RECT r;
  GetWindowRect(h, &r);
  // A rectangle's right edge is exclusive, so right - 1 is the last column still inside the
  // window, on its sizing border.
  D().MoveTo(r.right - 1, r.top + 100);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, r.right - 1);
}
