// The replaceable clock: the real one over CLOCK_MONOTONIC and the local wall clock, and the
// virtual one for tests.
#include <rtl/Clock.h>

#include <rtl/DateTime.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

// Answers the program's questions about time through one replaceable clock: the free functions at
// the end ask GetClock on each call, so a clock given to SetClock counts from the next call on.
// The real clock reads the system's, while the virtual one keeps a tick count and a date under a
// mutex and moves them only through calls. A thread asleep on the virtual clock waits on a
// condition variable until another thread moves the ticks to its deadline.
TClock::~TClock() = default;

std::uint64_t TRealClock::Ticks64() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Whole milliseconds, cut and not rounded: 12 s and 345678901 ns give 12345.
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

TDateTime TRealClock::LocalNow() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  const std::time_t t = ts.tv_sec;
  std::tm tm{};
  localtime_r(&t, &tm);
  const double date = EncodeDate(static_cast<Word>(tm.tm_year + 1900), static_cast<Word>(tm.tm_mon + 1),
                                 static_cast<Word>(tm.tm_mday));
  const int sec = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second stays on :59
  const double time = (tm.tm_hour * 3600000.0 + tm.tm_min * 60000.0 + sec * 1000.0 +
                       static_cast<double>(ts.tv_nsec / 1000000)) / MSecsPerDay;
  return date + time;
}

void TRealClock::Sleep(DWORD ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  if (ms == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct TVirtualClock::Impl {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t ticks;
  TDateTime now;
  // The constructing thread; its finite sleeps move the clock forward instead of blocking.
  std::thread::id owner = std::this_thread::get_id();
  int sleeping = 0;
};

TVirtualClock::TVirtualClock(TDateTime now, std::uint64_t ticks) : impl_(new Impl) {
  impl_->ticks = ticks;
  impl_->now = now;
}

TVirtualClock::~TVirtualClock() { delete impl_; }

std::uint64_t TVirtualClock::Ticks64() {
  std::lock_guard lock(impl_->mutex);
  return impl_->ticks;
}

TDateTime TVirtualClock::LocalNow() {
  std::lock_guard lock(impl_->mutex);
  return impl_->now;
}

void TVirtualClock::Advance(DWORD ms) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->ticks += ms;
    impl_->now += static_cast<double>(ms) / MSecsPerDay;
  }
  impl_->changed.notify_all();
}

void TVirtualClock::SetNow(TDateTime now) {
  std::lock_guard lock(impl_->mutex);
  impl_->now = now;
}

void TVirtualClock::SetTicks(std::uint64_t ticks) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->ticks = ticks;
  }
  impl_->changed.notify_all();
}

int TVirtualClock::SleepingThreads() {
  std::lock_guard lock(impl_->mutex);
  return impl_->sleeping;
}

void TVirtualClock::Sleep(DWORD ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  if (std::this_thread::get_id() == impl_->owner && ms != INFINITE) {
    // Advance locks the mutex itself, so this must come before the lock below is taken.
    Advance(ms);
    return;
  }
  std::unique_lock lock(impl_->mutex);
  // Absolute, so several small advances add up: a sleep of 100 at tick 500 ends once the ticks
  // reach 600.
  const std::uint64_t deadline = ms == INFINITE ? UINT64_MAX : impl_->ticks + ms;
  ++impl_->sleeping;
  impl_->changed.notify_all();
  impl_->changed.wait(lock, [&] { return impl_->ticks >= deadline; });
  --impl_->sleeping;
}

namespace {
TRealClock realClock;
std::atomic<TClock*> installed{nullptr};
}  // namespace

TClock& GetClock() {
  TClock* c = installed.load(std::memory_order_acquire);
  return c ? *c : realClock;
}

// Swaps the pointer alone; a null result means the real clock was in use.
TClock* SetClock(TClock* clock) {
  TClock* previous = installed.exchange(clock, std::memory_order_acq_rel);
  return previous;
}

// The low 32 bits, so the count wraps to 0 after 4294967296 ms, about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(GetClock().Ticks64()); }
std::uint64_t GetTickCount64() { return GetClock().Ticks64(); }
DWORD timeGetTime() { return static_cast<DWORD>(GetClock().Ticks64()); }
void Sleep(DWORD ms) { GetClock().Sleep(ms); }
