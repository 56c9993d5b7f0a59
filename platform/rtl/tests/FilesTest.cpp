/*
 * Exercises the file routines on real files in a temporary folder and compares their effects with
 * what std::filesystem, stat, GNU date and Python see. The routines follow Windows rules on a
 * POSIX file system: names match without regard to case, backslashes and drive letters are
 * accepted, and a read-only file cannot be deleted. Drives and the attribute store live under the
 * settings folder. Failures are mostly read through GetLastError straight after the call, before
 * another call can replace the code; the routines for dates and attributes that set something
 * return the code instead.
 */
#include "FilesTestSupport.h"

#include "../src/FilesInternal.h"

#include <rtl/DateTime.h>
#include <rtl/Files.h>
#include <rtl/SysErrors.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The permission bits alone, without the file type. The structure starts zeroed, so a file that
// cannot be read gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}
}  // namespace

TEST_F(TempFolderTest, ExistenceCreationAndRemoval) {
  WriteFile(Path("f.txt"), "x");
  struct Case {
    std::string name;
    bool file, folder;
  } cases[] = {
      {Path("f.txt"), true, false}, {dir_, false, true},          {dir_ + "/", false, true},
      {Path("F.TXT"), true, false}, {Path("missing"), false, false}, {"", false, false},
  };
  // File and folder exclude each other, and an empty name is neither. F.TXT finds f.txt because
  // the lookup ignores case.
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.name), c.file) << c.name;
    EXPECT_EQ(DirectoryExists(c.name), c.folder) << c.name;
  }

  EXPECT_TRUE(CreateDir(Path("one")));
  EXPECT_FALSE(CreateDir(Path("one")));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // CreateDir makes one level and needs the parent to exist, whereas ForceDirectories below makes
  // all the missing levels.
  EXPECT_FALSE(CreateDir(Path("no/such")));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(ForceDirectories(dir_ + "\\two\\three\\four\\"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/two/three/four"));
  // Drive C: is the folder c under the settings root, and new folders keep the spelling they were
  // given.
  EXPECT_TRUE(ForceDirectories("C:\\DEEP\\ER"));
  EXPECT_TRUE(std::filesystem::is_directory(settings_ + "/c/DEEP/ER"));
  // A file in the middle of the path cannot serve as a folder.
  EXPECT_FALSE(ForceDirectories(Path("f.txt/below")));
  // A folder that still holds something is not removed, so only the innermost one can go.
  EXPECT_FALSE(RemoveDir(dir_ + "/two"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(RemoveDir(dir_ + "/two/three/four"));
  EXPECT_FALSE(DirectoryExists(dir_ + "/two/three/four"));
}

TEST_F(TempFolderTest, DeleteAndRenameFollowThePlatformRules) {
  WriteFile(Path("a.txt"), "a");
  WriteFile(Path("b.txt"), "b");
  // POSIX rename would silently replace b.txt, so the refusal has to come from RenameFile itself.
  EXPECT_FALSE(RenameFile(Path("a.txt"), Path("b.txt")));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadFile(Path("b.txt")), "b");
  EXPECT_TRUE(RenameFile(Path("a.txt"), Path("c.txt")));
  EXPECT_EQ(ReadFile(Path("c.txt")), "a");
  // A change of case only renames the file itself.
  EXPECT_TRUE(RenameFile(Path("c.txt"), Path("C.TXT")));
  // Checked with std::filesystem, which tells the spellings apart. FileExists would find either
  // one and prove nothing.
  EXPECT_TRUE(std::filesystem::exists(Path("C.TXT")));
  EXPECT_FALSE(std::filesystem::exists(Path("c.txt")));
  EXPECT_FALSE(RenameFile(Path("missing"), Path("x")));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  ::chmod(Path("b.txt").c_str(), 0444);
  // On POSIX the right to delete belongs to the folder and not to the file, so the missing write
  // bit has to be checked by DeleteFile.
  EXPECT_FALSE(DeleteFile(Path("b.txt")));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFile(dir_));
  EXPECT_TRUE(DeleteFile(Path("C.TXT")));
  EXPECT_FALSE(DeleteFile(Path("C.TXT")));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A missing folder is told apart from a missing file in an existing folder: path not found as
  // against file not found.
  EXPECT_FALSE(DeleteFile(Path("nofolder/x")));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(TempFolderTest, CopyFileKeepsContentsTimeAndAttributes) {
  std::string data(300000, 'q');
  WriteFile(Path("src.bin"), data);
  RunCommand("touch -d '2001-02-03 04:05:06' " + Path("src.bin"));
  // Setting these two bits drops the archive bit, so the copy cannot get the expected value from
  // the defaults of a new file.
  ASSERT_EQ(FileSetAttr(Path("src.bin"), faHidden | faReadOnly), 0);

  // With true as the last argument the copy fails if the target exists; with false it replaces the
  // target.
  EXPECT_TRUE(CopyFile(Path("src.bin"), Path("dst.bin"), true));
  EXPECT_EQ(ReadFile(Path("dst.bin")), data);
  EXPECT_EQ(RunCommand("stat -c %Y " + Path("dst.bin")), RunCommand("stat -c %Y " + Path("src.bin")));
  EXPECT_EQ(FileGetAttr(Path("dst.bin")), faHidden | faReadOnly);

  WriteFile(Path("other.bin"), "other");
  EXPECT_FALSE(CopyFile(Path("src.bin"), Path("other.bin"), true));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(ReadFile(Path("other.bin")), "other");
  EXPECT_TRUE(CopyFile(Path("src.bin"), Path("other.bin"), false));
  EXPECT_EQ(ReadFile(Path("other.bin")), data);
  // Onto a read-only target, onto itself (which would empty it), from a missing file.
  EXPECT_FALSE(CopyFile(Path("src.bin"), Path("dst.bin"), false));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Both spellings name one file. Opening the target for writing would empty the source before it
  // was read.
  EXPECT_FALSE(CopyFile(Path("other.bin"), Path("OTHER.BIN"), false));
  EXPECT_EQ(ReadFile(Path("other.bin")), data);
  EXPECT_FALSE(CopyFile(Path("missing"), Path("x"), false));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CopyFile(Path("src.bin"), Path("no/folder/x"), false));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // The failed copy from a missing source must not leave an empty target behind.
  EXPECT_FALSE(std::filesystem::exists(Path("x")));
}

TEST_F(TempFolderTest, FileAgeIsThePackedLocalTime) {
  std::string name = Path("dated.txt");
  WriteFile(name, "x");
  RunCommand("touch -d '2003-04-05 06:07:08' " + name);
  // 2003-04-05 06:07:08 local: date (23 << 9 | 4 << 5 | 5), time (6 << 11 | 7 << 5 | 4).
  Integer expected = ((23 << 9 | 4 << 5 | 5) << 16) | (6 << 11 | 7 << 5 | 4);
  EXPECT_EQ(FileAge(name), expected);
  EXPECT_EQ(FileAge(Path("missing")), -1);
  // Folders have no age here and answer -1 like a missing file.
  EXPECT_EQ(FileAge(dir_), -1);

  // Setting by name and by handle; GNU date reads the result back.
  Integer age = ((30 << 9 | 12 << 5 | 31) << 16) | (23 << 11 | 59 << 5 | 29);  // 2010-12-31 23:59:58
  // The first argument chooses the form, a name here and an open handle further down. Both return
  // 0 or an error code.
  EXPECT_EQ(FileSetDate(name, age), 0);
  EXPECT_EQ(RunCommand("date -r " + name + " '+%Y-%m-%d %H:%M:%S'"), "2010-12-31 23:59:58");
  int handle = FileOpen(name, fmOpenReadWrite);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(FileGetDate(handle), age);
  EXPECT_EQ(FileSetDate(handle, expected), 0);
  EXPECT_EQ(FileGetDate(handle), expected);
  EXPECT_EQ(FileSetDate(handle, 0x12345678 | 0x1F), static_cast<Integer>(ERROR_INVALID_PARAMETER));  // 62 seconds
  FileClose(handle);
  EXPECT_EQ(FileSetDate(Path("missing"), age), static_cast<Integer>(ERROR_FILE_NOT_FOUND));
}

// Read-only is the owner's write permission, while hidden, system and archive are stored as a
// decimal number in an extended attribute. Once that number exists it replaces the defaults, so
// setting 0 stores "0" and the file no longer counts as archive.
TEST_F(TempFolderTest, AttributesLiveInModeBitsAndTheExtendedAttribute) {
  std::string name = Path("file.txt");
  WriteFile(name, "x");
  std::filesystem::create_directories(Path("folder"));
  WriteFile(Path(".profile"), "x");
  // Without stored bits: files are archive, dot names hidden, folders plain folders.
  EXPECT_EQ(FileGetAttr(name), faArchive);
  EXPECT_EQ(FileGetAttr(Path(".profile")), faArchive | faHidden);
  EXPECT_EQ(FileGetAttr(Path("folder")), faDirectory);
  EXPECT_EQ(FileGetAttr(Path("missing")), -1);

  struct Case {
    Integer set;
    Integer got;
    mode_t writeBits;  // owner write permission expected
  } cases[] = {
      {faReadOnly, faReadOnly, 0},
      {faHidden | faSysFile, faHidden | faSysFile, 0200},
      {faReadOnly | faArchive | faHidden, faReadOnly | faArchive | faHidden, 0},
      {0, 0, 0200},
      {faAnyFile, faReadOnly | faHidden | faSysFile | faArchive, 0},  // folder and volume bits are not settable
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileSetAttr(name, c.set), 0);
    EXPECT_EQ(FileGetAttr(name), c.got) << c.set;
    EXPECT_EQ(ModeOf(name) & 0200, c.writeBits) << c.set;
    // Read by Python, past the library's own code. The read-only bit must not be in the number, as
    // it would then be kept in two places.
    std::string stored = RunCommand("python3 -c \"import os,sys; print(os.getxattr(sys.argv[1], 'user.collection.attr').decode())\" " + name);
    EXPECT_EQ(stored, std::to_string(c.got & (faHidden | faSysFile | faArchive))) << c.set;
  }
  EXPECT_EQ(FileSetAttr(Path("folder"), faHidden), 0);
  EXPECT_EQ(FileGetAttr(Path("folder")), faDirectory | faHidden);
  EXPECT_EQ(FileSetAttr(Path("missing"), 0), static_cast<Integer>(ERROR_FILE_NOT_FOUND));
}

TEST_F(TempFolderTest, AttributesFallBackToTheFileStore) {
  // Makes the library act as if extended attributes were not available, so the bits go to a text
  // file in the settings folder.
  rtl::detail::SetAttributeFileStoreOnly(true);
  std::string name = Path("plain.txt");
  WriteFile(name, "x");
  EXPECT_EQ(FileSetAttr(name, faHidden | faSysFile), 0);
  EXPECT_EQ(FileGetAttr(name), faHidden | faSysFile);
  // One line per file, with the number before the path: hidden (2) and system (4) make 6.
  EXPECT_EQ(ReadFile(settings_ + "/attributes"), "6 " + name + "\n");
  // The entry follows a rename and goes with a delete.
  EXPECT_TRUE(RenameFile(name, Path("renamed.txt")));
  EXPECT_EQ(FileGetAttr(Path("renamed.txt")), faHidden | faSysFile);
  EXPECT_EQ(ReadFile(settings_ + "/attributes"), "6 " + Path("renamed.txt") + "\n");
  EXPECT_TRUE(DeleteFile(Path("renamed.txt")));
  EXPECT_EQ(ReadFile(settings_ + "/attributes"), "");
  // A damaged store is read as far as it makes sense.
  WriteFile(settings_ + "/attributes", "garbage\n99999 /x\n2 " + Path("other") + "\n");
  WriteFile(Path("other"), "");
  // The first line has no number and the second one too large a number. Both are passed over, and
  // the third still counts.
  EXPECT_EQ(FileGetAttr(Path("other")), faHidden);
  // The switch is global to the process and would otherwise change the tests that follow.
  rtl::detail::SetAttributeFileStoreOnly(false);
}

TEST_F(TempFolderTest, HandleRoutines) {
  std::string name = Path("h.bin");
  int handle = FileCreate(name);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(FileWrite(handle, "abcdef", 6), 6);
  EXPECT_EQ(FileSeek(handle, 2, soFromBeginning), 2);
  char buffer[8] = {};
  // From offset 2, four of the six bytes are left, so a read of eight returns 4. The zeroed buffer
  // ends the text for the comparison below.
  EXPECT_EQ(FileRead(handle, buffer, 8), 4);
  EXPECT_STREQ(buffer, "cdef");
  EXPECT_EQ(FileSeek(handle, -1, soFromEnd), 5);
  // There is no seek origin 7, so the answer is -1 and not a position.
  EXPECT_EQ(FileSeek(handle, 0, 7), -1);
  FileClose(handle);

  // The value 3 is none of the three access modes (read, write, both).
  EXPECT_EQ(FileOpen(name, 3), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(FileOpen(Path("missing"), fmOpenRead), -1);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FileOpen(Path("missing/x"), fmOpenRead), -1);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(FileOpen(dir_, fmOpenRead), -1);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  handle = FileOpen(name, fmOpenWrite | fmShareDenyNone);
  ASSERT_GE(handle, 0);
  // The handle was opened for writing only, and the sharing bits in the mode do not change that.
  EXPECT_EQ(FileRead(handle, buffer, 1), -1);
  FileClose(handle);
}

// FileCreateNew takes the name as spelt: it makes a second spelling beside an existing file
// (its caller knows there is none) and refuses the exact name.
TEST_F(TempFolderTest, CreatingANewFileAsSpelt) {
  WriteFile(Path("Old.txt"), "old");
  int handle = FileCreateNew(dir_ + "\\new.txt");
  ASSERT_GE(handle, 0);
  EXPECT_EQ(FileWrite(handle, "new", 3), 3);
  FileClose(handle);
  EXPECT_EQ(ReadFile(Path("new.txt")), "new");
  // The exact name exists, so the call fails and leaves the contents alone, where FileCreate's
  // usual purpose is to start afresh.
  EXPECT_EQ(FileCreateNew(Path("new.txt")), -1);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadFile(Path("new.txt")), "new");
  handle = FileCreateNew(Path("OLD.TXT"));
  ASSERT_GE(handle, 0);
  FileClose(handle);
  EXPECT_EQ(ReadFile(Path("Old.txt")), "old");
  EXPECT_TRUE(std::filesystem::exists(Path("OLD.TXT")));
  EXPECT_EQ(FileCreateNew(Path("missing/x")), -1);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(TempFolderTest, DiskSpaceOfDrives) {
  std::string statvfs = RunCommand("python3 -c \"import os,sys; s=os.statvfs(sys.argv[1]); print(s.f_blocks*s.f_frsize)\" " + settings_);
  // Drives are numbered from 1 for A:, so 3 is C: and 27 lies past Z:, which gives -1.
  EXPECT_EQ(std::to_string(DiskSize(3)), statvfs);  // C: lives under the settings root
  // Free space can change between two calls, so it is checked against limits and not against an
  // exact figure.
  EXPECT_GT(DiskFree(3), 0);
  EXPECT_LE(DiskFree(3), DiskSize(3));
  EXPECT_GT(DiskSize(0), 0);
  EXPECT_EQ(DiskSize(27), -1);
  EXPECT_EQ(DiskFree(27), -1);
}
