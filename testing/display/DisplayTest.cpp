// The collection's programs on a real X server (a private Xvfb): each shows on the display
// what it draws headless, has its taskbar button, ends with exit code 0 when its window is
// closed, and takes keys and clicks sent by xdotool as a person's would be. Forms driven the
// same way headless in this process are the reference of what the display must show.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <gdi/Surface.h>
#include <mathexpr/MathExprForm.h>
#include <mirelle/Mirelle.h>
#include <mirelle/uGenerat.h>
#include <mirelle/uProp.h>
#include <mirelle/uStylEdt.h>
#include <crosstab/Tavrel.h>
#include <pennaby/PennabyForm.h>
#include <tavreldemo/TavrelDemoForms.h>
#include <rtl/Strings.h>
#include <testing/FormTest.h>
#include <testing/Required.h>
#include <testing/TempRoot.h>
#include <testing/TestOutput.h>
#include <vcl/Buttons.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <win/Desktop.h>
#include <win/System.h>

#include "XDisplay.h"

using namespace display_test;

namespace {

constexpr const char* kMenuClass = "TMenuWindow";  // the drop-down menus' window class
constexpr int kScreenW = 1024, kScreenH = 768, kTaskbarTop = 768 - 28;

// The first taskbar button (2..162 x 744..766) shows pressed, with a title in button text.
void ExpectPressedTaskbarButton(const Image& screen, const std::string& what) {
  std::uint32_t highlight = 0xFFFFFF, text = 0x000000;
  EXPECT_GT(CountColour(screen, highlight, 8, 748, 156, 763), 1000) << what << ": the button is not pressed";
  EXPECT_GT(CountColour(screen, text, 26, 748, 156, 763), 15) << what << ": no title on the button";
}

std::uint32_t Rgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

std::string Shell(const std::string& command) { return testing_support::RunCommand(command); }

// The pointer brought over a control (xdotool `over`, from `away`) until a capture shows its
// hint (`shown`). A hint goes again by itself after the application's hide pause: on a busy
// machine the first capture after it showed may come only after it went, so while none has
// shown it the pointer leaves and comes back now and then, and each visit shows it anew. Each
// visit lasts twice the one before, so a program too busy to show the hint within one visit
// (its pause counts from the pointer's arrival) is given the time it needs.
template <class Shown>
Image HoverUntilHint(Program& program, const std::string& away, const std::string& over, const std::string& what,
                     Shown shown) {
  auto visited = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration visit = std::chrono::seconds(2);
  if (!program.XDoTool(over)) ADD_FAILURE() << "xdotool " << over << " failed";
  return program.CaptureUntil(what, [&](const Image& i) {
    if (shown(i)) return true;
    if (std::chrono::steady_clock::now() - visited > visit) {
      program.XDoTool(away + " " + over);
      visited = std::chrono::steady_clock::now();
      visit *= 2;
    }
    return false;
  });
}

struct ProgramCase {
  const char* commandLine;
};

// A test with the private X server up and a folder of its own.
class OnDisplay : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(XServer::Get().Error().empty()) << XServer::Get().Error(); }
  // The program run headless with COLLECTION_SCREENSHOT: its screen (empty on failure; what it
  // printed goes to *out).
  Image Headless(const std::string& command, std::string* out) {
    std::string shot = root_.Path("headless.png");
    *out = Shell("cd " + root_.Work() + " && env -u DISPLAY -u WAYLAND_DISPLAY COLLECTION_HEADLESS=1 "
                 "COLLECTION_SCREENSHOT=" + shot + " timeout 20 " + command + " </dev/null 2>&1; echo rc=$?");
    return out->find("rc=0") == std::string::npos ? Image() : ReadPng(shot);
  }
  // The program's window once it shows what it showed headless (but the caret).
  static Image ShownAsHeadless(Program& program, const Image& headless) {
    Image shown = program.CaptureUntil("what it shows headless", [&](const Image& i) {
      return SameButCaret(i, headless, 0, 0, kScreenW, kScreenH, nullptr);
    });
    std::string why;
    EXPECT_TRUE(SameButCaret(shown, headless, 0, 0, kScreenW, kScreenH, &why)) << why;
    return shown;
  }
  testing_support::TempRoot root_{"display"};
};

class DisplayTest : public OnDisplay, public ::testing::WithParamInterface<ProgramCase> {};

// Started headless with a screenshot, and on the display: the same pixels (but the caret),
// the taskbar button in both, and a close of the display window ends it with exit code 0.
TEST_P(DisplayTest, ShowsOnTheDisplayWhatItDrawsHeadless) {
  std::string command = std::string(TEST_BINARY_DIR "/") + GetParam().commandLine;
  std::string out;
  Image headless = Headless(command, &out);
  ASSERT_EQ(headless.width, kScreenW) << out;
  ASSERT_EQ(headless.height, kScreenH);

  Program program(command, root_.Work());
  ASSERT_TRUE(program.WaitForWindow()) << program.Failure();
  Image shown = ShownAsHeadless(program, headless);
  ExpectPressedTaskbarButton(headless, "headless");
  ExpectPressedTaskbarButton(shown, "on the display");

  ASSERT_TRUE(program.Close());
  EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

INSTANTIATE_TEST_SUITE_P(Programs, DisplayTest,
                         ::testing::Values(ProgramCase{"Pennaby"}, ProgramCase{"vcldemo"}, ProgramCase{"mathexprtest"},
                                           ProgramCase{"datsetup"}, ProgramCase{"windemo"},
                                           ProgramCase{"idehost --desktop"}),
                         [](const auto& info) {
                           std::string n = info.param.commandLine;
                           return n.substr(0, n.find(' '));
                         });

// idehost with a package's palette: as headless, and on the display the palette page has a
// button per component, the class name as its hint, and a click holds the button down (the
// class the next click on the form drops).
TEST_F(OnDisplay, IdehostPaletteHasAButtonPerComponentWithTheClassNameAsHint) {
  testing_support::WriteFile(root_.Path("palette.txt"), "package IdeTestPkg\npalette\n");
  std::string command = std::string(TEST_BINARY_DIR "/idehost --desktop ") + root_.Path("palette.txt");
  std::string out;
  Image headless = Headless(command, &out);
  ASSERT_NE(out.find("TTestGauge"), std::string::npos) << out;
  ASSERT_EQ(headless.width, kScreenW) << out;

  Program program(command, root_.Work());
  ASSERT_TRUE(program.WaitForWindow()) << program.Failure();
  Image shown = ShownAsHeadless(program, headless);

  // The page "Ide Tests" holds TTestGauge at x 10..38 and TTestLabel at 39..67 (y 67..95).
  std::uint32_t info = Rgb(GetSysColor(COLOR_INFOBK));
  EXPECT_EQ(CountColour(shown, info, 0, 60, 400, 160), 0) << "no hint at first";
  Image hinted = HoverUntilHint(program, "mousemove 700 400", "mousemove 52 80", "the button's hint",
                                [&](const Image& i) { return CountColour(i, info, 0, 60, 400, 160) > 200; });
  EXPECT_GT(CountColour(hinted, info, 0, 60, 400, 160), 200) << "the button shows no hint";
  ASSERT_TRUE(program.XDoTool("click 1 mousemove 700 400"));
  Image pressed = program.CaptureUntil("the button held down",
                                       [&](const Image& i) { return !SameButCaret(i, shown, 40, 68, 66, 94, nullptr); });
  std::string why;
  EXPECT_FALSE(SameButCaret(pressed, shown, 40, 68, 66, 94, &why)) << "the button is not held down";
  EXPECT_TRUE(SameButCaret(pressed, shown, 11, 68, 37, 94, &why)) << "the other button changed: " << why;

  ASSERT_TRUE(program.Close());
  EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// vantorview's window takes the keyboard when it shows, wherever the pointer is: Escape then
// ends it.
TEST_F(OnDisplay, VantorviewWindowTakesTheKeyboardAndEndsOnEscape) {
  const std::string wad = PROJECT_SOURCE_DIR "/data/freedoom/freedoom2.wad";
  ASSERT_TRUE(testing_support::DataInstalled(wad, "scripts/setup.d/freedoom.sh"));
  Shell("DISPLAY=" + XServer::Get().Display() + " xdotool mousemove 0 0");
  Program program(std::string(TEST_BINARY_DIR "/vantorview ") + wad + " MAP01 --window", root_.Work());
  ASSERT_TRUE(program.WaitForWindowTitled("vantorview")) << program.Failure();
  const std::string window = std::to_string(program.Window());
  std::string focus;
  for (Deadline deadline; focus != window && !deadline.Passed(); Deadline::NextLook())
    focus = Trim(Shell("DISPLAY=" + XServer::Get().Display() + " xdotool getwindowfocus 2>/dev/null"));
  ASSERT_EQ(focus, window) << "the window never took the keyboard";
  ASSERT_TRUE(program.XDoTool("mousemove 0 0 key Escape"));
  EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// ---- Programs driven through xdotool, against the same form driven headless here ----------

class DrivenOnDisplay : public testing_support::FormTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(XServer::Get().Error().empty()) << XServer::Get().Error();
    FormTest::SetUp();
  }
  // Starts the program on the display and waits until its form is drawn and it is idle
  // (input sent before would meet no form).
  std::unique_ptr<Program> Start(const std::string& name) {
    auto p = std::make_unique<Program>(std::string(TEST_BINARY_DIR "/") + name, Root());
    EXPECT_TRUE(p->WaitForWindow()) << p->Failure();
    p->CaptureSteady("started");
    return p;
  }
  // The screen here and on the display agree (the taskbar aside: the program's button is
  // there only); the display may take a moment to catch up.
  void ExpectDisplayShowsReference(Program& program) {
    Image reference = FromSurface(*win::CaptureScreen());
    Image shown = program.CaptureUntil("the screen driven the same way here", [&](const Image& i) {
      return SameButCaret(i, reference, 0, 0, kScreenW, kTaskbarTop, nullptr);
    });
    std::string why;
    EXPECT_TRUE(SameButCaret(shown, reference, 0, 0, kScreenW, kTaskbarTop, &why)) << why;
  }
  // Pennaby's form shown here, as the program shows it.
  TPennabyForm* ShowPennaby() {
    TPennabyForm::RegisterFormClasses();
    TPennabyForm* form = nullptr;
    Application->CreateForm(&form);
    form->Show();
    D().RunUntilIdle();
    return form;
  }
  static std::string ClickAt(TControl* c) {
    TPoint p = c->ClientToScreen(TPoint{c->GetWidth() / 2, c->GetHeight() / 2});
    return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1";
  }
  // tavreldemo's table form opened here over the sample table: the xdotool steps that open it on
  // the display, and the main form as it showed before.
  struct TavrelTableOpened {
    std::string openTable;
    RECT mainRect{};
    Image started;
  };
  void OpenTavrelTable(TavrelTableOpened* opened) {
    int status = 0;
    std::string made = testing_support::RunCommand(
        "bash '" PROJECT_SOURCE_DIR "/scripts/setup.d/tavrel-sample.sh' '" PROJECT_SOURCE_DIR "' 2>&1", &status);
    ASSERT_EQ(status, 0) << made;
    CreateTavrelDemoForms();
    MainForm->Show();
    D().RunUntilIdle();
    opened->openTable = ClickAt(MainForm->tcrosstabdemo);
    GetWindowRect(MainForm->GetHandle(), &opened->mainRect);
    D().MoveTo(5, 5);
    D().RunUntilIdle();
    opened->started = FromSurface(*win::CaptureScreen());
    ClickOn(MainForm->tcrosstabdemo);
    D().RunUntilIdle();
    ASSERT_TRUE(TCrossTabForm->DBTavrel1->GetActive()) << "the sample table did not open";
  }
  // tavreldemo started on the display with its main form drawn as it was here (the program may
  // start slowly on a busy machine), then its table form opened by the same steps.
  std::unique_ptr<Program> StartTavrelTable(const TavrelTableOpened& opened, const std::string& thenDo) {
    auto program = Start("tavreldemo");
    EXPECT_TRUE(program->XDoTool("mousemove 5 5"));
    const RECT& m = opened.mainRect;
    auto mainShown = [&](const Image& i) { return SameButCaret(i, opened.started, m.left, m.top, m.right, m.bottom, nullptr); };
    EXPECT_TRUE(mainShown(program->CaptureUntil("the main form", mainShown))) << "the main form is not shown";
    EXPECT_TRUE(program->XDoTool(opened.openTable + " " + thenDo));
    return program;
  }
  // Waits until the display shows `area` as `reference` does; the picture seen.
  static Image ShowsArea(Program& program, const Image& reference, const TRect& area, const char* what) {
    Image shown = program.CaptureUntil(what, [&](const Image& i) {
      return SameButCaret(i, reference, area.left, area.top, area.right, area.bottom, nullptr);
    });
    std::string why;
    EXPECT_TRUE(SameButCaret(shown, reference, area.left, area.top, area.right, area.bottom, &why)) << what << ": " << why;
    return shown;
  }
};

TEST_F(DrivenOnDisplay, PennabyShowsAnAmountTypedAndConvertedInWords) {
  TPennabyForm* form = ShowPennaby();
  ClickOn(form->AmountEdit);
  D().Type("1234.5");
  ClickOn(form->ConvertButton);
  D().MoveTo(5, 5);
  D().RunUntilIdle();
  EXPECT_EQ(form->NumbersEdit->GetText(), "$1,234.50");
  EXPECT_NE(form->WordsMemo->GetText().find("One Thousand, Two Hundred and Thirty-Four Dollars"), std::string::npos)
      << form->WordsMemo->GetText();

  auto program = Start("Pennaby");
  ASSERT_TRUE(program->XDoTool(ClickAt(form->AmountEdit) + " type 1234.5"));
  ASSERT_TRUE(program->XDoTool(ClickAt(form->ConvertButton) + " mousemove 5 5"));
  ExpectDisplayShowsReference(*program);
}

TEST_F(DrivenOnDisplay, PennabySelectsAWordOfTheAmountInWordsOnADoubleClick) {
  TPennabyForm* form = ShowPennaby();
  ClickOn(form->AmountEdit);
  D().Type("1234.5\n");
  TPoint word = form->WordsMemo->ClientToScreen(TPoint{60, 8});  // on "Thousand"
  D().DoubleClick(word.x, word.y);
  D().MoveTo(5, 5);
  D().RunUntilIdle();
  EXPECT_EQ(form->WordsMemo->GetSelText(), "Thousand");

  auto program = Start("Pennaby");
  ASSERT_TRUE(program->XDoTool(ClickAt(form->AmountEdit) + " type 1234.5"));
  ASSERT_TRUE(program->XDoTool("key Return"));
  ASSERT_TRUE(program->XDoTool("mousemove " + std::to_string(word.x) + " " + std::to_string(word.y) +
                               " click --repeat 2 --delay 60 1 mousemove 5 5"));
  ExpectDisplayShowsReference(*program);
}

TEST_F(DrivenOnDisplay, PennabyOpensItsFileMenuWithAltF) {
  ShowPennaby();
  D().MoveTo(5, 5);
  D().RunUntilIdle();
  D().Key('F', win::ksAlt);
  D().RunUntilIdle();
  // The menu's drop-down is up.
  HWND dropDown = FindWindow(kMenuClass, nullptr);
  ASSERT_NE(dropDown, nullptr);
  EXPECT_TRUE(IsWindowVisible(dropDown));

  auto program = Start("Pennaby");
  ASSERT_TRUE(program->XDoTool("mousemove 5 5 key alt+f"));
  ExpectDisplayShowsReference(*program);
}

// Pennaby's Help > About box, opened by Alt+H A or by the mouse, has the keyboard: Enter and
// Escape close it and the form shows as before.
TEST_F(DrivenOnDisplay, PennabyAboutBoxFromTheMenuClosesOnEnterAndEscape) {
  TPennabyForm* form = ShowPennaby();
  TMainMenu* menu = form->GetMenu();
  ASSERT_NE(menu, nullptr);
  int help = menu->GetItems()->GetCount() - 1;
  TRect bar = menu->GetItemRect(help);
  RECT wr;
  GetWindowRect(form->GetHandle(), &wr);
  std::string atHelp = "mousemove " + std::to_string(wr.left + (bar.left + bar.right) / 2) + " " +
                       std::to_string(wr.top + (bar.top + bar.bottom) / 2) + " click 1";
  // The first row of the drop-down, below the bar item.
  std::string atAbout = "mousemove " + std::to_string(wr.left + bar.left + 30) + " " +
                        std::to_string(wr.top + bar.bottom + 12) + " click 1";
  struct Case {
    const char* name;
    std::string open, close;
  };
  // The two clicks go in one go: the second meets the drop-down the first opens, however
  // long the program takes to open it.
  const Case cases[] = {{"Alt+H A, Enter", "key alt+h a", "key Return"},
                        {"Alt+H A, Escape", "key alt+h a", "key Escape"},
                        {"mouse, Enter", atHelp + " " + atAbout, "key Return"},
                        {"mouse, Escape", atHelp + " " + atAbout, "key Escape"}};
  auto program = Start("Pennaby");
  ASSERT_TRUE(program->XDoTool("mousemove 5 5"));
  Image before = program->CaptureSteady("before");
  auto same = [&](const Image& i) { return SameButCaret(i, before, 0, 0, kScreenW, kScreenH, nullptr); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(program->XDoTool(c.open + " mousemove 5 5"));
    Image box = program->CaptureSteadyUntil(std::string("the About box by ") + c.name, [&](const Image& i) { return !same(i); });
    ASSERT_FALSE(same(box)) << "no box showed";
    ASSERT_TRUE(program->XDoTool(c.close));
    Image after = program->CaptureUntil(std::string("the About box closed by ") + c.name, same);
    std::string why;
    EXPECT_TRUE(SameButCaret(after, before, 0, 0, kScreenW, kScreenH, &why)) << "the box did not close: " << why;
  }
  ASSERT_TRUE(program->Close());
  EXPECT_EQ(program->WaitForExit(), 0) << program->Output();
}

// TERM and HUP end a program at once, whatever it shows (here a modal box): nobody is there to
// answer a question, and it ends without one.
TEST_F(DrivenOnDisplay, PennabyEndsOnTermOrHupEvenWithAModalBox) {
  struct Case {
    const char* name;
    int signal;
    bool withBox;
  };
  const Case cases[] = {{"TERM", SIGTERM, false}, {"TERM during a modal box", SIGTERM, true},
                        {"HUP during a modal box", SIGHUP, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto program = Start("Pennaby");
    if (c.withBox) {
      Image before = program->CaptureSteady(std::string("before the box, ") + c.name);
      Image box = program->InputChanging("key alt+h a", before, std::string("the About box, ") + c.name);
      ASSERT_FALSE(SameButCaret(box, before, 0, 0, kScreenW, kScreenH, nullptr)) << "no box showed";
      KeepPicture(box, std::string("about-box-") + c.name);
    }
    ASSERT_TRUE(program->Signal(c.signal));
    EXPECT_NE(program->WaitForExit(), -1) << "still running after the signal";
  }
}

// A press and release sent in one go on a caption button act once, and the next click acts:
// maximize then restore gives the first screen back, and close ends the program. The clicks
// go in one go too: each meets the window as the click before it left it.
TEST_F(DrivenOnDisplay, PennabyCaptionButtonsTakeFastClicks) {
  TPennabyForm* form = ShowPennaby();
  RECT wr;
  GetWindowRect(form->GetHandle(), &wr);
  auto at = [&](int fromRight) {
    return "mousemove " + std::to_string(wr.right - fromRight) + " " + std::to_string(wr.top + 12) + " ";
  };
  const std::string maximize = at(30);
  // Where the restore button of the maximized window is: as on the form maximized here. The
  // buttons lie apart, so no two clicks make a double click.
  RECT normal = wr;
  ShowWindow(form->GetHandle(), SW_MAXIMIZE);
  D().RunUntilIdle();
  GetWindowRect(form->GetHandle(), &wr);
  const std::string restore = at(30);
  wr = normal;
  const std::string close = at(12);
  ASSERT_NE(maximize, restore);
  auto program = Start("Pennaby");
  ASSERT_TRUE(program->XDoTool("mousemove 5 5"));
  Image before = program->CaptureSteady("before");
  KeepPicture(before, "before");
  auto same = [&](const Image& i) { return SameButCaret(i, before, 0, 0, kScreenW, kScreenH, nullptr); };
  Image maximized = program->InputChanging(maximize + "mousedown 1 mouseup 1 mousemove 5 5", before, "maximized");
  EXPECT_FALSE(same(maximized)) << "the maximize button did not act";
  ASSERT_TRUE(program->XDoTool(restore + "mousedown 1 mouseup 1 mousemove 5 5"));
  Image restored = program->CaptureUntil("restored", same);
  EXPECT_TRUE(same(restored)) << "the restore click was lost";
  // Maximize, restore and close in one go.
  ASSERT_TRUE(program->XDoTool(maximize + "mousedown 1 mouseup 1 " + restore + "mousedown 1 mouseup 1 " + close +
                               "mousedown 1 mouseup 1"));
  EXPECT_EQ(program->WaitForExit(), 0) << "the close button did not act";
}

// Mirelle's Generate sequence: New Library, New Vertex Style, Generate Data Class, Generate;
// the "Class Properties" dialog, made at the start (before the dialog that opens it), takes the
// click on OK, the class is generated and Close brings the main form back. With the library
// unsaved and the Generate dialog up again, TERM ends the program at once, asking nothing.
// Each run of clicks goes in one go: every click meets the dialog the one before it opened.
TEST_F(DrivenOnDisplay, MirelleGeneratesADataClassAndEndsOnTermWithUnsavedWork) {
  RegisterMirelleClasses();
  Application->SetTitle("Quazel - Style Editor");
  CreateMirelleForms();
  frmMain->Show();
  D().RunUntilIdle();
  auto control = [](TComponent* owner, const char* name) {
    auto* c = dynamic_cast<TControl*>(owner->FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  };
  auto at = [](TControl* c) { return c ? ClickAt(c) + " " : std::string(); };
  // Where the controls are once the steps are done, as this process shows them.
  std::string newLibrary = at(control(frmMain, "btnNew")), newVertex = at(control(frmMain, "btnNewVertex"));
  frmMain->NewLibraryClick(nullptr);
  frmMain->NewVertexStyleClick(nullptr);
  D().RunUntilIdle();
  std::string generate = at(control(frmMain, "btnGenerate"));
  frmGenerate->Show();
  D().RunUntilIdle();
  std::string generateClass = at(frmGenerate->btnGenerate), closeGenerate = at(frmGenerate->btnClose);
  TPoint memo = frmGenerate->mSource->ClientToScreen(TPoint{0, 0});
  TRect memoRect{memo.x + 4, memo.y + 4, memo.x + frmGenerate->mSource->GetWidth() - 24,
                 memo.y + frmGenerate->mSource->GetHeight() - 24};
  frmGenerate->Hide();
  frmProperties->Show();
  D().RunUntilIdle();
  std::string ok = at(control(frmProperties, "btnOK"));
  frmProperties->Hide();
  D().RunUntilIdle();
  LibraryChanged = false;

  auto program = Start("Mirelle");
  ASSERT_TRUE(program->XDoTool(newLibrary + newVertex + "mousemove 5 5"));
  Image mainForm = program->CaptureSteady("new vertex style");
  auto textIn = [&](const Image& i) { return CountColour(i, 0x000000, memoRect.left, memoRect.top, memoRect.right, memoRect.bottom); };
  ASSERT_TRUE(program->XDoTool(generate + generateClass + ok + "mousemove 5 5"));
  Image generated = program->CaptureUntil("the generated class in the dialog", [&](const Image& i) { return textIn(i) > 400; });
  EXPECT_GT(textIn(generated), 400) << "no generated class in the dialog";
  KeepPicture(generated, "generated");
  // The preview panel of the main form, which the centred dialogs cover, shows again (the
  // focus and a hint may differ elsewhere).
  RECT wr;
  GetWindowRect(frmMain->GetHandle(), &wr);
  auto previewAsBefore = [&](const Image& i, std::string* why) {
    return SameButCaret(i, mainForm, wr.left + 8, wr.top + 85, wr.right - 8, wr.top + 150, why);
  };
  ASSERT_TRUE(program->XDoTool(closeGenerate + "mousemove 5 5"));
  Image back = program->CaptureUntil("the main form's preview again", [&](const Image& i) { return previewAsBefore(i, nullptr); });
  std::string why;
  EXPECT_TRUE(previewAsBefore(back, &why)) << "the dialogs did not go: " << why;

  ASSERT_TRUE(program->XDoTool(generate + "mousemove 5 5"));
  Image again = program->CaptureUntil("the Generate dialog again", [&](const Image& i) { return !previewAsBefore(i, nullptr); });
  ASSERT_FALSE(previewAsBefore(again, nullptr)) << "the Generate dialog did not show";
  ASSERT_TRUE(program->Signal(SIGTERM));
  EXPECT_NE(program->WaitForExit(), -1) << "still running after TERM";
}

// Alt alone and F10 highlight the first item of Pennaby's bar and Escape leaves; Alt, Right,
// Enter opens the second menu; the screen then shows what the same keys show here.
TEST_F(DrivenOnDisplay, PennabyEntersMenuModeWithAltAloneAndF10) {
  ShowPennaby();
  D().MoveTo(5, 5);
  D().RunUntilIdle();
  Image start = FromSurface(*win::CaptureScreen());
  auto program = Start("Pennaby");
  ASSERT_TRUE(program->XDoTool("mousemove 5 5"));
  program->CaptureUntil("the first screen", [&](const Image& i) { return SameButCaret(i, start, 0, 0, kScreenW, kTaskbarTop, nullptr); });
  auto same = [](const Image& a, const Image& b) { return SameButCaret(a, b, 0, 0, kScreenW, kTaskbarTop, nullptr); };
  for (const char* key : {"alt", "F10"}) {
    SCOPED_TRACE(key);
    D().Key(std::string(key) == "alt" ? VK_MENU : VK_F10);
    D().RunUntilIdle();
    Image highlighted = FromSurface(*win::CaptureScreen());
    ASSERT_FALSE(same(highlighted, start)) << "here the first menu is highlighted";
    ASSERT_TRUE(program->XDoTool(std::string("key ") + key));
    Image shown = program->CaptureUntil(std::string("the first menu highlighted by ") + key,
                                        [&](const Image& i) { return same(i, highlighted); });
    EXPECT_TRUE(same(shown, highlighted)) << "the display does not show the first menu highlighted";
    D().Key(VK_ESCAPE);
    D().RunUntilIdle();
    ASSERT_TRUE(program->XDoTool("key Escape"));
    shown = program->CaptureUntil(std::string("the menu mode of ") + key + " left by Escape",
                                  [&](const Image& i) { return same(i, start); });
    EXPECT_TRUE(same(shown, start)) << "Escape leaves the menu mode";
  }
  D().Key(VK_MENU);
  D().Key(VK_RIGHT);
  D().Key(VK_RETURN);
  D().RunUntilIdle();
  ASSERT_NE(FindWindow(kMenuClass, nullptr), nullptr) << "Enter opens the second menu here";
  ASSERT_TRUE(program->XDoTool("key alt key Right key Return"));
  ExpectDisplayShowsReference(*program);
}

// Alt+letter selects a tab of Morlisk's notebook ("&Backup", "&Restore"), which shows its
// caption with the letter underlined, not an "&".
TEST_F(DrivenOnDisplay, MorliskSelectsItsTabsWithAltAndTheirLetter) {
  auto program = Start("Morlisk");
  ASSERT_TRUE(program->XDoTool("mousemove 5 5"));
  Image restorePage = program->CaptureSteady("restore page");
  // The notebook, in the upper part of the centred window (the Go button below it names the
  // page's run, which the program sets only when the page changes).
  auto same = [](const Image& a, const Image& b) { return SameButCaret(a, b, 0, 0, kScreenW, 450, nullptr); };
  Image backupPage = program->InputChanging("key alt+b", restorePage, "the Backup page", 0, 0, kScreenW, 450);
  EXPECT_FALSE(same(backupPage, restorePage)) << "Alt+B did not turn to the Backup page";
  KeepPicture(backupPage, "backup page");
  ASSERT_TRUE(program->XDoTool("key alt+r"));
  Image back = program->CaptureUntil("the Restore page again", [&](const Image& i) { return same(i, restorePage); });
  EXPECT_TRUE(same(back, restorePage)) << "Alt+R did not turn back to the Restore page";
  ASSERT_TRUE(program->Close());
  EXPECT_EQ(program->WaitForExit(), 0) << program->Output();
}

// The step buttons sit on the notebook's pages: on the Backup page Alt+W presses "&What data
// to backup", which opens the chooser window.
TEST_F(DrivenOnDisplay, MorliskOpensTheChooserOfWhatToBackUpWithAltW) {
  auto program = Start("Morlisk");
  ASSERT_TRUE(program->XDoTool("mousemove 5 5"));
  Image restorePage = program->CaptureSteady("restore page");
  auto same = [](const Image& a, const Image& b) { return SameButCaret(a, b, 0, 0, kScreenW, 450, nullptr); };
  Image backupPage = program->InputChanging("key alt+b", restorePage, "the Backup page", 0, 0, kScreenW, 450);
  ASSERT_FALSE(same(backupPage, restorePage)) << "Alt+B did not turn to the Backup page";
  // The chooser covers the middle of the screen; Alt+C ("&Close") takes it away again.
  auto whole = [](const Image& a, const Image& b) { return SameButCaret(a, b, 0, 0, kScreenW, 700, nullptr); };
  Image chooser = program->InputChanging("key alt+w", backupPage, "the chooser", 0, 0, kScreenW, 700);
  EXPECT_FALSE(whole(chooser, backupPage)) << "Alt+W did not open the chooser";
  KeepPicture(chooser, "what to back up");
  ASSERT_TRUE(program->XDoTool("key alt+c"));
  Image closed = program->CaptureUntil("the chooser closed", [&](const Image& i) { return !whole(i, chooser); });
  EXPECT_FALSE(whole(closed, chooser)) << "Alt+C did not close the chooser";
  ASSERT_TRUE(program->Close());
  EXPECT_EQ(program->WaitForExit(), 0) << program->Output();
}

// A backup is a long run on the user-interface thread that lets messages run between blocks:
// on the display the progress window is drawn while it runs, and its Cancel button, clicked
// during the run, ends it early (the archive holds a small part of the files' bytes).
TEST_F(DrivenOnDisplay, MorliskShowsABackupsProgressAndStopsItOnCancel) {
  namespace fs = std::filesystem;
  // Files that do not compress, many blocks each: the whole run takes far longer than the test.
  constexpr int kFiles = 120, kFileBytes = 1 << 20;
  // Drive C: is a folder of its own, the files in a subfolder: the archive goes to the drive's
  // root, which must hold no files.
  const std::string drive = Root() + "/drive";
  fs::create_directories(drive + "/data");
  std::mt19937 random(55);
  std::string block(kFileBytes, '\0');
  for (int f = 0; f < kFiles; ++f) {
    for (char& c : block) c = char(random());
    std::ofstream(drive + "/data/" + std::to_string(f) + ".bin", std::ios::binary) << block;
  }
  std::uintmax_t total = std::uintmax_t(kFiles) * kFileBytes;
  // Where the progress window's Cancel button is: the dialog centred on the screen.
  TForm* probe = new TForm(nullptr);
  probe->SetBorderStyle(bsDialog);
  probe->SetClientWidth(380);
  probe->SetClientHeight(230);
  probe->SetPosition(poScreenCenter);
  probe->Show();
  D().RunUntilIdle();
  TPoint cancel = probe->ClientToScreen(TPoint{272 + 48, 188 + 14});
  delete probe;

  ::setenv("COLLECTION_DRIVE_C", drive.c_str(), 1);
  auto program = Start("Morlisk");
  ::unsetenv("COLLECTION_DRIVE_C");
  // The Backup page; its files (all in the folder, with subfolders), the archive in the same
  // folder, the options as they are; then Go.
  // Each step once the one before it is done and drawn.
  const struct {
    const char* input;
    const char* step;
  } steps[] = {{"key alt+b", "backup page"},
               {"mousemove 505 292 click 1", "what to back up"},
               {"key alt+a", "all files"},
               {"key alt+y", "with subfolders"},
               {"key alt+c", "files chosen"},
               {"mousemove 505 340 click 1", "where to back up"},
               {"key alt+c", "place chosen"},
               {"mousemove 505 388 click 1", "options"},
               {"mousemove 621 480 click 1", "options taken"}};
  for (const auto& s : steps) {
    ASSERT_TRUE(program->XDoTool(s.input)) << s.step;
    program->CaptureSteady(s.step);
  }
  Image before = program->CaptureSteady("ready");
  KeepPicture(before, "ready");
  ASSERT_TRUE(program->XDoTool("key alt+g"));
  auto progressAt = [&](const Image& i) { return SameButCaret(i, before, 0, 0, kScreenW, kTaskbarTop, nullptr); };
  Image first = program->CaptureUntil("the progress window", [&](const Image& i) { return !progressAt(i); });
  ASSERT_FALSE(progressAt(first)) << "the progress window never showed on the display";
  KeepPicture(first, "progress");
  Image later = program->CaptureUntil("progress drawn during the run", [&](const Image& i) {
    return !SameButCaret(i, first, 0, 0, kScreenW, kTaskbarTop, nullptr);
  });
  EXPECT_FALSE(SameButCaret(later, first, 0, 0, kScreenW, kTaskbarTop, nullptr))
      << "the progress drawn during the run never reached the display";
  ASSERT_TRUE(program->XDoTool("mousemove " + std::to_string(cancel.x) + " " + std::to_string(cancel.y) + " click 1"));
  // The run ended: the progress window's caption is gone from the notebook's tabs (the focus
  // and the status line below them differ from before the run).
  auto notebookAsBefore = [&](const Image& i) { return SameButCaret(i, before, 0, 0, kScreenW, 270, nullptr); };
  Image after = program->CaptureUntil("the run ended", notebookAsBefore);
  KeepPicture(after, "cancelled");
  EXPECT_TRUE(notebookAsBefore(after)) << "the run did not end";
  std::uintmax_t archived = 0;
  for (const auto& e : fs::directory_iterator(drive))
    if (e.is_regular_file()) archived += e.file_size();
  EXPECT_GT(archived, 0u) << "no archive was written";
  EXPECT_LT(archived, total / 2) << "the run went on after Cancel";
  ASSERT_TRUE(program->Close());
  EXPECT_EQ(program->WaitForExit(), 0) << program->Output();
}

// traydemo's tray icon shows at the start (its state is Enabled): the tray at the right end of
// the taskbar holds its coloured pixels, as the program's headless screen does.
TEST_F(OnDisplay, TraydemoShowsItsTrayIconFromTheStart) {
  std::string command = std::string(TEST_BINARY_DIR "/traydemo");
  std::string out;
  Image headless = Headless(command, &out);
  ASSERT_EQ(headless.width, kScreenW) << out;
  auto iconPixels = [](const Image& i) {
    int n = 0;
    for (int y = kTaskbarTop + 4; y < kScreenH - 2; ++y)
      for (int x = kScreenW - 60; x < kScreenW - 2; ++x) {
        std::uint32_t p = i.At(x, y);
        int r = int(p >> 16) & 0xFF, g = int(p >> 8) & 0xFF, b = int(p) & 0xFF;
        n += std::max({r, g, b}) - std::min({r, g, b}) > 60;  // coloured, not the bar's greys
      }
    return n;
  };
  EXPECT_GT(iconPixels(headless), 20) << "no icon in the tray headless";
  Program program(command, root_.Work());
  ASSERT_TRUE(program.WaitForWindow()) << program.Failure();
  Image shown = program.CaptureUntil("the tray icon", [&](const Image& i) { return iconPixels(i) > 20; });
  EXPECT_GT(iconPixels(shown), 20) << "no icon in the tray on the display";
  ASSERT_TRUE(program.Close());
  EXPECT_EQ(program.WaitForExit(), 0) << program.Output();
}

// Pennaby shows the hints of its amount edit and convert button; while its About box is up
// (a modal window that disables the form) the pointer resting on them shows none, also when
// it came to rest there just before the box opened; nor does the convert button, clicked with
// no amount, over the error box it opens.
TEST_F(DrivenOnDisplay, PennabyShowsNoHintForItsControlsWhileTheAboutBoxIsUp) {
  TPennabyForm* form = ShowPennaby();
  std::uint32_t info = Rgb(GetSysColor(COLOR_INFOBK));
  auto hintPixels = [&](const Image& i) { return CountColour(i, info, 0, 0, kScreenW, kTaskbarTop); };
  struct Case {
    const char* name;
    TControl* control;
  };
  const Case cases[] = {{"amount edit", form->AmountEdit}, {"convert button", form->ConvertButton}};
  auto program = Start("Pennaby");
  // The longest a hint took to show where it may: a hint that does not show within twice
  // that, the program idle, does not show (the pause is the program's own, on its clock).
  long long hintTookMs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPoint p = c.control->ClientToScreen(TPoint{c.control->GetWidth() / 2, c.control->GetHeight() / 2});
    std::string over = "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y);
    // Without the box the hint shows: the pointer is where the test means it to be.
    ASSERT_TRUE(program->XDoTool("mousemove 5 5"));
    program->CaptureSteady(std::string("pointer away from the ") + c.name);
    const auto moved = std::chrono::steady_clock::now();
    Image hinted = HoverUntilHint(*program, "mousemove 5 5", over, std::string("the hint of the ") + c.name,
                                  [&](const Image& i) { return hintPixels(i) > 200; });
    ASSERT_GT(hintPixels(hinted), 200) << "no hint without the box";
    hintTookMs = std::max<long long>(
        hintTookMs,
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - moved).count());
    ASSERT_TRUE(program->XDoTool("mousemove 5 5"));
    Image plain = program->CaptureSteadyUntil("the hint gone", [&](const Image& i) { return hintPixels(i) == 0; });
    ASSERT_EQ(hintPixels(plain), 0) << "the hint did not go";
    // The pointer comes to rest on the control and the box opens by keys before the hint's
    // pause is over; the pointer then moves a little over the control.
    Image box = program->InputChanging(over + " key alt+h a", plain, std::string("the About box over the ") + c.name);
    ASSERT_FALSE(SameButCaret(box, plain, 0, 0, kScreenW, kScreenH, nullptr)) << "no box showed";
    ASSERT_TRUE(program->XDoTool("mousemove_relative 2 2"));
    Image resting = program->CaptureSteadyAfter(2 * hintTookMs, std::string("resting on the ") + c.name);
    KeepPicture(resting, std::string("no hint over the ") + c.name);
    EXPECT_EQ(hintPixels(resting), 0) << "a hint shows for a control the box disabled";
    ASSERT_TRUE(program->XDoTool("key Escape"));
    Image closed = program->CaptureUntil("the About box closed", [&](const Image& i) {
      return SameButCaret(i, plain, 0, 0, kScreenW, kScreenH, nullptr);
    });
    ASSERT_TRUE(SameButCaret(closed, plain, 0, 0, kScreenW, kScreenH, nullptr)) << "the box did not close";
  }
  // Convert clicked with no amount: the error box opens and the pointer stays on the button.
  TPoint convert = form->ConvertButton->ClientToScreen(
      TPoint{form->ConvertButton->GetWidth() / 2, form->ConvertButton->GetHeight() / 2});
  Image plain = program->CaptureSteady("before the convert click");
  program->InputChanging("mousemove " + std::to_string(convert.x) + " " + std::to_string(convert.y) + " click 1", plain,
                         "the error box");
  Image afterClick = program->CaptureSteadyAfter(2 * hintTookMs, "resting over the error box");
  KeepPicture(afterClick, "no hint over the error box");
  EXPECT_EQ(hintPixels(afterClick), 0) << "a hint shows over the error box";
  ASSERT_TRUE(program->Close());
  EXPECT_EQ(program->WaitForExit(), 0) << program->Output();
}

// The wheel over tavreldemo's cross-tab grid (on the sample sales table the setup makes)
// scrolls it three rows a notch, down and back up; the display shows the grid as the same
// notches show it here.
TEST_F(DrivenOnDisplay, TavreldemoCrossTabGridScrollsThreeRowsAWheelNotch) {
  TavrelTableOpened opened;
  ASSERT_NO_FATAL_FAILURE(OpenTavrelTable(&opened));
  TDBTavrel* grid = TCrossTabForm->DBTavrel1;
  ASSERT_GT(grid->GetRowCount(), grid->GetFixedRows() + grid->GetVisibleRowCount() + 6) << "too few rows to scroll";
  TPoint p = grid->ClientToScreen(TPoint{grid->GetWidth() / 2, grid->GetHeight() / 2});
  TPoint topLeft = grid->ClientToScreen(TPoint{0, 0});
  TRect area{topLeft.x, topLeft.y, topLeft.x + grid->GetClientWidth(), topLeft.y + grid->GetClientHeight()};
  D().MoveTo(p.x, p.y);
  D().RunUntilIdle();
  const int top = grid->GetTopRow();
  Image atTop = FromSurface(*win::CaptureScreen());
  D().Wheel(-WHEEL_DELTA);
  D().RunUntilIdle();
  EXPECT_EQ(grid->GetTopRow(), top + 3);
  Image oneDown = FromSurface(*win::CaptureScreen());
  D().Wheel(-WHEEL_DELTA);
  D().RunUntilIdle();
  EXPECT_EQ(grid->GetTopRow(), top + 6);
  Image twoDown = FromSurface(*win::CaptureScreen());
  D().Wheel(WHEEL_DELTA);
  D().RunUntilIdle();
  EXPECT_EQ(grid->GetTopRow(), top + 3);

  auto program = StartTavrelTable(opened, "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
  ASSERT_FALSE(HasFailure());
  auto showsGrid = [&](const Image& reference, const char* what) { return ShowsArea(*program, reference, area, what); };
  showsGrid(atTop, "the grid at its first row");
  ASSERT_TRUE(program->XDoTool("click 5"));
  showsGrid(oneDown, "one notch down");
  ASSERT_TRUE(program->XDoTool("click 5"));
  Image shown = showsGrid(twoDown, "two notches down");
  KeepPicture(shown, "wheel");
  ASSERT_TRUE(program->XDoTool("click 4"));
  showsGrid(oneDown, "one notch back up");
  ASSERT_TRUE(program->Close());
  program->WaitForExit();
}

// On tavreldemo's table form a field dragged from the headings across the top onto the left
// headings leaves no cross row field; dragged back onto the caption row, it is a cross row
// field again and the table is laid out as at the start. The display shows the grid as the same
// drags show it here.
TEST_F(DrivenOnDisplay, TavreldemoFieldDraggedToTheLeftComesBackOntoTheCaptionRow) {
  TavrelTableOpened opened;
  ASSERT_NO_FATAL_FAILURE(OpenTavrelTable(&opened));
  TDBTavrel* grid = TCrossTabForm->DBTavrel1;
  ASSERT_EQ(grid->GetCrossRows(), 1);
  const int ncols = grid->GetCrossCols();
  TPoint topLeft = grid->ClientToScreen(TPoint{0, 0});
  TRect area{topLeft.x, topLeft.y, topLeft.x + grid->GetClientWidth(), topLeft.y + grid->GetClientHeight()};
  const auto screenAt = [&](int col, int row, bool rightEnd) {
    const TRect r = grid->CellRect(col, row);
    return grid->ClientToScreen(TPoint{rightEnd ? r.right - 5 : r.left + 10, r.top + 5});
  };
  const auto drag = [&](TPoint from, TPoint to) {
    D().Drag(POINT{from.x, from.y}, POINT{to.x, to.y});
    D().MoveTo(5, 5);
    D().RunUntilIdle();
    return "mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) + " mousedown 1 mousemove " +
           std::to_string((from.x + to.x) / 2) + " " + std::to_string((from.y + to.y) / 2) + " mousemove " +
           std::to_string(to.x) + " " + std::to_string(to.y) + " mouseup 1 mousemove 5 5";
  };
  // The last heading across the top (a data column's row 0) onto the right end of the left
  // headings: the last cross column field, no cross row field left.
  const std::string away = drag(screenAt(grid->GetFixedCols() + 1, 0, false),
                                screenAt(grid->GetFixedCols() - 1, grid->GetFixedRows() + 1, true));
  ASSERT_EQ(grid->GetCrossRows(), 0);
  ASSERT_EQ(grid->GetCrossCols(), ncols + 1);
  Image awayShown = FromSurface(*win::CaptureScreen());
  // Back from its left heading onto the caption row above the data.
  const std::string back = drag(screenAt(grid->GetFixedCols() - 1, grid->GetFixedRows() + 1, false),
                                screenAt(grid->GetFixedCols(), 0, false));
  ASSERT_EQ(grid->GetCrossRows(), 1) << "the caption row took no field";
  ASSERT_EQ(grid->GetCrossCols(), ncols);
  Image backShown = FromSurface(*win::CaptureScreen());

  auto program = StartTavrelTable(opened, "mousemove 5 5");
  ASSERT_FALSE(HasFailure());
  auto showsGrid = [&](const Image& reference, const char* what) { return ShowsArea(*program, reference, area, what); };
  ASSERT_TRUE(program->WaitUntilIdle());
  ASSERT_TRUE(program->XDoTool(away));
  showsGrid(awayShown, "the field on the left, no cross row field");
  ASSERT_TRUE(program->WaitUntilIdle());
  ASSERT_TRUE(program->XDoTool(back));
  KeepPicture(showsGrid(backShown, "the field back on the caption row"), "dragged back");
  ASSERT_TRUE(program->Close());
  program->WaitForExit();
}

// Mirelle's Open Library dialog on a display of 1024x768 and on one of 640x480: here on a
// screen of that size every control of the dialog lies inside it and the dialog on the
// screen; the display shows the same screen while the dialog is up.
TEST_F(DrivenOnDisplay, MirelleOpenDialogHasEveryControlInsideAt1024x768And640x480) {
  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{1024, 768}, Case{640, 480}}) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(size);
    win::SetScreenSize(c.width, c.height);
    RegisterMirelleClasses();
    Application->SetTitle("Quazel - Style Editor");
    CreateMirelleForms();
    frmMain->Show();
    D().RunUntilIdle();
    auto* open = dynamic_cast<TControl*>(frmMain->FindComponent("btnOpen"));
    ASSERT_NE(open, nullptr);
    const TPoint openAt = open->ClientToScreen(TPoint{open->GetWidth() / 2, open->GetHeight() / 2});
    // The dialog lists the current folder: here the same as the program's.
    const std::filesystem::path folder = std::filesystem::current_path();
    std::filesystem::current_path(Root());
    Image reference;
    std::vector<std::string> outside;
    WhenIdle([&] {
      auto* dialog = dynamic_cast<TWinControl*>(FindControl(GetActiveWindow()));
      ASSERT_NE(dialog, nullptr) << "no dialog";
      RECT dr;
      GetWindowRect(dialog->GetHandle(), &dr);
      if (dr.left < 0 || dr.top < 0 || dr.right > c.width || dr.bottom > c.height) outside.push_back("the dialog");
      std::function<void(TWinControl*)> check = [&](TWinControl* parent) {
        for (int i = 0; i < parent->GetControlCount(); ++i) {
          TControl* child = parent->GetControls(i);
          if (!child->GetVisible()) continue;
          TRect b = child->GetBoundsRect();
          if (b.left < 0 || b.top < 0 || b.right > parent->GetClientWidth() || b.bottom > parent->GetClientHeight())
            outside.push_back(child->GetName() + " of " + parent->GetName());
          if (auto* w = dynamic_cast<TWinControl*>(child)) check(w);
        }
      };
      check(dialog);
      D().MoveTo(5, 5);
      D().RunUntilIdle();
      reference = FromSurface(*win::CaptureScreen());
      D().Key(VK_ESCAPE);
    });
    ClickOn(open);
    D().RunUntilIdle();
    std::filesystem::current_path(folder);
    EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
    ASSERT_EQ(reference.width, c.width);
    KeepPicture(reference, "headless " + size);
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();

    Program program("env COLLECTION_SCREEN=" + size + " " TEST_BINARY_DIR "/Mirelle", Root());
    ASSERT_TRUE(program.WaitForWindow()) << program.Failure();
    program.CaptureSteady("started " + size);
    // Pointer places in the program's window (smaller than the X server's screen at 640x480).
    auto inWindow = [&](int x, int y) {
      return "mousemove --window " + std::to_string(program.Window()) + " " + std::to_string(x) + " " + std::to_string(y);
    };
    ASSERT_TRUE(program.XDoTool(inWindow(openAt.x, openAt.y) + " click 1 " + inWindow(5, 5)));
    const int taskbarTop = c.height - 28;
    Image shown = program.CaptureUntil("the Open Library dialog at " + size, [&](const Image& i) {
      return SameButCaret(i, reference, 0, 0, c.width, taskbarTop, nullptr);
    });
    KeepPicture(shown, size);
    std::string why;
    EXPECT_TRUE(SameButCaret(shown, reference, 0, 0, c.width, taskbarTop, &why)) << why;
    ASSERT_TRUE(program.XDoTool("key Escape"));
    ASSERT_TRUE(program.Signal(SIGTERM));
    program.WaitForExit();
  }
  win::SetScreenSize(kScreenW, kScreenH);
}

TEST_F(DrivenOnDisplay, MathexprtestShowsTheValueBcGives) {
  const std::string expression = "2*(3+4)/5-1.25";
  TOvrentaTestForm::RegisterFormClasses();
  TOvrentaTestForm* form = nullptr;
  Application->CreateForm(&form);
  form->Show();
  D().RunUntilIdle();
  ClickOn(form->ExpressionEdit);
  D().Key(VK_END);
  D().Type("\b" + expression);
  ClickOn(form->EvaluateButton);
  D().MoveTo(5, 5);
  D().RunUntilIdle();
  std::string bc = Shell("echo '" + expression + "' | bc -l");
  ASSERT_FALSE(bc.empty()) << "bc is missing: install the Debian package bc";
  EXPECT_NEAR(std::atof(form->ResultEdit->GetText().c_str()), std::atof(bc.c_str()), 1e-9)
      << form->ResultEdit->GetText() << " against bc's " << bc;

  auto program = Start("mathexprtest");
  ASSERT_TRUE(program->XDoTool(ClickAt(form->ExpressionEdit) + " key End BackSpace type '" + expression + "'"));
  ASSERT_TRUE(program->XDoTool(ClickAt(form->EvaluateButton) + " mousemove 5 5"));
  ExpectDisplayShowsReference(*program);
}

}  // namespace
