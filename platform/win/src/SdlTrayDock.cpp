// Tray icons docked in the desktop's own system tray (see SdlTrayDock.h).
#include "Internal.h"

#ifdef WIN_HAVE_SDL2
#include <algorithm>
#include <memory>

#include <gdi/DeviceContext.h>
#include <gdi/Draw.h>
#include <gdi/Icon.h>
#include <gdi/Region.h>
#include <gdi/Surface.h>

#include "SdlTrayDock.h"
#include "XDesktop.h"

namespace win {
namespace {

// The size an icon's window asks for; the tray gives it the size it wants.
constexpr int kIconWindowSize = 22;

// Both parts are compared because two windows may use the same id for icons of their own.
bool SameIcon(const TrayIcon& t, HWND window, UINT id) { return t.window == window && t.id == id; }

}  // namespace

TrayDock::~TrayDock() {
  for (Icon& i : icons_)
    if (i.sdl) SDL_DestroyWindow(i.sdl);
}

void TrayDock::TrayChanged() {
  unsigned long tray = xdesktop::Tray();
  // An unchanged tray ends here, so repeated calls leave the docked windows as they are.
  if (tray == tray_) return;
  // The icons' windows were the old tray's: new ones go into the new tray, or none.
  UndockAll();
  // Sync needs the new value: it returns at once on 0, and Dock asks this tray to take each
  // window. Clearing everPainted_ makes that Sync paint even if the registry's generation is the
  // same.
  tray_ = tray;
  everPainted_ = false;
  SetTrayHosted(tray_ != 0);
  Sync();
}

void TrayDock::Sync() {
  if (!tray_) return;
  std::vector<TrayIcon> tray = TrayIcons();
  // The index moves on only past a kept icon; after an erase the next icon has slid into position
  // i. Undock comes before the erase, since an Icon does not free its window by itself.
  for (std::size_t i = 0; i < icons_.size();) {
    Icon& icon = icons_[i];
    bool kept = std::any_of(tray.begin(), tray.end(), [&](const TrayIcon& t) { return SameIcon(t, icon.window, icon.id); });
    if (kept) {
      ++i;
      continue;
    }
    Undock(icon);
    icons_.erase(icons_.begin() + std::ptrdiff_t(i));
  }
  for (const TrayIcon& t : tray)
    if (std::none_of(icons_.begin(), icons_.end(), [&](const Icon& i) { return i.window == t.window && i.id == t.id; }))
      Dock(t);
  // A generation number cannot say "not painted yet", so everPainted_ says it. Dock has painted
  // the new icons already; this pass brings changed pictures and tips to those docked earlier.
  if (!everPainted_ || painted_ != TrayGeneration()) {
    everPainted_ = true;
    painted_ = TrayGeneration();
    for (Icon& i : icons_) Paint(i);
  }
}

// A failure leaves no entry in icons_, so the next Sync finds the icon missing and tries again.
void TrayDock::Dock(const TrayIcon& t) {
  SDL_Window* sdl = SDL_CreateWindow("", 0, 0, kIconWindowSize, kIconWindowSize,
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
  if (!sdl) return;
  // The tip is also the window's name, as tray hosts show it.
  SDL_SetWindowTitle(sdl, t.tip.c_str());
  if (!xdesktop::RequestDock(sdl, tray_)) {
    // The window is not in icons_ yet, so nothing else would destroy it.
    SDL_DestroyWindow(sdl);
    return;
  }
  Icon icon;
  icon.window = t.window;
  icon.id = t.id;
  icon.sdl = sdl;
  icon.sdlId = SDL_GetWindowID(sdl);
  icons_.push_back(icon);
  Paint(icons_.back());
}

void TrayDock::Undock(Icon& icon) {
  // The empty rectangle replaces the place that UpdateOrigin last gave for this icon.
  SetTrayIconPlace(icon.window, icon.id, RECT{});
  if (icon.sdl) SDL_DestroyWindow(icon.sdl);
  icon.sdl = nullptr;
}

void TrayDock::UndockAll() {
  for (Icon& i : icons_) Undock(i);
  icons_.clear();
}

// The pointer leads into icons_ and holds until Sync or UndockAll changes that vector. Null means
// the window is not one of the dock's.
TrayDock::Icon* TrayDock::Find(Uint32 sdlId) {
  for (Icon& i : icons_)
    if (i.sdlId == sdlId) return &i;
  return nullptr;
}

void TrayDock::UpdateOrigin(Icon& icon) {
  int x = 0, y = 0;
  // On failure the earlier origin stays, and ToScreen goes on using it.
  if (!xdesktop::RootOrigin(icon.sdl, &x, &y)) return;
  icon.origin = POINT{x, y};
  int width = 0, height = 0;
  SDL_GetWindowSize(icon.sdl, &width, &height);
  SetTrayIconPlace(icon.window, icon.id, RECT{x, y, x + width, y + height});
}

// The icon on the face colour, at the largest of the usual icon sizes that fits.
void TrayDock::Paint(Icon& icon) {
  // The surface is fetched for each painting because SDL invalidates it when the window is
  // resized. GDI draws into a 32-bit picture, which is then converted to the window's own pixel
  // format.
  SDL_Surface* target = SDL_GetWindowSurface(icon.sdl);
  if (!target || target->w <= 0 || target->h <= 0) return;
  const int width = target->w, height = target->h;
  gdi::Surface picture(width, height, 32, true);
  RECT all{0, 0, width, height};
  HDC dc = gdi::CreateSurfaceDC(&picture, POINT{0, 0}, gdi::Region(all));
  if (!dc) return;
  FillRect(dc, &all, GetSysColorBrush(COLOR_3DFACE));
  std::vector<TrayIcon> tray = TrayIcons();
  auto t = std::find_if(tray.begin(), tray.end(), [&](const TrayIcon& i) { return SameIcon(i, icon.window, icon.id); });
  if (t != tray.end() && t->icon) {
    const int room = std::min(width, height);
    // A 40 by 24 window has room 24, so the icon is drawn at 16, at (12, 4). Below 16 it shrinks
    // to the room itself.
    const int size = room >= 32 ? 32 : room >= 16 ? 16 : room;
    DrawIconEx(dc, (width - size) / 2, (height - size) / 2, t->icon, size, size, 0, nullptr, DI_NORMAL);
  }
  if (t != tray.end()) SDL_SetWindowTitle(icon.sdl, t->tip.c_str());
  DeleteDC(dc);
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, picture.Row(0), picture.Stride(), target->format->format,
                    target->pixels, target->pitch);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  SDL_UpdateWindowSurface(icon.sdl);
}

UINT TrayDock::ButtonMessage(const Icon& icon, const SDL_MouseButtonEvent& b) {
  const bool left = b.button == SDL_BUTTON_LEFT, right = b.button == SDL_BUTTON_RIGHT;
  // Other buttons give 0: TakeInput then sends no message but still counts the input as taken.
  if (!left && !right && b.button != SDL_BUTTON_MIDDLE) return 0;
  if (b.type == SDL_MOUSEBUTTONUP) return left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : WM_MBUTTONUP;
  // A second press of the same button on the same icon within the double-click time, by the
  // display server's clock where it told the press's time (both presses on the same clock).
  const bool serverTime = pressServerTime_ != 0;
  const unsigned long now = serverTime ? pressServerTime_ : b.timestamp;
  // The reported time serves one press; a later press without a report falls back to SDL's
  // timestamp.
  pressServerTime_ = 0;
  const bool second = lastDownIcon_ == icon.sdlId && lastDownButton_ == b.button &&
                      lastDownServerTime_ == serverTime && now - lastDownTime_ <= GetDoubleClickTime();
  // A completed double click clears the icon, so a third quick press starts anew: with a limit of
  // 500, presses at 0, 200 and 400 give down, double click, down.
  lastDownIcon_ = second ? 0 : icon.sdlId;
  lastDownButton_ = b.button;
  lastDownTime_ = now;
  lastDownServerTime_ = serverTime;
  if (second) return left ? WM_LBUTTONDBLCLK : right ? WM_RBUTTONDBLCLK : WM_MBUTTONDBLCLK;
  return left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
}

bool TrayDock::TakeInput(const SDL_Event& e) {
  Uint32 windowId = 0;
  int x = 0, y = 0;
  switch (e.type) {
    case SDL_MOUSEMOTION: windowId = e.motion.windowID, x = e.motion.x, y = e.motion.y; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: windowId = e.button.windowID, x = e.button.x, y = e.button.y; break;
    default: return false;
  }
  Icon* icon = Find(windowId);
  if (!icon || GetCapture()) return false;
  // The origin is asked again before it is used: with it at (1800, 10), a pointer at (5, 7) puts
  // the cursor at (1805, 17). The cursor is placed before the message goes out.
  UpdateOrigin(*icon);
  PlaceCursor(POINT{icon->origin.x + x, icon->origin.y + y});
  UINT message = e.type == SDL_MOUSEMOTION ? UINT(WM_MOUSEMOVE) : ButtonMessage(*icon, e.button);
  if (message) TrayIconMouse(icon->window, icon->id, message);
  return true;
}

bool TrayDock::WindowEvent(const SDL_WindowEvent& e) {
  Icon* icon = Find(e.windowID);
  if (!icon) return false;
  switch (e.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MOVED:
      UpdateOrigin(*icon);
      Paint(*icon);
      break;
    case SDL_WINDOWEVENT_LEAVE: TrayPointerLeft(); break;
    default: break;
  }
  // Events without a case here also count as handled, because the window is the dock's.
  return true;
}

bool TrayDock::ToScreen(Uint32 windowId, int x, int y, POINT* screen) const {
  for (const Icon& i : icons_)
    if (i.sdlId == windowId) {
      *screen = POINT{i.origin.x + x, i.origin.y + y};
      return true;
    }
  return false;
}

void TrayDock::AddWindows(std::vector<SDL_Window*>* windows) const {
  // The dock still owns these windows; the list is valid until the next Sync or TrayChanged.
  for (const Icon& i : icons_) windows->push_back(i.sdl);
}

}  // namespace win

#endif
