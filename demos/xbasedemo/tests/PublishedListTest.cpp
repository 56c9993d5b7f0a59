// What the screen print component publishes, name and type, against its documented list.
#include <xbasedemo/Prscrn32.h>

#include <testing/PublishedList.h>

#include <gtest/gtest.h>

namespace {

TEST(PrintScreenPublishedList, OptionsAndTheOperationEvent) {
  EXPECT_TRUE(testing_support::PublishesExactly(TPrintScreen::StaticClass(), TComponent::StaticClass(),
                                                {{"AutoPrint", "Boolean"},
                                                 {"ChangeCursor", "Boolean"},
                                                 {"Orientation", "TPrinterOrientation"},
                                                 {"PrintScale", "TPrintScale"},
                                                 {"OnPrint", "TPSProc"}}));
}

}  // namespace
