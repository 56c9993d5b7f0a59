// The object inspector of `idehost --desktop` by mouse and keys: a clicked value has its text
// selected, so typing replaces it; a value is kept when its row is left by a click or Tab and
// dropped by Escape; Font.Style's fsBold set by its True/False row draws the label bold; a
// memo's lines and a combo's items typed in the string-list dialog are in the saved form file
// and come back when it is opened; after a value is set the rows stay where they were.
#include <testing/TempRoot.h>

#include "IdeHostDisplay.h"
#include "XDisplay.h"

using namespace display_test;

namespace {

constexpr const char* kPrompt = kIdePrompt;
// The inspector's "+" of a row and of a sub-row; the row scrolled into view at the bottom of
// the list by Tab.
constexpr int kExpandX = 16, kSubExpandX = 26, kBottomRowY = 713;
// Where a dropped label's caption shows on the designed form.
constexpr int kLabelLeft = kFormX + 4, kLabelTop = kFormY + 4, kLabelRight = kFormX + 66, kLabelBottom = kFormY + 26;


// The value of a row in the output of the last `inspect` of a component ("" when missing);
// sub-rows are found by their indented line ("    fsBold").
std::string InspectedValue(const std::string& output, const std::string& component, const std::string& row) {
  std::size_t at = output.rfind("Name = " + component + " [");
  at = at == std::string::npos ? at : output.find("\n" + row + " = ", at);
  if (at == std::string::npos) return {};
  at += row.size() + 4;
  return output.substr(at, output.find(" [", at) - at);
}

TEST(IdeHostInspectorOnDisplay, EditsByClicksTabAndDialogsAndKeepsWhatWasTyped) {
  ASSERT_TRUE(XServer::Get().Error().empty()) << XServer::Get().Error();
  testing_support::TempRoot root("idehostinspector");
  Program program(std::string(TEST_BINARY_DIR) + "/idehost --desktop", root.Work(), ProgramInput::Terminal);
  // The screen once the program took the step, kept under the step's name to be looked at.
  auto Step = [](Program& shown, const std::string& name) {
    Image screen = shown.CaptureSteady(name);
    KeepPicture(screen, name);
    return screen;
  };
  ASSERT_TRUE(program.WaitForWindow()) << program.Failure();
  ASSERT_TRUE(program.WaitForOutput(kPrompt)) << program.Output();
  ASSERT_TRUE(program.Command("drop TMemo\ndrop TComboBox\ndrop TLabel\nset Memo1 Top 60\nset ComboBox1 Top 180\n"
                              "inspector Memo1\n",
                              kPrompt))
      << program.Output();
  Step(program, "40-memo");

  // Width (row 4) clicked: its text is selected, so 240 replaces it; the row is left by a
  // click on Height (row 5), whose 120 is left by Tab. Left (row 2) typed over and Escape:
  // it keeps its value.
  ASSERT_TRUE(program.XDoTool(At(kValueX, RowY(4)) + " click 1"));
  program.CaptureSteady("Width clicked");
  ASSERT_TRUE(program.XDoTool("type 240"));
  ASSERT_TRUE(program.XDoTool(At(kValueX, RowY(5)) + " click 1"));
  program.CaptureSteady("Height clicked");
  ASSERT_TRUE(program.XDoTool("type 120"));
  ASSERT_TRUE(program.XDoTool("key Tab"));
  program.CaptureSteady("Height left by Tab");
  ASSERT_TRUE(program.XDoTool(At(kValueX, RowY(2)) + " click 1"));
  program.CaptureSteady("Left clicked");
  ASSERT_TRUE(program.XDoTool("type 99"));
  ASSERT_TRUE(program.XDoTool("key Escape Tab"));
  Step(program, "41-sizes-typed");
  ASSERT_TRUE(program.Command("inspect Memo1\n", kPrompt)) << program.Output();
  std::string out = program.Output();
  EXPECT_EQ(InspectedValue(out, "Memo1", "Width"), "240") << "the value left by a click";
  EXPECT_EQ(InspectedValue(out, "Memo1", "Height"), "120") << "the value left by Tab";
  EXPECT_EQ(InspectedValue(out, "Memo1", "Left"), "8") << "Escape puts the shown value back";

  // The memo's Lines (row 24) and the combo's Items (row 23) typed in the string-list dialog
  // behind their ellipsis; Tab reaches OK and Enter presses it.
  struct List {
    const char* component;
    int row;
    std::vector<std::string> lines;
  };
  const List lists[] = {{"Memo1", 24, {"alpha", "beta"}}, {"ComboBox1", 23, {"one", "two", "three"}}};
  for (const List& list : lists) {
    SCOPED_TRACE(list.component);
    ASSERT_TRUE(program.Command(std::string("inspector ") + list.component + "\n", kPrompt)) << program.Output();
    Image rows = program.CaptureSteady(std::string("the rows of ") + list.component);
    ASSERT_TRUE(program.XDoTool(At(kEllipsisX, RowY(list.row)) + " click 1"));
    program.CaptureUntil("the string-list dialog", [&](const Image& i) {
      return !SameButCaret(i, rows, 300, 200, 730, 540, nullptr);
    });
    Step(program, std::string("42-dialog-") + list.component);
    ASSERT_TRUE(program.XDoTool("key ctrl+End shift+ctrl+Home"));
    for (std::size_t i = 0; i < list.lines.size(); ++i) {
      const std::string newLine = i > 0 ? "key Return " : "";
      ASSERT_TRUE(program.XDoTool(newLine + "type " + list.lines[i]));
    }
    Step(program, std::string("43-typed-") + list.component);
    ASSERT_TRUE(program.XDoTool("key Tab Return"));
    program.CaptureSteady(std::string("dialog closed for ") + list.component);
  }

  // A value with a list (ComboBox1's Color, row 18) clicked has its text selected too.
  ASSERT_TRUE(program.XDoTool(At(kValueX, RowY(18)) + " click 1"));
  program.CaptureSteady("Color clicked");
  ASSERT_TRUE(program.XDoTool("type clYellow"));
  ASSERT_TRUE(program.XDoTool("key Tab"));
  Step(program, "44-color-typed");
  ASSERT_TRUE(program.Command("inspect ComboBox1\n", kPrompt)) << program.Output();
  EXPECT_EQ(InspectedValue(program.Output(), "ComboBox1", "Color"), "clYellow") << program.Output();

  // Label1's Font expanded by its "+", Tab through its sub-rows to Style (scrolled into view at
  // the bottom), Style expanded, Tab to fsBold, True chosen from its list.
  ASSERT_TRUE(program.Command("inspector Label1\n", kPrompt)) << program.Output();
  const Image plain = Step(program, "45-label");
  ASSERT_TRUE(program.XDoTool(At(kExpandX, RowY(21)) + " click 1"));
  program.CaptureSteady("Font expanded");
  ASSERT_TRUE(program.XDoTool(At(kValueX, RowY(21)) + " click 1"));
  ASSERT_TRUE(program.XDoTool("key Tab Tab Tab Tab Tab Tab Tab"));
  program.CaptureSteady("Style reached");
  ASSERT_TRUE(program.XDoTool(At(kSubExpandX, kBottomRowY) + " click 1"));
  program.CaptureSteady("Style expanded");
  ASSERT_TRUE(program.XDoTool("key Tab"));
  Step(program, "46-fsbold-row");
  ASSERT_TRUE(program.XDoTool(At(kDropArrowX, kBottomRowY) + " click 1"));
  Step(program, "47-fsbold-list");
  ASSERT_TRUE(program.XDoTool("key Down Return"));
  const Image bold = Step(program, "48-bold");
  ASSERT_TRUE(program.Command("inspect Label1\n", kPrompt)) << program.Output();
  out = program.Output();
  EXPECT_EQ(InspectedValue(out, "Label1", "    fsBold"), "True") << out;
  EXPECT_EQ(InspectedValue(out, "Label1", "  Style"), "[fsBold]") << out;
  // The caption drawn bold: more of it is black.
  const int plainInk = CountColour(plain, 0x000000, kLabelLeft, kLabelTop, kLabelRight, kLabelBottom);
  const int boldInk = CountColour(bold, 0x000000, kLabelLeft, kLabelTop, kLabelRight, kLabelBottom);
  EXPECT_GT(boldInk, plainInk + 20) << "the label is not drawn bold";

  // The rows stayed where they were: Size, two rows above fsBold, is still there to click.
  ASSERT_TRUE(program.XDoTool(At(kValueX, kBottomRowY - 2 * kRowHeight) + " click 1"));
  program.CaptureSteady("Size clicked");
  ASSERT_TRUE(program.XDoTool("type 12"));
  ASSERT_TRUE(program.XDoTool("key Tab"));
  Step(program, "49-size");
  ASSERT_TRUE(program.Command("inspect Label1\n", kPrompt)) << program.Output();
  out = program.Output();
  EXPECT_EQ(InspectedValue(out, "Label1", "  Size"), "12") << out;
  EXPECT_EQ(InspectedValue(out, "Label1", "  Style"), "[fsBold]") << out;

  // Saved, opened and saved again: the same file, with the lines, the items and the style.
  const std::string saved = root.Work() + "/Edited.txt", again = root.Work() + "/Again.txt";
  ASSERT_TRUE(program.Command("saveform " + saved + "\nopenform " + saved + "\nsaveform " + again + "\n", kPrompt))
      << program.Output();
  ASSERT_TRUE(program.WaitForOutput("saved " + again)) << program.Output();
  const std::string text = testing_support::ReadFile(saved);
  EXPECT_EQ(testing_support::ReadFile(again), text);
  EXPECT_NE(text.find("Lines.Strings = (\r\n      'alpha'\r\n      'beta')"), std::string::npos) << text;
  EXPECT_NE(text.find("Items.Strings = (\r\n      'one'\r\n      'two'\r\n      'three')"), std::string::npos) << text;
  EXPECT_NE(text.find("Font.Style = [fsBold]"), std::string::npos) << text;
  EXPECT_NE(text.find("Width = 240"), std::string::npos) << text;

  // The form opened and saved again is unchanged: the IDE closes without a question.
  ASSERT_TRUE(program.XDoTool(At(300, 10) + " click 1 key alt+F4"));
  EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// A value list is filled when its row is entered or opened, not each time the form changes:
// a label's FocusControl list (row 20) shows each button dropped since it was last used, by its
// drop-down arrow (Down from no value picks the first) and by the Down key in the closed row;
// before each drop the row is left for Name.
TEST_F(IdeHostDisplayTest, AValueListOpenedShowsTheComponentsDroppedSinceItWasLastOpen) {
  testing_support::TempRoot root("idehostinspectorlist");
  Program program(std::string(TEST_BINARY_DIR) + "/idehost --desktop", root.Work(), ProgramInput::Terminal);
  ASSERT_TRUE(program.WaitForWindow()) << program.Failure();
  ASSERT_TRUE(program.WaitForOutput(kPrompt)) << program.Output();
  constexpr int kFocusControlRow = 20, kNameRow = 0;
  ASSERT_TRUE(program.Command("drop TLabel\ninspector Label1\n", kPrompt)) << program.Output();
  struct Round {
    bool byArrow;  // else by the Down key in the closed row
    const char* chosen;
  };
  const Round rounds[] = {{true, "Button1"}, {true, "Button2"}, {false, "Button3"}};
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.chosen);
    ASSERT_TRUE(program.XDoTool(At(kValueX, RowY(kNameRow)) + " click 1"));
    program.CaptureSteady(std::string("Name clicked before ") + round.chosen);
    ASSERT_TRUE(program.Command("drop TButton\ninspector Label1\n", kPrompt)) << program.Output();
    const int x = round.byArrow ? kDropArrowX : kValueX;
    ASSERT_TRUE(program.XDoTool(At(x, RowY(kFocusControlRow)) + " click 1"));
    Step(program, std::string("5-list-before-") + round.chosen);
    ASSERT_TRUE(program.XDoTool(round.byArrow ? "key Down Return" : "key Down"));
    Step(program, std::string("5-chosen-") + round.chosen);
    ASSERT_TRUE(program.Command("inspect Label1\n", kPrompt)) << program.Output();
    EXPECT_EQ(InspectedValue(program.Output(), "Label1", "FocusControl"), round.chosen) << program.Output();
  }
}

}  // namespace
