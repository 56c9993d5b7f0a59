// The grid source: one per grid; owns the floaters, subclasses the grid's window while
// attached and moves the floating controls into the grid and back.
#include <gridfloat/GridSrc.h>

#include "FloatHelpers.h"

#include <classes/Published.h>
#include <dbctrls/DBGrids.h>
#include <rtl/Format.h>
#include <rtl/Strings.h>

// Subclasses a grid's window and moves the floaters' controls into the grid, then undoes both on
// detach. Attach swaps in the window procedure before it moves the controls, and LetGo restores
// the old procedure before it moves them back. The flag attached_ tells which state holds, and
// SetGrid, AddFloater, RemoveFloater and the destructor go through it. The routines at the end
// find or create a source by walking an owner's components, so a source is only found through the
// owner that was searched.
IMPLEMENT_CLASS(TGridSource) {}

using gridfloat::IsDestroying;

namespace {

// The visitor returns false to stop the walk; a null owner visits nothing. The walk indexes the
// live component list, so a visitor should not add or remove components of that owner.
template <class Visit>
void ForEachGridSource(TComponent* owner, Visit visit) {
  if (!owner) return;
  for (int i = 0; i < owner->GetComponentCount(); ++i)
    if (auto* source = dynamic_cast<TGridSource*>(owner->GetComponents(i)))
      if (!visit(source)) return;
}

}  // namespace

TGridSource::TGridSource(TComponent* AOwner) : TComponent(AOwner), floaters_(new TFloaters(this)) {}

TGridSource::~TGridSource() {
  // Detaching comes first because LetGo walks the floaters to move their controls back.
  SetAttached(false);
  delete floaters_;
  floaters_ = nullptr;
}

void TGridSource::Loaded() {
  // At design time the grid keeps its own window procedure. With no grid set, Attach returns early
  // and the source stays detached.
  if (!GetComponentState().Contains(csDesigning)) SetAttached(true);
  TComponent::Loaded();
}

void TGridSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || !floaters_) return;
  if (AComponent == grid_) {
    // Normally the grid's window went first and detached the source; the grid itself must
    // not be touched any more.
    if (attached_) LetGo(false);
    grid_ = nullptr;
  }
  for (int i = 0; i < floaters_->GetCount(); ++i) {
    TFloater* f = floaters_->GetFloater(i);
    // DetachFloater hands oldParent_ to SetParent, so a parent that is going away has to be
    // forgotten here. WatchParent asks for this notification.
    if (f->oldParent_ == AComponent) f->oldParent_ = nullptr;
  }
}

void TGridSource::WatchParent(TWinControl* parent) {
  if (parent) parent->FreeNotification(this);
}

void TGridSource::SetAttached(bool value) {
  if (value == attached_) return;
  if (value) Attach();
  else Detach();
}

void TGridSource::SetGrid(TCustomGrid* value) {
  if (value == grid_) return;
  // The duplicate check runs before anything changes, so a throw leaves the source on its former
  // grid. Only sources with the same owner are compared, and a null value never conflicts.
  ForEachGridSource(GetOwner(), [&](TGridSource* other) {
    if (other != this && value && other->grid_ == value)
      throw Exception(Format("There is already a GridSource attached to this grid. <%s>", {other->GetName()}));
    return true;
  });
  // Read before Detach clears the flag, so a new grid is taken over only if the old one was. A
  // fresh source given its first grid therefore stays detached until something attaches it.
  const bool wasAttached = attached_;
  if (grid_) {
    Detach();
    grid_->RemoveFreeNotification(this);
  }
  grid_ = value;
  if (grid_) {
    grid_->FreeNotification(this);
    SetAttached(wasAttached);
  }
}

void TGridSource::Attach() {
  if (attached_) Detach();
  if (!grid_) return;
  // GetHandle creates the window if there is none yet. The handle is kept so that LetGo can tell
  // whether the grid still has the window that was subclassed.
  gridWindow_ = grid_->GetHandle();
  instance_ = MakeObjectInstance(this, &TGridSource::GridWndProc);
  previousProc_ = SetWindowProc(gridWindow_, instance_);
  for (int i = 0; i < floaters_->GetCount(); ++i) AttachFloater(floaters_->GetFloater(i));
  grid_->Repaint();
  // Set last: while the controls are moved in and the grid repaints, the source still counts as
  // detached.
  attached_ = true;
}

void TGridSource::Detach() {
  if (!grid_ || !attached_) return;
  LetGo(true);
}

// With gridAlive false, grid_ is never dereferenced, since each condition tests the flag first.
// HandleAllocated is asked before GetHandle because the latter would create a window just to
// compare it.
void TGridSource::LetGo(bool gridAlive) {
  // Put the grid's own procedure back, unless the window went or is going away with it.
  if (gridAlive && grid_->GetParent() && grid_->HandleAllocated() && grid_->GetHandle() == gridWindow_)
    SetWindowProc(gridWindow_, previousProc_);
  // Freed only after the restore above, as a living window must not be left calling a freed
  // procedure.
  FreeWndProc(instance_);
  instance_ = nullptr;
  // Controls moved back from here on see a detached source.
  attached_ = false;
  for (int i = 0; i < floaters_->GetCount(); ++i) DetachFloater(floaters_->GetFloater(i));
  if (gridAlive && grid_->GetParent() && !IsDestroying(grid_)) grid_->Repaint();
}

void TGridSource::AttachFloater(TFloater* AFloater) {
  if (!AFloater || !AFloater->control_ || !grid_) return;
  TWinControl* control = AFloater->control_;
  AFloater->oldParent_ = control->GetParent();
  WatchParent(AFloater->oldParent_);
  // Either way the floater starts hidden. With a panel, the panel is hidden and the control stays
  // visible inside it; without one, the control itself is hidden.
  if (AFloater->usePanel_) {
    auto* panel = new TGridPanel(control->GetOwner());
    panel->SetTabStop(false);
    panel->SetColor(AFloater->color_);
    panel->SetBevelOuter(AFloater->bevel_);
    control->SetParent(panel);
    panel->SetVisible(false);
    panel->SetParent(grid_);
    control->SetVisible(true);
  } else {
    control->SetVisible(false);
    control->SetParent(grid_);
  }
}

void TGridSource::DetachFloater(TFloater* AFloater) {
  if (!AFloater || !AFloater->control_) return;
  TWinControl* control = AFloater->control_;
  TGridPanel* panel = AFloater->GetPanel();
  // The control moves out before the panel is deleted, because a windowed control destroys its
  // children with it. A control already being destroyed is left alone.
  if (!IsDestroying(control)) {
    control->SetVisible(false);
    control->SetParent(AFloater->oldParent_);
  }
  AFloater->oldParent_ = nullptr;
  if (panel && !IsDestroying(panel)) {
    panel->SetParent(nullptr);
    delete panel;
  }
}

void TGridSource::AddFloater(TFloater* AFloater) {
  // The list is extended first, so that if Attach runs next, its loop covers the new floater too.
  floaters_->AddFloater(AFloater);
  if (floaters_->GetCount() > 0 && !attached_) Attach();
}

void TGridSource::RemoveFloater(TFloater* AFloater) {
  floaters_->RemoveFloater(AFloater);
  // With the last floater gone the grid gets its own procedure back; Detach does nothing when the
  // source is not attached.
  if (floaters_->GetCount() == 0) Detach();
}

// The name comes back empty for a grid that is not a data grid, a negative index or a missing
// field. FloatSelected takes an empty name as nothing to float.
void TGridSource::GetSelectedField(std::string& AName) const {
  AName.clear();
  auto* grid = dynamic_cast<TCustomDBGrid*>(grid_);
  if (!grid || grid->GetSelectedIndex() < 0) return;
  if (TField* field = grid->GetSelectedField()) AName = field->GetFieldName();
}

std::string TGridSource::SelectedField() const {
  std::string name;
  GetSelectedField(name);
  return name;
}

TField* TGridSource::GetColField(int ACol) const {
  auto* grid = dynamic_cast<TCustomDBGrid*>(grid_);
  return grid ? grid->GetColField(ACol) : nullptr;
}

TDataLink* TGridSource::GetDataLink() const {
  auto* grid = dynamic_cast<TCustomDBGrid*>(grid_);
  return grid ? grid->GetDataLink() : nullptr;
}

void TGridSource::HideAllFloaters(bool ANoRedraw) { HideSpecificFloaters(ANoRedraw, {swAlways, swCellFocused}); }

void TGridSource::HideSpecificFloaters(bool ANoRedraw, TShowWhenSet AShowWhen) {
  for (int i = 0; i < floaters_->GetCount(); ++i) {
    TFloater* f = floaters_->GetFloater(i);
    TWinControl* target = f->Target();
    if (target && target->GetVisible() && AShowWhen.Contains(f->showWhen_)) f->HideFloater(ANoRedraw);
  }
}

void TGridSource::HideInvalidFloaters(bool ANoRedraw) {
  if (!grid_) return;
  for (int i = 0; i < floaters_->GetCount(); ++i) {
    TFloater* f = floaters_->GetFloater(i);
    TWinControl* target = f->Target();
    if (!target || !target->GetVisible()) continue;
    // Uses the column that MapColumns stored at the last paint together with the grid's current
    // row.
    TRect r = grid_->CellRect(f->col_, grid_->GetRow());
    if (gridfloat::IsNoCell(r)) f->HideFloater(ANoRedraw);
  }
}

void TGridSource::ShowValidFloaters() {
  if (!grid_) return;
  const std::string selected = SelectedField();
  for (int i = 0; i < floaters_->GetCount(); ++i) {
    TFloater* f = floaters_->GetFloater(i);
    if (f->field_.empty() || !f->visible_) continue;
    if (f->showWhen_ == swCellFocused && !f->IsOfField(selected)) continue;
    // An always-shown floater goes to its own column, the other kind to the focused one. With the
    // focus in column 3, an always-shown floater mapped to column 1 lands in column 1 of the
    // current row.
    const int col = f->showWhen_ == swAlways ? f->col_ : grid_->GetCol();
    f->FloatOverGrid(grid_->CellRect(col, grid_->GetRow()), false, col);
  }
}

void TGridSource::RefreshAllFloaters() {
  for (int i = 0; i < floaters_->GetCount(); ++i)
    if (TWinControl* target = floaters_->GetFloater(i)->Target())
      if (target->GetVisible()) target->Refresh();
}

// ---- Unit routines ----------------------------------------------------------------------------

TGridSource* ReturnGridSource(TCustomGrid* AGrid) {
  TGridSource* found = nullptr;
  if (!AGrid) return nullptr;
  ForEachGridSource(AGrid->GetOwner(), [&](TGridSource* source) {
    if (source->GetGrid() != AGrid) return true;
    found = source;
    return false;
  });
  return found;
}

void AddFloater(TFloater* AFloater, TCustomGrid* AGrid) {
  // A grid without an owner is ignored, since the source is both found and owned through it.
  if (!AFloater || !AGrid || !AGrid->GetOwner()) return;
  TGridSource* source = ReturnGridSource(AGrid);
  if (!source) {
    source = new TGridSource(AGrid->GetOwner());
    source->SetGrid(AGrid);
  }
  // SetGrid leaves a new source detached; adding the floater is what takes the grid over.
  source->AddFloater(AFloater);
}

TFloater* ReturnFloater(TWinControl* AControl) {
  TFloater* found = nullptr;
  if (!AControl) return nullptr;
  ForEachGridSource(AControl->GetOwner(), [&](TGridSource* source) {
    found = source->FloatByControl(AControl);
    return found == nullptr;
  });
  return found;
}

TGridSource* CreateGridSource(TComponent* AOwner, TCustomGrid* AGrid) {
  if (!AOwner) throw Exception("CreateGridSource needs an owner");
  TGridSource* found = nullptr;
  ForEachGridSource(AOwner, [&](TGridSource* source) {
    if (source->GetGrid() == AGrid) found = source;
    return true;
  });
  // In a designer an existing source is still returned, but none is created, so the result can be
  // null. A null AGrid matches a source that has no grid.
  if (found || AOwner->GetComponentState().Contains(csDesigning)) return found;
  auto* source = new TGridSource(AOwner);
  source->SetGrid(AGrid);
  return source;
}

void AttachAll(TComponent* AOwner) {
  // Collected first because Attach may create panels owned by the same owner, which would change
  // the list during the walk. A source already attached is detached and attached again.
  std::vector<TGridSource*> sources;
  ForEachGridSource(AOwner, [&](TGridSource* source) {
    sources.push_back(source);
    return true;
  });
  for (TGridSource* source : sources) source->Attach();
}
