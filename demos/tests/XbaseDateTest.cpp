// The date functions and TEnvironment; calendar facts checked against GNU date.
#include <xbase/BriskoFn32.h>
#include <xbase/Environment.h>

#include <rtl/Clock.h>
#include <rtl/DateTime.h>
#include <rtl/FormatSettings.h>

#include <testing/TempRoot.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Checks the calendar functions against GNU date, the date format that TEnvironment objects share,
// and the counting of seconds. The first TEnvironment switches DToC from the locale's format to
// the shared one, and removing the last returns everything to the start state, so the scopes and
// deletions in these tests are part of what is tested. Format settings are global too and are
// reset around each test. The time test swaps in a virtual clock and puts the old one back at the
// end.
class XbaseDates : public ::testing::Test {
protected:
  void SetUp() override { ResetFormatSettings(); }
  void TearDown() override { ResetFormatSettings(); }
};

TEST_F(XbaseDates, CalendarAgreesWithGnuDate) {
  const int dates[][3] = {{1899, 12, 30}, {1900, 2, 15}, {2000, 2, 10}, {1996, 2, 29}, {1999, 12, 24},
                          {2024, 12, 31}, {1970, 1, 1},  {1600, 3, 1},  {2100, 2, 28}, {1752, 9, 14},
                          {2023, 4, 9},   {9999, 12, 31}, {1, 1, 1}};
  testing_support::TempRoot root("xbasedate");
  std::string list;
  for (const auto& d : dates) {
    char line[64];
    std::snprintf(line, sizeof line, "%04d-%02d-%02d\n", d[0], d[1], d[2]);
    list += line;
  }
  std::string file = root.Work() + "/dates.txt";
  testing_support::WriteFile(file, list);
  int status = 0;
  // LC_ALL=C gives the English day and month names the functions return, and TZ=UTC keeps daylight
  // saving shifts out of the date arithmetic.
  std::string out = testing_support::RunCommand(
      "LC_ALL=C TZ=UTC date -f " + file + " '+%Y%m%d %u %A %B'", &status);
  ASSERT_EQ(status, 0) << out;
  // The last day is found by setting the day to 01, then adding a month and taking off a day:
  // 1996-02-29 becomes 1996-02-01, then 1996-03-01, then the 29th. Starting from the 1st avoids
  // adding a month to a day the next month lacks.
  std::string lastDays = testing_support::RunCommand(
      "LC_ALL=C TZ=UTC sed 's/-[0-9]*$/-01/' " + file + " | while read d; do date -d \"$d +1 month -1 day\" +%d; done");
  // Both outputs hold one line per date in the order of the table, so the loop reads them in step
  // with it.
  std::istringstream lines(out), lasts(lastDays);
  for (const auto& d : dates) {
    std::string ymd, dayName, monthName, lastDay;
    int isoDow = 0;
    lines >> ymd >> isoDow >> dayName >> monthName;
    lasts >> lastDay;
    TDateTime dt = EncodeDate(Word(d[0]), Word(d[1]), Word(d[2]));
    SCOPED_TRACE(ymd);
    EXPECT_EQ(DToS(dt), ymd);
    // GNU date's %u runs from Monday 1 to Sunday 7, while DoW starts with Sunday as 1. For Sunday
    // 2023-04-09, 7 % 7 + 1 gives 1.
    EXPECT_EQ(DoW(dt), isoDow % 7 + 1);
    EXPECT_EQ(CDoW(DoW(dt)), dayName);
    EXPECT_EQ(CMonth(Month(dt)), monthName);
    EXPECT_EQ(Year(dt), d[0]);
    EXPECT_EQ(DaysPerMonth(d[0], d[1]), std::stoi(lastDay));
  }
}

TEST_F(XbaseDates, MonthsAndLeapYears) {
  EXPECT_EQ(DaysPerMonth(1900, 2), 28);
  EXPECT_EQ(DaysPerMonth(2000, 2), 29);
  EXPECT_EQ(DaysPerMonth(1996, 2), 29);
  EXPECT_EQ(DaysPerMonth(2023, 4), 30);
  // Months and weekdays out of range give 0 or an empty string, not an exception.
  EXPECT_EQ(DaysPerMonth(2023, 13), 0);
  EXPECT_EQ(DaysPerMonth(2023, 0), 0);
  EXPECT_EQ(CDoW(0), "");
  EXPECT_EQ(CDoW(8), "");
  EXPECT_EQ(CMonth(13), "");
  EXPECT_EQ(CMonth(0), "");
  EXPECT_EQ(CDoW(1), "Sunday");
  EXPECT_EQ(CMonth(12), "December");
}

TEST_F(XbaseDates, DToCFollowsTheEnvironment) {
  TDateTime xmas = EncodeDate(1999, 12, 24);
  // No environment: the locale's short date format.
  EXPECT_EQ(DToC(xmas), DateToStr(xmas));
  EXPECT_EQ(DToC(xmas), "12/24/1999");
  EXPECT_EQ(FirstOfMonth(EncodeDate(2000, 2, 10)), "2/1/2000");
  EXPECT_EQ(LastOfMonth(EncodeDate(2000, 2, 10)), "2/29/2000");
  {
    // The inner block matters: env must be destroyed at its end for the checks of the start state
    // after it.
    TEnvironment env(nullptr);
    // Defaults kept: DToC uses "mm/dd/yy", the library's own format is untouched.
    EXPECT_EQ(DToC(xmas), "12/24/99");
    EXPECT_EQ(DateToStr(xmas), "12/24/1999");
    EXPECT_EQ(env.GetDateFormat(), jxAmerican);
    EXPECT_FALSE(env.GetCenturyOn());

    env.SetDateFormat(jxGerman);
    env.SetCenturyOn(true);
    EXPECT_EQ(DToC(xmas), "24.12.1999");
    // Setting a property also rewrites the library's short date format, so DateToStr now follows,
    // unlike with the untouched defaults above.
    EXPECT_EQ(DateToStr(xmas), "24.12.1999");
    EXPECT_EQ(LastOfMonth(EncodeDate(2000, 2, 10)), "29.02.2000");
    EXPECT_EQ(NTransForm("@D", xmas), "24.12.1999");

    // The same value again does not re-apply the format.
    ShortDateFormat = "yyyy-mm-dd";
    env.SetDateFormat(jxGerman);
    EXPECT_EQ(ShortDateFormat, "yyyy-mm-dd");

    const struct {
      TJXDateFormat Format;
      bool Century;
      const char* Want;
    } table[] = {
        {jxAmerican, false, "12/24/99"}, {jxSpanish, true, "24-12-1999"}, {jxItalian, false, "24-12-99"},
        {jxAnsi, true, "1999.12.24"},   {jxAnsi, false, "99.12.24"},     {jxBritish, true, "24/12/1999"},
        {jxFrench, false, "24/12/99"},  {jxGerman, false, "24.12.99"},
    };
    // Some rows change one property only, which shows that each setter applies the format by
    // itself: the second jxAnsi row changes just the century, the jxGerman row just the format.
    for (const auto& row : table) {
      env.SetDateFormat(row.Format);
      env.SetCenturyOn(row.Century);
      EXPECT_EQ(DToC(xmas), row.Want);
      EXPECT_EQ(DateToStr(xmas), row.Want);
    }

    // A second environment takes over the shared format; both read the shared state.
    env.SetDateFormat(jxBritish);
    env.SetCenturyOn(true);
    {
      TEnvironment second(nullptr);
      // A new environment joins the current state and does not bring back the American default.
      EXPECT_EQ(second.GetDateFormat(), jxBritish);
      EXPECT_TRUE(second.GetCenturyOn());
      second.SetDateFormat(jxAnsi);
      EXPECT_EQ(env.GetDateFormat(), jxAnsi);
      EXPECT_EQ(xbase::detail::EnvironmentCount(), 2);
    }
    EXPECT_EQ(xbase::detail::EnvironmentCount(), 1);
    EXPECT_TRUE(xbase::detail::EnvironmentActive());
  }
  // The last one gone: back to the start state.
  EXPECT_FALSE(xbase::detail::EnvironmentActive());
  EXPECT_EQ(xbase::detail::EnvironmentCount(), 0);
}

TEST_F(XbaseDates, PublishedProperties) {
  TEnvironment env(nullptr);
  EXPECT_EQ(GetEnumProp(&env, "DateFormat"), "jxAmerican");
  SetEnumProp(&env, "DateFormat", "jxGerman");
  EXPECT_EQ(env.GetDateFormat(), jxGerman);
  EXPECT_EQ(DToC(EncodeDate(1999, 12, 24)), "24.12.99");
  // Boolean properties are read as enumerations too, by the names of their values.
  EXPECT_EQ(GetEnumProp(&env, "CenturyOn"), "False");
}

TEST_F(XbaseDates, OwnedEnvironmentLeavesOnRemoval) {
  TComponent owner(nullptr);
  auto* env = new TEnvironment(&owner);
  EXPECT_EQ(xbase::detail::EnvironmentCount(), 1);
  // Removal from the owner already lowers the count, so the destructor must not lower it again.
  // The object itself survives and is the test's to delete, whereas DestroyComponents below frees
  // the second one.
  owner.RemoveComponent(env);
  EXPECT_EQ(xbase::detail::EnvironmentCount(), 0);
  delete env;  // counted once only
  EXPECT_EQ(xbase::detail::EnvironmentCount(), 0);
  auto* owned = new TEnvironment(&owner);
  (void)owned;
  EXPECT_EQ(xbase::detail::EnvironmentCount(), 1);
  owner.DestroyComponents();
  EXPECT_EQ(xbase::detail::EnvironmentCount(), 0);
}

TEST_F(XbaseDates, SecondsWrapsButElapsedTimeDoesNot) {
  TVirtualClock clock(EncodeDate(2020, 5, 1) + EncodeTime(1, 0, 0, 0));
  // The clock is a local object, so the old one must be back before this test returns. The checks
  // here are EXPECT, not ASSERT, because an early return would skip that.
  TClock* old = SetClock(&clock);
  EXPECT_EQ(Seconds(), 3600);
  clock.SetNow(EncodeDate(2020, 5, 1) + EncodeTime(19, 0, 0, 0));
  // 19:00 is second 68400, and 68400 - 65536 leaves 2864 in 16 bits.
  EXPECT_EQ(Seconds(), 2864);
  EXPECT_EQ(SecondsOfDay(), 68400);

  // Across 18:12:16, where the 16-bit count wraps.
  clock.SetNow(EncodeDate(2020, 5, 1) + EncodeTime(18, 12, 10, 0));
  Integer start = SecondsOfDay();
  Word start16 = Seconds();
  // Ten seconds, given in milliseconds, take the day's count from 65530 to 65540, which is 4 in 16
  // bits.
  clock.Advance(10000);
  EXPECT_LT(Seconds(), start16);  // the old count went backwards
  EXPECT_EQ(ElapsedSeconds(start, SecondsOfDay()), 10);

  // Across midnight.
  clock.SetNow(EncodeDate(2020, 5, 1) + EncodeTime(23, 59, 55, 0));
  start = SecondsOfDay();
  clock.Advance(10000);
  // The count goes from 86395 to 5, and a day of 86400 seconds makes up the difference: 5 - 86395
  // + 86400 = 10. Equal readings mean 0, not a full day.
  EXPECT_EQ(ElapsedSeconds(start, SecondsOfDay()), 10);
  EXPECT_EQ(ElapsedSeconds(100, 100), 0);
  SetClock(old);
}

}  // namespace
