// The incremental-search combo over a string list with optional paired values, its
// drop-down list box and the published TBrenwick.
#include <brenwickset/Brenwick.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <rtl/Exceptions.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <vcl/Menus.h>
#include <win/Windows.h>

using brenwickset::AsciiUpper;

// ---- Options ---------------------------------------------------------------------------------
IMPLEMENT_CLASS(TListBoxOptions) {
  Published<&TListBoxOptions::GetSorted, &TListBoxOptions::SetSorted>("Sorted", false);
}

TListBoxOptions::TListBoxOptions(TCustomIncListBoxCombo* owner) : TDropDownOptions(owner), listCombo_(owner) {}

void TListBoxOptions::SetSorted(bool value) {
  if (value && !sorted_ && listCombo_) listCombo_->Sort();
  sorted_ = value;
  if (listCombo_) listCombo_->UpdateListSorting();
}

// ---- The list window -------------------------------------------------------------------------
IMPLEMENT_CLASS(TDropDownList) {}

BEGIN_MESSAGE_MAP(TDropDownList)
  MESSAGE_HANDLER(WM_LBUTTONDOWN, TWMMouse, WMLButtonDown)
  MESSAGE_HANDLER(WM_LBUTTONUP, TWMMouse, WMLButtonUp)
  MESSAGE_HANDLER(WM_MOUSEMOVE, TWMMouse, WMMouseMove)
  MESSAGE_HANDLER(WM_MOUSEACTIVATE, TMessage, WMMouseActivate)
  MESSAGE_HANDLER(WM_SETREDRAW, TMessage, WMSetRedraw)
END_MESSAGE_MAP

TDropDownList::TDropDownList(TComponent* owner) : TCustomListBox(owner) {
  SetControlStyle(GetControlStyle() + TControlStyle{csReplicatable});
  SetTabStop(false);
  SetVisible(false);
}

void TDropDownList::CreateParams(TCreateParams& params) {
  TCustomListBox::CreateParams(params);
  params.WindowClass.style = CS_SAVEBITS;
  // Never activated (it answers every mouse activation with no activation), and so marked,
  // so that a desktop showing it as a window of its own gives it neither the focus nor a
  // window manager's handling (under which a click on an item was lost).
  params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  // Made without WS_VISIBLE whatever the parent's state; shown only when dropped down.
  params.Style &= ~DWORD(WS_VISIBLE);
}

void TDropDownList::CreateWnd() {
  TCustomListBox::CreateWnd();
  if (!GetComponentState().Contains(csDesigning)) {
    // A top-level window, so that it can hang below the edit outside the form.
    ::SetParent(GetHandle(), nullptr);
  }
  // Draws its selection in the focused colours without taking the focus.
  CallWindowProc(GetDefWndProc(), GetHandle(), WM_SETFOCUS, 0, 0);
}

// Turning redrawing back on (after the items changed) marks a window visible: the hidden list
// stays hidden until the combo drops it down.
void TDropDownList::WMSetRedraw(TMessage& message) {
  INHERITED_MESSAGE(message);
  if (message.WParam && !GetVisible() && HandleAllocated()) {
    HWND h = GetHandle();
    SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) & ~LONG_PTR(WS_VISIBLE));
  }
}

bool TDropDownList::MayTake() {
  return combo_ && combo_->CanModify() && GetItems()->GetCount() > 0;
}

void TDropDownList::SelectAt(int x, int y) {
  int index = ItemAtPos(TPoint{x, y}, true);
  if (index >= 0 && index != GetItemIndex()) SetItemIndex(index);
}

void TDropDownList::TakeSelection() {
  TCustomIncListBoxCombo* c = combo_;
  {
    TSearchGuard guard(c->searchReady_);
    c->SetFound(true);
    int index = GetItemIndex();
    if (index >= 0) {
      c->SetText(GetItems()->Get(index));
      c->value_ = c->ValueAt(index);
    }
    c->TextChanged();
  }
  c->SelectAll();
}

// The list handles the press itself (selecting the row under the mouse and tracking it while
// the button is held), so that the keyboard focus stays with the edit.
void TDropDownList::WMLButtonDown(TWMMouse& message) {
  if (!MayTake()) return;
  SelectAt(message.XPos(), message.YPos());
  SetCapture(GetHandle());
  tracking_ = true;
  TakeSelection();
}

void TDropDownList::WMMouseMove(TWMMouse& message) {
  if (tracking_) SelectAt(message.XPos(), message.YPos());
  else INHERITED_MESSAGE(message);
}

void TDropDownList::WMLButtonUp(TWMMouse& message) {
  const bool wasTracking = tracking_;
  tracking_ = false;
  if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
  if (!MayTake() || !wasTracking) return;
  SelectAt(message.XPos(), message.YPos());
  TakeSelection();
  combo_->CloseUp();
}

void TDropDownList::WMMouseActivate(TMessage& message) { message.Result = MA_NOACTIVATE; }

// ---- The combo -------------------------------------------------------------------------------
IMPLEMENT_CLASS(TCustomIncListBoxCombo) {}

BEGIN_MESSAGE_MAP(TCustomIncListBoxCombo)
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
END_MESSAGE_MAP

TCustomIncListBoxCombo::TCustomIncListBoxCombo(TComponent* owner) : TCustomBrenwick(owner) {
  searchReady_ = true;
  foundIndex_ = 0;
  values_ = new TStringList;
  list_ = new TDropDownList(this);
  list_->SetWidth(0);
  list_->SetCombo(this);
  list_->SetParent(this);
  list_->SetVisible(false);
  options_ = new TListBoxOptions(this);
}

TCustomIncListBoxCombo::~TCustomIncListBoxCombo() {
  delete values_;
  values_ = nullptr;
  delete options_;
  options_ = nullptr;
  delete list_;
  list_ = nullptr;
}

TWinControl* TCustomIncListBoxCombo::DropDownList() { return list_; }

TStrings* TCustomIncListBoxCombo::GetItems() const { return list_ ? list_->GetItems() : nullptr; }

void TCustomIncListBoxCombo::SetItems(TStrings* value) {
  if (!list_) return;
  list_->GetItems()->Assign(value);
  if (options_->GetSorted()) Sort();
  Refresh();
}

void TCustomIncListBoxCombo::SetValues(TStrings* value) {
  values_->Assign(value);
  UpdateListSorting();
  if (options_->GetSorted() && useValues_) Sort();
  Refresh();
}

void TCustomIncListBoxCombo::SetUseValues(bool value) {
  useValues_ = value;
  UpdateListSorting();
  Refresh();
}

// The list box sorts by itself only when no values are paired with its items: its own
// ordering would move items away from their values.
void TCustomIncListBoxCombo::UpdateListSorting() {
  if (list_) list_->SetSorted(!useValues_ && values_->GetCount() == 0 && options_->GetSorted());
}

std::string TCustomIncListBoxCombo::ValueAt(int index) const {
  TStrings* items = GetItems();
  if (!items || index < 0) return {};
  if (useValues_) return index < values_->GetCount() ? values_->Get(index) : std::string();
  return index < items->GetCount() ? items->Get(index) : std::string();
}

int TCustomIncListBoxCombo::GetItemIndex() const { return list_ ? list_->GetItemIndex() : -1; }

void TCustomIncListBoxCombo::SetItemIndex(int index) {
  if (!list_) return;
  if (!GetComponentState().Contains(csDesigning) && index == list_->GetItemIndex() && index != -1) return;
  if (index >= list_->GetItems()->GetCount()) return;
  {
    TSearchGuard guard(searchReady_);
    if (index < 0) {
      SetFound(false);
      SetText("");
      value_.clear();
      if (list_->GetItemIndex() != index) {
        list_->SetItemIndex(0);
        list_->SetItemIndex(-1);
        TCustomBrenwick::TextChanged();
      }
    } else {
      list_->SetItemIndex(index);
      SetFound(true);
      SetText(list_->GetItems()->Get(index));
      value_ = ValueAt(index);
      TextChanged();
    }
  }
  SelectAll();
}

void TCustomIncListBoxCombo::SetValue(const std::string& v) {
  int index = -1;
  if (TStrings* items = GetItems()) {
    TStrings* source = useValues_ ? static_cast<TStrings*>(values_) : items;
    for (int i = 0; i < source->GetCount(); ++i)
      if (source->Get(i) == v) {
        index = i;
        break;
      }
  }
  SetItemIndex(index);
  value_ = v;
}

void TCustomIncListBoxCombo::DoSearch(bool sync) {
  TStrings* items = GetItems();
  if (!items || items->GetCount() == 0) return;
  foundIndex_ = 0;
  int best = 0;
  const int count = items->GetCount();
  for (int i = 0; i < count; ++i) {
    const std::string item = items->Get(i);
    std::size_t n = std::min(item.size(), searchText_.size());
    int same = 0;
    while (std::size_t(same) < n && AsciiUpper(item[std::size_t(same)]) == AsciiUpper(searchText_[std::size_t(same)]))
      ++same;
    if (same > best) {
      best = same;
      foundIndex_ = i;
    }
  }
  foundText_ = items->Get(foundIndex_);
  const bool whole = best == int(searchText_.size());
  if (sync || whole) {
    list_->SetItemIndex(foundIndex_);
    value_ = ValueAt(foundIndex_);
    if (!whole) {
      list_->SetItemIndex(-1);
      value_.clear();
    }
  }
  if (searchText_.empty() && GetCanBeBlank()) {
    list_->SetItemIndex(-1);
    foundText_.clear();
    value_.clear();
  }
}

void TCustomIncListBoxCombo::TextChanged() {
  TCustomBrenwick::TextChanged();
  TStrings* items = GetItems();
  if (GetTextLen() == 0 && GetStyle() == csIncSearch && items && items->GetCount() > 0 && !GetCanBeBlank()) {
    SetFound(true);
    SetTextQuiet(items->Get(0));
    value_ = useValues_ ? (values_->GetCount() > 0 ? values_->Get(0) : std::string()) : GetText();
    list_->SetItemIndex(0);
    SelectAll();
  }
}

void TCustomIncListBoxCombo::ReSyncGrid(bool full) {
  // With values, the item is found again by its value, unless the item shown already stands for
  // it: searching Values again would pick the first item of a value several items share, and
  // find no item at all for an item past the end of Values (whose value is empty), emptying the
  // text the user had picked.
  if (full && useValues_) {
    if (GetItemIndex() < 0 || ValueAt(GetItemIndex()) != value_) SetValue(value_);
    return;
  }
  TCustomBrenwick::ReSyncGrid(full);
}

void TCustomIncListBoxCombo::DoNewItem() {
  if (OnNewItem) OnNewItem(this);
  else Abort();
}

void TCustomIncListBoxCombo::UndoChanges() {
  TCustomBrenwick::UndoChanges();
  value_ = entryValue_;
}

void TCustomIncListBoxCombo::InitCombo() {
  entryValue_ = value_;
  TCustomBrenwick::InitCombo();
}

void TCustomIncListBoxCombo::DoDropDown(TDropDownState state) {
  if (!CanDropDown() || list_->GetVisible()) return;
  const int maxRows = options_->GetMaxRows();
  dropDownRows_ = maxRows == 0 ? 1 : std::min(list_->GetItems()->GetCount(), maxRows);
  const int itemHeight = list_->GetItemHeight();
  list_->SetHeight(dropDownRows_ == 0 ? itemHeight + 4 : itemHeight * dropDownRows_ + 4);
  ReSyncGrid(true);
  TCustomBrenwick::DoDropDown(state);
}

void TCustomIncListBoxCombo::KeyDown(Word& key, TShiftState shift) {
  TCustomBrenwick::KeyDown(key, shift);
  if (key != VK_PRIOR && key != VK_NEXT && key != VK_UP && key != VK_DOWN) return;
  TStrings* items = GetItems();
  if (!items || items->GetCount() == 0) return;
  if (!list_->GetVisible()) {
    DropDown(dsUserAction);
    key = 0;
    return;
  }
  int i = list_->GetItemIndex();
  if (i < 0) {
    SetItemIndex(foundIndex_);
  } else {
    const int last = items->GetCount() - 1;
    const int page = dropDownRows_ - 1;
    switch (key) {
      case VK_PRIOR: i = i - page > 0 ? i - page : 0; break;
      case VK_NEXT: i = i + page < last ? i + page : last; break;
      case VK_UP: if (i > 0) --i; break;
      case VK_DOWN: if (i < last) ++i; break;
      default: break;
    }
    SetItemIndex(i);
  }
  SetFound(true);
  SelectAll();
  key = 0;
}

void TCustomIncListBoxCombo::Sort() {
  if (TStrings* items = GetItems()) QuickSort(0, items->GetCount() - 1);
}

void TCustomIncListBoxCombo::QuickSort(int l, int r) {
  TStrings* items = GetItems();
  if (!items || l < 0 || r < 0) return;
  // Values are paired with items by position: with the values in use, lists of unequal
  // length are left as they are; otherwise the items are sorted, and the values with them
  // when the counts are equal.
  const bool paired = values_->GetCount() == items->GetCount();
  if (!paired && useValues_) return;
  do {
    int i = l, j = r;
    const std::string pivot = items->Get((l + r) / 2);
    do {
      while (AnsiCompareText(items->Get(i), pivot) < 0) ++i;
      while (AnsiCompareText(items->Get(j), pivot) > 0) --j;
      if (i <= j) {
        if (i != j) {
          items->Exchange(i, j);
          if (paired) values_->Exchange(i, j);
        }
        ++i;
        --j;
      }
    } while (i <= j);
    if (l < j) QuickSort(l, j);
    l = i;
  } while (l < r);
}

// ---- TBrenwick -------------------------------------------------------------------------------
IMPLEMENT_CLASS(TBrenwick) {
  Published<&TBrenwick::GetAutoSize, &TBrenwick::SetAutoSize>("AutoSize", true);
  Published<&TBrenwick::GetAutoDropDown, &TBrenwick::SetAutoDropDown>("AutoDropDown", adNever);
  Published<&TBrenwick::GetBorderStyle, &TBrenwick::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&TBrenwick::GetCharCase, &TBrenwick::SetCharCase>("CharCase", ecNormal);
  Published<&TBrenwick::GetButtonCursor, &TBrenwick::SetButtonCursor>("ButtonCursor", crDefault).Type(TypeInfo_TCursor());
  Published<&TBrenwick::GetColor, &TBrenwick::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TBrenwick::GetCtl3D, &TBrenwick::SetCtl3D>("Ctl3D", true);
  Published<&TBrenwick::GetCanBeBlank, &TBrenwick::SetCanBeBlank>("CanBeBlank", false);
  Published<&TBrenwick::GetDragCursor, &TBrenwick::SetDragCursor>("DragCursor", crDrag).Type(TypeInfo_TCursor());
  Published<&TBrenwick::GetDragMode, &TBrenwick::SetDragMode>("DragMode", dmManual);
  Published<&TBrenwick::GetDropDownOptions, &TBrenwick::SetDropDownOptions>("DropDownOptions");
  Published<&TBrenwick::GetEnabled, &TBrenwick::SetEnabled>("Enabled", true);
  Published<&TBrenwick::GetFont, &TBrenwick::SetFont>("Font");
  Published<&TBrenwick::GetItems, &TBrenwick::SetItems>("Items");
  Published<&TBrenwick::GetMaxLength, &TBrenwick::SetMaxLength>("MaxLength", 0);
  Published<&TBrenwick::GetParentColor, &TBrenwick::SetParentColor>("ParentColor", false);
  Published<&TBrenwick::GetParentCtl3D, &TBrenwick::SetParentCtl3D>("ParentCtl3D", true);
  Published<&TBrenwick::GetParentFont, &TBrenwick::SetParentFont>("ParentFont", true);
  Published<&TBrenwick::GetParentShowHint, &TBrenwick::SetParentShowHint>("ParentShowHint", true);
  Published<&TBrenwick::GetPopupMenu, &TBrenwick::SetPopupMenu>("PopupMenu");
  Published<&TBrenwick::GetReadOnly, &TBrenwick::SetReadOnly>("ReadOnly", false);
  Published<&TBrenwick::GetShowHint, &TBrenwick::SetShowHint>("ShowHint", false);
  Published<&TBrenwick::GetShowComboButton, &TBrenwick::SetShowComboButton>("ShowComboButton", scAlways);
  Published<&TBrenwick::GetStyle, &TBrenwick::SetStyle>("Style", csIncSearch);
  Published<&TBrenwick::GetTabOrder, &TBrenwick::SetTabOrder>("TabOrder", -1);
  Published<&TBrenwick::GetTabStop, &TBrenwick::SetTabStop>("TabStop", true);
  Published<&TBrenwick::GetUseValues, &TBrenwick::SetUseValues>("UseValues", false);
  Published<&TBrenwick::GetValues, &TBrenwick::SetValues>("Values");
  Published<&TBrenwick::GetVisible, &TBrenwick::SetVisible>("Visible", true);
  Published<&TBrenwick::OnChange>("OnChange");
  Published<&TBrenwick::OnClick>("OnClick");
  Published<&TBrenwick::OnCloseUp>("OnCloseUp");
  Published<&TBrenwick::OnDblClick>("OnDblClick");
  Published<&TBrenwick::OnDragDrop>("OnDragDrop");
  Published<&TBrenwick::OnDragOver>("OnDragOver");
  Published<&TBrenwick::OnDropDown>("OnDropDown");
  Published<&TBrenwick::OnEndDrag>("OnEndDrag");
  Published<&TBrenwick::OnEnter>("OnEnter");
  Published<&TBrenwick::OnExit>("OnExit");
  Published<&TBrenwick::OnKeyDown>("OnKeyDown");
  Published<&TBrenwick::OnKeyPress>("OnKeyPress");
  Published<&TBrenwick::OnKeyUp>("OnKeyUp");
  Published<&TBrenwick::OnMouseDown>("OnMouseDown");
  Published<&TBrenwick::OnMouseMove>("OnMouseMove");
  Published<&TBrenwick::OnMouseUp>("OnMouseUp");
  Published<&TBrenwick::OnNewItem>("OnNewItem");
}

BEGIN_MESSAGE_MAP(TBrenwick)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
END_MESSAGE_MAP

TBrenwick::TBrenwick(TComponent* owner) : TCustomIncListBoxCombo(owner) {}

// Leaving with a text that names no item asks OnNewItem. A refusal (Abort) reverts text and
// value silently; any other error reverts them too and is reported to the application, so
// that a failing handler is not mistaken for a refusal.
void TBrenwick::CMExit(TMessage& message) {
  if (!found_) {
    try {
      DoNewItem();
    } catch (const EAbort&) {
      UndoChanges();
    } catch (...) {
      UndoChanges();
      if (Application) Application->HandleException(this);
    }
  }
  INHERITED_MESSAGE(message);
}

// The list follows the combo's width unless the options fix it.
void TCustomIncListBoxCombo::WMSize(TWMSize& message) {
  INHERITED_MESSAGE(message);
  if (list_ && options_) {
    list_->SetWidth(0);
    options_->SetListWidth();
  }
}
