// Variant: the small tagged value that fields, parameters, Locate and Lookup pass around.
// The run-time library has no variant type, so the data-access layer keeps its own: Empty
// (unassigned), Null (no value), integer, float, currency, string, Boolean and date, and an
// array of variants for multi-field keys (VarArrayOf).
//
// Conversions follow the class library: Null or Empty read as a number raise EVariantError
// "Invalid variant type conversion" (Empty reads as 0 and ""), strings convert with the
// locale settings, Booleans read as -1/0 and "True"/"False".
#pragma once
#include <rtl/Currency.h>
#include <rtl/Exceptions.h>
#include <rtl/Types.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

RTL_DECLARE_EXCEPTION(EVariantError, Exception)

enum TVarType : Word {
  varEmpty = 0x0000, varNull = 0x0001, varSmallint = 0x0002, varInteger = 0x0003,
  varDouble = 0x0005, varCurrency = 0x0006, varDate = 0x0007, varString = 0x0100,
  varBoolean = 0x000B, varArray = 0x2000
};

class Variant {
public:
  Variant() = default;
  Variant(int v) : type_(varInteger), i_(v) {}
  Variant(long v) : type_(varInteger), i_(v) {}
  Variant(long long v) : type_(varInteger), i_(v) {}
  Variant(double v) : type_(varDouble), d_(v) {}
  Variant(Currency v) : type_(varCurrency), c_(v) {}
  Variant(bool v) : type_(varBoolean), i_(v ? 1 : 0) {}
  Variant(const char* s) : type_(varString), s_(s) {}
  Variant(std::string s) : type_(varString), s_(std::move(s)) {}
  Variant(std::string_view s) : type_(varString), s_(s) {}
  static Variant Null() { Variant v; v.type_ = varNull; return v; }
  static Variant FromDate(TDateTime d) { Variant v; v.type_ = varDate; v.d_ = d; return v; }
  static Variant Array(std::vector<Variant> items);

  TVarType VarType() const { return type_; }
  bool IsNull() const { return type_ == varNull; }
  bool IsEmpty() const { return type_ == varEmpty; }
  // Null or Empty.
  bool IsClear() const { return type_ == varNull || type_ == varEmpty; }
  bool IsArray() const { return type_ == varArray; }
  Integer ArrayHighBound() const { return IsArray() ? static_cast<Integer>(a_->size()) - 1 : -1; }
  const Variant& operator[](Integer i) const;

  Int64 AsInt64() const;
  Integer AsInteger() const { return static_cast<Integer>(AsInt64()); }
  double AsFloat() const;
  Currency AsCurrency() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  std::string AsString() const;

  // Same type class and value (strings compared exactly; Null equals Null).
  bool operator==(const Variant& o) const;

private:
  TVarType type_ = varEmpty;
  Int64 i_ = 0;
  double d_ = 0;
  Currency c_;
  std::string s_;
  std::shared_ptr<std::vector<Variant>> a_;
};

inline const Variant Null = Variant::Null();
inline const Variant Unassigned = Variant();
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
Variant VarArrayOf(std::initializer_list<Variant> items);
Variant VarArrayOf(std::vector<Variant> items);
Integer VarArrayHighBound(const Variant& v, Integer dim = 1);
