// Threads as the class library offers them: TThread with Synchronize, critical sections and
// events, over POSIX threads.
//
// Starting: a C++ constructor cannot run code after the most derived constructor has
// finished, so a TThread never calls Execute from inside its constructor. A thread created
// with CreateSuspended = false starts when AfterConstruction() runs; NewThread<T>(...)
// constructs and calls it, which is the usual way to create a running thread. A thread
// created suspended starts with Start() or Resume().
//
// Synchronize(method) on a worker thread queues the method for the main thread, calls
// WakeMainThread so a message loop can wake up, and blocks until the main thread has run it in
// CheckSynchronize(); an exception raised by the method is raised again in the worker. On the
// main thread Synchronize runs the method at once.
#pragma once
#include <rtl/Clock.h>
#include <rtl/Object.h>
#include <rtl/Types.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TThread;
// A method to run on the main thread.
using TThreadMethod = std::function<void()>;
// The thread's end handler, called on the main thread with the thread as sender.
using TThreadNotifyEvent = std::function<void(TObject* sender)>;

// The main thread's id (the thread that loaded the run-time library).
extern DWORD MainThreadID;
// Called (on the worker thread) each time a method is queued for the main thread; a message
// loop sets it to post itself a wake-up. May be null.
extern void (*WakeMainThread)(TThread* sender);

DWORD GetCurrentThreadId();
// Runs the methods queued by Synchronize; called by the main thread's loop. Waits up to
// `timeout` ms for work when the queue is empty. Returns whether it ran anything. Raises
// EThread when called on another thread.
bool CheckSynchronize(DWORD timeout = 0);

class TThread : public TObject {
public:
  explicit TThread(bool createSuspended);
  // Stops a thread that is still running: Terminate, then wait for it. A derived class whose
  // Execute uses its own members must stop the thread in its own destructor (Terminate and
  // WaitFor), since those members are gone by the time this destructor runs.
  ~TThread() override;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  std::string ClassName() const override;

  // Starts a thread created with CreateSuspended = false (see the top of this file).
  void AfterConstruction();
  // Starts a thread created suspended, or one that suspended itself.
  void Start();
  void Resume() { Start(); }
  // Called on the thread itself, pauses it until Resume. Called from another thread, the
  // pause takes effect at the thread's next Synchronize or test of GetTerminated().
  void Suspend();
  bool GetSuspended() const;
  void SetSuspended(bool value);

  void Terminate();
  // Waits until Execute has returned and the end handler has run; returns ReturnValue. On the
  // main thread it keeps running Synchronize requests while it waits.
  DWORD WaitFor();

  bool GetFreeOnTerminate() const { return freeOnTerminate_; }
  void SetFreeOnTerminate(bool value) { freeOnTerminate_ = value; }
  TThreadPriority GetPriority() const { return priority_; }
  void SetPriority(TThreadPriority value);
  std::uintptr_t GetHandle() const;
  DWORD GetThreadID() const;
  bool GetTerminated() const;
  bool GetFinished() const;
  int GetReturnValue() const { return returnValue_; }
  // The exception that escaped Execute, or null.
  std::exception_ptr GetFatalException() const { return fatalException_; }

  TThreadNotifyEvent OnTerminate;

  // Runs `method` on the main thread on behalf of `thread` (which may be null).
  static void Synchronize(TThread* thread, const TThreadMethod& method);
  // The TThread object of the calling thread, or null.
  static TThread* CurrentThread();

protected:
  virtual void Execute() = 0;
  // Runs OnTerminate on the main thread; called after Execute.
  virtual void DoTerminate();
  void Synchronize(const TThreadMethod& method) { Synchronize(this, method); }
  // For Execute: true once Terminate was called.
  bool Terminated() const { return GetTerminated(); }
  void SetReturnValue(int value) { returnValue_ = value; }

private:
  struct Impl;
  friend struct Impl;
  void Run();
  void CheckPendingSuspend();

  Impl* impl_;
  bool freeOnTerminate_ = false;
  TThreadPriority priority_ = tpNormal;
  int returnValue_ = 0;
  std::exception_ptr fatalException_;
};

// Creates a thread and starts it (unless createSuspended is passed as true to its
// constructor by `args`): new T(args...), then AfterConstruction().
template <class T, class... Args>
T* NewThread(Args&&... args) {
  T* t = new T(std::forward<Args>(args)...);
  t->AfterConstruction();
  return t;
}

// A recursive lock, as the platform's critical sections are.
class TCriticalSection : public TObject {
public:
  TCriticalSection();
  ~TCriticalSection() override;
  void Acquire();
  void Release();
  bool TryEnter();
  void Enter() { Acquire(); }
  void Leave() { Release(); }

private:
  struct Impl;
  Impl* impl_;
};

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// An event object: manual-reset events stay signalled until ResetEvent; auto-reset events
// release one waiter and reset themselves. Events are local to the process; a name is kept
// only for information. (The class library calls this TEvent; here that name belongs to the
// class layer's method-pointer events, which every component uses.)
class TSyncEvent : public TObject {
public:
  explicit TSyncEvent(bool manualReset = true, bool initialState = false);
  TSyncEvent(void* eventAttributes, bool manualReset, bool initialState, const std::string& name);
  ~TSyncEvent() override;
  void SetEvent();
  void ResetEvent();
  // Waits up to `timeout` ms (INFINITE for no limit) of real time. wrAbandoned when the event
  // is destroyed while threads wait on it.
  TWaitResult WaitFor(DWORD timeout = INFINITE);

private:
  struct Impl;
  Impl* impl_;
};

// A manual-reset event that starts unsignalled.
class TSimpleEvent : public TSyncEvent {
public:
  TSimpleEvent() : TSyncEvent(true, false) {}
  ~TSimpleEvent() override;
};
