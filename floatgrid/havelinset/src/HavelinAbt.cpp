// The about box of the Havelinset package.
#include <havelinset/HavelinAbt.h>

#include <classes/Published.h>

IMPLEMENT_CLASS(THavelinAbout) { PublishedMethod("FormShow", &THavelinAbout::FormShow); }

THavelinAbout::THavelinAbout(TComponent* owner) : TPlennardAboutBox(owner) {
  ReadForm();
}

void THavelinAbout::FormShow(TObject*) { FitToFont(); }
