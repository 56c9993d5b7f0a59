// Support of the tests that run programs on a real X server: a private Xvfb for the test
// process (on a display number it picks itself, never one the user has), programs started on
// it, their window found and read back with xwd (netpbm's xwdtopnm turns it into pixels), and
// input sent through xdotool.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gdi {
class Surface;
}
struct _XDisplay;  // the X library's Display

namespace display_test {

// Pixels as 0xRRGGBB, rows top-down.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t At(int x, int y) const { return rgb[std::size_t(y) * width + x]; }
  bool Empty() const { return rgb.empty(); }
};

// Reads a PNG written by a program (the headless screenshot).
Image ReadPng(const std::string& file);
// The pixels of a surface of the graphics layer (a screen captured in this process).
Image FromSurface(const gdi::Surface& surface);
// True when a and b are the same size and differ at most in one caret-sized box (a caret may
// blink on in one and off in the other). `why` says what differs.
bool SameButCaret(const Image& a, const Image& b, int left, int top, int right, int bottom, std::string* why);
// Where `part` lies within `whole` but for a caret (first match from the top left), or
// {-1, -1}.
std::pair<int, int> Locate(const Image& whole, const Image& part);
// Writes an image as a PNG, to be looked at.
bool SavePng(const Image& image, const std::string& file);
// Pixels of one colour (0xRRGGBB) within a rectangle.
int CountColour(const Image& image, std::uint32_t rgb, int left, int top, int right, int bottom);

// The 32-bit items of a window's property, at most `most` of them, read on an open display;
// `type` names the property's type ("WINDOW", or the property's own name as WM_STATE has
// it). Empty when the window has no such property.
std::vector<unsigned long> WindowPropertyItems(_XDisplay* display, unsigned long window, const char* property,
                                               const char* type, long most);

// Asks the window manager to maximise a window (or to restore it), as its title bar's button.
void AskToMaximize(unsigned long window, bool maximize);
// Whether the window manager has the window maximised.
bool IsMaximized(unsigned long window);
// The window the window manager manages with this title (0: none).
unsigned long ManagedWindowTitled(const std::string& title);

// The private X server of this test process: started on first use, ended at exit.
class XServer {
public:
  // The screen of the server (WIDTHxHEIGHTxDEPTH, 1024x768x24 unless a test process asks for
  // another before the server starts).
  static void UseScreen(const std::string& screen);
  static XServer& Get();
  // Starts a window manager on the server (once; it ends with the server) and waits until it
  // manages the screen. Empty, or why it could not.
  std::string StartWindowManager();
  // Ends the window manager started above (if any) and waits until it has left the screen, so
  // that programs started next find a bare display.
  void StopWindowManager();
  // ":N", or empty when Xvfb could not start (error() says why).
  const std::string& Display() const { return display_; }
  const std::string& Error() const { return error_; }
  ~XServer();

private:
  XServer();
  int pid_ = -1;
  int windowManager_ = -1;
  std::string display_, error_;
};

// A window's place on the screen (its inside, without the window manager's frame).
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// Where a window lies on the screen (empty when it is gone).
Geometry GeometryOf(unsigned long window);
// The screen's pixels within a rectangle, read from the root window (empty on failure).
Image CaptureArea(const Geometry& area);

// How long any wait on the display may last: a state not reached within it is a fault, never
// the load of the machine (the waits end as soon as the state is there).
constexpr int kDeadlineMs = 45000;

// Where a picture of a step of the running test is kept: the test-output folder's display/
// folder, named after the test and the step ("DrivenOnDisplay.PennabyX-about-box.png").
std::string StepPicturePath(const std::string& step);
// Keeps a picture of a step of the running test (see StepPicturePath); returns where.
std::string KeepPicture(const Image& image, const std::string& step);

// Where a program's standard input comes from.
enum class ProgramInput { Null, Terminal };

// A program of the collection started on the private display, in a folder of its own, with
// its output kept. Its standard input is /dev/null, or a pseudo-terminal (as a user's shell
// gives it) that Type writes to.
//
// Every wait below ends as soon as its state is there, or fails the running test at
// kDeadlineMs saying what it waited for, with the last picture kept under that name.
class Program {
public:
  Program(const std::string& commandLine, const std::string& folder, ProgramInput input = ProgramInput::Null);
  ~Program();  // kills it when it still runs
  // Waits for the program's window on the display; false with the reason (its output when it
  // ended first) in Failure().
  bool WaitForWindow();
  // Waits for a visible window of the program whose title is `title` (whole) and makes it the
  // window the calls below read, send input to and close; false with the reason in Failure().
  bool WaitForWindowTitled(const std::string& title);
  // Waits until no visible window of the program is titled `title` (the window the calls read
  // stays as it was); false with the reason in Failure().
  bool WaitUntilNoWindowTitled(const std::string& title);
  // Where the window is now (empty when it is gone).
  Geometry WindowGeometry() const;
  // The window read back (empty on failure).
  Image Capture();
  // Waits until the program sleeps waiting for input: its main thread asleep at several looks
  // in a row. False when it ended or stayed busy until the deadline.
  bool WaitUntilIdle();
  // The window once it holds still: the program idle, and two captures alike but for a caret.
  // A "before" picture is taken so, never of a half-drawn window.
  Image CaptureSteady(const std::string& step);
  // The window holding still once at least `ms` passed from now: for what shows only after a
  // pause of the program's own (a hint), measured where it did show.
  Image CaptureSteadyAfter(long long ms, const std::string& step);
  // Reads the window until `wanted` holds; returns that picture (the last one on failure).
  template <class Pred>
  Image CaptureUntil(const std::string& what, Pred wanted);
  // Reads the window until `wanted` holds and the picture holds still.
  template <class Pred>
  Image CaptureSteadyUntil(const std::string& what, Pred wanted);
  // xdotool arguments run against the display (pointer moves are in window coordinates).
  bool XDoTool(const std::string& arguments);
  // Sends input with xdotool, then waits until the part of the window within the rectangle
  // changed from `before` and the window holds still; returns that picture.
  Image InputChanging(const std::string& arguments, const Image& before, const std::string& what, int left = 0,
                      int top = 0, int right = 1 << 20, int bottom = 1 << 20);
  // Asks the window to close as a window manager's close box does (WM_DELETE_WINDOW).
  bool Close();
  // The program's process id.
  int Pid() const { return pid_; }
  // Sends the program a signal (SIGTERM, SIGHUP ...).
  bool Signal(int signal);
  // Waits for the program to end; its exit code, or -1 (still running at the deadline; it is
  // then killed) or -2 (ended by a signal).
  int WaitForExit();
  std::string Output() const;
  // Types text on the program's terminal ("\x04" at a line start ends its input); false
  // without a terminal.
  bool Type(const std::string& text);
  // Waits until the output holds text; false when it never did.
  bool WaitForOutput(const std::string& text);
  // Types command lines on the terminal and waits until the program answered each with its
  // next prompt; false when it did not.
  bool Command(const std::string& lines, const std::string& prompt);
  // Whether the program has ended.
  bool Ended() { return !Running(); }
  const std::string& Failure() const { return failure_; }
  unsigned long Window() const { return window_; }

private:
  int pid_ = -1;
  int terminal_ = -1;  // the master side of the program's terminal
  bool exited_ = false;
  int status_ = 0;
  unsigned long window_ = 0;
  std::string folder_, outputFile_, failure_;
  std::string title_ = "Collection desktop";  // of the window looked for
  bool Running();
  // The ids of the program's visible windows on the display, one a line.
  std::string WindowIds() const;
  // Fails the running test: what was waited for, the last picture (kept) and the program's
  // state and last output.
  void Missed(const std::string& what, const Image& seen);
};

// A deadline of kDeadlineMs from now, and the pause between two looks at a state.
class Deadline {
public:
  Deadline();
  bool Passed() const;
  // Pauses between two looks (a poll, not a wait for time to pass).
  static void NextLook();

private:
  long long end_;
};

template <class Pred>
Image Program::CaptureUntil(const std::string& what, Pred wanted) {
  Image image;
  for (Deadline deadline;; Deadline::NextLook()) {
    image = Capture();
    if (!image.Empty() && wanted(image)) return image;
    if (deadline.Passed()) {
      Missed(what, image);
      return image;
    }
  }
}

template <class Pred>
Image Program::CaptureSteadyUntil(const std::string& what, Pred wanted) {
  Image last, image;
  for (Deadline deadline;; Deadline::NextLook()) {
    WaitUntilIdle();
    image = Capture();
    bool holds = !image.Empty() && wanted(image);
    if (holds && !last.Empty() && SameButCaret(image, last, 0, 0, image.width, image.height, nullptr)) return image;
    last = holds ? image : Image();
    if (deadline.Passed()) {
      Missed(what + " (holding still)", image);
      return image;
    }
  }
}

}  // namespace display_test
