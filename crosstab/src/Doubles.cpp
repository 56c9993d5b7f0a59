// The value store: values and presence flags side by side, grown in whole chunks.
#include <crosstab/Doubles.h>

#include <algorithm>
#include <string>

ETavrelError::~ETavrelError() = default;

// The test is a band with both ends included, not an equality, so 1e-17 counts as missing and so
// would a genuine value that small. Zero, negative numbers and NaN fall outside it.
bool IsMissingValue(double x) { return x >= 5e-18 && x <= 1.5e-17; }

void TDoubles::Add(double value) {
  Put(Count(), value);
}

void TDoubles::Put(std::int64_t index, double value) {
  // Has to run before the writes: it rejects a bad index and may move both vectors to new memory.
  EnsureIndex(index);
  values_[static_cast<std::size_t>(index)] = value;
  present_[static_cast<std::size_t>(index)] = 1;
}

double TDoubles::Get(std::int64_t index) const {
  if (!HasValue(index)) return MissingValue;
  return values_[static_cast<std::size_t>(index)];
}

void TDoubles::SetMissing(std::int64_t index) {
  // Unlike Put, an index outside the store is ignored and never grows it.
  if (index < 0 || index >= Count()) return;
  values_[static_cast<std::size_t>(index)] = MissingValue;
  present_[static_cast<std::size_t>(index)] = 0;
}

void TDoubles::EnsureIndex(std::int64_t index) {
  if (index < Count()) {
    if (index < 0) throw ETavrelError("TDoubles index " + std::to_string(index) + " is negative");
    return;
  }
  if (index >= MaxCount)
    throw ETavrelError("TDoubles cannot hold entry " + std::to_string(index) + ": at most " +
                       std::to_string(MaxCount) + " entries");
  std::int64_t need = index + 1;
  // Rounds up to whole chunks: if ChunkSize were 100, a need of 101 would give 200.
  std::int64_t capacity = (need + ChunkSize - 1) / ChunkSize * ChunkSize;
  if (static_cast<std::int64_t>(values_.capacity()) < capacity) {
    // Grow geometrically in whole chunks so that appending stays linear.
    std::int64_t grown = std::max<std::int64_t>(capacity, static_cast<std::int64_t>(values_.capacity()) * 3 / 2);
    // Rounding can pass MaxCount. The cap still covers need, because index is below MaxCount.
    grown = std::min<std::int64_t>((grown + ChunkSize - 1) / ChunkSize * ChunkSize, MaxCount);
    values_.reserve(static_cast<std::size_t>(grown));
    present_.reserve(static_cast<std::size_t>(grown));
  }
  values_.resize(static_cast<std::size_t>(need), MissingValue);
  present_.resize(static_cast<std::size_t>(need), 0);
}

void TDoubles::Clear() {
  // Swapping with an empty temporary releases the memory, which clear() would keep.
  std::vector<double>().swap(values_);
  std::vector<std::uint8_t>().swap(present_);
}
