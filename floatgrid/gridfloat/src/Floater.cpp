// Floaters: one floating control each; placing it over a cell, hiding it, and painting copies
// of it for other records.
#include <gridfloat/GridSrc.h>

#include "FloatHelpers.h"

#include <classes/Published.h>
#include <db/DB.h>
#include <rtl/Format.h>
#include <rtl/Strings.h>
#include <vcl/Grids.h>

// Places one control over a grid cell, hides it, or paints a picture of it there for a given
// record, and keeps the list of such controls for a grid source. FloatOverGrid decides between the
// real control and a copy; SetFloatPos sizes it first, and DrawFloatControl paints the copy by
// switching the data link's active record for a moment. Where a panel hosts the control, the panel
// is what gets shown, moved and hidden. A floater reaches the grid through its grid source, which
// the list sets on adding and clears on removal.
IMPLEMENT_CLASS(TFloater) {}
IMPLEMENT_CLASS(TFloaters) {}

using gridfloat::IsDestroying;
using gridfloat::IsNoCell;

// ---- TFloater ---------------------------------------------------------------------------------

TFloater::~TFloater() {
  // Removal clears gridSource_, so a floater already taken out of its list is simply freed.
  if (gridSource_) gridSource_->RemoveFloater(this);
}

void TFloater::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TFloater*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  SetAlwaysShowEditing(other->alwaysShowEditing_);
  SetBevel(other->bevel_);
  SetColor(other->color_);
  SetControl(other->control_);
  SetField(other->field_);
  SetResize(other->resize_);
  SetShowWhen(other->showWhen_);
  SetUsePanel(other->usePanel_);
  SetVisible(other->visible_);
}

TCustomGrid* TFloater::Grid() const { return gridSource_ ? gridSource_->GetGrid() : nullptr; }

// The panel is not stored but read from the control's present parent, so moving the control with
// SetParent changes the answer at once.
TGridPanel* TFloater::GetPanel() const {
  return control_ ? dynamic_cast<TGridPanel*>(control_->GetParent()) : nullptr;
}

TWinControl* TFloater::Target() const {
  if (TGridPanel* panel = GetPanel()) return panel;
  return control_;
}

bool TFloater::IsOfField(const std::string& name) const { return !field_.empty() && AnsiSameText(field_, name); }

bool TFloater::OfSelectedField() const { return gridSource_ && IsOfField(gridSource_->SelectedField()); }

void TFloater::SetBevel(TPanelBevel value) {
  bevel_ = value;
  if (TGridPanel* panel = GetPanel()) panel->SetBevelOuter(value);
  if (TCustomGrid* grid = Grid()) grid->Repaint();
}

void TFloater::SetColor(TColor value) {
  color_ = value;
  if (TGridPanel* panel = GetPanel()) panel->SetColor(value);
  if (TCustomGrid* grid = Grid()) grid->Repaint();
}

void TFloater::SetUsePanel(bool value) {
  usePanel_ = value;
  TGridPanel* panel = GetPanel();
  bool attached = gridSource_ && gridSource_->GetAttached();
  if (value) {
    // Before attaching, only the flag is kept. An existing panel is reused.
    if (panel || !attached || !control_) return;
    TCustomGrid* grid = Grid();
    panel = new TGridPanel(control_->GetOwner());
    panel->SetColor(color_);
    panel->SetBevelOuter(bevel_);
    control_->SetParent(panel);
    // Hidden before it enters the grid, so it does not appear at its default place before
    // FloatOverGrid positions it.
    panel->SetVisible(false);
    panel->SetParent(grid);
    return;
  }
  if (!panel) return;
  // The control moves to the grid before the panel is deleted, so it keeps a parent and GetPanel
  // returns null from here on.
  if (attached) control_->SetParent(panel->GetParent());
  panel->SetParent(nullptr);
  delete panel;
}

void TFloater::SetVisible(bool value) {
  visible_ = value;
  TCustomGrid* grid = Grid();
  if (!grid) return;
  if (!value) {
    if (TWinControl* target = Target()) target->SetVisible(false);
  } else if (OfSelectedField()) {
    // Closes the grid's own cell editor, which would otherwise share the cell with the floating
    // control.
    grid->SetEditorMode(false);
    FloatOverGrid(grid->CellRect(grid->GetCol(), grid->GetRow()), false, grid->GetCol());
  }
  grid->Repaint();
}

void TFloater::FloatOverGrid(const TRect& ARect, bool AForce, int ACol) {
  TCustomGrid* grid = Grid();
  TWinControl* target = Target();
  if (!grid || !target) return;
  // A cell that is off screen, or in a column left of the first scrolled one, has no place to
  // float over. With LeftCol 3, column 2 hides the floater.
  if (IsNoCell(ARect) || ACol < grid->GetLeftCol()) {
    HideFloater(false);
    return;
  }
  TGridPanel* panel = GetPanel();
  const bool designing = gridSource_->GetComponentState().Contains(csDesigning);
  const bool eager = AForce || alwaysShowEditing_ == seTrue || grid->GetOptions().Contains(goAlwaysShowEditor);
  // The real control is always used at design time. At run time it needs to be visible and of the
  // selected field, and also either be forced, belong to a focused grid as an always-shown
  // control, or have the focus itself or in its panel.
  bool live = designing;
  if (!live && visible_ && OfSelectedField()) {
    live = eager || (grid->Focused() && showWhen_ == swAlways) || control_->Focused() ||
           (panel && panel->Focused());
  }
  if (live) {
    SetFloatPos(ARect, ACol);
    // A control centred by SetFloatPos keeps that place; a panel, and a control sized to the
    // cell, stand at the cell's top-left corner.
    int x = ARect.left, y = ARect.top;
    if (!panel && !resize_) {
      x = control_->GetLeft();
      y = control_->GetTop();
    }
    // Only moves and shows the window, as SetFloatPos has already set the size; SetVisible then
    // brings the control's own state into line.
    SetWindowPos(target->GetHandle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    target->SetVisible(true);
    target->BringToFront();
    if (!designing) {
      if (panel) {
        // With row selection, DrawFloatControl may have removed the bevel while painting the
        // current row's copy.
        if (grid->GetOptions().Contains(goRowSelect)) panel->SetBevelOuter(bevel_);
        panel->SetColor(clHighlight);
      }
      // Comes after showing, because a hidden control cannot take the focus.
      if (!control_->Focused() && control_->CanFocus()) control_->SetFocus();
      if (gridSource_->GetRefreshPending()) control_->Refresh();
    }
    return;
  }
  if (showWhen_ == swAlways) {
    HideFloater(false);
    // Sized before painting, since the copy is drawn at the control's current size. The null
    // context makes DrawFloatControl use the grid window's own.
    SetFloatPos(ARect, ACol);
    DrawFloatControl(nullptr, gridSource_->GetDataLink() ? gridSource_->GetDataLink()->GetActiveRecord() : 0,
                     ARect.left, ARect.top);
    return;
  }
  if (grid->Focused()) {
    // A control shown just for the focused cell covers the cell here without being given the
    // focus.
    SetWindowPos(target->GetHandle(), HWND_TOP, ARect.left, ARect.top, ARect.right - ARect.left,
                 ARect.bottom - ARect.top, SWP_SHOWWINDOW);
    target->SetVisible(true);
    if (gridSource_->GetRefreshPending()) target->Refresh();
  } else {
    HideFloater(false);
  }
}

void TFloater::SetFloatPos(const TRect& ARect, int ACol) {
  TCustomGrid* grid = Grid();
  if (!grid || !control_) return;
  TGridPanel* panel = GetPanel();
  const int cellHeight = ARect.bottom - ARect.top;
  if (panel) {
    panel->SetWidth(grid->GetColWidths(ACol));
    panel->SetHeight(cellHeight);
  }
  if (resize_) {
    control_->SetWidth(showWhen_ == swAlways ? grid->GetColWidths(ACol) : ARect.right - ARect.left);
    control_->SetHeight(cellHeight);
    return;
  }
  // Inside a panel the position counts from the panel's client area, so the panel must have its
  // new size by now. For a cell from 100 to 180, a control 50 wide starts at 100 + 30 / 2 = 115,
  // and one 85 wide at 100 - 2 = 98.
  TRect r = panel ? panel->GetClientRect() : ARect;
  // Integer division rounds toward zero, so a control wider than the cell by an odd number of
  // pixels starts half the excess, rounded toward zero, left of the cell.
  control_->SetLeft(r.left + (r.right - r.left - control_->GetWidth()) / 2);
  control_->SetTop(r.top + (r.bottom - r.top - control_->GetHeight()) / 2);
}

void TFloater::HideFloater(bool ANoRedraw) {
  TWinControl* target = Target();
  if (!target) return;
  // The window is hidden without a redraw before SetVisible runs. The HandleAllocated test keeps
  // GetHandle from creating a window just to hide it.
  if (ANoRedraw && target->HandleAllocated())
    SetWindowPos(target->GetHandle(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOACTIVATE);
  target->SetVisible(false);
}

void TFloater::DrawFloatControl(HDC dc, int ARecord, int X, int Y) {
  TCustomGrid* grid = Grid();
  TDataLink* link = gridSource_ ? gridSource_->GetDataLink() : nullptr;
  // Without a data link every copy would show the current record; without a record buffer
  // the copy would show whatever the buffer last held.
  if (!grid || !control_ || !link || ARecord < 0 || ARecord >= grid->GetRowCount() ||
      ARecord >= link->GetRecordCount())
    return;
  // Also marks the current row: with row selection its panel is painted highlighted and without a
  // bevel.
  const int saved = link->GetActiveRecord();
  HWND window = nullptr;
  if (!dc) {
    // A non-null window means the context was obtained here and must be released here; a caller's
    // context is left alone.
    window = grid->GetHandle();
    dc = GetDC(window);
  }
  try {
    link->SetActiveRecord(ARecord);
    if (TGridPanel* panel = GetPanel()) {
      const bool rowSelect = grid->GetOptions().Contains(goRowSelect);
      if (rowSelect && ARecord == saved) {
        panel->SetBevelOuter(bvNone);
        panel->SetColor(clHighlight);
      } else {
        // FloatOverGrid leaves the panel highlighted, so the copy needs the floater's own color
        // set again.
        panel->SetColor(color_);
        if (rowSelect) panel->SetBevelOuter(bevel_);
      }
      panel->PaintTo(dc, X, Y);
    } else {
      control_->PaintTo(dc, X, Y);
    }
  } catch (...) {
    // A failed paint must not leave the data link on another row's record, so it is put back
    // before the exception goes on.
    link->SetActiveRecord(saved);
    if (window) ReleaseDC(window, dc);
    throw;
  }
  link->SetActiveRecord(saved);
  if (window) ReleaseDC(window, dc);
}

// ---- TFloaters --------------------------------------------------------------------------------

TFloaters::TFloaters(TGridSource* AGridSource) : gridSource_(AGridSource) {}

TFloaters::~TFloaters() { Clear(); }

void TFloaters::Clear() {
  // The end of the list is read afresh on each pass, because deleting a floater normally shortens
  // the list. With A and B, deleting B leaves A last, so nothing more is popped.
  while (!list_.empty()) {
    TFloater* last = list_.back();
    delete last;  // removes itself through its grid source
    if (!list_.empty() && list_.back() == last) list_.pop_back();  // one that had no source
  }
}

void TFloaters::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TFloaters*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Must come before Clear, which would free the floaters about to be copied.
  if (other == this) return;
  Clear();
  for (TFloater* f : std::vector<TFloater*>(other->list_)) {
    auto* copy = new TFloater;
    // The copy has no grid source yet, so its setters neither repaint a grid nor make a panel;
    // AddFloater then attaches it with its settings complete.
    copy->Assign(f);
    AddFloater(copy);
  }
}

TFloater* TFloaters::GetFloater(int index) const {
  if (index < 0 || index >= GetCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
  return list_[static_cast<std::size_t>(index)];
}

void TFloaters::SetFloater(int index, TFloater* value) { GetFloater(index)->Assign(value); }

// Compares the name exactly, case included, and returns the first match in insertion order.
TFloater* TFloaters::FloatByField(const std::string& AField) const {
  for (TFloater* f : list_)
    if (f->field_ == AField) return f;
  return nullptr;
}

TFloater* TFloaters::FloatByControl(TWinControl* AControl) const {
  for (TFloater* f : list_)
    if (f->control_ == AControl) return f;
  return nullptr;
}

void TFloaters::AddFloater(TFloater* AFloater) {
  if (!AFloater) return;
  // The source is set before attaching, because the floater finds its grid through it.
  AFloater->gridSource_ = gridSource_;
  list_.push_back(AFloater);
  if (gridSource_->GetAttached()) {
    gridSource_->AttachFloater(AFloater);
    if (TCustomGrid* grid = gridSource_->GetGrid()) grid->Repaint();
  }
}

void TFloaters::RemoveFloater(TFloater* AFloater) {
  auto it = std::find(list_.begin(), list_.end(), AFloater);
  if (it == list_.end()) return;
  const bool attached = gridSource_->GetAttached();
  // Detached while it still has its grid source and its place in the list.
  if (attached) gridSource_->DetachFloater(AFloater);
  // Searched again, as detaching may have changed the list and made the earlier iterator invalid.
  list_.erase(std::find(list_.begin(), list_.end(), AFloater));
  AFloater->gridSource_ = nullptr;
  TCustomGrid* grid = gridSource_->GetGrid();
  if (attached && grid && !IsDestroying(grid)) grid->Repaint();
}
