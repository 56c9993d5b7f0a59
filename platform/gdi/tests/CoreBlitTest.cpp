// Block transfers: every ternary raster operation, depth conversions, stretching, transparency.
#include "CoreFixture.h"

namespace {

// A memory context holding a fresh bitmap of the given depth (indexed ones get the default table).
struct Mem {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  // The bitmap that was selected before is kept in old, because the destructor must put it back
  // before it can delete this one.
  Mem(int w, int h, int bpp) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(w, h, 1, UINT(bpp), nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Mem() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Gives the surface behind the handle, so tests can read stored values (bits or table indexes)
  // instead of the colours GetPixel returns.
  gdi::Surface& S() { return *gdi::SurfaceOf(bitmap); }
};

// Reference model for a raster operation, worked out bit by bit. The pattern, source and
// destination bits form a number k from 0 to 7, and bit k of rop is the result. For 0xCC the bits
// 2, 3, 6 and 7 are set, which are exactly the k with a source bit of 1, so the result is S. Only
// 24 bits are computed; the top byte stays 0.
std::uint32_t TruthTable(unsigned rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t out = 0;
  for (int bit = 0; bit < 24; ++bit) {
    unsigned k = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
    out |= ((rop >> k) & 1u) << bit;
  }
  return out;
}

}  // namespace

TEST(CoreBlit, NamedRasterOperations) {
  // M cuts complements back to 24 bits: ~S is 0xFFA5A50F, while the pixel is expected to hold
  // 0xA5A50F.
  const std::uint32_t P = 0x0F33CC, S = 0x5A5AF0, D = 0x3C6699, M = 0xFFFFFF;
  struct Case {
    const char* name;
    DWORD rop;
    std::uint32_t expected;
  } cases[] = {
      {"SRCCOPY", SRCCOPY, S},
      {"SRCPAINT", SRCPAINT, S | D},
      {"SRCAND", SRCAND, S & D},
      {"SRCINVERT", SRCINVERT, S ^ D},
      {"SRCERASE", SRCERASE, S & ~D & M},
      {"NOTSRCCOPY", NOTSRCCOPY, ~S & M},
      {"NOTSRCERASE", NOTSRCERASE, ~(S | D) & M},
      {"MERGECOPY", MERGECOPY, P & S},
      {"MERGEPAINT", MERGEPAINT, (~S | D) & M},
      {"PATCOPY", PATCOPY, P},
      {"PATPAINT", PATPAINT, (P | ~S | D) & M},
      {"PATINVERT", PATINVERT, P ^ D},
      {"DSTINVERT", DSTINVERT, ~D & M},
      {"BLACKNESS", BLACKNESS, 0},
      {"WHITENESS", WHITENESS, M},
      {"DSPDxax", 0x00E20746, ((S & P) | (~S & D)) & M},
  };
  // The constants are written as 0xRRGGBB, like the pixel words in bits, but a COLORREF keeps red
  // in its low byte. Going through RGB lets the pixel be compared with the constant directly.
  auto rgb = [](std::uint32_t v) { return RGB(Byte(v >> 16), Byte(v >> 8), Byte(v)); };
  Canvas32 src(4, 4), dst(4, 4);
  src.Clear(rgb(S));
  for (const Case& c : cases) {
    // The previous operation overwrote the destination, so D has to be restored for each case.
    dst.Clear(rgb(D));
    Selected brush(dst.dc, CreateSolidBrush(rgb(P)));
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, c.rop)) << c.name;
    EXPECT_EQ(dst.bits[5], c.expected) << c.name;
  }
}

TEST(CoreBlit, AllTernaryOperationsFollowTheirTruthTable) {
  const std::uint32_t P = 0xF0F0F0 ^ 0x123456, S = 0xCCCCCC ^ 0x0F0F0F, D = 0xAAAAAA ^ 0x330033;
  auto rgb = [](std::uint32_t v) { return RGB(Byte(v >> 16), Byte(v >> 8), Byte(v)); };
  Canvas32 src(2, 2), dst(2, 2);
  src.Clear(rgb(S));
  Selected brush(dst.dc, CreateSolidBrush(rgb(P)));
  for (unsigned rop = 0; rop < 256; ++rop) {
    dst.Clear(rgb(D));
    // The operation index sits in bits 16 to 23 of a raster code, as in SRCCOPY, 0x00CC0020. The
    // low word is left 0 here, so the result has to follow from the index alone.
    BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, rop << 16);
    ASSERT_EQ(dst.bits[3], TruthTable(rop, P, S, D)) << "rop " << rop;
  }
}

TEST(CoreBlit, PatBltWithPatternsAndXorRestores) {
  Canvas32 c(16, 16);
  c.Noise(3);
  std::vector<Byte> before = c.Snapshot();
  Selected brush(c.dc, CreateHatchBrush(HS_BDIAGONAL, kRed));
  EXPECT_TRUE(PatBlt(c.dc, 12, 12, -10, -10, PATINVERT));  // negative sizes: from the other corner
  EXPECT_NE(c.Snapshot(), before);
  EXPECT_EQ(c.Snapshot()[0], before[0]) << "outside the rectangle";
  // XOR with the same pattern twice gives the old pixels back. This works only if both calls cover
  // columns and rows 2 to 11 and align the hatch in the same way.
  PatBlt(c.dc, 2, 2, 10, 10, PATINVERT);
  EXPECT_EQ(c.Snapshot(), before);
  EXPECT_FALSE(PatBlt(c.dc, 0, 0, 4, 4, SRCCOPY)) << "PatBlt has no source";
}

TEST(CoreBlit, ColourToMonochromeAndBack) {
  Canvas32 colour(8, 1);
  for (int x = 0; x < 8; ++x) SetPixel(colour.dc, x, 0, x % 3 == 0 ? kRed : x % 3 == 1 ? kBlue : kWhite);
  Mem mono(8, 1, 1);
  SetBkColor(colour.dc, kRed);  // source pixels of the background colour become 1 (white)
  BitBlt(mono.dc, 0, 0, 8, 1, colour.dc, 0, 0, SRCCOPY);
  std::string bits;
  for (int x = 0; x < 8; ++x) bits += char('0' + mono.S().GetValue(x, 0));
  // The colours repeat as red, blue, white. White pixels become 0 as well, since only an exact
  // match with the background colour gives 1.
  EXPECT_EQ(bits, "10010010");

  // Monochrome to colour: 0 bits take the text colour, 1 bits the background colour.
  Canvas32 out(8, 1);
  // In this direction both colours are taken from the destination context; in the blit above the
  // background colour was taken from the source context.
  SetTextColor(out.dc, kGreen);
  SetBkColor(out.dc, kBlue);
  BitBlt(out.dc, 0, 0, 8, 1, mono.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(out.Row(0, 0, 8, kBlue), "#..#..#.");
  EXPECT_EQ(out.Row(0, 0, 8, kGreen), ".##.##.#");
}

TEST(CoreBlit, TransparentDrawingByMaskAndByColourKey) {
  // A 4x1 image with a magenta key colour at both ends.
  const COLORREF key = RGB(255, 0, 255);
  Canvas32 image(4, 1);
  SetPixel(image.dc, 0, 0, key);
  SetPixel(image.dc, 1, 0, kRed);
  SetPixel(image.dc, 2, 0, kBlue);
  SetPixel(image.dc, 3, 0, key);
  Canvas32 back(4, 1);
  back.Clear(kGreen);
  TransparentBlt(back.dc, 0, 0, 4, 1, image.dc, 0, 0, 4, 1, key);
  EXPECT_EQ(back.At(0, 0), kGreen);
  EXPECT_EQ(back.At(1, 0), kRed);
  EXPECT_EQ(back.At(2, 0), kBlue);
  EXPECT_EQ(back.At(3, 0), kGreen);

  // The mask idiom: a monochrome mask from the key colour, then SRCINVERT/SRCAND/SRCINVERT.
  Mem mask(4, 1, 1);
  SetBkColor(image.dc, key);
  BitBlt(mask.dc, 0, 0, 4, 1, image.dc, 0, 0, SRCCOPY);
  back.Clear(kGreen);
  // With these two colours the mask bits expand to all zeros and all ones, which the SRCAND step
  // below needs.
  SetTextColor(back.dc, kBlack);
  SetBkColor(back.dc, kWhite);
  // At a key pixel the mask is white, so back ^ key survives the AND and the second XOR with key
  // gives back. At other pixels the mask is black, the AND clears everything and the second XOR
  // leaves the image colour.
  BitBlt(back.dc, 0, 0, 4, 1, image.dc, 0, 0, SRCINVERT);
  BitBlt(back.dc, 0, 0, 4, 1, mask.dc, 0, 0, SRCAND);
  BitBlt(back.dc, 0, 0, 4, 1, image.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(back.At(0, 0), kGreen);
  EXPECT_EQ(back.At(1, 0), kRed);
  EXPECT_EQ(back.At(2, 0), kBlue);
  EXPECT_EQ(back.At(3, 0), kGreen);

  // MaskBlt: SRCCOPY where the mask is 1, the destination kept where it is 0.
  back.Clear(kGreen);
  Mem m2(4, 1, 1);
  m2.S().SetValue(1, 0, 1);
  m2.S().SetValue(2, 0, 1);
  // Index 0xAA has bits 1, 3, 5 and 7 set, the cases with a destination bit of 1, so that
  // operation yields the destination itself.
  MaskBlt(back.dc, 0, 0, 4, 1, image.dc, 0, 0, m2.bitmap, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029));
  EXPECT_EQ(back.At(0, 0), kGreen);
  EXPECT_EQ(back.At(1, 0), kRed);
  EXPECT_EQ(back.At(2, 0), kBlue);
  EXPECT_EQ(back.At(3, 0), kGreen);
}

TEST(CoreBlit, StretchingMirroringAndOverlap) {
  Canvas32 src(2, 2);
  SetPixel(src.dc, 0, 0, kRed);
  SetPixel(src.dc, 1, 0, kGreen);
  SetPixel(src.dc, 0, 1, kBlue);
  SetPixel(src.dc, 1, 1, kBlack);
  Canvas32 big(4, 4);
  StretchBlt(big.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(big.Row(0, 0, 4, kRed), "##..");
  EXPECT_EQ(big.Row(1, 0, 4, kGreen), "..##");
  EXPECT_EQ(big.Row(3, 0, 4, kBlue), "##..");
  // A negative destination width mirrors.
  StretchBlt(big.dc, 3, 0, -4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);  // columns 3 down to 0
  EXPECT_EQ(big.Row(0, 0, 4, kRed), "..##");
  EXPECT_EQ(big.Row(0, 0, 4, kGreen), "##..");

  // Shrinking with BLACKONWHITE keeps thin black lines that plain dropping loses.
  Canvas32 lines(8, 8);
  // At half size, columns 4 and 5 share output column 2. COLORONCOLOR keeps only one of them and
  // the line is lost, BLACKONWHITE combines them with AND and stays black, and HALFTONE averages
  // 255 and 0 to 128.
  for (int y = 0; y < 8; ++y) SetPixel(lines.dc, 5, y, kBlack);
  Canvas32 small(4, 4);
  SetStretchBltMode(small.dc, COLORONCOLOR);
  StretchBlt(small.dc, 0, 0, 4, 4, lines.dc, 0, 0, 8, 8, SRCCOPY);
  EXPECT_EQ(small.Row(0, 0, 4, kBlack), "....");
  SetStretchBltMode(small.dc, BLACKONWHITE);
  StretchBlt(small.dc, 0, 0, 4, 4, lines.dc, 0, 0, 8, 8, SRCCOPY);
  EXPECT_EQ(small.Row(0, 0, 4, kBlack), "..#.");
  SetStretchBltMode(small.dc, HALFTONE);
  StretchBlt(small.dc, 0, 0, 4, 4, lines.dc, 0, 0, 8, 8, SRCCOPY);
  EXPECT_EQ(small.At(2, 0), RGB(128, 128, 128)) << "averaged";

  // Scrolling a surface onto itself by one row and one column.
  Canvas32 c(6, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) SetPixel(c.dc, x, y, RGB(x * 10, y * 10, 0));
  // Source and destination overlap. A plain copy from the top left would read pixels it had
  // already written and smear (0,0) down the diagonal, leaving (5,5) black.
  BitBlt(c.dc, 1, 1, 5, 5, c.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(c.At(5, 5), RGB(40, 40, 0));
  EXPECT_EQ(c.At(1, 1), RGB(0, 0, 0));
  // Now the overlap runs the other way, so a fixed bottom-right-first order would fail here, at
  // (0,0).
  BitBlt(c.dc, 0, 0, 5, 5, c.dc, 1, 1, SRCCOPY);
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(c.At(4, 4), RGB(40, 40, 0));
}

TEST(CoreBlit, BlitsClipToSourceAndDestination) {
  Canvas32 src(4, 4), dst(10, 10);
  src.Clear(kRed);
  IntersectClipRect(dst.dc, 0, 0, 3, 10);
  BitBlt(dst.dc, 1, 1, 8, 8, src.dc, 0, 0, SRCCOPY);  // the source is only 4 wide
  // The 4-pixel source covers columns 1 to 4, and the clip region ends before column 3, so only
  // columns 1 and 2 turn red.
  EXPECT_EQ(dst.Row(2, 0, 10, kRed), ".##.......");
  SelectClipRgn(dst.dc, nullptr);
  dst.Clear(kWhite);
  // Source column 0 lands on column 2, so the red block covers columns 2 to 5; positions outside
  // the source leave the destination alone.
  BitBlt(dst.dc, 0, 0, 10, 10, src.dc, -2, -2, SRCCOPY);
  EXPECT_EQ(dst.Row(3, 0, 10, kRed), "..####....");
  EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
}

TEST(CoreBlit, IndexedBitmapsStoreIndexes) {
  // An 8-bit bitmap with the halftone table: drawing maps to the nearest entry.
  Mem m(4, 4, 8);
  const auto& table = m.S().ColorTable();
  SetPixel(m.dc, 0, 0, RGB(250, 5, 5));
  std::uint32_t index = m.S().GetValue(0, 0);
  // The stored value is an index, so the colour has to be looked up in the table, which holds pure
  // red as the nearest match.
  EXPECT_EQ(RGB(table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue), kRed);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), kRed);
  EXPECT_EQ(GetNearestColor(m.dc, RGB(250, 5, 5)), kRed);
  // Inverting an index gives the inverse colour in the halftone table.
  RECT r{0, 0, 1, 1};
  InvertRect(m.dc, &r);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(0, 255, 255));

  // A monochrome bitmap maps colours to black or white.
  Mem mono(4, 1, 1);
  SetPixel(mono.dc, 0, 0, RGB(100, 100, 100));
  SetPixel(mono.dc, 1, 0, RGB(200, 200, 200));
  EXPECT_EQ(mono.S().GetValue(0, 0), 0u);
  EXPECT_EQ(mono.S().GetValue(1, 0), 1u);

  // Palette indexes in colours are resolved through the selected palette.
  Canvas32 c(2, 2);
  struct {
    // LOGPALETTE has room for one entry only. The array behind it supplies the other two, so head
    // and more must stay next to each other.
    LOGPALETTE head;
    PALETTEENTRY more[2];
  } pal{};
  pal.head.palVersion = 0x300;
  pal.head.palNumEntries = 3;
  pal.head.palPalEntry[0] = {10, 20, 30, 0};
  pal.more[0] = {40, 50, 60, 0};
  pal.more[1] = {70, 80, 90, 0};
  HPALETTE hp = CreatePalette(&pal.head);
  HPALETTE oldPal = SelectPalette(c.dc, hp, 0);
  EXPECT_EQ(RealizePalette(c.dc), 0u);
  SetPixel(c.dc, 0, 0, PALETTEINDEX(2));
  EXPECT_EQ(c.At(0, 0), RGB(70, 80, 90));
  // Entry 1 is (40,50,60), off by only 2, 1 and 1.
  EXPECT_EQ(GetNearestPaletteIndex(hp, RGB(42, 49, 61)), 1u);
  // The old palette is selected again before the new one is deleted, so the context never holds a
  // deleted object.
  SelectPalette(c.dc, oldPal, 0);
  DeleteObject(hp);
}
