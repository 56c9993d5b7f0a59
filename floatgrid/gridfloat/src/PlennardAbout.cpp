// The about-box code the Plennard packages share.
#include <gridfloat/PlennardAbout.h>

#include <type_traits>

#include <classes/Published.h>
#include <classes/Streaming.h>
#include <gdi/Graphic.h>
#include <rtl/Resources.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

// Builds an about box from a streamed form and binds its parts to fields by component name. The
// constructor leaves the fields unbound, so ReadForm has to run before they are used.
IMPLEMENT_CLASS(TPlennardAboutBox) {}

TPlennardAboutBox::TPlennardAboutBox(TComponent* owner) : TForm(owner) {}

void TPlennardAboutBox::ReadForm(HMODULE module, const char* iconBitmap) {
  // Streaming creates components by class name, so the classes must be registered before InitForm.
  RegisterClasses({TGroupBox::StaticClass(), TImage::StaticClass(), TLabel::StaticClass(), TScrollBox::StaticClass(),
                   TButton::StaticClass()});
  InitForm();
  auto find = [this](auto*& field, const char* name) {
    // A component that is absent or of another type leaves its field null, hence the tests below.
    field = dynamic_cast<std::remove_reference_t<decltype(*field)>*>(FindComponent(name));
  };
  find(OkButton, "OkButton");
  find(Panel, "Panel");
  find(ProgramIcon, "ProgramIcon");
  find(ProductName, "ProductName");
  find(Version, "Version");
  find(Notes, "Notes");
  // The box's one button also answers Escape, as a dialog's closing button does.
  if (OkButton) OkButton->SetCancel(true);
  if (ProgramIcon && module && iconBitmap) {
    try {
      ProgramIcon->GetPicture()->GetBitmap()->LoadFromResourceName(module, iconBitmap);
    } catch (const Exception&) {
      // No icon: the box shows without it.
    }
  }
}

void TPlennardAboutBox::FitToFont() {
  for (int i = 0; i < GetComponentCount(); ++i) {
    TComponent* c = GetComponents(i);
    if (auto* image = dynamic_cast<TImage*>(c)) {
      // Toggling twice keeps the setting but passes through true once, which makes the control
      // measure itself again, even where AutoSize is off.
      image->SetAutoSize(!image->GetAutoSize());
      image->SetAutoSize(!image->GetAutoSize());
    } else if (auto* label = dynamic_cast<TLabel*>(c)) {
      label->SetAutoSize(!label->GetAutoSize());
      label->SetAutoSize(!label->GetAutoSize());
    }
  }
}
