// TScrollableTreeView: a tree view that scrolls by itself when the mouse moves near its
// edges, so that a node can be dragged to a part of the tree that is out of view.
#pragma once
#include <vcl/ComCtrls.h>

class TScrollableTreeView : public TTreeView {
  DECLARE_CLASS(TScrollableTreeView, TTreeView)
public:
  explicit TScrollableTreeView(TComponent* owner);
  bool GetAutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool value) { autoScroll_ = value; }

protected:
  // Sends the scroll requests for a mouse position (client coordinates): a line up or down
  // within half a font height of the top or bottom (the bottom zone ends at a horizontal
  // scroll bar), a page left or right near the sides. A corner scrolls both ways.
  virtual void Compute_TreeMoves(int x, int y);
  void MouseMove(TShiftState shift, int x, int y) override;
  // While something is dragged the application's window holds the mouse, so the moves over
  // the tree arrive as drag-over calls: they scroll the same way.
  void DragOver(TObject* source, int x, int y, TDragState state, bool& accept) override;

private:
  bool autoScroll_ = false;
};
