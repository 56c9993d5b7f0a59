// The search against GNU grep on a real tree (/usr/include): for the patterns that translate
// directly (plain, case ignored, whole words, sets, "^" and "$") the sets of (file, line)
// found must be equal. Both sides name files by their real path, since the search follows
// links to folders once while grep -R walks every link.
//
// The patterns are chosen so that no match can start inside a failed partial match of the
// same pattern; there the engine, which does not backtrack, finds what grep finds.
#include <tarvish/SearchThread.h>

#include <testing/TempRoot.h>
#include <testing/Required.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

const char* const Tree = "/usr/include";

using Hit = std::pair<std::string, int>;

std::string RealPath(const std::string& path) {
  static std::map<std::string, std::string> cache;
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  char buffer[PATH_MAX];
  std::string real = ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
  cache.emplace(path, real);
  return real;
}

std::set<Hit> Ours(const std::string& pattern, Byte options) {
  TSearchInfo info;
  info.SearchText = pattern;
  info.FileSpec = std::string(Tree) + "/*.h";
  info.Options = options | soSubDirs;
  TSearchRunner runner;
  runner.Start(info, nullptr, nullptr, nullptr);
  runner.WaitFor();
  const TSearchThread* thread = runner.GetThread();
  EXPECT_EQ(thread->GetErrorText(), "");
  std::set<Hit> hits;
  const TSearchResultList& results = thread->Engine().Results();
  for (int i = 0; i < results.GetCount(); ++i) {
    const TSearchResultEntry& e = results.Get(i);
    if (!e.IsFile()) hits.emplace(RealPath(e.FileName), e.Line);
  }
  return hits;
}

// grep's hits: "-Z" puts a NUL after each file name, "-a" reads every file as text.
std::set<Hit> Grep(const std::string& options, const std::string& pattern) {
  std::string command = "LC_ALL=C grep -R -a -n -H -Z --include='*.h' --include='*.H' --exclude='.*' "
                        "--exclude-dir='.*' " +
                        options + " -e '" + pattern + "' " + Tree;
  std::set<Hit> hits;
  std::istringstream lines(testing_support::RunCommand(command));
  for (std::string line; std::getline(lines, line);) {
    size_t nul = line.find('\0');
    if (nul == std::string::npos) continue;
    hits.emplace(RealPath(line.substr(0, nul)), std::atoi(line.c_str() + nul + 1));
  }
  return hits;
}

void ExpectSame(const std::set<Hit>& ours, const std::set<Hit>& grep) {
  EXPECT_FALSE(grep.empty());
  EXPECT_EQ(ours.size(), grep.size());
  int shown = 0;
  for (const Hit& h : ours)
    if (!grep.count(h) && shown++ < 5) ADD_FAILURE() << "only the search: " << h.first << ":" << h.second;
  for (const Hit& h : grep)
    if (!ours.count(h) && shown++ < 10) ADD_FAILURE() << "only grep: " << h.first << ":" << h.second;
}

class GrepDifferential : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::DataInstalled(Tree, "the Debian package libc6-dev (with build-essential)"));
    ASSERT_NE(testing_support::RunCommand("grep --version | head -1").find("GNU grep"), std::string::npos)
        << testing_support::MissingTool("GNU grep", "grep");
  }
};

// Neither side counts "_" as part of a word.
const std::string NoWord = "[^0-9A-Za-z]";
const std::string CR = "\r";

}  // namespace

TEST_F(GrepDifferential, Plain) {
  ExpectSame(Ours("include", soCaseSensitive), Grep("-F", "include"));
  ExpectSame(Ours("Define", 0), Grep("-F -i", "Define"));
}

TEST_F(GrepDifferential, WholeWords) {
  ExpectSame(Ours("int", soCaseSensitive | soWholeWords), Grep("-E", "(^|" + NoWord + ")int(" + NoWord + "|$)"));
  ExpectSame(Ours("size", soWholeWords), Grep("-E -i", "(^|" + NoWord + ")size(" + NoWord + "|$)"));
}

TEST_F(GrepDifferential, Sets) {
  ExpectSame(Ours("x[0-9a-f][0-9a-f]", soExpressions), Grep("-i", "x[0-9a-f][0-9a-f]"));
  ExpectSame(Ours("[~a-z_]int[~a-z_]", soExpressions | soCaseSensitive), Grep("", "[^a-z_]int[^a-z_]"));
}

TEST_F(GrepDifferential, LineStartAndEnd) {
  ExpectSame(Ours("^#define", soExpressions | soCaseSensitive), Grep("", "^#define"));
  // "$" ends a line at LF, CR LF and CR alike.
  ExpectSame(Ours("_H$", soExpressions | soCaseSensitive), Grep("-E", "_H(" + CR + "|$)"));
  ExpectSame(Ours("^$", soExpressions), Grep("-E", "^(" + CR + "|$)"));
}
