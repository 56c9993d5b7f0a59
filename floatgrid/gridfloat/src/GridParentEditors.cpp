// The design-time lists of grids and fields offered for a grid parent's Grid and Field.
#include <gridfloat/GridSrc.h>
#include <gridfloat/GridSrcEditors.h>

#include <classes/TypInfo.h>
#include <db/DB.h>
#include <rtl/StringList.h>
#include <vcl/Grids.h>

#include <memory>

namespace {

// The class name must match exactly, so a grid class derived from either of these is not offered.
bool IsOfferedGrid(const TComponent* c) {
  const std::string name = c->ClassName();
  return name == "TDBGrid" || name == "TwwDBGrid";
}

void OfferGridsOf(TComponent* owner, const TGetStrProc& proc) {
  // Only components owned directly by this owner are searched; without an owner the list stays
  // empty.
  if (!owner) return;
  for (int i = 0; i < owner->GetComponentCount(); ++i) {
    TComponent* c = owner->GetComponents(i);
    if (IsOfferedGrid(c)) proc(c->GetName());
  }
}

}  // namespace

// Only the first selected object is asked. The grids come from the control's own owner, which fits
// TGridParent::Attach: it refuses a grid with a different owner.
void TGridParentGridProperty::GetValues(const TGetStrProc& proc) {
  auto* parent = dynamic_cast<TGridParent*>(GetComponent(0));
  TWinControl* control = parent ? parent->GetControl() : nullptr;
  if (!control) return;
  OfferGridsOf(control->GetOwner(), proc);
}

TPropertyAttributes TDBStringProperty::GetAttributes() { return {paValueList, paSortList, paMultiSelect}; }

void TDBStringProperty::GetValues(const TGetStrProc& proc) {
  auto list = std::make_unique<TStringList>();
  // GetValueList is the step a derived editor supplies; the temporary list is freed even if a
  // callback throws.
  GetValueList(list.get());
  for (int i = 0; i < list->GetCount(); ++i) proc(list->Get(i));
}

void TGridParentFieldProperty::GetValueList(TStrings* List) {
  auto* parent = dynamic_cast<TGridParent*>(GetComponent(0));
  TCustomGrid* grid = parent ? parent->GetGrid() : nullptr;
  if (!grid) return;
  // The data source is found by name, so this unit needs no particular grid class. A missing
  // property, one that is not a class, or an unset one leaves the list empty.
  PPropInfo prop = ::GetPropInfo(grid, "DataSource");
  if (!prop || !prop->PropType || prop->PropType->Kind != tkClass) return;
  TObject* value = GetObjectProp(grid, prop);
  if (!value) return;
  auto* source = dynamic_cast<TDataSource*>(value);
  // A DataSource holding some other class is reported as an error, unlike an unset one.
  if (!source) throw EInvalidCast("Invalid class typecast");
  if (TDataSet* dataSet = source->GetDataSet()) dataSet->GetFieldNames(List);
}

void TGridSourceGridProperty::GetValues(const TGetStrProc& proc) {
  auto* component = dynamic_cast<TComponent*>(GetComponent(0));
  if (!component) return;
  OfferGridsOf(component->GetOwner(), proc);
}

void RegisterGridParentEditors() {
  // The editor applies only to a property of type TCustomGrid named Grid on a grid parent; other
  // grid properties keep their usual editor.
  RegisterPropertyEditor<TGridParentGridProperty>(ClassTypeInfo(TCustomGrid::StaticClass()),
                                                  TGridParent::StaticClass(), "Grid");
  RegisterPropertyEditor<TGridParentFieldProperty>(TypeInfo<std::string>(), TGridParent::StaticClass(), "Field");
}
