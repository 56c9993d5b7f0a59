// The floating edit's drop-down button and its drop-down: the button's rectangles, pressing
// and tracking it with the mouse (a press dragged onto the open drop-down is handed to it),
// opening, placing and closing the drop-down, and keeping its look in step with the edit's.
#include <gridfloat/FloatingEdit.h>

#include <gridfloat/DropDownLook.h>
#include <vcl/Forms.h>
#include <win/Windows.h>

namespace {
// The platform's new-style look (3D borders drawn by the window layer) is always on here.
constexpr bool kNewStyleControls = true;

// Left and top belong to the rectangle, right and bottom do not: from 84 to 100, x = 84 is inside
// and x = 100 is outside.
bool Inside(const TRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
}  // namespace

// ---- The button ------------------------------------------------------------------------------
void TFloatingEdit::WMSetCursor(TMessage& message) {
  // The low word of LParam is the hit-test code, so borders and other non-client parts keep their
  // usual cursor.
  if (ButtonShown() && LOWORD(std::uintptr_t(message.LParam)) == HTCLIENT) {
    POINT p{};
    // This message carries no position, so the pointer is read in screen coordinates and
    // converted.
    GetCursorPos(&p);
    TPoint c = ScreenToClient(TPoint{p.x, p.y});
    if (Inside(PaintedButtonRect(), c.x, c.y)) {
      ::SetCursor(Screen->GetCursors(buttonCursor_));
      // A result of 1 and the early return keep the inherited handler from replacing the cursor
      // again.
      message.Result = 1;
      return;
    }
  }
  INHERITED_MESSAGE(message);
}

bool TFloatingEdit::ButtonVisibleWhen(bool always, bool whenFocused) {
  const bool designing = GetComponentState().Contains(csDesigning);
  // For a copy painted into a grid the focus does not count: a button meant only for the focused
  // edit is left out of the copy, except while designing.
  if (GetControlState().Contains(csPaintCopy)) return always || (whenFocused && designing);
  return always || (whenFocused && (designing || FocusedNow()));
}

// The full-height strip at the client's right edge that the mouse is tested against; a client 100
// wide with a button of 16 gives 84 to 100. ButtonFaceRect derives the painted face from it.
TRect TFloatingEdit::ButtonRect() {
  const TRect c = GetClientRect();
  return TRect{c.right - buttonWidth_, 0, c.right, c.bottom};
}

TRect TFloatingEdit::ButtonFaceRect() {
  if (!kNewStyleControls) return TRect{GetWidth() - buttonWidth_, 0, GetWidth(), GetHeight()};
  TRect r = ButtonRect();
  if (!GetCtl3D() && GetBorderStyle() == bsSingle) {
    // With border metrics of 1, a strip of 84, 0, 100, 20 becomes 82, 2, 98, 18: the face moves
    // left at the same width and loses height, which keeps it clear of the hand-drawn frame.
    const int cx = GetSystemMetrics(SM_CXBORDER), cy = GetSystemMetrics(SM_CYBORDER);
    r.top += 2 * cy;
    r.bottom -= 2 * cy;
    r.left -= 2 * cx;
    r.right -= 2 * cx;
  }
  return r;
}

// Returns whether the button is pressed after the move. It repaints only when that changes, and
// without erasing, so dragging over the button does not flicker.
bool TFloatingEdit::TrackButton(int x, int y) {
  if (ButtonShown()) {
    const bool inside = Inside(ButtonRect(), x, y);
    if (inside != buttonPressed_) {
      buttonPressed_ = inside;
      if (HandleAllocated()) InvalidateRect(GetHandle(), nullptr, FALSE);
    }
  }
  return buttonPressed_;
}

void TFloatingEdit::StopTracking() {
  if (!tracking_) return;
  // The strip starts at y = 0, so -1, -1 lies outside it and releases a visible button. Tracking
  // ends before the capture is given up, and only a capture held by this window is released.
  TrackButton(-1, -1);
  tracking_ = false;
  if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
}

// ---- The drop-down ---------------------------------------------------------------------------
void TFloatingEdit::ShowDropDown(TWinControl* dropDown, TDropDownAlignHorizontally alignH,
                                 TDropDownAlignVertically alignV, UINT showFlags) {
  // All positions here are in screen pixels, starting from the client area's origin and corrected
  // for the border.
  const int cx = GetSystemMetrics(SM_CXBORDER), cy = GetSystemMetrics(SM_CYBORDER);
  const bool framed3D = GetCtl3D() && GetBorderStyle() == bsSingle;
  TPoint origin = ClientToScreen(TPoint{0, 0});
  int x0 = origin.x, y0 = origin.y;
  if (framed3D) x0 -= 2 * cx;
  y0 -= cy;
  const int h = dropDown->GetHeight(), w = dropDown->GetWidth();
  const bool roomAbove = y0 - h - 1 >= 0;
  const int above = y0 - h - (framed3D ? 1 : 0);
  // With a client origin at y = 200, a border metric of 1, a 3D frame and a client height of 20,
  // y0 is 199 and the drop-down starts at 222. One 100 high placed above starts at 98.
  const int below = y0 + GetClientRect().bottom + (framed3D ? 3 * cy : 2 * cy);
  int top = (alignV == daTop && roomAbove) ? above : below;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // A drop-down that would run off the bottom moves above the edit, but only if it fits there;
  // otherwise it stays below.
  if (top + h > screenHeight && roomAbove) top = above;
  const int rightAligned = x0 + GetWidth() - w;
  int left;
  // Each alignment gives way to the other at the screen's edge: daLeft when the right side would
  // stick out, daRight when the left side would start at 0 or less.
  if ((alignH == daLeft && x0 + w <= screenWidth) || (alignH == daRight && rightAligned <= 0))
    left = x0;
  else
    left = rightAligned;
  // A list too wide for either side keeps its left edge on the screen: right-aligned, its
  // start (where the first column stands) would lie beyond the screen's left edge.
  left = std::max(0, std::min(left, screenWidth - w));
  SetWindowPos(dropDown->GetHandle(), HWND_TOP, left, top, w, h, SWP_SHOWWINDOW | showFlags);
  // A form that stays on top would cover an ordinary window, so its drop-down is made topmost too.
  if (auto* form = dynamic_cast<TCustomForm*>(GetOwner()); form && form->GetFormStyle() == fsStayOnTop)
    SetWindowPos(dropDown->GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  // The window is already shown in its place; this brings the property in line, and GetVisible is
  // what CloseUp and the mouse handlers test.
  dropDown->SetVisible(true);
}

// ---- The mouse -------------------------------------------------------------------------------
bool TFloatingEdit::FocusForButton() {
  if (CanFocus()) SetFocus();
  // The result reports the actual focus, not the attempt; WMLButtonDown abandons the press when it
  // is false.
  return FocusedNow();
}

void TFloatingEdit::WMLButtonDblClk(TWMMouse& message) {
  // A double click on the button neither selects text nor reaches the edit.
  if (ButtonShown() && Inside(ButtonRect(), message.XPos(), message.YPos())) return;
  INHERITED_MESSAGE(message);
}

void TFloatingEdit::WMLButtonDown(TWMMouse& message) {
  // The focus and the drop-down's state are noted first, because the calls below can change both.
  const bool hadFocus = FocusedNow();
  TWinControl* dropDown = DropDownWindow();
  const bool wasShown = dropDown && dropDown->GetVisible();
  if (!TrackButton(message.XPos(), message.YPos())) {
    INHERITED_MESSAGE(message);
    // Only the click that brings the focus selects the whole text; later clicks just place the
    // caret.
    if (!hadFocus && GetAutoSelect()) SelectAll();
    return;
  }
  if (!FocusForButton()) return;
  // With the capture, moves and the release reach the edit even when the pointer has left it.
  SetCapture(GetHandle());
  tracking_ = true;
  // Taking the focus can run other handlers, so the drop-down is looked up again. A press closes
  // it only if it was open before and still is; otherwise it opens.
  dropDown = DropDownWindow();
  if (wasShown && dropDown && dropDown->GetVisible()) CloseUp();
  else DropDown(dsUserAction);
}

void TFloatingEdit::WMMouseMove(TWMMouse& message) {
  if (!tracking_) {
    INHERITED_MESSAGE(message);
    return;
  }
  TrackButton(message.XPos(), message.YPos());
  TWinControl* dropDown = DropDownWindow();
  if (dropDown && dropDown->GetVisible()) {
    // The point goes from the edit's client area to the screen and then into the drop-down's
    // client area.
    const TPoint p = dropDown->ScreenToClient(ClientToScreen(TPoint{message.XPos(), message.YPos()}));
    if (Inside(dropDown->GetClientRect(), p.x, p.y)) {
      // The drop-down takes the press over: the user releases on one of its items or days.
      StopTracking();
      // Tracking has ended and the capture is free by now, so the drop-down can take the capture
      // itself when it handles this press.
      SendMessage(dropDown->GetHandle(), WM_LBUTTONDOWN, HandedPressKeys(), MAKELPARAM(WORD(p.x), WORD(p.y)));
    }
  }
}

void TFloatingEdit::WMLButtonUp(TWMMouse& message) {
  // The edit never saw the press on the button, so the matching release is kept from it too.
  if (tracking_) {
    StopTracking();
    return;
  }
  INHERITED_MESSAGE(message);
}

// ---- Opening and closing ---------------------------------------------------------------------
void TFloatingEdit::DropDown(TDropDownState state) {
  // The drop-down is created on first use. OnDropDown runs before it appears, so a handler can
  // still prepare it, and does not run when it is already open.
  if (!DropDownWindow()) CreateDropDown();
  TWinControl* dropDown = DropDownWindow();
  if (dropDown && !dropDown->GetVisible() && OnDropDown) OnDropDown(this, state);
  DoDropDown(state);
}

void TFloatingEdit::CloseUp() {
  TWinControl* dropDown = DropDownWindow();
  if (dropDown && dropDown->GetVisible()) {
    // OnCloseUp runs while the drop-down is still visible; a closed or missing drop-down raises no
    // event.
    if (OnCloseUp) OnCloseUp(this);
    DoCloseUp();
  }
}

// ---- Changes of the edit ---------------------------------------------------------------------
void TFloatingEdit::WMSize(TWMSize& message) {
  INHERITED_MESSAGE(message);
  TWinControl* dropDown = DropDownWindow();
  if (GetComponentState().Contains(csDesigning) && dropDown) dropDown->SetBounds(0, GetHeight() + 1, 10, 10);
  TPoint margins{};
  // The margins themselves are not used here; the call refreshes textHeight_.
  GetTextMargins(margins);
  Invalidate();
}

void TFloatingEdit::CMFontChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  Invalidate();
  // Only a look that follows the edit's font is touched; one with a font of its own keeps it. The
  // colour and 3D handlers below use the same rule.
  if (TDropDownLook* look = DropDownLook(); look && look->GetParentFont()) look->SetParentFont(true);
}

void TFloatingEdit::CMColorChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  if (TDropDownLook* look = DropDownLook(); look && look->GetParentColor()) look->SetParentColor(true);
}

void TFloatingEdit::CMCtl3DChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  if (TDropDownLook* look = DropDownLook(); look && look->GetParentCtl3D()) look->SetParentCtl3D(true);
}
