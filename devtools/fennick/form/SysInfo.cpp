// The machine facts of TSysInfo, from the registry store, the processor, the kernel, the
// memory and drive C.
#include <fennick/SysInfo.h>

#include <classes/Published.h>
#include <rtl/Files.h>
#include <rtl/SystemInfo.h>

#include <cstdio>

TSysInfo::TSysInfo(TComponent* owner) : TComponent(owner) {
  try {
    TRootRegIniFile reg(HKEY_LOCAL_MACHINE, kKey);
    organisation_ = reg.ReadString("CurrentVersion", "RegisteredOrganization", "Failure");
    owner_ = reg.ReadString("CurrentVersion", "RegisteredOwner", "Failure");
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
