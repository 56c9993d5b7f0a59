// TDBTavrel: collapsing and expanding groups, ExpandAll, and dragging a cross field to
// another place, which lays the table out anew and moves the stored values (and the record
// counts behind them) to their new cells without reading the dataset again.
#include <crosstab/Tavrel.h>

#include <rtl/StringList.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <win/Windows.h>

#include <algorithm>

// ---- Collapsing ---------------------------------------------------------------------------

void TDBTavrel::RemoveLogical(std::vector<int>& map, int from, int to) {
  // Both ends are inclusive. Logical lines already missing from the map are simply not found, and
  // from > to removes nothing, so a group holding collapsed subgroups can be folded without a
  // check.
  map.erase(std::remove_if(map.begin(), map.end(), [&](int v) { return v >= from && v <= to; }), map.end());
}

// The two-character code in front of the heading text decides what can happen: "_X" marks a label
// that can collapse, "_S" one that is collapsed. kind 0 only collapses and kind 1 only expands;
// the double-click passes 2, which does whichever fits the code.
void TDBTavrel::ShrinkExpandGroup(int col, int row, int kind) {
  if (!GetActive() || !core_->GetTavrelOptions().Contains(goTavrelShrinkExpand)) return;
  if (col < 0 || row < 0 || col >= GetColCount() || row >= GetRowCount()) return;
  const int lc = LogicalCol(col), lr = LogicalRow(row);
  const std::string t = core_->CellKind(lc, lr);
  if (t.size() < 2 || t[0] != '_') return;
  const bool collapse = t[1] == 'X' && kind != 1;
  const bool expand = t[1] == 'S' && kind != 0;
  if (!collapse && !expand) return;
  bool vertical;
  int level;
  if (col < GetFixedCols() && row >= GetFixedRows()) {
    vertical = true;
    level = col;
    // The last field of an axis has no field below it whose lines could fold, so its labels do
    // nothing.
    if (level + 1 >= GetCrossCols()) return;
  } else if (row < GetCrossRows() && col >= GetFixedCols()) {
    vertical = false;
    level = row;
    if (level + 1 >= GetCrossRows()) return;
  } else {
    return;
  }
  // Collapsing works from the logical line alone, but expanding also needs the visible one,
  // because that is where the hidden lines go back into the map.
  if (collapse)
    CollapseAxis(vertical, level, vertical ? lr : lc, t.substr(2));
  else
    ExpandAxis(vertical, level, vertical ? row : col, vertical ? lr : lc);
  if (vertical) {
    // The maps now have a different length; the grid's count must equal it, since each visible
    // line is looked up there.
    SetRowCount(int(rowMap_.size()));
    if (core_->GetTavrelOptions().Contains(goTavrelRowSizing)) ApplySavedSizes(true);
  } else {
    SetColCount(int(colMap_.size()));
    const TTavrelOptions o = core_->GetTavrelOptions();
    if (o.Contains(goTavrelColSizing) || o.Contains(goTavrelAutoColWidth)) ApplySavedSizes(false);
  }
  Invalidate();
}

void TDBTavrel::CollapseAxis(bool vertical, int level, int logicalLine, const std::string& label) {
  const int f = vertical ? level : GetCrossCols() + level;
  const int n = core_->GetStride(f);
  const int axisFixed = vertical ? core_->GetFixedRows() : core_->GetFixedCols();
  int p = -1;
  // Finds the subtotal closing the block: the first one at or after the clicked line. This relies
  // on the positions being in ascending order. They count from the first line after the headings,
  // hence axisFixed.
  for (int pos : core_->GetSubtotalPositions(f + 1))
    if (axisFixed + pos >= logicalLine) {
      p = axisFixed + pos;
      break;
    }
  if (p < 0) return;
  RemoveLogical(vertical ? rowMap_ : colMap_, p - n + 1, p - 1);
  if (vertical)
    core_->SetCellText(level, p, "_S" + label);
  else
    core_->SetCellText(p, level, "_S" + label);
  // The label moves from its own line to the subtotal line, so that line takes over the larger of
  // the two saved sizes.
  std::vector<int>& saved = vertical ? savedHeights_ : savedWidths_;
  if (saved[std::size_t(logicalLine)] > saved[std::size_t(p)]) saved[std::size_t(p)] = saved[std::size_t(logicalLine)];
}

// Undoes CollapseAxis: logicalLine is the subtotal left standing for the block, visibleLine its
// place in the map. With a stride of 5 and logicalLine 10, the entry 10 is replaced by 6, 7, 8, 9,
// 10.
void TDBTavrel::ExpandAxis(bool vertical, int level, int visibleLine, int logicalLine) {
  const int first = vertical ? 0 : GetCrossCols();
  const int m = vertical ? GetCrossCols() : GetCrossRows();
  const int n = core_->GetStride(first + level);
  std::vector<int>& map = vertical ? rowMap_ : colMap_;
  // The subtotal's entry goes first because the inserted range ends with that same line; otherwise
  // it would be shown twice.
  map.erase(map.begin() + visibleLine);
  std::vector<int> lines;
  for (int i = logicalLine - n + 1; i <= logicalLine; ++i) lines.push_back(i);
  map.insert(map.begin() + visibleLine, lines.begin(), lines.end());
  if (vertical)
    core_->SetCellText(level, logicalLine, "_A");
  else
    core_->SetCellText(logicalLine, level, "_C");
  // Collapsed subgroups stay collapsed.
  for (int i = m - 2; i > level; --i) {
    const int si = core_->GetStride(first + i);
    int line = logicalLine;
    while (line > logicalLine - n) {
      const std::string t = vertical ? core_->CellKind(i, line) : core_->CellKind(line, i);
      if (t.size() >= 2 && t[0] == '_' && t[1] == 'S') {
        RemoveLogical(map, line - si + 1, line - 1);
        line -= si;
      } else {
        --line;
      }
    }
  }
}

// Rewriting the heading labels is part of the expansion: it replaces the "_S" marks, which would
// otherwise still show groups as collapsed although all their lines are back.
void TDBTavrel::ExpandAll() {
  if (!GetActive()) return;
  SetColCount(fullCols_);
  SetRowCount(fullRows_);
  ResetMaps();
  // Gives both vectors one entry per logical line before the loops fill them. The loops can use i
  // for the visible and the logical line alike because the maps have just been reset.
  savedHeights_.assign(std::size_t(fullRows_), GetDefaultRowHeight());
  savedWidths_.assign(std::size_t(fullCols_), GetDefaultColWidth());
  for (int i = 0; i < fullRows_; ++i) savedHeights_[std::size_t(i)] = GetRowHeights(i);
  for (int i = 0; i < fullCols_; ++i) savedWidths_[std::size_t(i)] = GetColWidths(i);
  core_->WriteHeadingLabels();
  Invalidate();
}

// ---- Dropping -----------------------------------------------------------------------------

int TDBTavrel::DropPosition(int x, int y) {
  // Returns a gap number, or -1 outside the cells. Gaps 0 to nc lie around the heading columns, nc
  // + 1 to nc + nr + 1 around the heading rows. With nc = 3 and nr = 1, the left half of column 1
  // gives 1 and its right half 2; the upper half of row 0 gives 4, the lower half 5.
  int col = -1, row = -1;
  MouseToCell(x, y, col, row);
  if (col < 0 || row < 0) return -1;
  const TRect r = CellRect(col, row);
  const int nc = GetCrossCols(), nr = GetCrossRows();
  int t;
  if (col < GetFixedCols())
    t = col + (x >= (r.left + r.right) / 2 ? 1 : 0);
  else
    t = nc + 1 + row + (y >= (r.top + r.bottom) / 2 ? 1 : 0);
  // A point below the last row gap counts as that gap. Without heading columns it means gap 0
  // instead, which makes the field a column field: with nc = 0 and nr = 4, row 5 gives 6 or 7,
  // both above 5, so 0.
  if (t > nc + nr + 1) t = GetFixedCols() > 0 ? nc + nr + 1 : 0;
  return t;
}

// Refuses the two gaps bordering the source itself, where a drop would change nothing. Row fields
// are shifted by one because the boundary between the sides has two gap numbers, nc and nc + 1:
// with nc = 3, source 1 excludes 1 and 2, source 3 excludes 4 and 5. The upper limit of target is
// checked in RelayoutAfterDrag.
bool TDBTavrel::ValidDropPoint(int source, int target) const {
  if (target < 0 || source < 0) return false;
  if (source >= GetCrossCols()) return target != source + 1 && target != source + 2;
  return target != source && target != source + 1;
}

// Moves field s to gap t, numbered as in DropPosition. The field order and split are changed first
// and the axes laid out; then each old leaf cell is broken down into its key indexes, from which
// its new cell follows. Returns false for bad arguments or a refused layout.
bool TDBTavrel::RelayoutAfterDrag(int s, int t) {
  if (!GetActive()) return false;
  TTavrelCore& core = *core_;
  const int nc = core.GetCrossCols(), nr = core.GetCrossRows(), n = nc + nr, nv = core.GetValueCount();
  if (s < 0 || s >= n || t < 0 || t > n + 1) return false;
  const int fr0 = core.GetFixedRows(), fc0 = core.GetFixedCols();
  const int w0 = core.GetColCount(), rows0 = core.GetRowCount();
  // Strides and key counts must be read now: LayoutAxes replaces them, and decompose needs the old
  // ones to read the old line numbers.
  int oldStride[TTavrelCore::MaxCrossFields] = {}, keyCount[TTavrelCore::MaxCrossFields] = {};
  for (int i = 0; i < n; ++i) {
    oldStride[i] = core.GetStride(i);
    keyCount[i] = core.GetKeyCount(i);
  }
  // The new split, and the target in setup order.
  int nc1 = nc, nr1 = nr, tt = t;
  // tt is the gap with the doubled boundary taken out. With nc = 3 and nr = 1, dragging field 1 to
  // gap 4 gives a 2/2 split and tt = 3, so the order becomes 0, 2, 1, 3 and field 1 is the first
  // row field.
  if (s < nc && t > nc) {
    nc1 = nc - 1;
    nr1 = nr + 1;
    tt = t - 1;
  } else if (s >= nc && t <= nc) {
    nc1 = nc + 1;
    nr1 = nr - 1;
  } else if (s >= nc) {
    tt = t - 1;
  }
  // oldOf[i]: the old position of the field that stands at position i afterwards.
  std::vector<int> oldOf(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) oldOf[std::size_t(i)] = i;
  // When s equals tt the order stays and only the split moves, as when field 3 goes to gap 3 with
  // nc = 3: it becomes the last column field.
  if (s != tt) {
    // Erasing s moves everything behind it down by one, so a destination further on is one less.
    const int dest = s < tt ? tt - 1 : tt;
    oldOf.erase(oldOf.begin() + s);
    oldOf.insert(oldOf.begin() + dest, s);
  }
  // Keep what a refused layout puts back.
  std::vector<std::vector<std::string>> keys(static_cast<std::size_t>(n));
  std::vector<std::string> names(static_cast<std::size_t>(n)), captions(static_cast<std::size_t>(n));
  TStrings* nameList = core.GetFieldNames();
  TStrings* captionList = core.GetCaptions();
  for (int i = 0; i < n; ++i) {
    TStringList* k = core.GetKeys(i);
    for (int j = 0; j < k->GetCount(); ++j) keys[std::size_t(i)].push_back(k->Get(j));
    names[std::size_t(i)] = i < nameList->GetCount() ? nameList->Get(i) : std::string();
    captions[std::size_t(i)] = i < captionList->GetCount() ? captionList->Get(i) : std::string();
  }
  // Fills the core's lists from the copies above, not from the lists themselves, so it can run a
  // second time with the identity order to undo the first.
  auto arrange = [&](const std::vector<int>& order) {
    for (int i = 0; i < n; ++i) {
      const std::size_t o = std::size_t(order[std::size_t(i)]);
      TStringList* k = core.GetKeys(i);
      k->Clear();
      for (const auto& key : keys[o]) k->Add(key);
      if (i < nameList->GetCount()) nameList->Put(i, names[o]);
      if (i < captionList->GetCount()) captionList->Put(i, captions[o]);
    }
  };
  std::vector<TDoubles> oldValues, oldWeights;
  for (int v = 0; v < nv; ++v) {
    // The stores are moved out rather than copied, then cleared so that the layout starts from
    // empty ones. oldValues and oldWeights own the numbers until they are copied to their new
    // cells or handed back.
    oldValues.push_back(std::move(*core.GetValueStore(v)));
    oldWeights.push_back(std::move(*core.GetWeightStore(v)));
    core.GetValueStore(v)->Clear();
    core.GetWeightStore(v)->Clear();
  }
  arrange(oldOf);
  core.SetCrossSplit(nc1, nr1);
  if (!core.LayoutAxes()) {
    // Refused: the old arrangement and values come back untouched.
    std::vector<int> identity(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) identity[std::size_t(i)] = i;
    arrange(identity);
    core.SetCrossSplit(nc, nr);
    for (int v = 0; v < nv; ++v) {
      *core.GetValueStore(v) = std::move(oldValues[std::size_t(v)]);
      *core.GetWeightStore(v) = std::move(oldWeights[std::size_t(v)]);
    }
    Invalidate();
    return false;
  }
  core.ClearCellTexts();
  core.WriteCornerAndCaptions();
  ApplyLayout();
  // Key indexes of every old leaf line along each axis (-1 for subtotal lines).
  auto decompose = [&](int first, int m, int length, std::vector<std::vector<int>>& out) {
    // Reads a line offset as a mixed-radix number. With 3 and 4 keys and strides 5 and 1, offset 7
    // gives 7 / 5 = 1, rest 2, so keys {1, 2}. Offset 9 gives 1, rest 4; 4 is no key index, so it
    // is a subtotal line. Offset 15 gives 3 for the first field and is the total.
    out.assign(std::size_t(length), {});
    for (int off = 0; off < length; ++off) {
      std::vector<int> idx(static_cast<std::size_t>(m));
      int rem = off;
      bool leaf = true;
      for (int j = 0; j < m && leaf; ++j) {
        const int st = oldStride[first + j];
        const int x = st > 0 ? rem / st : 0;
        if (x >= keyCount[first + j]) leaf = false;
        idx[std::size_t(j)] = x;
        rem = st > 0 ? rem % st : 0;
      }
      if (leaf && rem == 0) out[std::size_t(off)] = std::move(idx);
    }
  };
  std::vector<std::vector<int>> rowKeys, colKeys;
  decompose(0, nc, rows0 - fr0, rowKeys);
  decompose(nc, nr, w0 - fc0, colKeys);
  // newOf[old field] = new position.
  std::vector<int> newOf(static_cast<std::size_t>(n));
  // The inverse of oldOf: an order of 3, 0, 1, 2 gives newOf = 1, 2, 3, 0.
  for (int i = 0; i < n; ++i) newOf[std::size_t(oldOf[std::size_t(i)])] = i;
  const int fr1 = core.GetFixedRows(), fc1 = core.GetFixedCols(), w1 = core.GetColCount();
  std::vector<int> newStride(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) newStride[std::size_t(i)] = core.GetStride(i);
  // Each old key index contributes to the new row (new column field) or column (new row
  // field); the sums are made once per old line, so each cell costs one addition per axis.
  struct Offset {
    std::int64_t row = 0, col = 0;
    bool leaf = false;
  };
  auto offsets = [&](const std::vector<std::vector<int>>& keys, int firstField, int m, bool anyField) {
    std::vector<Offset> out(keys.size());
    for (std::size_t line = 0; line < keys.size(); ++line) {
      const auto& k = keys[line];
      // An empty key list means a subtotal line only if the axis has fields. Without any, the list
      // is empty for every line, and the line must still count as a leaf, with offset 0.
      if (anyField && k.empty()) continue;
      Offset o;
      o.leaf = true;
      for (int j = 0; j < m; ++j) {
        const int nf = newOf[std::size_t(firstField + j)];
        const std::int64_t d = std::int64_t(k[std::size_t(j)]) * newStride[std::size_t(nf)];
        if (nf < nc1) o.row += d;
        else o.col += d;
      }
      out[line] = o;
    }
    return out;
  };
  const std::vector<Offset> rowOffsets = offsets(rowKeys, 0, nc, nc > 0);
  const std::vector<Offset> colOffsets = offsets(colKeys, nc, nr, nr > 0);
  struct Stores {
    const double* oldValue;
    const double* oldWeight;
    const std::uint8_t* oldPresent;
    std::int64_t oldCount;
    double* value;
    double* weight;
    std::uint8_t* present;
    std::int64_t count;
  };
  std::vector<Stores> stores;
  for (int v = 0; v < nv; ++v) {
    TDoubles& ov = oldValues[std::size_t(v)];
    TDoubles& ow = oldWeights[std::size_t(v)];
    // The raw pointers hold only while no store is resized, so nothing in the copy loop may do
    // that. The smaller count of values and weights bounds the index for both arrays.
    stores.push_back({ov.Values(), ow.Values(), ov.Presence(), std::min(ov.Count(), ow.Count()),
                      core.GetValueStore(v)->Values(), core.GetWeightStore(v)->Values(),
                      core.GetValueStore(v)->Presence(),
                      std::min(core.GetValueStore(v)->Count(), core.GetWeightStore(v)->Count())});
  }
  for (int ro = 0; ro < rows0 - fr0; ++ro) {
    const Offset& r = rowOffsets[std::size_t(ro)];
    if (!r.leaf) continue;
    // Cells are stored row by row over the full width, headings included: with fr0 = 2, ro = 3, w0
    // = 10 and fc0 = 3 the row's data starts at 5 * 10 + 3 = 53.
    const std::int64_t oldRowBase = std::int64_t(fr0 + ro) * w0 + fc0;
    for (int co = 0; co < w0 - fc0; ++co) {
      const Offset& c = colOffsets[std::size_t(co)];
      if (!c.leaf) continue;
      const std::int64_t oldIndex = oldRowBase + co;
      // A field contributes to either the row or the column, so the parts from both old axes can
      // be added. With fc1 = 3, fr1 = 2, w1 = 10, c.col = 1 and r.row = 4, the others 0, the index
      // is 4 + 6 * 10 = 64.
      const std::int64_t newIndex = (fc1 + r.col + c.col) + (fr1 + r.row + c.row) * w1;
      for (const Stores& st : stores) {
        // Cells without a value are skipped, so they stay empty in the new table instead of
        // turning into zeros.
        if (oldIndex >= st.oldCount || st.oldPresent[oldIndex] == 0 || newIndex >= st.count) continue;
        // The engine keeps weights as bare entries (no presence of their own).
        st.value[newIndex] = st.oldValue[oldIndex];
        st.weight[newIndex] = st.oldWeight[oldIndex];
        st.present[newIndex] = 1;
      }
    }
  }
  core.WriteHeadingLabels();
  // Only leaf cells were moved, so subtotals and totals have to be computed afresh, after the last
  // value is in place.
  core.ComputeTotals();
  dragSource_ = dragTarget_ = -1;
  if (core.GetTavrelOptions().Contains(goTavrelAutoColWidth)) AutoColWidths();
  TakeSavedSizes();
  // The handler is called once the table is complete, so it can already read the new order and
  // totals.
  if (OnRowColumnChanged) OnRowColumnChanged(this);
  Invalidate();
  return true;
}

// ---- Mouse --------------------------------------------------------------------------------

void TDBTavrel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomGrid::MouseDown(button, shift, x, y);
  // At run time, a click that has not made the grid the active control goes no further: no
  // selection event, no collapsing, no drag.
  if (!GetComponentState().Contains(csDesigning) && GetParentForm(this) && !IsActiveControl()) {
    SetMouseCapture(false);
    return;
  }
  if (!GetActive()) return;
  int col = -1, row = -1;
  MouseToCell(x, y, col, row);
  if (col < 0 || row < 0) return;
  const bool heading = col < GetFixedCols() || row < GetFixedRows();
  if (button == mbLeft && shift.Contains(ssDouble)) {
    if (heading)
      ShrinkExpandGroup(col, row, 2);
    else if (OnDblClickXCell)
      OnDblClickXCell(this, col, row);
    return;
  }
  // The base class has already handled the press, so a grab of a sizing line shows in the state
  // here and must not start a field drag too.
  const TGridState state = GetGridState();
  if (state == gsRowSizing || state == gsColSizing) return;
  if (!core_->GetTavrelOptions().Contains(goTavrelRunTimeDragging) || button != mbLeft) return;
  const bool headingColumn = col < GetFixedCols() && row >= GetFixedRows();
  const bool headingRow = row < GetCrossRows() && col >= GetFixedCols();
  // The corner and the caption row are no field headings either, so a click there raises
  // OnSelectXCell just as a data cell does.
  if (!headingColumn && !headingRow) {
    if (OnSelectXCell) OnSelectXCell(this, col, row);
    return;
  }
  dragging_ = true;
  // The source is a position in setup order, column fields first: with 3 heading columns, row 0 is
  // field 3.
  dragSource_ = headingColumn ? col : GetFixedCols() + row;
  dragTarget_ = DropPosition(x, y);
  if (!ValidDropPoint(dragSource_, dragTarget_)) dragTarget_ = -1;
  TStrings* captions = core_->GetCaptions();
  dragLabel_->SetParent(this);
  dragLabel_->SetCaption(dragSource_ < captions->GetCount() ? captions->Get(dragSource_) : std::string());
  dragLabel_->SetAutoSize(true);
  dragLabel_->SetLeft(x + 6);
  dragLabel_->SetTop(y);
  dragLabel_->SetVisible(true);
  savedCursor_ = GetCursor();
  SetCursor(crCross);
  SetMouseCapture(true);
}

void TDBTavrel::MouseMove(TShiftState shift, int x, int y) {
  if (!dragging_) {
    TCustomGrid::MouseMove(shift, x, y);
    return;
  }
  dragLabel_->SetLeft(x + 6);
  dragLabel_->SetTop(y);
  int col = -1, row = -1;
  MouseToCell(x, y, col, row);
  // These early returns leave dragTarget_ and the marker as they were, so releasing the button
  // there still drops at the last marked gap.
  if (col < 0 || row < 0) return;
  if (col < GetFixedCols() && row < GetFixedRows()) return;
  // Data cells and the caption row are no drop zone, except the first row and the first
  // column: with no cross row field left the caption row is row 0, and it is where a field is
  // dropped to become a cross row field again; with no cross column field, column 0 is where
  // one becomes a cross column field again.
  if (col >= GetFixedCols() && row >= GetCrossRows() && col != 0 && row != 0) return;
  int t = DropPosition(x, y);
  if (!ValidDropPoint(dragSource_, t)) t = -1;
  dragTarget_ = t;
  DrawMarker(t);
}

void TDBTavrel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (!dragging_) {
    // Read before the base call, because handling the release may end the sizing state.
    const TGridState state = GetGridState();
    TCustomGrid::MouseUp(button, shift, x, y);
    if (state == gsRowSizing || state == gsColSizing) {
      // Keep the new size for the logical line it was given to.
      for (int i = 0; i < GetRowCount(); ++i) savedHeights_[std::size_t(LogicalRow(i))] = GetRowHeights(i);
      for (int i = 0; i < GetColCount(); ++i) savedWidths_[std::size_t(LogicalCol(i))] = GetColWidths(i);
    }
    return;
  }
  DrawMarker(-1);
  const int source = dragSource_, target = dragTarget_;
  EndDrag();
  if (GetActive() && ValidDropPoint(source, target)) {
    // The drop works on the full table, so collapsed groups are expanded first and their "_S"
    // labels rewritten. If the layout is then refused, the grid stays expanded.
    SetColCount(fullCols_);
    SetRowCount(fullRows_);
    ResetMaps();
    core_->WriteHeadingLabels();
    RelayoutAfterDrag(source, target);
  } else {
    dragTarget_ = -1;
  }
  Invalidate();
}

// Ends only the visible side of the drag and the mouse capture. dragSource_ and dragTarget_ are
// left alone; MouseUp or RelayoutAfterDrag resets the target.
void TDBTavrel::EndDrag() {
  if (markerPos_ >= 0) DrawMarker(-1);
  dragging_ = false;
  dragLabel_->SetVisible(false);
  SetCursor(savedCursor_);
  SetMouseCapture(false);
}

// The marker is painted (inverted) by Paint; moving it repaints the strips it leaves and
// enters.
void TDBTavrel::DrawMarker(int pos) {
  if (pos == markerPos_) return;
  // Turns a gap number into a strip five pixels wide around the grid line. With 3 heading columns,
  // gap 2 lies after the widths of columns 0 and 1, and gap 5 after 5 - 3 - 1 = 1 row, below row
  // 0. A negative gap gives an empty rectangle.
  auto strip = [&](int p) -> TRect {
    if (p < 0) return TRect{};
    if (p < GetFixedCols() + 1) {
      int x = 0;
      for (int i = 0; i < p && i < GetColCount(); ++i) x += GetColWidths(i) + GetGridLineWidth();
      return TRect{x - 2, 0, x + 3, GetClientHeight()};
    }
    int y = 0;
    for (int i = 0; i < p - GetFixedCols() - 1 && i < GetRowCount(); ++i) y += GetRowHeights(i) + GetGridLineWidth();
    return TRect{0, y - 2, GetClientWidth(), y + 3};
  };
  // Without a window there is nothing to repaint, but the position and rectangle below are still
  // updated.
  if (HandleAllocated()) {
    if (markerPos_ >= 0) {
      TRect r = strip(markerPos_);
      ::InvalidateRect(GetHandle(), &r, false);
    }
    if (pos >= 0) {
      TRect r = strip(pos);
      ::InvalidateRect(GetHandle(), &r, false);
    }
  }
  markerPos_ = pos;
  markerRect_ = strip(pos);
}
