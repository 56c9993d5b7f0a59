// The package's exports for the IDE's design host: the data-aware image on the palette page
// "Plennard" with its about box as the one component verb.
#include <havelinset/HavelinReg.h>

#include <gridfloat/GridSrc.h>
#include <havelinset/Havelin.h>
#include <ide/Packages.h>
#include <vcl/Forms.h>

namespace {
const char* const kRequires[] = {"Floatmere", nullptr};
const TPackageUnit kUnits[] = {{"Havelinset", nullptr, nullptr},
                               {"HavelinAbt", nullptr, nullptr},
                               {"Havelin", nullptr, nullptr},
                               {"HavelinReg", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Plennard-Havelin w/DBGrid support", kRequires, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() {
  RegisterComponentEditor<THavelinAboutBox>(THavelin::StaticClass());
  RegisterComponents("Plennard", {THavelin::StaticClass()});
  RegisterGridParentEditors();
}
