/*
 * Checks how locale names become numeric language identifiers, how the environment picks the
 * default one, and how MulDiv rounds and fails. The environment test changes variables of the
 * whole process, so it saves them first and puts them back at the end.
 */
#include <rtl/Language.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(Language, LocaleNamesGiveTheirIdentifiers) {
  struct Case { const char* name; LANGID id; };
  // The sublanguage sits above the low ten bits: 0x0C07 is 3 << 10 plus 7. An unlisted country
  // falls back to its language (de_BE gives 0x0407), an unknown language to 0x0409.
  const Case cases[] = {
      {"de_DE.UTF-8", 0x0407}, {"de_AT", 0x0C07}, {"de_AT.UTF-8@euro", 0x0C07}, {"en_US.UTF-8", 0x0409},
      {"C", 0x0409}, {"C.UTF-8", 0x0409}, {"POSIX", 0x0409}, {"", 0x0409}, {"de_BE.UTF-8", 0x0407},
      {"xx_YY", 0x0409},
  };
  for (const auto& c : cases) EXPECT_EQ(LangIdFromLocaleName(c.name), c.id) << c.name;
  EXPECT_EQ(PRIMARYLANGID(0x0C07), LANG_GERMAN);
  EXPECT_EQ(SUBLANGID(0x0C07), SUBLANG_GERMAN_AUSTRIAN);
  EXPECT_EQ(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), 0x0407);
}

TEST(Language, EnvironmentOrderIsLcAllThenLcMessagesThenLang) {
  // The one-byte string "\x01" marks a variable that was unset, since an empty value is a
  // different state to restore.
  auto keep = [](const char* v) { const char* s = std::getenv(v); return s ? std::string(s) : std::string("\x01"); };
  std::string all = keep("LC_ALL"), msg = keep("LC_MESSAGES"), lang = keep("LANG");
  auto put = [](const char* v, const std::string& s) { if (s == "\x01") unsetenv(v); else setenv(v, s.c_str(), 1); };
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "de_AT.UTF-8", 1);
  EXPECT_EQ(GetUserDefaultLangID(), 0x0C07);
  setenv("LC_MESSAGES", "en_US.UTF-8", 1);
  EXPECT_EQ(GetUserDefaultLangID(), 0x0409);
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
  EXPECT_EQ(GetSystemDefaultLangID(), 0x0407);
  put("LC_ALL", all);
  put("LC_MESSAGES", msg);
  put("LANG", lang);
}

TEST(Language, MulDivRoundsHalfAwayFromZero) {
  EXPECT_EQ(MulDiv(5, 1, 2), 3);
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
  EXPECT_EQ(MulDiv(7, 3, -2), -11);
  // The product, 10000000000, exceeds 32 bits although the quotient fits, so the intermediate must
  // be wider.
  EXPECT_EQ(MulDiv(100000, 100000, 1000), 10000000);
  EXPECT_EQ(MulDiv(1, 2, 0), -1);
  EXPECT_EQ(MulDiv(0x7FFFFFFF, 4, 1), -1);
}

}  // namespace
