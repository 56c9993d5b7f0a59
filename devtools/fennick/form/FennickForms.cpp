// The Fennick forms. The 42 glyph buttons, the folder controls and the buttons come from the
// main form's resource; the menus are made here.
#include <fennick/FennickForms.h>
#include <fennick/SysInfo.h>

#include <classes/Published.h>
#include <gdi/Graphics.h>
#include <rtl/IniFiles.h>
#include <rtl/Paths.h>
#include <rtl/ProgramData.h>
#include <rtl/StringList.h>
#include <vcl/Buttons.h>
#include <vcl/Dialogs.h>
#include <vcl/FileCtrl.h>
#include <vcl/ListBox.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <win/System.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

// Shows the bitmaps of a folder page by page and copies the path of a clicked one to the
// clipboard. A change of folder runs from DirList through FileList to FileListChange, which works
// out the pages and calls Draw; Next and Prev step PageNumber and go through the same Draw.
// Favourites live both in the captions of the menu items and in the ini file: the dialog rewrites
// the file, and the main form then rebuilds its menu from it. RegisterFormClasses must run before
// a form is made, and each constructor calls InitForm before it looks up its controls.
TfmMain* fmMain = nullptr;

namespace {

// Gives null when the form has no component of that name or when it is of another class, so a
// control renamed in the resource shows up here as a null pointer.
template <class T>
T* Find(TComponent* form, const std::string& name) {
  return dynamic_cast<T*>(form->FindComponent(name));
}

std::string Lower(std::string s) {
  // The cast matters for bytes above 127: std::tolower is undefined for a negative char.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Puts text on the clipboard as CF_TEXT.
void CopyTextToClipboard(HWND owner, const std::string& text) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  // The clipboard takes only movable memory for text, and the extra byte holds the closing zero
  // that CF_TEXT needs.
  HANDLE memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (memory) {
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    // From here the system owns the memory, so it is not freed here.
    SetClipboardData(CF_TEXT, memory);
  }
  CloseClipboard();
}

// The ini section of the favourites; its keys are Fav1, Fav2 and so on, counted from 1 without
// gaps.
const char* kFavList = "FavList";

}  // namespace

// ---- Main form ------------------------------------------------------------------------------
std::string& TfmMain::ProgramFolder() {
  // Worked out at the first call only. Callers get a reference to this very string, so assigning
  // through it moves the help and favourites paths looked up afterwards; a main form already made
  // keeps the menu it has read.
  static std::string folder = ExtractFilePath(GetProgramFileName());
  return folder;
}

TfmMain::TfmMain(TComponent* owner) : TForm(owner) {
  InitForm();
  // The folder panes lie right of the narrow width: they are uncovered by widening, not by
  // scrolling.
  SetAutoScroll(false);
  for (int i = 0; i < kButtons; ++i) {
    // The resource counts from 1 and the array from 0: Buttons[0] is sbButton1 and Buttons[41] is
    // sbButton42.
    Buttons[i] = Find<TSpeedButton>(this, "sbButton" + std::to_string(i + 1));
    Buttons[i]->OnClick = {this, &TfmMain::GlyphClick};
    Buttons[i]->SetVisible(false);
  }
  btnNext = Find<TButton>(this, "btnNext");
  btnPrev = Find<TButton>(this, "btnPrev");
  btnDisable = Find<TButton>(this, "btnDisable");
  sbFolder = Find<TSpeedButton>(this, "sbFolder");
  DirList = Find<TDirectoryListBox>(this, "DirList");
  DriveBox = Find<TDriveComboBox>(this, "DriveBox");
  FileList = Find<TFileListBox>(this, "FileList");
  DirList->OnClick = {this, &TfmMain::DirListClick};
  FileList->OnChange = {this, &TfmMain::FileListChange};

  MainMenu = new TMainMenu(this);
  // Adds one item under parent, or on the menu bar when parent is null, so MainMenu must exist
  // first. A null click leaves the item without a handler, as for submenus and separators.
  auto item = [this](TMenuItem* parent, const std::string& caption, void (TfmMain::*click)(TObject*)) {
    TMenuItem* i = NewItem(caption, 0, false, true, click ? TNotifyEvent(this, click) : TNotifyEvent());
    (parent ? parent : MainMenu->GetItems())->Add(i);
    return i;
  };
  TMenuItem* file = item(nullptr, "&File", nullptr);
  miOpenDirectory = item(file, "&Open Directory", &TfmMain::FolderClick);
  item(file, "-", nullptr);
  item(file, "E&xit", &TfmMain::ExitClick);
  TMenuItem* glyphs = item(nullptr, "&Glyphs", nullptr);
  miNext = item(glyphs, "&Next", &TfmMain::NextClick);
  miPrev = item(glyphs, "&Prev", &TfmMain::PrevClick);
  miDisable = item(glyphs, "&Disable", &TfmMain::DisableClick);
  miFavourites = item(nullptr, "F&avourites", nullptr);
  miAddFavourite = item(miFavourites, "&Add To Favourites", &TfmMain::AddFavouriteClick);
  miConfigure = item(miFavourites, "&Configure", &TfmMain::ConfigureClick);
  // The third and last fixed item of this menu. FavouriteCount and Favourite rely on exactly three
  // items standing before the favourites.
  item(miFavourites, "-", nullptr);
  TMenuItem* help = item(nullptr, "&Help", nullptr);
  item(help, "&Contents", &TfmMain::ContentsClick);
  item(help, "&Search for Help On ...", &TfmMain::SearchClick);
  item(help, "&How to Use Help", &TfmMain::HelpOnHelpClick);
  item(help, "-", nullptr);
  item(help, "&About...", &TfmMain::AboutClick);
  // A menu bar takes its height out of the client area, so the client height is noted before the
  // menu is attached and set again afterwards; otherwise the lowest controls would be cut off.
  int height = GetClientHeight();
  HandleNeeded();
  SetMenu(MainMenu);
  SetClientHeight(height);

  // Must follow the menu: SetWidthLimits freezes the height the form has at that moment.
  SetWidth(kNarrow);
  SetWidthLimits(kNarrow);
  DirList->SetTabStop(false);
  DriveBox->SetTabStop(false);
  SetControlState(false);
  // Needs the finished Favourites menu, since the favourites are counted from its items.
  RefreshFav();
  SetHelpPath();
  // A first favourite that cannot be opened (gone, or no folder of the drives) is shown as any
  // error is, and the program starts in its own folder so that the favourite can be fixed.
  if (FavouriteCount() > 0) {
    try {
      FavouriteSelect(Favourite(0));
    } catch (...) {
      Application->HandleException(this);
    }
  }
  OnShow = {this, &TfmMain::FormShow};
}

// The file list reads its folder when its window is made: the first glyphs are drawn at the
// first showing.
void TfmMain::FormShow(TObject*) {
  // A later showing keeps the page the user was on.
  if (shownOnce_) return;
  shownOnce_ = true;
  FileList->SetDirectory(DirList->GetDirectory());
  // Called directly, so the first page does not depend on the file list reporting a change.
  FileListChange(FileList);
}

void TfmMain::RegisterFormClasses() {
  // Form resources name their controls by class, and a class can be created from its name only
  // once it is registered. A new kind of control on a form has to be added here.
  RegisterClasses({TfmMain::StaticClass(), TfmFConfig::StaticClass(), TfmAbout::StaticClass(),
                   TSpeedButton::StaticClass(), TButton::StaticClass(), TLabel::StaticClass(),
                   TListBox::StaticClass(), TDirectoryListBox::StaticClass(), TDriveComboBox::StaticClass(),
                   TFileListBox::StaticClass(), TSysInfo::StaticClass()});
}

// Not resizable: the tracking sizes are the current height and the given width.
void TfmMain::SetWidthLimits(int width) {
  SetMinWidth(width);
  SetMaxWidth(width);
  SetMinHeight(GetHeight());
  SetMaxHeight(GetHeight());
}

// Adds the separator only when it is missing, as ProgramFolder may have been assigned without one.
// An empty folder stays empty and does not turn into the root.
std::string TfmMain::GetPath() const {
  std::string folder = ProgramFolder();
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += "\\";
  return folder;
}

std::string TfmMain::FavouritesFile() {
  std::string folder = ProgramFolder();
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += "\\";
  return ProgramDataFile(folder, "Fennick", "Fennick.ini");
}

void TfmMain::SetHelpPath() { Application->SetHelpFile(GetPath() + "Fennick.hlp"); }

std::string TfmMain::CurrentFolder() const { return DirList->GetDirectory(); }

// The new folder reaches FileListChange and Draw before this returns, so a bitmap that cannot be
// loaded throws out of this call to whoever opened the folder.
void TfmMain::OpenFolder(const std::string& folder) { DirList->SetDirectory(folder); }

void TfmMain::DirListClick(TObject*) { DirList->OpenCurrent(); }

void TfmMain::SetControlState(bool enabled) {
  for (TButton* b : {btnNext, btnPrev, btnDisable}) b->SetEnabled(enabled);
  for (TMenuItem* i : {miNext, miPrev, miDisable}) i->SetEnabled(enabled);
  // As the default button, Next also answers the Enter key.
  if (enabled) btnNext->SetDefault(true);
}

// Puts count files of the list, from index start, on the first buttons and hides the others. The
// caller keeps start + count within the list and count within kButtons.
void TfmMain::Draw(int start, int count) {
  TCursor old = Screen->GetCursor();
  Screen->SetCursor(crHourGlass);
  // The cursor comes back also when a bitmap fails to load.
  try {
    for (int i = 0; i < kButtons; ++i) Buttons[i]->SetVisible(i < count);
    std::string folder = CurrentFolder();
    for (int i = 0; i < count; ++i) {
      std::string name = FileList->GetItems()->GetStrings(start + i);
      TSpeedButton* b = Buttons[i];
      b->GetGlyph()->LoadFromFile(IncludeTrailingBackslash(folder) + name);
      int h = b->GetGlyph()->GetHeight();
      // A strip holds square pictures side by side, so width over height gives their number: 64 x
      // 16 gives 4. The clamp keeps it from 1 to 4, so a bitmap taller than wide, which gives 0,
      // counts as one picture.
      int states = h > 0 ? b->GetGlyph()->GetWidth() / h : 1;
      b->SetNumGlyphs(std::clamp(states, 1, 4));
      // More than a tooltip: GlyphClick builds the copied path from this name.
      b->SetHint(name);
    }
  } catch (...) {
    Screen->SetCursor(old);
    throw;
  }
  Screen->SetCursor(old);
}

void TfmMain::FileListChange(TObject*) {
  int count = FileList->GetItems()->GetCount();
  // With 100 files there are 2 full pages and a rest of 16; with 84 there are 2 and no rest; with
  // 30 there are none and a rest of 30.
  fullPages_ = count / kButtons;
  rest_ = count % kButtons;
  if (fullPages_ == 0 && rest_ == 0) {
    for (TSpeedButton* b : Buttons) b->SetVisible(false);
    PageNumber = 0;
    SetControlState(false);
    return;
  }
  if (fullPages_ == 0) {
    PageNumber = 0;
    Draw(0, rest_);
  } else {
    PageNumber = 1;
    Draw(0, kButtons);
  }
  SetControlState(true);
}

// Goes to the next full page, then to the partial one, then round to the start. With 100 files,
// page 2 leads to Draw(84, 16) as page 3, and page 3 back to Draw(0, 42) as page 1. With 30 files
// the same 30 are drawn again.
void TfmMain::NextClick(TObject*) {
  if (PageNumber + 1 <= fullPages_) {
    ++PageNumber;
    Draw((PageNumber - 1) * kButtons, kButtons);
  } else if (rest_ > 0 && PageNumber <= fullPages_) {
    Draw(fullPages_ * kButtons, rest_);
    ++PageNumber;
  } else {
    Draw(0, fullPages_ > 0 ? kButtons : rest_);
    PageNumber = fullPages_ > 0 ? 1 : 0;
  }
}

// The reverse of NextClick. From page 1 it wraps to the end: with 100 files to the partial page,
// numbered 3, and with 84 files, which leave no rest, to full page 2 through Draw(42, 42).
void TfmMain::PrevClick(TObject*) {
  if (PageNumber > 1) {
    --PageNumber;
    Draw((PageNumber - 1) * kButtons, kButtons);
  } else if (PageNumber == 1) {
    if (rest_ > 0) {
      Draw(fullPages_ * kButtons, rest_);
      PageNumber = fullPages_ + 1;
    } else {
      Draw((fullPages_ - 1) * kButtons, kButtons);
      PageNumber = fullPages_;
    }
  } else {
    Draw(0, rest_);
  }
}

void TfmMain::DisableClick(TObject*) {
  disabled_ = !disabled_;
  // Covers the hidden buttons as well; Draw leaves the enabled state alone, so pages shown later
  // follow it too.
  for (TSpeedButton* b : Buttons) b->SetEnabled(!disabled_);
  btnDisable->SetCaption(disabled_ ? "&Enable" : "&Disable");
  miDisable->SetCaption(disabled_ ? "&Enable" : "&Disable");
  miDisable->SetChecked(disabled_);
}

void TfmMain::FolderClick(TObject*) {
  // The width itself records whether the pane is open. The limits are moved before the bounds, so
  // the new width already lies within them. The shift of 88 is half of 461 - 285 = 176, which
  // makes the form grow and shrink evenly about its middle.
  if (GetWidth() == kNarrow) {
    SetWidthLimits(kWide);
    SetBounds(GetLeft() - 88, GetTop(), kWide, GetHeight());
    DirList->SetTabStop(true);
    DriveBox->SetTabStop(true);
    miOpenDirectory->SetChecked(true);
  } else {
    SetWidthLimits(kNarrow);
    SetBounds(GetLeft() + 88, GetTop(), kNarrow, GetHeight());
    DirList->SetTabStop(false);
    DriveBox->SetTabStop(false);
    miOpenDirectory->SetChecked(false);
  }
}

void TfmMain::GlyphClick(TObject* sender) {
  auto* b = dynamic_cast<TSpeedButton*>(sender);
  if (!b) return;
  CopyTextToClipboard(GetHandle(), CurrentFolder() + "\\" + b->GetHint());
}

// ---- Favourites ------------------------------------------------------------------------------
int TfmMain::FavouriteCount() const { return miFavourites->GetCount() - 3; }
TMenuItem* TfmMain::Favourite(int index) const { return miFavourites->GetItems(index + 3); }

// Undoes the caption made by InsertFavourite: one ampersand, the digits, one space. The digits end
// at that space, so a path that itself starts with digits stays whole: "&3 2024" gives "2024".
std::string TfmMain::FavouriteFolder(const std::string& caption) {
  std::size_t i = 0;
  if (i < caption.size() && caption[i] == '&') ++i;
  while (i < caption.size() && std::isdigit(static_cast<unsigned char>(caption[i]))) ++i;
  if (i < caption.size() && caption[i] == ' ') ++i;
  return caption.substr(i);
}

// Empties the menu only; the ini file keeps its entries. Each item is taken out of the menu before
// it is deleted.
void TfmMain::ClearFavourite() {
  while (FavouriteCount() > 0) {
    TMenuItem* item = Favourite(FavouriteCount() - 1);
    miFavourites->Remove(item);
    delete item;
  }
}

// Appends to the menu and writes the same number and path to the ini file. The number comes from
// the count before adding, so the third favourite gets "&3 " and the key Fav3.
void TfmMain::InsertFavourite(const std::string& path) {
  int number = FavouriteCount() + 1;
  auto* item = new TMenuItem(this);
  std::string caption = "&";
  caption += std::to_string(number);
  caption += " ";
  caption += path;
  item->SetCaption(caption);
  // Radio items of one group exclude each other, so checking one favourite clears the mark of the
  // one before.
  item->SetRadioItem(true);
  item->SetGroupIndex(2);
  item->OnClick = {this, &TfmMain::FavouriteSelect};
  miFavourites->Add(item);
  TIniFile ini(FavouritesFile());
  ini.WriteString(kFavList, "Fav" + std::to_string(number), path);
}

void TfmMain::FavouriteSelect(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item) return;
  OpenFolder(FavouriteFolder(item->GetCaption()));
  // Marked only after the folder has opened; if OpenFolder throws, the earlier mark stays.
  item->SetChecked(true);
}

bool TfmMain::FindDuplicateDir(const std::string& path) {
  for (int i = 0; i < FavouriteCount(); ++i)
    if (Lower(FavouriteFolder(Favourite(i)->GetCaption())) == Lower(path)) return true;
  return false;
}

void TfmMain::AddFavouriteClick(TObject*) {
  std::string folder = CurrentFolder();
  if (FindDuplicateDir(folder)) return;
  InsertFavourite(folder);
  Favourite(FavouriteCount() - 1)->SetChecked(true);
}

void TfmMain::RefreshFav() {
  TIniFile ini(FavouritesFile());
  TStringList lines;
  ini.ReadSectionValues(kFavList, &lines);
  ClearFavourite();
  // The lines read serve only to count the entries; each path is then fetched by its key, so the
  // menu follows the numbers and not the order in the file. InsertFavourite writes each path back
  // under the key it came from.
  for (int k = 1; k <= lines.GetCount(); ++k) InsertFavourite(ini.ReadString(kFavList, "Fav" + std::to_string(k), ""));
}

void TfmMain::ConfigureClick(TObject*) {
  // Remembered as a path because RefreshFav deletes the menu items and the dialog may reorder
  // them. If the folder was removed in the dialog, no favourite is marked afterwards.
  std::string checked;
  for (int i = 0; i < FavouriteCount(); ++i)
    if (Favourite(i)->GetChecked()) checked = FavouriteFolder(Favourite(i)->GetCaption());
  std::unique_ptr<TfmFConfig> dialog(new TfmFConfig(Application));
  if (dialog->ShowModal() == mrOk) RefreshFav();
  for (int i = 0; i < FavouriteCount(); ++i)
    if (Lower(FavouriteFolder(Favourite(i)->GetCaption())) == Lower(checked)) Favourite(i)->SetChecked(true);
}

// ---- Help and about --------------------------------------------------------------------------
void TfmMain::ContentsClick(TObject*) { Application->HelpCommand(HELP_CONTENTS, 0); }
void TfmMain::SearchClick(TObject*) {
  // The help command takes the address of the key as an integer; static storage keeps that address
  // valid after the handler returns.
  static const char empty[] = "";
  Application->HelpCommand(HELP_PARTIALKEY, std::intptr_t(empty));
}
void TfmMain::HelpOnHelpClick(TObject*) { Application->HelpCommand(HELP_HELPONHELP, 0); }

// A new box each time, so its TSysInfo collects the facts afresh.
void TfmMain::AboutClick(TObject*) {
  std::unique_ptr<TfmAbout> about(new TfmAbout(Application));
  about->ShowModal();
}

void TfmMain::ExitClick(TObject*) { Close(); }

// Handlers that the form resource can attach by name. The strings must match the resource; the
// other handlers are assigned in the constructor.
IMPLEMENT_CLASS(TfmMain) {
  PublishedMethod("NextClick", &TfmMain::NextClick);
  PublishedMethod("PrevClick", &TfmMain::PrevClick);
  PublishedMethod("DisableClick", &TfmMain::DisableClick);
  PublishedMethod("FolderClick", &TfmMain::FolderClick);
}

// ---- Favourites dialog -----------------------------------------------------------------------
TfmFConfig::TfmFConfig(TComponent* owner) : TForm(owner) {
  InitForm();
  lbFavourites = Find<TListBox>(this, "lbFavourites");
  lbFavourites->OnMouseDown = {this, &TfmFConfig::ListMouseDown};
  lbFavourites->OnDragOver = {this, &TfmFConfig::ListDragOver};
  lbFavourites->OnDragDrop = {this, &TfmFConfig::ListDragDrop};
  TIniFile ini(TfmMain::FavouritesFile());
  TStrings* items = lbFavourites->GetItems();
  // Fills the list with whole "Fav1=path" lines; the loop then replaces each line by its path
  // alone, so that row 0 holds Fav1.
  ini.ReadSectionValues(kFavList, items);
  for (int i = 0; i < items->GetCount(); ++i)
    items->SetStrings(i, ini.ReadString(kFavList, "Fav" + std::to_string(i + 1), ""));
}

void TfmFConfig::Exchange(int from, int to) {
  TStrings* items = lbFavourites->GetItems();
  if (from < 0 || to < 0 || from >= items->GetCount() || to >= items->GetCount()) return;
  items->Exchange(from, to);
  // The selection goes along with the moved entry, so repeated Up or Down carries the same one
  // further.
  lbFavourites->SetItemIndex(to);
  // Setting the focus on a control that cannot take it raises an error in the VCL.
  if (lbFavourites->CanFocus()) lbFavourites->SetFocus();
}

void TfmFConfig::UpClick(TObject*) {
  int i = lbFavourites->GetItemIndex();
  if (i > 0) Exchange(i, i - 1);
}
void TfmFConfig::DownClick(TObject*) {
  int i = lbFavourites->GetItemIndex();
  if (i >= 0 && i + 1 < lbFavourites->GetItems()->GetCount()) Exchange(i, i + 1);
}
// Changes the list alone; the file still has the entry until OK, so Cancel brings it back.
void TfmFConfig::RemoveClick(TObject*) {
  int i = lbFavourites->GetItemIndex();
  if (i < 0) return;
  if (Application->MessageBox("Are you sure you want to remove the selected item ?", "Confirmation",
                              MB_YESNO | MB_ICONQUESTION) == IDYES)
    lbFavourites->GetItems()->Delete(i);
}
void TfmFConfig::OKClick(TObject*) {
  TIniFile ini(TfmMain::FavouritesFile());
  // Erased first, because a shorter list would leave old keys behind: after cutting three entries
  // to two, Fav3 would remain and RefreshFav would count it.
  ini.EraseSection(kFavList);
  TStrings* items = lbFavourites->GetItems();
  for (int i = 0; i < items->GetCount(); ++i)
    ini.WriteString(kFavList, "Fav" + std::to_string(i + 1), items->GetStrings(i));
  // Ends ShowModal with mrOk, the result on which ConfigureClick rebuilds the menu.
  SetModalResult(mrOk);
}
void TfmFConfig::ListMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
  if (button != mbLeft) return;
  // Gives -1 below the last entry, and no drag starts then. The row is kept because the drop
  // reports only where the mouse was released.
  dragFrom_ = lbFavourites->ItemAtPos(TPoint{x, y}, true);
  // With false the drag begins only once the mouse has moved a little, so a plain click still
  // selects.
  if (dragFrom_ >= 0) lbFavourites->BeginDrag(false);
}
void TfmFConfig::ListDragOver(TObject*, TObject* source, int, int, TDragState, bool& accept) {
  accept = dynamic_cast<TListBox*>(source) != nullptr;
}
void TfmFConfig::ListDragDrop(TObject*, TObject*, int x, int y) {
  int to = lbFavourites->ItemAtPos(TPoint{x, y}, true);
  // The two entries trade places and those between stay: dragging A onto C in A, B, C gives C, B,
  // A.
  if (to >= 0 && dragFrom_ >= 0) Exchange(dragFrom_, to);
}
IMPLEMENT_CLASS(TfmFConfig) {
  PublishedMethod("UpClick", &TfmFConfig::UpClick);
  PublishedMethod("DownClick", &TfmFConfig::DownClick);
  PublishedMethod("RemoveClick", &TfmFConfig::RemoveClick);
  PublishedMethod("OKClick", &TfmFConfig::OKClick);
}

// ---- About box -------------------------------------------------------------------------------
TfmAbout::TfmAbout(TComponent* owner) : TForm(owner) {
  InitForm();
  lblOwner = Find<TLabel>(this, "lblOwner");
  lblOrganisation = Find<TLabel>(this, "lblOrganisation");
  lblOperatingSystem = Find<TLabel>(this, "lblOperatingSystem");
  lblMemory = Find<TLabel>(this, "lblMemory");
  auto* info = Find<TSysInfo>(this, "SysInfo1");
  lblOwner->SetCaption(info->GetOwnerName());
  lblOrganisation->SetCaption(info->GetOrganisation());
  lblOperatingSystem->SetCaption(info->GetOperatingSystem() + " ( Build " + info->GetBuild() + " )");
  lblMemory->SetCaption(info->GetTotalMemory());
  // The values stand apart from the widest caption in the font shown ("Operating system:"
  // ran into its value at a fixed column), and the box widens to hold the longest value.
  int column = 0;
  for (const char* name : {"Label2", "Label3", "Label4", "Label5"}) {
    auto* caption = Find<TLabel>(this, name);
    // TextWidth measures in the font of the canvas, so the label's own font is assigned before
    // each measurement.
    GetCanvas()->GetFont()->Assign(caption->GetFont());
    column = std::max(column, caption->GetLeft() + GetCanvas()->TextWidth(caption->GetCaption()));
  }
  // If the widest caption starts at 8 and is 90 wide, it ends at 98 and the values begin at 110.
  column += 12;
  int right = 0;
  for (TLabel* value : {lblOwner, lblOrganisation, lblOperatingSystem, lblMemory}) {
    GetCanvas()->GetFont()->Assign(value->GetFont());
    // Automatic sizing is switched off so that the label keeps the bounds set next.
    value->SetAutoSize(false);
    value->SetBounds(column, value->GetTop(), GetCanvas()->TextWidth(value->GetCaption()) + 4, value->GetHeight());
    right = std::max(right, value->GetLeft() + value->GetWidth());
  }
  // The box only ever grows, and the button is centred afterwards because its place depends on the
  // final width.
  SetClientWidth(std::max(GetClientWidth(), right + 12));
  if (auto* ok = Find<TButton>(this, "btnOK")) ok->SetLeft((GetClientWidth() - ok->GetWidth()) / 2);
}
IMPLEMENT_CLASS(TfmAbout) {}
