// Test support shared by every module's tests: a temporary folder that also serves as the
// settings root (so no test touches a real home folder), whole-file helpers and a way to run
// an outside tool and read what it prints.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace testing_support {

// Reads a whole file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

// Runs a shell command; returns its standard output without the final line ends. The exit
// status goes to *status when asked for.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status) *status = -1;
    return output;
  }
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int rc = ::pclose(pipe);
  if (status) *status = rc;
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

// A fresh folder under /tmp holding "settings" (made the settings root for the test's
// lifetime) and "work" (for the test's own files). Removed afterwards, read-only entries too.
class TempRoot {
public:
  explicit TempRoot(const char* prefix = "collection") {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    settings_ = root_ + "/settings";
    work_ = root_ + "/work";
    std::filesystem::create_directories(settings_);
    std::filesystem::create_directories(work_);
    const char* old = std::getenv("COLLECTION_SETTINGS_ROOT");
    hadRoot_ = old != nullptr;
    if (hadRoot_) oldRoot_ = old;
    ::setenv("COLLECTION_SETTINGS_ROOT", settings_.c_str(), 1);
  }
  ~TempRoot() {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      ::chmod(it->path().c_str(), 0755);
    std::filesystem::remove_all(root_, ec);
    if (hadRoot_)
      ::setenv("COLLECTION_SETTINGS_ROOT", oldRoot_.c_str(), 1);
    else
      ::unsetenv("COLLECTION_SETTINGS_ROOT");
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::string& Root() const { return root_; }
  const std::string& Settings() const { return settings_; }
  const std::string& Work() const { return work_; }
  // A path inside the work folder.
  std::string Path(const std::string& name) const { return work_ + "/" + name; }

private:
  std::string root_, settings_, work_, oldRoot_;
  bool hadRoot_ = false;
};

}  // namespace testing_support
