// The dictionary builder as a user runs it: a word list in, a dictionary and a report out.
#include "SpellTestSupport.h"

#include <spell/DCTFile.h>
#include <spell/Dictionary.h>

#include <filesystem>

namespace {

using testing_support::RunCommand;
using testing_support::WriteFile;

TEST(DictBuild, KeepsWhatLookupsCanMatchAndCountsTheRest) {
  testing_support::TempRoot root("spell");
  std::string fifty(50, 'x'), fortyNine(49, 'y');
  std::string list = std::string("Apple\napple\nAPPLE\napple's\nbanana's\n") +
                     "caf\xC3\xA9\n"                 // cafe with e acute: in both code pages
                     "\xC3\x85ngstr\xC3\xB6m\n"      // A ring, o umlaut
                     "\xC5\x93uvre\n"                // oe ligature: 1252 has it, 437 does not
                     "\xC5\x81\xC3\xB3" "d\xC5\xBA\n"  // L stroke: not in 1252
                     "\xFF\xFEjunk\n"                // not UTF-8
                     "ice-cream\nNew York\nU.S.\n'tis\nrock'n'roll\n" +
                     fifty + "\n" + fortyNine + "\n's\n\n";
  WriteFile(root.Work() + "/words.txt", list);
  int status = -1;
  std::string out = RunCommand(spelltest::DictBuild() + " " + root.Work() + "/words.txt " + root.Work() + "/T.DCT", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("18 words read, 7 kept (3 duplicates after folding merged, 3 possessives stored as their stem), 8 dropped"),
            std::string::npos) << out;
  EXPECT_NE(out.find("dropped 3: a character that ends a word"), std::string::npos) << out;
  EXPECT_NE(out.find("dropped 1: a character the OEM code page cannot hold"), std::string::npos) << out;
  EXPECT_NE(out.find("dropped 1: a character Windows-1252 cannot hold"), std::string::npos) << out;
  EXPECT_NE(out.find("dropped 1: not valid UTF-8"), std::string::npos) << out;
  EXPECT_NE(out.find("dropped 1: 50 characters or more"), std::string::npos) << out;
  EXPECT_NE(out.find("dropped 1: nothing left before the 's"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(root.Work() + "/T.DCT.tmp"));

  TDictionary d;
  ASSERT_TRUE(d.OpenMainFile(root.Work() + "/T.DCT"));
  for (const char* w : {"apple", "Apple's", "banana", "caf\x82", "\x8Fngstr\x94m", "'tis", "rock'n'roll"})
    EXPECT_TRUE(d.IsKnown(w)) << w;
  EXPECT_TRUE(d.IsKnown(fortyNine));
  EXPECT_FALSE(d.IsKnown("ice"));
}

TEST(DictBuild, SharesSuffixesAndLaysGroupsOutInBlocks) {
  testing_support::TempRoot root("spell");
  // Many stems with the same endings: a minimised graph stores each ending group once.
  std::vector<std::string> words;
  const char* stems[] = {"walk", "talk", "jump", "pump", "lift", "shift", "print", "paint", "point", "count"};
  const char* endings[] = {"", "s", "ed", "ing", "er", "ers"};
  for (const char* s : stems)
    for (const char* e : endings) words.push_back(std::string(s) + e);
  std::string report;
  std::string path = spelltest::BuildDictionary(root.Work(), "S.DCT", words, &report);
  TDCTFile file(path);
  EXPECT_LT(file.GetNodeCount(), 60u) << report;  // a plain letter tree needs 190 nodes
  for (const auto& w : words) EXPECT_TRUE(file.WordInFile(w)) << w;
  EXPECT_FALSE(file.WordInFile("walke"));

  // The node limit: refused with a clear message, nothing written.
  int status = 0;
  std::string out = RunCommand(spelltest::DictBuild() + " --max-nodes=20 " + root.Work() + "/S.DCT.txt " + root.Work() + "/L.DCT 2>&1", &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("needs more than 20 nodes"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(root.Work() + "/L.DCT"));
}

TEST(DictBuild, RefusesAnEmptyOrMissingList) {
  testing_support::TempRoot root("spell");
  WriteFile(root.Work() + "/empty.txt", "ice-cream\n");
  int status = 0;
  std::string out = RunCommand(spelltest::DictBuild() + " " + root.Work() + "/empty.txt " + root.Work() + "/E.DCT 2>&1", &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("holds no word that can be looked up"), std::string::npos) << out;
  out = RunCommand(spelltest::DictBuild() + " " + root.Work() + "/none.txt " + root.Work() + "/E.DCT 2>&1", &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("cannot read"), std::string::npos) << out;
}

}  // namespace
