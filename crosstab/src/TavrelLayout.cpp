// Layout of a cross table: strides and sizes of the two axes, the corner codes and
// captions, the heading labels with their cell codes and the subtotal position table, and
// the cell queries (codes, value texts, values).
//
// An axis with fields g0 .. g(m-1) is laid out from its last field up: s(m-1) = 1 and
// s(j) = s(j+1) * k(j+1) + e(j+1), k being a field's key count and e its subtotal count (1
// with AggrRowColumn); the axis length is s(0) * k(0) + e(0). Each key's block of a field
// other than the last ends with the subtotal line of that key's group, and the axis ends
// with the grand-total line.
#include <crosstab/TavrelCore.h>

#include <algorithm>

#include <rtl/StringList.h>

namespace {
// Packs the column into the high 32 bits and the row into the low 32, so (1, 2) becomes
// 0x100000002. The casts through uint32_t stop a negative row from sign-extending over the column
// half.
std::uint64_t CellKey(int col, int row) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(col)) << 32) |
         static_cast<std::uint32_t>(row);
}
}  // namespace

// Returns to an empty 2 x 2 grid with one fixed column and one fixed row. The setup lines, the
// counts parsed from them and the key lists are left as they are.
void TTavrelCore::Reset() {
  active_ = false;
  cellText_.clear();
  for (auto& s : values_) s.Clear();
  for (auto& s : weights_) s.Clear();
  for (auto& p : positions_) p.clear();
  std::fill(std::begin(stride_), std::end(stride_), 0);
  std::fill(std::begin(subtotals_), std::end(subtotals_), 0);
  fixedCols_ = 1;
  fixedRows_ = 1;
  colCount_ = 2;
  rowCount_ = 2;
  axisLength_[0] = axisLength_[1] = 0;
}

void TTavrelCore::Deactivate() { Reset(); }

const std::vector<int>& TTavrelCore::GetSubtotalPositions(int level) const {
  // The result is a reference, so an out-of-range level needs an empty vector that outlives the
  // call.
  static const std::vector<int> none;
  return (level >= 0 && level < MaxCrossFields) ? positions_[level] : none;
}

// Works in local variables until every limit has been checked, so a refusal leaves the previous
// strides, sizes and stores untouched. It needs the final key lists, because the key counts
// determine all the sizes.
bool TTavrelCore::LayoutAxes() {
  const int n = ncols_ + nrows_;
  if (n > MaxCrossFields || nvals_ > MaxValueFields) {
    Inform("The cross table can have at most " + std::to_string(MaxCrossFields) +
           " cross fields and " + std::to_string(MaxValueFields) + " value fields");
    return false;
  }
  const int e = aggrRowColumn_ ? 1 : 0;
  std::int64_t length[2];
  std::int64_t positionCount = 0;
  int strides[MaxCrossFields] = {};
  for (int axis = 0; axis < 2; ++axis) {
    int first = axis == 0 ? 0 : ncols_;
    int m = axis == 0 ? ncols_ : nrows_;
    std::int64_t a = 1;
    // With key counts 2 and 3 and e = 1, the last field gets stride 1 and a becomes 1 * 3 + 1 = 4.
    // The first field then gets stride 4 and a becomes 4 * 2 + 1 = 9, the axis length.
    for (int j = m - 1; j >= 0; --j) {
      strides[first + j] = static_cast<int>(a);
      a = a * GetKeyCount(first + j) + e;
      if (a > MaxCells) break;  // refused below; keeps the arithmetic in range
    }
    length[axis] = a;
    // Subtotal lines of level j: one per combination of the keys of the fields before it.
    std::int64_t combos = 1;
    // For key counts 2 and 3 this adds 1 and then 2, giving 3 subtotal lines: the 9 lines of the
    // axis less its 6 leaf lines. The cap keeps the running product from overflowing.
    for (int j = 0; j < m && e != 0; ++j) {
      positionCount += combos;
      combos = std::min<std::int64_t>(combos * GetKeyCount(first + j), MaxCells);
    }
  }
  const int fixedCols = ncols_;
  const int fixedRows = nrows_ + (options_.Contains(goTavrelHeadings) ? 1 : 0);
  const std::int64_t cols = fixedCols + length[1];
  const std::int64_t rows = fixedRows + length[0];
  // The lengths are tested first, so the product is only formed from factors already known to be
  // bounded.
  if (length[0] > MaxCells || length[1] > MaxCells || cols * rows > MaxCells) {
    Inform("The cross table would need " + std::to_string(cols) + " x " + std::to_string(rows) +
           " cells, more than the limit of " + std::to_string(MaxCells));
    return false;
  }
  if (e != 0 && positionCount > MaxSubtotalPositions) {
    Inform("The cross table would need " + std::to_string(positionCount) +
           " subtotal lines, more than the limit of " + std::to_string(MaxSubtotalPositions));
    return false;
  }
  // The last offset on an axis is its length minus 1. Offsets are recorded only for subtotal
  // lines, so the limit does not apply without them.
  if (e != 0 && (length[0] - 1 > MaxAxisOffset || length[1] - 1 > MaxAxisOffset)) {
    Inform("The cross table would need " + std::to_string(std::max(length[0], length[1])) +
           " lines along one side, more than the limit of " + std::to_string(MaxAxisOffset + 1));
    return false;
  }
  // Members change only from here on. Slots beyond the fields in use are zeroed so that nothing of
  // a larger earlier layout remains.
  for (int i = 0; i < MaxCrossFields; ++i) {
    stride_[i] = i < n ? strides[i] : 0;
    subtotals_[i] = i < n ? e : 0;
    positions_[i].clear();
  }
  axisLength_[0] = static_cast<int>(length[0]);
  axisLength_[1] = static_cast<int>(length[1]);
  fixedCols_ = fixedCols;
  fixedRows_ = fixedRows;
  colCount_ = static_cast<int>(cols);
  rowCount_ = static_cast<int>(rows);
  for (int v = 0; v < MaxValueFields; ++v) {
    values_[v].Clear();
    weights_[v].Clear();
    // An axis with no fixed lines and no keys can make the product 0, and EnsureIndex would throw
    // on the resulting index of -1.
    if (v < nvals_ && cols * rows > 0) {
      // Asking for the last cell creates the whole grid as missing. The loader relies on this when
      // it writes through raw pointers, which a later growth would invalidate.
      values_[v].EnsureIndex(cols * rows - 1);
      weights_[v].EnsureIndex(cols * rows - 1);
    }
  }
  return true;
}

// The steps build on each other through CellKind, so their order matters. With two fixed columns
// and two fixed rows, the first loop puts "_D" in column 0, and the second turns (0, 0) into "_E"
// and gives (1, 0) "_B". The bottom right corner cell gets no code.
void TTavrelCore::WriteCornerAndCaptions() {
  for (int row = 0; row < fixedRows_; ++row)
    for (int col = 0; col < fixedCols_ - 1; ++col) SetCellText(col, row, "_D");
  for (int row = 0; row < fixedRows_ - 1; ++row)
    for (int col = 0; col < fixedCols_; ++col)
      SetCellText(col, row, CellKind(col, row) == "_D" ? "_E" : "_B");
  if (!options_.Contains(goTavrelHeadings)) return;
  auto caption = [&](int i) { return i < captions_->GetCount() ? captions_->Get(i) : std::string(); };
  const int n = ncols_ + nrows_;
  const int captionRow = fixedRows_ - 1;
  std::string joined;
  for (int v = 0; v < nvals_; ++v) {
    if (v > 0) joined += ',';
    joined += caption(n + v);
  }
  // Every data column carries the same text in the caption row: the value captions joined by
  // commas.
  for (int col = fixedCols_; col < colCount_; ++col) SetCellText(col, captionRow, joined);
  if (fixedCols_ > 0) {
    // The caption is appended to the code already in the cell, so running this twice without
    // clearing the texts would append it twice.
    for (int i = 0; i < ncols_; ++i) SetCellText(i, captionRow, CellKind(i, captionRow) + caption(i));
    for (int j = 0; j < nrows_; ++j)
      SetCellText(ncols_ - 1, j, CellKind(ncols_ - 1, j) + caption(ncols_ + j));
  }
}

void TTavrelCore::WriteHeadingLabels() {
  // WriteAxisLabels appends to these lists, so old positions would otherwise stay in front of the
  // new ones.
  for (auto& p : positions_) p.clear();
  WriteAxisLabels(true);
  WriteAxisLabels(false);
}

// Walks the axis once per field, writing each key's block and recording the offsets of the
// subtotal lines. These are appended in ascending order, one per key combination of the fields
// above, and TotalAxis depends on that order to match groups with their children.
void TTavrelCore::WriteAxisLabels(bool vertical) {
  const int first = vertical ? 0 : ncols_;
  const int m = vertical ? ncols_ : nrows_;
  const char* before = vertical ? "_B" : "_D";
  const char* after = vertical ? "_A" : "_C";
  auto set = [&](int j, int offset, const std::string& text) {
    if (vertical)
      SetCellText(j, fixedRows_ + offset, text);
    else
      SetCellText(fixedCols_ + offset, j, text);
  };
  for (int j = 0; j < m; ++j) {
    const int f = first + j;
    const int kj = GetKeyCount(f);
    const int length = stride_[f];
    // Picks the middle line, or the upper of the two middle ones: length 5 gives 2 and length 4
    // gives 1.
    int label = length - length / 2 - 1;
    if (j < m - 2 && stride_[f + 1] > 0) {  // a stride is 0 only below a field without keys
      int sub = stride_[f + 1];
      label = sub * (label / sub + 1) - 1;
    }
    std::int64_t combos = 1;
    for (int i = 0; i < j; ++i) combos *= GetKeyCount(first + i);
    int p = 0;
    for (std::int64_t c = 0; c < combos; ++c) {
      for (int x = 0; x < kj; ++x) {
        const std::string key = keys_[f]->Get(x);
        for (int line = 0; line < length; ++line) {
          if (line < label)
            set(j, p + line, before);
          else if (line == label)
            set(j, p + line, length == 1 ? key : "_X" + key);
          else
            set(j, p + line, after);
        }
        p += length;
      }
      if (subtotals_[f] != 0) {
        set(j, p, j == 0 ? aggrCaption_ : aggrSubCaption_);
        // With key counts 2 and 3, level 1 records 3 and 7 and level 0 records 8. After 7, t is 2
        // and divides evenly by the 2 keys above, so p also steps over the grand total at 8.
        positions_[f].push_back(p);
        ++p;
        // Step over the subtotal lines of the levels above that close here too.
        std::int64_t t = c + 1;
        for (int i = j - 1; i >= 0; --i) {
          int ki = GetKeyCount(first + i);
          if (ki == 0 || t % ki != 0) break;
          ++p;
          t /= ki;
        }
      }
    }
  }
}

// A stored text wins. Otherwise a data cell answers with the null caption and any other cell with
// an empty string, which WriteCornerAndCaptions uses to tell cells without a code.
std::string TTavrelCore::CellKind(int col, int row) const {
  auto it = cellText_.find(CellKey(col, row));
  if (it != cellText_.end() && !it->second.empty()) return it->second;
  if (col >= fixedCols_ && row >= fixedRows_ && col < colCount_ && row < rowCount_) return nullCaption_;
  return std::string();
}

void TTavrelCore::SetCellText(int col, int row, const std::string& text) {
  // Empty texts are erased, so the map holds only cells that have something to show.
  if (text.empty())
    cellText_.erase(CellKey(col, row));
  else
    cellText_[CellKey(col, row)] = text;
}

// Missing fields keep their place in the list: with two fields and only the second present, the
// null caption comes first, then a comma and the number.
std::string TTavrelCore::ValueText(int col, int row) const {
  std::string result;
  for (int v = 0; v < nvals_; ++v) {
    if (v > 0) result += ',';
    if (HasValue(v, col, row))
      result += FloatToStrF(GetValue(v, col, row), fpFormat_, fpPrecision_, fpDigits_);
    else
      result += nullCaption_;
  }
  return result;
}

bool TTavrelCore::HasValue(int v, int col, int row) const {
  // Cells are numbered row by row, so a column past the end has to be refused here or it would
  // address a cell of the next row.
  if (v < 0 || v >= MaxValueFields || col < 0 || row < 0 || col >= colCount_) return false;
  return values_[v].HasValue(CellIndex(col, row));
}

double TTavrelCore::GetValue(int v, int col, int row) const {
  if (v < 0 || v >= MaxValueFields || col < 0 || row < 0 || col >= colCount_) return MissingValue;
  return values_[v].Get(CellIndex(col, row));
}

void TTavrelCore::SetValue(int v, int col, int row, double value) {
  // Throws instead of ignoring the call, because Put would otherwise grow the store beyond the
  // grid.
  if (v < 0 || v >= MaxValueFields || col < 0 || row < 0 || col >= colCount_ || row >= rowCount_)
    throw ETavrelError("Cell (" + std::to_string(col) + ", " + std::to_string(row) +
                       ") of value field " + std::to_string(v) + " is outside the cross table");
  values_[v].Put(CellIndex(col, row), value);
  // The cell now weighs as one record, however many were combined in it before. Totals already
  // computed are not updated.
  weights_[v].Put(CellIndex(col, row), 1);
}

TDoubles* TTavrelCore::GetValueStore(int v) {
  return (v >= 0 && v < MaxValueFields) ? &values_[v] : nullptr;
}

TDoubles* TTavrelCore::GetWeightStore(int v) {
  return (v >= 0 && v < MaxValueFields) ? &weights_[v] : nullptr;
}
