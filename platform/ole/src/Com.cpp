// The component object core: identifiers, the process's classes, servers in libraries found
// through the registry store, and the task allocator.
#include <ole/Com.h>

#include <rtl/Exceptions.h>
#include <rtl/Library.h>
#include <rtl/Registry.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

// Turns class identifiers into live objects. CoCreateInstance asks CoGetClassObject for a class
// factory, which first runs pending providers, then looks for a class registered in the process,
// and last for a server library named in the registry store. Classes, providers and loaded
// libraries share one table behind one lock; a factory function is copied out and called after the
// lock is released. The identifier conversions supply the registry paths and parse class strings,
// and a separate atomic counter tracks task memory blocks.
bool GUID::operator==(const GUID& o) const { return std::memcmp(this, &o, sizeof(GUID)) == 0; }
// Compares raw bytes, so on a little-endian machine the order isn't numeric; it only has to be
// consistent for use as a std::map key.
bool GUID::operator<(const GUID& o) const { return std::memcmp(this, &o, sizeof(GUID)) < 0; }
const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

std::string GUIDToString(const GUID& g) {
  char b[40];
  std::snprintf(b, sizeof b, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                g.Data4[6], g.Data4[7]);
  return b;
}

// Accepts exactly the 38-character braced form, in either letter case. On failure g keeps its old
// value, because the fields are collected in r and copied out at the end.
bool StringToGUID(const std::string& t, GUID& g) {
  if (t.size() != 38 || t[0] != '{' || t[37] != '}' || t[9] != '-' || t[14] != '-' || t[19] != '-' ||
      t[24] != '-')
    return false;
  // The length check above keeps the indexes in range. Digits accumulate from the left: "1F" gives
  // 1 * 16 + 15 = 31.
  auto hex = [&](std::size_t pos, std::size_t n, std::uint64_t& out) {
    out = 0;
    for (std::size_t i = 0; i < n; ++i) {
      int c = std::tolower(static_cast<unsigned char>(t[pos + i]));
      int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (v < 0) return false;
      out = out * 16 + unsigned(v);
    }
    return true;
  };
  std::uint64_t v;
  GUID r{};
  if (!hex(1, 8, v)) return false;
  r.Data1 = DWORD(v);
  if (!hex(10, 4, v)) return false;
  r.Data2 = Word(v);
  if (!hex(15, 4, v)) return false;
  r.Data3 = Word(v);
  // Two digits per byte; the jump from 22 to 25 steps over the dash at 24.
  const std::size_t pos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!hex(pos[i], 2, v)) return false;
    r.Data4[i] = Byte(v);
  }
  g = r;
  return true;
}

// Success codes other than S_OK, such as S_FALSE, pass through to the caller; only failures throw.
HRESULT OleCheck(HRESULT hr) {
  if (FAILED(hr)) {
    char b[64];
    std::snprintf(b, sizeof b, "OLE error %08X", static_cast<unsigned>(hr));
    throw EOleSysError(b, hr);
  }
  return hr;
}

namespace {
struct TClassTable {
  // Recursive because a provider runs under this lock and calls CoRegisterClass, which takes it
  // again.
  std::recursive_mutex lock;
  std::map<GUID, TClassFactoryFunc> classes;
  std::vector<void (*)()> providers;
  std::size_t providersRun = 0;
  // Server libraries loaded for their class objects, by file.
  std::map<std::string, HMODULE> servers;
};
TClassTable& Table() {
  // Created on first use and never destroyed, so registrations made by static initialisers in
  // other source files find it ready, whatever their order.
  static TClassTable* t = new TClassTable();
  return *t;
}
std::atomic<long> taskBlocks{0};

// The index advances before the call, so a provider runs once even if it re-enters here, and one
// added later is picked up by the next call.
void RunProviders() {
  TClassTable& t = Table();
  std::lock_guard<std::recursive_mutex> l(t.lock);
  while (t.providersRun < t.providers.size()) t.providers[t.providersRun++]();
}


// The registered server file of a class: HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32.
std::string ServerFile(const CLSID& clsid) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  if (!reg.OpenKeyReadOnly("CLSID\\" + GUIDToString(clsid) + "\\InprocServer32")) return {};
  return reg.ReadString("");
}
}  // namespace

void CoRegisterClass(const CLSID& clsid, TClassFactoryFunc factory) {
  std::lock_guard<std::recursive_mutex> l(Table().lock);
  Table().classes[clsid] = std::move(factory);
}

void CoUnregisterClass(const CLSID& clsid) {
  std::lock_guard<std::recursive_mutex> l(Table().lock);
  Table().classes.erase(clsid);
}

void CoAddClassProvider(void (*provider)()) {
  std::lock_guard<std::recursive_mutex> l(Table().lock);
  Table().providers.push_back(provider);
}

HRESULT CoGetClassObject(const CLSID& clsid, DWORD, void*, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  RunProviders();
  TClassFactoryFunc factory;
  {
    std::lock_guard<std::recursive_mutex> l(Table().lock);
    auto it = Table().classes.find(clsid);
    if (it != Table().classes.end()) factory = it->second;
  }
  if (factory) {
    return ole::GetClassFactory(std::move(factory), iid, object);
  }
  std::string file;
  try {
    file = ServerFile(clsid);
  } catch (const Exception&) {
    return REGDB_E_CLASSNOTREG;  // a damaged store names no server
  }
  if (file.empty()) return REGDB_E_CLASSNOTREG;
  HMODULE module = nullptr;
  {
    // Held across LoadLibrary so that two threads asking for the same file can't both load and
    // record it. A failed load isn't recorded and is tried again next time.
    std::lock_guard<std::recursive_mutex> l(Table().lock);
    auto it = Table().servers.find(file);
    if (it != Table().servers.end()) {
      module = it->second;
    } else {
      module = LoadLibrary(file);
      if (!module) return CO_E_DLLNOTFOUND;
      Table().servers[file] = module;
    }
  }
  auto get = reinterpret_cast<DllGetClassObjectFunc>(GetProcAddress(module, "DllGetClassObject"));
  if (!get) return CO_E_ERRORINDLL;
  return get(clsid, iid, object);
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  ComPtr<IClassFactory> cf;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, cf.PutVoid());
  if (FAILED(hr)) return hr;
  return cf->CreateInstance(nullptr, iid, object);
}

HRESULT CLSIDFromProgID(const std::string& progId, CLSID& clsid) {
  // A backslash would let the name reach into a deeper key than a ProgID's own.
  if (progId.empty() || progId.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    if (!reg.OpenKeyReadOnly(progId + "\\CLSID")) return CO_E_CLASSSTRING;
    return StringToGUID(reg.ReadString(""), clsid) ? S_OK : CO_E_CLASSSTRING;
  } catch (const Exception&) {
    return CO_E_CLASSSTRING;
  }
}

HRESULT CLSIDFromString(const std::string& text, CLSID& clsid) {
  if (!text.empty() && text[0] == '{') return StringToGUID(text, clsid) ? S_OK : CO_E_CLASSSTRING;
  return CLSIDFromProgID(text, clsid);
}

// Unloads a library only when its own DllCanUnloadNow answers S_OK; one without that export stays
// loaded.
void CoFreeUnusedLibraries() {
  std::lock_guard<std::recursive_mutex> l(Table().lock);
  auto& servers = Table().servers;
  for (auto it = servers.begin(); it != servers.end();) {
    auto can = reinterpret_cast<DllCanUnloadNowFunc>(GetProcAddress(it->second, "DllCanUnloadNow"));
    if (can && can() == S_OK) {
      FreeLibrary(it->second);
      it = servers.erase(it);
    } else {
      ++it;
    }
  }
}

std::size_t CoLoadedServerCount() {
  std::lock_guard<std::recursive_mutex> l(Table().lock);
  return Table().servers.size();
}

HRESULT CoInitialize(void*) { return S_OK; }
void CoUninitialize() {}

void* CoTaskMemAlloc(std::size_t size) {
  // malloc(0) may return null, which callers would take for lack of memory.
  void* p = std::malloc(size ? size : 1);
  if (p) ++taskBlocks;
  return p;
}

void CoTaskMemFree(void* block) {
  if (!block) return;
  --taskBlocks;
  std::free(block);
}

long ole::TaskMemOutstanding() { return taskBlocks.load(); }

namespace ole {

// Either counter may be null; when given, objects counts this factory from construction to
// destruction.
TClassFactory::TClassFactory(TClassFactoryFunc make, std::atomic<long>* locks, std::atomic<long>* objects)
    : make_(std::move(make)), locks_(locks), objects_(objects) {
  if (objects_) ++*objects_;
}

TClassFactory::~TClassFactory() {
  if (objects_) --*objects_;
}

// make_ hands over one reference. QueryInterface adds the caller's, and Release drops the first,
// so a failed query leaves nothing holding the new object.
HRESULT TClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  IUnknown* unk = make_();
  if (!unk) return REGDB_E_CLASSNOTREG;  // the class's server has nothing to offer
  HRESULT hr = unk->QueryInterface(iid, object);
  unk->Release();
  return hr;
}

HRESULT TClassFactory::LockServer(BOOL lock) {
  if (locks_) lock ? ++*locks_ : --*locks_;
  return S_OK;
}

void* TClassFactory::QueryInterfaceImpl(const IID& iid) {
  if (iid == IID_IUnknown || iid == IID_IClassFactory) return static_cast<IClassFactory*>(this);
  return nullptr;
}

HRESULT GetClassFactory(TClassFactoryFunc make, const IID& iid, void** object, std::atomic<long>* locks,
                        std::atomic<long>* objects) {
  if (!object) return E_POINTER;
  *object = nullptr;
  auto* cf = new TClassFactory(std::move(make), locks, objects);
  HRESULT hr = cf->QueryInterface(iid, object);
  cf->Release();
  return hr;
}

}  // namespace ole
