// TIdxUtl: the table's list entry, its index list, checks and regeneration.
#include <mendwell/VantrelIdx.h>

#include <classes/Published.h>
#include <db/DBTables.h>
#include <db/TableFiles.h>
#include <rtl/Paths.h>
#include <rtl/Strings.h>
#include <vcl/Dialogs.h>

#include <cstring>

using namespace mendwell::detail;

namespace {

// The name stored for a table: the extension cut (only the extension, so that a folder
// with a "." in its name stays whole) and ".DB" put in its place.
std::string StoredName(const std::string& value) {
  // ExtractFileExt gives an empty string for a name without an extension, so nothing is cut and
  // ".DB" is simply added: "v1.2/COUNTRY" becomes "v1.2/COUNTRY.DB", and "v1.2/COUNTRY.DBF"
  // becomes the same.
  std::string ext = ExtractFileExt(value);
  return value.substr(0, value.size() - ext.size()) + ".DB";
}

}  // namespace

IMPLEMENT_CLASS(TIdxUtl) {
  // Stored(false) keeps the password out of a saved form, so it has to be set again at run time or
  // asked for by ReadEntry.
  Published<&TIdxUtl::GetPassword, &TIdxUtl::SetPassword>("Password").Stored(false);
  Published<&TIdxUtl::GetRegenAll, &TIdxUtl::SetRegenAll>("RegenAll", false);
  Published<&TIdxUtl::GetTable, &TIdxUtl::SetTable>("Table");
  Published<&TIdxUtl::GetTableName, &TIdxUtl::SetTableName>("TableName");
  Published<&TIdxUtl::onInfoIdxCheck>("onInfoIdxCheck");
  Published<&TIdxUtl::onInfoIdxRegen>("onInfoIdxRegen");
}

TIdxUtl::TIdxUtl(TComponent* owner) : TComponent(owner) {}

// The session must forget the password before Wipe clears it, because RemovePassword finds it by
// its text.
TIdxUtl::~TIdxUtl() {
  if (!password_.empty() && Session) Session->RemovePassword(password_);
  Wipe(password_);
  CloseIndexList();
}

// Pairs with the FreeNotification call in SetTable: when the table component is freed first,
// table_ is cleared instead of dangling.
void TIdxUtl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == table_) table_ = nullptr;
}

void TIdxUtl::SetPassword(const std::string& value) { ReplaceSessionPassword(password_, value); }

// A bare file name has no folder part and is taken to lie in the current directory.
std::string TIdxUtl::DatabaseDir(const std::string& file) const {
  std::string dir = ExtractFileDir(file);
  return dir.empty() ? GetCurrentDir() : dir;
}

// An empty name is ignored and the former table kept. Otherwise the name replaces a table
// component set earlier, and a missing file is an error.
void TIdxUtl::SetTableName(const std::string& value) {
  if (value.empty()) return;
  if (value.size() > 259) throw EVantrelError(VantrelText(18088));
  table_ = nullptr;
  tableName_ = StoredName(value);
  NameTable(tableName_, true);
}

// Unlike SetTableName, this takes the file from the component and accepts a file that is not there
// yet: NameTable then returns quietly.
void TIdxUtl::SetTable(TTable* value) {
  if (!value) return;
  table_ = value;
  value->FreeNotification(this);
  std::string file = TableFileOf(value);
  if (file.size() > 259) throw EVantrelError(VantrelText(18088));
  tableName_ = file;
  NameTable(file, false);
}

void TIdxUtl::NameTable(const std::string& file, bool raiseWhenMissing) {
  std::string why;
  TTableFileState state = ProbeTableFile(file, &why);
  // A file that is neither present nor absent is reported with the probe's own reason; one that is
  // plainly absent gets the general message below and its name is cleared.
  if (raiseWhenMissing && state != TTableFileState::Present && state != TTableFileState::Absent)
    throw EVantrelError(TableStateText(file, state, why));
  if (state != TTableFileState::Present) {
    if (raiseWhenMissing) {
      tableName_.clear();
      throw EVantrelError(VantrelText(18084));
    }
    return;
  }
  // The entry is read first because the type check needs it; the index list is opened only for a
  // table that passes.
  ReadEntry(file);
  if (!SameText(entry_.tblBase.szType, "Palvrin")) throw EVantrelError(VantrelText(18082));
  OpenIndexList(file);
}

void TIdxUtl::ReadEntry(const std::string& file) {
  // Cleared first so that no field of the previous table survives when a check or the read below
  // throws.
  std::memset(&entry_, 0, sizeof entry_);
  if (file.empty()) throw EVantrelError(VantrelText(18080));
  dbName_ = DatabaseDir(file);
  ReadTableEntry(file, entry_);
  // Asked only for a protected table while no password is held, so setting Password beforehand
  // avoids the box. An empty answer leaves the password unset and is no error here.
  if (entry_.tblExt.bProtected && password_.empty()) {
    std::string answer = AskMasterPassword();
    if (!answer.empty()) SetPassword(answer);
    Wipe(answer);
  }
}

// The cursor goes before the database it was opened on. Nulling both handles makes a repeated call
// harmless, which OpenIndexList and the destructor rely on.
void TIdxUtl::CloseIndexList() {
  if (indexList_) DbiCloseCursor(&indexList_);
  indexList_ = nullptr;
  if (listDb_) DbiCloseDatabase(&listDb_);
  listDb_ = nullptr;
}

void TIdxUtl::OpenIndexList(const std::string& file) {
  CloseIndexList();
  // The list cursor keeps a database handle of its own: the session's database is
  // released at once, as the cursor outlives it.
  Check(DbiOpenDatabase(DatabaseDir(file).c_str(), nullptr, dbiREADONLY, dbiOPENSHARED, nullptr, &listDb_));
  std::string table = ExtractFileName(file);
  DBIResult r = DbiOpenIndexList(listDb_, table.c_str(), nullptr, &indexList_);
  // The result is kept in r so that the database handle can be released before Check throws.
  if (r) {
    DbiCloseDatabase(&listDb_);
    listDb_ = nullptr;
    Check(r);
  }
}

// Reads to the end even after finding an outdated index, so that the event fires for each record
// read. An empty list gives true.
bool TIdxUtl::CheckIndexes() {
  Check(DbiSetToBegin(indexList_));
  bool result = true;
  IDXDesc d;
  while (DbiGetNextRecord(indexList_, dbiNOLOCK, reinterpret_cast<pBYTE>(&d), nullptr) == DBIERR_NONE) {
    if (d.bOutofDate) result = false;
    if (onInfoIdxCheck) onInfoIdxCheck(this, d.szName[0] ? std::string(d.szName) : std::string("Primary"), !d.bOutofDate);
  }
  return result;
}

void TIdxUtl::RegenIndex() {
  if (tableName_.empty() && !table_) throw EVantrelError(VantrelText(18090));
  // Regeneration writes, and listDb_ was opened read-only, so a separate database is taken from
  // the session and given back on both the normal and the failing path.
  TDatabase* db = Session->OpenDatabase(DatabaseDir(tableName_));
  try {
    Check(DbiSetToBegin(indexList_));
    IDXDesc d;
    std::string table = ExtractFileName(tableName_);
    while (DbiGetNextRecord(indexList_, dbiNOLOCK, reinterpret_cast<pBYTE>(&d), nullptr) == DBIERR_NONE) {
      bool upToDate = !d.bOutofDate;
      bool skip = upToDate;
      if (onInfoIdxRegen) onInfoIdxRegen(this, d.szName[0] ? std::string(d.szName) : std::string("Primary"), upToDate, skip);
      // An outdated index starts with skip false and a current one with skip true; regenAll_
      // overrides skip, whatever it holds after the event.
      if (skip && !regenAll_) continue;
      Check(DbiRegenIndex(db->GetHandle(), nullptr, table.c_str(), nullptr, d.szName, nullptr, d.iIndexId));
    }
  } catch (...) {
    Session->CloseDatabase(db);
    throw;
  }
  Session->CloseDatabase(db);
  // The engine's list is a snapshot: read it again so that later checks see the result.
  OpenIndexList(tableName_);
}
