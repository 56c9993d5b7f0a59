#include "LargePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace rtl::detail {

void AskForLargePages(void* buffer, std::size_t size) {
  constexpr std::uintptr_t kLarge = 2u << 20;
  if (size < 2 * kLarge) return;
  auto from = (reinterpret_cast<std::uintptr_t>(buffer) + kLarge - 1) & ~(kLarge - 1);
  auto to = (reinterpret_cast<std::uintptr_t>(buffer) + size) & ~(kLarge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace rtl::detail
