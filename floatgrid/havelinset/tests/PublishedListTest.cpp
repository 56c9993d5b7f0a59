// What the data-aware image, its enlarge options and its grid parent publish: names and types
// against their lists.
#include <gtest/gtest.h>

#include <dbctrls/DBCtrls.h>
#include <havelinset/Havelin.h>
#include <testing/PublishedList.h>

namespace {

using testing_support::PublishesExactly;
using testing_support::TPublishedList;

TEST(HavelinPublished, TheImageAndItsSettingsPublishTheirLists) {
  struct Case {
    TClass cls, base;
    TPublishedList list;
  } cases[] = {
      // Beyond the data-aware image it derives from.
      {THavelin::StaticClass(), TDBImage::StaticClass(),
       {{"GridParent", "TImgGridParent"},
        {"EnlargeOptions", "TEnlargeOptions"},
        {"OnEnlarge", TypeInfo<TEnlargeEvent>()},
        {"OnCloseUp", TypeInfo<TNotifyEvent>()}}},
      {TEnlargeOptions::StaticClass(), TPersistent::StaticClass(),
       {{"AlignHorizontally", "TEnlargeAlignHorizontally"},
        {"AlignVertically", "TEnlargeAlignVertically"},
        {"EnlargeMethod", "TEnlargeMethod"},
        {"EnlargePercentage", "Integer"},
        {"EnlargeWhen", TypeInfo<TEnlargeWhens>()},
        {"FixedHeight", "Integer"},
        {"FixedWidth", "Integer"}}},
      {TImgGridParent::StaticClass(), TPersistent::StaticClass(),
       {{"Version", "string"}, {"Field", "string"}, {"Grid", "TCustomGrid"}, {"Visible", "Boolean"}}},
  };
  for (const Case& c : cases) EXPECT_TRUE(PublishesExactly(c.cls, c.base, c.list));
}

}  // namespace
