// The virtual desktop: the screen surface, the desktop window, the taskbar with its window
// buttons and tray icons, the application-bar registry, screen captures, the back ends and
// the standard message loop.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <gdi/Dib.h>
#include <gdi/Draw.h>
#include <gdi/Icon.h>
#include <gdi/PngExport.h>
#include <gdi/Surface.h>
#include <gdi/Text.h>

#include "Internal.h"

namespace win {
namespace {

constexpr int kTaskbarHeight = 28;
// The display back end's way when COLLECTION_DESKTOP does not say.
constexpr bool kDesktopWindowsByDefault = true;

struct AppBar {
  HWND window = nullptr;
  UINT callback = 0;
  UINT edge = ABE_BOTTOM;
  RECT rect{};
  bool reserved = false;
};

struct DesktopState {
  std::unique_ptr<gdi::Surface> screen;
  HWND taskbar = nullptr;
  bool taskbarVisible = true;
  std::vector<AppBar> appBars;
  std::vector<TrayIcon> tray;
  std::unique_ptr<Backend> backend;
  bool creatingTaskbar = false;
  bool fullScreen = false;  // a window covers the whole screen
  // Each top-level window is a window of the user's desktop: the screen and its usable part
  // are the display's, and the taskbar is only the tray, shown while it holds icons.
  bool desktopWindows = false;
  RECT displayUsable{};
  // The tip of the tray icon under the mouse: its key, shown or waiting for the hover time.
  HWND tipWindow = nullptr;
  HWND tipFor = nullptr;
  UINT tipId = 0;
  // The desktop's own system tray holds the icons: each at its place on the screen, and the
  // tray window of our own stays hidden.
  bool trayHosted = false;
  std::vector<std::pair<TrayIcon, RECT>> hostedPlaces;  // window and id of each icon, and where
  unsigned trayGeneration = 0;                           // grows at every change of the icons
};

constexpr UINT_PTR kTipHoverTimer = 0x7101;
constexpr UINT_PTR kTipWatchTimer = 0x7102;
constexpr UINT kTipHoverMs = 400;

DesktopState& D() {
  static auto* d = new DesktopState();
  return *d;
}

SIZE InitialScreenSize() {
  SIZE s{1024, 768};
  if (const char* env = std::getenv("COLLECTION_SCREEN")) {
    int w = 0, h = 0;
    if (std::sscanf(env, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) s = SIZE{w, h};
  }
  s.cx = std::clamp<LONG>(s.cx, 320, 8192);
  s.cy = std::clamp<LONG>(s.cy, 240, 8192);
  return s;
}

class HeadlessBackend : public Backend {
public:
  const char* Name() const override { return "headless"; }
  void Present(const RECT&) override {}
  bool Pump(DWORD) override { return true; }
};

bool WantHeadless() {
  const char* h = std::getenv("COLLECTION_HEADLESS");
  if (h && std::strcmp(h, "1") == 0) return true;
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return !(x && *x) && !(wl && *wl);
}

// ---- Taskbar layout ----

int TrayWidth();

RECT TaskbarRectOnScreen() {
  if (D().desktopWindows) {
    // The tray alone, a small window at the bottom right of the display's usable part.
    const RECT& u = D().displayUsable;
    int width = std::max(TrayWidth(), 8) + 4;
    return RECT{u.right - width, u.bottom - kTaskbarHeight, u.right, u.bottom};
  }
  SIZE s = GetScreenSize();
  return RECT{0, s.cy - kTaskbarHeight, s.cx, s.cy};
}

bool ShowsInTaskbar(const Window* w) {
  if (!(w->style & WS_VISIBLE) || w == TaskbarObject() || (w->style & WS_CHILD)) return false;
  if (w->exStyle & WS_EX_APPWINDOW) return true;
  if (w->exStyle & WS_EX_TOOLWINDOW) return false;
  return w->owner == nullptr;
}

bool OwnedBy(const Window* w, const Window* owner) {
  for (int guard = 0; w && guard < 64; ++guard, w = w->owner)
    if (w == owner) return true;
  return false;
}

// The window a taskbar button brings forward: the button's own window, or, for one that never
// takes the activation itself (a program's application window), the window it owns that was
// active last (the first in z-order), even when minimised.
Window* ButtonTarget(Window* w) {
  if (CanActivate(w)) return w;
  for (Window* t : TopLevelWindows())
    if (t != w && OwnedBy(t, w) && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) return t;
  return nullptr;
}

int TrayWidth() {
  if (D().trayHosted) return 0;
  int n = int(D().tray.size());
  return n ? n * 20 + 8 : 0;
}

// Taskbar client coordinates.
RECT TrayRect(int width) {
  int tw = TrayWidth();
  return RECT{width - 2 - tw, 3, width - 2, kTaskbarHeight - 3};
}

std::vector<RECT> ButtonRects(int count, int width) {
  std::vector<RECT> rects;
  int right = width - 2 - TrayWidth() - 4;
  int avail = right - 2;
  if (count <= 0 || avail <= 0) return rects;
  int bw = std::min(160, (avail - 2 * (count - 1)) / count);
  int x = 2;
  for (int i = 0; i < count; ++i) {
    rects.push_back(RECT{x, 4, x + bw, kTaskbarHeight - 2});
    x += bw + 2;
  }
  return rects;
}

void PaintTaskbar(HWND h, HDC dc) {
  RECT r;
  GetClientRect(h, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
  RECT top{r.left, r.top, r.right, r.top + 1};
  FillRect(dc, &top, GetSysColorBrush(COLOR_3DLIGHT));
  RECT top2{r.left, r.top + 1, r.right, r.top + 2};
  FillRect(dc, &top2, GetSysColorBrush(COLOR_3DHIGHLIGHT));
  // With desktop windows the user's own taskbar has the windows' buttons.
  std::vector<HWND> buttons = D().desktopWindows ? std::vector<HWND>() : TaskbarButtons();
  std::vector<RECT> rects = ButtonRects(int(buttons.size()), r.right);
  Window* active = FromHandle(GetActiveWindow());
  HGDIOBJ oldFont = SelectObject(dc, MessageFont());
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    RECT b = rects[i];
    // Pressed while its window, or one the window owns (a program's forms), is active.
    bool pressed = active && OwnedBy(active, FromHandle(buttons[i]));
    FillRect(dc, &b, GetSysColorBrush(pressed ? COLOR_3DHIGHLIGHT : COLOR_3DFACE));
    RECT e = b;
    DrawEdge(dc, &e, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    Window* w = FromHandle(buttons[i]);
    int x = b.left + 4 + (pressed ? 1 : 0);
    int y = b.top + (b.bottom - b.top - 16) / 2 + (pressed ? 1 : 0);
    HICON icon = w->iconSmall ? w->iconSmall : w->cls->iconSmall ? w->cls->iconSmall : w->iconBig ? w->iconBig : w->cls->icon;
    if (!icon) icon = StockIcon(IDI_APPLICATION);
    DrawIconEx(dc, x, y, icon, 16, 16, 0, nullptr, DI_NORMAL);
    RECT t{x + 20, b.top, b.right - 4, b.bottom};
    OffsetRect(&t, 0, pressed ? 1 : 0);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, w->text, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
  if (!D().tray.empty()) {
    RECT tr = TrayRect(r.right);
    RECT e = tr;
    DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
    int x = tr.left + 6;
    for (const TrayIcon& t : D().tray) {
      if (t.icon) DrawIconEx(dc, x, tr.top + (tr.bottom - tr.top - 16) / 2, t.icon, 16, 16, 0, nullptr, DI_NORMAL);
      x += 20;
    }
  }
}

// ---- Tray tips: the tip of the icon under the mouse, shown after the hover time in a
// tooltip-coloured window above the icon, until the mouse leaves the icon or presses.
const TrayIcon* FindTray(HWND window, UINT id) {
  for (const TrayIcon& t : D().tray)
    if (t.window == window && t.id == id) return &t;
  return nullptr;
}

bool MouseOverTipIcon() {
  DesktopState& d = D();
  if (!d.tipFor) return false;
  RECT cell = TrayIconRect(d.tipFor, d.tipId);
  InflateRect(&cell, 2, 2);
  POINT p;
  GetCursorPos(&p);
  return !IsRectEmpty(&cell) && PtInRect(&cell, p);
}

void HideTrayTip() {
  DesktopState& d = D();
  if (d.taskbar) {
    KillTimer(d.taskbar, kTipHoverTimer);
    KillTimer(d.taskbar, kTipWatchTimer);
  }
  d.tipFor = nullptr;
  d.tipId = 0;
  if (d.tipWindow && IsWindowVisible(d.tipWindow))
    SetWindowPos(d.tipWindow, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void HoverTray(HWND taskbar, const TrayIcon& t) {
  DesktopState& d = D();
  if (d.tipFor == t.window && d.tipId == t.id) return;
  HideTrayTip();
  if (t.tip.empty()) return;
  d.tipFor = t.window;
  d.tipId = t.id;
  SetTimer(taskbar, kTipHoverTimer, kTipHoverMs, nullptr);
}

LRESULT TrayTipProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) {
        RECT r;
        GetClientRect(h, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
        char text[128] = {};
        GetWindowText(h, text, sizeof text);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        RECT tr{r.left + 3, r.top + 1, r.right - 2, r.bottom - 1};
        std::string s = text;
        DrawText(dc, s, &tr, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
        SelectObject(dc, old);
      }
      EndPaint(h, &ps);
      return 0;
    }
    default: return DefWindowProc(h, m, wp, lp);
  }
}

void ShowTrayTip() {
  DesktopState& d = D();
  const TrayIcon* t = FindTray(d.tipFor, d.tipId);
  if (!t || t->tip.empty()) return HideTrayTip();
  if (!d.tipWindow) {
    WNDCLASS wc;
    wc.lpfnWndProc = WNDPROC(&TrayTipProc);
    wc.hCursor = StockCursor(IDC_ARROW);
    wc.lpszClassName = "TrayTipWnd";
    RegisterClass(&wc);
    d.tipWindow = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "TrayTipWnd", "", WS_POPUP | WS_BORDER, 0, 0, 10, 10,
                                 nullptr, nullptr, nullptr, nullptr);
    if (!d.tipWindow) return;
  }
  SetWindowText(d.tipWindow, t->tip.c_str());
  SIZE text{};
  if (HDC dc = GetDC(d.tipWindow)) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    GetTextExtentPoint32(dc, t->tip.c_str(), int(t->tip.size()), &text);
    SelectObject(dc, old);
    ReleaseDC(d.tipWindow, dc);
  }
  int width = text.cx + 8, height = text.cy + 4;
  RECT cell = TrayIconRect(t->window, t->id);
  POINT p;
  GetCursorPos(&p);
  SIZE screen = GetScreenSize();
  int x = std::clamp<int>(p.x, 0, std::max(0, int(screen.cx) - width));
  // Above the icon, or below it when the icon is at the top of the screen.
  int y = int(cell.top) - height - 4;
  if (y < 0) y = std::min(int(cell.bottom) + 4, std::max(0, int(screen.cy) - height));
  SetWindowPos(d.tipWindow, HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  SetTimer(d.taskbar, kTipWatchTimer, 100, nullptr);
}

LRESULT TaskbarProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) PaintTaskbar(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEMOVE: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT r;
      GetClientRect(h, &r);
      RECT tr = TrayRect(r.right);
      if (!D().tray.empty() && PtInRect(&tr, p)) {
        int index = (p.x - tr.left - 4) / 20;
        if (index >= 0 && index < int(D().tray.size())) {
          const TrayIcon& t = D().tray[std::size_t(index)];
          TrayIconMouse(t.window, t.id, m);
        } else {
          HideTrayTip();
        }
        return 0;
      }
      HideTrayTip();
      // With CS_DBLCLKS a quick second press on a button arrives as a double click.
      if (m != WM_LBUTTONDOWN && m != WM_LBUTTONDBLCLK) return 0;
      std::vector<HWND> buttons = D().desktopWindows ? std::vector<HWND>() : TaskbarButtons();
      std::vector<RECT> rects = ButtonRects(int(buttons.size()), r.right);
      for (std::size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], p)) {
          // As the shell does: a minimised program is restored, the active one minimised
          // (both through its system commands, which a program's application window
          // handles for its forms), any other activated.
          Window* w = FromHandle(buttons[i]);
          Window* forward = ButtonTarget(w);
          Window* active = FromHandle(GetActiveWindow());
          if ((w->style & WS_MINIMIZE) || (forward && (forward->style & WS_MINIMIZE))) {
            SendMessage(w->handle, WM_SYSCOMMAND, SC_RESTORE, 0);
          } else if (active && OwnedBy(active, w)) {
            SendMessage(w->handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
          } else if (forward) {
            SetForegroundWindow(forward->handle);
          }
          break;
        }
      return 0;
    }
    case WM_TIMER:
      if (wp == kTipHoverTimer) {
        KillTimer(h, kTipHoverTimer);
        if (MouseOverTipIcon()) ShowTrayTip();
        else HideTrayTip();
      } else if (wp == kTipWatchTimer && !MouseOverTipIcon()) {
        HideTrayTip();
      }
      return 0;
    default: return DefWindowProc(h, m, wp, lp);
  }
}

void LayoutTaskbar() {
  DesktopState& d = D();
  Window* t = FromHandle(d.taskbar);
  if (!t) return;
  RECT r = TaskbarRectOnScreen();
  // With desktop windows the tray shows while it holds icons that the desktop's own system tray
  // does not, and reserves nothing: the work area is already the display's usable part.
  bool visible = d.desktopWindows ? !d.tray.empty() && !d.trayHosted : d.taskbarVisible;
  SetWindowPos(d.taskbar, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOACTIVATE | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  for (AppBar& b : d.appBars)
    if (b.window == d.taskbar) {
      b.rect = r;
      b.reserved = visible && !d.desktopWindows;
    }
}

// The display's work area without what this program's own bars reserve on it: the desktop's
// work area already leaves out the edges the bars reserve through the window manager, and a bar
// asking where it may go must not be pushed away by its own reservation. A bar's band lying at
// the work area's side is given back.
RECT DisplayWorkAreaOfOthers() {
  DesktopState& d = D();
  RECT work = d.displayUsable;
  for (const AppBar& b : d.appBars) {
    if (!b.reserved || b.window == d.taskbar) continue;
    switch (b.edge) {
      case ABE_TOP:
        if (work.top > b.rect.top && work.top <= b.rect.bottom) work.top = b.rect.top;
        break;
      case ABE_BOTTOM:
        if (work.bottom < b.rect.bottom && work.bottom >= b.rect.top) work.bottom = b.rect.bottom;
        break;
      case ABE_LEFT:
        if (work.left > b.rect.left && work.left <= b.rect.right) work.left = b.rect.left;
        break;
      case ABE_RIGHT:
        if (work.right < b.rect.right && work.right >= b.rect.left) work.right = b.rect.right;
        break;
      default: break;
    }
  }
  return work;
}

RECT WorkAreaWithout(HWND except) {
  SIZE s = GetScreenSize();
  RECT work = D().desktopWindows ? DisplayWorkAreaOfOthers() : RECT{0, 0, s.cx, s.cy};
  for (const AppBar& b : D().appBars) {
    if (!b.reserved || b.window == except) continue;
    switch (b.edge) {
      case ABE_TOP: work.top = std::max(work.top, b.rect.bottom); break;
      case ABE_BOTTOM: work.bottom = std::min(work.bottom, b.rect.top); break;
      case ABE_LEFT: work.left = std::max(work.left, b.rect.right); break;
      case ABE_RIGHT: work.right = std::min(work.right, b.rect.left); break;
      default: break;
    }
  }
  return work;
}

void QueryPos(APPBARDATA* data) {
  RECT work = WorkAreaWithout(data->hWnd);
  RECT& rc = data->rc;
  // A bar takes at most half of the space the other bars leave, and never a negative
  // thickness: however thick it asks to be, the work area of the other windows stays.
  int h = std::clamp<int>(rc.bottom - rc.top, 0, std::max<int>(0, (work.bottom - work.top) / 2));
  int w = std::clamp<int>(rc.right - rc.left, 0, std::max<int>(0, (work.right - work.left) / 2));
  switch (data->uEdge) {
    case ABE_TOP:
      rc.top = std::max(rc.top, work.top);
      rc.bottom = rc.top + h;
      rc.left = std::max(rc.left, work.left);
      rc.right = std::min(rc.right, work.right);
      break;
    case ABE_BOTTOM:
      rc.bottom = std::min(rc.bottom, work.bottom);
      rc.top = rc.bottom - h;
      rc.left = std::max(rc.left, work.left);
      rc.right = std::min(rc.right, work.right);
      break;
    case ABE_LEFT:
      rc.left = std::max(rc.left, work.left);
      rc.right = rc.left + w;
      rc.top = std::max(rc.top, work.top);
      rc.bottom = std::min(rc.bottom, work.bottom);
      break;
    case ABE_RIGHT:
      rc.right = std::min(rc.right, work.right);
      rc.left = rc.right - w;
      rc.top = std::max(rc.top, work.top);
      rc.bottom = std::min(rc.bottom, work.bottom);
      break;
    default: break;
  }
}

// An icon came or went: with desktop windows the tray window takes the icons' width (and
// shows only while there are any); in the virtual desktop the taskbar redraws.
void TrayCountChanged() {
  ++D().trayGeneration;
  if (D().desktopWindows) LayoutTaskbar();
  TaskbarChanged();
}

}  // namespace

Window* TaskbarObject() { return FromHandle(D().taskbar); }

void EnsureDesktop() {
  DesktopState& d = D();
  // Desktop windows take the display's size and work area: the back end starts before the
  // first window is placed, not at the first wait for input.
  if (!d.backend && DesktopWindowsWanted() && !WantHeadless()) CurrentBackend();
  if (!d.screen) ScreenSurface();
  if (d.taskbar || d.creatingTaskbar) return;
  d.creatingTaskbar = true;
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;  // tray icons see double clicks of either button
  wc.lpfnWndProc = WNDPROC(&TaskbarProc);
  wc.hCursor = StockCursor(IDC_ARROW);
  wc.lpszClassName = "Shell_TrayWnd";
  RegisterClass(&wc);
  RECT r = TaskbarRectOnScreen();
  d.taskbar = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "Shell_TrayWnd", "", WS_POPUP | WS_CLIPCHILDREN,
                             r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
  d.appBars.insert(d.appBars.begin(), AppBar{d.taskbar, 0, ABE_BOTTOM, r, !d.desktopWindows});
  if (d.taskbarVisible && !d.desktopWindows) SetWindowPos(d.taskbar, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  d.creatingTaskbar = false;
}

void TaskbarChanged() {
  DesktopState& d = D();
  if (d.taskbar && !d.creatingTaskbar) InvalidateRect(d.taskbar, nullptr, FALSE);
}

RECT WorkArea() { return WorkAreaWithout(nullptr); }

void CheckFullScreen() {
  DesktopState& d = D();
  if (d.appBars.size() <= 1) {  // only the taskbar: nobody to tell
    d.fullScreen = false;
    return;
  }
  SIZE screen = GetScreenSize();
  bool full = false;
  for (Window* w : DesktopWindowObject()->children) {
    if (w->handle == d.taskbar || !(w->style & WS_VISIBLE) || (w->style & (WS_CHILD | WS_MINIMIZE))) continue;
    if (w->rect.left <= 0 && w->rect.top <= 0 && w->rect.right >= screen.cx && w->rect.bottom >= screen.cy) {
      full = true;
      break;
    }
  }
  if (full == d.fullScreen) return;
  d.fullScreen = full;
  for (const AppBar& b : d.appBars)
    if (b.callback && b.window != d.taskbar) PostMessage(b.window, b.callback, ABN_FULLSCREENAPP, full ? 1 : 0);
}

void ResetDesktop() {
  DesktopState& d = D();
  HideTrayTip();
  if (d.tipWindow && IsWindow(d.tipWindow)) DestroyWindow(d.tipWindow);
  d.tipWindow = nullptr;
  for (TrayIcon& t : d.tray)
    if (t.icon) DestroyIcon(t.icon);
  d.tray.clear();
  d.fullScreen = false;
  d.appBars.erase(std::remove_if(d.appBars.begin(), d.appBars.end(), [&](const AppBar& b) { return b.window != d.taskbar; }),
                  d.appBars.end());
  d.taskbarVisible = true;
  LayoutTaskbar();
}

void PresentDirty() {
  // The back end first: one created now marks the whole screen changed.
  Backend& backend = CurrentBackend();
  RECT dirty = TakeDirtyScreenRect();
  if (!IsRectEmpty(&dirty)) backend.Present(dirty);
}

// Every wait for outside input goes through here, whichever loop waits (GetMessage,
// WaitMessage, the application's idle wait, modal loops, message boxes, drag and menu loops):
// what was painted reaches the back end before the thread sleeps, so no loop can leave the
// display behind the screen.
namespace {
bool gPumping = false;  // a pump is under way: what it calls must not start another
// The poll interval is kept on the coarse monotonic clock (a few milliseconds' resolution):
// long runs ask before every step, and reading that clock costs a fraction of the precise one.
std::int64_t CoarseMilliseconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
std::int64_t gLastPumpMs = 0;
constexpr std::int64_t kPollIntervalMs = 5;
}  // namespace

bool PumpBackend(DWORD timeoutMs, bool routeHeld) {
  struct Pumping {
    bool outer = gPumping;
    Pumping() { gPumping = true; }
    ~Pumping() {
      gPumping = outer;
      gLastPumpMs = CoarseMilliseconds();
    }
  } pumping;
  PresentDirty();
  bool open = CurrentBackend().Pump(timeoutMs);
  if (routeHeld) CurrentBackend().RouteHeldInput();
  return open;
}

bool PollBackendIfDue() { return GetCurrentThreadId() == MainThreadID && PollBackendIfDueOnMainThread(); }

bool PollBackendIfDueOnMainThread() {
  // The headless back end has nothing to poll: asked first, it spares the clock.
  if (gPumping || IsHeadless()) return false;
  if (CoarseMilliseconds() - gLastPumpMs < kPollIntervalMs) return false;
  PumpBackend(0);
  return true;
}

HFONT CaptionFont() {
  static HFONT font = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  return font;
}

HFONT MessageFont() {
  static HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  return font;
}

void SetScreenSize(int width, int height) {
  DesktopState& d = D();
  width = std::clamp(width, 320, 8192);
  height = std::clamp(height, 240, 8192);
  if (d.screen && d.screen->Width() == width && d.screen->Height() == height) return;
  d.screen = std::make_unique<gdi::Surface>(width, height, 32, true);
  ResizeDesktopWindow(width, height);
  LayoutTaskbar();
  InvalidateRect(nullptr, nullptr, TRUE);
  if (d.backend) d.backend->ScreenResized();
  ScreenChanged(RECT{0, 0, width, height});
}

SIZE GetScreenSize() {
  gdi::Surface& s = ScreenSurface();
  return SIZE{s.Width(), s.Height()};
}

gdi::Surface& ScreenSurface() {
  DesktopState& d = D();
  if (!d.screen) {
    SIZE s = InitialScreenSize();
    d.screen = std::make_unique<gdi::Surface>(int(s.cx), int(s.cy), 32, true);
  }
  return *d.screen;
}

std::unique_ptr<gdi::Surface> CaptureScreen() {
  FlushPaints();
  return std::make_unique<gdi::Surface>(ScreenSurface());
}

std::unique_ptr<gdi::Surface> CaptureWindow(HWND window, bool clientOnly) {
  Window* w = FromHandle(window);
  if (!w) return nullptr;
  FlushPaints();
  if (!FromHandle(window)) return nullptr;
  RECT r = clientOnly ? ClientScreenRect(w) : WindowScreenRect(w);
  int width = std::max(1, int(r.right - r.left)), height = std::max(1, int(r.bottom - r.top));
  auto out = std::make_unique<gdi::Surface>(width, height, 32, true);
  gdi::Surface& s = ScreenSurface();
  for (int y = 0; y < height; ++y) {
    int sy = r.top + y;
    if (sy < 0 || sy >= s.Height()) continue;
    int x0 = std::max(0, int(r.left)), x1 = std::min(s.Width(), int(r.right));
    if (x1 <= x0) continue;
    std::memcpy(out->Row32(y) + (x0 - r.left), s.Row32(sy) + x0, std::size_t(x1 - x0) * 4);
  }
  return out;
}

bool SaveScreenPng(const std::string& fileName) {
  try {
    gdi::SavePng(*CaptureScreen(), fileName);
    return true;
  } catch (...) {
    return false;
  }
}

bool SaveWindowPng(HWND window, const std::string& fileName, bool clientOnly) {
  auto s = CaptureWindow(window, clientOnly);
  if (!s) return false;
  try {
    gdi::SavePng(*s, fileName);
    return true;
  } catch (...) {
    return false;
  }
}

HBITMAP CaptureScreenBitmap() { return gdi::CreateBitmapFromSurface(CaptureScreen()); }

HBITMAP CaptureWindowBitmap(HWND window) {
  auto s = CaptureWindow(window);
  return s ? gdi::CreateBitmapFromSurface(std::move(s)) : nullptr;
}

Backend::~Backend() = default;

bool DesktopWindowsWanted() {
  const char* mode = std::getenv("COLLECTION_DESKTOP");
  if (mode && std::strcmp(mode, "windows") == 0) return true;
  if (mode && std::strcmp(mode, "single") == 0) return false;
  return kDesktopWindowsByDefault;
}

bool ShowsDesktopWindows() { return D().desktopWindows; }

namespace {
// The back end in use from now on. One showing desktop windows brings the display's screen
// size and work area; the taskbar follows. A display opened late shows whatever was painted
// before it, not only later changes.
void Adopt(std::unique_ptr<Backend> backend) {
  DesktopState& d = D();
  d.backend = std::move(backend);
  SIZE screen{};
  RECT usable{};
  bool desktopWindows = d.backend->ShowsDesktopWindows() && d.backend->DisplayArea(&screen, &usable);
  if (desktopWindows != d.desktopWindows) {
    d.desktopWindows = desktopWindows;
    if (desktopWindows) {
      d.displayUsable = usable;
      SetScreenSize(int(screen.cx), int(screen.cy));
    }
    LayoutTaskbar();
  }
  ScreenChanged(RECT{0, 0, ScreenSurface().Width(), ScreenSurface().Height()});
}
}  // namespace

Backend& CurrentBackend() {
  DesktopState& d = D();
  if (!d.backend) {
    std::unique_ptr<Backend> display = WantHeadless() ? nullptr : CreateSdlBackend();
    if (display) Adopt(std::move(display));
    else d.backend = std::make_unique<HeadlessBackend>();
  }
  return *d.backend;
}

bool SelectBackend(const std::string& name) {
  DesktopState& d = D();
  if (name == "headless") {
    if (!d.backend || std::strcmp(d.backend->Name(), "headless") != 0) Adopt(std::make_unique<HeadlessBackend>());
    return true;
  }
  if (name == "sdl") {
    // Not where headless is forced or no display is there, unless SDL is told which video
    // driver to use: it would pick an off-screen driver nobody sees.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (WantHeadless() && !(driver && *driver)) return false;
    auto b = CreateSdlBackend();
    if (!b) return false;
    Adopt(std::move(b));
    return true;
  }
  return false;
}

void SetBackend(std::unique_ptr<Backend> backend) {
  if (backend) Adopt(std::move(backend));
}

bool IsHeadless() { return std::strcmp(CurrentBackend().Name(), "headless") == 0; }

bool ProcessPending() {
  MSG msg;
  for (int guard = 0; guard < 1000000; ++guard) {
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) break;
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  PresentDirty();
  return !QuitPending(nullptr);
}

bool QuitRequested(int* exitCode) { return QuitPending(exitCode); }

void ClearQuit() { ClearQuitFlag(); }

int RunMessageLoop() {
  const char* shot = std::getenv("COLLECTION_SCREENSHOT");
  std::string screenshot = shot ? shot : "";
  MSG msg;
  int code = 0;
  for (;;) {
    bool quit = false;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        code = int(msg.wParam);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (quit) break;
    PresentDirty();
    if (IsHeadless() && !screenshot.empty()) {
      // Headless with a screenshot asked for: the program has drawn itself; write and end.
      SaveScreenPng(screenshot);
      return 0;
    }
    WaitForWork(INFINITE);
  }
  if (!screenshot.empty()) SaveScreenPng(screenshot);
  return code;
}

HWND TaskbarWindow() { return D().taskbar; }

bool GetTaskbarVisible() { return D().taskbarVisible; }

void SetTaskbarVisible(bool visible) {
  D().taskbarVisible = visible;
  LayoutTaskbar();
}

std::vector<HWND> TaskbarButtons() {
  std::vector<Window*> tops = TopLevelWindows();
  std::vector<HWND> result;
  // Buttons in creation order.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (ShowsInTaskbar(*it)) result.push_back((*it)->handle);
  std::sort(result.begin(), result.end(), [](HWND a, HWND b) { return FromHandle(a)->serial < FromHandle(b)->serial; });
  return result;
}

// The registry keeps its own copy of each icon, as the shell does: the caller may free its
// icon at once, and no entry ever holds a dead handle.
bool TrayAdd(const TrayIcon& icon) {
  for (const TrayIcon& t : D().tray)
    if (t.window == icon.window && t.id == icon.id) return false;
  if (!IsWindow(icon.window)) return false;
  TrayIcon entry = icon;
  entry.icon = icon.icon ? CopyIcon(icon.icon) : nullptr;
  D().tray.push_back(entry);
  TrayCountChanged();
  return true;
}

bool TrayModify(const TrayIcon& icon, UINT fields) {
  for (TrayIcon& t : D().tray)
    if (t.window == icon.window && t.id == icon.id) {
      if (fields & TRAY_MESSAGE) t.callbackMessage = icon.callbackMessage;
      if (fields & TRAY_ICON) {
        HICON copy = icon.icon ? CopyIcon(icon.icon) : nullptr;
        if (t.icon) DestroyIcon(t.icon);
        t.icon = copy;
      }
      if (fields & TRAY_TIP) {
        t.tip = icon.tip;
        if (D().tipFor == t.window && D().tipId == t.id && t.tip.empty()) HideTrayTip();
        else if (D().tipFor == t.window && D().tipId == t.id && IsWindowVisible(D().tipWindow)) ShowTrayTip();
      }
      ++D().trayGeneration;
      TaskbarChanged();
      return true;
    }
  return false;
}

bool TrayDelete(HWND window, UINT id) {
  auto& tray = D().tray;
  auto it = std::find_if(tray.begin(), tray.end(), [&](const TrayIcon& t) { return t.window == window && t.id == id; });
  if (it == tray.end()) return false;
  if (D().tipFor == window && D().tipId == id) HideTrayTip();
  if (it->icon) DestroyIcon(it->icon);
  tray.erase(it);
  TrayCountChanged();
  return true;
}

void TrayIconMouse(HWND window, UINT id, UINT message) {
  const TrayIcon* t = FindTray(window, id);
  if (!t) return;
  if (message == WM_MOUSEMOVE) HoverTray(D().taskbar, *t);
  else HideTrayTip();
  if (t->callbackMessage) PostMessage(t->window, t->callbackMessage, WPARAM(t->id), LPARAM(message));
}

void TrayPointerLeft() {
  if (!MouseOverTipIcon()) HideTrayTip();
}

void SetTrayHosted(bool hosted) {
  DesktopState& d = D();
  if (!hosted) d.hostedPlaces.clear();
  if (hosted == d.trayHosted) return;
  d.trayHosted = hosted;
  HideTrayTip();
  LayoutTaskbar();
  TaskbarChanged();
}

void SetTrayIconPlace(HWND window, UINT id, const RECT& place) {
  auto& places = D().hostedPlaces;
  auto it = std::find_if(places.begin(), places.end(),
                         [&](const auto& p) { return p.first.window == window && p.first.id == id; });
  if (IsRectEmpty(&place)) {
    if (it != places.end()) places.erase(it);
    return;
  }
  if (it != places.end()) {
    it->second = place;
    return;
  }
  TrayIcon key;
  key.window = window;
  key.id = id;
  places.emplace_back(key, place);
}

unsigned TrayGeneration() { return D().trayGeneration; }

void SetDisplayWorkArea(const RECT& usable) {
  DesktopState& d = D();
  if (!d.desktopWindows || EqualRect(&usable, &d.displayUsable)) return;
  d.displayUsable = usable;
  LayoutTaskbar();
  // The bars find their place again in what is left to them.
  for (const AppBar& b : d.appBars)
    if (b.callback && b.window != d.taskbar) PostMessage(b.window, b.callback, ABN_POSCHANGED, 0);
}

bool AppBarReservation(HWND window, UINT* edge, RECT* band) {
  for (const AppBar& b : D().appBars)
    if (b.window == window && b.window != D().taskbar) {
      if (!b.reserved) return false;
      *edge = b.edge;
      *band = b.rect;
      return true;
    }
  return false;
}

bool IsAppBar(HWND window) {
  for (const AppBar& b : D().appBars)
    if (b.window == window && b.window != D().taskbar) return true;
  return false;
}

HWND TrayTipWindow() {
  DesktopState& d = D();
  return d.tipWindow && IsWindowVisible(d.tipWindow) ? d.tipWindow : nullptr;
}

std::vector<TrayIcon> TrayIcons() { return D().tray; }

RECT TrayIconRect(HWND window, UINT id) {
  if (D().trayHosted) {
    for (const auto& [key, place] : D().hostedPlaces)
      if (key.window == window && key.id == id) return place;
    return RECT{};
  }
  auto& tray = D().tray;
  Window* t = TaskbarObject();
  if (!t) return RECT{};
  for (std::size_t i = 0; i < tray.size(); ++i)
    if (tray[i].window == window && tray[i].id == id) {
      RECT cs = ClientScreenRect(t);
      RECT tr = TrayRect(cs.right - cs.left);
      int x = cs.left + tr.left + 6 + int(i) * 20;
      int y = cs.top + tr.top + (tr.bottom - tr.top - 16) / 2;
      return RECT{x, y, x + 16, y + 16};
    }
  return RECT{};
}

UINT_PTR AppBarMessage(DWORD message, APPBARDATA* data) {
  DesktopState& d = D();
  EnsureDesktop();
  if (!data) return 0;
  auto find = [&](HWND h) {
    return std::find_if(d.appBars.begin(), d.appBars.end(), [&](const AppBar& b) { return b.window == h; });
  };
  switch (message) {
    case ABM_NEW:
      if (!IsWindow(data->hWnd) || find(data->hWnd) != d.appBars.end()) return FALSE;
      d.appBars.push_back(AppBar{data->hWnd, data->uCallbackMessage, ABE_TOP, RECT{}, false});
      return TRUE;
    case ABM_REMOVE: {
      auto it = find(data->hWnd);
      if (it == d.appBars.end() || it->window == d.taskbar) return FALSE;
      d.appBars.erase(it);
      for (const AppBar& b : d.appBars)
        if (b.callback && b.window != data->hWnd) PostMessage(b.window, b.callback, ABN_POSCHANGED, 0);
      return TRUE;
    }
    case ABM_QUERYPOS:
      if (find(data->hWnd) == d.appBars.end()) return FALSE;
      QueryPos(data);
      return TRUE;
    case ABM_SETPOS: {
      auto it = find(data->hWnd);
      if (it == d.appBars.end() || it->window == d.taskbar) return FALSE;
      QueryPos(data);
      it->edge = data->uEdge;
      it->rect = data->rc;
      it->reserved = true;
      for (const AppBar& b : d.appBars)
        if (b.callback && b.window != data->hWnd) PostMessage(b.window, b.callback, ABN_POSCHANGED, 0);
      return TRUE;
    }
    case ABM_GETSTATE: return ABS_ALWAYSONTOP;
    case ABM_GETTASKBARPOS:
      data->uEdge = ABE_BOTTOM;
      data->rc = TaskbarRectOnScreen();
      data->hWnd = d.taskbar;
      return TRUE;
    case ABM_ACTIVATE:
    case ABM_WINDOWPOSCHANGED: return TRUE;
    case ABM_GETAUTOHIDEBAR: return 0;
    case ABM_SETAUTOHIDEBAR: return FALSE;
    default: return 0;
  }
}

}  // namespace win
