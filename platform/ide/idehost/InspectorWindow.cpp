// The object inspector's window over the design host's TObjectInspector.
#include "InspectorWindow.h"

#include <ide/Designer.h>
#include <ide/ListEdits.h>
#include <rtl/Strings.h>
#include <vcl/ComCtrls.h>
#include <vcl/ComboBox.h>
#include <vcl/Dialogs.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace idehost {

namespace {

constexpr int kLeft = 0, kTop = 114, kWidth = 244, kHeight = 620;
constexpr int kRowHeight = 21, kNameWidth = 104, kEllipsisWidth = 18;

void SelectAllOf(TObject* editor) {
  if (auto* edit = dynamic_cast<TEdit*>(editor)) edit->SelectAll();
  else if (auto* combo = dynamic_cast<TComboBox*>(editor)) combo->SelectAll();
}

}  // namespace

InspectorWindow::InspectorWindow(Workspace& workspace) : workspace_(workspace) {
  form_ = new TForm(Application);
  form_->SetName("ObjectInspector");
  form_->SetCaption("Object Inspector");
  form_->SetBorderStyle(bsSizeToolWin);
  form_->SetBounds(kLeft, kTop, kWidth, kHeight);
  components_ = new TComboBox(form_);
  components_->SetName("ComponentList");
  components_->SetParent(form_);
  components_->SetStyle(csDropDownList);
  components_->SetAlign(alTop);
  components_->OnChange = TNotifyEvent(this, &InspectorWindow::ComponentListChange);
  tabs_ = new TTabControl(form_);
  tabs_->SetName("Pages");
  tabs_->SetParent(form_);
  tabs_->SetAlign(alClient);
  tabs_->GetTabs()->Add("Properties");
  tabs_->GetTabs()->Add("Events");
  tabs_->SetTabIndex(0);
  tabs_->OnChange = TNotifyEvent(this, &InspectorWindow::TabChange);
  rowsBox_ = new TScrollBox(form_);
  rowsBox_->SetName("Rows");
  rowsBox_->SetParent(tabs_);
  rowsBox_->SetAlign(alClient);
  form_->OnDeactivate = TNotifyEvent(this, &InspectorWindow::FormDeactivate);
}

InspectorWindow::~InspectorWindow() { delete form_; }

void InspectorWindow::Show() {
  Poll();
  form_->Show();
}

void InspectorWindow::SetSelection(const std::vector<TComponent*>& selection) {
  selection_ = selection;
  dirty_ = true;
  listDirty_ = true;
}

void InspectorWindow::Poll() {
  if (listDirty_) FillComponentList();
  if (dirty_) Rebuild();
  if (TObject* pending = std::exchange(selectPending_, nullptr)) {
    // (A combo box's edit part has the focus: the form's active control is the combo box.)
    Row* row = RowOf(pending);
    if (row && form_->GetActiveControl() == row->editor) SelectAllOf(pending);
  }
}

std::vector<TPersistent*> InspectorWindow::Persistents() const {
  std::vector<TPersistent*> out;
  for (TComponent* c : selection_) out.push_back(c);
  return out;
}

void InspectorWindow::FillComponentList() {
  listDirty_ = false;
  // The entries: the form, then its components.
  TFormDesigner* designer = workspace_.CurrentDesigner();
  TComponent* root = designer ? designer->GetRoot() : nullptr;
  const std::size_t count = root ? std::size_t(root->GetComponentCount()) + 1 : 0;
  auto entry = [&](std::size_t i) { return i == 0 ? root : root->GetComponents(int(i) - 1); };
  // The entries the list already holds in front stay; only those from the first difference on
  // are put in again. Those of components the form had at the last look and that did not
  // change since are not looked at again, so a drop costs the same however many components
  // the form has; the others' texts are not made again but their types and names compared
  // (the class part of a text follows from the type).
  auto shownAs = [](const ListedText& shown, const TComponent* c) {
    const std::string& name = c->GetName();
    return shown.type == &typeid(*c) && shown.text.size() > name.size() + 1 &&
           shown.text.compare(0, name.size(), name) == 0 && shown.text[name.size()] == ':';
  };
  std::size_t same = 0;
  if (const std::optional<int> added = listChanges_.AddedFrom(designer);
      added && listed_.size() > std::size_t(*added) && listed_.front() == root && shownAs(listedTexts_.front(), root))
    same = std::size_t(*added) + 1;
  while (same < listed_.size() && same < count && listed_[same] == entry(same) && shownAs(listedTexts_[same], entry(same)))
    ++same;
  TStrings* items = components_->GetItems();
  if (same < listed_.size() || same < count) {
    items->BeginUpdate();
    for (int i = int(listed_.size()) - 1; i >= int(same); --i) items->Delete(i);
    listed_.resize(same);
    listedTexts_.resize(same);
    for (std::size_t i = same; i < count; ++i) {
      TComponent* c = entry(i);
      listed_.push_back(c);
      listedTexts_.push_back({&typeid(*c), c->GetName() + ": " + c->ClassName()});
      items->Add(listedTexts_.back().text);
    }
    items->EndUpdate();
  }
  // The entry shown stays when it still names the one selected component.
  int index = components_->GetItemIndex();
  TComponent* selected = selection_.size() == 1 ? selection_.front() : nullptr;
  if (!selected || index < 0 || std::size_t(index) >= listed_.size() || listed_[std::size_t(index)] != selected) {
    const auto at = std::find(listed_.begin(), listed_.end(), selected);
    index = selected && at != listed_.end() ? int(at - listed_.begin()) : -1;
  }
  if (components_->GetItemIndex() != index) components_->SetItemIndex(index);
}

std::vector<InspectorWindow::Row> InspectorWindow::WantedRows() {
  std::vector<Row> wanted;
  TFormDesigner* designer = workspace_.CurrentDesigner();
  if (!designer || selection_.empty()) return wanted;
  const bool events = tabs_->GetTabIndex() == 1;
  TObjectInspector inspector(designer);
  inspector.Select(Persistents());
  std::vector<TInspectorRow> all = inspector.Rows(true, TObjectInspector::TValueLists::Omitted);
  // The path of the row at each level above, and whether rows below it show.
  std::vector<std::string> paths;
  std::vector<bool> open;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const TInspectorRow& r = all[i];
    const std::size_t level = std::size_t(std::max(r.Level, 0));
    if (level > paths.size()) continue;  // below a row that was left out
    paths.resize(level);
    open.resize(level);
    const bool shown = level == 0 ? r.Event == events : open[level - 1];
    const std::string path = level == 0 ? r.Name : paths[level - 1] + "." + r.Name;
    paths.push_back(path);
    open.push_back(shown && (expandAll_ || expanded_.count(path) > 0));
    if (!shown) continue;
    Row row;
    row.path = path;
    row.name = r.Name;
    row.value = r.Value;
    row.level = r.Level;
    row.event = r.Event;
    row.expandable = i + 1 < all.size() && all[i + 1].Level > r.Level;
    row.attributes = r.Attributes;
    wanted.push_back(std::move(row));
  }
  return wanted;
}

bool InspectorWindow::SameLayout(const std::vector<Row>& wanted) const {
  if (wanted.size() != rows_.size()) return false;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const Row &a = wanted[i], &b = rows_[i];
    if (a.path != b.path || a.expandable != b.expandable || !(a.attributes == b.attributes)) return false;
  }
  return true;
}

void InspectorWindow::ShowValue(Row& row, const std::string& value) {
  row.value = value;
  if (auto* combo = dynamic_cast<TComboBox*>(row.editor)) {
    const auto at = std::find(row.values.begin(), row.values.end(), value);
    if (at != row.values.end()) combo->SetItemIndex(int(at - row.values.begin()));
    else {
      combo->SetItemIndex(-1);
      combo->SetText(value);
    }
  } else if (row.editor) {
    row.editor->SetText(value);
  }
}

void InspectorWindow::ShowValues(Row& row, std::vector<std::string> values) {
  // A component dropped on a form whose components a list names puts in one entry, however
  // long the list.
  if (auto* combo = dynamic_cast<TComboBox*>(row.editor)) ApplyListEdits(combo->GetItems(), row.values, values);
  row.values = std::move(values);
}

void InspectorWindow::LoadValues(Row& row) {
  if (row.valuesCurrent || !dynamic_cast<TComboBox*>(row.editor)) return;
  TFormDesigner* designer = workspace_.CurrentDesigner();
  if (!designer) return;
  TObjectInspector inspector(designer);
  inspector.Select(Persistents());
  std::vector<std::string> values;
  try {
    values = inspector.ValueList(row.path);
  } catch (const EDesignError&) {
    // The property went since the rows were brought in step; the next Poll takes the row away.
  }
  row.valuesCurrent = true;
  if (values == row.values) return;
  const std::string typed = row.editor->GetText();
  ShowValues(row, std::move(values));
  if (typed == row.value) ShowValue(row, row.value);
  else if (row.editor->GetText() != typed) row.editor->SetText(typed);
}

void InspectorWindow::Rebuild() {
  dirty_ = false;
  std::vector<Row> wanted = WantedRows();
  if (SameLayout(wanted)) {
    // Only values or value lists changed: the rows, their place in the list and the focus
    // stay; a row whose value and list did not change keeps what is being typed into it. The
    // lists are fetched again when they are used, but the focused row's at once, so keys and
    // the wheel step through the list as it is now.
    TWinControl* focused = form_->GetActiveControl();
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      Row& row = rows_[i];
      row.valuesCurrent = false;
      if (wanted[i].value != row.value) ShowValue(row, wanted[i].value);
      if (row.editor == focused) LoadValues(row);
    }
    return;
  }
  // The focused row (also when the focus is on its "+" or ellipsis button) and the scroll
  // position are taken over by the new rows. Only while the inspector is the active window:
  // rows rebuilt because the designer's selection changed must not take the keyboard back
  // from the designer.
  std::string focused;
  TWinControl* active = form_->GetActive() ? form_->GetActiveControl() : nullptr;
  if (active && std::find(rowControls_.begin(), rowControls_.end(), active) != rowControls_.end())
    focused = focusedPath_;
  const int scroll = rowsBox_->GetVertScrollBar()->GetPosition();
  rowsBox_->GetVertScrollBar()->SetPosition(0);
  {
    // The rows box lays out and updates its scroll bars once, after all rows came and went.
    rowsBox_->DisableAlign();
    struct Realign {
      TWinControl* box;
      ~Realign() { box->EnableAlign(); }
    } realign{rowsBox_};
    selectPending_ = nullptr;
    rows_.clear();
    for (auto it = rowControls_.rbegin(); it != rowControls_.rend(); ++it) delete *it;
    rowControls_.clear();
    int top = 0;
    for (Row& row : wanted) {
      AddRow(std::move(row), top);
      top += kRowHeight;
    }
  }
  rowsBox_->GetVertScrollBar()->SetPosition(scroll);
  for (Row& r : rows_)
    if (!focused.empty() && r.path == focused && form_->GetVisible() && r.editor->CanFocus()) {
      r.editor->SetFocus();
      EditorEnter(r.editor);
    }
}

void InspectorWindow::AddRow(Row row, int top) {
  // The vertical scroll bar's room is kept free, so a long list needs no horizontal one.
  const int width = rowsBox_->GetClientWidth() - (rowsBox_->GetVertScrollBar()->IsScrollBarVisible() ? 0 : 16);
  const int indent = 12 + row.level * 10;
  if (row.expandable) {
    auto* expand = new TButton(nullptr);
    expand->SetParent(rowsBox_);
    expand->SetBounds(1 + row.level * 10, top + 3, 14, 14);
    expand->SetCaption(expandAll_ || expanded_.count(row.path) ? "-" : "+");
    expand->SetTabStop(false);
    expand->SetHint(row.path);
    expand->OnClick = TNotifyEvent(this, &InspectorWindow::ExpandClick);
    rowControls_.push_back(expand);
  }
  auto* label = new TLabel(nullptr);
  label->SetParent(rowsBox_);
  label->SetBounds(indent + 4, top + 3, kNameWidth - indent - 4, kRowHeight - 4);
  label->SetCaption(row.name);
  rowControls_.push_back(label);
  row.label = label;
  const bool dialog = row.attributes.Contains(paDialog);
  const int valueWidth = width - kNameWidth - (dialog ? kEllipsisWidth : 0);
  if (row.attributes.Contains(paValueList)) {
    auto* combo = new TComboBox(nullptr);
    combo->SetParent(rowsBox_);
    combo->SetBounds(kNameWidth, top, valueWidth, kRowHeight);
    combo->OnChange = TNotifyEvent(this, &InspectorWindow::ValueListChange);
    combo->OnDropDown = TNotifyEvent(this, &InspectorWindow::ValueListDropDown);
    row.editor = combo;
  } else {
    auto* edit = new TEdit(nullptr);
    edit->SetParent(rowsBox_);
    edit->SetBounds(kNameWidth, top, valueWidth, kRowHeight);
    edit->SetReadOnly(row.attributes.Contains(paReadOnly));
    row.editor = edit;
  }
  rowControls_.push_back(row.editor);
  rows_.push_back(std::move(row));
  Row& added = rows_.back();
  ShowValue(added, added.value);
  // Events after the value is shown: showing it is no edit.
  if (auto* combo = dynamic_cast<TComboBox*>(added.editor)) {
    combo->OnKeyDown = TKeyEvent(this, &InspectorWindow::EditorKeyDown);
    combo->OnEnter = TNotifyEvent(this, &InspectorWindow::EditorEnter);
    combo->OnExit = TNotifyEvent(this, &InspectorWindow::EditorExit);
  } else if (auto* edit = dynamic_cast<TEdit*>(added.editor)) {
    edit->OnKeyDown = TKeyEvent(this, &InspectorWindow::EditorKeyDown);
    edit->OnEnter = TNotifyEvent(this, &InspectorWindow::EditorEnter);
    edit->OnExit = TNotifyEvent(this, &InspectorWindow::EditorExit);
  }
  if (dialog) {
    auto* ellipsis = new TButton(nullptr);
    ellipsis->SetParent(rowsBox_);
    ellipsis->SetBounds(kNameWidth + valueWidth, top, kEllipsisWidth, kRowHeight);
    ellipsis->SetCaption("...");
    ellipsis->SetTabStop(false);
    ellipsis->SetHint(added.path);
    ellipsis->OnClick = TNotifyEvent(this, &InspectorWindow::EllipsisClick);
    rowControls_.push_back(ellipsis);
  }
}

InspectorWindow::Row* InspectorWindow::RowOf(TObject* control) {
  for (Row& r : rows_)
    if (r.editor == control) return &r;
  return nullptr;
}

std::vector<std::string> InspectorWindow::Lines() {
  std::vector<std::string> lines;
  const int page = tabs_->GetTabIndex();
  expandAll_ = true;
  for (int p = 0; p < 2; ++p) {
    tabs_->SetTabIndex(p);
    Rebuild();
    lines.push_back(p == 0 ? "page Properties" : "page Events");
    for (const Row& r : rows_)
      lines.push_back(std::string(std::size_t(r.level) * 2, ' ') + r.name + " = " + r.editor->GetText());
  }
  expandAll_ = false;
  tabs_->SetTabIndex(page);
  Rebuild();
  return lines;
}

// ---- Events ---------------------------------------------------------------------------------

void InspectorWindow::ComponentListChange(TObject*) {
  int index = components_->GetItemIndex();
  if (index < 0 || index >= int(listed_.size())) return;
  if (OnSelectComponent) OnSelectComponent(listed_[std::size_t(index)]);
  SetSelection({listed_[std::size_t(index)]});
}

void InspectorWindow::TabChange(TObject*) { dirty_ = true; }

void InspectorWindow::ExpandClick(TObject* sender) {
  auto* button = dynamic_cast<TButton*>(sender);
  if (!button) return;
  const std::string path = button->GetHint();
  focusedPath_ = path;  // the row whose "+" was clicked keeps the focus
  if (expanded_.count(path)) expanded_.erase(path);
  else expanded_.insert(path);
  dirty_ = true;
}

void InspectorWindow::SetValue(const std::string& path, const std::string& value) {
  TFormDesigner* designer = workspace_.CurrentDesigner();
  if (!designer) return;
  try {
    TObjectInspector inspector(designer);
    inspector.Select(Persistents());
    inspector.SetValue(path, value);
  } catch (Exception& e) {
    dirty_ = true;
    listDirty_ = true;
    if (raiseErrors_) throw;
    MessageDlg(e.GetMessage(), mtError, {mbOK}, 0);
  }
  // The rows show the values as they are now (the old one after an error).
  dirty_ = true;
  listDirty_ = true;
  if (OnValueChanged) OnValueChanged();
}

InspectorWindow::Row& InspectorWindow::ShowRow(const std::string& path) {
  expandAll_ = true;
  for (int page = 0; page < 2; ++page) {
    tabs_->SetTabIndex(page);
    Rebuild();
    for (Row& r : rows_)
      if (SameText(r.path, path)) return r;
  }
  throw EDesignError("No row " + path + " in the inspector");
}

namespace {
// Runs its action when the scope ends, however it ends.
struct AtScopeEnd {
  std::function<void()> action;
  ~AtScopeEnd() { action(); }
};
}  // namespace

void InspectorWindow::EndScriptedEdit() {
  raiseErrors_ = false;
  expandAll_ = false;
  dirty_ = true;
}

void InspectorWindow::TypeIntoRow(const std::string& path, const std::string& text) {
  AtScopeEnd end{[this] { EndScriptedEdit(); }};
  Row& row = ShowRow(path);
  if (row.attributes.Contains(paReadOnly)) throw EDesignError("Property " + path + " is read-only");
  row.editor->SetText(text);
  raiseErrors_ = true;
  EditorExit(row.editor);
}

std::string InspectorWindow::RowText(const std::string& path) {
  AtScopeEnd end{[this] { EndScriptedEdit(); }};
  return ShowRow(path).editor->GetText();
}

void InspectorWindow::ClickEllipsis(const std::string& path) {
  AtScopeEnd end{[this] { EndScriptedEdit(); }};
  Row& row = ShowRow(path);
  if (!row.attributes.Contains(paDialog)) throw EDesignError("Property " + path + " has no dialog");
  raiseErrors_ = true;
  RunDialog(row.path);
}

void InspectorWindow::Commit(Row& row) {
  if (!row.editor || row.attributes.Contains(paReadOnly)) return;
  const std::string text = row.editor->GetText();
  if (text == row.value) return;
  // Taken as shown first: the error box of a refused value takes the focus and would leave
  // the row a second time.
  row.value = text;
  SetValue(row.path, text);
}

void InspectorWindow::EditorKeyDown(TObject* sender, Word& key, TShiftState) {
  Row* row = RowOf(sender);
  if (!row) return;
  LoadValues(*row);  // before the combo box steps through its list or opens it
  // An open drop-down takes Enter and Escape itself (choosing or closing); the choice is set
  // when the list reports it.
  if (auto* combo = dynamic_cast<TComboBox*>(sender); combo && combo->GetDroppedDown()) return;
  if (key == VK_RETURN) {
    key = 0;
    Commit(*row);
  } else if (key == VK_ESCAPE) {
    key = 0;
    ShowValue(*row, row->value);
    EditorEnter(sender);
  }
}

void InspectorWindow::EditorEnter(TObject* sender) {
  if (Row* row = RowOf(sender)) {
    focusedPath_ = row->path;
    LoadValues(*row);
  }
  SelectAllOf(sender);
  // A click that entered the value places the caret after this: selected again once the
  // click's message is handled (at the next Poll).
  selectPending_ = sender;
}

void InspectorWindow::EditorExit(TObject* sender) {
  if (selectPending_ == sender) selectPending_ = nullptr;
  if (Row* row = RowOf(sender)) Commit(*row);
}

void InspectorWindow::FormDeactivate(TObject*) {
  // Leaving the window (a click on the designer or the palette) leaves the row too.
  for (Row& r : rows_)
    if (r.editor && r.editor == form_->GetActiveControl()) Commit(r);
}

void InspectorWindow::ValueListChange(TObject* sender) {
  auto* combo = dynamic_cast<TComboBox*>(sender);
  Row* row = RowOf(sender);
  if (!combo || !row) return;
  // A value chosen from the list is set at once; typed text waits until the row is left.
  const int index = combo->GetItemIndex();
  if (index < 0 || combo->GetItems()->GetStrings(index) != combo->GetText()) return;
  Commit(*row);
}

void InspectorWindow::ValueListDropDown(TObject* sender) {
  if (Row* row = RowOf(sender)) LoadValues(*row);
}

void InspectorWindow::EllipsisClick(TObject* sender) {
  auto* button = dynamic_cast<TButton*>(sender);
  if (!button) return;
  focusedPath_ = button->GetHint();
  RunDialog(button->GetHint());
}

void InspectorWindow::RunDialog(const std::string& path) {
  TFormDesigner* designer = workspace_.CurrentDesigner();
  if (!designer) return;
  try {
    TObjectInspector inspector(designer);
    inspector.Select(Persistents());
    inspector.Edit(path);
  } catch (Exception& e) {
    dirty_ = true;
    listDirty_ = true;
    if (raiseErrors_) throw;
    MessageDlg(e.GetMessage(), mtError, {mbOK}, 0);
  }
  dirty_ = true;
  listDirty_ = true;
  if (OnValueChanged) OnValueChanged();
}

}  // namespace idehost
