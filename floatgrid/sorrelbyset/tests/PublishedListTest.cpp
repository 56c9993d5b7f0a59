// What the grid check box and its grid parent publish: names and types against their lists.
#include <gtest/gtest.h>

#include <dbctrls/DBCtrls.h>
#include <sorrelbyset/Sorrelby.h>
#include <vcl/StdExtCtrls.h>
#include <testing/PublishedList.h>

namespace {

using testing_support::PublishesExactly;

TEST(SorrelbyPublished, TheCheckBoxAndItsGridParentPublishTheirLists) {
  // Beyond the data-aware check box it derives from.
  EXPECT_TRUE(PublishesExactly(TSorrelby::StaticClass(), TDBCheckBox::StaticClass(), {{"GridParent", "TChkGridParent"}}));
  EXPECT_TRUE(PublishesExactly(TChkGridParent::StaticClass(), TPersistent::StaticClass(),
                               {{"Version", "string"},
                                {"Bevel", TypeInfo<TPanelBevel>()},  // the panel's bevel type
                                {"Color", "TColor"},
                                {"Field", "string"},
                                {"Grid", "TCustomGrid"},
                                {"Shrink", "Boolean"},
                                {"Visible", "Boolean"}}));
}

}  // namespace
