#include "LargePages.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace rtl::detail {

namespace {

constexpr std::size_t kLarge = std::size_t(2) << 20;  // a large page
constexpr std::size_t kLargeFrom = std::size_t(1) << 20;

}  // namespace

void AskForLargePages(void* buffer, std::size_t size) {
  if (size < 2 * kLarge) return;
  auto from = (reinterpret_cast<std::uintptr_t>(buffer) + kLarge - 1) & ~(kLarge - 1);
  auto to = (reinterpret_cast<std::uintptr_t>(buffer) + size) & ~(kLarge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void* AllocateLarge(std::size_t bytes) {
  if (bytes < kLargeFrom) return ::operator new(bytes);
  const std::size_t whole = (bytes + kLarge - 1) & ~(kLarge - 1);
  void* p = std::aligned_alloc(kLarge, whole);
  if (!p) throw std::bad_alloc();
  ::madvise(p, whole, MADV_HUGEPAGE);
  return p;
}

void FreeLarge(void* p, std::size_t bytes) {
  if (bytes < kLargeFrom) ::operator delete(p);
  else std::free(p);
}

}  // namespace rtl::detail
