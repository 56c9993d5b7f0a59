// The demo program, run as a user would on a machine without a display: it shows its form
// of lamps and writes the screen, which python3 decodes on its own to count the lamps.
#include <gtest/gtest.h>

#include <string>

#include <testing/PngPicture.h>
#include <testing/TempRoot.h>

namespace {

TEST(VclDemo, ShowsItsFormOfLampsHeadless) {
  testing_support::TempRoot root("vcldemo");
  std::string shot = root.Path("demo.png");
  int status = -1;
  std::string out = testing_support::RunCommand("cd " + root.Work() + " && COLLECTION_HEADLESS=1 COLLECTION_SCREENSHOT=" + shot +
                                                    " " TEST_BINARY_DIR "/vcldemo 2>&1",
                                                &status);
  ASSERT_EQ(status, 0) << out;
  testing_support::TPngPicture picture;
  ASSERT_TRUE(picture.Load(shot, root.Work()));
  const int width = picture.Width, height = picture.Height;
  const int lime = picture.Count(0x00FF00), green = picture.Count(0x008000), yellow = picture.Count(0xFFFF00);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
  // One lamp on (a lime disc of radius 26), two off (green), the third on a yellow square.
  EXPECT_NEAR(lime, 2100, 300);
  EXPECT_NEAR(green, 4200, 600);
  EXPECT_NEAR(yellow, 60 * 60 - 2100, 400);
}

}  // namespace
