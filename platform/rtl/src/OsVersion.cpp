// The platform's version answers.
#include <rtl/OsVersion.h>

#include <cstring>

namespace {
constexpr DWORD kMajor = 4, kMinor = 0, kBuild = 950;
}

// Packs the major number into the low byte, the minor into the next and the build from bit 16,
// with the top bit set: 4.0.950 gives 0x83B60004.
DWORD GetVersion() { return kMajor | (kMinor << 8) | 0x80000000u | ((kBuild & 0x7FFF) << 16); }

bool GetVersionEx(OSVERSIONINFO* info) {
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFO)) return false;
  info->dwMajorVersion = kMajor;
  info->dwMinorVersion = kMinor;
  info->dwBuildNumber = kBuild;
  info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return true;
}
