// The component object core: identifiers (GUID), result codes (HRESULT), IUnknown with
// reference counting and QueryInterface by identifier, class creation by identifier, the task
// allocator, and servers in libraries found through the registry store
// (HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32), loaded with LoadLibrary and asked for their
// class objects through DllGetClassObject.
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
  bool operator<(const GUID& o) const;
};
using TGUID = GUID;
using IID = GUID;
using CLSID = GUID;
extern const GUID GUID_NULL;
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
std::string GUIDToString(const GUID& g);
// Reads that form (braces required, hex digits of either case); false when it is not one.
bool StringToGUID(const std::string& text, GUID& g);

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
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x8004018D);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9);
constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201);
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

// Creates objects of one class; servers in libraries hand one out through DllGetClassObject.
struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
protected:
  ~IClassFactory() = default;
};
extern const IID IID_IClassFactory;

// The exports of an in-process server library (extern "C").
using DllGetClassObjectFunc = HRESULT (*)(const CLSID& clsid, const IID& iid, void** object);
using DllCanUnloadNowFunc = HRESULT (*)();
using DllRegisterServerFunc = HRESULT (*)();

// Raises EOleSysError carrying the code when hr is a failure; returns hr otherwise.
HRESULT OleCheck(HRESULT hr);

// Classes of this process: a factory creates the object and returns it with one reference,
// as IUnknown. A provider is called once before the first look-up, so a layer can register
// its classes late.
using TClassFactoryFunc = std::function<IUnknown*()>;
void CoRegisterClass(const CLSID& clsid, TClassFactoryFunc factory);
void CoUnregisterClass(const CLSID& clsid);
void CoAddClassProvider(void (*provider)());

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_ALL = 0x17;
// The class object: from the process's classes, else from the registered library server.
HRESULT CoGetClassObject(const CLSID& clsid, DWORD context, void* reserved, const IID& iid, void** object);
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, const IID& iid, void** object);
// HKEY_CLASSES_ROOT\<progId>\CLSID; CO_E_CLASSSTRING when the ProgID is not registered.
HRESULT CLSIDFromProgID(const std::string& progId, CLSID& clsid);
// A "{...}" text, or a ProgID.
HRESULT CLSIDFromString(const std::string& text, CLSID& clsid);
// Frees the server libraries whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();
// The server libraries loaded now (file paths), for tests and diagnostics.
std::size_t CoLoadedServerCount();
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// The task allocator.
void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* block);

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

namespace ole {
// Blocks currently handed out by CoTaskMemAlloc and not yet freed (a test's leak check).
long TaskMemOutstanding();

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
}  // namespace ole

// The three IUnknown methods for a class deriving from ole::TRefCounted and one or more
// interfaces; QueryInterface is written by the class as QueryInterfaceImpl.
#define OLE_IUNKNOWN_IMPL                                                                   \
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

namespace ole {
// A class object: each CreateInstance calls make for a new object (one reference, or null when
// the class has nothing to offer). A server library passes its lock count, which LockServer
// moves, and its object count when each class object handed out keeps the library loaded too.
class TClassFactory : public TRefCounted, public IClassFactory {
public:
  explicit TClassFactory(TClassFactoryFunc make, std::atomic<long>* locks = nullptr,
                         std::atomic<long>* objects = nullptr);
  ~TClassFactory() override;
  OLE_IUNKNOWN_IMPL
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override;
  HRESULT LockServer(BOOL lock) override;
private:
  void* QueryInterfaceImpl(const IID& iid);
  TClassFactoryFunc make_;
  std::atomic<long>* locks_;
  std::atomic<long>* objects_;
};

// A new class object handed out as iid: what DllGetClassObject and CoGetClassObject answer.
HRESULT GetClassFactory(TClassFactoryFunc make, const IID& iid, void** object,
                        std::atomic<long>* locks = nullptr, std::atomic<long>* objects = nullptr);
}  // namespace ole
