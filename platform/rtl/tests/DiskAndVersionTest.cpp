// The platform's version answers and free space by path, with emulated drive sizes.
#include <gtest/gtest.h>

#include <rtl/Files.h>
#include <rtl/OsVersion.h>
#include <rtl/Paths.h>
#include <testing/TempRoot.h>

#include <filesystem>

namespace {

TEST(OsVersionTest, AnswersAsTheWindows95Family) {
  DWORD v = GetVersion();
  EXPECT_EQ(v & 0xFF, 4u);
  EXPECT_EQ((v >> 8) & 0xFF, 0u);
  EXPECT_NE(v & 0x80000000u, 0u);
  OSVERSIONINFO info;
  ASSERT_TRUE(GetVersionEx(&info));
  EXPECT_EQ(info.dwMajorVersion, 4u);
  EXPECT_EQ(info.dwMinorVersion, 0u);
  EXPECT_EQ(info.dwPlatformId, DWORD(VER_PLATFORM_WIN32_WINDOWS));
  OSVERSIONINFO small;
  small.dwOSVersionInfoSize = 8;  // a size the call does not know: refused
  EXPECT_FALSE(GetVersionEx(&small));
  EXPECT_EQ(small.dwMajorVersion, 0u);
}

TEST(DiskFreeTest, EmulatedDriveAndTheFileSystemHoldingAPath) {
  testing_support::TempRoot root("diskfree");
  std::string floppy = root.Work() + "/floppy";
  std::filesystem::create_directories(floppy + "/sub");
  SetDriveRoot('A', floppy);
  SetEmulatedDiskSize('A', 10000);
  testing_support::WriteFile(floppy + "/sub/f.bin", std::string(2500, 'x'));
  // By the drive letter and by the folder it stands for, also for a path not made yet.
  EXPECT_EQ(DiskFreeOfPath("A:\\sub\\new.txt"), 7500);
  EXPECT_EQ(DiskFreeOfPath(floppy + "/missing/deeper"), 7500);
  testing_support::WriteFile(floppy + "/g.bin", std::string(9000, 'y'));
  EXPECT_EQ(DiskFreeOfPath("A:\\"), 0);  // over full: none left, never negative
  SetEmulatedDiskSize('A', -1);
  SetDriveRoot('A', "");
  // Elsewhere the file system's own free space, asked of the nearest existing folder.
  Int64 free = DiskFreeOfPath(root.Work() + "/not/made/yet.txt");
  EXPECT_GT(free, 0);
}

}  // namespace
