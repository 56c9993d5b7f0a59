// Fennick: browses the glyph bitmaps of a folder on speed buttons (headless without a
// display; COLLECTION_SCREENSHOT=file.png writes the screen when idle and ends).
#include <fennick/FennickForms.h>

#include <rtl/Paths.h>

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  TfmMain::RegisterFormClasses();
  Application->Initialize();
  Application->SetTitle("Fennick");
  Application->CreateForm(&fmMain);
  Application->Run();
  return 0;
}
