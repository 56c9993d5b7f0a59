// TScandro: line splitting as a table of cases, file scans over small fixtures, and scans of
// real delimited files checked against awk.
#include "TestSupport.h"

#include <tessaly/KestoScandro.h>

#include <rtl/Exceptions.h>
#include <rtl/MessagePump.h>
#include <rtl/Object.h>
#include <testing/Required.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>

namespace {

using utiltest::TempDirTest;

std::vector<std::string> Tokens(const TScandro& s) {
  std::vector<std::string> t;
  for (Integer i = 0; i < s.GetTokenCount(); ++i) t.push_back(s.GetToken(i));
  return t;
}

// Records the events of a scanner.
class Recorder : public TObject {
public:
  explicit Recorder(TScandro* s) : s_(s) {
    s->OnBegin = TScandroEventtype(this, &Recorder::Begin);
    s->OnEnd = TScandroEventtype(this, &Recorder::End);
    s->OnScan = TScandroEventtype(this, &Recorder::Scan);
    s->OnError = TScandroErrortype(this, &Recorder::Error);
  }
  void Begin() { log.push_back("begin"); }
  void End() { log.push_back("end"); }
  void Scan() {
    std::string line = std::to_string(s_->GetLineNumber()) + ":";
    for (size_t i = 0; i < Tokens(*s_).size(); ++i) line += (i ? "|" : "") + s_->GetToken(static_cast<Integer>(i));
    log.push_back(line);
    if (onScan) onScan();
  }
  void Error(Integer n, std::string text) {
    log.push_back("error " + std::to_string(n) + " " + text);
    EXPECT_EQ(s_->GetErrorNumber(), n);
  }
  std::vector<std::string> log;
  std::function<void()> onScan;

private:
  TScandro* s_;
};

struct SplitCase {
  const char* line;
  const char* fs;
  bool allowNil;
  bool matchQuotes;
  bool filterQuotes;
  std::vector<std::string> tokens;
};

TEST(ScandroSplit, TableOfCases) {
  const SplitCase cases[] = {
      {"a\tb", "", false, false, false, {"a", "b"}},
      {"a,,b", ",", false, false, false, {"a", "b"}},
      {"a,,b", ",", true, false, false, {"a", "", "b"}},
      {"a,b,", ",", false, false, false, {"a", "b", ""}},
      {"a,b,", ",", true, false, false, {"a", "b", ""}},
      {",a", ",", false, false, false, {"a"}},
      {",a", ",", true, false, false, {"", "a"}},
      {"\"x y\" z", " ", false, true, false, {"\"x y\"", "z"}},
      {"\"x y\" z", " ", false, true, true, {"x y", "z"}},
      {"\"x y\" z", " ", false, false, true, {"\"x", "y\"", "z"}},  // quotes only count with MatchQuotes
      {"a;b c", "; ", false, false, false, {"a", "b", "c"}},
      {"single", ",", false, false, false, {"single"}},
  };
  for (const auto& c : cases) {
    TScandro s(nullptr);
    s.SetFS(c.fs);
    s.SetAllowNilTokens(c.allowNil);
    s.SetMatchQuotes(c.matchQuotes);
    s.SetFilterQuotes(c.filterQuotes);
    s.SetQuoteChars("\"");
    s.SetLine(c.line);
    s.Execute();
    EXPECT_EQ(Tokens(s), c.tokens) << c.line;
    EXPECT_EQ(s.GetTokenCount(), static_cast<Integer>(c.tokens.size())) << c.line;
  }
}

TEST(ScandroSplit, DefaultsEmptyLineAndLookups) {
  TScandro s(nullptr);
  EXPECT_EQ(s.GetVersion(), "3.0");
  s.SetVersion("9.9");
  EXPECT_EQ(s.GetVersion(), "3.0");
  s.SetLine("a\tb");
  s.Execute();
  EXPECT_EQ(s.GetFS(), " \t");  // an empty FS becomes a blank and a tab, and stays so
  EXPECT_EQ(s.GetLastSeparator(), '\t');
  EXPECT_EQ(s.GetItemPos("B"), 1);
  EXPECT_EQ(s.GetItemPos("c"), -1);
  EXPECT_EQ(s.GetToken(-1), "");
  EXPECT_EQ(s.GetToken(2), "");
  s.SetLine("");
  s.Execute();
  EXPECT_EQ(s.GetTokenCount(), 0);
  EXPECT_EQ(s.GetToken(0), "");
  EXPECT_EQ(s.GetItemPos(""), -1);
}

TEST(ScandroSplit, CaseConversionAndLongLines) {
  TScandro s(nullptr);
  s.SetConvertCase(ccUpper);
  s.SetLine("stra\xDF" "e m\xFC" "nchen");
  s.Execute();
  EXPECT_EQ(s.GetToken(1), "M\xDC" "NCHEN");
  s.SetConvertCase(ccLower);
  s.SetLine("\xC9T\xC9");
  s.Execute();
  EXPECT_EQ(s.GetToken(0), "\xE9t\xE9");
  s.SetConvertCase(ccNone);
  s.SetLine(std::string(10000, 'x'));
  s.Execute();
  ASSERT_EQ(s.GetTokenCount(), 1);
  EXPECT_EQ(s.GetToken(0).size(), 8192u);
}

TEST(ScandroSplit, UnclosedQuoteCarriesToTheNextLineUntilExecuteEnds) {
  TScandro s(nullptr);
  s.SetFS(" ");
  s.SetMatchQuotes(true);
  s.SetQuoteChars("'");
  s.SetLine("a 'b c");
  s.Execute();
  EXPECT_EQ(Tokens(s), (std::vector<std::string>{"a", "'b c"}));
  EXPECT_FALSE(s.GetInQuote());  // Execute switches it off at its end
}

class ScandroFileTest : public TempDirTest {
protected:
  std::string File(const std::string& name, const std::string& text) {
    utiltest::WriteFile(dir_ / name, text);
    return Path(name);
  }
};

TEST_F(ScandroFileTest, ScanRangesAndErrors) {
  std::string three = File("three.txt", "a b\r\nc d\r\ne f\r\n");
  struct Case {
    Integer start, end;
    std::vector<std::string> log;
    Integer startAfter, endAfter;
  };
  const Case cases[] = {
      {0, 0, {"begin", "1:a|b", "2:c|d", "3:e|f", "end"}, 1, 0},
      {3, 2, {"begin", "3:e|f", "end"}, 3, 3},
      {3, 0, {"begin", "3:e|f", "end"}, 3, 0},
      {2, 2, {"begin", "2:c|d", "end"}, 2, 2},
      {4, 0, {"error 2 Invalid Starting Line Number"}, 4, 0},
  };
  for (const auto& c : cases) {
    TScandro s(nullptr);
    Recorder r(&s);
    s.SetFilename(three);
    s.SetAction(1);
    s.SetStartLine(c.start);
    s.SetEndLine(c.end);
    s.Execute();
    EXPECT_EQ(r.log, c.log) << c.start << "-" << c.end;
    EXPECT_EQ(s.GetStartLine(), c.startAfter);
    EXPECT_EQ(s.GetEndLine(), c.endAfter);
    EXPECT_EQ(s.GetLineNumber(), 0);
    EXPECT_EQ(s.GetErrorNumber(), 0);
  }
  TScandro s(nullptr);
  Recorder r(&s);
  s.SetFilename(Path("missing.txt"));
  s.SetAction(1);
  s.Execute();
  EXPECT_EQ(r.log, (std::vector<std::string>{"error 1 File Does not exist"}));
  // Without a handler the errors pass silently.
  TScandro quiet(nullptr);
  quiet.SetFilename(Path("missing.txt"));
  quiet.SetAction(1);
  EXPECT_NO_THROW(quiet.Execute());
}

TEST_F(ScandroFileTest, QuoteOpenedOnOneLineSpansTheNextUntilClosed) {
  TScandro s(nullptr);
  Recorder r(&s);
  s.SetFilename(File("quotes.txt", "a \"b c\nd e\" f\ng h\n"));
  s.SetFS(" ");
  s.SetMatchQuotes(true);
  s.SetQuoteChars("\"");
  s.SetAction(1);
  s.Execute();
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin", "1:a|\"b c", "2:d e\"|f", "3:g|h", "end"}));
  // A quote left open at the end of a run does not reach the next run.
  r.log.clear();
  s.SetFilename(File("open.txt", "\"x y\n"));
  s.Execute();
  s.SetFilename(File("after.txt", "p q\n"));
  r.log.clear();
  s.Execute();
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin", "1:p|q", "end"}));
}

TEST_F(ScandroFileTest, PercentAndEmptyFile) {
  TScandro s(nullptr);
  Recorder r(&s);
  std::vector<Integer> percents;
  r.onScan = [&] { percents.push_back(s.GetPercent()); };
  s.SetFilename(File("crlf.txt", "aa\r\nbb\r\ncc\r\ndd\r\n"));
  s.SetAction(1);
  s.Execute();
  EXPECT_EQ(percents, (std::vector<Integer>{25, 50, 75, 100}));
  r.log.clear();
  s.SetFilename(File("empty.txt", ""));
  s.Execute();
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(ScandroFileTest, StopRequestsAndTheStoppedState) {
  std::string five = File("five.txt", "1\n2\n3\n4\n5\n");
  TScandro s(nullptr);
  Recorder r(&s);
  r.onScan = [&] {
    if (s.GetLineNumber() == 2) KestoScandro::gaborted = true;
  };
  s.SetFilename(five);
  s.SetAction(1);
  s.Execute();
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin", "1:1", "2:2", "end"}));
  EXPECT_EQ(s.GetAction(), 2);
  EXPECT_FALSE(KestoScandro::gaborted);
  r.log.clear();
  s.Execute();  // stopped: nothing happens until Action is set again
  EXPECT_TRUE(r.log.empty());
  // Setting Action to 2 in a handler stops the scan the same way.
  r.onScan = [&] {
    if (s.GetLineNumber() == 3) s.SetAction(2);
  };
  s.SetAction(1);
  s.Execute();
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin", "1:1", "2:2", "3:3", "end"}));
}

TEST_F(ScandroFileTest, ExecuteCalledAgainFromAHandlerIsRefused) {
  std::string three = File("three.txt", "a b\nc d\ne f\n");
  TScandro s(nullptr);
  Recorder r(&s);
  r.onScan = [&] {
    // A handler that starts another run (a split of its own line, or a second scan) while
    // the scan is under way: refused, the scan goes on with its own state.
    s.SetAction(0);
    s.Execute();
    s.SetAction(1);
    s.Execute();
  };
  s.SetFilename(three);
  s.SetAction(1);
  s.Execute();
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin", "1:a|b", "2:c|d", "3:e|f", "end"}));
  // Afterwards Execute works again.
  r.onScan = nullptr;
  r.log.clear();
  s.Execute();
  EXPECT_EQ(r.log.size(), 5u);
}

TEST_F(ScandroFileTest, AFolderIsNoFileAndTheMessageHookRuns) {
  std::string folder = Path("afolder.txt");
  std::filesystem::create_directories(folder);
  TScandro s(nullptr);
  s.SetFilename(folder);
  s.SetAction(1);
  Recorder r(&s);
  s.Execute();  // a folder is no file: error 1
  EXPECT_EQ(r.log, (std::vector<std::string>{"error 1 File Does not exist"}));

  static int calls;
  calls = 0;
  TProcessMessagesProc before = SetProcessMessagesProc([] { ++calls; });
  s.SetFilename(File("two.txt", "x\ny\n"));
  r.log.clear();
  s.Execute();
  SetProcessMessagesProc(before);
  EXPECT_EQ(calls, 3);  // once before the scan, once per line split
}

// The tokens of every line of a file as the scanner gives them, one line per file line:
// the token count, then the tokens separated by 0x1F.
std::string ScanToText(const std::string& file, const std::string& fs, bool allowNil, bool dropTrailingEmpty) {
  TScandro s(nullptr);
  s.SetFilename(file);
  s.SetFS(fs);
  s.SetAllowNilTokens(allowNil);
  s.SetAction(1);
  std::ostringstream out;
  struct Sink : TObject {
    TScandro* s;
    std::ostringstream* out;
    bool drop;
    void Scan() {
      std::vector<std::string> t = Tokens(*s);
      const std::string& line = s->GetLine();
      // awk does not count the empty field after a separator that ends the line when it
      // splits at runs of blanks; the scanner does.
      if (drop && !t.empty() && t.back().empty() && !line.empty() && s->GetFS().find(line.back()) != std::string::npos)
        t.pop_back();
      *out << t.size() << '\x1e';
      for (size_t i = 0; i < t.size(); ++i) *out << (i ? "\x1f" : "") << t[i];
      *out << '\n';
    }
  } sink;
  sink.s = &s;
  sink.out = &out;
  sink.drop = dropTrailingEmpty;
  s.OnScan = TScandroEventtype(&sink, &Sink::Scan);
  s.Execute();
  return out.str();
}

std::string AwkToText(const std::string& file, const std::string& fsOption) {
  return utiltest::RunCommand("awk " + fsOption +
                       " '{ s = \"\"; for (i = 1; i <= NF; i++) s = s (i > 1 ? \"\\037\" : \"\") $i; "
                       "print NF \"\\036\" s }' " + utiltest::Quote(file)) +
         "\n";  // the last line end, which RunCommand drops
}

TEST(ScandroRealFiles, ZoneTableMatchesAwkWithTabSeparator) {
  const std::string file = "/usr/share/zoneinfo/zone1970.tab";
  ASSERT_TRUE(testing_support::DataInstalled(file, "the Debian package tzdata"));
  std::string ours = ScanToText(file, "\t", true, false);
  std::string awk = AwkToText(file, "-F '\\t'");
  ASSERT_FALSE(awk.empty());
  EXPECT_GT(std::count(ours.begin(), ours.end(), '\n'), 300);
  EXPECT_EQ(ours, awk);
}

TEST(ScandroRealFiles, ServicesMatchesAwkWithDefaultSeparators) {
  const std::string file = "/etc/services";
  ASSERT_TRUE(testing_support::DataInstalled(file, "the Debian package netbase"));
  // An empty FS means a blank and a tab; without empty tokens that is awk's default splitting.
  std::string ours = ScanToText(file, "", false, true);
  std::string awk = AwkToText(file, "");
  ASSERT_FALSE(awk.empty());
  EXPECT_EQ(ours, awk);
}

TEST(ScandroRealFiles, ServicesFieldByFieldWithSlashSeparator) {
  const std::string file = "/etc/services";
  ASSERT_TRUE(testing_support::DataInstalled(file, "the Debian package netbase"));
  std::string ours = ScanToText(file, "/", true, false);
  std::string awk = AwkToText(file, "-F /");
  EXPECT_EQ(ours, awk);
}

}  // namespace
