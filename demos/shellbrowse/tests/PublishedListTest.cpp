// What the shell tree view publishes above the tree view it derives from: its change event.
#include <shellbrowse/ShellView.h>

#include <testing/PublishedList.h>
#include <vcl/ComCtrls.h>

#include <gtest/gtest.h>

namespace {

TEST(ShellTreePublishedList, TheChangeEvent) {
  EXPECT_TRUE(testing_support::PublishesExactly(TShellTreeView::StaticClass(), TCustomTreeView::StaticClass(),
                                                {{"OnChange", "TNotifyEvent"}}));
}

}  // namespace
