// The file-name edit: an edit with a browse button at its right end.
#include <halvern/FileNameEdit.h>

#include <classes/Published.h>
#include <rtl/Paths.h>
#include <vcl/ControlMessages.h>
#include <win/CtlMessages.h>
#include <win/Window.h>

#include <algorithm>

namespace {
constexpr int kButtonWidth = 21;
}

// The defaults for DialogOptions and FilterIndex repeat the member initialisers in the header. The
// two places must be changed together.
IMPLEMENT_CLASS(TFileNameEdit) {
  Published<&TFileNameEdit::GetDefaultExt, &TFileNameEdit::SetDefaultExt>("DefaultExt");
  Published<&TFileNameEdit::GetDialogOptions, &TFileNameEdit::SetDialogOptions>("DialogOptions",
                                                                               TOpenOptions{ofHideReadOnly});
  Published<&TFileNameEdit::GetDialogTitle, &TFileNameEdit::SetDialogTitle>("DialogTitle");
  Published<&TFileNameEdit::GetFilter, &TFileNameEdit::SetFilter>("Filter");
  Published<&TFileNameEdit::GetFilterIndex, &TFileNameEdit::SetFilterIndex>("FilterIndex", 1);
  Published<&TFileNameEdit::GetInitialDir, &TFileNameEdit::SetInitialDir>("InitialDir");
  Published<&TFileNameEdit::OnBeforeDialog>("OnBeforeDialog");
  Published<&TFileNameEdit::OnAfterDialog>("OnAfterDialog");
}

BEGIN_MESSAGE_MAP(TFileNameEdit)
  MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
END_MESSAGE_MAP

TFileNameEdit::TFileNameEdit(TComponent* owner) : TEdit(owner), button_(new TButton(this)) {
  button_->SetCaption("...");
  button_->SetBounds(0, 0, kButtonWidth, 17);
  // Tab passes over the button, since the keyboard opens the dialog through KeyDown.
  button_->SetTabStop(false);
  button_->SetParent(this);
  button_->OnClick = TNotifyEvent(this, &TFileNameEdit::ButtonClick);
}

void TFileNameEdit::CreateParams(TCreateParams& params) {
  TEdit::CreateParams(params);
  // The button is a child window of the edit, and this style keeps the edit from painting over it.
  params.Style |= WS_CLIPCHILDREN;
}

void TFileNameEdit::CreateWnd() {
  TEdit::CreateWnd();
  // Lays out the button and text area again, now that the real client area can be read.
  SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
}

void TFileNameEdit::SetBounds(int left, int top, int width, int height) {
  TEdit::SetBounds(left, top, width, height);
  if (!button_) return;
  // Before there is a window, the client area is estimated by taking two pixels of border off each
  // side. A width of 121 gives 117 and puts the button at 96.
  int clientWidth = width - 4, clientHeight = height - 4;
  if (HandleAllocated()) {
    const TRect r = GetClientRect();
    clientWidth = r.right;
    clientHeight = r.bottom;
  }
  // In a very narrow or flat edit the button stays at 0 or beyond and keeps a height of at least
  // 1.
  button_->SetBounds(std::max(0, clientWidth - kButtonWidth), 0, kButtonWidth, std::max(1, clientHeight));
  SetEditRect();
}

// The text stops short of the button.
void TFileNameEdit::SetEditRect() {
  if (!HandleAllocated() || !button_) return;
  // Two more pixels separate the text from the button: a client width of 117 leaves 117 - 21 - 2 =
  // 94 for the text.
  RECT r{0, 0, std::max(0, int(GetClientRect().right) - kButtonWidth - 2), GetClientRect().bottom};
  SendMessage(GetHandle(), EM_SETRECTNP, 0, LPARAM(&r));
}

void TFileNameEdit::CMEnabledChanged(TMessage& message) {
  TWinControl::CMEnabledChanged(message);
  if (button_) button_->SetEnabled(GetEnabled());
}

void TFileNameEdit::KeyDown(Word& key, TShiftState shift) {
  if ((key == VK_DOWN && shift.Contains(ssAlt)) || (key == VK_RETURN && shift.Contains(ssCtrl))) {
    // Clearing the key marks it as handled, and the early return keeps it from the base class.
    key = 0;
    DoClick();
    return;
  }
  TEdit::KeyDown(key, shift);
}

void TFileNameEdit::ButtonClick(TObject*) {
  if (CanFocus()) SetFocus();
  DoClick();
}

// The text changes only at the very end, so a cancel by either event or in the dialog leaves the
// edit as it was.
bool TFileNameEdit::DoClick() {
  if (!GetEnabled()) return false;
  std::string name = GetText();
  bool action = true;
  if (OnBeforeDialog) OnBeforeDialog(this, name, action);
  if (!action) return false;
  TOpenDialog dialog(nullptr);
  dialog.SetTitle(title_);
  dialog.SetFilter(filter_);
  dialog.SetFilterIndex(filterIndex_);
  dialog.SetDefaultExt(defaultExt_);
  dialog.SetOptions(options_);
  // The dialog starts in the folder of the name held, else the initial folder.
  const std::string folder = ExtractFilePath(name);
  // For "C:\data\a.txt" the dialog opens in the folder part with "a.txt" filled in. A bare name
  // falls back to initialDir_.
  dialog.SetInitialDir(folder.empty() ? initialDir_ : folder);
  dialog.SetFileName(ExtractFileName(name));
  if (!dialog.Execute()) return false;
  name = dialog.GetFileName();
  if (OnAfterDialog) OnAfterDialog(this, name, action);
  if (!action) return false;
  // The filter chosen in the dialog is remembered only once the name is accepted, and is offered
  // again next time.
  filterIndex_ = dialog.GetFilterIndex();
  SetText(name);
  // This follows SetText because replacing the text of an edit clears its modified flag.
  SetModified(true);
  SelectAll();
  return true;
}
