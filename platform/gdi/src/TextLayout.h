// The DrawText layout: splits text into lines, breaks words, expands tabs, strips "&"
// prefixes, adds ellipses and places every line in the rectangle. It works on a plain
// advance-per-character function, so it is tested without any device context.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gdi {

class TextMeasure {
public:
  virtual ~TextMeasure() = default;
  virtual int Advance(unsigned char ch) const = 0;
};

struct LayoutParams {
  int left = 0, top = 0, right = 0, bottom = 0;  // the rectangle
  unsigned format = 0;                           // DT_ flags
  int lineHeight = 0;                            // tmHeight (+ external leading when asked)
  int aveCharWidth = 0;                          // for tab stops
  int tabLength = 8;                             // in average character widths
  int leftMargin = 0, rightMargin = 0;
};

// A piece of a line drawn at one x (tabs split a line into runs).
struct LayoutRun {
  std::string text;
  int x = 0;  // from the line's left
};

struct LayoutLine {
  std::vector<LayoutRun> runs;
  int x = 0, y = 0;  // top-left of the line
  int width = 0;
  // Prefix underlines: x offset from the line's left and width of each underlined character.
  std::vector<std::pair<int, int>> underlines;
};

struct LayoutResult {
  std::vector<LayoutLine> lines;
  int textHeight = 0;     // lines * lineHeight
  int widest = 0;         // widest line
  int returnValue = 0;    // what DrawText returns
  int calcRight = 0, calcBottom = 0;  // the rectangle DT_CALCRECT reports
  bool modified = false;  // an ellipsis replaced part of the text
  std::string modifiedText;  // the text with the ellipsis (when modified)
  int lengthDrawn = 0;    // characters of the source handled (DrawTextEx's uiLengthDrawn)
};

// Lays out text in the rectangle. A single line with an end ellipsis, or clipped and
// left-aligned, keeps only the characters that reach the rectangle: lines then hold at most
// those, whatever the length of the text.
LayoutResult LayoutText(std::string_view text, const LayoutParams& params, const TextMeasure& measure);

}  // namespace gdi
