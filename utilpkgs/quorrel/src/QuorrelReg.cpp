// The package's exports for the IDE's design host: TVisScandro goes on the palette page
// "Pelkin".
#include <quorrel/KestoVisScandro.h>

#include <ide/DsgnIntf.h>
#include <ide/Packages.h>

namespace {
const TPackageUnit kUnits[] = {{"KestoVisScandro", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Quorrel visual line scanner", nullptr, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() { RegisterComponents("Pelkin", {TVisScandro::StaticClass()}); }
