// Example: the drop-down edit box and its settings on two forms (headless without a display;
// COLLECTION_SCREENSHOT=file.png writes the screen when idle and ends).
#include <vellup/Example.h>

#include <rtl/FormatSettings.h>

#include <clocale>

TForm1* Form1 = nullptr;

int main() {
  // The environment's locale: the C library's, and the date formats and names the lists show.
  std::setlocale(LC_ALL, "");
  LoadLocaleSettings();
  TForm1::RegisterFormClasses();
  Application->Initialize();
  Application->SetTitle("Vellup");
  Application->CreateForm(&Form1);
  Application->Run();
  return 0;
}
