// Currency arithmetic and conversions. Products and quotients are computed exactly in 128 bits
// and rounded half to even to four decimals, as the platform's FPU does when it stores them.
#include <rtl/Currency.h>

#include <cmath>
#include <cstdlib>
#include <rtl/Exceptions.h>
#include <rtl/Strings.h>
#include "FloatText.h"

namespace {

using Int128 = __int128;

constexpr Int128 kMax = INT64_MAX;
constexpr Int128 kMin = INT64_MIN;

// q = n / d rounded half to even.
Int128 DivRoundEven(Int128 n, Int128 d) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  Int128 q = n / d, r = n % d;
  Int128 twice = (r < 0 ? -r : r) * 2;
  if (twice > d || (twice == d && (q & 1))) q += n < 0 ? -1 : 1;
  return q;
}

std::int64_t Checked(Int128 v) {
  if (v > kMax || v < kMin) throw EOverflow("Floating point overflow");
  return static_cast<std::int64_t>(v);
}

std::int64_t ScaleRoundEven(long double value) {
  if (std::isnan(value)) throw EInvalidOp("Invalid floating point operation");
  long double scaled = std::nearbyint(value * 10000.0L);  // default mode: half to even
  if (!(scaled >= -9223372036854775808.0L && scaled < 9223372036854775808.0L))
    throw EOverflow("Floating point overflow");
  return static_cast<std::int64_t>(scaled);
}

// Exact parse of a number's text into the scaled integer, half to even beyond four decimals.
bool ParseCurrency(std::string_view s, std::int64_t& out) {
  std::string text;
  if (!rtl::detail::NormalizeNumberText(s, text)) return false;
  std::size_t i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  std::string digits;
  int pointPos = -1;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.')
      pointPos = static_cast<int>(digits.size());
    else
      digits += text[i];
  }
  long exp10 = 0;
  if (i < text.size()) {
    // Exponents far beyond the range only matter through their sign.
    std::string e = text.substr(i + 1);
    exp10 = std::strtol(e.c_str(), nullptr, 10);
    if (exp10 > 100000) exp10 = 100000;
    if (exp10 < -100000) exp10 = -100000;
  }
  if (pointPos < 0) pointPos = static_cast<int>(digits.size());
  // Units digits end at pointPos + exp10; we want four more.
  long keep = pointPos + exp10 + 4;  // number of leading digits that form the scaled integer
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    out = 0;
    return true;
  }
  if (keep - static_cast<long>(first) > 19) return false;  // out of range
  const long size = static_cast<long>(digits.size());
  Int128 v = 0;
  for (long k = 0; k < keep; ++k) v = v * 10 + (k < size ? digits[static_cast<std::size_t>(k)] - '0' : 0);
  if (keep >= 0 && keep < size) {
    int firstDropped = digits[static_cast<std::size_t>(keep)] - '0';
    bool restNonZero = digits.find_first_not_of('0', static_cast<std::size_t>(keep) + 1) != std::string::npos;
    if (firstDropped > 5 || (firstDropped == 5 && (restNonZero || (v & 1)))) ++v;
  }
  if (negative) v = -v;
  if (v > kMax || v < kMin) return false;
  out = static_cast<std::int64_t>(v);
  return true;
}

}  // namespace

Currency::Currency(double value) : value_(ScaleRoundEven(value)) {}
Currency::Currency(long double value) : value_(ScaleRoundEven(value)) {}

Currency Currency::operator*(Currency o) const {
  return FromScaled(Checked(DivRoundEven(static_cast<Int128>(value_) * o.value_, 10000)));
}

Currency Currency::operator/(Currency o) const {
  if (o.value_ == 0) throw EZeroDivide("Floating point division by zero");
  return FromScaled(Checked(DivRoundEven(static_cast<Int128>(value_) * 10000, o.value_)));
}

std::string CurrToStr(Currency value) {
  return rtl::detail::FormatDecimal(rtl::detail::CurrencyToDecimal(value.Scaled()), ffGeneral, 19, 0, 19);
}

std::string CurrToStrF(Currency value, TFloatFormat format, int digits) {
  return rtl::detail::FormatDecimal(rtl::detail::CurrencyToDecimal(value.Scaled()), format, 19, digits, 19);
}

std::string FormatCurr(std::string_view format, Currency value) {
  return rtl::detail::FormatDecimalMask(rtl::detail::CurrencyToDecimal(value.Scaled()), format, 19, 19);
}

bool TryStrToCurr(std::string_view s, Currency& value) {
  std::int64_t v;
  if (!ParseCurrency(s, v)) return false;
  value = Currency::FromScaled(v);
  return true;
}

Currency StrToCurr(std::string_view s) {
  Currency c;
  if (!TryStrToCurr(s, c)) throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
  return c;
}

Currency StrToCurrDef(std::string_view s, Currency defaultValue) {
  Currency c;
  return TryStrToCurr(s, c) ? c : defaultValue;
}

Currency FloatToCurr(Extended value) { return Currency(value); }
