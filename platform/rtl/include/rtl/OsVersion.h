// The version of the platform as programs ask for it: this platform answers as the Windows 95
// family, version 4.0 build 950 (programs choose their newer look and shell calls by it).
#pragma once
#include <rtl/Types.h>

enum : DWORD { VER_PLATFORM_WIN32s = 0, VER_PLATFORM_WIN32_WINDOWS = 1, VER_PLATFORM_WIN32_NT = 2 };

struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
  char szCSDVersion[128] = {};
};

// Low byte the major version, next byte the minor; the high bit set for the Windows 95 family,
// with the build number in the remaining bits of the high word.
DWORD GetVersion();
// Fills info when its size field is set; false (and nothing filled) otherwise.
bool GetVersionEx(OSVERSIONINFO* info);
