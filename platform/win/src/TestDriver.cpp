// The test driver and the message log.
#include <algorithm>
#include <cstdio>
#include <map>

#include <gdi/Surface.h>
#include <rtl/Clock.h>

#include "Internal.h"

namespace win {

// Drives the window system from a test and records the messages its windows receive. Input methods
// inject one event and end in AfterInput, which normally pumps messages until the system is idle,
// so a test sees the result as soon as the call returns. Time comes from a virtual clock that
// moves when the driver advances it. Construction and destruction both reset the shared window
// state, so windows and log entries do not leak between tests. The log is one vector for the whole
// process, filled by LogMessage and filtered by MessageNames.
bool gLogAny = false;
// Null until Log() first runs; TestDriver::Log calls it for that reason, so the pointer is set
// once logging is switched on there.
std::vector<LoggedMessage>* gLog = nullptr;

namespace {
// The vector is allocated once and not freed, so it stays usable while other statics are destroyed
// at exit.
std::vector<LoggedMessage>& Log() {
  static auto* log = new std::vector<LoggedMessage>();
  gLog = log;
  return *log;
}

// N pairs each constant with its own spelling, so N(WM_PAINT) becomes {WM_PAINT, "WM_PAINT"} and a
// number cannot drift from its text.
const std::map<UINT, const char*>& Names() {
  static const auto* names = new std::map<UINT, const char*>{
#define N(x) {x, #x}
      N(WM_NULL), N(WM_CREATE), N(WM_DESTROY), N(WM_MOVE), N(WM_SIZE), N(WM_ACTIVATE), N(WM_SETFOCUS),
      N(WM_KILLFOCUS), N(WM_ENABLE), N(WM_SETREDRAW), N(WM_SETTEXT), N(WM_GETTEXT), N(WM_GETTEXTLENGTH),
      N(WM_PAINT), N(WM_CLOSE), N(WM_QUERYENDSESSION), N(WM_QUIT), N(WM_QUERYOPEN), N(WM_ERASEBKGND),
      N(WM_SYSCOLORCHANGE), N(WM_ENDSESSION), N(WM_SHOWWINDOW), N(WM_SETTINGCHANGE), N(WM_DEVMODECHANGE),
      N(WM_ACTIVATEAPP), N(WM_FONTCHANGE), N(WM_TIMECHANGE), N(WM_CANCELMODE), N(WM_SETCURSOR),
      N(WM_MOUSEACTIVATE), N(WM_CHILDACTIVATE), N(WM_QUEUESYNC), N(WM_GETMINMAXINFO), N(WM_PAINTICON),
      N(WM_ICONERASEBKGND), N(WM_NEXTDLGCTL), N(WM_SPOOLERSTATUS), N(WM_DRAWITEM), N(WM_MEASUREITEM),
      N(WM_DELETEITEM), N(WM_VKEYTOITEM), N(WM_CHARTOITEM), N(WM_SETFONT), N(WM_GETFONT), N(WM_SETHOTKEY),
      N(WM_GETHOTKEY), N(WM_QUERYDRAGICON), N(WM_COMPAREITEM), N(WM_GETOBJECT), N(WM_COMPACTING),
      N(WM_WINDOWPOSCHANGING), N(WM_WINDOWPOSCHANGED), N(WM_POWER), N(WM_COPYDATA), N(WM_CANCELJOURNAL),
      N(WM_NOTIFY), N(WM_INPUTLANGCHANGEREQUEST), N(WM_INPUTLANGCHANGE), N(WM_TCARD), N(WM_HELP),
      N(WM_USERCHANGED), N(WM_NOTIFYFORMAT), N(WM_CONTEXTMENU), N(WM_STYLECHANGING), N(WM_STYLECHANGED),
      N(WM_DISPLAYCHANGE), N(WM_GETICON), N(WM_SETICON), N(WM_NCCREATE), N(WM_NCDESTROY), N(WM_NCCALCSIZE),
      N(WM_NCHITTEST), N(WM_NCPAINT), N(WM_NCACTIVATE), N(WM_GETDLGCODE), N(WM_SYNCPAINT),
      N(WM_NCMOUSEMOVE), N(WM_NCLBUTTONDOWN), N(WM_NCLBUTTONUP), N(WM_NCLBUTTONDBLCLK), N(WM_NCRBUTTONDOWN),
      N(WM_NCRBUTTONUP), N(WM_NCRBUTTONDBLCLK), N(WM_NCMBUTTONDOWN), N(WM_NCMBUTTONUP), N(WM_NCMBUTTONDBLCLK),
      N(WM_KEYDOWN), N(WM_KEYUP), N(WM_CHAR), N(WM_DEADCHAR), N(WM_SYSKEYDOWN), N(WM_SYSKEYUP),
      N(WM_SYSCHAR), N(WM_SYSDEADCHAR), N(WM_INITDIALOG), N(WM_COMMAND), N(WM_SYSCOMMAND), N(WM_TIMER),
      N(WM_HSCROLL), N(WM_VSCROLL), N(WM_INITMENU), N(WM_INITMENUPOPUP), N(WM_MENUSELECT), N(WM_MENUCHAR),
      N(WM_ENTERIDLE), N(WM_CHANGEUISTATE), N(WM_UPDATEUISTATE), N(WM_QUERYUISTATE), N(WM_CTLCOLORMSGBOX),
      N(WM_CTLCOLOREDIT), N(WM_CTLCOLORLISTBOX), N(WM_CTLCOLORBTN), N(WM_CTLCOLORDLG),
      N(WM_CTLCOLORSCROLLBAR), N(WM_CTLCOLORSTATIC), N(WM_MOUSEMOVE), N(WM_LBUTTONDOWN), N(WM_LBUTTONUP),
      N(WM_LBUTTONDBLCLK), N(WM_RBUTTONDOWN), N(WM_RBUTTONUP), N(WM_RBUTTONDBLCLK), N(WM_MBUTTONDOWN),
      N(WM_MBUTTONUP), N(WM_MBUTTONDBLCLK), N(WM_MOUSEWHEEL), N(WM_PARENTNOTIFY), N(WM_ENTERMENULOOP),
      N(WM_EXITMENULOOP), N(WM_NEXTMENU), N(WM_SIZING), N(WM_CAPTURECHANGED), N(WM_MOVING), N(WM_MDICREATE),
      N(WM_MDIDESTROY), N(WM_MDIACTIVATE), N(WM_ENTERSIZEMOVE), N(WM_EXITSIZEMOVE), N(WM_DROPFILES),
      N(WM_MOUSEHOVER), N(WM_MOUSELEAVE), N(WM_CUT), N(WM_COPY), N(WM_PASTE), N(WM_CLEAR), N(WM_UNDO),
      N(WM_RENDERFORMAT), N(WM_RENDERALLFORMATS), N(WM_DESTROYCLIPBOARD), N(WM_DRAWCLIPBOARD),
      N(WM_PAINTCLIPBOARD), N(WM_VSCROLLCLIPBOARD), N(WM_SIZECLIPBOARD), N(WM_ASKCBFORMATNAME),
      N(WM_CHANGECBCHAIN), N(WM_HSCROLLCLIPBOARD), N(WM_QUERYNEWPALETTE), N(WM_PALETTEISCHANGING),
      N(WM_PALETTECHANGED), N(WM_HOTKEY), N(WM_PRINT), N(WM_PRINTCLIENT),
#undef N
  };
  return *names;
}

// Windows go first because destroying them still runs their procedures, which may touch input
// state, the clipboard or the log; the state cleared below must be cleared after that.
void ResetWindowSystem() {
  DestroyAllWindowsOfThread();
  if (GetCapture()) ReleaseCapture();
  ResetThreadState();
  ResetInputState();
  ResetClipboard();
  ClearMessageBoxAnswers();
  MessageBoxLog().clear();
  SoundLog().clear();
  Log().clear();
  gLogAny = false;
  CancelTracking();
}
}  // namespace

// The name is resolved now and stored in the entry, so later filters compare plain strings. w must
// not be null.
void LogMessage(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool posted) {
  Log().push_back(LoggedMessage{w->handle, message, wParam, lParam, MessageName(message), posted});
}

// Tries the table first, then registered names, then offsets within the two private ranges, and
// last a hex number, so the result is not empty for an unknown message.
std::string MessageName(UINT message) {
  auto& names = Names();
  auto it = names.find(message);
  if (it != names.end()) return it->second;
  char buf[32];
  // Registered message ids start at 0xC000. One without a name misses both range tests below and
  // ends up as hex.
  if (message >= 0xC000) {
    std::string n = AtomNameOf(message);
    if (!n.empty()) return n;
  }
  if (message >= WM_APP && message < 0xC000) {
    std::snprintf(buf, sizeof buf, "WM_APP+%u", message - WM_APP);
    return buf;
  }
  // WM_USER is 0x0400, so message 0x0405 gives "WM_USER+5".
  if (message >= WM_USER && message < WM_APP) {
    std::snprintf(buf, sizeof buf, "WM_USER+%u", message - WM_USER);
    return buf;
  }
  // At least four digits: 0xFF becomes "0x00FF".
  std::snprintf(buf, sizeof buf, "0x%04X", message);
  return buf;
}

// The virtual clock is installed before the desktop and any window exist, so nothing made for the
// test reads real time. The final invalidate and run leave a painted screen for the first capture.
TestDriver::TestDriver(int screenWidth, int screenHeight) {
  SelectBackend("headless");
  clock_ = std::make_unique<TVirtualClock>();
  previousClock_ = SetClock(clock_.get());
  DesktopWindowObject();
  ResetWindowSystem();
  SetScreenSize(screenWidth, screenHeight);
  ResetDesktop();
  InvalidateRect(nullptr, nullptr, TRUE);
  RunUntilIdle();
}

// Teardown still runs on the virtual clock. The previous clock goes back last but before clock_ is
// destroyed with the driver, or the system would hold a dangling pointer.
TestDriver::~TestDriver() {
  ResetWindowSystem();
  ResetDesktop();
  RunUntilIdle();
  SetClock(static_cast<TClock*>(previousClock_));
}

TVirtualClock& TestDriver::Clock() { return *clock_; }

// With autoRun_ off, injected input stays queued until the test calls RunUntilIdle or Advance
// itself.
void TestDriver::AfterInput() {
  if (autoRun_) RunUntilIdle();
}

// The third argument is true for the codes VK_PRIOR (0x21) through VK_DELETE (0x2E), for example
// VK_LEFT (0x25). KeyUp applies the same test, so press and release agree.
void TestDriver::KeyDown(int vk) {
  InjectKey(vk, true, vk >= VK_PRIOR && vk <= VK_DELETE);
  AfterInput();
}

void TestDriver::KeyUp(int vk) {
  InjectKey(vk, false, vk >= VK_PRIOR && vk <= VK_DELETE);
  AfterInput();
}

// Modifiers are released in the reverse order of pressing, so they nest around the key. Each press
// and release is its own event and is pumped separately when autoRun_ is on.
void TestDriver::Key(int vk, UINT shift) {
  if (shift & ksCtrl) KeyDown(VK_CONTROL);
  if (shift & ksAlt) KeyDown(VK_MENU);
  if (shift & ksShift) KeyDown(VK_SHIFT);
  KeyDown(vk);
  KeyUp(vk);
  if (shift & ksShift) KeyUp(VK_SHIFT);
  if (shift & ksAlt) KeyUp(VK_MENU);
  if (shift & ksCtrl) KeyUp(VK_CONTROL);
}

void TestDriver::Type(const std::string& text) {
  for (char ch : text) {
    if (ch == '\n') {
      Key(VK_RETURN);
      continue;
    }
    // The low byte is the key code, 0x100 means Shift and 0x200 means Ctrl. 'A' gives 0x141: key
    // 0x41 with Shift.
    SHORT scan = VkKeyScan(ch);
    // A character with no key, or one that needs Ctrl, is injected directly; pressing Ctrl could
    // trigger a shortcut instead of typing.
    if (scan == -1 || (scan & 0x200)) {
      Char(Byte(ch));
      continue;
    }
    Key(scan & 0xFF, (scan & 0x100) ? UINT(ksShift) : 0u);
  }
}

void TestDriver::Char(Byte ch) {
  InjectChar(ch);
  AfterInput();
}

void TestDriver::MoveTo(int x, int y) {
  InjectMouseMove(x, y);
  AfterInput();
}

// For an unknown window ClientToScreen leaves p alone, so x and y are then taken as screen
// coordinates.
POINT TestDriver::ScreenPoint(HWND window, int x, int y) const {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return p;
}

void TestDriver::MoveTo(HWND window, int x, int y) {
  POINT p = ScreenPoint(window, x, y);
  MoveTo(p.x, p.y);
}

void TestDriver::ButtonDown(int button) {
  InjectMouseButton(button, true);
  AfterInput();
}

void TestDriver::ButtonUp(int button) {
  InjectMouseButton(button, false);
  AfterInput();
}

// Modifiers go down before the move, so they are held for the move, the press and the release.
void TestDriver::Click(int x, int y, int button, UINT shift) {
  if (shift & ksCtrl) KeyDown(VK_CONTROL);
  if (shift & ksShift) KeyDown(VK_SHIFT);
  if (shift & ksAlt) KeyDown(VK_MENU);
  MoveTo(x, y);
  ButtonDown(button);
  ButtonUp(button);
  if (shift & ksAlt) KeyUp(VK_MENU);
  if (shift & ksShift) KeyUp(VK_SHIFT);
  if (shift & ksCtrl) KeyUp(VK_CONTROL);
}

// Converted once, so press and release hit the same screen point even if the window moves in
// between.
void TestDriver::Click(HWND window, int x, int y, int button, UINT shift) {
  POINT p = ScreenPoint(window, x, y);
  Click(p.x, p.y, button, shift);
}

// Virtual time moves 50 ms between the clicks, well inside the usual 500 ms double-click limit.
void TestDriver::DoubleClick(int x, int y, int button) {
  Click(x, y, button);
  clock_->Advance(50);
  Click(x, y, button);
}

void TestDriver::DoubleClick(HWND window, int x, int y, int button) {
  POINT p = ScreenPoint(window, x, y);
  DoubleClick(p.x, p.y, button);
}

void TestDriver::Drag(POINT from, POINT to, int button, int steps) {
  MoveTo(from.x, from.y);
  ButtonDown(button);
  // With zero steps the loop would not run and the button would come up at the start point.
  steps = std::max(1, steps);
  // Multiplying before dividing makes the last step land exactly on the end point. From x 10 to 20
  // in 4 steps the moves go to 12, 15, 17 and 20.
  for (int i = 1; i <= steps; ++i)
    MoveTo(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
  ButtonUp(button);
}

// Both ends are converted before the drag starts, so a window that follows the mouse does not
// shift its own target.
void TestDriver::Drag(HWND window, POINT from, POINT to, int button, int steps) {
  Drag(ScreenPoint(window, from.x, from.y), ScreenPoint(window, to.x, to.y), button, steps);
}

void TestDriver::Wheel(int delta) {
  InjectMouseWheel(delta);
  AfterInput();
}

// Moves time from one timer to the next, so each fires at its own moment and not all at the end.
// With 100 ms and a repeating 30 ms timer, the clock stops at 30, 60 and 90, then goes the last 10
// ms below.
void TestDriver::Advance(DWORD ms) {
  std::uint64_t target = clock_->Ticks64() + ms;
  RunUntilIdle();
  // The bound ends the loop even if a timer keeps coming due with no delay.
  for (int guard = 0; guard < 1000000; ++guard) {
    DWORD delay = NextTimerDelay();
    std::uint64_t now = clock_->Ticks64();
    if (delay == INFINITE || now + delay > target) break;
    // Zero means a timer is already due: run it without moving the clock.
    if (delay) clock_->Advance(delay);
    RunUntilIdle();
  }
  std::uint64_t now = clock_->Ticks64();
  if (now < target) clock_->Advance(DWORD(target - now));
  RunUntilIdle();
}

void TestDriver::RunUntilIdle() {
  // Handling a message may queue more, hence the rounds. The cap keeps a window that posts to
  // itself without end from hanging the test.
  for (int round = 0; round < 100; ++round) {
    ProcessPending();
    // After a quit request nothing more is pumped or presented.
    if (QuitRequested()) return;
    if (!AnyQueuedWork()) break;
  }
  PresentDirty();
}

std::unique_ptr<gdi::Surface> TestDriver::CaptureScreen() { return win::CaptureScreen(); }

std::unique_ptr<gdi::Surface> TestDriver::CaptureWindow(HWND window, bool clientOnly) {
  return win::CaptureWindow(window, clientOnly);
}

bool TestDriver::SaveScreenPng(const std::string& fileName) { return win::SaveScreenPng(fileName); }

bool TestDriver::SaveWindowPng(HWND window, const std::string& fileName, bool clientOnly) {
  return win::SaveWindowPng(window, fileName, clientOnly);
}

COLORREF TestDriver::ScreenPixel(int x, int y) {
  // Pending paints are carried out first, so the pixel shows the current state of the windows.
  FlushPaints();
  gdi::Surface& s = ScreenSurface();
  if (x < 0 || y < 0 || x >= s.Width() || y >= s.Height()) return CLR_INVALID;
  return s.ColorOf(s.GetValue(x, y));
}

// Reads from the screen, so a window lying on top shows its own colour here.
COLORREF TestDriver::ClientPixel(HWND window, int x, int y) {
  POINT p = ScreenPoint(window, x, y);
  return ScreenPixel(p.x, p.y);
}

void TestDriver::Log(HWND window, bool withChildren) {
  Window* w = FromHandle(window);
  if (!w) return;
  w->logged = true;
  w->logChildren = withChildren;
  // Descendants get logChildren too, since CreateWindowEx copies it from the direct parent;
  // grandchildren created later are then logged as well.
  if (withChildren) ForEachWindow(w, [](Window* c) { c->logged = true; c->logChildren = true; });
  gLogAny = true;
  win::Log();
}

// Clears the flags of this one window. Its descendants keep theirs, and entries already recorded
// stay.
void TestDriver::StopLog(HWND window) {
  if (Window* w = FromHandle(window)) w->logged = w->logChildren = false;
}

void TestDriver::ClearLog() { win::Log().clear(); }

// A reference to the live log, not a copy: further messages and ClearLog change it under the
// caller.
const std::vector<LoggedMessage>& TestDriver::Messages() const { return win::Log(); }

// A null window matches any window and an empty list any name. Log order and repeats are kept.
std::vector<std::string> TestDriver::MessageNames(HWND window, const std::vector<std::string>& only) const {
  std::vector<std::string> out;
  for (const LoggedMessage& m : win::Log()) {
    if (window && m.hwnd != window) continue;
    if (!only.empty() && std::find(only.begin(), only.end(), m.name) == only.end()) continue;
    out.push_back(m.name);
  }
  return out;
}

// Joins the names with single spaces, for example "WM_SIZE WM_MOVE", so a test can compare a whole
// sequence as one string.
std::string TestDriver::MessageTrace(HWND window, const std::vector<std::string>& only) const {
  std::string s;
  for (const std::string& n : MessageNames(window, only)) {
    if (!s.empty()) s += ' ';
    s += n;
  }
  return s;
}

}  // namespace win
