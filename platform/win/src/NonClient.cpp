// The non-client area in the classic style: frames, captions with the system-menu icon and
// the minimize, maximize, close and help buttons, client edges and window scroll bars; its
// hit testing; the system move, size, caption-button and scroll-bar tracking; and
// DefWindowProc.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <gdi/Blit.h>
#include <gdi/Dib.h>
#include <gdi/Draw.h>
#include <gdi/Icon.h>
#include <gdi/Text.h>

#include "Internal.h"

namespace win {
namespace {

bool HasThickFrame(DWORD style, DWORD ex) {
  (void)ex;
  return (style & WS_THICKFRAME) && (style & (WS_DLGFRAME | WS_BORDER)) != WS_DLGFRAME;
}
bool HasDlgFrame(DWORD style, DWORD ex) {
  return (ex & WS_EX_DLGMODALFRAME) || ((style & WS_DLGFRAME) && !(style & WS_THICKFRAME));
}
bool HasThinFrame(DWORD style) { return (style & WS_BORDER) || !(style & (WS_CHILD | WS_POPUP)); }

int FrameWidth(DWORD style, DWORD ex) {
  if (HasThickFrame(style, ex)) return Metric(SM_CXFRAME);
  if (HasDlgFrame(style, ex)) return Metric(SM_CXDLGFRAME);
  if (HasThinFrame(style)) return Metric(SM_CXBORDER);
  return 0;
}

bool StyleHasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

int CaptionHeight(DWORD ex) { return (ex & WS_EX_TOOLWINDOW) ? Metric(SM_CYSMCAPTION) : Metric(SM_CYCAPTION); }

struct NcLayout {
  RECT frame{};      // inside the outer frame
  RECT caption{};    // empty when none
  RECT sysIcon{};
  RECT close{}, maximize{}, minimize{}, help{};
  RECT edge{};       // the area inside caption, where client edges are drawn
  RECT vscroll{}, hscroll{}, sizeBox{};
  RECT client{};
};

NcLayout Layout(const Window* w) {
  NcLayout l;
  DWORD style = w->style, ex = w->exStyle;
  RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  int fw = FrameWidth(style, ex);
  InflateRect(&r, -fw, -fw);
  l.frame = r;
  if (StyleHasCaption(style)) {
    int ch = CaptionHeight(ex);
    l.caption = RECT{r.left, r.top, r.right, r.top + ch - 1};
    r.top += ch;
    bool tool = ex & WS_EX_TOOLWINDOW;
    int bw = (tool ? Metric(SM_CXSMSIZE) : Metric(SM_CXSIZE)) - 2;
    int bh = (tool ? Metric(SM_CYSMSIZE) : Metric(SM_CYSIZE)) - 4;
    int top = l.caption.top + std::max(0, int((l.caption.bottom - l.caption.top) - bh) / 2);
    int right = l.caption.right - 2;
    if (style & WS_SYSMENU) {
      l.close = RECT{right - bw, top, right, top + bh};
      right = l.close.left - 2;
      if (!tool && (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
        l.maximize = RECT{right - bw, top, right, top + bh};
        l.minimize = RECT{l.maximize.left - bw, top, l.maximize.left, top + bh};
        right = l.minimize.left - 2;
      } else if (!tool && (ex & WS_EX_CONTEXTHELP)) {
        l.help = RECT{right - bw, top, right, top + bh};
        right = l.help.left - 2;
      }
      if (!tool && !(ex & WS_EX_DLGMODALFRAME)) {
        int is = Metric(SM_CXSMICON);
        int iy = l.caption.top + ((l.caption.bottom - l.caption.top) - is) / 2;
        l.sysIcon = RECT{l.caption.left + 2, iy, l.caption.left + 2 + is, iy + is};
      }
    } else if (!tool && (ex & WS_EX_CONTEXTHELP)) {
      // A dialog frame with the help button alone (no system menu, so no close box).
      l.help = RECT{right - bw, top, right, top + bh};
    }
  }
  l.edge = r;
  if (ex & WS_EX_CLIENTEDGE) InflateRect(&r, -Metric(SM_CXEDGE), -Metric(SM_CYEDGE));
  else if (ex & WS_EX_STATICEDGE) InflateRect(&r, -Metric(SM_CXBORDER), -Metric(SM_CYBORDER));
  bool v = style & WS_VSCROLL, h = style & WS_HSCROLL;
  int cx = Metric(SM_CXVSCROLL), cy = Metric(SM_CYHSCROLL);
  if (v && r.right - r.left >= cx) {
    l.vscroll = RECT{r.right - cx, r.top, r.right, r.bottom - (h ? cy : 0)};
    r.right -= cx;
  } else {
    v = false;
  }
  if (h && r.bottom - r.top >= cy) {
    l.hscroll = RECT{r.left, r.bottom - cy, r.right, r.bottom};
    r.bottom -= cy;
  } else {
    h = false;
  }
  if (v && h) l.sizeBox = RECT{l.vscroll.left, l.hscroll.top, l.vscroll.right, l.hscroll.bottom};
  if (l.vscroll.bottom < l.vscroll.top) l.vscroll.bottom = l.vscroll.top;
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  l.client = r;
  return l;
}

bool In(const RECT& r, POINT p) { return PtInRect(&r, p); }

// ---- Scroll bar geometry ----

int ArrowSize(const RECT& rect, bool vertical) {
  int length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  int thickness = vertical ? rect.right - rect.left : rect.bottom - rect.top;
  return std::min(thickness, length / 2);
}

// 0 none, 1 first arrow, 2 page before, 3 thumb, 4 page after, 5 second arrow
int ScrollPartAt(const RECT& rect, bool vertical, const SCROLLINFO& info, POINT p) {
  if (!In(rect, p)) return 0;
  int a = ArrowSize(rect, vertical);
  int start = vertical ? rect.top : rect.left;
  int end = vertical ? rect.bottom : rect.right;
  int at = vertical ? p.y : p.x;
  if (at < start + a) return 1;
  if (at >= end - a) return 5;
  int pos, len;
  ScrollBarThumb(rect, vertical, info, &pos, &len);
  if (len <= 0) return 2;
  if (at < start + pos) return 2;
  if (at >= start + pos + len) return 4;
  return 3;
}

// ---- Tracking ----

enum class TrackKind { None, Move, Size, Button, Scroll };

struct Tracking {
  TrackKind kind = TrackKind::None;
  HWND window = nullptr;
  int hit = 0;            // HT code of a button; WMSZ edge of a size
  POINT start{};
  RECT startRect{};
  bool inside = false;
  // scroll
  bool vertical = false;
  int part = 0;
  int thumbOffset = 0;
  int trackPos = 0;
};

Tracking gTrack;
constexpr int kScrollRepeatTimer = 3;

void SendScroll(HWND h, bool vertical, int code, int pos) {
  SendMessage(h, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(pos)), 0);
}

int PartCode(int part) {
  switch (part) {
    case 1: return SB_LINEUP;
    case 2: return SB_PAGEUP;
    case 4: return SB_PAGEDOWN;
    case 5: return SB_LINEDOWN;
    default: return -1;
  }
}

void DrawWindowScrollBar(Window* w, bool vertical, int pressedPart);

void ScrollRepeat(void*) {
  if (gTrack.kind != TrackKind::Scroll || !IsWindow(gTrack.window)) return;
  Window* w = FromHandle(gTrack.window);
  RECT bar = ScrollBarRect(w, gTrack.vertical);
  RECT screen = WindowScreenRect(w);
  POINT p;
  GetCursorPos(&p);
  p.x -= screen.left;
  p.y -= screen.top;
  const SCROLLINFO& info = (gTrack.vertical ? w->vscroll : w->hscroll).info;
  if (ScrollPartAt(bar, gTrack.vertical, info, p) == gTrack.part) SendScroll(gTrack.window, gTrack.vertical, PartCode(gTrack.part), 0);
  if (gTrack.kind == TrackKind::Scroll) SetInternalTimer(kScrollRepeatTimer, 50, ScrollRepeat, nullptr);
}

int ThumbTrackPos(Window* w, POINT screen) {
  RECT bar = ScrollBarRect(w, gTrack.vertical);
  RECT ws = WindowScreenRect(w);
  const SCROLLINFO& info = (gTrack.vertical ? w->vscroll : w->hscroll).info;
  int a = ArrowSize(bar, gTrack.vertical);
  int pos, len;
  ScrollBarThumb(bar, gTrack.vertical, info, &pos, &len);
  int trackLen = (gTrack.vertical ? bar.bottom - bar.top : bar.right - bar.left) - 2 * a;
  int at = (gTrack.vertical ? screen.y - ws.top - bar.top : screen.x - ws.left - bar.left) - gTrack.thumbOffset;
  int span = trackLen - len;
  int range = info.nMax - info.nMin + 1 - (info.nPage ? int(info.nPage) : 1);
  if (span <= 0 || range <= 0) return info.nMin;
  int rel = std::clamp(at - a, 0, span);
  return info.nMin + int((std::int64_t(rel) * range + span / 2) / span);
}

void EndTracking(bool cancelled) {
  Tracking t = gTrack;
  gTrack = Tracking();
  KillInternalTimer(kScrollRepeatTimer);
  Window* w = FromHandle(t.window);
  if (GetCapture() == t.window) ReleaseCapture();
  if (!w) return;
  switch (t.kind) {
    case TrackKind::Move:
    case TrackKind::Size:
      if (cancelled)
        SetWindowPos(t.window, nullptr, t.startRect.left, t.startRect.top, t.startRect.right - t.startRect.left,
                     t.startRect.bottom - t.startRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
      SendMessage(t.window, WM_EXITSIZEMOVE, 0, 0);
      break;
    case TrackKind::Button:
      w->pressedNcButton = 0;
      RedrawFrame(w);
      break;
    case TrackKind::Scroll:
      if (!cancelled && t.part == 3) SendScroll(t.window, t.vertical, SB_THUMBPOSITION, t.trackPos);
      if (IsWindow(t.window)) SendScroll(t.window, t.vertical, SB_ENDSCROLL, 0);
      if (Window* again = FromHandle(t.window)) DrawWindowScrollBar(again, t.vertical, 0);
      break;
    default: break;
  }
}

void DrawCaptionButton(HDC dc, const RECT& r, UINT kind, bool pressed, bool inactive) {
  RECT b = r;
  DrawFrameControl(dc, &b, DFC_CAPTION, kind | (pressed ? UINT(DFCS_PUSHED) : 0u) | (inactive ? UINT(DFCS_INACTIVE) : 0u));
}

}  // namespace

int Metric(int index) {
  SIZE screen = GetScreenSize();
  switch (index) {
    case SM_CXSCREEN: case SM_CXVIRTUALSCREEN: return screen.cx;
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: return screen.cy;
    case SM_XVIRTUALSCREEN: case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 18;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 18;
    case SM_CXFULLSCREEN: { RECT w = WorkArea(); return w.right - w.left; }
    case SM_CYFULLSCREEN: { RECT w = WorkArea(); return w.bottom - w.top - 18; }
    case SM_MOUSEPRESENT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_CXMINSPACING: return 160;
    case SM_CYMINSPACING: return 24;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSMSIZE: return 13;
    case SM_CYSMSIZE: return 15;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 18;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    case SM_CXMAXTRACK: return screen.cx + 8;
    case SM_CYMAXTRACK: return screen.cy + 8;
    case SM_CXMAXIMIZED: { RECT w = WorkArea(); return w.right - w.left + 8; }
    case SM_CYMAXIMIZED: { RECT w = WorkArea(); return w.bottom - w.top + 8; }
    case SM_CXDRAG: case SM_CYDRAG: return 2;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_CMONITORS: return 1;
    case SM_NETWORK: return 1;
    default: return 0;
  }
}

bool HasCaption(const Window* w) { return StyleHasCaption(w->style); }

RECT CalcClientRect(const Window* w, const RECT& windowRect) {
  if (w->style & WS_MINIMIZE) return RECT{windowRect.left, windowRect.top, windowRect.left, windowRect.top};
  Window tmp;
  tmp.style = w->style;
  tmp.exStyle = w->exStyle;
  tmp.rect = windowRect;
  NcLayout l = Layout(&tmp);
  RECT c = l.client;
  OffsetRect(&c, windowRect.left, windowRect.top);
  return c;
}

RECT InsideFrameAndCaption(const Window* w) {
  if (w->style & WS_MINIMIZE) return RECT{};
  return Layout(w).edge;
}

RECT ScrollBarRect(const Window* w, bool vertical) {
  NcLayout l = Layout(w);
  return vertical ? l.vscroll : l.hscroll;
}

void GetMinMaxInfoDefaults(Window* w, MINMAXINFO* info) {
  RECT work = WorkArea();
  int fw = FrameWidth(w->style, w->exStyle);
  info->ptMaxSize = POINT{work.right - work.left + 2 * fw, work.bottom - work.top + 2 * fw};
  info->ptMaxPosition = POINT{work.left - fw, work.top - fw};
  info->ptMinTrackSize = POINT{Metric(SM_CXMINTRACK), Metric(SM_CYMINTRACK)};
  info->ptMaxTrackSize = POINT{Metric(SM_CXMAXTRACK), Metric(SM_CYMAXTRACK)};
}

int NcHitTest(Window* w, POINT screen) {
  RECT ws = WindowScreenRect(w);
  if (!PtInRect(&ws, screen)) return HTNOWHERE;
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  POINT p{screen.x - ws.left, screen.y - ws.top};
  NcLayout l = Layout(w);
  if (In(l.client, p)) return HTCLIENT;
  int width = ws.right - ws.left, height = ws.bottom - ws.top;
  if (!In(l.frame, p)) {
    if (HasThickFrame(w->style, w->exStyle) && !(w->style & WS_MAXIMIZE)) {
      int corner = Metric(SM_CYSIZE) + Metric(SM_CYFRAME);
      bool left = p.x < l.frame.left, right = p.x >= l.frame.right, top = p.y < l.frame.top, bottom = p.y >= l.frame.bottom;
      bool nearLeft = p.x < corner, nearRight = p.x >= width - corner, nearTop = p.y < corner, nearBottom = p.y >= height - corner;
      if (top) return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
      if (bottom) return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
      if (left) return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
      if (right) return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
    return HTBORDER;
  }
  if (In(l.caption, p) || (StyleHasCaption(w->style) && p.y < l.edge.top)) {
    if (In(l.close, p)) return HTCLOSE;
    if (In(l.maximize, p)) return HTMAXBUTTON;
    if (In(l.minimize, p)) return HTMINBUTTON;
    if (In(l.help, p)) return HTHELP;
    if (In(l.sysIcon, p)) return HTSYSMENU;
    return HTCAPTION;
  }
  if (In(l.vscroll, p)) return HTVSCROLL;
  if (In(l.hscroll, p)) return HTHSCROLL;
  if (In(l.sizeBox, p)) {
    if (HasThickFrame(w->style, w->exStyle) && !(w->style & WS_MAXIMIZE)) return HTBOTTOMRIGHT;
    return HTNOWHERE;
  }
  return HTBORDER;
}

void ScrollBarThumb(const RECT& rect, bool vertical, const SCROLLINFO& info, int* thumbPos, int* thumbLength) {
  int a = ArrowSize(rect, vertical);
  int length = (vertical ? rect.bottom - rect.top : rect.right - rect.left) - 2 * a;
  int range = info.nMax - info.nMin + 1;
  *thumbPos = a;
  *thumbLength = 0;
  if (length <= 0 || info.nMax <= info.nMin) return;
  int thumb;
  if (info.nPage) thumb = int(std::int64_t(length) * std::min<std::int64_t>(info.nPage, range) / range);
  else thumb = vertical ? rect.right - rect.left : rect.bottom - rect.top;
  thumb = std::max(thumb, 8);
  if (thumb > length) return;
  int span = length - thumb;
  int maxPos = info.nMax - std::max(int(info.nPage) - 1, 0);
  int positions = maxPos - info.nMin;
  int at = positions > 0 ? int(std::int64_t(std::clamp(info.nPos, info.nMin, maxPos) - info.nMin) * span / positions) : 0;
  *thumbPos = a + at;
  *thumbLength = thumb;
}

namespace {
HBRUSH ScrollTrackBrush() {
  static HBRUSH brush = nullptr;
  if (!brush) {
    // A checkerboard of the light and face colours, as classic scroll bars show.
    BITMAPINFO* info = nullptr;
    (void)info;
    HBITMAP bm = CreateBitmap(8, 8, 1, 32, nullptr);
    gdi::Surface* s = gdi::SurfaceOf(bm);
    COLORREF a = GetSysColor(COLOR_3DHIGHLIGHT), b = GetSysColor(COLOR_3DFACE);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) s->SetValue(x, y, s->ValueOf(((x + y) & 1) ? b : a));
    brush = CreatePatternBrush(bm);
    DeleteObject(bm);
  }
  return brush;
}
}  // namespace

void DrawScrollBar(HDC dc, const RECT& rect, bool vertical, const SCROLLINFO& info, bool enabled, int pressedPart) {
  if (IsRectEmpty(&rect)) return;
  int a = ArrowSize(rect, vertical);
  RECT first = vertical ? RECT{rect.left, rect.top, rect.right, rect.top + a} : RECT{rect.left, rect.top, rect.left + a, rect.bottom};
  RECT second = vertical ? RECT{rect.left, rect.bottom - a, rect.right, rect.bottom} : RECT{rect.right - a, rect.top, rect.right, rect.bottom};
  bool active = enabled && info.nMax > info.nMin;
  UINT inactive = active ? 0u : UINT(DFCS_INACTIVE);
  DrawFrameControl(dc, &first, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive | (pressedPart == 1 ? DFCS_PUSHED | DFCS_FLAT : 0));
  DrawFrameControl(dc, &second, DFC_SCROLL, (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive | (pressedPart == 5 ? DFCS_PUSHED | DFCS_FLAT : 0));
  RECT track = vertical ? RECT{rect.left, first.bottom, rect.right, second.top} : RECT{first.right, rect.top, second.left, rect.bottom};
  if (IsRectEmpty(&track)) return;
  POINT oldOrg;
  SetBrushOrgEx(dc, 0, 0, &oldOrg);
  FillRect(dc, &track, ScrollTrackBrush());
  if (!active) return;
  int pos, len;
  ScrollBarThumb(rect, vertical, info, &pos, &len);
  if (len <= 0) return;
  int start = vertical ? rect.top : rect.left;
  RECT thumb = vertical ? RECT{rect.left, start + pos, rect.right, start + pos + len} : RECT{start + pos, rect.top, start + pos + len, rect.bottom};
  if (pressedPart == 2 || pressedPart == 4) {
    RECT page = track;
    if (pressedPart == 2) (vertical ? page.bottom : page.right) = vertical ? thumb.top : thumb.left;
    else (vertical ? page.top : page.left) = vertical ? thumb.bottom : thumb.right;
    FillRect(dc, &page, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  FillRect(dc, &thumb, GetSysColorBrush(COLOR_3DFACE));
  DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
}

namespace {
void DrawWindowScrollBar(Window* w, bool vertical, int pressedPart) {
  if (!IsVisibleChain(w)) return;
  RECT bar = ScrollBarRect(w, vertical);
  if (IsRectEmpty(&bar)) return;
  HDC dc = GetWindowDC(w->handle);
  if (!dc) return;
  ScrollBarState& s = vertical ? w->vscroll : w->hscroll;
  SCROLLINFO info = s.info;
  if (gTrack.kind == TrackKind::Scroll && gTrack.window == w->handle && gTrack.vertical == vertical && gTrack.part == 3)
    info.nPos = gTrack.trackPos;
  DrawScrollBar(dc, bar, vertical, info, !(w->style & WS_DISABLED) && s.disabled != ESB_DISABLE_BOTH, pressedPart);
  ReleaseDC(w->handle, dc);
}
}  // namespace

void DrawNonClient(Window* w, HDC dc) {
  NcLayout l = Layout(w);
  RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  DWORD style = w->style, ex = w->exStyle;
  bool active = w->ncActive;
  if (HasThickFrame(style, ex)) {
    RECT e = r;
    DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_ADJUST);
    HBRUSH b = GetSysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    for (int i = 0; e.left < l.frame.left && i < 8; ++i) {
      FrameRect(dc, &e, b);
      InflateRect(&e, -1, -1);
    }
  } else if (HasDlgFrame(style, ex)) {
    RECT e = r;
    DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_ADJUST);
    HBRUSH b = GetSysColorBrush(COLOR_3DFACE);
    for (int i = 0; e.left < l.frame.left && i < 8; ++i) {
      FrameRect(dc, &e, b);
      InflateRect(&e, -1, -1);
    }
  } else if (HasThinFrame(style)) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
  }
  if (!IsRectEmpty(&l.caption)) {
    RECT c = l.caption;
    FillRect(dc, &c, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT line{c.left, c.bottom, c.right, c.bottom + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_3DFACE));
    int textLeft = c.left + 2;
    if (!IsRectEmpty(&l.sysIcon)) {
      HICON icon = w->iconSmall ? w->iconSmall : w->cls->iconSmall ? w->cls->iconSmall : w->iconBig ? w->iconBig : w->cls->icon;
      if (!icon) icon = StockIcon(IDI_APPLICATION);
      DrawIconEx(dc, l.sysIcon.left, l.sysIcon.top, icon, l.sysIcon.right - l.sysIcon.left,
                 l.sysIcon.bottom - l.sysIcon.top, 0, nullptr, DI_NORMAL);
      textLeft = l.sysIcon.right + 2;
    }
    int textRight = c.right - 2;
    for (const RECT* b : {&l.minimize, &l.help, &l.close})
      if (!IsRectEmpty(b)) textRight = std::min(textRight, int(b->left) - 2);
    if (!w->text.empty() && textRight > textLeft) {
      HGDIOBJ oldFont = SelectObject(dc, CaptionFont());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      RECT t{textLeft, c.top, textRight, c.bottom};
      DrawText(dc, w->text, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
      SelectObject(dc, oldFont);
    }
    bool noClose = w->cls->style & CS_NOCLOSE;
    if (!IsRectEmpty(&l.close)) DrawCaptionButton(dc, l.close, DFCS_CAPTIONCLOSE, w->pressedNcButton == HTCLOSE, noClose);
    if (!IsRectEmpty(&l.maximize))
      DrawCaptionButton(dc, l.maximize, (style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX,
                        w->pressedNcButton == HTMAXBUTTON, !(style & WS_MAXIMIZEBOX));
    if (!IsRectEmpty(&l.minimize))
      DrawCaptionButton(dc, l.minimize, (style & WS_MINIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN,
                        w->pressedNcButton == HTMINBUTTON, !(style & WS_MINIMIZEBOX));
    if (!IsRectEmpty(&l.help)) DrawCaptionButton(dc, l.help, DFCS_CAPTIONHELP, w->pressedNcButton == HTHELP, false);
  }
  if (ex & WS_EX_CLIENTEDGE) {
    RECT e = l.edge;
    DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
  } else if (ex & WS_EX_STATICEDGE) {
    RECT e = l.edge;
    DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
  }
  if (!IsRectEmpty(&l.sizeBox)) {
    FillRect(dc, &l.sizeBox, GetSysColorBrush(COLOR_3DFACE));
    if (HasThickFrame(style, ex) && !(style & WS_MAXIMIZE) && !(style & WS_CHILD)) {
      RECT g = l.sizeBox;
      DrawFrameControl(dc, &g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
  }
  bool enabled = !(style & WS_DISABLED);
  if (!IsRectEmpty(&l.vscroll))
    DrawScrollBar(dc, l.vscroll, true, w->vscroll.info, enabled && w->vscroll.disabled != ESB_DISABLE_BOTH,
                  gTrack.kind == TrackKind::Scroll && gTrack.window == w->handle && gTrack.vertical ? gTrack.part : 0);
  if (!IsRectEmpty(&l.hscroll))
    DrawScrollBar(dc, l.hscroll, false, w->hscroll.info, enabled && w->hscroll.disabled != ESB_DISABLE_BOTH,
                  gTrack.kind == TrackKind::Scroll && gTrack.window == w->handle && !gTrack.vertical ? gTrack.part : 0);
}

void RedrawFrame(Window* w) {
  if (!IsVisibleChain(w)) return;
  HDC dc = GetWindowDC(w->handle);
  if (!dc) return;
  // Only the frame: leave the client area alone.
  ExcludeClipRect(dc, w->client.left, w->client.top, w->client.right, w->client.bottom);
  DrawNonClient(w, dc);
  ReleaseDC(w->handle, dc);
}

bool TrackingActive() { return gTrack.kind != TrackKind::None; }

void CancelTracking() {
  if (TrackingActive()) EndTracking(true);
}

void StartNcTracking(Window* w, int hit, POINT screen) {
  if (TrackingActive()) CancelTracking();
  gTrack = Tracking();
  gTrack.window = w->handle;
  gTrack.start = screen;
  gTrack.startRect = w->rect;
  if (hit == HTCAPTION) {
    gTrack.kind = TrackKind::Move;
  } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
    gTrack.kind = TrackKind::Size;
    gTrack.hit = hit;
  } else if (hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON || hit == HTHELP) {
    if (hit == HTCLOSE && (w->cls->style & CS_NOCLOSE)) return;
    if (hit == HTMAXBUTTON && !(w->style & WS_MAXIMIZEBOX)) return;
    if (hit == HTMINBUTTON && !(w->style & WS_MINIMIZEBOX)) return;
    gTrack.kind = TrackKind::Button;
    gTrack.hit = hit;
    gTrack.inside = true;
    w->pressedNcButton = hit;
    RedrawFrame(w);
  } else if (hit == HTVSCROLL || hit == HTHSCROLL) {
    bool vertical = hit == HTVSCROLL;
    ScrollBarState& s = vertical ? w->vscroll : w->hscroll;
    if ((w->style & WS_DISABLED) || s.disabled == ESB_DISABLE_BOTH || s.info.nMax <= s.info.nMin) return;
    RECT bar = ScrollBarRect(w, vertical);
    RECT ws = WindowScreenRect(w);
    POINT p{screen.x - ws.left, screen.y - ws.top};
    int part = ScrollPartAt(bar, vertical, s.info, p);
    if (!part) return;
    gTrack.kind = TrackKind::Scroll;
    gTrack.vertical = vertical;
    gTrack.part = part;
    gTrack.trackPos = s.info.nPos;
    if (part == 3) {
      int pos, len;
      ScrollBarThumb(bar, vertical, s.info, &pos, &len);
      gTrack.thumbOffset = (vertical ? p.y - bar.top : p.x - bar.left) - pos;
      s.info.nTrackPos = s.info.nPos;
    }
  } else {
    return;
  }
  SetCapture(w->handle);
  HWND h = w->handle;
  if (gTrack.kind == TrackKind::Move || gTrack.kind == TrackKind::Size) SendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
  if (gTrack.kind == TrackKind::Scroll && IsWindow(h)) {
    Window* again = FromHandle(h);
    DrawWindowScrollBar(again, gTrack.vertical, gTrack.part);
    if (gTrack.part != 3) {
      SendScroll(h, gTrack.vertical, PartCode(gTrack.part), 0);
      if (gTrack.kind == TrackKind::Scroll) SetInternalTimer(kScrollRepeatTimer, 400, ScrollRepeat, nullptr);
    }
  }
  // A fast click (a tap, a busy program) has its release queued behind the press that started
  // the tracking: it ends the tracking now, where it happened, as a release during it would.
  MSG up;
  if (TrackingActive() && gTrack.window == h &&
      (PeekMessage(&up, nullptr, WM_NCLBUTTONUP, WM_NCLBUTTONUP, PM_REMOVE) ||
       PeekMessage(&up, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)))
    TrackingMouse(WM_LBUTTONUP, up.pt);
}

void TrackingMouse(UINT message, POINT screen) {
  Window* w = FromHandle(gTrack.window);
  if (!w) {
    gTrack = Tracking();
    return;
  }
  bool up = message != WM_MOUSEMOVE;
  int dx = screen.x - gTrack.start.x, dy = screen.y - gTrack.start.y;
  switch (gTrack.kind) {
    case TrackKind::Move: {
      RECT r = gTrack.startRect;
      OffsetRect(&r, dx, dy);
      SendMessage(gTrack.window, WM_MOVING, 9, LPARAM(&r));
      if (!IsWindow(gTrack.window)) break;
      SetWindowPos(gTrack.window, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    case TrackKind::Size: {
      RECT r = gTrack.startRect;
      int hit = gTrack.hit;
      if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) r.left += dx;
      if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) r.right += dx;
      if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) r.top += dy;
      if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) r.bottom += dy;
      MINMAXINFO info;
      GetMinMaxInfoDefaults(w, &info);
      SendMessage(gTrack.window, WM_GETMINMAXINFO, 0, LPARAM(&info));
      if (!IsWindow(gTrack.window)) break;
      auto clampSide = [&](LONG& moving, LONG fixed, int minSize, int maxSize, bool low) {
        int size = low ? fixed - moving : moving - fixed;
        size = std::clamp(size, minSize, std::max(minSize, maxSize));
        moving = low ? fixed - size : fixed + size;
      };
      if (r.left != gTrack.startRect.left) clampSide(r.left, r.right, info.ptMinTrackSize.x, info.ptMaxTrackSize.x, true);
      else clampSide(r.right, r.left, info.ptMinTrackSize.x, info.ptMaxTrackSize.x, false);
      if (r.top != gTrack.startRect.top) clampSide(r.top, r.bottom, info.ptMinTrackSize.y, info.ptMaxTrackSize.y, true);
      else clampSide(r.bottom, r.top, info.ptMinTrackSize.y, info.ptMaxTrackSize.y, false);
      SendMessage(gTrack.window, WM_SIZING, WPARAM(hit - HTLEFT + 1), LPARAM(&r));
      if (!IsWindow(gTrack.window)) break;
      SetWindowPos(gTrack.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    case TrackKind::Button: {
      bool inside = NcHitTest(w, screen) == gTrack.hit;
      if (inside != gTrack.inside) {
        gTrack.inside = inside;
        w->pressedNcButton = inside ? gTrack.hit : 0;
        RedrawFrame(w);
      }
      if (up) {
        int hit = gTrack.hit;
        HWND h = gTrack.window;
        EndTracking(false);
        if (inside && IsWindow(h)) {
          UINT cmd = hit == HTCLOSE ? SC_CLOSE : hit == HTMINBUTTON ? SC_MINIMIZE
                   : hit == HTHELP ? SC_CONTEXTHELP : (IsZoomed(h) ? SC_RESTORE : SC_MAXIMIZE);
          SendMessage(h, WM_SYSCOMMAND, cmd, MAKELPARAM(WORD(screen.x), WORD(screen.y)));
        }
        return;
      }
      break;
    }
    case TrackKind::Scroll: {
      if (gTrack.part == 3) {
        int pos = ThumbTrackPos(w, screen);
        if (pos != gTrack.trackPos) {
          gTrack.trackPos = pos;
          (gTrack.vertical ? w->vscroll : w->hscroll).info.nTrackPos = pos;
          SendScroll(gTrack.window, gTrack.vertical, SB_THUMBTRACK, pos);
          if (Window* again = FromHandle(gTrack.window)) DrawWindowScrollBar(again, gTrack.vertical, 3);
        }
      }
      break;
    }
    default: break;
  }
  if (up && TrackingActive()) EndTracking(false);
}

}  // namespace win

using namespace win;

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  int fw = FrameWidth(style, exStyle);
  InflateRect(rect, fw, fw);
  if (StyleHasCaption(style)) rect->top -= CaptionHeight(exStyle);
  if (menu) rect->top -= Metric(SM_CYMENU);
  if (exStyle & WS_EX_CLIENTEDGE) InflateRect(rect, Metric(SM_CXEDGE), Metric(SM_CYEDGE));
  else if (exStyle & WS_EX_STATICEDGE) InflateRect(rect, 1, 1);
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// ---- Window scroll bars ---------------------------------------------------------------------

namespace win {
namespace {
ScrollControlHandler gScrollControlHandler = nullptr;

void FixScrollInfo(SCROLLINFO& s) {
  if (s.nMax < s.nMin) s.nMax = s.nMin;
  UINT range = UINT(s.nMax - s.nMin + 1);
  if (s.nPage > range) s.nPage = range;
  int maxPos = s.nMax - std::max(int(s.nPage) - 1, 0);
  s.nPos = std::clamp(s.nPos, s.nMin, std::max(s.nMin, maxPos));
}

// Shows or hides a window scroll bar as its range asks; returns whether the frame changed.
void UpdateBarVisibility(Window* w, bool vertical, bool disableNoScroll) {
  ScrollBarState& s = vertical ? w->vscroll : w->hscroll;
  bool needed = s.info.nMax > s.info.nMin && (s.info.nPage == 0 || int(s.info.nPage) <= s.info.nMax - s.info.nMin);
  DWORD bit = vertical ? WS_VSCROLL : WS_HSCROLL;
  bool shown = w->style & bit;
  if (disableNoScroll) {
    s.disabled = needed ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
    if (!shown) ShowScrollBar(w->handle, vertical ? SB_VERT : SB_HORZ, TRUE);
    return;
  }
  if (needed != shown) ShowScrollBar(w->handle, vertical ? SB_VERT : SB_HORZ, needed);
}
}  // namespace

void SetScrollControlHandler(ScrollControlHandler handler) { gScrollControlHandler = handler; }
}  // namespace win

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw) {
  Window* w = FromHandle(window);
  if (!w || !info) return 0;
  if (bar == SB_CTL) {
    if (!gScrollControlHandler) return 0;
    SCROLLINFO copy = *info;
    return gScrollControlHandler(window, true, &copy, redraw);
  }
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  bool vertical = bar == SB_VERT;
  ScrollBarState& s = vertical ? w->vscroll : w->hscroll;
  SCROLLINFO& si = s.info;
  if (info->fMask & SIF_RANGE) {
    si.nMin = info->nMin;
    si.nMax = info->nMax;
  }
  if (info->fMask & SIF_PAGE) si.nPage = info->nPage;
  if (info->fMask & SIF_POS) si.nPos = info->nPos;
  FixScrollInfo(si);
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) UpdateBarVisibility(w, vertical, info->fMask & SIF_DISABLENOSCROLL);
  if (!IsWindow(window)) return 0;
  if (redraw && (w->style & (vertical ? WS_VSCROLL : WS_HSCROLL))) DrawWindowScrollBar(w, vertical, 0);
  return si.nPos;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
  Window* w = FromHandle(window);
  if (!w || !info) return FALSE;
  if (bar == SB_CTL) return gScrollControlHandler ? gScrollControlHandler(window, false, info, FALSE) : FALSE;
  if (bar != SB_HORZ && bar != SB_VERT) return FALSE;
  const SCROLLINFO& si = (bar == SB_VERT ? w->vscroll : w->hscroll).info;
  if (info->fMask & SIF_RANGE) {
    info->nMin = si.nMin;
    info->nMax = si.nMax;
  }
  if (info->fMask & SIF_PAGE) info->nPage = si.nPage;
  if (info->fMask & SIF_POS) info->nPos = si.nPos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = si.nTrackPos;
  return TRUE;
}

int SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  SCROLLINFO old;
  old.fMask = SIF_POS;
  if (!GetScrollInfo(window, bar, &old)) return 0;
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(window, bar, &si, redraw);
  return old.nPos;
}

int GetScrollPos(HWND window, int bar) {
  SCROLLINFO si;
  si.fMask = SIF_POS;
  return GetScrollInfo(window, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw) {
  if (std::int64_t(maxPos) - minPos > 0x7FFFFFFF) return FALSE;
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = minPos;
  si.nMax = maxPos;
  if (!IsWindow(window)) return FALSE;
  SetScrollInfo(window, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND window, int bar, int* minPos, int* maxPos) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  if (!GetScrollInfo(window, bar, &si)) return FALSE;
  if (minPos) *minPos = si.nMin;
  if (maxPos) *maxPos = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
  Window* w = FromHandle(window);
  if (!w) return FALSE;
  if (bar == SB_CTL) return ShowWindow(window, show ? SW_SHOW : SW_HIDE), TRUE;
  DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  if (style == w->style) return TRUE;
  w->style = style;
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows) {
  Window* w = FromHandle(window);
  if (!w) return FALSE;
  if (bar == SB_VERT || bar == SB_BOTH) w->vscroll.disabled = arrows;
  if (bar == SB_HORZ || bar == SB_BOTH) w->hscroll.disabled = arrows;
  RedrawFrame(w);
  return TRUE;
}

// ---- DefWindowProc --------------------------------------------------------------------------

namespace {
HBRUSH ClassBrushFor(Window* w) {
  HBRUSH b = w->cls->background;
  std::uintptr_t v = reinterpret_cast<std::uintptr_t>(b);
  if (v > 0 && v <= std::uintptr_t(SYS_COLOR_COUNT)) return GetSysColorBrush(int(v - 1));
  return b;
}

LRESULT DefSetCursor(Window* w, WPARAM wParam, LPARAM lParam) {
  int hit = SHORT(LOWORD(std::uintptr_t(lParam)));
  UINT mouse = HIWORD(std::uintptr_t(lParam));
  if ((w->style & WS_CHILD) && w->parent && !IsDesktop(w->parent)) {
    if (SendTo(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  }
  switch (hit) {
    case HTERROR:
      if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) MessageBeep(0);
      SetCursor(StockCursor(IDC_ARROW));
      return TRUE;
    case HTCLIENT:
      SetCursor(w->cls->cursor ? w->cls->cursor : nullptr);
      return w->cls->cursor != nullptr;
    case HTLEFT: case HTRIGHT: SetCursor(StockCursor(IDC_SIZEWE)); return TRUE;
    case HTTOP: case HTBOTTOM: SetCursor(StockCursor(IDC_SIZENS)); return TRUE;
    case HTTOPLEFT: case HTBOTTOMRIGHT: SetCursor(StockCursor(IDC_SIZENWSE)); return TRUE;
    case HTTOPRIGHT: case HTBOTTOMLEFT: SetCursor(StockCursor(IDC_SIZENESW)); return TRUE;
    default: SetCursor(StockCursor(IDC_ARROW)); return FALSE;
  }
}

}  // namespace
namespace win::detail {
void StartContextHelp(HWND window);
void ShowSystemMenu(HWND window, POINT at);
void ShowTaskList(HWND window);
}  // namespace win::detail
namespace {

LRESULT DefSysCommand(Window* w, WPARAM wParam, LPARAM lParam) {
  HWND h = w->handle;
  UINT cmd = UINT(wParam) & 0xFFF0;
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (cmd) {
    case SC_CLOSE:
      if (w->cls->style & CS_NOCLOSE) return 0;
      SendMessage(h, WM_CLOSE, 0, 0);
      return 0;
    case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(h, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(h, SW_RESTORE); return 0;
    case SC_MOVE:
      if (!(w->style & WS_MAXIMIZE)) StartNcTracking(w, HTCAPTION, pt);
      return 0;
    case SC_SIZE: {
      int edge = int(wParam & 0xF);
      if (edge >= 1 && edge <= 8) StartNcTracking(w, HTLEFT + edge - 1, pt);
      return 0;
    }
    case SC_VSCROLL: StartNcTracking(w, HTVSCROLL, pt); return 0;
    case SC_HSCROLL: StartNcTracking(w, HTHSCROLL, pt); return 0;
    case SC_KEYMENU:
      // Alt+Space opens the system menu below the caption icon; no menu bar here: another
      // mnemonic that nothing took beeps.
      if (lParam == ' ') {
        if (w->style & WS_SYSMENU) {
          RECT r;
          GetWindowRect(h, &r);
          NcLayout l = Layout(w);
          win::detail::ShowSystemMenu(h, POINT{r.left + l.frame.left, r.top + l.caption.bottom});
        }
      } else if (lParam) {
        MessageBeep(0);
      }
      return 0;
    case SC_CONTEXTHELP: win::detail::StartContextHelp(h); return 0;
    case SC_TASKLIST: win::detail::ShowTaskList(h); return 0;
    default: return 0;
  }
}

LRESULT CtlColor(HDC dc, UINT message) {
  bool windowColours = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  if (message == WM_CTLCOLORSCROLLBAR) {
    SetBkColor(dc, GetSysColor(COLOR_3DHIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_3DFACE));
    return LRESULT(GetSysColorBrush(COLOR_SCROLLBAR));
  }
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(windowColours ? COLOR_WINDOW : COLOR_3DFACE));
  return LRESULT(GetSysColorBrush(windowColours ? COLOR_WINDOW : COLOR_3DFACE));
}
}  // namespace

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FromHandle(window);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      RECT* r = reinterpret_cast<RECT*>(lParam);  // rgrc[0] or the rectangle itself
      if (r) *r = CalcClientRect(w, *r);
      return 0;
    }
    case WM_NCHITTEST: return NcHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: {
      if (!IsVisibleChain(w)) return 0;
      // wParam 1: the whole frame; otherwise a region in screen coordinates that limits the
      // painting (a subclass paints the rest itself).
      if (wParam <= 1) {
        RedrawFrame(w);
        return 0;
      }
      HDC dc = GetWindowDC(window);
      if (!dc) return 0;
      ExcludeClipRect(dc, w->client.left, w->client.top, w->client.right, w->client.bottom);
      HRGN local = CreateRectRgn(0, 0, 0, 0);
      if (CombineRgn(local, reinterpret_cast<HRGN>(wParam), nullptr, RGN_COPY) != ERROR) {
        OffsetRgn(local, -w->rect.left, -w->rect.top);
        ExtSelectClipRgn(dc, local, RGN_AND);
        DrawNonClient(w, dc);
      }
      DeleteObject(local);
      ReleaseDC(window, dc);
      return 0;
    }
    case WM_NCACTIVATE:
      w->ncActive = wParam != 0;
      if (HasCaption(w)) RedrawFrame(w);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
        HWND f = GetFocus();
        if (f != window && !IsChild(window, f)) SetFocus(window);
      }
      return 0;
    case WM_MOUSEACTIVATE: {
      if ((w->style & WS_CHILD) && w->parent && !IsDesktop(w->parent)) {
        LRESULT r = SendTo(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    }
    case WM_SETCURSOR: return DefSetCursor(w, wParam, lParam);
    case WM_ERASEBKGND: {
      HBRUSH b = ClassBrushFor(w);
      if (!b) return 0;
      HDC dc = reinterpret_cast<HDC>(wParam);
      RECT r;
      GetClipBox(dc, &r);
      RECT client;
      GetClientRect(window, &client);
      IntersectRect(&r, &r, &client);
      if (IsDesktop(w)) r = RECT{0, 0, w->client.right, w->client.bottom};
      POINT org;
      SetBrushOrgEx(dc, 0, 0, &org);
      FillRect(dc, &r, b);
      return 1;
    }
    case WM_PAINT: {
      if (wParam) return 0;  // painting into a given context: nothing by default
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_PRINT: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(window)) return 0;
      if (lParam & PRF_NONCLIENT) DrawNonClient(w, dc);
      if (lParam & (PRF_ERASEBKGND | PRF_CLIENT)) {
        POINT old;
        OffsetViewportOrgEx(dc, (lParam & PRF_NONCLIENT) ? w->client.left : 0, (lParam & PRF_NONCLIENT) ? w->client.top : 0, &old);
        if (lParam & PRF_ERASEBKGND) SendMessage(window, WM_ERASEBKGND, wParam, 0);
        if (lParam & PRF_CLIENT) SendMessage(window, WM_PRINTCLIENT, wParam, lParam);
        SetViewportOrgEx(dc, old.x, old.y, nullptr);
      }
      return 0;
    }
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      w->text = text ? text : "";
      // The caption is painted again through the window's procedure, so a subclass that
      // paints its own caption keeps it.
      if (HasCaption(w) && IsVisibleChain(w)) SendMessage(window, WM_NCPAINT, 1, 0);
      if (IsTopLevel(w)) TaskbarChanged();
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(lParam);
      int max = int(wParam);
      if (!buffer || max <= 0) return 0;
      int n = std::min(int(w->text.size()), max - 1);
      std::memcpy(buffer, w->text.data(), std::size_t(n));
      buffer[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    case WM_SETFONT: w->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return LRESULT(w->font);
    case WM_SETICON: {
      HICON old = wParam == ICON_SMALL ? w->iconSmall : w->iconBig;
      (wParam == ICON_SMALL ? w->iconSmall : w->iconBig) = reinterpret_cast<HICON>(lParam);
      if (HasCaption(w)) RedrawFrame(w);
      TaskbarChanged();
      return LRESULT(old);
    }
    case WM_GETICON: return LRESULT(wParam == ICON_SMALL ? w->iconSmall : w->iconBig);
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      if (!(wp->flags & SWP_NOCLIENTMOVE))
        SendMessage(window, WM_MOVE, 0, MAKELPARAM(WORD(w->rect.left + w->client.left), WORD(w->rect.top + w->client.top)));
      if (!(wp->flags & SWP_NOCLIENTSIZE) && IsWindow(window)) {
        WPARAM kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(window, WM_SIZE, kind,
                    MAKELPARAM(WORD(w->client.right - w->client.left), WORD(w->client.bottom - w->client.top)));
      }
      return 0;
    }
    case WM_NCLBUTTONDOWN: {
      int hit = int(wParam);
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (hit == HTCAPTION) {
        if (Window* root = RootOf(w); root && CanActivate(root) && root->handle != GetActiveWindow())
          SetActiveInternal(root, WA_CLICKACTIVE);
        SendMessage(window, WM_SYSCOMMAND, UINT(SC_MOVE) + UINT(HTCAPTION), lParam);
      } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
        SendMessage(window, WM_SYSCOMMAND, SC_SIZE + (hit - HTLEFT + 1), lParam);
      } else if (hit == HTVSCROLL) {
        SendMessage(window, WM_SYSCOMMAND, UINT(SC_VSCROLL) + UINT(HTVSCROLL), lParam);
      } else if (hit == HTHSCROLL) {
        SendMessage(window, WM_SYSCOMMAND, UINT(SC_HSCROLL) + UINT(HTHSCROLL), lParam);
      } else if (hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON || hit == HTHELP) {
        StartNcTracking(w, hit, pt);
      } else if (hit == HTSYSMENU && (w->style & WS_SYSMENU)) {
        // The caption icon opens the system menu below it.
        if (Window* root = RootOf(w); root && CanActivate(root) && root->handle != GetActiveWindow())
          SetActiveInternal(root, WA_CLICKACTIVE);
        RECT r;
        GetWindowRect(window, &r);
        NcLayout l = Layout(w);
        win::detail::ShowSystemMenu(window, POINT{r.left + l.frame.left, r.top + l.caption.bottom});
      }
      return 0;
    }
    case WM_NCLBUTTONDBLCLK: {
      int hit = int(wParam);
      if (hit == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
        SendMessage(window, WM_SYSCOMMAND, IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      else if (hit == HTSYSMENU && (w->style & WS_SYSMENU))
        SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, lParam);
      else if (hit == HTVSCROLL || hit == HTHSCROLL)
        return DefWindowProc(window, WM_NCLBUTTONDOWN, wParam, lParam);
      return 0;
    }
    case WM_NCRBUTTONUP:
    case WM_RBUTTONUP: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (message == WM_RBUTTONUP) ClientToScreen(window, &pt);
      SendMessage(window, WM_CONTEXTMENU, WPARAM(window), MAKELPARAM(WORD(pt.x), WORD(pt.y)));
      return 0;
    }
    case WM_MOUSEWHEEL:
      // A window with a vertical scroll bar in range scrolls itself, the system's wheel lines
      // (three) a notch, as line scrolls it already handles; others pass the wheel up.
      if ((w->style & WS_VSCROLL) && w->vscroll.info.nMax > w->vscroll.info.nMin) {
        int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        UINT lines = 3;
        SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        WPARAM code = notches > 0 ? SB_LINEUP : SB_LINEDOWN;
        for (int i = 0; i < std::abs(notches) * int(lines) && IsWindow(window); ++i)
          SendMessage(window, WM_VSCROLL, code, 0);
        if (IsWindow(window)) SendMessage(window, WM_VSCROLL, SB_ENDSCROLL, 0);
        return 0;
      }
      if ((w->style & WS_CHILD) && w->parent && !IsDesktop(w->parent))
        return SendMessage(w->parent->handle, message, wParam, lParam);
      return 0;
    case WM_CONTEXTMENU:
    case WM_HELP:
      if ((w->style & WS_CHILD) && w->parent && !IsDesktop(w->parent))
        return SendMessage(w->parent->handle, message, wParam, lParam);
      return 0;
    case WM_SYSCOMMAND: return DefSysCommand(w, wParam, lParam);
    case WM_KEYDOWN:
      // F1 asks for help on the window that has the key (it goes up to the parents unanswered).
      if (wParam == VK_F1) {
        HELPINFO info;
        info.iContextType = HELPINFO_WINDOW;
        info.iCtrlId = GetDlgCtrlID(window);
        info.hItemHandle = window;
        GetCursorPos(&info.MousePos);
        SendMessage(window, WM_HELP, 0, LPARAM(&info));
      }
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (HIWORD(std::uintptr_t(lParam)) & KF_ALTDOWN)) {
        SendMessage(RootOf(w)->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_SYSCHAR:
      if (wParam != VK_TAB && wParam != VK_ESCAPE) SendMessage(RootOf(w)->handle, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wParam));
      return 0;
    case WM_CANCELMODE:
      if (TrackingActive() && FromHandle(gTrack.window) == w) CancelTracking();
      if (GetCapture() == window) ReleaseCapture();
      return 0;
    case WM_SETREDRAW:
      if (wParam) w->style |= WS_VISIBLE;
      else w->style &= ~DWORD(WS_VISIBLE);
      return 0;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
      return CtlColor(reinterpret_cast<HDC>(wParam), message);
    case WM_QUERYENDSESSION: case WM_QUERYOPEN: return TRUE;
    case WM_VKEYTOITEM: case WM_CHARTOITEM: return -1;
    case WM_GETMINMAXINFO: return 0;
    case WM_SHOWWINDOW: return 0;
    default: return 0;
  }
}
