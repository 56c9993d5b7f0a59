// Packages: shared libraries that carry components and their design-time editors.
//
// A package exports two C functions:
//
//   extern "C" const TPackageInfo* PackageInfo();   // description, required packages, units
//   extern "C" void Register();                      // its registrations (ide/DsgnIntf.h)
//
// for example:
//
//   static const char* const kRequires[] = {"Floatmere", nullptr};
//   static const TPackageUnit kUnits[] = {{"IncAbout", nullptr, nullptr}, {"IncReg", InitReg, DoneReg}};
//   extern "C" const TPackageInfo* PackageInfo() {
//     static const TPackageInfo info{"Plennard-Brenwick Collection", kRequires, kUnits, 2};
//     return &info;
//   }
//
// (without PackageInfo a package requires nothing and has no units to start). Loading a package loads the packages it
// requires first (a missing one refuses the load with "Package <p> requires package <r>,
// which cannot be found"), runs the initialisation of each of its units in order (a unit shared
// by several packages, by name, starts once and ends last), then calls Register. Unloading
// withdraws its registrations, runs the finalisations in reverse and closes the library;
// packages that were loaded only because it required them go with it.
#pragma once
#include <rtl/Exceptions.h>

#include <string>
#include <vector>

struct TPackageUnit {
  const char* Name;
  void (*Initialization)();  // may be null
  void (*Finalization)();    // may be null
};

struct TPackageInfo {
  const char* Description;
  const char* const* Requires;  // package names, null-terminated (null: none)
  const TPackageUnit* Units;    // in dependency order
  int UnitCount;
};

RTL_DECLARE_EXCEPTION(EPackageError, Exception)

struct TLoadedPackage {
  std::string Name;        // the file name without "lib" and ".so"
  std::string FileName;    // full path
  std::string Description;
  std::vector<std::string> Requires;
  std::vector<std::string> Units;
  bool Explicit = false;   // loaded by request rather than as a requirement
};

// What an installation brought: the package, the packages loaded with it (those it required
// that were not loaded yet), and the components it put on the palette ("Page: TClass").
struct TInstalledPackage {
  std::string Name;
  std::string FileName;
  std::string Description;
  std::vector<std::string> AlsoLoaded;
  std::vector<std::string> Components;
};

class TPackageManager {
public:
  TPackageManager();
  // Unloads every package, last loaded first.
  ~TPackageManager();
  TPackageManager(const TPackageManager&) = delete;
  TPackageManager& operator=(const TPackageManager&) = delete;

  // Folders searched for a package given by name ("Floatmere" finds libFloatmere.so or
  // Floatmere.so); the folder of a package loaded by path is searched for its requirements.
  void AddSearchPath(const std::string& folder);
  // Loads a package by path or name; returns its name. Loading one that is loaded already
  // marks it as explicitly loaded and does nothing else. Raises EPackageError.
  std::string LoadPackage(const std::string& pathOrName);
  // Loads a package as the IDE's Install Package does: a library that puts no component on
  // the palette (a library of code only, or no package at all) is refused with EPackageError
  // "Package <p> cannot be installed: it registers no components" and leaves the loaded
  // packages as they were.
  TInstalledPackage InstallPackage(const std::string& pathOrName);
  // Unloads an explicitly loaded package; EPackageError while another loaded package
  // requires it or when it is not loaded.
  void UnloadPackage(const std::string& name);
  void UnloadAll();
  bool IsLoaded(const std::string& name) const;
  std::vector<TLoadedPackage> Packages() const;

  // How many times each unit (by name) is started now; tests and the host read it.
  static int UnitStartCount(const std::string& unitName);

private:
  struct Package;
  std::string Load(const std::string& pathOrName, const std::string& fromFolder, std::vector<std::string>& chain);
  void Unload(Package* p);
  std::string FindFile(const std::string& nameOrPath, const std::string& fromFolder) const;
  Package* Find(const std::string& name) const;
  std::vector<std::string> searchPath_;
  std::vector<Package*> packages_;  // load order
};
