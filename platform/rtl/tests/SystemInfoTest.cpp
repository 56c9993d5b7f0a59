// Machine facts against the kernel's own reports: /proc/meminfo and uname -r.
#include <rtl/SystemInfo.h>

#include <gtest/gtest.h>
#include <testing/TempRoot.h>

#include <string>

// Compares what the system calls report with the build's architecture, /proc/meminfo and uname -r,
// and checks that a wrong structure size is refused.
TEST(SystemInfo, ProcessorMemoryAndKernelVersion) {
  SYSTEM_INFO si;
  GetSystemInfo(&si);
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_EQ(si.dwProcessorType, 586u);
#else
  EXPECT_EQ(si.dwProcessorType, 0u);
#endif
  EXPECT_GE(si.dwNumberOfProcessors, 1u);

  MEMORYSTATUS ms;
  GlobalMemoryStatus(&ms);
  std::string kb = testing_support::RunCommand("awk '/^MemTotal:/ {print $2}' /proc/meminfo");
  ASSERT_FALSE(kb.empty());
  // MemTotal is given in units of 1024 bytes, so the byte count is divided before comparing.
  EXPECT_EQ(ms.dwTotalPhys / 1024, std::stoull(kb));

  OSVERSIONINFO v;
  ASSERT_TRUE(GetKernelVersionEx(&v));
  std::string release = testing_support::RunCommand("uname -r");
  EXPECT_EQ(v.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(std::string(v.szCSDVersion), release);
  // Only the leading digits and dots of the release are compared: "5.15.0-91-generic" counts as
  // "5.15.0".
  EXPECT_EQ(std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion) + "." +
                std::to_string(v.dwBuildNumber),
            release.substr(0, release.find_first_not_of("0123456789.")).substr(0, std::string::npos))
      << "release " << release;
  OSVERSIONINFO bad;
  bad.dwOSVersionInfoSize = 3;
  EXPECT_FALSE(GetKernelVersionEx(&bad));
}
