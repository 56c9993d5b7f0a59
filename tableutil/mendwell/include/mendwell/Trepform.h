// TRepairForm: the batch verify and repair window behind TRepairDialog. The user picks a
// source database, optionally a database whose tables lend their structure to rebuilds,
// selects tables and runs a batch (verify only, verify and rebuild, rebuild always); the
// embedded TVantrel's progress drives the gauges and its step messages fill the log.
#pragma once
#include <mendwell/Vantrel.h>
#include <vcl/Forms.h>

#include <string>

class TComboBox;
class TCheckBox;
class TListBox;
class TSpeedButton;
class TLabel;
class TGroupBox;
class TGauge;
class TButton;
class TSaveDialog;
class TTable;
class TDataSource;
class TPanel;
class TStringList;

enum TListFocus { LBSelectFrom, LBMissing, LBNone };

class TRepairForm : public TForm {
  DECLARE_CLASS(TRepairForm, TForm)
public:
  explicit TRepairForm(TComponent* owner);

  TPanel* Panel1 = nullptr;
  TComboBox* ComboBoxTblAlias = nullptr;
  TComboBox* ComboBoxBorrowAlias = nullptr;
  TLabel* LabelSourceDB = nullptr;
  TLabel* LabelBorrowDB = nullptr;
  TCheckBox* CheckBoxAltStructOnly = nullptr;
  TListBox* SelectFromLB = nullptr;
  TLabel* LabelSelect = nullptr;
  TListBox* ListBoxMissing = nullptr;
  TLabel* LabelMissing = nullptr;
  TSpeedButton* SpeedButtonAll = nullptr;
  TSpeedButton* SpeedButtonAllNone = nullptr;
  TLabel* LabelNumRecs = nullptr;
  TLabel* LabelNumFields = nullptr;
  TLabel* LabelRecSize = nullptr;
  TLabel* LabelPasswordTF = nullptr;
  TLabel* LabelNumAuxPasswords = nullptr;
  TLabel* LabelTableOf = nullptr;
  TLabel* LabelOfTable = nullptr;
  TGroupBox* GroupBoxVerify = nullptr;
  TGroupBox* GroupBoxRebuild = nullptr;
  TGauge* GaugeHeader = nullptr;
  TGauge* GaugeIndex = nullptr;
  TGauge* GaugeData = nullptr;
  TGauge* GaugeHeaderIdx = nullptr;
  TGauge* GaugeIndexIdx = nullptr;
  TGauge* GaugeDataIdx = nullptr;
  TGauge* GaugeIntegrity = nullptr;
  TGauge* GaugeRebuild = nullptr;
  TLabel* LabelZeroOf = nullptr;
  TLabel* LabelOfZero = nullptr;
  TLabel* LabelNumPacked = nullptr;
  TListBox* ListBoxStatus = nullptr;
  TButton* ButtonClose = nullptr;
  TButton* ButtonVerifyOnly = nullptr;
  TButton* ButtonViewErrTable = nullptr;
  TButton* ButtonFixAll = nullptr;
  TButton* butRebuild = nullptr;
  TButton* ButtonSaveLog = nullptr;
  TVantrel* VantrelVerReb = nullptr;
  TSaveDialog* SaveDialogActivityLog = nullptr;
  TTable* TableErrTable = nullptr;
  TDataSource* DataSource1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void ComboBoxTblAliasChange(TObject* Sender);
  void ComboBoxBorrowAliasChange(TObject* Sender);
  void SelectFromLBClick(TObject* Sender);
  void ListBoxMissingClick(TObject* Sender);
  void SpeedButtonAllClick(TObject* Sender);
  void SpeedButtonAllNoneClick(TObject* Sender);
  void ButtonVerifyOnlyClick(TObject* Sender);
  void ButtonFixAllClick(TObject* Sender);
  void butRebuildClick(TObject* Sender);
  void ButtonViewErrTableClick(TObject* Sender);
  void ButtonSaveLogClick(TObject* Sender);
  void ButtonCloseClick(TObject* Sender);
  void VantrelVerRebInfoVerify(TObject* Sender, const TVerifyCBData& VerifyCBRec);
  void VantrelVerRebInfoRebuild(TObject* Sender, const TRebuildCBData& RebuildCBRec);
  void VantrelRestInfoVerReb(TObject* Sender, const std::string& AMessage, TUVerRebProcess Process, bool& Abort);
  void ChangeListFocus(TListFocus focus);

  // The form's state, readable for the repair dialog and tests.
  const std::string& GetSourceAlias() const { return sourceAlias_; }
  const std::string& GetSourceDir() const { return sourceDir_; }
  const std::string& GetBorrowDir() const { return borrowDir_; }
  TListFocus GetListFocus() const { return focus_; }

  // The folder of an alias: its PATH parameter (empty for none, or one over 128 characters).
  static std::string AliasDirectory(const std::string& alias);
  // Sorts the lines in ascending order without regard to case.
  static void SortList(TStrings* lines);

private:
  void TableNamesOf(const std::string& alias, TStrings* list);
  void ReloadSourceList();
  void UpdateMissingList();
  void ShowTableInfo(TVantrel* utility, TStrings* batch);
  void PrepareTable(TStrings* batch, int index);
  void Log(const std::string& text);
  void ResetGauges();
  void RunBatch(bool verifyOnly);

  std::string sourceAlias_, sourceDir_, borrowAlias_, borrowDir_;
  std::string pattern_ = "*.DB";
  TListFocus focus_ = LBNone;
  TUVerRebProcess lastProcess_ = TUVerifying;
  int batchCount_ = 0;
  int logExtent_ = 0;  // the log's horizontal extent: its widest line
};

extern TRepairForm* RepairForm;
