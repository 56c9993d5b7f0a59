// xbasedemo: the xBase function library shown in a memo, and the screen print component from
// the File menu or F9 (headless without a display; COLLECTION_SCREENSHOT=file.png writes the
// screen when idle and ends).
#include <xbasedemo/Main_32.h>

TForm1* Form1 = nullptr;

int main() {
  TForm1::RegisterFormClasses();
  Application->Initialize();
  Application->SetTitle("xbasedemo");
  Application->CreateForm(&Form1);
  Application->Run();
  return 0;
}
