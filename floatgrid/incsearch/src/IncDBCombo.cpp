// The links and the drop-down grid the data-aware lookup and search combos share.
#include <brenwickset/IncDBCombo.h>

#include <brenwickset/IncGrids.h>
#include <classes/Published.h>
#include <rtl/Exceptions.h>
#include <vcl/ControlMessages.h>
#include <win/Windows.h>

namespace {
std::string FirstName(const std::string& list) {
  std::size_t pos = 1;
  return ExtractIndexFieldName(list, pos);
}
}  // namespace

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
  if (dynamic_cast<TQuery*>(GetDataSet())) combo_->QueryLayoutChanged();
  TDataLink::LayoutChanged();
}

IMPLEMENT_CLASS(TIncSearchFieldDataLink) {}

void TIncSearchFieldDataLink::DataSetChanged() {
  FocusPanelOnBrowse(this);
  TFieldDataLink::DataSetChanged();
}

// ---- The combo -------------------------------------------------------------------------------
IMPLEMENT_CLASS(TCustomDBIncCombo) {}

BEGIN_MESSAGE_MAP(TCustomDBIncCombo)
  MESSAGE_HANDLER(kFreeClosedGrid, TMessage, WMFreeClosedGrid)
END_MESSAGE_MAP

TCustomDBIncCombo::TCustomDBIncCombo(TComponent* owner) : TCustomBrenwick(owner) {}

void TCustomDBIncCombo::SetLookupIndex(const std::string& value) {
  if (!value.empty() && dynamic_cast<TQuery*>(GetLookupDataSet())) {
    lookupIndex_.clear();
    throw EInvalidOperation("LookupIndex is not used when LookupSource Dataset inherits from TQuery.");
  }
  lookupIndex_ = value;
}

void TCustomDBIncCombo::CreateWnd() {
  TCustomBrenwick::CreateWnd();
  DataFieldActive(this);
}

TField* TCustomDBIncCombo::GetDisplayDBFld() const {
  TDataSet* d = SearchedDataSet();
  if (lookupDisplay_.empty() || !d || !d->GetActive()) return nullptr;
  return d->FindField(FirstName(lookupDisplay_));
}

std::string TCustomDBIncCombo::GetValue() const {
  TField* f = fieldLink_->GetField();
  return f ? f->GetAsString() : std::string();
}

void TCustomDBIncCombo::NewLayout() {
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
  grid_->SetBounds(grid_->GetLeft(), grid_->GetTop(), 0, GetSystemMetrics(SM_CYSCREEN));
  options_->InitDropDownList();
  const int rows = GetCalculatedRows();
  dropDownRows_ = rows;
  const int r = options_->GetRowLines() ? 1 : 0;
  const int rowHeight = grid_->GetDefaultRowHeight();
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
  delete closedGrid_;
  closedGrid_ = grid_;
  grid_ = nullptr;
  if (HandleAllocated()) PostMessage(GetHandle(), kFreeClosedGrid, 0, 0);
}

void TCustomDBIncCombo::WMFreeClosedGrid(TMessage&) {
  delete closedGrid_;
  closedGrid_ = nullptr;
}
