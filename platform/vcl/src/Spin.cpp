// TSpinButton and TSpinEdit.
#include <vcl/Spin.h>

#include <classes/Published.h>
#include <gdi/Draw.h>
#include <rtl/Strings.h>
#include <vcl/ExtCtrls.h>
#include <win/CtlMessages.h>
#include <win/System.h>
#include <win/Window.h>

#include <algorithm>

// Provides an up/down button pair that repeats while held, and a number edit with such a pair
// inside its right edge. The button knows nothing of numbers: it raises OnUpClick or OnDownClick,
// which the edit connects to its own UpClick and DownClick. The edit stores no separate value; its
// text is parsed and limited on reading and rewritten on setting.
IMPLEMENT_CLASS(TSpinButton) {
  Published<&TSpinButton::GetFocusControl, &TSpinButton::SetFocusControl>("FocusControl");
  Published<&TSpinButton::OnUpClick>("OnUpClick");
  Published<&TSpinButton::OnDownClick>("OnDownClick");
}
IMPLEMENT_CLASS(TSpinEdit) {
  Published<&TSpinEdit::GetEditorEnabled, &TSpinEdit::SetEditorEnabled>("EditorEnabled", true);
  Published<&TSpinEdit::GetIncrement, &TSpinEdit::SetIncrement>("Increment", 1);
  Published<&TSpinEdit::GetMaxValue, &TSpinEdit::SetMaxValue>("MaxValue", 0);
  Published<&TSpinEdit::GetMinValue, &TSpinEdit::SetMinValue>("MinValue", 0);
  Published<&TSpinEdit::GetValue, &TSpinEdit::SetValue>("Value", 0);
  Published<&TSpinEdit::GetTabOrder, &TSpinEdit::SetTabOrder>("TabOrder");
  Published<&TSpinEdit::OnChange>("OnChange");
}

// ---- TSpinButton ----------------------------------------------------------------------------
static constexpr int kInitRepeatPause = 400;
// Milliseconds: a held button waits 400 before its first repeat, then 100 between repeats.
static constexpr int kRepeatPause = 100;

BEGIN_MESSAGE_MAP(TSpinButton)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
END_MESSAGE_MAP

TSpinButton::TSpinButton(TComponent* owner) : TCustomControl(owner), timer_(new TTimer(this)) {
  controlStyle_ = {csCaptureMouse, csOpaque};
  width_ = 20;
  height_ = 25;
  timer_->SetEnabled(false);
  timer_->OnTimer = TNotifyEvent(this, &TSpinButton::TimerExpired);
}

// Asks the control to announce its destruction, so that Notification can clear the pointer. The
// old control's request is withdrawn first.
void TSpinButton::SetFocusControl(TWinControl* value) {
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = value;
  if (value) value->FreeNotification(this);
}

void TSpinButton::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TSpinButton::Paint() {
  TCanvas* canvas = GetCanvas();
  HDC dc = canvas->GetHandle();
  // The mouse handlers split at the same height_ / 2. With the default height of 25 the upper half
  // gets 12 pixels and the lower 13.
  int half = height_ / 2;
  RECT up{0, 0, width_, half}, down{0, half, width_, height_};
  UINT inactive = GetEnabled() ? 0u : UINT(DFCS_INACTIVE);
  DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | inactive | (pressed_ == 1 ? UINT(DFCS_PUSHED) : 0u));
  DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | inactive | (pressed_ == -1 ? UINT(DFCS_PUSHED) : 0u));
}

// Goes by held_, so callers must set it first: 1 for up, -1 for down, 0 for none.
void TSpinButton::Step() {
  if (held_ == 1 && OnUpClick) OnUpClick(this);
  else if (held_ == -1 && OnDownClick) OnDownClick(this);
}

void TSpinButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !GetEnabled()) return;
  TWinControl* target = focusControl_ ? focusControl_ : this;
  if (target->CanFocus() && !target->Focused()) target->SetFocus();
  // held_ keeps the half the press began on until release; pressed_ is the half drawn as pushed
  // and falls to 0 while the pointer is elsewhere.
  held_ = pressed_ = y < height_ / 2 ? 1 : -1;
  Invalidate();
  // The first step comes at once, before the timer starts, so a short click still counts.
  Step();
  timer_->SetInterval(kInitRepeatPause);
  timer_->SetEnabled(true);
}

void TSpinButton::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  if (!held_) return;
  // The opposite half counts as outside: dragging from up to down pauses the repeat rather than
  // reversing it, and coming back resumes it.
  bool inside = x >= 0 && x < width_ && y >= 0 && y < height_ && (y < height_ / 2 ? 1 : -1) == held_;
  int now = inside ? held_ : 0;
  if (now != pressed_) {
    pressed_ = now;
    Invalidate();
  }
}

void TSpinButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  timer_->SetEnabled(false);
  held_ = 0;
  if (pressed_) {
    pressed_ = 0;
    Invalidate();
  }
}

void TSpinButton::TimerExpired(TObject*) {
  // Replaces the long first pause by the short one. The step is left out while the pointer is off
  // the held half or the mouse capture is lost.
  timer_->SetInterval(kRepeatPause);
  if (pressed_ && GetMouseCapture()) Step();
}

void TSpinButton::KeyDown(Word& key, TShiftState shift) {
  if (key == VK_UP || key == VK_DOWN) {
    // Borrows held_ for a single step and leaves pressed_ alone, so keys do not draw the button
    // pushed. The key is zeroed so that the base class does not act on it again.
    held_ = key == VK_UP ? 1 : -1;
    Step();
    held_ = 0;
    key = 0;
  }
  TCustomControl::KeyDown(key, shift);
}

// Without this a dialog would use the arrow keys to move the focus, and KeyDown would not see
// them.
void TSpinButton::WMGetDlgCode(TMessage& message) { message.Result = DLGC_WANTARROWS; }

// ---- TSpinEdit ------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TSpinEdit)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(WM_PASTE, TMessage, WMPaste)
  MESSAGE_HANDLER(WM_CUT, TMessage, WMCut)
END_MESSAGE_MAP

TSpinEdit::TSpinEdit(TComponent* owner) : TCustomEdit(owner), button_(new TSpinButton(this)) {
  button_->SetBounds(0, 0, 15, 17);
  button_->SetVisible(true);
  button_->SetParent(this);
  button_->SetFocusControl(this);
  button_->OnUpClick = TNotifyEvent(this, &TSpinEdit::UpClick);
  button_->OnDownClick = TNotifyEvent(this, &TSpinEdit::DownClick);
  SetText("0");
  // Keeps the component's name from being put into the text in place of the number.
  controlStyle_.Exclude(csSetCaption);
}

void TSpinEdit::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  // Keeps the edit's own painting from covering the button, which is its child window.
  params.Style |= WS_CLIPCHILDREN;
}

void TSpinEdit::CreateWnd() {
  TCustomEdit::CreateWnd();
  // The text rectangle belongs to the window, so it must be set again each time one is created.
  SetEditRect();
}

void TSpinEdit::SetBounds(int left, int top, int width, int height) {
  TCustomEdit::SetBounds(left, top, width, height);
  if (button_) {
    // Without a window the client area is estimated as 4 pixels less each way. A width of 121
    // gives 117, which puts the 15 pixel button at 102.
    int clientWidth = width - 4, clientHeight = height - 4;
    if (HandleAllocated()) {
      TRect r = GetClientRect();
      clientWidth = r.right;
      clientHeight = r.bottom;
    }
    button_->SetBounds(std::max(0, clientWidth - button_->GetWidth()), 0, button_->GetWidth(), clientHeight);
    SetEditRect();
  }
}

void TSpinEdit::SetEditRect() {
  if (!HandleAllocated() || !button_) return;
  // Ends the text 2 pixels before the button: 117 - 15 - 2 = 100.
  RECT r{0, 0, GetClientRect().right - button_->GetWidth() - 2, GetClientRect().bottom};
  SendMessage(handle_, EM_SETRECTNP, 0, LPARAM(&r));
}

// Equal limits, such as the default 0 and 0, mean no limit at all. Limits given in reverse order
// work too: with 10 and 0, a value of 12 still becomes 10.
int TSpinEdit::CheckValue(int value) {
  if (maxValue_ != minValue_) value = std::clamp(value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
  return value;
}

// Empty or unreadable text counts as minValue_.
int TSpinEdit::GetValue() { return CheckValue(StrToIntDef(Trim(GetText()), minValue_)); }

void TSpinEdit::SetValue(int value) { SetText(IntToStr(CheckValue(value))); }

void TSpinEdit::UpClick(TObject*) {
  if (GetReadOnly()) MessageBeep(0);
  else SetValue(GetValue() + increment_);
}

void TSpinEdit::DownClick(TObject*) {
  if (GetReadOnly()) MessageBeep(0);
  else SetValue(GetValue() - increment_);
}

void TSpinEdit::KeyDown(Word& key, TShiftState shift) {
  if (key == VK_UP) {
    UpClick(this);
    key = 0;
  } else if (key == VK_DOWN) {
    DownClick(this);
    key = 0;
  }
  TCustomEdit::KeyDown(key, shift);
}

// Characters below 0x20 pass so that Backspace and Ctrl combinations reach the edit. The unsigned
// copy keeps characters from 0x80 up from looking negative and slipping through. With the editor
// disabled, control characters other than Backspace are all that is left.
bool TSpinEdit::IsValidChar(char key) {
  unsigned char c = static_cast<unsigned char>(key);
  bool valid = (key >= '0' && key <= '9') || key == '+' || key == '-' || c < 0x20;
  if (!editorEnabled_ && valid && (c >= 0x20 || key == '\b')) valid = false;
  return valid;
}

void TSpinEdit::KeyPress(char& key) {
  if (!IsValidChar(key)) {
    key = 0;
    MessageBeep(0);
  }
  if (key != 0) TCustomEdit::KeyPress(key);
}

void TSpinEdit::CMExit(TMessage& message) {
  INHERITED_MESSAGE(message);
  // The fallback minValue_ - 1 makes unreadable text differ from the value read, so it is
  // rewritten. With limits 0 and 10, "abc" becomes 0 and "25" becomes 10, while "7" is left as
  // typed.
  if (CheckValue(GetValue()) != StrToIntDef(Trim(GetText()), minValue_ - 1)) SetValue(GetValue());
}

// Pasted text does not go through KeyPress, so EditorEnabled and ReadOnly are checked here as
// well.
void TSpinEdit::WMPaste(TMessage& message) {
  if (!editorEnabled_ || GetReadOnly()) return;
  INHERITED_MESSAGE(message);
}

void TSpinEdit::WMCut(TMessage& message) {
  if (!editorEnabled_ || GetReadOnly()) return;
  INHERITED_MESSAGE(message);
}
