// TFileinfo and TFileFind over fixture trees and real trees, checked against du and find,
// with symbolic links (loops included) that must not be followed.
#include "TestSupport.h"

#include <fendrow/kestoflfind.h>
#include <orlamby/kestofinfo.h>

#include <rtl/Files.h>
#include <rtl/Paths.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

namespace {

using utiltest::Quote;
using utiltest::RunCommand;
using utiltest::TempDirTest;
using utiltest::WriteFile;

long long SumLines(const std::string& text) {
  std::istringstream in(text);
  long long sum = 0, v;
  while (in >> v) sum += v;
  return sum;
}

long long Number(const std::string& text) { return std::atoll(text.c_str()); }

// What du and find say about a tree, counted the way TFileinfo counts without following links:
// a link is a folder or a file by what it points to, and adds its own size as a file.
struct Oracle {
  long long dirs, files, bytes;
  explicit Oracle(const std::string& tree) {
    std::string q = Quote(tree);
    dirs = Number(RunCommand("find " + q + " -mindepth 1 -xtype d | wc -l"));
    files = Number(RunCommand("find " + q + " -mindepth 1 ! -xtype d | wc -l"));
    long long du = Number(RunCommand("du -sbl " + q));
    long long folderSizes = SumLines(RunCommand("find " + q + " -xtype d -printf '%s\\n'"));
    bytes = du - folderSizes;
  }
};

class FileinfoTest : public TempDirTest {
protected:
  // A directory with two visible files, one hidden file and one folder holding three files.
  std::string MakeSample() {
    WriteFile(dir_ / "data" / "a.txt", "12345");
    WriteFile(dir_ / "data" / "b.txt", "123");
    WriteFile(dir_ / "data" / ".hidden", "1234567");
    WriteFile(dir_ / "data" / "sub" / "c1", "1");
    WriteFile(dir_ / "data" / "sub" / "c2", "22");
    WriteFile(dir_ / "data" / "sub" / "c3", "333");
    return Path("data");
  }
};

TEST_F(FileinfoTest, CountsAndSizesOfASample) {
  TFileinfo info(nullptr);
  info.SetPath(MakeSample());
  EXPECT_EQ(info.GetNumFiles(), 2);
  EXPECT_EQ(info.FilesCounted, 0);
  EXPECT_EQ(info.GetFilesizes(), 8);
  EXPECT_EQ(info.FilesCounted, 2);
  EXPECT_EQ(info.Getnumfilesbeneath(), 6);
  EXPECT_EQ(info.Getnumdirsbeneath(), 1);
  EXPECT_EQ(info.GetSizeoffilesbeneath(), 5 + 3 + 7 + 1 + 2 + 3);
  // With or without a trailing separator.
  info.SetPath(Path("data") + "\\");
  EXPECT_EQ(info.Getnumfilesbeneath(), 6);
  info.SetPath(Path("data") + "/");
  EXPECT_EQ(info.Getnumfilesbeneath(), 6);
}

TEST_F(FileinfoTest, FilesCountedAfterFiveFiles) {
  for (int i = 0; i < 5; ++i) WriteFile(dir_ / "five" / ("f" + std::to_string(i)), "x");
  TFileinfo info(nullptr);
  info.SetPath(Path("five"));
  info.GetFilesizes();
  EXPECT_EQ(info.FilesCounted, 5);
  info.GetNumFiles();
  EXPECT_EQ(info.FilesCounted, 0);
}

TEST_F(FileinfoTest, MissingPathGivesZeros) {
  TFileinfo info(nullptr);
  info.SetPath(Path("nothing/here"));
  EXPECT_EQ(info.GetNumFiles(), 0);
  EXPECT_EQ(info.GetFilesizes(), 0);
  EXPECT_EQ(info.Getnumfilesbeneath(), 0);
  EXPECT_EQ(info.Getnumdirsbeneath(), 0);
  EXPECT_EQ(info.GetSizeoffilesbeneath(), 0);
  info.SetPath("");
  EXPECT_EQ(info.GetDiskSize(), 0);
}

TEST_F(FileinfoTest, DriveRootAndDiskSize) {
  // Drive D: is a folder of this test; hidden folders at its root are not counted.
  std::filesystem::create_directories(dir_ / "d" / "DATA");
  std::filesystem::create_directories(dir_ / "d" / "Other");
  std::filesystem::create_directories(dir_ / "d" / ".secret" / "inner");
  WriteFile(dir_ / "d" / ".secret" / "inner" / "f", "abc");
  WriteFile(dir_ / "d" / "DATA" / "x", "x");
  SetDriveRoot('D', Path("d"));
  TFileinfo info(nullptr);
  info.SetPath("D:\\DATA");
  EXPECT_EQ(info.Getnumtoplevels(), 2);
  EXPECT_EQ(info.GetDiskSize(), DiskSize(4));
  EXPECT_GT(info.GetDiskSize(), 0);
  info.SetPath("d:\\");
  // ... but the recursive walks go into hidden folders.
  EXPECT_EQ(info.Getnumdirsbeneath(), 4);
  EXPECT_EQ(info.Getnumfilesbeneath(), 2);
  SetDriveRoot('D', "");
}

TEST_F(FileinfoTest, SymbolicLinksAreNotFollowed) {
  MakeSample();
  namespace fs = std::filesystem;
  fs::create_directory_symlink(".", dir_ / "data" / "sub" / "loop");   // a cycle
  fs::create_directory_symlink("..", dir_ / "data" / "sub" / "up");    // another
  fs::create_symlink("../a.txt", dir_ / "data" / "sub" / "filelink");
  fs::create_symlink("missing-target", dir_ / "data" / "dangling");
  TFileinfo info(nullptr);
  info.SetPath(Path("data"));
  Oracle o(Path("data"));
  EXPECT_EQ(info.Getnumdirsbeneath(), o.dirs);
  EXPECT_EQ(info.Getnumfilesbeneath(), o.files);
  EXPECT_EQ(info.GetSizeoffilesbeneath(), o.bytes);
  EXPECT_EQ(o.dirs, 3);   // sub, and the two links to folders
  EXPECT_EQ(o.files, 8);  // six files, the link to a file and the dangling link
}

TEST_F(FileinfoTest, SizesPastFourGibibytesDoNotWrap) {
  // Sparse files: large apparent sizes without using the disk.
  for (const char* name : {"big1", "big2"}) {
    std::filesystem::path p = dir_ / "huge" / "in" / name;
    WriteFile(p, "");
    std::filesystem::resize_file(p, 3LL << 30);
  }
  WriteFile(dir_ / "huge" / "small", "12345");
  TFileinfo info(nullptr);
  info.SetPath(Path("huge"));
  EXPECT_EQ(info.GetSizeoffilesbeneath(), (6LL << 30) + 5);
  EXPECT_EQ(info.GetSizeoffilesbeneath(), Oracle(Path("huge")).bytes);
  info.SetPath(Path("huge/in"));
  EXPECT_EQ(info.GetFilesizes(), 6LL << 30);
}

// Names the platform cannot spell (not in its code page, a '\\' inside, bytes that are no
// UTF-8) are folders like any other: what lies in them is counted too.
TEST_F(FileinfoTest, FoldersWithNamesWithoutAPlatformSpelling) {
  for (const char* name : {"\xE6\x97\xA5\xE6\x9C\xAC", "back\\slash", "raw\xFF"}) {
    WriteFile(dir_ / "odd" / name / "inner" / "f", "12345");
    WriteFile(dir_ / "odd" / name / "g", "12");
  }
  TFileinfo info(nullptr);
  info.SetPath(Path("odd"));
  Oracle o(Path("odd"));
  EXPECT_EQ(o.dirs, 6);
  EXPECT_EQ(o.files, 6);
  EXPECT_EQ(info.Getnumdirsbeneath(), o.dirs);
  EXPECT_EQ(info.Getnumfilesbeneath(), o.files);
  EXPECT_EQ(info.GetSizeoffilesbeneath(), o.bytes);
}

// A tree deeper than the walk keeps folders open for is walked to its end: at each level a
// folder with a file beside the one that goes on, a link to the top at the bottom.
TEST_F(FileinfoTest, DeepTree) {
  std::filesystem::path p = dir_ / "deep";
  for (int level = 0; level < 300; ++level) {
    p /= level % 2 ? "b" : "a";
    WriteFile(p / "f", std::string(static_cast<size_t>(level % 7), 'x'));
    WriteFile(p / "side" / "g", std::string(static_cast<size_t>(level % 5), 'y'));
  }
  std::filesystem::create_directory_symlink(dir_ / "deep", p / "top");
  TFileinfo info(nullptr);
  info.SetPath(Path("deep"));
  Oracle o(Path("deep"));
  EXPECT_EQ(o.dirs, 601);
  EXPECT_EQ(info.Getnumdirsbeneath(), o.dirs);
  EXPECT_EQ(info.Getnumfilesbeneath(), o.files);
  EXPECT_EQ(info.GetSizeoffilesbeneath(), o.bytes);
}

TEST(FileinfoRealTree, MatchesDuAndFind) {
  for (const char* tree : {"/usr/share/zoneinfo", "/usr/include/linux"}) {
    if (!std::filesystem::is_directory(tree)) continue;
    TFileinfo info(nullptr);
    info.SetPath(tree);
    Oracle o(tree);
    EXPECT_EQ(info.Getnumdirsbeneath(), o.dirs) << tree;
    EXPECT_EQ(info.Getnumfilesbeneath(), o.files) << tree;
    EXPECT_EQ(info.GetSizeoffilesbeneath(), o.bytes) << tree;
    EXPECT_GT(o.files, 100) << tree;
  }
}

// ---- TFileFind ------------------------------------------------------------------------------

std::vector<std::string> Lines(TStringList* list) {
  std::vector<std::string> v;
  for (Integer i = 0; i < list->GetCount(); ++i) v.push_back(list->GetStrings(i));
  return v;
}

std::string Slashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

class FileFindTest : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    WriteFile(dir_ / "c" / "DATA" / "one.TXT", "1");
    WriteFile(dir_ / "c" / "DATA" / "Two.txt", "2");
    WriteFile(dir_ / "c" / "DATA" / "other.doc", "3");
    WriteFile(dir_ / "c" / "DATA" / "Sub" / "alpha.txt", "4");
    WriteFile(dir_ / "c" / "DATA" / ".hid" / "hidden.txt", "5");
    SetDriveRoot('C', Path("c"));
  }
  void TearDown() override {
    SetDriveRoot('C', "");
    TempDirTest::TearDown();
  }
};

TEST_F(FileFindTest, FindAllWithAndWithoutSubfolders) {
  TFileFind ff(nullptr);
  ff.SetSearchDrive("C:\\DATA");
  ff.SetFileName("*.TXT");
  ff.FindAll();
  EXPECT_EQ(Lines(ff.GetFileList()), (std::vector<std::string>{"C:\\DATA\\one.TXT", "C:\\DATA\\Two.txt"}));
  EXPECT_EQ(ff.GetFoundCount(), 2);
  ff.SetSearchSubDirs(true);
  ff.FindAll();
  // The start folder's files first, then those of its subfolders; hidden folders are not
  // searched.
  EXPECT_EQ(Lines(ff.GetFileList()),
            (std::vector<std::string>{"C:\\DATA\\one.TXT", "C:\\DATA\\Two.txt", "C:\\DATA\\Sub\\alpha.txt"}));
  EXPECT_EQ(ff.GetFoundCount(), 3);
  ff.SetSort(true);
  ff.FindAll();
  EXPECT_EQ(Lines(ff.GetFileList()),
            (std::vector<std::string>{"C:\\DATA\\one.TXT", "C:\\DATA\\Sub\\alpha.txt", "C:\\DATA\\Two.txt"}));
  // Two names that differ only in letter case are two files, sorted or not.
  WriteFile(dir_ / "c" / "DATA" / "Sub" / "ALPHA.TXT", "6");
  ff.FindAll();
  EXPECT_EQ(ff.GetFoundCount(), 4);
  ff.SetFileName("*.none");
  ff.FindAll();
  EXPECT_EQ(ff.GetFileList()->GetCount(), 0);
  EXPECT_EQ(ff.GetFoundCount(), 0);
}

TEST_F(FileFindTest, FileFirstAndFileNext) {
  TFileFind ff(nullptr);
  EXPECT_EQ(ff.GetFoundCount(), 0);
  ff.SetSearchDrive("C:\\DATA");
  ff.SetFileName("*");
  std::vector<std::string> found;
  ff.FileFirst();
  while (!ff.GetFoundFile().empty()) {
    found.push_back(ff.GetFoundFile());
    ff.FileNext();
  }
  // Folders, "." and ".." come too, in the platform's name order.
  EXPECT_EQ(found, (std::vector<std::string>{"C:\\DATA\\.", "C:\\DATA\\..", "C:\\DATA\\.hid", "C:\\DATA\\one.TXT",
                                             "C:\\DATA\\other.doc", "C:\\DATA\\Sub", "C:\\DATA\\Two.txt"}));
  ff.FileNext();
  EXPECT_EQ(ff.GetFoundFile(), "");
  ff.SetFileName("*.xyz");
  ff.FileFirst();
  EXPECT_EQ(ff.GetFoundFile(), "");
  ff.FileNext();
  EXPECT_EQ(ff.GetFoundFile(), "");
}

TEST_F(FileFindTest, LinkLoopsAreNotFollowed) {
  namespace fs = std::filesystem;
  fs::create_directory_symlink(".", dir_ / "c" / "DATA" / "Sub" / "again");
  fs::create_directory_symlink("..", dir_ / "c" / "DATA" / "Sub" / "parent");
  TFileFind ff(nullptr);
  ff.SetSearchDrive(Path("c/DATA"));
  ff.SetFileName("*.txt");
  ff.SetSearchSubDirs(true);
  ff.FindAll();
  EXPECT_EQ(ff.GetFoundCount(), 3);
}

TEST(FileFindRealTree, MatchesFindIname) {
  struct Case {
    const char* tree;
    const char* pattern;
  };
  for (const Case& c : {Case{"/usr/share/zoneinfo", "*.TAB"}, Case{"/usr/share/zoneinfo", "a*"},
                        Case{"/usr/include/linux", "*.H"}}) {
    if (!std::filesystem::is_directory(c.tree)) continue;
    TFileFind ff(nullptr);
    ff.SetSearchDrive(c.tree);
    ff.SetFileName(c.pattern);
    ff.SetSearchSubDirs(true);
    ff.SetSort(true);
    ff.FindAll();
    std::multiset<std::string> ours;
    for (const auto& n : Lines(ff.GetFileList())) ours.insert(Slashes(n));
    // find does not follow links either; hidden folders below the start are not searched.
    std::string out = RunCommand(std::string("find ") + Quote(c.tree) +
                          " -mindepth 1 -type d -name '.*' -prune -o ! -xtype d -iname " + Quote(c.pattern) + " -print");
    std::multiset<std::string> theirs;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) theirs.insert(line);
    std::vector<std::string> onlyOurs, onlyTheirs;
    std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(onlyOurs));
    std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(onlyTheirs));
    EXPECT_TRUE(onlyOurs.empty() && onlyTheirs.empty())
        << c.tree << " " << c.pattern << ": only found here: " << ::testing::PrintToString(onlyOurs)
        << "; only found by find: " << ::testing::PrintToString(onlyTheirs);
    EXPECT_FALSE(theirs.empty()) << c.tree << " " << c.pattern;
    // Sorted without regard to case.
    std::vector<std::string> sorted = Lines(ff.GetFileList());
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                               [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; }));
  }
}

}  // namespace
