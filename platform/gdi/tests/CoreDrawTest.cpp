// Primitives: pixel rules, pen styles and widths, pen modes, brushes, clipping and origins.
#include "CoreFixture.h"

#include <functional>

TEST(CoreDraw, RectangleLineAndEllipsePixelRules) {
  Canvas32 c(40, 40);
  Selected pen(c.dc, CreatePen(PS_SOLID, 1, kBlack));
  Selected brush(c.dc, CreateSolidBrush(kRed));
  // Right and bottom are exclusive, so the box covers x 2 to 7 and y 2 to 5, with the outline on
  // its outermost pixels and the brush inside.
  Rectangle(c.dc, 2, 2, 8, 6);
  EXPECT_EQ(c.Row(2, 0, 10, kBlack), "..######..");
  EXPECT_EQ(c.Row(3, 0, 10, kBlack), "..#....#..");
  EXPECT_EQ(c.Row(3, 0, 10, kRed), "...####...");
  EXPECT_EQ(c.Row(5, 0, 10, kBlack), "..######..");
  EXPECT_EQ(c.At(4, 6), kWhite) << "bottom edge excluded";

  // A line leaves out its last pixel, in every direction.
  c.Clear(kWhite);
  MoveToEx(c.dc, 1, 10, nullptr);
  LineTo(c.dc, 6, 10);
  EXPECT_EQ(c.Row(10, 0, 8, kBlack), ".#####..");
  // This line starts at (6, 10), the pixel the previous one left out, so joined lines have no gap
  // and the shared point is drawn once.
  LineTo(c.dc, 6, 14);
  EXPECT_EQ(c.Column(6, 10, 16, kBlack), "####..");
  POINT pos;
  // The current position is the end point that was asked for, even though that pixel was not
  // painted.
  GetCurrentPositionEx(c.dc, &pos);
  EXPECT_EQ(pos, (POINT{6, 14}));
  MoveToEx(c.dc, 20, 20, nullptr);
  LineTo(c.dc, 24, 24);
  EXPECT_EQ(c.At(23, 23), kBlack);
  EXPECT_EQ(c.At(24, 24), kWhite);

  // An ellipse fits its box without the right and bottom edges.
  c.Clear(kWhite);
  // An 11-pixel box has its centre on pixel 5 and its extremes on 0 and 10, which makes exact
  // mirror checks possible.
  Ellipse(c.dc, 0, 0, 11, 11);
  EXPECT_EQ(c.At(5, 0), kBlack);
  EXPECT_EQ(c.At(0, 5), kBlack);
  EXPECT_EQ(c.At(10, 5), kBlack);
  EXPECT_EQ(c.At(5, 10), kBlack);
  EXPECT_EQ(c.At(11, 5), kWhite);
  EXPECT_EQ(c.At(0, 0), kWhite);
  EXPECT_EQ(c.At(5, 5), kRed);
  // Symmetric about its centre.
  for (int y = 0; y < 11; ++y) {
    std::string row = c.Row(y, 0, 11, kBlack);
    EXPECT_EQ(row, std::string(row.rbegin(), row.rend())) << y;
    EXPECT_EQ(row, c.Row(10 - y, 0, 11, kBlack)) << y;
  }
}

TEST(CoreDraw, NullPenShapesAreOnePixelSmaller) {
  Canvas32 c(20, 20);
  Selected pen(c.dc, GetStockObject(NULL_PEN));
  Selected brush(c.dc, CreateSolidBrush(kBlue));
  Rectangle(c.dc, 2, 2, 8, 6);
  // With no outline the fill covers x 2 to 6 and y 2 to 4. The same box with a 1-pixel pen reaches
  // x 7 and y 5.
  EXPECT_EQ(c.Row(2, 0, 10, kBlue), "..#####...");
  EXPECT_EQ(c.Column(2, 0, 8, kBlue), "..###...");
}

TEST(CoreDraw, EllipseWithNegativeCoordinatesAndOrigins) {
  Canvas32 a(30, 30), b(30, 30);
  Selected pa(a.dc, CreatePen(PS_SOLID, 1, kBlack)), pb(b.dc, CreatePen(PS_SOLID, 1, kBlack));
  // The same ellipse through the viewport origin, the window origin, and plain coordinates.
  SetViewportOrgEx(a.dc, 15, 15, nullptr);
  Ellipse(a.dc, -10, -8, 10, 8);
  // A window origin is subtracted from logical coordinates, so -15 shifts by +15 just as the
  // viewport origin does. The left edge lands on -10 + 15 = 5 and the last column on 9 + 15 = 24.
  SetWindowOrgEx(b.dc, -15, -15, nullptr);
  Ellipse(b.dc, -10, -8, 10, 8);
  EXPECT_EQ(a.Snapshot(), b.Snapshot());
  EXPECT_EQ(a.At(5, 15), kBlack);
  EXPECT_EQ(a.At(24, 15), kBlack);
  EXPECT_EQ(a.At(25, 15), kWhite);
  EXPECT_EQ(a.At(15, 7), kBlack);
  EXPECT_EQ(a.At(15, 22), kBlack);
}

// Checks each pen style pixel by pixel over 40 pixels. Dashes are 18 on and 6 off, dots 3 and 3;
// the two mixed styles also repeat after 24 pixels, for example 9, 6, 3, 6 for PS_DASHDOT. Gaps
// take the background colour in OPAQUE mode and are left alone in TRANSPARENT mode.
TEST(CoreDraw, PenStylesTable) {
  struct Case {
    int style;
    int bkMode;
    const char* pattern;  // '#' pen, 'o' background colour, '.' untouched
  } cases[] = {
      {PS_SOLID, OPAQUE, "########################################"},
      {PS_DASH, TRANSPARENT, "##################......################"},
      {PS_DOT, TRANSPARENT, "###...###...###...###...###...###...###."},
      {PS_DASHDOT, TRANSPARENT, "#########......###......#########......#"},
      {PS_DASHDOTDOT, TRANSPARENT, "#########...###...###...#########...###."},
      {PS_DASH, OPAQUE, "##################oooooo################"},
      {PS_NULL, OPAQUE, "........................................"},
  };
  for (const Case& k : cases) {
    Canvas32 c(50, 4);
    Selected pen(c.dc, CreatePen(k.style, 1, kBlack));
    SetBkMode(c.dc, k.bkMode);
    // Green differs from both the pen and the canvas, so a painted gap can be told from an
    // untouched one.
    SetBkColor(c.dc, kGreen);
    MoveToEx(c.dc, 0, 1, nullptr);
    LineTo(c.dc, 40, 1);
    std::string got;
    for (int x = 0; x < 40; ++x) got += c.At(x, 1) == kBlack ? '#' : c.At(x, 1) == kGreen ? 'o' : '.';
    EXPECT_EQ(got, k.pattern) << "style " << k.style;
  }
}

TEST(CoreDraw, StylePatternContinuesAlongAPolyline) {
  Canvas32 c(30, 4);
  Selected pen(c.dc, CreatePen(PS_DOT, 1, kBlack));
  SetBkMode(c.dc, TRANSPARENT);
  POINT pts[] = {{0, 1}, {4, 1}, {20, 1}};
  // The first segment covers x 0 to 3 and ends one pixel into a gap. The second must go on from
  // step 4 of the pattern; restarting there would give "###.###".
  Polyline(c.dc, pts, 3);
  EXPECT_EQ(c.Row(1, 0, 20, kBlack), "###...###...###...##");
}

TEST(CoreDraw, WidePensAndInsideFrame) {
  Canvas32 c(60, 60);
  {
    Selected pen(c.dc, CreatePen(PS_SOLID, 5, kBlack));
    MoveToEx(c.dc, 10, 10, nullptr);
    LineTo(c.dc, 30, 10);
    // A width of 5 puts two pixels on either side of y=10, so rows 8 to 12 are black.
    EXPECT_EQ(c.Column(20, 6, 15, kBlack), "..#####..");
    // Round caps reach half the width beyond both ends.
    EXPECT_EQ(c.Row(10, 6, 35, kBlack), "..#########################..");
  }
  c.Clear(kWhite);
  {
    // PS_INSIDEFRAME keeps the whole width within the box: the 4-pixel bands are x 10 to 13 and 26
    // to 29, leaving 12 pixels of fill.
    Selected pen(c.dc, CreatePen(PS_INSIDEFRAME, 4, kBlack));
    Selected brush(c.dc, CreateSolidBrush(kRed));
    Rectangle(c.dc, 10, 10, 30, 30);
    EXPECT_EQ(c.Row(20, 8, 32, kBlack), "..####............####..");
    EXPECT_EQ(c.Row(20, 8, 32, kRed), "......############......");
    EXPECT_EQ(c.Column(20, 8, 32, kBlack), "..####............####..");
  }
  c.Clear(kWhite);
  {
    // A centred wide pen straddles the outline.
    Selected pen(c.dc, CreatePen(PS_SOLID, 3, kBlack));
    Selected brush(c.dc, CreateSolidBrush(kRed));
    Rectangle(c.dc, 10, 10, 30, 30);
    // The outline runs along x=10 and x=29, and a width of 3 adds a pixel on both sides: 9 to 11
    // and 28 to 30. The fill begins at 12.
    EXPECT_EQ(c.Row(20, 7, 33, kBlack), "..###................###..");
    EXPECT_EQ(c.At(12, 20), kRed);
  }
}

TEST(CoreDraw, PenModesTable) {
  // Pen colour P and destination D as 0x00RRGGBB words; expected results by each mode's formula.
  const std::uint32_t P = 0x5AC30F, D = 0x3366A5, M = 0xFFFFFF;
  struct Case {
    int mode;
    std::uint32_t expected;
  } cases[] = {
      {R2_BLACK, 0},           {R2_NOTMERGEPEN, ~(P | D) & M}, {R2_MASKNOTPEN, ~P & D & M},
      {R2_NOTCOPYPEN, ~P & M}, {R2_MASKPENNOT, P & ~D & M},    {R2_NOT, ~D & M},
      {R2_XORPEN, P ^ D},      {R2_NOTMASKPEN, ~(P & D) & M},  {R2_MASKPEN, P & D},
      {R2_NOTXORPEN, ~(P ^ D) & M}, {R2_NOP, D},               {R2_MERGENOTPEN, (~P | D) & M},
      {R2_COPYPEN, P},         {R2_MERGEPENNOT, (P | ~D) & M}, {R2_MERGEPEN, P | D},
      {R2_WHITE, M},
  };
  // The words have red in the high colour byte and COLORREF has it in the low one, so values must
  // pass through here before they go to a drawing call.
  auto rgb = [](std::uint32_t v) { return RGB(Byte(v >> 16), Byte(v >> 8), Byte(v)); };
  for (const Case& k : cases) {
    Canvas32 c(8, 8);
    c.Clear(rgb(D));
    Selected pen(c.dc, CreatePen(PS_SOLID, 1, rgb(P)));
    SetROP2(c.dc, k.mode);
    MoveToEx(c.dc, 0, 3, nullptr);
    LineTo(c.dc, 8, 3);
    // The stored word is read directly, at row 3, column 4 of an 8-pixel-wide canvas, and is
    // compared without converting it to COLORREF. The row above must still hold D.
    EXPECT_EQ(c.bits[3 * 8 + 4], k.expected) << "mode " << k.mode;
    EXPECT_EQ(c.bits[2 * 8 + 4], D);
  }
}

// Checks the property that rubber-band drawing relies on: D ^ P ^ P is D again, provided both
// calls touch the same pixels with the same colours. The focus, invert and pattern-invert entries
// use their own inverting operations instead of the pen mode.
TEST(CoreDraw, XorDrawingTwiceRestoresPixels) {
  using Draw = std::function<void(HDC)>;
  POINT poly[] = {{5, 5}, {50, 10}, {30, 55}, {8, 40}, {45, 45}};
  std::vector<std::pair<const char*, Draw>> draws = {
      {"line", [](HDC dc) { MoveToEx(dc, 3, 4, nullptr); LineTo(dc, 57, 41); }},
      {"rectangle", [](HDC dc) { Rectangle(dc, 5, 6, 40, 33); }},
      {"ellipse", [](HDC dc) { Ellipse(dc, -5, 3, 50, 47); }},
      {"roundrect", [](HDC dc) { RoundRect(dc, 4, 4, 50, 40, 12, 9); }},
      {"polygon", [&](HDC dc) { Polygon(dc, poly, 5); }},
      {"polyline", [&](HDC dc) { Polyline(dc, poly, 5); }},
      {"pie", [](HDC dc) { Pie(dc, 5, 5, 55, 45, 50, 5, 5, 40); }},
      {"chord", [](HDC dc) { Chord(dc, 5, 5, 55, 45, 50, 5, 5, 40); }},
      {"arc", [](HDC dc) { Arc(dc, 5, 5, 55, 45, 5, 5, 50, 40); }},
      {"focus", [](HDC dc) { RECT r{3, 3, 40, 30}; DrawFocusRect(dc, &r); }},
      {"invert", [](HDC dc) { RECT r{3, 3, 40, 30}; InvertRect(dc, &r); }},
      {"patinvert", [](HDC dc) { PatBlt(dc, 2, 2, 30, 30, PATINVERT); }},
  };
  // The wide pen makes outlines overlap the fill and themselves, and that overlap must come out
  // the same on both calls.
  for (int width : {1, 6}) {
    for (auto& [name, draw] : draws) {
      Canvas32 c(60, 60);
      c.Noise(7);
      Selected pen(c.dc, CreatePen(PS_SOLID, width, RGB(0x12, 0x80, 0xF0)));
      Selected brush(c.dc, CreateHatchBrush(HS_DIAGCROSS, RGB(0x40, 0x20, 0x10)));
      SetROP2(c.dc, R2_XORPEN);
      std::vector<Byte> before = c.Snapshot();
      draw(c.dc);
      // Without this check a call that does nothing would pass the restore test below.
      EXPECT_NE(c.Snapshot(), before) << name << " drew nothing";
      draw(c.dc);
      EXPECT_EQ(c.Snapshot(), before) << name << " width " << width;
    }
  }
}

TEST(CoreDraw, BrushesHatchesAndPatterns) {
  Canvas32 c(16, 16);
  c.Clear(kBlue);
  HBRUSH cross = CreateHatchBrush(HS_CROSS, kBlack);
  RECT r{0, 0, 16, 16};
  // Hatch gaps take the background colour in the default opaque mode. White tells them apart from
  // the blue canvas.
  SetBkColor(c.dc, kWhite);
  FillRect(c.dc, &r, cross);
  // The cross hatch repeats every 8 pixels with its lines on row 3 and column 3, so row 3 is solid
  // and row 0 has marks at x 3 and 11.
  EXPECT_EQ(c.Row(3, 0, 16, kBlack), "################");
  EXPECT_EQ(c.Row(0, 0, 16, kBlack), "...#.......#....");
  EXPECT_EQ(c.Row(0, 0, 16, kWhite), "###.#######.####");
  // Transparent mode leaves the hatch background alone.
  c.Clear(kBlue);
  SetBkMode(c.dc, TRANSPARENT);
  FillRect(c.dc, &r, cross);
  EXPECT_EQ(c.Row(0, 0, 16, kBlue), "###.#######.####");
  DeleteObject(cross);

  // A monochrome pattern: 0 bits in the text colour, 1 bits in the background colour.
  const Word rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};  // 2-byte DDB rows
  // The low byte of each word comes first in memory and holds the 8 pixels; the high byte is
  // padding. The leftmost pixel is the top bit, so 0xAA starts with 1 and 0x55 with 0.
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH pb = CreatePatternBrush(pat);
  SetTextColor(c.dc, kRed);
  SetBkColor(c.dc, kGreen);
  FillRect(c.dc, &r, pb);
  // The bit at (0, 0) is 1 and gives the background green. Its neighbours at (1, 0) and (0, 1) are
  // 0 and give the text red.
  EXPECT_EQ(c.At(0, 0), kGreen);
  EXPECT_EQ(c.At(1, 0), kRed);
  EXPECT_EQ(c.At(0, 1), kRed);
  EXPECT_EQ(c.At(8, 0), kGreen) << "pattern repeats";
  // The brush origin shifts the pattern.
  SetBrushOrgEx(c.dc, 1, 0, nullptr);
  FillRect(c.dc, &r, pb);
  // With the origin at 1, x=0 shows pattern column 7. That is the lowest bit of 0xAA, a 0, so the
  // pixel turns from green to red.
  EXPECT_EQ(c.At(0, 0), kRed);
  DeleteObject(pb);
  DeleteObject(pat);

  // System colour brushes given as index + 1.
  FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BTNFACE + 1)));
  EXPECT_EQ(c.At(5, 5), GetSysColor(COLOR_BTNFACE));
}

TEST(CoreDraw, PolygonFillModes) {
  POINT star[] = {{50, 0}, {80, 100}, {0, 40}, {100, 40}, {20, 100}};
  Canvas32 c(110, 110);
  Selected pen(c.dc, GetStockObject(NULL_PEN));
  Selected brush(c.dc, CreateSolidBrush(kRed));
  Polygon(c.dc, star, 5);
  // The outline winds twice around the centre. Alternate filling, the default, counts that as
  // outside, while the tip at (50, 10) is enclosed once and is filled.
  EXPECT_EQ(c.At(50, 55), kWhite);
  EXPECT_EQ(c.At(50, 10), kRed);
  SetPolyFillMode(c.dc, WINDING);
  // No clearing is needed, since winding mode fills the same tips and adds the centre.
  Polygon(c.dc, star, 5);
  EXPECT_EQ(c.At(50, 55), kRed);
  // PolyPolygon: a square with a square hole.
  c.Clear(kWhite);
  POINT pts[] = {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {10, 10}, {20, 10}, {20, 20}, {10, 20}};
  int counts[] = {4, 4};
  // Both squares run in the same direction, so winding mode would fill the hole. Alternate mode
  // leaves x 10 to 19 empty.
  SetPolyFillMode(c.dc, ALTERNATE);
  PolyPolygon(c.dc, pts, counts, 2);
  EXPECT_EQ(c.Row(15, 0, 32, kRed), "##########..........##########..");
}

TEST(CoreDraw, ArcsPiesAndChords) {
  Canvas32 c(60, 60);
  Selected pen(c.dc, CreatePen(PS_SOLID, 1, kBlack));
  Selected brush(c.dc, CreateSolidBrush(kRed));
  // The upper half: from the right radial counter-clockwise to the left one.
  Pie(c.dc, 10, 10, 51, 51, 60, 30, 0, 30);
  // The box spans 10 to 50 with its centre at (30, 30). The two points given to Pie only set
  // directions from that centre, so they may lie outside the box.
  EXPECT_EQ(c.At(30, 10), kBlack) << "top of the arc";
  EXPECT_EQ(c.At(30, 20), kRed) << "inside the upper half";
  EXPECT_EQ(c.At(30, 40), kWhite) << "lower half untouched";
  EXPECT_EQ(c.At(20, 30), kBlack) << "radial line";
  c.Clear(kWhite);
  // The same two radials now select the other half, because the arc runs from the first to the
  // second in the opposite direction.
  SetArcDirection(c.dc, AD_CLOCKWISE);
  Pie(c.dc, 10, 10, 51, 51, 60, 30, 0, 30);
  EXPECT_EQ(c.At(30, 40), kRed);
  EXPECT_EQ(c.At(30, 20), kWhite);
  c.Clear(kWhite);
  // The direction stays in the context, so it must be put back before the chord and arc below,
  // which count on counter-clockwise.
  SetArcDirection(c.dc, AD_COUNTERCLOCKWISE);
  // A chord of the top-right quarter: the part beyond the chord line only.
  Chord(c.dc, 10, 10, 51, 51, 60, 30, 30, 0);
  // The chord joins (50, 30) and (30, 10), where x - y is 20. At (42, 19) the difference is 23,
  // beyond the line and filled; at (34, 26) it is 8, which a pie would fill but a chord does not.
  EXPECT_EQ(c.At(42, 19), kRed);
  EXPECT_EQ(c.At(34, 26), kWhite) << "between the centre and the chord";
  c.Clear(kWhite);
  Arc(c.dc, 10, 10, 51, 51, 60, 30, 0, 30);
  EXPECT_EQ(c.At(30, 10), kBlack);
  EXPECT_EQ(c.At(30, 50), kWhite);
  EXPECT_EQ(c.At(30, 20), kWhite) << "arcs do not fill";
}

TEST(CoreDraw, FloodFillAndPixels) {
  Canvas32 c(30, 30);
  Selected pen(c.dc, CreatePen(PS_SOLID, 1, kBlack));
  // A hollow brush leaves the inside of the rectangle white, so there is something for the flood
  // fill to change.
  Selected hollow(c.dc, GetStockObject(NULL_BRUSH));
  Rectangle(c.dc, 5, 5, 20, 20);
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(c.dc, red);
  // This form spreads over any colour until it meets black. The frame lies on 5 and 19, so the
  // fill reaches 6 to 18 and does not leak out.
  EXPECT_TRUE(FloodFill(c.dc, 10, 10, kBlack));
  EXPECT_EQ(c.At(6, 6), kRed);
  EXPECT_EQ(c.At(18, 18), kRed);
  EXPECT_EQ(c.At(5, 5), kBlack);
  EXPECT_EQ(c.At(2, 2), kWhite);
  // Surface fill: replace the red area by green.
  HBRUSH green = CreateSolidBrush(kGreen);
  SelectObject(c.dc, green);
  // Surface mode works the other way round: it spreads while pixels are red and stops at the first
  // other colour.
  EXPECT_TRUE(ExtFloodFill(c.dc, 10, 10, kRed, FLOODFILLSURFACE));
  EXPECT_EQ(c.At(6, 6), kGreen);
  EXPECT_FALSE(ExtFloodFill(c.dc, 2, 2, kRed, FLOODFILLSURFACE)) << "start pixel not of that colour";
  // The brush that was selected before goes back first, so neither of the two being deleted is
  // still in use.
  SelectObject(c.dc, old);
  DeleteObject(red);
  DeleteObject(green);

  EXPECT_EQ(SetPixel(c.dc, 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(1, 2, 3));
  // Valid x runs from 0 to 29. Both calls report a point outside the canvas with CLR_INVALID.
  EXPECT_EQ(GetPixel(c.dc, 30, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(c.dc, -1, 0, kRed), CLR_INVALID);
}

TEST(CoreDraw, ClippingByRegionsAndOrigins) {
  Canvas32 c(40, 40);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT all{0, 0, 40, 40};
  IntersectClipRect(c.dc, 10, 10, 20, 20);
  // Taking out the small square leaves a region with a hole. On row 12 that allows x 10, 11 and 14
  // to 19.
  ExcludeClipRect(c.dc, 12, 12, 14, 14);
  FillRect(c.dc, &all, red);
  EXPECT_EQ(c.Row(12, 8, 22, kRed), "..##..######..");
  EXPECT_EQ(c.Row(9, 8, 22, kRed), "..............");
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
  // The box is the outer bounds and ignores the hole, so a rectangle inside it can still be
  // invisible, as the next checks show.
  EXPECT_EQ(box, (RECT{10, 10, 20, 20}));
  // The first rectangle lies wholly in the hole. The second overlaps the clip in the single pixel
  // (10, 10), which is enough to count as visible.
  RECT in{13, 13, 14, 14}, partly{5, 5, 11, 11};
  EXPECT_FALSE(RectVisible(c.dc, &in));
  EXPECT_TRUE(RectVisible(c.dc, &partly));
  EXPECT_FALSE(PtVisible(c.dc, 12, 13));
  EXPECT_TRUE(PtVisible(c.dc, 15, 15));

  // Clip regions are in device coordinates: the viewport origin moves drawing, not the clip.
  c.Clear(kWhite);
  HRGN rgn = CreateRectRgn(0, 0, 10, 10);
  // Selecting a region replaces the earlier clip with its hole, so the result is a simple
  // rectangle again.
  EXPECT_EQ(SelectClipRgn(c.dc, rgn), SIMPLEREGION);
  SetViewportOrgEx(c.dc, 5, 5, nullptr);
  FillRect(c.dc, &all, red);
  // The fill now starts at device x 5 and the clip still ends before 10, so five pixels are
  // painted.
  EXPECT_EQ(c.Row(7, 0, 12, kRed), ".....#####..");
  EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{-5, -5, 5, 5})) << "the clip box is in logical coordinates";
  // GetClipRgn copies into a region that must already exist, so an empty one is made first. It
  // returns 1 when a clip is set and 0 when there is none.
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(c.dc, got), 1);
  EXPECT_TRUE(EqualRgn(got, rgn));
  SelectClipRgn(c.dc, nullptr);
  EXPECT_EQ(GetClipRgn(c.dc, got), 0);
  // The selected region is a copy: changing it afterwards changes nothing.
  OffsetRgn(rgn, 100, 100);
  // The moved region spans 100 to 110, off the 40 by 40 canvas, so nothing is left to draw on.
  EXPECT_EQ(ExtSelectClipRgn(c.dc, rgn, RGN_COPY), NULLREGION);
  DeleteObject(rgn);
  DeleteObject(got);
  DeleteObject(red);
}

TEST(CoreDraw, SaveAndRestoreState) {
  Canvas32 c(20, 20);
  HPEN red = CreatePen(PS_SOLID, 1, kRed);
  int level = SaveDC(c.dc);
  EXPECT_EQ(level, 1);
  HGDIOBJ old = SelectObject(c.dc, red);
  SetROP2(c.dc, R2_XORPEN);
  SetViewportOrgEx(c.dc, 3, 4, nullptr);
  IntersectClipRect(c.dc, 0, 0, 2, 2);
  // The second save already includes the red pen, the XOR mode, the origin and the clip. The
  // background colour is the one thing changed after it.
  EXPECT_EQ(SaveDC(c.dc), 2);
  SetBkColor(c.dc, kBlue);
  // A negative level counts back from the newest save, so this undoes just the background colour
  // and the red pen stays selected.
  EXPECT_TRUE(RestoreDC(c.dc, -1));
  EXPECT_EQ(GetBkColor(c.dc), kWhite);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), red);
  // A positive level is absolute: this returns to the state before the first change and drops the
  // saved entry, so asking for level 1 again fails below.
  EXPECT_TRUE(RestoreDC(c.dc, level));
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), old);
  EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
  POINT org;
  GetViewportOrgEx(c.dc, &org);
  EXPECT_EQ(org, (POINT{0, 0}));
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{0, 0, 20, 20}));
  EXPECT_FALSE(RestoreDC(c.dc, 1)) << "that level is gone";
  EXPECT_TRUE(DeleteObject(red));
}

TEST(CoreDraw, ObjectsSelectedWhileDeletedLiveUntilReleased) {
  Canvas32 c(10, 10);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HGDIOBJ old = SelectObject(c.dc, pen);
  // Deleting a selected pen reports success, but the pen must keep working until it is deselected,
  // as the line drawn next shows.
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN) << "still selected";
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 5, 0);
  EXPECT_EQ(c.At(2, 0), kRed);
  SelectObject(c.dc, old);
  // Selecting the old pen releases the last use, and the pending deletion takes place then. A type
  // of 0 means the handle is no longer valid.
  EXPECT_EQ(GetObjectType(pen), 0) << "freed when released";
  EXPECT_EQ(SelectObject(c.dc, pen), nullptr) << "a dead handle is refused";
  EXPECT_FALSE(DeleteObject(pen));
  // Deleting a stock object also reports success, yet has no effect, so callers need not treat
  // stock handles specially.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN) << "stock objects stay";

  LOGPEN lp;
  HPEN wide = CreatePen(PS_DASH, 3, kBlue);
  EXPECT_EQ(GetObject(wide, sizeof lp, &lp), int(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, kBlue);
  // A buffer that cannot hold the LOGPEN gives 0, not a partial copy size.
  EXPECT_EQ(GetObject(wide, 2, &lp), 0) << "buffer too small";
  DeleteObject(wide);
}

TEST(CoreDraw, EdgesAndFrameControls) {
  Canvas32 c(40, 40);
  RECT r{2, 2, 20, 20};
  // BF_ADJUST shrinks the rectangle past the two one-pixel rings of the edge, from 2..20 to 4..18,
  // and BF_MIDDLE fills what remains with the face colour.
  EXPECT_TRUE(DrawEdge(c.dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE));
  EXPECT_EQ(r, (RECT{4, 4, 18, 18}));
  EXPECT_EQ(c.At(2, 2), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(c.At(3, 3), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(c.At(19, 19), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(c.At(18, 18), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(c.At(19, 2), GetSysColor(COLOR_3DDKSHADOW)) << "the right edge owns the top-right corner";
  EXPECT_EQ(c.At(10, 10), GetSysColor(COLOR_BTNFACE));

  c.Clear(kWhite);
  RECT s{0, 0, 20, 20};
  // Just the left and top sides are drawn, and without BF_MIDDLE the inside and the right side
  // stay white.
  DrawEdge(c.dc, &s, EDGE_SUNKEN, BF_LEFT | BF_TOP);
  EXPECT_EQ(c.At(0, 5), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(c.At(1, 5), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(c.At(19, 5), kWhite);

  c.Clear(kWhite);
  RECT f{0, 0, 10, 10};
  // The rectangle is passed by reference and comes back 2 pixels smaller on each side, so f can be
  // used directly for the contents.
  Frame3D(c.dc, f, clBtnHighlight, clBtnShadow, 2);
  EXPECT_EQ(f, (RECT{2, 2, 8, 8}));
  EXPECT_EQ(c.At(1, 5), kWhite == GetSysColor(COLOR_BTNHIGHLIGHT) ? kWhite : GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(c.At(8, 5), GetSysColor(COLOR_BTNSHADOW));

  // Frame controls: the arrow points where asked and the pushed state moves it.
  auto glyph = [&](UINT state) {
    c.Clear(kWhite);
    RECT b{0, 0, 16, 16};
    DrawFrameControl(c.dc, &b, DFC_SCROLL, state);
    std::string out;
    for (int y = 5; y < 11; ++y) out += c.Row(y, 2, 14, GetSysColor(COLOR_BTNTEXT)) + "|";
    return out;
  };
  EXPECT_EQ(glyph(DFCS_SCROLLDOWN), "............|..#######...|...#####....|....###.....|.....#......|............|");
  EXPECT_EQ(glyph(DFCS_SCROLLUP), "............|.....#......|....###.....|...#####....|..#######...|............|");
  // The pushed arrow has the same shape, one pixel further right and down: its wide row moves from
  // y 6, x 4 to 10, to y 7, x 5 to 11.
  EXPECT_EQ(glyph(DFCS_SCROLLDOWN | DFCS_PUSHED | DFCS_FLAT), "............|............|...#######..|....#####...|.....###....|......#.....|");
  EXPECT_EQ(glyph(DFCS_SCROLLCOMBOBOX | DFCS_INACTIVE), "............|............|............|............|............|............|")
      << "inactive arrows are grey";
  // Looks at the combo box arrow left by the last glyph call. The text colour is missing there,
  // but the arrow is present in the shadow colour.
  EXPECT_EQ(c.At(7, 8), GetSysColor(COLOR_BTNSHADOW));

  // A checked check box shows its mark; an unchecked one does not.
  c.Clear(kWhite);
  RECT cb{0, 0, 13, 13};
  DrawFrameControl(c.dc, &cb, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  int marks = 0;
  for (int y = 0; y < 13; ++y) {
    std::string row = c.Row(y, 0, 13, GetSysColor(COLOR_WINDOWTEXT));
    // Counts the pixels in the text colour, so the test asks for a mark of some size without
    // fixing its exact shape.
    marks += int(std::count(row.begin(), row.end(), '#'));
  }
  EXPECT_GE(marks, 15);
  EXPECT_EQ(c.At(6, 6) == GetSysColor(COLOR_WINDOW) || c.At(6, 6) == GetSysColor(COLOR_WINDOWTEXT), true);
  c.Clear(kWhite);
  DrawFrameControl(c.dc, &cb, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
  EXPECT_EQ(c.At(5, 5), GetSysColor(COLOR_WINDOWTEXT)) << "the radio dot";
  EXPECT_EQ(c.At(0, 0), kWhite) << "outside the circle";
}

TEST(CoreDraw, WideStyledPensDrawScaledDashes) {
  Canvas32 c(50, 20);
  Selected pen(c.dc, CreatePen(PS_DASH, 4, kBlack));
  MoveToEx(c.dc, 0, 10, nullptr);
  LineTo(c.dc, 40, 10);
  // Dashes grow with the pen: at width 4 they are 12 on and 4 off, three widths and one. The ends
  // are flat, so nothing is drawn past x 39, unlike the round caps of a solid wide pen.
  EXPECT_EQ(c.Row(10, 0, 42, kBlack), "############....############....########..");
  // An even width cannot be centred on y=10; it covers rows 8 to 11, with the extra pixel above.
  // Column 13 lies in the first gap, 12 to 15.
  EXPECT_EQ(c.Column(5, 6, 14, kBlack), "..####..");
  EXPECT_EQ(c.Column(13, 6, 14, kBlack), "........");
  // XOR drawing with a dashed wide pen still restores.
  c.Noise(11);
  std::vector<Byte> before = c.Snapshot();
  SetROP2(c.dc, R2_XORPEN);
  POINT path[] = {{2, 2}, {45, 5}, {30, 18}, {3, 15}};
  // The two shapes are drawn in turn rather than in pairs. XOR gives the same result in any order,
  // so it is enough that each is drawn twice.
  Polyline(c.dc, path, 4);
  Rectangle(c.dc, 4, 4, 40, 16);
  Polyline(c.dc, path, 4);
  Rectangle(c.dc, 4, 4, 40, 16);
  EXPECT_EQ(c.Snapshot(), before);
}

TEST(CoreDraw, PushButtonStates) {
  struct Case {
    UINT state;
    // These are system colour indexes, not colours, and are looked up when the corners are
    // checked.
    int topLeft, bottomRight;
  } cases[] = {
      {DFCS_BUTTONPUSH, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW},
      {DFCS_BUTTONPUSH | DFCS_PUSHED, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
      {DFCS_BUTTONPUSH | DFCS_PUSHED | DFCS_FLAT, COLOR_BTNSHADOW, COLOR_BTNSHADOW},
  };
  for (const Case& k : cases) {
    Canvas32 c(20, 20);
    RECT r{0, 0, 20, 20};
    // DFCS_ADJUSTRECT returns the area inside the edge. It is 2 pixels in from each side in all
    // three states, including the flat one.
    EXPECT_TRUE(DrawFrameControl(c.dc, &r, DFC_BUTTON, k.state | DFCS_ADJUSTRECT));
    EXPECT_EQ(r, (RECT{2, 2, 18, 18}));
    EXPECT_EQ(c.At(0, 0), GetSysColor(k.topLeft)) << k.state;
    EXPECT_EQ(c.At(19, 19), GetSysColor(k.bottomRight)) << k.state;
    EXPECT_EQ(c.At(10, 10), GetSysColor(COLOR_BTNFACE)) << k.state;
  }
  // A checked (latched) button shows the dithered face.
  Canvas32 c(20, 20);
  RECT r{0, 0, 20, 20};
  DrawFrameControl(c.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_CHECKED);
  // Adjacent pixels must differ. The test does not say which one has which colour, so the dither
  // may start on either.
  EXPECT_NE(c.At(10, 10), c.At(11, 10));
}
