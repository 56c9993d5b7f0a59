// Bitmaps, textures and the texture cache, flats, palette and shade tables, angle helpers.
#include "Engine.h"
#include "EngineFixture.h"

#include <climits>
#include <cmath>

using namespace enginetest;

TEST_F(EngineTest, BitmapIsStoredColumnMajor) {
  Start();
  // 3 x 2 image with a stride of 4: rows "abc?" and "def?".
  const uint8_t px[] = {1, 2, 3, 99, 4, 5, 6, 99};
  ASSERT_EQ(0, vntr_addbitmap(9, 3, 2, 4, 1, px, "NINE_LONGNAME"));
  const uint8_t* b = vntr_getbitmap(9);
  const uint8_t expected[] = {1, 4, 2, 5, 3, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], b[i]) << i;
  EXPECT_STREQ("NINE_LON", vntr_getbitmapname(9));
  EXPECT_EQ(3, vntr_getbitmapwidth(9));
  EXPECT_EQ(2, vntr_getbitmapheight(9));
  EXPECT_EQ(-1, vntr_addbitmap(9, 3, 2, 4, 2, px, "two"));
  EXPECT_EQ(nullptr, vntr_getbitmap(9));
  EXPECT_EQ(-1, vntr_addbitmap(256, 3, 2, 4, 1, px, "x"));
}

TEST_F(EngineTest, TexturesCompositeTheirPatches) {
  Start();
  std::vector<uint8_t> under(4 * 4, kRed), over(2 * 2, 0);
  over[0] = kGreen;  // top left green, the rest transparent
  vntr_addbitmap(1, 4, 4, 4, 1, under.data(), "under");
  vntr_addbitmap(2, 2, 2, 2, 1, over.data(), "over");
  ASSERT_EQ(0, vntr_createtexture(5, 4, 4, "FIVE"));
  EXPECT_EQ(nullptr, vntr_gettexture(5)) << "no patches yet";
  EXPECT_EQ(0, vntr_gettexturewidth(5));
  ASSERT_EQ(0, vntr_addpatch(5, 1, 0, 0));
  EXPECT_EQ(vntr_getbitmap(1), vntr_gettexture(5)) << "single patch: straight from the bitmap";
  ASSERT_EQ(0, vntr_addpatch(5, 2, 1, 1));
  vntr_flushtexturecache();
  const uint8_t* t = vntr_gettexture(5);
  ASSERT_NE(nullptr, t);
  EXPECT_NE(vntr_getbitmap(1), t);
  // Column-major, height 4: (1,1) is green, (2,1) shows the red patch through the zero byte.
  EXPECT_EQ(kGreen, t[1 * 4 + 1]);
  EXPECT_EQ(kRed, t[2 * 4 + 1]);
  EXPECT_EQ(kRed, t[0]);
  TextureRecord* meta = vntr_getmetatexture(5);
  ASSERT_NE(nullptr, meta);
  EXPECT_EQ(2, meta->patchCount);
  EXPECT_EQ(3, meta->widthMinus1);

  EXPECT_EQ(-1, vntr_addpatch(5, 3, 0, 0)) << "bitmap without pixels";
  EXPECT_EQ(300, vntr_modifypatch(300, 0, 1, 1));
  EXPECT_EQ(7, vntr_modifypatch(5, 7, 1, 1));
  EXPECT_EQ(2, vntr_modifypatch(5, 1, 2, 2));
  vntr_deletetexture(5);
  EXPECT_EQ(nullptr, vntr_getmetatexture(5));
  EXPECT_EQ(nullptr, vntr_getmetatexture(256));
}

TEST_F(EngineTest, ReplacingABitmapKeepsPatchesValid) {
  Start();
  std::vector<uint8_t> a(8 * 8, kRed), b(16 * 16, kBlue);
  vntr_addbitmap(1, 8, 8, 8, 1, a.data(), "a");
  vntr_createtexture(3, 8, 8, "t");
  vntr_addpatch(3, 1, 0, 0);
  vntr_addbitmap(1, 16, 16, 16, 1, b.data(), "b");  // frees the old pixels
  const TextureRecord* t = vntr_getmetatexture(3);
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(vntr_getbitmap(1), t->patches[0]->pixels);
  EXPECT_EQ(16, t->patches[0]->height);
  const uint8_t* px = vntr_gettexture(3);
  ASSERT_NE(nullptr, px);
  EXPECT_EQ(kBlue, px[7 * 8 + 7]);
}

TEST_F(EngineTest, CacheTakesTheLastStaleSlotOfSufficientSize) {
  Start();
  std::vector<uint8_t> px(40 * 64, kRed);
  for (int i = 0; i < 41; ++i) {
    vntr_addbitmap(i % 256, 40, 64, 40, 1, px.data(), "b");
    vntr_createtexture(i, 40, 64, "t");
    vntr_addpatch(i, i % 256, 1, 0);  // offset patch: always composited (2,560 bytes)
  }
  vntr_render(0, 0);  // frame 1: every slot never used is stale
  // Each miss takes the last stale slot: texture k lands in slot 31 - k, so textures 0..7
  // fill the eight large slots and textures 8..31 the 24 small ones.
  std::vector<const uint8_t*> buffer(32);
  for (int k = 0; k < 32; ++k) buffer[k] = vntr_gettexture(k);
  std::vector<const uint8_t*> sorted = buffer;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end()));
  EXPECT_EQ(buffer[0], vntr_gettexture(0)) << "a hit returns the same buffer";
  vntr_render(0, 0);
  vntr_render(0, 0);  // frame 3: what frame 1 used is stale now
  for (int k = 8; k < 32; ++k) EXPECT_EQ(buffer[k], vntr_gettexture(k));  // small slots in use
  // A new texture takes the last large slot not used in this or the last frame: slot 31.
  EXPECT_EQ(buffer[0], vntr_gettexture(40));
  // Upright and flipped are two cache entries; flipped is upside down.
  std::vector<uint8_t> ramp(8 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) ramp[y * 8 + x] = static_cast<uint8_t>(y + 1);
  vntr_addbitmap(100, 8, 16, 8, 1, ramp.data(), "ramp");
  vntr_createtexture(100, 8, 16, "ramp");
  vntr_addpatch(100, 100, 0, 0);
  const uint8_t* upright = vntr::TexturePixels(100, false);
  const uint8_t* flipped = vntr::TexturePixels(100, true);
  ASSERT_TRUE(upright && flipped);
  EXPECT_NE(upright, flipped);
  for (int row = 0; row < 16; ++row) EXPECT_EQ(upright[15 - row], flipped[row]) << row;
  EXPECT_EQ(flipped, vntr::TexturePixels(100, true));
}

TEST_F(EngineTest, Flats) {
  Start();
  std::vector<uint8_t> px(16 * 16);
  for (int i = 0; i < 256; ++i) px[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(0, vntr_createflat(5, 16, 16, px.data(), "F16"));
  const uint8_t* tile = vntr_getflat(5);
  ASSERT_NE(nullptr, tile);
  EXPECT_EQ(vntr_getflat(0) + 64 * 256 + 64, tile) << "flat 5: tile row 1, column 1";
  EXPECT_EQ(15 * 16 + 3, tile[15 * 256 + 3]);
  EXPECT_EQ(16, vntr_getflatwidth(5));
  EXPECT_EQ(64, vntr_getflatwidth(6)) << "never created";
  EXPECT_EQ(nullptr, vntr_getflat(64));
  // A size that is no power of two is taken; its mask keeps the drawer inside the tile.
  std::vector<uint8_t> odd(48 * 48, 7);
  EXPECT_EQ(0, vntr_createflat(7, 48, 48, odd.data(), "odd"));
  EXPECT_EQ(48, vntr_getflatwidth(7));
  EXPECT_EQ(7, vntr_getflat(7)[47 * 256 + 47]);
  EXPECT_EQ(-1, vntr_createflat(8, 65, 65, odd.data(), "big")) << "larger than a tile";
}

TEST_F(EngineTest, LargeBitmapsAreTakenAndFailuresLeaveTheSlotEmpty) {
  Start();
  std::vector<uint8_t> wide(5000 * 2);
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint8_t>(i % 251);
  ASSERT_EQ(0, vntr_addbitmap(3, 5000, 2, 5000, 1, wide.data(), "wide"));
  EXPECT_EQ(5000, vntr_getbitmapwidth(3));
  // Column-major: column 4999, row 1 is the last byte.
  EXPECT_EQ(wide[1 * 5000 + 4999], vntr_getbitmap(3)[4999 * 2 + 1]);
  // A byte count beyond an int fails like an allocation and empties the slot.
  EXPECT_EQ(-1, vntr_addbitmap(3, 70000, 70000, 70000, 1, wide.data(), "huge"));
  EXPECT_EQ(nullptr, vntr_getbitmap(3));
}

TEST_F(EngineTest, ClosestColorAndShadeTables) {
  std::vector<uint8_t> pal(768, 0);
  pal[10 * 3] = 20;
  pal[11 * 3] = 20;  // same colour, higher index
  pal[12 * 3 + 1] = 63;
  pal[255 * 3] = pal[255 * 3 + 1] = pal[255 * 3 + 2] = 63;
  palette_ = pal;
  Start();
  vntr_assignpalette(pal.data());
  EXPECT_EQ(10, vntr_getclosestcolor(20, 0, 0));
  EXPECT_EQ(10, vntr_getclosestcolor(22, 0, 0));
  EXPECT_EQ(12, vntr_getclosestcolor(0, 60, 0));
  EXPECT_EQ(0, vntr_getclosestcolor(0, 0, 0));
  // Components far outside 0 to 63 still find the colour nearest in their direction.
  struct Far { int r, g, b, index; } far[] = {
      {INT_MIN, INT_MIN, INT_MIN, 0}, {INT_MAX, INT_MAX, INT_MAX, 255}, {INT_MIN, INT_MAX, INT_MIN, 12},
      {INT_MAX, INT_MIN, INT_MIN, 10}, {-1000000000, -1000000000, -1000000000, 0}};
  for (const auto& f : far) EXPECT_EQ(f.index, vntr_getclosestcolor(f.r, f.g, f.b)) << f.r << "," << f.g;
  // A fog colour as far out builds its tables without overflowing.
  vntr_normalshade(INT_MIN, INT_MAX, INT_MIN, 1024);
  vntr_alternateshade(INT_MAX, INT_MIN, INT_MAX, 512);
  // With every entry equal the first index wins.
  std::vector<uint8_t> flat(768, 33);
  vntr_assignpalette(flat.data());
  EXPECT_EQ(0, vntr_getclosestcolor(63, 0, 0));
}

TEST_F(EngineTest, FogFadesWithDistance) {
  // A wall of colour white seen at increasing distance goes through greys toward the fog.
  std::vector<uint8_t> pal(768, 0);
  for (int i = 0; i < 64; ++i) pal[i * 3] = pal[i * 3 + 1] = pal[i * 3 + 2] = static_cast<uint8_t>(i);
  palette_ = pal;
  Start(64, 40);
  vntr_assignpalette(pal.data());  // normal table: fog black at 1,024
  std::vector<uint8_t> white(64 * 64, 63);
  vntr_addbitmap(1, 64, 64, 64, 1, white.data(), "w");
  vntr_createtexture(1, 64, 64, "w");
  vntr_addpatch(1, 1, 0, 0);
  std::vector<uint8_t> f(64 * 64, 63);
  vntr_createflat(1, 64, 64, f.data(), "f");
  auto wallColourAt = [&](float distance) {
    vntr_initlevel();
    nextVertex_ = 0;
    Room(0, 0, -500, distance, 500, 0, 128, 1, 1, 1);
    vntr_addactor(0, 0, 0, 0, 0, -1);
    vntr_getactor(0)->eye = 64;
    vntr_render(0, 0);
    return Pixel(32, 20);
  };
  const int near = wallColourAt(40), mid = wallColourAt(400), far = wallColourAt(2000);
  // Map = distance / 32 + light 2; colour 63 faded k/32 toward 0: 63 - (63 * k >> 5).
  EXPECT_EQ(63 - ((63 * (41 / 32 + 2)) >> 5), near);
  EXPECT_EQ(63 - ((63 * (401 / 32 + 2)) >> 5), mid);
  EXPECT_EQ(63 - ((63 * 31) >> 5), far);
  EXPECT_GT(near, mid);
  EXPECT_GT(mid, far);
}

TEST_F(EngineTest, AngleHelpers) {
  Start();
  EXPECT_EQ(1023, vntr_fixangle(-1));
  EXPECT_EQ(0, vntr_fixangle(1024));
  EXPECT_EQ(976, vntr_fixangle(2000));
  EXPECT_EQ(5, vntr_fixangle(5));
  struct Case { float x, y; int angle; } cases[] = {
      {1, 0, 0}, {0, 1, 256}, {-1, 0, 512}, {0, -1, 768}, {1, 1, 128}, {0, 0, 0},
      {-1, 1, 384}, {-1, -1, 640}, {1, -1, 896},
      // Directions too large for fixed point, infinite ones and ones with no value.
      {1e30f, 0, 0}, {1e30f, 1e30f, 128}, {-3e38f, 3e38f, 384}, {0, -1e20f, 768},
      {INFINITY, 1, 0}, {1, INFINITY, 256}, {-INFINITY, -INFINITY, 640}, {NAN, 1, 0}, {1, NAN, 0}};
  for (const auto& c : cases) EXPECT_EQ(c.angle, vntr_getangle(c.x, c.y)) << c.x << "," << c.y;
  // Against atan2 at many directions: within one angle unit.
  for (int i = 0; i < 360; ++i) {
    const double r = i * 3.14159265358979 / 180;
    const float x = static_cast<float>(std::cos(r) * 100), y = static_cast<float>(std::sin(r) * 100);
    double expect = std::atan2(y, x) * 512 / 3.14159265358979;
    if (expect < 0) expect += 1024;
    const int got = vntr_getangle(x, y);
    double diff = std::fabs(got - expect);
    if (diff > 512) diff = 1024 - diff;
    EXPECT_LE(diff, 1.01) << i << " degrees";
  }
  EXPECT_NEAR(10.0f, vntr_movex(10, 256, 5), 1e-5);
  EXPECT_NEAR(15.0f, vntr_movey(10, 256, 5), 1e-5);
  EXPECT_NEAR(5.0f, vntr_movex(10, 512, 5), 1e-5);
  EXPECT_EQ(15, vntr_mapzoomlevel(15));
  EXPECT_EQ(3, vntr_mapcolors(3, 4, 5));
}
