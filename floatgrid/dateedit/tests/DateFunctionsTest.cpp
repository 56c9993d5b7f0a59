// The date functions against python3's datetime and calendar for every day and year they
// accept, and the month steps against dateutil's relativedelta where the day is lowered.
#include <gtest/gtest.h>

#include <dateedit/DatUtils.h>
#include <rtl/Exceptions.h>
#include <testing/TempRoot.h>

#include <algorithm>
#include <limits>
#include <map>
#include <sstream>
#include <string>

namespace {

// Per month of every year: the serial of its first day, its length, the serials of the
// first days of the neighbouring months and of 31 December, and relativedelta's month steps
// from the month's last day (the day that is lowered most). Per year: the
// validity of months 0..13 with days 0..32 and the month lengths of months 0..13.
const char* kOracle = R"PY(
import datetime, calendar
from dateutil.relativedelta import relativedelta
base = datetime.date(1899, 12, 30)
def serial(d): return (d - base).days
def first_of(y, m, k):
    m += k
    if m > 12: m = 1; y += 1
    if m < 1: m = 12; y -= 1
    return str(serial(datetime.date(y, m, 1))) if 1 <= y <= 9999 else "E"
def step(d, k):
    try: return str(serial(d + relativedelta(months=k)))
    except (OverflowError, ValueError): return "E"
out = []
for y in range(0, 10001):
    if 1 <= y <= 9999:
        eoy = serial(datetime.date(y, 12, 31))
        for m in range(1, 13):
            n = calendar.monthrange(y, m)[1]
            d = datetime.date(y, m, n)
            steps = [str(n), step(d, 1), step(d, -1)]
            out.append("M %d %d %d %d %d %s %s %s" % (y, m, serial(datetime.date(y, m, 1)), n, eoy,
                first_of(y, m, 1), first_of(y, m, -1), " ".join(steps)))
    valid = "".join("0" + "1" * n + "0" * (32 - n) for n in
        (calendar.monthrange(y, m)[1] if 1 <= y <= 9999 and 1 <= m <= 12 else 0 for m in range(14)))
    lengths = ",".join(str(0 if m in (0, 13) else [31, 29 if calendar.isleap(y) else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1]) for m in range(14))
    out.append("Y %d %s %s" % (y, valid, lengths))
print("\n".join(out))
)PY";

// The last day of the month after (before) y-m, from the month lengths the test checks too.
TDateTime NextMonthEnd(int y, int m) {
  // December wraps into January of the next year. For y = 9999 that would be year 10000, so the
  // caller asks only when the script gave a serial for the next month instead of E.
  if (m == 12) return EncodeDate(Word(y + 1), 1, 31);
  return EncodeDate(Word(y), Word(m + 1), DaysInMonthAndYear(Word(m + 1), Word(y)));
}
TDateTime PrevMonthEnd(int y, int m) {
  // The caller's check for E likewise keeps year 1 from asking for year 0.
  if (m == 1) return EncodeDate(Word(y - 1), 12, 31);
  return EncodeDate(Word(y), Word(m - 1), DaysInMonthAndYear(Word(m - 1), Word(y)));
}

// Puts the outcome of NextMonth or PrevMonth in the script's notation, a whole serial or E, so one
// string comparison covers results and refusals. Only EConvertError counts as a refusal; another
// exception escapes and fails the test.
std::string SerialOrError(TDateTime (*step)(TDateTime), TDateTime d) {
  try {
    return std::to_string(static_cast<long long>(step(d)));
  } catch (const EConvertError&) {
    return "E";
  }
}

// Python writes its answers to a file, one line per month (M) and per year (Y), and the loop
// checks each line by itself, since every line carries its own year. The first mismatch ends the
// test.
TEST(DateFunctions, EveryDayMonthLengthAndValidityAgreeWithPython) {
  testing_support::TempRoot root("datutils");
  const std::string script = root.Work() + "/oracle.py", result = root.Work() + "/oracle.txt";
  testing_support::WriteFile(script, kOracle);
  int status = -1;
  // Both output streams go to the result file, so a Python traceback lands there; the failure
  // message below therefore prints that file too.
  const std::string errors = testing_support::RunCommand("python3 '" + script + "' > '" + result + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << "python3 with python3-dateutil is needed (scripts/setup installs it): "
                       << errors << testing_support::ReadFile(result);
  std::istringstream lines(testing_support::ReadFile(result));
  int months = 0, years = 0;
  std::string line;
  auto serial = [](TDateTime t) { return std::to_string(static_cast<long long>(t)); };
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "M") {
      int y, m, first, n, eoy;
      std::string next, prev;
      in >> y >> m >> first >> n >> eoy >> next >> prev;
      ++months;
      ASSERT_EQ(DaysInMonthAndYear(Word(m), Word(y)), n) << y << "-" << m;
      // Steps worked out by relativedelta, keyed by day. The script sends only the month's last
      // day, so there is one entry: for January 1997, day 31 with the serials of 28 February 1997
      // and 31 December 1996.
      std::map<int, std::pair<std::string, std::string>> lowered;
      int dd;
      std::string nx, pv;
      while (in >> dd >> nx >> pv) lowered[dd] = {nx, pv};
      for (int d = 1; d <= n; ++d) {
        const TDateTime t = first + d - 1;
        ASSERT_EQ(EncodeDate(Word(y), Word(m), Word(d)), t);
        ASSERT_TRUE(ReturnYear(t) == y && ReturnMonth(t) == m && ReturnDay(t) == d) << serial(t);
        ASSERT_EQ(ReturnCentury(t), y / 100);
        ASSERT_EQ(DaysInMonth(t), n);
        ASSERT_EQ(StartofMonth(t), first);
        ASSERT_EQ(EndofMonth(t), first + n - 1);
        ASSERT_EQ(EndofYear(t), eoy);
        // Counting d - 1 days from the neighbouring month's first day may overshoot that month: 30
        // January 1997 gives 1 February plus 29 days, 2 March. The minimum below corrects this.
        std::string wantNext = next == "E" ? "E" : std::to_string(std::stoi(next) + d - 1);
        std::string wantPrev = prev == "E" ? "E" : std::to_string(std::stoi(prev) + d - 1);
        // The last day takes relativedelta's answer, which does not rest on DaysInMonthAndYear. A
        // month's end is not carried over as an end: 28 February 1997 steps to 28 March.
        if (auto it = lowered.find(d); it != lowered.end()) {
          wantNext = it->second.first;
          wantPrev = it->second.second;
        } else if (d > 28) {
          // Lowered to the target month's length where that is shorter.
          if (wantNext != "E") wantNext = serial(std::min<TDateTime>(std::stoi(wantNext), NextMonthEnd(y, m)));
          // Only days 29 and 30 get here, as the last day is handled above. 30 March 1997 first
          // yields 2 March, and the minimum brings it back to 28 February.
          if (wantPrev != "E") wantPrev = serial(std::min<TDateTime>(std::stoi(wantPrev), PrevMonthEnd(y, m)));
        }
        ASSERT_EQ(SerialOrError(NextMonth, t), wantNext) << y << "-" << m << "-" << d;
        ASSERT_EQ(SerialOrError(PrevMonth, t), wantPrev) << y << "-" << m << "-" << d;
      }
    } else if (kind == "Y") {
      int y;
      std::string valid, lengths;
      in >> y >> valid >> lengths;
      ++years;
      std::string mine, lens;
      // The order has to match the script's string: months outside, days inside, 14 times 33 or
      // 462 characters.
      for (Word m = 0; m <= 13; ++m) {
        for (Word d = 0; d <= 32; ++d) mine += IsValidDate(Word(y), m, d) ? '1' : '0';
        // Lengths are expected for years 0 and 10000 too, where no date is valid: both count as
        // leap years, so February has 29 days.
        lens += (m ? "," : "") + std::to_string(DaysInMonthAndYear(m, Word(y)));
      }
      ASSERT_EQ(mine, valid) << "year " << y;
      ASSERT_EQ(lens, lengths) << "year " << y;
    }
  }
  // Without these counts, empty or cut-off output would pass with little or nothing compared.
  EXPECT_EQ(months, 9999 * 12);
  EXPECT_EQ(years, 10001);
}

// Any integer year, also outside the 16-bit range a year number elsewhere has.
TEST(DateFunctions, LeapYearsOfAnyIntegerYear) {
  // 70100 shows why the full integer matters: cut to 16 bits it would be 4564, a leap year, while
  // 70100 divides by 100 but not by 400.
  const std::pair<Integer, bool> years[] = {{1996, true},    {2000, true},          {1900, false},        {1997, false},
                                            {0, true},       {-4, true},            {-100, false},        {-400, true},
                                            {-1, false},     {65535, false},        {65536, true},        {70000, true},
                                            {70100, false},  {2147483600, true},    {2147483500, false},  {std::numeric_limits<Integer>::min(), true}};
  for (auto [year, leap] : years) EXPECT_EQ(IsLeapYear(year), leap) << year;
}

TEST(DateFunctions, EdgesOfTheYearsAndTheTables) {
  EXPECT_TRUE(IsLeapYear(1996));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(1997));
  EXPECT_EQ(DaysInMonthAndYear(2, 2000), 29);
  EXPECT_EQ(DaysInMonthAndYear(2, 1900), 28);
  EXPECT_EQ(DaysInMonthAndYear(0, 1997), 0);
  // Months above 12 lie outside the table: 0, never a read past it.
  for (Word m : {Word(13), Word(14), Word(255), Word(65535)}) EXPECT_EQ(DaysInMonthAndYear(m, 1997), 0) << m;
  EXPECT_FALSE(IsValidDate(1997, 2, 29));
  EXPECT_TRUE(IsValidDate(1996, 2, 29));
  EXPECT_FALSE(IsValidDate(0, 1, 1));
  EXPECT_FALSE(IsValidDate(1997, 13, 1));
  EXPECT_TRUE(IsValidDate(9999, 12, 31));
  EXPECT_FALSE(IsValidDate(10000, 1, 1));
  EXPECT_FALSE(IsValidDate(65535, 1, 1));
  EXPECT_EQ(NextMonth(EncodeDate(1997, 1, 31)), EncodeDate(1997, 2, 28));
  EXPECT_EQ(PrevMonth(EncodeDate(1996, 3, 31)), EncodeDate(1996, 2, 29));
  EXPECT_EQ(NextMonth(EncodeDate(1997, 12, 15)), EncodeDate(1998, 1, 15));
  EXPECT_EQ(ReturnCentury(EncodeDate(2000, 1, 1)), 20);
  EXPECT_EQ(ReturnCentury(EncodeDate(1999, 12, 31)), 19);
  // Stepping out of years 1 to 9999 throws instead of wrapping, even for a day that every month
  // has.
  EXPECT_THROW(NextMonth(EncodeDate(9999, 12, 1)), EConvertError);
  EXPECT_THROW(PrevMonth(EncodeDate(1, 1, 31)), EConvertError);
  EXPECT_EQ(PrevMonth(EncodeDate(1, 2, 28)), EncodeDate(1, 1, 28));
}

}  // namespace
