// TCustomItemView: the scrolling, in-place editing, drop target, automatic drag start and paint
// setup that the list view and the tree view share.
#include <vcl/ItemView.h>

#include <classes/Published.h>
#include <gdi/ImageList.h>
#include <vcl/StdCtrls.h>
#include <win/Input.h>
#include <win/Window.h>

#include "InPlaceEdit.h"
#include "RowScroll.h"

#include <algorithm>

// Keeps the state that a scrolling view of rows needs: the top row, the horizontal offset, the
// item being edited, the item under a drag and the image lists in use. Scroll messages are turned
// into a new position, clamped, and followed by a repaint; size, font and image changes go through
// LayoutChanged. An edit runs from StartEdit to FinishEdit, which the editor's key and exit events
// call, and accepted text arrives in EditAccepted. Row counts, page size and hit testing are asked
// for through methods such as RowCount, PageRows and ItemAtPoint.
IMPLEMENT_CLASS(TCustomItemView) {}

BEGIN_MESSAGE_MAP(TCustomItemView)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  MESSAGE_HANDLER(WM_VSCROLL, TWMScroll, WMVScroll)
  MESSAGE_HANDLER(WM_HSCROLL, TWMScroll, WMHScroll)
  MESSAGE_HANDLER(WM_MOUSEWHEEL, TMessage, WMMouseWheel)
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
END_MESSAGE_MAP

TCustomItemView::TCustomItemView(TComponent* owner, int width, int height) : TCustomControl(owner) {
  controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque, csDisplayDragImage};
  width_ = width;
  height_ = height;
  tabStop_ = true;
  parentColor_ = false;
  color_ = clWindow;
  brush_->SetColor(color_);
}

TCustomItemView::~TCustomItemView() { FreeEditors(); }

// The editors are created with a null owner, so the view has to free both the active one and the
// one parked by the last edit.
void TCustomItemView::FreeEditors() {
  delete editor_;
  editor_ = nullptr;
  delete oldEditor_;
  oldEditor_ = nullptr;
}

// ---- Scrolling ------------------------------------------------------------------------------
int TCustomItemView::LastTopRow() const { return std::max(0, RowCount() - std::max(1, PageRows())); }

void TCustomItemView::ScrollToRow(int row) {
  // The last top row is the one that leaves a full page below it: with 100 rows and 10 to a page
  // it is 90, so asking for 95 gives 90. When all the rows fit, the top row is 0.
  row = std::clamp(row, 0, LastTopRow());
  if (row == topRow_) return;
  topRow_ = row;
  UpdateScrollBars();
  Invalidate();
}

void TCustomItemView::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  // Clamped again because the row count or the page size may have changed since topRow_ was set.
  topRow_ = std::clamp(topRow_, 0, LastTopRow());
  vcl::rowscroll::SetVerticalBar(GetHandle(), RowCount(), PageRows(), topRow_);
}

void TCustomItemView::ItemsCleared() {
  // Reset before LayoutChanged, so the new layout starts from the first row.
  topRow_ = 0;
  LayoutChanged();
}

void TCustomItemView::WMVScroll(TWMScroll& message) {
  // A page counts as at least one row, even when the view is too low to show a whole one.
  const int row = vcl::rowscroll::RowFor(message, topRow_, std::max(1, PageRows()));
  if (row != topRow_) ScrollToRow(row);
  message.Result = 0;
}

void TCustomItemView::WMHScroll(TWMScroll& message) {
  const int x = vcl::rowscroll::OffsetFor(message, scrollX_, LineWidth(), GetClientRect().right);
  if (x != scrollX_) ScrollToX(x);
  message.Result = 0;
}

void TCustomItemView::WMMouseWheel(TMessage& message) {
  // ScrollToRow does the clamping, so turning the wheel past either end stops at that end.
  ScrollToRow(topRow_ + vcl::rowscroll::WheelRows(message));
  message.Result = 1;
}

void TCustomItemView::WMSize(TWMSize& message) {
  // The inherited handler runs first, so that LayoutChanged works with the new size.
  INHERITED_MESSAGE(message);
  LayoutChanged();
}

void TCustomItemView::CMFontChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  LayoutChanged();
}

// Without this a dialog would use the arrow keys to move the focus between controls.
void TCustomItemView::WMGetDlgCode(TMessage& message) { message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

// ---- In-place editing -----------------------------------------------------------------------
void TCustomItemView::StartEdit(TObject* item, const TRect& bounds, const std::string& text) {
  // Recorded before the editor opens and may take the focus: Finish passes this item to
  // EditAccepted, and with a null item the text would be dropped.
  editItem_ = item;
  vcl::inplace::Start(this, editor_, oldEditor_, bounds, text, TKeyEvent(this, &TCustomItemView::EditKeyDown),
                     TNotifyEvent(this, &TCustomItemView::EditExit));
}

void TCustomItemView::EditKeyDown(TObject*, Word& key, TShiftState) {
  bool cancel = false;
  // EndKey has set the key to 0 by now, so the editor does not act on the Enter or Escape as well.
  // Other keys go through untouched.
  if (vcl::inplace::EndKey(key, cancel)) FinishEdit(cancel);
}

void TCustomItemView::EditExit(TObject*) {
  // Losing the focus keeps the text, as Enter does. editor_ is null once the editor has been
  // detached.
  if (editor_) FinishEdit(false);
}

void TCustomItemView::FinishEdit(bool cancel) {
  vcl::inplace::Finish(this, editor_, oldEditor_, ending_, editItem_, cancel,
                       [this](TObject* item, std::string& text) { EditAccepted(item, text); });
}

// ---- Drag and drop --------------------------------------------------------------------------
void TCustomItemView::WndProc(TMessage& message) {
  // A view that drags by itself still selects the item pressed, and starts the drag only once
  // the mouse has moved, so a plain click keeps working.
  if (message.Msg == WM_LBUTTONDOWN && dragMode_ == dmAutomatic && !GetComponentState().Contains(csDesigning) &&
      !Dragging()) {
    const int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
    // The focus is taken here because a press that PressToDrag uses returns without reaching the
    // inherited handling.
    if (CanFocus() && !Focused()) SetFocus();
    if (PressToDrag(x, y)) return;
  }
  TCustomControl::WndProc(message);
}

void TCustomItemView::SetDropItem(TObject* item) {
  // DragOver comes with every mouse move, so nothing is repainted while the mouse stays on the
  // same item.
  if (dropItem_ == item) return;
  dropItem_ = item;
  Invalidate();
}

void TCustomItemView::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  // The inherited call comes first because it settles accept, and only an accepted source gets an
  // item marked.
  TCustomControl::DragOver(source, x, y, state, accept);
  if (state == dsDragLeave) SetDropItem(nullptr);
  else SetDropItem(accept ? ItemAtPoint(x, y) : nullptr);
}

void TCustomItemView::DragDrop(TObject* source, int x, int y) {
  TCustomControl::DragDrop(source, x, y);
  // Cleared after the inherited call, so the drop item is still set while the drop is being
  // handled.
  SetDropItem(nullptr);
}

void TCustomItemView::DoEndDrag(TObject* target, int x, int y) {
  TCustomControl::DoEndDrag(target, x, y);
  SetDropItem(nullptr);
}

// ---- Painting and properties ----------------------------------------------------------------
TCanvas* TCustomItemView::PaintBackground() {
  TCanvas* c = GetCanvas();
  // The canvas keeps the settings of whatever drew on it last, so font, colour and brush style are
  // all set again for each paint.
  c->GetFont()->Assign(GetFont());
  c->GetBrush()->SetColor(GetColor());
  c->GetBrush()->SetStyle(bsSolid);
  c->FillRect(GetClientRect());
  return c;
}

bool TCustomItemView::ShowsFocus() { return HandleAllocated() && GetFocus() == GetHandle(); }

void TCustomItemView::SetImageList(TImageList*& field, TImageList* value) {
  field = value;
  if (value) value->FreeNotification(this);
  // Remembers the address of the field, once per field, so that Notification can clear it when the
  // image list is freed. The field must therefore live as long as the view, as a member of it
  // does.
  if (std::find(imageFields_.begin(), imageFields_.end(), &field) == imageFields_.end()) imageFields_.push_back(&field);
  LayoutChanged();
}

void TCustomItemView::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation != opRemove || !component) return;
  bool cleared = false;
  // The loop goes on after a match because one image list may be held in several fields.
  for (TImageList** field : imageFields_) {
    if (*field && static_cast<TComponent*>(*field) == component) {
      *field = nullptr;
      cleared = true;
    }
  }
  // A view that is itself being destroyed only drops the pointer and does not compute a new
  // layout.
  if (cleared && !GetComponentState().Contains(csDestroying)) LayoutChanged();
}
