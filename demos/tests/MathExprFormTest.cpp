// The mathexprtest program as a person uses it: types an expression, presses Evaluate and
// reads the analysed text, the result and the two status values.
#include "DemoFormSupport.h"

#include <mathexpr/MathExprForm.h>

#include <vcl/Dialogs.h>
#include <vcl/StdCtrls.h>

namespace {

class MathExprForm : public DemoFormTest {
protected:
  void SetUp() override {
    DemoFormTest::SetUp();
    TOvrentaTestForm::RegisterFormClasses();
    Application->CreateForm(&form);
    ASSERT_NE(form, nullptr);
    form->Show();
    D().RunUntilIdle();
  }
  void TearDown() override {
    vcl::dialogs::SetDialogHook(nullptr);
    DemoFormTest::TearDown();
  }
  void Evaluate(const std::string& expression) {
    Retype(form->ExpressionEdit, expression);
    ClickOn(form->EvaluateButton);
  }
  TOvrentaTestForm* form = nullptr;
};

TEST_F(MathExprForm, StartsAsTheProgramDescribesIt) {
  EXPECT_EQ(form->GetCaption(), "TOvrenta Component Testing Software");
  EXPECT_EQ(form->GetClientWidth(), 427);
  EXPECT_EQ(form->GetClientHeight(), 235);
  EXPECT_EQ(form->ExpressionEdit->GetText(), "0");
  EXPECT_EQ(form->AnalysedEdit->GetText(), "0");
  EXPECT_EQ(form->ResultEdit->GetText(), "0");
  EXPECT_FALSE(form->AnalysedEdit->GetEnabled());
  EXPECT_NE(form->Ovrenta, nullptr);
  // The silver face of the form between its controls.
  TPoint p = form->ClientToScreen(TPoint{8, 230});
  EXPECT_EQ(D().ScreenPixel(p.x, p.y), COLORREF(0xC0C0C0));
}

TEST_F(MathExprForm, EvaluateShowsAnalysedTextResultAndStatus) {
  struct Case {
    const char* typed;
    const char* analysed;
    const char* result;
    const char* present;
    const char* past;
  };
  // Each row follows the one before it: "Past" is the status of the previous evaluation.
  const Case cases[] = {
      {"3+4*5", "3+4*5", "23", "1", "1"},
      {"2^3^2", "2^(3^2)", "512", "1", "1"},
      {"1/0", "1/(0)", "Error", "0", "1"},
      {"(-8)^(1/3)", "(-8)^(1/(3))", "-2", "1", "0"},
      {"sin x+1", "s(x)+1", "1", "1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Evaluate(c.typed);
    EXPECT_EQ(form->AnalysedEdit->GetText(), c.analysed);
    EXPECT_EQ(form->ResultEdit->GetText(), c.result);
    EXPECT_EQ(form->PresentValue->GetCaption(), c.present);
    EXPECT_EQ(form->PastValue->GetCaption(), c.past);
  }
}

TEST_F(MathExprForm, EnterPressesTheDefaultButton) {
  Retype(form->ExpressionEdit, "(3+4)*5\n");
  EXPECT_EQ(form->ResultEdit->GetText(), "35");
}

TEST_F(MathExprForm, MissingParenthesisIsShownInAnErrorBoxAndStillEvaluated) {
  std::string seenCaption, seenMessage;
  vcl::dialogs::SetDialogHook([&](TCustomForm* dialog) {
    seenCaption = dialog->GetCaption();
    if (auto* message = dynamic_cast<TControl*>(dialog->FindComponent("Message"))) seenMessage = message->GetText();
    WhenIdle([this, dialog] {
      auto* ok = dynamic_cast<TControl*>(dialog->FindComponent("OK"));
      ASSERT_NE(ok, nullptr);
      ClickOn(ok);
    });
  });
  Evaluate("(2+3");
  EXPECT_EQ(seenCaption, "Error");
  EXPECT_EQ(seenMessage, "Missing parenthesis, result may not be accurate!");
  EXPECT_EQ(form->ResultEdit->GetText(), "5");
}

TEST(MathExprProgram, ShowsItsFormHeadless) {
  testing_support::TempRoot root("mathexprtest");
  std::string shot = root.Path("mathexprtest.png"), out;
  ASSERT_EQ(RunProgramForScreenshot("mathexprtest", root.Work(), shot, out), 0) << out;
  TDemoPicture pic;
  ASSERT_TRUE(pic.Load(shot, root.Work()));
  ASSERT_EQ(pic.Width, 1024);
  ASSERT_EQ(pic.Height, 768);
  // A centred silver form of 427 x 235 client pixels (its frame at about 296, 241 to 727,
  // 498): most of the client area is silver face, the three edit boxes are white, the caption
  // bar navy; the desktop around it is teal.
  int silver = pic.Count(0xC0C0C0, 290, 230, 735, 505);
  EXPECT_GT(silver, 427 * 235 / 2);
  EXPECT_LT(silver, 427 * 235);
  int white = pic.Count(0xFFFFFF, 290, 230, 735, 505);
  EXPECT_GT(white, 3 * 300 * 15);
  EXPECT_EQ(pic.Pixel(512, 384 + 100), 0xC0C0C0u);  // below the status group
  EXPECT_EQ(pic.Pixel(650, 250), 0x000080u);        // caption bar
  EXPECT_EQ(pic.Pixel(100, 100), 0x008080u);        // desktop
}

}  // namespace
