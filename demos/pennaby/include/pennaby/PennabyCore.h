// What the Pennaby program does with a typed amount: converts it, shows it as currency and
// spells it out.
#pragma once
#include <string>

struct TPennabyConversion {
  enum Outcome { Converted, Invalid, TooLarge } Result = Invalid;
  std::string Numbers;  // the amount through the currency format ("%m")
  std::string Words;    // AmountInWords of the amount
  std::string Message;  // for Invalid and TooLarge: what the user is told
};

// Converts the text as the amount box does: StrToFloat, kept with the 40-bit mantissa of the
// six-byte real the amount was held in; amounts above 1.7E9 are refused.
TPennabyConversion ConvertAmountText(const std::string& text);
// The six-byte real nearest to v (40 significant bits, halves to even).
double RoundToReal48(double v);
