// The IDE host as a user starts it on a display (./run: `idehost --desktop` with the terminal
// as standard input): the window shows at once and stays live while commands are typed on the
// terminal, the taskbar button minimises and restores it, Alt+F4 ends the program.
#include <cstdlib>
#include <regex>

#include <classes/Streaming.h>
#include <rtl/Streams.h>
#include <testing/TempRoot.h>
#include <win/System.h>

#include "IdeHostDisplay.h"
#include "XDisplay.h"

using namespace display_test;

namespace {

constexpr int kTaskbarButtonX = 80, kTaskbarButtonY = 755;
constexpr const char* kPrompt = kIdePrompt;

class IdeHostOnDisplay : public IdeHostDisplayTest {
protected:
  testing_support::TempRoot root_{"idehostdisplay"};
};

// The value of a property in the output of the last `inspect` of a component.
int InspectedInt(const std::string& output, const std::string& component, const std::string& property) {
  std::size_t at = output.rfind("Name = " + component + " [");
  at = at == std::string::npos ? std::string::npos : output.find("\n" + property + " = ", at);
  return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + property.size() + 4);
}

// The binary form file as text.
std::string FormText(const std::string& file) {
  TStringStream in(testing_support::ReadFile(file)), out;
  ObjectResourceToText(&in, &out);
  return out.GetDataString();
}

TEST_F(IdeHostOnDisplay, StartsLiveTakesTypedCommandsMinimisesAndClosesWithAltF4) {
  Program program(TEST_BINARY_DIR "/idehost --desktop", root_.Work(), ProgramInput::Terminal);
  ASSERT_TRUE(program.WaitForWindow()) << program.Failure();
  // Drawn while standard input stays open (a terminal nobody typed on yet).
  Image shown =
      program.CaptureSteadyUntil("the IDE window drawn", [](const Image& i) { return ActiveCaptionPixels(i) > 1000; });
  ASSERT_GT(ActiveCaptionPixels(shown), 1000) << "the IDE window is not drawn\n" << program.Output();
  // A terminal gets a prompt; a typed command runs while the window keeps its loop.
  ASSERT_TRUE(program.WaitForOutput("idehost> ")) << program.Output();
  ASSERT_TRUE(program.Command("package IdeTestPkg\npalette\n", kPrompt)) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("loaded IdeTestPkg")) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("  TTestGauge bitmap 24x24 (IdeTestPkg)\n")) << program.Output();
  Image withPalette = program.CaptureUntil("the palette's page", [&](const Image& i) {
    std::string why;
    return !SameButCaret(i, shown, 0, 40, 640, 120, &why);
  });
  std::string why;
  EXPECT_FALSE(SameButCaret(withPalette, shown, 0, 40, 640, 120, &why)) << "the palette did not change on the window";

  // The taskbar button minimises the active window and restores it.
  ASSERT_TRUE(program.XDoTool("mousemove " + std::to_string(kTaskbarButtonX) + " " + std::to_string(kTaskbarButtonY) +
                              " click 1"));
  Image minimised = program.CaptureUntil("the window minimised", [](const Image& i) { return ActiveCaptionPixels(i) == 0; });
  EXPECT_EQ(ActiveCaptionPixels(minimised), 0) << "the window is still shown";
  // The second click a little aside on the button, so that it never makes a double click.
  ASSERT_TRUE(program.XDoTool("mousemove_relative 20 0 click 1"));
  Image restored = program.CaptureUntil("the window restored", [](const Image& i) { return ActiveCaptionPixels(i) > 1000; });
  EXPECT_GT(ActiveCaptionPixels(restored), 1000) << "the taskbar button did not restore the window";

  // The end of the input leaves the window open and working.
  ASSERT_TRUE(program.Type("\x04"));
  program.CaptureSteady("input ended");
  ASSERT_TRUE(program.XDoTool("mousemove 300 10 click 1"));
  EXPECT_GT(ActiveCaptionPixels(program.CaptureUntil("the window active after the input ended",
                                                     [](const Image& i) { return ActiveCaptionPixels(i) > 1000; })),
            1000);

  // Alt+F4 closes it; the program ends with status 0.
  ASSERT_TRUE(program.XDoTool("key alt+F4"));
  EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}


// A user builds a form by mouse and keys: installs Brenwickset (and the speech package)
// through the Install Package dialog, drops a TDBBrenwick, a TTable and a TTTS, sets the
// table's DatabaseName from its value list and TableName by typing, opens the speech
// component's AudioDeviceID dialog by its ellipsis, runs the Brenwick's About verb from its right-click menu, moves and
// resizes it by its handles, and saves the form through Save As. The saved form is what the
// command script makes of the same steps.
TEST_F(IdeHostOnDisplay, BuildsAFormByMouseAndKeysAsTheScriptDoes) {
  const std::string bin = TEST_BINARY_DIR, data = root_.Work() + "/data";
  testing_support::RunCommand("mkdir -p " + data + " && sqlite3 " + data + "/database.sqlite 'create table Customers"
                              "(ID integer primary key, Name varchar(30)); create table Orders(ID integer primary key)'");
  testing_support::RunCommand("mkdir -p $COLLECTION_SETTINGS_ROOT/engine");
  testing_support::WriteFile(std::string(std::getenv("COLLECTION_SETTINGS_ROOT")) + "/engine/aliases.ini",
                             "[DEMO]\nTYPE=STANDARD\nPATH=" + data + "\n");
  Program program(bin + "/idehost --desktop", root_.Work(), ProgramInput::Terminal);
  ASSERT_TRUE(program.WaitForWindow()) << program.Failure();
  ASSERT_TRUE(program.WaitForOutput("idehost> ")) << program.Output();
  Image start = program.CaptureSteadyUntil("the IDE window drawn", [](const Image& i) { return ActiveCaptionPixels(i) > 1000; });
  Step(program, "01-start");

  // Component > Install Package..., the file name typed after Alt+N.
  for (const char* library : {"libBrenwickset.so", "libSonabel.so"}) {
    ASSERT_TRUE(program.XDoTool(At(kComponentMenuX, kMenuY) + " click 1"));
    program.CaptureSteady(std::string("component menu for ") + library);
    ASSERT_TRUE(program.XDoTool(At(kComponentMenuX + 25, 52) + " click 1"));
    Step(program, std::string("02-install-") + library);
    ASSERT_TRUE(program.XDoTool("key alt+n"));
    ASSERT_TRUE(program.XDoTool("type --delay 5 '" + bin + "/" + library + "'"));
    ASSERT_TRUE(program.XDoTool("key Return"));
    // The confirmation of what was installed, closed with Enter.
    program.CaptureSteady(std::string("installed ") + library);
    ASSERT_TRUE(program.XDoTool("key Return"));
    program.CaptureSteady(std::string("confirmed ") + library);
  }
  ASSERT_TRUE(program.Command("packages\n", kPrompt)) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("\nBrenwickset \"")) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("\nSonabel \"")) << program.Output();

  // The palette pages: Standard, Data Access, Data Controls, Plennard, Samples.
  ASSERT_TRUE(program.XDoTool(At(270, 53) + " click 1"));  // Plennard
  program.CaptureSteady("Plennard page");
  ASSERT_TRUE(program.XDoTool(At(52, 80) + " click 1"));   // TDBBrenwick
  program.CaptureSteady("TDBBrenwick pressed");
  ASSERT_TRUE(program.XDoTool(At(kFormX + 46, kFormY + 34) + " click 1"));
  program.CaptureSteady("TDBBrenwick dropped");
  ASSERT_TRUE(program.XDoTool(At(109, 53) + " click 1"));  // Data Access
  program.CaptureSteady("Data Access page");
  ASSERT_TRUE(program.XDoTool(At(52, 80) + " click 1"));   // TTable
  program.CaptureSteady("TTable pressed");
  ASSERT_TRUE(program.XDoTool(At(kFormX + 200, kFormY + 180) + " click 1"));
  Step(program, "03-dropped");
  ASSERT_TRUE(program.Command("inspect DBBrenwick1\n", kPrompt)) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("DBBrenwick1 [TComponentNameProperty]")) << program.Output();
  EXPECT_EQ(InspectedInt(program.Output(), "DBBrenwick1", "Left"), 46);
  EXPECT_EQ(InspectedInt(program.Output(), "DBBrenwick1", "Top"), 34);

  // Table1 is selected: DatabaseName (row 6) from its list, TableName (row 14) typed.
  ASSERT_TRUE(program.XDoTool(At(kDropArrowX, RowY(6)) + " click 1"));
  Step(program, "04-databasename-list");
  ASSERT_TRUE(program.XDoTool("key Down Return"));
  program.CaptureSteady("DatabaseName chosen");
  ASSERT_TRUE(program.XDoTool(At(kValueX, RowY(14)) + " click 1"));
  program.CaptureSteady("TableName row");
  ASSERT_TRUE(program.XDoTool("type Customers"));
  ASSERT_TRUE(program.XDoTool("key Return"));
  Step(program, "05-tablename");
  ASSERT_TRUE(program.Command("inspect Table1\n", kPrompt)) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("TableName = Customers [TTableNameProperty] [valuelist,multiselect,sortlist] "
                                    "{Customers|Orders}"))
      << program.Output();
  EXPECT_NE(program.Output().find("DatabaseName = DEMO [TDatabaseNameProperty]"), std::string::npos)
      << program.Output();

  // A TTTS; its AudioDeviceID (row 2) dialog opens by the ellipsis and Escape closes it.
  ASSERT_TRUE(program.XDoTool(At(330, 53) + " click 1"));  // Samples
  program.CaptureSteady("Samples page");
  ASSERT_TRUE(program.XDoTool(At(23, 80) + " click 1"));   // TTTS
  program.CaptureSteady("TTTS pressed");
  ASSERT_TRUE(program.XDoTool(At(kFormX + 250, kFormY + 180) + " click 1"));
  Image before = program.CaptureSteady("TTTS dropped");
  ASSERT_TRUE(program.XDoTool(At(kEllipsisX, RowY(2)) + " click 1"));
  Image dialog = program.CaptureUntil("the AudioDeviceID dialog", [&](const Image& i) {
    std::string why;
    return !SameButCaret(i, before, 250, 114, 1024, 740, &why);
  });
  Step(program, "06-audio-device-dialog");
  std::string why;
  EXPECT_FALSE(SameButCaret(dialog, before, 250, 114, 1024, 740, &why)) << "no editor showed";
  ASSERT_TRUE(program.XDoTool("key Escape"));
  program.CaptureSteady("audio device dialog closed");

  // The Brenwick's verb from its right-click menu: its About box, closed with Enter.
  ASSERT_TRUE(program.XDoTool(At(kFormX + 50, kFormY + 38) + " click 3"));
  Step(program, "07-verbs");
  ASSERT_TRUE(program.XDoTool(At(kFormX + 75, kFormY + 48) + " click 1"));
  Step(program, "08-about");
  ASSERT_TRUE(program.XDoTool("key Return"));
  program.CaptureSteady("about box closed");

  // Moved by 40, 30 and resized by its right-bottom handle by 30, 10.
  ASSERT_TRUE(program.XDoTool(At(kFormX + 60, kFormY + 40) + " mousedown 1 " + At(kFormX + 80, kFormY + 55) + " " +
                              At(kFormX + 100, kFormY + 70) + " mouseup 1"));
  program.CaptureSteady("moved");
  const int right = kFormX + 86 + 121, bottom = kFormY + 64 + 21;
  ASSERT_TRUE(program.XDoTool(At(right, bottom) + " mousedown 1 " + At(right + 15, bottom + 5) + " " +
                              At(right + 30, bottom + 10) + " mouseup 1"));
  Step(program, "09-moved-resized");
  ASSERT_TRUE(program.Command("inspect DBBrenwick1\n", kPrompt)) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("Width = 151")) << program.Output();
  const std::string out = program.Output();
  EXPECT_EQ(InspectedInt(out, "DBBrenwick1", "Left"), 86);
  EXPECT_EQ(InspectedInt(out, "DBBrenwick1", "Top"), 64);
  EXPECT_EQ(InspectedInt(out, "DBBrenwick1", "Width"), 151);
  const int height = InspectedInt(out, "DBBrenwick1", "Height");
  EXPECT_GT(height, 21) << "the handle made it taller";

  // File > Save As..., the name typed after Alt+N.
  const std::string saved = root_.Work() + "/Shown.dfm";
  ASSERT_TRUE(program.XDoTool(At(kFileMenuX, kMenuY) + " click 1"));
  program.CaptureSteady("file menu");
  ASSERT_TRUE(program.XDoTool(At(60, 112) + " click 1"));
  Step(program, "10-save-as");
  ASSERT_TRUE(program.XDoTool("key alt+n End shift+Home"));
  ASSERT_TRUE(program.XDoTool("type --delay 5 '" + saved + "'"));
  ASSERT_TRUE(program.XDoTool("key Return"));
  Step(program, "11-saved");
  const std::string shown = FormText(saved);
  ASSERT_NE(shown.find("object Form1: TForm"), std::string::npos) << shown;

  // The same steps as commands.
  const std::string script = root_.Work() + "/steps.txt", scripted = root_.Work() + "/Scripted.txt";
  testing_support::WriteFile(script, "package StdComponents\npackage Brenwickset\npackage Sonabel\nform\n"
                                     "drop TDBBrenwick\nset DBBrenwick1 Left 86\nset DBBrenwick1 Top 64\n"
                                     "set DBBrenwick1 Width 151\nset DBBrenwick1 Height " + std::to_string(height) +
                                     "\ndrop TTable Table1 200 180\nset Table1 DatabaseName DEMO\n"
                                     "set Table1 TableName Customers\ndrop TTTS TTS1 250 180\nsaveform " + scripted + "\n");
  std::string scriptOut = testing_support::RunCommand("cd " + root_.Work() + " && env -u DISPLAY COLLECTION_HEADLESS=1 " +
                                                      bin + "/idehost " + script + " 2>&1");
  EXPECT_EQ(shown, testing_support::ReadFile(scripted)) << scriptOut;

  // Saved, the form closes without a question.
  ASSERT_TRUE(program.XDoTool(At(300, 10) + " click 1 key alt+F4"));
  EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// The designer and the inspector by mouse and keys: a sub-property expanded and set; a
// button dropped on a panel becomes the panel's child; Shift+click selects both and a value
// typed in the inspector goes to both; Delete removes the selected one; Component >
// Packages... removes a package and its palette page; Alt+F4 on a modified form asks to save
// it (No ends the program).
TEST_F(IdeHostOnDisplay, DesignsNestedControlsEditsSeveralAndRemovesAPackage) {
  Program program(std::string(TEST_BINARY_DIR) + "/idehost --desktop", root_.Work(), ProgramInput::Terminal);
  ASSERT_TRUE(program.WaitForWindow()) << program.Failure();
  ASSERT_TRUE(program.WaitForOutput("idehost> ")) << program.Output();
  program.CaptureSteadyUntil("the IDE window drawn", [](const Image& i) { return ActiveCaptionPixels(i) > 1000; });

  // The form's HorzScrollBar (row 19) expands by its "+"; its Increment (the row below) is set.
  ASSERT_TRUE(program.XDoTool(At(16, RowY(19)) + " click 1"));
  program.CaptureSteady("HorzScrollBar expanded");
  ASSERT_TRUE(program.XDoTool(At(kValueX, RowY(20)) + " click 1 key End BackSpace type 24"));
  ASSERT_TRUE(program.XDoTool("key Return"));
  Step(program, "20-sub-property");
  ASSERT_TRUE(program.Command("inspect Form1\n", kPrompt)) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("HorzScrollBar = (TControlScrollBar) [TClassProperty] [subproperties,multiselect,"
                                    "readonly]\n  Increment = 24 [")) << program.Output();

  // The page "Standard": TButton is the fourth button, TPanel the tenth.
  ASSERT_TRUE(program.XDoTool(At(285, 80) + " click 1"));
  program.CaptureSteady("TButton pressed");
  ASSERT_TRUE(program.XDoTool(At(kFormX + 20, kFormY + 20) + " click 1"));
  program.CaptureSteady("button dropped");
  // A palette button pressed while the designer is the active window: the page keeps its
  // other buttons drawn (TLabel's first, its caption in black).
  ASSERT_TRUE(program.XDoTool(At(111, 80) + " click 1"));
  Image afterClick = Step(program, "21a-palette-after-click");
  EXPECT_GT(CountColour(afterClick, 0x000000, 11, 68, 37, 94), 10) << "the palette page lost its buttons";
  ASSERT_TRUE(program.XDoTool(At(kFormX + 30, kFormY + 28) + " click 1"));
  Step(program, "21-nested");
  const std::string nested = root_.Work() + "/nested.txt";
  ASSERT_TRUE(program.Command("saveform " + nested + "\n", kPrompt)) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("saved " + nested)) << program.Output();
  const std::string text = testing_support::ReadFile(nested);
  EXPECT_NE(text.find("  object Panel1: TPanel\r\n    Left = 20\r\n    Top = 20\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    object Button1: TButton\r\n      Left = 10\r\n      Top = 8\r\n"), std::string::npos) << text;

  // Button1 is selected; Shift+click adds the panel; the common Tag (the first row) is set on
  // both.
  ASSERT_TRUE(program.XDoTool(At(kFormX + 150, kFormY + 50) + " keydown shift click 1 keyup shift"));
  Step(program, "22-two-selected");
  ASSERT_TRUE(program.XDoTool(At(kValueX, RowY(0)) + " click 1 key End BackSpace type 7"));
  ASSERT_TRUE(program.XDoTool("key Return"));
  program.CaptureSteady("tag typed");
  ASSERT_TRUE(program.Command("inspect Panel1\ninspect Button1\n", kPrompt)) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("Name = Button1 [")) << program.Output();
  EXPECT_EQ(InspectedInt(program.Output(), "Panel1", "Tag"), 7) << program.Output();
  EXPECT_EQ(InspectedInt(program.Output(), "Button1", "Tag"), 7) << program.Output();

  // The form, then the button alone, Delete: it is gone, the panel stays.
  ASSERT_TRUE(program.XDoTool(At(kFormX + 250, kFormY + 200) + " click 1"));
  program.CaptureSteady("form selected");
  ASSERT_TRUE(program.XDoTool(At(kFormX + 40, kFormY + 38) + " click 1"));
  program.CaptureSteady("button selected");
  ASSERT_TRUE(program.XDoTool("key Delete"));
  Step(program, "23-deleted");
  const std::string afterDelete = root_.Work() + "/deleted.txt";
  ASSERT_TRUE(program.Command("saveform " + afterDelete + "\n", kPrompt)) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("saved " + afterDelete)) << program.Output();
  EXPECT_EQ(testing_support::ReadFile(afterDelete).find("Button1"), std::string::npos);
  EXPECT_NE(testing_support::ReadFile(afterDelete).find("object Panel1: TPanel"), std::string::npos);

  // Deleting a panel and the button on it together frees each once.
  ASSERT_TRUE(program.XDoTool(At(111, 80) + " click 1"));
  program.CaptureSteady("TPanel pressed");
  ASSERT_TRUE(program.XDoTool(At(kFormX + 30, kFormY + 28) + " click 1"));
  program.CaptureSteady("panel dropped");
  // The panel first, then the button with Shift: the panel's deletion frees the button.
  ASSERT_TRUE(program.XDoTool(At(kFormX + 150, kFormY + 50) + " click 1"));
  program.CaptureSteady("panel selected");
  ASSERT_TRUE(program.XDoTool(At(kFormX + 40, kFormY + 38) + " keydown shift click 1 keyup shift key Delete"));
  program.CaptureSteady("both deleted");
  const std::string empty = root_.Work() + "/empty.txt";
  ASSERT_TRUE(program.Command("saveform " + empty + "\n", kPrompt)) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("saved " + empty)) << program.Output();
  EXPECT_EQ(testing_support::ReadFile(empty).find("object Panel1"), std::string::npos);
  EXPECT_EQ(testing_support::ReadFile(empty).find("object Button"), std::string::npos);

  // Component > Packages...: the second loaded package (IdeTestPkg) removed, its page gone.
  ASSERT_TRUE(program.Command("package IdeTestPkg\n", kPrompt)) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("loaded IdeTestPkg")) << program.Output();
  Image withPage = program.CaptureSteady("with the package's page");
  ASSERT_TRUE(program.XDoTool(At(kComponentMenuX, kMenuY) + " click 1"));
  program.CaptureSteady("component menu");
  ASSERT_TRUE(program.XDoTool(At(kComponentMenuX + 25, 72) + " click 1"));
  Step(program, "24-packages");
  ASSERT_TRUE(program.XDoTool("key Down alt+r"));
  program.CaptureSteady("package removed");
  ASSERT_TRUE(program.XDoTool("key Escape"));
  Step(program, "25-removed");
  ASSERT_TRUE(program.Command("packages\n", kPrompt)) << program.Output();
  const std::string out = program.Output();
  EXPECT_EQ(out.find("IdeTestPkg \""), std::string::npos) << out;
  Image withoutPage = program.CaptureSteady("without the package's page");
  std::string why;
  EXPECT_FALSE(SameButCaret(withoutPage, withPage, 0, 44, 400, 62, &why)) << "the palette's tabs did not change";

  // Alt+F4 ends the program; where it asks to save the form first (the last saveform saved
  // it), No closes.
  ASSERT_TRUE(program.XDoTool(At(500, 10) + " click 1"));
  Image active = program.CaptureSteady("main window active");
  ASSERT_TRUE(program.XDoTool("key alt+F4"));
  for (Deadline deadline; !program.Ended() && !deadline.Passed(); Deadline::NextLook()) {
    Image shown = program.Capture();
    // Changed, and idle: a question waits (a program on its way out is not idle).
    if (!shown.Empty() && !SameButCaret(shown, active, 0, 0, 1024, 768, nullptr) && program.WaitUntilIdle()) {
      Step(program, "26-save-question");
      ASSERT_TRUE(program.XDoTool("key n"));
      break;
    }
  }
  EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// Alt+F opens the main window's File menu from the object inspector and from the designer's
// window as it does from the main window: the same drop-down shows.
TEST_F(IdeHostOnDisplay, AltAndAMenuLetterOpenTheMainMenuFromTheToolWindows) {
  Program program(std::string(TEST_BINARY_DIR) + "/idehost --desktop", root_.Work(), ProgramInput::Terminal);
  ASSERT_TRUE(program.WaitForWindow()) << program.Failure();
  ASSERT_TRUE(program.WaitForOutput("idehost> ")) << program.Output();
  // The drop-down below the bar's File item, over the palette and the inspector's top.
  constexpr int kLeft = 0, kTop = 40, kRight = 200, kBottom = 140;
  ASSERT_TRUE(program.XDoTool(At(600, 90) + " click 1 mousemove 700 600"));  // the main window active
  Image closed = program.CaptureSteady("main window active");
  Image open = program.InputChanging("key alt+f", closed, "the File menu", kLeft, kTop, kRight, kBottom);
  ASSERT_FALSE(SameButCaret(open, closed, kLeft, kTop, kRight, kBottom, nullptr)) << "Alt+F opened no menu in the main window";
  Step(program, "37-file-menu");
  ASSERT_TRUE(program.XDoTool("key Escape"));
  program.CaptureSteady("menu closed");
  struct Case {
    const char* window;
    std::string activate;
  };
  const Case cases[] = {{"inspector", At(40, 168) + " click 1"},     // its page tab
                        {"designer", At(420, 122) + " click 1"}};  // its caption
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    ASSERT_TRUE(program.XDoTool(c.activate + " mousemove 700 600"));
    ASSERT_FALSE(SameButCaret(program.CaptureSteady(std::string(c.window) + " active"), open, kLeft, kTop, kRight, kBottom,
                              nullptr))
        << "the menu is still open";
    ASSERT_TRUE(program.XDoTool("key alt+f"));
    Image shown = program.CaptureUntil(std::string("the File menu from the ") + c.window,
                                       [&](const Image& i) { return SameButCaret(i, open, kLeft, kTop, kRight, kBottom, nullptr); });
    Step(program, std::string("38-file-menu-from-") + c.window);
    std::string why;
    EXPECT_TRUE(SameButCaret(shown, open, kLeft, kTop, kRight, kBottom, &why)) << "Alt+F did not open the File menu: " << why;
    ASSERT_TRUE(program.XDoTool("key Escape"));
    program.CaptureSteady(std::string("menu closed in the ") + c.window);
  }
  ASSERT_TRUE(program.XDoTool("key alt+F4"));
  EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// A text form file opened through File > Open...; the component list at the inspector's top
// selects a component, a double click runs its editor's Edit, View > Object Inspector shows
// the inspector again after Alt+F4 closed it, File > Exit asks to save the changed form.
TEST_F(IdeHostOnDisplay, OpensAFormAndWorksThroughTheComponentListAndTheEditor) {
  const std::string file = root_.Work() + "/Gauges.dfm";
  testing_support::WriteFile(file, "object Gauges: TForm\r\n  Left = 0\r\n  Top = 0\r\n  Width = 320\r\n"
                                   "  Height = 240\r\n  object TestGauge1: TTestGauge\r\n    Max = 55\r\n  end\r\nend\r\n");
  Program program(std::string(TEST_BINARY_DIR) + "/idehost --desktop", root_.Work(), ProgramInput::Terminal);
  ASSERT_TRUE(program.WaitForWindow()) << program.Failure();
  ASSERT_TRUE(program.WaitForOutput("idehost> ")) << program.Output();
  ASSERT_TRUE(program.Command("package IdeTestPkg\n", kPrompt)) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("loaded IdeTestPkg")) << program.Output();

  // File > Open... (the second item), the name typed after Alt+N.
  ASSERT_TRUE(program.XDoTool(At(kFileMenuX, kMenuY) + " click 1"));
  program.CaptureSteady("file menu");
  ASSERT_TRUE(program.XDoTool(At(60, 72) + " click 1"));
  Step(program, "31-open");
  ASSERT_TRUE(program.XDoTool("key alt+n"));
  ASSERT_TRUE(program.XDoTool("type --delay 5 '" + file + "'"));
  ASSERT_TRUE(program.XDoTool("key Return"));
  Step(program, "32-opened");
  ASSERT_TRUE(program.Command("inspect TestGauge1\n", kPrompt)) << program.Output();
  ASSERT_TRUE(program.WaitForOutput("Name = TestGauge1 [")) << program.Output();
  EXPECT_EQ(InspectedInt(program.Output(), "TestGauge1", "Max"), 55) << program.Output();

  // The component list: its second entry is TestGauge1; Max (row 2) typed goes to it.
  ASSERT_TRUE(program.XDoTool(At(120, 143) + " click 1"));
  Step(program, "33-component-list");
  ASSERT_TRUE(program.XDoTool("key Down Return"));
  program.CaptureSteady("TestGauge1 chosen");
  ASSERT_TRUE(program.XDoTool(At(kValueX, RowY(2)) + " click 1 key End BackSpace BackSpace type 77"));
  ASSERT_TRUE(program.XDoTool("key Return"));
  Step(program, "34-max-typed");
  ASSERT_TRUE(program.Command("inspect TestGauge1\n", kPrompt)) << program.Output();
  EXPECT_EQ(InspectedInt(program.Output(), "TestGauge1", "Max"), 77) << program.Output();

  // A double click on its icon (the first, at 8, 8) runs the editor's Edit: Reset Gauge.
  ASSERT_TRUE(program.XDoTool(At(kFormX + 20, kFormY + 20) + " click --repeat 2 --delay 80 1"));
  program.CaptureSteady("double click");
  ASSERT_TRUE(program.Command("inspect TestGauge1\n", kPrompt)) << program.Output();
  EXPECT_EQ(InspectedInt(program.Output(), "TestGauge1", "Max"), 100) << program.Output();

  // The inspector closed by its close box comes back through View > Object Inspector.
  auto inspectorShown = [](const Image& i) {
    return CountColour(i, 0x008080, 10, 200, 230, 700) < 1000;  // not the desktop's teal
  };
  ASSERT_TRUE(program.XDoTool(At(40, 168) + " click 1"));  // its page tab: active
  program.CaptureSteady("inspector page tab");
  ASSERT_TRUE(program.XDoTool("key alt+F4"));
  Image closed = program.CaptureUntil("the inspector closed", [&](const Image& i) { return !inspectorShown(i); });
  EXPECT_FALSE(inspectorShown(closed)) << "the inspector did not close";
  ASSERT_TRUE(program.XDoTool(At(600, 90) + " click 1"));  // the palette: the main window active
  program.CaptureSteady("main window active");
  ASSERT_TRUE(program.XDoTool(At(kViewMenuX, kMenuY) + " click 1"));
  program.CaptureSteady("view menu");
  ASSERT_TRUE(program.XDoTool(At(kViewMenuX + 28, 52) + " click 1"));
  Image back = program.CaptureUntil("the inspector shown again", inspectorShown);
  Step(program, "35-inspector-back");
  EXPECT_TRUE(inspectorShown(back)) << "View > Object Inspector did not show it";

  // File > Exit (the fifth item): the changed form asks; No ends the program.
  ASSERT_TRUE(program.XDoTool(At(kFileMenuX, kMenuY) + " click 1"));
  program.CaptureSteady("file menu");
  ASSERT_TRUE(program.XDoTool(At(60, 132) + " click 1"));
  Step(program, "36-exit-question");
  ASSERT_TRUE(program.XDoTool("key n"));
  EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

}  // namespace
