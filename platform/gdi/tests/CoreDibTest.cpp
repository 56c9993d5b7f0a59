// Bitmaps at every depth: DIB sections, GetDIBits/SetDIBits, GetObject, compatible bitmaps.
#include "CoreFixture.h"

namespace {

// BITMAPINFO declares room for a single colour, but an 8-bit query can write 256 entries. The
// table follows the header directly, so a pointer to this struct can be cast to BITMAPINFO.
struct InfoWithColors {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

// Colours each depth can show exactly (table entries for indexed depths).
COLORREF PatternColor(int bpp, int x, int y) {
  static const COLORREF direct[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0)};
  static const COLORREF mono[] = {RGB(0, 0, 0), RGB(255, 255, 255)};
  static const COLORREF vga[] = {RGB(128, 0, 0), RGB(0, 128, 128), RGB(255, 255, 0), RGB(192, 192, 192)};
  // Steps of 3 across and 2 down, modulo 5, make neighbours differ in k, so shifted or flipped
  // rows show up. For x=1, y=0, k is 3: white at 1 bit, light grey at 4 and 8 bits, white at the
  // direct depths.
  int k = (x * 3 + y * 2) % 5;
  if (bpp == 1) return mono[k % 2];
  if (bpp == 4 || bpp == 8) return vga[k % 4];
  return direct[k];
}

}  // namespace

TEST(CoreDib, SectionsAtEveryDepthRoundTrip) {
  for (int bpp : {1, 4, 8, 16, 24, 32}) {
    for (bool topDown : {true, false}) {
      SCOPED_TRACE("bpp " + std::to_string(bpp) + (topDown ? " top-down" : " bottom-up"));
      // A width of 13 leaves row padding at the depths below 32 bits, for example 39 bytes padded
      // to 40 at 24 bits, so a wrong stride is noticed.
      const int w = 13, h = 7;
      Canvas32 c(w, h, bpp, topDown);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixel(c.dc, x, y, PatternColor(bpp, x, y));
      BITMAP bm;
      ASSERT_EQ(GetObject(c.bitmap, sizeof bm, &bm), int(sizeof bm));
      EXPECT_EQ(bm.bmWidth, w);
      EXPECT_EQ(bm.bmHeight, h);
      EXPECT_EQ(bm.bmBitsPixel, bpp);
      // Rows are rounded up to 4 bytes: at 24 bits, 13 * 24 = 312 bits, (312 + 31) / 32 = 10
      // words, so 40 bytes.
      EXPECT_EQ(bm.bmWidthBytes, ((w * bpp + 31) / 32) * 4);
      EXPECT_NE(bm.bmBits, nullptr);
      DIBSECTION ds;
      // The size passed in selects the larger structure. Its header keeps the sign of the height,
      // which bmHeight above does not show.
      ASSERT_EQ(GetObject(c.bitmap, sizeof ds, &ds), int(sizeof ds));
      EXPECT_EQ(ds.dsBmih.biHeight, topDown ? -h : h);

      // Read back as 32-bit bottom-up rows.
      BITMAPINFO info{};
      info.bmiHeader.biWidth = w;
      info.bmiHeader.biHeight = h;
      info.bmiHeader.biBitCount = 32;
      // Rows of 32-bit pixels need no padding, so w * h words hold the image exactly.
      std::vector<std::uint32_t> pixels(std::size_t(w * h));
      ASSERT_EQ(GetDIBits(c.dc, c.bitmap, 0, h, pixels.data(), &info, DIB_RGB_COLORS), h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          COLORREF e = PatternColor(bpp, x, y);
          // COLORREF has red in its low byte while a 32-bit DIB pixel has blue there, so the
          // channels are swapped: RGB(255, 0, 0) is 0x0000FF and becomes 0xFF0000.
          std::uint32_t expected = (GetRValue(e) << 16) | (GetGValue(e) << 8) | GetBValue(e);
          ASSERT_EQ(pixels[std::size_t((h - 1 - y) * w + x)], expected) << x << "," << y;
        }
      // Writing them into a new bitmap of the same depth reproduces the pixels.
      Canvas32 d(w, h, bpp, !topDown);
      // The target has the opposite row order to the source, so the same bottom-up buffer must
      // land correctly in both layouts.
      ASSERT_EQ(SetDIBits(d.dc, d.bitmap, 0, h, pixels.data(), &info, DIB_RGB_COLORS), h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(d.At(x, y), PatternColor(bpp, x, y)) << x << "," << y;
    }
  }
}

TEST(CoreDib, GetDIBitsDescribesAndConvertsToIndexes) {
  Canvas32 c(5, 3, 8);
  SetPixel(c.dc, 0, 2, RGB(255, 255, 0));
  InfoWithColors info{};
  // With a zero bit count and no buffer, the call just describes the bitmap in the header. Later
  // calls reuse that filled header as the requested format.
  info.header.biSize = 40;
  ASSERT_EQ(GetDIBits(c.dc, c.bitmap, 0, 3, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 3);
  EXPECT_EQ(info.header.biBitCount, 8);
  EXPECT_EQ(info.header.biWidth, 5);
  // Five 1-byte pixels are padded to 8 bytes per row, and there are three rows, which also gives
  // the 24-byte buffer below.
  EXPECT_EQ(info.header.biSizeImage, 8u * 3u);
  // Ask for 8-bit bottom-up data: the first stored row is the bottom one.
  info.header.biHeight = 3;
  std::vector<Byte> bits(24);
  ASSERT_EQ(GetDIBits(c.dc, c.bitmap, 0, 3, bits.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 3);
  // The colour is looked up through the returned table, so the test does not depend on which index
  // yellow has. Byte 0 is the pixel set at (0, 2), the left end of the bottom row.
  const RGBQUAD& q = info.colors[bits[0]];
  EXPECT_EQ(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), RGB(255, 255, 0));
  // Only some lines: start counts from the bottom.
  std::fill(bits.begin(), bits.end(), Byte(0xEE));
  ASSERT_EQ(GetDIBits(c.dc, c.bitmap, 2, 5, bits.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 1);
  EXPECT_EQ(bits[8], 0xEE) << "one line written";
}

TEST(CoreDib, CompatibleBitmapsAndDdbBits) {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateCompatibleBitmap(mem, 10, 10);
  BITMAP bm;
  GetObject(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1) << "a fresh memory context holds a monochrome bitmap";
  EXPECT_EQ(bm.bmBits, nullptr);
  HBITMAP screen = CreateCompatibleBitmap(nullptr, 10, 10);
  GetObject(screen, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  HGDIOBJ old = SelectObject(mem, screen);
  // The depth follows the bitmap selected at this moment, which is now the 32-bit one; the same
  // context gave 1 bit before.
  HBITMAP same = CreateCompatibleBitmap(mem, 3, 3);
  GetObject(same, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // A bitmap is selected into one context at a time.
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, screen), nullptr);
  // Putting the old bitmap back releases the 32-bit one, and the second context can then take it.
  SelectObject(mem, old);
  EXPECT_NE(SelectObject(other, screen), nullptr);
  DeleteDC(other);
  DeleteDC(mem);

  // DDB rows are padded to 2 bytes.
  const Byte rows[4] = {0xF0, 0x00, 0x0F, 0x00};
  // Four 1-bit pixels fill half a byte, padded to 2, so the second row starts at index 2 and the
  // whole bitmap takes 4 bytes.
  HBITMAP b = CreateBitmap(4, 2, 1, 1, rows);
  EXPECT_EQ(GetBitmapBits(b, 0, nullptr), 4);
  Byte back[4] = {};
  EXPECT_EQ(GetBitmapBits(b, 4, back), 4);
  EXPECT_EQ(back[0], 0xF0);
  EXPECT_EQ(back[2], 0x0F);
  // At 4 bytes per pixel this would need 40,000,000,000 bytes, more than a 32-bit size can hold.
  EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), nullptr) << "impossible size";
  EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), nullptr) << "no such depth";
  for (HBITMAP h : {mono, screen, same, b}) DeleteObject(h);
}

TEST(CoreDib, StretchDIBitsUsesTheColourTable) {
  // A 1-bit bottom-up DIB whose table is red/blue draws in those colours.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[2];
  } info{};
  info.h.biWidth = 8;
  info.h.biHeight = 2;
  info.h.biBitCount = 1;
  // RGBQUAD lists blue, green, red, so this entry is red and the next one is blue.
  info.c[0] = RGBQUAD{0, 0, 255, 0};
  info.c[1] = RGBQUAD{255, 0, 0, 0};
  const Byte bits[8] = {0xF0, 0, 0, 0, 0x0F, 0, 0, 0};  // bottom row first
  Canvas32 c(8, 2);
  // Each 8-pixel row needs 1 byte but is padded to 4. The byte 0xF0 belongs to the bottom row, so
  // its set bits paint the left half of y=1 blue. The result is the number of lines.
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 8, 2, 0, 0, 8, 2, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(c.Row(1, 0, 8, kBlue), "####....");
  EXPECT_EQ(c.Row(0, 0, 8, kBlue), "....####");
  EXPECT_EQ(c.Row(0, 0, 8, kRed), "####....");
}
