// Machine facts from the kernel: uname for the release, sysinfo for the memory.
#include <rtl/SystemInfo.h>

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

// Fills caller-supplied structures with processor, memory and kernel facts; the three functions
// share no state. A null pointer is ignored, or answered with false by the one that returns a
// result. Where the page size or processor count cannot be read, 4096 and 1 stand in.
void GetSystemInfo(SYSTEM_INFO* info) {
  if (!info) return;
  long page = ::sysconf(_SC_PAGESIZE);
  long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
  info->dwPageSize = page > 0 ? DWORD(page) : 4096;
  info->dwNumberOfProcessors = cpus > 0 ? DWORD(cpus) : 1;
#if defined(__x86_64__) || defined(__i386__)
  info->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
#else
  info->dwProcessorType = 0;
#endif
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  struct sysinfo si {};
  // On failure the caller's structure keeps its old contents.
  if (::sysinfo(&si) != 0) return;
  std::uint64_t unit = si.mem_unit ? si.mem_unit : 1;
  status->dwTotalPhys = std::uint64_t(si.totalram) * unit;
  status->dwAvailPhys = std::uint64_t(si.freeram) * unit;
  // With 8 GB in all and 2 GB free this is 100 - 2 * 100 / 8 = 75 percent; a total of zero skips
  // the division.
  status->dwMemoryLoad =
      status->dwTotalPhys ? DWORD(100 - status->dwAvailPhys * 100 / status->dwTotalPhys) : 0;
}

bool GetKernelVersionEx(OSVERSIONINFO* info) {
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) return false;
  struct utsname u {};
  if (::uname(&u) != 0) return false;
  // "5.15.0-91-generic" gives 5, 15 and 0, stopping at the dash; "6.8-rc1" leaves the third part
  // 0.
  DWORD parts[3] = {0, 0, 0};
  const char* p = u.release;
  for (int i = 0; i < 3 && *p; ++i) {
    if (*p < '0' || *p > '9') break;
    char* end = nullptr;
    parts[i] = DWORD(std::strtoul(p, &end, 10));
    p = end;
    if (*p != '.') break;
    ++p;
  }
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  info->dwMajorVersion = parts[0];
  info->dwMinorVersion = parts[1];
  info->dwBuildNumber = parts[2];
  std::strncpy(info->szCSDVersion, u.release, sizeof info->szCSDVersion - 1);
  // strncpy adds no terminator when the release text fills the field.
  info->szCSDVersion[sizeof info->szCSDVersion - 1] = 0;
  return true;
}
