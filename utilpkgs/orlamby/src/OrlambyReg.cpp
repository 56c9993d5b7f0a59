// The package's exports for the IDE's design host: TFileinfo goes on the palette page "Pelkin".
#include <orlamby/kestofinfo.h>

#include <ide/DsgnIntf.h>
#include <ide/Packages.h>

namespace {
const TPackageUnit kUnits[] = {{"KESTOLib", nullptr, nullptr}, {"kestofinfo", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Orlamby directory statistics", nullptr, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() { RegisterComponents("Pelkin", {TFileinfo::StaticClass()}); }
