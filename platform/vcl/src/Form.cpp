// TCustomForm and TForm: a top-level window with a border style, the active control and the
// focus path (CM_ENTER / CM_EXIT), keyboard navigation, showing (also modally), closing.
#include "CanvasPaint.h"
#include "Internal.h"

#include <classes/Filer.h>
#include <classes/Published.h>
#include <classes/Streaming.h>
#include <gdi/Gdi.h>
#include <gdi/Graphics.h>
#include <rtl/Format.h>
#include <rtl/MessagePump.h>
#include <vcl/Forms.h>
#include <win/Windows.h>

#include <algorithm>

// Runs a top-level window from creation to release. Streaming fills the properties, CreateParams
// turns them into window styles, and CMShowingChanged puts the window on screen. Activation leads
// through SetWindowFocus to the system focus, while SetFocusedControl moves the focus path and
// sends the enter and exit messages. Close asks CloseQuery and DoClose what to do; a modal form
// only records a result there, and the ShowModal loop does the asking through CloseModal. The
// focused form, the active control and the recent-form order live in the global Screen, so focus
// code must keep form and Screen in step.
IMPLEMENT_CLASS(TCustomForm) {}

// Where a default is given for a property that the TCustomForm constructor also assigns (Color as
// clBtnFace, ParentFont as false), the two agree. Change them together, or a new form no longer
// starts with the value published as its default.
IMPLEMENT_CLASS(TForm) {
  Published<&TForm::GetActiveControl, &TForm::SetActiveControl>("ActiveControl");
  Published<&TForm::GetBorderIcons, &TForm::SetBorderIcons>("BorderIcons", TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  Published<&TForm::GetBorderStyle, &TForm::SetBorderStyle>("BorderStyle", bsSizeable);
  Published<&TForm::GetCaption, &TForm::SetCaption>("Caption").Type(TypeInfo_TCaption());
  Published<&TForm::GetClientHeight, &TForm::SetClientHeight>("ClientHeight").Stored(false);
  Published<&TForm::GetClientWidth, &TForm::SetClientWidth>("ClientWidth").Stored(false);
  Published<&TForm::GetColor, &TForm::SetColor>("Color", clBtnFace).Type(TypeInfo_TColor());
  Published<&TForm::GetCtl3D, &TForm::SetCtl3D>("Ctl3D", true);
  Published<&TForm::GetFont, &TForm::SetFont>("Font");
  Published<&TForm::GetFormStyle, &TForm::SetFormStyle>("FormStyle", fsNormal);
  Published<&TForm::GetIcon, &TForm::SetIcon>("Icon");
  Published<&TForm::GetKeyPreview, &TForm::SetKeyPreview>("KeyPreview", false);
  Published<&TForm::GetParentFont, &TForm::SetParentFont>("ParentFont", false);
  Published<&TForm::GetPixelsPerInch, &TForm::SetPixelsPerInch>("PixelsPerInch");
  Published<&TForm::GetPosition, &TForm::SetPosition>("Position", poDesigned);
  Published<&TForm::GetScaled, &TForm::SetScaled>("Scaled", true);
  Published<&TForm::GetTextHeight, &TForm::SetTextHeight>("TextHeight");
  Published<&TForm::GetWindowState, &TForm::SetWindowState>("WindowState", wsNormal);
  Published<&TForm::GetMinWidth, &TForm::SetMinWidth>("MinWidth", 0);
  Published<&TForm::GetMinHeight, &TForm::SetMinHeight>("MinHeight", 0);
  Published<&TForm::GetMaxWidth, &TForm::SetMaxWidth>("MaxWidth", 0);
  Published<&TForm::GetMaxHeight, &TForm::SetMaxHeight>("MaxHeight", 0);
  Published<&TForm::OnActivate>("OnActivate");
  Published<&TForm::OnClick>("OnClick");
  Published<&TForm::OnClose>("OnClose");
  Published<&TForm::OnCloseQuery>("OnCloseQuery");
  Published<&TForm::OnCreate>("OnCreate");
  Published<&TForm::OnDblClick>("OnDblClick");
  Published<&TForm::OnDestroy>("OnDestroy");
  Published<&TForm::OnDeactivate>("OnDeactivate");
  Published<&TForm::OnDragDrop>("OnDragDrop");
  Published<&TForm::OnDragOver>("OnDragOver");
  Published<&TForm::OnHide>("OnHide");
  Published<&TForm::OnKeyDown>("OnKeyDown");
  Published<&TForm::OnKeyPress>("OnKeyPress");
  Published<&TForm::OnKeyUp>("OnKeyUp");
  Published<&TForm::OnMouseDown>("OnMouseDown");
  Published<&TForm::OnMouseMove>("OnMouseMove");
  Published<&TForm::OnMouseUp>("OnMouseUp");
  Published<&TForm::OnPaint>("OnPaint");
  Published<&TForm::OnResize>("OnResize");
  Published<&TForm::OnShow>("OnShow");
}

using namespace vcl::detail;

BEGIN_MESSAGE_MAP(TCustomForm)
  MESSAGE_HANDLER(WM_ACTIVATE, TMessage, WMActivate)
  MESSAGE_HANDLER(WM_CLOSE, TMessage, WMClose)
  MESSAGE_HANDLER(WM_DESTROY, TMessage, WMDestroy)
  MESSAGE_HANDLER(WM_GETMINMAXINFO, TMessage, WMGetMinMaxInfo)
  MESSAGE_HANDLER(WM_HELP, TMessage, WMHelp)
  MESSAGE_HANDLER(WM_NEXTDLGCTL, TMessage, WMNextDlgCtl)
  MESSAGE_HANDLER(WM_SYSCOMMAND, TMessage, WMSysCommand)
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
  MESSAGE_HANDLER(WM_ERASEBKGND, TWMEraseBkgnd, WMEraseBkgnd)
  MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
  MESSAGE_HANDLER(WM_QUERYENDSESSION, TMessage, WMQueryEndSession)
  MESSAGE_HANDLER(CM_ACTIVATE, TMessage, CMActivate)
  MESSAGE_HANDLER(CM_DEACTIVATE, TMessage, CMDeactivate)
  MESSAGE_HANDLER(CM_DIALOGKEY, TWMKey, CMDialogKey)
  MESSAGE_HANDLER(CM_SHOWINGCHANGED, TMessage, CMShowingChanged)
  MESSAGE_HANDLER(CM_RELEASE, TMessage, CMRelease)
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  MESSAGE_HANDLER(CM_ICONCHANGED, TMessage, CMIconChanged)
  MESSAGE_HANDLER(CM_APPSYSCOMMAND, TMessage, CMAppSysCommand)
END_MESSAGE_MAP

bool SendFocusMessage(HWND window, UINT msg) {
  // The result tells whether the focus stayed put while the message was handled. SetFocusedControl
  // raises focusCount_ on each focus change, so a different count afterwards means a handler moved
  // the focus and the caller must give up its own, now outdated, change. A window without a form
  // counts as undisturbed.
  TWinControl* c = FindControl(window);
  TCustomForm* form = c ? GetParentForm(c) : nullptr;
  int before = form ? form->focusCount_ : 0;
  SendMessage(window, msg, 0, 0);
  return !form || form->focusCount_ == before;
}

// ---- Construction ---------------------------------------------------------------------------
TCustomForm::TCustomForm(TComponent* owner)
    : TScrollingWinControl(owner), icon_(new TIcon), canvas_(new TControlCanvas) {
  // The fields are set directly here, not through the setters, as there is no window yet to update
  // or re-create.
  controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  left_ = 0;
  top_ = 0;
  width_ = 320;
  height_ = 240;
  visible_ = false;
  parentColor_ = false;
  parentFont_ = false;
  parentCtl3D_ = false;
  color_ = clBtnFace;
  brush_->SetColor(color_);
  // Without a Screen the form assumes 96 pixels per inch. A value streamed later replaces this
  // one, and Loaded compares it with the screen to decide whether to scale.
  pixelsPerInch_ = Screen ? Screen->GetPixelsPerInch() : 96;
  font_->SetPixelsPerInch(pixelsPerInch_);
  icon_->OnChange = TNotifyEvent(this, &TCustomForm::IconChanged);
  canvas_->SetControl(this);
  if (Screen) Screen->AddForm(this);
}

// OnDestroy runs here, before the delete, so the handler still sees the complete derived form.
// destroyFired_ is set first, which keeps the destructor from firing the event again. An exception
// in the handler is reported and the deletion goes on.
void TCustomForm::Free() {
  if (!destroyFired_) {
    destroyFired_ = true;
    Destroying();
    if (created_) {
      try {
        DoDestroy();
      } catch (...) {
        if (Application) Application->HandleException(this);
      }
    }
  }
  delete this;
}

TCustomForm::~TCustomForm() {
  if (!GetComponentState().Contains(csDestroying)) Destroying();
  // This covers a form deleted without Free(). The derived part of the object is already destroyed
  // at this point, so a handler that belongs to the form itself is not called; only a handler on
  // another object still runs.
  if (created_ && !destroyFired_ && OnDestroy && OnDestroy.GetData() != this) {
    destroyFired_ = true;
    try {
      DoDestroy();
    } catch (...) {
      if (Application) Application->HandleException(this);
    }
  }
  if (Application && Application->mainForm_ == this) Application->mainForm_ = nullptr;
  if (Screen) Screen->RemoveForm(this);
  // The window and the children go first, while the form is still whole.
  DestroyHandle();
  // Takes the last child each time and detaches it before deleting it, so the list shrinks from
  // its end and no index has to be corrected.
  while (GetControlCount() > 0) {
    TControl* c = GetControls(GetControlCount() - 1);
    Remove(c);
    delete c;
  }
  delete canvas_;
  delete icon_;
}

// Loads the form's resource and fires OnCreate. loadedClass_ remembers the class reached so far: a
// second call for the same class returns at once, and a call for a further derived class reads
// only from the remembered class on. created_ keeps OnCreate to a single run over all the calls.
void TCustomForm::InitForm() {
  TClass cls = ClassType();
  if (loadedClass_ == cls) return;
  TClass root = loadedClass_ ? loadedClass_ : TForm::StaticClass();
  // A plain TForm or TCustomForm has no resource of its own, so nothing is read for it and it goes
  // straight on to OnCreate.
  if (cls != TForm::StaticClass() && cls != TCustomForm::StaticClass()) {
    formState_.Include(fsCreating);
    bool found = false;
    try {
      found = InitInheritedComponent(this, root);
    } catch (...) {
      formState_.Exclude(fsCreating);
      throw;
    }
    formState_.Exclude(fsCreating);
    // A missing resource is an error only if no earlier class was loaded; a derived class that
    // adds no resource is accepted.
    if (!found && !loadedClass_) throw EResNotFound(Format("Resource %s not found", {ClassName()}));
  }
  loadedClass_ = cls;
  if (!created_) {
    created_ = true;
    DoCreate();
  }
}

void TCustomForm::ReadState(TReader* reader) {
  // Alignment is held off while the children are read, as their bounds and the form's size are
  // still incomplete. Each DisableAlign needs its EnableAlign, so the failure path undoes both
  // steps before it throws on.
  DisableAlign();
  try {
    controlState_.Include(csReadingState);
    TScrollingWinControl::ReadState(reader);
  } catch (...) {
    controlState_.Exclude(csReadingState);
    EnableAlign();
    throw;
  }
  controlState_.Exclude(csReadingState);
  EnableAlign();
}

void TCustomForm::Loaded() {
  TScrollingWinControl::Loaded();
  // The border style is known now: the client size read from the stream gives the size.
  if (pendingClientWidth_ >= 0) TControl::SetClientWidth(pendingClientWidth_);
  // The calls name TControl so that they set the size directly and bypass this class's setters,
  // which may only store the value. Both fields then return to -1, which stands for nothing
  // pending.
  if (pendingClientHeight_ >= 0) TControl::SetClientHeight(pendingClientHeight_);
  pendingClientWidth_ = pendingClientHeight_ = -1;
  // A form designed at another density is scaled once. Designed at 96 and shown at 144, it calls
  // ScaleBy(144, 96), a factor of 1.5. Storing the new density afterwards stops a later Loaded
  // from scaling it again.
  if (scaled_ && Screen && pixelsPerInch_ > 0 && pixelsPerInch_ != Screen->GetPixelsPerInch()) {
    int designed = pixelsPerInch_;
    int now = Screen->GetPixelsPerInch();
    ScaleBy(now, designed);
    font_->SetPixelsPerInch(now);
    pixelsPerInch_ = now;
  }
}

// Before the window exists, the client size is worked out from the styles the window would get.
// AdjustWindowRectEx on an empty rectangle returns just the frame: with {-8, -31, 8, 8} it takes
// 16 by 39, so a 320 by 240 form has a client area of 304 by 201. A form smaller than its frame
// gives 0, not a negative size.
TRect TCustomForm::GetClientRect() {
  if (handle_ || parent_ || parentWindow_) return TScrollingWinControl::GetClientRect();
  TCreateParams params;
  CreateParams(params);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, params.Style, FALSE, params.ExStyle);
  return TRect{0, 0, std::max(0, width_ - (frame.right - frame.left)), std::max(0, height_ - (frame.bottom - frame.top))};
}

void TCustomForm::SetClientWidth(int value) {
  // While the stream is read the border style may still change, and with it the frame that has to
  // be added to the client size. The value waits in pendingClientWidth_ until Loaded applies it.
  if (GetComponentState().Contains(csReading)) pendingClientWidth_ = value;
  else TControl::SetClientWidth(value);
}

void TCustomForm::SetClientHeight(int value) {
  if (GetComponentState().Contains(csReading)) pendingClientHeight_ = value;
  else TControl::SetClientHeight(value);
}

void TCustomForm::SetPixelsPerInch(int value) {
  // Zero and negative values are ignored, as the density is used as the divisor when Loaded scales
  // the form.
  if (value > 0) pixelsPerInch_ = value;
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TScrollingWinControl::Notification(component, operation);
  // Any component going away may be one the form points to. Clearing the pointers here keeps the
  // focus code from reaching a deleted control.
  if (operation == opRemove) {
    if (component == activeControl_) activeControl_ = nullptr;
    if (component == focusedControl_) focusedControl_ = nullptr;
    if (component == reinterpret_cast<TComponent*>(menu_)) menu_ = nullptr;
  }
}

void TCustomForm::GetChildren(TGetChildProc proc, TComponent* root) {
  TScrollingWinControl::GetChildren(proc, root);
  // The parent class passes on the child controls. Components that the form owns but that have no
  // parent would be missed, so they are added, and only when the form itself is the root being
  // walked.
  if (root == this)
    for (int i = 0; i < GetComponentCount(); ++i) {
      TComponent* c = GetComponents(i);
      if (!c->HasParent() || !c->GetParentComponent()) proc(c);
    }
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}
void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}
void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}
void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}
void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}
void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}
void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

// ---- The window -----------------------------------------------------------------------------
void TCustomForm::CreateParams(TCreateParams& params) {
  TScrollingWinControl::CreateParams(params);
  if (!parent_ && !parentWindow_) {
    // The application window becomes the owner of a top-level form, which Windows then keeps above
    // its owner and hides when the owner is minimised.
    params.WndParent = Application ? Application->GetHandle() : nullptr;
    params.Style &= ~DWORD(WS_CHILD | WS_GROUP | WS_TABSTOP);
  }
  // The class style is replaced as a whole, not extended. Without CS_DBLCLKS Windows would send
  // the form no double-click messages.
  params.WindowClass.style = CS_DBLCLKS;
  // A form placed inside another window stays a plain child: the position, border and caption
  // settings below apply to a top-level window only.
  if (parent_ || parentWindow_) return;
  if (position_ == poDefault || position_ == poDefaultPosOnly) {
    params.X = CW_USEDEFAULT;
    params.Y = CW_USEDEFAULT;
  }
  if (position_ == poDefault || position_ == poDefaultSizeOnly) {
    params.Width = CW_USEDEFAULT;
    params.Height = CW_USEDEFAULT;
  }
  // A working copy: the border style may strip icons below without changing the BorderIcons
  // property. With the icons system menu, minimise and maximise, bsDialog leaves only the system
  // menu, and bsNone leaves none.
  TBorderIcons icons = borderIcons_;
  switch (borderStyle_) {
    case bsNone: params.Style |= WS_POPUP; icons = {}; break;
    case bsSingle: params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      params.Style |= WS_POPUP | WS_CAPTION;
      params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      icons = icons * TBorderIcons{biSystemMenu, biHelp};
      break;
    case bsToolWindow:
      params.Style |= WS_CAPTION;
      params.ExStyle |= WS_EX_TOOLWINDOW;
      icons = icons * TBorderIcons{biSystemMenu};
      break;
    case bsSizeToolWin:
      params.Style |= WS_CAPTION | WS_THICKFRAME;
      params.ExStyle |= WS_EX_TOOLWINDOW;
      icons = icons * TBorderIcons{biSystemMenu};
      break;
  }
  if (formStyle_ == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
  if (formStyle_ == fsMDIChild) params.ExStyle |= WS_EX_MDICHILD;
  // Windows shows the minimise and maximise boxes only together with the system menu, so they
  // depend on it. The help button cannot be combined with either box, so it is added only when
  // both are absent.
  if (icons.Contains(biSystemMenu)) {
    params.Style |= WS_SYSMENU;
    if (icons.Contains(biMinimize)) params.Style |= WS_MINIMIZEBOX;
    if (icons.Contains(biMaximize)) params.Style |= WS_MAXIMIZEBOX;
    if (icons.Contains(biHelp) && !(icons.Contains(biMinimize) || icons.Contains(biMaximize)))
      params.ExStyle |= WS_EX_CONTEXTHELP;
  } else if (icons.Contains(biHelp) && borderStyle_ == bsDialog) {
    params.ExStyle |= WS_EX_CONTEXTHELP;  // the help button alone on the dialog's caption
  }
  if (windowState_ == wsMinimized) params.Style |= WS_MINIMIZE;
  else if (windowState_ == wsMaximized) params.Style |= WS_MAXIMIZE;
}

void TCustomForm::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  // A new window knows nothing of an icon set earlier, so it is sent again each time the window is
  // created.
  if (!icon_->Empty()) SendMessage(handle_, WM_SETICON, ICON_BIG, LPARAM(icon_->GetHandle()));
}

void TCustomForm::DestroyWnd() {
  active_ = false;
  TScrollingWinControl::DestroyWnd();
}

void TCustomForm::WMDestroy(TMessage& message) {
  active_ = false;
  // The window is going away on its own account; if Screen still named this form, the next focus
  // change would treat it as the form to deactivate.
  if (Screen && Screen->focusedForm_ == this) Screen->focusedForm_ = nullptr;
  DefaultHandler(message);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  // The border is part of the styles CreateParams builds, so a running form re-creates its window.
  // A form being designed only stores the value and keeps its window.
  if (!GetComponentState().Contains(csDesigning)) RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
  if (borderIcons_ == value) return;
  borderIcons_ = value;
  if (!GetComponentState().Contains(csDesigning)) RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle value) {
  if (formStyle_ == value) return;
  TFormStyle old = formStyle_;
  formStyle_ = value;
  if (handle_) {
    // Changing from fsNormal to fsStayOnTop, or back, only moves the existing window in or out of
    // the topmost group. Other changes, such as those to or from fsMDIChild, need a new window
    // because the styles are fixed at creation.
    if ((old == fsStayOnTop) != (value == fsStayOnTop) && old != fsMDIChild && value != fsMDIChild) {
      SetWindowPos(handle_, value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
      RecreateWnd();
    }
  }
}

void TCustomForm::SetWindowState(TWindowState value) {
  if (windowState_ == value) return;
  windowState_ = value;
  // A form that is not showing only keeps the value; CreateParams and CMShowingChanged apply it
  // later. The table is indexed by the state and must follow the order normal, minimised,
  // maximised.
  if (handle_ && showing_) {
    static const int commands[] = {SW_SHOWNORMAL, SW_MINIMIZE, SW_SHOWMAXIMIZED};
    ShowWindow(handle_, commands[value]);
  }
}

void TCustomForm::SetIcon(TIcon* value) { icon_->Assign(value); }

void TCustomForm::IconChanged(TObject*) { Perform(CM_ICONCHANGED, 0, 0); }

void TCustomForm::CMIconChanged(TMessage&) {
  // An empty icon sends a null handle, which removes the icon the window had.
  if (handle_) SendMessage(handle_, WM_SETICON, ICON_BIG, LPARAM(icon_->Empty() ? nullptr : icon_->GetHandle()));
}

void TCustomForm::SetMenu(TMainMenu* value) {
  menu_ = value;
  // Asks to be told when the menu is freed, so that Notification can clear menu_.
  if (value) FreeNotification(reinterpret_cast<TComponent*>(value));
  Perform(CM_MENUCHANGED, 0, 0);
}

void TCustomForm::CMTextChanged(TMessage&) {}

void TCustomForm::WMHelp(TMessage& message) {
  auto* info = reinterpret_cast<const HELPINFO*>(message.LParam);
  message.Result = 1;
  if (info && info->iContextType == HELPINFO_MENUITEM) {  // F1 on a highlighted menu item
    if (info->dwContextId && Application) Application->HelpContext(int(info->dwContextId));
    return;
  }
  if (!info || info->iContextType != HELPINFO_WINDOW) return;
  TControl* control = FindControl(static_cast<HWND>(info->hItemHandle));
  // The window may belong to no control, for example one made by other code; the form's own help
  // context then answers.
  if (!control) control = this;
  int context = 0;
  // Walks up the parents until one has a context that is not 0. With 0 on the button, 0 on its
  // panel and 500 on the form, the help opens at 500.
  for (TControl* c = control; c && !context; c = c->GetParent()) context = c->GetHelpContext();
  if (context && Application) Application->HelpContext(context);
}

void TCustomForm::WMGetMinMaxInfo(TMessage& message) {
  // The default handling goes first so that its values stand wherever the form sets no limit. A
  // limit of 0 means none, and only positive ones overwrite the structure.
  DefaultHandler(message);
  auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
  if (!info) return;
  if (minWidth_ > 0) info->ptMinTrackSize.x = minWidth_;
  if (minHeight_ > 0) info->ptMinTrackSize.y = minHeight_;
  if (maxWidth_ > 0) info->ptMaxTrackSize.x = maxWidth_;
  if (maxHeight_ > 0) info->ptMaxTrackSize.y = maxHeight_;
}

void TCustomForm::WMSize(TWMSize& message) {
  TScrollingWinControl::WMSize(message);
  // Must be read before the switch below overwrites windowState_, as the check at the end compares
  // the old state with the new one.
  const bool wasMinimized = windowState_ == wsMinimized;
  switch (message.SizeType()) {
    case SIZE_MINIMIZED: windowState_ = wsMinimized; break;
    case SIZE_MAXIMIZED: windowState_ = wsMaximized; break;
    case SIZE_RESTORED: windowState_ = wsNormal; break;
    default: break;
  }
  // A form activated while it was minimised could not give its controls the focus: restored,
  // its active control takes it.
  if (wasMinimized && windowState_ != wsMinimized && active_) SetWindowFocus();
}

void TCustomForm::WMEraseBkgnd(TWMEraseBkgnd& message) { TWinControl::WMEraseBkgnd(message); }

void TCustomForm::WMPaint(TWMPaint& message) {
  vcl::paint::AsCustomPaint(controlState_, [&] { TWinControl::WMPaint(message); });
}

void TCustomForm::PaintWindow(HDC dc) {
  vcl::paint::OnDC(canvas_, dc, [this] { Paint(); });
}

// ---- Showing --------------------------------------------------------------------------------
void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
  if (handle_) SetForegroundWindow(handle_);
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::CMShowingChanged(TMessage&) {
  // A form embedded in another window shows and hides like any other control, without OnShow,
  // OnHide or placement.
  if (parent_ || parentWindow_) {
    TMessage m;
    TWinControl::CMShowingChanged(m);
    return;
  }
  if (showing_) {
    // fsShowing marks the time in which OnShow runs. An exception from the handler is reported and
    // the form still appears.
    formState_.Include(fsShowing);
    try {
      DoShow();
    } catch (...) {
      formState_.Exclude(fsShowing);
      if (Application) Application->HandleException(this);
    }
    formState_.Exclude(fsShowing);
    // Centring comes after OnShow, so a size set in the handler is counted. In a work area from 0
    // to 1920 a form 320 wide goes to x = 800; one 2000 wide would come to -40 and is moved to the
    // left edge instead, which keeps the caption's start in view.
    if (position_ == poScreenCenter && !parent_) {
      RECT work{};
      SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
      int x = work.left + ((work.right - work.left) - width_) / 2;
      int y = work.top + ((work.bottom - work.top) - height_) / 2;
      if (x < work.left) x = work.left;
      if (y < work.top) y = work.top;
      SetWindowPos(handle_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    static const int commands[] = {SW_SHOWNORMAL, SW_SHOWMINNOACTIVE, SW_SHOWMAXIMIZED};
    ShowWindow(handle_, commands[windowState_]);
    if (formStyle_ == fsStayOnTop)
      SetWindowPos(handle_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    try {
      // A form being destroyed is hidden without OnHide.
      if (!GetComponentState().Contains(csDestroying)) DoHide();
    } catch (...) {
      if (Application) Application->HandleException(this);
    }
    if (Screen && Screen->focusedForm_ == this) {
      Screen->focusedForm_ = nullptr;
    }
    ShowWindow(handle_, SW_HIDE);
    active_ = false;
  }
}

int TCustomForm::ShowModal() {
  // The form must be hidden, enabled, not already modal and no MDI child. The check comes before
  // any state is changed, so a refused call leaves nothing to restore.
  if (visible_ || !enabled_ || formState_.Contains(fsModal) || formStyle_ == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  // A mouse capture held by another window, such as a drag in progress, would keep taking the
  // mouse messages meant for the dialog.
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  formState_.Include(fsModal);
  HWND activeWindow = GetActiveWindow();
  int saveFocusCount = focusCount_;
  TCustomForm* saveFocusedForm = Screen ? Screen->focusedForm_ : nullptr;
  if (Screen) Screen->focusedForm_ = this;
  TCursor saveCursor = Screen ? Screen->GetCursor() : crDefault;
  if (Screen) Screen->SetCursor(crDefault);
  HandleNeeded();
  win::ModalToken* token = win::BeginModal(handle_);
  int result = mrNone;
  // Puts back what the modal run changed. It runs on the normal and on the failing path, so
  // anything added to the setup above needs its counterpart here.
  auto restore = [&] {
    win::EndModal(token);
    if (Screen) {
      Screen->focusedForm_ = saveFocusedForm;
      Screen->SetCursor(saveCursor);
    }
    if (activeWindow && IsWindow(activeWindow)) SetActiveWindow(activeWindow);
    focusCount_ = saveFocusCount;
    formState_.Exclude(fsModal);
  };
  try {
    Show();
    try {
      // Screen->focusedForm_ already names this form, so SetFocusedControl sees no change of form
      // and sends no CM_ACTIVATE. It is sent by hand so that OnActivate runs.
      SendMessage(handle_, CM_ACTIVATE, 0, 0);
      // Reset after showing and activating, so a result set in either handler does not end the
      // loop.
      modalResult_ = mrNone;
      do {
        Application->HandleModalMessage(this);
        // When the program is ending the loop stops with mrCancel, without asking CloseModal, so
        // OnCloseQuery cannot hold the program up. Otherwise CloseModal may refuse by setting the
        // result back to mrNone, and the loop goes on.
        if (Application->GetTerminated()) modalResult_ = mrCancel;
        else if (modalResult_ != mrNone) CloseModal();
      } while (modalResult_ == mrNone);
      result = modalResult_;
      if (handle_) SendMessage(handle_, CM_DEACTIVATE, 0, 0);
      // If another window has become active meanwhile, the earlier one is not activated again, so
      // the user's choice stands.
      if (GetActiveWindow() != handle_) activeWindow = nullptr;
    } catch (...) {
      Hide();
      throw;
    }
    Hide();
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return result;
}

// Decides whether a modal result may end the loop in ShowModal. A refusal from CloseQuery, caNone
// from OnClose or an exception sets the result back to mrNone, which keeps the dialog open. For
// caFree the release is only posted, and the result stands.
void TCustomForm::CloseModal() {
  try {
    TCloseAction action = caNone;
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
    switch (action) {
      case caNone: modalResult_ = mrNone; break;
      case caFree: Release(); break;
      default: break;
    }
  } catch (...) {
    modalResult_ = mrNone;
    if (Application) Application->HandleException(this);
  }
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

// A form that closes ends the long runs (rtl/MessagePump.h) of itself and of the components
// it owns: their buttons and windows go away with it.
void TCustomForm::EndOwnRuns() {
  EndRuns([this](TObject* o) {
    // Follows the owners upwards from the run's object, so components owned indirectly count as
    // well. An object that is no component gives null at once and is left running.
    for (auto* c = dynamic_cast<TComponent*>(o); c; c = c->GetOwner())
      if (c == this) return true;
    return false;
  });
}

void TCustomForm::Close() {
  // A modal form is not closed here: the result makes the loop in ShowModal call CloseModal, which
  // does the asking. Asking here too would run OnCloseQuery and OnClose twice.
  if (formState_.Contains(fsModal)) {
    modalResult_ = mrCancel;
    EndOwnRuns();
    return;
  }
  if (!CloseQuery()) return;
  // The proposed action, which OnClose may change. An MDI child is minimised if it has the
  // minimise icon and otherwise stays open; other forms are hidden.
  TCloseAction action = formStyle_ == fsMDIChild ? (borderIcons_.Contains(biMinimize) ? caMinimize : caNone) : caHide;
  DoClose(action);
  if (action == caNone) return;
  EndOwnRuns();
  // Closing the main form ends the program whatever the action is, except caNone, which has
  // already returned above.
  if (Application && Application->GetMainForm() == this) Application->Terminate();
  else if (action == caHide) Hide();
  else if (action == caMinimize) SetWindowState(wsMinimized);
  else Release();
}

void TCustomForm::Release() {
  // Posted, not carried out at once, so that an event handler of the form or its controls can call
  // this and still return into a living object.
  PostMessage(GetHandle(), CM_RELEASE, 0, 0);
}

// A release that arrives while a long run lets messages run (the run's own Close button)
// waits until the last run has returned: the run still works with the form's components.
void TCustomForm::CMRelease(TMessage&) {
  if (AnyRunActive()) {
    EndOwnRuns();
    HWND handle = GetHandle();
    // Captures the window handle and not the form, which may be gone by the time the runs have
    // ended; IsWindow then drops the request.
    AfterRuns([handle] {
      if (IsWindow(handle)) PostMessage(handle, CM_RELEASE, 0, 0);
    });
    return;
  }
  Free();
}

// The message does not go on to the default handling, which would destroy the window even when the
// close was refused.
void TCustomForm::WMClose(TMessage&) { Close(); }

// A result of 0 tells Windows that the form objects to the session ending.
void TCustomForm::WMQueryEndSession(TMessage& message) { message.Result = CloseQuery() ? 1 : 0; }

void TCustomForm::WMSysCommand(TMessage& message) {
  // The main form's minimise and its restore from the minimised state are the program's, so
  // the application's OnMinimize and OnRestore hear of them whoever asked (the form's own
  // buttons, the taskbar, the window manager).
  const bool isMain = Application && Application->GetMainForm() == this;
  // Windows uses the low four bits of the command for itself, so they are masked out before
  // comparing: 0xF022 becomes 0xF020, which is SC_MINIMIZE.
  if ((message.WParam & 0xFFF0) == SC_MINIMIZE && isMain) {
    Application->Minimize();
    return;
  }
  if ((message.WParam & 0xFFF0) == SC_RESTORE && isMain && HandleAllocated() && IsIconic(GetHandle())) {
    Application->Restore();
    return;
  }
  DefaultHandler(message);
}

void TCustomForm::CMAppSysCommand(TMessage& message) { message.Result = 0; }

// ---- Activation and focus -------------------------------------------------------------------
void TCustomForm::WMActivate(TMessage& message) {
  DefaultHandler(message);
  // Only the low word holds the activation state; the high word tells whether the window is
  // minimised.
  if (formStyle_ != fsMDIForm) SetActive(LOWORD(message.WParam) != WA_INACTIVE);
}

void TCustomForm::SetActive(bool value) {
  active_ = value;
  if (value) {
    // A form activated for the first time without an active control picks the first one in tab
    // order. A designed form does not, as that would alter its stored ActiveControl.
    if (!activeControl_ && !GetComponentState().Contains(csDesigning))
      activeControl_ = FindNextControl(nullptr, true, true, false);
    SetWindowFocus();
  }
}

void TCustomForm::CMActivate(TMessage&) { Activate(); }
void TCustomForm::CMDeactivate(TMessage&) { Deactivate(); }

void TCustomForm::SetWindowFocus() {
  // A designed form keeps the focus itself: its ActiveControl is a stored value, not a control
  // to type into.
  const bool designing = GetComponentState().Contains(csDesigning);
  HWND focus = activeControl_ && !designing ? activeControl_->GetHandle() : GetHandle();
  if (focus) {
    ::SetFocus(focus);
    // Setting the focus runs handlers that may move it elsewhere, so the control is told only if
    // it really holds the focus now.
    if (activeControl_ && !designing && ::GetFocus() == focus) activeControl_->Perform(CM_UIACTIVATE, 0, 0);
  }
}

void TCustomForm::SetFocus() {
  if (active_) return;
  if (!(visible_ && enabled_)) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  SetWindowFocus();
}

namespace {
// The control and every parent up to the form are visible and enabled: it takes the focus once
// its form is shown.
bool FocusableOnceShown(TWinControl* control, TCustomForm* form) {
  // The walk stops at the form, whose own hidden state is thus not counted. Reaching null means
  // the control is not on this form, and that counts as not focusable.
  for (TWinControl* c = control; c != form; c = c->GetParent())
    if (!c || !c->GetVisible() || !c->GetEnabled()) return false;
  return true;
}
}  // namespace

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (activeControl_ == control) return;
  // A form being read or designed only records the control (a designed form is never shown as
  // such); at run time the form focuses it when it is shown. A hidden form takes any control
  // that can be focused once it is shown.
  const bool recordOnly = GetComponentState().Contains(csLoading) || GetComponentState().Contains(csDesigning);
  if (!(control == nullptr ||
        (control != this && GetParentForm(control) == this &&
         (recordOnly || control->CanFocus() || (!GetVisible() && FocusableOnceShown(control, this))))))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  activeControl_ = control;
  if (!recordOnly) {
    // Only an active form moves the system focus at once; otherwise the control is kept until
    // SetActive gives it the focus.
    if (active_) SetWindowFocus();
    if (Screen && Screen->activeCustomForm_ == this) {
      Screen->activeControl_ = control;
      if (Screen->OnActiveControlChange) Screen->OnActiveControlChange(Screen);
    }
  }
}

void TCustomForm::FocusControl(TWinControl* control) {
  // Read first, because an active form has already moved the focus inside SetActiveControl, and
  // SetFocus is needed only for a form that was not active.
  bool wasActive = active_;
  SetActiveControl(control);
  if (!wasActive) SetFocus();
}

void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
  // The focus path is cut back to the parent of the control being removed, so the next walk in
  // SetFocusedControl does not send CM_EXIT to it.
  if (removing && control->ContainsControl(focusedControl_)) focusedControl_ = control->GetParent();
  if (control->ContainsControl(activeControl_)) SetActiveControl(nullptr);
}

// Makes a control the focused one and tells everything on the way. Moving from Edit1 on Panel1 to
// Edit2 on Panel2 sends CM_EXIT to Edit1 and Panel1, then CM_ENTER to Panel2 and Edit2. Handlers
// may move the focus again; focusCount_ reveals this, and the outer call then stops with false
// because the newer change has taken over.
bool TCustomForm::SetFocusedControl(TWinControl* control) {
  // A form going away hands out no more focus notifications.
  if (GetComponentState().Contains(csDestroying)) return false;
  ++focusCount_;
  // The form window itself taking the focus (as it is activated again after a modal dialog)
  // keeps the control to hand the focus back to.
  if (control != this) activeControl_ = control;
  if (Screen) {
    Screen->activeControl_ = control;
    Screen->activeCustomForm_ = this;
    // Moves this form to the front, so the list runs from the most recently focused form to the
    // oldest.
    auto& list = Screen->customForms_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.insert(list.begin(), this);
  }
  // The mark stops a nested call for the same control. It has to be cleared on each way out, or
  // the control could not go through the notifications again.
  if (control->controlState_.Contains(csFocusing)) return false;
  control->controlState_.Include(csFocusing);
  try {
    if (Screen && Screen->focusedForm_ != this) {
      if (TCustomForm* old = Screen->focusedForm_) {
        // Cleared before the old form hears of it, so a focus change made in its OnDeactivate does
        // not deactivate it a second time.
        Screen->focusedForm_ = nullptr;
        if (old->handle_ && !SendFocusMessage(old->handle_, CM_DEACTIVATE)) {
          control->controlState_.Exclude(csFocusing);
          return false;
        }
      }
      Screen->focusedForm_ = this;
      if (!SendFocusMessage(GetHandle(), CM_ACTIVATE)) {
        control->controlState_.Exclude(csFocusing);
        return false;
      }
    }
    // With no path recorded yet, the walk starts at the form itself.
    if (!focusedControl_) focusedControl_ = this;
    if (focusedControl_ != control) {
      while (focusedControl_ && !focusedControl_->ContainsControl(control)) {
        HWND h = focusedControl_->GetHandle();
        // The path is moved up before CM_EXIT is sent, so a handler that changes the focus starts
        // from the right place and the control is not told to exit twice.
        focusedControl_ = focusedControl_->GetParent();
        if (!SendFocusMessage(h, CM_EXIT)) {
          control->controlState_.Exclude(csFocusing);
          return false;
        }
      }
      while (focusedControl_ != control) {
        // Each pass climbs from the target to the child directly below the current end of the
        // path, so the containers are entered from the outside in.
        TWinControl* c = control;
        while (c->GetParent() != focusedControl_) c = c->GetParent();
        focusedControl_ = c;
        if (!SendFocusMessage(c->GetHandle(), CM_ENTER)) {
          control->controlState_.Exclude(csFocusing);
          return false;
        }
      }
      // Each scrolling ancestor brings the control into view, from the innermost one out to the
      // form.
      for (TWinControl* p = control->GetParent(); p; p = p->GetParent())
        if (auto* s = dynamic_cast<TScrollingWinControl*>(p)) s->ScrollInView(control);
      Perform(CM_FOCUSCHANGED, 0, LPARAM(control));
    }
  } catch (...) {
    control->controlState_.Exclude(csFocusing);
    throw;
  }
  control->controlState_.Exclude(csFocusing);
  if (Screen) Screen->UpdateLastActive();
  return true;
}

// ---- Keyboard navigation --------------------------------------------------------------------
void TCustomForm::CMDialogKey(TWMKey& message) {
  // GetKeyState is negative while a key is down, so this block runs only without Alt. Alt
  // combinations and Ctrl+Tab go to the inherited handling.
  if (GetKeyState(VK_MENU) >= 0) {
    switch (message.CharCode()) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          // Tab goes forward and Shift+Tab backward, among the controls that are tab stops.
          SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
          message.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        // Arrow keys move only among the controls of the same parent and do not ask for a tab
        // stop, which lets them step through a group of radio buttons.
        if (activeControl_ && activeControl_->GetParent()) {
          activeControl_->GetParent()->SelectNext(activeControl_,
                                                  message.CharCode() == VK_RIGHT || message.CharCode() == VK_DOWN, false);
          message.Result = 1;
        }
        return;
      default:
        break;
    }
  }
  TWinControl::CMDialogKey(message);
}

void TCustomForm::WMNextDlgCtl(TMessage& message) {
  // The low word of LParam tells how to read WParam: if it is not 0, WParam is the window to
  // focus; otherwise 0 in WParam means the next control and any other value the previous one.
  if (message.LParam & 0xFFFF) {
    if (TWinControl* c = FindControl(reinterpret_cast<HWND>(message.WParam))) {
      if (c->CanFocus()) c->SetFocus();
    } else if (message.WParam) {
      ::SetFocus(reinterpret_cast<HWND>(message.WParam));
    }
  } else {
    SelectNext(activeControl_, message.WParam == 0, true);
  }
}

// ---- TForm ----------------------------------------------------------------------------------
void TForm::Cascade() {
  int x = 0, y = 0;
  if (!Screen) return;
  // Runs from the last form to the first and moves each visible MDI child one caption height
  // further right and down; the sizes are kept.
  for (int i = Screen->GetFormCount() - 1; i >= 0; --i) {
    TForm* f = Screen->GetForms(i);
    if (f->GetFormStyle() != fsMDIChild || !f->GetVisible()) continue;
    f->SetBounds(x, y, f->GetWidth(), f->GetHeight());
    x += GetSystemMetrics(SM_CYCAPTION);
    y += GetSystemMetrics(SM_CYCAPTION);
  }
}

void TForm::Tile() { Cascade(); }

int TForm::GetMDIChildCount() const {
  int n = 0;
  if (Screen)
    for (int i = 0; i < Screen->GetFormCount(); ++i)
      if (Screen->GetForms(i)->GetFormStyle() == fsMDIChild) ++n;
  return n;
}

TForm* TForm::GetMDIChildren(int index) const {
  if (Screen)
    for (int i = 0; i < Screen->GetFormCount(); ++i) {
      TForm* f = Screen->GetForms(i);
      // The index counts down only on MDI children, as the style is tested first. For index 1 in a
      // list of a normal form, child A and child B, A takes it to 0 and B is returned. An index
      // out of range gives null.
      if (f->GetFormStyle() == fsMDIChild && index-- == 0) return f;
    }
  return nullptr;
}

TForm* TForm::GetActiveMDIChild() const {
  if (!Screen) return nullptr;
  // The first visible MDI child in the screen's form list is taken; forms that are not a TForm are
  // passed over.
  for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
    if (auto* f = dynamic_cast<TForm*>(Screen->GetCustomForms(i)))
      if (f->GetFormStyle() == fsMDIChild && f->GetVisible()) return f;
  return nullptr;
}

void TForm::Next() {
  int n = GetMDIChildCount();
  // The count is checked first, so GetMDIChildren cannot return null here; a single child has
  // nothing to change places with.
  if (n > 1) GetMDIChildren(n - 1)->BringToFront();
}

void TForm::Previous() {
  if (GetMDIChildCount() > 1) GetMDIChildren(0)->BringToFront();
}
