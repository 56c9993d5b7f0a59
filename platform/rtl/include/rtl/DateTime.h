// Dates and times as the class library keeps them: a TDateTime counts days since
// 30 December 1899 (proleptic Gregorian calendar, years 1 to 9999) and its fraction is the
// time of day. For days before 1899-12-30 the value is negative: its integer part (truncated
// towards zero) is still the day and the absolute value of its fraction the time, so
// -1.25 is 29 December 1899, 06:00.
//
// Conversions between text and dates read the locale settings of rtl/FormatSettings.h.
#pragma once
#include <rtl/Types.h>
#include <string>

constexpr int HoursPerDay = 24;
constexpr int MinsPerDay = HoursPerDay * 60;
constexpr int SecsPerDay = MinsPerDay * 60;
constexpr int MSecsPerDay = SecsPerDay * 1000;
// Days between 1 January 0001 (day 1 of a time stamp) and 30 December 1899.
constexpr int DateDelta = 693594;
// Days between 30 December 1899 and 1 January 1970.
constexpr int UnixDateDelta = 25569;

// A date-time split into whole milliseconds of the day and a day number counted from
// 1 January 0001 (= 1).
struct TTimeStamp {
  Integer Time;
  Integer Date;
};

// Month lengths: MonthDays[IsLeapYear(y)][month - 1].
extern const Word MonthDays[2][12];

bool IsLeapYear(Word year);
// Days of the month in the year; 0 for a month outside 1..12.
Word DaysInAMonth(Word year, Word month);

TDateTime EncodeDate(Word year, Word month, Word day);  // EConvertError when invalid
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
// Splits the date part; a value outside years 1..9999 gives zeros.
void DecodeDate(TDateTime date, Word& year, Word& month, Word& day);
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);  // EConvertError when invalid
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time);
void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec);
// Joins a date and a time of day so that the rule for negative values holds.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime date);

TTimeStamp DateTimeToTimeStamp(TDateTime dateTime);
TDateTime TimeStampToDateTime(const TTimeStamp& timeStamp);

// The current local date and time, read from the replaceable clock (rtl/Clock.h).
TDateTime Now();
TDateTime Date();
TDateTime Time();

// The same day of the month `months` months later (or earlier); the day is lowered to the
// length of the target month when needed. The time of day is kept.
TDateTime IncMonth(TDateTime date, int months = 1);
// Replaces the date part (or the time part) of `target`, keeping the other part.
void ReplaceDate(TDateTime& target, TDateTime newDate);
void ReplaceTime(TDateTime& target, TDateTime newTime);

// Text conversions with the locale settings: the short date format ("ddddd"), the long time
// format ("tt") and both ("c").
std::string DateTimeToStr(TDateTime dateTime);
std::string DateToStr(TDateTime date);
std::string TimeToStr(TDateTime time);
// Reads a date in the order of ShortDateFormat with DateSeparator between the numbers. Two
// numbers are month and day of the current year; a year of one or two digits is placed in a
// century by TwoDigitYearCenturyWindow. Raise EConvertError "'%s' is not a valid date".
TDateTime StrToDate(const std::string& s);
// Reads h[:n[:s[.z]]] with TimeSeparator, the decimal separator before milliseconds, and an
// optional AM/PM marker (TimeAMString/TimePMString or "AM"/"PM", before or after).
TDateTime StrToTime(const std::string& s);
// A date optionally followed by a time, or a time alone.
TDateTime StrToDateTime(const std::string& s);
bool TryStrToDate(const std::string& s, TDateTime& value);
bool TryStrToTime(const std::string& s, TDateTime& value);
bool TryStrToDateTime(const std::string& s, TDateTime& value);

// Packed DOS date and time (date in the high 16 bits: year-1980 << 9 | month << 5 | day;
// time in the low 16 bits: hour << 11 | minute << 5 | second / 2), local time.
// DateTimeToFileDate gives 0 for a date outside 1980..2107.
Integer DateTimeToFileDate(TDateTime dateTime);
// EConvertError for a value whose fields do not form a valid date and time.
TDateTime FileDateToDateTime(Integer fileDate);

// File system times (seconds since 1970-01-01 UTC) as local date-times and back, with the
// time zone rules of the machine (TZ).
TDateTime UnixTimeToDateTime(Int64 unixTime);
Int64 DateTimeToUnixTime(TDateTime localDateTime);
// A file system time as a packed DOS date and time of local time (0 when out of range).
Integer UnixTimeToFileDate(Int64 unixTime);
Int64 FileDateToUnixTime(Integer fileDate);
