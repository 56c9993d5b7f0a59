// The Items editor of TFerrant: its dialog (read from the form resource TINIDIALOG), the
// property editor that runs it and the component editor that opens it.
#include <larkspen/IniReg.h>

#include <larkspen/Ferrant.h>

#include <classes/Idents.h>
#include <classes/Published.h>
#include <classes/Streaming.h>
#include <gdi/Graphics.h>
#include <ide/Designer.h>
#include <rtl/Resources.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>
#include <vcl/Buttons.h>
#include <vcl/ComboBox.h>
#include <vcl/ControlMessages.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <win/Windows.h>

#include <algorithm>
#include <filesystem>

using Ferrant::Parse;
using Ferrant::Trim;

namespace {
// Set while the dialog fills its controls from a line: their change events then edit nothing.
struct TUpdating {
  // Remembers the flag's former state, and the destructor restores that instead of clearing it, so
  // a nested guard cannot lift the outer one. The destructor also runs when an exception leaves
  // the scope. The flag is held by reference and must outlive the guard.
  explicit TUpdating(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~TUpdating() { flag_ = was_; }
  bool& flag_;
  bool was_;
};
const char kCaption[] = "Ferrant Property Manager - Ver 1.20s";
// Seven fields: component, property, default, section, identifier, the valid flag (5) and the
// read-only flag (6). RefreshComponent recognises the "<Unknown>" text as no component chosen, so
// both places must change together.
const char kNewItem[] = "<Unknown>;;;;;0;0";
// The smallest window the dialog can be tracked to.
constexpr int kMinTrackWidth = 353, kMinTrackHeight = 301;
// Olive, the bitmaps' transparent colour.
constexpr TColor kTransparent = TColor(0x008080);
}  // namespace

// The form resource refers to its event handlers by these names, so a handler renamed here no
// longer matches the resource until that is changed too.
IMPLEMENT_CLASS(TIniDialog) {
  PublishedMethod("FormShow", &TIniDialog::FormShow);
  PublishedMethod("FormResize", &TIniDialog::FormResize);
  PublishedMethod("lbItemsManagedClick", &TIniDialog::lbItemsManagedClick);
  PublishedMethod("lbItemsManagedDrawItem", &TIniDialog::lbItemsManagedDrawItem);
  PublishedMethod("cmbComponentDrawItem", &TIniDialog::cmbComponentDrawItem);
  PublishedMethod("btnAddClick", &TIniDialog::btnAddClick);
  PublishedMethod("btnDeleteClick", &TIniDialog::btnDeleteClick);
  PublishedMethod("btnHelpClick", &TIniDialog::btnHelpClick);
  PublishedMethod("cmbComponentChange", &TIniDialog::cmbComponentChange);
  PublishedMethod("cmbPropertyChange", &TIniDialog::cmbPropertyChange);
  PublishedMethod("edtDefaultChange", &TIniDialog::edtDefaultChange);
  PublishedMethod("edtDefaultExit", &TIniDialog::edtDefaultExit);
  PublishedMethod("cmbDefaultExit", &TIniDialog::cmbDefaultExit);
  PublishedMethod("cmbSectionChange", &TIniDialog::cmbSectionChange);
  PublishedMethod("cmbIdentifierChange", &TIniDialog::cmbIdentifierChange);
  PublishedMethod("cmbSectionExit", &TIniDialog::cmbSectionExit);
  PublishedMethod("cmbIdentifierExit", &TIniDialog::cmbIdentifierExit);
  PublishedMethod("chkReadOnlyClick", &TIniDialog::chkReadOnlyClick);
}

BEGIN_MESSAGE_MAP(TIniDialog)
  MESSAGE_HANDLER(WM_GETMINMAXINFO, TMessage, WMGetMinMaxInfo)
  MESSAGE_HANDLER(WM_HELP, TMessage, WMHelp)
  MESSAGE_HANDLER(CM_CHILDKEY, TMessage, CMChildKey)
END_MESSAGE_MAP

// ---- Routines -------------------------------------------------------------------------------

namespace IniReg {

// Steps past index separators and overwrites what lies up to the next one, leaving the other
// fields untouched. For "A;B;;S;I;0;0" and index 2, start and end are both 4, so the value "x" is
// inserted and gives "A;B;x;S;I;0;0". The value is not checked for ";", which would shift the
// later fields; callers have to keep it out.
bool Replace(std::string& item, int index, const std::string& value) {
  if (index < 0) return false;
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const size_t p = item.find(';', start);
    if (p == std::string::npos) return false;
    start = p + 1;
  }
  size_t end = item.find(';', start);
  if (end == std::string::npos) end = item.size();
  item.replace(start, end - start, value);
  return true;
}

// If the library's path cannot be had, the help file is sought in the current directory.
std::string HelpFileName() {
  const std::string module = GetModuleFileName(HInstance);
  const std::string dir = module.empty() ? std::string(".") : std::filesystem::path(module).parent_path().string();
  return dir + "/FERRANT.HLP";
}

}  // namespace IniReg

// ---- Editors --------------------------------------------------------------------------------

TPropertyAttributes TIniProperty::GetAttributes() { return TPropertyAttributes{paDialog}; }

// The editor is set before the dialog is shown, because FormShow reaches the designed form through
// it. If the property holds no string list, the dialog opens empty. Any result other than mrOk
// leaves the property as it was.
void TIniProperty::Edit() {
  auto* items = dynamic_cast<TStrings*>(GetObjectValueAt(0));
  auto* dialog = new TIniDialog(Application);
  try {
    dialog->SetEditor(this);
    if (items) dialog->LoadItems(items);
    if (dialog->ShowModal() == mrOk) {
      TStringList lines;
      for (const std::string& line : dialog->ResultLines()) lines.Add(line);
      // The list is local to this block, so the receiver must copy its lines, as
      // TFerrant::SetItems does.
      SetObjectValue(&lines);
    }
  } catch (...) {
    // The dialog is owned by Application and would otherwise stay until that goes, so it is freed
    // here before the exception travels on, and below on the normal path.
    dialog->Free();
    throw;
  }
  dialog->Free();
}

// Asks the designer for the component's property editors and runs the one named Items, whatever
// its letter case, so the verb and the inspector lead to the same dialog. The search ends at the
// first match.
void TIniMgrCEditor::Edit() {
  TComponent* component = GetComponent();
  if (!component) return;
  for (auto& editor : ComponentProperties({component}, GetDesigner())) {
    if (UpperCase(editor->GetName()) == "ITEMS") {
      editor->Edit();
      break;
    }
  }
}

void TIniMgrCEditor::ExecuteVerb(int index) {
  if (index == 0) Edit();
}

std::string TIniMgrCEditor::GetVerb(int index) { return index == 0 ? "E&dit Managed Properties" : std::string(); }

int TIniMgrCEditor::GetVerbCount() { return 1; }

// ---- The dialog -----------------------------------------------------------------------------

TIniDialog::TIniDialog(TComponent* owner) : TForm(owner) {
  // Must come before InitForm: reading the form resource creates the controls by class name, and a
  // class not registered by then cannot be created.
  RegisterClasses({TLabel::StaticClass(), TListBox::StaticClass(), TButton::StaticClass(), TBitBtn::StaticClass(),
                   TPanel::StaticClass(), TComboBox::StaticClass(), TEdit::StaticClass(),
                   TCheckBox::StaticClass()});
  InitForm();
  // Binds a member to the streamed control of that name. The cast uses the member's own type, so a
  // control that is missing or of another class leaves the member null.
  auto find = [this](auto*& field, const char* name) {
    field = dynamic_cast<std::remove_reference_t<decltype(*field)>*>(FindComponent(name));
  };
  find(Label1, "Label1");
  find(lbItemsManaged, "lbItemsManaged");
  find(btnAdd, "btnAdd");
  find(btnDelete, "btnDelete");
  find(btnHelp, "btnHelp");
  find(Panel1, "Panel1");
  find(cmbComponent, "cmbComponent");
  find(cmbProperty, "cmbProperty");
  find(edtDefault, "edtDefault");
  find(cmbDefault, "cmbDefault");
  find(cmbSection, "cmbSection");
  find(cmbIdentifier, "cmbIdentifier");
  find(chkReadOnly, "chkReadOnly");
  find(btnOK, "btnOK");
  find(btnCancel, "btnCancel");
  btnHelp->GetGlyph()->Assign(vcl::buttons::KindGlyph(bkHelp));
  // Holds the two marks of the item list side by side, each 9 pixels wide. The dialog owns the
  // bitmap and deletes it in its destructor.
  marks_ = new TBitmap();
  marks_->LoadFromResourceName(HInstance, "GOODBAD");
  SetCaption(kCaption);
}

TIniDialog::~TIniDialog() { delete marks_; }

// Null when there is no editor, or the editor has no designer; callers have to test for it.
TCustomForm* TIniDialog::DesignForm() const {
  return editor_ && editor_->GetDesigner() ? editor_->GetDesigner()->GetForm() : nullptr;
}

// An empty name is turned away first, so an unfilled field never reaches the designer. The last
// line may use editor_ unchecked, since a form was found through it above.
TComponent* TIniDialog::ComponentNamed(const std::string& name) const {
  TCustomForm* form = DesignForm();
  if (!form || name.empty()) return nullptr;
  if (name == form->GetName()) return form;
  return editor_->GetDesigner()->GetComponent(name);
}

// With 23 lines, indexes 0 to 19 go into the list and 20 to 22 into kept_. The sections and
// identifiers of the kept lines are not offered in the combos, as the loop moves on before
// reaching them.
void TIniDialog::LoadItems(TStrings* items) {
  TStrings* list = lbItemsManaged->GetItems();
  list->Clear();
  kept_.clear();
  for (int i = 0; i < items->GetCount(); ++i) {
    const std::string line = items->Get(i);
    if (i >= IniReg::MaxItems) {
      kept_.push_back(line);
      continue;
    }
    list->Add(line);
    const std::string section = Trim(Parse(line, 3, ';'));
    const std::string ident = Parse(line, 4, ';');
    // The lookup keeps a section shared by several items from being listed more than once.
    if (!section.empty() && cmbSection->GetItems()->IndexOf(section) < 0) cmbSection->GetItems()->Add(section);
    if (!ident.empty() && cmbIdentifier->GetItems()->IndexOf(ident) < 0) cmbIdentifier->GetItems()->Add(ident);
  }
  // Without lines there is nothing to edit, so the component combo is disabled as well;
  // btnAddClick enables it again.
  if (items->GetCount() == 0) {
    EnableDetails(false);
    cmbComponent->SetEnabled(false);
  }
}

// The kept lines follow in their old order, even if the list has shrunk: of 23 lines with 2
// deleted, 18 from the list and 3 kept ones make 21.
std::vector<std::string> TIniDialog::ResultLines() {
  std::vector<std::string> lines;
  TStrings* list = lbItemsManaged->GetItems();
  for (int i = 0; i < list->GetCount(); ++i) lines.push_back(list->Get(i));
  lines.insert(lines.end(), kept_.begin(), kept_.end());
  return lines;
}

// Needs the editor and the items to be set already. The combo gets the form's own name first, then
// those of its components, so that the form's properties can be managed too.
void TIniDialog::FormShow(TObject*) {
  cmbComponent->GetItems()->Clear();
  if (TCustomForm* form = DesignForm()) {
    cmbComponent->GetItems()->Add(form->GetName());
    for (int i = 0; i < form->GetComponentCount(); ++i)
      cmbComponent->GetItems()->Add(form->GetComponents(i)->GetName());
  }
  TStrings* list = lbItemsManaged->GetItems();
  // The valid flag stored in each line is worked out again, so the marks follow the fields as they
  // are now and not what was saved.
  for (int i = 0; i < list->GetCount(); ++i) ValidateLine(i);
  if (list->GetCount() > 0) {
    lbItemsManaged->SetItemIndex(0);
    // Setting ItemIndex in code does not raise the click event, so the handler is called directly
    // to fill the detail controls.
    lbItemsManagedClick(lbItemsManaged);
  }
}

void TIniDialog::FormResize(TObject*) {
  // The members are null until the constructor has bound them, so a resize arriving while the form
  // is still being read is ignored.
  if (!Panel1 || !lbItemsManaged || !btnAdd) return;
  const int cw = GetClientWidth(), ch = GetClientHeight();
  Panel1->SetLeft(cw - Panel1->GetWidth());
  // The list takes the width left of the panel, less a margin of 4. With a client width of 400, a
  // panel of 200 and a left of 4, it becomes 192 wide.
  lbItemsManaged->SetWidth(cw - lbItemsManaged->GetLeft() - Panel1->GetWidth() - 4);
  // The list ends 12 pixels above the height needed for the buttons, whose top is set 4 above it:
  // this leaves 8 pixels between list and buttons and 4 below them.
  lbItemsManaged->SetHeight(ch - lbItemsManaged->GetTop() - btnAdd->GetHeight() - 12);
  const int top = ch - btnAdd->GetHeight() - 4;
  btnAdd->SetTop(top);
  btnDelete->SetTop(top);
  btnHelp->SetTop(top);
}

void TIniDialog::WMGetMinMaxInfo(TMessage& message) {
  // The base class goes first, so that the minimum sizes set afterwards stand and its other limits
  // are kept.
  TForm::WMGetMinMaxInfo(message);
  if (auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam)) {
    info->ptMinTrackSize.x = kMinTrackWidth;
    info->ptMinTrackSize.y = kMinTrackHeight;
  }
}

void TIniDialog::WMHelp(TMessage& message) {
  // Marks the message as handled; the base class is not called, so the pop-up below is the sole
  // answer to F1.
  message.Result = 1;
  ControlPopupHelp(GetHandle(), IniReg::HelpFileName(), HelpInfoControl(message.LParam));
}

void TIniDialog::CMChildKey(TMessage& message) {
  auto* from = reinterpret_cast<TControl*>(message.LParam);
  // Enter in these two combos is consumed here: the text joins the list and the base class never
  // sees the key. Keys from other controls, and other keys, go to the base class.
  if (message.WParam == VK_RETURN && (from == cmbSection || from == cmbIdentifier)) {
    TakeIntoList(static_cast<TComboBox*>(from));
    message.Result = 1;
    return;
  }
  TForm::CMChildKey(message);
}

// ---- Drawing --------------------------------------------------------------------------------

void TIniDialog::lbItemsManagedDrawItem(TWinControl*, int index, TRect rect, TOwnerDrawState) {
  TCanvas* canvas = lbItemsManaged->GetCanvas();
  const std::string line = lbItemsManaged->GetItems()->Get(index);
  canvas->FillRect(rect);
  if (!marks_->Empty()) {
    // Field 5 picks the mark: "1" takes the left 9 pixels of the bitmap, anything else the right
    // 9. Source and target are both 9 by 9, so nothing is stretched.
    const int x = Parse(line, 5, ';') == "1" ? 0 : 9;
    canvas->BrushCopy(TRect{rect.left + 3, rect.top + 2, rect.left + 12, rect.top + 11}, marks_, TRect{x, 0, x + 9, 9},
                      kTransparent);
  }
  canvas->TextOut(rect.left + 15, rect.top, Parse(line, 0, ';'));
  canvas->TextOut(rect.right / 2, rect.top, Parse(line, 1, ';'));
}

void TIniDialog::cmbComponentDrawItem(TWinControl*, int index, TRect rect, TOwnerDrawState) {
  TCanvas* canvas = cmbComponent->GetCanvas();
  const std::string name = cmbComponent->GetItems()->Get(index);
  canvas->FillRect(rect);
  TBitmap picture;
  std::string resource;
  TCustomForm* form = DesignForm();
  // The form's class name differs from project to project, so it has a fixed picture name;
  // components use their class name in upper case, such as TEDIT for a TEdit.
  if (form && name == form->GetName()) {
    resource = "TINIFORM";
  } else if (TComponent* c = ComponentNamed(name)) {
    resource = UpperCase(c->ClassName());
  }
  // A class the package has no picture of tries "DEFAULT", which it has none of either: the
  // entry is drawn without a picture.
  for (const std::string& tryName : {resource, std::string("DEFAULT")}) {
    if (tryName.empty()) continue;
    try {
      picture.LoadFromResourceName(HInstance, tryName);
      break;
    } catch (const Exception&) {
    }
  }
  if (!picture.Empty()) {
    picture.SetTransparentColor(kTransparent);
    picture.SetTransparent(true);
    canvas->Draw(rect.left + 2, rect.top, &picture);
  }
  // When no picture was loaded its width is 0, and the name starts 4 pixels from the left edge.
  canvas->TextOut(rect.left + picture.GetWidth() + 4, rect.top + 5, name);
}

// ---- Lines ----------------------------------------------------------------------------------

std::string TIniDialog::SelectedLine() {
  const int index = lbItemsManaged->GetItemIndex();
  return index < 0 ? std::string() : lbItemsManaged->GetItems()->Get(index);
}

// The shared way for edits to reach the list. Without a selection nothing is stored. Callers that
// have just reset a line pass validate as false, because its valid flag is already "0".
void TIniDialog::StoreLine(const std::string& line, bool validate) {
  const int index = lbItemsManaged->GetItemIndex();
  if (index < 0) return;
  TStrings* list = lbItemsManaged->GetItems();
  list->Put(index, line);
  // Starting from the stored index leaves that line selected if the search finds no equal one.
  int equal = index;
  for (int i = 0; i < list->GetCount(); ++i)
    if (SameText(list->Get(i), line)) {
      equal = i;
      break;
    }
  lbItemsManaged->SetItemIndex(equal);
  if (validate) ValidateLine(equal);
}

// Does nothing while the controls are being filled from a line, since their change events would
// otherwise write back into it. A line with too few separators for the field is stored as it was.
void TIniDialog::SetField(int index, const std::string& value) {
  if (updating_ || lbItemsManaged->GetItemIndex() < 0) return;
  std::string line = SelectedLine();
  IniReg::Replace(line, index, value);
  StoreLine(line, true);
}

// A line is valid once component, property, section and identifier are filled; the default may
// stay empty. "Edit1;Text;;Main;Name;0;0" thus gets "1" in field 5. Whether the component exists
// is not checked here.
void TIniDialog::ValidateLine(int index) {
  TStrings* list = lbItemsManaged->GetItems();
  if (index < 0 || index >= list->GetCount()) return;
  std::string line = list->Get(index);
  const bool valid = !Parse(line, 0, ';').empty() && !Parse(line, 1, ';').empty() && !Parse(line, 3, ';').empty() &&
                     !Parse(line, 4, ';').empty();
  // The line is put back just when the flag has changed it, so a line that is already right is
  // left alone.
  if (IniReg::Replace(line, 5, valid ? "1" : "0") && line != list->Get(index)) list->Put(index, line);
}

// Enabling restores no selection or text; the Refresh methods do that afterwards. Disabling also
// clears the choices and shows the empty combo in place of the default edit. The component combo
// is left to the callers.
void TIniDialog::EnableDetails(bool enable) {
  if (enable) {
    for (TWinControl* c : {static_cast<TWinControl*>(cmbProperty), static_cast<TWinControl*>(cmbDefault),
                           static_cast<TWinControl*>(cmbSection), static_cast<TWinControl*>(cmbIdentifier),
                           static_cast<TWinControl*>(chkReadOnly)})
      c->SetEnabled(true);
    return;
  }
  cmbProperty->SetItemIndex(-1);
  cmbProperty->SetEnabled(false);
  cmbDefault->SetEnabled(false);
  cmbDefault->SetItemIndex(-1);
  edtDefault->SetVisible(false);
  // This may raise edtDefaultChange, which stores nothing; the default goes into the line when the
  // edit is left.
  edtDefault->SetText("");
  cmbDefault->SetVisible(true);
  cmbSection->SetEnabled(false);
  cmbSection->SetItemIndex(-1);
  cmbIdentifier->SetEnabled(false);
  cmbIdentifier->SetItemIndex(-1);
  chkReadOnly->SetEnabled(false);
}

// Filters with the same Manageable test as the load and save code, so the list does not offer a
// property of a kind they refuse.
void TIniDialog::FillProperties(TComponent* component) {
  cmbProperty->GetItems()->Clear();
  for (PPropInfo p : GetPropList(component))
    if (Ferrant::Manageable(p)) cmbProperty->GetItems()->Add(p->Name);
}

// A name the combo does not list gives index -1, which disables the details just like an empty or
// "<Unknown>" name.
void TIniDialog::RefreshComponent(const std::string& line) {
  const std::string name = Parse(line, 0, ';');
  if (name.empty() || name == "<Unknown>")
    cmbComponent->SetItemIndex(-1);
  else
    cmbComponent->SetItemIndex(cmbComponent->GetItems()->IndexOf(name));
  EnableDetails(cmbComponent->GetItemIndex() >= 0);
}

// Looks the component up again through the designer, which may know a name the combo does not
// list; the details are then enabled after all. The combo must be filled before IndexOf can find
// the property.
void TIniDialog::RefreshProperties(const std::string& line) {
  TComponent* component = ComponentNamed(Parse(line, 0, ';'));
  if (!component) {
    EnableDetails(false);
    return;
  }
  EnableDetails(true);
  FillProperties(component);
  cmbProperty->SetItemIndex(cmbProperty->GetItems()->IndexOf(Parse(line, 1, ';')));
}

// Reads the property from cmbProperty and not from the line, so it has to run after that combo's
// choice is set. Without a component or a chosen property the default controls stay as they are.
void TIniDialog::RefreshDefault(const std::string& line) {
  TComponent* component = ComponentNamed(Parse(line, 0, ';'));
  const std::string chosen = Chosen(cmbProperty);
  if (!component || chosen.empty()) return;
  PPropInfo prop = GetPropInfo(component->ClassType(), chosen);
  if (!prop || !prop->PropType) return;
  const PTypeInfo type = prop->PropType;
  const bool isColor = type == TypeInfo_TColor(), isCursor = type == TypeInfo_TCursor();
  // Enumerations, colours and cursors have names to choose from and use the combo; the other kinds
  // use the edit. One of the two is visible at a time.
  const bool list = type->Kind == tkEnumeration || (type->Kind == tkInteger && (isColor || isCursor));
  cmbDefault->SetVisible(list);
  edtDefault->SetVisible(!list);
  const std::string def = Parse(line, 2, ';');
  TStrings* values = cmbDefault->GetItems();
  if (list) {
    values->Clear();
    if (isColor) {
      GetColorValues([](const std::string& name, void* data) { static_cast<TStrings*>(data)->Add(name); }, values);
    } else if (isCursor) {
      // The predefined cursors are numbered from 0 downwards. Numbers in this range that have no
      // identifier are left out.
      for (int v = 0; v >= -64; --v) {
        std::string ident;
        if (CursorToIdent(v, ident)) values->Add(ident);
      }
    } else {
      // Boolean properties come through here too and are listed by name; SetPropFromString goes by
      // the first letter, so a default of "True" loads the same as "1".
      for (Int64 v = type->MinValue; v <= type->MaxValue; ++v) values->Add(GetEnumName(type, v));
    }
    // A default that is not among the names gives -1 and shows as no choice; the line itself is
    // not changed.
    cmbDefault->SetItemIndex(values->IndexOf(def));
  } else if (type->Kind == tkChar || type->Kind == tkWChar) {
    // A character property holds one character, so no more than that is shown.
    edtDefault->SetText(def.substr(0, 1));
  } else {
    edtDefault->SetText(def);
  }
}

void TIniDialog::lbItemsManagedClick(TObject*) {
  // The line is copied before any control changes, and the three refreshes run in this order
  // because each depends on the one before: the component gives the property list, and the chosen
  // property gives the kind of default.
  const std::string line = SelectedLine();
  if (lbItemsManaged->GetItemIndex() < 0) return;
  // Filling the controls raises their change events; the guard keeps those from writing
  // half-filled values back into the line.
  TUpdating updating(updating_);
  RefreshComponent(line);
  RefreshProperties(line);
  RefreshDefault(line);
  cmbSection->SetItemIndex(cmbSection->GetItems()->IndexOf(Parse(line, 3, ';')));
  cmbIdentifier->SetItemIndex(cmbIdentifier->GetItems()->IndexOf(Parse(line, 4, ';')));
  // Setting Checked raises the click event, which chkReadOnlyClick ignores while the guard is up.
  chkReadOnly->SetChecked(Parse(line, 6, ';') == "1");
}

// ---- Editing --------------------------------------------------------------------------------

void TIniDialog::btnAddClick(TObject*) {
  if (updating_) return;
  TStrings* list = lbItemsManaged->GetItems();
  // The limit counts the lines in the list; those kept aside by LoadItems do not add to it.
  if (list->GetCount() >= IniReg::MaxItems) return;
  list->Add(kNewItem);
  lbItemsManaged->SetItemIndex(list->GetCount() - 1);
  lbItemsManagedClick(lbItemsManaged);
  // The new line names no component yet, so the click handler has disabled the details. The
  // component combo is where editing starts, and LoadItems may have disabled it for an empty list.
  cmbComponent->SetEnabled(true);
}

void TIniDialog::btnDeleteClick(TObject*) {
  const int index = lbItemsManaged->GetItemIndex();
  if (index < 0) return;
  TStrings* list = lbItemsManaged->GetItems();
  list->Delete(index);
  if (list->GetCount() == 0) {
    EnableDetails(false);
    return;
  }
  // The selection stays at the same position, now the next line, or moves up if the last was
  // deleted: deleting index 2 of three lines selects index 1, deleting index 0 selects the new
  // index 0.
  lbItemsManaged->SetItemIndex(std::min(index, list->GetCount() - 1));
  lbItemsManagedClick(lbItemsManaged);
}

void TIniDialog::btnHelpClick(TObject*) { WinHelp(GetHandle(), IniReg::HelpFileName().c_str(), HELP_CONTEXT, 10); }

std::string TIniDialog::Chosen(TComboBox* combo) {
  const int chosen = combo->GetItemIndex();
  return chosen < 0 ? std::string() : combo->GetItems()->Get(chosen);
}

// Both callers hold the updating guard, since the reset controls raise events that would otherwise
// edit the selected line.
void TIniDialog::ClearAfter(bool property) {
  if (property) cmbProperty->SetItemIndex(-1);
  cmbDefault->SetItemIndex(-1);
  cmbSection->SetItemIndex(-1);
  cmbIdentifier->SetItemIndex(-1);
  edtDefault->SetText("");
  chkReadOnly->SetChecked(false);
}

void TIniDialog::cmbComponentChange(TObject*) {
  if (lbItemsManaged->GetItemIndex() < 0) return;
  const std::string name = Chosen(cmbComponent);
  TUpdating updating(updating_);
  ClearAfter(true);
  // The other fields belonged to the former component's property, so the line starts afresh:
  // choosing Edit2 stores "Edit2;;;;;0;0".
  StoreLine(name + ";;;;;0;0", false);
  EnableDetails(true);
  if (TComponent* component = ComponentNamed(name)) FillProperties(component);
  // The values listed belong to the former property. The combo stays disabled until
  // cmbPropertyChange enables it, and cmbDefaultExit stores nothing meanwhile.
  cmbDefault->GetItems()->Clear();
  cmbDefault->SetEnabled(false);
}

void TIniDialog::cmbPropertyChange(TObject*) {
  if (lbItemsManaged->GetItemIndex() < 0) return;
  const std::string prop = Chosen(cmbProperty);
  TUpdating updating(updating_);
  ClearAfter(false);
  // Keeps the component and resets what depended on the old property: choosing Text for Edit1
  // gives "Edit1;Text;;;;0;0", with both flags back at "0".
  const std::string line = Parse(SelectedLine(), 0, ';') + ";" + prop + ";;;;0;0";
  StoreLine(line, false);
  cmbDefault->SetEnabled(true);
  RefreshDefault(line);
}

// Text without a separator is left untouched, which spares the caret and a further change event.
// Otherwise the caret moves back by the separators removed before it: "a;b;c" with the caret at 4
// has two of them there, so the text becomes "abc" and the caret 2, still after b.
bool TIniDialog::RefuseSeparators(TWinControl* control) {
  std::string text = control->GetText();
  if (text.find(';') == std::string::npos) return false;
  int caret = 0;
  if (auto* edit = dynamic_cast<TCustomEdit*>(control)) caret = edit->GetSelStart();
  if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) caret = combo->GetSelStart();
  int before = 0;
  for (int i = 0; i < caret && i < int(text.size()); ++i)
    if (text[i] == ';') ++before;
  std::erase(text, ';');
  control->SetText(text);
  caret = std::max(0, caret - before);
  if (auto* edit = dynamic_cast<TCustomEdit*>(control)) edit->SetSelStart(caret);
  if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) combo->SetSelStart(caret);
  return true;
}

void TIniDialog::FieldTyped(TWinControl* control, int field) {
  if (stripping_) return;
  // Rewriting the text raises the change event again, which re-enters this method; the flag makes
  // that inner call return, so the cleaned text is stored once, below.
  stripping_ = true;
  RefuseSeparators(control);
  stripping_ = false;
  if (field >= 0) SetField(field, control->GetText());
}

void TIniDialog::edtDefaultChange(TObject*) { FieldTyped(edtDefault, -1); }

void TIniDialog::edtDefaultExit(TObject*) {
  // Cleaned before storing, because a ";" in the default would shift the section and identifier
  // into the wrong fields.
  RefuseSeparators(edtDefault);
  SetField(2, edtDefault->GetText());
}

void TIniDialog::cmbDefaultExit(TObject*) {
  // A disabled combo has no property to give a default for, so leaving it must not touch the line.
  if (!cmbDefault->GetEnabled()) return;
  SetField(2, cmbDefault->GetText());
}

// Stored at each change and not on leaving, so the line and its valid mark follow the typing.
void TIniDialog::cmbSectionChange(TObject*) { FieldTyped(cmbSection, 3); }

void TIniDialog::cmbIdentifierChange(TObject*) { FieldTyped(cmbIdentifier, 4); }

// Runs on Enter and on leaving the combo, and makes the trimmed text a choice for other items. The
// line already holds the text from the change event, and Parse trims it when read, so "Main " and
// the list entry "Main" agree.
void TIniDialog::TakeIntoList(TComboBox* combo) {
  const std::string text = Trim(combo->GetText());
  if (text.empty()) return;
  int index = combo->GetItems()->IndexOf(text);
  if (index < 0) index = combo->GetItems()->Add(text);
  combo->SetItemIndex(index);
}

void TIniDialog::cmbSectionExit(TObject*) { TakeIntoList(cmbSection); }

void TIniDialog::cmbIdentifierExit(TObject*) { TakeIntoList(cmbIdentifier); }

void TIniDialog::chkReadOnlyClick(TObject*) {
  // The updating test matters because filling the check box from a line raises this event as well.
  if (updating_ || lbItemsManaged->GetItemIndex() < 0) return;
  const std::string flag = chkReadOnly->GetChecked() ? "1" : "0";
  std::string line = SelectedLine();
  // A line of six fields has no read-only flag to replace, so it is appended:
  // "Edit1;Text;;Main;Name;1" becomes "Edit1;Text;;Main;Name;1;1" when the box is checked.
  if (!IniReg::Replace(line, 6, flag)) line += ";" + flag;
  StoreLine(line, true);
}
