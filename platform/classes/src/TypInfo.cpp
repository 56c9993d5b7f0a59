// Published-property registry and the TypInfo functions over it.
#include "ClassTables.h"

#include <classes/Persistent.h>
#include <classes/Published.h>
#include <rtl/Currency.h>
#include <rtl/Format.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <typeinfo>
#include <unordered_set>
#include <utility>

namespace classes::detail {

// Keeps each class's published properties and methods in tables, and reads and writes the
// properties of live objects through them. TablesOf makes a class's tables on first request,
// PublishedTablesOf runs the class's publisher once to fill them through AddProperty and
// AddMethod, and GetPropInfos merges the result with the parent's list. The by-name functions find
// the property first and hand its TPropInfo to an overload that checks kind and access before
// calling the accessor. One recursive mutex guards the tables, and must be recursive because these
// steps lock it again inside one another. The shared type records and the links-only set have
// mutexes of their own.
std::recursive_mutex& MetadataMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

namespace {
std::size_t tablesInUse = 0;  // guarded by MetadataMutex

// Called by the class's metadata when it is destroyed: when the library that defines the
// class is unloaded, or at the end of the process.
void ReleaseTables(void* tables) {
  std::lock_guard lock(MetadataMutex());
  // The cast back to ClassTables is needed: deleting through the void pointer would not run the
  // destructor that frees the property records held in Own.
  delete static_cast<ClassTables*>(tables);
  --tablesInUse;
}
}  // namespace

// The class keeps the pointer and gets ReleaseTables with it, so the returned reference is good
// until the class's metadata is destroyed. The tables made here hold only the class's type
// information; published members are added by PublishedTablesOf.
ClassTables& TablesOf(TClass cls) {
  std::lock_guard lock(MetadataMutex());
  auto* tables = static_cast<ClassTables*>(cls->Tables());
  if (!tables) {
    tables = new ClassTables;
    tables->TypeInfo.Kind = tkClass;
    tables->TypeInfo.Name = cls->ClassName();
    tables->TypeInfo.ClassType = cls;
    cls->SetTables(tables, &ReleaseTables);
    ++tablesInUse;
  }
  return *tables;
}

namespace {
// Apart from the metadata lock: noted while a class's metadata is being made, which another
// thread may wait for while it holds that lock.
struct LinksOnlyClasses {
  std::mutex mutex;
  std::unordered_set<TClass> classes;
};
LinksOnlyClasses& LinksOnly() {
  static LinksOnlyClasses* classes = new LinksOnlyClasses;  // outlives every class's metadata
  return *classes;
}
}  // namespace

void NoteNotificationOnLinksOnly(TClass cls, bool value) {
  LinksOnlyClasses& known = LinksOnly();
  std::lock_guard lock(known.mutex);
  // Noted either way: the metadata of an unloaded library's class may have stood there.
  if (value) known.classes.insert(cls);
  else known.classes.erase(cls);
}

// A class that was never noted gives false, just as one noted with false does.
bool NotificationOnLinksOnly(TClass cls) {
  LinksOnlyClasses& known = LinksOnly();
  std::lock_guard lock(known.mutex);
  return known.classes.count(cls) != 0;
}

// Goes up by one in TablesOf and down by one in ReleaseTables, so it falls again when a library's
// classes go away.
std::size_t ClassTablesInUse() {
  std::lock_guard lock(MetadataMutex());
  return tablesInUse;
}

namespace {
// Where AddProperty and AddMethod put what they are given. Set only while a publisher runs on this
// thread and null otherwise, which is how those two functions detect a call from elsewhere.
thread_local ClassTables* publishing = nullptr;
thread_local TClass publishingClass = nullptr;
}  // namespace

ClassTables& PublishedTablesOf(TClass cls) {
  std::lock_guard lock(MetadataMutex());
  ClassTables& tables = TablesOf(cls);
  if (!tables.Published) {
    // Marked before the publisher runs, so that a publisher which asks for its own class's tables
    // gets them as filled so far instead of starting itself again without end.
    tables.Published = true;
    if (auto publish = cls->GetPublisher()) {
      // Publishers can nest: when the publisher of one class asks for the properties of another,
      // the second one runs inside the first. Putting the old target back lets the outer publisher
      // go on adding to its own class.
      ClassTables* savedTables = publishing;
      TClass savedClass = publishingClass;
      publishing = &tables;
      publishingClass = cls;
      try {
        publish();
      } catch (...) {
        // Restored on failure too, or later AddProperty calls on this thread would go into a class
        // whose publisher has ended.
        publishing = savedTables;
        publishingClass = savedClass;
        throw;
      }
      publishing = savedTables;
      publishingClass = savedClass;
    }
  }
  return tables;
}

// The returned reference stays good while more properties are added, because the vector moves only
// the owning pointers and not the records. The accessors are not set here; until they are, the
// reading functions treat the property as being of the wrong kind.
TPropInfo& AddProperty(const char* name, PTypeInfo type) {
  if (!publishing) throw EPropertyError("Published properties are declared in IMPLEMENT_CLASS only");
  auto info = std::make_unique<TPropInfo>();
  info->Name = name;
  info->PropType = type;
  info->Owner = publishingClass;
  publishing->Own.push_back(std::move(info));
  return *publishing->Own.back();
}

void AddMethod(const char* name, const TMethod& code) {
  if (!publishing) throw EPropertyError("Published methods are declared in IMPLEMENT_CLASS only");
  publishing->Methods.push_back({name, code});
}

// Both arguments are dereferenced for the message, so neither may be null.
void InvalidObjectClass(TObject* value, TClass expected) {
  throw EPropertyError(Format("Invalid property value: a %s is not a %s", {value->ClassName(), expected->ClassName()}));
}

Extended CurrencyToExtended(const void* currency) { return static_cast<const Currency*>(currency)->ToExtended(); }
void ExtendedToCurrency(Extended value, void* currency) { *static_cast<Currency*>(currency) = Currency(value); }

namespace {
// The record is not freed by anyone here. The TypeInfo_ functions below keep it in a static for
// the rest of the process, so a PTypeInfo from them can be stored freely.
TTypeInfo* NewOrdinal(TTypeKind kind, const char* name, TOrdType ord, Int64 min, Int64 max) {
  auto* t = new TTypeInfo;
  t->Kind = kind;
  t->Name = name;
  t->OrdType = ord;
  t->MinValue = min;
  t->MaxValue = max;
  return t;
}
TTypeInfo* NewFloat(const char* name, TFloatType ft) {
  auto* t = new TTypeInfo;
  t->Kind = tkFloat;
  t->Name = name;
  t->FloatType = ft;
  return t;
}
TTypeInfo* NewString(const char* name) {
  auto* t = new TTypeInfo;
  t->Kind = tkLString;
  t->Name = name;
  return t;
}
}  // namespace

namespace {
// Ordinals come from the position in the comma-separated list: "Red, Green, Blue" gives Red 0,
// Green 1 and Blue 2, with MaxValue 2. Blanks around the names are trimmed.
TTypeInfo* NewEnum(const char* typeName, const char* identifiers) {
  auto* t = new TTypeInfo;
  t->Kind = tkEnumeration;
  // A qualified name ("ns::TKind") keeps only the type's own name, as streams and the
  // inspector show it.
  std::string name = typeName;
  if (auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
  t->Name = Trim(name);
  std::string all = identifiers, current;
  // The extra comma closes the last name, so it goes through the same branch as the others.
  for (char c : all + ",") {
    if (c == ',') {
      t->NameList.push_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  t->MinValue = 0;
  t->MaxValue = static_cast<Int64>(t->NameList.size()) - 1;
  // 256 names end at ordinal 255, which still fits a byte; the 257th needs a word.
  t->OrdType = t->NameList.size() <= 256 ? otUByte : otUWord;
  return t;
}

// The type information that the inline functions of ENUM_TYPE_INFO, TypeInfo<SetOf<E>> and
// TypeInfo<TEvent<Sig>> ask for is kept here for the whole process, one record per type: a
// package or add-in library that holds its own copy of such a function loses its pointer when
// it is unloaded, and when it is loaded again it gets the same record back, so nothing is left
// unreachable and nothing grows with every load.
struct TypeRecords {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, const TTypeInfo*> enums;  // by name and identifiers
  std::map<PTypeInfo, const TTypeInfo*> sets;                             // by element type
  // By the signature's type_info: that object lives in the library that asked, so a record is
  // only handed back for the same object (a library loaded again where it was before); when
  // another type's type_info has since come to lie at that address, the record, which nobody
  // alive holds any more, is made over for it.
  struct MethodRecord {
    std::string signature;  // the type_info's name when the record was made
    TTypeInfo info;
  };
  std::map<const std::type_info*, MethodRecord> methods;
};
TypeRecords& Records() {
  static auto* records = new TypeRecords;  // never destroyed: type information outlives every class
  return *records;
}
}  // namespace

PTypeInfo MakeEnumTypeInfo(const char* typeName, const char* identifiers) {
  TypeRecords& r = Records();
  std::lock_guard lock(r.mutex);
  // A first request creates a null entry, and the reference lets the new record be stored straight
  // into the map. The identifiers are part of the key, so two enumerations of the same name with
  // different lists get a record each.
  const TTypeInfo*& record = r.enums[{typeName, identifiers}];
  if (!record) record = NewEnum(typeName, identifiers);
  return record;
}

// The key is the element type's address, so the same element record leads to the same set record
// each time. The element type must not be null, since its name goes into the set's name.
PTypeInfo MakeSetTypeInfo(PTypeInfo elementType) {
  TypeRecords& r = Records();
  std::lock_guard lock(r.mutex);
  const TTypeInfo*& record = r.sets[elementType];
  if (!record) {
    auto* t = new TTypeInfo;
    t->Kind = tkSet;
    t->Name = "set of " + elementType->Name;
    t->CompType = elementType;
    // One bit per element in 32 bits, which agrees with the limit of 32 elements in SetToString
    // and StringToSet.
    t->OrdType = otULong;
    record = t;
  }
  return record;
}

PTypeInfo MakeMethodTypeInfo(const std::type_info& signature, void (*nullCode)()) {
  TypeRecords& r = Records();
  std::lock_guard lock(r.mutex);
  TypeRecords::MethodRecord& record = r.methods[&signature];
  // True for an entry just created by the lookup above, and for an old one whose address now
  // belongs to a type_info with another name.
  if (record.info.Kind != tkMethod || record.signature != signature.name()) {
    // Cleared so that the test further down takes the code of the present caller and does not keep
    // a pointer from the library that made the old record.
    record.info.NullCode = nullptr;
    record.signature = signature.name();
    record.info.Kind = tkMethod;
    // Only the signature void(TObject*) gets a name of its own; the others share "TMethod" and are
    // told apart by MethodSignature.
    record.info.Name = signature == typeid(void(TObject*)) ? "TNotifyEvent" : "TMethod";
    record.info.MethodSignature = &signature;
  }
  // Kept from the first library that asks (the type's statics are shared across libraries, so
  // that is the earliest loaded one that knows the signature).
  if (!record.info.NullCode) record.info.NullCode = nullCode;
  // Elements of a std::map stay where they are when others are inserted, so this address can be
  // handed out.
  return &record.info;
}

}  // namespace classes::detail

using namespace classes::detail;

// Gives the property a more exact type that its accessors can still serve. Changing Integer to
// TColor passes, as both are in family 1; changing Integer to Double throws, because the ordinal
// accessors could not carry the value.
TPropBuilder& TPropBuilder::Type(PTypeInfo type) {
  auto family = [](TTypeKind k) {
    switch (k) {
      case tkInteger: case tkChar: case tkEnumeration: case tkWChar: case tkSet: case tkInt64: return 1;
      case tkFloat: return 2;
      case tkString: case tkLString: case tkWString: return 3;
      // Every remaining kind is a family of its own, numbered from 4 up so that it cannot meet the
      // three groups above.
      default: return 4 + k;
    }
  };
  if (family(type->Kind) != family(p_.PropType->Kind))
    throw EPropertyError(Format("Invalid property type: %s", {type->Name}));
  p_.PropType = type;
  return *this;
}

// ---- Builtin types ------------------------------------------------------------------------

#define CLASSES_TYPE(Fn, Expr)      \
  PTypeInfo Fn() {                  \
    static const PTypeInfo t = Expr; \
    return t;                       \
  }
// Each function makes its record on the first call and returns the same pointer afterwards, so
// types can be compared by address. That is what separates types with equal contents apart from
// the name, such as Integer and TColor, or Double and TDateTime.
CLASSES_TYPE(TypeInfo_Integer, NewOrdinal(tkInteger, "Integer", otSLong, -2147483648LL, 2147483647))
CLASSES_TYPE(TypeInfo_Cardinal, NewOrdinal(tkInteger, "Cardinal", otULong, 0, 4294967295LL))
CLASSES_TYPE(TypeInfo_SmallInt, NewOrdinal(tkInteger, "SmallInt", otSWord, -32768, 32767))
CLASSES_TYPE(TypeInfo_Word, NewOrdinal(tkInteger, "Word", otUWord, 0, 65535))
CLASSES_TYPE(TypeInfo_ShortInt, NewOrdinal(tkInteger, "ShortInt", otSByte, -128, 127))
CLASSES_TYPE(TypeInfo_Byte, NewOrdinal(tkInteger, "Byte", otUByte, 0, 255))
CLASSES_TYPE(TypeInfo_Int64, NewOrdinal(tkInt64, "Int64", otSLong, INT64_MIN, INT64_MAX))
CLASSES_TYPE(TypeInfo_Char, NewOrdinal(tkChar, "Char", otUByte, 0, 255))
CLASSES_TYPE(TypeInfo_TColor, NewOrdinal(tkInteger, "TColor", otSLong, -2147483648LL, 2147483647))
CLASSES_TYPE(TypeInfo_TCursor, NewOrdinal(tkInteger, "TCursor", otSWord, -32768, 32767))
CLASSES_TYPE(TypeInfo_TShortCut, NewOrdinal(tkInteger, "TShortCut", otUWord, 0, 65535))
CLASSES_TYPE(TypeInfo_Single, NewFloat("Single", ftSingle))
CLASSES_TYPE(TypeInfo_Double, NewFloat("Double", ftDouble))
CLASSES_TYPE(TypeInfo_Extended, NewFloat("Extended", ftExtended))
CLASSES_TYPE(TypeInfo_Currency, NewFloat("Currency", ftCurr))
CLASSES_TYPE(TypeInfo_TDateTime, NewFloat("TDateTime", ftDouble))
CLASSES_TYPE(TypeInfo_TDate, NewFloat("TDate", ftDouble))
CLASSES_TYPE(TypeInfo_TTime, NewFloat("TTime", ftDouble))
CLASSES_TYPE(TypeInfo_String, NewString("string"))
CLASSES_TYPE(TypeInfo_TComponentName, NewString("TComponentName"))
CLASSES_TYPE(TypeInfo_TCaption, NewString("TCaption"))
#undef CLASSES_TYPE

PTypeInfo TypeInfo_Boolean() {
  // The order of the names matters: False must come first to get ordinal 0 and True ordinal 1.
  static const PTypeInfo t = [] {
    TTypeInfo* b = NewEnum("Boolean", "False,True");
    b->OrdType = otUByte;
    return b;
  }();
  return t;
}

TClass StringsClass() {
  // The fourth argument is null here, where TStringList below passes a function that creates an
  // object.
  static const TClassInfo info("TStrings", &TPersistent::StaticClass, typeid(TStrings), nullptr, nullptr);
  return &info;
}

TClass StringListClass() {
  static const TClassInfo info("TStringList", &StringsClass, typeid(TStringList),
                               [](void*) -> TObject* { return new TStringList; }, nullptr);
  return &info;
}

// Uses TablesOf and not PublishedTablesOf, so asking for a class's type information does not run
// its publisher.
PTypeInfo ClassTypeInfo(TClass cls) { return &TablesOf(cls).TypeInfo; }

// ---- Looking properties up ----------------------------------------------------------------

const TPropList& GetPropInfos(TClass cls) {
  std::lock_guard lock(MetadataMutex());
  ClassTables& tables = PublishedTablesOf(cls);
  // The merged list is built once per class and then returned as it stands, so a property added to
  // Own after that would not show up in it.
  if (!tables.AllBuilt) {
    TPropList all;
    // Starts from a copy of the parent's list, so inherited properties come first and keep the
    // parent's positions.
    if (TClass parent = cls->ClassParent()) all = GetPropInfos(parent);
    for (auto& own : tables.Own) {
      // A property published again under the same name, whatever its case, takes the inherited
      // one's place. With a parent list of Name, Tag and a class that publishes TAG and Width, TAG
      // goes to index 1 and Width to index 2.
      auto same = std::find_if(all.begin(), all.end(), [&](PPropInfo p) { return SameText(p->Name, own->Name); });
      if (same != all.end()) {
        own->NameIndex = static_cast<int>(same - all.begin());
        *same = own.get();
      } else {
        own->NameIndex = static_cast<int>(all.size());
        all.push_back(own.get());
      }
    }
    tables.All = std::move(all);
    tables.AllBuilt = true;
  }
  return tables.All;
}

// Names are unique in the list without regard to case, so the search can stop at the first match.
// A property whose kind is not among those asked for gives null, the same as a missing one.
PPropInfo GetPropInfo(TClass cls, const std::string& propName, TTypeKinds kinds) {
  if (!cls) return nullptr;
  for (PPropInfo p : GetPropInfos(cls))
    if (SameText(p->Name, propName)) return kinds.Contains(p->PropType->Kind) ? p : nullptr;
  return nullptr;
}

PPropInfo GetPropInfo(const TObject* instance, const std::string& propName, TTypeKinds kinds) {
  return instance ? GetPropInfo(instance->ClassType(), propName, kinds) : nullptr;
}

TPropList GetPropList(TClass cls, TTypeKinds kinds) {
  TPropList result;
  for (PPropInfo p : GetPropInfos(cls))
    if (kinds.Contains(p->PropType->Kind)) result.push_back(p);
  // Sorts the copy only; the class's own list must keep its order, because NameIndex holds
  // positions in it.
  std::stable_sort(result.begin(), result.end(),
                   [](PPropInfo a, PPropInfo b) { return CompareText(a->Name, b->Name) < 0; });
  return result;
}

// The instance must not be null here, while GetPropInfo answers null for a null instance.
TPropList GetPropList(const TObject* instance, TTypeKinds kinds) { return GetPropList(instance->ClassType(), kinds); }

bool IsPublishedProp(const TObject* instance, const std::string& propName) {
  return GetPropInfo(instance, propName) != nullptr;
}

// A stored function, where there is one, decides for this instance; the fixed StoredValue counts
// only without it.
bool IsStoredProp(TObject* instance, PPropInfo propInfo) {
  return propInfo->StoredFunc ? propInfo->StoredFunc(instance) : propInfo->StoredValue;
}

namespace {
// Throws instead of returning null, so the callers can use the result unchecked. A null instance
// ends in the same error, since GetPropInfo finds nothing for it.
PPropInfo FindProp(const TObject* instance, const std::string& propName) {
  PPropInfo p = GetPropInfo(instance, propName);
  if (!p) throw EPropertyError(Format("Property %s does not exist", {propName}));
  return p;
}
[[noreturn]] void KindError(PPropInfo p) {
  throw EPropertyError(Format("Invalid property type: %s", {p->PropType->Name}));
}
[[noreturn]] void ReadOnlyError(PPropInfo p) { throw EPropertyError(Format("Property %s is read-only", {p->Name})); }
}  // namespace

bool IsStoredProp(TObject* instance, const std::string& propName) {
  return IsStoredProp(instance, FindProp(instance, propName));
}
TTypeKind PropType(const TObject* instance, const std::string& propName) {
  return FindProp(instance, propName)->PropType->Kind;
}
bool PropIsType(const TObject* instance, const std::string& propName, TTypeKind kind) {
  return PropType(instance, propName) == kind;
}

// ---- Reading and writing ------------------------------------------------------------------

Int64 GetOrdProp(TObject* instance, PPropInfo p) {
  if (p->GetOrd) return p->GetOrd(instance);
  // An object property reads as the object's address. SetOrdProp does not take such a property, so
  // the number can be compared but not written back.
  if (p->GetObj) return static_cast<Int64>(reinterpret_cast<std::intptr_t>(p->GetObj(instance)));
  KindError(p);
}

void SetOrdProp(TObject* instance, PPropInfo p, Int64 value) {
  // The getter stands for the property's kind, so it is tested before the setter: a property of
  // another kind is reported as a type error, and only one of the right kind as read-only. The
  // other setters below keep this order.
  if (!p->GetOrd) KindError(p);
  if (!p->SetOrd) ReadOnlyError(p);
  PTypeInfo t = p->PropType;
  if ((t->Kind == tkEnumeration || t->Kind == tkChar) && (value < t->MinValue || value > t->MaxValue))
    throw EPropertyError(Format("Invalid property value: %d for %s", {value, p->Name}));
  if (t->Kind == tkSet) {
    // Drops bits that stand for no element. With three elements the mask is 7, so a value of 13
    // (1101) becomes 5 (0101).
    Int64 count = t->CompType->MaxValue - t->CompType->MinValue + 1;
    if (count < 32) value &= (Int64(1) << count) - 1;
  }
  p->SetOrd(instance, value);
}

std::string GetEnumProp(TObject* instance, PPropInfo p) { return GetEnumName(p->PropType, GetOrdProp(instance, p)); }

void SetEnumProp(TObject* instance, PPropInfo p, const std::string& value) {
  Int64 v = GetEnumValue(p->PropType, value);
  // Only for an enumeration does a negative result mean an unknown name; for an integer property
  // "-5" is a proper value.
  if (v < 0 && p->PropType->Kind == tkEnumeration)
    throw EPropertyError(Format("Invalid property element: %s", {value}));
  SetOrdProp(instance, p, v);
}

std::string GetSetProp(TObject* instance, PPropInfo p, bool brackets) {
  // Checked before the conversion, because SetToString follows CompType, which belongs to set
  // types.
  if (p->PropType->Kind != tkSet) KindError(p);
  return SetToString(p->PropType, GetOrdProp(instance, p), brackets);
}

void SetSetProp(TObject* instance, PPropInfo p, const std::string& value) {
  if (p->PropType->Kind != tkSet) KindError(p);
  SetOrdProp(instance, p, StringToSet(p->PropType, value));
}

Extended GetFloatProp(TObject* instance, PPropInfo p) {
  if (!p->GetFloat) KindError(p);
  return p->GetFloat(instance);
}

void SetFloatProp(TObject* instance, PPropInfo p, Extended value) {
  if (!p->GetFloat) KindError(p);
  if (!p->SetFloat) ReadOnlyError(p);
  p->SetFloat(instance, value);
}

std::string GetStrProp(TObject* instance, PPropInfo p) {
  if (!p->GetStr) KindError(p);
  return p->GetStr(instance);
}

void SetStrProp(TObject* instance, PPropInfo p, const std::string& value) {
  if (!p->GetStr) KindError(p);
  if (!p->SetStr) ReadOnlyError(p);
  p->SetStr(instance, value);
}

Int64 GetInt64Prop(TObject* instance, PPropInfo p) { return GetOrdProp(instance, p); }
void SetInt64Prop(TObject* instance, PPropInfo p, Int64 value) { SetOrdProp(instance, p, value); }

TMethod GetMethodProp(TObject* instance, PPropInfo p) {
  if (!p->GetMeth) KindError(p);
  return p->GetMeth(instance);
}

void SetMethodProp(TObject* instance, PPropInfo p, const TMethod& value) {
  if (!p->GetMeth) KindError(p);
  if (!p->SetMeth) ReadOnlyError(p);
  // A method without code passes, as that is how a handler is cleared. Otherwise both signatures
  // must be known and equal. The type_info objects are compared by value and not by address, since
  // libraries may each have their own object for one signature.
  if (value.Code && (!value.Signature || !p->PropType->MethodSignature ||
                     *value.Signature != *p->PropType->MethodSignature))
    throw EPropertyError(Format("Invalid property value: the method does not suit %s", {p->Name}));
  p->SetMeth(instance, value);
}

// Null means either that the property is empty or that its object is not of minClass; a null
// minClass accepts any object.
TObject* GetObjectProp(TObject* instance, PPropInfo p, TClass minClass) {
  if (!p->GetObj) KindError(p);
  TObject* o = p->GetObj(instance);
  // For StringsClass a C++ cast is tried as well, so an object derived from TStrings is accepted
  // even if its class metadata does not lead back to the record made above.
  if (o && minClass && !o->InheritsFrom(minClass) && !(minClass == StringsClass() && dynamic_cast<TStrings*>(o)))
    return nullptr;
  return o;
}

void SetObjectProp(TObject* instance, PPropInfo p, TObject* value) {
  if (!p->GetObj) KindError(p);
  if (!p->SetObj) ReadOnlyError(p);
  p->SetObj(instance, value);
}

// These make the overloads that take a name. An unknown name throws in FindProp before anything is
// read or written. GetSetProp and GetObjectProp have a further parameter and are written out
// below.
#define CLASSES_BY_NAME_GET(R, Fn) \
  R Fn(TObject* instance, const std::string& propName) { return Fn(instance, FindProp(instance, propName)); }
#define CLASSES_BY_NAME_SET(T, Fn)                                      \
  void Fn(TObject* instance, const std::string& propName, T value) { \
    Fn(instance, FindProp(instance, propName), value);                \
  }
CLASSES_BY_NAME_GET(Int64, GetOrdProp)
CLASSES_BY_NAME_SET(Int64, SetOrdProp)
CLASSES_BY_NAME_GET(std::string, GetEnumProp)
CLASSES_BY_NAME_SET(const std::string&, SetEnumProp)
CLASSES_BY_NAME_SET(const std::string&, SetSetProp)
CLASSES_BY_NAME_GET(Extended, GetFloatProp)
CLASSES_BY_NAME_SET(Extended, SetFloatProp)
CLASSES_BY_NAME_GET(std::string, GetStrProp)
CLASSES_BY_NAME_SET(const std::string&, SetStrProp)
CLASSES_BY_NAME_GET(Int64, GetInt64Prop)
CLASSES_BY_NAME_SET(Int64, SetInt64Prop)
CLASSES_BY_NAME_GET(TMethod, GetMethodProp)
CLASSES_BY_NAME_SET(const TMethod&, SetMethodProp)
CLASSES_BY_NAME_SET(TObject*, SetObjectProp)
#undef CLASSES_BY_NAME_GET
#undef CLASSES_BY_NAME_SET

std::string GetSetProp(TObject* instance, const std::string& propName, bool brackets) {
  return GetSetProp(instance, FindProp(instance, propName), brackets);
}
TObject* GetObjectProp(TObject* instance, const std::string& propName, TClass minClass) {
  return GetObjectProp(instance, FindProp(instance, propName), minClass);
}

// ---- Enumerations and sets ----------------------------------------------------------------

std::string GetEnumName(PTypeInfo t, Int64 value) {
  if (t->Kind == tkEnumeration) {
    // The range test keeps the index inside NameList; a value outside it gives an empty string.
    // Types that are not enumerations come out as numbers.
    if (value < t->MinValue || value > t->MaxValue) return {};
    return t->NameList[static_cast<std::size_t>(value - t->MinValue)];
  }
  return IntToStr(static_cast<long long>(value));
}

Int64 GetEnumValue(PTypeInfo t, const std::string& name) {
  if (t->Kind == tkEnumeration) {
    for (std::size_t i = 0; i < t->NameList.size(); ++i)
      if (SameText(t->NameList[i], name)) return t->MinValue + static_cast<Int64>(i);
    // Cannot be taken for an ordinal, because NewEnum starts its enumerations at 0.
    return -1;
  }
  Int64 v;
  return TryStrToInt64(name, v) ? v : -1;
}

std::string SetToString(PTypeInfo setType, Int64 value, bool brackets) {
  PTypeInfo e = setType->CompType;
  std::string result;
  // The bit number is the distance from MinValue. For elements A, B, C the value 5 (101) gives
  // "A,C", or "[A,C]" with brackets.
  for (Int64 i = e->MinValue; i <= e->MaxValue && i - e->MinValue < 32; ++i) {
    if (value & (Int64(1) << (i - e->MinValue))) {
      if (!result.empty()) result += ',';
      result += GetEnumName(e, i);
    }
  }
  return brackets ? "[" + result + "]" : result;
}

Int64 StringToSet(PTypeInfo setType, const std::string& value) {
  std::string s = Trim(value);
  // The brackets may be left out. "[A, C]" and "A,C" both give 5 when A, B, C are 0 to 2, and "[]"
  // or an empty text gives the empty set.
  if (!s.empty() && s.front() == '[') s.erase(0, 1);
  if (!s.empty() && s.back() == ']') s.pop_back();
  Int64 result = 0;
  std::string element;
  for (char c : s + ",") {
    if (c != ',') {
      element += c;
      continue;
    }
    std::string name = Trim(element);
    element.clear();
    // Skips empty elements, such as the one left by a trailing comma. Naming an element twice does
    // no harm either, since its bit is just set again.
    if (name.empty()) continue;
    Int64 v = GetEnumValue(setType->CompType, name);
    // Refuses unknown names and elements beyond bit 31, which the 32-bit set cannot hold.
    if (v < 0 || v - setType->CompType->MinValue >= 32)
      throw EPropertyError(Format("Invalid property element: %s", {name}));
    result |= Int64(1) << (v - setType->CompType->MinValue);
  }
  return result;
}

// ---- Published methods --------------------------------------------------------------------

const TPublishedMethod* MethodAddress(TClass cls, const std::string& name) {
  // Held over the whole walk, so the tables cannot be filled or released by another thread
  // meanwhile. The search goes from the class up to its ancestors, so a name published again in a
  // descendant hides the inherited one.
  std::lock_guard lock(MetadataMutex());
  for (TClass c = cls; c; c = c->ClassParent())
    for (const TPublishedMethod& m : PublishedTablesOf(c).Methods)
      if (SameText(m.Name, name)) return &m;
  return nullptr;
}

// The reverse of MethodAddress, matching by code and not by name. An empty result means that the
// method has no code or is published nowhere in the class or its ancestors.
std::string MethodName(TClass cls, const TMethod& method) {
  if (!method.Code) return {};
  std::lock_guard lock(MetadataMutex());
  for (TClass c = cls; c; c = c->ClassParent())
    for (const TPublishedMethod& m : PublishedTablesOf(c).Methods)
      if (m.Code.SameCode(method)) return m.Name;
  return {};
}

// Gives only what the class itself publishes; the two functions above follow the parents
// themselves.
const std::vector<TPublishedMethod>& GetPublishedMethods(TClass cls) { return PublishedTablesOf(cls).Methods; }
