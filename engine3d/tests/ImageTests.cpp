// GIF and ILBM decoders against netpbm's encoders and decoders, the exact rules on small
// hand-made files, and damaged files refused without reading or writing out of bounds.
#include "EngineFixture.h"
#include "Image.h"

#include <cstring>
#include <random>

using namespace enginetest;
using vntr::FreeImage;
using vntr::ImageBuffer;
using vntr::LoadImageFile;

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// A P6 image whose pixel (x, y) has colour number f(x, y) in `colours`.
std::string MakePpm(int w, int h, const std::vector<Rgb>& colours, int (*f)(int, int)) {
  std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = colours[f(x, y) % colours.size()];
      s += static_cast<char>(c.r);
      s += static_cast<char>(c.g);
      s += static_cast<char>(c.b);
    }
  return s;
}

// Pixels of a P6 file (header without comments).
std::vector<Rgb> ReadPpm(const std::string& data, int& w, int& h) {
  std::vector<Rgb> out;
  int maxval = 0, consumed = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &consumed) != 3) return out;
  size_t p = static_cast<size_t>(consumed) + 1;
  for (int i = 0; i < w * h && p + 2 < data.size() + 1; ++i, p += 3)
    out.push_back({static_cast<uint8_t>(data[p]), static_cast<uint8_t>(data[p + 1]),
                   static_cast<uint8_t>(data[p + 2])});
  return out;
}

std::vector<Rgb> Colours(int n) {
  std::vector<Rgb> c;
  for (int i = 0; i < n; ++i)
    c.push_back({static_cast<uint8_t>(i * 37 % 256), static_cast<uint8_t>(i * 91 % 256),
                 static_cast<uint8_t>(i * 53 % 256)});
  return c;
}

int Pattern(int x, int y) { return (x * 7 + y * 13 + (x * y) % 11) % 200; }
int Stripes(int x, int y) { return (x / 3 + y) % 16; }
int Plain(int, int) { return 3; }

std::string Chunk(const char* id, const std::string& data) {
  std::string s(id, 4);
  const uint32_t n = static_cast<uint32_t>(data.size());
  s += static_cast<char>(n >> 24);
  s += static_cast<char>(n >> 16);
  s += static_cast<char>(n >> 8);
  s += static_cast<char>(n);
  s += data;
  if (n & 1) s += '\0';
  return s;
}

std::string Be16(int v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; }

// An ILBM ("PBM ", one byte per pixel) with the given BMHD size and compression.
std::string MakeIlbm(int w, int h, int compression, const std::string& body, int cmapEntries = 256) {
  std::string bmhd = Be16(w) + Be16(h) + Be16(0) + Be16(0);
  bmhd += static_cast<char>(8);
  bmhd += static_cast<char>(0);
  bmhd += static_cast<char>(compression);
  bmhd += static_cast<char>(0);
  bmhd += Be16(0);
  bmhd += static_cast<char>(1);
  bmhd += static_cast<char>(1);
  bmhd += Be16(w) + Be16(h);
  std::string cmap;
  for (int i = 0; i < cmapEntries; ++i) {
    cmap += static_cast<char>(i);
    cmap += static_cast<char>(255 - i);
    cmap += static_cast<char>(i * 3);
  }
  std::string form = "PBM " + Chunk("BMHD", bmhd) + Chunk("CMAP", cmap) + Chunk("BODY", body);
  const uint32_t n = static_cast<uint32_t>(form.size());
  return "FORM" + std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                              static_cast<char>(n >> 8), static_cast<char>(n)} + form;
}

// ByteRun1 of one row: literal runs of up to 128 bytes and repeats where 3 or more agree.
std::string ByteRun1(const std::string& row) {
  std::string out;
  size_t i = 0;
  while (i < row.size()) {
    size_t j = i;
    while (j < row.size() && row[j] == row[i] && j - i < 128) ++j;
    if (j - i >= 3) {
      out += static_cast<char>(static_cast<int8_t>(1 - static_cast<int>(j - i)));
      out += row[i];
      i = j;
      continue;
    }
    size_t k = i;
    while (k < row.size() && k - i < 128 &&
           !(k + 2 < row.size() && row[k] == row[k + 1] && row[k] == row[k + 2]))
      ++k;
    out += static_cast<char>(k - i - 1);
    out.append(row, i, k - i);
    i = k;
  }
  return out;
}

struct Loaded {
  ImageBuffer* im;
  int status;
  explicit Loaded(const std::string& path) : status(0) { im = LoadImageFile(path.c_str(), &status); }
  ~Loaded() { FreeImage(im); }
};

}  // namespace

TEST_F(EngineTest, GifMatchesNetpbm) {
  struct Case {
    const char* name;
    int w, h, colours;
    int (*f)(int, int);
    bool interlace;
  } cases[] = {{"pattern", 37, 23, 200, Pattern, false},
               {"pattern-interlaced", 37, 23, 200, Pattern, true},
               {"stripes16", 64, 10, 16, Stripes, true},
               {"large-plain", 300, 200, 8, Plain, false},
               // One colour over 720,000 pixels: LZW strings longer than 1,024 bytes.
               {"huge-plain", 900, 800, 8, Plain, false},
               {"wide", 257, 3, 200, Pattern, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("in.ppm", MakePpm(c.w, c.h, Colours(c.colours), c.f));
    int rc = 0;
    RunCommand(std::string("pamtogif ") + (c.interlace ? "-interlace " : "") +
                   "in.ppm > IMAGE.GIF 2>/dev/null",
               &rc);
    ASSERT_EQ(0, rc) << "pamtogif (netpbm) is needed";
    RunCommand("giftopnm IMAGE.GIF > out.ppm 2>/dev/null");
    const std::string ppm = ReadFile("out.ppm");
    int w = 0, h = 0;
    const std::vector<Rgb> oracle = ReadPpm(ppm, w, h);
    ASSERT_EQ(c.w * c.h, static_cast<int>(oracle.size()));
    Loaded l("IMAGE.GIF");
    ASSERT_EQ(vntr::kGifOk, l.status);
    ASSERT_TRUE(l.im->loaded);
    ASSERT_EQ(c.w, l.im->width);
    ASSERT_EQ(c.h, l.im->height);
    ASSERT_NE(nullptr, l.im->palette);
    for (int i = 0; i < c.w * c.h; ++i) {
      const uint8_t index = l.im->pixels[i];
      ASSERT_EQ(oracle[i].r >> 2, l.im->palette[index * 3]) << "pixel " << i;
      ASSERT_EQ(oracle[i].g >> 2, l.im->palette[index * 3 + 1]) << "pixel " << i;
      ASSERT_EQ(oracle[i].b >> 2, l.im->palette[index * 3 + 2]) << "pixel " << i;
    }
    // The 6-byte header of the pixel buffer.
    EXPECT_EQ(c.w % 256, l.im->buffer[0]);
    EXPECT_EQ(c.w / 256, l.im->buffer[1]);
    EXPECT_EQ(8, l.im->buffer[4]);
  }
}

TEST_F(EngineTest, SixteenColourGifKeepsTheRestOfThePaletteZero) {
  WriteFile("in.ppm", MakePpm(16, 4, Colours(16), Stripes));
  RunCommand("pamtogif in.ppm > s.gif 2>/dev/null");
  Loaded l("s.gif");
  ASSERT_TRUE(l.im->loaded);
  const std::string raw = ReadFile("s.gif");
  const int entries = 1 << ((static_cast<uint8_t>(raw[10]) & 7) + 1);
  ASSERT_LE(entries, 16);
  for (int i = entries * 3; i < 768; ++i) ASSERT_EQ(0, l.im->palette[i]) << i;
}

TEST_F(EngineTest, GifRefusals) {
  WriteFile("in.ppm", MakePpm(20, 10, Colours(40), Pattern));
  RunCommand("pamtogif in.ppm > good.gif 2>/dev/null");
  const std::string good = ReadFile("good.gif");
  ASSERT_GT(good.size(), 30u);
  {
    std::string bad = good;
    bad[12] = 1;  // aspect byte
    WriteFile("aspect.gif", bad);
    Loaded l("aspect.gif");
    EXPECT_EQ(vntr::kGifUnsupported, l.status);
    EXPECT_FALSE(l.im->loaded);
  }
  {
    std::string bad = good;
    bad.replace(0, 6, "GIF88a");
    WriteFile("sig.gif", bad);
    EXPECT_EQ(vntr::kGifNotGif, Loaded("sig.gif").status);
  }
  EXPECT_EQ(vntr::kGifNotFound, Loaded("missing.gif").status);
  // LZW minimum code size outside 2..8 (the byte after the image descriptor).
  const size_t table = 3u << ((static_cast<uint8_t>(good[10]) & 7) + 1);
  size_t desc = 13 + table;
  while (good[desc] == '!') {  // skip extensions
    size_t p = desc + 2;
    while (good[p]) p += static_cast<uint8_t>(good[p]) + 1;
    desc = p + 1;
  }
  ASSERT_EQ(',', good[desc]);
  for (int size : {0, 1, 9, 12, 255}) {
    std::string bad = good;
    bad[desc + 10] = static_cast<char>(size);
    WriteFile("code.gif", bad);
    Loaded l("code.gif");
    EXPECT_EQ(vntr::kGifUnsupported, l.status) << size;
    EXPECT_FALSE(l.im->loaded);
  }
  // A code beyond the next free code: with code size 2 the codes are 3 bits; clear (4),
  // colour 1, then 7 while the next free code is 6.
  std::string hand = std::string("GIF89a") + std::string("\x02\x00\x02\x00\x80\x00\x00", 7);
  hand += std::string(6, '\0');  // two-entry colour table
  hand += std::string(",\0\0\0\0\x02\0\x02\0\0", 10);
  hand += std::string("\x02\x02\xCC\x01\x00;", 6);
  WriteFile("past.gif", hand);
  Loaded l("past.gif");
  EXPECT_EQ(vntr::kGifUnsupported, l.status);
  EXPECT_FALSE(l.im->loaded);
}

TEST_F(EngineTest, DamagedGifsNeverCrash) {
  WriteFile("in.ppm", MakePpm(33, 17, Colours(150), Pattern));
  RunCommand("pamtogif -interlace in.ppm > good.gif 2>/dev/null");
  const std::string good = ReadFile("good.gif");
  // Every truncation, and many single-byte corruptions; under ASan any stray access fails.
  for (size_t n = 0; n < good.size(); n += (n < 900 ? 1 : 7)) {
    WriteFile("cut.gif", good.substr(0, n));
    Loaded l("cut.gif");
    if (l.im->loaded) {
      EXPECT_EQ(33, l.im->width);
    }
  }
  std::mt19937 rng(7);
  for (int i = 0; i < 1500; ++i) {
    std::string bad = good;
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < flips; ++k) bad[rng() % bad.size()] = static_cast<char>(rng());
    WriteFile("flip.gif", bad);
    Loaded l("flip.gif");
    if (l.im->loaded) {
      ASSERT_GT(l.im->width, 0);
      ASSERT_GT(l.im->height, 0);
    }
  }
}

TEST_F(EngineTest, IlbmMatchesNetpbm) {
  struct Case {
    int w, h, compression;
  } cases[] = {{6, 4, 0}, {6, 4, 1}, {130, 5, 1}, {64, 64, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " c" + std::to_string(c.compression));
    std::string body;
    for (int y = 0; y < c.h; ++y) {
      std::string row;
      for (int x = 0; x < c.w; ++x) row += static_cast<char>(x < c.w / 2 ? (x * 5 + y) % 256 : y % 7);
      body += c.compression ? ByteRun1(row) : row;
    }
    WriteFile("pic.lbm", MakeIlbm(c.w, c.h, c.compression, body));
    RunCommand("ilbmtoppm pic.lbm > out.ppm 2>/dev/null");
    const std::string ppm = ReadFile("out.ppm");
    int w = 0, h = 0;
    const std::vector<Rgb> oracle = ReadPpm(ppm, w, h);
    ASSERT_EQ(c.w * c.h, static_cast<int>(oracle.size())) << "ilbmtoppm (netpbm) is needed";
    Loaded l("pic.lbm");
    EXPECT_EQ(1, l.status);
    ASSERT_TRUE(l.im->loaded);
    ASSERT_EQ(c.w, l.im->width);
    for (int i = 0; i < c.w * c.h; ++i) {
      const uint8_t index = l.im->pixels[i];
      ASSERT_EQ(oracle[i].r >> 2, l.im->palette[index * 3]) << i;
      ASSERT_EQ(oracle[i].g >> 2, l.im->palette[index * 3 + 1]) << i;
      ASSERT_EQ(oracle[i].b >> 2, l.im->palette[index * 3 + 2]) << i;
    }
  }
}

TEST_F(EngineTest, IlbmExactRules) {
  // Odd width: rows of width + 1 bytes, width of them copied.
  WriteFile("odd.lbm", MakeIlbm(3, 2, 0, std::string("\x01\x02\x03\x09\x04\x05\x06\x09", 8)));
  {
    Loaded l("odd.lbm");
    ASSERT_TRUE(l.im->loaded);
    const uint8_t expected[] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(0, std::memcmp(expected, l.im->pixels, 6));
  }
  // ByteRun1: n = 0 repeats once, n = -128 repeats 129 times (cut at the row's end), a
  // literal run longer than the row is cut too.
  std::string body;
  body += '\0';
  body += '\x07';                                    // 1 x 7
  body += static_cast<char>(-128);
  body += '\x08';                                    // 129 x 8: fills the rest of row 0 (9 left)
  body += '\x0B';                                    // literal of 12 into a row of 10
  body += std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12);
  WriteFile("runs.lbm", MakeIlbm(10, 2, 1, body));
  {
    Loaded l("runs.lbm");
    ASSERT_TRUE(l.im->loaded);
    EXPECT_EQ(7, l.im->pixels[0]);
    for (int x = 1; x < 10; ++x) EXPECT_EQ(8, l.im->pixels[x]) << x;
    for (int x = 0; x < 10; ++x) EXPECT_EQ(x + 1, l.im->pixels[10 + x]) << x;
  }
  // A short literal run: not loaded.
  WriteFile("short.lbm", MakeIlbm(10, 2, 1, std::string("\x09\x01\x02", 3)));
  EXPECT_FALSE(Loaded("short.lbm").im->loaded);
  // A colour map of 16 entries fills 16 entries; the rest stays 0.
  WriteFile("cmap16.lbm", MakeIlbm(2, 1, 0, std::string("\x01\x02", 2), 16));
  {
    Loaded l("cmap16.lbm");
    ASSERT_TRUE(l.im->loaded);
    EXPECT_EQ(255 >> 2, l.im->palette[1]);
    EXPECT_EQ(0, l.im->palette[16 * 3 + 1]);
  }
  // A chunk whose size runs past the file, and a missing file.
  std::string overrun = MakeIlbm(4, 4, 0, std::string(16, '\x01'));
  overrun[12 + 4] = '\x7F';  // BMHD size
  WriteFile("overrun.lbm", overrun);
  EXPECT_FALSE(Loaded("overrun.lbm").im->loaded);
  EXPECT_EQ(0, Loaded("nothere.lbm").status);
}

TEST_F(EngineTest, DamagedIlbmsGiveTheirResultCodes) {
  std::string body;
  for (int y = 0; y < 20; ++y) {
    std::string row;
    for (int x = 0; x < 30; ++x) row += static_cast<char>(x < 10 ? 5 : x * y);
    body += ByteRun1(row);
  }
  const std::string good = MakeIlbm(30, 20, 1, body);
  std::vector<uint8_t> goodPixels;
  {
    WriteFile("good.lbm", good);
    Loaded l("good.lbm");
    ASSERT_EQ(1, l.status);
    ASSERT_TRUE(l.im->loaded);
    goodPixels.assign(l.im->pixels, l.im->pixels + 30 * 20);
  }
  // Every cut file opens (result 1); only a cut after the whole body (the pad byte) loads.
  const size_t bodyStart = good.find("BODY") + 8, bodyEnd = bodyStart + body.size();
  for (size_t n = 0; n < good.size(); ++n) {
    WriteFile("cut.lbm", good.substr(0, n));
    Loaded l("cut.lbm");
    EXPECT_EQ(1, l.status) << "cut at " << n;
    EXPECT_EQ(n >= bodyEnd, l.im->loaded) << "cut at " << n;
    if (l.im->loaded) {
      EXPECT_EQ(0, std::memcmp(goodPixels.data(), l.im->pixels, goodPixels.size()));
    }
  }
  // Flipped bytes: the result is 1; a file that still loads has a usable size and pixels,
  // and when only body bytes were hit it keeps the size of the good file.
  std::mt19937 rng(11);
  int loaded = 0, refused = 0;
  for (int i = 0; i < 1500; ++i) {
    std::string bad = good;
    size_t first = bad.size();
    for (int k = 0; k < 3; ++k) {
      size_t at = rng() % bad.size();
      first = std::min(first, at);
      bad[at] = static_cast<char>(rng());
    }
    WriteFile("flip.lbm", bad);
    Loaded l("flip.lbm");
    EXPECT_EQ(1, l.status) << i;
    if (!l.im->loaded) {
      ++refused;
      continue;
    }
    ++loaded;
    EXPECT_GT(l.im->width, 0) << i;
    EXPECT_GT(l.im->height, 0) << i;
    EXPECT_NE(nullptr, l.im->pixels) << i;
    if (first >= bodyStart) {
      EXPECT_EQ(30, l.im->width) << i;
      EXPECT_EQ(20, l.im->height) << i;
    }
  }
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
  EXPECT_EQ(0, Loaded("nothere.lbm").status) << "a file that cannot be opened gives 0";
}

TEST_F(EngineTest, DecoderChosenByName) {
  EXPECT_TRUE(vntr::IsGifName("A.GIF"));
  EXPECT_TRUE(vntr::IsGifName("b.gIf"));
  EXPECT_TRUE(vntr::IsGifName("gif"));
  EXPECT_FALSE(vntr::IsGifName("a.lbm"));
  EXPECT_FALSE(vntr::IsGifName("if"));
  EXPECT_FALSE(vntr::IsGifName("a.gif.bak"));
}
