// windemo: opens a window on the desktop and runs the message loop. With a display it shows
// the desktop in an SDL window; headless (COLLECTION_HEADLESS=1 or no display) it writes the
// screen to $COLLECTION_SCREENSHOT (default windemo.png) once the window has painted, and ends.
#include <cstdlib>
#include <string>

#include <gdi/Draw.h>
#include <gdi/Text.h>
#include <win/Windows.h>

namespace {

LRESULT DemoProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      SetBkMode(dc, TRANSPARENT);
      RECT box{20, 20, r.right - 20, 80};
      DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
      HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      DrawText(dc, "Hello from the window layer.", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      SelectObject(dc, old);
      HBRUSH red = CreateSolidBrush(RGB(192, 0, 0));
      HGDIOBJ ob = SelectObject(dc, red);
      Ellipse(dc, 20, 100, 120, 200);
      SelectObject(dc, ob);
      DeleteObject(red);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(h, m, wp, lp);
  }
}

}  // namespace

int main() {
  bool headless = win::IsHeadless();
  if (headless && !std::getenv("COLLECTION_SCREENSHOT")) setenv("COLLECTION_SCREENSHOT", "windemo.png", 1);
  WNDCLASS wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WNDPROC(&DemoProc);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "WinDemo";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "WinDemo", "Window demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL, 120, 90, 420,
                          300, nullptr, nullptr, nullptr, nullptr);
  if (!w) return 1;
  SetScrollRange(w, SB_VERT, 0, 100, TRUE);
  return win::RunMessageLoop();
}
