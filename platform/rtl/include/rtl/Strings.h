// String routines of the run-time library over Windows-1252 text: case mapping, comparison
// and the one shared case-insensitive collation, searching and editing with the class
// library's 1-based positions, and conversions between numbers and text.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <rtl/Types.h>

// ---- Case and comparison ------------------------------------------------------------------

// 1252 case mapping (letters with accents too).
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
// ASCII-only case mapping: other bytes stay as they are.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// The collation every sorted list, index and search of the system shares. It is fixed (it
// does not follow the environment's locale) and compares in up to three levels:
//   1. base characters: control characters, then punctuation and symbols (ASCII order, then
//      the 1252 symbols in code order), then digits (superscripts count as their digit),
//      then letters a..z; an accented letter counts as its base letter (e-acute as e, a-ring
//      as a; the ligatures ae, oe and sharp s as a, o and s; eth as d), thorn after z.
//      At the first difference the lower base character sorts first; when one string is a
//      prefix of the other at this level, the shorter sorts first.
//   2. accents: at the first position that differs only in accent, the plain letter sorts
//      before its accented forms (in the order acute, grave, circumflex, diaeresis, tilde,
//      ring, cedilla, stroke, caron, ligature, ordinal, superscript).
//   3. case (only for the case-sensitive comparison): lower case before upper case.
// The result is negative, zero or positive.
int AnsiCompareText(std::string_view a, std::string_view b);  // levels 1-2 (case-insensitive)
int AnsiCompareStr(std::string_view a, std::string_view b);   // levels 1-3 (case-sensitive)
bool AnsiSameText(std::string_view a, std::string_view b);    // AnsiCompareText(a, b) == 0
bool AnsiSameStr(std::string_view a, std::string_view b);     // exact byte equality
// Strict-weak-order comparators over the shared collation for std::sort, std::map and the
// like.
struct AnsiTextLess {
  bool operator()(std::string_view a, std::string_view b) const { return AnsiCompareText(a, b) < 0; }
};
struct AnsiStrLess {
  bool operator()(std::string_view a, std::string_view b) const { return AnsiCompareStr(a, b) < 0; }
};

// Ordinal comparison (byte values); CompareText folds only ASCII letters.
int CompareStr(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// ---- Searching and editing (1-based positions) --------------------------------------------

// Position of the first occurrence of sub in s, 1-based; 0 when absent or sub is empty.
std::size_t Pos(std::string_view sub, std::string_view s);
std::size_t Pos(char c, std::string_view s);
std::size_t AnsiPos(std::string_view sub, std::string_view s);
// Up to count characters from the 1-based index; an index below 1 counts as 1, one past the
// end or a count below 1 gives an empty string.
std::string Copy(std::string_view s, long long index, long long count);
// Removes up to count characters from the 1-based index; nothing when index is out of range.
void Delete(std::string& s, long long index, long long count);
// Inserts source before the 1-based index (clamped to 1 .. length + 1).
void Insert(std::string_view source, std::string& s, long long index);
std::string StringOfChar(char c, long long count);

// Removes leading and/or trailing spaces and control characters.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// 'text' with embedded quotes doubled.
std::string QuotedStr(std::string_view s);
std::string AnsiQuotedStr(std::string_view s, char quote);
// Reads a quoted string at src (which must start with quote), undoubling embedded quotes,
// and advances src past the closing quote (or to the end when there is none). Returns an
// empty string, leaving src unchanged, when src does not start with quote.
std::string AnsiExtractQuotedStr(const char*& src, char quote);
// s without its quotes when it is quoted, else s itself.
std::string AnsiDequotedStr(std::string_view s, char quote);

enum TTextLineBreakStyle { tlbsLF, tlbsCRLF };
// Every CR, LF, CR/LF and LF/CR becomes one line break of the given style.
std::string AdjustLineBreaks(std::string_view s, TTextLineBreakStyle style = tlbsCRLF);

using TReplaceFlags = unsigned;
enum : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
// Replaces the first (or with rfReplaceAll every) occurrence of oldPattern; with rfIgnoreCase
// occurrences are found by 1252 case-insensitive matching.
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags = 0);

// Breaks line into lines of at most maxCol characters where possible, at one of breakChars
// (the break character stays on the upper line); text between quotes is never broken and
// existing line breaks start a new count.
std::string WrapText(std::string_view line, std::string_view breakStr = "\r\n",
                     std::string_view breakChars = " -\t", int maxCol = 45);

// ---- Integers ----------------------------------------------------------------------------

std::string IntToStr(int value);
std::string IntToStr(long value);
std::string IntToStr(long long value);
std::string IntToStr(unsigned value);
std::string IntToStr(unsigned long value);
std::string IntToStr(unsigned long long value);
// Upper-case hexadecimal with at least digits digits; negative values show their two's
// complement of the argument's width (32 bits for int, 64 for Int64).
std::string IntToHex(int value, int digits);
std::string IntToHex(Int64 value, int digits);
std::string IntToHex(long long value, int digits);
std::string IntToHex(unsigned value, int digits);
std::string IntToHex(unsigned long long value, int digits);
std::string IntToHex(unsigned long value, int digits);

// Decimal with an optional sign, or hexadecimal after '$' (or "0x"); leading blanks are
// skipped. Failures raise EConvertError "'<s>' is not a valid integer value". A hexadecimal
// number fills the width (so "$FFFFFFFF" is -1 for StrToInt).
int StrToInt(std::string_view s);
int StrToIntDef(std::string_view s, int defaultValue);
bool TryStrToInt(std::string_view s, int& value);
Int64 StrToInt64(std::string_view s);
Int64 StrToInt64Def(std::string_view s, Int64 defaultValue);
bool TryStrToInt64(std::string_view s, Int64& value);

// ---- Floating point ----------------------------------------------------------------------

enum TFloatFormat : int { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// The decimal digits of a value: value = 0.Digits x 10^Exponent. Digits holds up to 19
// significant digits and a terminating NUL (no digits for zero); Exponent is 0x7FFF for
// INF and 0x8000 for NAN.
struct TFloatRec {
  short Exponent;
  bool Negative;
  char Digits[21];
};
// Rounds value half away from zero to at most precision significant digits (1..18) and at
// most decimals digits after the decimal point.
void FloatToDecimal(TFloatRec& result, Extended value, int precision, int decimals);

// Text to number: blanks around, optional sign, digits with DecimalSeparator, optional
// exponent. No thousand separators.
bool TextToFloat(std::string_view s, Extended& value);
bool TryStrToFloat(std::string_view s, Extended& value);
bool TryStrToFloat(std::string_view s, double& value);
// Raise EConvertError "'<s>' is not a valid floating point value".
Extended StrToFloat(std::string_view s);
Extended StrToFloatDef(std::string_view s, Extended defaultValue);

// 15 significant digits, general format: the shortest of fixed and scientific notation.
std::string FloatToStr(Extended value);
// precision: significant digits (1..18; 15 is what a double holds, 18 an Extended);
// digits: decimals for ffFixed, ffNumber and ffCurrency, minimum exponent digits (0..4) for
// ffGeneral and ffExponent. Decimals are rounded half away from zero on the 18-digit decimal
// value. INF, -INF and NAN are spelled so.
std::string FloatToStrF(Extended value, TFloatFormat format, int precision, int digits);
// Formats by a mask of up to three sections (positive;negative;zero) with the placeholders
// '0' and '#', '.', ',', "E+", "E-", "e+", "e-" and quoted literal text. 15 significant
// digits.
std::string FormatFloat(std::string_view format, Extended value);
