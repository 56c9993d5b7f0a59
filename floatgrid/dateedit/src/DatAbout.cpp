// The about box of the date edit package.
#include <dateedit/DatAbout.h>

#include <classes/Published.h>

IMPLEMENT_CLASS(TDateEditAboutBox) { PublishedMethod("FormShow", &TDateEditAboutBox::FormShow); }

TDateEditAboutBox::TDateEditAboutBox(TComponent* owner) : TPlennardAboutBox(owner) {
  ReadForm(HInstance, "TQUENNET");
}

void TDateEditAboutBox::FormShow(TObject*) { FitToFont(); }
