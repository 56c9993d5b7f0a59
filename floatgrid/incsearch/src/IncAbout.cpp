// The about box of the Brenwickset package.
#include <brenwickset/IncAbout.h>

#include <classes/Published.h>

IMPLEMENT_CLASS(TIncAboutBox) { PublishedMethod("FormShow", &TIncAboutBox::FormShow); }

TIncAboutBox::TIncAboutBox(TComponent* owner) : TPlennardAboutBox(owner) {
  ReadForm(HInstance, "TDBINCLOOKUPCOMBO");
}

void TIncAboutBox::FormShow(TObject*) { FitToFont(); }
