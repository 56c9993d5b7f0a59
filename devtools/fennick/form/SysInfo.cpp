// The machine facts of TSysInfo, from the registry store, the processor, the kernel, the
// memory and drive C.
#include <fennick/SysInfo.h>

#include <classes/Published.h>
#include <rtl/CodePage.h>
#include <rtl/Files.h>
#include <rtl/SystemInfo.h>

#include <cstdio>
#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace {

// The user's name as the system knows it: the full name of the account, else its login name.
std::string AccountOwnerName() {
  struct passwd pw {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found) {
    std::string full = found->pw_gecos ? found->pw_gecos : "";
    full = full.substr(0, full.find(','));
    if (!full.empty()) return Utf8ToAnsi(full);
    if (found->pw_name) return Utf8ToAnsi(found->pw_name);
  }
  const char* user = std::getenv("USER");
  return user ? Utf8ToAnsi(user) : std::string();
}

}  // namespace

TSysInfo::TSysInfo(TComponent* owner) : TComponent(owner) {
  // A store that cannot be read gives "Failure". One that simply holds no registration (a
  // settings root made fresh, where no setup has registered the machine) gives what the
  // system knows instead: the account's name as owner and no organisation.
  static const char* const kMissing = "\x01";
  try {
    TRootRegIniFile reg(HKEY_LOCAL_MACHINE, kKey);
    organisation_ = reg.ReadString("CurrentVersion", "RegisteredOrganization", kMissing);
    owner_ = reg.ReadString("CurrentVersion", "RegisteredOwner", kMissing);
    if (organisation_ == kMissing) organisation_.clear();
    if (owner_ == kMissing) owner_ = AccountOwnerName();
  } catch (...) {
    organisation_ = owner_ = "Failure";
  }
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  switch (si.dwProcessorType) {
    case PROCESSOR_INTEL_386: cpu_ = "Intel 386"; break;
    case PROCESSOR_INTEL_486: cpu_ = "Intel 486"; break;
    case PROCESSOR_INTEL_PENTIUM: cpu_ = "Intel Pentium"; break;
    default: break;
  }
  OSVERSIONINFO v;
  if (GetKernelVersionEx(&v)) {
    switch (v.dwPlatformId) {
      case VER_PLATFORM_WIN32s: os_ = "Windows 3.1"; break;
      case VER_PLATFORM_WIN32_WINDOWS: os_ = "Windows 95"; break;
      case VER_PLATFORM_WIN32_NT: os_ = "Windows NT"; break;
      default: break;
    }
    version_ = std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion);
    build_ = std::to_string(v.dwBuildNumber & 0xFFFF);
  }
  MEMORYSTATUS ms;
  GlobalMemoryStatus(&ms);
  memory_ = std::to_string(ms.dwTotalPhys / 1024) + " KB";
  Int64 size = DiskSize(3);
  if (size >= 0) driveC_ = std::to_string(size / 1048576) + " MB";
}

IMPLEMENT_CLASS(TSysInfo) {
  Published<&TSysInfo::GetOrganisation, &TSysInfo::SetOrganisation>("Organisation");
  Published<&TSysInfo::GetOwnerName, &TSysInfo::SetOwnerName>("Owner");
  Published<&TSysInfo::GetCPU, &TSysInfo::SetCPU>("CPU");
  Published<&TSysInfo::GetOperatingSystem, &TSysInfo::SetOperatingSystem>("OperatingSystem");
  Published<&TSysInfo::GetWinVersion, &TSysInfo::SetWinVersion>("WinVersion");
  Published<&TSysInfo::GetBuild, &TSysInfo::SetBuild>("Build");
  Published<&TSysInfo::GetTotalMemory, &TSysInfo::SetTotalMemory>("TotalMemory");
  Published<&TSysInfo::GetDriveC, &TSysInfo::SetDriveC>("DriveC");
}
