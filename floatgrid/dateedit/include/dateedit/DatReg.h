// Design-time registration of the date edits: the palette page "Plennard", an "About..." verb,
// and a drop-down list of preset formats for CustomEditFormat and CustomDisplayFormat.
#pragma once
#include <gridfloat/GridSrcEditors.h>
#include <dateedit/DatAbout.h>

// The one verb, "About...", shows the package's about box.
class TDateEditAboutBoxEditor : public TPlennardAboutVerb<TDateEditAboutBox> {
public:
  using TPlennardAboutVerb::TPlennardAboutVerb;
};

// The preset formats; the property stays a free string.
class TCustomFormatProperty : public TDBStringProperty {
public:
  using TDBStringProperty::TDBStringProperty;
  void GetValueList(TStrings* List) override;
};
