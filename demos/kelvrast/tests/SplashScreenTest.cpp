// The splash screen on the virtual clock: closed after 6 s or by a click, reused as the About
// box with the same client size, logos drawn with the green mask transparent.
#include <gtest/gtest.h>

#include <kelvrast/SplashScreen.h>
#include <testing/FormTest.h>
#include <vcl/StdExtCtrls.h>

namespace {

// Shows the splash form through ShowSplash and moves the virtual clock to see when it closes. Both
// tests work on the global WSplashScreen, which ShowSplash fills and uses again, so TearDown
// clears it between tests. Green reads the simulated screen, so it is meaningful only while the
// form is showing.
class SplashScreenTest : public testing_support::FormTest {
protected:
  void TearDown() override {
    WSplashScreen = nullptr;
    FormTest::TearDown();
  }
  int Green(TControl* c) {
    TPoint p = c->ClientToScreen(TPoint(0, 0));
    // Counts pure green pixels inside the control's screen rectangle. The mask drops the top byte,
    // so 0xFF00FF00 counts too.
    int n = 0;
    for (int y = p.y; y < p.y + c->GetHeight(); ++y)
      for (int x = p.x; x < p.x + c->GetWidth(); ++x) n += (D().ScreenPixel(x, y) & 0xFFFFFF) == 0x00FF00;
    return n;
  }
};

TEST_F(SplashScreenTest, SplashClosesAfterSixSecondsOrAClick) {
  ShowSplash(&WSplashScreen, false, TColor(0x00FF00));
  D().Advance(0);
  EXPECT_TRUE(WSplashScreen->GetVisible());
  EXPECT_EQ(WSplashScreen->Proj->Title, "Test Application");
  EXPECT_EQ(Green(WSplashScreen->AppLogo), 0) << "the mask colour is transparent";
  EXPECT_EQ(Green(WSplashScreen->CompanyLogo), 0);
  // 5900 ms is just short of the limit, and the further 200 ms make 6100, just past it.
  D().Advance(5900);
  EXPECT_TRUE(WSplashScreen->GetVisible());
  D().Advance(200);
  EXPECT_FALSE(WSplashScreen->GetVisible());

  TSplashScreen* first = WSplashScreen;
  ShowSplash(&WSplashScreen, false, TColor(0x00FF00));
  D().Advance(0);
  // Five pixels in from the left and five up from the bottom of the client area.
  D().Click(WSplashScreen->GetHandle(), 5, WSplashScreen->GetClientHeight() - 5);
  EXPECT_FALSE(WSplashScreen->GetVisible()) << "a click closes it before 6 s";
  EXPECT_EQ(WSplashScreen, first);
}

TEST_F(SplashScreenTest, AboutReusesTheFormKeepsItsClientSizeAndStays) {
  ShowSplash(&WSplashScreen, false, TColor(0x00FF00));
  D().Advance(0);
  int w = WSplashScreen->GetClientWidth(), h = WSplashScreen->GetClientHeight();
  int outerH = WSplashScreen->GetHeight();
  TSplashScreen* first = WSplashScreen;
  // Closing hides the form but keeps the object, which the next ShowSplash takes up as the About
  // box.
  WSplashScreen->Close();
  ShowSplash(&WSplashScreen, true, TColor(0x00FF00));
  D().Advance(0);
  EXPECT_EQ(WSplashScreen, first) << "the same form object";
  EXPECT_EQ(WSplashScreen->GetClientWidth(), w);
  EXPECT_EQ(WSplashScreen->GetClientHeight(), h);
  EXPECT_GT(WSplashScreen->GetHeight(), outerH) << "a border was added around the same client";
  // Well past the six seconds, so a closing timer still running from the splash would show up
  // here.
  D().Advance(10000);
  EXPECT_TRUE(WSplashScreen->GetVisible()) << "the About box stays until clicked";
  EXPECT_EQ(Green(WSplashScreen->AppLogo), 0);
}

}  // namespace
