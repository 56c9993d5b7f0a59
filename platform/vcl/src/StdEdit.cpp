// TCustomEdit: a single-line edit over the window layer's "EDIT" class.
#include <vcl/StdCtrls.h>

#include <classes/Published.h>
#include <rtl/Strings.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Font.h>
#include <gdi/Gdi.h>
#include <win/CtlMessages.h>
#include <win/System.h>
#include <win/Window.h>

#include <algorithm>
#include <cstring>

// Wraps the Windows EDIT control so that its settings outlive any one window. Fields hold the
// settings: CreateParams turns those fixed at creation into style bits, CreateWnd sends the rest
// as messages, and setters either message a live window or recreate it. Selection, clipboard and
// undo calls go to the window, which holds that state itself. With autosizing on and a single
// border, AdjustHeight derives the height from the font. Text changes come back through CNCommand,
// which leads to Change and OnChange except during window creation.
IMPLEMENT_CLASS(TCustomEdit) {}
IMPLEMENT_CLASS(TEdit) {
  Published<&TEdit::GetAutoSelect, &TEdit::SetAutoSelect>("AutoSelect", true);
  Published<&TEdit::GetAutoSize, &TEdit::SetAutoSize>("AutoSize", true);
  Published<&TEdit::GetBorderStyle, &TEdit::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&TEdit::GetCharCase, &TEdit::SetCharCase>("CharCase", ecNormal);
  Published<&TEdit::GetColor, &TEdit::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TEdit::GetCtl3D, &TEdit::SetCtl3D>("Ctl3D", true);
  Published<&TEdit::GetFont, &TEdit::SetFont>("Font");
  Published<&TEdit::GetHideSelection, &TEdit::SetHideSelection>("HideSelection", true);
  Published<&TEdit::GetMaxLength, &TEdit::SetMaxLength>("MaxLength", 0);
  Published<&TEdit::GetOEMConvert, &TEdit::SetOEMConvert>("OEMConvert", false);
  Published<&TEdit::GetParentColor, &TEdit::SetParentColor>("ParentColor", false);
  Published<&TEdit::GetParentCtl3D, &TEdit::SetParentCtl3D>("ParentCtl3D", true);
  Published<&TEdit::GetParentFont, &TEdit::SetParentFont>("ParentFont", true);
  Published<&TEdit::GetPasswordChar, &TEdit::SetPasswordChar>("PasswordChar", char(0));
  Published<&TEdit::GetReadOnly, &TEdit::SetReadOnly>("ReadOnly", false);
  Published<&TEdit::GetTabOrder, &TEdit::SetTabOrder>("TabOrder");
  Published<&TEdit::GetTabStop, &TEdit::SetTabStop>("TabStop", true);
  Published<&TEdit::GetText, &TEdit::SetText>("Text");
  Published<&TEdit::OnChange>("OnChange");
  Published<&TEdit::OnClick>("OnClick");
  Published<&TEdit::OnDblClick>("OnDblClick");
  Published<&TEdit::OnEnter>("OnEnter");
  Published<&TEdit::OnExit>("OnExit");
  Published<&TEdit::OnKeyDown>("OnKeyDown");
  Published<&TEdit::OnKeyPress>("OnKeyPress");
  Published<&TEdit::OnKeyUp>("OnKeyUp");
  Published<&TEdit::OnMouseDown>("OnMouseDown");
  Published<&TEdit::OnMouseMove>("OnMouseMove");
  Published<&TEdit::OnMouseUp>("OnMouseUp");
}

BEGIN_MESSAGE_MAP(TCustomEdit)
  MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
  MESSAGE_HANDLER(CN_CTLCOLOREDIT, TMessage, CNCtlColor)
  MESSAGE_HANDLER(CN_CTLCOLORSTATIC, TMessage, CNCtlColor)
  MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  MESSAGE_HANDLER(CM_CTL3DCHANGED, TMessage, CMCtl3DChanged)
END_MESSAGE_MAP

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  // Assigning the set replaces whatever the base constructor put there. csFixedHeight must agree
  // with autoSize_, as SetAutoSize keeps it.
  controlStyle_ = {csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  width_ = 121;
  height_ = 25;
  tabStop_ = true;
  parentColor_ = false;
  color_ = clWindow;
  brush_->SetColor(color_);
  // Needs font_, ctl3D_ and the border style in place; when autosizing applies, the measured
  // height replaces the 25 above.
  AdjustHeight();
}

void TCustomEdit::CreateParams(TCreateParams& params) {
  // Indexed by charCase_, so the entries must stay in the order of TEditCharCase.
  static const DWORD cases[] = {0, ES_UPPERCASE, ES_LOWERCASE};
  TWinControl::CreateParams(params);
  CreateSubClass(params, "EDIT");
  params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL | cases[charCase_];
  if (!hideSelection_) params.Style |= ES_NOHIDESEL;
  if (oemConvert_) params.Style |= ES_OEMCONVERT;
  if (readOnly_) params.Style |= ES_READONLY;
  if (borderStyle_ == bsSingle) {
    if (ctl3D_) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
  }
}

void TCustomEdit::CreateWnd() {
  // Setting the initial text can raise EN_CHANGE before the caller has edited anything; CNCommand
  // drops it while this flag is set. The catch clears the flag too, or a failed creation would
  // silence OnChange for good.
  creating_ = true;
  try {
    TWinControl::CreateWnd();
  } catch (...) {
    creating_ = false;
    throw;
  }
  creating_ = false;
  // A new window knows none of these values, so they are sent again each time. To the control a
  // limit of 0 means its own maximum, not an empty text.
  SendMessage(handle_, EM_LIMITTEXT, WPARAM(maxLength_), 0);
  if (passwordChar_) SendMessage(handle_, EM_SETPASSWORDCHAR, WPARAM(Byte(passwordChar_)), 0);
  SendMessage(handle_, EM_SETMODIFY, modified_ ? 1 : 0, 0);
  AdjustHeight();
}

void TCustomEdit::DestroyWnd() {
  // The flag lives in the window and must be read before the handle goes; CreateWnd puts it back,
  // so recreating the window for a style change does not lose it.
  if (handle_) modified_ = SendMessage(handle_, EM_GETMODIFY, 0, 0) != 0;
  TWinControl::DestroyWnd();
}

// ---- Selection and editing ------------------------------------------------------------------
int TCustomEdit::GetSelStart() {
  DWORD start = 0, end = 0;
  SendMessage(GetHandle(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
  return int(start);
}

// Equal start and end collapse any selection to a caret at that position.
void TCustomEdit::SetSelStart(int value) {
  value = std::max(0, value);
  SendMessage(GetHandle(), EM_SETSEL, WPARAM(value), LPARAM(value));
}

int TCustomEdit::GetSelLength() {
  DWORD start = 0, end = 0;
  SendMessage(GetHandle(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
  return int(end - start);
}

void TCustomEdit::SetSelLength(int value) {
  // The anchor stays at the start; the caret goes to start + value, so a negative length
  // leaves the caret at the beginning of the selection. It never goes before the text.
  int start = GetSelStart();
  // With start 5, a value of -2 selects from 5 back to 3, and GetSelStart then reports 3. The
  // clamp matters because an end of -1, as from a value of -6, would tell the control to select to
  // the end of the text.
  int end = std::max(0, start + value);
  SendMessage(GetHandle(), EM_SETSEL, WPARAM(start), LPARAM(end));
  SendMessage(handle_, EM_SCROLLCARET, 0, 0);
}

std::string TCustomEdit::GetSelText() {
  DWORD start = 0, end = 0;
  SendMessage(GetHandle(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
  std::string text = GetText();
  // substr throws for a start beyond the text, so that case ends here; a count that is too long is
  // simply cut off.
  if (start >= text.size()) return std::string();
  return text.substr(start, end - start);
}

void TCustomEdit::SetSelText(const std::string& value) {
  // The 1 makes the replacement undoable. With nothing selected, the text is inserted at the
  // caret.
  SendMessage(GetHandle(), EM_REPLACESEL, 1, LPARAM(value.c_str()));
}

int TCustomEdit::GetSelTextBuf(char* buffer, int bufSize) {
  if (!buffer || bufSize <= 0) return 0;
  std::string s = GetSelText();
  // One byte is kept for the terminator: with bufSize 5 and 8 selected characters, 4 are copied
  // and 4 is returned.
  int n = std::min(int(s.size()), bufSize - 1);
  std::memcpy(buffer, s.data(), std::size_t(n));
  buffer[n] = '\0';
  return n;
}

void TCustomEdit::SelectAll() { SendMessage(GetHandle(), EM_SETSEL, 0, -1); }
void TCustomEdit::Clear() { SetText(""); }
void TCustomEdit::ClearSelection() { SendMessage(GetHandle(), WM_CLEAR, 0, 0); }
void TCustomEdit::CopyToClipboard() { SendMessage(GetHandle(), WM_COPY, 0, 0); }
void TCustomEdit::CutToClipboard() { SendMessage(GetHandle(), WM_CUT, 0, 0); }
void TCustomEdit::PasteFromClipboard() { SendMessage(GetHandle(), WM_PASTE, 0, 0); }
void TCustomEdit::Undo() { SendMessage(GetHandle(), WM_UNDO, 0, 0); }
// Without a window there is no undo buffer, so the answer is false and no handle is requested.
bool TCustomEdit::GetCanUndo() { return HandleAllocated() && SendMessage(handle_, EM_CANUNDO, 0, 0) != 0; }
void TCustomEdit::ClearUndo() {
  if (HandleAllocated()) SendMessage(handle_, EM_EMPTYUNDOBUFFER, 0, 0);
}

// ---- Properties -----------------------------------------------------------------------------
void TCustomEdit::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  if (value) controlStyle_.Include(csFixedHeight);
  else controlStyle_.Exclude(csFixedHeight);
  AdjustHeight();
}

void TCustomEdit::SetBorderStyle(TBorderStyle value) {
  // Any style other than bsNone counts as bsSingle, so later code has just two cases to handle.
  if (value != bsNone) value = bsSingle;
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  AdjustHeight();
  // The border is a window style set in CreateParams, hence a new window rather than a repaint.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
  if (charCase_ == value) return;
  charCase_ = value;
  // The text already there takes the new case too, as the window does for what is typed.
  if (value != ecNormal) {
    std::string text = GetText();
    std::string converted = value == ecUpperCase ? AnsiUpperCase(text) : AnsiLowerCase(text);
    // Text already in the right case is not set again, which avoids a needless change
    // notification.
    if (converted != text) SetText(converted);
  }
  if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool value) {
  if (hideSelection_ == value) return;
  hideSelection_ = value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::SetMaxLength(int value) {
  value = std::max(0, value);
  if (maxLength_ == value) return;
  maxLength_ = value;
  // The limit restrains typing and pasting; text already longer than it is not cut.
  if (HandleAllocated()) SendMessage(handle_, EM_LIMITTEXT, WPARAM(value), 0);
}

// The window's flag is the true one while a window exists; modified_ only counts between windows.
// SetModified follows the same split.
bool TCustomEdit::GetModified() {
  if (HandleAllocated()) return SendMessage(handle_, EM_GETMODIFY, 0, 0) != 0;
  return modified_;
}

void TCustomEdit::SetModified(bool value) {
  if (HandleAllocated()) SendMessage(handle_, EM_SETMODIFY, value ? 1 : 0, 0);
  else modified_ = value;
}

void TCustomEdit::SetPasswordChar(char value) {
  if (passwordChar_ == value) return;
  passwordChar_ = value;
  if (HandleAllocated()) {
    // Byte stops sign extension: a signed char of -87 goes out as 169.
    SendMessage(handle_, EM_SETPASSWORDCHAR, WPARAM(Byte(value)), 0);
    Invalidate();
  }
}

void TCustomEdit::SetReadOnly(bool value) {
  if (readOnly_ == value) return;
  readOnly_ = value;
  // Read-only can be switched on a live window, unlike the styles that need RecreateWnd;
  // CreateParams covers later windows.
  if (HandleAllocated()) SendMessage(handle_, EM_SETREADONLY, value ? 1 : 0, 0);
}

void TCustomEdit::SetOEMConvert(bool value) {
  if (oemConvert_ == value) return;
  oemConvert_ = value;
  if (HandleAllocated()) RecreateWnd();
}

// ---- Size -----------------------------------------------------------------------------------
void TCustomEdit::AdjustHeight() {
  if (!autoSize_ || borderStyle_ != bsSingle) return;
  // While a form is being streamed in, the font and border may not have arrived yet, so a height
  // measured now could be wrong.
  if (GetComponentState().Contains(csLoading) || GetComponentState().Contains(csReading)) return;
  // A memory DC allows measuring before the control has a window. The old font must be selected
  // back before the DC is deleted, as font_ still owns the handle.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_->GetHandle());
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The allowance covers borders and inner margins. With a border of 1 pixel and a text height of
  // 16, the edit is 24 high in 3D and 22 when flat.
  int extra = GetSystemMetrics(SM_CYBORDER) * (ctl3D_ ? 8 : 6);
  SetBounds(left_, top_, width_, int(tm.tmHeight) + extra);
}

// ---- Messages -------------------------------------------------------------------------------
void TCustomEdit::Change() {
  Changed();
  if (OnChange) OnChange(this);
}

void TCustomEdit::CNCommand(TWMCommand& message) {
  if (message.NotifyCode() == EN_CHANGE && !creating_) Change();
}

// Also mapped to the static variant, because Windows sends that one for read-only and disabled
// edits. The returned brush fills the background and stays owned by brush_, so it must not be
// deleted by the receiver.
void TCustomEdit::CNCtlColor(TMessage& message) {
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  SetTextColor(dc, ColorToRGB(font_->GetColor()));
  SetBkColor(dc, ColorToRGB(color_));
  brush_->SetColor(color_);
  message.Result = LRESULT(brush_->GetHandle());
}

void TCustomEdit::CMEnter(TMessage& message) {
  // A mouse click places the caret itself, so selecting everything then would undo the user's
  // choice. The style is read from the window so that multiline edits are left alone.
  if (autoSelect_ && !controlState_.Contains(csLButtonDown) && HandleAllocated() &&
      (GetWindowLong(handle_, GWL_STYLE) & ES_MULTILINE) == 0)
    SelectAll();
  INHERITED_MESSAGE(message);
}

void TCustomEdit::CMFontChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  AdjustHeight();
}

void TCustomEdit::CMCtl3DChanged(TMessage& message) {
  // The allowance in AdjustHeight depends on ctl3D_, so the height must follow the change.
  AdjustHeight();
  INHERITED_MESSAGE(message);
}
