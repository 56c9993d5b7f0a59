// The Sorrelbyset package loaded into the IDE's design host (the shared Plennard package tests
// of the image package).
#include <string>
#include <vector>

#include <rtl/Types.h>

namespace {

constexpr const char* kPackage = "Sorrelbyset";
constexpr const char* kClass = "TSorrelby";
constexpr const char* kDescription = "Plennard-Sorrelby for DBGrids";
constexpr const char* kProduct = "Sorrelby with grid support";
constexpr const char* kVersion = "Version 1.3";
constexpr Word kFileVersion[4] = {1, 3, 0, 0};
const std::vector<std::string> kUnits{"Sorrelbyset", "SorrelbyAbt", "Sorrelby", "SorrelbyReg"};

}  // namespace

#include "../../../gridfloat/tests/design/PlennardPackageTest.h"
