// The engine datasets and their surroundings: engine errors, sessions and aliases,
// databases, the engine dataset (TBDEDataSet) with its blob stream, and TTable and TQuery.
#pragma once
#include <db/DB.h>
#include <db/Dbi.h>
#include <rtl/Streams.h>

#include <memory>
#include <string>
#include <vector>

class TStringList;
class TDatabase;
class TSession;

// ---- Engine errors -------------------------------------------------------------------------

class TDBError : public TObject {
public:
  TDBError(DBIResult code, Integer nativeError, std::string message)
      : errorCode_(code), nativeError_(nativeError), message_(std::move(message)) {}
  ~TDBError() override;
  DBIResult GetErrorCode() const { return errorCode_; }
  Byte GetCategory() const { return static_cast<Byte>(errorCode_ >> 8); }
  Byte GetSubCode() const { return static_cast<Byte>(errorCode_ & 0xFF); }
  Integer GetNativeError() const { return nativeError_; }
  const std::string& GetMessage() const { return message_; }

private:
  DBIResult errorCode_;
  Integer nativeError_;
  std::string message_;
};

// An error the engine reported: Errors[0] is the engine's code and message (with SQLite's
// own text where it came from there).
class EDBEngineError : public EDatabaseError {
public:
  explicit EDBEngineError(DBIResult errorCode);
  EDBEngineError(const EDBEngineError& o);
  ~EDBEngineError() override;
  Integer GetErrorCount() const { return static_cast<Integer>(errors_.size()); }
  TDBError* GetErrors(Integer index) const { return errors_.at(static_cast<std::size_t>(index)).get(); }

private:
  std::vector<std::shared_ptr<TDBError>> errors_;
};

// Raises EDBEngineError for a non-zero result.
void Check(DBIResult status);
[[noreturn]] void DbiError(DBIResult errorCode);

// The engine's character-set conversion of buffers. The engine's native character set is
// Windows-1252, the same as the ANSI one, so both copy (len bytes, or up to a NUL when len
// is 0); locale may be null.
void NativeToAnsiBuf(void* locale, const char* source, char* dest, LongInt len);
void AnsiToNativeBuf(void* locale, const char* source, char* dest, LongInt len);

// ---- Sessions -----------------------------------------------------------------------------

class TSession : public TComponent {
  DECLARE_CLASS(TSession, TComponent)
public:
  explicit TSession(TComponent* owner);
  ~TSession() override;

  const std::string& GetSessionName() const { return sessionName_; }
  void SetSessionName(const std::string& v);
  bool GetActive() const { return true; }
  bool GetKeepConnections() const { return keepConnections_; }
  void SetKeepConnections(bool v) { keepConnections_ = v; }
  // The folder for temporary files of this session (a folder under the system's temp).
  const std::string& GetPrivateDir() const { return privateDir_; }
  void SetPrivateDir(const std::string& v);
  const std::string& GetNetFileDir() const { return netFileDir_; }
  void SetNetFileDir(const std::string& v) { netFileDir_ = v; }

  // Databases: OpenDatabase finds a database component of that name or makes a temporary one.
  TDatabase* OpenDatabase(const std::string& databaseName);
  void CloseDatabase(TDatabase* database);
  TDatabase* FindDatabase(const std::string& databaseName) const;
  void DropConnections();
  Integer GetDatabaseCount() const { return static_cast<Integer>(databases_.size()); }
  TDatabase* GetDatabases(Integer i) const { return databases_.at(static_cast<std::size_t>(i)); }

  // Aliases and names.
  void GetAliasNames(TStrings* list) const;
  void GetDatabaseNames(TStrings* list) const;
  void GetAliasParams(const std::string& aliasName, TStrings* list) const;
  std::string GetAliasDriverName(const std::string& aliasName) const;
  bool IsAlias(const std::string& name) const;
  // Names of the tables of a database matching pattern ("*" for all); with extensions
  // Palvrin and Kestrow tables show ".DB" and ".DBF"; system tables are the engine's own.
  void GetTableNames(const std::string& databaseName, const std::string& pattern, bool extensions,
                     bool systemTables, TStrings* list);
  void GetDriverNames(TStrings* list) const;
  // Session aliases last for the process; SaveConfigFile writes them to the configuration.
  void AddAlias(const std::string& name, const std::string& driver, TStrings* list);
  void AddStandardAlias(const std::string& name, const std::string& path, const std::string& defaultDriver);
  void ModifyAlias(const std::string& name, TStrings* list);
  void DeleteAlias(const std::string& name);
  void SaveConfigFile();

  // Passwords for protected tables, kept in memory only.
  void AddPassword(const std::string& password);
  void RemovePassword(const std::string& password);
  void RemoveAllPasswords();
  bool HasPassword(const std::string& password) const;

private:
  friend class TDatabase;
  friend class TSessionList;
  std::string sessionName_;
  bool keepConnections_ = true;
  std::string privateDir_, netFileDir_;
  std::vector<TDatabase*> databases_;
  std::vector<std::string> passwords_;
};

class TSessionList : public TObject {
public:
  TSessionList();
  ~TSessionList() override;
  TSession* GetCurrentSession() const { return current_; }
  void SetCurrentSession(TSession* s) { current_ = s; }
  Integer GetCount() const { return static_cast<Integer>(sessions_.size()); }
  TSession* GetSessions(Integer i) const { return sessions_.at(static_cast<std::size_t>(i)); }
  TSession* FindSession(const std::string& name) const;
  // The session of that name, made when missing.
  TSession* OpenSession(const std::string& name);
  void GetSessionNames(TStrings* list) const;

private:
  friend class TSession;
  std::vector<TSession*> sessions_;
  TSession* current_ = nullptr;
};

// The default session and the session list.
extern TSession* Session;
extern TSessionList* Sessions;

// ---- Databases ----------------------------------------------------------------------------

class TDBDataSet;

class TDatabase : public TComponent {
  DECLARE_CLASS(TDatabase, TComponent)
public:
  explicit TDatabase(TComponent* owner);
  ~TDatabase() override;

  const std::string& GetDatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& v);
  const std::string& GetAliasName() const { return aliasName_; }
  void SetAliasName(const std::string& v);
  TStringList* GetParams() const { return params_; }
  bool GetConnected() const { return handle_ != nullptr; }
  void SetConnected(bool v);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  bool GetKeepConnection() const { return keepConnection_; }
  void SetKeepConnection(bool v) { keepConnection_ = v; }
  bool GetTemporary() const { return temporary_; }
  void SetTemporary(bool v) { temporary_ = v; }
  bool GetLoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool v) { loginPrompt_ = v; }
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  const std::string& GetSessionName() const { return sessionName_; }
  void SetSessionName(const std::string& v) { sessionName_ = v; }
  TSession* GetSession() const;
  hDBIDb GetHandle() const { return handle_; }
  // The SQLite file the database is.
  std::string GetFileName() const;

  void StartTransaction();
  void Commit();
  void Rollback();
  bool GetInTransaction() const { return inTransaction_; }
  void CloseDataSets();
  Integer GetDataSetCount() const { return static_cast<Integer>(dataSets_.size()); }
  TDBDataSet* GetDataSets(Integer i) const { return dataSets_.at(static_cast<std::size_t>(i)); }

  TNotifyEvent AfterConnect, AfterDisconnect, BeforeConnect, BeforeDisconnect;

private:
  friend class TSession;
  friend class TDBDataSet;
  std::string databaseName_, aliasName_, sessionName_;
  TStringList* params_;
  hDBIDb handle_ = nullptr;
  bool keepConnection_ = true;
  bool temporary_ = false;
  bool loginPrompt_ = false;
  bool readOnly_ = false;
  bool inTransaction_ = false;
  Integer refCount_ = 0;
  TSession* session_ = nullptr;
  std::vector<TDBDataSet*> dataSets_;
};

// ---- The engine dataset --------------------------------------------------------------------

class TBDEDataSet : public TDataSet {
  DECLARE_CLASS(TBDEDataSet, TDataSet)
public:
  explicit TBDEDataSet(TComponent* owner);
  ~TBDEDataSet() override;

  hDBICur GetHandle() const { return handle_; }
  // The engine record size (CURProps.iRecBufSize): the native buffer of db/Dbi.h.
  Integer GetRecordSize() const override { return recordSize_; }
  // The engine locale of the dataset (the engine has one, Windows-1252: null).
  void* GetLocale() const { return nullptr; }
  bool GetCacheBlobs() const { return cacheBlobs_; }
  void SetCacheBlobs(bool v) { cacheBlobs_ = v; }
  bool CanModify() const override;
  Integer GetRecordCount() const override;
  Integer GetRecNo() const override;
  // False for a large table read on demand: its record numbers are counted by the engine.
  bool IsSequenced() const override;
  void SetRecNo(Integer v) override;
  bool BookmarkValid(const TBookmark& bookmark) const override;
  Integer CompareBookmarks(const TBookmark& b1, const TBookmark& b2) const override;
  bool GetFieldData(TField* field, void* buffer) const override;
  void SetFieldData(TField* field, const void* buffer) override;
  TStream* CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  TRecordBuffer GetActiveRecBuf() const override;
  void SetFilter(const std::string& v) override;
  void SetFiltered(bool v) override;
  void SetFilterOptions(TFilterOptions v) override;
  // Moves the engine cursor onto the active record (for engine calls made beside the
  // dataset, such as DbiGetRecord).
  void UpdateCursorPosition() { UpdateCursorPos(); }

protected:
  virtual hDBICur CreateHandle() = 0;
  virtual void DestroyHandle();
  void OpenCursor(bool infoQuery) override;
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  void GetBookmarkData(TRecordBuffer buffer, void* data) const override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  Integer GetBookmarkSize() const override { return 8; }
  void InternalAddRecord(TRecordBuffer buffer, bool append) override;
  void InternalCancel() override;
  void InternalClose() override;
  void InternalDelete() override;
  void InternalEdit() override;
  void InternalFirst() override;
  void InternalGotoBookmark(const void* bookmark) override;
  void InternalInitFieldDefs() override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InternalLast() override;
  void InternalOpen() override;
  void InternalPost() override;
  void InternalRefresh() override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  bool IsCursorOpen() const override { return handle_ != nullptr; }
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) override;
  void SetBookmarkData(TRecordBuffer buffer, const void* data) override;
  void ClearCalcFields(TRecordBuffer buffer) override;
  bool LocateRecord(const std::string& keyFields, const Variant& keyValues, TLocateOptions options,
                    bool syncCursor) override;
  // The key buffer fields read and write in dsSetKey (TTable).
  virtual TRecordBuffer GetKeyBuffer() const { return nullptr; }
  void FreeBlobs(TRecordBuffer buffer);

  hDBICur handle_ = nullptr;
  Integer recordSize_ = 0;
  Integer recInfoOfs_ = 0;
  Integer calcOfs_ = 0;
  Integer recBufSize_ = 0;
  bool cursorReadOnly_ = false;

private:
  static SmallInt FilterCallback(std::uintptr_t clientData, pBYTE recBuf, LongInt phyRecNo);
  void OpenHandle();
  void ActivateFilters();
  void DeactivateFilters();
  bool RecordFilter(pBYTE recBuf);
  bool cacheBlobs_ = true;
  hDBIFilter filterHandle_ = nullptr;
  struct FilterExpr;
  std::shared_ptr<FilterExpr> filterExpr_;
  TRecordBuffer filterRec_ = nullptr;
  // Where each engine field (by field number - 1) lies in the native record, read once at
  // open: field reads index the record directly (the layout is fixed while the cursor is open).
  struct FieldSlot {
    Word nullOffset, offset, len;
  };
  std::vector<FieldSlot> slots_;
};

// A blob of the active record as a stream: reading opens the stored blob, writing (in edit
// or insert state) replaces it when the record is posted.
class TBlobStream : public TStream {
public:
  TBlobStream(TBlobField* field, TBlobStreamMode mode);
  ~TBlobStream() override;
  LongInt Read(void* buffer, LongInt count) override;
  LongInt Write(const void* buffer, LongInt count) override;
  Int64 Seek(Int64 offset, Word origin) override;
  void SetSize(Int64 newSize) override;
  Int64 GetSize() override;
  void Truncate();

private:
  TBlobField* field_;
  TBDEDataSet* dataSet_;
  TRecordBuffer buffer_ = nullptr;
  TBlobStreamMode mode_;
  Word fieldNo_;
  bool opened_ = false;
  bool ownsHandle_ = false;
  bool modified_ = false;
  Int64 position_ = 0;
};

// ---- Datasets of a database ----------------------------------------------------------------

class TDBDataSet : public TBDEDataSet {
  DECLARE_CLASS(TDBDataSet, TBDEDataSet)
public:
  explicit TDBDataSet(TComponent* owner);
  ~TDBDataSet() override;
  // An alias, a path to a folder, or a path to an SQLite file.
  const std::string& GetDatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& v);
  const std::string& GetSessionName() const { return sessionName_; }
  void SetSessionName(const std::string& v);
  TDatabase* GetDatabase() const { return database_; }
  hDBIDb GetDBHandle() const;
  TSession* GetDBSession() const;
  // Checks that the dataset belongs to database.
  bool CheckOpen(DBIResult status);

protected:
  void OpenCursor(bool infoQuery) override;
  void CloseCursor() override;
  // Opens the database (a temporary one when no component has the name) and keeps it.
  void OpenDatabase();
  void CloseDatabase();

private:
  std::string databaseName_;
  std::string sessionName_;
  TDatabase* database_ = nullptr;
};

// ---- TTable --------------------------------------------------------------------------------

enum TTableType { ttDefault, ttPalvrin, ttKestrow, ttASCII };
ENUM_TYPE_INFO(TTableType, ttDefault, ttPalvrin, ttKestrow, ttASCII)

class TTable : public TDBDataSet {
  DECLARE_CLASS(TTable, TDBDataSet)
public:
  explicit TTable(TComponent* owner);
  ~TTable() override;

  const std::string& GetTableName() const { return tableName_; }
  void SetTableName(const std::string& v);
  TTableType GetTableType() const { return tableType_; }
  void SetTableType(TTableType v);
  bool GetExclusive() const { return exclusive_; }
  void SetExclusive(bool v);
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  bool CanModify() const override;

  // ---- Indexes
  const std::string& GetIndexName() const { return indexName_; }
  void SetIndexName(const std::string& v);
  const std::string& GetIndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(const std::string& v);
  TIndexDefs* GetIndexDefs() const { return indexDefs_; }
  void GetIndexNames(TStrings* list);
  Integer GetIndexFieldCount() const;
  TField* GetIndexFields(Integer index) const;
  void AddIndex(const std::string& name, const std::string& fields, TIndexOptions options);
  void DeleteIndex(const std::string& name);

  // ---- Keys
  void SetKey();
  void EditKey();
  bool GotoKey();
  void GotoNearest();
  bool FindKey(const std::vector<Variant>& keyValues);
  void FindNearest(const std::vector<Variant>& keyValues);
  bool GetKeyExclusive() const;
  void SetKeyExclusive(bool v);
  Integer GetKeyFieldCount() const;
  void SetKeyFieldCount(Integer v);

  // ---- Ranges
  void SetRangeStart();
  void SetRangeEnd();
  void EditRangeStart();
  void EditRangeEnd();
  void ApplyRange();
  void CancelRange();
  void SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues);
  // The number of key fields the range start holds (0: no range set), read without a
  // key-editing state. The range start and end stay set across an index switch, which only
  // lifts the range from the cursor: ResetCursorRange and ApplyRange put it back.
  Integer GetRangeStartFieldCount() const;
  // Lifts the range from the cursor, keeping the range start and end; true when one was
  // applied. ApplyRange applies it again.
  bool ResetCursorRange();

  // ---- Master and detail
  TDataSource* GetMasterSource() const;
  void SetMasterSource(TDataSource* v);
  const std::string& GetMasterFields() const { return masterFields_; }
  void SetMasterFields(const std::string& v);

  // ---- Tables
  void CreateTable();
  void DeleteTable();
  void EmptyTable();
  void GotoCurrent(TTable* table);
  bool Exists();

  void Post() override;
  void Cancel() override;

protected:
  hDBICur CreateHandle() override;
  void InternalOpen() override;
  void InternalClose() override;
  TRecordBuffer GetKeyBuffer() const override;
  void DataEvent(TDataEvent event, std::intptr_t info) override;
  // A new detail record starts with the master's values in its linked fields.
  void DoOnNewRecord() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  enum TKeyIndex { kiLookup, kiRangeStart, kiRangeEnd, kiCurRangeStart, kiCurRangeEnd, kiSave };
  struct KeyBuffer {
    std::vector<Byte> rec;
    bool modified = false;
    bool exclusive = false;
    Integer fieldCount = 0;
  };
  class MasterLink;
  void AllocKeyBuffers();
  void SetKeyBuffer(TKeyIndex index, bool clear);
  void PostKeyBuffer(bool commit);
  void SetKeyFields(TKeyIndex index, const std::vector<Variant>& values);
  bool SetCursorRange();
  void SwitchToIndex(const std::string& indexName);
  void UpdateIndexDefs();
  void MasterChanged();
  void MasterDisabled();
  std::string EngineTableName() const;

  std::string tableName_;
  TTableType tableType_ = ttDefault;
  bool exclusive_ = false;
  bool readOnly_ = false;
  std::string indexName_, indexFieldNames_, masterFields_;
  TIndexDefs* indexDefs_;
  KeyBuffer keys_[6];
  KeyBuffer* keyBuffer_ = nullptr;
  MasterLink* masterLink_;
};

// ---- TQuery --------------------------------------------------------------------------------

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam : public TObject {
public:
  TParam(std::string name, TParamType type = ptInput) : name_(std::move(name)), paramType_(type) {}
  ~TParam() override;
  const std::string& GetName() const { return name_; }
  void SetName(const std::string& v) { name_ = v; }
  TFieldType GetDataType() const { return dataType_; }
  void SetDataType(TFieldType v) { dataType_ = v; }
  TParamType GetParamType() const { return paramType_; }
  void SetParamType(TParamType v) { paramType_ = v; }
  bool GetBound() const { return bound_; }
  void SetBound(bool v) { bound_ = v; }
  bool GetIsNull() const { return value_.IsClear(); }
  const Variant& GetValue() const { return value_; }
  void SetValue(const Variant& v);
  void Clear();
  std::string GetAsString() const { return value_.IsClear() ? "" : value_.AsString(); }
  void SetAsString(const std::string& v) { dataType_ = ftString; SetValue(v); }
  Integer GetAsInteger() const { return value_.IsClear() ? 0 : value_.AsInteger(); }
  void SetAsInteger(Integer v) { dataType_ = ftInteger; SetValue(v); }
  double GetAsFloat() const { return value_.IsClear() ? 0 : value_.AsFloat(); }
  void SetAsFloat(double v) { dataType_ = ftFloat; SetValue(v); }
  Currency GetAsCurrency() const { return value_.IsClear() ? Currency() : value_.AsCurrency(); }
  void SetAsCurrency(Currency v) { dataType_ = ftCurrency; SetValue(v); }
  bool GetAsBoolean() const { return !value_.IsClear() && value_.AsBoolean(); }
  void SetAsBoolean(bool v) { dataType_ = ftBoolean; SetValue(v); }
  TDateTime GetAsDateTime() const { return value_.IsClear() ? 0 : value_.AsDateTime(); }
  void SetAsDateTime(TDateTime v) { dataType_ = ftDateTime; SetValue(Variant::FromDate(v)); }
  void SetAsDate(TDateTime v) { dataType_ = ftDate; SetValue(Variant::FromDate(v)); }
  // Takes the value (and type) of a field.
  void AssignField(TField* field);
  // Takes a value in the engine's native form (db/Dbi.h) for the parameter's DataType, as
  // DbiGetField or TField::GetData leave it; size bounds string and byte values (0: a
  // string runs to its NUL, bytes take nothing). An unknown type raises EDatabaseError.
  void SetData(const void* buffer, Integer size = 0);

private:
  std::string name_;
  TFieldType dataType_ = ftUnknown;
  TParamType paramType_;
  Variant value_;
  bool bound_ = false;
};

class TParams : public TObject {
public:
  TParams() = default;
  ~TParams() override;
  Integer GetCount() const { return static_cast<Integer>(items_.size()); }
  TParam* GetItems(Integer i) const { return items_.at(static_cast<std::size_t>(i)).get(); }
  TParam* operator[](Integer i) const { return GetItems(i); }
  TParam* FindParam(const std::string& name) const;
  // EDatabaseError "Parameter '<name>' not found".
  TParam* ParamByName(const std::string& name) const;
  TParam* CreateParam(TFieldType type, const std::string& name, TParamType paramType);
  void Clear() { items_.clear(); }
  // Keeps the values of params whose names stay.
  void AssignValues(const TParams& source);

private:
  std::vector<std::unique_ptr<TParam>> items_;
};

class TQuery : public TDBDataSet {
  DECLARE_CLASS(TQuery, TDBDataSet)
public:
  explicit TQuery(TComponent* owner);
  ~TQuery() override;

  TStrings* GetSQL() const;
  void SetSQL(TStrings* value);
  std::string GetText() const;
  TParams* GetParams() const { return params_; }
  Integer GetParamCount() const { return params_->GetCount(); }
  TParam* ParamByName(const std::string& name) const { return params_->ParamByName(name); }
  // Where unbound parameters take their values from: fields of that source's dataset of the
  // same name; the query reopens when that dataset moves.
  TDataSource* GetDataSource() const;
  void SetDataSource(TDataSource* v);
  bool GetRequestLive() const { return requestLive_; }
  void SetRequestLive(bool v);
  bool GetUniDirectional() const { return uniDirectional_; }
  void SetUniDirectional(bool v);
  bool GetPrepared() const { return prepared_; }
  void SetPrepared(bool v);
  void Prepare() { SetPrepared(true); }
  void UnPrepare() { SetPrepared(false); }
  // Runs a statement that returns no rows; RowsAffected says how many rows it changed.
  void ExecSQL();
  Integer GetRowsAffected() const { return rowsAffected_; }
  bool CanModify() const override;
  // Constrained: live updates must satisfy the statement's WHERE clause (kept for peers
  // that copy a query; this engine checks nothing more for it).
  bool GetConstrained() const { return constrained_; }
  void SetConstrained(bool v) { constrained_ = v; }
  // ParamCheck: changing the SQL text re-creates Params from its ":Name" markers (true), or
  // leaves Params as they are (false).
  bool GetParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool v) { paramCheck_ = v; }

protected:
  hDBICur CreateHandle() override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  void InternalLast() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  class ParamLink;
  void QueryChanged(TObject* sender);
  void RefreshParams();
  void RefreshFromMaster();

  TStringList* sql_;
  TParams* params_;
  ParamLink* paramLink_;
  bool requestLive_ = false;
  bool uniDirectional_ = false;
  bool prepared_ = false;
  bool constrained_ = false;
  bool paramCheck_ = true;
  Integer rowsAffected_ = 0;
};
