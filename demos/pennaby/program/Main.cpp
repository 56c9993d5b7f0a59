// Pennaby: an amount shown as currency and in words (headless without a display;
// COLLECTION_SCREENSHOT=file.png writes the screen when idle and ends).
#include <pennaby/PennabyForm.h>

TPennabyForm* PennabyForm = nullptr;

int main() {
  TPennabyForm::RegisterFormClasses();
  Application->Initialize();
  Application->SetTitle("Pennaby Demonstration Program");
  Application->CreateForm(&PennabyForm);
  Application->Run();
  return 0;
}
