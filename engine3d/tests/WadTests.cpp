// Game level import: hand-built level files for the exact rules and damaged directories,
// and Freedoom's levels (an E#M# and a MAP## level) imported, rendered and probed.
#include "EngineFixture.h"
#include "WadAssets.h"
#include <testing/Required.h>
#include <testing/TestOutput.h>

#include <map>
#include <set>

#include <sys/wait.h>

using namespace enginetest;

namespace {

struct Lump {
  std::string name, data;
};

std::string Le16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Le32(int v) {
  std::string s;
  for (int k = 0; k < 4; ++k) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
  return s;
}

std::string Wad(const std::vector<Lump>& lumps, const char* magic = "PWAD") {
  std::string data, dir;
  for (const auto& l : lumps) {
    dir += Le32(12 + static_cast<int>(data.size())) + Le32(static_cast<int>(l.data.size()));
    std::string name = l.name;
    name.resize(8, '\0');
    dir += name;
    data += l.data;
  }
  return std::string(magic, 4) + Le32(static_cast<int>(lumps.size())) +
         Le32(12 + static_cast<int>(data.size())) + data + dir;
}

// A square room of `size` with `things` things; sector floor/ceiling given.
std::vector<Lump> Level(const std::string& marker, int size, int floor, int ceiling, int things,
                        int badVertex = -1, int badSector = -1) {
  std::vector<Lump> l;
  l.push_back({marker, ""});
  std::string th;
  for (int i = 0; i < things; ++i) th += Le16(10 + i) + Le16(20) + Le16(90) + Le16(1) + Le16(7);
  l.push_back({"THINGS", th});
  std::string ld;
  for (int i = 0; i < 4; ++i) {
    const int v2 = badVertex >= 0 && i == 3 ? badVertex : (i + 1) % 4;
    ld += Le16(i) + Le16(v2) + Le16(1) + Le16(0) + Le16(0) + Le16(0) + Le16(-1);
  }
  l.push_back({"LINEDEFS", ld});
  std::string sd = std::string(28, '\0') + Le16(badSector >= 0 ? badSector : 0);
  l.push_back({"SIDEDEFS", sd});
  // Level y grows the other way: the room is (0,0)-(size,size) in file coordinates with the
  // lines clockwise there, counter-clockwise in the engine.
  std::string vx = Le16(0) + Le16(0) + Le16(0) + Le16(size) + Le16(size) + Le16(size) + Le16(size) + Le16(0);
  l.push_back({"VERTEXES", vx});
  l.push_back({"SEGS", "xxxx"});
  l.push_back({"SECTORS", Le16(floor) + Le16(ceiling) + std::string(22, '\0')});
  return l;
}

std::vector<Lump> Join(std::vector<Lump> a, const std::vector<Lump>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST_F(EngineTest, ImportFindsTheWholeLevelName) {
  Start();
  WriteFile("two.wad", Wad(Join(Level("MAP01", 128, 0, 100, 1), Level("MAP05", 256, 8, 200, 3))));
  ASSERT_EQ(0, vntr_importwad("two.wad", "MAP05"));
  SectorRecord* s = vntr_getsector(0);
  ASSERT_NE(nullptr, s);
  EXPECT_FLOAT_EQ(8, s->floorHeight) << "MAP05, not MAP01";
  EXPECT_FLOAT_EQ(200, s->ceilingHeight);
  EXPECT_EQ(22, s->floorFlat);
  EXPECT_EQ(23, s->ceilingFlat);
  EXPECT_EQ(2, s->light);
  EXPECT_FLOAT_EQ(-256, vntr_getvertex(1)->y) << "y changes sign";
  EXPECT_EQ(1, vntr_getactor(2)->inUse);
  EXPECT_EQ(0, vntr_getactor(3)->inUse);
  EXPECT_EQ(0, vntr_getactor(0)->type) << "the first thing is the viewer's type";
  EXPECT_EQ(3, vntr_getactor(1)->type);
  EXPECT_FLOAT_EQ(11, vntr_getactor(1)->x);
  EXPECT_FLOAT_EQ(-20, vntr_getactor(1)->y);
  EXPECT_EQ(0, vntr_getactor(1)->sector);
  EXPECT_FLOAT_EQ(8 + 64, vntr_getactor(1)->top) << "placed on its sector's floor";
  LineRecord* l = s->firstLine;
  ASSERT_NE(nullptr, l);
  EXPECT_EQ(0x201u, l->flags);
  EXPECT_EQ(5, l->middleTexture);
  EXPECT_EQ(1, vntr_findsector(100, -100) + 1);

  ASSERT_EQ(0, vntr_importwad("two.wad", "map01"));
  EXPECT_FLOAT_EQ(100, vntr_getsector(0)->ceilingHeight);
  EXPECT_EQ(0, vntr_getactor(1)->inUse);
  EXPECT_EQ(-1, vntr_importwad("two.wad", "MAP0")) << "a prefix is not a level name";
  EXPECT_EQ(-1, vntr_importwad("two.wad", "MAP051"));
  EXPECT_FLOAT_EQ(100, vntr_getsector(0)->ceilingHeight) << "a failed import keeps the level";
  EXPECT_EQ(-1, vntr_importwad("none.wad", "MAP01"));
}

TEST_F(EngineTest, IwadPwadAndLevelsWithoutThings) {
  Start();
  WriteFile("i.wad", Wad(Level("E1M1", 128, 0, 100, 0), "IWAD"));
  ASSERT_EQ(0, vntr_importwad("i.wad", "E1M1"));
  EXPECT_EQ(0, vntr_getactor(0)->inUse) << "no things, no actors";
  EXPECT_NE(nullptr, vntr_getsector(0));
  WriteFile("x.wad", "JUNK" + std::string(20, '\0'));
  EXPECT_EQ(-1, vntr_importwad("x.wad", "E1M1"));
}

TEST_F(EngineTest, DamagedLevelFilesAreRefused) {
  Start();
  WriteFile("good.wad", Wad(Level("MAP02", 64, 0, 77, 1)));
  ASSERT_EQ(0, vntr_importwad("good.wad", "MAP02"));
  struct Case {
    const char* name;
    std::string wad;
  } cases[] = {
      {"line names a missing vertex", Wad(Level("MAP03", 64, 0, 90, 1, 40))},
      {"side names a missing sector", Wad(Level("MAP03", 64, 0, 90, 1, -1, 5))},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  {
    std::string w = Wad(Level("MAP03", 64, 0, 90, 1));
    std::string dirPast = w;
    dirPast.replace(8, 4, Le32(static_cast<int>(w.size())));
    all.push_back({"directory past the end", dirPast});
    std::string count = w;
    count.replace(4, 4, Le32(1 << 28));
    all.push_back({"entry count past the end", count});
    std::string lumpPast = w;
    const int dir = static_cast<int>(w.size()) - 7 * 16;
    lumpPast.replace(dir + 16 * 6 + 4, 4, Le32(1 << 30));  // SECTORS size
    all.push_back({"lump past the end", lumpPast});
  }
  {
    // More vertices than the engine holds.
    std::vector<Lump> l = Level("MAP03", 64, 0, 90, 1);
    l[4].data += std::string(4 * 5000, '\0');
    all.push_back({"too many vertices", Wad(l)});
  }
  for (const auto& c : all) {
    SCOPED_TRACE(c.name);
    WriteFile("bad.wad", c.wad);
    const int r = vntr_importwad("bad.wad", "MAP03");
    EXPECT_TRUE(r == -1 || r == -2) << r;
    EXPECT_FLOAT_EQ(77, vntr_getsector(0)->ceilingHeight) << "the current level is kept";
  }
  EXPECT_NE(std::string::npos, DebugLog().find("refused"));
}

namespace {

class FreedoomTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (const char* wad : {"freedoom1.wad", "freedoom2.wad"})
      ASSERT_TRUE(testing_support::DataInstalled((FreedoomDir() / wad).string(), "scripts/setup.d/freedoom.sh"));
  }
  std::string Wad(const char* name) const { return (FreedoomDir() / name).string(); }
  // Number of VERTEXES records of `level` in the file, read independently of the engine.
  int VertexCount(const std::string& path, const std::string& level) {
    const std::string d = ReadFile(path);
    auto u32 = [&](size_t p) {
      return static_cast<uint32_t>(static_cast<uint8_t>(d[p]) | (static_cast<uint8_t>(d[p + 1]) << 8) |
                                   (static_cast<uint8_t>(d[p + 2]) << 16) |
                                   (static_cast<uint32_t>(static_cast<uint8_t>(d[p + 3])) << 24));
    };
    const uint32_t n = u32(4), dir = u32(8);
    bool inLevel = false;
    for (uint32_t i = 0; i < n; ++i) {
      const std::string name = std::string(d.c_str() + dir + i * 16 + 8, strnlen(d.c_str() + dir + i * 16 + 8, 8));
      if (name == level) inLevel = true;
      if (inLevel && name == "VERTEXES") return static_cast<int>(u32(dir + i * 16 + 4) / 4);
    }
    return -1;
  }
  int CountVertices() {
    int n = 0;
    while (n < 4096 && vntr_getvertex(n)->storedX != -999999.0f) ++n;
    return n;
  }
  // Recolours what the host supplied with the test palette's solid colours and hides the
  // things, so that every pixel tells what drew it.
  void ProbeColours() {
    vntr_assignpalette(palette_.data());
    vntr_normalshade(0, 0, 0, 1 << 30);
    vntr_alternateshade(0, 0, 0, 1 << 30);
    SolidFlat(22, kGreen);
    SolidFlat(23, kBlue);
    SolidTexture(5, 5, 64, 128, kRed);
    SolidTexture(7, 7, 64, 128, kYellow);
    SolidTexture(255, 255, 256, 128, kCyan);
    for (int i = 1; i < 1024; ++i) vntr_getactor(i)->flags |= 0x2000;
  }
  void SavePng(const std::string& name, const uint8_t* palette) {
    const std::filesystem::path out = std::filesystem::path(testing_support::TestOutputDir("engine3d-frames"));
    std::filesystem::create_directories(out);
    ASSERT_TRUE(vantorview::WritePng((out / name).c_str(), width_, height_, frame_.data(), palette));
  }
  void CheckLevel(const char* wadName, const char* level) {
    Start(320, 200);
    vantorview::LevelSetup setup;
    std::string error;
    ASSERT_TRUE(vantorview::LoadLevel(Wad(wadName).c_str(), level, setup, error)) << error;
    EXPECT_EQ(VertexCount(Wad(wadName), level), CountVertices()) << "the level asked for";
    EXPECT_GT(setup.skySectors, 0);
    ActorRecord* viewer = vntr_getactor(0);
    ASSERT_EQ(1, viewer->inUse);
    ASSERT_GE(viewer->sector, 0);
    // Real pictures, for people: the three render modes.
    vntr_mapzoomlevel(2);
    for (int mode = 0; mode < 3; ++mode) {
      Fill(kUnpainted);
      vntr_render(mode, 0);
      SavePng(std::string(level) + "-mode" + std::to_string(mode) + ".png", setup.palette);
    }
    // Probes: each part of the view in its place, at eight headings.
    ProbeColours();
    bool sawSky = false;
    int floorSeen = 0;
    for (int turn = 0; turn < 8; ++turn) {
      SCOPED_TRACE("heading " + std::to_string(viewer->angle));
      Fill(kUnpainted);
      vntr_render(0, 0);
      std::map<int, int> counts;
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
          const int c = Pixel(x, y);
          ++counts[c];
          if (c == kGreen) {
            ASSERT_GE(y, 100) << "floor above the horizon at " << x << "," << y;
          } else if (c == kBlue || c == kCyan) {
            ASSERT_LT(y, 100) << "ceiling or sky below the horizon at " << x << "," << y;
          }
        }
      if (counts[kUnpainted]) SavePng(std::string(level) + "-hole" + std::to_string(turn) + ".png", palette_.data());
      EXPECT_EQ(0, counts[kUnpainted]) << "every pixel is drawn";
      EXPECT_GT(counts[kRed] + counts[kYellow], width_ * 4) << "walls";
      floorSeen += counts[kGreen];
      for (const auto& [colour, n] : counts) {
        if (n == 0) continue;
        EXPECT_TRUE(colour == kBlack || colour == kRed || colour == kYellow || colour == kGreen ||
                    colour == kBlue || colour == kCyan)
            << "colour " << colour << " x " << n;
      }
      sawSky = sawSky || counts[kCyan] > 0;
      if (turn == 0) SavePng(std::string(level) + "-probe.png", palette_.data());
      vntr_spinactor(0, 128);
    }
    EXPECT_GT(floorSeen, width_ * 20) << "floor";
    // From inside a sky sector, looking away from one of its walls, the sky shows above.
    for (int sec = 0; sec < 1024 && !sawSky; ++sec) {
      const SectorRecord* s = vntr_getsector(sec);
      if (!s || s->ceilingFlat != 255 || !s->firstLine) continue;
      const LineRecord* l = s->firstLine;
      const float px = (l->x1 + l->x2) / 2 - l->uy * 24, py = (l->y1 + l->y2) / 2 + l->ux * 24;
      if (vntr_findsector(px, py) != sec) continue;
      vntr_updateactorinfo(0, px, py, 0, vntr_getangle(-l->uy, l->ux), 0, 0);
      Fill(kUnpainted);
      vntr_render(0, 0);
      for (int y = 0; y < 100; ++y)
        for (int x = 0; x < width_; ++x) sawSky = sawSky || Pixel(x, y) == kCyan;
      if (sawSky) SavePng(std::string(level) + "-sky-probe.png", palette_.data());
    }
    EXPECT_TRUE(sawSky) << "sky sectors seen";
    // Automap: only map colours on black, the arrow at the centre, every drawn end point of
    // a line within the view in a line colour.
    vntr_mapzoomlevel(3);
    vntr_mapcolors(14, 11, 15);
    Fill(kUnpainted);
    vntr_render(1, 0);
    std::set<int> colours;
    for (uint8_t b : frame_) colours.insert(b);
    EXPECT_EQ((std::set<int>{0, 11, 14, 15}), colours);
    EXPECT_EQ(15, Pixel(160, 100));
    const int ox = static_cast<int>(viewer->x) - (160 << 3), oy = static_cast<int>(viewer->y) - (100 << 3);
    int checked = 0;
    for (int s = 0; s < 1024; ++s) {
      const SectorRecord* sec = vntr_getsector(s);
      if (!sec) continue;
      for (const LineRecord* l = sec->firstLine; l; l = l->next) {
        const int sx = (static_cast<int>(l->x1) - ox) >> 3, sy = (static_cast<int>(l->y1) - oy) >> 3;
        if (sx < 0 || sx >= width_ || sy < 0 || sy >= height_) continue;
        const int c = Pixel(sx, sy);
        ASSERT_TRUE(c == 11 || c == 14 || c == 15) << sx << "," << sy;
        ++checked;
      }
    }
    EXPECT_GT(checked, 50);
  }
};

}  // namespace

TEST_F(FreedoomTest, EpisodeLevelImportsRendersAndProbes) { CheckLevel("freedoom1.wad", "E1M1"); }

TEST_F(FreedoomTest, MapLevelImportsRendersAndProbes) { CheckLevel("freedoom2.wad", "MAP01"); }

TEST_F(FreedoomTest, LevelsBeyondTheTablesAreRefused) {
  Start();
  ASSERT_EQ(0, vntr_importwad(Wad("freedoom2.wad").c_str(), "MAP07"));
  const float ceiling = vntr_getsector(0)->ceilingHeight;
  // E1M5 has 6,350 vertices, MAP12 1,692 sectors: more than the engine holds.
  EXPECT_EQ(-2, vntr_importwad(Wad("freedoom1.wad").c_str(), "E1M5"));
  EXPECT_EQ(-2, vntr_importwad(Wad("freedoom2.wad").c_str(), "MAP12"));
  EXPECT_FLOAT_EQ(ceiling, vntr_getsector(0)->ceilingHeight);
  EXPECT_NE(std::string::npos, DebugLog().find("vertices exceed the engine's 4096"));
}

TEST_F(FreedoomTest, VantorviewWritesAPng) {
  const std::string exe = std::string(TEST_BINARY_DIR) + "/vantorview";
  int rc = 0;
  const std::string out = RunCommand(exe + " " + Wad("freedoom2.wad") + " MAP01 --size 160x100 --mode 2 --png v.png", &rc);
  ASSERT_EQ(0, rc) << out;
  const std::string png = ReadFile("v.png");
  ASSERT_GT(png.size(), 100u);
  EXPECT_EQ("\x89PNG", png.substr(0, 4));
  EXPECT_NE(std::string::npos, out.find("wrote v.png (160x100, mode 2)"));
  RunCommand(exe + " " + Wad("freedoom2.wad") + " MAP99 --png w.png 2>&1", &rc);
  EXPECT_NE(0, rc);
}

// What a user may name as the level file besides a level file: each is refused at once with
// the reason, without reading more than its header (gigabytes of zeros are no level file)
// and without waiting on a pipe that nobody writes to.
TEST_F(EngineTest, VantorviewRefusesWhatIsNoLevelFileAtOnce) {
  const std::string exe = std::string(TEST_BINARY_DIR) + "/vantorview";
  RunCommand("mkfifo pipe && mkdir folder && truncate -s 4G zeros.wad");
  std::string dirPast = Wad(Level("E1M1", 64, 0, 90, 1));
  dirPast.replace(8, 4, Le32(static_cast<int>(dirPast.size())));
  WriteFile("dir-past.wad", dirPast);
  const struct {
    const char* file;
    const char* why;
  } cases[] = {
      {"pipe", "not a regular file"},
      {"folder", "not a regular file"},
      {"zeros.wad", "not a level file"},
      {"dir-past.wad", "its directory lies outside the file"},
      {"missing.wad", "No such file or directory"},
  };
  // An address space limit stands for a machine without room for the whole 4 GB file (not
  // under the address sanitizer, which reserves terabytes of address space for itself).
#if defined(__SANITIZE_ADDRESS__)
  const std::string kRoomLimit;
#else
  const std::string kRoomLimit = "ulimit -v 1048576; ";
#endif
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    int rc = 0;
    const std::string out = RunCommand(kRoomLimit + exe + " " + c.file + " E1M1 --png x.png 2>&1", &rc);
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << out;
    EXPECT_NE(std::string::npos, out.find(std::string("cannot read ") + c.file + ": " + c.why)) << out;
  }
}

// Arguments that are no numbers, or numbers no move can take, are refused with the usage
// before the level file is read; a distance longer than the level still ends.
TEST_F(EngineTest, VantorviewRefusesArgumentsThatAreNoNumbers) {
  const std::string exe = std::string(TEST_BINARY_DIR) + "/vantorview";
  WriteFile("one.wad", Wad(Level("E1M1", 64, 0, 90, 1)));
  const struct {
    const char* arguments;
    int exit;
  } cases[] = {
      {"--turn abc", 2}, {"--mode 1z", 2}, {"--forward x", 2}, {"--forward 1e400", 2},
      {"--forward inf", 2}, {"--forward nan", 2}, {"--turn 99999999999", 2}, {"--forward 1e30", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    int rc = 0;
    const std::string out = RunCommand(exe + " one.wad E1M1 " + c.arguments + " --png x.png 2>&1", &rc);
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == c.exit) << out;
    EXPECT_EQ(c.exit == 2, out.find("usage: vantorview") != std::string::npos) << out;
  }
}

// Freedoom's E1M1 with TEXTURE1's directory entry pointing 0x80 bytes off: the lump read
// there holds a texture offset near 2^32, which once passed "off + 22 > size" by wrapping
// and sent the name compare far outside the file. The level still loads.
TEST_F(FreedoomTest, TextureDirectoryOffsetMovedStillLoads) {
  std::string wad = ReadFile(Wad("freedoom1.wad"));
  auto u32 = [&](size_t p) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(wad[p + k]);
    return v;
  };
  const uint32_t n = u32(4), dir = u32(8);
  size_t entry = 0;
  for (uint32_t i = 0; i < n && !entry; ++i)
    if (wad.compare(dir + i * 16 + 8, 8, std::string("TEXTURE1", 8)) == 0) entry = dir + i * 16;
  ASSERT_NE(0u, entry);
  wad[entry] = static_cast<char>(static_cast<uint8_t>(wad[entry]) + 0x80);
  WriteFile("moved.wad", wad);
  Start(320, 200);
  vantorview::LevelSetup setup;
  std::string error;
  EXPECT_TRUE(vantorview::LoadLevel("moved.wad", "E1M1", setup, error)) << error;
}

// Small hand-made level files whose TEXTURE1 and pictures carry offsets and sizes at the
// edges of their fields: each loads without reading outside its lump (and without asking
// for a gigabyte), and a texture that does not fit is simply not installed.
TEST_F(EngineTest, TextureAndPictureOffsetsCannotWrap) {
  Start(64, 40);
  // One texture record: name, flags, width, height, column directory, patch count, patches.
  auto texture = [](const std::string& name, int w, int h, int patchCount, const std::string& patches) {
    std::string n = name;
    n.resize(8, '\0');
    return n + Le32(0) + Le16(w) + Le16(h) + Le32(0) + Le16(patchCount) + patches;
  };
  auto textures = [](const std::vector<uint32_t>& offsets, const std::string& records) {
    std::string t = Le32(static_cast<int>(offsets.size()));
    for (uint32_t o : offsets) t += Le32(static_cast<int>(o));
    return t + records;
  };
  const std::string patch = Le16(0) + Le16(0) + Le16(0) + Le16(1) + Le16(0);  // PNAMES entry 0
  const std::string pnames = Le32(1) + std::string("PATCH1\0\0", 8);
  // A 1x1 picture whose column starts at the offset given.
  auto picture = [](uint32_t column) { return Le16(1) + Le16(1) + Le32(0) + Le32(static_cast<int>(column)) + "\x00\x01\x00\x07\x00\xFF"; };
  const std::string good = texture("WALL", 64, 64, 1, patch);
  struct Case {
    const char* what;
    std::string texture1, patch1;
    bool wall;
  } cases[] = {
      {"a sound texture", textures({8}, good), picture(16), true},
      {"offset near 2^32", textures({0xFFFFFFF0u, 12}, good), picture(16), true},
      {"offset at the lump's end", textures({8 + static_cast<uint32_t>(good.size())}, good), picture(16), false},
      {"negative patch count", textures({8}, texture("WALL", 64, 64, -1, patch)), picture(16), false},
      {"patches past the lump", textures({8}, texture("WALL", 64, 64, 30000, patch)), picture(16), false},
      {"32767 x 32767 pixels", textures({8}, texture("WALL", 32767, 32767, 1, patch)), picture(16), false},
      {"picture column near 2^32", textures({8}, good), picture(0xFFFFFFFEu), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Lump> lumps = Level("E1M1", 128, 0, 100, 1);
    lumps[3].data.replace(20, 8, std::string("WALL\0\0\0\0", 8));  // the one side's middle texture
    lumps.push_back({"TEXTURE1", c.texture1});
    lumps.push_back({"PNAMES", pnames});
    lumps.push_back({"PATCH1", c.patch1});
    WriteFile("edges.wad", Wad(lumps));
    vantorview::LevelSetup setup;
    std::string error;
    ASSERT_TRUE(vantorview::LoadLevel("edges.wad", "E1M1", setup, error)) << error;
    EXPECT_EQ(c.wall ? "WALL" : "", setup.wallTexture);
  }
}
