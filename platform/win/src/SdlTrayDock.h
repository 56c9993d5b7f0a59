// The tray icons in the desktop's own system tray, where the display has one: each icon a small
// window of its own that the tray takes in (the system-tray protocol), painted with the icon;
// the pointer over it reaches the icon's window as over our own tray window (callback messages,
// double clicks, the tip). A tray that comes later takes the icons in; one that goes away gives
// them back to our own tray window.
#pragma once
#include <SDL.h>

#include <vector>

#include "Internal.h"

namespace win {

class TrayDock {
public:
  TrayDock() = default;
  TrayDock(const TrayDock&) = delete;
  TrayDock& operator=(const TrayDock&) = delete;
  ~TrayDock();

  // Looks for the desktop's tray again: at the start, and when one came, changed hands or
  // went away.
  void TrayChanged();
  // Follows the tray icons: a window docked in the tray for each, showing its picture.
  void Sync();
  // Pointer input in an icon's window: true when the dock took it (while another window has
  // the mouse captured, such as an open menu, the input goes there as any other: false).
  bool TakeInput(const SDL_Event& e);
  // The display server's time of the button press whose input comes next (its own event
  // precedes the display library's): double clicks are told apart by it.
  void PressAt(unsigned long serverTime) { pressServerTime_ = serverTime; }
  // What the display reports about an icon's window; true when it was one.
  bool WindowEvent(const SDL_WindowEvent& e);
  // The screen point of a pointer position in an icon's window (false: not one).
  bool ToScreen(Uint32 windowId, int x, int y, POINT* screen) const;
  // The icons' windows (the keyboard focus never stays there, but it may pass).
  void AddWindows(std::vector<SDL_Window*>* windows) const;

private:
  struct Icon {
    HWND window = nullptr;
    UINT id = 0;
    SDL_Window* sdl = nullptr;
    Uint32 sdlId = 0;
    POINT origin{};  // where the window lies on the screen, as last asked
  };

  Icon* Find(Uint32 sdlId);
  void Dock(const TrayIcon& icon);
  void Undock(Icon& icon);
  void UndockAll();
  void Paint(Icon& icon);
  void UpdateOrigin(Icon& icon);
  UINT ButtonMessage(const Icon& icon, const SDL_MouseButtonEvent& b);

  std::vector<Icon> icons_;
  unsigned long tray_ = 0;
  unsigned painted_ = 0;  // the registry's generation last painted
  bool everPainted_ = false;
  // The last button press on an icon, to tell a double click.
  Uint32 lastDownIcon_ = 0;
  Uint8 lastDownButton_ = 0;
  unsigned long lastDownTime_ = 0;
  bool lastDownServerTime_ = false;  // lastDownTime_ is the display server's, not SDL's
  unsigned long pressServerTime_ = 0;  // 0: none reported for the coming press
};

}  // namespace win
