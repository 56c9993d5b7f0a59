// TVantrel: binding of the table-utility library, names and their derivation, table
// information, versions, and the verify and rebuild operations with their progress.
#include <mendwell/Rebdlg.h>
#include <mendwell/Vantrel.h>
#include <mendwell/Verdlg.h>

#include <classes/Published.h>
#include <db/DBTables.h>
#include <db/TableFiles.h>
#include <rtl/Files.h>
#include <rtl/Library.h>
#include <rtl/Paths.h>
#include <rtl/Registry.h>
#include <rtl/Resources.h>
#include <rtl/Strings.h>
#include <rtl/VersionInfo.h>
#include <tutil/TUtil.h>
#include <vcl/Dialogs.h>
#include <vcl/Forms.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <cstring>
#include <memory>

EVantrelError::~EVantrelError() = default;
EDLLLoadError::~EDLLLoadError() = default;

std::string VantrelText(int id) { return LoadStr(id); }

namespace mendwell::detail {

// Cuts at the first dot of the file part, not the last, while dots in the directory are kept.
// "C:\a.b\cust.v1.db" becomes "C:\a.b\cust".
std::string NameWithoutExt(const std::string& name) {
  std::string dir = ExtractFilePath(name);
  std::string file = ExtractFileName(name);
  auto dot = file.find('.');
  if (dot != std::string::npos) file.resize(dot);
  return dir + file;
}

// Derives a sibling name that keeps the eight-character form. Names under eight characters gain an
// underscore, so "ORDERS" gives "ORDERS_". Otherwise the last of the first eight characters that
// is not yet an underscore is replaced: "CUSTOMER" gives "CUSTOME_", and that in turn gives
// "CUSTOM__".
std::string BackupFileName(const std::string& name) {
  if (name.size() < 8) return name + "_";
  std::string out = name;
  for (int i = 7; i >= 0; --i)
    if (out[static_cast<std::size_t>(i)] != '_') {
      out[static_cast<std::size_t>(i)] = '_';
      break;
    }
  return out;
}

// The result is either empty or ends in a separator, so callers can put a file name straight after
// it. It is empty when there is no session or the session has no private directory, and the name
// then stays relative.
std::string PrivatePrefix() {
  std::string dir = Session ? Session->GetPrivateDir() : std::string();
  if (dir.empty()) return {};
  char last = dir.back();
  return (last == '\\' || last == '/') ? dir : dir + "\\";
}

// The writes go through a volatile pointer because a compiler may drop ordinary stores to memory
// that is about to be discarded. The overwrite has to come before clear(), which sets the size to
// zero and would leave the loop nothing to do.
void Wipe(std::string& s) {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
  s.shrink_to_fit();
}

// A table's DatabaseName may be an alias or a directory. The engine is asked for it as an alias
// first, and a known alias yields its physical path. If the lookup fails for whatever reason, the
// name itself is taken as the directory, since desc then holds no usable path.
std::string TableFileOf(TTable* table) {
  const std::string& dbName = table->GetDatabaseName();
  DBDesc desc{};
  DBIResult r = DbiGetDatabaseDesc(dbName.c_str(), &desc);
  std::string dir = r == DBIERR_OBJNOTFOUND ? dbName : std::string(desc.szPhyName);
  if (r != DBIERR_OBJNOTFOUND && r != DBIERR_NONE) dir = dbName;
  if (dir.empty()) return table->GetTableName();
  char last = dir.back();
  return (last == '\\' || last == '/') ? dir + table->GetTableName() : dir + "\\" + table->GetTableName();
}

// Finds the table's entry by listing its directory with the file name as the pattern and taking
// the first record. The entry is zeroed first, so a false result leaves it blank. A bare file name
// is looked up in the current directory.
bool ReadTableEntry(const std::string& fileName, TBLFullDesc& entry) {
  std::memset(&entry, 0, sizeof entry);
  std::string dir = ExtractFileDir(fileName);
  if (dir.empty()) dir = GetCurrentDir();
  TDatabase* db = Session->OpenDatabase(dir);
  hDBICur cur = nullptr;
  bool found = false;
  try {
    std::string pattern = ExtractFileName(fileName);
    Check(DbiOpenTableList(db->GetHandle(), true, true, pattern.c_str(), &cur));
    found = DbiGetNextRecord(cur, dbiNOLOCK, reinterpret_cast<pBYTE>(&entry), nullptr) == DBIERR_NONE;
  } catch (...) {
    // The cursor was opened on this database's handle, so it is closed before the database on both
    // the failing and the normal path. cur is still null when opening the list failed.
    if (cur) DbiCloseCursor(&cur);
    Session->CloseDatabase(db);
    throw;
  }
  if (cur) DbiCloseCursor(&cur);
  Session->CloseDatabase(db);
  return found;
}

std::string AskMasterPassword() {
  std::string answer;
  // Text typed before the user cancelled is wiped, so cancelling and entering nothing both reach
  // the caller as an empty string.
  if (!InputQuery("Table Password", "Enter Master Password", answer, '*')) Wipe(answer);
  return answer;
}

void ReplaceSessionPassword(std::string& current, const std::string& value) {
  // Besides saving work, this test covers value being a reference to current itself, which the
  // Wipe below would empty before it could be copied.
  if (value == current) return;
  // The session needs the old text to find the password it should drop, so the removal comes
  // before the wipe.
  if (!current.empty() && Session) Session->RemovePassword(current);
  Wipe(current);
  if (!value.empty() && Session) Session->AddPassword(value);
  current = value;
}

}  // namespace mendwell::detail

using namespace mendwell::detail;

namespace {

// 259 characters plus the terminating zero fill the 260-character buffer in NativeName.
constexpr std::size_t kMaxName = 259;

bool HasDir(const std::string& name) { return !ExtractFilePath(name).empty(); }

// A name as the library receives it: converted into a 260-character buffer; an empty name
// is no pointer. Longer names are refused, never cut (a cut name names another table).
class NativeName {
public:
  explicit NativeName(const std::string& name) {
    if (name.size() > kMaxName) throw EVantrelError(VantrelText(18088));
    empty_ = name.empty();
    AnsiToNativeBuf(nullptr, name.c_str(), buf_, 0);
  }
  // The pointer leads into this object, so the NativeName must outlive the library call it is
  // passed to. Callers therefore keep it as a local variable beside the call.
  const char* get() const { return empty_ ? nullptr : buf_; }

private:
  char buf_[kMaxName + 1] = {};
  bool empty_ = true;
};

// Runs a library call; an engine error becomes EVantrelError with "Trying" and the
// function's name on its last line.
template <class F>
void Wrapped(int nameId, F&& f) {
  // An exception of another type passes through unchanged. Since the translated error is also
  // thrown from here, cleanup belongs in the caller's own catch block.
  try {
    f();
  } catch (const EDBEngineError& e) {
    throw EVantrelError(e.GetMessage() + "\r\n" + VantrelText(18051) + " " + VantrelText(nameId));
  }
}

// The client value is the TVantrel pointer given to the engine in RegisterCallBack, which is how a
// plain function reaches the component. The phase byte picks the handler: tuRebuild goes to the
// rebuild handler and other values to the verify handler. The answer is cbrUSEDEF in each case, so
// progress handlers have no way to stop the operation from here.
CBRType VantrelCallBack(CBType type, std::uintptr_t client, void* buffer) {
  if (type != cbGENPROGRESS || !client || !buffer) return cbrUSEDEF;
  auto* v = reinterpret_cast<TVantrel*>(client);
  const auto* b = static_cast<const unsigned char*>(buffer);
  if (b[TU_OFS_PHASE] == tuRebuild) v->DoInfoUpdateRebuild(buffer);
  else v->DoInfoUpdateVerify(buffer);
  return cbrUSEDEF;
}

std::string VersionText(const std::string& file) {
  TVersionInfo info;
  if (file.empty() || !GetFileVersionInfo(file, info)) return "Not Available";
  Word v[4];
  info.GetFileVersion(v);
  return IntToStr(v[0]) + "." + IntToStr(v[1]) + "." + IntToStr(v[2]) + "." + IntToStr(v[3]);
}

// The quick header check's scratch error table: in the private directory, or else in a
// folder of its own under the temporary folder, removed with all it holds afterwards (a
// table in the temporary folder itself would leave a database file there).
class ScratchTable {
public:
  ScratchTable() {
    // The counter is shared by all instances and the process id is added to it, so nested or
    // parallel checks and other processes get different names. The first table of process 4711 is
    // "__TU4711_1.DB".
    static std::atomic<int> counter{0};
    std::string prefix = PrivatePrefix();
    if (prefix.empty()) {
      std::string templ = (std::filesystem::path(GetTempPath()) / "tutil-XXXXXX").string();
      // mkdtemp replaces the X characters in place, so templ holds the real folder name
      // afterwards. If no folder can be made, the table goes into the temporary folder itself and
      // folder_ stays empty, which keeps the destructor from removing that folder.
      if (::mkdtemp(templ.data())) {
        folder_ = templ;
        prefix = FromSystemPath(folder_) + "\\";
      } else {
        prefix = FromSystemPath(GetTempPath());
      }
    }
    name_ = prefix + "__TU" + IntToStr(static_cast<int>(::getpid())) + "_" + IntToStr(++counter) + ".DB";
  }
  // The session that wrote the table should be closed before this runs, as GetTableInfo does by
  // closing it inside the same block.
  ~ScratchTable() {
    DeleteTableFile(name_);
    if (!folder_.empty()) {
      // The overload taking an error_code reports failure through ec instead of throwing, because
      // an exception leaving a destructor would end the program.
      std::error_code ec;
      std::filesystem::remove_all(folder_, ec);
    }
  }
  // A copy would share the name and folder, and the first of the two to be destroyed would delete
  // the table under the other.
  ScratchTable(const ScratchTable&) = delete;
  ScratchTable& operator=(const ScratchTable&) = delete;
  const std::string& Name() const { return name_; }

private:
  std::string name_;
  std::string folder_;  // the folder made for it (platform path), empty in the private directory
};

}  // namespace

// ---- The library ----------------------------------------------------------------------------

struct TVantrel::Library {
  // Init stores a session handle through its pointer. The other entries take that handle as their
  // first argument, and Exit gives it back. The signatures must match the library's exports
  // exactly, since GetProcAddress checks no types.
  DBIResult (*Init)(Word*) = nullptr;
  DBIResult (*Verify)(Word, const char*, const char*, const char*, const char*, Integer, Integer*) = nullptr;
  DBIResult (*Rebuild)(Word, const char*, const char*, const char*, const char*, const char*, CRTblDesc*) = nullptr;
  DBIResult (*DescCount)(Word, const char*, Word*, Word*, Word*, Word*, Word*, Word*, Word*) = nullptr;
  DBIResult (*FillDesc)(Word, CRTblDesc*, const char*, const char*) = nullptr;
  DBIResult (*FillProps)(Word, const char*, CURProps*) = nullptr;
  DBIResult (*Exit)(Word) = nullptr;
  DBIResult (*Outcome)(Word, TURebuildOutcome*) = nullptr;  // optional: what a rebuild did
};

IMPLEMENT_CLASS(TVantrel) {
  Published<&TVantrel::GetCBActive, &TVantrel::SetCBActive>("CBActive", false);
  Published<&TVantrel::GetPack, &TVantrel::SetPack>("Pack", true);
  Published<&TVantrel::GetOptions, &TVantrel::SetOptions>("Options", TVerifyOptions{});
  // Stored(false) keeps the password out of the saved form, so a program has to set it at run
  // time.
  Published<&TVantrel::GetPassword, &TVantrel::SetPassword>("Password").Stored(false);
  Published<&TVantrel::GetTable, &TVantrel::SetTable>("Table");
  Published<&TVantrel::GetTableName, &TVantrel::SetTableName>("TableName");
  Published<&TVantrel::GetErrTableName, &TVantrel::SetErrTableName>("tErrTableName");
  Published<&TVantrel::GetBkUpTableName, &TVantrel::SetBkUpTableName>("tBkUpTableName");
  Published<&TVantrel::GetKeyVTableName, &TVantrel::SetKeyVTableName>("tKeyVTableName");
  Published<&TVantrel::GetProbTableName, &TVantrel::SetProbTableName>("tProbTableName");
  Published<&TVantrel::GetAltStructName, &TVantrel::SetAltStructName>("AltStructName");
  Published<&TVantrel::GetAltStructAlways, &TVantrel::SetAltStructAlways>("AltStructAlways", false);
  Published<&TVantrel::GetAlwaysRebuild, &TVantrel::SetAlwaysRebuild>("AlwaysRebuild", false);
  Published<&TVantrel::GetCBVerifyDialog, &TVantrel::SetCBVerifyDialog>("CBVerifyDialog");
  Published<&TVantrel::GetCBRebuildDialog, &TVantrel::SetCBRebuildDialog>("CBRebuildDialog");
  Published<&TVantrel::OnInfoVerify>("OnInfoVerify");
  Published<&TVantrel::OnInfoRebuild>("OnInfoRebuild");
  Published<&TVantrel::OnInfoVerReb>("OnInfoVerReb");
}

TVantrel::TVantrel(TComponent* owner) : TComponent(owner) {
  // The defaults go straight into the fields rather than through the setters, so no directory is
  // checked and no private directory is added yet. The Get...Name methods add it when a name is
  // needed.
  errTableName_ = "__TUERR.DB";
  keyVTableName_ = VantrelText(18059) + ".DB";
  probTableName_ = VantrelText(18058) + ".DB";
  if (Sessions && Sessions->GetCount() == 1 && Session && Session->GetDatabaseCount() == 0)
    Sessions->OpenSession("VantrelSession");
  // Binding throws when the library is missing, so a TVantrel that was constructed has a usable
  // lib_ and later methods call through it without a test.
  BindLibrary();
}

TVantrel::~TVantrel() {
  // The order matters here: the session needs the password text to remove it, so the wipe follows,
  // and CloseSession calls Exit through lib_, so lib_ is deleted last.
  if (!password_.empty() && Session) Session->RemovePassword(password_);
  Wipe(password_);
  CloseSession();
  FreeCRTblDesc(desc_);
  delete lib_;
}

void TVantrel::BindLibrary() {
  HMODULE h = LoadLibrary("TUTIL32.DLL");
  if (!h) throw EDLLLoadError("Unable to Load TUTIL32.DLL");
  auto* l = new Library;
  // Each address is cast to the type of the pointer it is stored in, so the Library fields define
  // the signatures. An export that is not found leaves a null pointer for the test below.
  auto bind = [h](auto& fn, const char* name) { fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(GetProcAddress(h, name)); };
  bind(l->Init, "TUInit");
  bind(l->Verify, "TUVerifyTable");
  bind(l->Rebuild, "TURebuildTable");
  bind(l->DescCount, "TUGetCRTblDescCount");
  bind(l->FillDesc, "TUFillCRTblDesc");
  bind(l->FillProps, "TUFillCURProps");
  bind(l->Exit, "TUExit");
  bind(l->Outcome, "TUGetRebuildOutcome");
  // Outcome is left out of this test on purpose of being optional, so its caller must check it for
  // null. The other seven are called without a check.
  if (!l->Init || !l->Verify || !l->Rebuild || !l->DescCount || !l->FillDesc || !l->FillProps || !l->Exit) {
    delete l;
    throw EDLLLoadError("Unable to Load TUTIL32.DLL");
  }
  lib_ = l;
}

// One library session exists at a time: a session still open is closed first. A non-null session_
// means open, and on failure it is reset to null before Check raises the error, so a later
// CloseSession does nothing.
void TVantrel::OpenSession() {
  CloseSession();
  session_ = new Word(0);
  DBIResult r = lib_->Init(session_);
  if (r) {
    delete session_;
    session_ = nullptr;
    Check(r);
  }
}

// May be called at any time, also twice in a row, which lets the catch blocks use it without
// knowing how far the operation got. The pointer is cleared before Exit is called, so the handle
// cannot be given back a second time.
void TVantrel::CloseSession() {
  if (!session_) return;
  Word h = *session_;
  delete session_;
  session_ = nullptr;
  if (lib_) lib_->Exit(h);
}

// While the form is being read, the setters mostly store their values, because other properties
// may not have arrived yet. Here the stored values go through the setters again, now with their
// checks. The table comes first, since an empty backup name is derived from it. At design time the
// values stay as stored.
void TVantrel::Loaded() {
  TComponent::Loaded();
  if (GetComponentState().Contains(csDesigning)) return;
  if (!tableName_.empty()) SetTableName(tableName_);
  if (!altStructName_.empty()) SetAltStructName(altStructName_);
  if (!bkUpTableName_.empty()) SetBkUpTableName(bkUpTableName_);
  if (!keyVTableName_.empty()) SetKeyVTableName(keyVTableName_);
  if (!probTableName_.empty()) SetProbTableName(probTableName_);
  if (!errTableName_.empty()) SetErrTableName(errTableName_);
}

// Clears a link when the linked component is destroyed, so the progress handlers do not call a
// dialog that is gone. It depends on the FreeNotification calls in the setters.
void TVantrel::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == rebuildDlg_) SetCBRebuildDialog(nullptr);
  else if (component == verifyDlg_) SetCBVerifyDialog(nullptr);
  else if (component == table_) table_ = nullptr;
}

void TVantrel::SetCBVerifyDialog(TVerifyDlg* value) {
  verifyDlg_ = value;
  if (value) value->FreeNotification(this);
  // Linking a dialog turns the callbacks on, because registration, the dialogs and the progress
  // handlers all do nothing while cbActive_ is false.
  cbActive_ = true;
}

void TVantrel::SetCBRebuildDialog(TRebuildDlg* value) {
  rebuildDlg_ = value;
  if (value) value->FreeNotification(this);
  cbActive_ = true;
}

void TVantrel::SetPassword(const std::string& value) { ReplaceSessionPassword(password_, value); }

// ---- Names ----------------------------------------------------------------------------------

static bool Loading(const TComponent* c) {
  return c->GetComponentState().Contains(csLoading) || c->GetComponentState().Contains(csReading);
}

// Shared setter for the three output tables, where which is 0 for errors, 1 for key violations and
// 2 for problems. A rejected name leaves the property empty, and the getters then fall back to the
// default.
void TVantrel::ApplyOutputName(std::string& prop, const std::string& value, int which) {
  if (value.size() > kMaxName) {
    prop.clear();
    throw EVantrelError(VantrelText(18088));
  }
  prop = value;
  if (Loading(this)) return;
  if (prop.empty()) {
    if (which == 0) prop = "__TUERR.DB";
    else prop = which == 1 ? GetKeyViolName() : GetProblemName();
    // At design time the directory is dropped, so the private directory of the development machine
    // does not end up in the form.
    if (GetComponentState().Contains(csDesigning)) prop = ExtractFileName(prop);
  }
  // Whatever extension was given is replaced, so "out.txt" is stored as "out.DB". A name without a
  // directory skips the check below, as its place is decided when it is used.
  prop = NameWithoutExt(prop) + ".DB";
  std::string dir = ExtractFileDir(prop);
  if (!dir.empty() && !DirectoryExists(dir)) {
    prop.clear();
    throw EVantrelError(VantrelText(18087));
  }
}

void TVantrel::SetErrTableName(const std::string& value) { ApplyOutputName(errTableName_, value, 0); }
void TVantrel::SetKeyVTableName(const std::string& value) { ApplyOutputName(keyVTableName_, value, 1); }
void TVantrel::SetProbTableName(const std::string& value) { ApplyOutputName(probTableName_, value, 2); }

void TVantrel::SetBkUpTableName(const std::string& value) {
  if (value.size() > kMaxName) {
    bkUpTableName_.clear();
    throw EVantrelError(VantrelText(18088));
  }
  // A name the user sets is kept when another table is named; an empty one is derived
  // from whichever table is named.
  bkUpUserSet_ = !value.empty();
  if (Loading(this)) {
    bkUpTableName_ = value;
    return;
  }
  std::string v;
  if (value.empty()) {
    // The stored name must be empty before GetBackupName is called, or the old backup name would
    // be returned instead of one derived from the table. With "C:\data\ORDERS.DB" the result is
    // "C:\data\ORDERS_.DB". Without a table the name stays empty until NameTable asks again.
    bkUpTableName_.clear();
    if (tableName_.empty()) return;
    v = GetBackupName();
  } else {
    v = NameWithoutExt(value);
  }
  bkUpTableName_ = v + ".DB";
  std::string dir = ExtractFileDir(bkUpTableName_);
  if (!dir.empty() && !DirectoryExists(dir)) {
    bkUpTableName_.clear();
    throw EVantrelError(VantrelText(18087));
  }
}

// An empty name is first reset to the default through the setter. Unlike the two getters below,
// this one returns the name with its extension.
std::string TVantrel::GetErrorName() {
  if (errTableName_.empty()) SetErrTableName("");
  if (HasDir(errTableName_)) return errTableName_;
  return PrivatePrefix() + errTableName_;
}

std::string TVantrel::GetKeyViolName() {
  if (keyVTableName_.empty()) return PrivatePrefix() + VantrelText(18059);
  if (HasDir(keyVTableName_)) return NameWithoutExt(keyVTableName_);
  return PrivatePrefix() + NameWithoutExt(keyVTableName_);
}

std::string TVantrel::GetProblemName() {
  if (probTableName_.empty()) return PrivatePrefix() + VantrelText(18058);
  if (HasDir(probTableName_)) return NameWithoutExt(probTableName_);
  return PrivatePrefix() + NameWithoutExt(probTableName_);
}

std::string TVantrel::GetBackupName() { return GetBackupNameFor(tableName_, bkUpTableName_); }

// A stored name that has a directory is returned as it is, less its extension. With nothing
// stored, the table's own name is altered by BackupFileName and keeps the table's directory. The
// result has no extension in either case.
std::string TVantrel::GetBackupNameFor(const std::string& table, const std::string& stored) {
  std::string base;
  if (!stored.empty()) {
    std::string b = NameWithoutExt(stored);
    if (HasDir(b)) return b;
    base = ExtractFilePath(table) + b;
  } else {
    base = table;
  }
  std::string file = NameWithoutExt(ExtractFileName(base));
  return ExtractFilePath(base) + BackupFileName(file);
}

void TVantrel::SetTableName(const std::string& value) { NameTable(value, true); }

// The message for a table that exists but cannot be read: damaged, or locked by another
// program (with the engine's lock error).
std::string TableStateText(const std::string& table, TTableFileState state, const std::string& why) {
  if (state == TTableFileState::Locked) return "The table " + table + " is locked by another program (" + why + ")";
  return "The table " + table + " is damaged: its database's header or schema cannot be read (" + why + ")";
}

// Reached from SetTableName with raiseWhenMissing true and from SetTable with false. In the first
// case a missing or unreadable table is an error and the link to a TTable is dropped. In the
// second the link stays and a table that is not present is passed over quietly.
void TVantrel::NameTable(const std::string& value, bool raiseWhenMissing) {
  tableName_ = value;
  if (value.empty() || Loading(this)) return;
  if (value.size() > kMaxName) {
    tableName_.clear();
    throw EVantrelError(VantrelText(18088));
  }
  if (raiseWhenMissing) table_ = nullptr;
  std::string why;
  TTableFileState state = ProbeTableFile(value, &why);
  // A table that is there but cannot be read now says why; its name stays for a retry.
  if (raiseWhenMissing && state != TTableFileState::Present && state != TTableFileState::Absent)
    throw EVantrelError(TableStateText(value, state, why));
  if (state == TTableFileState::Present) {
    // This does more than read properties: it runs the quick header check, sets errorLevel_ and
    // may ask the user for the master password.
    GetTableInfo(value, tableInfo_);
    if (!SameText(tableInfo_.TableType, "Palvrin")) throw EVantrelError(VantrelText(18082));
    if (bkUpUserSet_) {
      // The setter is given a copy because it writes the very field the argument would refer to.
      // Setting the name again repeats the directory check and keeps bkUpUserSet_ true, whereas
      // the empty string below derives a new name from the new table.
      std::string user = bkUpTableName_;
      SetBkUpTableName(user);
    } else {
      SetBkUpTableName("");
    }
  } else if (raiseWhenMissing) {
    tableName_.clear();
    throw EVantrelError(VantrelText(18084));
  }
}

void TVantrel::SetTable(TTable* value) {
  if (!value) return;
  table_ = value;
  value->FreeNotification(this);
  if (Loading(this)) return;
  std::string file = TableFileOf(value);
  if (file.size() > kMaxName) throw EVantrelError(VantrelText(18088));
  // The name is kept even if the file does not exist yet. Table information is read only when it
  // does.
  tableName_ = file;
  if (TableFileExists(file)) NameTable(file, false);
}

void TVantrel::SetAltStructName(const std::string& value) {
  if (value.empty()) {
    altStructName_.clear();
    // AltStructAlways demands a structure table, so its name cannot be emptied while that is on.
    // During loading the test is skipped, as the two properties may arrive in either order.
    if (altStructAlways_ && !Loading(this)) throw EVantrelError(VantrelText(18089));
    return;
  }
  if (value.size() > kMaxName) {
    altStructName_.clear();
    throw EVantrelError(VantrelText(18088));
  }
  altStructName_ = NameWithoutExt(value) + ".DB";
  if (Loading(this)) return;
  if (TableFileExists(altStructName_)) {
    GetTableInfo(altStructName_, altTableInfo_);
    if (!SameText(altTableInfo_.TableType, "Palvrin")) throw EVantrelError(VantrelText(18082));
  } else {
    altStructName_.clear();
    throw EVantrelError(VantrelText(18088));
  }
}

// Each option sets the bit numbered by its enum value, so the option with value 3 adds 8. The
// order of the enum is therefore part of the library interface and must not be changed.
Integer TVantrel::GetiOptions() const {
  Integer v = 0;
  for (int i = vTU_Append_Errors; i <= vTU_No_Lock; ++i)
    if (options_.Contains(static_cast<TVerifyOption>(i))) v |= 1 << i;
  return v;
}

// ---- Table information ----------------------------------------------------------------------

void TVantrel::GetTableInfo(const std::string& fileName, TTableInfo& info) {
  // Resetting first means that a failed call leaves defaults, not the data of the table read
  // before.
  info = TTableInfo{};
  if (fileName.empty()) throw EVantrelError(VantrelText(18080));
  NativeName name(NameWithoutExt(fileName));
  CURProps props{};
  OpenSession();
  try {
    Check(lib_->FillProps(*session_, name.get(), &props));
  } catch (...) {
    CloseSession();
    throw;
  }
  CloseSession();
  info.TableType = std::string(props.szTableType).substr(0, 32);
  info.FieldCount = props.iFields;
  info.RecordSize = props.iRecSize;
  info.KeySize = props.iKeySize;
  info.IndexCount = props.iIndexes;
  info.ValCheckCount = props.iValChecks;
  info.RefIntCount = props.iRefChecks;
  info.RestructureVersion = props.iRestrVersion;
  info.AuxPasswordCount = props.iPasswords;
  info.Protected = props.bProtected;
  info.LanguageDriver = std::string(props.szLangDriver).substr(0, 32);
  info.BlockSizeKB = props.iBlockSize;

  // The quick header check writes its findings to a scratch table of its own in the
  // private directory, never to a table of the user's.
  errorLevel_ = 0;
  {
    // The block limits the scratch table's life. CloseSession runs on both paths before the block
    // is left, so the library is done with the table when the destructor deletes it.
    ScratchTable scratch;
    NativeName scratchName(scratch.Name());
    OpenSession();
    try {
      Check(lib_->Verify(*session_, name.get(), "Palvrin", scratchName.get(), nullptr, 40, &errorLevel_));
    } catch (...) {
      CloseSession();
      throw;
    }
    CloseSession();
  }

  // The table list is read through Session, so a protected table needs its password added there
  // first. SetPassword does that and keeps the password for later calls. The user is asked only if
  // none is set, and the local copy is wiped once it has been handed over.
  if (info.Protected && password_.empty()) {
    std::string answer = AskMasterPassword();
    if (answer.empty()) return;  // no password: the table list is not read
    SetPassword(answer);
    Wipe(answer);
  }
  TBLFullDesc d;
  if (ReadTableEntry(fileName, d)) {
    info.RecordCount = d.tblExt.iRecords;
    // Both sources must agree: the engine's flag and a header check below level 3. At level 3 the
    // information counts as invalid even if the flag is set. ExecuteVerifyRebuild relies on this
    // value to choose the structure.
    info.ValidInfo = d.tblExt.bValidInfo && errorLevel_ < 3;
  }
}

// ---- Versions -------------------------------------------------------------------------------

std::string TVantrel::GetVersionTU() { return VersionText(FindLibraryFile("TUTIL32.DLL")); }

std::string TVantrel::GetVersionBDE() {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly("Software\\Tevanne\\Database Engine")) return "Not Available";
  // A missing key, a missing value and an empty path all end in "Not Available", so no exception
  // is needed for an engine that is not installed.
  std::string path = reg.ValueExists("DLLPATH") ? reg.ReadString("DLLPATH") : std::string();
  reg.CloseKey();
  if (path.empty()) return "Not Available";
  char last = path.back();
  if (last != '\\' && last != '/') path += "\\";
  return VersionText(FindLibraryFile(path + "Dbeng32.dll"));
}

// ---- Descriptors ----------------------------------------------------------------------------

CRTblDesc* TVantrel::NewCRTblDesc(Word fields, Word indexes, Word secRecs, Word valChecks, Word rints, Word optParams,
                                  Word optDataLen) {
  // A count of zero gives a null pointer, and the braces zero each array. With 5 fields, 2 indexes
  // and no security records, pfldDesc has 5 entries, pidxDesc has 2 and psecDesc is null.
  // FreeCRTblDesc depends on these exact allocations.
  auto* d = new CRTblDesc{};
  d->iFldCount = fields;
  d->pfldDesc = fields ? new FLDDesc[fields]{} : nullptr;
  d->iIdxCount = indexes;
  d->pidxDesc = indexes ? new IDXDesc[indexes]{} : nullptr;
  d->iSecRecCount = secRecs;
  d->psecDesc = secRecs ? new SECDesc[secRecs]{} : nullptr;
  d->iValChkCount = valChecks;
  d->pvchkDesc = valChecks ? new VCHKDesc[valChecks]{} : nullptr;
  d->iRintCount = rints;
  d->printDesc = rints ? new RINTDesc[rints]{} : nullptr;
  d->iOptParams = optParams;
  d->pfldOptParams = optParams ? new FLDDesc[optParams]{} : nullptr;
  // optDataLen counts blocks of TU_OPTDATA_LEN bytes, not bytes. The cast makes the multiplication
  // run in size_t.
  d->pOptData = optDataLen ? new Byte[static_cast<std::size_t>(optDataLen) * TU_OPTDATA_LEN]{} : nullptr;
  return d;
}

// Accepts null, which the error path of BuildDescriptor needs. Password hashes are zeroed before
// their memory is released.
void TVantrel::FreeCRTblDesc(CRTblDesc* d) {
  if (!d) return;
  delete[] d->pfldDesc;
  delete[] d->pidxDesc;
  if (d->psecDesc) {
    // The loop trusts iSecRecCount to match the allocated length, so the count must not be raised
    // after NewCRTblDesc.
    for (Word i = 0; i < d->iSecRecCount; ++i) std::memset(d->psecDesc[i].szPasswordHash, 0, sizeof d->psecDesc[i].szPasswordHash);
    delete[] d->psecDesc;
  }
  delete[] d->pvchkDesc;
  delete[] d->printDesc;
  delete[] d->pfldOptParams;
  delete[] d->pOptData;
  std::memset(d->szPasswordHash, 0, sizeof d->szPasswordHash);
  delete d;
}

// The component takes ownership of the descriptor and frees the one it held. Passing the current
// one again must return early, or it would be freed and then kept.
void TVantrel::SetpCRTblDesc(CRTblDesc* desc) {
  if (desc == desc_) return;
  FreeCRTblDesc(desc_);
  desc_ = desc;
}

// Works in two library calls: one returns the counts to allocate for, the other fills the arrays.
// The result belongs to the component and lasts until the next build, so callers must neither free
// it nor hold on to it.
CRTblDesc* TVantrel::BuildDescriptor(const std::string& fileName) {
  NativeName name(NameWithoutExt(fileName));
  Word counts[7] = {};
  OpenSession();
  CRTblDesc* d = nullptr;
  try {
    Wrapped(18049, [&] {
      // The order of the seven counts is the order of NewCRTblDesc's parameters, and the two must
      // be changed together.
      Check(lib_->DescCount(*session_, name.get(), &counts[0], &counts[1], &counts[2], &counts[3], &counts[4], &counts[5],
                            &counts[6]));
    });
    // The old descriptor is released only after the count call has succeeded, so a failure there
    // leaves it in place. desc_ is then null until the new one is completely filled.
    FreeCRTblDesc(desc_);
    desc_ = nullptr;
    d = NewCRTblDesc(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], counts[6]);
    std::strncpy(d->szTblName, NameWithoutExt(fileName).c_str(), DBIMAXTBLNAMELEN);
    std::strncpy(d->szTblType, "Palvrin", DBIMAXNAMELEN);
    std::strncpy(d->szErrTblName, GetErrorName().c_str(), DBIMAXPATHLEN);
    d->bPack = pack_;
    // With no password set, NativeName hands the library a null pointer rather than an empty
    // string.
    NativeName pw(password_);
    Wrapped(18053, [&] { Check(lib_->FillDesc(*session_, d, name.get(), pw.get())); });
  } catch (...) {
    FreeCRTblDesc(d);
    CloseSession();
    throw;
  }
  CloseSession();
  desc_ = d;
  return d;
}

CRTblDesc* TVantrel::GetpCRTblDesc() { return BuildDescriptor(tableName_); }

CRTblDesc* TVantrel::GetpAltCRTblDesc() {
  // Null tells ExecuteVerifyRebuild that no alternative structure is available. Otherwise the
  // result replaces the descriptor from GetpCRTblDesc, as both are kept in desc_.
  if (altStructName_.empty()) return nullptr;
  return BuildDescriptor(altStructName_);
}

// ---- Operations -----------------------------------------------------------------------------

void TVantrel::RegisterCallBack() {
  if (!cbActive_) return;
  // The engine keeps the addresses of this object and of progress_, so each registration must be
  // matched by UnregisterCallBack before the component goes away.
  Check(DbiRegisterCallBack(nullptr, cbGENPROGRESS, reinterpret_cast<std::uintptr_t>(this), sizeof progress_, progress_,
                            &VantrelCallBack));
}

void TVantrel::UnregisterCallBack() {
  if (!cbActive_) return;
  // Errors are shown, not thrown, because this also runs inside catch blocks, where a new
  // exception would replace the one being handled.
  try {
    Check(DbiRegisterCallBack(nullptr, cbGENPROGRESS, 0, sizeof progress_, progress_, nullptr));
  } catch (Exception& e) {
    if (Application) Application->ShowException(&e);
  }
}

void TVantrel::ExecuteVerify() {
  if (tableName_.empty()) throw EVantrelError(VantrelText(18080));
  // The names are converted before the callback is registered, so one that is too long throws
  // while there is nothing to undo.
  NativeName name(NameWithoutExt(tableName_));
  NativeName err(GetErrorName());
  RegisterCallBack();
  // Decided once, so that showing and hiding the dialog follow the same condition.
  bool dialog = cbActive_ && verifyDlg_;
  try {
    if (dialog) verifyDlg_->CreateShow();
    errorLevel_ = 0;
    Wrapped(18054, [&] {
      // Opening the session inside Wrapped gives an engine error from Init the same added line as
      // one from Verify.
      OpenSession();
      Check(lib_->Verify(*session_, name.get(), "Palvrin", err.get(), nullptr, GetiOptions(), &errorLevel_));
    });
  } catch (...) {
    CloseSession();
    if (dialog) verifyDlg_->HideDestroy();
    UnregisterCallBack();
    throw;
  }
  CloseSession();
  if (dialog) verifyDlg_->HideDestroy();
  UnregisterCallBack();
}

void TVantrel::ExecuteRebuild(CRTblDesc* pCRTblDesc) {
  if (!pCRTblDesc) throw EVantrelError(VantrelText(18085));
  // A descriptor from outside becomes the component's property here and is freed by it later. One
  // that came from GetpCRTblDesc or GetpAltCRTblDesc is already desc_ and is left alone.
  if (pCRTblDesc != desc_) SetpCRTblDesc(pCRTblDesc);
  if (tableName_.empty()) throw EVantrelError(VantrelText(18086));
  NativeName name(NameWithoutExt(tableName_));
  NativeName backup(GetBackupName());
  NativeName keyViol(GetKeyViolName());
  NativeName problem(GetProblemName());
  RegisterCallBack();
  bool dialog = cbActive_ && rebuildDlg_;
  try {
    if (dialog) rebuildDlg_->CreateShow();
    Wrapped(18055, [&] {
      OpenSession();
      // Cleared first, so a library without the Outcome entry leaves zero counts rather than those
      // of an earlier rebuild.
      rebuildOutcome_ = TURebuildOutcome{};
      DBIResult r = lib_->Rebuild(*session_, name.get(), "Palvrin", backup.get(), keyViol.get(), problem.get(), desc_);
      // The counts are kept whatever the result: a rebuild that lost rows says how many.
      if (lib_->Outcome) lib_->Outcome(*session_, &rebuildOutcome_);
      // The result is checked after the counts are fetched, because Check throws and the session
      // that holds them is closed in the catch block.
      Check(r);
    });
  } catch (...) {
    CloseSession();
    if (dialog) rebuildDlg_->HideDestroy();
    UnregisterCallBack();
    throw;
  }
  CloseSession();
  if (dialog) rebuildDlg_->HideDestroy();
  UnregisterCallBack();
}

void TVantrel::DoInfoUpdateVerify(const void* buffer) {
  if (!cbActive_) return;
  const auto* b = static_cast<const unsigned char*>(buffer);
  SmallInt pct;
  // Copied byte by byte because the offset in the buffer need not be aligned for a SmallInt. The
  // text below is read with a length limit, so it may fill its field without a terminating zero.
  std::memcpy(&pct, b + TU_OFS_PERCENT, 2);
  std::string text(reinterpret_cast<const char*>(b + TU_OFS_TEXT), strnlen(reinterpret_cast<const char*>(b + TU_OFS_TEXT), TU_TEXT_LEN));
  Byte phase = b[TU_OFS_PHASE], index = b[TU_OFS_INDEX], count = b[TU_OFS_INDEXES];
  // The gauges take an unsigned Word, in which -1 would turn into 65535, so negative values are
  // shown as 0. The event further down receives the original number.
  Word value = static_cast<Word>(std::max<int>(0, pct));
  if (verifyDlg_ && verifyDlg_->IsCreated()) {
    switch (phase) {
      case 0: verifyDlg_->SetGuageHeader(value); break;
      case 1: verifyDlg_->SetGuageIndex(value); break;
      case 2: verifyDlg_->SetGaugeData(value); break;
      case 3: verifyDlg_->SetGaugeHeaderIdx(value); break;
      case 4: verifyDlg_->SetGaugeIndexIdx(value); break;
      case 5: verifyDlg_->SetGaugeDataIdx(value); break;
      case 6:
        verifyDlg_->SetGaugeIntegrity(value);
        verifyDlg_->SetZeroOfLabel(IntToStr(index));
        verifyDlg_->SetOfZeroLabel(IntToStr(count));
        break;
      case 7: verifyDlg_->SetStatusLabel(text); break;
      default: break;
    }
  }
  if (OnInfoVerify) {
    TVerifyCBData rec;
    rec.PercentDone = pct;
    rec.TableName = text.substr(0, 82);
    // Phases above TURebuild are reduced to it, so the event gets no value beyond that one.
    rec.Process = static_cast<TUVerifyProcess>(std::min<int>(phase, TURebuild));
    rec.CurIndex = index;
    rec.TotalIndex = count;
    OnInfoVerify(this, rec);
  }
}

void TVantrel::DoInfoUpdateRebuild(const void* buffer) {
  if (!cbActive_) return;
  const auto* b = static_cast<const unsigned char*>(buffer);
  SmallInt pct;
  std::memcpy(&pct, b + TU_OFS_PERCENT, 2);
  std::string text(reinterpret_cast<const char*>(b + TU_OFS_TEXT), strnlen(reinterpret_cast<const char*>(b + TU_OFS_TEXT), TU_TEXT_LEN));
  if (rebuildDlg_ && rebuildDlg_->IsCreated()) {
    // The sign tells two kinds of report apart: zero or more is a percentage, while a negative
    // value means that the text carries the message. A percentage therefore clears the label, and
    // the event receives Message only with a negative value.
    if (pct >= 0) {
      rebuildDlg_->SetGuageRebuild(static_cast<Word>(pct));
      rebuildDlg_->SetNumPackedLabel("");
    } else {
      rebuildDlg_->SetNumPackedLabel(text);
    }
    rebuildDlg_->Refresh();
  }
  if (OnInfoRebuild) {
    TRebuildCBData rec;
    rec.PercentDone = pct;
    if (pct < 0) rec.Message = text.substr(0, 128);
    OnInfoRebuild(this, rec);
  }
}

void TVantrel::Report(const std::string& message, TUVerRebProcess process, bool& abort) {
  // Without a handler abort keeps its value, so the sequence in ExecuteVerifyRebuild runs on.
  if (OnInfoVerReb) OnInfoVerReb(this, message, process, abort);
}

void TVantrel::ExecuteVerifyRebuild() {
  bool abort = false;
  // Set at the start so that each early return on abort, and an exception from the verify or
  // rebuild, leaves vrAborted without setting it again.
  outcome_ = vrAborted;
  Report(VantrelText(18060) + tableName_, TUVerifying, abort);
  if (abort) return;
  ExecuteVerify();
  std::string level = IntToStr(errorLevel_);
  // ValidInfo dates from when the table was named, while errorLevel_ comes from the verify just
  // done. With valid information, level 0 needs no rebuild and level 2 rebuilds from the table's
  // own structure. Level 3 needs the alternative structure, and level 4 or more cannot be rebuilt.
  if (tableInfo_.ValidInfo && errorLevel_ == 0 && !alwaysRebuild_) {
    outcome_ = vrNotNeeded;
    Report(VantrelText(18066), TUVerifying, abort);
    return;
  }
  if (tableInfo_.ValidInfo && errorLevel_ < 3 && !altStructAlways_) {
    if (OnInfoVerReb) {
      Report(VantrelText(18061) + level, TUVerifying, abort);
      if (abort) return;
      Report(VantrelText(18062) + tableName_, TUVerifying, abort);
      if (abort) return;
      Report(VantrelText(18065), TURebuilding, abort);
      if (abort) return;
    }
    ExecuteRebuild(GetpCRTblDesc());
    outcome_ = vrRebuilt;
    Report(VantrelText(18064), TURebuilding, abort);
    return;
  }
  // Reached when the table's own structure cannot be used, because its information is invalid or
  // the level is 3, or when AltStructAlways rules it out.
  if (errorLevel_ < 4) {
    if (OnInfoVerReb) {
      Report(VantrelText(18061) + level, TUVerifying, abort);
      if (abort) return;
      Report(VantrelText(18062) + altStructName_, TUVerifying, abort);
      if (abort) return;
      Report(VantrelText(18065), TURebuilding, abort);
      if (abort) return;
    }
    CRTblDesc* alt = altStructName_.empty() ? nullptr : GetpAltCRTblDesc();
    if (!alt) {
      outcome_ = vrCannotRebuild;
      Report(tableName_ + " Can't be rebuild due to header damage and no alt structure specified", TURebuilding, abort);
      return;
    }
    ExecuteRebuild(alt);
    outcome_ = vrRebuilt;
    // The rebuild is finished and outcome_ is set, so an abort requested in this last report has
    // no effect.
    Report(VantrelText(18064), TURebuilding, abort);
    return;
  }
  outcome_ = vrCannotRebuild;
  Report(tableName_ + VantrelText(18063) + level, TURebuilding, abort);
}
