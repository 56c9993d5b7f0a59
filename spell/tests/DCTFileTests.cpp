// Opening main dictionary files: good ones, missing ones and damaged ones.
#include "SpellTestSupport.h"

#include <spell/DCTFile.h>
#include <spell/Dictionary.h>

#include <rtl/Exceptions.h>

namespace {

using spelltest::RawDictionary;
using spelltest::RawNode;

// "at", "ate", "to": the top level a, t; below a: t (end) whose child is e (end); below t: o (end).
std::vector<RawNode> SmallGraph() {
  return {{'a', false, false, 3}, {'t', true, false, 5}, {'t', true, true, 4}, {'e', true, true, 0}, {'o', true, true, 0}};
}

TEST(DCTFile, ReadsAHandMadeGraph) {
  testing_support::TempRoot root("spell");
  std::string path = root.Work() + "/SMALL.DCT";
  testing_support::WriteFile(path, RawDictionary(SmallGraph()));
  TDCTFile file(path);
  EXPECT_EQ(file.GetNodeCount(), 5u);
  for (const char* w : {"at", "ate", "to"}) EXPECT_TRUE(file.WordInFile(w)) << w;
  for (const char* w : {"a", "t", "ta", "ates", "tot", "x"}) EXPECT_FALSE(file.WordInFile(w)) << w;  // prefixes too
}

TEST(DCTFile, RefusesDamagedFilesWithAClearError) {
  testing_support::TempRoot root("spell");
  std::string good = RawDictionary(SmallGraph());
  char otherSignature[kDctSignatureSize] = "Some other maker's dictionary";
  struct Case { const char* what; std::string bytes; const char* message; };
  std::vector<RawNode> pastEnd = SmallGraph();
  pastEnd[4].child = 6;
  std::vector<RawNode> loop = SmallGraph();
  loop[3].child = 1;  // "ate" leads back to the top
  std::vector<RawNode> selfLoop = SmallGraph();
  selfLoop[4].child = 5;
  // 40 levels of two letters, both leading to the next level: no loop, but 2^40 sequences.
  std::vector<RawNode> explosion;
  for (std::uint32_t level = 0; level < 40; ++level) {
    std::uint32_t child = level == 39 ? 0 : 2 * level + 3;
    explosion.push_back({'a', false, false, child});
    explosion.push_back({'e', true, false, child});
  }
  std::vector<RawNode> openEnd = SmallGraph();
  openEnd[4].last = false;  // the final sibling group never ends
  const Case cases[] = {
      {"another signature", RawDictionary(SmallGraph(), otherSignature), "Dictionary Corrupt."},
      {"a short header", good.substr(0, 40), "Dictionary Corrupt."},
      {"no nodes", good.substr(0, kDctHeaderSize), "holds no nodes"},
      {"half a node", good.substr(0, good.size() - 2), "whole nodes"},
      {"a child past the end", RawDictionary(pastEnd), "past the end of the file"},
      {"a loop", RawDictionary(loop), "loops back"},
      {"a node its own child", RawDictionary(selfLoop), "loops back"},
      {"an open last group", RawDictionary(openEnd), "runs past the end"},
      {"too many sequences", RawDictionary(explosion), "more letter sequences"},
  };
  for (const auto& c : cases) {
    std::string path = root.Work() + "/BAD.DCT";
    testing_support::WriteFile(path, c.bytes);
    try {
      TDCTFile file(path);
      ADD_FAILURE() << c.what << ": opened";
    } catch (const TEDictionaryCorrupt& e) {
      EXPECT_NE(e.GetMessage().find(c.message), std::string::npos) << c.what << ": " << e.GetMessage();
      EXPECT_EQ(e.GetMessage().rfind("Dictionary Corrupt.", 0), 0u) << c.what;
    }
  }
}

TEST(DCTFile, MissingFileAndDictionarySetOpening) {
  testing_support::TempRoot root("spell");
  try {
    TDCTFile file(root.Work() + "/NONE.DCT");
    ADD_FAILURE() << "opened a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.GetMessage(), "Dictionary not found : " + root.Work() + "/NONE.DCT");
  }
  std::string path = root.Work() + "/SMALL.DCT";
  testing_support::WriteFile(path, RawDictionary(SmallGraph()));
  testing_support::WriteFile(root.Work() + "/BAD.DCT", "junk");
  TDictionary dictionary;
  EXPECT_FALSE(dictionary.OpenMainFile(root.Work() + "/NONE.DCT"));
  EXPECT_FALSE(dictionary.GetAnyOpen());
  EXPECT_THROW(dictionary.OpenMainFile(root.Work() + "/BAD.DCT"), TEDictionaryCorrupt);
  EXPECT_TRUE(dictionary.OpenMainFile(path));
  EXPECT_TRUE(dictionary.OpenMainFile(root.Work() + "/../work/small.dct"));  // same name: kept once
  EXPECT_EQ(dictionary.GetMainFiles()->GetCount(), 1);
  EXPECT_TRUE(dictionary.GetAnyOpen());
  // A second dictionary set is refused while one exists.
  std::string shown;
  static std::string* sink = &shown;
  SetSpellErrorBox([](const std::string& text) { *sink = text; });
  EXPECT_THROW(TDictionary second, TEDictionaryInUse);
  SetSpellErrorBox(nullptr);
  EXPECT_EQ(shown, "Programmer Error. Only one dictionary\robject can be initialized at once.");
  EXPECT_TRUE(DictionaryExists());
}

TEST(DCTFile, WalksStayBoundedOnALongChain) {
  // A single 60-letter chain (a file another builder could have made): completion stops at
  // the engine's 50 letters and lookups see the first 50 only.
  testing_support::TempRoot root("spell");
  std::vector<RawNode> chain;
  for (int i = 0; i < 60; ++i)
    chain.push_back({static_cast<unsigned char>('a' + i % 26), true, i == 49 || i == 59, i == 59 ? 0u : static_cast<std::uint32_t>(i + 2)});
  std::string path = root.Work() + "/CHAIN.DCT";
  testing_support::WriteFile(path, RawDictionary(chain));
  TDictionary dictionary;
  ASSERT_TRUE(dictionary.OpenMainFile(path));
  std::string fifty, sixty;
  for (int i = 0; i < 60; ++i) (i < 50 ? fifty : sixty) += static_cast<char>('a' + i % 26);
  EXPECT_TRUE(dictionary.IsKnown(fifty + sixty));  // cut to its first 50 letters
  auto completions = dictionary.CompleteWord("abc", 10);
  ASSERT_EQ(completions->GetCount(), 1);
  EXPECT_EQ(completions->Get(0), fifty);
}

TEST(DCTFile, DamagedCopiesAreRefusedOrWalkedSafely) {
  // Random damage to a real dictionary: every copy either opens and answers every kind of
  // walk in bounded time, or is refused as corrupt; nothing else escapes.
  testing_support::TempRoot root("spell");
  std::vector<std::string> words = {"cat", "cats", "catalog", "category", "dog", "dogs", "dot", "house", "housed",
                                    "houses", "the", "their", "there", "then", "thin", "thing", "things"};
  std::string good = testing_support::ReadFile(spelltest::BuildDictionary(root.Work(), "GOOD.DCT", words));
  ASSERT_GT(good.size(), static_cast<std::size_t>(kDctHeaderSize));
  std::uint32_t state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u, state >> 8; };
  int refused = 0, opened = 0;
  for (int round = 0; round < 400; ++round) {
    std::string bytes = good;
    if (round % 10 == 9) {
      bytes.resize(kDctHeaderSize + next() % (bytes.size() - kDctHeaderSize));
    } else {
      for (int k = 0, n = 1 + next() % 4; k < n; ++k)
        bytes[kDctHeaderSize + next() % (bytes.size() - kDctHeaderSize)] = static_cast<char>(next());
    }
    std::string path = root.Work() + "/D" + std::to_string(round) + ".DCT";
    testing_support::WriteFile(path, bytes);
    try {
      TDictionary d;
      d.OpenMainFile(path);
      ++opened;
      for (const auto& w : words) d.IsKnown(w);
      for (const char* w : {"thier", "cta", "hous", "dgo"}) d.Suggest(w, 10);
      for (const char* w : {"c", "th", "ho", "d"}) d.CompleteWord(w, 10);
    } catch (const TEDictionaryCorrupt&) {
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(opened, 0);
}

}  // namespace
