// The small Variant of the data-access layer.
#include <db/Variant.h>

#include <rtl/DateTime.h>
#include <rtl/Format.h>
#include <rtl/Strings.h>

#include <cmath>

// Builds array variants and converts a Variant's stored value to the type a caller asks for. Each
// conversion switches on the type tag, which tells which member holds the value: i_, d_, c_, s_ or
// a_. AsFloat is the common numeric route, used by AsCurrency, AsBoolean, AsDateTime and equality
// for the cases they don't handle themselves. A value with no conversion raises EVariantError
// through ConvError, so callers get an exception, not a default; varEmpty is no error and reads as
// zero, false or empty text.
EVariantError::~EVariantError() = default;

namespace {
// Being noreturn, it can end a case without a return or break after it.
[[noreturn]] void ConvError() { throw EVariantError("Invalid variant type conversion"); }
}  // namespace

Variant Variant::Array(std::vector<Variant> items) {
  Variant v;
  v.type_ = varArray;
  v.a_ = std::make_shared<std::vector<Variant>>(std::move(items));
  return v;
}

Variant VarArrayOf(std::initializer_list<Variant> items) { return Variant::Array(std::vector<Variant>(items)); }
Variant VarArrayOf(std::vector<Variant> items) { return Variant::Array(std::move(items)); }
Integer VarArrayHighBound(const Variant& v, Integer) {
  if (!v.IsArray()) throw EVariantError("Variant is not an array");
  return v.ArrayHighBound();
}

const Variant& Variant::operator[](Integer i) const {
  // IsArray comes first so that a_ is not dereferenced for other types. Three items allow indexes
  // 0 to 2; 3 throws.
  if (!IsArray() || i < 0 || i >= static_cast<Integer>(a_->size())) throw EVariantError("Variant array index out of bounds");
  return (*a_)[static_cast<std::size_t>(i)];
}

Int64 Variant::AsInt64() const {
  switch (type_) {
    case varEmpty: return 0;
    case varSmallint: case varInteger: return i_;
    // True is -1, not 1, here and in AsFloat, so a true Boolean equals the integer -1 but not 1.
    case varBoolean: return i_ ? -1 : 0;
    // llround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    case varDouble: case varDate: return static_cast<Int64>(std::llround(d_));
    case varCurrency: return static_cast<Int64>(std::llround(c_.ToDouble()));
    case varString: {
      Int64 v;
      // Whole numbers are parsed as integers first, which keeps digits a double would lose; other
      // numeric text is rounded.
      if (TryStrToInt64(s_, v)) return v;
      Extended e;
      if (TryStrToFloat(s_, e)) return static_cast<Int64>(std::llround(static_cast<double>(e)));
      ConvError();
    }
    default: ConvError();
  }
}

double Variant::AsFloat() const {
  switch (type_) {
    case varEmpty: return 0;
    case varSmallint: case varInteger: return static_cast<double>(i_);
    case varBoolean: return i_ ? -1 : 0;
    case varDouble: case varDate: return d_;
    case varCurrency: return c_.ToDouble();
    case varString: {
      Extended e;
      if (TryStrToFloat(s_, e)) return static_cast<double>(e);
      ConvError();
    }
    default: ConvError();
  }
}

Currency Variant::AsCurrency() const {
  switch (type_) {
    case varCurrency: return c_;
    case varString: {
      Currency c;
      if (TryStrToCurr(s_, c)) return c;
      ConvError();
    }
    case varSmallint: case varInteger: return Currency(static_cast<long long>(i_));
    // Null and arrays also land here and throw inside AsFloat.
    default: return Currency(AsFloat());
  }
}

bool Variant::AsBoolean() const {
  switch (type_) {
    case varEmpty: return false;
    case varBoolean: case varSmallint: case varInteger: return i_ != 0;
    case varDouble: case varDate: return d_ != 0;
    case varCurrency: return c_ != Currency();
    case varString:
      if (AnsiSameText(s_, "True")) return true;
      if (AnsiSameText(s_, "False")) return false;
      // Any other text must parse as a number, or AsFloat throws.
      return AsFloat() != 0;
    default: ConvError();
  }
}

TDateTime Variant::AsDateTime() const {
  switch (type_) {
    case varString: {
      TDateTime d;
      if (TryStrToDateTime(s_, d)) return d;
      ConvError();
    }
    default: return AsFloat();
  }
}

std::string Variant::AsString() const {
  switch (type_) {
    case varEmpty: return "";
    case varNull: ConvError();
    case varSmallint: case varInteger: return IntToStr(static_cast<long long>(i_));
    case varBoolean: return i_ ? "True" : "False";
    case varDouble: return FloatToStr(d_);
    case varCurrency: return CurrToStr(c_);
    case varDate: return DateTimeToStr(d_);
    case varString: return s_;
    default: ConvError();
  }
}

bool Variant::operator==(const Variant& o) const {
  if (IsClear() || o.IsClear()) return type_ == o.type_;
  if (type_ == varArray || o.type_ == varArray) {
    if (type_ != o.type_ || a_->size() != o.a_->size()) return false;
    for (std::size_t i = 0; i < a_->size(); ++i)
      if (!((*a_)[i] == (*o.a_)[i])) return false;
    return true;
  }
  if (type_ == varString || o.type_ == varString) {
    // Two strings compare exactly, case included, even if both are numeric: "1" and "1.0" differ.
    if (type_ == o.type_) return s_ == o.s_;
    try {
      return AsFloat() == o.AsFloat();
    } catch (const EVariantError&) {
      // Text that is not a number makes the values unequal instead of letting the exception out.
      return false;
    }
  }
  return AsFloat() == o.AsFloat();
}
