// The data-aware incremental lookup combo: its links, drop-down grid, data-field handling
// and keys. The searches (keystroke search, data-value locate, record filter) are in
// IncDBLupSearch.cpp.
#include <brenwickset/IncDBLup.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <rtl/Exceptions.h>
#include <vcl/ControlMessages.h>
#include <vcl/Forms.h>
#include <vcl/Menus.h>
#include <win/Windows.h>

#include <algorithm>

namespace {
std::string FirstName(const std::string& list) {
  std::size_t pos = 1;
  return ExtractIndexFieldName(list, pos);
}
}  // namespace

// ---- What the shared links and grid ask ------------------------------------------------------
bool TCustomDBIncLookupCombo::FollowsLookupSource() { return CanModify() && autoSync_ && Focused(); }

void TCustomDBIncLookupCombo::QueryLayoutChanged() {
  NewLayout();
  ResetFilteredSearch();
}

void TCustomDBIncLookupCombo::RefreshForDropDown() {
  TSearchGuard guard(searchReady_);
  try {
    GetLookupDataSet()->Refresh();
  } catch (...) {
  }
}

// ---- The combo -------------------------------------------------------------------------------
IMPLEMENT_CLASS(TCustomDBIncLookupCombo) {}

IMPLEMENT_CLASS(TDBIncLookupCombo) {
  Published<&TDBIncLookupCombo::GetAutoDropDown, &TDBIncLookupCombo::SetAutoDropDown>("AutoDropDown", adNever);
  Published<&TDBIncLookupCombo::GetAutoSelect, &TDBIncLookupCombo::SetAutoSelect>("AutoSelect", true);
  Published<&TDBIncLookupCombo::GetAutoSize, &TDBIncLookupCombo::SetAutoSize>("AutoSize", true);
  Published<&TDBIncLookupCombo::GetAutoSync, &TDBIncLookupCombo::SetAutoSync>("AutoSync", false);
  Published<&TDBIncLookupCombo::GetBorderStyle, &TDBIncLookupCombo::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&TDBIncLookupCombo::GetButtonCursor, &TDBIncLookupCombo::SetButtonCursor>("ButtonCursor", crDefault);
  Published<&TDBIncLookupCombo::GetCanBeBlank, &TDBIncLookupCombo::SetCanBeBlank>("CanBeBlank", false);
  Published<&TDBIncLookupCombo::GetCharCase, &TDBIncLookupCombo::SetCharCase>("CharCase", ecNormal);
  Published<&TDBIncLookupCombo::GetColor, &TDBIncLookupCombo::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TDBIncLookupCombo::GetCtl3D, &TDBIncLookupCombo::SetCtl3D>("Ctl3D", true);
  Published<&TDBIncLookupCombo::GetDataField, &TDBIncLookupCombo::SetDataField>("DataField");
  Published<&TDBIncLookupCombo::GetDataSource, &TDBIncLookupCombo::SetDataSource>("DataSource");
  Published<&TDBIncLookupCombo::GetDragCursor, &TDBIncLookupCombo::SetDragCursor>("DragCursor", crDrag);
  Published<&TDBIncLookupCombo::GetDragMode, &TDBIncLookupCombo::SetDragMode>("DragMode", dmManual);
  Published<&TDBIncLookupCombo::GetDropDownOptions, &TDBIncLookupCombo::SetDropDownOptions>("DropDownOptions");
  Published<&TDBIncLookupCombo::GetEnabled, &TDBIncLookupCombo::SetEnabled>("Enabled", true);
  Published<&TDBIncLookupCombo::GetWendrith, &TDBIncLookupCombo::SetWendrith>("Wendrith", false);
  Published<&TDBIncLookupCombo::GetFilteredSearch, &TDBIncLookupCombo::SetFilteredSearch>("FilteredSearch", false);
  Published<&TDBIncLookupCombo::GetFont, &TDBIncLookupCombo::SetFont>("Font");
  Published<&TDBIncLookupCombo::GetGridParent, &TDBIncLookupCombo::SetGridParent>("GridParent");
  Published<&TDBIncLookupCombo::GetLinkField, &TDBIncLookupCombo::SetLinkField>("LinkField");
  Published<&TDBIncLookupCombo::GetLinkIndex, &TDBIncLookupCombo::SetLinkIndex>("LinkIndex");
  Published<&TDBIncLookupCombo::GetLookupDisplay, &TDBIncLookupCombo::SetLookupDisplay>("LookupDisplay");
  Published<&TDBIncLookupCombo::GetLookupIndex, &TDBIncLookupCombo::SetLookupIndex>("LookupIndex");
  Published<&TDBIncLookupCombo::GetLookupSource, &TDBIncLookupCombo::SetLookupSource>("LookupSource");
  Published<&TDBIncLookupCombo::GetMaxLength, &TDBIncLookupCombo::SetMaxLength>("MaxLength", 0);
  Published<&TDBIncLookupCombo::GetParentColor, &TDBIncLookupCombo::SetParentColor>("ParentColor", false);
  Published<&TDBIncLookupCombo::GetParentCtl3D, &TDBIncLookupCombo::SetParentCtl3D>("ParentCtl3D", true);
  Published<&TDBIncLookupCombo::GetParentFont, &TDBIncLookupCombo::SetParentFont>("ParentFont", true);
  Published<&TDBIncLookupCombo::GetParentShowHint, &TDBIncLookupCombo::SetParentShowHint>("ParentShowHint", true);
  Published<&TDBIncLookupCombo::GetPopupMenu, &TDBIncLookupCombo::SetPopupMenu>("PopupMenu");
  Published<&TDBIncLookupCombo::GetReadOnly, &TDBIncLookupCombo::SetReadOnly>("ReadOnly", false);
  Published<&TDBIncLookupCombo::GetSequentialSearch, &TDBIncLookupCombo::SetSequentialSearch>("SequentialSearch", false);
  Published<&TDBIncLookupCombo::GetShowComboButton, &TDBIncLookupCombo::SetShowComboButton>("ShowComboButton", scAlways);
  Published<&TDBIncLookupCombo::GetShowHint, &TDBIncLookupCombo::SetShowHint>("ShowHint", false);
  Published<&TDBIncLookupCombo::GetStyle, &TDBIncLookupCombo::SetStyle>("Style", csIncSearch);
  Published<&TDBIncLookupCombo::GetTabOrder, &TDBIncLookupCombo::SetTabOrder>("TabOrder", -1);
  Published<&TDBIncLookupCombo::GetTabStop, &TDBIncLookupCombo::SetTabStop>("TabStop", true);
  Published<&TDBIncLookupCombo::GetVisible, &TDBIncLookupCombo::SetVisible>("Visible", true);
  Published<&TDBIncLookupCombo::OnChange>("OnChange");
  Published<&TDBIncLookupCombo::OnClick>("OnClick");
  Published<&TDBIncLookupCombo::OnCloseUp>("OnCloseUp");
  Published<&TDBIncLookupCombo::OnCustomLocate>("OnCustomLocate");
  Published<&TDBIncLookupCombo::OnCustomSearch>("OnCustomSearch");
  Published<&TDBIncLookupCombo::OnCustomSearchRec>("OnCustomSearchRec");
  Published<&TDBIncLookupCombo::OnDblClick>("OnDblClick");
  Published<&TDBIncLookupCombo::OnDragDrop>("OnDragDrop");
  Published<&TDBIncLookupCombo::OnDragOver>("OnDragOver");
  Published<&TDBIncLookupCombo::OnDropDown>("OnDropDown");
  Published<&TDBIncLookupCombo::OnEndDrag>("OnEndDrag");
  Published<&TDBIncLookupCombo::OnEnter>("OnEnter");
  Published<&TDBIncLookupCombo::OnExit>("OnExit");
  Published<&TDBIncLookupCombo::OnKeyDown>("OnKeyDown");
  Published<&TDBIncLookupCombo::OnKeyPress>("OnKeyPress");
  Published<&TDBIncLookupCombo::OnKeyUp>("OnKeyUp");
  Published<&TDBIncLookupCombo::OnMouseDown>("OnMouseDown");
  Published<&TDBIncLookupCombo::OnMouseMove>("OnMouseMove");
  Published<&TDBIncLookupCombo::OnMouseUp>("OnMouseUp");
  Published<&TDBIncLookupCombo::OnNewRecord>("OnNewRecord");
  Published<&TDBIncLookupCombo::OnValidateLocate>("OnValidateLocate");
  Published<&TDBIncLookupCombo::OnValidateSearch>("OnValidateSearch");
}

BEGIN_MESSAGE_MAP(TCustomDBIncLookupCombo)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
END_MESSAGE_MAP

TCustomDBIncLookupCombo::TCustomDBIncLookupCombo(TComponent* owner) : TCustomDBIncCombo(owner) {
  controlStyle_.Include(csReplicatable);
  searchReady_ = true;
  fieldParam_ = new TParam("Field");
  fieldLink_ = new TIncSearchFieldDataLink;
  fieldLink_->SetControl(this);
  fieldLink_->OnActiveChange = {this, &TCustomDBIncLookupCombo::DataFieldActive};
  fieldLink_->OnDataChange = {this, &TCustomDBIncLookupCombo::DataFieldChange};
  fieldLink_->OnUpdateData = {this, &TCustomDBIncLookupCombo::DataFieldUpdate};
  lookupLink_ = new TIncLookupSourceLink(this);
  gridParent_ = new TIncGridParent(this);
  options_ = new TDBDropDownOptions(this);
}

TCustomDBIncLookupCombo::~TCustomDBIncLookupCombo() {
  Destroying();
  // The filter leaves the cursor whatever the lookup dataset's state: the engine must never
  // call a freed combo.
  DropFilter();
  delete fieldParam_;
  delete gridParent_;
  gridParent_ = nullptr;
  fieldLink_->OnActiveChange = nullptr;
  fieldLink_->OnDataChange = nullptr;
  fieldLink_->OnUpdateData = nullptr;
  lookupLink_->SetDataSource(nullptr);
  fieldLink_->SetDataSource(nullptr);
  delete fieldLink_;
  fieldLink_ = nullptr;
  delete options_;
  options_ = nullptr;
  delete lookupLink_;
  lookupLink_ = nullptr;
}

// ---- Properties ------------------------------------------------------------------------------
void TCustomDBIncLookupCombo::SetDataSource(TDataSource* value) {
  fieldLink_->SetDataSource(value);
  if (value) value->FreeNotification(this);
}

void TCustomDBIncLookupCombo::SetLookupSource(TDataSource* value) {
  if (value && dynamic_cast<TQuery*>(value->GetDataSet())) {
    SetLinkIndex("");
    SetLookupIndex("");
  }
  // The filter belongs to the old dataset's cursor: it goes with it.
  DropFilter();
  lookupLink_->SetDataSource(value);
  if (value) value->FreeNotification(this);
  if (grid_) grid_->SetDataSource(value);
}

void TCustomDBIncLookupCombo::SetLinkField(const std::string& value) {
  if (value == linkField_) return;
  linkField_ = value;
  NewLayout();
}

void TCustomDBIncLookupCombo::SetLookupDisplay(const std::string& value) {
  if (value == lookupDisplay_) return;
  lookupDisplay_ = value;
  NewLayout();
}

void TCustomDBIncLookupCombo::SetLinkIndex(const std::string& value) {
  if (!value.empty() && dynamic_cast<TQuery*>(GetLookupDataSet())) {
    linkIndex_.clear();
    throw EInvalidOperation("LinkIndex is not used when LookupSource Dataset inherits from TQuery.");
  }
  linkIndex_ = value;
}

void TCustomDBIncLookupCombo::SetFilteredSearch(bool value) {
  if (value == filteredSearch_) return;
  filteredSearch_ = value;
  ResetFilteredSearch();
}

void TCustomDBIncLookupCombo::SetOnFilteredSearch(TFilteredSearchEvent value) {
  if (value == onFilteredSearch_) return;
  onFilteredSearch_ = value;
  ResetFilteredSearch();
}

void TCustomDBIncLookupCombo::Notification(TComponent* component, TOperation operation) {
  TCustomBrenwick::Notification(component, operation);
  if (operation != opRemove) return;
  if (fieldLink_ && component == fieldLink_->GetDataSource()) SetDataSource(nullptr);
  else if (lookupLink_ && component == lookupLink_->GetDataSource()) SetLookupSource(nullptr);
  if (gridParent_ && component == gridParent_->GetGrid()) gridParent_->SetGrid(nullptr);
}

void TCustomDBIncLookupCombo::Loaded() {
  TCustomBrenwick::Loaded();
  if (!GetComponentState().Contains(csDesigning) && gridParent_->GetGrid() && !gridParent_->GetField().empty())
    gridParent_->Attach();
}

void TCustomDBIncLookupCombo::CMGetDataLink(TMessage& message) { message.Result = LRESULT(fieldLink_); }

TField* TCustomDBIncLookupCombo::GetLinkDBFld() const {
  TDataSet* d = GetLookupDataSet();
  if (lookupDisplay_.empty() || !d || !d->GetActive()) return nullptr;
  return d->FindField(linkField_.empty() ? FirstName(lookupDisplay_) : linkField_);
}

bool TCustomDBIncLookupCombo::CanDropDown() {
  TDataSet* d = GetLookupDataSet();
  return lookupLink_->GetActive() && d && d->GetActive();
}

bool TCustomDBIncLookupCombo::CanModify() {
  return TCustomBrenwick::CanModify() && lookupLink_->GetActive() && GetDisplayDBFld() &&
         (!fieldLink_->GetField() || fieldLink_->CanModify());
}

// ---- Showing the data value ------------------------------------------------------------------
void TCustomDBIncLookupCombo::SyncToDataField() {
  if (GetComponentState().Contains(csDestroying) || !fieldLink_) return;
  if (!fieldLink_->GetField() && !fieldLink_->GetDataSource()) {
    TCustomBrenwick::ReSyncGrid(true);
    return;
  }
  TField* field = fieldLink_->GetField();
  TDataSet* lookup = GetLookupDataSet();
  if (!field || field->GetDataSet()->GetState() == dsSetKey || !searchReady_ || !lookup || !lookup->GetActive() ||
      lookup->GetState() == dsSetKey || !GetLinkDBFld() || !GetDisplayDBFld())
    return;
  const bool savedEdit = editOnChange_;
  const TComboStyle savedStyle = GetStyle();
  const bool savedFiltered = filteredSearch_;
  editOnChange_ = false;
  searchReady_ = false;
  auto restore = [&] {
    searchReady_ = true;
    try {
      SetFilteredSearch(savedFiltered);
    } catch (...) {
    }
    SetStyle(savedStyle);
    editOnChange_ = savedEdit;
  };
  try {
    SetFilteredSearch(false);
    SetStyle(csIncSearchEdit);
    TField* display = GetDisplayDBFld();
    SetMaxLength(display->GetDataType() == ftString ? display->GetSize() : 0);
    searchText_.clear();
    const bool ok = LocateDataField();
    SetText(ok ? display->GetDisplayText() : std::string());
    SetFound(ok);
    if (ok && savedFiltered && onFilteredSearch_) {
      auto* bde = dynamic_cast<TBDEDataSet*>(lookup);
      acceptedMatch_ = bde ? FilterAccepts(reinterpret_cast<pBYTE>(bde->GetActiveRecBuf())) : true;
    } else {
      acceptedMatch_ = GetFound();
    }
    TextChanged();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TCustomDBIncLookupCombo::DataFieldActive(TObject*) {
  TField* field = fieldLink_->GetField();
  TDataSet* lookup = GetLookupDataSet();
  if (field && field->GetDataSet()->GetState() != dsSetKey && searchReady_ && GetLinkDBFld() && GetDisplayDBFld() &&
      lookup && lookup->GetActive())
    DataFieldChange(this);
  else
    LookupFieldChange(this);
}

void TCustomDBIncLookupCombo::DataFieldChange(TObject*) {
  if (GetComponentState().Contains(csDestroying)) return;
  TDataSet* dataSet = fieldLink_->GetDataSet();
  if (!dataSet) return;
  if (dataSet->GetState() == dsBrowse) {
    textModified_ = false;
    CloseUp();
  }
  SyncToDataField();
  if (dataSet->GetState() == dsBrowse) SelectAll();
}

// A text that matches no lookup record is refused silently (the field keeps its value);
// every other error goes on, so that Post fails instead of storing the old value.
void TCustomDBIncLookupCombo::DataFieldUpdate(TObject*) {
  textModified_ = false;
  TField* field = fieldLink_->GetField();
  if (!field || !fieldLink_->GetEditing()) return;
  try {
    if (GetCanBeBlank() && GetText().empty()) {
      field->Clear();
      return;
    }
    if (!found_) DoNewItem();
    if (found_) {
      if (TField* link = GetLinkDBFld()) field->SetText(link->GetAsString());
    }
  } catch (const EAbort&) {
    fieldLink_->Reset();
  }
}

void TCustomDBIncLookupCombo::DoNewItem() {
  if (!OnNewRecord) Abort();
  OnNewRecord(this, GetLookupDataSet(), GetText());
  TCustomBrenwick::DoNewItem();
}

void TCustomDBIncLookupCombo::LookupFieldChange(TObject*) {
  acceptedMatch_ = true;
  if (!searchReady_ || (grid_ && grid_->GetScrolling()) || GetComponentState().Contains(csDestroying)) return;
  if (TDataSet* d = GetLookupDataSet(); d && d->GetState() == dsSetKey) return;
  TSearchGuard guard(searchReady_);
  if (TField* display = GetDisplayDBFld()) {
    SetFound(true);
    SetText(display->GetDisplayText());
    TextChanged();
    SelectAll();
  } else {
    SetText(GetComponentState().Contains(csDesigning) ? GetName() : std::string());
  }
  searchText_.clear();
}

void TCustomDBIncLookupCombo::LookupFieldActive() {
  if (GetComponentState().Contains(csDestroying)) {
    DropFilter();
    return;
  }
  NewLayout();
  ResetFilteredSearch();
}

void TCustomDBIncLookupCombo::CheckFields() {
  TDataSet* lookup = GetLookupDataSet();
  if (!lookup || !lookup->GetActive()) return;
  if (lookupDisplay_.empty() && !linkField_.empty()) SetLookupDisplay(linkField_);
  if (lookupDisplay_.empty()) return;
  if (linkField_.empty()) SetLinkField(FirstName(lookupDisplay_));
  const std::string display = FirstName(lookupDisplay_);
  if (!lookup->FindField(display)) DatabaseError("Field '" + display + "' not found", lookup);
  if (!lookup->FindField(linkField_)) DatabaseError("Field '" + linkField_ + "' not found", lookup);
}

void TCustomDBIncLookupCombo::TextChanged() {
  if (inTextChanged_) return;
  inTextChanged_ = true;
  try {
    TCustomBrenwick::TextChanged();
    TDataSet* lookup = GetLookupDataSet();
    if (lookup && lookup->GetActive() && GetStyle() == csIncSearch && GetText().empty() && !GetCanBeBlank()) {
      bool saved = searchReady_;
      searchReady_ = true;
      try {
        if (!lookup->IsEmpty()) lookup->First();
      } catch (...) {
        searchReady_ = saved;
        throw;
      }
      searchReady_ = saved;
    }
  } catch (...) {
    inTextChanged_ = false;
    throw;
  }
  inTextChanged_ = false;
  if (fieldLink_->GetField() && editOnChange_) {
    try {
      if (!fieldLink_->Edit()) Abort();
      fieldLink_->Modified();
      textModified_ = true;
    } catch (...) {
      textModified_ = false;
      bool saved = searchReady_;
      searchReady_ = true;
      try {
        fieldLink_->Reset();
      } catch (...) {
      }
      searchReady_ = saved;
      throw;
    }
  }
}

void TCustomDBIncLookupCombo::ReSyncGrid(bool full) {
  if (full) SyncToDataField();
  else TCustomBrenwick::ReSyncGrid(false);
}

// ---- Keys and leaving ------------------------------------------------------------------------
void TCustomDBIncLookupCombo::KeyDown(Word& key, TShiftState shift) {
  TCustomBrenwick::KeyDown(key, shift);
  if (key != VK_PRIOR && key != VK_NEXT && key != VK_UP && key != VK_DOWN) return;
  if (!grid_ || !grid_->GetVisible()) {
    DropDown(dsUserAction);
  } else if (CanModify()) {
    grid_->EndScrolling();
    Word k = key;
    grid_->KeyDown(k, shift);
    LookupFieldChange(this);
  }
  key = 0;
}

void TCustomDBIncLookupCombo::KeyPress(char& key) {
  const Byte k = Byte(key);
  if ((k >= 32 || k == 8) && !CanModify()) {
    key = 0;
    return;
  }
  if (grid_) grid_->EndScrolling();
  if (key != 27) {
    TCustomBrenwick::KeyPress(key);
    return;
  }
  if (grid_ && grid_->GetVisible()) {
    CloseUp();
  } else {
    TWinControl* parent = GetParent();
    if (!textModified_ && dynamic_cast<TCustomGrid*>(parent)) {
      if (parent->HandleAllocated()) SendMessage(parent->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
      if (parent->CanFocus()) parent->SetFocus();
    }
    textModified_ = false;
    if (!fieldLink_->GetField() && !fieldLink_->GetDataSource()) SetTextQuiet(entryText_);
    fieldLink_->Reset();
    SelectAll();
  }
  key = 0;
}

void TCustomDBIncLookupCombo::CMExit(TMessage& message) {
  try {
    if (fieldLink_->GetField() && fieldLink_->GetDataSource()) {
      fieldLink_->UpdateRecord();
    } else if ((!GetCanBeBlank() || !GetText().empty()) && !found_) {
      try {
        DoNewItem();
      } catch (...) {
        SetTextQuiet(entryText_);
      }
    }
  } catch (...) {
    SelectAll();
    if (CanFocus()) SetFocus();
    throw;
  }
  INHERITED_MESSAGE(message);
}

// ---- Drop-down -------------------------------------------------------------------------------
std::string TCustomDBIncLookupCombo::ListSaveScrollKey() {
  TField* link = GetLinkDBFld();
  if (!textModified_ && fieldLink_->GetField()) return fieldLink_->GetField()->GetAsString();
  return link ? link->GetAsString() : std::string();
}

bool TCustomDBIncLookupCombo::ListRowMatches(const std::string& key) {
  TField* link = GetLinkDBFld();
  return link && link->GetAsString() == key;
}

void TCustomDBIncLookupCombo::ListScrollingEnded(int) {
  if (!textModified_ || GetFound()) SyncToDataField();
}

void TCustomDBIncLookupCombo::DoCloseUp() {
  if (grid_ && grid_->GetVisible()) grid_->EndScrolling();
  TCustomDBIncCombo::DoCloseUp();
}

