// printerdemo: reads and changes the default printer's settings through korvane (headless
// without a display; COLLECTION_SCREENSHOT=file.png writes the screen when idle and ends).
#include <printerdemo/dpfrm.h>

TDantryForm* DantryForm = nullptr;

int main() {
  TDantryForm::RegisterFormClasses();
  Application->Initialize();
  Application->SetTitle("printerdemo");
  Application->CreateForm(&DantryForm);
  Application->Run();
  return 0;
}
