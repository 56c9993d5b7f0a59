// Tuckrell: the mailslot terminal test program; copies exchange text lines through the
// mailslot "Testing\Terminal" (headless without a display; COLLECTION_SCREENSHOT=file.png
// writes the screen when idle and ends).
#include <tuckrell/TestTerm.h>

TTerminalForm* TerminalForm = nullptr;

int main() {
  TTerminalForm::RegisterFormClasses();
  Application->Initialize();
  Application->SetTitle("Tuckrell");
  Application->CreateForm(&TerminalForm);
  Application->Run();
  return 0;
}
