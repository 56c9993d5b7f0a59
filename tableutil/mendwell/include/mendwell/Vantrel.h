// TVantrel: verifies and rebuilds one Palvrin table through the engine's table-utility
// library ("TUTIL32.DLL", loaded by name). The application names the table (TableName or
// Table), the output tables the library writes (error, backup, key-violation and problem
// tables) and optionally a table whose structure a rebuild may borrow, then calls
// ExecuteVerify, ExecuteRebuild or ExecuteVerifyRebuild.
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/SetOf.h>
#include <classes/TypInfo.h>
#include <rtl/Exceptions.h>
#include <tutil/TUtil.h>

#include <string>

class TTable;
class TVerifyDlg;
class TRebuildDlg;
struct CRTblDesc;
struct TBLFullDesc;

RTL_DECLARE_EXCEPTION(EVantrelError, Exception)
RTL_DECLARE_EXCEPTION(EDLLLoadError, Exception)

enum TVerifyOption { vTU_Append_Errors, vTU_No_Secondary, vTU_No_Warnings, vTU_Header_Only, vTU_Dialog_Hide, vTU_No_Lock };
ENUM_TYPE_INFO(TVerifyOption, vTU_Append_Errors, vTU_No_Secondary, vTU_No_Warnings, vTU_Header_Only, vTU_Dialog_Hide,
               vTU_No_Lock)
using TVerifyOptions = SetOf<TVerifyOption>;

enum TUVerifyProcess {
  TUVerifyHeader, TUVerifyIndex, TUVerifyData, TUVerifySXHeader, TUVerifySXIndex, TUVerifySXData,
  TUVerifySXIntegrity, TUVerifyTableName, TURebuild
};
enum TUVerRebProcess { TUVerifying, TURebuilding };

// How the last ExecuteVerifyRebuild ended (readable also without an OnInfoVerReb handler).
enum TVerRebOutcome { vrNone, vrNotNeeded, vrRebuilt, vrCannotRebuild, vrAborted };

struct TTableInfo {
  std::string TableType;
  Word FieldCount = 0;
  Word RecordSize = 0;
  Word KeySize = 0;
  Word IndexCount = 0;
  Word ValCheckCount = 0;
  Word RefIntCount = 0;
  Word RestructureVersion = 0;
  Word AuxPasswordCount = 0;
  bool Protected = false;
  std::string LanguageDriver;
  Word BlockSizeKB = 0;
  Integer RecordCount = 0;
  bool ValidInfo = false;
};

struct TVerifyCBData {
  SmallInt PercentDone = 0;
  std::string TableName;  // at most 82 characters
  TUVerifyProcess Process = TUVerifyHeader;
  Word CurIndex = 0;
  Word TotalIndex = 0;
};

struct TRebuildCBData {
  Integer PercentDone = 0;
  std::string Message;  // at most 128 characters
};

using TInfoVerifyEvent = TEvent<void(TObject* Sender, const TVerifyCBData& VerifyCBRec)>;
using TInfoRebuildEvent = TEvent<void(TObject* Sender, const TRebuildCBData& RebuildCBRec)>;
using TInfoVerRebEvent = TEvent<void(TObject* Sender, const std::string& AMessage, TUVerRebProcess Process, bool& Abort)>;

// Text of the package's string table.
std::string VantrelText(int id);
enum class TTableFileState;
// The message for a table that exists but cannot be read now (damaged, or locked by another
// program, with the engine's error).
std::string TableStateText(const std::string& table, TTableFileState state, const std::string& why);

class TVantrel : public TComponent {
  DECLARE_CLASS(TVantrel, TComponent)
public:
  explicit TVantrel(TComponent* owner);
  ~TVantrel() override;

  bool GetCBActive() const { return cbActive_; }
  void SetCBActive(bool v) { cbActive_ = v; }
  bool GetPack() const { return pack_; }
  void SetPack(bool v) { pack_ = v; }
  TVerifyOptions GetOptions() const { return options_; }
  void SetOptions(TVerifyOptions v) { options_ = v; }
  // The master password: registered with the default session, never stored in form files.
  const std::string& GetPassword() const { return password_; }
  void SetPassword(const std::string& value);
  TTable* GetTable() const { return table_; }
  void SetTable(TTable* value);
  const std::string& GetTableName() const { return tableName_; }
  void SetTableName(const std::string& value);
  const std::string& GetErrTableName() const { return errTableName_; }
  void SetErrTableName(const std::string& value);
  const std::string& GetBkUpTableName() const { return bkUpTableName_; }
  void SetBkUpTableName(const std::string& value);
  const std::string& GetKeyVTableName() const { return keyVTableName_; }
  void SetKeyVTableName(const std::string& value);
  const std::string& GetProbTableName() const { return probTableName_; }
  void SetProbTableName(const std::string& value);
  const std::string& GetAltStructName() const { return altStructName_; }
  void SetAltStructName(const std::string& value);
  bool GetAltStructAlways() const { return altStructAlways_; }
  void SetAltStructAlways(bool v) { altStructAlways_ = v; }
  bool GetAlwaysRebuild() const { return alwaysRebuild_; }
  void SetAlwaysRebuild(bool v) { alwaysRebuild_ = v; }
  TVerifyDlg* GetCBVerifyDialog() const { return verifyDlg_; }
  void SetCBVerifyDialog(TVerifyDlg* value);
  TRebuildDlg* GetCBRebuildDialog() const { return rebuildDlg_; }
  void SetCBRebuildDialog(TRebuildDlg* value);

  TInfoVerifyEvent OnInfoVerify;
  TInfoRebuildEvent OnInfoRebuild;
  TInfoVerRebEvent OnInfoVerReb;

  Integer GetErrorLevel() const { return errorLevel_; }
  const TTableInfo& GetTableInfo() const { return tableInfo_; }
  const TTableInfo& GetAltTableInfo() const { return altTableInfo_; }
  TVerRebOutcome GetLastOutcome() const { return outcome_; }
  // What the last rebuild read, kept, set aside and lost (zeros when the library cannot say).
  const TURebuildOutcome& GetRebuildOutcome() const { return rebuildOutcome_; }

  std::string GetErrorName();
  std::string GetBackupName();
  std::string GetKeyViolName();
  std::string GetProblemName();
  std::string GetVersionTU();
  std::string GetVersionBDE();
  Integer GetiOptions() const;

  // The operations.
  void ExecuteVerify();
  void ExecuteRebuild(CRTblDesc* pCRTblDesc);
  void ExecuteVerifyRebuild();
  CRTblDesc* GetpCRTblDesc();
  CRTblDesc* GetpAltCRTblDesc();
  void SetpCRTblDesc(CRTblDesc* desc);
  CRTblDesc* GetCurrentCRTblDesc() const { return desc_; }

  // One progress report of the library (the 270-byte buffer) as dialog updates and events.
  void DoInfoUpdateVerify(const void* buffer);
  void DoInfoUpdateRebuild(const void* buffer);

  // Fills a TTableInfo for a table file (also sets ErrorLevel from a quick header check).
  void GetTableInfo(const std::string& fileName, TTableInfo& info);

  // Allocates and frees a table descriptor with arrays for the given counts.
  static CRTblDesc* NewCRTblDesc(Word fields, Word indexes, Word secRecs, Word valChecks, Word rints,
                                 Word optParams, Word optDataLen);
  static void FreeCRTblDesc(CRTblDesc* desc);

protected:
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  struct Library;
  void BindLibrary();
  void OpenSession();
  void CloseSession();
  void Report(const std::string& message, TUVerRebProcess process, bool& abort);
  void RegisterCallBack();
  void UnregisterCallBack();
  CRTblDesc* BuildDescriptor(const std::string& fileName);
  void ApplyOutputName(std::string& prop, const std::string& value, int which);
  std::string GetBackupNameFor(const std::string& table, const std::string& stored);
  void NameTable(const std::string& value, bool raiseWhenMissing);

  Library* lib_ = nullptr;
  Word* session_ = nullptr;
  CRTblDesc* desc_ = nullptr;
  bool cbActive_ = false;
  bool pack_ = true;
  TVerifyOptions options_;
  std::string password_;
  TTable* table_ = nullptr;
  std::string tableName_;
  std::string errTableName_, bkUpTableName_, keyVTableName_, probTableName_;
  bool bkUpUserSet_ = false;
  std::string altStructName_;
  bool altStructAlways_ = false;
  bool alwaysRebuild_ = false;
  TVerifyDlg* verifyDlg_ = nullptr;
  TRebuildDlg* rebuildDlg_ = nullptr;
  Integer errorLevel_ = 0;
  TTableInfo tableInfo_, altTableInfo_;
  TVerRebOutcome outcome_ = vrNone;
  TURebuildOutcome rebuildOutcome_{};
  unsigned char progress_[270] = {};
};

namespace mendwell::detail {
// A name without extension: the file-name part cut before its first ".", the folder kept.
std::string NameWithoutExt(const std::string& name);
// The backup file name of a file name (without folder or extension).
std::string BackupFileName(const std::string& name);
// The private directory of the default session with a trailing "\" ("" when none).
std::string PrivatePrefix();
// Overwrites a string's characters before it is cleared.
void Wipe(std::string& s);
// The full file name of a table component's table (alias path or folder + table name).
std::string TableFileOf(TTable* table);
// Reads a table's entry of the engine's extended table list (the table's folder opened as a
// database of the default session meanwhile); false when the list has none.
bool ReadTableEntry(const std::string& fileName, TBLFullDesc& entry);
// Asks for a protected table's master password, masked; empty when none was given.
std::string AskMasterPassword();
// Replaces the password a component keeps registered with the default session; the old
// one is wiped.
void ReplaceSessionPassword(std::string& current, const std::string& value);
}  // namespace mendwell::detail
