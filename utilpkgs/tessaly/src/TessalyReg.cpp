// The package's exports for the IDE's design host: TScandro goes on the palette page "Pelkin".
#include <tessaly/KestoScandro.h>

#include <ide/DsgnIntf.h>
#include <ide/Packages.h>

namespace {
const TPackageUnit kUnits[] = {{"KestoScandro", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Tessaly line scanner", nullptr, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() { RegisterComponents("Pelkin", {TScandro::StaticClass()}); }
