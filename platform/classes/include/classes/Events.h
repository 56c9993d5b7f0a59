// Events: method pointers, an object and one of its member functions, as the class library
// keeps them in OnX members. Two method pointers are equal when they name the same member
// of the same object. Form streams bind them by method name through the published methods
// of the root's class (PublishedMethod, MethodAddress and MethodName in classes/TypInfo.h).
//
//   TNotifyEvent OnChange;                       // a member of a component
//   OnChange = {form, &TMainForm::ListChanged};  // bind
//   if (OnChange) OnChange(this);                // fire, in the DoChange dispatcher
//   OnChange = nullptr;                          // unbind
//
// The object must derive from TObject (single, non-virtual inheritance), as the class
// library's "of object" types require.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <utility>

class TObject;

// The type-erased form of every event: GetMethodProp/SetMethodProp and the filer use it.
struct TMethod {
  TObject* Data = nullptr;
  void (*Code)() = nullptr;             // the invoker that calls Member on Data; null: unassigned
  std::uintptr_t Member[2] = {0, 0};    // the member function pointer, bit for bit
  const std::type_info* Signature = nullptr;  // the handler's signature, R(Args...)

  explicit operator bool() const { return Code != nullptr; }
  // The same member function of the same class (the object may differ).
  bool SameCode(const TMethod& o) const {
    return Code == o.Code && Member[0] == o.Member[0] && Member[1] == o.Member[1];
  }
  bool operator==(const TMethod& o) const { return Data == o.Data && SameCode(o); }
};

template <class Sig>
class TEvent;

template <class R, class... Args>
class TEvent<R(Args...)> {
public:
  using Signature = R(Args...);

  TEvent() = default;
  TEvent(std::nullptr_t) {}
  template <class C, class B>
  TEvent(C* object, R (B::*member)(Args...)) {
    Bind<B, R (B::*)(Args...)>(object, member);
  }
  template <class C, class B>
  TEvent(C* object, R (B::*member)(Args...) const) {
    Bind<B, R (B::*)(Args...) const>(object, member);
  }
  // From the erased form; a method of another signature gives an unassigned event.
  explicit TEvent(const TMethod& method) {
    if (method.Code && method.Signature && *method.Signature == typeid(Signature)) m_ = method;
  }

  explicit operator bool() const { return m_.Code != nullptr; }
  bool operator==(const TEvent& o) const { return m_ == o.m_; }
  bool operator==(std::nullptr_t) const { return m_.Code == nullptr; }

  R operator()(Args... args) const {
    return reinterpret_cast<Invoker>(m_.Code)(m_.Data, m_.Member, std::forward<Args>(args)...);
  }

  const TMethod& GetMethod() const { return m_; }
  TObject* GetData() const { return m_.Data; }

  // An invoker of this signature that does nothing and returns a default value: the code of
  // a handler that has a name but no body yet (a handler named on a form under design), so
  // that firing it is safe.
  static void (*NullCode())() { return reinterpret_cast<void (*)()>(&NullInvoke); }

private:
  using Invoker = R (*)(TObject*, const std::uintptr_t*, Args...);

  static R NullInvoke(TObject*, const std::uintptr_t*, Args...) {
    if constexpr (!std::is_void_v<R>) return R();
  }

  template <class B, class M>
  static R Invoke(TObject* data, const std::uintptr_t* member, Args... args) {
    M m;
    std::memcpy(&m, member, sizeof m);
    return (static_cast<B*>(data)->*m)(std::forward<Args>(args)...);
  }

  template <class B, class M, class C>
  void Bind(C* object, M member) {
    static_assert(sizeof(M) <= sizeof(m_.Member), "member function pointers are two words");
    m_.Data = object;  // C derives from B and from TObject
    static_cast<void>(static_cast<B*>(object));
    m_.Code = reinterpret_cast<void (*)()>(&Invoke<B, M>);
    std::memcpy(m_.Member, &member, sizeof member);
    m_.Signature = &typeid(Signature);
  }

  TMethod m_;
};

// The most common event: something happened to Sender.
using TNotifyEvent = TEvent<void(TObject* Sender)>;
