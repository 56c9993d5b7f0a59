// The running-object table and late-bound automation calls.
#include <ole/AutomationClient.h>

#include <cstdio>
#include <map>
#include <mutex>

// Keeps a table of running objects by class and lets callers use automation objects by member
// name. CreateOleObject and GetActiveOleObject turn a class name into an OleVariant holding a
// dispatch pointer; Get, Set and Call then all pass through OleVariant::Invoke, which looks up the
// names, orders the arguments and wraps the result. Failures surface as exceptions built from the
// error code or from the server's own error record. The table is shared by the whole process and
// guarded by a mutex, while an OleVariant owns its value and clears it when destroyed.
EOleException::~EOleException() = default;

namespace {

// A strong entry holds a reference to its object. A weak one does not, so its owner has to revoke
// it before the object dies, because GetActiveObject calls AddRef on the stored pointer.
struct TRunningEntry {
  CLSID clsid;
  IUnknown* object;
  bool strong;
};
struct TRunningTable {
  std::mutex lock;
  std::map<DWORD, TRunningEntry> entries;
  DWORD next = 1;
};
TRunningTable& Running() {
  // Built on first use, so registration also works while other static objects are still being
  // constructed.
  static TRunningTable table;
  return table;
}

}  // namespace

// Several objects may register under one class, each with its own number. Numbers start at 1, and
// the caller keeps its number for RevokeActiveObject.
HRESULT RegisterActiveObject(IUnknown* object, const CLSID& clsid, DWORD flags, DWORD* registration) {
  if (!object || !registration) return E_POINTER;
  if (flags != ACTIVEOBJECT_STRONG && flags != ACTIVEOBJECT_WEAK) return E_INVALIDARG;
  const bool strong = flags == ACTIVEOBJECT_STRONG;
  if (strong) object->AddRef();
  TRunningTable& t = Running();
  std::lock_guard<std::mutex> g(t.lock);
  *registration = t.next++;
  t.entries[*registration] = TRunningEntry{clsid, object, strong};
  return S_OK;
}

HRESULT RevokeActiveObject(DWORD registration, void*) {
  // Stays null for a weak entry, which never took a reference and so has none to give back.
  IUnknown* release = nullptr;
  {
    TRunningTable& t = Running();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.entries.find(registration);
    if (it == t.entries.end()) return E_INVALIDARG;
    if (it->second.strong) release = it->second.object;
    t.entries.erase(it);
  }
  // Released outside the lock: the object may revoke or register others as it goes.
  if (release) release->Release();
  return S_OK;
}

HRESULT GetActiveObject(const CLSID& clsid, void*, IUnknown** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  TRunningTable& t = Running();
  std::lock_guard<std::mutex> g(t.lock);
  // Walks from the highest registration number down, so the newest object of a class wins: with 1
  // and 3 registered for the same class, 3 is returned.
  for (auto it = t.entries.rbegin(); it != t.entries.rend(); ++it) {
    if (it->second.clsid == clsid) {
      // The reference is taken while the lock is held; otherwise a revoke on another thread could
      // release the object between finding it and counting it.
      it->second.object->AddRef();
      *object = it->second.object;
      return S_OK;
    }
  }
  return MK_E_UNAVAILABLE;
}

std::string OleErrorText(HRESULT hr) {
  switch (hr) {
    case E_NOTIMPL: return "Not implemented";
    case E_NOINTERFACE: return "No such interface supported";
    case E_POINTER: return "Invalid pointer";
    case E_FAIL: return "Unspecified error";
    case E_UNEXPECTED: return "Catastrophic failure";
    case E_OUTOFMEMORY: return "Not enough storage is available to complete this operation";
    case E_INVALIDARG: return "The parameter is incorrect";
    case REGDB_E_CLASSNOTREG: return "Class not registered";
    case CLASS_E_NOAGGREGATION: return "Class does not support aggregation (or class object is remote)";
    case CLASS_E_CLASSNOTAVAILABLE: return "ClassFactory cannot supply requested class";
    case CO_E_CLASSSTRING: return "Invalid class string";
    case CO_E_DLLNOTFOUND: return "DLL for class not found";
    case CO_E_ERRORINDLL: return "Error in the DLL";
    case MK_E_UNAVAILABLE: return "Operation unavailable";
    case DISP_E_UNKNOWNINTERFACE: return "Unknown interface";
    case DISP_E_MEMBERNOTFOUND: return "Member not found";
    case DISP_E_PARAMNOTFOUND: return "Parameter not found";
    case DISP_E_TYPEMISMATCH: return "Type mismatch";
    case DISP_E_UNKNOWNNAME: return "Unknown name";
    case DISP_E_EXCEPTION: return "Exception occurred";
    case DISP_E_BADPARAMCOUNT: return "Invalid number of parameters";
    default: {
      char text[32];
      // Codes without a text of their own show as eight hex digits, for example "OLE error
      // 80070005".
      std::snprintf(text, sizeof text, "OLE error %08X", static_cast<unsigned>(hr));
      return text;
    }
  }
}

// Never returns: it throws EOleException when the server supplied a description, and EOleSysError
// otherwise. The strings in the record are freed on either path.
void OleRaiseDispatchError(HRESULT hr, EXCEPINFO* e) {
  if (hr == DISP_E_EXCEPTION && e != nullptr) {
    // A server may put off filling in the record until someone asks, so this has to run before any
    // field is read.
    if (e->pfnDeferredFillIn) e->pfnDeferredFillIn(e);
    const std::string description = e->bstrDescription ? AnsiFromBstr(e->bstrDescription) : std::string();
    const std::string source = e->bstrSource ? AnsiFromBstr(e->bstrSource) : std::string();
    const std::string helpFile = e->bstrHelpFile ? AnsiFromBstr(e->bstrHelpFile) : std::string();
    // The server's own code takes precedence; when it left that at zero, the result of the call is
    // used.
    const long code = e->scode != 0 ? e->scode : hr;
    const int context = static_cast<int>(e->dwHelpContext);
    // The texts were copied above, so the record can be freed before the throw, after which
    // nothing here would run.
    ClearExcepInfo(e);
    if (!description.empty()) throw EOleException(description, code, source, helpFile, context);
    throw EOleSysError(OleErrorText(code), code);
  }
  if (e) ClearExcepInfo(e);
  throw EOleSysError(OleErrorText(hr), hr);
}

// ---- OleVariant.

OleVariant::OleVariant() { VariantInit(&v_); }
OleVariant::OleVariant(int value) : v_(ole::MakeI4(value)) {}
OleVariant::OleVariant(bool value) : v_(ole::MakeBool(value)) {}
// Without this overload a string literal would convert to bool, which the language prefers over
// building a std::string. A null pointer becomes an empty string.
OleVariant::OleVariant(const char* value) : v_(ole::MakeBstr(value ? value : "")) {}
OleVariant::OleVariant(const std::string& value) : v_(ole::MakeBstr(value)) {}
// Takes a reference of its own. A null object leaves the variant empty, and a later call through
// it throws.
OleVariant::OleVariant(IDispatch* object) {
  VariantInit(&v_);
  if (object) {
    object->AddRef();
    v_.vt = VT_DISPATCH;
    v_.pdispVal = object;
  }
}

// Takes over the string or object without copying and empties the source, so that only one of the
// two frees it.
OleVariant OleVariant::Attach(VARIANT& value) {
  OleVariant r;
  r.v_ = value;
  VariantInit(&value);
  return r;
}

OleVariant::OleVariant(const OleVariant& other) {
  // VariantCopy clears its destination first, so v_ must already be a valid empty variant.
  VariantInit(&v_);
  OleCheck(VariantCopy(&v_, &other.v_));
}
OleVariant::OleVariant(OleVariant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
OleVariant& OleVariant::operator=(const OleVariant& other) {
  if (this != &other) OleCheck(VariantCopy(&v_, &other.v_));
  return *this;
}
// The old value is freed before the bits are taken over, and the self test keeps a variant from
// clearing the value it is about to take.
OleVariant& OleVariant::operator=(OleVariant&& other) noexcept {
  if (this != &other) {
    VariantClear(&v_);
    v_ = other.v_;
    VariantInit(&other.v_);
  }
  return *this;
}
OleVariant::~OleVariant() { VariantClear(&v_); }

void OleVariant::Clear() { VariantClear(&v_); }

// The pointer is borrowed, with no reference added, and is valid only while this variant keeps its
// value.
IDispatch* OleVariant::Dispatch() const {
  return v_.vt == VT_DISPATCH ? v_.pdispVal : nullptr;
}

namespace {
// The result is a new value that the caller owns, so a string conversion has to be followed by
// VariantClear. A refused conversion throws.
VARIANT Converted(const VARIANT& v, VARTYPE type) {
  VARIANT out;
  VariantInit(&out);
  const HRESULT hr = VariantChangeType(&out, &v, 0, type);
  if (FAILED(hr)) throw EOleSysError(OleErrorText(hr), hr);
  return out;
}
}  // namespace

std::int32_t OleVariant::AsInteger() const {
  VARIANT out = Converted(v_, VT_I4);
  return out.lVal;
}

bool OleVariant::AsBoolean() const {
  VARIANT out = Converted(v_, VT_BOOL);
  return out.boolVal != VARIANT_FALSE;
}

std::string OleVariant::AsString() const {
  // An empty variant reads as empty text here, where the conversion would refuse it. AsInteger and
  // AsBoolean have no such case and throw.
  if (v_.vt == VT_EMPTY) return std::string();
  VARIANT out = Converted(v_, VT_BSTR);
  std::string text = AnsiFromBstr(out.bstrVal);
  VariantClear(&out);
  return text;
}

OleVariant OleVariant::Invoke(const std::string& member, Word flags, const std::vector<OleVariant>& args,
                              const std::vector<TOleNamedArg>& named) const {
  IDispatch* d = Dispatch();
  if (!d) throw EOleSysError("Variant does not reference an automation object", DISP_E_TYPEMISMATCH);
  // The member comes first and the named arguments follow, so the id of named[i] ends up in ids[i
  // + 1].
  std::vector<std::string> names{member};
  for (const auto& n : named) names.push_back(n.Name);
  std::vector<DISPID> ids(names.size(), DISPID_UNKNOWN);
  HRESULT hr = d->GetIDsOfNames(GUID_NULL, names.data(), static_cast<unsigned>(names.size()), 0, ids.data());
  if (FAILED(hr)) {
    // An unknown member gets a message with its name. If the member was found, the failure lies
    // with an argument name or the lookup itself, and the general text is used.
    if (ids[0] == DISPID_UNKNOWN)
      throw EOleSysError("Method '" + member + "' not supported by automation object", hr);
    throw EOleSysError(OleErrorText(hr), hr);
  }
  // Invoke takes the arguments last first: the named ones (in reverse, their DISPIDs in the same
  // order), then the positional ones in reverse. A property put names its value (the first
  // argument passed) DISPID_PROPERTYPUT.
  // The variants are the caller's: the server reads them and frees nothing.
  std::vector<VARIANT> all;
  // With positional arguments a, b and named X, Y, the variants go out as Y, X, b, a and the ids
  // as those of Y, X.
  std::vector<DISPID> namedIds;
  if (flags == DISPATCH_PROPERTYPUT) namedIds.push_back(DISPID_PROPERTYPUT);
  for (std::size_t i = named.size(); i-- > 0;) {
    all.push_back(named[i].Value.Raw());
    namedIds.push_back(ids[i + 1]);
  }
  for (std::size_t i = args.size(); i-- > 0;) all.push_back(args[i].Raw());
  DISPPARAMS params{all.empty() ? nullptr : all.data(), namedIds.empty() ? nullptr : namedIds.data(),
                    static_cast<unsigned>(all.size()), static_cast<unsigned>(namedIds.size())};
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO e{};
  unsigned argError = 0;
  // A property put has no result, so null is passed instead of the result variant.
  hr = d->Invoke(ids[0], GUID_NULL, 0, flags, &params, flags == DISPATCH_PROPERTYPUT ? nullptr : &result, &e,
                 &argError);
  if (FAILED(hr)) {
    VariantClear(&result);
    OleRaiseDispatchError(hr, &e);
  }
  ClearExcepInfo(&e);
  // Hands the result over without a copy, so the returned variant now owns it.
  return Attach(result);
}

OleVariant OleVariant::Get(const std::string& member, const std::vector<OleVariant>& args) const {
  return Invoke(member, DISPATCH_PROPERTYGET, args, {});
}

// The value goes in as the single positional argument, and Invoke adds the DISPID_PROPERTYPUT name
// that marks it.
void OleVariant::Set(const std::string& member, const OleVariant& value) const {
  Invoke(member, DISPATCH_PROPERTYPUT, {value}, {});
}

OleVariant OleVariant::Call(const std::string& member, const std::vector<OleVariant>& args) const {
  return Invoke(member, DISPATCH_METHOD, args, {});
}

OleVariant OleVariant::Call(const std::string& member, const std::vector<OleVariant>& args,
                            const std::vector<TOleNamedArg>& named) const {
  return Invoke(member, DISPATCH_METHOD, args, named);
}

// ---- Objects by class name.

namespace {
CLSID ClassOf(const std::string& className) {
  CLSID clsid{};
  const HRESULT hr = CLSIDFromString(className, clsid);
  if (FAILED(hr)) throw EOleSysError(OleErrorText(hr), hr);
  return clsid;
}

// Asks the object for IDispatch and throws if it has none. The variant adds its own reference, so
// it remains valid after both smart pointers are gone.
OleVariant AsAutomation(ComPtr<IUnknown>& unk) {
  ComPtr<IDispatch> d = QueryAs<IDispatch>(unk.Get(), IID_IDispatch);
  if (!d) throw EOleSysError(OleErrorText(E_NOINTERFACE), E_NOINTERFACE);
  return OleVariant(d.Get());
}
}  // namespace

OleVariant CreateOleObject(const std::string& className) {
  const CLSID clsid = ClassOf(className);
  ComPtr<IUnknown> unk;
  const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, unk.PutVoid());
  if (FAILED(hr)) throw EOleSysError(OleErrorText(hr), hr);
  return AsAutomation(unk);
}

// Only finds an object already registered through RegisterActiveObject; unlike CreateOleObject it
// starts nothing, and throws when there is none.
OleVariant GetActiveOleObject(const std::string& className) {
  const CLSID clsid = ClassOf(className);
  ComPtr<IUnknown> unk;
  const HRESULT hr = GetActiveObject(clsid, nullptr, unk.Put());
  if (FAILED(hr)) throw EOleSysError(OleErrorText(hr), hr);
  return AsAutomation(unk);
}
