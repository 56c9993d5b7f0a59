// The generator's window over the form-file reader, the class property table, the unit
// generator and the project file.
#include <brath/BrathForms.h>

#include <classes/Published.h>
#include <rtl/Files.h>
#include <rtl/IniFiles.h>
#include <rtl/Paths.h>
#include <rtl/StringList.h>
#include <rtl/TextFile.h>
#include <vcl/ComCtrls.h>
#include <vcl/Dialogs.h>
#include <vcl/Grids.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <vcl/WinExec.h>
#include <win/CtlMessages.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

// Turns a form file into the source of a component. Scanning fills the structure tree and the
// source memo, selecting a tree item lists its properties, publishing copies a property into the
// second grid, and generating hands the memo's lines, both names and the published rows to
// TUnitGenerator. The controls hold the working state: published rows live in sgPublished and are
// read back from it for generating and for saving a project. Tree items point at nodes that belong
// to reader_, so the tree has to be refilled or emptied whenever the reader's nodes change. A
// small text viewer form closes the code.
TMainForm* MainForm = nullptr;
TVwBox* VwBox = nullptr;

namespace {

template <class T>
T* Find(TComponent* form, const char* name) {
  // Gives null both for a missing name and for a component of another type.
  return dynamic_cast<T*>(form->FindComponent(name));
}

// The value kind rides as the object of a cell.
TObject* KindObject(Byte kind) { return reinterpret_cast<TObject*>(std::uintptr_t(kind)); }
// Reverses KindObject: kind 7 is stored as the pointer value 7 and read back as 7, and a cell
// without an object gives 0. Such a pointer must not be dereferenced or freed.
Byte KindOf(TObject* object) { return Byte(reinterpret_cast<std::uintptr_t>(object)); }

// Null when nothing is selected as well as for an item without data. The cast relies on BuildTree
// storing a TStructureNode in each item.
TStructureNode* NodeOf(TTreeNode* node) { return node ? static_cast<TStructureNode*>(node->GetData()) : nullptr; }

// Looks at the texts only; a kind left in a cell's object does not make the row count as filled.
bool RowEmpty(TStringGrid* grid, int row) {
  for (int c = 0; c < grid->GetColCount(); ++c)
    if (!grid->GetCells(c, row).empty()) return false;
  return true;
}

}  // namespace

// Worked out once, on the first call. The reference lets a caller put another folder in place
// before FormShow reads the class file setting from it.
std::string& TMainForm::ProgramFolder() {
  static std::string folder = ExtractFilePath(GetProgramFileName());
  return folder;
}

TMainForm::TMainForm(TComponent* owner) : TForm(owner), reader_(&table_) {
  // Has to come first, because the lookups below search among the controls the form already has.
  InitForm();
  tvStructure = Find<TTreeView>(this, "tvStructure");
  pcPages = Find<TPageControl>(this, "pcPages");
  lblSource = Find<TLabel>(this, "lblSource");
  lblProject = Find<TLabel>(this, "lblProject");
  btnScanSource = Find<TButton>(this, "btnScanSource");
  edComponent = Find<TEdit>(this, "edComponent");
  edUnit = Find<TEdit>(this, "edUnit");
  btnGenerate = Find<TButton>(this, "btnGenerate");
  btnSaveGenerated = Find<TButton>(this, "btnSaveGenerated");
  hdrProperties = Find<THeaderControl>(this, "hdrProperties");
  sgProperties = Find<TStringGrid>(this, "sgProperties");
  btnPublish = Find<TButton>(this, "btnPublish");
  mmSource = Find<TMemo>(this, "mmSource");
  hdrPublished = Find<THeaderControl>(this, "hdrPublished");
  sgPublished = Find<TStringGrid>(this, "sgPublished");
  btnUnPublish = Find<TButton>(this, "btnUnPublish");
  mmResult = Find<TMemo>(this, "mmResult");

  // The header sections: titles and widths, which the grids' columns follow.
  auto sections = [](THeaderControl* header, std::initializer_list<std::pair<const char*, int>> list) {
    for (auto [text, width] : list) {
      THeaderSection* s = header->GetSections()->Add();
      s->SetText(text);
      s->SetWidth(width);
    }
  };
  sections(hdrProperties, {{"Property Name", 120}, {"Type", 80}, {"Value", 130}});
  // The order is fixed: PublishedRows, AddPublishedRow and PublishClick address these columns by
  // index. Column 0 is the name in the new component, column 3 the component on the form and
  // column 4 the property's own name there.
  sections(hdrPublished, {{"Property Name", 100}, {"Type", 60}, {"Value", 80}, {"Comp", 100}, {"Name", 60}});
  hdrProperties->OnSectionResize = {this, &TMainForm::HeaderSectionResize};
  hdrPublished->OnSectionResize = {this, &TMainForm::HeaderSectionResize};
  for (TStringGrid* g : {sgProperties, sgPublished}) {
    // Titles come from the header controls, so row 0 of each grid already holds data.
    g->SetFixedRows(0);
    g->SetFixedCols(0);
    g->SetOptions(g->GetOptions() + TGridOptions{goRowSelect} - TGridOptions{goEditing});
  }
  sgProperties->SetColCount(3);
  sgPublished->SetColCount(5);
  // Done once the column counts are set. It leaves the single empty row that AddPublishedRow
  // expects.
  ClearGrid(sgProperties);
  ClearGrid(sgPublished);
  ColumnWidthsFromHeaders();
  sgProperties->OnDblClick = {this, &TMainForm::PublishClick};
  sgPublished->OnDblClick = {this, &TMainForm::PublishedDblClick};
  sgPublished->OnMouseDown = {this, &TMainForm::PublishedMouseDown};
  sgPublished->OnSelectCell = {this, &TMainForm::PublishedSelectCell};
  edComponent->OnExit = {this, &TMainForm::ComponentExit};
  edUnit->OnExit = {this, &TMainForm::UnitExit};

  OpenDialog = new TOpenDialog(this);
  SaveDialog = new TSaveDialog(this);
  pcPages->SetActivePage(pcPages->GetPages(0));
  lblSource->SetCaption("");
}

TMainForm::~TMainForm() = default;

void TMainForm::RegisterFormClasses() {
  // The form stream names its controls by class, so these classes must be registered before the
  // form is created.
  RegisterClasses({TMainForm::StaticClass(), TVwBox::StaticClass(), TTreeView::StaticClass(),
                   TPageControl::StaticClass(), TTabSheet::StaticClass(), TGroupBox::StaticClass(),
                   TLabel::StaticClass(), TButton::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(),
                   TStringGrid::StaticClass(), THeaderControl::StaticClass(), TPanel::StaticClass()});
}

void TMainForm::FormShow(TObject*) {
  // The form can be shown more than once, but the table is loaded the first time only. The flag is
  // set before the load, so a load that throws is not repeated at the next show.
  if (shown_) return;
  shown_ = true;
  table_.LoadClassFileSetting(ProgramFolder());
}

void TMainForm::ColumnWidthsFromHeaders() {
  // Stops at the smaller of the two counts. With the starting sections, the columns of
  // sgProperties become 120, 80 and 130 wide.
  for (auto [header, grid] : {std::pair{hdrProperties, sgProperties}, std::pair{hdrPublished, sgPublished}})
    for (int i = 0; i < grid->GetColCount() && i < header->GetSections()->GetCount(); ++i)
      grid->SetColWidths(i, header->GetSections()->GetItem(i)->GetWidth());
}

void TMainForm::HeaderSectionResize(THeaderControl*, THeaderSection*) { ColumnWidthsFromHeaders(); }

// Blanks the texts and the kinds before the grid shrinks, since the one row that stays must be
// empty too.
void TMainForm::ClearGrid(TStringGrid* grid) {
  for (int r = 0; r < grid->GetRowCount(); ++r)
    for (int c = 0; c < grid->GetColCount(); ++c) {
      grid->SetCells(c, r, "");
      grid->SetObjects(c, r, nullptr);
    }
  grid->SetRowCount(1);
}

// ---- Names ------------------------------------------------------------------------------------
// The unit of the form: the file name up to its first "." (as the form's own name is found),
// with ".PAS"; dots of the folders stay.
std::string TMainForm::UnitFileName(const std::string& path) {
  return ChangeFileExt(TFormFileReader::FormFileName(path), ".PAS");
}

std::string TMainForm::UnitNameFor(const std::string& componentName) {
  // "TMyPanel" gives "MyPanel", "Gauge" gives "uGauge", and "TProgressBar" is cut to the eight
  // characters "Progress".
  std::string name = !componentName.empty() && componentName[0] == 'T' ? componentName.substr(1) : "u" + componentName;
  return name.substr(0, 8);
}

// The added "T" counts towards the eight characters: "MyPanels" becomes "TMyPanel".
std::string TMainForm::ComponentNameFor(const std::string& unitName) { return ("T" + unitName).substr(0, 8); }

// Runs after either name was left. Both callers stop on an empty field and fill the other one, so
// the component name is not empty here.
void TMainForm::NamesChanged() {
  btnGenerate->SetEnabled(true);
  if (TTreeNode* root = tvStructure->GetItems()->GetFirstNode()) {
    std::string component = edComponent->GetText();
    // The class the generator writes: the name as typed when it is a class name already
    // (TMyPanel), else with the "T" a class name takes.
    std::string className = component[0] == 'T' ? component : "T" + component;
    // "Gauge" shows as "Dialog->TGauge:Gauge", while "TGauge" shows as "Dialog->TGauge:TGauge".
    root->SetText("Dialog->" + className + ":" + component);
    if (TStructureNode* data = NodeOf(root); data && data->Data) {
      // The change goes into the reader's own node, which GenerateClick passes on through reader_,
      // and not just into the tree's text.
      data->Data->SetClassName(className);
      data->Data->SetName("");
    }
  }
}

void TMainForm::ComponentExit(TObject*) {
  if (edComponent->GetText().empty()) return;
  // Only an empty unit name gets a suggestion; one the user typed is kept.
  if (edUnit->GetText().empty()) edUnit->SetText(UnitNameFor(edComponent->GetText()));
  NamesChanged();
}

void TMainForm::UnitExit(TObject*) {
  if (edUnit->GetText().empty()) return;
  if (edComponent->GetText().empty()) edComponent->SetText(ComponentNameFor(edUnit->GetText()));
  NamesChanged();
}

// ---- Source -----------------------------------------------------------------------------------
void TMainForm::SelectSourceClick(TObject*) {
  // The former project goes before the dialog opens, so the window stays cleared when the user
  // cancels.
  ClearProjectClick(nullptr);
  OpenDialog->SetTitle("Select Source File");
  OpenDialog->SetDefaultExt("dfm");
  OpenDialog->SetFilter("Form files (*.dfm)|*.dfm|Unit files (*.pas)|*.pas|Forms and units (*.dfm;*.pas)|*.dfm;*.pas|All files (*.*)|*.*");
  if (!OpenDialog->Execute()) return;
  lblSource->SetCaption(OpenDialog->GetFileName());
  btnScanSource->SetEnabled(true);
}

void TMainForm::ScanSourceClick(TObject*) { ScanSource(lblSource->GetCaption()); }

void TMainForm::ScanSource(const std::string& path) {
  reader_.ReadFormFile(path);
  // Follows the read at once, because until then the tree's items still refer to the nodes of the
  // former scan.
  BuildTree();
  mmSource->GetLines()->LoadFromFile(UnitFileName(path));
  // Focusing a control that is hidden or disabled raises an exception, so a scan made while the
  // window cannot take the focus skips this.
  if (edComponent->CanFocus()) edComponent->SetFocus();
}

void TMainForm::BuildTree() {
  tvStructure->GetItems()->BeginUpdate();
  tvStructure->GetItems()->Clear();
  // A std::function, because the lambda has to call itself by name. Each item is added before its
  // children, which need it as their parent; a null parent makes a top-level item.
  std::function<void(TTreeNode*, TStructureNode*)> add = [&](TTreeNode* parent, TStructureNode* node) {
    TTreeNode* item = tvStructure->GetItems()->AddChildObject(parent, node->Text, node);
    for (const auto& child : node->Children) add(item, child.get());
  };
  // Without a root the tree just ends up empty.
  if (reader_.GetRoot()) add(nullptr, reader_.GetRoot());
  tvStructure->GetItems()->EndUpdate();
}

// The grid is emptied first, so an item without a node leaves no properties of the former
// selection behind. The publish button is off for the root, which stands for the form itself.
void TMainForm::StructureChange(TObject*, TTreeNode* node) {
  ClearGrid(sgProperties);
  TStructureNode* data = NodeOf(node);
  if (!data) return;
  bool root = node->GetParent() == nullptr;
  btnPublish->SetEnabled(!root);
  std::vector<TPropertyRow> rows = PropertyRowsFor(&table_, data);
  // The grid keeps a row even for a component without properties. Its name cell is then empty,
  // which PublishClick takes as nothing to publish.
  sgProperties->SetRowCount(std::max<int>(1, int(rows.size())));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    int r = int(i);
    sgProperties->SetCells(0, r, rows[i].Name);
    sgProperties->SetCells(1, r, rows[i].Type);
    sgProperties->SetCells(2, r, rows[i].Value);
    // The kind rides on column 0 here but on column 1 in sgPublished; each reader must use the
    // column of its own grid.
    sgProperties->SetObjects(0, r, KindObject(rows[i].Kind));
  }
}

// ---- Publishing ---------------------------------------------------------------------------------
std::vector<TPublishedRow> TMainForm::PublishedRows() const {
  std::vector<TPublishedRow> rows;
  for (int r = 0; r < sgPublished->GetRowCount(); ++r) {
    // Skips the empty row that ends the grid, so it reaches neither the generator nor a project
    // file.
    if (RowEmpty(sgPublished, r)) continue;
    TPublishedRow row;
    row.PublishedName = sgPublished->GetCells(0, r);
    row.Type = sgPublished->GetCells(1, r);
    row.Value = sgPublished->GetCells(2, r);
    row.ComponentName = sgPublished->GetCells(3, r);
    row.PropertyName = sgPublished->GetCells(4, r);
    row.Kind = KindOf(sgPublished->GetObjects(1, r));
    rows.push_back(row);
  }
  return rows;
}

void TMainForm::AddPublishedRow(const TPublishedRow& row) {
  // Into the last (empty) row; a new empty row follows.
  int r = sgPublished->GetRowCount() - 1;
  // A fresh grid has one empty row: the first property goes into row 0 and the count becomes 2,
  // the next goes into row 1 and the count becomes 3. If the last row is filled, one is added
  // first.
  if (!RowEmpty(sgPublished, r)) {
    sgPublished->SetRowCount(r + 2);
    ++r;
  }
  sgPublished->SetCells(0, r, row.PublishedName);
  sgPublished->SetCells(1, r, row.Type);
  sgPublished->SetCells(2, r, row.Value);
  sgPublished->SetCells(3, r, row.ComponentName);
  sgPublished->SetCells(4, r, row.PropertyName);
  sgPublished->SetObjects(1, r, KindObject(row.Kind));
  sgPublished->SetRowCount(r + 2);
}

// Serves the button and a double click in sgProperties. The grid gives the property and the
// selected tree item gives the component it belongs to.
void TMainForm::PublishClick(TObject*) {
  TStructureNode* node = NodeOf(tvStructure->GetSelected());
  if (!node || !node->Data) return;
  int r = sgProperties->GetRow();
  if (r < 0 || r >= sgProperties->GetRowCount() || sgProperties->GetCells(0, r).empty()) return;
  TPropertyRow property{sgProperties->GetCells(0, r), sgProperties->GetCells(1, r), sgProperties->GetCells(2, r),
                        KindOf(sgProperties->GetObjects(0, r))};
  TPublishedRow row = MakePublishedRow(property, node->Data->GetName());
  // A property is recognised by its component and its own name, not by its published name.
  // Renaming a row therefore does not let the same property in twice, while "Caption" of two
  // different labels can both be published.
  for (int i = 0; i < sgPublished->GetRowCount(); ++i)
    if (sgPublished->GetCells(4, i) == row.PropertyName && sgPublished->GetCells(3, i) == row.ComponentName) return;
  AddPublishedRow(row);
}

void TMainForm::UnPublishClick(TObject*) {
  int r = sgPublished->GetRow();
  int last = sgPublished->GetRowCount() - 1;
  // The trailing empty row stays: the next published property goes into it.
  if (r < 0 || r > last || (r == last && RowEmpty(sgPublished, r))) return;
  // Moves the rows below up by one, texts and kinds together. With A, B, C and an empty row,
  // removing B gives A, C and two empty rows, and cutting the last one leaves A, C and a single
  // empty row.
  for (int i = r; i < last; ++i)
    for (int c = 0; c < sgPublished->GetColCount(); ++c) {
      sgPublished->SetCells(c, i, sgPublished->GetCells(c, i + 1));
      sgPublished->SetObjects(c, i, sgPublished->GetObjects(c, i + 1));
    }
  if (last > 0) {
    // Blanked before it is cut off, so nothing old can show up when AddPublishedRow lets the grid
    // grow again.
    for (int c = 0; c < sgPublished->GetColCount(); ++c) {
      sgPublished->SetCells(c, last, "");
      sgPublished->SetObjects(c, last, nullptr);
    }
    sgPublished->SetRowCount(last);
  } else {
    // The only row is blanked in place, because the grid must keep one.
    for (int c = 0; c < sgPublished->GetColCount(); ++c) {
      sgPublished->SetCells(c, 0, "");
      sgPublished->SetObjects(c, 0, nullptr);
    }
  }
  // One empty row always ends the grid.
  if (!RowEmpty(sgPublished, sgPublished->GetRowCount() - 1)) sgPublished->SetRowCount(sgPublished->GetRowCount() + 1);
}

// A double click event carries no position, so the last press is kept for PublishedDblClick.
void TMainForm::PublishedMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
  lastMouseX_ = x;
  lastMouseY_ = y;
}

void TMainForm::PublishedDblClick(TObject*) {
  int col = -1, row = -1;
  sgPublished->MouseToCell(lastMouseX_, lastMouseY_, col, row);
  if (row < 0 || row >= sgPublished->GetRowCount() || RowEmpty(sgPublished, row)) return;
  // Only the published name and the value may be edited; the type and the two columns that name
  // the source property stay as they were published.
  if (col != 0 && col != 2) return;
  // Row selection and cell editing exclude each other in a grid, so one option goes as the other
  // comes. PublishedSelectCell switches them back.
  sgPublished->SetOptions(sgPublished->GetOptions() - TGridOptions{goRowSelect} +
                          TGridOptions{goEditing, goAlwaysShowEditor});
  sgPublished->SetCol(col);
  sgPublished->SetRow(row);
  sgPublished->SetEditorMode(true);
}

// Ends the editing that PublishedDblClick began and returns to whole-row selection. The flag is
// left alone, so the move to the new cell is not refused.
void TMainForm::PublishedSelectCell(TObject*, int, int, bool&) {
  if (sgPublished->GetOptions().Contains(goEditing)) {
    sgPublished->SetEditorMode(false);
    sgPublished->SetOptions(sgPublished->GetOptions() - TGridOptions{goEditing, goAlwaysShowEditor} +
                            TGridOptions{goRowSelect});
  }
}

// ---- Generating ---------------------------------------------------------------------------------
void TMainForm::GenerateClick(TObject*) {
  TCursor old = Screen->GetCursor();
  Screen->SetCursor(crHourGlass);
  // Declared outside the try block, because the handler below still reads its Result.
  TUnitGenerator gen(&reader_);
  try {
    // The lines come from the memo and not from the file, so what the memo shows is what the
    // generator works on.
    for (int i = 0; i < mmSource->GetLines()->GetCount(); ++i) gen.SourceLines.push_back(mmSource->GetLines()->GetStrings(i));
    gen.ComponentName = edComponent->GetText();
    gen.UnitName = edUnit->GetText();
    gen.Published = PublishedRows();
    gen.Generate();
  } catch (...) {
    // A failed run still shows the lines made so far. The cursor is put back before the exception
    // goes on, and the save button is not enabled.
    mmResult->GetLines()->Clear();
    for (const std::string& line : gen.Result) mmResult->GetLines()->Add(line);
    Screen->SetCursor(old);
    throw;
  }
  mmResult->GetLines()->BeginUpdate();
  mmResult->GetLines()->Clear();
  for (const std::string& line : gen.Result) mmResult->GetLines()->Add(line);
  mmResult->GetLines()->EndUpdate();
  // The unit is read from its first line: the caret and the view go back to the top.
  mmResult->SetSelStart(0);
  mmResult->SetSelLength(0);
  mmResult->Perform(EM_SCROLLCARET, 0, 0);
  btnSaveGenerated->SetEnabled(true);
  Screen->SetCursor(old);
}

void TMainForm::SaveGeneratedClick(TObject*) {
  SaveDialog->SetTitle("Saving Generated Code as...");
  SaveDialog->SetDefaultExt("pas");
  if (SaveDialog->Execute()) mmResult->GetLines()->SaveToFile(SaveDialog->GetFileName());
}

// ---- Project --------------------------------------------------------------------------------------
void TMainForm::WriteProject(const std::string& path) {
  TGeneratorProject project;
  project.FileName = lblSource->GetCaption();
  project.UnitName = edUnit->GetText();
  project.ComponentName = edComponent->GetText();
  project.Rows = PublishedRows();
  project.Save(path);
}

void TMainForm::ReadProject(const std::string& path) {
  TGeneratorProject project;
  project.Load(path);
  edUnit->SetText(project.UnitName);
  edComponent->SetText(project.ComponentName);
  if (!project.FileName.empty()) {
    lblSource->SetCaption(project.FileName);
    btnScanSource->SetEnabled(true);
    // Leaves one empty row, from which AddPublishedRow builds the list up again in the stored
    // order.
    ClearGrid(sgPublished);
    for (const TPublishedRow& row : project.Rows) AddPublishedRow(row);
  }
  ScanSource(project.FileName);
}

void TMainForm::SaveProjectClick(TObject*) {
  SaveDialog->SetTitle("Save Component Project...");
  SaveDialog->SetDefaultExt("bwp");
  SaveDialog->SetInitialDir(GetCurrentDir());
  // Proposes the file last loaded or saved; after ClearProjectClick the name is empty.
  SaveDialog->SetFileName(projectFile_);
  if (!SaveDialog->Execute()) return;
  projectFile_ = SaveDialog->GetFileName();
  lblProject->SetCaption(projectFile_);
  WriteProject(projectFile_);
}

void TMainForm::LoadProjectClick(TObject*) {
  OpenDialog->SetTitle("Select Project...");
  OpenDialog->SetDefaultExt("bwp");
  OpenDialog->SetFilter("Component projects (*.bwp)|*.bwp|All files (*.*)|*.*");
  if (!OpenDialog->Execute()) return;
  projectFile_ = OpenDialog->GetFileName();
  lblProject->SetCaption(projectFile_);
  try {
    ReadProject(projectFile_);
  } catch (...) {
    // The names may already be filled in when the scan fails, so the button follows the unit name
    // on this path too. Setting the text from code fires no OnExit, hence NamesChanged does not do
    // it.
    btnGenerate->SetEnabled(!edUnit->GetText().empty());
    throw;
  }
  btnGenerate->SetEnabled(!edUnit->GetText().empty());
}

void TMainForm::ClearProjectClick(TObject*) {
  // The items go before the nodes they point at, so no item is left with a pointer to a freed
  // node.
  tvStructure->GetItems()->Clear();
  reader_.ClearTree();
  projectFile_.clear();
  lblProject->SetCaption("<none>");
  lblSource->SetCaption("<None>");
  edComponent->SetText("");
  edUnit->SetText("");
  ClearGrid(sgProperties);
  ClearGrid(sgPublished);
  mmSource->GetLines()->Clear();
  mmResult->GetLines()->Clear();
  btnScanSource->SetEnabled(false);  // no source to scan until one is selected
  // NamesChanged turns this on again once a name is entered, and LoadProjectClick does so for a
  // loaded unit name.
  btnGenerate->SetEnabled(false);
  btnSaveGenerated->SetEnabled(false);
}

void TMainForm::ExitClick(TObject*) { Close(); }
void TMainForm::HelpClick(TObject*) { WinExec("Winhelp BRATH_D2.HLP", SW_SHOWNORMAL); }

// The form stream finds its handlers by these texts, so renaming one here means renaming it in the
// form as well. Handlers assigned in the constructor need no entry.
IMPLEMENT_CLASS(TMainForm) {
  PublishedMethod("SelectSourceClick", &TMainForm::SelectSourceClick);
  PublishedMethod("ScanSourceClick", &TMainForm::ScanSourceClick);
  PublishedMethod("SaveProjectClick", &TMainForm::SaveProjectClick);
  PublishedMethod("LoadProjectClick", &TMainForm::LoadProjectClick);
  PublishedMethod("ClearProjectClick", &TMainForm::ClearProjectClick);
  PublishedMethod("ExitClick", &TMainForm::ExitClick);
  PublishedMethod("HelpClick", &TMainForm::HelpClick);
  PublishedMethod("GenerateClick", &TMainForm::GenerateClick);
  PublishedMethod("SaveGeneratedClick", &TMainForm::SaveGeneratedClick);
  PublishedMethod("PublishClick", &TMainForm::PublishClick);
  PublishedMethod("UnPublishClick", &TMainForm::UnPublishClick);
  PublishedMethod("StructureChange", &TMainForm::StructureChange);
  PublishedMethod("FormShow", &TMainForm::FormShow);
}

// ---- Text viewer ----------------------------------------------------------------------------------
TVwBox::TVwBox(TComponent* owner) : TForm(owner) {
  InitForm();
  Memo = Find<TMemo>(this, "Memo");
  OKButton = Find<TButton>(this, "OKButton");
  // The size was set before the two controls were looked up, so the layout is made once here.
  FormResize(this);
}

// The memo fills the client area less 28 pixels; OK sits 27 pixels above the bottom.
void TVwBox::FormResize(TObject*) {
  // Nothing can be laid out until both controls are known.
  if (!Memo || !OKButton) return;
  // A client height of 300 gives a memo 272 high with OK at 273. Below 28 the memo's height stops
  // at 0 and does not turn negative.
  Memo->SetBounds(0, 0, GetClientWidth(), std::max(0, GetClientHeight() - 28));
  OKButton->SetTop(GetClientHeight() - 27);
}

void TVwBox::Resize() {
  // The inherited work comes first, so the layout below has the last word on the positions.
  TForm::Resize();
  FormResize(this);
}

// Lays the controls out once more whenever the window becomes active, even if its size did not
// change.
void TVwBox::Activate() {
  TForm::Activate();
  FormResize(this);
}

IMPLEMENT_CLASS(TVwBox) { PublishedMethod("FormResize", &TVwBox::FormResize); }
