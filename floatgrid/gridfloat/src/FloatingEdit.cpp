// The floating edit with a drop-down button: margins, formatting rectangle, the colouring
// subclass, the painting and the grid's rules the Plennard packages' combos and date edit
// share (the button and the drop-down are in FloatingEditDropDown.cpp).
#include <gridfloat/FloatingEdit.h>

#include <classes/Published.h>
#include <classes/TypInfo.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Font.h>
#include <gdi/Gdi.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <vcl/Grids.h>
#include <win/Windows.h>

namespace {
// The platform's new-style look (3D borders drawn by the window layer) is always on here.
constexpr bool kNewStyleControls = true;
}  // namespace

IMPLEMENT_CLASS(TFloatingEdit) {}

BEGIN_MESSAGE_MAP(TFloatingEdit)
  MESSAGE_HANDLER(WM_KILLFOCUS, TMessage, WMKillFocus)
  MESSAGE_HANDLER(CM_CANCELMODE, TCMCancelMode, CMCancelMode)
  MESSAGE_HANDLER(WM_CUT, TMessage, WMCut)
  MESSAGE_HANDLER(WM_PASTE, TMessage, WMPaste)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  MESSAGE_HANDLER(WM_SETCURSOR, TMessage, WMSetCursor)
  MESSAGE_HANDLER(WM_LBUTTONDOWN, TWMMouse, WMLButtonDown)
  MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TWMMouse, WMLButtonDblClk)
  MESSAGE_HANDLER(WM_LBUTTONUP, TWMMouse, WMLButtonUp)
  MESSAGE_HANDLER(WM_MOUSEMOVE, TWMMouse, WMMouseMove)
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
  MESSAGE_HANDLER(WM_ERASEBKGND, TWMEraseBkgnd, WMEraseBkgnd)
  MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
  MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  MESSAGE_HANDLER(CM_COLORCHANGED, TMessage, CMColorChanged)
  MESSAGE_HANDLER(CM_CTL3DCHANGED, TMessage, CMCtl3DChanged)
END_MESSAGE_MAP

TFloatingEdit::TFloatingEdit(TComponent* owner) : TCustomEdit(owner) {
  // The button is as wide as the system's vertical scroll bar. The painting, the mouse test and
  // the text rectangle all subtract this one value, so they stay aligned.
  buttonWidth_ = GetSystemMetrics(SM_CXVSCROLL);
  // The edit owns this canvas, but the canvas holds a device context only during a paint or erase
  // message; both handlers set its handle and clear it again.
  canvas_ = new TControlCanvas;
  canvas_->SetControl(this);
}

TFloatingEdit::~TFloatingEdit() {
  // The subclass calls back into this object, so it comes off while the window and the members it
  // uses still exist.
  if (HandleAllocated()) RemoveSubclass();
  delete canvas_;
}

// Null when the parent is not a grid or there is no parent. The rules for read-only, Tab, hiding
// and highlighting branch on this result.
TCustomGrid* TFloatingEdit::ParentGrid() const { return dynamic_cast<TCustomGrid*>(GetParent()); }

bool TFloatingEdit::FocusedNow() const { return HandleAllocated() && const_cast<TFloatingEdit*>(this)->Focused(); }

// ---- Editing and the grid ---------------------------------------------------------------------
void TFloatingEdit::SetReadOnly(bool value) {
  readOnly_ = value;
  Invalidate();
}

// Inside a grid the edit's own flag, the grid's ReadOnly and the grid's goEditing option must all
// permit a change. Outside a grid only the edit's own flag counts.
bool TFloatingEdit::CanModify() {
  if (TCustomGrid* grid = ParentGrid()) {
    if (readOnly_) return false;
    // ReadOnly is looked up by name through the type information, so a grid that publishes no such
    // property skips this test and goEditing decides.
    if (PPropInfo info = GetPropInfo(grid, "ReadOnly", TTypeKinds{tkEnumeration}))
      if (GetOrdProp(grid, info) != 0) return false;
    return grid->GetOptions().Contains(goEditing);
  }
  return !readOnly_;
}

// The edit gets its final size and place before it is shown, so it does not appear at the old cell
// first. The right and bottom of r are exclusive: a cell from 10 to 110 gives a width of 100.
void TFloatingEdit::FloatOverGrid(const TRect& r, bool takeFocus) {
  SetWidth(r.right - r.left);
  SetHeight(r.bottom - r.top);
  SetTop(r.top);
  SetLeft(r.left);
  SetVisible(true);
  BringToFront();
  // SetFocus raises an exception on a control that cannot take the focus, hence the CanFocus test.
  if (takeFocus && !FocusedNow() && CanFocus()) SetFocus();
}

void TFloatingEdit::WMKillFocus(TMessage& message) {
  CloseUp();
  INHERITED_MESSAGE(message);
}

void TFloatingEdit::CMCancelMode(TCMCancelMode& message) {
  TControl* sender = message.Control();
  // A press on the edit itself or on its drop-down leaves the drop-down open. A null sender counts
  // as a press elsewhere and closes it.
  if (sender != this && (sender == nullptr || sender != DropDownWindow())) CloseUp();
  DefaultHandler(message);
}

void TFloatingEdit::WMCut(TMessage& message) { DefaultHandler(message); }

void TFloatingEdit::WMPaste(TMessage& message) { DefaultHandler(message); }

void TFloatingEdit::WMGetDlgCode(TMessage& message) {
  INHERITED_MESSAGE(message);
  // The flags are added to the inherited answer, so this must follow the inherited call. They keep
  // Enter, Escape and the arrows from being taken as dialog keys; Tab is claimed only in a grid,
  // where HandTabToGrid can pass it on.
  message.Result |= DLGC_WANTALLKEYS;
  if (ParentGrid()) message.Result |= DLGC_WANTTAB;
}

// False means that there is no grid and Tab was not handled. In a grid the focus moves first,
// which closes an open drop-down through WMKillFocus, and then the key is sent synchronously for
// the grid to act on.
bool TFloatingEdit::HandTabToGrid() {
  TCustomGrid* grid = ParentGrid();
  if (!grid) return false;
  if (grid->CanFocus()) grid->SetFocus();
  if (GetParent()->HandleAllocated()) SendMessage(GetParent()->GetHandle(), WM_KEYDOWN, VK_TAB, 0);
  return true;
}

bool TFloatingEdit::HideInGrid() {
  if (!ParentGrid()) return false;
  // The window is hidden directly, without activating, moving or reordering anything; SetVisible
  // then brings the property in line. Outside a grid nothing is hidden and the result is false.
  if (HandleAllocated())
    SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  SetVisible(false);
  return true;
}

// ---- Drawing ---------------------------------------------------------------------------------
void TFloatingEdit::SetCanvasBackGroundColors() {
  canvas_->GetBrush()->SetColor(GetColor());
  canvas_->GetFont()->SetColor(GetFont()->GetColor());
}

// An unfocused edit in a running grid takes the highlight colours, like a selected cell; otherwise
// it uses its own colours. The argument has no effect here.
void TFloatingEdit::SetCanvasTextColors(bool) {
  if (ParentGrid() && !FocusedNow() && !GetComponentState().Contains(csDesigning)) {
    canvas_->GetBrush()->SetColor(clHighlight);
    canvas_->GetFont()->SetColor(clHighlightText);
  } else {
    SetCanvasBackGroundColors();
  }
}

void TFloatingEdit::WMEraseBkgnd(TWMEraseBkgnd& message) {
  // The context belongs to the message, so the canvas must let go of it on both the normal and the
  // exception path.
  canvas_->SetHandle(message.DC());
  try {
    TRect r = GetClientRect();
    SetCanvasBackGroundColors();
    // A flat single border has no frame from the window layer, so it is drawn by hand inside the
    // client area.
    if (!GetCtl3D() && GetBorderStyle() == bsSingle) {
      canvas_->GetBrush()->SetColor(clWindowFrame);
      canvas_->FrameRect(r);
      SetCanvasBackGroundColors();
      r = TRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
      canvas_->FillRect(r);
      // This matches the text area WMPaint uses. A client area of 100 by 20 is filled from 1 to 99
      // across, then the text part ends at 98, or at 82 with a button 16 wide.
      r.right -= 1;
    } else {
      canvas_->FillRect(r);
    }
    SetCanvasTextColors(false);
    if (ButtonShown()) r.right -= buttonWidth_;
    // The second fill lays the text colours over the text part only, so a highlight does not run
    // under the button.
    canvas_->FillRect(r);
    DrawButtonFace(canvas_->GetHandle());
  } catch (...) {
    canvas_->SetHandle(nullptr);
    throw;
  }
  canvas_->SetHandle(nullptr);
  // A nonzero result tells Windows that the background is already erased.
  message.Result = 1;
}

void TFloatingEdit::WMPaint(TWMPaint& message) {
  HDC dc = message.DC();
  PAINTSTRUCT ps;
  // A context passed in the message, as when the control is painted into another surface, is the
  // sender's to manage. BeginPaint and EndPaint are paired only when none came.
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
    const bool button = ButtonShown();
    if (button) r.right -= buttonWidth_;
    DrawButtonFace(dc);
    TPoint margins{};
    // GetTextMargins also updates textHeight_, which SetEditRect reads, so these two calls must
    // keep this order.
    GetTextMargins(margins);
    SetEditRect();
    SetCanvasTextColors(paintCopy);
    std::string s;
    GetDisplayText(paintCopy, s);
    // The canvas draws this string, not the edit control, so the character case has to be applied
    // here.
    if (GetCharCase() == ecUpperCase) s = AnsiUpperCase(s);
    else if (GetCharCase() == ecLowerCase) s = AnsiLowerCase(s);
    const bool focused = FocusedNow();
    // A copy or an unfocused edit is drawn as plain text on the canvas. With the focus the edit
    // control paints itself, so that the selection shows.
    if (paintCopy || !focused) {
      DefaultTextRect(r, margins, s);
    } else {
      // The edit paints its whole client area: keep it off the button.
      const int saved = SaveDC(dc);
      if (button) {
        const TRect b = PaintedButtonRect();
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

// The margins are client coordinates, not offsets into r: with a flat border r starts at 1, yet
// the text still starts at margins.x. The rectangle only clips and fills.
void TFloatingEdit::DefaultTextRect(TRect& r, TPoint margins, const std::string& s) {
  canvas_->TextRect(r, margins.x, margins.y, s);
}

void TFloatingEdit::GetDisplayText(bool, std::string& s) { s = GetText(); }

// ---- Margins and the formatting rectangle ----------------------------------------------------
void TFloatingEdit::GetTextMargins(TPoint& margins) {
  // The font is measured on the screen's context, so this works before the edit has a window.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // The previous font must be selected back before the context is released.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  int i;
  if (kNewStyleControls) {
    i = GetBorderStyle() == bsNone ? 2 : (GetCtl3D() ? 1 : 2);
    // The low word is the left margin kept by the edit control; without a window it counts as 0.
    const int left = HandleAllocated() ? LOWORD(std::uintptr_t(SendMessage(GetHandle(), EM_GETMARGINS, 0, 0))) : 0;
    margins.x = left + i;
    margins.y = i;
  } else {
    i = GetBorderStyle() != bsNone ? 3 : 2;
    margins.x = margins.y = i;
  }
  // Besides filling margins, this keeps textHeight_ for SetEditRect. With a font 13 high and a
  // border metric of 1, a 3D single border gives 1 + 13 + 2 + 2 = 18, a flat one 2 + 13 + 2 = 17,
  // and no border 15.
  textHeight_ = margins.y + tm.tmHeight;
  if (GetBorderStyle() == bsSingle) {
    textHeight_ += 2 * GetSystemMetrics(SM_CYBORDER);
    if (GetCtl3D()) textHeight_ += 2 * GetSystemMetrics(SM_CYBORDER);
  }
}

void TFloatingEdit::SetEditRect() {
  // Callers run GetTextMargins first, because the height below comes from textHeight_. Without a
  // window there is no rectangle to set.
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
  // The text must end before the button. With a client width of 100 and a button of 16, a 3D
  // single border gives 85 and the other styles 84.
  if (ButtonShown())
    r.right = clientWidth - buttonWidth_ + 1 - ((GetBorderStyle() == bsSingle && GetCtl3D()) ? 0 : 1);
  else
    r.right = clientWidth;
  editRect_ = TRect{r.left, r.top, r.right, r.bottom};
  // EM_SETRECTNP sets the rectangle without a repaint, which matters because WMPaint calls this
  // method while painting.
  SendMessage(GetHandle(), EM_SETRECTNP, 0, LPARAM(&r));
}

// ---- Window creation and the subclass --------------------------------------------------------
void TFloatingEdit::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  // Windows honours a formatting rectangle only in a multi-line edit, so SetEditRect depends on
  // ES_MULTILINE. WS_CLIPCHILDREN keeps the edit from painting over child windows.
  params.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
  params.WindowClass.style |= CS_SAVEBITS;
}

void TFloatingEdit::RemoveSubclass() {
  // Put back whatever the window had before, parent or not: a window left with a freed
  // instance would call into it, and the edit class would never see its last messages.
  subclass_.Remove(HandleAllocated() ? GetHandle() : nullptr);
}

void TFloatingEdit::CreateWnd() {
  TCustomEdit::CreateWnd();
  // The window must exist before its margins are read and its rectangle set; the subclass goes on
  // last, over the finished window.
  TPoint margins{};
  GetTextMargins(margins);
  SetEditRect();
  subclass_.Install(GetHandle(), this, &TFloatingEdit::SubclassProc);
}

LRESULT TFloatingEdit::SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    // The previous procedure is read before the subclass is removed, because the destroy message
    // must still reach it afterwards.
    WNDPROC previous = subclass_.Previous();
    RemoveSubclass();
    return CallWindowProc(previous, window, msg, wParam, lParam);
  }
  // The answer is the brush for the background, which stays the canvas's property. ColorToRGB is
  // needed because GDI does not understand system colour constants such as clHighlight.
  if (msg == CN_CTLCOLOREDIT) {
    SetCanvasBackGroundColors();
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, ColorToRGB(canvas_->GetFont()->GetColor()));
    SetBkColor(dc, ColorToRGB(canvas_->GetBrush()->GetColor()));
    return LRESULT(canvas_->GetBrush()->GetHandle());
  }
  return CallWindowProc(subclass_.Previous(), window, msg, wParam, lParam);
}

void TFloatingEdit::CMEnabledChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  Invalidate();
}
