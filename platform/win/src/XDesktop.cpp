// The desktop as the X display has it: the system tray, the work area, dock windows and the
// keyboard focus, asked on SDL's own connection to the display (see XDesktop.h).
#ifdef WIN_HAVE_SDL2
#include "XDesktop.h"

#if WIN_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdio>

namespace win::xdesktop {
namespace {

struct Atoms {
  Atom tray = None, manager = None, opcode = None, xembedInfo = None, workArea = None, currentDesktop = None,
       windowType = None, dockType = None, normalType = None, strut = None, strutPartial = None, wmCheck = None;
};

Display* gDisplay = nullptr;
::Window gRoot = None;
Atoms gAtoms;
::Window gTray = None;  // the tray window whose going away is watched
int gFixesEvents = -1;  // the first event number of the extension telling selection owners

// The windows given to a tray. A tray that ends takes them along (the display destroys the
// windows inside a program's windows when it ends), so requests about them, SDL's own too, on
// any of the program's connections, may meet a window that is gone.
std::vector<::Window> gGivenToTray;

// Errors of requests about other programs' windows (a tray that went away meanwhile) are
// expected on this connection while trapped, and those about windows a tray took along on any
// connection. So is a message sent to a window that is gone: SDL wakes its waiting thread by
// sending one to a window of the program from a second connection, which the display may
// handle after the first destroyed that window (a menu closed meanwhile); nothing is lost
// when it does not arrive. Every other error goes where it went before.
XErrorHandler gPreviousHandler = nullptr;
bool gTrapping = false;
bool gTrapped = false;
int OnXError(Display* display, XErrorEvent* error) {
  if (display == gDisplay && gTrapping) {
    gTrapped = true;
    return 0;
  }
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      std::find(gGivenToTray.begin(), gGivenToTray.end(), ::Window(error->resourceid)) != gGivenToTray.end())
    return 0;
  return gPreviousHandler ? gPreviousHandler(display, error) : 0;
}

// Runs `requests` with their errors trapped; false when one failed.
template <class F>
bool Trapped(F requests) {
  gTrapping = true;
  gTrapped = false;
  requests();
  XSync(gDisplay, False);
  gTrapping = false;
  return !gTrapped;
}

::Window XWindowOf(SDL_Window* window) {
  if (!window || !gDisplay) return None;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return None;
  return info.info.x11.window;
}

std::vector<long> CardinalItems(::Window window, Atom property, long most) {
  std::vector<long> items;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(gDisplay, window, property, 0, most, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 32)
    items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
  if (data) XFree(data);
  return items;
}

::Window ParentOf(::Window window) {
  ::Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(gDisplay, window, &root, &parent, &children, &count)) return None;
  if (children) XFree(children);
  return parent;
}

}  // namespace

bool Watch(SDL_Window* anchor) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!anchor || !SDL_GetWindowWMInfo(anchor, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  gDisplay = info.info.x11.display;
  gRoot = DefaultRootWindow(gDisplay);
  char trayName[40];
  std::snprintf(trayName, sizeof trayName, "_NET_SYSTEM_TRAY_S%d", DefaultScreen(gDisplay));
  gAtoms.tray = XInternAtom(gDisplay, trayName, False);
  gAtoms.manager = XInternAtom(gDisplay, "MANAGER", False);
  gAtoms.opcode = XInternAtom(gDisplay, "_NET_SYSTEM_TRAY_OPCODE", False);
  gAtoms.xembedInfo = XInternAtom(gDisplay, "_XEMBED_INFO", False);
  gAtoms.workArea = XInternAtom(gDisplay, "_NET_WORKAREA", False);
  gAtoms.currentDesktop = XInternAtom(gDisplay, "_NET_CURRENT_DESKTOP", False);
  gAtoms.windowType = XInternAtom(gDisplay, "_NET_WM_WINDOW_TYPE", False);
  gAtoms.dockType = XInternAtom(gDisplay, "_NET_WM_WINDOW_TYPE_DOCK", False);
  gAtoms.normalType = XInternAtom(gDisplay, "_NET_WM_WINDOW_TYPE_NORMAL", False);
  gAtoms.strut = XInternAtom(gDisplay, "_NET_WM_STRUT", False);
  gAtoms.strutPartial = XInternAtom(gDisplay, "_NET_WM_STRUT_PARTIAL", False);
  gAtoms.wmCheck = XInternAtom(gDisplay, "_NET_SUPPORTING_WM_CHECK", False);
  gPreviousHandler = XSetErrorHandler(OnXError);
  // The tray's selection changing hands (a tray coming, going, or another taking over) is
  // told by the display itself; without that extension, a tray that starts announces itself
  // to the root window (MANAGER) and one that ends is seen going. The work area is a property
  // of the root window. (SDL selects the root window's property changes with each window it
  // makes, dropping other events selected there on this connection: the work area's changes
  // stay, a MANAGER announcement may not come.)
  int fixesErrors = 0;
  if (XFixesQueryExtension(gDisplay, &gFixesEvents, &fixesErrors))
    XFixesSelectSelectionInput(gDisplay, gRoot, gAtoms.tray,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  else
    gFixesEvents = -1;
  XWindowAttributes attributes{};
  XGetWindowAttributes(gDisplay, gRoot, &attributes);
  XSelectInput(gDisplay, gRoot, attributes.your_event_mask | StructureNotifyMask | PropertyChangeMask);
  XFlush(gDisplay);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

bool ButtonPressTime(const SDL_SysWMmsg* message, unsigned long* time) {
  if (!gDisplay || !message || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& e = message->msg.x11.event;
  if (e.type != ButtonPress) return false;
  *time = e.xbutton.time;
  return true;
}

bool PointerAt(const SDL_SysWMmsg* message, PointerPlace* place) {
  if (!gDisplay || !message || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& e = message->msg.x11.event;
  if (e.type == MotionNotify) *place = PointerPlace{e.xmotion.x, e.xmotion.y, e.xmotion.x_root, e.xmotion.y_root};
  else if (e.type == ButtonPress || e.type == ButtonRelease)
    *place = PointerPlace{e.xbutton.x, e.xbutton.y, e.xbutton.x_root, e.xbutton.y_root};
  else return false;
  return true;
}

unsigned Changed(const SDL_SysWMmsg* message) {
  if (!gDisplay || !message || message->subsystem != SDL_SYSWM_X11) return kNothing;
  const XEvent& e = message->msg.x11.event;
  if (gFixesEvents >= 0 && e.type == gFixesEvents + XFixesSelectionNotify) {
    const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e);
    return notify.selection == gAtoms.tray ? kTray : kNothing;
  }
  switch (e.type) {
    case ClientMessage:
      if (e.xclient.window == gRoot && e.xclient.message_type == gAtoms.manager &&
          Atom(e.xclient.data.l[1]) == gAtoms.tray)
        return kTray;
      return kNothing;
    case DestroyNotify:
      if (gTray != None && e.xdestroywindow.window == gTray) {
        gTray = None;
        return kTray;
      }
      return kNothing;
    case PropertyNotify:
      if (e.xproperty.window != gRoot) return kNothing;
      if (e.xproperty.atom == gAtoms.workArea || e.xproperty.atom == gAtoms.currentDesktop) return kWorkArea;
      if (e.xproperty.atom == gAtoms.wmCheck) return kWindowManager;
      return kNothing;
    default: return kNothing;
  }
}

unsigned long Tray() {
  if (!gDisplay) return 0;
  ::Window owner = XGetSelectionOwner(gDisplay, gAtoms.tray);
  if (owner == None) return 0;
  if (owner != gTray && !Trapped([&] { XSelectInput(gDisplay, owner, StructureNotifyMask); })) return 0;
  gTray = owner;
  return owner;
}

bool RequestDock(SDL_Window* icon, unsigned long tray) {
  ::Window window = XWindowOf(icon);
  if (window == None || tray == 0) return false;
  if (std::find(gGivenToTray.begin(), gGivenToTray.end(), window) == gGivenToTray.end()) gGivenToTray.push_back(window);
  // XEMBED version 0, flags: mapped (the tray shows the icon once it took it in).
  const long info[2] = {0, 1};
  XChangeProperty(gDisplay, window, gAtoms.xembedInfo, gAtoms.xembedInfo, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(info), 2);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = tray;
  e.xclient.message_type = gAtoms.opcode;
  e.xclient.format = 32;
  e.xclient.data.l[0] = CurrentTime;
  e.xclient.data.l[1] = 0;  // SYSTEM_TRAY_REQUEST_DOCK
  e.xclient.data.l[2] = long(window);
  return Trapped([&] { XSendEvent(gDisplay, tray, False, NoEventMask, &e); });
}

bool WorkArea(Box* area) {
  if (!gDisplay) return false;
  std::vector<long> desktop = CardinalItems(gRoot, gAtoms.currentDesktop, 1);
  std::size_t index = desktop.empty() || desktop[0] < 0 ? 0 : std::size_t(desktop[0]);
  std::vector<long> areas = CardinalItems(gRoot, gAtoms.workArea, 4 * 64);
  if (areas.size() < 4 * (index + 1)) index = 0;
  if (areas.size() < 4) return false;
  const long* a = &areas[4 * index];
  if (a[2] <= 0 || a[3] <= 0) return false;
  *area = Box{int(a[0]), int(a[1]), int(a[0] + a[2]), int(a[1] + a[3])};
  return true;
}

bool RootSize(int* width, int* height) {
  if (!gDisplay) return false;
  *width = DisplayWidth(gDisplay, DefaultScreen(gDisplay));
  *height = DisplayHeight(gDisplay, DefaultScreen(gDisplay));
  return true;
}

bool RootOrigin(SDL_Window* window, int* x, int* y) {
  ::Window w = XWindowOf(window);
  if (w == None) return false;
  ::Window child = None;
  bool ok = false;
  Trapped([&] { ok = XTranslateCoordinates(gDisplay, w, gRoot, 0, 0, x, y, &child); });
  return ok;
}

void SetDock(SDL_Window* window, bool dock) {
  ::Window w = XWindowOf(window);
  if (w == None) return;
  const Atom type = dock ? gAtoms.dockType : gAtoms.normalType;
  XChangeProperty(gDisplay, w, gAtoms.windowType, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&type),
                  1);
  XFlush(gDisplay);
}

void SetStrut(SDL_Window* window, int edge, const Box* band) {
  ::Window w = XWindowOf(window);
  int width = 0, height = 0;
  if (w == None || !RootSize(&width, &height)) return;
  if (!band) {
    XDeleteProperty(gDisplay, w, gAtoms.strut);
    XDeleteProperty(gDisplay, w, gAtoms.strutPartial);
    XFlush(gDisplay);
    return;
  }
  // left, right, top, bottom; then the start and end of each along its edge.
  long strut[12] = {};
  switch (edge) {
    case 0: strut[0] = band->right; strut[4] = band->top; strut[5] = band->bottom - 1; break;
    case 1: strut[2] = band->bottom; strut[8] = band->left; strut[9] = band->right - 1; break;
    case 2: strut[1] = width - band->left; strut[6] = band->top; strut[7] = band->bottom - 1; break;
    default: strut[3] = height - band->top; strut[10] = band->left; strut[11] = band->right - 1; break;
  }
  for (long& v : strut) v = std::max(0L, v);
  XChangeProperty(gDisplay, w, gAtoms.strutPartial, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(strut), 12);
  XChangeProperty(gDisplay, w, gAtoms.strut, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(strut),
                  4);
  XFlush(gDisplay);
}

bool Maximized(SDL_Window* window) {
  ::Window w = XWindowOf(window);
  if (w == None) return false;
  const Atom state = XInternAtom(gDisplay, "_NET_WM_STATE", False);
  const Atom vertical = XInternAtom(gDisplay, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom horizontal = XInternAtom(gDisplay, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool v = false, h = false;
  if (XGetWindowProperty(gDisplay, w, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      v = v || atoms[i] == vertical;
      h = h || atoms[i] == horizontal;
    }
  }
  if (data) XFree(data);
  return v && h;
}

FocusPlace FocusNow(const std::vector<SDL_Window*>& windows) {
  if (!gDisplay) return FocusPlace::Others;
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(gDisplay, &focus, &revert);
  if (focus == None || focus == PointerRoot || focus == gRoot) return FocusPlace::Nowhere;
  std::vector<::Window> ours;
  for (SDL_Window* w : windows)
    if (::Window x = XWindowOf(w)) ours.push_back(x);
  bool on = false;
  Trapped([&] {
    for (::Window w = focus; w != None && w != gRoot && !on; w = ParentOf(w))
      on = std::find(ours.begin(), ours.end(), w) != ours.end();
  });
  return on ? FocusPlace::Ours : FocusPlace::Others;
}

bool WindowManagerRuns() {
  if (!gDisplay) return true;  // nothing to stand in for off X
  auto checkWindow = [](::Window of) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window named = None;
    if (XGetWindowProperty(gDisplay, of, gAtoms.wmCheck, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count == 1)
      named = ::Window(reinterpret_cast<unsigned long*>(data)[0]);
    if (data) XFree(data);
    return named;
  };
  const ::Window check = checkWindow(gRoot);
  if (check == None) return false;
  // A window manager that ended may leave the root's property behind, naming a window gone.
  ::Window self = None;
  Trapped([&] { self = checkWindow(check); });
  return self == check;
}

bool GiveFocus(SDL_Window* window) {
  ::Window w = XWindowOf(window);
  if (w == None) return false;
  return Trapped([&] { XSetInputFocus(gDisplay, w, RevertToParent, CurrentTime); });
}

void Map(SDL_Window* window) {
  if (::Window w = XWindowOf(window)) {
    XMapRaised(gDisplay, w);
    XFlush(gDisplay);
  }
}

void Unmap(SDL_Window* window) {
  if (::Window w = XWindowOf(window)) {
    XUnmapWindow(gDisplay, w);
    XFlush(gDisplay);
  }
}

void Stack(const std::vector<SDL_Window*>& topFirst) {
  std::vector<::Window> order;
  for (SDL_Window* w : topFirst)
    if (::Window x = XWindowOf(w)) order.push_back(x);
  if (order.empty()) return;
  Trapped([&] {
    XRaiseWindow(gDisplay, order.front());
    if (order.size() > 1) XRestackWindows(gDisplay, order.data(), int(order.size()));
  });
}

}  // namespace win::xdesktop

#else  // a display other than X

namespace win::xdesktop {
bool Watch(SDL_Window*) { return false; }
unsigned Changed(const SDL_SysWMmsg*) { return kNothing; }
bool ButtonPressTime(const SDL_SysWMmsg*, unsigned long*) { return false; }
bool PointerAt(const SDL_SysWMmsg*, PointerPlace*) { return false; }
unsigned long Tray() { return 0; }
bool RequestDock(SDL_Window*, unsigned long) { return false; }
bool WorkArea(Box*) { return false; }
bool RootSize(int*, int*) { return false; }
bool RootOrigin(SDL_Window*, int*, int*) { return false; }
void SetDock(SDL_Window*, bool) {}
void SetStrut(SDL_Window*, int, const Box*) {}
bool Maximized(SDL_Window*) { return false; }
FocusPlace FocusNow(const std::vector<SDL_Window*>&) { return FocusPlace::Others; }
bool WindowManagerRuns() { return true; }
bool GiveFocus(SDL_Window*) { return false; }
void Map(SDL_Window* window) { SDL_ShowWindow(window); }
void Unmap(SDL_Window* window) { SDL_HideWindow(window); }
void Stack(const std::vector<SDL_Window*>&) {}
}  // namespace win::xdesktop

#endif
#endif
