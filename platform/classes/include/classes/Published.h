// IMPLEMENT_CLASS: defines a declared class's metadata and publishes its properties and
// methods, one short line each, in declaration order. Include this header only in the
// source file of the class.
//
//   IMPLEMENT_CLASS(TDatabaseLink) {
//     Published<&TDatabaseLink::GetActive, &TDatabaseLink::SetActive>("Active", false);
//     Published<&TDatabaseLink::GetDatabaseName, &TDatabaseLink::SetDatabaseName>("DatabaseName");
//     Published<&TDatabaseLink::GetColor, &TDatabaseLink::SetColor>("Color", clWindow)
//         .Type(TypeInfo_TColor());
//     Published<&TDatabaseLink::GetFont, &TDatabaseLink::SetFont>("Font")
//         .Stored<&TDatabaseLink::IsFontStored>();
//     Published<&TDatabaseLink::OnChange>("OnChange");       // a field: read and written
//     PublishedMethod("ListChanged", &TMainForm::ListChanged);
//   }
//
// A getter is a member function returning the value (or a const reference to it) or a data
// member; a setter a member function taking the value or a data member; without a setter a
// property published with a getter function is read-only. The value type gives the kind
// (see TypeInfo<T> in classes/TypInfo.h); .Type() names another type of the same kind
// (TColor, TCursor, TDateTime...). Ordinal and set properties take a default, which is not
// written to form streams; without one they are always written.
#pragma once
#include <classes/ClassInfo.h>
#include <classes/TypInfo.h>

#include <cstddef>
#include <type_traits>

class TComponent;
class TCollection;

namespace classes::detail {

template <class T>
struct MemberClass;
template <class C, class M>
struct MemberClass<M C::*> {
  using type = C;
};

// T's Notification as a class deriving from T sees it: a control declares its Notification
// protected, which no code outside the class and its descendants may name.
template <class T>
struct NotificationProbe : T {
  static constexpr bool kSeen = requires { &NotificationProbe::Notification; };
  // A pointer to the member names the class that declares it.
  static auto Member() { return &NotificationProbe::Notification; }
};

template <class T>
constexpr bool NotificationSeen() {
  if constexpr (std::is_final_v<T>) return requires { &T::Notification; };
  else return NotificationProbe<T>::kSeen;
}

template <class T>
auto NotificationMember() {
  if constexpr (std::is_final_v<T>) return &T::Notification;
  else return NotificationProbe<T>::Member();
}

// Whether every Notification a component of class T runs acts only on components it is
// linked with (see TComponent::Notification): T's Notification is the base's, or it is
// declared by a class that says so of itself (its own NotificationOnLinksOnly) and the
// Notification that one calls is of the same kind. Anything not known is taken as not.
template <class T>
constexpr bool NotificationOnLinksOnlyOf() {
  if constexpr (!NotificationSeen<T>()) {
    return false;
  } else {
    using Declarer = typename MemberClass<decltype(NotificationMember<T>())>::type;
    if constexpr (std::is_same_v<Declarer, TComponent>) {
      return true;
    } else if constexpr (requires {
                           typename Declarer::NotificationOnLinksOnly;
                           typename Declarer::ClassesSelf;
                           typename Declarer::inherited;
                         }) {
      if constexpr (std::is_same_v<typename Declarer::NotificationOnLinksOnly, Declarer> &&
                    std::is_same_v<typename Declarer::ClassesSelf, Declarer>)
        return NotificationOnLinksOnlyOf<typename Declarer::inherited>();
      else
        return false;
    } else {
      return false;
    }
  }
}

// Kept with a class's metadata when the class is first asked for, read by the owner of its
// components.
void NoteNotificationOnLinksOnly(TClass cls, bool value);
bool NotificationOnLinksOnly(TClass cls);

template <class T>
constexpr TClassInfo::Factory FactoryOf() {
  if constexpr (std::is_abstract_v<T>) return nullptr;
  else if constexpr (std::is_constructible_v<T, TComponent*>)
    return [](void* arg) -> TObject* { return new T(static_cast<TComponent*>(arg)); };
  else if constexpr (std::is_constructible_v<T, TCollection*>)
    return [](void* arg) -> TObject* { return new T(static_cast<TCollection*>(arg)); };
  else if constexpr (std::is_default_constructible_v<T>)
    return [](void*) -> TObject* { return new T(); };
  else return nullptr;
}

// Called by the class layer while it publishes a class's members.
TPropInfo& AddProperty(const char* name, PTypeInfo type);
void AddMethod(const char* name, const TMethod& code);

template <auto G>
decltype(auto) GetValue(TObject* o) {
  using C = typename MemberClass<decltype(G)>::type;
  if constexpr (std::is_member_function_pointer_v<decltype(G)>) return (static_cast<C*>(o)->*G)();
  else return (static_cast<C*>(o)->*G);
}

template <auto S, class V>
void SetValue(TObject* o, V&& v) {
  using C = typename MemberClass<decltype(S)>::type;
  if constexpr (std::is_member_function_pointer_v<decltype(S)>) (static_cast<C*>(o)->*S)(std::forward<V>(v));
  else static_cast<C*>(o)->*S = std::forward<V>(v);
}

template <class V>
constexpr bool IsOrdinal = std::is_integral_v<V> || std::is_enum_v<V>;
template <class V>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<SetOf<E>> : std::true_type {};
template <class V>
struct IsEvent : std::false_type {};
template <class Sig>
struct IsEvent<TEvent<Sig>> : std::true_type {};

template <class V>
Int64 ToOrd(const V& v) {
  if constexpr (IsSet<V>::value) return v.Bits();
  else if constexpr (std::is_same_v<V, char>) return static_cast<unsigned char>(v);
  else return static_cast<Int64>(v);
}
template <class V>
V FromOrd(Int64 v) {
  if constexpr (IsSet<V>::value) return V::FromBits(static_cast<std::uint32_t>(v));
  else if constexpr (std::is_same_v<V, bool>) return v != 0;
  else return static_cast<V>(v);
}

[[noreturn]] void InvalidObjectClass(TObject* value, TClass expected);
Extended CurrencyToExtended(const void* currency);
void ExtendedToCurrency(Extended value, void* currency);

template <auto G, auto S, class V>
void FillAccessors(TPropInfo& p) {
  constexpr bool writable = !std::is_same_v<decltype(S), std::nullptr_t> ||
                            std::is_member_object_pointer_v<decltype(G)>;
  [[maybe_unused]] constexpr auto W = [] {
    if constexpr (std::is_same_v<decltype(S), std::nullptr_t>) return G;
    else return S;
  }();
  if constexpr (IsOrdinal<V> || IsSet<V>::value) {
    p.GetOrd = [](TObject* o) -> Int64 { return ToOrd<V>(GetValue<G>(o)); };
    if constexpr (writable) p.SetOrd = [](TObject* o, Int64 v) { SetValue<W>(o, FromOrd<V>(v)); };
  } else if constexpr (std::is_floating_point_v<V>) {
    p.GetFloat = [](TObject* o) -> Extended { return static_cast<Extended>(GetValue<G>(o)); };
    if constexpr (writable) p.SetFloat = [](TObject* o, Extended v) { SetValue<W>(o, static_cast<V>(v)); };
  } else if constexpr (std::is_same_v<V, Currency>) {
    p.GetFloat = [](TObject* o) -> Extended {
      V v = GetValue<G>(o);
      return CurrencyToExtended(&v);
    };
    if constexpr (writable)
      p.SetFloat = [](TObject* o, Extended e) {
        V v;
        ExtendedToCurrency(e, &v);
        SetValue<W>(o, v);
      };
  } else if constexpr (std::is_same_v<V, std::string>) {
    p.GetStr = [](TObject* o) -> std::string { return GetValue<G>(o); };
    if constexpr (writable) p.SetStr = [](TObject* o, const std::string& v) { SetValue<W>(o, v); };
  } else if constexpr (IsEvent<V>::value) {
    p.GetMeth = [](TObject* o) -> TMethod { return GetValue<G>(o).GetMethod(); };
    if constexpr (writable) p.SetMeth = [](TObject* o, const TMethod& m) { SetValue<W>(o, V(m)); };
  } else if constexpr (std::is_pointer_v<V>) {
    using T = std::remove_cv_t<std::remove_pointer_t<V>>;
    p.GetObj = [](TObject* o) -> TObject* { return const_cast<T*>(GetValue<G>(o)); };
    if constexpr (writable)
      p.SetObj = [](TObject* o, TObject* v) {
        T* t = dynamic_cast<T*>(v);
        if (v && !t) InvalidObjectClass(v, ClassOf<T>());
        SetValue<W>(o, t);
      };
  } else {
    static_assert(IsOrdinal<V>, "this type cannot be published");
  }
}

}  // namespace classes::detail

// What Published returns: refines the property just published.
class TPropBuilder {
public:
  explicit TPropBuilder(TPropInfo& p) : p_(p) {}
  // Another type of the same kind (TColor for an int, TDateTime for a double...).
  TPropBuilder& Type(PTypeInfo type);
  TPropBuilder& Default(Int64 value) { p_.Default = value; return *this; }
  TPropBuilder& NoDefault() { p_.Default = ::NoDefault; return *this; }
  TPropBuilder& Stored(bool stored) { p_.StoredValue = stored; p_.StoredFunc = nullptr; return *this; }
  // Stored when the member function returns true.
  template <auto F>
  TPropBuilder& Stored() {
    using C = typename classes::detail::MemberClass<decltype(F)>::type;
    p_.StoredFunc = [](TObject* o) -> bool { return (static_cast<C*>(o)->*F)(); };
    return *this;
  }

private:
  TPropInfo& p_;
};

template <auto G, auto S = nullptr>
TPropBuilder Published(const char* name) {
  using V = std::remove_cvref_t<decltype(classes::detail::GetValue<G>(nullptr))>;
  TPropInfo& p = classes::detail::AddProperty(name, TypeInfo<V>());
  classes::detail::FillAccessors<G, S, V>(p);
  return TPropBuilder(p);
}

template <auto G, auto S = nullptr, class D>
TPropBuilder Published(const char* name, const D& defaultValue) {
  using V = std::remove_cvref_t<decltype(classes::detail::GetValue<G>(nullptr))>;
  static_assert(classes::detail::IsOrdinal<V> || classes::detail::IsSet<V>::value,
                "only ordinal and set properties have defaults");
  TPropBuilder b = Published<G, S>(name);
  b.Default(classes::detail::ToOrd<V>(V(defaultValue)));
  return b;
}

// Publishes a method so that form streams can bind events to it by name.
template <class C, class R, class... A>
void PublishedMethod(const char* name, R (C::*method)(A...)) {
  classes::detail::AddMethod(name, TEvent<R(A...)>(static_cast<C*>(nullptr), method).GetMethod());
}

#define IMPLEMENT_CLASS(Name)                                                                   \
  static void ClassesPublish_##Name();                                                          \
  TClass Name::StaticClass() noexcept {                                                         \
    static const TClassInfo info(#Name, &Name::inherited::StaticClass, typeid(Name),            \
                                 ::classes::detail::FactoryOf<Name>(), &ClassesPublish_##Name); \
    static const bool noted = (::classes::detail::NoteNotificationOnLinksOnly(                  \
                                   &info, ::classes::detail::NotificationOnLinksOnlyOf<Name>()), \
                               true);                                                           \
    (void)noted;                                                                                \
    return &info;                                                                               \
  }                                                                                             \
  TClass Name::ClassType() const noexcept { return StaticClass(); }                             \
  static void ClassesPublish_##Name()
