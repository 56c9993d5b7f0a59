// Receiver: shows the chat lines and time stamps the Broadcaster sends to UDP port 2222
// (headless without a display; COLLECTION_SCREENSHOT=file.png writes the screen when idle
// and ends).
#include <receiver/ReceiverForm.h>

TReceiverForm* ReceiverForm = nullptr;

int main() {
  TReceiverForm::RegisterFormClasses();
  Application->Initialize();
  Application->SetTitle("Receiver");
  Application->CreateForm(&ReceiverForm);
  Application->Run();
  return 0;
}
