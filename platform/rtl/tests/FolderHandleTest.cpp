// TFolderHandle on real folders with real links planted in them: nothing is written through
// a link below the folder opened, a link among the folders is refused and named, and a file
// that replaces a link replaces the link itself.
#include "FilesTestSupport.h"

#include <rtl/FolderHandle.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

void WriteAll(int fd, const std::string& text) {
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

}  // namespace

TEST_F(TempFolderTest, FolderHandleNeverWritesThroughALink) {
  namespace fs = std::filesystem;
  fs::create_directories(Path("target/sub"));
  fs::create_directories(Path("outside"));
  WriteFile(Path("outside/secret"), "keep");
  fs::create_symlink(Path("outside/secret"), Path("target/file-link"));
  fs::create_symlink(Path("outside"), Path("target/folder-link"));
  fs::create_symlink(Path("outside/none"), Path("target/dangling"));
  TFolderHandle target = TFolderHandle::Open(Path("target"));
  ASSERT_TRUE(target.IsOpen());

  // Links among the folders are refused and named; plain folders are reached and made.
  std::string failed;
  EXPECT_FALSE(target.Walk("folder-link/x", true, &failed).IsOpen());
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(failed, "folder-link");
  EXPECT_FALSE(fs::exists(Path("outside/x")));
  EXPECT_FALSE(target.Walk("sub/../../outside", false, &failed).IsOpen());
  EXPECT_EQ(failed, "..");
  TFolderHandle made = target.Walk("sub/new/deeper", true);
  ASSERT_TRUE(made.IsOpen());
  EXPECT_TRUE(fs::is_directory(Path("target/sub/new/deeper")));
  EXPECT_FALSE(target.Child("file-link", false).IsOpen());
  EXPECT_EQ(errno, ELOOP);

  struct Case {
    const char* name;
    TFolderHandle::TEntryKind kind;
  } kinds[] = {{"file-link", TFolderHandle::TEntryKind::Link},
               {"folder-link", TFolderHandle::TEntryKind::Link},
               {"sub", TFolderHandle::TEntryKind::Folder},
               {"none", TFolderHandle::TEntryKind::None}};
  for (const Case& c : kinds) EXPECT_EQ(target.Kind(c.name), c.kind) << c.name;
  EXPECT_EQ(target.LinkTarget("file-link"), Path("outside/secret"));

  // A new file is never made through a link, not even a dangling one.
  EXPECT_LT(target.CreateNew("file-link"), 0);
  EXPECT_LT(target.CreateNew("dangling"), 0);
  EXPECT_FALSE(fs::exists(Path("outside/none")));

  // Overwriting replaces the link itself.
  WriteAll(target.OpenForOverwrite("file-link"), "new");
  EXPECT_EQ(ReadFile(Path("outside/secret")), "keep");
  EXPECT_FALSE(fs::is_symlink(Path("target/file-link")));
  EXPECT_EQ(ReadFile(Path("target/file-link")), "new");
  WriteAll(target.OpenForOverwrite("file-link"), "again");
  EXPECT_EQ(ReadFile(Path("target/file-link")), "again");
  EXPECT_LT(target.OpenForOverwrite("sub"), 0);

  // A temporary file under a name no one could plant, renamed over a link.
  fs::create_symlink(Path("outside/secret"), Path("target/lib.so"));
  std::set<std::string> names;
  for (int i = 0; i < 3; ++i) {
    std::string temp;
    const int fd = target.CreateTemporary("lib.so", temp);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(temp.rfind("lib.so.", 0), 0u) << temp;
    EXPECT_GT(temp.size(), std::string("lib.so.").size() + 8);
    names.insert(temp);
    WriteAll(fd, "library " + std::to_string(i));
    ASSERT_TRUE(target.Replace(temp, "lib.so"));
  }
  EXPECT_EQ(names.size(), 3u);
  EXPECT_FALSE(fs::is_symlink(Path("target/lib.so")));
  EXPECT_EQ(ReadFile(Path("target/lib.so")), "library 2");
  EXPECT_EQ(ReadFile(Path("outside/secret")), "keep");
  EXPECT_TRUE(target.Remove("dangling"));
  EXPECT_FALSE(fs::is_symlink(Path("target/dangling")));
}
