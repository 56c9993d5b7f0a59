// TStringGrid: a draw grid whose cells hold strings and objects, also seen as a TStrings per
// row and per column.
#include <vcl/Grids.h>

#include <classes/Published.h>

#include <utility>

// Publishes the grid's properties and events, then implements sparse storage of a text and an
// object pointer per cell, in a map keyed by row and then by column. Reads and writes of cells
// pass a range check before they reach the map, and a cell with no entry reads as empty text and a
// null object. The row and column views hold no text of their own: they turn one index into a
// column and row pair and call the grid. Moving a column or row renumbers the map keys before the
// base class is told.
IMPLEMENT_CLASS(TStringGrid) {
  Published<&TStringGrid::GetColCount, &TStringGrid::SetColCount>("ColCount", 5);
  Published<&TStringGrid::GetRowCount, &TStringGrid::SetRowCount>("RowCount", 5);
  Published<&TStringGrid::GetFixedCols, &TStringGrid::SetFixedCols>("FixedCols", 1);
  Published<&TStringGrid::GetFixedRows, &TStringGrid::SetFixedRows>("FixedRows", 1);
  Published<&TStringGrid::GetDefaultColWidth, &TStringGrid::SetDefaultColWidth>("DefaultColWidth", 64);
  Published<&TStringGrid::GetDefaultRowHeight, &TStringGrid::SetDefaultRowHeight>("DefaultRowHeight", 24);
  Published<&TStringGrid::GetDefaultDrawing, &TStringGrid::SetDefaultDrawing>("DefaultDrawing", true);
  Published<&TStringGrid::GetFixedColor, &TStringGrid::SetFixedColor>("FixedColor", clBtnFace).Type(TypeInfo_TColor());
  Published<&TStringGrid::GetGridLineWidth, &TStringGrid::SetGridLineWidth>("GridLineWidth", 1);
  Published<&TStringGrid::GetOptions, &TStringGrid::SetOptions>("Options");
  Published<&TStringGrid::GetScrollBars, &TStringGrid::SetScrollBars>("ScrollBars", ssBoth);
  Published<&TStringGrid::GetBorderStyle, &TStringGrid::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&TStringGrid::GetColor, &TStringGrid::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TStringGrid::GetFont, &TStringGrid::SetFont>("Font");
  Published<&TStringGrid::GetTabOrder, &TStringGrid::SetTabOrder>("TabOrder");
  Published<&TStringGrid::GetTabStop, &TStringGrid::SetTabStop>("TabStop", true);
  Published<&TStringGrid::OnClick>("OnClick");
  Published<&TStringGrid::OnDrawCell>("OnDrawCell");
  Published<&TStringGrid::OnSelectCell>("OnSelectCell");
  Published<&TStringGrid::OnGetEditText>("OnGetEditText");
  Published<&TStringGrid::OnSetEditText>("OnSetEditText");
  Published<&TStringGrid::OnGetEditMask>("OnGetEditMask");
  Published<&TStringGrid::OnTopLeftChanged>("OnTopLeftChanged");
  Published<&TStringGrid::OnColumnMoved>("OnColumnMoved");
  Published<&TStringGrid::OnRowMoved>("OnRowMoved");
  Published<&TStringGrid::OnKeyDown>("OnKeyDown");
  Published<&TStringGrid::OnKeyPress>("OnKeyPress");
}

// ---- TStringGridStrings ---------------------------------------------------------------------
Integer TStringGridStrings::GetCount() { return isRow_ ? grid_->GetColCount() : grid_->GetRowCount(); }

// The view's own index_ stays fixed while index runs along the line. With index_ 2, Get(3) reads
// column 3, row 2 in a row view, but column 2, row 3 in a column view. An index out of range
// throws from the grid's Check.
std::string TStringGridStrings::Get(Integer index) {
  return isRow_ ? grid_->GetCells(index, index_) : grid_->GetCells(index_, index);
}

void TStringGridStrings::Put(Integer index, const std::string& s) {
  if (isRow_) grid_->SetCells(index, index_, s);
  else grid_->SetCells(index_, index, s);
}

TObject* TStringGridStrings::GetObject(Integer index) {
  return isRow_ ? grid_->GetObjects(index, index_) : grid_->GetObjects(index_, index);
}

void TStringGridStrings::PutObject(Integer index, TObject* object) {
  if (isRow_) grid_->SetObjects(index, index_, object);
  else grid_->SetObjects(index_, index, object);
}

// Adding an empty string returns the index of a free cell but leaves it free, so the next Add gets
// the same index.
Integer TStringGridStrings::Add(const std::string& s) {
  // The first cell without text and object takes it; a full row or column takes nothing.
  int count = GetCount();
  for (int i = 0; i < count; ++i)
    if (Get(i).empty() && !GetObject(i)) {
      Put(i, s);
      return i;
    }
  return -1;
}

// A view's length is the grid's column or row count, so lines cannot be inserted or deleted
// through it.
void TStringGridStrings::Insert(Integer, const std::string&) {
  throw EInvalidGridOperation("Invalid grid operation");
}

void TStringGridStrings::Delete(Integer) { throw EInvalidGridOperation("Invalid grid operation"); }

// Empties the cells but leaves the count as it was. The objects are only detached, not deleted.
void TStringGridStrings::Clear() {
  int count = GetCount();
  for (int i = 0; i < count; ++i) {
    Put(i, std::string());
    PutObject(i, nullptr);
  }
}

// ---- TStringGrid ----------------------------------------------------------------------------
TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner) {}

// The grid owns the views it handed out, so callers must not delete them or use them after the
// grid is gone. Objects attached to cells are not freed here.
TStringGrid::~TStringGrid() {
  for (auto& [i, s] : rows_) delete s;
  for (auto& [i, s] : cols_) delete s;
}

void TStringGrid::Check(int aCol, int aRow) const {
  if (aCol < 0 || aCol >= GetColCount() || aRow < 0 || aRow >= GetRowCount())
    throw EInvalidGridOperation("Grid index out of range");
}

// Lookup that never adds an entry, so reading or painting blank cells does not grow the map. Null
// means nothing was stored there.
const TStringGrid::Cell* TStringGrid::Find(int aCol, int aRow) const {
  auto r = cells_.find(aRow);
  if (r == cells_.end()) return nullptr;
  auto c = r->second.find(aCol);
  return c == r->second.end() ? nullptr : &c->second;
}

// Creates the row and the cell when absent, so callers run Check first to keep stray indexes out
// of the map.
TStringGrid::Cell& TStringGrid::At(int aCol, int aRow) { return cells_[aRow][aCol]; }

std::string TStringGrid::GetCells(int aCol, int aRow) const {
  Check(aCol, aRow);
  const Cell* cell = Find(aCol, aRow);
  return cell ? cell->text : std::string();
}

void TStringGrid::SetCells(int aCol, int aRow, const std::string& value) {
  Check(aCol, aRow);
  Cell& cell = At(aCol, aRow);
  // Writing the same text again skips the repaint.
  if (cell.text == value) return;
  cell.text = value;
  InvalidateCell(aCol, aRow);
}

TObject* TStringGrid::GetObjects(int aCol, int aRow) const {
  Check(aCol, aRow);
  const Cell* cell = Find(aCol, aRow);
  return cell ? cell->object : nullptr;
}

void TStringGrid::SetObjects(int aCol, int aRow, TObject* value) {
  Check(aCol, aRow);
  At(aCol, aRow).object = value;
}

TStrings* TStringGrid::GetCols(int index) {
  if (index < 0 || index >= GetColCount()) throw EInvalidGridOperation("Grid index out of range");
  // A new key starts as a null pointer, which triggers the creation below. Later calls with the
  // same index return the same view. Views belong to a position, so after a move they show
  // whatever now lies there.
  auto& s = cols_[index];
  if (!s) s = new TStringGridStrings(this, false, index);
  return s;
}

TStrings* TStringGrid::GetRows(int index) {
  if (index < 0 || index >= GetRowCount()) throw EInvalidGridOperation("Grid index out of range");
  auto& s = rows_[index];
  if (!s) s = new TStringGridStrings(this, true, index);
  return s;
}

std::string TStringGrid::GetEditText(int aCol, int aRow) {
  std::string value = GetCells(aCol, aRow);
  // The handler is given a local copy, not the stored text.
  if (OnGetEditText) OnGetEditText(this, aCol, aRow, value);
  return value;
}

void TStringGrid::SetEditText(int aCol, int aRow, const std::string& value) {
  // The cell is stored first, so it already holds the new text when the base class runs.
  SetCells(aCol, aRow, value);
  TDrawGrid::SetEditText(aCol, aRow, value);
}

void TStringGrid::DrawCell(int aCol, int aRow, TRect rect, TGridDrawState state) {
  if (GetDefaultDrawing()) {
    // Find avoids both the range exception and a copy of the text while painting.
    const Cell* cell = Find(aCol, aRow);
    if (cell && !cell->text.empty()) GetCanvas()->TextRect(rect, rect.left + 2, rect.top + 2, cell->text);
  }
  TDrawGrid::DrawCell(aCol, aRow, rect, state);
}

void TStringGrid::ColumnMoved(int fromIndex, int toIndex) {
  // Every row's cells shift between the two columns.
  for (auto& [row, cols] : cells_) {
    // A fresh map is needed because renumbering in place could overwrite a cell not yet moved.
    // Moving 1 to 3 sends column 1 to 3, 2 to 1 and 3 to 2; column 4 stays. No two columns get the
    // same target.
    std::map<int, Cell> moved;
    for (auto& [col, cell] : cols) {
      int to = col;
      if (col == fromIndex) to = toIndex;
      else if (fromIndex < toIndex && col > fromIndex && col <= toIndex) to = col - 1;
      else if (fromIndex > toIndex && col >= toIndex && col < fromIndex) to = col + 1;
      moved[to] = std::move(cell);
    }
    cols = std::move(moved);
  }
  TDrawGrid::ColumnMoved(fromIndex, toIndex);
}

// Rows are the outer key, so each row's whole inner map moves at once. Moving 3 to 1 sends row 3
// to 1, 1 to 2 and 2 to 3.
void TStringGrid::RowMoved(int fromIndex, int toIndex) {
  std::map<int, std::map<int, Cell>> moved;
  for (auto& [row, cols] : cells_) {
    int to = row;
    if (row == fromIndex) to = toIndex;
    else if (fromIndex < toIndex && row > fromIndex && row <= toIndex) to = row - 1;
    else if (fromIndex > toIndex && row >= toIndex && row < fromIndex) to = row + 1;
    moved[to] = std::move(cols);
  }
  cells_ = std::move(moved);
  TDrawGrid::RowMoved(fromIndex, toIndex);
}
