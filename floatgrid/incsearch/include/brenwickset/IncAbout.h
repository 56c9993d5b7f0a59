// The about box of the Brenwickset package: a modal dialog naming the product and its version, read
// from its own form resource TIncAboutBox (res/RCDATA); the shared parts are Floatmere's.
#pragma once
#include <gridfloat/PlennardAbout.h>

class TIncAboutBox : public TPlennardAboutBox {
  DECLARE_CLASS(TIncAboutBox, TPlennardAboutBox)
public:
  explicit TIncAboutBox(TComponent* owner);
  // Lets every image and label recompute its size for the dialog's font.
  void FormShow(TObject* sender);
};
