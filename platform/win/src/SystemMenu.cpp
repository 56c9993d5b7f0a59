// The system menu (caption icon, Alt+Space), the task list pop-up (SC_TASKLIST) and the
// context-help mode (SC_CONTEXTHELP): the help cursor and the capture until the next click,
// which sends WM_HELP to the control under it. The pop-ups are drawn here: a list of items in
// a top-level window that never takes activation; keys reach it through a message hook while
// it is open.
#include <win/Windows.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include <gdi/DeviceContext.h>
#include <gdi/Draw.h>
#include <gdi/Objects.h>
#include <gdi/Text.h>

#include "Internal.h"

namespace win::detail {
void StartContextHelp(HWND window);
void ShowSystemMenu(HWND window, POINT at);
void ShowTaskList(HWND window);
}  // namespace win::detail

namespace {

// ---- Pop-up lists ---------------------------------------------------------------------------
using PopupItem = win::detail::ListItem;

constexpr int kItemHeight = 18, kSeparatorHeight = 8, kPopupWidth = 180;
constexpr const char* kPopupClass = "CollectionSystemPopup";

// The state of the single pop-up that can be open. A null wnd means closed, hot is the highlighted
// index or -1, and an item with empty text is a separator. The items stay after closing, until the
// next OpenPopup replaces them.
struct Popup {
  HWND wnd = nullptr;
  HHOOK hook = nullptr;
  std::vector<PopupItem> items;
  int hot = -1;
} gPopup;

// Adds up the heights above the item, after a 2-pixel border. The index may equal the item count,
// which gives the bottom of the list. In the system menu, Close (index 6) starts at 2 + 5 * 18 + 8
// = 100.
int ItemTop(int index) {
  int y = 2;
  for (int i = 0; i < index; ++i) y += gPopup.items[size_t(i)].text.empty() ? kSeparatorHeight : kItemHeight;
  return y;
}

// The inverse of ItemTop: each item owns the rows from its top up to, but not including, the next
// top. Separators are returned too, so callers pass the result through Selectable. The borders
// give -1.
int ItemAt(int y) {
  for (int i = 0; i < int(gPopup.items.size()); ++i) {
    int top = ItemTop(i), h = gPopup.items[size_t(i)].text.empty() ? kSeparatorHeight : kItemHeight;
    if (y >= top && y < top + h) return i;
  }
  return -1;
}

// Accepts any index, including the -1 that stands for no item, so callers need no check of their
// own.
bool Selectable(int i) {
  return i >= 0 && i < int(gPopup.items.size()) && !gPopup.items[size_t(i)].text.empty() && gPopup.items[size_t(i)].enabled;
}

void ClosePopup() {
  HWND wnd = gPopup.wnd;
  // Cleared before the calls below, which can send messages back into PopupProc. A nested
  // ClosePopup then finds nothing left to do, and the hook no longer acts.
  gPopup.wnd = nullptr;
  if (gPopup.hook) UnhookWindowsHookEx(gPopup.hook);
  gPopup.hook = nullptr;
  if (wnd) {
    if (GetCapture() == wnd) ReleaseCapture();
    DestroyWindow(wnd);
  }
}

void Choose(int i) {
  if (!Selectable(i)) return;
  // The action is copied because it may open another list, which replaces the items while it runs.
  // The pop-up closes first, so the action starts without its capture or hook in the way.
  auto action = gPopup.items[size_t(i)].action;
  ClosePopup();
  if (action) action();
}

// Tries each item once in the given direction, wrapping at the ends, and stops at the first
// selectable one. If none is selectable, the highlight stays as it was; an empty list never enters
// the loop.
void MoveHot(int step) {
  int n = int(gPopup.items.size());
  for (int k = 1; k <= n; ++k) {
    // Adding n * 2 keeps the value positive before the final modulo. With 7 items, going up from 0
    // gives (0 - 1 + 14) % 7 = 6. With no highlight, down starts at 0 and up at the last item.
    int i = ((gPopup.hot < 0 ? (step > 0 ? -1 : 0) : gPopup.hot) + step * k % n + n * 2) % n;
    if (Selectable(i)) {
      gPopup.hot = i;
      InvalidateRect(gPopup.wnd, nullptr, TRUE);
      return;
    }
  }
}

// Runs as messages are taken from the queue and can rewrite them before they are dispatched. This
// is how a window that never gets the focus still receives keys.
LRESULT PopupKeyHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* m = reinterpret_cast<MSG*>(lParam);
  // The pop-up keeps the mouse while it is open (a button released after opening it may
  // have ended the capture).
  if (code >= 0 && m && gPopup.wnd && m->message >= WM_MOUSEFIRST && m->message <= WM_MOUSELAST &&
      GetCapture() != gPopup.wnd) {
    SetCapture(gPopup.wnd);
    // This message was queued for another window before the capture came back, so its target and
    // its client coordinates are both converted to the pop-up's.
    if (m->hwnd != gPopup.wnd) {
      POINT p{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
      MapWindowPoints(m->hwnd, gPopup.wnd, &p, 1);
      m->hwnd = gPopup.wnd;
      // The WORD casts keep negative positions intact: -5 is stored as 0xFFFB, and GET_X_LPARAM
      // reads it back as -5.
      m->lParam = MAKELPARAM(WORD(p.x), WORD(p.y));
    }
  }
  // Only removal counts. A caller that peeks at a key and then removes it would otherwise move the
  // highlight twice.
  if (code >= 0 && wParam == PM_REMOVE && m && gPopup.wnd && m->message == WM_KEYDOWN) {
    switch (m->wParam) {
      case VK_ESCAPE: ClosePopup(); break;
      case VK_UP: MoveHot(-1); break;
      case VK_DOWN: MoveHot(1); break;
      case VK_RETURN: Choose(gPopup.hot); break;
      default: {
        // The underlined letter of an item.
        char key = char(m->wParam);
        for (int i = 0; i < int(gPopup.items.size()); ++i) {
          const std::string& t = gPopup.items[size_t(i)].text;
          auto amp = t.find('&');
          // For letters the virtual-key code equals the upper-case character, so the n in
          // "Mi&nimize" matches the N key.
          if (amp != std::string::npos && amp + 1 < t.size() && std::toupper(static_cast<unsigned char>(t[amp + 1])) == key) {
            Choose(i);
            // The loop must end here: the action run by Choose may have replaced the items, which
            // would leave t dangling. A disabled match also ends the search, and the pop-up stays
            // open.
            break;
          }
        }
      }
    }
    // Every key press is swallowed while the pop-up is open, even one that matched nothing, so the
    // focused window does not act on it as well.
    m->message = WM_NULL;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT PopupProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
      DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
      SetBkMode(dc, TRANSPARENT);
      HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      for (int i = 0; i < int(gPopup.items.size()); ++i) {
        const PopupItem& item = gPopup.items[size_t(i)];
        int top = ItemTop(i);
        if (item.text.empty()) {
          RECT line{4, top + 3, r.right - 4, top + 5};
          DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
          continue;
        }
        RECT row{2, top, r.right - 2, top + kItemHeight};
        bool hot = i == gPopup.hot;
        if (hot) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
        // The grey of a disabled item takes precedence over the highlight colour.
        SetTextColor(dc, GetSysColor(!item.enabled ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        if (item.checked) {
          RECT mark{row.left + 2, row.top + 2, row.left + 16, row.bottom - 2};
          DrawFrameControl(dc, &mark, DFC_MENU, DFCS_MENUCHECK);
        }
        if (item.submenu) {
          RECT arrow{row.right - 16, row.top + 2, row.right - 2, row.bottom - 2};
          DrawFrameControl(dc, &arrow, DFC_MENU, DFCS_MENUARROW);
        }
        RECT text{row.left + 18, row.top, row.right - 4, row.bottom};
        auto tab = item.text.find('\t');
        // The part after a tab is a shortcut, drawn at the right edge: "Alt+F4" for Close. Without
        // a tab, substr up to npos yields the whole text.
        DrawText(dc, item.text.substr(0, tab), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (tab != std::string::npos) DrawText(dc, item.text.substr(tab + 1), &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      }
      SelectObject(dc, oldFont);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_MOUSEMOVE: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT r;
      GetClientRect(h, &r);
      // With the capture held, moves outside the window arrive here too. ItemAt looks only at y,
      // so a point beside the list has to be ruled out first.
      int i = PtInRect(&r, p) ? ItemAt(p.y) : -1;
      if (!Selectable(i)) i = -1;
      if (i != gPopup.hot) {
        gPopup.hot = i;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_LBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT r;
      GetClientRect(h, &r);
      if (!PtInRect(&r, p)) {
        if (msg == WM_LBUTTONDOWN) ClosePopup();  // a click outside closes without choosing
        return 0;
      }
      // The choice is made on release, so one press, drag and release can pick an item. A release
      // outside is ignored, which keeps the list open when the button that opened it comes up.
      if (msg == WM_LBUTTONUP) Choose(ItemAt(p.y));
      return 0;
    }
    case WM_RBUTTONDOWN:
    case WM_CANCELMODE: ClosePopup(); return 0;
    // Keeps a click on the list from taking activation away from the current window.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    default: return DefWindowProc(h, msg, wParam, lParam);
  }
}

// Replaces any open list, then creates, shows and captures before setting the hook. The window
// class is registered on first use only.
void OpenPopup(HWND owner, POINT at, std::vector<PopupItem> items) {
  ClosePopup();
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = MakeWndProc([](HWND h, UINT m, WPARAM w, LPARAM l) { return PopupProc(h, m, w, l); });
    wc.lpszClassName = kPopupClass;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
    registered = true;
  }
  gPopup.items = std::move(items);
  gPopup.hot = -1;
  // ItemTop of the item count is the bottom of the last item, and 2 more pixels make the lower
  // border. The system menu comes to 118 + 2 = 120.
  int height = ItemTop(int(gPopup.items.size())) + 2;
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // Moves the list left or up when it would cross the work area's right or bottom edge. With a
  // right edge of 800, x 700 becomes 800 - 180 = 620. The max keeps the left edge visible if the
  // area is narrower than the list.
  if (at.x + kPopupWidth > work.right) at.x = std::max(int(work.left), int(work.right) - kPopupWidth);
  if (at.y + height > work.bottom) at.y = std::max(int(work.top), int(work.bottom) - height);
  gPopup.wnd = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPopupClass, "", WS_POPUP, at.x, at.y,
                              kPopupWidth, height, owner, nullptr, nullptr, nullptr);
  // Without a window there must be no capture and no hook; the state already reads as closed.
  if (!gPopup.wnd) return;
  ShowWindow(gPopup.wnd, SW_SHOWNOACTIVATE);
  SetCapture(gPopup.wnd);
  gPopup.hook = SetWindowsHookEx(WH_GETMESSAGE, PopupKeyHook, nullptr, 0);
}

// ---- Context help ---------------------------------------------------------------------------
HWND gHelpWindow = nullptr;
HHOOK gHelpHook = nullptr;

// Clears gHelpWindow before releasing the capture, so anything that runs as a result already sees
// the mode as over.
void EndContextHelp() {
  HWND w = gHelpWindow;
  gHelpWindow = nullptr;
  if (gHelpHook) UnhookWindowsHookEx(gHelpHook);
  gHelpHook = nullptr;
  if (w && GetCapture() == w) ReleaseCapture();
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

LRESULT HelpHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* m = reinterpret_cast<MSG*>(lParam);
  if (code < 0 || wParam != PM_REMOVE || !m || !gHelpWindow) return CallNextHookEx(nullptr, code, wParam, lParam);
  switch (m->message) {
    case WM_MOUSEMOVE:
    // Set again on each move, because windows under the mouse may put their own cursor back.
    case WM_NCMOUSEMOVE: SetCursor(LoadCursor(nullptr, IDC_HELP)); break;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: {
      POINT p{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
      // Non-client messages already carry screen coordinates; only client ones need converting.
      if (m->message == WM_LBUTTONDOWN) ClientToScreen(m->hwnd, &p);
      // Kept in a local because EndContextHelp clears the global. The mode ends before WM_HELP is
      // sent, so the handler runs without the capture or this hook.
      HWND root = gHelpWindow;
      EndContextHelp();
      m->message = WM_NULL;
      // The deepest child of the window under the click, disabled ones included.
      HWND target = WindowFromPoint(p);
      // A click outside the window and its children ends the mode without asking for help.
      if (!target || (target != root && !IsChild(root, target))) break;
      // WindowFromPoint passes over disabled children, and ChildWindowFromPointEx looks only one
      // level down, so the search repeats until the child returned is the window itself or null.
      for (HWND child = target; child;) {
        POINT c = p;
        ScreenToClient(child, &c);
        HWND deeper = ChildWindowFromPointEx(child, c, CWP_SKIPINVISIBLE);
        if (!deeper || deeper == child) break;
        target = child = deeper;
      }
      HELPINFO info;
      info.iContextType = HELPINFO_WINDOW;
      info.iCtrlId = GetDlgCtrlID(target);
      info.hItemHandle = target;
      info.MousePos = p;
      // Must be sent, not posted: info lives on this stack frame and has to last until the handler
      // returns.
      SendMessage(target, WM_HELP, 0, LPARAM(&info));
      break;
    }
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      EndContextHelp();
      m->message = WM_NULL;
      break;
    case WM_KEYDOWN:
      // Only Escape is swallowed; other keys pass through and leave the mode on.
      if (m->wParam == VK_ESCAPE) {
        EndContextHelp();
        m->message = WM_NULL;
      }
      break;
    default: break;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

namespace win::detail {

void StartContextHelp(HWND window) {
  // Ends an earlier mode first, or its hook handle would be overwritten and never removed.
  if (gHelpWindow) EndContextHelp();
  gHelpWindow = window;
  SetCapture(window);
  SetCursor(LoadCursor(nullptr, IDC_HELP));
  gHelpHook = SetWindowsHookEx(WH_GETMESSAGE, HelpHook, nullptr, 0);
}

bool InContextHelp() { return gHelpWindow != nullptr; }

void ShowSystemMenu(HWND window, POINT at) {
  // Sent before the style is read, so a change the window makes in answer to it shows in the
  // items.
  SendMessage(window, WM_INITMENU, 0, 0);
  LONG_PTR style = GetWindowLong(window, GWL_STYLE);
  bool minimized = style & WS_MINIMIZE, maximized = style & WS_MAXIMIZE;
  // Builds the action for one command. It captures by value because it runs after this function
  // has returned.
  auto command = [window](UINT cmd) { return [window, cmd] { SendMessage(window, WM_SYSCOMMAND, cmd, 0); }; };
  // The second field says whether the item is enabled. For a maximised window Restore is on, while
  // Move, Size and Maximize are grey; the item with empty text is the separator.
  std::vector<PopupItem> items = {
      {"&Restore", minimized || maximized, command(SC_RESTORE)},
      {"&Move", !maximized, command(SC_MOVE)},
      {"&Size", (style & WS_THICKFRAME) && !maximized && !minimized, command(SC_SIZE)},
      {"Mi&nimize", (style & WS_MINIMIZEBOX) && !minimized, command(SC_MINIMIZE)},
      {"Ma&ximize", (style & WS_MAXIMIZEBOX) && !maximized, command(SC_MAXIMIZE)},
      {"", false, nullptr},
      {"&Close\tAlt+F4", true, command(SC_CLOSE)},
  };
  OpenPopup(window, at, std::move(items));
}

// The desktop answers the task list: a pop-up of the windows the taskbar shows; choosing one
// brings it to the front (restored when minimised).
void ShowTaskList(HWND window) {
  std::vector<HWND> windows = win::TaskbarButtons();
  if (windows.empty())  // no buttons (the taskbar is hidden or empty): the captioned windows
    EnumWindows([&windows](HWND h) -> BOOL {
      if (IsWindowVisible(h) && !(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) && !GetWindowText(h).empty())
        windows.push_back(h);
      return TRUE;
    });
  std::vector<PopupItem> items;
  for (HWND h : windows) {
    std::string text = GetWindowText(h);
    items.push_back({text.empty() ? std::string("(untitled)") : text, true, [h] {
                       // A minimised window is restored first, since bringing it to the front
                       // alone would leave it an icon.
                       if (IsIconic(h)) ShowWindow(h, SW_RESTORE);
                       SetForegroundWindow(h);
                     }});
  }
  if (items.empty()) return;
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // Centred across and a third of the way down: a work area of 800 x 600 at the origin gives (310,
  // 200).
  POINT at{(work.left + work.right - kPopupWidth) / 2, (work.top + work.bottom) / 3};
  OpenPopup(window, at, std::move(items));
}

// Returns the new list's window, or null if it could not be created.
HWND OpenList(HWND owner, POINT at, std::vector<ListItem> items) {
  OpenPopup(owner, at, std::move(items));
  return gPopup.wnd;
}
HWND ListWindow() { return gPopup.wnd; }
// Gives the item's row in screen coordinates, as wide as the client area. It returns false and
// leaves rect alone when the list is closed or the index is out of range.
bool ListItemRect(int index, RECT* rect) {
  if (!gPopup.wnd || !rect || index < 0 || index >= int(gPopup.items.size())) return false;
  RECT client;
  GetClientRect(gPopup.wnd, &client);
  int top = ItemTop(index);
  *rect = RECT{0, top, client.right, top + (gPopup.items[size_t(index)].text.empty() ? kSeparatorHeight : kItemHeight)};
  // The RECT is passed as two points, its top-left and bottom-right corners, hence the count of 2.
  MapWindowPoints(gPopup.wnd, nullptr, reinterpret_cast<POINT*>(rect), 2);
  return true;
}

// For tests: the open pop-up's window and item texts.
HWND SystemPopupWindow() { return gPopup.wnd; }
// Still reports the last list after it has closed, so SystemPopupWindow is the way to tell whether
// one is open.
std::vector<std::string> SystemPopupItems() {
  std::vector<std::string> out;
  for (const auto& i : gPopup.items) out.push_back(i.text);
  return out;
}

}  // namespace win::detail
