// The auto-scrolling tree view.
#include <halvorn/SCTree.h>

#include <classes/Published.h>
#include <win/Paint.h>
#include <win/System.h>
#include <win/Windows.h>

#include <cstdlib>

IMPLEMENT_CLASS(TScrollableTreeView) {
  Published<&TScrollableTreeView::GetAutoScroll, &TScrollableTreeView::SetAutoScroll>("AutoScroll", true);
}

TScrollableTreeView::TScrollableTreeView(TComponent* owner) : TTreeView(owner) { autoScroll_ = true; }

void TScrollableTreeView::MouseMove(TShiftState shift, int x, int y) {
  Compute_TreeMoves(x, y);
  TTreeView::MouseMove(shift, x, y);
}

void TScrollableTreeView::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  if (state == dsDragMove) Compute_TreeMoves(x, y);
  TTreeView::DragOver(source, x, y, state, accept);
}

void TScrollableTreeView::Compute_TreeMoves(int x, int y) {
  if (!autoScroll_ || !HandleAllocated()) return;
  const HWND h = GetHandle();
  // A bar the window does not have has no range (whatever range was last set for it).
  const LONG style = GetWindowLong(h, GWL_STYLE);
  auto hasRange = [h, style](int bar) {
    if (!(style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) return false;
    int low = 0, high = 0;
    if (!GetScrollRange(h, bar, &low, &high)) return false;
    return low != high;
  };
  const int horizontal = hasRange(SB_HORZ) ? 16 : 0;
  const int vertical = hasRange(SB_VERT) ? 16 : 0;
  const int margin = std::abs(GetFont()->GetHeight() / 2);
  // The zones are measured from the inside of the border (the client area with any scroll bar
  // it shows): measured from the outer edge, the bottom and right zones of a framed tree with a
  // small font lie under its border, where the mouse never reaches client coordinates.
  RECT client{};
  ::GetClientRect(h, &client);
  const int insideHeight = client.bottom + ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  const int insideWidth = client.right + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  if (y < margin) SendMessage(h, WM_VSCROLL, SB_LINEUP, 0);
  if (y > insideHeight - horizontal - margin) SendMessage(h, WM_VSCROLL, SB_LINEDOWN, 0);
  if (x < margin) SendMessage(h, WM_HSCROLL, SB_PAGELEFT, 0);
  if (x > insideWidth - vertical - margin) SendMessage(h, WM_HSCROLL, SB_PAGERIGHT, 0);
}
