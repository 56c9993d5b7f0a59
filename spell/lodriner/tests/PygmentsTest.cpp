// Source colouring against an outside lexer: pygments' Pascal lexer over Free Pascal's own
// sources. Every character that is not blank must fall in a comment, a string or neither,
// the same for both, except on the lines explained in data/pygments-differences.txt.
#include <spell/LodrinSyntax.h>

#include <testing/Required.h>
#include <testing/TempRoot.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// Runs each listed source through a Python script that writes one class character per source
// character, then colours the same lines with BuildSyntax and compares the two position by
// position. Lines that disagree are collected as "file:line" and checked both ways against the
// explained set. An unexplained difference fails the test, and so does an explanation that no
// longer matches one.
const char* const kFpcRoot = "/usr/share/fpcsrc/3.2.2/";
const char* const kSources[] = {"rtl/objpas/typinfo.pp", "rtl/objpas/sysutils/sysstr.inc",
                                "rtl/objpas/classes/classes.inc", "rtl/inc/astrings.inc",
                                "packages/fcl-base/src/inifiles.pp"};

// A carriage return is dropped only just before a newline, and a last line without a newline still
// counts: "a\r\nb" gives "a" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Folds the codes this comparison ignores into '.', so a reserved word's 'r' and a symbol's 'y'
// both match the script's '.'.
char Kind(char code) { return code == 'c' || code == 's' ? code : '.'; }

TEST(PygmentsPascal, CommentAndStringCharactersAgree) {
  ASSERT_TRUE(testing_support::ToolInstalled("python3", "python3"));
  ASSERT_TRUE(testing_support::DataInstalled(std::string(kFpcRoot) + kSources[0], "the Debian package fpc-source"));
  int status = 0;
  testing_support::RunCommand("python3 -c 'import pygments'", &status);
  ASSERT_EQ(status, 0) << "install the Debian package python3-pygments";
  testing_support::TempRoot root("pygments");

  // Explained lines: "file:line reason".
  std::set<std::string> explained;
  std::ifstream notes(std::string(TEST_DATA_DIR) + "/pygments-differences.txt");
  ASSERT_TRUE(notes.good());
  for (std::string line; std::getline(notes, line);)
    if (!line.empty() && line[0] != '#') explained.insert(line.substr(0, line.find(' ')));

  int characters = 0, comments = 0, strings = 0;
  std::set<std::string> differing;
  for (const char* source : kSources) {
    const std::string path = std::string(kFpcRoot) + source;
    const std::string out = root.Work() + "/classes.txt";
    testing_support::RunCommand("python3 '" + std::string(TEST_DATA_DIR) + "/pygments_classes.py' '" + path +
                                    "' '" + out + "'",
                                &status);
    ASSERT_EQ(status, 0) << source;
    const std::vector<std::string> text = Lines(testing_support::ReadFile(path));
    const std::vector<std::string> theirs = Lines(testing_support::ReadFile(out));
    // Lines are paired by index, so a differing count would make the later comparisons
    // meaningless.
    ASSERT_EQ(text.size(), theirs.size()) << source;
    // Declared per source, outside the line loop: an open comment carries from line to line but
    // not into the next file.
    bool brace = false, paren = false, str = false;
    for (size_t i = 0; i < text.size(); ++i) {
      const TSyntaxStr ours = BuildSyntax(text[i], brace, paren, str);
      ASSERT_EQ(ours.size(), text[i].size());
      ASSERT_EQ(theirs[i].size(), text[i].size()) << source << ":" << i + 1;
      bool same = true;
      for (size_t k = 0; k < ours.size(); ++k) {
        // Blanks are left out of the totals as well as the comparison.
        if (text[i][k] == ' ' || text[i][k] == '\t') continue;
        ++characters;
        comments += ours[k] == 'c';
        strings += ours[k] == 's';
        if (Kind(ours[k]) != theirs[i][k]) same = false;
      }
      if (!same) {
        // One entry per line however many characters differ; i counts from 0, the notes from 1.
        const std::string where = std::string(source) + ":" + std::to_string(i + 1);
        differing.insert(where);
        if (!explained.count(where)) ADD_FAILURE() << "unexplained: " << where << ": " << text[i];
      }
    }
  }
  for (const std::string& where : explained)
    if (!differing.count(where)) ADD_FAILURE() << "explained but agreed on now: " << where;
  // Lower bounds, so that nearly empty input or colouring without comments and strings cannot pass
  // as agreement.
  EXPECT_GT(characters, 100000);
  EXPECT_GT(comments, 20000);
  EXPECT_GT(strings, 2000);
  std::printf("%d characters compared (%d in comments, %d in strings), %zu lines differ (explained)\n",
              characters, comments, strings, differing.size());
}

}  // namespace
