// The package loader: dlopen in dependency order, unit start and end, Register.
#include <ide/DsgnIntf.h>
#include <ide/Packages.h>

#include <rtl/Resources.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>

EPackageError::~EPackageError() = default;

namespace {

// Units started, by name (case-insensitive): how many loaded packages hold each.
std::map<std::string, int>& UnitCounts() {
  // Allocated once and never deleted, so the counts can still be reached while other static
  // objects are being destroyed at exit.
  static auto* counts = new std::map<std::string, int>;
  return *counts;
}

// Strips the folder, then ".so", then "lib": "/x/libfoo.so" gives "foo". Something must remain
// after each cut, so "lib.so" gives "lib" and not an empty name.
std::string PackageNameOf(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) name.resize(name.size() - 3);
  if (name.size() > 3 && name.compare(0, 3, "lib") == 0) name = name.substr(3);
  return name;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

struct TPackageManager::Package {
  std::string Name;
  std::string FileName;
  std::string Description;
  void* Handle = nullptr;
  // Comes from the library itself, so it is not to be read after dlclose. It is null when the
  // library exports no PackageInfo; such a package has no units or requirements.
  const TPackageInfo* Info = nullptr;
  std::vector<std::string> Requires;      // names as declared
  std::vector<Package*> RequiredLoaded;   // the packages this one holds
  // Raised once for each entry in a requirer's RequiredLoaded and lowered once when that entry is
  // released; the two must stay paired.
  int Holders = 0;                        // loaded packages that require this one
  // Set when the package was asked for by name. It keeps the package loaded after its last holder
  // goes.
  bool Explicit = false;
  // How many units, from the front of the table, were started. After a failed start it is less
  // than UnitCount, and Unload ends just these.
  int UnitsStarted = 0;
  const void* Module = nullptr;  // its load address
};

TPackageManager::TPackageManager() = default;

// An exception leaving a destructor would end the program, so whatever UnloadAll throws stops
// here.
TPackageManager::~TPackageManager() {
  try {
    UnloadAll();
  } catch (...) {
  }
}

void TPackageManager::AddSearchPath(const std::string& folder) { searchPath_.push_back(folder); }

int TPackageManager::UnitStartCount(const std::string& unitName) {
  // Looks up with find, because operator[] would add an entry for every name asked about.
  auto it = UnitCounts().find(UpperCase(unitName));
  return it == UnitCounts().end() ? 0 : it->second;
}

TPackageManager::Package* TPackageManager::Find(const std::string& name) const {
  for (Package* p : packages_)
    if (SameText(p->Name, name)) return p;
  return nullptr;
}

bool TPackageManager::IsLoaded(const std::string& name) const { return Find(name) != nullptr; }

std::vector<TLoadedPackage> TPackageManager::Packages() const {
  std::vector<TLoadedPackage> out;
  for (Package* p : packages_) {
    TLoadedPackage l;
    l.Name = p->Name;
    l.FileName = p->FileName;
    l.Description = p->Description;
    l.Requires = p->Requires;
    l.Explicit = p->Explicit;
    if (p->Info && p->Info->Units)
      for (int i = 0; i < p->Info->UnitCount; ++i) l.Units.push_back(p->Info->Units[i].Name ? p->Info->Units[i].Name : "");
    out.push_back(l);
  }
  return out;
}

std::string TPackageManager::FindFile(const std::string& nameOrPath, const std::string& fromFolder) const {
  // A name with a slash is taken as a path and is not searched for. Other names try the requiring
  // package's folder before the search path, so a package finds its neighbours first.
  if (nameOrPath.find('/') != std::string::npos) return IsRegularFile(nameOrPath) ? nameOrPath : std::string();
  std::vector<std::string> folders;
  if (!fromFolder.empty()) folders.push_back(fromFolder);
  folders.insert(folders.end(), searchPath_.begin(), searchPath_.end());
  for (const std::string& folder : folders)
    for (const std::string& file : {"lib" + nameOrPath + ".so", nameOrPath + ".so", nameOrPath}) {
      std::string path = folder + "/" + file;
      if (IsRegularFile(path)) return path;
    }
  return {};
}

std::string TPackageManager::LoadPackage(const std::string& pathOrName) {
  std::vector<std::string> chain;
  std::string name = Load(pathOrName, "", chain);
  // Load returns the name of a package that is in the list, so Find cannot give null here. A
  // package loaded earlier only as a requirement becomes explicit too.
  Find(name)->Explicit = true;
  return name;
}

TInstalledPackage TPackageManager::InstallPackage(const std::string& pathOrName) {
  // Taken before loading, so that packages which came along as requirements can be told from those
  // already there.
  std::vector<Package*> before = packages_;
  Package* existing = Find(PackageNameOf(pathOrName));
  // LoadPackage sets Explicit, so the old value must be read first to be restored if the install
  // is refused.
  const bool wasExplicit = existing && existing->Explicit;
  TInstalledPackage installed;
  installed.Name = LoadPackage(pathOrName);
  Package* p = Find(installed.Name);
  for (const TPaletteEntry& e : PaletteEntries())
    if (SameText(e.Package, p->Name)) installed.Components.push_back(e.Page + ": " + e.ComponentClass->ClassName());
  if (installed.Components.empty()) {
    // Back to what was loaded before: unloaded when it came now, else as it was held.
    if (existing) existing->Explicit = wasExplicit;
    else Unload(p);
    // The message uses the copied name, since p has been deleted if it was unloaded just above.
    throw EPackageError("Package " + installed.Name + " cannot be installed: it registers no components");
  }
  installed.FileName = p->FileName;
  installed.Description = p->Description;
  for (Package* q : packages_)
    if (q != p && std::find(before.begin(), before.end(), q) == before.end()) installed.AlsoLoaded.push_back(q->Name);
  return installed;
}

// Loads a package with its requirements, depth first, and returns the name it is listed under. The
// chain holds the names now being loaded: a package joins packages_ only after its requirements,
// so Find can't see a cycle. If A requires B and B requires A, the chain is A, B when A comes up
// again, and that throws.
std::string TPackageManager::Load(const std::string& pathOrName, const std::string& fromFolder,
                                  std::vector<std::string>& chain) {
  std::string name = PackageNameOf(pathOrName);
  if (Package* loaded = Find(name)) return loaded->Name;
  for (const std::string& c : chain)
    if (SameText(c, name)) throw EPackageError("Package " + name + " requires itself through its required packages");
  std::string file = FindFile(pathOrName, fromFolder);
  if (file.empty()) throw EPackageError("Package " + name + " cannot be found");
  // Made absolute so that FileName and the folder searched for requirements don't depend on the
  // current directory.
  file = std::filesystem::absolute(file).lexically_normal().string();

  // RTLD_NOW makes unresolved symbols fail here and not at some later call. RTLD_LOCAL keeps the
  // package's symbols from being used to resolve those of libraries loaded later.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* err = ::dlerror();
    throw EPackageError("Package " + name + " cannot be loaded: " + (err ? err : "unknown error"));
  }
  auto* p = new Package;
  p->Name = name;
  p->FileName = file;
  p->Handle = handle;
  auto infoFn = reinterpret_cast<const TPackageInfo* (*)()>(::dlsym(handle, "PackageInfo"));
  p->Info = infoFn ? infoFn() : nullptr;
  // One address inside the library is enough to find its load address. With neither export, Module
  // stays null and Unload skips freeing components by module.
  if (void* any = infoFn ? reinterpret_cast<void*>(infoFn) : ::dlsym(handle, "Register"))
    p->Module = rtl::detail::ModuleFromAddress(any);
  if (p->Info) {
    p->Description = p->Info->Description ? p->Info->Description : "";
    if (p->Info->Requires)
      for (const char* const* r = p->Info->Requires; *r; ++r) p->Requires.emplace_back(*r);
    // The package is in no list and holds nothing yet, so closing the handle and deleting the
    // record undoes everything.
    if (p->Info->UnitCount < 0 || (p->Info->UnitCount > 0 && !p->Info->Units)) {
      ::dlclose(handle);
      delete p;
      throw EPackageError("Package " + name + " has a damaged unit table");
    }
  }

  // The required packages first, from this package's folder or the search path.
  chain.push_back(name);
  std::string folder = std::filesystem::path(file).parent_path().string();
  try {
    for (const std::string& r : p->Requires) {
      // Checked before the recursive call so the message names the package that has the
      // requirement. One that is already loaded will do even if its file can't be found.
      if (FindFile(r, folder).empty() && !Find(r))
        throw EPackageError("Package " + name + " requires package " + r + ", which cannot be found");
      std::string got = Load(r, folder, chain);
      Package* q = Find(got);
      ++q->Holders;
      p->RequiredLoaded.push_back(q);
    }
  } catch (...) {
    chain.pop_back();
    // Gives back the holds taken so far. Requirements that nothing else holds and nobody asked for
    // by name are unloaded again.
    for (Package* q : p->RequiredLoaded) {
      --q->Holders;
      if (q->Holders == 0 && !q->Explicit) Unload(q);
    }
    ::dlclose(handle);
    delete p;
    throw;
  }
  chain.pop_back();

  // Units start in order; a unit already started by another package only counts.
  packages_.push_back(p);
  // The package is already listed, so a failure in a unit or in Register can be undone by the same
  // Unload as an ordinary removal.
  try {
    if (p->Info)
      for (int i = 0; i < p->Info->UnitCount; ++i) {
        const TPackageUnit& u = p->Info->Units[i];
        int& count = UnitCounts()[UpperCase(u.Name ? u.Name : "")];
        // Both counts rise only after Initialization returns, so a unit that throws is not counted
        // as started and its Finalization is not run for this package.
        if (count == 0 && u.Initialization) u.Initialization();
        ++count;
        ++p->UnitsStarted;
      }
    if (auto reg = reinterpret_cast<void (*)()>(::dlsym(handle, "Register"))) {
      // While Register runs, the scope carries the package's name, by which InstallPackage later
      // picks out its palette entries.
      ide::detail::RegistrationScope scope(p->Name, rtl::detail::ModuleFromAddress(reinterpret_cast<const void*>(reg)));
      reg();
    }
  } catch (Exception& e) {
    Unload(p);
    throw EPackageError("Package " + name + " failed to start: " + e.GetMessage());
  } catch (std::exception& e) {
    Unload(p);
    throw EPackageError("Package " + name + " failed to start: " + e.what());
  }
  return p->Name;
}

void TPackageManager::UnloadPackage(const std::string& name) {
  Package* p = Find(name);
  if (!p) throw EPackageError("Package " + name + " is not loaded");
  if (p->Holders > 0) {
    std::string by;
    for (Package* q : packages_)
      if (std::find(q->RequiredLoaded.begin(), q->RequiredLoaded.end(), p) != q->RequiredLoaded.end())
        by += (by.empty() ? "" : ", ") + q->Name;
    throw EPackageError("Package " + p->Name + " is required by " + by);
  }
  Unload(p);
}

// Takes a package apart in the reverse order of loading. Callers make sure nothing holds it; p is
// deleted on return.
void TPackageManager::Unload(Package* p) {
  // Components of its classes go before its units end and its code goes away.
  if (p->Module) ide::detail::FreeComponentsOfModule(p->Module);
  ide::detail::UnregisterPackage(p->Name);
  if (p->Info)
    for (int i = p->UnitsStarted - 1; i >= 0; --i) {
      const TPackageUnit& u = p->Info->Units[i];
      int& count = UnitCounts()[UpperCase(u.Name ? u.Name : "")];
      // If packages A and B both hold a unit, its count is 2. Unloading A brings it to 1 and runs
      // nothing; unloading B brings it to 0 and ends the unit.
      if (--count == 0 && u.Finalization) {
        try {
          u.Finalization();
        } catch (...) {
          // A unit's end that fails must not keep the library loaded half-finished.
        }
      }
    }
  std::erase(packages_, p);
  ::dlclose(p->Handle);
  // Moved out because p is deleted before its requirements are released. They go after its own
  // library is closed, so the code it relied on outlives it.
  std::vector<Package*> required = std::move(p->RequiredLoaded);
  delete p;
  for (auto it = required.rbegin(); it != required.rend(); ++it) {
    Package* q = *it;
    if (--q->Holders == 0 && !q->Explicit && std::find(packages_.begin(), packages_.end(), q) != packages_.end())
      Unload(q);
  }
}

void TPackageManager::UnloadAll() {
  // Searches afresh each time, since one Unload can remove several packages and would leave an
  // iterator invalid. If every package left is held, the loop gives up instead of spinning.
  while (!packages_.empty()) {
    // The last loaded package that nothing holds.
    auto it = std::find_if(packages_.rbegin(), packages_.rend(), [](Package* p) { return p->Holders == 0; });
    if (it == packages_.rend()) break;
    (*it)->Explicit = false;
    Unload(*it);
  }
}
