// TUpDown and THotKey.
#include <vcl/StdComCtrls.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Draw.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>
#include <rtl/FormatSettings.h>
#include <rtl/Strings.h>
#include <win/Input.h>
#include <win/System.h>

#include <algorithm>

// Implements an up-down control that steps a number, optionally shown in an associated control,
// and a field that records a key combination. The up-down hooks the associate's WindowProc to
// catch its arrow keys; keys and mouse presses both go to Step, which reads the position back from
// the associate's text, moves it and writes it out again. The hot key field keeps the finished
// combination in hotKey_ and modifiers pressed so far in partial_, and Paint shows partial_ while
// it is set. The hook must be removed before either the up-down or the link goes away.
IMPLEMENT_CLASS(TCustomUpDown) {}
IMPLEMENT_CLASS(TUpDown) {
  Published<&TUpDown::GetAlignButton, &TUpDown::SetAlignButton>("AlignButton", udRight);
  Published<&TUpDown::GetArrowKeys, &TUpDown::SetArrowKeys>("ArrowKeys", true);
  Published<&TUpDown::GetAssociate, &TUpDown::SetAssociate>("Associate");
  Published<&TUpDown::GetIncrement, &TUpDown::SetIncrement>("Increment", 1);
  Published<&TUpDown::GetMax, &TUpDown::SetMax>("Max", 100);
  Published<&TUpDown::GetMin, &TUpDown::SetMin>("Min", 0);
  Published<&TUpDown::GetOrientation, &TUpDown::SetOrientation>("Orientation", udVertical);
  Published<&TUpDown::GetPosition, &TUpDown::SetPosition>("Position", 0);
  Published<&TUpDown::GetThousands, &TUpDown::SetThousands>("Thousands", true);
  Published<&TUpDown::GetWrap, &TUpDown::SetWrap>("Wrap", false);
  Published<&TUpDown::OnClick>("OnClick");
  Published<&TUpDown::OnChanging>("OnChanging");
}
IMPLEMENT_CLASS(TCustomHotKey) {}
IMPLEMENT_CLASS(THotKey) {
  Published<&THotKey::GetHotKey, &THotKey::SetHotKey>("HotKey", TShortCut('A' | scAlt));
  Published<&THotKey::GetInvalidKeys, &THotKey::SetInvalidKeys>("InvalidKeys", THKInvalidKeys{hcNone, hcShift});
  Published<&THotKey::GetModifiers, &THotKey::SetModifiers>("Modifiers", THKModifiers{hkAlt});
  Published<&THotKey::GetTabOrder, &THotKey::SetTabOrder>("TabOrder");
  Published<&THotKey::OnChange>("OnChange");
}

// ---- TCustomUpDown --------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TCustomUpDown)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
END_MESSAGE_MAP

TCustomUpDown::TCustomUpDown(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ = {csCaptureMouse, csOpaque};
  width_ = GetSystemMetrics(SM_CXVSCROLL);
  height_ = GetSystemMetrics(SM_CYVSCROLL) * 2;
}

// Without Unhook the associate would go on sending its messages to a destroyed object.
TCustomUpDown::~TCustomUpDown() { Unhook(); }

void TCustomUpDown::Unhook() {
  if (associate_) {
    associate_->WindowProc = oldAssociateProc_;
    associate_->RemoveFreeNotification(this);
    associate_ = nullptr;
  }
}

void TCustomUpDown::SetAssociate(TWinControl* value) {
  if (value == associate_) return;
  // oldAssociateProc_ holds a single procedure, so the previous associate must get its own back
  // before the new one's is saved.
  Unhook();
  if (!value) return;
  associate_ = value;
  value->FreeNotification(this);
  // The associate's messages pass here first, for the arrow keys.
  oldAssociateProc_ = value->WindowProc;
  value->WindowProc = TWndMethod(this, &TCustomUpDown::AssociateProc);
  PlaceBeside();
  UpdateAssociate();
}

void TCustomUpDown::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  // The associate is being removed, so the pointer is just dropped; a later Unhook then finds null
  // and does not touch it.
  if (operation == opRemove && component == associate_) associate_ = nullptr;
}

// Makes room by taking the up-down's width from the associate, so the pair fills the space the
// associate had. With an associate at left 10, width 100, and w 17, udRight leaves it 83 wide and
// puts the up-down at 93. Bounds are relative to the parent, so nothing is done unless both share
// one.
void TCustomUpDown::PlaceBeside() {
  if (!associate_ || associate_->GetParent() != parent_) return;
  TRect r = associate_->GetBoundsRect();
  int w = width_;
  if (alignButton_ == udRight) {
    associate_->SetBounds(r.left, r.top, std::max(0, r.right - r.left - w), r.bottom - r.top);
    SetBounds(associate_->GetLeft() + associate_->GetWidth(), r.top, w, r.bottom - r.top);
  } else {
    associate_->SetBounds(r.left + w, r.top, std::max(0, r.right - r.left - w), r.bottom - r.top);
    SetBounds(r.left, r.top, w, r.bottom - r.top);
  }
}

// Up and Down are swallowed here, so the associate does not act on them too. Left and Right pass
// through and can still move its caret.
void TCustomUpDown::AssociateProc(TMessage& message) {
  if (arrowKeys_ && message.Msg == WM_KEYDOWN && (message.WParam == VK_UP || message.WParam == VK_DOWN)) {
    Step(message.WParam == VK_UP ? btNext : btPrev);
    return;
  }
  oldAssociateProc_(message);
}

// A separator follows a digit when the number of digits after it is a multiple of 3 but not 0:
// 1234567 gives separators after 1 and 4. Widening to long long before negating keeps the lowest
// int from overflowing, and the sign is added last so it is not counted as a digit.
static std::string GroupThousands(int value) {
  std::string digits = IntToStr(value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value));
  std::string out;
  int n = int(digits.size());
  for (int i = 0; i < n; ++i) {
    out += digits[std::size_t(i)];
    if ((n - 1 - i) % 3 == 0 && i != n - 1) out += ThousandSeparator;
  }
  return value < 0 ? "-" + out : out;
}

void TCustomUpDown::UpdateAssociate() {
  if (!associate_) return;
  associate_->SetText(thousands_ ? GroupThousands(position_) : IntToStr(position_));
}

// Reading has a side effect: a number found in the associate's text replaces position_. With a
// range of 0 to 100, a typed 1,250 loses its separator and is clamped to 100, though the text is
// left alone. Text that is not a number keeps the last position_.
int TCustomUpDown::GetPosition() {
  // The associated text counts when it holds a number (it may have been typed over).
  if (associate_) {
    std::string text;
    for (char c : associate_->GetText())
      if (c != ThousandSeparator) text += c;
    int value = 0;
    if (TryStrToInt(Trim(text), value)) position_ = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
  }
  return position_;
}

void TCustomUpDown::SetPosition(int value) {
  // Min may lie above Max, while clamp needs its lower bound first, hence the min and max calls.
  position_ = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
  UpdateAssociate();
}

void TCustomUpDown::SetMin(int value) {
  min_ = value;
  SetPosition(position_);
}
void TCustomUpDown::SetMax(int value) {
  max_ = value;
  SetPosition(position_);
}
void TCustomUpDown::SetThousands(bool value) {
  thousands_ = value;
  UpdateAssociate();
}
void TCustomUpDown::SetAlignButton(TUDAlignButton value) {
  alignButton_ = value;
  PlaceBeside();
}
void TCustomUpDown::SetOrientation(TUDOrientation value) {
  if (orientation_ == value) return;
  orientation_ = value;
  // Turning the control swaps its width and height. During loading this is skipped, since the
  // bounds being loaded already belong to the loaded orientation.
  if (!GetComponentState().Contains(csLoading)) SetBounds(left_, top_, height_, width_);
  Invalidate();
}

bool TCustomUpDown::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

// Moves one increment from the position the user sees. With range 0 to 10, increment 3 and
// position 9, btNext gives 12, which becomes 10, or 0 with wrap_: wrapping goes to the far end and
// does not carry the remainder. At a limit without wrap_ nothing changes and OnChanging is not
// asked, yet OnClick still fires. If OnChanging refuses, OnClick does not fire.
void TCustomUpDown::Step(TUDBtnType button) {
  int position = GetPosition();
  int lo = std::min(min_, max_), hi = std::max(min_, max_);
  // With Min above Max the arrows run the other way, as the platform's control does.
  int delta = (button == btNext ? increment_ : -increment_) * (min_ > max_ ? -1 : 1);
  int next = position + delta;
  if (next > hi) next = wrap_ ? lo : hi;
  else if (next < lo) next = wrap_ ? hi : lo;
  if (next != position) {
    if (!CanChange()) return;
    // Already within the range, so it is stored without going through SetPosition.
    position_ = next;
    UpdateAssociate();
  }
  if (OnClick) OnClick(this, button);
}

void TCustomUpDown::Paint() {
  HDC dc = GetCanvas()->GetHandle();
  UINT inactive = GetEnabled() ? 0u : UINT(DFCS_INACTIVE);
  RECT next, prev;
  UINT nextKind, prevKind;
  if (orientation_ == udVertical) {
    // The split at half the size must agree with the test in MouseDown. At height 33 the upper
    // button covers 0 to 15 and the lower one the remaining 17 rows.
    next = RECT{0, 0, width_, height_ / 2};
    prev = RECT{0, height_ / 2, width_, height_};
    nextKind = DFCS_SCROLLUP;
    prevKind = DFCS_SCROLLDOWN;
  } else {
    prev = RECT{0, 0, width_ / 2, height_};
    next = RECT{width_ / 2, 0, width_, height_};
    nextKind = DFCS_SCROLLRIGHT;
    prevKind = DFCS_SCROLLLEFT;
  }
  DrawFrameControl(dc, &next, DFC_SCROLL, nextKind | inactive | (pressed_ == 1 ? UINT(DFCS_PUSHED) : 0u));
  DrawFrameControl(dc, &prev, DFC_SCROLL, prevKind | inactive | (pressed_ == -1 ? UINT(DFCS_PUSHED) : 0u));
}

void TCustomUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !GetEnabled()) return;
  bool isNext = orientation_ == udVertical ? y < height_ / 2 : x >= width_ / 2;
  // 1 stands for next and -1 for previous, as Paint expects. It is set before Step, whose handlers
  // can run user code.
  pressed_ = isNext ? 1 : -1;
  Invalidate();
  if (associate_ && associate_->CanFocus()) associate_->SetFocus();
  Step(isNext ? btNext : btPrev);
}

void TCustomUpDown::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (pressed_) {
    pressed_ = 0;
    Invalidate();
  }
}

// Asks for the arrow keys, which dialog navigation would otherwise use to move the focus.
void TCustomUpDown::WMGetDlgCode(TMessage& message) { message.Result = DLGC_WANTARROWS; }

void TCustomUpDown::KeyDown(Word& key, TShiftState shift) {
  if (arrowKeys_ && (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT)) {
    Step(key == VK_UP || key == VK_RIGHT ? btNext : btPrev);
    // Zeroed so the inherited handler does not see the arrow key as unhandled.
    key = 0;
  }
  TCustomControl::KeyDown(key, shift);
}

// ---- TCustomHotKey --------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TCustomHotKey)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
END_MESSAGE_MAP

TCustomHotKey::TCustomHotKey(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ = {csClickEvents, csCaptureMouse, csOpaque};
  width_ = 121;
  height_ = 25;
  tabStop_ = true;
  parentColor_ = false;
  color_ = clWindow;
  brush_->SetColor(color_);
}

// Digits and letters have virtual key codes equal to their characters, so they need no table.
// Function keys run from F1 to F24. Other keys show their code, such as #186; a 16-bit value needs
// at most 5 digits, so the buffer is large enough.
static std::string KeyName(Word key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, char(key));
  if (key >= VK_F1 && key <= VK_F1 + 23) return "F" + std::to_string(key - VK_F1 + 1);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return "Num " + std::to_string(key - VK_NUMPAD0);
  switch (key) {
    case VK_BACK: return "Backspace";
    case VK_TAB: return "Tab";
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Esc";
    case VK_SPACE: return "Space";
    case VK_PRIOR: return "Page Up";
    case VK_NEXT: return "Page Down";
    case VK_END: return "End";
    case VK_HOME: return "Home";
    case VK_LEFT: return "Left";
    case VK_UP: return "Up";
    case VK_RIGHT: return "Right";
    case VK_DOWN: return "Down";
    case VK_INSERT: return "Insert";
    case VK_DELETE: return "Delete";
    default: break;
  }
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%u", unsigned(key));
  return buffer;
}

// The low byte is the key and the flags above it are the modifiers: 'A' with scAlt gives "Alt +
// A". With no key, as for partial_, the text ends after the last plus sign.
std::string TCustomHotKey::ShortCutText(TShortCut value) {
  if (value == 0) return "None";
  std::string text;
  if (value & scCtrl) text += "Ctrl + ";
  if (value & scShift) text += "Shift + ";
  if (value & scAlt) text += "Alt + ";
  Word key = Word(value & 0xFF);
  if (key) text += KeyName(key);
  return text;
}

std::string TCustomHotKey::GetHotKeyText() const { return ShortCutText(partial_ ? partial_ : hotKey_); }

void TCustomHotKey::SetHotKey(TShortCut value) {
  if (hotKey_ == value) return;
  hotKey_ = value;
  Invalidate();
  if (OnChange) OnChange(this);
}

void TCustomHotKey::Paint() {
  TCanvas* canvas = GetCanvas();
  TRect r = GetClientRect();
  canvas->GetBrush()->SetColor(GetColor());
  canvas->FillRect(r);
  HDC dc = canvas->GetHandle();
  RECT edge{r.left, r.top, r.right, r.bottom};
  // BF_ADJUST shrinks the rectangle to the inside of the edge, which is where the text is then
  // placed.
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  canvas->SetFont(GetFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(GetFont()->GetColor()));
  RECT text{edge.left + 2, edge.top, edge.right - 2, edge.bottom};
  DrawText(dc, GetHotKeyText(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void TCustomHotKey::KeyDown(Word& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // The inherited call came first, so a handler can cancel the key by setting it to 0.
  if (key == 0) return;
  TShortCut mods = 0;
  if (GetKeyState(VK_SHIFT) < 0) mods |= scShift;
  if (GetKeyState(VK_CONTROL) < 0) mods |= scCtrl;
  if (GetKeyState(VK_MENU) < 0) mods |= scAlt;
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) {
    // Modifiers alone are not a hot key yet; they are displayed but hotKey_ stays as it was.
    partial_ = mods;
    Invalidate();
    key = 0;
    return;
  }
  partial_ = 0;
  // Pressed without modifiers these keys clear the hot key; with a modifier they can be recorded.
  if ((key == VK_BACK || key == VK_DELETE || key == VK_SPACE) && mods == 0) {
    SetHotKey(0);
    key = 0;
    return;
  }
  // A combination the InvalidKeys rule out takes Modifiers instead of the keys held.
  int combo = ((mods & scShift) ? 1 : 0) + ((mods & scCtrl) ? 2 : 0) + ((mods & scAlt) ? 4 : 0);
  static const THKInvalidKey kinds[] = {hcNone, hcShift, hcCtrl, hcShiftCtrl, hcAlt, hcShiftAlt, hcCtrlAlt, hcShiftCtrlAlt};
  if (invalidKeys_.Contains(kinds[combo])) {
    mods = 0;
    if (modifiers_.Contains(hkShift)) mods |= scShift;
    if (modifiers_.Contains(hkCtrl)) mods |= scCtrl;
    if (modifiers_.Contains(hkAlt)) mods |= scAlt;
  }
  SetHotKey(TShortCut((key & 0xFF) | mods));
  // SetHotKey does not repaint when the value is unchanged, but the modifiers shown from partial_
  // still have to be erased.
  Invalidate();
  key = 0;
}

// Letting go before a full combination was pressed brings the stored hot key back on display.
void TCustomHotKey::KeyUp(Word& key, TShiftState shift) {
  TCustomControl::KeyUp(key, shift);
  if (partial_) {
    partial_ = 0;
    Invalidate();
  }
}

void TCustomHotKey::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  key = 0;  // characters were taken as keys already
}

void TCustomHotKey::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
}

// Besides the arrows, characters are claimed so that dialog handling does not treat them as
// accelerators.
void TCustomHotKey::WMGetDlgCode(TMessage& message) { message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }
void TCustomHotKey::CMEnter(TMessage& message) {
  INHERITED_MESSAGE(message);
  Invalidate();
}
void TCustomHotKey::CMExit(TMessage& message) {
  // The key release may go to the control that gets the focus next, so KeyUp cannot be relied on
  // to clear this.
  partial_ = 0;
  INHERITED_MESSAGE(message);
  Invalidate();
}
