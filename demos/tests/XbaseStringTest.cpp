// The string functions of the xBase-style library, as tables of cases.
#include <xbase/BriskoFn32.h>

#include <testing/TempRoot.h>

#include <gtest/gtest.h>

namespace {

// The call has already run when a row is built, so each Got in a table is computed before the
// first row is compared. Name only labels a failure.
struct StrCase {
  const char* Name;
  std::string Got;
  std::string Want;
};

// Padding repeats the pad string whole, so the result can be longer than asked: "ab" padded with
// "xy" to 5 lacks 3 characters, takes two pads and ends up 6 long. A length of 0 means 80 here, 77
// blanks plus "abc". Cutting keeps the left part for PadL and PadC too.
TEST(XbaseStrings, PaddingTrimmingAndSubstrings) {
  // Positions count from 1: letter 15 is O, and a SubStr length of 0 runs to the end.
  const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const StrCase cases[] = {
      {"PadL default length and pad", PadL("abc", "", 0), std::string(77, ' ') + "abc"},
      {"PadL NUL pad", PadL("abc", std::string(1, '\0'), 0), std::string(77, ' ') + "abc"},
      {"PadL cut keeps left", PadL("abcdef", "-", 3), "abc"},
      {"PadC cut keeps left", PadC("abcdef", "-", 3), "abc"},
      {"PadR whole pads overshoot", PadR("ab", "xy", 5), "abxyxy"},
      {"PadL whole pads overshoot", PadL("ab", "xy", 5), "xyxyab"},
      {"PadL whole pads exact", PadL("ab", "xyz", 8), "xyzxyzab"},
      {"PadR whole pads exact", PadR("ab", "xyz", 8), "abxyzxyz"},
      {"PadL one short", PadL("abc", "-", 4), "-abc"},
      {"PadR long", PadR("ab", ".", 100000), "ab" + std::string(99998, '.')},
      {"PadL long", PadL("ab", "0", 100000), std::string(99998, '0') + "ab"},
      {"StrZero long", StrZero("7", 50000), std::string(49999, '0') + "7"},
      {"PadC smaller half in front", PadC("abc", "-", 8), "--abc---"},
      {"PadC to 45", PadC("Centre", "-", 45), std::string(19, '-') + "Centre" + std::string(20, '-')},
      {"StrZero", StrZero("123", 10), "0000000123"},
      {"Replicate", Replicate('-', 4), "----"},
      {"Replicate none", Replicate('-', -1), ""},
      {"Space", Space(3), "   "},
      {"LTrim control chars", LTrim("\t \x01 a b "), "a b "},
      {"RTrim", RTrim("  a b \r\n"), "  a b"},
      {"AllTrim", AllTrim("   abc   "), "abc"},
      {"Upper only a-z", Upper("abc\xE4z1"), "ABC\xE4Z1"},
      {"SubStr to end", SubStr(abc, 15, 0), "OPQRSTUVWXYZ"},
      {"SubStr past end", SubStr("abc", 4, 1), ""},
      {"SubStr cut at end", SubStr("abc", 2, 10), "bc"},
      {"SubStr middle", SubStr(abc, 3, 4), "CDEF"},
      {"Left zero is all", Left("abc", 0), "abc"},
      {"Left", Left(abc, 3), "ABC"},
      {"Right too long", Right("abc", 5), ""},
      {"Right zero", Right("abc", 0), ""},
      {"Right", Right(abc, 13), "NOPQRSTUVWXYZ"},
      {"Stuff replace", Stuff("abcdef", 3, 2, "XYZ"), "abXYZef"},
      {"Stuff nothing", Stuff("abc", 2, 0, ""), "abc"},
      {"Stuff delete past end", Stuff("abcdef", 5, 10, "Z"), "abcdZ"},
      {"Stuff insert only", Stuff("abc", 2, 0, "--"), "a--bc"},
      {"IIFS", IIFS(false, "True", "False"), "False"},
  };
  // EXPECT does not stop at a failure, so one run lists every broken row by its name.
  for (const auto& c : cases) EXPECT_EQ(c.Got, c.Want) << c.Name;
}

TEST(XbaseStrings, SearchAndReplace) {
  // Results are positions counted from 1, and 0 means not found; an empty search string also
  // counts as not found.
  EXPECT_EQ(At("cd", "abcdcd"), 3);
  EXPECT_EQ(At("", "abc"), 0);
  EXPECT_EQ(At("x", "abc"), 0);
  EXPECT_EQ(At("C", "abc"), 0);
  EXPECT_EQ(AtI("C", "abc"), 3);
  // The search from the right accepts overlapping places: "aa" fits "aaa" at 1 and at 2, and the
  // last one is wanted.
  EXPECT_EQ(RAt("aa", "aaa"), 2);
  EXPECT_EQ(RAt("cd", "abcdcd"), 5);
  EXPECT_EQ(RAt("z", "abc"), 0);

  // The blank in " is" keeps the "is" inside "This" from matching, which leaves three places to
  // replace. The last two arguments are the first occurrence to replace and how many, with 0 for
  // all the rest. The row with the largest count catches code that adds start and count in a
  // 32-bit int, where 2 + 2147483647 overflows.
  const std::string demo = "This is a test This is a test This is a test";
  const StrCase tran[] = {
      {"first", StrTran(demo, " is", " was", 1, 1), "This was a test This is a test This is a test"},
      {"third", StrTran(demo, " is", " was", 3, 1), "This is a test This is a test This was a test"},
      {"all", StrTran(demo, " is", " was", 1, 0), "This was a test This was a test This was a test"},
      {"from second on", StrTran(demo, " is", " was", 2, 0), "This is a test This was a test This was a test"},
      {"start below 1", StrTran(demo, " is", " was", -3, 1), "This was a test This is a test This is a test"},
      {"inside words", StrTran("This is", "is", "at", 1, 0), "That at"},
      {"repl holds find", StrTran("aXa", "a", "aa", 1, 0), "aaXaa"},
      {"no overlap", StrTran("aaaa", "aa", "b", 1, 0), "bb"},
      {"absent", StrTran("abc", "z", "y", 1, 0), "abc"},
      {"beyond count", StrTran("a-a-a", "a", "b", 4, 0), "a-a-a"},
      {"the largest count", StrTran("a-a-a", "a", "b", 2, 2147483647), "a-b-b"},
  };
  for (const auto& c : tran) EXPECT_EQ(c.Got, c.Want) << c.Name;

  // The first argument is a list, split at the third; one item found inside the text is enough. An
  // empty separator leaves the list as a single item, so "cat sat" is looked up as it stands. A
  // separator may be longer than one character.
  EXPECT_TRUE(ContainsAny("dog,cat", "the cat sat", ","));
  EXPECT_FALSE(ContainsAny("dog,cow", "the cat sat", ","));
  EXPECT_TRUE(ContainsAny("cat sat", "the cat sat", ""));
  EXPECT_FALSE(ContainsAny("dog,cat", "the cat sat", std::string(1, '\0')));  // whole list
  EXPECT_TRUE(ContainsAny("x;;sat", "the cat sat", ";;"));
  EXPECT_FALSE(ContainsAny("dog,,cow,", "the cat sat", ","));  // empty items match nothing
  EXPECT_TRUE(ContainsAny(",,sat", "the cat sat", ","));
  EXPECT_TRUE(ContainsAny("dog,,", "hot dog", ","));
  // A long list: the one item that matches is found at its end.
  std::string many;
  // The list ends in a separator, so the first check below also has an empty last item that must
  // not match.
  for (int i = 0; i < 20000; ++i) many += "word" + std::to_string(i) + ",";
  EXPECT_FALSE(ContainsAny(many, "no such thing", ","));
  EXPECT_TRUE(ContainsAny(many + "needle", "a needle here", ","));
}

TEST(XbaseStrings, CharacterClasses) {
  // Alpha, Digit, Up and Low depend on the first character alone: "12a45" is Digit although a
  // letter follows. Numeric and Float judge the whole string. An empty string is Numeric, a point
  // needs a digit before it but none after it, and a second point rules Float out. Bytes above 127
  // are no letters.
  struct {
    const char* S;
    bool Alpha, Digit, Up, Low, Numeric, Float;
  } cases[] = {
      {"", false, false, false, false, true, false},
      {"-1234", false, false, false, false, true, false},
      {"12-34", false, true, false, false, true, false},
      {"12a45", false, true, false, false, false, false},
      {"  +5  ", false, false, false, false, true, false},
      {".5", false, false, false, false, false, false},
      {"5.", false, true, false, false, false, true},
      {"12345.6", false, true, false, false, false, true},
      {"-1.5", false, false, false, false, false, true},
      {"1.2.3", false, true, false, false, false, false},
      {"Abc", true, false, true, false, false, false},
      {"abc", true, false, false, true, false, false},
      {"\xC4pfel", false, false, false, false, false, false},
  };
  // The input string is the failure message, and the failing expression tells which of the six
  // checks it was.
  for (const auto& c : cases) {
    EXPECT_EQ(IsAlpha(c.S), c.Alpha) << c.S;
    EXPECT_EQ(IsDigit(c.S), c.Digit) << c.S;
    EXPECT_EQ(IsUpper(c.S), c.Up) << c.S;
    EXPECT_EQ(IsLower(c.S), c.Low) << c.S;
    EXPECT_EQ(IsNumeric(c.S), c.Numeric) << c.S;
    EXPECT_EQ(IsFloat(c.S), c.Float) << c.S;
  }
  EXPECT_EQ(IIFI(true, 1, 2), 1);
}

// Letters are only ever raised, at the start and after a separator, "Mc" or "Mac". In "the
// mcdonald" the blank raises the m, and "Mc" then raises the d. No word list is consulted, hence
// "MacHine".
TEST(XbaseStrings, ProperNames) {
  const StrCase cases[] = {
      {"apostrophe and hyphen", Proper("o'neil-smith"), "O'Neil-Smith"},
      {"Mc after blank", Proper("the mcdonald"), "The McDonald"},
      {"Mac", Proper("macarthur"), "MacArthur"},
      {"Mac inside", Proper("machine"), "MacHine"},
      {"plain", Proper("emma"), "Emma"},
      {"one char", Proper("a"), "A"},
      {"empty", Proper(""), ""},
      {"last char never trigger", Proper("ab-"), "Ab-"},
      {"others not lowered", Proper("aBC dEF"), "ABC DEF"},
      {"separators", Proper("a.b/c,d&e*f(g+h\\i"), "A.B/C,D&E*F(G+H\\I"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Got, c.Want) << c.Name;
  // "mac" after a blank: the blank raises the m, then "Mac" raises what follows.
  EXPECT_EQ(Proper("x macx"), "X MacX");
}

// The code is the first letter raised, then three digits, cut or filled with zeros. Robinson gives
// b 1, n 5, s 2 and a last n 5 that is cut off: R152. In Pfister the f keeps its 1 although P has
// the same code, hence P123.
TEST(XbaseStrings, SoundexAsDefined) {
  const struct {
    const char* Name;
    const char* Code;
  } cases[] = {
      {"Robinson", "R152"}, {"Robinsen", "R152"}, {"Robinsyn", "R152"}, {"Smith", "S530"},
      {"Smythe", "S530"},   {"Ware", "W600"},     {"Wear", "W600"},     {"Wary", "W600"},
      {"One", "O500"},      {"Won", "W500"},      {"Pfister", "P123"},  {"lee", "L000"},
      // Vowels do not separate equal digits: B, (a), P give one 1.
      {"Babpbt", "B130"},
      // The first letter's own code is not compared: S then S gives S2.
      {"Ss", "S200"},
      // H is skipped like a vowel: s and c give 2 and 2, which collapse.
      {"Ashcraft", "A261"},
      {"Proper", "P616"},
  };
  for (const auto& c : cases) EXPECT_EQ(Soundex(c.Name), c.Code) << c.Name;
  EXPECT_EQ(Soundex("Ashcraft"), "A261");
  // Empty input gives an empty code, not one filled with zeros.
  EXPECT_EQ(Soundex(""), "");
}

TEST(XbaseStrings, EncryptIsAReversibleScramble) {
  EXPECT_EQ(Encrypt("", 1234), "");
  const std::string text = "This is a demo string for Encrypt/Decrypt";
  std::string all;
  // Each byte value appears once, with NUL in front, so code that stops at a NUL fails the size
  // check below.
  for (int i = 0; i < 256; ++i) all += char(i);
  // 0 and 0xFFFF are the ends of the 16-bit key range.
  for (Word key : {Word(0), Word(1), Word(0x3E7A), Word(0xFFFF)}) {
    for (const std::string& s : {text, all, std::string(3, '\0')}) {
      std::string e = Encrypt(s, key);
      EXPECT_EQ(e.size(), s.size());
      EXPECT_EQ(Decrypt(e, key), s);
    }
  }
  EXPECT_NE(Encrypt(text, 1), text);
  EXPECT_NE(Encrypt(text, 1), Encrypt(text, 2));
  // Autokey: a change of one byte changes what follows it.
  std::string a = Encrypt("aaaa", 7), b = Encrypt("abaa", 7);
  // Only index 1 differs in the two inputs. The byte before it must come out equal, while the
  // bytes from index 2 on must differ although their plain text is the same.
  EXPECT_EQ(a[0], b[0]);
  EXPECT_NE(a.substr(2), b.substr(2));
}

TEST(XbaseStrings, DemoKeyComesFromTheSettings) {
  testing_support::TempRoot root("xbasekey");
  // No settings file has been written yet, so this is the built-in default.
  EXPECT_EQ(DemoCipherKey(), 0x3E7A);
  std::filesystem::create_directories(root.Settings() + "/windows");
  testing_support::WriteFile(root.Settings() + "/windows/xbasedemo.ini", "[Cipher]\nKey=4711\n");
  EXPECT_EQ(DemoCipherKey(), 4711);
  // 70000 does not fit a 16-bit Word. The default must come back, not the wrapped value 70000 -
  // 65536 = 4464. Getting it after 4711 also shows that the key is read anew on each call.
  testing_support::WriteFile(root.Settings() + "/windows/xbasedemo.ini", "[Cipher]\nKey=70000\n");
  EXPECT_EQ(DemoCipherKey(), 0x3E7A);
}

}  // namespace
