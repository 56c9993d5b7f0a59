// TCustomComboBox: a combo box over the window layer's "COMBOBOX" class.
#include <vcl/ComboBox.h>
#include <vcl/Forms.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <gdi/Gdi.h>
#include <rtl/Exceptions.h>
#include <rtl/Format.h>
#include <win/CtlMessages.h>
#include <win/Subclass.h>
#include <win/Window.h>

#include "OwnerDrawItem.h"
#include "WindowRows.h"

#include <algorithm>
#include <cstring>

// Wraps a COMBOBOX window as a control: the rows live in the window, and TComboBoxStrings reads
// and changes them by message. Style and sort order are fixed when the window is made, so changing
// them rebuilds it; DestroyWnd saves the rows, their objects and the chosen index, and CreateWnd
// puts them back. Keys typed in the inner edit window pass through EditWndProc first, so the
// combo's key events see them. Notifications arrive as CN_ messages, which CNCommand turns into
// events and the draw and measure handlers use for owner-drawn rows.
IMPLEMENT_CLASS(TCustomComboBox) {}
IMPLEMENT_CLASS(TComboBox) {
  // The values given here for Color, ParentColor and TabStop agree with what the TCustomComboBox
  // constructor sets, so a change to one belongs in both places.
  Published<&TComboBox::GetColor, &TComboBox::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TComboBox::GetCtl3D, &TComboBox::SetCtl3D>("Ctl3D", true);
  Published<&TComboBox::GetDropDownCount, &TComboBox::SetDropDownCount>("DropDownCount", 8);
  Published<&TComboBox::GetFont, &TComboBox::SetFont>("Font");
  Published<&TComboBox::GetItemHeight, &TComboBox::SetItemHeight>("ItemHeight", 16);
  Published<&TComboBox::GetItems, &TComboBox::SetItems>("Items");
  Published<&TComboBox::GetMaxLength, &TComboBox::SetMaxLength>("MaxLength", 0);
  Published<&TComboBox::GetParentColor, &TComboBox::SetParentColor>("ParentColor", false);
  Published<&TComboBox::GetParentFont, &TComboBox::SetParentFont>("ParentFont", true);
  Published<&TComboBox::GetSorted, &TComboBox::SetSorted>("Sorted", false);
  Published<&TComboBox::GetStyle, &TComboBox::SetStyle>("Style", csDropDown);
  Published<&TComboBox::GetTabOrder, &TComboBox::SetTabOrder>("TabOrder");
  Published<&TComboBox::GetTabStop, &TComboBox::SetTabStop>("TabStop", true);
  Published<&TComboBox::GetText, &TComboBox::SetText>("Text");
  Published<&TComboBox::OnChange>("OnChange");
  Published<&TComboBox::OnClick>("OnClick");
  Published<&TComboBox::OnDblClick>("OnDblClick");
  Published<&TComboBox::OnDrawItem>("OnDrawItem");
  Published<&TComboBox::OnDropDown>("OnDropDown");
  Published<&TComboBox::OnEnter>("OnEnter");
  Published<&TComboBox::OnExit>("OnExit");
  Published<&TComboBox::OnKeyDown>("OnKeyDown");
  Published<&TComboBox::OnKeyPress>("OnKeyPress");
  Published<&TComboBox::OnMeasureItem>("OnMeasureItem");
}

BEGIN_MESSAGE_MAP(TCustomComboBox)
  MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
  MESSAGE_HANDLER(CN_DRAWITEM, TMessage, CNDrawItem)
  MESSAGE_HANDLER(CN_MEASUREITEM, TMessage, CNMeasureItem)
END_MESSAGE_MAP

namespace vcl::lists {
void EnsureControlId(HWND window);
}

namespace {
LRESULT Send(TCustomComboBox* cb, UINT msg, WPARAM w = 0, LPARAM l = 0) {
  return SendMessage(cb->GetHandle(), msg, w, l);
}
using vcl::rows::IndexError;
}  // namespace

// ---- TComboBoxStrings -----------------------------------------------------------------------
Integer TComboBoxStrings::GetCount() { return Integer(Send(combo_, CB_GETCOUNT)); }

std::string TComboBoxStrings::Get(Integer index) {
  return vcl::rows::Text(combo_->GetHandle(), CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
}

TObject* TComboBoxStrings::GetObject(Integer index) {
  // Checked before sending, because the message reports a bad index as CB_ERR, and that -1 would
  // otherwise be cast to an object pointer.
  if (index < 0 || index >= GetCount()) IndexError(index);
  return reinterpret_cast<TObject*>(Send(combo_, CB_GETITEMDATA, WPARAM(index)));
}

void TComboBoxStrings::PutObject(Integer index, TObject* object) {
  if (index < 0 || index >= GetCount()) IndexError(index);
  Send(combo_, CB_SETITEMDATA, WPARAM(index), LPARAM(object));
}

Integer TComboBoxStrings::Add(const std::string& s) { return vcl::rows::Add(combo_->GetHandle(), CB_ADDSTRING, s); }

void TComboBoxStrings::Insert(Integer index, const std::string& s) {
  vcl::rows::Insert(combo_->GetHandle(), CB_INSERTSTRING, GetCount(), index, s);
}

void TComboBoxStrings::Delete(Integer index) {
  if (index < 0 || index >= GetCount()) IndexError(index);
  Send(combo_, CB_DELETESTRING, WPARAM(index));
}

void TComboBoxStrings::Clear() {
  // The text of the field stays; only the rows go.
  std::string text = combo_->GetText();
  // Resetting the content also empties the edit field, which is why the text is read before this
  // and put back for the two styles that have such a field.
  Send(combo_, CB_RESETCONTENT);
  if (combo_->style_ == csDropDown || combo_->style_ == csSimple) combo_->SetText(text);
}

Integer TComboBoxStrings::IndexOf(const std::string& s) {
  // A start of -1 searches from the first row. The whole string must match, without regard to
  // case, and -1 comes back when no row does.
  return Integer(Send(combo_, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(s.c_str())));
}

void TComboBoxStrings::SetUpdateState(bool updating) {
  // Drawing is off while a batch of changes runs. Turning it on again does not repaint what
  // changed meanwhile, hence the Invalidate.
  Send(combo_, WM_SETREDRAW, updating ? 0 : 1);
  if (!updating) combo_->Invalidate();
}

// ---- TCustomComboBox ------------------------------------------------------------------------
TCustomComboBox::TCustomComboBox(TComponent* owner) : TWinControl(owner) {
  controlStyle_ = {csSetCaption, csDoubleClicks, csFixedHeight};
  width_ = 145;
  height_ = 25;
  tabStop_ = true;
  parentColor_ = false;
  color_ = clWindow;
  brush_->SetColor(color_);
  items_ = new TComboBoxStrings(this);
  canvas_ = new TControlCanvas();
  canvas_->SetControl(this);
  editHook_ = new TWindowSubclass();
}

TCustomComboBox::~TCustomComboBox() {
  delete editHook_;
  delete canvas_;
  delete items_;
  // Null unless the window was destroyed with rows in it and not created again since.
  delete saved_;
}

void TCustomComboBox::CreateParams(TCreateParams& params) {
  // Indexed by style_, so the entries must stay in the order of the TComboBoxStyle values. The two
  // owner-drawn styles are drop-down lists without an edit field.
  static const DWORD styles[] = {CBS_DROPDOWN, CBS_SIMPLE, CBS_DROPDOWNLIST,
                                 CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE};
  TWinControl::CreateParams(params);
  CreateSubClass(params, "COMBOBOX");
  params.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL | styles[style_];
  if (sorted_) params.Style |= CBS_SORT;
}

void TCustomComboBox::CreateWnd() {
  // Copied before the window exists, so the restore at the end works from the text held before
  // creation and not from what the steps between leave behind.
  std::string text = text_;
  TWinControl::CreateWnd();
  vcl::lists::EnsureControlId(handle_);
  // Typing goes to the combo's inner EDIT child, not to the combo window, so that child is hooked.
  // Styles without an edit field find none, and editWindow_ stays null.
  for (HWND child = GetWindow(handle_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[16] = "";
    GetClassName(child, cls, int(sizeof cls));
    if (std::strcmp(cls, "EDIT") == 0) {
      editHook_->Install(child, this, &TCustomComboBox::EditWndProc);
      editWindow_ = child;
      break;
    }
  }
  SendMessage(handle_, CB_LIMITTEXT, WPARAM(maxLength_), 0);
  if (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable) {
    SendMessage(handle_, CB_SETITEMHEIGHT, 0, itemHeight_);
    // An index of -1 addresses the selection field instead of a list row, so the field and the
    // rows get the same height.
    SendMessage(handle_, CB_SETITEMHEIGHT, WPARAM(-1), itemHeight_);
  }
  if (saved_) {
    for (int i = 0; i < saved_->GetCount(); ++i) {
      LRESULT at = SendMessage(handle_, CB_ADDSTRING, 0, LPARAM(saved_->Get(i).c_str()));
      // The object goes to the position the window reports, since a sorted list may place the row
      // elsewhere than at i. A negative result means the row was not added, and its object is
      // skipped.
      if (at >= 0) SendMessage(handle_, CB_SETITEMDATA, WPARAM(at), LPARAM(saved_->GetObject(i)));
    }
    delete saved_;
    saved_ = nullptr;
  }
  if (savedIndex_ >= 0) SendMessage(handle_, CB_SETCURSEL, WPARAM(savedIndex_), 0);
  // An edit field keeps what was typed in it, chosen row or not.
  if (!text.empty() && (style_ == csDropDown || style_ == csSimple)) SetWindowText(handle_, text.c_str());
  savedIndex_ = -1;
}

void TCustomComboBox::DestroyWnd() {
  // The edit child may already be gone by now; the hook is then removed without a window to
  // restore.
  editHook_->Remove(editWindow_ && IsWindow(editWindow_) ? editWindow_ : nullptr);
  editWindow_ = nullptr;
  if (handle_) {
    // Index, rows and objects must be read before the inherited DestroyWnd, as they are kept in
    // the window and vanish with it.
    savedIndex_ = int(SendMessage(handle_, CB_GETCURSEL, 0, 0));
    int count = int(SendMessage(handle_, CB_GETCOUNT, 0, 0));
    if (count > 0) {
      delete saved_;
      saved_ = new TStringList();
      for (int i = 0; i < count; ++i) saved_->AddObject(items_->Get(i), items_->GetObject(i));
    }
  }
  TWinControl::DestroyWnd();
}

LRESULT TCustomComboBox::EditWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Fetched before any handler runs, so the final call does not depend on what a handler does to
  // the hook.
  WNDPROC previous = editHook_->Previous();
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYUP || msg == WM_CHAR) {
    TWMKey key;
    key.Msg = msg;
    key.WParam = wParam;
    key.LParam = lParam;
    bool eaten = msg == WM_CHAR ? DoKeyPress(key)
                 : msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN ? DoKeyDown(key)
                                                              : DoKeyUp(key);
    // An eaten key never reaches the edit window, so it neither types nor moves the caret.
    if (eaten) return 0;
    wParam = key.WParam;  // a handler may have changed the key
  }
  return CallWindowProc(previous, window, msg, wParam, lParam);
}

// ---- Properties -----------------------------------------------------------------------------
void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  if (style_ == value) return;
  style_ = value;
  if (value == csSimple) controlStyle_.Exclude(csFixedHeight);
  else controlStyle_.Include(csFixedHeight);
  // The window style is chosen in CreateParams, so it takes a new window to apply the change.
  // Without one yet, the stored value is enough.
  if (handle_) RecreateWnd();
}

void TCustomComboBox::SetSorted(bool value) {
  if (sorted_ == value) return;
  sorted_ = value;
  if (handle_) RecreateWnd();
}

void TCustomComboBox::SetDropDownCount(int value) { dropDownCount_ = std::max(1, value); }

bool TCustomComboBox::GetDroppedDown() {
  return handle_ && SendMessage(handle_, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool value) { Send(this, CB_SHOWDROPDOWN, value ? 1 : 0); }

int TCustomComboBox::GetItemIndex() {
  // Between DestroyWnd and the next CreateWnd the chosen index exists only in savedIndex_.
  if (!handle_ && savedIndex_ >= 0) return savedIndex_;
  return int(Send(this, CB_GETCURSEL));
}

void TCustomComboBox::SetItemIndex(int value) {
  // An index past the end clears the selection: with 3 rows, 3 becomes -1, which CB_SETCURSEL
  // takes as no choice.
  if (value >= items_->GetCount()) value = -1;
  Send(this, CB_SETCURSEL, WPARAM(value));
}

int TCustomComboBox::GetItemHeight() {
  // Rows the window draws itself have a height the window decides, so it is asked; owner-drawn
  // rows use the stored one.
  if (handle_ && style_ != csOwnerDrawFixed && style_ != csOwnerDrawVariable)
    return int(SendMessage(handle_, CB_GETITEMHEIGHT, 0, 0));
  return itemHeight_;
}

void TCustomComboBox::SetItemHeight(int value) {
  if (value <= 0 || itemHeight_ == value) return;
  itemHeight_ = value;
  // CreateWnd sends the height, so a rebuild applies it. Other styles just store the value.
  if (handle_ && (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable)) RecreateWnd();
}

void TCustomComboBox::SetMaxLength(int value) {
  // Negative values become 0, which CB_LIMITTEXT takes as its default limit and not as a ban on
  // typing.
  maxLength_ = std::max(0, value);
  if (handle_) SendMessage(handle_, CB_LIMITTEXT, WPARAM(maxLength_), 0);
}

int TCustomComboBox::GetSelStart() {
  // Both start at 0, so a combo without an edit field, where the message fills in nothing, reports
  // position 0.
  DWORD start = 0, end = 0;
  Send(this, CB_GETEDITSEL, WPARAM(&start), LPARAM(&end));
  return int(start);
}

void TCustomComboBox::SetSelStart(int value) {
  value = std::max(0, value);
  Send(this, CB_SETEDITSEL, 0, MAKELPARAM(value, value));
}

int TCustomComboBox::GetSelLength() {
  DWORD start = 0, end = 0;
  Send(this, CB_GETEDITSEL, WPARAM(&start), LPARAM(&end));
  return int(end - start);
}

void TCustomComboBox::SetSelLength(int value) {
  int start = GetSelStart();
  int end = std::max(0, start + value);
  // The low word carries the start and the high word the end, not the length: start 3 with length
  // 4 sends 3 and 7.
  Send(this, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
}

std::string TCustomComboBox::GetSelText() {
  std::string text = GetText();
  int start = GetSelStart();
  int length = GetSelLength();
  // A start at or past the end of the text would make substr raise or yield nothing, so it returns
  // early; a length running past the end is cut by substr.
  if (start < 0 || std::size_t(start) >= text.size() || length <= 0) return std::string();
  return text.substr(std::size_t(start), std::size_t(length));
}

void TCustomComboBox::SetSelText(const std::string& value) {
  if (style_ != csDropDown && style_ != csSimple) return;
  std::string text = GetText();
  // Start and length are clamped to the text before replacing. With "hello", start 1, length 3 and
  // value "XY", the text becomes "hXYo" and the caret lands at 3, just after the inserted part.
  std::size_t start = std::min(text.size(), std::size_t(std::max(0, GetSelStart())));
  std::size_t length = std::min(text.size() - start, std::size_t(std::max(0, GetSelLength())));
  text.replace(start, length, value);
  SetText(text);
  int caret = int(start + value.size());
  Send(this, CB_SETEDITSEL, 0, MAKELPARAM(caret, caret));
}

// The end word 0xFFFF reads as -1 in 16 bits, which means up to the end of the text.
void TCustomComboBox::SelectAll() { Send(this, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF)); }

// Drops the field's text as well as the rows, unlike Clear on the items, which keeps the text.
void TCustomComboBox::Clear() {
  SetText("");
  Send(this, CB_RESETCONTENT);
}

// ---- Events ---------------------------------------------------------------------------------
void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CNCommand(TWMCommand& message) {
  switch (message.NotifyCode()) {
    case CBN_DBLCLK:
      DblClick();
      break;
    case CBN_EDITCHANGE:
      Change();
      break;
    case CBN_DROPDOWN: {
      DropDown();
      // The list shows DropDownCount rows: the height asked for beyond the field is the
      // list's height.
      int rows = std::max(1, std::min(dropDownCount_, std::max(1, items_->GetCount())));
      int rowHeight = int(SendMessage(handle_, CB_GETITEMHEIGHT, 0, 0));
      if (rowHeight <= 0) rowHeight = itemHeight_;
      RECT r;
      GetWindowRect(handle_, &r);
      // With 20 items, a DropDownCount of 8 and rows of 16, the window is asked to be 8 * 16 + 2 =
      // 130 higher than it is; with 3 items, 50. An empty list still gets room for one row.
      SetWindowPos(handle_, nullptr, 0, 0, r.right - r.left, (r.bottom - r.top) + rows * rowHeight + 2,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
      break;
    }
    case CBN_SELCHANGE:
      // Picking a row raises OnClick first and then OnChange, while typing in the field raises
      // OnChange alone.
      Click();
      Change();
      break;
    case CBN_SETFOCUS:
      // The focus went into the combo's edit: the form's focused control is the combo, so the
      // control that had it gets its exit now.
      if (TCustomForm* form = GetParentForm(this))
        if (form->GetActiveControl() != this) form->SetFocusedControl(this);
      break;
  }
}

void TCustomComboBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
  // A handler takes over the whole item, background included; the default drawing below does not
  // run as well.
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  canvas_->FillRect(rect);
  // The index can be -1 when there is no row to show, and then the background alone is painted.
  if (index >= 0 && index < items_->GetCount()) canvas_->TextOut(rect.left + 2, rect.top, items_->Get(index));
}

void TCustomComboBox::MeasureItem(int index, int& height) {
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

void TCustomComboBox::CNDrawItem(TMessage& message) {
  // Result becomes 1, meaning handled, only when PaintItem reports success.
  if (vcl::ownerdraw::PaintItem(canvas_, GetFont(), GetBrush(), message,
                               [this](int index, TRect rect, TOwnerDrawState state) { DrawItem(index, rect, state); }))
    message.Result = 1;
}

void TCustomComboBox::CNMeasureItem(TMessage& message) {
  auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
  if (!mis) return;
  int height = itemHeight_;
  // An itemID of -1 stands for the selection field; cast to int it is negative, so OnMeasureItem
  // is not asked and the field keeps itemHeight_. The handler gets itemHeight_ as its starting
  // value, and a result of 0 or less is raised to 1.
  if (style_ == csOwnerDrawVariable && int(mis->itemID) >= 0) MeasureItem(int(mis->itemID), height);
  mis->itemHeight = UINT(std::max(1, height));
  message.Result = 1;
}
