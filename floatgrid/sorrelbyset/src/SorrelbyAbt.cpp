// The about box of the Sorrelbyset package, read from its text form resource; the palette
// bitmap stands in as the program icon.
#include <sorrelbyset/SorrelbyAbt.h>

#include <classes/Published.h>
#include <classes/Streaming.h>
#include <gdi/Graphic.h>
#include <rtl/Resources.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

IMPLEMENT_CLASS(TSorrelbyAboutBox) { PublishedMethod("FormShow", &TSorrelbyAboutBox::FormShow); }

TSorrelbyAboutBox::TSorrelbyAboutBox(TComponent* owner) : TForm(owner) {
  RegisterClasses({TGroupBox::StaticClass(), TLabel::StaticClass(), TButton::StaticClass(), TImage::StaticClass(),
                   TScrollBox::StaticClass()});
  InitForm();
  Panel = dynamic_cast<TGroupBox*>(FindComponent("Panel"));
  ProgramIcon = dynamic_cast<TImage*>(FindComponent("ProgramIcon"));
  ProductName = dynamic_cast<TLabel*>(FindComponent("ProductName"));
  Version = dynamic_cast<TLabel*>(FindComponent("Version"));
  Notes = dynamic_cast<TScrollBox*>(FindComponent("Notes"));
  OkButton = dynamic_cast<TButton*>(FindComponent("OkButton"));
  if (ProgramIcon) {
    try {
      ProgramIcon->GetPicture()->GetBitmap()->LoadFromResourceName(HInstance, "TSORRELBY");
    } catch (const Exception&) {
      // No icon: the box shows without it.
    }
    ProgramIcon->SetAutoSize(true);
  }
}

void TSorrelbyAboutBox::FormShow(TObject*) {
  // Every image and label recomputes its size for the dialog's font.
  for (int i = 0; i < GetComponentCount(); ++i) {
    TComponent* c = GetComponents(i);
    if (auto* image = dynamic_cast<TImage*>(c)) {
      image->SetAutoSize(!image->GetAutoSize());
      image->SetAutoSize(!image->GetAutoSize());
    } else if (auto* label = dynamic_cast<TLabel*>(c)) {
      label->SetAutoSize(!label->GetAutoSize());
      label->SetAutoSize(!label->GetAutoSize());
    }
  }
}
