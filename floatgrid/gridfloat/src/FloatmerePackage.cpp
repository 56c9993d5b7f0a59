// Floatmere as a design-time package: it carries the grid-floating unit that the control
// packages require, registers its grid source class for form streams, and puts nothing on
// the palette (each package deriving a grid parent registers the grid parent's editors).
#include <gridfloat/GridSrc.h>

#include <ide/Packages.h>

namespace {

void InitGridSrc() { RegisterClasses({TGridSource::StaticClass(), TGridPanel::StaticClass()}); }
void DoneGridSrc() { UnRegisterClasses({TGridSource::StaticClass(), TGridPanel::StaticClass()}); }

const TPackageUnit kUnits[] = {{"GridSrc", InitGridSrc, DoneGridSrc}};

}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Floatmere grid-floating engine", nullptr, kUnits, 1};
  return &info;
}
