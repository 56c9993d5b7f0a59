// The scrolling the list view and the tree view share: both scroll by whole rows vertically
// and by pixels horizontally, keep a vertical bar that shows only while there is more than
// fits, and turn scroll-bar messages and wheel notches into the same moves.
#pragma once
#include <vcl/ControlMessages.h>
#include <win/Paint.h>

#include <algorithm>

namespace vcl::rowscroll {

// Sets a bar's range to count units (rows or pixels), page of them visible, from pos.
inline void SetBarRange(HWND window, int bar, int count, int page, int pos) {
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  si.nMin = 0;
  si.nMax = std::max(0, count - 1);
  si.nPage = UINT(std::max(1, page));
  si.nPos = pos;
  SetScrollInfo(window, bar, &si, TRUE);
}

// Sets the vertical bar to rows rows, page of them visible, top the first shown. The bar shows
// only while there is more than fits (its showing resizes the client area, which comes back
// here once).
inline void SetVerticalBar(HWND window, int rows, int page, int top) {
  SetBarRange(window, SB_VERT, rows, page, top);
  static thread_local bool showing = false;
  if (!showing) {
    showing = true;
    ShowScrollBar(window, SB_VERT, rows > std::max(1, page));
    showing = false;
  }
}

// Sets the horizontal bar to content pixels wide, page of them visible, from x. The bar shows
// only while the content is wider than the page (it is shown or hidden only on a change, as
// that resizes the client area).
inline void SetHorizontalBar(HWND window, int content, int page, int x) {
  SetBarRange(window, SB_HORZ, content, page, x);
  const bool wanted = content > page;
  if (bool(GetWindowLong(window, GWL_STYLE) & WS_HSCROLL) != wanted) ShowScrollBar(window, SB_HORZ, wanted);
}

// The first row a vertical scroll-bar message asks for, from top with page rows visible (past
// the end for SB_BOTTOM: the caller clamps).
inline int RowFor(const TWMScroll& message, int top, int page) {
  switch (message.ScrollCode()) {
    case SB_LINEUP: return top - 1;
    case SB_LINEDOWN: return top + 1;
    case SB_PAGEUP: return top - page;
    case SB_PAGEDOWN: return top + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return message.Pos();
    case SB_TOP: return 0;
    case SB_BOTTOM: return 1 << 20;
    default: return top;
  }
}

// The horizontal offset a horizontal scroll-bar message asks for, from x: line pixels a line,
// page pixels a page.
inline int OffsetFor(const TWMScroll& message, int x, int line, int page) {
  switch (message.ScrollCode()) {
    case SB_LINELEFT: return x - line;
    case SB_LINERIGHT: return x + line;
    case SB_PAGELEFT: return x - page;
    case SB_PAGERIGHT: return x + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return message.Pos();
    case SB_LEFT: return 0;
    default: return x;
  }
}

// Rows a wheel message moves (three a notch; negative: up).
inline int WheelRows(const TMessage& message) { return -short(HIWORD(message.WParam)) / 120 * 3; }

}  // namespace vcl::rowscroll
