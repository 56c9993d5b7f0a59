// Window procedure values: reference-counted callables behind WNDPROC, and CallWindowProc.
#include <map>
#include <mutex>
#include <unordered_set>

#include "Internal.h"

namespace win {
namespace {
// The live procedure values: a LONG_PTR that names none of them converts to a null WNDPROC
// instead of being followed.
std::mutex& LiveMutex() {
  static auto* m = new std::mutex();
  return *m;
}
std::unordered_set<const ProcObject*>& Live() {
  static auto* s = new std::unordered_set<const ProcObject*>();
  return *s;
}
}  // namespace

void AddLive(const ProcObject* p) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  Live().insert(p);
}

namespace {
void DeleteProc(ProcObject* p) {
  {
    std::lock_guard<std::mutex> lock(LiveMutex());
    Live().erase(p);
  }
  delete p;
}
}  // namespace

bool IsLiveProc(const ProcObject* p) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  return Live().count(p) != 0;
}

void RetainProc(ProcObject* proc) {
  if (proc && !proc->permanent) proc->refs.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseProc(ProcObject* proc) {
  if (proc && !proc->permanent && proc->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) DeleteProc(proc);
}

namespace {
// Plain functions get one permanent value each, so comparing procedure values works.
ProcObject* InternFunction(WNDPROCFN fn) {
  static std::mutex mutex;
  static std::map<WNDPROCFN, ProcObject*>* table = new std::map<WNDPROCFN, ProcObject*>();
  std::lock_guard<std::mutex> lock(mutex);
  ProcObject*& slot = (*table)[fn];
  if (!slot) {
    slot = new ProcObject();
    slot->function = fn;
    slot->permanent = true;
    AddLive(slot);
  }
  return slot;
}

// Keeps a procedure alive while it runs.
struct ProcHold {
  explicit ProcHold(ProcObject* p) : proc(p) { RetainProc(p); }
  ~ProcHold() { ReleaseProc(proc); }
  ProcObject* proc;
};
}  // namespace

LRESULT InvokeProc(ProcObject* proc, HWND h, UINT m, WPARAM w, LPARAM l) {
  if (!proc) return DefWindowProc(h, m, w, l);
  if (proc->function) return proc->function(h, m, w, l);
  ProcHold hold(proc);
  if (proc->freed.load(std::memory_order_acquire) || !proc->callable) return DefWindowProc(h, m, w, l);
  return proc->callable(h, m, w, l);
}

}  // namespace win

using win::ProcObject;

WNDPROC::WNDPROC(WNDPROCFN function) : object_(function ? win::InternFunction(function) : nullptr) {}

WNDPROC::WNDPROC(LONG_PTR value) : object_(reinterpret_cast<ProcObject*>(value)) {
  if (object_ && !win::IsLiveProc(object_)) object_ = nullptr;
  win::RetainProc(object_);
}

WNDPROC::WNDPROC(const WNDPROC& other) : object_(other.object_) { win::RetainProc(object_); }

WNDPROC& WNDPROC::operator=(const WNDPROC& other) {
  if (object_ != other.object_) {
    win::RetainProc(other.object_);
    win::ReleaseProc(object_);
    object_ = other.object_;
  }
  return *this;
}

WNDPROC::~WNDPROC() { win::ReleaseProc(object_); }

WNDPROC MakeWndProc(WndProcCallable callable) {
  auto* object = new ProcObject();  // one reference: the creator's, given back by FreeWndProc
  object->callable = std::move(callable);
  win::AddLive(object);
  return WNDPROC(reinterpret_cast<LONG_PTR>(object));  // and one for the value returned
}

void FreeWndProc(WNDPROC proc) {
  ProcObject* object = proc.Object();
  if (!object || object->permanent) return;
  if (object->freed.exchange(true)) return;  // freed twice: ignore
  win::ReleaseProc(object);                  // the creator's reference
}

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return win::InvokeProc(proc.Object(), window, message, wParam, lParam);
}
