// The replaceable message-processing call and the register of long runs.
#include <rtl/MessagePump.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

std::atomic<TProcessMessagesProc> processProc{nullptr};

// Runs and their deferred actions belong to the user-interface thread; nothing here is
// called from others.
std::vector<TLongRun*>& Runs() {
  static std::vector<TLongRun*> runs;
  return runs;
}

std::vector<std::function<void()>>& Deferred() {
  static std::vector<std::function<void()>> actions;
  return actions;
}

}  // namespace

TProcessMessagesProc SetProcessMessagesProc(TProcessMessagesProc proc) { return processProc.exchange(proc); }

TProcessMessagesProc GetProcessMessagesProc() { return processProc.load(); }

void ProcessPendingMessages() {
  if (TProcessMessagesProc proc = processProc.load()) proc();
}

TLongRun::TLongRun(TObject* object, std::function<void()> end) : object_(object), end_(std::move(end)) {
  if (object_ && IsRunning(object_)) return;
  started_ = true;
  Runs().push_back(this);
}

TLongRun::~TLongRun() {
  if (!started_) return;
  auto& runs = Runs();
  runs.erase(std::remove(runs.begin(), runs.end(), this), runs.end());
  if (!runs.empty()) return;
  // The last run has ended: what waited for it runs now; actions it adds wait for nothing.
  std::vector<std::function<void()>> actions;
  actions.swap(Deferred());
  for (auto& action : actions) action();
}

bool IsRunning(const TObject* object) {
  const auto& runs = Runs();
  return std::any_of(runs.begin(), runs.end(), [&](const TLongRun* r) { return r->Object() == object; });
}

bool AnyRunActive() { return !Runs().empty(); }

bool EndRuns(const std::function<bool(TObject*)>& which) {
  bool any = false;
  // A copy: an end function may start or end nothing, but it must not see a changing list.
  std::vector<TLongRun*> runs = Runs();
  for (TLongRun* r : runs) {
    if (!which(r->object_)) continue;
    any = true;
    if (r->endRequested_) continue;
    r->endRequested_ = true;
    if (r->end_) r->end_();
  }
  return any;
}

void AfterRuns(std::function<void()> action) {
  if (!action) return;
  if (Runs().empty()) action();
  else Deferred().push_back(std::move(action));
}
