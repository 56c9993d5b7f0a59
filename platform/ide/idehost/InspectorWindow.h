// The object inspector's window: the component list at the top selects; the selected
// components' published properties and events in two pages, a row each (name, value) made by
// the registered property editors. A value list is a drop-down (choosing sets the value), a
// dialog editor has an ellipsis button, rows with sub-properties expand with their "+" button;
// typing a value and Enter sets it through the editor (an error shows in a message box and
// the old value stays). With several components selected, the rows are the properties they
// have in common and a value is set on all of them.
#pragma once
#include "Workspace.h"

#include <classes/Component.h>
#include <vcl/Controls.h>

#include <functional>
#include <set>
#include <string>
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

  std::function<void(TComponent*)> OnSelectComponent;  // the component list picked one
  std::function<void()> OnValueChanged;                // a value was set or a dialog ran

private:
  struct Row {
    std::string path;  // "Font.Size" for a sub-property
    std::string name;
    int level = 0;
    bool event = false;
    TControl* label = nullptr;
    TWinControl* editor = nullptr;  // a TEdit or a TComboBox
  };
  void Rebuild();
  void FillComponentList();
  void AddRow(const TInspectorRow& row, const std::string& path, bool expandable, int top);
  void ComponentListChange(TObject* sender);
  void TabChange(TObject* sender);
  void EditorKeyDown(TObject* sender, Word& key, TShiftState shift);
  void ValueListChange(TObject* sender);
  void EllipsisClick(TObject* sender);
  void ExpandClick(TObject* sender);
  void SetValue(const std::string& path, const std::string& value);
  Row* RowOf(TObject* control);
  std::vector<TPersistent*> Persistents() const;

  Workspace& workspace_;
  TForm* form_ = nullptr;
  TComboBox* components_ = nullptr;
  TTabControl* tabs_ = nullptr;
  TScrollBox* rowsBox_ = nullptr;
  std::vector<TComponent*> selection_;
  std::vector<TComponent*> listed_;  // the component list's entries
  std::vector<Row> rows_;
  std::vector<TControl*> rowControls_;
  std::set<std::string> expanded_;
  bool expandAll_ = false;
  bool dirty_ = true;
  bool listDirty_ = true;
};

}  // namespace idehost
