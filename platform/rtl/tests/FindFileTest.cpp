/*
 * Checks name matching through MatchesMask and folder searching through FindFirst, FindNext and
 * FindClose, against a real temporary folder. The fixture plants seven entries with differing
 * attributes before each of its tests, so the expected lists are written against that known set. A
 * search keeps its state in a TSearchRec: FindFirst fills it, FindNext moves it on while the
 * result is 0, and FindClose ends the search. FindAll wraps that loop for tests that need only the
 * names, while the others read sizes, times and attributes from the record itself.
 */
#include "FilesTestSupport.h"

#include <rtl/Files.h>
#include <rtl/FindFile.h>
#include <rtl/SysErrors.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Names are kept in the order the search yields them, so callers that compare whole vectors check
// the order too.
std::vector<std::string> FindAll(const std::string& path, Integer attr, Integer* firstResult = nullptr) {
  std::vector<std::string> names;
  TSearchRec f;
  Integer result = FindFirst(path, attr, f);
  if (firstResult != nullptr) *firstResult = result;
  while (result == 0) {
    names.push_back(f.Name);
    result = FindNext(f);
  }
  // A search that has yielded names must end with ERROR_NO_MORE_FILES, or the listing broke off
  // early. With no names any code passes, and the caller sees an empty list.
  EXPECT_TRUE(result == static_cast<Integer>(ERROR_NO_MORE_FILES) || names.empty()) << result;
  // This also runs after a failed FindFirst, which relies on FindClose accepting such a record.
  FindClose(f);
  return names;
}

}  // namespace

// Each case is run through MatchesMask alone, so no folder is needed and the plain TEST macro will
// do.
TEST(FindFile, MasksFollowTheFileSystemRules) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"abc", "*", true},           {"abc", "*.*", true},           {"a.b", "*.*", true},
      {".hidden", "*", true},       {"A.TXT", "*.txt", true},       {"a.txt.bak", "*.txt", false},
      {"a.b.txt", "*.txt", true},   {"abc", "*.", true},            {"a.b", "*.", false},
      {"abc", "abc.*", true},       {"abc.d", "abc.*", true},       {"abcd", "abc.*", false},
      {"a.txt", "?.txt", true},     {"a.txt", "??.txt", true},      {"ab.txt", "?.txt", false},
      {"abc", "a?c", true},         {"ac", "a?c", false},           {"a.c", "a?c", false},
      {"file1.txt", "file??.txt", true}, {"x.txt", "*.t?t", true},  {"x.tt", "*.t?t", false},
      {"readme", "README", true},   {"M\xE4RZ", "m\xC4rz", true},   {"\xE9t\xE9", "\xC9T\xC9", true},
      {"", "*", true},              {"x", "", false},               {"abc", "*b*", true},
      {"abc", "*d*", false},        {"abc", "abc*", true},          {"a", "a?", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;

  // Sets are a mask-matching feature only.
  struct SetCase {
    const char* name;
    const char* mask;
    bool match;
  } sets[] = {
      {"Bob", "[a-c]*", true},  {"bob", "[!a-c]*", false}, {"dog", "[!a-c]*", true},
      {"x1", "x[0-9]", true},   {"xa", "x[0-9]", false},   {"b", "[abc]", true},
      {"[", "[", false},        {"ab", "[a]b", true},
  };
  // Ranges ignore case, so "Bob" fits "[a-c]*", and an exclamation mark inverts the set. A bracket
  // that is not closed matches nothing, not even the name "[".
  for (const SetCase& c : sets) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;

  // Many stars against a long name stay quick (no exponential backtracking).
  EXPECT_FALSE(MatchesMask(std::string(5000, 'a'), "*a*a*a*a*a*a*a*a*a*a*b"));
}

class FindFileTest : public TempFolderTest {
protected:
  // The base class runs first so that the drive map is fresh before any path is used.
  void SetUp() override {
    TempFolderTest::SetUp();
    // The five bytes are what the size checks expect; the other files are empty.
    WriteFile(Path("normal.txt"), "12345");
    WriteFile(Path("readonly.txt"), "");
    WriteFile(Path("hidden.txt"), "");
    WriteFile(Path("system.sys"), "");
    WriteFile(Path(".dotfile"), "");
    WriteFile(Path("NoExt"), "");
    std::filesystem::create_directories(Path("Sub.dir"));
    // Attributes are set after the contents are written, because a read-only file may refuse a
    // later write. A failed assertion here keeps the test body from running against a
    // half-prepared folder.
    ASSERT_EQ(FileSetAttr(Path("readonly.txt"), faReadOnly | faArchive), 0);
    ASSERT_EQ(FileSetAttr(Path("hidden.txt"), faHidden), 0);
    ASSERT_EQ(FileSetAttr(Path("system.sys"), faSysFile), 0);
  }
};

// Read-only and archive in the filter neither add nor remove names, since plain files always
// qualify. Hidden, system and folder each admit further entries on top of those: faHidden adds
// "hidden.txt" and also ".dotfile", which is hidden by its leading dot.
TEST_F(FindFileTest, AttributeFilterAsOnThePlatform) {
  using Names = std::vector<std::string>;
  struct Case {
    Integer attr;
    Names names;
  } cases[] = {
      {0, {"NoExt", "normal.txt", "readonly.txt"}},
      {faReadOnly, {"NoExt", "normal.txt", "readonly.txt"}},
      {faArchive, {"NoExt", "normal.txt", "readonly.txt"}},
      {faHidden, {".dotfile", "hidden.txt", "NoExt", "normal.txt", "readonly.txt"}},
      {faSysFile, {"NoExt", "normal.txt", "readonly.txt", "system.sys"}},
      {faDirectory, {".", "..", "NoExt", "normal.txt", "readonly.txt", "Sub.dir"}},
      {faAnyFile,
       {".", "..", ".dotfile", "hidden.txt", "NoExt", "normal.txt", "readonly.txt", "Sub.dir", "system.sys"}},
  };
  // The lists are sorted without regard to case: "hidden.txt" comes before "NoExt", and "Sub.dir"
  // before "system.sys".
  for (const Case& c : cases) EXPECT_EQ(FindAll(Path("*.*"), c.attr), c.names) << c.attr;

  EXPECT_EQ(FindAll(Path("*.TXT"), faAnyFile), (Names{"hidden.txt", "normal.txt", "readonly.txt"}));
  // The dot entries fit "*." as names without an extension, while ".dotfile" does not.
  EXPECT_EQ(FindAll(Path("*."), faAnyFile), (Names{".", "..", "NoExt"}));
  // A backslash separates folders just as a slash does.
  EXPECT_EQ(FindAll(dir_ + "\\N*", 0), (Names{"NoExt", "normal.txt"}));
}

TEST_F(FindFileTest, RecordsCarrySizeTimeAndAttributes) {
  RunCommand("touch -d '2005-06-07 08:09:10' " + Path("normal.txt"));
  TSearchRec f;
  // The search ignores case, but the record must carry the name as it is stored.
  ASSERT_EQ(FindFirst(Path("NORMAL.TXT"), faAnyFile, f), 0);
  EXPECT_EQ(f.Name, "normal.txt");
  EXPECT_EQ(f.Size, 5);
  EXPECT_EQ(f.Attr, faArchive);
  EXPECT_EQ(f.Time, FileAge(Path("normal.txt")));
  // The time is packed as a DOS date and time. The high half holds the years since 1980 (2005
  // gives 25), month 6 and day 7; the low half holds hour 8, minute 9 and the seconds in steps of
  // two, so 10 is stored as 5.
  EXPECT_EQ(f.Time, ((25 << 9 | 6 << 5 | 7) << 16) | (8 << 11 | 9 << 5 | 5));
  EXPECT_EQ(FindNext(f), static_cast<Integer>(ERROR_NO_MORE_FILES));
  FindClose(f);

  ASSERT_EQ(FindFirst(Path("sub.DIR"), faDirectory, f), 0);
  EXPECT_EQ(f.Attr, faDirectory);
  EXPECT_EQ(f.Size, 0);
  FindClose(f);
  // A filter of 0 still finds a read-only file, and the record reports its attributes in full.
  ASSERT_EQ(FindFirst(Path("readonly.txt"), 0, f), 0);
  EXPECT_EQ(f.Attr, faReadOnly | faArchive);
  FindClose(f);
}

TEST_F(FindFileTest, LinksShowWhatTheyPointToAndThemselves) {
  namespace fs = std::filesystem;
  fs::create_symlink("normal.txt", Path("tonormal"));
  fs::create_directory_symlink("Sub.dir", Path("tosub"));
  fs::create_symlink("missing-target", Path("dangling"));
  struct Case {
    const char* name;
    Integer attr;
    // The first is expected in f.Size, the second in f.FindData.Size; they differ only when a link
    // leads to something that exists.
    Int64 size, ownSize;
  } cases[] = {
      {"tonormal", faArchive, 5, 10},                // the file's size; the link holds "normal.txt"
      {"tosub", faDirectory, 0, 7},                  // a folder; the link holds "Sub.dir"
      {"dangling", faArchive, 14, 14},               // nothing behind it: the link itself
      {"normal.txt", faArchive, 5, 5},               // no link: no reparse point
  };
  for (const Case& c : cases) {
    TSearchRec f;
    ASSERT_EQ(FindFirst(Path(c.name), faAnyFile, f), 0) << c.name;
    EXPECT_EQ(f.Attr, c.attr) << c.name;
    EXPECT_EQ(f.Size, c.size) << c.name;
    bool link = std::string(c.name) != "normal.txt";
    // The record has two views of a link: Attr and Size describe the target, while FindData
    // describes the link and carries the reparse flag. For "tonormal" that means 5 bytes against
    // 10, the length of the stored target text.
    EXPECT_EQ((f.FindData.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0, link) << c.name;
    EXPECT_EQ(f.FindData.Size, link ? c.ownSize : c.size) << c.name;
    FindClose(f);
  }
}

TEST_F(FindFileTest, BasicLevelSkipsTheStoredAttributes) {
  // Stored attributes (hidden, system, archive) are not read; the file system's own are.
  std::vector<std::pair<std::string, Integer>> found;
  TSearchRec f;
  for (Integer r = FindFirst(Path("*.*"), faAnyFile, f, TFindInfoLevel::Basic); r == 0; r = FindNext(f))
    found.emplace_back(f.Name, f.Attr);
  FindClose(f);
  // At this level "hidden.txt" and "system.sys" show 0, although SetUp marked them. ".dotfile"
  // stays hidden because its name says so, and "readonly.txt" keeps its read-only flag but loses
  // archive.
  EXPECT_EQ(found, (std::vector<std::pair<std::string, Integer>>{{".", faDirectory},
                                                                  {"..", faDirectory},
                                                                  {".dotfile", faHidden},
                                                                  {"hidden.txt", 0},
                                                                  {"NoExt", 0},
                                                                  {"normal.txt", 0},
                                                                  {"readonly.txt", faReadOnly},
                                                                  {"Sub.dir", faDirectory},
                                                                  {"system.sys", 0}}));
}

TEST_F(FindFileTest, SizesLevelListsWhatAWalkNeedsWithoutDotsOrStatsOfFolders) {
  // The same entries as Basic without "." and "..", in the file system's order; files with
  // their sizes and read-only flags.
  std::vector<std::tuple<std::string, Integer, Int64>> found;
  TSearchRec f;
  for (Integer r = FindFirst(Path("*.*"), faAnyFile, f, TFindInfoLevel::Sizes); r == 0; r = FindNext(f))
    found.emplace_back(f.Name, f.Attr, f.Size);
  FindClose(f);
  // This level promises no order, so both lists are sorted the same way before they are compared.
  std::sort(found.begin(), found.end());
  std::vector<std::tuple<std::string, Integer, Int64>> basic;
  for (Integer r = FindFirst(Path("*.*"), faAnyFile, f, TFindInfoLevel::Basic); r == 0; r = FindNext(f))
    if (f.Name != "." && f.Name != "..") basic.emplace_back(f.Name, f.Attr, f.Size);
  FindClose(f);
  std::sort(basic.begin(), basic.end());
  EXPECT_EQ(found, basic);
  // These are the seven entries made in SetUp; the count also guards against two empty lists
  // comparing equal.
  EXPECT_EQ(found.size(), 7u);
  // A folder holding nothing but its own entries has nothing to list.
  std::filesystem::create_directories(Path("empty"));
  // Since the dot entries are left out here, the very first call already fails instead of
  // returning ".".
  EXPECT_EQ(FindFirst(Path("empty/*.*"), faAnyFile, f, TFindInfoLevel::Sizes), static_cast<Integer>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FindFileTest, FailuresGiveThePlatformCodes) {
  TSearchRec f;
  EXPECT_EQ(FindFirst(Path("*.none"), faAnyFile, f), static_cast<Integer>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(f.FindHandle, nullptr);
  // A missing folder gives a different code from a mask that fits nothing, and so does a plain
  // file used as a folder in the next check.
  EXPECT_EQ(FindFirst(Path("missing/*.*"), faAnyFile, f), static_cast<Integer>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(FindFirst(Path("normal.txt/*"), faAnyFile, f), static_cast<Integer>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(FindFirst(Path(""), faAnyFile, f), static_cast<Integer>(ERROR_FILE_NOT_FOUND));
  FindClose(f);  // harmless after a failed FindFirst
}

TEST_F(FindFileTest, NamesComeBackInWindows1252AndTheRootHasNoDotEntries) {
  // The name on disk is UTF-8, where the accented letter takes two bytes; the search must return
  // it as the single byte \xE4 and match it against the capital \xC4 in the mask.
  WriteFile(Path("M\xC3\xA4rz.txt"), "");
  EXPECT_EQ(FindAll(Path("m\xC4*"), 0), std::vector<std::string>{"M\xE4rz.txt"});
  for (const auto& name : FindAll("/*", faDirectory)) {
    EXPECT_NE(name, ".");
    EXPECT_NE(name, "..");
  }
  // Searching relative to the current folder and through a drive letter.
  std::filesystem::create_directories(settings_ + "/c/Data");
  // The folder "c" under the settings root stands for drive C:, so the search below must turn the
  // drive letter into that folder and find "Data" and "One.TXT" despite the different case.
  WriteFile(settings_ + "/c/Data/One.TXT", "");
  EXPECT_EQ(FindAll("C:\\DATA\\*.txt", 0), std::vector<std::string>{"One.TXT"});
}
