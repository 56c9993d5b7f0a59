// Mirelle's start.
#include <mirelle/Mirelle.h>
#include <mirelle/uGenerat.h>
#include <mirelle/uProp.h>

#include <vcl/ComboBox.h>
#include <vcl/Dialogs.h>
#include <vcl/Forms.h>
#include <vcl/Grids.h>
#include <vcl/StdCtrls.h>

void RegisterMirelleClasses() {
  RegisterClasses({TfrmGenerate::StaticClass(), TfrmProperties::StaticClass(), TLabel::StaticClass(),
                   TEdit::StaticClass(), TMemo::StaticClass(), TButton::StaticClass(), TSaveDialog::StaticClass(),
                   TStringGrid::StaticClass(), TComboBox::StaticClass()});
}

int RunMirelle() {
  RegisterMirelleClasses();
  Application->Initialize();
  Application->SetTitle("Quazel - Style Editor");
  Application->CreateForm(&frmGenerate);
  Application->CreateForm(&frmProperties);
  Application->Run();
  return 0;
}
