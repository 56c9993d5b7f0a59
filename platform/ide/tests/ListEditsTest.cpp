// A shown list brought to new contents: the result is the wanted list, and the items are
// edited only where the two differ.
#include <ide/ListEdits.h>

#include <gtest/gtest.h>

#include <rtl/StringList.h>

#include <string>
#include <vector>

namespace list_edits_test {

// A string list that counts the entries deleted and inserted.
class CountingList : public TStringList {
public:
  void Insert(Integer index, const std::string& s) override {
    ++inserted;
    TStringList::Insert(index, s);
  }
  void Delete(Integer index) override {
    ++deleted;
    TStringList::Delete(index);
  }
  int inserted = 0, deleted = 0;
};

struct Case {
  const char* name;
  std::vector<std::string> shown, wanted;
  int deleted, inserted;  // the fewest edits that keep the alike front and back
};

TEST(ListEdits, TheItemsBecomeTheWantedListEditedOnlyWhereTheyDiffer) {
  const std::vector<Case> cases{
      {"nothing changed", {"a", "b", "c"}, {"a", "b", "c"}, 0, 0},
      {"one added at the end", {"a", "b"}, {"a", "b", "c"}, 0, 1},
      {"one added at the front", {"b", "c"}, {"a", "b", "c"}, 0, 1},
      {"one added in the middle", {"a", "c"}, {"a", "b", "c"}, 0, 1},
      {"one taken from the middle", {"a", "b", "c"}, {"a", "c"}, 1, 0},
      {"one replaced", {"a", "b", "c"}, {"a", "x", "c"}, 1, 1},
      {"from empty", {}, {"a", "b"}, 0, 2},
      {"to empty", {"a", "b"}, {}, 2, 0},
      {"all different", {"a", "b"}, {"x", "y", "z"}, 2, 3},
      {"repeated entries", {"a", "a", "a"}, {"a", "a", "a", "a"}, 0, 1},
      {"the same entry moved", {"a", "b", "c", "d"}, {"a", "c", "b", "d"}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingList items;
    for (const std::string& s : c.shown) items.Add(s);
    items.inserted = items.deleted = 0;
    ApplyListEdits(&items, c.shown, c.wanted);
    std::vector<std::string> now;
    for (Integer i = 0; i < items.GetCount(); ++i) now.push_back(items.Get(i));
    EXPECT_EQ(now, c.wanted);
    EXPECT_EQ(items.deleted, c.deleted);
    EXPECT_EQ(items.inserted, c.inserted);
  }
}

}  // namespace list_edits_test
