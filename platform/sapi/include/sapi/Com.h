// The component object core the speech platform stands on: identifiers (GUID), result codes
// (HRESULT), IUnknown with reference counting and QueryInterface by identifier, class creation
// by identifier (CoCreateInstance, answering REGDB_E_CLASSNOTREG when no class is registered)
// and the task allocator (CoTaskMemAlloc/CoTaskMemFree) through which engines hand blocks to
// their callers.
#pragma once
#include <rtl/Types.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = std::int32_t;
using QWORD = std::uint64_t;

struct HWND__;
using HWND = HWND__*;

struct GUID {
  DWORD Data1;
  Word Data2;
  Word Data3;
  Byte Data4[8];
  bool operator==(const GUID& o) const;
  bool operator!=(const GUID& o) const { return !(*this == o); }
};
using TGUID = GUID;
using IID = GUID;
using CLSID = GUID;
extern const GUID GUID_NULL;
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
std::string GUIDToString(const GUID& g);

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

struct IUnknown {
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
protected:
  ~IUnknown() = default;
};
extern const IID IID_IUnknown;

// Raises EOleSysError carrying the code when hr is a failure; returns hr otherwise.
HRESULT OleCheck(HRESULT hr);

// Class creation by identifier. A factory creates the object and returns it with one
// reference, as IUnknown.
using TClassFactoryFunc = std::function<IUnknown*()>;
void CoRegisterClass(const CLSID& clsid, TClassFactoryFunc factory);
void CoUnregisterClass(const CLSID& clsid);
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, const IID& iid, void** object);
constexpr DWORD CLSCTX_ALL = 0x17;
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// The task allocator.
void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* block);
namespace sapi {
// Blocks currently handed out by CoTaskMemAlloc and not yet freed (a test's leak check).
long TaskMemOutstanding();
}

// A counted reference: holds one reference and releases it.
template <class T>
class ComPtr {
public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(const ComPtr& o) : p_(o.p_) { if (p_) p_->AddRef(); }
  ComPtr(ComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~ComPtr() { Reset(); }
  ComPtr& operator=(const ComPtr& o) { if (o.p_) o.p_->AddRef(); Reset(); p_ = o.p_; return *this; }
  ComPtr& operator=(ComPtr&& o) noexcept { if (this != &o) { Reset(); p_ = o.p_; o.p_ = nullptr; } return *this; }
  ComPtr& operator=(std::nullptr_t) { Reset(); return *this; }
  // Takes over a reference the caller already holds.
  static ComPtr Attach(T* p) { ComPtr c; c.p_ = p; return c; }
  // Adds a reference of its own.
  static ComPtr From(T* p) { if (p) p->AddRef(); return Attach(p); }
  void Reset() { if (p_) { T* p = p_; p_ = nullptr; p->Release(); } }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out-parameters: releases what is held and gives the slot.
  T** Put() { Reset(); return &p_; }
  void** PutVoid() { Reset(); return reinterpret_cast<void**>(&p_); }
  T* Detach() { T* p = p_; p_ = nullptr; return p; }
private:
  T* p_ = nullptr;
};

// Asks an object for an interface; nullptr when it is not offered.
template <class T>
ComPtr<T> QueryAs(IUnknown* unk, const IID& iid) {
  ComPtr<T> r;
  if (unk && unk->QueryInterface(iid, r.PutVoid()) != S_OK) r = nullptr;
  return r;
}

namespace sapi {
// Reference counting for objects of the platform; Release deletes at zero.
class TRefCounted {
public:
  virtual ~TRefCounted() = default;
  ULONG AddRefImpl() { return ++refs_; }
  ULONG ReleaseImpl() {
    ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
  }
  ULONG RefCount() const { return refs_; }
private:
  std::atomic<ULONG> refs_{1};
};
}  // namespace sapi

// The three IUnknown methods for a class deriving from sapi::TRefCounted and one or more
// interfaces; QueryInterface is written by the class as QueryInterfaceImpl.
#define SAPI_IUNKNOWN_IMPL                                                                  \
  HRESULT QueryInterface(const IID& iid, void** object) override {                          \
    if (!object) return E_POINTER;                                                          \
    *object = nullptr;                                                                      \
    void* p = QueryInterfaceImpl(iid);                                                      \
    if (!p) return E_NOINTERFACE;                                                           \
    AddRefImpl();                                                                           \
    *object = p;                                                                            \
    return S_OK;                                                                            \
  }                                                                                         \
  ULONG AddRef() override { return AddRefImpl(); }                                          \
  ULONG Release() override { return ReleaseImpl(); }
