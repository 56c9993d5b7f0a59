// Fonts and text output on real bitmaps: face mapping, metrics, stable extents, alignment,
// opaque and clipped output, origins and clip regions, DrawText with the real fonts, and 1-bit
// glyphs on palette targets.
#include "../src/FontEngine.h"

#include <gdi/Gdi.h>
#include <gdi/Text.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// A memory context with a white bitmap of the given depth.
class Canvas {
public:
  // The bitmap is painted white after it is selected, so Ink later finds only what the test itself
  // drew. The bitmap displaced from the context is kept in old for the destructor.
  Canvas(int w, int h, int bpp = 32) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = gdi::CreateBitmapFromSurface(std::make_unique<gdi::Surface>(w, h, bpp));
    old = SelectObject(dc, bitmap);
    RECT r{0, 0, w, h};
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(dc, &r, white);
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
  }
  // Objects are taken out of the context before they are deleted, and the context goes last. The
  // original font goes back only if Use was ever called.
  ~Canvas() {
    if (font) {
      SelectObject(dc, oldFont);
      DeleteObject(font);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Takes ownership of f, so a caller must not delete it. The first call saves the context's own
  // font for the destructor. Later calls delete the previous test font, which is free to go
  // because f has already replaced it in the context.
  void Use(HFONT f) {
    HGDIOBJ prev = SelectObject(dc, f);
    if (!font) oldFont = prev;
    else DeleteObject(font);
    font = f;
  }
  gdi::Surface& S() { return *gdi::SurfaceOf(bitmap); }
  COLORREF At(int x, int y) { return GetPixel(dc, x, y); }
  // The box of pixels that are not white (left, top, right, bottom exclusive), or empty.
  RECT Ink() {
    // The box starts inside out, so the first inked pixel sets all four edges. A single pixel at
    // (3, 4) gives {3, 4, 4, 5}, because right and bottom are stored as one past the pixel.
    RECT b{1 << 30, 1 << 30, -1, -1};
    for (int y = 0; y < S().Height(); ++y)
      for (int x = 0; x < S().Width(); ++x)
        if (S().ColorOf(S().GetValue(x, y)) != RGB(255, 255, 255)) {
          b.left = std::min<LONG>(b.left, x); b.top = std::min<LONG>(b.top, y);
          b.right = std::max<LONG>(b.right, x + 1); b.bottom = std::max<LONG>(b.bottom, y + 1);
        }
    // The right edge is still -1 only when no pixel was inked. The zero rectangle lets tests
    // compare with RECT{}.
    if (b.right < 0) return RECT{};
    return b;
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  HFONT font = nullptr;
  HGDIOBJ oldFont = nullptr;
};

// A negative height asks for a character height, a positive one for a cell height. The caller owns
// the handle until it is passed to Canvas::Use.
HFONT Font(const char* face, int height, int weight = FW_NORMAL, bool italic = false, bool underline = false,
           bool strike = false) {
  return CreateFont(height, 0, 0, 0, weight, italic, underline, strike, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

// A path without a slash comes back whole: find_last_of gives npos, and npos + 1 wraps to 0.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

TEST(Fonts, ClassicFacesMapToDejaVu) {
  struct Case { const char* face; int weight; bool italic; const char* file; Byte family; };
  // The lower-case Times row checks that case does not matter in a face name, and its FW_SEMIBOLD
  // that a weight between normal and bold picks the bold file. The last row is the fallback for an
  // unknown face.
  const Case cases[] = {
      {"MS Sans Serif", FW_NORMAL, false, "DejaVuSans.ttf", FF_SWISS},
      {"Arial", FW_BOLD, false, "DejaVuSans-Bold.ttf", FF_SWISS},
      {"Tahoma", FW_NORMAL, true, "DejaVuSans-Oblique.ttf", FF_SWISS},
      {"Verdana", FW_BOLD, true, "DejaVuSans-BoldOblique.ttf", FF_SWISS},
      {"System", FW_BOLD, false, "DejaVuSans-Bold.ttf", FF_SWISS},
      {"Times New Roman", FW_NORMAL, false, "DejaVuSerif.ttf", FF_ROMAN},
      {"times new roman", FW_SEMIBOLD, true, "DejaVuSerif-BoldItalic.ttf", FF_ROMAN},
      {"Courier New", FW_NORMAL, false, "DejaVuSansMono.ttf", FF_MODERN},
      {"Courier", FW_BOLD, false, "DejaVuSansMono-Bold.ttf", FF_MODERN},
      {"FixedSys", FW_NORMAL, false, "DejaVuSansMono.ttf", FF_MODERN},
      {"No Such Face", FW_NORMAL, false, "DejaVuSans.ttf", FF_SWISS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    HFONT f = Font(c.face, -12, c.weight, c.italic);
    FontObject* fo = gdi::FontOf(f);
    ASSERT_NE(fo, nullptr);
    // The file behind the realised font is compared, not the requested face name, so the row
    // proves which font was really loaded.
    EXPECT_EQ(BaseName(fo->Instance().Metrics().fileName), c.file);
    TEXTMETRIC tm;
    gdi::FillTextMetrics(fo, &tm);
    EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, c.family);
    // TMPF_FIXED_PITCH works backwards: the bit is set for variable pitch. The monospaced faces
    // must therefore report 0 here.
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, c.family == FF_MODERN ? 0 : TMPF_FIXED_PITCH);
    DeleteObject(f);
  }
  // An unknown face with fixed pitch asked for gets the fixed-pitch face.
  HFONT f = CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, FIXED_PITCH | FF_MODERN, "Unknown Mono");
  EXPECT_EQ(BaseName(gdi::FontOf(f)->Instance().Metrics().fileName), "DejaVuSansMono.ttf");
  DeleteObject(f);
}

TEST(Fonts, StockFonts) {
  HFONT gui = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  ASSERT_NE(gdi::FontOf(gui), nullptr);
  LOGFONT lf;
  ASSERT_EQ(GetObject(gui, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(lf.lfHeight, -11);
  DeleteObject(gui);  // stock objects stay
  EXPECT_EQ(gdi::FontOf(gui), gdi::FontOf(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
  EXPECT_EQ(GetObjectType(GetStockObject(ANSI_FIXED_FONT)), OBJ_FONT);
  // A fresh context draws with the bold system font.
  Canvas c(10, 10);
  // Use has not been called on this canvas, so these are the metrics of the font a new context
  // starts with.
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  EXPECT_EQ(tm.tmHeight, 16);
}

TEST(Fonts, HeightsAndMetrics) {
  Canvas c(10, 10);
  // 8 points at 96 DPI: the dialog font of the classic look.
  EXPECT_EQ(gdi::HeightFromPointSize(8, 96), -11);
  EXPECT_EQ(gdi::HeightFromPointSize(10, 96), -13);
  EXPECT_EQ(gdi::HeightFromPointSize(12, 120), -20);
  c.Use(Font("MS Sans Serif", -11));
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
  // The figures hang together: ascent 10 plus descent 3 make the cell of 13, and the cell less the
  // internal leading of 2 is the 11 that was asked for.
  EXPECT_EQ(tm.tmHeight, 13);
  EXPECT_EQ(tm.tmAscent, 10);
  EXPECT_EQ(tm.tmDescent, 3);
  EXPECT_EQ(tm.tmInternalLeading, 2);
  EXPECT_EQ(tm.tmWeight, FW_NORMAL);
  EXPECT_GT(tm.tmAveCharWidth, 3);
  EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  EXPECT_EQ(tm.tmBreakChar, ' ');
  // A negative height is the character height, a positive one the cell height.
  for (int h : {8, 13, 20, 33, 64}) {
    c.Use(Font("Arial", -h));
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, h) << h;
    c.Use(Font("Arial", h));
    GetTextMetrics(c.dc, &tm);
    // A cell height may miss the request by one pixel, while the character height above must match
    // exactly.
    EXPECT_NEAR(tm.tmHeight, h, 1) << h;
  }
  c.Use(Font("Courier New", -13, FW_BOLD, true, true, true));
  GetTextMetrics(c.dc, &tm);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  EXPECT_EQ(tm.tmItalic, 1);
  EXPECT_EQ(tm.tmUnderlined, 1);
  EXPECT_EQ(tm.tmStruckOut, 1);
  EXPECT_EQ(tm.tmAveCharWidth, tm.tmMaxCharWidth);  // fixed pitch
  char face[LF_FACESIZE];
  // The count returned is the length of the name without its terminating null: "Courier New" has
  // 11 characters.
  EXPECT_EQ(GetTextFace(c.dc, sizeof face, face), 11);
  EXPECT_STREQ(face, "Courier New");
}

// Extents measured once with DejaVu 2.37 and FreeType's hinting: they must not drift.
TEST(Fonts, ExtentsAreStable) {
  // The rows of TextExtents.inc fill these fields by position, so a change in field order needs
  // the same change there.
  struct Case { const char* face; int height; int weight; bool italic; const char* text; int cx, cy; };
  const Case cases[] = {
#include "TextExtents.inc"
  };
  Canvas c(10, 10);
  for (const Case& k : cases) {
    // The trace names the face, height and text, since a failure inside the loop would not
    // otherwise show which row it came from.
    SCOPED_TRACE(std::string(k.face) + " " + std::to_string(k.height) + " " + k.text);
    c.Use(Font(k.face, k.height, k.weight, k.italic));
    SIZE sz;
    ASSERT_TRUE(GetTextExtentPoint32(c.dc, k.text, static_cast<int>(std::strlen(k.text)), &sz));
    EXPECT_EQ(sz.cx, k.cx);
    EXPECT_EQ(sz.cy, k.cy);
  }
}

TEST(Fonts, ManySizesComeAndGo) {
  // More sizes than the engine keeps: old instances are dropped, fonts still in use keep theirs.
  Canvas c(10, 10);
  // From the next line on, c owns this font and keeps it selected while the loop below runs
  // through the other sizes.
  HFONT keep = Font("Arial", -10);
  c.Use(keep);
  SIZE first;
  GetTextExtentPoint32(c.dc, "Kept", 4, &first);
  Canvas d(10, 10);
  // This makes 200 sizes, 5 to 204. Each Use deletes the font before it, so only the latest
  // Verdana is still in use at any time.
  for (int h = 5; h < 205; ++h) {
    d.Use(Font("Verdana", -h));
    SIZE sz;
    ASSERT_TRUE(GetTextExtentPoint32(d.dc, "Size", 4, &sz));
    // The cell holds the character height plus any internal leading, so it cannot be smaller than
    // h.
    EXPECT_GE(sz.cy, h);
  }
  SIZE again;
  GetTextExtentPoint32(c.dc, "Kept", 4, &again);
  // The font held by c must measure exactly as it did before the other sizes came and went.
  EXPECT_EQ(again, first);
}

TEST(Fonts, WidthsAddUpToExtents) {
  Canvas c(10, 10);
  c.Use(Font("Times New Roman", -15));
  // The bytes above 0x7F are Windows-1252 codes: 0x80 is the euro sign, 0xE9 an e with acute
  // accent, 0x93 and 0x94 the curly quotes.
  const std::string text = "Wolf \x80 caf\xE9 \x93quoted\x94";
  int widths[256];
  ASSERT_TRUE(GetCharWidth32(c.dc, 0, 255, widths));
  int sum = 0;
  // The loop variable is unsigned because a signed char would turn bytes such as 0xE9 into
  // negative indexes.
  for (unsigned char ch : text) sum += widths[ch];
  SIZE sz;
  GetTextExtentPoint32(c.dc, text.data(), static_cast<int>(text.size()), &sz);
  // An extent is the plain sum of the character widths, so no kerning may enter the measurement.
  EXPECT_EQ(sz.cx, sum);
  // The euro sign and curly quotes are real glyphs, not the missing-glyph box.
  EXPECT_NE(widths[0x80], widths[0x81]);
  SetTextCharacterExtra(c.dc, 2);
  GetTextExtentPoint32(c.dc, text.data(), static_cast<int>(text.size()), &sz);
  // The extra space is added after each character, the last one included, hence the full text size
  // and not one less.
  EXPECT_EQ(sz.cx, sum + 2 * static_cast<int>(text.size()));
  int fit = 0;
  SetTextCharacterExtra(c.dc, 0);
  // The limit is exactly the width of "Wo", which checks that a character ending right on the
  // limit still counts as fitting.
  GetTextExtentExPoint(c.dc, text.data(), static_cast<int>(text.size()), widths['W'] + widths['o'], &fit, nullptr, &sz);
  EXPECT_EQ(fit, 2);
  // The range runs past 255, the last single-byte code, and must be refused as a whole.
  EXPECT_FALSE(GetCharWidth32(c.dc, 10, 300, widths));
}

TEST(TextOut, DrawsInTheTextColourWhereAligned) {
  Canvas c(200, 60);
  c.Use(Font("Arial", -20));
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);
  SIZE sz;
  GetTextExtentPoint32(c.dc, "Hello", 5, &sz);
  SetTextColor(c.dc, RGB(255, 0, 0));
  SetBkMode(c.dc, TRANSPARENT);
  ASSERT_TRUE(TextOut(c.dc, 10, 5, "Hello"));
  RECT ink = c.Ink();
  EXPECT_GE(ink.left, 10);
  // One pixel beyond the extent is allowed, for a glyph edge that spills over its advance width.
  EXPECT_LE(ink.right, 10 + sz.cx + 1);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + tm.tmHeight);
  // The darkest pixel is pure red: text colour at full coverage.
  bool red = false;
  for (int y = ink.top; y < ink.bottom; ++y)
    for (int x = ink.left; x < ink.right; ++x) red |= c.At(x, y) == RGB(255, 0, 0);
  EXPECT_TRUE(red);

  // Right/bottom alignment puts the same ink ending at the reference point.
  Canvas d(200, 60);
  d.Use(Font("Arial", -20));
  SetBkMode(d.dc, TRANSPARENT);
  SetTextAlign(d.dc, TA_RIGHT | TA_BOTTOM);
  // The reference point is the far corner of the cell that the first canvas drew from (10, 5).
  // With right and bottom alignment the text must land on the same pixels.
  TextOut(d.dc, 10 + sz.cx, 5 + tm.tmHeight, "Hello");
  RECT ink2 = d.Ink();
  EXPECT_EQ(ink2.left, ink.left);
  EXPECT_EQ(ink2.top, ink.top);
  // Baseline alignment: the baseline is at y.
  Canvas e(200, 60);
  e.Use(Font("Arial", -20));
  SetBkMode(e.dc, TRANSPARENT);
  SetTextAlign(e.dc, TA_CENTER | TA_BASELINE);
  // Adding the ascent to 5 puts the top of the cell back at 5, so the ink tops can be compared
  // exactly. Halving the width may drop half a pixel, so the left edges may differ by one.
  TextOut(e.dc, 10 + sz.cx / 2, 5 + tm.tmAscent, "Hello");
  EXPECT_EQ(e.Ink().top, ink.top);
  EXPECT_NEAR(e.Ink().left, ink.left, 1);
}

TEST(TextOut, UpdateCpOpaqueAndClipped) {
  Canvas c(200, 40);
  c.Use(Font("MS Sans Serif", -11));
  SIZE ab;
  GetTextExtentPoint32(c.dc, "ab", 2, &ab);
  SetTextAlign(c.dc, TA_UPDATECP);
  MoveToEx(c.dc, 5, 3, nullptr);
  TextOut(c.dc, 100, 100, "ab");  // x and y are ignored
  POINT cp;
  GetCurrentPositionEx(c.dc, &cp);
  // The current position moves right by the text's extent only, so a second TextOut would carry on
  // where this one ended.
  EXPECT_EQ(cp.x, 5 + ab.cx);
  EXPECT_EQ(cp.y, 3);
  SetTextAlign(c.dc, TA_LEFT);

  // Opaque background fills exactly the text cell.
  Canvas o(100, 40);
  o.Use(Font("MS Sans Serif", -11));
  SetBkMode(o.dc, OPAQUE);
  SetBkColor(o.dc, RGB(0, 0, 255));
  TextOut(o.dc, 10, 10, "ab");
  EXPECT_EQ(o.At(10, 10), RGB(0, 0, 255));
  EXPECT_EQ(o.At(9, 10), RGB(255, 255, 255));
  // The cell of this font is 13 pixels high, so row 23 is the first one below it and must stay
  // white.
  EXPECT_EQ(o.At(10, 10 + 13), RGB(255, 255, 255));
  EXPECT_EQ(o.Ink(), (RECT{10, 10, 10 + ab.cx, 23}));

  // ETO_OPAQUE fills the rectangle; ETO_CLIPPED keeps the glyphs inside it.
  Canvas e(100, 40);
  e.Use(Font("Arial", -24));
  SetBkMode(e.dc, TRANSPARENT);
  SetBkColor(e.dc, RGB(0, 255, 0));
  RECT r{20, 5, 40, 35};
  // The text starts at 12, left of the rectangle, and three W's of this size run past its right
  // edge at 40. Both sides therefore need the clip for the ink to equal r.
  ExtTextOut(e.dc, 12, 5, ETO_OPAQUE | ETO_CLIPPED, &r, "WWW", 3, nullptr);
  EXPECT_EQ(e.Ink(), r);
  // ETO_OPAQUE fills with the background colour even though the mode is TRANSPARENT. Row 34 is the
  // last one inside, as the bottom edge of 35 is exclusive.
  EXPECT_EQ(e.At(20, 34), RGB(0, 255, 0));

  // Per-character distances place every glyph.
  Canvas d(200, 40);
  d.Use(Font("Courier New", -12));
  SetBkMode(d.dc, TRANSPARENT);
  const int dx[3] = {40, 40, 40};
  ExtTextOut(d.dc, 0, 0, 0, nullptr, "|||", 3, dx);
  RECT ink = d.Ink();
  // The bars stand in cells starting at 0, 40 and 80, so the ink spans 80 pixels plus the width of
  // one bar.
  EXPECT_GE(ink.right - ink.left, 80);
  EXPECT_LT(ink.right - ink.left, 90);
}

TEST(TextOut, OriginsAndClipRegion) {
  Canvas c(100, 40);
  c.Use(Font("Arial", -16));
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 0, 0));
  SetViewportOrgEx(c.dc, 30, 10, nullptr);
  SetWindowOrgEx(c.dc, 5, 0, nullptr);
  // The device position is logical minus window origin plus viewport origin: x is 5 - 5 + 30 = 30
  // and y is 0 - 0 + 10 = 10. The black opaque cell makes the ink start exactly at that corner.
  TextOut(c.dc, 5, 0, "x");
  EXPECT_EQ(c.Ink().left, 30);
  EXPECT_EQ(c.Ink().top, 10);

  Canvas k(100, 40);
  k.Use(Font("Arial", -16));
  SetBkMode(k.dc, OPAQUE);
  SetBkColor(k.dc, RGB(0, 0, 0));
  // The text starts at 10 and the region ends at 15, so only five columns of the black cell may
  // show.
  IntersectClipRect(k.dc, 0, 0, 15, 40);
  TextOut(k.dc, 10, 0, "MMMM");
  // The expected bottom is read from the ink itself, so this checks only the left, top and right
  // edges.
  EXPECT_EQ(k.Ink(), (RECT{10, 0, 15, k.Ink().bottom}));
}

TEST(TextOut, UnderlineAndStrikeOut) {
  Canvas c(100, 40);
  c.Use(Font("Arial", -20, FW_NORMAL, false, true, false));
  SetBkMode(c.dc, TRANSPARENT);
  TextOut(c.dc, 10, 0, "  ");  // spaces: only the underline shows
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);
  RECT ink = c.Ink();
  EXPECT_EQ(ink.left, 10);
  // The underline lies below the baseline but, as the next check says, still inside the cell.
  EXPECT_GT(ink.top, tm.tmAscent);
  EXPECT_LE(ink.bottom, tm.tmHeight);
  Canvas s(100, 40);
  s.Use(Font("Arial", -20, FW_NORMAL, false, false, true));
  SetBkMode(s.dc, TRANSPARENT);
  TextOut(s.dc, 10, 0, "  ");
  // These metrics come from the underlined font, which has the same face and height, so its ascent
  // serves here too. The strike-out line must run above the baseline.
  EXPECT_LT(s.Ink().bottom, tm.tmAscent);
  EXPECT_GT(s.Ink().top, 0);
}

TEST(TextOut, JustificationWidensTheSpaces) {
  Canvas c(300, 30);
  c.Use(Font("Arial", -12));
  SetBkMode(c.dc, TRANSPARENT);
  // With TA_UPDATECP the current position after the output shows how far the text advanced, which
  // is how the two runs are compared.
  SetTextAlign(c.dc, TA_UPDATECP);
  MoveToEx(c.dc, 0, 0, nullptr);
  TextOut(c.dc, 0, 0, "a b c");
  POINT plain;
  GetCurrentPositionEx(c.dc, &plain);
  // The 11 extra pixels do not divide evenly over the two spaces, so the test also catches a
  // remainder being lost: 5 + 5 would give only 10.
  ASSERT_TRUE(SetTextJustification(c.dc, 11, 2));
  MoveToEx(c.dc, 0, 0, nullptr);
  TextOut(c.dc, 0, 0, "a b c");
  POINT wide;
  GetCurrentPositionEx(c.dc, &wide);
  EXPECT_EQ(wide.x, plain.x + 11);
  SetTextJustification(c.dc, 0, 0);
  // A negative number of break characters is refused.
  EXPECT_FALSE(SetTextJustification(c.dc, 5, -1));
}

TEST(TextOut, PaletteTargetsGetOneBitGlyphs) {
  for (int bpp : {1, 8}) {
    SCOPED_TRACE(bpp);
    Canvas c(120, 30, bpp);
    c.Use(Font("Times New Roman", -16));
    SetBkMode(c.dc, TRANSPARENT);
    TextOut(c.dc, 2, 2, "Quality");
    std::set<COLORREF> colours;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 120; ++x) colours.insert(c.At(x, y));
    // Exactly black and white must appear: a third colour would mean blended edges, and a single
    // one that nothing was drawn.
    EXPECT_EQ(colours, (std::set<COLORREF>{RGB(0, 0, 0), RGB(255, 255, 255)}));
  }
  // A direct-colour target gets the grey shades of anti-aliasing.
  Canvas c(120, 30, 32);
  c.Use(Font("Times New Roman", -16));
  SetBkMode(c.dc, TRANSPARENT);
  TextOut(c.dc, 2, 2, "Quality");
  std::set<COLORREF> colours;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) colours.insert(c.At(x, y));
  EXPECT_GT(colours.size(), 4u);
  // NONANTIALIASED_QUALITY asks for 1-bit glyphs anywhere.
  Canvas m(120, 30, 32);
  m.Use(CreateFont(-16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NONANTIALIASED_QUALITY, 0, "Times New Roman"));
  SetBkMode(m.dc, TRANSPARENT);
  TextOut(m.dc, 2, 2, "Quality");
  // The set still holds the shades of the anti-aliased run and must be emptied before it is used
  // again.
  colours.clear();
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) colours.insert(m.At(x, y));
  EXPECT_EQ(colours.size(), 2u);
}

TEST(TextOut, RenderingIsRepeatable) {
  Canvas a(160, 30), b(160, 30);
  for (Canvas* c : {&a, &b}) {
    c->Use(Font("Verdana", -13, FW_BOLD, true));
    TextOut(c->dc, 3, 3, "The quick brown fox");
  }
  // The two canvases have separate fonts and surfaces, and the comparison is byte for byte, so
  // even one differing shade in one pixel fails.
  EXPECT_EQ(std::memcmp(a.S().Bits(), b.S().Bits(), a.S().SizeInBytes()), 0);
}

TEST(TextOut, TabbedText) {
  Canvas c(300, 30);
  c.Use(Font("MS Sans Serif", -11));
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);
  SIZE a, b;
  GetTextExtentPoint32(c.dc, "a", 1, &a);
  GetTextExtentPoint32(c.dc, "b", 1, &b);
  // Without stops, tabs stand at multiples of eight average character widths. The "a" ends before
  // the first one, so "b" starts there. The low word of the result is the width, the high word the
  // height.
  DWORD ext = GetTabbedTextExtent(c.dc, "a\tb", 3, 0, nullptr);
  EXPECT_EQ(LONG(ext & 0xFFFF), 8 * tm.tmAveCharWidth + b.cx);
  EXPECT_EQ(LONG(ext >> 16), tm.tmHeight);
  const int stops[2] = {50, 120};
  // With explicit stops "b" starts at 50 and "c" at 120, so the total is 120 plus the width of
  // "c".
  ext = GetTabbedTextExtent(c.dc, "a\tb\tc", 5, 2, stops);
  SIZE cc;
  GetTextExtentPoint32(c.dc, "c", 1, &cc);
  EXPECT_EQ(LONG(ext & 0xFFFF), 120 + cc.cx);
  // A single stop is repeated as an interval: the first tab goes to 30 and the second to 60.
  const int every = 30;
  ext = GetTabbedTextExtent(c.dc, "a\t\tb", 4, 1, &every);
  EXPECT_EQ(LONG(ext & 0xFFFF), 60 + b.cx);
  SetBkMode(c.dc, TRANSPARENT);
  // The last argument is the origin from which tabs are measured. It equals the x of the text, so
  // "b" starts at 10 + 30 = 40.
  TabbedTextOut(c.dc, 10, 0, "a\tb", 3, 1, &every, 10);
  RECT ink = c.Ink();
  EXPECT_GE(ink.right, 10 + 30);
  EXPECT_LE(ink.right, 10 + 30 + b.cx + 1);
}

TEST(DrawText, UsesTheSelectedFont) {
  Canvas c(200, 100);
  c.Use(Font("MS Sans Serif", -11));
  SIZE sz;
  GetTextExtentPoint32(c.dc, "Hello there", 11, &sz);
  RECT r{10, 10, 10, 10};
  // DT_CALCRECT measures without drawing. It grows the empty rectangle to the text, so the bottom
  // becomes 10 + 13 = 23, and returns the line height of 13.
  EXPECT_EQ(DrawText(c.dc, "Hello there", -1, &r, DT_CALCRECT | DT_SINGLELINE), 13);
  EXPECT_EQ(r, (RECT{10, 10, 10 + sz.cx, 23}));
  EXPECT_EQ(c.Ink(), RECT{});  // nothing drawn

  // Ellipsis with DT_MODIFYSTRING shortens the caller's string to what fits.
  std::string path = "C:\\Program Files\\Tevanne\\Lumbrel\\Bin\\lumbrel32.exe";
  RECT p{0, 0, 120, 20};
  DrawText(c.dc, path, &p, DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE | DT_CALCRECT);
  // The folders in the middle give way to the dots, while the drive and the whole file name stay.
  EXPECT_NE(path.find("...\\lumbrel32.exe"), std::string::npos) << path;
  EXPECT_EQ(path.rfind("C:\\", 0), 0u) << path;
  GetTextExtentPoint32(c.dc, path.data(), static_cast<int>(path.size()), &sz);
  EXPECT_LE(sz.cx, 120);
  const std::string constant = "A rather long caption for a button";
  RECT q{0, 0, 60, 20};
  DrawText(c.dc, constant, &q, DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE);  // const: left alone
  EXPECT_EQ(constant, "A rather long caption for a button");

  // Clipped to the rectangle unless DT_NOCLIP.
  Canvas k(200, 40);
  k.Use(Font("Arial", -16));
  SetBkMode(k.dc, OPAQUE);
  SetBkColor(k.dc, RGB(0, 0, 0));
  RECT kr{10, 5, 30, 40};
  DrawText(k.dc, "MMMMMM", -1, &kr, DT_SINGLELINE);
  EXPECT_EQ(k.Ink().right, 30);
  RECT kr2{10, 5, 30, 40};
  DrawText(k.dc, "MMMMMM", -1, &kr2, DT_SINGLELINE | DT_NOCLIP);
  // The ink of the clipped call is still on the canvas. Only glyphs drawn beyond the right edge of
  // kr2 can push the ink past 40.
  EXPECT_GT(k.Ink().right, 40);
}

TEST(DrawText, PrefixUnderlineIsDrawn) {
  Canvas a(100, 30), b(100, 30);
  a.Use(Font("MS Sans Serif", -11));
  b.Use(Font("MS Sans Serif", -11));
  SetBkMode(a.dc, TRANSPARENT);
  SetBkMode(b.dc, TRANSPARENT);
  RECT r{0, 0, 100, 30};
  DrawText(a.dc, "&File", -1, &r, DT_SINGLELINE);
  DrawText(b.dc, "File", -1, &r, DT_SINGLELINE);
  // The same glyphs; the prefixed one adds a line under the F, below the baseline.
  TEXTMETRIC tm;
  GetTextMetrics(a.dc, &tm);
  SIZE f;
  GetTextExtentPoint32(a.dc, "F", 1, &f);
  int differing = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        ++differing;
        EXPECT_LT(x, f.cx);
        EXPECT_GE(y, tm.tmAscent);
      }
  // Without this check the loop would also pass if no underline had been drawn at all.
  EXPECT_GT(differing, 0);
  // "&&" draws one ampersand and no underline.
  Canvas c(100, 30), d(100, 30);
  c.Use(Font("MS Sans Serif", -11));
  d.Use(Font("MS Sans Serif", -11));
  DrawText(c.dc, "a&&b", -1, &r, DT_SINGLELINE);
  DrawText(d.dc, "a&b", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(std::memcmp(c.S().Bits(), d.S().Bits(), c.S().SizeInBytes()), 0);
}

TEST(DrawText, WordBreakCentredLines) {
  Canvas c(120, 100);
  c.Use(Font("Arial", -12));
  RECT r{0, 0, 120, 100};
  // DT_CALCRECT rewrites the rectangle it is given, so a copy is measured and r keeps its full
  // width for the centred drawing below.
  RECT calc = r;
  int h = DrawText(c.dc, "The quick brown fox jumps over the lazy dog", -1, &calc, DT_WORDBREAK | DT_CALCRECT);
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);
  // The height must be a whole number of lines, at least two, as the sentence is too long for 120
  // pixels.
  EXPECT_EQ(h % tm.tmHeight, 0);
  EXPECT_GE(h / tm.tmHeight, 2);
  EXPECT_LE(calc.right, 120);
  SetBkMode(c.dc, TRANSPARENT);
  int drawn = DrawText(c.dc, "The quick brown fox jumps over the lazy dog", -1, &r, DT_WORDBREAK | DT_CENTER);
  EXPECT_EQ(drawn, h);
  RECT ink = c.Ink();
  EXPECT_LE(ink.bottom, h);
  // The ink must reach into the last line, which shows that the final words were drawn and not
  // just counted.
  EXPECT_GT(ink.bottom, h - tm.tmHeight);
  // DrawTextEx margins and the count of characters handled.
  DRAWTEXTPARAMS p;
  p.iLeftMargin = 7;
  RECT m{0, 0, 10, 10};
  // The cast only satisfies the char* parameter. Without DT_MODIFYSTRING the literal is not
  // written to.
  DrawTextEx(c.dc, const_cast<char*>("ab"), 2, &m, DT_CALCRECT | DT_SINGLELINE, &p);
  SIZE ab;
  GetTextExtentPoint32(c.dc, "ab", 2, &ab);
  EXPECT_EQ(m.right, 7 + ab.cx);
  EXPECT_EQ(p.uiLengthDrawn, 2u);
}

TEST(DrawText, BadArgumentsFail) {
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(DrawText(nullptr, "x", 1, &r, 0), 0);
  Canvas c(10, 10);
  EXPECT_EQ(DrawText(c.dc, "x", 1, nullptr, 0), 0);
  EXPECT_FALSE(TextOut(nullptr, 0, 0, "x"));
  EXPECT_FALSE(TextOut(c.dc, 0, 0, nullptr, 3));
  SIZE sz;
  EXPECT_FALSE(GetTextExtentPoint32(c.dc, "x", -1, &sz));
  EXPECT_EQ(CreateFontIndirect(nullptr), nullptr);
  // A face name that fills the whole field is cut, not read past its end.
  LOGFONT lf;
  // All the bytes are filled, so the field holds no terminating null. The stored name must come
  // back with the last place given to the null, that is LF_FACESIZE - 1 characters.
  std::memset(lf.lfFaceName, 'A', sizeof lf.lfFaceName);
  HFONT f = CreateFontIndirect(&lf);
  LOGFONT back;
  ASSERT_EQ(GetObject(f, sizeof back, &back), static_cast<int>(sizeof back));
  EXPECT_EQ(std::strlen(back.lfFaceName), size_t(LF_FACESIZE - 1));
  DeleteObject(f);
  // Absurd heights are clamped rather than rasterised at gigabyte size.
  HFONT huge = Font("Arial", -2000000000);
  // The canvas owns this font from here on and deletes it, unlike f above.
  c.Use(huge);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
  EXPECT_LE(tm.tmHeight, 2500);
}

}  // namespace
