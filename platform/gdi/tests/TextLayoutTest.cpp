// DrawText layout on a fixed advance table: every character 6 pixels wide except '.' (2),
// lines 10 pixels high, tab stops every 8 average widths (48 pixels).
#include "../src/TextLayout.h"

#include <gdi/TextFlags.h>
#include <gtest/gtest.h>

namespace {

// Fixed widths let every expected number be worked out by hand: "Hello world" is 11 * 6 = 66
// pixels, and "..." is 3 * 2 = 6, as wide as one letter.
class FixedMeasure : public gdi::TextMeasure {
public:
  int Advance(unsigned char ch) const override { return ch == '.' ? 2 : 6; }
};

// One row of the table: the input, the rectangle's width and the expected layout. The widest line
// is given in pixels.
struct LayoutCase {
  const char* name;
  std::string text;
  unsigned format;
  int width;                         // rectangle 0,0 - width,40
  std::vector<std::string> lines;    // the runs of each line joined with '|'
  int widest;
  std::string modified;              // expected modified text ("" = unchanged)
};

// Joins a line's runs so that one string shows both the text and where it was split, as "a|b" for
// a tab between a and b. A line without runs gives "", which is how an empty paragraph is
// compared.
std::string Joined(const gdi::LayoutLine& line) {
  std::string s;
  for (std::size_t i = 0; i < line.runs.size(); ++i) {
    if (i) s += '|';
    s += line.runs[i].text;
  }
  return s;
}

// Lays the text out in a rectangle at 0,0 with the fixed metrics. An average width of 6 puts the
// default tab stops at multiples of 8 * 6 = 48. The measure has no state, so one static object
// serves all calls.
gdi::LayoutResult Lay(const std::string& text, unsigned format, int width, int height = 40) {
  gdi::LayoutParams p;
  p.left = 0; p.top = 0; p.right = width; p.bottom = height;
  p.format = format;
  p.lineHeight = 10;
  p.aveCharWidth = 6;
  static FixedMeasure m;
  return gdi::LayoutText(text, p, m);
}

TEST(TextLayout, CasesTable) {
  // A line exactly as wide as the rectangle fits: "Hello world" stays whole at 66 but breaks at
  // 60. With tabs, a ends at 6, b starts at 48 and ends at 54; with stops of 2 characters, 12
  // pixels, c ends at 30. An end ellipsis in 40 pixels leaves 34 for letters, so five fit and the
  // line is 30 + 6 = 36 wide. The path case fills its 80 pixels exactly: 24 for "c:\d", 6 for the
  // dots and 50 for "\file.txt".
  const LayoutCase cases[] = {
      {"fits", "Hello world foo", DT_WORDBREAK, 66, {"Hello world", "foo"}, 66, ""},
      {"breaks at the space", "Hello world foo", DT_WORDBREAK, 60, {"Hello", "world foo"}, 54, ""},
      {"long word stays whole", "abcdefghijkl x", DT_WORDBREAK, 30, {"abcdefghijkl", "x"}, 72, ""},
      {"edit control breaks words", "abcdefghijkl", DT_WORDBREAK | DT_EDITCONTROL, 30,
       {"abcde", "fghij", "kl"}, 30, ""},
      {"spaces at a break vanish", "ab   cd", DT_WORDBREAK, 24, {"ab", "cd"}, 12, ""},
      {"no break without the flag", "Hello world foo", 0, 30, {"Hello world foo"}, 90, ""},
      {"CR, LF and CR LF", "a\r\nb\nc\rd", 0, 60, {"a", "b", "c", "d"}, 6, ""},
      {"empty paragraphs count", "a\n\nb", 0, 60, {"a", "", "b"}, 6, ""},
      {"single line keeps breaks as characters", "a\nb", DT_SINGLELINE, 60, {"a\nb"}, 18, ""},
      {"prefix", "&File", 0, 60, {"File"}, 24, ""},
      {"double ampersand", "Save && Exit", 0, 90, {"Save & Exit"}, 66, ""},
      {"lone ampersand at the end", "ab&", 0, 60, {"ab"}, 12, ""},
      {"no prefix", "&File", DT_NOPREFIX, 60, {"&File"}, 30, ""},
      {"tabs expanded", "a\tb", DT_EXPANDTABS, 90, {"a|b"}, 54, ""},
      {"tabs not expanded", "a\tb", 0, 90, {"a\tb"}, 18, ""},
      {"tab stop of 2 characters", "a\tb\tc", DT_EXPANDTABS | DT_TABSTOP | (2 << 8), 90, {"a|b|c"}, 30, ""},
      {"end ellipsis", "abcdefghij", DT_END_ELLIPSIS | DT_SINGLELINE, 40, {"abcde..."}, 36, "abcde..."},
      {"end ellipsis not needed", "abcde", DT_END_ELLIPSIS | DT_SINGLELINE, 40, {"abcde"}, 30, ""},
      {"path ellipsis", "c:\\dir\\sub\\file.txt", DT_PATH_ELLIPSIS | DT_SINGLELINE, 80,
       {"c:\\d...\\file.txt"}, 80, "c:\\d...\\file.txt"},
      {"path ellipsis without room for the name", "c:\\dir\\longfilename", DT_PATH_ELLIPSIS | DT_SINGLELINE, 40,
       {"...ename"}, 36, "...ename"},
      {"ellipsis keeps the prefix mapping", "&Open the file", DT_END_ELLIPSIS | DT_SINGLELINE, 40,
       {"Open ..."}, 36, "&Open ..."},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    gdi::LayoutResult r = Lay(c.text, c.format, c.width);
    // An ASSERT, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(r.lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(Joined(r.lines[i]), c.lines[i]) << i;
    EXPECT_EQ(r.widest, c.widest);
    // The modified text is compared only for rows that name one different from the input.
    if (!c.modified.empty() && c.modified != c.text) {
      EXPECT_TRUE(r.modified);
      EXPECT_EQ(r.modifiedText, c.modified);
    }
  }
}

// "\longfilename" needs 78 pixels and the dots 6 more, far over 48. After the dots 42 pixels
// remain, room for the seven letters "ilename", which fill the rectangle exactly.
TEST(TextLayout, PathEllipsisWithoutRoomKeepsTheEnd) {
  // Without room for "...\\name" the path keeps its end, cut from the left.
  gdi::LayoutResult r = Lay("c:\\dir\\longfilename", DT_PATH_ELLIPSIS | DT_SINGLELINE, 48);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(Joined(r.lines[0]), "...ilename");
  EXPECT_EQ(r.modifiedText, "...ilename");
}

// A single line far longer than its rectangle: the ellipsis and the modified text are those
// of the start of the text, and the line keeps only what reaches the rectangle.
TEST(TextLayout, LongSingleLineIsCutAtTheRightEdge) {
  // At 6 pixels a character the tail is 12,000,000 pixels wide, against a rectangle of 40.
  const std::string tail(2'000'000, 'x');
  struct Case {
    const char* name;
    std::string text;
    unsigned format;
    std::string line;      // the runs joined with '|'
    std::string modified;  // "" when not modified
  };
  // In the tab row, a ends at 6 and the next stop at 48 lies past the edge, so only a remains
  // before the dots. In the clipped row the seventh letter starts at 36 and ends at 42, so g is
  // the last one kept.
  const Case cases[] = {
      {"end ellipsis", "abcdefghij" + tail, DT_END_ELLIPSIS, "abcde...", "abcde..."},
      {"word ellipsis", "abcdefghij" + tail, DT_WORD_ELLIPSIS, "abcde...", "abcde..."},
      {"prefix before the cut", "&Open the file" + tail, DT_END_ELLIPSIS, "Open ...", "&Open ..."},
      {"lone ampersand at the end stays", "abcdefghij" + tail + "&", DT_END_ELLIPSIS, "abcde...", "abcde...&"},
      {"double ampersand at the end goes", "abcdefghij" + tail + "&&", DT_END_ELLIPSIS, "abcde...", "abcde..."},
      {"no prefix: every ampersand goes", "abcdefghij" + tail + "&", DT_END_ELLIPSIS | DT_NOPREFIX, "abcde...",
       "abcde..."},
      {"tabs before the cut", "a\tbcdefghij" + tail, DT_END_ELLIPSIS | DT_EXPANDTABS, "a", "a..."},
      {"clipped, no ellipsis", "abcdefghij" + tail, 0, "abcdefg", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // DT_SINGLELINE is added here for every row, so the table lists only the flags that differ.
    gdi::LayoutResult r = Lay(c.text, c.format | DT_SINGLELINE, 40);
    ASSERT_EQ(r.lines.size(), 1u);
    // The length counts the whole input, even though the line holds only the part near the
    // rectangle.
    EXPECT_EQ(r.lengthDrawn, static_cast<int>(c.text.size()));
    if (c.modified.empty()) {
      EXPECT_FALSE(r.modified);
      // Clipped at 40 pixels: the characters up to the first that ends past the edge.
      EXPECT_EQ(Joined(r.lines[0]), c.line);
    } else {
      // Only the beginning is compared, so a row need not spell out how the dots are split into
      // runs, as after the tab.
      EXPECT_EQ(Joined(r.lines[0]).substr(0, c.line.size()), c.line);
      EXPECT_LE(r.widest, 40);
      EXPECT_TRUE(r.modified);
      EXPECT_EQ(r.modifiedText, c.modified);
    }
  }
}

TEST(TextLayout, PrefixUnderlinesTheCharacterAfterTheAmpersand) {
  gdi::LayoutResult r = Lay("E&xit", 0, 60);
  ASSERT_EQ(r.lines.size(), 1u);
  ASSERT_EQ(r.lines[0].underlines.size(), 1u);
  // The pair is the start and the width of the underline: E ends at 6 and x is 6 wide. The
  // ampersand itself takes no room.
  EXPECT_EQ(r.lines[0].underlines[0], std::make_pair(6, 6));
  // A doubled ampersand is a literal character, so nothing is underlined.
  EXPECT_TRUE(Lay("Save && Exit", 0, 90).lines[0].underlines.empty());
  EXPECT_TRUE(Lay("&File", DT_HIDEPREFIX, 90).lines[0].underlines.empty());
  // DT_HIDEPREFIX drops only the underline; the ampersand is still taken out of the text.
  EXPECT_EQ(Joined(Lay("&File", DT_HIDEPREFIX, 90).lines[0]), "File");
}

// "ab" is 12 by 10 pixels in a 60 by 40 rectangle: centred at (60 - 12) / 2 = 24, right-aligned at
// 60 - 12 = 48, vertically centred at (40 - 10) / 2 = 15. The return value is the bottom of the
// text measured from the top of the rectangle, so it grows with the offset: 15 + 10 = 25.
TEST(TextLayout, PlacementAndReturnValue) {
  struct Case { unsigned format; int x, y, ret; };
  const Case cases[] = {
      {DT_SINGLELINE, 0, 0, 10},
      {DT_SINGLELINE | DT_CENTER, 24, 0, 10},
      {DT_SINGLELINE | DT_RIGHT, 48, 0, 10},
      {DT_SINGLELINE | DT_VCENTER, 0, 15, 25},
      {DT_SINGLELINE | DT_BOTTOM, 0, 30, 40},
      {DT_VCENTER, 0, 0, 10},  // only single lines centre vertically
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    gdi::LayoutResult r = Lay("ab", c.format, 60, 40);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].x, c.x);
    EXPECT_EQ(r.lines[0].y, c.y);
    EXPECT_EQ(r.returnValue, c.ret);
  }
}

TEST(TextLayout, CalcRectAndMargins) {
  gdi::LayoutResult r = Lay("ab\ncdef", DT_CALCRECT, 200);
  // The longer line, "cdef", sets the width at 4 * 6 = 24, and two lines of 10 set the height.
  EXPECT_EQ(r.calcRight, 24);
  EXPECT_EQ(r.calcBottom, 20);
  EXPECT_EQ(r.returnValue, 20);

  gdi::LayoutResult w = Lay("Hello world foo", DT_CALCRECT | DT_WORDBREAK, 60);
  EXPECT_EQ(w.calcRight, 54);  // shrinks to the widest line
  EXPECT_EQ(w.calcBottom, 20);

  gdi::LayoutResult e = Lay("", DT_CALCRECT, 60);
  // An empty text has no line at all, unlike an empty paragraph between two breaks, which counts
  // as one.
  EXPECT_TRUE(e.lines.empty());
  EXPECT_EQ(e.calcBottom, 0);
  EXPECT_EQ(e.returnValue, 0);

  // Filled in by hand, since Lay has no parameters for the margins.
  gdi::LayoutParams p;
  p.right = 100; p.bottom = 20; p.lineHeight = 10; p.aveCharWidth = 6;
  p.leftMargin = 5; p.rightMargin = 7; p.format = DT_RIGHT | DT_SINGLELINE;
  FixedMeasure m;
  gdi::LayoutResult mr = gdi::LayoutText("ab", p, m);
  // The right margin moves the aligned text inwards from the edge at 100.
  EXPECT_EQ(mr.lines[0].x, 100 - 7 - 12);
  p.format = DT_CALCRECT;
  // The calculated width includes both margins around the 12 pixels of text.
  EXPECT_EQ(gdi::LayoutText("ab", p, m).calcRight, 5 + 12 + 7);
}

}  // namespace

namespace {

// Random texts and widths: word breaking only moves line ends (the characters other than
// spaces and tabs stay, in order), and an ellipsis always makes a single line fit.
TEST(TextLayout, RandomTextsKeepTheirInvariants) {
  // A fixed seed repeats the same texts on every run, so a failure can be reproduced.
  unsigned seed = 12345;
  // Unsigned arithmetic wraps, as this generator needs. The result is taken from the upper bits
  // because the low ones repeat after short cycles, which would show in tests such as next() % 2.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  const char alphabet[] = "ab .c\nd\r&\tWW";
  for (int iter = 0; iter < 3000; ++iter) {
    std::string text;
    const int len = static_cast<int>(next() % 40);
    // The size less one leaves out the terminating zero. W stands twice in the alphabet and so
    // comes up twice as often.
    for (int i = 0; i < len; ++i) text += alphabet[next() % (sizeof alphabet - 1)];
    const int width = static_cast<int>(next() % 80);
    SCOPED_TRACE(text + " / " + std::to_string(width));

    // DT_NOPREFIX keeps the ampersands as plain characters, so they can be compared with the
    // input.
    gdi::LayoutResult r = Lay(text, DT_WORDBREAK | DT_NOPREFIX | (next() % 2 ? DT_EDITCONTROL : 0u), width);
    std::string joined, original;
    for (const auto& line : r.lines)
      for (const auto& run : line.runs) joined += run.text;
    for (char ch : text)
      if (ch != '\n' && ch != '\r') original += ch;
    // Blanks at a line end vanish when words wrap, so they are removed from both sides before
    // comparing.
    auto strip = [](std::string s) {
      std::erase(s, ' ');
      std::erase(s, '\t');
      return s;
    };
    EXPECT_EQ(strip(joined), strip(original));

    // The dots alone take 6 pixels, so a narrower rectangle could not hold even the ellipsis.
    gdi::LayoutResult e = Lay(text, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, std::max(width, 6));
    ASSERT_EQ(e.lines.size(), text.empty() ? 0u : 1u);
    EXPECT_LE(e.widest, std::max(width, 6));
    gdi::LayoutResult p = Lay(text, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_EXPANDTABS, std::max(width, 6));
    EXPECT_LE(p.widest, std::max(width, 6));

    // A clipped line keeps the start of the unclipped one, at least up to the right edge.
    const unsigned single = DT_SINGLELINE | DT_EXPANDTABS;
    gdi::LayoutResult clipped = Lay(text, single, width), whole = Lay(text, single | DT_NOCLIP, width);
    ASSERT_EQ(clipped.lines.size(), whole.lines.size());
    if (!whole.lines.empty()) {
      const std::string kept = Joined(clipped.lines[0]), all = Joined(whole.lines[0]);
      EXPECT_EQ(all.substr(0, kept.size()), kept);
      // The clipped line must reach the right edge, or be complete when the whole text is shorter
      // than that.
      EXPECT_GE(clipped.lines[0].width, std::min(width, whole.lines[0].width));
    }
  }
}

}  // namespace
