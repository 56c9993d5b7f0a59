/*
 * Puts a search window into the IDE and ties it to a menu item. The expert creates the item, the
 * search form and the preferences dialog, and owns all three. Search turns the controls into a
 * request for the runner, which gets the form and an end handler; AddFileNode and AddLineNode
 * build the result tree, and OpenSelected uses what they stored to show a line in the editor. The
 * dialog holds the aliases while attached, so it must be detached through SetPropForm before it is
 * deleted and before the form's destructor saves the settings.
 */
#include "SrcXpt.h"

#include "PropFrm.h"

#include <classes/Published.h>
#include <rtl/IniFiles.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>
#include <gdi/Canvas.h>
#include <gdi/Graphic.h>
#include <gdi/ImageList.h>
#include <vcl/ComCtrls.h>
#include <vcl/ComboBox.h>
#include <vcl/Dialogs.h>
#include <vcl/Menus.h>
#include <vcl/StdComCtrls.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <win/Messages.h>
#include <win/Window.h>

IMPLEMENT_CLASS(TSourceExptForm) {}

BEGIN_MESSAGE_MAP(TSourceExptForm)
  MESSAGE_HANDLER(WM_GETMINMAXINFO, TMessage, WMGetMinMaxInfo)
END_MESSAGE_MAP

namespace {

// Also serves as a marker: EndSearch compares the status text with it to see whether any report
// has replaced it.
const char* const kSearching = "Searching...press ESC to cancel";
constexpr int kMinWidth = 380, kMinHeight = 400;
// These are positions in the image list, so they must match the order of the add calls in
// MakeResultImages.
constexpr int kImageOpen = 0, kImageClosed = 1, kImageLine = 2;

// The owner frees the box while the parent shows it, so left and top count from the group when the
// parent is one. The width of 120 is provisional for the boxes that FitOptionBoxes measures.
TCheckBox* AddCheck(TComponent* owner, TWinControl* parent, const char* name, int left, int top,
                    const std::string& caption, const std::string& hint) {
  auto* box = new TCheckBox(owner);
  box->SetName(name);
  box->SetParent(parent);
  box->SetBounds(left, top, 120, 17);
  box->SetCaption(caption);
  box->SetHint(hint);
  return box;
}

// The item is owned by the menu and is freed with it.
TMenuItem* AddItem(TPopupMenu* menu, const char* name, const std::string& caption, TNotifyEvent click, int group = 0) {
  auto* item = new TMenuItem(menu);
  item->SetName(name);
  item->SetCaption(caption);
  item->SetGroupIndex(static_cast<Byte>(group));
  item->OnClick = click;
  menu->GetItems()->Add(item);
  return item;
}

void SetHistory(TComboBox* box, const std::vector<std::string>& list) {
  box->GetItems()->Clear();
  for (const std::string& s : list) box->GetItems()->Add(s);
}

std::vector<std::string> GetHistory(TComboBox* box) {
  std::vector<std::string> list;
  TStrings* items = box->GetItems();
  for (int i = 0; i < items->GetCount(); ++i) list.push_back(items->Get(i));
  return list;
}

// The editor is recognised by its window class alone, whatever its title.
bool EditWindowExists() { return FindWindow("TEditWindow", nullptr) != nullptr; }

// The result tree's images, 16 x 16 on fuchsia (transparent): an open file (a page with a
// yellow band), a closed file (a page with grey lines) and a found line (a blue arrow).
TImageList* MakeResultImages(TComponent* owner) {
  auto* list = new TImageList(owner, 16, 16);
  list->SetName("ResultImages");
  auto page = [](TCanvas* c) {
    c->GetPen()->SetColor(clNavy);
    c->GetBrush()->SetColor(clWhite);
    c->Rectangle(2, 1, 13, 15);
  };
  // Every pixel left in fuchsia becomes transparent, so a draw function must not use that colour
  // for a visible part.
  auto add = [list](auto draw) {
    TBitmap b;
    b.SetSize(16, 16);
    TCanvas* c = b.GetCanvas();
    c->GetBrush()->SetColor(clFuchsia);
    c->FillRect(TRect{0, 0, 16, 16});
    draw(c);
    list->AddMasked(&b, clFuchsia);
  };
  add([&](TCanvas* c) {  // kImageOpen
    page(c);
    c->GetBrush()->SetColor(clYellow);
    c->FillRect(TRect{4, 4, 11, 12});
  });
  add([&](TCanvas* c) {  // kImageClosed
    page(c);
    c->GetPen()->SetColor(clGray);
    // Gives three lines, at y = 4, 7 and 10.
    for (int y = 4; y < 13; y += 3) {
      c->MoveTo(4, y);
      c->LineTo(11, y);
    }
  });
  add([](TCanvas* c) {  // kImageLine
    c->GetBrush()->SetColor(clBlue);
    c->FillRect(TRect{2, 6, 9, 10});
    c->GetPen()->SetColor(clBlue);
    // Five upright strokes, each shorter than the last, form the arrow's head: from y 3 towards 13
    // at x = 9, down to 7 towards 9 at x = 13.
    for (int i = 0; i < 5; ++i) {
      c->MoveTo(9 + i, 3 + i);
      c->LineTo(9 + i, 13 - i);
    }
  });
  return list;
}

}  // namespace

namespace {
HWND g_ownerWindow = nullptr;
}

// The stored handle may outlive its window, so it is checked on each use; null means that no owner
// applies.
HWND TarvishOwnerWindow() { return g_ownerWindow && IsWindow(g_ownerWindow) ? g_ownerWindow : nullptr; }
void SetTarvishOwnerWindow(HWND window) { g_ownerWindow = window; }

// ---- The search form ------------------------------------------------------------------------

void TSourceExptForm::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  // Set after the base class has filled params, which would otherwise overwrite it. It takes
  // effect when the window handle is created, so a later SetTarvishOwnerWindow does not move an
  // existing window.
  if (HWND owner = TarvishOwnerWindow()) params.WndParent = owner;
}

TSourceExptForm::TSourceExptForm(TComponent* owner, TIdeServices* services)
    : TForm(owner), services_(services), ini_(std::make_unique<TIniFile>(SettingsFileName())) {
  // Without IDE services tools_ stays null, and Search passes that null on to the runner.
  if (services_) tools_ = std::make_unique<TIdeSearchServices>(services_);
  SetName("SourceExptForm");
  SetCaption("Wendrith");
  SetBorderIcons(TBorderIcons{biSystemMenu, biHelp});
  // Lets FormKeyDown see Escape and Alt+F10 before the control that has the focus.
  SetKeyPreview(true);
  SetShowHint(true);

  auto* textLabel = new TLabel(this);
  textLabel->SetParent(this);
  textLabel->SetBounds(5, 5, 200, 13);
  textLabel->SetCaption("&Text to find:");
  SearchText = new TComboBox(this);
  SearchText->SetName("SearchText");
  SearchText->SetParent(this);
  SearchText->SetBounds(5, 20, 270, 21);
  SearchText->SetHint("The text to search for");
  textLabel->SetFocusControl(SearchText);

  auto* specLabel = new TLabel(this);
  specLabel->SetParent(this);
  specLabel->SetBounds(5, 46, 200, 13);
  specLabel->SetCaption("&File pattern:");
  FileSpec = new TComboBox(this);
  FileSpec->SetName("FileSpec");
  FileSpec->SetParent(this);
  FileSpec->SetBounds(5, 61, 270, 21);
  FileSpec->SetHint("Folders and masks separated by \";\", or an alias");
  specLabel->SetFocusControl(FileSpec);

  CurrentProject = AddCheck(this, this, "CurrentProject", 5, 88, "Current &Project", "Search the units of the current project");
  CurrentProject->OnClick = {this, &TSourceExptForm::ProjectClick};

  OptionGroup = new TGroupBox(this);
  OptionGroup->SetName("OptionGroup");
  OptionGroup->SetParent(this);
  OptionGroup->SetBounds(5, 110, 265, 70);
  OptionGroup->SetCaption("Options");
  OptionGroup->SetHint("How the text is matched");
  CaseSensitive = AddCheck(this, OptionGroup, "CaseSensitive", 8, 16, "Case &Sensitive", "Upper and lower case differ");
  WholeWords = AddCheck(this, OptionGroup, "WholeWords", 8, 34, "&Whole Words Only", "Only whole words match");
  UseExpressions = AddCheck(this, OptionGroup, "UseExpressions", 136, 16, "Use E&xpressions", "The text is a search expression");
  SubDirectories = AddCheck(this, OptionGroup, "SubDirectories", 136, 34, "Sub&directories", "Search the folders below too");
  auto* optionNote = new TLabel(this);
  optionNote->SetName("OptionNote");
  optionNote->SetParent(OptionGroup);
  optionNote->SetBounds(8, 52, 200, 13);
  optionNote->SetCaption("Expressions: ? * + [ ] ^ $ \\");

  OutputGroup = new TGroupBox(this);
  OutputGroup->SetName("OutputGroup");
  OutputGroup->SetParent(this);
  OutputGroup->SetBounds(275, 110, 125, 70);
  OutputGroup->SetCaption("Output");
  OutputGroup->SetHint("What the result list shows");
  FilesOnly = AddCheck(this, OutputGroup, "FilesOnly", 8, 16, "File&names Only", "List the files only");
  LineNumbers = AddCheck(this, OutputGroup, "LineNumbers", 8, 34, "&Line Numbers", "Show each line's number");

  SearchButton = new TButton(this);
  SearchButton->SetName("SearchButton");
  SearchButton->SetParent(this);
  SearchButton->SetBounds(290, 18, 75, 25);
  SearchButton->SetCaption("Search");
  SearchButton->SetDefault(true);
  SearchButton->OnClick = {this, &TSourceExptForm::SearchClick};
  CloseButton = new TButton(this);
  CloseButton->SetName("CloseButton");
  CloseButton->SetParent(this);
  CloseButton->SetBounds(290, 50, 75, 25);
  CloseButton->SetCaption("&Close");
  CloseButton->OnClick = {this, &TSourceExptForm::CloseClick};

  Results = new TTreeView(this);
  Results->SetName("Results");
  Results->SetParent(this);
  Results->SetBounds(5, 185, 360, 170);
  Results->SetReadOnly(true);
  Results->SetHideSelection(false);
  Results->SetHint("Double-click a line to open it in the editor");
  Results->OnDblClick = {this, &TSourceExptForm::TreeDblClick};
  Results->OnKeyDown = {this, &TSourceExptForm::TreeKeyDown};
  Results->OnKeyPress = {this, &TSourceExptForm::TreeKeyPress};
  // Expanding and collapsing share one handler, which picks the open or closed image from the
  // node's state.
  Results->OnExpanded = {this, &TSourceExptForm::TreeImages};
  Results->OnCollapsed = {this, &TSourceExptForm::TreeImages};
  images_ = MakeResultImages(this);
  Results->SetImages(images_);

  Status = new TPanel(this);
  Status->SetName("Status");
  Status->SetParent(this);
  Status->SetAlign(alBottom);
  Status->SetHeight(20);
  Status->SetAlignment(taLeftJustify);
  Status->SetBevelOuter(bvLowered);
  Status->SetCaption("");

  TreeMenu = new TPopupMenu(this);
  TreeMenu->SetName("TreeMenu");
  ExpandItem = AddItem(TreeMenu, "ExpandItem", "E&xpand", {this, &TSourceExptForm::ExpandClick});
  CollapseItem = AddItem(TreeMenu, "CollapseItem", "&Collapse", {this, &TSourceExptForm::CollapseClick});
  ExpandAllItem = AddItem(TreeMenu, "ExpandAllItem", "Expand &All", {this, &TSourceExptForm::ExpandAllClick});
  CollapseAllItem = AddItem(TreeMenu, "CollapseAllItem", "Collapse A&ll", {this, &TSourceExptForm::CollapseAllClick});
  AddItem(TreeMenu, "Separator1", "-", {}, 1);
  OpenItem = AddItem(TreeMenu, "OpenItem", "Open Code &Editor", {this, &TSourceExptForm::OpenClick});
  AddItem(TreeMenu, "Separator2", "-", {}, 1);
  PropertiesItem = AddItem(TreeMenu, "PropertiesItem", "&Properties...", {this, &TSourceExptForm::PropertiesClick}, 1);
  TreeMenu->OnPopup = {this, &TSourceExptForm::MenuPopup};
  // The form and the tree share this menu; MenuPopup finds out which of them it was opened for.
  SetPopupMenu(TreeMenu);
  Results->SetPopupMenu(TreeMenu);

  OnKeyDown = {this, &TSourceExptForm::FormKeyDown};
  OnShow = {this, &TSourceExptForm::FormShow};
  OnClose = {this, &TSourceExptForm::FormClose};

  // Read last, because the values go straight into the controls made above. The shortcut is left
  // aside here, as the expert reads and applies it.
  TSearchSettings s;
  ReadSettings(*ini_, s);
  // Kept here until SetPropForm hands the aliases to the dialog.
  aliasNames_ = s.AliasNames;
  aliasSpecs_ = s.AliasSpecs;
  SetHistory(SearchText, s.SearchStrings);
  SetHistory(FileSpec, s.FileList);
  SearchText->SetText(s.SearchString);
  FileSpec->SetText(s.FileSpec);
  SetWidth(s.Width);
  SetHeight(s.Height);
  SubDirectories->SetChecked(s.SubDirs);
  CaseSensitive->SetChecked(s.CaseSens);
  WholeWords->SetChecked(s.WholeWords);
  UseExpressions->SetChecked(s.Expression);
  LineNumbers->SetChecked(s.LineNumbers);
  FilesOnly->SetChecked(s.FilesOnly);
  FetchEditString = s.GetEditStr;
  ExpandList = s.ExpandList;
  AutoUpdate = s.AutoUpdate;
  DefaultExts = s.DefaultExts;
}

TSourceExptForm::~TSourceExptForm() {
  // The running search stops and reports nothing more before the form goes.
  runner_.Cancel();
  runner_.WaitFor();
  // Runs while the controls still exist, since CurrentSettings reads them. An exception that left
  // the destructor would end the program, hence the catch.
  try {
    WriteSettings(*ini_, CurrentSettings());
  } catch (const Exception&) {
    // A settings file that cannot be written loses this session's settings, nothing else.
  }
}

// Moves the aliases along with the attachment: those of the old dialog come back to the form, then
// the new dialog receives them. Passing null just detaches. The old dialog must still be alive
// when this is called.
void TSourceExptForm::SetPropForm(TPropForm* form) {
  if (propForm_) {
    aliasNames_ = propForm_->AliasNames;
    aliasSpecs_ = propForm_->AliasSpecs;
  }
  propForm_ = form;
  if (!propForm_) return;
  propForm_->AliasNames = aliasNames_;
  propForm_->AliasSpecs = aliasSpecs_;
}

// Gathers the state from the controls, the form's own fields and the alias lists. Shortcut keeps
// its default, which does not reach the file because WriteSettings leaves that field out.
TSearchSettings TSourceExptForm::CurrentSettings() {
  TSearchSettings s;
  s.SearchString = SearchText->GetText();
  s.FileSpec = FileSpec->GetText();
  s.Width = GetWidth();
  s.Height = GetHeight();
  s.SubDirs = SubDirectories->GetChecked();
  s.CaseSens = CaseSensitive->GetChecked();
  s.WholeWords = WholeWords->GetChecked();
  s.Expression = UseExpressions->GetChecked();
  s.LineNumbers = LineNumbers->GetChecked();
  s.FilesOnly = FilesOnly->GetChecked();
  s.GetEditStr = FetchEditString;
  s.ExpandList = ExpandList;
  s.AutoUpdate = AutoUpdate;
  s.DefaultExts = DefaultExts;
  s.SearchStrings = GetHistory(SearchText);
  s.FileList = GetHistory(FileSpec);
  // While a dialog is attached its lists are the current ones, and the form's copies may be out of
  // date.
  s.AliasNames = propForm_ ? propForm_->AliasNames : aliasNames_;
  s.AliasSpecs = propForm_ ? propForm_->AliasSpecs : aliasSpecs_;
  return s;
}

// The combo box's items are the history itself: they are copied out, reordered and put back.
void TSourceExptForm::AddHistory(TComboBox* box, const std::string& text) {
  std::vector<std::string> list = GetHistory(box);
  AddToHistory(list, text);
  SetHistory(box, list);
  // The front entry may be spelled differently from text: searching for "FOO" when "foo" is listed
  // shows "foo".
  if (!list.empty()) box->SetText(list.front());
}

void TSourceExptForm::FitOptionBoxes() {
  // Each box as wide as its caption needs; the second column of options keeps its place unless
  // a narrow group (the form's smallest width with a wide font) would cut its captions, when it
  // moves left just enough to show them whole.
  auto fit = [this](TCheckBox* box) {
    // The form's canvas does the measuring, so it needs the box's own font first.
    GetCanvas()->GetFont()->Assign(box->GetFont());
    std::string text = box->GetCaption();
    // The "&" marks an access key and is not drawn, so it must not count towards the width.
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    box->SetWidth(GetCanvas()->TextWidth(text) + 19);  // the box, its gap and the text
  };
  for (TCheckBox* box : {CaseSensitive, WholeWords, UseExpressions, SubDirectories, FilesOnly, LineNumbers}) fit(box);
  int room = OptionGroup->GetClientWidth() - 4;
  // With a room of 240, a box 90 wide stays at 136, while one 115 wide moves to 125. It never goes
  // left of 8.
  for (TCheckBox* box : {UseExpressions, SubDirectories}) box->SetLeft(std::max(8, std::min(136, room - box->GetWidth())));
}

void TSourceExptForm::Resize() {
  TForm::Resize();
  // A call made before the option group exists has nothing to lay out.
  if (!OptionGroup) return;
  int w = GetClientWidth();
  // The 15 covers the two margins and the gap between the groups, 5 each. A client width of 375
  // gives 240 and 120, with the second group starting at 250.
  int optionWidth = (w - 15) * 2 / 3;
  OptionGroup->SetBounds(5, OptionGroup->GetTop(), optionWidth, OptionGroup->GetHeight());
  OutputGroup->SetBounds(optionWidth + 10, OutputGroup->GetTop(), (w - 15) / 3, OutputGroup->GetHeight());
  SearchButton->SetLeft(w - SearchButton->GetWidth() - 10);
  CloseButton->SetLeft(SearchButton->GetLeft());
  SearchText->SetWidth(SearchButton->GetLeft() - 15);
  FileSpec->SetWidth(SearchButton->GetLeft() - 15);
  // Must follow the SetBounds calls, because it measures the option group's new client width.
  FitOptionBoxes();
  int top = OptionGroup->GetTop() + OptionGroup->GetHeight() + 5;
  // The tree takes the height left above the status panel, but at least 20 so that it never turns
  // negative.
  Results->SetBounds(5, top, w - 10, std::max(20, Status->GetTop() - top - 5));
}

// LParam points to a structure that Windows reads back after the call, so writing the minimum
// there is enough to stop the user from dragging the form smaller.
void TSourceExptForm::WMGetMinMaxInfo(TMessage& message) {
  auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
  if (info) {
    info->ptMinTrackSize.x = kMinWidth;
    info->ptMinTrackSize.y = kMinHeight;
  }
  message.Result = 0;
}

// Search calls this with false and EndSearch with true. The close button is left out on purpose:
// it has to work as Cancel during a search.
void TSourceExptForm::EnableSearchControls(bool enable) {
  SearchButton->SetEnabled(enable);
  SearchText->SetEnabled(enable);
  FileSpec->SetEnabled(enable && (!CurrentProject->GetChecked() || !enable));
  // The pattern box comes back only when Current Project is not ticked, as ProjectClick arranges
  // too.
  if (enable) FileSpec->SetEnabled(!CurrentProject->GetChecked());
  CurrentProject->SetEnabled(enable);
  OptionGroup->SetEnabled(enable);
  OutputGroup->SetEnabled(enable);
}

void TSourceExptForm::Search() {
  // A second start would clear the nodes that the running search still refers to by index.
  if (runner_.GetSearching()) return;
  SetStatusText("");
  Results->GetItems()->Clear();
  // Both containers hold pointers to tree nodes, so they must be emptied together with the tree.
  // Indexes start again from 0.
  nodes_.clear();
  fileNames_.clear();
  TSearchInfo info;
  std::string spec = FileSpec->GetText();
  // Only the request gets the resolved pattern; the box keeps the alias as typed, and that is what
  // enters the history.
  info.FileSpec = propForm_ ? propForm_->ResolveAlias(spec) : spec;
  Byte options = 0;
  if (CaseSensitive->GetChecked()) options |= soCaseSensitive;
  if (FilesOnly->GetChecked()) options |= soFilesOnly;
  if (UseExpressions->GetChecked()) options |= soExpressions;
  if (WholeWords->GetChecked()) options |= soWholeWords;
  if (SubDirectories->GetChecked()) options |= soSubDirs;
  if (LineNumbers->GetChecked()) options |= soLineNumbers;
  if (AutoUpdate) options |= soUpdateResults;
  if (ExpandList) options |= soExpandTree;
  info.Options = options;
  info.SearchIn = CurrentProject->GetChecked() ? siProject : siFileSpec;
  info.SearchText = SearchText->GetText();
  info.DefaultExts = DefaultExts;
  // The form enters its searching state before Start, because EndSearch undoes these steps and
  // must find them done.
  EnableSearchControls(false);
  CloseButton->SetCaption("&Cancel");
  stopRequested_ = false;
  SetStatusText(kSearching);
  // Paints the status text at once instead of waiting for the next paint message.
  Status->Update();
  runner_.Start(info, tools_.get(), this, [this] { EndSearch(); });
}

// The end handler passed to runner_.Start: it returns the form to its idle state, records both
// texts in their histories and moves the focus to the results.
void TSourceExptForm::EndSearch() {
  // A search told to stop before its thread began ends without a final report (the thread
  // class skips a terminated thread's work): it still reads as cancelled.
  if (stopRequested_ && GetStatusText() == kSearching) SetStatusText("Search cancelled");
  stopRequested_ = false; 
  CloseButton->SetCaption("&Close");
  EnableSearchControls(true);
  AddHistory(SearchText, SearchText->GetText());
  AddHistory(FileSpec, FileSpec->GetText());
  if (TTreeNode* first = Results->GetItems()->GetFirstNode()) Results->SetSelected(first);
  // Focusing a hidden or disabled control raises an exception in the VCL, and the form may have
  // been closed during the search.
  if (Results->CanFocus()) Results->SetFocus();
}

// During a search the first call only cancels and leaves the form open; another call, once idle,
// hides it.
void TSourceExptForm::CloseOrCancel() {
  if (runner_.GetSearching()) {
    runner_.Cancel();  // runs the end handler and sets "Search cancelled"
    return;
  }
  Hide();
}

// Hiding keeps the form and its results for the next Show; the expert deletes it in Release.
void TSourceExptForm::FormClose(TObject*, TCloseAction& action) { action = caHide; }

void TSourceExptForm::FormShow(TObject*) {
  if (SearchText->CanFocus()) SearchText->SetFocus();
}

void TSourceExptForm::FormKeyDown(TObject*, Word& key, TShiftState shift) {
  if (key == VK_ESCAPE && runner_.GetSearching()) {
    // Set before the stop is requested, because EndSearch reads it to decide whether to report a
    // cancelled search.
    stopRequested_ = true;
    runner_.RequestStop();
    // A zero key counts as handled, so the focused control does not receive it.
    key = 0;
  } else if (key == VK_ESCAPE && !SearchText->GetDroppedDown() && !FileSpec->GetDroppedDown()) {
    // Idle, Escape closes the form as its Close button does (an open history list closes first).
    Hide();
    key = 0;
  } else if (key == VK_F10 && shift.Contains(ssAlt)) {
    menuOnTree_ = false;
    // A key press has no mouse position to go by, so the menu opens at the middle of the form.
    TPoint centre = ClientToScreen(TPoint{GetClientWidth() / 2, GetClientHeight() / 2});
    TreeMenu->Popup(centre.x, centre.y);
    key = 0;
  }
}

void TSourceExptForm::ProjectClick(TObject*) { FileSpec->SetEnabled(!CurrentProject->GetChecked()); }

// ---- Results --------------------------------------------------------------------------------

void TSourceExptForm::BeginTreeUpdate() { Results->GetItems()->BeginUpdate(); }
// Must be called once for each BeginTreeUpdate, or the tree stays frozen.
void TSourceExptForm::EndTreeUpdate() { Results->GetItems()->EndUpdate(); }

// Returns an index instead of the node itself; AddLineNode, SelectNode and ExpandNode take it
// back. The file name is kept apart from the text shown, so that OpenSelected does not depend on
// how the caption is written.
int TSourceExptForm::AddFileNode(const std::string& text, const std::string& fileName) {
  TTreeNode* node = Results->GetItems()->Add(nullptr, text);
  node->SetImageIndex(kImageClosed);
  node->SetSelectedIndex(kImageClosed);
  fileNames_[node] = fileName;
  nodes_.push_back(node);
  return static_cast<int>(nodes_.size()) - 1;
}

// The line number travels in the node's data pointer as a plain integer, not an address;
// OpenSelected casts it back. An index out of range is ignored.
void TSourceExptForm::AddLineNode(int fileNode, const std::string& text, int line) {
  if (fileNode < 0 || fileNode >= static_cast<int>(nodes_.size())) return;
  TTreeNode* node = Results->GetItems()->AddChildObject(nodes_[static_cast<size_t>(fileNode)], text,
                                                         reinterpret_cast<void*>(static_cast<std::intptr_t>(line)));
  node->SetImageIndex(kImageLine);
  node->SetSelectedIndex(kImageLine);
}

void TSourceExptForm::SelectNode(int node) {
  if (node >= 0 && node < static_cast<int>(nodes_.size())) Results->SetSelected(nodes_[static_cast<size_t>(node)]);
}
void TSourceExptForm::ExpandNode(int node) {
  if (node >= 0 && node < static_cast<int>(nodes_.size())) nodes_[static_cast<size_t>(node)]->Expand(false);
}
void TSourceExptForm::FullExpand() { Results->FullExpand(); }
std::string TSourceExptForm::GetStatusText() { return Status->GetCaption(); }
void TSourceExptForm::SetStatusText(const std::string& text) { Status->SetCaption(text); }
void TSourceExptForm::ShowError(const std::string& message) {
  MessageDlg(message, mtError, TMsgDlgButtons{mbOK}, 0);
}

void TSourceExptForm::TreeImages(TObject*, TTreeNode* node) {
  // A file without lines below it, as in a list of names only, keeps the closed image.
  if (!node || !node->GetHasChildren()) return;
  int image = node->GetExpanded() ? kImageOpen : kImageClosed;
  node->SetImageIndex(image);
  node->SetSelectedIndex(image);
}

void TSourceExptForm::TreeDblClick(TObject*) { OpenSelected(); }

// Space opens or closes a node that has children and acts like a double-click on one that has
// none.
void TSourceExptForm::TreeKeyDown(TObject*, Word& key, TShiftState) {
  TTreeNode* node = Results->GetSelected();
  if (key == VK_SPACE && node) {
    if (node->GetHasChildren()) node->SetExpanded(!node->GetExpanded());
    else OpenSelected();
    key = 0;
  }
}

void TSourceExptForm::TreeKeyPress(TObject*, char& key) { key = 0; }  // no typed-letter search

void TSourceExptForm::OpenSelected() {
  TTreeNode* node = Results->GetSelected();
  if (!services_ || !node) return;
  if (!node->GetParent() && node->GetHasChildren()) return;  // left to the tree
  // A line node takes its file from its parent; a file node without children stands for itself.
  TTreeNode* fileNode = node->GetParent() ? node->GetParent() : node;
  auto it = fileNames_.find(fileNode);
  std::string file = it != fileNames_.end() ? it->second : fileNode->GetText();
  // A file node was added without data, so it gives 0 and the caret is left where it is.
  int line = static_cast<int>(reinterpret_cast<std::intptr_t>(node->GetData()));
  // With no edit window present, a module is made for the file before the usual check whether it
  // is open.
  if (!EditWindowExists()) services_->IdeMakeModule(file, nullptr, nullptr, 0x202);
  if (!services_->IdeFileIsOpen(file)) services_->IdeLoadFile(file);
  TIdeModule* module = services_->IdeModuleOf(file);
  // The IDE may have no module for the file, for instance when loading failed; then nothing is
  // left to show.
  if (!module) return;
  module->ModuleBringUp();
  if (HWND edit = FindWindow("TEditWindow", nullptr)) BringWindowToTop(edit);
  if (line > 0) {
    if (TIdeEditor* editor = module->ModuleEditor()) {
      if (TIdeView* view = editor->EditorView(0)) {
        TIdeEditPos pos{1, line};
        // The view is scrolled first, so the found line stands at its top when the caret is placed
        // on it.
        view->ViewSetPosition(vpTopLeft, pos);
        view->ViewSetPosition(vpCursor, pos);
        ReleaseRef(view);
      }
      ReleaseRef(editor);
    }
  }
  // Module, editor and view are each released once, in the reverse of the order in which they were
  // obtained.
  ReleaseRef(module);
}

// ---- The pop-up menu ------------------------------------------------------------------------

void TSourceExptForm::MenuPopup(TObject*) {
  // Differs between a menu opened over the tree and one opened over the rest of the form, where
  // the tree commands are hidden.
  menuOnTree_ = TreeMenu->GetPopupComponent() == Results;
  UpdateMenu();
}

void TSourceExptForm::UpdateMenu() {
  TTreeNode* node = Results->GetSelected();
  for (TMenuItem* item : {ExpandItem, CollapseItem, ExpandAllItem, CollapseAllItem, OpenItem}) item->SetVisible(menuOnTree_);
  ExpandItem->SetEnabled(node && node->GetHasChildren() && !node->GetExpanded());
  // A node without children can be collapsed too, because CollapseClick then acts on its parent.
  CollapseItem->SetEnabled(node && (!node->GetHasChildren() || node->GetExpanded()));
  ExpandAllItem->SetEnabled(node != nullptr);
  CollapseAllItem->SetEnabled(node != nullptr);
  OpenItem->SetEnabled(node != nullptr);
}

void TSourceExptForm::ExpandClick(TObject*) {
  // True expands the levels below as well.
  if (TTreeNode* node = Results->GetSelected()) node->Expand(true);
}
void TSourceExptForm::CollapseClick(TObject*) {
  TTreeNode* node = Results->GetSelected();
  if (!node) return;
  // On a found line the command means the file that holds it.
  if (!node->GetHasChildren() && node->GetParent()) node = node->GetParent();
  node->Collapse(true);
}
void TSourceExptForm::ExpandAllClick(TObject*) {
  Results->FullExpand();
  // Expanding everything can push the selected node out of view.
  if (TTreeNode* node = Results->GetSelected()) node->MakeVisible();
}
void TSourceExptForm::CollapseAllClick(TObject*) { Results->FullCollapse(); }

// Copies the options into the dialog and takes them back only after OK, so Cancel changes none of
// them here. The aliases are not copied, as the dialog already holds them.
void TSourceExptForm::ShowProperties() {
  if (!propForm_) return;
  propForm_->HotKey->SetHotKey(expert_ ? expert_->GetShortcut() : kDefaultShortcut);
  propForm_->FetchString->SetChecked(FetchEditString);
  propForm_->AutoExpand->SetChecked(ExpandList);
  propForm_->AutoUpdate->SetChecked(AutoUpdate);
  propForm_->DefaultExts->SetText(DefaultExts);
  if (propForm_->ShowModal() != mrOk) return;
  // A shortcut without Ctrl or Alt is skipped and the old one stays, while the other options are
  // still taken over.
  if (expert_ && IsValidShortcut(propForm_->HotKey->GetHotKey())) expert_->SetShortcut(propForm_->HotKey->GetHotKey());
  FetchEditString = propForm_->FetchString->GetChecked();
  ExpandList = propForm_->AutoExpand->GetChecked();
  AutoUpdate = propForm_->AutoUpdate->GetChecked();
  DefaultExts = propForm_->DefaultExts->GetText();
}

// ---- The expert -----------------------------------------------------------------------------

TSourceExpert::TSourceExpert(TIdeServices* services) : services_(services) {
  try {
    if (services_) {
      // Each step needs the one before it; if the anchor item is not found, parent stays null and
      // no item is added.
      TIdeMainMenu* menu = services_->IdeMenuBar();
      TIdeMenuItem* anchor = menu ? menu->MenuItemNamed("SearchIncrementalItem") : nullptr;
      TIdeMenuItem* parent = anchor ? anchor->ItemOwner() : nullptr;
      if (parent)
        item_ = parent->ItemAddChild(anchor->ItemPlace() + 1, "&Wendrith", "WendrithItem", "", 0, 0, 0,
                                     mfEnabled | mfVisible, TIdeMenuClick(this, &TSourceExpert::Click));
      // These three were needed only to place the item. item_ is kept, since SetShortcut works on
      // it later.
      ReleaseRef(parent);
      ReleaseRef(anchor);
      ReleaseRef(menu);
    }
    // The form comes before the dialog, which is given the form's pattern box.
    form_ = new TSourceExptForm(Application, services_);
    form_->SetExpert(this);
    propForm_ = new TPropForm(Application, form_->FileSpec);
    // Passes the aliases that the form's constructor loaded on to the dialog.
    form_->SetPropForm(propForm_);
    TIniFile ini(SettingsFileName());
    // SetShortcut throws when no menu item could be made, so in that case the constructor fails
    // here and the handler below cleans up.
    SetShortcut(ReadShortcut(ini));
  } catch (...) {
    // A constructor that throws runs no destructor: leave nothing half made behind.
    Release();
    throw;
  }
}

TSourceExpert::~TSourceExpert() {
  // The shortcut is saved here because the form's own save leaves it out. A failed write must not
  // keep Release from running.
  try {
    TIniFile ini(SettingsFileName());
    WriteShortcut(ini, shortcut_);
  } catch (const Exception&) {
  }
  Release();
}

void TSourceExpert::Release() {
  // The item is released but stays in the menu; the host removes it when the library unloads.
  ReleaseRef(item_);
  item_ = nullptr;
  // Has to come before the dialog is deleted, since it copies the aliases back for the form's
  // destructor to save. The check is needed because the constructor may fail before the form
  // exists.
  if (form_) form_->SetPropForm(nullptr);
  delete propForm_;
  propForm_ = nullptr;
  delete form_;
  form_ = nullptr;
}

// Reports the expert as enabled only while an edit window exists.
int TSourceExpert::ExpertState() { return EditWindowExists() ? esEnabled : 0; }

// Unlike Click, this leaves the search text as it is.
void TSourceExpert::ExpertExecute() {
  if (form_) form_->Show();
}

void TSourceExpert::SetShortcut(Word shortcut) {
  // Thrown before anything changes; shortcut_ is set only after the item has accepted the key, so
  // the value saved later matches the menu.
  if (!item_) throw Exception("Unable to set shortcut");
  item_->ItemSetKey(shortcut);
  shortcut_ = shortcut;
}

void TSourceExpert::Click(TIdeMenuItem*) {
  if (!form_) return;
  if (form_->FetchEditString) {
    std::string word = WordAtCaret(services_);
    // With no word at the caret, the previous search text stays in the box.
    if (!word.empty()) form_->SearchText->SetText(word);
  }
  form_->Show();
}
