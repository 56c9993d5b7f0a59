// TGauge: bars, pies, needles and percentages.
#include <vcl/Gauges.h>

#include <classes/Published.h>

#include <algorithm>
#include <cmath>
#include <numbers>

// Draws a progress value as a horizontal or vertical bar, a pie, a needle dial or plain text. The
// setters store their value and invalidate; Paint then reduces minimum, maximum and progress to
// one whole percentage through GetPercentDone and derives both shape and caption from it. The
// range setters keep minimum <= progress <= maximum by clamping each limit against the other, so
// their order matters: going from 0..100 to 200..300 needs the maximum first, or the minimum stops
// at 100.
IMPLEMENT_CLASS(TGauge) {
  Published<&TGauge::GetAlign, &TGauge::SetAlign>("Align", alNone);
  Published<&TGauge::GetBackColor, &TGauge::SetBackColor>("BackColor", clWhite).Type(TypeInfo_TColor());
  Published<&TGauge::GetBorderStyle, &TGauge::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&TGauge::GetFont, &TGauge::SetFont>("Font");
  Published<&TGauge::GetForeColor, &TGauge::SetForeColor>("ForeColor", clBlack).Type(TypeInfo_TColor());
  Published<&TGauge::GetKind, &TGauge::SetKind>("Kind", gkHorizontalBar);
  Published<&TGauge::GetMaxValue, &TGauge::SetMaxValue>("MaxValue", 100L);
  Published<&TGauge::GetMinValue, &TGauge::SetMinValue>("MinValue", 0L);
  Published<&TGauge::GetProgress, &TGauge::SetProgress>("Progress", 0L);
  Published<&TGauge::GetShowText, &TGauge::SetShowText>("ShowText", true);
}

TGauge::TGauge(TComponent* owner) : TGraphicControl(owner) {
  controlStyle_.Include(csOpaque);
  width_ = 100;
  height_ = 100;
}

void TGauge::SetKind(TGaugeKind value) { kind_ = value; Invalidate(); }
void TGauge::SetMinValue(long value) {
  // The new minimum is cut to the maximum rather than pushing it up: with a maximum of 100, 150
  // becomes 100. This also keeps the bounds in order for std::clamp, which needs low <= high.
  minValue_ = std::min(value, maxValue_);
  progress_ = std::clamp(progress_, minValue_, maxValue_);
  Invalidate();
}
void TGauge::SetMaxValue(long value) {
  maxValue_ = std::max(value, minValue_);
  progress_ = std::clamp(progress_, minValue_, maxValue_);
  Invalidate();
}
void TGauge::SetProgress(long value) {
  value = std::clamp(value, minValue_, maxValue_);
  // Compared after clamping, so repeated calls beyond the end of the range cause no repaint.
  if (value == progress_) return;
  progress_ = value;
  Invalidate();
}
void TGauge::SetShowText(bool value) { showText_ = value; Invalidate(); }
void TGauge::SetForeColor(TColor value) { foreColor_ = value; Invalidate(); }
void TGauge::SetBackColor(TColor value) { backColor_ = value; Invalidate(); }
void TGauge::SetBorderStyle(TBorderStyle value) { borderStyle_ = value; Invalidate(); }

long TGauge::GetPercentDone() const {
  // Widened before subtracting, because long has 32 bits on Windows and the difference, or its
  // product with 100, could overflow. The division cuts off: progress 2 in 0..3 gives 66.
  const long long range = static_cast<long long>(maxValue_) - minValue_;
  if (range <= 0) return 0;
  return long((static_cast<long long>(progress_) - minValue_) * 100 / range);
}

void TGauge::Paint() {
  TCanvas* c = GetCanvas();
  TRect r{0, 0, width_, height_};
  c->GetPen()->SetColor(clBlack);
  c->GetPen()->SetStyle(psSolid);
  c->GetPen()->SetWidth(1);
  c->GetBrush()->SetStyle(bsSolid);
  // A pie or needle leaves part of the rectangle bare, so that part takes the parent's colour;
  // bars and text stand on backColor_.
  c->GetBrush()->SetColor(kind_ == gkPie || kind_ == gkNeedle ? GetParent() ? GetParent()->GetColor() : clBtnFace : backColor_);
  c->FillRect(r);
  if (borderStyle_ == bsSingle && kind_ != gkPie && kind_ != gkNeedle) {
    c->GetBrush()->SetColor(clBlack);
    c->FrameRect(r);
    r = TRect{1, 1, width_ - 1, height_ - 1};
  }
  const long pct = GetPercentDone();
  const double frac = pct / 100.0;
  const int w = r.right - r.left, h = r.bottom - r.top;
  c->GetBrush()->SetColor(foreColor_);
  switch (kind_) {
    case gkHorizontalBar:
      // Adding 0.5 rounds to the nearest pixel: 98 pixels at 33% is 32.34, so 32 are filled.
      if (pct > 0) c->FillRect(TRect{r.left, r.top, r.left + int(w * frac + 0.5), r.bottom});
      break;
    case gkVerticalBar:
      if (pct > 0) c->FillRect(TRect{r.left, r.bottom - int(h * frac + 0.5), r.right, r.bottom});
      break;
    case gkPie: {
      c->GetBrush()->SetColor(backColor_);
      c->Ellipse(r.left, r.top, r.right, r.bottom);
      if (pct > 0) {
        c->GetBrush()->SetColor(foreColor_);
        const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
        // At 100% the end angle is back at the top and the sector would have no distinct end, so
        // the whole ellipse is drawn.
        if (pct >= 100) {
          c->Ellipse(r.left, r.top, r.right, r.bottom);
        } else {
          // Clockwise from twelve o'clock: the arc runs counter-clockwise from the end to the top.
          const double a = std::numbers::pi / 2 - frac * 2 * std::numbers::pi;
          // The point only gives the direction of the edge and may lie outside the ellipse. At 25%
          // the angle is 0, straight right of the centre; the sine is subtracted because y grows
          // downwards.
          const int ex = int(cx + w * std::cos(a)), ey = int(cy - h * std::sin(a));
          c->Pie(r.left, r.top, r.right, r.bottom, ex, ey, int(cx), r.top - h);
        }
      }
      break;
    }
    case gkNeedle: {
      c->GetBrush()->SetColor(backColor_);
      // The bounding box reaches h below the control, which puts the centre on the bottom edge and
      // leaves just the upper half of the ellipse as the dial.
      c->Pie(r.left, r.top, r.right, r.bottom + h, r.right, r.bottom, r.left, r.bottom);
      const double cx = (r.left + r.right) / 2.0;
      // 0% gives pi, pointing left; 50% points straight up and 100% points right.
      const double a = std::numbers::pi * (1 - frac);
      c->GetPen()->SetColor(foreColor_);
      c->MoveTo(int(cx), r.bottom - 1);
      c->LineTo(int(cx + (w / 2.0 - 2) * std::cos(a)), int(r.bottom - 1 - (h - 2) * std::sin(a)));
      c->GetPen()->SetColor(clBlack);
      break;
    }
    case gkText:
      break;
  }
  if (showText_) {
    const std::string text = std::to_string(pct) + "%";
    c->GetFont()->Assign(GetFont());
    // A clear brush keeps the text from painting a filled box over the shape.
    c->GetBrush()->SetStyle(bsClear);
    const TSize s = c->TextExtent(text);
    const int ty = kind_ == gkNeedle ? r.bottom - s.cy - 2 : (r.top + r.bottom - s.cy) / 2;
    c->TextOut((r.left + r.right - s.cx) / 2, ty, text);
    c->GetBrush()->SetStyle(bsSolid);
  }
}
