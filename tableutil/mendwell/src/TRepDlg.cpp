// TRepairDialog: runs the repair form with the databases, selection and options it was given.
#include <mendwell/TRepDlg.h>
#include <mendwell/Trepform.h>

#include <classes/Published.h>
#include <db/DBTables.h>
#include <rtl/StringList.h>
#include <vcl/ComboBox.h>
#include <vcl/Buttons.h>
#include <vcl/Gauges.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <memory>
#include <win/Windows.h>

// Holds the settings of the repair dialog and, in Execute, applies them to a new repair form,
// shows it modally and frees it. The display options are kept as a set and convert to and from a
// bit mask in which bit i stands for the option of value i. Execute keeps a fixed order: the
// databases come first because choosing the source fills the table list, then the visibility of
// the controls, then the tables to preselect.
TRDOptions RDOptionsFromMask(unsigned mask) {
  TRDOptions o;
  for (int i = rdDBCombosEnabled; i <= rdLogVisible; ++i)
    if (mask & (1u << i)) o.Include(static_cast<TRDOption>(i));
  return o;
}

// The reverse of RDOptionsFromMask. Bits outside the range of the options are dropped on the way
// in, so they do not come back here.
unsigned RDOptionsMask(TRDOptions options) {
  unsigned mask = 0;
  for (int i = rdDBCombosEnabled; i <= rdLogVisible; ++i)
    if (options.Contains(static_cast<TRDOption>(i))) mask |= 1u << i;
  return mask;
}

IMPLEMENT_CLASS(TRepairDialog) {
  Published<&TRepairDialog::GetSourceDBName, &TRepairDialog::SetSourceDBName>("SourceDBName");
  Published<&TRepairDialog::GetBorrowDBName, &TRepairDialog::SetBorrowDBName>("BorrowDBName");
  // The constructor sets the same mask, and the two must stay equal: a VCL-style default only
  // tells whether the property needs storing and does not set it. In 0xF7FF bit 11 is the only
  // clear one of the low sixteen.
  Published<&TRepairDialog::GetDlgOptions, &TRepairDialog::SetDlgOptions>("DlgOptions", RDOptionsFromMask(0xF7FF));
  Published<&TRepairDialog::GetCallBackActive, &TRepairDialog::SetCallBackActive>("CallBackActive", true);
  Published<&TRepairDialog::GetTableList, &TRepairDialog::SetTableList>("TableList");
  Published<&TRepairDialog::GetBorrowRebuildOnly, &TRepairDialog::SetBorrowRebuildOnly>("BorrowRebuildOnly", false);
}

TRepairDialog::TRepairDialog(TComponent* owner)
    : TComponent(owner), dlgOptions_(RDOptionsFromMask(0xF7FF)), tableList_(new TStringList) {}

TRepairDialog::~TRepairDialog() { delete tableList_; }

TStrings* TRepairDialog::GetTableList() const { return tableList_; }

void TRepairDialog::SetTableList(TStrings* value) {
  // The lines are copied into the component's own list, so the caller keeps ownership of the list
  // passed in; null empties it.
  if (value) tableList_->Assign(value);
  else tableList_->Clear();
}

bool TRepairDialog::AcceptsDBName(const std::string& value) const {
  TComponentState s = GetComponentState();
  // While a form is being loaded or designed, each name is accepted, since the alias may not exist
  // on that machine. An empty name is accepted too and means no database. Otherwise the name must
  // match an alias, without regard to case.
  if (s.Contains(csLoading) || s.Contains(csReading) || s.Contains(csDesigning) || value.empty()) return true;
  auto names = std::make_unique<TStringList>();
  Session->GetAliasNames(names.get());
  for (Integer i = 0; i < names->GetCount(); ++i)
    if (AnsiCompareText(names->GetStrings(i), value) == 0) return true;
  return false;
}

void TRepairDialog::SetSourceDBName(const std::string& value) {
  // The check comes before the assignment, so a refused name raises the error and leaves the
  // earlier one in place.
  if (!AcceptsDBName(value)) throw EDBEngineError(10014);
  sourceDBName_ = value;
}

void TRepairDialog::SetBorrowDBName(const std::string& value) {
  // Unlike the source name, a refused name raises nothing and the earlier one stays.
  if (AcceptsDBName(value)) borrowDBName_ = value;
}

namespace {
void Show(TControl* c, bool visible) {
  if (c) c->SetVisible(visible);
}
void Enable(TControl* c, bool enabled) {
  if (c) c->SetEnabled(enabled);
}
TControl* Named(TComponent* form, const char* name) { return dynamic_cast<TControl*>(form->FindComponent(name)); }
}  // namespace

void TRepairDialog::Execute() {
  RepairForm = new TRepairForm(Application);
  std::unique_ptr<TRepairForm> owner(RepairForm);
  TRepairForm* f = RepairForm;
  f->SetBorderStyle(bsDialog);
  // A name that is not in the list gives index -1, which selects nothing. Setting the index from
  // code does not fire the change event, so the handler is called by hand to load the tables and
  // the folder.
  f->ComboBoxTblAlias->SetItemIndex(f->ComboBoxTblAlias->GetItems()->IndexOf(sourceDBName_));
  f->ComboBoxTblAliasChange(f);
  f->ComboBoxBorrowAlias->SetItemIndex(f->ComboBoxBorrowAlias->GetItems()->IndexOf(borrowDBName_));
  f->ComboBoxBorrowAliasChange(f);

  const TRDOptions o = dlgOptions_;
  for (TControl* c : {static_cast<TControl*>(f->ComboBoxTblAlias), static_cast<TControl*>(f->ComboBoxBorrowAlias),
                      static_cast<TControl*>(f->LabelSourceDB), static_cast<TControl*>(f->LabelBorrowDB)}) {
    Enable(c, o.Contains(rdDBCombosEnabled));
    Show(c, o.Contains(rdDBCombosVisible));
  }
  Enable(f->CheckBoxAltStructOnly, o.Contains(rdCheckBoxEnabled));
  Show(f->CheckBoxAltStructOnly, o.Contains(rdCheckBoxVisible));
  for (TControl* c : {static_cast<TControl*>(f->SelectFromLB), static_cast<TControl*>(f->LabelSelect)}) {
    Enable(c, o.Contains(rdSourceListEnabled));
    Show(c, o.Contains(rdSourceListVisible));
  }
  Show(f->SpeedButtonAll, o.Contains(rdSelectBtnsVisible));
  Show(f->SpeedButtonAllNone, o.Contains(rdSelectBtnsVisible));
  Show(f->ListBoxMissing, o.Contains(rdExceptListVisible));
  Show(f->LabelMissing, o.Contains(rdExceptListVisible));
  Show(f->ButtonVerifyOnly, o.Contains(rdVerifyOnlyBtnVisible));
  Show(f->ButtonViewErrTable, o.Contains(rdViewErrosBtnVisible));
  Show(f->ButtonFixAll, o.Contains(rdVerRebBtnVisible));
  Show(f->butRebuild, o.Contains(rdRebuildOnlyVisible));
  Show(f->ButtonSaveLog, o.Contains(rdSaveBatchVisible));
  // The captions among these have no field in the form, so they are looked up by name; Show
  // ignores one that is not found.
  for (const char* name : {"LabelCapRecs", "LabelNumRecs", "LabelCapFields", "LabelNumFields", "LabelCapRecSize",
                           "LabelRecSize", "LabelCapPassword", "LabelPasswordTF", "LabelCapAux", "LabelNumAuxPasswords"})
    Show(Named(f, name), o.Contains(rdFileInfoVIsible));
  Show(f->GroupBoxVerify, o.Contains(rdGuagesVisible));
  Show(f->GroupBoxRebuild, o.Contains(rdGuagesVisible));
  Show(f->ListBoxStatus, o.Contains(rdLogVisible));

  // Only the off case is passed on; otherwise the utility keeps the setting it was read with.
  if (!callBackActive_) f->VantrelVerReb->SetCBActive(false);
  f->CheckBoxAltStructOnly->SetChecked(borrowRebuildOnly_);
  if (tableList_->GetCount() > 0) {
    TStrings* items = f->SelectFromLB->GetItems();
    for (Integer i = 0; i < tableList_->GetCount(); ++i) {
      Integer at = -1;
      for (Integer j = 0; j < items->GetCount() && at < 0; ++j)
        if (AnsiCompareText(items->GetStrings(j), tableList_->GetStrings(i)) == 0) at = j;
      // A listed table that the source database does not have is skipped.
      if (at < 0) continue;
      // The line becomes the current one without clearing the others' selection.
      f->SelectFromLB->SetSelected(at, true);
      // In a multiple-selection list the current line is the caret line, and the click handler
      // reads it to load the table's details. The handler also rebuilds the list of missing tables
      // for the selection so far.
      SendMessage(f->SelectFromLB->GetHandle(), LB_SETCARETINDEX, WPARAM(at), 0);
      f->SelectFromLBClick(f->SelectFromLB);
    }
    // Puts the caret back on the first line, so the list does not open at the last preselected
    // table.
    if (items->GetCount() > 0) SendMessage(f->SelectFromLB->GetHandle(), LB_SETCARETINDEX, 0, 0);
  }
  f->ShowModal();
  owner.reset();
  RepairForm = nullptr;
}
