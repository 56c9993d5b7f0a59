// brath_d32: makes a panel component's unit from a form (headless without a display;
// COLLECTION_SCREENSHOT=file.png writes the screen when idle and ends).
#include <brath/BrathForms.h>

#include <rtl/Paths.h>

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  TMainForm::RegisterFormClasses();
  Application->Initialize();
  Application->SetTitle("brath_d32");
  Application->CreateForm(&MainForm);
  Application->CreateForm(&VwBox);
  Application->Run();
  return 0;
}
