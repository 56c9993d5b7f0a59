// TCustomItemView: what the list view and the tree view have in common. Both are white, framed
// controls of items in rows that scroll by whole rows vertically and by pixels horizontally,
// edit an item's text in place over the item, mark the item under a drag as the drop target
// and, when they drag by themselves, start the drag from the item pressed. The item kinds
// (TListItem, TTreeNode) stay the views' own: this class knows them only as objects and asks
// the view for what depends on them.
#pragma once
#include <vcl/Controls.h>

#include <string>
#include <vector>

class TEdit;
class TImageList;

class TCustomItemView : public TCustomControl {
  DECLARE_CLASS(TCustomItemView, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  ~TCustomItemView() override;
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool IsEditing() const { return editor_ != nullptr; }
  // The in-place editor while an item's text is edited (null otherwise).
  TEdit* GetEditor() const { return editor_; }

  void DragOver(TObject* source, int x, int y, TDragState state, bool& accept) override;
  void DragDrop(TObject* source, int x, int y) override;
  void DoEndDrag(TObject* target, int x, int y) override;
  void WndProc(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;

protected:
  TCustomItemView(TComponent* owner, int width, int height);

  // ---- What the views answer ----
  // The item at a point of the client area (null: none), as a drag over the view sees it.
  virtual TObject* ItemAtPoint(int x, int y) = 0;
  // A left press at x, y on a view that drags by itself (focused already): true when the view
  // took it (selected the item and began the drag, or pressed the item's button).
  virtual bool PressToDrag(int x, int y) = 0;
  // The items, their sizes or the client area changed: lay out again, scroll range included.
  virtual void LayoutChanged() = 0;
  // Rows there are to scroll through, and how many of them fit.
  virtual int RowCount() const = 0;
  virtual int PageRows() const = 0;
  // Pixels a horizontal scroll by one line moves.
  virtual int LineWidth() const = 0;
  // Moves the horizontal scroll position to x (asked for by the scroll bar).
  virtual void ScrollToX(int x) = 0;
  // An in-place edit of item ended with text kept: the view reports it and renames the item.
  virtual void EditAccepted(TObject* item, std::string& text) = 0;

  // ---- Scrolling ----
  // The last row that can be the first shown.
  int LastTopRow() const;
  // Shows row first (kept in range), with the scroll bar following.
  virtual void ScrollToRow(int row);
  // Keeps the first row in range and sets the vertical bar (once the window exists).
  void UpdateScrollBars();
  // All items went: back to the first row, laid out again.
  void ItemsCleared();

  // ---- In-place editing ----
  // Lays the editor over bounds holding text, for item (an edit under way must be ended first).
  void StartEdit(TObject* item, const TRect& bounds, const std::string& text);
  // Ends the edit under way (nothing when none): cancelled, or the text goes to EditAccepted.
  void FinishEdit(bool cancel);
  // Frees the editors without ending the edit: a view's destructor calls it before its items go,
  // while the view is still whole.
  void FreeEditors();

  // ---- Drop target ----
  void SetDropItem(TObject* item);

  // ---- Painting ----
  // Fills the client area with the view's colour; the canvas comes back with the view's font.
  TCanvas* PaintBackground();
  // Whether the view holds the keyboard focus now (the selection is drawn in full then).
  bool ShowsFocus();
  // Sets an image list property and lays out again. The view hears when the list is freed: the
  // property is cleared then.
  void SetImageList(TImageList*& field, TImageList* value);

  TEdit* editor_ = nullptr;
  TEdit* oldEditor_ = nullptr;  // an editor whose edit ended inside its own events
  TObject* editItem_ = nullptr;
  TObject* dropItem_ = nullptr;
  int topRow_ = 0;   // the first row shown
  int scrollX_ = 0;  // pixels scrolled to the left
  bool readOnly_ = false;

private:
  void WMGetDlgCode(TMessage& message);
  void WMVScroll(TWMScroll& message);
  void WMHScroll(TWMScroll& message);
  void WMMouseWheel(TMessage& message);
  void WMSize(TWMSize& message);
  void CMFontChanged(TMessage& message);
  void EditKeyDown(TObject* sender, Word& key, TShiftState shift);
  void EditExit(TObject* sender);
  bool ending_ = false;
  std::vector<TImageList**> imageFields_;  // the image list properties set so far
};
