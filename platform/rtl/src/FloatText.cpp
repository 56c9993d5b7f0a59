// Floating-point text: numbers to digits and back, FloatToStrF, FormatFloat and the
// conversions the Currency type shares with them.
//
// A value becomes 18 correctly rounded significant digits first (what an Extended holds).
// Formatting then rounds those digits half away from zero, first to the requested number of
// significant digits (15 for FloatToStr and FormatFloat: what a double holds) and then to the
// requested decimals, so 1.005 shows as "1.01" with two decimals, as a user reads the value.
#include "FloatText.h"

#include <charconv>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <vector>
#include <rtl/Exceptions.h>
#include <rtl/FormatSettings.h>

namespace rtl::detail {

// Breaks a number into digits and a decimal exponent, read as 0.DIGITS times ten to the exponent:
// 123.45 gives digits "12345" and exponent 3, and 0.05 gives "5" and -1. Finite non-zero results
// have no leading or trailing zeros, which the code below relies on when it counts digits. Zero is
// an empty digit string without a sign, so negative zero never shows a minus.
Decimal ExtendedToDecimal(long double value) {
  Decimal d;
  if (std::isnan(value)) {
    d.kind = Decimal::Nan;
    return d;
  }
  d.negative = std::signbit(value);
  if (std::isinf(value)) {
    d.kind = Decimal::Inf;
    return d;
  }
  if (value == 0) {
    d.negative = false;
    return d;
  }
  // Must also hold the zero byte stored at r.ptr: to_chars doesn't terminate its output, and atoi
  // below needs an end.
  char buf[64];
  // Most values are doubles; their digits come from the much faster double conversion (the
  // same exact number, so the same correctly rounded digits).
  const long double magnitude = std::fabs(value);
  const double asDouble = static_cast<double>(magnitude);
  // Precision 17 counts the digits after the point, so with the leading one there are 18.
  auto r = static_cast<long double>(asDouble) == magnitude
               ? std::to_chars(buf, buf + sizeof buf, asDouble, std::chars_format::scientific, 17)
               : std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 17);
  *r.ptr = 0;
  // "d.ddddddddddddddddde+XX"
  const char* p = buf;
  d.digits += *p++;
  if (*p == '.') ++p;
  while (*p >= '0' && *p <= '9') d.digits += *p++;
  int exp10 = 0;
  if (*p == 'e') exp10 = std::atoi(p + 1);
  // Scientific notation has one digit before the point, while Decimal has none, hence the 1:
  // 1.2345e+02 becomes 0.12345 with exponent 3.
  d.exponent = exp10 + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// The input is the amount times 10000. 12.5 arrives as 125000: six digits less the four decimals
// give exponent 2, and stripping the zeros leaves "125". No floating-point step is involved, so
// the digits are exact.
Decimal CurrencyToDecimal(std::int64_t scaled) {
  Decimal d;
  if (scaled == 0) return d;
  d.negative = scaled < 0;
  // Negating in unsigned arithmetic keeps the lowest 64-bit value valid; its magnitude doesn't fit
  // the signed type.
  std::uint64_t mag = d.negative ? 0ull - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, mag);
  d.digits.assign(buf, r.ptr);
  d.exponent = static_cast<int>(d.digits.size()) - 4;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Keeps the first count digits, rounding half away from zero. Callers that want a number of
// decimals pass exponent + decimals, so count may be zero or negative. With count 0 the first
// digit alone decides: 0.006 at two decimals is "6" with exponent -2, and becomes "1" with
// exponent -1, that is 0.01.
void RoundDigits(Decimal& d, int count) {
  if (d.kind != Decimal::Finite || d.digits.empty()) return;
  // The first dropped place lies before the stored digits and is an implied zero, so the result is
  // zero: 0.0004 at two decimals has count -1.
  if (count < 0) {
    d.digits.clear();
  } else if (static_cast<int>(d.digits.size()) > count) {
    bool up = d.digits[static_cast<std::size_t>(count)] >= '5';
    d.digits.resize(static_cast<std::size_t>(count));
    if (up) {
      int i = count - 1;
      while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') d.digits[static_cast<std::size_t>(i--)] = '0';
      // All kept digits were nines, or none were kept, so the carry adds a new leading digit: 9.99
      // to two digits goes from "99" to "00" to "100" with exponent 2, which is 10 after
      // stripping.
      if (i < 0) {
        d.digits.insert(d.digits.begin(), '1');
        ++d.exponent;
      } else {
        ++d.digits[static_cast<std::size_t>(i)];
      }
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  // Restores the one form of zero. Without clearing the sign, -0.001 at two decimals would show as
  // "-0.00".
  if (d.digits.empty()) {
    d.exponent = 0;
    d.negative = false;
  }
}

namespace {

// Positions outside the stored digits read as '0'. This supplies both the stripped trailing zeros
// and the zeros after the point in small numbers, for which callers pass negative indexes.
char DigitAt(const Decimal& d, int index) {
  return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(index)] : '0';
}

// Expects integer digits only, as the separator goes wherever a multiple of three digits is still
// to come: "1234567" gets one after the 1 and one after the 4. A zero ThousandSeparator turns
// grouping off.
void AppendGrouped(std::string& out, const std::string& digits, bool thousands) {
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[i];
    std::size_t left = n - 1 - i;
    if (thousands && ThousandSeparator && left > 0 && left % 3 == 0) out += ThousandSeparator;
  }
}

// Pads with zeros up to the decimal point, so "12" with exponent 5 gives "12000". Values below one
// still show a single "0".
std::string IntegerDigits(const Decimal& d) {
  if (d.exponent <= 0) return "0";
  std::string s;
  for (int i = 0; i < d.exponent; ++i) s += DigitAt(d, i);
  return s;
}

// Integer part (grouped or not) and exactly decimals decimals.
std::string FixedText(const Decimal& d, int decimals, bool thousands) {
  std::string out;
  AppendGrouped(out, IntegerDigits(d), thousands);
  if (decimals > 0) {
    out += DecimalSeparator;
    for (int k = 0; k < decimals; ++k) out += DigitAt(d, d.exponent + k);
  }
  return out;
}

// minDigits pads with zeros but never cuts: 4 with two digits gives "04", while 123 stays whole.
// The plus flag affects only exponents of zero or more; a minus is always written.
void AppendExponent(std::string& out, char e, int exponent, int minDigits, bool plus) {
  out += e;
  if (exponent < 0)
    out += '-';
  else if (plus)
    out += '+';
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, exponent < 0 ? -exponent : exponent);
  for (int n = static_cast<int>(r.ptr - buf); n < minDigits; ++n) out += '0';
  out.append(buf, r.ptr);
}

// Writes exactly mantissaDigits digits, padded with zeros, and leaves the number's sign to the
// caller.
std::string ScientificText(const Decimal& d, int mantissaDigits, int expDigits, bool plus) {
  std::string out;
  out += DigitAt(d, 0);
  if (mantissaDigits > 1) {
    out += DecimalSeparator;
    for (int k = 1; k < mantissaDigits; ++k) out += DigitAt(d, k);
  }
  // The point now stands after the first digit, so the exponent is one less than the stored one.
  // Zero is handled apart, or it would show an exponent of -1.
  AppendExponent(out, 'E', d.IsZero() ? 0 : d.exponent - 1, expDigits, plus);
  return out;
}

// n is the text of the magnitude without a sign; the sign or brackets come from the chosen
// pattern. Settings outside the listed cases use the same pattern as 0.
std::string PlaceCurrency(const std::string& n, bool negative) {
  const std::string& c = CurrencyString;
  if (!negative) {
    switch (CurrencyFormat) {
      case 1: return n + c;
      case 2: return c + " " + n;
      case 3: return n + " " + c;
      default: return c + n;
    }
  }
  switch (NegCurrFormat) {
    case 1: return "-" + c + n;
    case 2: return c + "-" + n;
    case 3: return c + n + "-";
    case 4: return "(" + n + c + ")";
    case 5: return "-" + n + c;
    case 6: return n + "-" + c;
    case 7: return n + c + "-";
    case 8: return "-" + n + " " + c;
    case 9: return "-" + c + " " + n;
    case 10: return n + " " + c + "-";
    case 11: return c + " " + n + "-";
    case 12: return c + " -" + n;
    case 13: return n + "- " + c;
    case 14: return "(" + c + " " + n + ")";
    case 15: return "(" + n + " " + c + ")";
    default: return "(" + c + n + ")";
  }
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// Takes d by value because it rounds its own copy, first to precision significant digits and then,
// for the fixed formats, to the decimals asked for. Formats build the text of the magnitude and
// the last line adds the minus, except for currency, which places its own sign.
std::string FormatDecimal(Decimal d, TFloatFormat format, int precision, int digits, int maxPrecision) {
  if (d.kind == Decimal::Nan) return "NAN";
  if (d.kind == Decimal::Inf) return d.negative ? "-INF" : "INF";
  precision = Clamp(precision, 1, maxPrecision);
  RoundDigits(d, precision);
  std::string out;
  switch (format) {
    case ffExponent:
      out = ScientificText(d, precision, Clamp(digits, 0, 4), true);
      break;
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      // The integer part has more digits than the precision can vouch for, so scientific text is
      // used instead: 1234567 at precision 4 gives "1.235E6". For ffCurrency this also means no
      // currency string and a plain minus.
      if (d.exponent > precision) return FormatDecimal(d, ffGeneral, precision, 0, maxPrecision);
      digits = Clamp(digits, 0, 18);
      RoundDigits(d, d.exponent + digits);
      out = FixedText(d, digits, format != ffFixed);
      // Returns at once, since falling through would add a second minus.
      if (format == ffCurrency) return PlaceCurrency(out, d.negative);
      break;
    }
    default:  // ffGeneral
      if (d.IsZero()) return "0";
      // Small values stay in plain notation down to 0.0001, whose exponent is -3; 0.00001 becomes
      // "1E-5".
      if (d.exponent > precision || d.exponent < -3) {
        out = ScientificText(d, static_cast<int>(d.digits.size()), Clamp(digits, 0, 4), false);
      } else {
        // Only the digits that exist are shown: 1.5 has two digits and exponent 1, so one decimal.
        // For 1200 the difference is negative and no point appears.
        int decimals = static_cast<int>(d.digits.size()) - d.exponent;
        out = FixedText(d, decimals > 0 ? decimals : 0, false);
      }
      break;
  }
  return d.negative ? "-" + out : out;
}

namespace {

// One section of a FormatFloat mask, analysed.
struct MaskSection {
  // A view into the caller's mask, which must outlive this struct.
  std::string_view text;
  int intPlaceholders = 0;   // '0' and '#' before the decimal point
  int minIntDigits = 0;      // placeholders from the first '0' before the point
  int decPlaceholders = 0;   // '0' and '#' after the point
  int minDecimals = 0;       // up to the last '0' after the point
  bool thousands = false;
  bool scientific = false;
};

// s[i] must be the opening quote. Returns the index after the matching quote of the same kind; an
// unclosed quote reaches to the end of the text.
std::size_t SkipQuoted(std::string_view s, std::size_t i) {
  char q = s[i];
  std::size_t j = s.find(q, i + 1);
  return j == std::string_view::npos ? s.size() : j + 1;
}

// Splits at semicolons outside quotes. The result has at least one entry, and empty sections are
// kept so that positions hold their meaning: "0.00;;zero" gives three entries with an empty second
// one.
std::vector<std::string_view> SplitSections(std::string_view mask) {
  std::vector<std::string_view> out;
  std::size_t start = 0, i = 0;
  while (i < mask.size()) {
    char c = mask[i];
    if (c == '\'' || c == '"') {
      i = SkipQuoted(mask, i);
    } else if (c == ';') {
      out.push_back(mask.substr(start, i - start));
      start = ++i;
    } else {
      ++i;
    }
  }
  out.push_back(mask.substr(start));
  return out;
}

// The sign is required, so the E in a mask such as "0 EUR" remains literal text.
bool IsExponentAt(std::string_view s, std::size_t i) {
  return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

// Counts what EmitSection needs before any digit is written. For "#,##0.0#" it finds 4 integer
// placeholders, of which 1 is the minimum, 2 decimal placeholders with a minimum of 1, and
// grouping.
MaskSection Analyse(std::string_view text) {
  MaskSection m;
  m.text = text;
  bool afterPoint = false;
  int firstZero = -1;
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '\'' || c == '"') {
      i = SkipQuoted(text, i);
      continue;
    }
    if (IsExponentAt(text, i)) {
      m.scientific = true;
      // Zeros after the exponent sign set the exponent's width and must not count as decimals.
      break;
    }
    if (c == '0' || c == '#') {
      if (afterPoint) {
        ++m.decPlaceholders;
        if (c == '0') m.minDecimals = m.decPlaceholders;
      } else {
        if (c == '0' && firstZero < 0) firstZero = m.intPlaceholders;
        ++m.intPlaceholders;
      }
    } else if (c == '.') {
      afterPoint = true;
    } else if (c == ',') {
      m.thousands = true;
    }
    ++i;
  }
  m.minIntDigits = firstZero < 0 ? 0 : m.intPlaceholders - firstZero;
  return m;
}

// Writes the magnitude of d into one section; the sign is the caller's business. d must already be
// rounded to what the section can show, because the digits are only distributed here. First the
// digit strings are built, then the mask is walked a second time to place them among the literals.
std::string EmitSection(const MaskSection& m, const Decimal& d) {
  // The digit strings the placeholders show.
  std::string intDigits, decDigits;
  int shownExponent = 0;
  if (m.scientific) {
    for (int k = 0; k < m.intPlaceholders; ++k) intDigits += DigitAt(d, k);
    for (int k = m.intPlaceholders; k < static_cast<int>(d.digits.size()); ++k) decDigits += DigitAt(d, k);
    // The mantissa takes as many integer digits as there are placeholders. With "0.00E+00", 12345
    // is rounded to "123" with exponent 5, so the exponent shown is 4 and the text is "1.23E+04".
    shownExponent = d.IsZero() ? 0 : d.exponent - m.intPlaceholders;
  } else {
    for (int k = 0; k < d.exponent; ++k) intDigits += DigitAt(d, k);
    // Starts below zero for small values, which yields the zeros after the point: 0.05 has
    // exponent -1 and gives "05".
    for (int k = d.exponent; k < static_cast<int>(d.digits.size()); ++k) decDigits += DigitAt(d, k);
  }
  while (static_cast<int>(intDigits.size()) < m.minIntDigits) intDigits.insert(intDigits.begin(), '0');
  while (!m.scientific && !intDigits.empty() && static_cast<int>(intDigits.size()) > m.minIntDigits && intDigits[0] == '0')
    intDigits.erase(intDigits.begin());
  while (!decDigits.empty() && decDigits.back() == '0') decDigits.pop_back();
  while (static_cast<int>(decDigits.size()) < m.minDecimals) decDigits += '0';

  const int intLen = static_cast<int>(intDigits.size());
  // Digits beyond the placeholders if positive, placeholders without a digit if negative. 1234567
  // in "#,##0" has 7 digits for 4 placeholders, so 3 are in excess.
  const int excess = intLen - m.intPlaceholders;
  const bool group = m.thousands && !m.scientific;
  std::string out;
  int intPlaceholder = 0, decPlaceholder = 0;
  bool afterPoint = false, intDone = false;
  auto emitInt = [&](int from, int to) {
    for (int p = from; p < to; ++p) {
      out += intDigits[static_cast<std::size_t>(p)];
      int left = intLen - 1 - p;
      if (group && ThousandSeparator && left > 0 && left % 3 == 0) out += ThousandSeparator;
    }
  };
  auto finishInt = [&]() {
    // A mask such as ".00" has no integer placeholder, yet 12.5 must show as "12.50", so the whole
    // integer part goes out just before the point, the exponent or the end of the section.
    if (!intDone && m.intPlaceholders == 0) emitInt(0, intLen);
    intDone = true;
  };
  std::string_view t = m.text;
  for (std::size_t i = 0; i < t.size();) {
    char c = t[i];
    if (c == '\'' || c == '"') {
      std::size_t close = t.find(c, i + 1);
      out.append(close == std::string_view::npos ? t.substr(i + 1) : t.substr(i + 1, close - i - 1));
      std::size_t end = close == std::string_view::npos ? t.size() : close + 1;
      i = end;
      continue;
    }
    if (IsExponentAt(t, i)) {
      finishInt();
      if (!afterPoint) afterPoint = true;
      out.push_back(c);
      bool plus = t[i + 1] == '+';
      i += 2;
      int expDigits = 0;
      while (i < t.size() && t[i] == '0' && expDigits < 4) {
        ++expDigits;
        ++i;
      }
      std::string e;
      AppendExponent(e, 'E', shownExponent, expDigits, plus);
      // Appends from position 1, dropping the 'E', because the mask's own letter was already
      // written in its own case.
      out.append(e, 1);
      // Placeholders after the exponent show nothing.
      while (i < t.size() && (t[i] == '0' || t[i] == '#')) ++i;
      continue;
    }
    if (c == '0' || c == '#') {
      if (!afterPoint) {
        int own = intPlaceholder + excess;  // index in intDigits this placeholder shows
        // The first placeholder also carries the excess digits, so a short mask never cuts the
        // integer part.
        if (intPlaceholder == 0 && excess > 0) emitInt(0, excess);
        // A negative index is a '#' with no digit to show; minIntDigits has already padded enough
        // for every placeholder from the first '0' on.
        if (own >= 0) emitInt(own, own + 1);
        ++intPlaceholder;
        if (intPlaceholder == m.intPlaceholders) intDone = true;
      } else {
        if (decPlaceholder < static_cast<int>(decDigits.size())) out += decDigits[static_cast<std::size_t>(decPlaceholder)];
        ++decPlaceholder;
      }
    } else if (c == '.' && !afterPoint) {
      finishInt();
      afterPoint = true;
      // The point depends on the digits, not the mask: 3 in "0.##" shows as "3".
      if (!decDigits.empty()) out += DecimalSeparator;
    } else if (c == ',') {
      // marks thousand grouping
    } else {
      out += c;
    }
    ++i;
  }
  finishInt();
  return out;
}

}  // namespace

// Sections are for positive, negative and zero values, in that order. Infinities, NaN and an empty
// mask use the general format.
std::string FormatDecimalMask(const Decimal& value, std::string_view mask, int precision, int maxPrecision) {
  if (value.kind != Decimal::Finite || mask.empty()) return FormatDecimal(value, ffGeneral, precision, 0, maxPrecision);
  std::vector<std::string_view> sections = SplitSections(mask);
  // A missing or empty section falls back to the first one.
  auto pick = [&](int index) -> int {
    return index < static_cast<int>(sections.size()) && !sections[static_cast<std::size_t>(index)].empty() ? index : 0;
  };
  int index = value.IsZero() ? pick(2) : value.negative ? pick(1) : 0;
  Decimal d = value;
  RoundDigits(d, precision);
  // A second pass is needed only when rounding gives zero and another section applies. In
  // "0.00;(0.00);zero", -0.001 starts in the negative section, rounds to zero and comes out as
  // "zero".
  for (int attempt = 0; attempt < 2; ++attempt) {
    MaskSection m = Analyse(sections[static_cast<std::size_t>(index)]);
    Decimal r = d;
    if (m.scientific) {
      int mantissa = m.intPlaceholders + m.decPlaceholders;
      // At least one digit is kept, or a mask without placeholders would turn the value into zero.
      RoundDigits(r, mantissa < 1 ? 1 : mantissa);
    } else {
      // With more than 18 integer digits the mask is dropped for the general format: 1E18 in
      // "0.00" shows as "1E18".
      if (r.exponent > 18) return FormatDecimal(value, ffGeneral, precision, 0, maxPrecision);
      RoundDigits(r, r.exponent + m.decPlaceholders);
    }
    if (r.IsZero() && !value.IsZero() && attempt == 0) {
      // Rounded away to zero: the zero section applies, and no sign shows.
      int zeroIndex = pick(2);
      if (zeroIndex != index) {
        index = zeroIndex;
        continue;
      }
    }
    std::string out = EmitSection(m, r);
    // A section of its own for negative values supplies its own sign, such as brackets, so the
    // minus is added only when the first section is used: -5 gives "-5" in "0" but "(5)" in
    // "0;(0)".
    bool minus = value.negative && index == 0 && !r.IsZero();
    return minus ? "-" + out : out;
  }
  return EmitSection(Analyse(sections[static_cast<std::size_t>(index)]), Decimal{});
}

// Checks the syntax and rewrites the number with '.' as the decimal point, ready for strtold_l.
// Blanks and control characters around the number are skipped. On false, out may hold part of the
// text and must not be used.
bool NormalizeNumberText(std::string_view s, std::string& out) {
  out.clear();
  std::size_t i = 0, n = s.size();
  while (i < n && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  if (i < n && (s[i] == '+' || s[i] == '-')) out += s[i++];
  int digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') {
    out += s[i++];
    ++digits;
  }
  if (i < n && s[i] == DecimalSeparator) {
    out += '.';
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      out += s[i++];
      ++digits;
    }
  }
  // One digit on either side of the point is enough: ".5" and "5." pass, a lone separator or sign
  // fails.
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    out += 'e';
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) out += s[i++];
    int expDigits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      out += s[i++];
      ++expDigits;
    }
    if (expDigits == 0) return false;
  }
  while (i < n && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  // Anything left over, such as the letters in "12abc", makes the whole text invalid.
  return i == n;
}

}  // namespace rtl::detail

using namespace rtl::detail;

namespace {

// The normalized text has '.' whatever the process locale says, so parsing must use the C locale.
// It is created once on first use and kept for the life of the process.
locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

[[noreturn]] void InvalidFloat(std::string_view s) {
  throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
}

}  // namespace

// Fills the record from the rounded digits. Infinity and NaN are told by special exponents, with
// Digits left zeroed.
void FloatToDecimal(TFloatRec& result, Extended value, int precision, int decimals) {
  Decimal d = ExtendedToDecimal(value);
  std::memset(&result, 0, sizeof result);
  result.Negative = d.negative;
  if (d.kind == Decimal::Inf) {
    result.Exponent = 0x7FFF;
    return;
  }
  if (d.kind == Decimal::Nan) {
    result.Exponent = static_cast<short>(0x8000);
    return;
  }
  // The upper limit also bounds the memcpy below to 18 bytes.
  RoundDigits(d, precision < 1 ? 1 : precision > 18 ? 18 : precision);
  RoundDigits(d, d.exponent + decimals);
  // Read again because rounding to zero drops the sign.
  result.Negative = d.negative;
  result.Exponent = static_cast<short>(d.exponent);
  std::memcpy(result.Digits, d.digits.data(), d.digits.size());
}

bool TextToFloat(std::string_view s, Extended& value) {
  std::string text;
  if (!NormalizeNumberText(s, text)) return false;
  // strtold_l sets errno only on an error and never clears it, so an old ERANGE would otherwise be
  // taken for this call's.
  errno = 0;
  long double v = strtold_l(text.c_str(), nullptr, CLocale());
  // ERANGE also reports underflow; only overflow is refused, and tiny values are accepted as the
  // nearest result. value is written only on success.
  if (errno == ERANGE && std::isinf(v)) return false;
  value = v;
  return true;
}

bool TryStrToFloat(std::string_view s, Extended& value) { return TextToFloat(s, value); }

bool TryStrToFloat(std::string_view s, double& value) {
  Extended v;
  // A number may fit an Extended and still overflow a double, so infinity is tested after the
  // narrowing.
  if (!TextToFloat(s, v) || std::isinf(static_cast<double>(v))) return false;
  value = static_cast<double>(v);
  return true;
}

Extended StrToFloat(std::string_view s) {
  Extended v;
  if (!TextToFloat(s, v)) InvalidFloat(s);
  return v;
}

// The default also covers numbers too large for an Extended, not just malformed text.
Extended StrToFloatDef(std::string_view s, Extended defaultValue) {
  Extended v;
  return TextToFloat(s, v) ? v : defaultValue;
}

// At 15 digits binary noise disappears: the double sum of 0.1 and 0.2 shows as "0.3". From 1E15
// on, scientific text is used.
std::string FloatToStr(Extended value) { return FormatDecimal(ExtendedToDecimal(value), ffGeneral, 15, 0, 18); }

std::string FloatToStrF(Extended value, TFloatFormat format, int precision, int digits) {
  return FormatDecimal(ExtendedToDecimal(value), format, precision, digits, 18);
}

std::string FormatFloat(std::string_view format, Extended value) {
  return FormatDecimalMask(ExtendedToDecimal(value), format, 15, 18);
}
