// The eyes control: the pupils are computed on an ellipse inside each eye and redrawn from
// the timer, erasing the old ones in the eye colour.
#include <glarrow/Eyes.h>

#include <classes/Published.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Menus.h>
#include <win/Input.h>

#include <cmath>
#include <numbers>

// Draws two eyes and moves their pupils from a timer. Each tick goes from Timer to UpdatePupils,
// which erases the old pupils, asks CalcPupil for the new centres and has DrawPupils paint them.
// Mouse and pupil positions are kept in screen coordinates and converted only when drawing. The
// value -1, -1 marks a position as unknown, and Invalidate and Paint use it to force a fresh draw.
IMPLEMENT_CLASS(TCustomEyes) {}

IMPLEMENT_CLASS(TEyes) {
  Published<&TEyes::GetActive, &TEyes::SetActive>("Active", true);
  Published<&TEyes::GetEyeColor, &TEyes::SetEyeColor>("EyeColor", TColor(0xFFFFFF)).Type(TypeInfo_TColor());
  Published<&TEyes::GetPupilColor, &TEyes::SetPupilColor>("PupilColor", TColor(0)).Type(TypeInfo_TColor());
  Published<&TEyes::GetPopupMenu, &TEyes::SetPopupMenu>("PopupMenu");
  Published<&TEyes::OnClick>("OnClick");
  Published<&TEyes::OnDblClick>("OnDblClick");
  Published<&TEyes::OnDragDrop>("OnDragDrop");
  Published<&TEyes::OnDragOver>("OnDragOver");
  Published<&TEyes::OnEndDrag>("OnEndDrag");
  Published<&TEyes::OnMouseDown>("OnMouseDown");
  Published<&TEyes::OnMouseMove>("OnMouseMove");
  Published<&TEyes::OnMouseUp>("OnMouseUp");
  Published<&TEyes::OnStartDrag>("OnStartDrag");
}

TCustomEyes::TCustomEyes(TComponent* owner) : TGraphicControl(owner) {
  timer_ = std::make_unique<TTimer>(nullptr);
  timer_->SetInterval(100);
  timer_->OnTimer = TNotifyEvent(this, &TCustomEyes::TimerFired);
  timer_->SetEnabled(true);
  SetBounds(left_, top_, 100, 100);
}

// Defined here because the header only forward-declares TTimer, and unique_ptr needs the complete
// type to delete it.
TCustomEyes::~TCustomEyes() = default;

void TCustomEyes::TimerFired(TObject*) { Timer(); }

// With a width of 100 the left eye spans 0 to 49 and the right 51 to 100, with centres at 25 and
// 76.
int TCustomEyes::EyeWidth() { return width_ / 2 - 1; }
int TCustomEyes::EyeRight() { return width_ / 2 + 1; }
int TCustomEyes::EyeCenter(int eye) { return eye == 0 ? width_ / 4 : EyeRight() + width_ / 4; }

void TCustomEyes::Invalidate() {
  // Forgetting the pupils matters because the radius may change below, and erasing with another
  // radius would not match what was drawn.
  pupilL_ = pupilR_ = mouse_ = TPoint{-1, -1};
  // A 100 by 100 control gets radius 10 and margin 11 (11.75 truncated); the radius never falls
  // below 1.
  radius_ = (width_ <= 10 || height_ <= 10) ? 1 : (width_ + height_) / 20;
  margin_ = static_cast<int>(std::trunc(radius_ * 1.175));
  TGraphicControl::Invalidate();
}

void TCustomEyes::SetBounds(int left, int top, int width, int height) {
  if (!GetComponentState().Contains(csLoading) && height > width) height = width;
  TGraphicControl::SetBounds(left, top, width, height);
  Invalidate();
}

void TCustomEyes::Paint() {
  TCanvas* c = GetCanvas();
  c->GetBrush()->SetColor(eyeColor_);
  c->GetPen()->SetColor(eyeColor_);
  c->GetPen()->SetWidth(1);
  c->Ellipse(0, 0, EyeWidth(), height_);
  c->Ellipse(EyeRight(), 0, width_, height_);
  mouse_ = TPoint{-1, -1};  // the next tick draws the pupils
}

void TCustomEyes::Timer() {
  POINT p{};
  GetCursorPos(&p);
  if (p.x == mouse_.x && p.y == mouse_.y) return;
  mouse_ = p;
  UpdatePupils();
}

void TCustomEyes::UpdatePupils() {
  // Both pupils are always stored together, so testing the left one is enough. Erasing comes
  // before drawing because old and new discs may overlap.
  if (pupilL_.x != -1 || pupilL_.y != -1) DrawPupils(pupilL_, pupilR_, false);
  TPoint l{}, r{};
  CalcPupil(0, l);
  CalcPupil(1, r);
  DrawPupils(l, r, true);
  pupilL_ = l;
  pupilR_ = r;
}

void TCustomEyes::DrawPupils(TPoint p, TPoint q, bool pupil) {
  if (!GetParent()) return;
  const TPoint a = ScreenToClient(p), b = ScreenToClient(q);
  TCanvas* c = GetCanvas();
  const TColor colour = pupil ? pupilColor_ : eyeColor_;
  c->GetBrush()->SetColor(colour);
  c->GetPen()->SetColor(colour);
  c->GetPen()->SetWidth(1);
  c->Ellipse(a.x - radius_, a.y - radius_, a.x + radius_, a.y + radius_);
  c->Ellipse(b.x - radius_, b.y - radius_, b.x + radius_, b.y + radius_);
}

void TCustomEyes::CalcPupil(int eye, TPoint& point) {
  const TPoint origin = GetParent() ? GetClientOrigin() : TPoint{left_, top_};
  const double cx = origin.x + EyeCenter(eye), cy = origin.y + height_ * 0.5;
  // Where the margin exceeds half the eye, the ellipse shrinks to its centre rather than
  // turning inside out (negative semi-axes would send the pupil away from the mouse).
  const double a = std::max(0.0, EyeWidth() * 0.5 - margin_);
  const double b = std::max(0.0, height_ * 0.5 - margin_);
  const double mx = mouse_.x, my = mouse_.y;
  const double dx = mx - cx, dy = my - cy;
  double x = 0, y = 0;
  // On an axis each coordinate is clamped separately, which avoids dividing by a zero dx. With the
  // centre at 25, 50 and the mouse at 125, 50, x becomes 38.5 and y stays 50.
  if (dx == 0 || dy == 0) {
    x = mx;
    if (std::fabs(dx) >= a) x = cx + (dx > 0 ? 1 : dx < 0 ? -1 : 0) * a;
    y = my;
    if (std::fabs(dy) >= b) y = cy + (dy > 0 ? 1 : dy < 0 ? -1 : 0) * b;
  } else {
    double theta = std::atan(dy / dx);
    // atan covers only the right half-plane, so a mouse to the left needs half a turn more: dx -10
    // and dy 10 give -45 degrees, corrected to 135.
    if (dx < 0) theta += std::numbers::pi;
    const double sa = a * std::sin(theta), cb = b * std::cos(theta);
    const double denom = std::sqrt(sa * sa + cb * cb);
    // Distance from the centre to the ellipse in direction theta; with a 13.5 and b 39 it is about
    // 18 at 45 degrees. A mouse closer than that gets the pupil exactly on it.
    const double r = denom == 0 ? 0 : a * b / denom;
    if (std::sqrt(dx * dx + dy * dy) > r) {
      x = cx + r * std::cos(theta);
      y = cy + r * std::sin(theta);
    } else {
      x = mx;
      y = my;
    }
  }
  point = TPoint{static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y))};
}

// Needs a full repaint, since DrawPupils erases with eyeColor_ and would leave patches of the new
// colour on an old eye.
void TCustomEyes::SetEyeColor(TColor value) {
  if (value == eyeColor_) return;
  eyeColor_ = value;
  Invalidate();
}
void TCustomEyes::SetPupilColor(TColor value) {
  if (value == pupilColor_) return;
  pupilColor_ = value;
  Invalidate();
}
void TCustomEyes::SetActive(bool value) {
  if (value == active_) return;
  active_ = value;
  timer_->SetEnabled(value);
  // Resets the remembered mouse position, so the first tick after switching on draws the pupils
  // even if the mouse has not moved.
  Invalidate();
}
