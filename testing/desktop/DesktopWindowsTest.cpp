// The programs' windows as windows of the user's desktop (COLLECTION_DESKTOP=windows), on a
// private Xvfb of 1280x800 with a window manager: each form is a window of its own found by its
// caption, placed on the real screen, showing its whole form beside another program's; a
// dialog stays above its form; the window manager's close button, minimise and restore reach
// the program.
#include "XDisplay.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <testing/TempRoot.h>

// After the test framework: X11's macros (None, Bool) would change its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace display_test;

namespace {

constexpr int kScreenW = 1280, kScreenH = 800;
// Receiver's and Broadcaster's forms: a client area of 440x260 and no menu bar.
constexpr int kFormW = 440, kFormH = 260, kButtonsTop = 195;

struct XServerOfThisTest {
  XServerOfThisTest() { XServer::UseScreen(std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24"); }
} useScreen;

bool Overlap(const Geometry& a, const Geometry& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// What the window manager knows of the screen's windows.
class XQuery {
public:
  XQuery() : d_(XOpenDisplay(XServer::Get().Display().c_str())) {}
  ~XQuery() {
    if (d_) XCloseDisplay(d_);
  }
  // The window a window is transient for (0: none).
  unsigned long TransientFor(unsigned long window) {
    ::Window parent = 0;
    return d_ && XGetTransientForHint(d_, window, &parent) ? parent : 0;
  }
  // The managed windows, bottom first.
  std::vector<unsigned long> Stacking() {
    return d_ ? WindowPropertyItems(d_, DefaultRootWindow(d_), "_NET_CLIENT_LIST_STACKING", "WINDOW", 4096)
              : std::vector<unsigned long>();
  }
  // Whether the window is minimised (the window manager's iconic state).
  bool Iconic(unsigned long window) {
    if (!d_) return false;
    const std::vector<unsigned long> state = WindowPropertyItems(d_, window, "WM_STATE", "WM_STATE", 2);
    return !state.empty() && state[0] == IconicState;
  }

private:
  Display* d_;
};

class DesktopWindows : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(XServer::Get().Error().empty()) << XServer::Get().Error();
    std::string wm = XServer::Get().StartWindowManager();
    ASSERT_TRUE(wm.empty()) << wm;
  }
  // The program headless with COLLECTION_SCREENSHOT: its virtual screen.
  Image Headless(const std::string& program) {
    std::string shot = root_.Path("headless-" + std::to_string(++headlessRuns_) + ".png");
    std::string out = testing_support::RunCommand("cd " + root_.Work() + " && env -u DISPLAY -u WAYLAND_DISPLAY "
                                                  "COLLECTION_HEADLESS=1 COLLECTION_SCREENSHOT=" + shot + " timeout 20 " +
                                                  std::string(TEST_BINARY_DIR "/") + program + " </dev/null 2>&1");
    Image image = ReadPng(shot);
    EXPECT_FALSE(image.Empty()) << out;
    return image;
  }
  // The program as a window of the desktop, found by its form's caption: asked for, or by
  // default (no COLLECTION_DESKTOP).
  enum class Mode { Asked, Default };
  std::unique_ptr<Program> Start(const std::string& program, const std::string& caption, Mode mode = Mode::Asked) {
    std::string folder = root_.Path(program);
    testing_support::RunCommand("mkdir -p " + folder);
    const std::string env = mode == Mode::Asked ? "env COLLECTION_DESKTOP=windows " : "env -u COLLECTION_DESKTOP ";
    auto p = std::make_unique<Program>(env + TEST_BINARY_DIR "/" + program, folder);
    EXPECT_TRUE(p->WaitForWindowTitled(caption)) << p->Failure();
    return p;
  }
  // Waits until the window shows a part of `headless` as large as the form; returns where.
  static std::pair<int, int> ShowsWholeForm(Program& p, const Image& headless, const std::string& what) {
    std::pair<int, int> at{-1, -1};
    Image shown = p.CaptureUntil(what, [&](const Image& i) {
      if (i.width != kFormW || i.height != kFormH) return false;
      at = Locate(headless, i);
      return at.first >= 0;
    });
    KeepPicture(shown, what);
    return at;
  }
  // Waits until the window shows a part of `headless` as large as itself; returns where.
  static std::pair<int, int> ShowsItsPartOf(Program& p, const Image& headless, const std::string& what) {
    std::pair<int, int> at{-1, -1};
    Image shown = p.CaptureUntil(what, [&](const Image& i) {
      at = Locate(headless, i);
      return at.first >= 0;
    });
    KeepPicture(shown, what);
    return at;
  }
  testing_support::TempRoot root_{"desktopwindows"};
  int headlessRuns_ = 0;
};

// Started together, Receiver and Broadcaster are two windows of the desktop captioned as their
// forms, placed in the middle of the real screen (1280x800, not the 1024x768 of the virtual
// desktop); moved side by side, each shows its whole form as it draws it headless.
TEST_F(DesktopWindows, TwoProgramsAreTwoWindowsSideBySideEachShowingItsWholeForm) {
  const Image receiverHeadless = Headless("Receiver"), broadcasterHeadless = Headless("Broadcaster");
  auto receiver = Start("Receiver", "RECEIVER");
  auto broadcaster = Start("Broadcaster", "BROADCASTER");
  ASSERT_FALSE(HasFailure());
  for (Program* p : {receiver.get(), broadcaster.get()}) {
    ASSERT_TRUE(p->WaitUntilIdle());
    Geometry g = p->WindowGeometry();
    EXPECT_EQ(g.width, kFormW);
    EXPECT_EQ(g.height, kFormH);
    // Centred on the screen the program sees, give or take the window manager's frame.
    EXPECT_NEAR(g.x + g.width / 2, kScreenW / 2, 40);
    EXPECT_NEAR(g.y + g.height / 2, kScreenH / 2, 40);
  }
  ASSERT_TRUE(receiver->XDoTool("windowmove " + std::to_string(receiver->Window()) + " 40 80"));
  ASSERT_TRUE(broadcaster->XDoTool("windowmove " + std::to_string(broadcaster->Window()) + " 640 80"));
  for (Deadline deadline; Overlap(receiver->WindowGeometry(), broadcaster->WindowGeometry()); Deadline::NextLook())
    ASSERT_FALSE(deadline.Passed()) << "the windows were not moved apart";
  EXPECT_GE(ShowsWholeForm(*receiver, receiverHeadless, "receiver-beside").first, 0);
  EXPECT_GE(ShowsWholeForm(*broadcaster, broadcasterHeadless, "broadcaster-beside").first, 0);
  // The program followed the move: a click on a button lands on it where it now is (Exit).
  // The receiver is not the active window: the one click both activates it and presses Exit.
  ASSERT_TRUE(broadcaster->XDoTool("windowactivate --sync " + std::to_string(broadcaster->Window())));
  ASSERT_TRUE(receiver->XDoTool("mousemove --window " + std::to_string(receiver->Window()) + " 377 220 click 1"));
  EXPECT_EQ(receiver->WaitForExit(), 0) << receiver->Output();
  ASSERT_TRUE(broadcaster->Close());
  EXPECT_EQ(broadcaster->WaitForExit(), 0) << broadcaster->Output();
}

// A dialog is a window of its own, transient for its form's window, and stays above it when
// the form is activated; closed, the form shows whole again.
TEST_F(DesktopWindows, DialogStaysAboveItsForm) {
  const Image headless = Headless("Receiver");
  auto receiver = Start("Receiver", "RECEIVER");
  ASSERT_FALSE(HasFailure());
  const unsigned long form = receiver->Window();
  ASSERT_GE(ShowsWholeForm(*receiver, headless, "receiver-before-dialog").first, 0);
  const Image before = receiver->CaptureSteady("receiver-before-dialog");
  // "Server's IP" shows the address in a message box.
  ASSERT_TRUE(receiver->XDoTool("mousemove --window " + std::to_string(form) + " 273 220 click 1"));
  ASSERT_TRUE(receiver->WaitForWindowTitled("Information")) << receiver->Failure();
  const unsigned long dialog = receiver->Window();
  ASSERT_NE(dialog, form);
  XQuery x;
  EXPECT_EQ(x.TransientFor(dialog), form);
  // Activating the form (as a click on it would) keeps the dialog above it.
  receiver->XDoTool("windowactivate " + std::to_string(form));
  receiver->WaitUntilIdle();
  std::vector<unsigned long> stacking = x.Stacking();
  auto formAt = std::find(stacking.begin(), stacking.end(), form), dialogAt = std::find(stacking.begin(), stacking.end(), dialog);
  ASSERT_NE(formAt, stacking.end());
  ASSERT_NE(dialogAt, stacking.end());
  EXPECT_GT(dialogAt - stacking.begin(), formAt - stacking.begin()) << "the dialog went below its form";
  Image box = receiver->CaptureSteady("dialog");
  EXPECT_GT(box.width, 100);
  ASSERT_TRUE(receiver->XDoTool("windowactivate --sync " + std::to_string(dialog) + " key Return"));
  ASSERT_TRUE(receiver->WaitForWindowTitled("RECEIVER"));
  EXPECT_EQ(receiver->Window(), form);
  // As before the dialog came (where it lay too) above the row of buttons, where the focus
  // now shows on "Server's IP".
  std::string why;
  Image after = receiver->CaptureSteadyUntil("receiver-after-dialog", [&](const Image& i) {
    return SameButCaret(i, before, 0, 0, kFormW, kButtonsTop, nullptr);
  });
  EXPECT_TRUE(SameButCaret(after, before, 0, 0, kFormW, kButtonsTop, &why)) << why;
  ASSERT_TRUE(receiver->Close());
  EXPECT_EQ(receiver->WaitForExit(), 0) << receiver->Output();
}

// The window manager minimises the form and restores it: the window stays minimised while the
// program runs on, and shows its whole form again when restored. Desktop windows are what a
// display shows when COLLECTION_DESKTOP does not say.
TEST_F(DesktopWindows, MinimisedAndRestoredByTheWindowManager) {
  const Image headless = Headless("Broadcaster");
  auto broadcaster = Start("Broadcaster", "BROADCASTER", Mode::Default);
  ASSERT_FALSE(HasFailure());
  const unsigned long form = broadcaster->Window();
  ASSERT_GE(ShowsWholeForm(*broadcaster, headless, "before-minimise").first, 0);
  XQuery x;
  ASSERT_TRUE(broadcaster->XDoTool("windowminimize " + std::to_string(form)));
  for (Deadline deadline; !x.Iconic(form); Deadline::NextLook()) ASSERT_FALSE(deadline.Passed()) << "not minimised";
  ASSERT_TRUE(broadcaster->WaitUntilIdle());
  EXPECT_TRUE(x.Iconic(form)) << "the program brought its window back";
  ASSERT_TRUE(broadcaster->XDoTool("windowactivate " + std::to_string(form)));
  for (Deadline deadline; x.Iconic(form); Deadline::NextLook()) ASSERT_FALSE(deadline.Passed()) << "not restored";
  EXPECT_GE(ShowsWholeForm(*broadcaster, headless, "restored").first, 0);
  ASSERT_TRUE(broadcaster->WaitUntilIdle());
  EXPECT_FALSE(x.Iconic(form)) << "the program minimised its window again";
  ASSERT_TRUE(broadcaster->Close());
  EXPECT_EQ(broadcaster->WaitForExit(), 0) << broadcaster->Output();
}

// The window manager's maximise is the form's own: the form takes the size the window manager
// gives it, draws itself whole at that size and stays maximised; the window manager's restore
// brings back the form's own size, which stays.
TEST_F(DesktopWindows, WindowManagersMaximiseAndRestoreAreTheForms) {
  auto demo = Start("traydemo", "MainForm");
  ASSERT_FALSE(HasFailure());
  const unsigned long form = demo->Window();
  ASSERT_TRUE(demo->WaitUntilIdle());
  const Geometry before = demo->WindowGeometry();
  const Image normal = demo->CaptureSteady("normal");
  ASSERT_GT(normal.width, 250);
  const std::uint32_t face = normal.At(normal.width - 4, 4);  // the form, right of its buttons
  AskToMaximize(form, true);
  Image maximized = demo->CaptureSteadyUntil("maximised", [&](const Image& i) {
    // The form's face at its right edge and its bottom (above the program's own tray window,
    // which shows in the work area's corner): drawn whole at the new size.
    return i.width > kScreenW / 2 && i.height > kScreenH / 2 &&
           CountColour(i, face, i.width - 40, i.height - 80, i.width, i.height - 40) == 40 * 40 &&
           CountColour(i, face, 0, i.height - 40, 40, i.height) == 40 * 40;
  });
  KeepPicture(maximized, "maximised");
  ASSERT_TRUE(demo->WaitUntilIdle());
  EXPECT_TRUE(IsMaximized(form)) << "the program undid the maximise";
  AskToMaximize(form, false);
  for (Deadline deadline; demo->WindowGeometry().width != before.width; Deadline::NextLook())
    ASSERT_FALSE(deadline.Passed()) << "not restored to the form's own size";
  ASSERT_TRUE(demo->WaitUntilIdle());
  EXPECT_FALSE(IsMaximized(form)) << "the program maximised its window again";
  EXPECT_EQ(demo->WindowGeometry().height, before.height);
  ASSERT_TRUE(demo->Close());
  EXPECT_EQ(demo->WaitForExit(), 0) << demo->Output();
}

// Form by form: each program's first form, a window of the desktop, shows what the program
// draws there headless.
TEST_F(DesktopWindows, EachProgramsFormShowsWhatItDrawsHeadless) {
  struct Case {
    const char* program;
    const char* caption;
  };
  const Case cases[] = {{"traydemo", "MainForm"},
                        {"Pennaby", "Pennaby Demonstration Program"},
                        {"xbasedemo", "Brisko Functions 2.0 Demo (32 bit)"},
                        {"printerdemo", "Dantry"},
                        {"Receiver", "RECEIVER"},
                        {"Broadcaster", "BROADCASTER"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const Image headless = Headless(c.program);
    auto program = Start(c.program, c.caption);
    if (headless.Empty() || HasFailure()) continue;
    EXPECT_TRUE(program->WaitUntilIdle());
    EXPECT_GE(ShowsItsPartOf(*program, headless, std::string(c.program) + "-form").first, 0);
    EXPECT_TRUE(program->Close());
    EXPECT_EQ(program->WaitForExit(), 0) << program->Output();
  }
}

// The IDE host's windows one by one: the main window (menu bar and palette) and the object
// inspector each show what they draw on the headless desktop, at the same places relative to
// each other.
TEST_F(DesktopWindows, IdeHostWindowsShowWhatTheyDrawHeadless) {
  const Image headless = Headless("idehost --desktop");
  ASSERT_FALSE(headless.Empty());
  Program ide("env COLLECTION_DESKTOP=windows " TEST_BINARY_DIR "/idehost --desktop", root_.Work());
  ASSERT_TRUE(ide.WaitForWindowTitled("idehost")) << ide.Failure();
  ASSERT_TRUE(ide.WaitUntilIdle());
  const std::pair<int, int> main = ShowsItsPartOf(ide, headless, "ide-main");
  const Geometry mainPlace = ide.WindowGeometry();
  ASSERT_TRUE(ide.WaitForWindowTitled("Object Inspector")) << ide.Failure();
  const std::pair<int, int> inspector = ShowsItsPartOf(ide, headless, "ide-inspector");
  const Geometry inspectorPlace = ide.WindowGeometry();
  ASSERT_GE(main.first, 0);
  ASSERT_GE(inspector.first, 0);
  // The inspector lies below the main window as headless, give or take the window manager's
  // frames.
  EXPECT_NEAR(inspectorPlace.x - mainPlace.x, inspector.first - main.first, 10);
  EXPECT_NEAR(inspectorPlace.y - mainPlace.y, inspector.second - main.second, 40);
  ASSERT_TRUE(ide.WaitForWindowTitled("idehost"));
  ASSERT_TRUE(ide.Close());
  EXPECT_EQ(ide.WaitForExit(), 0) << ide.Output();
}

// The IDE host's palette, designer and inspector are three windows of the desktop.
TEST_F(DesktopWindows, IdeHostPaletteDesignerAndInspectorAreThreeWindows) {
  Program ide("env COLLECTION_DESKTOP=windows " TEST_BINARY_DIR "/idehost --desktop", root_.Work(), ProgramInput::Terminal);
  ASSERT_TRUE(ide.WaitForWindowTitled("idehost")) << ide.Failure();
  ASSERT_TRUE(ide.WaitForOutput("idehost> ")) << ide.Output();
  const unsigned long palette = ide.Window();
  ASSERT_TRUE(ide.Command("form Form1\n", "idehost> ")) << ide.Output();
  ASSERT_TRUE(ide.WaitForWindowTitled("Form1")) << ide.Failure();
  const unsigned long designer = ide.Window();
  ASSERT_TRUE(ide.WaitForWindowTitled("Object Inspector")) << ide.Failure();
  const unsigned long inspector = ide.Window();
  EXPECT_NE(palette, designer);
  EXPECT_NE(palette, inspector);
  EXPECT_NE(designer, inspector);
  ASSERT_TRUE(ide.WaitForWindowTitled("idehost"));
  ASSERT_TRUE(ide.Close());
  EXPECT_EQ(ide.WaitForExit(), 0) << ide.Output();
}

}  // namespace
