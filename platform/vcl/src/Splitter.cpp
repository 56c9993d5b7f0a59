// TSplitter: dragging the edge between aligned controls.
#include <vcl/Splitter.h>

#include <classes/Published.h>
#include <gdi/Blit.h>
#include <gdi/Draw.h>
#include <win/Paint.h>

#include <algorithm>

// Lets the user resize a neighbouring aligned control by dragging the bar beside it. MouseDown
// finds the control and fixes the limits, MouseMove works out the new size, and MouseUp applies it
// and ends the drag. A non-null control_ marks a drag in progress. Depending on ResizeStyle, the
// control follows at once, an inverted line shows the future edge, or nothing changes until
// release.
IMPLEMENT_CLASS(TSplitter) {
  Published<&TSplitter::GetAlign, &TSplitter::SetAlign>("Align", alLeft);
  Published<&TSplitter::GetBeveled, &TSplitter::SetBeveled>("Beveled", false);
  Published<&TSplitter::GetMinSize, &TSplitter::SetMinSize>("MinSize", 30);
  Published<&TSplitter::GetResizeStyle, &TSplitter::SetResizeStyle>("ResizeStyle", rsPattern);
  Published<&TSplitter::OnMoved>("OnMoved");
  Published<&TSplitter::OnCanResize>("OnCanResize");
}

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
  width_ = 3;
  height_ = 100;
  align_ = alLeft;
  cursor_ = crHSplit;
}

TSplitter::~TSplitter() = default;

void TSplitter::SetAlign(TAlign value) {
  // A splitter needs a side to work on, so alignments without one become alLeft. The cursor then
  // follows the direction.
  if (value == alNone || value == alClient) value = alLeft;
  TControl::SetAlign(value);
  SetCursor(Horizontal() ? crHSplit : crVSplit);
}

void TSplitter::SetBeveled(bool value) {
  beveled_ = value;
  Invalidate();
}

// The edges must meet exactly: for alLeft, a control at 0 with a width of 120 matches a splitter
// at 120. Null means nothing to resize, and MouseDown then starts no drag.
TControl* TSplitter::FindControl() {
  TWinControl* parent = GetParent();
  if (!parent) return nullptr;
  // The control aligned to the same side whose edge touches the splitter.
  for (int i = 0; i < parent->GetControlCount(); ++i) {
    TControl* c = parent->GetControls(i);
    if (c == this || !c->GetVisible() || c->GetAlign() != align_) continue;
    switch (align_) {
      case alLeft: if (c->GetLeft() + c->GetWidth() == left_) return c; break;
      case alRight: if (c->GetLeft() == left_ + width_) return c; break;
      case alTop: if (c->GetTop() + c->GetHeight() == top_) return c; break;
      case alBottom: if (c->GetTop() == top_ + height_) return c; break;
      default: break;
    }
  }
  return nullptr;
}

void TSplitter::Paint() {
  TCanvas* c = GetCanvas();
  TRect r{0, 0, width_, height_};
  c->GetBrush()->SetColor(GetParent() ? GetParent()->GetColor() : clBtnFace);
  c->FillRect(r);
  if (beveled_) {
    RECT er = r;
    DrawEdge(c->GetHandle(), &er, BDR_RAISEDINNER, Horizontal() ? (BF_LEFT | BF_RIGHT) : (BF_TOP | BF_BOTTOM));
  }
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  control_ = FindControl();
  if (!control_) return;
  // Measured within the splitter, so later moves give the distance from the grip point.
  downPos_ = Horizontal() ? x : y;
  oldSize_ = Horizontal() ? control_->GetWidth() : control_->GetHeight();
  newSize_ = oldSize_;
  // The most the control may take: all that the parent's other unaligned space leaves, less
  // MinSize for the rest.
  TWinControl* parent = GetParent();
  int room = Horizontal() ? parent->GetClientWidth() : parent->GetClientHeight();
  for (int i = 0; i < parent->GetControlCount(); ++i) {
    TControl* c = parent->GetControls(i);
    if (c == control_ || c == this || !c->GetVisible()) continue;
    if (Horizontal() && (c->GetAlign() == alLeft || c->GetAlign() == alRight)) room -= c->GetWidth();
    if (!Horizontal() && (c->GetAlign() == alTop || c->GetAlign() == alBottom)) room -= c->GetHeight();
  }
  room -= Horizontal() ? width_ : height_;
  // With a client width of 400, a right-aligned control of 100 and a splitter of 3, room is 297
  // and the limit 267 at a MinSize of 30. In a crowded parent the limit is raised to minSize_,
  // since std::clamp needs its bounds in order.
  maxSize_ = std::max(minSize_, room - minSize_);
  if (resizeStyle_ == rsLine || resizeStyle_ == rsPattern) {
    linePos_ = Horizontal() ? left_ : top_;
    DrawLine();
  }
}

// For alRight and alBottom the control grows as the mouse moves left or up, so the sign is turned.
// From 120, a drag of 200 asks for 320; a limit of 267 cuts that, and split becomes 147.
void TSplitter::CalcSplitSize(int x, int y, int& newSize, int& split) {
  const int delta = (Horizontal() ? x : y) - downPos_;
  split = (align_ == alLeft || align_ == alTop) ? delta : -delta;
  newSize = std::clamp(oldSize_ + split, minSize_, maxSize_);
  split = newSize - oldSize_;
}

// Inverting the same pixels twice restores them, so each call switches the line on or off.
// linePos_ may change just while the line is off, or the old line would stay on the screen.
void TSplitter::DrawLine() {
  TWinControl* parent = GetParent();
  if (!parent || !parent->HandleAllocated()) return;
  lineVisible_ = !lineVisible_;
  // On the screen itself, so that the line crosses the controls beside the splitter too.
  const TPoint origin = parent->ClientToScreen(Horizontal() ? TPoint{linePos_, top_} : TPoint{left_, linePos_});
  HDC dc = GetDC(nullptr);
  PatBlt(dc, origin.x, origin.y, width_, height_, DSTINVERT);
  ReleaseDC(nullptr, dc);
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!control_ || !shift.Contains(ssLeft)) return;
  int size = 0, split = 0;
  CalcSplitSize(x, y, size, split);
  bool accept = true;
  if (OnCanResize) OnCanResize(this, size, accept);
  // A refused or unchanged size leaves the last accepted one in newSize_, which MouseUp applies.
  if (!accept || size == newSize_) return;
  newSize_ = size;
  split_ = newSize_ - oldSize_;
  if (resizeStyle_ == rsUpdate) {
    UpdateSize();
  } else if (resizeStyle_ == rsLine || resizeStyle_ == rsPattern) {
    DrawLine();  // off at the old place
    const int base = Horizontal() ? left_ : top_;
    // For alRight and alBottom a larger control moves its edge back towards the left or top, so
    // the change is subtracted.
    linePos_ = (align_ == alLeft || align_ == alTop) ? base + split_ : base - split_;
    DrawLine();
  }
}

void TSplitter::UpdateSize() {
  if (!control_) return;
  if (Horizontal()) control_->SetWidth(newSize_);
  else control_->SetHeight(newSize_);
  // The splitter moves along with the resized control, and mouse positions are relative to it. The
  // next delta therefore counts from the size just set, not from the one at the start of the drag.
  oldSize_ = newSize_;
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!control_ || button != mbLeft) return;
  // The line must go before the resize repaints the controls under it; inverting afterwards would
  // leave a mark.
  if (lineVisible_) DrawLine();
  const int before = Horizontal() ? control_->GetWidth() : control_->GetHeight();
  if (newSize_ != before) {
    if (Horizontal()) control_->SetWidth(newSize_);
    else control_->SetHeight(newSize_);
  }
  // Ends the drag before OnMoved runs. With rsUpdate the size was set during the drag and equals
  // before, so the second branch raises the event there, even after a click without a move.
  control_ = nullptr;
  if (OnMoved && newSize_ != before) OnMoved(this);
  else if (OnMoved && resizeStyle_ == rsUpdate) OnMoved(this);
}
