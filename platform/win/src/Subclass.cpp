/*
 * Swaps a window's procedure and restores the old one only if the installed one is still current;
 * Remove frees the installed procedure either way.
 */
#include <win/Subclass.h>

#include <win/Window.h>

void TWindowSubclass::Install(HWND window, WNDPROC instance) {
  instance_ = instance;
  previous_ = SetWindowProc(window, instance_);
}

void TWindowSubclass::Remove(HWND window) {
  if (!instance_) return;
  if (window && GetWindowProc(window) == instance_) SetWindowProc(window, previous_);
  FreeWndProc(instance_);
  instance_ = nullptr;
  previous_ = nullptr;
}
