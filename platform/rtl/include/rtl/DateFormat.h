// FormatDateTime: a date-time as text by a format of specifiers, with the locale settings.
//
//   c        ShortDateFormat, then " " and LongTimeFormat unless the time is midnight
//   d dd     day without / with a leading zero   ddd dddd  short / long day name
//   ddddd    ShortDateFormat                     dddddd    LongDateFormat
//   m mm     month without / with a leading zero mmm mmmm  short / long month name
//            (m right after an h specifier means minutes)
//   yy yyyy  two-digit / four-digit year
//   h hh     hour (12-hour when an AM/PM specifier follows before the next h)
//   n nn     minute        s ss  second        z zzz  millisecond
//   t tt     ShortTimeFormat / LongTimeFormat
//   am/pm a/p  "am"/"pm", "a"/"p" in the letter case written in the format
//   ampm     TimeAMString / TimePMString
//   /  :     DateSeparator / TimeSeparator
//   '...' "..."  literal text; any other character is copied as it is.
// Letters are case-insensitive; a run of the same specifier counts only characters of the
// same case ("Dd" is two single d's).
#pragma once
#include <rtl/Types.h>
#include <string>

std::string FormatDateTime(const std::string& format, TDateTime dateTime);
// FormatDateTime into `result`; an empty format means "c".
void DateTimeToString(std::string& result, const std::string& format, TDateTime dateTime);
