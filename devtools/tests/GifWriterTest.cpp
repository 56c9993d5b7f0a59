// The GIF writer against netpbm's giftopnm: random palette images at 1, 4 and 8 bits per
// pixel, plain and interlaced, large enough to force table clears, decode to the same colours.
#include <gifwriter/GifMaker.h>

#include <gdi/Dib.h>
#include <gdi/Graphic.h>
#include <rtl/Exceptions.h>
#include <testing/TempRoot.h>
#include <testing/Required.h>

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempRoot;

namespace {

TPixelFormat FormatOf(int bpp) { return bpp == 1 ? pf1bit : bpp == 4 ? pf4bit : pf8bit; }

// A bitmap of random indexes over a palette of distinct random colours. With runs > 1 the
// indexes repeat in runs, which gives the compressor long strings.
void MakeRandomBitmap(TBitmap& bitmap, int width, int height, int bpp, unsigned seed, int runs = 1) {
  bitmap.SetPixelFormat(FormatOf(bpp));
  bitmap.SetSize(width, height);
  gdi::Surface* s = gdi::SurfaceOf(bitmap.GetHandle());
  std::mt19937 rng(seed);
  std::vector<RGBQUAD> colors(std::size_t(1) << bpp);
  for (std::size_t i = 0; i < colors.size(); ++i) {
    // Distinct colours: the index lives in the low bits of the red and blue channels.
    colors[i].rgbRed = Byte((rng() & 0xF0) | (i & 0x0F));
    colors[i].rgbGreen = Byte(rng());
    colors[i].rgbBlue = Byte((rng() & 0xF0) | ((i >> 4) & 0x0F));
  }
  s->SetColorTable(colors);
  const std::uint32_t mask = (1u << bpp) - 1;
  std::uint32_t value = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if ((x + y * width) % runs == 0) value = rng() & mask;
      s->SetValue(x, y, value);
    }
}

// The PPM the bitmap should decode to.
std::string ExpectedPpm(TBitmap& bitmap) {
  gdi::Surface* s = gdi::SurfaceOf(bitmap.GetHandle());
  std::ostringstream out;
  out << "P6\n" << s->Width() << " " << s->Height() << "\n255\n";
  for (int y = 0; y < s->Height(); ++y)
    for (int x = 0; x < s->Width(); ++x) {
      const RGBQUAD q = s->ColorTable()[s->GetValue(x, y)];
      out << char(q.rgbRed) << char(q.rgbGreen) << char(q.rgbBlue);
    }
  return out.str();
}

std::string DecodeGif(const std::string& path) {
  int status = 0;
  // giftopnm writes raw PPM; read it as bytes through a file to keep binary data intact.
  RunCommand("giftopnm '" + path + "' > '" + path + ".ppm' 2>/dev/null", &status);
  if (status != 0) return "giftopnm failed";
  return ReadFile(path + ".ppm");
}

}  // namespace

TEST(GifWriter, RandomImagesDecodeToTheSamePixels) {
  ASSERT_TRUE(testing_support::ToolInstalled("giftopnm", "netpbm"));
  TempRoot root("gifwriter");
  struct Case {
    int width, height, bpp;
    bool interlaced;
    int runs;
  } cases[] = {
      {1, 1, 1, false, 1},    {37, 19, 1, false, 1},   {64, 64, 1, true, 1},   {301, 203, 1, false, 3},
      {13, 10, 4, true, 1},   {200, 150, 4, false, 1}, {255, 257, 4, true, 5}, {1, 40, 8, true, 1},
      {40, 1, 8, false, 1},   {300, 300, 8, false, 1}, {512, 384, 8, true, 1}, {640, 480, 8, false, 7},
  };
  unsigned seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.bpp << " bit"
                                    << (c.interlaced ? " interlaced" : ""));
    TBmpToGif gif(nullptr);
    TBitmap bitmap;
    MakeRandomBitmap(bitmap, c.width, c.height, c.bpp, seed++, c.runs);
    gif.SetBitmap(&bitmap);
    gif.SetInterlaced(c.interlaced);
    const std::string path = root.Path("image" + std::to_string(seed) + ".gif");
    gif.SetFileName(path);
    gif.WriteGifFile();
    EXPECT_EQ(gif.GetNumPixels(), c.width * c.height);
    EXPECT_EQ(gif.GetCurrent(), c.width * c.height);
    EXPECT_EQ(gif.GetProgress(), 100);
    const std::string file = ReadFile(path);
    ASSERT_GT(file.size(), 13u + 3 * 2);
    EXPECT_EQ(file.substr(0, 6), "GIF87a");
    EXPECT_EQ(Byte(file[10]), Byte(0x80 | (c.bpp - 1) << 4 | (c.bpp - 1)));
    const std::size_t descriptor = 13 + 3 * (std::size_t(1) << c.bpp);
    EXPECT_EQ(Byte(file[descriptor]), 0x2C);
    EXPECT_EQ(Byte(file[descriptor + 9]), c.interlaced ? 0x40 : 0x00);
    EXPECT_EQ(int(Byte(file[descriptor + 10])), c.bpp < 2 ? 2 : c.bpp);
    EXPECT_EQ(file.substr(file.size() - 2), std::string("\0;", 2));
    EXPECT_EQ(DecodeGif(path), ExpectedPpm(bitmap));
  }
}

TEST(GifWriter, TableClearsOnLongRandomData) {
  // Random 8-bit data fills the 4096-code table within a few thousand pixels: the stream
  // must hold clear codes and still decode (checked above); here the encoder's output is
  // compared with a decode of its own by giftopnm at a size with many clears.
  ASSERT_TRUE(testing_support::ToolInstalled("giftopnm", "netpbm"));
  TempRoot root("gifclear");
  TBmpToGif gif(nullptr);
  TBitmap bitmap;
  MakeRandomBitmap(bitmap, 1024, 700, 8, 99);
  gif.SetBitmap(&bitmap);
  gif.SetFileName(root.Path("big.gif"));
  gif.WriteGifFile();
  EXPECT_EQ(DecodeGif(root.Path("big.gif")), ExpectedPpm(bitmap));
}

TEST(GifWriter, ProgressFiresOncePerPercent) {
  TBmpToGif gif(nullptr);
  TBitmap bitmap;
  MakeRandomBitmap(bitmap, 50, 30, 4, 5);
  gif.SetBitmap(&bitmap);
  struct Listener : TObject {
    std::vector<int> seen;
    TBmpToGif* gif = nullptr;
    void Status(TObject*) { seen.push_back(gif->GetProgress()); }
  } listener;
  listener.gif = &gif;
  gif.OnStatus = {&listener, &Listener::Status};
  gif.EncodeGif();
  ASSERT_EQ(listener.seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(listener.seen[i], i + 1);
}

TEST(GifWriter, CreationDefaults) {
  TBmpToGif gif(nullptr);
  EXPECT_EQ(gif.GetNumPixels(), 1);
  EXPECT_EQ(gif.GetProgress(), 0);
  EXPECT_EQ(gif.GetCurrent(), 0);
  EXPECT_EQ(gif.GetFileName(), "");
  EXPECT_FALSE(gif.GetInterlaced());
}

TEST(GifWriter, RefusedBitmapLeavesNoFile) {
  TempRoot root("gifrefuse");
  TBmpToGif gif(nullptr);
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(4, 4);
  gif.SetBitmap(&bitmap);
  gif.SetFileName(root.Path("deep.gif"));
  try {
    gif.WriteGifFile();
    FAIL() << "a 24-bit bitmap was written";
  } catch (const TgdImageGifException& e) {
    EXPECT_STREQ(e.what(), "Too Many Planes and Bits Per Pixels");
  }
  EXPECT_FALSE(std::filesystem::exists(root.Path("deep.gif")));
  // An existing file of that name is left as it was.
  testing_support::WriteFile(root.Path("deep.gif"), "keep");
  EXPECT_THROW(gif.WriteGifFile(), TgdImageGifException);
  EXPECT_EQ(ReadFile(root.Path("deep.gif")), "keep");

  // A file that cannot be created raises the input/output error and leaves nothing.
  MakeRandomBitmap(bitmap, 4, 4, 8, 1);
  gif.SetBitmap(&bitmap);
  gif.SetFileName(root.Path("missing/folder/x.gif"));
  EXPECT_THROW(gif.WriteGifFile(), EInOutError);
  EXPECT_FALSE(std::filesystem::exists(root.Path("missing")));
}
