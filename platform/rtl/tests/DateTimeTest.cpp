// Date arithmetic against python3's datetime over every day of years 1 to 9999, the text
// conversions with US and German settings, and the DOS and file-system time conversions
// against GNU date.
#include <rtl/Clock.h>
#include <rtl/DateFormat.h>
#include <rtl/DateTime.h>
#include <rtl/Exceptions.h>
#include <rtl/FormatSettings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

// Runs a command and returns its standard output as it is (line ends kept).
std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  // An empty result is how callers notice that a tool is missing. The shell itself still starts in
  // that case, so popen gives a pipe that merely has no output.
  if (!p) return out;
  char buf[65536];
  // Reading by blocks until fread returns 0 keeps the output byte for byte, however long it is.
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Runs a python3 program (given on standard input through a here-document).
std::string Python(const std::string& program) {
  // The quoted end mark stops the shell from expanding dollar signs, backquotes and backslashes,
  // so Python gets the text unchanged. A program must not contain a line that reads PYEOF.
  return CommandOutput("python3 - <<'PYEOF'\n" + program + "\nPYEOF\n");
}

// Settings reset to US defaults and a virtual clock standing at 2026-06-15 10:00.
class DateTimeTest : public ::testing::Test {
protected:
  // The fixed clock makes results that depend on the current year repeatable. SetClock hands back
  // the clock that was in use, which is kept for TearDown.
  void SetUp() override {
    ResetFormatSettings();
    clock_ = new TVirtualClock(EncodeDate(2026, 6, 15) + EncodeTime(10, 0, 0, 0));
    previous_ = SetClock(clock_);
  }
  // The earlier clock goes back in before the virtual one is deleted; the other way round, the
  // global clock would point at a destroyed object for a moment.
  void TearDown() override {
    SetClock(previous_);
    delete clock_;
    ResetFormatSettings();
  }
  // Owned by the fixture. Tests move it forward to let time pass.
  TVirtualClock* clock_ = nullptr;
  // Not owned, just held until it can be put back.
  TClock* previous_ = nullptr;
};

// Python gives one line per month, and the loop derives the days from it, which keeps the table
// near 120,000 lines instead of 3.6 million.
TEST_F(DateTimeTest, EncodeDecodeAndDayOfWeekMatchPythonForEveryDay) {
  // One line per month: year, month, ordinal of the 1st (1 = 0001-01-01), length, weekday of
  // the 1st (1 = Sunday).
  const std::string table = Python(R"(
import datetime, calendar, sys
out = []
for y in range(1, 10000):
    for m in range(1, 13):
        d = datetime.date(y, m, 1)
        out.append('%d %d %d %d %d' % (y, m, d.toordinal(), calendar.monthrange(y, m)[1], d.isoweekday() % 7 + 1))
sys.stdout.write('\n'.join(out) + '\n')
)");
  ASSERT_FALSE(table.empty()) << "python3 is needed for this test";
  const char* p = table.c_str();
  int months = 0, failures = 0;
  // One day before the first valid date, so that the check for consecutive serials also holds for
  // 1 January of year 1.
  long lastSerial = -693594;
  int y, m, ord, len, dow, used;
  // The count is 5 because %n is not included, and used then moves p behind the numbers just read.
  // Ten failures end the loop, so a broken conversion does not flood the output with millions of
  // messages.
  while (std::sscanf(p, "%d %d %d %d %d%n", &y, &m, &ord, &len, &dow, &used) == 5 && failures < 10) {
    p += used;
    ++months;
    for (int d = 1; d <= len; ++d) {
      // Python counts 0001-01-01 as day 1, while serial 0 is 30 December 1899. DateDelta is the
      // distance: 1 + 1 - 1 - 693594 = -693593.
      const double serial = ord + d - 1 - DateDelta;
      TDateTime dt;
      ASSERT_TRUE(TryEncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d), dt));
      Word yy, mm, dd;
      // ComposeDateTime is needed because a plain sum is wrong before day 0. Day -5 at 18:00 is
      // -5.75, whereas -5 + 0.75 = -4.25 would belong to day -4.
      DecodeDate(ComposeDateTime(serial, 0.75), yy, mm, dd);  // any time of that day
      const int wd = DayOfWeek(serial);
      // The weekday moves on from that of the 1st and wraps after 7. With a Saturday (7) as the
      // 1st, day 2 gives (7 + 2 - 2) % 7 + 1 = 1, a Sunday.
      if (dt != serial || yy != y || mm != m || dd != d || wd != (dow + d - 2) % 7 + 1) {
        ADD_FAILURE() << y << "-" << m << "-" << d << ": encoded " << dt << " expected " << serial << ", decoded "
                      << yy << "-" << mm << "-" << dd << ", weekday " << wd;
        ++failures;
      }
      // Serials must run on without a gap or a repeat across month and year ends.
      EXPECT_EQ(serial, lastSerial + 1);
      lastSerial = static_cast<long>(serial);
    }
    TDateTime dummy;
    // The day after the last one of the month is refused and does not roll over into the next
    // month.
    EXPECT_FALSE(TryEncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(len + 1), dummy));
    EXPECT_EQ(DaysInAMonth(static_cast<Word>(y), static_cast<Word>(m)), len);
    if (m == 2) {
      EXPECT_EQ(IsLeapYear(static_cast<Word>(y)), len == 29) << y;
    }
  }
  // Shows that the whole table was worked through. A table cut short, a line that did not parse or
  // the stop after ten failures would leave fewer months.
  EXPECT_EQ(months, 9999 * 12);
}

// Encoding throws on bad fields, while decoding a value outside the calendar answers with zeros.
TEST_F(DateTimeTest, RangeEndsAndInvalidArguments) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
  // Each row has one field out of range, and the last three are days their month lacks: 1900 is no
  // leap year, as a century must be divisible by 400.
  const Word bad[][3] = {{0, 1, 1}, {10000, 1, 1}, {2000, 0, 1}, {2000, 13, 1}, {2000, 1, 0},
                         {1900, 2, 29}, {1997, 2, 29}, {2000, 4, 31}};
  for (const auto& b : bad) {
    // Written as try and catch instead of EXPECT_THROW, since the message text is part of what is
    // checked.
    try {
      EncodeDate(b[0], b[1], b[2]);
      ADD_FAILURE() << b[0] << "-" << b[1] << "-" << b[2] << " was accepted";
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), "Invalid argument to date encode");
    }
  }
  EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
  Word y, m, d;
  // These are the days next to both ends, a number too large for any integer type, and NaN, for
  // which every ordered comparison is false, so a test for "too small or too large" does not catch
  // it.
  for (double outside : {-693594.0, 2958466.0, 1e300, std::nan("")}) {
    DecodeDate(outside, y, m, d);
    // The fields are unsigned, so a sum of 0 means that all three are 0.
    EXPECT_EQ(y + m + d, 0) << outside;
  }
  try {
    EncodeTime(24, 0, 0, 0);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Invalid argument to time encode");
  }
  // Each field is tried at the first value past its range, so there is no second 60 and no carry
  // into the next field.
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 60, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

// The whole part, cut towards zero, is the day, and the size of the fraction is the time, counted
// forward. So -1.25 is day -1 (29 December) at 06:00, and -0.75 is still day 0 at 18:00.
TEST_F(DateTimeTest, TimesRoundToMillisecondsAndNegativeValuesKeepTheirDay) {
  struct Case {
    double value;
    Word y, m, d, h, n, s, ms;
  } cases[] = {
      {0.5, 1899, 12, 30, 12, 0, 0, 0},
      {-1.25, 1899, 12, 29, 6, 0, 0, 0},
      {-0.75, 1899, 12, 30, 18, 0, 0, 0},
      {-2.5, 1899, 12, 28, 12, 0, 0, 0},
      {36526.0 + 0.99999999999, 2000, 1, 2, 0, 0, 0, 0},  // rounds to the next midnight
      {36526.0 + (13 * 3600000.0 + 5 * 60000.0 + 9 * 1000.0 + 7) / MSecsPerDay, 2000, 1, 1, 13, 5, 9, 7},
  };
  // Date and time are decoded by separate calls that must round alike. For 0.99999999999 the time
  // is 86399999.999 ms, which rounds to a full day, so DecodeTime gives 00:00 and DecodeDate must
  // move on to 2 January. If just one of them rounded, the pair would be a day off.
  for (const Case& c : cases) {
    Word y, m, d, h, n, s, ms;
    DecodeDate(c.value, y, m, d);
    DecodeTime(c.value, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{c.y, c.m, c.d, c.h, c.n, c.s, c.ms}))
        << c.value;
  }
  // The way back: the time is put on away from zero, -1 and 0.25 giving -1.25.
  EXPECT_EQ(ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0)), -1.25);
  // The time of day must not shift the weekday, which rounding down to -2 would do.
  EXPECT_EQ(DayOfWeek(-1.25), DayOfWeek(-1.0));
  EXPECT_EQ(DayOfWeek(EncodeDate(2000, 1, 1)), 7);  // Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);
  EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);     // Monday
  // A time stamp counts days from year 1 and milliseconds since midnight. The time stays positive
  // before day 0 too: -1.25 gives DateDelta - 1 and 21600000.
  const TTimeStamp ts = DateTimeToTimeStamp(-1.25);
  EXPECT_EQ(ts.Date, DateDelta - 1);
  EXPECT_EQ(ts.Time, 6 * 3600000);
  EXPECT_EQ(TimeStampToDateTime(ts), -1.25);
}

// The day is cut to the length of the target month, and the time of day is kept. Going back 17
// months from May 2000 reaches December 1998, where the 31st exists and stays.
TEST_F(DateTimeTest, IncMonthAndReplace) {
  struct Case {
    Word y, m, d;
    int months;
    Word ey, em, ed;
  } cases[] = {
      {1997, 1, 31, 1, 1997, 2, 28}, {1996, 3, 31, -1, 1996, 2, 29}, {1997, 12, 15, 1, 1998, 1, 15},
      {2000, 1, 31, 13, 2001, 2, 28}, {2000, 5, 31, -17, 1998, 12, 31}, {1899, 12, 29, 2, 1900, 2, 28},
  };
  for (const Case& c : cases) {
    const TDateTime t = EncodeTime(6, 0, 0, 0);
    // The last row crosses day 0, so the fraction has to change its sign: 29 December 1899 at
    // 06:00 is -1.25, and 28 February 1900 at 06:00 is 60.25.
    const TDateTime r = IncMonth(ComposeDateTime(EncodeDate(c.y, c.m, c.d), t), c.months);
    EXPECT_EQ(r, ComposeDateTime(EncodeDate(c.ey, c.em, c.ed), t)) << c.y << "-" << c.m << "-" << c.d;
  }
  // The result would lie in year 10000, which cannot be encoded.
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
  TDateTime v = -1.25;
  // The day -1 is kept and the new time goes on away from zero, giving -1.5. ReplaceDate then
  // keeps the 0.5 and puts it on the other side of day 10.
  ReplaceTime(v, 0.5);
  EXPECT_EQ(v, -1.5);
  ReplaceDate(v, 10.0);
  EXPECT_EQ(v, 10.5);
}

TEST_F(DateTimeTest, NowDateAndTimeReadTheClock) {
  EXPECT_EQ(Date(), EncodeDate(2026, 6, 15));
  // Exact equality cannot be asked for: a day number and a fraction share one double, so splitting
  // them again leaves a tiny rounding error. Half a millisecond is the limit below which the
  // decoded time stays the same.
  const double halfMs = 0.5 / MSecsPerDay;
  EXPECT_NEAR(Time(), EncodeTime(10, 0, 0, 0), halfMs);
  // The step is in milliseconds: 90 minutes take 10:00 to 11:30.
  clock_->Advance(90 * 60000);
  EXPECT_NEAR(Now(), EncodeDate(2026, 6, 15) + EncodeTime(11, 30, 0, 0), halfMs);
}

// The order of day, month and year comes from ShortDateFormat. With two numbers the year is left
// out and taken from the clock, so "12-24" under "yyyy-MM-dd" is month and day in 2026.
TEST_F(DateTimeTest, StrToDateFollowsTheShortDateFormat) {
  struct Case {
    const char* format;
    char sep;
    unsigned short window;
    const char* text;
    Word y, m, d;  // y == 0: invalid
  } cases[] = {
      {"M/d/yyyy", '/', 0, "12/24/1999", 1999, 12, 24},
      {"M/d/yyyy", '/', 0, " 1 / 2 / 2003 ", 2003, 1, 2},
      {"M/d/yyyy", '/', 0, "12/24", 2026, 12, 24},  // the current year
      {"M/d/yyyy", '/', 0, "2/29/2000", 2000, 2, 29},
      {"M/d/yyyy", '/', 0, "2/29/1999", 0, 0, 0},
      {"M/d/yyyy", '/', 0, "24/12/1999", 0, 0, 0},
      {"M/d/yyyy", '/', 0, "12-24-1999", 0, 0, 0},
      {"M/d/yyyy", '/', 0, "12/24/1999x", 0, 0, 0},
      {"M/d/yyyy", '/', 0, "", 0, 0, 0},
      {"M/d/yyyy", '/', 0, "12/24/12345", 0, 0, 0},
      {"M/d/yyyy", '/', 0, "1/1/0099", 99, 1, 1},      // four digits: taken as typed
      {"M/d/yyyy", '/', 0, "1/1/97", 2097, 1, 1},      // no window: the current century
      {"M/d/yyyy", '/', 0, "1/1/05", 2005, 1, 1},
      {"M/d/yyyy", '/', 50, "1/1/97", 1997, 1, 1},     // window of 50 years back from 2026
      {"M/d/yyyy", '/', 50, "1/1/76", 1976, 1, 1},
      {"M/d/yyyy", '/', 50, "1/1/75", 2075, 1, 1},
      {"dd.MM.yyyy", '.', 0, "24.12.1999", 1999, 12, 24},
      {"dd.MM.yyyy", '.', 0, "3.4.", 0, 0, 0},
      {"dd.MM.yyyy", '.', 0, "3.4", 2026, 4, 3},
      {"yyyy-MM-dd", '-', 0, "1999-12-24", 1999, 12, 24},
      {"yy/MM/dd", '/', 0, "99/12/24", 2099, 12, 24},
      {"yyyy-MM-dd", '-', 0, "12-24", 2026, 12, 24},
  };
  for (const Case& c : cases) {
    ShortDateFormat = c.format;
    DateSeparator = c.sep;
    // The window sets the earliest year a two-digit year can mean. With 50 it is 2026 - 50 = 1976,
    // so 76 stays 1976 and 75 moves on to 2075. With 0 the century of the clock is used.
    TwoDigitYearCenturyWindow = c.window;
    TDateTime v;
    // Invalid text is tried through both forms: the Try form returns false, and the other throws
    // with the text as typed, outer blanks and all, in its message.
    if (c.y == 0) {
      EXPECT_FALSE(TryStrToDate(c.text, v)) << c.format << " " << c.text;
      try {
        StrToDate(c.text);
        ADD_FAILURE() << c.text;
      } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid date");
      }
    } else {
      ASSERT_TRUE(TryStrToDate(c.text, v)) << c.format << " " << c.text;
      EXPECT_EQ(v, EncodeDate(c.y, c.m, c.d)) << c.format << " " << c.text;
    }
  }
}

TEST_F(DateTimeTest, StrToTimeAndStrToDateTime) {
  // The fields are int, not Word, so that -1 can mark an invalid text. With an AM/PM marker the
  // hour must be 1 to 12: 12 AM is hour 0, 12:30 pm stays 12, and 13 PM and 0 AM are refused. The
  // marker may also come first.
  struct Case {
    const char* text;
    int h, n, s, ms;  // h < 0: invalid
  } cases[] = {
      {"13:05", 13, 5, 0, 0},       {"1:05:09 PM", 13, 5, 9, 0}, {"12:00 AM", 0, 0, 0, 0},
      {"12:30 pm", 12, 30, 0, 0},   {"PM 3:04", 15, 4, 0, 0},    {"7", 7, 0, 0, 0},
      {"1:02:03.456", 1, 2, 3, 456}, {"13 PM", -1, 0, 0, 0},     {"0 AM", -1, 0, 0, 0},
      {"24:00", -1, 0, 0, 0},       {"10:60", -1, 0, 0, 0},      {"10:", -1, 0, 0, 0},
      {"abc", -1, 0, 0, 0},         {"10:00 XM", -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TDateTime v;
    if (c.h < 0) {
      EXPECT_FALSE(TryStrToTime(c.text, v)) << c.text;
      try {
        StrToTime(c.text);
        ADD_FAILURE() << c.text;
      } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid time");
      }
    } else {
      ASSERT_TRUE(TryStrToTime(c.text, v)) << c.text;
      // Compared within a few units of the last binary digit, since the parser may add up the
      // fraction in another order than EncodeTime.
      EXPECT_DOUBLE_EQ(v, EncodeTime(static_cast<Word>(c.h), static_cast<Word>(c.n), static_cast<Word>(c.s),
                                     static_cast<Word>(c.ms)))
          << c.text;
    }
  }
  // Either half may be missing: a date alone means midnight, and a time alone lies on day 0.
  EXPECT_DOUBLE_EQ(StrToDateTime("12/24/1999 3:04:05 PM"), EncodeDate(1999, 12, 24) + EncodeTime(15, 4, 5, 0));
  EXPECT_DOUBLE_EQ(StrToDateTime("12/24/1999"), EncodeDate(1999, 12, 24));
  EXPECT_DOUBLE_EQ(StrToDateTime("15:04"), EncodeTime(15, 4, 0, 0));
  // On a day before day 0 the parsed time has to be subtracted.
  EXPECT_DOUBLE_EQ(StrToDateTime("12/29/1899 6:00"), -1.25);
  try {
    // The date is valid and the time is not. The message must quote the whole text, not the part
    // that failed.
    StrToDateTime("12/24/1999 25:00");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'12/24/1999 25:00' is not a valid date and time");
  }
}

TEST_F(DateTimeTest, TextRoundTripsInUsAndGermanSettings) {
  const TDateTime dt = EncodeDate(1999, 12, 24) + EncodeTime(15, 4, 5, 0);
  EXPECT_EQ(DateTimeToStr(dt), "12/24/1999 3:04:05 PM");
  EXPECT_EQ(DateToStr(dt), "12/24/1999");
  EXPECT_EQ(TimeToStr(dt), "3:04:05 PM");
  // Midnight is written without a time, which reads back as the same value.
  EXPECT_EQ(DateTimeToStr(EncodeDate(1999, 12, 24)), "12/24/1999");
  EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(dt)), dt);
  ASSERT_TRUE(LoadLocaleSettings("de_DE"));
  EXPECT_EQ(DateTimeToStr(dt), "24.12.1999 15:04:05");
  EXPECT_EQ(TimeToStr(EncodeTime(9, 8, 7, 0)), "09:08:07");
  EXPECT_DOUBLE_EQ(StrToDateTime("24.12.1999 15:04:05"), dt);
  // The German settings use the comma as decimal separator, and it divides the seconds from the
  // milliseconds here.
  EXPECT_DOUBLE_EQ(StrToTime("15:04:05,250"), EncodeTime(15, 4, 5, 250));  // decimal comma
}

TEST_F(DateTimeTest, PackedDosDateTime) {
  const TDateTime dt = EncodeDate(1999, 12, 24) + EncodeTime(13, 45, 31, 900);
  // From the top: years since 1980 (19), month, day, hour, minute and seconds halved. 31.9 seconds
  // become 15 units, so reading back gives 30 seconds.
  const unsigned expected = (19u << 25) | (12u << 21) | (24u << 16) | (13u << 11) | (45u << 5) | 15u;
  EXPECT_EQ(static_cast<unsigned>(DateTimeToFileDate(dt)), expected);
  EXPECT_DOUBLE_EQ(FileDateToDateTime(static_cast<Integer>(expected)),
                   EncodeDate(1999, 12, 24) + EncodeTime(13, 45, 30, 0));
  // The whole range of the format, high bit set included.
  const TDateTime last = EncodeDate(2107, 12, 31) + EncodeTime(23, 59, 58, 0);
  // Year 2107 is 127 in the top seven bits, so the Integer is negative. Shifting it as a signed
  // number would spoil the year.
  EXPECT_DOUBLE_EQ(FileDateToDateTime(DateTimeToFileDate(last)), last);
  // The years just outside the seven bits give 0, which is no valid packed date, as its day and
  // month are 0.
  EXPECT_EQ(DateTimeToFileDate(EncodeDate(1979, 12, 31)), 0);
  EXPECT_EQ(DateTimeToFileDate(EncodeDate(2108, 1, 1)), 0);
  EXPECT_DOUBLE_EQ(FileDateToDateTime(DateTimeToFileDate(EncodeDate(1980, 1, 1))), EncodeDate(1980, 1, 1));
  // Fields that form no date or time are rejected.
  EXPECT_THROW(FileDateToDateTime(0), EConvertError);                                        // day 0
  // In turn: hour 24, month 13 and 30 units of two seconds, which is second 60. The bit fields can
  // hold these values, so unpacking alone does not reject them.
  EXPECT_THROW(FileDateToDateTime(static_cast<Integer>((1u << 21) | (1u << 16) | (24u << 11))), EConvertError);
  EXPECT_THROW(FileDateToDateTime(static_cast<Integer>((13u << 21) | (1u << 16))), EConvertError);
  EXPECT_THROW(FileDateToDateTime(static_cast<Integer>((1u << 21) | (1u << 16) | 30u)), EConvertError);
}

TEST_F(DateTimeTest, FileTimesAreLocalTimeAsGnuDateSeesThem) {
  // The rule for summer time is spelt out in the zone itself, so the test does not depend on the
  // zone files of the system.
  const char* zone = "CET-1CEST,M3.5.0,M10.5.0/3";
  const char* old = std::getenv("TZ");
  // Copied at once, because the text getenv points to may change with the setenv below.
  const std::string saved = old ? old : "";
  setenv("TZ", zone, 1);
  tzset();
  // The times 1711846799 and 1711846800 are the last second of winter time and the first of summer
  // time in 2024, where the local clock goes from 01:59:59 to 03:00:00.
  for (long long t : {0LL, 946684799LL, 1711846799LL, 1711846800LL, 1719835200LL, 4102444800LL}) {
    const std::string expected =
        CommandOutput("TZ='" + std::string(zone) + "' date -d @" + std::to_string(t) + " '+%Y %m %d %H %M %S'");
    int y, m, d, h, n, s;
    ASSERT_EQ(std::sscanf(expected.c_str(), "%d %d %d %d %d %d", &y, &m, &d, &h, &n, &s), 6) << expected;
    const TDateTime dt = UnixTimeToDateTime(t);
    EXPECT_DOUBLE_EQ(dt, EncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d)) +
                             EncodeTime(static_cast<Word>(h), static_cast<Word>(n), static_cast<Word>(s), 0))
        << t;
    // The way back is unique, as none of these times lies in the hour that occurs twice in autumn.
    EXPECT_EQ(DateTimeToUnixTime(dt), t);
    if (y >= 1980 && y <= 2107) {
      // Packed times count in steps of two seconds, so an odd time loses one: 946684799 comes back
      // as 946684798.
      EXPECT_EQ(FileDateToUnixTime(UnixTimeToFileDate(t)), t - t % 2);
    }
  }
  EXPECT_EQ(UnixTimeToFileDate(0), 0);  // 1970 is before the DOS epoch
  // The pointer is tested only for null. TZ that was not set is removed again, since an empty TZ
  // is a setting of its own and not the same as none.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// Local times to Unix times as the C library's mktime gives them, in zones with summer time
// (one with half-hour steps, one south of the equator), every ten minutes across the days of
// the changes (the skipped and the repeated hour included) and at random times of the whole
// range. The zone named by TZ is used even when it changed or went without tzset, as mktime
// does.
TEST_F(DateTimeTest, LocalTimesToUnixTimesAsMktime) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  // The reference: decodes the value and lets mktime convert it. The structure counts years from
  // 1900 and months from 0, and -1 for tm_isdst leaves it to mktime to find out whether summer
  // time applies.
  auto mktimeOf = [](TDateTime dt) {
    Word y, m, d, h, n, s, ms;
    DecodeDate(dt, y, m, d);
    DecodeTime(dt, h, n, s, ms);
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = n;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return static_cast<Int64>(std::mktime(&tm));
  };
  // In these zone texts an offset is positive west of Greenwich, so -10:30 is ten and a half hours
  // ahead of UTC. That zone changes by half an hour, and its summer time ends in April.
  const struct {
    const char* zone;
    std::vector<TDateTime> changes;  // days on which the offset changes
  } cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", {EncodeDate(2024, 3, 31), EncodeDate(2024, 10, 27)}},
      {"EST5EDT,M3.2.0,M11.1.0", {EncodeDate(2024, 3, 10), EncodeDate(2024, 11, 3)}},
      {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", {EncodeDate(2024, 4, 7), EncodeDate(2024, 10, 6)}},
      {"UTC0", {EncodeDate(2024, 1, 1)}},
  };
  std::mt19937 rng(5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    setenv("TZ", c.zone, 1);  // no tzset: the conversion notices the new zone itself
    // For each change, 432 readings from the midnight before that day to the midnight after the
    // following day.
    for (TDateTime day : c.changes)
      for (int minutes = -24 * 60; minutes < 48 * 60; minutes += 10) {
        // The added 1e-9 day is about 0.09 ms: enough to keep a sum that came out a hair low from
        // falling before the full minute, yet below the half millisecond that would round up.
        const TDateTime dt = day + minutes / 1440.0 + 1e-9;
        const Int64 ours = DateTimeToUnixTime(dt);  // before mktime, which reads the zone again
        ASSERT_EQ(ours, mktimeOf(dt)) << DateTimeToStr(dt);
      }
    // Days stop at 28 so that every month has them, and the years run from 1970 to 2099.
    for (int i = 0; i < 2000; ++i) {
      const TDateTime dt = EncodeDate(static_cast<Word>(1970 + rng() % 130), static_cast<Word>(1 + rng() % 12),
                                      static_cast<Word>(1 + rng() % 28)) +
                           EncodeTime(static_cast<Word>(rng() % 24), static_cast<Word>(rng() % 60),
                                      static_cast<Word>(rng() % 60), 0);
      const Int64 ours = DateTimeToUnixTime(dt);
      ASSERT_EQ(ours, mktimeOf(dt)) << DateTimeToStr(dt);
    }
  }
  // TZ removed (the zone of the system again), no tzset.
  setenv("TZ", "<-0930>9:30", 1);
  const TDateTime summer = EncodeDate(2024, 7, 1) + EncodeTime(12, 0, 0, 0);
  EXPECT_EQ(DateTimeToUnixTime(summer), 1719869400);  // 12:00 at UTC-9:30 is 21:30 UTC
  unsetenv("TZ");
  // Called before mktimeOf again, so that the conversion has to notice by itself that TZ is gone.
  const Int64 ours = DateTimeToUnixTime(summer);
  EXPECT_EQ(ours, mktimeOf(summer));
  setenv("TZ", "<-0930>9:30", 1);  // and set again
  // The same answer as before TZ was removed: an offset kept from the system's zone would show
  // here.
  EXPECT_EQ(DateTimeToUnixTime(summer), 1719869400);
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  // The C library keeps the zone it read last, so it is made to read the restored one.
  tzset();
}

}  // namespace
