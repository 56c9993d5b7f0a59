// A sequence indexed like a vector whose inserts and erases in the middle move at most one
// block of elements: the elements live in blocks of up to twice BlockSize, found by index
// through the blocks' starting positions. Indexing costs a binary search over the blocks;
// an insert or erase costs one block plus the blocks after it, not the elements after it.
// Lists that keep items in order (sorted list boxes) insert anywhere at that cost.
#pragma once
#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

namespace rtl {

template <class T, std::size_t BlockSize = 512>
class ChunkedVector {
  static_assert(BlockSize > 0);

public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T& operator[](std::size_t index) {
    const auto [block, offset] = Locate(index);
    return blocks_[block][offset];
  }
  const T& operator[](std::size_t index) const {
    const auto [block, offset] = Locate(index);
    return blocks_[block][offset];
  }

  // Inserts value before index (index == size() appends).
  void insert(std::size_t index, T value) {
    if (blocks_.empty()) {
      blocks_.emplace_back();
      starts_.push_back(0);
    }
    std::size_t block, offset;
    if (index >= size_) {
      block = blocks_.size() - 1;
      offset = blocks_[block].size();
    } else {
      std::tie(block, offset) = Locate(index);
    }
    std::vector<T>& b = blocks_[block];
    b.insert(b.begin() + std::ptrdiff_t(offset), std::move(value));
    ++size_;
    for (std::size_t i = block + 1; i < starts_.size(); ++i) ++starts_[i];
    if (b.size() >= 2 * BlockSize) Split(block);
  }

  void erase(std::size_t index) {
    const auto [block, offset] = Locate(index);
    std::vector<T>& b = blocks_[block];
    b.erase(b.begin() + std::ptrdiff_t(offset));
    --size_;
    for (std::size_t i = block + 1; i < starts_.size(); ++i) --starts_[i];
    if (b.empty()) {
      blocks_.erase(blocks_.begin() + std::ptrdiff_t(block));
      starts_.erase(starts_.begin() + std::ptrdiff_t(block));
    }
  }

  // The index of the first element for which match(element) holds, size() when none does;
  // a scan without a look-up per element.
  template <class Match>
  std::size_t FindIf(Match match) const {
    for (std::size_t block = 0; block < blocks_.size(); ++block)
      for (std::size_t i = 0; i < blocks_[block].size(); ++i)
        if (match(blocks_[block][i])) return starts_[block] + i;
    return size_;
  }

  void clear() {
    blocks_.clear();
    starts_.clear();
    size_ = 0;
  }

private:
  // The block holding index and the position in it; index < size().
  std::pair<std::size_t, std::size_t> Locate(std::size_t index) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), index);
    const std::size_t block = std::size_t(after - starts_.begin()) - 1;
    return {block, index - starts_[block]};
  }

  // Moves the upper half of a full block into a new block after it.
  void Split(std::size_t block) {
    std::vector<T>& full = blocks_[block];
    const std::size_t half = full.size() / 2;
    std::vector<T> upper(std::make_move_iterator(full.begin() + std::ptrdiff_t(half)),
                         std::make_move_iterator(full.end()));
    full.resize(half);
    const std::size_t start = starts_[block] + half;
    blocks_.insert(blocks_.begin() + std::ptrdiff_t(block + 1), std::move(upper));
    starts_.insert(starts_.begin() + std::ptrdiff_t(block + 1), start);
  }

  std::vector<std::vector<T>> blocks_;
  std::vector<std::size_t> starts_;  // the index of each block's first element
  std::size_t size_ = 0;
};

}  // namespace rtl
