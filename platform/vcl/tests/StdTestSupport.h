// The fixture of the standard-control and dialog tests: the shared form-test fixture, whose
// new forms carry the caption "Standard controls".
#pragma once
#include <testing/FormTest.h>

class StdTest : public testing_support::FormTest {
protected:
  TForm* NewForm(int width = 400, int height = 300) {
    TForm* form = FormTest::NewForm(width, height);
    form->SetCaption("Standard controls");
    return form;
  }
};

// Counts the notifications of a control.
class TStdCounter : public TObject {
public:
  int count = 0;
  std::vector<std::string> log;
  void Notify(TObject*) { ++count; }
};
