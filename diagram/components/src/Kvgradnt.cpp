// The gradient painter's level table and band painting.
#include <diagram/Kvgradnt.h>

#include <classes/Published.h>
#include <gdi/Canvas.h>
#include <gdi/Color.h>

#include <cmath>

// Computes a table of colours running from the fore colour towards the back colour and paints it
// as vertical bands. A change of either colour or of the level count goes through Rebuild, which
// drops the table and fills it again; with zero levels it stays unbuilt. GetLevelColor and Paint
// also build on demand, so neither needs an earlier call.
EInvalidIndex::~EInvalidIndex() = default;

IMPLEMENT_CLASS(TGradient) {
  Published<&TGradient::GetBackColor, &TGradient::SetBackColor>("BackColor").Type(TypeInfo_TColor());
  Published<&TGradient::GetForeColor, &TGradient::SetForeColor>("ForeColor").Type(TypeInfo_TColor());
  Published<&TGradient::GetColorLevels, &TGradient::SetColorLevels>("ColorLevels", Byte(128));
  Published<&TGradient::OnChanged>("OnChanged");
}

TGradient::TGradient() = default;
TGradient::~TGradient() = default;

void TGradient::SetBackColor(TColor value) {
  if (value == backColor_) return;
  backColor_ = value;
  Rebuild();
}

void TGradient::SetForeColor(TColor value) {
  if (value == foreColor_) return;
  foreColor_ = value;
  Rebuild();
}

void TGradient::SetColorLevels(Byte value) {
  if (value == colorLevels_) return;
  colorLevels_ = value;
  Rebuild();
}

void TGradient::Changed() {
  if (OnChanged) OnChanged(this);
}

void TGradient::Rebuild() {
  table_.clear();
  built_ = false;
  if (colorLevels_ > 0) Build();
}

void TGradient::Build() {
  int n = colorLevels_;
  table_.assign(static_cast<size_t>(n) * 3, 0);
  COLORREF fore = ColorToRGB(foreColor_), back = ColorToRGB(backColor_);
  int f[3] = {GetRValue(fore), GetGValue(fore), GetBValue(fore)};
  int b[3] = {GetRValue(back), GetGValue(back), GetBValue(back)};
  // Level 0 is the exact fore colour and the last level stops one step short of the back colour: a
  // channel going from 200 to 100 in 4 levels gives 200, 175, 150, 125.
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k)
      table_[static_cast<size_t>(i) * 3 + k] =
          static_cast<Byte>(f[k] - static_cast<int>(std::trunc(static_cast<double>(f[k] - b[k]) / n * i)));
  built_ = true;
  builtFor_ = n;
  ++buildCount_;
}

TColor TGradient::GetLevelColor(int level) {
  if (!built_ && colorLevels_ > 0) Build();
  if (level < 0 || level >= builtFor_ || !built_) throw EInvalidIndex("Index out of range");
  const Byte* c = &table_[static_cast<size_t>(level) * 3];
  return static_cast<TColor>(RGB(c[0], c[1], c[2]));
}

void TGradient::Paint(TCanvas* canvas, const TRect& r) {
  // No levels, no bands: there is nothing to divide the width by.
  if (colorLevels_ == 0) return;
  if (!built_) Build();
  int n = builtFor_;
  int w = r.right - r.left;
  float step = static_cast<float>(w) / n;
  // Bands overlap by up to a pixel so that rounding leaves no gaps: a width of 100 in 8 levels
  // gives step 12.5, so bands 13 wide start at 0, 12, 25, 37 and so on.
  int band = static_cast<int>(std::trunc(step + 1));
  int x = r.left;
  for (int i = 0; i < n; ++i) {
    canvas->GetBrush()->SetColor(GetLevelColor(i));
    canvas->FillRect(TRect{x, r.top, x + band, r.bottom});
    x = static_cast<int>(std::trunc((i + 1) * step)) + r.left;
  }
}
