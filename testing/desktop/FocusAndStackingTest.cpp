// Keyboard focus, modal boxes and stacking of the programs' desktop windows, each case on the
// private Xvfb both without a window manager (a bare X display: the program itself stacks its
// windows and hands the keyboard focus on) and with one: a message box owns the keys while it
// is up, the focus comes back to the window under a dialog once the dialog closes, and a form
// opened later shows above the forms opened before it; a caption shows once.
#include "XDisplay.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <testing/TempRoot.h>
#include <win/System.h>

using namespace display_test;

namespace {

enum class Manager { None, Openbox };

std::string NameOf(const ::testing::TestParamInfo<Manager>& info) {
  return info.param == Manager::None ? "BareDisplay" : "WithWindowManager";
}

std::string Window(const Program& p) { return std::to_string(p.Window()); }

// `program` started as desktop windows in a folder of its own, its window titled `title` found.
class FocusAndStacking : public ::testing::TestWithParam<Manager> {
protected:
  void SetUp() override {
    ASSERT_TRUE(XServer::Get().Error().empty()) << XServer::Get().Error();
    if (GetParam() == Manager::None) {
      XServer::Get().StopWindowManager();
    } else {
      std::string wm = XServer::Get().StartWindowManager();
      ASSERT_TRUE(wm.empty()) << wm;
    }
  }
  std::unique_ptr<Program> Start(const std::string& commandLine, const std::string& title,
                                 ProgramInput input = ProgramInput::Null) {
    const std::string folder = root_.Path("run" + std::to_string(++runs_));
    std::filesystem::create_directories(folder);
    auto p = std::make_unique<Program>("env COLLECTION_DESKTOP=windows " + commandLine, folder, input);
    EXPECT_TRUE(p->WaitForWindowTitled(title)) << p->Failure();
    return p;
  }
  // Clicks a point of the client area of the program's current window, a client area of
  // `clientW` x `clientH`: the window shows it alone where a window manager frames it, and
  // within the program's own frame and caption (and menu bar) on a bare display.
  static bool ClickAt(Program& p, int clientW, int clientH, int x, int y) {
    const Geometry g = p.WindowGeometry();
    const int border = (g.width - clientW) / 2, top = g.height - clientH - border;
    return p.XDoTool("mousemove --window " + Window(p) + " " + std::to_string(x + border) + " " +
                     std::to_string(y + top) + " click 1");
  }
  // tavreldemo over the sample table, its table form opened by a click and drawn.
  void OpenTavrelTable(std::unique_ptr<Program>* demo) {
    int status = 0;
    const std::string made = testing_support::RunCommand(
        "bash '" PROJECT_SOURCE_DIR "/scripts/setup.d/tavrel-sample.sh' '" PROJECT_SOURCE_DIR "' 2>&1", &status);
    ASSERT_EQ(status, 0) << made;
    *demo = Start(TEST_BINARY_DIR "/tavreldemo", "MainForm");
    ASSERT_FALSE(HasFailure());
    (*demo)->CaptureSteady("the main form");
    ASSERT_TRUE(ClickAt(**demo, 400, 180, 199, 75));  // "TDBTavrel Demo Link with TTable"
    ASSERT_TRUE((*demo)->WaitForWindowTitled("TCrossTabForm")) << (*demo)->Failure();
    (*demo)->CaptureSteady("the cross-tab form");
  }
  testing_support::TempRoot root_{"focusstacking"};
  int runs_ = 0;
};

// The part of a picture within `area` (black outside the picture).
Image Crop(const Image& screen, const Geometry& area) {
  Image part;
  part.width = area.width;
  part.height = area.height;
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x)
      part.rgb.push_back(x >= 0 && y >= 0 && x < screen.width && y < screen.height ? screen.At(x, y) : 0);
  return part;
}

std::vector<std::string> Printouts() {
  std::vector<std::string> files;
  const std::string folder = std::string(std::getenv("COLLECTION_SETTINGS_ROOT")) + "/printouts";
  if (std::filesystem::is_directory(folder))
    for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path().filename().string());
  return files;
}

// The cross-tab demo's Print writes the report and says where in a message box. Return and
// Escape in the box close it and print nothing more (the key does not reach the Print button
// under the box); then the keys reach the form again: Return on the focused Print prints a
// second time, once.
TEST_P(FocusAndStacking, TheMessageBoxOwnsTheKeysWhileItIsUp) {
  std::unique_ptr<Program> demo;
  ASSERT_NO_FATAL_FAILURE(OpenTavrelTable(&demo));
  ASSERT_TRUE(ClickAt(*demo, 820, 600, 428, 64));  // Print
  struct Step {
    const char* key;
    std::size_t printed;  // reports written once the box is closed
  };
  for (const Step& step : {Step{"Return", 1}, Step{"Escape", 2}}) {
    ASSERT_TRUE(demo->WaitForWindowTitled("Information")) << demo->Failure();
    KeepPicture(demo->CaptureSteady(std::string("the box before ") + step.key), std::string("box-") + step.key);
    ASSERT_TRUE(demo->XDoTool(std::string("key ") + step.key));
    ASSERT_TRUE(demo->WaitUntilNoWindowTitled("Information")) << step.key << ": " << demo->Failure();
    ASSERT_TRUE(demo->WaitUntilIdle());
    EXPECT_EQ(Printouts().size(), step.printed) << step.key << " in the box reached the Print button";
    // The focus is back on Print: Return prints again (the box of the second report).
    if (step.printed == 1) {
      ASSERT_TRUE(demo->XDoTool("key Return"));
    }
  }
  ASSERT_TRUE(demo->Signal(SIGTERM));
  demo->WaitForExit();
}

// A form the program hides stays hidden: the cross-tab demo's table form closed by Escape (its
// Close button) goes from the display and does not come back (on a bare display the display
// library took its unmapping for a minimise, which showed it again, minimised, scroll bars and
// all); the main form then has the keys, and Escape there ends the program.
TEST_P(FocusAndStacking, AFormClosedByTheProgramStaysGone) {
  std::unique_ptr<Program> demo;
  ASSERT_NO_FATAL_FAILURE(OpenTavrelTable(&demo));
  ASSERT_TRUE(demo->XDoTool("key Escape"));
  ASSERT_TRUE(demo->WaitUntilNoWindowTitled("TCrossTabForm")) << demo->Failure();
  ASSERT_TRUE(demo->WaitUntilIdle());
  EXPECT_TRUE(demo->WaitUntilNoWindowTitled("TCrossTabForm")) << "the closed form came back: " << demo->Failure();
  ASSERT_TRUE(demo->WaitForWindowTitled("MainForm")) << demo->Failure();
  ASSERT_TRUE(demo->XDoTool("key Escape"));
  EXPECT_EQ(demo->WaitForExit(), 0) << demo->Output();
}

// The Example's Sample 2 box: Ctrl+A asks for a new country in an input box; once it is
// closed with Return, the keys reach Sample 2 again (a second Ctrl+A asks again), and Escape
// closes the second input box.
TEST_P(FocusAndStacking, TheFocusComesBackToTheFormUnderAClosedDialog) {
  auto example = Start(TEST_BINARY_DIR "/Example", "A view of the Vellup Component");
  ASSERT_FALSE(HasFailure());
  example->CaptureSteady("the example");
  ASSERT_TRUE(ClickAt(*example, 620, 461, 309, 62));   // the "Other Styles" page
  example->CaptureSteady("other styles");
  ASSERT_TRUE(ClickAt(*example, 620, 461, 539, 410));  // Sample 2
  ASSERT_TRUE(example->WaitForWindowTitled("Sample 2")) << example->Failure();
  example->CaptureSteady("sample 2");
  ASSERT_TRUE(ClickAt(*example, 583, 378, 110, 100));  // its list of countries
  example->CaptureSteady("the list focused");
  ASSERT_TRUE(example->XDoTool("key Escape"));  // its drop-down closed
  example->CaptureSteady("the list closed");
  // (xdotool's `type` takes every argument after it as text: the key comes by itself.)
  for (const char* answer : {"type Zembla", "key Escape"}) {
    ASSERT_TRUE(example->XDoTool("key ctrl+a"));
    ASSERT_TRUE(example->WaitForWindowTitled("Give in the new country"))
        << "Ctrl+A after " << answer << ": " << example->Failure();
    KeepPicture(example->CaptureSteady("the input box"), std::string("input-box-") + answer);
    ASSERT_TRUE(example->XDoTool(answer));
    if (std::string(answer).rfind("type", 0) == 0) {
      ASSERT_TRUE(example->XDoTool("key Return"));
    }
    ASSERT_TRUE(example->WaitUntilNoWindowTitled("Give in the new country")) << example->Failure();
    ASSERT_TRUE(example->WaitUntilIdle());
  }
  ASSERT_TRUE(example->Signal(SIGTERM));
  example->WaitForExit();
}

// The programs' message boxes and about boxes: once a box is answered by its key, the keys
// reach the form again (its menu by Alt and a letter, or the focused button that opened the box
// by Return).
TEST_P(FocusAndStacking, AfterAMessageBoxTheKeysReachTheFormAgain) {
  struct Row {
    const char* program;
    const char* title;
    int clientW, clientH;
    std::vector<std::string> open;  // xdotool commands; "click X Y" clicks a point of the client area
    const char* box;
    const char* answer;
    std::vector<std::string> again;
    const char* boxAgain;
  };
  const Row rows[] = {
      {"Pennaby", "Pennaby Demonstration Program", 480, 290, {"type abc", "key Return"}, "Error", "Return",
       {"key alt+h", "key a"}, "Information"},
      {"Receiver", "RECEIVER", 440, 260, {"click 273 220"}, "Information", "Escape", {"key Return"}, "Information"},
      {"xbasedemo", "Brisko Functions 2.0 Demo (32 bit)", 0, 0, {"key alt+h", "key a"}, "Information", "Return",
       {"key alt+h", "key a"}, "Information"},
      // (The about box has only its OK button: Return answers it, Escape does not.)
      {"Fennick", "Fennick Version 1.0", 0, 0, {"key alt+h", "key a"}, "About Fennick", "Return", {"key alt+h", "key a"},
       "About Fennick"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.program);
    auto p = Start(std::string(TEST_BINARY_DIR "/") + row.program, row.title);
    ASSERT_FALSE(HasFailure());
    p->CaptureSteady(std::string(row.program) + " started");
    auto run = [&](const std::vector<std::string>& steps) {
      for (const std::string& step : steps) {
        int x = 0, y = 0;
        if (std::sscanf(step.c_str(), "click %d %d", &x, &y) == 2) {
          if (!ClickAt(*p, row.clientW, row.clientH, x, y)) return false;
        } else if (!p->XDoTool(step)) {
          return false;
        }
      }
      return true;
    };
    ASSERT_TRUE(run(row.open));
    ASSERT_TRUE(p->WaitForWindowTitled(row.box)) << p->Failure();
    p->CaptureSteady(std::string(row.program) + " box");
    ASSERT_TRUE(p->XDoTool(std::string("key ") + row.answer));
    ASSERT_TRUE(p->WaitUntilNoWindowTitled(row.box)) << p->Failure();
    ASSERT_TRUE(p->WaitForWindowTitled(row.title)) << p->Failure();
    ASSERT_TRUE(p->WaitUntilIdle());
    ASSERT_TRUE(run(row.again));
    ASSERT_TRUE(p->WaitForWindowTitled(row.boxAgain)) << "the keys did not reach the form: " << p->Failure();
    KeepPicture(p->CaptureSteady(std::string(row.program) + " box again"), std::string(row.program) + "-box-again");
    ASSERT_TRUE(p->XDoTool(std::string("key ") + row.answer));
    ASSERT_TRUE(p->WaitUntilNoWindowTitled(row.boxAgain)) << p->Failure();
    ASSERT_TRUE(p->Signal(SIGTERM));
    p->WaitForExit();
  }
}

// The IDE host's add-in search form, opened after the inspector and overlapping it and the
// designed form, shows above them on the display as it does on the program's own desktop
// headless: its inside is found in the headless picture of the same steps (no caption or
// part of the windows below drawn across it).
TEST_P(FocusAndStacking, AFormOpenedLaterShowsAboveTheOnesBeforeIt) {
  const std::string steps = root_.Path("steps.txt"), headlessPicture = root_.Path("headless.png");
  testing_support::WriteFile(steps, "addin " TEST_BINARY_DIR "/tarvish3.so\nclick WendrithItem\nscreenshot " +
                                        headlessPicture + "\n");
  const std::string out = testing_support::RunCommand("cd " + root_.Work() + " && env -u DISPLAY COLLECTION_HEADLESS=1 "
                                                      "timeout 60 " TEST_BINARY_DIR "/idehost " + steps + " 2>&1");
  const Image headless = ReadPng(headlessPicture);
  ASSERT_FALSE(headless.Empty()) << out;
  auto ide = Start(TEST_BINARY_DIR "/idehost --desktop", "Object Inspector", ProgramInput::Terminal);
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(ide->WaitForOutput("idehost> ")) << ide->Output();
  ASSERT_TRUE(ide->Command("addin " TEST_BINARY_DIR "/tarvish3.so\nclick WendrithItem\n", "idehost> "))
      << ide->Output();
  ASSERT_TRUE(ide->WaitForWindowTitled("Wendrith")) << ide->Failure();
  // Well inside the form (its caption and frame aside where the program draws them).
  std::pair<int, int> at{-1, -1};
  Image shown = ide->CaptureUntil("the search form above the others", [&](const Image& i) {
    if (i.width < 200 || i.height < 200) return false;
    at = Locate(headless, Crop(i, Geometry{8, 30, i.width - 16, i.height - 38}));
    return at.first >= 0;
  });
  KeepPicture(shown, "search-form-on-the-display");
  EXPECT_GE(at.first, 0) << "the search form does not show whole above the windows opened before it";
  ASSERT_TRUE(ide->Signal(SIGTERM));
  ide->WaitForExit();
}

// A form's caption shows once: drawn by the window manager where one runs (the program's
// window holds the inside of the form), by the program on a bare display (its window holds the
// whole form, the caption in the active colour), where a drag on the caption moves the window
// and a click on the close box closes it.
TEST_P(FocusAndStacking, ACaptionShowsOnceAndWorksOnABareDisplayToo) {
  constexpr int kFormW = 440, kFormH = 260;  // Receiver's client area
  auto receiver = Start(TEST_BINARY_DIR "/Receiver", "RECEIVER");
  ASSERT_FALSE(HasFailure());
  const std::uint32_t activeCaption = [] {
    const COLORREF c = GetSysColor(COLOR_ACTIVECAPTION);
    return std::uint32_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
  }();
  auto captionPixels = [&](const Image& i) { return CountColour(i, activeCaption, 0, 0, i.width, std::min(i.height, 24)); };
  if (GetParam() == Manager::Openbox) {
    Image shown = receiver->CaptureSteady("receiver framed by the window manager");
    EXPECT_EQ(shown.width, kFormW);
    EXPECT_EQ(shown.height, kFormH);
    EXPECT_EQ(captionPixels(shown), 0) << "a second caption inside the window manager's frame";
    ASSERT_TRUE(receiver->Close());
    EXPECT_EQ(receiver->WaitForExit(), 0) << receiver->Output();
    return;
  }
  Image shown = receiver->CaptureSteadyUntil("receiver with its caption", [&](const Image& i) { return captionPixels(i) > 1000; });
  KeepPicture(shown, "receiver-bare");
  EXPECT_GT(shown.width, kFormW);
  EXPECT_GT(shown.height, kFormH + 18);
  EXPECT_GT(captionPixels(shown), 1000) << "no caption drawn";
  const Geometry before = receiver->WindowGeometry();
  // A quick drag: the window moves under the pointer while later motions are still on their way.
  ASSERT_TRUE(receiver->XDoTool("mousemove --window " + Window(*receiver) + " 120 10 mousedown 1 mousemove_relative 20 15 "
                                "mousemove_relative 20 15 mousemove_relative 20 15 mousemove_relative 20 15 mouseup 1"));
  Geometry after;
  for (Deadline deadline;; Deadline::NextLook()) {
    after = receiver->WindowGeometry();
    if ((after.x == before.x + 80 && after.y == before.y + 60) || deadline.Passed()) break;
  }
  EXPECT_EQ(after.x, before.x + 80) << "the caption did not move the window";
  EXPECT_EQ(after.y, before.y + 60);
  ASSERT_TRUE(receiver->WaitUntilIdle());
  ASSERT_TRUE(receiver->XDoTool("mousemove --window " + Window(*receiver) + " " + std::to_string(after.width - 14) +
                                " 11 click 1"));  // the close box
  EXPECT_EQ(receiver->WaitForExit(), 0) << receiver->Output();
}

INSTANTIATE_TEST_SUITE_P(BothWays, FocusAndStacking, ::testing::Values(Manager::None, Manager::Openbox), NameOf);

// What only a bare display does (a window manager keeps a minimised window itself).
class OnABareDisplay : public FocusAndStacking {};

// A form minimised on a bare display (Alt+Space, Minimize: nothing could show it as an icon)
// leaves the display instead of staying there as a picture that no longer answers; when the
// program shows it again (the main form's button), it comes back restored, as it was (its
// layout and scroll position kept while it was minimised), and takes the keys: Escape closes it.
TEST_P(OnABareDisplay, AMinimisedFormComesBackWhenTheProgramShowsIt) {
  std::unique_ptr<Program> demo;
  ASSERT_NO_FATAL_FAILURE(OpenTavrelTable(&demo));
  const Image before = demo->CaptureSteady("the table form");
  ASSERT_TRUE(demo->XDoTool("key alt+space"));
  ASSERT_TRUE(demo->WaitUntilIdle());
  ASSERT_TRUE(demo->XDoTool("key n"));  // Mi&nimize
  EXPECT_TRUE(demo->WaitUntilNoWindowTitled("TCrossTabForm")) << "the minimised form stayed on the display";
  ASSERT_TRUE(demo->WaitForWindowTitled("MainForm")) << demo->Failure();
  demo->CaptureSteady("the main form with the table form minimised");
  ASSERT_TRUE(ClickAt(*demo, 400, 180, 199, 75));  // "TDBTavrel Demo Link with TTable" again
  ASSERT_TRUE(demo->WaitForWindowTitled("TCrossTabForm")) << demo->Failure();
  const Image after = demo->CaptureSteady("the table form back");
  std::string why;
  EXPECT_TRUE(SameButCaret(after, before, 0, 0, before.width, before.height, &why))
      << "the form came back otherwise: " << why << "; " << KeepPicture(before, "before-minimise") << ", "
      << KeepPicture(after, "restored");
  ASSERT_TRUE(demo->XDoTool("key Escape"));
  EXPECT_TRUE(demo->WaitUntilNoWindowTitled("TCrossTabForm")) << demo->Failure();
  ASSERT_TRUE(demo->WaitForWindowTitled("MainForm")) << demo->Failure();
  ASSERT_TRUE(demo->XDoTool("key Escape"));
  EXPECT_EQ(demo->WaitForExit(), 0) << demo->Output();
}

INSTANTIATE_TEST_SUITE_P(Only, OnABareDisplay, ::testing::Values(Manager::None), NameOf);

}  // namespace
