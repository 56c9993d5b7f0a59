// What the environment component and the expression evaluator publish, name and type,
// against the lists their documentation gives.
#include <mathexpr/Ovrenta.h>
#include <xbase/Environment.h>

#include <testing/PublishedList.h>

#include <gtest/gtest.h>

namespace {

TEST(DemoPublishedLists, EnvironmentAndEvaluator) {
  EXPECT_TRUE(testing_support::PublishesExactly(TEnvironment::StaticClass(), TComponent::StaticClass(),
                                                {{"CenturyOn", "Boolean"}, {"DateFormat", "TJXDateFormat"}}));
  // The evaluator has public status fields only.
  EXPECT_TRUE(testing_support::PublishesExactly(TOvrenta::StaticClass(), TComponent::StaticClass(), {}));
}

}  // namespace
