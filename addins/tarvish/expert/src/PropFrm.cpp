/*
 * A modal dialog, built in code, edits the preferences and a list of aliases, each a name with a
 * file pattern. Showing it copies AliasNames and AliasSpecs into the list rows; keys, menu, double
 * click and dragging then change the rows alone. OkClick writes the rows back before it closes the
 * dialog, while Cancel leaves both vectors as they were.
 */
#include "PropFrm.h"

#include "Settings.h"
#include "SrcXpt.h"

#include <classes/Published.h>
#include <rtl/StringList.h>
#include <vcl/ComCtrls.h>
#include <vcl/ComboBox.h>
#include <vcl/Dialogs.h>
#include <vcl/Menus.h>
#include <vcl/StdComCtrls.h>
#include <vcl/StdCtrls.h>
#include <win/Input.h>
#include <win/Messages.h>

IMPLEMENT_CLASS(TPropForm) {}

namespace {

// The owner frees the label, while the parent is the page it appears on.
TLabel* AddLabel(TComponent* owner, TWinControl* parent, int left, int top, const std::string& caption) {
  auto* label = new TLabel(owner);
  label->SetParent(parent);
  label->SetLeft(left);
  label->SetTop(top);
  label->SetCaption(caption);
  return label;
}

TCheckBox* AddCheck(TComponent* owner, TWinControl* parent, int top, const std::string& caption,
                    const std::string& hint) {
  auto* box = new TCheckBox(owner);
  box->SetParent(parent);
  box->SetBounds(12, top, 240, 17);
  box->SetCaption(caption);
  box->SetHint(hint);
  return box;
}

TMenuItem* AddItem(TPopupMenu* menu, const std::string& caption, TNotifyEvent click) {
  auto* item = new TMenuItem(menu);
  item->SetCaption(caption);
  item->OnClick = click;
  menu->GetItems()->Add(item);
  return item;
}

}  // namespace

void TPropForm::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  // This has to be settled before the window handle is created. When no owner window is set, the
  // choice made by TForm stands.
  if (HWND owner = TarvishOwnerWindow()) params.WndParent = owner;
}

// specBox may be null; OkClick then skips handing over the chosen alias.
TPropForm::TPropForm(TComponent* owner, TComboBox* specBox) : TForm(owner), specBox_(specBox) {
  SetName("PropForm");
  SetCaption("Tarvish Properties");
  SetBorderStyle(bsDialog);
  // biHelp puts the "?" button in the caption; the hints set below are what the help window shows
  // for it.
  SetBorderIcons(TBorderIcons{biSystemMenu, biHelp});
  SetPosition(poScreenCenter);
  SetClientWidth(300);
  SetClientHeight(260);

  Pages = new TPageControl(this);
  Pages->SetName("Pages");
  Pages->SetParent(this);
  Pages->SetBounds(5, 5, 290, 210);
  PrefsPage = new TTabSheet(this);
  PrefsPage->SetName("PrefsPage");
  PrefsPage->SetPageControl(Pages);
  PrefsPage->SetCaption("&Preferences");
  AliasPage = new TTabSheet(this);
  AliasPage->SetName("AliasPage");
  AliasPage->SetPageControl(Pages);
  AliasPage->SetCaption("&Aliases");
  Pages->SetActivePage(PrefsPage);

  AddLabel(this, PrefsPage, 12, 10, "Menu Shortcut:");
  HotKey = new THotKey(this);
  HotKey->SetName("HotKey");
  HotKey->SetParent(PrefsPage);
  HotKey->SetBounds(12, 26, 150, 21);
  HotKey->SetHint("The key that shows the search form");
  // A key without modifier or with Shift alone is refused; Alt is added.
  HotKey->SetInvalidKeys(THKInvalidKeys{hcNone, hcShift});
  HotKey->SetModifiers(THKModifiers{hkAlt});
  HotKey->SetHotKey(kDefaultShortcut);
  HotKey->OnChange = {this, &TPropForm::HotKeyChange};

  AddLabel(this, PrefsPage, 12, 56, "Default File Extensions:");
  DefaultExts = new TEdit(this);
  DefaultExts->SetName("DefaultExts");
  DefaultExts->SetParent(PrefsPage);
  DefaultExts->SetBounds(12, 72, 260, 21);
  DefaultExts->SetText("pas;dpr;inc");
  DefaultExts->SetHint("Extensions searched in a folder named without a mask, separated by \";\"");

  FetchString = AddCheck(this, PrefsPage, 104, "&Fetch search string from editor",
                         "Start with the word at the editor's caret");
  FetchString->SetName("FetchString");
  FetchString->SetChecked(true);
  AutoExpand = AddCheck(this, PrefsPage, 126, "Auto &expand match list", "Show every matching line at once");
  AutoExpand->SetName("AutoExpand");
  AutoUpdate = AddCheck(this, PrefsPage, 148, "&Update results during search", "Show each file's results as it is searched");
  AutoUpdate->SetName("AutoUpdate");

  AliasList = new TListView(this);
  AliasList->SetName("AliasList");
  AliasList->SetParent(AliasPage);
  AliasList->SetBounds(4, 4, 274, 172);
  AliasList->SetViewStyle(vsReport);
  // Dragging a row starts by itself; the three drag handlers below decide where it may land and
  // move it.
  AliasList->SetDragMode(dmAutomatic);
  AliasList->SetHint("Short names for file patterns");
  // Whole-number division keeps the two columns within the client width: 271 gives 90 and 180,
  // with one pixel left over.
  int w = AliasList->GetClientWidth();
  TListColumn* c = AliasList->GetColumns()->Add();
  c->SetCaption("Alias");
  c->SetWidth(w / 3);
  c = AliasList->GetColumns()->Add();
  c->SetCaption("FileSpec");
  c->SetWidth(w / 3 * 2);
  AliasList->OnKeyDown = {this, &TPropForm::ListKeyDown};
  AliasList->OnDblClick = {this, &TPropForm::ListDblClick};
  AliasList->OnEdited = {this, &TPropForm::ListEdited};
  AliasList->OnDragOver = {this, &TPropForm::ListDragOver};
  AliasList->OnDragDrop = {this, &TPropForm::ListDragDrop};
  AliasList->OnEndDrag = {this, &TPropForm::ListEndDrag};

  AliasMenu = new TPopupMenu(this);
  AliasMenu->SetName("AliasMenu");
  AddItem(AliasMenu, "&New", {this, &TPropForm::MenuNew});
  AddItem(AliasMenu, "&Edit", {this, &TPropForm::MenuEdit});
  AddItem(AliasMenu, "&Delete", {this, &TPropForm::MenuDelete});
  AliasList->SetPopupMenu(AliasMenu);

  OkButton = new TButton(this);
  OkButton->SetName("OkButton");
  OkButton->SetParent(this);
  OkButton->SetBounds(140, 226, 75, 25);
  OkButton->SetCaption("OK");
  // Enter clicks this button from other controls too, so it carries no modal result: OkClick
  // decides whether the dialog closes.
  OkButton->SetDefault(true);
  OkButton->OnClick = {this, &TPropForm::OkClick};
  CancelButton = new TButton(this);
  CancelButton->SetName("CancelButton");
  CancelButton->SetParent(this);
  CancelButton->SetBounds(220, 226, 75, 25);
  CancelButton->SetCaption("Cancel");
  // Escape clicks Cancel, and its modal result closes the dialog without StoreList having run.
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(mrCancel);

  OnShow = {this, &TPropForm::FormShow};
}

TPropForm::~TPropForm() = default;

// The leading :: selects the free function; without it the name would find this one-argument
// member and not compile.
std::string TPropForm::ResolveAlias(const std::string& text) const { return ::ResolveAlias(AliasNames, AliasSpecs, text); }

// Clearing first keeps a second showing from doubling the rows. The names set the number of rows,
// and a name without a pattern gets an empty one.
void TPropForm::LoadList() {
  TListItems* items = AliasList->GetItems();
  items->BeginUpdate();
  items->Clear();
  for (std::size_t i = 0; i < AliasNames.size(); ++i) {
    TListItem* item = items->Add();
    item->SetCaption(AliasNames[i]);
    item->GetSubItems()->Add(i < AliasSpecs.size() ? AliasSpecs[i] : "");
  }
  items->EndUpdate();
}

// Both vectors are rebuilt in row order, so a row moved by dragging is stored at its new place.
void TPropForm::StoreList() {
  AliasNames.clear();
  AliasSpecs.clear();
  TListItems* items = AliasList->GetItems();
  for (int i = 0; i < items->GetCount(); ++i) {
    TListItem* item = items->GetItem(i);
    if (item->GetCaption().empty()) continue;  // a new row whose naming was abandoned
    AliasNames.push_back(item->GetCaption());
    TStrings* sub = item->GetSubItems();
    // A pattern is pushed for each name, even an empty one, because the two vectors are matched by
    // index.
    AliasSpecs.push_back(sub->GetCount() > 0 ? sub->Get(0) : "");
  }
}

// Reloading at each showing drops row changes left behind by an earlier Cancel.
void TPropForm::FormShow(TObject*) { LoadList(); }

void TPropForm::OkClick(TObject*) {
  // Enter while a name is edited reaches the default button: it ends the edit, not the dialog.
  if (AliasList->IsEditing()) {
    AliasList->SetFocus();
    return;
  }
  // Enter on the alias list edits the selected row's file pattern.
  if (AliasList->Focused() && GetKeyState(VK_RETURN) < 0) {
    EditAliasSpec();
    return;
  }
  // With the alias page in front, the selected alias goes into the caller's box by name, not as
  // its pattern.
  if (Pages->GetActivePage() == AliasPage && AliasList->GetSelected() && specBox_)
    specBox_->SetText(AliasList->GetSelected()->GetCaption());
  // The rows are stored before the modal result is set, so the vectors are current by the time the
  // dialog closes.
  StoreList();
  SetModalResult(mrOk);
}

void TPropForm::HotKeyChange(TObject*) {
  // Shift alone or no modifier: Alt is added (the box's modifier rule).
  TShortCut key = HotKey->GetHotKey();
  // A refused key loses its Shift bit and gains Alt: Shift+A, 0x2041, becomes 0x8041, Alt+A. Zero
  // means no shortcut and is left alone, so the box can be emptied.
  if (key != 0 && !IsValidShortcut(key)) HotKey->SetHotKey(static_cast<TShortCut>((key & ~0x2000) | 0x8000));
}

void TPropForm::NewAlias() {
  if (AliasList->IsEditing()) return;
  TListItems* items = AliasList->GetItems();
  TListItem* selected = AliasList->GetSelected();
  // The new row goes just below the selected one (index 2 selected gives 3), or at the end when
  // nothing is selected.
  int index = selected ? selected->GetIndex() + 1 : items->GetCount();
  TListItem* item = items->Insert(index);
  item->GetSubItems()->Add("");
  AliasList->SetSelected(item);
  // Naming starts at once. If it is abandoned, the row stays in the list with an empty name and
  // StoreList passes over it.
  item->EditCaption();
}

// Enter, double click and the menu all edit the pattern through here. The row changes only if the
// query is accepted; the first subitem holds the pattern.
void TPropForm::EditAliasSpec() {
  if (AliasList->IsEditing()) return;
  TListItem* item = AliasList->GetSelected();
  if (!item) return;
  TStrings* sub = item->GetSubItems();
  std::string value = sub->GetCount() > 0 ? sub->Get(0) : "";
  if (InputQuery("Edit Filespec", "Enter Filespecs (semi-colon delimited)", value)) {
    if (sub->GetCount() > 0) sub->Put(0, value);
    else sub->Add(value);
    AliasList->Invalidate();
  }
}

// Only the row goes; the stored alias disappears once OK runs StoreList.
void TPropForm::DeleteAlias() {
  if (AliasList->IsEditing()) return;
  if (TListItem* item = AliasList->GetSelected()) item->Delete();
}

void TPropForm::ListKeyDown(TObject*, Word& key, TShiftState shift) {
  // While a name is being edited, these keys belong to the edit box: Delete must remove a
  // character there, not the row.
  if (AliasList->IsEditing() || shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return;
  switch (key) {
    // Setting key to 0 marks it as handled, so the list does not act on it as well.
    case VK_INSERT: NewAlias(); key = 0; break;
    case VK_DELETE: DeleteAlias(); key = 0; break;
    case VK_F2:
      if (TListItem* item = AliasList->GetSelected()) item->EditCaption();
      key = 0;
      break;
    case VK_RETURN: EditAliasSpec(); key = 0; break;
    default: break;
  }
}

void TPropForm::ListDblClick(TObject*) { EditAliasSpec(); }

// s is both the proposed name and the answer: whatever it holds on return becomes the caption.
void TPropForm::ListEdited(TObject*, TListItem* item, std::string& s) {
  // A name the settings file could not give back unchanged is refused: the row keeps its name.
  std::vector<std::string> others;
  TListItems* items = AliasList->GetItems();
  // The edited row is left out, so its own present name does not count among the others.
  for (int i = 0; i < items->GetCount(); ++i)
    if (items->GetItem(i) != item) others.push_back(items->GetItem(i)->GetCaption());
  std::string problem = AliasNameProblem(s, others);
  if (problem.empty()) return;
  MessageDlg(problem, mtError, TMsgDlgButtons{mbOK}, 0);
  // For a row just added by NewAlias the old name is empty, so a refusal leaves it unnamed.
  s = item->GetCaption();
}

namespace {
// The source may be a drag object wrapping the control or the control itself; anything else gives
// null, which matches no list.
TControl* DragSourceControl(TObject* source) {
  if (auto* drag = dynamic_cast<TDragControlObject*>(source)) return drag->GetControl();
  return dynamic_cast<TControl*>(source);
}
}  // namespace

void TPropForm::ListDragOver(TObject*, TObject* source, int x, int y, TDragState, bool& accept) {
  TListItem* target = AliasList->GetItemAt(x, y);
  // Only a drag that began in this list and is over a row is accepted; blank space below the rows
  // refuses the drop.
  accept = DragSourceControl(source) == AliasList && target != nullptr;
  AliasList->SetDropTarget(accept ? target : nullptr);
}

void TPropForm::ListDragDrop(TObject*, TObject* source, int x, int y) {
  TListItem* target = AliasList->GetItemAt(x, y);
  // The source names only the control, so the row being dragged is taken to be the selected one.
  TListItem* dragged = AliasList->GetSelected();
  if (DragSourceControl(source) != AliasList || !target || !dragged) return;
  MoveAlias(dragged->GetIndex(), target->GetIndex());
}

// This also runs when a drag is cancelled, so no row stays highlighted.
void TPropForm::ListEndDrag(TObject*, TObject*, int, int) { AliasList->SetDropTarget(nullptr); }

// The row ends at index to in either direction. With A B C D, moving 0 to 2 inserts the copy at 3
// and deletes A, giving B C A D; moving 3 to 1 inserts at 1 and gives A D B C.
void TPropForm::MoveAlias(int from, int to) {
  TListItems* items = AliasList->GetItems();
  if (from == to || from < 0 || to < 0 || from >= items->GetCount() || to >= items->GetCount()) return;
  TListItem* dragged = items->GetItem(from);
  std::string name = dragged->GetCaption();
  TStrings* sub = dragged->GetSubItems();
  std::string spec = sub->GetCount() > 0 ? sub->Get(0) : "";
  // A copy goes after the target when the dragged row lies above it, else before it.
  TListItem* copy = items->Insert(from < to ? to + 1 : to);
  copy->SetCaption(name);
  copy->GetSubItems()->Add(spec);
  // Deleting through the item, not by from, matters: a copy inserted above has already pushed the
  // old row down by one.
  dragged->Delete();
  AliasList->SetSelected(copy);
}
