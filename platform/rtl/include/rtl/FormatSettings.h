// The locale settings that Format, FormatFloat, FormatDateTime and the conversions read.
// They start as English (United States); LoadLocaleSettings replaces them from a locale of the
// environment (for example "de_DE") when a program asks for it.
#pragma once
#include <string>

extern std::string CurrencyString;   // "$"
extern unsigned char CurrencyFormat; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
extern unsigned char NegCurrFormat;  // 0..15 as the platform numbers them
extern unsigned char CurrencyDecimals;
extern char ThousandSeparator;
extern char DecimalSeparator;
extern char DateSeparator;
extern char TimeSeparator;
extern std::string ShortDateFormat;  // "M/d/yyyy"
extern std::string LongDateFormat;   // "dddd, MMMM dd, yyyy"
extern std::string ShortTimeFormat;  // "h:mm AMPM"
extern std::string LongTimeFormat;   // "h:mm:ss AMPM"
extern std::string TimeAMString;     // "AM"
extern std::string TimePMString;     // "PM"
extern std::string ShortMonthNames[12];
extern std::string LongMonthNames[12];
extern std::string ShortDayNames[7];  // Sunday first
extern std::string LongDayNames[7];
extern char ListSeparator;            // ','
extern unsigned short TwoDigitYearCenturyWindow;

// Restores the English (United States) defaults.
void ResetFormatSettings();
// Loads the settings of a locale such as "de_DE" or "en_US"; an empty name takes the
// environment's (LC_ALL, LC_TIME, LANG). Returns false, leaving the settings as they were,
// when the locale is unknown.
bool LoadLocaleSettings(const std::string& localeName = {});
