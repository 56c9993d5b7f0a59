// mathexprtest: a test bench for the expression evaluator component (headless without a
// display; COLLECTION_SCREENSHOT=file.png writes the screen when idle and ends).
#include <mathexpr/MathExprForm.h>

TOvrentaTestForm* OvrentaTestForm = nullptr;

int main() {
  TOvrentaTestForm::RegisterFormClasses();
  Application->Initialize();
  Application->SetTitle("Test for TOVRENTA component");
  Application->CreateForm(&OvrentaTestForm);
  Application->Run();
  return 0;
}
