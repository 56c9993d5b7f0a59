// The chunked vector against std::vector as the oracle: random inserts and erases anywhere,
// with blocks small enough that they split and empty often.
#include <rtl/ChunkedVector.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct ChunkedCase {
  const char* name;
  int operations;
  int insertPercent;  // the rest are erases (when anything is there)
  int appendPercent;  // of the inserts, how many go at the end
};

class ChunkedVectorTest : public ::testing::TestWithParam<ChunkedCase> {};

TEST_P(ChunkedVectorTest, MatchesAVectorUnderTheSameEdits) {
  const ChunkedCase& c = GetParam();
  std::mt19937 random(17);
  rtl::ChunkedVector<std::string, 4> chunked;
  std::vector<std::string> oracle;
  for (int op = 0; op < c.operations; ++op) {
    const bool insert = oracle.empty() || int(random() % 100) < c.insertPercent;
    if (insert) {
      const bool append = int(random() % 100) < c.appendPercent;
      const std::size_t at = append ? oracle.size() : random() % (oracle.size() + 1);
      const std::string value = "v" + std::to_string(op);
      chunked.insert(at, value);
      oracle.insert(oracle.begin() + std::ptrdiff_t(at), value);
    } else {
      const std::size_t at = random() % oracle.size();
      chunked.erase(at);
      oracle.erase(oracle.begin() + std::ptrdiff_t(at));
    }
    ASSERT_EQ(chunked.size(), oracle.size()) << "after operation " << op;
    if (op % 97 == 0 || op + 1 == c.operations)
      for (std::size_t i = 0; i < oracle.size(); ++i) ASSERT_EQ(chunked[i], oracle[i]) << "at " << i << " after " << op;
  }
  // Every element is found at its index; a missing one at the end.
  for (std::size_t i = 0; i < oracle.size(); i += 7)
    ASSERT_EQ(chunked.FindIf([&](const std::string& v) { return v == oracle[i]; }), i);
  EXPECT_EQ(chunked.FindIf([](const std::string& v) { return v == "absent"; }), chunked.size());
  chunked.insert(0, "front");
  chunked[0] = "changed";
  EXPECT_EQ(chunked[0], "changed");
  chunked.clear();
  EXPECT_TRUE(chunked.empty());
  chunked.insert(0, "again");
  EXPECT_EQ(chunked[0], "again");
}

INSTANTIATE_TEST_SUITE_P(Edits, ChunkedVectorTest,
                         ::testing::Values(ChunkedCase{"MostlyInsertsAnywhere", 3000, 80, 0},
                                           ChunkedCase{"AppendsThenErases", 3000, 60, 90},
                                           ChunkedCase{"ErasesDrainIt", 3000, 45, 30}),
                         [](const ::testing::TestParamInfo<ChunkedCase>& info) { return std::string(info.param.name); });

}  // namespace
