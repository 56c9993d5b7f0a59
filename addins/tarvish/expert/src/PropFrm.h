// TPropForm: the add-in's preferences dialog ("Tarvish Properties"): the menu shortcut, the
// default extensions, three display options and the file aliases.
#pragma once
#include <vcl/Forms.h>

#include <string>
#include <vector>

class TPageControl;
class TTabSheet;
class THotKey;
class TEdit;
class TCheckBox;
class TListView;
class TListItem;
class TPopupMenu;
class TButton;
class TComboBox;

class TPropForm : public TForm {
  DECLARE_CLASS(TPropForm, TForm)
public:
  // specBox: the search form's file pattern box (OK on the alias page puts the selected
  // alias's name there); may be null.
  TPropForm(TComponent* owner, TComboBox* specBox);
  ~TPropForm() override;

  // The aliases, in the user's order (loaded by the search form from its settings file).
  std::vector<std::string> AliasNames, AliasSpecs;
  std::string ResolveAlias(const std::string& text) const;

  // Fills the list view from the two lists (on show).
  void LoadList();
  // The list view's rows back into the two lists (on OK).
  void StoreList();

  // The alias page's commands, also reached by keys and the pop-up menu.
  void NewAlias();
  void EditAliasSpec();
  void DeleteAlias();
  // Moves row from onto row to as dragging does.
  void MoveAlias(int from, int to);

  THotKey* HotKey;
  TEdit* DefaultExts;
  TCheckBox* FetchString;
  TCheckBox* AutoExpand;
  TCheckBox* AutoUpdate;
  TPageControl* Pages;
  TTabSheet* PrefsPage;
  TTabSheet* AliasPage;
  TListView* AliasList;
  TPopupMenu* AliasMenu;
  TButton* OkButton;
  TButton* CancelButton;

protected:
  void CreateParams(TCreateParams& params) override;

private:
  void FormShow(TObject* sender);
  void OkClick(TObject* sender);
  void ListKeyDown(TObject* sender, Word& key, TShiftState shift);
  void ListDblClick(TObject* sender);
  void ListEdited(TObject* sender, TListItem* item, std::string& s);
  void ListDragOver(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept);
  void ListDragDrop(TObject* sender, TObject* source, int x, int y);
  void ListEndDrag(TObject* sender, TObject* target, int x, int y);
  void HotKeyChange(TObject* sender);
  void MenuNew(TObject*) { NewAlias(); }
  void MenuEdit(TObject*) { EditAliasSpec(); }
  void MenuDelete(TObject*) { DeleteAlias(); }

  TComboBox* specBox_;
};
