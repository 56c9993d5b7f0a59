// The Pennaby program's conversion of a typed amount.
#include <pennaby/PennabyCore.h>
#include <pennaby/AmountWords.h>

#include <rtl/Currency.h>
#include <rtl/Format.h>
#include <rtl/Strings.h>

#include <cmath>

// Turns typed text into a checked amount with its currency text and words. ConvertAmountText
// parses, rounds through RoundToReal48, then checks the range, so the limit applies to the rounded
// value. Zero and non-finite values pass through the rounding unchanged.
double RoundToReal48(double v) {
  if (v == 0 || !std::isfinite(v)) return v;
  int e;
  double m = std::frexp(v, &e);               // 0.5 <= |m| < 1
  double scaled = std::nearbyint(std::ldexp(m, 40));  // 40 significant bits, halves to even
  return std::ldexp(scaled, e - 40);
}

TPennabyConversion ConvertAmountText(const std::string& text) {
  TPennabyConversion r;
  Extended value;
  if (!TryStrToFloat(text, value)) {
    r.Result = TPennabyConversion::Invalid;
    r.Message = "Invalid amount";
    return r;
  }
  double amount = RoundToReal48(double(value));
  // The limit lies below 2147483647, the most dollars AmountInWords can spell.
  if (amount > 1.7E9 || amount < -1.7E9) {
    r.Result = TPennabyConversion::TooLarge;
    r.Message = "The amount is too large to convert (the largest is 1,700,000,000)";
    return r;
  }
  r.Result = TPennabyConversion::Converted;
  r.Numbers = Format("%m", {amount});
  r.Words = AmountInWords(Currency(amount));
  return r;
}
