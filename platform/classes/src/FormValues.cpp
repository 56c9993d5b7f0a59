/*
 * Converts floats and strings between their in-memory form and the encodings used in binary and
 * text forms. The functions come in pairs, one for each direction, and share no state, so they can
 * be called in any order. Text that cannot be represented degrades to '?', while a bad number is
 * reported by a false result.
 */
#include "FormValues.h"

#include <rtl/CodePage.h>

#include <cfloat>
#include <charconv>
#include <cstring>

namespace classes::detail {

// A 64-bit mantissa plus 16 bits of sign and exponent gives the ten bytes both copies below rely
// on.
static_assert(LDBL_MANT_DIG == 64, "Extended is the 80-bit x87 format");

void ExtendedToBytes(Extended value, unsigned char out[10]) { std::memcpy(out, &value, 10); }

Extended BytesToExtended(const unsigned char in[10]) {
  // Cleared first because the copy fills ten bytes and leaves the padding of the larger type
  // alone.
  Extended value = 0;
  std::memcpy(&value, in, 10);
  return value;
}

std::string Utf16ToAnsi(const std::u16string& s) {
  std::string result;
  result.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned cp = s[i];
    // A surrogate pair is one character, so both units are consumed for a single '?'.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      ++i;
      result += '?';
      continue;
    }
    int c = UnicodeToAnsiChar(cp);
    result += c < 0 ? '?' : static_cast<char>(c);
  }
  return result;
}

std::u16string AnsiToUtf16(const std::string& s) {
  std::u16string result;
  result.reserve(s.size());
  for (unsigned char c : s) result += static_cast<char16_t>(AnsiCharToUnicode(c));
  return result;
}

std::string FormFloatToText(Extended value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string s(buf, r.ptr);
  if (s == "inf") return "INF";
  if (s == "-inf") return "-INF";
  if (s.find("nan") != std::string::npos) return "NAN";
  auto e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mantissa = s.substr(0, e);
  std::string exponent = s.substr(e + 1);
  bool negative = !exponent.empty() && exponent[0] == '-';
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.erase(0, 1);
  while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
  // The steps above turn "1.5e-07" into mantissa "1.5" and exponent "7", giving "1.5E-7".
  return mantissa + "E" + (negative ? "-" : "") + exponent;
}

bool FormTextToFloat(const std::string& text, Extended& value) {
  std::string s = text;
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s == "INF" || s == "-INF" || s == "NAN") {
    value = s == "NAN" ? __builtin_nanl("") : (s[0] == '-' ? -__builtin_infl() : __builtin_infl());
    return true;
  }
  if (s.empty()) return false;
  // from_chars takes no leading '+', hence the strip above; the end check rejects trailing
  // characters such as in "1.5x".
  auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace classes::detail
