// The replaceable clock: the real clock against the system's, and the virtual clock's ticks,
// wrap-around, Now and Sleep on the test's thread and on workers.
#include <rtl/Clock.h>
#include <rtl/DateTime.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <thread>

namespace {

TEST(ClockTest, RealClockByDefault) {
  ASSERT_EQ(SetClock(nullptr), nullptr);
  const DWORD a = GetTickCount();
  const std::uint64_t a64 = GetTickCount64();
  Sleep(5);
  EXPECT_GE(static_cast<DWORD>(GetTickCount() - a), 5u);
  EXPECT_GE(GetTickCount64(), a64 + 5);
  // timeGetTime reads the same clock: between two tick counts read around it.
  const DWORD before = GetTickCount();
  const DWORD multimedia = timeGetTime();
  const DWORD after = GetTickCount();
  EXPECT_LE(static_cast<DWORD>(multimedia - before), static_cast<DWORD>(after - before));
  // Now is local wall-clock time, as the C library sees it.
  const TDateTime expected = UnixTimeToDateTime(static_cast<Int64>(std::time(nullptr)));
  EXPECT_LT(std::fabs(Now() - expected) * SecsPerDay, 5.0);
}

class VirtualClockTest : public ::testing::Test {
protected:
  void SetUp() override { previous_ = SetClock(&clock_); }
  void TearDown() override { EXPECT_EQ(SetClock(previous_), &clock_); }
  TVirtualClock clock_{EncodeDate(2026, 1, 31) + EncodeTime(23, 59, 59, 0), 1000};
  TClock* previous_ = nullptr;
};

TEST_F(VirtualClockTest, TicksAndNowMoveOnlyWhenAdvanced) {
  EXPECT_EQ(GetTickCount(), 1000u);
  EXPECT_EQ(timeGetTime(), 1000u);
  EXPECT_EQ(GetTickCount(), 1000u);
  EXPECT_EQ(&GetClock(), &clock_);
  clock_.Advance(1500);
  EXPECT_EQ(GetTickCount(), 2500u);
  Word y, m, d, h, n, s, ms;
  DecodeDate(Now(), y, m, d);
  DecodeTime(Now(), h, n, s, ms);
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{2026, 2, 1, 0, 0, 0, 500}));
  clock_.SetNow(EncodeDate(1999, 12, 31));
  EXPECT_EQ(Date(), EncodeDate(1999, 12, 31));
  EXPECT_EQ(GetTickCount(), 2500u);  // ticks are independent of the wall clock
}

TEST_F(VirtualClockTest, TickCountWrapsAt32Bits) {
  clock_.SetTicks(0xFFFFFFF0u);
  const DWORD start = GetTickCount();
  clock_.Advance(0x20);
  EXPECT_EQ(GetTickCount(), 0x10u);
  EXPECT_EQ(static_cast<DWORD>(GetTickCount() - start), 0x20u);
  EXPECT_EQ(GetTickCount64(), 0x100000010ull);
}

TEST_F(VirtualClockTest, SleepOnTheTestThreadAdvancesAtOnce) {
  Sleep(250);
  EXPECT_EQ(GetTickCount(), 1250u);
  Sleep(0);
  EXPECT_EQ(GetTickCount(), 1250u);
}

TEST_F(VirtualClockTest, SleepOnAWorkerWaitsForVirtualTime) {
  std::atomic<int> woke{0};
  std::thread worker([&] {
    Sleep(100);
    woke = 1;
    Sleep(50);
    woke = 2;
  });
  while (clock_.SleepingThreads() == 0) std::this_thread::yield();
  clock_.Advance(99);
  EXPECT_EQ(woke.load(), 0);
  EXPECT_EQ(clock_.SleepingThreads(), 1);
  Sleep(1);  // the test's own sleep moves time and wakes the worker
  while (woke.load() == 0) std::this_thread::yield();
  while (clock_.SleepingThreads() == 0) std::this_thread::yield();
  EXPECT_EQ(woke.load(), 1);
  clock_.Advance(50);
  worker.join();
  EXPECT_EQ(woke.load(), 2);
  EXPECT_EQ(GetTickCount(), 1150u);
}

}  // namespace
