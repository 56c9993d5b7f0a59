// The property editor bases and the component editor bases.
#include <ide/Designer.h>
#include <ide/DsgnIntf.h>
#include <ide/StringListDialog.h>

#include <classes/Component.h>
#include <classes/Idents.h>
#include <classes/Persistent.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>
#include <vcl/Dialogs.h>

#include <algorithm>

namespace {

// Marked noreturn so callers can use it as the last branch of a check without the compiler
// expecting a value after it.
[[noreturn]] void InvalidValue() { throw EPropertyError("Invalid property value"); }

}  // namespace

// ---- TPropertyEditor ------------------------------------------------------------------------

TPropertyEditor::TPropertyEditor(TFormDesigner* designer, int propCount)
    : designer_(designer), props_(static_cast<std::size_t>(propCount < 0 ? 0 : propCount)) {}

TPropertyEditor::~TPropertyEditor() = default;

// Fills one slot; the constructor fixed the number of slots, one for each selected object. Slots
// not yet filled hold no instance or property.
void TPropertyEditor::SetPropEntry(int index, TPersistent* instance, PPropInfo propInfo) {
  if (index < 0 || index >= GetPropCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  props_[static_cast<std::size_t>(index)] = {instance, propInfo};
}

void TPropertyEditor::Activate() {}
// The base can't read values, so it only vouches for a single entry. Editors that know their value
// type override this with a real comparison.
bool TPropertyEditor::AllEqual() { return GetPropCount() == 1; }
void TPropertyEditor::Edit() {}
TPropertyAttributes TPropertyEditor::GetAttributes() { return {paMultiSelect, paRevertable}; }

// Unlike SetPropEntry, an index out of range gives null and not an exception.
TPersistent* TPropertyEditor::GetComponent(int index) const {
  if (index < 0 || index >= GetPropCount()) return nullptr;
  return props_[static_cast<std::size_t>(index)].Instance;
}

int TPropertyEditor::GetEditLimit() { return 255; }
// Entry 0 stands for the whole selection here and in GetPropInfo, so name and type are taken from
// the first object's property.
std::string TPropertyEditor::GetName() { return props_.empty() || !props_[0].PropInfo ? "" : props_[0].PropInfo->Name; }
void TPropertyEditor::GetProperties(const TGetPropEditProc&) {}
PPropInfo TPropertyEditor::GetPropInfo() const { return props_.empty() ? nullptr : props_[0].PropInfo; }
PTypeInfo TPropertyEditor::GetPropType() const { return GetPropInfo() ? GetPropInfo()->PropType : nullptr; }
std::string TPropertyEditor::GetValue() { return "(Unknown)"; }
void TPropertyEditor::GetValues(const TGetStrProc&) {}
void TPropertyEditor::Initialize() {}
void TPropertyEditor::SetValue(const std::string&) {}

// Writes each entry's own declared default. Entries without a default, or whose property has no
// ordinal setter, are left as they are; Modified is called in either case.
void TPropertyEditor::Revert() {
  for (const Entry& e : props_)
    if (e.PropInfo && e.PropInfo->Default != NoDefault && e.PropInfo->SetOrd)
      SetOrdProp(e.Instance, e.PropInfo, e.PropInfo->Default);
  Modified();
}

bool TPropertyEditor::ValueAvailable() { return true; }

void TPropertyEditor::Modified() {
  // An editor may run without a designer, and then a change is simply not reported.
  if (designer_) designer_->Modified();
}

// Gives the choices only when the attributes include paValueList, so an editor that overrides
// GetValues must set that flag as well. Sorting ignores case, and the stable sort keeps entries
// that compare equal in the order GetValues gave them.
std::vector<std::string> TPropertyEditor::ValueList() {
  std::vector<std::string> values;
  TPropertyAttributes attrs = GetAttributes();
  if (!attrs.Contains(paValueList)) return values;
  GetValues([&](const std::string& v) { values.push_back(v); });
  if (attrs.Contains(paSortList))
    std::stable_sort(values.begin(), values.end(),
                     [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
  return values;
}

Int64 TPropertyEditor::GetOrdValueAt(int index) const {
  // The checked at() throws on a bad index, where plain indexing would read outside the vector.
  // The other typed getters do the same.
  const Entry& e = props_.at(static_cast<std::size_t>(index));
  return GetOrdProp(e.Instance, e.PropInfo);
}

// Like the other typed setters, writes the one value to every selected object and then reports a
// single change. If a write throws, earlier objects keep the new value and Modified is not
// reached.
void TPropertyEditor::SetOrdValue(Int64 value) {
  for (const Entry& e : props_) SetOrdProp(e.Instance, e.PropInfo, value);
  Modified();
}

std::string TPropertyEditor::GetStrValueAt(int index) const {
  const Entry& e = props_.at(static_cast<std::size_t>(index));
  return GetStrProp(e.Instance, e.PropInfo);
}

void TPropertyEditor::SetStrValue(const std::string& value) {
  for (const Entry& e : props_) SetStrProp(e.Instance, e.PropInfo, value);
  Modified();
}

Extended TPropertyEditor::GetFloatValueAt(int index) const {
  const Entry& e = props_.at(static_cast<std::size_t>(index));
  return GetFloatProp(e.Instance, e.PropInfo);
}

void TPropertyEditor::SetFloatValue(Extended value) {
  for (const Entry& e : props_) SetFloatProp(e.Instance, e.PropInfo, value);
  Modified();
}

TMethod TPropertyEditor::GetMethodValueAt(int index) const {
  const Entry& e = props_.at(static_cast<std::size_t>(index));
  return GetMethodProp(e.Instance, e.PropInfo);
}

void TPropertyEditor::SetMethodValue(const TMethod& value) {
  for (const Entry& e : props_) SetMethodProp(e.Instance, e.PropInfo, value);
  Modified();
}

TObject* TPropertyEditor::GetObjectValueAt(int index) const {
  const Entry& e = props_.at(static_cast<std::size_t>(index));
  return GetObjectProp(e.Instance, e.PropInfo);
}

void TPropertyEditor::SetObjectValue(TObject* value) {
  for (const Entry& e : props_) SetObjectProp(e.Instance, e.PropInfo, value);
  Modified();
}

// ---- Ordinals -------------------------------------------------------------------------------

bool TOrdinalProperty::AllEqual() {
  // Starts at 1 because the others are compared with the first; a single entry is therefore equal
  // by definition.
  for (int i = 1; i < GetPropCount(); ++i)
    if (GetOrdValueAt(i) != GetOrdValue()) return false;
  return true;
}

TPropertyAttributes TOrdinalProperty::GetAttributes() { return {paMultiSelect, paRevertable}; }

std::string TIntegerProperty::GetValue() { return IntToStr(static_cast<long long>(GetOrdValue())); }

void TIntegerProperty::SetValue(const std::string& value) {
  Int64 v;
  if (!TryStrToInt64(Trim(value), v)) throw EPropertyError("'" + value + "' is not a valid integer value");
  PTypeInfo t = GetPropType();
  // Bounds are inclusive and are checked only when the type is a plain integer. Checking before
  // SetOrdValue means a refused value reaches none of the objects.
  if (t && t->Kind == tkInteger && (v < t->MinValue || v > t->MaxValue))
    throw EPropertyError("Value must be between " + IntToStr(static_cast<long long>(t->MinValue)) + " and " +
                         IntToStr(static_cast<long long>(t->MaxValue)));
  SetOrdValue(v);
}

std::string TCharProperty::GetValue() {
  Int64 ch = GetOrdValue();
  // Printable characters other than the space are shown as themselves, the rest by code: 65 gives
  // "A", 32 gives "#32" and 10 gives "#10".
  if (ch > 32 && ch < 127) return std::string(1, static_cast<char>(ch));
  return "#" + IntToStr(static_cast<long long>(ch));
}

void TCharProperty::SetValue(const std::string& value) {
  Int64 v;
  // A single character is always taken literally: "5" stores code 53, while "#5" stores code 5 and
  // a lone "#" stores 35. The text is not trimmed, so a single space is a valid entry. The cast
  // keeps codes above 127 from turning negative.
  if (value.size() == 1) v = static_cast<unsigned char>(value[0]);
  else if (value.size() > 1 && value[0] == '#' && TryStrToInt64(value.substr(1), v) && v >= 0 && v <= 255) {
  } else InvalidValue();
  SetOrdValue(v);
}

TPropertyAttributes TEnumProperty::GetAttributes() { return {paMultiSelect, paValueList, paSortList, paRevertable}; }

std::string TEnumProperty::GetValue() { return GetEnumName(GetPropType(), GetOrdValue()); }

void TEnumProperty::GetValues(const TGetStrProc& proc) {
  PTypeInfo t = GetPropType();
  // Gives the names in ordinal order; paSortList makes ValueList put them in alphabetical order
  // afterwards.
  for (Int64 v = t->MinValue; v <= t->MaxValue; ++v) proc(GetEnumName(t, v));
}

void TEnumProperty::SetValue(const std::string& value) {
  Int64 v = GetEnumValue(GetPropType(), Trim(value));
  // A negative result means the name is not in the type, so nothing is written.
  if (v < 0) InvalidValue();
  SetOrdValue(v);
}

TPropertyAttributes TIdentIntegerProperty::GetAttributes() {
  return {paMultiSelect, paValueList, paSortList, paRevertable};
}

std::string TIdentIntegerProperty::GetValue() {
  std::string ident;
  // Shows the identifier registered for the value's type. A type without a converter, or a value
  // without a name, falls back to the plain number.
  TIntToIdent toIdent = FindIntToIdent(GetPropType());
  if (toIdent && toIdent(static_cast<Integer>(GetOrdValue()), ident)) return ident;
  return TIntegerProperty::GetValue();
}

void TIdentIntegerProperty::GetValues(const TGetStrProc& proc) {
  PTypeInfo t = GetPropType();
  if (t == TypeInfo_TColor()) {
    std::vector<std::string> names;
    // The callback takes a bare data pointer, so the lambda can't capture and the names are
    // gathered through that pointer first.
    GetColorValues([](const std::string& name, void* data) { static_cast<std::vector<std::string>*>(data)->push_back(name); },
                   &names);
    for (const std::string& n : names) proc(n);
  } else if (t == TypeInfo_TCursor()) {
    std::string ident;
    // Cursor numbers run downwards from 0; those in the range that have no identifier are skipped.
    for (Integer c = 0; c >= -32; --c)
      if (CursorToIdent(c, ident)) proc(ident);
  }
}

void TIdentIntegerProperty::SetValue(const std::string& value) {
  Integer v;
  TIdentToInt toInt = FindIdentToInt(GetPropType());
  // Names are tried first. Text that is no known identifier goes on to the integer editor, which
  // parses it as a number, checks its range and words the error.
  if (toInt && toInt(Trim(value), v)) {
    SetOrdValue(v);
    return;
  }
  TIntegerProperty::SetValue(value);
}

// ---- Floats and strings ---------------------------------------------------------------------

bool TFloatProperty::AllEqual() {
  // The comparison is exact, so values that differ only by rounding count as different.
  for (int i = 1; i < GetPropCount(); ++i)
    if (GetFloatValueAt(i) != GetFloatValue()) return false;
  return true;
}

TPropertyAttributes TFloatProperty::GetAttributes() { return {paMultiSelect, paRevertable}; }
std::string TFloatProperty::GetValue() { return FloatToStr(GetFloatValue()); }

void TFloatProperty::SetValue(const std::string& value) {
  Extended v;
  // Parsing comes before any write, so text that is not a number changes nothing.
  if (!TryStrToFloat(Trim(value), v)) throw EPropertyError("'" + value + "' is not a valid floating point value");
  SetFloatValue(v);
}

bool TStringProperty::AllEqual() {
  for (int i = 1; i < GetPropCount(); ++i)
    if (GetStrValueAt(i) != GetStrValue()) return false;
  return true;
}

TPropertyAttributes TStringProperty::GetAttributes() { return {paMultiSelect, paRevertable}; }
int TStringProperty::GetEditLimit() { return 255; }
std::string TStringProperty::GetValue() { return GetStrValue(); }
void TStringProperty::SetValue(const std::string& value) { SetStrValue(value); }

// The empty set drops the paMultiSelect and paRevertable flags that the string editor gives.
TPropertyAttributes TComponentNameProperty::GetAttributes() { return {}; }

// ---- Sets -----------------------------------------------------------------------------------

namespace {

// One element of a set, edited as a Boolean.
class TSetElementProperty : public TPropertyEditor {
public:
  // Each instance works on the set property itself, not on a property of its own: the entries
  // point to the set, and element_ picks the bit to read or change.
  TSetElementProperty(TFormDesigner* designer, int propCount, int element)
      : TPropertyEditor(designer, propCount), element_(element) {}
  TPropertyAttributes GetAttributes() override { return {paMultiSelect, paValueList, paSortList}; }
  // The entry's property name would be that of the set, so the name is taken from the element type
  // instead.
  std::string GetName() override { return GetEnumName(GetPropType()->CompType, element_); }
  // With bits 5 (binary 101), element 2 gives 5 >> 2 = 1, "True"; element 1 gives 5 >> 1 = 2,
  // whose lowest bit is 0, "False".
  std::string GetValue() override { return (GetOrdValue() >> element_) & 1 ? "True" : "False"; }
  void GetValues(const TGetStrProc& proc) override {
    proc("False");
    proc("True");
  }
  void SetValue(const std::string& value) override {
    Int64 bits = GetOrdValue();
    // Changes one bit and keeps the others: from 5, setting element 1 gives 7, and clearing
    // element 0 gives 4. The 1 is widened to Int64 before the shift so that element 31 doesn't
    // reach an int's sign bit.
    if (SameText(value, "True")) bits |= Int64(1) << element_;
    else if (SameText(value, "False")) bits &= ~(Int64(1) << element_);
    else InvalidValue();
    SetOrdValue(bits);
  }

private:
  // The element's ordinal value, which is also its bit position in the set.
  int element_;
};

}  // namespace

// Read-only as text; the value is changed through the Boolean sub-properties that GetProperties
// makes.
TPropertyAttributes TSetProperty::GetAttributes() { return {paMultiSelect, paSubProperties, paReadOnly, paRevertable}; }
std::string TSetProperty::GetValue() { return SetToString(GetPropType(), GetOrdValue(), true); }
void TSetProperty::SetValue(const std::string& value) { SetOrdValue(StringToSet(GetPropType(), value)); }

void TSetProperty::GetProperties(const TGetPropEditProc& proc) {
  PTypeInfo element = GetPropType()->CompType;
  if (!element) return;
  // Stops at ordinal 31, so an element type with more values gets sub-properties only for those
  // that fit 32 bits.
  for (Int64 v = element->MinValue; v <= element->MaxValue && v < 32; ++v) {
    auto* e = new TSetElementProperty(GetDesigner(), GetPropCount(), static_cast<int>(v));
    // Every element editor receives the whole selection, so changing one element writes to all
    // selected objects. The editor is then handed to the callback and not deleted here.
    for (int i = 0; i < GetPropCount(); ++i) e->SetPropEntry(i, GetComponent(i), GetPropInfo());
    proc(e);
  }
}

// ---- Objects --------------------------------------------------------------------------------

TPropertyAttributes TClassProperty::GetAttributes() { return {paMultiSelect, paSubProperties, paReadOnly}; }

void TClassProperty::GetProperties(const TGetPropEditProc& proc) {
  std::vector<TPersistent*> objects;
  for (int i = 0; i < GetPropCount(); ++i) {
    auto* p = dynamic_cast<TPersistent*>(GetObjectValueAt(i));
    // One entry that is null or not persistent means no sub-properties at all, since each
    // sub-property must have an instance for every selected object.
    if (!p) return;
    objects.push_back(p);
  }
  GetComponentProperties(objects, tkProperties, GetDesigner(), proc);
}

std::string TClassProperty::GetValue() {
  PTypeInfo t = GetPropType();
  // Shows the declared class of the property, not that of the object it holds, for example
  // "(TFont)"; "TObject" stands in when the type has no class.
  return "(" + (t && t->ClassType ? t->ClassType->ClassName() : std::string("TObject")) + ")";
}

TPropertyAttributes TStringListProperty::GetAttributes() { return {paMultiSelect, paDialog, paReadOnly}; }

void TStringListProperty::Edit() {
  auto* strings = dynamic_cast<TStrings*>(GetObjectValueAt(0));
  if (!strings) return;
  // The dialog works on a copy, so cancelling leaves the component's own lines untouched. Only the
  // first object's lines are shown, but accepting them writes to the whole selection.
  TStringList lines;
  lines.Assign(strings);
  if (!EditStringList(&lines)) return;
  SetLines(&lines);
}

// Copies the lines into each object's existing list and leaves the property's pointer alone. That
// bypasses the typed setters, so Modified has to be called here.
void TStringListProperty::SetLines(TStrings* lines) {
  for (int i = 0; i < GetPropCount(); ++i)
    if (auto* target = dynamic_cast<TStrings*>(GetObjectValueAt(i))) target->Assign(lines);
  Modified();
}

TPropertyAttributes TFontProperty::GetAttributes() { return {paMultiSelect, paSubProperties, paDialog, paReadOnly}; }

void TFontProperty::Edit() {
  auto* font = dynamic_cast<TFont*>(GetObjectValueAt(0));
  if (!font) return;
  TFontDialog dialog(nullptr);
  // The dialog starts from the first object's font; on acceptance its font is assigned into each
  // selected object's own font object, so no two come to share one.
  dialog.SetFont(font);
  if (!dialog.Execute()) return;
  for (int i = 0; i < GetPropCount(); ++i)
    if (auto* target = dynamic_cast<TFont*>(GetObjectValueAt(i))) target->Assign(dialog.GetFont());
  Modified();
}

TPropertyAttributes TComponentProperty::GetAttributes() { return {paMultiSelect, paValueList, paSortList, paRevertable}; }
int TComponentProperty::GetEditLimit() { return 127; }

std::string TComponentProperty::GetValue() {
  auto* c = dynamic_cast<TComponent*>(GetObjectValueAt(0));
  if (!c) return "";
  // The designer is asked first because the name it gives a component can differ from the
  // component's own Name.
  if (GetDesigner()) return GetDesigner()->GetComponentName(c);
  return c->GetName();
}

void TComponentProperty::GetValues(const TGetStrProc& proc) {
  if (GetDesigner()) GetDesigner()->GetComponentNames(GetPropType()->ClassType, proc);
}

void TComponentProperty::SetValue(const std::string& value) {
  TComponent* c = nullptr;
  // Empty text clears the reference. Any other text needs a designer to look it up, so without one
  // it is refused.
  if (!value.empty()) {
    c = GetDesigner() ? GetDesigner()->GetComponent(value) : nullptr;
    // The class check keeps a component of the wrong type from being stored in a property declared
    // for another class.
    if (!c || !c->InheritsFrom(GetPropType()->ClassType)) InvalidValue();
  }
  SetObjectValue(c);
}

// ---- Events ---------------------------------------------------------------------------------

bool TMethodProperty::AllEqual() {
  for (int i = 1; i < GetPropCount(); ++i)
    if (!(GetMethodValueAt(i) == GetMethodValue())) return false;
  return true;
}

TPropertyAttributes TMethodProperty::GetAttributes() { return {paMultiSelect, paValueList, paSortList}; }

std::string TMethodProperty::GetValue() {
  return GetDesigner() ? GetDesigner()->GetMethodName(GetMethodValue()) : std::string();
}

void TMethodProperty::GetValues(const TGetStrProc& proc) {
  if (GetDesigner()) GetDesigner()->GetMethods(GetPropType(), proc);
}

void TMethodProperty::SetValue(const std::string& value) {
  TMethod m;
  const std::string name = Trim(value);
  // An empty name leaves m as default-built and so disconnects the event. A name needs the
  // designer to turn it into a method that matches the event's type, and the result is shared by
  // all selected objects.
  if (!name.empty()) {
    if (!GetDesigner()) InvalidValue();
    m = GetDesigner()->CreateMethod(name, GetPropType());
  }
  SetMethodValue(m);
}

// ---- Component editors ----------------------------------------------------------------------

TComponentEditor::TComponentEditor(TComponent* component, TFormDesigner* designer)
    : component_(component), designer_(designer) {}
TComponentEditor::~TComponentEditor() = default;

void TComponentEditor::Edit() {
  // The first verb is the default action, so an editor that overrides the verb methods need not
  // override Edit. With no verbs nothing happens.
  if (GetVerbCount() > 0) ExecuteVerb(0);
}

void TComponentEditor::ExecuteVerb(int) {}
std::string TComponentEditor::GetVerb(int) { return {}; }
int TComponentEditor::GetVerbCount() { return 0; }
void TComponentEditor::Copy() {}

// Picks the event a developer most likely wants and has the designer show its handler. Nothing is
// written to the component here.
void TDefaultEditor::Edit() {
  TComponent* c = GetComponent();
  if (!c) return;
  std::string chosen;
  int rank = 0;  // 4 OnCreate, 3 OnChange, 2 OnClick, 1 any other event
  for (PPropInfo p : GetPropInfos(c->ClassType())) {
    if (p->PropType->Kind != tkMethod) continue;
    int r = SameText(p->Name, "OnCreate") ? 4 : SameText(p->Name, "OnChange") ? 3 : SameText(p->Name, "OnClick") ? 2 : 1;
    // Strictly greater, so the first of equally ranked events wins. For OnClick, OnEnter, OnChange
    // the rank goes 2, stays 2, then becomes 3 and OnChange is chosen; for OnEnter, OnExit it is
    // OnEnter.
    if (r > rank) {
      rank = r;
      chosen = p->Name;
    }
  }
  if (!chosen.empty() && GetDesigner()) GetDesigner()->ShowMethod(c, chosen);
}
