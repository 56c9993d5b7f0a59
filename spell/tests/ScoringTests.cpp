#include <gtest/gtest.h>

#include <spell/Suggest.h>

#include <string>
#include <vector>

namespace {

TEST(PhoneticCode, CodesOfTheExamples) {
  struct Case { const char* word; bool pad; const char* code; };
  const Case cases[] = {
      {"thier", true, "T260"},  {"their", false, "T26"},  {"their", true, "T260"},
      {"robert", true, "R163"}, {"rupert", true, "R163"}, {"tash", false, "T2"},   // s, h: one group
      {"a", false, "A"},        {"a", true, "A000"},      {"jackson", true, "J250"},  // c, k, s: one group
  };
  for (const auto& c : cases) EXPECT_EQ(PhoneticCode(c.word, c.pad), std::string(c.code)) << c.word;
  // A character outside the alphabet keeps a code of its own, never equal to a digit.
  std::string odd = PhoneticCode("ab-c", false);
  ASSERT_EQ(odd.size(), 4u);
  EXPECT_EQ(odd[2], '\0');
  // The accented letters of the OEM code page: c cedilla (0x87) codes as 2, e acute (0x82) is dropped.
  EXPECT_EQ(PhoneticCode("fa\x87" "ade", false), "F23");
  EXPECT_EQ(PhoneticCode("\x82t\x82", false), "\xE9" "3");  // the first letter keeps its case
}

TEST(SimilarityScore, ReproducesTheWorkedExamples) {
  EXPECT_EQ(SimilarityScore("thier", "their"), 60);  // common "th" and "i": 100 * 6 div 10
  EXPECT_EQ(SimilarityScore("cat", "bat"), 66);      // common "at": 100 * 4 div 6
  EXPECT_EQ(SimilarityScore("same", "same"), 100);
  EXPECT_EQ(SimilarityScore("abc", "xyz"), 0);
  EXPECT_EQ(SimilarityScore("", ""), 0);
}

std::vector<std::string> Words(const TSuggestList& list) {
  std::vector<std::string> out;
  for (auto* n = list.GetHead(); n != nullptr; n = n->GetNext()) out.push_back(static_cast<TSuggestion*>(n)->Word);
  return out;
}

TEST(AddScored, RanksKeepsArrivalOrderAndHonoursCapacity) {
  TSuggestList list;
  list.Capacity = 3;
  // dog 0, bat 66, cat 100, hat 66 (after bat, which scores the same), cog 33 (dropped: full)
  for (const char* w : {"dog", "bat", "cat", "hat", "cog"}) AddScored(&list, "cat", w);
  EXPECT_EQ(Words(list), (std::vector<std::string>{"cat", "bat", "hat"}));

  TSuggestList one;
  one.Capacity = 1;
  for (const char* w : {"dog", "bat", "hat", "mat"}) AddScored(&one, "cat", w);
  EXPECT_EQ(Words(one), std::vector<std::string>{"bat"});  // the first of the equal best stays
}

TEST(RestoreCase, FollowsTheReferenceWord) {
  struct Case { const char* suggestion; const char* reference; const char* expected; };
  const Case cases[] = {
      {"the", "teh", "the"},       {"the", "Teh", "The"},   {"the", "TEH", "THE"},
      {"o'brien", "O'brien", "O'BRIEN"},  // the second character (an apostrophe) counts as upper case
      {"The", "x", "the"},         {"the", "T", "THE"},     {"the", "", "the"},
      {"\xE9t\xE9", "ETE", "\xC9T\xC9"},   // e acute has a capital of its own
      {"\xE2me", "AME", "AME"},            // a circumflex becomes a plain A
      {"\xE9t\xE9", "Ete", "\xC9t\xE9"},
  };
  for (const auto& c : cases) EXPECT_EQ(RestoreCase(c.suggestion, c.reference), c.expected) << c.reference;
}

}  // namespace
