// How the display back end shows the screen: one window holding the whole virtual desktop, or
// each top-level window as a window of the user's desktop. The back end (Sdl.cpp) reads the
// display's input and asks its view where the pointer is and what a window event means.
#pragma once
#include <SDL.h>

#include <memory>

#include "Internal.h"

namespace win {

class SdlView {
public:
  virtual ~SdlView() = default;
  // Makes what shows at once (false: the display cannot show it).
  virtual bool Start() = 0;
  // Follows the windows of the program: made, shown, hidden, moved, sized, retitled,
  // minimised, activated. Before every present and after the display's events.
  virtual void Sync() {}
  // Shows the screen's changed part (screen coordinates).
  virtual void Present(const RECT& dirty) = 0;
  // The screen point of a pointer position the display reports in one of the view's windows.
  virtual POINT ToScreen(Uint32 windowId, int x, int y) const = 0;
  // What the display reports about one of the view's windows (shown, exposed, moved, closed).
  virtual void WindowEvent(const SDL_WindowEvent& e) = 0;
  // After the display's events were read: fits the program's windows to what the window
  // manager made of them (a maximised window takes the size the window manager gives it).
  virtual void Settle() {}
  // Input the view handles itself instead of the program's windows (true: taken).
  virtual bool TakeInput(const SDL_Event& /*e*/) { return false; }
  // An event of the display system itself (the desktop's tray or work area changed).
  virtual void SystemEvent(const SDL_SysWMmsg* /*message*/) {}
  virtual void ScreenResized() {}
  virtual bool ShowsDesktopWindows() const { return false; }
  virtual bool DisplayArea(SIZE* /*screen*/, RECT* /*usable*/) const { return false; }
};

// Each top-level window a window of the user's desktop (SdlDesktopWindows.cpp).
std::unique_ptr<SdlView> MakeDesktopWindowsView();

}  // namespace win
