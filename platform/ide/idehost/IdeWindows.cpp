// The IDE's main window, its menu commands and the component palette; the designer window
// and the inspector are DesignSurface and InspectorWindow.
#include "IdeWindows.h"

#include "DesignSurface.h"
#include "InspectorWindow.h"

#include <ide/DsgnIntf.h>
#include <rtl/Resources.h>
#include <rtl/Strings.h>
#include <vcl/Buttons.h>
#include <vcl/ComCtrls.h>
#include <vcl/Dialogs.h>
#include <vcl/Forms.h>
#include <vcl/ListBox.h>
#include <vcl/Menus.h>
#include <vcl/ComboBox.h>
#include <vcl/StdCtrls.h>
#include <win/Input.h>
#include <win/Window.h>

#include <filesystem>

namespace idehost {

namespace {

// Builds the IDE's main window with its menu and component palette, and joins the designer surface
// to the inspector. Callbacks set in the constructor carry a selection from the surface to the
// inspector and a changed value back again. Refresh brings the palette, surface and inspector in
// step after packages or the form change. Commands that replace the form or close the program
// first go through QuerySaveForm, which can stop them. Edit commands go either to a focused text
// box or to the surface. Dialog folders and window places are kept in the workspace's settings,
// and failures there do not stop the command in progress.
constexpr int kScreenWidth = 1024;
constexpr int kMainHeight = 112;
constexpr int kButtonSize = 28;
constexpr const char* kFormFilter = "Form files (*.dfm)|*.dfm|All files (*.*)|*";
// The kinds of file dialog whose last folder is kept.
constexpr const char* kFormsDialog = "Forms";
constexpr const char* kPackagesDialog = "Packages";

// The folder of the running program, or "" when its file name is not known. It is where the
// package dialog starts until a folder has been kept.
std::string ProgramFolder() {
  std::string self = GetModuleFileName(GetMainInstance());
  return self.empty() ? std::string() : std::filesystem::path(self).parent_path().string();
}

// The loaded packages with Remove: a modal list over the package manager.
class TPackagesDialog : public TObject {
public:
  // The list and buttons are owned by form_, so deleting the form in the destructor frees them
  // too. The changed callback runs after every attempt to remove a package, including one that
  // failed.
  TPackagesDialog(Workspace& workspace, std::function<void()> changed)
      : workspace_(workspace), changed_(std::move(changed)) {
    form_ = new TForm(Application);
    form_->SetCaption("Packages");
    form_->SetBorderStyle(bsDialog);
    form_->SetPosition(poScreenCenter);
    form_->SetClientWidth(360);
    form_->SetClientHeight(220);
    list_ = new TListBox(form_);
    list_->SetName("PackageList");
    list_->SetParent(form_);
    list_->SetBounds(8, 8, 344, 170);
    auto* remove = new TButton(form_);
    remove->SetName("RemoveButton");
    remove->SetParent(form_);
    remove->SetCaption("&Remove");
    remove->SetBounds(196, 186, 75, 25);
    remove->OnClick = TNotifyEvent(this, &TPackagesDialog::Remove);
    auto* close = new TButton(form_);
    close->SetName("CloseButton");
    close->SetParent(form_);
    close->SetCaption("Close");
    close->SetBounds(277, 186, 75, 25);
    // The modal result ends ShowModal, and SetCancel lets Esc do the same.
    close->SetModalResult(mrOk);
    close->SetCancel(true);
    Fill();
  }
  ~TPackagesDialog() override { delete form_; }
  void Execute() { form_->ShowModal(); }

private:
  void Fill() {
    // Rebuilt from the package manager each time. Only packages marked Explicit are listed, so
    // those loaded merely because another needed them cannot be picked here.
    list_->GetItems()->Clear();
    for (const TLoadedPackage& p : workspace_.packages.Packages())
      if (p.Explicit) list_->GetItems()->Add(p.Name);
    // Selecting the first row again lets Remove be pressed repeatedly without a click in the list.
    if (list_->GetItems()->GetCount() > 0) list_->SetItemIndex(0);
  }
  void Remove(TObject*) {
    int index = list_->GetItemIndex();
    if (index < 0) return;
    const std::string name = list_->GetItems()->GetStrings(index);
    try {
      // The settings know a package by its file name while the list shows its name. The file name
      // is looked up before unloading, as the package may no longer be listed afterwards.
      std::string file;
      for (const TLoadedPackage& p : workspace_.packages.Packages())
        if (p.Name == name) file = p.FileName;
      // If this raises, the settings line is skipped, so a package that could not be unloaded is
      // still loaded at the next start.
      workspace_.packages.UnloadPackage(name);
      // Not loaded at the next start either.
      workspace_.settings.RemoveKnownPackage(file);
    } catch (Exception& e) {
      MessageDlg(e.GetMessage(), mtError, {mbOK}, 0);
    }
    // Outside the try block, so the list shows what is really loaded after a failure as well.
    Fill();
    changed_();
  }

  Workspace& workspace_;
  std::function<void()> changed_;
  TForm* form_;
  TListBox* list_;
};

}  // namespace

IdeWindows::IdeWindows(Workspace& workspace) : workspace_(workspace) {
  // The IDE window is the application's main form: the taskbar button restores and
  // activates it, closing it closes the program.
  Application->CreateForm(&main_);
  main_->SetCaption("idehost");
  main_->SetBounds(0, 0, kScreenWidth, kMainHeight);
  main_->OnCloseQuery = TCloseQueryEvent(this, &IdeWindows::MainCloseQuery);
  auto* bar = new TMainMenu(main_);
  main_->SetMenu(bar);
  // The bar is owned by main_, so the destructor unbinds it from the host before deleting the
  // window.
  workspace_.host.BindMainMenu(bar);
  AddMenuCommands();
  // The component palette: a page per palette page, a button per component.
  palette_ = new TPageControl(main_);
  palette_->SetName("Palette");
  palette_->SetParent(main_);
  palette_->SetAlign(alClient);
  main_->SetShowHint(true);

  // Both objects are made before the callbacks are connected, because the callbacks of each use
  // the other.
  inspector_ = std::make_unique<InspectorWindow>(workspace_);
  surface_ = std::make_unique<DesignSurface>(workspace_);
  surface_->PaletteClass = [this] { return PaletteClass(); };
  surface_->OnDropped = [this] { PaletteDropped(); };
  // The inspector always receives the surface's whole selection. A component picked in the
  // inspector goes to the surface through Select, so the surface remains the holder of the
  // selection.
  surface_->OnSelectionChanged = [this] { inspector_->SetSelection(surface_->Selection()); };
  inspector_->OnSelectComponent = [this](TComponent* c) { surface_->Select({c}); };
  inspector_->OnValueChanged = [this] { surface_->Refresh(); };
  Application->OnMinimize = TNotifyEvent(this, &IdeWindows::AppMinimize);
  Application->OnRestore = TNotifyEvent(this, &IdeWindows::AppRestore);
  // Both windows hold pointers to components of the designed form. The inspector's selection is
  // emptied and the surface detached before the workspace lets the form go, or they would be left
  // pointing at freed components.
  workspace_.BeforeFormChange = [this] {
    inspector_->SetSelection({});
    surface_->Detach();
  };
  Refresh();
}

IdeWindows::~IdeWindows() {
  // These callbacks capture this object while the application and the host live on, so they are
  // cleared before anything is torn down.
  Application->OnMinimize = nullptr;
  Application->OnRestore = nullptr;
  workspace_.BeforeFormChange = nullptr;
  workspace_.host.OnEditWindowMade = nullptr;
  // The surface goes first because its selection callback uses inspector_. The main window goes
  // last, after the host has let go of its menu bar.
  surface_.reset();
  inspector_.reset();
  workspace_.host.BindMainMenu(nullptr);
  delete main_;
}

void IdeWindows::AddMenuCommands() {
  TIdeHost& host = workspace_.host;
  host.AddMenuItem("FileMenu", 0, "FileNewFormItem", "New &Form", TIdeMenuClick(this, &IdeWindows::FileNewForm));
  host.SetMenuItemClick("FileOpenItem", TIdeMenuClick(this, &IdeWindows::FileOpen));
  host.SetMenuItemClick("FileSaveItem", TIdeMenuClick(this, &IdeWindows::FileSave));
  // Counts the captions up to and including Save, which gives the index just after it: with New
  // Form, Open, Save the count is 3 and Save As is inserted at 3. Without a Save caption the count
  // is the number of entries, so the item goes to the end.
  int saveAt = 0;
  for (const std::string& caption : host.MenuCaptions("FileMenu")) {
    ++saveAt;
    if (caption == "Save") break;
  }
  host.AddMenuItem("FileMenu", saveAt, "FileSaveAsItem", "Save &As...", TIdeMenuClick(this, &IdeWindows::FileSaveAs));
  host.SetMenuItemClick("FileExitItem", TIdeMenuClick(this, &IdeWindows::FileExit));
  host.SetMenuItemClick("ViewObjectInspectorItem", TIdeMenuClick(this, &IdeWindows::ViewObjectInspector));
  host.AddMenuItem("ViewMenu", -1, "ViewComponentPaletteItem", "Component &Palette",
                   TIdeMenuClick(this, &IdeWindows::ViewComponentPalette));
  // Finds the place just before Tools among the top-level menus. The host's list also holds the
  // items inside menus, so entries of a deeper level are skipped: File, Edit, View, Tools gives 3.
  // Without a Tools menu the new one goes last.
  int componentAt = 0;
  for (const TIdeMenuEntry& e : host.MenuItems()) {
    if (e.Level != 0) continue;
    if (e.Name == "ToolsMenu") break;
    ++componentAt;
  }
  // Added before its items, since they name it as their parent. Its click handler is empty because
  // the menu only opens.
  host.AddMenuItem("", componentAt, "ComponentMenu", "&Component", TIdeMenuClick());
  host.AddMenuItem("ComponentMenu", -1, "ComponentInstallPackageItem", "&Install Package...",
                   TIdeMenuClick(this, &IdeWindows::ComponentInstallPackage));
  host.AddMenuItem("ComponentMenu", -1, "ComponentPackagesItem", "&Packages...",
                   TIdeMenuClick(this, &IdeWindows::ComponentPackages));
  host.SetMenuItemClick("HelpContentsItem", TIdeMenuClick(this, &IdeWindows::HelpContents));
  host.SetMenuItemClick("HelpAboutItem", TIdeMenuClick(this, &IdeWindows::HelpAbout));
  AddEditCommands();
}

void IdeWindows::ShowAll() {
  // The result is not used; the call is there so that the workspace has a designed form before the
  // surface is shown.
  workspace_.Designer();
  // The main window last: it is the active one.
  inspector_->Show();
  surface_->Show();
  main_->Show();
  main_->BringToFront();
  Refresh();
  inspector_->Poll();
}

// The windows are hidden and shown again as windows only (their forms stay Visible), so
// showing them takes no activation from the main window.
void IdeWindows::AppMinimize(TObject*) {
  // Only windows that are on the screen now are remembered, so one the user had closed does not
  // appear on restore.
  hiddenByMinimize_.clear();
  for (TForm* form : {inspector_->Form(), surface_->Frame()})
    if (form->GetVisible() && form->HandleAllocated() && IsWindowVisible(form->GetHandle())) {
      hiddenByMinimize_.push_back(form);
      ShowWindow(form->GetHandle(), SW_HIDE);
    }
}

void IdeWindows::AppRestore(TObject*) {
  // A window handle may have gone in the meantime, so it is checked before use. SW_SHOWNA shows
  // the window without activating it.
  for (TForm* form : hiddenByMinimize_)
    if (form->HandleAllocated()) ShowWindow(form->GetHandle(), SW_SHOWNA);
  hiddenByMinimize_.clear();
}

// The order matters: the surface first drops components that left the form from its selection, and
// only then is that selection given to the inspector. The other way round the inspector could be
// handed a component that no longer exists.
void IdeWindows::Refresh() {
  RebuildPalette();
  surface_->Refresh();
  inspector_->SetSelection(surface_->Selection());
  // A hidden inspector is not polled here.
  if (inspector_->Form()->GetVisible()) inspector_->Poll();
}

void IdeWindows::Poll() { inspector_->Poll(); }

void IdeWindows::Select(TComponent* component) {
  surface_->Select({component});
  inspector_->SetSelection({component});
}

std::vector<std::string> IdeWindows::InspectorLines() const { return inspector_->Lines(); }

// Goes through the inspector's row as typed text would, then polls at once instead of waiting for
// the next Poll.
void IdeWindows::InspectorType(const std::string& path, const std::string& text) {
  inspector_->TypeIntoRow(path, text);
  inspector_->Poll();
}

void IdeWindows::InspectorDialog(const std::string& path) {
  inspector_->ClickEllipsis(path);
  inspector_->Poll();
}

std::string IdeWindows::InspectorRowText(const std::string& path) const { return inspector_->RowText(path); }

// ---- Palette --------------------------------------------------------------------------------

void IdeWindows::RebuildPalette() {
  // Describes the whole palette as one string, such as "Standard:TLabel,TButton,;". Refresh runs
  // often, and when the string is unchanged the existing buttons stay, together with the pressed
  // one and the active page.
  std::string signature;
  for (const std::string& page : PalettePages()) {
    signature += page + ":";
    for (const TPaletteEntry& e : PaletteEntries(page)) signature += e.ComponentClass->ClassName() + ",";
    signature += ";";
  }
  if (signature == paletteSignature_) return;
  paletteSignature_ = signature;
  // Read before the map is cleared, because PaletteClass looks through that map.
  const std::string pressed = PaletteClass();
  // The map is emptied before the pages are deleted: the buttons are children of the pages and go
  // with them, which would leave its keys dangling.
  paletteButtons_.clear();
  while (palette_->GetPageCount() > 0) delete palette_->GetPages(palette_->GetPageCount() - 1);
  for (const std::string& page : PalettePages()) {
    auto* sheet = new TTabSheet(main_);
    sheet->SetPageControl(palette_);
    sheet->SetCaption(page);
    // Buttons are placed one pixel apart: with a size of 28 they start at 4, 33, 62 and so on.
    int x = 4;
    for (const TPaletteEntry& e : PaletteEntries(page)) {
      auto* button = new TSpeedButton(main_);
      button->SetParent(sheet);
      button->SetBounds(x, 2, kButtonSize, kButtonSize);
      // A group index other than 0 makes the button stay down after a click, and AllowAllUp lets a
      // second click release it again.
      button->SetGroupIndex(1);
      button->SetAllowAllUp(true);
      button->SetHint(e.ComponentClass->ClassName());
      button->SetShowHint(true);
      if (e.HasBitmap) {
        try {
          // The bitmap is looked up in the component's own module under its class name in
          // capitals, TBUTTON for TButton.
          button->GetGlyph()->LoadFromResourceName(e.Module, UpperCase(e.ComponentClass->ClassName()));
        } catch (Exception&) {
          // A bitmap that cannot be read leaves the button with its class name.
        }
      }
      // Without a picture the button shows three letters after the leading T, "But" for TButton.
      // The hint still gives the full class name.
      if (button->GetGlyph()->Empty()) button->SetCaption(e.ComponentClass->ClassName().substr(1, 3));
      // Presses the same class again after a rebuild. If its package has gone, no button matches
      // and none is down.
      if (e.ComponentClass->ClassName() == pressed) button->SetDown(true);
      paletteButtons_[button] = e.ComponentClass->ClassName();
      x += kButtonSize + 1;
    }
  }
  if (palette_->GetPageCount() > 0) palette_->SetActivePage(palette_->GetPages(0));
}

std::string IdeWindows::PaletteClass() const {
  // The down state of the buttons is the only record of the chosen class; an empty result means
  // that nothing is to be dropped.
  for (const auto& [button, cls] : paletteButtons_)
    if (button->GetDown()) return cls;
  return {};
}

void IdeWindows::PaletteDropped() {
  // Releases the palette after a drop, so each further component needs its button pressed again.
  for (const auto& [button, cls] : paletteButtons_) button->SetDown(false);
}

// ---- Files ----------------------------------------------------------------------------------

void IdeWindows::ShowError(const std::string& message) { MessageDlg(message, mtError, {mbOK}, 0); }

// Returns whether the form was written. The caller may be about to discard the form, so a failure
// is shown here and also reported back.
bool IdeWindows::SaveFormTo(const std::string& fileName) {
  try {
    workspace_.Designer()->SaveForm(fileName, TFormFileFormat::Binary);
  } catch (Exception& e) {
    ShowError(e.GetMessage());
    return false;
  }
  // Set only after a successful write, so a failed Save As leaves the form tied to its earlier
  // file.
  workspace_.formFile = fileName;
  return true;
}

bool IdeWindows::SaveFormAs() {
  TSaveDialog dialog(nullptr);
  dialog.SetTitle("Save " + workspace_.Designer()->GetRoot()->GetName() + " As");
  dialog.SetFilter(kFormFilter);
  dialog.SetDefaultExt("dfm");
  // The dialog asks before an existing file is replaced, and ofNoChangeDir keeps the program's
  // current directory as it was.
  dialog.SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofNoChangeDir});
  // A form that has no file yet is offered under its own name, Form1 as "Form1.dfm".
  dialog.SetFileName(workspace_.formFile.empty() ? workspace_.Designer()->GetRoot()->GetName() + ".dfm"
                                                 : workspace_.formFile);
  dialog.SetInitialDir(LastFolder(kFormsDialog, ""));
  if (!dialog.Execute()) return false;
  // The folder is kept as soon as the dialog is accepted, even if writing the file then fails.
  KeepFolder(kFormsDialog, dialog.GetFileName());
  return SaveFormTo(dialog.GetFileName());
}

// True means that the caller may let the current form go. Without a form, or with an unmodified
// one, nothing is asked.
bool IdeWindows::QuerySaveForm() {
  TFormDesigner* designer = workspace_.CurrentDesigner();
  if (!designer || !designer->IsModified()) return true;
  switch (MessageDlg("Save changes to " + designer->GetRoot()->GetName() + "?", mtConfirmation, mbYesNoCancel, 0)) {
    // Yes counts only when the form was really saved: cancelling the Save As dialog or a failed
    // write gives false and stops the command, so the changes are not lost.
    case mrYes: return workspace_.formFile.empty() ? SaveFormAs() : SaveFormTo(workspace_.formFile);
    case mrNo: return true;
    // Cancel, or closing the box, keeps the form open.
    default: return false;
  }
}

void IdeWindows::FileNewForm(TIdeMenuItem*) {
  if (!QuerySaveForm()) return;
  // Closing the old form first makes the next Designer call provide a fresh one. Refresh then
  // points the surface and the inspector at it.
  workspace_.CloseForm();
  workspace_.Designer();
  Refresh();
  surface_->Show();
}

void IdeWindows::FileOpen(TIdeMenuItem*) {
  if (!QuerySaveForm()) return;
  TOpenDialog dialog(nullptr);
  dialog.SetTitle("Open Form");
  dialog.SetFilter(kFormFilter);
  dialog.SetOptions(TOpenOptions{ofHideReadOnly, ofFileMustExist, ofNoChangeDir});
  dialog.SetInitialDir(LastFolder(kFormsDialog, ""));
  if (!dialog.Execute()) return;
  KeepFolder(kFormsDialog, dialog.GetFileName());
  // The file is read into a separate designer before the current form is closed, so a file that
  // cannot be read leaves the current form open.
  std::unique_ptr<TFormDesigner> opened;
  try {
    opened = TFormDesigner::OpenForm(dialog.GetFileName());
  } catch (Exception& e) {
    ShowError(e.GetMessage());
    return;
  }
  workspace_.CloseForm();
  // The workspace takes ownership of the opened designer and its file name, so a later Save writes
  // to the same file.
  workspace_.SetDesigner(std::move(opened), dialog.GetFileName());
  Refresh();
  surface_->Show();
}

void IdeWindows::FileSave(TIdeMenuItem*) {
  if (workspace_.formFile.empty()) SaveFormAs();
  else SaveFormTo(workspace_.formFile);
}

void IdeWindows::FileSaveAs(TIdeMenuItem*) { SaveFormAs(); }

// Close raises OnCloseQuery, so the question about unsaved changes is asked in MainCloseQuery and
// need not be asked here.
void IdeWindows::FileExit(TIdeMenuItem*) { main_->Close(); }

void IdeWindows::MainCloseQuery(TObject*, bool& canClose) { canClose = QuerySaveForm(); }

// ---- Packages -------------------------------------------------------------------------------

void IdeWindows::ComponentInstallPackage(TIdeMenuItem*) {
  TOpenDialog dialog(nullptr);
  dialog.SetTitle("Install Package");
  dialog.SetFilter("Packages (lib*.so)|lib*.so|All files (*.*)|*");
  dialog.SetInitialDir(LastFolder(kPackagesDialog, ProgramFolder()));
  dialog.SetOptions(TOpenOptions{ofHideReadOnly, ofFileMustExist, ofNoChangeDir});
  if (!dialog.Execute()) return;
  KeepFolder(kPackagesDialog, dialog.GetFileName());
  TInstalledPackage installed;
  try {
    installed = workspace_.packages.InstallPackage(dialog.GetFileName());
  } catch (Exception& e) {
    // The windows are refreshed after a failed install too, in case the attempt changed what is
    // registered. When nothing did, RebuildPalette returns early.
    Refresh();
    ShowError(e.GetMessage());
    return;
  }
  Refresh();
  // A failure to keep the setting does not undo the installation: the package stays loaded for
  // this session, and the reason is added below the success message.
  std::string kept;
  try {
    // Loaded again at the next start.
    workspace_.settings.AddKnownPackage(installed.FileName, installed.Description);
  } catch (Exception& e) {
    kept = "\n\n" + e.GetMessage();
  }
  MessageDlg(InstalledMessage(installed) + kept, mtInformation, {mbOK}, 0);
}

// "Installed package P (description), with Q.", then the components it added, by page.
std::string IdeWindows::InstalledMessage(const TInstalledPackage& installed) {
  std::string text = "Installed package " + installed.Name;
  if (!installed.Description.empty()) text += " (" + installed.Description + ")";
  if (!installed.AlsoLoaded.empty()) {
    text += ", with ";
    for (std::size_t i = 0; i < installed.AlsoLoaded.size(); ++i) text += (i ? ", " : "") + installed.AlsoLoaded[i];
  }
  text += ".\n\nComponents added:";
  // Starts a new line whenever the page differs from the previous entry's, so entries of one page
  // must follow each other. "Samples: TGauge", "Samples: TDial", "Data: TGrid" give the lines
  // "Samples: TGauge, TDial" and "Data: TGrid".
  std::string page;
  for (const std::string& entry : installed.Components) {
    // Each entry must have the form "page: class"; the two skipped characters are the colon and
    // the space.
    const std::size_t colon = entry.find(": ");
    const std::string entryPage = entry.substr(0, colon), cls = entry.substr(colon + 2);
    if (entryPage != page) {
      page = entryPage;
      text += "\n" + page + ": " + cls;
    } else {
      text += ", " + cls;
    }
  }
  return text;
}

// ---- Kept folders and places ----------------------------------------------------------------

std::string IdeWindows::LastFolder(const char* dialog, const std::string& otherwise) {
  // The settings return "" for a folder that was never kept or no longer exists, and both cases
  // lead to the alternative given by the caller.
  try {
    const std::string folder = workspace_.settings.LastFolder(dialog);
    if (!folder.empty()) return folder;
  } catch (Exception&) {
    // Settings that cannot be read: the dialog starts where it would without them.
  }
  return otherwise;
}

void IdeWindows::KeepFolder(const char* dialog, const std::string& fileName) {
  try {
    // Only the folder part of the chosen file is stored. An error is shown and then dropped, so
    // the open, save or install that called this goes on.
    workspace_.settings.SetLastFolder(dialog, std::filesystem::path(fileName).parent_path().string());
  } catch (Exception& e) {
    ShowError(e.GetMessage());
  }
}

// The names are the registry subkeys the places are kept under, so changing one loses the place
// stored for it. The editor is listed only while its window exists.
std::vector<std::pair<std::string, TForm*>> IdeWindows::PlacedWindows() const {
  std::vector<std::pair<std::string, TForm*>> windows{
      {"Main", main_}, {"Inspector", inspector_->Form()}, {"Designer", surface_->Frame()}};
  if (auto* editor = dynamic_cast<TForm*>(workspace_.host.EditWindow())) windows.emplace_back("Editor", editor);
  return windows;
}

void IdeWindows::RestorePlace(const std::string& name, TForm* form) {
  try {
    // When no usable place is kept, the window is not touched and stays where it was created.
    if (auto place = workspace_.settings.WindowPlace(name, Screen->GetWidth(), Screen->GetHeight()))
      form->SetBounds(place->left, place->top, place->right - place->left, place->bottom - place->top);
  } catch (Exception&) {
    // Settings that cannot be read: the window keeps its default place.
  }
}

void IdeWindows::RestorePlaces() {
  for (const auto& [name, form] : PlacedWindows()) RestorePlace(name, form);
  // The editor window may be made later than this call, so its place is restored when the host
  // reports it. The destructor clears this callback.
  workspace_.host.OnEditWindowMade = [this](TCustomForm* editor) {
    if (auto* form = dynamic_cast<TForm*>(editor)) RestorePlace("Editor", form);
  };
}

void IdeWindows::KeepPlaces() {
  for (const auto& [name, form] : PlacedWindows()) {
    if (form->GetWindowState() != wsNormal) continue;  // a minimised or maximised window keeps its last normal place
    try {
      // Each window has its own try block, so a place that cannot be written does not keep the
      // others from being stored.
      workspace_.settings.SetWindowPlace(name, form->GetBoundsRect());
    } catch (Exception&) {
      // Nothing to do about it while the IDE ends; the next start uses the places kept before.
    }
  }
}

void IdeWindows::ComponentPackages(TIdeMenuItem*) {
  // The callback refreshes the palette behind the dialog after each removal, while the dialog is
  // still open.
  TPackagesDialog dialog(workspace_, [this] { Refresh(); });
  dialog.Execute();
  Refresh();
}

// ---- View and Help --------------------------------------------------------------------------

void IdeWindows::ViewObjectInspector(TIdeMenuItem*) { inspector_->Show(); }

// Shows or hides only the tabs and buttons; a pressed class stays pressed while they are hidden.
void IdeWindows::ViewComponentPalette(TIdeMenuItem*) { palette_->SetVisible(!palette_->GetVisible()); }

// The host has no help file of its own: it says so rather than doing nothing.
void IdeWindows::HelpContents(TIdeMenuItem*) {
  MessageDlg("No help is available for idehost.", mtInformation, {mbOK}, 0);
}

void IdeWindows::HelpAbout(TIdeMenuItem*) {
  MessageDlg("idehost\n\nThe design host and the expert host of the component collection: packages, "
             "their component and property editors, and add-ins.",
             mtInformation, {mbOK}, 0);
}

}  // namespace idehost

// ---- Edit -----------------------------------------------------------------------------------

namespace idehost {

void IdeWindows::AddEditCommands() {
  TIdeHost& host = workspace_.host;
  host.SetMenuItemClick("EditUndoItem", TIdeMenuClick(this, &IdeWindows::EditUndo));
  host.AddMenuItem("EditMenu", 1, "EditRedoItem", "&Redo", TIdeMenuClick(this, &IdeWindows::EditRedo));
  host.SetMenuItemClick("EditCutItem", TIdeMenuClick(this, &IdeWindows::EditCut));
  host.SetMenuItemClick("EditCopyItem", TIdeMenuClick(this, &IdeWindows::EditCopy));
  host.SetMenuItemClick("EditPasteItem", TIdeMenuClick(this, &IdeWindows::EditPaste));
  host.AddMenuItem("EditMenu", -1, "EditDeleteItem", "&Delete", TIdeMenuClick(this, &IdeWindows::EditDelete));
  host.AddMenuItem("EditMenu", -1, "EditSelectAllItem", "Se&lect All", TIdeMenuClick(this, &IdeWindows::EditSelectAll));
  // The keys a RAD developer knows; plain Delete stays the designer's own key (in a text box
  // it deletes text).
  const std::pair<const char*, TShortCut> keys[] = {
      {"EditUndoItem", ShortCut('Z', TShiftState{ssCtrl})},  {"EditRedoItem", ShortCut('Z', TShiftState{ssCtrl, ssShift})},
      {"EditCutItem", ShortCut('X', TShiftState{ssCtrl})},   {"EditCopyItem", ShortCut('C', TShiftState{ssCtrl})},
      {"EditPasteItem", ShortCut('V', TShiftState{ssCtrl})}, {"EditDeleteItem", ShortCut(VK_DELETE, TShiftState{ssCtrl})},
      {"EditSelectAllItem", ShortCut('A', TShiftState{ssCtrl})}};
  // The services, the menu bar and each menu item found come with a reference that has to be given
  // back with DropRef, the items first and the services last. A name that is not found is skipped
  // and gets no key.
  TIdeServices* services = host.NewServices();
  if (TIdeMainMenu* bar = services->IdeMenuBar()) {
    for (const auto& [name, key] : keys)
      if (TIdeMenuItem* item = bar->MenuItemNamed(name)) {
        item->ItemSetKey(key);
        item->DropRef();
      }
    bar->DropRef();
  }
  services->DropRef();
  // Called after the keys are set, to bring the bound menu bar up to date with the host's items.
  host.SyncMainMenu();
}

// Decides who gets an Edit command. True means that a text box has the keyboard and the command is
// finished, so the caller must not also apply it to the form.
bool IdeWindows::SentToTextBox(UINT message, WPARAM wParam, LPARAM lParam) {
  // Tested first because the designed form can hold edit controls of its own; with the keyboard
  // there, the command concerns the components and not their text.
  if (surface_->HasFocus()) return false;
  HWND focus = GetFocus();
  TWinControl* control = focus ? FindControl(focus) : nullptr;
  if (!dynamic_cast<TCustomEdit*>(control) && !dynamic_cast<TCustomComboBox*>(control)) return false;
  // Message 0 sends nothing, yet the result is still true.
  if (message) SendMessage(focus, message, wParam, lParam);
  return true;
}

void IdeWindows::EditUndo(TIdeMenuItem*) {
  if (!SentToTextBox(WM_UNDO)) surface_->Undo();
}

void IdeWindows::EditRedo(TIdeMenuItem*) {
  // No message is sent for Redo in a text box, so there it does nothing instead of redoing a
  // change on the form.
  if (!SentToTextBox(0)) surface_->Redo();
}

void IdeWindows::EditCut(TIdeMenuItem*) {
  if (!SentToTextBox(WM_CUT)) surface_->CutSelection();
}

void IdeWindows::EditCopy(TIdeMenuItem*) {
  if (!SentToTextBox(WM_COPY)) surface_->CopySelection();
}

void IdeWindows::EditPaste(TIdeMenuItem*) {
  if (!SentToTextBox(WM_PASTE)) surface_->Paste();
}

void IdeWindows::EditDelete(TIdeMenuItem*) {
  // WM_CLEAR removes only the selected text, and the selected components stay.
  if (!SentToTextBox(WM_CLEAR)) surface_->DeleteSelection();
}

void IdeWindows::EditSelectAll(TIdeMenuItem*) {
  // EM_SETSEL from 0 to -1 selects the whole text.
  if (!SentToTextBox(EM_SETSEL, 0, LPARAM(-1))) surface_->SelectAll();
}

}  // namespace idehost
