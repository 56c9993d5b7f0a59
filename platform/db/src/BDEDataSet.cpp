// TBDEDataSet: a dataset over an engine cursor. Its record buffers are the engine's native
// record (db/Dbi.h) followed by the record information (bookmark flag and bookmark) and the
// calculated fields:
//     [0, RecordSize)            the native record (its last 8 bytes the physical number)
//     [RecordSize]               TBookmarkFlag
//     [RecordSize + 1, +9)       the bookmark (the physical record number)
//     [RecordSize + 9, ...)      calculated fields, each a presence byte and its value
#include <db/DBTables.h>

#include <classes/Published.h>
#include <rtl/Strings.h>

#include <cstring>

#include "FilterExpr.h"

// An empty subclass that inherits the constructors, so the nested name stands for the parser's
// expression type. ActivateFilters builds one from the filter text, and RecordFilter evaluates it
// against a row the engine is testing.
struct TBDEDataSet::FilterExpr : db::detail::FilterExpression {
  using db::detail::FilterExpression::FilterExpression;
};

IMPLEMENT_CLASS(TBDEDataSet) {}

TBDEDataSet::TBDEDataSet(TComponent* owner) : TDataSet(owner) {}

// Closes here rather than leaving it to the base destructor, because by then virtual calls no
// longer reach this class's InternalClose. Errors from Close are swallowed, since an exception
// leaving a destructor would end the program. filterRec_ goes last because a filter callback
// writes into it while the cursor is still open.
TBDEDataSet::~TBDEDataSet() {
  Destroying();
  try {
    if (GetActive()) Close();
  } catch (...) {
  }
  delete[] filterRec_;
}

// Can be called with no cursor open, and leaves handle_ null even when the engine refuses the
// close, so a second call does nothing.
void TBDEDataSet::DestroyHandle() {
  if (handle_) DbiCloseCursor(&handle_);
  handle_ = nullptr;
}

// ---- Buffers ------------------------------------------------------------------------------

TRecordBuffer TBDEDataSet::AllocRecordBuffer() {
  // recBufSize_ is worked out by InternalOpen, so buffers can be allocated only after it has run,
  // and they do not fit a later open with another layout. The zero fill makes every calculated
  // field start out as null, since its presence byte is 0.
  auto* b = new Byte[static_cast<std::size_t>(recBufSize_)];
  std::memset(b, 0, static_cast<std::size_t>(recBufSize_));
  return b;
}

void TBDEDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  delete[] buffer;
  buffer = nullptr;
}

// The bookmark starts one byte after the flag, at an offset with no particular alignment, so its 8
// bytes are copied with memcpy and not read as an integer.
void TBDEDataSet::GetBookmarkData(TRecordBuffer buffer, void* data) const {
  std::memcpy(data, buffer + recInfoOfs_ + 1, 8);
}

TBookmarkFlag TBDEDataSet::GetBookmarkFlag(TRecordBuffer buffer) const {
  return static_cast<TBookmarkFlag>(buffer[recInfoOfs_]);
}

void TBDEDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {
  buffer[recInfoOfs_] = static_cast<Byte>(value);
}

// A null data pointer stores a bookmark of eight zero bytes, so the buffer does not keep the one
// of the record it held before.
void TBDEDataSet::SetBookmarkData(TRecordBuffer buffer, const void* data) {
  if (data) std::memcpy(buffer + recInfoOfs_ + 1, data, 8);
  else std::memset(buffer + recInfoOfs_ + 1, 0, 8);
}

// Zeroing the area clears the presence bytes along with the values, which makes all calculated
// fields null again.
void TBDEDataSet::ClearCalcFields(TRecordBuffer buffer) {
  if (calcFieldsSize_ > 0) std::memset(buffer + calcOfs_, 0, static_cast<std::size_t>(calcFieldsSize_));
}

// Moves the engine cursor as mode asks and completes the buffer the engine filled: the flag, the
// bookmark and the calculated fields. The ends of the data come back as grBOF and grEOF, not as
// errors; any other failure raises only when doCheck is set and is otherwise reported as grError.
TGetResult TBDEDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  DBIResult status;
  switch (mode) {
    case gmCurrent: status = DbiGetRecord(handle_, dbiNOLOCK, buffer, nullptr); break;
    case gmNext: status = DbiGetNextRecord(handle_, dbiNOLOCK, buffer, nullptr); break;
    default: status = DbiGetPriorRecord(handle_, dbiNOLOCK, buffer, nullptr); break;
  }
  switch (status) {
    case DBIERR_NONE: {
      buffer[recInfoOfs_] = bfCurrent;
      // The engine keeps the physical record number in the last 8 bytes of the native record.
      // Copying it to the bookmark slot lets InternalSetToRecord find this row again from the
      // buffer alone.
      std::memcpy(buffer + recInfoOfs_ + 1, buffer + recordSize_ - 8, 8);
      GetCalcFields(buffer);
      return grOK;
    }
    case DBIERR_BOF: return grBOF;
    case DBIERR_EOF: return grEOF;
    default:
      if (doCheck) Check(status);
      return grError;
  }
}

// ---- Cursor ---------------------------------------------------------------------------------

void TBDEDataSet::OpenCursor(bool infoQuery) {
  // Opened for its field definitions only, the engine cursor is all there is to open.
  if (infoQuery) OpenHandle();
  TDataSet::OpenCursor(infoQuery);
}

// CreateHandle supplies the cursor. A null result becomes an exception here, so the code that
// follows can use handle_ without testing it.
void TBDEDataSet::OpenHandle() {
  handle_ = CreateHandle();
  if (!handle_) DatabaseError("Cannot open the dataset: no cursor", this);
}

// Builds all that depends on the cursor's layout, in order: field slots, field definitions,
// fields, buffer offsets, filters. If a step fails, the cursor is closed, the fields are unbound,
// default fields are destroyed and the error goes on to the caller.
void TBDEDataSet::InternalOpen() {
  OpenHandle();
  try {
    CURProps props;
    Check(DbiGetCursorProps(handle_, &props));
    recordSize_ = props.iRecBufSize;
    cursorReadOnly_ = props.bReadOnly;
    std::vector<FLDDesc> descs(props.iFields);
    if (!descs.empty()) Check(DbiGetFieldDescs(handle_, descs.data()));
    slots_.clear();
    // The slots keep the order of the descriptors, so field number n is slots_[n - 1].
    // GetFieldData uses them to read a value straight from the record without an engine call.
    for (const FLDDesc& d : descs) slots_.push_back(FieldSlot{d.iNullOffset, d.iOffset, d.iLen});
    InternalInitFieldDefs();
    // Fields that exist already are kept and only bound. Otherwise a default set is created, and
    // defaultFields_ records that InternalClose has to destroy it.
    if (GetFields()->GetCount() == 0) {
      CreateFields();
      defaultFields_ = true;
    } else {
      defaultFields_ = false;
    }
    BindFields(true);
    // For a native record of 40 bytes the flag is at 40, the bookmark at 41 to 48 and the
    // calculated fields begin at 49; with 10 bytes of calculated fields the whole buffer takes 59.
    // This comes after BindFields so that calcFieldsSize_ belongs to the fields just bound.
    recInfoOfs_ = recordSize_;
    calcOfs_ = recInfoOfs_ + 9;
    recBufSize_ = calcOfs_ + calcFieldsSize_;
    delete[] filterRec_;
    filterRec_ = new Byte[static_cast<std::size_t>(recBufSize_)]();
    // Filters come last because the callback needs filterRec_, the offsets and the bound fields as
    // soon as the engine tests a row.
    if (GetFiltered()) ActivateFilters();
  } catch (...) {
    DestroyHandle();
    BindFields(false);
    if (defaultFields_) DestroyFields();
    throw;
  }
}

void TBDEDataSet::InternalClose() {
  slots_.clear();
  // The filter has to be dropped while handle_ is still open, because the engine finds it through
  // the cursor; DestroyHandle therefore comes last.
  DeactivateFilters();
  BindFields(false);
  if (defaultFields_) DestroyFields();
  defaultFields_ = false;
  DestroyHandle();
}

// Translates the engine's field descriptors into field definitions, replacing the old ones. It
// asks the cursor again instead of using slots_, so it needs nothing but an open handle. A type
// without a case stays ftUnknown with size 0.
void TBDEDataSet::InternalInitFieldDefs() {
  CURProps props;
  Check(DbiGetCursorProps(handle_, &props));
  std::vector<FLDDesc> descs(props.iFields);
  if (!descs.empty()) Check(DbiGetFieldDescs(handle_, descs.data()));
  GetFieldDefs()->Clear();
  for (const FLDDesc& d : descs) {
    TFieldType t = ftUnknown;
    Integer size = 0;
    switch (d.iFldType) {
      case fldZSTRING: t = ftString; size = d.iUnits1; break;
      case fldINT16: t = ftSmallint; break;
      case fldUINT16: t = ftWord; break;
      // The subtype separates kinds that share one storage type: a 32-bit integer may be an
      // autoincrement field, a float may be money, and a blob may be a memo or a graphic.
      case fldINT32: t = d.iSubType == fldstAUTOINC ? ftAutoInc : ftInteger; break;
      case fldBOOL: t = ftBoolean; break;
      case fldFLOAT: t = d.iSubType == fldstMONEY ? ftCurrency : ftFloat; break;
      // For BCD the size is the second unit count, where strings and byte fields use the first.
      // The first count still reaches the definition as its precision below.
      case fldBCD: t = ftBCD; size = d.iUnits2; break;
      case fldDATE: t = ftDate; break;
      case fldTIME: t = ftTime; break;
      case fldTIMESTAMP: t = ftDateTime; break;
      case fldBYTES: t = ftBytes; size = d.iUnits1; break;
      case fldVARBYTES: t = ftVarBytes; size = d.iUnits1; break;
      case fldBLOB: t = d.iSubType == fldstMEMO ? ftMemo : d.iSubType == fldstGRAPHIC ? ftGraphic : ftBlob; break;
      default: break;
    }
    TFieldDef* def = GetFieldDefs()->AddFieldDef();
    def->SetName(d.szName);
    def->SetDataType(t);
    def->SetSize(size);
    def->SetPrecision(d.iUnits1);
    def->SetRequired(d.bRequired);
    def->SetFieldNo(d.iFldNum);
  }
}

void TBDEDataSet::InternalFirst() { Check(DbiSetToBegin(handle_)); }
void TBDEDataSet::InternalLast() { Check(DbiSetToEnd(handle_)); }

void TBDEDataSet::InternalGotoBookmark(const void* bookmark) {
  Check(DbiSetToBookMark(handle_, static_cast<pBYTE>(const_cast<void*>(bookmark))));
}

void TBDEDataSet::InternalSetToRecord(TRecordBuffer buffer) { InternalGotoBookmark(buffer + recInfoOfs_ + 1); }

void TBDEDataSet::InternalInitRecord(TRecordBuffer buffer) { Check(DbiInitRecord(handle_, buffer)); }

// Releases the blobs opened in this buffer. The value of a blob field in the record is its handle,
// read here into h; zero means no blob is open, so nothing is freed. Calculated fields have no
// field number above 0 and are passed over.
void TBDEDataSet::FreeBlobs(TRecordBuffer buffer) {
  for (Integer i = 0; i < GetFields()->GetCount(); ++i) {
    TField* f = GetFields()->GetField(i);
    if (f->GetFieldNo() > 0 && dynamic_cast<TBlobField*>(f)) {
      LongWord h = 0;
      bool blank;
      DbiGetField(handle_, static_cast<Word>(f->GetFieldNo()), buffer, reinterpret_cast<pBYTE>(&h), &blank);
      if (h) DbiFreeBlob(handle_, buffer, static_cast<Word>(f->GetFieldNo()));
    }
  }
}

// Reads the current row again, so editing starts from what the engine holds now and not from what
// was fetched earlier. The read replaces only the native part, hence the bookmark and flag are set
// again afterwards.
void TBDEDataSet::InternalEdit() {
  Check(DbiGetRecord(handle_, dbiWRITELOCK, GetActiveBuffer(), nullptr));
  TRecordBuffer b = GetActiveBuffer();
  std::memcpy(b + recInfoOfs_ + 1, b + recordSize_ - 8, 8);
  b[recInfoOfs_] = bfCurrent;
}

// The state decides the call: dsEdit rewrites the engine's current record, and any other state
// inserts the active buffer as a new one.
void TBDEDataSet::InternalPost() {
  if (GetState() == dsEdit) Check(DbiModifyRecord(handle_, GetActiveBuffer(), true));
  else Check(DbiInsertRecord(handle_, dbiNOLOCK, GetActiveBuffer()));
}

// Only an edit or insert buffer can hold blobs opened for changes that are being given up, so
// other states free nothing.
void TBDEDataSet::InternalCancel() {
  if (GetState() == dsEdit || GetState() == dsInsert) FreeBlobs(GetActiveBuffer());
}

void TBDEDataSet::InternalDelete() { Check(DbiDeleteRecord(handle_, nullptr)); }

void TBDEDataSet::InternalAddRecord(TRecordBuffer buffer, bool append) {
  if (append) Check(DbiSetToEnd(handle_));
  Check(DbiInsertRecord(handle_, dbiNOLOCK, buffer));
}

void TBDEDataSet::InternalRefresh() { Check(DbiForceReread(handle_)); }

bool TBDEDataSet::CanModify() const { return !cursorReadOnly_; }

// The engine counts the rows inside the range. With a filter active the snapshot cursor runs the
// callback for every one of them, so the call can be as slow as a full scan.
Integer TBDEDataSet::GetRecordCount() const {
  CheckActive();
  LongInt n = 0;
  Check(DbiGetRecordCount(handle_, &n));
  return n;
}

// A closed dataset, or one whose properties cannot be read, counts as sequenced. Otherwise the
// cursor decides; it reports 0 for a paged order that has no usable sequence numbers.
bool TBDEDataSet::IsSequenced() const {
  if (!handle_) return true;
  CURProps props;
  return DbiGetCursorProps(handle_, &props) != DBIERR_NONE || props.iSeqNums > 0;
}

Integer TBDEDataSet::GetRecNo() const {
  CheckActive();
  if (GetState() == dsInsert || IsEmpty()) return -1;
  // The engine cursor may stand on another row than the active record, for instance after buffers
  // were read ahead, so it is moved back before its number is asked for.
  const_cast<TBDEDataSet*>(this)->UpdateCursorPos();
  LongInt seq = -1;
  if (DbiGetSeqNo(handle_, &seq) != DBIERR_NONE) return -1;
  return seq;
}

void TBDEDataSet::SetRecNo(Integer v) {
  CheckBrowseMode();
  DoBeforeScroll();
  // Said before the move, so that the dataset does not rely on the old engine position even when
  // the number is out of range and Check raises.
  CursorPosChanged();
  Check(DbiSetToSeqNo(handle_, v));
  Resync(TResyncMode{rmCenter});
  DoAfterScroll();
}

// Testing a bookmark really moves the engine cursor to it, so CursorPosChanged follows whether or
// not the row was found. A bookmark of any length but 8 is refused before the engine reads its
// bytes.
bool TBDEDataSet::BookmarkValid(const TBookmark& bookmark) const {
  if (!handle_ || bookmark.size() != 8) return false;
  bool ok = DbiSetToBookMark(handle_, reinterpret_cast<pBYTE>(const_cast<char*>(bookmark.data()))) == DBIERR_NONE;
  const_cast<TBDEDataSet*>(this)->CursorPosChanged();
  return ok;
}

Integer TBDEDataSet::CompareBookmarks(const TBookmark& b1, const TBookmark& b2) const {
  // An empty bookmark sorts before every other one, and two empty ones are equal; the engine never
  // sees them.
  if (b1.empty() || b2.empty()) return b1.empty() == b2.empty() ? 0 : (b1.empty() ? -1 : 1);
  CMPBkMkRslt r;
  Check(DbiCompareBookMarks(handle_, reinterpret_cast<pBYTE>(const_cast<char*>(b1.data())),
                            reinterpret_cast<pBYTE>(const_cast<char*>(b2.data())), &r));
  return r == CMPLESS ? -1 : r == CMPGTR ? 1 : 0;
}

// ---- Field data --------------------------------------------------------------------------

TRecordBuffer TBDEDataSet::GetActiveRecBuf() const {
  if (GetState() == dsSetKey) return GetKeyBuffer();
  return TDataSet::GetActiveRecBuf();
}

// Returns false for a null value, and also when there is no record to read. With buffer null it
// only answers whether there is a value. Data fields are read at their slot; fields without a
// field number come from the calculated area.
bool TBDEDataSet::GetFieldData(TField* field, void* buffer) const {
  // Browsing (the common case: every read of a scan) takes the active buffer directly, as
  // TDataSet::GetActiveRecBuf does in that state.
  TRecordBuffer rec;
  if (GetState() == dsBrowse) rec = recordCount_ > 0 ? GetActiveBuffer() : nullptr;
  else rec = GetActiveRecBuf();
  if (!rec) return false;
  Integer no = field->GetFieldNo();
  if (no > 0 && static_cast<std::size_t>(no) <= slots_.size()) {
    // What DbiGetField does, without its checks: the cursor is open and the field number is
    // one of its fields.
    const FieldSlot& s = slots_[static_cast<std::size_t>(no - 1)];
    // A zero byte at the null offset marks the field as blank. The destination is still cleared,
    // so a caller that ignores the result does not read old bytes.
    bool blank = rec[s.nullOffset] == 0;
    if (buffer) {
      auto* dest = static_cast<Byte*>(buffer);
      if (blank) std::memset(dest, 0, s.len);
      else switch (s.len) {
        case 2: std::memcpy(dest, rec + s.offset, 2); break;
        case 4: std::memcpy(dest, rec + s.offset, 4); break;
        case 8: std::memcpy(dest, rec + s.offset, 8); break;
        default: std::memcpy(dest, rec + s.offset, s.len); break;
      }
    }
    return !blank;
  }
  // Reached by a field number that has no slot; the engine then checks the number and reports the
  // error.
  if (field->GetFieldNo() > 0) {
    bool blank = true;
    Check(DbiGetField(handle_, static_cast<Word>(field->GetFieldNo()), rec, static_cast<pBYTE>(buffer), &blank));
    return !blank;
  }
  if (GetState() == dsSetKey) return false;
  // A calculated field is a presence byte followed by its value: offset 0 with a 4-byte value
  // takes calcOfs_ to calcOfs_ + 4, the value starting at calcOfs_ + 1.
  Byte* p = rec + calcOfs_ + field->GetOffset();
  if (!p[0]) return false;
  if (buffer) std::memcpy(buffer, p + 1, static_cast<std::size_t>(field->GetDataSize()));
  return true;
}

// Writes into the buffer GetActiveRecBuf selects; a null buffer pointer stores null. Data fields
// refuse changes during calculation, and read-only ones refuse them unless a search key is being
// entered. Key values also skip Validate, since they describe a search and not a record.
void TBDEDataSet::SetFieldData(TField* field, const void* buffer) {
  TDataSetState st = GetState();
  if (st != dsEdit && st != dsInsert && st != dsSetKey && st != dsCalcFields)
    DatabaseError("Dataset not in edit or insert mode", this);
  TRecordBuffer rec = GetActiveRecBuf();
  if (!rec) DatabaseError("Dataset not in edit or insert mode", this);
  if (field->GetFieldNo() > 0) {
    if (st == dsCalcFields) DatabaseError("Field '" + field->GetDisplayName() + "' cannot be modified", this);
    if (field->GetReadOnly() && st != dsSetKey) DatabaseError("Field '" + field->GetDisplayName() + "' cannot be modified", this);
    if (st != dsSetKey) field->Validate(buffer);
    Check(DbiPutField(handle_, static_cast<Word>(field->GetFieldNo()), rec, static_cast<const Byte*>(buffer)));
  } else {
    if (st == dsSetKey) return;
    Byte* p = rec + calcOfs_ + field->GetOffset();
    p[0] = buffer ? 1 : 0;
    if (buffer) std::memcpy(p + 1, buffer, static_cast<std::size_t>(field->GetDataSize()));
    else std::memset(p + 1, 0, static_cast<std::size_t>(field->GetDataSize()));
  }
  // Values set while calculating raise no field change event; writes in the other states do.
  if (st != dsCalcFields) DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

TStream* TBDEDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  auto* blob = dynamic_cast<TBlobField*>(field);
  if (!blob) DatabaseError("Field '" + field->GetDisplayName() + "' is not a blob field", this);
  return new TBlobStream(blob, mode);
}

// ---- Filters ----------------------------------------------------------------------------

SmallInt TBDEDataSet::FilterCallback(std::uintptr_t clientData, pBYTE recBuf, LongInt) {
  auto* ds = reinterpret_cast<TBDEDataSet*>(clientData);
  try {
    return ds->RecordFilter(recBuf) ? 1 : 0;
  } catch (...) {
    // A failing filter rejects the record rather than letting the error cross the engine.
    return 0;
  }
}

// Makes the tested row look like the current record: it is copied to filterRec_, completed like a
// fetched one, and installed as filterBuffer_ under the dsFilter state. The expression runs first,
// and OnFilterRecord is asked only about rows it accepted. State and buffer are put back on both
// ways out, because this runs in the middle of other cursor calls, including the scan in
// LocateRecord.
bool TBDEDataSet::RecordFilter(pBYTE recBuf) {
  std::memcpy(filterRec_, recBuf, static_cast<std::size_t>(recordSize_));
  filterRec_[recInfoOfs_] = bfCurrent;
  std::memcpy(filterRec_ + recInfoOfs_ + 1, recBuf + recordSize_ - 8, 8);
  if (calcFieldsSize_ > 0) CalculateFields(filterRec_);
  TRecordBuffer savedFilter = filterBuffer_;
  filterBuffer_ = filterRec_;
  TDataSetState saved = SetTempState(dsFilter);
  bool accept = true;
  try {
    if (filterExpr_) accept = filterExpr_->Evaluate(this);
    if (accept && OnFilterRecord) OnFilterRecord(this, accept);
  } catch (...) {
    RestoreState(saved);
    filterBuffer_ = savedFilter;
    throw;
  }
  RestoreState(saved);
  filterBuffer_ = savedFilter;
  return accept;
}

// Replaces whatever filter was active. The text is parsed before anything is given to the engine,
// so a syntax error raises with no filter installed. Without text or an OnFilterRecord handler
// there is nothing to add, and rows go through untested.
void TBDEDataSet::ActivateFilters() {
  DeactivateFilters();
  std::string text = Trim(GetFilter());
  if (!text.empty()) filterExpr_ = std::make_shared<FilterExpr>(text, this, GetFilterOptions());
  if (!filterExpr_ && !OnFilterRecord) return;
  Check(DbiAddFilter(handle_, reinterpret_cast<std::uintptr_t>(this), 1, false, nullptr, &FilterCallback, &filterHandle_));
  Check(DbiActivateFilter(handle_, filterHandle_));
}

void TBDEDataSet::DeactivateFilters() {
  // Without an open cursor there is nothing to drop in the engine, and the handle is just
  // forgotten.
  if (filterHandle_ && handle_) {
    DbiDeactivateFilter(handle_, filterHandle_);
    DbiDropFilter(handle_, filterHandle_);
  }
  filterHandle_ = nullptr;
  filterExpr_.reset();
}

// On an open, filtered dataset the new text takes effect at once. If it cannot be activated, the
// old text is put back and activated again before the error goes on. First follows because the
// current row may not pass the new filter.
void TBDEDataSet::SetFilter(const std::string& v) {
  if (GetActive() && GetFiltered()) {
    CheckBrowseMode();
    std::string old = filterText_;
    filterText_ = v;
    try {
      ActivateFilters();
    } catch (...) {
      filterText_ = old;
      ActivateFilters();
      throw;
    }
    First();
  } else {
    filterText_ = v;
  }
}

void TBDEDataSet::SetFiltered(bool v) {
  if (v == filtered_) return;
  if (GetActive()) {
    CheckBrowseMode();
    // Set before ActivateFilters runs and taken back if that fails, so the property does not claim
    // a filter that is not installed.
    filtered_ = v;
    if (v) {
      try {
        ActivateFilters();
      } catch (...) {
        filtered_ = false;
        DeactivateFilters();
        throw;
      }
    } else {
      DeactivateFilters();
    }
    First();
  } else {
    filtered_ = v;
  }
}

void TBDEDataSet::SetFilterOptions(TFilterOptions v) {
  filterOptions_ = v;
  if (GetActive() && GetFiltered()) {
    CheckBrowseMode();
    // The options are read when the expression is built, so changing them means building it again.
    ActivateFilters();
    First();
  }
}

// ---- Locate ---------------------------------------------------------------------------------

bool TBDEDataSet::LocateRecord(const std::string& keyFields, const Variant& keyValues, TLocateOptions options,
                               bool syncCursor) {
  // Scans from the first row with DbiGetNextRecord, so the range and active filters limit what can
  // be found, and an index does not shorten the search.
  CheckBrowseMode();
  std::vector<TField*> fields;
  std::size_t start = 0;
  // For "A;B" the passes yield A at 0 to 1 and B at 2 to 3, then start is 4, past the size of 3,
  // and the loop ends. Empty parts, as after a trailing semicolon, are skipped.
  while (start <= keyFields.size()) {
    std::size_t end = keyFields.find(';', start);
    if (end == std::string::npos) end = keyFields.size();
    std::string name = Trim(keyFields.substr(start, end - start));
    if (!name.empty()) fields.push_back(FieldByName(name));
    start = end + 1;
  }
  if (fields.empty()) DatabaseError("No key fields given to Locate", this);
  std::vector<Variant> values;
  if (fields.size() == 1 && !keyValues.IsArray()) values.push_back(keyValues);
  else
    for (Integer i = 0; i <= keyValues.ArrayHighBound(); ++i) values.push_back(keyValues[i]);
  if (values.size() != fields.size()) DatabaseError("The number of key values does not match the key fields", this);

  bool caseInsensitive = options.Contains(loCaseInsensitive);
  bool partial = options.Contains(loPartialKey);
  auto matches = [&]() {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      TField* f = fields[i];
      const Variant& key = values[i];
      // Null matches only a Null or Empty key; a null on one side alone is a mismatch.
      if (f->IsNull() || key.IsClear()) {
        if (f->IsNull() != key.IsClear()) return false;
        continue;
      }
      if (f->GetDataType() == ftString || f->GetDataType() == ftMemo) {
        std::string a = f->GetAsString();
        std::string b = key.AsString();
        // A partial key is compared with the beginning of the value: for key "Smi" the value
        // "Smith" is cut to "Smi" and matches. A value shorter than the key is left as it is and
        // fails.
        if (partial && a.size() > b.size()) a.resize(b.size());
        if (caseInsensitive ? !AnsiSameText(a, b) : a != b) return false;
      } else {
        Variant v = f->GetAsVariant();
        try {
          // Other types are compared as numbers, so integer 5 matches 5.0. A value or key that
          // raises EVariantError on conversion counts as no match.
          if (v.AsFloat() != key.AsFloat()) return false;
        } catch (const EVariantError&) {
          return false;
        }
      }
    }
    return true;
  };

  CursorPosChanged();
  TRecordBuffer savedFilter = filterBuffer_;
  // The scan needs a buffer of its own: the engine may call RecordFilter while fetching the next
  // row, and that overwrites filterRec_.
  Byte* probe = new Byte[static_cast<std::size_t>(recBufSize_)]();
  bool found = false;
  try {
    Check(DbiSetToBegin(handle_));
    for (;;) {
      DBIResult r = DbiGetNextRecord(handle_, dbiNOLOCK, probe, nullptr);
      if (r == DBIERR_EOF) break;
      Check(r);
      probe[recInfoOfs_] = bfCurrent;
      std::memcpy(probe + recInfoOfs_ + 1, probe + recordSize_ - 8, 8);
      if (calcFieldsSize_ > 0) CalculateFields(probe);
      filterBuffer_ = probe;
      // In the dsFilter state the fields read filterBuffer_, which is the probe, so matches sees
      // the fetched row and not the active record.
      TDataSetState saved = SetTempState(dsFilter);
      bool m;
      try {
        m = matches();
      } catch (...) {
        RestoreState(saved);
        throw;
      }
      RestoreState(saved);
      if (m) {
        found = true;
        break;
      }
    }
  } catch (...) {
    filterBuffer_ = savedFilter;
    delete[] probe;
    throw;
  }
  if (found && !syncCursor) {
    // Lookup reads the found record's fields from the filter buffer.
    std::memcpy(filterRec_, probe, static_cast<std::size_t>(recBufSize_));
    filterBuffer_ = filterRec_;
  } else {
    filterBuffer_ = savedFilter;
  }
  delete[] probe;
  // After a synchronized hit the engine cursor stays on the found row for the caller. In the other
  // cases it has moved away from the active record, and the dataset has to be told.
  if (!found || !syncCursor) CursorPosChanged();
  return found;
}
