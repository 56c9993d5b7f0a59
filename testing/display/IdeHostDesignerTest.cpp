// The designer's everyday commands on a display, by mouse and keys as a RAD developer gives
// them: a drop taken back and made again, cut and pasted (the copy beside its original),
// undone from the Edit menu; three buttons aligned by their left sides through the right-click
// menu's Alignment dialog and the alignment undone; their tab order changed in the Edit Tab
// Order dialog; the selection moved by the arrow keys and sized by Shift+arrows; a table's
// icon dragged to a place that survives saving and opening the form.
#include <cstdlib>
#include <regex>

#include <testing/TempRoot.h>

#include "IdeHostDisplay.h"
#include "XDisplay.h"

using namespace display_test;

namespace {

constexpr const char* kPrompt = kIdePrompt;
// The palette's buttons and tabs.
constexpr int kPaletteY = 80, kButtonX = 110, kTableX = 52, kDataAccessTabX = 109, kTabY = 53;

// Black text pixels (a button's caption, an icon's frame) within a box of the designed form.
int DarkPixels(const Image& screen, int left, int top, int right, int bottom) {
  return CountColour(screen, 0x000000, kFormX + left, kFormY + top, kFormX + right, kFormY + bottom);
}

class IdeHostDesigner : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(XServer::Get().Error().empty()) << XServer::Get().Error();
    program_ = std::make_unique<Program>(std::string(TEST_BINARY_DIR) + "/idehost --desktop", root_.Work(),
                                         ProgramInput::Terminal);
    ASSERT_TRUE(program_->WaitForWindow()) << program_->Failure();
    ASSERT_TRUE(program_->WaitForOutput(kPrompt)) << program_->Output();
    program_->CaptureSteadyUntil("the IDE window drawn", [](const Image& i) { return ActiveCaptionPixels(i) > 1000; });
  }
  void TearDown() override {
    if (!program_ || program_->Ended()) return;
    program_->XDoTool(At(600, 10) + " click 1 key alt+F4");
    // A changed form asks to be saved first: No.
    for (Deadline deadline; !program_->Ended() && !deadline.Passed(); Deadline::NextLook())
      if (program_->WaitUntilIdle()) program_->XDoTool("key n");
    EXPECT_EQ(program_->WaitForExit(), 0) << program_->Output();
  }
  Program& P() { return *program_; }
  Image Step(const std::string& name) {
    Image screen = program_->CaptureSteady(name);
    KeepPicture(screen, name);
    return screen;
  }
  void Keys(const std::string& keys, const std::string& what) {
    ASSERT_TRUE(P().XDoTool("key " + keys));
    P().CaptureSteady(what);
  }
  // The form as its text form file now holds it (written by the terminal's saveform).
  std::string FormText() {
    const std::string file = root_.Work() + "/form" + std::to_string(++saves_) + ".txt";
    EXPECT_TRUE(P().Command("saveform " + file + "\n", kPrompt)) << P().Output();
    EXPECT_TRUE(P().WaitForOutput("saved " + file)) << P().Output();
    return testing_support::ReadFile(file);
  }
  // A value of a component in form text ("Left" of "Button1"); -1 when it has none.
  static int ValueIn(const std::string& text, const std::string& component, const std::string& property) {
    std::smatch m;
    const std::regex block("object " + component + ": \\w+\\r\\n((?:    .*\\r\\n)*?)  end");
    if (!std::regex_search(text, m, block)) return -1;
    std::smatch v;
    const std::string body = m[1];
    if (!std::regex_search(body, v, std::regex("    " + property + " = (-?\\d+)\\r\\n"))) return -1;
    return std::atoi(v[1].str().c_str());
  }
  // Drops a palette button's class (on the page shown) at a place of the form.
  void Drop(int paletteX, int x, int y) {
    ASSERT_TRUE(P().XDoTool(At(paletteX, kPaletteY) + " click 1"));
    P().CaptureSteady("palette button pressed");
    ASSERT_TRUE(P().XDoTool(At(kFormX + x, kFormY + y) + " click 1"));
    P().CaptureSteady("dropped");
  }
  void Click(int x, int y, const std::string& what, const std::string& modifiers = "") {
    const std::string down = modifiers.empty() ? "" : " keydown " + modifiers, up = modifiers.empty() ? "" : " keyup " + modifiers;
    ASSERT_TRUE(P().XDoTool(At(kFormX + x, kFormY + y) + down + " click 1" + up));
    P().CaptureSteady(what);
  }

  testing_support::TempRoot root_{"idehostdesigner"};
  std::unique_ptr<Program> program_;
  int saves_ = 0;
};

TEST_F(IdeHostDesigner, ADropIsUndoneRedoneCutPastedAndUndoneFromTheEditMenu) {
  Drop(kButtonX, 20, 20);
  Image dropped = Step("40-dropped");
  EXPECT_GT(DarkPixels(dropped, 20, 20, 95, 45), 20) << "no button drawn";
  EXPECT_EQ(ValueIn(FormText(), "Button1", "Left"), 20);

  // Ctrl+Z takes the drop back, Ctrl+Shift+Z makes it again.
  Keys("ctrl+z", "undone");
  Image undone = Step("41-undone");
  EXPECT_LT(DarkPixels(undone, 20, 20, 95, 45), 5) << "the button is still drawn";
  EXPECT_EQ(FormText().find("Button1"), std::string::npos);
  Keys("ctrl+shift+z", "redone");
  EXPECT_GT(DarkPixels(Step("42-redone"), 20, 20, 95, 45), 20);
  EXPECT_EQ(ValueIn(FormText(), "Button1", "Left"), 20);

  // Cut, then pasted twice: back at its place, then a copy beside it with the next name.
  Click(40, 30, "button selected");
  Keys("ctrl+x", "cut");
  EXPECT_EQ(FormText().find("Button1"), std::string::npos);
  Keys("ctrl+v", "pasted");
  Keys("ctrl+v", "pasted again");
  Step("43-pasted-twice");
  std::string text = FormText();
  EXPECT_EQ(ValueIn(text, "Button1", "Left"), 20) << text;
  EXPECT_EQ(ValueIn(text, "Button2", "Left"), 28) << text;
  EXPECT_EQ(ValueIn(text, "Button2", "Top"), 28) << text;

  // Edit > Undo (its first item) by the mouse takes the second paste back.
  ASSERT_TRUE(P().XDoTool(At(kEditMenuX, kMenuY) + " click 1"));
  Step("44-edit-menu");
  ASSERT_TRUE(P().XDoTool(At(kEditMenuX + 25, kMenuY + 21) + " click 1"));
  Step("45-undone-from-the-menu");
  text = FormText();
  EXPECT_EQ(text.find("Button2"), std::string::npos) << text;
  EXPECT_EQ(ValueIn(text, "Button1", "Left"), 20) << text;
}

TEST_F(IdeHostDesigner, AlignsLeftSidesChangesTheTabOrderAndMovesAndSizesByArrowKeys) {
  Drop(kButtonX, 20, 20);
  Drop(kButtonX, 90, 70);
  Drop(kButtonX, 50, 130);
  // Button1 first (the one the others align to), then the others with Shift.
  Click(30, 25, "Button1 selected");
  Click(100, 75, "Button2 added", "shift");
  Click(60, 135, "Button3 added", "shift");
  ASSERT_TRUE(P().XDoTool(At(kFormX + 30, kFormY + 25) + " click 3"));
  Step("50-right-click-menu");
  // The first item (TButton's editor has no verbs): Align...; Left sides by its accelerator.
  ASSERT_TRUE(P().XDoTool(At(kFormX + 60, kFormY + 35) + " click 1"));
  Step("51-alignment-dialog");
  Keys("alt+l", "left sides chosen");
  Keys("Return", "aligned");
  Image aligned = Step("52-aligned");
  std::string text = FormText();
  for (const char* button : {"Button1", "Button2", "Button3"}) EXPECT_EQ(ValueIn(text, button, "Left"), 20) << button << "\n" << text;
  // Drawn there: the second button's caption now left of where it was dropped.
  EXPECT_GT(DarkPixels(aligned, 20, 70, 95, 95), 20);
  EXPECT_LT(DarkPixels(aligned, 96, 70, 160, 95), 5);
  Keys("ctrl+z", "alignment undone");
  text = FormText();
  EXPECT_EQ(ValueIn(text, "Button2", "Left"), 90) << text;
  EXPECT_EQ(ValueIn(text, "Button3", "Left"), 50) << text;

  // The form's Tab Order: Button1 moved down one place.
  Click(250, 200, "form selected");
  ASSERT_TRUE(P().XDoTool(At(kFormX + 250, kFormY + 200) + " click 3"));
  Step("53-form-menu");
  ASSERT_TRUE(P().XDoTool(At(kFormX + 280, kFormY + 250) + " click 1"));  // its third item
  Step("54-tab-order-dialog");
  Keys("alt+d", "Button1 moved down");
  Step("55-tab-order-moved");
  Keys("Return", "tab order taken");
  text = FormText();
  EXPECT_EQ(ValueIn(text, "Button2", "TabOrder"), 0) << text;
  EXPECT_EQ(ValueIn(text, "Button1", "TabOrder"), 1) << text;
  EXPECT_EQ(ValueIn(text, "Button3", "TabOrder"), 2) << text;

  // Button3: two pixels right, one down, a pixel wider; the last undone.
  Click(60, 135, "Button3 selected");
  Keys("Right Right Down", "moved by arrows");
  Keys("shift+Right", "sized by Shift+arrow");
  Step("56-arrows");
  text = FormText();
  EXPECT_EQ(ValueIn(text, "Button3", "Left"), 52) << text;
  EXPECT_EQ(ValueIn(text, "Button3", "Top"), 131) << text;
  EXPECT_EQ(ValueIn(text, "Button3", "Width"), 76) << text;
  Keys("ctrl+z", "sizing undone");
  text = FormText();
  EXPECT_EQ(ValueIn(text, "Button3", "Width"), 75) << text;
  EXPECT_EQ(ValueIn(text, "Button3", "Top"), 131) << text;
}

TEST_F(IdeHostDesigner, ATableKeepsThePlaceItWasDraggedToThroughSaveAndOpen) {
  ASSERT_TRUE(P().XDoTool(At(kDataAccessTabX, kTabY) + " click 1"));
  P().CaptureSteady("Data Access page");
  Drop(kTableX, 150, 100);
  // Its icon dragged by 30, 20.
  ASSERT_TRUE(P().XDoTool(At(kFormX + 160, kFormY + 110) + " mousedown 1 " + At(kFormX + 175, kFormY + 120) + " " +
                          At(kFormX + 190, kFormY + 130) + " mouseup 1"));
  Image dragged = Step("60-icon-dragged");
  EXPECT_GT(DarkPixels(dragged, 180, 120, 208, 148), 10) << "no icon at its new place";
  const std::string saved = FormText();
  EXPECT_EQ(ValueIn(saved, "Table1", "Left"), 180) << saved;
  EXPECT_EQ(ValueIn(saved, "Table1", "Top"), 120) << saved;

  // A new form, then the saved one opened through File > Open...
  const std::string file = root_.Work() + "/form" + std::to_string(saves_) + ".txt";
  ASSERT_TRUE(P().XDoTool(At(kFileMenuX, kMenuY) + " click 1"));
  P().CaptureSteady("file menu");
  ASSERT_TRUE(P().XDoTool(At(kFileMenuX + 37, kMenuY + 41) + " click 1"));
  Step("61-open-dialog");
  ASSERT_TRUE(P().XDoTool("key alt+n"));
  ASSERT_TRUE(P().XDoTool("type --delay 5 '" + file + "'"));
  ASSERT_TRUE(P().XDoTool("key Return"));
  Image opened = Step("62-opened");
  EXPECT_GT(DarkPixels(opened, 180, 120, 208, 148), 10) << "the icon is not at its place";
  EXPECT_LT(DarkPixels(opened, 8, 8, 36, 36), 5) << "the icon came back at the top left";
  EXPECT_EQ(FormText(), saved);
}

}  // namespace
