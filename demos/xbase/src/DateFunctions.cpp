// The date and time functions of the xBase-style library.
#include <xbase/BriskoFn32.h>
#include <xbase/Environment.h>

#include <rtl/DateFormat.h>
#include <rtl/DateTime.h>
#include <rtl/FormatSettings.h>

// Turns dates into text, names and numbers, and reckons seconds within a day. DToC uses the shared
// environment's format while one is active, otherwise the run-time library's short date format.
// FirstOfMonth and LastOfMonth return text through DToC, so they change with that setting; DToS
// does not.
std::string DToC(TDateTime d) {
  if (xbase::detail::EnvironmentActive()) return FormatDateTime(xbase::detail::EnvironmentDateText(), d);
  return FormatDateTime("ddddd", d);
}

std::string DToS(TDateTime d) { return FormatDateTime("yyyymmdd", d); }

int DoW(TDateTime d) { return DayOfWeek(d); }

std::string CDoW(int n) { return n >= 1 && n <= 7 ? LongDayNames[n - 1] : std::string(); }

std::string CMonth(int n) { return n >= 1 && n <= 12 ? LongMonthNames[n - 1] : std::string(); }

int Month(TDateTime d) {
  Word y, m, dd;
  DecodeDate(d, y, m, dd);
  return m;
}

int Year(TDateTime d) {
  Word y, m, dd;
  DecodeDate(d, y, m, dd);
  return y;
}

std::string FirstOfMonth(TDateTime d) {
  Word y, m, dd;
  DecodeDate(d, y, m, dd);
  return DToC(EncodeDate(y, m, 1));
}

std::string LastOfMonth(TDateTime d) {
  Word y, m, dd;
  DecodeDate(d, y, m, dd);
  return DToC(EncodeDate(y, m, Word(DaysPerMonth(y, m))));
}

int DaysPerMonth(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
  return days[m - 1] + (m == 2 && leap ? 1 : 0);
}

Integer SecondsOfDay() {
  Word h, n, s, ms;
  DecodeTime(Now(), h, n, s, ms);
  return Integer(h) * 3600 + Integer(n) * 60 + Integer(s);
}

Word Seconds() { return Word(SecondsOfDay()); }

Integer ElapsedSeconds(Integer start, Integer end) {
  // The remainder keeps the sign of the difference, so a span over midnight comes out negative and
  // gets one day added: from 86000 to 100 gives -85900, then 500.
  Integer d = (end - start) % SecsPerDay;
  return d < 0 ? d + SecsPerDay : d;
}
