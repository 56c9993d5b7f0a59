// Support of the tests that run programs on a real X server: a private Xvfb for the test
// process (on a display number it picks itself, never one the user has), programs started on
// it, their window found and read back with xwd (netpbm's xwdtopnm turns it into pixels), and
// input sent through xdotool.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gdi {
class Surface;
}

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
// Writes an image as a PNG, to be looked at.
bool SavePng(const Image& image, const std::string& file);
// Pixels of one colour (0xRRGGBB) within a rectangle.
int CountColour(const Image& image, std::uint32_t rgb, int left, int top, int right, int bottom);

// The private X server of this test process: started on first use, ended at exit.
class XServer {
public:
  static XServer& Get();
  // ":N", or empty when Xvfb could not start (error() says why).
  const std::string& Display() const { return display_; }
  const std::string& Error() const { return error_; }
  ~XServer();

private:
  XServer();
  int pid_ = -1;
  std::string display_, error_;
};

// Where a program's standard input comes from.
enum class ProgramInput { Null, Terminal };

// A program of the collection started on the private display, in a folder of its own, with
// its output kept. Its standard input is /dev/null, or a pseudo-terminal (as a user's shell
// gives it) that Type writes to.
class Program {
public:
  Program(const std::string& commandLine, const std::string& folder, ProgramInput input = ProgramInput::Null);
  ~Program();  // kills it when it still runs
  // Waits (at most timeoutMs) for the program's window on the display; false with the reason
  // (its output when it ended first) in Failure().
  bool WaitForWindow(int timeoutMs = 5000);
  // The window read back (empty on failure).
  Image Capture();
  // Reads the window until `wanted` holds or timeoutMs passed; returns the last image.
  template <class Pred>
  Image CaptureUntil(Pred wanted, int timeoutMs = 4000);
  // xdotool arguments run against the display (pointer moves are in window coordinates).
  bool XDoTool(const std::string& arguments);
  // Asks the window to close as a window manager's close box does (WM_DELETE_WINDOW).
  bool Close();
  // Sends the program a signal (SIGTERM, SIGHUP ...).
  bool Signal(int signal);
  // Waits for the program to end; its exit code, or -1 (still running after timeoutMs; it is
  // then killed) or -2 (ended by a signal).
  int WaitForExit(int timeoutMs = 5000);
  std::string Output() const;
  // Types text on the program's terminal ("\x04" at a line start ends its input); false
  // without a terminal.
  bool Type(const std::string& text);
  // Waits (at most timeoutMs) until the output holds text; false when it never did.
  bool WaitForOutput(const std::string& text, int timeoutMs = 5000);
  const std::string& Failure() const { return failure_; }
  unsigned long Window() const { return window_; }

private:
  int pid_ = -1;
  int terminal_ = -1;  // the master side of the program's terminal
  bool exited_ = false;
  int status_ = 0;
  unsigned long window_ = 0;
  std::string folder_, outputFile_, failure_;
  bool Running();
};

void SleepMs(int ms);

template <class Pred>
Image Program::CaptureUntil(Pred wanted, int timeoutMs) {
  Image image;
  for (int waited = 0;; waited += 100) {
    image = Capture();
    if (!image.Empty() && wanted(image)) return image;
    if (waited >= timeoutMs) return image;
    SleepMs(100);
  }
}

}  // namespace display_test
