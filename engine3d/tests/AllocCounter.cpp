// Replaces the global operator new family and, outside AddressSanitizer builds, malloc,
// calloc and realloc, so that a test can prove a code path allocates nothing. The shared
// engine library resolves these symbols to the test executable's definitions.
#include "AllocCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace alloccount {
namespace {
std::atomic<long> count{0};
std::atomic<bool> armed{false};
}  // namespace
void Note() {
  if (armed.load(std::memory_order_relaxed)) count.fetch_add(1, std::memory_order_relaxed);
}
void Arm() {
  count = 0;
  armed = true;
}
long Disarm() {
  armed = false;
  return count.load();
}
bool CountsMalloc() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  return true;
#endif
}
}  // namespace alloccount

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  alloccount::Note();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t m) {
  alloccount::Note();
  return __libc_calloc(n, m);
}
void* realloc(void* p, size_t n) {
  alloccount::Note();
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}
#endif

namespace {
void* Allocate(size_t n) {
#if defined(__SANITIZE_ADDRESS__)
  alloccount::Note();
#endif
  if (n == 0) n = 1;
  void* p = std::malloc(n);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
