// File spec expansion on a real folder tree: masks, default extensions and their
// order, empty pieces, hidden entries, link loops and files that are not regular files.
#include <tarvish/FileSpecs.h>

#include <testing/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

using testing_support::TempRoot;
using testing_support::WriteFile;

std::vector<std::string> Expand(const std::string& specs, const std::string& exts, bool subfolders) {
  std::vector<std::string> list;
  ExpandFileSpecs(specs, exts, subfolders, list);
  return list;
}

// src/ with a.pas b.dpr c.inc d.txt Upper.PAS .hidden.pas, a FIFO f.pas, a link n.pas to
// /dev/null, sub/e.pas, a link sub/loop back to src and a link alias to sub.
class FileSpecs : public ::testing::Test {
protected:
  void SetUp() override {
    src = root.Path("src");
    std::filesystem::create_directories(src + "/sub");
    for (const char* name : {"a.pas", "b.dpr", "c.inc", "d.txt", "Upper.PAS", ".hidden.pas", "sub/e.pas"})
      WriteFile(src + "/" + name, "text\n");
    ASSERT_EQ(::mkfifo((src + "/f.pas").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/null", src + "/n.pas");
    std::filesystem::create_directory_symlink("..", src + "/sub/loop");
    std::filesystem::create_directory_symlink("sub", src + "/zalias");
  }
  TempRoot root{"addins-specs"};
  std::string src;
};

}  // namespace

TEST(MatchWildcard, Table) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"a?c.pas", "abc.pas", true},  {"a?c.pas", "abcd.pas", false}, {"ab*x.pas", "abcd.pas", true},
      {"*", "", true},               {"*.pas", "x.pas", true},        {".pas", ".pas", true},
      {".pas", ".pa", false},        {"abc", "ab", false},            {"", "", true},
      {"?", "", false},              {"a", "b", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchWildcard(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST_F(FileSpecs, FolderWithDefaultExtensionsInOrder) {
  // *.pas first (depth first, sub/ where the walk meets it), then *.dpr, then *.inc. The
  // FIFO, the device link, the hidden file and the loop are left out; the folder reached
  // again through zalias is not walked twice.
  std::vector<std::string> expected = {src + "/a.pas", src + "/sub/e.pas", src + "/Upper.PAS", src + "/b.dpr",
                                       src + "/c.inc"};
  EXPECT_EQ(Expand(src, "pas;dpr;inc", true), expected);
  EXPECT_EQ(Expand(src + "/", "pas;dpr;inc", true), expected);
  // Without subfolders.
  EXPECT_EQ(Expand(src, "pas", false), (std::vector<std::string>{src + "/a.pas", src + "/Upper.PAS"}));
}

TEST_F(FileSpecs, MasksAndPieces) {
  EXPECT_TRUE(Expand("*.pas", "pas", true).empty());  // no folder: nothing
  EXPECT_EQ(Expand(src + "/u*.pas", "", false), std::vector<std::string>{src + "/Upper.PAS"});
  EXPECT_EQ(Expand(src + "/*.txt;;" + src + "/*.inc;", "", false),
            (std::vector<std::string>{src + "/d.txt", src + "/c.inc"}));
  // Duplicates are kept: a file matched by two pieces is listed twice.
  EXPECT_EQ(Expand(src + "/*.txt;" + src + "/d.*", "", false),
            (std::vector<std::string>{src + "/d.txt", src + "/d.txt"}));
  EXPECT_TRUE(Expand(root.Path("missing") + "/*.pas", "", true).empty());
}

TEST_F(FileSpecs, LinkedFolderIsWalkedOnceAndLoopsEnd) {
  // The walk meets sub/ first; zalias (the same folder) is skipped, loop (src itself) too.
  std::vector<std::string> list = Expand(src + "/*.pas", "", true);
  std::set<std::string> unique(list.begin(), list.end());
  EXPECT_EQ(unique.size(), list.size());
  EXPECT_EQ(list, (std::vector<std::string>{src + "/a.pas", src + "/sub/e.pas", src + "/Upper.PAS"}));
}

TEST_F(FileSpecs, StopCheckEndsTheWalk) {
  std::vector<std::string> list;
  int polls = 0;
  ExpandFileSpecs(src, "pas;dpr;inc", true, list, [&] { return ++polls > 1; });
  EXPECT_LT(list.size(), 5u);
}
