// View render and automap on hand-built rooms: where walls, floors, ceilings, sky, openings,
// sprites and map lines land, and that a frame allocates nothing.
#include "AllocCounter.h"
#include "EngineFixture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

using namespace enginetest;

namespace {

class RenderTest : public EngineTest {
 protected:
  // Room 0 is (0,0)-(512,512), floor 0, ceiling 64, floor green, ceiling blue, walls red; the
  // viewer (actor 0, 64 high so its eye is at 32) stands in the middle facing +x.
  void BuildRoom(int ceilingFlat = 2) {
    Start();
    SolidTexture(1, 1, 64, 64, kRed);
    SolidTexture(3, 3, 64, 64, kYellow);
    SolidTexture(4, 4, 32, 64, kMagenta);
    SolidTexture(255, 255, 256, 256, kCyan);
    SolidFlat(1, kGreen);
    SolidFlat(2, kBlue);
    Room(0, 0, 0, 512, 512, 0, 64, 1, ceilingFlat, 1);
    ASSERT_NE(nullptr, vntr_addactor(0, 0, 256, 256, 0, -1));
  }
  // The rows of column x that hold each colour, as [first, last] runs from the top.
  std::vector<std::pair<int, int>> Runs(int x) const {
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < height_; ++y) {
      if (runs.empty() || Pixel(x, y) != runs.back().first) runs.push_back({Pixel(x, y), 0});
      ++runs.back().second;
    }
    return runs;
  }
  // Expected row of height h (relative to the eye) on a wall at depth d, horizon hz.
  int Row(float h, float d, int hz) const {
    const int n = static_cast<int>(d) + 1;
    return hz - static_cast<int>(2.0f * height_ / n * h);
  }
};

}  // namespace

TEST_F(RenderTest, WallFloorAndCeilingWhereTheyBelong) {
  BuildRoom();
  vntr_render(0, 0);
  const int top = Row(32, 256, 100), bottom = Row(-32, 256, 100);
  ASSERT_EQ(51, top);
  ASSERT_EQ(149, bottom);
  for (int x = 0; x < width_; ++x) {
    for (int y = 0; y < height_; ++y) {
      const int c = Pixel(x, y);
      ASSERT_NE(kUnpainted, c) << "hole at " << x << "," << y;
      if (y < top - 1) {
        ASSERT_EQ(kBlue, c) << x << "," << y;
      } else if (y > top && y < bottom - 1) {
        ASSERT_EQ(kRed, c) << x << "," << y;
      } else if (y > bottom) {
        ASSERT_EQ(kGreen, c) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(kRed, Pixel(160, top));
  EXPECT_EQ(kBlue, Pixel(160, top - 1));
  EXPECT_EQ(kRed, Pixel(160, bottom - 1));
  EXPECT_EQ(kGreen, Pixel(160, bottom));
  EXPECT_TRUE(vntr_getsector(0)->firstLine->next->flags & 0x20) << "a drawn line is marked seen";
}

TEST_F(RenderTest, HorizonOffsetMovesTheSplit) {
  BuildRoom();
  vntr_render(0, 20);
  EXPECT_EQ(kBlue, Pixel(160, Row(32, 256, 120) - 1));
  EXPECT_EQ(kRed, Pixel(160, Row(32, 256, 120)));
  EXPECT_EQ(kGreen, Pixel(160, Row(-32, 256, 120)));
  vntr_render(0, -30);
  EXPECT_EQ(kRed, Pixel(160, Row(32, 256, 70)));
  EXPECT_EQ(kBlue, Pixel(160, Row(32, 256, 70) - 1));
}

TEST_F(RenderTest, HorizonFarOffTheViewShowsOnlyCeilingOrOnlyFloor) {
  BuildRoom();
  // With the horizon far below the view every row lies above it: all ceiling; far above, all
  // floor. Offsets up to the ends of the integer range show the same.
  const struct {
    int offset;
    int colour;
  } cases[] = {{1000000, kBlue},   {1 << 24, kBlue},  {(1 << 24) + 1, kBlue},  {INT_MAX, kBlue},
               {-1000000, kGreen}, {-(1 << 24), kGreen}, {-(1 << 24) - 1, kGreen}, {INT_MIN, kGreen}};
  for (const auto& c : cases) {
    Fill(kUnpainted);
    vntr_render(0, c.offset);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        ASSERT_EQ(c.colour, Pixel(x, y)) << "offset " << c.offset << " at " << x << "," << y;
  }
}

TEST_F(RenderTest, SkyCeilingShowsTheSkyTexture) {
  BuildRoom(255);
  vntr_render(0, 0);
  for (int x = 0; x < width_; x += 7) {
    EXPECT_EQ(kCyan, Pixel(x, 10));
    EXPECT_EQ(kRed, Pixel(x, 100));
    EXPECT_EQ(kGreen, Pixel(x, 190));
  }
}

TEST_F(RenderTest, OpeningShowsUpperAndLowerWallsAndTheRoomBehind) {
  // Room 1 beyond x = 512: raised floor 16, lowered ceiling 48; the shared line is two-sided
  // with texture 3 (yellow) for its upper and lower walls.
  BuildRoom();
  const int v = Room(1, 512, 0, 1024, 512, 16, 48, 1, 2, 1);
  (void)v;
  // Room 0's line (512,0)->(512,512) is its second line; room 1's (512,512)->(512,0) its last.
  LineRecord* a = vntr_getsector(0)->firstLine->next;
  LineRecord* b = vntr_getsector(1)->lastLine;
  for (LineRecord* l : {a, b}) {
    l->flags = 0;
    l->middleTexture = l->upperTexture = l->lowerTexture = 3;
  }
  a->backSector = 1;
  b->backSector = 0;
  vntr_render(0, 0);
  const auto runs = Runs(160);
  std::vector<int> colours;
  for (const auto& r : runs) colours.push_back(r.first);
  const std::vector<int> expected = {kBlue, kYellow, kBlue, kRed, kGreen, kYellow, kGreen};
  EXPECT_EQ(expected, colours);
  // Upper wall from the front ceiling's row down to the back ceiling's row at depth 256.
  EXPECT_EQ(kYellow, Pixel(160, Row(32, 256, 100)));
  EXPECT_EQ(kBlue, Pixel(160, Row(16, 256, 100) + 1)) << "room 1's ceiling below the upper wall";
  EXPECT_EQ(kYellow, Pixel(160, Row(-16, 256, 100))) << "lower wall (step)";
  EXPECT_TRUE(b->flags == 0) << "the back side is not drawn from the front";
}

TEST_F(RenderTest, SpritesFacingTheViewer) {
  BuildRoom();
  vntr_addtypeinfo(1, 1, 1, "PILLAR");
  vntr_addtypedata(1, 0, 0, 4, 0);
  ActorRecord* a = vntr_addactor(1, 1, 356, 256, 0, -1);  // 100 units ahead
  ASSERT_NE(nullptr, a);
  vntr_render(0, 0);
  EXPECT_EQ(kMagenta, Pixel(160, 100));
  // 32 wide at depth 100 covers 320 * 32 / 100 = 102 columns around the centre.
  EXPECT_EQ(kMagenta, Pixel(160 - 45, 100));
  EXPECT_EQ(kRed, Pixel(160 - 60, 100));
  // Invisible, or closer than 16 units: not drawn.
  a->flags = 0x2000;
  vntr_render(0, 0);
  EXPECT_EQ(kRed, Pixel(160, 100));
  a->flags = 0;
  a->x = 256 + 15;
  vntr_render(0, 0);
  EXPECT_NE(kMagenta, Pixel(160, 100));
  a->x = 256 + 16;
  vntr_render(0, 0);
  EXPECT_EQ(kMagenta, Pixel(160, 100));
  // Actor 0 is never drawn, even when another actor is the viewer.
  vntr_addactor(2, 0, 256, 256, 0, -1);
  vntr_povactor(2);
  vntr_getactor(0)->x = 400;
  a->inUse = 0;
  vntr_render(0, 0);
  EXPECT_EQ(kRed, Pixel(160, 100));
}

// Which picture an actor of eight directions shows, seen from viewing angle 0 (the actor 100
// units straight ahead), and which way a mirrored entry faces: each direction's texture has its
// own colour and a first column of colour 9 (shown black).
TEST_F(RenderTest, SpritesShowTheDirectionTheyAreSeenFromAndMirroredEntriesFlip) {
  BuildRoom();
  // (Texel 0 is transparent, so no direction is black.)
  const uint8_t colours[8] = {kRed, kGreen, kBlue, kYellow, kMagenta, kCyan, kOrange, kWhite};
  for (int d = 0; d < 8; ++d) {
    std::vector<uint8_t> px(32 * 64, colours[d]);
    for (int y = 0; y < 64; ++y) px[static_cast<size_t>(y) * 32] = 9;
    ASSERT_EQ(0, vntr_addbitmap(10 + d, 32, 64, 32, 1, px.data(), "dir"));
    ASSERT_EQ(0, vntr_createtexture(10 + d, 32, 64, "dir"));
    ASSERT_EQ(0, vntr_addpatch(10 + d, 10 + d, 0, 0));
  }
  vntr_addtypeinfo(1, 1, 8, "EIGHT");
  for (int d = 0; d < 8; ++d) vntr_addtypedata(1, 0, d, 10 + d, 0);
  vntr_addtypeinfo(2, 1, 1, "MIRROR");
  vntr_addtypedata(2, 0, 0, 10, 1);
  vntr_addtypeinfo(3, 1, 1, "PLAIN");
  vntr_addtypedata(3, 0, 0, 10, 0);
  ActorRecord* a = vntr_addactor(1, 1, 356, 256, 0, -1);
  ASSERT_NE(nullptr, a);
  // direction = ((viewing angle - actor angle + 64) modulo 1,024) / 128
  const struct {
    int angle, direction;
  } turned[] = {{0, 0},   {63, 0},  {64, 0},  {65, 7},  {960, 1}, {961, 0}, {896, 1},  {832, 2},
                {833, 1}, {512, 4}, {448, 5}, {449, 4}, {576, 4}, {577, 3}, {-64, 1}, {1088, 0}};
  for (const auto& c : turned) {
    a->angle = c.angle;
    vntr_render(0, 0);
    EXPECT_EQ(colours[c.direction], Pixel(170, 100)) << "actor angle " << c.angle;
  }
  // The actor at angle 0 seen from other viewing angles: the viewer looks at it from 100 units.
  const struct {
    int viewing, direction;
  } seen[] = {{0, 0}, {64, 1}, {960, 0}, {63, 0}, {200, 2}, {700, 5}};
  a->angle = 0;
  for (const auto& c : seen) {
    // A place whose angle the angle table gives as the viewing angle (it truncates).
    for (double within : {0.5, -0.5, 0.0}) {
      const double r = (c.viewing + within) * 3.14159265358979 / 512;
      a->x = static_cast<float>(256 + 100 * std::cos(r));
      a->y = static_cast<float>(256 + 100 * std::sin(r));
      if (vntr_getangle(a->x - 256, a->y - 256) == c.viewing) break;
    }
    ASSERT_EQ(c.viewing, vntr_getangle(a->x - 256, a->y - 256));
    vntr_getactor(0)->angle = c.viewing;
    vntr_render(0, 0);
    EXPECT_EQ(colours[c.direction], Pixel(170, 100)) << "viewing angle " << c.viewing;
  }
  a->x = 356;
  a->y = 256;
  vntr_getactor(0)->angle = 0;
  // 32 wide at depth 100 covers columns 109..211; the marked first column stands at the left of
  // the plain picture and at the right of the mirrored one.
  const auto markedColumns = [&] {
    std::vector<int> xs;
    for (int x = 0; x < width_; ++x)
      if (Pixel(x, 100) == kBlack) xs.push_back(x);
    return xs;
  };
  a->angle = 0;
  a->type = 3;
  vntr_render(0, 0);
  const auto plain = markedColumns();
  a->type = 2;
  vntr_render(0, 0);
  const auto mirrored = markedColumns();
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(mirrored.empty());
  EXPECT_LT(plain.back(), 120);
  EXPECT_GT(mirrored.front(), 200);
  EXPECT_EQ(kRed, Pixel(160, 100)) << "the mirrored entry shows texture 10";
}

// Under thick fog a far actor darkens; a full-bright one keeps its colours.
TEST_F(RenderTest, AFullBrightActorKeepsItsColoursInFog) {
  BuildRoom();
  vntr_addtypeinfo(1, 1, 1, "PILLAR");
  vntr_addtypedata(1, 0, 0, 4, 0);
  ActorRecord* a = vntr_addactor(1, 1, 500, 256, 0, -1);
  ASSERT_NE(nullptr, a);
  vntr_normalshade(0, 0, 0, 8);
  vntr_render(0, 0);
  EXPECT_NE(kMagenta, Pixel(160, 100)) << "fog darkens a plain actor";
  a->flags = 0x0001;
  vntr_render(0, 0);
  EXPECT_EQ(kMagenta, Pixel(160, 100));
}

// Screen row r of column x shows row r of sky column (view angle / 2 + x) modulo the sky's
// width, unshaded: the sky turns by half a column per angle unit.
// Every floor pixel shows the flat texel of the world point it sees: a row y below the
// horizon lies eye height x 2H / (y - horizon + 1) ahead, column x (W/2 - x) / W of that to
// the side. The flat is a checker of 8-texel squares in four colours, 16 texels wide, then 64 (a
// flat of 16 repeats every 16 texels: the rest of its atlas tile, left green by the room's
// flat of 64, never shows); points within a texel of a square's edge are left out (the drawer
// steps in 16.16 fixed point).
TEST_F(RenderTest, FloorPixelsShowTheTexelOfTheWorldPointTheySee) {
  BuildRoom();
  const uint8_t square[4] = {kRed, kMagenta, kYellow, kCyan};
  const struct {
    float x, y;
    int angle;
  } views[] = {{256, 256, 0}, {256, 256, 256}, {300, 200, 300}, {100, 400, 700}, {256.5f, 255.25f, 1000}};
  for (int size : {16, 64}) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size);
    for (int v = 0; v < size; ++v)
      for (int u = 0; u < size; ++u) px[static_cast<size_t>(v) * size + u] = square[(u / 8) % 2 + 2 * ((v / 8) % 2)];
    ASSERT_EQ(0, vntr_createflat(1, size, size, px.data(), "check"));
    for (const auto& view : views) {
      ActorRecord* v = vntr_getactor(0);
      v->x = view.x;
      v->y = view.y;
      v->angle = view.angle;
      vntr_render(0, 0);
      const double a = view.angle * 3.14159265358979 / 512;
      int checked = 0;
      for (int y = 130; y < height_; y += 3)
        for (int x = 1; x < width_; x += 7) {
          const double z = 32.0 * 2 * height_ / (y - 100 + 1);
          const double l = (width_ / 2 - x) * z / width_;
          const double wu = view.x + std::sin(a) * l + std::cos(a) * z;
          const double wv = view.y + std::sin(a) * z - std::cos(a) * l;
          if (wu < 1 || wu > 511 || wv < 1 || wv > 511) continue;  // beyond the room's walls
          const double fu = std::fmod(wu, 8.0), fv = std::fmod(wv, 8.0);
          if (fu < 1 || fu > 7 || fv < 1 || fv > 7) continue;
          const int u = static_cast<int>(wu) % size, t = static_cast<int>(wv) % size;
          ASSERT_EQ(square[(u / 8) % 2 + 2 * ((t / 8) % 2)], Pixel(x, y))
              << "flat " << size << ", view " << view.x << "," << view.y << " angle " << view.angle << ", pixel "
              << x << "," << y;
          ++checked;
        }
      EXPECT_GT(checked, 100) << "angle " << view.angle;
    }
  }
}

TEST_F(RenderTest, SkyColumnsFollowTheViewAngle) {
  BuildRoom(255);
  std::vector<uint8_t> sky(256 * 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) sky[static_cast<size_t>(y) * 256 + x] = static_cast<uint8_t>(x);
  ASSERT_EQ(0, vntr_addbitmap(255, 256, 256, 256, 1, sky.data(), "sky"));
  vntr_flushtexturecache();
  vntr_normalshade(0, 0, 0, 8);  // fog: the sky stays unshaded
  for (int angle : {0, 1, 100, 511, 512, 1023}) {
    vntr_getactor(0)->angle = angle;
    vntr_render(0, 0);
    for (int x = 0; x < width_; ++x)
      ASSERT_EQ((angle / 2 + x) % 256, Pixel(x, 5)) << "angle " << angle << ", column " << x;
  }
}

TEST_F(RenderTest, AWideSpriteLessThanOneUnitAheadIsDrawnAtDistanceIndexZero) {
  BuildRoom();
  vntr_addtypeinfo(1, 1, 1, "WIDE");
  vntr_addtypedata(1, 0, 0, 3, 0);  // the yellow texture, 64 wide
  // Half a unit ahead and 20 to the side: far enough (20 > 16) to be drawn, and 64 wide, so
  // that it reaches across the view. Its distance index is 0.
  ActorRecord* a = vntr_addactor(1, 1, 256, 236, 0, -1);
  ASSERT_NE(nullptr, a);
  a->x = 256.5f;
  vntr_render(0, 0);
  int yellow = 0;
  for (int x = 0; x < width_; ++x) yellow += Pixel(x, 100) == kYellow;
  EXPECT_GT(yellow, 0);
}

TEST_F(RenderTest, SeeThroughWallCoversTheSpriteBehindIt) {
  BuildRoom();
  // A see-through wall at x = 320 made of a texture with a transparent left half.
  std::vector<uint8_t> px(64 * 64, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 32; x < 64; ++x) px[y * 64 + x] = kOrange;
  vntr_addbitmap(6, 64, 64, 64, 1, px.data(), "grate");
  vntr_createtexture(6, 64, 64, "grate");
  vntr_addpatch(6, 6, 0, 0);
  // A line of room 0 itself, facing the viewer: (320,200) -> (320,312).
  vntr_addvertex(50, 320, 200);
  vntr_addvertex(51, 320, 312);
  LineRecord* face = vntr_addline(0, 50, 51, 6);
  ASSERT_NE(nullptr, face);
  face->flags = 0x0080;
  vntr_addtypeinfo(1, 1, 1, "PILLAR");
  vntr_addtypedata(1, 0, 0, 4, 0);
  vntr_addactor(1, 1, 400, 280, 0, -1);
  vntr_render(0, 0);
  int orange = 0, magenta = 0;
  for (int x = 0; x < width_; ++x) {
    orange += Pixel(x, 100) == kOrange;
    magenta += Pixel(x, 100) == kMagenta;
  }
  EXPECT_GT(orange, 0) << "the wall's opaque texels";
  EXPECT_GT(magenta, 0) << "the sprite shows through the transparent texels";
  // The sprite spans columns 178..248; the grate is opaque up to column 200.
  for (int x = 180; x < 198; ++x) EXPECT_EQ(kOrange, Pixel(x, 100)) << x;
  for (int x = 203; x < 246; ++x) EXPECT_EQ(kMagenta, Pixel(x, 100)) << x;
}

TEST_F(RenderTest, AutomapLinesAndArrow) {
  BuildRoom();
  vntr_mapzoomlevel(2);
  Fill(kUnpainted);
  vntr_render(1, 0);
  // Square (0,0)-(512,512) around the viewer at (256,256): x 96..224, y 36..164.
  std::map<int, int> counts;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const int c = Pixel(x, y);
      ++counts[c];
      const bool onSquare = ((x == 96 || x == 224) && y >= 36 && y <= 164) ||
                            ((y == 36 || y == 164) && x >= 96 && x <= 224);
      if (onSquare) {
        ASSERT_EQ(14, c) << x << "," << y;
      } else if (c == 15) {
        ASSERT_LE(std::abs(x - 160) + std::abs(y - 100), 24) << "arrow pixel far from centre";
      } else {
        ASSERT_EQ(0, c) << x << "," << y;
      }
    }
  EXPECT_EQ(4 * 128, counts[14]);
  EXPECT_GT(counts[15], 10);
  EXPECT_EQ(15, Pixel(160, 100)) << "the arrow's tail starts at the centre";
  // Zoom 0: a 512-unit side is 513 pixels and runs off the screen, cut pixel by pixel.
  vntr_mapzoomlevel(0);
  vntr_mapcolors(9, 11, 12);
  vntr_render(1, 0);
  EXPECT_EQ(12, Pixel(160, 100));
  for (int y = 0; y < height_; ++y) EXPECT_NE(9, Pixel(0, y));
  // Mode 2: the view with the map over it.
  vntr_mapzoomlevel(2);
  vntr_render(2, 0);
  EXPECT_EQ(12, Pixel(160, 100));
  EXPECT_EQ(9, Pixel(96, 100));
  EXPECT_EQ(kGreen, Pixel(20, 190));
}

TEST_F(RenderTest, FramesAllocateNothing) {
  BuildRoom(255);
  vntr_addtypeinfo(1, 1, 1, "PILLAR");
  vntr_addtypedata(1, 0, 0, 4, 0);
  vntr_addactor(1, 1, 356, 256, 0, -1);
  vntr_getsector(0)->flags = 0x04 | 0x08;  // rain and noise
  vntr_render(2, 0);
  // The counter sees the engine's allocations.
  alloccount::Arm();
  std::vector<uint8_t> px(16, 1);
  vntr_addbitmap(20, 4, 4, 4, 1, px.data(), "probe");
  EXPECT_GT(alloccount::Disarm(), 0);

  alloccount::Arm();
  for (int i = 0; i < 50; ++i) {
    vntr_spinactor(0, 7);
    vntr_moveactor(0, 5);
    vntr_checkactor(0);
    vntr_render(i % 3, (i % 5) - 2);
  }
  const long n = alloccount::Disarm();
  EXPECT_EQ(0, n) << "allocations during 50 frames"
                  << (alloccount::CountsMalloc() ? "" : " (operator new only under ASan)");
}

TEST_F(RenderTest, NoiseRainAndScrollingEffects) {
  BuildRoom();
  SectorRecord* s = vntr_getsector(0);
  s->flags = 0x08;  // noise: 64 diagonal triples of colour 23
  vntr_render(0, 0);
  int noise = 0;
  for (uint8_t b : frame_) noise += b == 23;
  EXPECT_GT(noise, 64);
  EXPECT_LE(noise, 64 * 3);
  s->flags = 0x04;  // rain: 128 drops of colours 16, 18 or 20
  vntr_render(0, 0);
  int drops = 0;
  for (uint8_t b : frame_) drops += b == 16 || b == 18 || b == 20;
  EXPECT_GT(drops, 64);
  EXPECT_LE(drops, 128);
  // Cloud ceiling: the ceiling offsets follow the frame counter.
  s->flags = 0x02;
  vntr_render(0, 0);
  const int u1 = s->ceilingOffsetU;
  vntr_render(0, 0);
  EXPECT_EQ((u1 + 1) & 63, s->ceilingOffsetU);
}

TEST_F(RenderTest, NoUpperWallFlagJoinsTwoSkies) {
  BuildRoom(255);
  Room(1, 512, 0, 1024, 512, 0, 48, 1, 255, 1);
  LineRecord* a = vntr_getsector(0)->firstLine->next;
  LineRecord* b = vntr_getsector(1)->lastLine;
  for (LineRecord* l : {a, b}) {
    l->flags = 0;
    l->middleTexture = l->upperTexture = l->lowerTexture = 3;
  }
  a->backSector = 1;
  b->backSector = 0;
  vntr_render(0, 0);
  EXPECT_EQ(kYellow, Pixel(160, Row(20, 256, 100))) << "without the flag: an upper wall";
  a->flags = 0x0008;
  vntr_render(0, 0);
  for (int y = 0; y < Row(16, 256, 100); ++y) ASSERT_EQ(kCyan, Pixel(160, y)) << y;
  for (int x = 0; x < width_; ++x)
    for (int y = 0; y < height_; ++y) ASSERT_NE(kYellow, Pixel(x, y)) << x << "," << y;
}
