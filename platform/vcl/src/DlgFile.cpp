// The open and save dialogs: a form listing a folder through FindFirst, filtered by the
// chosen filter, with the checks the options ask for when a name is accepted.
#include "DlgInternal.h"

#include <classes/Published.h>
#include <rtl/Files.h>
#include <rtl/FindFile.h>
#include <rtl/Paths.h>
#include <rtl/SettingsRoot.h>
#include <rtl/Strings.h>
#include <vcl/FileCtrl.h>
#include <win/System.h>

#include <algorithm>
#include <memory>

// Runs a modal form that lists one folder and turns what is picked or typed into full paths.
// Execute copies the dialog's properties into a TFileDialogLogic on its stack, builds the
// controls, ties their events to that object and runs the form. The handlers share dir and masks,
// and Fill rebuilds the list from them after either changes. Accept checks the names, stores the
// paths in chosen and ends the form. Execute writes the properties back only when the form ended
// with mrOk and chosen is not empty.
IMPLEMENT_CLASS(TOpenDialog) {
  Published<&TOpenDialog::GetDefaultExt, &TOpenDialog::SetDefaultExt>("DefaultExt");
  Published<&TOpenDialog::GetFileName, &TOpenDialog::SetFileName>("FileName");
  Published<&TOpenDialog::GetFilter, &TOpenDialog::SetFilter>("Filter");
  Published<&TOpenDialog::GetFilterIndex, &TOpenDialog::SetFilterIndex>("FilterIndex", 1);
  Published<&TOpenDialog::GetInitialDir, &TOpenDialog::SetInitialDir>("InitialDir");
  Published<&TOpenDialog::GetOptions, &TOpenDialog::SetOptions>("Options", TOpenOptions{ofHideReadOnly});
  Published<&TOpenDialog::GetTitle, &TOpenDialog::SetTitle>("Title");
}
IMPLEMENT_CLASS(TSaveDialog) {}

namespace vcl::dialogs {
namespace {

struct TFilterItem {
  std::string description;
  std::vector<std::string> masks;
};

// Splits "description|masks" pairs: "Text|*.txt; *.md|All|*" gives two items, the first with the
// masks "*.txt" and "*.md". An empty filter gives no items.
std::vector<TFilterItem> ParseFilter(const std::string& filter) {
  std::vector<TFilterItem> items;
  std::vector<std::string> parts;
  std::string part;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // The last part has no '|' after it, so it is added here. It is kept even when empty, so "All|"
  // gives an item without masks, which Fill takes as showing all files.
  if (!part.empty() || !parts.empty()) parts.push_back(part);
  // A description without a mask part after it is dropped: "A|*.a|B" gives only the item A.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    TFilterItem item;
    item.description = parts[i];
    std::string m;
    // The added ';' ends the last mask, so the loop stores it like the others.
    for (char c : parts[i + 1] + ";") {
      if (c == ';') {
        std::string t = Trim(m);
        if (!t.empty()) item.masks.push_back(t);
        m.clear();
      } else {
        m += c;
      }
    }
    items.push_back(item);
  }
  return items;
}

// The folder the last file dialog was confirmed in, kept under the settings root so that the
// next dialog of any program starts there rather than in the process's current folder.
std::string LastFolderFile() { return GetSettingsRoot() + "/lastfolder"; }

// Gives an empty string when the file can't be read or is too long. The folder may be gone since
// it was written, so the caller must check that it exists.
std::string LastFolder() {
  std::string text, error;
  try {
    if (rtl::detail::ReadSettingsFile(LastFolderFile(), &text, &error) !=
        rtl::detail::TSettingsFileRead::Read)
      return {};
  } catch (const Exception&) {
    return {};  // no settings root to read: start elsewhere
  }
  if (text.size() > 4096) return {};
  // Only the first line counts, which also cuts the line end that RememberFolder writes.
  const std::size_t end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

void RememberFolder(const std::string& folder) {
  std::string error;
  try {
    rtl::detail::WriteFileAtomically(LastFolderFile(), folder + "\n", &error);
  } catch (const Exception&) {
    // Not kept: the next dialog starts in its usual folder.
  }
}

// A drive's entry in the list: "[-c-]" for drive C:, after the folders.
std::string DriveItem(char drive) { return std::string("[-") + char(drive - 'A' + 'a') + "-]"; }
// The reverse of DriveItem: "[-c-]" gives 'C', and text of another shape gives 0, which ListChoose
// uses as false.
char DriveOfItem(const std::string& s) {
  if (s.size() == 5 && s[0] == '[' && s[1] == '-' && s[3] == '-' && s[4] == ']' && s[2] >= 'a' && s[2] <= 'z')
    return char(s[2] - 'a' + 'A');
  return 0;
}

// Accept uses such a name as it stands instead of joining it to dir. A colon in second place is
// enough, as in "C:\notes.txt".
bool IsAbsolute(const std::string& name) {
  return !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
}

// What the dialog form does: listing, choosing and accepting.
class TFileDialogLogic : public TObject {
public:
  TForm* form = nullptr;
  TLabel* folderLabel = nullptr;
  TDlgListBox* list = nullptr;
  TEdit* edit = nullptr;
  TDlgComboBox* combo = nullptr;
  // In the order of the combo's items, so that one index serves both.
  std::vector<TFilterItem> filters;
  std::vector<std::string> masks;   // the masks in force
  std::vector<std::string> chosen;  // full names accepted
  // The folder listed, kept without its trailing backslash; code that builds a path from it puts
  // the separator back first.
  std::string dir;
  // With or without its leading dot; Accept takes both.
  std::string defaultExt;
  TOpenOptions options;
  bool save = false;

  // The controls laid out by Layout, and the sizes it works with (the font's metrics).
  TLabel *lookLabel = nullptr, *nameLabel = nullptr, *typeLabel = nullptr;
  TButton *okButton = nullptr, *cancelButton = nullptr;
  // Starting values only: Measure replaces the text-dependent ones before Layout first uses them.
  int textH = 13, labelW = 90, buttonW = 75, buttonH = 25, editH = 21;
  static constexpr int kMargin = 8, kGap = 8;

  // The sizes from the font: labels as wide as their longest caption, buttons as wide as theirs.
  void Measure() {
    textH = MeasureText(form, "Ag", 0).cy;
    editH = std::max(21, textH + 8);
    buttonH = std::max(25, textH + 12);
    // Starts from 0, so the longest caption alone decides, while the button width below starts
    // from 75 as its minimum. A button caption 40 wide keeps 75, one 60 wide gives 84. StripAccel
    // keeps the accelerator mark out of the measured text.
    labelW = 0;
    for (TLabel* l : {lookLabel, nameLabel, typeLabel})
      labelW = std::max(labelW, MeasureText(form, vcl::stdctl::StripAccel(l->GetCaption()), 0).cx + 8);
    buttonW = 75;
    for (TButton* b : {okButton, cancelButton})
      buttonW = std::max(buttonW, MeasureText(form, vcl::stdctl::StripAccel(b->GetCaption()), 0).cx + 24);
  }
  // The client size the controls need at least (a list of a few rows, an edit for a name).
  TSize MinClient() const {
    // Layout works out the same row height; the two must agree or the minimum no longer fits the
    // rows.
    int rowH = std::max(editH, buttonH);
    // Mirrors the sums in Layout. With labelW 90, buttonW 75, textH 13 and rows of 25 it gives 349
    // by 174, which leaves the edit 160 wide and the list five text lines or more.
    return TSize{2 * kMargin + labelW + 160 + kGap + buttonW,
                 kMargin + textH + 6 + 5 * textH + 2 * kGap + 2 * rowH + kGap + kMargin};
  }
  // Places every control in the client area: the folder line on top, the list taking what is
  // left, the name and type rows at the bottom with their buttons at the right edge.
  void Layout(TObject* = nullptr) {
    const int cw = form->GetClientWidth(), ch = form->GetClientHeight();
    const int rowH = std::max(editH, buttonH);
    // The rows are placed upwards from the bottom edge: with a client height of 300 and rows of
    // 25, typeTop is 267 and nameTop 234. The list then gets what lies between them and the folder
    // line.
    const int typeTop = ch - kMargin - rowH, nameTop = typeTop - kGap - rowH;
    const int listTop = kMargin + textH + 6;
    const int editLeft = kMargin + labelW, buttonLeft = cw - kMargin - buttonW;
    // The lower bounds here and below keep sizes from going negative when the client area is very
    // small.
    const int editW = std::max(40, buttonLeft - kGap - editLeft);
    lookLabel->SetBounds(kMargin, kMargin, labelW, textH + 2);
    folderLabel->SetBounds(editLeft, kMargin, std::max(0, cw - kMargin - editLeft), textH + 2);
    list->SetBounds(kMargin, listTop, std::max(40, cw - 2 * kMargin), std::max(textH, nameTop - kGap - listTop));
    nameLabel->SetBounds(kMargin, nameTop + (rowH - textH) / 2, labelW, textH + 2);
    edit->SetBounds(editLeft, nameTop + (rowH - editH) / 2, editW, editH);
    okButton->SetBounds(buttonLeft, nameTop + (rowH - buttonH) / 2, buttonW, buttonH);
    typeLabel->SetBounds(kMargin, typeTop + (rowH - textH) / 2, labelW, textH + 2);
    // The combo keeps the height it reports, unlike the edit, which gets editH.
    combo->SetBounds(editLeft, typeTop + (rowH - editH) / 2, editW, combo->GetHeight());
    cancelButton->SetBounds(buttonLeft, typeTop + (rowH - buttonH) / 2, buttonW, buttonH);
  }

  // Rebuilds the list from dir and masks: folders first, then drives, then the files that match.
  // Callers set both fields before calling it.
  void Fill() {
    folderLabel->SetCaption(dir);
    list->Clear();
    std::vector<std::string> folders, files;
    TSearchRec rec;
    if (FindFirst(IncludeTrailingBackslash(dir) + "*", faAnyFile, rec) == 0) {
      do {
        // Only "." is skipped; ".." stays as "[..]" and is the way up to the parent folder.
        if (rec.Name == ".") continue;
        if (rec.Attr & faDirectory) {
          folders.push_back("[" + rec.Name + "]");
        } else {
          // Without masks each file matches. Folders are never filtered, so the user can still
          // move about under a narrow filter.
          bool match = masks.empty();
          for (const std::string& m : masks) match = match || MatchesMask(rec.Name, m);
          if (match) files.push_back(rec.Name);
        }
      } while (FindNext(rec) == 0);
      // Closed only after a successful FindFirst, since a failed one leaves no search open.
      FindClose(rec);
    }
    for (const std::string& f : folders) list->Add(f);
    for (char d : AvailableDrives()) list->Add(DriveItem(d));
    for (const std::string& f : files) list->Add(f);
  }

  void FilterChange(TObject*) {
    int i = combo->GetItemIndex();
    // An index of -1 or one beyond the filters clears the masks, so all files are shown.
    masks = i >= 0 && i < int(filters.size()) ? filters[std::size_t(i)].masks : std::vector<std::string>{};
    Fill();
  }

  // Also true for drive entries such as "[-c-]", so code that must tell them apart asks
  // DriveOfItem first.
  static bool IsFolderItem(const std::string& s) { return s.size() >= 2 && s.front() == '[' && s.back() == ']'; }

  // Copies the selected files into the edit, where Accept reads them. Folders and drives are left
  // out, so selecting only those leaves the typed text alone.
  void ListChange(TObject*) {
    std::vector<std::string> names;
    for (int i = 0; i < list->Count(); ++i)
      if (list->Selected(i) && !IsFolderItem(list->Item(i))) names.push_back(list->Item(i));
    if (names.empty()) return;
    if (names.size() == 1) {
      edit->SetText(names[0]);
    } else {
      std::string text;
      // Several names are written as "a.txt" "b.txt", each in quotes, the form NamesTyped takes
      // apart again.
      for (const std::string& n : names) text += (text.empty() ? "\"" : " \"") + n + "\"";
      edit->SetText(text);
    }
  }

  void EnterFolder(const std::string& folder) {
    // ExpandFileName resolves the "..", so entering "[..]" from /home/a makes dir /home.
    dir = ExcludeTrailingBackslash(ExpandFileName(folder));
    // The root folder can lose its only separator in the step above, so it is put back.
    if (dir.empty()) dir = "/";
    // A name left from the previous folder would otherwise be accepted against the new one.
    edit->SetText("");
    Fill();
  }

  void ListChoose(TObject*) {
    int i = list->GetItemIndex();
    if (i < 0) return;
    std::string item = list->Item(i);
    // Drives are tested before folders because IsFolderItem is true for both. A file goes on to
    // Accept, which reads the edit and not this item.
    if (char drive = DriveOfItem(item)) EnterFolder(std::string(1, drive) + ":\\");
    else if (IsFolderItem(item)) EnterFolder(IncludeTrailingBackslash(dir) + item.substr(1, item.size() - 2));
    else Accept(nullptr);
  }

  // Without quotes the whole text is one name, spaces included. With quotes only the quoted parts
  // count: "a.txt" x "b.txt" gives two names, and text after an unclosed quote is dropped.
  std::vector<std::string> NamesTyped() {
    std::string text = Trim(edit->GetText());
    std::vector<std::string> names;
    if (text.find('"') == std::string::npos) {
      if (!text.empty()) names.push_back(text);
      return names;
    }
    std::string current;
    bool quoted = false;
    for (char c : text) {
      if (c == '"') {
        if (quoted && !current.empty()) names.push_back(current);
        current.clear();
        quoted = !quoted;
      } else if (quoted) {
        current += c;
      }
    }
    return names;
  }

  // Checks the names one after another. A refusal returns without setting the modal result, so the
  // form stays open and chosen keeps its old value.
  void Accept(TObject*) {
    std::vector<std::string> names = NamesTyped();
    if (names.empty()) {
      // With nothing typed, the button opens the selected folder or drive instead.
      int i = list->GetItemIndex();
      if (i >= 0 && IsFolderItem(list->Item(i))) ListChoose(nullptr);
      return;
    }
    if (names.size() > 1 && !options.Contains(ofAllowMultiSelect)) names.resize(1);
    std::vector<std::string> result;
    for (const std::string& name : names) {
      std::string path = IsAbsolute(name) ? name : IncludeTrailingBackslash(dir) + name;
      if (names.size() == 1) {
        // A pattern such as "*.cpp" is not a file name: it replaces the masks and lists again,
        // until the filter is changed. With a path in front, dir moves there too if that folder
        // exists. This and the folder test below apply only to a single name.
        if (name.find_first_of("*?") != std::string::npos) {
          masks = {ExtractFileName(name)};
          std::string folder = ExtractFileDir(path);
          if (DirectoryExists(folder)) dir = ExcludeTrailingBackslash(ExpandFileName(folder));
          Fill();
          return;
        }
        if (DirectoryExists(path)) {
          EnterFolder(path);
          return;
        }
      }
      // With the default extension "txt" or ".txt", "notes" becomes "notes.txt". A file that
      // already exists under the bare name is taken as it is.
      if (ExtractFileExt(name).empty() && !defaultExt.empty() && !FileExists(path)) {
        std::string ext = defaultExt[0] == '.' ? defaultExt.substr(1) : defaultExt;
        path += "." + ext;
      }
      // Taken after the extension was added, so the messages name the file that is really checked.
      std::string shown = ExtractFileName(path);
      std::string folder = ExtractFileDir(path);
      if (!folder.empty() && !DirectoryExists(folder)) {
        MessageDlg(path + "\nPath does not exist.\nPlease verify the correct path was given.", mtWarning,
                   TMsgDlgButtons{mbOK}, 0);
        return;
      }
      // Looked up once, on the final path; the three option checks below depend on it.
      bool exists = FileExists(path);
      if (!save && options.Contains(ofFileMustExist) && !exists) {
        MessageDlg(shown + "\nFile not found.\nPlease verify the correct file name was given.", mtWarning,
                   TMsgDlgButtons{mbOK}, 0);
        return;
      }
      // An open dialog with ofFileMustExist has already refused a missing file above, so this
      // question is then not reached.
      if (options.Contains(ofCreatePrompt) && !exists &&
          MessageDlg(shown + "\nThis file does not exist.\nDo you want to create it?", mtConfirmation,
                     TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
        return;
      if (save && options.Contains(ofOverwritePrompt) && exists &&
          MessageDlg(shown + " already exists.\nDo you want to replace it?", mtWarning, TMsgDlgButtons{mbYes, mbNo},
                     0) != mrYes)
        return;
      result.push_back(path);
    }
    // Stored only once each name has passed, so a later refusal can't leave half a selection.
    chosen = result;
    form->SetModalResult(mrOk);
  }
};

}  // namespace
}  // namespace vcl::dialogs

using namespace vcl::dialogs;

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), files_(new TStringList) {}
TOpenDialog::~TOpenDialog() { delete files_; }

bool TOpenDialog::Execute() {
  // Declared before the form's owner, so the form is destroyed first and its events never point to
  // a dead object.
  TFileDialogLogic logic;
  logic.filters = ParseFilter(filter_);
  logic.options = options_;
  logic.save = IsSave();
  logic.defaultExt = defaultExt_;
  std::string start = initialDir_;
  // The start folder is InitialDir, else the folder of FileName, else the last one confirmed, else
  // the current one. FileName's folder is asked only when InitialDir is empty; an InitialDir that
  // doesn't exist leads straight to the last folder.
  if (start.empty() && !ExtractFileDir(fileName_).empty()) start = ExtractFileDir(fileName_);
  if (start.empty() || !DirectoryExists(start)) start = LastFolder();
  if (start.empty() || !DirectoryExists(start)) start = GetCurrentDir();
  logic.dir = ExcludeTrailingBackslash(ExpandFileName(start));

  TForm* form = NewDialogForm(title_.empty() ? DefaultTitle() : title_);
  std::unique_ptr<TForm> formOwner(form);  // freed however the dialog ends
  logic.form = form;
  bool ok = false;
  // Laid out for its controls at the font's size; it may be made larger, not smaller.
  form->SetBorderStyle(bsSizeable);
  form->SetAutoScroll(false);
  logic.lookLabel = AddControl<TLabel>(form, form, "LookInLabel", 0, 0, 60, 17);
  logic.lookLabel->SetCaption("Look in:");
  logic.folderLabel = AddControl<TLabel>(form, form, "FolderLabel", 0, 0, 350, 17);
  // A folder name may contain '&', which must show as itself and not underline the next letter.
  logic.folderLabel->SetShowAccelChar(false);
  logic.list = AddControl<TDlgListBox>(form, form, "FileList", 0, 0, 414, 170);
  logic.list->multiSelect = options_.Contains(ofAllowMultiSelect);
  logic.nameLabel = AddControl<TLabel>(form, form, "FileNameLabel", 0, 0, 90, 17);
  logic.nameLabel->SetCaption("File &name:");
  logic.edit = AddControl<TEdit>(form, form, "FileNameEdit", 0, 0, 230, 21);
  logic.nameLabel->SetFocusControl(logic.edit);
  logic.typeLabel = AddControl<TLabel>(form, form, "FilterLabel", 0, 0, 90, 17);
  logic.typeLabel->SetCaption(IsSave() ? "Save as &type:" : "Files of &type:");
  logic.combo = AddControl<TDlgComboBox>(form, form, "FilterCombo", 0, 0, 230, 120);
  logic.typeLabel->SetFocusControl(logic.combo);
  // The button carries mrNone, so a click can't close the form by itself; Accept sets mrOk after
  // its checks. Cancel closes directly.
  logic.okButton = AddButton(form, "OKButton", IsSave() ? "&Save" : "&Open", 0, 0, mrNone, true, false);
  logic.cancelButton = AddButton(form, "CancelButton", "Cancel", 0, 0, mrCancel, false, true);
  auto* okButton = logic.okButton;
  // Otherwise the labels would size themselves to their captions and not keep the bounds from
  // Layout.
  for (TLabel* l : {logic.lookLabel, logic.nameLabel, logic.typeLabel}) l->SetAutoSize(false);
  // Needs the captions set above, and MinClient needs the sizes measured here, so the order
  // matters.
  logic.Measure();
  const TSize least = logic.MinClient();
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  form->SetClientWidth(std::max(least.cx, 430));
  form->SetClientHeight(std::max(least.cy, 300));
  // Not larger than the screen's work area, where that leaves the controls their room.
  if (form->GetWidth() > work.right - work.left)
    form->SetClientWidth(std::max(least.cx, int(work.right - work.left) - (form->GetWidth() - form->GetClientWidth())));
  // The outer height less the client height is the frame. With a work area 600 high and a frame of
  // 40, the client gets 560, or the least height if that is more.
  if (form->GetHeight() > work.bottom - work.top)
    form->SetClientHeight(std::max(least.cy, int(work.bottom - work.top) - (form->GetHeight() - form->GetClientHeight())));
  // The minimum is set on the outer size, so the frame is added to the client size the controls
  // need.
  form->SetMinWidth(form->GetWidth() - form->GetClientWidth() + least.cx);
  form->SetMinHeight(form->GetHeight() - form->GetClientHeight() + least.cy);
  logic.Layout();
  form->OnResize = TNotifyEvent(&logic, &TFileDialogLogic::Layout);
  logic.edit->SetTabOrder(0);

  for (const auto& f : logic.filters) logic.combo->Add(f.description);
  if (!logic.filters.empty()) {
    // FilterIndex counts from 1 and the combo from 0. With three filters, 0 is taken as the first
    // and 9 as the third.
    int index = std::clamp(filterIndex_, 1, int(logic.filters.size())) - 1;
    logic.combo->SetItemIndex(index);
    logic.masks = logic.filters[std::size_t(index)].masks;
  }
  logic.edit->SetText(ExtractFileName(fileName_));
  // The handlers are tied after the starting values are set, so setting them doesn't run the
  // handlers; the single Fill below then lists the folder.
  logic.combo->OnChange = TNotifyEvent(&logic, &TFileDialogLogic::FilterChange);
  logic.list->OnChange = TNotifyEvent(&logic, &TFileDialogLogic::ListChange);
  logic.list->OnChoose = TNotifyEvent(&logic, &TFileDialogLogic::ListChoose);
  okButton->OnClick = TNotifyEvent(&logic, &TFileDialogLogic::Accept);
  logic.Fill();

  DoShow();
  int result = RunModal(form);
  DoClose();
  if (result == mrOk && !logic.chosen.empty()) {
    files_->Clear();
    for (const std::string& f : logic.chosen) files_->Add(f);
    fileName_ = logic.chosen.front();
    // Back to counting from 1, the reverse of the clamp above.
    if (!logic.filters.empty()) filterIndex_ = logic.combo->GetItemIndex() + 1;
    RememberFolder(ExtractFileDir(fileName_));
    // The platform's dialog makes the chosen folder the current one unless asked not to.
    if (!options_.Contains(ofNoChangeDir)) SetCurrentDir(ExtractFileDir(fileName_));
    ok = true;
  }
  return ok;
}
