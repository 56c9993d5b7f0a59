// Private to the text routines: a number as decimal digits, and the formatting that FloatToStrF,
// FormatFloat, Format and the Currency conversions share.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <rtl/Strings.h>

namespace rtl::detail {

// value = 0.digits x 10^exponent; digits has no leading zeros and is empty for zero.
struct Decimal {
  enum Kind { Finite, Inf, Nan };
  std::string digits;
  int exponent = 0;
  bool negative = false;
  Kind kind = Finite;
  bool IsZero() const { return kind == Finite && digits.empty(); }
};

// The 18 significant digits of an Extended, correctly rounded.
Decimal ExtendedToDecimal(long double value);
// The exact digits of a Currency's scaled integer.
Decimal CurrencyToDecimal(std::int64_t scaled);
// Keeps at most count significant digits, rounding half away from zero, and drops trailing
// zeros; a count below 0 gives zero, 0 rounds to 1 unit of the next higher place or to zero.
void RoundDigits(Decimal& d, int count);
// FloatToStrF on digits; maxPrecision is 18 for floating values and 19 for Currency.
std::string FormatDecimal(Decimal d, TFloatFormat format, int precision, int digits, int maxPrecision);
// FormatFloat on digits, with the given significant-digit precision.
std::string FormatDecimalMask(const Decimal& d, std::string_view mask, int precision, int maxPrecision);
// Strict syntax check and conversion of a number's text: blanks around, sign, digits with
// DecimalSeparator, exponent. Returns false on bad syntax; normalized receives the number
// with '.' as decimal point.
bool NormalizeNumberText(std::string_view s, std::string& normalized);

}  // namespace rtl::detail
