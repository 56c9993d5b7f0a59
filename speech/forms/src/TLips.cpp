// The mouth image.
#include <speechforms/TLips.h>

#include <gdi/Canvas.h>
#include <gdi/Graphic.h>
#include <gdi/Graphics.h>
#include <gdi/Picture.h>
#include <classes/Published.h>

#include <algorithm>

// Draws an elliptical mouth on an off-screen bitmap and copies it to the image's picture. Talk
// scales its byte sizes to the control, paints over the previous ellipse in the owner's colour,
// draws the new one and assigns the bitmap. Pen width and bitmap size come from the control's
// size, so Loaded sets both again.
IMPLEMENT_CLASS(TLip) {}

TLip::TLip(TComponent* owner) : TImage(owner) {
  bitmap_ = new TBitmap();
  bitmap_->SetSize(GetWidth(), GetHeight());
  mouthColor_ = 255;
  StartLips();
}

TLip::~TLip() {
  delete bitmap_;
  bitmap_ = nullptr;
}

void TLip::Loaded() {
  TImage::Loaded();
  bitmap_->SetSize(GetWidth(), GetHeight());
  StartLips();
}

TControl* TLip::OwnerControl() const { return dynamic_cast<TControl*>(const_cast<TLip*>(this)->GetOwner()); }

void TLip::StartLips() {
  TControl* owner = OwnerControl();
  if (!owner) return;
  TCanvas* c = bitmap_->GetCanvas();
  c->GetBrush()->SetColor(owner->GetColor());
  c->FillRect(TRect{0, 0, GetWidth(), GetHeight()});
  c->GetPen()->SetColor(mouthColor_);
  // An eighth of the mean side, at least 1: a 100 by 100 control gives 12.
  penWidth_ = std::max(1, ((GetWidth() + GetHeight()) / 2) / 8);
  c->GetPen()->SetWidth(penWidth_);
  mouthHeight_ = 0;
  mouthWidth_ = 0;
  Talk(0, 170);
}

void TLip::Talk(Byte mouthHeight, Byte mouthWidth) {
  // The erase colour is the owner's: without a control owner there is nothing to draw on.
  if (!OwnerControl()) return;
  if (mouthHeight_ > 0 && mouthWidth_ > 0) DrawMouth(mouthHeight_, mouthWidth_, true);
  mouthHeight_ = mouthHeight * GetHeight() / 256;
  mouthWidth_ = mouthWidth * GetWidth() / 256;
  DrawMouth(mouthHeight_, mouthWidth_, false);
  GetPicture()->Assign(bitmap_);
}

void TLip::DrawMouth(int height, int width, bool erase) {
  TControl* owner = OwnerControl();
  if (!owner) return;
  int p = penWidth_;
  // Centred with the pen width added: at width 66, pen 12 and control 100, x1 is 11 and the right
  // edge 89. Width 99 gives -5, past the control.
  int x1 = (GetWidth() - (width + p)) / 2;
  int y1 = (GetHeight() - (height + p)) / 2;
  TCanvas* c = bitmap_->GetCanvas();
  c->GetPen()->SetWidth(p);
  c->GetPen()->SetColor(erase ? owner->GetColor() : mouthColor_);
  c->GetBrush()->SetColor(owner->GetColor());
  c->Ellipse(x1, y1, GetWidth() - x1, GetHeight() - y1);
}
