// TDoubles: the growable store of doubles that holds every value of a cross table, one entry
// per cell. An entry either holds a value or is missing; presence is kept apart from the
// value, so any real number (also one close to the missing marker) is a value.
#pragma once
#include <cstdint>
#include <vector>

#include <rtl/Exceptions.h>

RTL_DECLARE_EXCEPTION(ETavrelError, Exception)

// The value a missing entry reads as, and the test for it on a bare number. Stored entries
// do not use it: ask the store whether an entry is present (HasValue).
constexpr double MissingValue = 1e-17;
bool IsMissingValue(double x);

class TDoubles {
public:
  // Storage grows in steps of this many entries.
  static constexpr std::int64_t ChunkSize = 100;
  // The most entries a store holds; growing beyond raises ETavrelError.
  static constexpr std::int64_t MaxCount = 16'000'000;

  TDoubles() = default;
  TDoubles(const TDoubles&) = delete;
  TDoubles& operator=(const TDoubles&) = delete;
  TDoubles(TDoubles&&) = default;
  TDoubles& operator=(TDoubles&&) = default;

  // Appends a value after the last entry.
  void Add(double value);
  // Grows the store to hold index, then sets the entry's value.
  void Put(std::int64_t index, double value);
  // The entry's value; MissingValue for a missing entry and for an index outside the store.
  // Reading never grows the store.
  double Get(std::int64_t index) const;
  bool HasValue(std::int64_t index) const {
    return index >= 0 && index < Count() && present_[static_cast<std::size_t>(index)] != 0;
  }
  // Makes an existing entry missing (nothing outside the store).
  void SetMissing(std::int64_t index);
  std::int64_t Count() const { return static_cast<std::int64_t>(values_.size()); }
  // Appends missing entries until index exists. Raises ETavrelError for a negative index or
  // one at or beyond MaxCount, before allocating anything.
  void EnsureIndex(std::int64_t index);
  // Frees all entries.
  void Clear();

  // Direct access for the engine's bulk passes (Count() entries each; presence 0 or 1).
  double* Values() { return values_.data(); }
  const double* Values() const { return values_.data(); }
  std::uint8_t* Presence() { return present_.data(); }
  const std::uint8_t* Presence() const { return present_.data(); }

private:
  std::vector<double> values_;
  std::vector<std::uint8_t> present_;
};
