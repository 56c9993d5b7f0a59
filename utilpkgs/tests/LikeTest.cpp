// The Like matcher and its helper routines, as tables of cases.
#include <tessaly/KestoLike.h>
#include <tessaly/KestoScandro.h>

#include <gtest/gtest.h>

namespace {

using namespace KestoScandro;

struct LikeCase {
  const char* text;
  const char* pattern;
  bool result;
};

TEST(Like, TableOfCases) {
  const LikeCase cases[] = {
      {"a1b", "a#b", true},
      {"axb", "a#b", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"hello world", "h*d", true},
      {"hello", "h*x", false},
      // The skip commits to the first occurrence of what follows it.
      {"ab12", "ab*#", false},
      {"ab1", "ab*#", true},
      {"abc", "a*#", false},
      {"abcbc", "a*c", false},
      {"abc", "a*c", true},
      // The skip at the end needs one more text character to reach it.
      {"a", "a*", false},
      {"ab", "a*", true},
      {"abcdef", "a*", true},
      // A question mark after a skip is searched for literally.
      {"abc", "a*?", false},
      {"ab?", "a*?", true},
      // No wildcard: plain equality, letter case counts.
      {"abc", "abc", true},
      {"abc", "ABC", false},
      {"abc", "ab", false},
      {"", "", true},
      // The empty text.
      {"", "?", true},
      {"", "*", true},
      {"", "#", false},
      {"", "[a]", false},
      {"", "a?", false},
      {"", "a", false},
      // Bracket classes.
      {"b", "[a-c]", true},
      {"d", "[a-c]", false},
      {"d", "[!a-c]", true},
      {"b", "[!a-c]", false},
      {"x", "[x]", true},
      {"y", "[x]", false},
      {"y", "[!x]", true},
      {"b", "[ a - c ]", true},
      {"a", "[ab]", true},
      {"b", "[ab]", false},  // a class text of four characters tests its second alone
      {"x2z", "x[0-9]z", true},
      {"xaz", "x[0-9]z", false},
      {"x", "[x", false},    // no closing bracket
      {"abc1", "?b*#", true},
      {"a1b2", "#*#", false},
      {"1b2", "#*#", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Like(c.text, c.pattern), c.result) << c.text << " like " << c.pattern;
}

TEST(Like, ScannerMethodIsCaseSensitive) {
  TScandro scanner(nullptr);
  EXPECT_TRUE(scanner.Like("abc", "a?c"));
  EXPECT_FALSE(scanner.Like("abc", "A?C"));
}

TEST(Like, HelperRoutines) {
  EXPECT_FALSE(HasQualifiers(""));
  EXPECT_FALSE(HasQualifiers("abc]"));
  for (const char* p : {"#", "a*", "?", "x[", "a#b"}) EXPECT_TRUE(HasQualifiers(p)) << p;

  EXPECT_EQ(FindNextDigit(""), 0);
  EXPECT_EQ(FindNextDigit("abc"), 0);
  EXPECT_EQ(FindNextDigit("7"), 1);
  EXPECT_EQ(FindNextDigit("ab3c4"), 3);

  EXPECT_TRUE(IsDigit('0'));
  EXPECT_TRUE(IsDigit('9'));
  EXPECT_FALSE(IsDigit('a'));
  EXPECT_FALSE(IsDigit('/'));
  EXPECT_FALSE(IsDigit(':'));

  EXPECT_FALSE(MatchSpecial('a', ""));
  EXPECT_FALSE(MatchSpecial('a', "   "));
  EXPECT_TRUE(MatchSpecial('m', "[a-z]"));
  EXPECT_TRUE(MatchSpecial('m', "[a?z]"));     // the middle character is not checked
  EXPECT_TRUE(MatchSpecial('m', "[a-zq9]"));   // characters after the fourth are ignored
  EXPECT_FALSE(MatchSpecial('M', "[a-z]"));
  EXPECT_TRUE(MatchSpecial('\xE9', "[\xC0-\xFF]"));  // codes compare unsigned
  EXPECT_FALSE(MatchSpecial('a', "[!a]"));
}

}  // namespace
