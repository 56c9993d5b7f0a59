// Run-time type information of published properties and methods.
//
// Every class declared with DECLARE_CLASS publishes, in its IMPLEMENT_CLASS block, its
// properties in declaration order (see classes/Published.h). For each property the registry
// keeps its name, its type (kind, name, ordinal range, enumeration identifiers, set element
// type, class), how to read and write it, its default and its stored rule. The functions
// below look properties up by name (case-insensitively) and read and write them, as the
// class library's TypInfo unit does.
#pragma once
#include <classes/Events.h>
#include <classes/SetOf.h>
#include <rtl/Object.h>
#include <rtl/Types.h>

#include <string>
#include <type_traits>
#include <vector>

enum TTypeKind : unsigned char {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
  tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray
};
using TTypeKinds = SetOf<TTypeKind>;
inline constexpr TTypeKinds tkAny = TTypeKinds::FromBits((1u << (tkDynArray + 1)) - 1);
inline constexpr TTypeKinds tkMethods = {tkMethod};
inline constexpr TTypeKinds tkProperties = tkAny - tkMethods - TTypeKinds{tkUnknown};
inline constexpr TTypeKinds tkOrdinal = {tkEnumeration, tkInteger, tkChar, tkWChar};

enum TOrdType : unsigned char { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
enum TFloatType : unsigned char { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

// The type of a property. One instance per type: compare by address.
struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  std::string Name;
  TOrdType OrdType = otSLong;             // tkInteger, tkChar, tkEnumeration, tkSet
  Int64 MinValue = 0, MaxValue = 0;       // tkInteger, tkChar, tkEnumeration, tkInt64
  std::vector<std::string> NameList;      // tkEnumeration: the identifiers, MinValue first
  const TTypeInfo* CompType = nullptr;    // tkSet: the element type
  TFloatType FloatType = ftDouble;        // tkFloat
  TClass ClassType = nullptr;             // tkClass
  const std::type_info* MethodSignature = nullptr;  // tkMethod: the handler signature
  void (*NullCode)() = nullptr;  // tkMethod: an invoker of the signature that does nothing
};
using PTypeInfo = const TTypeInfo*;
// The class library keeps the type data apart from the type; here they are one record.
using TTypeData = TTypeInfo;
using PTypeData = const TTypeData*;
inline PTypeData GetTypeData(PTypeInfo typeInfo) { return typeInfo; }

// Ordinal properties without a default are always stored.
inline constexpr Int64 NoDefault = static_cast<Integer>(0x80000000);

// One published property.
struct TPropInfo {
  std::string Name;
  PTypeInfo PropType = nullptr;
  TClass Owner = nullptr;      // the class that published it
  Int64 Default = NoDefault;   // ordinal and set properties
  int NameIndex = 0;           // its place in the class's property list
  bool StoredValue = true;
  bool (*StoredFunc)(TObject*) = nullptr;
  // Accessors by the kind of value; a null setter makes the property read-only.
  Int64 (*GetOrd)(TObject*) = nullptr;
  void (*SetOrd)(TObject*, Int64) = nullptr;
  Extended (*GetFloat)(TObject*) = nullptr;
  void (*SetFloat)(TObject*, Extended) = nullptr;
  std::string (*GetStr)(TObject*) = nullptr;
  void (*SetStr)(TObject*, const std::string&) = nullptr;
  TObject* (*GetObj)(TObject*) = nullptr;
  void (*SetObj)(TObject*, TObject*) = nullptr;
  TMethod (*GetMeth)(TObject*) = nullptr;
  void (*SetMeth)(TObject*, const TMethod&) = nullptr;

  bool IsWritable() const { return SetOrd || SetFloat || SetStr || SetObj || SetMeth; }
};
using PPropInfo = const TPropInfo*;
using TPropList = std::vector<PPropInfo>;

// One published method: what a form stream's event name binds to.
struct TPublishedMethod {
  std::string Name;
  TMethod Code;  // Data is null
};

// ---- Looking properties up ----------------------------------------------------------------

// The property of that name (case-insensitive) among the published properties of the class
// and its ancestors; null when there is none or it is not of one of kinds.
PPropInfo GetPropInfo(TClass cls, const std::string& propName, TTypeKinds kinds = tkAny);
PPropInfo GetPropInfo(const TObject* instance, const std::string& propName, TTypeKinds kinds = tkAny);
// Every published property in declaration order, ancestors' first (a property published
// again by a descendant keeps its ancestor's place).
const TPropList& GetPropInfos(TClass cls);
// The properties of the given kinds, sorted by name as the class library lists them.
TPropList GetPropList(TClass cls, TTypeKinds kinds = tkProperties);
TPropList GetPropList(const TObject* instance, TTypeKinds kinds = tkProperties);
bool IsPublishedProp(const TObject* instance, const std::string& propName);
bool IsStoredProp(TObject* instance, PPropInfo propInfo);
bool IsStoredProp(TObject* instance, const std::string& propName);
// The kind of the property's type; EPropertyError when there is no such property.
TTypeKind PropType(const TObject* instance, const std::string& propName);
bool PropIsType(const TObject* instance, const std::string& propName, TTypeKind kind);

// ---- Reading and writing ------------------------------------------------------------------
// A property of the wrong kind or without a setter raises EPropertyError; a by-name access
// to a property that does not exist raises EPropertyError "Property %s does not exist".

Int64 GetOrdProp(TObject* instance, PPropInfo propInfo);
void SetOrdProp(TObject* instance, PPropInfo propInfo, Int64 value);
std::string GetEnumProp(TObject* instance, PPropInfo propInfo);
void SetEnumProp(TObject* instance, PPropInfo propInfo, const std::string& value);
std::string GetSetProp(TObject* instance, PPropInfo propInfo, bool brackets = false);
void SetSetProp(TObject* instance, PPropInfo propInfo, const std::string& value);
Extended GetFloatProp(TObject* instance, PPropInfo propInfo);
void SetFloatProp(TObject* instance, PPropInfo propInfo, Extended value);
std::string GetStrProp(TObject* instance, PPropInfo propInfo);
void SetStrProp(TObject* instance, PPropInfo propInfo, const std::string& value);
Int64 GetInt64Prop(TObject* instance, PPropInfo propInfo);
void SetInt64Prop(TObject* instance, PPropInfo propInfo, Int64 value);
TMethod GetMethodProp(TObject* instance, PPropInfo propInfo);
// A method of another signature than the event's raises EPropertyError.
void SetMethodProp(TObject* instance, PPropInfo propInfo, const TMethod& value);
TObject* GetObjectProp(TObject* instance, PPropInfo propInfo, TClass minClass = nullptr);
// An object that is not of the property's class raises EPropertyError.
void SetObjectProp(TObject* instance, PPropInfo propInfo, TObject* value);

Int64 GetOrdProp(TObject* instance, const std::string& propName);
void SetOrdProp(TObject* instance, const std::string& propName, Int64 value);
std::string GetEnumProp(TObject* instance, const std::string& propName);
void SetEnumProp(TObject* instance, const std::string& propName, const std::string& value);
std::string GetSetProp(TObject* instance, const std::string& propName, bool brackets = false);
void SetSetProp(TObject* instance, const std::string& propName, const std::string& value);
Extended GetFloatProp(TObject* instance, const std::string& propName);
void SetFloatProp(TObject* instance, const std::string& propName, Extended value);
std::string GetStrProp(TObject* instance, const std::string& propName);
void SetStrProp(TObject* instance, const std::string& propName, const std::string& value);
Int64 GetInt64Prop(TObject* instance, const std::string& propName);
void SetInt64Prop(TObject* instance, const std::string& propName, Int64 value);
TMethod GetMethodProp(TObject* instance, const std::string& propName);
void SetMethodProp(TObject* instance, const std::string& propName, const TMethod& value);
TObject* GetObjectProp(TObject* instance, const std::string& propName, TClass minClass = nullptr);
void SetObjectProp(TObject* instance, const std::string& propName, TObject* value);

// ---- Enumerations and sets ----------------------------------------------------------------

// The identifier of an ordinal value ("" when out of range); for an integer type the number.
std::string GetEnumName(PTypeInfo typeInfo, Int64 value);
// The value of an identifier (case-insensitive), -1 when the type has none.
Int64 GetEnumValue(PTypeInfo typeInfo, const std::string& name);
// "fsBold,fsItalic" (or "[fsBold,fsItalic]"); setType is a set type.
std::string SetToString(PTypeInfo setType, Int64 value, bool brackets = false);
// The reverse; an unknown element raises EPropertyError "Invalid property element: %s".
Int64 StringToSet(PTypeInfo setType, const std::string& value);

// ---- Published methods --------------------------------------------------------------------

// The published method of that name (case-insensitive) of the class or an ancestor; null
// when there is none.
const TPublishedMethod* MethodAddress(TClass cls, const std::string& name);
// The name under which the class (or an ancestor) publishes the method's code; "" when
// it does not.
std::string MethodName(TClass cls, const TMethod& method);
// Every method the class itself publishes, in order.
const std::vector<TPublishedMethod>& GetPublishedMethods(TClass cls);

// ---- Type information of C++ types --------------------------------------------------------

// The type of a class (kind tkClass).
PTypeInfo ClassTypeInfo(TClass cls);

namespace classes::detail {
// How many classes have the tables of their type information and published members built
// now. A class's tables go with the class, also when the library that defines it is unloaded.
std::size_t ClassTablesInUse();
PTypeInfo MakeEnumTypeInfo(const char* typeName, const char* identifiers);
PTypeInfo MakeSetTypeInfo(PTypeInfo elementType);
PTypeInfo MakeMethodTypeInfo(const std::type_info& signature, void (*nullCode)() = nullptr);
template <class E>
constexpr bool EnumeratorsInOrder(std::initializer_list<E> values) {
  int i = 0;
  for (E v : values)
    if (static_cast<int>(v) != i++) return false;
  return true;
}
}  // namespace classes::detail

// Declares an enumeration's identifiers, in order from 0, next to the enumeration:
//   enum TAlign { alNone, alTop, alBottom };
//   ENUM_TYPE_INFO(TAlign, alNone, alTop, alBottom)
// The enumeration may be scoped (enum class) or declared in a namespace; the identifiers are
// listed bare all the same, and form streams read and write them bare. Two enumerations whose
// identifiers repeat each other can so live in one unit. Write the macro in the namespace of
// the enumeration (argument-dependent lookup finds it there):
//   enum class TDBDisplayFormat { dfCustom, dfFixed };
//   ENUM_TYPE_INFO(TDBDisplayFormat, dfCustom, dfFixed)
#define ENUM_TYPE_INFO(Type, ...)                                                                \
  inline PTypeInfo GetEnumTypeInfo(Type*) {                                                     \
    using enum Type;                                                                            \
    static_assert(::classes::detail::EnumeratorsInOrder<Type>({__VA_ARGS__}),                   \
                  "list every identifier of " #Type " in order from 0");                        \
    static const PTypeInfo info = ::classes::detail::MakeEnumTypeInfo(#Type, #__VA_ARGS__);    \
    return info;                                                                                \
  }

// Types the C++ type alone does not tell apart (all plain integers or doubles).
PTypeInfo TypeInfo_Integer();
PTypeInfo TypeInfo_Cardinal();
PTypeInfo TypeInfo_SmallInt();
PTypeInfo TypeInfo_Word();
PTypeInfo TypeInfo_ShortInt();
PTypeInfo TypeInfo_Byte();
PTypeInfo TypeInfo_Int64();
PTypeInfo TypeInfo_Boolean();
PTypeInfo TypeInfo_Char();
PTypeInfo TypeInfo_Single();
PTypeInfo TypeInfo_Double();
PTypeInfo TypeInfo_Extended();
PTypeInfo TypeInfo_Currency();
PTypeInfo TypeInfo_TDateTime();
PTypeInfo TypeInfo_TDate();
PTypeInfo TypeInfo_TTime();
PTypeInfo TypeInfo_String();
PTypeInfo TypeInfo_TColor();     // Integer; identifiers clBlack... (classes/Idents.h)
PTypeInfo TypeInfo_TCursor();    // SmallInt range; identifiers crDefault...
PTypeInfo TypeInfo_TShortCut();  // Word range; stored as a number
PTypeInfo TypeInfo_TComponentName();  // string
PTypeInfo TypeInfo_TCaption();        // string

class TStrings;
class TStringList;
class Currency;
// Class metadata for run-time library classes that cannot declare it themselves.
TClass StringsClass();
TClass StringListClass();

namespace classes::detail {
template <class T>
concept DeclaredClass = requires { typename T::ClassesSelf; } && std::is_same_v<typename T::ClassesSelf, T>;
template <class T>
TClass ClassOf() {
  if constexpr (DeclaredClass<T>) return T::StaticClass();
  else if constexpr (std::is_same_v<T, TStrings>) return StringsClass();
  else if constexpr (std::is_same_v<T, TStringList>) return StringListClass();
  else {
    static_assert(std::is_same_v<T, TObject>, "class properties need a declared class");
    return TObject::StaticClass();
  }
}
}  // namespace classes::detail

template <class T>
PTypeInfo TypeInfo();

namespace classes::detail {
template <class T>
struct TypeInfoOf;
template <class E>
struct TypeInfoOf<SetOf<E>> {
  static PTypeInfo Get() {
    static const PTypeInfo info = MakeSetTypeInfo(::TypeInfo<E>());
    return info;
  }
};
template <class Sig>
struct TypeInfoOf<TEvent<Sig>> {
  static PTypeInfo Get() {
    static const PTypeInfo info = MakeMethodTypeInfo(typeid(Sig), TEvent<Sig>::NullCode());
    return info;
  }
};
template <class T>
struct TypeInfoOf<T*> {
  static PTypeInfo Get() { return ClassTypeInfo(ClassOf<T>()); }
};
}  // namespace classes::detail

// The type information of a C++ type: int Integer, unsigned Cardinal, short SmallInt,
// unsigned short Word, signed char ShortInt, unsigned char Byte, long long Int64, bool
// Boolean, char Char, float Single, double Double, long double Extended, Currency,
// std::string string, an enumeration with ENUM_TYPE_INFO, SetOf<E>, TEvent<Sig>, and pointers
// to declared classes, TStrings and TStringList.
template <class T>
PTypeInfo TypeInfo() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, bool>) return TypeInfo_Boolean();
  else if constexpr (std::is_same_v<U, char>) return TypeInfo_Char();
  else if constexpr (std::is_same_v<U, signed char>) return TypeInfo_ShortInt();
  else if constexpr (std::is_same_v<U, unsigned char>) return TypeInfo_Byte();
  else if constexpr (std::is_same_v<U, short>) return TypeInfo_SmallInt();
  else if constexpr (std::is_same_v<U, unsigned short>) return TypeInfo_Word();
  else if constexpr (std::is_same_v<U, int>) return TypeInfo_Integer();
  else if constexpr (std::is_same_v<U, unsigned>) return TypeInfo_Cardinal();
  else if constexpr (std::is_same_v<U, long> || std::is_same_v<U, long long>) return TypeInfo_Int64();
  else if constexpr (std::is_same_v<U, float>) return TypeInfo_Single();
  else if constexpr (std::is_same_v<U, double>) return TypeInfo_Double();
  else if constexpr (std::is_same_v<U, long double>) return TypeInfo_Extended();
  else if constexpr (std::is_same_v<U, Currency>) return TypeInfo_Currency();
  else if constexpr (std::is_same_v<U, std::string>) return TypeInfo_String();
  else if constexpr (std::is_enum_v<U>) return GetEnumTypeInfo(static_cast<U*>(nullptr));
  else return classes::detail::TypeInfoOf<U>::Get();
}
