// The message-processing call long runs make, and the register of long runs: a second run of
// one object is refused, EndRuns reaches the runs it selects, AfterRuns waits for the last.
#include <rtl/MessagePump.h>
#include <rtl/Object.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int pumped = 0;
void CountingPump() { ++pumped; }

TEST(MessagePump, TheInstalledCallRunsAndIsReplaceable) {
  TProcessMessagesProc before = SetProcessMessagesProc(nullptr);
  ProcessPendingMessages();  // nothing installed: nothing happens
  pumped = 0;
  EXPECT_EQ(SetProcessMessagesProc(&CountingPump), nullptr);
  ProcessPendingMessages();
  ProcessPendingMessages();
  EXPECT_EQ(pumped, 2);
  EXPECT_EQ(GetProcessMessagesProc(), &CountingPump);
  EXPECT_EQ(SetProcessMessagesProc(before), &CountingPump);
}

TEST(MessagePump, ASecondRunOfTheSameObjectIsRefused) {
  TObject a, b;
  std::vector<std::string> log;
  {
    TLongRun first(&a, [&] { log.push_back("end a"); });
    ASSERT_TRUE(first.Started());
    EXPECT_TRUE(IsRunning(&a));
    {
      TLongRun again(&a, [&] { log.push_back("end a again"); });
      EXPECT_FALSE(again.Started());
      TLongRun other(&b, [&] { log.push_back("end b"); });
      EXPECT_TRUE(other.Started());
      // Only the selected runs are asked, and each once.
      EXPECT_TRUE(EndRuns([&](TObject* o) { return o == &b; }));
      EXPECT_TRUE(EndRuns([&](TObject* o) { return o == &b; }));
      EXPECT_TRUE(other.EndRequested());
      EXPECT_FALSE(first.EndRequested());
    }
    EXPECT_TRUE(IsRunning(&a));  // the refused guard took nothing with it
    EXPECT_FALSE(IsRunning(&b));
  }
  EXPECT_FALSE(IsRunning(&a));
  EXPECT_FALSE(AnyRunActive());
  EXPECT_FALSE(EndRuns([](TObject*) { return true; }));
  EXPECT_EQ(log, (std::vector<std::string>{"end b"}));
}

TEST(MessagePump, AfterRunsWaitsForTheLastRun) {
  TObject a, b;
  std::vector<std::string> log;
  AfterRuns([&] { log.push_back("now"); });
  EXPECT_EQ(log, (std::vector<std::string>{"now"}));
  {
    TLongRun outer(&a, nullptr);
    AfterRuns([&] { log.push_back("first"); });
    {
      TLongRun inner(&b, nullptr);
      AfterRuns([&] { log.push_back("second"); });
    }
    EXPECT_EQ(log.size(), 1u);  // a run still goes on
    log.push_back("outer ends");
  }
  EXPECT_EQ(log, (std::vector<std::string>{"now", "outer ends", "first", "second"}));
}

}  // namespace
