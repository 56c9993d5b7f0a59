// The Pelmarker resource browser: the main window over one executable image's resource tree
// (list, picture, text and hex views), single resources saved, every resource exported, and
// the export options dialog.
#pragma once
#include <resimage/ResourceExport.h>
#include <vcl/Forms.h>

#include <memory>
#include <string>

class TExeImage;
class TResourceItem;
class TResourceList;
class TTreeView;
class TTreeNode;
class TListView;
class TImage;
class TMemo;
class TNotebook;
class TPanel;
class TStatusBar;
class TRadioGroup;
class TImageList;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TSaveDialog;
class TBmpToGif;
class TBitmap;
class THexDump;
class TSplitControl;

class TExportOptionsDlg : public TForm {
  DECLARE_CLASS(TExportOptionsDlg, TForm)
public:
  explicit TExportOptionsDlg(TComponent* owner);
  TRadioGroup* BitmapsGroup = nullptr;
  TRadioGroup* IconsGroup = nullptr;
  // The options of the radio buttons: BMP 1 (.bmp) or 2 (GIF); ICO 1 (.ico), 2 (.bmp) or 3.
  TExportOptions Options() const;
  void SetOptions(const TExportOptions& options);
};

class TPelmarkerForm : public TForm {
  DECLARE_CLASS(TPelmarkerForm, TForm)
public:
  explicit TPelmarkerForm(TComponent* owner);
  ~TPelmarkerForm() override;
  static void RegisterFormClasses();

  // The folder that holds the program (with a final separator); the export folders go below
  // it. Tests point it at a folder of their own.
  static std::string& ProgramFolder();

  TStatusBar* StatusBar = nullptr;
  TPanel* TreePanel = nullptr;
  TPanel* SplitterPanel = nullptr;
  TPanel* CaptionPanel = nullptr;
  TTreeView* TreeView = nullptr;
  TNotebook* Notebook = nullptr;
  TListView* ListView = nullptr;
  TImage* PictureView = nullptr;
  TMemo* TextView = nullptr;
  THexDump* HexView = nullptr;
  TImage* IconTarget = nullptr;
  TBitmap* WorkBitmap = nullptr;
  TImageList* SmallImages = nullptr;
  TImageList* LargeImages = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  TMainMenu* MainMenu = nullptr;
  TMenuItem* StatusBarItem = nullptr;
  TMenuItem* StyleItems[4] = {};
  TBmpToGif* GifWriter = nullptr;
  std::unique_ptr<TSplitControl> Splitter;

  TExeImage* GetImage() const { return image_.get(); }
  const std::string& GetExportFolder() const { return exportFolder_; }

  // Opens an image as the Open command does with a chosen file.
  void OpenFile(const std::string& fileName);
  void FileOpenClick(TObject*);
  void DumpAllClick(TObject*);
  void SaveResourceClick(TObject*);
  void ExitClick(TObject*);
  void OptionsClick(TObject*);
  void AboutClick(TObject*);
  void ViewMenuClick(TObject*);
  void StatusBarClick(TObject*);
  void StyleClick(TObject*);
  void TreeViewChange(TObject*, TTreeNode* node);
  void ListViewEnter(TObject*);
  void NotebookEnter(TObject*);
  void FormShow(TObject*);
  void SplitterMouseDown(TObject*, TMouseButton button, TShiftState shift, int x, int y);
  void SplitterMouseMove(TObject*, TShiftState shift, int x, int y);
  void SplitterMouseUp(TObject*, TMouseButton button, TShiftState shift, int x, int y);

  // The export options as pelmarker.ini holds them.
  static TExportOptions ReadOptions();
  static void WriteOptions(const TExportOptions& options);

private:
  void BuildTree();
  void AddItems(TTreeNode* parent, TResourceList* list);
  void EmptyViews();
  void SplitterWindowProc(TMessage& message);
  std::unique_ptr<TExeImage> image_;
  std::string exportFolder_;
  bool shown_ = false;
  TWndMethod splitterOldProc_;
};

extern TPelmarkerForm* PelmarkerForm;
extern TExportOptionsDlg* ExportOptionsDlg;
