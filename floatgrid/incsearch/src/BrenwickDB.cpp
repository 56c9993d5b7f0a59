// The data-aware list combo: showing, editing and writing one field through its data link.
#include <brenwickset/BrenwickDB.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <rtl/Exceptions.h>
#include <vcl/ControlMessages.h>
#include <vcl/Menus.h>

#include "IncDBField.h"

// Ties the combo's text to one dataset field in both directions. News from the link arrives in
// DataFieldChange, which drops pending text and has SyncToDataField load the field's value; typing
// or picking runs TextChanged, which starts an edit through the link. The way back is
// DataFieldUpdate, which runs when the link asks for data, for instance on leaving the control.
// textModified_, editOnChange_ and searchReady_ keep the two directions from triggering each
// other, so a new path that sets the text has to respect all three.
IMPLEMENT_CLASS(TBrenwickFieldDataLink) {}

void TBrenwickFieldDataLink::DataSetChanged() {
  FocusPanelOnBrowse(this);
  TFieldDataLink::DataSetChanged();
}

IMPLEMENT_CLASS(TDBBrenwick) {
  Published<&TDBBrenwick::GetAutoSize, &TDBBrenwick::SetAutoSize>("AutoSize", true);
  Published<&TDBBrenwick::GetAutoDropDown, &TDBBrenwick::SetAutoDropDown>("AutoDropDown", adNever);
  Published<&TDBBrenwick::GetBorderStyle, &TDBBrenwick::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&TDBBrenwick::GetCharCase, &TDBBrenwick::SetCharCase>("CharCase", ecNormal);
  Published<&TDBBrenwick::GetButtonCursor, &TDBBrenwick::SetButtonCursor>("ButtonCursor", crDefault).Type(TypeInfo_TCursor());
  Published<&TDBBrenwick::GetCanBeBlank, &TDBBrenwick::SetCanBeBlank>("CanBeBlank", false);
  Published<&TDBBrenwick::GetColor, &TDBBrenwick::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TDBBrenwick::GetCtl3D, &TDBBrenwick::SetCtl3D>("Ctl3D", true);
  Published<&TDBBrenwick::GetDragCursor, &TDBBrenwick::SetDragCursor>("DragCursor", crDrag).Type(TypeInfo_TCursor());
  Published<&TDBBrenwick::GetDragMode, &TDBBrenwick::SetDragMode>("DragMode", dmManual);
  Published<&TDBBrenwick::GetDataField, &TDBBrenwick::SetDataField>("DataField");
  Published<&TDBBrenwick::GetDataSource, &TDBBrenwick::SetDataSource>("DataSource");
  Published<&TDBBrenwick::GetDropDownOptions, &TDBBrenwick::SetDropDownOptions>("DropDownOptions");
  Published<&TDBBrenwick::GetEnabled, &TDBBrenwick::SetEnabled>("Enabled", true);
  Published<&TDBBrenwick::GetFont, &TDBBrenwick::SetFont>("Font");
  Published<&TDBBrenwick::GetGridParent, &TDBBrenwick::SetGridParent>("GridParent");
  Published<&TDBBrenwick::GetItems, &TDBBrenwick::SetItems>("Items");
  Published<&TDBBrenwick::GetMaxLength, &TDBBrenwick::SetMaxLength>("MaxLength", 0);
  Published<&TDBBrenwick::GetParentColor, &TDBBrenwick::SetParentColor>("ParentColor", false);
  Published<&TDBBrenwick::GetParentCtl3D, &TDBBrenwick::SetParentCtl3D>("ParentCtl3D", true);
  Published<&TDBBrenwick::GetParentFont, &TDBBrenwick::SetParentFont>("ParentFont", true);
  Published<&TDBBrenwick::GetParentShowHint, &TDBBrenwick::SetParentShowHint>("ParentShowHint", true);
  Published<&TDBBrenwick::GetPopupMenu, &TDBBrenwick::SetPopupMenu>("PopupMenu");
  Published<&TDBBrenwick::GetReadOnly, &TDBBrenwick::SetReadOnly>("ReadOnly", false);
  Published<&TDBBrenwick::GetShowHint, &TDBBrenwick::SetShowHint>("ShowHint", false);
  Published<&TDBBrenwick::GetShowComboButton, &TDBBrenwick::SetShowComboButton>("ShowComboButton", scAlways);
  Published<&TDBBrenwick::GetStyle, &TDBBrenwick::SetStyle>("Style", csIncSearch);
  Published<&TDBBrenwick::GetTabOrder, &TDBBrenwick::SetTabOrder>("TabOrder", -1);
  Published<&TDBBrenwick::GetTabStop, &TDBBrenwick::SetTabStop>("TabStop", true);
  Published<&TDBBrenwick::GetUseValues, &TDBBrenwick::SetUseValues>("UseValues", false);
  Published<&TDBBrenwick::GetValues, &TDBBrenwick::SetValues>("Values");
  Published<&TDBBrenwick::GetVisible, &TDBBrenwick::SetVisible>("Visible", true);
  Published<&TDBBrenwick::OnChange>("OnChange");
  Published<&TDBBrenwick::OnClick>("OnClick");
  Published<&TDBBrenwick::OnCloseUp>("OnCloseUp");
  Published<&TDBBrenwick::OnDblClick>("OnDblClick");
  Published<&TDBBrenwick::OnDragDrop>("OnDragDrop");
  Published<&TDBBrenwick::OnDragOver>("OnDragOver");
  Published<&TDBBrenwick::OnDropDown>("OnDropDown");
  Published<&TDBBrenwick::OnEndDrag>("OnEndDrag");
  Published<&TDBBrenwick::OnEnter>("OnEnter");
  Published<&TDBBrenwick::OnExit>("OnExit");
  Published<&TDBBrenwick::OnKeyDown>("OnKeyDown");
  Published<&TDBBrenwick::OnKeyPress>("OnKeyPress");
  Published<&TDBBrenwick::OnKeyUp>("OnKeyUp");
  Published<&TDBBrenwick::OnMouseDown>("OnMouseDown");
  Published<&TDBBrenwick::OnMouseMove>("OnMouseMove");
  Published<&TDBBrenwick::OnMouseUp>("OnMouseUp");
  Published<&TDBBrenwick::OnNewItem>("OnNewItem");
}

BEGIN_MESSAGE_MAP(TDBBrenwick)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
END_MESSAGE_MAP

TDBBrenwick::TDBBrenwick(TComponent* owner) : TCustomIncListBoxCombo(owner) {
  // Lets a control grid paint this combo once per record; GetDisplayText handles those paint
  // copies.
  controlStyle_.Include(csReplicatable);
  dataLink_ = new TBrenwickFieldDataLink;
  dataLink_->SetControl(this);
  dataLink_->OnDataChange = {this, &TDBBrenwick::DataFieldChange};
  dataLink_->OnUpdateData = {this, &TDBBrenwick::DataFieldUpdate};
  dataLink_->OnActiveChange = {this, &TDBBrenwick::DataFieldActive};
  gridParent_ = new TIncGridParent(this);
}

TDBBrenwick::~TDBBrenwick() {
  delete gridParent_;
  gridParent_ = nullptr;
  // Unhooked before the delete: dataLink_ is still non-null while the link is being destroyed, so
  // the handlers' null tests would not stop an event raised at that point.
  brenwick::UnhookFieldLink(dataLink_);
  delete dataLink_;
  dataLink_ = nullptr;
}

void TDBBrenwick::SetDataSource(TDataSource* value) {
  dataLink_->SetDataSource(value);
  // The source may belong to another form or data module; without this request its removal would
  // not reach Notification and the link would keep a dangling pointer.
  if (value) value->FreeNotification(this);
}

void TDBBrenwick::SetDataField(const std::string& value) {
  dataLink_->SetFieldName(value);
  // Runs after the new name is set, so the text switches at once to that field's value, or to the
  // placeholder when the name gives no field.
  DataFieldActive(this);
}

void TDBBrenwick::Notification(TComponent* component, TOperation operation) {
  TCustomIncListBoxCombo::Notification(component, operation);
  if (operation == opRemove) brenwick::ForgetRemoved(component, dataLink_, gridParent_);
}

void TDBBrenwick::Loaded() {
  TCustomIncListBoxCombo::Loaded();
  brenwick::AttachToGridOnLoad(this, gridParent_);
}

bool TDBBrenwick::CanModify() { return TCustomIncListBoxCombo::CanModify() && dataLink_->CanModify(); }

// The receiver only borrows the pointer; the combo owns the link and deletes it in its destructor.
void TDBBrenwick::CMGetDataLink(TMessage& message) { message.Result = LRESULT(dataLink_); }

// Takes the same path as a change from the dataset, so text not yet written is replaced by the
// field's value.
void TDBBrenwick::Refresh() { DataFieldChange(this); }

// ---- Showing the field -----------------------------------------------------------------------
void TDBBrenwick::SyncToDataField() {
  if (GetComponentState().Contains(csDestroying) || !dataLink_) return;
  TDataSet* dataSet = dataLink_->GetDataSet();
  TField* field = dataLink_->GetField();
  if (!field || !dataLink_->GetDataSource() || !dataSet) {
    // Called on the base class by name: with no pending text, this class's ReSyncGrid(true) would
    // come straight back here and recurse without end.
    TCustomIncListBoxCombo::ReSyncGrid(true);
    return;
  }
  // In dsSetKey the fields hold search key values rather than a record's data, so they are not
  // loaded.
  if (dataSet->GetState() == dsSetKey || !searchReady_) return;
  const bool savedEdit = editOnChange_;
  const TComboStyle savedStyle = GetStyle();
  // With this off, TextChanged does not take the loaded text for typing and put the dataset into
  // edit mode. It and the style are put back on both the normal and the exception path.
  editOnChange_ = false;
  SetStyle(csIncSearchEdit);
  try {
    // A string field of size 20 limits typing to 20 characters; other types get 0, which means no
    // limit. Any earlier MaxLength is replaced.
    SetMaxLength(field->GetDataType() == ftString ? field->GetSize() : 0);
    searchText_.clear();
    // With UseValues the field holds the stored value rather than the item shown, so it is loaded
    // raw; otherwise the formatted display text is used.
    if (GetUseValues()) SetValue(field->GetAsString());
    else SetText(field->GetDisplayText());
  } catch (...) {
    editOnChange_ = savedEdit;
    SetStyle(savedStyle);
    throw;
  }
  editOnChange_ = savedEdit;
  SetStyle(savedStyle);
}

void TDBBrenwick::DataFieldChange(TObject*) {
  if (GetComponentState().Contains(csDestroying) || !dataLink_ || !dataLink_->GetDataSource()) return;
  TDataSet* dataSet = dataLink_->GetDataSet();
  if (!dataSet) return;
  if (dataSet->GetState() != dsSetKey && searchReady_) {
    // Cleared before the sync, since the dataset's value now replaces whatever was typed and
    // nothing is left to write.
    textModified_ = false;
    CloseUp();
    SyncToDataField();
  }
  // In edit or insert state the selection is left alone, so the caret does not jump while the user
  // types.
  if (dataSet->GetState() == dsBrowse) SelectAll();
}

void TDBBrenwick::DataFieldActive(TObject*) {
  if (dataLink_->GetField() && dataLink_->GetActive()) {
    DataFieldChange(this);
  } else {
    // Covers only the placeholder text, the component's name or a blank, which stands for no field
    // value and must not be handled as a search or an edit.
    TSearchGuard guard(searchReady_);
    SetText(StateEmpty() ? std::string() : GetName());
  }
}

// Entering the control and opening the list show the field's value again, except while the
// user's own change waits to be written: re-reading the field then would throw away the item
// just picked (it would be written back on leaving), so the list follows the text instead.
void TDBBrenwick::ReSyncGrid(bool full) {
  if (full && !textModified_) SyncToDataField();
  else TCustomIncListBoxCombo::ReSyncGrid(full);
}

void TDBBrenwick::GetDisplayText(bool paintCopy, std::string& s) {
  TField* field = dataLink_ ? dataLink_->GetField() : nullptr;
  // A paint copy may show a record other than the one being edited, so it reads the field instead
  // of the combo's own text.
  if (!paintCopy || !field) {
    s = GetText();
    return;
  }
  if (!GetUseValues()) {
    s = field->GetDisplayText();
    return;
  }
  // Values and Items run in parallel: with Values M, F and Items Male, Female, a field holding F
  // gives index 1 and shows Female. An unlisted value gives -1 and shows blank, as does an index
  // beyond the end of Items.
  const int index = values_->IndexOf(field->GetAsString());
  TStrings* items = GetItems();
  s = index >= 0 && items && index < items->GetCount() ? items->Get(index) : std::string();
}

// ---- Editing and writing ---------------------------------------------------------------------
void TDBBrenwick::TextChanged() {
  const TComponentState state = GetComponentState();
  // Text set while the form loads or in the designer is not user input, so even the inherited
  // handling is skipped.
  if (state.Contains(csLoading) || state.Contains(csDesigning)) return;
  TCustomIncListBoxCombo::TextChanged();
  if (dataLink_->GetField() && editOnChange_) brenwick::EditFieldForText(dataLink_, textModified_, searchReady_);
}

// A text that names no item is refused silently (the field keeps its value).
void TDBBrenwick::DataFieldUpdate(TObject*) {
  textModified_ = false;
  brenwick::WriteField(dataLink_, GetCanBeBlank() && GetText().empty(), [&](TField* field) {
    // Comes before the text or value is read, so whatever a new-item handler changes in the combo
    // is what gets written.
    if (!found_) DoNewItem();
    field->SetText(GetUseValues() ? GetValue() : GetText());
  });
}

void TDBBrenwick::KeyPress(char& key) {
  if (key != 27) {
    TCustomIncListBoxCombo::KeyPress(key);
    return;
  }
  // Escape works in two steps: the first press only closes an open list and keeps the typed text,
  // the next one abandons the edit.
  if (list_ && list_->GetVisible()) {
    CloseUp();
  } else {
    // Has to see textModified_ before it is cleared on the next line. Reset then makes the link
    // report the field again, which brings back its value.
    brenwick::PassEscapeToGrid(this, textModified_);
    textModified_ = false;
    dataLink_->Reset();
    SelectAll();
  }
  // A zero key counts as handled, so the character goes no further.
  key = 0;
}

void TDBBrenwick::CMExit(TMessage& message) {
  // UpdateRecord leads to DataFieldUpdate. It runs ahead of the inherited handling, which raises
  // OnExit, so that handler comes after the write.
  brenwick::WriteOnExit(this, [&] { dataLink_->UpdateRecord(); });
  INHERITED_MESSAGE(message);
}
