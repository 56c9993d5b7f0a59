// The English dictionary against Hunspell's en_US on real English prose: the licence texts
// every Debian system carries. Every word the two judge differently must be listed, with the
// reason, in data/hunspell-disagreements.txt; the test fails on any word missing there and
// on any listed word they now agree on.
#include "SpellTestSupport.h"

#include <spell/Dictionary.h>
#include <spell/TextBuffer.h>

#include <rtl/CodePage.h>
#include <testing/Required.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

const char* kLicences[] = {"Apache-2.0", "Artistic", "BSD",    "CC0-1.0", "GFDL-1.2", "GFDL-1.3", "GPL-1",
                           "GPL-2",      "GPL-3",    "LGPL-2", "LGPL-2.1", "LGPL-3",  "MPL-1.1",  "MPL-2.0"};

TEST(Hunspell, DisagreementsOnLicenceTextsAreKnownAndExplained) {
  ASSERT_TRUE(testing_support::ToolInstalled("hunspell", "hunspell"));
  ASSERT_TRUE(testing_support::DataInstalled("/usr/share/hunspell/en_US.dic", "the Debian package hunspell-en-us"));
  testing_support::TempRoot root("spell");

  // The words, as the check loop would see them.
  std::set<std::string> words;  // OEM
  int lines = 0;
  for (const char* name : kLicences) {
    std::string text = testing_support::ReadFile(std::string("/usr/share/common-licenses/") + name);
    ASSERT_FALSE(text.empty()) << name;
    lines += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    TPCharBuffer buffer(AnsiToOem(Utf8ToAnsi(text)));
    for (std::string w = buffer.GetNextWord(); !w.empty(); w = buffer.GetNextWord())
      if (!buffer.GetNumbersOnly()) words.insert(w);
  }
  EXPECT_GT(lines, 3000);

  std::string list;
  for (const auto& w : words) list += AnsiToUtf8(OemToAnsi(w)) + "\n";
  testing_support::WriteFile(root.Work() + "/words.txt", list);
  std::string rejected = testing_support::RunCommand("hunspell -d en_US -l < '" + root.Work() + "/words.txt'");
  std::set<std::string> hunspellUnknown;
  std::istringstream in(rejected);
  for (std::string line; std::getline(in, line);) hunspellUnknown.insert(line);

  TDictionary dictionary;
  ASSERT_TRUE(dictionary.OpenMainFile(SPELL_ENGLISH_DCT));
  std::map<std::string, std::string> found;  // UTF-8 word -> "ours known" / "ours unknown"
  for (const auto& w : words) {
    std::string utf8 = AnsiToUtf8(OemToAnsi(w));
    bool ours = dictionary.IsKnown(w);
    bool theirs = hunspellUnknown.count(utf8) == 0;
    if (ours != theirs) found[utf8] = ours ? "known" : "unknown";
  }

  std::map<std::string, std::string> listed;
  std::ifstream fixture(std::string(TEST_DATA_DIR) + "/hunspell-disagreements.txt");
  ASSERT_TRUE(fixture.good());
  for (std::string line; std::getline(fixture, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string word, verdict;
    fields >> word >> verdict;
    listed[word] = verdict;
  }
  for (const auto& [word, verdict] : found) {
    auto it = listed.find(word);
    if (it == listed.end()) ADD_FAILURE() << "new disagreement: " << word << " (ours " << verdict << ")";
    else EXPECT_EQ(it->second, verdict) << word;
  }
  for (const auto& [word, verdict] : listed)
    if (found.count(word) == 0) ADD_FAILURE() << "listed but agreed on now: " << word;
  EXPECT_LT(found.size(), 60u);
  std::printf("%zu distinct words of %d lines, %zu disagreements\n", words.size(), lines, found.size());
}

}  // namespace
