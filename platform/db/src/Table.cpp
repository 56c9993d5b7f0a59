// TTable: a table of a database with its indexes, keys, ranges and master/detail link.
#include <db/DBTables.h>

#include <classes/Published.h>
#include <rtl/Paths.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

#include <sqlite3.h>

#include <cstring>

#include "EngineInternal.h"
#include "Schema.h"

namespace {
// Empty parts are dropped, so stray semicolons do no harm: "Id; Name;" gives "Id" and "Name". The
// loop runs while start equals the size too; the last pass then reads an empty part, and end + 1
// steps past the size to end it.
std::vector<std::string> SplitNames(const std::string& s) {
  std::vector<std::string> r;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find(';', start);
    if (end == std::string::npos) end = s.size();
    std::string part = Trim(s.substr(start, end - start));
    if (!part.empty()) r.push_back(part);
    start = end + 1;
  }
  return r;
}
}  // namespace

// The link to the master dataset: its records choose the detail's range.
class TTable::MasterLink : public TDataLink {
public:
  explicit MasterLink(TTable* table) : table_(table) {}
  // Pointers to the master's own field objects, in the order of fieldNames. They are looked up
  // again on each activation, layout change and MasterChanged, and the list is empty while the
  // link is inactive.
  std::vector<TField*> fields;
  std::string fieldNames;

  void UpdateFields() {
    fields.clear();
    TDataSet* ds = GetDataSet();
    if (!ds || !GetActive()) return;
    for (auto& n : SplitNames(fieldNames)) fields.push_back(ds->FieldByName(n));
  }

protected:
  // The fields are refreshed even when the detail is closed; only an open detail has a range to
  // set or drop.
  void ActiveChanged() override {
    UpdateFields();
    if (!table_->GetActive()) return;
    if (GetActive()) table_->MasterChanged();
    else table_->MasterDisabled();
  }
  void CheckBrowseMode() override {
    if (table_->GetActive()) table_->CheckBrowseMode();
  }
  void LayoutChanged() override { UpdateFields(); }
  // A null field passes the filter and counts as a change of the whole record. A change to a named
  // field matters only if it is one of the linked fields.
  void RecordChanged(TField* field) override {
    if (!table_->GetActive() || !GetActive()) return;
    if (field && std::find(fields.begin(), fields.end(), field) == fields.end()) return;
    // While the master is in dsSetKey its fields hold search values being entered, not a record,
    // so the detail must not follow them.
    if (GetDataSource()->GetState() == dsSetKey) return;
    table_->MasterChanged();
  }

private:
  TTable* table_;
};

IMPLEMENT_CLASS(TTable) {
  Published<&TTable::GetExclusive, &TTable::SetExclusive>("Exclusive", false);
  Published<&TTable::GetIndexFieldNames, &TTable::SetIndexFieldNames>("IndexFieldNames");
  Published<&TTable::GetIndexName, &TTable::SetIndexName>("IndexName");
  Published<&TTable::GetMasterFields, &TTable::SetMasterFields>("MasterFields");
  Published<&TTable::GetMasterSource, &TTable::SetMasterSource>("MasterSource");
  Published<&TTable::GetReadOnly, &TTable::SetReadOnly>("ReadOnly", false);
  Published<&TTable::GetTableName, &TTable::SetTableName>("TableName");
  Published<&TTable::GetTableType, &TTable::SetTableType>("TableType", ttDefault);
}

TTable::TTable(TComponent* owner) : TDBDataSet(owner) {
  indexDefs_ = new TIndexDefs(this);
  masterLink_ = new MasterLink(this);
}

// The table is closed while the link and the index definitions still exist, as closing may reach
// them. Exceptions are swallowed because one leaving a destructor would end the program.
TTable::~TTable() {
  Destroying();
  try {
    if (GetActive()) Close();
  } catch (...) {
  }
  delete masterLink_;
  delete indexDefs_;
}

// Drops the pointer to a master source that is being destroyed. SetMasterSource asks for this
// notice through FreeNotification.
void TTable::Notification(TComponent* component, TOperation operation) {
  TDBDataSet::Notification(component, operation);
  if (operation == opRemove && masterLink_ && component == masterLink_->GetDataSource()) masterLink_->SetDataSource(nullptr);
}

// The type adds an extension only to a name without one: with ttKestrow "orders" becomes
// "orders.DBF", while "orders.dat" stays as it is. Engine calls take this name; tableName_ keeps
// what the user set.
std::string TTable::EngineTableName() const {
  std::string name = tableName_;
  if (tableType_ == ttPalvrin && ExtractFileExt(name).empty()) name += ".DB";
  if (tableType_ == ttKestrow && ExtractFileExt(name).empty()) name += ".DBF";
  return name;
}

void TTable::SetTableName(const std::string& v) {
  CheckInactive();
  tableName_ = v;
  // The definitions described the former table, so they are marked as out of date.
  indexDefs_->SetUpdated(false);
}
void TTable::SetTableType(TTableType v) {
  CheckInactive();
  tableType_ = v;
}
void TTable::SetExclusive(bool v) {
  CheckInactive();
  exclusive_ = v;
}
void TTable::SetReadOnly(bool v) {
  CheckInactive();
  readOnly_ = v;
}
bool TTable::CanModify() const { return !readOnly_ && TBDEDataSet::CanModify(); }

hDBICur TTable::CreateHandle() {
  if (tableName_.empty()) DatabaseError("Missing TableName property", this);
  hDBICur cur = nullptr;
  // One engine argument carries either a field list or an index name. The setters clear each
  // other's value, so at most one of the two is set; with neither, an empty string is passed.
  std::string index = !indexFieldNames_.empty() ? indexFieldNames_ : indexName_;
  Check(DbiOpenTable(GetDBHandle(), EngineTableName().c_str(), nullptr, index.c_str(),
                     readOnly_ ? dbiREADONLY : dbiREADWRITE, exclusive_ ? dbiOPENEXCL : dbiOPENSHARED, &cur));
  return cur;
}

// The order matters: the base opens the cursor, the key buffers need the record size, and the
// range needs both the buffers and the cursor.
void TTable::InternalOpen() {
  TBDEDataSet::InternalOpen();
  AllocKeyBuffers();
  UpdateIndexDefs();
  if (masterLink_->GetDataSource() && masterLink_->GetActive()) {
    masterLink_->UpdateFields();
    // The range follows the master from the first record on.
    std::vector<Variant> values;
    for (TField* f : masterLink_->fields) values.push_back(f->GetAsVariant());
    if (!values.empty()) {
      SetKeyBuffer(kiRangeStart, true);
      for (std::size_t i = 0; i < values.size() && static_cast<Integer>(i) < GetIndexFieldCount(); ++i)
        GetIndexFields(static_cast<Integer>(i))->SetAsVariant(values[i]);
      keyBuffer_->fieldCount = static_cast<Integer>(values.size());
      PostKeyBuffer(true);
      // Start and end hold the same key, so the range covers just the records that match the
      // master's values.
      keys_[kiRangeEnd] = keys_[kiRangeStart];
      SetCursorRange();
    }
  }
}

// keyBuffer_ points into keys_, whose buffers are emptied here, so it is reset to null and
// GetKeyBuffer returns null until a key is edited again.
void TTable::InternalClose() {
  TBDEDataSet::InternalClose();
  for (auto& k : keys_) k = KeyBuffer();
  keyBuffer_ = nullptr;
}

// Gives each key a zeroed image of a whole record, so recordSize_ must be known before this runs.
// Key values are stored at the same places as in a record.
void TTable::AllocKeyBuffers() {
  for (auto& k : keys_) {
    k = KeyBuffer();
    k.rec.assign(static_cast<std::size_t>(recordSize_), 0);
  }
}

// Returns the bytes of the key being edited, or null if none was chosen since opening. The
// const_cast lets callers write into the key; the pointer is good only until the buffers are
// reallocated.
TRecordBuffer TTable::GetKeyBuffer() const { return keyBuffer_ ? const_cast<Byte*>(keyBuffer_->rec.data()) : nullptr; }

// Rebuilds the definitions from the open cursor. Without a cursor the list is left empty and is
// not marked as updated.
void TTable::UpdateIndexDefs() {
  indexDefs_->Clear();
  if (!handle_) return;
  CURProps props;
  Check(DbiGetCursorProps(handle_, &props));
  std::vector<IDXDesc> descs(props.iIndexes);
  if (!descs.empty()) Check(DbiGetIndexDescs(handle_, descs.data()));
  for (auto& d : descs) {
    TIndexOptions o;
    if (d.bPrimary) o.Include(ixPrimary);
    if (d.bUnique) o.Include(ixUnique);
    if (d.bCaseInsensitive) o.Include(ixCaseInsensitive);
    if (d.bDescending) o.Include(ixDescending);
    auto* def = static_cast<TIndexDef*>(static_cast<TCollection*>(indexDefs_)->Add());
    def->SetName(d.szName);
    def->SetFields(d.szKeyExp);
    def->SetOptions(o);
  }
  indexDefs_->SetUpdated(true);
}

// Indexes without a name are left out in both branches. An open table answers from indexDefs_, a
// closed one opens the database for the time of the call.
void TTable::GetIndexNames(TStrings* list) {
  list->Clear();
  if (!GetActive()) {
    // The names come from the engine even while the table is closed.
    TDatabase* d = GetDBSession()->OpenDatabase(GetDatabaseName());
    try {
      hDBICur cur = nullptr;
      Check(DbiOpenIndexList(d->GetHandle(), EngineTableName().c_str(), nullptr, &cur));
      IDXDesc desc;
      while (DbiGetNextRecord(cur, dbiNOLOCK, reinterpret_cast<pBYTE>(&desc), nullptr) == DBIERR_NONE)
        if (desc.szName[0]) list->Add(desc.szName);
      DbiCloseCursor(&cur);
    } catch (...) {
      GetDBSession()->CloseDatabase(d);
      throw;
    }
    GetDBSession()->CloseDatabase(d);
    return;
  }
  for (Integer i = 0; i < indexDefs_->GetCount(); ++i)
    if (!indexDefs_->GetItems(i)->GetName().empty()) list->Add(indexDefs_->GetItems(i)->GetName());
}

// Returns 0 when the table is closed or the engine gives no index description. SetKeyFields and
// MasterChanged take 0 to mean that there is no index to work with.
Integer TTable::GetIndexFieldCount() const {
  if (!handle_) return 0;
  IDXDesc d;
  if (DbiGetIndexDesc(handle_, 0, &d) != DBIERR_NONE) return 0;
  return d.iFldsInKey;
}

// Maps a position in the index to a field of the table: if the key is made of fields 3 and 1,
// index 0 returns field number 3. The descriptor is read first, as the bounds check uses its field
// count.
TField* TTable::GetIndexFields(Integer index) const {
  IDXDesc d;
  if (!handle_ || DbiGetIndexDesc(handle_, 0, &d) != DBIERR_NONE || index < 0 || index >= d.iFldsInKey)
    DatabaseError("Index field number out of range", const_cast<TTable*>(this));
  TField* f = FieldByNumber(d.aiKeyFld[index]);
  if (!f) DatabaseError("Index field has no field component", const_cast<TTable*>(this));
  return f;
}

// Changes the index of an open cursor. The range goes first because its keys are laid out for the
// old index, and UpdateCursorPos puts the engine's cursor on the current record before the switch.
// The handle is passed by address, so the engine may replace it.
void TTable::SwitchToIndex(const std::string& indexName) {
  ResetCursorRange();
  UpdateCursorPos();
  Check(DbiSwitchToIndex(&handle_, indexName.c_str(), nullptr, 0, true));
  // The range start and end stay (ApplyRange after switching back restores the range).
  for (int i : {kiLookup, kiCurRangeStart, kiCurRangeEnd}) {
    keys_[i] = KeyBuffer();
    keys_[i].rec.assign(static_cast<std::size_t>(recordSize_), 0);
  }
  // A linked detail needs its range built anew on the fields of the new index; otherwise the
  // records are just read again.
  if (masterLink_->GetActive() && masterLink_->GetDataSource()) MasterChanged();
  else Resync(TResyncMode());
}

// The switch comes before the assignment, so if the engine refuses the index, the property keeps
// its old value. An index name and a field list exclude each other, hence the clear.
void TTable::SetIndexName(const std::string& v) {
  if (GetActive()) {
    CheckBrowseMode();
    SwitchToIndex(v);
  }
  indexName_ = v;
  indexFieldNames_.clear();
}

// Works like SetIndexName, but hands the engine a list of fields in place of a name, as
// CreateHandle does.
void TTable::SetIndexFieldNames(const std::string& v) {
  if (GetActive()) {
    CheckBrowseMode();
    SwitchToIndex(v);
  }
  indexFieldNames_ = v;
  indexName_.clear();
}

void TTable::AddIndex(const std::string& name, const std::string& fields, TIndexOptions options) {
  TDatabase* d = GetDBSession()->OpenDatabase(GetDatabaseName());
  db::detail::IndexSpec ix;
  ix.name = name;
  ix.fields = fields;
  ix.unique = options.Contains(ixUnique);
  ix.descending = options.Contains(ixDescending);
  ix.primary = options.Contains(ixPrimary);
  DBIResult r = db::detail::AddIndex(d->GetHandle(), EngineTableName(), ix);
  GetDBSession()->CloseDatabase(d);
  // The result is checked only after the database is given back, since Check raises on an error.
  // DeleteIndex, CreateTable, DeleteTable and EmptyTable keep the same order.
  Check(r);
  indexDefs_->SetUpdated(false);
}

void TTable::DeleteIndex(const std::string& name) {
  TDatabase* d = GetDBSession()->OpenDatabase(GetDatabaseName());
  DBIResult r = db::detail::DeleteIndex(d->GetHandle(), EngineTableName(), name);
  GetDBSession()->CloseDatabase(d);
  Check(r);
  indexDefs_->SetUpdated(false);
}

// ---- Keys ----------------------------------------------------------------------------------

void TTable::SetKeyBuffer(TKeyIndex index, bool clear) {
  CheckBrowseMode();
  keyBuffer_ = &keys_[index];
  // This copy must be taken before the clearing below, as PostKeyBuffer(false) restores the key
  // from it. There is one such copy, so one key can be edited at a time.
  keys_[kiSave] = *keyBuffer_;
  if (clear) {
    std::fill(keyBuffer_->rec.begin(), keyBuffer_->rec.end(), 0);
    keyBuffer_->modified = false;
    keyBuffer_->exclusive = false;
    keyBuffer_->fieldCount = 0;
  }
  SetState(dsSetKey);
  // The dataset's modified flag stands in for the key's while it is edited; PostKeyBuffer copies
  // it back.
  SetModified(keyBuffer_->modified);
  DataEvent(deDataSetChange, 0);
}

// Ends the editing of a key, keeping it or putting back the saved copy. The modified flag stored
// here decides later whether a range bound counts: SetCursorRange passes null for an unmodified
// one.
void TTable::PostKeyBuffer(bool commit) {
  DataEvent(deCheckBrowseMode, 0);
  if (commit) keyBuffer_->modified = GetModified();
  else *keyBuffer_ = keys_[kiSave];
  SetState(dsBrowse);
  DataEvent(deDataSetChange, 0);
}

// In dsSetKey this only stores the key, and no record is written. UpdateRecord comes first so that
// values still held in controls get into the key.
void TTable::Post() {
  if (GetState() == dsSetKey) {
    UpdateRecord();
    PostKeyBuffer(true);
    return;
  }
  TDBDataSet::Post();
}

void TTable::Cancel() {
  if (GetState() == dsSetKey) {
    PostKeyBuffer(false);
    return;
  }
  TDBDataSet::Cancel();
}

void TTable::DataEvent(TDataEvent event, std::intptr_t info) {
  TDBDataSet::DataEvent(event, info);
}

// Fills the linked fields of a new detail record from the master, so that it falls within the
// current range. Pairs are made by position up to the shorter list: three master fields and a
// two-field index fill two. Read-only fields are skipped.
void TTable::DoOnNewRecord() {
  if (masterLink_->GetActive() && !masterLink_->fields.empty()) {
    Integer n = std::min<Integer>(static_cast<Integer>(masterLink_->fields.size()), GetIndexFieldCount());
    for (Integer i = 0; i < n; ++i) {
      TField* f = GetIndexFields(i);
      if (!f->GetReadOnly()) f->SetAsVariant(masterLink_->fields[static_cast<std::size_t>(i)]->GetAsVariant());
    }
  }
  TDBDataSet::DoOnNewRecord();
}

// SetKey starts from an empty lookup key, EditKey from the values of the last one.
void TTable::SetKey() { SetKeyBuffer(kiLookup, true); }
void TTable::EditKey() { SetKeyBuffer(kiLookup, false); }

// This and the next three accessors work on the key being edited, whichever it is, and raise
// outside dsSetKey.
bool TTable::GetKeyExclusive() const {
  if (GetState() != dsSetKey || !keyBuffer_) DatabaseError("Dataset not in edit or insert mode", const_cast<TTable*>(this));
  return keyBuffer_->exclusive;
}
void TTable::SetKeyExclusive(bool v) {
  if (GetState() != dsSetKey || !keyBuffer_) DatabaseError("Dataset not in edit or insert mode", this);
  keyBuffer_->exclusive = v;
}
Integer TTable::GetKeyFieldCount() const {
  if (GetState() != dsSetKey || !keyBuffer_) DatabaseError("Dataset not in edit or insert mode", const_cast<TTable*>(this));
  return keyBuffer_->fieldCount;
}
void TTable::SetKeyFieldCount(Integer v) {
  if (GetState() != dsSetKey || !keyBuffer_) DatabaseError("Dataset not in edit or insert mode", this);
  keyBuffer_->fieldCount = v;
}

// Looks for a record with the lookup key. Not finding one is an ordinary answer: it returns false
// without a resync or the after-scroll event. Other engine errors raise.
bool TTable::GotoKey() {
  CheckBrowseMode();
  DoBeforeScroll();
  CursorPosChanged();
  KeyBuffer& k = keys_[kiLookup];
  DBIResult r = DbiGetRecordForKey(handle_, false, static_cast<Word>(k.fieldCount), 0, k.rec.data(), nullptr);
  if (r == DBIERR_RECNOTFOUND) return false;
  Check(r);
  Resync(TResyncMode{rmExact, rmCenter});
  DoAfterScroll();
  return true;
}

void TTable::GotoNearest() {
  CheckBrowseMode();
  DoBeforeScroll();
  CursorPosChanged();
  KeyBuffer& k = keys_[kiLookup];
  // With keys 10, 20 and 30 and a lookup of 20, the inclusive search goes to 20 and the exclusive
  // one to 30.
  Check(DbiSetToKey(handle_, k.exclusive ? keySEARCHGT : keySEARCHGEQ, false, static_cast<Word>(k.fieldCount), 0,
                    k.rec.data()));
  Resync(TResyncMode{rmCenter});
  DoAfterScroll();
}

// Fills a key from values in index order. Fewer values than index fields make a partial key, with
// fieldCount telling how many count. Both checks stand before SetKeyBuffer, so a refusal leaves
// the state and the key untouched.
void TTable::SetKeyFields(TKeyIndex index, const std::vector<Variant>& values) {
  Integer n = GetIndexFieldCount();
  if (n == 0) DatabaseError("Table is not indexed", this);
  if (static_cast<Integer>(values.size()) > n) DatabaseError("Too many key values", this);
  SetKeyBuffer(index, true);
  try {
    for (std::size_t i = 0; i < values.size(); ++i) GetIndexFields(static_cast<Integer>(i))->SetAsVariant(values[i]);
    keyBuffer_->fieldCount = static_cast<Integer>(values.size());
    keyBuffer_->modified = GetModified();
  } catch (...) {
    // If a value can't be assigned, the old key returns and the dataset leaves dsSetKey before the
    // exception goes on.
    PostKeyBuffer(false);
    throw;
  }
  PostKeyBuffer(true);
}

bool TTable::FindKey(const std::vector<Variant>& keyValues) {
  CheckBrowseMode();
  SetKeyFields(kiLookup, keyValues);
  return GotoKey();
}

void TTable::FindNearest(const std::vector<Variant>& keyValues) {
  CheckBrowseMode();
  SetKeyFields(kiLookup, keyValues);
  GotoNearest();
}

// ---- Ranges --------------------------------------------------------------------------------

void TTable::SetRangeStart() { SetKeyBuffer(kiRangeStart, true); }
void TTable::SetRangeEnd() { SetKeyBuffer(kiRangeEnd, true); }
void TTable::EditRangeStart() { SetKeyBuffer(kiRangeStart, false); }
void TTable::EditRangeEnd() { SetKeyBuffer(kiRangeEnd, false); }

// Sends the requested range to the engine unless it equals the applied one. It returns true only
// if the range changed, which callers use to decide on moving to the first record.
bool TTable::SetCursorRange() {
  KeyBuffer& s = keys_[kiRangeStart];
  KeyBuffer& e = keys_[kiRangeEnd];
  KeyBuffer& cs = keys_[kiCurRangeStart];
  KeyBuffer& ce = keys_[kiCurRangeEnd];
  auto same = [](const KeyBuffer& a, const KeyBuffer& b) {
    return a.modified == b.modified && a.exclusive == b.exclusive && a.fieldCount == b.fieldCount && a.rec == b.rec;
  };
  if (same(s, cs) && same(e, ce)) return false;
  Word all = static_cast<Word>(GetIndexFieldCount());
  // A field count of 0 stands for all fields of the index, and an unmodified bound is passed as
  // null, leaving that side open. The engine takes "inclusive" flags, so exclusive is negated.
  Check(DbiSetRange(handle_, false, static_cast<Word>(s.fieldCount ? s.fieldCount : all), 0, s.modified ? s.rec.data() : nullptr,
                    !s.exclusive, static_cast<Word>(e.fieldCount ? e.fieldCount : all), 0, e.modified ? e.rec.data() : nullptr,
                    !e.exclusive));
  // The copies are updated only after the engine has accepted the range, so they keep describing
  // what is in force if Check raises.
  cs = s;
  ce = e;
  return true;
}

// Lifts the applied range but keeps the requested one in kiRangeStart and kiRangeEnd. Returns
// false when neither applied bound was modified, as there is nothing to lift.
bool TTable::ResetCursorRange() {
  KeyBuffer& cs = keys_[kiCurRangeStart];
  KeyBuffer& ce = keys_[kiCurRangeEnd];
  if (!cs.modified && !ce.modified) return false;
  Check(DbiResetRange(handle_));
  std::fill(cs.rec.begin(), cs.rec.end(), 0);
  std::fill(ce.rec.begin(), ce.rec.end(), 0);
  cs.modified = ce.modified = false;
  cs.fieldCount = ce.fieldCount = 0;
  cs.exclusive = ce.exclusive = false;
  return true;
}

Integer TTable::GetRangeStartFieldCount() const {
  const KeyBuffer& s = keys_[kiRangeStart];
  return s.modified ? s.fieldCount : 0;
}

// An unchanged range leaves the cursor where it is; a new one moves it to the first record in
// range.
void TTable::ApplyRange() {
  CheckBrowseMode();
  if (SetCursorRange()) First();
}

// Unlike ResetCursorRange, this forgets the requested bounds too, so a later ApplyRange can't
// bring them back. UpdateCursorPos lets the resync start from the current record.
void TTable::CancelRange() {
  CheckBrowseMode();
  UpdateCursorPos();
  for (TKeyIndex i : {kiRangeStart, kiRangeEnd}) {
    std::fill(keys_[i].rec.begin(), keys_[i].rec.end(), 0);
    keys_[i].modified = keys_[i].exclusive = false;
    keys_[i].fieldCount = 0;
  }
  if (ResetCursorRange()) Resync(TResyncMode());
}

// The bounds may differ in length. An empty list leaves its bound unmodified and so open: with
// start {10} and end {}, the range runs from 10 to the end of the index.
void TTable::SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues) {
  CheckBrowseMode();
  SetKeyFields(kiRangeStart, startValues);
  SetKeyFields(kiRangeEnd, endValues);
  ApplyRange();
}

// ---- Master and detail ------------------------------------------------------------------

TDataSource* TTable::GetMasterSource() const { return masterLink_->GetDataSource(); }

void TTable::SetMasterSource(TDataSource* v) {
  // A table fed by its own records would have to set its range anew with each move of its own
  // cursor.
  if (v && v->GetDataSet() == this) DatabaseError("Circular datalinks are not allowed", this);
  masterLink_->SetDataSource(v);
  if (v) FreeNotification(v);
}

void TTable::SetMasterFields(const std::string& v) {
  masterLink_->fieldNames = v;
  masterLink_->UpdateFields();
  if (GetActive() && masterLink_->GetActive()) MasterChanged();
}

// Rebuilds the range from the master's current values, matched by position with the index fields.
// Without linked fields the range stays as it is. With CustNo 7 in the master, the range becomes 7
// to 7, both ends included.
void TTable::MasterChanged() {
  CheckBrowseMode();
  masterLink_->UpdateFields();
  if (masterLink_->fields.empty()) return;
  Integer n = std::min<Integer>(static_cast<Integer>(masterLink_->fields.size()), GetIndexFieldCount());
  if (n == 0) DatabaseError("Table is not indexed on the master fields", this);
  SetKeyBuffer(kiRangeStart, true);
  try {
    for (Integer i = 0; i < n; ++i) GetIndexFields(i)->SetAsVariant(masterLink_->fields[static_cast<std::size_t>(i)]->GetAsVariant());
    keyBuffer_->fieldCount = n;
    keyBuffer_->modified = true;
  } catch (...) {
    PostKeyBuffer(false);
    throw;
  }
  // PostKeyBuffer overwrites the key's modified flag with the dataset's, so this must be set as
  // well. An unmodified key would be passed as an open bound, and the detail would show records of
  // other masters.
  SetModified(true);
  PostKeyBuffer(true);
  keys_[kiRangeEnd] = keys_[kiRangeStart];
  if (SetCursorRange()) First();
}

// Without an active master the detail shows all its records again.
void TTable::MasterDisabled() { CancelRange(); }

// ---- Tables --------------------------------------------------------------------------------

bool TTable::Exists() {
  if (GetActive()) return true;
  TDatabase* d = GetDBSession()->OpenDatabase(GetDatabaseName());
  hDBICur cur = nullptr;
  bool ok = DbiOpenTable(d->GetHandle(), EngineTableName().c_str(), nullptr, nullptr, dbiREADONLY, dbiOPENSHARED, &cur) ==
            DBIERR_NONE;
  if (cur) DbiCloseCursor(&cur);
  GetDBSession()->CloseDatabase(d);
  return ok;
}

void TTable::CreateTable() {
  CheckInactive();
  std::vector<db::detail::FieldSpec> fields;
  for (Integer i = 0; i < GetFieldDefs()->GetCount(); ++i) {
    TFieldDef* f = GetFieldDefs()->GetItems(i);
    db::detail::FieldSpec s{f->GetName(), fldUNKNOWN, fldstNONE, f->GetSize(), f->GetPrecision(), f->GetRequired()};
    switch (f->GetDataType()) {
      // A string field without a size gets 20.
      case ftString: s.type = fldZSTRING; if (s.size <= 0) s.size = 20; break;
      case ftSmallint: s.type = fldINT16; break;
      case ftInteger: s.type = fldINT32; break;
      case ftWord: s.type = fldUINT16; break;
      case ftBoolean: s.type = fldBOOL; break;
      case ftFloat: s.type = fldFLOAT; break;
      case ftCurrency: s.type = fldFLOAT; s.subType = fldstMONEY; break;
      // Size and precision change places here: the definition's size goes to the engine as
      // precision, and its precision as size, 18 if not given. A size of 4 with precision 0
      // becomes size 18 and precision 4.
      case ftBCD: s.type = fldBCD; s.precision = f->GetSize(); s.size = f->GetPrecision() > 0 ? f->GetPrecision() : 18; break;
      case ftDate: s.type = fldDATE; break;
      case ftTime: s.type = fldTIME; break;
      case ftDateTime: s.type = fldTIMESTAMP; break;
      case ftBytes: s.type = fldBYTES; break;
      case ftVarBytes: s.type = fldVARBYTES; break;
      case ftAutoInc: s.type = fldINT32; s.subType = fldstAUTOINC; break;
      case ftBlob: case ftTypedBinary: case ftPalvrinOle: case ftKestrowOle: s.type = fldBLOB; s.subType = fldstBINARY; break;
      case ftMemo: case ftFmtMemo: s.type = fldBLOB; s.subType = fldstMEMO; break;
      case ftGraphic: s.type = fldBLOB; s.subType = fldstGRAPHIC; break;
      // Raised before the database is opened, so an unknown type leaves an existing table alone.
      default: DatabaseError("Field '" + f->GetName() + "' is of an unknown type", this);
    }
    fields.push_back(s);
  }
  std::vector<db::detail::IndexSpec> indexes;
  for (Integer i = 0; i < indexDefs_->GetCount(); ++i) {
    TIndexDef* d = indexDefs_->GetItems(i);
    db::detail::IndexSpec ix;
    ix.name = d->GetName();
    ix.fields = d->GetFields();
    ix.primary = d->GetOptions().Contains(ixPrimary);
    ix.unique = d->GetOptions().Contains(ixUnique);
    ix.descending = d->GetOptions().Contains(ixDescending);
    indexes.push_back(ix);
  }
  TDatabase* d = GetDBSession()->OpenDatabase(GetDatabaseName());
  sqlite3* db = db::detail::SqliteOf(d->GetHandle());
  // Creating a table replaces one of that name, in one transaction: on failure the old
  // table is still there.
  DBIResult r = DBIERR_NONE;
  // A savepoint, unlike BEGIN, also works inside a transaction that is already open.
  if (sqlite3_exec(db, "SAVEPOINT dbi_replace", nullptr, nullptr, nullptr) != SQLITE_OK) {
    r = db::detail::FailSqlite(db, sqlite3_errcode(db), DBIERR_WRITEERR);
  } else {
    hDBICur probe = nullptr;
    if (DbiOpenTable(d->GetHandle(), EngineTableName().c_str(), nullptr, nullptr, dbiREADONLY, dbiOPENSHARED, &probe) ==
        DBIERR_NONE) {
      DbiCloseCursor(&probe);
      r = db::detail::DeleteTable(d->GetHandle(), EngineTableName());
    }
    if (!r) r = db::detail::CreateTable(d->GetHandle(), EngineTableName(), fields, indexes);
    if (r) {
      // ROLLBACK TO undoes the changes but leaves the savepoint open in SQLite, so RELEASE must
      // follow to end it.
      sqlite3_exec(db, "ROLLBACK TO dbi_replace", nullptr, nullptr, nullptr);
      sqlite3_exec(db, "RELEASE dbi_replace", nullptr, nullptr, nullptr);
    } else {
      sqlite3_exec(db, "RELEASE dbi_replace", nullptr, nullptr, nullptr);
    }
  }
  GetDBSession()->CloseDatabase(d);
  Check(r);
}

void TTable::DeleteTable() {
  CheckInactive();
  TDatabase* d = GetDBSession()->OpenDatabase(GetDatabaseName());
  DBIResult r = db::detail::DeleteTable(d->GetHandle(), EngineTableName());
  GetDBSession()->CloseDatabase(d);
  Check(r);
}

void TTable::EmptyTable() {
  if (GetActive()) {
    CheckBrowseMode();
    Check(db::detail::EmptyTable(GetDBHandle(), EngineTableName()));
    // The cursor still holds records that are gone, so it has to read again before First.
    Check(DbiForceReread(handle_));
    First();
    return;
  }
  TDatabase* d = GetDBSession()->OpenDatabase(GetDatabaseName());
  DBIResult r = db::detail::EmptyTable(d->GetHandle(), EngineTableName());
  GetDBSession()->CloseDatabase(d);
  Check(r);
}

// Moves this table to the record on which the other one stands. Both must name the same database
// and table, compared without regard to case. The other's UpdateCursorPos is needed because the
// engine copies the position of its cursor, which may differ from its current record.
void TTable::GotoCurrent(TTable* table) {
  CheckBrowseMode();
  table->CheckBrowseMode();
  if (!AnsiSameText(GetDatabaseName(), table->GetDatabaseName()) || !AnsiSameText(tableName_, table->GetTableName()))
    DatabaseError("Table does not refer to the same table", this);
  table->UpdateCursorPos();
  DoBeforeScroll();
  Check(DbiSetToCursor(handle_, table->GetHandle()));
  Resync(TResyncMode{rmExact, rmCenter});
  DoAfterScroll();
}
