// String routines: the shared collation, 1-based editing, integer conversions.
#include <gtest/gtest.h>
#include <rtl/CodePage.h>
#include <rtl/Exceptions.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

// Exercises the string routines with literal tables and with properties checked over many inputs.
// The collation tests move from a hand-written sorted list, through all pairs of single bytes, to
// random words, so a mistake missed by one is likely to show in another. The remaining tests cover
// case mapping, editing by position, trimming and quoting, line breaking and integer conversion,
// with edge cases beside the ordinary ones. Text is handled as single bytes, with accented letters
// written as hex escapes. Each test stands alone and shares no state.
TEST(Collation, SortsIntoTheDocumentedOrder) {
  // Each entry sorts strictly before the next one, case-insensitively.
  const std::vector<std::string> order = {
      "",       "\t",        " ",         "!",       "-x",      "~",       "\x80",  // euro sign
      "\xD7",   "0",         "1",         "\xB9",    "10",      "9",       "a",
      "\xE0",   "\xE4",      "ab",        "\xC4pfel", "Apple", "b",      "cote",
      "C\xF4te", "c\xF4t\xE9", "cotes",    "Oe",      "\xD6l",   "\xDF",   "ss",
      "stra\xDF" "e", "Strasse", "z",     "\xFE",    "\xB5",
  };
  // Comparing neighbours in both directions catches a comparison that answers less whichever way
  // round it is asked.
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    EXPECT_LT(AnsiCompareText(order[i], order[i + 1]), 0) << i << ": " << order[i] << " / " << order[i + 1];
    EXPECT_GT(AnsiCompareText(order[i + 1], order[i]), 0) << i;
  }
  std::vector<std::string> shuffled = order;
  // The fixed seed makes the shuffle repeatable. No two entries compare equal, so only one sorted
  // result is possible and it can be compared with the list itself.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  std::sort(shuffled.begin(), shuffled.end(), AnsiTextLess());
  EXPECT_EQ(shuffled, order);
}

TEST(Collation, CaseInsensitiveEqualityIsExactlyCaseFolding) {
  // All 65536 pairs are tried, so collation and AnsiUpperChar cannot disagree about a single
  // character unnoticed.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      std::string x(1, static_cast<char>(a)), y(1, static_cast<char>(b));
      bool same = AnsiUpperChar(static_cast<unsigned char>(a)) == AnsiUpperChar(static_cast<unsigned char>(b));
      ASSERT_EQ(AnsiCompareText(x, y) == 0, same) << a << " " << b;
      // Letters that differ in case on both sides show that folding also works in the middle of a
      // longer string.
      ASSERT_EQ(AnsiSameText("k" + x + "m", "K" + y + "M"), same);
      // The case-sensitive comparison may answer 0 only for identical bytes, even where the other
      // one treats two letters as the same.
      ASSERT_EQ(AnsiCompareStr(x, y) == 0, a == b);
    }
  EXPECT_TRUE(AnsiSameText("\xC4RGER", "\xE4rger"));
  // These pairs do not follow the ASCII distance of 0x20 between cases: 0x9A minus 0x20 is 0x7A,
  // not 0x8A, and 0xFF pairs with 0x9F.
  EXPECT_TRUE(AnsiSameText("\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"));
  EXPECT_FALSE(AnsiSameText("abc", "abcd"));
}

TEST(Collation, IsAStrictWeakOrderOnRandomStrings) {
  std::mt19937 rng(99);
  // The literal is split after \xC9 because a hex escape takes in every hex digit that follows,
  // and the e would become part of it.
  const std::string alphabet = "aAbB\xE4\xC4\xE9\xC9" "eE0 -\xDF" "s";
  std::vector<std::string> words;
  for (int i = 0; i < 120; ++i) {
    std::string w;
    // Lengths run from 0 to 3, so empty strings, prefixes and repeated words turn up among the
    // 120.
    int len = static_cast<int>(rng() % 4);
    for (int k = 0; k < len; ++k) w += alphabet[rng() % alphabet.size()];
    words.push_back(w);
  }
  for (auto* cmp : {&AnsiCompareText, &AnsiCompareStr}) {
    for (const auto& x : words)
      for (const auto& y : words) {
        int xy = cmp(x, y), yx = cmp(y, x);
        // Swapping the arguments must swap the sign; the size of the result is left open.
        ASSERT_EQ(xy > 0, yx < 0) << x << " " << y;
        ASSERT_EQ(xy == 0, yx == 0);
        // Only pairs with x before y go on to the transitivity check: x before y and y before z
        // must give x before z. std::sort relies on this.
        if (xy >= 0) continue;
        for (const auto& z : words) {
          if (cmp(y, z) < 0) {
            ASSERT_LT(cmp(x, z), 0) << x << " " << y << " " << z;
          }
        }
      }
  }
}

TEST(Collation, CaseSensitiveComparisonPutsLowerCaseFirst) {
  EXPECT_LT(AnsiCompareStr("a", "A"), 0);
  EXPECT_LT(AnsiCompareStr("A", "b"), 0);
  EXPECT_LT(AnsiCompareStr("abc", "ABD"), 0);  // base letters decide before case
  EXPECT_LT(AnsiCompareStr("\xE9t\xE9", "\xC9t\xE9"), 0);
  EXPECT_EQ(AnsiCompareStr("same", "same"), 0);
  // Ordinally B (0x42) comes before a (0x61); the collation goes by letter and puts a first.
  EXPECT_LT(AnsiCompareText("a", "B"), 0);      // where the ordinal order has B first
  EXPECT_LT(CompareStr("B", "a"), 0);
  EXPECT_EQ(CompareText("hello", "HELLO"), 0);
  EXPECT_NE(CompareText("\xE4", "\xC4"), 0);   // ASCII only
  EXPECT_TRUE(SameText("Mixed", "mIXED"));
}

TEST(Strings, CaseMapping) {
  // The sharp s has no single-byte capital and stays as it is, while 0xFF becomes 0x9F.
  EXPECT_EQ(AnsiUpperCase("stra\xDF" "e \xE4\xF6\xFC \xFF"), "STRA\xDF" "E \xC4\xD6\xDC \x9F");
  EXPECT_EQ(AnsiLowerCase("\xC0\xC9\xDE \x8A"), "\xE0\xE9\xFE \x9A");
  EXPECT_EQ(UpperCase("abc\xE4"), "ABC\xE4");
  EXPECT_EQ(LowerCase("ABC\xC4"), "abc\xC4");
}

TEST(Strings, PositionsCopyDeleteInsert) {
  EXPECT_EQ(Pos("lo", "hello"), 4u);
  EXPECT_EQ(Pos("x", "hello"), 0u);
  // An empty search text counts as not found, unlike std::string::find, which would report a match
  // at the start.
  EXPECT_EQ(Pos("", "hello"), 0u);
  EXPECT_EQ(Pos('l', "hello"), 3u);
  EXPECT_EQ(Pos('z', "hello"), 0u);
  EXPECT_EQ(AnsiPos("\xE4", "B\xE4r"), 2u);

  struct CopyCase {
    long long index, count;
    const char* expected;
  } copies[] = {{1, 3, "abc"}, {2, 2, "bc"}, {4, 10, "def"}, {6, 1, "f"}, {7, 1, ""},
                {0, 2, "ab"},  {-5, 1, "a"}, {3, 0, ""},     {3, -1, ""}, {1, 1LL << 40, "abcdef"}};
  // An index below 1 is taken as 1 without shortening the count, so (0, 2) gives "ab". The count
  // of 1LL << 40 would become 0 if it were cut to 32 bits, and the result would be empty.
  for (const auto& c : copies) EXPECT_EQ(Copy("abcdef", c.index, c.count), c.expected) << c.index << "," << c.count;

  struct DeleteCase {
    long long index, count;
    const char* expected;
  } deletes[] = {{1, 1, "bcdef"}, {3, 2, "abef"}, {5, 99, "abcd"}, {0, 2, "abcdef"}, {7, 1, "abcdef"}, {2, 0, "abcdef"}};
  // Delete does not move an index of 0 up to 1 as Copy does: (0, 2) leaves the string alone. A
  // count past the end is cut, so (5, 99) removes only "ef".
  for (const auto& c : deletes) {
    std::string s = "abcdef";
    Delete(s, c.index, c.count);
    EXPECT_EQ(s, c.expected) << c.index << "," << c.count;
  }

  struct InsertCase {
    long long index;
    const char* expected;
  } inserts[] = {{1, "XYabc"}, {2, "aXYbc"}, {4, "abcXY"}, {99, "abcXY"}, {0, "XYabc"}};
  // Insert clamps at both ends: 0 inserts at the front and 99 appends.
  for (const auto& c : inserts) {
    std::string s = "abc";
    Insert("XY", s, c.index);
    EXPECT_EQ(s, c.expected) << c.index;
  }
  EXPECT_EQ(StringOfChar('*', 3), "***");
  EXPECT_EQ(StringOfChar('*', -1), "");
}

TEST(Strings, TrimAndQuotes) {
  EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
  EXPECT_EQ(TrimLeft("  x "), "x ");
  // Control characters such as \x01 are trimmed like blanks.
  EXPECT_EQ(TrimRight("  x \x01"), "  x");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");

  const char* text = "'it''s' rest";
  const char* p = text;
  // The pointer is passed by reference and moves past the closing quote, so a caller can go on
  // parsing from there.
  EXPECT_EQ(AnsiExtractQuotedStr(p, '\''), "it's");
  EXPECT_STREQ(p, " rest");
  const char* unquoted = "plain";
  p = unquoted;
  EXPECT_EQ(AnsiExtractQuotedStr(p, '\''), "");
  // Without an opening quote the pointer must not move; this compares addresses, not text.
  EXPECT_EQ(p, unquoted);
  p = "'open";
  // A missing closing quote is accepted: the text runs to the terminator, and the pointer stops on
  // it.
  EXPECT_EQ(AnsiExtractQuotedStr(p, '\''), "open");
  EXPECT_EQ(*p, '\0');
  EXPECT_EQ(AnsiDequotedStr("'a''b'", '\''), "a'b");
  EXPECT_EQ(AnsiDequotedStr("ab", '\''), "ab");
}

TEST(Strings, LineBreaksReplaceAndWrap) {
  // LF followed by CR also counts as one break, so "d\n\re" gives two lines and no empty one
  // between them.
  EXPECT_EQ(AdjustLineBreaks("a\nb\rc\r\nd\n\re"), "a\r\nb\r\nc\r\nd\r\ne");
  EXPECT_EQ(AdjustLineBreaks("a\r\n\r\nb", tlbsLF), "a\n\nb");

  struct ReplaceCase {
    const char* s;
    const char* from;
    const char* to;
    TReplaceFlags flags;
    const char* expected;
  } cases[] = {
      {"a-b-c", "-", "+", 0, "a+b-c"},
      {"a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
      {"Xx xX", "xx", "y", rfReplaceAll, "Xx xX"},
      {"Xx xX", "xx", "y", rfReplaceAll | rfIgnoreCase, "y y"},
      {"\xC4pfel \xE4pfel", "\xE4", "ae", rfReplaceAll | rfIgnoreCase, "aepfel aepfel"},
      {"aaa", "a", "aa", rfReplaceAll, "aaaaaa"},
      {"abc", "", "x", rfReplaceAll, "abc"},
      {"abab", "ab", "", rfReplaceAll, ""},
  };
  // Inserted text is not searched again, so "aaa" with a to aa ends at six letters. An empty
  // search text leaves the input unchanged.
  for (const auto& c : cases) EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.expected) << c.s;

  // The blank at a break stays on the line it ends: "The quick " fills exactly 10 columns.
  EXPECT_EQ(WrapText("The quick brown fox jumps", "\n", " ", 10), "The quick \nbrown fox \njumps");
  EXPECT_EQ(WrapText("short", "\n", " ", 10), "short");
  // Quoted text is never split, even when it is wider than the limit of 4.
  EXPECT_EQ(WrapText("a 'b c d e f' g", "\n", " ", 4), "a \n'b c d e f' \ng");
  EXPECT_EQ(WrapText("abcdefghijkl", "\n", " ", 4), "abcdefghijkl");  // no break point
  // A break already in the text starts the column count again, so both halves fit in 5 and nothing
  // is added.
  EXPECT_EQ(WrapText("aa bb\ncc dd", "\n", " ", 5), "aa bb\ncc dd");
  EXPECT_EQ(WrapText("ab 'c d' e", "|", " ", 5), "ab |'c d' |e");
  EXPECT_EQ(WrapText("one-two three", "\r\n", " -", 5), "one-\r\ntwo \r\nthree");
}

TEST(Strings, IntegerToText) {
  EXPECT_EQ(IntToStr(0), "0");
  // Written as a subtraction because 2147483648 does not fit an int, and the negated literal would
  // have a wider type.
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToStr(Int64(-9223372036854775807LL - 1)), "-9223372036854775808");
  EXPECT_EQ(IntToStr(4294967295u), "4294967295");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // The digit count is a minimum: a negative int shows all eight digits of its 32 bits, an Int64
  // all sixteen.
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(Int64(-1), 1), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(0xABCDEF, 0), "ABCDEF");
  EXPECT_EQ(IntToHex(0, 0), "0");
}

TEST(Strings, TextToInteger) {
  struct Good {
    const char* text;
    long long value;
  } good[] = {{"0", 0},        {"123", 123},          {"-123", -123},    {"+7", 7},
              {"  42", 42},    {"$FF", 255},          {"$ff", 255},      {"0x1A", 26},
              {"-$10", -16},   {"2147483647", 2147483647}, {"-2147483648", -2147483648LL},
              {"$FFFFFFFF", -1}, {"$80000000", -2147483648LL}, {"007", 7}};
  for (const auto& g : good) {
    EXPECT_EQ(StrToInt(g.text), g.value) << g.text;
    // Hex text that fills 32 bits is negative as an Integer but positive as an Int64: "$FFFFFFFF"
    // gives -1 and 4294967295. "-$10" starts with a minus sign, so it is -16 in both.
    EXPECT_EQ(StrToInt64(g.text), g.text[0] == '$' && g.value < 0 ? (g.value & 0xFFFFFFFFLL) : g.value) << g.text;
  }
  // Leading blanks are allowed but trailing ones are not, and the decimal limits fail one step
  // beyond the range.
  const char* bad[] = {"", " ", "-", "$", "12a", "1.5", "42 ", "2147483648", "-2147483649", "$100000000", "1e3", "--1"};
  for (const char* b : bad) {
    EXPECT_EQ(StrToIntDef(b, -99), -99) << b;
    try {
      StrToInt(b);
      // Reached only when StrToInt accepts the text without raising.
      ADD_FAILURE() << b;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + b + "' is not a valid integer value");
    }
  }
  EXPECT_EQ(StrToInt64("9223372036854775807"), 9223372036854775807LL);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), -9223372036854775807LL - 1);
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64Def("9223372036854775808", 5), 5);
  EXPECT_THROW(StrToInt64("x"), EConvertError);
}
