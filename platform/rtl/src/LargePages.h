// Large buffers filled right after they are made (a file read whole, the tables built from it).
#pragma once
#include <cstddef>
#include <new>
#include <string>

namespace rtl::detail {

// Each page of a fresh buffer is a trap to the system when first written: where the system
// offers large pages on request, this asks for them over the buffer's whole 2 MB blocks, so
// that filling it traps once per 2 MB instead of once per 4 KB. A hint: refusals are fine.
void AskForLargePages(void* buffer, std::size_t size);

// Memory for a buffer of `bytes`: from 1 MB on, whole 2 MB blocks asked for as large pages
// (what is never written is never given memory), else the ordinary heap's. Freed blocks of
// up to 32 MB in all are kept for the next buffers of their size.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* p, std::size_t bytes);

// For containers that grow to megabytes and are filled at once.
template <class T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateLarge(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) { FreeLarge(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const LargePageAllocator<U>&) const {
    return true;
  }
};

// The bytes of a large file read whole.
using LargeString = std::basic_string<char, std::char_traits<char>, LargePageAllocator<char>>;

}  // namespace rtl::detail
