// TScrollingWinControl and TControlScrollBar: the window's own scroll bars scroll the
// children when they reach beyond the client area (AutoScroll).
#include "Internal.h"

#include <classes/Published.h>
#include <vcl/Forms.h>
#include <win/Windows.h>

#include <algorithm>

// Scrolls a window's children by moving them, and works out how far there is to scroll. Changes in
// size, children or bar properties reach UpdateScrollBars, which measures the children through
// CalcAutoRange and passes the result to both bars. Scroll messages go the other way:
// ScrollMessage picks a target, SetPosition limits it, and ScrollBy shifts the children. Because
// the children really move, their Left and Top are relative to the scrolled view, and position_
// must be added to get their place in the whole content.
IMPLEMENT_CLASS(TControlScrollBar) {
  Published<&TControlScrollBar::GetIncrement, &TControlScrollBar::SetIncrement>("Increment", 8);
  Published<&TControlScrollBar::GetPosition, &TControlScrollBar::SetPosition>("Position", 0);
  Published<&TControlScrollBar::GetRange, &TControlScrollBar::SetRange>("Range", 0);
  Published<&TControlScrollBar::GetVisible, &TControlScrollBar::SetVisible>("Visible", true);
}

IMPLEMENT_CLASS(TScrollingWinControl) {
  Published<&TScrollingWinControl::GetAutoScroll, &TScrollingWinControl::SetAutoScroll>("AutoScroll", true);
  Published<&TScrollingWinControl::GetHorzScrollBar, &TScrollingWinControl::SetHorzScrollBar>("HorzScrollBar");
  Published<&TScrollingWinControl::GetVertScrollBar, &TScrollingWinControl::SetVertScrollBar>("VertScrollBar");
}

BEGIN_MESSAGE_MAP(TScrollingWinControl)
  MESSAGE_HANDLER(WM_HSCROLL, TWMScroll, WMHScroll)
  MESSAGE_HANDLER(WM_VSCROLL, TWMScroll, WMVScroll)
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
END_MESSAGE_MAP

// ---- TControlScrollBar ----------------------------------------------------------------------
TControlScrollBar::TControlScrollBar(TScrollingWinControl* control, int kind) : control_(control), kind_(kind) {}

// Copies the settings first and updates once at the end. calcRange_ is not copied, as it is
// measured from the owner's own children.
void TControlScrollBar::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TControlScrollBar*>(source)) {
    visible_ = s->visible_;
    range_ = s->range_;
    position_ = s->position_;
    increment_ = s->increment_;
    control_->UpdateScrollBars();
    return;
  }
  TPersistent::Assign(source);
}

int TControlScrollBar::ControlSize() {
  TRect r = control_->GetClientRect();
  return kind_ == SB_HORZ ? r.right : r.bottom;
}

// The range in force is the larger of the one set by hand and the one measured, here as in
// SetPosition and Update.
bool TControlScrollBar::IsScrollBarVisible() { return visible_ && std::max(range_, calcRange_) > ControlSize(); }

// With a range of 500 and a client size of 200 the position ends at 300. Going from 100 to 350 is
// cut to 300, so the children move by 100 - 300 = -200.
void TControlScrollBar::SetPosition(int value) {
  int range = std::max(range_, calcRange_);
  int maxPos = std::max(0, range - ControlSize());
  value = std::clamp(value, 0, maxPos);
  if (value == position_) return;
  int delta = position_ - value;
  // Must be set before the children move: a measuring set off by the move adds position_ to their
  // new coordinates, and the old value would give a wrong extent.
  position_ = value;
  if (kind_ == SB_HORZ) control_->ScrollBy(delta, 0);
  else control_->ScrollBy(0, delta);
  Update();
}

void TControlScrollBar::SetRange(int value) {
  range_ = std::max(0, value);
  control_->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool value) {
  visible_ = value;
  control_->UpdateScrollBars();
}

// Does nothing without a window handle; CreateWnd brings the bars up to date once there is one.
void TControlScrollBar::Update() {
  if (!control_->HandleAllocated()) return;
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  int range = std::max(range_, calcRange_);
  if (IsScrollBarVisible()) {
    info.nMin = 0;
    // nMax is the last pixel, not the count. With 499 and a page of 200 the thumb stops at 499 -
    // 200 + 1 = 300, the same limit SetPosition uses.
    info.nMax = range - 1;
    info.nPage = UINT(ControlSize());
    info.nPos = position_;
  }
  SetScrollInfo(control_->GetHandle(), kind_, &info, TRUE);
}

void TControlScrollBar::ScrollMessage(TWMScroll& message) {
  // A page is nine tenths of the view, so some of the old content stays in sight: 180 of 200
  // pixels. At least 1 keeps a tiny window scrolling.
  int page = std::max(1, ControlSize() * 9 / 10);
  switch (message.ScrollCode()) {
    case SB_LINEUP: SetPosition(position_ - increment_); break;
    case SB_LINEDOWN: SetPosition(position_ + increment_); break;
    case SB_PAGEUP: SetPosition(position_ - page); break;
    case SB_PAGEDOWN: SetPosition(position_ + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      SCROLLINFO info;
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(control_->GetHandle(), kind_, &info);
      SetPosition(info.nTrackPos);
      break;
    }
    case SB_TOP: SetPosition(0); break;
    // Deliberately too far: SetPosition cuts it back to the last valid position.
    case SB_BOTTOM: SetPosition(std::max(range_, calcRange_)); break;
    default: break;
  }
}

// ---- TScrollingWinControl -------------------------------------------------------------------
TScrollingWinControl::TScrollingWinControl(TComponent* owner)
    : TWinControl(owner),
      horzScrollBar_(new TControlScrollBar(this, SB_HORZ)),
      vertScrollBar_(new TControlScrollBar(this, SB_VERT)) {}

// The children are deleted here, while the bars and this class's overrides still exist. With the
// handle gone first, an UpdateScrollBars call set off by a removal returns at once. Each child is
// taken out of the list before its deletion, from the end backwards.
TScrollingWinControl::~TScrollingWinControl() {
  DestroyHandle();
  while (GetControlCount() > 0) {
    TControl* c = GetControls(GetControlCount() - 1);
    Remove(c);
    delete c;
  }
  delete horzScrollBar_;
  delete vertScrollBar_;
}

void TScrollingWinControl::SetAutoScroll(bool value) {
  autoScroll_ = value;
  autoRangeKnown_ = false;
  // CalcAutoRange returns early without AutoScroll, so the measured ranges would stay in force if
  // not cleared here. A range set by hand still counts.
  if (!value) {
    horzScrollBar_->calcRange_ = 0;
    vertScrollBar_->calcRange_ = 0;
  }
  UpdateScrollBars();
}

// Measures how far the visible, unaligned children reach, in unscrolled coordinates. Aligned
// children are left out, and ScrollBy does not move them either.
void TScrollingWinControl::CalcAutoRange(TControl* changed) {
  if (!autoScroll_) return;
  // A control dropped or moved as far as the others reach or farther is the extent; other
  // changes (one that may have been the farthest coming nearer) measure every child.
  if (changed && autoRangeKnown_ && changed->GetParent() == this && changed->GetVisible() &&
      changed->GetAlign() == alNone) {
    // A child at Left 210 and 80 wide, with the view scrolled by 40, reaches to 330. The short cut
    // holds just when the child reaches the known extent in both directions, as otherwise another
    // child may set one of them.
    const int right = changed->GetLeft() + changed->GetWidth() + horzScrollBar_->position_;
    const int bottom = changed->GetTop() + changed->GetHeight() + vertScrollBar_->position_;
    if (right >= horzScrollBar_->calcRange_ && bottom >= vertScrollBar_->calcRange_) {
      horzScrollBar_->calcRange_ = right;
      vertScrollBar_->calcRange_ = bottom;
      return;
    }
  }
  int right = 0, bottom = 0;
  for (int i = 0; i < GetControlCount(); ++i) {
    TControl* c = GetControls(i);
    if (!c->GetVisible() || c->GetAlign() != alNone) continue;
    right = std::max(right, c->GetLeft() + c->GetWidth() + horzScrollBar_->position_);
    bottom = std::max(bottom, c->GetTop() + c->GetHeight() + vertScrollBar_->position_);
  }
  horzScrollBar_->calcRange_ = right;
  vertScrollBar_->calcRange_ = bottom;
  autoRangeKnown_ = true;
}

void TScrollingWinControl::ChildChangedUnaligned(TControl*) { autoRangeKnown_ = false; }

// Passing null measures every child. Showing or hiding a bar changes the client area and can lead
// back here through WMSize; the counter ends that recursion.
void TScrollingWinControl::UpdateScrollBars(TControl* changed) {
  if (updatingScrollBars_ || !HandleAllocated()) {
    // A change not measured now is measured with the others next time.
    if (changed) autoRangeKnown_ = false;
    return;
  }
  ++updatingScrollBars_;
  try {
    CalcAutoRange(changed);
    horzScrollBar_->Update();
    vertScrollBar_->Update();
  } catch (...) {
    // Without this an exception would leave the counter raised, and later updates would all return
    // early.
    --updatingScrollBars_;
    throw;
  }
  --updatingScrollBars_;
}

void TScrollingWinControl::AlignControls(TControl* control, TRect& rect) {
  TWinControl::AlignControls(control, rect);
  // Without aligned children, aligning moved nothing: only control changed. (Aligned ones
  // moving may move others: then every child is measured.)
  UpdateScrollBars(AlignedChildCount() == 0 ? control : nullptr);
}

// Updates asked for before the window existed were skipped, so the first real one happens here.
void TScrollingWinControl::CreateWnd() {
  TWinControl::CreateWnd();
  UpdateScrollBars();
}

// Alignment is held off until every child has moved, so it does not run on a half-shifted layout.
void TScrollingWinControl::ScrollBy(int dx, int dy) {
  DisableAlign();
  for (int i = 0; i < GetControlCount(); ++i) {
    TControl* c = GetControls(i);
    if (c->GetAlign() != alNone) continue;
    c->SetBounds(c->GetLeft() + dx, c->GetTop() + dy, c->GetWidth(), c->GetHeight());
  }
  EnableAlign();
  Invalidate();
}

// Positions are compared through screen coordinates, so the control may sit deep inside nested
// parents. In a client area 200 wide, a control from 180 to 240 scrolls by 40. One wider than the
// view is not scrolled to its right edge, as that would push its left edge out of sight.
void TScrollingWinControl::ScrollInView(TControl* control) {
  if (!control || !autoScroll_ || !ContainsControl(control)) return;
  TRect r = GetClientRect();
  TPoint origin = control->ClientToScreen(TPoint{0, 0});
  TPoint mine = ClientToScreen(TPoint{0, 0});
  int left = origin.x - mine.x, top = origin.y - mine.y;
  int right = left + control->GetWidth(), bottom = top + control->GetHeight();
  if (left < 0) horzScrollBar_->SetPosition(horzScrollBar_->position_ + left);
  else if (right > r.right && control->GetWidth() <= r.right)
    horzScrollBar_->SetPosition(horzScrollBar_->position_ + right - r.right);
  if (top < 0) vertScrollBar_->SetPosition(vertScrollBar_->position_ + top);
  else if (bottom > r.bottom && control->GetHeight() <= r.bottom)
    vertScrollBar_->SetPosition(vertScrollBar_->position_ + bottom - r.bottom);
}

// A message without a scroll bar handle comes from the window's own bar. Otherwise a scroll bar
// control sent it, and the message is reflected to that control.
void TScrollingWinControl::WMHScroll(TWMScroll& message) {
  if (!message.ScrollBar()) horzScrollBar_->ScrollMessage(message);
  else TWinControl::WMReflect(message);
}

void TScrollingWinControl::WMVScroll(TWMScroll& message) {
  if (!message.ScrollBar()) vertScrollBar_->ScrollMessage(message);
  else TWinControl::WMReflect(message);
}

void TScrollingWinControl::WMSize(TWMSize& message) {
  TWinControl::WMSize(message);
  // A minimized window has no useful client size to fit the bars to.
  if (message.SizeType() != SIZE_MINIMIZED) UpdateScrollBars();
}
