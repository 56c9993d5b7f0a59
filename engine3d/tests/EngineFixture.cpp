#include "EngineFixture.h"

namespace enginetest {

std::vector<uint8_t> TestPalette() {
  std::vector<uint8_t> p(768, 0);
  const uint8_t colours[][3] = {{0, 0, 0},   {63, 0, 0},  {0, 63, 0},  {0, 0, 63}, {63, 63, 0},
                                {63, 0, 63}, {0, 63, 63}, {63, 63, 63}, {63, 32, 0}};
  for (size_t i = 0; i < sizeof colours / 3; ++i)
    for (int k = 0; k < 3; ++k) p[i * 3 + k] = colours[i][k];
  // Colour 200 marks pixels the engine never painted: a grey no fade reaches.
  p[200 * 3] = p[200 * 3 + 1] = p[200 * 3 + 2] = 40;
  return p;
}

std::filesystem::path FreedoomDir() { return std::filesystem::path(PROJECT_SOURCE_DIR) / "data" / "freedoom"; }

void EngineTest::SetUp() {
  oldDir_ = std::filesystem::current_path();
  temp_ = std::make_unique<testing_support::TempRoot>("engine3d-test");
  dir_ = temp_->Work();
  std::filesystem::current_path(dir_);
  palette_ = TestPalette();
}

void EngineTest::TearDown() {
  if (started_) vntr_cleanup();
  std::filesystem::current_path(oldDir_);
  temp_.reset();
}

void EngineTest::Start(int width, int height) {
  width_ = width;
  height_ = height;
  frame_.assign(static_cast<size_t>(width) * height, kUnpainted);
  ASSERT_EQ(0, vntr_init(width, height, width, 0, frame_.data(), palette_.data()));
  started_ = true;
  // No fog: every distance uses colour map 0 (plus the sector light of 2, which moves none of
  // the test colours).
  vntr_normalshade(0, 0, 0, 1 << 30);
  vntr_alternateshade(0, 0, 0, 1 << 30);
}

void EngineTest::SolidTexture(int texture, int bitmap, int width, int height, uint8_t colour) {
  std::vector<uint8_t> px(static_cast<size_t>(width) * height, colour);
  ASSERT_EQ(0, vntr_addbitmap(bitmap, width, height, width, 1, px.data(), "solid"));
  ASSERT_EQ(0, vntr_createtexture(texture, width, height, "solid"));
  ASSERT_EQ(0, vntr_addpatch(texture, bitmap, 0, 0));
}

void EngineTest::SolidFlat(int slot, uint8_t colour, int size) {
  std::vector<uint8_t> px(static_cast<size_t>(size) * size, colour);
  ASSERT_EQ(0, vntr_createflat(slot, size, size, px.data(), "flat"));
}

int EngineTest::Room(int slot, float x0, float y0, float x1, float y1, float floorH, float ceilH,
                     int floorFlat, int ceilFlat, int texture) {
  const int v = nextVertex_;
  vntr_addvertex(v, x0, y0);
  vntr_addvertex(v + 1, x1, y0);
  vntr_addvertex(v + 2, x1, y1);
  vntr_addvertex(v + 3, x0, y1);
  nextVertex_ += 4;
  EXPECT_NE(nullptr, vntr_addsector(slot, floorFlat, ceilFlat, floorH, ceilH));
  // Counter-clockwise in a y-up sense is clockwise on screen; the room must lie on the left
  // of each line: (x0,y0)->(x1,y0) has the room (larger y) on its left.
  for (int i = 0; i < 4; ++i) EXPECT_NE(nullptr, vntr_addline(slot, v + i, v + (i + 1) % 4, texture));
  return v;
}

}  // namespace enginetest
