// The "EDIT" class driven by keys, mouse and messages through the test driver.
#include <algorithm>
#include <cstring>

#include "CtlTestSupport.h"

#include <gdi/Gdi.h>

namespace ctltest {
namespace {

constexpr int kEdit = 100;

class CtlEditTest : public ControlTest {
protected:
  HWND MakeEdit(DWORD style = ES_AUTOHSCROLL, const char* text = "", int w = 200, int h = 21) {
    HWND e = Child("EDIT", text, style | WS_TABSTOP, 10, 10, w, h, kEdit, WS_EX_CLIENTEDGE);
    EXPECT_NE(e, nullptr);
    SetFocus(e);
    driver.RunUntilIdle();
    rec.Clear();
    return e;
  }
};

TEST_F(CtlEditTest, TypingReplacesAndExtendsTheSelectionByKeys) {
  HWND e = MakeEdit();
  driver.Type("one two three");
  EXPECT_EQ(Text(e), "one two three");
  EXPECT_EQ(Sel(e), std::make_pair(13, 13));
  // Ctrl+Left goes back by words; Ctrl+Shift+Left extends by a word.
  driver.Key(VK_LEFT, win::ksCtrl);
  EXPECT_EQ(Sel(e), std::make_pair(8, 8));
  driver.Key(VK_LEFT, win::ksCtrl | win::ksShift);
  EXPECT_EQ(Sel(e), std::make_pair(4, 8));
  driver.Type("2 ");
  EXPECT_EQ(Text(e), "one 2 three");
  // Shift+Home selects back to the start; typing replaces the selection.
  driver.Key(VK_END);
  driver.Key(VK_LEFT, win::ksShift);
  driver.Key(VK_LEFT, win::ksShift);
  EXPECT_EQ(Sel(e), std::make_pair(9, 11));
  driver.Key(VK_HOME, win::ksShift);
  EXPECT_EQ(Sel(e), std::make_pair(0, 11));
  driver.Type("X");
  EXPECT_EQ(Text(e), "X");
  // Left without Shift collapses a selection to its start; Backspace and Delete edit.
  SendMessage(e, WM_SETTEXT, 0, LPARAM("abcdef"));
  SendMessage(e, EM_SETSEL, 2, 4);
  driver.Key(VK_LEFT);
  EXPECT_EQ(Sel(e), std::make_pair(2, 2));
  driver.Key(VK_DELETE);
  driver.Type("\b");
  EXPECT_EQ(Text(e), "adef");
  EXPECT_EQ(SendMessage(e, EM_GETMODIFY, 0, 0), TRUE);
}

TEST_F(CtlEditTest, MouseClickDragAndDoubleClickSelect) {
  HWND e = MakeEdit(ES_AUTOHSCROLL, "alpha beta gamma");
  SendMessage(e, EM_SETSEL, WPARAM(-1), 0);
  LRESULT start = SendMessage(e, EM_POSFROMCHAR, 6, 0);
  LRESULT end = SendMessage(e, EM_POSFROMCHAR, 10, 0);
  int y = GET_Y_LPARAM(start) + 4;
  driver.Drag(e, POINT{GET_X_LPARAM(start) + 1, y}, POINT{GET_X_LPARAM(end) + 1, y});
  EXPECT_EQ(Sel(e), std::make_pair(6, 10));
  LRESULT g = SendMessage(e, EM_POSFROMCHAR, 13, 0);
  driver.DoubleClick(e, GET_X_LPARAM(g), y);
  EXPECT_EQ(Sel(e), std::make_pair(11, 16));
  // A shift-click extends from the anchor.
  driver.Click(e, GET_X_LPARAM(start), y);
  LRESULT b = SendMessage(e, EM_POSFROMCHAR, 2, 0);
  driver.Click(e, GET_X_LPARAM(b), y, VK_LBUTTON, win::ksShift);
  EXPECT_EQ(Sel(e), std::make_pair(2, 6));
}

TEST_F(CtlEditTest, ClipboardAndOneLevelUndo) {
  HWND e = MakeEdit(ES_AUTOHSCROLL, "Hello world");
  SendMessage(e, EM_SETSEL, 0, 5);
  driver.Key('C', win::ksCtrl);
  EXPECT_EQ(win::GetClipboardText(), "Hello");
  driver.Key(VK_END);
  driver.Key('V', win::ksCtrl);
  EXPECT_EQ(Text(e), "Hello worldHello");
  EXPECT_EQ(SendMessage(e, EM_CANUNDO, 0, 0), TRUE);
  driver.Key('Z', win::ksCtrl);
  EXPECT_EQ(Text(e), "Hello world");
  // Undoing the undo brings the paste back, as the platform's edit does.
  SendMessage(e, WM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), "Hello worldHello");
  // Cut, then paste by message.
  SendMessage(e, EM_SETSEL, 0, 6);
  driver.Key('X', win::ksCtrl);
  EXPECT_EQ(Text(e), "worldHello");
  EXPECT_EQ(win::GetClipboardText(), "Hello ");
  SendMessage(e, EM_SETSEL, 5, 5);
  SendMessage(e, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(e), "worldHello Hello");
  // Consecutive typing is one undo step.
  SendMessage(e, WM_SETTEXT, 0, LPARAM(""));
  EXPECT_EQ(SendMessage(e, EM_CANUNDO, 0, 0), FALSE);
  driver.Type("abc");
  driver.Key('Z', win::ksCtrl);
  EXPECT_EQ(Text(e), "");
  SendMessage(e, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_EQ(SendMessage(e, EM_CANUNDO, 0, 0), FALSE);
  // A multi-line paste into a single-line edit keeps the first line.
  win::SetClipboardText("first\r\nsecond");
  SendMessage(e, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(e), "first");
  // Password edits never give their text away.
  SendMessage(e, EM_SETPASSWORDCHAR, '*', 0);
  SendMessage(e, EM_SETSEL, 0, -1);
  SendMessage(e, WM_COPY, 0, 0);
  EXPECT_EQ(win::GetClipboardText(), "first\r\nsecond");
  EXPECT_EQ(SendMessage(e, EM_GETPASSWORDCHAR, 0, 0), '*');
}

TEST_F(CtlEditTest, SetSelCases) {
  HWND e = MakeEdit(ES_AUTOHSCROLL, "0123456789");
  struct Case {
    int start, end;
    std::pair<int, int> expected;
  };
  const Case cases[] = {
      {2, 5, {2, 5}}, {5, 2, {2, 5}}, {0, -1, {0, 10}}, {3, 100, {3, 10}}, {7, 7, {7, 7}},
  };
  for (const Case& c : cases) {
    SendMessage(e, EM_SETSEL, WPARAM(c.start), LPARAM(c.end));
    EXPECT_EQ(Sel(e), c.expected) << c.start << "," << c.end;
  }
  // Past 65535 the packed answer is -1 while the pointers get the positions.
  HWND big = Child("EDIT", "", ES_MULTILINE | ES_AUTOHSCROLL, 10, 100, 100, 40, 5);
  SendMessage(big, EM_LIMITTEXT, 0, 0);
  std::string longText(70000, 'x');
  SetWindowText(big, longText.c_str());
  SendMessage(big, EM_SETSEL, 10, 69000);
  DWORD from = 0, to = 0;
  EXPECT_EQ(SendMessage(big, EM_GETSEL, WPARAM(&from), LPARAM(&to)), -1);
  EXPECT_EQ(from, 10u);
  EXPECT_EQ(to, 69000u);
  DestroyWindow(big);
  // A negative start removes the selection and leaves the caret where it was.
  SendMessage(e, EM_SETSEL, 2, 6);
  SendMessage(e, EM_SETSEL, WPARAM(-1), 0);
  EXPECT_EQ(Sel(e), std::make_pair(6, 6));
  // EM_REPLACESEL replaces the selection and can be undone.
  SendMessage(e, EM_SETSEL, 0, 2);
  SendMessage(e, EM_REPLACESEL, TRUE, LPARAM("ab"));
  EXPECT_EQ(Text(e), "ab23456789");
  SendMessage(e, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), "0123456789");
}

TEST_F(CtlEditTest, NotificationsAndLimit) {
  HWND e = MakeEdit();
  driver.Type("ab");
  EXPECT_EQ(rec.Codes(kEdit), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  rec.Clear();
  SendMessage(e, EM_LIMITTEXT, 4, 0);
  driver.Type("cde");
  EXPECT_EQ(Text(e), "abcd");
  EXPECT_EQ(rec.Codes(kEdit), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));
  // WM_SETTEXT is not limited; a single-line edit reports it as a change.
  rec.Clear();
  SetWindowText(e, "longer than four");
  EXPECT_EQ(Text(e), "longer than four");
  EXPECT_EQ(rec.Codes(kEdit), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(SendMessage(e, EM_GETMODIFY, 0, 0), FALSE);
  // Focus changes.
  rec.Clear();
  HWND other = Child("BUTTON", "B", BS_PUSHBUTTON, 10, 60, 60, 23, 7);
  SetFocus(other);
  SetFocus(e);
  EXPECT_EQ(rec.Codes(kEdit), (std::vector<int>{EN_KILLFOCUS, EN_SETFOCUS}));
  // The parent's brush answers WM_CTLCOLOREDIT.
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  rec.editBrush = yellow;
  InvalidateRect(e, nullptr, TRUE);
  driver.RunUntilIdle();
  RECT r;
  GetClientRect(e, &r);
  EXPECT_EQ(driver.ClientPixel(e, r.right - 2, r.bottom - 2), RGB(255, 255, 0));
  rec.editBrush = nullptr;
  DestroyWindow(e);
  DeleteObject(yellow);
}

TEST_F(CtlEditTest, StylesFilterInput) {
  HWND upper = MakeEdit(ES_AUTOHSCROLL | ES_UPPERCASE);
  driver.Type("abc");
  EXPECT_EQ(Text(upper), "ABC");
  DestroyWindow(upper);

  HWND number = MakeEdit(ES_AUTOHSCROLL | ES_NUMBER);
  win::SoundLog().clear();
  driver.Type("1a2");
  EXPECT_EQ(Text(number), "12");
  EXPECT_EQ(win::SoundLog().size(), 1u);
  DestroyWindow(number);

  HWND ro = MakeEdit(ES_AUTOHSCROLL | ES_READONLY, "fixed");
  driver.Type("x");
  driver.Key(VK_DELETE);
  EXPECT_EQ(Text(ro), "fixed");
  SendMessage(ro, EM_SETREADONLY, FALSE, 0);
  driver.Type("!");
  EXPECT_EQ(Text(ro), "!fixed");
  DestroyWindow(ro);

  // Without ES_AUTOHSCROLL a single-line edit takes only what fits.
  HWND narrow = MakeEdit(0, "", 40);
  driver.Type("wwwwwwwwwwwwwwwwwwww");
  EXPECT_LT(GetWindowTextLength(narrow), 20);
  EXPECT_GT(GetWindowTextLength(narrow), 0);
  EXPECT_EQ(rec.Codes(kEdit).back(), EN_MAXTEXT);
}

TEST_F(CtlEditTest, SingleLineScrollsHorizontally) {
  HWND e = MakeEdit(ES_AUTOHSCROLL, "", 60);
  driver.Type("the quick brown fox jumps over the lazy dog");
  EXPECT_GT(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // The caret's character shows inside the client area.
  LRESULT p = SendMessage(e, EM_POSFROMCHAR, GetWindowTextLength(e), 0);
  RECT r;
  GetClientRect(e, &r);
  EXPECT_LE(GET_X_LPARAM(p), r.right);
  EXPECT_GE(GET_X_LPARAM(p), 0);
  driver.Key(VK_HOME);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(CtlEditTest, MultiLineLinesAndNavigation) {
  HWND e = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL, "line one\r\nline two\r\nthird", 200, 80);
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 10);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 5, 0), -1);
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 12, 0), 8);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 21, 0), 2);
  char buf[32] = {};
  WORD size = sizeof buf;
  std::memcpy(buf, &size, sizeof size);
  LRESULT n = SendMessage(e, EM_GETLINE, 1, LPARAM(buf));
  EXPECT_EQ(std::string(buf, std::size_t(n)), "line two");
  // Down keeps the column; Return splits the line.
  SendMessage(e, EM_SETSEL, 3, 3);
  driver.Key(VK_DOWN);
  EXPECT_EQ(Sel(e), std::make_pair(13, 13));
  driver.Key(VK_END);
  driver.Type("\n");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
  EXPECT_EQ(Text(e), "line one\r\nline two\r\n\r\nthird");
  // Char positions and points agree.
  for (int i : {0, 5, 12, 24}) {
    LRESULT pt = SendMessage(e, EM_POSFROMCHAR, WPARAM(i), 0);
    LRESULT back = SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(WORD(GET_X_LPARAM(pt) + 1), WORD(GET_Y_LPARAM(pt) + 2)));
    EXPECT_EQ(LOWORD(back), i);
  }
  // WM_SETTEXT on a multi-line edit sends no EN_CHANGE.
  rec.Clear();
  SetWindowText(e, "x");
  EXPECT_TRUE(rec.Codes(kEdit).empty());
  // Many lines scroll the view with the caret.
  std::string many;
  for (int i = 0; i < 30; ++i)
    many += "row " + std::to_string(i) + "\r\n";
  SetWindowText(e, many.c_str());
  SendMessage(e, EM_SETSEL, WPARAM(many.size()), LPARAM(many.size()));
  SendMessage(e, EM_SCROLLCARET, 0, 0);
  EXPECT_GT(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 20);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(e, SB_VERT, &si);
  EXPECT_EQ(si.nPos, SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0));
  SendMessage(e, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(CtlEditTest, TabsMoveToTabStopsInMultiLineEdits) {
  HWND e = MakeEdit(ES_MULTILINE | ES_AUTOHSCROLL, "a\tb\r\nab\tc", 300, 60);
  // Both tabs end at the same stop: "b" and "c" line up.
  LRESULT b = SendMessage(e, EM_POSFROMCHAR, 2, 0);
  LRESULT c = SendMessage(e, EM_POSFROMCHAR, 8, 0);
  EXPECT_EQ(GET_X_LPARAM(b), GET_X_LPARAM(c));
  EXPECT_GT(GET_X_LPARAM(b), GET_X_LPARAM(SendMessage(e, EM_POSFROMCHAR, 1, 0)) + 10);
  // One stop every 100 dialog units moves them further.
  int stop = 100;
  EXPECT_EQ(SendMessage(e, EM_SETTABSTOPS, 1, LPARAM(&stop)), TRUE);
  LRESULT b2 = SendMessage(e, EM_POSFROMCHAR, 2, 0);
  EXPECT_GT(GET_X_LPARAM(b2), GET_X_LPARAM(b));
  EXPECT_EQ(GET_X_LPARAM(b2), GET_X_LPARAM(SendMessage(e, EM_POSFROMCHAR, 8, 0)));
  // Clicking right of the tab's middle puts the caret after it.
  driver.Click(e, GET_X_LPARAM(b2) - 2, GET_Y_LPARAM(b2) + 3);
  EXPECT_EQ(Sel(e), std::make_pair(2, 2));
}

// A one-row multi-line edit used for its alignment, with its formatting rectangle narrowed to
// leave room for a button, as aligned edit components make it.
TEST_F(CtlEditTest, AlignedOneRowEditWithNarrowedRectangle) {
  HWND e = MakeEdit(ES_MULTILINE | ES_RIGHT, "", 150, 21);
  RECT c;
  GetClientRect(e, &c);
  RECT r{0, 0, c.right - 20, c.bottom};
  SendMessage(e, EM_SETRECTNP, 0, LPARAM(&r));
  RECT got;
  SendMessage(e, EM_GETRECT, 0, LPARAM(&got));
  EXPECT_EQ(got, r);
  driver.Type("42");
  EXPECT_EQ(Text(e), "42");
  // Right-aligned: the text ends at the rectangle's right edge.
  LRESULT end = SendMessage(e, EM_POSFROMCHAR, 2, 0);
  EXPECT_NEAR(GET_X_LPARAM(end), r.right, 2);
  LRESULT start = SendMessage(e, EM_POSFROMCHAR, 0, 0);
  EXPECT_GT(GET_X_LPARAM(start), r.right / 2);
  // There is no second row to go to: Return is refused.
  rec.Clear();
  driver.Type("\n");
  EXPECT_EQ(Text(e), "42");
  EXPECT_EQ(rec.Codes(kEdit), (std::vector<int>{EN_MAXTEXT}));
  // The caret goes to the end with the largest positions.
  SendMessage(e, EM_SETSEL, 2147483647, 2147483647);
  SendMessage(e, EM_SCROLLCARET, 0, 0);
  EXPECT_EQ(Sel(e), std::make_pair(2, 2));
}

TEST_F(CtlEditTest, WordWrapBreaksAtBlanks) {
  HWND e = MakeEdit(ES_MULTILINE, "", 80, 120);
  SetWindowText(e, "aaaa bbbb cccc dddd eeee");
  LRESULT lines = SendMessage(e, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(lines, 1);
  // Every line but the last ends in a blank: words are not split.
  for (int i = 0; i + 1 < lines; ++i) {
    LRESULT start = SendMessage(e, EM_LINEINDEX, WPARAM(i), 0);
    LRESULT len = SendMessage(e, EM_LINELENGTH, WPARAM(start), 0);
    std::string t = Text(e);
    EXPECT_EQ(t[std::size_t(start + len - 1)], ' ') << "line " << i;
  }
  // A narrower formatting rectangle wraps into more lines.
  RECT narrow{0, 0, 40, 100};
  SendMessage(e, EM_SETRECT, 0, LPARAM(&narrow));
  EXPECT_GT(SendMessage(e, EM_GETLINECOUNT, 0, 0), lines);
  RECT got;
  SendMessage(e, EM_GETRECT, 0, LPARAM(&got));
  EXPECT_EQ(got, narrow);
  // A bigger font makes taller lines.
  LRESULT before = SendMessage(e, EM_POSFROMCHAR, WPARAM(SendMessage(e, EM_LINEINDEX, 1, 0)), 0);
  LOGFONT lf;
  lf.lfHeight = -24;
  std::strcpy(lf.lfFaceName, "MS Sans Serif");
  HFONT big = CreateFontIndirect(&lf);
  SendMessage(e, WM_SETFONT, WPARAM(big), TRUE);
  EXPECT_EQ(SendMessage(e, WM_GETFONT, 0, 0), LRESULT(big));
  LRESULT after = SendMessage(e, EM_POSFROMCHAR, WPARAM(SendMessage(e, EM_LINEINDEX, 1, 0)), 0);
  EXPECT_GT(GET_Y_LPARAM(after), GET_Y_LPARAM(before));
  SendMessage(e, EM_SETRECT, 0, 0);
  RECT fmt;
  SendMessage(e, EM_GETRECT, 0, LPARAM(&fmt));
  SendMessage(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(5, 7));
  EXPECT_EQ(SendMessage(e, EM_GETMARGINS, 0, 0), MAKELRESULT(5, 7));
  RECT margins;
  SendMessage(e, EM_GETRECT, 0, LPARAM(&margins));
  EXPECT_EQ(margins.left, 5);
  DestroyWindow(e);
  DeleteObject(big);
}

}  // namespace
}  // namespace ctltest

namespace ctltest {
namespace {

// The class library makes its own classes from the built-in ones: it copies a class with
// GetClassInfo, registers it under a new name with a procedure of its own, and passes every
// message on to the copied procedure.
WNDPROC gEditProc;
int gSeen = 0;
LRESULT SuperEditProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CHAR)
    ++gSeen;
  return CallWindowProc(gEditProc, w, m, wp, lp);
}

TEST_F(CtlEditTest, SuperclassOfEditWorks) {
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(nullptr, "Edit", &wc));
  gEditProc = wc.lpfnWndProc;
  gSeen = 0;
  wc.lpfnWndProc = SuperEditProc;
  wc.lpszClassName = "CtlTestSuperEdit";
  WNDCLASS existing;
  if (!GetClassInfo(nullptr, wc.lpszClassName, &existing)) {
    ASSERT_NE(RegisterClass(&wc), 0);
  }
  HWND e = Child("CtlTestSuperEdit", "base", ES_AUTOHSCROLL, 10, 10, 150, 21, 9, WS_EX_CLIENTEDGE);
  ASSERT_NE(e, nullptr);
  SetFocus(e);
  SendMessage(e, EM_SETSEL, 4, 4);
  driver.Type("ball");
  EXPECT_EQ(Text(e), "baseball");
  EXPECT_EQ(gSeen, 4);
  EXPECT_EQ(rec.Codes(9).back(), EN_CHANGE);
}

}  // namespace
}  // namespace ctltest

namespace ctltest {
namespace {

// The client area of a window painted by message into a fresh bitmap, as pixels.
std::vector<COLORREF> PaintedPixels(HWND window, UINT msg, LPARAM lParam) {
  RECT r;
  GetClientRect(window, &r);
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(nullptr, r.right, r.bottom);
  HGDIOBJ old = SelectObject(mem, bm);
  SendMessage(window, msg, WPARAM(mem), lParam);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 0; x < r.right; ++x) pixels.push_back(GetPixel(mem, x, y));
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  return pixels;
}

TEST_F(CtlEditTest, CopiesShowOtherTextAndLeaveTheEditAlone) {
  HWND own = MakeEdit(ES_AUTOHSCROLL, "first text");
  SendMessage(own, EM_SETSEL, 1, 4);
  HWND plain = Child("EDIT", "a copy's text", ES_AUTOHSCROLL, 10, 40, 200, 21, kEdit + 1, WS_EX_CLIENTEDGE);
  rec.Clear();
  const std::string text = "a copy's text";
  CTLCOPY copy;
  copy.text = text.data();
  copy.length = int(text.size());
  EXPECT_EQ(SendMessage(own, WM_CTLPAINTCOPY, 0, LPARAM(&copy)), 0);  // no context: nothing
  // The copy looks exactly like an unfocused edit showing that text.
  EXPECT_EQ(PaintedPixels(own, WM_CTLPAINTCOPY, LPARAM(&copy)), PaintedPixels(plain, WM_PRINTCLIENT, 0));
  EXPECT_NE(PaintedPixels(own, WM_PRINTCLIENT, 0), PaintedPixels(plain, WM_PRINTCLIENT, 0));
  // The edit keeps its text, selection and modified flag and tells its parent nothing.
  EXPECT_EQ(Text(own), "first text");
  EXPECT_EQ(Sel(own), std::make_pair(1, 4));
  EXPECT_EQ(SendMessage(own, EM_GETMODIFY, 0, 0), 0);
  EXPECT_TRUE(rec.commands.empty());
  // Aligned to the right, the glyphs move to the end of the format rectangle.
  copy.align = ES_RIGHT;
  EXPECT_NE(PaintedPixels(own, WM_CTLPAINTCOPY, LPARAM(&copy)), PaintedPixels(plain, WM_PRINTCLIENT, 0));
  // Windows of other classes do not know the message.
  HWND stat = Child("STATIC", "x", 0, 10, 70, 50, 20, kEdit + 2);
  EXPECT_EQ(SendMessage(stat, WM_CTLPAINTCOPY, 0, LPARAM(&copy)), 0);
}

int CharX(HWND edit, int pos) { return GET_X_LPARAM(SendMessage(edit, EM_POSFROMCHAR, WPARAM(pos), 0)); }

// A line far longer than the edit paints as the part of it that shows: from its first
// character wholly in view (k) to the end of the formatting rectangle (a pixel before the
// client area's), the pixels are those a wide edit shows of the line from k on, with the
// selection that falls there (a tab of a single-line edit is a character like any other).
TEST_F(CtlEditTest, ALongLinePaintsAsThePartThatShows) {
  std::string longText;
  while (longText.size() < 200000) longText += "The quick brown fox\tjumps over the lazy dog. ";
  struct Case {
    const char* what;
    DWORD style;
    char password;
    int anchor, caret;
  };
  const Case cases[] = {
      {"its start", ES_AUTOHSCROLL, 0, 0, 0},
      {"a selection at its start", ES_AUTOHSCROLL | ES_NOHIDESEL, 0, 3, 9},
      {"a selection from the start beyond the view", ES_AUTOHSCROLL | ES_NOHIDESEL, 0, 20, 0},
      {"masked", ES_AUTOHSCROLL, '*', 0, 0},
      {"one line of a multi-line edit, with tabs", ES_AUTOHSCROLL | ES_MULTILINE, 0, 0, 0},
      {"scrolled to the middle", ES_AUTOHSCROLL, 0, 100000, 100000},
      {"a selection into the view from before it", ES_AUTOHSCROLL | ES_NOHIDESEL, 0, 99000, 100003},
      {"masked and scrolled", ES_AUTOHSCROLL | ES_NOHIDESEL, '#', 150020, 150000},
      {"scrolled to the end", ES_AUTOHSCROLL, 0, int(longText.size()), int(longText.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND whole = Child("EDIT", "", c.style, 10, 10, 200, 21, kEdit, WS_EX_CLIENTEDGE);
    if (c.password) SendMessage(whole, EM_SETPASSWORDCHAR, WPARAM(c.password), 0);
    SetWindowText(whole, longText.c_str());
    SendMessage(whole, EM_SETSEL, WPARAM(c.anchor), LPARAM(c.caret));
    SendMessage(whole, EM_SCROLLCARET, 0, 0);
    ASSERT_EQ(GetWindowTextLength(whole), int(longText.size()));
    // The first character wholly in view (positions far out of it do not fit the answer).
    int k = int(SendMessage(whole, EM_GETFIRSTVISIBLELINE, 0, 0));
    while (CharX(whole, k) < 1) ++k;
    const std::string rest = longText.substr(std::size_t(k), 200);
    HWND wide = Child("EDIT", "", c.style, 10, 40, 1600, 21, kEdit + 1, WS_EX_CLIENTEDGE);
    if (c.password) SendMessage(wide, EM_SETPASSWORDCHAR, WPARAM(c.password), 0);
    SetWindowText(wide, rest.c_str());
    SendMessage(wide, EM_SETSEL, WPARAM(std::max(0, c.anchor - k)), LPARAM(std::max(0, c.caret - k)));
    ASSERT_EQ(SendMessage(wide, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    const int dx = CharX(whole, k) - CharX(wide, 0);
    RECT small, large;
    GetClientRect(whole, &small);
    GetClientRect(wide, &large);
    const std::vector<COLORREF> got = PaintedPixels(whole, WM_PRINTCLIENT, 0);
    const std::vector<COLORREF> want = PaintedPixels(wide, WM_PRINTCLIENT, 0);
    int differ = 0, inked = 0;
    for (int y = 0; y < small.bottom; ++y)
      for (int x = CharX(whole, k) + 2; x < small.right - 1; ++x) {  // past ink of the character before
        const COLORREF pixel = got[std::size_t(y * small.right + x)];
        differ += pixel != want[std::size_t(y * large.right + x - dx)];
        inked += pixel != got.front();
      }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(inked, 0);  // something of the text shows, not only the background
    DestroyWindow(whole);
    DestroyWindow(wide);
  }
}

}  // namespace
}  // namespace ctltest
