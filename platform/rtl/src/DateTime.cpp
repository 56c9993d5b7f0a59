// Date and time arithmetic on TDateTime, the text conversions that read the locale settings,
// and the packed DOS and file-system time conversions.
#include <rtl/DateTime.h>

#include <rtl/Clock.h>
#include <rtl/DateFormat.h>
#include <rtl/Exceptions.h>
#include <rtl/FormatSettings.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>

// Converts between TDateTime, a count of days with the time of day as its fraction, and calendar
// fields, text, packed file dates and Unix time. Encoding goes through DaysFromCivil; decoding
// first rounds to whole milliseconds in DateTimeToTimeStamp, so that date and time come from the
// same rounded value. Scanner reads text by the global locale settings, while writing is left to
// FormatDateTime. The Try functions report bad input as false and their counterparts throw
// EConvertError. Unix times are converted through the local time zone.
const Word MonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                               {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

namespace {

// Day number of 1 January 1970 when 1 January 0001 is day 1.
constexpr std::int64_t UnixEpochDay = 719163;
// Day number of 31 December 9999.
constexpr std::int64_t LastDay = 3652059;

// Days since 1970-01-01 of a proleptic Gregorian date (era arithmetic over 400-year cycles).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day comes last, where it shifts no other month.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are lowered by 399 first to get the floor.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Gives the day of the March-based year from 0: 1 March gives 0, 1 April 31 and 1 January 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A cycle of 400 years has 146097 days, and 719468 is the distance from 1 March of year 0 to 1
  // January 1970. For that last date era is 4 and doe 135080, and 584388 + 135080 - 719468 is 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and 400-year cycles.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. The last day of a cycle, 146096, becomes
  // 146096 - 100 + 4 - 1 = 145999 and so stays in year 399 instead of reaching 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

[[noreturn]] void ConvertError(const char* what, const std::string& s) {
  throw EConvertError("'" + s + "' is not a valid " + what);
}

// --- Reading dates and times -------------------------------------------------------------

enum class DateOrder { MDY, DMY, YMD };

// The first year, month or day letter in the format decides the order. The mask 0xDF folds lower
// case to upper, and a format with none of the letters counts as month first.
DateOrder GetDateOrder(const std::string& format) {
  for (char c : format) {
    switch (c & 0xDF) {
      case 'E':
      case 'Y':
        return DateOrder::YMD;
      case 'M':
        return DateOrder::MDY;
      case 'D':
        return DateOrder::DMY;
      default:
        break;
    }
  }
  return DateOrder::MDY;
}

// A cursor over the text, which it holds by reference, so the string must outlive it. Number, Char
// and Text skip blanks and step over a token only when it matches; Date and TimeOfDay are built
// from them and may fail with part of the text already consumed.
struct Scanner {
  const std::string& s;
  std::size_t pos = 0;

  void Blanks() {
    while (pos < s.size() && s[pos] == ' ') ++pos;
  }
  bool AtEnd() {
    Blanks();
    return pos >= s.size();
  }
  // Up to four digits; `digits` receives how many were read.
  bool Number(Word& value, int& digits) {
    Blanks();
    std::size_t i = pos;
    unsigned n = 0;
    // Reading stops once n reaches 1000, so the value is at most 9999 and fits a Word. Of "12345"
    // the 5 is left for the next match.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 1000) {
      n = n * 10 + static_cast<unsigned>(s[i] - '0');
      ++i;
    }
    if (i == pos) return false;
    digits = static_cast<int>(i - pos);
    pos = i;
    value = static_cast<Word>(n);
    return true;
  }
  bool Char(char c) {
    Blanks();
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  // Case-insensitive match of a non-empty text after blanks.
  bool Text(const std::string& t) {
    Blanks();
    // An empty marker has to fail here; otherwise an empty TimeAMString would match any text and
    // turn every time into a morning one.
    if (t.empty() || s.size() - pos < t.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
      char a = s[pos + i], b = t[i];
      if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
      if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
      if (a != b) return false;
    }
    pos += t.size();
    return true;
  }

  bool Date(TDateTime& value) {
    const DateOrder order = GetDateOrder(ShortDateFormat);
    Word n1 = 0, n2 = 0, n3 = 0, y = 0, m = 0, d = 0;
    int l1 = 0, l2 = 0, l3 = 0, yearDigits = 0;
    if (!Number(n1, l1) || !Char(DateSeparator) || !Number(n2, l2)) return false;
    Word currentYear, cm, cd;
    // The qualified name is needed because the member Date hides the free function. Today's year
    // serves both a missing year and the choice of century.
    DecodeDate(::Date(), currentYear, cm, cd);
    if (Char(DateSeparator)) {
      if (!Number(n3, l3)) return false;
      switch (order) {
        case DateOrder::MDY: y = n3; yearDigits = l3; m = n1; d = n2; break;
        case DateOrder::DMY: y = n3; yearDigits = l3; d = n1; m = n2; break;
        case DateOrder::YMD: y = n1; yearDigits = l1; m = n2; d = n3; break;
      }
      if (y <= 99 && yearDigits <= 2) {
        // Places a year of one or two digits in the hundred years that start at century. With a
        // window of 50 and the current year 2024, century is 1974: 74 becomes 1974, while 73 first
        // becomes 1973 and then 2073. Written as "0074" the year is taken literally.
        const int century = currentYear - TwoDigitYearCenturyWindow;
        y = static_cast<Word>(y + century / 100 * 100);
        if (TwoDigitYearCenturyWindow > 0 && y < century) y = static_cast<Word>(y + 100);
      }
    } else {
      // Two numbers are a day and month of the current year; a year-first order reads them as
      // month, then day.
      y = currentYear;
      if (order == DateOrder::DMY) {
        d = n1;
        m = n2;
      } else {
        m = n1;
        d = n2;
      }
    }
    return TryEncodeDate(y, m, d, value);
  }

  bool TimeOfDay(TDateTime& value) {
    int baseHour = -1;
    // The marker may stand before the time or after it, and the English AM and PM are accepted
    // beside the locale's own.
    if (Text(TimeAMString) || Text("AM"))
      baseHour = 0;
    else if (Text(TimePMString) || Text("PM"))
      baseHour = 12;
    Word h = 0, n = 0, sec = 0, ms = 0;
    int digits = 0;
    if (!Number(h, digits)) return false;
    if (Char(TimeSeparator)) {
      if (!Number(n, digits)) return false;
      if (Char(TimeSeparator)) {
        if (!Number(sec, digits)) return false;
        // The digits after the decimal separator are a count of milliseconds, so "1.5" means one
        // second and 5 ms.
        if (Char(DecimalSeparator) && !Number(ms, digits)) return false;
      }
    }
    if (baseHour < 0) {
      if (Text(TimeAMString) || Text("AM"))
        baseHour = 0;
      else if (Text(TimePMString) || Text("PM"))
        baseHour = 12;
    }
    if (baseHour >= 0) {
      // With a marker the hour must be 1 to 12. Twelve becomes 0 before the base is added, so 12
      // AM gives 0 and 12 PM gives 12.
      if (h == 0 || h > 12) return false;
      if (h == 12) h = 0;
      h = static_cast<Word>(h + baseHour);
    }
    return TryEncodeTime(h, n, sec, ms, value);
  }
};

}  // namespace

bool IsLeapYear(Word year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

Word DaysInAMonth(Word year, Word month) {
  if (month < 1 || month > 12) return 0;
  return MonthDays[IsLeapYear(year)][month - 1];
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
  // The month is tested before the table is indexed with it, so the order of these conditions
  // matters.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > MonthDays[IsLeapYear(year)][month - 1])
    return false;
  // The sum is the day number with 1 January 0001 as day 1, and DateDelta shifts it to the zero
  // day of TDateTime. DecodeDate undoes the same steps.
  date = static_cast<double>(DaysFromCivil(year, month, day) + UnixEpochDay - DateDelta);
  return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
  TDateTime result;
  if (!TryEncodeDate(year, month, day, result)) throw EConvertError("Invalid argument to date encode");
  return result;
}

bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time) {
  if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000) return false;
  // The result is a fraction from 0 up to but not including 1; 18:00 gives 0.75.
  time = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
  TDateTime result;
  if (!TryEncodeTime(hour, min, sec, msec, result)) throw EConvertError("Invalid argument to time encode");
  return result;
}

TTimeStamp DateTimeToTimeStamp(TDateTime dateTime) {
  // Beyond about ±10^8 days there is no calendar date; such values (and NaN) decode as zero.
  if (!(std::fabs(dateTime) < 1e8)) return {0, 0};
  // Rounding comes before the split, so a time within half a millisecond of midnight carries into
  // the next day and never decodes as hour 24.
  const std::int64_t ms = static_cast<std::int64_t>(std::nearbyint(dateTime * MSecsPerDay));
  TTimeStamp ts;
  ts.Date = static_cast<Integer>(DateDelta + ms / MSecsPerDay);
  const std::int64_t t = ms % MSecsPerDay;
  // In a negative value the fraction still counts forward from midnight: -1.25 is day -1 at 06:00.
  // Division and remainder truncate toward zero, which gives -1 and -21600000, and the sign is
  // dropped here.
  ts.Time = static_cast<Integer>(t < 0 ? -t : t);
  return ts;
}

TDateTime TimeStampToDateTime(const TTimeStamp& timeStamp) {
  const double date = static_cast<double>(timeStamp.Date) - DateDelta;
  const double time = static_cast<double>(timeStamp.Time) / MSecsPerDay;
  return ComposeDateTime(date, time);
}

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day) {
  const TTimeStamp ts = DateTimeToTimeStamp(date);
  // A value outside the years 1 to 9999 gives all zeros instead of an error; IncMonth and
  // DateTimeToUnixTime recognise it by year 0.
  if (ts.Date <= 0 || ts.Date > LastDay) {
    year = month = day = 0;
    return;
  }
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(ts.Date - UnixEpochDay, y, m, d);
  year = static_cast<Word>(y);
  month = static_cast<Word>(m);
  day = static_cast<Word>(d);
}

void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec) {
  const int t = DateTimeToTimeStamp(time).Time;
  hour = static_cast<Word>(t / 3600000);
  min = static_cast<Word>(t / 60000 % 60);
  sec = static_cast<Word>(t / 1000 % 60);
  msec = static_cast<Word>(t % 1000);
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
  const double d = std::trunc(date);
  const double t = std::fabs(time - std::trunc(time));
  // The time is added away from zero, so day -1 with 0.25 gives -1.25, the form
  // DateTimeToTimeStamp takes apart.
  return d < 0 ? d - t : d + t;
}

int DayOfWeek(TDateTime date) {
  const int day = DateTimeToTimeStamp(date).Date;
  // 1 is Sunday and 7 Saturday; day 1, a Monday, gives 2. The second remainder keeps the result in
  // range for negative day numbers.
  return (day % 7 + 7) % 7 + 1;
}

TDateTime Now() { return GetClock().LocalNow(); }
TDateTime Date() { return std::trunc(Now()); }
TDateTime Time() {
  // The clock is read once, so the whole days subtracted belong to the same moment.
  const TDateTime now = Now();
  return std::fabs(now - std::trunc(now));
}

TDateTime IncMonth(TDateTime date, int months) {
  Word y, m, d;
  DecodeDate(date, y, m, d);
  if (y == 0) throw EConvertError("Invalid argument to date encode");
  // Months are counted through from year 0 with January as 0, so any step carries over years. 31
  // January 2023 plus one month gives 24277, that is year 2023 and month 2, and the day is then
  // cut to 28.
  long total = static_cast<long>(y) * 12 + (m - 1) + months;
  if (total < 12 || total >= 10000L * 12) throw EConvertError("Invalid argument to date encode");
  y = static_cast<Word>(total / 12);
  m = static_cast<Word>(total % 12 + 1);
  const Word last = DaysInAMonth(y, m);
  if (d > last) d = last;
  TDateTime result = EncodeDate(y, m, d);
  // EncodeDate returns midnight, so the time of day is put back from the original value.
  ReplaceTime(result, date);
  return result;
}

void ReplaceDate(TDateTime& target, TDateTime newDate) { target = ComposeDateTime(newDate, target); }
void ReplaceTime(TDateTime& target, TDateTime newTime) { target = ComposeDateTime(target, newTime); }

std::string DateTimeToStr(TDateTime dateTime) { return FormatDateTime("c", dateTime); }
std::string DateToStr(TDateTime date) { return FormatDateTime("ddddd", date); }
std::string TimeToStr(TDateTime time) { return FormatDateTime("tt", time); }

bool TryStrToDate(const std::string& s, TDateTime& value) {
  Scanner sc{s};
  TDateTime v;
  // The whole text must be used up, and value is written only on success.
  if (!sc.Date(v) || !sc.AtEnd()) return false;
  value = v;
  return true;
}

bool TryStrToTime(const std::string& s, TDateTime& value) {
  Scanner sc{s};
  TDateTime v;
  if (!sc.TimeOfDay(v) || !sc.AtEnd()) return false;
  value = v;
  return true;
}

bool TryStrToDateTime(const std::string& s, TDateTime& value) {
  Scanner sc{s};
  TDateTime date, time = 0;
  // Accepts a date alone, at midnight, or a date followed by a time. Anything else is read again
  // from the start as a time alone.
  if (sc.Date(date) && (sc.AtEnd() || (sc.TimeOfDay(time) && sc.AtEnd()))) {
    value = ComposeDateTime(date, time);
    return true;
  }
  return TryStrToTime(s, value);
}

TDateTime StrToDate(const std::string& s) {
  TDateTime v;
  if (!TryStrToDate(s, v)) ConvertError("date", s);
  return v;
}

TDateTime StrToTime(const std::string& s) {
  TDateTime v;
  if (!TryStrToTime(s, v)) ConvertError("time", s);
  return v;
}

TDateTime StrToDateTime(const std::string& s) {
  TDateTime v;
  if (!TryStrToDateTime(s, v)) ConvertError("date and time", s);
  return v;
}

Integer DateTimeToFileDate(TDateTime dateTime) {
  Word y, m, d, h, n, s, ms;
  DecodeDate(dateTime, y, m, d);
  // The year has seven bits, counted from 1980, which ends at 2107. Other dates, and values
  // DecodeDate can't place, give 0.
  if (y < 1980 || y > 2107) return 0;
  DecodeTime(dateTime, h, n, s, ms);
  // Seconds are stored halved to fit five bits, so 59 comes back as 58.
  const std::uint32_t packed = (static_cast<std::uint32_t>(y - 1980) << 25) | (static_cast<std::uint32_t>(m) << 21) |
                               (static_cast<std::uint32_t>(d) << 16) | (static_cast<std::uint32_t>(h) << 11) |
                               (static_cast<std::uint32_t>(n) << 5) | (s / 2u);
  return static_cast<Integer>(packed);
}

TDateTime FileDateToDateTime(Integer fileDate) {
  // Unsigned, so that the shift for the year brings in no sign bits; from 2044 on the top bit is
  // set.
  const std::uint32_t v = static_cast<std::uint32_t>(fileDate);
  const Word y = static_cast<Word>((v >> 25) + 1980), m = static_cast<Word>((v >> 21) & 15),
             d = static_cast<Word>((v >> 16) & 31), h = static_cast<Word>((v >> 11) & 31),
             n = static_cast<Word>((v >> 5) & 63), s = static_cast<Word>((v & 31) * 2);
  // Fields that form no date or time make the encoders throw. That includes 0, whose month is 0.
  return ComposeDateTime(EncodeDate(y, m, d), EncodeTime(h, n, s, 0));
}

TDateTime UnixTimeToDateTime(Int64 unixTime) {
  const std::time_t t = static_cast<std::time_t>(unixTime);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) throw EConvertError("Invalid argument to date encode");
  // A leap second, 60, is taken as 59 because EncodeTime accepts nothing above that.
  return ComposeDateTime(EncodeDate(static_cast<Word>(tm.tm_year + 1900), static_cast<Word>(tm.tm_mon + 1),
                                    static_cast<Word>(tm.tm_mday)),
                         EncodeTime(static_cast<Word>(tm.tm_hour), static_cast<Word>(tm.tm_min),
                                    static_cast<Word>(tm.tm_sec > 59 ? 59 : tm.tm_sec), 0));
}

namespace {
// The offset of local time from UTC at t, in seconds.
long LocalOffset(std::time_t t, std::tm& local) {
  // The caller also gets the broken-down local time, which DateTimeToUnixTime compares with the
  // one it was asked for.
  if (!localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}
}  // namespace

// mktime reads the time zone again on every call (without TZ a stat of /etc/localtime), which
// costs more than the conversion itself where a run stamps thousands of files. A local time
// the zone's offset does not change around (the same a day before and after) exists exactly
// once: it is found from localtime_r's offset, and mktime decides the rest (times in or beside
// a change of offset).
Int64 DateTimeToUnixTime(TDateTime localDateTime) {
  Word y, m, d, h, n, s, ms;
  DecodeDate(localDateTime, y, m, d);
  if (y == 0) throw EConvertError("Invalid argument to date encode");
  DecodeTime(localDateTime, h, n, s, ms);
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = n;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  // With TZ set, tzset only compares it with the zone in use (and takes up a new one, as
  // mktime does); without it the zone file is read once, as localtime_r reads it, and again
  // when TZ has just been removed.
  thread_local bool zoneWasSet = true;
  const bool zoneSet = std::getenv("TZ") != nullptr;
  // POSIX doesn't require localtime_r to notice a changed TZ, so the zone is brought up to date
  // before the offsets are read.
  if (zoneSet || zoneWasSet) tzset();
  zoneWasSet = zoneSet;
  const std::time_t asUtc = static_cast<std::time_t>(DaysFromCivil(y, m, d) * 86400 + h * 3600 + n * 60 + s);
  std::tm local{};
  // The first offset is looked up at the local time taken as UTC, hours away from the real moment,
  // so the second step looks it up again at the corrected one. At a steady UTC+2, 12:00 becomes
  // 10:00 UTC and stays there.
  std::time_t t = asUtc - LocalOffset(asUtc, local);
  t = asUtc - LocalOffset(t, local);
  const long offset = LocalOffset(t, local);
  // A local time skipped when clocks go forward doesn't come back the same and goes to mktime.
  if (local.tm_year == tm.tm_year && local.tm_mon == tm.tm_mon && local.tm_mday == tm.tm_mday &&
      local.tm_hour == tm.tm_hour && local.tm_min == tm.tm_min && local.tm_sec == tm.tm_sec) {
    std::tm around{};
    // An hour repeated when clocks go back passes the comparison above but names two moments; the
    // differing offsets a day either side leave it to mktime.
    if (LocalOffset(t - 86400, around) == offset && LocalOffset(t + 86400, around) == offset)
      return static_cast<Int64>(t);
  }
  return static_cast<Int64>(std::mktime(&tm));
}

Integer UnixTimeToFileDate(Int64 unixTime) {
  try {
    return DateTimeToFileDate(UnixTimeToDateTime(unixTime));
  } catch (const EConvertError&) {
    // A time that can't be converted becomes 0, the same value as a date outside the packed range.
    return 0;
  }
}

Int64 FileDateToUnixTime(Integer fileDate) { return DateTimeToUnixTime(FileDateToDateTime(fileDate)); }
