// The visual line scanner: tokens equal to the line scanner's on real system files, output
// records against an awk command, pattern-scan counts against awk, the output file's rules,
// the Like variant, and the step control driven through its flags while the application
// runs its loop.
#include <quorrel/KestoVisScandro.h>
#include <quorrel/visuals.h>
#include <vcl/Buttons.h>
#include <vcl/ComCtrls.h>
#include <vcl/Notebook.h>
#include <tessaly/KestoScandro.h>

#include <rtl/Paths.h>
#include <testing/DialogRules.h>
#include <testing/FormTest.h>
#include <testing/TestOutput.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace KestoVisScandro;

// Events take an object and a method: a hook object carries a lambda for the tests.
struct Hook : TObject {
  // Must hold a callable before Fire runs, as calling an empty std::function throws
  // std::bad_function_call.
  std::function<void()> f;
  void Fire() { f(); }
};
// Turns a lambda into an event by parking it in a Hook and handing out that Hook with its Fire
// method. The lambda is kept until the program ends, so whatever it captures by reference must
// outlive the last firing of the event, not the call to On.
TScandroEventtype On(std::function<void()> f) {
  // A deque, because emplace_back leaves the addresses of its existing elements alone. A vector
  // would move the hooks when it grows, and events handed out earlier would then point at freed
  // memory.
  static std::deque<Hook> hooks;
  hooks.emplace_back();
  hooks.back().f = std::move(f);
  return TScandroEventtype(&hooks.back(), &Hook::Fire);
}

const char* const kZones = "/usr/share/zoneinfo/zone1970.tab";
const char* const kServices = "/etc/services";

class VisScandroTest : public utiltest::TempDirTest {
protected:
  // The temporary folder is made first, since the awk results and output files go there through
  // Path. The system files are checked here so that a machine without them stops with the package
  // names and not with a puzzling mismatch.
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* f : {kZones, kServices})
      ASSERT_TRUE(fs::exists(f)) << f << " is needed (apt-get install tzdata netbase)";
  }
  // awk's record of each line: fields split at every single separator character, empty ones
  // dropped but the last, each enclosed, joined by the separator; lines ending CR LF.
  std::string AwkRecords(const std::string& file, const std::string& fsClass, const std::string& sep,
                         const std::string& left, const std::string& right) {
    // Traced with the separator ";" and quotes around fields: "a<TAB><TAB>b<TAB>" has four fields,
    // of which the second is empty and dropped while the fourth is empty but last and kept, giving
    // "a";"b";"". The variable first holds back the separator before the first field written. The
    // separators go unescaped into a bracket expression, so a "]", "^" or backslash among them
    // would change its meaning.
    const std::string program =
        "BEGIN { FS = \"[" + fsClass + "]\"; ORS = \"\\r\\n\" } length($0) > 0 { out = \"\"; first = 1;"
        " for (i = 1; i <= NF; i++) if ($i != \"\" || i == NF) { if (!first) out = out sep;"
        " out = out l $i r; first = 0 } print out }";
    int status = 0;
    // awk's own output goes into a file that is read back afterwards; what RunCommand returns
    // serves only the failure message. awk expands backslash escapes in -v values, so a separator
    // or enclosing character with a backslash would not arrive as given.
    std::string out = utiltest::RunCommand("awk -v sep=" + utiltest::Quote(sep) + " -v l=" + utiltest::Quote(left) +
                                               " -v r=" + utiltest::Quote(right) + " " + utiltest::Quote(program) + " " +
                                               utiltest::Quote(file) + " > " + utiltest::Quote(Path("awk.txt")),
                                           &status);
    EXPECT_EQ(status, 0) << "awk is needed (apt-get install gawk)" << out;
    return utiltest::ReadFile(Path("awk.txt"));
  }
};

// Runs both scanners over each file with each separator set, collecting one token list per line
// through OnScan, and then feeds the same lines to the visual one singly.
TEST_F(VisScandroTest, SplitsAndScansLikeTheLineScanner) {
  for (const char* file : {kZones, kServices}) {
    for (const std::string& fsChars : {std::string("\t"), std::string(" \t"), std::string("/")}) {
      SCOPED_TRACE(std::string(file) + " FS=[" + fsChars + "]");
      std::vector<std::vector<std::string>> plain, visual;
      TScandro a(nullptr);
      a.SetFilename(file);
      a.SetFS(fsChars);
      a.SetAction(1);
      // The handler copies the tokens out while the line is current. It also fires for an empty
      // line, so the index in plain is the line's index in the file.
      a.OnScan = On([&] {
        std::vector<std::string> t;
        for (Integer i = 0; i < a.GetTokenCount(); ++i) t.push_back(a.GetToken(i));
        plain.push_back(t);
      });
      a.Execute();
      TVisScandro v(nullptr);
      v.SetFilename(file);
      v.SetFS(fsChars);
      v.SetAction(1);
      v.OnScan = On([&] {
        std::vector<std::string> t;
        for (Integer i = 0; i < v.GetTokenCount(); ++i) t.push_back(v.GetToken(i));
        visual.push_back(t);
      });
      v.Execute();
      // Guards the comparison below, which two empty lists would also pass.
      ASSERT_GT(plain.size(), 50u);
      EXPECT_EQ(visual, plain);
      // Action 0 on each line alone gives the same tokens too.
      std::ifstream in(file);
      std::string line;
      size_t n = 0;
      v.SetAction(0);
      // The bound on n keeps plain[n] valid should getline deliver more lines than the scanner
      // reported.
      while (std::getline(in, line) && n < plain.size()) {
        v.SetLine(line);
        v.Execute();
        std::vector<std::string> t;
        for (Integer i = 0; i < v.GetTokenCount(); ++i) t.push_back(v.GetToken(i));
        // An empty line's tokens are not compared, but n still advances past it, because plain has
        // an entry for it too. Skipping the increment would shift every later comparison by a
        // line.
        if (!line.empty()) {
          EXPECT_EQ(t, plain[n]) << line;
        }
        ++n;
      }
    }
  }
}

// Writes each case's records with the scanner and has AwkRecords build the same records from the
// same file, separators and enclosing characters.
TEST_F(VisScandroTest, OutputFileEqualsAwkByteForByte) {
  struct Case {
    const char* file;
    const char* fsChars;
    const char* sep;
    const char* embrace;
  };
  const Case cases[] = {
      {kZones, "\t", ";", "\"\""},
      {kZones, " \t", ",", ""},
      {kServices, " \t", "|", "<>"},
      {kServices, "/", "::", "'"},  // one character: not enclosed
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " sep " + c.sep + " embrace " + c.embrace);
    // A new name for each case: OutputOverwrite is left off here, so a second case using the same
    // name would find the first one's file and leave it as it is.
    const std::string out = Path("out" + std::to_string(k++) + ".txt");
    TVisScandro v(nullptr);
    v.SetFilename(c.file);
    v.SetFS(c.fsChars);
    v.SetAction(1);
    v.SetOutputFile(out);
    v.SetOutputSeparator(c.sep);
    v.SetOutputEmbraceChars(c.embrace);
    v.Execute();
    const std::string embrace = c.embrace;
    // Enclosing takes two characters, the first for the left side and the second for the right:
    // "<>" gives < and >. With fewer than two both sides stay empty, so the single ' of the last
    // case encloses nothing.
    const std::string l = embrace.size() >= 2 ? embrace.substr(0, 1) : "", r = embrace.size() >= 2 ? embrace.substr(1, 1) : "";
    const std::string expected = AwkRecords(c.file, c.fsChars, c.sep, l, r);
    ASSERT_GT(expected.size(), 1000u);
    // Compared inside EXPECT_TRUE, so a difference reports a plain false and does not print two
    // whole files.
    EXPECT_TRUE(utiltest::ReadFile(out) == expected);
  }
}

TEST_F(VisScandroTest, PatternScanCountsEqualAwk) {
  // Patterns of '#', '?' and literals only: awk's regular expressions do the same there.
  const char* const patterns[] = {"##", "###/tcp", "?", "a?", "ssh", "#####/udp", "Europe/?????", "+####+#####"};
  for (const char* file : {kZones, kServices}) {
    for (const char* pattern : patterns) {
      SCOPED_TRACE(std::string(file) + " " + pattern);
      TVisScandro v(nullptr);
      v.SetFilename(file);
      v.SetFS(" \t");
      v.SetAction(3);
      v.SetPattern(pattern);
      int matches = 0;
      v.OnPatternMatched = On([&] { ++matches; });
      v.Execute();
      // The pattern becomes an expression anchored at both ends, so that a token has to match as a
      // whole. Letters are upper-cased to meet awk's toupper, and other characters go into
      // brackets to lose any special meaning: "###/tcp" becomes ^[0-9][0-9][0-9][/]TCP$.
      std::string regex = "^";
      for (const char* p = pattern; *p; ++p) {
        if (*p == '#') regex += "[0-9]";
        else if (*p == '?') regex += ".";
        else if (std::isalnum(static_cast<unsigned char>(*p))) regex += static_cast<char>(std::toupper(*p));
        else regex += std::string("[") + *p + "]";
      }
      regex += "$";
      // Counts the same fields that the scanner treats as tokens: the non-empty ones and the last.
      // Adding 0 to n makes awk print 0 and not an empty line when nothing matched.
      const std::string program = "BEGIN { FS = \"[ \\t]\" } length($0) > 0 { for (i = 1; i <= NF; i++)"
                                  " if (($i != \"\" || i == NF) && toupper($i) ~ /" + regex + "/) n++ } END { print n + 0 }";
      int status = 0;
      const std::string out = utiltest::RunCommand("awk " + utiltest::Quote(program) + " " + file, &status);
      ASSERT_EQ(status, 0) << "awk is needed";
      // Cuts the trailing newline: for "12\n" the last other character is at index 1, so two
      // characters are kept. With no output at all, npos + 1 wraps to 0 and the text is empty.
      EXPECT_EQ(std::to_string(matches), out.substr(0, out.find_last_not_of("\n") + 1));
    }
  }
}

TEST_F(VisScandroTest, PatternScanCountsEqualAPythonModelOfTheSinglePassMatcher) {
  // The matcher as stated: one pass, a skip commits to the first occurrence of what follows
  // it, a trailing skip lets a used-up text keep its result; both sides upper-cased (a-z).
  const std::string model = R"PY(
import sys
def special(c, cls):
    s = cls.replace(' ', '')
    if not s: return False
    neg = len(s) > 1 and s[1] == '!'
    first = 2 if neg else 1
    if len(s) < 5:
        if first >= len(s): return False
        inside = c == s[first]
    else:
        last = first + 2
        if last >= len(s): return False
        inside = ord(s[first]) <= ord(c) <= ord(s[last])
    return not inside if neg else inside
def like(t, p):
    if not any(ch in p for ch in '#*?['): return p == t
    i = j = 0; res = True
    while True:
        c = p[i]; have = 0 <= j < len(t)
        if c == '#':
            if not have: return False
            res = t[j].isdigit() and t[j] in '0123456789'
        elif c == '?': pass
        elif c == '*':
            if i == len(p) - 1: return True
            nxt = p[i + 1]; k = max(j, 0)
            while k < len(t) and not (t[k] in '0123456789' if nxt == '#' else t[k] == nxt): k += 1
            if k >= len(t): return False
            j = k - 1
        elif c == '[':
            close = p.find(']', i + 1)
            if close < 0 or not have: return False
            if not special(t[j], p[i:close + 1]): return False
            i = close
        else:
            if not have: return False
            res = c == t[j]
        i += 1; j += 1
        if i >= len(p): return res and j >= len(t)
        if j >= len(t): return i == len(p) - 1 and p[i] == '*' and res
        if not res: return False
up = lambda s: ''.join(chr(ord(c) - 32) if 'a' <= c <= 'z' else c for c in s)
tokens = []
for raw in open(sys.argv[1], 'rb').read().decode('latin-1').split('\n'):
    line = raw[:-1] if raw.endswith('\r') else raw
    if not line: continue
    parts = line.replace('\t', ' ').split(' ')
    tokens += [up(x) for x in parts[:-1] if x] + [up(parts[-1])]
for pattern in sys.argv[2:]:
    print(sum(1 for x in tokens if like(x, up(pattern))))
)PY";
  // The script takes the file and then the patterns as arguments and prints one count per pattern,
  // in the order given.
  utiltest::WriteFile(Path("like.py"), model);
  const char* const patterns[] = {"*/*", "a*", "*#", "[a-m]*", "[!0-9]?*", "#*/tcp", "Europe/*", "s*h", "*-*"};
  for (const char* file : {kZones, kServices}) {
    std::string args;
    for (const char* pattern : patterns) args += " " + utiltest::Quote(pattern);
    int status = 0;
    std::istringstream out(utiltest::RunCommand("python3 -S " + Path("like.py") + " " + file + args, &status));
    ASSERT_EQ(status, 0) << "python3 is needed";
    for (const char* pattern : patterns) {
      SCOPED_TRACE(std::string(file) + " " + pattern);
      // FS is not set here. The model splits at blanks and tabs, so this test also expects the
      // scanner's default separators to divide the lines that way.
      TVisScandro v(nullptr);
      v.SetFilename(file);
      v.SetAction(3);
      v.SetPattern(pattern);
      int matches = 0;
      v.OnPatternMatched = On([&] { ++matches; });
      v.Execute();
      // Stays -1 when the script's output has run out, which no match count can equal. The counts
      // are read in step with the patterns, so this loop must keep the order in which args was
      // built.
      int expected = -1;
      out >> expected;
      EXPECT_EQ(matches, expected);
    }
  }
}

TEST_F(VisScandroTest, LikeVariantIgnoresCaseAndLetsATrailingSkipMatchTheEnd) {
  struct Case {
    const char* text;
    const char* pattern;
    bool expected;
  };
  // A skip commits to the first place where the next pattern character fits. For "ab12" and "ab*#"
  // it stops at the 1, # takes that digit, the pattern is used up and the 2 is left over, so there
  // is no match; "ab1" leaves nothing over and matches. "h*d" works on "hello world" because its
  // first d is also its last character.
  const Case cases[] = {
      {"abc", "abc", true},  {"abc", "ABC", true},   {"ab", "ab*", true},   {"ac", "ab*", false},
      {"a1b", "a#b", true},  {"axb", "a#b", false},  {"abc", "a?c", true},  {"ac", "a?c", false},
      {"hello world", "h*d", true}, {"hello", "h*x", false}, {"ab1", "ab*#", true}, {"ab12", "ab*#", false},
      {"b", "[a-c]", true},  {"d", "[!a-c]", true},  {"\xe4", "\xc4", false},  // only a-z and A-Z fold
  };
  // The expected results are the same under each ConvertCase setting, so case is ignored by Like
  // itself and not as a side effect of converting the text.
  for (TScandroconvert cc : {ccNone, ccUpper, ccLower}) {
    TVisScandro v(nullptr);
    v.SetConvertCase(cc);
    for (const Case& c : cases) EXPECT_EQ(v.Like(c.text, c.pattern), c.expected) << c.text << " ~ " << c.pattern;
  }
  TVisScandro v(nullptr);
  // The three checks build on each other: this call leaves "x##" behind as the Pattern, which the
  // last one then applies to "X99".
  EXPECT_TRUE(v.Like("x12", "x##"));
  EXPECT_EQ(v.GetPattern(), "x##");  // a pattern given is kept
  EXPECT_TRUE(v.Like("X99", ""));    // an empty one means Pattern
}

// One scanner goes through the rules in turn, and each step inherits the settings and files of the
// steps before it, so moving a step changes what the later ones test.
TEST_F(VisScandroTest, OutputFileRules) {
  const std::string in = Path("in.txt");
  // Three lines, the middle one empty. Only the tokens 1 and 2 fit the pattern "#", hence two
  // matches, while OnScan counts all three lines.
  utiltest::WriteFile(in, "x 1 2\n\nlast line\n");
  TVisScandro v(nullptr);
  v.SetFilename(in);
  v.SetAction(3);
  v.SetPattern("#");
  int matches = 0, lines = 0;
  v.OnPatternMatched = On([&] { ++matches; });
  v.OnScan = On([&] { ++lines; });
  // An existing file with OutputOverwrite false: the scan runs, the file stays.
  const std::string existing = Path("existing.txt");
  utiltest::WriteFile(existing, "keep me");
  v.SetOutputFile(existing);
  v.Execute();
  EXPECT_EQ(matches, 2);
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(utiltest::ReadFile(existing), "keep me");
  // Replaced with OutputOverwrite; the empty line writes no record.
  v.SetOutputOverwrite(true);
  v.SetOutputSeparator(";");
  v.SetOutputEmbraceChars("\"\"");
  v.Execute();
  EXPECT_EQ(utiltest::ReadFile(existing), "\"x\";\"1\";\"2\"\r\n\"last\";\"line\"\r\n");
  // EndLine 2: exactly lines 1 and 2.
  v.SetEndLine(2);
  // The two runs before have brought the counter to 6; without the reset this run would end at 8.
  lines = 0;
  v.Execute();
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(utiltest::ReadFile(existing), "\"x\";\"1\";\"2\"\r\n");
  v.SetEndLine(0);
  // Long records are written whole.
  const std::string longToken(10000, 'z');
  // The second record alone is 8107 characters: 8100 of text, four quotes, one separator and CR
  // LF. OutputOverwrite is still on, so the same output file is replaced once more.
  utiltest::WriteFile(in, "a " + std::string(300, 'y') + " b\n" + longToken.substr(0, 8000) + " " + longToken.substr(0, 100) + "\n");
  v.Execute();
  EXPECT_EQ(utiltest::ReadFile(existing), "\"a\";\"" + std::string(300, 'y') + "\";\"b\"\r\n\"" + longToken.substr(0, 8000) +
                                              "\";\"" + longToken.substr(0, 100) + "\"\r\n");
  // A name without a folder goes into the program's folder, and the property then holds it.
  // Whether it exists is asked of that file: an existing one there is kept.
  const std::string bare = "quorrel-output-test.txt";
  // The expected place is worked out from the running program's own path, not from the current
  // directory.
  const std::string inProgramFolder = ExtractFilePath(ParamStr(0)) + bare;
  utiltest::WriteFile(inProgramFolder, "already here");
  v.SetOutputOverwrite(false);
  v.SetOutputFile(bare);
  v.Execute();
  EXPECT_EQ(utiltest::ReadFile(inProgramFolder), "already here");
  // With the file out of the way the same settings now create it, which shows that only its
  // existence held back the run before.
  fs::remove(inProgramFolder);
  v.Execute();
  EXPECT_EQ(v.GetOutputFile(), inProgramFolder);
  EXPECT_TRUE(fs::exists(inProgramFolder));
  fs::remove(inProgramFolder);
  // An output folder that cannot be written: EInOutError from Execute, no file.
  fs::create_directories(Path("locked"));
  fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  v.SetOutputFile(Path("locked/out.txt"));
  // Permission bits do not stop root from writing, so under root the locked folder would not make
  // Execute fail and the check is left out.
  if (::geteuid() != 0) {
    EXPECT_THROW(v.Execute(), EInOutError);
    EXPECT_FALSE(fs::exists(Path("locked/out.txt")));
  }
  v.SetOutputFile(Path("no/such/folder/out.txt"));
  // A missing folder fails for root as well, so this check needs no condition.
  EXPECT_THROW(v.Execute(), EInOutError);
  EXPECT_FALSE(fs::exists(Path("no/such/folder/out.txt")));
  // Reached even if a check above failed, since the EXPECT macros do not leave the test; the
  // folder does not stay locked.
  fs::permissions(Path("locked"), fs::perms::owner_all);
}

// Visuals, KeepVisuals and StepMode form a chain: switching one on has no effect until the one
// before it is on, and switching Visuals off clears the other two.
TEST_F(VisScandroTest, WindowSettingsAreChained) {
  TVisScandro v(nullptr);
  EXPECT_EQ(v.GetQuoteChars(), "\"");
  EXPECT_EQ(v.GetVisualcaption(), "TScandro Visuals");
  EXPECT_EQ(v.GetOutputSeparator(), ",");
  v.SetKeepVisuals(true);
  EXPECT_FALSE(v.GetKeepVisuals());  // only while Visuals
  v.SetVisuals(true);
  v.SetStepMode(true);
  EXPECT_FALSE(v.GetStepMode());  // only while KeepVisuals
  v.SetKeepVisuals(true);
  v.SetStepMode(true);
  EXPECT_TRUE(v.GetStepMode());
  v.SetVisuals(false);
  EXPECT_FALSE(v.GetKeepVisuals());
  EXPECT_FALSE(v.GetStepMode());
}

// The step control while the application runs its loop: scripts act when it goes idle, as a
// user pressing the window's buttons would (they set the same flags).
class VisScandroStepTest : public testing_support::FormTest {
protected:
  // Six short lines, so that the counts in the tests tell how far a run got: 1 after the first
  // stop, 6 at the end and 12 after a replay.
  void SetUp() override {
    FormTest::SetUp();
    in_ = Root() + "/lines.txt";
    std::string text;
    for (int i = 1; i <= 6; ++i) text += "line " + std::to_string(i) + "\n";
    utiltest::WriteFile(in_, text);
  }
  // Visuals, KeepVisuals and StepMode must be set in this order, because each is ignored while the
  // one before it is off. The handlers count into the fixture, and a test may replace OnScan after
  // this returns.
  std::unique_ptr<TVisScandro> Scanner(bool stepMode) {
    auto v = std::make_unique<TVisScandro>(nullptr);
    v->SetFilename(in_);
    v->SetAction(1);
    v->SetVisuals(true);
    v->SetKeepVisuals(true);
    v->SetStepMode(stepMode);
    v->OnScan = On([this] { ++lines_; });
    v->OnEnd = On([this] { ++ends_; });
    return v;
  }
  std::string in_;
  int lines_ = 0, ends_ = 0;
};

TEST_F(VisScandroStepTest, StepRunsOneLineResumeTheRest) {
  auto v = Scanner(true);
  std::vector<std::string> seen;
  // Records the line count together with the window's status, so that each entry ties a stop to
  // the line it happened after.
  auto note = [&] { seen.push_back(std::to_string(lines_) + " " + v->GetVisualWindow()->GetStatus()); };
  WhenIdle([&] { note(); ClickOn(v->GetVisualWindow()->btnstep); });
  WhenIdle([&] { note(); ClickOn(v->GetVisualWindow()->btnstep); });
  WhenIdle([&] { note(); ClickOn(v->GetVisualWindow()->btnResume); });
  WhenIdle([&] {
    note();
    EXPECT_FALSE(v->GetVisualWindow()->btnstep->GetEnabled());
    EXPECT_TRUE(v->GetVisualWindow()->btnReplay->GetEnabled());
    // KeepVisuals holds the window open after the last line; without this click Execute would go
    // on waiting.
    ClickOn(v->GetVisualWindow()->btnclose);
  });
  v->Execute();
  EXPECT_EQ(seen, (std::vector<std::string>{"1 STEP MODE", "2 STEP MODE", "3 STEP MODE", "6 Done"}));
  EXPECT_EQ(lines_, 6);
  EXPECT_EQ(ends_, 1);
  EXPECT_EQ(v->GetVisualWindow(), nullptr);
  EXPECT_FALSE(gcreated);
}

TEST_F(VisScandroStepTest, PauseThenStepThenDoneWhilePaused) {
  auto v = Scanner(false);
  std::vector<std::string> seen;
  auto note = [&] { seen.push_back(std::to_string(lines_) + " " + v->GetVisualWindow()->GetStatus()); };
  v->OnScan = On([&] {
    // The comparison with 2 presses Pause just once, from inside the scan. The run finishes that
    // line and then waits, so the first entry is "2 PAUSED".
    if (++lines_ == 2) v->GetVisualWindow()->btnpause->Click();  // Pause pressed during the free run
  });
  WhenIdle([&] { note(); ClickOn(v->GetVisualWindow()->btnstep); });
  WhenIdle([&] { note(); ClickOn(v->GetVisualWindow()->btnclose); });  // Done while waiting
  v->Execute();
  EXPECT_EQ(seen, (std::vector<std::string>{"2 PAUSED", "3 STEP MODE"}));
  EXPECT_EQ(lines_, 3);
  EXPECT_EQ(ends_, 1);  // OnEnd fires
  // Scanner set the action to 1; a run broken off before its last line leaves 2 behind.
  EXPECT_EQ(v->GetAction(), 2);
  EXPECT_EQ(v->GetVisualWindow(), nullptr);
}

TEST_F(VisScandroStepTest, ReplayRerunsInTheSameWindow) {
  auto v = Scanner(false);
  // Filled in by the first script and compared in the second, which shows that the replay kept the
  // window and did not build another.
  TScandroVisuals* first = nullptr;
  WhenIdle([&] {
    first = v->GetVisualWindow();
    EXPECT_EQ(lines_, 6);
    EXPECT_EQ(first->GetStatus(), "Done");
    EXPECT_EQ(first->GetCaption(), "TScandro Visuals");
    D().SaveWindowPng(first->GetHandle(), testing_support::TestOutputPath("quorrel-input.png"));
    first->notebook->SetPageIndex(1);
    // Lets the page change be carried out before the picture is taken.
    D().RunUntilIdle();
    D().SaveWindowPng(first->GetHandle(), testing_support::TestOutputPath("quorrel-output.png"));
    ClickOn(first->btnReplay);
  });
  WhenIdle([&] {
    // The counter is not reset between the runs, so the second one takes it from 6 to 12. Both
    // happen within the one Execute call below, and OnEnd fires for each.
    EXPECT_EQ(lines_, 12);
    EXPECT_EQ(v->GetVisualWindow(), first);
    ClickOn(v->GetVisualWindow()->btnclose);
  });
  v->Execute();
  EXPECT_EQ(ends_, 2);
}

// Both pages of the window show their captions whole, each accelerator leads to one control,
// Alt+S steps as the Step button does and Alt+R resumes.
TEST_F(VisScandroStepTest, CaptionsWholeAndAcceleratorsUnique) {
  auto v = Scanner(true);
  std::vector<int> seen;
  WhenIdle([&] {
    TScandroVisuals* w = v->GetVisualWindow();
    for (int page : {0, 1}) {
      SCOPED_TRACE(page);
      w->notebook->SetPageIndex(page);
      D().RunUntilIdle();
      EXPECT_EQ(testing_support::DuplicateAccelerators(w), "");
      EXPECT_EQ(testing_support::CutCaptions(w), "");
    }
    // The loop leaves the second page showing, and the key presses that follow are meant for the
    // first.
    w->notebook->SetPageIndex(0);
    seen.push_back(lines_);
    D().Key('S', win::ksAlt);
  });
  WhenIdle([&] {
    seen.push_back(lines_);
    D().Key('R', win::ksAlt);  // Resume: the rest runs
  });
  WhenIdle([&] {
    seen.push_back(lines_);
    ClickOn(v->GetVisualWindow()->btnclose);
  });
  v->Execute();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 6}));
}

TEST_F(VisScandroStepTest, ClosingTheWindowEndsTheRun) {
  auto v = Scanner(true);
  // Closing the window by message has the same outcome as the Done button during a wait: no
  // further line is read, OnEnd fires once and the action becomes 2.
  WhenIdle([&] { SendMessage(v->GetVisualWindow()->GetHandle(), WM_CLOSE, 0, 0); });
  v->Execute();
  EXPECT_EQ(lines_, 1);
  EXPECT_EQ(ends_, 1);
  EXPECT_EQ(v->GetAction(), 2);
  EXPECT_EQ(v->GetVisualWindow(), nullptr);
  EXPECT_FALSE(gcreated);
}

// The scanner's owner form closes and frees itself (caFree) while the run waits for a step:
// the run ends first, then the form goes with the scanner it owns.
TEST_F(VisScandroStepTest, AnOwnerFormFreedMidRunEndsTheRunFirst) {
  struct FreeOnClose : TObject {
    // With caFree the form is not destroyed inside Close but released later, when messages are
    // processed. That gap lets Execute unwind while its scanner still exists.
    void Close(TObject*, TCloseAction& action) { action = caFree; }
  } freeOnClose;
  TForm* owner = NewForm();
  owner->SetName("ScanOwner");
  owner->OnClose = TCloseEvent(&freeOnClose, &FreeOnClose::Close);
  owner->Show();
  // A plain pointer, because the owner form deletes the scanner along with itself; a unique_ptr
  // here would delete it a second time.
  auto* v = new TVisScandro(owner);
  v->SetFilename(in_);
  v->SetAction(1);
  v->SetVisuals(true);
  v->SetKeepVisuals(true);
  v->SetStepMode(true);
  v->OnScan = On([this] { ++lines_; });
  v->OnEnd = On([this] { ++ends_; });
  WhenIdle([&] { owner->Close(); });
  v->Execute();  // returns with the form (and v) still there
  EXPECT_EQ(lines_, 1);
  EXPECT_EQ(ends_, 1);
  // Looks for the pointer in the screen's list without following it, so it can still be called
  // after the form is gone.
  auto ownerLeft = [&] {
    for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
      if (Screen->GetCustomForms(i) == owner) return true;
    return false;
  };
  EXPECT_TRUE(ownerLeft());
  // From here on owner and v point to freed objects and may only be compared, as ownerLeft does.
  Application->ProcessMessages();  // the deferred release frees the form and the scanner
  EXPECT_FALSE(ownerLeft());
  EXPECT_FALSE(gcreated);
}

TEST_F(VisScandroStepTest, AWaitEndsWhenTheApplicationTerminates) {
  auto v = Scanner(true);
  // The only script, with no click on Done: terminating has to end both the wait for a step and
  // the wait that KeepVisuals would add after the run.
  WhenIdle([&] { Application->Terminate(); });
  v->Execute();  // returns: the application ending ends the run and the kept window
  EXPECT_EQ(lines_, 1);
  EXPECT_EQ(ends_, 1);
  EXPECT_EQ(v->GetVisualWindow(), nullptr);
}

TEST_F(VisScandroStepTest, ASecondExecuteDuringARunIsRefused) {
  auto v = Scanner(true);
  WhenIdle([&] {
    v->Execute();  // refused: nothing runs, nothing is reset
    ClickOn(v->GetVisualWindow()->btnResume);
  });
  WhenIdle([&] { ClickOn(v->GetVisualWindow()->btnclose); });
  v->Execute();
  EXPECT_EQ(lines_, 6);
  EXPECT_EQ(ends_, 1);
}

// No idle script is queued, so the test finishes only if Execute returns without anyone closing
// the window.
TEST_F(VisScandroStepTest, WithoutKeepVisualsTheWindowLivesForOneRun) {
  auto v = Scanner(false);
  v->SetKeepVisuals(false);
  std::string status;
  v->OnScan = On([&] {
    ++lines_;
    // Read during the scan because the window is gone once Execute returns. The last value being
    // "Line: 6" shows that the status is updated before OnScan fires for a line.
    status = v->GetVisualWindow()->GetStatus();
    EXPECT_FALSE(v->GetVisualWindow()->btnclose->GetVisible());
  });
  v->Execute();
  EXPECT_EQ(lines_, 6);
  EXPECT_EQ(status, "Line: 6");
  EXPECT_EQ(v->GetVisualWindow(), nullptr);
}

}  // namespace
