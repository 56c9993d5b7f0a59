// Free Pascal as the oracle of the units the property expert edits: compile a unit with the
// stand-in Forms unit and list a class's members as ppudump reads them.
#pragma once
#include <testing/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testing_support::RunCommand;

// The system's interpreter starts much faster than a user-installed one.
inline std::string Python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

inline std::string Data(const std::string& name) { return std::string(TEST_DATA_DIR) + "/propgen/" + name; }

// Compiles a unit in its own folder with the Forms stand-in; returns the members of the class
// ("kind visibility name" lines) or raises a test failure with the compiler's output.
inline std::string CompileMembers(const std::string& folder, const std::string& unitText, const std::string& className) {
  std::filesystem::create_directories(folder);
  testing_support::WriteFile(folder + "/Shapes.pas", unitText);
  std::filesystem::copy_file(Data("Forms.pas"), folder + "/Forms.pas", std::filesystem::copy_options::overwrite_existing);
  int status = 0;
  std::string out = RunCommand("cd '" + folder + "' && fpc -Mobjfpc -vew Shapes.pas 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  return RunCommand("ppudump -Fj '" + folder + "/Shapes.ppu' | " + Python() + " '" + std::string(TEST_DATA_DIR) +
                    "/ppumembers.py' " + className);
}

}  // namespace
