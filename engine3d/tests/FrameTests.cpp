// Engine frame: start-up, resizing, the render dispatch, time helpers, callbacks, the debug
// log and the notice hook.
#include "EngineFixture.h"

#include <cstring>

using namespace enginetest;

namespace {

// RecordNotice appends here, one "caption|text" entry per notice. The vector outlives a single
// test, so a test that counts notices clears it first.
std::vector<std::string> notices;
void RecordNotice(const char* caption, const char* text) {
  notices.push_back(std::string(caption) + "|" + text);
}

int Count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1)) ++n;
  return n;
}

}  // namespace

// SetUp only prepares the folder and palette, so without a call to Start both exports run with no
// engine. They still return 0, and the 77s show that the buffer was left alone.
TEST_F(EngineTest, RenderBeforeInitDrawsNothing) {
  std::vector<uint8_t> frame(64 * 64, 77);
  EXPECT_EQ(0, vntr_render(0, 0));
  EXPECT_EQ(0, vntr_resize(64, 64, frame.data(), 64));
  for (uint8_t b : frame) ASSERT_EQ(77, b);
}

TEST_F(EngineTest, InitLogsBannerAndCreatesDefaults) {
  Start();
  const std::string log = DebugLog();
  // Position 0 means the banner opens the file, which holds because SetUp gives each test a fresh
  // working folder.
  EXPECT_EQ(0u, log.find("\n\n" + std::string(64, '*') + "\n\nInitializing Vantor\n"));
  EXPECT_NE(std::string::npos, log.find("Sizing to 320x200 at address"));
  EXPECT_STREQ("Default", vntr_getbitmapname(0));
  EXPECT_STREQ("Default", vntr_getflatname(0));
  EXPECT_STREQ("Default", vntr_gettexturename(0));
  EXPECT_EQ(64, vntr_getbitmapwidth(0));
  EXPECT_EQ(64, vntr_gettextureheight(0));
  EXPECT_EQ(40, vntr_getbitmap(0)[64 * 64 - 1]);
  // Flat rows lie 256 bytes apart whatever the flat's width, so the last texel of a 64x64 flat is
  // at 63 * 256 + 63 = 16191. Bitmap rows are packed, which puts theirs at 4095.
  EXPECT_EQ(40, vntr_getflat(0)[63 * 256 + 63]);

  // A second init only appends the banner; geometry stays.
  std::vector<uint8_t> other(10 * 10);
  EXPECT_EQ(0, vntr_init(10, 10, 10, 0, other.data(), palette_.data()));
  const std::string again = DebugLog();
  EXPECT_EQ(2, Count(again, "Initializing Vantor"));
  EXPECT_EQ(1, Count(again, "Sizing to"));
  EXPECT_EQ(0u, again.find(log)) << "debug.out must be appended, never truncated";
}

TEST_F(EngineTest, TimeHelpers) {
  // The result is the first argument minus the second, but at least 1: 9 - 3 gives 6, while 5 - 5
  // = 0 and 3 - 9 = -6 both give 1.
  EXPECT_EQ(1, vntr_gettimediff(5, 5));
  EXPECT_EQ(1, vntr_gettimediff(3, 9));
  EXPECT_EQ(6, vntr_gettimediff(9, 3));
  int x = 0;
  EXPECT_EQ(&x, vntr_cvtpointer(&x));
  const uint32_t a = vntr_gettime();
  EXPECT_LE(a, vntr_gettime());
}

TEST_F(EngineTest, CallbackSettersLogAndReturnTheirArgument) {
  Start();
  auto line = [](ActorRecord*, LineRecord*) -> int { return 0; };
  auto sect = [](ActorRecord*, SectorRecord*) -> int { return 0; };
  auto actor = [](ActorRecord*, ActorRecord*) -> int { return 0; };
  // The unary plus turns the captureless lambda into a plain function pointer, which can be
  // compared with the returned one.
  EXPECT_EQ(+line, vntr_setlinecallback(line));
  EXPECT_EQ(+sect, vntr_setsectcallback(sect));
  EXPECT_EQ(+actor, vntr_setactorcallback(actor));
  EXPECT_EQ(nullptr, vntr_setlinecallback(nullptr));
  const std::string log = DebugLog();
  EXPECT_NE(std::string::npos, log.find("Setting line callback\n"));
  EXPECT_NE(std::string::npos, log.find("Setting Sector callback\n"));
  EXPECT_NE(std::string::npos, log.find("Setting Actor callback\n"));
}

TEST_F(EngineTest, NoOpExportsReturnZero) {
  Start();
  EXPECT_EQ(0, vntr_savelevel("x.lev"));
  EXPECT_FALSE(std::filesystem::exists("x.lev"));
  EXPECT_EQ(0, vntr_raisesectorfloor(1, 2, 3));
  EXPECT_EQ(0, vntr_raisesectorceiling(1, 2, 3));
  EXPECT_EQ(0, vntr_teleportactor());
  EXPECT_EQ(0, vntr_spawnmissile());
  vntr_deletelinefromsector(0, nullptr);
}

TEST_F(EngineTest, LogMessageLongerThanItsBufferIsCut) {
  Start();
  // A level name is logged with the path; a path of 1,000 characters must not overflow the
  // 256-character message buffer.
  const std::string longPath(1000, 'p');
  vntr_loadlevel(longPath.c_str());
  const std::string log = DebugLog();
  const size_t at = log.find("Opening File ");
  ASSERT_NE(std::string::npos, at);
  const size_t end = log.find('\n', at);
  // 255 characters plus the terminator fill the buffer. Had no newline been found, end would be
  // npos and the difference huge, so this check would fail as well.
  EXPECT_LE(end - at, 255u);
}

TEST_F(EngineTest, NoticeGoesThroughTheHookWithItsLines) {
  notices.clear();
  VantorNoticeHook old = vantor_setnoticehook(RecordNotice);
  Start();
  EXPECT_EQ(0, vntr_loadlevel("missing.lev"));
  ASSERT_EQ(1u, notices.size());
  EXPECT_EQ("Notice!|Notice: Could Not Open Save Game File.\nYour game was not loaded.", notices[0]);
  EXPECT_STREQ("Notice: Could Not Open Save Game File.\nYour game was not loaded.", vantor_lastnotice());
  vntr_autoload(".");  // no flats.asc here
  ASSERT_EQ(2u, notices.size());
  EXPECT_EQ("Notice!|Notice: Error!\nBitmap file:\nflats.asc\nWas not found!", notices[1]);
  vantor_setnoticehook(old);
}

TEST_F(EngineTest, UnwritableDebugFileShowsNotice) {
  notices.clear();
  VantorNoticeHook old = vantor_setnoticehook(RecordNotice);
  // This has to come before Start, because the log is opened during init.
  std::filesystem::create_directory("debug.out");  // a folder cannot be opened as the log
  Start();
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ("Notice!|Notice: Could not open debug file!", notices[0]);
  vantor_setnoticehook(old);
}

TEST_F(EngineTest, ResizeRebuildsRowsAndRefusesOversizeViews) {
  Start(64, 48);
  // Filled with 200, so every zero counted below was written by the render.
  std::vector<uint8_t> big(128 * 96, kUnpainted);
  EXPECT_EQ(0, vntr_resize(128, 96, big.data(), 128));
  vntr_render(1, 0);
  int zeros = 0;
  for (uint8_t b : big) zeros += b == 0;
  EXPECT_GT(zeros, 128 * 96 / 2) << "mode 1 clears the whole new view";
  // Just 16 bytes back a view of 5000x3000, so the refusal has to come before anything is drawn.
  std::vector<uint8_t> huge(16);
  EXPECT_EQ(-1, vntr_resize(5000, 3000, huge.data(), 5000));
  EXPECT_NE(std::string::npos, DebugLog().find("Refusing a view of 5000x3000"));
  vntr_render(1, 0);  // still draws into the 128 x 96 view
}

TEST_F(EngineTest, BottomUpFrameDrawsTheSameImageMirrored) {
  // One frame top-down, one bottom-up (address of the top display row, pitch -width): the
  // second buffer holds the first one's rows in reverse order.
  Start(64, 48);
  SolidTexture(1, 1, 64, 64, kRed);
  SolidFlat(1, kGreen);
  SolidFlat(2, kBlue);
  Room(0, 0, 0, 256, 256, 0, 128, 1, 2, 1);
  vntr_addactor(0, 0, 40, 128, 0, -1);
  vntr_render(0, 0);
  std::vector<uint8_t> topDown = frame_;
  // A second init on a running engine only logs its banner, so the engine must be shut down to
  // take the new frame. Clearing started_ keeps TearDown from cleaning up again should the next
  // init fail.
  vntr_cleanup();
  started_ = false;
  std::vector<uint8_t> bottomUp(64 * 48, kUnpainted);
  // Display row 0 starts at byte 47 * 64 = 3008, the last row in memory. Each further row steps
  // back 64 bytes, so row 47 lands on byte 0.
  ASSERT_EQ(0, vntr_init(64, 48, -64, 1, bottomUp.data() + 47 * 64, palette_.data()));
  started_ = true;
  // Start did this for the first frame; calling vntr_init directly bypasses it.
  vntr_normalshade(0, 0, 0, 1 << 30);
  SolidTexture(1, 1, 64, 64, kRed);
  SolidFlat(1, kGreen);
  SolidFlat(2, kBlue);
  // The first room left this at 4. Restarting at 0 gives the new engine's room the same vertex
  // numbers as before.
  nextVertex_ = 0;
  Room(0, 0, 0, 256, 256, 0, 128, 1, 2, 1);
  vntr_addactor(0, 0, 40, 128, 0, -1);
  vntr_render(0, 0);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(topDown[y * 64 + x], bottomUp[(47 - y) * 64 + x]) << x << "," << y;
}
