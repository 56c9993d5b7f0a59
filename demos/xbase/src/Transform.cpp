// Picture clauses (Transform and its three kinds) and amounts in words (NumWord).
#include <xbase/BriskoFn32.h>

#include <rtl/Exceptions.h>
#include <rtl/FormatSettings.h>
#include <rtl/Strings.h>

#include <cmath>

// Formats values by picture clauses and spells amounts in words. Transform looks only at the first
// argument: its type sends numbers to NTransForm, booleans to BTransForm and texts to CTransForm,
// while the remaining types throw. NTransForm calls itself for pictures that build on another one,
// and its "@D" form hands the number to DToC as a date. NumWord works separately, joining groups
// of up to three digits from NumberOfHundreds.
std::string Transform(std::initializer_list<TTransformArg> value, const std::string& picture) {
  if (picture.empty()) throw Exception("Missing PICTURE clause in Transform()");
  if (value.size() == 0) throw Exception("Unknown data type as arg to Transform");
  const TTransformArg& v = *value.begin();
  switch (v.VType) {
    case TTransformArg::vtInteger: return NTransForm(picture, double(v.Int));
    case TTransformArg::vtExtended: return NTransForm(picture, double(v.Ext));
    // Currency counts ten-thousandths in an integer, so a stored 12500 becomes 1.25.
    case TTransformArg::vtCurrency: return NTransForm(picture, double(v.Curr) * 0.0001);
    case TTransformArg::vtBoolean: return BTransForm(v.Bool, picture);
    case TTransformArg::vtChar:
    case TTransformArg::vtString:
    case TTransformArg::vtPChar:
    case TTransformArg::vtAnsiString: return CTransForm(v.Text, picture);
    case TTransformArg::vtPointer: throw Exception("Pointer datatype not supported in Transform()");
    case TTransformArg::vtObject: throw Exception("Object datatype not supported in Transform()");
    case TTransformArg::vtClass: throw Exception("Class datatype not supported in Transform()");
    case TTransformArg::vtWideChar: throw Exception("WideChar datatype not supported in Transform()");
    case TTransformArg::vtPWideChar: throw Exception("PWideChar datatype not supported in Transform()");
    case TTransformArg::vtVariant: throw Exception("Variant datatype not supported in Transform()");
    default: throw Exception("Unknown data type as arg to Transform");
  }
}

std::string NTransForm(const std::string& picture, double x) {
  const std::string& p = picture;
  std::string t = AllTrim(p);
  if (t.empty()) return {};
  int lp = int(p.size());
  switch (t[0]) {
    case '$': {
      std::string r = FormatFloat("#,###.00", x);
      // One place of the picture's length is kept for the currency sign. A number that fills the
      // others is returned unpadded, never cut.
      if (int(r.size()) >= lp - 1) return CurrencyString + r;
      if (t.size() == 1 || t[1] == '$') return CurrencyString + PadL(r, "$", lp - 2);
      return CurrencyString + PadL(r, " ", lp - 1);
    }
    case '*': {
      std::string r = NTransForm("9" + p.substr(1), x);
      if (int(r.size()) < lp - 1) return CurrencyString + PadL(r, "*", lp - 1);
      return CurrencyString + r;
    }
    case '9': {
      std::string mask = t;
      for (char& c : mask)
        if (c == '9') c = '#';
      std::size_t dot = mask.find('.');
      // Digits before the point become optional and the places after it are forced, so "9,999.99"
      // turns into "#,###.00" and 12.5 shows as "12.50".
      if (dot != std::string::npos)
        for (std::size_t i = dot + 1; i < mask.size(); ++i) mask[i] = '0';
      return FormatFloat(mask, x);
    }
    case '@': {
      if (t.size() == 1) throw Exception("Cannot use single @ as picture clause");
      switch (t[1]) {
        // The picture now begins with two dollar signs if one followed the "@", and the '$' case
        // then fills with "$" instead of blanks.
        case '$': return NTransForm("$" + p.substr(1), x);
        case '(': {
          std::string r = NTransForm(p.size() > 2 ? p.substr(2) : std::string("9"), x);
          // The brackets take the place of the minus sign, which is the first character under a
          // "9" picture: -12.5 with "@(999.99" gives "-12.50", then "(12.50)".
          if (x < 0) return "(" + (r.empty() ? r : r.substr(1)) + ")";
          return r;
        }
        case 'D':
        case 'd': return DToC(x);
        default: return {};
      }
    }
    default: return {};
  }
}

std::string BTransForm(bool b, const std::string& picture) {
  // Only the first character decides. An empty picture becomes a zero character and ends in the
  // default case, which throws.
  char c = picture.empty() ? '\0' : picture[0];
  switch (c) {
    case 'T': case 't': case 'F': case 'f': case 'W': case 'w': return b ? "True" : "False";
    case 'L': case 'l': return b ? "T" : "F";
    case 'Y': case 'y': return b ? "Y" : "N";
    default: throw Exception("Invalid PICTURE " + picture + " in BTransForm()");
  }
}

std::string CTransForm(const std::string& s, const std::string& picture) {
  std::string t = AllTrim(picture);
  if (t.empty()) return {};
  if (t[0] != '@') {
    std::string r;
    // Positions of the picture beyond the end of the value have nothing to copy.
    for (std::size_t i = 0; i < t.size() && i < s.size(); ++i) {
      // Picture and value advance together, and a picture character other than "!" or "X" drops
      // the value's character at that place. "!x!x!x" makes "abcdef" into "AbCdEf".
      if (t[i] == '!') r += Upper(std::string(1, s[i]));
      else if (t[i] == 'X' || t[i] == 'x') r += s[i];
    }
    return r;
  }
  if (t.size() == 1) return {};
  switch (t[1]) {
    case '!': return Upper(s);
    case 'P': case 'p': return Proper(s);
    default: throw Exception(picture + " is not a valid PICTURE!");
  }
}

namespace {
const char* const kWords[20] = {"", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight",
                                "Nine", "Ten", "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen",
                                "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const kTens[10] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
}  // namespace

std::string NumberOfHundreds(int n) {
  // Zero gives an empty text too, since neither range below takes it; NumWord calls this only for
  // groups that are at least 1.
  if (n < 0 || n > 999) return {};
  std::string r;
  if (n > 99) {
    r = std::string(kWords[n / 100]) + " Hundred";
    n %= 100;
    if (n > 0) r += ' ';
  }
  if (n >= 1 && n <= 19) {
    r += kWords[n];
  } else if (n >= 20) {
    r += kTens[n / 10];
    if (n % 10 != 0) r += std::string("-") + kWords[n % 10];
  }
  return r;
}

std::string NumWord(double x) {
  std::string r;
  static const struct { int Exponent; const char* Name; } groups[] = {{6, " Million"}, {3, " Thousand"}, {0, ""}};
  for (const auto& g : groups) {
    double u = Power(g.Exponent, 10);
    if (x >= u) {
      // Each group takes its whole part and leaves the remainder to the next one: 123.45 skips
      // millions and thousands, gives "One Hundred Twenty-Three" and leaves 0.45, which becomes
      // "and 45/100ths".
      double whole = std::trunc(x / u);
      r += NumberOfHundreds(int(whole)) + g.Name;
      x -= whole * u;
      // The space is added only when something is left over; otherwise " exactly" brings its own.
      if (x > 0) r += ' ';
    }
  }
  if (x - std::trunc(x) > 0)
    r += "and " + std::to_string(static_cast<long long>(std::trunc(x * 100))) + "/100ths";
  else
    r += " exactly";
  return r;
}

// The exponent comes first and the base second: NumWord's Power(3, 10) stands for a thousand.
double Power(double exponent, double base) {
  return double(std::exp2l(Extended(exponent) * std::log2l(std::fabs(Extended(base)))));
}
