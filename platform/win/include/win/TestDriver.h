// The test driver: scripted keyboard and mouse input on the virtual desktop, virtual time,
// scripted message-box answers, screen captures and a message log. Tests of every layer above
// use it:
//
//   win::TestDriver driver;                      // virtual clock, headless, clean desktop
//   HWND w = CreateWindowEx(...);
//   driver.Log(w);
//   driver.Click(w, 10, 10);                     // client coordinates of w
//   driver.Type("Hello");
//   driver.Advance(500);                         // timers due in the next 500 ms fire in order
//   EXPECT_EQ(driver.MessageNames(w), (std::vector<std::string>{"WM_MOUSEACTIVATE", ...}));
//
// Every input call runs the message loop until idle afterwards (set AutoRun(false) to step
// by hand), so the messages it causes have been handled when it returns.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <win/System.h>

class TVirtualClock;
namespace gdi {
class Surface;
}

namespace win {

// Shift states for the input calls.
enum : UINT { ksShift = 1, ksCtrl = 2, ksAlt = 4 };

struct LoggedMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::string name;    // "WM_KEYDOWN", or the number in hex for unnamed ones ("0xC001")
  bool posted = false; // came through DispatchMessage (otherwise sent)
};

// The name of a message number ("WM_PAINT"); registered messages and WM_USER+n, WM_APP+n
// are written as such; others as "0x" and 4 hex digits.
std::string MessageName(UINT message);

class TestDriver {
public:
  // Installs a virtual clock (at tick 0), selects the headless back end, clears the desktop:
  // destroys the windows of this thread, resets keys, buttons, capture, focus, the clipboard,
  // message-box answers and logs, sound log, the screen size and the pointer (at 0, 0).
  explicit TestDriver(int screenWidth = 1024, int screenHeight = 768);
  // Destroys the windows left and restores the clock installed before.
  ~TestDriver();
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  TVirtualClock& Clock();
  void SetAutoRun(bool value) { autoRun_ = value; }

  // ---- Keyboard: press and release with the given shift keys held around it.
  void KeyDown(int virtualKey);
  void KeyUp(int virtualKey);
  void Key(int virtualKey, UINT shift = 0);
  // Types text: each character by its key (with Shift where the US layout needs it), or as a
  // bare WM_CHAR when no key makes it. "\n" is Return, "\t" Tab, "\b" Backspace.
  void Type(const std::string& text);
  void Char(Byte ch);

  // ---- Mouse: screen points, or client points of a window.
  void MoveTo(int x, int y);
  void MoveTo(HWND window, int x, int y);
  void ButtonDown(int button = VK_LBUTTON);
  void ButtonUp(int button = VK_LBUTTON);
  void Click(int x, int y, int button = VK_LBUTTON, UINT shift = 0);
  void Click(HWND window, int x, int y, int button = VK_LBUTTON, UINT shift = 0);
  // Two clicks within the double-click time and distance.
  void DoubleClick(int x, int y, int button = VK_LBUTTON);
  void DoubleClick(HWND window, int x, int y, int button = VK_LBUTTON);
  // Presses at from, moves in `steps` moves to `to`, releases there.
  void Drag(POINT from, POINT to, int button = VK_LBUTTON, int steps = 4);
  void Drag(HWND window, POINT from, POINT to, int button = VK_LBUTTON, int steps = 4);
  void Wheel(int delta);
  POINT ScreenPoint(HWND window, int x, int y) const;

  // ---- Time and the loop.
  // Moves the virtual clock on by ms in steps to each timer that falls due, running the loop
  // at each step (so timers fire in order and as often as they would in real time).
  void Advance(DWORD ms);
  // Processes everything ready (posted messages, input, paints, due timers, synchronise
  // queue) until nothing is left.
  void RunUntilIdle();

  // ---- Message boxes.
  void AnswerMessageBox(int answer) { PushMessageBoxAnswer(answer); }
  const std::vector<MessageBoxCall>& MessageBoxes() const { return MessageBoxLog(); }

  // ---- Screen.
  std::unique_ptr<gdi::Surface> CaptureScreen();
  std::unique_ptr<gdi::Surface> CaptureWindow(HWND window, bool clientOnly = false);
  bool SaveScreenPng(const std::string& fileName);
  bool SaveWindowPng(HWND window, const std::string& fileName, bool clientOnly = false);
  // The colour of a screen pixel (after pending paints).
  COLORREF ScreenPixel(int x, int y);
  COLORREF ClientPixel(HWND window, int x, int y);

  // ---- Message log: every message a logged window's procedure receives (sent or
  // dispatched), in order. withChildren logs the windows created later as its children too.
  void Log(HWND window, bool withChildren = false);
  void StopLog(HWND window);
  void ClearLog();
  const std::vector<LoggedMessage>& Messages() const;
  // The names of the logged messages (of one window, or all when null), optionally only
  // those in `only` (names).
  std::vector<std::string> MessageNames(HWND window = nullptr,
                                        const std::vector<std::string>& only = {}) const;
  // The same as one string "WM_A WM_B ...", handy in assertions.
  std::string MessageTrace(HWND window = nullptr, const std::vector<std::string>& only = {}) const;

private:
  void AfterInput();
  std::unique_ptr<TVirtualClock> clock_;
  void* previousClock_ = nullptr;
  bool autoRun_ = true;
};

}  // namespace win
