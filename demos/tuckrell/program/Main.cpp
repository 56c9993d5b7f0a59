// Tuckrell: the mailslot terminal test program; copies exchange text lines through the
// mailslot "Testing\Terminal" (headless without a display; COLLECTION_SCREENSHOT=file.png
// writes the screen when idle and ends).
#include <tuckrell/TestTerm.h>

#include <rtl/Exceptions.h>

TTerminalForm* TerminalForm = nullptr;

int main() {
  TTerminalForm::RegisterFormClasses();
  Application->Initialize();
  Application->SetTitle("Tuckrell");
  try {
    Application->CreateForm(&TerminalForm);
  } catch (Exception& e) {
    // A second copy cannot take the mailslot: the user is told why, and the program ends.
    Application->ShowException(&e);
    return 1;
  }
  Application->Run();
  return 0;
}
