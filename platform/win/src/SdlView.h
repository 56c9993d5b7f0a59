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
  virtual void ScreenResized() {}
  virtual bool ShowsDesktopWindows() const { return false; }
  virtual bool DisplayArea(SIZE* /*screen*/, RECT* /*usable*/) const { return false; }
};

// Each top-level window a window of the user's desktop (SdlDesktopWindows.cpp).
std::unique_ptr<SdlView> MakeDesktopWindowsView();

}  // namespace win
