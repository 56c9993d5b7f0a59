// The windemo program run as a user would: headless, with a screen size and a screenshot file
// from the environment; the PNG is checked with python3 as an outside reader and probed.
#include <cstdio>
#include <fstream>
#include <iterator>

#include <gdi/PngExport.h>
#include <gdi/Surface.h>

#include "WinTestSupport.h"

using namespace wintest;

namespace {
class DemoProgramTest : public WinTest {};

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}
}  // namespace

TEST_F(DemoProgramTest, HeadlessRunWritesAScreenshotOfTheConfiguredScreen) {
  std::string shot = (root_ / "demo.png").string();
  std::string command = "cd '" + root_.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY COLLECTION_HEADLESS=1 "
                        "COLLECTION_SCREEN=800x600 COLLECTION_SCREENSHOT='" + shot + "' '" TEST_BINARY_DIR
                        "/windemo'; echo rc=$?";
  EXPECT_NE(Shell(command).find("rc=0"), std::string::npos);
  // python3 reads the PNG header: width and height of the IHDR chunk.
  std::string size = Shell("python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); "
                         "assert d[:8]==b'\\x89PNG\\r\\n\\x1a\\n'; print(*struct.unpack('>II', d[16:24]))\" '" + shot + "'");
  EXPECT_EQ(size, "800 600\n");
  std::ifstream in(shot, std::ios::binary);
  std::vector<Byte> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  auto s = gdi::DecodePng(bytes.data(), bytes.size());
  auto px = [&](int x, int y) { return s->ColorOf(s->GetValue(x, y)) & 0xFFFFFF; };
  // The demo window at (120, 90): active caption, then the face-coloured client with the red disc.
  EXPECT_EQ(px(300, 90 + 4 + 8), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(px(5, 5), GetSysColor(COLOR_BACKGROUND));
  EXPECT_EQ(px(120 + 4 + 70, 90 + 4 + 18 + 150), RGB(192, 0, 0));
  EXPECT_EQ(px(400, 600 - 14), GetSysColor(COLOR_3DFACE)) << "the taskbar along the bottom";
}
