// Shows the windows of the test process itself on the private X server, each a window of its
// desktop under the window manager, and back on the headless desktop afterwards.
#pragma once
#include "XDisplay.h"

#include <win/Desktop.h>

#include <cstdlib>
#include <string>

namespace display_test {

// Empty when this process's windows now show on the display, else why they do not.
inline std::string ShowThisProcessOnTheDisplay() {
  if (!XServer::Get().Error().empty()) return XServer::Get().Error();
  if (std::string wm = XServer::Get().StartWindowManager(); !wm.empty()) return wm;
  ::setenv("DISPLAY", XServer::Get().Display().c_str(), 1);
  ::setenv("COLLECTION_DESKTOP", "windows", 1);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  ::unsetenv("COLLECTION_HEADLESS");
  return win::SelectBackend("sdl") ? std::string() : std::string("the display back end did not start");
}

inline void ShowThisProcessHeadless() {
  win::SelectBackend("headless");
  ::unsetenv("COLLECTION_DESKTOP");
}

}  // namespace display_test
