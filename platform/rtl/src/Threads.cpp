// TThread over std::thread, the queue of Synchronize calls that the main thread drains, and
// the critical section and event objects.
//
// One mutex (Sync().mutex) guards the queue and every thread's finished flag; Sync().cv wakes the
// main thread (work queued, a thread finished) and the workers (their call has run).
#include <rtl/Threads.h>

#include <rtl/Exceptions.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <vector>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

// Runs worker threads that can hand calls to the main thread, and supplies a recursive lock and an
// event. A new thread waits in Impl::Proc until Start, then Run calls Execute, the end handler and
// finally publishes the finished flag. Synchronize queues a request and blocks; CheckSynchronize,
// or WaitFor on the main thread, runs it and releases the caller. The main thread must therefore
// keep draining the queue, or workers stay blocked. Suspending and terminating are cooperative:
// the worker notices them at its own check points.
DWORD GetCurrentThreadId() {
  static thread_local DWORD id = static_cast<DWORD>(gettid());
  return id;
}

// Set during static initialization, so the thread that runs the initializers counts as the main
// one.
DWORD MainThreadID = GetCurrentThreadId();
void (*WakeMainThread)(TThread* sender) = nullptr;

namespace {

// Lives on the stack of the thread blocked in Synchronize. The queue holds bare pointers, which
// stay valid only until that thread sees done.
struct SyncRequest {
  const TThreadMethod* method;
  bool done = false;
  std::exception_ptr error;
};

// Never destroyed: a detached thread (the named-post delivery) may still wait in Synchronize
// while exit() runs the static destructors, and destroying a condition variable that a thread
// waits on blocks the exit for ever.
struct SyncState {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<SyncRequest*> queue;
};
SyncState& Sync() {
  static auto* state = new SyncState();
  return *state;
}
thread_local TThread* currentThread = nullptr;

bool OnMainThread() { return GetCurrentThreadId() == MainThreadID; }

// Indexed by the enum value, which must lie in 0 to 6; a higher nice value means less processor
// time, and index 3 is the normal 0.
int NiceOf(TThreadPriority p) {
  static const int nice[] = {19, 10, 5, 0, -5, -10, -15};
  return nice[p];
}

}  // namespace

bool CheckSynchronize(DWORD timeout) {
  if (!OnMainThread())
    throw EThread("CheckSynchronize called from thread " + std::to_string(GetCurrentThreadId()) +
                  ", which is NOT the main thread");
  // A vector allocates nothing while empty, so a loop polling an empty queue stays cheap.
  std::vector<SyncRequest*> work;
  {
    std::unique_lock lock(Sync().mutex);
    if (Sync().queue.empty() && timeout != 0) {
      auto ready = [] { return !Sync().queue.empty(); };
      if (timeout == INFINITE)
        Sync().cv.wait(lock, ready);
      else
        Sync().cv.wait_for(lock, std::chrono::milliseconds(timeout), ready);
    }
    if (!Sync().queue.empty()) {
      work.assign(Sync().queue.begin(), Sync().queue.end());
      // The batch is taken out and run without the lock, so the calls may queue or wait for other
      // work. Requests that arrive meanwhile stay for the next round.
      Sync().queue.clear();
    }
  }
  for (SyncRequest* r : work) {
    try {
      (*r->method)();
    } catch (...) {
      r->error = std::current_exception();
    }
    {
      std::lock_guard lock(Sync().mutex);
      // Must come after the error is stored, and r must not be touched afterwards: the waiting
      // thread may wake at once and its request is gone.
      r->done = true;
    }
  }
  if (!work.empty()) Sync().cv.notify_all();
  return !work.empty();
}

// The thread's state, allocated apart from TThread. Proc receives its address directly, because
// the new thread may start before the constructor has finished.
struct TThread::Impl {
  std::thread thread;
  std::mutex mutex;  // guards the fields below except `finished`
  std::condition_variable cv;
  DWORD tid = 0;
  bool createSuspended = false;
  bool started = false;
  bool aborted = false;
  bool suspended = false;
  bool suspendRequested = false;
  std::atomic<bool> terminated{false};
  bool finished = false;  // guarded by Sync().mutex

  static void Proc(TThread* self, Impl* impl) {
    {
      std::unique_lock lock(impl->mutex);
      impl->tid = GetCurrentThreadId();
      impl->cv.notify_all();
      // Holding the thread here until Start keeps Execute from running while a derived constructor
      // is still at work. An aborted thread leaves without touching self.
      impl->cv.wait(lock, [impl] { return impl->started || impl->aborted; });
      if (impl->aborted) return;
    }
    // Nothing may follow this call: with free-on-terminate set, Run has already deleted both self
    // and impl.
    self->Run();
  }
};

TThread::TThread(bool createSuspended) : impl_(new Impl) {
  impl_->createSuspended = createSuspended;
  try {
    impl_->thread = std::thread(&Impl::Proc, this, impl_);
  } catch (const std::system_error& e) {
    // The destructor does not run for an object whose constructor throws, so the memory is
    // released here.
    delete impl_;
    throw EThread(std::string("Thread creation error: ") + e.what());
  }
  std::unique_lock lock(impl_->mutex);
  // Once the id is published, GetThreadID and SetPriority can read it without the lock.
  impl_->cv.wait(lock, [this] { return impl_->tid != 0; });
}

// Three cases: a thread deleting itself detaches, one that never started is told to abort, and a
// started one is asked to terminate and waited for.
TThread::~TThread() {
  if (impl_->thread.joinable()) {
    if (std::this_thread::get_id() == impl_->thread.get_id()) {
      impl_->thread.detach();  // a thread that frees itself on termination
    } else {
      bool started;
      {
        std::lock_guard lock(impl_->mutex);
        started = impl_->started;
        if (!started) impl_->aborted = true;
      }
      if (started) {
        Terminate();
        Start();  // a suspended thread must run on to see the request
        // On the main thread a plain join could deadlock, as the worker may be waiting for its
        // Synchronize call to be served; WaitFor serves it first.
        WaitFor();
      } else {
        impl_->cv.notify_all();
      }
      impl_->thread.join();
    }
  }
  delete impl_;
}

std::string TThread::ClassName() const { return "TThread"; }

void TThread::AfterConstruction() {
  if (!impl_->createSuspended) Start();
}

// Both the first start and the resume from a suspension; it also withdraws a suspension that was
// requested but not yet taken.
void TThread::Start() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->started = true;
    impl_->suspended = false;
    impl_->suspendRequested = false;
  }
  impl_->cv.notify_all();
}

// A thread suspending itself stops at once, until Start. For another thread this leaves only a
// request, taken up in GetTerminated or Synchronize; before the first start there is nothing to
// do.
void TThread::Suspend() {
  if (currentThread == this) {
    std::unique_lock lock(impl_->mutex);
    impl_->suspended = true;
    impl_->cv.wait(lock, [this] { return !impl_->suspended; });
    return;
  }
  std::lock_guard lock(impl_->mutex);
  if (impl_->started) impl_->suspendRequested = true;
}

void TThread::CheckPendingSuspend() {
  if (currentThread != this) return;
  std::unique_lock lock(impl_->mutex);
  if (!impl_->suspendRequested) return;
  impl_->suspendRequested = false;
  impl_->suspended = true;
  impl_->cv.wait(lock, [this] { return !impl_->suspended; });
}

bool TThread::GetSuspended() const {
  std::lock_guard lock(impl_->mutex);
  // A request that the thread has not reached yet already counts as suspended.
  return !impl_->started || impl_->suspended || impl_->suspendRequested;
}

void TThread::SetSuspended(bool value) {
  if (value)
    Suspend();
  else
    Start();
}

// Only sets a flag; Execute has to poll GetTerminated and return by itself. Set before the start,
// it makes Run skip Execute but not the end handler.
void TThread::Terminate() { impl_->terminated = true; }

// Also a check point: the calling worker may pause here until Start.
bool TThread::GetTerminated() const {
  const_cast<TThread*>(this)->CheckPendingSuspend();
  return impl_->terminated;
}

bool TThread::GetFinished() const {
  std::lock_guard lock(Sync().mutex);
  return impl_->finished;
}

DWORD TThread::WaitFor() {
  if (currentThread == this) throw EThread("A thread cannot wait for itself");
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->started) {
      if (impl_->createSuspended) throw EThread("Cannot wait for a thread that was never started");
      impl_->started = true;  // created running but never given AfterConstruction
      impl_->cv.notify_all();
    }
  }
  if (OnMainThread()) {
    // Keep serving Synchronize (the end handler runs through it) while waiting.
    for (;;) {
      CheckSynchronize();
      std::unique_lock lock(Sync().mutex);
      if (impl_->finished) break;
      // Wakes for new requests too, and the loop goes back to serve them; otherwise the worker
      // that queued one could never finish.
      Sync().cv.wait(lock, [this] { return impl_->finished || !Sync().queue.empty(); });
      if (impl_->finished && Sync().queue.empty()) break;
    }
  } else {
    std::unique_lock lock(Sync().mutex);
    Sync().cv.wait(lock, [this] { return impl_->finished; });
  }
  return static_cast<DWORD>(returnValue_);
}

void TThread::SetPriority(TThreadPriority value) {
  priority_ = value;
  // Lowering a thread's priority always works; raising it needs privileges, and without them
  // the thread keeps its priority (the value is still reported).
  setpriority(PRIO_PROCESS, static_cast<id_t>(impl_->tid), NiceOf(value));
}

std::uintptr_t TThread::GetHandle() const {
  return static_cast<std::uintptr_t>(const_cast<std::thread&>(impl_->thread).native_handle());
}

DWORD TThread::GetThreadID() const { return impl_->tid; }

TThread* TThread::CurrentThread() { return currentThread; }

void TThread::DoTerminate() {
  // Blocks the ending thread until the main thread has run the handler, so finished is not set
  // before that.
  if (OnTerminate) Synchronize([this] { OnTerminate(this); });
}

void TThread::Run() {
  currentThread = this;
  if (!impl_->terminated) {
    try {
      Execute();
    } catch (...) {
      fatalException_ = std::current_exception();
    }
  }
  // Read ahead of the end handler, so a change made to the flag there has no effect.
  const bool freeIt = freeOnTerminate_;
  try {
    DoTerminate();
  } catch (...) {
    // The first exception wins: one from the handler is kept only if Execute raised none.
    if (!fatalException_) fatalException_ = std::current_exception();
  }
  {
    std::lock_guard lock(Sync().mutex);
    // Set under the mutex that waiters hold while testing it, so the wake-up below cannot slip
    // between their test and their wait.
    impl_->finished = true;
  }
  Sync().cv.notify_all();
  currentThread = nullptr;
  if (freeIt) delete this;
}

// Runs the method on the main thread and returns when it is done; an exception from it is raised
// again here, in the caller. On the main thread itself it is called directly, without queuing.
void TThread::Synchronize(TThread* thread, const TThreadMethod& method) {
  if (OnMainThread()) {
    method();
    return;
  }
  if (thread) thread->CheckPendingSuspend();
  // Keeps only the address of the method, which is enough because this call does not return before
  // the request is done.
  SyncRequest request{&method, false, nullptr};
  {
    std::lock_guard lock(Sync().mutex);
    Sync().queue.push_back(&request);
  }
  Sync().cv.notify_all();
  if (WakeMainThread) WakeMainThread(thread);
  {
    std::unique_lock lock(Sync().mutex);
    Sync().cv.wait(lock, [&request] { return request.done; });
  }
  if (request.error) std::rethrow_exception(request.error);
}

// --- TCriticalSection ----------------------------------------------------------------------

struct TCriticalSection::Impl {
  // Recursive, so the owning thread may enter again; each Acquire needs its own Release.
  std::recursive_mutex mutex;
};

TCriticalSection::TCriticalSection() : impl_(new Impl) {}
TCriticalSection::~TCriticalSection() { delete impl_; }
void TCriticalSection::Acquire() { impl_->mutex.lock(); }
void TCriticalSection::Release() { impl_->mutex.unlock(); }
bool TCriticalSection::TryEnter() { return impl_->mutex.try_lock(); }

// --- TSyncEvent --------------------------------------------------------------------------------

struct TSyncEvent::Impl {
  std::mutex mutex;
  std::condition_variable cv;
  bool manualReset;
  bool signaled;
  bool destroyed = false;
  int waiters = 0;
};

TSyncEvent::TSyncEvent(bool manualReset, bool initialState) : impl_(new Impl) {
  impl_->manualReset = manualReset;
  impl_->signaled = initialState;
}

// The first and last arguments are ignored: two events given the same name remain separate
// objects.
TSyncEvent::TSyncEvent(void*, bool manualReset, bool initialState, const std::string&) : TSyncEvent(manualReset, initialState) {}

TSyncEvent::~TSyncEvent() {
  {
    std::unique_lock lock(impl_->mutex);
    impl_->destroyed = true;
    impl_->cv.notify_all();
    // Waiters still use the mutex and the condition variable, so the state is deleted only after
    // the last one has counted itself out.
    impl_->cv.wait(lock, [this] { return impl_->waiters == 0; });
  }
  delete impl_;
}

void TSyncEvent::SetEvent() {
  {
    std::lock_guard lock(impl_->mutex);
    // The signal is a flag, not a count: it stays set for a later WaitFor, and two calls before a
    // wait release only one waiter with auto-reset.
    impl_->signaled = true;
  }
  // Every waiter re-checks; with auto-reset only the first one takes the signal.
  impl_->cv.notify_all();
}

void TSyncEvent::ResetEvent() {
  std::lock_guard lock(impl_->mutex);
  impl_->signaled = false;
}

// A timeout of 0 just tests the signal. Destruction outranks a signal, giving wrAbandoned, and
// only a wrSignaled result consumes an auto-reset signal.
TWaitResult TSyncEvent::WaitFor(DWORD timeout) {
  std::unique_lock lock(impl_->mutex);
  if (impl_->destroyed) return wrAbandoned;
  ++impl_->waiters;
  auto ready = [this] { return impl_->signaled || impl_->destroyed; };
  bool ok = true;
  if (timeout == INFINITE)
    impl_->cv.wait(lock, ready);
  else
    ok = impl_->cv.wait_for(lock, std::chrono::milliseconds(timeout), ready);
  TWaitResult result;
  if (impl_->destroyed)
    result = wrAbandoned;
  else if (!ok)
    result = wrTimeout;
  else {
    result = wrSignaled;
    if (!impl_->manualReset) impl_->signaled = false;
  }
  // The last waiter to leave wakes the destructor, which is waiting for this count to reach zero.
  if (--impl_->waiters == 0 && impl_->destroyed) impl_->cv.notify_all();
  return result;
}

TSimpleEvent::~TSimpleEvent() = default;
