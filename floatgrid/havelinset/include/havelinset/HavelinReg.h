// Design-time registration of the data-aware image: the palette page "Plennard" and an
// "About..." verb.
#pragma once
#include <gridfloat/GridSrcEditors.h>
#include <havelinset/HavelinAbt.h>

// The one verb, "About...", shows the package's about box.
class THavelinAboutBox : public TPlennardAboutVerb<THavelinAbout> {
public:
  using TPlennardAboutVerb::TPlennardAboutVerb;
};
