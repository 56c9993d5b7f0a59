// The English dictionary built from Debian's wamerican list at build time.
#include "SpellTestSupport.h"

#include <spell/DCTFile.h>
#include <spell/Dictionary.h>
#include <spell/Suggest.h>

#include <rtl/CodePage.h>
#include <rtl/StringList.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace {

// Checks the dictionary set at full scale, with real word lists in place of hand-made ones. A
// fixture opens the built English file for each test, which then looks up, suggests, completes or
// excludes words through that one set. Lookups take OEM bytes, so list words are converted as they
// are read and turned back to ANSI for failure messages. The last test goes below the public calls
// and holds the phonetic walk to a brute-force answer worked out from the dictionary's own words.
const char* kBritish = "/usr/share/dict/british-english";

// A file that cannot be opened gives an empty list, not an error, so callers must check that
// enough words arrived.
std::vector<std::string> ReadList(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(AnsiToOem(Utf8ToAnsi(line)));
  return out;
}

// Mirrors the folding of lookups: "John's" becomes "john". Only A to Z are lowered, so accented
// OEM capitals stay distinct, and just one final 's is cut.
std::string Folded(std::string w) {
  for (auto& c : w)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (w.size() >= 2 && w.compare(w.size() - 2, 2, "'s") == 0) w.resize(w.size() - 2);
  return w;
}

using spelltest::Lines;

// Each test gets a fresh set, so an exclusion list opened in one cannot reach another. Only one
// TDictionary may exist at a time, so a test must not make a second.
class English : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dictionary_.OpenMainFile(SPELL_ENGLISH_DCT)) << SPELL_ENGLISH_DCT;
  }
  TDictionary dictionary_;
};

TEST_F(English, EveryWordOfTheListIsKnown) {
  std::vector<std::string> words = ReadList(SPELL_WORD_LIST);
  // Without this, a missing list would let the loop below pass with nothing checked.
  ASSERT_GT(words.size(), 90000u);
  // Counts every failure, though only the first ten are printed.
  long unknown = 0;
  for (const auto& w : words)
    if (!dictionary_.IsKnown(w) && unknown++ < 10) ADD_FAILURE() << OemToAnsi(w) << " is not known";
  EXPECT_EQ(unknown, 0);
}

TEST_F(English, WordsOnlyInTheBritishListAreNot) {
  std::set<std::string> american;
  // Compared folded, because a British entry differing only in case or a possessive would rightly
  // be known.
  for (const auto& w : ReadList(SPELL_WORD_LIST)) american.insert(Folded(w));
  long britishOnly = 0, known = 0;
  for (const auto& w : ReadList(kBritish)) {
    if (american.count(Folded(w)) != 0) continue;
    ++britishOnly;
    if (dictionary_.IsKnown(w) && known++ < 10) ADD_FAILURE() << OemToAnsi(w) << " is known";
  }
  // Also fails when the British list is missing, which would otherwise leave nothing to find.
  EXPECT_GT(britishOnly, 1000);  // colour, organise, ...
  EXPECT_EQ(known, 0);
  EXPECT_FALSE(dictionary_.IsKnown("colour"));
  EXPECT_TRUE(dictionary_.IsKnown("color"));
}

TEST_F(English, PossessivesApostrophesAndPrefixes) {
  struct Case { const char* word; bool known; };
  const Case cases[] = {
      {"John's", true}, {"JOHN'S", true},  {"john", true},     {"o'clock", true},  {"O'CLOCK", true},
      {"jo'hn", false}, {"johns'", false}, {"dictionar", false}, {"dictionary", true}, {"dictionarys", false},
      {"caf\x82", true},  // cafe with e acute, in OEM
  };
  for (const auto& c : cases) EXPECT_EQ(dictionary_.IsKnown(c.word), c.known) << c.word;
}

TEST_F(English, SuggestionsTakeTheCaseOfTheWordAsked) {
  struct Case { const char* asked; const char* expected; };
  const Case cases[] = {{"teh", "the"}, {"Teh", "The"}, {"TEH", "THE"}};
  for (const auto& c : cases) {
    auto list = dictionary_.Suggest(c.asked, 10);
    std::vector<std::string> got = Lines(list.get());
    EXPECT_NE(std::find(got.begin(), got.end(), c.expected), got.end()) << c.asked;
    for (const auto& s : got) {
      std::string asked = c.asked;
      if (asked == "TEH") {
        // A suggestion that recasing after "XX" leaves unchanged was already in capitals, so no
        // expected list is needed.
        EXPECT_EQ(s, RestoreCase(s, "XX")) << s;
      } else if (asked == "Teh") {
        // Just the first letter is checked, since a split pair such as "Cat dog" keeps its second
        // word small.
        EXPECT_TRUE(s[0] >= 'A' && s[0] <= 'Z') << s;
      } else {
        EXPECT_EQ(s, RestoreCase(s, "xx")) << s;
      }
    }
  }
  // Ranked by score, best first; "their" (60) comes after the words that share more with
  // "thier" by the score's own measure (thicker 83, there 80, tie 75, ...).
  auto thier = dictionary_.Suggest("thier", 60);
  std::vector<std::string> thierList = Lines(thier.get());
  EXPECT_NE(std::find(thierList.begin(), thierList.end(), "their"), thierList.end());
  for (std::size_t i = 1; i < thierList.size(); ++i)
    EXPECT_GE(SimilarityScore("thier", thierList[i - 1]), SimilarityScore("thier", thierList[i])) << thierList[i];
  auto split = dictionary_.Suggest("cannotbe", 3);
  EXPECT_EQ(split->Get(0), "cannot be");
}

TEST_F(English, ExclusionListOnTheRealDictionary) {
  testing_support::TempRoot root("spell");
  testing_support::WriteFile(root.Work() + "/EXCLUDE.LST", "gonna\r\n");
  // The word must be known beforehand, or the refusal below would prove nothing about the
  // exclusion list.
  ASSERT_TRUE(dictionary_.IsKnown("gonna"));
  ASSERT_TRUE(dictionary_.OpenExclusionList(root.Work() + "/EXCLUDE.LST"));
  EXPECT_FALSE(dictionary_.IsKnown("Gonna"));
  EXPECT_TRUE(dictionary_.IsKnown("regardless"));
}

TEST_F(English, CompletionListsLongerWordsInDictionaryOrder) {
  auto list = dictionary_.CompleteWord("Spel", 5);
  EXPECT_EQ(Lines(list.get()), (std::vector<std::string>{"Spell", "Spellbind", "Spellbinder", "Spellbinders", "Spellbinding"}));
}

// The phonetic walk against a search of the whole dictionary: for misspellings made from
// dictionary words (letters swapped, dropped, doubled), the scores the walk keeps are the best
// scores of all words that start with the same letter, are 2 letters or more, lie within two
// letters of the word's length and whose sound code begins the word's; every word it keeps is
// one of those.
TEST_F(English, ThePhoneticWalkKeepsTheBestCandidatesOfTheWholeDictionary) {
  auto* file = static_cast<TDCTFile*>(dictionary_.GetMainFiles()->GetHead());
  ASSERT_NE(file, nullptr);
  const int kCapacity = 10;
  int compared = 0;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    // The dictionary's words of this first letter, as the engine holds them.
    auto listed = dictionary_.CompleteWord(std::string(1, letter), 1 << 30);
    std::vector<std::string> words;
    for (const std::string& w : Lines(listed.get())) words.push_back(AnsiToOem(w));
    std::vector<std::string> codes;
    // Worked out once per letter and kept parallel to words, as every sampled word is compared
    // with all of them.
    for (const std::string& w : words) codes.push_back(PhoneticCode(w, false));
    // 211 leaves 1 when divided by 3, so successive samples take the three kinds of damage in
    // turn.
    for (std::size_t n = 0; n < words.size(); n += 211) {
      const std::string& source = words[n];
      if (source.size() < 4 || source.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) continue;
      // Stays within 1 to size - 2, so the first letter is untouched and at + 1 is valid. For n =
      // 211 and seven letters, at is 2 and the third letter is dropped.
      const std::size_t at = 1 + n % (source.size() - 2);
      std::string word = source;
      switch (n % 3) {
        case 0: std::swap(word[at], word[at + 1]); break;
        case 1: word.erase(at, 1); break;
        default: word.insert(at, 1, word[at]); break;
      }
      std::string target = PhoneticCode(word, true);
      // Makes the code open with this letter's ASCII capital, 'c' (99) giving 'C' (67), whatever
      // PhoneticCode put there.
      target[0] = static_cast<char>(letter - 32);
      const int length = static_cast<int>(word.size());
      std::vector<int> best;
      std::set<std::string> fitting;
      for (std::size_t i = 0; i < words.size(); ++i) {
        const int size = static_cast<int>(words[i].size());
        // The candidate's code must be a prefix of the target: T26 fits T260, T6 does not.
        if (size < 2 || size < length - 2 || size > length + 2 || target.compare(0, codes[i].size(), codes[i]) != 0)
          continue;
        fitting.insert(words[i]);
        best.push_back(SimilarityScore(word, words[i]));
      }
      // Sorting through reverse iterators puts the highest score first.
      std::sort(best.rbegin(), best.rend());
      if (best.size() > static_cast<std::size_t>(kCapacity)) best.resize(kCapacity);
      TSuggestList list;
      // Called directly because Suggest would mix in split pairs.
      dictionary_.PhoneticSearch(&list, file, kCapacity, word);
      std::vector<int> kept;
      for (auto* s = list.GetHead(); s != nullptr; s = s->GetNext()) {
        auto* suggestion = static_cast<TSuggestion*>(s);
        kept.push_back(suggestion->Score);
        EXPECT_EQ(fitting.count(suggestion->Word), 1u) << word << ": " << suggestion->Word;
      }
      // Scores are compared, not words, since words tied at the cut-off may be kept in either's
      // place. The order must match too, best first.
      EXPECT_EQ(kept, best) << word << " (from " << source << ")";
      ++compared;
    }
  }
  EXPECT_GT(compared, 300);
}

}  // namespace
