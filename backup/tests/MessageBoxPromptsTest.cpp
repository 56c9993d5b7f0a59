// The prompts shown through the window layer's message box: caption, text, icon and buttons
// of each kind of prompt, and the answers mapped back, on the headless desktop with scripted
// answers.
#include <backup/MessageBoxPrompts.h>
#include <backup/Zorbeck.h>
#include <rtl/StringList.h>

#include <win/Messages.h>
#include <win/System.h>
#include <win/TestDriver.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using namespace backup;

class MessageBoxPromptsTest : public ::testing::Test {
protected:
  void SetUp() override {
    driver_ = std::make_unique<win::TestDriver>();
    UseMessageBoxPrompts();
    ClearRecordedPrompts();
  }
  void TearDown() override {
    SetPromptHandler({});
    driver_.reset();
  }
  std::unique_ptr<win::TestDriver> driver_;
};

PromptRequest Request(int kind, TLanguages language, const std::string& parameter, PromptStyle style,
                      unsigned buttons) {
  PromptRequest r;
  r.kind = kind;
  r.text = PromptText(language, kind, parameter);
  r.style = style;
  r.buttons = buttons;
  return r;
}

TEST_F(MessageBoxPromptsTest, EachPromptIsOneBoxWithItsCaptionIconAndButtons) {
  const struct {
    PromptRequest request;
    int scripted;
    const char* caption;
    UINT type;
    PromptButton answer;
  } cases[] = {
      // The disk prompts: OK and Cancel.
      {Request(1, English, "2", PromptStyle::Confirmation, pbOK | pbCancel), IDOK, "Confirmation",
       MB_OKCANCEL | MB_ICONQUESTION, pbOK},
      {Request(7, Deutsch, "", PromptStyle::Confirmation, pbOK | pbCancel), IDCANCEL, "Confirmation",
       MB_OKCANCEL | MB_ICONQUESTION, pbCancel},
      // Clearing a folder: Yes and No.
      {Request(2, Deutsch, "A:\\", PromptStyle::Confirmation, pbYes | pbNo), IDYES, "Confirmation",
       MB_YESNO | MB_ICONQUESTION, pbYes},
      // Overwriting: Yes, No and All; the box offers Yes and No.
      {Request(3, English, "C:\\X.TXT", PromptStyle::Confirmation, pbYes | pbNo | pbAll), IDNO, "Confirmation",
       MB_YESNO | MB_ICONQUESTION, pbNo},
      // A missing file: OK, Cancel and All; the box offers OK and Cancel.
      {Request(4, English, "C:\\Y.TXT", PromptStyle::Confirmation, pbOK | pbCancel | pbAll), IDOK,
       "Confirmation", MB_OKCANCEL | MB_ICONQUESTION, pbOK},
      // A locked file: a warning with OK.
      {Request(9, English, "C:\\Z.TXT", PromptStyle::Warning, pbOK), IDOK, "Warning", MB_OK | MB_ICONWARNING, pbOK},
      // An internal error.
      {PromptRequest{0, "Internal error, buffer overrun", PromptStyle::Error, pbOK}, IDOK, "Error",
       MB_OK | MB_ICONERROR, pbOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.text);
    win::MessageBoxLog().clear();
    win::PushMessageBoxAnswer(c.scripted);
    EXPECT_EQ(ShowPrompt(c.request), c.answer);
    ASSERT_EQ(win::MessageBoxLog().size(), 1u);
    const win::MessageBoxCall& box = win::MessageBoxLog()[0];
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.text, c.request.text);
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.type, c.type);
    EXPECT_EQ(box.result, c.scripted);
  }
  EXPECT_FALSE(win::HasMessageBoxAnswers());
  EXPECT_TRUE(RecordedPrompts().empty());  // the default handler was not asked
}

TEST_F(MessageBoxPromptsTest, AnswersTheBoxDoesNotOfferCountAsCancelOrNo) {
  const struct {
    unsigned buttons;
    int scripted;
    PromptButton answer;
  } cases[] = {
      {pbOK | pbCancel, 0, pbCancel},            // the box could not be shown
      {pbOK | pbCancel, IDABORT, pbCancel},      // an id the box does not have
      {pbYes | pbNo | pbAll, IDCANCEL, pbNo},    // no Cancel offered: No, nothing overwritten
      {pbYes | pbNo, IDOK, pbNo},
      {pbOK, IDCANCEL, pbOK},                    // a warning closed by its close box
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scripted);
    win::PushMessageBoxAnswer(c.scripted);
    EXPECT_EQ(ShowPrompt(PromptRequest{3, "The file C:\\X.TXT exists, overwrite", PromptStyle::Confirmation,
                                       c.buttons}),
              c.answer);
  }
}

TEST_F(MessageBoxPromptsTest, WithoutAScriptedAnswerTheDefaultButtonAnswersAndTheDefaultHandlerReturns) {
  // Headless, an unscripted box answers with its default (first) button.
  EXPECT_EQ(ShowPrompt(Request(3, English, "C:\\X.TXT", PromptStyle::Confirmation, pbYes | pbNo | pbAll)), pbYes);
  ASSERT_EQ(win::MessageBoxLog().size(), 1u);
  EXPECT_EQ(win::MessageBoxLog()[0].result, IDYES);

  // An empty handler brings back the default: no box, the answer that overwrites nothing.
  SetPromptHandler({});
  win::MessageBoxLog().clear();
  EXPECT_EQ(ShowPrompt(Request(3, English, "C:\\X.TXT", PromptStyle::Confirmation, pbYes | pbNo | pbAll)), pbNo);
  EXPECT_TRUE(win::MessageBoxLog().empty());
  EXPECT_EQ(RecordedPrompts().size(), 1u);
}

// A real restore over an existing file: the component's question is one message box, and the
// user's answer decides whether the file is replaced.
TEST_F(MessageBoxPromptsTest, RestoreAsksBeforeOverwritingThroughTheBox) {
  backup_test::TempDir dir;
  backup_test::WriteAll(dir / "src/a.txt", "archived a");
  TZorbeck z{nullptr};
  z.SetLanguage(English);
  z.SetUseLogFile(NO_LOG);
  z.GetFilesToBackup()->Add(dir / "src/a.txt");
  z.SetBackupOn(dir / "arch");
  ASSERT_EQ(z.RunBackup(), zrDone);
  EXPECT_TRUE(win::MessageBoxLog().empty());  // nothing to ask on the way

  backup_test::WriteAll(dir / "src/a.txt", "local a");
  const struct {
    int scripted;
    const char* expected;
  } cases[] = {{IDNO, "local a"}, {IDYES, "archived a"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scripted);
    win::MessageBoxLog().clear();
    win::PushMessageBoxAnswer(c.scripted);
    ASSERT_EQ(z.RunRestore(), zrDone);
    ASSERT_EQ(win::MessageBoxLog().size(), 1u);
    EXPECT_EQ(win::MessageBoxLog()[0].text, "The file " + dir / "src/a.txt" + " exists, overwrite");
    EXPECT_EQ(win::MessageBoxLog()[0].caption, "Confirmation");
    EXPECT_EQ(win::MessageBoxLog()[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(backup_test::ReadFile(dir / "src/a.txt"), c.expected);
  }
}

}  // namespace
