// The object inspector's window over the design host's TObjectInspector.
#include "InspectorWindow.h"

#include <ide/Designer.h>
#include <rtl/Strings.h>
#include <vcl/ComCtrls.h>
#include <vcl/ComboBox.h>
#include <vcl/Dialogs.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <algorithm>

namespace idehost {

namespace {

constexpr int kLeft = 0, kTop = 114, kWidth = 244, kHeight = 620;
constexpr int kRowHeight = 21, kNameWidth = 104, kEllipsisWidth = 18;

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
}

std::vector<TPersistent*> InspectorWindow::Persistents() const {
  std::vector<TPersistent*> out;
  for (TComponent* c : selection_) out.push_back(c);
  return out;
}

void InspectorWindow::FillComponentList() {
  listDirty_ = false;
  listed_.clear();
  components_->GetItems()->Clear();
  TFormDesigner* designer = workspace_.CurrentDesigner();
  if (!designer) return;
  TComponent* root = designer->GetRoot();
  listed_.push_back(root);
  for (int i = 0; i < root->GetComponentCount(); ++i) listed_.push_back(root->GetComponents(i));
  for (TComponent* c : listed_) components_->GetItems()->Add(c->GetName() + ": " + c->ClassName());
  int index = -1;
  if (selection_.size() == 1)
    for (std::size_t i = 0; i < listed_.size(); ++i)
      if (listed_[i] == selection_.front()) index = int(i);
  components_->SetItemIndex(index);
}

void InspectorWindow::Rebuild() {
  dirty_ = false;
  // The rows box lays out and updates its scroll bars once, after all rows came and went.
  rowsBox_->DisableAlign();
  struct Realign {
    TWinControl* box;
    ~Realign() { box->EnableAlign(); }
  } realign{rowsBox_};
  rows_.clear();
  for (auto it = rowControls_.rbegin(); it != rowControls_.rend(); ++it) delete *it;
  rowControls_.clear();
  TFormDesigner* designer = workspace_.CurrentDesigner();
  if (!designer || selection_.empty()) return;
  const bool events = tabs_->GetTabIndex() == 1;
  TObjectInspector inspector(designer);
  inspector.Select(Persistents());
  std::vector<TInspectorRow> all = inspector.Rows(true);
  int top = 0;
  std::string parent;
  bool parentShown = false, parentExpanded = false;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const TInspectorRow& r = all[i];
    if (r.Level == 0) {
      parent = r.Name;
      parentShown = r.Event == events;
      parentExpanded = expandAll_ || expanded_.count(r.Name) > 0;
      if (!parentShown) continue;
      const bool expandable = i + 1 < all.size() && all[i + 1].Level > 0;
      AddRow(r, r.Name, expandable, top);
      top += kRowHeight;
    } else if (parentShown && parentExpanded) {
      AddRow(r, parent + "." + r.Name, false, top);
      top += kRowHeight;
    }
  }
}

void InspectorWindow::AddRow(const TInspectorRow& r, const std::string& path, bool expandable, int top) {
  // The vertical scroll bar's room is kept free, so a long list needs no horizontal one.
  const int width = rowsBox_->GetClientWidth() - (rowsBox_->GetVertScrollBar()->IsScrollBarVisible() ? 0 : 16);
  Row row;
  row.path = path;
  row.name = r.Name;
  row.level = r.Level;
  row.event = r.Event;
  const int indent = 12 + r.Level * 10;
  if (expandable) {
    auto* expand = new TButton(nullptr);
    expand->SetParent(rowsBox_);
    expand->SetBounds(1, top + 3, 14, 14);
    expand->SetCaption(expandAll_ || expanded_.count(r.Name) ? "-" : "+");
    expand->SetTabStop(false);
    expand->SetHint(path);
    expand->OnClick = TNotifyEvent(this, &InspectorWindow::ExpandClick);
    rowControls_.push_back(expand);
  }
  auto* label = new TLabel(nullptr);
  label->SetParent(rowsBox_);
  label->SetBounds(indent + 4, top + 3, kNameWidth - indent - 4, kRowHeight - 4);
  label->SetCaption(r.Name);
  rowControls_.push_back(label);
  row.label = label;
  const bool dialog = r.Attributes.Contains(paDialog);
  const int valueWidth = width - kNameWidth - (dialog ? kEllipsisWidth : 0);
  if (r.Attributes.Contains(paValueList)) {
    auto* combo = new TComboBox(nullptr);
    combo->SetParent(rowsBox_);
    combo->SetBounds(kNameWidth, top, valueWidth, kRowHeight);
    for (const std::string& v : r.Values) combo->GetItems()->Add(v);
    const auto at = std::find(r.Values.begin(), r.Values.end(), r.Value);
    if (at != r.Values.end()) combo->SetItemIndex(int(at - r.Values.begin()));
    else combo->SetText(r.Value);
    combo->OnKeyDown = TKeyEvent(this, &InspectorWindow::EditorKeyDown);
    combo->OnChange = TNotifyEvent(this, &InspectorWindow::ValueListChange);
    row.editor = combo;
  } else {
    auto* edit = new TEdit(nullptr);
    edit->SetParent(rowsBox_);
    edit->SetBounds(kNameWidth, top, valueWidth, kRowHeight);
    edit->SetText(r.Value);
    edit->SetReadOnly(r.Attributes.Contains(paReadOnly));
    edit->OnKeyDown = TKeyEvent(this, &InspectorWindow::EditorKeyDown);
    row.editor = edit;
  }
  rowControls_.push_back(row.editor);
  if (dialog) {
    auto* ellipsis = new TButton(nullptr);
    ellipsis->SetParent(rowsBox_);
    ellipsis->SetBounds(kNameWidth + valueWidth, top, kEllipsisWidth, kRowHeight);
    ellipsis->SetCaption("...");
    ellipsis->SetTabStop(false);
    ellipsis->SetHint(path);
    ellipsis->OnClick = TNotifyEvent(this, &InspectorWindow::EllipsisClick);
    rowControls_.push_back(ellipsis);
  }
  rows_.push_back(row);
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
    MessageDlg(e.GetMessage(), mtError, {mbOK}, 0);
  }
  // The rows show the values as they are now (the old one after an error).
  dirty_ = true;
  listDirty_ = true;
  if (OnValueChanged) OnValueChanged();
}

void InspectorWindow::EditorKeyDown(TObject* sender, Word& key, TShiftState) {
  if (key != VK_RETURN) return;
  Row* row = RowOf(sender);
  if (!row) return;
  key = 0;
  SetValue(row->path, row->editor->GetText());
}

void InspectorWindow::ValueListChange(TObject* sender) {
  auto* combo = dynamic_cast<TComboBox*>(sender);
  Row* row = RowOf(sender);
  if (!combo || !row) return;
  // A value chosen from the list is set at once; typed text waits for Enter.
  const int index = combo->GetItemIndex();
  if (index < 0 || combo->GetItems()->GetStrings(index) != combo->GetText()) return;
  SetValue(row->path, combo->GetText());
}

void InspectorWindow::EllipsisClick(TObject* sender) {
  auto* button = dynamic_cast<TButton*>(sender);
  TFormDesigner* designer = workspace_.CurrentDesigner();
  if (!button || !designer) return;
  try {
    TObjectInspector inspector(designer);
    inspector.Select(Persistents());
    inspector.Edit(button->GetHint());
  } catch (Exception& e) {
    MessageDlg(e.GetMessage(), mtError, {mbOK}, 0);
  }
  dirty_ = true;
  listDirty_ = true;
  if (OnValueChanged) OnValueChanged();
}

}  // namespace idehost
