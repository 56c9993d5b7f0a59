// Broadcaster: broadcasts the date and time, and chat lines, to UDP port 2222 of the local
// network (headless without a display; COLLECTION_SCREENSHOT=file.png writes the screen when
// idle and ends).
#include <broadcaster/BroadcasterForm.h>

TBroadcasterForm* BroadcasterForm = nullptr;

int main() {
  TBroadcasterForm::RegisterFormClasses();
  Application->Initialize();
  Application->SetTitle("Broadcaster");
  Application->CreateForm(&BroadcasterForm);
  Application->Run();
  return 0;
}
