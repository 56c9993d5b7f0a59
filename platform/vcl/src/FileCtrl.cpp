// Drive, folder, file and filter controls over the file system.
#include <vcl/FileCtrl.h>

#include <classes/Published.h>
#include <rtl/Exceptions.h>
#include <rtl/Files.h>
#include <rtl/FindFile.h>
#include <rtl/Paths.h>
#include <rtl/SettingsRoot.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Links drive, folder, file and filter controls so that a choice in one moves on to the next. The
// drive box passes its drive to the folder list, the folder list passes its directory to a label
// and the file list, and the filter box passes its mask to the file list, which writes the mask or
// the chosen name into an edit. Each control keeps its state in fields and refills its rows in
// BuildList, which CreateWnd calls once the window exists. The links are plain pointers: setters
// ask for a free notification, and Notification clears a link when its component is removed.
IMPLEMENT_CLASS(TDriveComboBox) {
  Published<&TDriveComboBox::GetDirList, &TDriveComboBox::SetDirList>("DirList");
  Published<&TDriveComboBox::GetTabOrder, &TDriveComboBox::SetTabOrder>("TabOrder");
}
IMPLEMENT_CLASS(TDirectoryListBox) {
  Published<&TDirectoryListBox::GetDirLabel, &TDirectoryListBox::SetDirLabel>("DirLabel");
  Published<&TDirectoryListBox::GetFileList, &TDirectoryListBox::SetFileList>("FileList");
  Published<&TDirectoryListBox::OnChange>("OnChange");
  Published<&TDirectoryListBox::GetTabOrder, &TDirectoryListBox::SetTabOrder>("TabOrder");
}
IMPLEMENT_CLASS(TFileListBox) {
  Published<&TFileListBox::GetFileEdit, &TFileListBox::SetFileEdit>("FileEdit");
  Published<&TFileListBox::GetMask, &TFileListBox::SetMask>("Mask");
  Published<&TFileListBox::OnChange>("OnChange");
  Published<&TFileListBox::GetTabOrder, &TFileListBox::SetTabOrder>("TabOrder");
}
IMPLEMENT_CLASS(TFilterComboBox) {
  Published<&TFilterComboBox::GetFileList, &TFilterComboBox::SetFileList>("FileList");
  Published<&TFilterComboBox::GetFilter, &TFilterComboBox::SetFilter>("Filter");
  Published<&TFilterComboBox::GetTabOrder, &TFilterComboBox::SetTabOrder>("TabOrder");
}

namespace {

// "C:\DATA\" -> "C:\DATA"; "c:" -> "C:\"; '/' separators become '\'; "." and ".." are
// resolved, ".." stopping at the drive's root.
std::string NormalDir(std::string dir) {
  // For example, "c:/data/./x/../y/" becomes "C:\data\y". Empty parts vanish, so doubled and
  // trailing separators do too, and "C:DATA" is read from the root as "C:\DATA". Only the drive
  // letter changes case.
  std::replace(dir.begin(), dir.end(), '/', '\\');
  if (dir.size() >= 2 && dir[1] == ':') {
    dir[0] = char(std::toupper(static_cast<unsigned char>(dir[0])));
    std::vector<std::string> parts;
    std::size_t start = 2;
    while (start < dir.size()) {
      std::size_t end = dir.find('\\', start);
      if (end == std::string::npos) end = dir.size();
      const std::string part = dir.substr(start, end - start);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      start = end + 1;
    }
    std::string out = dir.substr(0, 2) + "\\";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
    return out;
  }
  while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  return dir;
}

std::string Join(const std::string& dir, const std::string& name) {
  // A root such as "C:\" already ends in a separator and must not get a second one; an empty dir
  // gives the bare name.
  return dir.empty() || dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

// The entries of dir matching mask: folders (wantDirs) or files.
std::vector<std::string> List(const std::string& dir, const std::string& mask, bool wantDirs) {
  std::vector<std::string> names;
  TSearchRec rec;
  if (FindFirst(Join(dir, mask), wantDirs ? faDirectory : 0, rec) == 0) {
    do {
      const bool isDir = (rec.Attr & faDirectory) != 0;
      // In a do-while, continue jumps to the FindNext test, so the search still moves on past
      // these two entries.
      if (rec.Name == "." || rec.Name == "..") continue;
      // The attribute passed to FindFirst does not by itself keep files out of a folder search, so
      // each entry's kind is checked here.
      if (isDir == wantDirs) names.push_back(rec.Name);
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }
  return names;
}

}  // namespace

// Returns the letters in A to Z order, each at most once; callers use a letter's position as its
// row. C is always present. Another letter counts if its environment variable exists, the drives
// file has a line for it, or a folder with its lower-case name lies under the settings root.
std::string AvailableDrives() {
  std::string drives;
  std::string fileEntries;
  {
    // Read bounded (a table linked to /dev/zero is one endless line); a damaged one lists none.
    std::string text, error;
    rtl::detail::ReadSettingsFile(GetSettingsRoot() + "/drives", &text, &error);
    std::istringstream in(text);
    std::string line;
    // Only lines with a single letter before the equals sign count: "d=/data" adds D, while
    // "data=x" is skipped because its second character is not "=".
    while (std::getline(in, line))
      if (line.size() >= 2 && line[1] == '=' && std::isalpha(static_cast<unsigned char>(line[0])))
        fileEntries += char(std::toupper(static_cast<unsigned char>(line[0])));
  }
  for (char d = 'A'; d <= 'Z'; ++d) {
    const std::string var = std::string("COLLECTION_DRIVE_") + d;
    const char lower = char(d - 'A' + 'a');
    // With an error code passed, a folder that cannot be examined counts as absent and does not
    // throw.
    std::error_code ec;
    if (d == 'C' || std::getenv(var.c_str()) || fileEntries.find(d) != std::string::npos ||
        std::filesystem::is_directory(std::filesystem::path(GetSettingsRoot()) / std::string(1, lower), ec))
      drives += d;
  }
  return drives;
}

// ---- TDriveComboBox -------------------------------------------------------------------------
TDriveComboBox::TDriveComboBox(TComponent* owner) : TCustomComboBox(owner) { style_ = csDropDownList; }

void TDriveComboBox::CreateWnd() {
  TCustomComboBox::CreateWnd();
  BuildList();
}

void TDriveComboBox::BuildList() {
  const std::string drives = AvailableDrives();
  GetItems()->Clear();
  // Rows are added in the order of the drives string, so the index found below is also the row:
  // with "CDF" and drive D, row 1 is selected. A drive not in the string leaves no selection.
  for (char d : drives) GetItems()->Add(std::string(1, char(d - 'A' + 'a')) + ":");
  const std::size_t at = drives.find(drive_);
  SetItemIndex(at == std::string::npos ? -1 : int(at));
}

// For changes made by code. An unavailable letter is ignored without an error, and the current one
// raises no event; Change handles a choice made by the user.
void TDriveComboBox::SetDrive(char value) {
  value = char(std::toupper(static_cast<unsigned char>(value)));
  if (AvailableDrives().find(value) == std::string::npos) return;
  if (value == drive_) return;
  drive_ = value;
  if (HandleAllocated()) BuildList();
  if (dirList_) dirList_->SetDrive(drive_);
  if (OnChange) OnChange(this);
}

// The folder list is moved before the inherited Change runs, so a handler called from there finds
// it already on the new drive.
void TDriveComboBox::Change() {
  const int index = GetItemIndex();
  if (index >= 0) {
    const std::string item = GetItems()->GetStrings(index);
    const char d = char(std::toupper(static_cast<unsigned char>(item[0])));
    if (d != drive_) {
      drive_ = d;
      if (dirList_) dirList_->SetDrive(drive_);
    }
  }
  TCustomComboBox::Change();
}

// A newly linked list is taken to the current drive at once, so the two agree from the start.
void TDriveComboBox::SetDirList(TDirectoryListBox* value) {
  dirList_ = value;
  if (value) {
    value->FreeNotification(this);
    value->SetDrive(drive_);
  }
}

void TDriveComboBox::Notification(TComponent* component, TOperation operation) {
  TCustomComboBox::Notification(component, operation);
  // Without this, dirList_ would point at a freed control after the list is destroyed.
  if (operation == opRemove && component == dirList_) dirList_ = nullptr;
}

// ---- TDirectoryListBox ----------------------------------------------------------------------
TDirectoryListBox::TDirectoryListBox(TComponent* owner) : TCustomListBox(owner) {}

void TDirectoryListBox::CreateWnd() {
  TCustomListBox::CreateWnd();
  BuildList();
}

void TDirectoryListBox::BuildList() {
  // A directory set before the window exists is only stored; CreateWnd calls this again to show
  // it.
  if (!HandleAllocated()) return;
  GetItems()->BeginUpdate();
  GetItems()->Clear();
  // The path: the drive's root, then each folder down to the current one, indented.
  std::vector<std::string> parts;
  const std::string rest = directory_.size() > 3 ? directory_.substr(3) : std::string();
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    parts.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  GetItems()->Add(directory_.substr(0, 3));
  for (std::size_t i = 0; i < parts.size(); ++i) GetItems()->Add(std::string(2 * (i + 1), ' ') + parts[i]);
  // Rows below this count are the path and those from it on are subfolders. For "C:\A\B" the rows
  // are "C:\", A and B, so pathRows_ is 3 and the first subfolder is row 3.
  pathRows_ = GetItems()->GetCount();
  for (const std::string& sub : List(directory_, "*.*", true))
    GetItems()->Add(std::string(2 * (parts.size() + 1), ' ') + sub);
  GetItems()->EndUpdate();
  // Selects the current folder, the last row of the path; the root row is always added, so this is
  // never negative.
  SetItemIndex(pathRows_ - 1);
}

// A path row gives the folder down to that row, and a later row gives a subfolder of the current
// directory. In "C:\A\B", row 1 gives "C:\A" and row 3 gives "C:\A\B\" plus that row's name. An
// index out of range gives an empty string.
std::string TDirectoryListBox::GetItemPath(int index) {
  if (index < 0 || index >= GetItems()->GetCount()) return {};
  std::string path = directory_.substr(0, 3);
  for (int i = 1; i <= index && i < pathRows_; ++i) path = Join(path, Trim(GetItems()->GetStrings(i)));
  if (index >= pathRows_) path = Join(directory_, Trim(GetItems()->GetStrings(index)));
  return path;
}

void TDirectoryListBox::SetDirectory(const std::string& value) {
  std::string dir = NormalDir(value);
  // A value without a drive is joined to the current directory: in "C:\DATA", "SUB" leads to
  // "C:\DATA\SUB" and ".." to "C:\".
  if (dir.size() < 3 || dir[1] != ':') dir = NormalDir(Join(directory_, value));  // relative to the current
  // Checked before any field changes, so after the exception the list and its linked controls
  // still show the old folder.
  if (!DirectoryExists(dir)) throw EInOutError("Folder not found: " + value, 3);
  // Setting the same folder again neither rereads it nor raises OnChange.
  if (dir == directory_) return;
  directory_ = dir;
  BuildList();
  // Label and file list are updated before OnChange, so a handler sees all three in step.
  if (dirLabel_) dirLabel_->SetCaption(directory_);
  if (fileList_) fileList_->SetDirectory(directory_);
  if (OnChange) OnChange(this);
}

void TDirectoryListBox::SetDrive(char value) {
  value = char(std::toupper(static_cast<unsigned char>(value)));
  // Choosing the drive already shown keeps the current folder; another drive opens at its root.
  if (!directory_.empty() && directory_[0] == value) return;
  SetDirectory(std::string(1, value) + ":\\");
}

// Works for both kinds of row: a path row goes up, a subfolder row goes down. On the current
// folder's own row SetDirectory finds nothing to change.
void TDirectoryListBox::OpenCurrent() {
  const int index = GetItemIndex();
  if (index >= 0) SetDirectory(GetItemPath(index));
}

void TDirectoryListBox::DblClick() {
  TCustomListBox::DblClick();
  OpenCurrent();
}

void TDirectoryListBox::KeyDown(Word& key, TShiftState shift) {
  TCustomListBox::KeyDown(key, shift);
  // The inherited call comes first and takes key by reference, so if it changes the key, Enter no
  // longer opens the folder.
  if (key == VK_RETURN) {
    OpenCurrent();
    // Zero marks the key as used up.
    key = 0;
  }
}

void TDirectoryListBox::SetFileList(TFileListBox* value) {
  fileList_ = value;
  if (value) {
    value->FreeNotification(this);
    value->SetDirectory(directory_);
  }
}

void TDirectoryListBox::SetDirLabel(TLabel* value) {
  dirLabel_ = value;
  if (value) {
    value->FreeNotification(this);
    value->SetCaption(directory_);
  }
}

void TDirectoryListBox::Notification(TComponent* component, TOperation operation) {
  TCustomListBox::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == fileList_) fileList_ = nullptr;
  if (component == dirLabel_) dirLabel_ = nullptr;
}

// ---- TFileListBox ---------------------------------------------------------------------------
TFileListBox::TFileListBox(TComponent* owner) : TCustomListBox(owner) { sorted_ = false; }

void TFileListBox::CreateWnd() {
  TCustomListBox::CreateWnd();
  BuildList();
}

void TFileListBox::BuildList() {
  if (!HandleAllocated()) return;
  std::vector<std::string> names;
  std::string masks = mask_.empty() ? "*.*" : mask_;
  std::size_t start = 0;
  // The mask is a list parted by semicolons: "*.txt; *.doc" searches twice, with blanks around
  // each mask trimmed. Empty pieces, as after a trailing semicolon, are skipped.
  while (start <= masks.size()) {
    std::size_t end = masks.find(';', start);
    if (end == std::string::npos) end = masks.size();
    const std::string one = Trim(masks.substr(start, end - start));
    // A mask names entries of this folder only: one with a folder part is not used.
    if (!one.empty() && one.find('\\') == std::string::npos && one.find('/') == std::string::npos)
      for (const std::string& n : List(directory_, one, false)) names.push_back(n);
    start = end + 1;
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
  // A file that fits two masks was collected twice. unique removes only equal neighbours, so the
  // sort has to come first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  GetItems()->BeginUpdate();
  GetItems()->Clear();
  for (const std::string& n : names) GetItems()->Add(n);
  GetItems()->EndUpdate();
}

void TFileListBox::Update() {
  // Update rereads the folder, which picks up files added or removed since the last build.
  BuildList();
  TCustomListBox::Update();
}

// Unlike the folder list, this does not check that the folder exists. The edit goes back to the
// mask, since the name it held belonged to the old folder.
void TFileListBox::SetDirectory(const std::string& value) {
  const std::string dir = NormalDir(value);
  if (dir == directory_) return;
  directory_ = dir;
  BuildList();
  if (fileEdit_) fileEdit_->SetText(mask_);
  if (OnChange) OnChange(this);
}

// Refills the list and shows the new mask in the edit, but does not itself raise OnChange.
void TFileListBox::SetMask(const std::string& value) {
  if (mask_ == value) return;
  mask_ = value;
  BuildList();
  if (fileEdit_) fileEdit_->SetText(mask_);
}

std::string TFileListBox::GetFileName() {
  const int index = GetItemIndex();
  if (index < 0) return {};
  return Join(directory_, GetItems()->GetStrings(index));
}

void TFileListBox::SetFileName(const std::string& value) {
  std::string name = value;
  std::replace(name.begin(), name.end(), '/', '\\');
  const std::size_t slash = name.rfind('\\');
  if (slash != std::string::npos) {
    // Keeps the backslash of a root: in "C:\A.TXT" the slash is at 2 and "C:\" is taken, while in
    // "C:\DATA\A.TXT" it is at 7 and "C:\DATA" is taken.
    SetDirectory(name.substr(0, slash == 2 ? 3 : slash));
    name = name.substr(slash + 1);
  }
  for (int i = 0; i < GetItems()->GetCount(); ++i)
    if (AnsiSameText(GetItems()->GetStrings(i), name)) {
      SetItemIndex(i);
      // Runs the same path as a user's click, so the edit and OnChange follow the new selection.
      Click();
      return;
    }
  // With no match the selection is cleared, and Click is not called.
  SetItemIndex(-1);
}

void TFileListBox::Click() {
  TCustomListBox::Click();
  const int index = GetItemIndex();
  if (fileEdit_ && index >= 0) fileEdit_->SetText(GetItems()->GetStrings(index));
  if (OnChange) OnChange(this);
}

void TFileListBox::SetFileEdit(TEdit* value) {
  fileEdit_ = value;
  if (value) {
    value->FreeNotification(this);
    value->SetText(mask_);
  }
}

void TFileListBox::Notification(TComponent* component, TOperation operation) {
  TCustomListBox::Notification(component, operation);
  if (operation == opRemove && component == fileEdit_) fileEdit_ = nullptr;
}

// ---- TFilterComboBox ------------------------------------------------------------------------
TFilterComboBox::TFilterComboBox(TComponent* owner) : TCustomComboBox(owner) {
  style_ = csDropDownList;
  // One mask is there from the start, so GetMask has an answer before a filter is set.
  masks_ = {"*.*"};
}

void TFilterComboBox::CreateWnd() {
  TCustomComboBox::CreateWnd();
  BuildList();
}

// The new filter begins at its first entry, and that entry's mask goes straight to the file list.
void TFilterComboBox::SetFilter(const std::string& value) {
  filter_ = value;
  BuildList();
  if (fileList_) fileList_->SetMask(GetMask());
}

// Splits the filter at each bar and reads the pieces as pairs of caption and mask:
// "Text|*.txt|All|*.*" gives the masks "*.txt" and "*.*" in rows 0 and 1. A last piece without a
// partner is dropped.
void TFilterComboBox::BuildList() {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= filter_.size()) {
    std::size_t end = filter_.find('|', start);
    if (end == std::string::npos) end = filter_.size();
    parts.push_back(filter_.substr(start, end - start));
    start = end + 1;
  }
  masks_.clear();
  std::vector<std::string> captions;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    captions.push_back(parts[i]);
    masks_.push_back(parts[i + 1]);
  }
  // A filter with no bar serves as both caption and mask; an empty one gives a blank caption and
  // "*.*".
  if (masks_.empty()) {
    captions.push_back(filter_);
    masks_.push_back(filter_.empty() ? "*.*" : filter_);
  }
  // The masks are kept even without a window, because GetMask needs them then; only the rows have
  // to wait.
  if (!HandleAllocated()) return;
  GetItems()->Clear();
  for (const std::string& c : captions) GetItems()->Add(c);
  SetItemIndex(0);
}

std::string TFilterComboBox::GetMask() {
  // Before the window exists there is no selection to ask for, so the first mask is used. An index
  // outside the masks, such as -1 for no selection, falls back to "*.*".
  const int index = HandleAllocated() ? GetItemIndex() : 0;
  return index >= 0 && index < int(masks_.size()) ? masks_[index] : "*.*";
}

void TFilterComboBox::Change() {
  // The file list is refilled before the inherited Change, so a handler run from there already
  // sees the filtered files.
  if (fileList_) fileList_->SetMask(GetMask());
  TCustomComboBox::Change();
}

void TFilterComboBox::SetFileList(TFileListBox* value) {
  fileList_ = value;
  if (value) {
    value->FreeNotification(this);
    // The newly linked list takes the current mask at once, in place of its own.
    value->SetMask(GetMask());
  }
}

void TFilterComboBox::Notification(TComponent* component, TOperation operation) {
  TCustomComboBox::Notification(component, operation);
  if (operation == opRemove && component == fileList_) fileList_ = nullptr;
}
