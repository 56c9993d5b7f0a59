// What the grid-floating engine's classes publish: the grid source is a component that
// publishes nothing of its own, its host panel nothing beyond the panel's, and the floaters
// (persistent objects with type information) nothing at all.
#include <gtest/gtest.h>

#include <gridfloat/GridSrc.h>
#include <testing/PublishedList.h>
#include <vcl/ExtCtrls.h>

namespace {

using testing_support::PublishesExactly;

TEST(FloatmerePublishedListTest, TheEngineClassesPublishNothingOfTheirOwn) {
  struct Case {
    TClass cls, base;
  } cases[] = {
      {TGridSource::StaticClass(), TComponent::StaticClass()},
      {TGridPanel::StaticClass(), TPanel::StaticClass()},
      {TFloater::StaticClass(), TPersistent::StaticClass()},
      {TFloaters::StaticClass(), TPersistent::StaticClass()},
  };
  for (const Case& c : cases) EXPECT_TRUE(PublishesExactly(c.cls, c.base, {}));
}

}  // namespace
