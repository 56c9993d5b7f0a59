// Where tests leave what a person may look at after a run (screenshots, written documents,
// rendered frames): the build's test-output folder, never bin/ beside the programs, where
// they would mix with what the build delivers.
#pragma once
#include <filesystem>
#include <string>

namespace testing_support {

// <build>/test-output: beside bin/ (the programs' folder every test knows as TEST_BINARY_DIR).
inline std::filesystem::path TestOutputRoot() {
  return std::filesystem::path(TEST_BINARY_DIR).parent_path() / "test-output";
}

// The build's test-output folder, or a folder below it (made when missing).
inline std::string TestOutputDir(const std::string& subfolder = {}) {
  std::filesystem::path dir = TestOutputRoot();
  if (!subfolder.empty()) dir /= subfolder;
  std::filesystem::create_directories(dir);
  return dir.string();
}

// A file in the build's test-output folder (its folders made when missing), e.g.
// TestOutputPath("eyes.png") or TestOutputPath("screenshots/skarbell/page1.png").
inline std::string TestOutputPath(const std::string& name) {
  std::filesystem::path file = TestOutputRoot() / name;
  std::filesystem::create_directories(file.parent_path());
  return file.string();
}

}  // namespace testing_support
