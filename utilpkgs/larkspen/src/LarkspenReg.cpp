// The package's exports for the IDE's design host: TFerrant goes on the palette page
// "System", with the Items editor and the component editor that opens it.
#include <larkspen/Ferrant.h>
#include <larkspen/IniReg.h>

#include <ide/DsgnIntf.h>
#include <ide/Packages.h>

namespace {
const TPackageUnit kUnits[] = {{"Ferrant", nullptr, nullptr}, {"IniReg", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Larkspen property manager", nullptr, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() {
  RegisterComponents("System", {TFerrant::StaticClass()});
  RegisterPropertyEditor<TIniProperty>(ClassTypeInfo(TStrings::StaticClass()), TFerrant::StaticClass(), "Items");
  RegisterComponentEditor<TIniMgrCEditor>(TFerrant::StaticClass());
}
