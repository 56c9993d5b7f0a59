// The mouth image: pen width, mouth sizes and the ellipse's place probed pixel by pixel on the
// mouth bitmap, the erase of the previous mouth, and no drawing without a control owner.
#include <speechforms/TLips.h>

#include <gdi/Canvas.h>
#include <gdi/Graphic.h>
#include <testing/FormTest.h>

namespace {

class LipTest : public testing_support::FormTest {
protected:
  TLip* MakeLip(int w, int h) {
    form_ = NewForm(400, 300);
    form_->SetColor(clWhite);
    // The constructor draws at the default size; the control is sized and loaded as a form file does.
    lip_ = new TLip(form_);
    lip_->SetParent(form_);
    lip_->SetBounds(10, 10, w, h);
    lip_->Loaded();
    return lip_;
  }
  TColor Px(int x, int y) { return lip_->GetMouthBitmap()->GetCanvas()->GetPixels(x, y) & 0xFFFFFF; }
  // The bounding box of the red pixels of the bitmap.
  TRect RedBox() {
    TRect r{10000, 10000, -1, -1};
    for (int y = 0; y < lip_->GetHeight(); ++y)
      for (int x = 0; x < lip_->GetWidth(); ++x)
        if (Px(x, y) == 255) {
          r.left = std::min<int>(r.left, x);
          r.top = std::min<int>(r.top, y);
          r.right = std::max<int>(r.right, x + 1);
          r.bottom = std::max<int>(r.bottom, y + 1);
        }
    return r;
  }
  TForm* form_ = nullptr;
  TLip* lip_ = nullptr;
};

TEST_F(LipTest, ClosedMouthAfterStart) {
  MakeLip(100, 100);
  EXPECT_EQ(lip_->GetPenWidth(), 12);
  EXPECT_EQ(lip_->GetMouthHeight(), 0);
  EXPECT_EQ(lip_->GetMouthWidth(), 66);  // 170 * 100 div 256
  // x1 = (100 - 78) div 2 = 11, the ellipse runs from 11 to 89 across, flat at mid height.
  TRect box = RedBox();
  EXPECT_NEAR(box.left, 11 - 6, 2);
  EXPECT_NEAR(box.right, 89 + 6, 2);
  EXPECT_EQ(Px(50, 50), 255u);
  EXPECT_EQ(Px(50, 10), static_cast<TColor>(clWhite));
  EXPECT_EQ(Px(2, 2), static_cast<TColor>(clWhite));
  // The picture shows the bitmap.
  EXPECT_EQ(lip_->GetPicture()->GetWidth(), 100);
}

TEST_F(LipTest, WideOpenMouthRunsPastTheControl) {
  MakeLip(100, 100);
  lip_->Talk(255, 255);
  EXPECT_EQ(lip_->GetMouthHeight(), 99);
  EXPECT_EQ(lip_->GetMouthWidth(), 99);
  // The ellipse from (-5, -5) to (105, 105): its pen band covers the corners' inner side and
  // the middle of each edge; the centre keeps the owner's colour.
  EXPECT_EQ(Px(50, 0), 255u);
  EXPECT_EQ(Px(0, 50), 255u);
  EXPECT_EQ(Px(99, 50), 255u);
  EXPECT_EQ(Px(50, 99), 255u);
  // The brush fills the inside in the owner's colour, over the closed mouth's line.
  EXPECT_EQ(Px(50, 50), static_cast<TColor>(clWhite));
}

TEST_F(LipTest, NextMouthErasesThePrevious) {
  MakeLip(100, 100);
  lip_->Talk(200, 200);
  lip_->Talk(60, 60);
  // Only the small mouth remains: its ellipse spans 60 * 100 div 256 = 23 plus the pen, and
  // the pen band reaches half a pen further out on each side.
  TRect box = RedBox();
  int p = lip_->GetPenWidth();
  EXPECT_NEAR(box.right - box.left, 23 + 2 * p, 2);
  EXPECT_NEAR(box.bottom - box.top, 23 + 2 * p, 2);
}

TEST_F(LipTest, NoControlOwnerDrawsNothing) {
  TComponent owner(nullptr);
  TLip* lip = new TLip(&owner);
  lip->SetBounds(0, 0, 50, 50);
  lip->Loaded();
  lip->Talk(100, 100);
  EXPECT_EQ(lip->GetMouthHeight(), 0);
  EXPECT_TRUE(lip->GetPicture()->GetGraphic() == nullptr || lip->GetPicture()->GetWidth() == 0);
}

}  // namespace
