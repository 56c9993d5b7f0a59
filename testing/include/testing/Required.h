// Outside tools and data that tests compare with. scripts/setup installs every one of them
// (scripts/packages.txt, scripts/setup.d), so one that is missing is a fault of the machine's
// setup: the test fails and names what to install, it does not skip. Tests skip only what the
// machine cannot do at all (network namespaces without the right to make them, no display).
//
//   ASSERT_TRUE(testing_support::ToolInstalled("giftopnm", "netpbm"));
//   ASSERT_TRUE(testing_support::DataInstalled("/usr/share/zoneinfo/zone1970.tab", "the Debian package tzdata"));
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

// Whether an executable of that name is on the PATH.
inline bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path || program.empty()) return false;
  std::string all = path;
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string dir = all.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + program;
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

// The failure text for a missing tool.
inline std::string MissingTool(const std::string& program, const std::string& package) {
  return program + " is not on the PATH: install the Debian package " + package +
         " (scripts/setup installs every package the tests need)";
}

inline ::testing::AssertionResult ToolInstalled(const std::string& program, const std::string& package) {
  if (OnPath(program)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << MissingTool(program, package);
}

// The LLVM tools come from the Debian package llvm-14, which installs them with a version
// suffix ("llvm-readobj-14") and in its own folder; the unversioned names belong to another
// package that a fresh machine lacks. The command that runs the tool (quoted for a shell),
// else empty; a test asserts it with ToolInstalled(LlvmTool(name), "llvm-14").
inline std::string LlvmTool(const std::string& name) {
  if (OnPath(name + "-14")) return name + "-14";
  std::string own = "/usr/lib/llvm-14/bin/" + name;
  if (::access(own.c_str(), X_OK) == 0) return own;
  if (OnPath(name)) return name;
  return std::string();
}

inline ::testing::AssertionResult LlvmToolInstalled(const std::string& name) {
  if (!LlvmTool(name).empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << MissingTool(name + "-14", "llvm-14");
}

// A file or folder that a package or a setup step puts in place; `from` says which
// ("the Debian package tzdata", "scripts/setup.d/freedoom.sh").
inline ::testing::AssertionResult DataInstalled(const std::string& path, const std::string& from) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " is missing: install it with " << from
                                       << " (scripts/setup does)";
}

}  // namespace testing_support
