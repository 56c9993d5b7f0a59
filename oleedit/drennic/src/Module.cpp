// The module: class objects, unload query, self-registration, the edit library and the edit
// groups.
#include "DrennicCtrl.h"

#include <quillet/Quillet.h>

#include <rtl/Exceptions.h>
#include <rtl/Library.h>
#include <rtl/Registry.h>
#include <rtl/Resources.h>
#include <win/System.h>
#include <win/Messages.h>
#include <win/Window.h>

#include <atomic>
#include <list>

namespace drennic {
namespace {
std::atomic<long> objects{0}, locks{0};

// ---- The edit library, loaded by its platform name on first use.
HMODULE editLibrary = nullptr;

// ---- Edit groups: a hidden window parents the group windows; nodes newest first.
struct TGroupNode {
  HWND window;
  std::int16_t number;
};
struct TEditGroupList {
  HWND window = nullptr;
  std::list<TGroupNode> nodes;
  ~TEditGroupList() {
    for (auto& n : nodes)
      if (IsWindow(n.window)) DestroyWindow(n.window);
    if (window && IsWindow(window)) DestroyWindow(window);
  }
};
TEditGroupList& Groups() {
  static TEditGroupList list;
  return list;
}

// The server's registered file: its platform name in the folder it was loaded from, which
// LoadLibrary maps back to this library.
std::string ModuleFile() {
  std::string path = GetModuleFileName(rtl::detail::ModuleFromAddress(reinterpret_cast<const void*>(&ModuleFile)));
  std::size_t slash = path.find_last_of('/');
  return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/DRENNIC.DLL";
}

// Registry helpers: each raises nothing; false when the store refuses.
bool SetKey(const std::string& key, const std::string& value, const char* name = "") {
  TRegistry reg;
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  if (!reg.OpenKey(key, true)) return false;
  reg.WriteString(name, value);
  return true;
}

struct TClassEntry {
  GUID clsid;
  const char* progId;
  unsigned typeName;  // string table number
  bool control;
};
const TClassEntry kClasses[] = {
    {CLSID_DrennicCtrl, "DRENNIC.Ctrl.1", IDS_ControlTypeName, true},
    {CLSID_DrennicPropPage, "DRENNIC.DrennicPropPage.1", IDS_StylesPageTypeName, false},
    {CLSID_DrennicPropPageI, "DRENNIC.DrennicPropPageI.1", IDS_InitPageTypeName, false},
    {CLSID_DrennicPropPageR, "DRENNIC.DrennicPropPageR.1", IDS_GeneralPageTypeName, false}};

bool RegisterClassEntry(const TClassEntry& c, const std::string& file) {
  std::string key = "CLSID\\" + GUIDToString(c.clsid);
  std::string typeName = module::String(c.typeName);
  if (!SetKey(key, typeName) || !SetKey(key + "\\InprocServer32", file) || !SetKey(key + "\\ProgID", c.progId) ||
      !SetKey(c.progId, typeName) || !SetKey(std::string(c.progId) + "\\CLSID", GUIDToString(c.clsid)))
    return false;
  if (!c.control) return true;
  return SetKey(key + "\\Control", "") && SetKey(key + "\\MiscStatus", "0") &&
         SetKey(key + "\\MiscStatus\\1", std::to_string(kMiscStatus)) &&
         SetKey(key + "\\ToolboxBitmap32", file + ", " + std::to_string(IDB_Toolbox)) &&
         SetKey(key + "\\TypeLib", GUIDToString(LIBID_Drennic)) &&
         SetKey(key + "\\Version", std::to_string(kTypeLibMajor) + "." + std::to_string(kTypeLibMinor));
}

// Removes a class's keys; missing keys are passed over.
bool UnregisterClassEntry(const TClassEntry& c) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  bool ok = true;
  for (const std::string& key : {"CLSID\\" + GUIDToString(c.clsid), std::string(c.progId)})
    if (reg.KeyExists(key) && !reg.DeleteKey(key)) ok = false;
  return ok;
}
}  // namespace

namespace module {
std::string String(unsigned id) { return LoadStr(HInstance, int(id)); }

void ObjectCreated() { ++objects; }
void ObjectDestroyed() { --objects; }

bool EnsureEditLibrary() {
  if (!editLibrary) editLibrary = LoadLibrary("QUILLET32.DLL");
  return editLibrary != nullptr;
}

unsigned EditLibraryVersion() {
  if (!EnsureEditLibrary()) return 0;
  // The version function (export ordinal 100 of the edit library) by its name.
  auto version = reinterpret_cast<unsigned (*)()>(GetProcAddress(editLibrary, "QuilletVersion"));
  return version ? version() : 0;
}

LRESULT JoinGroup(std::int16_t number, HWND control) {
  if (number == 0) return 0;
  TEditGroupList& g = Groups();
  // The list's window is made on first use, and again when something destroyed it (its group
  // windows went with it).
  if (!g.window || !IsWindow(g.window)) {
    g.nodes.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "DrennicEditGroups";
    RegisterClass(&wc);
    g.window = CreateWindow("DrennicEditGroups", "", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  }
  HWND chosen = nullptr;
  for (auto it = g.nodes.begin(); it != g.nodes.end();) {
    if (std::uint32_t(SendMessage(it->window, quillet::QM_PROBE, 0, LPARAM(quillet::kGroupProbe))) !=
        quillet::kGroupAnswer) {
      if (IsWindow(it->window)) DestroyWindow(it->window);
      it = g.nodes.erase(it);
      continue;
    }
    if (it->number == number) chosen = it->window;  // the last met: the oldest
    ++it;
  }
  if (chosen) return SendMessage(chosen, quillet::QM_JOINGROUP, WPARAM(control), 0);
  HWND w = CreateWindow(quillet::kGroupClass, "", WS_CHILD, 0, 0, 0, 0, g.window, nullptr, nullptr, nullptr);
  if (!w) return 0;
  g.nodes.push_front({w, number});
  return SendMessage(w, quillet::QM_JOINGROUP, WPARAM(control), 0);
}

std::size_t GroupNodeCount() { return Groups().nodes.size(); }

std::string HelpFile() {
  std::string file = ModuleFile();
  return file.substr(0, file.find_last_of('/') + 1) + "DRENNIC.HLP";
}

void ShowAboutBox(HWND owner) {
  MessageBox(owner, "Quillet OLE Control, version 1.8\nThe Quillet32 edit window as an OLE control.",
             "About Quillet OLE Control", MB_OK | MB_ICONINFORMATION);
}
}  // namespace module
}  // namespace drennic

using namespace drennic;

extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  int kind = clsid == CLSID_DrennicCtrl ? -1
             : clsid == CLSID_DrennicPropPage ? 0
             : clsid == CLSID_DrennicPropPageI ? 1
             : clsid == CLSID_DrennicPropPageR ? 2
                                                : -2;
  if (kind == -2) return CLASS_E_CLASSNOTAVAILABLE;
  // The class objects of the control and its property pages keep the library loaded too.
  return ole::GetClassFactory(
      [kind]() -> IUnknown* {
        return kind < 0 ? static_cast<IDispatch*>(new CDrennicCtrl()) : CreatePropertyPage(kind);
      },
      iid, object, &locks, &objects);
}

extern "C" HRESULT DllCanUnloadNow() { return objects == 0 && locks == 0 ? S_OK : S_FALSE; }

// Both entries make their changes in one registry batch: the store is rewritten once, and a
// step that fails leaves it as it was. A store that cannot take the batch fails the first
// step, the type library's (RegistryStoreError says why).
extern "C" HRESULT DllRegisterServer() {
  TRegistryBatch batch;
  std::string file = ModuleFile();
  ComPtr<ITypeLib> lib;
  if (FAILED(LoadTypeLibFromModule(HInstance, lib.Put())) || FAILED(RegisterTypeLib(lib.Get(), file)))
    return SELFREG_E_TYPELIB;
  try {
    for (const auto& c : kClasses)
      if (!RegisterClassEntry(c, file)) return SELFREG_E_CLASS;
  } catch (const Exception&) {
    return SELFREG_E_CLASS;
  }
  return batch.Commit() ? S_OK : SELFREG_E_TYPELIB;
}

extern "C" HRESULT DllUnregisterServer() {
  TRegistryBatch batch;
  if (FAILED(UnRegisterTypeLib(LIBID_Drennic, kTypeLibMajor, kTypeLibMinor))) {
    // Already gone counts as removed; a store that refuses does not.
    try {
      TRegistry reg;
      reg.SetRootKey(HKEY_CLASSES_ROOT);
      char v[16];
      std::snprintf(v, sizeof v, "%x.%x", unsigned(kTypeLibMajor), unsigned(kTypeLibMinor));
      if (reg.KeyExists("TypeLib\\" + GUIDToString(LIBID_Drennic) + "\\" + v)) return SELFREG_E_TYPELIB;
    } catch (const Exception&) {
      return SELFREG_E_TYPELIB;
    }
  }
  HRESULT hr = S_OK;
  for (const auto& c : kClasses) {
    try {
      if (!UnregisterClassEntry(c)) hr = SELFREG_E_CLASS;
    } catch (const Exception&) {
      hr = SELFREG_E_CLASS;
    }
  }
  if (FAILED(hr)) return hr;
  return batch.Commit() ? S_OK : SELFREG_E_TYPELIB;
}
