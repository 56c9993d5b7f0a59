// The desktop's own places on a private Xvfb with a window manager and a tray host (trayer):
// traydemo's tray icon is a window docked in the desktop's system tray, clicked there as the
// program's users click it, gone when removed, back in the program's own tray window when the
// tray goes away and docked again when a tray comes; the application bar is a dock window
// reserving its screen edge, which the window manager takes out of the work area; the window
// manager's maximise and restore reach the form; a program whose window loses the focus to
// another program closes its open menu.
#include "XDisplay.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <testing/TempRoot.h>

// After the test framework: X11's macros (None, Bool) would change its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace display_test;

namespace {

constexpr int kScreenW = 1280, kScreenH = 800;

struct XServerOfThisTest {
  XServerOfThisTest() { XServer::UseScreen(std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24"); }
} useScreen;

// What the window manager and the tray host publish, read with the X library.
class XLook {
public:
  XLook() : d_(XOpenDisplay(XServer::Get().Display().c_str())) {
    previous_ = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows that went meanwhile
  }
  ~XLook() {
    if (d_) XCloseDisplay(d_);
    XSetErrorHandler(previous_);
  }
  XLook(const XLook&) = delete;
  XLook& operator=(const XLook&) = delete;

  // The window owning the system tray of screen 0 (0: none).
  unsigned long TrayOwner() {
    if (!d_) return 0;
    return XGetSelectionOwner(d_, XInternAtom(d_, "_NET_SYSTEM_TRAY_S0", False));
  }
  // The desktop's work area: left, top, right, bottom.
  std::vector<long> WorkArea() {
    std::vector<unsigned long> a =
        d_ ? WindowPropertyItems(d_, DefaultRootWindow(d_), "_NET_WORKAREA", "CARDINAL", 4) : std::vector<unsigned long>();
    if (a.size() < 4) return {};
    return {long(a[0]), long(a[1]), long(a[0] + a[2]), long(a[1] + a[3])};
  }
  // The shown windows of a process below `top` (the root window when 0), deepest last.
  std::vector<unsigned long> ShownWindowsOf(int pid, unsigned long top = 0) {
    std::vector<unsigned long> found;
    if (d_) Walk(top ? top : DefaultRootWindow(d_), pid, &found);
    return found;
  }
  bool OverrideRedirect(unsigned long window) {
    XWindowAttributes a{};
    return d_ && XGetWindowAttributes(d_, window, &a) && a.override_redirect;
  }
  // The window's type atoms' names.
  std::vector<std::string> Types(unsigned long window) {
    std::vector<std::string> names;
    if (!d_) return names;
    for (unsigned long atom : WindowPropertyItems(d_, window, "_NET_WM_WINDOW_TYPE", "ATOM", 8))
      if (char* name = XGetAtomName(d_, atom)) {
        names.push_back(name);
        XFree(name);
      }
    return names;
  }
  std::vector<unsigned long> StrutPartial(unsigned long window) {
    return d_ ? WindowPropertyItems(d_, window, "_NET_WM_STRUT_PARTIAL", "CARDINAL", 12) : std::vector<unsigned long>();
  }
private:
  void Walk(::Window w, int pid, std::vector<unsigned long>* found) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d_, w, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(d_, children[i], &a) || a.map_state != IsViewable) continue;
      std::vector<unsigned long> owner = WindowPropertyItems(d_, children[i], "_NET_WM_PID", "CARDINAL", 1);
      if (!owner.empty() && int(owner[0]) == pid) found->push_back(children[i]);
      Walk(children[i], pid, found);
    }
    if (children) XFree(children);
  }
  Display* d_;
  XErrorHandler previous_;
};

// Waits until `holds` is true; false at the deadline.
bool WaitFor(const std::function<bool()>& holds) {
  for (Deadline deadline;; Deadline::NextLook()) {
    if (holds()) return true;
    if (deadline.Passed()) return false;
  }
}

// Coloured pixels (not greys): the icon's picture.
int ColouredPixels(const Image& i) {
  int n = 0;
  for (std::uint32_t p : i.rgb) {
    int r = int(p >> 16) & 0xFF, g = int(p >> 8) & 0xFF, b = int(p) & 0xFF;
    n += std::max({r, g, b}) - std::min({r, g, b}) > 60;
  }
  return n;
}

std::string Id(unsigned long window) { return std::to_string(window); }

class DesktopPlaces : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(XServer::Get().Error().empty()) << XServer::Get().Error();
    std::string wm = XServer::Get().StartWindowManager();
    ASSERT_TRUE(wm.empty()) << wm;
  }
  // A tray host along the top edge; it reserves that edge when `reserves`.
  std::unique_ptr<Program> StartTray(bool reserves) {
    const std::string folder = root_.Path("tray-" + std::to_string(++trays_));
    testing_support::RunCommand("mkdir -p " + folder);
    auto tray = std::make_unique<Program>(std::string("trayer --edge top --align right --widthtype pixel --width 120 "
                                                      "--heighttype pixel --height 28 --SetDockType true --transparent false "
                                                      "--SetPartialStrut ") +
                                              (reserves ? "true" : "false"),
                                          folder);
    XLook x;
    EXPECT_TRUE(WaitFor([&] { return x.TrayOwner() != 0; })) << "no tray host: " << tray->Output();
    return tray;
  }
  std::unique_ptr<Program> StartTraydemo() {
    const std::string folder = root_.Path("traydemo");
    testing_support::RunCommand("mkdir -p " + folder);
    auto p = std::make_unique<Program>("env COLLECTION_DESKTOP=windows " TEST_BINARY_DIR "/traydemo", folder);
    EXPECT_TRUE(p->WaitForWindowTitled("MainForm")) << p->Failure();
    return p;
  }
  // The program's icon window inside a window of the tray host (0: none shows there).
  static unsigned long IconInTray(XLook& x, const Program& p, const Program& tray) {
    for (unsigned long host : x.ShownWindowsOf(tray.Pid())) {
      std::vector<unsigned long> inside = x.ShownWindowsOf(p.Pid(), host);
      if (!inside.empty()) return inside.back();
    }
    return 0;
  }
  // Waits until the program's icon shows inside the tray host; its window (0: it never did).
  static unsigned long WaitForIconIn(XLook& x, const Program& p, const Program& tray) {
    unsigned long icon = 0;
    WaitFor([&] { return (icon = IconInTray(x, p, tray)) != 0; });
    return icon;
  }
  // The program's shown pop-up windows (menus, its own tray window), not in the tray.
  static std::vector<unsigned long> PopUps(XLook& x, const Program& p) {
    std::vector<unsigned long> found;
    for (unsigned long w : x.ShownWindowsOf(p.Pid()))
      if (x.OverrideRedirect(w)) found.push_back(w);
    return found;
  }
  testing_support::TempRoot root_{"desktopplaces"};
  int trays_ = 0;
};

// The icon is a window inside the tray host's window showing the icon's picture; clicks on it
// reach the program (a single and a double click of each button told apart, the menu on a
// right click); removed, it is gone from the tray; the tray host gone, the icon shows in the
// program's own tray window, and a new tray host takes it in again.
TEST_F(DesktopPlaces, TrayIconDocksInTheDesktopsTrayAndAnswersClicks) {
  auto tray = StartTray(false);
  auto demo = StartTraydemo();
  ASSERT_FALSE(HasFailure());
  XLook x;
  const unsigned long icon = WaitForIconIn(x, *demo, *tray);
  ASSERT_NE(icon, 0u) << "the icon never went into the tray";
  Image picture;
  EXPECT_TRUE(WaitFor([&] { return ColouredPixels(picture = CaptureArea(GeometryOf(icon))) > 20; }))
      << "the docked icon shows no picture";
  KeepPicture(picture, "docked-icon");
  EXPECT_TRUE(PopUps(x, *demo).empty()) << "the program's own tray window shows beside the desktop's tray";

  // The tray demo's form shows which click the icon got.
  ASSERT_TRUE(demo->XDoTool("mousemove --window " + Id(demo->Window()) + " 130 28 click 1"));
  ASSERT_TRUE(demo->WaitForWindowTitled("QZSystemTray Demo")) << demo->Failure();
  const int panelTop = 184, panelBottom = 217;
  Image none = demo->CaptureSteady("panel-none");
  // A double click as a hand makes it, with a short pause between the clicks. The window
  // manager takes each press on the tray host first and lets it through; a second press sent
  // the instant the first button comes up is sometimes kept by it and never reaches the icon.
  // The program times the two presses by the display server's clock, so a busy machine does
  // not stretch the pause past the double-click time.
  const std::string onIcon = "mousemove --window " + Id(icon) + " 8 8 ";
  Image single = demo->InputChanging(onIcon + "click 1", none, "single left click", 8, panelTop, 408, panelBottom);
  Image twice = demo->InputChanging(onIcon + "click --repeat 2 --delay 80 1", single, "double left click", 8, panelTop, 408,
                                    panelBottom);
  Image right = demo->InputChanging(onIcon + "click 3", twice, "single right click", 8, panelTop, 408, panelBottom);
  // The right click opened the menu (a pop-up window); Escape closes it.
  EXPECT_TRUE(WaitFor([&] { return !PopUps(x, *demo).empty(); })) << "no menu after a right click";
  demo->XDoTool("key Escape");
  EXPECT_TRUE(WaitFor([&] { return PopUps(x, *demo).empty(); })) << "the menu stayed";
  Image rightTwice = demo->InputChanging(onIcon + "click --repeat 2 --delay 80 3", right, "double right click", 8, panelTop,
                                         408, panelBottom);
  std::string why;
  EXPECT_FALSE(SameButCaret(single, rightTwice, 8, panelTop, 408, panelBottom, &why)) << "the panel did not change";
  EXPECT_FALSE(SameButCaret(twice, right, 8, panelTop, 408, panelBottom, &why)) << "the panel did not change";

  // "Toggle Enabled" removes the icon, and puts it back.
  ASSERT_TRUE(demo->XDoTool("mousemove --window " + Id(demo->Window()) + " 268 72 click 1"));
  EXPECT_TRUE(WaitFor([&] { return IconInTray(x, *demo, *tray) == 0; })) << "the removed icon stayed in the tray";
  EXPECT_TRUE(PopUps(x, *demo).empty()) << "the removed icon went to the program's own tray window";
  ASSERT_TRUE(demo->XDoTool("mousemove --window " + Id(demo->Window()) + " 268 72 click 1"));
  EXPECT_TRUE(WaitFor([&] { return IconInTray(x, *demo, *tray) != 0; })) << "the icon did not come back";

  // The tray host ends: the icon shows in the program's own tray window.
  ASSERT_TRUE(tray->Signal(SIGTERM));
  tray->WaitForExit();
  std::vector<unsigned long> own;
  ASSERT_TRUE(WaitFor([&] { return !(own = PopUps(x, *demo)).empty(); })) << "no tray window of the program's own";
  EXPECT_TRUE(WaitFor([&] { return ColouredPixels(picture = CaptureArea(GeometryOf(own.front()))) > 20; }))
      << "the program's own tray window shows no icon";
  KeepPicture(picture, "own-tray");
  // A new tray host takes the icon in; the program's own tray window goes.
  auto second = StartTray(false);
  EXPECT_TRUE(WaitFor([&] { return IconInTray(x, *demo, *second) != 0; })) << "the new tray did not get the icon";
  EXPECT_TRUE(WaitFor([&] { return PopUps(x, *demo).empty(); })) << "the program's own tray window stayed";

  ASSERT_TRUE(demo->WaitForWindowTitled("MainForm"));
  ASSERT_TRUE(demo->Close());
  EXPECT_EQ(demo->WaitForExit(), 0) << demo->Output();
}

// A program whose window loses the keyboard to another program's window is deactivated: its
// open menu closes. Activated again, it works as before.
TEST_F(DesktopPlaces, AnOpenMenuClosesWhenAnotherProgramIsActivated) {
  auto tray = StartTray(false);
  auto demo = StartTraydemo();
  ASSERT_FALSE(HasFailure());
  XLook x;
  const unsigned long icon = WaitForIconIn(x, *demo, *tray);
  ASSERT_NE(icon, 0u) << "the icon never went into the tray";
  ASSERT_TRUE(demo->XDoTool("mousemove --window " + Id(demo->Window()) + " 130 28 click 1"));
  ASSERT_TRUE(demo->WaitForWindowTitled("QZSystemTray Demo")) << demo->Failure();
  const unsigned long form = demo->Window();
  auto openMenu = [&] {
    ASSERT_TRUE(demo->XDoTool("windowactivate --sync " + Id(form) + " mousemove --window " + Id(icon) + " 8 8 click 3"));
    EXPECT_TRUE(WaitFor([&] { return !PopUps(x, *demo).empty(); })) << "no menu after a right click";
  };
  openMenu();
  const std::string folder = root_.Path("receiver");
  testing_support::RunCommand("mkdir -p " + folder);
  Program receiver("env COLLECTION_DESKTOP=windows " TEST_BINARY_DIR "/Receiver", folder);
  ASSERT_TRUE(receiver.WaitForWindowTitled("RECEIVER")) << receiver.Failure();
  ASSERT_TRUE(receiver.XDoTool("windowactivate --sync " + Id(receiver.Window())));
  EXPECT_TRUE(WaitFor([&] { return PopUps(x, *demo).empty(); })) << "the menu stayed open";
  // Back in the tray demo, the menu opens and closes as before.
  openMenu();
  demo->XDoTool("key Escape");
  EXPECT_TRUE(WaitFor([&] { return PopUps(x, *demo).empty(); })) << "Escape left the menu open";
  ASSERT_TRUE(receiver.Close());
  EXPECT_EQ(receiver.WaitForExit(), 0) << receiver.Output();
  ASSERT_TRUE(demo->WaitForWindowTitled("MainForm"));
  ASSERT_TRUE(demo->Close());
  EXPECT_EQ(demo->WaitForExit(), 0) << demo->Output();
}

// The application bar is a dock window reserving its edge: the window manager's work area
// leaves it out, below the tray host's own band; another edge and another thickness move the
// reservation; removed, the work area is whole again.
TEST_F(DesktopPlaces, AppBarReservesItsEdgeOfTheDesktop) {
  auto tray = StartTray(true);
  XLook x;
  std::vector<long> whole;
  ASSERT_TRUE(WaitFor([&] { return (whole = x.WorkArea()).size() == 4 && whole[1] > 0; }))
      << "the tray host reserves no band at the top";
  auto demo = StartTraydemo();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(demo->XDoTool("mousemove --window " + Id(demo->Window()) + " 130 64 click 1"));
  ASSERT_TRUE(demo->WaitForWindowTitled("AppBar Demo")) << demo->Failure();
  const unsigned long form = demo->Window();
  auto click = [&](int cx, int cy) {
    ASSERT_TRUE(demo->XDoTool("mousemove --window " + Id(form) + " " + std::to_string(cx) + " " + std::to_string(cy) +
                              " click 1"));
  };
  auto dock = [&]() -> unsigned long {
    for (unsigned long w : x.ShownWindowsOf(demo->Pid())) {
      std::vector<std::string> types = x.Types(w);
      if (std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_DOCK") != types.end()) return w;
    }
    return 0;
  };
  auto workAreaIs = [&](long left, long top, long right, long bottom) {
    return WaitFor([&] { return x.WorkArea() == std::vector<long>{left, top, right, bottom}; });
  };

  click(58, 20);  // Add AppBar: at the bottom, 32 high
  unsigned long bar = 0;
  ASSERT_TRUE(WaitFor([&] { return (bar = dock()) != 0; })) << "no dock window";
  EXPECT_TRUE(workAreaIs(whole[0], whole[1], whole[2], whole[3] - 32)) << "the bottom edge is not reserved";
  Geometry g = GeometryOf(bar);
  EXPECT_EQ(g.y + g.height, whole[3]);
  EXPECT_EQ(g.height, 32);
  std::vector<unsigned long> strut = x.StrutPartial(bar);
  ASSERT_EQ(strut.size(), 12u);
  EXPECT_EQ(strut[3], 32u);

  click(170, 52);  // Top: below the tray host's band
  EXPECT_TRUE(workAreaIs(whole[0], whole[1] + 32, whole[2], whole[3])) << "the top edge is not reserved below the tray";
  EXPECT_TRUE(WaitFor([&] { return GeometryOf(bar).y == whole[1]; })) << "the bar is not below the tray host";

  click(170, 20);  // Left, then 33 wide (the spin edit's up arrow)
  EXPECT_TRUE(workAreaIs(whole[0] + 32, whole[1], whole[2], whole[3])) << "the left edge is not reserved";
  click(8 + 90 - 6, 92 + 5);
  EXPECT_TRUE(workAreaIs(whole[0] + 33, whole[1], whole[2], whole[3])) << "the wider bar reserves no more";

  // A window maximised takes the rest of the work area, beside the bar; restored, it is the
  // size it was.
  const Geometry normal = GeometryOf(form);
  AskToMaximize(form, true);
  EXPECT_TRUE(WaitFor([&] {
    Geometry m = GeometryOf(form);
    return m.x >= whole[0] + 33 && m.width > kScreenW / 2 && m.y + m.height <= whole[3];
  })) << "the maximised window does not lie beside the bar";
  AskToMaximize(form, false);
  EXPECT_TRUE(WaitFor([&] { return GeometryOf(form).width == normal.width; })) << "not restored";
  ASSERT_TRUE(demo->WaitUntilIdle());

  click(58, 52);  // Remove AppBar
  EXPECT_TRUE(workAreaIs(whole[0], whole[1], whole[2], whole[3])) << "the reservation stayed";
  EXPECT_TRUE(WaitFor([&] { return dock() == 0; })) << "the bar's window stayed";
  ASSERT_TRUE(demo->WaitForWindowTitled("MainForm"));
  ASSERT_TRUE(demo->Close());
  EXPECT_EQ(demo->WaitForExit(), 0) << demo->Output();
}

}  // namespace
