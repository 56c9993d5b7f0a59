// What the machine-facts component publishes, name and type, against its documented list.
#include <fennick/SysInfo.h>

#include <testing/PublishedList.h>

#include <gtest/gtest.h>

namespace {

// Compares what TSysInfo publishes, with TComponent's class passed as the base, against a fixed
// list of eight names, each paired with the type name "string". A property that is added, renamed
// or given another type in the component needs the same change in this list.
TEST(SysInfoPublishedList, EightStringsOfMachineFacts) {
  EXPECT_TRUE(testing_support::PublishesExactly(TSysInfo::StaticClass(), TComponent::StaticClass(),
                                                {{"Organisation", "string"},
                                                 {"Owner", "string"},
                                                 {"CPU", "string"},
                                                 {"OperatingSystem", "string"},
                                                 {"WinVersion", "string"},
                                                 {"Build", "string"},
                                                 {"TotalMemory", "string"},
                                                 {"DriveC", "string"}}));
}

}  // namespace
