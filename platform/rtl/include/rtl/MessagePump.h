// Long runs on the user-interface thread (a backup, a file scan, printing pages) let the
// application process its pending messages between their steps, so that a Cancel or Stop
// button, repainting and closing a form act while the run goes on.
//
// ProcessPendingMessages is the one call they make. The control library's Application
// installs its ProcessMessages here when it is created; until then (and in programs without
// it) the call does nothing.
//
// A run marks itself with a TLongRun for as long as it goes on:
//
//   Byte TZorbeck::RunBackup() {
//     TLongRun guard(this, [this] { CancelRun(); });
//     if (!guard.Started()) return zrCancelled;   // this object runs already: refused
//     ...  ProcessPendingMessages(); ...
//   }
//
// so that a second run of the same object, started by a handler while the first one lets
// messages run, is refused; and so that a form closed during a run can end the runs of its
// components (EndRuns) and free itself only after the last run has returned (AfterRuns).
#pragma once
#include <functional>

class TObject;

using TProcessMessagesProc = void (*)();

// Installs the call that processes the pending messages of the calling thread; returns the
// one it replaces. Null makes ProcessPendingMessages do nothing.
TProcessMessagesProc SetProcessMessagesProc(TProcessMessagesProc proc);
TProcessMessagesProc GetProcessMessagesProc();
// Lets the application process its pending messages (nothing when no call is installed).
void ProcessPendingMessages();

// One run of an object, from construction to destruction. A second run of the same object
// while the first goes on is not started: Started() is false and the run must do nothing.
// `end` asks the run to stop at its next step (it sets the run's own cancel flag); it is
// called by EndRuns, never after the guard is gone.
class TLongRun {
public:
  TLongRun(TObject* object, std::function<void()> end);
  ~TLongRun();
  TLongRun(const TLongRun&) = delete;
  TLongRun& operator=(const TLongRun&) = delete;

  bool Started() const { return started_; }
  TObject* Object() const { return object_; }
  // True once EndRuns has asked this run to end.
  bool EndRequested() const { return endRequested_; }

private:
  friend bool EndRuns(const std::function<bool(TObject*)>& which);
  TObject* object_;
  std::function<void()> end_;
  bool started_ = false;
  bool endRequested_ = false;
};

// Whether the object has a run going on.
bool IsRunning(const TObject* object);
// Whether any run goes on.
bool AnyRunActive();
// Asks every run whose object `which` accepts to end; returns true when there was one.
bool EndRuns(const std::function<bool(TObject*)>& which);
// Calls action once no run goes on any more: at once when none does, otherwise right after
// the last running one has ended (in the order the actions were given).
void AfterRuns(std::function<void()> action);
