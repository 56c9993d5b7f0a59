// Filter expressions of TDataSet.Filter: comparisons of fields with constants (and with
// each other) joined by AND, OR and NOT, with parentheses:
//     Country = 'Germany' and (Population > 1000000 or Capital = Null)
//     Name = 'A*'                 (a trailing * compares a prefix, unless foNoPartialCompare)
// Field names may be written in [brackets]. A malformed expression or an unknown field
// raises EDatabaseError when the filter is set, so it never filters as if it were true.
#pragma once
#include <db/DB.h>

#include <memory>
#include <string>

namespace db::detail {

class FilterExpression {
public:
  FilterExpression(const std::string& text, TDataSet* dataSet, TFilterOptions options);
  ~FilterExpression();
  // Evaluates the expression on the fields as the dataset reads them now.
  bool Evaluate(TDataSet* dataSet) const;

  struct Node;

private:
  std::unique_ptr<Node> root_;
  TFilterOptions options_;
};

}  // namespace db::detail
