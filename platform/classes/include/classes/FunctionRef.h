// TFunctionRef: a non-owning reference to something callable, for call-backs that are used
// while a call runs (a filer's defined-property readers and writers, GetChildren's child
// procedure). It is two pointers; pass lambdas directly.
#pragma once
#include <cstddef>
#include <type_traits>
#include <utility>

template <class Sig>
class TFunctionRef;

template <class R, class... Args>
class TFunctionRef<R(Args...)> {
public:
  TFunctionRef() = default;
  TFunctionRef(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<F>, TFunctionRef> &&
                                               std::is_invocable_r_v<R, F&, Args...>>>
  TFunctionRef(F&& f)  // NOLINT: implicit on purpose
      : object_(const_cast<void*>(static_cast<const void*>(__builtin_addressof(f)))),
        call_([](void* o, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<Args>(args)...);
        }) {}

  explicit operator bool() const { return call_ != nullptr; }
  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
  void* object_ = nullptr;
  R (*call_)(void*, Args...) = nullptr;
};
