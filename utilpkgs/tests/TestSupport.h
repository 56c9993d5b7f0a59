// Helpers of the utility package tests: a temporary folder that is also the settings root,
// and outside commands run through the shell as oracles.
#pragma once
#include <gtest/gtest.h>
#include <testing/TempRoot.h>

#include <filesystem>
#include <memory>
#include <string>

namespace utiltest {

using testing_support::ReadFile;
using testing_support::RunCommand;

// Quotes a text for the shell.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

// Writes a whole file, creating the folders on its way first.
inline void WriteFile(const std::filesystem::path& p, const std::string& data) {
  std::filesystem::create_directories(p.parent_path());
  testing_support::WriteFile(p.string(), data);
}

// A fresh temporary folder per test; its "settings" folder is the settings root.
class TempDirTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("utilpkgs");
    dir_ = root_->Root();
  }
  void TearDown() override { root_.reset(); }
  std::string Path(const std::string& rel) const { return (dir_ / rel).string(); }
  std::unique_ptr<testing_support::TempRoot> root_;
  std::filesystem::path dir_;
};

}  // namespace utiltest
