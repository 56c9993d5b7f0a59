// The data-aware combos' drop-down grid.
#include <brenwickset/DropDownGrid.h>

#include <classes/Published.h>
#include <vcl/ControlMessages.h>
#include <win/Windows.h>

#include <algorithm>
#include <vector>

IMPLEMENT_CLASS(TDropDownGrid) {}

BEGIN_MESSAGE_MAP(TDropDownGrid)
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
  MESSAGE_HANDLER(WM_LBUTTONUP, TWMMouse, WMLButtonUp)
  MESSAGE_HANDLER(WM_VSCROLL, TWMScroll, WMVScroll)
  MESSAGE_HANDLER(WM_MOUSEACTIVATE, TMessage, WMMouseActivate)
END_MESSAGE_MAP

TDropDownGrid::TDropDownGrid(TComponent* owner) : TCustomDBGrid(owner) {
  controlStyle_.Include(csReplicatable);
  SetOptions(TDBGridOptions{dgRowSelect, dgAlwaysShowSelection});
  SetFixedCols(0);
  SetFixedRows(0);
  SetWidth(200);
  SetHeight(125);
  SetTabStop(false);
}

void TDropDownGrid::WMMouseActivate(TMessage& message) { message.Result = MA_NOACTIVATE; }

void TDropDownGrid::CreateParams(TCreateParams& params) {
  TCustomDBGrid::CreateParams(params);
  params.WindowClass.style = CS_SAVEBITS;
  // Never activated (it answers every mouse activation with no activation), and so marked,
  // so that a desktop showing it as a window of its own gives it neither the focus nor a
  // window manager's handling (under which a click on a row was lost).
  params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  params.Style &= ~DWORD(WS_VISIBLE);
}

void TDropDownGrid::CreateWnd() {
  TCustomDBGrid::CreateWnd();
  // A top-level window, so that it can hang outside the form; the combo stays its parent.
  if (!GetComponentState().Contains(csDesigning)) ::SetParent(GetHandle(), nullptr);
  // Paints its selection as focused without taking the focus.
  CallWindowProc(GetDefWndProc(), GetHandle(), WM_SETFOCUS, 0, 0);
}

void TDropDownGrid::DefineFieldMap() {
  TDataSet* dataSet = GetDataLink()->GetDataSet();
  if (!combo_ || !dataSet) {
    TCustomDBGrid::DefineFieldMap();
    return;
  }
  const std::string& display = combo_->ListDisplay();
  if (display.empty()) {
    if (TField* f = combo_->ListDisplayField()) GetDataLink()->AddMapping(f->GetFieldName());
    else TCustomDBGrid::DefineFieldMap();
    return;
  }
  std::size_t pos = 1;
  while (pos <= display.size()) {
    std::string name = ExtractIndexFieldName(display, pos);
    if (!name.empty()) GetDataLink()->AddMapping(name);
  }
}

void TDropDownGrid::LayoutChanged() {
  TDataSet* dataSet = GetDataLink()->GetDataSet();
  if ((combo_ && combo_->ListLayoutAlways()) || (dataSet && dataSet->GetActive())) TCustomDBGrid::LayoutChanged();
}

void TDropDownGrid::WMSize(TWMSize& message) {
  INHERITED_MESSAGE(message);
  SetColumnAttributes();
}

// Each column is at least as wide as the widest value it has shown since the list opened, so
// that short fields of wide letters (two-letter codes) are not cut at their display width;
// then the columns fill the grid exactly: the last one takes what is left (or gives it back).
// The grid follows every column with its line, drawn or not, so the columns take one line width
// each; the 4 is the list's border. The list is never wider than the screen.
void TDropDownGrid::SetColumnAttributes() {
  // Widening a column can show the horizontal scroll bar for a moment, and the size change that
  // brings lands here again: the outer call finishes the layout.
  if (sizingColumns_) return;
  sizingColumns_ = true;
  try {
    SizeColumns();
  } catch (...) {
    sizingColumns_ = false;
    throw;
  }
  sizingColumns_ = false;
}

void TDropDownGrid::SizeColumns() {
  TCustomDBGrid::SetColumnAttributes();
  const int cols = GetColCount();
  if (!combo_ || GetFieldCount() == 0 || cols == 0) return;
  FitColumnsToValues();
  TDBDropDownOptions* options = combo_->ListOptions();
  int w = 0;
  for (int i = 0; i < cols; ++i) w += GetColWidths(i) + GetGridLineWidth();
  w += GetSystemMetrics(SM_CXVSCROLL) + 4;
  if (options->GetWidth() == 0)
    SetWidth(std::min(std::max(w, combo_->ListCombo()->CalculateListWidth()), GetSystemMetrics(SM_CXSCREEN)));
  const int last = cols - 1;
  SetColWidths(last, std::max(0, GetColWidths(last) + (GetWidth() - w)));
}

bool TDropDownGrid::MeasureValues() {
  TGridDataLink* link = GetDataLink();
  if (!link->GetActive() || !HandleAllocated()) return false;
  if (valueWidths_.size() != std::size_t(GetFieldCount())) valueWidths_.assign(std::size_t(GetFieldCount()), 0);
  TCanvas* canvas = GetCanvas();
  canvas->GetFont()->Assign(GetFont());
  bool wider = false;
  const int saved = link->GetActiveRecord();
  try {
    for (int record = 0; record < link->GetRecordCount(); ++record) {
      link->SetActiveRecord(record);
      for (std::size_t i = 0; i < valueWidths_.size(); ++i) {
        const int w = canvas->TextWidth(GetFields(int(i))->GetDisplayText());
        if (w > valueWidths_[i]) {
          valueWidths_[i] = w;
          wider = true;
        }
      }
    }
  } catch (...) {
    link->SetActiveRecord(saved);
    throw;
  }
  link->SetActiveRecord(saved);
  return wider;
}

void TDropDownGrid::FitColumnsToValues() {
  MeasureValues();
  // The cell's text starts 2 pixels in; as much again keeps it off the next column.
  for (std::size_t i = 0; i < valueWidths_.size() && int(i) < GetColCount(); ++i)
    if (GetColWidths(int(i)) < valueWidths_[i] + 4) SetColWidths(int(i), valueWidths_[i] + 4);
}

void TDropDownGrid::WMLButtonUp(TWMMouse& message) {
  INHERITED_MESSAGE(message);  // the control's handling delivers MouseUp
  if (combo_) combo_->ListCombo()->CloseUp();
}

void TDropDownGrid::MouseMove(TShiftState shift, int x, int y) { TCustomGrid::MouseMove(shift, x, y); }

void TDropDownGrid::StartScrolling() {
  if (scrolling_ || !combo_) return;
  savedKey_ = combo_->ListSaveScrollKey();
  scrolling_ = true;
}

void TDropDownGrid::EndScrolling() {
  if (!scrolling_) return;
  scrolling_ = false;
  if (combo_) combo_->ListScrollingEnded(highlightRow_);
}

void TDropDownGrid::WMVScroll(TWMScroll& message) {
  StartScrolling();
  const int last = combo_ ? combo_->ListCombo()->GetDropDownRows() - 1 : 0;
  if (message.ScrollCode() == SB_PAGEUP && GetDataLink()->GetActiveRecord() == last)
    GetDataLink()->SetActiveRecord(0);
  else if (message.ScrollCode() == SB_PAGEDOWN && GetDataLink()->GetActiveRecord() == 0 && last > 0)
    GetDataLink()->SetActiveRecord(last);
  INHERITED_MESSAGE(message);
}

void TDropDownGrid::Scroll(int distance) {
  if (highlightRow_ >= 0) highlightRow_ -= distance;
  TCustomDBGrid::Scroll(distance);
  // Rows scrolled in may hold wider values: the list grows for them, staying on the screen.
  if (!sizingColumns_ && GetVisible() && MeasureValues()) {
    SetColumnAttributes();
    KeepOnScreen();
  }
}

void TDropDownGrid::KeepOnScreen() {
  RECT r{};
  GetWindowRect(GetHandle(), &r);
  const int screen = GetSystemMetrics(SM_CXSCREEN);
  if (r.right > screen)
    SetWindowPos(GetHandle(), nullptr, std::max(0, screen - int(r.right - r.left)), r.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TDropDownGrid::HighlightCell(int dataCol, int dataRow, const std::string& value, TGridDrawState state) {
  if (!combo_ || !combo_->ListMayHighlight()) return false;
  bool result;
  if (!scrolling_) {
    result = TCustomDBGrid::HighlightCell(dataCol, dataRow, value, state);
  } else {
    TGridDataLink* link = GetDataLink();
    const int saved = link->GetActiveRecord();
    link->SetActiveRecord(dataRow);
    try {
      result = combo_->ListRowMatches(savedKey_);
    } catch (...) {
      link->SetActiveRecord(saved);
      throw;
    }
    link->SetActiveRecord(saved);
  }
  if (result) highlightRow_ = dataRow;
  return result;
}

void TDropDownGrid::TakeRow(int gridRow) {
  const int row = gridRow - TitleOffset();
  if (!combo_ || row < 0 || row >= GetDataLink()->GetRecordCount()) return;
  GetDataLink()->SetActiveRecord(row);
  combo_->ListRowPicked();
}

void TDropDownGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (shift.Contains(ssDouble)) {
    DblClick();
    return;
  }
  if (button == mbLeft && combo_ && !combo_->ListCombo()->CanModify()) return;
  TCustomDBGrid::MouseDown(button, shift, x, y);
  if (button != mbLeft || !GetDataLink()->GetDataSource()) return;
  SetMouseCapture(true);
  int col = 0, row = 0;
  MouseToCell(x, y, col, row);
  if (row >= TitleOffset()) {
    StartScrollTimer();
    if (scrolling_) {
      scrolling_ = false;
      Invalidate();
    } else {
      InvalidateRow(row);
    }
    SetRow(row);
    if (GetMouseCapture() && row - TitleOffset() < GetDataLink()->GetBufferCount()) TakeRow(row);
  }
  if (GetMouseCapture()) EnterSelecting();
}

void TDropDownGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const bool selecting = GetGridState() == gsSelecting;
  TCustomDBGrid::MouseUp(button, shift, x, y);
  if (selecting && GetRow() >= TitleOffset() && GetRow() - TitleOffset() < GetDataLink()->GetBufferCount())
    TakeRow(GetRow());
  SetMouseCapture(false);
}
