// The IDE host as a user starts it on a display (./run: `idehost --desktop` with the terminal
// as standard input): the window shows at once and stays live while commands are typed on the
// terminal, the taskbar button minimises and restores it, Alt+F4 ends the program.
#include <chrono>

#include <testing/TempRoot.h>
#include <win/System.h>

#include "XDisplay.h"

using namespace display_test;

namespace {

constexpr int kTaskbarButtonX = 80, kTaskbarButtonY = 755;

std::uint32_t Rgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Pixels of the active caption colour along the IDE window's title bar (the window is at 0, 0).
int ActiveCaptionPixels(const Image& screen) {
  return CountColour(screen, Rgb(GetSysColor(COLOR_ACTIVECAPTION)), 4, 4, 560, 20);
}

class IdeHostOnDisplay : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(XServer::Get().Error().empty()) << XServer::Get().Error(); }
  testing_support::TempRoot root_{"idehostdisplay"};
};

TEST_F(IdeHostOnDisplay, StartsLiveTakesTypedCommandsMinimisesAndClosesWithAltF4) {
  auto started = std::chrono::steady_clock::now();
  Program program(TEST_BINARY_DIR "/idehost --desktop", root_.Work(), ProgramInput::Terminal);
  ASSERT_TRUE(program.WaitForWindow()) << program.Failure();
  Image shown = program.CaptureUntil([](const Image& i) { return ActiveCaptionPixels(i) > 1000; }, 2000);
  auto drawnAfter =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  ASSERT_GT(ActiveCaptionPixels(shown), 1000) << "the IDE window is not drawn\n" << program.Output();
  EXPECT_LT(drawnAfter, 2000) << "the window took too long to show";
  // A terminal gets a prompt; a typed command runs while the window keeps its loop.
  ASSERT_TRUE(program.WaitForOutput("idehost> ")) << program.Output();
  ASSERT_TRUE(program.Type("package IdeTestPkg\npalette\n"));
  ASSERT_TRUE(program.WaitForOutput("loaded IdeTestPkg")) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("  TTestGauge bitmap 24x24 (IdeTestPkg)\n")) << program.Output();
  Image withPalette = program.CaptureUntil([&](const Image& i) {
    std::string why;
    return !SameButCaret(i, shown, 0, 40, 640, 120, &why);
  });
  std::string why;
  EXPECT_FALSE(SameButCaret(withPalette, shown, 0, 40, 640, 120, &why)) << "the palette did not change on the window";

  // The taskbar button minimises the active window and restores it.
  ASSERT_TRUE(program.XDoTool("mousemove " + std::to_string(kTaskbarButtonX) + " " + std::to_string(kTaskbarButtonY) +
                              " click 1"));
  Image minimised = program.CaptureUntil([](const Image& i) { return ActiveCaptionPixels(i) == 0; });
  EXPECT_EQ(ActiveCaptionPixels(minimised), 0) << "the window is still shown";
  SleepMs(700);  // a second click at once would be a double click
  ASSERT_TRUE(program.XDoTool("click 1"));
  Image restored = program.CaptureUntil([](const Image& i) { return ActiveCaptionPixels(i) > 1000; });
  EXPECT_GT(ActiveCaptionPixels(restored), 1000) << "the taskbar button did not restore the window";

  // The end of the input leaves the window open and working.
  ASSERT_TRUE(program.Type("\x04"));
  SleepMs(300);
  ASSERT_TRUE(program.XDoTool("mousemove 300 10 click 1"));
  EXPECT_GT(ActiveCaptionPixels(program.CaptureUntil([](const Image& i) { return ActiveCaptionPixels(i) > 1000; })),
            1000);

  // Alt+F4 closes it; the program ends with status 0.
  ASSERT_TRUE(program.XDoTool("key alt+F4"));
  EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

}  // namespace
