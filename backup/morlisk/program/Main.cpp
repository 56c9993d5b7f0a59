// Morlisk: the backup wizard over the backup component (headless without a display;
// COLLECTION_SCREENSHOT=file.png writes the screen when idle and ends).
#include <morlisk/MorliskForms.h>

#include <backup/MessageBoxPrompts.h>

int main() {
  morlisk::RegisterFormClasses();
  backup::UseMessageBoxPrompts();
  Application->Initialize();
  Application->SetTitle("Zorbeck 32-bit Demo Programm");
  morlisk::CreateForms();
  Application->Run();
  return 0;
}
