/*
 * Makes hidden, zero-sized popup windows that hand their messages to a callable, and destroys them
 * again. The window is created with the default procedure and only then gets one made from the
 * callable, so the messages of creation never reach it. A map from window to procedure lets the
 * release find what it has to free.
 */
#include <vcl/UtilityWindow.h>

#include <map>
#include <mutex>

#include <win/Window.h>

namespace {
constexpr const char* kUtilClass = "TPUtilWindow";

// The procedure of each utility window, freed with the window.
std::map<HWND, WNDPROC>& Procs() {
  static std::map<HWND, WNDPROC> procs;
  return procs;
}
}  // namespace

HWND AllocateHWnd(std::function<void(TMessage&)> method) {
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, kUtilClass, &wc)) {
    wc = WNDCLASS();
    wc.lpfnWndProc = WNDPROC(&DefWindowProc);
    wc.lpszClassName = kUtilClass;
    RegisterClass(&wc);
  }
  HWND window = CreateWindowEx(WS_EX_TOOLWINDOW, kUtilClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                               nullptr);
  if (!window) return nullptr;
  WNDPROC proc = MakeWndProc([method = std::move(method)](HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!method) return DefWindowProc(h, msg, wParam, lParam);
    TMessage message;
    message.Msg = msg;
    message.WParam = wParam;
    message.LParam = lParam;
    method(message);
    return message.Result;
  });
  SetWindowProc(window, proc);
  Procs()[window] = proc;
  return window;
}

void DeallocateHWnd(HWND window) {
  if (!window) return;
  auto it = Procs().find(window);
  WNDPROC proc;
  if (it != Procs().end()) {
    proc = it->second;
    Procs().erase(it);
  }
  if (IsWindow(window)) {
    // The default procedure goes back in first, so the messages sent during destruction no longer
    // reach the callable.
    SetWindowProc(window, WNDPROC(&DefWindowProc));
    DestroyWindow(window);
  }
  if (proc) FreeWndProc(proc);
}
