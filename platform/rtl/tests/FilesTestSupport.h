// A temporary folder for the file tests, with the settings root inside it so that no test
// touches a real home folder.
#pragma once
#include <gtest/gtest.h>

#include <rtl/Paths.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/rtlfilesXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    settings_ = root_ + "/settings";
    dir_ = root_ + "/work";
    std::filesystem::create_directories(settings_);
    std::filesystem::create_directories(dir_);
    const char* old = std::getenv("COLLECTION_SETTINGS_ROOT");
    hadRoot_ = old != nullptr;
    oldRoot_ = hadRoot_ ? old : "";
    ::setenv("COLLECTION_SETTINGS_ROOT", settings_.c_str(), 1);
    ResetDriveMap();
  }

  void TearDown() override {
    // Read-only entries must not stop the cleanup.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      ::chmod(it->path().c_str(), 0755);
    std::filesystem::remove_all(root_, ec);
    if (hadRoot_)
      ::setenv("COLLECTION_SETTINGS_ROOT", oldRoot_.c_str(), 1);
    else
      ::unsetenv("COLLECTION_SETTINGS_ROOT");
    ResetDriveMap();
  }

  // A path inside the work folder.
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  static void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Runs a shell command and returns its standard output without the final line end.
  static std::string Run(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return output;
  }

  std::string root_, settings_, dir_;
  bool hadRoot_ = false;
  std::string oldRoot_;
};
