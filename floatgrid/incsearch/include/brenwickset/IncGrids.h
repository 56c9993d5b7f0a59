// The grid-floating settings of the Brenwickset combos: resized to the cell, shown only on
// the focused cell, without a panel.
#pragma once
#include <gridfloat/GridSrc.h>

class TFieldDataLink;

// A combo on a control grid's panel (class "TDBCtrlPanel") hands the focus to the panel when
// its dataset returns to browsing, so that the grid's keys move the records again.
void FocusPanelOnBrowse(TFieldDataLink* link);

class TIncGridParent : public TGridParent {
  DECLARE_CLASS(TIncGridParent, TGridParent)
public:
  explicit TIncGridParent(TWinControl* owner);
};
