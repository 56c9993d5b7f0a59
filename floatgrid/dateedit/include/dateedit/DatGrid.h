// The grid parent both date edits own: a TGridParent that resizes the control to the focused
// cell, shows it only there and uses no panel. Only AlwaysShowEditing, Field, Grid and
// Visible are published; the fixed settings cannot be changed.
#pragma once
#include <gridfloat/GridSrc.h>

class TDateEditGridParent : public TGridParent {
  DECLARE_CLASS(TDateEditGridParent, TGridParent)
public:
  explicit TDateEditGridParent(TWinControl* AOwner);
};
