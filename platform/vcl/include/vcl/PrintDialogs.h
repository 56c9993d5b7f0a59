// The print dialogs: TPrintDialog asks for the copies and the pages to print, TPrinterSetupDialog
// for the printer's orientation and paper. Both are forms on the desktop; their controls have
// names so that scripts find them with FindComponent: print dialogs "PrinterLabel",
// "CopiesEdit", "AllPages", "Selection", "PageNums", "FromEdit", "ToEdit", "Collate", "OK",
// "Cancel"; setup dialogs "PrinterLabel", "Portrait", "Landscape", "PaperCombo", "OK", "Cancel".
#pragma once
#include <vcl/Dialogs.h>

enum TPrintRange { prAllPages, prSelection, prPageNums };
ENUM_TYPE_INFO(TPrintRange, prAllPages, prSelection, prPageNums)
enum TPrintDialogOption { poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile };
ENUM_TYPE_INFO(TPrintDialogOption, poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile)
using TPrintDialogOptions = SetOf<TPrintDialogOption>;

class TPrintDialog : public TCommonDialog {
  DECLARE_CLASS(TPrintDialog, TCommonDialog)
public:
  explicit TPrintDialog(TComponent* owner) : TCommonDialog(owner) {}
  // Shows the dialog; true (and the choices stored, Copies also in the printer) on OK.
  bool Execute() override;
  int GetCopies() const { return copies_; }
  void SetCopies(int value) { copies_ = value < 1 ? 1 : value; }
  bool GetCollate() const { return collate_; }
  void SetCollate(bool value) { collate_ = value; }
  int GetFromPage() const { return fromPage_; }
  void SetFromPage(int value) { fromPage_ = value; }
  int GetToPage() const { return toPage_; }
  void SetToPage(int value) { toPage_ = value; }
  int GetMinPage() const { return minPage_; }
  void SetMinPage(int value) { minPage_ = value; }
  int GetMaxPage() const { return maxPage_; }
  void SetMaxPage(int value) { maxPage_ = value; }
  TPrintRange GetPrintRange() const { return printRange_; }
  void SetPrintRange(TPrintRange value) { printRange_ = value; }
  TPrintDialogOptions GetOptions() const { return options_; }
  void SetOptions(TPrintDialogOptions value) { options_ = value; }

private:
  int copies_ = 1, fromPage_ = 0, toPage_ = 0, minPage_ = 0, maxPage_ = 0;
  bool collate_ = false;
  TPrintRange printRange_ = prAllPages;
  TPrintDialogOptions options_;
};

class TPrinterSetupDialog : public TCommonDialog {
  DECLARE_CLASS(TPrinterSetupDialog, TCommonDialog)
public:
  explicit TPrinterSetupDialog(TComponent* owner) : TCommonDialog(owner) {}
  // Shows the dialog; on OK the printer takes the orientation and the paper (kept in the
  // printer's settings).
  bool Execute() override;
};
