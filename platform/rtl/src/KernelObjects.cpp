// The one table of kernel-object handles of this process (see rtl/Handles.h).
#include <rtl/Handles.h>

#include <rtl/SysErrors.h>

#include <map>
#include <mutex>

namespace {

// Hands out numbers as handles for shared kernel objects and finds or drops the objects by them.
// One mutex guards both the map and the next number, and no handle value is given twice while the
// counter doesn't wrap. Closing removes the entry under the lock but closes the object after it.
std::mutex& TableMutex() {
  static auto* m = new std::mutex();
  return *m;
}
// Never destroyed: handles may still be closed while the process ends.
std::map<std::uintptr_t, std::shared_ptr<rtl::TKernelObject>>& Table() {
  static auto* t = new std::map<std::uintptr_t, std::shared_ptr<rtl::TKernelObject>>();
  return *t;
}
std::uintptr_t gNextHandle = 0x4000;

}  // namespace

namespace rtl {

HANDLE AddKernelHandle(std::shared_ptr<TKernelObject> object) {
  std::lock_guard<std::mutex> lock(TableMutex());
  std::uintptr_t h = gNextHandle;
  gNextHandle += 4;
  Table()[h] = std::move(object);
  return reinterpret_cast<HANDLE>(h);
}

// The caller gets its own share, so the object outlives a CloseHandle that comes in between.
std::shared_ptr<TKernelObject> FindKernelObject(HANDLE handle) {
  std::lock_guard<std::mutex> lock(TableMutex());
  auto it = Table().find(reinterpret_cast<std::uintptr_t>(handle));
  return it == Table().end() ? nullptr : it->second;
}

}  // namespace rtl

BOOL CloseHandle(HANDLE object) {
  std::shared_ptr<rtl::TKernelObject> held;
  {
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = Table().find(reinterpret_cast<std::uintptr_t>(object));
    if (it == Table().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    held = std::move(it->second);
    Table().erase(it);
  }
  // Runs without the lock, as the mutex isn't recursive: a Close that itself uses handles would
  // otherwise block forever.
  held->Close();
  return 1;
}
