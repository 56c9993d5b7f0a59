// Helpers shared by the built-in controls (see CtlCommon.h).
#include "CtlCommon.h"

#include <cstring>

namespace win::ctl {

// Supplies what the built-in controls have in common: class registration, WM_COMMAND
// notifications, colours, font metrics and Windows-1252 character tests. Notifications go from
// NotifyParent, which lets child windows through, to NotifyWindow, which sends the message.
// FontMetrics::Load falls back on DefaultFont and measures in the single context of MeasureDC, so
// users of that context must put back what they select.
bool RegisterControlClass(const char* name, WNDPROCFN proc, UINT style, LPCSTR cursor,
                          HBRUSH background) {
  WNDCLASS existing;
  // A class that exists already counts as success, so registering twice does no harm.
  if (GetClassInfo(nullptr, name, &existing))
    return true;
  WNDCLASS wc;
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  // Room for the object pointer that ControlProc stores at offset 0.
  wc.cbWndExtra = kExtraBytes;
  wc.hCursor = LoadCursor(nullptr, cursor);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}

HFONT DefaultFont() {
  static HFONT font = [] {
    LOGFONT lf;
    // A negative height asks for the character height instead of the cell height.
    lf.lfHeight = -gdi::HeightFromPointSize(8, 96);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    HFONT f = CreateFontIndirect(&lf);
    if (f)
      f->stock = true;  // shared by every control: never deleted by a caller
    return f;
  }();
  return font;
}

void NotifyWindow(HWND target, HWND control, int code) {
  // SendMessage returns only after the target has handled the notification, and the target may
  // destroy the control meanwhile, so callers check for that afterwards.
  if (!target || !IsWindow(target))
    return;
  SendMessage(target, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(control)), WORD(code)),
              LPARAM(control));
}

void NotifyParent(HWND control, int code) {
  // For a window without WS_CHILD, GetParent can return an owner, which must not get these
  // notifications.
  if (!(GetWindowLong(control, GWL_STYLE) & WS_CHILD))
    return;
  NotifyWindow(GetParent(control), control, code);
}

HBRUSH ControlColor(HWND control, HDC dc, UINT message, HWND target) {
  bool windowColours = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  // The defaults go into the context before the parent is asked, so whatever the parent sets there
  // wins, even when the fallback brush is returned.
  SetTextColor(dc, GetSysColor(windowColours ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(windowColours ? COLOR_WINDOW : COLOR_BTNFACE));
  HBRUSH fallback = GetSysColorBrush(windowColours ? COLOR_WINDOW : COLOR_BTNFACE);
  HWND parent = target ? target : (GetWindowLong(control, GWL_STYLE) & WS_CHILD) ? GetParent(control) : nullptr;
  if (!parent)
    return fallback;
  LRESULT r = SendMessage(parent, message, WPARAM(dc), LPARAM(control));
  HBRUSH brush = reinterpret_cast<HBRUSH>(r);
  if (!brush)
    return fallback;
  // A system colour index + 1 stands for its brush, as FillRect accepts.
  if (std::uintptr_t(r) <= SYS_COLOR_COUNT)
    return GetSysColorBrush(int(r) - 1);
  // An answer that is no live brush is dropped, so the caller does not fill with it.
  if (!gdi::IsLiveObject(brush, OBJ_BRUSH))
    return fallback;
  return brush;
}

void FontMetrics::Load(HFONT newFont) {
  font = newFont ? newFont : DefaultFont();
  HDC dc = MeasureDC();
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  height = tm.tmHeight;
  ascent = tm.tmAscent;
  aveWidth = tm.tmAveCharWidth;
  GetCharWidth(dc, 0, 255, widths);
  // The context is shared, so the measured font must not stay selected in it.
  SelectObject(dc, old);
}

int FontMetrics::TextWidth(const char* text, std::size_t count) const {
  // The cast to unsigned char keeps codes above 0x7F from becoming negative indexes.
  int w = 0;
  for (std::size_t i = 0; i < count; ++i)
    w += widths[static_cast<unsigned char>(text[i])];
  return w;
}

HDC MeasureDC() {
  static HDC dc = CreateCompatibleDC(nullptr);
  return dc;
}

void DrawDisabledText(HDC dc, const std::string& text, RECT rect, UINT format) {
  // The highlight copy goes first, one pixel down and right; the shadow copy then covers it except
  // for an edge.
  int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT shifted = rect;
  OffsetRect(&shifted, 1, 1);
  DrawText(dc, text, &shifted, format);
  SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
  DrawText(dc, text, &rect, format);
  SetTextColor(dc, old);
  SetBkMode(dc, mode);
}

HWND OwnerOf(HWND control) { return GetParent(control); }

RECT ClientRect(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return r;
}

bool IsWordChar(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
    return true;
  // Letters of Windows-1252.
  return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E ||
         c == 0x9F || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

char ToUpper1252(char ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z')
    return char(c - 32);
  // 0xE9 becomes 0xC9; the division sign 0xF7 lies in the range but is no letter.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
    return char(c - 32);
  if (c == 0x9A || c == 0x9C || c == 0x9E)
    return char(c - 16);
  if (c == 0xFF)
    return char(0x9F);
  return ch;
}

char ToLower1252(char ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  if (c >= 'A' && c <= 'Z')
    return char(c + 32);
  // 0xC9 becomes 0xE9; the multiplication sign 0xD7 is left alone.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
    return char(c + 32);
  if (c == 0x8A || c == 0x8C || c == 0x8E)
    return char(c + 16);
  if (c == 0x9F)
    return char(0xFF);
  return ch;
}

}  // namespace win::ctl
