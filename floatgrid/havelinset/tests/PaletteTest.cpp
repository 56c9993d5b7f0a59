// The image's own palette while it has the focus: an 8-bit bitmap draws with its palette
// selected into the window's device context; without the focus (or as a grid copy) it draws
// with the context's default palette.
#include "HavelinFixture.h"

#include <classes/Published.h>
#include <gdi/Graphic.h>
#include <gdi/Objects.h>
#include <vcl/StdCtrls.h>

namespace {

// An 8-bit bitmap that notes whether its own palette is the one selected where it draws.
class TPaletteProbe : public TBitmap {
  DECLARE_CLASS(TPaletteProbe, TBitmap)
public:
  TPaletteProbe() = default;
  static int draws, withOwnPalette;

protected:
  void DrawOn(TCanvas* canvas, const TRect& rect) override {
    ++draws;
    HPALETTE own = GetPalette();
    if (own && GetCurrentObject(canvas->GetHandle(), OBJ_PAL) == own) ++withOwnPalette;
    TBitmap::DrawOn(canvas, rect);
  }
};
int TPaletteProbe::draws = 0, TPaletteProbe::withOwnPalette = 0;
IMPLEMENT_CLASS(TPaletteProbe) {}

class PaletteTest : public HavelinTest {};

TEST_F(PaletteTest, TheFocusedImageDrawsWithItsOwnPalette) {
  auto* image = Add<THavelin>(form_, 20, 330, 64, 48);
  auto* other = Add<TEdit>(form_, 120, 330, 80, 24);
  TPaletteProbe probe;
  probe.SetPixelFormat(pf8bit);
  probe.SetWidth(16);
  probe.SetHeight(16);
  ASSERT_NE(probe.GetPalette(), nullptr);
  image->GetPicture()->SetGraphic(&probe);
  form_->Show();
  image->SetFocus();
  D().RunUntilIdle();
  TPaletteProbe::draws = TPaletteProbe::withOwnPalette = 0;
  image->Repaint();
  EXPECT_GT(TPaletteProbe::draws, 0);
  EXPECT_EQ(TPaletteProbe::withOwnPalette, TPaletteProbe::draws);
  other->SetFocus();
  D().RunUntilIdle();
  TPaletteProbe::draws = TPaletteProbe::withOwnPalette = 0;
  image->Repaint();
  EXPECT_GT(TPaletteProbe::draws, 0);
  EXPECT_EQ(TPaletteProbe::withOwnPalette, 0);
}

}  // namespace
