// The package's exports for the IDE's design host: TScrollableTreeView goes on the palette
// page "Zandel Org.".
#include <halvorn/SCTree.h>

#include <ide/DsgnIntf.h>
#include <ide/Packages.h>

namespace {
const TPackageUnit kUnits[] = {{"SCTree", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Halvorn auto-scrolling tree view", nullptr, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() { RegisterComponents("Zandel Org.", {TScrollableTreeView::StaticClass()}); }
