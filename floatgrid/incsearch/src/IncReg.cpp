// The package's exports for the IDE's design host: the four combos on the palette page
// "Plennard", their about box as the one component verb, and the lookup combos' index and
// link-field lists.
#include <brenwickset/IncReg.h>

#include <brenwickset/BrenwickDB.h>
#include <brenwickset/IncDBLup.h>
#include <brenwickset/IncDBSrc.h>
#include <gridfloat/GridSrc.h>
#include <ide/Packages.h>
#include <rtl/StringList.h>
#include <vcl/Forms.h>

namespace {
// The table behind the first edited component's published LookupSource, or null.
TTable* LookupTable(TPersistent* component) {
  if (!component) return nullptr;
  PPropInfo prop = ::GetPropInfo(component, "LookupSource");
  // A missing property or one that is not of class kind ends here, so GetObjectProp is called only
  // for a property that holds an object.
  if (!prop || !prop->PropType || prop->PropType->Kind != tkClass) return nullptr;
  TObject* value = GetObjectProp(component, prop);
  if (!value) return nullptr;
  auto* source = dynamic_cast<TDataSource*>(value);
  // An object of another class in LookupSource is an error, whereas a data source with no dataset,
  // or with one that is not a TTable, just gives null.
  if (!source) throw EInvalidCast("Invalid class typecast");
  return dynamic_cast<TTable*>(source->GetDataSet());
}
}  // namespace

// Offers the field names of the lookup table. With no table the list is left untouched. Only the
// first selected component is asked, even when several are edited together.
void TLinkFieldProperty::GetValueList(TStrings* List) {
  if (TTable* table = LookupTable(GetComponent(0))) table->GetFieldNames(List);
}

void TIndexProperty::GetValueList(TStrings* List) {
  if (TTable* table = LookupTable(GetComponent(0))) table->GetIndexNames(List);
}

namespace {
// This list ends with a null entry, while kUnits has no end mark and is passed with its count.
const char* const kRequires[] = {"Floatmere", nullptr};
const TPackageUnit kUnits[] = {{"IncAbout", nullptr, nullptr},   {"IncMisc", nullptr, nullptr},
                               {"IncBase", nullptr, nullptr},    {"IncGrids", nullptr, nullptr},
                               {"IncDBLup", nullptr, nullptr},   {"IncDBSrc", nullptr, nullptr},
                               {"BrenwickDB", nullptr, nullptr}, {"Brenwick", nullptr, nullptr},
                               {"IncReg", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  // Static, so the pointer handed to the host stays valid after the return. The unit count comes
  // from the array's size and follows when a unit is added.
  static const TPackageInfo info{"Plennard-Brenwick Collection", kRequires, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() {
  for (TClass cls : {TBrenwick::StaticClass(), TDBBrenwick::StaticClass(), TDBIncLookupCombo::StaticClass(),
                     TDBIncSearchCombo::StaticClass()})
    RegisterComponentEditor<TBrenwickAboutBox>(cls);
  RegisterComponents("Plennard", {TBrenwick::StaticClass()});
  RegisterComponents("Plennard", {TDBBrenwick::StaticClass()});
  RegisterComponents("Plennard", {TDBIncLookupCombo::StaticClass()});
  RegisterComponents("Plennard", {TDBIncSearchCombo::StaticClass()});
  // Each editor is tied to a string property by class and property name, so renaming a published
  // property means changing its text here too.
  RegisterPropertyEditor<TIndexProperty>(TypeInfo<std::string>(), TDBIncSearchCombo::StaticClass(), "LookupIndex");
  RegisterPropertyEditor<TIndexProperty>(TypeInfo<std::string>(), TDBIncLookupCombo::StaticClass(), "LookupIndex");
  RegisterPropertyEditor<TLinkFieldProperty>(TypeInfo<std::string>(), TDBIncLookupCombo::StaticClass(), "LinkField");
  // Uses the same editor as LookupIndex, so its choices are also the index names of the table
  // behind LookupSource.
  RegisterPropertyEditor<TIndexProperty>(TypeInfo<std::string>(), TDBIncLookupCombo::StaticClass(), "LinkIndex");
  RegisterGridParentEditors();
}
