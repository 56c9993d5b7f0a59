// The message box dialog: drawn on the desktop, modal, answered by keys and clicks that the
// test scripts once the box shows.
#include <win/CtlMessageBox.h>
#include <testing/TestOutput.h>

#include "CtlTestSupport.h"

namespace ctltest {
namespace {

// Runs the message box dialog and answers it from inside. RunMessageBoxDialog returns once the box
// has its answer, so a test first installs a hook, which is called with the box's handle while the
// box is up and there presses keys, clicks or looks at pixels. What the hook sees goes into locals
// captured by reference and is checked after the call returns. A hook stays installed until it is
// replaced, so TearDown clears it: by then the locals it refers to are gone.
class MessageBoxDialogTest : public ControlTest {
protected:
  void TearDown() override {
    win::SetMessageBoxDialogHook({});
    ControlTest::TearDown();
  }
  // Follows the sibling chain from the first child, so the texts come in z-order, with the
  // ampersands of their mnemonics kept.
  static std::vector<std::string> ButtonTexts(HWND box) {
    std::vector<std::string> out;
    for (HWND w = GetWindow(box, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
      if (GetClassName(w) == "BUTTON")
        out.push_back(GetWindowText(w));
    return out;
  }
};

TEST_F(MessageBoxDialogTest, KeysAnswerTheBox) {
  struct Case {
    UINT type;
    std::vector<int> keys;  // virtual keys pressed once the box shows
    int expected;
  };
  // The default button is where the keys start: with MB_DEFBUTTON3 the focus is on Ignore, Left
  // moves it to Retry and Enter answers IDRETRY. Two Tabs from Yes pass No and reach Cancel. A box
  // with OK alone answers IDOK to Escape as well.
  const Case cases[] = {
      {MB_OK, {VK_RETURN}, IDOK},
      {MB_OK, {VK_ESCAPE}, IDOK},
      {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {MB_YESNOCANCEL, {VK_TAB, VK_TAB, VK_RETURN}, IDCANCEL},
      {MB_YESNO, {VK_ESCAPE, 'N'}, IDNO},  // Escape does nothing without a Cancel button
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {VK_LEFT, VK_RETURN}, IDRETRY},
      {MB_RETRYCANCEL, {'R'}, IDRETRY},
  };
  for (const Case& c : cases) {
    HWND seen = nullptr;
    bool ownerDisabled = false;
    win::SetMessageBoxDialogHook([&](HWND box) {
      seen = box;
      ownerDisabled = !IsWindowEnabled(parent);
      // A key may already have closed the box; the check keeps the remaining keys from going to
      // another window.
      for (int key : c.keys)
        if (IsWindow(box))
          driver.Key(key);
    });
    int answer = win::RunMessageBoxDialog(parent, "Proceed?", "Question", c.type);
    EXPECT_EQ(answer, c.expected) << "type " << c.type;
    EXPECT_NE(seen, nullptr);
    EXPECT_TRUE(ownerDisabled);
    // The handle is kept from the hook to show that the box is destroyed, and its owner enabled
    // again, by the time the answer is returned.
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_TRUE(IsWindowEnabled(parent));
  }
}

TEST_F(MessageBoxDialogTest, LooksLikeAMessageBox) {
  HWND shown = nullptr;
  win::SetMessageBoxDialogHook([&](HWND box) {
    shown = box;
    EXPECT_EQ(GetWindowText(box), "Stop");
    EXPECT_EQ(ButtonTexts(box), (std::vector<std::string>{"&Abort", "&Retry", "&Ignore"}));
    EXPECT_EQ(GetActiveWindow(), box);
    std::string file = testing_support::TestOutputPath("ctl_messagebox.png");
    EXPECT_TRUE(driver.SaveWindowPng(box, file));
    // The stop icon: red in its middle row, left of the cross.
    POINT p{12 + 6, 12 + 16};
    // The icon's square starts at (12, 12) and is 32 pixels wide, so the point is (18, 28): six
    // pixels in, on the middle row.
    EXPECT_EQ(driver.ClientPixel(box, p.x, p.y), RGB(255, 0, 0));
    // The text shows in the button text colour, right of the icon.
    bool sawText = false;
    // Starts at x = 58, which is 14 pixels past the icon. One pixel in the text colour is enough,
    // so the test does not depend on the shapes of the letters.
    for (int x = 12 + 32 + 14; x < 12 + 32 + 60; ++x)
      for (int y = 12; y < 44; ++y)
        if (driver.ClientPixel(box, x, y) == GetSysColor(COLOR_BTNTEXT))
          sawText = true;
    EXPECT_TRUE(sawText);
    // A click on "&Ignore".
    HWND ignore = GetDlgItem(box, IDIGNORE);
    // A failed ASSERT here leaves the hook and not the test, so the checks after the call still
    // run.
    ASSERT_NE(ignore, nullptr);
    driver.Click(ignore, 20, 10);
  });
  // Emptied first, so that the front entry read below is the sound of this box.
  win::SoundLog().clear();
  int answer = win::RunMessageBoxDialog(parent, "The operation failed.", "Stop", MB_ABORTRETRYIGNORE | MB_ICONSTOP);
  EXPECT_EQ(answer, IDIGNORE);
  ASSERT_NE(shown, nullptr);
  ASSERT_FALSE(win::SoundLog().empty());
  EXPECT_EQ(win::SoundLog().front().type, UINT(MB_ICONSTOP));
}

TEST_F(MessageBoxDialogTest, HelpAsksTheOwnerAndStaysOpen) {
  driver.Log(parent);
  win::SetMessageBoxDialogHook([&](HWND box) {
    HWND help = GetDlgItem(box, IDHELP);
    ASSERT_NE(help, nullptr);
    driver.Click(help, 10, 10);
    EXPECT_TRUE(IsWindow(box));
    EXPECT_EQ(driver.MessageNames(parent, {"WM_HELP"}).size(), 1u);
    // The box is still open after Help, so it needs a real answer; Escape gives IDCANCEL because
    // the box has a Cancel button.
    driver.Key(VK_ESCAPE);
  });
  EXPECT_EQ(win::RunMessageBoxDialog(parent, "Sure?", "Help", MB_OKCANCEL | MB_HELP), IDCANCEL);
}

TEST_F(MessageBoxDialogTest, IconsAreDrawnForEachKind) {
  struct Case {
    UINT icon;
    COLORREF colour;  // a colour only that icon shows
    const char* file;
  };
  const Case cases[] = {
      {MB_ICONQUESTION, RGB(0, 0, 255), "ctl_messagebox_question.png"},
      {MB_ICONEXCLAMATION, RGB(255, 255, 0), "ctl_messagebox_exclamation.png"},
      {MB_ICONINFORMATION, RGB(0, 0, 255), "ctl_messagebox_information.png"},
  };
  for (const Case& c : cases) {
    int found = 0;
    win::SetMessageBoxDialogHook([&](HWND box) {
      driver.SaveWindowPng(box, testing_support::TestOutputPath(c.file));
      // Covers just the icon's 32 by 32 square, so the text beside it cannot add to the count.
      for (int x = 12; x < 44; ++x)
        for (int y = 12; y < 44; ++y)
          found += driver.ClientPixel(box, x, y) == c.colour ? 1 : 0;
      driver.Key(VK_RETURN);
    });
    EXPECT_EQ(win::RunMessageBoxDialog(parent, "A line of text\nand a second one.", "Icons", MB_OKCANCEL | c.icon), IDOK);
    EXPECT_GT(found, 8) << c.file;
  }
}

TEST_F(MessageBoxDialogTest, IsMessageBoxsImplementationAndScriptedAnswersSkipIt) {
  // The dialog is what MessageBox runs on a real desktop.
  win::MessageBoxImplementation installed = win::SetMessageBoxImplementation(nullptr);
  // Setting an implementation returns the one before it, so the test reads the current one by
  // swapping in null and then puts it back before MessageBox is called.
  EXPECT_EQ(installed, &win::RunMessageBoxDialog);
  win::SetMessageBoxImplementation(installed);
  bool shown = false;
  win::SetMessageBoxDialogHook([&](HWND) { shown = true; });
  // The scripted answer is used up by the next MessageBox call, which then returns it without
  // showing the dialog, so the hook does not run.
  driver.AnswerMessageBox(IDNO);
  EXPECT_EQ(MessageBox(parent, "Save?", "Editor", MB_YESNO), IDNO);
  EXPECT_FALSE(shown);
  // Unanswered on the headless desktop: the default button, without blocking.
  win::SetMessageBoxDialogHook([&](HWND) { shown = true; });
  // This hook notes the box but does not answer it. The second button of a Yes/No box is No, hence
  // IDNO.
  EXPECT_EQ(win::RunMessageBoxDialog(parent, "Save?", "Editor", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace ctltest
