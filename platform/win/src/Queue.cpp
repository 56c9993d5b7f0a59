// Messages: thread queues, SendMessage (also across threads), PostMessage, the message loop
// calls (PeekMessage, GetMessage, WaitMessage, TranslateMessage, DispatchMessage), timers,
// hooks and registered message numbers.
//
// A thread's queue holds messages sent from other threads, posted messages and input; paint
// and timer messages are made when asked for. The common path (post, peek, dispatch) does not
// allocate beyond the queues' own storage.
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include <rtl/Clock.h>
#include <rtl/Handles.h>
#include <rtl/Threads.h>

#include "Internal.h"

namespace win {
namespace {

// A message on its way to another thread. Sender and receiver share it, so it outlives whichever
// of them lets go first. The receiver writes result and done under the sender's mutex, which is
// also the one the sender holds when it reads done.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;
  bool noWait = false;
  // Null when nobody waits for the answer, as SendNotifyMessage leaves it; the receiver then skips
  // answering.
  struct ThreadQueue* sender = nullptr;
};

// The window and id together identify a timer. The due time is in GetTickCount64 milliseconds.
struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  std::uint64_t due = 0;
};

// Fires once: RunDueInternalTimers removes it before calling fn. There is at most one per key and
// thread, because SetInternalTimer removes the old one first.
struct InternalTimer {
  int key = 0;
  std::uint64_t due = 0;
  InternalTimerFn fn = nullptr;
  void* data = nullptr;
};

}  // namespace

// The object's address serves as the HHOOK. Unhooking sets removed, and PurgeHooks frees the
// object later, when no hook procedure is running on the thread.
struct HookObject {
  int type = 0;
  HOOKPROC proc = nullptr;
  DWORD thread = 0;
  bool removed = false;
};

namespace {

// A queue of messages that keeps its storage: taking from the front only moves an index, so
// posting and taking messages in a steady flow allocates nothing.
class MsgQueue {
public:
  using iterator = std::vector<MSG>::iterator;
  // Items before head_ were taken already and are only waiting for their storage to be reused.
  // Code outside the class must therefore start here, not at the vector's beginning.
  iterator begin() { return items_.begin() + std::ptrdiff_t(head_); }
  iterator end() { return items_.end(); }
  bool empty() const { return head_ == items_.size(); }
  void clear() {
    items_.clear();
    head_ = 0;
  }
  // A queue that never runs empty would otherwise grow without end. With 40 items taken out of 70,
  // 80 is more than 70, so the remaining 30 move to the front; the limit of 32 spares short queues
  // the copying. Iterators do not survive this call.
  void push_back(const MSG& m) {
    if (head_ == items_.size()) clear();
    else if (head_ > 32 && head_ * 2 > items_.size()) Compact();
    items_.push_back(m);
  }
  // Reuses the slot of the message taken last, when there is one, so nothing has to be shifted.
  void push_front(const MSG& m) {
    if (head_ > 0) items_[--head_] = m;
    else items_.insert(items_.begin(), m);
  }
  MSG& back() { return items_.back(); }
  void pop_back() { items_.pop_back(); }
  // Removing the front message moves the index; one from the middle, which a filter can pick,
  // shifts the later items. In both cases the result points at the item after the removed one.
  iterator erase(iterator it) {
    if (it == begin()) {
      ++head_;
      if (head_ == items_.size()) clear();
      return begin();
    }
    return items_.erase(it);
  }
  // The position is noted first because clear may shrink the vector. With head_ at 3 and 5 items,
  // dropping the last two leaves 3, the queue counts as empty and is cleared, and the position 3
  // is cut back to 0.
  iterator erase(iterator first, iterator last) {
    std::size_t at = std::size_t(first - items_.begin());
    items_.erase(first, last);
    if (head_ == items_.size()) clear();
    return items_.begin() + std::ptrdiff_t(std::min(at, items_.size()));
  }

private:
  void Compact() {
    items_.erase(items_.begin(), items_.begin() + std::ptrdiff_t(head_));
    head_ = 0;
  }
  std::vector<MSG> items_;
  std::size_t head_ = 0;
};

// The mutex guards the three queues and the quit fields. Other threads reach a queue through
// QueueOf, and nothing here deletes one, so a pointer to it stays valid even after its thread has
// ended.
struct ThreadQueue {
  DWORD thread = 0;
  std::mutex mutex;
  // Signalled for new work and also when a message this thread sent has been answered, so each
  // waiter checks its own condition.
  std::condition_variable cv;
  MsgQueue posted;
  MsgQueue input;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quitCode = 0;
  // Set (under the mutex) whenever something is queued above, cleared by AnyQueuedWork when it
  // finds all of it empty: the loop's "anything to do?" reads it without taking the mutex.
  std::atomic<bool> workMayBeQueued{false};
  // Used by the owning thread only.
  std::vector<Timer> timers;
  std::vector<InternalTimer> internalTimers;
  std::vector<std::unique_ptr<HookObject>> hooks;  // newest first
  // The number of hook procedures now running, nested ones included. While it is not 0 the hook
  // list must not lose entries.
  int hookDepth = 0;
  // Counts the nested handlers of messages that other threads sent; InSendMessage reports whether
  // it is above 0.
  int inSendFromOther = 0;
  DWORD messageTime = 0;
  POINT messagePos{};
  UINT_PTR nextTimerId = 0x7FFF0000;
};

// The mutex is created on first use and not destroyed, so it still works while static objects are
// torn down at exit. The table below is kept the same way.
std::mutex& QueuesMutex() {
  static std::mutex* m = new std::mutex();
  return *m;
}

std::map<DWORD, ThreadQueue*>& Queues() {
  static auto* q = new std::map<DWORD, ThreadQueue*>();
  return *q;
}

// Whoever asks first creates the queue, so a message can be posted to a thread that has not yet
// looked at its own.
ThreadQueue* QueueOf(DWORD thread) {
  std::lock_guard<std::mutex> lock(QueuesMutex());
  ThreadQueue*& q = Queues()[thread];
  if (!q) {
    q = new ThreadQueue();
    q->thread = thread;
  }
  return q;
}

// The pointer is cached per thread, so the table's mutex is taken on the first call and not again.
ThreadQueue* MyQueue() {
  thread_local ThreadQueue* mine = nullptr;
  if (!mine) mine = QueueOf(GetCurrentThreadId());
  return mine;
}

POINT CursorNow() {
  POINT p{};
  GetCursorPos(&p);
  return p;
}

// A range of 0 to 0 lets every message through, and so does one whose first number is above its
// last. The handle -1 selects messages without a window; another handle selects that window and
// its children.
bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
  if ((first || last) && first <= last && (m.message < first || m.message > last)) return false;
  if (filter == reinterpret_cast<HWND>(std::intptr_t(-1))) return m.hwnd == nullptr;
  if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
  return true;
}

void PushPosted(ThreadQueue* q, const MSG& msg, bool input) {
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    (input ? q->input : q->posted).push_back(msg);
    // Set while the mutex is held, so that AnyQueuedWorkIn cannot find the queues empty and then
    // clear the flag after this message has been added.
    q->workMayBeQueued.store(true, std::memory_order_release);
  }
  q->cv.notify_all();
}

LRESULT CallHooks(ThreadQueue* q, int type, int code, WPARAM wParam, LPARAM lParam, bool* called);

// Runs the messages other threads have sent, in order, until none is left. The mutex is released
// before each handler runs, because the handler may send or post messages and needs the mutex for
// that.
void ProcessIncomingSent(ThreadQueue* q) {
  for (;;) {
    std::shared_ptr<SentMessage> sm;
    {
      std::lock_guard<std::mutex> lock(q->mutex);
      if (q->sent.empty()) return;
      sm = q->sent.front();
      q->sent.pop_front();
    }
    // The sender is answered even when the handler throws (with 0).
    struct Answer {
      SentMessage* sm;
      LRESULT result = 0;
      // The answer is given under the sender's mutex, or the sender could miss it between its
      // check and its wait. The shared pointer declared outside keeps the message alive until this
      // has run.
      ~Answer() {
        if (!sm->sender) return;
        {
          std::lock_guard<std::mutex> lock(sm->sender->mutex);
          sm->result = result;
          sm->done = true;
        }
        sm->sender->cv.notify_all();
      }
    } answer{sm.get()};
    // A window destroyed in the meantime runs no handler, and its sender gets 0.
    if (Window* w = FromHandle(sm->hwnd)) {
      struct InSend {
        ThreadQueue* q;
        ~InSend() { --q->inSendFromOther; }
      } inSend{q};
      ++q->inSendFromOther;
      answer.result = SendTo(w, sm->message, sm->wParam, sm->lParam);
    }
  }
}

// CallHookFrom works with a hook that must stay alive until its procedure returns. Removal
// therefore waits for the outermost call to finish, whose end calls this again.
void PurgeHooks(ThreadQueue* q) {
  if (q->hookDepth) return;
  auto& h = q->hooks;
  h.erase(std::remove_if(h.begin(), h.end(), [](auto& p) { return p->removed; }), h.end());
}

// Calls just the first live hook of the type from the given position. The rest of the chain runs
// only if that hook asks for it with CallNextHookEx, which comes back here with the next position.
LRESULT CallHookFrom(ThreadQueue* q, std::size_t start, int type, int code, WPARAM wParam, LPARAM lParam, bool* called) {
  for (std::size_t i = start; i < q->hooks.size(); ++i) {
    HookObject* h = q->hooks[i].get();
    if (h->removed || h->type != type) continue;
    if (called) *called = true;
    // Undoes the count and purges even when the hook procedure throws.
    struct Depth {
      ThreadQueue* q;
      ~Depth() {
        --q->hookDepth;
        PurgeHooks(q);
      }
    } depth{q};
    ++q->hookDepth;
    return h->proc(code, wParam, lParam);
  }
  return 0;
}

LRESULT CallHooks(ThreadQueue* q, int type, int code, WPARAM wParam, LPARAM lParam, bool* called) {
  if (q->hooks.empty()) return 0;
  return CallHookFrom(q, 0, type, code, wParam, lParam, called);
}

bool HasHook(ThreadQueue* q, int type) {
  for (auto& h : q->hooks)
    if (!h->removed && h->type == type) return true;
  return false;
}

bool IsKeyMessage(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }
bool IsMouseMessage(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

// Input hooks may eat a message: true when it is to be dropped.
bool InputHookEats(ThreadQueue* q, const MSG& m, UINT remove) {
  // The hook is told whether the message is being taken or only looked at, since a later peek can
  // show it the same message again.
  int code = (remove & PM_REMOVE) ? HC_ACTION : HC_NOREMOVE;
  if (IsKeyMessage(m.message) && HasHook(q, WH_KEYBOARD))
    return CallHooks(q, WH_KEYBOARD, code, m.wParam, m.lParam, nullptr) != 0;
  if (IsMouseMessage(m.message) && HasHook(q, WH_MOUSE)) {
    MOUSEHOOKSTRUCT mh;
    mh.pt = m.pt;
    mh.hwnd = m.hwnd;
    // A non-client mouse message carries its hit-test value in wParam; for the others the mouse is
    // in the client area.
    mh.wHitTestCode = m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK ? UINT(m.wParam) : UINT(HTCLIENT);
    return CallHooks(q, WH_MOUSE, code, WPARAM(m.message), LPARAM(&mh), nullptr) != 0;
  }
  return false;
}

// A window that is disabled, or inside one that is, takes no keys: a modal window's loop
// drops the keys (and the characters made of them) still queued for the windows it disabled.
bool KeyTargetDisabled(HWND hwnd) {
  for (Window* w = FromHandle(hwnd); w && !IsDesktop(w); w = w->parent)
    if (w->style & WS_DISABLED) return true;
  return false;
}

// Drops a message that was only peeked at (PM_NOREMOVE) but is not to be delivered.
void EraseFound(ThreadQueue* q, MsgQueue& queue, const MSG& found) {
  // The message is searched for again by its contents, because the mutex was free since it was
  // found and an iterator from then may no longer be valid. One match at most is removed.
  std::lock_guard<std::mutex> lock(q->mutex);
  for (auto it = queue.begin(); it != queue.end(); ++it)
    if (it->message == found.message && it->hwnd == found.hwnd && it->time == found.time &&
        it->wParam == found.wParam && it->lParam == found.lParam) {
      queue.erase(it);
      return;
    }
}

// Finds the first matching message under the mutex, then judges it with the mutex free, since a
// hook may itself post or peek. A message that is dropped starts the search again from the front,
// so the caller sees one that may be delivered or gets false.
bool TakeFrom(ThreadQueue* q, MsgQueue& queue, MSG* out, HWND filter, UINT first, UINT last,
              UINT remove, bool input) {
  for (;;) {
    MSG found;
    bool have = false;
    {
      std::lock_guard<std::mutex> lock(q->mutex);
      for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(*it, filter, first, last)) continue;
        found = *it;
        have = true;
        if (remove & PM_REMOVE) queue.erase(it);
        break;
      }
    }
    if (!have) return false;
    if (IsKeyMessage(found.message) && KeyTargetDisabled(found.hwnd)) {
      // The key state follows keys from the input queue even when their window is disabled, or a
      // release dropped here would leave the key down. Posted key messages do not change the
      // state.
      if (input && (remove & PM_REMOVE)) UpdateSyncKeyState(found);
      if (!(remove & PM_REMOVE)) EraseFound(q, queue, found);
      continue;
    }
    if (input) {
      // The thread's key state follows every input message taken, also one a hook eats: a
      // menu's hook eats the release of Alt, which must not stay down for the next key.
      if (remove & PM_REMOVE) UpdateSyncKeyState(found);
      if (InputHookEats(q, found, remove)) {
        if (!(remove & PM_REMOVE)) EraseFound(q, queue, found);
        continue;
      }
    }
    *out = found;
    return true;
  }
}

// Picks the timer that has been due longest, so a fast timer cannot starve a slow one: of two due
// at 100 and 90, the one at 90 wins. The pointer is good until the timer list changes.
Timer* DueTimer(ThreadQueue* q, HWND filter, std::uint64_t now) {
  Timer* best = nullptr;
  for (Timer& t : q->timers) {
    if (t.due > now) continue;
    MSG m;
    m.hwnd = t.hwnd;
    m.message = WM_TIMER;
    if (!Matches(m, filter, 0, 0)) continue;
    if (!best || t.due < best->due) best = &t;
  }
  return best;
}

std::map<std::string, UINT>& AtomNames() {
  static auto* m = new std::map<std::string, UINT>();
  return *m;
}

}  // namespace

// Names are compared without case and numbered in order of registration: the first gets 0xC000,
// the second 0xC001. Names are not removed, so the table's size gives the next free number. The
// result is 0 for a null or empty name and when 0xFFFF has been used.
UINT RegisterAtomName(const char* name) {
  if (!name || !*name) return 0;
  std::string key = name;
  for (char& c : key) c = char(std::tolower(Byte(c)));
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  auto& names = AtomNames();
  auto it = names.find(key);
  if (it != names.end()) return it->second;
  UINT value = UINT(0xC000 + names.size());
  if (value > 0xFFFF) return 0;
  names[key] = value;
  return value;
}

// Gives the lower-cased name, or an empty string when the number was not registered here.
std::string AtomNameOf(UINT value) {
  for (auto& [name, v] : AtomNames())
    if (v == value) return name;
  return std::string();
}

void LogMessage(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool posted);
void CheckSysColors();

// SendTo and DispatchMessage both reach the window procedure through here, so logging covers sent
// and posted messages; the posted flag serves the log alone.
LRESULT CallWindowProcOf(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool posted) {
  if (gLogAny && w->logged) LogMessage(w, message, wParam, lParam, posted);
  BusyScope busy(w);
  return InvokeProc(w->proc.Object(), w->handle, message, wParam, lParam);
}

// Calls the window procedure directly on the current thread, with the two hook types before and
// after it. A thread without hooks takes the short way out at once.
LRESULT SendTo(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  ThreadQueue* q = MyQueue();
  if (q->hooks.empty()) return CallWindowProcOf(w, message, wParam, lParam, false);
  HWND h = w->handle;
  if (HasHook(q, WH_CALLWNDPROC)) {
    CWPSTRUCT cwp{lParam, wParam, message, h};
    CallHooks(q, WH_CALLWNDPROC, HC_ACTION, 0, LPARAM(&cwp), nullptr);
    // The hook may have destroyed the window, so it is looked up again by the handle saved above
    // before w is used.
    if (!FromHandle(h)) return 0;
  }
  BusyScope busy(w);
  LRESULT r = CallWindowProcOf(w, message, wParam, lParam, false);
  if (HasHook(q, WH_CALLWNDPROCRET)) {
    CWPRETSTRUCT ret{r, lParam, wParam, message, h};
    CallHooks(q, WH_CALLWNDPROCRET, HC_ACTION, 0, LPARAM(&ret), nullptr);
  }
  return r;
}

// Queues input for the thread that owns the window. Time and cursor position are those of the
// posting, not of the moment the message is read.
void PostInput(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!w) return;
  MSG m;
  m.hwnd = w->handle;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  m.pt = CursorNow();
  PushPosted(QueueOf(w->thread), m, true);
}

void PostInput(HWND h, UINT message, WPARAM wParam, LPARAM lParam) { PostInput(FromHandle(h), message, wParam, lParam); }

void WakeThread(DWORD thread) { QueueOf(thread)->cv.notify_all(); }

// Works on the calling thread's timers, so it has to run on the thread that owns the window.
void KillTimersOf(HWND window) {
  ThreadQueue* q = MyQueue();
  auto& t = q->timers;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == window; }), t.end());
}

// Messages sent by other threads stay queued, because their senders wait for an answer;
// ProcessIncomingSent gives them 0 once the window is gone.
void RemoveMessagesOf(HWND window) {
  ThreadQueue* q = MyQueue();
  std::lock_guard<std::mutex> lock(q->mutex);
  auto drop = [&](MsgQueue& d) {
    d.erase(std::remove_if(d.begin(), d.end(), [&](const MSG& m) { return m.hwnd == window; }), d.end());
  };
  drop(q->posted);
  drop(q->input);
}

// The queue of sent messages is left alone so that waiting senders are still answered. Hooks are
// marked instead of erased, since this may be called from inside one.
void ResetThreadState() {
  ThreadQueue* q = MyQueue();
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->posted.clear();
    q->input.clear();
    q->quit = false;
    q->quitCode = 0;
  }
  q->timers.clear();
  q->internalTimers.clear();
  for (auto& h : q->hooks) h->removed = true;
  PurgeHooks(q);
}

// Setting a key again replaces its timer and restarts the delay.
void SetInternalTimer(int key, DWORD ms, InternalTimerFn fn, void* data) {
  ThreadQueue* q = MyQueue();
  KillInternalTimer(key);
  q->internalTimers.push_back(InternalTimer{key, GetTickCount64() + ms, fn, data});
}

void KillInternalTimer(int key) {
  auto& t = MyQueue()->internalTimers;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const InternalTimer& x) { return x.key == key; }), t.end());
}

// With the clock at 1000 and the nearest timer due at 1250 this gives 250; an overdue timer gives
// 0. The upper limit keeps a very long delay from being mistaken for INFINITE, which means there
// is no timer.
DWORD NextTimerDelay() {
  ThreadQueue* q = MyQueue();
  std::uint64_t now = GetTickCount64();
  std::uint64_t best = UINT64_MAX;
  for (auto& t : q->timers) best = std::min(best, t.due);
  for (auto& t : q->internalTimers) best = std::min(best, t.due);
  if (best == UINT64_MAX) return INFINITE;
  return best <= now ? 0 : DWORD(std::min<std::uint64_t>(best - now, 0x7FFFFFFF));
}

void RunDueInternalTimers() {
  ThreadQueue* q = MyQueue();
  if (q->internalTimers.empty()) return;
  // The time is read once, so a timer that its callback sets again with a delay waits for a later
  // pass instead of keeping this loop going.
  std::uint64_t now = GetTickCount64();
  for (;;) {
    auto it = std::find_if(q->internalTimers.begin(), q->internalTimers.end(),
                           [&](const InternalTimer& t) { return t.due <= now; });
    if (it == q->internalTimers.end()) return;
    // Copied and erased before the call, because the callback may set or kill timers and so move
    // the list. The search then starts over for the same reason.
    InternalTimer t = *it;
    q->internalTimers.erase(it);
    t.fn(t.data);
  }
}

namespace {
// The flag may be set with nothing queued, but it is not clear while something is. A false flag is
// thus enough to answer without the mutex, and a true one is checked and reset under it.
bool AnyQueuedWorkIn(ThreadQueue* q) {
  if (!q->workMayBeQueued.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> lock(q->mutex);
  const bool any = !q->posted.empty() || !q->input.empty() || !q->sent.empty() || q->quit;
  if (!any) q->workMayBeQueued.store(false, std::memory_order_relaxed);
  return any;
}

// The main thread's queue, reached without the thread-local look-up of MyQueue.
ThreadQueue* MainThreadQueue() {
  // Looked up on the first call and kept, so MainThreadID must be set by then.
  static ThreadQueue* q = QueueOf(MainThreadID);
  return q;
}
}  // namespace

bool AnyQueuedWork() { return AnyQueuedWorkIn(MyQueue()); }

// Mouse moves alone do not count; a posted message, a key or a mouse button does.
bool InputMustWait() {
  ThreadQueue* q = MyQueue();
  std::lock_guard<std::mutex> lock(q->mutex);
  return !q->posted.empty() || std::any_of(q->input.begin(), q->input.end(),
                     [](const MSG& m) { return m.message != WM_MOUSEMOVE && m.message != WM_NCMOUSEMOVE; });
}

bool QuitPending(int* code) {
  ThreadQueue* q = MyQueue();
  std::lock_guard<std::mutex> lock(q->mutex);
  if (code) *code = q->quitCode;
  return q->quit;
}

void ClearQuitFlag() {
  ThreadQueue* q = MyQueue();
  std::lock_guard<std::mutex> lock(q->mutex);
  q->quit = false;
}

// Waits for something to do: a message from another thread, input from the back end, or the
// next timer (on a virtual clock, sleeping advances the time).
void RunSynchronize(bool always);

// Returns after one wait, whether or not a message has come, so callers look at the queues again
// in a loop. Synchronised methods run first, since they may set timers that shorten the delay.
void WaitForWork(DWORD maxWait) {
  ThreadQueue* q = MyQueue();
  RunSynchronize(true);
  DWORD delay = std::min(NextTimerDelay(), maxWait);
  if (!IsHeadless()) {
    // The back end is given at most 10 ms at a time, after which the caller checks for messages
    // other threads have queued.
    PumpBackend(std::min<DWORD>(delay, 10));
    return;
  }
  PresentDirty();
  bool real = dynamic_cast<TRealClock*>(&GetClock()) != nullptr;
  // On a virtual clock time passes by sleeping, so the wait jumps to the next timer, by at least 1
  // ms so that the clock moves. Without a timer there is nothing to jump to, and the thread waits
  // on its queue below.
  if (!real && delay != INFINITE) {
    if (!AnyQueuedWork()) Sleep(std::max<DWORD>(delay, 1));
    return;
  }
  std::unique_lock<std::mutex> lock(q->mutex);
  // Checked under the mutex before the first sleep as well, so work queued just before the wait is
  // not missed.
  auto ready = [&] { return !q->posted.empty() || !q->input.empty() || !q->sent.empty() || q->quit; };
  if (GetCurrentThreadId() == MainThreadID) {
    // The synchronise queue wakes us through WakeMainThread; poll it now and then as well.
    q->cv.wait_for(lock, std::chrono::milliseconds(std::min<DWORD>(delay, 50)), ready);
  } else if (delay == INFINITE) {
    q->cv.wait(lock, ready);
  } else {
    q->cv.wait_for(lock, std::chrono::milliseconds(delay), ready);
  }
}

namespace {
// Set by WakeMainThread when a worker queued a method for the main thread, so the loop runs
// CheckSynchronize only then (it costs allocations even when there is nothing to do).
std::atomic<bool> gSyncPending{true};
// Runs on the worker's thread. The flag is set before the wake-up, so the main thread finds it
// when it looks.
void WakeForSync(TThread*) {
  gSyncPending = true;
  WakeThread(MainThreadID);
}
// The static object installs the wake-up hook while the program's static objects are being
// initialised.
struct WakeInstaller {
  WakeInstaller() { WakeMainThread = &WakeForSync; }
} wakeInstaller;
}  // namespace

// On the main thread: runs the synchronise queue when something may be in it (always when
// another layer replaced the wake-up hook, or `always`).
void RunSynchronize(bool always) {
  if (GetCurrentThreadId() != MainThreadID) return;
  // The exchange comes first so that the flag is cleared in every case, and before the queue runs:
  // a method added during the run sets it again and gets a run of its own.
  if (gSyncPending.exchange(false) || always || WakeMainThread != &WakeForSync) CheckSynchronize(0);
}

// The change count at the last comparison of the colours. CheckSysColors updates it, and
// AnyMessagePending compares against it to see that there is something to tell.
unsigned gSysColorsSeen = 0;

bool AnyMessagePending() {
  // Long runs ask this before every step, mostly with nothing to do: the thread is looked up
  // once, and nothing here takes a lock unless work was queued.
  const bool onMainThread = GetCurrentThreadId() == MainThreadID;
  if (onMainThread) {
    PollBackendIfDueOnMainThread();
    if (gSyncPending.load() || WakeMainThread != &WakeForSync) return true;
  }
  if (PaintMayBePending() || GetSysColorsChangeCount() != gSysColorsSeen) return true;
  ThreadQueue* q = onMainThread ? MainThreadQueue() : MyQueue();
  if (AnyQueuedWorkIn(q)) return true;
  // Without timers the clock need not be read.
  if (q->timers.empty() && q->internalTimers.empty()) return false;
  return NextTimerDelay() == 0;
}

}  // namespace win

using namespace win;

// A window of this thread has its procedure called directly, before queued messages. For another
// thread's window this waits without limit for the answer. A broadcast drops the single results
// and returns TRUE.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == HWND_BROADCAST) {
    for (Window* w : TopLevelWindows()) SendMessage(w->handle, message, wParam, lParam);
    return TRUE;
  }
  Window* w = FromHandle(window);
  if (!w) return 0;
  DWORD me = GetCurrentThreadId();
  if (w->thread == me) return SendTo(w, message, wParam, lParam);
  DWORD_PTR result = 0;
  SendMessageTimeout(window, message, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
  return LRESULT(result);
}

LRESULT SendMessageTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeout,
                           DWORD_PTR* result) {
  if (result) *result = 0;
  if (window == HWND_BROADCAST) {
    for (Window* w : TopLevelWindows()) SendMessageTimeout(w->handle, message, wParam, lParam, 0, timeout, nullptr);
    return TRUE;
  }
  // Just the thread number is kept past the lock. The window may be destroyed before the message
  // arrives, so it travels as a handle that the receiver looks up again.
  DWORD target;
  {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    Window* w = FromHandle(window);
    if (!w) return FALSE;
    target = w->thread;
  }
  if (target == GetCurrentThreadId()) {
    LRESULT r = SendMessage(window, message, wParam, lParam);
    if (result) *result = DWORD_PTR(r);
    return TRUE;
  }
  ThreadQueue* me = MyQueue();
  ThreadQueue* q = QueueOf(target);
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = window;
  sm->message = message;
  sm->wParam = wParam;
  sm->lParam = lParam;
  sm->sender = me;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->sent.push_back(sm);
    q->workMayBeQueued.store(true, std::memory_order_release);
  }
  q->cv.notify_all();
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    // While waiting, this thread keeps answering messages sent to it. Otherwise two threads
    // sending to each other would wait forever. It must be called without the own mutex, which it
    // takes itself.
    ProcessIncomingSent(me);
    std::unique_lock<std::mutex> lock(me->mutex);
    if (sm->done) break;
    me->cv.wait_for(lock, std::chrono::milliseconds(5), [&] { return sm->done || !me->sent.empty(); });
    if (sm->done) break;
    if (timeout != INFINITE &&
        std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeout)) {
      // The own mutex is released before the receiver's is taken. Two threads timing out on each
      // other would otherwise lock the same pair in opposite order and block.
      lock.unlock();
      std::lock_guard<std::mutex> qlock(q->mutex);
      auto it = std::find(q->sent.begin(), q->sent.end(), sm);
      // Still queued means the handler has not started, so the message can be withdrawn. Once the
      // receiver has taken it the wait goes on, and the call may last longer than its timeout.
      if (it != q->sent.end()) {
        q->sent.erase(it);
        return FALSE;
      }
      // Being handled right now: the answer will come; wait for it.
    }
  }
  if (result) *result = DWORD_PTR(sm->result);
  return TRUE;
}

BOOL SendNotifyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FromHandle(window);
  if (window == HWND_BROADCAST || (w && w->thread == GetCurrentThreadId())) {
    SendMessage(window, message, wParam, lParam);
    return TRUE;
  }
  if (!w) return FALSE;
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = window;
  sm->message = message;
  sm->wParam = wParam;
  sm->lParam = lParam;
  sm->noWait = true;
  // The message goes into the queue of sent messages, so the receiver runs it ahead of its posted
  // ones, and this thread does not wait.
  ThreadQueue* q = QueueOf(w->thread);
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->sent.push_back(sm);
    q->workMayBeQueued.store(true, std::memory_order_release);
  }
  q->cv.notify_all();
  return TRUE;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == HWND_BROADCAST) {
    for (Window* w : TopLevelWindows()) PostMessage(w->handle, message, wParam, lParam);
    return TRUE;
  }
  // Without a window the message goes to the calling thread itself.
  if (!window) return PostThreadMessage(GetCurrentThreadId(), message, wParam, lParam);
  DWORD thread;
  {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    Window* w = FromHandle(window);
    if (!w) return FALSE;
    thread = w->thread;
  }
  MSG m;
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  m.pt = CursorNow();
  PushPosted(QueueOf(thread), m, false);
  return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  m.pt = CursorNow();
  PushPosted(QueueOf(threadId), m, false);
  return TRUE;
}

// Sets a flag instead of queueing a message. PeekMessage makes the WM_QUIT from it when neither
// queue holds a matching message, so what is posted before or after this call is still delivered
// first.
void PostQuitMessage(int exitCode) {
  ThreadQueue* q = MyQueue();
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->quit = true;
    q->quitCode = exitCode;
    q->workMayBeQueued.store(true, std::memory_order_release);
  }
  q->cv.notify_all();
}

// The order is the rule here: sent messages, synchronised methods and internal timers run first,
// then a message is looked for among the posted ones, the input, the quit flag, painting and last
// the timers. Paint and timer messages therefore wait while there is other work that matches the
// filter.
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  ThreadQueue* q = MyQueue();
  ProcessIncomingSent(q);
  RunSynchronize(false);
  RunDueInternalTimers();
  auto take = [&] {
    return TakeFrom(q, q->posted, msg, window, first, last, remove, false) ||
           TakeFrom(q, q->input, msg, window, first, last, remove, true);
  };
  // The back end is polled only when the queues have nothing suitable; the second look picks up
  // what the poll may have added.
  bool found = take() || (PollBackendIfDue() && take());
  if (!found) {
    std::lock_guard<std::mutex> lock(q->mutex);
    // The range filter applies to WM_QUIT but the window filter does not. A peek without PM_REMOVE
    // leaves the flag set, so the next call reports it again.
    if (q->quit && (!(first || last) || (WM_QUIT >= first && WM_QUIT <= last))) {
      *msg = MSG();
      msg->message = WM_QUIT;
      msg->wParam = WPARAM(q->quitCode);
      msg->time = GetTickCount();
      if (remove & PM_REMOVE) q->quit = false;
      found = true;
    }
  }
  // Comes before the paint check because a colour change invalidates the windows, which can then
  // be painted in this same call.
  if (!found) CheckSysColors();
  if (!found && (!(first || last) || (WM_PAINT >= first && WM_PAINT <= last))) {
    // The handle -1 asks for messages without a window, so it leaves filterW null and yields no
    // WM_PAINT.
    Window* filterW = window && window != reinterpret_cast<HWND>(std::intptr_t(-1)) ? FromHandle(window) : nullptr;
    if (!window || filterW) {
      if (Window* p = FindWindowToPaint(GetCurrentThreadId(), filterW)) {
        *msg = MSG();
        msg->hwnd = p->handle;
        msg->message = WM_PAINT;
        msg->time = GetTickCount();
        found = true;
      }
    }
  }
  if (!found && (!(first || last) || (WM_TIMER >= first && WM_TIMER <= last))) {
    std::uint64_t now = GetTickCount64();
    if (Timer* t = DueTimer(q, window, now)) {
      *msg = MSG();
      msg->hwnd = t->hwnd;
      msg->message = WM_TIMER;
      msg->wParam = t->id;
      msg->lParam = LPARAM(t->proc);
      msg->time = DWORD(now);
      // Counted from now, not from the old due time, so missed ticks are not made up: a 100 ms
      // timer read 350 ms late gives one message and is next due 100 ms from now.
      if (remove & PM_REMOVE) t->due = now + t->elapse;
      found = true;
    }
  }
  if (!found) return FALSE;
  // Messages made above, such as WM_PAINT and WM_TIMER, have no position yet.
  if (!msg->pt.x && !msg->pt.y) msg->pt = CursorNow();
  if (remove & PM_REMOVE) {
    q->messageTime = msg->time;
    q->messagePos = msg->pt;
  }
  // The hook gets the caller's own message and may change it; GetMessage tests for WM_QUIT after
  // that.
  if (HasHook(q, WH_GETMESSAGE)) CallHooks(q, WH_GETMESSAGE, HC_ACTION, remove & PM_REMOVE, LPARAM(msg), nullptr);
  return TRUE;
}

// Gives 0 for WM_QUIT and -1 for a null message or an unknown window. Since -1 also counts as
// true, a loop has to test for it separately.
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
  if (!msg) return -1;
  if (window && window != reinterpret_cast<HWND>(std::intptr_t(-1)) && !IsWindow(window)) return -1;
  for (;;) {
    if (PeekMessage(msg, window, first, last, PM_REMOVE)) return msg->message != WM_QUIT;
    WaitForWork(INFINITE);
  }
}

BOOL WaitMessage() {
  ThreadQueue* q = MyQueue();
  ProcessIncomingSent(q);
  MSG m;
  if (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
  WaitForWork(INFINITE);
  return TRUE;
}

// The remaining time is worked out afresh after each wait: with a timeout of 100 and 30 gone, the
// next wait lasts at most 70. A timeout of 0 looks once and returns.
BOOL MsgWaitForInput(DWORD timeout) {
  std::uint64_t start = GetTickCount64();
  for (;;) {
    MSG m;
    if (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
    std::uint64_t elapsed = GetTickCount64() - start;
    if (timeout != INFINITE && elapsed >= timeout) return FALSE;
    WaitForWork(timeout == INFINITE ? INFINITE : DWORD(timeout - elapsed));
  }
}

UINT CharFromKey(int vk, bool shift, bool ctrl, bool caps);

namespace win {
// SetSysColors (graphics layer) cannot call up here: the loop notices the change when it goes
// idle, tells the top-level windows (WM_SYSCOLORCHANGE) and repaints everything.
void CheckSysColors() {
  static COLORREF known[SYS_COLOR_COUNT];
  static bool initialised = false;
  // Read before the colours: a change made while they are compared is looked at next time.
  const unsigned changes = GetSysColorsChangeCount();
  if (initialised && changes == gSysColorsSeen) return;
  // Stored before the windows are told, so a handler that runs a message loop of its own does not
  // start the same round again.
  gSysColorsSeen = changes;
  bool changed = false;
  for (int i = 0; i < SYS_COLOR_COUNT; ++i) {
    COLORREF c = GetSysColor(i);
    if (initialised && c != known[i]) changed = true;
    known[i] = c;
  }
  bool first = !initialised;
  initialised = true;
  // The first call just records the colours. A count that moved while the colours stayed the same
  // tells nobody either.
  if (!changed || first) return;
  for (Window* w : TopLevelWindows())
    if (w->thread == GetCurrentThreadId()) SendTo(w, WM_SYSCOLORCHANGE, 0, 0);
  InvalidateRect(nullptr, nullptr, TRUE);
}
}  // namespace win

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  if (DWORD(msg->lParam) & kCharFromTextInput) return FALSE;  // the back end sends the text
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  bool alt = GetKeyState(VK_MENU) < 0;
  bool caps = GetKeyState(VK_CAPITAL) & 1;
  if (ctrl && alt) return FALSE;
  UINT ch = CharFromKey(int(msg->wParam), shift, ctrl, caps);
  if (!ch) return FALSE;
  UINT m = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // The character message keeps the key message's window, time and lParam.
  MSG c = *msg;
  c.message = m;
  c.wParam = ch;
  PushPosted(MyQueue(), c, false);
  // The character must come before anything posted later: move it to the front.
  {
    ThreadQueue* q = MyQueue();
    std::lock_guard<std::mutex> lock(q->mutex);
    MSG last = q->posted.back();
    q->posted.pop_back();
    q->posted.push_front(last);
  }
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // The procedure is called only if the timer still exists unchanged. One killed after its
  // WM_TIMER was taken is ignored, so the pointer in lParam is not followed blindly.
  if (msg->message == WM_TIMER && msg->lParam) {
    ThreadQueue* q = MyQueue();
    for (const Timer& t : q->timers)
      if (t.hwnd == msg->hwnd && t.id == msg->wParam && LPARAM(t.proc) == msg->lParam) {
        // Copied first, because the procedure may kill or add timers and leave t dangling; the
        // loop is left right after the call for the same reason.
        TIMERPROC proc = t.proc;
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
      }
    return 0;
  }
  Window* w = FromHandle(msg->hwnd);
  if (!w || w->thread != GetCurrentThreadId()) return 0;
  HWND h = msg->hwnd;
  BusyScope busy(w);
  LRESULT r = CallWindowProcOf(w, msg->message, msg->wParam, msg->lParam, true);
  // The handler may have destroyed the window, so its handle is checked before w is touched.
  if (msg->message == WM_PAINT && FromHandle(h)) {
    // A handler that did not validate: validate now so WM_PAINT does not come forever.
    PaintFrameIfPending(w);
    ClearPendingPaint(w);
  }
  return r;
}

namespace {
// A registered message another process of this user posted (by name: numbers differ per
// process), run on the main thread: it goes to this process's top-level windows when this
// process registered that name too, since no window here could know the message otherwise.
void DeliverNamedPost(const std::string& name, std::uint64_t wParam, std::int64_t lParam) {
  std::string key = name;
  for (char& c : key) c = char(std::tolower(Byte(c)));
  auto it = AtomNames().find(key);
  if (it == AtomNames().end()) return;
  PostMessage(HWND_BROADCAST, it->second, WPARAM(wParam), LPARAM(lParam));
}
}  // namespace

UINT RegisterWindowMessage(LPCSTR name) {
  // A process that registers a message may receive it from other processes.
  static std::once_flag installed;
  std::call_once(installed, [] { rtl::SetNamedPostHandler(&DeliverNamedPost); });
  return RegisterAtomName(name);
}

long BroadcastSystemMessage(DWORD flags, DWORD* recipients, UINT message, WPARAM wParam, LPARAM lParam) {
  // A broadcast meant for recipients other than applications reports success without sending
  // anything. No recipients given means everyone.
  if (recipients && (*recipients & BSM_APPLICATIONS) == 0 && *recipients != BSM_ALLCOMPONENTS) return 1;
  if (!(flags & BSF_IGNORECURRENTTASK)) {
    if (flags & BSF_POSTMESSAGE) PostMessage(HWND_BROADCAST, message, wParam, lParam);
    else SendMessage(HWND_BROADCAST, message, wParam, lParam);
  }
  // Other processes know a registered message by its name only; they always get it posted.
  if (message >= 0xC000) {
    std::string name = AtomNameOf(message);
    if (!name.empty()) rtl::PostNamedToOtherProcesses(name, std::uint64_t(wParam), std::int64_t(lParam));
  }
  return 1;
}

BOOL InSendMessage() { return MyQueue()->inSendFromOther > 0; }

DWORD InSendMessageEx(void*) { return MyQueue()->inSendFromOther > 0 ? ISMEX_SEND : ISMEX_NOSEND; }

BOOL ReplyMessage(LRESULT) { return FALSE; }

DWORD GetMessageTime() { return MyQueue()->messageTime; }

DWORD GetMessagePos() {
  POINT p = MyQueue()->messagePos;
  // The horizontal position is the low word and the vertical the high one: 100, 50 gives
  // 0x00320064.
  return DWORD(MAKELONG(WORD(p.x), WORD(p.y)));
}

DWORD GetQueueStatus(UINT flags) {
  ThreadQueue* q = MyQueue();
  DWORD status = 0;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    if (!q->posted.empty()) status |= QS_POSTMESSAGE;
    if (!q->sent.empty()) status |= QS_SENDMESSAGE;
    for (const MSG& m : q->input) {
      if (IsKeyMessage(m.message)) status |= QS_KEY;
      else if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) status |= QS_MOUSEMOVE;
      else status |= QS_MOUSEBUTTON;
    }
  }
  if (FindWindowToPaint(GetCurrentThreadId(), nullptr)) status |= QS_PAINT;
  std::uint64_t now = GetTickCount64();
  for (auto& t : q->timers)
    if (t.due <= now) status |= QS_TIMER;
  status &= flags;
  // Both halves carry the same bits, so there is no separate record of what is new since the last
  // call. A due timer alone gives 0x00100010.
  return (status << 16) | status;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (window) {
    Window* w = FromHandle(window);
    if (!w || w->thread != GetCurrentThreadId()) return 0;
  }
  ThreadQueue* q = MyQueue();
  // Intervals below 10 ms are raised to 10.
  elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
  std::uint64_t due = GetTickCount64() + elapse;
  if (window || id) {
    for (Timer& t : q->timers)
      if (t.hwnd == window && t.id == id) {
        t.elapse = elapse;
        t.proc = proc;
        t.due = due;
        return window ? 1 : id;
      }
  }
  // A timer without a window needs a procedure, as no window could receive its message. It gets a
  // new number, whatever id was passed, unless that id named an existing one above.
  if (!window) {
    if (!proc) return 0;
    id = ++q->nextTimerId;
  }
  q->timers.push_back(Timer{window, id, elapse, proc, due});
  // A window's timer may have the id 0, and 1 is returned for it because 0 means failure.
  return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  ThreadQueue* q = MyQueue();
  auto& t = q->timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == window && x.id == id; });
  if (it == t.end()) return FALSE;
  t.erase(it);
  // A WM_TIMER already taken is not taken back; one not yet made never comes.
  return TRUE;
}

HHOOK SetWindowsHookEx(int type, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (!proc) return nullptr;
  // Hooks belong to the calling thread: its own number or 0 is accepted, another thread's is
  // refused.
  if (threadId && threadId != GetCurrentThreadId()) return nullptr;
  switch (type) {
    case WH_CALLWNDPROC: case WH_CALLWNDPROCRET: case WH_GETMESSAGE: case WH_KEYBOARD: case WH_MOUSE:
    case WH_MSGFILTER: case WH_CBT:
      break;
    default:
      return nullptr;
  }
  ThreadQueue* q = MyQueue();
  auto h = std::make_unique<HookObject>();
  h->type = type;
  h->proc = proc;
  h->thread = GetCurrentThreadId();
  HookObject* raw = h.get();
  // Put in front so that the newest hook is called first. The list holds pointers, so the handle
  // returned stays good when entries shift.
  q->hooks.insert(q->hooks.begin(), std::move(h));
  return reinterpret_cast<HHOOK>(raw);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  ThreadQueue* q = MyQueue();
  for (auto& h : q->hooks)
    if (reinterpret_cast<HHOOK>(h.get()) == hook && !h->removed) {
      // Marked first, so a hook can unhook itself while it runs and is freed once it has returned.
      h->removed = true;
      PurgeHooks(q);
      return TRUE;
    }
  return FALSE;
}

// Continues after the position of the given hook. That also works for one that has just unhooked
// itself, since it stays in the list while it runs. An unknown handle gives 0.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  ThreadQueue* q = MyQueue();
  for (std::size_t i = 0; i < q->hooks.size(); ++i)
    if (reinterpret_cast<HHOOK>(q->hooks[i].get()) == hook)
      return CallHookFrom(q, i + 1, q->hooks[i]->type, code, wParam, lParam, nullptr);
  return 0;
}
