// The gradient painter: level colours, band painting, rebuilding only on change, and no
// levels at all.
#include <gtest/gtest.h>

#include <diagram/Kvgradnt.h>
#include <gdi/Canvas.h>
#include <gdi/Color.h>
#include <gdi/Graphic.h>

namespace {

// Checks the gradient's colour table through its getters and its bands through pixels read back
// from a bitmap. A level's channel is fore - trunc(level * (fore - back) / levels), so level 0 is
// exactly the fore colour and the last level stops one step short of the back colour. With the
// default 128 levels from white, level 64 gives 255 - trunc(127.5) = 128.
TEST(TGradientTest, LevelColours) {
  TGradient g;
  EXPECT_EQ(g.GetColorLevels(), 128);
  struct Case {
    int level;
    Byte v;
  } cases[] = {{0, 255}, {64, 128}, {127, 2}};
  for (const Case& c : cases) EXPECT_EQ(g.GetLevelColor(c.level), TColor(RGB(c.v, c.v, c.v))) << c.level;
  for (int bad : {-1, 128}) {
    try {
      g.GetLevelColor(bad);
      ADD_FAILURE() << bad;
    } catch (const EInvalidIndex& e) {
      EXPECT_EQ(e.GetMessage(), "Index out of range");
    }
  }
  int builds = g.GetBuildCount();
  g.SetForeColor(0xFFFFFF);  // the same value: no rebuild
  g.SetColorLevels(128);
  EXPECT_EQ(g.GetBuildCount(), builds);
  g.SetBackColor(RGB(0, 0, 255));
  EXPECT_EQ(g.GetBuildCount(), builds + 1);
}

TEST(TGradientTest, BandsCoverTheRectangleWithoutGaps) {
  TBitmap bmp;
  bmp.SetWidth(20);
  bmp.SetHeight(4);
  TCanvas* c = bmp.GetCanvas();
  c->GetBrush()->SetColor(RGB(1, 2, 3));
  // A background unlike either gradient colour shows which pixels Paint left alone.
  c->FillRect({0, 0, 20, 4});
  TGradient g;
  g.SetColorLevels(2);
  g.SetForeColor(RGB(255, 0, 0));
  g.SetBackColor(RGB(0, 0, 255));
  g.Paint(c, {5, 0, 15, 4});
  // Two levels over 10 pixels: x 5..10 and 10..15, both inclusive; level 1 is one step
  // from the fore colour (blue: 0 - trunc(-255 / 2) = 127).
  EXPECT_EQ(c->GetPixels(4, 1), TColor(RGB(1, 2, 3)));
  EXPECT_EQ(c->GetPixels(5, 1), TColor(RGB(255, 0, 0)));
  EXPECT_EQ(c->GetPixels(9, 1), TColor(RGB(255, 0, 0)));
  // Both bands include x 10; the later one wins. Red is 255 - trunc(255 / 2) = 128.
  EXPECT_EQ(c->GetPixels(10, 1), TColor(RGB(128, 0, 127)));
  EXPECT_EQ(c->GetPixels(15, 1), TColor(RGB(128, 0, 127)));
  EXPECT_EQ(c->GetPixels(16, 1), TColor(RGB(1, 2, 3)));
}

TEST(TGradientTest, ZeroLevelsPaintNothing) {
  TBitmap bmp;
  bmp.SetWidth(10);
  bmp.SetHeight(2);
  TCanvas* c = bmp.GetCanvas();
  c->GetBrush()->SetColor(RGB(9, 9, 9));
  c->FillRect({0, 0, 10, 2});
  TGradient g;
  g.SetColorLevels(0);
  g.Paint(c, {0, 0, 10, 2});
  EXPECT_EQ(c->GetPixels(3, 1), TColor(RGB(9, 9, 9)));
  // With no levels, even index 0 is out of range.
  EXPECT_THROW(g.GetLevelColor(0), EInvalidIndex);
}

TEST(TGradientTest, SystemColoursResolvedAtRebuild) {
  TGradient g;
  g.SetForeColor(clActiveCaption);
  // Kept for the restore at the end, as SetSysColors changes the colour beyond this gradient.
  COLORREF before = GetSysColor(COLOR_ACTIVECAPTION);
  EXPECT_EQ(g.GetLevelColor(0), TColor(before));
  int index = COLOR_ACTIVECAPTION;
  COLORREF changed = RGB(10, 20, 30);
  SetSysColors(1, &index, &changed);
  EXPECT_EQ(g.GetLevelColor(0), TColor(before));  // not yet
  g.Rebuild();
  EXPECT_EQ(g.GetLevelColor(0), TColor(changed));
  // The checks above are EXPECTs, which continue after a failure; a failing ASSERT would return
  // before this restore.
  SetSysColors(1, &index, &before);
}

}  // namespace
