// A multi-line edit changed piece by piece shows the same lines as one given the whole text at
// once: wrapping after an edit touches only the paragraphs the edit reached, and this checks
// that nothing else needed breaking again.
#include <cstring>

#include "CtlTestSupport.h"

namespace ctltest {
namespace {

constexpr int kRewrapEdit = 101;

struct LineShape {
  int start;
  int length;
  bool operator==(const LineShape&) const = default;
};

std::vector<LineShape> Shape(HWND e) {
  std::vector<LineShape> out;
  int count = int(SendMessage(e, EM_GETLINECOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    int start = int(SendMessage(e, EM_LINEINDEX, WPARAM(i), 0));
    out.push_back({start, int(SendMessage(e, EM_LINELENGTH, WPARAM(start), 0))});
  }
  return out;
}

// One edit: select [from, to) (-1: the end of the text) and replace it with text.
struct Step {
  int from;
  int to;
  const char* text;
};

struct RewrapCase {
  const char* name;
  DWORD style;
  const char* initial;
  std::vector<Step> steps;
};

void PrintTo(const RewrapCase& c, std::ostream* os) { *os << c.name; }

constexpr DWORD kWrapped = ES_MULTILINE | ES_AUTOVSCROLL;
constexpr DWORD kUnwrapped = ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
const char* const kProse = "the quick brown fox jumps over the lazy dog and keeps on running";

// Letters taken out one at a time from the end of the prose towards its start: words that
// shrink move up to the line before them.
std::vector<Step> ShrinkingWords() {
  std::vector<Step> steps;
  for (int p = 60; p > 4; p -= 2)
    steps.push_back({p, p + 1, ""});
  return steps;
}

class CtlEditRewrapTest : public ControlTest, public ::testing::WithParamInterface<RewrapCase> {};

TEST_P(CtlEditRewrapTest, EditedTextWrapsAsAFreshCopy) {
  const RewrapCase& c = GetParam();
  HWND edited = Child("EDIT", c.initial, c.style, 10, 10, 120, 200, kRewrapEdit, WS_EX_CLIENTEDGE);
  HWND fresh = Child("EDIT", "", c.style, 10, 220, 120, 200, kRewrapEdit + 1, WS_EX_CLIENTEDGE);
  ASSERT_NE(edited, nullptr);
  ASSERT_NE(fresh, nullptr);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    const int length = int(Text(edited).size());
    SendMessage(edited, EM_SETSEL, WPARAM(step.from < 0 ? length : step.from), LPARAM(step.to < 0 ? length : step.to));
    SendMessage(edited, EM_REPLACESEL, TRUE, LPARAM(step.text));
    std::string text = Text(edited);
    SetWindowText(fresh, text.c_str());
    ASSERT_EQ(Shape(edited), Shape(fresh)) << "after step " << i << " the text is \"" << text << "\"";
  }
  // Undo brings back the text before the last step, wrapped as a fresh copy of it.
  SendMessage(edited, EM_UNDO, 0, 0);
  std::string text = Text(edited);
  SetWindowText(fresh, text.c_str());
  EXPECT_EQ(Shape(edited), Shape(fresh)) << "after undo the text is \"" << text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Edits, CtlEditRewrapTest,
    ::testing::Values(
        RewrapCase{"AppendLines", kWrapped, "",
                   {{-1, -1, "first"}, {-1, -1, "\r\nsecond line that is long enough to wrap twice over"},
                    {-1, -1, "\r\nthird"}, {-1, -1, "\r\n"}, {-1, -1, "fifth"}}},
        RewrapCase{"InsertInTheMiddleMovesLaterLines", kWrapped, "alpha\r\nbeta\r\ngamma delta epsilon zeta eta theta\r\niota",
                   {{7, 7, "inserted words that wrap around "}, {0, 0, "x"}, {3, 3, "\r\n"}}},
        RewrapCase{"DeleteAcrossParagraphs", kWrapped, "one two three four five six\r\nseven\r\neight nine ten eleven",
                   {{4, 35, ""}, {0, 1, ""}, {2, 2, "\r\n\r\n"}}},
        RewrapCase{"LineFeedMakesALoneReturnABreak", kWrapped, "abc\rdef\r\nghi",
                   {{4, 4, "\n"}, {4, 5, ""}, {3, 4, ""}, {3, 3, "\r"}}},
        RewrapCase{"ReturnBeforeALineFeed", kWrapped, "abc\ndef\nghi",
                   {{3, 3, "\r"}, {8, 8, "\r"}, {3, 4, ""}}},
        RewrapCase{"EditsReflowTheWholeParagraph", kWrapped, kProse,
                   {{0, 0, "averyveryverylongwordthatcannotfitonalineatall "}, {10, 20, ""}, {-1, -1, " end"},
                    {30, 31, ""}}},
        RewrapCase{"ShrinkingWordsMoveUp", kWrapped, kProse, ShrinkingWords()},
        RewrapCase{"BlanksAtTheCut", kWrapped, "aaaa bbbb cccc dddd eeee ffff",
                   {{4, 5, "      "}, {8, 8, "   "}, {-1, -1, "          "}}},
        RewrapCase{"TabsAndTrailingBreak", kWrapped, "a\tb\tc\td\te\tf\tg\th\r\n",
                   {{-1, -1, "\tnext\t"}, {0, 1, "\t\t"}, {-1, -1, "\r\n"}}},
        RewrapCase{"ReplaceEverything", kWrapped, "short\r\ntext",
                   {{0, -1, kProse}, {0, -1, ""}, {0, 0, "\r\n\r\n"}}},
        RewrapCase{"UnwrappedLines", kUnwrapped, "a long line that does not wrap at all because it scrolls\r\nb",
                   {{-1, -1, "\r\nc"}, {0, 20, ""}, {2, 2, "\r\n"}}}),
    [](const ::testing::TestParamInfo<RewrapCase>& info) { return std::string(info.param.name); });

class CtlEditAppendTest : public ControlTest {};

// Lines added one at a time at the end keep the caret at the end and the view on the last
// lines, and the widest line sets the horizontal range of an unwrapped edit.
TEST_F(CtlEditAppendTest, AppendedLinesFollowTheCaretAndKeepTheWidest) {
  HWND e = Child("EDIT", "", kUnwrapped | WS_VSCROLL | WS_HSCROLL, 10, 10, 200, 100, kRewrapEdit, WS_EX_CLIENTEDGE);
  ASSERT_NE(e, nullptr);
  std::string expected;
  int lineHeight = 0;
  for (int i = 0; i < 500; ++i) {
    if (i == 2)
      lineHeight = GET_Y_LPARAM(SendMessage(e, EM_POSFROMCHAR, WPARAM(expected.find("row 1")), 0)) -
                   GET_Y_LPARAM(SendMessage(e, EM_POSFROMCHAR, 0, 0));
    std::string line = (i == 0 ? "" : "\r\n") + std::string(i == 250 ? "a much wider line than any other" : "row ") +
                       std::to_string(i);
    SendMessage(e, EM_SETSEL, WPARAM(expected.size()), LPARAM(expected.size()));
    SendMessage(e, EM_REPLACESEL, FALSE, LPARAM(line.c_str()));
    expected += line;
  }
  EXPECT_EQ(Text(e), expected);
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 500);
  EXPECT_EQ(Sel(e), std::make_pair(int(expected.size()), int(expected.size())));
  RECT fmt;
  SendMessage(e, EM_GETRECT, 0, LPARAM(&fmt));
  ASSERT_GT(lineHeight, 0);
  int visible = int(fmt.bottom - fmt.top) / lineHeight;
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 500 - visible);
  SCROLLINFO v;
  v.fMask = SIF_ALL;
  GetScrollInfo(e, SB_VERT, &v);
  EXPECT_EQ(v.nMax, 499);
  EXPECT_EQ(v.nPos, 500 - visible);
  // The same text given at once has the same horizontal range.
  HWND fresh = Child("EDIT", expected.c_str(), kUnwrapped | WS_VSCROLL | WS_HSCROLL, 10, 120, 200, 100, kRewrapEdit + 1,
                     WS_EX_CLIENTEDGE);
  SCROLLINFO h, hFresh;
  h.fMask = hFresh.fMask = SIF_RANGE;
  GetScrollInfo(e, SB_HORZ, &h);
  GetScrollInfo(fresh, SB_HORZ, &hFresh);
  EXPECT_EQ(h.nMax, hFresh.nMax);
  // Taking the wide line out narrows the range to the next widest.
  int wide = int(expected.find("a much wider"));
  SendMessage(e, EM_SETSEL, WPARAM(wide), LPARAM(expected.find("\r\n", std::size_t(wide))));
  SendMessage(e, EM_REPLACESEL, FALSE, LPARAM("x"));
  GetScrollInfo(e, SB_HORZ, &h);
  EXPECT_LT(h.nMax, hFresh.nMax);
  SetWindowText(fresh, Text(e).c_str());
  GetScrollInfo(fresh, SB_HORZ, &hFresh);
  EXPECT_EQ(h.nMax, hFresh.nMax);
}

// Typing repaints only the lines from the first one it changed: what shows afterwards is what
// an edit painted whole with the same text shows (the caret's columns aside).
TEST_F(CtlEditAppendTest, TypingRepaintsWhatChanged) {
  const char* initial = "first paragraph of words that wrap around\r\nsecond one\r\nthird paragraph also wraps "
                        "around the edge\r\nlast";
  HWND typed = Child("EDIT", initial, kWrapped, 10, 10, 150, 220, kRewrapEdit);
  HWND painted = Child("EDIT", "", kWrapped, 200, 10, 150, 220, kRewrapEdit + 1);
  SetFocus(typed);
  driver.RunUntilIdle();
  // Keys that join, split and re-wrap lines in the middle of the text, each painted at once.
  SendMessage(typed, EM_SETSEL, 54, 54);  // the start of "second one"
  driver.RunUntilIdle();
  const char* const keys[] = {"\b", "more words here ", "\n", "\b\b\b\b\b", "x", "\n\n", "\b"};
  for (const char* k : keys) {
    driver.Type(k);
    driver.RunUntilIdle();
  }
  const std::string text = Text(typed);
  ASSERT_NE(text, initial);
  SetWindowText(painted, text.c_str());
  driver.RunUntilIdle();
  POINT caret{};
  GetCaretPos(&caret);
  RECT client;
  GetClientRect(typed, &client);
  int differing = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) {
      if (x >= caret.x - 1 && x <= caret.x + 1) continue;
      POINT a{x, y}, b{x, y};
      ClientToScreen(typed, &a);
      ClientToScreen(painted, &b);
      if (driver.ScreenPixel(a.x, a.y) != driver.ScreenPixel(b.x, b.y)) ++differing;
    }
  EXPECT_EQ(differing, 0) << "the text is \"" << text << "\"";
}

// An edit made without undo leaves nothing to undo; typing runs are still one step.
TEST_F(CtlEditAppendTest, UndoStepsAfterEdits) {
  HWND e = Child("EDIT", "one\r\ntwo", kWrapped, 10, 10, 200, 100, kRewrapEdit, WS_EX_CLIENTEDGE);
  SetFocus(e);
  SendMessage(e, EM_SETSEL, 3, 3);
  driver.Type("abc");
  EXPECT_EQ(Text(e), "oneabc\r\ntwo");
  SendMessage(e, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), "one\r\ntwo");
  EXPECT_EQ(Sel(e), std::make_pair(3, 3));
  SendMessage(e, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), "oneabc\r\ntwo");
  SendMessage(e, EM_SETSEL, 0, 3);
  SendMessage(e, EM_REPLACESEL, TRUE, LPARAM("ONE"));
  EXPECT_EQ(SendMessage(e, EM_CANUNDO, 0, 0), TRUE);
  SendMessage(e, EM_SETSEL, WPARAM(Text(e).size()), LPARAM(Text(e).size()));
  SendMessage(e, EM_REPLACESEL, FALSE, LPARAM("\r\nthree"));
  EXPECT_EQ(SendMessage(e, EM_CANUNDO, 0, 0), FALSE);
  EXPECT_EQ(SendMessage(e, EM_UNDO, 0, 0), FALSE);
  EXPECT_EQ(Text(e), "ONEabc\r\ntwo\r\nthree");
}

}  // namespace
}  // namespace ctltest
