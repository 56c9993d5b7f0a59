// The common body of the components' notification sinks: a reference-counted object that
// implements one sink interface of the platform and holds a plain (not counted) reference to
// its component. Each notification raises the component's event, when assigned, with the sink
// itself as sender, and answers success to the engine whether or not an event ran.
// Private to the speech package.
#pragma once
#include <sapi/Speech.h>

#include <rtl/Object.h>

#include <utility>

template <class Owner, class Interface, const IID& InterfaceId>
class TSpeechSink : public TObject, public sapi::TRefCounted, public Interface {
public:
  explicit TSpeechSink(Owner* owner) : owner_(owner) {}
  SAPI_IUNKNOWN_IMPL

protected:
  template <class Event, class... Args>
  HRESULT Raise(Event& event, Args&&... args) {
    if (event) event(this, std::forward<Args>(args)...);
    return S_OK;
  }

  Owner* owner_;

private:
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == InterfaceId) return static_cast<Interface*>(this);
    return nullptr;
  }
};
