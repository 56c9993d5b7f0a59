// TTimer: OnTimer every Interval ms through a window timer of a hidden window of its own.
#include "Internal.h"

#include <classes/Published.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <win/Windows.h>

// Runs a periodic event from a hidden window created when the timer first has to run. Each change
// of state goes through UpdateTimer, which stops the running timer and starts it again only if it
// is enabled with a nonzero interval. Ticks come back through WndProc, so they need a running
// message loop.
IMPLEMENT_CLASS(TTimer) {
  Published<&TTimer::GetEnabled, &TTimer::SetEnabled>("Enabled", true);
  Published<&TTimer::GetInterval, &TTimer::SetInterval>("Interval", 1000u);
  Published<&TTimer::OnTimer>("OnTimer");
}

namespace {
constexpr const char* kTimerClass = "TTimerWindow";
constexpr UINT_PTR kTimerId = 1;
}  // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  proc_ = MakeWndProc(this, &TTimer::WndProc);
  if (!GetComponentState().Contains(csLoading)) UpdateTimer();
}

TTimer::~TTimer() {
  enabled_ = false;
  // The window goes before its procedure is freed, since destroying it still sends messages
  // through proc_.
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
  FreeWndProc(proc_);
}

void TTimer::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal value) {
  if (interval_ == value) return;
  interval_ = value;
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  // While loading nothing starts; Loaded calls again once the properties are read.
  if (GetComponentState().Contains(csLoading) || GetComponentState().Contains(csDesigning)) return;
  if (window_ && !IsWindow(window_)) window_ = nullptr;
  if (window_) KillTimer(window_, kTimerId);
  if (!enabled_ || interval_ == 0) return;
  if (!window_) {
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, kTimerClass, &wc)) {
      wc = WNDCLASS();
      wc.lpfnWndProc = WNDPROC(&DefWindowProc);
      wc.lpszClassName = kTimerClass;
      RegisterClass(&wc);
    }
    window_ = CreateWindowEx(0, kTimerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!window_) return;
    // Until this line the window uses the class's default procedure, so creation messages do not
    // reach WndProc.
    SetWindowProc(window_, proc_);
  }
  SetTimer(window_, kTimerId, interval_, nullptr);
}

LRESULT TTimer::WndProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER && wParam == kTimerId) {
    // An exception from the handler is caught here so that it does not travel out through the
    // window system's message dispatch.
    try {
      Timer();
    } catch (...) {
      if (Application) Application->HandleException(this);
    }
    return 0;
  }
  if (msg == WM_NCDESTROY && h == window_) window_ = nullptr;
  return DefWindowProc(h, msg, wParam, lParam);
}

void TTimer::Timer() {
  if (enabled_ && OnTimer) OnTimer(this);
}
