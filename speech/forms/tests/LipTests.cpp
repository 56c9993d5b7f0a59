// The mouth image: pen width, mouth sizes and the ellipse's place probed pixel by pixel on the
// mouth bitmap, the erase of the previous mouth, and no drawing without a control owner.
#include <speechforms/TLips.h>

#include <gdi/Canvas.h>
#include <gdi/Graphic.h>
#include <speech/TTS.h>

#include <sapi/Engines.h>
#include <testing/FormTest.h>
#include <testing/TestOutput.h>

#include <filesystem>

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

namespace {
// ---- End to end: a sentence spoken through espeak-ng animates the mouth ----------------------
struct MouthChecker : TObject {
  TLip* lip = nullptr;
  int events = 0, mismatches = 0, leftovers = 0;
  std::string detail;
  std::vector<std::string> shots;
  win::TestDriver* driver = nullptr;
  TForm* form = nullptr;
  std::string dir;
  void Visual(TObject*, Comp, char, char, Integer, const TTSMOUTH& m) {
    lip->Talk(m.bMouthHeight, m.bMouthWidth);
    ++events;
    const int w = lip->GetWidth(), h = lip->GetHeight(), p = lip->GetPenWidth();
    const int mh = m.bMouthHeight * h / 256, mw = m.bMouthWidth * w / 256;
    // The ellipse's box, widened by half a pen on each side and cut to the control.
    const int x1 = (w - (mw + p)) / 2, y1 = (h - (mh + p)) / 2;
    const int left = std::max(0, x1 - p / 2 - 1), right = std::min(w, w - x1 + p / 2 + 1);
    const int top = std::max(0, y1 - p / 2 - 1), bottom = std::min(h, h - y1 + p / 2 + 1);
    TCanvas* c = lip->GetMouthBitmap()->GetCanvas();
    // A mouth with a size of 0 (a closed mouth, a flat one) is never erased by the next one
    // (the erase only runs after a mouth with both sizes above 0), so its band across or down
    // the middle may stay.
    const int bandTop = h / 2 - p - 1, bandBottom = h / 2 + p + 1;
    const int bandLeft = w / 2 - p - 1, bandRight = w / 2 + p + 1;
    int minX = w, maxX = -1, minY = h, maxY = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((c->GetPixels(x, y) & 0xFFFFFF) == 255) {
          bool outside = x < left || x >= right || y < top || y >= bottom;
          if (outside && ((y >= bandTop && y < bandBottom) || (x >= bandLeft && x < bandRight))) continue;
          minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
          if (outside) ++leftovers;  // the previous mouth not erased
        }
    if (maxX < 0 || std::abs(minX - left) > 2 || std::abs(maxX + 1 - right) > 2 || std::abs(minY - top) > 2 ||
        std::abs(maxY + 1 - bottom) > 2) {
      ++mismatches;
      detail += "event " + std::to_string(events) + " bytes " + std::to_string(m.bMouthHeight) + "x" +
                std::to_string(m.bMouthWidth) + " box " + std::to_string(minX) + "," + std::to_string(minY) + "-" +
                std::to_string(maxX + 1) + "," + std::to_string(maxY + 1) + " expected " + std::to_string(left) + "," +
                std::to_string(top) + "-" + std::to_string(right) + "," + std::to_string(bottom) + "; ";
    }
    if ((events == 3 || events == 12 || events == 25) && driver) {
      form->Repaint();
      driver->RunUntilIdle();
      std::string file = dir + "/speech-lip-" + std::to_string(events) + ".png";
      if (driver->SaveWindowPng(form->GetHandle(), file, true)) shots.push_back(file);
    }
  }
};

TEST_F(LipTest, SpokenSentenceMovesTheMouth) {
  sapi::ResetEngines();
  ASSERT_TRUE(sapi::EspeakProvider()) << "install libespeak-ng-dev and espeak-ng-data";
  MakeLip(120, 120);
  form_->Show();
  auto* tts = new TTTS(form_);
  tts->SetModeName("English (America)");
  MouthChecker check;
  check.lip = lip_;
  check.driver = &D();
  check.form = form_;
  check.dir = testing_support::TestOutputDir("screenshots");
  std::filesystem::create_directories(check.dir);
  tts->OnVisualEvent = {&check, &MouthChecker::Visual};
  tts->SetActive(true);
  tts->Speak("Open wide and say hello to the whole world.");
  tts->SetActive(false);
  sapi::ResetEngines();
  EXPECT_GT(check.events, 10);
  EXPECT_EQ(check.mismatches, 0) << check.detail;
  EXPECT_EQ(check.leftovers, 0);
  EXPECT_EQ(check.shots.size(), 3u);
}
}  // namespace
