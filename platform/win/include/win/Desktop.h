// The virtual desktop: one screen surface of configurable size (default 1024 x 768; the
// environment variable COLLECTION_SCREEN="WIDTHxHEIGHT" or SetScreenSize), a taskbar along
// the bottom with a button per top-level window that shows in it and a tray area with icons,
// an application-bar registry that reserves screen edges and shrinks the work area, screen
// captures, and the back end that shows the desktop.
//
// Back ends: "headless" keeps the screen in memory only; "sdl" shows the desktop on a display
// and turns its keyboard and mouse into messages, in one of two ways (COLLECTION_DESKTOP):
// "windows" (the default) shows each top-level window as a window of the user's desktop, the
// screen being the display's size and work area and the taskbar's part left to the user's
// desktop; "single" shows the whole virtual desktop (background, taskbar, windows) in one real
// window. The
// headless back end is used
// under tests, when COLLECTION_HEADLESS=1, and when neither DISPLAY nor WAYLAND_DISPLAY is set.
// COLLECTION_SCREENSHOT=file.png makes RunMessageLoop write a PNG of the screen: on the
// headless desktop when the loop first goes idle (everything posted, painted and due handled),
// after which the loop ends with exit code 0, since no input can come; with a display when
// the loop ends.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <win/Messages.h>

namespace gdi {
class Surface;
}

namespace win {

// ---- The screen -----------------------------------------------------------------------------
// Resizes the screen (windows stay; the taskbar and work area follow). Width and height are
// clamped to 320 .. 8192 x 240 .. 8192.
void SetScreenSize(int width, int height);
SIZE GetScreenSize();
// The screen's pixels (32 bits, top-down). Painting goes there.
gdi::Surface& ScreenSurface();
// Copies of the screen or of one window (its whole window rectangle, as it shows on screen,
// with anything covering it) to a new surface, or written as PNG files. Pending paints are
// done first. Returns false on a bad window or a write error.
std::unique_ptr<gdi::Surface> CaptureScreen();
std::unique_ptr<gdi::Surface> CaptureWindow(HWND window, bool clientOnly = false);
bool SaveScreenPng(const std::string& fileName);
bool SaveWindowPng(HWND window, const std::string& fileName, bool clientOnly = false);
// An HBITMAP copy of the screen or a window (for clipboard copies of screen prints).
HBITMAP CaptureScreenBitmap();
HBITMAP CaptureWindowBitmap(HWND window);

// ---- Back ends ------------------------------------------------------------------------------
class Backend {
public:
  virtual ~Backend();
  virtual const char* Name() const = 0;
  // Shows the screen's changed part (screen coordinates).
  virtual void Present(const RECT& dirty) = 0;
  // Turns pending outside input into desktop input (win::InjectKey, InjectMouse...). Waits up
  // to timeoutMs real milliseconds for input when there is none (0: no wait). Returns false
  // when the user closed the display window.
  virtual bool Pump(DWORD timeoutMs) = 0;
  // Routes at once what input the back end holds for its turn (see the display's back end):
  // for a loop that follows the pointer itself and must see the button's release.
  virtual void RouteHeldInput() {}
  virtual void SetCursorShape(int /*idc*/) {}
  virtual void ScreenResized() {}
  // Whether each top-level window shows as a window of the user's desktop (the screen is then
  // the display's, see DisplayArea) rather than inside one window holding the whole desktop.
  virtual bool ShowsDesktopWindows() const { return false; }
  // The display's size and the part of it windows may use (false when not known).
  virtual bool DisplayArea(SIZE* /*screen*/, RECT* /*usable*/) const { return false; }
};
// The back end in use; chosen on first use from the environment (see the top of this file).
Backend& CurrentBackend();
// Replaces the back end ("headless" or "sdl"); false when that one cannot start (no display,
// SDL missing). Tests call it with "headless".
bool SelectBackend(const std::string& name);
// Installs a back end the caller made (tests record with one what reaches the display).
void SetBackend(std::unique_ptr<Backend> backend);
bool IsHeadless();

// ---- Desktop input --------------------------------------------------------------------------
// What a keyboard or mouse does, as the back ends and the test driver report it: updates the
// key and button state and queues the messages for the window with the focus, the capture,
// or under the pointer (with WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE and double-click
// detection). scanCode 0 is filled in; extended marks the right-hand and cursor keys.
void InjectKey(int virtualKey, bool down, bool extended = false, UINT scanCode = 0);
// A character from a text input that no key maps to (WM_CHAR to the focus window).
void InjectChar(Byte ch);
void InjectMouseMove(int x, int y);
// button: VK_LBUTTON, VK_RBUTTON or VK_MBUTTON.
void InjectMouseButton(int button, bool down);
void InjectMouseWheel(int delta);

// ---- Message loop ---------------------------------------------------------------------------
// Processes everything that is ready: sent and posted messages, input, paints and due timers,
// and the synchronise queue, until the queue is empty. Returns false after WM_QUIT (which it
// leaves for the caller: QuitRequested).
bool ProcessPending();
bool QuitRequested(int* exitCode = nullptr);
void ClearQuit();
// The standard loop: GetMessage, TranslateMessage, DispatchMessage until WM_QUIT; writes the
// COLLECTION_SCREENSHOT file as described above. Returns the exit code.
int RunMessageLoop();

// ---- Taskbar --------------------------------------------------------------------------------
// The taskbar is a topmost tool window of class "Shell_TrayWnd" along the bottom edge (height
// 28), registered as an application bar; top-level windows that are visible, unowned and not
// tool windows (or have WS_EX_APPWINDOW) get a button, pressed while the window or one it owns
// is active. Clicking a button restores a minimised program (WM_SYSCOMMAND SC_RESTORE to the
// button's window), minimises the active one (SC_MINIMIZE), or activates the window, or the
// first window it owns when it never activates itself (WS_EX_NOACTIVATE: the control
// library's application window, which gives a program its button).
HWND TaskbarWindow();
bool GetTaskbarVisible();
void SetTaskbarVisible(bool visible);
// The windows that have a taskbar button, in button order.
std::vector<HWND> TaskbarButtons();

// ---- Tray icons -----------------------------------------------------------------------------
// A registry of tray icons keyed by window and id: mouse messages over an icon are posted to
// its window as callbackMessage with wParam = id and lParam = the mouse message. An icon's tip
// shows in a tooltip-coloured window above it once the mouse rests on it for 400 ms, until
// the mouse leaves the icon or presses a button. Application bars get ABN_FULLSCREENAPP
// (lParam 1) when a visible window starts covering the whole screen and (lParam 0) when none
// does any more.
struct TrayIcon {
  HWND window = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;   // 0: none
  HICON icon = nullptr;       // the registry's own copy (Add and Modify copy the icon given)
  std::string tip;
};
enum : UINT { TRAY_MESSAGE = 0x1, TRAY_ICON = 0x2, TRAY_TIP = 0x4 };
// Add fails when the key exists; Modify changes the fields named by `fields`; Delete removes.
bool TrayAdd(const TrayIcon& icon);
bool TrayModify(const TrayIcon& icon, UINT fields);
bool TrayDelete(HWND window, UINT id);
std::vector<TrayIcon> TrayIcons();
// The screen rectangle of an icon's cell in the tray (empty when not there).
RECT TrayIconRect(HWND window, UINT id);
// The tip window while it shows a tray icon's tip, else null.
HWND TrayTipWindow();

}  // namespace win

// ---- Application bars -----------------------------------------------------------------------
enum : DWORD {
  ABM_NEW = 0, ABM_REMOVE = 1, ABM_QUERYPOS = 2, ABM_SETPOS = 3, ABM_GETSTATE = 4,
  ABM_GETTASKBARPOS = 5, ABM_ACTIVATE = 6, ABM_GETAUTOHIDEBAR = 7, ABM_SETAUTOHIDEBAR = 8,
  ABM_WINDOWPOSCHANGED = 9,
};
enum : UINT { ABE_LEFT = 0, ABE_TOP = 1, ABE_RIGHT = 2, ABE_BOTTOM = 3 };
enum : UINT { ABN_STATECHANGE = 0, ABN_POSCHANGED = 1, ABN_FULLSCREENAPP = 2, ABN_WINDOWARRANGE = 3 };
enum : UINT { ABS_AUTOHIDE = 1, ABS_ALWAYSONTOP = 2 };
struct APPBARDATA {
  DWORD cbSize = sizeof(APPBARDATA);
  HWND hWnd = nullptr;
  UINT uCallbackMessage = 0;
  UINT uEdge = 0;
  RECT rc{};
  LPARAM lParam = 0;
};
namespace win {
// The application-bar registry behind the shell's SHAppBarMessage: ABM_NEW registers hWnd
// with its callback message (FALSE if already there), ABM_REMOVE unregisters it, ABM_QUERYPOS
// adjusts rc so it does not overlap bars registered before on the same or other edges,
// ABM_SETPOS does the same and reserves the result (the work area shrinks; other bars get
// ABN_POSCHANGED), ABM_GETTASKBARPOS gives the taskbar's edge and rectangle, ABM_GETSTATE
// gives ABS_ALWAYSONTOP. Autohide bars are not supported (ABM_SETAUTOHIDEBAR returns FALSE).
UINT_PTR AppBarMessage(DWORD message, APPBARDATA* data);
}  // namespace win
