// The file-system controls: a combo box of drives, a list of folders (the path down to the
// current folder, then its subfolders), a list of the files that match a mask, and a combo
// box of filters. Linked, they follow each other: the drive box sets the folder list's drive,
// the folder list sets the file list's folder (and a label's caption), the filter box sets the
// file list's mask, and the file list shows the chosen name in an edit.
//
// Names are the platform's ("C:\DATA\NOTES.TXT"); drive letters map to folders through the
// run-time library's drive table. The drives listed are C and every drive the table names
// (an environment variable, a line of the "drives" file, or an existing drive folder).
#pragma once
#include <vcl/ComboBox.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>

class TDirectoryListBox;
class TFileListBox;
class TFilterComboBox;

// The letters of the drives known to the drive table, in order.
std::string AvailableDrives();

class TDriveComboBox : public TCustomComboBox {
  DECLARE_CLASS(TDriveComboBox, TCustomComboBox)
public:
  explicit TDriveComboBox(TComponent* owner);
  char GetDrive() const { return drive_; }
  // A letter that is not a known drive is ignored.
  void SetDrive(char value);
  TDirectoryListBox* GetDirList() const { return dirList_; }
  void SetDirList(TDirectoryListBox* value);
  // Lists the drives again.
  void BuildList();
  void CreateWnd() override;
  void Notification(TComponent* component, TOperation operation) override;

protected:
  void Change() override;

private:
  char drive_ = 'C';
  TDirectoryListBox* dirList_ = nullptr;
};

class TDirectoryListBox : public TCustomListBox {
  DECLARE_CLASS(TDirectoryListBox, TCustomListBox)
public:
  explicit TDirectoryListBox(TComponent* owner);
  // The folder, "X:\PATH" (no trailing '\' except at a drive's root).
  const std::string& GetDirectory() const { return directory_; }
  // EInOutError "Folder not found: <name>" for a folder that does not exist.
  void SetDirectory(const std::string& value);
  char GetDrive() const { return directory_.empty() ? 'C' : directory_[0]; }
  void SetDrive(char value);
  TFileListBox* GetFileList() const { return fileList_; }
  void SetFileList(TFileListBox* value);
  TLabel* GetDirLabel() const { return dirLabel_; }
  void SetDirLabel(TLabel* value);
  // The folder a row stands for.
  std::string GetItemPath(int index);
  // Opens the folder of the selected row (what a double click or Enter does).
  void OpenCurrent();
  TNotifyEvent OnChange;
  void CreateWnd() override;
  void Notification(TComponent* component, TOperation operation) override;

protected:
  void DblClick() override;
  void KeyDown(Word& key, TShiftState shift) override;

private:
  void BuildList();
  std::string directory_ = "C:\\";
  int pathRows_ = 0;  // rows of the path down to the folder (its own row last)
  TFileListBox* fileList_ = nullptr;
  TLabel* dirLabel_ = nullptr;
};

class TFileListBox : public TCustomListBox {
  DECLARE_CLASS(TFileListBox, TCustomListBox)
public:
  explicit TFileListBox(TComponent* owner);
  const std::string& GetDirectory() const { return directory_; }
  void SetDirectory(const std::string& value);
  // One mask or several separated by ';' ("*.txt;*.ini").
  const std::string& GetMask() const { return mask_; }
  void SetMask(const std::string& value);
  // The chosen file with its folder; "" when none. Setting a name selects it (and changes the
  // folder when the name has one).
  std::string GetFileName();
  void SetFileName(const std::string& value);
  TEdit* GetFileEdit() const { return fileEdit_; }
  void SetFileEdit(TEdit* value);
  bool GetShowFolders() const { return showFolders_; }
  // Lists the folder again.
  void Update() override;
  TNotifyEvent OnChange;
  void CreateWnd() override;
  void Notification(TComponent* component, TOperation operation) override;

protected:
  void Click() override;

private:
  void BuildList();
  std::string directory_ = "C:\\";
  std::string mask_ = "*.*";
  TEdit* fileEdit_ = nullptr;
  bool showFolders_ = false;
};

class TFilterComboBox : public TCustomComboBox {
  DECLARE_CLASS(TFilterComboBox, TCustomComboBox)
public:
  explicit TFilterComboBox(TComponent* owner);
  // "Text files (*.txt)|*.txt|All files (*.*)|*.*"
  const std::string& GetFilter() const { return filter_; }
  void SetFilter(const std::string& value);
  // The mask of the filter chosen.
  std::string GetMask();
  TFileListBox* GetFileList() const { return fileList_; }
  void SetFileList(TFileListBox* value);
  void CreateWnd() override;
  void Notification(TComponent* component, TOperation operation) override;

protected:
  void Change() override;

private:
  void BuildList();
  std::string filter_ = "All files (*.*)|*.*";
  std::vector<std::string> masks_;
  TFileListBox* fileList_ = nullptr;
};
