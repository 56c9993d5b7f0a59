// TRepairDialog: the non-visual front end of the batch repair form. The developer sets the
// databases, the tables selected at the start and which parts of the form the user may see
// or use, then calls Execute to run the form modally.
#pragma once
#include <classes/Component.h>
#include <classes/SetOf.h>
#include <classes/TypInfo.h>

#include <string>

class TStrings;
class TStringList;

enum TRDOption {
  rdDBCombosEnabled, rdDBCombosVisible, rdCheckBoxEnabled, rdCheckBoxVisible, rdSourceListEnabled,
  rdSourceListVisible, rdSelectBtnsVisible, rdExceptListVisible, rdVerifyOnlyBtnVisible, rdViewErrosBtnVisible,
  rdVerRebBtnVisible, rdRebuildOnlyVisible, rdSaveBatchVisible, rdFileInfoVIsible, rdGuagesVisible, rdLogVisible
};
ENUM_TYPE_INFO(TRDOption, rdDBCombosEnabled, rdDBCombosVisible, rdCheckBoxEnabled, rdCheckBoxVisible,
               rdSourceListEnabled, rdSourceListVisible, rdSelectBtnsVisible, rdExceptListVisible,
               rdVerifyOnlyBtnVisible, rdViewErrosBtnVisible, rdVerRebBtnVisible, rdRebuildOnlyVisible,
               rdSaveBatchVisible, rdFileInfoVIsible, rdGuagesVisible, rdLogVisible)
using TRDOptions = SetOf<TRDOption>;

// The options whose bits are set in mask (bit n for the n-th member).
TRDOptions RDOptionsFromMask(unsigned mask);
unsigned RDOptionsMask(TRDOptions options);

class TRepairDialog : public TComponent {
  DECLARE_CLASS(TRepairDialog, TComponent)
public:
  explicit TRepairDialog(TComponent* owner);
  ~TRepairDialog() override;

  const std::string& GetSourceDBName() const { return sourceDBName_; }
  void SetSourceDBName(const std::string& value);
  const std::string& GetBorrowDBName() const { return borrowDBName_; }
  void SetBorrowDBName(const std::string& value);
  TRDOptions GetDlgOptions() const { return dlgOptions_; }
  void SetDlgOptions(TRDOptions value) { dlgOptions_ = value; }
  bool GetCallBackActive() const { return callBackActive_; }
  void SetCallBackActive(bool value) { callBackActive_ = value; }
  TStrings* GetTableList() const;
  void SetTableList(TStrings* value);
  bool GetBorrowRebuildOnly() const { return borrowRebuildOnly_; }
  void SetBorrowRebuildOnly(bool value) { borrowRebuildOnly_ = value; }

  void Execute();

private:
  bool AcceptsDBName(const std::string& value) const;

  std::string sourceDBName_, borrowDBName_;
  TRDOptions dlgOptions_;
  bool callBackActive_ = true;
  TStringList* tableList_;
  bool borrowRebuildOnly_ = false;
};
