// TfrmCodeForm: the quick-code expert's non-modal window. A sorted list of snippet names on
// the left, the snippet's description and code on the right, buttons to insert, add, delete,
// save, cancel, close and refresh. The snippets live in the IDE's code-template file.
#pragma once
#include <skarbell/CodeLibrary.h>
#include <vcl/Forms.h>

class TListBox;
class TEdit;
class TMemo;
class TButton;
class TPanel;
class TLabel;
class TPopupMenu;
class TIdeServices;
class TMoveablePane;

class TfrmCodeForm : public TForm {
  DECLARE_CLASS(TfrmCodeForm, TForm)
public:
  TfrmCodeForm(TComponent* owner, TIdeServices* services);
  // Empty name, no selection, empty description and code, browsing.
  void Reset();
  // Reads the template file again and browses.
  void LoadSnippets();

  enum class TEditState { Browsing, Adding, Modified };
  TEditState State() const { return state_; }

private:
  TButton* AddButton(TWinControl* parent, const char* name, const char* caption, const char* hint, int& x,
                     void (TfrmCodeForm::*handler)(TObject*));
  void SetBrowsing();
  void ShowSelected();
  void SaveFile();
  bool SaveChanges();  // false when refused (the window then stays as it is)
  void ReadSettings();
  void WriteSettings();

  void InsertClick(TObject*);
  void AddClick(TObject*);
  void DeleteClick(TObject*);
  void SaveClick(TObject*);
  void CancelClick(TObject*);
  void CloseClick(TObject*);
  void RefreshClick(TObject*);
  void ListClick(TObject*);
  void EditChange(TObject*);
  void DescriptionResize(TObject*);
  // The list's width changed (settings, splitter): the name edit over it follows, and so does
  // the smallest size the window can be dragged to.
  void ListResize(TObject*);
  void CutClick(TObject*);
  void CopyClick(TObject*);
  void PasteClick(TObject*);
  void FontClick(TObject*);
  void FormCloseQuery(TObject*, bool& canClose);
  void FormClose(TObject*, TCloseAction& action);
  int Ask(const std::string& text, UINT flags);

  TIdeServices* services_;
  TCodeLibrary library_;
  std::string fileName_;
  std::string remembered_;  // the name of the snippet the edits belong to
  TEditState state_ = TEditState::Browsing;
  bool loading_ = false;
  TPanel* toolbar_ = nullptr;
  TPanel* listPanel_ = nullptr;
  TPanel* editPanel_ = nullptr;
  TPanel* descPanel_ = nullptr;
  TLabel* descLabel_ = nullptr;
  TPanel* namePanel_ = nullptr;
  TMoveablePane* pane_ = nullptr;
  TListBox* list_ = nullptr;
  TEdit* name_ = nullptr;
  TEdit* description_ = nullptr;
  TMemo* code_ = nullptr;
  TPopupMenu* codeMenu_ = nullptr;
  TButton *insert_ = nullptr, *add_ = nullptr, *delete_ = nullptr, *save_ = nullptr, *cancel_ = nullptr,
          *close_ = nullptr, *refresh_ = nullptr;
};
