// Automation: BSTR (UTF-16 strings, converted to and from Windows-1252 at the edges), a
// VARIANT subset (I2, I4, BOOL, BSTR, DISPATCH, UNKNOWN, ERROR and BYREF of those), IDispatch
// with EXCEPINFO, and type libraries in the platform's own binary format (layout in
// platform/ole/README.md) registered under HKEY_CLASSES_ROOT\TypeLib.
#pragma once
#include <ole/Com.h>

#include <memory>
#include <string>
#include <vector>

using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using DISPID = std::int32_t;
using LCID = DWORD;
using VARTYPE = Word;
using VARIANT_BOOL = std::int16_t;
using SCODE = std::int32_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// A string with its length kept before the characters and a terminating zero after them.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, unsigned length);
void SysFreeString(BSTR text);
unsigned SysStringLen(BSTR text);
// Windows-1252 text to and from a BSTR; characters without a Windows-1252 form become '?'.
BSTR BstrFromAnsi(const std::string& text);
std::string AnsiFromBstr(BSTR text);

enum : VARTYPE {
  VT_EMPTY = 0, VT_I2 = 2, VT_I4 = 3, VT_BSTR = 8, VT_DISPATCH = 9, VT_ERROR = 10, VT_BOOL = 11,
  VT_VARIANT = 12, VT_UNKNOWN = 13, VT_BYREF = 0x4000
};

struct IDispatch;
struct VARIANT {
  VARTYPE vt;
  union {
    std::int16_t iVal;
    std::int32_t lVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IDispatch* pdispVal;
    IUnknown* punkVal;
    std::int16_t* piVal;
    std::int32_t* plVal;
    VARIANT_BOOL* pboolVal;
    BSTR* pbstrVal;
    VARIANT* pvarVal;
  };
};
using VARIANTARG = VARIANT;
void VariantInit(VARIANT* v);
// Frees what the variant owns (its string, its reference) and leaves it empty.
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
// Converts to I2, I4, BOOL or BSTR (following one BYREF); DISP_E_TYPEMISMATCH otherwise.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, Word flags, VARTYPE type);

// Values of a variant as the control side reads them (BYREF followed).
namespace ole {
VARIANT MakeI2(std::int16_t v);
VARIANT MakeI4(std::int32_t v);
VARIANT MakeBool(bool v);
VARIANT MakeBstr(const std::string& v);
// DISP_E_TYPEMISMATCH when it does not convert.
HRESULT ReadI4(const VARIANT& v, std::int32_t& out);
HRESULT ReadString(const VARIANT& v, std::string& out);
}  // namespace ole

struct EXCEPINFO {
  Word wCode;
  Word wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};
void ClearExcepInfo(EXCEPINFO* e);

// Arguments in reverse order (the last argument first), named arguments only for property puts.
struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  unsigned cArgs;
  unsigned cNamedArgs;
};

constexpr Word DISPATCH_METHOD = 1;
constexpr Word DISPATCH_PROPERTYGET = 2;
constexpr Word DISPATCH_PROPERTYPUT = 4;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = static_cast<HRESULT>(0x8002801D);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = static_cast<HRESULT>(0x8002802B);
constexpr HRESULT TYPE_E_INVALIDSTATE = static_cast<HRESULT>(0x80028029);
constexpr HRESULT TYPE_E_CANTLOADLIBRARY = static_cast<HRESULT>(0x80029C4A);
constexpr HRESULT TYPE_E_REGISTRYACCESS = static_cast<HRESULT>(0x8002801C);

struct ITypeInfo;
struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(unsigned* count) = 0;
  virtual HRESULT GetTypeInfo(unsigned index, LCID lcid, ITypeInfo** info) = 0;
  // Names are Windows-1252 here (the platform's strings); compared without regard to case.
  virtual HRESULT GetIDsOfNames(const IID& iid, const std::string* names, unsigned count, LCID lcid,
                                DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, Word flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* excepInfo, unsigned* argError) = 0;
protected:
  ~IDispatch() = default;
};
extern const IID IID_IDispatch;

// Helpers for callers: property get/put and method call by DISPID, arguments in natural order.
namespace ole {
HRESULT GetProperty(IDispatch* d, DISPID id, VARIANT* result, EXCEPINFO* e = nullptr);
HRESULT PutProperty(IDispatch* d, DISPID id, const VARIANT& value, EXCEPINFO* e = nullptr);
HRESULT CallMethod(IDispatch* d, DISPID id, std::vector<VARIANT> args, VARIANT* result,
                   EXCEPINFO* e = nullptr);
}  // namespace ole

// ---- Type libraries.
enum class TMemberKind : Byte { Property = 1, Method = 2 };
struct TTypeParam {
  std::string name;
  VARTYPE type = VT_I4;  // with VT_BYREF for arguments passed by reference
};
struct TTypeMember {
  DISPID id = 0;
  std::string name;
  TMemberKind kind = TMemberKind::Property;
  VARTYPE type = VT_EMPTY;  // property type or method result (VT_EMPTY: none)
  std::vector<TTypeParam> params;
};
struct TTypeInterface {
  GUID iid{};
  std::string name;
  bool isEventSource = false;  // the outgoing (event) interface of a class
  std::vector<TTypeMember> members;
};
struct TTypeLibData {
  GUID guid{};
  Word major = 1, minor = 0;
  std::string name;
  std::vector<TTypeInterface> interfaces;
};
// The binary form kept as a library's type library; Parse checks every length against the
// data and answers false (leaving `out` alone) on anything malformed.
std::vector<Byte> SerializeTypeLib(const TTypeLibData& lib);
bool ParseTypeLib(const Byte* data, std::size_t size, TTypeLibData& out);

struct ITypeInfo : IUnknown {
  virtual const TTypeInterface& Describe() = 0;
  virtual HRESULT GetIDsOfNames(const std::string* names, unsigned count, DISPID* ids) = 0;
  // The member's name followed by its parameters' names.
  virtual HRESULT GetNames(DISPID id, std::vector<std::string>& names) = 0;
protected:
  ~ITypeInfo() = default;
};
struct ITypeLib : IUnknown {
  virtual const TTypeLibData& Describe() = 0;
  virtual unsigned GetTypeInfoCount() = 0;
  virtual HRESULT GetTypeInfo(unsigned index, ITypeInfo** info) = 0;
  virtual HRESULT GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** info) = 0;
protected:
  ~ITypeLib() = default;
};
extern const IID IID_ITypeInfo;
extern const IID IID_ITypeLib;

HRESULT CreateTypeLib(const TTypeLibData& data, ITypeLib** lib);
struct HINSTANCE__;  // rtl/Resources.h
using HMODULE = HINSTANCE__*;
// The type library a module carries as its resource "TYPELIB" 1 (res/TYPELIB/1.tlb):
// TYPE_E_CANTLOADLIBRARY without one, TYPE_E_INVALIDSTATE when it does not parse.
HRESULT LoadTypeLibFromModule(HMODULE module, ITypeLib** lib);
// Loads the library file and reads its type library resource (as above); the library is
// released again.
HRESULT LoadTypeLib(const std::string& libraryFile, ITypeLib** lib);
// HKEY_CLASSES_ROOT\TypeLib\{guid}\<major>.<minor> = name, \0\win32 = file, \FLAGS = 0;
// TYPE_E_REGISTRYACCESS when the store refuses the write.
HRESULT RegisterTypeLib(ITypeLib* lib, const std::string& libraryFile);
HRESULT UnRegisterTypeLib(const GUID& guid, Word major, Word minor);
// By identity and version: the registered file's type library.
HRESULT LoadRegTypeLib(const GUID& guid, Word major, Word minor, ITypeLib** lib);
