// TCustomListBox: a list box over the window layer's "LISTBOX" class.
#include <vcl/ListBox.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <gdi/Gdi.h>
#include <rtl/Exceptions.h>
#include <rtl/Format.h>
#include <win/CtlMessages.h>
#include <win/Window.h>

#include "OwnerDrawItem.h"
#include "WindowRows.h"

#include <algorithm>
#include <vector>

// Wraps the system list box, whose window holds the rows, so the strings object mostly turns its
// calls into LB_ messages. Many properties are window styles, and changing one rebuilds the
// window: DestroyWnd saves the rows, objects, selection and top row, and CreateWnd puts them back
// into the new window. A virtual list stores only count_ and gets each text from OnData. Drawing,
// measuring, colour and selection notices come back from the parent as CN_ messages.
IMPLEMENT_CLASS(TCustomListBox) {}
IMPLEMENT_CLASS(TListBox) {
  Published<&TListBox::GetBorderStyle, &TListBox::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&TListBox::GetColor, &TListBox::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TListBox::GetCtl3D, &TListBox::SetCtl3D>("Ctl3D", true);
  Published<&TListBox::GetExtendedSelect, &TListBox::SetExtendedSelect>("ExtendedSelect", true);
  Published<&TListBox::GetFont, &TListBox::SetFont>("Font");
  Published<&TListBox::GetIntegralHeight, &TListBox::SetIntegralHeight>("IntegralHeight", false);
  Published<&TListBox::GetItemHeight, &TListBox::SetItemHeight>("ItemHeight", 16);
  Published<&TListBox::GetItems, &TListBox::SetItems>("Items");
  Published<&TListBox::GetMultiSelect, &TListBox::SetMultiSelect>("MultiSelect", false);
  Published<&TListBox::GetParentColor, &TListBox::SetParentColor>("ParentColor", false);
  Published<&TListBox::GetParentFont, &TListBox::SetParentFont>("ParentFont", true);
  Published<&TListBox::GetSorted, &TListBox::SetSorted>("Sorted", false);
  Published<&TListBox::GetStyle, &TListBox::SetStyle>("Style", lbStandard);
  Published<&TListBox::GetTabOrder, &TListBox::SetTabOrder>("TabOrder");
  Published<&TListBox::GetTabStop, &TListBox::SetTabStop>("TabStop", true);
  Published<&TListBox::OnClick>("OnClick");
  Published<&TListBox::OnDblClick>("OnDblClick");
  Published<&TListBox::OnDrawItem>("OnDrawItem");
  Published<&TListBox::OnEnter>("OnEnter");
  Published<&TListBox::OnExit>("OnExit");
  Published<&TListBox::OnKeyDown>("OnKeyDown");
  Published<&TListBox::OnKeyPress>("OnKeyPress");
  Published<&TListBox::OnMeasureItem>("OnMeasureItem");
  Published<&TListBox::OnMouseDown>("OnMouseDown");
  Published<&TListBox::OnMouseUp>("OnMouseUp");
}

BEGIN_MESSAGE_MAP(TCustomListBox)
  MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
  MESSAGE_HANDLER(CN_DRAWITEM, TMessage, CNDrawItem)
  MESSAGE_HANDLER(CN_MEASUREITEM, TMessage, CNMeasureItem)
  MESSAGE_HANDLER(CN_CTLCOLORLISTBOX, TMessage, CNCtlColor)
  MESSAGE_HANDLER(WM_LBUTTONDOWN, TWMMouse, WMLButtonDown)
END_MESSAGE_MAP

TOwnerDrawState OwnerDrawStateOf(UINT itemState) {
  // Each bit is translated by itself, so a row that is both selected and focused gets both
  // members; other bits are dropped.
  TOwnerDrawState s;
  if (itemState & ODS_SELECTED) s.Include(odSelected);
  if (itemState & ODS_GRAYED) s.Include(odGrayed);
  if (itemState & ODS_DISABLED) s.Include(odDisabled);
  if (itemState & ODS_CHECKED) s.Include(odChecked);
  if (itemState & ODS_FOCUS) s.Include(odFocused);
  return s;
}

namespace {
LRESULT Send(TCustomListBox* lb, UINT msg, WPARAM w = 0, LPARAM l = 0) {
  // GetHandle creates the window when there is none, so reading or changing rows through here can
  // bring it into being. Code that must not do that tests handle_ first.
  return SendMessage(lb->GetHandle(), msg, w, l);
}
using vcl::rows::IndexError;
}  // namespace

// ---- TListBoxStrings ------------------------------------------------------------------------
Integer TListBoxStrings::GetCount() { return Integer(Send(listBox_, LB_GETCOUNT)); }

std::string TListBoxStrings::Get(Integer index) {
  if (listBox_->style_ == lbVirtual) {
    std::string data;
    // Without a handler every row of a virtual list reads as empty text.
    if (listBox_->OnData) listBox_->OnData(listBox_, index, data);
    return data;
  }
  return vcl::rows::Text(listBox_->GetHandle(), LB_GETTEXTLEN, LB_GETTEXT, index);
}

TObject* TListBoxStrings::GetObject(Integer index) {
  if (listBox_->style_ == lbVirtual) return nullptr;
  LRESULT data = Send(listBox_, LB_GETITEMDATA, WPARAM(index));
  // LB_ERR is -1, which may also be the value stored with a row, so it is taken as an error only
  // when the index really is out of range.
  if (data == LB_ERR && (index < 0 || index >= GetCount())) IndexError(index);
  return reinterpret_cast<TObject*>(data);
}

void TListBoxStrings::PutObject(Integer index, TObject* object) {
  if (listBox_->style_ == lbVirtual) return;
  if (index < 0 || index >= GetCount()) IndexError(index);
  Send(listBox_, LB_SETITEMDATA, WPARAM(index), LPARAM(object));
}

void TListBoxStrings::Put(Integer index, const std::string& s) {
  // Writing to a row of a virtual list is ignored, whereas Add and Insert throw.
  if (listBox_->style_ == lbVirtual) return;
  if (index < 0 || index >= GetCount()) IndexError(index);
  // Replacing a row keeps its object and, in a sorted list, moves it to its place.
  int selected = listBox_->GetItemIndex();
  // The object and the selection are read before the delete, which loses both.
  TObject* object = GetObject(index);
  BeginUpdate();
  Delete(index);
  // Insert returns nothing, so the comma expression supplies the index. In a sorted list the row
  // may move: replacing row 0 of "a", "c", "d" by "e" deletes "a" and adds "e" at 2, and the
  // object and selection must follow to 2.
  int at = listBox_->sorted_ ? Add(s) : (Insert(index, s), index);
  PutObject(at, object);
  EndUpdate();
  if (selected == index) listBox_->SetItemIndex(at);
}

Integer TListBoxStrings::Add(const std::string& s) {
  if (listBox_->style_ == lbVirtual) throw EInvalidOperation("A virtual list box has no items to add");
  return vcl::rows::Add(listBox_->GetHandle(), LB_ADDSTRING, s);
}

void TListBoxStrings::Insert(Integer index, const std::string& s) {
  if (listBox_->style_ == lbVirtual) throw EInvalidOperation("A virtual list box has no items to insert");
  vcl::rows::Insert(listBox_->GetHandle(), LB_INSERTSTRING, GetCount(), index, s);
}

void TListBoxStrings::Delete(Integer index) {
  if (index < 0 || index >= GetCount()) IndexError(index);
  if (listBox_->style_ == lbVirtual) {
    // A virtual list has no row to remove, so only the count drops, whatever the index. The OnData
    // handler has to answer for the shifted rows.
    listBox_->SetCount(listBox_->count_ - 1);
    return;
  }
  Send(listBox_, LB_DELETESTRING, WPARAM(index));
}

void TListBoxStrings::Clear() { listBox_->Clear(); }

Integer TListBoxStrings::IndexOf(const std::string& s) {
  if (listBox_->style_ == lbVirtual) return TStrings::IndexOf(s);
  // The start value -1 searches the whole list, and the match covers the full text but ignores
  // case. A virtual list has no stored strings to search, hence the inherited search above.
  return Integer(Send(listBox_, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(s.c_str())));
}

void TListBoxStrings::SetUpdateState(bool updating) {
  Send(listBox_, WM_SETREDRAW, updating ? 0 : 1);
  // Changes made while redraw was off were not painted, so the box is repainted once it is on
  // again.
  if (!updating) listBox_->Invalidate();
}

// ---- TCustomListBox -------------------------------------------------------------------------
TCustomListBox::TCustomListBox(TComponent* owner) : TWinControl(owner) {
  controlStyle_ = {csSetCaption, csDoubleClicks};
  width_ = 121;
  height_ = 97;
  tabStop_ = true;
  parentColor_ = false;
  color_ = clWindow;
  brush_->SetColor(color_);
  items_ = new TListBoxStrings(this);
  canvas_ = new TControlCanvas();
  canvas_->SetControl(this);
}

TCustomListBox::~TCustomListBox() {
  delete canvas_;
  delete items_;
  // Still set only if the window was destroyed with rows in it and not created again.
  delete saved_;
}

void TCustomListBox::CreateParams(TCreateParams& params) {
  // Indexed by the numeric value of style_, so the entries must stay in the order of the
  // enumeration.
  static const DWORD styles[] = {0, LBS_OWNERDRAWFIXED, LBS_OWNERDRAWVARIABLE, LBS_OWNERDRAWFIXED | LBS_NODATA};
  TWinControl::CreateParams(params);
  CreateSubClass(params, "LISTBOX");
  params.Style |= WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | styles[style_];
  // LBS_NODATA may not be combined with LBS_HASSTRINGS or LBS_SORT, so the first is taken out here
  // and the second is not added below.
  if (style_ == lbVirtual) params.Style &= ~DWORD(LBS_HASSTRINGS);
  if (sorted_ && style_ != lbVirtual) params.Style |= LBS_SORT;
  // extendedSelect_ has no effect unless multiSelect_ is set.
  if (multiSelect_) params.Style |= extendedSelect_ ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (!integralHeight_) params.Style |= LBS_NOINTEGRALHEIGHT;
  if (borderStyle_ == bsSingle) {
    if (ctl3D_) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
  }
}

namespace vcl::lists {
// Gives a child window an id of its own when it has none: the owner-draw records that a list
// sends its parent (WM_MEASUREITEM has no window in it) find their control by this id.
void EnsureControlId(HWND window) {
  static LONG_PTR next = 0x7000;
  if (GetWindowLong(window, GWL_ID) != 0) return;
  // Ids run from 0x7001 to 0xEFFF and then start again at 0x7001. An id that the window already
  // has is kept.
  if (++next > 0xEFFF) next = 0x7001;
  SetWindowLong(window, GWL_ID, next);
}
}  // namespace vcl::lists

void TCustomListBox::CreateWnd() {
  // Must come first, because everything below sends messages to the new window.
  TWinControl::CreateWnd();
  vcl::lists::EnsureControlId(handle_);
  // A standard list takes its row height from the font, so the stored height is sent only for the
  // other styles.
  if (style_ != lbStandard) SendMessage(handle_, LB_SETITEMHEIGHT, 0, itemHeight_);
  if (style_ == lbVirtual) {
    SendMessage(handle_, LB_SETCOUNT, WPARAM(count_), 0);
  } else if (saved_) {
    SendMessage(handle_, WM_SETREDRAW, 0, 0);
    for (int i = 0; i < saved_->GetCount(); ++i) {
      LRESULT at = SendMessage(handle_, LB_ADDSTRING, 0, LPARAM(saved_->Get(i).c_str()));
      // The object goes to the index that LB_ADDSTRING returned, not to i, because a sorted box
      // may put the row elsewhere.
      if (at >= 0) SendMessage(handle_, LB_SETITEMDATA, WPARAM(at), LPARAM(saved_->GetObject(i)));
    }
    SendMessage(handle_, WM_SETREDRAW, 1, 0);
    delete saved_;
    saved_ = nullptr;
  }
  // Done after the rows are back, since SetItemIndex turns an index past the end into -1. The top
  // row follows because selecting a row may scroll the list.
  if (savedIndex_ >= 0) SetItemIndex(savedIndex_);
  if (savedTop_ > 0) SendMessage(handle_, LB_SETTOPINDEX, WPARAM(savedTop_), 0);
  // The saved values serve one rebuild only; -1 and 0 mean that nothing is waiting to be restored.
  savedIndex_ = -1;
  savedTop_ = 0;
}

void TCustomListBox::DestroyWnd() {
  if (handle_) {
    // All of this has to be read before the inherited call, because the rows and the selection go
    // with the window.
    savedIndex_ = GetItemIndex();
    savedTop_ = GetTopIndex();
    // The row count of a virtual list is kept in count_, so it has nothing to save.
    if (style_ != lbVirtual) {
      int count = int(SendMessage(handle_, LB_GETCOUNT, 0, 0));
      if (count > 0) {
        delete saved_;
        saved_ = new TStringList();
        for (int i = 0; i < count; ++i) saved_->AddObject(items_->Get(i), items_->GetObject(i));
      }
    }
  }
  TWinControl::DestroyWnd();
}

// ---- Properties -----------------------------------------------------------------------------
void TCustomListBox::SetStyle(TListBoxStyle value) {
  if (style_ == value) return;
  // The rebuild below runs with style_ already changed, so DestroyWnd would treat the old window's
  // rows as being of the new kind. Emptying the window first leaves it nothing to save. Changes
  // among the other styles keep their rows.
  if (handle_ && (style_ == lbVirtual) != (value == lbVirtual)) {
    // Rows do not carry over between a virtual list and one that holds its items.
    SendMessage(handle_, LB_RESETCONTENT, 0, 0);
    count_ = 0;
  }
  style_ = value;
  if (handle_) RecreateWnd();
}

void TCustomListBox::SetSorted(bool value) {
  if (sorted_ == value) return;
  sorted_ = value;
  // Sorting is a window style, so the box is rebuilt. CreateWnd adds the saved rows one by one and
  // a sorted box places each of them; turning sorting off leaves the rows in the order they had.
  if (handle_) RecreateWnd();
}

void TCustomListBox::SetMultiSelect(bool value) {
  if (multiSelect_ == value) return;
  multiSelect_ = value;
  if (handle_) RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool value) {
  if (extendedSelect_ == value) return;
  extendedSelect_ = value;
  if (handle_) RecreateWnd();
}

void TCustomListBox::SetIntegralHeight(bool value) {
  if (integralHeight_ == value) return;
  integralHeight_ = value;
  if (handle_) RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle value) {
  // Any value other than bsNone counts as bsSingle, and this is done before the comparison so that
  // such a value does not cause a needless rebuild.
  if (value != bsNone) value = bsSingle;
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  if (handle_) RecreateWnd();
}

int TCustomListBox::GetItemHeight() {
  // A standard list with a window reports the height actually in use; otherwise the stored value
  // is returned.
  if (handle_ && style_ == lbStandard) return int(SendMessage(handle_, LB_GETITEMHEIGHT, 0, 0));
  return itemHeight_;
}

void TCustomListBox::SetItemHeight(int value) {
  // Zero and negative heights are ignored, not clamped.
  if (value <= 0 || itemHeight_ == value) return;
  itemHeight_ = value;
  if (handle_ && style_ != lbStandard) RecreateWnd();
}

int TCustomListBox::GetCount() {
  if (style_ == lbVirtual) return count_;
  return items_->GetCount();
}

void TCustomListBox::SetCount(int value) {
  if (style_ != lbVirtual) throw EInvalidOperation("Only a virtual list box has a count of its own");
  // A negative count becomes 0. The value is kept without a window too, and CreateWnd sends it
  // when there is one.
  count_ = std::max(0, value);
  if (handle_) SendMessage(handle_, LB_SETCOUNT, WPARAM(count_), 0);
}

int TCustomListBox::GetItemIndex() {
  // While the window is gone, the index saved by DestroyWnd answers, and no new window is created
  // just to ask.
  if (!handle_ && savedIndex_ >= 0) return savedIndex_;
  // With multiple selection there is no single selected row, so the row with the caret stands for
  // it.
  if (multiSelect_) return int(Send(this, LB_GETCARETINDEX));
  return int(Send(this, LB_GETCURSEL));
}

void TCustomListBox::SetItemIndex(int value) {
  if (value >= GetCount()) value = -1;
  // With multiple selection the same caret row does not mean the same selection, so the work below
  // is still done.
  if (GetItemIndex() == value && !multiSelect_) return;
  if (multiSelect_) {
    if (value >= 0) {
      // An index of -1 addresses all rows: everything is deselected first, so that value ends up
      // as the only selected row.
      Send(this, LB_SETSEL, 0, -1);
      Send(this, LB_SETSEL, 1, value);
      Send(this, LB_SETCARETINDEX, WPARAM(value), 0);
    }
  } else {
    Send(this, LB_SETCURSEL, WPARAM(value));
  }
}

bool TCustomListBox::GetSelected(int index) {
  LRESULT r = Send(this, LB_GETSEL, WPARAM(index));
  // LB_GETSEL answers a bad index with a negative value, so no separate range check is needed.
  if (r < 0) IndexError(index);
  return r != 0;
}

void TCustomListBox::SetSelected(int index, bool value) {
  if (index < 0 || index >= GetCount()) IndexError(index);
  if (multiSelect_) {
    Send(this, LB_SETSEL, value ? 1 : 0, index);
  } else if (value) {
    Send(this, LB_SETCURSEL, WPARAM(index));
  } else if (GetItemIndex() == index) {
    // Reached only when index is the current row, so deselecting any other row leaves the
    // selection alone.
    Send(this, LB_SETCURSEL, WPARAM(-1));
  }
}

int TCustomListBox::GetSelCount() {
  if (multiSelect_) return int(Send(this, LB_GETSELCOUNT));
  // LB_GETSELCOUNT is an error on a single-selection box, so the count is derived from the current
  // row.
  return GetItemIndex() >= 0 ? 1 : 0;
}

int TCustomListBox::GetTopIndex() { return int(Send(this, LB_GETTOPINDEX)); }
void TCustomListBox::SetTopIndex(int value) {
  if (GetTopIndex() != value) Send(this, LB_SETTOPINDEX, WPARAM(std::max(0, value)));
}

int TCustomListBox::ItemAtPos(const TPoint& pos, bool existing) {
  TRect client = GetClientRect();
  // When no row is hit, existing chooses the answer: with 5 rows it is -1 if true, or 5, the place
  // of a new row, if false.
  if (pos.x < client.left || pos.x >= client.right || pos.y < client.top || pos.y >= client.bottom)
    return existing ? -1 : GetCount();
  int count = GetCount();
  // Walk the visible rows from the top: only those can be under a point of the client area.
  for (int i = GetTopIndex(); i < count; ++i) {
    TRect r = ItemRect(i);
    // ItemRect gives an empty rectangle when it fails, which ends the walk, as does the first row
    // below the client area. With rows 16 high and row 10 at the top, y = 40 passes rows 10 and 11
    // and returns 12.
    if (r.bottom <= r.top || r.top >= client.bottom) break;
    if (pos.y >= r.top && pos.y < r.bottom) return i;
  }
  return existing ? -1 : count;
}

TRect TCustomListBox::ItemRect(int index) {
  RECT r{};
  int count = GetCount();
  // An index equal to the count is allowed and handled at the end; anything beyond it gives an
  // empty rectangle.
  if (index < 0 || index > count) return TRect{};
  if (index < count) {
    if (Send(this, LB_GETITEMRECT, WPARAM(index), LPARAM(&r)) == LB_ERR) return TRect{};
    return TRect{r.left, r.top, r.right, r.bottom};
  }
  // One past the last row: where a new row would go.
  if (count == 0) {
    TRect client = GetClientRect();
    return TRect{0, 0, client.right, GetItemHeight()};
  }
  Send(this, LB_GETITEMRECT, WPARAM(count - 1), LPARAM(&r));
  int h = r.bottom - r.top;
  // The new row is given the height of the last one: if that spans 32 to 48, the result spans 48
  // to 64.
  return TRect{r.left, r.bottom, r.right, r.bottom + h};
}

void TCustomListBox::Clear() {
  if (style_ == lbVirtual) {
    SetCount(0);
    return;
  }
  Send(this, LB_RESETCONTENT);
}

// ---- Drawing --------------------------------------------------------------------------------
void TCustomListBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
  // A handler takes over the whole drawing of the row, including its background.
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  canvas_->FillRect(rect);
  // The background is filled even for an index without a row, which Windows can pass when an empty
  // list has the focus.
  if (index >= 0 && index < GetCount())
    canvas_->TextOut(rect.left + 2, rect.top, items_->Get(index));
}

void TCustomListBox::MeasureItem(int index, int& height) {
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

void TCustomListBox::CNDrawItem(TMessage& message) {
  if (vcl::ownerdraw::PaintItem(canvas_, GetFont(), GetBrush(), message,
                               [this](int index, TRect rect, TOwnerDrawState state) { DrawItem(index, rect, state); }))
    message.Result = 1;
}

void TCustomListBox::CNMeasureItem(TMessage& message) {
  auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
  if (!mis) return;
  int height = itemHeight_;
  // Only the variable style asks the handler, which starts from itemHeight_ and may change it. A
  // result of 0 or less is raised to 1.
  if (style_ == lbOwnerDrawVariable) MeasureItem(int(mis->itemID), height);
  mis->itemHeight = UINT(std::max(1, height));
  message.Result = 1;
}

void TCustomListBox::CNCommand(TWMCommand& message) {
  switch (message.NotifyCode()) {
    case LBN_SELCHANGE:
      // Windows also sends this notice when the selection is moved with the keyboard, so Click
      // runs for the arrow keys too.
      Click();
      break;
    case LBN_DBLCLK:
      DblClick();
      break;
  }
}

void TCustomListBox::CNCtlColor(TMessage& message) {
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  SetTextColor(dc, ColorToRGB(GetFont()->GetColor()));
  SetBkColor(dc, ColorToRGB(color_));
  // The list box paints its background with the returned brush, while the colours set on the
  // device context apply to the text and the area right behind it. The brush still belongs to the
  // control.
  message.Result = LRESULT(brush_->GetHandle());
}

void TCustomListBox::WMLButtonDown(TWMMouse& message) {
  // A click takes the focus first, as the window itself would.
  if (CanFocus() && !Focused()) SetFocus();
  INHERITED_MESSAGE(message);
}
