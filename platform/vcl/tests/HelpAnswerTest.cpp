// What the help system answers each kind of request: the topic it shows, or the message that
// says there is no help, for a help file written here and for one that is missing.
#include "StdTestSupport.h"

#include <testing/TempRoot.h>
#include <vcl/Forms.h>
#include <vcl/HelpFile.h>
#include <win/System.h>

namespace {

class HelpAnswerTest : public StdTest {};

TEST_F(HelpAnswerTest, TopicsOrAMessageThatSaysThereIsNone) {
  const std::string file = Root() + "/app.hlp";
  testing_support::WriteFile(file, "; comment\n[10] Contents\nThe first topic.\n[20] Printing\nHow to print.\n");
  const std::string key = "print";
  struct Case {
    std::string file;
    UINT command;
    std::uintptr_t data;
    bool found;
    const char* title;    // the topic shown
    const char* message;  // a part of the message otherwise
  };
  const Case cases[] = {
      {file, HELP_CONTENTS, 0, true, "Contents", ""},
      {file, HELP_FINDER, 0, true, "Contents", ""},
      {file, HELP_CONTEXT, 20, true, "Printing", ""},
      {file, HELP_CONTEXTPOPUP, 10, true, "Contents", ""},
      {file, HELP_CONTEXT, 99, false, "", "has no topic 99"},
      {file, HELP_PARTIALKEY, std::uintptr_t(key.c_str()), true, "Printing", ""},
      {file, HELP_PARTIALKEY, std::uintptr_t(""), true, "Contents", ""},
      {file, HELP_HELPONHELP, 0, true, "How to Use Help", ""},
      {Root() + "/missing.hlp", HELP_CONTENTS, 0, false, "", "cannot be found"},
      {Root() + "/missing.hlp", HELP_CONTEXT, 1, false, "", "missing.hlp"},
      {"", HELP_CONTENTS, 0, false, "", "No help is available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.command) + " " + std::to_string(c.data));
    const THelpAnswer answer = AnswerHelp(c.file, c.command, c.data);
    EXPECT_EQ(answer.Found, c.found);
    if (c.found) EXPECT_EQ(answer.Topic.Title, c.title);
    else EXPECT_NE(answer.Message.find(c.message), std::string::npos) << answer.Message;
  }
}

// A program's help command with no help file behind it says so in a message box; one with its
// file shows no message.
TEST_F(HelpAnswerTest, AMissingHelpFileIsToldInAMessageBox) {
  win::MessageBoxLog().clear();
  Application->SetHelpFile(Root() + "/none.hlp");
  EXPECT_TRUE(Application->HelpCommand(HELP_CONTENTS, 0));
  ASSERT_EQ(win::MessageBoxLog().size(), 1u);
  EXPECT_EQ(win::MessageBoxLog()[0].caption, "Help");
  EXPECT_NE(win::MessageBoxLog()[0].text.find("none.hlp"), std::string::npos);
  testing_support::WriteFile(Root() + "/none.hlp", "[1] Here now\nText.\n");
  win::MessageBoxLog().clear();
  EXPECT_TRUE(Application->HelpCommand(HELP_CONTENTS, 0));
  EXPECT_TRUE(Application->HelpContext(1));
  EXPECT_TRUE(win::MessageBoxLog().empty());
  // Closing the help is no request for a topic: nothing is said.
  EXPECT_TRUE(Application->HelpCommand(HELP_QUIT, 0));
  EXPECT_TRUE(win::MessageBoxLog().empty());
  Application->SetHelpFile("");
}

}  // namespace
