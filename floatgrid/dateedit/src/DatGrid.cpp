// The date edit's grid parent.
#include <dateedit/DatGrid.h>

#include <classes/Published.h>
#include <dbctrls/DBGrids.h>

// Publishes the grid parent's properties for streaming and the property editor, and its
// constructor sets the starting values a date edit needs inside a grid.
IMPLEMENT_CLASS(TDateEditGridParent) {
  Published<&TGridParent::GetAlwaysShowEditing, &TGridParent::SetAlwaysShowEditing>("AlwaysShowEditing", seAuto);
  Published<&TGridParent::GetField, &TGridParent::SetField>("Field");
  Published<&TGridParent::GetGrid, &TGridParent::SetGrid>("Grid");
  Published<&TGridParent::GetVisible, &TGridParent::SetVisible>("Visible", true);
}

TDateEditGridParent::TDateEditGridParent(TWinControl* AOwner) : TGridParent(AOwner) {
  SetResize(true);
  SetShowWhen(swCellFocused);
  SetUsePanel(false);
}
