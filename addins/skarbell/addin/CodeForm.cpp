/*
 * Drives a window that lists named code snippets, lets the user edit them and inserts one at the
 * IDE's cursor. The list box mirrors library_ row for row, so a row index is also an index into
 * library_.Items(). state_ decides which buttons work and whether closing asks to save, and
 * loading_ is raised while the code itself fills the edits so that EditChange does not take that
 * for typing. Edits stay in the controls until SaveChanges copies them to library_ and writes the
 * file; ShowSelected and Reset lead back to browsing through SetBrowsing.
 */
#include "CodeForm.h"
#include "MoveablePane.h"

#include <classes/Published.h>
#include <ide/ToolIntf.h>
#include <rtl/Exceptions.h>
#include <rtl/Registry.h>
#include <rtl/Strings.h>
#include <skarbell/PropDefaults.h>
#include <vcl/Dialogs.h>
#include <vcl/ListBox.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <win/System.h>

#include <algorithm>

IMPLEMENT_CLASS(TfrmCodeForm) {}

namespace {
const char* const kCaption = "Quick Code Expert";
constexpr int kDefaultListWidth = 150;
}  // namespace

TfrmCodeForm::TfrmCodeForm(TComponent* owner, TIdeServices* services) : TForm(owner), services_(services) {
  SetName("frmCodeForm");
  SetCaption(kCaption);
  SetBounds(120, 120, 560, 360);
  SetShowHint(true);

  toolbar_ = new TPanel(this);
  toolbar_->SetParent(this);
  toolbar_->SetName("pnlButtons");
  toolbar_->SetCaption("");
  toolbar_->SetAlign(alTop);
  toolbar_->SetHeight(32);
  // AddButton moves x on after each button, so they start at 4, 72, 140 and so on. Close comes
  // seventh, at 4 + 6 * 68 = 412, and its left edge feeds the window's minimum width in ListResize
  // and ReadSettings.
  int x = 4;
  insert_ = AddButton(toolbar_, "btnInsert", "Insert", "Insert code at cursor", x, &TfrmCodeForm::InsertClick);
  add_ = AddButton(toolbar_, "btnAdd", "Add", "Add a new code snippet", x, &TfrmCodeForm::AddClick);
  delete_ = AddButton(toolbar_, "btnDelete", "Delete", "Delete the currently selected code snippet", x,
                      &TfrmCodeForm::DeleteClick);
  save_ = AddButton(toolbar_, "btnSave", "Save", "Save changes", x, &TfrmCodeForm::SaveClick);
  cancel_ = AddButton(toolbar_, "btnCancel", "Cancel", "Cancel changes", x, &TfrmCodeForm::CancelClick);
  refresh_ = AddButton(toolbar_, "btnRefresh", "Refresh", "Refresh the list", x, &TfrmCodeForm::RefreshClick);
  close_ = AddButton(toolbar_, "btnClose", "Close", "Close the expert", x, &TfrmCodeForm::CloseClick);
  close_->SetCancel(true);  // Escape closes the window as Close does

  listPanel_ = new TPanel(this);
  listPanel_->SetParent(this);
  listPanel_->SetName("pnlList");
  listPanel_->SetCaption("");
  listPanel_->SetAlign(alLeft);
  listPanel_->SetWidth(kDefaultListWidth);
  list_ = new TListBox(this);
  list_->SetParent(listPanel_);
  list_->SetName("lbSnippets");
  list_->SetAlign(alClient);
  // The name of a new snippet is typed above the list, in a strip as wide as the list whose
  // edit leaves the width of the list's scroll bar free.
  namePanel_ = new TPanel(this);
  namePanel_->SetParent(listPanel_);
  namePanel_->SetName("pnlName");
  namePanel_->SetCaption("");
  namePanel_->SetBevelOuter(bvNone);
  namePanel_->SetAlign(alTop);
  namePanel_->SetVisible(false);
  name_ = new TEdit(this);
  name_->SetParent(namePanel_);
  name_->SetName("edName");
  name_->SetText("");
  name_->SetVisible(false);
  // The strip takes the edit's own height, so showing it pushes the list down by just that much.
  namePanel_->SetHeight(name_->GetHeight());
  listPanel_->OnResize = TNotifyEvent(this, &TfrmCodeForm::ListResize);
  list_->OnClick = TNotifyEvent(this, &TfrmCodeForm::ListClick);
  list_->OnDblClick = TNotifyEvent(this, &TfrmCodeForm::InsertClick);

  pane_ = new TMoveablePane(this);
  pane_->SetParent(this);
  pane_->SetName("mpSplitter");
  // Controls aligned to the left dock in the order of their left edges. Starting one pixel beyond
  // the list panel puts the splitter to its right instead of at the window's edge.
  pane_->SetLeft(kDefaultListWidth + 1);
  pane_->SetAlignSide(saLeft);
  // Dragging the splitter sets the width of listPanel_, and its OnResize then brings ListResize
  // into play.
  pane_->SetControl(listPanel_);

  editPanel_ = new TPanel(this);
  editPanel_->SetParent(this);
  editPanel_->SetName("pnlEdit");
  editPanel_->SetCaption("");
  editPanel_->SetAlign(alClient);
  descPanel_ = new TPanel(this);
  descPanel_->SetParent(editPanel_);
  descPanel_->SetName("pnlDescription");
  descPanel_->SetCaption("");
  descPanel_->SetBevelOuter(bvNone);
  descPanel_->SetAlign(alTop);
  descPanel_->SetHeight(28);
  descPanel_->OnResize = TNotifyEvent(this, &TfrmCodeForm::DescriptionResize);
  descLabel_ = new TLabel(this);
  descLabel_->SetParent(descPanel_);
  descLabel_->SetName("lblDescription");
  descLabel_->SetAutoSize(true);
  descLabel_->SetCaption("Description");
  descLabel_->SetLeft(4);
  descLabel_->SetTop(6);
  description_ = new TEdit(this);
  description_->SetParent(descPanel_);
  description_->SetName("edDescription");
  description_->SetText("");
  description_->SetBounds(58, 3, 100, 22);
  // Attached after the first text is set, so that setting it cannot move state_ to Modified.
  description_->OnChange = TNotifyEvent(this, &TfrmCodeForm::EditChange);
  code_ = new TMemo(this);
  code_->SetParent(editPanel_);
  code_->SetName("mmCode");
  code_->SetAlign(alClient);
  code_->OnChange = TNotifyEvent(this, &TfrmCodeForm::EditChange);
  // Both layouts are run by hand once, before any resize event. The handlers ignore their sender,
  // so null will do.
  DescriptionResize(nullptr);
  ListResize(nullptr);

  codeMenu_ = new TPopupMenu(this);
  // Each menu item pairs a caption with the member function its click runs; a further item needs
  // one more row here.
  struct {
    const char* caption;
    void (TfrmCodeForm::*handler)(TObject*);
  } items[] = {{"Cut", &TfrmCodeForm::CutClick},
               {"Copy", &TfrmCodeForm::CopyClick},
               {"Paste", &TfrmCodeForm::PasteClick},
               {"Font", &TfrmCodeForm::FontClick}};
  for (const auto& it : items) {
    auto* item = new TMenuItem(this);
    item->SetCaption(it.caption);
    item->OnClick = TNotifyEvent(this, it.handler);
    codeMenu_->GetItems()->Add(item);
  }
  code_->SetPopupMenu(codeMenu_);

  OnCloseQuery = TCloseQueryEvent(this, &TfrmCodeForm::FormCloseQuery);
  OnClose = TCloseEvent(this, &TfrmCodeForm::FormClose);
  // Settings come after the controls, because they fall back on the bounds set above and change
  // the fonts of three controls. fileName_ must be set before LoadSnippets uses it.
  ReadSettings();
  fileName_ = CodeTemplateFile();
  LoadSnippets();
}

// Creates a button at x and then advances x by 68, the button's 64 pixels and a gap of 4. The form
// owns the button, while parent only hosts it.
TButton* TfrmCodeForm::AddButton(TWinControl* parent, const char* name, const char* caption, const char* hint,
                                 int& x, void (TfrmCodeForm::*handler)(TObject*)) {
  auto* b = new TButton(this);
  b->SetParent(parent);
  b->SetName(name);
  b->SetCaption(caption);
  b->SetHint(hint);
  b->SetBounds(x, 4, 64, 24);
  b->OnClick = TNotifyEvent(this, handler);
  x += 68;
  return b;
}

// Returns the button the user pressed, such as IDYES, which FormCloseQuery acts on; the other
// callers only inform and ignore it.
int TfrmCodeForm::Ask(const std::string& text, UINT flags) { return Application->MessageBox(text, kCaption, flags); }

// Rebuilds both library_ and the list from the file, then clears selection and edits through
// Reset. Unsaved text in the edits does not survive this.
void TfrmCodeForm::LoadSnippets() {
  try {
    library_.Load(fileName_);
  } catch (const Exception& e) {
    // A load that throws could leave library_ partly filled. Starting over with an empty one keeps
    // it in step with the list built below.
    library_ = TCodeLibrary();
    Ask("Could not load code snippets\r\n" + e.GetMessage(), MB_OK | MB_ICONERROR);
  }
  loading_ = true;
  list_->GetItems()->Clear();
  for (const auto& frag : library_.Items()) list_->GetItems()->Add(frag.Name);
  // loading_ is a plain flag and not a counter: Reset raises and lowers it again by itself, so a
  // section that needs it must not call such a method halfway through.
  loading_ = false;
  Reset();
}

void TfrmCodeForm::Reset() {
  loading_ = true;
  name_->SetText("");
  list_->SetItemIndex(-1);
  description_->SetText("");
  code_->GetLines()->Clear();
  remembered_.clear();
  loading_ = false;
  SetBrowsing();
}

// Undoes everything AddClick and EditChange do to the controls. Insert is enabled by the current
// selection, so the selection must be set before this is called.
void TfrmCodeForm::SetBrowsing() {
  state_ = TEditState::Browsing;
  namePanel_->SetVisible(false);
  name_->SetVisible(false);
  add_->SetEnabled(true);
  delete_->SetEnabled(true);
  list_->SetEnabled(true);
  save_->SetEnabled(false);
  cancel_->SetEnabled(false);
  insert_->SetEnabled(list_->GetItemIndex() >= 0);
}

// Fills the edits from library_ for the selected row, or blanks them when the index is -1. As
// library_ is changed only on saving, this also serves as the undo behind Cancel.
void TfrmCodeForm::ShowSelected() {
  int i = list_->GetItemIndex();
  loading_ = true;
  if (i >= 0 && i < static_cast<int>(library_.Items().size())) {
    const auto& frag = library_.Items()[static_cast<std::size_t>(i)];
    // Ties the edits to this snippet by name, so SaveChanges can find it without asking the list.
    remembered_ = frag.Name;
    description_->SetText(frag.Description);
    code_->SetText(frag.Code);
  } else {
    remembered_.clear();
    description_->SetText("");
    code_->GetLines()->Clear();
  }
  loading_ = false;
  SetBrowsing();
}

void TfrmCodeForm::ListClick(TObject*) { ShowSelected(); }

void TfrmCodeForm::EditChange(TObject*) {
  // Only the first change made by the user while browsing matters. When adding, Save and Cancel
  // are already enabled, and once modified there is nothing left to switch.
  if (loading_ || state_ != TEditState::Browsing) return;
  state_ = TEditState::Modified;
  save_->SetEnabled(true);
  cancel_->SetEnabled(true);
}

// The list keeps its selection while it is disabled, so cancelling brings back the snippet that
// was shown before.
void TfrmCodeForm::AddClick(TObject*) {
  state_ = TEditState::Adding;
  loading_ = true;
  name_->SetText("");
  description_->SetText("");
  code_->GetLines()->Clear();
  loading_ = false;
  namePanel_->SetVisible(true);
  name_->SetVisible(true);
  list_->SetEnabled(false);
  delete_->SetEnabled(false);
  insert_->SetEnabled(false);
  save_->SetEnabled(true);
  cancel_->SetEnabled(true);
  // SetFocus raises an exception on a control that cannot take the focus, for instance while the
  // window is hidden.
  if (name_->CanFocus()) name_->SetFocus();
}

void TfrmCodeForm::SaveFile() {
  try {
    library_.Save(fileName_);
  } catch (const Exception& e) {
    Ask("Could not save code snippets\r\n" + e.GetMessage(), MB_OK | MB_ICONERROR);
  }
}

// Adding takes the name from the edit with trailing blanks cut, whereas a modified snippet keeps
// the name in remembered_, so saving never renames. Each refusal returns before library_ is
// touched and leaves state_ as it was, so the user can correct the input.
bool TfrmCodeForm::SaveChanges() {
  std::string name = state_ == TEditState::Adding ? TrimRight(name_->GetText()) : remembered_;
  if (state_ == TEditState::Adding && Trim(name).empty()) return false;
  std::string problem = TCodeLibrary::CheckSnippet(name, description_->GetText(), code_->GetText());
  if (!problem.empty()) {
    Ask(std::string(kCaption) + "\r\n" + problem, MB_OK | MB_ICONINFORMATION);
    return false;
  }
  if (state_ == TEditState::Adding) {
    // Adding under a name that exists would overwrite that snippet without a word.
    if (library_.IndexOf(name) >= 0) {
      Ask(std::string(kCaption) + "\r\nA code snippet named \"" + name + "\" already exists", MB_OK | MB_ICONINFORMATION);
      return false;
    }
    // The code is left empty here because the shared path below fills it in. Add returns the
    // position the snippet took, and the row goes in at the same one, so list and library_ stay
    // aligned.
    int at = library_.Add(TCodeFrag{name, description_->GetText(), ""});
    list_->GetItems()->Insert(at, name);
  }
  // Looking the name up again lets new and modified snippets share the rest of the method.
  int index = library_.IndexOf(name);
  if (index < 0) return false;
  auto& frag = library_.Items()[static_cast<std::size_t>(index)];
  frag.Description = description_->GetText();
  frag.Code = code_->GetText();
  SaveFile();
  list_->SetItemIndex(index);
  ShowSelected();
  // The list is disabled while adding, and ShowSelected enables it again, so the focus can move
  // there only afterwards.
  if (list_->CanFocus()) list_->SetFocus();
  return true;
}

void TfrmCodeForm::SaveClick(TObject*) { SaveChanges(); }

void TfrmCodeForm::CancelClick(TObject*) { ShowSelected(); }

void TfrmCodeForm::RefreshClick(TObject*) { LoadSnippets(); }

void TfrmCodeForm::DeleteClick(TObject*) {
  int i = list_->GetItemIndex();
  if (i < 0 || i >= static_cast<int>(library_.Items().size())) return;
  // Library entry and list row go together at the same index; removing just one would shift every
  // later row onto the wrong snippet.
  library_.Items().erase(library_.Items().begin() + i);
  list_->GetItems()->Delete(i);
  loading_ = true;
  description_->SetText("");
  code_->GetLines()->Clear();
  loading_ = false;
  SaveFile();
  int count = list_->GetItems()->GetCount();
  // Selects the snippet that moved into the gap, or the new last one. Of five rows, deleting row 2
  // selects row 2 again and deleting row 4 selects row 3; deleting a sole row gives -1, which
  // ShowSelected turns into blank edits.
  list_->SetItemIndex(i < count ? i : count - 1);
  ShowSelected();
}

void TfrmCodeForm::CloseClick(TObject*) { Close(); }

void TfrmCodeForm::FormCloseQuery(TObject*, bool& canClose) {
  if (state_ == TEditState::Browsing) return;
  int answer = Ask(std::string(kCaption) + "\r\nDo you want to save your changes ?", MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) {
    canClose = false;
    return;
  }
  if (answer == IDYES && !SaveChanges()) canClose = false;
  // The form is only hidden on closing, so edits the user chose not to save are dropped here;
  // otherwise they would still be there when it is shown again.
  if (canClose) ShowSelected();
}

void TfrmCodeForm::FormClose(TObject*, TCloseAction& action) {
  WriteSettings();
  // Hiding keeps the form and its loaded snippets for the next time it is shown.
  action = caHide;
}

void TfrmCodeForm::InsertClick(TObject*) {
  // Double-clicking the list also ends up here, whatever the state of the Insert button, so empty
  // code must be caught. The text comes from the memo, so edits not yet saved are inserted as
  // well.
  if (Trim(code_->GetText()).empty()) {
    Ask(std::string(kCaption) + "\r\nThere is no code to insert", MB_OK | MB_ICONINFORMATION);
    return;
  }
  try {
    InsertCodeAtCursor(services_, code_->GetText());
  } catch (const Exception& e) {
    Ask(e.GetMessage(), MB_OK | MB_ICONERROR);
  }
}

// The description edit is 58 pixels narrower than its panel.
void TfrmCodeForm::DescriptionResize(TObject*) {
  // 58 pixels narrower than its panel, starting after the whole of its label where the label's
  // font is wider than that leaves room for.
  int left = std::max(58, descLabel_->GetLeft() + descLabel_->GetWidth() + 4);
  // A label 54 pixels wide at 4 gives left = 4 + 54 + 4 = 62, and a panel of 300 then leaves 238
  // for the edit. The edit never gets narrower than 20.
  description_->SetBounds(left, 3, std::max(20, descPanel_->GetWidth() - left), 22);
}

void TfrmCodeForm::ListResize(TObject*) {
  name_->SetBounds(0, 0, std::max(20, list_->GetWidth() - GetSystemMetrics(SM_CXVSCROLL)), name_->GetHeight());
  // With a list of 150 and Close at 412 the minimum is 652. The 90 holds the 64 pixel Close button
  // and leaves 26 over.
  SetMinWidth(listPanel_->GetWidth() + close_->GetLeft() + 90);
  SetMinHeight(150);
}

void TfrmCodeForm::CutClick(TObject*) { code_->CutToClipboard(); }
void TfrmCodeForm::CopyClick(TObject*) { code_->CopyToClipboard(); }
void TfrmCodeForm::PasteClick(TObject*) { code_->PasteFromClipboard(); }

void TfrmCodeForm::FontClick(TObject*) {
  TFontDialog dialog(this);
  dialog.GetFont()->Assign(code_->GetFont());
  if (!dialog.Execute()) return;
  // All three controls share one font. WriteSettings stores only the name and size taken from
  // code_, so style and colour last no longer than the form.
  for (TControl* c : std::initializer_list<TControl*>{code_, list_, name_}) c->GetFont()->Assign(dialog.GetFont());
}

void TfrmCodeForm::ReadSettings() {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (!reg.OpenKeyReadOnly(SkarbellKey)) return;
  // A value that is missing or cannot be read as an integer yields the default, so one bad entry
  // does not spoil the others.
  auto integer = [&](const char* name, int def) {
    try {
      return reg.ValueExists(name) ? reg.ReadInteger(name) : def;
    } catch (const Exception&) {
      return def;
    }
  };
  // Registry values are outside input: the window is kept on the work area, at least the
  // minimum tracking size and at most the work area's size; the list and the font stay sane.
  TRect work = Screen->GetWorkAreaRect();
  int workW = work.right - work.left, workH = work.bottom - work.top;
  int left = integer("PosLeft", GetLeft()), top = integer("PosTop", GetTop());
  int right = integer("PosRight", GetLeft() + GetWidth()), bottom = integer("PosBottom", GetTop() + GetHeight());
  // std::clamp needs a lower bound no greater than the upper one, which is why the upper bound is
  // itself at least 20.
  int listWidth = std::clamp(integer("ListWidth", kDefaultListWidth), 20, std::max(20, workW / 2));
  // The same minimum as in ListResize, cut to the work area where that is smaller. On a work area
  // 1920 wide with a list of 150, a stored width of 300 becomes 652.
  int width = std::clamp(right - left, std::min(workW, listWidth + close_->GetLeft() + 90), workW);
  int height = std::clamp(bottom - top, std::min(workH, 150), workH);
  // Uses the width already limited above, so the upper bound cannot fall below the lower. With
  // width 652 on 0 to 1920, a stored left of 1800 becomes 1268.
  left = std::clamp(left, static_cast<int>(work.left), static_cast<int>(work.right) - width);
  top = std::clamp(top, static_cast<int>(work.top), static_cast<int>(work.bottom) - height);
  SetBounds(left, top, width, height);
  listPanel_->SetWidth(listWidth);
  std::string fontName;
  try {
    fontName = reg.ValueExists("FontName") ? reg.ReadString("FontName") : "";
  } catch (const Exception&) {
  }
  // Zero stands for no stored size. Sizes below 6 leave the control's font size alone, and 200 is
  // cut to 72.
  int fontSize = std::clamp(integer("FontSize", 0), 0, 72);
  for (TControl* c : std::initializer_list<TControl*>{code_, list_, name_}) {
    if (!fontName.empty()) c->GetFont()->SetName(fontName);
    if (fontSize >= 6) c->GetFont()->SetSize(fontSize);
  }
}

void TfrmCodeForm::WriteSettings() {
  TRegistryBatch batch;  // one rewrite of the store for the whole save
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (!reg.OpenKey(SkarbellKey, true)) return;
  reg.WriteInteger("PosLeft", GetLeft());
  reg.WriteInteger("PosTop", GetTop());
  // The right and bottom edges are stored, not the sizes; ReadSettings subtracts left and top
  // again.
  reg.WriteInteger("PosRight", GetLeft() + GetWidth());
  reg.WriteInteger("PosBottom", GetTop() + GetHeight());
  reg.WriteInteger("ListWidth", listPanel_->GetWidth());
  reg.WriteString("FontName", code_->GetFont()->GetName());
  reg.WriteInteger("FontSize", code_->GetFont()->GetSize());
  if (!batch.Commit()) throw ERegistryException(batch.Error());
}
