// A program's own files: beside the program when its folder can be written, else in its folder
// under the settings root, with a file that lay beside the program carried over once.
#include <rtl/Files.h>
#include <rtl/ProgramData.h>

#include <gtest/gtest.h>
#include <testing/TempRoot.h>

#include <filesystem>
#include <string>

namespace {

using testing_support::ReadFile;
using testing_support::TempRoot;
using testing_support::WriteFile;

TEST(ProgramData, FilesGoBesideTheProgramOrUnderTheSettingsRoot) {
  TempRoot root("programdata");
  const std::string settings = root.Settings();
  std::filesystem::create_directories(root.Path("prog"));
  struct Case {
    std::string programFolder;
    std::string expected;
  };
  const Case cases[] = {
      {root.Path("prog"), root.Path("prog") + "/"},                        // writable: the program's own
      {root.Path("prog") + "/", root.Path("prog") + "/"},                  // with its separator already
      {"/proc/self/", settings + "/programs/Sample/"},                     // nobody can make a file there
      {root.Path("no such folder"), settings + "/programs/Sample/"},       // the folder is gone
      {"", settings + "/programs/Sample/"},                                // no folder known
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.programFolder);
    EXPECT_EQ(ProgramDataFolder(c.programFolder, "Sample"), c.expected);
  }
  EXPECT_TRUE(std::filesystem::is_directory(settings + "/programs/Sample"));
  // The probe leaves nothing behind in the program's folder.
  EXPECT_TRUE(std::filesystem::is_empty(root.Path("prog")));
}

TEST(ProgramData, AFileBesideAReadOnlyProgramIsCarriedOverOnce) {
  TempRoot root("programdatacopy");
  const std::string settings = root.Settings();
  // /proc/self/ cannot be written, and holds no such file: the new place starts empty.
  EXPECT_EQ(ProgramDataFile("/proc/self/", "Sample", "Sample.ini"), settings + "/programs/Sample/Sample.ini");
  EXPECT_FALSE(FileExists(settings + "/programs/Sample/Sample.ini"));
  // A file the program shipped with, in a folder that is gone for writing: "status" lies in
  // /proc/self/ and is read-only there, so it is copied once and then kept.
  const std::string kept = ProgramDataFile("/proc/self/", "Sample", "status");
  EXPECT_EQ(kept, settings + "/programs/Sample/status");
  ASSERT_TRUE(FileExists(kept));
  EXPECT_NE(ReadFile(kept).find("Name:"), std::string::npos);
  WriteFile(kept, "changed by the program");
  EXPECT_EQ(ReadFile(ProgramDataFile("/proc/self/", "Sample", "status")), "changed by the program");
  // Beside a writable program the file is the program's own.
  std::filesystem::create_directories(root.Path("prog"));
  EXPECT_EQ(ProgramDataFile(root.Path("prog"), "Sample", "Sample.ini"), root.Path("prog") + "/Sample.ini");
}

}  // namespace
