// The about box of the Havelinset package: a modal dialog naming the product and its version, read
// from its own form resource THavelinAbout (res/RCDATA); the shared parts are Floatmere's.
#pragma once
#include <gridfloat/PlennardAbout.h>

class THavelinAbout : public TPlennardAboutBox {
  DECLARE_CLASS(THavelinAbout, TPlennardAboutBox)
public:
  explicit THavelinAbout(TComponent* owner);
  // Lets every image and label recompute its size for the dialog's font.
  void FormShow(TObject* sender);
};
