/*
 * Two message hooks drive a single hint window. One waits for WM_HELP and passes the window asked
 * about to HelpRequested, which finds a control with a hint, measures the text and shows it. The
 * other hides the window on later input. Both hooks work through g_window, which the first
 * instance fills and its destructor clears.
 */
#include "HelpHint.h"

#include "PropFrm.h"
#include "SrcXpt.h"

#include <classes/Published.h>
#include <gdi/Gdi.h>
#include <gdi/Graphics.h>
#include <gdi/Text.h>
#include <vcl/Controls.h>
#include <win/Messages.h>
#include <win/Windows.h>

IMPLEMENT_CLASS(THelpWindow) {}

namespace {

THelpWindow* g_window = nullptr;
HHOOK g_callHook = nullptr;
HHOOK g_getHook = nullptr;

// Measuring and painting share these flags, so the text wraps in Paint exactly as it was measured.
constexpr UINT kDrawFlags = DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK;

// Only controls on the forms of this library are answered.
bool OnOwnForm(TControl* control) {
  TCustomForm* form = GetParentForm(control);
  return dynamic_cast<TSourceExptForm*>(form) || dynamic_cast<TPropForm*>(form);
}

LRESULT CallWndProcRet(int code, WPARAM wParam, LPARAM lParam) {
  // The next hook runs first and its result is returned unchanged; a negative code must only be
  // passed on.
  LRESULT result = CallNextHookEx(g_callHook, code, wParam, lParam);
  auto* call = reinterpret_cast<CWPRETSTRUCT*>(lParam);
  if (code >= 0 && call && call->message == WM_HELP && g_window) {
    auto* info = reinterpret_cast<HELPINFO*>(call->lParam);
    // The item handle is a window handle only for this context type; for a menu it would be a menu
    // handle.
    if (info && info->iContextType == HELPINFO_WINDOW)
      g_window->HelpRequested(static_cast<HWND>(info->hItemHandle));
  }
  return result;
}

LRESULT GetMsgProc(int code, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CallNextHookEx(g_getHook, code, wParam, lParam);
  auto* msg = reinterpret_cast<MSG*>(lParam);
  // The button release that ends the help click, and key releases, leave the hint.
  if (code >= 0 && msg && g_window && msg->message != WM_LBUTTONUP && msg->message != WM_KEYUP &&
      TApplication::HidesHints(*msg) && g_window->HandleAllocated() && IsWindowVisible(g_window->GetHandle()))
    ShowWindow(g_window->GetHandle(), SW_HIDE);
  return result;
}

}  // namespace

THelpWindow::THelpWindow(TComponent* owner) : THintWindow(owner) {
  maxWidth_ = (Screen ? Screen->GetWidth() : 640) / 3;
  // A second instance finds the hooks in place and does not replace g_window, so its destructor
  // leaves them alone.
  if (!g_callHook) g_callHook = SetWindowsHookEx(WH_CALLWNDPROCRET, &CallWndProcRet, nullptr, 0);
  if (!g_getHook) g_getHook = SetWindowsHookEx(WH_GETMESSAGE, &GetMsgProc, nullptr, 0);
  if (!g_window) g_window = this;
}

THelpWindow::~THelpWindow() {
  if (g_window == this) {
    g_window = nullptr;
    if (g_callHook) UnhookWindowsHookEx(g_callHook);
    if (g_getHook) UnhookWindowsHookEx(g_getHook);
    // With the handles and g_window null again, a later HelpWindow call can build a new window and
    // install the hooks afresh.
    g_callHook = g_getHook = nullptr;
  }
}

void THelpWindow::HelpRequested(HWND window) {
  TControl* control = FindControl(window);
  if (!control || !OnOwnForm(control)) return;
  while (control && control->GetHint().empty() && !control->GetShowHint()) control = control->GetParent();
  if (!control || control->GetHint().empty()) return;
  // Left and Top are relative to the parent, so the parent converts them to the screen; a control
  // without a parent converts its own client point.
  TPoint topLeft{control->GetLeft() + 5, control->GetTop() + 5};
  topLeft = control->GetParent() ? control->GetParent()->ClientToScreen(topLeft)
                                 : control->ClientToScreen(TPoint{5, 5});
  const std::string& hint = control->GetHint();
  RECT r{0, 0, maxWidth_, 0};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetCanvas()->GetFont()->GetHandle());
  // DT_CALCRECT draws nothing: it wraps at the width in r and sets r to the size needed. Text of
  // 100 by 13 at (200, 300) gives a window from (200, 300) to (306, 315).
  DrawText(dc, hint.c_str(), static_cast<int>(hint.size()), &r, kDrawFlags | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  TRect rect{topLeft.x, topLeft.y, topLeft.x + (r.right - r.left) + 6, topLeft.y + (r.bottom - r.top) + 2};
  ActivateHint(rect, hint);
}

void THelpWindow::Paint() {
  RECT r = GetClientRect();
  r.left += 2;
  r.top += 2;
  TCanvas* c = GetCanvas();
  c->GetFont()->SetColor(clInfoText);
  std::string text = GetText();
  DrawText(c->GetHandle(), text.c_str(), static_cast<int>(text.size()), &r, kDrawFlags);
}

THelpWindow* HelpWindow() {
  // The constructor sets g_window itself, so the new object needs no assignment here.
  if (!g_window) new THelpWindow(Application);
  return g_window;
}
