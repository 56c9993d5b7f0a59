// The about box of the Sorrelbyset package: a modal dialog naming the product and its version, read
// from its own form resource TSorrelbyAboutBox (res/RCDATA); the shared parts are Floatmere's.
#pragma once
#include <gridfloat/PlennardAbout.h>

class TSorrelbyAboutBox : public TPlennardAboutBox {
  DECLARE_CLASS(TSorrelbyAboutBox, TPlennardAboutBox)
public:
  explicit TSorrelbyAboutBox(TComponent* owner);
  // Lets every image and label recompute its size for the dialog's font.
  void FormShow(TObject* sender);
};
