// The datsetup program's full-screen installer form: a dimming blue background with the
// product's name, and a panel with the target folder, a progress bar and the Install, Exit and
// Change... buttons. Change... opens the folder dialog.
#pragma once
#include <vcl/Forms.h>

#include <string>

class TBitmap;
class TButton;
class TDirectoryListBox;
class TEdit;
class TPanel;
class TProgressBar;

class TInstallerForm : public TForm {
  DECLARE_CLASS(TInstallerForm, TForm)
public:
  explicit TInstallerForm(TComponent* owner);
  ~TInstallerForm() override;
  static void RegisterFormClasses();

  // The data file: the program's folder (without its trailing "\") + "\SETUP.DAT".
  std::string DataFile;

  TPanel* InstallPanel = nullptr;
  TPanel* TargetPanel = nullptr;
  TProgressBar* ProgressBar = nullptr;
  // The folder dialog while it is open (Change...).
  TForm* FolderDialog = nullptr;
  TDirectoryListBox* FolderList = nullptr;
  TEdit* FolderEdit = nullptr;

  void FormPaint(TObject* sender);
  void FormResize(TObject* sender);
  void InstallClick(TObject* sender);
  void ExitClick(TObject* sender);
  void ChangeClick(TObject* sender);
  void FolderListChange(TObject* sender);

private:
  void MakeBackground();
  TBitmap* background_ = nullptr;
};
