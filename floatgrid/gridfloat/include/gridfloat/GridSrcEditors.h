// Design-time editors of the grid parents: the Grid property lists the data grids of the
// control's form, the Field property the field names of the dataset behind the chosen grid.
// RegisterGridParentEditors (gridfloat/GridSrc.h) registers the first two; the grid source's
// own Grid editor is there for hosts that want it.
#pragma once
#include <ide/DsgnIntf.h>

class TStrings;

// Names of the components of the grid parent's form whose class is exactly TDBGrid or
// TwwDBGrid.
class TGridParentGridProperty : public TComponentProperty {
public:
  using TComponentProperty::TComponentProperty;
  void GetValues(const TGetStrProc& proc) override;
};

// A string chosen from a sorted list that a descendant fills.
class TDBStringProperty : public TStringProperty {
public:
  using TStringProperty::TStringProperty;
  TPropertyAttributes GetAttributes() override;
  void GetValues(const TGetStrProc& proc) override;
  virtual void GetValueList(TStrings* List) = 0;
};

// The field names of the dataset behind the grid parent's grid (its published DataSource).
class TGridParentFieldProperty : public TDBStringProperty {
public:
  using TDBStringProperty::TDBStringProperty;
  void GetValueList(TStrings* List) override;
};

// As TGridParentGridProperty, for a grid source (its own owner's grids).
class TGridSourceGridProperty : public TComponentProperty {
public:
  using TComponentProperty::TComponentProperty;
  void GetValues(const TGetStrProc& proc) override;
};
