// What several of the developer tools' tests share: the folders of their sample files and the
// check for an outside tool they compare with.
#pragma once
#include <testing/Required.h>

#include <gtest/gtest.h>

#include <string>

namespace devtoolstest {

// Sample executable images and form files below the tests' data folder.
inline const std::string kPe = std::string(TEST_DATA_DIR) + "/pe/";
inline const std::string kForms = std::string(TEST_DATA_DIR) + "/forms/";

// A tool the test compares with: a missing one fails the test, naming the package to install.
inline bool Have(const char* tool, const char* package) {
  EXPECT_TRUE(testing_support::ToolInstalled(tool, package));
  return testing_support::OnPath(tool);
}

}  // namespace devtoolstest
