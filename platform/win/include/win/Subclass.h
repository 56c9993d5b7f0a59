// A window procedure put in front of a window's own for as long as its owner wants it: the
// owner installs it when its window is made and removes it when the window goes. Removing puts
// the former procedure back only while ours is still the window's current one, so a subclass
// installed later keeps its place (and keeps calling ours, which stays alive until released).
#pragma once
#include <win/Types.h>

class TWindowSubclass {
public:
  TWindowSubclass() = default;
  TWindowSubclass(const TWindowSubclass&) = delete;
  TWindowSubclass& operator=(const TWindowSubclass&) = delete;
  ~TWindowSubclass() { Remove(nullptr); }

  // Puts object's member in front of window's procedure; one installed before is removed.
  template <typename T>
  void Install(HWND window, T* object, LRESULT (T::*member)(HWND, UINT, WPARAM, LPARAM)) {
    Remove(window);
    Install(window, MakeWndProc(object, member));
  }
  // Takes ours out of window (null when the window is gone) and lets go of it.
  void Remove(HWND window);
  bool Installed() const { return instance_ != nullptr; }
  // The procedure that was the window's own before ours: where ours passes messages on.
  WNDPROC Previous() const { return previous_; }

private:
  void Install(HWND window, WNDPROC instance);
  WNDPROC instance_ = nullptr;
  WNDPROC previous_ = nullptr;
};
