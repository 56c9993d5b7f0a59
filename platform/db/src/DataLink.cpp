// TDataSource, TDataLink and TFieldDataLink: how controls follow a dataset.
#include <db/DB.h>

#include <classes/Published.h>

#include <algorithm>

// ---- TDataSource ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TDataSource) {
  Published<&TDataSource::GetAutoEdit, &TDataSource::SetAutoEdit>("AutoEdit", true);
  Published<&TDataSource::GetDataSet, &TDataSource::SetDataSet>("DataSet");
  Published<&TDataSource::GetEnabled, &TDataSource::SetEnabled>("Enabled", true);
  Published<&TDataSource::OnStateChange>("OnStateChange");
  Published<&TDataSource::OnDataChange>("OnDataChange");
  Published<&TDataSource::OnUpdateData>("OnUpdateData");
}

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
  Destroying();
  // Iterates over a copy because each SetDataSource(nullptr) comes back through RemoveDataLink,
  // which erases from links_.
  for (TDataLink* l : std::vector<TDataLink*>(links_)) l->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* v) {
  if (v == dataSet_) return;
  // Checked before the old dataset is detached, so a refused assignment leaves the current link
  // intact.
  if (v && v->IsLinkedTo(this)) DatabaseError("Circular datalinks are not allowed", this);
  if (dataSet_) {
    dataSet_->RemoveDataSource(this);
    RemoveFreeNotification(dataSet_);
  }
  dataSet_ = v;
  if (v) {
    v->AddDataSource(this);
    FreeNotification(v);
  }
  UpdateState();
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == dataSet_) {
    // Clears the pointer directly instead of through SetDataSet, which would call back into the
    // dataset being removed.
    dataSet_ = nullptr;
    UpdateState();
  }
}

void TDataSource::SetEnabled(bool v) {
  enabled_ = v;
  UpdateState();
}

void TDataSource::Edit() {
  if (autoEdit_ && state_ == dsBrowse && dataSet_) dataSet_->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* dataSet) const { return dataSet && dataSet_ == dataSet; }

void TDataSource::AddDataLink(TDataLink* link) {
  links_.push_back(link);
  // Must be set before link->UpdateState(), which reads the source's state through this pointer.
  link->dataSource_ = this;
  if (dataSet_) dataSet_->UpdateBufferCount();
  link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
  links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
  // With the pointer cleared first, UpdateState finds no source and turns the link inactive and
  // non-editing.
  link->dataSource_ = nullptr;
  link->UpdateState();
  if (dataSet_ && !dataSet_->GetComponentState().Contains(csDestroying)) dataSet_->UpdateBufferCount();
}

void TDataSource::NotifyDataLinks(TDataEvent event, std::intptr_t info) {
  // Handlers may detach or destroy links during the loop. The copy keeps the iteration valid, and
  // the lookup in links_ compares pointers only, so a link that has gone is never dereferenced.
  // Links added meanwhile miss this event.
  for (TDataLink* l : std::vector<TDataLink*>(links_))
    if (std::find(links_.begin(), links_.end(), l) != links_.end()) l->DataEvent(event, info);
}

void TDataSource::SetState(TDataSetState v) {
  if (state_ == v) return;
  // Stored before notifying, because the links respond by reading the state back from this source.
  state_ = v;
  NotifyDataLinks(deUpdateState, 0);
  if (OnStateChange) OnStateChange(this);
}

// A disabled source reports dsInactive even while its dataset is open, which deactivates its links
// without closing anything.
void TDataSource::UpdateState() {
  if (enabled_ && dataSet_) SetState(dataSet_->GetState());
  else SetState(dsInactive);
}

void TDataSource::DataEvent(TDataEvent event, std::intptr_t info) {
  // Handled ahead of the inactive test below; otherwise an inactive source could never learn that
  // its dataset had opened.
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (state_ == dsInactive) return;
  // Links are served before the source's own events, so on deUpdateRecord the controls have
  // written their edits by the time OnUpdateData runs.
  NotifyDataLinks(event, info);
  switch (event) {
    case deFieldChange:
      if (OnDataChange) OnDataChange(this, reinterpret_cast<TField*>(info));
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      // A null field tells the handler that the change isn't confined to one field.
      if (OnDataChange) OnDataChange(this, nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default: break;
  }
}

// ---- TDataLink -----------------------------------------------------------------------------

IMPLEMENT_CLASS(TDataLink) {}

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  // The derived part is already destroyed here, so the resulting state change doesn't reach
  // overrides such as TFieldDataLink::ActiveChanged.
  if (dataSource_) dataSource_->RemoveDataLink(this);
}

TDataSet* TDataLink::GetDataSet() const { return dataSource_ ? dataSource_->GetDataSet() : nullptr; }

void TDataLink::SetDataSource(TDataSource* value) {
  if (value == dataSource_) return;
  if (dataSourceFixed_) DatabaseError("Operation not allowed in a DBCtrlGrid");
  if (dataSource_) dataSource_->RemoveDataLink(this);
  if (value) value->AddDataLink(this);
}

void TDataLink::SetReadOnly(bool v) {
  if (readOnly_ == v) return;
  readOnly_ = v;
  UpdateState();
}

void TDataLink::UpdateState() {
  // Activation goes before editing: TFieldDataLink binds its field in ActiveChanged, and its
  // EditingChanged needs that field to decide whether editing is possible.
  SetActive(dataSource_ && dataSource_->GetState() != dsInactive);
  SetEditing(dataSource_ && (dataSource_->GetState() == dsEdit || dataSource_->GetState() == dsInsert ||
                             dataSource_->GetState() == dsSetKey) && !readOnly_);
}

void TDataLink::SetActive(bool v) {
  if (active_ == v) return;
  active_ = v;
  if (v) UpdateRange();
  else firstRecord_ = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool v) {
  if (editing_ == v) return;
  editing_ = v;
  EditingChanged();
}

void TDataLink::UpdateRange() {
  TDataSet* ds = GetDataSet();
  if (!ds) return;
  Integer min = ds->activeRecord_ + bufferCount_ - ds->recordCount_;
  if (min < 0) min = 0;
  Integer max = ds->bufferCount_ - bufferCount_;
  // The first visible row may not lie past the active record. With 10 dataset buffers and 5 link
  // rows max starts at 5, but an active record of 3 lowers it to 3.
  if (max > ds->activeRecord_) max = ds->activeRecord_;
  if (max < 0) max = 0;
  if (firstRecord_ < min) firstRecord_ = min;
  if (firstRecord_ > max) firstRecord_ = max;
}

Integer TDataLink::GetActiveRecord() const {
  if (!dataSource_ || !GetDataSet()) return 0;
  if (dataSource_->GetState() == dsSetKey) return 0;
  // Converts a dataset buffer index to a row of this link: active record 7 with firstRecord_ 4
  // gives row 3.
  return GetDataSet()->activeRecord_ - firstRecord_;
}

void TDataLink::SetActiveRecord(Integer value) {
  if (!dataSource_ || !GetDataSet()) return;
  // Writes the dataset's own active record, which other links on it also read, and sends no event.
  if (dataSource_->GetState() != dsSetKey) GetDataSet()->activeRecord_ = value + firstRecord_;
}

void TDataLink::SetBufferCount(Integer value) {
  if (value < 1) value = 1;
  if (bufferCount_ == value) return;
  bufferCount_ = value;
  if (active_) {
    // The range is clamped again after UpdateBufferCount, since that call may change the dataset
    // values UpdateRange works from.
    UpdateRange();
    GetDataSet()->UpdateBufferCount();
    UpdateRange();
  }
}

Integer TDataLink::GetRecordCount() const {
  TDataSet* ds = GetDataSet();
  if (!active_ || !ds) return 0;
  if (dataSource_->GetState() == dsSetKey) return 1;
  // Counts only the records from firstRecord_ on: 10 records, a first record of 7 and 5 rows give
  // 3.
  Integer n = ds->recordCount_ - firstRecord_;
  if (n > bufferCount_) n = bufferCount_;
  return n < 0 ? 0 : n;
}

bool TDataLink::Edit() {
  if (!readOnly_ && dataSource_) dataSource_->Edit();
  // The result is the state that came back through UpdateState, so it stays false if the request
  // didn't lead to editing.
  return editing_;
}

void TDataLink::UpdateRecord() {
  // While set, DataEvent drops field and record changes, so a control writing its value isn't
  // reloaded halfway through. It is reset on exceptions too, or the link would stop following
  // changes.
  updating_ = true;
  try {
    UpdateData();
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
}

bool TDataLink::GetBOF() const { return GetDataSet() ? GetDataSet()->GetBOF() : true; }
bool TDataLink::GetEOF() const { return GetDataSet() ? GetDataSet()->GetEOF() : true; }
Integer TDataLink::MoveBy(Integer distance) { return GetDataSet() ? GetDataSet()->MoveBy(distance) : 0; }

void TDataLink::DataEvent(TDataEvent event, std::intptr_t info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!active_) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      Integer count = 0;
      TDataSet* ds = GetDataSet();
      if (dataSource_->GetState() != dsSetKey && ds) {
        Integer activeRec = ds->activeRecord_;
        // info shifts the window along with the buffers, then count moves it just far enough to
        // show the active record. With firstRecord_ 2, 5 rows, info 0 and active record 8, last is
        // 6, count is 2 and the window becomes 4 to 8.
        Integer first = firstRecord_ + static_cast<Integer>(info);
        Integer last = first + bufferCount_ - 1;
        if (activeRec > last) count = activeRec - last;
        else if (activeRec < first) count = activeRec - first;
        firstRecord_ = first + count;
      }
      if (event == deDataSetChange) DataSetChanged();
      else if (event == deDataSetScroll) DataSetScrolled(count);
      else LayoutChanged();
      break;
    }
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: FocusControl(reinterpret_cast<TField**>(info)); break;
    default: break;
  }
}

// ---- TFieldDataLink ------------------------------------------------------------------------

IMPLEMENT_CLASS(TFieldDataLink) {}

TFieldDataLink::TFieldDataLink() = default;
TFieldDataLink::~TFieldDataLink() = default;

void TFieldDataLink::SetFieldName(const std::string& v) {
  if (fieldName_ == v) return;
  fieldName_ = v;
  UpdateField();
}

void TFieldDataLink::UpdateField() {
  // Unbinding first means SetField sees a change even if the lookup returns the same field, so the
  // control is refreshed. It also leaves no stale field if FieldByName throws.
  SetField(nullptr);
  if (GetActive() && !fieldName_.empty()) SetField(GetDataSet()->FieldByName(fieldName_));
}

void TFieldDataLink::SetField(TField* v) {
  if (field_ == v) return;
  field_ = v;
  // Editing is re-evaluated because the new field may not be modifiable; the null passed to
  // RecordChanged then forces a reload.
  EditingChanged();
  RecordChanged(nullptr);
}

void TFieldDataLink::SetFieldEditing(bool v) {
  if (fieldEditing_ == v) return;
  fieldEditing_ = v;
  // Entering or leaving editing discards the modified mark, before the handler runs.
  modified_ = false;
  if (OnEditingChange) OnEditingChange(this);
}

bool TFieldDataLink::GetCanModify() const { return !GetReadOnly() && field_ && field_->CanModify(); }

bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  return fieldEditing_;
}

void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange(this);
}

// Narrows the link's editing state to this field: a read-only field stays non-editing while the
// dataset is in edit mode.
void TFieldDataLink::EditingChanged() { SetFieldEditing(TDataLink::GetEditing() && CanModify()); }

void TFieldDataLink::FocusControl(TField** field) {
  if (field && *field && *field == field_ && OnFocusControl) OnFocusControl(this, field);
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field) {
  if (!field || field == field_) {
    if (OnDataChange) OnDataChange(this);
    // Cleared after the handler, so a modified mark set while the control loads its value doesn't
    // count as a user edit.
    modified_ = false;
  }
}

void TFieldDataLink::UpdateData() {
  // Only a modified control writes back, so untouched ones leave their fields alone. If the
  // handler throws, modified_ stays set and the next update tries again.
  if (modified_) {
    if (field_ && OnUpdateData) OnUpdateData(this);
    modified_ = false;
  }
}
