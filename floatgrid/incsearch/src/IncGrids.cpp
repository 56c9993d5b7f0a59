/*
 * Publishes the grid parent's properties, sets its starting values in the constructor, and
 * supplies a free function that hands focus from a linked control to its panel.
 */
#include <brenwickset/IncGrids.h>

#include <classes/Published.h>
#include <db/DB.h>
#include <vcl/Grids.h>

IMPLEMENT_CLASS(TIncGridParent) {
  Published<&TGridParent::GetAlwaysShowEditing, &TGridParent::SetAlwaysShowEditing>("AlwaysShowEditing", seAuto);
  Published<&TGridParent::GetField, &TGridParent::SetField>("Field");
  Published<&TGridParent::GetGrid, &TGridParent::SetGrid>("Grid");
  Published<&TGridParent::GetVisible, &TGridParent::SetVisible>("Visible", true);
}

TIncGridParent::TIncGridParent(TWinControl* owner) : TGridParent(owner) {
  SetResize(true);
  SetShowWhen(swCellFocused);
  SetUsePanel(false);
}

// Acts only while the dataset is browsing and the control itself has focus, so an edit or insert
// in progress keeps its focus. The parent's class name must match exactly.
void FocusPanelOnBrowse(TFieldDataLink* link) {
  TDataSet* dataSet = link->GetDataSet();
  auto* control = dynamic_cast<TWinControl*>(link->GetControl());
  if (dataSet && dataSet->GetState() == dsBrowse && control && control->GetParent() &&
      control->GetParent()->ClassName() == "TDBCtrlPanel" && control->Focused())
    control->GetParent()->SetFocus();
}
