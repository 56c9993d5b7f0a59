// Example: the drop-down edit box and its settings on two forms (headless without a display;
// COLLECTION_SCREENSHOT=file.png writes the screen when idle and ends).
#include <vellup/Example.h>

#include <clocale>

TForm1* Form1 = nullptr;

int main() {
  std::setlocale(LC_ALL, "");
  TForm1::RegisterFormClasses();
  Application->Initialize();
  Application->SetTitle("Vellup");
  Application->CreateForm(&Form1);
  Application->Run();
  return 0;
}
