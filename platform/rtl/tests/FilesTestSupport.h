// The fixture of the file tests: a temporary folder whose "settings" folder is the settings
// root, so that no test touches a real home folder, and the drive map read afresh around
// every test.
#pragma once
#include <gtest/gtest.h>
#include <testing/TempRoot.h>

#include <rtl/Paths.h>

#include <string>

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override { ResetDriveMap(); }
  void TearDown() override { ResetDriveMap(); }

  // A path inside the work folder.
  std::string Path(const std::string& name) const { return temp_.Path(name); }

  testing_support::TempRoot temp_{"rtlfiles"};
  const std::string& root_ = temp_.Root();
  const std::string& settings_ = temp_.Settings();
  const std::string& dir_ = temp_.Work();
};
