// The Pelmarker main window and its export options dialog. The frame (status bar, tree panel,
// splitter, caption panel and notebook) comes from the form resource; the notebook's pages,
// the menus and the image lists are made here.
#include <pelmarker/PelmarkerForm.h>

#include <hexdump/HexDump.h>
#include <hexdump/SplitControl.h>

#include <classes/Published.h>
#include <gdi/Graphics.h>
#include <gdi/ImageList.h>
#include <gifwriter/GifMaker.h>
#include <resimage/ExeImage.h>
#include <rtl/Files.h>
#include <rtl/IniFiles.h>
#include <rtl/Paths.h>
#include <rtl/ProgramData.h>
#include <rtl/Resources.h>
#include <vcl/ComCtrls.h>
#include <vcl/Dialogs.h>
#include <vcl/Menus.h>
#include <vcl/Notebook.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

// Shows the resources of an executable image as a tree with list, picture, text and hex pages, and
// exports them. The form constructor completes the window; OpenFile then swaps in a new image, and
// BuildTree hangs pointers to its resource items on the tree nodes. Selecting a node runs
// TreeViewChange, which picks the notebook page to fill. The tree, list and hex views keep
// pointers into image_, so EmptyViews must run before that image is replaced or destroyed. Export
// choices pass between the dialog and the ini file as a TExportOptions, and FormShow loads them
// once.
TPelmarkerForm* PelmarkerForm = nullptr;
TExportOptionsDlg* ExportOptionsDlg = nullptr;

namespace {

template <class T>
T* Find(TComponent* form, const char* name) {
  // Gives null when the name is missing or belongs to another class. The constructors use the
  // results at once, so the form resources must hold these names with these types.
  return dynamic_cast<T*>(form->FindComponent(name));
}

std::string Hex(const char* format, unsigned value) {
  // The format must take exactly one unsigned value. The longest text made here, " Offset: " with
  // eight digits, needs 17 characters and the terminator.
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The cast is unchecked: AddItems stores a TResourceItem in each node, and nothing else may be
// stored there.
TResourceItem* ItemOf(TTreeNode* node) { return node ? static_cast<TResourceItem*>(node->GetData()) : nullptr; }

// Image index of a data item in the lists: cursor images 4, bitmaps 5, icon images 3, else 2.
int ImageIndexOf(TResourceItem* item) {
  // Lists are sorted out first, so the resource type is consulted for data items alone.
  if (item->IsList()) return 0;
  switch (item->GetResType()) {
    case rtCursorEntry: return 4;
    case rtBitmap: return 5;
    case rtIconEntry: return 3;
    default: return 2;
  }
}

}  // namespace

// ---- Export options dialog ------------------------------------------------------------------
TExportOptionsDlg::TExportOptionsDlg(TComponent* owner) : TForm(owner) {
  InitForm();
  BitmapsGroup = Find<TRadioGroup>(this, "BitmapsGroup");
  IconsGroup = Find<TRadioGroup>(this, "IconsGroup");
  // The group's items are not a property of its form resource.
  BitmapsGroup->GetItems()->Add("Windows Bitmaps (.bmp)");
  BitmapsGroup->GetItems()->Add("\"Internet\" GIF format (.gif)");
  IconsGroup->GetItems()->Add("Windows Icons (.ico)");
  IconsGroup->GetItems()->Add("Windows Bitmaps (.bmp)");
  IconsGroup->GetItems()->Add("\"Internet\" GIF format (.gif)");
  // Selects the default choices, so both groups have a selection even before the ini file is read.
  SetOptions(TExportOptions{});
}

TExportOptions TExportOptionsDlg::Options() const {
  TExportOptions o;
  // Turns button positions into option values counted from 1: the third icon button has index 2
  // and gives Ico 3. Any bitmap index other than 0, even none selected, counts as GIF.
  o.Bmp = BitmapsGroup->GetItemIndex() == 0 ? 1 : 2;
  o.Ico = IconsGroup->GetItemIndex() == 0 ? 1 : IconsGroup->GetItemIndex() == 1 ? 2 : 3;
  return o;
}

void TExportOptionsDlg::SetOptions(const TExportOptions& o) {
  // The inverse of Options. A value outside the known ones falls to the last button, so an index
  // is set whatever comes in.
  BitmapsGroup->SetItemIndex(o.Bmp == 1 ? 0 : 1);
  IconsGroup->SetItemIndex(o.Ico == 1 ? 0 : o.Ico == 2 ? 1 : 2);
}

IMPLEMENT_CLASS(TExportOptionsDlg) {}

// ---- Main window ----------------------------------------------------------------------------
std::string& TPelmarkerForm::ProgramFolder() {
  // Worked out on the first call and kept. Callers get a reference to the one string, so a change
  // made through it lasts for the rest of the run.
  static std::string folder = ExtractFilePath(GetProgramFileName());
  return folder;
}

TPelmarkerForm::TPelmarkerForm(TComponent* owner) : TForm(owner) {
  InitForm();
  StatusBar = Find<TStatusBar>(this, "StatusBar");
  TreePanel = Find<TPanel>(this, "TreePanel");
  SplitterPanel = Find<TPanel>(this, "SplitterPanel");
  CaptionPanel = Find<TPanel>(this, "CaptionPanel");
  TreeView = Find<TTreeView>(this, "TreeView");
  Notebook = Find<TNotebook>(this, "Notebook");
  Notebook->OnEnter = {this, &TPelmarkerForm::NotebookEnter};
  // TreeViewChange addresses these panels by position: 0 for the object count, 1 for offset and
  // size.
  StatusBar->GetPanels()->Add()->SetWidth(150);
  StatusBar->GetPanels()->Add()->SetWidth(500);

  // Image lists from the bitmap resources, olive transparent.
  SmallImages = new TImageList(this, 16, 16);
  LargeImages = new TImageList(this, 32, 32);
  // Tree and list view take their indexes from ImageIndexOf, so both strips must hold their images
  // in the same order, 0 to 5.
  for (auto [list, name] : {std::pair{SmallImages, "SmallImages"}, std::pair{LargeImages, "LargeImages"}}) {
    TBitmap strip;
    strip.LoadFromResourceName(HInstance, name);
    list->AddMasked(&strip, TColor(RGB(128, 128, 0)));
  }
  TreeView->SetImages(SmallImages);

  // Page 0: the list view and the three hidden export images; 1 picture; 2 text; 3 hex.
  ListView = new TListView(this);
  ListView->SetParent(Notebook->GetPage(0));
  ListView->SetAlign(alClient);
  ListView->SetViewStyle(vsReport);
  ListView->SetReadOnly(true);
  ListView->SetSmallImages(SmallImages);
  ListView->SetLargeImages(LargeImages);
  // The first column shows an item's caption and the others its subitems in turn, so
  // TreeViewChange must add the offset before the size.
  for (auto [caption, width] : {std::pair{"Name", 150}, std::pair{"Offset", 80}, std::pair{"Size", 80}}) {
    TListColumn* c = ListView->GetColumns()->Add();
    c->SetCaption(caption);
    c->SetWidth(width);
  }
  ListView->OnEnter = {this, &TPelmarkerForm::ListViewEnter};
  IconTarget = new TImage(this);
  IconTarget->SetParent(Notebook->GetPage(0));
  IconTarget->SetBounds(0, 0, 32, 32);
  IconTarget->SetVisible(false);
  // Unlike the components made with this form as owner, the bitmap has no owner and is deleted in
  // the destructor.
  WorkBitmap = new TBitmap;
  PictureView = new TImage(this);
  PictureView->SetParent(Notebook->GetPage(1));
  PictureView->SetAlign(alClient);
  PictureView->SetCenter(true);
  TextView = new TMemo(this);
  TextView->SetParent(Notebook->GetPage(2));
  TextView->SetAlign(alClient);
  TextView->SetReadOnly(true);
  TextView->SetScrollBars(ssBoth);
  TextView->SetWordWrap(false);
  HexView = new THexDump(this);
  HexView->SetParent(Notebook->GetPage(3));
  HexView->SetAlign(alClient);
  HexView->GetFont()->SetName("FixedSys");
  HexView->SetShowCharacters(true);

  OpenDialog = new TOpenDialog(this);
  OpenDialog->SetFilter("Executable File Images (*.EXE;*.DLL)|*.EXE;*.DLL|All Files (*.*)|*.*");
  SaveDialog = new TSaveDialog(this);
  // SaveResourceClick selects these filters by number, counted from 1: other, bitmap, icon,
  // cursor. Reordering them means changing its switch as well.
  SaveDialog->SetFilter("Other Resource (*.*)|*.*|Bitmaps (*.BMP)|*.BMP|Icons (*.ICO)|*.ICO|Cursor (*.CUR)|*.CUR");
  GifWriter = new TBmpToGif(this);
  Splitter = std::make_unique<TSplitControl>(this);
  // The splitter's own messages: a capture taken away ends the drag.
  splitterOldProc_ = SplitterPanel->WindowProc;
  // The old handler is saved before it is replaced, because SplitterWindowProc passes messages on
  // to it and the destructor puts it back.
  SplitterPanel->WindowProc = {this, &TPelmarkerForm::SplitterWindowProc};
  SplitterPanel->OnMouseDown = {this, &TPelmarkerForm::SplitterMouseDown};
  SplitterPanel->OnMouseMove = {this, &TPelmarkerForm::SplitterMouseMove};
  SplitterPanel->OnMouseUp = {this, &TPelmarkerForm::SplitterMouseUp};

  // Menus.
  MainMenu = new TMainMenu(this);
  // A null parent puts the item on the menu bar itself; a null click gives an item without a
  // handler, as for a plain submenu title.
  auto item = [this](TMenuItem* parent, const std::string& caption, void (TPelmarkerForm::*click)(TObject*)) {
    TMenuItem* i = NewItem(caption, 0, false, true, click ? TNotifyEvent(this, click) : TNotifyEvent());
    (parent ? parent : MainMenu->GetItems())->Add(i);
    return i;
  };
  TMenuItem* file = item(nullptr, "&File", nullptr);
  item(file, "&Open...", &TPelmarkerForm::FileOpenClick);
  item(file, "Dump &All Resources", &TPelmarkerForm::DumpAllClick);
  item(file, "&Save Resource...", &TPelmarkerForm::SaveResourceClick);
  item(file, "E&xit", &TPelmarkerForm::ExitClick);
  TMenuItem* view = item(nullptr, "&View", &TPelmarkerForm::ViewMenuClick);
  StatusBarItem = item(view, "Status &Bar", &TPelmarkerForm::StatusBarClick);
  const char* styles[] = {"Lar&ge Icons", "S&mall Icons", "&List", "&Details"};
  for (int i = 0; i < 4; ++i) {
    StyleItems[i] = item(view, styles[i], &TPelmarkerForm::StyleClick);
    StyleItems[i]->SetRadioItem(true);
    // The tag is the style's number, which StyleClick casts to TViewStyle, so the captions must
    // stay in the order of that enumeration: "Details" has tag 3, vsReport.
    StyleItems[i]->SetTag(i);
  }
  item(view, "\"Dump all\" &Options", &TPelmarkerForm::OptionsClick);
  TMenuItem* help = item(nullptr, "&Help", nullptr);
  item(help, "&About", &TPelmarkerForm::AboutClick);
  // A menu bar takes its height from the client area. The size is read before the menu is attached
  // and set again afterwards, so the controls keep the room they were laid out for.
  int width = GetClientWidth(), height = GetClientHeight();
  HandleNeeded();
  SetMenu(MainMenu);
  SetClientWidth(width);
  SetClientHeight(height);
  Notebook->SetPageIndex(0);

  // A first argument naming an existing file opens it at once; one that is no image is shown
  // as File > Open shows it, and the window stays for another choice.
  if (ParamCount() >= 1 && FileExists(ParamStr(1))) {
    Show();
    try {
      OpenFile(ParamStr(1));
    } catch (...) {
      // Reported here because an exception leaving the constructor would mean no window at all.
      Application->HandleException(this);
    }
  }
}

TPelmarkerForm::~TPelmarkerForm() {
  // Must happen in the destructor body: image_ is a member and is destroyed only after the body
  // ends.
  EmptyViews();
  SplitterPanel->WindowProc = splitterOldProc_;
  delete WorkBitmap;
}

void TPelmarkerForm::RegisterFormClasses() {
  // Must run before either form is constructed, since their resources name these classes. A new
  // control class used in a form resource needs an entry here.
  RegisterClasses({TPelmarkerForm::StaticClass(), TExportOptionsDlg::StaticClass(), TStatusBar::StaticClass(),
                   TPanel::StaticClass(), TTreeView::StaticClass(), TNotebook::StaticClass(),
                   TRadioGroup::StaticClass(), TButton::StaticClass()});
}

TExportOptions TPelmarkerForm::ReadOptions() {
  TIniFile ini("pelmarker.ini");
  TExportOptions o;
  // Whatever the ini file holds is brought into range: a missing entry gives 1, BMP=5 gives 2 and
  // ICO=7 gives 3.
  o.Bmp = ini.ReadInteger("Options", "BMP", 1) == 1 ? 1 : 2;
  int ico = ini.ReadInteger("Options", "ICO", 1);
  o.Ico = ico == 1 ? 1 : ico == 2 ? 2 : 3;
  return o;
}

void TPelmarkerForm::WriteOptions(const TExportOptions& o) {
  TIniFile ini("pelmarker.ini");
  ini.WriteInteger("Options", "BMP", o.Bmp);
  ini.WriteInteger("Options", "ICO", o.Ico);
}

void TPelmarkerForm::FormShow(TObject*) {
  // Shown from the constructor (a file on the command line) the dialog is not made yet: the
  // options are read at the next showing or before they are used.
  if (shown_ || !ExportOptionsDlg) return;
  // Set only once the dialog exists, so a call that comes too early does not use up the single
  // load. Later calls leave the dialog's current choices alone.
  shown_ = true;
  ExportOptionsDlg->SetOptions(ReadOptions());
}

void TPelmarkerForm::EmptyViews() {
  // The views point into the image's mapping: let go of them before it goes.
  HexView->SetDataAddress(nullptr);
  HexView->SetDataSize(0);
  ListView->GetItems()->Clear();
  // The selection goes before the nodes do; TreeViewChange returns at once when it is given no
  // node.
  TreeView->SetSelected(nullptr);
  TreeView->GetItems()->Clear();
  PictureView->GetPicture()->SetGraphic(nullptr);
  TextView->GetLines()->Clear();
}

void TPelmarkerForm::OpenFile(const std::string& fileName) {
  // A file that fails to open raises here, and the old image stays as it was.
  auto image = std::make_unique<TExeImage>(nullptr, fileName);
  // Asking for the resources now lets an error in them surface while the old image and its views
  // are still untouched.
  image->GetResources();
  EmptyViews();
  // This destroys the previous image, so it must follow EmptyViews and come before BuildTree,
  // which reads image_.
  image_ = std::move(image);
  // Exports go beside the program, or where its folder is read-only under the settings root.
  exportFolder_ = ExportFolderName(ProgramDataFolder(ProgramFolder(), "Pelmarker"), ExtractFileName(fileName));
  BuildTree();
}

void TPelmarkerForm::FileOpenClick(TObject*) {
  if (OpenDialog->Execute()) OpenFile(OpenDialog->GetFileName());
}

void TPelmarkerForm::AddItems(TTreeNode* parent, TResourceList* list) {
  // Walks depth first: each node is added before its children, and they before its next sibling.
  // DumpAllClick finds nodes by their number in this order.
  for (Integer i = 0; i < list->GetCount(); ++i) {
    TResourceItem* item = list->GetItem(i);
    TTreeNode* node = TreeView->GetItems()->AddChildObject(parent, item->NameText(), item);
    node->SetImageIndex(ImageIndexOf(item));
    // A list shows image 1 while selected and 0 otherwise; a data item keeps the same image.
    node->SetSelectedIndex(item->IsList() ? 1 : ImageIndexOf(item));
    if (item->IsList()) AddItems(node, item->ItemList());
  }
}

void TPelmarkerForm::BuildTree() {
  ListView->GetItems()->Clear();
  TreeView->SetSelected(nullptr);
  TreeView->GetItems()->BeginUpdate();
  TreeView->GetItems()->Clear();
  AddItems(nullptr, image_->GetResources());
  TreeView->GetItems()->EndUpdate();
  std::string name = image_->GetFileName();
  // The character goes through unsigned char because tolower is undefined for negative values
  // other than EOF.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  SetCaption(Application->GetTitle() + " - " + name);
  if (TreeView->CanFocus()) TreeView->SetFocus();
  // Selecting the first node makes TreeViewChange fill the right-hand side. A tree without nodes
  // leaves it empty.
  if (TTreeNode* first = TreeView->GetItems()->GetFirstNode()) TreeView->SetSelected(first);
}

// A list shows its entries on page 0, cursors, bitmaps and icons go to page 1, menus and strings
// to page 2 as text, and the rest to page 3 as bytes.
void TPelmarkerForm::TreeViewChange(TObject*, TTreeNode* node) {
  if (!TreeView->GetVisible() || !node) return;
  TResourceItem* item = ItemOf(node);
  if (!item) return;
  if (item->IsList()) {
    ListView->GetItems()->BeginUpdate();
    ListView->GetItems()->Clear();
    TResourceList* list = item->ItemList();
    for (Integer i = 0; i < list->GetCount(); ++i) {
      TResourceItem* sub = list->GetItem(i);
      TListItem* li = ListView->GetItems()->Add();
      li->SetCaption(sub->NameText());
      // Padded with zeros to a fixed width: offset 0x1a2b0 shows as 001a2b0, and size 0x2e8 as
      // 002e8.
      li->GetSubItems()->Add(Hex("%.7x", sub->GetOffset()));
      li->GetSubItems()->Add(Hex("%.5x", sub->GetSize()));
      li->SetImageIndex(ImageIndexOf(sub));
      // SaveResourceClick reads this pointer back to find the item behind a selected row.
      li->SetData(sub);
    }
    ListView->GetItems()->EndUpdate();
    Notebook->SetPageIndex(0);
    CaptionPanel->SetCaption(" " + node->GetText());
    std::string objects = " ";
    objects += std::to_string(ListView->GetItems()->GetCount());
    objects += " object(s)";
    StatusBar->GetPanels()->GetItem(0)->SetText(objects);
    StatusBar->GetPanels()->GetItem(1)->SetText(Hex(" Offset: %x", item->GetOffset()));
    return;
  }
  int type = item->GetResType();
  // The range test relies on the three picture types being neighbours, as in Win32, where cursor
  // is 1, bitmap 2 and icon 3.
  if (type >= rtCursorEntry && type <= rtIconEntry) {
    item->AssignTo(PictureView->GetPicture());
    Notebook->SetPageIndex(1);
  } else if (type == rtMenu || type == rtString) {
    item->AssignToStrings(TextView->GetLines());
    TextView->SetSelStart(0);
    Notebook->SetPageIndex(2);
  } else {
    std::uint32_t size = 0;
    // GetData fills in size, so it must run before the size is handed to the view.
    const Byte* data = item->GetData(&size);
    HexView->SetDataAddress(data);
    HexView->SetDataSize(size);
    Notebook->SetPageIndex(3);
  }
  std::string caption = " ";
  caption += item->GetResTypeName();
  caption += ": ";
  caption += item->NameText();
  CaptionPanel->SetCaption(caption);
  StatusBar->GetPanels()->GetItem(0)->SetText("");
  StatusBar->GetPanels()->GetItem(1)->SetText(Hex(" Offset: %x", item->GetOffset()) +
                                              Hex("  Size: %x", item->GetSize()));
}

void TPelmarkerForm::SaveResourceClick(TObject*) {
  TResourceItem* item = nullptr;
  // A data item selected in the tree wins. With a list or nothing selected there, the list view's
  // selected row is used, unless that is itself a list.
  if (TResourceItem* t = ItemOf(TreeView->GetSelected()); t && !t->IsList()) item = t;
  else if (TListItem* li = ListView->GetSelected()) {
    auto* l = static_cast<TResourceItem*>(li->GetData());
    if (l && !l->IsList()) item = l;
  }
  if (!item) throw Exception("No resource selected");
  switch (item->GetResType()) {
    case rtCursorEntry: SaveDialog->SetFilterIndex(4); break;
    case rtBitmap: SaveDialog->SetFilterIndex(2); break;
    case rtIconEntry: SaveDialog->SetFilterIndex(3); break;
    default: SaveDialog->SetFilterIndex(1); break;
  }
  if (SaveDialog->Execute()) item->SaveToFile(SaveDialog->GetFileName());
}

void TPelmarkerForm::DumpAllClick(TObject*) {
  if (!image_) return;
  // Loads the stored options if the window was first shown before the dialog existed; otherwise it
  // does nothing.
  FormShow(this);
  ForceDirectories(exportFolder_);
  // Each node becomes the selected one as the export reaches it, so the views follow it.
  DumpAllResources(image_.get(), exportFolder_, ExportOptionsDlg->Options(), GifWriter, [this](int n) {
    TTreeNodes* nodes = TreeView->GetItems();
    // The number comes from the export, so it is checked against the tree before it is used as an
    // index.
    if (n < nodes->GetCount()) TreeView->SetSelected(nodes->GetItem(n));
  });
  // Reached only when the export raised nothing.
  CaptionPanel->SetCaption("SUCCESS! Resources Exported to " + exportFolder_);
}

void TPelmarkerForm::OptionsClick(TObject*) {
  // The stored options must be in the dialog before it opens, or the write below would replace
  // them with the defaults.
  FormShow(this);
  ExportOptionsDlg->ShowModal();
  // Whichever button closed it, its choices are stored.
  WriteOptions(ExportOptionsDlg->Options());
}

void TPelmarkerForm::AboutClick(TObject*) {
  // The pointer frees the form when the function ends or an exception leaves it, and the form, as
  // owner, frees the label and the button.
  std::unique_ptr<TForm> about(new TForm(Application));
  about->SetCaption("About " + Application->GetTitle());
  about->SetBorderStyle(bsDialog);
  about->SetPosition(poScreenCenter);
  about->SetClientWidth(260);
  about->SetClientHeight(110);
  auto* text = new TLabel(about.get());
  text->SetParent(about.get());
  text->SetBounds(16, 16, 228, 40);
  text->SetCaption(Application->GetTitle() + "\nResources of executable images");
  auto* ok = new TButton(about.get());
  ok->SetName("OK");
  ok->SetParent(about.get());
  ok->SetBounds(92, 70, 76, 26);
  ok->SetCaption("OK");
  ok->SetDefault(true);
  // A button with a modal result ends ShowModal, so no click handler is needed.
  ok->SetModalResult(mrOk);
  about->ShowModal();
}

void TPelmarkerForm::ExitClick(TObject*) { Close(); }

void TPelmarkerForm::ViewMenuClick(TObject*) {
  // The marks are brought up to date from the controls themselves, so the click handlers need not
  // maintain them.
  StatusBarItem->SetChecked(StatusBar->GetVisible());
  for (TMenuItem* i : StyleItems) i->SetChecked(i->GetTag() == int(ListView->GetViewStyle()));
}

void TPelmarkerForm::StatusBarClick(TObject*) { StatusBar->SetVisible(!StatusBar->GetVisible()); }

void TPelmarkerForm::StyleClick(TObject* sender) {
  if (auto* i = dynamic_cast<TMenuItem*>(sender)) ListView->SetViewStyle(TViewStyle(i->GetTag()));
}

void TPelmarkerForm::ListViewEnter(TObject*) {
  // A selection that already exists is left as it is.
  if (ListView->GetItems()->GetCount() > 1 && !ListView->GetSelected()) {
    ListView->SetSelected(ListView->GetItems()->GetItem(0));
    ListView->SetItemFocused(ListView->GetItems()->GetItem(0));
  }
}

void TPelmarkerForm::NotebookEnter(TObject*) {
  // Passes the focus to the first control of the visible page. Where that control cannot take it,
  // the focus stays where it is.
  TPage* page = Notebook->GetPage(Notebook->GetPageIndex());
  if (page && page->GetControlCount() > 0)
    if (auto* w = dynamic_cast<TWinControl*>(page->GetControls(0)); w && w->CanFocus()) w->SetFocus();
}

void TPelmarkerForm::SplitterMouseDown(TObject*, TMouseButton button, TShiftState, int, int) {
  // Only the left button starts a drag. The move and release handlers ask Sizing() first, so they
  // do nothing outside one.
  if (button == mbLeft) Splitter->BeginSizing(SplitterPanel, TreePanel);
}
void TPelmarkerForm::SplitterMouseMove(TObject*, TShiftState, int x, int y) {
  if (Splitter->Sizing()) Splitter->ChangeSizing(x, y);
}
void TPelmarkerForm::SplitterMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  if (Splitter->Sizing()) Splitter->EndSizing();
}

void TPelmarkerForm::SplitterWindowProc(TMessage& message) {
  // Outside a drag these two messages have no effect here.
  if ((message.Msg == WM_CAPTURECHANGED || message.Msg == WM_CANCELMODE) && Splitter && Splitter->Sizing())
    Splitter->CaptureLost();
  // The panel's own handler still gets the messages, including the two acted on above.
  splitterOldProc_(message);
}

IMPLEMENT_CLASS(TPelmarkerForm) {
  // The form resource refers to handlers by these names, so renaming one here without the resource
  // breaks the link. The constructor assigns neither TreeViewChange nor FormShow itself.
  PublishedMethod("TreeViewChange", &TPelmarkerForm::TreeViewChange);
  PublishedMethod("NotebookEnter", &TPelmarkerForm::NotebookEnter);
  PublishedMethod("FormShow", &TPelmarkerForm::FormShow);
}
