// The frames of a walk through Freedoom's MAP01 at four view sizes, hashed and compared with
// the hashes of the same frames drawn by the wall drawer before it drew in bands of rows: a
// change to how the drawers reach the frame must leave every pixel as it was.
#include "EngineFixture.h"
#include "Engine.h"
#include "WadAssets.h"
#include <testing/Required.h>

#include <cstdint>
#include <cstdio>
#include <vector>

using namespace enginetest;

namespace {

struct Pose {
  float x, y, eye;
  int angle, sector;
};

class FramePathTest : public EngineTest {};

// FNV-1a over the frame's bytes.
uint64_t HashFrame(const uint8_t* frame, size_t size, uint64_t hash) {
  for (size_t i = 0; i < size; ++i) hash = (hash ^ frame[i]) * 1099511628211ull;
  return hash;
}

// The viewer walks 600 steps from the player start, turning now one way and now the other, kept
// inside the level by the engine's own collision; every tenth step from `first` is a pose.
std::vector<Pose> WalkFromStart(ActorRecord* v, int first) {
  std::vector<Pose> path;
  for (int i = 0; i < 600; ++i) {
    vntr_spinactor(0, (i / 90) % 2 ? 3 : -2);
    vntr_moveactor(0, 6);
    vntr_checkactor(0);
    if (i % 10 == first) path.push_back({v->x, v->y, v->eye, v->angle, v->sector});
  }
  return path;
}

void PlaceViewer(ActorRecord* v, const Pose& p) {
  v->x = p.x;
  v->y = p.y;
  v->eye = p.eye;
  v->angle = p.angle;
  v->sector = p.sector;
}

}  // namespace

TEST_F(FramePathTest, WalkThroughMap01DrawsTheSamePixelsAtEverySize) {
  const std::string wad = (FreedoomDir() / "freedoom2.wad").string();
  ASSERT_TRUE(testing_support::DataInstalled(wad, "scripts/setup.d/freedoom.sh"));
  struct Case {
    int width, height;
    uint64_t hash;
  };
  const Case cases[] = {
      {320, 200, 0x3cf89d3c81ea8f25ull},
      {640, 400, 0x27b0519f53d7ee93ull},
      {1280, 800, 0x489bc228205368d0ull},
      {1920, 1080, 0x5bb0b4960d91393full},
  };
  std::vector<Pose> path;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::vector<uint8_t> frame(static_cast<size_t>(c.width) * c.height);
    const uint8_t blank[768] = {};
    ASSERT_EQ(0, vntr_init(c.width, c.height, c.width, 0, frame.data(), blank));
    started_ = true;
    vantorview::LevelSetup setup;
    std::string error;
    ASSERT_TRUE(vantorview::LoadLevel(wad.c_str(), "MAP01", setup, error)) << error;
    ActorRecord* v = vntr_getactor(0);
    if (path.empty()) path = WalkFromStart(v, 0);
    uint64_t hash = 14695981039346656037ull;
    for (const Pose& p : path) {
      PlaceViewer(v, p);
      vntr_render(0, 0);
      hash = HashFrame(frame.data(), frame.size(), hash);
    }
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    char expected[20];
    std::snprintf(expected, sizeof expected, "%016llx", static_cast<unsigned long long>(c.hash));
    EXPECT_EQ(std::string(expected), std::string(text));
    vntr_cleanup();
    started_ = false;
  }
}

// Wall runs drawn through the column-major strips (WallStrips.cpp), with vector registers of
// each width the drawer uses, against the same runs drawn in place, along the walk at sizes whose
// width and height are no multiple of 16 (the strips' edge columns and bands) and on a frame
// whose rows start 7 bytes into a cache line (strips then start mid-row, where the lines
// do), each frame first filled with a pattern that the pixels no wall covers must keep.
TEST_F(FramePathTest, StripsDrawWhatTheInPlaceDrawerDraws) {
  const std::string wad = (FreedoomDir() / "freedoom2.wad").string();
  ASSERT_TRUE(testing_support::DataInstalled(wad, "scripts/setup.d/freedoom.sh"));
  struct Size {
    int width, height, offset;
  };
  const Size sizes[] = {{1000, 601, 0}, {123, 77, 0}, {1366, 768, 0}, {640, 360, 7}};
  std::vector<Pose> path;
  for (const Size& size : sizes) {
    const int w = size.width, h = size.height;
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    // Strips with 32-byte registers, with 16-byte shuffles and without, then in place.
    uint64_t hashes[4] = {};
    for (int way = 0; way < 4; ++way) {
      // 64 bytes to spare, so the rows can start 7 bytes into a line whatever the heap gives.
      std::vector<uint8_t> frame(static_cast<size_t>(w) * h + 64);
      uint8_t* rows = frame.data() + (64 - reinterpret_cast<uintptr_t>(frame.data()) % 64) % 64 + size.offset;
      const uint8_t blank[768] = {};
      ASSERT_EQ(0, vntr_init(w, h, w, 0, rows, blank));
      started_ = true;
      vntr::g->wallStrips = way != 3;
      vntr::g->stripVectors = 2 - way;
      vantorview::LevelSetup setup;
      std::string error;
      ASSERT_TRUE(vantorview::LoadLevel(wad.c_str(), "MAP01", setup, error)) << error;
      ActorRecord* v = vntr_getactor(0);
      if (path.empty()) path = WalkFromStart(v, 5);
      uint64_t hash = 14695981039346656037ull;
      for (size_t i = 0; i < path.size(); ++i) {
        PlaceViewer(v, path[i]);
        const size_t pixels = static_cast<size_t>(w) * h;
        for (size_t k = 0; k < pixels; ++k) rows[k] = static_cast<uint8_t>(k * 7 + i);
        vntr_render(0, static_cast<int>(i % 7) * 9 - 27);
        hash = HashFrame(rows, pixels, hash);
      }
      hashes[way] = hash;
      vntr_cleanup();
      started_ = false;
    }
    EXPECT_EQ(hashes[3], hashes[0]) << "strips with 32-byte registers";
    EXPECT_EQ(hashes[3], hashes[1]) << "strips with 16-byte shuffles";
    EXPECT_EQ(hashes[3], hashes[2]) << "strips without shuffles";
  }
}
