// The pattern engine over small texts: every element of the syntax, the non-backtracking
// cases, the zero-width cases that must finish, compile errors, whole words, shown text and
// names-only mode.
#include <tarvish/SearchEngine.h>
#include <tarvish/SearchErrors.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Small texts are run through TSearchEngine and the reported lines, shown texts and counters are
// compared with expected values. ScanText does the engine setup in its required order and collects
// the outcome in a Scan; the table test and several later ones go through it. Tests that look at
// compile errors, compiled sets or the file entry drive an engine directly. Every engine is local
// to one scan or test, so no state passes between cases.
struct Scan {
  std::vector<int> lines;
  std::vector<std::string> texts;
  bool hit = false;
  int finalLine = 0;
  int fileCount = 0;
};

Scan ScanText(const std::string& pattern, const std::string& text, Byte options) {
  TSearchEngine engine;
  engine.SetOptions(options);
  engine.SetPattern(pattern);
  // This must come before CompilePattern: when case is ignored the pattern is upper-cased first,
  // so that sets are compiled from the folded letters.
  engine.BuildCaseTable((options & soCaseSensitive) != 0);
  // Only expressions are compiled; the plain scanner takes the pattern's bytes literally.
  if (options & soExpressions) engine.CompilePattern();
  // The engine is given a bare pointer, so this string has to stay alive and unchanged until the
  // scan is over. The size passed along leaves out the end marker.
  std::string buffer = text;  // text plus the NUL end marker
  engine.SetBuffer(buffer.c_str(), buffer.size(), "/tmp/Some/File.pas");
  Scan s;
  s.hit = (options & soExpressions) ? engine.ScanExpression() : engine.ScanPlain();
  for (int i = 0; i < engine.Results().GetCount(); ++i) {
    const TSearchResultEntry& e = engine.Results().Get(i);
    // The results mix one heading entry for the file with the hit entries; only hits are
    // collected.
    if (e.IsFile()) continue;
    s.lines.push_back(e.Line);
    s.texts.push_back(e.Text);
  }
  s.finalLine = engine.GetLineNumber();
  s.fileCount = engine.FileCount;
  // This also holds in names-only mode, where no hit entries are listed and the count must be
  // zero.
  EXPECT_EQ(engine.MatchCount, static_cast<Integer>(s.lines.size()));
  return s;
}

constexpr Byte CS = soCaseSensitive;
constexpr Byte EX = soExpressions | soCaseSensitive;
constexpr Byte EXI = soExpressions;  // expression, case ignored

struct Case {
  const char* name;
  // The repeat signs * and + stand before the element they repeat: "a*bc" is an a, any run of b,
  // then a c, so it matches both "ac" and "abbbc".
  std::string pattern;
  std::string text;
  Byte options;
  // Expected line numbers, counted from 1, with each matching line listed once however many hits
  // it has: "ab" in "abab\nxx\nab" gives 1 and 3. Empty means no hit.
  std::vector<int> lines;
};

// The rows on backtracking fit a scanner that tries a mismatching byte again as the pattern's
// first byte but never goes further back. "ab" is therefore found in "xaab", while "aab" is missed
// in "aaab": the third a fails against b, starts a new attempt, and the final b then fails against
// the second a.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Plain scanner.
      {"plain finds a line once", "ab", "abab\nxx\nab", CS, {1, 3}},
      {"plain is found after a repeated first byte", "ab", "xaab", CS, {1}},
      {"plain does not backtrack", "aab", "aaab", CS, {}},
      {"plain case-sensitive", "hello", "Hello\nHELLO\nhello", CS, {3}},
      {"plain case ignored", "hello", "Hello\nHELLO\nhello", 0, {1, 2, 3}},
      {"plain case ignored, accented letters", "\xE9t\xE9", "x \xC9T\xC9 y", 0, {1}},
      {"plain never spans a line end", "a\nb", "a\nb", CS, {}},
      {"plain CR is an ordinary byte", "c\r", "abc\r\nd", CS, {1}},
      {"plain at the very end without LF", "end", "the end", CS, {1}},
      // Expression elements.
      {"? at the start matches a line beginning with it", "?x", "xyz", EX, {1}},
      {"? at the start finishes without a match", "?x", "ab\ncd", EX, {}},
      {"? inside consumes one byte", "a?c", "abc\nac\naxxc", EX, {1}},
      {"^ anchors at the line start", "^x", "ax\nxb", EX, {2}},
      {"^ on a line not starting with it finishes", "^x", "ab\nba\n", EX, {}},
      {"^ after a LF", "^b", "a\nb", EX, {2}},
      {"$ alone matches every line", "$", "a\nb", EX, {1, 2}},
      {"$ does not make a line after the last LF", "$", "a\nb\n", EX, {1, 2}},
      {"$ on an empty text", "$", "", EX, {}},
      {"$x finishes", "$x", "abc\r\ndef\rxyz", EX, {}},
      {"x$ with LF, CR LF, CR and end", "x$", "ax\nbx\r\ncx\rd\nxa\nex", EX, {1, 2, 3, 5}},
      {"^$ finds empty lines", "^$", "a\n\nb\r\n\r\nc", EX, {2, 4}},
      {"^$ on a first empty line", "^$", "\nx\n", EX, {1}},
      {"empty run before $ at a LF", "a*b$", "a\nab\nac", EX, {1, 2}},
      {"literal after ^ at line end", "^a$", "a\nab\r\na\r\n", EX, {1, 3}},
      {"set matches one byte", "a[0-9]", "ax1\na1", EX, {2}},
      {"set with several ranges", "[a-cx-z]1", "d1\nb1\ny1", EX, {2, 3}},
      {"negated set, case ignored, excludes both cases", "[~a-z]", "aZ\nbY\na1", EXI, {3}},
      {"set of ] alone", "[]]x", "]x", EX, {1}},
      {"set of - alone", "a[-]b", "a-b\nab", EX, {1}},
      {"escaped [ is literal", "\\[x", "[x\nx", EX, {1}},
      {"escaped * is literal", "a\\*b", "a*b\nab", EX, {1}},
      {"*x takes an empty run", "a*bc", "ac\nabbbc\naxc", EX, {1, 2}},
      {"+x needs one", "a+bc", "ac\nabc\nabbc", EX, {2, 3}},
      {"*? takes any run", "a*?c", "a123c\nac\nab", EX, {1, 2}},
      {"+? takes one byte and any run", "a+?c", "ac\nabc\nab123c", EX, {2, 3}},
      {"* over a set", "a*[0-9]b", "a123b\nab\nax1b", EX, {1, 2}},
      {"+ over a set", "a+[0-9]b", "a123b\nab", EX, {1}},
      {"expression does not backtrack", "aab", "aaab", EX, {}},
      {"a typed code byte is an undefined set", "\x05", "abc\x05", EX, {}},
      {"expression case ignored", "^#DEF?NE", "#define x\n#Define y\n #define", EXI, {1, 2}},
      // Whole words.
      {"whole word not inside a word", "in", "begin", CS | soWholeWords, {}},
      {"whole word in brackets", "in", "(in)", CS | soWholeWords, {1}},
      {"whole word at the start of the text", "in", "in x", CS | soWholeWords, {1}},
      {"whole word at the end of the text", "in", "x in", CS | soWholeWords, {1}},
      {"whole word second occurrence", "in", "xin in", CS | soWholeWords, {1}},
      {"whole word after misses in a long line", "in", "begin begin begin begin begin begin (in) begin\nbegin in", CS | soWholeWords, {1, 2}},
      {"case ignored in long lines", "include", std::string(40, 'x') + "\n  #INCLUDE <a> #include\n" + std::string(33, 'i') + "nclude", 0, {2, 3}},
      {"whole word: underscore is no word byte", "in", "my_in", CS | soWholeWords, {1}},
      {"zero-width hit that does not count finishes", "^", "ab\ncd", EX | soWholeWords, {}},
      {"zero-width $ hit that does not count finishes", "$", "ab\r\ncd", EX | soWholeWords, {}},
  };
  return cases;
}

}  // namespace

TEST(PatternEngine, TableOfPatterns) {
  for (const Case& c : Cases()) {
    // Names the row in any failure, including one raised inside ScanText. A row about finishing
    // fails by never returning.
    SCOPED_TRACE(c.name);
    Scan s = ScanText(c.pattern, c.text, c.options);
    EXPECT_EQ(s.lines, c.lines);
    // Holds because no row uses names-only mode, where a hit is reported without any lines.
    EXPECT_EQ(s.hit, !c.lines.empty());
  }
}

// One set more than an expression can hold; CompiledSets checks that fifteen still compile.
std::string SixteenSets() {
  std::string s;
  for (int i = 0; i < 16; ++i) s += "[a]";
  return s;
}

TEST(PatternEngine, CompileErrors) {
  struct Bad {
    std::string pattern;
    std::string message;
  };
  // A bad range is reported with its two ends in brackets. In "[a-]" the closing bracket is taken
  // as the upper end, and as it sorts below a the range is reversed, hence the doubled bracket in
  // the message.
  const std::vector<Bad> bad = {
      {"*x", "Invalid expression: *x"},
      {"+x", "Invalid expression: +x"},
      {"a*", "Invalid expression: a*"},
      {"a+", "Invalid expression: a+"},
      {"a\\", "Invalid expression: a\\"},
      {"[a", "Invalid expression: [a"},
      {"[a-]", "Invalid expression: Invalid range: [a-]]"},
      {"[z-a]", "Invalid expression: Invalid range: [z-a]"},
      {"[a-%]", "Invalid expression: Invalid range: [a-%]"},
      {SixteenSets(), "Invalid expression: " + SixteenSets()},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.pattern);
    TSearchEngine engine;
    engine.SetPattern(b.pattern);
    engine.BuildCaseTable(true);
    try {
      engine.CompilePattern();
      // Reached only when no exception was thrown; the loop still goes on to the remaining
      // patterns.
      ADD_FAILURE() << "compiled";
    } catch (const EInvalidExpression& e) {
      EXPECT_EQ(e.GetMessage(), b.message);
      // Handlers for either base class must catch this error too; the pointer form of the cast
      // yields null instead of throwing when the type does not fit.
      EXPECT_NE(dynamic_cast<const ESearchStringError*>(&e), nullptr);
      EXPECT_NE(dynamic_cast<const ESearchEngineError*>(&e), nullptr);
    }
  }
}

TEST(PatternEngine, CompiledSets) {
  TSearchEngine engine;
  engine.SetPattern("[a-c][~x]q");
  engine.BuildCaseTable(false);  // upper-cased before compiling: [A-C][~X]Q
  engine.CompilePattern();
  // Each set is replaced by a single code byte, its number counted from 1, so three elements
  // become three bytes.
  EXPECT_EQ(engine.GetPattern(), std::string("\x01\x02Q"));
  EXPECT_TRUE(engine.SetHas(1, 'B'));
  // The set holds only the folded letters, so the lower-case form is not a member.
  EXPECT_FALSE(engine.SetHas(1, 'b'));
  EXPECT_FALSE(engine.SetHas(2, 'X'));
  // A negated set takes in every byte value outside its list, checked here at both ends of the
  // range.
  EXPECT_TRUE(engine.SetHas(2, 0));
  EXPECT_TRUE(engine.SetHas(2, 255));

  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "[a]";
  Scan s = ScanText(fifteen, std::string(15, 'a'), EX);
  EXPECT_EQ(s.lines, std::vector<int>{1});
}

TEST(PatternEngine, ShownTextIsCutAndNumbered) {
  // The line is 290 + 6 + 10 = 306 bytes and the shown text is limited to 255. The cut drops 47
  // bytes in front and 4 behind, so the hit stays visible.
  std::string longLine = std::string(290, 'x') + "needle" + std::string(10, 'y');
  Scan s = ScanText("needle", longLine + "\n  needle here \t\n", CS);
  ASSERT_EQ(s.lines, (std::vector<int>{1, 2}));
  EXPECT_EQ(s.texts[0].size(), 255u);
  EXPECT_EQ(s.texts[0], std::string(243, 'x') + "needle" + std::string(6, 'y'));
  // Blanks and tabs at both ends of the line are trimmed.
  EXPECT_EQ(s.texts[1], "needle here");

  Scan numbered = ScanText("needle", "a\nb needle\n", CS | soLineNumbers);
  EXPECT_EQ(numbered.texts, std::vector<std::string>{"2 b needle"});

  // The explicit length of 8 keeps the embedded NUL, at which a plain literal would end. The scan
  // must go on past it to find the needle, and the shown text leaves it out.
  Scan nul = ScanText("needle", std::string("a\0needle", 8), CS);
  EXPECT_EQ(nul.texts, std::vector<std::string>{"aneedle"});
}

TEST(PatternEngine, NamesOnlyStopsAtTheFirstHit) {
  // Both scanners have to stop early, so the plain and the expression path each get a run.
  for (Byte options : {Byte(CS | soFilesOnly), Byte(EX | soFilesOnly)}) {
    Scan s = ScanText("ab", "x\nab\nab\nab", options);
    EXPECT_TRUE(s.hit);
    EXPECT_TRUE(s.lines.empty());
    EXPECT_EQ(s.fileCount, 1);
    EXPECT_EQ(s.finalLine, 2);  // the scan stopped on the hit's line
  }
}

// The file entry shows the name as spelt: an upper-cased path names no file on Linux.
TEST(PatternEngine, FileEntryShowsAndKeepsTheRealName) {
  TSearchEngine engine;
  engine.SetPattern("x");
  engine.BuildCaseTable(true);
  // Kept in a named variable because the engine reads it through the pointer given to SetBuffer.
  std::string text = "x\nx";
  engine.SetBuffer(text.c_str(), text.size(), "/tmp/Mixed/Case.pas");
  ASSERT_TRUE(engine.ScanPlain());
  // Entry 0 is the file and entries 1 and 2 are its hits; a hit carries the file name as well.
  ASSERT_EQ(engine.Results().GetCount(), 3);
  EXPECT_EQ(engine.Results().Get(0).Text, "/tmp/Mixed/Case.pas");
  EXPECT_EQ(engine.Results().Get(0).FileName, "/tmp/Mixed/Case.pas");
  EXPECT_EQ(engine.Results().Get(2).FileName, "/tmp/Mixed/Case.pas");
  EXPECT_EQ(engine.FileCount, 1);
  EXPECT_EQ(engine.MatchCount, 2);
}

TEST(PatternEngine, FinalLineNumber) {
  EXPECT_EQ(ScanText("zz", "a\nb\nc", CS).finalLine, 3);
  EXPECT_EQ(ScanText("zz", "a\nb\n", CS).finalLine, 3);
  EXPECT_EQ(ScanText("b", "a\nb\nc", CS).finalLine, 3);
  EXPECT_EQ(ScanText("zz", "", CS).finalLine, 1);
}
