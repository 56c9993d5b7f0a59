// The source-search expert (menu item "&Wendrith") and its search form TSourceExptForm.
#pragma once
#include "Settings.h"

#include <tarvish/IdeSearchServices.h>
#include <tarvish/SearchThread.h>
#include <tarvish/SearchView.h>

#include <ide/ToolIntf.h>
#include <vcl/Forms.h>

#include <map>
#include <memory>
#include <vector>

class TComboBox;
class TCheckBox;
class TGroupBox;
class TButton;
class TTreeView;
class TTreeNode;
class TPanel;
class TPopupMenu;
class TMenuItem;
class TImageList;
class TIniFile;
class TPropForm;
class TSourceExpert;

// The IDE's window that owns the add-in's forms (the entry sets it from IdeOwnerWindow; null
// leaves them owned by the application's window). The host's application is not changed.
HWND TarvishOwnerWindow();
void SetTarvishOwnerWindow(HWND window);

class TSourceExptForm : public TForm, public TSearchResultsView {
  DECLARE_CLASS(TSourceExptForm, TForm)
public:
  TSourceExptForm(TComponent* owner, TIdeServices* services);
  ~TSourceExptForm() override;

  void SetExpert(TSourceExpert* expert) { expert_ = expert; }
  void SetPropForm(TPropForm* form);
  TPropForm* GetPropForm() const { return propForm_; }

  // The settings as the form holds them now (its controls included).
  TSearchSettings CurrentSettings();
  bool Searching() const { return runner_.GetSearching(); }

  void Search();
  void CloseOrCancel();
  void OpenSelected();
  void ShowProperties();
  // Adds text to a history box's list and shows its front entry.
  static void AddHistory(TComboBox* box, const std::string& text);

  // TSearchResultsView
  void BeginTreeUpdate() override;
  void EndTreeUpdate() override;
  int AddFileNode(const std::string& text, const std::string& fileName) override;
  void AddLineNode(int fileNode, const std::string& text, int line) override;
  void SelectNode(int node) override;
  void ExpandNode(int node) override;
  void FullExpand() override;
  std::string GetStatusText() override;
  void SetStatusText(const std::string& text) override;
  void ShowError(const std::string& message) override;

  TComboBox* SearchText;
  TComboBox* FileSpec;
  TCheckBox* CurrentProject;
  TGroupBox* OptionGroup;
  TGroupBox* OutputGroup;
  TCheckBox* CaseSensitive;
  TCheckBox* WholeWords;
  TCheckBox* UseExpressions;
  TCheckBox* SubDirectories;
  TCheckBox* FilesOnly;
  TCheckBox* LineNumbers;
  TButton* SearchButton;
  TButton* CloseButton;
  TTreeView* Results;
  TPanel* Status;
  TPopupMenu* TreeMenu;
  TMenuItem *ExpandItem, *CollapseItem, *ExpandAllItem, *CollapseAllItem, *OpenItem, *PropertiesItem;

  bool FetchEditString = true, ExpandList = false, AutoUpdate = true;
  std::string DefaultExts = "pas;dpr;inc";

protected:
  void Resize() override;
  void FitOptionBoxes();
  void CreateParams(TCreateParams& params) override;

private:
  void EndSearch();
  void EnableSearchControls(bool enable);
  void SearchClick(TObject*) { Search(); }
  void CloseClick(TObject*) { CloseOrCancel(); }
  void FormKeyDown(TObject* sender, Word& key, TShiftState shift);
  void FormShow(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void ProjectClick(TObject* sender);
  void TreeDblClick(TObject* sender);
  void TreeKeyDown(TObject* sender, Word& key, TShiftState shift);
  void TreeKeyPress(TObject* sender, char& key);
  void TreeImages(TObject* sender, TTreeNode* node);
  void MenuPopup(TObject* sender);
  void ExpandClick(TObject*);
  void CollapseClick(TObject*);
  void ExpandAllClick(TObject*);
  void CollapseAllClick(TObject*);
  void OpenClick(TObject*) { OpenSelected(); }
  void PropertiesClick(TObject*) { ShowProperties(); }
  void WMGetMinMaxInfo(TMessage& message);
  void UpdateMenu();

  TIdeServices* services_;
  std::unique_ptr<TIdeSearchServices> tools_;
  std::unique_ptr<TIniFile> ini_;
  TSourceExpert* expert_ = nullptr;
  TPropForm* propForm_ = nullptr;
  // The aliases while no preferences form holds them: as read at creation, and as the
  // preferences form left them when it was detached (the expert frees it before this form).
  std::vector<std::string> aliasNames_, aliasSpecs_;
  TSearchRunner runner_;
  std::vector<TTreeNode*> nodes_;
  std::map<TTreeNode*, std::string> fileNames_;
  bool menuOnTree_ = false;
  bool stopRequested_ = false;
  TImageList* images_ = nullptr;

  DECLARE_MESSAGE_MAP
};

class TSourceExpert : public TIExpert {
public:
  // Inserts the menu item and creates both forms; raises "Unable to set shortcut" (leaving
  // nothing behind) when the IDE has no incremental-search item.
  explicit TSourceExpert(TIdeServices* services);
  std::string ExpertName() override { return "Wendrith"; }
  int ExpertStyle() override { return esAddIn; }
  int ExpertState() override;
  std::string ExpertIdString() override { return "OrrickHale.Wendrith"; }
  void ExpertExecute() override;

  void SetShortcut(Word shortcut);
  Word GetShortcut() const { return shortcut_; }
  TSourceExptForm* Form() const { return form_; }
  void Click(TIdeMenuItem* sender);

protected:
  ~TSourceExpert() override;

private:
  void Release();

  TIdeServices* services_;
  TIdeMenuItem* item_ = nullptr;
  Word shortcut_ = 0;
  TSourceExptForm* form_ = nullptr;
  TPropForm* propForm_ = nullptr;
};
