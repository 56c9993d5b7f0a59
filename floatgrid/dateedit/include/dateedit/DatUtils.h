// Date functions of the date edits: parts of a date, month lengths, validity of year, month
// and day numbers, and month steps. Dates are the class library's TDateTime (days since
// 30 December 1899); years run from 1 to 9999.
#pragma once
#include <rtl/DateTime.h>
#include <rtl/Types.h>

Word ReturnMonth(TDateTime date);
Word ReturnDay(TDateTime date);
Word ReturnYear(TDateTime date);
// The century of the date's year (19 for 1999, 20 for 2000).
Integer ReturnCentury(TDateTime date);
Integer ReturnCenturyOfYear(Word year);
// Divisible by 4 and either not by 100 or by 400, for any integer year (the run-time library's
// own takes a 16-bit year, which would wrap years below 0 or above 65535).
bool IsLeapYear(Integer year);
// Month 1..12, year 1..9999 and day 1..the month's length. Years above 9999 are refused, so
// that nothing valid here makes EncodeDate raise.
bool IsValidDate(Word year, Word month, Word day);
Word DaysInMonth(TDateTime date);
// The month's length in that year; 0 for a month outside 1..12.
Word DaysInMonthAndYear(Word month, Word year);
TDateTime StartofMonth(TDateTime date);
TDateTime EndofMonth(TDateTime date);
TDateTime EndofYear(TDateTime date);
// The same day a month later (earlier), lowered to the new month's length; EConvertError
// when that leaves the years 1..9999.
TDateTime NextMonth(TDateTime date);
TDateTime PrevMonth(TDateTime date);
