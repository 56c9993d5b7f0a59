// The about box of the date edit package: a modal dialog naming the product and its version, read
// from its own form resource TDateEditAboutBox (res/RCDATA); the shared parts are Floatmere's.
#pragma once
#include <gridfloat/PlennardAbout.h>

class TDateEditAboutBox : public TPlennardAboutBox {
  DECLARE_CLASS(TDateEditAboutBox, TPlennardAboutBox)
public:
  explicit TDateEditAboutBox(TComponent* owner);
  // Lets every image and label recompute its size for the dialog's font.
  void FormShow(TObject* sender);
};
