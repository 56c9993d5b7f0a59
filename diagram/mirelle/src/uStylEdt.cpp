// Mirelle's main form: commands, the tree, the editing pages and the previews.
#include <mirelle/uDialogs.h>
#include <mirelle/uGenerat.h>
#include <mirelle/uStylEdt.h>

#include <classes/Published.h>
#include <diagram/Project.h>
#include <diagram/QZDiagramBox.h>
#include <diagram/QZObjects.h>
#include <diagram/QZStyles.h>
#include <diagram/explbtn.h>
#include <gdi/Canvas.h>
#include <gdi/Graphics.h>
#include <rtl/Files.h>
#include <rtl/Resources.h>
#include <rtl/Paths.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>
#include <vcl/ComCtrls.h>
#include <vcl/ComboBox.h>
#include <vcl/Dialogs.h>
#include <vcl/Menus.h>
#include <vcl/Printers.h>
#include <vcl/StdComCtrls.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <win/Windows.h>

#include <cmath>
#include <cstdio>
#include <memory>

// Edits a style library through a tree whose style nodes point at the styles held by SL. Selecting
// a node shows the matching page, fills its controls from the style and builds a preview in the
// diagram box. Edits stay in the controls and samples until an Apply command writes them to the
// style, rebuilds the preview and sets LibraryChanged; Discard fills the controls again. Commands
// that would drop the library ask through AskSaveLibrary first. The box frees the preview objects
// when it is cleared, so the preview pointers are reset along with it.
bool LibraryChanged = false;
TfrmMain* frmMain = nullptr;

// The form resource finds its handlers by these strings, so a handler that is new or renamed needs
// its entry here to match.
IMPLEMENT_CLASS(TfrmMain) {
  PublishedMethod("NewLibraryClick", &TfrmMain::NewLibraryClick);
  PublishedMethod("OpenLibraryClick", &TfrmMain::OpenLibraryClick);
  PublishedMethod("SaveLibraryClick", &TfrmMain::SaveLibraryClick);
  PublishedMethod("CloseLibraryClick", &TfrmMain::CloseLibraryClick);
  PublishedMethod("NewVertexStyleClick", &TfrmMain::NewVertexStyleClick);
  PublishedMethod("NewEdgeStyleClick", &TfrmMain::NewEdgeStyleClick);
  PublishedMethod("DeleteStyleClick", &TfrmMain::DeleteStyleClick);
  PublishedMethod("SavePreviewClick", &TfrmMain::SavePreviewClick);
  PublishedMethod("HelpClick", &TfrmMain::HelpClick);
  PublishedMethod("CloseClick", &TfrmMain::CloseClick);
  PublishedMethod("ExpandAllClick", &TfrmMain::ExpandAllClick);
  PublishedMethod("CollapseAllClick", &TfrmMain::CollapseAllClick);
  PublishedMethod("LibApplyClick", &TfrmMain::LibApplyClick);
  PublishedMethod("LibDiscardClick", &TfrmMain::LibDiscardClick);
  PublishedMethod("VSApplyClick", &TfrmMain::VSApplyClick);
  PublishedMethod("VSDiscardClick", &TfrmMain::VSDiscardClick);
  PublishedMethod("NewItemClick", &TfrmMain::NewItemClick);
  PublishedMethod("RenameItemClick", &TfrmMain::RenameItemClick);
  PublishedMethod("DeleteItemClick", &TfrmMain::DeleteItemClick);
  PublishedMethod("GenerateClick", &TfrmMain::GenerateClick);
  PublishedMethod("ESApplyClick", &TfrmMain::ESApplyClick);
  PublishedMethod("ESDiscardClick", &TfrmMain::ESDiscardClick);
  PublishedMethod("EdgeColorSelectClick", &TfrmMain::EdgeColorSelectClick);
  PublishedMethod("PenSelectClick", &TfrmMain::PenSelectClick);
  PublishedMethod("DrawBrushSelectClick", &TfrmMain::DrawBrushSelectClick);
  PublishedMethod("DataBrushSelectClick", &TfrmMain::DataBrushSelectClick);
  PublishedMethod("FontSelectClick", &TfrmMain::FontSelectClick);
  PublishedMethod("BitmapSelectClick", &TfrmMain::BitmapSelectClick);
  PublishedMethod("DIListChange", &TfrmMain::DIListChange);
  PublishedMethod("DAListChange", &TfrmMain::DAListChange);
  PublishedMethod("BIListChange", &TfrmMain::BIListChange);
  PublishedMethod("PenPaint", &TfrmMain::PenPaint);
  PublishedMethod("TreeChange", &TfrmMain::TreeChange);
  PublishedMethod("FormShow", &TfrmMain::FormShow);
  PublishedMethod("FormResize", &TfrmMain::FormResize);
  PublishedMethod("FormCloseQuery", &TfrmMain::FormCloseQuery);
}

namespace {

// Gives null when the form has no component of that name or it is of another class.
template <class T>
T* Find(TComponent* owner, const std::string& name) {
  return dynamic_cast<T*>(owner->FindComponent(name));
}

int Ask(const std::string& text, UINT flags) {
  return Application->MessageBox(text, Application->GetTitle(), flags);
}

// A text field as an integer: the platform's conversion error for anything else.
int IntOf(TEdit* edit) { return StrToInt(edit->GetText()); }

// Indexed by item page, in the order ActiveItemPage uses; the prefixes are part of the component
// names.
const char* const kPrefixes[3] = {"DI", "DA", "BI"};

}  // namespace

const char* TfrmMain::ItemKind(int page) { return page == 0 ? "DrawItem" : page == 1 ? "DataItem" : "BitmapItem"; }

// SL and SamplePen are made before InitForm loads the form. The component pointers stay null until
// the Find calls after it have run, which is why FormResize tests for null.
TfrmMain::TfrmMain(TComponent* owner) : TForm(owner) {
  SL = new TQZStyleLibrary(this);
  SL->SetName("SL");
  SL->OnGetData = {this, &TfrmMain::GetDataText};
  SamplePen = new TPen;
  InitForm();
  pnlToolbar = Find<TPanel>(this, "pnlToolbar");
  btnNew = Find<TOfficeButton>(this, "btnNew");
  tvLibrary = Find<TTreeView>(this, "tvLibrary");
  pcEdit = Find<TPageControl>(this, "pcEdit");
  tsLibrary = Find<TTabSheet>(this, "tsLibrary");
  tsVertex = Find<TTabSheet>(this, "tsVertex");
  tsEdge = Find<TTabSheet>(this, "tsEdge");
  pcVS = Find<TPageControl>(this, "pcVS");
  tsDrawItems = Find<TTabSheet>(this, "tsDrawItems");
  tsDataItems = Find<TTabSheet>(this, "tsDataItems");
  tsBitmap = Find<TTabSheet>(this, "tsBitmap");
  edLibname = Find<TEdit>(this, "edLibname");
  edVSName = Find<TEdit>(this, "edVSName");
  edVSWidth = Find<TEdit>(this, "edVSWidth");
  edVSHeight = Find<TEdit>(this, "edVSHeight");
  cbVSResize = Find<TComboBox>(this, "cbVSResize");
  static const char* const coords[4] = {"Left", "Top", "Width", "Height"};
  for (int p = 0; p < 3; ++p) {
    std::string x = kPrefixes[p];
    cbItems[p] = Find<TComboBox>(this, "cb" + x + "Items");
    // For page 1 and i = 2 this looks up "edDAWidth". The order left, top, width, height is the
    // one ShowCommon and VSApplyClick count on.
    for (int i = 0; i < 4; ++i) edCoord[p][i] = Find<TEdit>(this, "ed" + x + coords[i]);
    cbMode[p] = Find<TComboBox>(this, "cb" + x + "Mode");
    cbHAdjust[p] = Find<TComboBox>(this, "cb" + x + "HAdjust");
    cbVAdjust[p] = Find<TComboBox>(this, "cb" + x + "VAdjust");
  }
  cbDIShape = Find<TComboBox>(this, "cbDIShape");
  pbDIPen = Find<TPaintBox>(this, "pbDIPen");
  shDIBrush = Find<TShape>(this, "shDIBrush");
  shDABrush = Find<TShape>(this, "shDABrush");
  edDAData = Find<TEdit>(this, "edDAData");
  cbDAAlign = Find<TComboBox>(this, "cbDAAlign");
  pnlDAFont = Find<TPanel>(this, "pnlDAFont");
  imBIPreview = Find<TImage>(this, "imBIPreview");
  chkBILock = Find<TCheckBox>(this, "chkBILock");
  chkBIVisible = Find<TCheckBox>(this, "chkBIVisible");
  edESName = Find<TEdit>(this, "edESName");
  edESWidth = Find<TEdit>(this, "edESWidth");
  shESColor = Find<TShape>(this, "shESColor");
  cbESStyle = Find<TComboBox>(this, "cbESStyle");
  udESWidth = Find<TUpDown>(this, "udESWidth");
  chkESSource = Find<TCheckBox>(this, "chkESSource");
  chkESTarget = Find<TCheckBox>(this, "chkESTarget");
  sbStatus = Find<TStatusBar>(this, "sbStatus");
  pmTree = Find<TPopupMenu>(this, "pmTree");
  OpenDialog = Find<TOpenDialog>(this, "OpenDialog");
  SaveDialog = Find<TSaveDialog>(this, "SaveDialog");
  OpenBitmap = Find<TOpenDialog>(this, "OpenBitmap");
  SaveBitmap = Find<TSaveDialog>(this, "SaveBitmap");
  ColorDialog = Find<TColorDialog>(this, "ColorDialog");
  FontDialog = Find<TFontDialog>(this, "FontDialog");
  Mirelle = Find<TProject>(this, "Mirelle");
  tvLibrary->SetPopupMenu(pmTree);
  // The New Library button's picture (the only one with a picture, shown in colour).
  TBitmap picture;
  picture.LoadFromResourceName(HInstance, "NEWLIBRARY");
  btnNew->SetBitmap(&picture);
  FontDialog->SetOptions(TFontDialogOptions{fdTrueTypeOnly, fdEffects});
  FitToolbarButtons();

  // The diagram box between the toolbar and the lower panel.
  QZB = new TQZDiagramBox(this);
  // The box, the actor and SL have the form as their owner, so the form frees them; only
  // SamplePen, which has no owner, is deleted by hand.
  QZB->SetName("QZB");
  QZB->SetParent(this);
  QZB->SetAlign(alClient);
  QZB->SetColor(clInfoBk);
  QZB->SetBorderStyle(bsSingle);
  QZB->SetHelpContext(1200);
  QZB->SetShowGrid(false);
  QZB->SetScale(100);
  QZB->SetPrintScale(100);
  QZB->SetGridStep(50);
  QZB->ImmediateRedraw = true;
  QZB->SaveOptions = TQZSaveOptions{};
  Actor = new TQZEditActor(this);
  QZB->SetActor(Actor);
}

// The preview objects were made with SL, so the box is emptied while SL still exists; the owned
// components go later, in the base class destructor.
TfrmMain::~TfrmMain() {
  if (QZB) QZB->Clear();
  delete SamplePen;
}

// The preview has no real data object behind it, so a data field shows its own name as its text.
std::string TfrmMain::GetDataText(int, const std::string& fieldName, TObject*) { return fieldName; }

// ---- Messages and the library's changes -----------------------------------------------------
bool TfrmMain::AskSaveLibrary() {
  // True means that the asking command may go on. That covers an unchanged library, a finished
  // save and the answer No, which leaves LibraryChanged as it is.
  if (!LibraryChanged) return true;
  int answer = Ask("The library has changed.\n\rDo you want to save the current changes.", MB_YESNO | MB_ICONQUESTION);
  if (answer != IDYES) return true;
  // A cancelled or failed save cancels the command that asked, which would otherwise go on to
  // discard the library.
  SaveDialog->SetFileName(SL->GetLibFile());
  if (!SaveDialog->Execute()) return false;
  if (!SaveLibraryTo(SaveDialog->GetFileName())) return false;
  SetCaption("Style Library Editor - " + SaveDialog->GetFileName());
  LibraryChanged = false;
  return true;
}

// Reports a failure to the user itself, so callers only need to stop. The caption and
// LibraryChanged are left to the caller, which updates them after a true result.
bool TfrmMain::SaveLibraryTo(const std::string& fileName) {
  // The library saves whole or not at all: a failure leaves the file as it was.
  try {
    SL->SaveToFile(fileName);
  } catch (const Exception& e) {
    Ask(e.GetMessage(), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

// The preview goes first because its objects were made from the styles that ClearStyles then
// removes.
void TfrmMain::FreeStyles() {
  QZB->Clear();
  PreviewVertex1 = PreviewVertex2 = nullptr;
  PreviewEdge = nullptr;
  SL->ClearStyles();
}

// ---- Tree -----------------------------------------------------------------------------------
void TfrmMain::BuildLibraryTree() {
  // Gives SL the name "untitled" as well as making the three fixed nodes, so a caller that has a
  // real library name must set it afterwards.
  SL->LibName = "untitled";
  RootNode = tvLibrary->GetItems()->Add(nullptr, SL->LibName);
  VertexNode = tvLibrary->GetItems()->AddChild(RootNode, "Vertex Styles");
  EdgeNode = tvLibrary->GetItems()->AddChild(RootNode, "Edge Styles");
  SetCaption("Style Library Editor - untitled");
  edLibname->SetText(SL->LibName);
  // Selected last, so that a TreeChange for this node finds RootNode already set and opens the
  // library page.
  tvLibrary->SetSelected(RootNode);
}

// Empties the tree, the controls and the preview but leaves the styles in SL; FreeStyles is the
// step for those. With RootNode null, the commands that add a style or rename the library do
// nothing.
void TfrmMain::ClearLibraryTree() {
  edLibname->SetText("");
  tvLibrary->GetItems()->Clear();
  RootNode = VertexNode = EdgeNode = nullptr;
  SetCaption("Style Library Editor");
  // No style can be selected now, so the first call returns at once, while the second still blanks
  // the item pages before it stops.
  ShowEdgeStyle();
  ShowVertexStyle();
  QZB->Clear();
  PreviewVertex1 = PreviewVertex2 = nullptr;
  PreviewEdge = nullptr;
}

// The parent node tells the kind of style, and the cast relies on it: only vertex styles may be
// added under VertexNode. The root, the two headings and an empty selection give null.
TQZVertexStyle* TfrmMain::SelectedVertexStyle() {
  TTreeNode* n = tvLibrary->GetSelected();
  if (!n || !VertexNode || n->GetParent() != VertexNode) return nullptr;
  return static_cast<TQZVertexStyle*>(n->GetData());
}

// The counterpart for edges, with the same rule: nodes under EdgeNode must carry edge styles.
TQZEdgeStyle* TfrmMain::SelectedEdgeStyle() {
  TTreeNode* n = tvLibrary->GetSelected();
  if (!n || !EdgeNode || n->GetParent() != EdgeNode) return nullptr;
  return static_cast<TQZEdgeStyle*>(n->GetData());
}

// Switches the editor to the new node. The old preview is dropped first, whatever the node is, and
// the page's own Show method then builds the next one.
void TfrmMain::TreeChange(TObject*, TTreeNode* node) {
  // A vertex preview's rectangle is kept (as a copy) before the box frees it.
  if (PreviewVertex1 && !PreviewEdge) {
    lastVertexRect_ = PreviewVertex1->BoundsRect();
    haveLastRect_ = true;
  } else if (PreviewEdge) {
    // The vertices of an edge preview are small fixed squares, so their size must not carry over
    // to the next vertex style.
    haveLastRect_ = false;
  }
  QZB->Clear();
  PreviewVertex1 = PreviewVertex2 = nullptr;
  PreviewEdge = nullptr;
  if (node && node == RootNode) {
    ShowOnlyPage(tsLibrary, true);
    edLibname->SetText(SL->LibName);
  } else if (node && VertexNode && node->GetParent() == VertexNode) {
    ShowOnlyPage(tsVertex, true);
    ShowVertexStyle();
  } else if (node && EdgeNode && node->GetParent() == EdgeNode) {
    ShowOnlyPage(tsEdge, true);
    ShowEdgeStyle();
  } else {
    // Reached for no node and for the two heading nodes, whose parent is the root: the library
    // page shows but can't be edited.
    ShowOnlyPage(tsLibrary, false);
  }
}

// One editor page shows at a time, with its own tab (so the tab's caption names the page).
void TfrmMain::ShowOnlyPage(TTabSheet* page, bool enabled) {
  for (TTabSheet* s : {tsLibrary, tsVertex, tsEdge}) s->SetTabVisible(s == page);
  pcEdit->SetActivePage(page);
  pcEdit->SetEnabled(enabled);
}

// ---- Edge page ------------------------------------------------------------------------------
void TfrmMain::ShowEdgeStyle() {
  // Without a selected edge style the page and the preview stay as they are.
  TQZEdgeStyle* style = SelectedEdgeStyle();
  if (!style) return;
  edESName->SetText(style->Name);
  shESColor->GetBrush()->SetColor(style->PenColor);
  // The list index is the stored pen style value, and ESApplyClick writes it back the same way, so
  // the entries of the list must keep the order of those values.
  cbESStyle->SetItemIndex(style->PenStyle);
  udESWidth->SetPosition(style->PenWidth);
  edESWidth->SetText(IntToStr(style->PenWidth));
  chkESSource->SetChecked(style->SourceArrow);
  chkESTarget->SetChecked(style->TargetArrow);
  QZB->Clear();
  haveLastRect_ = false;
  int W = QZB->GetWidth(), H = QZB->GetHeight();
  // The ends lie at one and two thirds of the width, at half height: a box of 600 by 300 gives
  // (200,150) and (400,150).
  TPoint p1{int(std::lround(W / 3.0)), int(std::lround(H / 2.0))};
  TPoint p2{2 * int(std::lround(W / 3.0)), int(std::lround(H / 2.0))};
  auto vertex = [&](TPoint p) {
    auto* v = new TQZVertex(p, "", SL);
    // Makes a square of 50 by 50 around the point, so x = 200 runs from 175 to 225. The handles
    // are updated after the four sides are set.
    v->Left = p.x - 25;
    v->Top = p.y - 25;
    v->Right = p.x + 25;
    v->Bottom = p.y + 25;
    v->UpdateHandles();
    QZB->AddObject(v, mdReading);
    return v;
  };
  // Both vertices must exist before the edge, which is given pointers to them.
  PreviewVertex1 = vertex(p1);
  PreviewVertex2 = vertex(p2);
  PreviewEdge = new TQZEdge(PreviewVertex1, PreviewVertex2, p1, p2, style->Name, SL);
  QZB->AddObject(PreviewEdge, mdReading);
  QZB->Invalidate();
}

void TfrmMain::ESApplyClick(TObject*) {
  TQZEdgeStyle* style = SelectedEdgeStyle();
  if (!style) return;
  int width = IntOf(edESWidth);  // converted before anything changes
  style->Name = edESName->GetText();
  style->PenColor = shESColor->GetBrush()->GetColor();
  // An empty choice has index -1 and is stored as 0, the first style in the list.
  style->PenStyle = Byte(std::max(0, cbESStyle->GetItemIndex()));
  style->PenWidth = width;
  style->SourceArrow = chkESSource->GetChecked();
  style->TargetArrow = chkESTarget->GetChecked();
  tvLibrary->GetSelected()->SetText(style->Name);
  // The preview edge is made by style name, so a changed name needs a new preview and not just a
  // repaint.
  ShowEdgeStyle();
  QZB->Invalidate();
  LibraryChanged = true;
}

// Nothing reaches the style before Apply, so filling the page from it again is enough to undo the
// edits.
void TfrmMain::ESDiscardClick(TObject*) { ShowEdgeStyle(); }

void TfrmMain::EdgeColorSelectClick(TObject*) { PickColor(shESColor); }

// ---- Vertex page ----------------------------------------------------------------------------
void TfrmMain::ResetItemPages() {
  // Puts the controls of the three item pages into the state for "no item". The coordinates become
  // "0" and not blank, because VSApplyClick converts them to integers even when no item is shown.
  for (int p = 0; p < 3; ++p) {
    cbItems[p]->GetItems()->Clear();
    cbItems[p]->SetText("");
    for (TEdit* e : edCoord[p]) e->SetText("0");
    cbMode[p]->SetItemIndex(-1);
    cbHAdjust[p]->SetItemIndex(-1);
    cbVAdjust[p]->SetItemIndex(-1);
  }
  cbDIShape->SetItemIndex(-1);
  cbDAAlign->SetItemIndex(-1);
  // The pen takes the colour that PenPaint uses for the background, so the sample looks empty.
  SamplePen->SetColor(QZB->GetColor());
  SamplePen->SetStyle(psSolid);
  SamplePen->SetWidth(1);
  pbDIPen->Invalidate();
  shDIBrush->GetBrush()->SetStyle(bsClear);
  shDABrush->GetBrush()->SetStyle(bsClear);
  edDAData->SetText("");
  pnlDAFont->GetFont()->Assign(GetFont());
  chkBILock->SetChecked(true);
  chkBIVisible->SetChecked(true);
  imBIPreview->GetPicture()->Assign(nullptr);
}

// Rebuilds the whole vertex page and its preview from the selected style. Callers that want an
// item selected must select it again afterwards, since the lists are refilled here. When
// TreeChange calls this, the old preview is already gone and its rectangle was saved there.
void TfrmMain::ShowVertexStyle() {
  // 1. The rectangle of the previous vertex preview, as a copy kept before the box is cleared.
  if (PreviewVertex1 && !PreviewEdge) {
    lastVertexRect_ = PreviewVertex1->BoundsRect();
    haveLastRect_ = true;
  }
  // Done before the test for a style, so that losing the selection also blanks the pages.
  ResetItemPages();
  QZB->Clear();
  PreviewVertex1 = PreviewVertex2 = nullptr;
  PreviewEdge = nullptr;
  TQZVertexStyle* style = SelectedVertexStyle();
  if (!style) return;
  edVSName->SetText(style->Name);
  cbVSResize->SetItemIndex(style->ResizeMode);
  edVSWidth->SetText(IntToStr(style->InitialWidth));
  edVSHeight->SetText(IntToStr(style->InitialHeight));
  // The names go in the order of the style's own lists, so a list index matches the item's
  // position there.
  for (auto* i : style->DrawItems) cbItems[0]->GetItems()->Add(i->Name);
  for (auto* i : style->DataItems) cbItems[1]->GetItems()->Add(i->Name);
  for (auto* i : style->BitmapItems) cbItems[2]->GetItems()->Add(i->Name);
  int W = QZB->GetWidth(), H = QZB->GetHeight();
  auto* v = new TQZVertex(TPoint{int(std::lround(W / 2.0)), int(std::lround(H / 2.0))}, style->Name, SL);
  // Keeps the preview's place and size from one vertex style to the next and across an Apply.
  // Without a saved rectangle, the one set by the vertex's constructor stays.
  if (haveLastRect_) {
    v->Left = lastVertexRect_.left;
    v->Top = lastVertexRect_.top;
    v->Right = lastVertexRect_.right;
    v->Bottom = lastVertexRect_.bottom;
    v->UpdateHandles();
  }
  QZB->AddObject(v, mdReading);
  PreviewVertex1 = v;
  QZB->Invalidate();
}

int TfrmMain::ActiveItemPage() {
  TTabSheet* page = pcVS->GetActivePage();
  // A page other than these two, or none, counts as 0, so the result is a valid index for the
  // arrays kept per page.
  return page == tsDataItems ? 1 : page == tsBitmap ? 2 : 0;
}

// The name the page's list names: on DrawItems the selected entry (none selected: no name,
// so no item), on the other pages the list's text.
std::string TfrmMain::ItemListName(int page) {
  TComboBox* list = cbItems[page];
  if (page == 0) {
    int i = list->GetItemIndex();
    return i < 0 ? std::string() : list->GetItems()->GetStrings(i);
  }
  return list->GetText();
}

// On page 0 the selection is tested before the name, so an empty name is not looked up there and
// VSApplyClick offers to create an item.
TQZStyleItem* TfrmMain::FindItem(TQZVertexStyle* style, int page, const std::string& name) {
  if (page == 0) {
    if (cbItems[0]->GetItemIndex() < 0) return nullptr;
    return style->FindDrawItem(name);
  }
  if (page == 1) return style->FindDataItem(name);
  return style->FindBitmapItem(name);
}

// Fills the controls that the three item kinds have in common. The enum values serve as list
// indices, and VSApplyClick turns the indices back into enum values, so both sides depend on the
// order of the entries.
static void ShowCommon(TfrmMain* f, int page, const TQZStyleItem* item) {
  f->edCoord[page][0]->SetText(IntToStr(item->Left));
  f->edCoord[page][1]->SetText(IntToStr(item->Top));
  f->edCoord[page][2]->SetText(IntToStr(item->Width));
  f->edCoord[page][3]->SetText(IntToStr(item->Height));
  f->cbMode[page]->SetItemIndex(item->CoordMode);
  f->cbHAdjust[page]->SetItemIndex(item->HorzAlign);
  f->cbVAdjust[page]->SetItemIndex(item->VertAlign);
}

// Finds the item by the text in the list; when there is none, the controls keep what they show.
void TfrmMain::ShowDrawItem() {
  TQZVertexStyle* style = SelectedVertexStyle();
  if (!style) return;
  auto* item = style->FindDrawItem(cbItems[0]->GetText());
  if (!item) return;
  ShowCommon(this, 0, item);
  cbDIShape->SetItemIndex(item->Shape);
  // The values are copied into the sample pen, so choosing another pen changes the item only on
  // Apply.
  SamplePen->SetColor(item->Pen->GetColor());
  SamplePen->SetStyle(item->Pen->GetStyle());
  SamplePen->SetWidth(item->Pen->GetWidth());
  pbDIPen->Invalidate();
  shDIBrush->GetBrush()->SetColor(item->Brush->GetColor());
  // The style follows the colour because, in the VCL, giving a clear brush a colour makes it
  // solid.
  shDIBrush->GetBrush()->SetStyle(item->Brush->GetStyle());
}

// Shows the data item in the same way, with whole copies of its brush and font in the samples.
void TfrmMain::ShowDataItem() {
  TQZVertexStyle* style = SelectedVertexStyle();
  if (!style) return;
  auto* item = style->FindDataItem(cbItems[1]->GetText());
  if (!item) return;
  ShowCommon(this, 1, item);
  edDAData->SetText(item->Data);
  cbDAAlign->SetItemIndex(item->FontAlign);
  shDABrush->GetBrush()->Assign(item->Brush);
  pnlDAFont->GetFont()->Assign(item->Font);
}

void TfrmMain::ShowBitmapItem() {
  TQZVertexStyle* style = SelectedVertexStyle();
  if (!style) return;
  auto* item = style->FindBitmapItem(cbItems[2]->GetText());
  if (!item) return;
  ShowCommon(this, 2, item);
  chkBILock->SetChecked(item->LockAspectRatio);
  chkBIVisible->SetChecked(item->VisibleDefault);
  if (!item->Bitmap->Empty()) imBIPreview->GetPicture()->Assign(item->Bitmap);
}

void TfrmMain::DIListChange(TObject*) { ShowDrawItem(); }
void TfrmMain::DAListChange(TObject*) { ShowDataItem(); }
void TfrmMain::BIListChange(TObject*) { ShowBitmapItem(); }

// Writes the style's own fields and the item on the inner page now shown. The order is: convert
// the numbers, find the item, change the style, create the item if the user agrees, fill it, and
// rebuild the page.
void TfrmMain::VSApplyClick(TObject*) {
  TQZVertexStyle* style = SelectedVertexStyle();
  if (!style) return;
  int page = ActiveItemPage();
  // Every number is converted before anything changes, so a bad field leaves all as it was.
  int width = IntOf(edVSWidth), height = IntOf(edVSHeight);
  int coords[4];
  for (int i = 0; i < 4; ++i) coords[i] = IntOf(edCoord[page][i]);
  std::string name = ItemListName(page);
  TQZStyleItem* item = FindItem(style, page, name);
  style->Name = edVSName->GetText();
  style->ResizeMode = TQZResizeMode(std::max(0, cbVSResize->GetItemIndex()));
  style->InitialWidth = width;
  style->InitialHeight = height;
  tvLibrary->GetSelected()->SetText(style->Name);
  // The style's fields are already stored at this point, so answering No skips just the item part.
  if (!item) {
    std::string kind = ItemKind(page);
    int answer = Ask("There is no " + kind + " with that name to apply the changes to.\n\rDo you want to create a new one?",
                     MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
      // The inner assignment keeps the new object in item for the shared code below, and the cast
      // gives the list its own pointer type back.
      if (page == 0) style->DrawItems.push_back(static_cast<TQZDrawItem*>(item = new TQZDrawItem));
      else if (page == 1) style->DataItems.push_back(static_cast<TQZDataItem*>(item = new TQZDataItem));
      else style->BitmapItems.push_back(static_cast<TQZBitmapItem*>(item = new TQZBitmapItem));
      cbItems[page]->GetItems()->Add(name);
    }
  }
  if (item) {
    item->Left = coords[0];
    item->Top = coords[1];
    item->Width = coords[2];
    item->Height = coords[3];
    // As with the other lists, no choice (-1) is stored as the value 0.
    item->CoordMode = TQZCoordMode(std::max(0, cbMode[page]->GetItemIndex()));
    item->HorzAlign = TQZItemAlign(std::max(0, cbHAdjust[page]->GetItemIndex()));
    item->VertAlign = TQZItemAlign(std::max(0, cbVAdjust[page]->GetItemIndex()));
    // The item's class decides which extra controls are read. It agrees with the page, because
    // each page finds and creates items of one kind.
    if (auto* d = dynamic_cast<TQZDrawItem*>(item)) {
      d->Shape = TQZShape(std::max(0, cbDIShape->GetItemIndex()));
      d->Pen->SetColor(SamplePen->GetColor());
      d->Pen->SetStyle(SamplePen->GetStyle());
      d->Pen->SetWidth(SamplePen->GetWidth());
      d->Brush->SetColor(shDIBrush->GetBrush()->GetColor());
      d->Brush->SetStyle(shDIBrush->GetBrush()->GetStyle());
    } else if (auto* a = dynamic_cast<TQZDataItem*>(item)) {
      a->Data = edDAData->GetText();
      a->FontAlign = TQZTextAlign(std::max(0, cbDAAlign->GetItemIndex()));
      a->Brush->Assign(shDABrush->GetBrush());
      a->Font->Assign(pnlDAFont->GetFont());
    } else if (auto* b = dynamic_cast<TQZBitmapItem*>(item)) {
      b->LockAspectRatio = chkBILock->GetChecked();
      b->VisibleDefault = chkBIVisible->GetChecked();
      b->Bitmap->Assign(imBIPreview->GetPicture()->GetGraphic());
    }
  }
  LibraryChanged = true;
  std::string appliedName = item ? item->Name : std::string();
  // This clears the lists and their selections, so the applied item is selected again by name
  // below and its values are shown from the style.
  ShowVertexStyle();
  if (item) {
    int index = cbItems[page]->GetItems()->IndexOf(appliedName);
    cbItems[page]->SetItemIndex(index);
    if (page == 0) ShowDrawItem();
    else if (page == 1) ShowDataItem();
    else ShowBitmapItem();
  }
}

void TfrmMain::VSDiscardClick(TObject*) { ShowVertexStyle(); }

// Adds an item with a made-up name to the list of the shown page and selects it; unlike Apply,
// this changes the style at once.
void TfrmMain::NewItemClick(TObject*) {
  TQZVertexStyle* style = SelectedVertexStyle();
  if (!style) return;
  int page = ActiveItemPage();
  // The number is the count of items already listed, so with two items the new one is called
  // untitled2.
  std::string name = "untitled" + IntToStr(cbItems[page]->GetItems()->GetCount());
  TQZStyleItem* item;
  if (page == 0) style->DrawItems.push_back(static_cast<TQZDrawItem*>(item = new TQZDrawItem));
  else if (page == 1) style->DataItems.push_back(static_cast<TQZDataItem*>(item = new TQZDataItem));
  else style->BitmapItems.push_back(static_cast<TQZBitmapItem*>(item = new TQZBitmapItem));
  item->Name = name;
  ShowVertexStyle();
  // The item was appended to the style's list and the names were refilled in that order, so the
  // last entry is the new one.
  cbItems[page]->SetItemIndex(cbItems[page]->GetItems()->GetCount() - 1);
  if (page == 0) ShowDrawItem();
  else if (page == 1) ShowDataItem();
  else ShowBitmapItem();
  LibraryChanged = true;
  if (PreviewVertex1) {
    PreviewVertex1->Style->Assign(style);
    PreviewVertex1->UpdateHandles();
    QZB->Invalidate();
  }
}

void TfrmMain::RenameItemClick(TObject*) {
  TQZVertexStyle* style = SelectedVertexStyle();
  if (!style) return;
  int page = ActiveItemPage();
  std::string name = cbItems[page]->GetText();
  // The three finders return different pointer types; the casts bring them to the common base that
  // the conditional expression needs.
  TQZStyleItem* item = page == 0 ? static_cast<TQZStyleItem*>(style->FindDrawItem(name))
                       : page == 1 ? static_cast<TQZStyleItem*>(style->FindDataItem(name))
                                   : static_cast<TQZStyleItem*>(style->FindBitmapItem(name));
  if (!item) {
    Ask(std::string("There is no ") + ItemKind(page) + " currently selected", MB_OK | MB_ICONWARNING);
  } else {
    InputDlg->lblPrompt->SetCaption(std::string("Enter new name for ") + ItemKind(page) + " " + name);
    InputDlg->edNewName->SetText(name);
    if (InputDlg->ShowModal() == mrOk) {
      item->Name = InputDlg->edNewName->GetText();
      LibraryChanged = true;
    }
  }
  // Also run after a cancel or a warning; after a rename it brings the new name into the list.
  ShowVertexStyle();
}

void TfrmMain::DeleteItemClick(TObject*) {
  TQZVertexStyle* style = SelectedVertexStyle();
  if (!style) return;
  int page = ActiveItemPage();
  std::string name = cbItems[page]->GetText();
  // One body serves the three lists, whose element types differ. The pointer leaves the list
  // before the object is deleted, so the style never holds a pointer to a freed item.
  auto remove = [&](auto& list, auto* found) {
    if (Ask(std::string("Really delete ") + ItemKind(page) + " " + name, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    list.erase(std::find(list.begin(), list.end(), found));
    delete found;
    LibraryChanged = true;
  };
  // False only when no item has that name. Answering No to the question leaves it true, so no
  // warning follows.
  bool found = true;
  if (page == 0) {
    if (auto* i = style->FindDrawItem(name)) remove(style->DrawItems, i);
    else found = false;
  } else if (page == 1) {
    if (auto* i = style->FindDataItem(name)) remove(style->DataItems, i);
    else found = false;
  } else {
    if (auto* i = style->FindBitmapItem(name)) remove(style->BitmapItems, i);
    else found = false;
  }
  if (!found) Ask(std::string("There is no ") + ItemKind(page) + " currently selected", MB_OK | MB_ICONWARNING);
  ShowVertexStyle();
}

void TfrmMain::GenerateClick(TObject*) {
  TQZVertexStyle* style = SelectedVertexStyle();
  if (!style) return;
  // Set before the dialog opens, because its FormShow reads the style to propose a class name. The
  // dialog keeps just the pointer.
  frmGenerate->SetVertexStyle(style);
  frmGenerate->ShowModal();
}

// ---- Samples --------------------------------------------------------------------------------
void TfrmMain::PenPaint(TObject*) {
  // Fills the sample with the diagram box's colour and draws one line at half height, 5 pixels in
  // from each side: 100 by 20 gives (5,10) to (95,10).
  TCanvas* c = pbDIPen->GetCanvas();
  c->GetBrush()->SetColor(QZB->GetColor());
  c->FillRect(TRect{0, 0, pbDIPen->GetWidth(), pbDIPen->GetHeight()});
  c->GetPen()->Assign(SamplePen);
  c->MoveTo(5, pbDIPen->GetHeight() / 2);
  c->LineTo(pbDIPen->GetWidth() - 5, pbDIPen->GetHeight() / 2);
}

// Loads the dialog from the sample pen and copies the choice back after OK. The item's own pen
// changes only in VSApplyClick.
void TfrmMain::PenSelectClick(TObject*) {
  frmPen->shColor->GetBrush()->SetColor(SamplePen->GetColor());
  frmPen->cbStyle->SetItemIndex(int(SamplePen->GetStyle()));
  frmPen->edWidth->SetText(IntToStr(SamplePen->GetWidth()));
  if (frmPen->ShowModal() != mrOk) return;
  // Converted before the pen is touched, so text that is not a number leaves the sample as it was.
  int width = IntOf(frmPen->edWidth);
  SamplePen->SetColor(frmPen->shColor->GetBrush()->GetColor());
  SamplePen->SetStyle(TPenStyle(std::max(0, frmPen->cbStyle->GetItemIndex())));
  SamplePen->SetWidth(width);
  pbDIPen->Invalidate();
}

// Shared by the draw and data pages, which differ just in the sample shape. A cancel leaves the
// sample alone, and no chosen style counts as index 0.
static void SelectBrush(TShape* sample) {
  frmBrush->shColor->GetBrush()->SetColor(sample->GetBrush()->GetColor());
  frmBrush->cbStyle->SetItemIndex(int(sample->GetBrush()->GetStyle()));
  if (frmBrush->ShowModal() != mrOk) return;
  sample->GetBrush()->SetColor(frmBrush->shColor->GetBrush()->GetColor());
  sample->GetBrush()->SetStyle(TBrushStyle(std::max(0, frmBrush->cbStyle->GetItemIndex())));
}

void TfrmMain::DrawBrushSelectClick(TObject*) { SelectBrush(shDIBrush); }
void TfrmMain::DataBrushSelectClick(TObject*) { SelectBrush(shDABrush); }

// Edits the font of the sample panel; VSApplyClick copies it to the data item. The printer message
// is a notice, and the font is taken all the same.
void TfrmMain::FontSelectClick(TObject*) {
  FontDialog->GetFont()->Assign(pnlDAFont->GetFont());
  if (!FontDialog->Execute()) return;
  std::string face = FontDialog->GetFont()->GetName();
  if (Printer()->GetFonts()->IndexOf(face) < 0)
    Ask("Your current printer is not capable of printing " + face, MB_OK | MB_ICONINFORMATION);
  pnlDAFont->GetFont()->Assign(FontDialog->GetFont());
}

void TfrmMain::BitmapSelectClick(TObject*) {
  OpenBitmap->SetFileName("");
  // The picture goes to the preview image only and reaches the item on Apply.
  if (OpenBitmap->Execute()) imBIPreview->GetPicture()->LoadFromFile(OpenBitmap->GetFileName());
}

// ---- Library commands -----------------------------------------------------------------------
void TfrmMain::NewLibraryClick(TObject*) {
  if (!AskSaveLibrary()) return;
  FreeStyles();
  ClearLibraryTree();
  BuildLibraryTree();
  // A new library exists only in memory, so it counts as unsaved from the start and closing it
  // will ask.
  LibraryChanged = true;
}

void TfrmMain::OpenLibraryClick(TObject*) {
  if (!AskSaveLibrary()) return;
  OpenDialog->SetFileName(SL->GetLibFile());
  if (!OpenDialog->Execute()) return;
  std::string file = OpenDialog->GetFileName();
  if (FileExists(file)) {
    // Read into a scratch library first: a damaged file leaves everything as it was.
    TQZStyleLibrary scratch(nullptr);
    try {
      scratch.LoadFromFile(file);
    } catch (const Exception& e) {
      Ask(e.GetMessage(), MB_OK | MB_ICONERROR);
      return;
    }
  }
  QZB->Clear();
  PreviewVertex1 = PreviewVertex2 = nullptr;
  PreviewEdge = nullptr;
  ClearLibraryTree();
  BuildLibraryTree();
  // This has to follow BuildLibraryTree, which sets LibName to "untitled" and would overwrite the
  // name. The root text, the style nodes and the name field are then filled from SL.
  SL->SetLibFile(file);
  RootNode->SetText(SL->LibName);
  // Each node carries its style's pointer, which SelectedVertexStyle and SelectedEdgeStyle later
  // read back, so a style must not be freed while its node can still be used.
  for (auto* s : SL->VertexStyles) tvLibrary->GetItems()->AddChildObject(VertexNode, s->Name, s);
  for (auto* s : SL->EdgeStyles) tvLibrary->GetItems()->AddChildObject(EdgeNode, s->Name, s);
  SetCaption("Style Library Editor - " + file);
  edLibname->SetText(SL->LibName);
}

// The same steps as in AskSaveLibrary, without the question. A cancel leaves the caption and
// LibraryChanged as they were.
void TfrmMain::SaveLibraryClick(TObject*) {
  SaveDialog->SetFileName(SL->GetLibFile());
  if (!SaveDialog->Execute()) return;
  if (!SaveLibraryTo(SaveDialog->GetFileName())) return;  // LibraryChanged stays set
  SetCaption("Style Library Editor - " + SaveDialog->GetFileName());
  LibraryChanged = false;
}

// The tree is emptied before the styles are freed, so no node is left pointing at a freed style.
void TfrmMain::CloseLibraryClick(TObject*) {
  if (!AskSaveLibrary()) return;
  ClearLibraryTree();
  ShowOnlyPage(tsLibrary, false);
  FreeStyles();
  SL->LibName = "";
  LibraryChanged = false;
  edLibname->SetText(SL->LibName);
}

void TfrmMain::NewVertexStyleClick(TObject*) {
  // No root node means that no library is open, so there is nothing to add to.
  if (!RootNode) return;
  auto* style = new TQZVertexStyle;
  style->Name = "untitled";
  SL->AddVertexStyle(style);
  // The style joins SL before its node is selected, because the selection shows the style and its
  // preview is looked up by name in SL.
  tvLibrary->SetSelected(tvLibrary->GetItems()->AddChildObject(VertexNode, style->Name, style));
  LibraryChanged = true;
}

void TfrmMain::NewEdgeStyleClick(TObject*) {
  if (!RootNode) return;
  auto* style = new TQZEdgeStyle;
  style->Name = "untitled";
  SL->AddEdgeStyle(style);
  tvLibrary->SetSelected(tvLibrary->GetItems()->AddChildObject(EdgeNode, style->Name, style));
  LibraryChanged = true;
}

// Works on style nodes only; the root and the two headings are left alone.
void TfrmMain::DeleteStyleClick(TObject*) {
  TTreeNode* node = tvLibrary->GetSelected();
  if (!node || !node->GetParent() || (node->GetParent() != VertexNode && node->GetParent() != EdgeNode)) return;
  auto* style = static_cast<TObject*>(node->GetData());
  // The preview depends on the style, so it goes first. SL must then only let go of the style,
  // since the delete after it does the freeing, and the node is removed last.
  QZB->Clear();
  PreviewVertex1 = PreviewVertex2 = nullptr;
  PreviewEdge = nullptr;
  SL->DeleteStyle(style);
  delete style;
  tvLibrary->GetItems()->Delete(node);
  LibraryChanged = true;
}

void TfrmMain::SavePreviewClick(TObject*) {
  if (SaveBitmap->Execute()) QZB->SaveAsBitmap(SaveBitmap->GetFileName());
}

void TfrmMain::HelpClick(TObject*) { Application->HelpContext(1000); }

void TfrmMain::CloseClick(TObject*) {
  if (!AskSaveLibrary()) return;
  // Close runs FormCloseQuery. After the answer No LibraryChanged is still set, so without this
  // flag the user would be asked a second time.
  askedOnClose_ = true;
  Close();
  askedOnClose_ = false;
}

void TfrmMain::FormCloseQuery(TObject*, bool& canClose) {
  // The close box, the system menu and Alt+F4 ask as well; the Close command asked already.
  if (!askedOnClose_) canClose = AskSaveLibrary();
}

void TfrmMain::ExpandAllClick(TObject*) { tvLibrary->FullExpand(); }
void TfrmMain::CollapseAllClick(TObject*) { tvLibrary->FullCollapse(); }

void TfrmMain::LibApplyClick(TObject*) {
  // Without an open library there is no root node to rename, and the name in SL stays as it is.
  if (!RootNode) return;
  SL->LibName = edLibname->GetText();
  RootNode->SetText(SL->LibName);
  LibraryChanged = true;
}

void TfrmMain::LibDiscardClick(TObject*) { edLibname->SetText(SL->LibName); }

// Starts the editor with no library open: the tree and controls are blank and the library page is
// disabled until the user makes or opens one.
void TfrmMain::FormShow(TObject*) {
  ClearLibraryTree();
  edLibname->SetText("");
  ResetItemPages();
  ShowEdgeStyle();
  ShowOnlyPage(tsLibrary, false);
  LibraryChanged = false;
  FormResize(nullptr);
}

// The page control keeps its 500 pixels at the right of the lower panel and is 275 high on
// every resize; the tree takes the rest of the panel's width.
void TfrmMain::FormResize(TObject*) {
  if (!pcEdit || !tvLibrary) return;
  TWinControl* panel = pcEdit->GetParent();
  const int w = panel->GetClientWidth();
  // A panel 800 wide puts the pages at 300 to 800 and leaves 300 for the tree. At 400 the pages
  // take the full width and the tree gets none.
  pcEdit->SetBounds(std::max(0, w - 500), 0, std::min(500, w), 275);
  tvLibrary->SetBounds(0, 0, pcEdit->GetLeft(), panel->GetClientHeight());
}

// The toolbar's buttons are at least 50 pixels wide and as wide as the longest word of their
// caption needs (the caption wraps at blanks), laid out in their groups; the free space
// before Help takes up what the groups grew.
void TfrmMain::FitToolbarButtons() {
  // One toolbar entry with its left edge before any widening. The table must run from left to
  // right, because each entry is placed by the growth of those before it.
  struct Item {
    const char* name;
    int designLeft;
  };
  static const Item items[] = {{"btnNew", 0},         {"btnOpen", 50},     {"btnSave", 100},   {"btnCloseLib", 150},
                               {"sep1", 201},         {"btnNewVertex", 204}, {"btnNewEdge", 254}, {"btnDelete", 304},
                               {"sep2", 353},         {"btnPreview", 356}, {"sep3", 407},     {"btnHelp", 488},
                               {"sep4", 540},         {"btnClose", 581}};
  TCanvas* c = GetCanvas();
  int shift = 0, right = 0;  // how far the items move right of their design places
  for (const Item& item : items) {
    auto* control = dynamic_cast<TControl*>(FindComponent(item.name));
    if (!control) continue;
    auto* button = dynamic_cast<TOfficeButton*>(control);
    // The free space before Help takes up what the groups grew.
    if (item.designLeft == 488) shift = std::max(0, right + 2 - item.designLeft);
    // If New grows from 50 to 62, Open moves from 50 to 62 and the later items also move by 12.
    // Help stays at 488 as long as the item before it ends at 486 or less.
    const int left = item.designLeft + shift;
    int width = control->GetWidth();
    if (button) {
      c->GetFont()->Assign(button->GetFont());
      std::string word;
      int widest = 0;
      // The blank added at the end closes the last word, which would otherwise not be measured.
      for (char ch : RemoveAccelerators(button->GetCaption()) + " ") {
        if (ch != ' ') {
          word += ch;
          continue;
        }
        // A wrapped line keeps its blank, and a centred line needs 5 pixels at each side.
        widest = std::max(widest, c->TextWidth(word + " "));
        word.clear();
      }
      // A widest word of 30 pixels gives 42 and so the minimum of 50; one of 45 gives 57.
      width = std::max(50, widest + 12);
      // Added after this button's own left edge was worked out, so its growth moves only the items
      // that follow.
      shift += width - control->GetWidth();
    }
    control->SetBounds(left, control->GetTop(), width, control->GetHeight());
    right = left + width;
  }
}
