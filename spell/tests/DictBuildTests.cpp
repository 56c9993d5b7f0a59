// The dictionary builder as a user runs it: a word list in, a dictionary and a report out.
#include "SpellTestSupport.h"

#include <spell/DCTFile.h>
#include <spell/Dictionary.h>
#include <testing/WaitUntil.h>

#include <filesystem>

#include <unistd.h>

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

// What a user may give as OUTPUT besides a plain file: a device is written to and stays a
// device, a pipe hands the dictionary to its reader, a name in UTF-8 or of the longest length
// a folder entry takes is saved under that name; a full device says the disk is full.
TEST(DictBuild, WritesThroughDevicesAndPipesAndTakesAnyName) {
  testing_support::TempRoot root("spell");
  const std::string w = root.Work();
  WriteFile(w + "/words.txt", "apple\nbanana\ncherry\n");
  int status = -1;
  std::string out = RunCommand(spelltest::DictBuild() + " --quiet " + w + "/words.txt " + w + "/plain.dct 2>&1", &status);
  ASSERT_EQ(status, 0) << out;
  const std::string plain = testing_support::ReadFile(w + "/plain.dct");
  // Devices of our own where we may make them, so that a fault never replaces the machine's.
  std::string null = "/dev/null", full = "/dev/full";
  if (geteuid() == 0 && RunCommand("mknod '" + w + "/null' c 1 3 && mknod '" + w + "/full' c 1 7 && echo ok") == "ok") {
    null = w + "/null";
    full = w + "/full";
  }
  RunCommand("mkfifo '" + w + "/pipe' '" + w + "/lonely'");
  struct Case {
    std::string output;
    bool ok;
    const char* said;       // part of the message when it fails
    const char* kind;       // what the output is afterwards (stat -c %F), "" for a plain file
  } cases[] = {
      {null, true, "", "character special file"},
      {full, false, "disk full", "character special file"},
      {w + "/lonely", false, "no program reads from the pipe", "fifo"},
      {w + "/caf\xC3\xA9.dct", true, "", "regular file"},
      {w + "/" + std::string(251, 'n') + ".dct", true, "", "regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    out = RunCommand(spelltest::DictBuild() + " --quiet " + w + "/words.txt '" + c.output + "' 2>&1", &status);
    EXPECT_EQ(status == 0, c.ok) << out;
    if (!c.ok) EXPECT_NE(out.find(c.said), std::string::npos) << out;
    EXPECT_EQ(RunCommand("stat -c %F '" + c.output + "'"), c.kind);
    if (std::string(c.kind) == "regular file") EXPECT_EQ(testing_support::ReadFile(c.output), plain);
  }
  // A pipe with a reader gets the whole dictionary.
  RunCommand("(cat '" + w + "/pipe' > '" + w + "/from-pipe' &)");
  out = RunCommand(spelltest::DictBuild() + " --quiet " + w + "/words.txt " + w + "/pipe 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  testing_support::WaitUntil([&] { return testing_support::ReadFile(w + "/from-pipe") == plain; });
  EXPECT_EQ(testing_support::ReadFile(w + "/from-pipe"), plain);
  EXPECT_EQ(RunCommand("stat -c %F '" + w + "/pipe'"), "fifo");
  // Nothing is left beside the outputs but the outputs.
  EXPECT_EQ(RunCommand("ls -A '" + w + "' | grep -c saving"), "0");
}

// Two builds to one output at once: each ends with its own complete list in place or says why
// not, and the file is always one of the two lists whole.
TEST(DictBuild, TwoBuildsToOneOutputNeverMixTheirLists) {
  testing_support::TempRoot root("spell");
  const std::string w = root.Work();
  std::string a, b;
  for (int i = 0; i < 20000; ++i) {
    std::string stem;
    for (int n = i; n; n /= 26) stem += static_cast<char>('a' + n % 26);
    a += "alpha" + stem + "\n";
    b += "beta" + stem + "\n";
  }
  WriteFile(w + "/a.txt", a);
  WriteFile(w + "/b.txt", b);
  int status = -1;
  RunCommand(spelltest::DictBuild() + " --quiet " + w + "/a.txt " + w + "/a.dct", &status);
  ASSERT_EQ(status, 0);
  RunCommand(spelltest::DictBuild() + " --quiet " + w + "/b.txt " + w + "/b.dct", &status);
  ASSERT_EQ(status, 0);
  const std::string da = testing_support::ReadFile(w + "/a.dct"), db = testing_support::ReadFile(w + "/b.dct");
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::string out = RunCommand("d=" + spelltest::DictBuild() + "; o='" + w + "/both.dct'; "
                                 "$d --quiet '" + w + "/a.txt' \"$o\" & pa=$!; $d --quiet '" + w + "/b.txt' \"$o\" & pb=$!; "
                                 "wait $pa; ea=$?; wait $pb; eb=$?; echo $ea $eb");
    EXPECT_EQ(out, "0 0");
    std::string both = testing_support::ReadFile(w + "/both.dct");
    EXPECT_TRUE(both == da || both == db) << "the output is neither list whole (" << both.size() << " bytes)";
  }
  EXPECT_EQ(RunCommand("ls -A '" + w + "' | grep -c saving"), "0");
}

// A list with a line far longer than any word (here 256 MB of zero bytes, as a file that is no
// word list may hold) is read in bounded memory: the line is counted as dropped and the words
// after it are kept.
TEST(DictBuild, PassesOverAHugeLineInBoundedMemory) {
  testing_support::TempRoot root("spell");
  const std::string w = root.Work();
  RunCommand("truncate -s 256M '" + w + "/zeros.txt' && printf '\\napple\\nbanana\\n' >> '" + w + "/zeros.txt'");
  int status = -1;
  // 128 MB of address space is far more than the builder needs and half the line (not under
  // the address sanitizer, which reserves terabytes of address space for itself).
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit;
#else
  const std::string limit = "ulimit -v 131072; ";
#endif
  std::string out = RunCommand(limit + spelltest::DictBuild() + " " + w + "/zeros.txt " + w + "/Z.DCT 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("dropped 1: a line of more than 1,024 bytes"), std::string::npos) << out;
  TDCTFile file(w + "/Z.DCT");
  EXPECT_TRUE(file.WordInFile("apple"));
  EXPECT_TRUE(file.WordInFile("banana"));
}

}  // namespace
