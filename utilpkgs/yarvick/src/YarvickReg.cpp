// The package's exports for the IDE's design host: the three mailslot components go on the
// palette page "System".
#include <yarvick/Mailslot.h>

#include <ide/DsgnIntf.h>
#include <ide/Packages.h>

namespace {
const TPackageUnit kUnits[] = {{"Mailslot", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Yarvick mailslot components", nullptr, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() {
  RegisterComponents("System",
                     {TMailslotServer::StaticClass(), TMailslotClient::StaticClass(),
                      TMailslotTerminal::StaticClass()});
}
