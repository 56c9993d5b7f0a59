// The package's exports for the IDE's design host: the grid check box on the palette page
// "Plennard" with its about box as the one component verb.
#include <sorrelbyset/SorrelbyReg.h>

#include <gridfloat/GridSrc.h>
#include <ide/Packages.h>
#include <sorrelbyset/Sorrelby.h>
#include <vcl/Forms.h>

namespace {
const char* const kRequires[] = {"Floatmere", nullptr};
const TPackageUnit kUnits[] = {{"Sorrelbyset", nullptr, nullptr},
                               {"SorrelbyAbt", nullptr, nullptr},
                               {"Sorrelby", nullptr, nullptr},
                               {"SorrelbyReg", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Plennard-Sorrelby for DBGrids", kRequires, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() {
  RegisterComponents("Plennard", {TSorrelby::StaticClass()});
  RegisterComponentEditor<TSorrelbyAboutBoxEditor>(TSorrelby::StaticClass());
  RegisterGridParentEditors();
}
