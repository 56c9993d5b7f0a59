// The Morlisk forms. Each form reads its controls from its form resource; events the
// resources cannot name (the file controls publish no click events) are wired here.
#include <morlisk/MorliskForms.h>

#include <backup/MessageBoxPrompts.h>
#include <backup/Zorbeck.h>
#include <classes/Published.h>
#include <rtl/DateFormat.h>
#include <rtl/DateTime.h>
#include <rtl/Files.h>
#include <rtl/MessagePump.h>
#include <rtl/Paths.h>
#include <rtl/StringList.h>
#include <vcl/Buttons.h>
#include <vcl/ComCtrls.h>
#include <vcl/Dialogs.h>
#include <vcl/FileCtrl.h>
#include <vcl/ListBox.h>
#include <vcl/Notebook.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <cmath>
#include <cstdio>

// These pointers stay null until morlisk::CreateForms fills them. The forms reach one another
// through them, and most handlers use them without a null test, so all ten forms must exist before
// the user can click anything.
TForm1* Form1 = nullptr;
TAskUserForSubdirs* AskUserForSubdirs = nullptr;
TChooseBackupDest* ChooseBackupDest = nullptr;
TEnterDirName* EnterDirName = nullptr;
TSetOptions4Backup* SetOptions4Backup = nullptr;
TChooseFilesToBackup* ChooseFilesToBackup = nullptr;
TProgressWindow* ProgressWindow = nullptr;
TChooseArchive* ChooseArchive = nullptr;
TChooseDestRestore* ChooseDestRestore = nullptr;
TSetRestoreOptions* SetRestoreOptions = nullptr;

namespace {

// Gives null when the form has no component of that name or when it has another type. The
// constructors keep the result as it is and some use it at once, so each name and type here must
// match the form resource.
template <class T>
T* Find(TComponent* form, const char* name) {
  return dynamic_cast<T*>(form->FindComponent(name));
}

// The folder of a folder list with a final backslash.
std::string WithBackslash(const std::string& folder) {
  // An empty folder stays empty, so that a name appended to it stays relative instead of turning
  // into a path from the root. "C:\" comes back unchanged and "C:\DATA" becomes "C:\DATA\".
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder;
  return folder + "\\";
}

// A TDateTime counts days, so 0.5 gives "12:00:00". Only the time of day is formatted: whole days
// drop out, and 1.5 gives the same text. "nn" stands for minutes, as "mm" can mean months.
std::string HoursMinutesSeconds(TDateTime t) { return FormatDateTime("hh:nn:ss", t); }

}  // namespace

// ---- AskUserForSubdirs ----------------------------------------------------------------------
TAskUserForSubdirs::TAskUserForSubdirs(TComponent* owner) : TForm(owner) { InitForm(); }
TSubdirAnswer TAskUserForSubdirs::Ask() {
  // The form is reused for every question, so the answer of the last one is cleared first. A box
  // closed without any of its three buttons then counts as Cancel.
  Answer = TSubdirAnswer::Cancel;
  ShowModal();
  return Answer;
}
void TAskUserForSubdirs::YesButtonClick(TObject*) {
  Answer = TSubdirAnswer::Yes;
  // The modal result only ends ShowModal. Ask ignores its value and returns Answer, which
  // therefore has to be set in each of the three handlers.
  SetModalResult(mrYes);
}
void TAskUserForSubdirs::NoButtonClick(TObject*) {
  Answer = TSubdirAnswer::No;
  SetModalResult(mrNo);
}
void TAskUserForSubdirs::CancelButtonClick(TObject*) {
  Answer = TSubdirAnswer::Cancel;
  SetModalResult(mrCancel);
}
// The strings are the names by which the form resource refers to its handlers. Renaming a method
// means changing the string and the resource together; this holds for every IMPLEMENT_CLASS block
// below.
IMPLEMENT_CLASS(TAskUserForSubdirs) {
  PublishedMethod("YesButtonClick", &TAskUserForSubdirs::YesButtonClick);
  PublishedMethod("NoButtonClick", &TAskUserForSubdirs::NoButtonClick);
  PublishedMethod("CancelButtonClick", &TAskUserForSubdirs::CancelButtonClick);
}

// ---- ChooseBackupDest -----------------------------------------------------------------------
TChooseBackupDest::TChooseBackupDest(TComponent* owner) : TForm(owner) {
  // InitForm has to come first: it creates the controls from the resource, and the lookups after
  // it would find nothing otherwise.
  InitForm();
  DriveComboBox1 = Find<TDriveComboBox>(this, "DriveComboBox1");
  DirectoryListBox1 = Find<TDirectoryListBox>(this, "DirectoryListBox1");
  DirectoryListBox1->OnClick = {this, &TChooseBackupDest::DirectoryListBox1Click};
}
// One click opens the folder, so GetDirectory, which the run and the other handlers read, follows
// what the user clicked without a double click.
void TChooseBackupDest::DirectoryListBox1Click(TObject*) { DirectoryListBox1->OpenCurrent(); }
void TChooseBackupDest::BitBtn1Click(TObject*) {
  // The dialog creates the folder itself before it closes, so only the list has to be brought up
  // to date here. That happens whichever way the dialog was left.
  EnterDirName->ShowModal();
  // Setting the drive again makes the folder list read its folders anew.
  DirectoryListBox1->SetDirectory(DirectoryListBox1->GetDirectory());
}
void TChooseBackupDest::BitBtn3Click(TObject*) { SetModalResult(mrOk); }
IMPLEMENT_CLASS(TChooseBackupDest) {
  PublishedMethod("BitBtn1Click", &TChooseBackupDest::BitBtn1Click);
  PublishedMethod("BitBtn3Click", &TChooseBackupDest::BitBtn3Click);
}

// ---- EnterDirName ---------------------------------------------------------------------------
TEnterDirName::TEnterDirName(TComponent* owner) : TForm(owner) {
  InitForm();
  NewSDirName = Find<TEdit>(this, "NewSDirName");
}
void TEnterDirName::BitBtn3Click(TObject*) {
  // A name relative to the destination folder; errors are ignored.
  std::string name = NewSDirName->GetText();
  if (!name.empty()) {
    // Without the destination form the base is empty, and WithBackslash leaves it so; the name is
    // then taken relative to the current folder.
    std::string base = ChooseBackupDest ? ChooseBackupDest->DirectoryListBox1->GetDirectory() : std::string();
    // A drive letter or a leading slash makes the name absolute: "D:\NEW" and "\NEW" are used as
    // typed, while "SUB\NEW" is put under the destination folder. The size test comes first
    // because name[1] is read.
    bool absolute = name.size() > 1 && (name[1] == ':' || name[0] == '\\' || name[0] == '/');
    try {
      // Missing parent folders are created too: "A\B" typed with "C:\DATA" open makes C:\DATA\A
      // and then C:\DATA\A\B.
      ForceDirectories(absolute ? name : WithBackslash(base) + name);
    } catch (...) {
    }
  }
  // The dialog closes in every case, also for an empty name or a folder that could not be made;
  // the refreshed folder list shows the user what came of it.
  SetModalResult(mrOk);
}
void TEnterDirName::NewSDirNameKeyPress(TObject*, char& key) {
  if (key == '\r') {
    // Clearing the key swallows the Enter character, so the edit control does not handle it as
    // input as well.
    key = 0;
    SetModalResult(mrCancel);
  }
}
IMPLEMENT_CLASS(TEnterDirName) {
  PublishedMethod("BitBtn3Click", &TEnterDirName::BitBtn3Click);
  PublishedMethod("NewSDirNameKeyPress", &TEnterDirName::NewSDirNameKeyPress);
}

// ---- SetOptions4Backup ----------------------------------------------------------------------
TSetOptions4Backup::TSetOptions4Backup(TComponent* owner) : TForm(owner) {
  InitForm();
  Description = Find<TMemo>(this, "Description");
  Compression = Find<TCheckBox>(this, "Compression");
  Encryption = Find<TCheckBox>(this, "Encryption");
  // The options are not copied when the dialog closes. TForm1 reads these controls when Go is
  // clicked, so the form and its controls must outlive the dialog.
  PWPhrase = Find<TEdit>(this, "PWPhrase");
}
void TSetOptions4Backup::BitBtn3Click(TObject*) { SetModalResult(mrOk); }
IMPLEMENT_CLASS(TSetOptions4Backup) { PublishedMethod("BitBtn3Click", &TSetOptions4Backup::BitBtn3Click); }

// ---- ChooseFilesToBackup --------------------------------------------------------------------
TChooseFilesToBackup::TChooseFilesToBackup(TComponent* owner) : TForm(owner) {
  InitForm();
  drives = Find<TDriveComboBox>(this, "drives");
  directories = Find<TDirectoryListBox>(this, "directories");
  files = Find<TFileListBox>(this, "files");
  filemask = Find<TEdit>(this, "filemask");
  BList = Find<TListBox>(this, "BList");
  directories->OnClick = {this, &TChooseFilesToBackup::directoriesClick};
}
void TChooseFilesToBackup::directoriesClick(TObject*) { directories->OpenCurrent(); }
void TChooseFilesToBackup::BitBtn2Click(TObject*) {
  std::string mask = filemask->GetText();
  std::string folder = directories->GetDirectory();
  // Only a '*' makes the entry a mask that could reach into subfolders. Any other text is added at
  // once, without the question about them.
  if (mask.find('*') == std::string::npos) {
    // A root folder already ends in a backslash, which is removed before one is added: "C:\" and
    // "A.TXT" give "C:\A.TXT", not a doubled separator.
    BList->GetItems()->Add(ExcludeTrailingBackslash(folder) + "\\" + mask);
    return;
  }
  std::string entry = WithBackslash(folder) + mask;
  switch (AskUserForSubdirs->Ask()) {
    // The answer travels inside the entry itself: "*.TXT" in C:\DATA is listed as
    // "C:\DATA\*.TXT/s" for Yes and without the suffix for No. RunBackup hands the list to the
    // component in this form, so the suffix must not be altered for display.
    case TSubdirAnswer::Yes: BList->GetItems()->Add(entry + "/s"); break;
    case TSubdirAnswer::No: BList->GetItems()->Add(entry); break;
    case TSubdirAnswer::Cancel: break;
  }
}
void TChooseFilesToBackup::BitBtn1Click(TObject*) {
  // The index is -1 when no entry is selected; the click then does nothing.
  int i = BList->GetItemIndex();
  if (i >= 0) BList->GetItems()->Delete(i);
}
void TChooseFilesToBackup::BitBtn3Click(TObject*) { SetModalResult(mrOk); }
IMPLEMENT_CLASS(TChooseFilesToBackup) {
  PublishedMethod("BitBtn1Click", &TChooseFilesToBackup::BitBtn1Click);
  PublishedMethod("BitBtn2Click", &TChooseFilesToBackup::BitBtn2Click);
  PublishedMethod("BitBtn3Click", &TChooseFilesToBackup::BitBtn3Click);
}

// ---- ProgressWindow -------------------------------------------------------------------------
TProgressWindow::TProgressWindow(TComponent* owner) : TForm(owner) {
  InitForm();
  FileAtWork = Find<TLabel>(this, "FileAtWork");
  DoneTime = Find<TLabel>(this, "DoneTime");
  DoneBytes = Find<TLabel>(this, "DoneBytes");
  CompressionRatio = Find<TLabel>(this, "CompressionRatio");
  Speed = Find<TLabel>(this, "Speed");
  RemBytes = Find<TLabel>(this, "RemBytes");
  RemTime = Find<TLabel>(this, "RemTime");
  Percent = Find<TLabel>(this, "Percent");
  Bar = Find<TProgressBar>(this, "Bar");
  BitBtn3 = Find<TBitBtn>(this, "BitBtn3");
}
void TProgressWindow::FormShow(TObject*) {
  // The window is reused for every run. A cancel request left from the last run would otherwise
  // stop the next one at its first progress update.
  CancelRequest = false;
  // A new run starts from nothing: no figures of the last run stay on show.
  for (TLabel* value : {FileAtWork, DoneTime, DoneBytes, CompressionRatio, Speed, RemBytes, RemTime})
    value->SetCaption("");
  Bar->SetPosition(0);
  Percent->SetCaption("0% done");
}
// Only a flag is set here, as this click arrives while the component is in the middle of its run.
// Zorbeck1Progress passes it on to CancelRun at its next call.
void TProgressWindow::BitBtn3Click(TObject*) { CancelRequest = true; }
IMPLEMENT_CLASS(TProgressWindow) {
  PublishedMethod("FormShow", &TProgressWindow::FormShow);
  PublishedMethod("BitBtn3Click", &TProgressWindow::BitBtn3Click);
}

// ---- ChooseArchive --------------------------------------------------------------------------
TChooseArchive::TChooseArchive(TComponent* owner) : TForm(owner) {
  InitForm();
  DriveList = Find<TDriveComboBox>(this, "DriveList");
  DirList = Find<TDirectoryListBox>(this, "DirList");
  FileList = Find<TFileListBox>(this, "FileList");
  FileMask = Find<TEdit>(this, "FileMask");
  DirList->OnClick = {this, &TChooseArchive::DirListClick};
}
void TChooseArchive::DirListClick(TObject*) { DirList->OpenCurrent(); }
void TChooseArchive::BitBtn3Click(TObject*) { SetModalResult(mrOk); }
IMPLEMENT_CLASS(TChooseArchive) { PublishedMethod("BitBtn3Click", &TChooseArchive::BitBtn3Click); }

// ---- ChooseDestRestore ----------------------------------------------------------------------
TChooseDestRestore::TChooseDestRestore(TComponent* owner) : TForm(owner) {
  InitForm();
  UseOrg = Find<TRadioButton>(this, "UseOrg");
  RadioButton1 = Find<TRadioButton>(this, "RadioButton1");
  drivebox = Find<TDriveComboBox>(this, "drivebox");
  dirbox = Find<TDirectoryListBox>(this, "dirbox");
  dirbox->OnClick = {this, &TChooseDestRestore::dirboxClick};
}
void TChooseDestRestore::RadioButtonClick(TObject*) {
  // The state is read from RadioButton1 and not from the sender, so the same handler is right for
  // whichever of the two buttons was clicked.
  bool other = RadioButton1->GetChecked();
  drivebox->SetEnabled(other);
  dirbox->SetEnabled(other);
}
void TChooseDestRestore::dirboxClick(TObject*) { dirbox->OpenCurrent(); }
void TChooseDestRestore::BitBtn3Click(TObject*) { SetModalResult(mrOk); }
IMPLEMENT_CLASS(TChooseDestRestore) {
  PublishedMethod("RadioButtonClick", &TChooseDestRestore::RadioButtonClick);
  PublishedMethod("BitBtn3Click", &TChooseDestRestore::BitBtn3Click);
}

// ---- SetRestoreOptions ----------------------------------------------------------------------
TSetRestoreOptions::TSetRestoreOptions(TComponent* owner) : TForm(owner) {
  InitForm();
  CheckBox1 = Find<TCheckBox>(this, "CheckBox1");
  PwPhrase = Find<TEdit>(this, "PwPhrase");
  DoOverwrite = Find<TCheckBox>(this, "DoOverwrite");
  DoNewer = Find<TCheckBox>(this, "DoNewer");
}
void TSetRestoreOptions::BitBtn3Click(TObject*) { SetModalResult(mrOk); }
IMPLEMENT_CLASS(TSetRestoreOptions) { PublishedMethod("BitBtn3Click", &TSetRestoreOptions::BitBtn3Click); }

// ---- Form1 ----------------------------------------------------------------------------------
TForm1::TForm1(TComponent* owner) : TForm(owner) {
  InitForm();
  Status = Find<TStatusBar>(this, "Status");
  TheGoButton = Find<TBitBtn>(this, "TheGoButton");
  TabbedNotebook1 = Find<TTabbedNotebook>(this, "TabbedNotebook1");
  BitBtn1 = Find<TBitBtn>(this, "BitBtn1");
  SecondStepB = Find<TBitBtn>(this, "SecondStepB");
  ThirdStepB = Find<TBitBtn>(this, "ThirdStepB");
  BitBtn2 = Find<TBitBtn>(this, "BitBtn2");
  SecondStepR = Find<TBitBtn>(this, "SecondStepR");
  ThirdStepR = Find<TBitBtn>(this, "ThirdStepR");
  // The component is not visual but belongs to the form and comes from its resource like the
  // controls, so it is found by name in the same way.
  Zorbeck1 = Find<TZorbeck>(this, "Zorbeck1");
  // The step buttons sit on the notebook's pages: the resource lists them on the form.
  for (TBitBtn* b : {BitBtn1, SecondStepB, ThirdStepB}) b->SetParent(TabbedNotebook1->GetPage(0));
  for (TBitBtn* b : {BitBtn2, SecondStepR, ThirdStepR}) b->SetParent(TabbedNotebook1->GetPage(1));
  // The form opens on the page its resource selects: Go names that page's run from the start.
  if (TabbedNotebook1->GetPageIndex() == 1) TheGoButton->SetCaption("&Go for Restore");
}

std::string TForm1::StatusText() const { return Status->GetSimpleText(); }
void TForm1::SetStatus(const std::string& text) { Status->SetSimpleText(text); }

void TForm1::TabbedNotebook1Change(TObject*, int newTab, bool&) {
  // The new page comes from the parameter, because this event runs before the notebook changes its
  // page and GetPageIndex may still give the old one.
  TheGoButton->SetCaption(newTab == 0 ? "&Go for Backup" : "&Go for Restore");
  // Steps two and three have to be earned again on the page now shown. The first step of each page
  // stays enabled, and Go is left as it was, which is why TheGoButtonClick checks the choices
  // itself.
  for (TBitBtn* b : {SecondStepB, ThirdStepB, SecondStepR, ThirdStepR}) b->SetEnabled(false);
}

void TForm1::BitBtn1Click(TObject*) {
  ChooseFilesToBackup->ShowModal();
  // The next step opens however the dialog was closed. An empty file list is caught later, when Go
  // is clicked.
  SecondStepB->SetEnabled(true);
}
void TForm1::SecondStepBClick(TObject*) {
  ChooseBackupDest->ShowModal();
  ThirdStepB->SetEnabled(true);
}
void TForm1::ThirdStepBClick(TObject*) {
  SetOptions4Backup->ShowModal();
  TheGoButton->SetEnabled(true);
}
void TForm1::BitBtn2Click(TObject*) {
  ChooseArchive->ShowModal();
  // Unlike the backup steps, this one asks for a result: the folder and the name together must be
  // an existing file before the second step opens.
  if (FileExists(WithBackslash(ChooseArchive->DirList->GetDirectory()) + ChooseArchive->FileMask->GetText()))
    SecondStepR->SetEnabled(true);
}
void TForm1::SecondStepRClick(TObject*) {
  ChooseDestRestore->ShowModal();
  ThirdStepR->SetEnabled(true);
}
void TForm1::ThirdStepRClick(TObject*) {
  SetRestoreOptions->ShowModal();
  TheGoButton->SetEnabled(true);
}

std::string TForm1::ArchiveBaseNameOf(const std::string& fileMask) {
  std::string name = ExtractFileName(fileMask);
  // Cuts at the first dot: "A:\DAILY.001" gives "DAILY", and "A.B.C" gives "A". Without a dot,
  // find returns npos and the whole name is kept.
  name = name.substr(0, name.find('.'));
  // A mask such as "*.001" names no particular archive, so the component's own default base name
  // is used.
  if (name.find('*') != std::string::npos) return "ZORBK";
  return name;
}

std::string TForm1::ResultMessage(int result) {
  switch (result) {
    case zrDone:
    // An empty text tells EndRun to show no box: a finished run needs none, and a cancelled one
    // was ended by the user.
    case zrCancelled: return "";
    case zrBadRecord: return "The backup archive is damaged (a record is bad or out of place)";
    case zrShortRead: return "The backup archive ends too early: it is damaged, or the password is wrong";
    case zrCheckMismatch: return "CRC error occured";
    case zrNoFileList: return "The list of files to back up could not be opened";
    case zrNotAllBackedUp:
      return "Not every file was backed up: names longer than 80 characters do not fit the archive";
    default: return "The run ended with error " + std::to_string(result);
  }
}

void TForm1::TheGoButtonClick(TObject*) {
  // The component lets messages through during a run, so a click can arrive here before the last
  // one has returned. The flag holds off a second run besides the disabled buttons.
  if (running_) return;
  bool backupPage = TabbedNotebook1->GetPageIndex() == 0;
  // Go keeps its state across the pages: refuse a run whose own steps were not taken.
  if (backupPage && ChooseFilesToBackup->BList->GetItems()->GetCount() == 0) {
    MessageDlg("Choose the files to back up first", mtError, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  if (!backupPage &&
      !FileExists(WithBackslash(ChooseArchive->DirList->GetDirectory()) + ChooseArchive->FileMask->GetText())) {
    MessageDlg("Choose the backup archive to restore first", mtError, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  bool encrypt = backupPage ? SetOptions4Backup->Encryption->GetChecked() : SetRestoreOptions->CheckBox1->GetChecked();
  std::string phrase = backupPage ? SetOptions4Backup->PWPhrase->GetText() : SetRestoreOptions->PwPhrase->GetText();
  // The length matters only when encryption is ticked, and it is tested before any setting reaches
  // the component. The limits are those of the Blowfish key: 7 characters are refused, 8 and 65
  // pass, 66 are refused.
  if (encrypt && (int(phrase.size()) < morlisk::kMinPhrase || int(phrase.size()) > morlisk::kMaxPhrase)) {
    MessageDlg("The password phrase must have 8 to 65 characters", mtError, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  if (backupPage) RunBackup();
  else RunRestore();
}

void TForm1::BeginRun() {
  running_ = true;
  SetStatus("");  // nothing of the last run ("Done") stays in the status bar
  // EndRun lists the buttons in the same order, since enabledBefore_ is matched to them by index
  // alone. A button added to one list must go into the other, into the loop bounds and into the
  // array size.
  TBitBtn* buttons[] = {TheGoButton, BitBtn1, SecondStepB, ThirdStepB, BitBtn2, SecondStepR, ThirdStepR};
  for (int i = 0; i < 7; i++) {
    // The state is saved before the button is disabled. Each BeginRun needs its EndRun before the
    // next: a second call in between would save every button as disabled.
    enabledBefore_[i] = buttons[i]->GetEnabled();
    buttons[i]->SetEnabled(false);
  }
  // A page change during the run would enable and disable step buttons and rename Go, so the
  // notebook is locked as well.
  TabbedNotebook1->SetEnabled(false);
}

void TForm1::EndRun(int result, bool report) {
  running_ = false;
  LastResult = result;
  // Go and the steps come back as they were before the run.
  TBitBtn* buttons[] = {TheGoButton, BitBtn1, SecondStepB, ThirdStepB, BitBtn2, SecondStepR, ThirdStepR};
  for (int i = 0; i < 7; i++) buttons[i]->SetEnabled(enabledBefore_[i]);
  TabbedNotebook1->SetEnabled(true);
  // Closing comes before the message box, which waits for the user. A backup that ended before its
  // scan did gets here without having shown the window.
  ProgressWindow->Close();
  // A main form closed during the run has ended it (the run register of the run-time
  // library) and the program is ending: no box then.
  std::string message = ResultMessage(result);
  if (report && !message.empty() && !Application->GetTerminated()) MessageDlg(message, mtError, TMsgDlgButtons{mbOK}, 0);
}

void TForm1::RunBackup() {
  Zorbeck1->SetBackupOn(ChooseBackupDest->DirectoryListBox1->GetDirectory());
  Zorbeck1->SetCompression(SetOptions4Backup->Compression->GetChecked());
  Zorbeck1->SetDescription(SetOptions4Backup->Description->GetText());
  Zorbeck1->SetEncryption(SetOptions4Backup->Encryption->GetChecked());
  Zorbeck1->SetEncryptionKey(SetOptions4Backup->PWPhrase->GetText());
  // A local list is enough, because SetFilesToBackup copies it. Assign turns the list box's items
  // into the TStringList that the setter takes.
  TStringList list;
  list.Assign(ChooseFilesToBackup->BList->GetItems());
  Zorbeck1->SetFilesToBackup(&list);
  // Zorbeck1Progress measures elapsed time and speed from here, so for a backup the time of the
  // file scan is included.
  StartTime = Now();
  IsBackup = true;
  // The progress window is not shown yet: Zorbeck1EndFileScan does that once the files are
  // collected.
  BeginRun();
  int result = 255;  // no result: the run raised
  // EndRun must run on both ways out. Without it running_ would stay set and the buttons disabled,
  // and no further run could be started.
  try {
    result = Zorbeck1->RunBackup();
  } catch (...) {
    // The component's own error is shown by the application; the wizard adds no box of its own.
    EndRun(result, false);
    throw;
  }
  EndRun(result);
}

void TForm1::RunRestore() {
  // BackupOn serves both directions: it is the destination of a backup and, here, the folder the
  // archive is read from.
  Zorbeck1->SetBackupOn(ChooseArchive->DirList->GetDirectory());
  Zorbeck1->SetArchiveBaseName(ArchiveBaseNameOf(ChooseArchive->FileMask->GetText()));
  Zorbeck1->SetEncryption(SetRestoreOptions->CheckBox1->GetChecked());
  Zorbeck1->SetEncryptionKey(SetRestoreOptions->PwPhrase->GetText());
  Zorbeck1->SetOverwrite(SetRestoreOptions->DoOverwrite->GetChecked());
  Zorbeck1->SetRestoreNewer(SetRestoreOptions->DoNewer->GetChecked());
  // The component asks whether to redirect, the form whether to use the original paths, hence the
  // negation. The folder below is passed in either case.
  Zorbeck1->SetRedirectRestore(!ChooseDestRestore->UseOrg->GetChecked());
  Zorbeck1->SetRestoreTo(ChooseDestRestore->dirbox->GetDirectory());
  StartTime = Now();
  IsBackup = false;
  BeginRun();
  ProgressWindow->SetCaption("Progress of Restore");
  // A restore has no file scan whose end could open the window, so it is shown here, before the
  // call that blocks until the run is over.
  ProgressWindow->Show();
  int result = 255;  // no result: the run raised
  try {
    result = Zorbeck1->RunRestore();
  } catch (...) {
    // The component's own error is shown by the application; the wizard adds no box of its own.
    EndRun(result, false);
    throw;
  }
  EndRun(result);
}

void TForm1::Zorbeck1StartFileScan(TObject*) {
  SetStatus("Collecting files to backup");
  // The scan keeps this thread busy, so the status text is given the chance to be painted before
  // it starts.
  ProcessPendingMessages();
}
void TForm1::Zorbeck1EndFileScan(TObject*) {
  SetStatus("");
  ProgressWindow->SetCaption("Progress of Backup");
  ProgressWindow->Show();
}
void TForm1::Zorbeck1Ready(TObject*) { SetStatus("Done"); }

void TForm1::Zorbeck1Progress(TObject*) {
  TProgressWindow* w = ProgressWindow;
  w->FileAtWork->SetCaption(ShortenPath(Zorbeck1->GetFileAtWork(), 25));
  TDateTime elapsed = Now() - StartTime;
  // The clock may be set back during a run, which would make the difference negative.
  if (elapsed < 0) elapsed = 0;
  w->DoneTime->SetCaption(HoursMinutesSeconds(elapsed));
  w->RemTime->SetCaption(HoursMinutesSeconds(Zorbeck1->GetRemainingTime()));
  Int64 done = Zorbeck1->GetBytesDone(), total = Zorbeck1->GetBytesTotal(), stored = Zorbeck1->GetBytesStored();
  w->DoneBytes->SetCaption(SizeText(double(done)));
  w->RemBytes->SetCaption(SizeText(double(total - done)));
  // A restore shows no ratio. The test for stored bytes also keeps the division from zero before
  // the first data has been written.
  if (IsBackup && stored > 0) {
    char text[32];
    // Source bytes per stored byte, with one decimal: 3,000,000 bytes done and 1,200,000 stored
    // give 2.5, shown as "1:2.5".
    std::snprintf(text, sizeof text, "%3.1f", double(done) / double(stored));
    w->CompressionRatio->SetCaption(std::string("1:") + text);
  }
  // Bytes per minute, once a second has passed: at the first updates the minutes since the
  // start are (nearly) zero and the quotient means nothing.
  double minutes = elapsed * 24.0 * 60.0;
  if (minutes >= 1.0 / 60.0) w->Speed->SetCaption(SizeText(std::nearbyint(double(done) / minutes)) + "/min");
  else w->Speed->SetCaption("");
  w->Bar->SetPosition(Zorbeck1->GetPercent());
  w->Percent->SetCaption(std::to_string(Zorbeck1->GetPercent()) + "% done");
  if (w->CancelRequest) Zorbeck1->CancelRun();
  // Lets the window repaint and delivers a click on its Cancel button. A click taken in here is
  // seen by the test above at the next update, not at this one.
  ProcessPendingMessages();
}

IMPLEMENT_CLASS(TForm1) {
  PublishedMethod("TabbedNotebook1Change", &TForm1::TabbedNotebook1Change);
  PublishedMethod("BitBtn1Click", &TForm1::BitBtn1Click);
  PublishedMethod("SecondStepBClick", &TForm1::SecondStepBClick);
  PublishedMethod("ThirdStepBClick", &TForm1::ThirdStepBClick);
  PublishedMethod("BitBtn2Click", &TForm1::BitBtn2Click);
  PublishedMethod("SecondStepRClick", &TForm1::SecondStepRClick);
  PublishedMethod("ThirdStepRClick", &TForm1::ThirdStepRClick);
  PublishedMethod("TheGoButtonClick", &TForm1::TheGoButtonClick);
  PublishedMethod("Zorbeck1StartFileScan", &TForm1::Zorbeck1StartFileScan);
  PublishedMethod("Zorbeck1EndFileScan", &TForm1::Zorbeck1EndFileScan);
  PublishedMethod("Zorbeck1Ready", &TForm1::Zorbeck1Ready);
  PublishedMethod("Zorbeck1Progress", &TForm1::Zorbeck1Progress);
}

namespace morlisk {

void RegisterFormClasses() {
  // The form resources name their component classes as text, and only registered classes can be
  // created from it. This must therefore run before CreateForms, and a control of a new class
  // placed on a form needs an entry here.
  RegisterClasses({TForm1::StaticClass(), TAskUserForSubdirs::StaticClass(), TChooseBackupDest::StaticClass(),
                   TEnterDirName::StaticClass(), TSetOptions4Backup::StaticClass(),
                   TChooseFilesToBackup::StaticClass(), TProgressWindow::StaticClass(), TChooseArchive::StaticClass(),
                   TChooseDestRestore::StaticClass(), TSetRestoreOptions::StaticClass(), TZorbeck::StaticClass(),
                   TStatusBar::StaticClass(), TBitBtn::StaticClass(), TTabbedNotebook::StaticClass(),
                   TButton::StaticClass(), TLabel::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(),
                   TCheckBox::StaticClass(), TRadioButton::StaticClass(), TListBox::StaticClass(),
                   TGroupBox::StaticClass(), TProgressBar::StaticClass(), TDriveComboBox::StaticClass(),
                   TDirectoryListBox::StaticClass(), TFileListBox::StaticClass(), TShape::StaticClass()});
}

void CreateForms() {
  // The first form created becomes the application's main form, so Form1 has to stay first. Its
  // constructor touches none of the other forms, which do not exist yet at this point.
  Application->CreateForm(&Form1);
  Application->CreateForm(&AskUserForSubdirs);
  Application->CreateForm(&ChooseBackupDest);
  Application->CreateForm(&EnterDirName);
  Application->CreateForm(&SetOptions4Backup);
  Application->CreateForm(&ChooseFilesToBackup);
  Application->CreateForm(&ProgressWindow);
  Application->CreateForm(&ChooseArchive);
  Application->CreateForm(&ChooseDestRestore);
  Application->CreateForm(&SetRestoreOptions);
}

}  // namespace morlisk
