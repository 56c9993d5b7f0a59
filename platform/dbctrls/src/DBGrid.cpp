// The data grid and its data link.
#include <dbctrls/DBGrids.h>

#include <classes/Published.h>
#include <gdi/Graphics.h>
#include <vcl/ControlMessages.h>
#include <vcl/Dialogs.h>
#include <win/Windows.h>

#include <algorithm>

// Shows a dataset's records as grid rows and its visible fields as columns, and writes cell edits
// back to the fields. The link receives the dataset's notifications and passes them to the grid,
// which rebuilds its columns in LayoutChanged or its rows in DataChanged. Control also runs the
// other way: SelectCell and KeyDown move the dataset, and UpdateActive brings the grid's row after
// it. Typed text waits in editText_, flagged by the link's modified_, until UpdateData hands it to
// the field. The flags inLayout_, syncing_ and sizing_ keep the two directions from setting each
// other off.
IMPLEMENT_CLASS(TGridDataLink) {}
IMPLEMENT_CLASS(TCustomDBGrid) {}
IMPLEMENT_CLASS(TDBGrid) {
  Published<&TDBGrid::GetDataSource, &TDBGrid::SetDataSource>("DataSource");
  Published<&TDBGrid::GetReadOnly, &TDBGrid::SetReadOnly>("ReadOnly", false);
  Published<&TDBGrid::GetTitleFont, &TDBGrid::SetTitleFont>("TitleFont");
  Published<&TDBGrid::GetFont, &TDBGrid::SetFont>("Font");
  Published<&TDBGrid::OnColEnter>("OnColEnter");
  Published<&TDBGrid::OnColExit>("OnColExit");
  Published<&TDBGrid::OnDrawDataCell>("OnDrawDataCell");
}

BEGIN_MESSAGE_MAP(TCustomDBGrid)
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
  MESSAGE_HANDLER(WM_VSCROLL, TWMScroll, WMVScroll)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
END_MESSAGE_MAP

namespace {
// In pixels. DrawIndicator centres its marks in the cell: for a cell from 0 to 11 the centre is 5,
// and the widest mark, the star, covers 2 to 8.
constexpr int kIndicatorWidth = 11;
}

// ---- TGridDataLink --------------------------------------------------------------------------
TGridDataLink::TGridDataLink(TCustomDBGrid* grid) : grid_(grid) {}
TGridDataLink::~TGridDataLink() = default;

// Looks the field up by name and appends it, so the order of calls is the order of the columns.
// Without a dataset, or with an unknown name, nothing is added and the result is false.
bool TGridDataLink::AddMapping(const std::string& fieldName) {
  TDataSet* ds = GetDataSet();
  TField* field = ds ? ds->FindField(fieldName) : nullptr;
  if (!field) return false;
  fields_.push_back(field);
  return true;
}

// Drops the pointers only; the fields themselves are not deleted here. LayoutChanged calls this
// before it maps the fields again.
void TGridDataLink::ClearMapping() { fields_.clear(); }

// An index out of range gives null instead of an error. GetColField and GetSelectedField rely on
// this when they pass -1 for "no field".
TField* TGridDataLink::GetFields(Integer i) const {
  if (i < 0 || i >= GetFieldCount()) return nullptr;
  return fields_[std::size_t(i)];
}

Integer TGridDataLink::GetMappedIndex(TField* field) const {
  auto it = std::find(fields_.begin(), fields_.end(), field);
  return it == fields_.end() ? -1 : Integer(it - fields_.begin());
}

// Undoes one level at a time. With a pending cell edit only that text is dropped, since
// RecordChanged clears modified_ and reloads the editor; with none pending the dataset's whole
// edit is cancelled. So a first Escape restores the cell and a second one the record.
void TGridDataLink::Reset() {
  if (modified_) RecordChanged(nullptr);
  else if (TDataSet* ds = GetDataSet()) ds->Cancel();
}

void TGridDataLink::ActiveChanged() { grid_->LinkActive(GetActive()); }
void TGridDataLink::DataSetChanged() { grid_->DataChanged(); }
void TGridDataLink::DataSetScrolled(Integer distance) { grid_->Scroll(distance); }
void TGridDataLink::EditingChanged() { grid_->EditingChanged(); }
void TGridDataLink::LayoutChanged() { grid_->LayoutChanged(); }

// Takes the request only if the field has a column here. The caller's pointer is then set to null
// as the sign that it was handled; for an unmapped field it stays as it was.
void TGridDataLink::FocusControl(TField** field) {
  if (!field || !*field) return;
  int index = GetMappedIndex(*field);
  if (index < 0) return;
  grid_->SetSelectedIndex(index);
  if (grid_->CanFocus()) grid_->SetFocus();
  *field = nullptr;
}

// The flag goes down before the grid is told, so a pending edit is no longer counted as one while
// the editor reloads.
void TGridDataLink::RecordChanged(TField* field) {
  modified_ = false;
  grid_->RecordChanged(field);
}

// Writing a field can bring further notifications, and the flag makes a nested call return at
// once. It is lowered on both ways out, because a flag left up after an exception would block
// every later write.
void TGridDataLink::UpdateData() {
  if (inUpdateData_) return;
  inUpdateData_ = true;
  try {
    grid_->UpdateData();
  } catch (...) {
    inUpdateData_ = false;
    throw;
  }
  inUpdateData_ = false;
}

// ---- TCustomDBGrid: construction and properties ---------------------------------------------
TCustomDBGrid::TCustomDBGrid(TComponent* owner)
    : TCustomGrid(owner), dataLink_(new TGridDataLink(this)), titleFont_(new TFont) {
  // The titles start with the grid's font but keep their own object, so SetTitleFont can change
  // them alone.
  titleFont_->Assign(GetFont());
  // The grid keeps the horizontal bar; the vertical one shows the dataset's position and
  // is kept here (all rows of the grid always show, so the grid would hide it).
  TCustomGrid::SetScrollBars(ssHorizontal);
  SetBounds(GetLeft(), GetTop(), 320, 120);
  ApplyGridOptions();
  LayoutChanged();
}

TCustomDBGrid::~TCustomDBGrid() {
  delete dataLink_;
  // LayoutChanged and Notification test this pointer for null, so it must not keep the address of
  // the deleted link.
  dataLink_ = nullptr;
  delete titleFont_;
}

// Asks the source to announce its destruction, which Notification uses to let go of it. The layout
// is rebuilt for null as well, which leaves the grid with a single empty data column.
void TCustomDBGrid::SetDataSource(TDataSource* value) {
  dataLink_->SetDataSource(value);
  if (value) value->FreeNotification(this);
  LinkActive(dataLink_->GetActive());
}

void TCustomDBGrid::Notification(TComponent* component, TOperation operation) {
  TCustomGrid::Notification(component, operation);
  if (operation == opRemove && dataLink_ && component == dataLink_->GetDataSource()) SetDataSource(nullptr);
}

void TCustomDBGrid::SetOptions(TDBGridOptions value) {
  // Row selection rules out editing. The set is adjusted before the comparison below, so asking
  // for dgRowSelect with dgEditing when dgRowSelect alone is already in force changes nothing.
  if (value.Contains(dgRowSelect)) {
    value.Exclude(dgEditing);
    value.Exclude(dgAlwaysShowEditor);
  }
  if (options_ == value) return;
  options_ = value;
  ApplyGridOptions();
  LayoutChanged();
}

// Builds the base grid's options from an empty set, so whatever is not mapped here is off. Options
// without a counterpart are tested where they matter, such as dgConfirmDelete in DeleteRecord and
// dgCancelOnExit in CMExit.
void TCustomDBGrid::ApplyGridOptions() {
  TGridOptions g;
  if (options_.Contains(dgColLines)) {
    g.Include(goFixedVertLine);
    g.Include(goVertLine);
  }
  if (options_.Contains(dgRowLines)) {
    g.Include(goFixedHorzLine);
    g.Include(goHorzLine);
  }
  if (options_.Contains(dgColumnResize)) g.Include(goColSizing);
  if (options_.Contains(dgEditing)) g.Include(goEditing);
  if (options_.Contains(dgAlwaysShowEditor)) g.Include(goAlwaysShowEditor);
  if (options_.Contains(dgTabs)) g.Include(goTabs);
  if (options_.Contains(dgRowSelect)) g.Include(goRowSelect);
  if (options_.Contains(dgAlwaysShowSelection)) g.Include(goDrawFocusSelected);
  TCustomGrid::SetOptions(g);
}

void TCustomDBGrid::SetReadOnly(bool value) {
  readOnly_ = value;
  if (value && GetEditorMode()) HideEditor();
}

void TCustomDBGrid::SetTitleFont(TFont* value) {
  titleFont_->Assign(value);
  LayoutChanged();
}

void TCustomDBGrid::TitleFontChanged(TObject*) { LayoutChanged(); }

TField* TCustomDBGrid::GetColField(int aCol) const { return dataLink_->GetFields(aCol); }

// Converts the grid column to a field index by taking off the indicator column. The result is -1
// when no field is mapped, even though the grid still has a data column then.
int TCustomDBGrid::GetSelectedIndex() const {
  int index = GetCol() - IndicatorOffset();
  return index < 0 || index >= GetFieldCount() ? -1 : index;
}

void TCustomDBGrid::SetSelectedIndex(int value) {
  if (value < 0 || value >= GetFieldCount()) return;
  MoveCol(value + IndicatorOffset());
}

TField* TCustomDBGrid::GetSelectedField() const { return GetColField(GetSelectedIndex()); }

void TCustomDBGrid::SetSelectedField(TField* value) {
  int index = dataLink_->GetMappedIndex(value);
  if (index >= 0) SetSelectedIndex(index);
}

// The index is a grid column, with the indicator counted. Columns past the end of the vector count
// as stops, so the answer is usable before SetColumnAttributes has filled it.
bool TCustomDBGrid::GetTabStops(int aCol) const {
  if (aCol < IndicatorOffset()) return false;
  return aCol >= int(tabStops_.size()) || tabStops_[std::size_t(aCol)];
}

// Grows the vector with true, so the columns skipped over remain stops. The setting lasts until
// SetColumnAttributes next assigns the whole vector.
void TCustomDBGrid::SetTabStops(int aCol, bool value) {
  if (aCol < 0) return;
  if (aCol >= int(tabStops_.size())) tabStops_.resize(std::size_t(aCol) + 1, true);
  tabStops_[std::size_t(aCol)] = value;
}

// ---- Layout ---------------------------------------------------------------------------------
void TCustomDBGrid::DefineFieldMap() {
  TDataSet* ds = dataLink_->GetDataSet();
  if (!ds) return;
  for (Integer i = 0; i < ds->GetFieldCount(); ++i) {
    TField* field = ds->GetFields()->GetField(i);
    if (field->GetVisible()) dataLink_->AddMapping(field->GetFieldName());
  }
}

// Rebuilds columns, rows and sizes from the dataset. Several of the calls below can lead back
// here, so inLayout_ makes a nested call return at once.
void TCustomDBGrid::LayoutChanged() {
  if (inLayout_ || !dataLink_) return;
  inLayout_ = true;
  try {
    HideEditor();
    dataLink_->ClearMapping();
    if (dataLink_->GetActive()) DefineFieldMap();
    int indicator = IndicatorOffset();
    // At least one data column remains when nothing is mapped: no fields with an indicator give 1
    // + 1 = 2 columns, three fields give 4.
    int cols = std::max(1, GetFieldCount()) + indicator;
    // The fixed counts go to 0 first, so the new column count is not set while the old fixed
    // columns still apply.
    SetFixedCols(0);
    SetFixedRows(0);
    SetColCount(cols);
    SetFixedCols(indicator);
    // Measuring needs the window's canvas; before the window exists the defaults stand.
    bool measure = HandleAllocated();
    if (measure) {
      TCanvas* c = GetCanvas();
      c->GetFont()->Assign(GetFont());
      SetDefaultRowHeight(c->TextHeight("Wg") + 3);
    }
    // Needs the default row height set just above, since it works out how many rows fit. The title
    // row's own height can only follow once that row exists.
    UpdateRowCount();
    if (measure && TitleOffset()) {
      TCanvas* c = GetCanvas();
      c->GetFont()->Assign(titleFont_);
      SetRowHeights(0, c->TextHeight("Wg") + 4);
      c->GetFont()->Assign(GetFont());
    }
    if (indicator) SetColWidths(0, kIndicatorWidth);
    if (measure) SetColumnAttributes();
  } catch (...) {
    inLayout_ = false;
    throw;
  }
  // Lowered before UpdateActive, which has to see the finished rows and columns.
  inLayout_ = false;
  UpdateActive();
  Invalidate();
}

void TCustomDBGrid::SetColumnAttributes() {
  TCanvas* c = GetCanvas();
  int indicator = IndicatorOffset();
  // Resets all stops, so values given through SetTabStops do not survive a new layout. The vector
  // gets one entry for each grid column, which the indexing below depends on.
  tabStops_.assign(std::size_t(GetColCount()), true);
  if (indicator) tabStops_[0] = false;
  // Keeps ColWidthsChanged from taking the widths set here for the user's and writing them back to
  // the fields.
  sizing_ = true;
  for (int i = 0; i < GetFieldCount(); ++i) {
    TField* field = GetFields(i);
    c->GetFont()->Assign(GetFont());
    // The display width counts characters, measured by the digit 0. With 10 characters of 7 pixels
    // the data needs 70; a title of 90 pixels wins, and the 4 added below makes the column 94.
    int w = field->GetDisplayWidth() * c->TextWidth("0");
    if (options_.Contains(dgTitles)) {
      c->GetFont()->Assign(titleFont_);
      w = std::max(w, c->TextWidth(field->GetDisplayLabel()));
    }
    SetColWidths(i + indicator, w + 4);
    // Tab passes over columns whose field cannot be typed into: read-only and calculated ones.
    tabStops_[std::size_t(i + indicator)] = !field->GetReadOnly() && !field->GetCalculated();
  }
  c->GetFont()->Assign(GetFont());
  sizing_ = false;
}

void TCustomDBGrid::ColWidthsChanged() {
  // A column sized by the user sets its field's display width.
  if (sizing_ || inLayout_ || !HandleAllocated()) return;
  TCanvas* c = GetCanvas();
  c->GetFont()->Assign(GetFont());
  int charW = std::max(1, c->TextWidth("0"));
  for (int i = 0; i < GetFieldCount(); ++i) {
    TField* field = GetFields(i);
    // The reverse of the sum in SetColumnAttributes: 74 pixels less 4, divided by 7 for each
    // character, gives 10. The division rounds down, and the result is never below 1.
    int w = std::max(1, (GetColWidths(i + IndicatorOffset()) - 4) / charW);
    if (field->GetDisplayWidth() != w) field->SetDisplayWidth(w);
  }
}

// The rows: as many data rows as fit under the title (the link buffers that many records),
// of which as many as there are records.
void TCustomDBGrid::UpdateRowCount() {
  int title = TitleOffset();
  int lineW = GetGridLineWidth();
  int titleH = title ? GetRowHeights(0) + lineW : 0;
  int rowH = GetDefaultRowHeight() + lineW;
  // With a client height of 120, a title of 17 + 1 and rows of 16 + 1, (120 - 18) / 17 gives 6
  // rows. At least one is kept, however small the window.
  int visible = std::max(1, (GetClientHeight() - titleH) / std::max(1, rowH));
  // The buffer must be sized before the record count is read, because the count is that of the
  // buffered records.
  if (dataLink_->GetActive()) dataLink_->SetBufferCount(visible);
  // An empty or closed dataset still gets one row, which DrawCell leaves blank.
  int records = dataLink_->GetActive() ? std::max(1, dataLink_->GetRecordCount()) : 1;
  int oldTitleH = title ? GetRowHeights(0) : 0;
  // Changing rows can move the current cell. While this is set SelectCell agrees at once and
  // leaves the dataset where it is.
  syncing_ = true;
  try {
    if (GetRowCount() != title + records) {
      // The fixed row is released before the count changes and put back after it. The title height
      // read earlier is then restored, in case the change reset it.
      SetFixedRows(0);
      SetRowCount(title + records);
    }
    SetFixedRows(title);
    if (title) SetRowHeights(0, oldTitleH);
    SetTopRow(title);
  } catch (...) {
    syncing_ = false;
    throw;
  }
  syncing_ = false;
}

// Moves the grid's current row to the dataset's current record.
void TCustomDBGrid::UpdateActive() {
  if (!dataLink_->GetActive()) return;
  int row = TitleOffset() + std::max(0, dataLink_->GetActiveRecord());
  // A record beyond the present rows is left alone, so the row count has to be brought up to date
  // before this is called.
  if (row != GetRow() && row < GetRowCount()) {
    // The grid is following the dataset here; without the flag SelectCell would treat the move as
    // the user's and move the dataset again.
    syncing_ = true;
    try {
      MoveCurrent(GetCol(), row, false, false);
    } catch (...) {
      syncing_ = false;
      throw;
    }
    syncing_ = false;
  }
  UpdateScrollBar();
}

void TCustomDBGrid::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  TDataSet* ds = dataLink_->GetDataSet();
  if (!dataLink_->GetActive() || !ds) {
    SetScrollRange(GetHandle(), SB_VERT, 0, 0, TRUE);
    return;
  }
  if (ds->IsSequenced()) {
    // Positions count from 0 and record numbers from 1: record 10 of 50 gives a range of 0 to 49
    // and position 9.
    int count = ds->GetRecordCount();
    SetScrollRange(GetHandle(), SB_VERT, 0, std::max(0, count - 1), FALSE);
    SetScrollPos(GetHandle(), SB_VERT, std::max(0, ds->GetRecNo() - 1), TRUE);
  } else {
    // Without record numbers the bar knows three places only: 0 at the start, 4 at the end and 2
    // for anywhere between.
    SetScrollRange(GetHandle(), SB_VERT, 0, 4, FALSE);
    int pos = ds->GetBOF() ? 0 : ds->GetEOF() ? 4 : 2;
    SetScrollPos(GetHandle(), SB_VERT, pos, TRUE);
  }
}

void TCustomDBGrid::CreateWnd() {
  TCustomGrid::CreateWnd();
  // The layout made in the constructor had no canvas to measure with, so it is repeated now that
  // the window exists.
  LayoutChanged();
  UpdateScrollBar();
}

void TCustomDBGrid::WMSize(TWMSize& message) {
  INHERITED_MESSAGE(message);
  // A resize caused by the layout itself is skipped, as LayoutChanged does both steps on its own.
  if (!inLayout_) {
    UpdateRowCount();
    UpdateActive();
  }
  UpdateScrollBar();
}

void TCustomDBGrid::WMVScroll(TWMScroll& message) {
  TDataSet* ds = dataLink_->GetDataSet();
  if (!dataLink_->GetActive() || !ds) return;
  if (GetEditorMode()) UpdateData();
  int page = std::max(1, dataLink_->GetBufferCount());
  switch (message.ScrollCode()) {
    // Line and page moves count from the edge of the visible rows, not from the current record, so
    // the view scrolls at once. With 6 rows and active record 2, line up moves by -3 and line down
    // by 4, each one record past the edge; page down moves by 6 - 2 + 6 - 1 = 9, to the last row
    // of the next page.
    case SB_LINEUP: ds->MoveBy(-dataLink_->GetActiveRecord() - 1); break;
    case SB_LINEDOWN: ds->MoveBy(dataLink_->GetRecordCount() - dataLink_->GetActiveRecord()); break;
    case SB_PAGEUP: ds->MoveBy(-dataLink_->GetActiveRecord() - page); break;
    case SB_PAGEDOWN: ds->MoveBy(dataLink_->GetRecordCount() - dataLink_->GetActiveRecord() + page - 1); break;
    case SB_THUMBPOSITION:
      // Undoes the offset of UpdateScrollBar: position 9 is record 10. In an unsequenced dataset
      // only the two ends act, and positions 1 to 3 leave the record alone.
      if (ds->IsSequenced()) ds->SetRecNo(message.Pos() + 1);
      else if (message.Pos() == 0) ds->First();
      else if (message.Pos() >= 4) ds->Last();
      break;
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    default: return;
  }
  UpdateScrollBar();
}

// ---- Link notifications ---------------------------------------------------------------------
void TCustomDBGrid::LinkActive(bool) {
  LayoutChanged();
  UpdateScrollBar();
}

// Rows come before the current row, since UpdateActive refuses a row that does not exist yet. An
// open editor is reloaded last, when it stands on the right record.
void TCustomDBGrid::DataChanged() {
  if (!HandleAllocated() && !dataLink_->GetActive()) return;
  UpdateRowCount();
  UpdateActive();
  if (GetEditorMode() && GetInplaceEditor()) GetInplaceEditor()->UpdateContents();
  Invalidate();
}

void TCustomDBGrid::Scroll(int distance) {
  if (!HandleAllocated()) {
    DataChanged();
    return;
  }
  // The editor belongs to the record being left, so it closes before the rows show other records.
  HideEditor();
  DataChanged();
}

void TCustomDBGrid::EditingChanged() {
  if (options_.Contains(dgIndicator)) InvalidateCell(0, GetRow());
}

void TCustomDBGrid::RecordChanged(TField* field) {
  if (!HandleAllocated()) return;
  InvalidateRow(GetRow());
  // A null field stands for the whole record, so the editor reloads whichever column it is in.
  if (GetEditorMode() && GetInplaceEditor() && (!field || field == GetSelectedField()))
    GetInplaceEditor()->UpdateContents();
  editText_.clear();
}

// ---- Editing --------------------------------------------------------------------------------
bool TCustomDBGrid::AcquireEditing() {
  if (readOnly_ || !options_.Contains(dgEditing) || !dataLink_->GetActive() || dataLink_->GetReadOnly()) return false;
  TField* field = GetSelectedField();
  if (!field || !field->CanModify()) return false;
  dataLink_->Edit();
  return dataLink_->GetEditing();
}

bool TCustomDBGrid::CanEditModify() { return AcquireEditing(); }

// The row is not used: the field gives the text of the active record, which is the row the editor
// stands on.
std::string TCustomDBGrid::GetEditText(int aCol, int aRow) {
  TField* field = GetColField(aCol - IndicatorOffset());
  return field ? field->GetEditText() : std::string();
}

std::string TCustomDBGrid::GetEditMask(int aCol, int aRow) {
  TField* field = GetColField(aCol - IndicatorOffset());
  return field ? field->GetEditMask() : std::string();
}

void TCustomDBGrid::SetEditText(int aCol, int aRow, const std::string& value) {
  TField* field = GetColField(aCol - IndicatorOffset());
  if (!field) return;
  // The text is only held here. The field keeps its old value until UpdateData runs, which is what
  // lets Reset drop the edit.
  editText_ = value;
  // The text the field already has is no change (Escape in the editor puts it back).
  if (value == field->GetEditText()) dataLink_->modified_ = false;
  else dataLink_->Modified();
}

void TCustomDBGrid::UpdateData() {
  if (!dataLink_->GetModified()) return;
  TField* field = GetSelectedField();
  if (!field) return;
  // A local copy, because SetText can lead to RecordChanged, which clears editText_.
  std::string text = editText_;
  dataLink_->modified_ = false;
  try {
    field->SetText(text);
  } catch (...) {
    // The field refused the text, so the edit counts as pending again and the error goes on to the
    // caller.
    dataLink_->modified_ = true;
    throw;
  }
}

// Moving off the cell writes the edit; moving to another row moves the dataset.
bool TCustomDBGrid::SelectCell(int aCol, int aRow) {
  if (syncing_) return true;
  if (!TCustomGrid::SelectCell(aCol, aRow)) return false;
  if (!dataLink_->GetActive()) return true;
  // Must happen before the grid moves: UpdateData finds its target through GetSelectedField, and
  // GetCol still names the old column here. An exception leaves the cell where it is.
  if (aCol != GetCol() || aRow != GetRow()) {
    if (dataLink_->GetModified()) dataLink_->UpdateRecord();
  }
  if (aCol != GetCol()) ColExit();
  // With one title row, a click on row 4 while record 1 is active gives (4 - 1) - 1 = 2 records
  // forward.
  int delta = (aRow - TitleOffset()) - dataLink_->GetActiveRecord();
  if (delta != 0) {
    dataLink_->MoveBy(delta);
    if (TitleOffset() + dataLink_->GetActiveRecord() != aRow) {
      // The dataset ended elsewhere (fewer records): follow it.
      if (aCol != GetCol()) MoveCol(aCol);
      UpdateActive();
      // The row has already been set by UpdateActive, so the grid must not go on to the row first
      // asked for.
      return false;
    }
  }
  return true;
}

void TCustomDBGrid::Click() {
  // Compares with the column last entered, so OnColEnter does not repeat for further clicks in the
  // same column.
  if (GetCol() != lastCol_) {
    lastCol_ = GetCol();
    ColEnter();
  }
  TCustomGrid::Click();
}

void TCustomDBGrid::ColEnter() {
  if (OnColEnter) OnColEnter(this);
}

void TCustomDBGrid::ColExit() {
  if (OnColExit) OnColExit(this);
}

void TCustomDBGrid::MoveCol(int col) {
  // LayoutChanged sets at least one column after the indicator, so the lower bound does not pass
  // the upper one.
  col = std::clamp(col, IndicatorOffset(), GetColCount() - 1);
  if (col == GetCol()) return;
  MoveCurrent(col, GetRow(), false, true);
}

void TCustomDBGrid::DeleteRecord() {
  TDataSet* ds = dataLink_->GetDataSet();
  if (!ds || ds->IsEmpty() || readOnly_ || !ds->CanModify() || dataLink_->GetReadOnly()) return;
  if (options_.Contains(dgConfirmDelete)) {
    int answer = MessageDlg("Delete record?", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0);
    if (answer != mrOk) return;
  }
  // The editor closes first, so it does not stay open over whichever record takes the deleted
  // one's place.
  HideEditor();
  ds->Delete();
}

void TCustomDBGrid::KeyDown(Word& key, TShiftState shift) {
  TDataSet* ds = dataLink_->GetDataSet();
  if (!dataLink_->GetActive() || !ds) {
    TCustomGrid::KeyDown(key, shift);
    return;
  }
  bool ctrl = shift.Contains(ssCtrl);
  bool canEdit = options_.Contains(dgEditing) && !readOnly_ && !dataLink_->GetReadOnly() && ds->CanModify();
  // Called ahead of each move below, so the text reaches the record it was typed in. An exception
  // from it leaves KeyDown before the dataset moves.
  auto writeEdit = [&] {
    if (dataLink_->GetModified()) dataLink_->UpdateRecord();
  };
  switch (key) {
    case VK_UP:
      writeEdit();
      // Leaving an untouched new record upwards discards it instead of posting an empty one.
      if (ds->GetState() == dsInsert && !ds->GetModified() && !dataLink_->GetModified()) ds->Cancel();
      else ds->MoveBy(-1);
      break;
    case VK_DOWN:
      writeEdit();
      if (ds->GetState() == dsInsert && !ds->GetModified()) break;  // an empty new row: stay
      // MoveBy returns the distance really moved; 0 means the last record, where Down starts a new
      // one if editing is allowed.
      if (ds->MoveBy(1) == 0 && canEdit) ds->Append();
      break;
    case VK_PRIOR:
      writeEdit();
      ds->MoveBy(-std::max(1, dataLink_->GetBufferCount()));
      break;
    case VK_NEXT:
      writeEdit();
      ds->MoveBy(std::max(1, dataLink_->GetBufferCount()));
      break;
    case VK_HOME:
      if (!ctrl) {
        TCustomGrid::KeyDown(key, shift);
        return;
      }
      writeEdit();
      ds->First();
      break;
    case VK_END:
      if (!ctrl) {
        TCustomGrid::KeyDown(key, shift);
        return;
      }
      writeEdit();
      ds->Last();
      break;
    case VK_INSERT:
      if (ctrl || shift.Contains(ssShift) || !canEdit) return;
      writeEdit();
      ds->Insert();
      break;
    case VK_DELETE:
      if (!ctrl) {
        TCustomGrid::KeyDown(key, shift);
        return;
      }
      DeleteRecord();
      break;
    case VK_ESCAPE:
      dataLink_->Reset();
      if (!options_.Contains(dgAlwaysShowEditor)) HideEditor();
      break;
    case VK_TAB: {
      if (!options_.Contains(dgTabs) || ctrl) {
        TCustomGrid::KeyDown(key, shift);
        return;
      }
      writeEdit();
      int first = IndicatorOffset(), last = GetColCount() - 1;
      int col = GetCol();
      bool back = shift.Contains(ssShift);
      // The next column with a Tab stop; past the last one the next record's first.
      for (int step = 0; step < GetColCount(); ++step) {
        col += back ? -1 : 1;
        if (col > last) {
          if (ds->MoveBy(1) == 0) {
            // An untouched new record is not followed by another; the column then stays where it
            // was.
            if (canEdit && !(ds->GetState() == dsInsert && !ds->GetModified())) ds->Append();
            else { col = GetCol(); break; }
          }
          col = first;
        } else if (col < first) {
          if (ds->MoveBy(-1) == 0) { col = GetCol(); break; }
          col = last;
        }
        if (GetTabStops(col)) break;
      }
      MoveCol(col);
      break;
    }
    default:
      TCustomGrid::KeyDown(key, shift);
      return;
  }
  // Marks the key as used. The branches that return earlier leave it as it is or as the base grid
  // set it.
  key = 0;
}

void TCustomDBGrid::KeyPress(char& key) {
  if (key == '\r' && GetEditorMode()) {
    // The modified test comes after this call, so a change it brings in is written too.
    UpdateEditor();
    if (dataLink_->GetModified()) dataLink_->UpdateRecord();
    if (options_.Contains(dgAlwaysShowEditor)) ShowEditor();
    key = 0;
    return;
  }
  // KeyDown has already dealt with Escape; its character is swallowed here so it reaches neither
  // the grid nor an editor.
  if (key == '\x1b') {
    key = 0;
    return;
  }
  // A character the field cannot hold does not start the editor.
  if (Byte(key) >= 32 && !GetEditorMode()) {
    if (TField* field = GetSelectedField(); field && !field->IsValidChar(key)) {
      MessageBeep(0);
      key = 0;
      return;
    }
  }
  TCustomGrid::KeyPress(key);
}

void TCustomDBGrid::CMExit(TMessage& message) {
  TDataSet* ds = dataLink_->GetDataSet();
  try {
    if (dataLink_->GetActive() && ds) {
      // With dgCancelOnExit an untouched new record is dropped rather than left behind; any other
      // pending edit is written.
      if (options_.Contains(dgCancelOnExit) && ds->GetState() == dsInsert && !ds->GetModified() &&
          !dataLink_->GetModified())
        ds->Cancel();
      else if (dataLink_->GetModified())
        dataLink_->UpdateRecord();
    }
  } catch (...) {
    // The write failed, so focus returns to the grid, where the user can correct the value. The
    // rethrow also keeps the inherited handler from running.
    if (CanFocus()) SetFocus();
    throw;
  }
  INHERITED_MESSAGE(message);
}

// The grid still owns the link it hands out, so the receiver must not delete it.
void TCustomDBGrid::CMGetDataLink(TMessage& message) { message.Result = LRESULT(dataLink_); }

// ---- Drawing --------------------------------------------------------------------------------
bool TCustomDBGrid::HighlightCell(int dataCol, int dataRow, const std::string& value, TGridDrawState state) {
  bool selected = state.Contains(gdSelected) || state.Contains(gdFocused);
  return selected && (options_.Contains(dgAlwaysShowSelection) || Focused()) &&
         (!GetEditorMode() || dataCol + IndicatorOffset() != GetCol());
}

void TCustomDBGrid::DrawIndicator(const TRect& rect) {
  TDataSet* ds = dataLink_->GetDataSet();
  TCanvas* c = GetCanvas();
  int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  c->GetPen()->SetColor(clBlack);
  c->GetBrush()->SetColor(clBlack);
  TDataSetState state = ds ? ds->GetState() : dsInactive;
  if (state == dsEdit) {
    // An I-beam: editing.
    c->MoveTo(cx, cy - 4);
    c->LineTo(cx, cy + 5);
    c->MoveTo(cx - 2, cy - 4);
    c->LineTo(cx + 3, cy - 4);
    c->MoveTo(cx - 2, cy + 4);
    c->LineTo(cx + 3, cy + 4);
  } else if (state == dsInsert) {
    // A star: a new record.
    c->MoveTo(cx - 3, cy);
    c->LineTo(cx + 4, cy);
    c->MoveTo(cx, cy - 3);
    c->LineTo(cx, cy + 4);
    c->MoveTo(cx - 2, cy - 2);
    c->LineTo(cx + 3, cy + 3);
    c->MoveTo(cx + 2, cy - 2);
    c->LineTo(cx - 3, cy + 3);
  } else {
    // An arrow pointing at the current record.
    TPoint pts[3] = {{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}};
    c->Polygon(pts, 3);
  }
}

// Reads the field's current text, so the link must already stand on the row being painted;
// DrawCell sees to that. In a cell from 0 to 100, a text of 40 starts at 2, at 58 when
// right-aligned and at 30 when centred.
void TCustomDBGrid::DefaultDrawDataCell(const TRect& rect, TField* field, TGridDrawState state) {
  if (!field) return;
  std::string text = field->GetDisplayText();
  TCanvas* c = GetCanvas();
  int w = c->TextWidth(text);
  int x = rect.left + 2;
  if (field->GetAlignment() == taRightJustify) x = rect.right - w - 2;
  else if (field->GetAlignment() == taCenter) x = rect.left + (rect.right - rect.left - w) / 2;
  c->TextRect(rect, x, rect.top + 2, text);
}

// Runs after the default drawing, so a handler paints over it, or does all the painting when
// default drawing is off.
void TCustomDBGrid::DrawDataCell(const TRect& rect, TField* field, TGridDrawState state) {
  if (OnDrawDataCell) OnDrawDataCell(this, rect, field, state);
}

void TCustomDBGrid::DrawCell(int aCol, int aRow, TRect rect, TGridDrawState state) {
  TCanvas* c = GetCanvas();
  int indicator = IndicatorOffset();
  int title = TitleOffset();
  if (aCol < indicator) {
    if (aRow >= title && dataLink_->GetActive() && aRow - title == dataLink_->GetActiveRecord())
      DrawIndicator(rect);
    return;
  }
  int dataCol = aCol - indicator;
  TField* field = GetColField(dataCol);
  if (aRow < title) {
    if (!field) return;
    c->GetFont()->Assign(titleFont_);
    c->GetBrush()->SetColor(GetFixedColor());
    c->TextRect(rect, rect.left + 2, rect.top + 2, field->GetDisplayLabel());
    c->GetFont()->Assign(GetFont());
    return;
  }
  int dataRow = aRow - title;
  if (!dataLink_->GetActive() || !field || dataRow >= dataLink_->GetRecordCount()) return;
  Integer old = dataLink_->GetActiveRecord();
  // Fields give the values of the link's active record, so it is moved to this row while the cell
  // is drawn. It must go back on both ways out, because UpdateActive and SelectCell take it for
  // the dataset's real position.
  dataLink_->SetActiveRecord(dataRow);
  try {
    std::string value = field->GetDisplayText();
    bool highlight = HighlightCell(dataCol, dataRow, value, state);
    if (GetDefaultDrawing()) {
      c->GetBrush()->SetColor(highlight ? clHighlight : GetColor());
      c->GetFont()->SetColor(highlight ? clHighlightText : GetFont()->GetColor());
      c->FillRect(rect);
      DefaultDrawDataCell(rect, field, state);
    }
    // The handler gets the state as painted: gdSelected is set only if the cell is really
    // highlighted.
    if (highlight) state.Include(gdSelected);
    else state.Exclude(gdSelected);
    DrawDataCell(rect, field, state);
  } catch (...) {
    dataLink_->SetActiveRecord(old);
    throw;
  }
  dataLink_->SetActiveRecord(old);
}
