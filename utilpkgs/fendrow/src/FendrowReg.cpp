// The package's exports for the IDE's design host: TFileFind goes on the palette page "Pelkin".
#include <fendrow/kestoflfind.h>

#include <ide/DsgnIntf.h>
#include <ide/Packages.h>

namespace {
const TPackageUnit kUnits[] = {{"KESTOLib", nullptr, nullptr}, {"kestoflfind", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Fendrow file search", nullptr, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() { RegisterComponents("Pelkin", {TFileFind::StaticClass()}); }
