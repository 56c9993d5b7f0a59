// The grid-floating settings of the Brenwickset combos: resized to the cell, shown only on
// the focused cell, without a panel.
#pragma once
#include <gridfloat/GridSrc.h>

class TIncGridParent : public TGridParent {
  DECLARE_CLASS(TIncGridParent, TGridParent)
public:
  explicit TIncGridParent(TWinControl* owner);
};
