// Engine errors, sessions, databases and the datasets that belong to a database.
#include <db/DBTables.h>

#include <classes/Published.h>
#include <rtl/Files.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "EngineConfig.h"
#include "EngineInternal.h"
#include "Schema.h"

// ---- Engine errors --------------------------------------------------------------------------

TDBError::~TDBError() = default;

namespace {
// Turns engine result codes into exceptions and manages the lifetime of sessions, databases and
// the datasets open on them. A dataset asks its session for a database by name; the session finds
// or creates it, opens it and counts the user, and closing the dataset gives that count back. The
// global Sessions list must exist before the global Session is taken from it. TDatabase holds the
// engine handle and the transaction state, and TBlobStream reads and edits a blob through the Dbi
// blob calls on the dataset's active record buffer.
std::string EngineMessage(DBIResult code) {
  std::string m = DbiLastErrorMessage();
  if (m.empty()) m = db::detail::ErrorText(code);
  if (m.empty()) m = "Engine error " + IntToHex(static_cast<int>(code), 4);
  return m;
}
}  // namespace

// The base class is built first, so GetMessage already returns the finished text here. The list
// receives one entry, with the code, the native error and that text.
EDBEngineError::EDBEngineError(DBIResult errorCode) : EDatabaseError(EngineMessage(errorCode)) {
  errors_.push_back(std::make_shared<TDBError>(errorCode, DbiLastNativeError(), GetMessage()));
}
EDBEngineError::EDBEngineError(const EDBEngineError& o) = default;
EDBEngineError::~EDBEngineError() = default;

// Call this directly after the engine call: the exception takes its text and native error from the
// engine's last-error state, which a later call may change.
void Check(DBIResult status) {
  if (status != DBIERR_NONE) DbiError(status);
}

void DbiError(DBIResult errorCode) { throw EDBEngineError(errorCode); }

// Copies without converting. A len of 0 or less means a terminated string, copied with its
// terminator: "abc" takes 4 bytes. memmove allows the two buffers to overlap.
void NativeToAnsiBuf(void*, const char* source, char* dest, LongInt len) {
  if (!source || !dest) return;
  std::size_t n = len > 0 ? static_cast<std::size_t>(len) : std::strlen(source) + 1;
  if (source != dest) std::memmove(dest, source, n);
}

void AnsiToNativeBuf(void* locale, const char* source, char* dest, LongInt len) {
  NativeToAnsiBuf(locale, source, dest, len);
}

// ---- Sessions -------------------------------------------------------------------------------

TSessionList* Sessions = new TSessionList;
// Initialized after Sessions, as globals in one source file are set up in the order they are
// written; this line needs the list to be complete.
TSession* Session = Sessions->GetCurrentSession();

TSessionList::TSessionList() {
  // Made while the global list is being set up, so the default session is added here.
  auto* s = new TSession(nullptr);
  // Sets the field directly, since SetSessionName would look for duplicates through the global
  // list, which is still null here.
  s->sessionName_ = "Default";
  sessions_.push_back(s);
  current_ = s;
}

TSessionList::~TSessionList() = default;

// An empty name stands for "Default", and names are compared without regard to case. Returns
// nullptr when there is no match.
TSession* TSessionList::FindSession(const std::string& name) const {
  std::string n = name.empty() ? "Default" : name;
  for (TSession* s : sessions_)
    if (AnsiSameText(s->GetSessionName(), n)) return s;
  return nullptr;
}

// Finds or creates the session and makes it the list's current one. The TSession constructor
// enters a new session in the list, so it is not added here.
TSession* TSessionList::OpenSession(const std::string& name) {
  TSession* s = FindSession(name);
  if (!s) {
    s = new TSession(nullptr);
    s->SetSessionName(name);
  }
  current_ = s;
  return s;
}

void TSessionList::GetSessionNames(TStrings* list) const {
  list->Clear();
  for (TSession* s : sessions_) list->Add(s->GetSessionName());
}

IMPLEMENT_CLASS(TSession) {
  Published<&TSession::GetKeepConnections, &TSession::SetKeepConnections>("KeepConnections", true);
  Published<&TSession::GetNetFileDir, &TSession::SetNetFileDir>("NetFileDir");
  Published<&TSession::GetPrivateDir, &TSession::SetPrivateDir>("PrivateDir");
  Published<&TSession::GetSessionName, &TSession::SetSessionName>("SessionName");
}

TSession::TSession(TComponent* owner) : TComponent(owner) {
  // Sessions is still null while the list builds its default session; the list's constructor adds
  // that one itself.
  if (Sessions) Sessions->sessions_.push_back(this);
}

TSession::~TSession() {
  // Walks a copy, because the TDatabase destructor removes the database from databases_. Databases
  // that are not temporary live on and just lose their link to the session.
  for (TDatabase* d : std::vector<TDatabase*>(databases_)) {
    if (d->GetTemporary()) delete d;
    else d->session_ = nullptr;
  }
  if (Sessions) {
    auto& v = Sessions->sessions_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // The current session must not point to a destroyed one, so the first remaining session takes
    // over, or none if the list is empty.
    if (Sessions->current_ == this) Sessions->current_ = v.empty() ? nullptr : v.front();
  }
}

void TSession::SetSessionName(const std::string& v) {
  // Giving a session its own name again is allowed; a name held by another session is refused.
  if (Sessions && Sessions->FindSession(v) && Sessions->FindSession(v) != this)
    DatabaseError("Duplicate session name '" + v + "'");
  sessionName_ = v;
}

void TSession::SetPrivateDir(const std::string& v) {
  // An empty directory is accepted as "not set"; any other must exist.
  if (!v.empty() && !DirectoryExists(v)) DatabaseError("Directory " + v + " does not exist");
  privateDir_ = v;
}

TDatabase* TSession::FindDatabase(const std::string& databaseName) const {
  for (TDatabase* d : databases_)
    if (AnsiSameText(d->GetDatabaseName(), databaseName)) return d;
  return nullptr;
}

// Returns an open database and counts the caller as a user, so each successful call needs a
// matching CloseDatabase. A name unknown to the session gets a temporary database.
TDatabase* TSession::OpenDatabase(const std::string& databaseName) {
  TDatabase* d = FindDatabase(databaseName);
  bool temp = false;
  if (!d) {
    d = new TDatabase(nullptr);
    d->SetDatabaseName(databaseName);
    d->SetTemporary(true);
    d->session_ = this;
    databases_.push_back(d);
    temp = true;
  }
  try {
    d->Open();
  } catch (...) {
    // Only a database made by this call is removed when opening fails; one that existed before
    // stays. The user count has not been raised yet.
    if (temp) delete d;
    throw;
  }
  ++d->refCount_;
  return d;
}

// Gives back one use. With no users and no datasets left, a temporary database is deleted, so the
// caller must not touch the pointer afterwards.
void TSession::CloseDatabase(TDatabase* database) {
  if (!database) return;
  if (database->refCount_ > 0) --database->refCount_;
  if (database->refCount_ == 0 && database->GetDataSetCount() == 0) {
    // A lasting database stays connected only when both its own KeepConnection and the session's
    // KeepConnections are set; if either is off, it closes.
    if (database->GetTemporary()) delete database;
    else if (!database->GetKeepConnection() || !keepConnections_) database->Close();
  }
}

void TSession::DropConnections() {
  // Walks a copy, since deleting a database changes databases_.
  for (TDatabase* d : std::vector<TDatabase*>(databases_))
    if (d->GetTemporary() && d->GetDataSetCount() == 0) delete d;
}

void TSession::GetAliasNames(TStrings* list) const {
  list->Clear();
  for (auto& n : db::detail::AliasNames()) list->Add(n);
}

void TSession::GetDatabaseNames(TStrings* list) const {
  TStringList names;
  names.SetSorted(true);
  // Sorting with dupIgnore lists a name once when it is both an alias and a database of this
  // session.
  names.SetDuplicates(dupIgnore);
  for (auto& n : db::detail::AliasNames()) names.Add(n);
  for (TDatabase* d : databases_)
    if (!d->GetTemporary() && !d->GetDatabaseName().empty()) names.Add(d->GetDatabaseName());
  list->Assign(&names);
}

void TSession::GetAliasParams(const std::string& aliasName, TStrings* list) const {
  db::detail::AliasParams p;
  if (!db::detail::FindAlias(aliasName, &p)) DatabaseError("Unknown database: " + aliasName);
  list->Clear();
  // The driver type is kept among the parameters under TYPE; it is left out here and reported by
  // GetAliasDriverName.
  for (auto& kv : p)
    if (kv.first != "TYPE") list->Add(kv.first + "=" + kv.second);
}

std::string TSession::GetAliasDriverName(const std::string& aliasName) const {
  db::detail::AliasParams p;
  if (!db::detail::FindAlias(aliasName, &p)) DatabaseError("Unknown database: " + aliasName);
  return p["TYPE"].empty() ? "STANDARD" : p["TYPE"];
}

bool TSession::IsAlias(const std::string& name) const { return db::detail::FindAlias(name, nullptr); }

void TSession::GetDriverNames(TStrings* list) const {
  list->Clear();
  list->Add("STANDARD");
}

// Opens the database for the duration of the call and gives it back on both the normal and the
// error path. An empty pattern lists everything.
void TSession::GetTableNames(const std::string& databaseName, const std::string& pattern, bool extensions,
                             bool systemTables, TStrings* list) {
  TDatabase* d = OpenDatabase(databaseName);
  list->Clear();
  try {
    hDBICur cur = nullptr;
    Check(DbiOpenTableList(d->GetHandle(), false, systemTables, pattern.empty() ? "*" : pattern.c_str(), &cur));
    TBLBaseDesc desc;
    // The list cursor's record has the layout of TBLBaseDesc, so rows are read straight into it.
    // The loop ends at the first result other than DBIERR_NONE.
    while (DbiGetNextRecord(cur, dbiNOLOCK, reinterpret_cast<pBYTE>(&desc), nullptr) == DBIERR_NONE)
      list->Add(extensions ? std::string(desc.szName) + desc.szExt : std::string(desc.szName));
    DbiCloseCursor(&cur);
  } catch (...) {
    CloseDatabase(d);
    throw;
  }
  CloseDatabase(d);
}

void TSession::AddAlias(const std::string& name, const std::string& driver, TStrings* list) {
  if (name.empty()) DatabaseError("Alias name missing");
  if (IsAlias(name)) DatabaseError("Duplicate alias name '" + name + "'");
  db::detail::AliasParams p;
  // Set before the list is read, so a TYPE entry in the list overrides the driver argument.
  p["TYPE"] = driver.empty() ? "STANDARD" : driver;
  if (list)
    for (Integer i = 0; i < list->GetCount(); ++i) {
      // Parameter names are stored trimmed and in upper case, while the value is looked up under
      // the name as the caller wrote it. Lines without a name are skipped.
      std::string n = UpperCase(Trim(list->GetName(i)));
      if (!n.empty()) p[n] = list->GetValue(list->GetName(i));
    }
  db::detail::AddAlias(name, p, false);
}

void TSession::AddStandardAlias(const std::string& name, const std::string& path, const std::string& defaultDriver) {
  TStringList params;
  params.Add("PATH=" + path);
  if (!defaultDriver.empty()) params.Add("DEFAULT DRIVER=" + defaultDriver);
  AddAlias(name, "STANDARD", &params);
}

// Merges into the existing parameters: names in the list replace or add values, and the rest stay.
// An alias with PATH and TYPE given just a new PATH keeps its TYPE.
void TSession::ModifyAlias(const std::string& name, TStrings* list) {
  db::detail::AliasParams p;
  if (!db::detail::FindAlias(name, &p)) DatabaseError("Unknown database: " + name);
  for (Integer i = 0; i < list->GetCount(); ++i) {
    std::string n = UpperCase(Trim(list->GetName(i)));
    if (!n.empty()) p[n] = list->GetValue(list->GetName(i));
  }
  db::detail::AddAlias(name, p, false);
}

void TSession::DeleteAlias(const std::string& name) {
  if (!db::detail::DeleteAlias(name)) DatabaseError("Unknown database: " + name);
}

void TSession::SaveConfigFile() { db::detail::SaveAliases(); }

void TSession::AddPassword(const std::string& password) {
  // Keeps each password once; the comparison is exact, including case.
  if (!HasPassword(password)) passwords_.push_back(password);
}
void TSession::RemovePassword(const std::string& password) {
  passwords_.erase(std::remove(passwords_.begin(), passwords_.end(), password), passwords_.end());
}
void TSession::RemoveAllPasswords() { passwords_.clear(); }
bool TSession::HasPassword(const std::string& password) const {
  return std::find(passwords_.begin(), passwords_.end(), password) != passwords_.end();
}

// ---- TDatabase ------------------------------------------------------------------------------

IMPLEMENT_CLASS(TDatabase) {
  Published<&TDatabase::GetAliasName, &TDatabase::SetAliasName>("AliasName");
  Published<&TDatabase::GetConnected, &TDatabase::SetConnected>("Connected", false);
  Published<&TDatabase::GetDatabaseName, &TDatabase::SetDatabaseName>("DatabaseName");
  Published<&TDatabase::GetKeepConnection, &TDatabase::SetKeepConnection>("KeepConnection", true);
  Published<&TDatabase::GetLoginPrompt, &TDatabase::SetLoginPrompt>("LoginPrompt", false);
  Published<&TDatabase::GetReadOnly, &TDatabase::SetReadOnly>("ReadOnly", false);
  Published<&TDatabase::GetSessionName, &TDatabase::SetSessionName>("SessionName");
}

TDatabase::TDatabase(TComponent* owner) : TComponent(owner) { params_ = new TStringList; }

TDatabase::~TDatabase() {
  // Close has to run while the session link and params_ still exist. Exceptions from it are
  // swallowed, since one leaving a destructor ends the program.
  Destroying();
  try {
    Close();
  } catch (...) {
  }
  for (TDBDataSet* ds : std::vector<TDBDataSet*>(dataSets_)) (void)ds;
  if (session_) {
    auto& v = session_->databases_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  delete params_;
}

// The link set on registration comes first, then the session found by name, then the global
// default.
TSession* TDatabase::GetSession() const {
  if (session_) return session_;
  TSession* s = Sessions->FindSession(sessionName_);
  return s ? s : Session;
}

void TDatabase::SetDatabaseName(const std::string& v) {
  // The name takes part in choosing the file to open, so it cannot change while the handle is
  // open.
  if (handle_) DatabaseError("Cannot perform this operation on an open database", this);
  TSession* s = GetSession();
  if (!temporary_ && s && !v.empty()) {
    TDatabase* other = s->FindDatabase(v);
    if (other && other != this) DatabaseError("Duplicate database name '" + v + "'", this);
  }
  databaseName_ = v;
  // A database that is not temporary joins its session's list the first time it is named. The
  // search prevents a second entry when the name is changed later.
  if (!temporary_ && s && std::find(s->databases_.begin(), s->databases_.end(), this) == s->databases_.end()) {
    s->databases_.push_back(this);
    session_ = s;
  }
}

void TDatabase::SetAliasName(const std::string& v) {
  if (handle_) DatabaseError("Cannot perform this operation on an open database", this);
  aliasName_ = v;
}

std::string TDatabase::GetFileName() const {
  char buf[DBIMAXPATHLEN * 4 + 1];
  std::string name = aliasName_.empty() ? databaseName_ : aliasName_;
  // Same choice as in SetConnected: the alias wins, then a PATH parameter, then the database name.
  // Keep the two alike, or the reported file may not be the one opened.
  if (aliasName_.empty() && !params_->GetValue("PATH").empty()) name = params_->GetValue("PATH");
  // A name that cannot be resolved gives an empty string, not an exception.
  if (DbiGetDatabaseFile(name.c_str(), buf, sizeof buf) != DBIERR_NONE) return "";
  return buf;
}

void TDatabase::SetConnected(bool v) {
  if (v == GetConnected()) return;
  if (v) {
    // Runs before the name is worked out, so a handler can still set the alias or the PATH
    // parameter.
    if (BeforeConnect) BeforeConnect(this);
    std::string name = aliasName_.empty() ? databaseName_ : aliasName_;
    if (aliasName_.empty() && !params_->GetValue("PATH").empty()) name = params_->GetValue("PATH");
    if (name.empty()) DatabaseError("Database name missing", this);
    // A failed open throws here, so AfterConnect runs only with a working connection.
    Check(DbiOpenDatabase(name.c_str(), nullptr, readOnly_ ? dbiREADONLY : dbiREADWRITE, dbiOPENSHARED, nullptr, &handle_));
    if (AfterConnect) AfterConnect(this);
  } else {
    if (BeforeDisconnect) BeforeDisconnect(this);
    // Datasets close first, while the handle is still valid for their cursors. A transaction left
    // open is then rolled back, so changes without a Commit are lost.
    CloseDataSets();
    if (inTransaction_) {
      sqlite3_exec(db::detail::SqliteOf(handle_), "ROLLBACK", nullptr, nullptr, nullptr);
      inTransaction_ = false;
    }
    DbiCloseDatabase(&handle_);
    handle_ = nullptr;
    if (AfterDisconnect) AfterDisconnect(this);
  }
}

void TDatabase::CloseDataSets() {
  // Walks a copy, because a dataset that closes its cursor removes itself from dataSets_.
  for (TDBDataSet* ds : std::vector<TDBDataSet*>(dataSets_)) ds->Close();
}

// Transactions do not nest: a second start is refused. The savepoints of single record writes lie
// inside this transaction, so Rollback undoes them too.
void TDatabase::StartTransaction() {
  if (!handle_) DatabaseError("Cannot perform this operation on a closed database", this);
  if (inTransaction_) DatabaseError("Transaction already active", this);
  sqlite3* db = db::detail::SqliteOf(handle_);
  // A plain BEGIN takes no lock in SQLite until the first read or write, so a conflict with
  // another connection can first show up at a later statement.
  if (int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr); rc != SQLITE_OK)
    Check(db::detail::FailSqlite(db, rc, DBIERR_LOCKED));
  inTransaction_ = true;
}

void TDatabase::Commit() {
  if (!inTransaction_) DatabaseError("No transaction active", this);
  sqlite3* db = db::detail::SqliteOf(handle_);
  if (int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK)
    Check(db::detail::FailSqlite(db, rc, DBIERR_WRITEERR));
  // Reached only when COMMIT succeeded. After a failure the flag stays set, so the caller can try
  // again or roll back.
  inTransaction_ = false;
}

void TDatabase::Rollback() {
  if (!inTransaction_) DatabaseError("No transaction active", this);
  sqlite3* db = db::detail::SqliteOf(handle_);
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  inTransaction_ = false;
  // The open datasets read the table again: what the transaction wrote is gone.
  for (TDBDataSet* ds : std::vector<TDBDataSet*>(dataSets_))
    if (ds->GetActive() && ds->GetState() == dsBrowse) ds->Refresh();
}

// ---- TDBDataSet -----------------------------------------------------------------------------

IMPLEMENT_CLASS(TDBDataSet) {
  Published<&TDBDataSet::GetDatabaseName, &TDBDataSet::SetDatabaseName>("DatabaseName");
  Published<&TDBDataSet::GetSessionName, &TDBDataSet::SetSessionName>("SessionName");
}

TDBDataSet::TDBDataSet(TComponent* owner) : TBDEDataSet(owner) {}

// Closes an active dataset and swallows errors, as a destructor must not throw. CloseDatabase does
// nothing if closing the cursor has already released the database.
TDBDataSet::~TDBDataSet() {
  Destroying();
  try {
    if (GetActive()) Close();
  } catch (...) {
  }
  CloseDatabase();
}

void TDBDataSet::SetDatabaseName(const std::string& v) {
  // The database is looked up by this name on opening, so the name may change only while the
  // dataset is closed.
  CheckInactive();
  databaseName_ = v;
}

void TDBDataSet::SetSessionName(const std::string& v) {
  CheckInactive();
  sessionName_ = v;
}

TSession* TDBDataSet::GetDBSession() const {
  TSession* s = Sessions->FindSession(sessionName_);
  return s ? s : Session;
}

hDBIDb TDBDataSet::GetDBHandle() const { return database_ ? database_->GetHandle() : nullptr; }

// Throws for every status but DBIERR_NONE, so it returns true or not at all.
bool TDBDataSet::CheckOpen(DBIResult status) {
  Check(status);
  return true;
}

// Repeated calls do nothing once a database is held, so one dataset counts as one user. Being
// listed in dataSets_ lets the database close it on disconnect.
void TDBDataSet::OpenDatabase() {
  if (database_) return;
  if (databaseName_.empty()) DatabaseError("Missing DatabaseName property", this);
  database_ = GetDBSession()->OpenDatabase(databaseName_);
  database_->dataSets_.push_back(this);
}

void TDBDataSet::CloseDatabase() {
  if (!database_) return;
  TDatabase* d = database_;
  // The dataset lets go of the pointer and leaves the list before the session is told. The session
  // checks the dataset count and may delete the database, so d must not be used after that call.
  database_ = nullptr;
  d->dataSets_.erase(std::remove(d->dataSets_.begin(), d->dataSets_.end(), this), d->dataSets_.end());
  if (d->session_) d->session_->CloseDatabase(d);
}

// The base class needs a database handle to open its cursor, so the database comes first;
// CloseCursor goes the other way round.
void TDBDataSet::OpenCursor(bool infoQuery) {
  OpenDatabase();
  TBDEDataSet::OpenCursor(infoQuery);
}

void TDBDataSet::CloseCursor() {
  TBDEDataSet::CloseCursor();
  CloseDatabase();
}

// ---- TBlobStream ----------------------------------------------------------------------------

TBlobStream::TBlobStream(TBlobField* field, TBlobStreamMode mode)
    : field_(field), mode_(mode), fieldNo_(static_cast<Word>(field->GetFieldNo())) {
  // The engine calls need a cursor handle and a record buffer, so a dataset of another kind is
  // refused.
  dataSet_ = dynamic_cast<TBDEDataSet*>(field->GetDataSet());
  if (!dataSet_) DatabaseError("Field '" + field->GetDisplayName() + "' has no dataset");
  if (mode != bmRead) {
    if (field->GetReadOnly()) DatabaseError("Field '" + field->GetDisplayName() + "' cannot be modified", dataSet_);
    // Writing is limited to edit and insert state, because changes go into the active record
    // buffer and reach the table when that record is written.
    if (dataSet_->GetState() != dsEdit && dataSet_->GetState() != dsInsert)
      DatabaseError("Dataset not in edit or insert mode", dataSet_);
  }
  buffer_ = dataSet_->GetActiveRecBuf();
  // Without a record buffer or a field number the stream stays unopened: reads and writes return
  // 0, and the size is 0.
  if (!buffer_ || fieldNo_ == 0) return;
  LongWord existing = 0;
  bool blank;
  // Fetches the handle before opening, to learn whether someone else already has the blob open.
  Check(DbiGetField(dataSet_->GetHandle(), fieldNo_, buffer_, reinterpret_cast<pBYTE>(&existing), &blank));
  Check(DbiOpenBlob(dataSet_->GetHandle(), buffer_, fieldNo_, mode == bmRead ? dbiREADONLY : dbiREADWRITE));
  opened_ = true;
  // A handle that this stream opened for reading is freed with it. A handle for writing must
  // outlive the stream, since the record write takes the blob's data from it.
  ownsHandle_ = existing == 0 && mode == bmRead;
  // Write mode starts from an empty blob, which also marks it as changed even if nothing is
  // written afterwards.
  if (mode == bmWrite) Truncate();
}

TBlobStream::~TBlobStream() {
  if (opened_ && ownsHandle_) DbiFreeBlob(dataSet_->GetHandle(), buffer_, fieldNo_);
  // The dataset hears of the change once, when the stream ends, and not at each Write. Errors from
  // its handlers are swallowed because this is a destructor.
  if (modified_) {
    field_->SetModified(true);
    try {
      dataSet_->DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(static_cast<TField*>(field_)));
    } catch (...) {
    }
  }
}

LongInt TBlobStream::Read(void* buffer, LongInt count) {
  if (!opened_ || count <= 0) return 0;
  LongInt read = 0;
  DBIResult r = DbiGetBlob(dataSet_->GetHandle(), buffer_, fieldNo_, static_cast<LongInt>(position_), count,
                           static_cast<pBYTE>(buffer), &read);
  // A short read at the end is not an error: with 10 bytes, position 8 and count 5, it returns 2.
  // The next call starts at the end and returns 0.
  if (r == DBIERR_NONE || r == DBIERR_ENDOFBLOB) {
    position_ += read;
    return read;
  }
  if (r == DBIERR_INVALIDBLOBOFFSET) return 0;
  Check(r);
  return 0;
}

LongInt TBlobStream::Write(const void* buffer, LongInt count) {
  if (!opened_ || mode_ == bmRead || count <= 0) return 0;
  // The engine refuses a write that begins beyond the end, so writing after a Seek past the end
  // throws.
  Check(DbiPutBlob(dataSet_->GetHandle(), buffer_, fieldNo_, static_cast<LongInt>(position_), count,
                   static_cast<const Byte*>(buffer)));
  position_ += count;
  modified_ = true;
  return count;
}

// Origin 0 counts from the start, 1 from the present position and 2 from the end: Seek(-3, 2) in
// 10 bytes gives 7. Another origin leaves the position unchanged.
Int64 TBlobStream::Seek(Int64 offset, Word origin) {
  switch (origin) {
    case 0: position_ = offset; break;
    case 1: position_ += offset; break;
    case 2: position_ = GetSize() + offset; break;
    default: break;
  }
  // Positions before the start are moved to 0; positions past the end are kept.
  if (position_ < 0) position_ = 0;
  return position_;
}

// Measures the copy in memory, so it includes changes not yet written to the table.
Int64 TBlobStream::GetSize() {
  if (!opened_) return 0;
  LongInt size = 0;
  Check(DbiGetBlobSize(dataSet_->GetHandle(), buffer_, fieldNo_, &size));
  return size;
}

void TBlobStream::SetSize(Int64 newSize) {
  if (!opened_ || mode_ == bmRead) return;
  Check(DbiTruncateBlob(dataSet_->GetHandle(), buffer_, fieldNo_, static_cast<LongInt>(newSize)));
  modified_ = true;
  // After shortening, the position is pulled back to the new end, so the next Write continues
  // there.
  if (position_ > newSize) position_ = newSize;
}

// Cuts everything from the present position on: at position 4 of 10 bytes, 4 remain.
void TBlobStream::Truncate() {
  SetSize(position_);
}
