// tavreldemo: the cross-tab grid and its report over the sample sales table (headless
// without a display; COLLECTION_SCREENSHOT=file.png writes the screen when idle and ends).
#include <tavreldemo/TavrelDemoForms.h>

int main() {
  Application->Initialize();
  Application->SetTitle("TDBTavrel Demo");
  CreateTavrelDemoForms();
  Application->Run();
  return 0;
}
