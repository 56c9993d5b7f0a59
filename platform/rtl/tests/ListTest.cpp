/*
 * Exercises TList through small integers stored as item pointers, so that contents can be compared
 * as plain numbers. Each test builds its own list, edits it and reads it back through the list's
 * count and getter. Besides the order of items, the tests pin down the exact capacities, the texts
 * of the exceptions and the behaviour of sorting under a faulty compare function.
 */
#include <gtest/gtest.h>

#include <rtl/Exceptions.h>
#include <rtl/List.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// The result is only a number in pointer form and must not be dereferenced. P(0) serves as the nil
// item.
void* P(std::intptr_t v) {
  return reinterpret_cast<void*>(v);
}

std::vector<std::intptr_t> Values(const TList& list) {
  std::vector<std::intptr_t> result;
  for (Integer i = 0; i < list.GetCount(); ++i) result.push_back(reinterpret_cast<std::intptr_t>(list.Get(i)));
  return result;
}

// Compares instead of subtracting, because a 64-bit difference cut down to Integer could lose its
// sign.
Integer CompareValues(void* a, void* b) {
  auto x = reinterpret_cast<std::intptr_t>(a), y = reinterpret_cast<std::intptr_t>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

TEST(List, EditingKeepsOrder) {
  TList list;
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(list.Add(P(i)), i - 1);
  list.Insert(0, P(10));            // 10 1 2 3 4 5
  // The list holds six items here, so index 6 equals the count and the insert appends.
  list.Insert(6, P(20));            // ... 5 20
  list.Delete(2);                   // 10 1 3 4 5 20
  EXPECT_EQ(list.Remove(P(4)), 3);  // 10 1 3 5 20
  EXPECT_EQ(list.Remove(P(99)), -1);
  list.Exchange(0, 4);              // 20 1 3 5 10
  // The target index counts after the item is taken out: without 20 the list is 1 3 5 10, and
  // position 3 lies before 10.
  list.Move(0, 3);                  // 1 3 5 20 10
  EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{1, 3, 5, 20, 10}));
  EXPECT_EQ(list.IndexOf(P(20)), 3);
  EXPECT_EQ(list.First(), P(1));
  EXPECT_EQ(list.Last(), P(10));
}

TEST(List, PackRemovesNilItemsOnly) {
  TList list;
  for (std::intptr_t v : {0, 1, 0, 0, 2, 3, 0}) list.Add(P(v));
  list.Pack();
  EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{1, 2, 3}));
  // Growing the count must fill the new places with nil, not with leftovers of the items Pack
  // moved.
  list.SetCount(5);
  EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{1, 2, 3, 0, 0}));
}

TEST(List, CapacityGrowsByTheClassLibraryRule) {
  // 4 at a time up to 12, then 16 at a time up to 76, then a quarter of the capacity.
  struct Case {
    int count;
    Integer capacity;
  } cases[] = {{1, 4}, {4, 4}, {5, 8}, {9, 12}, {13, 28}, {29, 44}, {61, 76}, {77, 95}, {96, 118}};
  // Each count is the first or last that needs its capacity, or lies just past a step. The 77th
  // item finds 76 places full and adds 76 / 4 = 19, giving 95; the 96th adds 95 / 4 = 23, giving
  // 118.
  for (const Case& c : cases) {
    TList list;
    for (int i = 0; i < c.count; ++i) list.Add(P(i));
    EXPECT_EQ(list.GetCapacity(), c.capacity) << c.count << " items";
  }
  TList list;
  list.Add(P(1));
  EXPECT_EQ(list.Expand()->GetCapacity(), 4);  // not full: unchanged
  // Cutting the capacity to the count makes the list full, so the next Expand does grow it, by 4
  // from 1 to 5.
  list.SetCapacity(1);
  EXPECT_EQ(list.Expand()->GetCapacity(), 5);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCapacity(), 0);
}

TEST(List, BadIndexesRaiseWithTheIndex) {
  TList list;
  list.Add(P(1));
  list.Add(P(2));
  // The list holds two items. Insert accepts an index equal to the count, so 3 is its first bad
  // index, while Get and Delete already fail at 2. The lambdas capture nothing, which lets them
  // convert to plain function pointers.
  struct Case {
    const char* what;
    void (*call)(TList&);
    const char* message;
  } cases[] = {
      {"Get", [](TList& l) { l.Get(2); }, "List index out of bounds (2)"},
      {"Get negative", [](TList& l) { l.Get(-1); }, "List index out of bounds (-1)"},
      {"Put", [](TList& l) { l.Put(5, nullptr); }, "List index out of bounds (5)"},
      {"Insert", [](TList& l) { l.Insert(3, nullptr); }, "List index out of bounds (3)"},
      {"Delete", [](TList& l) { l.Delete(2); }, "List index out of bounds (2)"},
      {"Exchange", [](TList& l) { l.Exchange(0, 7); }, "List index out of bounds (7)"},
      {"Move", [](TList& l) { l.Move(0, 2); }, "List index out of bounds (2)"},
      {"Capacity", [](TList& l) { l.SetCapacity(1); }, "List capacity out of bounds (1)"},
      {"Count", [](TList& l) { l.SetCount(-1); }, "List count out of bounds (-1)"},
  };
  for (const Case& c : cases) {
    try {
      c.call(list);
      ADD_FAILURE() << c.what << " did not raise";
    } catch (const EListError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
  }
  // All the refused calls ran on this one list, so its unchanged content shows that none of them
  // did part of its work before raising.
  EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{1, 2}));
  TList empty;
  EXPECT_THROW(empty.First(), EListError);
  EXPECT_THROW(empty.Last(), EListError);
}

TEST(List, SortMatchesStdSortWithDuplicates) {
  // The fixed seed makes each run sort the same data. A thousand items drawn from only 50 values
  // guarantee many duplicates, and equal items are identical pointers, so the result does not
  // depend on a stable sort.
  std::mt19937 random(42);
  std::vector<std::intptr_t> values;
  TList list;
  for (int i = 0; i < 1000; ++i) {
    std::intptr_t v = static_cast<std::intptr_t>(random() % 50);
    values.push_back(v);
    list.Add(P(v));
  }
  list.Sort(CompareValues);
  std::sort(values.begin(), values.end());
  EXPECT_EQ(Values(list), values);
}

TEST(List, SortSurvivesAnInconsistentCompare) {
  TList list;
  for (int i = 0; i < 200; ++i) list.Add(P(i));
  // Not an order at all: the sort must still stay inside the list and keep every item.
  list.Sort([](void*, void*) -> Integer { return -1; });
  std::vector<std::intptr_t> values = Values(list);
  // The order after such a sort is unspecified, so the values are sorted again before checking
  // that each of 0 to 199 is still there once.
  std::sort(values.begin(), values.end());
  for (int i = 0; i < 200; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], i);
}
