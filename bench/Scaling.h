// Cost per item of a benchmark run at growing input sizes (1x, 10x, 100x), printed with its
// ratio to the first size's cost per item: a ratio near 1 at every size means the cost grows
// in step with the input; one that grows with the size shows a cost out of proportion.
// Register the sizes in ascending order, so the smallest runs first.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <utility>
#include <string>

namespace bench {

// Times what a benchmark's loop does per iteration, paused parts left out.
class ScalingClock {
public:
  void Start() { started_ = std::chrono::steady_clock::now(); }
  void Stop() { seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count(); }
  double Seconds() const { return seconds_; }

private:
  std::chrono::steady_clock::time_point started_;
  double seconds_ = 0;
};

// Sets the counters items, us_per_item and ratio (to the cost per item of the first size run
// under the same key).
inline void ReportScaling(benchmark::State& state, const std::string& key, double items, double seconds) {
  // key -> {items, cost per item} of the first size; the last run at that size counts.
  static std::map<std::string, std::pair<double, double>> first;
  const double iterations = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
  const double perItem = seconds / iterations / (items > 0 ? items : 1.0);
  auto [it, added] = first.emplace(key, std::pair{items, perItem});
  if (!added && it->second.first == items) it->second.second = perItem;
  const double base = it->second.second;
  state.counters["items"] = items;
  state.counters["us_per_item"] = perItem * 1e6;
  state.counters["ratio"] = base > 0 ? perItem / base : 0.0;
}

}  // namespace bench
