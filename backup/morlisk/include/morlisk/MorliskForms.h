// The forms of the Morlisk backup wizard: the main form with the backup component and the two
// three-step pages (backup and restore), the step dialogs and the progress window fed by the
// component's events.
#pragma once
#include <vcl/Forms.h>

#include <string>

class TZorbeck;
class TStatusBar;
class TBitBtn;
class TTabbedNotebook;
class TButton;
class TRadioButton;
class TCheckBox;
class TEdit;
class TMemo;
class TLabel;
class TListBox;
class TProgressBar;
class TDriveComboBox;
class TDirectoryListBox;
class TFileListBox;

// The answer of the question about sub-folders.
enum class TSubdirAnswer { Yes, No, Cancel };

class TAskUserForSubdirs : public TForm {
  DECLARE_CLASS(TAskUserForSubdirs, TForm)
public:
  explicit TAskUserForSubdirs(TComponent* owner);
  TSubdirAnswer Answer = TSubdirAnswer::Cancel;
  // Sets the answer to Cancel, shows the dialog modally and returns the answer (closing the
  // window counts as Cancel).
  TSubdirAnswer Ask();
  void YesButtonClick(TObject*);
  void NoButtonClick(TObject*);
  void CancelButtonClick(TObject*);
};

class TChooseBackupDest : public TForm {
  DECLARE_CLASS(TChooseBackupDest, TForm)
public:
  explicit TChooseBackupDest(TComponent* owner);
  TDriveComboBox* DriveComboBox1 = nullptr;
  TDirectoryListBox* DirectoryListBox1 = nullptr;
  void DirectoryListBox1Click(TObject*);
  void BitBtn1Click(TObject*);
  void BitBtn3Click(TObject*);
};

class TEnterDirName : public TForm {
  DECLARE_CLASS(TEnterDirName, TForm)
public:
  explicit TEnterDirName(TComponent* owner);
  TEdit* NewSDirName = nullptr;
  void BitBtn3Click(TObject*);
  void NewSDirNameKeyPress(TObject*, char& key);
};

class TSetOptions4Backup : public TForm {
  DECLARE_CLASS(TSetOptions4Backup, TForm)
public:
  explicit TSetOptions4Backup(TComponent* owner);
  TMemo* Description = nullptr;
  TCheckBox* Compression = nullptr;
  TCheckBox* Encryption = nullptr;
  TEdit* PWPhrase = nullptr;
  void BitBtn3Click(TObject*);
};

class TChooseFilesToBackup : public TForm {
  DECLARE_CLASS(TChooseFilesToBackup, TForm)
public:
  explicit TChooseFilesToBackup(TComponent* owner);
  TDriveComboBox* drives = nullptr;
  TDirectoryListBox* directories = nullptr;
  TFileListBox* files = nullptr;
  TEdit* filemask = nullptr;
  TListBox* BList = nullptr;
  void directoriesClick(TObject*);
  void BitBtn2Click(TObject*);
  void BitBtn1Click(TObject*);
  void BitBtn3Click(TObject*);
};

class TProgressWindow : public TForm {
  DECLARE_CLASS(TProgressWindow, TForm)
public:
  explicit TProgressWindow(TComponent* owner);
  TLabel* FileAtWork = nullptr;
  TLabel* DoneTime = nullptr;
  TLabel* DoneBytes = nullptr;
  TLabel* CompressionRatio = nullptr;
  TLabel* Speed = nullptr;
  TLabel* RemBytes = nullptr;
  TLabel* RemTime = nullptr;
  TLabel* Percent = nullptr;
  TProgressBar* Bar = nullptr;
  TBitBtn* BitBtn3 = nullptr;
  bool CancelRequest = false;
  void FormShow(TObject*);
  void BitBtn3Click(TObject*);
};

class TChooseArchive : public TForm {
  DECLARE_CLASS(TChooseArchive, TForm)
public:
  explicit TChooseArchive(TComponent* owner);
  TDriveComboBox* DriveList = nullptr;
  TDirectoryListBox* DirList = nullptr;
  TFileListBox* FileList = nullptr;
  TEdit* FileMask = nullptr;
  void DirListClick(TObject*);
  void BitBtn3Click(TObject*);
};

class TChooseDestRestore : public TForm {
  DECLARE_CLASS(TChooseDestRestore, TForm)
public:
  explicit TChooseDestRestore(TComponent* owner);
  TRadioButton* UseOrg = nullptr;
  TRadioButton* RadioButton1 = nullptr;
  TDriveComboBox* drivebox = nullptr;
  TDirectoryListBox* dirbox = nullptr;
  void RadioButtonClick(TObject*);
  void dirboxClick(TObject*);
  void BitBtn3Click(TObject*);
};

class TSetRestoreOptions : public TForm {
  DECLARE_CLASS(TSetRestoreOptions, TForm)
public:
  explicit TSetRestoreOptions(TComponent* owner);
  TCheckBox* CheckBox1 = nullptr;
  TEdit* PwPhrase = nullptr;
  TCheckBox* DoOverwrite = nullptr;
  TCheckBox* DoNewer = nullptr;
  void BitBtn3Click(TObject*);
};

class TForm1 : public TForm {
  DECLARE_CLASS(TForm1, TForm)
public:
  explicit TForm1(TComponent* owner);
  TStatusBar* Status = nullptr;
  TBitBtn* TheGoButton = nullptr;
  TTabbedNotebook* TabbedNotebook1 = nullptr;
  TBitBtn* BitBtn1 = nullptr;
  TBitBtn* SecondStepB = nullptr;
  TBitBtn* ThirdStepB = nullptr;
  TBitBtn* BitBtn2 = nullptr;
  TBitBtn* SecondStepR = nullptr;
  TBitBtn* ThirdStepR = nullptr;
  TZorbeck* Zorbeck1 = nullptr;
  TDateTime StartTime = 0;
  bool IsBackup = false;
  // A run is under way (Go and the step buttons are disabled meanwhile).
  bool Running() const { return running_; }
  // The result of the last run (255 before the first).
  int LastResult = 255;

  void TabbedNotebook1Change(TObject*, int newTab, bool& allowChange);
  void BitBtn1Click(TObject*);
  void SecondStepBClick(TObject*);
  void ThirdStepBClick(TObject*);
  void BitBtn2Click(TObject*);
  void SecondStepRClick(TObject*);
  void ThirdStepRClick(TObject*);
  void TheGoButtonClick(TObject*);
  void Zorbeck1StartFileScan(TObject*);
  void Zorbeck1EndFileScan(TObject*);
  void Zorbeck1Ready(TObject*);
  void Zorbeck1Progress(TObject*);

  // The status bar's text.
  std::string StatusText() const;
  // The archive's base name for a restore, from the file mask: the file-name part up to its
  // first ".", or "ZORBK" when that part holds "*".
  static std::string ArchiveBaseNameOf(const std::string& fileMask);
  // The message box text of a run's result; empty for 0 (done) and 1 (cancelled).
  static std::string ResultMessage(int result);

private:
  void SetStatus(const std::string& text);
  void RunBackup();
  void RunRestore();
  void BeginRun();
  // Puts the buttons back and, with report, shows the result's message (none for a run the
  // component ended with an exception: that error is the one the user sees).
  void EndRun(int result, bool report = true);
  bool running_ = false;
  bool enabledBefore_[7] = {};
};

// The other forms, created at start after the main form.
extern TForm1* Form1;
extern TAskUserForSubdirs* AskUserForSubdirs;
extern TChooseBackupDest* ChooseBackupDest;
extern TEnterDirName* EnterDirName;
extern TSetOptions4Backup* SetOptions4Backup;
extern TChooseFilesToBackup* ChooseFilesToBackup;
extern TProgressWindow* ProgressWindow;
extern TChooseArchive* ChooseArchive;
extern TChooseDestRestore* ChooseDestRestore;
extern TSetRestoreOptions* SetRestoreOptions;

namespace morlisk {
// Registers the form and control classes the form resources name.
void RegisterFormClasses();
// Creates the ten forms in their order (Form1 first, the main form).
void CreateForms();
// The smallest and largest length of an encryption phrase Go accepts.
constexpr int kMinPhrase = 8, kMaxPhrase = 65;
}  // namespace morlisk
