// Menu items made in code with NewItem.
#include <vcl/Menus.h>

#include <gtest/gtest.h>

namespace {
// Counts its calls, so the test can tell that the handler given to NewItem is the one the item's
// click runs.
struct Clicks : TObject {
  int n = 0;
  void Click(TObject*) { ++n; }
};
}  // namespace

TEST(NewItem, SetsEveryPartAndBelongsToItsMenu) {
  Clicks clicks;
  auto* top = new TMenuItem(nullptr);
  // The two flags are checked, then enabled; they differ, so swapping them would fail the checks
  // below.
  TMenuItem* item = NewItem("&Open", ShortCut('O', TShiftState{ssCtrl}), true, false, TNotifyEvent(&clicks, &Clicks::Click),
                            "OpenItem");
  top->Add(item);
  EXPECT_EQ(item->GetCaption(), "&Open");
  EXPECT_EQ(item->GetShortCut(), ShortCut('O', TShiftState{ssCtrl}));
  EXPECT_TRUE(item->GetChecked());
  EXPECT_FALSE(item->GetEnabled());
  EXPECT_EQ(item->GetName(), "OpenItem");
  EXPECT_EQ(item->GetOwner(), nullptr);
  // The item was made disabled, so it is enabled before the click that has to count.
  item->SetEnabled(true);
  item->Click();
  EXPECT_EQ(clicks.n, 1);
  EXPECT_EQ(top->GetCount(), 1);
  delete top;  // frees the item with it
}
