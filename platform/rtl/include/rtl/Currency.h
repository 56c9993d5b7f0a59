// Currency: a fixed-point amount held as a 64-bit integer scaled by 10000, so four decimals
// are exact (range +-922337203685477.5807).
//
// Rounding: every conversion that must drop decimals (from a floating value, from text with
// more than four decimals, the results of multiplication and division) rounds half to even,
// as the platform's floating-point unit does when it stores the scaled value. Formatting to
// fewer than four decimals (CurrToStrF) rounds half away from zero, as the float formatting
// does.
#pragma once
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <rtl/Types.h>

enum TFloatFormat : int;

class Currency {
public:
  constexpr Currency() = default;
  constexpr Currency(int value) : value_(static_cast<std::int64_t>(value) * 10000) {}
  // Whole amounts up to +-922337203685477.
  constexpr Currency(long value) : value_(static_cast<std::int64_t>(value) * 10000) {}
  constexpr Currency(long long value) : value_(static_cast<std::int64_t>(value) * 10000) {}
  Currency(double value);  // half to even; EOverflow when out of range
  Currency(long double value);

  static constexpr Currency FromScaled(std::int64_t scaled) {
    Currency c;
    c.value_ = scaled;
    return c;
  }
  constexpr std::int64_t Scaled() const { return value_; }
  double ToDouble() const { return static_cast<double>(value_) / 10000.0; }
  long double ToExtended() const { return static_cast<long double>(value_) / 10000.0L; }
  explicit operator double() const { return ToDouble(); }

  constexpr Currency operator-() const { return FromScaled(-value_); }
  constexpr Currency operator+(Currency o) const { return FromScaled(value_ + o.value_); }
  constexpr Currency operator-(Currency o) const { return FromScaled(value_ - o.value_); }
  Currency operator*(Currency o) const;  // rounded half to even
  Currency operator/(Currency o) const;  // rounded half to even; EZeroDivide
  Currency& operator+=(Currency o) { value_ += o.value_; return *this; }
  Currency& operator-=(Currency o) { value_ -= o.value_; return *this; }
  Currency& operator*=(Currency o) { return *this = *this * o; }
  Currency& operator/=(Currency o) { return *this = *this / o; }

  constexpr bool operator==(const Currency&) const = default;
  constexpr auto operator<=>(const Currency&) const = default;

private:
  std::int64_t value_ = 0;
};

// The shortest text: up to four decimals without trailing zeros, no thousand separators.
std::string CurrToStr(Currency value);
// As FloatToStrF with ffGeneral, ffFixed, ffNumber or ffCurrency (digits = decimals) and
// ffExponent; exact to 19 digits.
std::string CurrToStrF(Currency value, TFloatFormat format, int digits);
// As FormatFloat, with the exact amount.
std::string FormatCurr(std::string_view format, Currency value);
// As StrToFloat, parsed exactly (no binary rounding); raises EConvertError
// "'<s>' is not a valid floating point value", or for amounts out of range.
Currency StrToCurr(std::string_view s);
Currency StrToCurrDef(std::string_view s, Currency defaultValue);
bool TryStrToCurr(std::string_view s, Currency& value);
Currency FloatToCurr(Extended value);
