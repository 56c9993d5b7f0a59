// Mailvane: prepares a mail merge in the word processor through its automation server
// (headless without a display; COLLECTION_SCREENSHOT=file.png writes the screen when idle
// and ends).
#include <mailvane/UnitMain.h>

#include <ole/Com.h>

TfrmMailvane* frmMailvane = nullptr;

int main() {
  CoInitialize(nullptr);
  TfrmMailvane::RegisterFormClasses();
  Application->Initialize();
  Application->SetTitle("Word97 Mail Merge Demo");
  Application->CreateForm(&frmMailvane);
  Application->Run();
  ReleaseMailMergeServer();
  CoUninitialize();
  return 0;
}
