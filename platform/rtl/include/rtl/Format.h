// Format: the class library's printf. Arguments travel as TVarRec values, built implicitly:
//   Format("%d of %s", {n, name})
// A specifier is  % [index ":"] ["-"] [width] ["." precision] type  where index, width and
// precision may be "*" (taken from the next argument, which must be an integer) and index
// counts arguments from 0; after an indexed specifier the next unindexed one takes the
// argument after it. Types (case does not matter):
//   d  decimal integer; precision = minimum digits
//   u  unsigned decimal (a negative Integer shows as its 32-bit two's complement)
//   x  hexadecimal, upper case; precision = minimum digits
//   e  scientific "-d.ddd...E+ddd"; precision = significant digits (default 15)
//   f  fixed; precision = decimals (default 2)
//   g  general, the shortest of fixed and scientific; precision = significant digits (15);
//      an exponent shows at least three digits and a sign only when negative ("1E-010")
//   n  fixed with thousand separators; precision = decimals (default 2)
//   m  money, as CurrencyString and CurrencyFormat/NegCurrFormat place it; precision =
//      decimals (default CurrencyDecimals)
//   p  pointer, 16 upper-case hex digits
//   s  string or character; precision = maximum characters
// Floating values format with 15 significant digits (18 for a long double argument); e, f,
// g, n and m also take a Currency. "%%" is a literal "%". A specifier that does not suit its
// argument raises EConvertError "Format '<fmt>' invalid or incompatible with argument"; a
// missing argument raises EConvertError "No argument for format '<fmt>'".
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <rtl/Currency.h>

class TVarRec {
public:
  enum Kind : unsigned char { vtInteger, vtInt64, vtUInt64, vtBoolean, vtChar, vtExtended, vtDouble,
                              vtPChar, vtString, vtPointer, vtCurrency };

  TVarRec(int v) : kind_(vtInteger) { u_.i64 = v; }
  TVarRec(unsigned v) : kind_(vtInt64) { u_.i64 = v; }
  TVarRec(long v) : kind_(vtInt64) { u_.i64 = v; }
  TVarRec(long long v) : kind_(vtInt64) { u_.i64 = v; }
  TVarRec(unsigned long v) : kind_(vtUInt64) { u_.u64 = v; }
  TVarRec(unsigned long long v) : kind_(vtUInt64) { u_.u64 = v; }
  TVarRec(short v) : TVarRec(static_cast<int>(v)) {}
  TVarRec(unsigned short v) : TVarRec(static_cast<int>(v)) {}
  TVarRec(double v) : kind_(vtDouble) { u_.ext = v; }
  TVarRec(float v) : kind_(vtDouble) { u_.ext = v; }
  TVarRec(long double v) : kind_(vtExtended) { u_.ext = v; }
  // A Boolean is accepted by no specifier (as the class library's Format refuses it); the
  // constructor keeps it from passing silently as an integer.
  TVarRec(bool v) : kind_(vtBoolean) { u_.i64 = v; }
  TVarRec(char v) : kind_(vtChar) { u_.i64 = static_cast<unsigned char>(v); }
  TVarRec(const char* v) : kind_(vtPChar) { u_.s = {v, 0}; }
  TVarRec(const std::string& v) : kind_(vtString) { u_.s = {v.data(), v.size()}; }
  TVarRec(std::string_view v) : kind_(vtString) { u_.s = {v.data(), v.size()}; }
  TVarRec(const void* v) : kind_(vtPointer) { u_.ptr = v; }
  TVarRec(std::nullptr_t) : kind_(vtPointer) { u_.ptr = nullptr; }
  TVarRec(Currency v) : kind_(vtCurrency) { u_.i64 = v.Scaled(); }

  Kind GetKind() const { return kind_; }
  std::int64_t AsInt64() const { return u_.i64; }
  std::uint64_t AsUInt64() const { return u_.u64; }
  long double AsExtended() const { return u_.ext; }
  // The text of a vtPChar (empty for a null pointer) or vtString argument.
  std::string_view AsText() const {
    if (kind_ == vtPChar) return u_.s.p ? std::string_view(u_.s.p) : std::string_view();
    return std::string_view(u_.s.p, u_.s.n);
  }
  const void* AsPointer() const { return u_.ptr; }

private:
  Kind kind_;
  union {
    std::int64_t i64;
    std::uint64_t u64;
    long double ext;
    struct {
      const char* p;
      std::size_t n;
    } s;
    const void* ptr;
  } u_;
};

std::string Format(std::string_view format, std::initializer_list<TVarRec> args);
void FmtStr(std::string& result, std::string_view format, std::initializer_list<TVarRec> args);

// An exception of class E with a formatted message: throw CreateFmt<EConvertError>(...).
template <class E>
E CreateFmt(std::string_view format, std::initializer_list<TVarRec> args) {
  return E(Format(format, args));
}
// Raises an exception of class E with a formatted message.
template <class E>
[[noreturn]] void RaiseFmt(std::string_view format, std::initializer_list<TVarRec> args) {
  throw E(Format(format, args));
}
