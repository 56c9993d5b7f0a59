// Shellbrowse: the folders of the shell namespace in a tree (headless without a display;
// COLLECTION_SCREENSHOT=file.png writes the screen when idle and ends).
#include <shellbrowse/ShellTest.h>

int main() {
  TForm1::RegisterFormClasses();
  Application->Initialize();
  Application->CreateForm(&Form1);
  Application->Run();
  return 0;
}
