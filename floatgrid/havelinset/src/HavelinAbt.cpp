// The about box of the Havelinset package, read from its text form resource.
#include <havelinset/HavelinAbt.h>

#include <classes/Published.h>
#include <classes/Streaming.h>
#include <vcl/StdCtrls.h>

IMPLEMENT_CLASS(THavelinAbout) { PublishedMethod("FormShow", &THavelinAbout::FormShow); }

THavelinAbout::THavelinAbout(TComponent* owner) : TForm(owner) {
  RegisterClasses({TGroupBox::StaticClass(), TLabel::StaticClass(), TButton::StaticClass()});
  InitForm();
  Panel = dynamic_cast<TGroupBox*>(FindComponent("Panel"));
  ProductName = dynamic_cast<TLabel*>(FindComponent("ProductName"));
  Version = dynamic_cast<TLabel*>(FindComponent("Version"));
  OkButton = dynamic_cast<TButton*>(FindComponent("OkButton"));
}

void THavelinAbout::FormShow(TObject*) {
  // Every automatically sized label fits its text in the dialog's font.
  for (int i = 0; i < GetComponentCount(); ++i)
    if (auto* label = dynamic_cast<TLabel*>(GetComponents(i))) {
      label->SetAutoSize(!label->GetAutoSize());
      label->SetAutoSize(!label->GetAutoSize());
    }
}
