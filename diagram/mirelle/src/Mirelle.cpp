// Mirelle's start.
#include <mirelle/Mirelle.h>

#include <filesystem>

#include <rtl/CodePage.h>
#include <mirelle/uDialogs.h>
#include <mirelle/uStylEdt.h>
#include <mirelle/uGenerat.h>
#include <mirelle/uProp.h>

#include <vcl/ComboBox.h>
#include <vcl/Dialogs.h>
#include <vcl/Forms.h>
#include <vcl/Grids.h>
#include <vcl/StdCtrls.h>
#include <vcl/ComCtrls.h>
#include <vcl/Menus.h>
#include <vcl/StdComCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <diagram/Project.h>
#include <diagram/explbtn.h>
#include <diagram/kvForm.h>

// Starts the editor: the component classes are registered, the application object is set up, the
// forms are made and the message loop runs. Registration has to come first, because the forms are
// built from resources that name these classes. A component class newly used in a form resource
// must be added to this list too.
void RegisterMirelleClasses() {
  RegisterClasses({TfrmGenerate::StaticClass(), TfrmProperties::StaticClass(), TLabel::StaticClass(),
                   TEdit::StaticClass(), TMemo::StaticClass(), TButton::StaticClass(), TSaveDialog::StaticClass(),
                   TStringGrid::StaticClass(), TComboBox::StaticClass(), TfrmMain::StaticClass(),
                   TfrmPen::StaticClass(), TfrmBrush::StaticClass(), TInputDlg::StaticClass(), TPanel::StaticClass(),
                   TOfficeButton::StaticClass(), TBevel::StaticClass(), TTreeView::StaticClass(),
                   TPageControl::StaticClass(), TTabSheet::StaticClass(), TPaintBox::StaticClass(),
                   TShape::StaticClass(), TImage::StaticClass(), TCheckBox::StaticClass(), TUpDown::StaticClass(),
                   TStatusBar::StaticClass(), TPopupMenu::StaticClass(), TMenuItem::StaticClass(),
                   TOpenDialog::StaticClass(), TColorDialog::StaticClass(), TFontDialog::StaticClass(),
                   TProject::StaticClass(), TkvForm::StaticClass()});
}

// Beside the program.
std::string MirelleHelpFile() {
  // Linux links /proc/self/exe to the running program; if the link can't be read, the help file is
  // looked for in the current directory. A program at /opt/qz/mirelle gives /opt/qz/mirelle.hlp.
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::string dir = ec ? std::string(".") : exe.parent_path().string();
  return Utf8ToAnsi(dir) + "/mirelle.hlp";
}

void CreateMirelleForms() {
  // The forms reach each other through these global pointers, for instance from click handlers, so
  // they are all made before Run starts.
  Application->CreateForm(&frmMain);
  Application->CreateForm(&InputDlg);
  Application->CreateForm(&frmGenerate);
  Application->CreateForm(&frmProperties);
  Application->CreateForm(&frmPen);
  Application->CreateForm(&frmBrush);
}

int RunMirelle() {
  RegisterMirelleClasses();
  Application->Initialize();
  Application->SetTitle("Quazel - Style Editor");
  Application->SetHelpFile(MirelleHelpFile());
  CreateMirelleForms();
  Application->Run();
  return 0;
}
