// TControl: place, parent, looks, text, mouse input and click detection, message dispatch.
#include "Internal.h"

#include <classes/Published.h>
#include <gdi/Gdi.h>
#include <gdi/Graphics.h>
#include <rtl/Format.h>
#include <vcl/Forms.h>
#include <win/Windows.h>

#include <algorithm>
#include <cstring>

// Gives controls their place, parent, looks, text and mouse events, whether or not they own a
// window. State setters store a value and then send a message through Perform, which calls
// WindowProc; that starts out bound to WndProc, which filters mouse input and passes the message
// to Dispatch, and from there it goes to a handler in the message maps or to DefaultHandler. Font,
// color, Ctl3D and ShowHint each have a flag for following the parent: changing the value clears
// it, and the CM_PARENT... handlers copy the parent's value and set it again. A control without a
// window borrows its parent's window for invalidation, device contexts and mouse capture.
IMPLEMENT_CLASS(TControl) {
  Published<&TControl::GetLeft, &TControl::SetLeft>("Left");
  Published<&TControl::GetTop, &TControl::SetTop>("Top");
  Published<&TControl::GetWidth, &TControl::SetWidth>("Width");
  Published<&TControl::GetHeight, &TControl::SetHeight>("Height");
  Published<&TControl::GetAlign, &TControl::SetAlign>("Align", alNone);
  Published<&TControl::GetCursor, &TControl::SetCursor>("Cursor", crDefault).Type(TypeInfo_TCursor());
  Published<&TControl::GetDragCursor, &TControl::SetDragCursor>("DragCursor", crDrag).Type(TypeInfo_TCursor());
  Published<&TControl::GetDragMode, &TControl::SetDragMode>("DragMode", dmManual);
  Published<&TControl::GetEnabled, &TControl::SetEnabled>("Enabled", true);
  Published<&TControl::GetHelpContext, &TControl::SetHelpContext>("HelpContext", 0);
  Published<&TControl::GetHint, &TControl::SetHint>("Hint");
  Published<&TControl::GetParentShowHint, &TControl::SetParentShowHint>("ParentShowHint", true);
  Published<&TControl::GetShowHint, &TControl::SetShowHint>("ShowHint", false)
      .Stored<&TControl::IsShowHintStored>();
  Published<&TControl::GetVisible, &TControl::SetVisible>("Visible", true);
}

namespace vcl::detail {
// Holds the windowless control on whose behalf its parent's window has the mouse capture, and null
// when a windowed control captures for itself. It returns a reference so that SetMouseCapture can
// assign through it.
TControl*& CaptureControl() {
  static TControl* control = nullptr;
  return control;
}
TControl*& MouseControl() {
  static TControl* control = nullptr;
  return control;
}
}  // namespace vcl::detail

using namespace vcl::detail;

// ---- Message map ----------------------------------------------------------------------------
const TMessageMap* TControl::GetMessageMap() const { return StaticMessageMap(); }
const TMessageMap* TControl::StaticMessageMap() {
  using MessageMapClass = TControl;
  static const TMessageEntry entries[] = {
      MESSAGE_HANDLER(WM_LBUTTONDOWN, TWMMouse, WMLButtonDown)
      MESSAGE_HANDLER(WM_RBUTTONDOWN, TWMMouse, WMRButtonDown)
      MESSAGE_HANDLER(WM_MBUTTONDOWN, TWMMouse, WMMButtonDown)
      MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TWMMouse, WMLButtonDblClk)
      MESSAGE_HANDLER(WM_RBUTTONDBLCLK, TWMMouse, WMRButtonDblClk)
      MESSAGE_HANDLER(WM_MBUTTONDBLCLK, TWMMouse, WMMButtonDblClk)
      MESSAGE_HANDLER(WM_MOUSEMOVE, TWMMouse, WMMouseMove)
      MESSAGE_HANDLER(WM_LBUTTONUP, TWMMouse, WMLButtonUp)
      MESSAGE_HANDLER(WM_RBUTTONUP, TWMMouse, WMRButtonUp)
      MESSAGE_HANDLER(WM_MBUTTONUP, TWMMouse, WMMButtonUp)
      MESSAGE_HANDLER(WM_CANCELMODE, TMessage, WMCancelMode)
      MESSAGE_HANDLER(WM_WINDOWPOSCHANGED, TWMWindowPosChanged, WMWindowPosChanged)
      MESSAGE_HANDLER(CM_VISIBLECHANGED, TMessage, CMVisibleChanged)
      MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
      MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
      MESSAGE_HANDLER(CM_COLORCHANGED, TMessage, CMColorChanged)
      MESSAGE_HANDLER(CM_PARENTFONTCHANGED, TMessage, CMParentFontChanged)
      MESSAGE_HANDLER(CM_PARENTCOLORCHANGED, TMessage, CMParentColorChanged)
      MESSAGE_HANDLER(CM_PARENTCTL3DCHANGED, TMessage, CMParentCtl3DChanged)
      MESSAGE_HANDLER(CM_PARENTSHOWHINTCHANGED, TMessage, CMParentShowHintChanged)
      MESSAGE_HANDLER(CM_HITTEST, TCMHitTest, CMHitTest)
      MESSAGE_HANDLER(CM_DRAG, TMessage, CMDrag)
  };
  // The null first member is the Parent link. It ends the walk in DispatchFrom, so a message that
  // no map handles falls through to DefaultHandler.
  static const TMessageMap map{nullptr, entries, sizeof entries / sizeof entries[0]};
  return &map;
}

void TControl::Dispatch(TMessage& message) { DispatchFrom(GetMessageMap(), message); }

// Searches the given map first and then its ancestors, so an entry in a derived class hides one
// for the same message in its base.
void TControl::DispatchFrom(const TMessageMap* map, TMessage& message) {
  for (; map; map = map->Parent ? map->Parent() : nullptr) {
    for (std::size_t i = 0; i < map->Count; ++i)
      if (map->Entries[i].Msg == message.Msg) {
        // The first match takes the message over completely: a base class handler or
        // DefaultHandler runs for it only if this handler calls them.
        map->Entries[i].Call(this, message);
        return;
      }
  }
  DefaultHandler(message);
}

// Sends the message synchronously, without the queue. It goes through WindowProc rather than
// straight to WndProc, so code that has replaced WindowProc sees these messages too.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message;
  message.Msg = msg;
  message.WParam = wParam;
  message.LParam = lParam;
  WindowProc(message);
  return message.Result;
}

// A control without a window keeps its text itself.
void TControl::DefaultHandler(TMessage& message) {
  switch (message.Msg) {
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(message.LParam);
      int size = int(message.WParam);
      if (!buffer || size <= 0) {
        message.Result = 0;
        return;
      }
      // The size in WParam counts the terminator. With a size of 4 and the text "Hello", n is
      // min(3, 5) = 3, the buffer gets "Hel" and a zero, and the result is 3.
      int n = std::min<int>(size - 1, int(text_.size()));
      std::memcpy(buffer, text_.data(), std::size_t(n));
      buffer[n] = 0;
      message.Result = n;
      return;
    }
    case WM_GETTEXTLENGTH:
      message.Result = LRESULT(text_.size());
      return;
    case WM_SETTEXT:
      // A null pointer clears the text.
      text_ = message.LParam ? reinterpret_cast<const char*>(message.LParam) : "";
      message.Result = 1;
      return;
    default:
      break;
  }
}

void TControl::WndProc(TMessage& message) {
  // The wheel message lies within the mouse range but is none of the button or move cases below,
  // so it goes straight to Dispatch.
  if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST && message.Msg != WM_MOUSEWHEEL) {
    if (!controlStyle_.Contains(csDoubleClicks)) {
      switch (message.Msg) {
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
          // Down and double-click messages lie the same distance apart for all three buttons, so
          // one subtraction serves them all: WM_RBUTTONDBLCLK, 0x206, less 2 gives 0x204,
          // WM_RBUTTONDOWN. The control then sees a second plain press.
          message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
          break;
        default:
          break;
      }
    }
    switch (message.Msg) {
      case WM_MOUSEMOVE:
        if (Application) Application->HintMouseMessage(this, message);
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        if (dragMode_ == dmAutomatic) {
          // An automatic drag swallows the press: it is not dispatched, so it sets no
          // csLButtonDown, takes no capture and fires no OnMouseDown.
          BeginDrag(Mouse->GetDragImmediate(), -1);
          return;
        }
        // WMCancelMode reads this flag to decide whether a pending click has to be dropped.
        controlState_.Include(csLButtonDown);
        break;
      case WM_LBUTTONUP:
        controlState_.Exclude(csLButtonDown);
        break;
      default:
        break;
    }
  }
  Dispatch(message);
}

// ---- Construction ---------------------------------------------------------------------------
TControl::TControl(TComponent* owner) : TComponent(owner), font_(new TFont) {
  WindowProc = TWndMethod(this, &TControl::WndProc);
  // Changes made inside the font object, not only through SetFont, reach the control by this
  // event.
  font_->OnChange = TNotifyEvent(this, &TControl::FontChanged);
  controlStyle_ = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
}

TControl::~TControl() {
  ControlDestroyed(this);
  if (Application) Application->CancelHintFor(this);
  // The control leaves its parent before the font is freed, so code run by the removal still finds
  // the font in place.
  if (parent_) SetParent(nullptr);
  delete font_;
}

// A value taken from the parent is not the control's own, so ShowHint counts as stored only when
// it was set here.
bool TControl::IsShowHintStored() { return !parentShowHint_; }

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* value) {
  // A value that is not a TWinControl is ignored, and so is null; detaching a control needs
  // SetParent(nullptr).
  if (auto* w = dynamic_cast<TWinControl*>(value)) SetParent(w);
}

// Does not write parent_ itself but leaves that to the parents' RemoveControl and InsertControl.
// The old parent lets go before the new one takes over, and null only detaches.
void TControl::SetParent(TWinControl* value) {
  if (parent_ == value) return;
  if (value == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (parent_) parent_->RemoveControl(this);
  if (value) value->InsertControl(this);
}

void TControl::SetParentWinControl(TWinControl* value) { parent_ = value; }

TCustomForm* TControl::GetParentFormOf() { return GetParentForm(this); }

void TControl::Loaded() {
  inherited::Loaded();
  if (parent_) {
    // The SetParent... setters send nothing while csReading is set, so the looks that follow the
    // parent are fetched here, once the properties have been read.
    if (parentColor_) Perform(CM_PARENTCOLORCHANGED, 0, 0);
    if (parentFont_) Perform(CM_PARENTFONTCHANGED, 0, 0);
    if (parentShowHint_) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    if (parentCtl3D_) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
  }
  Perform(CM_CONTROLCHANGE, 0, 0);
  RequestAlign();
}

void TControl::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // The menu is not owned by the control. SetPopupMenu asks for this notice through
  // FreeNotification, and without the reset popupMenu_ would point to a freed menu.
  if (operation == opRemove && component == reinterpret_cast<TComponent*>(popupMenu_)) popupMenu_ = nullptr;
}

// ---- Place ----------------------------------------------------------------------------------
void TControl::SetBounds(int left, int top, int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  // This test comes after the clamping, so a width of -5 on a control of width 0 counts as no
  // change. Leaving early also saves the repaint, the message and a new alignment round.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  // Must run before the fields change, because InvalidateControl reads the current bounds: this
  // call marks the old place and the Invalidate below marks the new one. Passing false for opaque
  // lets the background the control leaves behind be erased.
  InvalidateControl(visible_, false);
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
  // LParam is 0 here, so a handler must not expect a WINDOWPOS behind the message.
  Perform(WM_WINDOWPOSCHANGED, 0, 0);
  RequestAlign();
  if (!GetComponentState().Contains(csLoading)) Resize();
}

// Only records bounds, unlike SetBounds: it does not repaint, send WM_WINDOWPOSCHANGED, request
// alignment or call Resize. The parent is told of a change before the fields are overwritten.
void TControl::UpdateBoundsRect(const TRect& r) {
  const bool changed = r.left != left_ || r.top != top_ || r.right - r.left != width_ || r.bottom - r.top != height_;
  if (changed && parent_) parent_->ChildChangedUnaligned(this);
  left_ = r.left;
  top_ = r.top;
  width_ = r.right - r.left;
  height_ = r.bottom - r.top;
}

void TControl::RequestAlign() {
  if (!parent_) return;
  // While loading, the parent is only told that a child changed, since bounds still arrive one
  // property at a time. Loaded calls RequestAlign again at the end.
  if (GetComponentState().Contains(csLoading)) parent_->ChildChangedUnaligned(this);
  else parent_->AlignControl(this);
}

void TControl::SetAlign(TAlign value) {
  if (align_ == value) return;
  TAlign old = align_;
  align_ = value;
  // alignedChildren_ counts the children whose align is not alNone, so it moves only when that
  // border is crossed: alNone to alTop adds 1, alTop to alLeft changes nothing, and alLeft to
  // alNone takes 1 away.
  if (parent_ && (old == alNone) != (value == alNone)) parent_->alignedChildren_ += value == alNone ? -1 : 1;
  if (old == alNone || value == alNone || !GetComponentState().Contains(csLoading)) RequestAlign();
  else if (parent_) parent_->ChildChangedUnaligned(this);
}

TRect TControl::GetClientRect() { return TRect{0, 0, width_, height_}; }

// Keeps the difference between outer and client size. If a control is 100 wide with a client width
// of 96, asking for 200 sets the width to 100 - 96 + 200 = 204.
void TControl::SetClientWidth(int value) { SetWidth(width_ - GetClientWidth() + value); }
void TControl::SetClientHeight(int value) { SetHeight(height_ - GetClientHeight() + value); }

// Adds the control's offset to the parent's origin: a parent at (100, 50) and a control at (10,
// 20) give (110, 70). It throws without a parent, and so do ClientToScreen and ScreenToClient,
// which build on it.
TPoint TControl::GetClientOrigin() {
  if (!parent_) throw EInvalidOperation(Format("Control '%s' has no parent window", {GetName()}));
  TPoint p = parent_->GetClientOrigin();
  return TPoint{p.x + left_, p.y + top_};
}

TPoint TControl::ClientToScreen(const TPoint& point) {
  TPoint o = GetClientOrigin();
  return TPoint{point.x + o.x, point.y + o.y};
}

TPoint TControl::ScreenToClient(const TPoint& point) {
  TPoint o = GetClientOrigin();
  return TPoint{point.x - o.x, point.y - o.y};
}

void TControl::SetZOrder(bool topMost) {
  if (!parent_) return;
  auto& list = parent_->controls_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The end of controls_ is the top of the z-order and the beginning is the bottom.
  if (topMost) list.push_back(this);
  else list.insert(list.begin(), this);
  InvalidateControl(visible_, true);
}

void TControl::BringToFront() { SetZOrder(true); }
void TControl::SendToBack() { SetZOrder(false); }

// ---- State ----------------------------------------------------------------------------------
void TControl::SetVisible(bool value) {
  if (visible_ == value) return;
  VisibleChanging();
  visible_ = value;
  Perform(CM_VISIBLECHANGED, WPARAM(value), 0);
  RequestAlign();
}

void TControl::Show() {
  // Parents are shown first, up the whole chain, because a control counts as showing only when its
  // parent does.
  if (parent_) parent_->Show();
  SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

void TControl::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

bool TControl::IsShowing() {
  // A windowed control answers from its own showing state; one without a window needs its own flag
  // set and a parent that is showing.
  if (auto* w = dynamic_cast<TWinControl*>(this)) return w->GetShowing();
  return visible_ && parent_ && parent_->GetShowing();
}

// ---- Text -----------------------------------------------------------------------------------
int TControl::GetTextLen() { return int(Perform(WM_GETTEXTLENGTH, 0, 0)); }

int TControl::GetTextBuf(char* buffer, int bufSize) {
  return int(Perform(WM_GETTEXT, WPARAM(bufSize), LPARAM(buffer)));
}

void TControl::SetTextBuf(const char* buffer) {
  Perform(WM_SETTEXT, 0, LPARAM(buffer));
  // Sent after the text is stored, so a handler that asks for the text gets the new one.
  Perform(CM_TEXTCHANGED, 0, 0);
}

// Reads the text by messages rather than from text_, so a class that keeps its text elsewhere can
// answer them. For "Hello" the length is 5, the buffer has 6 bytes for the terminator, and the
// string is cut back to the 5 characters reported as copied.
std::string TControl::GetText() {
  int len = GetTextLen();
  std::string s(std::size_t(len) + 1, '\0');
  int n = GetTextBuf(s.data(), len + 1);
  s.resize(std::size_t(std::max(0, n)));
  return s;
}

void TControl::SetText(const std::string& value) {
  // Equal text is not sent again, which spares handlers a CM_TEXTCHANGED without a change.
  if (GetText() != value) SetTextBuf(value.c_str());
}

void TControl::SetName(const std::string& newName) {
  // Only in the designer: controls made in code keep the text their code gives them, and a form
  // being read gets its texts from the file.
  const bool followName = GetComponentState().Contains(csDesigning) && !GetComponentState().Contains(csLoading) &&
                          controlStyle_.Contains(csSetCaption) && GetText() == GetName();
  // followName has to be worked out before this call, since it compares the text with the old
  // name. A control named and captioned Label1 takes the new name as its text, while one captioned
  // Total keeps its text.
  TComponent::SetName(newName);
  if (followName) SetText(newName);
}

// ---- Looks ----------------------------------------------------------------------------------
void TControl::SetColor(TColor value) {
  // Setting the color the control already has leaves parentColor_ as it was; only a real change
  // stops it from following the parent.
  if (color_ != value) {
    color_ = value;
    parentColor_ = false;
    Perform(CM_COLORCHANGED, 0, 0);
  }
}

void TControl::SetParentColor(bool value) {
  if (parentColor_ != value) {
    parentColor_ = value;
    // Switching the flag on fetches the parent's color through the handler. Switching it off keeps
    // the present color, as the handler does nothing while the flag is false.
    if (parent_ && !GetComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
  }
}

// Copies the settings into the control's own font; the caller's object is not kept.
void TControl::SetFont(TFont* value) { font_->Assign(value); }

// Runs for each change the font reports, including the copy made in CMParentFontChanged, which
// therefore has to set parentFont_ again.
void TControl::FontChanged(TObject*) {
  parentFont_ = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value) {
  if (parentFont_ != value) {
    parentFont_ = value;
    if (parent_ && !GetComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
  }
}

void TControl::SetCtl3D(bool value) {
  if (ctl3D_ != value) {
    ctl3D_ = value;
    parentCtl3D_ = false;
    Perform(CM_CTL3DCHANGED, 0, 0);
  }
}

void TControl::SetParentCtl3D(bool value) {
  if (parentCtl3D_ != value) {
    parentCtl3D_ = value;
    if (parent_ && !GetComponentState().Contains(csReading)) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
  }
}

void TControl::SetCursor(TCursor value) {
  if (cursor_ != value) {
    cursor_ = value;
    Perform(CM_CURSORCHANGED, 0, 0);
  }
}

void TControl::SetShowHint(bool value) {
  if (showHint_ != value) {
    showHint_ = value;
    parentShowHint_ = false;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
  }
}

void TControl::SetParentShowHint(bool value) {
  if (parentShowHint_ != value) {
    parentShowHint_ = value;
    if (parent_ && !GetComponentState().Contains(csReading)) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  }
}

void TControl::SetPopupMenu(TPopupMenu* value) {
  popupMenu_ = value;
  if (value) FreeNotification(reinterpret_cast<TComponent*>(value));
}

// ---- Painting -------------------------------------------------------------------------------
void TControl::InvalidateControl(bool isVisible, bool isOpaque) {
  // The area belongs to the parent's window, so there is nothing to mark until that window exists.
  // In the designer hidden controls are painted too.
  if ((isVisible || GetComponentState().Contains(csDesigning)) && parent_ && parent_->HandleAllocated()) {
    RECT r = GetBoundsRect();
    // The last argument asks for the background to be erased. That is left out when the control or
    // its parent is opaque, which avoids flicker.
    InvalidateRect(parent_->GetHandle(), &r, !(isOpaque || parent_->GetControlStyle().Contains(csOpaque)));
  }
}

void TControl::Invalidate() { InvalidateControl(visible_, controlStyle_.Contains(csOpaque)); }

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  if ((visible_ || GetComponentState().Contains(csDesigning)) && parent_ && parent_->HandleAllocated()) {
    Invalidate();
    // Invalidate only marks the area; this makes the parent's window paint it now instead of when
    // its paint message comes up.
    parent_->Update();
  }
}

HDC TControl::GetDeviceContext(HWND& windowHandle) {
  if (!parent_) throw EInvalidOperation(Format("Control '%s' has no parent window", {GetName()}));
  HDC dc = parent_->GetDeviceContext(windowHandle);
  // Moves the origin so that (0, 0) is the control's own corner within the parent's window. The
  // clip rectangle is given in these shifted coordinates, so it has to come second.
  SetViewportOrgEx(dc, left_, top_, nullptr);
  IntersectClipRect(dc, 0, 0, width_, height_);
  return dc;
}

// ---- Scaling --------------------------------------------------------------------------------
void TControl::ScaleBy(int m, int d) { ChangeScale(m, d); }

void TControl::ChangeScale(int m, int d) {
  if (m == d || d == 0) return;
  // The product is formed in 64 bits so that it cannot overflow before the division; the result is
  // cut toward zero.
  auto mul = [&](int v) { return int((long long)v * m / d); };
  int l = mul(left_), t = mul(top_);
  // Scales both edges and subtracts, so that neighbours still touch. With left 5, width 5 and a
  // scale of 3/2, the left edge becomes 7 and the right edge 15, giving a width of 8; scaling the
  // width alone would give 7 and leave a gap.
  int w = controlStyle_.Contains(csFixedWidth) ? width_ : mul(left_ + width_) - l;
  int h = controlStyle_.Contains(csFixedHeight) ? height_ : mul(top_ + height_) - t;
  SetBounds(l, t, w, h);
  // A font that follows the parent takes its size from there and would otherwise be scaled on its
  // own as well.
  if (!parentFont_) font_->SetSize(mul(font_->GetSize()));
}

// ---- Mouse ----------------------------------------------------------------------------------
TShiftState KeyDataToShiftState(LPARAM keyData) {
  TShiftState s;
  // GetKeyState returns a negative number while the key is down.
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  // Bit 29 of a key message's data is set while Alt is held.
  if (keyData & 0x20000000) s.Include(ssAlt);
  return s;
}

TShiftState KeyboardStateToShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
  return s;
}

static TShiftState KeysToShiftState(UINT keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s.Include(ssShift);
  if (keys & MK_CONTROL) s.Include(ssCtrl);
  if (keys & MK_LBUTTON) s.Include(ssLeft);
  if (keys & MK_RBUTTON) s.Include(ssRight);
  if (keys & MK_MBUTTON) s.Include(ssMiddle);
  // The key flags of a mouse message have no bit for Alt, so the keyboard state is asked.
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

bool TControl::GetMouseCapture() {
  TControl* c = FindControl(::GetCapture());
  // The parent's window may hold the capture for a windowless child. The child then counts as the
  // holder, and the parent itself gets false.
  if (c && CaptureControl() && CaptureControl()->parent_ == c) c = CaptureControl();
  return c == this;
}

void TControl::SetMouseCapture(bool value) {
  // Keeps a control that is not the holder from releasing another control's capture.
  if (GetMouseCapture() == value) return;
  if (value) {
    ReleaseCapture();
    CaptureControl() = nullptr;
    TControl* c = this;
    if (!dynamic_cast<TWinControl*>(c)) {
      if (!parent_) return;
      // Without a window of its own the control captures through its parent's, and this records
      // who the input is meant for.
      CaptureControl() = this;
      c = parent_;
    }
    ::SetCapture(static_cast<TWinControl*>(c)->GetHandle());
  } else {
    // Cleared before the release, because ReleaseCapture notifies the losing window at once and
    // code run by that should find no capture control.
    CaptureControl() = nullptr;
    ReleaseCapture();
  }
}

void TControl::SendCancelMode(TControl* sender) {
  // Does not stop at the first form: each active form up the parent chain has its active control
  // told, with the sender passed along so that the receiver can recognise it.
  for (TControl* c = this; c; c = c->parent_)
    if (auto* form = dynamic_cast<TCustomForm*>(c)) {
      if (form->GetActive() && form->GetActiveControl())
        form->GetActiveControl()->Perform(CM_CANCELMODE, 0, LPARAM(sender));
    }
}

void TControl::DoMouseDown(TWMMouse& message, TMouseButton button, TShiftState shift) {
  // csNoStdEvents silences the mouse down, move and up events, but Click and DblClick do not
  // depend on it.
  if (!controlStyle_.Contains(csNoStdEvents))
    MouseDown(button, KeysToShiftState(message.Keys()) + shift, message.XPos(), message.YPos());
}

void TControl::DoMouseUp(TWMMouse& message, TMouseButton button) {
  if (!controlStyle_.Contains(csNoStdEvents))
    MouseUp(button, KeysToShiftState(message.Keys()), message.XPos(), message.YPos());
}

void TControl::ClickHandling(TWMMouse& message, TMouseButton button, bool dblClick) {
  // Other controls are told to end their modes before this one takes the capture. With the capture
  // held, the release reaches this control even when the mouse has moved off it.
  SendCancelMode(this);
  if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (button == mbLeft && controlStyle_.Contains(csClickEvents)) {
    // A double click fires at once and leaves csClicked unset, so the release that follows does
    // not add another Click.
    if (dblClick) DblClick();
    else controlState_.Include(csClicked);
  }
  DoMouseDown(message, button, dblClick ? TShiftState{ssDouble} : TShiftState{});
}

void TControl::WMLButtonDown(TWMMouse& message) {
  DefaultHandler(message);
  ClickHandling(message, mbLeft, false);
}
// Right and middle buttons skip ClickHandling: they take no capture and cause no click, only the
// mouse events.
void TControl::WMRButtonDown(TWMMouse& message) {
  DefaultHandler(message);
  DoMouseDown(message, mbRight, {});
}
void TControl::WMMButtonDown(TWMMouse& message) {
  DefaultHandler(message);
  DoMouseDown(message, mbMiddle, {});
}
void TControl::WMLButtonDblClk(TWMMouse& message) {
  DefaultHandler(message);
  ClickHandling(message, mbLeft, true);
}
void TControl::WMRButtonDblClk(TWMMouse& message) {
  DefaultHandler(message);
  DoMouseDown(message, mbRight, {ssDouble});
}
void TControl::WMMButtonDblClk(TWMMouse& message) {
  DefaultHandler(message);
  DoMouseDown(message, mbMiddle, {ssDouble});
}

void TControl::WMMouseMove(TWMMouse& message) {
  DefaultHandler(message);
  if (!controlStyle_.Contains(csNoStdEvents)) MouseMove(KeysToShiftState(message.Keys()), message.XPos(), message.YPos());
}

void TControl::WMLButtonUp(TWMMouse& message) {
  DefaultHandler(message);
  // The capture is given up before Click runs, so a handler that opens a window or a menu does not
  // work under it.
  if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (controlState_.Contains(csClicked)) {
    // Cleared before Click, so that messages processed inside the handler cannot fire the same
    // click again.
    controlState_.Exclude(csClicked);
    TRect r = GetClientRect();
    // Letting go outside the control cancels the click. PtInRect leaves out the right and bottom
    // edges: at a width of 75, x = 74 still clicks and x = 75 does not. Click comes before
    // OnMouseUp.
    if (PtInRect(&r, message.Pos())) Click();
  }
  DoMouseUp(message, mbLeft);
}
void TControl::WMRButtonUp(TWMMouse& message) {
  DefaultHandler(message);
  DoMouseUp(message, mbRight);
}
void TControl::WMMButtonUp(TWMMouse& message) {
  DefaultHandler(message);
  DoMouseUp(message, mbMiddle);
}

void TControl::WMCancelMode(TMessage& message) {
  DefaultHandler(message);
  if (GetMouseCapture()) {
    SetMouseCapture(false);
    if (controlState_.Contains(csLButtonDown)) {
      controlState_.Exclude(csLButtonDown);
      // Drops the pending click, so a later release over the control does not fire OnClick.
      controlState_.Exclude(csClicked);
    }
  }
}

void TControl::WMWindowPosChanged(TWMWindowPosChanged& message) { DefaultHandler(message); }

void TControl::Click() {
  if (OnClick) OnClick(this);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}
void TControl::Resize() {
  if (OnResize) OnResize(this);
}

// ---- Notifications --------------------------------------------------------------------------
void TControl::CMVisibleChanged(TMessage&) { InvalidateControl(true, visible_ && controlStyle_.Contains(csOpaque)); }

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMParentFontChanged(TMessage&) {
  if (parentFont_ && parent_) {
    font_->Assign(parent_->GetFont());
    parentFont_ = true;  // the assignment above cleared it
  }
}

void TControl::CMParentColorChanged(TMessage&) {
  if (parentColor_ && parent_) {
    SetColor(parent_->GetColor());
    // SetColor clears the flag when the color differs, but the control still follows its parent.
    // The two handlers below do the same for their flags.
    parentColor_ = true;
  }
}

void TControl::CMParentCtl3DChanged(TMessage&) {
  if (parentCtl3D_ && parent_) {
    SetCtl3D(parent_->GetCtl3D());
    parentCtl3D_ = true;
  }
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (parentShowHint_ && parent_) {
    SetShowHint(parent_->GetShowHint());
    parentShowHint_ = true;
  }
}

// Claims the point as its own; a derived class can answer differently for parts that should let
// the mouse through.
void TControl::CMHitTest(TCMHitTest& message) { message.Result = HTCLIENT; }

// ---- Helpers --------------------------------------------------------------------------------
TCustomForm* GetParentForm(TControl* control) {
  if (!control) return nullptr;
  while (control->GetParent()) control = control->GetParent();
  // The climb goes to the topmost parent, so a control on a form placed inside another form gets
  // the outer one. The result is null when the topmost parent is no form.
  return dynamic_cast<TCustomForm*>(control);
}

// Like GetParentForm, but throws instead of returning null. A null control is reported with an
// empty name.
TCustomForm* ValidParentForm(TControl* control) {
  TCustomForm* form = GetParentForm(control);
  if (!form) throw EInvalidOperation(Format("Control '%s' has no parent window", {control ? control->GetName() : std::string()}));
  return form;
}

TWinControl* FindControl(HWND handle) {
  // A handle that is no longer a window is turned away before its property is read. A live window
  // without the property gives null as well.
  if (!handle || !IsWindow(handle)) return nullptr;
  return static_cast<TWinControl*>(GetProp(handle, vcl::detail::kControlProp));
}

bool IsVCLControl(HWND handle) { return FindControl(handle) != nullptr; }

TControl* FindDragTarget(const TPoint& pos, bool allowDisabled) {
  HWND w = WindowFromPoint(pos);
  TControl* result = nullptr;
  while (w && !result) {
    result = FindControl(w);
    // The window under the mouse may be one the library does not know, such as the edit field
    // inside a combo box, so the search climbs to the nearest parent that belongs to a control.
    if (!result) w = ::GetParent(w);
  }
  if (auto* wc = dynamic_cast<TWinControl*>(result)) {
    // WindowFromPoint knows only windows, so the control found is asked for a child at the point,
    // which can be a windowless one.
    TControl* c = wc->ControlAtPos(wc->ScreenToClient(pos), allowDisabled);
    if (c) result = c;
  }
  return result;
}
