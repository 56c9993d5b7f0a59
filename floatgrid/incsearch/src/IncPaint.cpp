// The drop-down button of the incremental-search edit, how the mouse works it, how the
// control paints itself (also as a copy in a grid row, and as a selected cell when it sits
// unfocused in a grid), its formatting rectangle and the window subclass that colours it.
#include <brenwickset/IncBase.h>

#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Draw.h>
#include <gdi/Font.h>
#include <gdi/Gdi.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <win/Windows.h>

namespace {
// The platform's new-style look (3D borders drawn by the window layer) is always on here.
constexpr bool kNewStyleControls = true;
}  // namespace

bool TCustomBrenwick::GetComboButtonVisible() {
  const bool designing = GetComponentState().Contains(csDesigning);
  if (!GetControlState().Contains(csPaintCopy)) {
    switch (showComboButton_) {
      case scAlways: return true;
      case scFocused: return designing || (HandleAllocated() && Focused());
      default: return false;
    }
  }
  return showComboButton_ == scAlways || (showComboButton_ == scFocused && designing);
}

TRect TCustomBrenwick::ButtonRect() {
  TRect c = GetClientRect();
  return TRect{c.right - buttonWidth_, 0, c.right, c.bottom};
}

// ---- Mouse -----------------------------------------------------------------------------------
void TCustomBrenwick::WMLButtonDblClk(TWMMouse& message) {
  TRect b = ButtonRect();
  if (GetComboButtonVisible() && message.XPos() >= b.left && message.XPos() < b.right &&
      message.YPos() >= b.top && message.YPos() < b.bottom)
    return;
  INHERITED_MESSAGE(message);
}

void TCustomBrenwick::WMLButtonDown(TWMMouse& message) {
  const bool hadFocus = HandleAllocated() && Focused();
  TWinControl* list = DropDownList();
  const bool wasOpen = list && list->GetVisible();
  if (TrackButton(message.XPos(), message.YPos())) {
    if (CanFocus()) SetFocus();
    if (Focused()) {
      SetCapture(GetHandle());
      tracking_ = true;
      list = DropDownList();
      if (wasOpen && list && list->GetVisible()) CloseUp();
      else DropDown(dsUserAction);
    }
    return;
  }
  INHERITED_MESSAGE(message);
  if (!hadFocus && GetAutoSelect()) SelectAll();
}

void TCustomBrenwick::WMMouseMove(TWMMouse& message) {
  if (!tracking_) {
    INHERITED_MESSAGE(message);
    return;
  }
  TrackButton(message.XPos(), message.YPos());
  TWinControl* list = DropDownList();
  if (list && list->GetVisible()) {
    TPoint screen = ClientToScreen(TPoint{message.XPos(), message.YPos()});
    TPoint p = list->ScreenToClient(screen);
    TRect c = list->GetClientRect();
    if (p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom) {
      StopTracking();
      SendMessage(list->GetHandle(), WM_LBUTTONDOWN, 0, MAKELPARAM(WORD(p.x), WORD(p.y)));
    }
  }
}

void TCustomBrenwick::WMLButtonUp(TWMMouse& message) {
  if (tracking_) {
    StopTracking();
    return;
  }
  INHERITED_MESSAGE(message);
}

// ---- Drawing ---------------------------------------------------------------------------------
void TCustomBrenwick::DrawComboButton(HDC dest) {
  if (!GetComboButtonVisible()) return;
  UINT flags = DFCS_SCROLLCOMBOBOX;
  if (!CanDropDown() || !GetEnabled()) flags |= DFCS_INACTIVE;
  else if (buttonPressed_) flags |= DFCS_PUSHED | DFCS_FLAT;
  RECT r;
  if (!kNewStyleControls) {
    r = RECT{GetWidth() - buttonWidth_, 0, GetWidth(), GetHeight()};
  } else {
    TRect b = ButtonRect();
    r = RECT{b.left, b.top, b.right, b.bottom};
    if (!GetCtl3D() && GetBorderStyle() == bsSingle) {
      const int cx = GetSystemMetrics(SM_CXBORDER), cy = GetSystemMetrics(SM_CYBORDER);
      r.top += 2 * cy;
      r.bottom -= 2 * cy;
      r.left -= 2 * cx;
      r.right -= 2 * cx;
    }
  }
  DrawFrameControl(dest, &r, DFC_SCROLL, flags);
}

int TCustomBrenwick::CalculateListWidth() {
  return kNewStyleControls ? GetWidth() + 2 * GetSystemMetrics(SM_CXBORDER) : GetWidth() - 4;
}

// ---- Other handlers --------------------------------------------------------------------------
void TCustomBrenwick::WMSize(TWMSize& message) {
  INHERITED_MESSAGE(message);
  TWinControl* list = DropDownList();
  if (GetComponentState().Contains(csDesigning) && list) list->SetBounds(0, GetHeight() + 1, 10, 10);
  TPoint margins{};
  GetTextMargins(margins);
  Invalidate();
}

void TCustomBrenwick::CMFontChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  Invalidate();
  if (TDropDownOptions* o = DropDownListOptions(); o && o->GetParentFont()) o->SetParentFont(true);
}

void TCustomBrenwick::CMColorChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  if (TDropDownOptions* o = DropDownListOptions(); o && o->GetParentColor()) o->SetParentColor(true);
}

void TCustomBrenwick::CMCtl3DChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  if (TDropDownOptions* o = DropDownListOptions(); o && o->GetParentCtl3D()) o->SetParentCtl3D(true);
}
