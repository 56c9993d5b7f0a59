// What the desktop-windows view asks the X display itself, beyond what SDL offers: the system
// tray (its selection owner, docking an icon window into it), the desktop's work area, dock
// windows that reserve a screen edge, where a window lies on the root window, where the keyboard
// focus is, and, without a window manager, the focus and stacking a window manager would see to. Kept apart from the window layer's headers
// (X's names clash with them). Every call is a no-op returning false/0 off X.
#pragma once
#include <SDL.h>

#include <vector>

namespace win::xdesktop {

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Starts watching the desktop through the display connection of `anchor` (a window of the
// program that is never shown): who owns the system tray and the root window's work area.
// The display's events then come as SDL_SYSWMEVENT. False when the display is not X.
bool Watch(SDL_Window* anchor);

// What one of the display's events changed.
enum Change : unsigned { kNothing = 0, kTray = 1, kWorkArea = 2, kWindowManager = 4 };
unsigned Changed(const SDL_SysWMmsg* message);
// The display server's time (ms) of a button press the event reports; false for any other
// event. The display library stamps its own events when the program reads them, so two clicks
// read in separate turns of a busy program would seem further apart than the user made them.
bool ButtonPressTime(const SDL_SysWMmsg* message, unsigned long* time);
// Where a pointer event (a motion, a press, a release) happened, in the window it is reported in
// and on the root window; false for any other event. The root point is the one to trust: the
// window may have been moved since the event (a caption dragged), so its place now would put a
// point reported before the move where the pointer never was.
struct PointerPlace {
  int x = 0, y = 0, rootX = 0, rootY = 0;
};
bool PointerAt(const SDL_SysWMmsg* message, PointerPlace* place);

// The system tray's window of the display's screen now (0: none); its going away is then
// reported as a kTray change.
unsigned long Tray();
// Asks the tray to take `icon` in (the system-tray protocol's dock request, with the window's
// XEMBED information saying it wants to be shown). False when the request could not be sent.
bool RequestDock(SDL_Window* icon, unsigned long tray);

// The desktop's work area as its window manager publishes it (_NET_WORKAREA of the current
// desktop). False when none is published.
bool WorkArea(Box* area);
// The root window's size (struts are measured from its edges).
bool RootSize(int* width, int* height);

// Where the window's top left lies on the root window (also inside another program's window).
bool RootOrigin(SDL_Window* window, int* x, int* y);

// Makes the window a dock (window type; the window manager reads it when the window is
// shown) or a normal window again.
void SetDock(SDL_Window* window, bool dock);
// Reserves `band` along `edge` (0 left, 1 top, 2 right, 3 bottom) of the root window for the
// window (_NET_WM_STRUT and _NET_WM_STRUT_PARTIAL); nullptr removes the reservation.
void SetStrut(SDL_Window* window, int edge, const Box* band);

// Whether the window manager has the window maximised (vertically and horizontally).
bool Maximized(SDL_Window* window);

// Where the keyboard focus is: on one of `windows` (or a window inside one of them), on a
// window of another program, or on no window at all (where it falls when the window holding it
// goes and no window manager hands it on).
enum class FocusPlace { Ours, Others, Nowhere };
FocusPlace FocusNow(const std::vector<SDL_Window*>& windows);

// Whether a window manager runs on the display: the window it names on the root as its check
// window names itself. A change of it comes as a kWindowManager change.
bool WindowManagerRuns();

// What a window manager does on a display without one: gives the keyboard focus to a shown
// window, and stacks windows in the order given (top first), the first above every other.
// False when the display refused (a window not mapped yet).
bool GiveFocus(SDL_Window* window);
void Stack(const std::vector<SDL_Window*>& topFirst);
// Maps (shows, on top) or unmaps a window directly, without what SDL adds to it on a display
// without a window manager (giving the window the keyboard focus). SDL follows from the
// display's own notices.
void Map(SDL_Window* window);
void Unmap(SDL_Window* window);

}  // namespace win::xdesktop
