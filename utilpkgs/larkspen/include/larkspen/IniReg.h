// The design-time side of TFerrant: the editor of its Items (TIniDialog, opened by the
// property editor TIniProperty from the inspector's ellipsis, and by the component editor
// TIniMgrCEditor from its verb or a double click), in which the developer picks, for each
// managed property, the component of the form under design, one of its manageable
// properties, a default, the section and the identifier, and whether the value is read-only.
//
// The dialog shows at most 20 item lines; lines beyond them are kept and written back after
// the edited ones. ";" separates the fields of an item, so the default, section and
// identifier fields refuse it.
#pragma once
#include <ide/DsgnIntf.h>
#include <vcl/Forms.h>
#include <vcl/ListBox.h>

#include <string>
#include <vector>

class TBitBtn;
class TBitmap;
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TListBox;
class TPanel;

namespace IniReg {
// The most item lines the dialog holds.
constexpr int MaxItems = 20;
// Replaces field `index` (from 0) of the ";"-separated item by value; false (item unchanged)
// when the item has fewer than `index` separators.
bool Replace(std::string& item, int index, const std::string& value);
// The package's help file (beside the package's library).
std::string HelpFileName();
}  // namespace IniReg

// The Items editor: dialog only (an ellipsis in the inspector).
class TIniProperty : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  // Runs TIniDialog on the first 20 lines of Items; OK writes the lines back (those beyond
  // the twentieth after them).
  void Edit() override;
};

// The component editor of TFerrant: one verb, "E&dit Managed Properties"; it and a double
// click open the editor of the property named Items.
class TIniMgrCEditor : public TDefaultEditor {
public:
  using TDefaultEditor::TDefaultEditor;
  void Edit() override;
  void ExecuteVerb(int index) override;
  std::string GetVerb(int index) override;
  int GetVerbCount() override;
};

class TIniDialog : public TForm {
  DECLARE_CLASS(TIniDialog, TForm)
  DECLARE_MESSAGE_MAP
public:
  explicit TIniDialog(TComponent* owner);
  ~TIniDialog() override;

  // The property editor that opened the dialog: through it the form under design and the
  // designer's lookup of components by name.
  void SetEditor(TPropertyEditor* editor) { editor_ = editor; }
  TPropertyEditor* GetEditor() const { return editor_; }
  // Fills the list from items (the first 20 lines; the rest is kept aside) and the section
  // and identifier lists from their fields.
  void LoadItems(TStrings* items);
  // The list's lines followed by the lines kept aside.
  std::vector<std::string> ResultLines();

  TLabel* Label1 = nullptr;
  TListBox* lbItemsManaged = nullptr;
  TButton* btnAdd = nullptr;
  TButton* btnDelete = nullptr;
  TBitBtn* btnHelp = nullptr;
  TPanel* Panel1 = nullptr;
  TComboBox* cmbComponent = nullptr;
  TComboBox* cmbProperty = nullptr;
  TEdit* edtDefault = nullptr;
  TComboBox* cmbDefault = nullptr;
  TComboBox* cmbSection = nullptr;
  TComboBox* cmbIdentifier = nullptr;
  TCheckBox* chkReadOnly = nullptr;
  TButton* btnOK = nullptr;
  TBitBtn* btnCancel = nullptr;

  // ---- Handlers (published for the form resource)
  void FormShow(TObject* sender);
  void FormResize(TObject* sender);
  void lbItemsManagedClick(TObject* sender);
  void lbItemsManagedDrawItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state);
  void cmbComponentDrawItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state);
  void btnAddClick(TObject* sender);
  void btnDeleteClick(TObject* sender);
  void btnHelpClick(TObject* sender);
  void cmbComponentChange(TObject* sender);
  void cmbPropertyChange(TObject* sender);
  void edtDefaultChange(TObject* sender);
  void edtDefaultExit(TObject* sender);
  void cmbDefaultExit(TObject* sender);
  void cmbSectionChange(TObject* sender);
  void cmbIdentifierChange(TObject* sender);
  void cmbSectionExit(TObject* sender);
  void cmbIdentifierExit(TObject* sender);
  void chkReadOnlyClick(TObject* sender);

protected:
  void WMGetMinMaxInfo(TMessage& message);
  // F1 on a control: the pop-up of its own help context.
  void WMHelp(TMessage& message);
  // Enter in the section or identifier combo takes its text into the combo's list.
  void CMChildKey(TMessage& message);

private:
  TCustomForm* DesignForm() const;
  // The component an item's field 0 names: the designed form for its name (case-sensitive),
  // else the designer's component of that name.
  TComponent* ComponentNamed(const std::string& name) const;
  std::string SelectedLine();
  // Stores line in place of the selected one and selects the first equal line (letter case
  // ignored); validates it unless told not to.
  void StoreLine(const std::string& line, bool validate);
  void SetField(int index, const std::string& value);
  void ValidateLine(int index);
  void EnableDetails(bool enable);
  void RefreshComponent(const std::string& line);
  void RefreshProperties(const std::string& line);
  void RefreshDefault(const std::string& line);
  void FillProperties(TComponent* component);
  void TakeIntoList(TComboBox* combo);
  // The chosen entry of a list combo; empty when none.
  static std::string Chosen(TComboBox* combo);
  // Clears what a component change (with the property) or a property change resets.
  void ClearAfter(bool property);
  // Drops every ";" from the control's text (a field cannot hold one).
  static bool RefuseSeparators(TWinControl* control);
  // Text typed into the default, section or identifier: ";" refused, then stored into field
  // (none for -1: the default is stored when the edit is left).
  void FieldTyped(TWinControl* control, int field);

  TPropertyEditor* editor_ = nullptr;
  TBitmap* marks_ = nullptr;
  std::vector<std::string> kept_;  // the Items lines beyond the twentieth
  bool stripping_ = false;
  bool updating_ = false;
};
