// The about box of the date edit package.
#include <dateedit/DatAbout.h>

#include <type_traits>

#include <classes/Published.h>
#include <gdi/Graphic.h>
#include <rtl/Resources.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

IMPLEMENT_CLASS(TDateEditAboutBox) { PublishedMethod("FormShow", &TDateEditAboutBox::FormShow); }

// The layout lives in the form resource TDateEditAboutBox (res/RCDATA), read here as a form is read.
TDateEditAboutBox::TDateEditAboutBox(TComponent* owner) : TForm(owner) {
  RegisterClasses({TGroupBox::StaticClass(), TImage::StaticClass(), TLabel::StaticClass(), TScrollBox::StaticClass(),
                   TButton::StaticClass()});
  InitForm();
  auto find = [this](auto*& field, const char* name) {
    field = dynamic_cast<std::remove_reference_t<decltype(*field)>*>(FindComponent(name));
  };
  find(OkButton, "OkButton");
  find(Panel, "Panel");
  find(ProgramIcon, "ProgramIcon");
  find(ProductName, "ProductName");
  find(Version, "Version");
  find(Notes, "Notes");
  if (ProgramIcon) {
    try {
      ProgramIcon->GetPicture()->GetBitmap()->LoadFromResourceName(HInstance, "TQUENNET");
    } catch (const Exception&) {
    }
  }
}

void TDateEditAboutBox::FormShow(TObject*) {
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
