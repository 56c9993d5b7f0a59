// Format and FmtStr: the class library's formatted output over TVarRec arguments.
#include <rtl/Format.h>

#include <charconv>
#include <rtl/Exceptions.h>
#include <rtl/FormatSettings.h>
#include <rtl/Strings.h>
#include "FloatText.h"

namespace {

// Expands a format string against a list of typed arguments in one pass. Format copies literal
// text, parses each specifier as optional index, '-', width, precision and type letter, then turns
// one argument into text and pads it. Its two lambdas share the scan position and the argument
// cursor, so a '*' width or precision uses up arguments ahead of the value itself. Integers and
// pointers go through UnsignedText and ZeroPad, floating and currency values through
// FormatDecimal. A bad specifier, a wrong argument kind or a missing argument raises
// EConvertError.
[[noreturn]] void InvalidFormat(std::string_view format) {
  throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

[[noreturn]] void MissingArgument(std::string_view format) {
  throw EConvertError("No argument for format '" + std::string(format) + "'");
}

bool IsInteger(const TVarRec& a) {
  return a.GetKind() == TVarRec::vtInteger || a.GetKind() == TVarRec::vtInt64 || a.GetKind() == TVarRec::vtUInt64;
}

bool IsFloat(const TVarRec& a) {
  return a.GetKind() == TVarRec::vtDouble || a.GetKind() == TVarRec::vtExtended || a.GetKind() == TVarRec::vtCurrency;
}

std::string UnsignedText(std::uint64_t v, unsigned base) {
  // A 64-bit value needs at most 20 decimal or 16 hexadecimal digits, the two bases used here;
  // base 2 would not fit. No terminator is written, so the string ends at r.ptr.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v, static_cast<int>(base));
  std::string s(buf, r.ptr);
  // to_chars writes hexadecimal letters in lower case; 32 is their distance to upper case in
  // ASCII.
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
  return s;
}

// Pads digits on the left with zeros to at least precision digits.
std::string ZeroPad(std::string digits, int precision) {
  // Compared as int, because an absent precision of -1 would turn into a huge count as an unsigned
  // number. "7" with precision 3 becomes "007".
  if (precision > static_cast<int>(digits.size()))
    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
  return digits;
}

}  // namespace

std::string Format(std::string_view format, std::initializer_list<TVarRec> args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  const TVarRec* argv = args.begin();
  const std::size_t argc = args.size();
  std::size_t next = 0;
  const std::size_t n = format.size();
  std::size_t i = 0;

  auto takeArg = [&]() -> const TVarRec& {
    if (next >= argc) MissingArgument(format);
    // The cursor moves on with each use, so after "%1:s" a plain "%s" takes argument 2.
    return argv[next++];
  };
  // A number or '*' (read from the argument list); -1 when absent.
  auto readNumber = [&](bool& present) -> long long {
    present = false;
    if (i < n && format[i] == '*') {
      ++i;
      const TVarRec& a = takeArg();
      if (!IsInteger(a)) InvalidFormat(format);
      present = true;
      return a.AsInt64();
    }
    long long v = 0;
    while (i < n && format[i] >= '0' && format[i] <= '9') {
      present = true;
      v = v * 10 + (format[i++] - '0');
      // Checked after each digit, so v stays small enough that the next multiplication by ten
      // cannot overflow.
      if (v > 0x7FFFFFFF) InvalidFormat(format);
    }
    // Without digits this is 0 with present false, so callers tell "absent" from "zero" by present
    // alone.
    return v;
  };

  while (i < n) {
    std::size_t pct = format.find('%', i);
    if (pct == std::string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, pct - i));
    i = pct + 1;
    if (i >= n) InvalidFormat(format);
    if (format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    bool present;
    // The first number may be an index or a width; only a following ':' decides. "%2:d" picks
    // argument 2, "%2d" pads to two characters.
    long long first = readNumber(present);
    if (present && i < n && format[i] == ':') {
      // argument index
      if (first < 0 || static_cast<unsigned long long>(first) >= argc) MissingArgument(format);
      next = static_cast<std::size_t>(first);
      ++i;
      first = -1;
      // Clears the number so that '-' and the width are parsed afresh after the index.
      present = false;
    }
    bool left = false;
    if (!present && i < n && format[i] == '-') {
      left = true;
      ++i;
    }
    long long width = 0;
    if (present) {
      width = first;
    } else {
      width = readNumber(present);
    }
    // Only '*' can deliver a negative width, and it means left alignment: "%*d" with -6 and 42
    // gives "42" and four spaces.
    if (width < 0) {
      left = true;
      width = -width;
    }
    long long precision = -1;
    if (i < n && format[i] == '.') {
      ++i;
      precision = readNumber(present);
      if (!present) precision = -1;  // "." alone
      if (precision < 0) precision = -1;
    }
    if (i >= n) InvalidFormat(format);
    char type = format[i++];
    if (type >= 'a' && type <= 'z') type = static_cast<char>(type - 32);
    // Taken last, so the arguments for "%*.*f" come in the order width, precision, value.
    const TVarRec& a = takeArg();
    std::string text;
    switch (type) {
      case 'D':
      case 'U':
      case 'X': {
        if (!IsInteger(a)) InvalidFormat(format);
        bool negative = false;
        std::uint64_t mag;
        if (a.GetKind() == TVarRec::vtUInt64) {
          mag = a.AsUInt64();
        } else if (type == 'D') {
          std::int64_t v = a.AsInt64();
          negative = v < 0;
          // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose
          // magnitude does not fit a signed one.
          mag = negative ? 0ull - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        } else if (a.GetKind() == TVarRec::vtInteger) {
          // Keeps a 32-bit argument at 32 bits: -1 gives FFFFFFFF with 'X', whereas a vtInt64 of
          // -1 gives sixteen F's.
          mag = static_cast<std::uint32_t>(static_cast<std::int32_t>(a.AsInt64()));  // 32-bit pattern
        } else {
          mag = static_cast<std::uint64_t>(a.AsInt64());
        }
        text = ZeroPad(UnsignedText(mag, type == 'X' ? 16 : 10), static_cast<int>(precision));
        // The sign goes on after the zeros and is not counted in the precision: -5 with "%.3d"
        // gives "-005".
        if (negative) text.insert(text.begin(), '-');
        break;
      }
      case 'E':
      case 'F':
      case 'G':
      case 'N':
      case 'M': {
        if (!IsFloat(a)) InvalidFormat(format);
        rtl::detail::Decimal d;
        int maxPrecision = 18, significant = 15;
        if (a.GetKind() == TVarRec::vtCurrency) {
          d = rtl::detail::CurrencyToDecimal(a.AsInt64());
          maxPrecision = significant = 19;
        } else {
          d = rtl::detail::ExtendedToDecimal(a.AsExtended());
          if (a.GetKind() == TVarRec::vtExtended) significant = 18;
        }
        int prec = static_cast<int>(precision > 18 ? 18 : precision);
        // 'E' and 'G' pass the precision as FormatDecimal's third argument, 15 when absent. 'F',
        // 'N' and 'M' pass it as the fourth and fill the third from the argument's kind.
        switch (type) {
          case 'E':
            text = rtl::detail::FormatDecimal(d, ffExponent, prec < 0 ? 15 : prec, 3, maxPrecision);
            break;
          case 'G':
            text = rtl::detail::FormatDecimal(d, ffGeneral, prec < 0 ? 15 : prec, 3, maxPrecision);
            break;
          case 'F':
            text = rtl::detail::FormatDecimal(d, ffFixed, significant, prec < 0 ? 2 : prec, maxPrecision);
            break;
          case 'N':
            text = rtl::detail::FormatDecimal(d, ffNumber, significant, prec < 0 ? 2 : prec, maxPrecision);
            break;
          default:
            // CurrencyDecimals is read at each call, so a change to the setting shows in the next
            // 'M' without a precision.
            text = rtl::detail::FormatDecimal(d, ffCurrency, significant, prec < 0 ? CurrencyDecimals : prec,
                                              maxPrecision);
            break;
        }
        break;
      }
      case 'P': {
        if (a.GetKind() != TVarRec::vtPointer && a.GetKind() != TVarRec::vtPChar) InvalidFormat(format);
        // For a vtPChar this prints the address of the characters, not the characters.
        const void* p = a.GetKind() == TVarRec::vtPointer ? a.AsPointer() : static_cast<const void*>(a.AsText().data());
        text = ZeroPad(UnsignedText(reinterpret_cast<std::uintptr_t>(p), 16), 16);
        break;
      }
      case 'S': {
        if (a.GetKind() == TVarRec::vtChar) {
          text.assign(1, static_cast<char>(a.AsInt64()));
        } else if (a.GetKind() == TVarRec::vtString || a.GetKind() == TVarRec::vtPChar) {
          std::string_view v = a.AsText();
          // The precision is an upper limit in bytes: "%.3s" of "Hello" gives "Hel", and a shorter
          // string is left whole.
          if (precision >= 0 && static_cast<std::size_t>(precision) < v.size()) v = v.substr(0, static_cast<std::size_t>(precision));
          text.assign(v);
        } else {
          InvalidFormat(format);
        }
        // A single character ignores the precision except for 0, which leaves nothing.
        if (a.GetKind() == TVarRec::vtChar && precision == 0) text.clear();
        break;
      }
      default:
        InvalidFormat(format);
    }
    // The width is a minimum: longer text is never cut.
    if (static_cast<long long>(text.size()) < width) {
      std::size_t pad = static_cast<std::size_t>(width) - text.size();
      if (left)
        text.append(pad, ' ');
      else
        text.insert(0, pad, ' ');
    }
    out += text;
  }
  return out;
}

void FmtStr(std::string& result, std::string_view format, std::initializer_list<TVarRec> args) {
  // The text is complete before result is assigned, so result keeps its old value when Format
  // throws, and format may be a view of result.
  result = Format(format, args);
}
