/*
 * Runs a three-page wizard that collects a property's class, name, type, access and specifiers and
 * writes the property into the unit, with a fourth page for editing the stored defaults. Open
 * prepares a run: it lists the unit's types, copies defaults_ into the controls and shows the
 * first page. Next and Back move page_, ValidatePage holds Next until the page is complete, and
 * InsertClick turns the controls into a TPropertySpec for the parser functions. updating_ silences
 * the access and array handlers while code sets their controls, and optionsMode_ makes the Insert
 * button save defaults instead.
 */
#include "PropForm.h"

#include <classes/Published.h>
#include <rtl/Strings.h>
#include <skarbell/CodeParser.h>
#include <vcl/ComCtrls.h>
#include <vcl/ComboBox.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <win/System.h>

#include <algorithm>

IMPLEMENT_CLASS(TfrmProperties) {}

namespace {
const char* const kCaption = "Property Expert";
const char* const kSimpleTypes[] = {"string", "Boolean", "Integer", "ShortInt", "SmallInt", "LongInt",
                                    "Byte", "Word", "Cardinal", "Char", "ByteBool", "WordBool",
                                    "LongBool", "Single", "Double", "Extended", "Comp", "Currency"};
const char* const kEventTypes[] = {"TNotifyEvent", "TKeyEvent", "TKeyPressEvent", "TMouseEvent", "TCloseEvent",
                                   "TCloseQuery", "TDragDropEvent", "TDragOverEvent", "THelpEvent"};
// Spec indexes this table with the selection of override_, so the order must match that combo's
// items; entry 0 means no directive.
const char* const kOverrides[] = {"", "virtual", "dynamic", "override"};
const char* const kIncomplete = "Property Expert\r\nYou must complete all the information on this page";

// The list with later duplicates (exact comparison) removed.
std::vector<std::string> Unique(std::vector<std::string> names) {
  // The first occurrence keeps its place, so the built-in names stay ahead of the unit's own
  // types.
  std::vector<std::string> out;
  for (auto& n : names)
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(std::move(n));
  return out;
}
}  // namespace

TfrmProperties::TfrmProperties(TComponent* owner, TIdeServices* services) : TForm(owner), services_(services) {
  SetName("frmProperties");
  SetCaption(kCaption);
  SetBounds(150, 120, 470, 360);
  SetBorderStyle(bsDialog);
  SetShowHint(true);

  status_ = new TStatusBar(this);
  status_->SetParent(this);
  status_->SetName("StatusBar");
  status_->GetPanels()->Add()->SetWidth(110);
  status_->GetPanels()->Add()->SetWidth(300);

  // The pages lie on top of one another with equal bounds, and ShowPage makes one of them visible.
  for (int i = 0; i < 4; ++i) {
    static const char* names[] = {"pgProperty", "pgStorage", "pgOther", "pgOptions"};
    pages_[i] = NewPage(names[i]);
  }
  // Property
  TPanel* p = pages_[0];
  class_ = NewCombo(p, "cbClass", "&Class", 8, 8, 200, true, {});
  name_ = NewEdit(p, "edName", "Property &Name", 8, 52, 200);
  name_->OnExit = TNotifyEvent(this, &TfrmProperties::NameExit);
  name_->OnChange = TNotifyEvent(this, &TfrmProperties::NameChange);
  visibility_ = NewCombo(p, "cbVisibility", "&Visibility", 230, 8, 200, true,
                         {"private", "protected", "public", "published", "automated"});
  TGroupBox* g = NewGroup(p, "gbDataType", "Data Type", 8, 96, 430, 80);
  // Unlike the class list this combo accepts typed text, so a type that is not in the list can be
  // given too.
  type_ = NewCombo(g, "cbType", "&Type Identifier", 8, 18, 200, false, {});
  simple_ = NewRadio(g, "rbSimple", "Simple", 230, 14, 100);
  enumerated_ = NewRadio(g, "rbEnumerated", "Enumerated", 230, 34, 100);
  events_rb_ = NewRadio(g, "rbEvents", "Events", 230, 54, 100);
  for (auto* r : {simple_, enumerated_, events_rb_}) r->OnClick = TNotifyEvent(this, &TfrmProperties::TypeKindClick);
  g = NewGroup(p, "gbArray", "Array Property ?", 8, 180, 430, 76);
  array_ = NewCheck(g, "chkArray", "Yes", 8, 18, 60);
  array_->OnClick = TNotifyEvent(this, &TfrmProperties::ArrayClick);
  indexes_ = NewEdit(g, "edIndexes", "Index(es) && Type", 80, 32, 180);
  defaultArray_ = NewCheck(g, "chkDefaultArray", "Default Array Property", 270, 34, 155);

  // Storage
  p = pages_[1];
  // Radio buttons exclude one another within a parent, so the read and write choices each need a
  // group box of their own.
  g = NewGroup(p, "gbRead", "Read Access", 8, 8, 210, 150);
  readNone_ = NewRadio(g, "rbReadNone", "None (Write Only)", 8, 18, 190);
  readField_rb_ = NewRadio(g, "rbReadField", "Data Field", 8, 38, 190);
  readFieldEdit_ = NewEdit(g, "edReadField", "", 24, 58, 170);
  readMethod_rb_ = NewRadio(g, "rbReadMethod", "Method", 8, 86, 190);
  readMethodEdit_ = NewEdit(g, "edReadMethod", "", 24, 106, 170);
  g = NewGroup(p, "gbWrite", "Write Access", 228, 8, 210, 150);
  writeNone_ = NewRadio(g, "rbWriteNone", "None (Read Only)", 8, 18, 190);
  writeField_rb_ = NewRadio(g, "rbWriteField", "Data Field", 8, 38, 190);
  writeFieldEdit_ = NewEdit(g, "edWriteField", "", 24, 58, 170);
  writeMethod_rb_ = NewRadio(g, "rbWriteMethod", "Method", 8, 86, 190);
  writeMethodEdit_ = NewEdit(g, "edWriteMethod", "", 24, 106, 170);
  for (auto* r : {readNone_, readField_rb_, readMethod_rb_, writeNone_, writeField_rb_, writeMethod_rb_})
    r->OnClick = TNotifyEvent(this, &TfrmProperties::AccessClick);
  for (auto* e : {readFieldEdit_, writeFieldEdit_}) e->OnExit = TNotifyEvent(this, &TfrmProperties::FieldExit);
  for (auto* e : {readMethodEdit_, writeMethodEdit_}) e->OnExit = TNotifyEvent(this, &TfrmProperties::MethodExit);
  sameField_ = NewCheck(p, "chkSameField", "Use the &same Read / Write data field ", 8, 166, 300);
  methodVisibility_ = NewCombo(p, "cbMethodVisibility", "Access Method &Visibility", 8, 206, 150, true,
                               {"private", "protected"});
  override_ = NewCombo(p, "cbOverride", "Access Method &Override", 228, 206, 150, true,
                       {"", "virtual", "dynamic", "override"});

  // Other
  p = pages_[2];
  // One row for each optional specifier. box and value point at the members that receive the new
  // controls, so the loop can build three like groups, at y = 8, 66 and 124.
  struct {
    const char* group;
    const char* caption;
    const char* check;
    const char* edit;
    TCheckBox** box;
    TEdit** value;
  } specifiers[] = {{"gbDefault", "Default Value Specifier ?", "chkDefault", "edDefault", &hasDefault_, &default_},
                    {"gbIndex", "Index Specifier ?", "chkIndex", "edIndex", &hasIndex_, &index_},
                    {"gbStored", "Storage Specifier ?", "chkStored", "edStored", &hasStored_, &stored_}};
  int y = 8;
  for (const auto& s : specifiers) {
    g = NewGroup(p, s.group, s.caption, 8, y, 430, 50);
    *s.box = NewCheck(g, s.check, "Yes", 8, 20, 60);
    (*s.box)->OnClick = TNotifyEvent(this, &TfrmProperties::SpecifierClick);
    *s.value = NewEdit(g, s.edit, "", 80, 18, 300);
    y += 58;
  }

  // Options
  p = pages_[3];
  optType_ = NewEdit(p, "edOptType", "Data type", 8, 8, 130);
  // The chosen index is stored in the defaults and later applied to visibility_, so both combos
  // must list their items in the same order. The same goes for method visibility and override.
  optVisibility_ = NewCombo(p, "cbOptVisibility", "Visibility", 150, 8, 130, true,
                            {"private", "protected", "public", "published", "automated"});
  optArray_ = NewCheck(p, "chkOptArray", "Array property", 300, 26, 130);
  optIndex_ = NewEdit(p, "edOptIndex", "Array indexes", 8, 52, 130);
  // The item positions 0, 1 and 2 are the very kinds that ReadKind and SetReadKind use, so the
  // index is stored without conversion.
  optRead_ = NewCombo(p, "cbOptRead", "Read access", 150, 52, 130, true, {"none", "direct", "method"});
  optWrite_ = NewCombo(p, "cbOptWrite", "Write access", 300, 52, 130, true, {"none", "direct", "method"});
  optReadPrefix_ = NewEdit(p, "edOptReadPrefix", "Read method prefix", 8, 96, 130);
  optWritePrefix_ = NewEdit(p, "edOptWritePrefix", "Write method prefix", 150, 96, 130);
  optFieldPrefix_ = NewEdit(p, "edOptFieldPrefix", "Data field prefix", 300, 96, 130);
  optMethodVisibility_ = NewCombo(p, "cbOptMethodVisibility", "Method visibility", 8, 140, 130, true,
                                  {"private", "protected"});
  optOverride_ = NewCombo(p, "cbOptOverride", "Method override", 150, 140, 130, true,
                          {"", "virtual", "dynamic", "override"});

  options_ = NewButton("btnOptions", "Configure Expert", 8, &TfrmProperties::OptionsClick);
  options_->SetWidth(112);
  back_ = NewButton("btnBack", "< &Back", 150, &TfrmProperties::BackClick);
  // Alt+N belongs to "Property &Name" on the first page.
  next_ = NewButton("btnNext", "Ne&xt >", 225, &TfrmProperties::NextClick);
  insert_ = NewButton("btnInsert", "&Insert", 300, &TfrmProperties::InsertClick);
  cancel_ = NewButton("btnCancel", "Cancel", 375, &TfrmProperties::CancelClick);
  cancel_->SetCancel(true);  // Escape leaves the wizard as Cancel does
  options_->SetHint("Configure the expert's defaults");
  back_->SetHint("Back to the previous page");
  next_->SetHint("On to the next page");
  OnShow = TNotifyEvent(this, &TfrmProperties::FormShow);
  OnHide = TNotifyEvent(this, &TfrmProperties::FormHide);
  defaults_.Load();
}

// Gives the application its former hint handler back, so that it does not go on calling into a
// destroyed form.
TfrmProperties::~TfrmProperties() { FormHide(nullptr); }

void TfrmProperties::FormShow(TObject*) {
  // Without this test a second show would save the form's own handler as previousHint_, and
  // ApplicationHint would then call itself without end.
  if (!hintHooked_) {
    previousHint_ = Application->OnHint;
    Application->OnHint = TNotifyEvent(this, &TfrmProperties::ApplicationHint);
    hintHooked_ = true;
  }
  status_->GetPanels()->GetItem(1)->SetText("");
  // The focus starts in the name edit.
  if (!optionsMode_ && name_->CanFocus()) name_->SetFocus();
}

// Does nothing unless the hook is in place, so the destructor can call it after an ordinary hide.
void TfrmProperties::FormHide(TObject*) {
  if (!hintHooked_) return;
  Application->OnHint = previousHint_;
  hintHooked_ = false;
}

void TfrmProperties::ApplicationHint(TObject* sender) {
  status_->GetPanels()->GetItem(1)->SetText(Application->GetHint());
  // The handler that was replaced still gets its turn, so hints go on appearing wherever they did
  // before.
  if (previousHint_) previousHint_(sender);
}

TPanel* TfrmProperties::NewPage(const char* name) {
  auto* page = new TPanel(this);
  page->SetParent(this);
  page->SetName(name);
  page->SetCaption("");
  page->SetBevelOuter(bvNone);
  page->SetBounds(0, 0, 460, 270);
  page->SetVisible(false);
  return page;
}

// y is the top of the label, if there is one, and the edit goes 16 pixels lower: with y = 52 the
// name edit sits at 68. An empty label creates no control, and the edit then sits at y itself.
TEdit* TfrmProperties::NewEdit(TWinControl* parent, const char* name, const char* label, int x, int y, int w) {
  if (*label) {
    auto* l = new TLabel(this);
    l->SetParent(parent);
    l->SetCaption(label);
    l->SetBounds(x, y, w, 16);
    y += 16;
  }
  auto* e = new TEdit(this);
  e->SetParent(parent);
  e->SetName(name);
  e->SetText("");
  e->SetBounds(x, y, w, 22);
  return e;
}

// list chooses between a fixed drop-down list and a combo that takes typed text. The label always
// takes the first 16 pixels, so the combo starts at y + 16.
TComboBox* TfrmProperties::NewCombo(TWinControl* parent, const char* name, const char* label, int x, int y, int w,
                                    bool list, std::initializer_list<const char*> items) {
  auto* l = new TLabel(this);
  l->SetParent(parent);
  l->SetCaption(label);
  l->SetBounds(x, y, w, 16);
  auto* c = new TComboBox(this);
  c->SetParent(parent);
  c->SetName(name);
  c->SetStyle(list ? csDropDownList : csDropDown);
  c->SetBounds(x, y + 16, w, 22);
  for (const char* item : items) c->GetItems()->Add(item);
  // Lets the label's accelerator move the focus to the combo, as Alt+C does for the class.
  l->SetFocusControl(c);
  return c;
}

TCheckBox* TfrmProperties::NewCheck(TWinControl* parent, const char* name, const char* caption, int x, int y, int w) {
  auto* c = new TCheckBox(this);
  c->SetParent(parent);
  c->SetName(name);
  c->SetCaption(caption);
  c->SetBounds(x, y, w, 18);
  return c;
}

TRadioButton* TfrmProperties::NewRadio(TWinControl* parent, const char* name, const char* caption, int x, int y,
                                       int w) {
  auto* r = new TRadioButton(this);
  r->SetParent(parent);
  r->SetName(name);
  r->SetCaption(caption);
  r->SetBounds(x, y, w, 18);
  return r;
}

TGroupBox* TfrmProperties::NewGroup(TWinControl* parent, const char* name, const char* caption, int x, int y, int w,
                                    int h) {
  auto* g = new TGroupBox(this);
  g->SetParent(parent);
  g->SetName(name);
  g->SetCaption(caption);
  g->SetBounds(x, y, w, h);
  return g;
}

// The button belongs to the form and not to a page. At y = 274 it lies below the pages, which end
// at 270, and so stays visible on each of them.
TButton* TfrmProperties::NewButton(const char* name, const char* caption, int x,
                                   void (TfrmProperties::*handler)(TObject*)) {
  auto* b = new TButton(this);
  b->SetParent(this);
  b->SetName(name);
  b->SetCaption(caption);
  b->SetBounds(x, 274, 70, 25);
  b->OnClick = TNotifyEvent(this, handler);
  return b;
}

void TfrmProperties::Inform(const std::string& text) {
  Application->MessageBox(text, kCaption, MB_OK | MB_ICONINFORMATION);
}

// Takes 0 to 3, where 3 is the options page, and does no checking of its own. The callers set the
// buttons to suit the new page.
void TfrmProperties::ShowPage(int page) {
  page_ = page;
  for (int i = 0; i < 4; ++i) pages_[i]->SetVisible(i == page);
  static const char* texts[] = {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3", "Options Page"};
  status_->GetPanels()->GetItem(0)->SetText(texts[page]);
}

// Resets the whole dialog for a new run. The order matters: the controls are set with the handlers
// silenced, then the access kinds are applied with them active, then the names derived on the way
// are cleared.
void TfrmProperties::Open() {
  TCodeParser parser(services_, TParserKind::Property);
  std::vector<std::string> classes = ListUnitTypes(parser, TUnitTypes::Classes);
  // Thrown before any control is changed, so the caller learns that there is nothing to work on.
  if (classes.empty()) throw EPropExpertError("There are no classes in this unit");
  enums_ = ListUnitTypes(parser, TUnitTypes::Enumerated);
  events_ = ListUnitTypes(parser, TUnitTypes::MethodPointers);
  defaults_.Load();
  // Setting a check box or radio button can fire its click handler. Until everything is filled in,
  // AccessClick and ArrayClick would work with half-set controls.
  updating_ = true;
  optionsMode_ = false;
  insert_->SetCaption("&Insert");
  insert_->SetHint("Insert the property");
  cancel_->SetHint("Quit the expert");
  options_->SetEnabled(true);
  class_->GetItems()->Clear();
  for (const auto& c : classes) class_->GetItems()->Add(c);
  class_->SetItemIndex(-1);
  name_->SetText("");
  array_->SetChecked(defaults_.ArrayProp);
  defaultArray_->SetChecked(false);
  indexes_->SetText(defaults_.ArrayProp ? defaults_.ArrayIndex : "");
  simple_->SetChecked(true);
  FillTypes();
  // FillTypes puts back whatever text the combo had, so the default type must be set after it.
  type_->SetText(defaults_.DataType);
  visibility_->SetItemIndex(defaults_.Visibility);
  for (auto* e : {default_, index_, stored_}) e->SetText("");
  for (auto* c : {hasDefault_, hasIndex_, hasStored_}) c->SetChecked(false);
  sameField_->SetChecked(true);
  methodVisibility_->SetItemIndex(defaults_.MethodVisibility);
  override_->SetItemIndex(defaults_.MethodOverride);
  updating_ = false;
  // updating_ has to be false by now, because AccessClick returns at once while it is set and the
  // edits would not be enabled to match.
  SetReadKind(defaults_.ReadAccessType);
  SetWriteKind(defaults_.WriteAccessType);
  // Applies the array default set above: if the box is checked, both access kinds are forced to
  // methods whatever the stored defaults say.
  ArrayClick(nullptr);
  // Choosing the kinds above filled names from the prefixes alone: every name starts empty
  // (they are derived when the name edit is left).
  readField_.clear();
  writeField_.clear();
  readMethod_.clear();
  writeMethod_.clear();
  for (auto* e : {readFieldEdit_, writeFieldEdit_, readMethodEdit_, writeMethodEdit_}) e->SetText("");
  // The name is empty at this point, so this disables the array box until something is typed.
  NameChange(nullptr);
  SpecifierClick(nullptr);
  back_->SetEnabled(false);
  // Insert becomes available only on the third page or on the options page.
  insert_->SetEnabled(false);
  next_->SetEnabled(true);
  ShowPage(0);
}

// Rebuilds the choices for the checked type kind. Built-in names come first, then the types found
// in the unit by Open, and a name present in both appears once.
void TfrmProperties::FillTypes() {
  std::vector<std::string> list;
  if (simple_->GetChecked()) list.assign(std::begin(kSimpleTypes), std::end(kSimpleTypes));
  if (enumerated_->GetChecked()) {
    list = {"TAlignment", "TColor"};
    list.insert(list.end(), enums_.begin(), enums_.end());
  }
  if (events_rb_->GetChecked()) {
    list.assign(std::begin(kEventTypes), std::end(kEventTypes));
    list.insert(list.end(), events_.begin(), events_.end());
  }
  // Clearing the items may take the edit text with it, so the text is kept aside. A type the user
  // already entered thus survives a change of kind.
  std::string text = type_->GetText();
  type_->GetItems()->Clear();
  for (const auto& t : Unique(list)) type_->GetItems()->Add(t);
  type_->SetText(text);
}

// Gives 0 for no access, 1 for a data field, 2 for a method and -1 when no button is checked.
// UpdateAccess, ValidatePage and Spec all rely on these numbers.
int TfrmProperties::ReadKind() const {
  return readMethod_rb_->GetChecked() ? 2 : readField_rb_->GetChecked() ? 1 : readNone_->GetChecked() ? 0 : -1;
}
int TfrmProperties::WriteKind() const {
  return writeMethod_rb_->GetChecked() ? 2 : writeField_rb_->GetChecked() ? 1 : writeNone_->GetChecked() ? 0 : -1;
}

// Any kind other than 0 or 1 counts as a method. AccessClick is called outright because checking a
// button that is already checked need not raise a click, and the edits must be brought in line
// either way.
void TfrmProperties::SetReadKind(int kind) {
  (kind == 0 ? readNone_ : kind == 1 ? readField_rb_ : readMethod_rb_)->SetChecked(true);
  AccessClick(kind == 0 ? readNone_ : kind == 1 ? readField_rb_ : readMethod_rb_);
}
void TfrmProperties::SetWriteKind(int kind) {
  (kind == 0 ? writeNone_ : kind == 1 ? writeField_rb_ : writeMethod_rb_)->SetChecked(true);
  AccessClick(kind == 0 ? writeNone_ : kind == 1 ? writeField_rb_ : writeMethod_rb_);
}

void TfrmProperties::UpdateAccess() {
  int r = ReadKind(), w = WriteKind();
  readFieldEdit_->SetEnabled(r == 1);
  readMethodEdit_->SetEnabled(r == 2);
  writeFieldEdit_->SetEnabled(w == 1);
  writeMethodEdit_->SetEnabled(w == 2);
  // Visibility and override concern the access methods, so one side using a method is enough to
  // enable them.
  methodVisibility_->SetEnabled(r == 2 || w == 2);
  override_->SetEnabled(r == 2 || w == 2);
}

// Reacts to the radio button in sender: proposes a name made of prefix and property name where the
// matching edit is still empty, then enables the edits that fit. A field name already present is
// left alone.
void TfrmProperties::AccessClick(TObject* sender) {
  if (updating_) return;
  const std::string name = Trim(name_->GetText());
  bool isRead = sender == readNone_ || sender == readField_rb_ || sender == readMethod_rb_;
  // An array property with the default-array flag needs access methods.
  if (array_->GetChecked() && defaultArray_->GetChecked() && sender != readMethod_rb_ && sender != writeMethod_rb_ &&
      sender != nullptr) {
    Inform("You must use an access method for array properties");
    // The flag keeps SetChecked from entering this handler again.
    updating_ = true;
    (isRead ? readMethod_rb_ : writeMethod_rb_)->SetChecked(true);
    updating_ = false;
    // Pointing sender at the method button lets the code below propose a method name, just as if
    // the user had picked it.
    sender = isRead ? readMethod_rb_ : writeMethod_rb_;
  }
  if (sender == readField_rb_ && Trim(readFieldEdit_->GetText()).empty()) {
    readField_ = defaults_.DataFieldPrefix + name;
    readFieldEdit_->SetText(readField_);
  }
  if (sender == writeField_rb_ && Trim(writeFieldEdit_->GetText()).empty()) {
    writeField_ = defaults_.DataFieldPrefix + name;
    writeFieldEdit_->SetText(writeField_);
  }
  if (sender == readMethod_rb_) {
    std::string t = Trim(readMethodEdit_->GetText());
    // Text consisting of the prefix alone is what results when the kind is chosen before a name
    // exists, so it counts as empty. If the prefix were Get and the name Count, the text Get would
    // become GetCount.
    if (t.empty() || t == defaults_.ReadMethodPrefix) {
      readMethod_ = defaults_.ReadMethodPrefix + name;
      readMethodEdit_->SetText(readMethod_);
    }
  }
  if (sender == writeMethod_rb_) {
    std::string t = Trim(writeMethodEdit_->GetText());
    if (t.empty() || t == defaults_.WriteMethodPrefix) {
      writeMethod_ = defaults_.WriteMethodPrefix + name;
      writeMethodEdit_->SetText(writeMethod_);
    }
  }
  UpdateAccess();
}

// An array property can be chosen only once the property has a name; blanks alone do not count.
void TfrmProperties::NameChange(TObject*) { array_->SetEnabled(!Trim(name_->GetText()).empty()); }

// Derives the names afresh for the access kinds now selected, replacing what those edits hold.
// With a field prefix F, the name Count gives FCount. Kinds that are not selected keep their text.
void TfrmProperties::NameExit(TObject*) {
  const std::string name = Trim(name_->GetText());
  if (ReadKind() == 1) readFieldEdit_->SetText(readField_ = defaults_.DataFieldPrefix + name);
  if (WriteKind() == 1) writeFieldEdit_->SetText(writeField_ = defaults_.DataFieldPrefix + name);
  if (ReadKind() == 2) readMethodEdit_->SetText(readMethod_ = defaults_.ReadMethodPrefix + name);
  if (WriteKind() == 2) writeMethodEdit_->SetText(writeMethod_ = defaults_.WriteMethodPrefix + name);
}

// sender must be one of the two field edits, since it is cast without a check.
void TfrmProperties::FieldExit(TObject* sender) {
  std::string text = static_cast<TEdit*>(sender)->GetText();
  if (sender == readFieldEdit_) readField_ = text;
  else writeField_ = text;
  // With a shared field, whichever edit was left last supplies the name for both sides, even when
  // the other edit is disabled.
  if (sameField_->GetChecked()) {
    readField_ = writeField_ = text;
    (sender == readFieldEdit_ ? writeFieldEdit_ : readFieldEdit_)->SetText(text);
  }
}

void TfrmProperties::MethodExit(TObject* sender) {
  if (sender == readMethodEdit_) readMethod_ = readMethodEdit_->GetText();
  else writeMethod_ = writeMethodEdit_->GetText();
}

// Turning the box on supplies the default index text if there is none and switches both sides to
// methods. Turning it off only enables the other choices again; the access kinds stay on methods
// until the user changes them.
void TfrmProperties::ArrayClick(TObject*) {
  if (updating_) return;
  bool on = array_->GetChecked();
  if (on && Trim(indexes_->GetText()).empty()) indexes_->SetText(defaults_.ArrayIndex);
  if (on) {
    // An array property is reached with an index, which a plain data field cannot take, so both
    // sides must use methods.
    SetReadKind(2);
    SetWriteKind(2);
  }
  // A default value already given stays checked (disabled): Insert then refuses it with a
  // message rather than dropping it unseen.
  for (auto* c : std::initializer_list<TControl*>{readNone_, readField_rb_, writeNone_, writeField_rb_, sameField_, hasDefault_})
    c->SetEnabled(!on);
}

void TfrmProperties::TypeKindClick(TObject*) { FillTypes(); }

void TfrmProperties::SpecifierClick(TObject*) {
  default_->SetEnabled(hasDefault_->GetChecked());
  index_->SetEnabled(hasIndex_->GetChecked());
  stored_->SetEnabled(hasStored_->GetChecked());
}

// Checks only the page being shown, telling the user what is missing. The third page passes here,
// because its specifiers are checked in InsertClick.
bool TfrmProperties::ValidatePage() {
  if (page_ == 0) {
    if (class_->GetItemIndex() < 0 || Trim(name_->GetText()).empty() || Trim(type_->GetText()).empty() ||
        visibility_->GetItemIndex() < 0) {
      Inform(kIncomplete);
      return false;
    }
    if (array_->GetChecked() && Trim(indexes_->GetText()).empty()) {
      Inform("Property Expert\r\nYou must supply array indexes for an array property");
      return false;
    }
  } else if (page_ == 1) {
    int r = ReadKind(), w = WriteKind();
    // A property that can be neither read nor written is of no use, so one side must have access.
    if (r == 0 && w == 0) {
      Inform(kIncomplete);
      Inform("Property Expert\r\nYou must select at least one access type");
      return false;
    }
    // Only the edit belonging to the chosen kind has to be filled; leftovers or gaps in the
    // disabled ones do not matter.
    if ((r == 1 && Trim(readFieldEdit_->GetText()).empty()) || (r == 2 && Trim(readMethodEdit_->GetText()).empty()) ||
        (w == 1 && Trim(writeFieldEdit_->GetText()).empty()) || (w == 2 && Trim(writeMethodEdit_->GetText()).empty())) {
      Inform(kIncomplete);
      return false;
    }
  }
  return true;
}

// Going back needs no validation, so an incomplete page can be left this way.
void TfrmProperties::BackClick(TObject*) {
  if (page_ == 0 || optionsMode_) return;
  ShowPage(page_ - 1);
  next_->SetEnabled(true);
  insert_->SetEnabled(false);
  // ShowPage has already changed page_, so this tests the page now shown.
  back_->SetEnabled(page_ > 0);
}

void TfrmProperties::NextClick(TObject*) {
  // The test for 2 or more also covers the options page, which is number 3.
  if (page_ >= 2 || !ValidatePage()) return;
  // Next can be triggered by its accelerator while the focus is still in the name edit. Deriving
  // the names here makes sure the second page matches the name as typed.
  if (page_ == 0) NameExit(nullptr);
  ShowPage(page_ + 1);
  back_->SetEnabled(true);
  // Moving from page 0 to 1 keeps Next enabled; reaching page 2 disables it and enables Insert.
  next_->SetEnabled(page_ < 2);
  insert_->SetEnabled(page_ == 2);
}

// Builds the description from the controls alone and changes nothing. It does not validate:
// whatever is missing comes through as an empty string or a default.
TPropertySpec TfrmProperties::Spec() const {
  TPropertySpec s;
  s.ClassName = class_->GetItemIndex() >= 0 ? class_->GetItems()->Get(class_->GetItemIndex()) : "";
  s.Name = Trim(name_->GetText());
  s.TypeName = Trim(type_->GetText());
  s.Visibility = visibility_->GetItemIndex();
  s.ReadKind = ReadKind();
  s.WriteKind = WriteKind();
  s.ReadField = Trim(readFieldEdit_->GetText());
  s.WriteField = Trim(writeFieldEdit_->GetText());
  s.ReadMethod = Trim(readMethodEdit_->GetText());
  s.WriteMethod = Trim(writeMethodEdit_->GetText());
  s.SameField = sameField_->GetChecked();
  // The read field wins when both sides use a data field and share it. If either side uses a
  // method, the write edit's own text stays.
  if (s.SameField && s.ReadKind == 1 && s.WriteKind == 1) s.WriteField = s.ReadField;
  // An empty selection is -1; it is raised to 0, the first item, so the value can serve as an
  // index.
  s.MethodVisibility = std::max(0, methodVisibility_->GetItemIndex());
  s.Override = kOverrides[std::clamp(override_->GetItemIndex(), 0, 3)];
  s.ArrayProp = array_->GetChecked();
  s.ArrayIndex = Trim(indexes_->GetText());
  // The default-array box can stay checked after the array box is cleared, so it counts only
  // together with it.
  s.DefaultArray = s.ArrayProp && defaultArray_->GetChecked();
  s.HasIndex = hasIndex_->GetChecked();
  s.IndexValue = Trim(index_->GetText());
  s.HasDefault = hasDefault_->GetChecked();
  s.DefaultValue = Trim(default_->GetText());
  s.HasStored = hasStored_->GetChecked();
  s.StoredValue = Trim(stored_->GetText());
  return s;
}

// Has two jobs, chosen by optionsMode_: saving the options page as the new defaults, or checking
// the specifiers and inserting the property.
void TfrmProperties::InsertClick(TObject*) {
  if (optionsMode_) {
    defaults_.DataType = Trim(optType_->GetText());
    // Without the limit an empty selection of -1 would turn into 255 in the unsigned byte.
    defaults_.Visibility = static_cast<std::uint8_t>(std::max(0, optVisibility_->GetItemIndex()));
    defaults_.ArrayProp = optArray_->GetChecked();
    defaults_.ArrayIndex = optIndex_->GetText();
    defaults_.ReadAccessType = static_cast<std::uint8_t>(std::max(0, optRead_->GetItemIndex()));
    defaults_.WriteAccessType = static_cast<std::uint8_t>(std::max(0, optWrite_->GetItemIndex()));
    defaults_.ReadMethodPrefix = optReadPrefix_->GetText();
    defaults_.WriteMethodPrefix = optWritePrefix_->GetText();
    defaults_.DataFieldPrefix = optFieldPrefix_->GetText();
    defaults_.MethodVisibility = static_cast<std::uint8_t>(std::max(0, optMethodVisibility_->GetItemIndex()));
    defaults_.MethodOverride = static_cast<std::uint8_t>(std::max(0, optOverride_->GetItemIndex()));
    defaults_.Save();
    SetModalResult(mrOk);
    return;
  }
  TPropertySpec s = Spec();
  // The checks run in order and the first one that fails returns with its message, leaving the
  // dialog open. ArrayClick leaves a checked default value in place, so this combination can
  // occur.
  if (s.ArrayProp && s.HasDefault) return Inform("Property Expert\r\nYou can't specify a default value for an array property");
  if (s.HasDefault && s.DefaultValue.empty()) return Inform("Property Expert\r\nYou must supply a default value");
  if (s.HasIndex && s.IndexValue.empty()) return Inform("Property Expert\r\nYou must supply an index value");
  if (s.HasStored && s.StoredValue.empty()) return Inform("Property Expert\r\nYou must supply a storage specifier");
  try {
    // A new parser is made here because the one in Open lived only for that call.
    TCodeParser parser(services_, TParserKind::Property);
    TClassLocation location = LocateClass(parser, s.ClassName);
    InsertProperty(parser, s, location);
    if (s.HasDefault) Inform("Don't forget to set the default value in the constructor");
  } catch (const ECodeParseError& e) {
    Application->MessageBox(e.GetMessage(), kCaption, MB_OK | MB_ICONERROR);
  }
  SetModalResult(mrOk);
}

void TfrmProperties::OptionsClick(TObject*) {
  // Loads again so that the page shows what is stored. The page's controls are separate from the
  // wizard's, so nothing entered there is overwritten.
  defaults_.Load();
  optType_->SetText(defaults_.DataType);
  optVisibility_->SetItemIndex(defaults_.Visibility);
  optArray_->SetChecked(defaults_.ArrayProp);
  optIndex_->SetText(defaults_.ArrayIndex);
  optRead_->SetItemIndex(defaults_.ReadAccessType);
  optWrite_->SetItemIndex(defaults_.WriteAccessType);
  optReadPrefix_->SetText(defaults_.ReadMethodPrefix);
  optWritePrefix_->SetText(defaults_.WriteMethodPrefix);
  optFieldPrefix_->SetText(defaults_.DataFieldPrefix);
  optMethodVisibility_->SetItemIndex(defaults_.MethodVisibility);
  optOverride_->SetItemIndex(defaults_.MethodOverride);
  // Stays set until Open clears it. Back and Next are disabled below, so the options page is left
  // only by saving or cancelling.
  optionsMode_ = true;
  options_->SetEnabled(false);
  next_->SetEnabled(false);
  back_->SetEnabled(false);
  insert_->SetEnabled(true);
  insert_->SetCaption("Save");
  insert_->SetHint("Save property defaults");
  cancel_->SetHint("Quit the expert without saving defaults");
  ShowPage(3);
}

// Changes made on the options page live only in its controls until Save, so closing here leaves
// defaults_ and the stored values as they were.
void TfrmProperties::CancelClick(TObject*) { SetModalResult(mrCancel); }
