// TListView: items shown as large icons, small icons, a list or a report with columns; selected
// singly or many at once, edited in place, sorted, scrolled and dragged.
#include <vcl/ComCtrls.h>

#include <classes/Published.h>
#include <gdi/Draw.h>
#include <gdi/ImageList.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <win/Input.h>
#include <win/Window.h>

#include <algorithm>

// Ties a list of items to the control that shows them. The item list owns its items, and an item
// reaches the control through that list, so a setter can ask CanChange, store the value, report it
// through Change and request a repaint. Changes that affect layout go to ItemsChanged, which stays
// quiet while an update count is raised. No item positions are stored: ItemRect works them out
// from topRow_, scrollX_ and the font, and painting, hit testing and in-place editing all rely on
// it. Focus, selection anchor, drop target and edited item are plain pointers that ItemDeleting
// must clear before an item goes away.
IMPLEMENT_CLASS(TListColumn) {
  Published<&TListColumn::GetAlignment, &TListColumn::SetAlignment>("Alignment", taLeftJustify);
  Published<&TListColumn::GetCaption, &TListColumn::SetCaption>("Caption");
  Published<&TListColumn::GetWidth, &TListColumn::SetWidth>("Width", 50);
}
IMPLEMENT_CLASS(TListColumns) {}
IMPLEMENT_CLASS(TListItems) {}
IMPLEMENT_CLASS(TCustomListView) {}
IMPLEMENT_CLASS(TListView) {
  Published<&TListView::GetAlign, &TListView::SetAlign>("Align", alNone);
  Published<&TListView::GetColor, &TListView::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TListView::GetColumns, &TListView::SetColumns>("Columns");
  Published<&TListView::GetDragMode, &TListView::SetDragMode>("DragMode", dmManual);
  Published<&TListView::GetFont, &TListView::SetFont>("Font");
  Published<&TListView::GetLargeImages, &TListView::SetLargeImages>("LargeImages");
  Published<&TListView::GetMultiSelect, &TListView::SetMultiSelect>("MultiSelect", false);
  Published<&TListView::GetReadOnly, &TListView::SetReadOnly>("ReadOnly", false);
  Published<&TListView::GetShowColumnHeaders, &TListView::SetShowColumnHeaders>("ShowColumnHeaders", true);
  Published<&TListView::GetSmallImages, &TListView::SetSmallImages>("SmallImages");
  Published<&TListView::GetSortType, &TListView::SetSortType>("SortType", stNone);
  Published<&TListView::GetTabOrder, &TListView::SetTabOrder>("TabOrder");
  Published<&TListView::GetViewStyle, &TListView::SetViewStyle>("ViewStyle", vsIcon);
  Published<&TListView::OnChange>("OnChange");
  Published<&TListView::OnChanging>("OnChanging");
  Published<&TListView::OnColumnClick>("OnColumnClick");
  Published<&TListView::OnCompare>("OnCompare");
  Published<&TListView::OnDblClick>("OnDblClick");
  Published<&TListView::OnDeletion>("OnDeletion");
  Published<&TListView::OnDragDrop>("OnDragDrop");
  Published<&TListView::OnDragOver>("OnDragOver");
  Published<&TListView::OnEdited>("OnEdited");
  Published<&TListView::OnEditing>("OnEditing");
  Published<&TListView::OnClick>("OnClick");
  Published<&TListView::OnKeyDown>("OnKeyDown");
}

// ---- Columns --------------------------------------------------------------------------------
TListColumn::TListColumn(TCollection* collection) : TCollectionItem(collection) {}

// Copies the fields directly rather than through the setters, so that Changed runs once for the
// whole column instead of three times.
void TListColumn::Assign(TPersistent* source) {
  if (auto* c = dynamic_cast<TListColumn*>(source)) {
    caption_ = c->caption_;
    width_ = c->width_;
    alignment_ = c->alignment_;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(source);
}
void TListColumn::SetCaption(const std::string& value) {
  caption_ = value;
  Changed(false);
}
void TListColumn::SetWidth(int value) {
  // Widths are summed to place cells and to find the clicked header, so a negative one is raised
  // to 0.
  width_ = std::max(0, value);
  Changed(true);
}
void TListColumn::SetAlignment(TAlignment value) {
  alignment_ = value;
  Changed(false);
}

TListColumns::TListColumns(TCustomListView* owner) : TCollection(TListColumn::StaticClass()), owner_(owner) {}
TPersistent* TListColumns::GetOwner() { return owner_; }
void TListColumns::Update(TCollectionItem*) {
  if (owner_) owner_->ItemsChanged();
}

// ---- TListItem ------------------------------------------------------------------------------
TListItem::TListItem(TListItems* owner) : owner_(owner) {
  subItems_ = new TStringList;
  // Sub-item edits bypass CanChange and Change; they just cause a repaint.
  subItems_->OnChange = [this](TObject*) {
    if (TCustomListView* lv = GetListView()) lv->Invalidate();
  };
}

TListItem::~TListItem() {
  // Must come before the erase below: the OnDeletion handler can then still read the item's index
  // and text.
  if (TCustomListView* lv = GetListView()) lv->ItemDeleting(this);
  if (owner_) {
    auto& v = owner_->items_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // Clear raises updateCount_ while it deletes, so a bulk delete does not recompute the layout
    // for each item.
    if (owner_->owner_ && owner_->updateCount_ == 0) owner_->owner_->ItemsChanged();
  }
  // Unhooked first, so that nothing the string list does while being destroyed can call back into
  // this half-destroyed item.
  subItems_->OnChange = nullptr;
  delete subItems_;
}

TCustomListView* TListItem::GetListView() const { return owner_ ? owner_->owner_ : nullptr; }
TStrings* TListItem::GetSubItems() const { return subItems_; }
void TListItem::SetSubItems(TStrings* value) { subItems_->Assign(value); }

void TListItem::SetCaption(const std::string& value) {
  if (caption_ == value) return;
  TCustomListView* lv = GetListView();
  // A refusal leaves the old caption in place, with no sort and no OnChange.
  if (lv && !lv->CanChange(this, ctText)) return;
  caption_ = value;
  if (lv) {
    // Sorting comes before Change, so an OnChange handler sees the item at its new index. An index
    // taken before setting a caption may therefore be stale afterwards.
    if (lv->sortType_ == stText || lv->sortType_ == stBoth) lv->AlphaSort();
    lv->Change(this, ctText);
    lv->Invalidate();
  }
}

void TListItem::SetImageIndex(int value) {
  if (imageIndex_ == value) return;
  TCustomListView* lv = GetListView();
  if (lv && !lv->CanChange(this, ctImage)) return;
  imageIndex_ = value;
  if (lv) {
    lv->Change(this, ctImage);
    lv->Invalidate();
  }
}

// In single selection the other items are deselected first, through this same method, so each of
// them raises its own OnChanging and OnChange. The recursion is one level deep, because a call
// with false skips the loop.
void TListItem::SetSelected(bool value) {
  if (selected_ == value) return;
  TCustomListView* lv = GetListView();
  if (lv && !lv->CanChange(this, ctState)) return;
  if (value && lv && !lv->multiSelect_) {
    for (TListItem* other : owner_->items_)
      if (other != this && other->selected_) other->SetSelected(false);
  }
  selected_ = value;
  if (lv) {
    lv->Change(this, ctState);
    lv->Invalidate();
  }
}

bool TListItem::GetFocused() const { return GetListView() && GetListView()->focused_ == this; }
void TListItem::SetFocused(bool value) {
  // Passing false clears the focus only if this item has it. Otherwise the current focused item is
  // passed back in, which SetItemFocused ignores as no change.
  if (TCustomListView* lv = GetListView()) lv->SetItemFocused(value ? this : (lv->focused_ == this ? nullptr : lv->focused_));
}
bool TListItem::GetDropTarget() const { return GetListView() && GetListView()->GetDropTarget() == this; }
void TListItem::SetDropTarget(bool value) {
  if (TCustomListView* lv = GetListView())
    lv->SetDropTarget(value ? this : (lv->GetDropTarget() == this ? nullptr : lv->GetDropTarget()));
}
// A linear search, giving -1 for an item without a list. The index is not stored, so sorting and
// inserting need no renumbering.
int TListItem::GetIndex() const { return owner_ ? owner_->IndexOf(this) : -1; }

// Returns false if there is no control, the control is read-only or OnEditing refuses; true means
// that StartEdit was called.
bool TListItem::EditCaption() {
  TCustomListView* lv = GetListView();
  if (!lv || lv->readOnly_) return false;
  bool allow = true;
  if (lv->OnEditing) lv->OnEditing(lv, this, allow);
  if (!allow) return false;
  if (lv->editor_) lv->FinishEdit(false);
  // Scrolling has to happen before the rectangle is measured, since it moves the item, and before
  // the editor opens, since Scroll ends a running edit.
  MakeVisible(false);
  TRect r = DisplayRect();
  // A report row spans all columns, but the caption sits in the first one, so the editor is
  // narrowed to that.
  if (lv->viewStyle_ == vsReport && lv->columns_->GetCount() > 0) r.right = r.left + lv->columns_->GetItem(0)->GetWidth();
  // The editor is at least 60 wide and 20 high, and 4 higher than the item if that is more. An
  // item 40 wide and 17 high gets an editor of 60 by 21.
  lv->StartEdit(this,
                TRect{r.left, r.top, r.left + std::max<int>(r.right - r.left, 60),
                      r.top + std::max<int>(r.bottom - r.top + 4, 20)},
                caption_);
  return true;
}

// Scrolls by the least number of whole rows that brings the item into view. The distance is passed
// in pixels as a multiple of the row height, which Scroll divides back into rows.
void TListItem::MakeVisible(bool partialOK) {
  TCustomListView* lv = GetListView();
  if (!lv) return;
  const int index = GetIndex();
  if (lv->viewStyle_ == vsReport || lv->viewStyle_ == vsList) {
    const int visible = std::max(1, lv->RowsVisible());
    int row = index;
    // The list style runs in columns and has no vertical scrolling, so nothing is moved here.
    if (lv->viewStyle_ == vsList) return;
    // Above the view, the item becomes the top row; below it, the bottom one. With 10 visible
    // rows, topRow_ 0 and row 14, the move is 14 - 10 + 1 - 0 = 5 rows, which shows rows 5 to 14.
    if (row < lv->topRow_) lv->Scroll(0, (row - lv->topRow_) * lv->RowHeight());
    else if (row >= lv->topRow_ + visible) lv->Scroll(0, (row - visible + 1 - lv->topRow_) * lv->RowHeight());
  } else {
    const int perRow = std::max(1, lv->PerRow());
    // Here topRow_ counts rows of cells, not items: with 3 cells to a row, item 7 is in row 2.
    const int row = index / perRow;
    const int visible = std::max(1, lv->RowsVisible());
    if (row < lv->topRow_) lv->Scroll(0, (row - lv->topRow_) * lv->CellSize().cy);
    else if (row >= lv->topRow_ + visible) lv->Scroll(0, (row - visible + 1 - lv->topRow_) * lv->CellSize().cy);
  }
}

TRect TListItem::DisplayRect() const {
  TCustomListView* lv = GetListView();
  return lv ? lv->ItemRect(GetIndex()) : TRect{0, 0, 0, 0};
}

// The destructor takes the item out of its list, so callers need no further step, but the pointer
// must not be used after this.
void TListItem::Delete() { delete this; }

// ---- TListItems -----------------------------------------------------------------------------
TListItems::TListItems(TCustomListView* owner) : owner_(owner) {}
TListItems::~TListItems() { Clear(); }

TListItem* TListItems::Add() { return Insert(GetCount()); }

TListItem* TListItems::Insert(int index) {
  // An index out of range is moved to the nearest end instead of raising an error, unlike GetItem.
  index = std::clamp(index, 0, GetCount());
  auto* item = new TListItem(this);
  items_.insert(items_.begin() + index, item);
  if (owner_) {
    // OnInsert runs even between BeginUpdate and EndUpdate, and at a time when the new item still
    // has no caption.
    if (owner_->OnInsert) owner_->OnInsert(owner_, item);
    if (updateCount_ == 0) owner_->ItemsChanged();
  }
  return item;
}

// The item's destructor erases it from items_; erasing it here as well would remove a neighbour. A
// bad index throws in GetItem before anything is deleted.
void TListItems::Delete(int index) { delete GetItem(index); }

void TListItems::Clear() {
  // The raised count holds back ItemsChanged while items go one by one; OnDeletion still runs for
  // them if the control is attached. The loop ends because each destructor removes its own item
  // from items_.
  ++updateCount_;
  while (!items_.empty()) delete items_.back();
  --updateCount_;
  if (owner_) owner_->ItemsCleared();
}

void TListItems::BeginUpdate() { ++updateCount_; }
// Calls nest: after two BeginUpdate calls the first EndUpdate takes the count from 2 to 1 and does
// nothing, and the second reaches 0 and refreshes. A surplus call leaves the count at 0.
void TListItems::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0 && owner_) owner_->ItemsChanged();
}

TListItem* TListItems::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[index];
}

int TListItems::IndexOf(const TListItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int(it - items_.begin());
}

void TListItems::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TListItems*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Keeps the layout from being recomputed for each added item; the matching EndUpdate does it
  // once.
  BeginUpdate();
  Clear();
  for (TListItem* from : other->items_) {
    TListItem* to = Add();
    // Fields are written directly, so no OnChanging or OnChange is raised and nothing is sorted:
    // the copies keep the source's order. The sub-items are copied into the new item's own list.
    to->caption_ = from->caption_;
    to->imageIndex_ = from->imageIndex_;
    to->data_ = from->data_;
    to->subItems_->Assign(from->subItems_);
  }
  EndUpdate();
}

// ---- TCustomListView ------------------------------------------------------------------------
TCustomListView::TCustomListView(TComponent* owner) : TCustomItemView(owner, 250, 150) {
  items_ = new TListItems(this);
  columns_ = new TListColumns(this);
}

TCustomListView::~TCustomListView() {
  FreeEditors();
  // With the link cut, the items' destructors find no control, so they raise no OnDeletion and
  // touch no layout while the control is being destroyed.
  items_->owner_ = nullptr;
  delete items_;
  TListColumns* c = columns_;
  columns_ = nullptr;
  delete c;
}

void TCustomListView::CreateParams(TCreateParams& params) {
  TCustomItemView::CreateParams(params);
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListView::SetViewStyle(TViewStyle value) {
  if (viewStyle_ == value) return;
  viewStyle_ = value;
  // A row number from one style means nothing in another: row 4 is item 4 in a report but the
  // fifth row of cells in an icon view. Both offsets start again from zero.
  topRow_ = 0;
  scrollX_ = 0;
  ItemsChanged();
}
void TCustomListView::SetMultiSelect(bool value) {
  multiSelect_ = value;
  if (!value) {
    // Switching to single selection keeps the selected item with the lowest index. The others are
    // cleared directly, without OnChanging or OnChange.
    TListItem* first = GetSelected();
    for (TListItem* i : items_->items_)
      if (i != first) i->selected_ = false;
  }
  Invalidate();
}
void TCustomListView::SetShowColumnHeaders(bool value) {
  showColumnHeaders_ = value;
  ItemsChanged();
}
void TCustomListView::SetLargeImages(TImageList* value) { SetImageList(largeImages_, value); }
void TCustomListView::SetSmallImages(TImageList* value) { SetImageList(smallImages_, value); }
void TCustomListView::SetSortType(TSortType value) {
  if (sortType_ == value) return;
  sortType_ = value;
  // Setting stNone leaves the items in their present order; the earlier order is not restored.
  if (value != stNone) AlphaSort();
}

TListItem* TCustomListView::GetSelected() const { return GetNextSelected(nullptr); }

// Makes the item the sole selection and gives it focus and anchor. Null deselects the items but
// leaves focus and anchor where they were.
void TCustomListView::SetSelected(TListItem* item) {
  // Walks a copy of the list, because deselecting runs handlers, and one that sets a caption can
  // re-sort items_ in the middle of the loop.
  for (TListItem* i : std::vector<TListItem*>(items_->items_))
    if (i != item && i->selected_) i->SetSelected(false);
  if (item) {
    item->SetSelected(true);
    SetItemFocused(item);
    anchor_ = item;
  }
}

int TCustomListView::GetSelCount() const {
  return int(std::count_if(items_->items_.begin(), items_->items_.end(), [](TListItem* i) { return i->selected_; }));
}

TListItem* TCustomListView::GetNextSelected(TListItem* start) const {
  // Null starts at index 0, otherwise the search starts just after the given item. For an item
  // that is not in the list IndexOf gives -1, so the search also starts at 0.
  int from = start ? items_->IndexOf(start) + 1 : 0;
  for (int i = std::max(0, from); i < items_->GetCount(); ++i)
    if (items_->items_[i]->selected_) return items_->items_[i];
  return nullptr;
}

void TCustomListView::SetItemFocused(TListItem* item) {
  if (focused_ == item) return;
  focused_ = item;
  if (item) item->MakeVisible(false);
  Invalidate();
}

// Asks OnChanging whether a change may go ahead. During an update the handler is not asked and the
// change is allowed; Change is silent then too, so the two stay paired.
bool TCustomListView::CanChange(TListItem* item, TItemChange change) {
  bool allow = true;
  if (OnChanging && items_->updateCount_ == 0) OnChanging(this, item, change, allow);
  return allow;
}
void TCustomListView::Change(TListItem* item, TItemChange change) {
  if (OnChange && items_->updateCount_ == 0) OnChange(this, item, change);
}
void TCustomListView::ColClick(TListColumn* column) {
  if (OnColumnClick) OnColumnClick(this, column);
}

// Called from the item's destructor while the item is still in the list. OnDeletion runs before
// the pointers are cleared, so a handler that focuses the dying item leaves no dangling pointer
// behind. A new member that points at an item needs a line here too.
void TCustomListView::ItemDeleting(TListItem* item) {
  if (items_->owner_ && OnDeletion) OnDeletion(this, item);
  if (editItem_ == item) FinishEdit(true);
  if (focused_ == item) focused_ = nullptr;
  if (dropItem_ == item) dropItem_ = nullptr;
  if (anchor_ == item) anchor_ = nullptr;
}

// The compare argument wins over OnCompare, which wins over comparing captions. A negative result
// puts a before b; 0, also the value when a handler sets nothing, keeps their present order
// because the sort is stable. Handlers must give consistent answers and must not add or remove
// items while it runs. Focus and anchor survive, being pointers and not indexes.
bool TCustomListView::CustomSort(TLVCompareEvent compare, int data) {
  std::stable_sort(items_->items_.begin(), items_->items_.end(), [&](TListItem* a, TListItem* b) {
    int result = 0;
    if (compare) compare(this, a, b, data, result);
    else if (OnCompare) OnCompare(this, a, b, data, result);
    else result = AnsiCompareText(a->caption_, b->caption_);
    return result < 0;
  });
  Invalidate();
  return true;
}

bool TCustomListView::AlphaSort() {
  // Sorting by data makes no sense without a handler to compare it. For the other sort types an
  // assigned OnCompare still takes precedence over the captions.
  if (sortType_ == stData && !OnCompare) return false;
  return CustomSort(nullptr, 0);
}

TListItem* TCustomListView::FindCaption(int startIndex, const std::string& value, bool partial, bool inclusive, bool wrap) {
  const int n = items_->GetCount();
  if (n == 0) return nullptr;
  // The clamp allows n itself, meaning past the end: the loop then wraps to 0 or gives up.
  int i = std::clamp(inclusive ? startIndex : startIndex + 1, 0, n);
  // Looks at n items at most, so a wrapped search ends. With 5 items, startIndex 3, not inclusive
  // and wrap on, it tries 4, 0, 1, 2 and finally 3 itself.
  for (int k = 0; k < n; ++k, ++i) {
    if (i >= n) {
      if (!wrap) return nullptr;
      i = 0;
    }
    const std::string& c = items_->items_[i]->caption_;
    // A partial match compares just the first value.size() bytes of the caption, so an empty value
    // matches the first item tried. Case is ignored in both forms.
    if (partial ? AnsiCompareText(c.substr(0, value.size()), value) == 0 : AnsiCompareText(c, value) == 0)
      return items_->items_[i];
  }
  return nullptr;
}

// ---- Layout ---------------------------------------------------------------------------------
TImageList* TCustomListView::ImagesForView() const { return viewStyle_ == vsIcon ? largeImages_ : smallImages_; }

int TCustomListView::RowHeight() const {
  auto* self = const_cast<TCustomListView*>(this);
  // The canvas may hold another font from earlier drawing, so the control's own is set before
  // measuring.
  self->GetCanvas()->GetFont()->Assign(self->GetFont());
  int h = self->GetCanvas()->TextHeight("Ag") + 3;
  // Text 13 high gives 16; with small images 16 high the row grows to 17.
  if (smallImages_) h = std::max(h, smallImages_->GetHeight() + 1);
  return h;
}

// Zero whenever no header is shown, so callers can subtract it or compare with it in any style.
int TCustomListView::HeaderHeight() const {
  if (viewStyle_ != vsReport || !showColumnHeaders_) return 0;
  return RowHeight() + 4;
}

// The space one item takes. The report returns width 0, as its width comes from the columns.
TSize TCustomListView::CellSize() const {
  switch (viewStyle_) {
    case vsIcon: {
      const int ih = largeImages_ ? largeImages_->GetHeight() : 32;
      // With images 32 by 32 and a row height of 17, the cell is max(75, 48) = 75 wide and 32 + 17
      // + 10 = 59 high.
      return TSize{std::max(75, largeImages_ ? largeImages_->GetWidth() + 16 : 75), ih + RowHeight() + 10};
    }
    case vsSmallIcon:
    case vsList: {
      auto* self = const_cast<TCustomListView*>(this);
      self->GetCanvas()->GetFont()->Assign(self->GetFont());
      int w = 60;
      // All cells are as wide as the widest caption needs, so each call measures every caption.
      // Paint relies on this when it draws labels without shortening them.
      for (TListItem* i : items_->items_) w = std::max(w, self->GetCanvas()->TextWidth(i->caption_));
      return TSize{w + (smallImages_ ? smallImages_->GetWidth() + 2 : 0) + 12, RowHeight()};
    }
    default:
      return TSize{0, RowHeight()};
  }
}

int TCustomListView::PerRow() const {
  auto* self = const_cast<TCustomListView*>(this);
  const int w = self->GetClientRect().right;
  if (viewStyle_ == vsReport || viewStyle_ == vsList) return 1;
  // At least 1, since callers divide by it. A client width of 250 with cells of 75 gives 3.
  return std::max(1, w / std::max(1, int(CellSize().cx)));
}

int TCustomListView::RowsVisible() const {
  auto* self = const_cast<TCustomListView*>(this);
  const int h = self->GetClientRect().bottom - HeaderHeight();
  const int cell = viewStyle_ == vsReport ? RowHeight() : int(CellSize().cy);
  // Counts whole rows below the header: a height of 150 less a header of 21, with rows of 17,
  // gives 129 / 17 = 7. The result can be 0, so callers that page or scroll by it raise it to 1.
  return std::max(0, h / std::max(1, cell));
}

// Gives the item's rectangle in client coordinates, scrolling included, so it may lie outside the
// visible area. An index out of range gives an empty rectangle.
TRect TCustomListView::ItemRect(int index) const {
  if (index < 0 || index >= items_->GetCount()) return TRect{0, 0, 0, 0};
  auto* self = const_cast<TCustomListView*>(this);
  const TRect client = self->GetClientRect();
  switch (viewStyle_) {
    case vsReport: {
      const int h = RowHeight();
      int w = 0;
      for (int i = 0; i < columns_->GetCount(); ++i) w += columns_->GetItem(i)->GetWidth();
      // Without columns the row takes the whole client width, and Paint then shows just the
      // caption.
      if (columns_->GetCount() == 0) w = client.right;
      // With a header of 21, rows of 17 and topRow_ 5, item 7 starts at 21 + 2 * 17 = 55.
      const int y = HeaderHeight() + (index - topRow_) * h;
      return TRect{-scrollX_, y, w - scrollX_, y + h};
    }
    case vsList: {
      // Columns of items, top to bottom, then left to right.
      const TSize cell = CellSize();
      // A client height of 150 with cells of 17 holds 8 items to a column, so item 19 is in column
      // 2, row 3.
      const int perColumn = std::max(1, int(client.bottom / std::max(1, int(cell.cy))));
      const int col = index / perColumn, row = index % perColumn;
      const int x = col * cell.cx - scrollX_;
      return TRect{x, row * cell.cy, x + cell.cx, (row + 1) * cell.cy};
    }
    default: {
      const TSize cell = CellSize();
      const int perRow = PerRow();
      // With 3 cells to a row and topRow_ 1, item 7 is in column 1 and on the second visible row,
      // since 7 / 3 - 1 = 1.
      const int col = index % perRow, row = index / perRow - topRow_;
      return TRect{col * cell.cx, row * cell.cy, (col + 1) * cell.cx, (row + 1) * cell.cy};
    }
  }
}

TListItem* TCustomListView::GetItemAt(int x, int y) {
  for (int i = 0; i < items_->GetCount(); ++i) {
    TRect r = ItemRect(i);
    // Right and bottom edges are excluded, so a point on a shared border belongs to one item. The
    // header test keeps rows scrolled up behind the header from being hit.
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom && y >= HeaderHeight()) return items_->items_[i];
  }
  return nullptr;
}

void TCustomListView::ItemsChanged() {
  // Whoever raised the count must end with EndUpdate, or take over the refresh as Clear does
  // through ItemsCleared.
  if (items_->updateCount_ > 0) return;
  UpdateScrollBars();
  Invalidate();
}

// The rows to scroll through: the report's items, the icon views' rows of cells; the list
// style does not scroll vertically.
int TCustomListView::RowCount() const {
  if (viewStyle_ == vsReport) return items_->GetCount();
  if (viewStyle_ == vsList) return 0;
  // Rounds up so that a part-filled last row counts: 7 items at 3 to a row give (7 + 2) / 3 = 3.
  return (items_->GetCount() + PerRow() - 1) / PerRow();
}

// The pixel height of one row. Callers multiply rows by it and Scroll divides by it, so both sides
// must use the same height.
int TCustomListView::RowStep() const { return viewStyle_ == vsReport ? RowHeight() : int(CellSize().cy); }

void TCustomListView::Scroll(int dx, int dy) {
  // Vertical movement is in whole rows and the remainder is dropped: with rows of 17, a dy of 20
  // moves one row and a dy of 10 none.
  const int top = std::clamp(topRow_ + dy / std::max(1, RowStep()), 0, LastTopRow());
  const int x = std::max(0, scrollX_ + dx);
  // Leaves before the edit is ended, so a scroll request that moves nothing does not close the
  // editor.
  if (top == topRow_ && x == scrollX_) return;
  topRow_ = top;
  scrollX_ = x;
  // The editor was placed at the item's old rectangle, which no longer fits once the rows move.
  if (editor_) FinishEdit(false);
  UpdateScrollBars();
  Invalidate();
}

void TCustomListView::ScrollToRow(int row) { Scroll(0, (row - topRow_) * RowStep()); }

// ---- Editing --------------------------------------------------------------------------------
void TCustomListView::EditAccepted(TObject* editing, std::string& text) {
  auto* item = static_cast<TListItem*>(editing);
  if (OnEdited) OnEdited(this, item, text);
  // The caption goes through the normal setter, so OnChanging can still refuse it after OnEdited
  // has run, and the list may be re-sorted.
  item->SetCaption(text);
}

// ---- Mouse and keyboard ---------------------------------------------------------------------
void TCustomListView::SelectItem(TListItem* item, bool only) {
  // Null is accepted on this path alone; the other one adds to the selection and uses the item at
  // once. Adding leaves the anchor where it was.
  if (only || !multiSelect_) {
    SetSelected(item);
  } else {
    item->SetSelected(true);
    SetItemFocused(item);
  }
}

// The item pressed is selected (alone, unless it was selected already) and the drag begins.
bool TCustomListView::PressToDrag(int x, int y) {
  TListItem* item = GetItemAt(x, y);
  if (!item) return false;
  if (!item->selected_) SelectItem(item, true);
  BeginDrag(false, -1);
  return true;
}

void TCustomListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (CanFocus() && !Focused()) SetFocus();
  // Comes before the hit test, because accepting an edited caption can re-sort the list and put
  // another item under the mouse.
  if (editor_) FinishEdit(false);
  if (viewStyle_ == vsReport && y < HeaderHeight() && button == mbLeft) {
    // Walks the columns just as Paint draws them. With scrollX_ 30 and widths 100 and 50, the
    // second header covers x from 70 up to, but not including, 120.
    int left = -scrollX_;
    for (int i = 0; i < columns_->GetCount(); ++i) {
      TListColumn* c = columns_->GetItem(i);
      if (x >= left && x < left + c->GetWidth()) {
        ColClick(c);
        break;
      }
      left += c->GetWidth();
    }
    TCustomItemView::MouseDown(button, shift, x, y);
    return;
  }
  TListItem* item = GetItemAt(x, y);
  // Pressing another button on an item already selected skips all this, so a group selection
  // survives a right click.
  if (item && (button == mbLeft || !item->selected_)) {
    // Has to be read before the selection changes below. It tells a second press on the lone
    // selected, focused item, which starts editing, from the press that selects it; a double click
    // is left out.
    const bool wasOnlySelected = item->selected_ && GetSelCount() == 1 && item == focused_ && !shift.Contains(ssDouble);
    if (multiSelect_ && shift.Contains(ssCtrl) && button == mbLeft) {
      item->SetSelected(!item->selected_);
      SetItemFocused(item);
      anchor_ = item;
    } else if (multiSelect_ && shift.Contains(ssShift) && anchor_) {
      // The anchor stays put, so later shift clicks pivot around it: with anchor 2, a click on 5
      // selects 2 to 5, and a click on 0 then selects 0 to 2. Items outside the range are
      // deselected.
      const int a = anchor_->GetIndex(), b = item->GetIndex();
      for (int i = 0; i < items_->GetCount(); ++i)
        items_->items_[i]->SetSelected(i >= std::min(a, b) && i <= std::max(a, b));
      SetItemFocused(item);
    } else {
      SetSelected(item);
      if (wasOnlySelected && button == mbLeft) item->EditCaption();
    }
  } else if (!item && button == mbLeft && !shift.Contains(ssCtrl)) {
    SetSelected(nullptr);
  }
  TCustomItemView::MouseDown(button, shift, x, y);
}

void TCustomListView::KeyDown(Word& key, TShiftState shift) {
  TCustomItemView::KeyDown(key, shift);
  // The inherited call comes first; if it leaves key at 0, the key has been used and must not move
  // the selection as well.
  if (key == 0 || items_->GetCount() == 0) return;
  const int n = items_->GetCount();
  int index = focused_ ? focused_->GetIndex() : -1;
  const int perRow = PerRow();
  int next = index;
  switch (key) {
    // In the icon styles up and down move by a whole row of cells; in the others, by one item.
    case VK_DOWN: next = viewStyle_ == vsIcon || viewStyle_ == vsSmallIcon ? index + perRow : index + 1; break;
    case VK_UP: next = viewStyle_ == vsIcon || viewStyle_ == vsSmallIcon ? index - perRow : index - 1; break;
    // In a report left and right lead back to the focused item, so they select it alone instead of
    // moving.
    case VK_RIGHT: next = viewStyle_ == vsReport ? index : index + 1; break;
    case VK_LEFT: next = viewStyle_ == vsReport ? index : index - 1; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = n - 1; break;
    case VK_NEXT: next = index + std::max(1, RowsVisible()); break;
    case VK_PRIOR: next = index - std::max(1, RowsVisible()); break;
    case VK_F2:
      if (focused_) focused_->EditCaption();
      key = 0;
      return;
    default: return;
  }
  // With nothing focused, whichever movement key was pressed goes to the first item, End included.
  if (index < 0) next = 0;
  // Moving past an end stops there: with 7 items at 3 to a row, Down from item 5 aims at 8 and
  // lands on 6.
  next = std::clamp(next, 0, n - 1);
  TListItem* item = items_->items_[next];
  if (multiSelect_ && shift.Contains(ssShift) && anchor_) {
    // Extends from the anchor as a shift click does, while the focus marks the moving end.
    const int a = anchor_->GetIndex();
    for (int i = 0; i < n; ++i) items_->items_[i]->SetSelected(i >= std::min(a, next) && i <= std::max(a, next));
    SetItemFocused(item);
  } else {
    SetSelected(item);
  }
  key = 0;
}

// ---- Painting -------------------------------------------------------------------------------
void TCustomListView::Paint() {
  TCanvas* c = PaintBackground();
  const TRect client = GetClientRect();
  const bool focused = ShowsFocus();
  TListItem* const dropTarget = GetDropTarget();
  TImageList* images = ImagesForView();
  auto drawText = [&](const std::string& text, TRect r, UINT flags) {
    RECT tr = r;
    // A clear brush keeps the text from painting over the highlight beneath it. It goes back to
    // solid because the FillRect calls that follow need that.
    c->GetBrush()->SetStyle(bsClear);
    // DT_NOPREFIX shows an ampersand in a caption as it is instead of underlining the next letter.
    DrawText(c->GetHandle(), text, &tr, flags | DT_NOPREFIX);
    c->GetBrush()->SetStyle(bsSolid);
  };
  // Sets brush and font for a label: highlight colours for the drop target or for a selected item
  // with focus, button grey for a selected item without it. The font colour stays changed, so each
  // caller puts it back afterwards.
  auto colours = [&](TListItem* item, bool& highlight) {
    highlight = item == dropTarget || (item->selected_ && (focused || item == dropTarget));
    const bool grey = item->selected_ && !focused && item != dropTarget;
    c->GetBrush()->SetColor(highlight ? clHighlight : grey ? clBtnFace : GetColor());
    c->GetFont()->SetColor(highlight ? clHighlightText : GetFont()->GetColor());
  };
  const int headerH = HeaderHeight();
  for (int i = 0; i < items_->GetCount(); ++i) {
    TListItem* item = items_->items_[i];
    TRect r = ItemRect(i);
    // The row just above topRow_ ends exactly at the header's lower edge, which is why the first
    // test uses <= and not <.
    if (r.bottom <= headerH || r.top >= client.bottom || r.right < 0 || r.left > client.right) continue;
    bool highlight = false;
    if (viewStyle_ == vsReport) {
      int x = r.left;
      const int ncols = std::max(1, columns_->GetCount());
      for (int col = 0; col < ncols; ++col) {
        const int w = columns_->GetCount() ? columns_->GetItem(col)->GetWidth() : r.right - r.left;
        const TAlignment align = columns_->GetCount() ? columns_->GetItem(col)->GetAlignment() : taLeftJustify;
        TRect cell{x, r.top, x + w, r.bottom};
        // Column 0 is the caption and column n shows sub-item n - 1. With 3 columns and one
        // sub-item, the last cell is blank.
        std::string text = col == 0 ? item->caption_
                           : col - 1 < item->subItems_->GetCount() ? item->subItems_->GetStrings(col - 1)
                                                                   : std::string();
        if (col == 0) {
          int tx = x + 2;
          if (smallImages_) {
            if (item->imageIndex_ >= 0) smallImages_->Draw(c, tx, r.top + (r.bottom - r.top - smallImages_->GetHeight()) / 2, item->imageIndex_);
            // Moves on even when the item has no image, so that captions line up.
            tx += smallImages_->GetWidth() + 2;
          }
          // The highlight hugs the caption and does not fill the row: text 40 wide gets a label of
          // 46, cut off at the column's edge. If the image alone fills the column, the width would
          // be negative and is raised to 0 below.
          const int tw = std::min<int>(c->TextWidth(text) + 6, cell.right - tx);
          TRect label{tx, r.top, tx + std::max(0, tw), r.bottom};
          colours(item, highlight);
          if (item->selected_ || item == dropTarget) c->FillRect(label);
          drawText(text, TRect{label.left + 2, label.top, cell.right - 2, label.bottom},
                   DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
          if (item == focused_ && focused) c->DrawFocusRect(label);
          c->GetFont()->SetColor(GetFont()->GetColor());
        } else {
          UINT flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
          // Alignment applies from the second column on; the caption stays at the left beside its
          // image.
          if (align == taRightJustify) flags |= DT_RIGHT;
          else if (align == taCenter) flags |= DT_CENTER;
          drawText(text, TRect{cell.left + 6, cell.top, cell.right - 6, cell.bottom}, flags);
        }
        x += w;
      }
    } else if (viewStyle_ == vsIcon) {
      // The 32 used without an image list must match the one in CellSize, or the label no longer
      // fits the cell.
      const int iw = images ? images->GetWidth() : 32, ih = images ? images->GetHeight() : 32;
      const int ix = r.left + (r.right - r.left - iw) / 2;
      if (images && item->imageIndex_ >= 0) images->Draw(c, ix, r.top + 2, item->imageIndex_);
      // Text 100 wide in a cell of 75 is held to 73, which leaves 1 free on each side, and the
      // ellipsis shows the cut.
      const int tw = std::min<int>(c->TextWidth(item->caption_) + 4, r.right - r.left - 2);
      TRect label{r.left + (r.right - r.left - tw) / 2, r.top + ih + 4, r.left + (r.right - r.left + tw) / 2,
                  r.top + ih + 4 + RowHeight()};
      colours(item, highlight);
      if (item->selected_ || item == dropTarget) c->FillRect(label);
      drawText(item->caption_, label, DT_SINGLELINE | DT_CENTER | DT_END_ELLIPSIS);
      if (item == focused_ && focused) c->DrawFocusRect(label);
      c->GetFont()->SetColor(GetFont()->GetColor());
    } else {
      int tx = r.left + 2;
      if (smallImages_) {
        if (item->imageIndex_ >= 0) smallImages_->Draw(c, tx, r.top + (r.bottom - r.top - smallImages_->GetHeight()) / 2, item->imageIndex_);
        tx += smallImages_->GetWidth() + 2;
      }
      // Needs no limit: CellSize allowed for the widest caption plus the image, and the label ends
      // 6 before the cell's edge even for that one.
      TRect label{tx, r.top, tx + c->TextWidth(item->caption_) + 4, r.bottom};
      colours(item, highlight);
      if (item->selected_ || item == dropTarget) c->FillRect(label);
      drawText(item->caption_, TRect{label.left + 2, label.top, label.right, label.bottom}, DT_SINGLELINE | DT_VCENTER);
      if (item == focused_ && focused) c->DrawFocusRect(label);
      c->GetFont()->SetColor(GetFont()->GetColor());
    }
  }
  // The header is drawn after the rows, over the full client width, so the strip beyond the last
  // column is filled too.
  if (headerH > 0) {
    c->GetBrush()->SetColor(clBtnFace);
    c->FillRect(TRect{0, 0, client.right, headerH});
    // Starts from the same offset as the header test in MouseDown; the two must agree, or clicks
    // would reach the wrong column.
    int x = -scrollX_;
    for (int i = 0; i < columns_->GetCount(); ++i) {
      TListColumn* col = columns_->GetItem(i);
      RECT er{x, 0, x + col->GetWidth(), headerH};
      DrawEdge(c->GetHandle(), &er, EDGE_RAISED, BF_RECT);
      UINT flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
      if (col->GetAlignment() == taRightJustify) flags |= DT_RIGHT;
      else if (col->GetAlignment() == taCenter) flags |= DT_CENTER;
      drawText(col->GetCaption(), TRect{x + 6, 0, x + col->GetWidth() - 6, headerH}, flags);
      x += col->GetWidth();
    }
  }
}
