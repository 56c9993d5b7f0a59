// Painting: update regions and invalidation, WM_PAINT with BeginPaint/EndPaint, device
// contexts of windows with their visible regions, scrolling, and the scroll bars of windows
// (WS_HSCROLL / WS_VSCROLL in the non-client area).
//
// Windows draw directly on the one screen surface through device contexts clipped to their
// visible region: the window rectangle (client area for client contexts) inside every
// ancestor's client area, less the siblings above it where WS_CLIPSIBLINGS asks (always for
// top-level windows), less the children with WS_CLIPCHILDREN. Uncovered parts are invalidated
// and repainted by their owners, as on the platform.
#pragma once
#include <win/Messages.h>

// Update regions are in client coordinates. rect null: the whole client area.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL ValidateRgn(HWND window, HRGN region);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
// Sends WM_PAINT now when the window has an update region (not its children).
BOOL UpdateWindow(HWND window);
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
// Takes the update region (sending WM_NCPAINT and WM_ERASEBKGND as needed), hides the caret,
// and returns a context clipped to the update region.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// Stops (FALSE) or restarts (TRUE) drawing of the window as WM_SETREDRAW does.
BOOL LockWindowUpdate(HWND window);

// Client-area contexts (GetDC), whole-window contexts (GetWindowDC) and GetDCEx. window null:
// the whole screen. Every context must be given back with ReleaseDC.
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
HDC GetDCEx(HWND window, HRGN clip, DWORD flags);
int ReleaseDC(HWND window, HDC dc);
HWND WindowFromDC(HDC dc);
// Fills a rectangle of a window's context the way WM_ERASEBKGND does with the class brush.
BOOL PaintDesktop(HDC dc);

// Scrolls the client area (or clip part) by dx, dy: moves the pixels, invalidates what was
// uncovered and moves the update region; SW_SCROLLCHILDREN moves the children too. Returns
// the region type (ScrollWindowEx) or TRUE.
BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip);
int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip,
                   HRGN update, RECT* updateRect, UINT flags);
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
              RECT* updateRect);

// ---- Window scroll bars ---------------------------------------------------------------------
// bar is SB_HORZ or SB_VERT (SB_CTL is for scroll-bar controls, which handle it themselves:
// the call is forwarded to the control with SBM_* messages when the window is one).
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND window, int bar);
BOOL SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, int* minPos, int* maxPos);
BOOL ShowScrollBar(HWND window, int bar, BOOL show);
BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows);

namespace win {
// Scroll-bar controls (class "ScrollBar") register the procedure that answers SB_CTL calls:
// SetScrollInfo/GetScrollInfo on such a window call it with the SCROLLINFO.
using ScrollControlHandler = int (*)(HWND control, bool set, SCROLLINFO* info, BOOL redraw);
void SetScrollControlHandler(ScrollControlHandler handler);
// Draws a scroll bar (arrows, track, thumb) in rect of dc: the look shared by the window scroll
// bars and the scroll-bar control. pressedPart: 0 none, 1 first arrow, 2 page before, 3 thumb,
// 4 page after, 5 second arrow.
void DrawScrollBar(HDC dc, const RECT& rect, bool vertical, const SCROLLINFO& info, bool enabled,
                   int pressedPart);
// Thumb position and length within a bar rect (pixels from the bar's start).
void ScrollBarThumb(const RECT& rect, bool vertical, const SCROLLINFO& info, int* thumbPos, int* thumbLength);
}  // namespace win
