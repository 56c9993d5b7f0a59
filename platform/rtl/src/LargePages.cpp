#include "LargePages.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>
#include <sys/mman.h>

namespace rtl::detail {

namespace {

constexpr std::size_t kLarge = std::size_t(2) << 20;  // a large page
constexpr std::size_t kLargeFrom = std::size_t(1) << 20;

// Blocks given back, kept for the next buffer of the same size: a large file read again
// after a change (or another of its size) then gets memory the process already has, where new
// memory would be cleared by the system page by page first, at a cost far above reading it.
class SpareBlocks {
public:
  static constexpr std::size_t kKeptAtMost = std::size_t(32) << 20;
  void* Take(std::size_t whole) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& block : blocks_)
      if (block.first == whole) {
        void* p = block.second;
        block = blocks_.back();
        blocks_.pop_back();
        kept_ -= whole;
        return p;
      }
    return nullptr;
  }
  bool Keep(void* p, std::size_t whole) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kept_ + whole > kKeptAtMost) return false;
    blocks_.emplace_back(whole, p);
    kept_ += whole;
    return true;
  }
  static SpareBlocks& Instance() {
    static auto* spares = new SpareBlocks();  // used by statics of other libraries at exit
    return *spares;
  }

private:
  std::mutex mutex_;
  std::vector<std::pair<std::size_t, void*>> blocks_;  // size, block
  std::size_t kept_ = 0;
};

std::size_t WholeBlocks(std::size_t bytes) { return (bytes + kLarge - 1) & ~(kLarge - 1); }

}  // namespace

void AskForLargePages(void* buffer, std::size_t size) {
  if (size < 2 * kLarge) return;
  auto from = (reinterpret_cast<std::uintptr_t>(buffer) + kLarge - 1) & ~(kLarge - 1);
  auto to = (reinterpret_cast<std::uintptr_t>(buffer) + size) & ~(kLarge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void* AllocateLarge(std::size_t bytes) {
  if (bytes < kLargeFrom) return ::operator new(bytes);
  const std::size_t whole = WholeBlocks(bytes);
  if (void* p = SpareBlocks::Instance().Take(whole)) return p;
  void* p = std::aligned_alloc(kLarge, whole);
  if (!p) throw std::bad_alloc();
  ::madvise(p, whole, MADV_HUGEPAGE);
  return p;
}

void FreeLarge(void* p, std::size_t bytes) {
  if (bytes < kLargeFrom) ::operator delete(p);
  else if (!SpareBlocks::Instance().Keep(p, WholeBlocks(bytes))) std::free(p);
}

}  // namespace rtl::detail
