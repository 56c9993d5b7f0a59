// Each top-level window as a window of the user's desktop: one SDL window per shown top-level
// window, titled with its caption and placed where it is on the screen, which is the display's
// size. The desktop's window manager draws the frame and the caption: a window with a caption
// shows what lies inside its own frame and caption (menu bar, scroll bars, client area), a
// window without one (a splash screen, a menu, a drop-down list, a hint) shows whole.
//
// The pixels come from the one screen surface every window paints into. A window shows there
// whole unless a window of the same program lies above it; the program's stacking follows the
// window manager's (a window the window manager activates comes to the top of the program's
// z-order, a window the program activates is raised on the desktop), so what a window covers
// on the screen surface is what covers it on the display too.
//
// What the window manager does comes back as the program's own calls: a move or a size as
// SetWindowPos, the close button as SC_CLOSE (as the window's close box), minimise and
// restore as SC_MINIMIZE and SC_RESTORE, a window it activates as SetForegroundWindow. Owned
// windows are transient for their owner; menus, drop-down lists and hints are pop-up windows
// the window manager leaves where they are put, above the others. The window manager's
// maximise and restore are the window's own (SC_MAXIMIZE, SC_RESTORE), and the window's own
// ask the window manager. When the keyboard focus goes to another program's window, the
// program is deactivated (WM_ACTIVATEAPP; an open menu closes).
//
// On a display without a window manager the program does what one would: its windows show
// whole, with the frame and caption it draws (moved by their caption, closed by their close
// box, as on the program's own desktop; a minimised one leaves the display until the program
// restores or activates it), they are stacked on the display in the program's own
// z-order (owned and modal windows above their
// owners, the window activated last above the others) and its active window holds the keyboard
// focus. Nobody else hands the focus on there: SDL gives it to each window as it shows, and
// when the window holding it hides it falls to no window at all, which is no other program
// taking it (the program stays active and gives it to its active window again).
//
// The desktop's own places: an application bar is a dock window reserving its screen edge (the
// window manager leaves the rest as the work area, which the programs' work area follows), and
// the tray icons go into the desktop's system tray where it has one (SdlTrayDock.cpp).
#include "Internal.h"

#ifdef WIN_HAVE_SDL2
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gdi/Surface.h>
#include <rtl/CodePage.h>

#include "SdlTrayDock.h"
#include "SdlView.h"
#include "XDesktop.h"

namespace win {
namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A window the window manager should leave alone: no caption, and it never takes the
// activation (menus, drop-down lists, hints) or it is a topmost tool window (tips, the tray).
bool IsPopUp(const Window* w) {
  if (HasCaption(w)) return false;
  if (w->exStyle & WS_EX_NOACTIVATE) return true;
  return (w->exStyle & WS_EX_TOOLWINDOW) && (w->exStyle & WS_EX_TOPMOST);
}

// The screen rectangle the desktop window shows: inside the frame and caption the window
// manager draws, or the whole window as the program draws it where none runs.
RECT ShownRect(const Window* w, bool framedByWindowManager) {
  RECT r = WindowScreenRect(w);
  if (!framedByWindowManager || !HasCaption(w)) return r;
  RECT inside = InsideFrameAndCaption(w);
  OffsetRect(&inside, r.left, r.top);
  return inside;
}

// What the window's frame and caption add to the shown part, on each side.
RECT FrameAround(const Window* w, bool framedByWindowManager) {
  RECT outer = WindowScreenRect(w), inner = ShownRect(w, framedByWindowManager);
  return RECT{inner.left - outer.left, inner.top - outer.top, outer.right - inner.right, outer.bottom - inner.bottom};
}

struct DesktopWindow {
  HWND window = nullptr;
  SDL_Window* sdl = nullptr;
  Uint32 id = 0;
  RECT placed{};        // the screen rectangle shown, as last set or reported
  std::string title;
  bool visible = false;
  bool minimized = false;
  bool newlyMinimized = false;   // without a window manager: minimised since the last sync
  bool popUp = false;
  SDL_Window* transientFor = nullptr;
  bool maximized = false;        // asked of the window manager, or reported by it
  bool maximizeAsked = false;    // asked, not yet reported
  bool restoreAsked = false;     // the same for a restore
  bool fitToPlaced = false;      // restored by the window manager: the program's window follows
  bool dock = false;             // an application bar: a dock window
  bool reserving = false;        // the band reserved on the desktop's edge
  UINT reservedEdge = 0;
  RECT reservedBand{};
};

RECT FromBox(const xdesktop::Box& b) { return RECT{b.left, b.top, b.right, b.bottom}; }

class DesktopWindowsView : public SdlView {
public:
  bool Start() override {
    // Each window closes on its own: the last one closed is no request to end the program.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The windows' surfaces are plain frame buffers: an accelerated one makes SDL remake the
    // window, which loses what the window manager was told (the window it is transient for).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click on a window that is not active both activates it and reaches it: the display
    // library drops a press that follows the window's taking the focus by a few milliseconds,
    // which is every click a window manager activates a window with.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The pointer is held by HoldPointer below, not by the display library on every press: it
    // holds it for the window with the keyboard focus whichever window was pressed, so a press on
    // a tray icon had its release reported to the active form and the icon never saw its click.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_Rect bounds{}, usable{};
    if (SDL_GetDisplayBounds(0, &bounds) != 0) return false;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = bounds;
    screen_ = SIZE{bounds.x + bounds.w, bounds.y + bounds.h};
    usable_ = RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    // A window never shown, through which the desktop's tray and work area are watched.
    anchor_ = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
    if (anchor_ && xdesktop::Watch(anchor_)) {
      xdesktop::Box area;
      if (xdesktop::WorkArea(&area)) usable_ = FromBox(area);
      windowManager_ = xdesktop::WindowManagerRuns();
    }
    return true;
  }

  ~DesktopWindowsView() override {
    tray_.reset();
    for (DesktopWindow& d : windows_)
      if (d.sdl) SDL_DestroyWindow(d.sdl);
    if (anchor_) SDL_DestroyWindow(anchor_);
  }

  bool ShowsDesktopWindows() const override { return true; }

  bool DisplayArea(SIZE* screen, RECT* usable) const override {
    *screen = screen_;
    *usable = usable_;
    return true;
  }

  void Sync() override {
    if (syncing_) return;
    syncing_ = true;
    std::vector<Window*> tops = TopLevelWindows();
    std::vector<HWND> seen;
    // Bottom first, so that each window is raised over the ones below it when it first shows.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
      Window* w = *it;
      if (!Wanted(w)) continue;
      seen.push_back(w->handle);
      Follow(w);
    }
    for (auto it = windows_.begin(); it != windows_.end();) {
      bool gone = !FromHandle(it->window);
      if (gone || std::find(seen.begin(), seen.end(), it->window) == seen.end()) {
        if (gone) {
          SDL_DestroyWindow(it->sdl);
          it = windows_.erase(it);
          continue;
        }
        if (it->visible) Unmap(*it);
        it->visible = false;
        if (it->reserving) Reserve(*it, false, 0, RECT{});
      }
      ++it;
    }
    if (windowManager_) RaiseActive();
    else StandInForWindowManager(tops);
    // The desktop's tray is looked for once the program's windows are set up.
    if (!trayLooked_) {
      trayLooked_ = true;
      tray_->TrayChanged();
    }
    tray_->Sync();
    syncing_ = false;
  }

  void Settle() override {
    // A maximised window takes the size the window manager gave it, whatever size the
    // program's own maximise chose; a window the window manager restored takes the place it
    // restored it to. Without a window manager the program's places stand.
    if (!windowManager_) return;
    for (DesktopWindow& d : windows_) {
      Window* w = FromHandle(d.window);
      if (!w || !d.visible || d.minimized) continue;
      const bool maximized = w->style & WS_MAXIMIZE;
      if (!(d.maximized && maximized) && !d.fitToPlaced) continue;
      if (d.fitToPlaced && !maximized) d.fitToPlaced = false;  // restored: fitted once, now
      if (SameRect(ShownRect(w, windowManager_), d.placed)) continue;
      RECT frame = FrameAround(w, windowManager_);
      POINT origin = ScreenToParent(w, POINT{d.placed.left - frame.left, d.placed.top - frame.top});
      SetWindowPos(d.window, nullptr, origin.x, origin.y, d.placed.right - d.placed.left + frame.left + frame.right,
                   d.placed.bottom - d.placed.top + frame.top + frame.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

  bool TakeInput(const SDL_Event& e) override {
    if (tray_->TakeInput(e)) return true;
    HoldPointer(e);
    return false;
  }

  // While a button is down on one of the program's windows the pointer is held, so a drag out
  // of the window goes on reporting where the pointer is (unheld, positions stop at the window's
  // edge). Tray icons are left out: their press and release stay with the icon's own window.
  static void HoldPointer(const SDL_Event& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN) SDL_CaptureMouse(SDL_TRUE);
    else if (e.type == SDL_MOUSEBUTTONUP && SDL_GetMouseState(nullptr, nullptr) == 0) SDL_CaptureMouse(SDL_FALSE);
  }

  void SystemEvent(const SDL_SysWMmsg* message) override {
    // The display library reports each pointer event of the display right after this one.
    pointer_.reset();
    if (xdesktop::PointerPlace at; xdesktop::PointerAt(message, &at)) pointer_ = at;
    if (unsigned long pressed = 0; xdesktop::ButtonPressTime(message, &pressed)) tray_->PressAt(pressed);
    unsigned change = xdesktop::Changed(message);
    if (change & xdesktop::kTray) tray_->TrayChanged();
    xdesktop::Box area;
    if ((change & xdesktop::kWorkArea) && xdesktop::WorkArea(&area)) {
      usable_ = FromBox(area);
      SetDisplayWorkArea(usable_);
    }
    if (change & xdesktop::kWindowManager) {
      windowManager_ = xdesktop::WindowManagerRuns();
      stacked_.clear();
      focusGiven_ = nullptr;
      raised_ = nullptr;
    }
  }

  void Present(const RECT& dirty) override {
    for (DesktopWindow& d : windows_)
      if (d.visible && !d.minimized) PresentPart(d, dirty);
  }

  POINT ToScreen(Uint32 windowId, int x, int y) const override {
    if (pointer_ && pointer_->x == x && pointer_->y == y) return POINT{pointer_->rootX, pointer_->rootY};
    POINT p{};
    if (tray_->ToScreen(windowId, x, y, &p)) return p;
    for (const DesktopWindow& d : windows_)
      if (d.id == windowId) return POINT{d.placed.left + x, d.placed.top + y};
    return POINT{x, y};
  }

  void WindowEvent(const SDL_WindowEvent& e) override {
    if (tray_->WindowEvent(e)) return;
    DesktopWindow* d = Find(e.windowID);
    if (!d) return;
    Window* w = FromHandle(d->window);
    if (!w) return;
    switch (e.event) {
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_EXPOSED:
        PresentPart(*d, d->placed);
        break;
      case SDL_WINDOWEVENT_MOVED:
        if (!d->minimized && (e.data1 != d->placed.left || e.data2 != d->placed.top)) {
          OffsetRect(&d->placed, e.data1 - d->placed.left, e.data2 - d->placed.top);
          RECT frame = FrameAround(w, windowManager_);
          POINT origin = ScreenToParent(w, POINT{e.data1 - frame.left, e.data2 - frame.top});
          SetWindowPos(d->window, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (!d->minimized && (e.data1 != d->placed.right - d->placed.left || e.data2 != d->placed.bottom - d->placed.top)) {
          d->placed.right = d->placed.left + e.data1;
          d->placed.bottom = d->placed.top + e.data2;
          RECT frame = FrameAround(w, windowManager_);
          SetWindowPos(d->window, nullptr, 0, 0, e.data1 + frame.left + frame.right, e.data2 + frame.top + frame.bottom,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (Find(e.windowID)) PresentPart(*Find(e.windowID), Find(e.windowID)->placed);
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
        // Only a window manager minimises a shown window. Without one, the display library
        // takes the unmapping of a window the program hid for a minimise: minimising it then
        // would show it again, minimised, where the program had hidden it.
        if (!windowManager_ || !d->visible) break;
        d->minimized = true;
        if (!(w->style & WS_MINIMIZE)) PostMessage(d->window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
      case SDL_WINDOWEVENT_RESTORED:
        if (d->minimized) {
          d->minimized = false;
          if (w->style & WS_MINIMIZE) PostMessage(d->window, WM_SYSCOMMAND, SC_RESTORE, 0);
        } else {
          MaximizedByWindowManager(*d, w);
        }
        PresentPart(*d, d->placed);
        break;
      case SDL_WINDOWEVENT_MAXIMIZED: MaximizedByWindowManager(*d, w); break;
      case SDL_WINDOWEVENT_FOCUS_LOST: {
        // Gone to another program's window (not to another of ours): the program is
        // deactivated, as when the user switches programs. Fallen to no window, with no
        // window manager to hand it on: the program keeps its activation (see
        // StandInForWindowManager).
        const xdesktop::FocusPlace place = WhereFocusIs();
        if (place == xdesktop::FocusPlace::Others || (place == xdesktop::FocusPlace::Nowhere && windowManager_))
          Deactivate();
        focusNews_ = true;
        break;
      }
      case SDL_WINDOWEVENT_CLOSE:
        // As the window's close box: not while a modal window keeps it disabled.
        if (!(w->style & WS_DISABLED)) PostMessage(d->window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: {
        // Without a window manager only the program moves the focus between its windows
        // (and SDL, which gives it to each window as it shows: no activation of the user's),
        // and a menu, list or hint never takes the activation: the active window stays.
        if (d->popUp || !windowManager_) break;
        Window* active = ActiveWindowObject();
        if (active == w) {
          raised_ = d->window;
          break;
        }
        if (!(w->style & WS_DISABLED) && CanActivate(w) && SetForegroundWindow(d->window)) {
          raised_ = d->window;
          break;
        }
        raised_ = nullptr;  // the window the program keeps active comes back on top
        // Back from another program onto a window kept disabled (under a dialog): the window
        // that was active comes back.
        if (!active && IsWindow(deactivated_)) SetForegroundWindow(deactivated_);
        break;
      }
      default: break;
    }
  }

private:
  static POINT ScreenToParent(const Window* w, POINT p) {
    POINT origin = w->parent ? ClientOrigin(w->parent) : POINT{0, 0};
    return POINT{p.x - origin.x, p.y - origin.y};
  }

  // What the window manager's maximise or restore means for the program's window: its own
  // maximise or restore, as by its system menu.
  void MaximizedByWindowManager(DesktopWindow& d, Window* w) {
    const bool maximized = xdesktop::Maximized(d.sdl);
    // What the program asked is reported: news older than the ask is no change of the user's.
    if (maximized) d.maximizeAsked = false;
    else d.restoreAsked = false;
    if (maximized && !d.restoreAsked && !(w->style & WS_MAXIMIZE) && !(w->style & WS_MINIMIZE)) {
      d.maximized = true;
      PostMessage(d.window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (!maximized && !d.maximizeAsked && (w->style & WS_MAXIMIZE)) {
      d.maximized = false;
      // Restored where the window manager puts it (the program's own restored place may hold
      // a size the window manager's maximise gave it before the news of the maximise came).
      d.fitToPlaced = true;
      PostMessage(d.window, WM_SYSCOMMAND, SC_RESTORE, 0);
    }
  }

  xdesktop::FocusPlace WhereFocusIs() const {
    std::vector<SDL_Window*> ours;
    for (const DesktopWindow& d : windows_) ours.push_back(d.sdl);
    tray_->AddWindows(&ours);
    return xdesktop::FocusNow(ours);
  }

  // Without a window manager: the display stacks the program's windows in the program's
  // z-order (top first), and the active window holds the keyboard focus whenever the program
  // activated another window or the focus fell to no window (its window hid).
  void StandInForWindowManager(const std::vector<Window*>& tops) {
    // A minimised window the program activates (a form it shows again, a window it brings to
    // the front) is restored: nothing else on a bare display could bring it back. Not the one
    // minimised and activated at once (started minimised).
    Window* activated = ActiveWindowObject();
    if (activated && activated->handle != lastActive_)
      if (DesktopWindow* m = Find(activated->handle); m && m->minimized && !m->newlyMinimized)
        PostMessage(m->window, WM_SYSCOMMAND, SC_RESTORE, 0);
    lastActive_ = activated ? activated->handle : nullptr;
    for (DesktopWindow& m : windows_) m.newlyMinimized = false;
    std::vector<SDL_Window*> order;
    for (Window* w : tops)
      if (DesktopWindow* d = Find(w->handle); d && d->visible && !d->minimized) order.push_back(d->sdl);
    const bool restacked = order != stacked_;
    if (restacked) {
      xdesktop::Stack(order);
      stacked_ = order;
    }
    Window* active = ActiveWindowObject();
    DesktopWindow* d = active ? Find(active->handle) : nullptr;
    if (!d || !d->visible || d->minimized || d->popUp || d->dock) {
      focusGiven_ = nullptr;
      return;
    }
    const bool news = focusNews_;
    focusNews_ = false;
    if (d->window == focusGiven_ && !restacked && !news) return;
    if (d->window != focusGiven_ || WhereFocusIs() == xdesktop::FocusPlace::Nowhere) {
      // Refused while the display has not mapped the window yet: tried again at the next news.
      if (!xdesktop::GiveFocus(d->sdl)) {
        focusGiven_ = nullptr;
        return;
      }
    }
    focusGiven_ = d->window;
  }

  // The program loses the activation: an open menu or list closes (what has the mouse
  // captured is told to stop), its active window becomes inactive and it hears WM_ACTIVATEAPP.
  void Deactivate() {
    Window* active = ActiveWindowObject();
    if (!active) return;
    deactivated_ = active->handle;
    if (HWND captured = GetCapture()) SendMessage(captured, WM_CANCELMODE, 0, 0);
    if (GetCapture()) ReleaseCapture();
    SetActiveInternal(nullptr, WA_INACTIVE);
    raised_ = nullptr;
  }

  // An application bar's window reserves its band on the desktop's edge, or no longer.
  void Reserve(DesktopWindow& d, bool reserve, UINT edge, const RECT& band) {
    if (reserve == d.reserving && (!reserve || (edge == d.reservedEdge && SameRect(band, d.reservedBand)))) return;
    d.reserving = reserve;
    d.reservedEdge = edge;
    d.reservedBand = band;
    const xdesktop::Box box{int(band.left), int(band.top), int(band.right), int(band.bottom)};
    xdesktop::SetStrut(d.sdl, int(edge), reserve ? &box : nullptr);
  }

  bool Wanted(const Window* w) const {
    if (!(w->style & WS_VISIBLE)) return false;
    if (w->style & WS_MINIMIZE) return true;
    RECT r = ShownRect(w, windowManager_);
    return r.right > r.left && r.bottom > r.top;
  }

  DesktopWindow* Find(Uint32 id) {
    for (DesktopWindow& d : windows_)
      if (d.id == id) return &d;
    return nullptr;
  }

  DesktopWindow* Find(HWND window) {
    for (DesktopWindow& d : windows_)
      if (d.window == window) return &d;
    return nullptr;
  }

  // The desktop window a window stays above: its owner's (the nearest owner shown); for a
  // window without one (a dialog owned by a program's hidden application window), the top
  // window kept disabled while it is up, as a modal window does.
  static bool PopUp(const Window* w) { return IsPopUp(w) && !IsAppBar(w->handle); }

  SDL_Window* TransientParent(const Window* w) {
    if (PopUp(w)) return nullptr;
    for (const Window* o = w->owner; o; o = o->owner)
      if (DesktopWindow* d = Find(o->handle); d && d->visible) return d->sdl;
    if (w->style & WS_DISABLED) return nullptr;
    for (Window* t : TopLevelWindows())
      if (t != w && (t->style & WS_DISABLED) && (t->style & WS_VISIBLE))
        if (DesktopWindow* d = Find(t->handle); d && d->visible) return d->sdl;
    return nullptr;
  }

  Uint32 CreationFlags(const Window* w) const {
    Uint32 flags = SDL_WINDOW_HIDDEN;
    // An application bar: a dock of the desktop, framed by nobody, with no taskbar button.
    if (IsAppBar(w->handle)) return flags | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    if (PopUp(w)) {
      // Override-redirect on X: no frame, never moved by the window manager, above the rest.
      return flags | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP |
             ((w->exStyle & WS_EX_NOACTIVATE) ? SDL_WINDOW_POPUP_MENU : SDL_WINDOW_TOOLTIP);
    }
    if (!HasCaption(w)) flags |= SDL_WINDOW_BORDERLESS;
    if (w->style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    if (w->exStyle & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_UTILITY;
    if (w->exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    return flags;
  }

  // Makes the desktop window follow the program's window.
  void Follow(Window* w) {
    DesktopWindow* d = Find(w->handle);
    bool minimized = w->style & WS_MINIMIZE;
    if (!d) {
      RECT r = minimized && w->hasRestoreRect ? w->restoreRect : ShownRect(w, windowManager_);
      std::string title = AnsiToUtf8(w->text);
      SDL_Window* sdl = SDL_CreateWindow(title.c_str(), int(r.left), int(r.top), std::max(1, int(r.right - r.left)),
                                         std::max(1, int(r.bottom - r.top)), CreationFlags(w));
      if (!sdl) return;
      DesktopWindow made;
      made.window = w->handle;
      made.sdl = sdl;
      made.id = SDL_GetWindowID(sdl);
      made.placed = r;
      made.title = w->text;
      made.popUp = PopUp(w);
      made.dock = IsAppBar(w->handle);
      if (made.dock) xdesktop::SetDock(sdl, true);
      windows_.push_back(made);
      d = &windows_.back();
    }
    // A window that became an application bar, or stopped being one, is shown again as such
    // (the window manager reads a window's type when it is shown).
    if (bool dock = IsAppBar(w->handle); dock != d->dock) {
      d->dock = dock;
      if (d->visible) Unmap(*d);
      d->visible = false;
      xdesktop::SetDock(d->sdl, dock);
    }
    UINT edge = 0;
    RECT band{};
    bool reserving = AppBarReservation(w->handle, &edge, &band);
    Reserve(*d, reserving, edge, band);
    if (d->title != w->text) {
      d->title = w->text;
      SDL_SetWindowTitle(d->sdl, AnsiToUtf8(w->text).c_str());
    }
    SDL_Window* parent = TransientParent(w);
    if (parent != d->transientFor) {
      d->transientFor = parent;
      if (parent) SDL_SetWindowModalFor(d->sdl, parent);
    }
    if (minimized && !windowManager_) {
      // Nothing on a bare display shows a minimised window (no taskbar, no icons, and the
      // display library's minimise asks a window manager): it leaves the display, rather than
      // stay there as a dead picture, and comes back when the program restores or activates it
      // (StandInForWindowManager).
      if (!d->minimized) d->newlyMinimized = true;
      d->minimized = true;
      if (d->visible) Unmap(*d);
      d->visible = false;
      return;
    }
    if (minimized) {
      if (!d->visible) Show(*d);
      if (!d->minimized) {
        d->minimized = true;
        SDL_MinimizeWindow(d->sdl);
      }
      return;
    }
    // The window manager maximises and restores; the program's own restored place follows.
    // Without one the program's own maximised place is shown as any other.
    const bool maximized = (w->style & WS_MAXIMIZE) && windowManager_;
    if (!maximized && d->maximized) {
      d->maximized = false;
      d->maximizeAsked = false;
      d->restoreAsked = true;
      SDL_RestoreWindow(d->sdl);
    }
    RECT r = ShownRect(w, windowManager_);
    if (!maximized && !d->fitToPlaced && !SameRect(r, d->placed)) {
      int width = r.right - r.left, height = r.bottom - r.top;
      if (width != d->placed.right - d->placed.left || height != d->placed.bottom - d->placed.top)
        SDL_SetWindowSize(d->sdl, width, height);
      if (r.left != d->placed.left || r.top != d->placed.top) SDL_SetWindowPosition(d->sdl, int(r.left), int(r.top));
      d->placed = r;
      if (d->visible) PresentPart(*d, r);
    }
    if (!d->visible) Show(*d);
    if (d->minimized) {
      d->minimized = false;
      if (windowManager_) {
        SDL_RestoreWindow(d->sdl);  // which also ends a maximise: asked again below
        d->maximized = false;
      }
      PresentPart(*d, d->placed);
    }
    // A maximised window takes the size the window manager gives it (see Settle).
    if (maximized && !d->maximized) {
      d->maximized = true;
      d->maximizeAsked = true;
      d->restoreAsked = false;
      SDL_MaximizeWindow(d->sdl);
    }
  }

  void Show(DesktopWindow& d) {
    d.visible = true;
    // Without a window manager SDL would give each window it shows the keyboard focus (a
    // menu's too, in the middle of the keys that open it, which it then reports as released
    // and pressed again): the window is mapped as it is, and the active window is given the
    // focus (StandInForWindowManager).
    if (windowManager_) SDL_ShowWindow(d.sdl);
    else xdesktop::Map(d.sdl);
    PresentPart(d, d.placed);
  }

  void Unmap(DesktopWindow& d) {
    if (windowManager_) SDL_HideWindow(d.sdl);
    else xdesktop::Unmap(d.sdl);
  }

  // The program's active window is raised on the desktop when the program activated it (a
  // window the window manager activated is there already).
  void RaiseActive() {
    Window* active = ActiveWindowObject();
    if (!active || active->handle == raised_) return;
    DesktopWindow* d = Find(active->handle);
    // Pop-ups and docks are above the others already; a dock never takes the keyboard.
    if (!d || !d->visible || d->minimized || d->popUp || d->dock) return;
    raised_ = active->handle;
    SDL_RaiseWindow(d->sdl);
  }

  // Copies what the screen surface holds of `dirty` within the window to the display.
  void PresentPart(DesktopWindow& d, const RECT& dirty) {
    gdi::Surface& s = ScreenSurface();
    RECT r{std::max({dirty.left, d.placed.left, LONG(0)}), std::max({dirty.top, d.placed.top, LONG(0)}),
           std::min({dirty.right, d.placed.right, LONG(s.Width())}), std::min({dirty.bottom, d.placed.bottom, LONG(s.Height())})};
    if (r.right <= r.left || r.bottom <= r.top) return;
    SDL_Surface* target = SDL_GetWindowSurface(d.sdl);
    if (!target) return;
    SDL_Rect local{int(r.left - d.placed.left), int(r.top - d.placed.top), int(r.right - r.left), int(r.bottom - r.top)};
    local.w = std::min(local.w, target->w - local.x);
    local.h = std::min(local.h, target->h - local.y);
    if (local.w <= 0 || local.h <= 0) return;
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    auto* out = static_cast<Uint8*>(target->pixels) + local.y * target->pitch + local.x * target->format->BytesPerPixel;
    SDL_ConvertPixels(local.w, local.h, SDL_PIXELFORMAT_ARGB8888, s.Row(int(r.top)) + r.left * 4, s.Stride(),
                      target->format->format, out, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_UpdateWindowSurfaceRects(d.sdl, &local, 1);
  }

  std::vector<DesktopWindow> windows_;
  std::unique_ptr<TrayDock> tray_ = std::make_unique<TrayDock>();
  bool trayLooked_ = false;
  SDL_Window* anchor_ = nullptr;
  HWND deactivated_ = nullptr;  // the window active when the program was last deactivated
  SIZE screen_{};
  RECT usable_{};
  HWND raised_ = nullptr;  // the window last raised on the desktop or activated there
  bool syncing_ = false;
  bool windowManager_ = true;          // a window manager runs on the display
  std::vector<SDL_Window*> stacked_;   // without one: the order last given to the display
  HWND focusGiven_ = nullptr;          // without one: the window last given the focus
  HWND lastActive_ = nullptr;          // without one: the program's active window at the last sync
  bool focusNews_ = false;             // the display reported a focus change since then
  std::optional<xdesktop::PointerPlace> pointer_;  // the pointer event the display reported last
};

}  // namespace

std::unique_ptr<SdlView> MakeDesktopWindowsView() { return std::make_unique<DesktopWindowsView>(); }

}  // namespace win

#endif
