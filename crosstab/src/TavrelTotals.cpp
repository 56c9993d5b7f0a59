// Subtotals and totals. The rows pass fills the subtotal rows of every data column from the
// rows they close; the columns pass then fills the subtotal columns of every data row (the
// subtotal rows included) the same way, so every total cell aggregates the leaf cells of its
// key prefixes. Only cells that hold a value take part; a total over none is missing.
// Averages are weighted by the number of records behind each cell, so an average total is
// the mean of all the records below it.
#include <crosstab/TavrelCore.h>

#include <algorithm>

namespace {

struct Aggregator {
  TTavrelAggregation kind;
  double* values;
  double* weights;
  std::uint8_t* present;

  // Aggregates the cells at children into target.
  void Combine(std::int64_t target, const std::int64_t* children, std::size_t count) const {
    double acc = 0, weight = 0;
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
      const std::int64_t c = children[i];
      if (present[c] == 0) continue;
      const double x = values[c];
      switch (kind) {
        case agMin: acc = any ? std::min(acc, x) : x; break;
        case agMax: acc = any ? std::max(acc, x) : x; break;
        case agAvg: acc += x * weights[c]; break;
        default: acc += x; break;
      }
      weight += weights[c];
      any = true;
    }
    if (!any) {
      values[target] = MissingValue;
      weights[target] = 0;
      present[target] = 0;
      return;
    }
    values[target] = kind == agAvg ? acc / weight : acc;
    weights[target] = weight;
    present[target] = 1;
  }
};

}  // namespace

void TTavrelCore::ComputeTotals() {
  if (!aggrRowColumn_) return;
  TotalAxis(true);
  TotalAxis(false);
}

void TTavrelCore::TotalAxis(bool vertical) {
  const int first = vertical ? 0 : ncols_;
  const int m = vertical ? ncols_ : nrows_;
  if (m == 0) return;
  const std::int64_t width = colCount_;
  const int fixedAlong = vertical ? fixedRows_ : fixedCols_;
  // The lines across which each aggregation runs: every data column for the rows pass,
  // every data row for the columns pass.
  const int acrossFirst = vertical ? fixedCols_ : fixedRows_;
  const int acrossEnd = vertical ? colCount_ : rowCount_;
  auto cell = [&](int along, int across) -> std::int64_t {
    return vertical ? static_cast<std::int64_t>(across) + static_cast<std::int64_t>(along) * width
                    : static_cast<std::int64_t>(along) + static_cast<std::int64_t>(across) * width;
  };
  // Each target line and its child lines, as axis offsets; the deepest level first so that
  // the upper levels aggregate finished subtotals.
  std::vector<std::pair<int, std::vector<int>>> plan;
  {
    const int last = first + m - 1;
    const int k = GetKeyCount(last);
    for (int q : positions_[last]) {
      std::vector<int> children;
      for (int c = q - k; c < q; ++c) children.push_back(c);
      plan.emplace_back(q, std::move(children));
    }
    for (int i = m - 2; i >= 0; --i) {
      const auto& upper = positions_[first + i];
      const auto& lower = positions_[first + i + 1];
      const std::size_t ki = static_cast<std::size_t>(GetKeyCount(first + i));
      for (std::size_t g = 0; g < upper.size(); ++g) {
        std::vector<int> children;
        for (std::size_t t = 0; t < ki && g * ki + t < lower.size(); ++t) children.push_back(lower[g * ki + t]);
        plan.emplace_back(upper[g], std::move(children));
      }
    }
  }
  std::vector<std::int64_t> children;
  for (int v = 0; v < nvals_; ++v) {
    Aggregator agg{aggr_[v], values_[v].Values(), weights_[v].Values(), values_[v].Presence()};
    for (int across = acrossFirst; across < acrossEnd; ++across)
      for (const auto& [target, lines] : plan) {
        children.clear();
        for (int line : lines) children.push_back(cell(fixedAlong + line, across));
        agg.Combine(cell(fixedAlong + target, across), children.data(), children.size());
      }
  }
}
