// Facts about the machine as programs ask for them: the processor type, the physical memory
// and the version of the running kernel. The kernel answers as the NT platform (2) with the
// major and minor version and the build of its release (uname): "6.1.0-18-amd64" gives 6.1,
// build 0. (GetVersionEx of rtl/OsVersion.h keeps answering as the Windows 95 family, which
// programs choose their look by.)
#pragma once
#include <rtl/OsVersion.h>
#include <rtl/Types.h>

#include <cstdint>

enum : DWORD { PROCESSOR_INTEL_386 = 386, PROCESSOR_INTEL_486 = 486, PROCESSOR_INTEL_PENTIUM = 586 };

struct SYSTEM_INFO {
  DWORD dwPageSize = 0;
  DWORD dwNumberOfProcessors = 0;
  // 586 on x86 and x86-64 processors, 0 on any other.
  DWORD dwProcessorType = 0;
};
void GetSystemInfo(SYSTEM_INFO* info);

struct MEMORYSTATUS {
  DWORD dwLength = sizeof(MEMORYSTATUS);
  DWORD dwMemoryLoad = 0;  // percent in use
  std::uint64_t dwTotalPhys = 0;
  std::uint64_t dwAvailPhys = 0;
};
// The physical memory from the kernel (sysinfo).
void GlobalMemoryStatus(MEMORYSTATUS* status);

// The running kernel's version: platform VER_PLATFORM_WIN32_NT, major and minor from the
// release's first two numbers, build from the third (0 when there is none); szCSDVersion the
// whole release text. False when the kernel cannot be asked.
bool GetKernelVersionEx(OSVERSIONINFO* info);
