// TTimer: a component that fires OnTimer every Interval milliseconds while Enabled, on a
// window timer of its own hidden window (so it runs on the replaceable clock and only while
// messages are handled).
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <win/Types.h>

class TTimer : public TComponent {
  DECLARE_CLASS(TTimer, TComponent)
public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool value);
  Cardinal GetInterval() const { return interval_; }
  void SetInterval(Cardinal value);

  // Fired every Interval ms; an exception in it goes to Application->HandleException.
  TNotifyEvent OnTimer;

protected:
  virtual void Timer();
  void Loaded() override;

private:
  void UpdateTimer();
  LRESULT WndProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
  WNDPROC proc_;
  Cardinal interval_ = 1000;
  bool enabled_ = true;
};
