// The list and combo boxes of the dialog forms, running a dialog with the test hook, and
// the common dialog base.
#include "DlgInternal.h"

#include <classes/Published.h>
#include <gdi/DeviceContext.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>
#include <gdi/Font.h>
#include <win/CtlMessages.h>
#include <win/System.h>
#include <win/Window.h>

// Supplies the parts dialog forms share: list and combo boxes over the system classes, helpers
// that build forms and measure text, and a hook called with a dialog once it handles messages.
// RunModal and AnnounceModeless chain the form's WindowProc and post kAnnounce to its window, so
// the hook runs from the message loop. The boxes take items and a selection before their window
// exists; pending_ and pendingIndex_ keep them until CreateWnd sends them.
IMPLEMENT_CLASS(TCommonDialog) {
  Published<&TCommonDialog::GetCtl3D, &TCommonDialog::SetCtl3D>("Ctl3D", true);
  Published<&TCommonDialog::GetHelpContext, &TCommonDialog::SetHelpContext>("HelpContext", 0);
  Published<&TCommonDialog::OnShow>("OnShow");
  Published<&TCommonDialog::OnClose>("OnClose");
}

namespace vcl::dialogs {

IMPLEMENT_CLASS(TDlgListBox) {}
IMPLEMENT_CLASS(TDlgComboBox) {}

// ---- The hook -------------------------------------------------------------------------------
namespace {
// An empty function means that no hook is set, and dialogs then run without an announcer.
std::function<void(TCustomForm*)>& Hook() {
  static std::function<void(TCustomForm*)> hook;
  return hook;
}

// WM_APP starts the range left to applications, so this value, 0xBF01, does not collide with
// system messages.
constexpr UINT kAnnounce = WM_APP + 0x3F01;

// Chains a form's WindowProc to call the hook when the posted announcement arrives.
class TAnnouncer : public TObject {
public:
  explicit TAnnouncer(TCustomForm* form) : form_(form), old_(form->WindowProc) {
    form->WindowProc = TWndMethod(this, &TAnnouncer::Proc);
  }
  ~TAnnouncer() override {
    if (form_) form_->WindowProc = old_;
  }
  void Proc(TMessage& message) {
    if (message.Msg == kAnnounce) {
      // Tested again because the hook may have been taken away between posting and arrival.
      if (Hook()) Hook()(form_);
      return;
    }
    old_(message);
  }

private:
  TCustomForm* form_;
  TWndMethod old_;
};
}  // namespace

void SetDialogHook(std::function<void(TCustomForm* dialog)> hook) { Hook() = std::move(hook); }

int RunModal(TCustomForm* form) {
  if (!Hook()) return form->ShowModal();
  // Has to live until ShowModal returns; its destructor then puts the old WindowProc back, also
  // when an exception leaves the function.
  TAnnouncer announcer(form);
  // Posted rather than sent, so it waits in the queue until the loop inside ShowModal fetches it.
  PostMessage(form->GetHandle(), kAnnounce, 0, 0);
  return form->ShowModal();
}

void AnnounceModeless(TCustomForm* form) {
  if (!Hook()) return;
  // Modeless dialogs live on: a one-shot announcer that takes itself off when it has run.
  struct TOnce : TObject {
    TCustomForm* form = nullptr;
    TWndMethod old;
    void Proc(TMessage& message) {
      if (message.Msg != kAnnounce) {
        old(message);
        return;
      }
      form->WindowProc = old;
      // The form is copied to a local because the members are gone after the delete. The hook runs
      // last, with the form's own WindowProc already back in place.
      TCustomForm* f = form;
      delete this;
      if (Hook()) Hook()(f);
    }
  };
  auto* once = new TOnce;
  once->form = form;
  once->old = form->WindowProc;
  form->WindowProc = TWndMethod(once, &TOnce::Proc);
  PostMessage(form->GetHandle(), kAnnounce, 0, 0);
}

// ---- Layout helpers -------------------------------------------------------------------------
TForm* NewDialogForm(const std::string& caption) {
  auto* form = new TForm(Application);
  form->SetBorderStyle(bsDialog);
  form->SetBorderIcons(TBorderIcons{biSystemMenu});
  form->SetPosition(poScreenCenter);
  form->SetCaption(caption);
  return form;
}

TButton* AddButton(TForm* form, const char* name, const std::string& caption, int x, int y, TModalResult result,
                   bool isDefault, bool isCancel) {
  auto* b = AddControl<TButton>(form, form, name, x, y, 75, 25);
  b->SetCaption(caption);
  b->SetModalResult(result);
  b->SetDefault(isDefault);
  b->SetCancel(isCancel);
  return b;
}

TSize MeasureText(TForm* form, const std::string& s, int maxWidth) {
  // A memory context compatible with the screen is enough, as DT_CALCRECT only measures and draws
  // nothing.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, form->GetFont()->GetHandle());
  RECT r{0, 0, maxWidth > 0 ? maxWidth : 0, 0};
  // Empty text is measured as a space, so it still gets the height of a line. A positive maxWidth
  // wraps at words; otherwise the text stays on one line.
  DrawText(dc, s.empty() ? std::string(" ") : s, &r,
           DT_CALCRECT | DT_EXPANDTABS | (maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  DeleteDC(dc);
  return TSize{r.right - r.left, r.bottom - r.top};
}

// Gives the client width a caption needs to show in full. With a text of 120, a small icon of 16
// and a caption button of 18, it is 120 + 4 + 16 + 2 + 18 + 4 = 164.
int CaptionClientWidth(const std::string& caption) {
  if (caption.empty()) return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, win::CaptionFont());
  SIZE size{};
  GetTextExtentPoint32(dc, caption.c_str(), int(caption.size()), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The text's margins, an icon's place, the close box and its gap (the frame lies outside).
  return int(size.cx) + 4 + GetSystemMetrics(SM_CXSMICON) + 2 + GetSystemMetrics(SM_CXSIZE) + 4;
}

// ---- TDlgListBox ----------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TDlgListBox)
  MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
END_MESSAGE_MAP

TDlgListBox::TDlgListBox(TComponent* owner) : TWinControl(owner) {
  tabStop_ = true;
  parentColor_ = false;
  color_ = clWindow;
  // The color is written to the field directly, without SetColor and its message, so the brush is
  // set by hand.
  brush_->SetColor(color_);
}

void TDlgListBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "LISTBOX");
  // LBS_NOTIFY makes the list report selection changes and double clicks, which CNCommand relies
  // on. LBS_NOINTEGRALHEIGHT keeps the height given instead of rounding it to whole items.
  params.Style |= LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
  // The style is fixed when the window is created, so multiSelect has to be set before that.
  if (multiSelect) params.Style |= LBS_EXTENDEDSEL;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TDlgListBox::CreateWnd() {
  TWinControl::CreateWnd();
  for (const std::string& s : pending_) SendMessage(handle_, LB_ADDSTRING, 0, LPARAM(s.c_str()));
  pending_.clear();
  // Comes after the items, since an index can only be selected once its item exists.
  if (pendingIndex_ >= 0) SetItemIndex(pendingIndex_);
}

void TDlgListBox::Clear() {
  pending_.clear();
  if (HandleAllocated()) SendMessage(handle_, LB_RESETCONTENT, 0, 0);
}

void TDlgListBox::Add(const std::string& s) {
  if (HandleAllocated()) SendMessage(handle_, LB_ADDSTRING, 0, LPARAM(s.c_str()));
  else pending_.push_back(s);
}

int TDlgListBox::Count() { return int(SendMessage(GetHandle(), LB_GETCOUNT, 0, 0)); }

std::string TDlgListBox::Item(int index) {
  int len = int(SendMessage(GetHandle(), LB_GETTEXTLEN, WPARAM(index), 0));
  // The list answers a bad index with LB_ERR, which is negative, and the caller gets an empty
  // string.
  if (len < 0) return std::string();
  std::string s(std::size_t(len) + 1, '\0');
  SendMessage(handle_, LB_GETTEXT, WPARAM(index), LPARAM(s.data()));
  s.resize(std::size_t(len));
  return s;
}

int TDlgListBox::GetItemIndex() {
  // With several items selected there is no single current one, so the item with the caret stands
  // for it, even if it is not selected.
  if (multiSelect) return int(SendMessage(GetHandle(), LB_GETCARETINDEX, 0, 0));
  return int(SendMessage(GetHandle(), LB_GETCURSEL, 0, 0));
}

void TDlgListBox::SetItemIndex(int index) {
  if (!HandleAllocated()) {
    pendingIndex_ = index;
    return;
  }
  if (multiSelect) {
    // An index of -1 addresses all items, so this clears the whole selection before the one item
    // is set.
    SendMessage(handle_, LB_SETSEL, 0, -1);
    if (index >= 0) SendMessage(handle_, LB_SETSEL, 1, LPARAM(index));
    SendMessage(handle_, LB_SETCARETINDEX, WPARAM(index), 0);
  } else {
    SendMessage(handle_, LB_SETCURSEL, WPARAM(index), 0);
  }
}

bool TDlgListBox::Selected(int index) {
  if (!multiSelect) return GetItemIndex() == index;
  // The answer is negative for a bad index, which therefore counts as not selected.
  return SendMessage(GetHandle(), LB_GETSEL, WPARAM(index), 0) > 0;
}

// Compares the texts exactly, case included, and returns the first match or -1.
int TDlgListBox::IndexOf(const std::string& s) {
  for (int i = 0; i < Count(); ++i)
    if (Item(i) == s) return i;
  return -1;
}

void TDlgListBox::CNCommand(TWMCommand& message) {
  switch (message.NotifyCode()) {
    // The list sends this for the user's choices, not for LB_SETCURSEL, so SetItemIndex does not
    // fire OnChange.
    case LBN_SELCHANGE:
      if (OnChange) OnChange(this);
      break;
    case LBN_DBLCLK:
      if (OnChoose) OnChoose(this);
      break;
    default:
      break;
  }
}

// ---- TDlgComboBox ---------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TDlgComboBox)
  MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
END_MESSAGE_MAP

TDlgComboBox::TDlgComboBox(TComponent* owner) : TWinControl(owner) {
  tabStop_ = true;
  parentColor_ = false;
  color_ = clWindow;
  brush_->SetColor(color_);
}

void TDlgComboBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "COMBOBOX");
  // This style lets the user pick from the list but not type a text.
  params.Style |= CBS_DROPDOWNLIST | WS_VSCROLL;
}

void TDlgComboBox::CreateWnd() {
  TWinControl::CreateWnd();
  for (const std::string& s : pending_) SendMessage(handle_, CB_ADDSTRING, 0, LPARAM(s.c_str()));
  pending_.clear();
  if (pendingIndex_ >= 0) SendMessage(handle_, CB_SETCURSEL, WPARAM(pendingIndex_), 0);
}

void TDlgComboBox::Add(const std::string& s) {
  if (HandleAllocated()) SendMessage(handle_, CB_ADDSTRING, 0, LPARAM(s.c_str()));
  else pending_.push_back(s);
}

int TDlgComboBox::Count() { return int(SendMessage(GetHandle(), CB_GETCOUNT, 0, 0)); }
int TDlgComboBox::GetItemIndex() { return int(SendMessage(GetHandle(), CB_GETCURSEL, 0, 0)); }
void TDlgComboBox::SetItemIndex(int index) {
  if (HandleAllocated()) SendMessage(handle_, CB_SETCURSEL, WPARAM(index), 0);
  else pendingIndex_ = index;
}

void TDlgComboBox::CNCommand(TWMCommand& message) {
  // As with the list box, a selection set by message sends no CBN_SELCHANGE, so only the user's
  // choice fires OnChange.
  if (message.NotifyCode() == CBN_SELCHANGE && OnChange) OnChange(this);
}

}  // namespace vcl::dialogs
