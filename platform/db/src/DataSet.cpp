// TDataSet: the state machine, the record-buffer window and its shifting, navigation,
// editing, events, and the routing of data events to data sources.
#include <db/DB.h>

#include <classes/Published.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

#include <algorithm>

// Keeps a small window of record buffers over a cursor that descendants supply through the
// Internal... calls and GetRecord. buffers_ holds bufferCount_ slots plus a spare one; the first
// recordCount_ are loaded, activeRecord_ is the user's row and currentRecord_ is the row the
// cursor stands on, or -1. Reads land in the slot just past the loaded rows and are then rotated
// into place, so pointers move and record data does not. Opening allocates the window and goes to
// the first row. Editing methods first settle any pending edit, run the descendant's operation,
// then rebuild the window with Resync and notify the data sources.
EDatabaseError::~EDatabaseError() = default;

// Does not return: callers such as FieldByName rely on the throw and use their pointer right after
// the check. A named component gives "Name: message", while a null or unnamed one gives the bare
// message.
void DatabaseError(const std::string& message, TComponent* component) {
  if (component && !component->GetName().empty()) throw EDatabaseError(component->GetName() + ": " + message);
  throw EDatabaseError(message);
}

// Replaces each %s with the next argument. With too few arguments the remaining %s become empty
// text, surplus arguments are ignored, and any other % sequence, such as %d, is copied as it
// stands.
void DatabaseErrorFmt(const std::string& fmt, const std::vector<std::string>& args, TComponent* component) {
  std::string msg;
  std::size_t a = 0;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == '%' && i + 1 < fmt.size() && fmt[i + 1] == 's') {
      msg += a < args.size() ? args[a++] : "";
      ++i;
    } else {
      msg += fmt[i];
    }
  }
  DatabaseError(msg, component);
}

// The strings are the published names of the properties and events. Active goes through SetActive,
// which holds back a value read while the component is still loading.
IMPLEMENT_CLASS(TDataSet) {
  Published<&TDataSet::GetActive, &TDataSet::SetActive>("Active", false);
  Published<&TDataSet::GetAutoCalcFields, &TDataSet::SetAutoCalcFields>("AutoCalcFields", true);
  Published<&TDataSet::GetFilter, &TDataSet::SetFilter>("Filter");
  Published<&TDataSet::GetFiltered, &TDataSet::SetFiltered>("Filtered", false);
  Published<&TDataSet::BeforeOpen>("BeforeOpen");
  Published<&TDataSet::AfterOpen>("AfterOpen");
  Published<&TDataSet::BeforeClose>("BeforeClose");
  Published<&TDataSet::AfterClose>("AfterClose");
  Published<&TDataSet::BeforeInsert>("BeforeInsert");
  Published<&TDataSet::AfterInsert>("AfterInsert");
  Published<&TDataSet::BeforeEdit>("BeforeEdit");
  Published<&TDataSet::AfterEdit>("AfterEdit");
  Published<&TDataSet::BeforePost>("BeforePost");
  Published<&TDataSet::AfterPost>("AfterPost");
  Published<&TDataSet::BeforeCancel>("BeforeCancel");
  Published<&TDataSet::AfterCancel>("AfterCancel");
  Published<&TDataSet::BeforeDelete>("BeforeDelete");
  Published<&TDataSet::AfterDelete>("AfterDelete");
  Published<&TDataSet::BeforeScroll>("BeforeScroll");
  Published<&TDataSet::AfterScroll>("AfterScroll");
  Published<&TDataSet::OnNewRecord>("OnNewRecord");
  Published<&TDataSet::OnCalcFields>("OnCalcFields");
  Published<&TDataSet::OnFilterRecord>("OnFilterRecord");
}

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {
  fields_ = new TFields(this);
  fieldDefs_ = new TFieldDefs(this);
  // Starts with the spare slot alone and no memory behind it. SetBufferCount takes buffers_.back()
  // when it grows, so the list must not become empty.
  buffers_.assign(1, nullptr);
}

TDataSet::~TDataSet() {
  Destroying();
  // An exception must not leave a destructor, so a failed close is swallowed and the teardown goes
  // on.
  try {
    if (GetActive()) {
      DoInternalClose();
      state_ = dsInactive;
    }
  } catch (...) {
  }
  // RemoveDataSource erases from dataSources_, so the loop walks a copy that detaching a source
  // cannot disturb.
  for (TDataSource* s : std::vector<TDataSource*>(dataSources_)) s->SetDataSet(nullptr);
  DestroyFields();
  delete fields_;
  delete fieldDefs_;
}

void TDataSet::CheckActive() const {
  if (state_ == dsInactive) DatabaseError("Cannot perform this operation on a closed dataset", const_cast<TDataSet*>(this));
}

void TDataSet::CheckInactive() const {
  if (state_ != dsInactive) DatabaseError("Cannot perform this operation on an open dataset", const_cast<TDataSet*>(this));
}

// Carries out the opening that SetActive postponed during reading, once the inherited loading step
// is done.
void TDataSet::Loaded() {
  TComponent::Loaded();
  if (streamedActive_) SetActive(true);
}

// ---- Opening and closing -------------------------------------------------------------------

void TDataSet::SetActive(bool value) {
  if (GetComponentState().Contains(csReading)) {
    // Opening now could run before the other properties have been read, so the value is only
    // remembered for Loaded.
    streamedActive_ = value;
    return;
  }
  if (GetActive() == value) return;
  if (value) {
    DoBeforeOpen();
    try {
      OpenCursor(false);
    } catch (...) {
      // A failure inside First comes after the state became dsBrowse. The window is emptied before
      // the state event goes out, so sources see a closed dataset without rows.
      if (state_ != dsInactive) {
        ClearBuffers();
        SetState(dsInactive);
      }
      // Buffers are released while the cursor is still open, in the same order as in
      // DoInternalClose. The caller then gets the original exception.
      SetBufferCount(0);
      CloseCursor();
      throw;
    }
    DoAfterOpen();
  } else {
    if (!GetComponentState().Contains(csDestroying) && BeforeClose) BeforeClose(this);
    // The state changes before the cursor goes, so data sources hear of the closing while the
    // cursor and buffers still exist.
    SetState(dsInactive);
    DoInternalClose();
    if (!GetComponentState().Contains(csDestroying) && AfterClose) AfterClose(this);
  }
}

// With infoQuery true it loads the field definitions and nothing else; otherwise it performs the
// full opening, including the first read.
void TDataSet::OpenCursor(bool infoQuery) {
  if (infoQuery) InternalInitFieldDefs();
  else DoInternalOpen();
}

void TDataSet::UpdateFieldDefs() {
  // An open dataset's definitions are those its cursor was opened with.
  if (GetActive()) return;
  try {
    OpenCursor(true);
  } catch (...) {
    // Reading the definitions may have opened the cursor, so it is closed on the failing path as
    // well as on the normal one.
    CloseCursor();
    throw;
  }
  CloseCursor();
}

// The check makes this callable after an opening that failed halfway or did not get as far as a
// cursor.
void TDataSet::CloseCursor() {
  if (IsCursorOpen()) InternalClose();
}

// The order matters: UpdateBufferCount does nothing until the cursor is open, and First calls
// CheckBrowseMode, which throws while the state is still dsInactive.
void TDataSet::DoInternalOpen() {
  InternalOpen();
  bof_ = true;
  eof_ = true;
  UpdateBufferCount();
  SetState(dsBrowse);
  First();
}

void TDataSet::DoInternalClose() {
  FreeFieldBuffers();
  // Sets recordCount_ to 0 first, so that SetBufferCount(0) frees the memory without trying to
  // keep an active row in view.
  ClearBuffers();
  SetBufferCount(0);
  CloseCursor();
  bof_ = true;
  eof_ = true;
}

// Setting the state it already has sends no event and leaves modified_ alone.
void TDataSet::SetState(TDataSetState value) {
  if (state_ != value) {
    state_ = value;
    modified_ = false;
    DataEvent(deUpdateState, 0);
  }
}

// Switches state without an event and raises disableCount_, so nothing done meanwhile reaches the
// data sources. Each call needs a RestoreState with the returned value, on the exception path too,
// or the controls stay disabled.
TDataSetState TDataSet::SetTempState(TDataSetState value) {
  TDataSetState old = state_;
  state_ = value;
  ++disableCount_;
  modified_ = false;
  return old;
}

void TDataSet::RestoreState(TDataSetState value) {
  if (state_ == dsInsert || state_ == dsEdit) {
  }
  state_ = value;
  --disableCount_;
  modified_ = false;
}

void TDataSet::SetModified(bool v) { modified_ = v; }

// ---- Fields --------------------------------------------------------------------------------

void TDataSet::AddField(TField* field) { fields_->Add(field); }
void TDataSet::RemoveField(TField* field) { fields_->Remove(field); }

TField* TDataSet::FindField(const std::string& name) const { return fields_->FindField(name); }

// Unlike FindField, which hands back null for an unknown name, this throws, so callers can use the
// result directly.
TField* TDataSet::FieldByName(const std::string& name) const {
  TField* f = fields_->FindField(name);
  if (!f) DatabaseError("Field '" + name + "' not found", const_cast<TDataSet*>(this));
  return f;
}

void TDataSet::GetFieldNames(TStrings* list) {
  list->Clear();
  if (fields_->GetCount() > 0) {
    for (Integer i = 0; i < fields_->GetCount(); ++i) list->Add(fields_->GetField(i)->GetFieldName());
    return;
  }
  // Without field objects the names come from the definitions, and on a closed dataset Update may
  // have to query the cursor for them.
  fieldDefs_->Update();
  for (Integer i = 0; i < fieldDefs_->GetCount(); ++i) list->Add(fieldDefs_->GetItems(i)->GetName());
}

Variant TDataSet::GetFieldValues(const std::string& fieldName) const { return FieldByName(fieldName)->GetAsVariant(); }
void TDataSet::SetFieldValues(const std::string& fieldName, const Variant& v) { FieldByName(fieldName)->SetAsVariant(v); }

void TDataSet::CreateFields() {
  for (Integer i = 0; i < fieldDefs_->GetCount(); ++i) {
    TFieldDef* d = fieldDefs_->GetItems(i);
    // The dataset is passed both as owner and as dataset. The ownership is what later lets
    // DestroyFields tell these fields from ones that belong to another component. Definitions of
    // unknown type get no field.
    if (d->GetDataType() != ftUnknown) d->CreateField(this, this);
  }
}

void TDataSet::DestroyFields() {
  // The owned fields are gathered first because deleting one may change the list being walked.
  // Fields with another owner are dropped from the list but not deleted.
  std::vector<TField*> own;
  for (Integer i = 0; i < fields_->GetCount(); ++i)
    if (fields_->GetField(i)->GetOwnerComponent() == this) own.push_back(fields_->GetField(i));
  for (TField* f : own) delete f;
  fields_->Clear();
}

void TDataSet::CheckFieldCompatibility(TField* field, TFieldDef* def) const {
  // Float and currency may stand in for each other; any other difference in type is refused.
  bool ok = field->GetDataType() == def->GetDataType() ||
            (field->GetDataType() == ftCurrency && def->GetDataType() == ftFloat) ||
            (field->GetDataType() == ftFloat && def->GetDataType() == ftCurrency);
  if (!ok)
    DatabaseError("Type mismatch for field '" + field->GetDisplayName() + "', expecting: " +
                      FieldTypeName(field->GetDataType()) + " actual: " + FieldTypeName(def->GetDataType()),
                  const_cast<TDataSet*>(this));
  // A persistent field reads and writes the record's native value: its size must match.
  TFieldType t = field->GetDataType();
  if ((t == ftString || t == ftBytes || t == ftVarBytes) && field->GetSize() != def->GetSize())
    DatabaseError("Size mismatch for field '" + field->GetDisplayName() + "', expecting: " + IntToStr(field->GetSize()) +
                      " actual: " + IntToStr(def->GetSize()),
                  const_cast<TDataSet*>(this));
}

// Links fields to record positions after the definitions are known, or unlinks them. Field number
// 0 means unbound, -1 a calculated or lookup field, and a positive number comes from the
// definition.
void TDataSet::BindFields(bool binding) {
  calcFieldsSize_ = 0;
  for (Integer i = 0; i < fields_->GetCount(); ++i) {
    TField* f = fields_->GetField(i);
    if (!binding) {
      if (f->GetFieldKind() != fkData) continue;
      f->SetFieldNo(0);
      continue;
    }
    if (f->GetFieldKind() == fkCalculated || f->GetFieldKind() == fkLookup) {
      f->SetFieldNo(-1);
      // Calculated and lookup fields are laid out one after another, with one extra byte apiece.
      // If the first has a native size of 4, it gets offset 0 and the next gets offset 5.
      f->SetOffset(calcFieldsSize_);
      calcFieldsSize_ += f->NativeSize() + 1;
    } else {
      // Find throws when the definitions lack the name, so d is not null here. The type is checked
      // before the field number is set.
      TFieldDef* d = fieldDefs_->Find(f->GetFieldName());
      CheckFieldCompatibility(f, d);
      f->SetFieldNo(d->GetFieldNo());
    }
  }
}

// ---- Buffers -------------------------------------------------------------------------------

void TDataSet::SetBufferCount(Integer value) {
  if (value < 0) value = 0;
  if (value == bufferCount_) return;
  if (value > bufferCount_) {
    // New buffers go before the spare one at the end.
    TRecordBuffer spare = buffers_.back();
    buffers_.pop_back();
    while (static_cast<Integer>(buffers_.size()) < value) buffers_.push_back(AllocRecordBuffer());
    buffers_.push_back(spare ? spare : AllocRecordBuffer());
    bufferCount_ = value;
    // While opening, no row is loaded yet, so this is skipped and First does the reading. It
    // matters when a data source asks for more rows on an open dataset.
    if (recordCount_ > 0 && IsCursorOpen()) {
      // Fill the new room: records after the window first, then before it.
      GetNextRecords();
      if (recordCount_ < bufferCount_) {
        Integer before = activeRecord_;
        GetPriorRecords();
        // GetPriorRecord raises activeRecord_ by one for each row put in front. Links count their
        // first visible row from the start of the window, so they must shift by the same amount to
        // show the same rows.
        Integer delta = activeRecord_ - before;
        if (delta)
          for (TDataSource* s : dataSources_)
            for (TDataLink* l : s->links_)
              if (l->active_) l->firstRecord_ += delta;
      }
    }
    return;
  }
  // Shrinking: keep the active record inside the window.
  if (recordCount_ > value) {
    // Number of rows to drop from the front so the active one still fits. Shrinking to 3 with
    // activeRecord_ 4 drops 2, and the same record is then at index 2, the last slot.
    Integer drop = std::max(0, activeRecord_ - (value - 1));
    for (Integer i = 0; i < drop; ++i) MoveBuffer(0, recordCount_);  // rotate the first to the end
    activeRecord_ -= drop;
    if (currentRecord_ >= 0) currentRecord_ -= drop;
    if (currentRecord_ < 0 || currentRecord_ >= value) currentRecord_ = -1;
    recordCount_ = value;
    if (drop)
      for (TDataSource* s : dataSources_)
        for (TDataLink* l : s->links_)
          if (l->active_) l->firstRecord_ = std::max(0, l->firstRecord_ - drop);
  }
  // Frees surplus buffers just in front of the last one, which stays as the spare. From 5 to 3
  // there are six buffers; two are freed and four remain.
  while (static_cast<Integer>(buffers_.size()) > value + 1) {
    TRecordBuffer b = buffers_[static_cast<std::size_t>(value)];
    buffers_.erase(buffers_.begin() + value);
    if (b) FreeRecordBuffer(b);
  }
  // A closed dataset gives up the spare as well but keeps its null slot, the same shape the
  // constructor sets up.
  if (value == 0) {
    TRecordBuffer b = buffers_[0];
    if (b) FreeRecordBuffer(b);
    buffers_[0] = nullptr;
  }
  bufferCount_ = value;
}

// Sizes the window for the data link that wants the most rows, and for at least one, so a dataset
// without controls still has an active record.
void TDataSet::UpdateBufferCount() {
  if (!IsCursorOpen()) return;
  Integer n = 1;
  for (TDataSource* s : dataSources_)
    for (TDataLink* l : s->links_)
      if (l->bufferCount_ > n) n = l->bufferCount_;
  SetBufferCount(n);
}

// Takes one pointer out and closes the gap, shifting those between. With buffers A B C D, moving 3
// to 1 gives A D B C, and moving 0 to 3 gives B C D A.
void TDataSet::MoveBuffer(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  TRecordBuffer b = buffers_[static_cast<std::size_t>(curIndex)];
  if (curIndex < newIndex)
    for (Integer i = curIndex; i < newIndex; ++i) buffers_[static_cast<std::size_t>(i)] = buffers_[static_cast<std::size_t>(i + 1)];
  else
    for (Integer i = curIndex; i > newIndex; --i) buffers_[static_cast<std::size_t>(i)] = buffers_[static_cast<std::size_t>(i - 1)];
  buffers_[static_cast<std::size_t>(newIndex)] = b;
}

// Forgets the loaded rows but keeps their memory. Both bof_ and eof_ become true, which stays so
// if the next read finds nothing.
void TDataSet::ClearBuffers() {
  recordCount_ = 0;
  activeRecord_ = 0;
  currentRecord_ = -1;
  bof_ = true;
  eof_ = true;
}

// Declares the record in slot 0 to be the single loaded, active and current row. The caller must
// have put it there first.
void TDataSet::ActivateBuffers() {
  recordCount_ = 1;
  activeRecord_ = 0;
  currentRecord_ = 0;
  bof_ = false;
  eof_ = false;
}

// Brings the cursor to a window row, and skips the work if it is already there. Rows flagged bfBOF
// or bfEOF were inserted without a neighbour to return to, so the cursor goes to that end of the
// data instead.
void TDataSet::SetCurrentRecord(Integer index) {
  if (currentRecord_ == index) return;
  TRecordBuffer buffer = buffers_[static_cast<std::size_t>(index)];
  switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted: InternalSetToRecord(buffer); break;
    case bfBOF: InternalFirst(); break;
    case bfEOF: InternalLast(); break;
  }
  currentRecord_ = index;
}

void TDataSet::UpdateCursorPos() {
  if (recordCount_ > 0) SetCurrentRecord(activeRecord_);
}

// Reads the row after the last loaded one into the slot at recordCount_, which is the spare when
// the window is full. False means no row was added.
bool TDataSet::GetNextRecord() {
  TGetMode mode = gmNext;
  if (recordCount_ > 0) {
    SetCurrentRecord(recordCount_ - 1);
    if (state_ == dsInsert && currentRecord_ == activeRecord_ && GetBookmarkFlag(GetActiveBuffer()) == bfCurrent)
      mode = gmCurrent;
  }
  bool ok = GetRecord(buffers_[static_cast<std::size_t>(recordCount_)], mode, true) == grOK;
  if (ok) {
    if (recordCount_ == 0) {
      ActivateBuffers();
    } else if (recordCount_ < bufferCount_) {
      ++recordCount_;
    } else {
      // The window is full, so the oldest row rotates out to become the spare. With rows 1 2 3 and
      // 4 just read, the window becomes 2 3 4. activeRecord_ is not adjusted here; MoveBy sets it
      // afterwards.
      MoveBuffer(0, recordCount_);
    }
    currentRecord_ = recordCount_ - 1;
  } else {
    CursorPosChanged();
  }
  return ok;
}

// Mirror of GetNextRecord: the row read ahead of the window is moved to the front. If there was
// room, activeRecord_ grows so it still means the same record; if not, the last row falls into the
// spare slot.
bool TDataSet::GetPriorRecord() {
  if (recordCount_ > 0) SetCurrentRecord(0);
  bool ok = GetRecord(buffers_[static_cast<std::size_t>(recordCount_)], gmPrior, true) == grOK;
  if (ok) {
    if (recordCount_ == 0) {
      ActivateBuffers();
    } else {
      MoveBuffer(recordCount_, 0);
      if (recordCount_ < bufferCount_) {
        ++recordCount_;
        ++activeRecord_;
      }
    }
    currentRecord_ = 0;
  } else {
    CursorPosChanged();
  }
  return ok;
}

Integer TDataSet::GetNextRecords() {
  Integer n = 0;
  while (recordCount_ < bufferCount_ && GetNextRecord()) ++n;
  return n;
}

Integer TDataSet::GetPriorRecords() {
  Integer n = 0;
  while (recordCount_ < bufferCount_ && GetPriorRecord()) ++n;
  return n;
}

// ---- Moving --------------------------------------------------------------------------------

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  // Discards the window so that the next read starts from the cursor's own position and not from a
  // loaded row.
  ClearBuffers();
  try {
    InternalFirst();
    GetNextRecord();
    GetNextRecords();
  } catch (...) {
    bof_ = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  // A successful read cleared both flags in ActivateBuffers, so bof_ is set again here. On an
  // empty dataset eof_ is still true from ClearBuffers as well.
  bof_ = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalLast();
    GetPriorRecord();
    // Each row read in front pushes activeRecord_ up, so the last record stays active. With ten
    // records and three buffers the window holds 8 9 10 and activeRecord_ is 2.
    GetPriorRecords();
  } catch (...) {
    eof_ = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  eof_ = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

// Moves up to distance rows and returns the signed number really moved. Asking for 5 with two rows
// left returns 2 and sets eof_. The flag is set when a read fails, not on reaching the last row.
Integer TDataSet::MoveBy(Integer distance) {
  CheckBrowseMode();
  Integer result = 0;
  DoBeforeScroll();
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    bof_ = false;
    eof_ = false;
    Integer oldRecordCount = recordCount_;
    Integer scrollCount = 0;
    // A changed row count needs a full redraw. Otherwise scrollCount tells how far the rows
    // shifted: in a full window of three with the last row active, moving by 2 reports -2.
    auto finish = [&] {
      if (recordCount_ != oldRecordCount) DataEvent(deDataSetChange, 0);
      else DataEvent(deDataSetScroll, scrollCount);
    };
    try {
      while (distance > 0) {
        if (activeRecord_ < recordCount_ - 1) {
          ++activeRecord_;
        } else {
          // Must be worked out before the read, which may itself fill the window. While there is
          // room the row is added and nothing scrolls.
          Integer shift = recordCount_ < bufferCount_ ? 0 : 1;
          if (GetNextRecord()) {
            scrollCount -= shift;
            activeRecord_ = recordCount_ - 1;
          } else {
            eof_ = true;
            break;
          }
        }
        --distance;
        ++result;
      }
      while (distance < 0) {
        if (activeRecord_ > 0) {
          --activeRecord_;
        } else {
          Integer shift = recordCount_ < bufferCount_ ? 0 : 1;
          if (GetPriorRecord()) {
            scrollCount += shift;
            activeRecord_ = 0;
          } else {
            bof_ = true;
            break;
          }
        }
        ++distance;
        --result;
      }
    } catch (...) {
      finish();
      throw;
    }
    finish();
    DoAfterScroll();
  }
  return result;
}

bool TDataSet::IsEmpty() const { return state_ == dsInactive || (bof_ && eof_ && recordCount_ == 0) || recordCount_ == 0; }

// Nothing here counts rows beyond the window, so -1 stands for an unknown count or position.
Integer TDataSet::GetRecordCount() const { return -1; }
Integer TDataSet::GetRecNo() const { return -1; }
void TDataSet::SetRecNo(Integer) {}

// Rebuilds the window around the cursor's row. Without rmExact it accepts the next or the prior
// row when the current one can't be read, and shows an empty dataset if all three fail; with
// rmExact a missing row is an error.
void TDataSet::Resync(TResyncMode mode) {
  if (!mode.Contains(rmExact)) {
    CursorPosChanged();
    if (GetRecord(buffers_[static_cast<std::size_t>(recordCount_)], gmCurrent, false) != grOK &&
        GetRecord(buffers_[static_cast<std::size_t>(recordCount_)], gmNext, false) != grOK &&
        GetRecord(buffers_[static_cast<std::size_t>(recordCount_)], gmPrior, false) != grOK) {
      ClearBuffers();
      DataEvent(deDataSetChange, 0);
      return;
    }
  } else if (GetRecord(buffers_[static_cast<std::size_t>(recordCount_)], gmCurrent, true) != grOK) {
    DatabaseError("Record not found", this);
  }
  // Number of rows wanted above the active one, taken before ActivateBuffers resets activeRecord_.
  // Centering in five buffers gives 2; otherwise the row keeps its old place in the window.
  Integer count = mode.Contains(rmCenter) ? (bufferCount_ - 1) / 2 : activeRecord_;
  MoveBuffer(recordCount_, 0);
  ActivateBuffers();
  try {
    while (count > 0 && GetPriorRecord()) --count;
    GetNextRecords();
    // Near the end of the data there may be too few following rows, so the room left is filled
    // from above.
    GetPriorRecords();
  } catch (...) {
    DataEvent(deDataSetChange, 0);
    throw;
  }
  DataEvent(deDataSetChange, 0);
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  // The cursor may stand on another row of the window after earlier reads, and Resync starts from
  // wherever the cursor is.
  UpdateCursorPos();
  InternalRefresh();
  Resync(TResyncMode());
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (state_) {
    case dsEdit:
    case dsInsert:
      // Lets controls hand over text still being typed before modified_ is looked at. A changed
      // row is then posted and an untouched one cancelled.
      UpdateRecord();
      if (modified_) Post();
      else Cancel();
      break;
    case dsSetKey: Post(); break;
    default: break;
  }
}

// ---- Bookmarks -----------------------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const {
  if (state_ == dsInactive || recordCount_ == 0 || (bof_ && eof_)) return {};
  TRecordBuffer b = GetActiveBuffer();
  if (GetBookmarkFlag(b) != bfCurrent) return {};
  TBookmark bm(static_cast<std::size_t>(GetBookmarkSize()), '\0');
  GetBookmarkData(b, bm.data());
  return bm;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.empty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(bookmark.data());
  // The exact mode makes a bookmark whose row can't be read raise an error rather than land on a
  // neighbour.
  Resync(TResyncMode{rmExact, rmCenter});
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark&) const { return false; }
Integer TDataSet::CompareBookmarks(const TBookmark&, const TBookmark&) const { return 0; }

// ---- Editing -------------------------------------------------------------------------------

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", const_cast<TDataSet*>(this));
}

// Repeats the operation until it succeeds or the handler gives up. With no handler the action
// stays daFail and the error is rethrown; an action other than daFail or daAbort tries again, with
// the cursor repositioned first. Exceptions of other types pass straight through.
void TDataSet::CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent) {
  for (;;) {
    try {
      UpdateCursorPos();
      (this->*operation)();
      return;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      if (errorEvent) errorEvent(this, &e, action);
      if (action == daFail) throw;
      if (action == daAbort) Abort();
    }
  }
}

void TDataSet::InitRecord(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  // Insert and Append replace this flag when the new row has no neighbour or goes at the end.
  SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (recordCount_ == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  if (BeforeEdit) BeforeEdit(this);
  // Runs before the state changes, so a refusal by the descendant leaves the dataset browsing.
  CheckOperation(&TDataSet::InternalEdit, OnEditError);
  GetCalcFields(GetActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  if (AfterEdit) AfterEdit(this);
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  // Both events come before any buffer is touched, so a handler can stop the insertion by
  // throwing.
  if (BeforeInsert) BeforeInsert(this);
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    // The new row is abandoned: the dataset returns to browsing and the window is read again,
    // which removes the half-initialised buffer.
    UpdateCursorPos();
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync(TResyncMode());
    throw;
  }
  // Values filled in by OnNewRecord do not count as edits, so leaving an otherwise untouched new
  // row makes CheckBrowseMode cancel it.
  modified_ = false;
  DataEvent(deDataSetChange, 0);
  if (AfterInsert) AfterInsert(this);
  DoAfterScroll();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  // Must be taken before the buffers move, since afterwards the active buffer is the new, blank
  // one.
  TBookmark oldCurrent = GetBookmark();
  // Puts the spare buffer in front of the active row. In a full window A B C with B active, the
  // result is A, new, B, and C drops into the spare slot.
  MoveBuffer(recordCount_, activeRecord_);
  TRecordBuffer buffer = GetActiveBuffer();
  InitRecord(buffer);
  if (recordCount_ == 0) SetBookmarkFlag(buffer, bfBOF);
  else SetBookmarkData(buffer, oldCurrent.empty() ? nullptr : oldCurrent.data());
  if (recordCount_ < bufferCount_) ++recordCount_;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer buffer = buffers_[0];
  InitRecord(buffer);
  // Marks the row as lying past the end, so GetPriorRecords sends the cursor to the end and fills
  // the window with the last rows above it. With three buffers the new row ends up at index 2.
  SetBookmarkFlag(buffer, bfEOF);
  recordCount_ = 1;
  bof_ = false;
  GetPriorRecords();
  InternalLast();
  EndInsertAppend();
}

void TDataSet::Post() {
  UpdateRecord();
  switch (state_) {
    case dsEdit:
    case dsInsert:
      DataEvent(deCheckBrowseMode, 0);
      if (BeforePost) BeforePost(this);
      // Checked after BeforePost, so that handler still has a chance to fill in required values.
      CheckRequiredFields();
      // If this throws, the lines below don't run and the dataset stays in edit or insert state
      // with the user's values.
      CheckOperation(&TDataSet::InternalPost, OnPostError);
      FreeFieldBuffers();
      SetState(dsBrowse);
      // Posting may have moved the row, and the inexact mode copes if it can't be read again.
      Resync(TResyncMode());
      if (AfterPost) AfterPost(this);
      break;
    default: break;
  }
}

void TDataSet::Cancel() {
  switch (state_) {
    case dsEdit:
    case dsInsert: {
      DataEvent(deCheckBrowseMode, 0);
      if (BeforeCancel) BeforeCancel(this);
      // The descendant cancels while the dataset is still in edit state and the cursor is on the
      // edited row. Resync then reads the stored values over the edited buffer.
      UpdateCursorPos();
      InternalCancel();
      FreeFieldBuffers();
      SetState(dsBrowse);
      Resync(TResyncMode());
      if (AfterCancel) AfterCancel(this);
      break;
    }
    default: break;
  }
}

void TDataSet::Delete() {
  CheckActive();
  // A row being inserted is not stored yet, so deleting it means cancelling the insertion.
  if (state_ == dsInsert || state_ == dsSetKey) {
    Cancel();
    return;
  }
  if (recordCount_ == 0) DatabaseError("Cannot perform this operation on an empty dataset", this);
  DataEvent(deCheckBrowseMode, 0);
  if (BeforeDelete) BeforeDelete(this);
  DoBeforeScroll();
  CheckOperation(&TDataSet::InternalDelete, OnDeleteError);
  FreeFieldBuffers();
  SetState(dsBrowse);
  // The deleted row can no longer be expected, so this falls back to the next row and then to the
  // prior one.
  Resync(TResyncMode());
  if (AfterDelete) AfterDelete(this);
  DoAfterScroll();
}

void TDataSet::CheckRequiredFields() {
  for (Integer i = 0; i < fields_->GetCount(); ++i) {
    TField* f = fields_->GetField(i);
    // Read-only fields and auto-increment values are not the user's to supply, so they may be null
    // here.
    if (f->GetRequired() && !f->GetReadOnly() && f->GetFieldKind() == fkData && f->IsNull() &&
        f->GetDataType() != ftAutoInc) {
      f->FocusControl();
      DatabaseError("Field '" + f->GetDisplayName() + "' must have a value", this);
    }
  }
}

void TDataSet::FreeFieldBuffers() {}

void TDataSet::UpdateRecord() {
  if (state_ != dsEdit && state_ != dsInsert && state_ != dsSetKey)
    DatabaseError("Dataset not in edit or insert mode", this);
  DataEvent(deUpdateRecord, 0);
}

// Assigns by field position. Surplus values are ignored, and an empty variant leaves its field as
// it is, so it serves to skip a column; Null is not empty and is assigned.
void TDataSet::SetFields(const std::vector<Variant>& values) {
  for (std::size_t i = 0; i < values.size() && static_cast<Integer>(i) < fields_->GetCount(); ++i)
    if (!values[i].IsEmpty()) fields_->GetField(static_cast<Integer>(i))->SetAsVariant(values[i]);
}

// If a value is refused or Post fails, the exception leaves the new row open in insert state, and
// the caller has to correct or cancel it.
void TDataSet::InsertRecord(const std::vector<Variant>& values) {
  Insert();
  SetFields(values);
  Post();
}

void TDataSet::AppendRecord(const std::vector<Variant>& values) {
  Append();
  SetFields(values);
  Post();
}

void TDataSet::ClearFields() {
  if (state_ != dsEdit && state_ != dsInsert && state_ != dsSetKey)
    DatabaseError("Dataset not in edit or insert mode", this);
  for (Integer i = 0; i < fields_->GetCount(); ++i) {
    TField* f = fields_->GetField(i);
    if (f->GetFieldKind() == fkData && !f->GetReadOnly()) f->Clear();
  }
}

// ---- Calculated fields ---------------------------------------------------------------------

void TDataSet::CalculateFields(TRecordBuffer buffer) {
  // Saved because a calculation can start while another is under way. The dsCalcFields state makes
  // GetActiveRecBuf answer calcBuffer_, so a handler works on this record and not on the active
  // one.
  TRecordBuffer old = calcBuffer_;
  calcBuffer_ = buffer;
  TDataSetState saved = SetTempState(dsCalcFields);
  try {
    ClearCalcFields(buffer);
    DoOnCalcFields();
  } catch (...) {
    RestoreState(saved);
    calcBuffer_ = old;
    throw;
  }
  RestoreState(saved);
  calcBuffer_ = old;
}

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (calcFieldsSize_ > 0 || internalCalcFields_) CalculateFields(buffer);
}

// ---- Controls and events -------------------------------------------------------------------

void TDataSet::DisableControls() {
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0) {
    // Events held back in between are not replayed. One state event goes out if the state differs,
    // then a single refresh, which is deLayoutChange if the layout changed meanwhile.
    if (disableState_ != state_) DataEvent(deUpdateState, 0);
    if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_, 0);
  }
}

// For deFieldChange info carries the TField pointer. Field handling and the layout note take place
// even while controls are disabled; the forwarding to data sources is what stops.
void TDataSet::DataEvent(TDataEvent event, std::intptr_t info) {
  switch (event) {
    case deFieldChange: {
      TField* f = reinterpret_cast<TField*>(info);
      if (f->GetFieldKind() == fkData || f->GetFieldKind() == fkInternalCalc) modified_ = true;
      if (state_ != dsSetKey) {
        if (calcFieldsSize_ != 0 && autoCalcFields_ && f->GetFieldKind() == fkData) CalculateFields(GetActiveBuffer());
        // Follows the recalculation, so a change handler reads calculated values that fit the new
        // data.
        f->Change();
      }
      break;
    }
    case deLayoutChange: enableEvent_ = deLayoutChange; break;
    default: break;
  }
  if (!ControlsDisabled() && !dataSources_.empty()) {
    // A copy: a source may leave the list while it handles the event.
    for (TDataSource* s : std::vector<TDataSource*>(dataSources_)) s->DataEvent(event, info);
  }
}

void TDataSet::AddDataSource(TDataSource* source) {
  dataSources_.push_back(source);
  // The source's links may show more rows than the window holds. On a closed dataset this does
  // nothing, and the size is settled at opening.
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* source) {
  dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), source), dataSources_.end());
  if (!GetComponentState().Contains(csDestroying)) UpdateBufferCount();
}

bool TDataSet::IsLinkedTo(TDataSource* dataSource) const {
  return dataSource && dataSource->GetDataSet() == this;
}

// ---- Field data ----------------------------------------------------------------------------

TRecordBuffer TDataSet::GetActiveRecBuf() const {
  switch (state_) {
    case dsBrowse: return IsEmpty() ? nullptr : GetActiveBuffer();
    case dsEdit:
    case dsInsert: return GetActiveBuffer();
    case dsCalcFields: return calcBuffer_;
    case dsFilter: return filterBuffer_;
    default: return nullptr;
  }
}

bool TDataSet::GetFieldData(TField*, void*) const { return false; }
void TDataSet::SetFieldData(TField*, const void*) {}
TStream* TDataSet::CreateBlobStream(TField*, TBlobStreamMode) { return nullptr; }

// ---- Filters and searching -----------------------------------------------------------------

void TDataSet::SetFilter(const std::string& v) { filterText_ = v; }
void TDataSet::SetFiltered(bool v) { filtered_ = v; }
void TDataSet::SetFilterOptions(TFilterOptions v) { filterOptions_ = v; }

bool TDataSet::LocateRecord(const std::string&, const Variant&, TLocateOptions, bool) { return false; }

bool TDataSet::Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
  DoBeforeScroll();
  bool found = LocateRecord(keyFields, keyValues, options, true);
  if (found) {
    // LocateRecord has left the cursor on the match, so the window is rebuilt around exactly that
    // row. A failed search leaves the window as it was.
    Resync(TResyncMode{rmExact, rmCenter});
    DoAfterScroll();
  }
  return found;
}

Variant TDataSet::Lookup(const std::string& keyFields, const Variant& keyValues, const std::string& resultFields) {
  if (!LocateRecord(keyFields, keyValues, TLocateOptions(), false)) return Null;
  // In this state GetActiveRecBuf answers filterBuffer_, so the values are taken without moving
  // the active row.
  TDataSetState saved = SetTempState(dsFilter);
  Variant result;
  try {
    std::vector<Variant> values;
    std::size_t start = 0;
    // Splits at semicolons, trimming blanks and skipping empty names. For "A; B" it reads A, then
    // B; at the last name end is the text length, so start passes it and the loop stops.
    while (start <= resultFields.size()) {
      std::size_t end = resultFields.find(';', start);
      if (end == std::string::npos) end = resultFields.size();
      std::string name = Trim(resultFields.substr(start, end - start));
      if (!name.empty()) values.push_back(FieldByName(name)->GetAsVariant());
      start = end + 1;
    }
    // One field gives its plain value; otherwise the result is an array in the order of the names.
    result = values.size() == 1 ? values[0] : VarArrayOf(values);
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return result;
}
