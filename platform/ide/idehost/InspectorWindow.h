// The object inspector's window: the component list at the top selects; the selected
// components' published properties and events in two pages, a row each (name, value) made by
// the registered property editors. A value list is a drop-down (choosing sets the value), a
// dialog editor has an ellipsis button, rows with sub-properties expand with their "+" button
// at every depth (Font, then Font.Style, then its elements as True/False rows). A typed value
// is set through the editor when the row is left (Enter, Tab, a click elsewhere, the window
// deactivated); Escape puts the shown value back. A refused value shows its error in a
// message box and the old value stays. A click into a value selects its text. After a value
// is set the rows keep their place and the focused row stays focused. With several
// components selected, the rows are the properties they have in common and a value is set on
// all of them.
#pragma once
#include "FormChanges.h"
#include "Workspace.h"

#include <classes/Component.h>
#include <ide/DsgnIntf.h>
#include <vcl/Controls.h>

#include <functional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

class TButton;
class TComboBox;
class TControl;
class TForm;
class TScrollBox;
class TTabControl;
class TWinControl;
struct TInspectorRow;

namespace idehost {

class InspectorWindow : public TObject {
public:
  explicit InspectorWindow(Workspace& workspace);
  ~InspectorWindow() override;
  TForm* Form() const { return form_; }
  void Show();
  // Shows these components (rebuilt at the next Poll).
  void SetSelection(const std::vector<TComponent*>& selection);
  // Rebuilds what changed; called between messages, so no control is freed inside its own
  // event.
  void Poll();
  // Every row as it shows: "name = value", sub-properties indented by two blanks (each row
  // with sub-properties expanded), the properties' page then the events' page, each after a
  // line "page Properties" / "page Events".
  std::vector<std::string> Lines();
  // As a user does it: types text into the row of path (on its page, the rows above it
  // expanded) and leaves the row; clicks the ellipsis button of a row. A refused value or a
  // dialog's error is raised here instead of shown. EDesignError when no such row shows.
  void TypeIntoRow(const std::string& path, const std::string& text);
  void ClickEllipsis(const std::string& path);
  // The text the row of path shows.
  std::string RowText(const std::string& path);

  std::function<void(TComponent*)> OnSelectComponent;  // the component list picked one
  std::function<void()> OnValueChanged;                // a value was set or a dialog ran

private:
  struct Row {
    std::string path;  // "Font.Style.fsBold" for a sub-property
    std::string name;
    std::string value;  // the value shown when the row was filled (or last set)
    int level = 0;
    bool event = false;
    bool expandable = false;
    TPropertyAttributes attributes;
    // The value list as its combo box holds it. A list may name every component of the form,
    // so it is fetched when the row is entered, a key is pressed in it or its drop-down
    // opens, not each time the rows are brought in step; `valuesCurrent` is cleared then.
    std::vector<std::string> values;
    bool valuesCurrent = false;
    TControl* label = nullptr;
    TWinControl* editor = nullptr;  // a TEdit or a TComboBox
  };
  // The rows the current page shows (those under collapsed rows left out).
  std::vector<Row> WantedRows();
  void Rebuild();
  void FillComponentList();
  void AddRow(Row row, int top);
  // True when the rows on the window are those wanted with other values or value lists at most.
  bool SameLayout(const std::vector<Row>& wanted) const;
  void ShowValue(Row& row, const std::string& value);
  // Puts a row's new value list in its combo box, changing only the entries that differ.
  void ShowValues(Row& row, std::vector<std::string> values);
  // Fetches a row's value list when it is not current and shows it; text typed into the row
  // stays.
  void LoadValues(Row& row);
  void ComponentListChange(TObject* sender);
  void TabChange(TObject* sender);
  void EditorKeyDown(TObject* sender, Word& key, TShiftState shift);
  void EditorEnter(TObject* sender);
  void EditorExit(TObject* sender);
  void FormDeactivate(TObject* sender);
  void ValueListChange(TObject* sender);
  void ValueListDropDown(TObject* sender);
  void EllipsisClick(TObject* sender);
  void ExpandClick(TObject* sender);
  // Sets a row's typed text when it differs from the shown value.
  void Commit(Row& row);
  void SetValue(const std::string& path, const std::string& value);
  Row* RowOf(TObject* control);
  // The row of path with every row expanded (the page turned to it).
  Row& ShowRow(const std::string& path);
  void RunDialog(const std::string& path);
  void EndScriptedEdit();
  std::vector<TPersistent*> Persistents() const;

  Workspace& workspace_;
  TForm* form_ = nullptr;
  TComboBox* components_ = nullptr;
  TTabControl* tabs_ = nullptr;
  TScrollBox* rowsBox_ = nullptr;
  std::vector<TComponent*> selection_;
  std::vector<TComponent*> listed_;  // the component list's entries
  // What each entry shows ("Name: Class") and the type it was made for: an entry still shows
  // its component while the component, its type and its name are the same.
  struct ListedText {
    const std::type_info* type = nullptr;
    std::string text;
  };
  std::vector<ListedText> listedTexts_;
  FormChanges listChanges_;  // since the component list was last filled
  std::vector<Row> rows_;
  std::vector<TControl*> rowControls_;
  std::set<std::string> expanded_;
  bool expandAll_ = false;
  bool raiseErrors_ = false;  // a scripted edit: errors go to the caller
  TObject* selectPending_ = nullptr;  // the editor just entered: its text is selected again
  std::string focusedPath_;             // the row entered last
  bool dirty_ = true;
  bool listDirty_ = true;
};

}  // namespace idehost
