// Date functions of the date edits.
#include <dateedit/DatUtils.h>

namespace {
// Month lengths of a common year, January first.
constexpr Word kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
}  // namespace

// Splits dates into parts, finds period boundaries and steps by whole months. DaysInMonthAndYear
// holds the length rule on which validation, month ends and stepping all rely.
Word ReturnMonth(TDateTime date) {
  Word y, m, d;
  DecodeDate(date, y, m, d);
  return m;
}

Word ReturnDay(TDateTime date) {
  Word y, m, d;
  DecodeDate(date, y, m, d);
  return d;
}

Word ReturnYear(TDateTime date) {
  Word y, m, d;
  DecodeDate(date, y, m, d);
  return y;
}

Integer ReturnCentury(TDateTime date) { return ReturnCenturyOfYear(ReturnYear(date)); }

Integer ReturnCenturyOfYear(Word year) { return Integer(year / 100); }

bool IsLeapYear(Integer year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// A month outside 1 to 12 gives 0 days instead of reading past the table.
Word DaysInMonthAndYear(Word month, Word year) {
  if (month < 1 || month > 12) return 0;
  Word days = kMonthDays[month - 1];
  if (month == 2 && IsLeapYear(year)) ++days;
  return days;
}

// The month is checked before its length is looked up. 29 February passes for 2024 but not for
// 2023, which has 28 days.
bool IsValidDate(Word year, Word month, Word day) {
  if (month < 1 || month > 12 || year < 1 || year > 9999 || day < 1) return false;
  return day <= DaysInMonthAndYear(month, year);
}

Word DaysInMonth(TDateTime date) {
  Word y, m, d;
  DecodeDate(date, y, m, d);
  return DaysInMonthAndYear(m, y);
}

TDateTime StartofMonth(TDateTime date) {
  Word y, m, d;
  DecodeDate(date, y, m, d);
  return EncodeDate(y, m, 1);
}

TDateTime EndofMonth(TDateTime date) {
  Word y, m, d;
  DecodeDate(date, y, m, d);
  return EncodeDate(y, m, DaysInMonthAndYear(m, y));
}

TDateTime EndofYear(TDateTime date) { return EncodeDate(ReturnYear(date), 12, 31); }

namespace {
// Wraps by one year at most, so step must be 1 or -1: December plus 1 becomes January of the next
// year.
TDateTime StepMonth(TDateTime date, int step) {
  Word y, m, d;
  DecodeDate(date, y, m, d);
  int year = y, month = m + step;
  if (month > 12) {
    month = 1;
    ++year;
  } else if (month < 1) {
    month = 12;
    --year;
  }
  // Out of 1..9999 the encoding below raises the conversion error.
  Word wy = Word(year < 0 ? 0 : (year > 65535 ? 65535 : year));
  // The length is that of the target month, so 31 January 2024 steps to 29 February, and stepping
  // back from there gives 29 January, not the 31st.
  Word len = DaysInMonthAndYear(Word(month), wy);
  if (d > len) d = len;
  return EncodeDate(wy, Word(month), d);
}
}  // namespace

TDateTime NextMonth(TDateTime date) { return StepMonth(date, 1); }
TDateTime PrevMonth(TDateTime date) { return StepMonth(date, -1); }
