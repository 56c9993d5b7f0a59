// traydemo: the tray icon and application bar demonstrations (headless without a display;
// COLLECTION_SCREENSHOT=file.png writes the screen when idle and ends).
#include <traydemo/TrayDemoForms.h>

int main() {
  TMainForm::RegisterFormClasses();
  Application->Initialize();
  Application->CreateForm(&MainForm);
  Application->CreateForm(&Form1);
  Application->CreateForm(&Form2);
  Application->Run();
  return 0;
}
