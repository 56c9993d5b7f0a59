// BSTR, VARIANT, dispatch helpers and type libraries.
#include <ole/Automation.h>

#include <rtl/CodePage.h>
#include <rtl/Exceptions.h>
#include <rtl/Library.h>
#include <rtl/Registry.h>
#include <rtl/Resources.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

// Builds and reads the basic automation values, calls dispatch interfaces, and keeps type
// libraries. Strings carry a hidden length prefix, and the variant functions decide who frees them
// and who releases objects. A type library goes from TTypeLibData through SerializeTypeLib to a
// byte block, and ParseTypeLib turns that block, found as a module resource, back into the same
// structure. Library and type info objects then share one parsed, read-only copy. Registration
// stores the file path under the library's GUID and version, which LoadRegTypeLib follows back to
// the file.
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_ITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_ITypeLib = {0x00020402, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// ---- BSTR: a 4-byte byte count, the characters, a zero character.
BSTR SysAllocStringLen(const OLECHAR* text, unsigned length) {
  // Room for the prefix, the characters and a terminator: 3 characters take 4 + (3 + 1) * 2 = 12
  // bytes. The stored count is 6, as it is in bytes and leaves the terminator out.
  auto* block = static_cast<Byte*>(std::malloc(4 + (std::size_t(length) + 1) * sizeof(OLECHAR)));
  if (!block) return nullptr;
  std::uint32_t bytes = length * sizeof(OLECHAR);
  std::memcpy(block, &bytes, 4);
  // Callers hold a pointer to the characters, not to the block, so SysFreeString and SysStringLen
  // step back 4 bytes to reach the prefix.
  auto* chars = reinterpret_cast<OLECHAR*>(block + 4);
  // A null text is allowed and gives a zeroed string of the asked length for the caller to fill
  // in.
  if (text) std::memcpy(chars, text, bytes);
  else std::memset(chars, 0, bytes);
  chars[length] = 0;
  return chars;
}

// Measures up to the first zero character, so text with zeros inside must go through
// SysAllocStringLen instead. Null stays null rather than becoming an empty string.
BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  unsigned n = 0;
  while (text[n]) ++n;
  return SysAllocStringLen(text, n);
}

// Takes only strings made by SysAllocStringLen or SysAllocString, since it frees the block that
// starts 4 bytes before the text.
void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<Byte*>(text) - 4);
}

// Reads the length from the prefix without scanning, so embedded zeros count. A null string has
// length 0, the same as an empty one.
unsigned SysStringLen(BSTR text) {
  if (!text) return 0;
  std::uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<Byte*>(text) - 4, 4);
  return bytes / sizeof(OLECHAR);
}

// Widens byte by byte through the ANSI code page, one character per byte. The cast to unsigned
// char keeps bytes above 127 from turning negative. The caller owns the result.
BSTR BstrFromAnsi(const std::string& text) {
  std::u16string w;
  w.reserve(text.size());
  for (unsigned char c : text) w.push_back(char16_t(AnsiCharToUnicode(c)));
  return SysAllocStringLen(w.data(), unsigned(w.size()));
}

// Goes by the stored length, so embedded zeros survive, and a null string gives an empty one.
std::string AnsiFromBstr(BSTR text) {
  std::string r;
  unsigned n = SysStringLen(text);
  r.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    int c = UnicodeToAnsiChar(text[i]);
    // A negative result marks a character the code page cannot express; it becomes a question mark
    // so that the length stays the same.
    r.push_back(c < 0 ? '?' : char(c));
  }
  return r;
}

// ---- VARIANT.
void VariantInit(VARIANT* v) {
  // Overwrites without freeing, so it suits fresh storage or a value whose ownership has moved
  // elsewhere. A variant that still owns something needs VariantClear.
  std::memset(v, 0, sizeof *v);
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_POINTER;
  // A by-reference variant only points at storage owned by someone else, so nothing behind it is
  // freed or released.
  if (!(v->vt & VT_BYREF)) {
    if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
    else if ((v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) && v->punkVal) v->punkVal->Release();
  }
  // Back to VT_EMPTY, so clearing a second time does not free the same string or object again.
  VariantInit(v);
  return S_OK;
}

// Gives dest its own string or its own reference to the object. By-reference variants are copied
// as the bare pointer and go on sharing the caller's storage.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
  if (!dest || !source) return E_POINTER;
  VARIANT r = *source;
  if (!(r.vt & VT_BYREF)) {
    if (r.vt == VT_BSTR && source->bstrVal) {
      r.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
      if (!r.bstrVal) return E_OUTOFMEMORY;
    } else if ((r.vt == VT_DISPATCH || r.vt == VT_UNKNOWN) && r.punkVal) {
      r.punkVal->AddRef();
    }
  }
  // Cleared only once the copy is complete: a failed allocation leaves dest as it was, and dest
  // may be the same variant as source.
  VariantClear(dest);
  *dest = r;
  return S_OK;
}

namespace {
// The value behind one BYREF level.
bool Deref(const VARIANT& v, VARIANT& out) {
  // The result borrows: a string in it still belongs to the source, so callers must not clear it.
  // A variant that is not by reference passes through unchanged.
  VariantInit(&out);
  if (!(v.vt & VT_BYREF)) {
    out = v;
    return true;
  }
  // The pointer members share one storage in the union, so testing this one covers whichever type
  // is referred to.
  if (!v.piVal) return false;
  switch (v.vt & ~VT_BYREF) {
    case VT_I2: out.vt = VT_I2; out.iVal = *v.piVal; return true;
    case VT_I4: out.vt = VT_I4; out.lVal = *v.plVal; return true;
    case VT_BOOL: out.vt = VT_BOOL; out.boolVal = *v.pboolVal; return true;
    case VT_BSTR: out.vt = VT_BSTR; out.bstrVal = *v.pbstrVal; return true;
    // A reference to a variant may itself hold a reference, so this case follows the chain until
    // it reaches a value.
    case VT_VARIANT: return Deref(*v.pvarVal, out);
    default: return false;
  }
}
}  // namespace

// Reads an integer out of src without changing it. Empty variants and objects are a type mismatch,
// and out is written only on success.
HRESULT ole::ReadI4(const VARIANT& src, std::int32_t& out) {
  VARIANT v;
  if (!Deref(src, v)) return DISP_E_TYPEMISMATCH;
  switch (v.vt) {
    case VT_I2: out = v.iVal; return S_OK;
    case VT_I4: out = v.lVal; return S_OK;
    // The stored number is passed on as it is, so VARIANT_TRUE reads as -1, not 1.
    case VT_BOOL: out = v.boolVal; return S_OK;
    case VT_ERROR: out = v.scode; return S_OK;
    case VT_BSTR: {
      std::string s = AnsiFromBstr(v.bstrVal);
      char* end = nullptr;
      long long n = std::strtoll(s.c_str(), &end, 10);
      // The whole string must be a decimal number in 32-bit range: "12" passes, while "12x" stops
      // at the x and "3000000000" is too large. The empty test is needed because strtoll leaves
      // end on the terminator there, which would look like a full parse giving 0. Numbers beyond
      // 64 bits are clamped by strtoll and then fail the range test.
      if (s.empty() || *end || n < INT32_MIN || n > INT32_MAX) return DISP_E_TYPEMISMATCH;
      out = std::int32_t(n);
      return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

// The text counterpart of ReadI4. It accepts no VT_EMPTY, so callers that want an empty string for
// an empty variant must test for it first.
HRESULT ole::ReadString(const VARIANT& src, std::string& out) {
  VARIANT v;
  if (!Deref(src, v)) return DISP_E_TYPEMISMATCH;
  switch (v.vt) {
    case VT_BSTR: out = AnsiFromBstr(v.bstrVal); return S_OK;
    case VT_I2: out = std::to_string(v.iVal); return S_OK;
    case VT_I4: out = std::to_string(v.lVal); return S_OK;
    case VT_BOOL: out = v.boolVal ? "True" : "False"; return S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
}

// Converts by reading the source as a number or as text and building a new variant from that. The
// four types below are the only targets; the flags argument is ignored.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, Word, VARTYPE type) {
  if (!dest || !source) return E_POINTER;
  VARIANT r;
  VariantInit(&r);
  std::int32_t n = 0;
  std::string s;
  switch (type) {
    case VT_I2:
      // Narrowing is checked rather than cut off: the string "40000" reads as a number but is
      // refused for VT_I2.
      if (FAILED(ole::ReadI4(*source, n)) || n < -32768 || n > 32767) return DISP_E_TYPEMISMATCH;
      r = ole::MakeI2(std::int16_t(n));
      break;
    case VT_I4:
      if (FAILED(ole::ReadI4(*source, n))) return DISP_E_TYPEMISMATCH;
      r = ole::MakeI4(n);
      break;
    case VT_BOOL:
      // Text converts only when it is numeric, so "1" gives true while "True" is a type mismatch,
      // although ReadString writes booleans that way.
      if (FAILED(ole::ReadI4(*source, n))) return DISP_E_TYPEMISMATCH;
      r = ole::MakeBool(n != 0);
      break;
    case VT_BSTR:
      if (FAILED(ole::ReadString(*source, s))) return DISP_E_TYPEMISMATCH;
      r = ole::MakeBstr(s);
      break;
    default: return DISP_E_TYPEMISMATCH;
  }
  // As in VariantCopy, the new value is finished before the old one goes, so a variant can be
  // converted in place and a refused conversion leaves dest untouched.
  VariantClear(dest);
  *dest = r;
  return S_OK;
}

VARIANT ole::MakeI2(std::int16_t v) { VARIANT r; VariantInit(&r); r.vt = VT_I2; r.iVal = v; return r; }
VARIANT ole::MakeI4(std::int32_t v) { VARIANT r; VariantInit(&r); r.vt = VT_I4; r.lVal = v; return r; }
// Stores the automation constants rather than 1 and 0, since VARIANT_TRUE is -1.
VARIANT ole::MakeBool(bool v) {
  VARIANT r;
  VariantInit(&r);
  r.vt = VT_BOOL;
  r.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  return r;
}
// The variant owns the new string, so it has to end in VariantClear or be handed to an owner.
VARIANT ole::MakeBstr(const std::string& v) {
  VARIANT r;
  VariantInit(&r);
  r.vt = VT_BSTR;
  r.bstrVal = BstrFromAnsi(v);
  return r;
}

// Frees the three strings and zeroes the whole record, so it can be cleared again or reused for
// another call.
void ClearExcepInfo(EXCEPINFO* e) {
  if (!e) return;
  SysFreeString(e->bstrSource);
  SysFreeString(e->bstrDescription);
  SysFreeString(e->bstrHelpFile);
  std::memset(e, 0, sizeof *e);
}

HRESULT ole::GetProperty(IDispatch* d, DISPID id, VARIANT* result, EXCEPINFO* e) {
  DISPPARAMS p{nullptr, nullptr, 0, 0};
  return d->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &p, result, e, nullptr);
}

// A property put passes its value as a named argument with the id DISPID_PROPERTYPUT. The variant
// is copied bit for bit, so the caller still owns the string or object inside and clears it
// afterwards.
HRESULT ole::PutProperty(IDispatch* d, DISPID id, const VARIANT& value, EXCEPINFO* e) {
  VARIANT arg = value;
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS p{&arg, &named, 1, 1};
  return d->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, e, nullptr);
}

// Callers list arguments in reading order, but Invoke wants the last one first: (1, 2, 3) goes out
// as 3, 2, 1. The arguments stay the caller's to clear.
HRESULT ole::CallMethod(IDispatch* d, DISPID id, std::vector<VARIANT> args, VARIANT* result, EXCEPINFO* e) {
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS p{reversed.data(), nullptr, unsigned(reversed.size()), 0};
  return d->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &p, result, e, nullptr);
}

// ---- Type library binary form: "OTLB", version 1, then little-endian fields (README).
namespace {
// Bytes are written low first by shifting, so the format does not depend on the machine: Put32 of
// 0x01020304 gives 04 03 02 01.
void Put16(std::vector<Byte>& o, unsigned v) { o.push_back(Byte(v)); o.push_back(Byte(v >> 8)); }
void Put32(std::vector<Byte>& o, std::uint32_t v) { for (int i = 0; i < 4; ++i) o.push_back(Byte(v >> (8 * i))); }
// A 16-bit length and then the raw bytes with no terminator, the form TReader::Str expects.
void PutStr(std::vector<Byte>& o, const std::string& s) {
  Put16(o, unsigned(s.size()));
  o.insert(o.end(), s.begin(), s.end());
}
void PutGuid(std::vector<Byte>& o, const GUID& g) {
  Put32(o, g.Data1);
  Put16(o, g.Data2);
  Put16(o, g.Data3);
  o.insert(o.end(), g.Data4, g.Data4 + 8);
}

// A bounds-checked cursor over the bytes. The first read past the end clears ok for good, and
// later reads return zeros or empty strings, so the parser can read several fields and test ok
// afterwards.
struct TReader {
  const Byte* p;
  std::size_t n, pos = 0;
  bool ok = true;
  // Subtracting keeps the test free of overflow, since pos never passes n.
  bool Need(std::size_t k) {
    if (!ok || n - pos < k) ok = false;
    return ok;
  }
  unsigned U8() { return Need(1) ? p[pos++] : 0; }
  unsigned U16() {
    if (!Need(2)) return 0;
    unsigned v = p[pos] | (p[pos + 1] << 8);
    pos += 2;
    return v;
  }
  std::uint32_t U32() {
    if (!Need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(p[pos + i]) << (8 * i);
    pos += 4;
    return v;
  }
  std::string Str() {
    unsigned len = U16();
    if (!Need(len)) return {};
    std::string s(reinterpret_cast<const char*>(p + pos), len);
    pos += len;
    return s;
  }
  GUID Guid() {
    GUID g{};
    g.Data1 = U32();
    g.Data2 = Word(U16());
    g.Data3 = Word(U16());
    if (Need(8)) {
      std::memcpy(g.Data4, p + pos, 8);
      pos += 8;
    }
    return g;
  }
};
}  // namespace

// Writes the fields in exactly the order ParseTypeLib reads them, so a change here needs the same
// change there and a new version number. A library named "A" without interfaces takes 4 + 2 + 16 +
// 2 + 2 + 3 + 2 = 31 bytes.
std::vector<Byte> SerializeTypeLib(const TTypeLibData& lib) {
  std::vector<Byte> o = {'O', 'T', 'L', 'B'};
  Put16(o, 1);
  PutGuid(o, lib.guid);
  Put16(o, lib.major);
  Put16(o, lib.minor);
  PutStr(o, lib.name);
  Put16(o, unsigned(lib.interfaces.size()));
  for (const auto& itf : lib.interfaces) {
    PutGuid(o, itf.iid);
    PutStr(o, itf.name);
    o.push_back(itf.isEventSource ? 1 : 0);
    Put16(o, unsigned(itf.members.size()));
    for (const auto& m : itf.members) {
      Put32(o, std::uint32_t(m.id));
      PutStr(o, m.name);
      o.push_back(Byte(m.kind));
      Put16(o, m.type);
      o.push_back(Byte(m.params.size()));
      for (const auto& prm : m.params) {
        PutStr(o, prm.name);
        Put16(o, prm.type);
      }
    }
  }
  return o;
}

// Fills out only when the entire block is valid; on failure it keeps its former content.
bool ParseTypeLib(const Byte* data, std::size_t size, TTypeLibData& out) {
  if (!data || size < 6 || std::memcmp(data, "OTLB", 4) != 0) return false;
  TReader r{data, size, 4};
  if (r.U16() != 1) return false;
  TTypeLibData lib;
  lib.guid = r.Guid();
  lib.major = Word(r.U16());
  lib.minor = Word(r.U16());
  lib.name = r.Str();
  unsigned count = r.U16();
  // Testing ok in each loop stops a truncated block from running through a large count of empty
  // entries.
  for (unsigned i = 0; i < count && r.ok; ++i) {
    TTypeInterface itf;
    itf.iid = r.Guid();
    itf.name = r.Str();
    unsigned flag = r.U8();
    if (flag > 1) return false;
    itf.isEventSource = flag == 1;
    unsigned members = r.U16();
    for (unsigned k = 0; k < members && r.ok; ++k) {
      TTypeMember m;
      m.id = DISPID(r.U32());
      m.name = r.Str();
      unsigned kind = r.U8();
      if (kind != 1 && kind != 2) return false;
      m.kind = TMemberKind(kind);
      m.type = VARTYPE(r.U16());
      unsigned params = r.U8();
      for (unsigned q = 0; q < params && r.ok; ++q) {
        TTypeParam prm;
        prm.name = r.Str();
        prm.type = VARTYPE(r.U16());
        m.params.push_back(std::move(prm));
      }
      itf.members.push_back(std::move(m));
    }
    lib.interfaces.push_back(std::move(itf));
  }
  // Bytes left over after the last interface are refused too, as they mean the counts and the data
  // disagree.
  if (!r.ok || r.pos != size) return false;
  out = std::move(lib);
  return true;
}

namespace {
// Compares without regard to case, byte by byte. The unsigned casts matter because tolower is
// undefined for negative values.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Describes one interface of a library and shares ownership of the parsed data, so it stays usable
// after the library object is released.
class TTypeInfoImpl : public ole::TRefCounted, public ITypeInfo {
public:
  explicit TTypeInfoImpl(std::shared_ptr<const TTypeLibData> lib, std::size_t index)
      : lib_(std::move(lib)), itf_(lib_->interfaces[index]) {}
  OLE_IUNKNOWN_IMPL
  const TTypeInterface& Describe() override { return itf_; }
  // The first name is a member and the others are parameters of that member, whose ids are their
  // positions from 0. Every id is written even on failure, with DISPID_UNKNOWN for a name not
  // found, so a caller can tell which one was wrong.
  HRESULT GetIDsOfNames(const std::string* names, unsigned count, DISPID* ids) override {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    const TTypeMember* member = nullptr;
    for (const auto& m : itf_.members)
      if (SameText(m.name, names[0])) member = &m;
    HRESULT hr = S_OK;
    ids[0] = member ? member->id : DISPID_UNKNOWN;
    if (!member) hr = DISP_E_UNKNOWNNAME;
    for (unsigned i = 1; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      if (member)
        for (std::size_t k = 0; k < member->params.size(); ++k)
          if (SameText(member->params[k].name, names[i])) ids[i] = DISPID(k);
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  // Gives the member name followed by its parameter names in declared order; an unknown id leaves
  // the list empty.
  HRESULT GetNames(DISPID id, std::vector<std::string>& names) override {
    names.clear();
    for (const auto& m : itf_.members)
      if (m.id == id) {
        names.push_back(m.name);
        for (const auto& p : m.params) names.push_back(p.name);
        return S_OK;
      }
    return TYPE_E_ELEMENTNOTFOUND;
  }
private:
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_ITypeInfo) return static_cast<ITypeInfo*>(this);
    return nullptr;
  }
  // Must stay declared before itf_, which is bound to an element inside this data during
  // construction.
  std::shared_ptr<const TTypeLibData> lib_;
  const TTypeInterface& itf_;
};

class TTypeLibImpl : public ole::TRefCounted, public ITypeLib {
public:
  explicit TTypeLibImpl(TTypeLibData d) : data_(std::make_shared<const TTypeLibData>(std::move(d))) {}
  OLE_IUNKNOWN_IMPL
  const TTypeLibData& Describe() override { return *data_; }
  unsigned GetTypeInfoCount() override { return unsigned(data_->interfaces.size()); }
  HRESULT GetTypeInfo(unsigned index, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index >= data_->interfaces.size()) return TYPE_E_ELEMENTNOTFOUND;
    *info = new TTypeInfoImpl(data_, index);
    return S_OK;
  }
  // Looks up an interface by its IID, not by the library's own GUID.
  HRESULT GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    for (std::size_t i = 0; i < data_->interfaces.size(); ++i)
      if (data_->interfaces[i].iid == guid) return GetTypeInfo(unsigned(i), info);
    return TYPE_E_ELEMENTNOTFOUND;
  }
private:
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_ITypeLib) return static_cast<ITypeLib*>(this);
    return nullptr;
  }
  std::shared_ptr<const TTypeLibData> data_;
};

// Both numbers are written in hexadecimal, so version 1.10 becomes the key "1.a". Registering,
// unregistering and loading all build the key here and so agree on it.
std::string VersionKey(const GUID& g, Word major, Word minor) {
  char v[16];
  std::snprintf(v, sizeof v, "%x.%x", unsigned(major), unsigned(minor));
  return "TypeLib\\" + GUIDToString(g) + "\\" + v;
}
}  // namespace

HRESULT CreateTypeLib(const TTypeLibData& data, ITypeLib** lib) {
  if (!lib) return E_POINTER;
  *lib = new TTypeLibImpl(data);
  return S_OK;
}

HRESULT LoadTypeLibFromModule(HMODULE module, ITypeLib** lib) {
  if (!lib) return E_POINTER;
  *lib = nullptr;
  // The library is the resource of type TYPELIB with id 1. A module without it and a module with a
  // malformed one give different errors.
  HRSRC res = module ? FindResource(module, TResName(1), TResName("TYPELIB")) : nullptr;
  if (!res) return TYPE_E_CANTLOADLIBRARY;
  const auto* data = static_cast<const Byte*>(LockResource(LoadResource(module, res)));
  TTypeLibData parsed;
  if (!data || !ParseTypeLib(data, SizeofResource(module, res), parsed)) return TYPE_E_INVALIDSTATE;
  return CreateTypeLib(parsed, lib);
}

HRESULT LoadTypeLib(const std::string& libraryFile, ITypeLib** lib) {
  if (!lib) return E_POINTER;
  *lib = nullptr;
  HMODULE module = LoadLibrary(libraryFile);
  if (!module) return TYPE_E_LIBNOTREGISTERED;
  HRESULT hr = LoadTypeLibFromModule(module, lib);
  // The module can go at once, since parsing copied every name and field out of the resource.
  FreeLibrary(module);
  return hr;
}

// Writes the library name under its version key, the file path under 0\win32, where LoadRegTypeLib
// looks, and for each interface a key that points back to the library's GUID. Registry exceptions
// become an error code.
HRESULT RegisterTypeLib(ITypeLib* lib, const std::string& libraryFile) {
  if (!lib) return E_POINTER;
  const TTypeLibData& d = lib->Describe();
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    std::string key = VersionKey(d.guid, d.major, d.minor);
    if (!reg.OpenKey(key, true)) return TYPE_E_REGISTRYACCESS;
    reg.WriteString("", d.name);
    reg.CloseKey();
    if (!reg.OpenKey(key + "\\0\\win32", true)) return TYPE_E_REGISTRYACCESS;
    reg.WriteString("", libraryFile);
    reg.CloseKey();
    if (!reg.OpenKey(key + "\\FLAGS", true)) return TYPE_E_REGISTRYACCESS;
    reg.WriteString("", "0");
    reg.CloseKey();
    for (const auto& itf : d.interfaces) {
      if (!reg.OpenKey("Interface\\" + GUIDToString(itf.iid), true)) return TYPE_E_REGISTRYACCESS;
      reg.WriteString("", itf.name);
      reg.CloseKey();
      if (!reg.OpenKey("Interface\\" + GUIDToString(itf.iid) + "\\TypeLib", true)) return TYPE_E_REGISTRYACCESS;
      reg.WriteString("", GUIDToString(d.guid));
      reg.CloseKey();
    }
  } catch (const Exception&) {
    return TYPE_E_REGISTRYACCESS;
  }
  return S_OK;
}

HRESULT UnRegisterTypeLib(const GUID& guid, Word major, Word minor) {
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    std::string key = VersionKey(guid, major, minor);
    if (!reg.KeyExists(key)) return TYPE_E_REGISTRYACCESS;
    std::string libKey = "TypeLib\\" + GUIDToString(guid);
    if (!reg.DeleteKey(key)) return TYPE_E_REGISTRYACCESS;
    // The GUID key is shared by all versions of the library, so it is removed only when no other
    // version remains beneath it.
    if (reg.OpenKey(libKey, false)) {
      bool empty = !reg.HasSubKeys();
      reg.CloseKey();
      if (empty) reg.DeleteKey(libKey);
    }
  } catch (const Exception&) {
    return TYPE_E_REGISTRYACCESS;
  }
  return S_OK;
}

HRESULT LoadRegTypeLib(const GUID& guid, Word major, Word minor, ITypeLib** lib) {
  if (!lib) return E_POINTER;
  *lib = nullptr;
  std::string file;
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    if (!reg.OpenKeyReadOnly(VersionKey(guid, major, minor) + "\\0\\win32")) return TYPE_E_LIBNOTREGISTERED;
    file = reg.ReadString("");
  } catch (const Exception&) {
    return TYPE_E_LIBNOTREGISTERED;
  }
  if (file.empty()) return TYPE_E_LIBNOTREGISTERED;
  HRESULT hr = LoadTypeLib(file, lib);
  // The file may have been replaced since it was registered, so its GUID and major version are
  // checked against the request. The minor version is not compared.
  if (SUCCEEDED(hr) && ((*lib)->Describe().guid != guid || (*lib)->Describe().major != major)) {
    (*lib)->Release();
    *lib = nullptr;
    return TYPE_E_LIBNOTREGISTERED;
  }
  return hr;
}
