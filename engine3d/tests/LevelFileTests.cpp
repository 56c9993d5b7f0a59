// The saved-level file and the image lists meta.bin and flats.asc: what they build, and
// damaged files refused with the current level kept.
#include "EngineFixture.h"

#include <cstring>
#include <random>

using namespace enginetest;

namespace {

// Grows a little-endian byte string piece by piece, so the order of the calls is the layout of the
// file. I32(3) appends 03 00 00 00.
struct Bytes {
  std::string s;
  void I32(int v) {
    for (int k = 0; k < 4; ++k) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
  }
  void I16(int v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  }
  void Zeros(size_t n) { s.append(n, '\0'); }
  // Appends `size` bytes that are zero except for the listed (offset, value) pairs, each stored as
  // four little-endian bytes. Offsets are not checked, so each must be at most size - 4; {44, 3}
  // puts 03 00 00 00 at bytes 44 to 47.
  void Record(size_t size, std::initializer_list<std::pair<int, int>> fields) {
    std::string r(size, '\0');
    for (auto [offset, value] : fields)
      for (int k = 0; k < 4; ++k) r[offset + k] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * k)) & 0xFF);
    s += r;
  }
};

// The defaults give a level that loads. The damage cases fill this struct by position, so the
// order of the fields matters.
struct LevelSpec {
  int vertexCount = 8;
  int sectorSlot2 = 2;
  int lineVertex = 1;
  int actorType = 0;
};

// Two rooms: slot 0 (0,0)-(128,128) and slot `sectorSlot2` (128,0)-(256,128), slot 1 left
// out; a two-sided line between them; one actor.
std::string SavedLevel(const LevelSpec& spec = {}) {
  Bytes b;
  b.Zeros(16052);
  b.I32(spec.vertexCount);
  // Three sector slots (0 to 2), though only two sector records follow. The next two counts are
  // one actor and eight lines, matching the records written below.
  b.I32(3);
  b.I32(1);
  b.I32(8);
  b.I32(0);  // separator
  // slot, floor flat, ceiling flat, floor, ceiling, floor offset, flags, scrolls, light
  b.Record(92, {{0, 0}, {4, 9}, {8, 255}, {12, 0}, {16, 128}, {44, 3}, {68, 40}});
  b.Record(92, {{0, spec.sectorSlot2}, {4, 5}, {8, 0}, {12, 128}, {16, 64}, {68, 5}});
  b.s += "VERT";
  // Vertices 6 and 7 repeat (0,0) on purpose, so that the loader reports duplicates of vertex 0.
  const int xy[8][2] = {{0, 0}, {128, 0}, {128, 128}, {0, 128}, {256, 0}, {256, 128}, {0, 0}, {0, 0}};
  // The coordinates repeat after eight, so a count of 5000 comes with 5000 real records and the
  // file is refused for its count, not for being short.
  for (int i = 0; i < spec.vertexCount; ++i) b.Record(32, {{0, xy[i % 8][0]}, {4, xy[i % 8][1]}});
  b.I32(0);
  // vertex 1, vertex 2, front, back, middle, flags, special, A-D, alternate, upper, lower
  auto line = [&](int v1, int v2, int front, int back, int flags) {
    // The lower texture is left 0 while the middle is 3 and the upper is 4; the mirror check
    // relies on this.
    b.Record(128, {{0, v1}, {4, v2}, {24, front}, {28, back}, {32, 3}, {36, flags}, {76, 4}});
  };
  line(0, spec.lineVertex, 0, 0, 1);
  // The only line with different front and back sectors. It is written from sector 0's side only,
  // so the loader has to make the side in the second room.
  line(1, 2, 0, spec.sectorSlot2, 0);
  line(2, 3, 0, 0, 1);
  line(3, 0, 0, 0, 1);
  line(1, 4, spec.sectorSlot2, spec.sectorSlot2, 1);
  line(4, 5, spec.sectorSlot2, spec.sectorSlot2, 1);
  line(5, 2, spec.sectorSlot2, spec.sectorSlot2, 1);
  line(0, 0, 0, 0, 1);
  b.I32(0);
  b.Record(132, {{0, 0x4000}, {4, 64}, {8, 64}, {16, 100}, {20, spec.actorType}, {52, 7}, {56, 8}});
  return b.s;
}

}  // namespace

TEST_F(EngineTest, SavedLevelBuildsTheWorld) {
  Start();
  // Flat 5 has to exist before the load, or the second room's floor could not show that a present
  // flat is kept. Flat 9, used by sector 0, is not added here.
  SolidFlat(5, kGreen);
  WriteFile("level.sav", SavedLevel());
  ASSERT_EQ(1, vntr_loadlevel("level.sav"));
  SectorRecord* s0 = vntr_getsector(0);
  SectorRecord* s1 = vntr_getsector(1);
  SectorRecord* s2 = vntr_getsector(2);
  ASSERT_TRUE(s0 && s1 && s2);
  EXPECT_EQ(31, s0->light) << "light above 31 becomes 31";
  EXPECT_EQ(1, s0->floorFlat) << "a flat slot without a flat becomes flat 1";
  EXPECT_EQ(255, s0->ceilingFlat) << "sky stays sky";
  EXPECT_EQ(5, s2->floorFlat) << "a present flat is kept";
  // The record has floor 128 and ceiling 64, so the floor becomes 64 - 64 = 0.
  EXPECT_FLOAT_EQ(0, s2->floorHeight) << "floor above ceiling: ceiling - 64";
  EXPECT_FLOAT_EQ(64, s2->ceilingHeight);
  EXPECT_FLOAT_EQ(s2->ceilingHeight, s1->ceilingHeight) << "slot 1 copies the last record";
  EXPECT_EQ(5, s1->light);
  // The two-sided line got its mirror in sector 2.
  int mirrors = 0;
  // Flag 0x8000 picks out sides made by the loader; the three lines saved for this room carry
  // flags 1 and are passed over.
  for (LineRecord* l = s2->firstLine; l; l = l->next)
    if (l->flags & 0x8000) {
      ++mirrors;
      EXPECT_EQ(0, l->backSector);
      EXPECT_EQ(4, l->upperTexture);
      EXPECT_EQ(3, l->lowerTexture) << "lower 0 takes the middle texture";
    }
  EXPECT_EQ(1, mirrors);
  ActorRecord* a = vntr_getactor(0);
  EXPECT_EQ(1, a->inUse);
  EXPECT_EQ(100, a->angle);
  EXPECT_EQ(7, a->hostWord4);
  EXPECT_EQ(0, a->hostWord2);
  EXPECT_EQ(0, vntr_findsector(64, 64));
  // Sector 0 scrolls its floor by 3 texels a frame.
  vntr_render(0, 0);
  vntr_render(0, 0);
  // Two frames at 3 texels each. Sector 2 has no scroll value in its record and stays at 0.
  EXPECT_EQ(6, s0->floorOffsetU);
  EXPECT_EQ(0, s2->floorOffsetU);
  const std::string log = DebugLog();
  EXPECT_NE(std::string::npos, log.find("Opening File level.sav\nCleaning Sectors\n"));
  EXPECT_NE(std::string::npos, log.find("Resetting line angles\nResetting Heights\nChecking Sectors...\n"));
  EXPECT_NE(std::string::npos, log.find("Vertex 6 is a duplicate of vertex 0!\n"));
  EXPECT_NE(std::string::npos, log.find("Vertex 0 is a duplicate of vertex 6!\n"));
  EXPECT_NE(std::string::npos, log.find("Flat   1 loaded"));
  EXPECT_NE(std::string::npos, log.find("Texture   3 loaded"));
}

TEST_F(EngineTest, DamagedSavedLevelsAreRefusedAndKeepTheLevel) {
  Start();
  struct Case {
    const char* name;
    LevelSpec spec;
  } cases[] = {{"vertex count past the table", {5000, 2, 1, 0}},
               {"sector slot past the table", {8, 2000, 1, 0}},
               {"line vertex past the list", {8, 2, 99, 0}},
               {"actor type past the table", {8, 2, 1, 40}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vntr_initlevel();
    nextVertex_ = 0;
    // Slot 7 is one the saved file does not fill, so finding it after the refusal shows that the
    // old level is still there.
    Room(7, 0, 0, 64, 64, 0, 64, 0, 0, 0);
    WriteFile("bad.sav", SavedLevel(c.spec));
    EXPECT_EQ(-2, vntr_loadlevel("bad.sav"));
    EXPECT_NE(nullptr, vntr_getsector(7)) << "the current level is kept";
    EXPECT_NE(std::string::npos, DebugLog().find("Saved level refused"));
  }
  // Short files: result 0.
  const std::string good = SavedLevel();
  // The cuts fall in the leading block, after the first two counts, inside the last line record
  // and one byte before the end of the actor record.
  for (size_t n : {size_t(100), size_t(16060), good.size() - 200, good.size() - 1}) {
    WriteFile("short.sav", good.substr(0, n));
    EXPECT_EQ(0, vntr_loadlevel("short.sav")) << n;
  }
  // Random damage never crashes (AddressSanitizer watches the reads and writes).
  std::mt19937 rng(3);
  for (int i = 0; i < 300; ++i) {
    std::string bad = good;
    // Damage starts after the 16052 leading zero bytes, so it hits the counts and records. The
    // fixed seed repeats the same files on every run.
    for (int k = 0; k < 4; ++k) bad[16052 + rng() % (bad.size() - 16052)] = static_cast<char>(rng());
    WriteFile("fuzz.sav", bad);
    const int r = vntr_loadlevel("fuzz.sav");
    EXPECT_TRUE(r == 1 || r == 0 || r == -2);
    // Draws whichever level is current after the call, since damaged values that were accepted
    // might only do harm when used.
    vntr_render(2, 0);
  }
}

namespace {

// A one-colour, uncompressed "PBM " picture. Sizes are big-endian, unlike those in the level file.
std::string Ilbm(int w, int h, uint8_t colour) {
  auto be16 = [](int v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; };
  auto chunk = [](const char* id, const std::string& d) {
    const uint32_t n = static_cast<uint32_t>(d.size());
    std::string s(id, 4);
    for (int k = 3; k >= 0; --k) s += static_cast<char>(n >> (8 * k));
    s += d;
    // The pad byte keeps chunks at even offsets. It is not counted in the chunk's own size but
    // does count in the FORM size.
    if (n & 1) s += '\0';
    return s;
  };
  std::string bmhd = be16(w) + be16(h) + std::string(16, '\0');
  std::string form = "PBM " + chunk("BMHD", bmhd) + chunk("CMAP", std::string(768, '\x40')) +
                     chunk("BODY", std::string(static_cast<size_t>((w + 1) & ~1) * h, static_cast<char>(colour)));
  const uint32_t n = static_cast<uint32_t>(form.size());
  std::string s = "FORM";
  for (int k = 3; k >= 0; --k) s += static_cast<char>(n >> (8 * k));
  return s + form;
}

}  // namespace

TEST_F(EngineTest, ImageListsFillBitmapsTexturesAndFlats) {
  Start();
  WriteFile("wall.lbm", Ilbm(64, 64, kRed));
  WriteFile("b20.lbm", Ilbm(8, 8, kYellow));
  WriteFile("f16.lbm", Ilbm(16, 16, kBlue));
  WriteFile("f64.lbm", Ilbm(64, 32, kGreen));
  Bytes meta;
  // The list opens with 256 names of 16 bytes, so the name for bitmap slot 3 starts at byte 48.
  std::string names(256 * 16, '\0');
  std::memcpy(&names[3 * 16], "wall.lbm", 8);
  std::memcpy(&names[4 * 16], "x", 1);  // too short: slot left as it was
  std::memcpy(&names[5 * 16], "missing.lbm", 11);
  std::memcpy(&names[20 * 16], "b20.lbm", 7);
  meta.s = names;
  meta.I32(2);
  // Slots out of order show that a texture goes to the slot in its record, not to its position in
  // the list.
  for (int slot : {6, 1}) {
    meta.I16(64);
    meta.I16(64);
    meta.I16(1);
    meta.I16(slot);
    // Braces make four zero bytes; the literal "\0\0\0\0" would give an empty string and shift the
    // fields after it.
    meta.s += std::string{0, 0, 0, 0};
    meta.I16(3);
    meta.Zeros(4);
  }
  WriteFile("meta.bin", meta.s);
  WriteFile("flats.asc", "12-f16.lbm\n13,7 f64.lbm\n99 f16.lbm\nno number here\n\n");
  std::vector<uint8_t> px(4, 9);
  // Fills slot 4 beforehand, so that its width of 2 can show the too-short name left it alone.
  vntr_addbitmap(4, 2, 2, 2, 1, px.data(), "keep");
  // The refused line gives -2, yet the entries before it stay loaded, as the checks below show.
  EXPECT_EQ(-2, vntr_autoload("ignored")) << "flat 99 is refused";
  EXPECT_EQ(64, vntr_getbitmapwidth(3));
  EXPECT_EQ(kRed, vntr_getbitmap(3)[0]);
  EXPECT_EQ(2, vntr_getbitmapwidth(4));
  EXPECT_NE(std::string::npos, DebugLog().find("Unable to load bitmap missing.lbm\n"));
  const TextureRecord* t6 = vntr_getmetatexture(6);
  ASSERT_NE(nullptr, t6);
  EXPECT_EQ(1, t6->patchCount);
  const TextureRecord* t1 = vntr_getmetatexture(1);
  ASSERT_NE(nullptr, t1);
  ASSERT_EQ(2, t1->patchCount) << "texture 1 always gets bitmap 20 at (16,16)";
  EXPECT_EQ(20, t1->patches[1]->bitmap) << "the added patch records its bitmap";
  EXPECT_EQ(0, t1->patches[0]->bitmap) << "patches from the list do not";
  EXPECT_EQ(16, t1->patches[1]->column);
  const uint8_t* composite = vntr_gettexture(1);
  ASSERT_NE(nullptr, composite);
  // Bitmap 20 is 8 by 8 at (16,16), so this is its first texel; one row of 64 earlier the wall
  // still shows.
  EXPECT_EQ(kYellow, composite[16 * 64 + 16]);
  EXPECT_EQ(kRed, composite[15 * 64 + 16]);
  EXPECT_EQ(16, vntr_getflatwidth(12));
  // For width 16, 15 * 0x0101 = 0x0F0F, so all the masked bits are set.
  EXPECT_EQ(0x0F0Fu, 0x0F0Fu & static_cast<unsigned>(vntr_getflatwidth(12) - 1) * 0x0101u);
  // Flat rows lie 256 bytes apart whatever the flat's width; this is the last texel of the 16 by
  // 16 flat.
  EXPECT_EQ(kBlue, vntr_getflat(12)[15 * 256 + 15]);
  EXPECT_EQ(64, vntr_getflatwidth(13));
  EXPECT_EQ(kGreen, vntr_getflat(13)[31 * 256]);
  EXPECT_NE(std::string::npos, DebugLog().find("flat slot 99 outside 0 to 63"));
}

TEST_F(EngineTest, DamagedImageListsAreRefused) {
  Start();
  // With an empty flats.asc, a result of -2 can only come from meta.bin.
  WriteFile("flats.asc", "");
  struct Case {
    const char* name;
    int count, slot, patches;
  } cases[] = {{"texture count past the table", 100000, 1, 1},
               {"texture slot past the table", 1, 700, 1},
               {"patch count past the record", 1, 6, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes meta;
    meta.Zeros(256 * 16);
    meta.I32(c.count);
    meta.I16(64);
    meta.I16(64);
    meta.I16(c.patches);
    meta.I16(c.slot);
    // The ten bytes of a single patch, so a count of 500 also claims far more than the file holds.
    meta.Zeros(10);
    WriteFile("meta.bin", meta.s);
    EXPECT_EQ(-2, vntr_autoload("."));
    EXPECT_NE(std::string::npos, DebugLog().find("meta.bin refused"));
  }
  // 100 bytes end inside the 4096-byte name table, before any texture count.
  WriteFile("meta.bin", std::string(100, 'x'));
  EXPECT_EQ(-2, vntr_autoload("."));
  // Long lines in flats.asc are cut, never overflow the line buffer.
  WriteFile("flats.asc", std::string(5000, '7') + " f.lbm\n3 " + std::string(400, 'n') + "\n");
  // The result is not checked; the call only has to return without a stray write.
  vntr_autoload(".");
}
