// The about box of the Sorrelbyset package.
#include <sorrelbyset/SorrelbyAbt.h>

#include <classes/Published.h>
#include <vcl/StdExtCtrls.h>

IMPLEMENT_CLASS(TSorrelbyAboutBox) { PublishedMethod("FormShow", &TSorrelbyAboutBox::FormShow); }

TSorrelbyAboutBox::TSorrelbyAboutBox(TComponent* owner) : TPlennardAboutBox(owner) {
  ReadForm(HInstance, "TSORRELBY");
  // The palette bitmap stands in as the program icon, at its own size.
  if (ProgramIcon) ProgramIcon->SetAutoSize(true);
}

void TSorrelbyAboutBox::FormShow(TObject*) { FitToFont(); }
