// Design-time registration of the grid check box: the palette page "Plennard" and an
// "About..." verb.
#pragma once
#include <gridfloat/GridSrcEditors.h>
#include <sorrelbyset/SorrelbyAbt.h>

// The one verb, "About...", shows the package's about box.
class TSorrelbyAboutBoxEditor : public TPlennardAboutVerb<TSorrelbyAboutBox> {
public:
  using TPlennardAboutVerb::TPlennardAboutVerb;
};
