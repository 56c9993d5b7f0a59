// The "SCROLLBAR" class: a horizontal or vertical scroll bar as a window of its own. It keeps
// its range, page and position (SBM_* and SetScrollInfo(SB_CTL)), and turns clicks on its
// arrows and page areas and drags of its thumb into WM_HSCROLL / WM_VSCROLL to its parent,
// repeating while the button is held (timers on the installed clock).
#include <algorithm>

#include "CtlCommon.h"

namespace win::ctl {
namespace {

// Turns mouse and key input on a bar into scroll notifications, while the position itself is left
// to the parent. HitPart maps the pointer to a part, trackPart remembers it until release or loss
// of capture, and Act and Send tell the parent. User input never changes info.nPos: the parent has
// to answer by setting a position, which SetPos or SetInfo clamps. During a thumb drag
// info.nTrackPos holds the provisional position, and painting and geometry use it instead of nPos.
// A parent may destroy the bar while handling a notification, so code that continues after Send or
// Act checks Gone() first.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeat = 400;  // ms before a held arrow starts repeating
constexpr UINT kRepeat = 50;

// The values reach win::DrawScrollBar as plain ints to mark the pressed part, so renumbering them
// affects drawing too.
enum Part { kNone = 0, kArrow1 = 1, kPage1 = 2, kThumb = 3, kPage2 = 4, kArrow2 = 5 };

struct ScrollBar : Control {
  SCROLLINFO info;
  bool arrow1Disabled = false, arrow2Disabled = false;
  int trackPart = kNone;   // the part held down
  bool inPart = false;     // the mouse is over the held part
  int dragOffset = 0;      // thumb drags: pointer offset from the thumb start
  bool focused = false;

  ScrollBar() {
    info.nMin = 0;
    info.nMax = 100;
    info.nPage = 0;
    info.nPos = 0;
  }

  bool Vertical() const { return (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0; }
  // The last position at which a full page still fits. With range 0..100 and page 10 it is 100 - 9
  // = 91; a page of 0 or 1 leaves the whole range reachable.
  int MaxPos() const {
    int page = int(info.nPage);
    return std::max(info.nMin, info.nMax - std::max(page - 1, 0));
  }
  void Redraw() { InvalidateRect(hwnd, nullptr, FALSE); }

  // Returns the position before the change, unlike SetInfo, which returns the resulting one.
  int SetPos(int pos, bool redraw) {
    int old = info.nPos;
    info.nPos = std::clamp(pos, info.nMin, MaxPos());
    if (redraw && old != info.nPos)
      Redraw();
    return old;
  }

  // Range, then page, then position: the page limit needs the new range, and the final clamp needs
  // both. The clamp runs even without SIF_POS, because a smaller range or larger page can push the
  // old position out of bounds.
  int SetInfo(const SCROLLINFO* si, bool redraw) {
    if (si->fMask & SIF_RANGE) {
      info.nMin = si->nMin;
      // An inverted range collapses to the single position nMin, which keeps nMin <= nMax for the
      // clamps.
      info.nMax = std::max(si->nMin, si->nMax);
    }
    if (si->fMask & SIF_PAGE)
      info.nPage = std::min<UINT>(si->nPage, UINT(info.nMax - info.nMin + 1));
    if (si->fMask & SIF_POS)
      info.nPos = si->nPos;
    info.nPos = std::clamp(info.nPos, info.nMin, MaxPos());
    if (redraw)
      Redraw();
    return info.nPos;
  }

  void GetInfo(SCROLLINFO* si) const {
    if (si->fMask & SIF_RANGE) {
      si->nMin = info.nMin;
      si->nMax = info.nMax;
    }
    if (si->fMask & SIF_PAGE)
      si->nPage = info.nPage;
    if (si->fMask & SIF_POS)
      si->nPos = info.nPos;
    // Outside a drag nTrackPos may be left over from an earlier one, so the settled position is
    // reported instead.
    if (si->fMask & SIF_TRACKPOS)
      si->nTrackPos = trackPart == kThumb ? info.nTrackPos : info.nPos;
  }

  // Geometry along the bar: length, arrow size, thumb start and length.
  void Geometry(int* length, int* arrow, int* thumbPos, int* thumbLen) const {
    RECT r = ClientRect(hwnd);
    bool v = Vertical();
    *length = v ? r.bottom - r.top : r.right - r.left;
    // Arrows are as long as the bar is thick, but in a short bar each gets at most half the
    // length.
    int thick = v ? r.right - r.left : r.bottom - r.top;
    *arrow = std::min(thick, *length / 2);
    SCROLLINFO shown = info;
    if (trackPart == kThumb)
      shown.nPos = info.nTrackPos;
    win::ScrollBarThumb(r, v, shown, thumbPos, thumbLen);
  }

  int HitPart(POINT pt) const {
    RECT r = ClientRect(hwnd);
    bool v = Vertical();
    int along = v ? pt.y : pt.x;
    int across = v ? pt.x : pt.y;
    int thick = v ? r.right : r.bottom;
    if (across < 0 || across >= thick)
      return kNone;
    int length, arrow, thumbPos, thumbLen;
    Geometry(&length, &arrow, &thumbPos, &thumbLen);
    if (along < 0 || along >= length)
      return kNone;
    if (along < arrow)
      return kArrow1;
    if (along >= length - arrow)
      return kArrow2;
    // Without a thumb the track has no page areas, so clicks between the arrows hit nothing.
    if (thumbLen > 0) {
      if (along < thumbPos)
        return kPage1;
      if (along < thumbPos + thumbLen)
        return kThumb;
      return kPage2;
    }
    return kNone;
  }

  // The message carries only the low 16 bits of pos. During a drag the parent can read the full
  // value with SIF_TRACKPOS.
  void Send(int code, int pos = 0) {
    HWND parent = GetParent(hwnd);
    if (!parent)
      return;
    SendMessage(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(pos)),
                LPARAM(hwnd));
  }

  void Act(int part) {
    switch (part) {
      case kArrow1: if (!arrow1Disabled) Send(SB_LINEUP); break;
      case kArrow2: if (!arrow2Disabled) Send(SB_LINEDOWN); break;
      case kPage1: Send(SB_PAGEUP); break;
      case kPage2: Send(SB_PAGEDOWN); break;
      default: break;
    }
  }

  // Scales the thumb's travel to the position range. With length 200, arrows 16, thumb 20 and
  // positions 0..91, the track is 148; a thumb start 74 past the arrow gives 74 * 91 / 148 = 45,
  // rounded down. The product is formed in long long so that large ranges don't overflow.
  int PosFromThumb(int along) const {
    int length, arrow, thumbPos, thumbLen;
    Geometry(&length, &arrow, &thumbPos, &thumbLen);
    int track = length - 2 * arrow - thumbLen;
    int range = MaxPos() - info.nMin;
    if (track <= 0 || range <= 0)
      return info.nMin;
    int offset = std::clamp(along - dragOffset - arrow, 0, track);
    return info.nMin + int((long long)offset * range / track);
  }

  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_PAINT:
      case WM_PRINTCLIENT:
        Paint(hwnd, wParam, [&](HDC dc, const RECT&) {
          RECT r = ClientRect(hwnd);
          SCROLLINFO shown = info;
          if (trackPart == kThumb)
            shown.nPos = info.nTrackPos;
          // A held arrow or page area looks pressed only while the pointer is over it; a dragged
          // thumb stays pressed wherever the pointer goes.
          win::DrawScrollBar(dc, r, Vertical(), shown, IsWindowEnabled(hwnd) != 0,
                             inPart && trackPart != kThumb ? trackPart : (trackPart == kThumb ? kThumb : 0));
        });
        return 0;
      case WM_ERASEBKGND:
        return 1;
      case WM_ENABLE:
        Redraw();
        return 0;
      case WM_LBUTTONDOWN:
      // The class has CS_DBLCLKS, so the second of two quick clicks arrives as this message and
      // must act like an ordinary press.
      case WM_LBUTTONDBLCLK: {
        POINT pt = MAKEPOINT(lParam);
        int part = HitPart(pt);
        if (part == kNone)
          return 0;
        // Capture keeps moves and the button release coming here when the pointer leaves the bar.
        SetCapture(hwnd);
        trackPart = part;
        inPart = true;
        if (part == kThumb) {
          int length, arrow, thumbPos, thumbLen;
          Geometry(&length, &arrow, &thumbPos, &thumbLen);
          dragOffset = (Vertical() ? pt.y : pt.x) - thumbPos;
          info.nTrackPos = info.nPos;
        } else {
          Act(part);
          if (!Gone())
            SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
        }
        if (!Gone())
          Redraw();
        return 0;
      }
      case WM_MOUSEMOVE:
        if (trackPart == kThumb) {
          POINT pt = MAKEPOINT(lParam);
          int pos = PosFromThumb(Vertical() ? pt.y : pt.x);
          if (pos != info.nTrackPos) {
            // Stored before sending, so that a parent asking for SIF_TRACKPOS inside the
            // notification gets the new value.
            info.nTrackPos = pos;
            Redraw();
            Send(SB_THUMBTRACK, pos);
          }
        } else if (trackPart != kNone) {
          bool now = HitPart(MAKEPOINT(lParam)) == trackPart;
          if (now != inPart) {
            inPart = now;
            Redraw();
          }
        }
        return 0;
      case WM_TIMER:
        if (wParam == kRepeatTimer) {
          // The press may have ended inside Act during the button-down, which then still starts
          // the timer; this stops it.
          if (trackPart == kNone || trackPart == kThumb) {
            KillTimer(hwnd, kRepeatTimer);
            return 0;
          }
          // Reusing the id replaces the first long delay with the short one. It is set before Act,
          // after which the window may be gone.
          SetTimer(hwnd, kRepeatTimer, kRepeat, nullptr);
          POINT pt;
          GetCursorPos(&pt);
          ScreenToClient(hwnd, &pt);
          // Paging pauses once the thumb reaches the pointer, since HitPart then reports kThumb
          // instead of the held page area.
          inPart = HitPart(pt) == trackPart;
          if (inPart)
            Act(trackPart);
        }
        return 0;
      case WM_LBUTTONUP:
        if (trackPart != kNone) {
          // Copied first because ReleaseCapture triggers WM_CAPTURECHANGED, whose handler clears
          // trackPart.
          int part = trackPart;
          KillTimer(hwnd, kRepeatTimer);
          if (GetCapture() == hwnd)
            ReleaseCapture();
          trackPart = kNone;
          inPart = false;
          if (part == kThumb)
            Send(SB_THUMBPOSITION, info.nTrackPos);
          if (!Gone()) {
            Send(SB_ENDSCROLL);
            if (!Gone())
              Redraw();
          }
        }
        return 0;
      case WM_CAPTURECHANGED:
        // Losing capture abandons the press: a dragged thumb falls back to nPos, and nothing is
        // sent to the parent from here.
        if (trackPart != kNone && HWND(lParam) != hwnd) {
          KillTimer(hwnd, kRepeatTimer);
          trackPart = kNone;
          inPart = false;
          Redraw();
        }
        return 0;
      case WM_KEYDOWN:
        switch (wParam) {
          case VK_UP: case VK_LEFT: Send(SB_LINEUP); break;
          case VK_DOWN: case VK_RIGHT: Send(SB_LINEDOWN); break;
          case VK_PRIOR: Send(SB_PAGEUP); break;
          case VK_NEXT: Send(SB_PAGEDOWN); break;
          case VK_HOME: Send(SB_TOP); break;
          case VK_END: Send(SB_BOTTOM); break;
          // Other keys leave at once, so they don't produce a stray SB_ENDSCROLL.
          default: return 0;
        }
        if (!Gone())
          Send(SB_ENDSCROLL);
        return 0;
      case WM_GETDLGCODE:
        // Keeps a dialog from using the arrow keys to move the focus between controls.
        return DLGC_WANTARROWS;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        focused = msg == WM_SETFOCUS;
        Redraw();
        return 0;
      case SBM_SETPOS:
        return SetPos(int(wParam), lParam != 0);
      case SBM_GETPOS:
        return info.nPos;
      case SBM_SETRANGE:
      case SBM_SETRANGEREDRAW: {
        int old = info.nPos;
        SCROLLINFO si;
        // Only the range is masked in, so the page and position are kept apart from SetInfo's
        // clamping.
        si.fMask = SIF_RANGE;
        si.nMin = int(wParam);
        si.nMax = int(lParam);
        SetInfo(&si, msg == SBM_SETRANGEREDRAW);
        return old;
      }
      case SBM_GETRANGE:
        if (wParam)
          *reinterpret_cast<int*>(wParam) = info.nMin;
        if (lParam)
          *reinterpret_cast<int*>(lParam) = info.nMax;
        return 0;
      case SBM_SETSCROLLINFO:
        if (!lParam)
          return info.nPos;
        return SetInfo(reinterpret_cast<const SCROLLINFO*>(lParam), wParam != 0);
      case SBM_GETSCROLLINFO:
        if (!lParam)
          return FALSE;
        GetInfo(reinterpret_cast<SCROLLINFO*>(lParam));
        return TRUE;
      case SBM_ENABLE_ARROWS:
        arrow1Disabled = (wParam & ESB_DISABLE_LTUP) != 0;
        arrow2Disabled = (wParam & ESB_DISABLE_RTDN) != 0;
        Redraw();
        return TRUE;
      default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
};

// SetScrollInfo / GetScrollInfo(SB_CTL) on a scroll-bar control.
int ScrollControlCall(HWND control, bool set, SCROLLINFO* info, BOOL redraw) {
  if (!info)
    return 0;
  if (set)
    return int(SendMessage(control, SBM_SETSCROLLINFO, WPARAM(redraw), LPARAM(info)));
  // The int result differs by direction: setting gives the clamped position, getting gives TRUE.
  return int(SendMessage(control, SBM_GETSCROLLINFO, 0, LPARAM(info)));
}

}  // namespace

bool RegisterScrollBarClass() {
  win::SetScrollControlHandler(ScrollControlCall);
  // The redraw styles repaint the whole bar on resizing, as the arrow and thumb geometry depends
  // on its size.
  return RegisterControlClass("SCROLLBAR", ControlProc<ScrollBar>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              MAKEINTRESOURCE(IDC_ARROW), nullptr);
}

}  // namespace win::ctl
