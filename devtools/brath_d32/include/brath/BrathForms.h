// brath_d32, the component generator's window: a form file's component tree, the properties
// of the chosen component, the properties the new panel component publishes, the generated
// unit, and the project file that keeps this work; and the plain text viewer dialog.
#pragma once
#include <formreader/FormReader.h>
#include <unitgen/UnitGenerator.h>
#include <vcl/Forms.h>

#include <memory>
#include <string>
#include <vector>

class TTreeView;
class TTreeNode;
class TPageControl;
class TStringGrid;
class THeaderControl;
class THeaderSection;
class TMemo;
class TEdit;
class TLabel;
class TButton;
class TOpenDialog;
class TSaveDialog;

class TMainForm : public TForm {
  DECLARE_CLASS(TMainForm, TForm)
public:
  explicit TMainForm(TComponent* owner);
  ~TMainForm() override;
  static void RegisterFormClasses();
  // The folder that holds the program (with a final separator): the default class file
  // class.cls is there. Tests point it at a folder of their own.
  static std::string& ProgramFolder();

  TTreeView* tvStructure = nullptr;
  TPageControl* pcPages = nullptr;
  TLabel* lblSource = nullptr;
  TLabel* lblProject = nullptr;
  TButton* btnScanSource = nullptr;
  TEdit* edComponent = nullptr;
  TEdit* edUnit = nullptr;
  TButton* btnGenerate = nullptr;
  TButton* btnSaveGenerated = nullptr;
  THeaderControl* hdrProperties = nullptr;
  TStringGrid* sgProperties = nullptr;
  TButton* btnPublish = nullptr;
  TMemo* mmSource = nullptr;
  THeaderControl* hdrPublished = nullptr;
  TStringGrid* sgPublished = nullptr;
  TButton* btnUnPublish = nullptr;
  TMemo* mmResult = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;

  TClassPropertyTable& Table() { return table_; }
  TFormFileReader& Reader() { return reader_; }
  const std::string& ProjectFile() const { return projectFile_; }

  // The published rows as the grid holds them (the trailing empty row left out).
  std::vector<TPublishedRow> PublishedRows() const;
  // The unit file that belongs to a form file: its extension replaced by ".PAS".
  static std::string UnitFileName(const std::string& path);
  // The unit name made from a component name and the component name made from a unit name.
  static std::string UnitNameFor(const std::string& componentName);
  static std::string ComponentNameFor(const std::string& unitName);

  // The commands.
  void SelectSourceClick(TObject*);
  void ScanSourceClick(TObject*);
  void SaveProjectClick(TObject*);
  void LoadProjectClick(TObject*);
  void ClearProjectClick(TObject*);
  void ExitClick(TObject*);
  void HelpClick(TObject*);
  void GenerateClick(TObject*);
  void SaveGeneratedClick(TObject*);
  void PublishClick(TObject*);
  void UnPublishClick(TObject*);
  void StructureChange(TObject*, TTreeNode* node);
  void PublishedDblClick(TObject*);
  void PublishedMouseDown(TObject*, TMouseButton button, TShiftState shift, int x, int y);
  void PublishedSelectCell(TObject*, int col, int row, bool& canSelect);
  void ComponentExit(TObject*);
  void UnitExit(TObject*);
  void HeaderSectionResize(THeaderControl* header, THeaderSection* section);
  void FormShow(TObject*);

  // Scan Source on the path in the source label; Save and Load on a chosen path.
  void ScanSource(const std::string& path);
  void WriteProject(const std::string& path);
  void ReadProject(const std::string& path);

private:
  void BuildTree();
  void ClearGrid(TStringGrid* grid);
  void ColumnWidthsFromHeaders();
  void NamesChanged();
  void AddPublishedRow(const TPublishedRow& row);
  TClassPropertyTable table_;
  TFormFileReader reader_;
  std::string projectFile_;
  int lastMouseX_ = 0, lastMouseY_ = 0;
  bool shown_ = false;
};

class TVwBox : public TForm {
  DECLARE_CLASS(TVwBox, TForm)
public:
  explicit TVwBox(TComponent* owner);
  TMemo* Memo = nullptr;
  TButton* OKButton = nullptr;
  void FormResize(TObject*);

protected:
  void Activate() override;
  void Resize() override;
};

extern TMainForm* MainForm;
extern TVwBox* VwBox;
