/*
 * Runs programs on a private Xvfb display, sends them input, and reads their windows back as
 * pictures that tests can compare. The first XServer::Get() forks the server and learns its
 * display number; a Program is then forked onto that display with its output going to a file. A
 * wait for a window stores the title and window id that the later captures and the close request
 * work with. Waiting is done by polling against a Deadline, and pictures come from a dump of the
 * root window cut to the window's rectangle. The screen size has to be chosen before the first
 * Get().
 */
#include "XDisplay.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <gdi/PngExport.h>
#include <gdi/Surface.h>
#include <testing/TestOutput.h>

namespace display_test {

namespace {

// The steady clock does not jump when the system time is set, so a deadline can neither fire early
// nor hang because of that.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A file that cannot be opened reads as an empty string, the same as an empty file; ReadPng and
// the /proc look in WaitUntilIdle count on this.
std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Output of a shell command (binary safe).
std::string RunBinary(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // This is the raw wait status and not the exit code; it is zero only when the shell itself ended
  // with 0, which is what XDoTool tests for.
  int rc = ::pclose(p);
  if (status) *status = rc;
  return out;
}

// A binary PPM (P6, 8 bits) as xwdtopnm writes it.
Image ParsePpm(const std::string& data) {
  Image image;
  std::size_t pos = 0;
  // Skips blanks and comments, then collects characters up to the next blank. That blank is left
  // unread, so after the last header token the position still stands one byte before the samples.
  auto token = [&]() {
    std::string t;
    while (pos < data.size()) {
      char c = data[pos];
      if (c == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        if (!t.empty()) break;
        ++pos;
      } else {
        t += c;
        ++pos;
      }
    }
    return t;
  };
  if (token() != "P6") return image;
  // The three declarators are evaluated from left to right, so the tokens are taken in the order
  // the header has them. Text that is no number becomes 0 and is refused below.
  int w = std::atoi(token().c_str()), h = std::atoi(token().c_str()), max = std::atoi(token().c_str());
  ++pos;  // the one blank after the maximum
  // 8-bit samples, or 16-bit big-endian ones (xwdtopnm writes those for 24-bit windows).
  int bytes = max == 255 ? 1 : max == 65535 ? 2 : 0;
  // The size is computed in size_t and checked before a sample is read, so a cut-off dump gives an
  // empty image. An 8-bit picture of 1024x768 needs 2359296 bytes after the header.
  if (w <= 0 || h <= 0 || !bytes || data.size() < pos + std::size_t(w) * h * 3 * bytes) return image;
  image.width = w;
  image.height = h;
  image.rgb.resize(std::size_t(w) * h);
  const auto* p = reinterpret_cast<const unsigned char*>(data.data() + pos);
  auto sample = [&](int i) -> std::uint32_t {
    if (bytes == 1) return p[i];
    unsigned v = (unsigned(p[2 * i]) << 8) | p[2 * i + 1];
    // Scales 0..65535 to 0..255 with rounding: 65535 gives 255, and 32896 gives (8388480 + 32767)
    // / 65535 = 128. The largest intermediate value still fits 32 unsigned bits.
    return (v * 255 + 32767) / 65535;
  };
  for (std::size_t i = 0; i < image.rgb.size(); ++i, p += 3 * bytes)
    image.rgb[i] = (sample(0) << 16) | (sample(1) << 8) | sample(2);
  return image;
}

}  // namespace

// The end is fixed at construction. The wait loops declare the Deadline in their for header, so
// one time budget covers the whole loop and not each look.
Deadline::Deadline() : end_(NowMs() + kDeadlineMs) {}
bool Deadline::Passed() const { return NowMs() >= end_; }
// Used as the step of the wait loops: it keeps polling from taking a whole processor while still
// noticing a change within a few hundredths of a second.
void Deadline::NextLook() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

// Outside a running test the name is the step alone. Suite "Draw/Win", test "Paints/0" and step
// "after click" give "display/Draw_Win.Paints_0-after-click.png".
std::string StepPicturePath(const std::string& step) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() + "-" + step : step;
  // A file name of letters, digits, '.', '-' and '_' (a parameterised test's '/' and a step's
  // blanks become '_' and '-').
  std::string file;
  for (char c : name) {
    char k = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' ? c
             : c == '/'                                                                    ? '_'
                                                                                           : '-';
    // A run of replaced characters becomes one '-': "a: b" turns into "a-b", not "a--b".
    if (k == '-' && !file.empty() && file.back() == '-') continue;
    file += k;
  }
  return testing_support::TestOutputPath("display/" + file + ".png");
}

// The result is meant for a failure message: either the path of the saved picture or a note in its
// place, so callers need no check of their own.
std::string KeepPicture(const Image& image, const std::string& step) {
  std::string path = StepPicturePath(step);
  if (!SavePng(image, path)) return "(no picture: the window could not be read)";
  return path;
}

// A missing, empty or undecodable file gives an empty Image, so callers test Empty() instead of
// catching an error.
Image ReadPng(const std::string& file) {
  Image image;
  std::string bytes = ReadAll(file);
  if (bytes.empty()) return image;
  auto s = gdi::DecodePng(reinterpret_cast<const Byte*>(bytes.data()), bytes.size());
  return s ? FromSurface(*s) : image;
}

Image FromSurface(const gdi::Surface& s) {
  Image image;
  image.width = s.Width();
  image.height = s.Height();
  image.rgb.resize(std::size_t(image.width) * image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      // A COLORREF holds red in its lowest byte, while Image keeps red in the highest of its
      // three, so the outer bytes change places: 0x00332211 becomes 0x112233.
      COLORREF c = s.ColorOf(s.GetValue(x, y));
      image.rgb[std::size_t(y) * image.width + x] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
  return image;
}

// The whole images must have the same size, but pixels are compared only inside the rectangle,
// whose right and bottom edges are exclusive. Differences are gathered into one bounding box: x
// 10..11 with y 40..55 passes as a caret, while x 10..12 does not. Two small changes far apart
// make one large box and so count as a real difference.
bool SameButCaret(const Image& a, const Image& b, int left, int top, int right, int bottom, std::string* why) {
  if (a.width != b.width || a.height != b.height) {
    if (why) *why = "sizes differ: " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
                    std::to_string(b.width) + "x" + std::to_string(b.height);
    return false;
  }
  // Clipping to the image lets callers pass an oversized rectangle to mean everything. An empty
  // rectangle compares nothing and counts as the same.
  right = std::min(right, a.width);
  bottom = std::min(bottom, a.height);
  // The box starts inside out, so the first differing pixel sets all four sides. Unlike the
  // arguments, x1 and y1 are inclusive.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, n = 0;
  for (int y = std::max(0, top); y < bottom; ++y)
    for (int x = std::max(0, left); x < right; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        ++n;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (n == 0) return true;
  // A caret: at most 2 pixels wide and as tall as a line of text.
  bool caret = x1 - x0 < 2 && y1 - y0 < 24;
  // The reason is also written when the difference passes as a caret; it stays untouched when no
  // pixel differs.
  if (why) {
    std::ostringstream o;
    o << n << " pixels differ within " << x0 << "," << y0 << " .. " << x1 << "," << y1 << " (e.g. "
      << std::hex << a.At(x0, y0) << " against " << b.At(x0, y0) << ")";
    *why = o.str();
  }
  return caret;
}

// Counts exact matches of a 0xRRGGBB value, with the same exclusive right and bottom edges and the
// same clipping as SameButCaret. Blended edge pixels of text are therefore not counted.
int CountColour(const Image& image, std::uint32_t rgb, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = std::max(0, top); y < std::min(bottom, image.height); ++y)
    for (int x = std::max(0, left); x < std::min(right, image.width); ++x)
      if (image.At(x, y) == rgb) ++n;
  return n;
}

bool SavePng(const Image& image, const std::string& file) {
  if (image.Empty()) return false;
  gdi::Surface surface(image.width, image.height, 32);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t p = image.At(x, y);
      // The reverse of the byte swap in FromSurface, so that a picture saved here and read with
      // ReadPng has its red and blue in the right places.
      surface.SetValue(x, y, surface.ValueOf(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)));
    }
  gdi::SavePng(surface, file);
  return true;
}

// Where `part` lies within `whole` but for a caret (first match from the top left), or
// {-1, -1}.
std::pair<int, int> Locate(const Image& whole, const Image& part) {
  if (part.Empty() || whole.Empty()) return {-1, -1};
  // A part wider or taller than the whole never enters the loops and ends as {-1, -1}.
  for (int y = 0; y + part.height <= whole.height; ++y)
    for (int x = 0; x + part.width <= whole.width; ++x) {
      bool firstRow = true;
      // The top row has to match exactly, and the test stops at its first wrong pixel. This spares
      // copying a crop at positions that cannot match; a caret is tolerated only in the rows
      // below.
      for (int i = 0; i < part.width && firstRow; ++i) firstRow = whole.At(x + i, y) == part.At(i, 0);
      if (!firstRow) continue;
      Image crop;
      crop.width = part.width;
      crop.height = part.height;
      for (int row = 0; row < part.height; ++row)
        for (int i = 0; i < part.width; ++i) crop.rgb.push_back(whole.At(x + i, y + row));
      if (SameButCaret(crop, part, 0, 0, part.width, part.height, nullptr)) return {x, y};
    }
  return {-1, -1};
}

// ---- The private X server -----------------------------------------------------------------

namespace {
// A static inside a function exists as soon as it is asked for, so UseScreen can set it before the
// server object is built.
std::string& ScreenOfServer() {
  static std::string screen = "1024x768x24";
  return screen;
}

// Whether a window manager manages the screen: it names its check window on the root, and that
// window names itself (one that ended may leave the root's property behind).
bool WindowManagerRuns(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const std::vector<unsigned long> check =
      WindowPropertyItems(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", "WINDOW", 1);
  bool runs = false;
  if (check.size() == 1) {
    // The window named on the root may already be destroyed, and Xlib's default handler would end
    // the test process on that error. The handler belongs to the whole process, so the previous
    // one is put back.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    runs = WindowPropertyItems(d, check[0], "_NET_SUPPORTING_WM_CHECK", "WINDOW", 1) == check;
    // Brings in errors still under way while the quiet handler is installed.
    XSync(d, False);
    XSetErrorHandler(previous);
  }
  XCloseDisplay(d);
  return runs;
}
}  // namespace

std::vector<unsigned long> WindowPropertyItems(Display* d, unsigned long window, const char* property,
                                               const char* type, long most) {
  // A property that is absent, of another type or not made of 32-bit items gives an empty list.
  // The caller must have an error handler in place if the window may be gone.
  std::vector<unsigned long> items;
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window, XInternAtom(d, property, False), 0, most, False, XInternAtom(d, type, False),
                         &actualType, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    // Xlib hands out 32-bit items as an array of long, even where long has 64 bits, so they must
    // not be read as 32-bit integers.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

// This only asks: a window manager has to be running to act on it, and the change comes later, so
// a test polls IsMaximized afterwards.
void AskToMaximize(unsigned long window, bool maximize) {
  Display* d = XOpenDisplay(XServer::Get().Display().c_str());
  if (!d) return;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = maximize ? 1 : 0;  // add, remove
  e.xclient.data.l[1] = long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  e.xclient.data.l[2] = long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  e.xclient.data.l[3] = 2;  // asked by a user's tool
  // The event goes to the root window with the substructure masks because that is where a window
  // manager listens for such requests; the window concerned is named inside the event.
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XCloseDisplay(d);
}

bool IsMaximized(unsigned long window) {
  Display* d = XOpenDisplay(XServer::Get().Display().c_str());
  if (!d) return false;
  const std::vector<unsigned long> state = WindowPropertyItems(d, window, "_NET_WM_STATE", "ATOM", 32);
  const unsigned long vertical = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const unsigned long horizontal = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  XCloseDisplay(d);
  // Both directions are needed: a window stretched only vertically is not maximized. The list is a
  // copy, so it can be searched after the connection is closed.
  return std::find(state.begin(), state.end(), vertical) != state.end() &&
         std::find(state.begin(), state.end(), horizontal) != state.end();
}

// The list on the root is kept by the window manager, so without one the result is 0. It holds the
// programs' own windows and not the frames around them, and the title must match exactly.
unsigned long ManagedWindowTitled(const std::string& title) {
  Display* d = XOpenDisplay(XServer::Get().Display().c_str());
  if (!d) return 0;
  unsigned long found = 0;
  for (unsigned long w : WindowPropertyItems(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", "WINDOW", 4096)) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
      if (title == name) found = w;
      XFree(name);
    }
    if (found) break;
  }
  XCloseDisplay(d);
  return found;
}

// Takes effect only before the first Get(), because the constructor passes the size to Xvfb once.
void XServer::UseScreen(const std::string& screen) { ScreenOfServer() = screen; }

// The first call starts the server and may wait for it. The static's destructor ends it when the
// test process exits normally.
XServer& XServer::Get() {
  static XServer server;
  return server;
}

// An empty string means success, otherwise the text says why it failed. A second call while
// openbox is known to run does nothing.
std::string XServer::StartWindowManager() {
  if (display_.empty()) return error_;
  if (windowManager_ > 0) return "";
  if (RunBinary("command -v openbox").empty()) return "openbox is missing: install it (scripts/setup does)";
  windowManager_ = ::fork();
  if (windowManager_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, 0);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The fork says nothing about readiness, so the wait ends when the check window shows. Looking
  // for an early end in the same loop reports a failed start at once and reaps the child.
  for (Deadline deadline; !WindowManagerRuns(display_); Deadline::NextLook()) {
    int status = 0;
    if (::waitpid(windowManager_, &status, WNOHANG) == windowManager_) {
      windowManager_ = -1;
      return "openbox ended at once";
    }
    if (deadline.Passed()) return "openbox did not take the screen";
  }
  return "";
}

void XServer::StopWindowManager() {
  if (windowManager_ <= 0) return;
  ::kill(windowManager_, SIGTERM);
  int status = 0;
  ::waitpid(windowManager_, &status, 0);
  windowManager_ = -1;
  // The process is gone, but the server may still be clearing up its windows. Waiting here keeps a
  // following StartWindowManager from taking the old check window for the new one.
  for (Deadline deadline; WindowManagerRuns(display_) && !deadline.Passed(); Deadline::NextLook()) {
  }
}

// Failure does not throw: error_ gets the reason and display_ stays empty, which is how
// StartWindowManager recognises a server that did not come up.
XServer::XServer() {
  if (RunBinary("command -v Xvfb").empty()) {
    error_ = "Xvfb is missing: install the Debian package xvfb (scripts/setup does)";
    return;
  }
  for (const char* tool : {"xwd", "xwdtopnm", "xdotool"})
    if (RunBinary(std::string("command -v ") + tool).empty()) {
      error_ = std::string(tool) + " is missing: install x11-apps, netpbm and xdotool (scripts/setup does)";
      return;
    }
  int fds[2];
  if (::pipe(fds) != 0) {
    error_ = "pipe failed";
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server ends with the test process, however it ends
    ::close(fds[0]);
    int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, 0);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    // The write end is inherited across exec under the same number, so the number can simply be
    // passed as an argument.
    std::string fd = std::to_string(fds[1]);
    // -displayfd: the server takes the first free display number and writes it to the pipe.
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", ScreenOfServer().c_str(), "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  // The parent has closed its own write end, so a server that dies early shows up as end of file,
  // and the loop stops at once instead of running to the deadline.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (::poll(&p, 1, 100) > 0) {
      char c;
      if (::read(fds[0], &c, 1) != 1) break;
      // The newline marks the number as complete; digits may arrive in several pieces. "99" and a
      // newline give the display ":99".
      if (c == '\n') break;
      number += c;
    }
  }
  ::close(fds[0]);
  if (number.empty()) {
    error_ = "Xvfb did not start";
    return;
  }
  display_ = ":" + number;
}

XServer::~XServer() {
  // The window manager is a client of the server, so it is ended and reaped first, while its
  // display still exists.
  if (windowManager_ > 0) {
    ::kill(windowManager_, SIGTERM);
    int status = 0;
    ::waitpid(windowManager_, &status, 0);
  }
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

// ---- Programs -----------------------------------------------------------------------------

Program::Program(const std::string& commandLine, const std::string& folder, ProgramInput input) : folder_(folder) {
  // The file is truncated at each start, so two programs running at once need folders of their
  // own. The folder should be an absolute path, as the child opens this name after changing into
  // it.
  outputFile_ = folder + "/output.txt";
  // Asked for before the fork, so that the server is started by the test process and belongs to
  // it, not to the child.
  const std::string& display = XServer::Get().Display();
  std::string terminalName;
  if (input == ProgramInput::Terminal) {
    // O_NOCTTY keeps the terminal from becoming the test process's own controlling one. If a step
    // fails the name stays empty, and the child ends with code 125 when it cannot open it.
    terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal_ >= 0 && ::grantpt(terminal_) == 0 && ::unlockpt(terminal_) == 0) terminalName = ::ptsname(terminal_);
  }
  // The command line is run with "exec" in front, so pid_ is the program's own and not a shell's.
  // The window search by pid, the /proc look and the signals depend on that.
  pid_ = ::fork();
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    int in = -1;
    if (input == ProgramInput::Terminal) {
      // A session of its own with the terminal as its controlling one, as a shell starts it;
      // no echo, so nothing piles up unread on the master side.
      ::setsid();
      in = ::open(terminalName.c_str(), O_RDWR);
      if (in < 0) ::_exit(125);
      termios mode{};
      if (::tcgetattr(in, &mode) == 0) {
        mode.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(in, TCSANOW, &mode);
      }
      ::close(terminal_);
    } else {
      in = ::open("/dev/null", O_RDONLY);
    }
    int out = ::open(outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("COLLECTION_HEADLESS");
    ::unsetenv("COLLECTION_SCREENSHOT");
    ::unsetenv("COLLECTION_SCREEN");
    // The desktop in one window, unless the command line asks for desktop windows.
    ::setenv("COLLECTION_DESKTOP", "single", 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::execl("/bin/sh", "sh", "-c", ("exec " + commandLine).c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
}

Program::~Program() {
  // Running() also reaps a program that has already ended, so the kill cannot reach a pid the
  // system has given to another process.
  if (pid_ > 0 && Running()) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
  }
  if (terminal_ >= 0) ::close(terminal_);
}

// Works only for a program started with ProgramInput::Terminal. The terminal hands input over by
// lines, so a program reading lines sees the text once it has a newline.
bool Program::Type(const std::string& text) {
  if (terminal_ < 0) return false;
  return ::write(terminal_, text.data(), text.size()) == ssize_t(text.size());
}

bool Program::WaitForOutput(const std::string& text) {
  for (Deadline deadline;; Deadline::NextLook()) {
    if (Output().find(text) != std::string::npos) return true;
    // Looks once more after the program ended or time ran out, since the text may have been
    // written between the first look and this check.
    if (deadline.Passed() || !Running()) return Output().find(text) != std::string::npos;
  }
}

namespace {
// Counts without overlap: "aaaa" holds "aa" twice. The part must not be empty, because the search
// moves on by its length.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}
}  // namespace

bool Program::Command(const std::string& lines, const std::string& prompt) {
  // Counted before typing, since the output file keeps old prompts. With 1 prompt shown and two
  // lines typed, the wait is for 3; each newline is expected to bring one prompt.
  const std::size_t before = Occurrences(Output(), prompt);
  const std::size_t answers = std::size_t(std::count(lines.begin(), lines.end(), '\n'));
  if (!Type(lines)) return false;
  for (Deadline deadline;; Deadline::NextLook()) {
    if (Occurrences(Output(), prompt) >= before + answers) return true;
    if (deadline.Passed() || !Running()) return false;
  }
}

bool Program::WaitUntilIdle() {
  // The state letter of /proc/<pid>/stat: 'S' while it sleeps waiting for something.
  const std::string stat = "/proc/" + std::to_string(pid_) + "/stat";
  auto state = [&] {
    // The program's name stands in parentheses and may itself hold blanks or ')', so the last ')'
    // is the sure mark; the state letter follows it after one blank.
    std::string s = ReadAll(stat);
    std::size_t paren = s.rfind(')');
    return paren == std::string::npos || paren + 2 >= s.size() ? '?' : s[paren + 2];
  };
  // One sleeping look may fall into a short pause between two pieces of work, so four in a row are
  // needed, and a look that finds it busy starts the count again.
  int asleep = 0;
  for (Deadline deadline; asleep < 4; Deadline::NextLook()) {
    if (!Running() || deadline.Passed()) return false;
    asleep = state() == 'S' ? asleep + 1 : 0;
  }
  return true;
}

Image Program::CaptureSteady(const std::string& step) {
  return CaptureSteadyUntil(step, [](const Image&) { return true; });
}

Image Program::CaptureSteadyAfter(long long ms, const std::string& step) {
  const long long from = NowMs();
  // Keeps waiting for at least the given time even when the program is idle earlier, as a timer
  // may still change the picture. The deadline bounds this, so a longer time is cut short.
  for (Deadline deadline; NowMs() - from < ms && !deadline.Passed(); Deadline::NextLook()) WaitUntilIdle();
  return CaptureSteady(step);
}

Image Program::InputChanging(const std::string& arguments, const Image& before, const std::string& what, int left,
                             int top, int right, int bottom) {
  if (!XDoTool(arguments)) {
    ADD_FAILURE() << "xdotool " << arguments << " failed";
    return Image();
  }
  // The earlier picture must be taken before the input is sent. A blinking caret inside the
  // rectangle does not count as the change, whereas a window of another size does.
  return CaptureSteadyUntil(what, [&](const Image& i) { return !SameButCaret(i, before, left, top, right, bottom, nullptr); });
}

void Program::Missed(const std::string& what, const Image& seen) {
  // ADD_FAILURE marks the test as failed without leaving it, so the caller goes on. Only the last
  // 2000 bytes of output are shown, where the reason for an early end usually stands.
  const std::string output = Output();
  const bool running = Running();
  ADD_FAILURE() << "waited " << kDeadlineMs / 1000 << " s for " << what << "; saw the picture kept as "
                << KeepPicture(seen, what) << " (" << seen.width << "x" << seen.height << ")"
                << (running ? "" : "; the program had ended") << "; its output ends:\n"
                << (output.size() > 2000 ? output.substr(output.size() - 2000) : output);
}

// A successful waitpid reaps the child and can be had only once, so the status is kept for
// WaitForExit, and exited_ stops later calls from asking about a pid that may be reused.
bool Program::Running() {
  if (exited_) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    exited_ = true;
    status_ = status;
    return false;
  }
  return true;
}

std::string Program::Output() const { return ReadAll(outputFile_); }

std::string Program::WindowIds() const {
  // The title as a pattern of its own letters (xdotool takes a regular expression); --all:
  // the pid and the title both (xdotool's default is either).
  std::string pattern;
  // Special characters go into brackets to stand for themselves: "Save?" becomes "Save[?]". The
  // anchors around the pattern make it match the whole title and not a part of it.
  for (char c : title_) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ') pattern += c;
    else pattern += std::string("[") + c + "]";
  }
  const std::string display = "DISPLAY=" + XServer::Get().Display();
  std::string ids = RunBinary(display + " xdotool search --all --onlyvisible --pid " + std::to_string(pid_) +
                              " --name '^" + pattern + "$' 2>/dev/null");
  if (!ids.empty()) return ids;
  // xdotool reads a title only in the encodings it knows; the display library may have
  // written it in another (a type named after the program's locale): the program's windows'
  // UTF-8 titles are read here instead.
  std::istringstream all(RunBinary(display + " xdotool search --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null"));
  Display* d = XOpenDisplay(XServer::Get().Display().c_str());
  if (!d) return ids;
  // A window listed by the search may close before its title is read; that must not end the test
  // process.
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  for (std::string line; std::getline(all, line);) {
    const unsigned long window = std::strtoul(line.c_str(), nullptr, 10);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (window && XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                                     XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after,
                                     &data) == Success &&
        data && format == 8 && std::string(reinterpret_cast<const char*>(data), count) == title_)
      ids += line + "\n";
    if (data) XFree(data);
  }
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return ids;
}

bool Program::WaitForWindow() { return WaitForWindowTitled("Collection desktop"); }

bool Program::WaitForWindowTitled(const std::string& title) {
  // The title is remembered because Capture searches by it again when the window it knew has gone.
  title_ = title;
  for (Deadline deadline;; Deadline::NextLook()) {
    std::string ids = WindowIds();
    if (!ids.empty()) {
      // The ids come one to a line, and the conversion stops at the first line end, so the first
      // window found is taken.
      window_ = std::strtoul(ids.c_str(), nullptr, 10);
      if (window_) return true;
    }
    if (!Running()) {
      failure_ = "the program ended before its window showed; it printed:\n" + Output();
      return false;
    }
    if (deadline.Passed()) {
      failure_ = "no window after " + std::to_string(kDeadlineMs / 1000) + " s; the program printed:\n" + Output();
      return false;
    }
  }
}

bool Program::WaitUntilNoWindowTitled(const std::string& title) {
  const std::string kept = title_;
  // WindowIds searches by title_, so it is borrowed for this wait and restored afterwards; window_
  // is left alone, and captures still go to the program's main window.
  title_ = title;
  bool gone = false;
  for (Deadline deadline;; Deadline::NextLook()) {
    if (WindowIds().empty()) {
      gone = true;
      break;
    }
    if (!Running() || deadline.Passed()) break;
  }
  title_ = kept;
  if (!gone)
    failure_ = "a window titled \"" + title + "\" still shows after " + std::to_string(kDeadlineMs / 1000) +
               " s; the program printed:\n" + Output();
  return gone;
}

// Read with the X library: xdotool counts a window manager's frame offset twice.
Geometry GeometryOf(unsigned long window) {
  if (!window) return Geometry();
  Display* d = XOpenDisplay(XServer::Get().Display().c_str());
  if (!d) return Geometry();
  // The handler must be a plain function without captures, so it can reach the counter only
  // because that is static. It is set to zero for each call.
  static int failedRequests = 0;
  failedRequests = 0;
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) {
    ++failedRequests;
    return 0;
  });
  Geometry g;
  XWindowAttributes a{};
  ::Window child = 0;
  int x = 0, y = 0;
  // The window's own x and y are relative to its parent, which may be a window manager's frame.
  // Translating its corner to the root gives the position on the screen.
  if (XGetWindowAttributes(d, window, &a) && XTranslateCoordinates(d, window, a.root, 0, 0, &x, &y, &child))
    g = Geometry{x, y, a.width, a.height};
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  // A request error, such as for a closed window, gives an empty geometry, which Capture takes as
  // the sign to search for the window again.
  return failedRequests ? Geometry() : g;
}

Geometry Program::WindowGeometry() const { return GeometryOf(window_); }

// The screen read from the root window (it holds what a program's window shows, whatever
// visual its renderer chose), cut to the rectangle.
Image CaptureArea(const Geometry& g) {
  const std::string env = "DISPLAY=" + XServer::Get().Display();
  int x = g.x, y = g.y, w = g.width, h = g.height;
  Image screen = ParsePpm(RunBinary(env + " xwd -silent -root 2>/dev/null | xwdtopnm 2>/dev/null"));
  // The rectangle must lie wholly on the screen: a window partly outside gives an empty image, not
  // a smaller one whose coordinates would be shifted.
  if (screen.Empty() || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > screen.width || y + h > screen.height) return Image();
  Image image;
  image.width = w;
  image.height = h;
  // Rows are cut from the flat pixel array: on a screen 1024 wide, x 10 and y 20 start at 20 *
  // 1024 + 10 = 20490.
  for (int row = 0; row < h; ++row)
    image.rgb.insert(image.rgb.end(), screen.rgb.begin() + std::ptrdiff_t(row + y) * screen.width + x,
                     screen.rgb.begin() + std::ptrdiff_t(row + y) * screen.width + x + w);
  return image;
}

Image Program::Capture() {
  if (!window_) return Image();
  Geometry g = WindowGeometry();
  if (g.Empty()) {
    // The window found first is gone (a window the display library made and dropped while the
    // program started): the program's window is the one it shows now.
    const std::string ids = WindowIds();
    if (const unsigned long now = std::strtoul(ids.c_str(), nullptr, 10); now && now != window_) {
      // Stored and not just used here, so that Close and later captures address the new window
      // too.
      window_ = now;
      g = WindowGeometry();
    }
  }
  return CaptureArea(g);
}

// The arguments pass through a shell, so the caller has to quote blanks and special characters.
// The status is that of xdotool, not of the program receiving the input.
bool Program::XDoTool(const std::string& arguments) {
  int status = 0;
  RunBinary("DISPLAY=" + XServer::Get().Display() + " xdotool " + arguments + " >/dev/null 2>&1", &status);
  return status == 0;
}

// Sends the request a window's close button would cause; the program may still ask or refuse. True
// means the message went out without an error, so WaitForExit has to follow to see the program
// end.
bool Program::Close() {
  Display* d = XOpenDisplay(XServer::Get().Display().c_str());
  if (!d) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window_;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // A window that is gone is an error of the request, which by default ends this process:
  // here it is a failed close.
  static int failedRequests = 0;
  failedRequests = 0;
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) {
    ++failedRequests;
    return 0;
  });
  // The returned status tells only that the event could be sent. An error about the window itself
  // arrives with the XSync, so both are checked.
  Status ok = XSendEvent(d, window_, False, NoEventMask, &e);
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return ok != 0 && failedRequests == 0;
}

bool Program::Signal(int signal) { return pid_ > 0 && Running() && ::kill(pid_, signal) == 0; }

// Gives the program's exit code, -1 if it had to be killed at the deadline, or -2 if a signal
// ended it. The child's codes 125, 126 and 127 mean that its terminal, its folder or its command
// failed.
int Program::WaitForExit() {
  for (Deadline deadline; Running(); Deadline::NextLook()) {
    if (deadline.Passed()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
      // The waitpid above has already reaped the child, so Running() and the destructor must not
      // wait for it or signal it again.
      exited_ = true;
      return -1;
    }
  }
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -2;
}

}  // namespace display_test
