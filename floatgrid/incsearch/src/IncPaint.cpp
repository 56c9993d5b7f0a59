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
void TCustomBrenwick::WMSetCursor(TMessage& message) {
  if (GetComboButtonVisible() && LOWORD(std::uintptr_t(message.LParam)) == HTCLIENT) {
    POINT p{};
    GetCursorPos(&p);
    TPoint c = ScreenToClient(TPoint{p.x, p.y});
    TRect b = ButtonRect();
    if (c.x >= b.left && c.x < b.right && c.y >= b.top && c.y < b.bottom) {
      ::SetCursor(Screen->GetCursors(buttonCursor_));
      message.Result = 1;
      return;
    }
  }
  INHERITED_MESSAGE(message);
}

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

void TCustomBrenwick::StopTracking() {
  if (!tracking_) return;
  TrackButton(-1, -1);
  tracking_ = false;
  if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
}

bool TCustomBrenwick::TrackButton(int x, int y) {
  if (GetComboButtonVisible()) {
    TRect b = ButtonRect();
    bool inside = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
    if (inside != buttonPressed_) {
      buttonPressed_ = inside;
      if (HandleAllocated()) InvalidateRect(GetHandle(), nullptr, FALSE);
    }
  }
  return buttonPressed_;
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

void TCustomBrenwick::SetCanvasBackGroundColors() {
  canvas_->GetBrush()->SetColor(GetColor());
  canvas_->GetFont()->SetColor(GetFont()->GetColor());
}

void TCustomBrenwick::SetCanvasTextColors() {
  if (ParentGrid() && !(HandleAllocated() && Focused()) && !GetComponentState().Contains(csDesigning)) {
    canvas_->GetBrush()->SetColor(clHighlight);
    canvas_->GetFont()->SetColor(clHighlightText);
  } else {
    SetCanvasBackGroundColors();
  }
}

void TCustomBrenwick::WMEraseBkgnd(TWMEraseBkgnd& message) {
  canvas_->SetHandle(message.DC());
  try {
    TRect r = GetClientRect();
    SetCanvasBackGroundColors();
    if (!GetCtl3D() && GetBorderStyle() == bsSingle) {
      canvas_->GetBrush()->SetColor(clWindowFrame);
      canvas_->FrameRect(r);
      SetCanvasBackGroundColors();
      r = TRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
      canvas_->FillRect(r);
      r.right -= 1;
    } else {
      canvas_->FillRect(r);
    }
    SetCanvasTextColors();
    if (GetComboButtonVisible()) r.right -= buttonWidth_;
    canvas_->FillRect(r);
    DrawComboButton(canvas_->GetHandle());
  } catch (...) {
    canvas_->SetHandle(nullptr);
    throw;
  }
  canvas_->SetHandle(nullptr);
  message.Result = 1;
}

void TCustomBrenwick::WMPaint(TWMPaint& message) {
  HDC dc = message.DC();
  PAINTSTRUCT ps;
  const bool begun = dc == nullptr;
  if (begun) dc = BeginPaint(GetHandle(), &ps);
  const bool paintCopy = GetControlState().Contains(csPaintCopy);
  canvas_->SetHandle(dc);
  try {
    canvas_->SetFont(GetFont());
    TRect r = GetClientRect();
    if (!GetCtl3D() && GetBorderStyle() == bsSingle) {
      canvas_->GetBrush()->SetColor(clWindowFrame);
      canvas_->FrameRect(r);
      r = TRect{r.left + 1, r.top + 1, r.right - 2, r.bottom - 1};
    }
    if (GetComboButtonVisible()) r.right -= buttonWidth_;
    DrawComboButton(dc);
    TPoint margins{};
    GetTextMargins(margins);
    SetEditRect();
    SetCanvasTextColors();
    std::string s;
    GetDisplayText(paintCopy, s);
    if (GetCharCase() == ecUpperCase) s = AnsiUpperCase(s);
    else if (GetCharCase() == ecLowerCase) s = AnsiLowerCase(s);
    const bool focused = HandleAllocated() && Focused();
    if (paintCopy || !focused) DefaultTextRect(r, margins, s);
    else {
      // The edit paints its whole client area: keep it off the button.
      const int saved = SaveDC(dc);
      if (GetComboButtonVisible()) {
        TRect b = ButtonRect();
        ExcludeClipRect(dc, b.left, b.top, b.right, b.bottom);
      }
      PaintWindow(dc);
      RestoreDC(dc, saved);
    }
    if (ParentGrid() && !focused && !GetComponentState().Contains(csDesigning)) canvas_->DrawFocusRect(r);
  } catch (...) {
    canvas_->SetHandle(nullptr);
    if (begun) EndPaint(GetHandle(), &ps);
    throw;
  }
  canvas_->SetHandle(nullptr);
  if (begun) EndPaint(GetHandle(), &ps);
}

void TCustomBrenwick::DefaultTextRect(TRect& r, TPoint margins, const std::string& s) {
  canvas_->TextRect(r, margins.x, margins.y, s);
}

void TCustomBrenwick::GetDisplayText(bool, std::string& s) { s = GetText(); }

void TCustomBrenwick::GetTextMargins(TPoint& margins) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  int i;
  if (kNewStyleControls) {
    i = GetBorderStyle() == bsNone ? 2 : (GetCtl3D() ? 1 : 2);
    int left = HandleAllocated() ? LOWORD(std::uintptr_t(SendMessage(GetHandle(), EM_GETMARGINS, 0, 0))) : 0;
    margins.x = left + i;
    margins.y = i;
  } else {
    i = GetBorderStyle() != bsNone ? 3 : 2;
    margins.x = margins.y = i;
  }
  textHeight_ = margins.y + tm.tmHeight;
  if (GetBorderStyle() == bsSingle) {
    textHeight_ += 2 * GetSystemMetrics(SM_CYBORDER);
    if (GetCtl3D()) textHeight_ += 2 * GetSystemMetrics(SM_CYBORDER);
  }
}

void TCustomBrenwick::SetEditRect() {
  if (!HandleAllocated()) return;
  RECT r{};
  SendMessage(GetHandle(), EM_GETRECT, 0, LPARAM(&r));
  if (GetBorderStyle() == bsSingle) {
    r.bottom = textHeight_ + 1;
    if (!kNewStyleControls && !GetCtl3D()) r.bottom += 3;
  } else {
    r.bottom = r.bottom + r.top;
  }
  r.top = 0;
  r.left = 0;
  if (GetBorderStyle() != bsNone && !kNewStyleControls) r.top = r.left = -1;
  if (GetBorderStyle() == bsNone && GetHeight() > textHeight_) {
    r.top += 2;
    r.bottom += 2;
    r.left += 2;
  }
  const int clientWidth = GetClientRect().right;
  if (!GetComboButtonVisible()) {
    r.right = clientWidth;
  } else {
    r.right = clientWidth - buttonWidth_ + 1;
    if (!(GetBorderStyle() == bsSingle && GetCtl3D())) r.right -= 1;
  }
  SendMessage(GetHandle(), EM_SETRECTNP, 0, LPARAM(&r));
}

int TCustomBrenwick::CalculateListWidth() {
  return kNewStyleControls ? GetWidth() + 2 * GetSystemMetrics(SM_CXBORDER) : GetWidth() - 4;
}

// ---- Window creation and the subclass --------------------------------------------------------
void TCustomBrenwick::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  params.WindowClass.style |= CS_SAVEBITS;
  params.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
}

void TCustomBrenwick::RemoveSubclass() {
  subclass_.Remove(HandleAllocated() ? GetHandle() : nullptr);
}

void TCustomBrenwick::CreateWnd() {
  TCustomEdit::CreateWnd();
  TPoint margins{};
  GetTextMargins(margins);
  SetEditRect();
  subclass_.Install(GetHandle(), this, &TCustomBrenwick::SubclassProc);
}

LRESULT TCustomBrenwick::SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    WNDPROC previous = subclass_.Previous();
    RemoveSubclass();
    return CallWindowProc(previous, window, msg, wParam, lParam);
  }
  if (msg == CN_CTLCOLOREDIT) {
    SetCanvasBackGroundColors();
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, ColorToRGB(canvas_->GetFont()->GetColor()));
    SetBkColor(dc, ColorToRGB(canvas_->GetBrush()->GetColor()));
    return LRESULT(canvas_->GetBrush()->GetHandle());
  }
  return CallWindowProc(subclass_.Previous(), window, msg, wParam, lParam);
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

void TCustomBrenwick::CMEnabledChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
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
