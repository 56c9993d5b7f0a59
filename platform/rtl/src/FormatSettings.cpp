// The locale settings' storage and their English (United States) defaults.
#include <rtl/FormatSettings.h>

// Holds the process-wide formatting settings as plain globals and fills them with United States
// defaults. ResetFormatSettings assigns every one of them, and a static object at the end calls it
// during start-up. Nothing here locks, so a change made while another thread formats needs outside
// synchronisation.
std::string CurrencyString;
unsigned char CurrencyFormat;
unsigned char NegCurrFormat;
unsigned char CurrencyDecimals;
char ThousandSeparator;
char DecimalSeparator;
char DateSeparator;
char TimeSeparator;
std::string ShortDateFormat;
std::string LongDateFormat;
std::string ShortTimeFormat;
std::string LongTimeFormat;
std::string TimeAMString;
std::string TimePMString;
// The name arrays count from zero: January is at 0 here, and Sunday is at 0 in the day arrays.
std::string ShortMonthNames[12];
std::string LongMonthNames[12];
std::string ShortDayNames[7];
std::string LongDayNames[7];
char ListSeparator;
unsigned short TwoDigitYearCenturyWindow;

// Overwrites whatever the program has set, so calling it again restores the defaults. A new
// setting needs its default here as well as its definition above.
void ResetFormatSettings() {
  static const char* const shortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const longMonths[12] = {"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
  static const char* const shortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const longDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  CurrencyString = "$";
  CurrencyFormat = 0;
  NegCurrFormat = 0;
  CurrencyDecimals = 2;
  ThousandSeparator = ',';
  DecimalSeparator = '.';
  DateSeparator = '/';
  TimeSeparator = ':';
  ShortDateFormat = "M/d/yyyy";
  LongDateFormat = "dddd, MMMM dd, yyyy";
  ShortTimeFormat = "h:mm AMPM";
  LongTimeFormat = "h:mm:ss AMPM";
  TimeAMString = "AM";
  TimePMString = "PM";
  for (int i = 0; i < 12; ++i) {
    ShortMonthNames[i] = shortMonths[i];
    LongMonthNames[i] = longMonths[i];
  }
  for (int i = 0; i < 7; ++i) {
    ShortDayNames[i] = shortDays[i];
    LongDayNames[i] = longDays[i];
  }
  ListSeparator = ',';
  TwoDigitYearCenturyWindow = 0;
}

namespace {
// Sets the defaults before any program code runs.
struct DefaultSettings {
  // This object has to stay below the string definitions: objects of one source file are
  // constructed in order of definition, and the reset assigns to those strings.
  DefaultSettings() { ResetFormatSettings(); }
} defaultSettings;
}  // namespace
