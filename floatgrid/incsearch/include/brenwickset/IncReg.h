// Design-time registration of the Brenwickset combos: the palette page "Plennard", an
// "About..." verb, and drop-down lists of the lookup table's field and index names.
#pragma once
#include <gridfloat/GridSrcEditors.h>
#include <brenwickset/IncAbout.h>

// The one verb, "About...", shows the package's about box.
class TBrenwickAboutBox : public TPlennardAboutVerb<TIncAboutBox> {
public:
  using TPlennardAboutVerb::TPlennardAboutVerb;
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
