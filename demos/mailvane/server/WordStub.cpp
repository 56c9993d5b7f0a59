// The word processor's stand-in: a recording in-process automation server registered as
// "Word.Application". It answers the members the mail merge uses and appends each call to
// "wordstub-journal.txt" in the settings root, a JSON line each: member, kind, arguments
// (named ones by their names).
#include <ole/Automation.h>
#include <ole/Com.h>

#include <rtl/Exceptions.h>
#include <rtl/Library.h>
#include <rtl/Paths.h>
#include <rtl/Registry.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

// {6F1D2A40-5B7C-4E11-9A3D-7C2B1E0F4A51}
const CLSID CLSID_WordStub = {0x6F1D2A40, 0x5B7C, 0x4E11, {0x9A, 0x3D, 0x7C, 0x2B, 0x1E, 0x0F, 0x4A, 0x51}};
constexpr const char* kProgId = "Word.Application";
std::atomic<long> objects{0}, locks{0};

enum TKind { kApplication, kDocuments, kDocument, kMailMerge };
const std::vector<std::vector<std::string>> kMembers = {
    {"Documents", "ActiveDocument", "Visible"}, {"Add"}, {"MailMerge"}, {"MainDocumentType", "OpenDataSource"}};
const std::vector<std::string> kArgNames = {"Name", "Connection", "SQLStatement"};
constexpr DISPID kArgBase = 100;

std::string JsonText(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') out += '\\', out += char(c);
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else out += char(c);
  }
  return out + "\"";
}

std::string JsonValue(const VARIANT& v) {
  std::int32_t i = 0;
  std::string s;
  if (v.vt == VT_BOOL) return v.boolVal ? "true" : "false";
  if (SUCCEEDED(ole::ReadI4(v, i)) && v.vt != VT_BSTR) return std::to_string(i);
  if (SUCCEEDED(ole::ReadString(v, s))) return JsonText(s);
  return "null";
}

void Journal(const std::string& line) {
  const char* root = std::getenv("COLLECTION_SETTINGS_ROOT");
  if (root == nullptr) return;
  std::ofstream(std::string(root) + "/wordstub-journal.txt", std::ios::app) << line << "\n";
}

class TStubObject : public ole::TRefCounted, public IDispatch {
public:
  explicit TStubObject(TKind kind) : kind_(kind) { ++objects; }
  ~TStubObject() override { --objects; }
  OLE_IUNKNOWN_IMPL
  HRESULT GetTypeInfoCount(unsigned* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, const std::string* names, unsigned count, LCID, DISPID* ids) override {
    HRESULT hr = S_OK;
    for (unsigned n = 0; n < count; ++n) {
      ids[n] = DISPID_UNKNOWN;
      const auto& list = n == 0 ? kMembers[kind_] : kArgNames;
      for (size_t i = 0; i < list.size(); ++i)
        if (strcasecmp(list[i].c_str(), names[n].c_str()) == 0) ids[n] = DISPID(i + 1 + (n ? kArgBase : 0));
      if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  HRESULT Invoke(DISPID id, const IID&, LCID, Word flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* e,
                 unsigned*) override {
    const auto& list = kMembers[kind_];
    if (id < 1 || size_t(id) > list.size()) return DISP_E_MEMBERNOTFOUND;
    const std::string member = list[id - 1];
    // The journal line: member, kind and the arguments.
    std::string kind = flags & DISPATCH_PROPERTYPUT ? "put" : flags & DISPATCH_PROPERTYGET ? "get" : "call";
    std::string args;
    std::string name;
    for (unsigned i = 0; params && i < params->cArgs; ++i) {
      std::string key = "\"value\"";
      if (i < params->cNamedArgs && params->rgdispidNamedArgs[i] >= kArgBase + 1 &&
          params->rgdispidNamedArgs[i] <= kArgBase + DISPID(kArgNames.size())) {
        key = JsonText(kArgNames[params->rgdispidNamedArgs[i] - kArgBase - 1]);
        if (params->rgdispidNamedArgs[i] == kArgBase + 1) ole::ReadString(params->rgvarg[i], name);
      }
      args = key + ":" + JsonValue(params->rgvarg[i]) + (args.empty() ? "" : ",") + args;
    }
    Journal("{\"member\":" + JsonText(member) + ",\"kind\":\"" + kind + "\",\"args\":{" + args + "}}");
    if (result) VariantInit(result);
    auto object = [&](TKind k) {
      if (!result) return;
      result->vt = VT_DISPATCH;
      result->pdispVal = new TStubObject(k);
    };
    if (member == "Documents") object(kDocuments);
    else if (member == "ActiveDocument" || member == "Add") object(kDocument);
    else if (member == "MailMerge") object(kMailMerge);
    else if (member == "OpenDataSource") {
      struct stat st{};
      if (name.empty() || ::stat(name.c_str(), &st) != 0) {
        if (e) {
          ClearExcepInfo(e);
          e->bstrSource = BstrFromAnsi("Word.Application");
          e->bstrDescription = BstrFromAnsi("The data source file \"" + name + "\" could not be found.");
        }
        return DISP_E_EXCEPTION;
      }
    }
    return S_OK;
  }

private:
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_IDispatch) return static_cast<IDispatch*>(this);
    return nullptr;
  }
  TKind kind_;
};

class TFactory : public ole::TRefCounted, public IClassFactory {
public:
  OLE_IUNKNOWN_IMPL
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* app = new TStubObject(kApplication);
    HRESULT hr = app->QueryInterface(iid, object);
    app->Release();
    return hr;
  }
  HRESULT LockServer(BOOL lock) override {
    lock ? ++locks : --locks;
    return S_OK;
  }

private:
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) return static_cast<IClassFactory*>(this);
    return nullptr;
  }
};

bool SetKey(const std::string& key, const std::string& value) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  if (!reg.OpenKey(key, true)) return false;
  reg.WriteString("", value);
  return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid,
                                                                            void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(clsid == CLSID_WordStub)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* f = new TFactory();
  HRESULT hr = f->QueryInterface(iid, object);
  f->Release();
  return hr;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return objects == 0 && locks == 0 ? S_OK : S_FALSE;
}

// Registers the server under its platform name, found beside the programs.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  const char* file = "WORDSTUB.DLL";
  const std::string key = "CLSID\\" + GUIDToString(CLSID_WordStub);
  try {
    if (!SetKey(key, "Word processor stand-in") || !SetKey(key + "\\InprocServer32", file) ||
        !SetKey(key + "\\ProgID", kProgId) || !SetKey(kProgId, "Word processor stand-in") ||
        !SetKey(std::string(kProgId) + "\\CLSID", GUIDToString(CLSID_WordStub)))
      return SELFREG_E_CLASS;
  } catch (const Exception&) {
    return SELFREG_E_CLASS;
  }
  return S_OK;
}
