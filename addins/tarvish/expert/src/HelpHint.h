// The add-in's context help: its dialogs have no help file; a context-help request (the
// caption's "?" then a click) on one of their controls shows the control's hint, or that of
// the nearest parent with one, in a tooltip-style window at the control.
#pragma once
#include <vcl/Forms.h>

class THelpWindow : public THintWindow {
  DECLARE_CLASS(THelpWindow, THintWindow)
public:
  // Installs the two hooks of the current thread.
  explicit THelpWindow(TComponent* owner);
  // Removes both hooks.
  ~THelpWindow() override;

  // Shows the hint for a help request about window (a WM_HELP's subject).
  void HelpRequested(HWND window);
  int MaxWidth() const { return maxWidth_; }

protected:
  void Paint() override;

private:
  int maxWidth_;
};

// The library's one help window, owned by the application (made on first call).
THelpWindow* HelpWindow();
