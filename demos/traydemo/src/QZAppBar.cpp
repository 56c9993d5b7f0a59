/*
 * Docks a tool window to a screen edge through the shell's application bar messages and turns
 * mouse input on it into edge changes and click events. TQZAppBar holds the settings; its setters
 * call the window, which reads them back through bar_ and works out its rectangle. One APPBARDATA
 * record serves all shell calls, from ABM_NEW through ABM_QUERYPOS and ABM_SETPOS to ABM_REMOVE.
 * During a drag the window follows the pointer from edge to edge, and the shell is told the final
 * place only on release.
 */
#include <traydemo/QZAppBar.h>

#include <classes/Published.h>
#include <vcl/Controls.h>
#include <vcl/Menus.h>
#include <win/Windows.h>

IMPLEMENT_CLASS(TQZAppBarForm) {}
// The defaults given here repeat the initial values in the class, so a change to one side needs
// the same change on the other.
IMPLEMENT_CLASS(TQZAppBar) {
  Published<&TQZAppBar::GetOrientation, &TQZAppBar::SetOrientation>("Orientation", aboBottom);
  Published<&TQZAppBar::GetActive, &TQZAppBar::SetActive>("Active", false);
  Published<&TQZAppBar::GetSpacing, &TQZAppBar::SetSpacing>("Spacing", SmallInt(2));
  Published<&TQZAppBar::GetBarHeight, &TQZAppBar::SetBarHeight>("BarHeight", SmallInt(32));
  Published<&TQZAppBar::GetBarWidth, &TQZAppBar::SetBarWidth>("BarWidth", SmallInt(32));
  Published<&TQZAppBar::GetPopupMenu, &TQZAppBar::SetPopupMenu>("PopupMenu").Stored<&TQZAppBar::IsPopupMenuStored>();
  Published<&TQZAppBar::OnAppBarPaint>("OnAppBarPaint");
  Published<&TQZAppBar::OnOrientationChange>("OnOrientationChange");
  Published<&TQZAppBar::OnRightClick>("OnRightClick");
  Published<&TQZAppBar::OnRightDblClick>("OnRightDblClick");
  Published<&TQZAppBar::OnSpaceControl>("OnSpaceControl");
}

// Tells the menu made in the constructor from an assigned one by its owner. With no menu at all
// there is nothing to store.
bool TQZAppBar::IsPopupMenuStored() const { return popupMenu_ && popupMenu_->GetOwner() != this; }

namespace {
// SetTimer, KillTimer and the WM_TIMER check must all use this id.
constexpr UINT_PTR kClickTimer = 1;
}  // namespace

// ---- TQZAppBarForm --------------------------------------------------------------------------

TQZAppBarForm::TQZAppBarForm(TComponent* owner, TQZAppBar* bar) : TForm(owner), bar_(bar) {
  SetVisible(false);
  SetBorderStyle(bsSingle);
}

TQZAppBarForm::~TQZAppBarForm() {
  // Normally already done by the bar's destructor, which clears the flag through Unregister.
  if (registered_) {
    SHAppBarMessage(ABM_REMOVE, &data_);
    registered_ = false;
  }
}

void TQZAppBarForm::CreateParams(TCreateParams& params) {
  // The base fills the record first, then both style words are replaced whole, so the styles it
  // chose do not survive.
  TForm::CreateParams(params);
  // A popup with a sizing frame and no taskbar button.
  params.Style = WS_POPUP | WS_THICKFRAME | WS_CLIPCHILDREN;
  params.ExStyle = WS_EX_TOOLWINDOW;
}

void TQZAppBarForm::Register() {
  if (registered_) return;
  // Starts from an empty record, so no rectangle of an earlier registration is left in it.
  data_ = APPBARDATA();
  data_.cbSize = 36;
  data_.uCallbackMessage = WM_APPBAR_CALLBACK;
  data_.uEdge = ABE_BOTTOM;
  data_.lParam = 0;
  data_.hWnd = GetHandle();
  SHAppBarMessage(ABM_NEW, &data_);
  // Set before Reposition, which talks to the shell only when this flag is on.
  registered_ = true;
  Reposition();
  Show();
}

void TQZAppBarForm::Unregister() {
  // Makes a second call harmless, such as the destructor's after SetActive(false).
  if (!registered_) return;
  SHAppBarMessage(ABM_REMOVE, &data_);
  Hide();
  registered_ = false;
}

// Proposes a strip along the whole edge, lets the shell adjust it, then rebuilds the thickness
// from the side at the screen edge. On a 1920x1080 screen a bottom bar 32 high proposes 1048 to
// 1080. If a 40 high taskbar makes the shell answer with bottom 1040, top becomes 1008. An
// unregistered bar skips the shell and only sets its bounds.
void TQZAppBarForm::Reposition(bool fixWithShell) {
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  int bh = bar_->GetBarHeight(), bw = bar_->GetBarWidth();
  RECT rc{};
  switch (bar_->GetOrientation()) {
    case aboBottom: rc = RECT{0, h - bh, w, h}; break;
    case aboLeft: rc = RECT{0, 0, bw, h}; break;
    case aboRight: rc = RECT{w - bw, 0, w, h}; break;
    case aboTop: rc = RECT{0, 0, w, bh}; break;
  }
  data_.uEdge = TQZAppBar::Edge(bar_->GetOrientation());
  data_.rc = rc;
  if (registered_) {
    data_.hWnd = GetHandle();
    SHAppBarMessage(ABM_QUERYPOS, &data_);
  }
  // The shell moved the side that meets the free space; restore the bar's thickness.
  switch (bar_->GetOrientation()) {
    case aboBottom: data_.rc.top = data_.rc.bottom - bh; break;
    case aboLeft: data_.rc.right = data_.rc.left + bw; break;
    case aboRight: data_.rc.left = data_.rc.right - bw; break;
    case aboTop: data_.rc.bottom = data_.rc.top + bh; break;
  }
  // Held back during a drag; WM_LBUTTONUP sends it once for the final place.
  if (registered_ && fixWithShell && !dragging_) SHAppBarMessage(ABM_SETPOS, &data_);
  SetBounds(data_.rc.left, data_.rc.top, data_.rc.right - data_.rc.left, data_.rc.bottom - data_.rc.top);
  LineUp();
  if (bar_->GetActive() && registered_) Show();
}

// Only the first control is centred across the bar; the others share its line. For a 22 high
// button on a bar 32 high, y is (32 - 22) / 2 - 3 = 2. Along the bar the first control starts at
// 0, and after a 23 wide one with spacing 2 the next starts at 25.
void TQZAppBarForm::LineUp() {
  int n = GetControlCount();
  if (n == 0) return;
  bool horizontal = bar_->GetOrientation() == aboTop || bar_->GetOrientation() == aboBottom;
  TControl* first = GetControls(0);
  int x = 0, y = 0;
  // Division truncating toward zero, as the integer division does.
  if (horizontal)
    y = (GetHeight() - first->GetHeight()) / 2 - 3;
  else
    x = (GetWidth() - first->GetWidth()) / 2 - 3;
  for (int i = 0; i < n; ++i) {
    TControl* c = GetControls(i);
    // x and y go in by reference and are the running position, so a change made by the handler
    // also shifts the controls that follow.
    if (bar_->OnSpaceControl) bar_->OnSpaceControl(bar_, c, x, y);
    c->SetLeft(x);
    c->SetTop(y);
    if (horizontal)
      x += c->GetWidth() + bar_->GetSpacing();
    else
      y += c->GetHeight() + bar_->GetSpacing();
  }
}

void TQZAppBarForm::ZOrder(bool topmost) {
  SetWindowPos(GetHandle(), topmost ? HWND_TOPMOST : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TQZAppBarForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_ACTIVATE:
    case WM_WINDOWPOSCHANGED:
      // Leaves with break, so the form still handles the message itself.
      if (registered_) SHAppBarMessage(ABM_ACTIVATE, &data_);
      break;
    case WM_GETMINMAXINFO: {
      // The base fills in its limits first. Equal minimum and maximum then pin the size, so the
      // sizing frame cannot change the bar's thickness.
      TForm::WndProc(message);
      if (registered_) {
        auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
        POINT size{data_.rc.right - data_.rc.left, data_.rc.bottom - data_.rc.top};
        info->ptMinTrackSize = size;
        info->ptMaxTrackSize = size;
      }
      return;
    }
    case WM_APPBAR_CALLBACK: {
      bool onTop = (SHAppBarMessage(ABM_GETSTATE, &data_) & ABS_ALWAYSONTOP) != 0;
      switch (UINT(message.WParam)) {
        case ABN_STATECHANGE: ZOrder(onTop); break;
        // Something else at the screen edges has moved, so the place is negotiated again from the
        // start.
        case ABN_POSCHANGED: Reposition(); break;
        case ABN_FULLSCREENAPP: ZOrder(onTop || message.LParam != 0); break;
        default: break;
      }
      return;
    }
    case WM_LBUTTONDOWN:
      // A press on one of the bar's graphic controls (the speed buttons) is the control's.
      if (ControlAtPos(TPoint(short(LOWORD(message.LParam)), short(HIWORD(message.LParam))), false)) break;
      dragging_ = true;
      // The capture keeps mouse moves coming after the pointer has left the narrow window on its
      // way to another edge.
      SetCapture(GetHandle());
      return;
    case WM_MOUSEMOVE:
      if (dragging_) {
        // A move without the left button means the release never arrived here, so the drag ends
        // now.
        if (!(message.WParam & MK_LBUTTON)) {
          dragging_ = false;
          ReleaseCapture();
          return;
        }
        POINT p;
        // The message holds client coordinates, but the edge test needs screen coordinates.
        GetCursorPos(&p);
        int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        int bw = bar_->GetBarWidth(), bh = bar_->GetBarHeight();
        // Away from the edges the present one is kept. At 1920x1080 with both sizes 32, x up to 64
        // means left and from 1856 right; then y up to 64 means top and from 1016 bottom. The
        // sides are tested first, so a corner goes to left or right.
        TAppBarOrientation o = bar_->GetOrientation();
        if (p.x <= 2 * bw)
          o = aboLeft;
        else if (p.x >= w - 2 * bw)
          o = aboRight;
        else if (p.y <= 2 * bh)
          o = aboTop;
        else if (p.y >= h - 2 * bh)
          o = aboBottom;
        bar_->ChangeOrientation(o, false);
        return;
      }
      break;
    case WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = false;
        // data_ still holds the rectangle of the last Reposition, which is now made final.
        if (registered_) SHAppBarMessage(ABM_SETPOS, &data_);
        ReleaseCapture();
        return;
      }
      break;
    case WM_RBUTTONDOWN:
      // A release counts only if the press happened on the bar too.
      rightPressed_ = true;
      return;
    case WM_RBUTTONUP:
      if (rightPressed_) {
        rightPressed_ = false;
        if (clickTimer_) {
          KillTimer(GetHandle(), kClickTimer);
          clickTimer_ = false;
        } else {
          // A single click is reported only when the double click time has run out, because a
          // second click may still turn it into a double one.
          SetTimer(GetHandle(), kClickTimer, GetDoubleClickTime(), nullptr);
          clickTimer_ = true;
          // Kept for the menu, which opens later, when the pointer may have moved on.
          clickPos_ = GetMessagePos();
        }
      }
      return;
    case WM_RBUTTONDBLCLK:
      if (clickTimer_) KillTimer(GetHandle(), kClickTimer);
      clickTimer_ = false;
      // The release that ends a double click then finds no press and starts no new timer.
      rightPressed_ = false;
      if (bar_->OnRightDblClick) bar_->OnRightDblClick(bar_);
      return;
    case WM_TIMER:
      if (message.WParam == kClickTimer && clickTimer_) {
        // Windows timers repeat, so it is stopped before the handlers run.
        KillTimer(GetHandle(), kClickTimer);
        clickTimer_ = false;
        if (bar_->OnRightClick) bar_->OnRightClick(bar_);
        // The casts to short keep the sign: on a monitor left of the main one, 0xFFF6 must be read
        // as -10.
        if (bar_->GetPopupMenu()) bar_->GetPopupMenu()->Popup(short(LOWORD(clickPos_)), short(HIWORD(clickPos_)));
        return;
      }
      break;
    case WM_PAINT:
      // The form paints first, so the handler draws on top.
      TForm::WndProc(message);
      if (bar_->OnAppBarPaint) bar_->OnAppBarPaint(bar_, GetCanvas());
      return;
    default:
      break;
  }
  TForm::WndProc(message);
}

// ---- TQZAppBar ------------------------------------------------------------------------------

TQZAppBar::TQZAppBar(TComponent* owner) : TComponent(owner) {
  // Menu and window both have this component as owner and are freed with it.
  popupMenu_ = new TPopupMenu(this);
  form_ = new TQZAppBarForm(this, this);
}

TQZAppBar::~TQZAppBar() {
  // The owned window still exists here; the base destructor frees it afterwards.
  if (form_) form_->Unregister();
}

// A cast would not do, because the numbering differs: aboBottom is 0, which the shell reads as
// left.
UINT TQZAppBar::Edge(TAppBarOrientation orientation) {
  switch (orientation) {
    case aboBottom: return ABE_BOTTOM;
    case aboLeft: return ABE_LEFT;
    case aboRight: return ABE_RIGHT;
    case aboTop: return ABE_TOP;
  }
  return ABE_BOTTOM;
}

void TQZAppBar::ChangeOrientation(TAppBarOrientation value, bool fixWithShell) {
  if (orientation_ == value) return;
  // Stored before Reposition, which reads it back through the bar. The event fires on a real
  // change even while the bar is inactive.
  orientation_ = value;
  if (active_) form_->Reposition(fixWithShell);
  if (OnOrientationChange) OnOrientationChange(this);
}

void TQZAppBar::SetOrientation(TAppBarOrientation value) { ChangeOrientation(value, true); }

void TQZAppBar::SetActive(bool value) {
  if (active_ == value) return;
  // Set before Register, because Reposition shows the window only when the bar is active.
  active_ = value;
  if (value)
    form_->Register();
  else
    form_->Unregister();
  // After Unregister this makes no shell call and only updates the hidden window's bounds and
  // controls.
  form_->Reposition();
}

void TQZAppBar::SetSpacing(SmallInt value) {
  if (spacing_ == value) return;
  spacing_ = value;
  // Spacing does not alter the bar's rectangle, so the shell need not be asked.
  form_->LineUp();
}

void TQZAppBar::SetBarHeight(SmallInt value) {
  if (barHeight_ == value) return;
  barHeight_ = value;
  // While inactive the value is only kept; the next activation reads it.
  if (active_) form_->Reposition();
}

void TQZAppBar::SetBarWidth(SmallInt value) {
  if (barWidth_ == value) return;
  barWidth_ = value;
  if (active_) form_->Reposition();
}

void TQZAppBar::AddControl(TControl* control) {
  if (!control) return;
  // Leaves its old owner before the bar window takes it over, so that two owners never free the
  // same control.
  if (TComponent* owner = control->GetOwner()) owner->RemoveComponent(control);
  control->SetParent(form_);
  form_->InsertComponent(control);
  form_->LineUp();
}
