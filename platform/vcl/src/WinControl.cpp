// TWinControl: the window (created on demand, wrapping a window class when asked), children
// (their alignment in WinControlAlign.cpp), painting of graphic children, keyboard and focus,
// reflection of notifications to the control they concern.
#include "Internal.h"

#include <classes/Published.h>
#include <gdi/Gdi.h>
#include <gdi/Graphics.h>
#include <rtl/Format.h>
#include <vcl/Forms.h>
#include <win/Windows.h>

#include <algorithm>
#include <iterator>

IMPLEMENT_CLASS(TWinControl) {
  Published<&TWinControl::GetTabOrder, &TWinControl::SetTabOrder>("TabOrder", -1);
  Published<&TWinControl::GetTabStop, &TWinControl::SetTabStop>("TabStop", false);
}

namespace vcl::detail {
// The control whose window is being made on this thread. CreateWnd sets it just before the system
// call and InitWndProc takes it at the first message, which arrives before CreateWindowEx has
// returned a handle. Being thread local, it keeps creations on two threads apart.
TWinControl*& CreationControl() {
  static thread_local TWinControl* control = nullptr;
  return control;
}
}  // namespace vcl::detail

using namespace vcl::detail;

// Scroll, owner-draw, colour, command and notify messages arrive at the parent of the window they
// concern. Their handlers pass them to that child as CN_ messages, while CM_ messages travel
// between the controls themselves.
BEGIN_MESSAGE_MAP(TWinControl)
  MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
  MESSAGE_HANDLER(WM_ERASEBKGND, TWMEraseBkgnd, WMEraseBkgnd)
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
  MESSAGE_HANDLER(WM_MOVE, TMessage, WMMove)
  MESSAGE_HANDLER(WM_WINDOWPOSCHANGED, TWMWindowPosChanged, WMWindowPosChanged)
  MESSAGE_HANDLER(WM_COMMAND, TWMCommand, WMCommand)
  MESSAGE_HANDLER(WM_NOTIFY, TMessage, WMNotify)
  MESSAGE_HANDLER(WM_HSCROLL, TMessage, WMReflect)
  MESSAGE_HANDLER(WM_VSCROLL, TMessage, WMReflect)
  MESSAGE_HANDLER(WM_DRAWITEM, TMessage, WMReflect)
  MESSAGE_HANDLER(WM_MEASUREITEM, TMessage, WMReflect)
  MESSAGE_HANDLER(WM_DELETEITEM, TMessage, WMReflect)
  MESSAGE_HANDLER(WM_COMPAREITEM, TMessage, WMReflect)
  MESSAGE_HANDLER(WM_VKEYTOITEM, TMessage, WMReflect)
  MESSAGE_HANDLER(WM_CHARTOITEM, TMessage, WMReflect)
  MESSAGE_HANDLER(WM_CTLCOLORMSGBOX, TMessage, WMCtlColor)
  MESSAGE_HANDLER(WM_CTLCOLOREDIT, TMessage, WMCtlColor)
  MESSAGE_HANDLER(WM_CTLCOLORLISTBOX, TMessage, WMCtlColor)
  MESSAGE_HANDLER(WM_CTLCOLORBTN, TMessage, WMCtlColor)
  MESSAGE_HANDLER(WM_CTLCOLORDLG, TMessage, WMCtlColor)
  MESSAGE_HANDLER(WM_CTLCOLORSCROLLBAR, TMessage, WMCtlColor)
  MESSAGE_HANDLER(WM_CTLCOLORSTATIC, TMessage, WMCtlColor)
  MESSAGE_HANDLER(WM_SETCURSOR, TMessage, WMSetCursor)
  MESSAGE_HANDLER(WM_KEYDOWN, TWMKey, WMKeyDown)
  MESSAGE_HANDLER(WM_SYSKEYDOWN, TWMKey, WMSysKeyDown)
  MESSAGE_HANDLER(WM_KEYUP, TWMKey, WMKeyUp)
  MESSAGE_HANDLER(WM_SYSKEYUP, TWMKey, WMSysKeyUp)
  MESSAGE_HANDLER(WM_CHAR, TWMKey, WMChar)
  MESSAGE_HANDLER(WM_SETFOCUS, TWMSetFocus, WMSetFocus)
  MESSAGE_HANDLER(WM_KILLFOCUS, TWMKillFocus, WMKillFocus)
  MESSAGE_HANDLER(WM_NCDESTROY, TMessage, WMNCDestroy)
  MESSAGE_HANDLER(CN_KEYDOWN, TWMKey, CNKeyDown)
  MESSAGE_HANDLER(CN_KEYUP, TWMKey, CNKeyUp)
  MESSAGE_HANDLER(CN_CHAR, TWMKey, CNChar)
  MESSAGE_HANDLER(CN_SYSKEYDOWN, TWMKey, CNSysKeyDown)
  MESSAGE_HANDLER(CN_SYSCHAR, TWMKey, CNSysChar)
  MESSAGE_HANDLER(CM_DIALOGKEY, TWMKey, CMDialogKey)
  MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
  MESSAGE_HANDLER(CM_FOCUSCHANGED, TMessage, CMFocusChanged)
  MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(CM_SHOWINGCHANGED, TMessage, CMShowingChanged)
  MESSAGE_HANDLER(CM_VISIBLECHANGED, TMessage, CMVisibleChanged)
  MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
  MESSAGE_HANDLER(CM_COLORCHANGED, TMessage, CMColorChanged)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  MESSAGE_HANDLER(CM_CTL3DCHANGED, TMessage, CMCtl3DChanged)
  MESSAGE_HANDLER(CM_CHILDKEY, TMessage, CMChildKey)
  MESSAGE_HANDLER(CM_SHOWHINTCHANGED, TMessage, CMShowHintChanged)
  MESSAGE_HANDLER(CM_RECREATEWND, TMessage, CMRecreateWnd)
  MESSAGE_HANDLER(CM_CURSORCHANGED, TMessage, CMCursorChanged)
END_MESSAGE_MAP

// ---- Construction ---------------------------------------------------------------------------
TWinControl::TWinControl(TComponent* owner) : TControl(owner), brush_(new TBrush) {
  // The procedure is made once and outlives each window of this control: InitWndProc installs it
  // again whenever the window is recreated, and the destructor frees it.
  objectInstance_ = MakeObjectInstance(this, &TWinControl::MainWndProc);
  brush_->SetColor(color_);
}

// An instance that is not a windowed control is deleted before the throw, since nobody else holds
// it yet. SetParentWindow may already create the window, if the control is to be shown.
TWinControl* TWinControl::CreateParented(TClass cls, HWND parentWindow) {
  TObject* o = CreateInstance(cls, nullptr);
  auto* control = dynamic_cast<TWinControl*>(o);
  if (!control) {
    delete o;
    throw EInvalidOperation("Not a windowed control class");
  }
  control->SetParentWindow(parentWindow);
  return control;
}

TWinControl::~TWinControl() {
  Destroying();
  // Leave the parent while still a windowed control (its lists tell the kinds apart).
  if (parent_) {
    RemoveFocus(true);
    parent_->RemoveControl(this);
  }
  // With a parent, RemoveControl has already destroyed the window; this is for a control that
  // stands alone.
  if (handle_) DestroyWindowHandle();
  // Children go from the last to the first. Each is detached before it is deleted, so its
  // destructor does not call back into RemoveControl of a parent that is itself being destroyed.
  while (GetControlCount() > 0) {
    TControl* c = GetControls(GetControlCount() - 1);
    Remove(c);
    delete c;
  }
  // The window used this procedure up to its last message, so it is freed only after the window is
  // gone.
  FreeWndProc(objectInstance_);
  delete brush_;
}

// Every message from the window layer: exceptions go to the application's handler, and the
// device contexts that canvases took meanwhile are given back.
void TWinControl::MainWndProc(TMessage& message) {
  try {
    // No exception may unwind into the system code that called the window procedure, so it has to
    // end here.
    WindowProc(message);
  } catch (...) {
    TControlCanvas::FreeDeviceContexts();
    if (Application) Application->HandleException(this);
    return;
  }
  TControlCanvas::FreeDeviceContexts();
}

// The class procedure of every control's window: attaches the window to the control being
// created and hands it the first message.
LRESULT InitWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWinControl* control = CreationControl();
  if (!control) return DefWindowProc(window, msg, wParam, lParam);
  // Cleared before anything else happens, so that a window created while this message is handled
  // is not attached to the same control.
  CreationControl() = nullptr;
  control->handle_ = window;
  SetProp(window, kControlProp, control);
  // Later messages go straight to the control's own procedure and no longer pass through here. The
  // message at hand has already been dispatched, so it is forwarded by the call at the end.
  SetWindowProc(window, control->objectInstance_);
  // A child without an id gets its handle as id, so that notifications naming the id
  // (WM_DRAWITEM, WM_MEASUREITEM...) find their control.
  if ((GetWindowLong(window, GWL_STYLE) & WS_CHILD) && GetWindowLong(window, GWL_ID) == 0)
    SetWindowLong(window, GWL_ID, LONG_PTR(window));
  return CallWindowProc(control->objectInstance_, window, msg, wParam, lParam);
}

// ---- The window -----------------------------------------------------------------------------
HWND TWinControl::GetHandle() {
  HandleNeeded();
  return handle_;
}

void TWinControl::HandleNeeded() {
  // A handle whose window the system has already destroyed is dropped, so that a new window gets
  // made. Parents come first, because a child window needs its parent's handle at creation.
  if (handle_ && !IsWindow(handle_)) handle_ = nullptr;
  if (!handle_) {
    if (parent_) parent_->HandleNeeded();
    CreateHandle();
  }
}

// Applies only to a control without a parent control. Between two real host windows the live
// window is moved; a change from or to null destroys it, and UpdateControlState makes a new one if
// the control is to be shown.
void TWinControl::SetParentWindow(HWND value) {
  if (parent_ || parentWindow_ == value) return;
  if (handle_ && parentWindow_ && value) {
    ::SetParent(handle_, value);
    parentWindow_ = value;
  } else {
    DestroyHandle();
    parentWindow_ = value;
  }
  UpdateControlState();
}

void TWinControl::CreateParams(TCreateParams& params) {
  params = TCreateParams();
  params.Caption = text_;
  // WS_VISIBLE is left out: the window starts hidden, and CMShowingChanged shows it once
  // UpdateShowing has prepared its children.
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (controlStyle_.Contains(csAcceptsControls)) {
    params.Style |= WS_CLIPCHILDREN;
    params.ExStyle |= WS_EX_CONTROLPARENT;
  }
  // In the designer a disabled control keeps an enabled window, since a disabled one would get no
  // mouse input.
  if (!GetComponentState().Contains(csDesigning) && !enabled_) params.Style |= WS_DISABLED;
  if (tabStop_) params.Style |= WS_TABSTOP;
  params.X = left_;
  params.Y = top_;
  params.Width = width_;
  params.Height = height_;
  // GetHandle creates the parent's window if it has none yet, and through it those of the
  // ancestors.
  params.WndParent = parent_ ? parent_->GetHandle() : parentWindow_;
  params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  // CreateWnd moves this procedure to defWndProc_ and registers InitWndProc in its place.
  // CreateSubClass can put the procedure of an existing class here instead.
  params.WindowClass.lpfnWndProc = WNDPROC(&DefWindowProc);
  params.WindowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  params.WindowClass.hbrBackground = nullptr;
  params.WindowClass.hInstance = nullptr;
  params.WinClassName = ClassName();
}

// Bases the control on an existing window class: its procedure, styles and extra bytes are copied,
// and CreateWnd registers them under the control's own class name. DefaultHandler then reaches the
// copied procedure, which gives the control the behaviour of that class. An unknown class name
// leaves params as they were.
void TWinControl::CreateSubClass(TCreateParams& params, const char* className) {
  WNDCLASS wc;
  if (GetClassInfo(nullptr, className, &wc)) {
    params.WindowClass = wc;
    params.WindowClass.lpszClassName = nullptr;
    params.WindowClass.style &= ~UINT(CS_GLOBALCLASS);
  }
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // A child window cannot exist without a parent window. While the owner is still being read, the
  // owner's window takes that place; otherwise creation fails with an exception.
  if (!params.WndParent && (params.Style & WS_CHILD)) {
    auto* ownerControl = dynamic_cast<TWinControl*>(GetOwnerComponent());
    if (ownerControl && GetOwnerComponent()->GetComponentState().Contains(csReading))
      params.WndParent = ownerControl->GetHandle();
    else
      throw EInvalidOperation(Format("Control '%s' has no parent window", {GetName()}));
  }
  // Kept before the class is registered, because the registered class names InitWndProc and the
  // procedure meant by CreateParams would be lost.
  defWndProc_ = params.WindowClass.lpfnWndProc;
  WNDCLASS existing;
  bool registered = GetClassInfo(params.WindowClass.hInstance, params.WinClassName.c_str(), &existing);
  // A class of this name with another procedure has to be replaced, as only InitWndProc can tie
  // the new window to its control. A class already registered with InitWndProc is used again as it
  // is.
  if (!registered || !(existing.lpfnWndProc == WNDPROC(&InitWndProc))) {
    if (registered) UnregisterClass(params.WinClassName.c_str(), params.WindowClass.hInstance);
    WNDCLASS wc = params.WindowClass;
    wc.lpfnWndProc = WNDPROC(&InitWndProc);
    wc.lpszClassName = params.WinClassName.c_str();
    if (!RegisterClass(&wc))
      throw EOutOfResources(Format("Cannot register the window class %s", {params.WinClassName}));
  }
  CreationControl() = this;
  try {
    CreateWindowHandle(params);
  } catch (...) {
    CreationControl() = nullptr;
    throw;
  }
  // InitWndProc normally has cleared it by now. If creation failed before any message was sent, it
  // would still point here and the next window on this thread would be attached to the wrong
  // control.
  CreationControl() = nullptr;
  if (!handle_) throw EOutOfResources(Format("Error creating window of %s", {GetName().empty() ? ClassName() : GetName()}));
  // From here on the window holds the text. DestroyWnd reads it back into text_ before the window
  // goes.
  text_.clear();
  // The system or the window class may have chosen another size or place than the one asked for,
  // so the fields are taken from the real window.
  UpdateBounds();
  SendMessage(handle_, WM_SETFONT, WPARAM(font_->GetHandle()), 1);
}

void TWinControl::CreateWindowHandle(const TCreateParams& params) {
  HWND h = CreateWindowEx(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(), params.Style,
                          params.X, params.Y, params.Width, params.Height, params.WndParent, nullptr,
                          params.WindowClass.hInstance, params.Param);
  // InitWndProc has usually set handle_ during the call. A null result is not stored here;
  // CreateWnd checks handle_ afterwards and throws if it is empty.
  if (h) handle_ = h;
}

// csCreating is set just while CreateWnd runs and is taken off on failure too. The z order is
// settled afterwards, when the window exists, and the child windows follow last because they need
// this handle.
void TWinControl::CreateHandle() {
  if (handle_) return;
  controlState_.Include(csCreating);
  try {
    CreateWnd();
  } catch (...) {
    controlState_.Exclude(csCreating);
    throw;
  }
  controlState_.Exclude(csCreating);
  if (parent_) {
    // Keep the windows' z order with the children list, whose last control is the topmost (as
    // BringToFront makes it): just below the first later sibling that has a window, or on top
    // when none has. A form file's group box, read before the controls placed over it, stays
    // beneath them.
    HWND above = nullptr;
    // With the siblings A, B and C in the list and windows for A and C only, creating B finds C as
    // the next one with a window and puts B directly below it. SetWindowPos takes the window that
    // is to lie above.
    auto& list = parent_->winControls_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end())
      for (auto j = std::next(it); j != list.end(); ++j)
        if ((*j)->handle_) {
          above = (*j)->handle_;
          break;
        }
    SetWindowPos(handle_, above ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // The loop runs over a copy, since creating windows can run handlers that change the list.
  for (TWinControl* c : std::vector<TWinControl*>(winControls_)) c->UpdateShowing();
}

// Children go first so that each can save its text in DestroyWnd. Destroying this window alone
// would take theirs along with the text still inside.
void TWinControl::DestroyHandle() {
  if (!handle_) return;
  for (TWinControl* c : std::vector<TWinControl*>(winControls_)) c->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  // One more byte is needed for the closing zero: for "Save" the length is 4 and the buffer 5
  // bytes, and the resize cuts it to the count that GetTextBuf returned. A negative count gives an
  // empty text.
  int len = GetTextLen();
  std::string s(std::size_t(len) + 1, '\0');
  int n = GetTextBuf(s.data(), len + 1);
  s.resize(std::size_t(std::max(0, n)));
  DestroyWindowHandle();
  text_ = s;
}

void TWinControl::DestroyWindowHandle() {
  controlState_.Include(csDestroyingHandle);
  HWND h = handle_;
  // The window may already be gone, for instance destroyed by the system together with its parent,
  // so it is tested first. The fields are reset in either case; showing_ must be false for the
  // next UpdateShowing to notice a change.
  if (h && IsWindow(h)) DestroyWindow(h);
  controlState_.Exclude(csDestroyingHandle);
  handle_ = nullptr;
  showing_ = false;
}

// Without a window there is nothing to do: the next creation calls CreateParams anyway and picks
// up the changed settings.
void TWinControl::RecreateWnd() {
  if (handle_) Perform(CM_RECREATEWND, 0, 0);
}

void TWinControl::CMRecreateWnd(TMessage&) {
  // The focus has to be asked for before the old window goes. UpdateControlState makes a new
  // window only if the control is to be shown, so handle_ may still be null when the focus is
  // given back.
  bool wasFocused = Focused();
  DestroyHandle();
  UpdateControlState();
  if (wasFocused && handle_) ::SetFocus(handle_);
}

void TWinControl::WMNCDestroy(TMessage& message) {
  // The default handling comes first, because DefaultHandler needs handle_ to reach the window's
  // class procedure. Clearing the field afterwards also covers windows that the system destroys by
  // itself.
  DefaultHandler(message);
  if (handle_) RemoveProp(handle_, kControlProp);
  handle_ = nullptr;
  showing_ = false;
}

void TWinControl::DefaultHandler(TMessage& message) {
  // Without a window there is no class procedure to call, so the message ends in the base class.
  if (!handle_) {
    TControl::DefaultHandler(message);
    return;
  }
  switch (message.Msg) {
    case WM_CONTEXTMENU:
      // A context menu request for this very window is offered to the parent first, under the
      // parent's handle. A result other than zero means that the parent took it; otherwise the
      // window's own procedure gets it.
      if (parent_ && message.WParam == WPARAM(handle_)) {
        message.Result = parent_->Perform(message.Msg, WPARAM(parent_->GetHandle()), message.LParam);
        if (message.Result) return;
      }
      break;
    default:
      if (message.Msg >= WM_CTLCOLORMSGBOX && message.Msg <= WM_CTLCOLORSTATIC) {
        // The colour messages come to the parent with the asking child window in LParam. They go
        // back to that child as CN_BASE plus the message, and its answer, the brush, becomes the
        // result here.
        message.Result = SendMessage(reinterpret_cast<HWND>(message.LParam), CN_BASE + message.Msg, message.WParam,
                                     message.LParam);
        return;
      }
      break;
  }
  // This is the procedure that CreateWnd saved: the one of the copied system class, or
  // DefWindowProc for a plain control.
  WNDPROC proc = defWndProc_ ? defWndProc_ : WNDPROC(&DefWindowProc);
  message.Result = CallWindowProc(proc, handle_, message.Msg, message.WParam, message.LParam);
}

void TWinControl::UpdateShowing() {
  // The designer shows a control even when visible_ is false. While the control is being read or
  // loaded nothing is shown, so no window is made from half-read properties; Loaded calls
  // UpdateControlState again at the end.
  bool show = (visible_ || GetComponentState().Contains(csDesigning)) && !controlState_.Contains(csReadingState) &&
              !GetComponentState().Contains(csLoading);
  if (show) {
    if (!handle_ || !IsWindow(handle_)) {
      handle_ = nullptr;
      CreateHandle();
    }
    // Children are brought up while this window is still hidden, so it appears with its contents
    // in place. When show is false they are not visited, because hiding the parent window hides
    // them too.
    for (TWinControl* c : std::vector<TWinControl*>(winControls_)) c->UpdateShowing();
  }
  if (handle_ && showing_ != show) {
    // Set before the message, because CMShowingChanged reads it to decide between showing and
    // hiding. If a handler throws, the old value returns and a later call tries again.
    showing_ = show;
    try {
      Perform(CM_SHOWINGCHANGED, 0, 0);
    } catch (...) {
      showing_ = !show;
      throw;
    }
  }
}

// Climbs to the topmost control and gives up at the first ancestor that is not showing: a visible
// button on a hidden panel waits until the panel's UpdateShowing reaches it. The top must be a
// form or sit in a host window, as otherwise there is nothing to show it in.
void TWinControl::UpdateControlState() {
  TWinControl* c = this;
  while (c->parent_) {
    c = c->parent_;
    if (!c->showing_) return;
  }
  if (dynamic_cast<TCustomForm*>(c) || c->parentWindow_) UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&) {
  SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (showing_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage& message) {
  // The focus is moved away before the window is hidden, so that it does not stay on a control
  // that cannot be seen.
  if (!visible_ && parent_) RemoveFocus(false);
  // In the designer visible_ does not hide a control, so nothing changes there unless
  // csNoDesignVisible asks for it.
  if (!GetComponentState().Contains(csDesigning) || controlStyle_.Contains(csNoDesignVisible)) UpdateControlState();
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // SetTabOrder stores the value during loading, since the siblings may not all be there yet. The
  // pending value is cleared before the call because SetTabOrder may have to store it again.
  if (tabOrderPending_ >= 0) {
    int order = tabOrderPending_;
    tabOrderPending_ = -1;
    SetTabOrder(order);
  }
  if (handle_) Realign();
  UpdateControlState();
}

// ---- Children -------------------------------------------------------------------------------
TControl* TWinControl::GetControls(int index) const {
  if (index < 0 || index >= GetControlCount())
    throw EListError(Format("List index out of bounds (%d)", {index}));
  // Graphic controls are counted first and windowed ones after them: with 2 graphic and 3 windowed
  // controls, index 3 is the windowed control at place 1.
  if (std::size_t(index) < controls_.size()) return controls_[std::size_t(index)];
  return winControls_[std::size_t(index) - controls_.size()];
}

// Keeps the lists and the count of aligned children, without messages or windows; InsertControl
// does the rest. A windowed control stands in two lists, one for the z order and one for the tab
// order, which change independently.
void TWinControl::Insert(TControl* control) {
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    winControls_.push_back(w);
    tabList_.push_back(w);
  } else {
    controls_.push_back(control);
  }
  if (control->GetAlign() != alNone) ++alignedChildren_;
  control->SetParentWinControl(this);
}

void TWinControl::Remove(TControl* control) {
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), w), tabList_.end());
    winControls_.erase(std::remove(winControls_.begin(), winControls_.end(), w), winControls_.end());
  } else {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  }
  // The count goes down by the same test that raised it in Insert, made on the alignment that the
  // control has now.
  if (control->GetAlign() != alNone) --alignedChildren_;
  control->SetParentWinControl(nullptr);
}

// A parent control and a foreign host window exclude each other, so gaining a parent drops the
// host.
void TWinControl::SetParentWinControl(TWinControl* value) {
  TControl::SetParentWinControl(value);
  if (value) parentWindow_ = nullptr;
}

// The list change is announced before the control is in the lists, the control change after it.
// RemoveControl sends the two in the opposite order, so CM_CONTROLCHANGE always finds the control
// still listed.
void TWinControl::InsertControl(TControl* control) {
  control->ValidateContainer(this);
  Perform(CM_CONTROLLISTCHANGE, WPARAM(control), 1);
  Insert(control);
  // A control that is still being read skips the inherited colours and fonts and the creation of
  // its window. Otherwise its own stored values could be overridden before they are complete.
  if (!control->GetComponentState().Contains(csReading)) {
    control->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    control->Perform(CM_PARENTFONTCHANGED, 0, 0);
    control->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    control->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
      // An order set before the control had a parent could not be applied, so it is applied now
      // that tabList_ contains the control.
      if (w->tabOrderPending_ >= 0) {
        int order = w->tabOrderPending_;
        w->tabOrderPending_ = -1;
        w->SetTabOrder(order);
      }
      w->UpdateControlState();
    } else if (handle_) {
      control->Invalidate();
    }
    AlignControl(control);
  } else {
    ChildChangedUnaligned(control);
  }
  Perform(CM_CONTROLCHANGE, WPARAM(control), 1);
}

void TWinControl::RemoveControl(TControl* control) {
  Perform(CM_CONTROLCHANGE, WPARAM(control), 0);
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    // Focus and window are given up while the control still has its parent, because the way to the
    // form leads through parent_.
    w->RemoveFocus(true);
    w->DestroyHandle();
  } else if (handle_) {
    // A graphic control is painted on this window, so its area has to be marked for repainting
    // before the link to the parent is cut.
    control->InvalidateControl(control->GetVisible(), false);
  }
  // Mouse messages would otherwise keep going to a control that no longer belongs here.
  if (CaptureControl() == control) CaptureControl() = nullptr;
  Remove(control);
  Perform(CM_CONTROLLISTCHANGE, WPARAM(control), 0);
  if (!GetComponentState().Contains(csDestroying)) Realign();
}

void TWinControl::RemoveFocus(bool removing) {
  if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, removing);
}

// True for the control itself as well, and false for null.
bool TWinControl::ContainsControl(TControl* control) {
  while (control && control != this) control = control->GetParent();
  return control != nullptr;
}

TControl* TWinControl::ControlAtPos(const TPoint& pos, bool allowDisabled, bool allowWinControls) {
  // The point is in this control's client coordinates. CM_HITTEST gets it relative to the child,
  // so x 25 over a child with left 10 arrives as 15, and the child can still refuse the hit.
  auto hits = [&](TControl* c) {
    TRect r = c->GetBoundsRect();
    if (!PtInRect(&r, pos)) return false;
    if (!(c->GetVisible() || (c->GetComponentState().Contains(csDesigning) &&
                              !c->GetControlStyle().Contains(csNoDesignVisible))))
      return false;
    if (!(c->GetEnabled() || allowDisabled)) return false;
    TPoint local{pos.x - c->GetLeft(), pos.y - c->GetTop()};
    return c->Perform(CM_HITTEST, 0, MAKELPARAM(WORD(local.x), WORD(local.y))) != 0;
  };
  // Child windows lie above the graphic controls, so they are asked first. Both lists run
  // backwards because the last entry is the topmost one.
  if (allowWinControls)
    for (auto it = winControls_.rbegin(); it != winControls_.rend(); ++it)
      if (hits(*it)) return *it;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if (hits(*it)) return *it;
  return nullptr;
}

// Asks the children in turn and stops at the first result other than zero. The count is read anew
// in each round because a handler may remove controls.
void TWinControl::Broadcast(TMessage& message) {
  for (int i = 0; i < GetControlCount(); ++i) {
    TControl* c = GetControls(i);
    c->WindowProc(message);
    if (message.Result != 0) return;
  }
}

// Unlike Broadcast this does not stop at an answer, since each child has to hear of the change.
void TWinControl::NotifyControls(UINT msg) {
  TMessage message;
  message.Msg = msg;
  for (int i = 0; i < GetControlCount(); ++i) GetControls(i)->WindowProc(message);
}

void TWinControl::GetChildren(TGetChildProc proc, TComponent* root) {
  for (int i = 0; i < GetControlCount(); ++i) {
    TControl* c = GetControls(i);
    // Children that belong to another component are left out, even though they sit on this
    // control.
    if (c->GetOwnerComponent() == root) proc(c);
  }
}

void TWinControl::SetChildOrder(TComponent* child, Integer order) {
  auto* c = dynamic_cast<TControl*>(child);
  if (!c || c->GetParent() != this) return;
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    auto& list = winControls_;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    // The order counts over both lists, as GetControls does. With 2 graphic controls, order 3 puts
    // a windowed child at place 1; values out of range go to the nearest end. Only the list
    // changes here, not the z order of existing windows.
    int at = std::clamp<int>(order - int(controls_.size()), 0, int(list.size()));
    list.insert(list.begin() + at, w);
  } else {
    auto& list = controls_;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    int at = std::clamp<int>(order, 0, int(list.size()));
    list.insert(list.begin() + at, c);
  }
}

// ---- Place ----------------------------------------------------------------------------------
void TWinControl::SetBounds(int left, int top, int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  // With a window the fields are not written here: SetWindowPos sends messages whose handlers call
  // UpdateBounds. A minimised window has the place of its icon, so for it the wanted bounds are
  // kept in the fields alone.
  if (handle_ && !IsIconic(handle_)) {
    SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (!GetComponentState().Contains(csLoading)) Resize();
  }
  RequestAlign();
}

void TWinControl::UpdateBounds() {
  if (!handle_) return;
  RECT r;
  GetWindowRect(handle_, &r);
  if (GetWindowLong(handle_, GWL_STYLE) & WS_CHILD) {
    // GetWindowRect gives screen coordinates, while a child's left and top are relative to the
    // parent's client area. The rectangle is converted as its two corner points.
    HWND p = ::GetParent(handle_);
    if (p) MapWindowPoints(nullptr, p, reinterpret_cast<POINT*>(&r), 2);
  }
  UpdateBoundsRect(r);
}

TRect TWinControl::GetClientRect() {
  if (handle_) {
    RECT r;
    ::GetClientRect(handle_, &r);
    return r;
  }
  return TControl::GetClientRect();
}

TPoint TWinControl::GetClientOrigin() {
  // GetHandle creates the window if needed, as only a real window has a place on the screen.
  POINT p{0, 0};
  ::ClientToScreen(GetHandle(), &p);
  return p;
}

void TWinControl::WMSize(TWMSize& message) {
  // The fields must hold the new size before the children are aligned to it and Resize runs.
  UpdateBounds();
  DefaultHandler(message);
  // A minimised window's empty client area is no layout: its controls keep their places for
  // the restore.
  if (message.SizeType() != SIZE_MINIMIZED) Realign();
  if (!GetComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TMessage& message) {
  DefaultHandler(message);
  UpdateBounds();
}

void TWinControl::WMWindowPosChanged(TWMWindowPosChanged& message) {
  UpdateBounds();
  DefaultHandler(message);
}

void TWinControl::SetZOrder(bool topMost) {
  if (parent_) {
    // The last list entry is the topmost. The list moves along with the window, because
    // CreateHandle restores the z order from it when the windows are made again.
    auto& list = parent_->winControls_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) {
      list.erase(it);
      if (topMost) list.push_back(this);
      else list.insert(list.begin(), this);
    }
  }
  if (handle_) SetWindowPos(handle_, topMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::ChangeScale(int m, int d) {
  // Equal factors change nothing, and a zero d gives no ratio to scale by.
  if (m == d || d == 0) return;
  // Alignment is held back while the children change one after another, as it would otherwise move
  // some that are already scaled. Each DisableAlign needs its EnableAlign, hence the call on the
  // exception path too.
  DisableAlign();
  try {
    for (int i = 0; i < GetControlCount(); ++i) GetControls(i)->ChangeScale(m, d);
    TControl::ChangeScale(m, d);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
}

void TWinControl::SetParent(TWinControl* value) {
  if (parent_ == nullptr && value && parentWindow_) parentWindow_ = nullptr;
  TControl::SetParent(value);
}

// ---- Painting -------------------------------------------------------------------------------
HDC TWinControl::GetDeviceContext(HWND& windowHandle) {
  // The handle goes back to the caller because a context from GetDC must be released for the same
  // window.
  windowHandle = GetHandle();
  return GetDC(windowHandle);
}

void TWinControl::Invalidate() {
  // An opaque control covers its whole area when it paints, so erasing first would only cause
  // flicker.
  if (handle_) InvalidateRect(handle_, nullptr, !controlStyle_.Contains(csOpaque));
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

// Lets the window's class procedure draw into the given context. The message goes directly to
// DefaultHandler; through Perform it would come back to WMPaint and repeat without end.
void TWinControl::PaintWindow(HDC dc) {
  TMessage m;
  m.Msg = WM_PAINT;
  m.WParam = WPARAM(dc);
  DefaultHandler(m);
}

void TWinControl::WMPaint(TWMPaint& message) {
  // With no graphic children and no custom painting, the class procedure can handle the whole
  // message, including BeginPaint.
  if (!controlState_.Contains(csCustomPaint) && controls_.empty()) DefaultHandler(message);
  else PaintHandler(message);
}

void TWinControl::PaintHandler(TWMPaint& message) {
  HDC dc = message.DC();
  PAINTSTRUCT ps;
  // A context that came with the message belongs to the sender, as when PaintTo draws a copy. Only
  // one obtained here is closed with EndPaint, on both ways out.
  if (!dc) dc = BeginPaint(GetHandle(), &ps);
  try {
    if (controls_.empty()) {
      PaintWindow(dc);
    } else {
      int save = SaveDC(dc);
      int clip = SIMPLEREGION;
      // Opaque graphic children are cut out of the clip region, so the window does not paint
      // beneath them and they do not flicker. Once the region is empty the window has nothing left
      // to paint. RestoreDC brings the region back before the children draw.
      for (TControl* c : controls_)
        if (c->GetVisible() && c->GetControlStyle().Contains(csOpaque)) {
          clip = ExcludeClipRect(dc, c->GetLeft(), c->GetTop(), c->GetLeft() + c->GetWidth(), c->GetTop() + c->GetHeight());
          if (clip == NULLREGION) break;
        }
      if (clip != NULLREGION) PaintWindow(dc);
      RestoreDC(dc, save);
    }
    PaintControls(dc, nullptr);
  } catch (...) {
    if (!message.DC()) EndPaint(handle_, &ps);
    throw;
  }
  if (!message.DC()) EndPaint(handle_, &ps);
}

// Shifts the coordinates so that 0,0 lands dx,dy further right and down: with an origin of 0 and
// dx 30 the new origin is -30, and drawing at x 0 appears at 30.
static void MoveWindowOrg(HDC dc, int dx, int dy) {
  POINT p;
  GetWindowOrgEx(dc, &p);
  SetWindowOrgEx(dc, p.x - dx, p.y - dy, nullptr);
}

// Paints the graphic children from first upwards, or all of them when first is null or not in the
// list. Later entries cover earlier ones, which agrees with the backward search in ControlAtPos.
void TWinControl::PaintControls(HDC dc, TControl* first) {
  std::size_t i = 0;
  if (first) {
    auto it = std::find(controls_.begin(), controls_.end(), first);
    i = it == controls_.end() ? 0 : std::size_t(it - controls_.begin());
  }
  // A paint handler may change the children, so the loop uses a copy.
  std::vector<TControl*> list(controls_);
  for (; i < list.size(); ++i) {
    TControl* c = list[i];
    if (!c->GetVisible() && !(c->GetComponentState().Contains(csDesigning) &&
                              !c->GetControlStyle().Contains(csNoDesignVisible)))
      continue;
    RECT r = c->GetBoundsRect();
    if (!RectVisible(dc, &r)) continue;
    if (controlState_.Contains(csPaintCopy)) c->controlState_.Include(csPaintCopy);
    int save = SaveDC(dc);
    // The child draws as if its own corner were 0,0. The origin has to move before the clip,
    // because IntersectClipRect takes its rectangle in the shifted coordinates.
    MoveWindowOrg(dc, c->GetLeft(), c->GetTop());
    IntersectClipRect(dc, 0, 0, c->GetWidth(), c->GetHeight());
    try {
      c->Perform(WM_PAINT, WPARAM(dc), 0);
    } catch (...) {
      RestoreDC(dc, save);
      c->controlState_.Exclude(csPaintCopy);
      throw;
    }
    RestoreDC(dc, save);
    c->controlState_.Exclude(csPaintCopy);
  }
}

void TWinControl::PaintTo(HDC dc, int x, int y) {
  controlState_.Include(csPaintCopy);
  int save = SaveDC(dc);
  MoveWindowOrg(dc, x, y);
  IntersectClipRect(dc, 0, 0, width_, height_);
  HWND h = GetHandle();
  UINT edge = 0, flags = 0;
  // WM_PAINT covers only the client area, so the frame that the system draws around a real window
  // has to be drawn here.
  if (GetWindowLong(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) {
    edge = EDGE_SUNKEN;
    flags = BF_RECT | BF_ADJUST;
  } else if (GetWindowLong(h, GWL_STYLE) & WS_BORDER) {
    edge = BDR_OUTER;
    flags = BF_RECT | BF_ADJUST | BF_MONO;
  }
  if (flags) {
    RECT r{0, 0, width_, height_};
    DrawEdge(dc, &r, edge, flags);
    // BF_ADJUST has shrunk r to the inside of the frame. A sunken edge is 2 pixels wide, so a
    // control of 100 by 50 leaves 2,2 to 98,48, and the client area starts at 2,2 and measures 96
    // by 46.
    MoveWindowOrg(dc, r.left, r.top);
    IntersectClipRect(dc, 0, 0, r.right - r.left, r.bottom - r.top);
  }
  try {
    Perform(WM_ERASEBKGND, WPARAM(dc), 0);
    Perform(WM_PAINT, WPARAM(dc), 0);
    // On the screen the child windows paint themselves, but a copy into another context needs each
    // of them drawn explicitly, after this control so that they lie on top.
    for (TWinControl* c : std::vector<TWinControl*>(winControls_))
      if (c->GetVisible()) c->PaintTo(dc, c->GetLeft(), c->GetTop());
  } catch (...) {
    RestoreDC(dc, save);
    controlState_.Exclude(csPaintCopy);
    throw;
  }
  RestoreDC(dc, save);
  controlState_.Exclude(csPaintCopy);
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& message) {
  RECT r = GetClientRect();
  FillRect(message.DC(), &r, brush_->GetHandle());
  // Tells the system that the background is done, so it does not erase again.
  message.Result = 1;
}

void TWinControl::CMColorChanged(TMessage& message) {
  // WMEraseBkgnd fills with this brush, so it must follow the colour before anything is repainted.
  brush_->SetColor(color_);
  NotifyControls(CM_PARENTCOLORCHANGED);
  TControl::CMColorChanged(message);
}

void TWinControl::CMFontChanged(TMessage& message) {
  if (handle_) SendMessage(handle_, WM_SETFONT, WPARAM(font_->GetHandle()), 0);
  NotifyControls(CM_PARENTFONTCHANGED);
  TControl::CMFontChanged(message);
}

void TWinControl::FontChanged(TObject* sender) { TControl::FontChanged(sender); }

void TWinControl::CMCtl3DChanged(TMessage&) {
  NotifyControls(CM_PARENTCTL3DCHANGED);
  // A new window is made so that CreateParams runs again with the changed setting.
  RecreateWnd();
}

void TWinControl::CMShowHintChanged(TMessage&) { NotifyControls(CM_PARENTSHOWHINTCHANGED); }

void TWinControl::CMCursorChanged(TMessage&) {
  POINT p;
  // The system asks for the cursor only when the mouse moves. If the mouse already rests on this
  // window, the question is sent here so that the new cursor appears at once.
  if (handle_ && ::GetCursorPos(&p) && WindowFromPoint(p) == handle_) SendMessage(handle_, WM_SETCURSOR, WPARAM(handle_), HTCLIENT);
}

void TWinControl::WMSetCursor(TMessage& message) {
  // Borders, scroll bars and child windows keep their own cursors; only this window's client area
  // is handled.
  if (LOWORD(std::uintptr_t(message.LParam)) == HTCLIENT && reinterpret_cast<HWND>(message.WParam) == handle_) {
    // A cursor set for the whole screen wins. Otherwise the graphic child under the mouse decides,
    // or this control if there is none; crDefault leaves the choice to the class procedure.
    TCursor cursor = Screen ? Screen->GetCursor() : crDefault;
    if (cursor == crDefault) {
      POINT p;
      ::GetCursorPos(&p);
      TPoint local = ScreenToClient(p);
      TControl* c = ControlAtPos(local, false);
      cursor = (c ? c : static_cast<TControl*>(this))->GetCursor();
    }
    if (cursor != crDefault) {
      ::SetCursor(CursorHandle(cursor));
      message.Result = 1;
      return;
    }
  }
  DefaultHandler(message);
}

void TWinControl::SetEnabled(bool value) { TControl::SetEnabled(value); }

void TWinControl::CMEnabledChanged(TMessage&) {
  // The focus moves on before the window is disabled, because a disabled window can no longer take
  // keys.
  if (!enabled_ && parent_) RemoveFocus(false);
  if (handle_ && !GetComponentState().Contains(csDesigning)) EnableWindow(handle_, enabled_);
  Invalidate();
}

// ---- Reflection -----------------------------------------------------------------------------
void TWinControl::WMCommand(TWMCommand& message) {
  // Menus and accelerators send no control window, so those commands take the default way, as do
  // commands from windows that belong to no control.
  if (message.Ctl()) {
    if (TWinControl* c = FindControl(message.Ctl())) {
      message.Result = c->Perform(CN_COMMAND, message.WParam, message.LParam);
      return;
    }
  }
  DefaultHandler(message);
}

void TWinControl::WMNotify(TMessage& message) {
  // NMHDR starts with the window that sends the notification.
  if (message.LParam) {
    HWND from = *reinterpret_cast<HWND*>(message.LParam);
    if (TWinControl* c = FindControl(from)) {
      message.Result = c->Perform(CN_NOTIFY, message.WParam, message.LParam);
      return;
    }
  }
  DefaultHandler(message);
}

void TWinControl::WMReflect(TMessage& message) {
  HWND target = nullptr;
  switch (message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      target = reinterpret_cast<HWND>(message.LParam);
      break;
    default: {
      // Owner-draw records: the control's id is the window's id.
      int id = int(message.WParam);
      // The id is looked up among the child windows first. InitWndProc gives a child without an id
      // its handle as id, so an id that finds no child may itself be a window. A draw record also
      // names its window, which is the last resort.
      if (id && handle_) target = GetDlgItem(handle_, id);
      if (!target && id && IsWindow(reinterpret_cast<HWND>(std::uintptr_t(UINT(id))))) target = reinterpret_cast<HWND>(std::uintptr_t(UINT(id)));
      if (!target && message.Msg == WM_DRAWITEM && message.LParam) {
        // DRAWITEMSTRUCT: CtlType, CtlID, itemID, itemAction, itemState, hwndItem...
        struct DrawHead {
          UINT CtlType, CtlID, itemID, itemAction, itemState;
          HWND hwndItem;
        };
        target = reinterpret_cast<DrawHead*>(message.LParam)->hwndItem;
      }
      break;
    }
  }
  if (target) {
    if (TWinControl* c = FindControl(target)) {
      message.Result = c->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
      return;
    }
  }
  DefaultHandler(message);
}

// DefaultHandler sends the message back to the child that asks for its colours.
void TWinControl::WMCtlColor(TMessage& message) { DefaultHandler(message); }

// ---- Mouse ----------------------------------------------------------------------------------
bool TWinControl::IsControlMouseMsg(TWMMouse& message) {
  TControl* control = nullptr;
  // While this window holds the mouse, messages go to the graphic child that captured it, wherever
  // the pointer is. Without capture the child under the pointer gets them.
  if (::GetCapture() == handle_) {
    if (CaptureControl() && CaptureControl()->GetParent() == this) control = CaptureControl();
  } else {
    control = ControlAtPos(message.Pos(), false);
  }
  if (!control) return false;
  // The child receives its own coordinates: 50,40 over a child at 30,10 becomes 20,30. During
  // capture they can be negative, which the conversion to WORD keeps as 16-bit two's complement.
  int x = message.XPos() - control->GetLeft();
  int y = message.YPos() - control->GetTop();
  message.Result = control->Perform(message.Msg, message.WParam, MAKELPARAM(WORD(x), WORD(y)));
  return true;
}

// Steps in before the message map, where a message must be stopped or handed to a graphic child,
// which has no window to receive it. What is left goes on to TControl.
void TWinControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* form = GetParentForm(this);
      // The form can refuse the focus; the control's own handlers then never see the message.
      if (form && !form->SetFocusedControl(this)) return;
      break;
    }
    case WM_KILLFOCUS:
      if (controlState_.Contains(csFocusing)) return;
      break;
    case WM_NCHITTEST: {
      TControl::WndProc(message);
      // A transparent window would pass the mouse to the window beneath. Where a graphic child
      // lies, the answer becomes HTCLIENT so that the click still arrives here.
      if (message.Result == HTTRANSPARENT) {
        POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
        if (ControlAtPos(ScreenToClient(p), false)) message.Result = HTCLIENT;
      }
      return;
    }
    case WM_CANCELMODE:
      if (::GetCapture() == handle_ && CaptureControl() && CaptureControl()->GetParent() == this)
        CaptureControl()->Perform(WM_CANCELMODE, 0, 0);
      break;
    default:
      // The wheel is left out because its message carries screen coordinates, not client ones.
      if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST && message.Msg != WM_MOUSEWHEEL) {
        if (IsControlMouseMsg(static_cast<TWMMouse&>(message))) {
          // The child left the message unanswered, so the system's default handling still runs. It
          // is DefWindowProc and not the saved class procedure, so an underlying system class does
          // not act on a click meant for the child.
          if (message.Result == 0 && handle_) DefWindowProc(handle_, message.Msg, message.WParam, message.LParam);
          return;
        }
      } else if (message.Msg >= WM_KEYFIRST && message.Msg <= WM_KEYLAST) {
        if (Dragging()) return;
      }
      break;
  }
  TControl::WndProc(message);
}

// ---- Keyboard -------------------------------------------------------------------------------
bool TWinControl::DoKeyDown(TWMKey& message) {
  TCustomForm* form = GetParentForm(this);
  // A form with key preview sees the key before the control does. The test against this keeps the
  // form from calling itself without end.
  if (form && form != this && form->GetKeyPreview() && form->DoKeyDown(message)) return true;
  if (!controlStyle_.Contains(csNoStdEvents)) {
    Word key = message.CharCode();
    KeyDown(key, KeyDataToShiftState(message.KeyData()));
    // A handler may replace the key, and the new code is written back for the default handling.
    // Zero means that the key was used up, and the true result stops the message.
    message.SetCharCode(key);
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyPress(TWMKey& message) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->GetKeyPreview() && form->DoKeyPress(message)) return true;
  if (!controlStyle_.Contains(csNoStdEvents)) {
    char ch = char(message.CharCode());
    KeyPress(ch);
    // The cast to Byte avoids sign extension: where char is signed, code 233 is held as -23 and
    // becomes 233 again.
    message.SetCharCode(Byte(ch));
    if (ch == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyUp(TWMKey& message) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->GetKeyPreview() && form->DoKeyUp(message)) return true;
  if (!controlStyle_.Contains(csNoStdEvents)) {
    Word key = message.CharCode();
    KeyUp(key, KeyDataToShiftState(message.KeyData()));
    message.SetCharCode(key);
    if (key == 0) return true;
  }
  return false;
}

void TWinControl::KeyDown(Word& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TWinControl::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}
void TWinControl::KeyUp(Word& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::WMKeyDown(TWMKey& message) {
  if (!DoKeyDown(message)) DefaultHandler(message);
}
void TWinControl::WMSysKeyDown(TWMKey& message) {
  if (!DoKeyDown(message)) DefaultHandler(message);
}
void TWinControl::WMKeyUp(TWMKey& message) {
  if (!DoKeyUp(message)) DefaultHandler(message);
}
void TWinControl::WMSysKeyUp(TWMKey& message) {
  if (!DoKeyUp(message)) DefaultHandler(message);
}
void TWinControl::WMChar(TWMKey& message) {
  if (!DoKeyPress(message)) DefaultHandler(message);
}

void TWinControl::CNKeyDown(TWMKey& message) {
  // Set first so that each early return reports the key as handled. The zero at the end lets it go
  // on to the control as an ordinary key.
  message.Result = 1;
  if (!GetComponentState().Contains(csDesigning)) {
    // The key climbs through the parents first, and any of them may take it.
    if (Perform(CM_CHILDKEY, message.CharCode(), LPARAM(this)) != 0) return;
    // Only keys with a meaning in dialogs get a mask. For Tab it is DLGC_WANTTAB: a control that
    // answers with that bit keeps the key, otherwise the form gets it as CM_DIALOGKEY. All other
    // keys leave the mask at zero and skip the form.
    UINT mask = 0;
    switch (message.CharCode()) {
      case VK_TAB: mask = DLGC_WANTTAB; break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: mask = DLGC_WANTARROWS; break;
      case VK_RETURN:
      case VK_EXECUTE:
      case VK_ESCAPE:
      case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
      default: break;
    }
    // The control is told which key it is asked about, as a dialog asks: a multi-line edit
    // wants every key but Escape (and Enter without ES_WANTRETURN), which go to the dialog.
    MSG key{};
    // HandleAllocated is asked first, as GetHandle would create a window just to fill this field.
    key.hwnd = HandleAllocated() ? GetHandle() : nullptr;
    key.message = WM_KEYDOWN;
    key.wParam = message.WParam;
    key.lParam = message.LParam;
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, message.WParam, 0) == 0 &&
        (Perform(WM_GETDLGCODE, 0, LPARAM(&key)) & mask) == 0) {
      if (TCustomForm* form = GetParentForm(this))
        if (form->Perform(CM_DIALOGKEY, message.WParam, message.LParam) != 0) return;
    }
  }
  message.Result = 0;
}

void TWinControl::CNKeyUp(TWMKey& message) { message.Result = 0; }

void TWinControl::CNChar(TWMKey& message) {
  if (!GetComponentState().Contains(csDesigning)) {
    message.Result = 1;
    // A control that wants characters, such as an edit, keeps them. For others the form may treat
    // the character as an accelerator, even without Alt.
    if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0) {
      if (TCustomForm* form = GetParentForm(this))
        if (form->Perform(CM_DIALOGCHAR, message.WParam, message.LParam) != 0) return;
    }
    message.Result = 0;
  }
}

void TWinControl::CNSysKeyDown(TWMKey& message) {
  message.Result = 1;
  if (!GetComponentState().Contains(csDesigning)) {
    if (Perform(CM_CHILDKEY, message.CharCode(), LPARAM(this)) != 0) return;
    // Combinations with Alt are offered to the form without asking the control whether it wants
    // them.
    if (TCustomForm* form = GetParentForm(this))
      if (form->Perform(CM_DIALOGKEY, message.WParam, message.LParam) != 0) return;
  }
  message.Result = 0;
}

void TWinControl::CNSysChar(TWMKey& message) {
  message.Result = 1;
  // Alt with the space bar opens the window's system menu, so it is left to the system.
  if (!GetComponentState().Contains(csDesigning) && message.CharCode() != VK_SPACE) {
    if (TCustomForm* form = GetParentForm(this))
      if (form->Perform(CM_DIALOGCHAR, message.WParam, message.LParam) != 0) return;
  }
  message.Result = 0;
}

void TWinControl::CMChildKey(TMessage& message) {
  // Passed on unchanged, so LParam still names the control where the key was pressed. At the top
  // there is no parent and the result stays as it was.
  if (parent_) message.Result = parent_->Perform(CM_CHILDKEY, message.WParam, message.LParam);
}

// A child that is a windowed control does the same with its own children, so the key runs down the
// tree until one of them answers.
void TWinControl::CMDialogKey(TWMKey& message) { Broadcast(message); }
// Accelerators go only to the controls shown: a hidden child (a page not shown) passes over
// everything it holds.
void TWinControl::CMDialogChar(TWMKey& message) {
  for (int i = 0; i < GetControlCount(); ++i) {
    TControl* c = GetControls(i);
    if (!c->GetVisible()) continue;
    c->WindowProc(message);
    if (message.Result != 0) return;
  }
}
void TWinControl::CMFocusChanged(TMessage& message) { Broadcast(message); }

// ---- Focus ----------------------------------------------------------------------------------
void TWinControl::WMSetFocus(TWMSetFocus& message) { DefaultHandler(message); }
void TWinControl::WMKillFocus(TWMKillFocus& message) { DefaultHandler(message); }

void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

bool TWinControl::CanFocus() {
  TCustomForm* form = GetParentForm(this);
  if (!form || !form->GetVisible() || !form->GetEnabled()) return false;
  // Every level from here up to the form must be visible and enabled; one disabled panel is enough
  // to refuse. The form was tested above, so for the form itself the loop does not run.
  for (TWinControl* c = this; c != form; c = c->parent_) {
    if (!c || !c->visible_ || !c->enabled_) return false;
  }
  return true;
}

bool TWinControl::Focused() { return handle_ && ::GetFocus() == handle_; }

void TWinControl::SetFocus() {
  if (TCustomForm* form = GetParentForm(this)) {
    // The form carries out the change so that its record of the active control stays right. A
    // control in a foreign host window has no form and takes the focus directly.
    form->FocusControl(this);
  } else if (parentWindow_) {
    ::SetFocus(GetHandle());
  } else {
    ValidParentForm(this);
  }
}

// The order is not stored as a number: it is the place in the parent's tabList_, so moving one
// control renumbers its siblings. Without a parent it is -1.
int TWinControl::GetTabOrder() const {
  if (!parent_) return -1;
  auto& list = parent_->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : int(it - list.begin());
}

void TWinControl::SetTabOrder(int value) {
  if (GetComponentState().Contains(csLoading) || !parent_) {
    tabOrderPending_ = value;
    return;
  }
  auto& list = parent_->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  int count = int(list.size());
  // A negative or too large value means the last place: with 4 controls both -1 and 9 become 3.
  // After the erase 3 entries are left, and inserting at 3 appends.
  if (value < 0 || value >= count) value = count - 1;
  list.erase(it);
  list.insert(list.begin() + value, this);
}

void TWinControl::SetTabStop(bool value) {
  if (tabStop_ == value) return;
  tabStop_ = value;
  if (handle_) {
    // The style bit is changed on the live window, which therefore need not be made again.
    LONG_PTR style = GetWindowLong(handle_, GWL_STYLE);
    SetWindowLong(handle_, GWL_STYLE, value ? (style | WS_TABSTOP) : (style & ~LONG_PTR(WS_TABSTOP)));
  }
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

// Each control is followed directly by everything inside it: a panel P holding a and b, then a
// button C, gives P, a, b, C. Controls that cannot take the focus are included, and the callers
// filter them.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
  for (TWinControl* c : tabList_) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int start = -1;
  auto it = std::find(list.begin(), list.end(), current);
  if (it != list.end()) start = int(it - list.begin());
  // An unknown or null current starts one step before the wanted end. With 4 entries, forward
  // starts at 3 and steps to 0, while backward starts at 0 and steps to 3.
  if (start == -1) start = goForward ? int(list.size()) - 1 : 0;
  int i = start;
  int n = int(list.size());
  // The search wraps around and makes at most one full round. The starting control is tested last,
  // so it can itself be the result when no other one fits.
  for (int step = 0; step < n; ++step) {
    i = goForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[std::size_t(i)];
    if (c->CanFocus() && (!checkTabStop || c->tabStop_) && (!checkParent || c->parent_ == this)) {
      // A container that takes no focus itself hands it to its first tab stop instead.
      return c;
    }
    if (i == start) break;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  // When tab stops count, controls at any depth are candidates. When they do not, only direct
  // children are, so the search stays within this container.
  TWinControl* c = FindNextControl(current, goForward, checkTabStop, !checkTabStop);
  if (c) c->SetFocus();
}

void TWinControl::Notification(TComponent* component, TOperation operation) {
  TControl::Notification(component, operation);
}
