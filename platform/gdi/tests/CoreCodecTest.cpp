// BMP, ICO/CUR and PNG codecs: files written here read back by outside readers (netpbm, PIL),
// files made by outside writers read here, hand-made compressed and V5 images, and bad input.
#include "CoreFixture.h"

#include <testing/Required.h>
#include <testing/TempRoot.h>

#include <gdi/BmpCodec.h>
#include <gdi/IconCodec.h>
#include <gdi/PngExport.h>

#include <cstdio>
#include <functional>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A temporary folder (the work part of a shared temporary root).
struct CodecDir {
  // path is initialised from root, so root must be declared first.
  testing_support::TempRoot root{"gdicore"};
  fs::path path{root.Work()};
  std::string operator/(const std::string& name) const { return root.Path(name); }
};

// A tool the test compares with: a missing one fails the test, naming the package to install.
bool HaveTool(const std::string& tool) {
  // A missing tool is recorded as a failure but does not stop the test; the return value lets the
  // caller skip just the part that needs the tool.
  EXPECT_TRUE(testing_support::ToolInstalled(tool, "netpbm"));
  return testing_support::OnPath(tool);
}
// Tries the import in a separate interpreter and takes exit status 0 as success. As with HaveTool,
// the caller decides what to skip.
bool HavePil() {
  const bool have = std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
  EXPECT_TRUE(have) << "python3 cannot import PIL: install the Debian package python3-pil (scripts/setup installs "
                       "every package the tests need)";
  return have;
}

// Returns the status from the shell. In a pipeline that is the status of the last command, and the
// error redirection also applies to that command only.
int Shell(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

using testing_support::ReadFile;
using testing_support::WriteFile;

// A P6 image as colours, top row first.
struct Pixmap {
  // A width of 0 marks a file that could not be read as a pixmap.
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
};

Pixmap ReadPpm(const std::string& file) {
  std::string data = ReadFile(file);
  std::istringstream in(data);
  std::string magic;
  int w, h, max;
  in >> magic >> w >> h >> max;
  // Exactly one whitespace byte separates the header from the binary pixels. Skipping more could
  // swallow pixel bytes that happen to have whitespace values.
  in.get();
  Pixmap p;
  if (magic != "P6" || max != 255) return p;
  p.width = w;
  p.height = h;
  std::size_t at = std::size_t(in.tellg());
  // Stops at the last complete pixel, so a truncated file gives fewer pixels than width times
  // height instead of reading past the end.
  for (int i = 0; i < w * h && at + 3 * std::size_t(i) + 2 < data.size(); ++i) {
    const char* px = data.data() + at + 3 * std::size_t(i);
    p.pixels.push_back(RGB(Byte(px[0]), Byte(px[1]), Byte(px[2])));
  }
  return p;
}

std::string PpmOf(int w, int h, const std::function<COLORREF(int, int)>& color) {
  std::string out = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = color(x, y);
      out += char(GetRValue(c));
      out += char(GetGValue(c));
      out += char(GetBValue(c));
    }
  return out;
}

// Turns the stored value into a colour through the surface's own table or layout, so surfaces of
// different depths can be compared.
COLORREF ColorAt(const gdi::Surface& s, int x, int y) { return s.ColorOf(s.GetValue(x, y)); }

// Exactly representable colours for each depth (table entries for indexed depths).
COLORREF Sample(int bpp, int x, int y) {
  static const COLORREF rich[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 0)};
  // Steps through six colours, shifted by two on each row: (3,2) gives 7 % 6 = 1, green. At 1 bit
  // only the parity of k counts, which makes vertical stripes.
  int k = (x + 2 * y) % 6;
  if (bpp == 1) return k % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0);
  // True-colour depths get gradients that wrap at 256. 16-bit images use the list below instead,
  // because its components are 0 or 255, which 5 or 6 bits hold exactly.
  if (bpp == 24 || bpp == 32) return RGB(Byte(x * 17), Byte(y * 29), Byte((x * y) & 0xFF));
  return rich[k];
}

std::unique_ptr<gdi::Surface> MakeSurface(int w, int h, int bpp, bool r565 = false) {
  auto s = std::make_unique<gdi::Surface>(w, h, bpp, false);
  // The layout has to be set before the loop, because ValueOf packs each colour for the layout in
  // force.
  s->Set565(r565);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s->SetValue(x, y, s->ValueOf(Sample(bpp, x, y)));
  return s;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}
// Least significant byte first, as BMP and ICO files store numbers: 40 becomes 28 00 00 00 in hex.
std::string Le32(std::uint32_t v) { return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); }
std::string Le16(std::uint32_t v) { return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF)}); }

// A BMP file around a header, colour table or masks and bits.
std::string BmpFile(const std::string& info, const std::string& bits) {
  // The file header takes 14 bytes: the letters, the total size, a reserved field and the offset
  // of the bits. With a 48-byte info part and 8 bytes of bits the size is 70 and the offset 62.
  return "BM" + Le32(std::uint32_t(14 + info.size() + bits.size())) + Le32(0) + Le32(std::uint32_t(14 + info.size())) + info + bits;
}

// Width and height go through an unsigned cast, so a negative height is stored in two's
// complement; that is how a BMP marks rows running top-down. The size argument changes only the
// declared header size, as 40 bytes are written either way.
std::string InfoHeader(int w, int h, int bpp, std::uint32_t compression, std::uint32_t colors, std::uint32_t size = 40) {
  std::string s = Le32(size) + Le32(std::uint32_t(w)) + Le32(std::uint32_t(h)) + Le16(1) + Le16(std::uint32_t(bpp)) +
                  Le32(compression) + Le32(0) + Le32(0) + Le32(0) + Le32(colors) + Le32(0);
  return s;
}

std::unique_ptr<gdi::Surface> Read(const std::string& file) {
  return gdi::ReadBmp(reinterpret_cast<const Byte*>(file.data()), file.size());
}

}  // namespace

TEST(CoreCodec, BmpWrittenHereReadsBackInBmptopnm) {
  ASSERT_TRUE(testing_support::ToolInstalled("bmptopnm", "netpbm"));
  ASSERT_TRUE(testing_support::ToolInstalled("ppmtoppm", "netpbm"));
  CodecDir dir;
  // The two 16-bit entries differ in layout: 5-5-5 and 5-6-5.
  struct Case { int bpp; bool r565; } cases[] = {{1, false}, {4, false}, {8, false}, {16, false}, {16, true}, {24, false}, {32, false}};
  for (auto [bpp, r565] : cases) {
    SCOPED_TRACE("bpp " + std::to_string(bpp) + (r565 ? " 565" : ""));
    // Eleven pixels do not fill whole 4-byte units, so the rows need padding: at 24 bits a row has
    // 33 bytes and is stored in 36.
    auto s = MakeSurface(11, 6, bpp, r565);
    gdi::WriteBmpFile(*s, dir / "x.bmp");
    // Our own reader gives the same surface back.
    auto back = gdi::ReadBmpFile(dir / "x.bmp");
    ASSERT_EQ(back->Bpp(), bpp);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 11; ++x) ASSERT_EQ(ColorAt(*back, x, y), ColorAt(*s, x, y));
    // netpbm misreads bit-field masks after a BITMAPINFOHEADER: 16-bit files go to PIL.
    if (bpp == 16) {
      // Skips only the outside comparison; the round trip through our own reader has already been
      // checked for this depth.
      if (!HavePil()) continue;
      ASSERT_EQ(Shell("/usr/bin/python3 -c \"import sys; from PIL import Image; Image.open(sys.argv[1]).convert('RGB').save(sys.argv[2])\" " +
                      (dir / "x.bmp") + " " + (dir / "x.ppm")), 0);
    } else {
      ASSERT_EQ(Shell("bmptopnm " + (dir / "x.bmp") + " | ppmtoppm > " + (dir / "x.ppm")), 0);
    }
    Pixmap p = ReadPpm(dir / "x.ppm");
    // ReadPpm gives width 0 for output it cannot read, so these checks stop the test before the
    // loop indexes an empty vector.
    ASSERT_EQ(p.width, 11);
    ASSERT_EQ(p.height, 6);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 11; ++x) ASSERT_EQ(p.pixels[std::size_t(y * 11 + x)], ColorAt(*s, x, y)) << x << "," << y;
  }
}

TEST(CoreCodec, BmpFilesFromPpmtobmpReadHere) {
  ASSERT_TRUE(testing_support::ToolInstalled("ppmtobmp", "netpbm"));
  CodecDir dir;
  // With -os2 the tool writes the older 12-byte header and 3-byte colour entries, so the reader
  // has to tell two header forms apart.
  struct Case { int bpp; const char* format; } cases[] = {
      {1, "-windows"}, {4, "-windows"}, {8, "-windows"}, {24, "-windows"}, {1, "-os2"}, {8, "-os2"}, {24, "-os2"}};
  for (auto [bpp, format] : cases) {
    SCOPED_TRACE(std::to_string(bpp) + " " + format);
    WriteFile(dir / "in.ppm", PpmOf(9, 5, [&](int x, int y) { return Sample(bpp, x, y); }));
    ASSERT_EQ(Shell("ppmtobmp " + std::string(format) + " -bpp " + std::to_string(bpp) + " " + (dir / "in.ppm") + " > " + (dir / "out.bmp")), 0);
    auto s = gdi::ReadBmpFile(dir / "out.bmp");
    ASSERT_EQ(s->Width(), 9);
    ASSERT_EQ(s->Height(), 5);
    // The depth must survive as well: indexed files are not to be widened while reading.
    EXPECT_EQ(s->Bpp(), bpp);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_EQ(ColorAt(*s, x, y), Sample(bpp, x, y)) << x << "," << y;
  }
}

TEST(CoreCodec, RunLengthEncodedImages) {
  // RLE8, 6x3 bottom-up: a run, an absolute run, a delta and end-of-line/end-of-bitmap marks.
  std::string table = Le32(0x000000) + Le32(0xFF0000) + Le32(0x00FF00) + Le32(0x0000FF);
  // A count and an index make a run; 0 and a count of 3 or more start literal indexes. The three
  // literals are followed by a pad byte to reach an even length, which is why one more 0 stands
  // before the 0 0 that ends the line.
  std::string rle8 = Bytes({3, 1, 0, 3, 2, 3, 2, 0, 0, 0,  // row 0: 1 1 1 2 3 2, end of line
                            0, 2, 2, 0,                     // delta: x += 2
                            2, 3, 0, 0,                     // row 1: . . 3 3, end of line
                            6, 2, 0, 1});                   // row 2: 2 x 6, end of bitmap
  auto s = Read(BmpFile(InfoHeader(6, 3, 8, BI_RLE8, 4) + table, rle8));
  auto idx = [&](int x, int y) { return s->GetValue(x, y); };
  // The first encoded row is the bottom one, so row 0 of the stream is y 2 on the surface.
  EXPECT_EQ(idx(0, 2), 1u);
  EXPECT_EQ(idx(3, 2), 2u);
  EXPECT_EQ(idx(4, 2), 3u);
  EXPECT_EQ(idx(5, 2), 2u);
  EXPECT_EQ(idx(1, 1), 0u) << "skipped by the delta";
  EXPECT_EQ(idx(2, 1), 3u);
  EXPECT_EQ(idx(3, 1), 3u);
  EXPECT_EQ(idx(5, 0), 2u);
  // Table entries are stored blue first: 0xFF0000 is written as 00 00 FF 00, so index 1 is red.
  EXPECT_EQ(ColorAt(*s, 0, 2), RGB(255, 0, 0));

  // RLE4: nibble pairs alternate; absolute runs are padded to words.
  std::string rle4 = Bytes({5, 0x12, 0, 3, 0x30, 0x10, 0, 0, 0, 1});  // 1 2 1 2 1 | 3 0 1
  auto s4 = Read(BmpFile(InfoHeader(8, 1, 4, BI_RLE4, 4) + table, rle4));
  std::string got;
  for (int x = 0; x < 8; ++x) got += char('0' + s4->GetValue(x, 0));
  EXPECT_EQ(got, "12121301");
}

TEST(CoreCodec, V5HeaderWithBitFields) {
  // A 2x1 32-bit V5 image with masks in an unusual order (R in the low byte) and alpha.
  std::string info = Le32(124) + Le32(2) + Le32(1) + Le16(1) + Le16(32) + Le32(BI_BITFIELDS) + Le32(8) + Le32(0) + Le32(0) +
                     Le32(0) + Le32(0) + Le32(0x000000FF) + Le32(0x0000FF00) + Le32(0x00FF0000) + Le32(0xFF000000);
  // The fields written so far end after the four masks at byte 56. The rest is zero-filled to the
  // declared 124 bytes, so that the bits start where BmpFile says.
  info.resize(124, '\0');
  std::string bits = Bytes({0x10, 0x20, 0x30, 0x80, 0xFF, 0x00, 0x00, 0xFF});
  auto s = Read(BmpFile(info, bits));
  // The bytes 10 20 30 80 form the value 0x80302010. The red mask picks the lowest byte, so red is
  // 0x10; a reader that assumed the usual order would swap red and blue.
  EXPECT_EQ(ColorAt(*s, 0, 0), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(ColorAt(*s, 1, 0), RGB(0xFF, 0, 0));
  EXPECT_EQ(s->Row32(0)[0] >> 24, 0x80u) << "alpha kept";
  // 16-bit 5-6-5 through BITMAPINFOHEADER + masks.
  std::string info16 = InfoHeader(1, 1, 16, BI_BITFIELDS, 0) + Le32(0xF800) + Le32(0x07E0) + Le32(0x001F);
  // The value 0x07E0 sets all six green bits, which must widen to 255. The two zero bytes pad the
  // row to four.
  auto s16 = Read(BmpFile(info16, Bytes({0xE0, 0x07, 0, 0})));
  EXPECT_TRUE(s16->Is565());
  EXPECT_EQ(ColorAt(*s16, 0, 0), RGB(0, 255, 0));
}

TEST(CoreCodec, BadBitmapsAreRefused) {
  std::string table = Le32(0) + Le32(0xFFFFFF);
  std::string good = BmpFile(InfoHeader(4, 2, 1, BI_RGB, 2) + table, std::string(8, '\0'));
  // Shows that the base file is accepted, so each refusal below comes from the damage and not from
  // the base.
  ASSERT_NO_THROW(Read(good));
  // Each entry breaks one rule. Some are about arithmetic: 2^20 by 2^20 pixels at 24 bits need 3 *
  // 2^40 bytes, more than 32 bits can count. Others are about bounds: a run of 9 in a line of 4,
  // or 6 literals with only two bytes left. Three table entries are one more than a 1-bit image
  // can address.
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"not a bitmap", "GIF89a" + std::string(40, '\0')},
      {"truncated header", good.substr(0, 30)},
      {"truncated bits", good.substr(0, good.size() - 1)},
      {"zero width", BmpFile(InfoHeader(0, 2, 1, BI_RGB, 2) + table, std::string(8, '\0'))},
      {"huge size", BmpFile(InfoHeader(1 << 20, 1 << 20, 24, BI_RGB, 0), std::string(64, '\0'))},
      {"bad depth", BmpFile(InfoHeader(4, 2, 7, BI_RGB, 0), std::string(64, '\0'))},
      {"too many colours", BmpFile(InfoHeader(4, 2, 1, BI_RGB, 3) + table + Le32(0), std::string(8, '\0'))},
      {"colour table past the end", BmpFile(InfoHeader(4, 2, 8, BI_RGB, 200), "")},
      {"unknown header", BmpFile(Le32(99) + std::string(95, '\0'), std::string(8, '\0'))},
      {"RLE run past the line", BmpFile(InfoHeader(4, 1, 8, BI_RLE8, 2) + table, Bytes({9, 1, 0, 1}))},
      {"RLE absolute run past the data", BmpFile(InfoHeader(8, 1, 8, BI_RLE8, 2) + table, Bytes({0, 6, 1, 1}))},
      {"RLE delta outside", BmpFile(InfoHeader(4, 2, 8, BI_RLE8, 2) + table, Bytes({0, 2, 9, 9, 1, 1}))},
      {"top-down RLE", BmpFile(InfoHeader(4, -2, 8, BI_RLE8, 2) + table, Bytes({0, 1}))},
      {"RLE with the wrong depth", BmpFile(InfoHeader(4, 2, 4, BI_RLE8, 2) + table, Bytes({0, 1}))},
  };
  std::string offset = good;
  // Byte 10 is the low byte of the offset field. It turns 62 into 240, while the file has only 70
  // bytes.
  offset[10] = char(0xF0);  // bits offset beyond the file
  for (const Case& c : cases) EXPECT_THROW(Read(c.file), EInvalidGraphic) << c.what;
  EXPECT_THROW(Read(offset), EInvalidGraphic);
  // A file that cannot be opened raises a different exception from one with bad contents.
  EXPECT_THROW(gdi::ReadBmpFile("/nonexistent/file.bmp"), EFOpenError);
}

TEST(CoreCodec, IconsWrittenHereReadByOutsideReaders) {
  gdi::IconFile icon;
  // 16x16 at 4 bits with a mask, 32x32 at 8 bits, 48x48 at 32 bits with alpha, 256x256 as PNG.
  auto add = [&](int size, int bpp, bool png) {
    gdi::IconImage image;
    image.color = MakeSurface(size, size, bpp);
    image.mask = std::make_unique<gdi::Surface>(size, size, 1, false);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // The 2x2 corner at the top left is transparent in each image; a mask bit of 1 means
        // transparent.
        bool transparent = x < 2 && y < 2;
        image.mask->SetValue(x, y, transparent ? 1 : 0);
        // Keeps the alpha in step with the mask: pixels outside the corner become fully opaque,
        // and the corner gets no alpha added.
        if (bpp == 32) image.color->Row32(y)[x] |= transparent ? 0 : 0xFF000000u;
        // A colour other than black under a set mask bit would be XORed into the background when
        // the icon is drawn, so these pixels are cleared.
        if (transparent && bpp != 32) image.color->SetValue(x, y, 0);  // black under transparent mask bits
      }
    image.png = png;
    icon.images.push_back(std::move(image));
  };
  add(16, 4, false);
  add(32, 8, false);
  add(48, 32, false);
  // 256 does not fit the one-byte width and height of the directory entry, where the format writes
  // it as 0.
  add(256, 32, true);
  std::vector<Byte> bytes = gdi::WriteIcon(icon);
  // Our reader gives the same images back.
  gdi::IconFile back = gdi::ReadIcon(bytes.data(), bytes.size());
  // Stops here on a wrong count, because the loop below indexes four images.
  ASSERT_EQ(back.images.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& a = *icon.images[i].color;
    const auto& b = *back.images[i].color;
    ASSERT_EQ(b.Width(), a.Width());
    EXPECT_EQ(back.images[i].png, i == 3);
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) {
        ASSERT_EQ(ColorAt(b, x, y), ColorAt(a, x, y)) << i << ": " << x << "," << y;
        ASSERT_EQ(back.images[i].mask->GetValue(x, y), icon.images[i].mask->GetValue(x, y)) << i << ": " << x << "," << y;
      }
  }
  CodecDir dir;
  gdi::WriteIconFile(icon, dir / "x.ico");
  if (HavePil()) {
    std::string script = std::string(TEST_DATA_DIR) + "/core_ico_dump.py";
    ASSERT_EQ(Shell("/usr/bin/python3 " + script + " " + (dir / "x.ico") + " > " + (dir / "dump.txt")), 0);
    std::istringstream in(ReadFile(dir / "dump.txt"));
    int w, h, frames = 0;
    // The dump is a sequence of frames: width, height, then one hexadecimal number per pixel. The
    // loop ends when no further size can be read.
    while (in >> w >> h) {
      const gdi::IconImage* image = nullptr;
      // Frames are matched by width, which differs between the four images, so their order in the
      // dump does not matter.
      for (const auto& im : icon.images)
        if (im.color->Width() == w) image = &im;
      ASSERT_NE(image, nullptr) << w;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          std::string px;
          in >> px;
          // The number is RRGGBBAA: the low byte is the alpha and the three above it are the
          // colour.
          std::uint32_t v = std::uint32_t(std::stoul(px, nullptr, 16));
          bool transparent = image->mask->GetValue(x, y) == 1;
          ASSERT_EQ((v & 0xFF) == 0, transparent) << w << ": " << x << "," << y;
          if (!transparent) {
            COLORREF c = ColorAt(*image->color, x, y);
            // A COLORREF has red in its low byte, so the expected value is rebuilt with red on
            // top; pure red becomes 0xFF0000.
            ASSERT_EQ(v >> 8, (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c)) << w << ": " << x << "," << y;
          }
        }
      ++frames;
    }
    // Catches a dump that ended early, which the loop alone would accept.
    EXPECT_EQ(frames, 4);
  }
  if (HaveTool("winicontoppm")) {
    // netpbm reads the 8-bit image (its reader refuses 4-bit and 32-bit ones).
    gdi::IconFile indexed;
    // Runs once, for image 1, the 32x32 one at 8 bits.
    for (int i = 1; i < 2; ++i) {
      gdi::IconImage im;
      // The surfaces are copied, not moved, so icon keeps its own images.
      im.color = std::make_unique<gdi::Surface>(*icon.images[std::size_t(i)].color);
      im.mask = std::make_unique<gdi::Surface>(*icon.images[std::size_t(i)].mask);
      indexed.images.push_back(std::move(im));
    }
    gdi::WriteIconFile(indexed, dir / "i.ico");
    ASSERT_EQ(Shell("cd " + dir.path.string() + " && winicontoppm -allicons i.ico out"), 0);
    for (int i = 0; i < 1; ++i) {
      std::string name = dir / ("out_" + std::to_string(i) + ".ppm");
      // Falls back to the name without a number when the tool has not numbered its output.
      if (!fs::exists(name)) name = dir / "out.ppm";
      Pixmap p = ReadPpm(name);
      const auto& s = *indexed.images[std::size_t(i)].color;
      ASSERT_EQ(p.width, s.Width()) << name;
      for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) ASSERT_EQ(p.pixels[std::size_t(y * s.Width() + x)], ColorAt(s, x, y)) << i << ": " << x << "," << y;
    }
  }
}

TEST(CoreCodec, IconsFromPamtowiniconReadHere) {
  ASSERT_TRUE(testing_support::ToolInstalled("pamtowinicon", "netpbm"));
  CodecDir dir;
  // Two RGBA images: 16x16 (stored as BMP) and 128x128 (stored as PNG by default).
  std::string pam;
  // The two images are written one after the other into a single PAM stream, each with its own
  // header.
  for (int size : {16, 128}) {
    pam += "P7\nWIDTH " + std::to_string(size) + "\nHEIGHT " + std::to_string(size) + "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // The cast keeps the low 8 bits: at x 127 the product 889 becomes 121. The comparison
        // below cuts its values in the same way.
        pam += char(x * 7);
        pam += char(y * 5);
        pam += char(x ^ y);
        // Makes a triangle of ten pixels at the top left transparent.
        pam += char(x + y < 4 ? 0 : 255);
      }
  }
  WriteFile(dir / "in.pam", pam);
  ASSERT_EQ(Shell("pamtowinicon " + (dir / "in.pam") + " > " + (dir / "x.ico")), 0);
  gdi::IconFile icon = gdi::ReadIconFile(dir / "x.ico");
  ASSERT_EQ(icon.images.size(), 2u);
  EXPECT_FALSE(icon.images[0].png);
  EXPECT_TRUE(icon.images[1].png);
  for (const auto& image : icon.images) {
    int size = image.color->Width();
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        bool transparent = x + y < 4;
        ASSERT_EQ(image.mask->GetValue(x, y), transparent ? 1u : 0u) << size << ": " << x << "," << y;
        // Only visible pixels are compared by colour; for the transparent ones the mask bit is
        // what counts.
        if (!transparent) {
          ASSERT_EQ(ColorAt(*image.color, x, y), RGB(Byte(x * 7), Byte(y * 5), Byte(x ^ y))) << size << ": " << x << "," << y;
        }
      }
  }
  // Drawing the icon blends it over the background by its alpha.
  HICON h = gdi::CreateIconFromImage(icon.images[0]);
  Canvas32 c(20, 20);
  c.Clear(kBlue);
  // A width and height of 0 without DI_DEFAULTSIZE draw the icon at its own size.
  EXPECT_TRUE(DrawIconEx(c.dc, 2, 2, h, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(c.At(2, 2), kBlue) << "transparent corner";
  // The icon is drawn at (2,2), so this is its pixel (5,6): 5 * 7 = 35, 6 * 5 = 30 and 5 ^ 6 = 3.
  EXPECT_EQ(c.At(2 + 5, 2 + 6), RGB(35, 30, 5 ^ 6));
  DestroyIcon(h);
}

TEST(CoreCodec, CursorsAndMonochromeIconDrawing) {
  gdi::IconFile cursor;
  // The type field in the file header is 1 for icons and 2 for cursors.
  cursor.type = 2;
  gdi::IconImage image;
  image.color = std::make_unique<gdi::Surface>(8, 8, 1, false);
  image.mask = std::make_unique<gdi::Surface>(8, 8, 1, false);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Mask and colour bits together choose the effect: 0 and 0 paint black, 1 and 0 keep the
      // screen, 1 and 1 invert it. Drawing ANDs with the mask and then XORs the colour, so red
      // turns into (0,255,255) at the top right.
      image.mask->SetValue(x, y, x >= 4 ? 1 : 0);         // right half transparent
      image.color->SetValue(x, y, (x >= 4 && y < 4) ? 1 : 0);  // top-right inverts
    }
  image.hotspotX = 3;
  image.hotspotY = 5;
  cursor.images.push_back(std::move(image));
  std::vector<Byte> bytes = gdi::WriteIcon(cursor);
  gdi::IconFile back = gdi::ReadIcon(bytes.data(), bytes.size());
  ASSERT_EQ(back.type, 2);
  // A cursor file keeps the hotspot in the directory fields that an icon uses for planes and bit
  // count, so the type decides how they are read.
  EXPECT_EQ(back.images[0].hotspotX, 3);
  EXPECT_EQ(back.images[0].hotspotY, 5);
  HCURSOR h = gdi::CreateIconFromImage(back.images[0], false);
  Canvas32 c(8, 8);
  c.Clear(kRed);
  DrawIcon(c.dc, 0, 0, h);
  EXPECT_EQ(c.At(1, 1), kBlack) << "opaque black";
  EXPECT_EQ(c.At(6, 6), kRed) << "transparent";
  EXPECT_EQ(c.At(6, 1), RGB(0, 255, 255)) << "inverted";
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(h, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 3u);
  // GetIconInfo hands out new bitmaps that belong to the caller, so they are deleted apart from
  // the cursor.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_TRUE(DestroyCursor(h));
  // The handle is already dead, and a second destroy has to report failure.
  EXPECT_FALSE(DestroyCursor(h));
}

TEST(CoreCodec, BadIconsAreRefused) {
  gdi::IconFile icon;
  gdi::IconImage image;
  // No mask is set for this image; the writer has to accept that, as the check on good shows.
  image.color = MakeSurface(16, 16, 8);
  icon.images.push_back(std::move(image));
  std::vector<Byte> good = gdi::WriteIcon(icon);
  ASSERT_NO_THROW(gdi::ReadIcon(good.data(), good.size()));
  // The offsets follow from the layout. A 6-byte header holds the type at 2 and the count at 4.
  // One 16-byte entry follows, with the top byte of the size at 17 and of the offset at 21, so the
  // image header starts at 22. Its height at +8 is doubled to cover colour and mask, so 33 cannot
  // be split. Setting byte +33 makes the colour count at least 512, too many for 8 bits.
  auto mutate = [&](std::size_t at, Byte value) {
    std::vector<Byte> b = good;
    b[at] = value;
    return b;
  };
  std::vector<std::pair<const char*, std::vector<Byte>>> cases = {
      {"truncated directory", std::vector<Byte>(good.begin(), good.begin() + 10)},
      {"truncated image", std::vector<Byte>(good.begin(), good.end() - 100)},
      {"bad type", mutate(2, 7)},
      {"no images", mutate(4, 0)},
      {"offset past the end", mutate(21, 0x7F)},
      {"size past the end", mutate(17, 0x7F)},
      {"odd image height", mutate(22 + 8, 33)},
      {"impossible colour count", mutate(22 + 33, 0x02)},
  };
  for (auto& [what, bytes] : cases) EXPECT_THROW(gdi::ReadIcon(bytes.data(), bytes.size()), EInvalidGraphic) << what;
  // A PNG image with a damaged body.
  icon.images[0].png = true;
  std::vector<Byte> png = gdi::WriteIcon(icon);
  // XOR with a non-zero value is certain to change the byte. The last 12 bytes of a PNG are its
  // closing chunk, so both positions lie before that, in the body.
  png[png.size() - 20] ^= 0x55;
  png[png.size() - 30] ^= 0x55;
  EXPECT_THROW(gdi::ReadIcon(png.data(), png.size()), EInvalidGraphic);
}

TEST(CoreCodec, PngRoundTripAndFixturesFromFuzzing) {
  auto s = MakeSurface(21, 13, 24);
  std::vector<Byte> png = gdi::EncodePng(*s);
  ASSERT_TRUE(gdi::IsPng(png.data(), png.size()));
  auto back = gdi::DecodePng(png.data(), png.size());
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 21; ++x) ASSERT_EQ(ColorAt(*back, x, y), ColorAt(*s, x, y));
  // The signature and first chunk take 33 bytes, so a cut at 40 falls inside the header of the
  // next chunk.
  EXPECT_THROW(gdi::DecodePng(png.data(), 40), EInvalidGraphic);

  // Inputs that once broke the readers: each is refused cleanly or read.
  fs::path data = fs::path(TEST_DATA_DIR);
  int seen = 0;
  for (const char* kind : {"fuzz-bmp", "fuzz-ico"}) {
    // A missing fixture folder is passed over and not counted as a failure.
    if (!fs::exists(data / kind)) continue;
    for (const auto& entry : fs::directory_iterator(data / kind)) {
      std::string bytes = ReadFile(entry.path().string());
      const Byte* p = reinterpret_cast<const Byte*>(bytes.data());
      // Reading may succeed or end in EInvalidGraphic. Another exception type is not caught here
      // and fails the test.
      try {
        if (std::string(kind) == "fuzz-bmp") gdi::ReadBmp(p, bytes.size());
        else gdi::ReadIcon(p, bytes.size());
      } catch (const EInvalidGraphic&) {
      }
      ++seen;
    }
  }
  SUCCEED() << seen << " fuzz fixtures";
}
