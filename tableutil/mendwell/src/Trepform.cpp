// The batch verify and repair form.
#include <mendwell/Trepform.h>

#include <classes/Published.h>
#include <db/DBTables.h>
#include <db/TableFiles.h>
#include <dbctrls/DBGrids.h>
#include <rtl/StringList.h>
#include <rtl/Paths.h>
#include <rtl/Strings.h>
#include <vcl/Buttons.h>
#include <vcl/ComboBox.h>
#include <vcl/Dialogs.h>
#include <vcl/Gauges.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <win/CtlMessages.h>
#include <win/System.h>
#include <win/Window.h>

#include <memory>

// Lets the user pick tables of a source database and verifies or repairs them one after another
// through the VantrelVerReb utility, logging and showing progress. The alias handlers fill the
// table list, and clicks in it work out which selected tables the borrow database lacks. The
// buttons then call RunBatch, which prepares the utility for each table and runs it, while the
// utility's events feed the gauges and the log. The source and borrow folders, the focused list
// and the last process are shared between these steps, so the alias handlers must run before a
// batch.
TRepairForm* RepairForm = nullptr;

namespace {

// The form's controls are created by class name while it is read, so the constructor calls this
// before InitForm. The flag limits registration to the first form.
void RegisterFormClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClasses({TRepairForm::StaticClass(), TPanel::StaticClass(), TLabel::StaticClass(), TComboBox::StaticClass(),
                   TCheckBox::StaticClass(), TListBox::StaticClass(), TSpeedButton::StaticClass(),
                   TGroupBox::StaticClass(), TGauge::StaticClass(), TButton::StaticClass(), TVantrel::StaticClass(),
                   TSaveDialog::StaticClass(), TTable::StaticClass(), TDataSource::StaticClass()});
}

// The type to look for is taken from the field, so a component of another class leaves the field
// null, just as a missing one does.
template <class T>
void Find(TComponent* form, T*& field, const char* name) {
  field = dynamic_cast<T*>(form->FindComponent(name));
}

void SetLabel(TLabel* l, const std::string& text) {
  if (l) l->SetCaption(text);
}

}  // namespace

IMPLEMENT_CLASS(TRepairForm) {
  // The stored form refers to its event handlers by these names, so each string must stay the same
  // as in the form.
  PublishedMethod("FormCreate", &TRepairForm::FormCreate);
  PublishedMethod("FormClose", &TRepairForm::FormClose);
  PublishedMethod("ComboBoxTblAliasChange", &TRepairForm::ComboBoxTblAliasChange);
  PublishedMethod("ComboBoxBorrowAliasChange", &TRepairForm::ComboBoxBorrowAliasChange);
  PublishedMethod("SelectFromLBClick", &TRepairForm::SelectFromLBClick);
  PublishedMethod("ListBoxMissingClick", &TRepairForm::ListBoxMissingClick);
  PublishedMethod("SpeedButtonAllClick", &TRepairForm::SpeedButtonAllClick);
  PublishedMethod("SpeedButtonAllNoneClick", &TRepairForm::SpeedButtonAllNoneClick);
  PublishedMethod("ButtonVerifyOnlyClick", &TRepairForm::ButtonVerifyOnlyClick);
  PublishedMethod("ButtonFixAllClick", &TRepairForm::ButtonFixAllClick);
  PublishedMethod("butRebuildClick", &TRepairForm::butRebuildClick);
  PublishedMethod("ButtonViewErrTableClick", &TRepairForm::ButtonViewErrTableClick);
  PublishedMethod("ButtonSaveLogClick", &TRepairForm::ButtonSaveLogClick);
  PublishedMethod("ButtonCloseClick", &TRepairForm::ButtonCloseClick);
  PublishedMethod("VantrelVerRebInfoVerify", &TRepairForm::VantrelVerRebInfoVerify);
  PublishedMethod("VantrelVerRebInfoRebuild", &TRepairForm::VantrelVerRebInfoRebuild);
  PublishedMethod("VantrelRestInfoVerReb", &TRepairForm::VantrelRestInfoVerReb);
}

TRepairForm::TRepairForm(TComponent* owner) : TForm(owner) {
  RegisterFormClasses();
  InitForm();
  Find(this, Panel1, "Panel1");
  Find(this, ComboBoxTblAlias, "ComboBoxTblAlias");
  Find(this, ComboBoxBorrowAlias, "ComboBoxBorrowAlias");
  Find(this, LabelSourceDB, "LabelSourceDB");
  Find(this, LabelBorrowDB, "LabelBorrowDB");
  Find(this, CheckBoxAltStructOnly, "CheckBoxAltStructOnly");
  Find(this, SelectFromLB, "SelectFromLB");
  Find(this, LabelSelect, "LabelSelect");
  Find(this, ListBoxMissing, "ListBoxMissing");
  Find(this, LabelMissing, "LabelMissing");
  Find(this, SpeedButtonAll, "SpeedButtonAll");
  Find(this, SpeedButtonAllNone, "SpeedButtonAllNone");
  Find(this, LabelNumRecs, "LabelNumRecs");
  Find(this, LabelNumFields, "LabelNumFields");
  Find(this, LabelRecSize, "LabelRecSize");
  Find(this, LabelPasswordTF, "LabelPasswordTF");
  Find(this, LabelNumAuxPasswords, "LabelNumAuxPasswords");
  Find(this, LabelTableOf, "LabelTableOf");
  Find(this, LabelOfTable, "LabelOfTable");
  Find(this, GroupBoxVerify, "GroupBoxVerify");
  Find(this, GroupBoxRebuild, "GroupBoxRebuild");
  Find(this, GaugeHeader, "GaugeHeader");
  Find(this, GaugeIndex, "GaugeIndex");
  Find(this, GaugeData, "GaugeData");
  Find(this, GaugeHeaderIdx, "GaugeHeaderIdx");
  Find(this, GaugeIndexIdx, "GaugeIndexIdx");
  Find(this, GaugeDataIdx, "GaugeDataIdx");
  Find(this, GaugeIntegrity, "GaugeIntegrity");
  Find(this, GaugeRebuild, "GaugeRebuild");
  Find(this, LabelZeroOf, "LabelZeroOf");
  Find(this, LabelOfZero, "LabelOfZero");
  Find(this, LabelNumPacked, "LabelNumPacked");
  Find(this, ListBoxStatus, "ListBoxStatus");
  Find(this, ButtonClose, "ButtonClose");
  Find(this, ButtonVerifyOnly, "ButtonVerifyOnly");
  Find(this, ButtonViewErrTable, "ButtonViewErrTable");
  Find(this, ButtonFixAll, "ButtonFixAll");
  Find(this, butRebuild, "butRebuild");
  Find(this, ButtonSaveLog, "ButtonSaveLog");
  Find(this, VantrelVerReb, "VantrelVerReb");
  Find(this, SaveDialogActivityLog, "SaveDialogActivityLog");
  Find(this, TableErrTable, "TableErrTable");
  Find(this, DataSource1, "DataSource1");
  // The form's OnCreate ran while the form was read, before the fields above were found.
  FormCreate(this);
}

// ---- Helpers ----------------------------------------------------------------------------------

std::string TRepairForm::AliasDirectory(const std::string& alias) {
  if (alias.empty() || !Session) return {};
  auto params = std::make_unique<TStringList>();
  try {
    Session->GetAliasParams(alias, params.get());
  } catch (const Exception&) {
    return {};
  }
  // The first line that starts with PATH= decides, and the match is case-sensitive. PATH=C:\DATA
  // gives C:\DATA, a folder of 128 characters is still taken and one of 129 gives an empty result.
  // An alias without such a line, or one the engine refuses, gives an empty result too.
  for (Integer i = 0; i < params->GetCount(); ++i) {
    std::string line = params->GetStrings(i);
    if (line.rfind("PATH=", 0) != 0) continue;
    std::string dir = line.substr(5);
    // A folder longer than the form keeps is refused rather than cut (a cut one names
    // another folder).
    return dir.size() > 128 ? std::string() : dir;
  }
  return {};
}

void TRepairForm::SortList(TStrings* lines) {
  // A selection sort that works in place by exchanging lines: each pass moves the greatest
  // remaining line to the end. B, C, A becomes B, A, C and then A, B, C. A list already in order,
  // without equal names, is left without a single exchange. With no lines or one line the loop
  // does not run.
  for (Integer end = lines->GetCount() - 1; end > 0; --end) {
    Integer greatest = 0;
    for (Integer i = 1; i <= end; ++i)
      if (AnsiCompareText(lines->GetStrings(i), lines->GetStrings(greatest)) > 0) greatest = i;
    if (greatest != end) lines->Exchange(greatest, end);
  }
}

// The tables of an alias that match the pattern, and those whose type entry is garbled or
// missing (listed without an extension): those are the ones that most need the repair, so
// they are listed under the pattern's extension.
void TRepairForm::TableNamesOf(const std::string& alias, TStrings* list) {
  auto all = std::make_unique<TStringList>();
  Session->GetTableNames(alias, "*", true, false, all.get());
  // The target is emptied only after the engine has answered; if the query raises, the exception
  // goes to the caller and the list is untouched.
  list->Clear();
  std::string ext = ExtractFileExt(pattern_);
  for (Integer i = 0; i < all->GetCount(); ++i) {
    std::string name = all->GetStrings(i);
    std::string own = ExtractFileExt(name);
    // With the pattern *.DB, ORDERS is listed as ORDERS.DB, orders.db is kept as it is, and
    // ORDERS.DBF is left out because the whole extension is compared.
    if (own.empty()) list->Add(name + ext);
    else if (SameText(own, ext)) list->Add(name);
  }
}

// Rereads the tables of the source alias. The selection is lost and the missing list, which was
// worked out from it, is emptied as well. A failing query is logged and leaves the list empty
// instead of stopping the handler that called.
void TRepairForm::ReloadSourceList() {
  TStrings* items = SelectFromLB->GetItems();
  items->Clear();
  if (!sourceAlias_.empty()) {
    auto names = std::make_unique<TStringList>();
    try {
      TableNamesOf(sourceAlias_, names.get());
    } catch (const Exception& e) {
      Log(e.GetMessage());
    }
    items->Assign(names.get());
  }
  SortList(items);
  ListBoxMissing->GetItems()->Clear();
}

void TRepairForm::UpdateMissingList() {
  if (SelectFromLB->GetItems()->GetCount() == 0) return;
  ListBoxMissing->GetItems()->Clear();
  auto borrow = std::make_unique<TStringList>();
  if (!borrowAlias_.empty()) {
    try {
      TableNamesOf(borrowAlias_, borrow.get());
    } catch (const Exception& e) {
      Log(e.GetMessage());
    }
  }
  TStrings* items = SelectFromLB->GetItems();
  // Each selected table that the borrow database lacks goes into the missing list. With A, B and C
  // selected and A and C present there, only B is listed. Without a borrow alias, or when its
  // query fails, the list of borrowable tables is empty and the whole selection counts as missing.
  for (Integer i = 0; i < items->GetCount(); ++i) {
    if (!SelectFromLB->GetSelected(i)) continue;
    std::string name = items->GetStrings(i);
    bool found = false;
    for (Integer j = 0; j < borrow->GetCount() && !found; ++j) found = AnsiCompareText(borrow->GetStrings(j), name) == 0;
    if (!found) ListBoxMissing->GetItems()->Add(name);
  }
  // PrepareTable reads this folder to find the structure to borrow, so a newly chosen borrow alias
  // takes effect there only once this method has run.
  borrowDir_ = AliasDirectory(borrowAlias_);
}

// Shows the details of the utility's current table, so PrepareTable must have run before. With a
// batch it also shows the position, without one the position is blank, and with no utility the
// details are reset.
void TRepairForm::ShowTableInfo(TVantrel* utility, TStrings* batch) {
  if (utility) {
    const TTableInfo& info = utility->GetTableInfo();
    SetLabel(LabelNumRecs, IntToStr(info.RecordCount));
    SetLabel(LabelRecSize, IntToStr(info.RecordSize));
    SetLabel(LabelNumFields, IntToStr(info.FieldCount));
    SetLabel(LabelNumAuxPasswords, IntToStr(info.AuxPasswordCount));
    SetLabel(LabelPasswordTF, info.Protected ? "True" : "False");
    // Counted before it is shown, so after the buttons have set it to 0 a batch of three tables
    // shows 1, 2 and 3 of 3.
    ++batchCount_;
    if (batch) {
      SetLabel(LabelTableOf, IntToStr(batchCount_));
      SetLabel(LabelOfTable, IntToStr(batch->GetCount()));
    } else {
      SetLabel(LabelTableOf, "");
      SetLabel(LabelOfTable, "");
    }
  } else {
    SetLabel(LabelNumRecs, "0");
    SetLabel(LabelRecSize, "0");
    SetLabel(LabelNumFields, "0");
    SetLabel(LabelNumAuxPasswords, "");
    SetLabel(LabelPasswordTF, "");
    SetLabel(LabelTableOf, "");
    SetLabel(LabelOfTable, "");
  }
  Panel1->Repaint();
}

void TRepairForm::PrepareTable(TStrings* batch, int index) {
  std::string entry = batch->GetStrings(index);
  // The names are emptied before the new one is set, so a backup name left from an earlier table
  // is not carried over to this one.
  VantrelVerReb->SetTableName("");
  VantrelVerReb->SetBkUpTableName("");
  VantrelVerReb->SetTableName(sourceDir_ + "\\" + entry);
  std::string borrowed = borrowDir_.empty() ? std::string() : borrowDir_ + "\\" + entry;
  // The table's structure is borrowed only when a file of the same name exists in the borrow
  // folder. With source folder C:\DATA, borrow folder C:\COPY and entry ORDERS.DB, the utility
  // repairs C:\DATA\ORDERS.DB using C:\COPY\ORDERS.DB. Otherwise both settings are reset, because
  // the same utility serves each table in turn and would keep the previous table's choice.
  if (!borrowed.empty() && TableFileExists(borrowed)) {
    VantrelVerReb->SetAltStructAlways(true);
    VantrelVerReb->SetAltStructName(borrowed);
  } else {
    VantrelVerReb->SetAltStructAlways(false);
    VantrelVerReb->SetAltStructName("");
  }
}

void TRepairForm::Log(const std::string& text) {
  TStrings* lines = ListBoxStatus->GetItems();
  lines->Add(text);
  // Lines wider than the log (a table's full path) are reached by its horizontal scroll bar
  // instead of being cut at its edge.
  if (TCanvas* canvas = ListBoxStatus->GetCanvas()) {
    // The width has to be measured in the list's own font. The extent only grows here, since a
    // shorter line must not make the end of an earlier long one unreachable.
    canvas->GetFont()->Assign(ListBoxStatus->GetFont());
    const int width = canvas->TextWidth(text) + 6;
    if (width > logExtent_) {
      logExtent_ = width;
      SendMessage(ListBoxStatus->GetHandle(), LB_SETHORIZONTALEXTENT, WPARAM(logExtent_), 0);
    }
  }
  // Both values are held to at least 1, which avoids a division by zero and keeps one line in view
  // when the list is very low.
  int itemHeight = std::max(1, ListBoxStatus->GetItemHeight());
  int visible = std::max(1, ListBoxStatus->GetClientHeight() / itemHeight);
  if (lines->GetCount() > visible) ListBoxStatus->SetTopIndex(lines->GetCount() - visible);
  ListBoxStatus->Repaint();
}

void TRepairForm::ResetGauges() {
  for (TGauge* g : {GaugeHeader, GaugeIndex, GaugeData, GaugeHeaderIdx, GaugeIndexIdx, GaugeDataIdx, GaugeIntegrity, GaugeRebuild})
    if (g) g->SetProgress(0);
  SetLabel(LabelNumPacked, "");
}

void TRepairForm::ChangeListFocus(TListFocus focus) {
  // Only one of the two lists has a current line at a time, so the list being left loses its own.
  if (focus != focus_) {
    if (focus_ == LBSelectFrom) SelectFromLB->SetItemIndex(-1);
    else if (focus_ == LBMissing) ListBoxMissing->SetItemIndex(-1);
  }
  focus_ = focus;
  TListBox* list = focus == LBSelectFrom ? SelectFromLB : focus == LBMissing ? ListBoxMissing : nullptr;
  if (list) {
    int index = list->GetItemIndex();
    // With no current line, the details already shown stay as they are.
    if (index < 0) return;
    try {
      PrepareTable(list->GetItems(), index);
      // The utility is pointed at the clicked table first, since the details are read from it. A
      // table that cannot be prepared is logged, and the click handler goes on.
      ShowTableInfo(VantrelVerReb, nullptr);
    } catch (const Exception& e) {
      Log(e.GetMessage());
    }
  } else {
    ShowTableInfo(nullptr, nullptr);
  }
}

// ---- Handlers ---------------------------------------------------------------------------------

void TRepairForm::FormCreate(TObject*) {
  if (!ComboBoxTblAlias) return;  // still reading the form
  sourceAlias_.clear();
  sourceDir_.clear();
  borrowAlias_.clear();
  borrowDir_.clear();
  Session->GetDatabaseNames(ComboBoxTblAlias->GetItems());
  Session->GetDatabaseNames(ComboBoxBorrowAlias->GetItems());
  pattern_ = "*.DB";
  // The source alias is still empty here, so this only clears the lists.
  ReloadSourceList();
  SelectFromLB->SetItemIndex(-1);
  ChangeListFocus(LBNone);
}

void TRepairForm::FormClose(TObject*, TCloseAction&) {
  // The report table is closed before the error table's files are deleted, so that it does not
  // hold them open.
  TableErrTable->Close();
  TableErrTable->SetDatabaseName(Session->GetPrivateDir());
  // The table the verifies wrote: the utility's own full error name.
  std::string name = VantrelVerReb->GetErrorName();
  if (TableFileExists(name)) DeleteTableFile(name);
}

void TRepairForm::ComboBoxTblAliasChange(TObject*) {
  int i = ComboBoxTblAlias->GetItemIndex();
  sourceAlias_ = i >= 0 ? ComboBoxTblAlias->GetItems()->GetStrings(i) : std::string();
  // The alias has to be set first, because the reload reads it. With nothing chosen the alias is
  // empty, and so are the table list and the folder.
  ReloadSourceList();
  sourceDir_ = AliasDirectory(sourceAlias_);
  ChangeListFocus(LBNone);
}

void TRepairForm::ComboBoxBorrowAliasChange(TObject*) {
  int i = ComboBoxBorrowAlias->GetItemIndex();
  // When nothing is chosen, the earlier borrow alias stays in use.
  if (i < 0) return;
  borrowAlias_ = ComboBoxBorrowAlias->GetItems()->GetStrings(i);
  // The missing list belonged to the earlier borrow alias, so selection and missing list both
  // start again empty.
  ReloadSourceList();
  ChangeListFocus(LBNone);
}

void TRepairForm::SelectFromLBClick(TObject*) {
  // The focus change loads the details of the clicked line; the missing list is then rebuilt for
  // the whole selection.
  ChangeListFocus(LBSelectFrom);
  SortList(SelectFromLB->GetItems());
  SortList(ListBoxMissing->GetItems());
  UpdateMissingList();
}

void TRepairForm::ListBoxMissingClick(TObject*) { ChangeListFocus(LBMissing); }

void TRepairForm::SpeedButtonAllClick(TObject*) {
  for (Integer i = 0; i < SelectFromLB->GetItems()->GetCount(); ++i) SelectFromLB->SetSelected(i, true);
  // With all tables selected no single one is current, so the details of the last clicked one are
  // removed.
  if (focus_ == LBSelectFrom) ChangeListFocus(LBNone);
  UpdateMissingList();
}

void TRepairForm::SpeedButtonAllNoneClick(TObject*) {
  ReloadSourceList();
  for (Integer i = 0; i < SelectFromLB->GetItems()->GetCount(); ++i) SelectFromLB->SetSelected(i, false);
  ChangeListFocus(LBNone);
}

void TRepairForm::RunBatch(bool verifyOnly) {
  auto batch = std::make_unique<TStringList>();
  // The selection is noted line by line because switching the list to single selection below loses
  // it; it is put back after the batch.
  std::vector<bool> selected;
  TStrings* items = SelectFromLB->GetItems();
  for (Integer i = 0; i < items->GetCount(); ++i) {
    bool sel = SelectFromLB->GetSelected(i);
    selected.push_back(sel);
    if (!sel) continue;
    std::string name = items->GetStrings(i);
    // When rebuilding with the box checked, a table without a counterpart in the borrow database
    // is left out. With A, B and C selected and B missing, the batch is A and C. Verifying needs
    // no borrowed structure and takes them all.
    if (!verifyOnly && CheckBoxAltStructOnly->GetChecked() && ListBoxMissing->GetItems()->IndexOf(name) >= 0) continue;
    batch->Add(name);
  }
  // Single selection lets the list highlight just the table being worked on.
  SelectFromLB->SetMultiSelect(false);
  for (Integer b = 0; b < batch->GetCount(); ++b) {
    std::string entry = batch->GetStrings(b);
    try {
      SelectFromLB->SetItemIndex(items->IndexOf(entry));
      if (verifyOnly) Log("Verifying Table           :" + entry);
      PrepareTable(batch.get(), b);
      ShowTableInfo(VantrelVerReb, batch.get());
      if (verifyOnly) {
        VantrelVerReb->ExecuteVerify();
        Log("Verifying Status          : " + IntToStr(VantrelVerReb->GetErrorLevel()));
        ResetGauges();
        // Later tables add to the error table the first verify wrote.
        if (TableFileExists(VantrelVerReb->GetErrorName())) VantrelVerReb->SetOptions(TVerifyOptions{vTU_Append_Errors});
      } else {
        VantrelVerReb->ExecuteVerifyRebuild();
        ResetGauges();
      }
    } catch (const Exception& e) {
      // An error in one table is logged and the batch goes on with the next.
      Log(e.GetMessage());
    }
  }
  SelectFromLB->SetItemIndex(-1);
  ChangeListFocus(LBNone);
  if (verifyOnly) Log("VERIFY ONLY PROCESSING - COMPLETE");
  else DeleteTableFile(VantrelVerReb->GetErrorName());
  SelectFromLB->SetMultiSelect(true);
  for (std::size_t i = 0; i < selected.size() && static_cast<Integer>(i) < items->GetCount(); ++i)
    SelectFromLB->SetSelected(static_cast<int>(i), selected[i]);
}

void TRepairForm::ButtonVerifyOnlyClick(TObject*) {
  ListBoxStatus->SetFocus();
  // Set to the process about to run, so its first message counts as no change and the captions are
  // not recoloured.
  lastProcess_ = TUVerifying;
  GroupBoxVerify->GetFont()->SetColor(clRed);
  batchCount_ = 0;
  ResetGauges();
  Log("STARTING VERIFY ONLY PROCESSING OF THE BATCH");
  // The options are emptied because the previous batch may have left the append option on; the
  // first verify of this batch must not add to old errors.
  VantrelVerReb->SetOptions(TVerifyOptions{});
  RunBatch(true);
}

void TRepairForm::ButtonFixAllClick(TObject*) {
  // Borrowing the structure needs a database to borrow from, so the batch is refused before
  // anything has been changed.
  if (CheckBoxAltStructOnly->GetChecked() && ComboBoxBorrowAlias->GetItemIndex() < 0) {
    Application->MessageBox("You must select an Database Alias to borrow the structure from.",
                            "\"Always Borrow Structure\" Checked", MB_OK | MB_ICONSTOP);
    ComboBoxBorrowAlias->SetFocus();
    return;
  }
  ListBoxStatus->SetFocus();
  // A repair starts by verifying, so the last process is set to the other one and the first verify
  // message counts as a change, which colours both captions.
  lastProcess_ = TURebuilding;
  GroupBoxVerify->GetFont()->SetColor(clRed);
  ResetGauges();
  batchCount_ = 0;
  RunBatch(false);
}

// Runs the same batch as ButtonFixAllClick with the always-rebuild setting on. The setting is
// turned off on every way out, including an exception or a refused batch, because the utility is
// shared and the next ordinary repair would otherwise rebuild each table.
void TRepairForm::butRebuildClick(TObject* sender) {
  VantrelVerReb->SetAlwaysRebuild(true);
  try {
    ButtonFixAllClick(sender);
  } catch (...) {
    VantrelVerReb->SetAlwaysRebuild(false);
    throw;
  }
  VantrelVerReb->SetAlwaysRebuild(false);
}

void TRepairForm::ButtonViewErrTableClick(TObject*) {
  TableErrTable->Close();
  TableErrTable->SetDatabaseName(Session->GetPrivateDir());
  auto* report = new TForm(Application);
  // The window owns the controls created below, so freeing it at the end of the method frees them
  // too.
  std::unique_ptr<TForm> owner(report);
  report->SetCaption("Verify Report");
  report->SetBorderStyle(bsDialog);
  report->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  report->SetClientWidth(488);
  report->SetClientHeight(322);
  report->SetPosition(poScreenCenter);
  report->SetScaled(true);
  auto* close = new TBitBtn(report);
  close->SetParent(report);
  close->SetKind(bkOK);
  close->SetCaption("Close");
  close->SetCancel(true);  // Escape closes the report as its Close button does
  close->SetBounds(194, 284, 77, 27);
  close->SetTabOrder(0);
  auto* panel = new TPanel(report);
  panel->SetParent(report);
  panel->SetBounds(4, 8, 481, 269);
  panel->SetColor(clRed);
  panel->SetBevelOuter(bvNone);
  auto* grid = new TDBGrid(report);
  grid->SetParent(panel);
  // The grid is smaller than the red panel behind it, which leaves a red frame of 5 pixels, or 7
  // on the right.
  grid->SetBounds(5, 5, 469, 259);
  grid->SetFixedColor(clRed);
  // The editing option is left out, so the cells cannot be changed in place.
  grid->SetOptions(TDBGridOptions{dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit});
  grid->GetTitleFont()->SetColor(clBlack);
  grid->GetTitleFont()->SetStyle(TFontStyles{fsBold});
  grid->GetTitleFont()->SetName("MS Sans Serif");
  grid->GetTitleFont()->SetHeight(11);
  TableErrTable->Open();
  // The Close button is first in the tab order: it has the focus when the window shows.
  grid->SetDataSource(DataSource1);
  try {
    report->ShowModal();
  } catch (...) {
    // The table belongs to the form and outlives the report window, so it is closed here before
    // the exception goes on; left open, it could block the next verify from writing the error
    // table.
    TableErrTable->Close();
    throw;
  }
  TableErrTable->Close();
}

void TRepairForm::ButtonSaveLogClick(TObject*) {
  // Cancelling the file dialog leaves the log as it is and skips the question below.
  if (!SaveDialogActivityLog->Execute()) return;
  ListBoxStatus->GetItems()->SaveToFile(SaveDialogActivityLog->GetFileName());
  if (MessageDlg("Do you want to clear the message log?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes)
    ListBoxStatus->GetItems()->Clear();
    logExtent_ = 0;
    SendMessage(ListBoxStatus->GetHandle(), LB_SETHORIZONTALEXTENT, 0, 0);
}

void TRepairForm::ButtonCloseClick(TObject*) { Close(); }

void TRepairForm::VantrelVerRebInfoVerify(TObject*, const TVerifyCBData& rec) {
  // A negative percentage is raised to 0 before the cast, since -1 would become 65535 as a Word.
  Word pct = static_cast<Word>(std::max<int>(0, rec.PercentDone));
  switch (rec.Process) {
    case TUVerifyHeader: GaugeHeader->SetProgress(pct); break;
    case TUVerifyIndex: GaugeIndex->SetProgress(pct); break;
    case TUVerifyData: GaugeData->SetProgress(pct); break;
    case TUVerifySXHeader: GaugeHeaderIdx->SetProgress(pct); break;
    case TUVerifySXIndex: GaugeIndexIdx->SetProgress(pct); break;
    case TUVerifySXData: GaugeDataIdx->SetProgress(pct); break;
    // This stage runs once per index, so besides the gauge it shows which index is being checked
    // and how many there are. The labels are repainted at once because the batch is still running.
    case TUVerifySXIntegrity:
      GaugeIntegrity->SetProgress(pct);
      LabelZeroOf->SetCaption(IntToStr(rec.CurIndex));
      LabelOfZero->SetCaption(IntToStr(rec.TotalIndex));
      LabelZeroOf->Repaint();
      LabelOfZero->Repaint();
      break;
    default: break;
  }
}

void TRepairForm::VantrelVerRebInfoRebuild(TObject*, const TRebuildCBData& rec) {
  // A report with a text updates only the label and leaves the gauge where it was; one without a
  // text carries the percentage.
  if (!rec.Message.empty()) {
    LabelNumPacked->SetCaption(rec.Message);
    LabelNumPacked->Repaint();
  } else {
    GaugeRebuild->SetProgress(std::max<Integer>(0, rec.PercentDone));
  }
}

void TRepairForm::VantrelRestInfoVerReb(TObject*, const std::string& message, TUVerRebProcess process, bool&) {
  Log(message);
  // Each message is logged, but the captions are recoloured only when the process changes, which
  // saves needless repainting. The running process has its group in red and the other in black.
  // The last parameter is left as the caller set it.
  if (process == lastProcess_) return;
  GroupBoxVerify->GetFont()->SetColor(process == TUVerifying ? clRed : clBlack);
  GroupBoxRebuild->GetFont()->SetColor(process == TURebuilding ? clRed : clBlack);
  GroupBoxVerify->Repaint();
  GroupBoxRebuild->Repaint();
  lastProcess_ = process;
}
