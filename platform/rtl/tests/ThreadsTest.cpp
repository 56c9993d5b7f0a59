// TThread, Synchronize with the main thread draining, critical sections and events.
#include <rtl/Exceptions.h>
#include <rtl/Threads.h>

#include <gtest/gtest.h>
#include <testing/WaitUntil.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Runs a function as the thread's Execute.
class TFuncThread : public TThread {
public:
  // Passing false for suspended does not start the thread by itself: it starts in
  // AfterConstruction, so the tests create running threads through NewThread.
  TFuncThread(bool suspended, std::function<void(TFuncThread&)> body) : TThread(suspended), body_(std::move(body)) {}
  ~TFuncThread() override {
    // Execute uses body_: stop before it is destroyed.
    if (!GetFinished() && !GetSuspended()) {
      // Terminate comes before WaitFor, since a body that loops until Terminated would otherwise
      // never return.
      Terminate();
      WaitFor();
    }
    if (destroyed) *destroyed = true;
  }
  using TThread::SetReturnValue;
  using TThread::Synchronize;
  using TThread::Terminated;
  // Optional flag owned by the test, set in the destructor so that a thread which frees itself can
  // be observed. It must outlive the thread object.
  std::atomic<bool>* destroyed = nullptr;

protected:
  // The body receives the thread itself, so it can call the members made public above.
  void Execute() override { body_(*this); }

private:
  std::function<void(TFuncThread&)> body_;
};

// Serves Synchronize until `done` holds; bounded so a fault fails instead of hanging.
template <class Pred>
bool DrainUntil(Pred done) {
  for (int i = 0; i < 20000 && !done(); ++i) CheckSynchronize(5);
  // Asked once more after the loop, so a condition met in the last round still counts.
  return done();
}

TEST(ThreadsTest, SynchronizeFromManyThreadsRunsEverythingOnTheMainThread) {
  static std::atomic<int> wakes;
  // A static keeps its value when the test is repeated in one process, so it is reset here.
  wakes = 0;
  WakeMainThread = [](TThread*) { ++wakes; };
  int counter = 0;  // touched only on the main thread
  bool allOnMain = true;
  std::vector<TFuncThread*> threads;
  for (int t = 0; t < 8; ++t) {
    threads.push_back(NewThread<TFuncThread>(false, [&](TFuncThread& self) {
      for (int i = 0; i < 100; ++i) {
        self.Synchronize([&] {
          ++counter;
          // A plain bool and int are enough because the calls run one after another on the main
          // thread.
          if (GetCurrentThreadId() != MainThreadID) allOnMain = false;
        });
      }
    }));
  }
  // The workers block in Synchronize until this thread serves them, so it has to keep draining
  // while they run.
  EXPECT_TRUE(DrainUntil([&] {
    for (TFuncThread* t : threads)
      if (!t->GetFinished()) return false;
    return true;
  }));
  for (TFuncThread* t : threads) delete t;
  // Cleared so that later tests do not go on counting wakes.
  WakeMainThread = nullptr;
  EXPECT_EQ(counter, 800);
  EXPECT_TRUE(allOnMain);
  // One wake for each call: 8 threads times 100 calls.
  EXPECT_EQ(wakes.load(), 800);
  EXPECT_FALSE(CheckSynchronize());
}

TEST(ThreadsTest, SynchronizeRaisesTheMethodsExceptionInTheWorker) {
  std::string caught;
  TFuncThread* t = NewThread<TFuncThread>(false, [&](TFuncThread& self) {
    try {
      // Thrown on the main thread, yet it must arrive in the worker with its type intact, so that
      // the handler below catches it.
      self.Synchronize([] { throw EConvertError("bad value"); });
    } catch (const EConvertError& e) {
      caught = e.what();
    }
  });
  t->WaitFor();  // serves the call while waiting
  delete t;
  EXPECT_EQ(caught, "bad value");
}

TEST(ThreadsTest, SynchronizeOnTheMainThreadRunsDirectly) {
  bool ran = false;
  // No thread object is needed here. Queuing the call would leave the main thread waiting for
  // itself.
  TThread::Synchronize(nullptr, [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(CheckSynchronize());
}

TEST(ThreadsTest, CheckSynchronizeBelongsToTheMainThread) {
  bool raised = false;
  std::thread other([&] {
    try {
      CheckSynchronize();
    } catch (const EThread&) {
      // A plain bool is enough, since it is read only after join.
      raised = true;
    }
  });
  other.join();
  EXPECT_TRUE(raised);
}

TEST(ThreadsTest, TerminateAndWaitForReturnValue) {
  std::atomic<int> loops{0};
  TFuncThread* t = NewThread<TFuncThread>(false, [&](TFuncThread& self) {
    while (!self.Terminated()) {
      ++loops;
      std::this_thread::yield();
    }
    self.SetReturnValue(42);
  });
  while (loops.load() < 10) std::this_thread::yield();
  // Ten loops have been counted, so the body is known to be running and cannot end before
  // Terminate.
  EXPECT_FALSE(t->GetFinished());
  t->Terminate();
  EXPECT_EQ(t->WaitFor(), 42u);
  EXPECT_TRUE(t->GetFinished());
  EXPECT_EQ(t->GetReturnValue(), 42);
  EXPECT_EQ(t->GetFatalException(), nullptr);
  delete t;
}

TEST(ThreadsTest, CreatedSuspendedRunsOnlyAfterStart) {
  std::atomic<bool> ran{false};
  std::atomic<DWORD> id{0};
  TFuncThread* t = NewThread<TFuncThread>(true, [&](TFuncThread&) {
    id = GetCurrentThreadId();
    ran = true;
  });
  EXPECT_TRUE(t->GetSuspended());
  // The id and handle exist before the body has run.
  EXPECT_NE(t->GetThreadID(), 0u);
  EXPECT_NE(t->GetThreadID(), MainThreadID);
  EXPECT_NE(t->GetHandle(), 0u);
  std::this_thread::yield();
  EXPECT_FALSE(ran.load());
  t->SetPriority(tpLower);
  EXPECT_EQ(t->GetPriority(), tpLower);
  t->Resume();
  t->WaitFor();
  EXPECT_TRUE(ran.load());
  EXPECT_EQ(id.load(), t->GetThreadID());
  delete t;
}

TEST(ThreadsTest, DestroyingAThreadThatNeverStartedDoesNotRunIt) {
  std::atomic<bool> ran{false};
  auto* t = new TFuncThread(true, [&](TFuncThread&) { ran = true; });
  delete t;
  // Not created suspended, but made with plain new, so it has not been started either.
  auto* u = new TFuncThread(false, [&](TFuncThread&) { ran = true; });  // no AfterConstruction
  delete u;
  EXPECT_FALSE(ran.load());
  auto* w = new TFuncThread(true, [&](TFuncThread&) {});
  // Waiting for a thread that was never started could not end, so it raises instead.
  EXPECT_THROW(w->WaitFor(), EThread);
  delete w;
  // A thread that paused itself is resumed by its destruction and ends.
  std::atomic<bool> paused{false}, ended{false};
  auto* s = NewThread<TFuncThread>(false, [&](TFuncThread& self) {
    paused = true;
    self.Suspend();
    ended = self.Terminated();
  });
  while (!paused.load() || !s->GetSuspended()) std::this_thread::yield();
  delete s;
  EXPECT_TRUE(ended.load());
}

TEST(ThreadsTest, FreeOnTerminateRunsOnTerminateOnTheMainThreadThenFrees) {
  std::atomic<bool> destroyed{false};
  bool terminatedOnMain = false;
  TObject* sender = nullptr;
  auto* t = new TFuncThread(true, [](TFuncThread&) {});
  t->destroyed = &destroyed;
  t->SetFreeOnTerminate(true);
  // Set before Start, because the thread may free itself at any moment afterwards.
  t->OnTerminate = [&](TObject* s) {
    sender = s;
    terminatedOnMain = GetCurrentThreadId() == MainThreadID;
  };
  // The address is kept as a TObject pointer before Start; t must not be used once the thread can
  // free itself.
  TObject* expected = t;
  t->Start();
  // OnTerminate is run by the main thread, so draining is what lets the thread finish and be
  // freed.
  EXPECT_TRUE(DrainUntil([&] { return destroyed.load(); }));
  EXPECT_EQ(sender, expected);
  EXPECT_TRUE(terminatedOnMain);
}

TEST(ThreadsTest, AnExceptionEscapingExecuteIsKept) {
  TFuncThread* t = NewThread<TFuncThread>(false, [](TFuncThread&) { throw EInOutError("disk full", 101); });
  t->WaitFor();
  // Stops the test here on null, because rethrowing a null exception pointer is undefined.
  ASSERT_NE(t->GetFatalException(), nullptr);
  try {
    std::rethrow_exception(t->GetFatalException());
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 101);
  }
  delete t;
}

TEST(ThreadsTest, SuspendFromOutsideTakesEffectAtTheNextCheck) {
  std::atomic<int> loops{0};
  TFuncThread* t = NewThread<TFuncThread>(false, [&](TFuncThread& self) {
    while (!self.Terminated()) ++loops;
  });
  while (loops.load() == 0) std::this_thread::yield();
  t->Suspend();
  // True as soon as the request is made, though the body may still be looping until its next call
  // of Terminated.
  EXPECT_TRUE(t->GetSuspended());
  // Once paused, the loop count stops moving.
  int before = -1;
  // Two equal samples in a row count as paused. Starting at -1 keeps the first sample from
  // matching.
  testing_support::WaitUntil(
      [&] {
        int now = loops.load();
        bool still = now == before;
        before = now;
        return still;
      },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
  EXPECT_EQ(before, loops.load());
  // Terminate is set before Resume, so the loop ends at its first check after waking.
  t->Terminate();
  t->Resume();
  t->WaitFor();
  delete t;
}

TEST(ThreadsTest, CriticalSectionIsRecursiveAndExcludes) {
  TCriticalSection cs;
  cs.Enter();
  cs.Acquire();  // recursive
  // Releases one of two levels; the section stays held until the Leave below.
  cs.Release();
  long counter = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        cs.Enter();
        ++counter;
        cs.Leave();
      }
    });
  }
  std::this_thread::yield();
  EXPECT_EQ(counter, 0);  // still held by this thread
  cs.Leave();
  for (auto& w : workers) w.join();
  // 4 threads times 10000 steps; overlapping increments of the plain long could lose some.
  EXPECT_EQ(counter, 40000);
  EXPECT_TRUE(cs.TryEnter());
  cs.Leave();
}

TEST(ThreadsTest, EventsSignalTimeOutAndReset) {
  TSimpleEvent manual;
  EXPECT_EQ(manual.WaitFor(0), wrTimeout);
  manual.SetEvent();
  EXPECT_EQ(manual.WaitFor(0), wrSignaled);
  EXPECT_EQ(manual.WaitFor(0), wrSignaled);  // stays signalled
  manual.ResetEvent();
  EXPECT_EQ(manual.WaitFor(1), wrTimeout);

  // Created auto-reset and already signalled, so the first wait succeeds and uses up the signal.
  TSyncEvent autoReset(false, true);
  EXPECT_EQ(autoReset.WaitFor(0), wrSignaled);
  EXPECT_EQ(autoReset.WaitFor(0), wrTimeout);  // reset by the first wait

  TSyncEvent go(nullptr, true, false, "go");
  std::atomic<TWaitResult> result{wrError};
  std::thread waiter([&] { result = go.WaitFor(INFINITE); });
  // The waiter may not be waiting yet. The event is manual-reset and stays signalled, so either
  // order works.
  go.SetEvent();
  waiter.join();
  EXPECT_EQ(result.load(), wrSignaled);
}

}  // namespace
