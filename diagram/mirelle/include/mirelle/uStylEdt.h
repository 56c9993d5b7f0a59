// Mirelle's main form: the open style library as a tree, editing pages for the library, a
// vertex style (with its draw, data and bitmap items) and an edge style, and a diagram box
// above them showing a preview of the selected style.
#pragma once
#include <vcl/Forms.h>

#include <string>

class TPanel;
class TTreeView;
class TTreeNode;
class TPageControl;
class TTabSheet;
class TEdit;
class TComboBox;
class TButton;
class TPaintBox;
class TShape;
class TImage;
class TCheckBox;
class TUpDown;
class TStatusBar;
class TPopupMenu;
class TOpenDialog;
class TSaveDialog;
class TColorDialog;
class TFontDialog;
class TPen;
class TOfficeButton;
class TProject;
class TQZDiagramBox;
class TQZEditActor;
class TQZStyleLibrary;
class TQZVertex;
class TQZEdge;
class TQZVertexStyle;
class TQZEdgeStyle;
class TQZStyleItem;

// The library has unsaved changes.
extern bool LibraryChanged;

class TfrmMain : public TForm {
  DECLARE_CLASS(TfrmMain, TForm)
public:
  explicit TfrmMain(TComponent* owner);
  ~TfrmMain() override;

  // ---- Components of the form resource
  TPanel* pnlToolbar = nullptr;
  TOfficeButton* btnNew = nullptr;
  TTreeView* tvLibrary = nullptr;
  TPageControl* pcEdit = nullptr;
  TTabSheet *tsLibrary = nullptr, *tsVertex = nullptr, *tsEdge = nullptr;
  TPageControl* pcVS = nullptr;
  TTabSheet *tsDrawItems = nullptr, *tsDataItems = nullptr, *tsBitmap = nullptr;
  TEdit* edLibname = nullptr;
  TEdit *edVSName = nullptr, *edVSWidth = nullptr, *edVSHeight = nullptr;
  TComboBox* cbVSResize = nullptr;
  // Per inner page (0 draw, 1 data, 2 bitmap): name list, coordinates, mode and adjusts.
  TComboBox* cbItems[3] = {};
  TEdit* edCoord[3][4] = {};
  TComboBox *cbMode[3] = {}, *cbHAdjust[3] = {}, *cbVAdjust[3] = {};
  TComboBox* cbDIShape = nullptr;
  TPaintBox* pbDIPen = nullptr;
  TShape *shDIBrush = nullptr, *shDABrush = nullptr;
  TEdit* edDAData = nullptr;
  TComboBox* cbDAAlign = nullptr;
  TPanel* pnlDAFont = nullptr;
  TImage* imBIPreview = nullptr;
  TCheckBox *chkBILock = nullptr, *chkBIVisible = nullptr;
  TEdit *edESName = nullptr, *edESWidth = nullptr;
  TShape* shESColor = nullptr;
  TComboBox* cbESStyle = nullptr;
  TUpDown* udESWidth = nullptr;
  TCheckBox *chkESSource = nullptr, *chkESTarget = nullptr;
  TStatusBar* sbStatus = nullptr;
  TPopupMenu* pmTree = nullptr;
  TOpenDialog *OpenDialog = nullptr, *OpenBitmap = nullptr;
  TSaveDialog *SaveDialog = nullptr, *SaveBitmap = nullptr;
  TColorDialog* ColorDialog = nullptr;
  TFontDialog* FontDialog = nullptr;
  TProject* Mirelle = nullptr;
  // ---- Made here
  TQZDiagramBox* QZB = nullptr;
  TQZEditActor* Actor = nullptr;
  TQZStyleLibrary* SL = nullptr;
  TPen* SamplePen = nullptr;  // the pen sample's pen

  // ---- Editor state
  TTreeNode *RootNode = nullptr, *VertexNode = nullptr, *EdgeNode = nullptr;
  TQZVertex *PreviewVertex1 = nullptr, *PreviewVertex2 = nullptr;
  TQZEdge* PreviewEdge = nullptr;

  // ---- Commands and events (bound by name from the form resource)
  void NewLibraryClick(TObject* sender);
  void OpenLibraryClick(TObject* sender);
  void SaveLibraryClick(TObject* sender);
  void CloseLibraryClick(TObject* sender);
  void NewVertexStyleClick(TObject* sender);
  void NewEdgeStyleClick(TObject* sender);
  void DeleteStyleClick(TObject* sender);
  void SavePreviewClick(TObject* sender);
  void HelpClick(TObject* sender);
  void CloseClick(TObject* sender);
  void ExpandAllClick(TObject* sender);
  void CollapseAllClick(TObject* sender);
  void LibApplyClick(TObject* sender);
  void LibDiscardClick(TObject* sender);
  void VSApplyClick(TObject* sender);
  void VSDiscardClick(TObject* sender);
  void NewItemClick(TObject* sender);
  void RenameItemClick(TObject* sender);
  void DeleteItemClick(TObject* sender);
  void GenerateClick(TObject* sender);
  void ESApplyClick(TObject* sender);
  void ESDiscardClick(TObject* sender);
  void EdgeColorSelectClick(TObject* sender);
  void PenSelectClick(TObject* sender);
  void DrawBrushSelectClick(TObject* sender);
  void DataBrushSelectClick(TObject* sender);
  void FontSelectClick(TObject* sender);
  void BitmapSelectClick(TObject* sender);
  void DIListChange(TObject* sender);
  void DAListChange(TObject* sender);
  void BIListChange(TObject* sender);
  void PenPaint(TObject* sender);
  void TreeChange(TObject* sender, TTreeNode* node);
  void FormShow(TObject* sender);
  void FormResize(TObject* sender);
  void FormCloseQuery(TObject* sender, bool& canClose);

  // ---- Steps
  // Asks to save a changed library; false when the user cancelled the save (the command
  // that asked is then cancelled too).
  bool AskSaveLibrary();
  void BuildLibraryTree();
  void ClearLibraryTree();
  void ShowEdgeStyle();
  void ShowVertexStyle();
  // Shows page alone among the library, vertex and edge pages; the page control enabled or not.
  void ShowOnlyPage(TTabSheet* page, bool enabled);
  // Widens the toolbar's buttons to their captions and lays them out in their groups.
  void FitToolbarButtons();
  void ShowDrawItem();
  void ShowDataItem();
  void ShowBitmapItem();
  TQZVertexStyle* SelectedVertexStyle();
  TQZEdgeStyle* SelectedEdgeStyle();
  // The inner page shown: 0 DrawItems, 1 DataItems, 2 Bitmap.
  int ActiveItemPage();
  // Saves through a temporary file and a rename; false (with the error shown) on failure.
  bool SaveLibraryTo(const std::string& fileName);

  // Names the item kinds in messages.
  static const char* ItemKind(int page);

private:
  void ResetItemPages();
  void FreeStyles();
  std::string GetDataText(int id, const std::string& fieldName, TObject* object);
  TQZStyleItem* FindItem(TQZVertexStyle* style, int page, const std::string& name);
  std::string ItemListName(int page);
  TRect lastVertexRect_{};
  bool haveLastRect_ = false;
  bool askedOnClose_ = false;
};

extern TfrmMain* frmMain;
