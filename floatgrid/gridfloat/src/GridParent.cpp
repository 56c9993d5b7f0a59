// The grid parent: a control's floating settings, and attaching the control to its grid.
#include <gridfloat/GridSrc.h>

#include <classes/Published.h>
#include <vcl/Grids.h>

IMPLEMENT_CLASS(TGridParent) {
  Published<&TGridParent::GetVersion, &TGridParent::SetVersion>("Version");
}

TGridParent::TGridParent(TWinControl* AOwner) : control_(AOwner) {}

TGridParent::~TGridParent() { Detach(); }

void TGridParent::Attach() {
  if (!control_ || control_->GetComponentState().Contains(csDesigning)) return;
  Detach();
  if (!grid_ || GetFloater()) return;
  // The floater is looked up among the grid sources of the control's owner, while the grid
  // source belongs to the grid's owner: with two owners the floater could never be found (nor
  // freed) again and would outlive its control.
  if (grid_->GetOwner() != control_->GetOwner()) return;
  auto* floater = new TFloater;
  floater->SetControl(control_);
  floater->SetBevel(bevel_);
  floater->SetColor(color_);
  floater->SetField(field_);
  floater->SetResize(resize_);
  floater->SetShowWhen(showWhen_);
  floater->SetUsePanel(usePanel_);
  floater->SetVisible(visible_);
  floater->SetAlwaysShowEditing(alwaysShowEditing_);
  ::AddFloater(floater, grid_);
  if (!floater->GetGridSource()) delete floater;  // no source took it (a grid without owner)
}

void TGridParent::Detach() {
  if (TFloater* floater = GetFloater()) delete floater;
}

bool TGridParent::GetAttached() const {
  TFloater* floater = GetFloater();
  return floater && floater->GetGridSource() && floater->GetGridSource()->GetAttached();
}

void TGridParent::SetAttached(bool value) {
  if (value == GetAttached()) return;
  if (value) Attach();
  else Detach();
}

TFloater* TGridParent::GetFloater() const { return ReturnFloater(control_); }

TGridSource* TGridParent::GetGridSource() const {
  TFloater* floater = GetFloater();
  return floater ? floater->GetGridSource() : nullptr;
}

void TGridParent::SetBevel(TPanelBevel value) {
  bevel_ = value;
  if (TFloater* floater = GetFloater()) floater->SetBevel(value);
}

void TGridParent::SetColor(TColor value) {
  color_ = value;
  if (TFloater* floater = GetFloater()) floater->SetColor(value);
}

void TGridParent::SetField(const std::string& value) {
  field_ = value;
  if (TFloater* floater = GetFloater()) floater->SetField(value);
}

void TGridParent::SetGrid(TCustomGrid* value) {
  if (value == grid_) return;
  bool wasAttached = GetAttached();
  Detach();
  grid_ = value;
  if (wasAttached) Attach();
}

void TGridParent::SetResize(bool value) {
  resize_ = value;
  if (TFloater* floater = GetFloater()) floater->SetResize(value);
}

void TGridParent::SetShowWhen(TShowWhen value) {
  showWhen_ = value;
  if (TFloater* floater = GetFloater()) floater->SetShowWhen(value);
}

void TGridParent::SetUsePanel(bool value) {
  usePanel_ = value;
  if (TFloater* floater = GetFloater()) floater->SetUsePanel(value);
}

void TGridParent::SetVisible(bool value) {
  visible_ = value;
  if (TFloater* floater = GetFloater()) floater->SetVisible(value);
}
