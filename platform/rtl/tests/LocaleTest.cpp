// LoadLocaleSettings: the built-in German and US tables, names from the environment, unknown
// names, and locales of the C library where the machine has them.
#include <rtl/DateFormat.h>
#include <rtl/DateTime.h>
#include <rtl/FormatSettings.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include <locale.h>

// The C library's newlocale keeps the split copy of LOCPATH it makes on each call; the leak
// checker of sanitizer builds is told to ignore that allocation.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

// Format settings and environment variables belong to the whole process. The fixture gives each
// test default settings and none of the three locale variables, then restores the environment, so
// neither the machine's locale nor an earlier test affects the result.
class LocaleTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetFormatSettings();
    for (const char* v : {"LC_ALL", "LC_TIME", "LANG"}) {
      const char* old = std::getenv(v);
      // The value is copied before unsetenv, as the pointer from getenv need not stay valid
      // afterwards. The flag keeps an unset variable apart from an empty one.
      saved_.push_back({v, old ? std::string(old) : std::string(), old != nullptr});
      unsetenv(v);
    }
  }
  // Runs after a failed ASSERT in the test body too, so the tests may change these variables
  // without cleaning up themselves.
  void TearDown() override {
    for (const auto& s : saved_) {
      if (s.set)
        setenv(s.name, s.value.c_str(), 1);
      else
        unsetenv(s.name);
    }
    ResetFormatSettings();
  }
  // The name is a bare pointer, which is enough because SetUp fills it from string literals.
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
};

// Expected texts are single-byte Windows-1252: \x80 is the euro sign and \xE4 is ä. Month arrays
// start at January and day arrays at Sunday, both from index 0, so LongMonthNames[2] is March.
void ExpectGerman() {
  EXPECT_EQ(ShortDateFormat, "dd.MM.yyyy");
  EXPECT_EQ(LongDateFormat, "dddd, d. MMMM yyyy");
  EXPECT_EQ(ShortTimeFormat, "hh:mm");
  EXPECT_EQ(LongTimeFormat, "hh:mm:ss");
  EXPECT_EQ(DateSeparator, '.');
  EXPECT_EQ(TimeSeparator, ':');
  EXPECT_EQ(DecimalSeparator, ',');
  EXPECT_EQ(ThousandSeparator, '.');
  EXPECT_EQ(ListSeparator, ';');
  EXPECT_EQ(CurrencyString, "\x80");
  EXPECT_EQ(CurrencyFormat, 3);
  EXPECT_EQ(CurrencyDecimals, 2);
  EXPECT_EQ(TimeAMString, "");
  EXPECT_EQ(LongMonthNames[2], "M\xE4rz");
  EXPECT_EQ(ShortMonthNames[9], "Okt");
  EXPECT_EQ(LongDayNames[0], "Sonntag");
  EXPECT_EQ(ShortDayNames[6], "Sa");
}

TEST_F(LocaleTest, GermanIsBuiltIn) {
  for (const char* name : {"de_DE", "de_DE.UTF-8", "de_DE@euro", "de-DE", "de"}) {
    // Without the reset, a name that loads nothing would still pass on the values left by the
    // previous name.
    ResetFormatSettings();
    ASSERT_TRUE(LoadLocaleSettings(name)) << name;
    ExpectGerman();
  }
  // Six d's select LongDateFormat, so this also checks that formatting picks up the loaded pattern
  // and names.
  EXPECT_EQ(FormatDateTime("dddddd", EncodeDate(1999, 12, 24)), "Freitag, 24. Dezember 1999");
  EXPECT_DOUBLE_EQ(StrToDate("24.12.1999"), EncodeDate(1999, 12, 24));
}

TEST_F(LocaleTest, UsAndCRestoreTheDefaults) {
  for (const char* name : {"en_US", "en_US.UTF-8", "C", "POSIX", "C.UTF-8"}) {
    // German is loaded first so that each name has something to undo; starting from the defaults,
    // a load without effect would pass.
    ASSERT_TRUE(LoadLocaleSettings("de_DE"));
    ASSERT_TRUE(LoadLocaleSettings(name)) << name;
    EXPECT_EQ(ShortDateFormat, "M/d/yyyy") << name;
    EXPECT_EQ(LongMonthNames[2], "March");
    EXPECT_EQ(DecimalSeparator, '.');
    EXPECT_EQ(CurrencyString, "$");
  }
}

TEST_F(LocaleTest, EmptyNameReadsTheEnvironmentInOrder) {
  setenv("LANG", "de_DE.UTF-8", 1);
  ASSERT_TRUE(LoadLocaleSettings(""));
  ExpectGerman();
  // LANG still says German, so the US date format can only come from LC_TIME taking precedence.
  // LC_ALL then overrides both in the same way.
  setenv("LC_TIME", "en_US.UTF-8", 1);
  ASSERT_TRUE(LoadLocaleSettings());
  EXPECT_EQ(ShortDateFormat, "M/d/yyyy");
  setenv("LC_ALL", "de_DE", 1);
  ASSERT_TRUE(LoadLocaleSettings());
  ExpectGerman();
  unsetenv("LC_ALL");
  unsetenv("LC_TIME");
  unsetenv("LANG");
  ASSERT_TRUE(LoadLocaleSettings());  // nothing set: the C locale
  EXPECT_EQ(ShortDateFormat, "M/d/yyyy");
}

TEST_F(LocaleTest, UnknownNamesLeaveTheSettingsAlone) {
  ASSERT_TRUE(LoadLocaleSettings("de_DE"));
  // German differs from the defaults, so the check after each refused name would notice a fallback
  // to them as well as a partial change. The last two names hold path and shell characters and
  // must be refused like any unknown locale.
  for (const char* name : {"xx_XX", "zz_ZZ.UTF-8", "../../etc/passwd", "de DE;rm"}) {
    EXPECT_FALSE(LoadLocaleSettings(name)) << name;
    ExpectGerman();
  }
}

// A locale of the C library: built with localedef into a temporary folder when the machine
// has the locale sources but not the compiled locale.
TEST_F(LocaleTest, SystemLocalesFromTheCLibrary) {
  const char* oldLocPath = std::getenv("LOCPATH");
  // Copied now because the setenv below may invalidate the pointer; afterwards oldLocPath only
  // tells whether the variable was set.
  const std::string savedLocPath = oldLocPath ? oldLocPath : "";
  std::string dir;
  locale_t fr = newlocale(LC_ALL_MASK, "fr_FR.UTF-8", nullptr);
  if (!fr) {
    // A writable array, since mkdtemp replaces the X's in place with the name it chose.
    char tmpl[] = "/tmp/rtl-locale-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    const std::string cmd = "localedef -c -i fr_FR -f UTF-8 " + dir + "/fr_FR.UTF-8 >/dev/null 2>&1";
    (void)std::system(cmd.c_str());
    // LOCPATH makes the C library search the temporary folder. It stays set until the checks are
    // done, because LoadLocaleSettings receives only a name and not the locale opened here.
    setenv("LOCPATH", dir.c_str(), 1);
    fr = newlocale(LC_ALL_MASK, "fr_FR.UTF-8", nullptr);
  }
  if (fr) {
    // This handle only proved that the locale can be opened.
    freelocale(fr);
    ASSERT_TRUE(LoadLocaleSettings("fr_FR"));
    EXPECT_EQ(DecimalSeparator, ',');
    // The separator is a single char, so the French space is expected as \xA0, the no-break space
    // of Windows-1252.
    EXPECT_EQ(ThousandSeparator, '\xA0');
    EXPECT_EQ(DateSeparator, '/');
    EXPECT_EQ(TimeSeparator, ':');
    EXPECT_EQ(ShortDateFormat, "dd/MM/yyyy");
    EXPECT_EQ(LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(ShortTimeFormat, "hh:nn");
    EXPECT_EQ(LongMonthNames[1], "f\xE9vrier");
    EXPECT_EQ(LongDayNames[0], "dimanche");
    EXPECT_EQ(CurrencyString, "\x80");
    EXPECT_EQ(CurrencyFormat, 3);
    // A date counts whole days and a time is a fraction of a day, so their sum is one moment. Here
    // ddddd stands for the short date format and tt for the long time format.
    EXPECT_EQ(FormatDateTime("ddddd tt", EncodeDate(1999, 12, 24) + EncodeTime(15, 4, 5, 0)), "24/12/1999 15:04:05");
    EXPECT_DOUBLE_EQ(StrToDate("24/12/1999"), EncodeDate(1999, 12, 24));
  }
  if (oldLocPath)
    setenv("LOCPATH", savedLocPath.c_str(), 1);
  else
    unsetenv("LOCPATH");
  // The name is empty unless the temporary folder was created above, so an installed locale is
  // never touched.
  if (!dir.empty()) (void)std::system(("rm -rf '" + dir + "'").c_str());
  EXPECT_TRUE(fr) << "neither fr_FR.UTF-8 nor localedef with its sources is available: install the Debian "
                     "package locales (scripts/setup installs every package the tests need)";
}

}  // namespace
