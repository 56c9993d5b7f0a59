// The package's exports for the IDE's design host: TEyes goes on the palette page "Samples".
#include <glarrow/Eyes.h>

#include <ide/DsgnIntf.h>
#include <ide/Packages.h>

namespace {
const TPackageUnit kUnits[] = {{"Eyes", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Glarrow eyes", nullptr, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() { RegisterComponents("Samples", {TEyes::StaticClass()}); }
