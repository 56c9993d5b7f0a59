// Design-time registration of the Brenwickset combos: the palette page "Plennard", an
// "About..." verb, and drop-down lists of the lookup table's field and index names.
#pragma once
#include <gridfloat/GridSrcEditors.h>

class TBrenwickAboutBox : public TComponentEditor {
public:
  using TComponentEditor::TComponentEditor;
  int GetVerbCount() override;
  std::string GetVerb(int index) override;
  void ExecuteVerb(int index) override;
};

// The field names of the table behind the edited combo's LookupSource.
class TLinkFieldProperty : public TDBStringProperty {
public:
  using TDBStringProperty::TDBStringProperty;
  void GetValueList(TStrings* List) override;
};

// The index names of the table behind the edited combo's LookupSource (none for a query).
class TIndexProperty : public TDBStringProperty {
public:
  using TDBStringProperty::TDBStringProperty;
  void GetValueList(TStrings* List) override;
};
