// Push buttons, check boxes and radio buttons over the window layer's "BUTTON" class.
#include <vcl/StdCtrls.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <win/CtlMessages.h>
#include <win/Input.h>
#include <win/Window.h>

// Wraps the native "BUTTON" window class as push buttons, check boxes and radio buttons.
// CreateParams picks the window style from the fields, and CreateWnd then brings the new window or
// the fields into step. User clicks come back from the window as CN_COMMAND, and keyboard access
// arrives as dialog messages; both end in the same methods that code would call. The checked state
// lives in the C++ fields and is pushed to the window with BM_SETCHECK, so it survives the window
// being recreated.
IMPLEMENT_CLASS(TButtonControl) {}
IMPLEMENT_CLASS(TButton) {
  Published<&TButton::GetCancel, &TButton::SetCancel>("Cancel", false);
  Published<&TButton::GetCaption, &TButton::SetCaption>("Caption");
  Published<&TButton::GetDefault, &TButton::SetDefault>("Default", false);
  Published<&TButton::GetFont, &TButton::SetFont>("Font");
  Published<&TButton::GetModalResult, &TButton::SetModalResult>("ModalResult", 0);
  Published<&TButton::GetParentFont, &TButton::SetParentFont>("ParentFont", true);
  Published<&TButton::GetTabOrder, &TButton::SetTabOrder>("TabOrder");
  Published<&TButton::GetTabStop, &TButton::SetTabStop>("TabStop", true);
  Published<&TButton::OnClick>("OnClick");
  Published<&TButton::OnEnter>("OnEnter");
  Published<&TButton::OnExit>("OnExit");
  Published<&TButton::OnKeyDown>("OnKeyDown");
  Published<&TButton::OnKeyPress>("OnKeyPress");
  Published<&TButton::OnKeyUp>("OnKeyUp");
}
IMPLEMENT_CLASS(TCustomCheckBox) {}
IMPLEMENT_CLASS(TCheckBox) {
  Published<&TCheckBox::GetAlignment, &TCheckBox::SetAlignment>("Alignment", taRightJustify);
  Published<&TCheckBox::GetAllowGrayed, &TCheckBox::SetAllowGrayed>("AllowGrayed", false);
  Published<&TCheckBox::GetCaption, &TCheckBox::SetCaption>("Caption");
  Published<&TCheckBox::GetChecked, &TCheckBox::SetChecked>("Checked", false);
  Published<&TCheckBox::GetColor, &TCheckBox::SetColor>("Color").Type(TypeInfo_TColor());
  Published<&TCheckBox::GetFont, &TCheckBox::SetFont>("Font");
  Published<&TCheckBox::GetParentColor, &TCheckBox::SetParentColor>("ParentColor", true);
  Published<&TCheckBox::GetParentFont, &TCheckBox::SetParentFont>("ParentFont", true);
  Published<&TCheckBox::GetState, &TCheckBox::SetState>("State", cbUnchecked);
  Published<&TCheckBox::GetTabOrder, &TCheckBox::SetTabOrder>("TabOrder");
  Published<&TCheckBox::GetTabStop, &TCheckBox::SetTabStop>("TabStop", true);
  Published<&TCheckBox::OnClick>("OnClick");
  Published<&TCheckBox::OnEnter>("OnEnter");
  Published<&TCheckBox::OnExit>("OnExit");
}
IMPLEMENT_CLASS(TRadioButton) {
  Published<&TRadioButton::GetAlignment, &TRadioButton::SetAlignment>("Alignment", taRightJustify);
  Published<&TRadioButton::GetCaption, &TRadioButton::SetCaption>("Caption");
  Published<&TRadioButton::GetChecked, &TRadioButton::SetChecked>("Checked", false);
  Published<&TRadioButton::GetColor, &TRadioButton::SetColor>("Color").Type(TypeInfo_TColor());
  Published<&TRadioButton::GetFont, &TRadioButton::SetFont>("Font");
  Published<&TRadioButton::GetParentColor, &TRadioButton::SetParentColor>("ParentColor", true);
  Published<&TRadioButton::GetParentFont, &TRadioButton::SetParentFont>("ParentFont", true);
  Published<&TRadioButton::GetTabOrder, &TRadioButton::SetTabOrder>("TabOrder");
  // False, unlike the push button and check box: the constructor does not turn the tab stop on,
  // and SetChecked moves it with the check.
  Published<&TRadioButton::GetTabStop, &TRadioButton::SetTabStop>("TabStop", false);
  Published<&TRadioButton::OnClick>("OnClick");
  Published<&TRadioButton::OnDblClick>("OnDblClick");
  Published<&TRadioButton::OnEnter>("OnEnter");
  Published<&TRadioButton::OnExit>("OnExit");
}

// ---- TButtonControl -------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TButtonControl)
  MESSAGE_HANDLER(CN_CTLCOLORBTN, TMessage, CNCtlColor)
  MESSAGE_HANDLER(CN_CTLCOLORSTATIC, TMessage, CNCtlColor)
END_MESSAGE_MAP

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {}

// Answers the window's request for colours: WParam carries the device context, and the result is
// the brush used for the background. The brush stays owned by the control, so it must outlive the
// painting.
void TButtonControl::CNCtlColor(TMessage& message) {
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  SetTextColor(dc, ColorToRGB(font_->GetColor()));
  SetBkColor(dc, ColorToRGB(color_));
  brush_->SetColor(color_);
  message.Result = LRESULT(brush_->GetHandle());
}

// ---- TButton --------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TButton)
  MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
  MESSAGE_HANDLER(CM_DIALOGKEY, TWMKey, CMDialogKey)
  MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
  MESSAGE_HANDLER(CM_FOCUSCHANGED, TMessage, CMFocusChanged)
END_MESSAGE_MAP

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  controlStyle_ = {csSetCaption, csOpaque, csDoubleClicks};
  width_ = 75;
  height_ = 25;
  tabStop_ = true;
}

void TButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  CreateSubClass(params, "BUTTON");
  params.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::CreateWnd() {
  TButtonControl::CreateWnd();
  // Matches the style CreateParams has just chosen from default_, until the next focus change
  // decides otherwise.
  active_ = default_;
}

// The form gets the modal result before the inherited click runs, so a click handler can still
// replace it. A modalResult_ of 0 is assigned as well.
void TButton::Click() {
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  TButtonControl::Click();
}

void TButton::SetDefault(bool value) {
  default_ = value;
  if (HandleAllocated()) {
    // Being the default affects which button looks active, so the question goes through the form
    // as a focus change, with the current active control as sender. The cast to TControl* matters
    // because CMFocusChanged turns LParam back into exactly that pointer type.
    if (TCustomForm* form = GetParentForm(this))
      form->Perform(CM_FOCUSCHANGED, 0, LPARAM(static_cast<TControl*>(form->GetActiveControl())));
    else
      SetButtonStyle(value);
  }
}

void TButton::SetButtonStyle(bool isDefault) {
  if (!HandleAllocated()) return;
  DWORD style = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  // The low type bits are compared first, so a button already in the right style is not redrawn;
  // the final 1 asks for a repaint.
  if ((DWORD(GetWindowLong(handle_, GWL_STYLE)) & BS_TYPEMASK) != style) SendMessage(handle_, BM_SETSTYLE, style, 1);
}

void TButton::CNCommand(TWMCommand& message) {
  if (message.NotifyCode() == BN_CLICKED) Click();
}

// Enter clicks the button that is active_, which need not be the default one, and Escape clicks
// the one marked cancel_. With Shift, Ctrl or Alt held the key goes on to the inherited handler.
// GetKeyState is negative while a key is down. A Result of 1 reports the key as handled.
void TButton::CMDialogKey(TWMKey& message) {
  bool plain = KeyDataToShiftState(message.KeyData()).Bits() == 0 && GetKeyState(VK_MENU) >= 0 &&
               GetKeyState(VK_CONTROL) >= 0;
  if (((message.CharCode() == VK_RETURN && active_) || (message.CharCode() == VK_ESCAPE && cancel_)) && plain &&
      CanFocus()) {
    Click();
    message.Result = 1;
    return;
  }
  INHERITED_MESSAGE(message);
}

void TButton::CMDialogChar(TWMKey& message) {
  if (IsAccel(message.CharCode(), GetCaption()) && CanFocus()) {
    Click();
    message.Result = 1;
    return;
  }
  INHERITED_MESSAGE(message);
}

// While a push button has the focus, it alone counts as active; otherwise the default button does.
// If A is the default and B gets the focus, A turns active_ off and B turns it on, so Enter clicks
// B. When the focus moves on to an edit box, or the sender is null, the cast yields null and both
// fall back to default_.
void TButton::CMFocusChanged(TMessage& message) {
  TControl* sender = reinterpret_cast<TControl*>(message.LParam);
  if (dynamic_cast<TButton*>(sender)) active_ = sender == this;
  else active_ = default_;
  SetButtonStyle(active_);
  INHERITED_MESSAGE(message);
}

// ---- TCustomCheckBox ------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TCustomCheckBox)
  MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
  MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
END_MESSAGE_MAP

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
  controlStyle_ = {csSetCaption, csDoubleClicks};
  width_ = 97;
  height_ = 17;
  tabStop_ = true;
}

void TCustomCheckBox::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  CreateSubClass(params, "BUTTON");
  // BS_3STATE, not the automatic kind, so the window does not change its own mark on a click.
  // Toggle does that; with an automatic style the state would be changed in two places.
  params.Style |= BS_3STATE;
  if (alignment_ == taLeftJustify) params.Style |= BS_LEFTTEXT;
}

void TCustomCheckBox::CreateWnd() {
  TButtonControl::CreateWnd();
  // A new window starts unchecked, so the stored state is sent again, as after RecreateWnd.
  SendMessage(handle_, BM_SETCHECK, WPARAM(state_), 0);
}

void TCustomCheckBox::SetState(TCheckBoxState value) {
  if (state_ == value) return;
  // Stored before Click runs, so a handler reads the new state, and setting the same value from
  // inside it returns at once.
  state_ = value;
  if (HandleAllocated()) SendMessage(handle_, BM_SETCHECK, WPARAM(state_), 0);
  // A change from code is a click too, as the class library has always done.
  if (!clicksDisabled_) Click();
}

void TCustomCheckBox::SetAlignment(TLeftRight value) {
  if (alignment_ == value) return;
  alignment_ = value;
  // The side of the text is a creation style set in CreateParams, so an existing window has to be
  // rebuilt.
  if (HandleAllocated()) RecreateWnd();
}

// With allowGrayed_ the cycle is unchecked, grayed, checked, unchecked; without it, unchecked and
// checked alternate. A box set to grayed by code still moves on to checked. The click event comes
// from SetState, so callers must not raise it again.
void TCustomCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::CNCommand(TWMCommand& message) {
  if (message.NotifyCode() == BN_CLICKED) Toggle();
}

void TCustomCheckBox::CMDialogChar(TWMKey& message) {
  if (IsAccel(message.CharCode(), GetCaption()) && CanFocus()) {
    SetFocus();
    // SetFocus may not succeed, for instance when an exit handler moves the focus elsewhere, so
    // the state changes only if the focus really arrived. The key counts as handled either way.
    if (Focused()) Toggle();
    message.Result = 1;
    return;
  }
  INHERITED_MESSAGE(message);
}

// ---- TRadioButton ---------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TRadioButton)
  MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
  MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
  MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
END_MESSAGE_MAP

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  controlStyle_ = {csSetCaption, csDoubleClicks};
  width_ = 113;
  height_ = 17;
}

void TRadioButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  CreateSubClass(params, "BUTTON");
  // Not the automatic style: SetChecked does the marking and clears the siblings itself.
  params.Style |= BS_RADIOBUTTON;
  if (alignment_ == taLeftJustify) params.Style |= BS_LEFTTEXT;
}

void TRadioButton::CreateWnd() {
  TButtonControl::CreateWnd();
  SendMessage(handle_, BM_SETCHECK, checked_ ? 1 : 0, 0);
}

// Checks this button and unchecks the other radio buttons with the same parent, so separate groups
// need separate parents. If A is checked and B.SetChecked(true) runs, B stores its state, then
// calls A.SetChecked(false), which drops A's mark and tab stop and stops there, since the loop and
// the click belong to the true case. B's Click comes last, so its handler finds the group already
// consistent.
void TRadioButton::SetChecked(bool value) {
  if (checked_ == value) return;
  checked_ = value;
  // Only the checked button of a group is a tab stop: Tab enters the group at it.
  SetTabStop(value);
  if (HandleAllocated()) SendMessage(handle_, BM_SETCHECK, value ? 1 : 0, 0);
  if (value) {
    if (parent_) {
      for (int i = 0; i < parent_->GetControlCount(); ++i)
        if (auto* sibling = dynamic_cast<TRadioButton*>(parent_->GetControls(i)); sibling && sibling != this)
          sibling->SetChecked(false);
    }
    Changed();
    if (!clicksDisabled_) Click();
  }
}

void TRadioButton::SetAlignment(TLeftRight value) {
  if (alignment_ == value) return;
  alignment_ = value;
  if (HandleAllocated()) RecreateWnd();
}

void TRadioButton::CNCommand(TWMCommand& message) {
  switch (message.NotifyCode()) {
    // Clicking a button that is already checked returns early in SetChecked and raises no click
    // event.
    case BN_CLICKED: SetChecked(true); break;
    case BN_DOUBLECLICKED: DblClick(); break;
    default: break;
  }
}

// A negative GetKeyState means the arrow key is still down as the focus arrives. Focus gained by
// Tab or the mouse does not check the button here. The inherited handling follows, so it runs with
// the new state in place.
void TRadioButton::CMEnter(TMessage& message) {
  // Moving into a group with the arrow keys checks the button reached, as dialogs do.
  if (GetKeyState(VK_UP) < 0 || GetKeyState(VK_DOWN) < 0 || GetKeyState(VK_LEFT) < 0 || GetKeyState(VK_RIGHT) < 0)
    SetChecked(true);
  INHERITED_MESSAGE(message);
}

void TRadioButton::CMDialogChar(TWMKey& message) {
  if (IsAccel(message.CharCode(), GetCaption()) && CanFocus()) {
    SetFocus();
    // As with the check box, the button is checked only if it really got the focus.
    if (Focused()) SetChecked(true);
    message.Result = 1;
    return;
  }
  INHERITED_MESSAGE(message);
}
