// Waiting in a test for a state that comes from elsewhere (another thread, another process,
// a datagram): the test polls until the state holds, with a deadline that only a fault
// reaches, so that it holds on a machine as busy as it gets. Time is never what a test
// checks; benchmarks measure it.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// Long enough for any busy machine, short enough that a hang still ends the test.
inline constexpr std::chrono::milliseconds kFaultDeadline{60000};

// Tests done() until it holds, calling step() in between (by default a 10 ms sleep; a test
// that must run the main thread's queued calls or its message loop passes that). True once
// done() holds; false when the deadline passed first (the test then says what it waited for
// and what it saw).
inline bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step = {},
                      std::chrono::milliseconds deadline = kFaultDeadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return done();
    if (step) step();
    else std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace testing_support
