// The data-aware date edit: loading the field's value, writing it on update, starting the
// dataset's edit with the first accepted change, Escape, exit, and copies for other records.
#include <dateedit/DatDBEdt.h>

#include <classes/Published.h>
#include <dateedit/DatGrid.h>
#include <dateedit/DatUtils.h>
#include <rtl/FormatSettings.h>
#include <vcl/ControlMessages.h>
#include <vcl/Grids.h>
#include <vcl/Menus.h>
#include <win/Windows.h>

#include "QuennetPublished.h"

IMPLEMENT_CLASS(TDateEditFieldDataLink) {}

IMPLEMENT_CLASS(TDBQuennet) {
  QUENNET_PUBLISHED_HEAD
  Published<&TDBQuennet::GetDataField, &TDBQuennet::SetDataField>("DataField").Stored(true);
  Published<&TDBQuennet::GetDataSource, &TDBQuennet::SetDataSource>("DataSource").Stored(true);
  Published<&TDBQuennet::GetDBDisplayFormat, &TDBQuennet::SetDBDisplayFormat>("DisplayFormat",
                                                                             TDBDisplayFormat::dfEditFormat);
  QUENNET_PUBLISHED_MID
  Published<&TDBQuennet::GetDBEditFormat, &TDBQuennet::SetDBEditFormat>("EditFormat", TDBEditFormat::efWindowsShort);
  QUENNET_PUBLISHED_TAIL
}

BEGIN_MESSAGE_MAP(TDBQuennet)
  MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
END_MESSAGE_MAP

void TDateEditFieldDataLink::DataSetChanged() {
  TDataSet* dataSet = GetDataSet();
  auto* control = dynamic_cast<TWinControl*>(GetControl());
  // Focus moves to the panel before the inherited call passes the change on. The parent is matched
  // by its class name, and only when the dataset is back in browse state with this control
  // focused.
  if (dataSet && dataSet->GetState() == dsBrowse && control && control->GetParent() &&
      control->GetParent()->ClassName() == "TDBCtrlPanel" && control->HandleAllocated() && control->Focused()) {
    if (control->GetParent()->CanFocus()) control->GetParent()->SetFocus();
  }
  TFieldDataLink::DataSetChanged();
}

TDBQuennet::TDBQuennet(TComponent* owner) : TCustomQuennet(owner) {
  controlStyle_.Include(csReplicatable);
  dataLink_ = new TDateEditFieldDataLink;
  dataLink_->SetControl(this);
  dataLink_->OnDataChange = {this, &TDBQuennet::DataFieldChange};
  dataLink_->OnUpdateData = {this, &TDBQuennet::DataFieldUpdate};
  dataLink_->OnActiveChange = {this, &TDBQuennet::DataFieldActive};
}

TDBQuennet::~TDBQuennet() {
  // The handlers are detached before the delete, so an event raised while the link goes away can't
  // call into a control that is being destroyed.
  dataLink_->OnDataChange = nullptr;
  dataLink_->OnUpdateData = nullptr;
  dataLink_->OnActiveChange = nullptr;
  delete dataLink_;
  dataLink_ = nullptr;
}

void TDBQuennet::Notification(TComponent* component, TOperation operation) {
  TCustomQuennet::Notification(component, operation);
  // The source can be freed before this control. SetDataSource asks it for that notice through
  // FreeNotification, and clearing the link here keeps it from holding a dangling pointer.
  if (operation == opRemove && dataLink_ && component == dataLink_->GetDataSource()) SetDataSource(nullptr);
}

void TDBQuennet::SetDataField(const std::string& name) {
  dataLink_->SetFieldName(name);
  // Running the activation step again loads the new field in the right format, or blanks the
  // control when the name gives no field.
  DataFieldActive(this);
}

void TDBQuennet::SetDataSource(TDataSource* source) {
  dataLink_->SetDataSource(source);
  if (source) source->FreeNotification(this);
}

void TDBQuennet::Loaded() {
  TCustomQuennet::Loaded();
  // A control loaded over an open dataset shows the current record at once (without an edit).
  if (dataLink_->GetField() && dataLink_->GetActive()) DataFieldActive(this);
}

// ---- Formats ----------------------------------------------------------------------------------
void TDBQuennet::SetDBDisplayFormat(TDBDisplayFormat v) {
  dbDisplayFormat_ = v;
  // The choice is stored first because the inherited setter asks for the format text, which
  // depends on it. The cast goes by ordinal, so the shared values of both enums must keep the same
  // order; the field's format has no inherited counterpart and travels as dfCustom.
  SetDisplayFormat(v == TDBDisplayFormat::dfFieldDisplayFormat ? dfCustom : TDisplayFormat(int(v)));
}

void TDBQuennet::SetDBEditFormat(TDBEditFormat v) {
  dbEditFormat_ = v;
  SetEditFormat(v == TDBEditFormat::efFieldDisplayFormat ? efCustom : TEditFormat(int(v)));
}

std::string TDBQuennet::FieldFormat() {
  if (auto* field = dynamic_cast<TDateTimeField*>(GetField()); field && !field->GetDisplayFormat().empty())
    return field->GetDisplayFormat();
  return ShortDateFormat;
}

std::string TDBQuennet::GetCustomDisplayFormat() {
  if (dbDisplayFormat_ != TDBDisplayFormat::dfFieldDisplayFormat) return TCustomQuennet::GetCustomDisplayFormat();
  return FieldFormat();
}

std::string TDBQuennet::GetCustomEditFormat() {
  if (dbEditFormat_ != TDBEditFormat::efFieldDisplayFormat) return TCustomQuennet::GetCustomEditFormat();
  return FieldFormat();
}

// The inherited writer lays the text out while the old choice (perhaps the field's format)
// is still in force; once the choice follows, the text is laid out again by it.
void TDBQuennet::SetCustomDisplayFormat(const std::string& s) {
  const TDBDisplayFormat old = dbDisplayFormat_;
  TCustomQuennet::SetCustomDisplayFormat(s);
  // Outside loading the inherited setter has switched to dfCustom. Copying that back ends a field
  // format choice, which would otherwise keep hiding s.
  dbDisplayFormat_ = TDBDisplayFormat(int(GetDisplayFormat()));
  if (dbDisplayFormat_ != old && !GetComponentState().Contains(csLoading)) SetDisplayFormat(GetDisplayFormat());
}

void TDBQuennet::SetCustomEditFormat(const std::string& s) {
  const TDBEditFormat old = dbEditFormat_;
  TCustomQuennet::SetCustomEditFormat(s);
  dbEditFormat_ = TDBEditFormat(int(GetEditFormat()));
  if (dbEditFormat_ != old && !GetComponentState().Contains(csLoading)) SetEditFormat(GetEditFormat());
}

// ---- The link ---------------------------------------------------------------------------------
bool TDBQuennet::CanModify() { return TCustomQuennet::CanModify() && dataLink_ && dataLink_->CanModify(); }

void TDBQuennet::SetEditing(bool value) {
  // With tracking off or no field, only the inherited state changes. Loading a record relies on
  // this to write the text without starting an edit.
  if (GetEditTracking() && dataLink_->GetField()) {
    if (value) {
      // Edit can raise the link's data change event. SetDay, for one, has already put its new text
      // in place when it calls here, so a reload by DataFieldChange would overwrite the change
      // that starts the edit.
      linkChangeEnabled_ = false;
      try {
        dataLink_->Edit();
        // Edit can leave the dataset in browse, for instance with AutoEdit off, so the record is
        // marked modified only once the link is editing.
        if (dataLink_->GetEditing()) dataLink_->Modified();
      } catch (...) {
        linkChangeEnabled_ = true;
        throw;
      }
      linkChangeEnabled_ = true;
    } else {
      // Reset raises the data change event, and DataFieldChange then replaces the typed text with
      // the field's value.
      dataLink_->Reset();
    }
  }
  TCustomQuennet::SetEditing(value);
}

void TDBQuennet::DataFieldChange(TObject*) {
  TField* field = dataLink_->GetField();
  if (GetComponentState().Contains(csDestroying) || !field || !linkChangeEnabled_) return;
  if (TDataSet* dataSet = dataLink_->GetDataSet(); dataSet && dataSet->GetState() == dsSetKey) return;
  // The inherited version is named on purpose: this class's own would call Reset, which raises
  // this same event again.
  TCustomQuennet::SetEditing(false);
  CloseUp();
  // SetIsBlank and SetDate both end in SetEditing(true), so tracking stays off while they run. It
  // is restored on failure too, as SetDate throws for a date outside years 1 to 9999.
  const bool tracking = GetEditTracking();
  SetEditTracking(false);
  try {
    SetMaxLength(field->GetDataType() == ftString ? field->GetSize() : 0);
    if (field->GetText().empty()) SetIsBlank(true);
    else SetDate(field->GetAsDateTime());
  } catch (...) {
    SetEditTracking(tracking);
    throw;
  }
  SetEditTracking(tracking);
}

// Runs when the link asks for the value, as UpdateRecord does on exit. Empty text clears the field
// only if blanks are allowed; parts that form no date, such as 31 February, leave the field as it
// was.
void TDBQuennet::DataFieldUpdate(TObject*) {
  TField* field = dataLink_->GetField();
  if (!field || !dataLink_->GetEditing()) return;
  // A failed write (conversion, the field's validation) reaches whoever updates the record:
  // a post fails and the record stays in edit.
  if (GetCanBeBlank() && GetText().empty()) field->Clear();
  else if (IsValidDate(GetYear(), GetMonth(), GetDay())) field->SetAsDateTime(GetDate());
}

void TDBQuennet::DataFieldActive(TObject*) {
  if (dataLink_->GetField() && dataLink_->GetActive()) {
    // The value is loaded before the format is set, because SetCurrentFormat lays the text out
    // again from the stored month, day and year.
    DataFieldChange(this);
    const bool runTimeFocus = AtRunTime() && FocusedNow();
    SetCurrentFormat(runTimeFocus ? GetCustomEditFormat() : GetCustomDisplayFormat());
  } else {
    const bool tracking = GetEditTracking();
    SetEditTracking(false);
    SetIsBlank(true);
    SetEditTracking(tracking);
    if (!AtRunTime()) SetText(GetName());
  }
}

// ---- Keys, exit, copies -----------------------------------------------------------------------
void TDBQuennet::KeyPress(char& key) {
  if (key != 27) {
    TCustomQuennet::KeyPress(key);
    return;
  }
  TDropDownCalendar* calendar = Calendar();
  // Escape works in layers: with the calendar open it only closes it, and the edit is given up by
  // a later press.
  if (calendar && calendar->GetVisible()) {
    CloseUp();
  } else {
    // With no edit of its own to cancel, the control passes Escape and the focus on to the grid
    // that holds it.
    if (!GetEditing() && ParentGrid()) {
      TCustomGrid* grid = ParentGrid();
      if (grid->HandleAllocated()) SendMessage(grid->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
      if (grid->CanFocus()) grid->SetFocus();
    }
    SetEditing(false);
    SelectAll();
  }
  // A zero key marks the press as handled.
  key = 0;
}

void TDBQuennet::CMExit(TMessage&) {
  // UpdateRecord leads to DataFieldUpdate. If that throws, the rethrow also skips DoDefaultExit;
  // with any other check result the exit completes without writing.
  if (DoExitChecking() == TBadDateAction::daContinue) {
    try {
      dataLink_->UpdateRecord();
    } catch (...) {
      // The record keeps the control: it takes the focus back and the error is shown.
      SelectAll();
      if (CanFocus()) SetFocus();
      throw;
    }
  }
  DoDefaultExit();
}

// Lets a container that paints this control for several records reach its link; the control still
// owns it.
void TDBQuennet::CMGetDataLink(TMessage& message) { message.Result = LRESULT(dataLink_); }

void TDBQuennet::GetDisplayText(bool paintingCopy, std::string& s) {
  TField* field = dataLink_->GetField();
  // A painted copy may stand for another record, so its text comes from the field and not from the
  // control's own parts. BuildText borrows those parts and puts them back, leaving a date being
  // typed untouched.
  if (!paintingCopy || !field) {
    TCustomQuennet::GetDisplayText(paintingCopy, s);
    return;
  }
  s.clear();
  if (field->GetText().empty()) return;
  Word y, m, d;
  DecodeDate(field->GetAsDateTime(), y, m, d);
  BuildText(s, GetCustomDisplayFormat(), y, m, d);
}
