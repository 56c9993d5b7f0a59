// The links and the drop-down grid the data-aware lookup and search combos share.
#include <brenwickset/IncDBCombo.h>

#include <brenwickset/IncGrids.h>
#include <classes/Published.h>
#include <rtl/Exceptions.h>
#include <vcl/ControlMessages.h>
#include <win/Windows.h>

#include "IncDBField.h"

// ---- Data links ------------------------------------------------------------------------------
IMPLEMENT_CLASS(TIncLookupSourceLink) {}

void TIncLookupSourceLink::ActiveChanged() { combo_->LookupFieldActive(); }

// Another control on the lookup dataset may enter and leave key editing within one call (a
// lookup's locate does): the key buffer is no record to show or follow, and moving a search
// combo's buffer then would post that key under the other control's hands, so the link waits
// for browsing.
void TIncLookupSourceLink::DataSetChanged() {
  if (GetDataSet() && GetDataSet()->GetState() == dsSetKey) return;
  if (combo_->FollowsLookupSource()) combo_->LookupFieldChange(this);
}

void TIncLookupSourceLink::LayoutChanged() {
  if (dynamic_cast<TQuery*>(GetDataSet())) combo_->ReloadLayout();
  TDataLink::LayoutChanged();
}

IMPLEMENT_CLASS(TIncSearchFieldDataLink) {}

void TIncSearchFieldDataLink::DataSetChanged() {
  FocusPanelOnBrowse(this);
  TFieldDataLink::DataSetChanged();
}

// ---- The combo -------------------------------------------------------------------------------
IMPLEMENT_CLASS(TCustomDBIncCombo) {}

// The combo posts the two private messages to itself, so that freeing a closed grid and showing an
// index error wait until the current call has returned.
BEGIN_MESSAGE_MAP(TCustomDBIncCombo)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(kFreeClosedGrid, TMessage, WMFreeClosedGrid)
  MESSAGE_HANDLER(kShowIndexError, TMessage, WMShowIndexError)
END_MESSAGE_MAP

TCustomDBIncCombo::TCustomDBIncCombo(TComponent* owner) : TCustomBrenwick(owner) {
  // Set from the start, not on focus as in the base: a combo without the focus shows records too,
  // and MayShowLookupRecord asks for this flag.
  searchReady_ = true;
  fieldLink_ = new TIncSearchFieldDataLink;
  fieldLink_->SetControl(this);
  fieldLink_->OnActiveChange = {this, &TCustomDBIncCombo::DataFieldActive};
  fieldLink_->OnDataChange = {this, &TCustomDBIncCombo::DataFieldChange};
  fieldLink_->OnUpdateData = {this, &TCustomDBIncCombo::DataFieldUpdate};
  lookupLink_ = new TIncLookupSourceLink(this);
  options_ = new TDBDropDownOptions(this);
}

TCustomDBIncCombo::~TCustomDBIncCombo() {
  // csDestroying and the cleared hooks come first: detaching a link reports a change, which would
  // otherwise reach a combo half taken apart.
  Destroying();
  brenwick::UnhookFieldLink(fieldLink_);
  lookupLink_->SetDataSource(nullptr);
  fieldLink_->SetDataSource(nullptr);
  delete fieldLink_;
  fieldLink_ = nullptr;
  delete options_;
  options_ = nullptr;
  delete lookupLink_;
  lookupLink_ = nullptr;
}

std::string TCustomDBIncCombo::FirstFieldName(const std::string& list) {
  std::size_t pos = 1;
  return ExtractIndexFieldName(list, pos);
}

void TCustomDBIncCombo::SetIndexUnlessQuery(std::string& index, const std::string& value, const char* property) {
  // An empty value passes for a query too, which is how a change to a query source clears the
  // indexes without an error.
  if (!value.empty() && dynamic_cast<TQuery*>(GetLookupDataSet())) {
    index.clear();
    throw EInvalidOperation(std::string(property) + " is not used when LookupSource Dataset inherits from TQuery.");
  }
  index = value;
}

void TCustomDBIncCombo::CreateWnd() {
  TCustomBrenwick::CreateWnd();
  // An error waiting to be shown was posted to the window this one replaces.
  if (pendingIndexError_) PostMessage(GetHandle(), kShowIndexError, 0, 0);
  DataFieldActive(this);
}

TField* TCustomDBIncCombo::ShownField(TDataSet* dataSet, const std::string& name) const {
  if (lookupDisplay_.empty() || !dataSet || !dataSet->GetActive()) return nullptr;
  return dataSet->FindField(name);
}

TField* TCustomDBIncCombo::GetDisplayDBFld() const {
  return ShownField(SearchedDataSet(), FirstFieldName(lookupDisplay_));
}

bool TCustomDBIncCombo::CanDropDown() {
  TDataSet* d = GetLookupDataSet();
  return lookupLink_->GetActive() && d && d->GetActive();
}

bool TCustomDBIncCombo::CanModify() {
  return TCustomBrenwick::CanModify() && lookupLink_->GetActive() && GetDisplayDBFld();
}

void TCustomDBIncCombo::LookupFieldActive() {
  if (!GetComponentState().Contains(csDestroying)) ReloadLayout();
}

// ---- Showing the searched record -------------------------------------------------------------
bool TCustomDBIncCombo::MayShowLookupRecord() const {
  // With searchReady_ off the combo is moving the dataset itself, and during a scroll in the list
  // the text has to stay.
  if (!searchReady_ || (grid_ && grid_->GetScrolling()) || GetComponentState().Contains(csDestroying)) return false;
  TDataSet* d = GetLookupDataSet();
  return !d || d->GetState() != dsSetKey;
}

void TCustomDBIncCombo::ShowLookupRecord(TField* display) {
  if (display) {
    SetFound(true);
    SetText(display->GetDisplayText());
    // With the search held off, as LookupFieldChange does it, Change passes over SetText, so the
    // new text is announced here.
    TextChanged();
    SelectAll();
  } else {
    SetText(GetComponentState().Contains(csDesigning) ? GetName() : std::string());
  }
  searchText_.clear();
}

bool TCustomDBIncCombo::GoFirstOnEmptyText(TDataSet* dataSet) {
  if (!dataSet || !dataSet->GetActive() || GetStyle() != csIncSearch || !GetText().empty()) return false;
  // searchReady_ is raised for the move so that the combo treats it like a move from outside and
  // may show the first record.
  brenwick::WithFlag(searchReady_, true, [&] {
    if (!dataSet->IsEmpty()) dataSet->First();
  });
  return true;
}

void TCustomDBIncCombo::TextChanged() {
  // The work below can move the lookup dataset, and the record then shown announces its text here
  // again; the flag ends that circle.
  if (inTextChanged_) return;
  brenwick::WithFlag(inTextChanged_, true, [&] {
    TCustomBrenwick::TextChanged();
    SearchedTextChanged();
  });
}

// ---- Keys and leaving ------------------------------------------------------------------------
void TCustomDBIncCombo::KeyDown(Word& key, TShiftState shift) {
  TCustomBrenwick::KeyDown(key, shift);
  // The base has set key to 0 when the combo may not be modified, so such a combo opens no list
  // here.
  if (key != VK_PRIOR && key != VK_NEXT && key != VK_UP && key != VK_DOWN) return;
  if (!grid_ || !grid_->GetVisible()) {
    DropDown(dsUserAction);
  } else if (CanModify()) {
    grid_->EndScrolling();
    Word k = key;
    grid_->KeyDown(k, shift);
    ListRowPicked();
  }
  key = 0;
}

void TCustomDBIncCombo::PrepareForKey(char&) {
  if (grid_) grid_->EndScrolling();
}

void TCustomDBIncCombo::KeyPress(char& key) {
  const Byte k = Byte(key);
  // Enter, Tab and Escape still pass when modifying is not allowed, so the list can be closed and
  // the form's default button reached.
  if ((k >= 32 || k == 8) && !CanModify()) {
    key = 0;
    return;
  }
  PrepareForKey(key);
  if (key != 27) {
    TCustomBrenwick::KeyPress(key);
    return;
  }
  if (grid_ && grid_->GetVisible()) CloseUp();
  else EscapeWithoutList();
  key = 0;
}

void TCustomDBIncCombo::CMExit(TMessage& message) {
  // Writing comes first: when it fails, the exception skips the rest of the exit and the focus
  // goes back to the combo.
  brenwick::WriteOnExit(this, [&] { WriteOnExit(); });
  INHERITED_MESSAGE(message);
  AfterExit();
}

std::string TCustomDBIncCombo::GetValue() const {
  TField* f = fieldLink_->GetField();
  return f ? f->GetAsString() : std::string();
}

void TCustomDBIncCombo::NewLayout() {
  // CheckFields may set a field name, whose setter calls NewLayout again.
  if (inLayout_) return;
  inLayout_ = true;
  try {
    CheckFields();
    if (grid_) grid_->LayoutChanged();
    DataFieldActive(this);
  } catch (...) {
    inLayout_ = false;
    throw;
  }
  inLayout_ = false;
}

// ---- Drop-down -------------------------------------------------------------------------------
void TCustomDBIncCombo::CreateDropDown() {
  if (grid_) return;
  grid_ = new TDropDownGrid(this);
  grid_->SetCombo(this);
  grid_->SetVisible(false);
  grid_->SetParent(this);
  grid_->SetDataSource(GridSource());
}

int TCustomDBIncCombo::GetCalculatedRows() {
  // MaxRows 7 with 3 records gives 3, and 0 counts as 1; an empty dataset gives 0, which
  // DoDropDown turns into the height of one row.
  int rows = options_->GetMaxRows();
  if (rows == 0) rows = 1;
  if (grid_ && grid_->GetDataLink()->GetRecordCount() < rows) rows = grid_->GetDataLink()->GetRecordCount();
  return rows;
}

void TCustomDBIncCombo::DoDropDown(TDropDownState state) {
  if (!CanDropDown() || (grid_ && grid_->GetVisible())) return;
  if (!grid_) CreateDropDown();
  // The grid's window lays out its columns (and so its width) when it is made: made first, the
  // grid has its final size before the base places it.
  grid_->HandleNeeded();
  RefreshForDropDown();
  // Stretched to the screen's height, the grid has its data link buffer as many rows as could be
  // shown, and GetCalculatedRows counts those. Width 0 has SetListWidth calculate a new one when
  // the Width option is 0.
  grid_->SetBounds(grid_->GetLeft(), grid_->GetTop(), 0, GetSystemMetrics(SM_CYSCREEN));
  options_->InitDropDownList();
  const int rows = GetCalculatedRows();
  dropDownRows_ = rows;
  // The grid follows every row with its line, drawn or not: counted whatever RowLines says, the
  // list shows all its rows whole.
  const int r = grid_->GetGridLineWidth();
  const int rowHeight = grid_->GetDefaultRowHeight();
  // With 7 rows of 17 and a line of 1 this is 7 * 18 + 4 = 130; a title row of 17 adds 18, making
  // 148.
  int height = rows > 0 ? rows * (rowHeight + r) + 4 : rowHeight + r + 4;
  if (options_->GetTitles()) height += grid_->GetRowHeights(0) + r;
  grid_->SetBounds(grid_->GetLeft(), grid_->GetTop(), grid_->GetWidth(), height);
  if (ResyncOnDropDown()) ReSyncGrid(true);
  grid_->SetTopRow(options_->GetTitles() ? 1 : 0);
  TCustomBrenwick::DoDropDown(state);
}

void TCustomDBIncCombo::DoCloseUp() {
  if (!grid_) return;
  TCustomBrenwick::DoCloseUp();
  // The close may come from within the grid's own code, so the grid is set aside and freed by the
  // posted message. One still waiting from an earlier close goes first. With grid_ null, the next
  // drop-down makes a new grid.
  delete closedGrid_;
  closedGrid_ = grid_;
  grid_ = nullptr;
  if (HandleAllocated()) PostMessage(GetHandle(), kFreeClosedGrid, 0, 0);
}

void TCustomDBIncCombo::WMFreeClosedGrid(TMessage&) {
  delete closedGrid_;
  closedGrid_ = nullptr;
}
