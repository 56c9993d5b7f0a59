// TStringGridP and TPopupGrid: the sortable string grid with value and display columns and
// its drop-down form.
#include <tamsardset/Dblup1a.h>

#include <classes/Published.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>
#include <rtl/Strings.h>
#include <vcl/ControlMessages.h>
#include <vcl/Forms.h>
#include <win/Windows.h>

#include <algorithm>
#include <map>
#include <vector>

IMPLEMENT_CLASS(TStringGridP) {}
IMPLEMENT_CLASS(TPopupGrid) {}

BEGIN_MESSAGE_MAP(TPopupGrid)
  MESSAGE_HANDLER(WM_LBUTTONUP, TWMMouse, WMLButtonUp)
  MESSAGE_HANDLER(WM_MOUSEACTIVATE, TMessage, WMMouseActivate)
END_MESSAGE_MAP

// ---- Row and column views ----------------------------------------------------------------------
std::string TStringGridPStrings::Get(Integer index) {
  return isRow_ ? grid_->GetCells(index, index_) : grid_->GetCells(index_, index);
}

void TStringGridPStrings::Put(Integer index, const std::string& s) {
  if (isRow_) grid_->SetCells(index, index_, s);
  else grid_->SetCells(index_, index, s);
}

TObject* TStringGridPStrings::GetObject(Integer index) {
  return isRow_ ? grid_->GetObjects(index, index_) : grid_->GetObjects(index_, index);
}

void TStringGridPStrings::PutObject(Integer index, TObject* object) {
  if (isRow_) grid_->SetObjects(index, index_, object);
  else grid_->SetObjects(index_, index, object);
}

Integer TStringGridPStrings::GetCount() { return isRow_ ? grid_->GetColCount() : grid_->GetRowCount(); }

Integer TStringGridPStrings::Add(const std::string& s) {
  const int n = GetCount();
  for (int i = 0; i < n; ++i)
    if (Get(i).empty()) {
      Put(i, s);
      return i;
    }
  return -1;
}

void TStringGridPStrings::Insert(Integer, const std::string&) {
  throw EInvalidGridOperation("Grid index out of range");
}

void TStringGridPStrings::Delete(Integer) { throw EInvalidGridOperation("Grid index out of range"); }

void TStringGridPStrings::Clear() {
  const int n = GetCount();
  for (int i = 0; i < n; ++i) {
    Put(i, "");
    PutObject(i, nullptr);
  }
}

// ---- TStringGridP ------------------------------------------------------------------------------
TStringGridP::TStringGridP(TComponent* owner) : TDrawGridP(owner) {}

TStringGridP::~TStringGridP() {
  for (auto& [i, v] : rowViews_) delete v;
  for (auto& [i, v] : colViews_) delete v;
}

const TStringGridP::Cell* TStringGridP::Find(int aCol, int aRow) const {
  auto c = cells_.find(aCol);
  if (c == cells_.end()) return nullptr;
  auto r = c->second.find(aRow);
  return r == c->second.end() ? nullptr : &r->second;
}

std::string TStringGridP::GetCells(int aCol, int aRow) const {
  const Cell* cell = Find(aCol, aRow);
  return cell ? cell->text : std::string();
}

void TStringGridP::SetCells(int aCol, int aRow, const std::string& value) {
  if (aCol < 0 || aRow < 0) throw EInvalidGridOperation("Grid index out of range");
  if (aCol == 1) orderedFixed_ = orderedCount_ = -1;
  if (value.empty()) {
    if (aCol == 0 && aRow < addHint_) addHint_ = aRow;
    auto c = cells_.find(aCol);
    if (c != cells_.end()) {
      auto r = c->second.find(aRow);
      if (r != c->second.end()) {
        if (r->second.object) r->second.text.clear();
        else c->second.erase(r);
      }
    }
  } else {
    cells_[aCol][aRow].text = value;
  }
  if (aCol >= 1) InvalidateCell(aCol - 1, aRow);
}

TObject* TStringGridP::GetObjects(int aCol, int aRow) const {
  const Cell* cell = Find(aCol, aRow);
  return cell ? cell->object : nullptr;
}

void TStringGridP::SetObjects(int aCol, int aRow, TObject* value) {
  if (aCol < 0 || aRow < 0) throw EInvalidGridOperation("Grid index out of range");
  if (!value && !Find(aCol, aRow)) return;
  cells_[aCol][aRow].object = value;
}

TStrings* TStringGridP::GetCols(int index) {
  auto& v = colViews_[index];
  if (!v) v = new TStringGridPStrings(this, false, index);
  return v;
}

TStrings* TStringGridP::GetRows(int index) {
  auto& v = rowViews_[index];
  if (!v) v = new TStringGridPStrings(this, true, index);
  return v;
}

int TStringGridP::AddRow(std::initializer_list<std::string> values) {
  return AddRow(std::vector<std::string>(values));
}

// One row for all the values: the first row whose cells are empty in every given column.
// (Taking each column's own first empty cell would spread one call's values over different
// rows as soon as a column has a gap or is full.)
int TStringGridP::AddRow(const std::vector<std::string>& values) {
  if (values.empty()) return 0;
  const int n = int(values.size());
  // Rows before the hint all hold a value in data column 0, which every AddRow fills: the scan
  // starts there, so filling a list row by row stays linear.
  const int rows = GetRowCount();
  for (int r = std::max(0, addHint_); r < rows; ++r) {
    bool free = true;
    for (int c = 0; c < n && free; ++c) free = GetCells(c, r).empty();
    if (!free) {
      if (addHint_ == r && !GetCells(0, r).empty()) addHint_ = r + 1;
      continue;
    }
    for (int c = 0; c < n; ++c) SetCells(c, r, values[c].empty() ? std::string(" ") : values[c]);
    if (addHint_ == r) addHint_ = r + 1;
    return r;
  }
  return -1;
}

void TStringGridP::ClearGridData() {
  cells_.clear();
  addHint_ = 0;
  orderedFixed_ = orderedCount_ = -1;
  Invalidate();
}

void TStringGridP::SetListOptions(TStringGridPOptionss value) {
  if (value == listOptions_) return;
  listOptions_ = value;
  TGridOptions o{goRowSelect};
  if (value.Contains(loColLines)) {
    o.Include(goFixedVertLine);
    o.Include(goVertLine);
  }
  if (value.Contains(loRowLines)) {
    o.Include(goFixedHorzLine);
    o.Include(goHorzLine);
  }
  if (value.Contains(loThumbTracking)) o.Include(goThumbTracking);
  SetOptions(o);
}

void TStringGridP::DrawCell(int aCol, int aRow, TRect rect, TGridDrawState state) {
  if (GetDefaultDrawing()) {
    const std::string s = GetCells(aCol + 1, aRow);
    RECT r = rect;
    ExtTextOut(GetCanvas()->GetHandle(), rect.left + 2, rect.top + 2, ETO_CLIPPED | ETO_OPAQUE, &r, s.data(),
               UINT(s.size()), nullptr);
  }
  TDrawGridP::DrawCell(aCol, aRow, rect, state);
}

// Sorting moves whole rows: every data column's text and object travel together.
//
// The order is exactly that of the ascending selection sort that repeatedly takes, among rows
// FixedRows .. Last, the first row holding the greatest text and swaps it with row Last (ties
// therefore end in the order that sort gives them). The same moves are replayed in n log n: the
// texts are ranked once, and a tournament tree over the positions finds each step's row (the
// greatest rank, the first position among equals). The cells then move to their new rows as
// they are (map nodes re-keyed, nothing copied).
void TStringGridP::SortList(int aCol) {
  int cur = GetRow();
  const int fixed = GetFixedRows();
  const int count = GetRowCount();
  int last = count - 1;
  if (fixed < last) {
    // Rank the texts: equal ranks for texts that compare equal.
    static const std::string kEmpty;
    std::vector<const std::string*> keys(std::size_t(count), &kEmpty);
    if (auto c = cells_.find(aCol); c != cells_.end())
      for (auto& [r, cell] : c->second)
        if (r >= 0 && r < count) keys[std::size_t(r)] = &cell.text;
    std::vector<int> order;
    order.reserve(std::size_t(count - fixed));
    for (int r = fixed; r < count; ++r) order.push_back(r);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return AnsiCompareText(*keys[std::size_t(a)], *keys[std::size_t(b)]) < 0; });
    std::vector<int> rank(std::size_t(count), 0);
    for (std::size_t i = 0; i < order.size(); ++i)
      rank[std::size_t(order[i])] =
          (i > 0 && AnsiCompareText(*keys[std::size_t(order[i - 1])], *keys[std::size_t(order[i])]) == 0)
              ? rank[std::size_t(order[i - 1])]
              : int(i);
    // at[p]: the original row now at position p.
    std::vector<int> at(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) at[std::size_t(r)] = r;
    // Tournament tree over positions fixed..last; a leaf is −1 once its position is settled.
    const int n = count - fixed;
    int size = 1;
    while (size < n) size *= 2;
    std::vector<int> tree(std::size_t(2 * size), -1);
    auto better = [&](int a, int b) {
      if (a < 0) return b;
      if (b < 0) return a;
      const int ra = rank[std::size_t(at[std::size_t(a)])], rb = rank[std::size_t(at[std::size_t(b)])];
      if (ra != rb) return ra > rb ? a : b;
      return a < b ? a : b;
    };
    for (int i = 0; i < n; ++i) tree[std::size_t(size + i)] = fixed + i;
    for (int i = size - 1; i >= 1; --i) tree[std::size_t(i)] = better(tree[std::size_t(2 * i)], tree[std::size_t(2 * i + 1)]);
    auto update = [&](int position, bool settled) {
      int i = size + (position - fixed);
      tree[std::size_t(i)] = settled ? -1 : position;
      for (i /= 2; i >= 1; i /= 2) tree[std::size_t(i)] = better(tree[std::size_t(2 * i)], tree[std::size_t(2 * i + 1)]);
    };
    while (fixed < last) {
      const int m = tree[1];
      if (m != last) {
        std::swap(at[std::size_t(m)], at[std::size_t(last)]);
        update(m, false);
      }
      update(last, true);
      if (m == cur) cur = last;
      else if (last == cur) cur = m;
      --last;
    }
    for (auto& [col, rows] : cells_) {
      std::map<int, Cell> moved;
      while (!rows.empty() && rows.begin()->first < fixed) moved.insert(moved.end(), rows.extract(rows.begin()));
      for (int p = fixed; p < count; ++p) {
        auto it = rows.find(at[std::size_t(p)]);
        if (it == rows.end()) continue;
        auto node = rows.extract(it);
        node.key() = p;
        moved.insert(moved.end(), std::move(node));
      }
      while (!rows.empty()) moved.insert(moved.end(), rows.extract(rows.begin()));
      rows.swap(moved);
    }
    addHint_ = std::min(addHint_, fixed);
  }
  if (cur >= fixed && cur < GetRowCount()) SetRow(cur);
  Invalidate();
  isSorted_ = true;
  orderedFixed_ = aCol == 1 ? fixed : -1;
  orderedCount_ = aCol == 1 ? count : -1;
}

// Row and column counts from the data. An empty list keeps the grid's minimum (one scrolling
// row, one visible column) rather than counts the grid cannot have.
void TStringGridP::SetColumnAttributes() {
  dataWidth_ = 0;
  int n = 0;
  while (!GetCells(1, n).empty()) ++n;
  SetRowCount(std::max(n, GetFixedRows() + 1));
  int m = 0;
  while (!GetCells(m, 0).empty()) ++m;
  SetColCount(std::max(m - 1, 1));
  TCanvas* canvas = GetCanvas();
  canvas->SetFont(GetFont());
  const int rows = GetRowCount();
  for (int c = 0; c < GetColCount(); ++c) {
    int w = 0;
    for (int r = 0; r < rows; ++r) {
      const std::string s = GetCells(c + 1, r);
      if (!s.empty()) w = std::max(w, canvas->TextWidth(s));
    }
    SetColWidths(c, w + canvas->TextWidth("O"));
    dataWidth_ += GetColWidths(c) + GetGridLineWidth();
  }
  dataWidth_ += GetGridLineWidth() + 2;
}

void TStringGridP::LayoutChanged() {
  if (GetComponentState().Contains(csLoading)) return;
  TCanvas* canvas = GetCanvas();
  canvas->SetFont(GetFont());
  const int h = canvas->TextHeight("W") - 2;
  if (h > GetDefaultRowHeight()) SetDefaultRowHeight(h);
  SetColumnAttributes();
  Invalidate();
}

void TStringGridP::LocateValue() {
  found_ = false;
  if (!HandleAllocated() || value_.empty() || GetVisible()) return;
  const int c = lookupActive_ ? 0 : 1;
  if (GetRow() >= GetFixedRows() && AnsiCompareText(value_, GetCells(c, GetRow())) == 0) {
    found_ = true;
    return;
  }
  for (int r = GetFixedRows(); r < GetRowCount(); ++r)
    if (AnsiCompareText(value_, GetCells(c, r)) == 0) {
      SetRow(r);
      found_ = true;
      return;
    }
  if (GetFixedRows() < GetRowCount()) SetRow(GetFixedRows());
}

void TStringGridP::SetValue(const std::string& s) {
  if (s == value_ && GetRow() >= GetFixedRows()) return;
  value_ = s;
  LocateValue();
  if (found_) {
    displayValue_ = GetCells(1, GetRow());
  } else {
    displayValue_.clear();
    value_.clear();
  }
}

bool TStringGridP::DisplayColumnOrdered() const {
  return orderedFixed_ == GetFixedRows() && orderedCount_ == GetRowCount();
}

int TStringGridP::FirstRowNotBefore(const std::string& s) const {
  int lo = GetFixedRows(), hi = GetRowCount();
  if (!DisplayColumnOrdered()) {
    for (; lo < hi; ++lo)
      if (AnsiCompareText(s, GetCells(1, lo)) <= 0) break;
    return lo;
  }
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (AnsiCompareText(s, GetCells(1, mid)) <= 0) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

void TStringGridP::SetDisplayValue(const std::string& s) {
  if (s == displayValue_ && GetRow() >= GetFixedRows()) return;
  found_ = false;
  if (DisplayColumnOrdered()) {
    // Sorted rows: the first equal row is the first one not ordered before s.
    const int r = FirstRowNotBefore(s);
    if (r < GetRowCount() && AnsiCompareText(s, GetCells(1, r)) == 0) {
      SetRow(r);
      found_ = true;
    }
  } else {
    for (int r = GetFixedRows(); r < GetRowCount(); ++r)
      if (AnsiCompareText(s, GetCells(1, r)) == 0) {
        SetRow(r);
        found_ = true;
        break;
      }
  }
  displayValue_ = s;
  if (!lookupActive_) {
    value_ = displayValue_;
  } else if (!found_) {
    displayValue_.clear();
    value_.clear();
  } else {
    value_ = GetCells(0, GetRow());
  }
}

void TStringGridP::ListClick() {
  if (CanEdit()) {
    displayValue_ = GetCells(1, GetRow());
    value_ = lookupActive_ ? GetCells(0, GetRow()) : displayValue_;
  }
  if (OnListPick) OnListPick(this);
}

void TStringGridP::CreateWnd() { TDrawGridP::CreateWnd(); }

void TStringGridP::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!GetComponentState().Contains(csDesigning) && CanFocus() && GetTabStop()) {
    SetFocus();
    TCustomForm* form = GetParentForm(this);
    if (form && form->GetActiveControl() != this) {
      SetMouseCapture(false);
      return;
    }
  }
  if (shift.Contains(ssDouble)) {
    DblClick();
    return;
  }
  if (button == mbLeft) {
    int col = 0, row = 0;
    MouseToCell(x, y, col, row);
    if (row >= GetFixedRows()) {
      SetMouseCapture(true);
      EnterSelecting();
      StartScrollTimer();
      if (row != GetRow()) {
        InvalidateRow(GetRow());
        InvalidateRow(row);
      }
      SetRow(row);
    }
  }
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TStringGridP::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const bool selecting = GetGridState() == gsSelecting;
  TDrawGridP::MouseUp(button, shift, x, y);
  if (selecting) ListClick();
}

void TStringGridP::KeyDown(Word& key, TShiftState shift) {
  const Word k = key;
  TDrawGridP::KeyDown(key, shift);
  switch (k) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_UP: case VK_DOWN:
      if (CanEdit()) ListClick();
      break;
    default: break;
  }
}

// ---- TPopupGrid ----------------------------------------------------------------------------------
TPopupGrid::TPopupGrid(TComponent* owner) : TStringGridP(owner) { SetTabStop(false); }

// A tool window that is never activated: besides answering every mouse activation with no
// activation, it says so in its style, so that a desktop showing it as a window of its own
// gives it neither the focus nor a window manager's handling (under which a click on a row
// was lost).
void TPopupGrid::CreateParams(TCreateParams& params) {
  TStringGridP::CreateParams(params);
  params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  params.WindowClass.style = CS_SAVEBITS;
}

void TPopupGrid::CreateWnd() {
  TStringGridP::CreateWnd();
  // A window of the desktop, placed in screen coordinates beyond the form; it draws its
  // selection as focused while the keyboard focus stays in the combo's edit.
  if (!GetComponentState().Contains(csDesigning)) ::SetParent(GetHandle(), nullptr);
  CallWindowProc(GetDefWndProc(), GetHandle(), WM_SETFOCUS, 0, 0);
}

void TPopupGrid::WMMouseActivate(TMessage& message) { message.Result = MA_NOACTIVATE; }

bool TPopupGrid::CanEdit() { return combo_ ? combo_->editing() : true; }

void TPopupGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (combo_) combo_->edit();
  TStringGridP::MouseDown(button, shift, x, y);
}

void TPopupGrid::WMLButtonUp(TWMMouse& message) {
  INHERITED_MESSAGE(message);
  if (combo_) combo_->CloseUp();
}
