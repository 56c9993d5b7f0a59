// The one replaceable clock. GetTickCount, timeGetTime, Sleep, Now and the window timers all
// read the clock installed here, so tests can run on virtual time.
//
// The real clock (the default) counts ticks in milliseconds of the monotonic system clock and
// reads Now from the wall clock in local time. TVirtualClock is for tests: its time moves only
// when the test advances it.
//
// Tick counts are 32-bit and wrap after about 49.7 days, as the platform's do: compare them by
// unsigned difference (GetTickCount() - start), never with < or >.
#pragma once
#include <rtl/Types.h>

constexpr DWORD INFINITE = 0xFFFFFFFFu;

class TClock {
public:
  virtual ~TClock();
  // Milliseconds since an arbitrary start, never going backwards. The 32-bit tick count is
  // its low half.
  virtual std::uint64_t Ticks64() = 0;
  // The local date and time.
  virtual TDateTime LocalNow() = 0;
  // Waits `ms` milliseconds of this clock's time.
  virtual void Sleep(DWORD ms) = 0;
};

class TRealClock : public TClock {
public:
  std::uint64_t Ticks64() override;
  TDateTime LocalNow() override;
  void Sleep(DWORD ms) override;
};

// A clock for deterministic tests. Time moves only by Advance and Set*, and by Sleep:
//  - Sleep on the thread that created the clock (the test's thread) advances the virtual time
//    by `ms` at once and returns, waking every other sleeper whose time has come; so a test
//    that sleeps sees timers become due exactly as on a real clock, without waiting.
//  - Sleep on any other thread blocks until the virtual time has reached its deadline (moved
//    on by the test), so worker threads that poll with Sleep advance in step with the test.
// Sleep(0) only yields. Ticks and Now move together.
class TVirtualClock : public TClock {
public:
  // Starts at `now` (local time) with the tick count at `ticks`.
  explicit TVirtualClock(TDateTime now = 36526.0 /* 2000-01-01 */, std::uint64_t ticks = 0);
  ~TVirtualClock() override;

  std::uint64_t Ticks64() override;
  TDateTime LocalNow() override;
  void Sleep(DWORD ms) override;

  void Advance(DWORD ms);
  void SetNow(TDateTime now);           // moves the wall clock only
  void SetTicks(std::uint64_t ticks);   // moves the tick count only (forwards or back)
  // Number of threads blocked in Sleep on this clock right now.
  int SleepingThreads();

private:
  struct Impl;
  Impl* impl_;
};

// The installed clock; the real clock when none was installed.
TClock& GetClock();
// Installs `clock` (nullptr restores the real clock) and returns the one installed before
// (nullptr when that was the real clock).
// The caller keeps ownership and must restore the previous clock before destroying its own.
TClock* SetClock(TClock* clock);

DWORD GetTickCount();
std::uint64_t GetTickCount64();
// The multimedia timer's millisecond count: the same clock as GetTickCount.
DWORD timeGetTime();
void Sleep(DWORD ms);
