// The message box dialog (see win/CtlMessageBox.h): laid out from the text's size, drawn with
// the classic icons, run modally until a button is chosen.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include <gdi/Gdi.h>
#include <gdi/Text.h>
#include <win/CtlMessageBox.h>
#include <win/CtlMessages.h>
#include <win/Desktop.h>
#include <win/Input.h>
#include <win/Paint.h>
#include <win/System.h>
#include <win/Window.h>

#include "CtlCommon.h"

namespace win {
namespace {

constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kMargin = 12;
constexpr int kIconTextGap = 14;
constexpr int kTextId = 0xFFFF;
constexpr const char* kClassName = "#32770";
constexpr const char* kFallbackClassName = "MessageBoxDialog";

std::function<void(HWND)>& Hook() {
  static std::function<void(HWND)> hook;
  return hook;
}

// The state of one box while it runs.
struct Box {
  HWND hwnd = nullptr;
  UINT type = 0;
  std::vector<int> ids;
  std::vector<HWND> buttons;
  std::vector<WNDPROC> buttonProcs;  // the buttons' own procedures
  std::vector<WNDPROC> subclasses;
  int result = 0;
  bool done = false;
  int cancelId = 0;  // the answer of Escape and the close box; 0: neither works

  HWND owner = nullptr;

  // A button was chosen: "Help" asks the owner for help (WM_HELP) and leaves the box open;
  // every other button closes it with its id.
  void End(int id) {
    if (done)
      return;
    if (id == IDHELP) {
      if (owner && IsWindow(owner))
        SendMessage(owner, WM_HELP, 0, 0);
      return;
    }
    result = id;
    done = true;
  }

  int IndexOf(HWND button) const {
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i] == button)
        return int(i);
    return -1;
  }

  // Moves the focus to a button and makes it the default one, as dialogs do.
  void FocusButton(int index) {
    if (buttons.empty())
      return;
    index = (index % int(buttons.size()) + int(buttons.size())) % int(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i)
      SendMessage(buttons[i], BM_SETSTYLE, int(i) == index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    SetFocus(buttons[std::size_t(index)]);
  }

  static char Mnemonic(int id) {
    const char* text = MessageBoxButtonText(id);
    const char* amp = text ? std::strchr(text, '&') : nullptr;
    if (amp && amp[1])
      return char(std::toupper(static_cast<unsigned char>(amp[1])));
    return 0;
  }

  // Keys that reach a button of the box.
  bool ButtonKey(HWND button, UINT msg, WPARAM wParam) {
    int index = IndexOf(button);
    if (msg == WM_KEYDOWN) {
      switch (wParam) {
        case VK_RETURN:
          if (index >= 0)
            End(ids[std::size_t(index)]);
          return true;
        case VK_ESCAPE:
          if (cancelId)
            End(cancelId);
          return true;
        case VK_TAB:
          FocusButton(index + (GetKeyState(VK_SHIFT) < 0 ? -1 : 1));
          return true;
        case VK_LEFT:
        case VK_UP:
          FocusButton(index - 1);
          return true;
        case VK_RIGHT:
        case VK_DOWN:
          FocusButton(index + 1);
          return true;
        default:
          return false;
      }
    }
    if (msg == WM_CHAR || msg == WM_SYSCHAR) {
      if (wParam == '\r' || wParam == 0x1B || wParam == '\t')
        return true;
      char key = char(std::toupper(static_cast<int>(wParam & 0xFF)));
      for (std::size_t i = 0; i < ids.size(); ++i)
        if (Mnemonic(ids[i]) == key && key) {
          End(ids[i]);
          return true;
        }
      return msg == WM_CHAR;
    }
    return false;
  }
};

// ---- The icons ------------------------------------------------------------------------------
HFONT IconFont(bool serif) {
  LOGFONT lf;
  lf.lfHeight = -22;
  lf.lfWeight = FW_BOLD;
  std::strcpy(lf.lfFaceName, serif ? "Times New Roman" : "Arial");
  return CreateFontIndirect(&lf);
}

void DrawMark(HDC dc, const RECT& r, const char* mark, COLORREF color, bool serif, int dy) {
  HFONT font = IconFont(serif);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  RECT t = r;
  OffsetRect(&t, 0, dy);
  DrawText(dc, mark, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
}

void DrawBubble(HDC dc, int x, int y) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, white);
  // The tail, then the round bubble over it.
  POINT tail[3] = {{x + 8, y + 22}, {x + 4, y + 31}, {x + 16, y + 25}};
  Polygon(dc, tail, 3);
  Ellipse(dc, x + 1, y + 1, x + 31, y + 27);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(white);
}

void DrawBoxIcon(HDC dc, int x, int y, UINT iconKind) {
  RECT r{x, y, x + kIconSize, y + kIconSize};
  switch (iconKind) {
    case MB_ICONHAND: {
      HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 0, 0));
      HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, red);
      Ellipse(dc, x + 1, y + 1, x + 31, y + 31);
      SelectObject(dc, oldBrush);
      SelectObject(dc, oldPen);
      DeleteObject(red);
      DeleteObject(pen);
      HPEN cross = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
      oldPen = SelectObject(dc, cross);
      MoveToEx(dc, x + 10, y + 10, nullptr);
      LineTo(dc, x + 22, y + 22);
      MoveToEx(dc, x + 22, y + 10, nullptr);
      LineTo(dc, x + 10, y + 22);
      SelectObject(dc, oldPen);
      DeleteObject(cross);
      break;
    }
    case MB_ICONQUESTION:
      DrawBubble(dc, x, y);
      DrawMark(dc, RECT{x + 1, y + 1, x + 31, y + 27}, "?", RGB(0, 0, 255), false, 0);
      break;
    case MB_ICONEXCLAMATION: {
      HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
      HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
      HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, yellow);
      POINT tri[3] = {{x + 16, y + 1}, {x + 31, y + 30}, {x + 1, y + 30}};
      Polygon(dc, tri, 3);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(pen);
      DeleteObject(yellow);
      DrawMark(dc, RECT{x, y + 8, x + 32, y + 30}, "!", RGB(0, 0, 0), false, 0);
      break;
    }
    case MB_ICONASTERISK:
      DrawBubble(dc, x, y);
      DrawMark(dc, RECT{x + 1, y + 1, x + 31, y + 27}, "i", RGB(0, 0, 255), true, 0);
      break;
    default:
      (void)r;
      break;
  }
}

// ---- The box window -------------------------------------------------------------------------
Box* BoxOf(HWND hwnd) { return reinterpret_cast<Box*>(GetWindowLong(hwnd, 0)); }

LRESULT BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Box* box = BoxOf(hwnd);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc && box && (box->type & MB_ICONMASK))
        DrawBoxIcon(dc, kMargin, kMargin, box->type & MB_ICONMASK);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_COMMAND:
      if (box && HIWORD(wParam) == BN_CLICKED) {
        int id = LOWORD(wParam);
        if (std::find(box->ids.begin(), box->ids.end(), id) != box->ids.end())
          box->End(id);
      }
      return 0;
    case WM_CLOSE:
      if (box && box->cancelId)
        box->End(box->cancelId);
      return 0;
    case WM_SETFOCUS:
      if (box && !box->buttons.empty()) {
        HWND def = nullptr;
        for (HWND b : box->buttons)
          if ((GetWindowLong(b, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            def = b;
        SetFocus(def ? def : box->buttons.front());
      }
      return 0;
    case WM_KEYDOWN:
      if (box && wParam == VK_ESCAPE && box->cancelId)
        box->End(box->cancelId);
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

const char* BoxClass() {
  static const char* name = [] {
    WNDCLASS existing;
    if (!GetClassInfo(nullptr, kClassName, &existing)) {
      WNDCLASS wc;
      wc.lpfnWndProc = BoxProc;
      wc.cbWndExtra = int(sizeof(void*));
      wc.hbrBackground = reinterpret_cast<HBRUSH>(std::intptr_t(COLOR_BTNFACE + 1));
      wc.lpszClassName = kClassName;
      if (RegisterClass(&wc))
        return kClassName;
    }
    WNDCLASS wc;
    wc.lpfnWndProc = BoxProc;
    wc.cbWndExtra = int(sizeof(void*));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(std::intptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = kFallbackClassName;
    RegisterClass(&wc);
    return kFallbackClassName;
  }();
  WNDCLASS check;
  if (!GetClassInfo(nullptr, name, &check)) {
    // The registry was cleared (a fresh desktop): register again.
    WNDCLASS wc;
    wc.lpfnWndProc = BoxProc;
    wc.cbWndExtra = int(sizeof(void*));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(std::intptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    RegisterClass(&wc);
  }
  return name;
}

int CancelAnswer(const std::vector<int>& ids) {
  if (std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end())
    return IDCANCEL;
  if (ids.size() == 1 && ids.front() == IDOK)
    return IDOK;
  return 0;
}

}  // namespace

void SetMessageBoxDialogHook(std::function<void(HWND box)> hook) { Hook() = std::move(hook); }

int RunMessageBoxDialog(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  win::ctl::EnsureControlClasses();
  Box box;
  box.type = type;
  box.ids = MessageBoxButtons(type);
  if (box.ids.empty())
    box.ids = {IDOK};
  int defaultId = MessageBoxDefaultId(type);
  box.cancelId = CancelAnswer(box.ids);
  // Nobody can answer a box on the headless desktop unless a test scripts it.
  if (IsHeadless() && !Hook())
    return defaultId;

  HFONT font = win::MessageFont();
  if (!font)
    font = win::ctl::DefaultFont();

  // Measure the text.
  HDC measure = win::ctl::MeasureDC();
  HGDIOBJ oldFont = SelectObject(measure, font);
  SIZE screen = GetScreenSize();
  RECT textRect{0, 0, std::max<LONG>(200, screen.cx * 3 / 5), 0};
  DrawText(measure, text, &textRect, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  TEXTMETRIC tm;
  GetTextMetrics(measure, &tm);
  // The caption shows whole in the title bar: its text beside the close box.
  SelectObject(measure, win::CaptionFont());
  SIZE captionSize{};
  GetTextExtentPoint32(measure, caption.c_str(), int(caption.size()), &captionSize);
  const int captionW = caption.empty() ? 0 : int(captionSize.cx) + 8 + GetSystemMetrics(SM_CXSIZE) + 4;
  SelectObject(measure, oldFont);
  int textW = textRect.right - textRect.left, textH = std::max<int>(textRect.bottom - textRect.top, tm.tmHeight);

  bool hasIcon = (type & MB_ICONMASK) != 0;
  int n = int(box.ids.size());
  int buttonsW = n * kButtonWidth + (n - 1) * kButtonGap;
  int contentLeft = kMargin + (hasIcon ? kIconSize + kIconTextGap : 0);
  int contentW = contentLeft + textW + kMargin;
  int clientW = std::max({contentW, buttonsW + 2 * kMargin, captionW});
  int topBlock = std::max(hasIcon ? kIconSize : 0, textH);
  int textTop = kMargin + (hasIcon && textH < kIconSize ? (kIconSize - textH) / 2 : 0);
  int buttonsTop = kMargin + topBlock + kMargin + 4;
  int clientH = buttonsTop + kButtonHeight + kMargin;

  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
  DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE |
                  ((type & (MB_SYSTEMMODAL | MB_TOPMOST)) ? DWORD(WS_EX_TOPMOST) : 0u);
  RECT frame{0, 0, clientW, clientH};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  RECT area{};
  HWND ownerRoot = owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
  if (ownerRoot && IsWindowVisible(ownerRoot))
    GetWindowRect(ownerRoot, &area);
  else
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  int x = area.left + (area.right - area.left - w) / 2;
  int y = area.top + (area.bottom - area.top - h) / 2;
  x = std::clamp(x, 0, std::max(0, int(screen.cx) - w));
  y = std::clamp(y, 0, std::max(0, int(screen.cy) - h));

  HWND previousFocus = GetFocus();
  HWND hwnd = CreateWindowEx(exStyle, BoxClass(), caption.c_str(), style, x, y, w, h, ownerRoot,
                             nullptr, nullptr, nullptr);
  if (!hwnd)
    return 0;
  box.hwnd = hwnd;
  box.owner = owner && IsWindow(owner) ? owner : nullptr;
  SetWindowLong(hwnd, 0, LONG_PTR(&box));
  SendMessage(hwnd, WM_SETFONT, WPARAM(font), 0);

  HWND label = CreateWindowEx(0, "STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                              contentLeft, textTop, textW + 1, textH, hwnd,
                              reinterpret_cast<HMENU>(std::intptr_t(kTextId)), nullptr, nullptr);
  SendMessage(label, WM_SETFONT, WPARAM(font), 0);
  int bx = (clientW - buttonsW) / 2;
  for (int i = 0; i < n; ++i) {
    int id = box.ids[std::size_t(i)];
    DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (id == defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
               (i == 0 ? DWORD(WS_GROUP) : 0u);
    HWND b = CreateWindowEx(0, "BUTTON", MessageBoxButtonText(id), bs, bx + i * (kButtonWidth + kButtonGap),
                            buttonsTop, kButtonWidth, kButtonHeight, hwnd,
                            reinterpret_cast<HMENU>(std::intptr_t(id)), nullptr, nullptr);
    SendMessage(b, WM_SETFONT, WPARAM(font), 0);
    box.buttons.push_back(b);
    Box* self = &box;
    WNDPROC sub = MakeWndProc([self](HWND bw, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      int index = self->IndexOf(bw);
      WNDPROC own = index >= 0 ? self->buttonProcs[std::size_t(index)] : WNDPROC();
      if (m == WM_GETDLGCODE)
        return CallWindowProc(own, bw, m, wp, lp) | DLGC_WANTALLKEYS;
      if ((m == WM_KEYDOWN || m == WM_CHAR || m == WM_SYSCHAR) && self->ButtonKey(bw, m, wp))
        return 0;
      return CallWindowProc(own, bw, m, wp, lp);
    });
    box.subclasses.push_back(sub);
    box.buttonProcs.push_back(SetWindowProc(b, sub));
  }

  ModalToken* modal = BeginModal(hwnd);
  ShowWindow(hwnd, SW_SHOW);
  SetActiveWindow(hwnd);
  SetForegroundWindow(hwnd);
  {
    int defIndex = int(std::find(box.ids.begin(), box.ids.end(), defaultId) - box.ids.begin());
    if (defIndex >= n)
      defIndex = 0;
    SetFocus(box.buttons[std::size_t(defIndex)]);
  }
  UpdateWindow(hwnd);
  MessageBeep(type & MB_ICONMASK);

  if (Hook())
    Hook()(hwnd);

  // The modal loop.
  bool quit = false;
  int quitCode = 0;
  while (!box.done && IsWindow(hwnd)) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = int(msg.wParam);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      continue;
    }
    if (IsHeadless()) {
      // No more input can come: the box takes its default answer.
      box.End(defaultId);
      break;
    }
    WaitMessage();
  }
  if (!box.done)
    box.result = box.cancelId ? box.cancelId : defaultId;

  EndModal(modal);
  if (IsWindow(hwnd)) {
    for (std::size_t i = 0; i < box.buttons.size(); ++i)
      if (IsWindow(box.buttons[i]))
        SetWindowProc(box.buttons[i], box.buttonProcs[i]);
    SetWindowLong(hwnd, 0, 0);
    DestroyWindow(hwnd);
  }
  for (WNDPROC& sub : box.subclasses)
    FreeWndProc(sub);
  if (previousFocus && IsWindow(previousFocus))
    SetFocus(previousFocus);
  if (quit)
    PostQuitMessage(quitCode);
  return box.result;
}

}  // namespace win
