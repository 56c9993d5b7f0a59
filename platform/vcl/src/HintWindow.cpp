// THintWindow: the small topmost window that shows a control's hint near the mouse.
#include "Internal.h"

#include <classes/Published.h>
#include <gdi/Gdi.h>
#include <gdi/Graphics.h>
#include <gdi/Text.h>
#include <vcl/Forms.h>
#include <win/Windows.h>

// Shows hint text in a popup window that takes neither the activation nor the mouse. CalcHintRect
// measures the text, ActivateHint moves the rectangle onto the screen and shows the window, and
// Paint draws the text with the same wrapping flags. Measuring and painting share the canvas font,
// so a font change has to come before CalcHintRect.
IMPLEMENT_CLASS(THintWindow) {}

BEGIN_MESSAGE_MAP(THintWindow)
  MESSAGE_HANDLER(WM_NCHITTEST, TMessage, WMNCHitTest)
END_MESSAGE_MAP

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  SetColor(clInfoBk);
  if (Screen) GetCanvas()->GetFont()->Assign(Screen->GetHintFont());
  GetCanvas()->GetBrush()->SetStyle(bsClear);
  visible_ = false;
}

void THintWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style = WS_POPUP | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  params.WndParent = nullptr;
  params.WindowClass.style |= CS_SAVEBITS;
}

// The mouse is passed on to the window underneath, so a hint does not block the control it covers.
void THintWindow::WMNCHitTest(TMessage& message) { message.Result = HTTRANSPARENT; }

TRect THintWindow::CalcHintRect(int maxWidth, const std::string& hint) {
  RECT r{0, 0, maxWidth, 0};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetCanvas()->GetFont()->GetHandle());
  DrawText(dc, hint.c_str(), int(hint.size()), &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Adds room around the measured text, whose origin Paint moves by 2 pixels each way: text of 100
  // by 13 gives 106 by 15.
  r.right += 6;
  r.bottom += 2;
  return r;
}

void THintWindow::ActivateHint(TRect rect, const std::string& hint) {
  SetText(hint);
  SIZE screen = win::GetScreenSize();
  // The right edge is corrected before the left, so the start of an oversized hint stays visible.
  // On a screen 800 wide, 750 to 850 moves to 700 to 800, while a hint of width 900 ends up at 0
  // to 900. The vertical pair works the same way.
  if (rect.right > screen.cx) OffsetRect(&rect, screen.cx - rect.right, 0);
  if (rect.left < 0) OffsetRect(&rect, -rect.left, 0);
  if (rect.bottom > screen.cy) OffsetRect(&rect, 0, screen.cy - rect.bottom);
  if (rect.top < 0) OffsetRect(&rect, 0, -rect.top);
  HWND h = GetHandle();
  SetWindowPos(h, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Invalidate();
}

void THintWindow::ReleaseHandle() { DestroyHandle(); }

void THintWindow::Paint() {
  RECT r = GetClientRect();
  r.left += 2;
  r.top += 2;
  TCanvas* c = GetCanvas();
  c->GetFont()->SetColor(clInfoText);
  std::string text = GetText();
  DrawText(c->GetHandle(), text.c_str(), int(text.size()), &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}
