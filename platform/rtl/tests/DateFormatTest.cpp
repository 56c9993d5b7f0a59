// FormatDateTime: tables of specifiers with US and German settings, the letter-case rules, and
// a dense sample checked against python3's strftime.
#include <rtl/DateFormat.h>
#include <rtl/DateTime.h>
#include <rtl/FormatSettings.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The format settings are globals, so they are reset on both sides of a test: before it, for a
// known start, and after it, so that changed separators or German names do not leak into the next
// one. The two sample values differ where formats can go wrong: hour 13 and hour 0 separate the
// 12-hour from the 24-hour clock, and one-digit minutes, days and months show whether a zero is
// put in front.
class DateFormatTest : public ::testing::Test {
protected:
  void SetUp() override { ResetFormatSettings(); }
  void TearDown() override { ResetFormatSettings(); }
  // Friday, 24 December 1999, 13:05:09.007
  const TDateTime afternoon = EncodeDate(1999, 12, 24) + EncodeTime(13, 5, 9, 7);
  // Friday, 4 March 2005, 00:07:08.450
  const TDateTime midnight = EncodeDate(2005, 3, 4) + EncodeTime(0, 7, 8, 450);
};

// One format with the text expected for each of the two sample values.
struct Row {
  const char* format;
  const char* afternoon;
  const char* midnight;
};

// Many rows hang on context, because m is the month or the minute depending on what stands before
// it, and h looks ahead for an AM/PM marker. In "hh:mm:ss" the mm follows hh and gives 05, while
// in "hh dd mm" the dd in between makes it the month, 12.
TEST_F(DateFormatTest, UsSpecifiers) {
  const Row rows[] = {
      {"c", "12/24/1999 1:05:09 PM", "3/4/2005 12:07:08 AM"},
      {"d dd ddd dddd", "24 24 Fri Friday", "4 04 Fri Friday"},
      {"ddddd", "12/24/1999", "3/4/2005"},
      {"dddddd", "Friday, December 24, 1999", "Friday, March 04, 2005"},
      {"ddddddd", "Friday, December 24, 1999", "Friday, March 04, 2005"},
      {"m mm mmm mmmm mmmmm", "12 12 Dec December December", "3 03 Mar March March"},
      {"y yy yyy yyyy", "99 99 1999 1999", "05 05 2005 2005"},
      {"h hh hhh", "13 13 13", "0 00 00"},
      {"h:m", "13:5", "0:7"},                      // m after h is the minute
      {"hh:mm:ss", "13:05:09", "00:07:08"},
      {"hh dd mm", "13 24 12", "00 04 03"},         // a day in between: month again
      {"n nn nnn s ss sss", "5 05 05 9 09 09", "7 07 07 8 08 08"},
      {"z zz zzz zzzz", "7 07 007 007", "450 450 450 450"},
      {"t", "1:05 PM", "12:07 AM"},
      {"tt", "1:05:09 PM", "12:07:08 AM"},
      {"h:nn am/pm", "1:05 pm", "12:07 am"},
      {"h:nn AM/PM", "1:05 PM", "12:07 AM"},
      {"h:nn Am/Pm", "1:05 Pm", "12:07 Am"},
      {"h:nn a/p", "1:05 p", "12:07 a"},
      {"h:nn A/P", "1:05 P", "12:07 A"},
      {"h:nn ampm", "1:05 PM", "12:07 AM"},
      {"am/pm h", "pm 1", "am 12"},                 // the 12-hour choice holds for later hours
      {"h 'am/pm'", "13 am/pm", "0 am/pm"},         // quoted: still a 24-hour clock
      {"h a", "13 a", "0 a"},                       // a lone a is text and stops the look-ahead
      {"yyyy/mm/dd", "1999/12/24", "2005/03/04"},
      {"hh:nn", "13:05", "00:07"},
      {"'d' \"m\" d", "d m 24", "d m 4"},
      {"'unterminated", "unterminated", "unterminated"},
      {"Dd", "2424", "44"},                         // a run counts one letter case only
      {"DD MM YYYY", "24 12 1999", "04 03 2005"},
      {"x-#!", "x-#!", "x-#!"},
      {"", "12/24/1999 1:05:09 PM", "3/4/2005 12:07:08 AM"},  // empty means c
  };
  // The format is added to the message, since a failing row could not be told from the line
  // number.
  for (const Row& r : rows) {
    EXPECT_EQ(FormatDateTime(r.format, afternoon), r.afternoon) << "format " << r.format;
    EXPECT_EQ(FormatDateTime(r.format, midnight), r.midnight) << "format " << r.format;
  }
  // With no time of day, c leaves out the time part and the blank before it.
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2000, 1, 1)), "1/1/2000");
  // Half a second past midnight still counts as no time here, as the hour, minute and second are
  // all zero.
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2000, 1, 1) + EncodeTime(0, 0, 0, 500)), "1/1/2000");
  std::string s = "old";
  // The target string is replaced, not appended to: "old" must be gone.
  DateTimeToString(s, "yyyy", afternoon);
  EXPECT_EQ(s, "1999");
}

// In a format, / and : are placeholders for the two separator settings and not literal characters.
TEST_F(DateFormatTest, SeparatorsComeFromTheSettings) {
  DateSeparator = '-';
  TimeSeparator = '.';
  EXPECT_EQ(FormatDateTime("m/d/yy h:nn", afternoon), "12-24-99 13.05");
  // A separator of zero writes nothing, so the fields run together: 12 and 24 become "1224". No
  // zero byte may land in the result.
  DateSeparator = 0;
  TimeSeparator = 0;
  EXPECT_EQ(FormatDateTime("m/d h:nn", afternoon), "1224 1305");
}

// Here ddddd stands for ShortDateFormat, which names itself again, so expansion without a limit
// would not end. The format passed in is level one and ShortDateFormat level two. On level two
// ddddd and c have nothing left to expand, which leaves the literal blank and the blank c puts
// between date and time: two blanks.
TEST_F(DateFormatTest, SelfNamingFormatsDoNotRecurse) {
  ShortDateFormat = "ddddd c";
  LongTimeFormat = "tt";
  // Two levels expand; a third level is dropped.
  EXPECT_EQ(FormatDateTime("ddddd", afternoon), "  ");
  // Three blanks: two from ShortDateFormat as above, then the one between date and time.
  // LongTimeFormat adds nothing, as its tt would be a third level.
  EXPECT_EQ(FormatDateTime("c", midnight), "   ");
}

// Month names are expected in a single-byte encoding, with \xE4 as the a-umlaut. The German
// settings have no AM/PM texts, so ampm yields an empty string, and the / in a format comes out as
// a dot.
TEST_F(DateFormatTest, GermanSpecifiers) {
  // Loading replaces the global settings the rows depend on, so a failure here ends the test.
  ASSERT_TRUE(LoadLocaleSettings("de_DE"));
  const Row rows[] = {
      {"c", "24.12.1999 13:05:09", "04.03.2005 00:07:08"},
      {"ddd dddd", "Fr Freitag", "Fr Freitag"},
      {"mmm mmmm", "Dez Dezember", "Mrz M\xE4rz"},
      {"ddddd", "24.12.1999", "04.03.2005"},
      {"dddddd", "Freitag, 24. Dezember 1999", "Freitag, 4. M\xE4rz 2005"},
      {"t", "13:05", "00:07"},
      {"tt", "13:05:09", "00:07:08"},
      {"ampm", "", ""},
      {"d/m/yyyy h:nn", "24.12.1999 13:05", "4.3.2005 0:07"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(FormatDateTime(r.format, afternoon), r.afternoon) << "format " << r.format;
    EXPECT_EQ(FormatDateTime(r.format, midnight), r.midnight) << "format " << r.format;
  }
  // The xBase-style German format with a lower-case mm is still the month.
  ShortDateFormat = "dd.mm.yyyy";
  // Without an h before it, mm is not taken for the minute, whatever its letter case.
  EXPECT_EQ(DateToStr(EncodeDate(1999, 12, 24)), "24.12.1999");
}

// The day numbers span the whole range, from -693593 (1 January of year 1) to 2958465 (31 December
// 9999). Python prints day, milliseconds and the expected text on one line, so both sides work
// from the same numbers.
TEST_F(DateFormatTest, DenseSampleMatchesPythonStrftime) {
  FILE* p = popen(
      "python3 -c \"\n"
      "import datetime, random\n"
      "random.seed(7)\n"
      "base = datetime.datetime(1899, 12, 30)\n"
      "for i in range(3000):\n"
      "    day = random.randint(-693593, 2958465)\n"
      "    ms = random.randint(0, 86399999)\n"
      "    d = base + datetime.timedelta(days=day, milliseconds=ms)\n"
      "    print(day, ms, '%04d' % d.year + d.strftime('-%m-%d %H:%M:%S %I %p %A %a %B %b'), '%03d' % (ms % 1000))\n"
      "\"",
      "r");
  // This catches a pipe that could not be opened. A missing python3 still gives a valid pipe, just
  // one without lines, which the count at the end detects.
  ASSERT_NE(p, nullptr);
  char line[256];
  int count = 0;
  while (std::fgets(line, sizeof line, p)) {
    int day, ms, used = 0;
    // %n is not counted in the result of sscanf, hence 2. The blank before it skips the space, so
    // used is the offset at which the expected text begins.
    ASSERT_EQ(std::sscanf(line, "%d %d %n", &day, &ms, &used), 2);
    std::string expected(line + used);
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
    // Before day 0 the fraction is subtracted, because its size alone is the time of day: day -1
    // at 06:00 is -1.25, not -0.75.
    const TDateTime dt = day < 0 ? day - ms / 86400000.0 : day + ms / 86400000.0;
    // hh in the 12-hour clock needs an AM/PM marker after it.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", dt) + FormatDateTime(" hh AMPM dddd ddd mmmm mmm zzz", dt),
              expected)
        << day << " " << ms;
    ++count;
  }
  pclose(p);
  EXPECT_EQ(count, 3000) << "python3 is needed for this test";
}

}  // namespace
