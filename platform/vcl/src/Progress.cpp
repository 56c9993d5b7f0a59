// TProgressBar: a bar filled in proportion to Position between Min and Max.
#include <vcl/ComCtrls.h>

#include <classes/Published.h>
#include <gdi/Draw.h>

#include <algorithm>

// Draws a sunken bar whose highlighted part shows how far Position lies between Min and Max. The
// setters and StepIt keep Min <= Position <= Max and call Invalidate, so Paint works from a
// consistent range. SetPosition stops at the limits, while StepIt wraps round past Max.
IMPLEMENT_CLASS(TProgressBar) {
  Published<&TProgressBar::GetMin, &TProgressBar::SetMin>("Min", 0);
  Published<&TProgressBar::GetMax, &TProgressBar::SetMax>("Max", 100);
  Published<&TProgressBar::GetPosition, &TProgressBar::SetPosition>("Position", 0);
  Published<&TProgressBar::GetStep, &TProgressBar::SetStep>("Step", 10);
  Published<&TProgressBar::GetAlign, &TProgressBar::SetAlign>("Align", alNone);
}

TProgressBar::TProgressBar(TComponent* owner) : TCustomControl(owner) {
  width_ = 150;
  height_ = 16;
  parentColor_ = false;
  color_ = clBtnFace;
  brush_->SetColor(color_);
}

// Moving one limit past the other drags the other along, which std::clamp needs, as it requires
// low <= high.
void TProgressBar::SetMin(int value) {
  min_ = value;
  if (max_ < min_) max_ = min_;
  position_ = std::clamp(position_, min_, max_);
  Invalidate();
}
void TProgressBar::SetMax(int value) {
  max_ = value;
  if (min_ > max_) min_ = max_;
  position_ = std::clamp(position_, min_, max_);
  Invalidate();
}
void TProgressBar::SetPosition(int value) {
  value = std::clamp(value, min_, max_);
  if (value == position_) return;
  position_ = value;
  Invalidate();
}
// With 0..100 and a step of 10, 95 gives 105 and wraps to 5, while 90 lands on 100 and stays there
// until the next step.
void TProgressBar::StepIt() {
  int next = position_ + step_;
  // Past Max the bar starts over from Min, as the common control does.
  if (next > max_) next = max_ > min_ ? min_ + (next - min_) % (max_ - min_) : min_;
  if (next < min_) next = min_;
  position_ = next;
  Invalidate();
}
void TProgressBar::StepBy(int delta) { SetPosition(position_ + delta); }

void TProgressBar::Paint() {
  TCanvas* c = GetCanvas();
  TRect r = GetClientRect();
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(r);
  RECT er = r;
  DrawEdge(c->GetHandle(), &er, BDR_SUNKENOUTER, BF_RECT);
  const int range = max_ - min_;
  // An empty range leaves just the frame and avoids dividing by zero below.
  if (range <= 0) return;
  const int inner = r.right - r.left - 4;
  const int filled = int(static_cast<long long>(inner) * (position_ - min_) / range);
  // The common control's look: blocks of the highlight colour with gaps.
  const int block = std::max(2, (r.bottom - r.top - 4) * 2 / 3);
  c->GetBrush()->SetColor(clHighlight);
  for (int x = 0; x < filled; x += block + 2)
    c->FillRect(TRect{2 + x, 2, 2 + std::min(filled, x + block), r.bottom - 2});
}
