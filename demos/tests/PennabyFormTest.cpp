// The Pennaby program as a person uses it: types amounts and presses Enter or the speed
// button, reads the amount in numbers and in words, and tries the four sound buttons.
#include "DemoFormSupport.h"

#include <pennaby/PennabyForm.h>

#include <rtl/FormatSettings.h>
#include <vcl/Buttons.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <win/System.h>

namespace {

class PennabyForm : public DemoFormTest {
protected:
  void SetUp() override {
    DemoFormTest::SetUp();
    ResetFormatSettings();
    TPennabyForm::RegisterFormClasses();
    Application->CreateForm(&form);
    ASSERT_NE(form, nullptr);
    form->Show();
    D().RunUntilIdle();
    win::SoundLog().clear();
    // Every dialog is recorded and answered with its OK button once it is up.
    vcl::dialogs::SetDialogHook([this](TCustomForm* dialog) {
      std::string text;
      if (auto* message = dynamic_cast<TControl*>(dialog->FindComponent("Message"))) text = message->GetText();
      dialogs.push_back(dialog->GetCaption() + ": " + text);
      WhenIdle([this, dialog] {
        auto* ok = dynamic_cast<TControl*>(dialog->FindComponent("OK"));
        ASSERT_NE(ok, nullptr);
        ClickOn(ok);
      });
    });
  }
  void TearDown() override {
    vcl::dialogs::SetDialogHook(nullptr);
    DemoFormTest::TearDown();
  }
  TButton* Button(const char* name) { return dynamic_cast<TButton*>(form->FindComponent(name)); }
  std::vector<UINT> Beeps() {
    std::vector<UINT> types;
    for (const auto& s : win::SoundLog())
      if (s.messageBeep) types.push_back(s.type);
    return types;
  }
  TPennabyForm* form = nullptr;
  std::vector<std::string> dialogs;
};

TEST_F(PennabyForm, EnterConvertsTheAmountIntoNumbersAndWords) {
  ClickOn(form->AmountEdit);
  D().Type("1234567.89\n");
  EXPECT_EQ(form->AmountEdit->GetText(), "");
  EXPECT_EQ(form->NumbersEdit->GetText(), "$1,234,567.89");
  // The memo wraps its lines on screen: its text holds the one line added.
  EXPECT_EQ(form->WordsMemo->GetText(),
            "One Million, Two Hundred and Thirty-Four Thousand, Five Hundred and Sixty-Seven Dollars and "
            "Eighty-Nine Cents\r\n");
  // A second amount by the speed button; the Enter before was swallowed (no beep).
  D().Type("21");
  ClickOn(form->ConvertButton);
  EXPECT_EQ(form->NumbersEdit->GetText(), "$21.00");
  // Typing the new amount emptied the words of the old one.
  EXPECT_EQ(form->WordsMemo->GetText(), "Twenty-One Dollars\r\n");
  EXPECT_TRUE(Beeps().empty());
  EXPECT_TRUE(dialogs.empty());
  // Typing anything else empties both result boxes.
  ClickOn(form->AmountEdit);
  D().Type("5");
  EXPECT_EQ(form->NumbersEdit->GetText(), "");
  EXPECT_EQ(form->WordsMemo->GetText(), "");
}

TEST_F(PennabyForm, BadAndTooLargeAmountsAreRefusedWithTheErrorSound) {
  ClickOn(form->AmountEdit);
  D().Type("12x\n");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0], "Error: Invalid amount");
  EXPECT_EQ(Beeps(), (std::vector<UINT>{MB_ICONHAND}));
  EXPECT_EQ(form->AmountEdit->GetText(), "12x");  // kept for correcting
  EXPECT_EQ(form->WordsMemo->GetText(), "");

  Retype(form->AmountEdit, "1800000000\n");
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].rfind("Error: The amount is too large", 0), 0u) << dialogs[1];
  EXPECT_EQ(form->NumbersEdit->GetText(), "");
}

TEST_F(PennabyForm, SoundButtonsPlayTheirSoundAndShowTheirMessage) {
  struct Case {
    const char* button;
    const char* dialog;
    UINT beep;
  };
  const Case cases[] = {
      {"WarningButton", "Warning: Generates the exclamation sound", MB_ICONEXCLAMATION},
      {"ErrorButton", "Error: Generates the critical stop sound", MB_ICONHAND},
      {"InformationButton", "Information: Generates the default sound", MB_OK},
      {"ConfirmationButton", "Confirm: Generates the question sound", MB_ICONQUESTION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    dialogs.clear();
    win::SoundLog().clear();
    ASSERT_NE(Button(c.button), nullptr);
    ClickOn(Button(c.button));
    EXPECT_EQ(dialogs, (std::vector<std::string>{c.dialog}));
    EXPECT_EQ(Beeps(), (std::vector<UINT>{c.beep}));
  }
}

TEST_F(PennabyForm, FileExitClosesTheMainFormAndEndsTheProgram) {
  ASSERT_EQ(Application->GetMainForm(), form);
  EXPECT_FALSE(Application->GetTerminated());
  D().Key('F', win::ksAlt);
  D().Key('X');
  EXPECT_TRUE(Application->GetTerminated());
}

// Help > About... by its keys shows the program's box.
TEST_F(PennabyForm, HelpAboutByItsKeysShowsTheProgramsBox) {
  D().Key('H', win::ksAlt);
  D().Key('A');
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].find("Pennaby Demonstration Program"), std::string::npos) << dialogs[0];
}

TEST(PennabyProgram, ShowsItsFormHeadless) {
  testing_support::TempRoot root("pennaby");
  std::string shot = root.Path("pennaby.png"), out;
  ASSERT_EQ(RunProgramForScreenshot("Pennaby", root.Work(), shot, out), 0) << out;
  TDemoPicture pic;
  ASSERT_TRUE(pic.Load(shot, root.Work()));
  ASSERT_EQ(pic.Width, 1024);
  // A centred form of 480 x 290 client pixels under a 20-pixel menu bar: the memo and the
  // two edit boxes are white, the face is silver, the caption bar navy.
  int left = 512 - 244, right = 512 + 244, top = 384 - 190, bottom = 384 + 190;
  EXPECT_GT(pic.Count(0xFFFFFF, left, top, right, bottom), 440 * 90 + 2 * 190 * 15);
  EXPECT_GT(pic.Count(0xC0C0C0, left, top, right, bottom), 480 * 290 / 3);
  EXPECT_GT(pic.Count(0x000080, left, top, right, bottom), 400 * 15);
  EXPECT_EQ(pic.Pixel(100, 100), 0x008080u);
  // The whole client area shows under the menu bar: no scroll bar along the right edge.
  EXPECT_EQ(pic.Pixel(745, 300), 0xC0C0C0u);
  EXPECT_EQ(pic.Pixel(745, 480), 0xC0C0C0u);
}

}  // namespace
