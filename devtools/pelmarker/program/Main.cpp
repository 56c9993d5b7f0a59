// Pelmarker: browses and exports the resources of an executable image (headless without a
// display; COLLECTION_SCREENSHOT=file.png writes the screen when idle and ends). A first
// argument naming a file opens it at once.
#include <pelmarker/PelmarkerForm.h>

#include <rtl/Paths.h>

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  TPelmarkerForm::RegisterFormClasses();
  Application->Initialize();
  Application->SetTitle("Pelview");
  Application->CreateForm(&PelmarkerForm);
  Application->CreateForm(&ExportOptionsDlg);
  Application->Run();
  return 0;
}
