// The value store: presence kept apart from values, reads that do not grow the store, the
// growth cap, and the missing-marker test on bare numbers.
#include <gtest/gtest.h>

#include <crosstab/Doubles.h>

// Each test that needs a store makes its own, so nothing carries over between tests. Writes
// through Put, Add and EnsureIndex are checked by reading back Count, HasValue and Get, and
// refused growth must throw ETavrelError and leave the count at 0.
TEST(Doubles, ReadingPastTheEndReturnsTheMarkerWithoutGrowing) {
  TDoubles d;
  EXPECT_EQ(d.Get(4), MissingValue);
  EXPECT_FALSE(d.HasValue(4));
  EXPECT_EQ(d.Count(), 0);
  d.Put(2, 7.5);
  // Put at index 2 makes the count 3: slots 0 and 1 now exist but hold no value.
  EXPECT_EQ(d.Count(), 3);
  EXPECT_FALSE(d.HasValue(0));
  EXPECT_EQ(d.Get(0), MissingValue);
  EXPECT_EQ(d.Get(2), 7.5);
  EXPECT_EQ(d.Get(1000), MissingValue);
  EXPECT_EQ(d.Count(), 3);
}

TEST(Doubles, AddAppendsAcrossChunks) {
  TDoubles d;
  for (int i = 0; i < 101; ++i) d.Add(i * 1.5);
  ASSERT_EQ(d.Count(), 101);
  EXPECT_EQ(d.Get(99), 99 * 1.5);
  EXPECT_EQ(d.Get(100), 150.0);
  d.EnsureIndex(250);
  EXPECT_EQ(d.Count(), 251);
  EXPECT_FALSE(d.HasValue(250));
  d.Clear();
  EXPECT_EQ(d.Count(), 0);
  EXPECT_FALSE(d.HasValue(0));
}

TEST(Doubles, ValuesNearTheMarkerArePresent) {
  TDoubles d;
  // The first three numbers satisfy IsMissingValue, yet once stored they must read as present, so
  // presence cannot be derived from the number.
  const double nearMarker[] = {1e-17, 5e-18, 1.5e-17, 0.0, -1e-17};
  for (double x : nearMarker) d.Add(x);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(d.HasValue(i)) << i;
    EXPECT_EQ(d.Get(i), nearMarker[i]);
  }
  d.SetMissing(1);
  EXPECT_FALSE(d.HasValue(1));
  EXPECT_TRUE(d.HasValue(0));
}

TEST(Doubles, IsMissingValueBounds) {
  struct Case { double x; bool missing; } cases[] = {
      {1e-17, true}, {5e-18, true}, {1.5e-17, true}, {2e-17, false}, {0, false}, {4.9e-18, false}, {-1e-17, false}};
  for (const auto& c : cases) EXPECT_EQ(IsMissingValue(c.x), c.missing) << c.x;
}

TEST(Doubles, GrowthIsCappedBeforeAllocating) {
  TDoubles d;
  EXPECT_THROW(d.Put(TDoubles::MaxCount, 1.0), ETavrelError);
  EXPECT_THROW(d.EnsureIndex(-1), ETavrelError);
  EXPECT_THROW(d.Put(-3, 1.0), ETavrelError);
  EXPECT_EQ(d.Count(), 0);
  try {
    // Cut to 32 bits this index would be 0 and pass, so it must reach the cap at full width.
    d.EnsureIndex(1LL << 40);
    FAIL();
  } catch (const ETavrelError& e) {
    EXPECT_NE(std::string(e.what()).find("at most"), std::string::npos) << e.what();
  }
}
