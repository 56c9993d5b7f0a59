// The three traydemo windows keep the dialog rules: each accelerator leads to one visible
// control and every caption fits its control.
#include <gtest/gtest.h>

#include <testing/DialogRules.h>
#include <testing/FormTest.h>
#include <testing/TestOutput.h>
#include <traydemo/TrayDemoForms.h>

#include <functional>

namespace {

class TrayDemoRulesTest : public testing_support::FormTest {};

TEST_F(TrayDemoRulesTest, CaptionsWholeAndAcceleratorsUnique) {
  struct Case {
    const char* name;
    std::function<TForm*()> make;
  } cases[] = {
      {"MainForm", [] { return new TMainForm(Application); }},
      {"Form1", [] { return new TForm1(Application); }},
      {"Form2", [] { return new TForm2(Application); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm* form = c.make();
    form->Show();
    D().RunUntilIdle();
    EXPECT_EQ(testing_support::DuplicateAccelerators(form), "");
    EXPECT_EQ(testing_support::CutCaptions(form), "");
    D().SaveWindowPng(form->GetHandle(), testing_support::TestOutputPath(std::string("traydemo-") + c.name + ".png"));
    form->Free();
  }
}

}  // namespace
