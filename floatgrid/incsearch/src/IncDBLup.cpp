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

#include <algorithm>

#include "IncDBField.h"

// ---- What the shared links and grid ask ------------------------------------------------------
bool TCustomDBIncLookupCombo::FollowsLookupSource() { return CanModify() && autoSync_ && Focused(); }

void TCustomDBIncLookupCombo::ReloadLayout() {
  NewLayout();
  ResetFilteredSearch();
}

void TCustomDBIncLookupCombo::RefreshForDropDown() {
  // Refresh reports changes of the dataset; with the guard held they do not replace the text the
  // user has typed by the lookup record. A refresh that fails is passed over, and the list opens
  // with the rows at hand.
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
  Published<&TDBIncLookupCombo::GetButtonCursor, &TDBIncLookupCombo::SetButtonCursor>("ButtonCursor", crDefault).Type(TypeInfo_TCursor());
  Published<&TDBIncLookupCombo::GetCanBeBlank, &TDBIncLookupCombo::SetCanBeBlank>("CanBeBlank", false);
  Published<&TDBIncLookupCombo::GetCharCase, &TDBIncLookupCombo::SetCharCase>("CharCase", ecNormal);
  Published<&TDBIncLookupCombo::GetColor, &TDBIncLookupCombo::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TDBIncLookupCombo::GetCtl3D, &TDBIncLookupCombo::SetCtl3D>("Ctl3D", true);
  Published<&TDBIncLookupCombo::GetDataField, &TDBIncLookupCombo::SetDataField>("DataField");
  Published<&TDBIncLookupCombo::GetDataSource, &TDBIncLookupCombo::SetDataSource>("DataSource");
  Published<&TDBIncLookupCombo::GetDragCursor, &TDBIncLookupCombo::SetDragCursor>("DragCursor", crDrag).Type(TypeInfo_TCursor());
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
  // This event has a setter, unlike the ones around it, because assigning it has to set up the
  // filter again.
  Published<&TDBIncLookupCombo::GetOnFilteredSearch, &TDBIncLookupCombo::SetOnFilteredSearch>("OnFilteredSearch");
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
  MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
END_MESSAGE_MAP

TCustomDBIncLookupCombo::TCustomDBIncLookupCombo(TComponent* owner) : TCustomDBIncCombo(owner) {
  controlStyle_.Include(csReplicatable);
  fieldParam_ = new TParam("Field");
  gridParent_ = new TIncGridParent(this);
}

// The links and options go with the shared base.
TCustomDBIncLookupCombo::~TCustomDBIncLookupCombo() {
  // Set before the filter is dropped, so that a notice the lookup dataset sends meanwhile finds
  // csDestroying and is not shown.
  Destroying();
  // The filter leaves the cursor whatever the lookup dataset's state: the engine must never
  // call a freed combo.
  DropFilter();
  delete fieldParam_;
  delete gridParent_;
  gridParent_ = nullptr;
}

// ---- Properties ------------------------------------------------------------------------------
void TCustomDBIncLookupCombo::SetDataSource(TDataSource* value) {
  fieldLink_->SetDataSource(value);
  // With this, Notification is called when the source is freed, also when it lives on another
  // form, and the link lets go of it.
  if (value) value->FreeNotification(this);
}

void TCustomDBIncLookupCombo::SetLookupSource(TDataSource* value) {
  // A query takes no index, so both go first. The empty value gets through SetIndexUnlessQuery
  // even if the present source is a query.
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
  SetIndexUnlessQuery(linkIndex_, value, "LinkIndex");
}

void TCustomDBIncLookupCombo::SetFilteredSearch(bool value) {
  // SyncToDataField switches this property off and back around its locate; when it is off already,
  // the test saves setting up the filter again.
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
  // The setter is used, not the link alone, so that the filter is dropped and an existing grid
  // loses the source too.
  if (!brenwick::ForgetRemoved(component, fieldLink_, gridParent_) && lookupLink_ &&
      component == lookupLink_->GetDataSource())
    SetLookupSource(nullptr);
}

void TCustomDBIncLookupCombo::Loaded() {
  TCustomBrenwick::Loaded();
  brenwick::AttachToGridOnLoad(this, gridParent_);
}

void TCustomDBIncLookupCombo::CMGetDataLink(TMessage& message) { message.Result = LRESULT(fieldLink_); }

TField* TCustomDBIncLookupCombo::GetLinkDBFld() const {
  // LinkField may be left empty: the link is then the first display field, so with Name and City
  // in LookupDisplay the value stored is Name.
  return ShownField(GetLookupDataSet(), linkField_.empty() ? FirstFieldName(lookupDisplay_) : linkField_);
}

bool TCustomDBIncLookupCombo::CanModify() {
  return TCustomDBIncCombo::CanModify() && (!fieldLink_->GetField() || fieldLink_->CanModify());
}

// ---- Showing the data value ------------------------------------------------------------------
void TCustomDBIncLookupCombo::SyncToDataField() {
  if (GetComponentState().Contains(csDestroying) || !fieldLink_) return;
  // Unbound, the combo searches for its own text. The base is named outright: the virtual
  // ReSyncGrid would lead back here for a full resync, without end.
  if (!fieldLink_->GetField() && !fieldLink_->GetDataSource()) {
    TCustomBrenwick::ReSyncGrid(true);
    return;
  }
  TField* field = fieldLink_->GetField();
  TDataSet* lookup = GetLookupDataSet();
  // Bound but with something not ready, the combo keeps its text as it is. searchReady_, off
  // below, also stops a second call from inside this one.
  if (!field || field->GetDataSet()->GetState() == dsSetKey || !searchReady_ || !lookup || !lookup->GetActive() ||
      lookup->GetState() == dsSetKey || !GetLinkDBFld() || !GetDisplayDBFld())
    return;
  const bool savedEdit = editOnChange_;
  const TComboStyle savedStyle = GetStyle();
  const bool savedFiltered = filteredSearch_;
  // With editOnChange_ off, the TextChanged below shows a value without putting the dataset into
  // edit; with searchReady_ off, the moves of the locate are not taken for moves to follow.
  editOnChange_ = false;
  searchReady_ = false;
  auto restore = [&] {
    searchReady_ = true;
    // This runs after an error as well, so a filter that cannot be set up again must not keep the
    // style and the edit flag from coming back.
    try {
      SetFilteredSearch(savedFiltered);
    } catch (...) {
    }
    SetStyle(savedStyle);
    editOnChange_ = savedEdit;
  };
  try {
    // The data value may belong to a record the filter hides, so the locate runs without it.
    SetFilteredSearch(false);
    // In csIncSearch an empty text sends the lookup dataset to its first record unless a blank is
    // allowed (GoFirstOnEmptyText), so a value that is not found would move it.
    SetStyle(csIncSearchEdit);
    TField* display = GetDisplayDBFld();
    // A string field caps typing at its size; for other types the size says nothing about the
    // length of the displayed text, so 0 sets no limit.
    SetMaxLength(display->GetDataType() == ftString ? display->GetSize() : 0);
    searchText_.clear();
    const bool ok = LocateDataField();
    SetText(ok ? display->GetDisplayText() : std::string());
    SetFound(ok);
    if (ok && savedFiltered && onFilteredSearch_) {
      // As the record was located without the filter, the filter is asked here about its buffer,
      // and acceptedMatch_ keeps the answer. Outside the BDE the record counts as accepted.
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
  // Bound to a field with both datasets ready, the combo shows the data value; otherwise it turns
  // to the lookup dataset's current record.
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
  // Back in dsBrowse the edit has been posted or cancelled, or another record reached, so the text
  // is no longer the user's and the list closes.
  if (dataSet->GetState() == dsBrowse) {
    textModified_ = false;
    CloseUp();
  }
  SyncToDataField();
  if (dataSet->GetState() == dsBrowse) SelectAll();
}

// A text that matches no lookup record is refused silently (the field keeps its value).
void TCustomDBIncLookupCombo::DataFieldUpdate(TObject*) {
  textModified_ = false;
  brenwick::WriteField(fieldLink_, GetCanBeBlank() && GetText().empty(), [&](TField* field) {
    // An unmatched text is first offered as a new record. Without OnNewRecord, DoNewItem aborts
    // and WriteField shows the field's value again; if the text is still not found after the
    // event, the field stays as it was.
    if (!found_) DoNewItem();
    if (!found_) return;
    // The link field's value is stored, not the text shown: with a display of "Smith" and a link
    // of 17, the field gets 17.
    if (TField* link = GetLinkDBFld()) field->SetText(link->GetAsString());
  });
}

void TCustomDBIncLookupCombo::DoNewItem() {
  if (!OnNewRecord) Abort();
  OnNewRecord(this, GetLookupDataSet(), GetText());
  TCustomBrenwick::DoNewItem();
}

void TCustomDBIncLookupCombo::LookupFieldChange(TObject*) {
  acceptedMatch_ = true;
  if (!MayShowLookupRecord()) return;
  TSearchGuard guard(searchReady_);
  ShowLookupRecord(GetDisplayDBFld());
}

void TCustomDBIncLookupCombo::LookupFieldActive() {
  // The layout no longer matters in a combo going away, but the filter must still leave the
  // dataset.
  if (GetComponentState().Contains(csDestroying)) DropFilter();
  else ReloadLayout();
}

void TCustomDBIncLookupCombo::CheckFields() {
  TDataSet* lookup = GetLookupDataSet();
  if (!lookup || !lookup->GetActive()) return;
  // Each of the two names fills in for the other. The setters call NewLayout, which turns back at
  // once when this check runs from there.
  if (lookupDisplay_.empty() && !linkField_.empty()) SetLookupDisplay(linkField_);
  if (lookupDisplay_.empty()) return;
  if (linkField_.empty()) SetLinkField(FirstFieldName(lookupDisplay_));
  const std::string display = FirstFieldName(lookupDisplay_);
  if (!lookup->FindField(display)) DatabaseError("Field '" + display + "' not found", lookup);
  if (!lookup->FindField(linkField_)) DatabaseError("Field '" + linkField_ + "' not found", lookup);
}

void TCustomDBIncLookupCombo::SearchedTextChanged() {
  // When a blank is allowed, the empty text is a choice of its own and the record stays.
  if (!GetCanBeBlank()) GoFirstOnEmptyText(GetLookupDataSet());
}

// Once the text is taken, the data field's dataset goes into edit for it.
void TCustomDBIncLookupCombo::TextChanged() {
  // Tested here as well as in the base, whose early return would not keep a nested call from the
  // edit step below.
  if (inTextChanged_) return;
  TCustomDBIncCombo::TextChanged();
  if (fieldLink_->GetField() && editOnChange_) brenwick::EditFieldForText(fieldLink_, textModified_, searchReady_);
}

void TCustomDBIncLookupCombo::ReSyncGrid(bool full) {
  if (full) SyncToDataField();
  else TCustomBrenwick::ReSyncGrid(false);
}

// ---- Keys and leaving ------------------------------------------------------------------------
// Escape puts the data value back (an unbound combo its text on entry).
void TCustomDBIncLookupCombo::EscapeWithoutList() {
  // This comes before the flag is cleared, because Escape is handed to the grid just for a text
  // that is not modified.
  brenwick::PassEscapeToGrid(this, textModified_);
  textModified_ = false;
  if (!fieldLink_->GetField() && !fieldLink_->GetDataSource()) SetTextQuiet(entryText_);
  fieldLink_->Reset();
  SelectAll();
}

void TCustomDBIncLookupCombo::WriteOnExit() {
  if (fieldLink_->GetField() && fieldLink_->GetDataSource()) {
    fieldLink_->UpdateRecord();
  } else if ((!GetCanBeBlank() || !GetText().empty()) && !found_) {
    try {
      // When OnNewRecord is missing or fails, an unbound combo gets its text on entry back and is
      // left without an error.
      DoNewItem();
    } catch (...) {
      SetTextQuiet(entryText_);
    }
  }
}

// ---- Drop-down -------------------------------------------------------------------------------
std::string TCustomDBIncLookupCombo::ListSaveScrollKey() {
  TField* link = GetLinkDBFld();
  // The key is the value to find again in the list: the data field's while the text is unmodified,
  // else that of the lookup record now reached.
  if (!textModified_ && fieldLink_->GetField()) return fieldLink_->GetField()->GetAsString();
  return link ? link->GetAsString() : std::string();
}

bool TCustomDBIncLookupCombo::ListRowMatches(const std::string& key) {
  TField* link = GetLinkDBFld();
  return link && link->GetAsString() == key;
}

void TCustomDBIncLookupCombo::ListScrollingEnded(int) {
  // A modified text with no match is left as typed, since the sync would put the field's value in
  // its place.
  if (!textModified_ || GetFound()) SyncToDataField();
}

void TCustomDBIncLookupCombo::DoCloseUp() {
  // Scrolling is ended first, because the base sets grid_ to null and the grid could then no
  // longer be reached.
  if (grid_ && grid_->GetVisible()) grid_->EndScrolling();
  TCustomDBIncCombo::DoCloseUp();
}

