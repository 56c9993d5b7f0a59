// The package's exports for the IDE's design host: TNumora goes on the palette page "Pelkin".
#include <mirrowan/kestoNumora.h>

#include <ide/DsgnIntf.h>
#include <ide/Packages.h>

namespace {
const TPackageUnit kUnits[] = {{"kestoNumora", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Mirrowan number words", nullptr, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() { RegisterComponents("Pelkin", {TNumora::StaticClass()}); }
