// TDBTamsard: the grid combo's editing hooks bound to a field data link.
#include <tamsardset/Dblup1b.h>

#include <classes/Published.h>
#include <rtl/Strings.h>
#include <vcl/ControlMessages.h>

IMPLEMENT_CLASS(TDBTamsard) {
  Published<&TDBTamsard::GetDataField, &TDBTamsard::SetDataField>("DataField");
  Published<&TDBTamsard::GetDataSource, &TDBTamsard::SetDataSource>("DataSource");
  Published<&TDBTamsard::GetReadOnly, &TDBTamsard::SetReadOnly>("ReadOnly", false);
}

BEGIN_MESSAGE_MAP(TDBTamsard)
  MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
END_MESSAGE_MAP

TDBTamsard::TDBTamsard(TComponent* owner) : TTamsard(owner) {
  dataLink_ = new TFieldDataLink;
  dataLink_->SetControl(this);
  dataLink_->OnDataChange = {this, &TDBTamsard::DataChange};
  dataLink_->OnEditingChange = {this, &TDBTamsard::EditingChange};
  dataLink_->OnUpdateData = {this, &TDBTamsard::UpdateData};
  dataLink_->OnActiveChange = {this, &TDBTamsard::ActiveChange};
}

TDBTamsard::~TDBTamsard() {
  dataLink_->OnDataChange = nullptr;
  dataLink_->OnEditingChange = nullptr;
  dataLink_->OnUpdateData = nullptr;
  dataLink_->OnActiveChange = nullptr;
  delete dataLink_;
  dataLink_ = nullptr;
}

void TDBTamsard::CMGetDataLink(TMessage& message) { message.Result = LRESULT(dataLink_); }

void TDBTamsard::SetDataSource(TDataSource* source) {
  dataLink_->SetDataSource(source);
  if (source) source->FreeNotification(this);
}

void TDBTamsard::SetReadOnly(bool value) {
  dataLink_->SetReadOnly(value);
  TCustomEdit::SetReadOnly(!CanEdit());
}

void TDBTamsard::Notification(TComponent* component, TOperation operation) {
  TTamsard::Notification(component, operation);
  if (operation == opRemove && dataLink_ && component == dataLink_->GetDataSource()) {
    SetDataSource(nullptr);
    DataChange(this);
  }
}

void TDBTamsard::Loaded() {
  TTamsard::Loaded();
  DataChange(this);
}

void TDBTamsard::CreateWnd() {
  TTamsard::CreateWnd();
  DataChange(this);
}

// ---- Editing hooks ------------------------------------------------------------------------------
bool TDBTamsard::CanEdit() {
  if (!GetDataSource()) return TTamsard::CanEdit();
  return dataLink_->GetEditing() && Editable();
}

bool TDBTamsard::CanModify() {
  if (!GetDataSource()) return false;
  TDataSet* ds = dataLink_->GetDataSet();
  return !ds || !ds->GetCanModify() || dataLink_->GetReadOnly();
}

void TDBTamsard::edit() { dataLink_->Edit(); }

bool TDBTamsard::Editable() {
  if (!GetDataSource()) return style_ == TTamsardStyle::csDropDown || style_ == TTamsardStyle::csIncSrchEdit;
  return TTamsard::Editable();
}

bool TDBTamsard::editing() { return GetDataSource() ? dataLink_->GetEditing() : true; }

void TDBTamsard::Reset() {
  if (GetDataSource()) dataLink_->Reset();
}

void TDBTamsard::DataModified() { dataLink_->Modified(); }

void TDBTamsard::UpdateRecord() { dataLink_->UpdateRecord(); }

void TDBTamsard::Change() {
  if (dataLink_->GetEditing()) dataLink_->Modified();
  TTamsard::Change();
}

// ---- Link handlers ------------------------------------------------------------------------------
void TDBTamsard::DataChange(TObject*) {
  TField* field = dataLink_->GetField();
  if (field && !GetComponentState().Contains(csLoading)) {
    const std::string s = field->GetAsString();
    SetValue(s);
    // A value no row holds shows as it is.
    if (GetValue().empty()) SetEditText(s);
  } else {
    SetEditText("");
  }
}

void TDBTamsard::ActiveChange(TObject*) {
  if (dataLink_->GetActive()) {
    list_->ClearValues();
    DataChange(this);
  }
  EditingChange(this);
}

void TDBTamsard::EditingChange(TObject*) { TCustomEdit::SetReadOnly(!CanEdit()); }

void TDBTamsard::UpdateData(TObject*) {
  TField* field = dataLink_->GetField();
  if (!field) return;
  if (!Editable()) {
    // The list's value; a raw field value that no row holds is shown as the edit text with an
    // empty list value, and is written back as it is rather than erased.
    const std::string& value = list_->GetValue();
    field->SetAsString(value.empty() ? GetText() : value);
    return;
  }
  const std::string row = list_->GetCells(1, list_->GetRow());
  if (style_ == TTamsardStyle::csIncSrchEdit && AnsiCompareText(GetText(), row) == 0) SetEditText(row);
  if (!OnNewLookupRec || GetText().empty()) {
    field->SetAsString(GetText());
    return;
  }
  bool reloaded = false;
  if (row != GetText()) {
    bool cancelled = true;
    OnNewLookupRec(this, cancelled);
    if (cancelled) {
      Reset();  // the field's value back in the control, its row located in the list
      reloaded = true;
    }
  }
  if (!list_->GetLookupActive() &&
      (style_ == TTamsardStyle::csIncSrchEdit || style_ == TTamsardStyle::csDropDown))
    field->SetAsString(GetText());
  else if (reloaded && list_->GetValue().empty())
    // The reloaded value is in no row: the current row is wherever the search last reached,
    // so its code would replace the value with another; the value is written back unchanged.
    field->SetAsString(GetText());
  else
    field->SetAsString(list_->GetCells(0, list_->GetRow()));
}
