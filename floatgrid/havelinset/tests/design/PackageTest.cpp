// The Havelinset package loaded into the IDE's design host (the shared Plennard package tests).
#include <string>
#include <vector>

#include <rtl/Types.h>

namespace {

constexpr const char* kPackage = "Havelinset";
constexpr const char* kClass = "THavelin";
constexpr const char* kDescription = "Plennard-Havelin w/DBGrid support";
constexpr const char* kProduct = "Havelin with grid support";
constexpr const char* kVersion = "Version 1.1";
constexpr Word kFileVersion[4] = {1, 1, 0, 0};
const std::vector<std::string> kUnits{"Havelinset", "HavelinAbt", "Havelin", "HavelinReg"};

}  // namespace

#include "../../../gridfloat/tests/design/PlennardPackageTest.h"
