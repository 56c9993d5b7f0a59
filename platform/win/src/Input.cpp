// Input: keyboard state and key messages, mouse routing (hit testing, activation by click,
// cursors, double clicks, capture), focus and activation, enabling, carets and accelerators.
#include <algorithm>
#include <cstdlib>

#include <gdi/Blit.h>
#include <gdi/Draw.h>
#include <rtl/Clock.h>

#include "Internal.h"

namespace win {
namespace {

// Turns raw key and mouse events into window messages and keeps the focus, activation, capture and
// caret state that decides who receives them. The Inject functions update the async key state and
// the pointer first, then pick a target window and post to it; UpdateSyncKeyState later applies
// the key and button messages to the sync state. Windows are stored as handles, not pointers, so a
// destroyed window is noticed when its handle is looked up again. Messages sent along the way can
// re-enter this code or destroy windows, so state is stored before a send and checked again after
// it.
struct InputState {
  // Bit 0x80 means the key or button is down now; bit 1 is the toggle state, flipped only for the
  // Caps, Num and Scroll Lock keys.
  Byte async[256] = {};
  // Set on each press and cleared when GetAsyncKeyState reads it, so a press and release between
  // two polls still shows once.
  Byte asyncPressed[256] = {};
  // Same bits as async, but changed by messages, so GetKeyState agrees with the message being
  // handled and not with the keyboard at this instant.
  Byte sync[256] = {};
  POINT cursor{};
  HWND capture = nullptr;
  HWND focus = nullptr;
  // Holds a top-level window, while focus may be any window below it; SetActiveInternal moves the
  // focus when the two no longer belong together.
  HWND active = nullptr;
  // double clicks
  DWORD lastClickTime = 0;
  POINT lastClickPos{};
  int lastClickButton = 0;
  HWND lastClickWindow = nullptr;
  bool lastClickClient = false;
  // False right after a double click, so its second press cannot also be the first press of
  // another pair.
  bool lastClickValid = false;
  UINT doubleClickTime = 500;
  bool swapped = false;
  HCURSOR cursorShape = nullptr;
  int cursorCount = 0;
  // mouse tracking
  HWND trackLeave = nullptr;
  HWND trackHover = nullptr;
  // The window the pointer last moved over; TrackMouseEvent and HoverCheck compare against it.
  HWND lastMouseWindow = nullptr;
};

// Created on first use and not freed, so the reference stays valid through static destruction.
InputState& I() {
  static InputState* s = new InputState();
  return *s;
}

// The single caret shared by all windows. The rule is that drawn is true exactly while the
// inverted pixels are on the screen, because the same inversion both shows and erases them.
struct CaretState {
  HWND owner = nullptr;
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
  POINT pos{};
  // Counts the outstanding hides. It starts at 1, so a new caret stays invisible until ShowCaret
  // brings it to 0.
  int hideCount = 1;
  bool drawn = false;
  UINT blinkTime = 530;
};

CaretState& C() {
  static CaretState* s = new CaretState();
  return *s;
}

constexpr int kCaretTimer = 1;
constexpr int kHoverTimer = 2;

// Uses the async state, so the flags describe the buttons and modifiers at the time the event is
// routed, including the button that has just changed.
WORD MouseKeys() {
  InputState& s = I();
  WORD mk = 0;
  if (s.async[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
  if (s.async[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
  if (s.async[VK_MBUTTON] & 0x80) mk |= MK_MBUTTON;
  if (s.async[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
  if (s.async[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
  return mk;
}

// Every path combines with the screen by XOR or inversion, so a second call at the same position
// and size restores the pixels. Position, size, bitmap and owner must therefore not change while
// the caret is drawn.
void ToggleCaretDrawing() {
  CaretState& c = C();
  Window* w = FromHandle(c.owner);
  if (!w) return;
  HDC dc = GetDC(c.owner);
  if (!dc) return;
  // A bitmap handle with the value 1 is not a real bitmap but asks for a grey caret; it must not
  // be selected into a DC.
  if (c.bitmap && c.bitmap != reinterpret_cast<HBITMAP>(1)) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, c.bitmap);
    BitBlt(dc, c.pos.x, c.pos.y, c.width, c.height, mem, 0, 0, SRCINVERT);
    // The old bitmap goes back first, so that the memory DC is deleted without the caret's bitmap
    // still selected in it.
    SelectObject(mem, old);
    DeleteDC(mem);
  } else if (c.bitmap == reinterpret_cast<HBITMAP>(1)) {
    HBRUSH grey = reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    HGDIOBJ old = SelectObject(dc, grey);
    PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, PATINVERT);
    SelectObject(dc, old);
  } else {
    PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, DSTINVERT);
  }
  ReleaseDC(c.owner, dc);
  c.drawn = !c.drawn;
}

// Sets its own timer again for each flash. With the owner gone it returns without doing so, which
// ends the blinking; while the caret is merely hidden the timer goes on without drawing.
void CaretBlink(void*) {
  CaretState& c = C();
  if (!c.owner || !IsWindow(c.owner)) return;
  if (c.hideCount == 0) ToggleCaretDrawing();
  SetInternalTimer(kCaretTimer, c.blinkTime, CaretBlink, nullptr);
}

void RestartBlink() { SetInternalTimer(kCaretTimer, C().blinkTime, CaretBlink, nullptr); }

// Runs when the hover time is over. The request is used up even if the pointer has moved to
// another window, so each TrackMouseEvent call yields at most one WM_MOUSEHOVER.
void HoverCheck(void*) {
  InputState& s = I();
  if (!s.trackHover) return;
  HWND h = s.trackHover;
  s.trackHover = nullptr;
  if (s.lastMouseWindow != h) return;
  POINT p = s.cursor;
  ScreenToClient(h, &p);
  PostInput(h, WM_MOUSEHOVER, MouseKeys(), MAKELPARAM(WORD(p.x), WORD(p.y)));
}

// Finds the window at a screen point and asks it which of its parts was hit. The result is null if
// there is no window or if it was destroyed while answering.
Window* HitTestAt(POINT pt, int* hit) {
  HWND h = WindowFromPoint(pt);
  Window* w = FromHandle(h);
  *hit = HTNOWHERE;
  if (!w || IsDesktop(w)) return w;
  // A window of another thread is not asked, since that would need a synchronous send across
  // threads; the point counts as its client area.
  if (w->thread != GetCurrentThreadId()) {
    *hit = HTCLIENT;
    return w;
  }
  *hit = int(SendTo(w, WM_NCHITTEST, 0, MAKELPARAM(WORD(pt.x), WORD(pt.y))));
  if (!FromHandle(h)) return nullptr;
  return w;
}

// Relies on the order of the Windows message numbers, where down, up and double click follow one
// another: WM_LBUTTONDOWN is 0x201, up is 0x202 and the double click 0x203. The non-client
// messages are laid out the same way.
UINT ButtonMessage(int button, bool down, bool client, bool dbl) {
  UINT base;
  switch (button) {
    case VK_RBUTTON: base = client ? WM_RBUTTONDOWN : WM_NCRBUTTONDOWN; break;
    case VK_MBUTTON: base = client ? WM_MBUTTONDOWN : WM_NCMBUTTONDOWN; break;
    default: base = client ? WM_LBUTTONDOWN : WM_NCLBUTTONDOWN; break;
  }
  if (!down) return base + 1;
  return dbl ? base + 2 : base;
}

// The request is cleared before posting, so a leave is reported once and the window must ask again
// to hear of the next one.
void PostMouseLeaveIfNeeded(HWND now) {
  InputState& s = I();
  if (s.trackLeave && s.trackLeave != now) {
    HWND h = s.trackLeave;
    s.trackLeave = nullptr;
    if (IsWindow(h)) PostInput(h, WM_MOUSELEAVE, 0, 0);
  }
}

// Any kind other than WM_MOUSEMOVE and WM_MOUSEWHEEL means a button event, whose details are in
// button and down. A press passes through activation, the cursor message, double click detection
// and parent notification before it is posted, and can be dropped at several of these steps.
void RouteMouse(UINT kind, int button, bool down, int wheel) {
  InputState& s = I();
  POINT pt = s.cursor;
  Window* target = nullptr;
  int hit = HTCLIENT;
  bool captured = false;
  if (kind == WM_MOUSEWHEEL) {
    // The wheel scrolls the window under the pointer (it passes the wheel up to its parents
    // when it does not scroll), unless that window takes no input: then the focus has it.
    Window* under = FromHandle(WindowFromPoint(pt));
    if (under && !IsDesktop(under) && under->thread == GetCurrentThreadId() && !(RootOf(under)->style & WS_DISABLED) &&
        !(under->style & WS_DISABLED))
      target = under;
    if (!target) target = FromHandle(s.focus);
    if (!target) target = FromHandle(s.active);
    if (!target) return;
    // The wheel message carries screen coordinates, unlike the client messages below. Going
    // through SHORT keeps the sign: a delta of -120 becomes 0xFF88 in the high word.
    PostInput(target, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(), WORD(SHORT(wheel))), MAKELPARAM(WORD(pt.x), WORD(pt.y)));
    return;
  }
  // With capture there is no hit test: hit stays HTCLIENT and the window gets client messages even
  // for points outside it.
  if (Window* c = FromHandle(s.capture)) {
    target = c;
    captured = true;
  } else {
    target = HitTestAt(pt, &hit);
  }
  if (!target) return;
  HWND th = target->handle;
  if (kind == WM_MOUSEMOVE) {
    // This comes before the desktop check, so moving from a tracked window onto the bare desktop
    // also produces its WM_MOUSELEAVE.
    PostMouseLeaveIfNeeded(th);
    s.lastMouseWindow = th;
  }
  if (IsDesktop(target)) {
    // A press on the desktop leaves no window active.
    if (kind != WM_MOUSEMOVE && down) SetActiveInternal(nullptr, WA_INACTIVE);
    return;
  }
  bool client = captured || hit == HTCLIENT;
  // WM_SETCURSOR names the client form of the button message even when the hit is outside the
  // client area.
  UINT msgForCursor = kind == WM_MOUSEMOVE ? WM_MOUSEMOVE : ButtonMessage(button, down, true, false);
  if (kind != WM_MOUSEMOVE && down && !captured) {
    Window* root = RootOf(target);
    // A disabled window (or one under a disabled top-level window) only beeps.
    if ((root->style & WS_DISABLED) || (target->style & WS_DISABLED)) {
      SendTo(target, WM_SETCURSOR, WPARAM(th), MAKELPARAM(WORD(HTERROR), WORD(msgForCursor)));
      return;
    }
    bool eat = false;
    // The window is only asked when the press would change the active window; the taskbar is left
    // out, so clicking it does not take activation away.
    if (root->handle != s.active && root != TaskbarObject()) {
      LRESULT r = SendTo(target, WM_MOUSEACTIVATE, WPARAM(root->handle), MAKELPARAM(WORD(hit), WORD(msgForCursor)));
      // The handler may have destroyed the target, so its handle is looked up again before the
      // pointer is used. The same check follows the other sends here.
      if (!FromHandle(th)) return;
      // An answer of 0 counts as MA_ACTIVATE, so a window procedure that returns nothing special
      // is still activated by a click.
      if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT || r == 0) && CanActivate(root))
        SetActiveInternal(root, WA_CLICKACTIVE);
      eat = r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT;
      if (!FromHandle(th)) return;
    }
    SendTo(target, WM_SETCURSOR, WPARAM(th), MAKELPARAM(WORD(hit), WORD(msgForCursor)));
    if (!FromHandle(th)) return;
    // An eaten press has already activated the window and set the cursor, but it is neither posted
    // nor remembered as the first half of a double click.
    if (eat) return;
  } else if (!captured) {
    SendTo(target, WM_SETCURSOR, WPARAM(th), MAKELPARAM(WORD(hit), WORD(msgForCursor)));
    if (!FromHandle(th)) return;
  }
  bool dbl = false;
  if (kind != WM_MOUSEMOVE && down) {
    DWORD now = GetTickCount();
    int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // A double click needs the same button, window and area, within the time and half the system
    // rectangle on each side. The unsigned subtraction survives the tick counter's wrap: from
    // 0xFFFFFFF0 to 0x64 is 0x74, or 116 ms.
    dbl = s.lastClickValid && s.lastClickButton == button && s.lastClickWindow == th && s.lastClickClient == client &&
          DWORD(now - s.lastClickTime) <= s.doubleClickTime && std::abs(pt.x - s.lastClickPos.x) <= cx &&
          std::abs(pt.y - s.lastClickPos.y) <= cy;
    // Without CS_DBLCLKS a client press stays an ordinary one and is stored below as a new first
    // press. Non-client double clicks do not depend on the class style.
    if (dbl && client && !(target->cls->style & CS_DBLCLKS)) dbl = false;
    // Of four quick presses the second and fourth are double clicks; the third starts a new pair
    // because the second cleared the record.
    if (dbl) {
      s.lastClickValid = false;
    } else {
      s.lastClickValid = true;
      s.lastClickTime = now;
      s.lastClickPos = pt;
      s.lastClickButton = button;
      s.lastClickWindow = th;
      s.lastClickClient = client;
    }
  }
  UINT message = kind == WM_MOUSEMOVE ? (client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE) : ButtonMessage(button, down, client, dbl);
  if (kind != WM_MOUSEMOVE && down) {
    // The ancestors of a child hear of a press on it first (unless WS_EX_NOPARENTNOTIFY).
    UINT clientDown = ButtonMessage(button, true, true, false);
    // Climbs one parent at a time and stops at a window that is not a child, has
    // WS_EX_NOPARENTNOTIFY, or sits directly on the desktop. Each parent gets the point in its own
    // client coordinates.
    for (Window* c = target; (c->style & WS_CHILD) && !(c->exStyle & WS_EX_NOPARENTNOTIFY) && c->parent &&
                             !IsDesktop(c->parent);) {
      Window* p = c->parent;
      HWND ph = p->handle;
      POINT pp = pt;
      ScreenToClient(ph, &pp);
      SendTo(p, WM_PARENTNOTIFY, MAKEWPARAM(WORD(clientDown), 0), MAKELPARAM(WORD(pp.x), WORD(pp.y)));
      // Both windows must have survived: the target for the message still to be posted, the parent
      // for the next step up.
      if (!FromHandle(th) || !FromHandle(ph)) return;
      c = p;
    }
  }
  WPARAM wp;
  LPARAM lp;
  // Converted only now, since the handlers above may have moved the window. Client messages carry
  // key flags and client coordinates, non-client ones the hit code and screen coordinates.
  if (client) {
    POINT c = pt;
    ScreenToClient(th, &c);
    wp = MouseKeys();
    lp = MAKELPARAM(WORD(c.x), WORD(c.y));
  } else {
    wp = WPARAM(hit);
    lp = MAKELPARAM(WORD(pt.x), WORD(pt.y));
  }
  PostInput(target, message, wp, lp);
}

}  // namespace

Window* ActiveWindowObject() { return FromHandle(I().active); }

// True when no window of its band (topmost or not) is above it, owned windows of it aside.
bool IsTopOfBand(const Window* w) {
  // Walks the siblings until it meets w; a visible window of the same band found earlier is above
  // it. Windows owned directly by w are skipped because they may lie over their owner without
  // hiding that it is on top.
  for (const Window* c : w->parent->children) {
    if (c == w) return true;
    if (!(c->style & WS_VISIBLE) || c->owner == w) continue;
    if ((c->exStyle & WS_EX_TOPMOST) == (w->exStyle & WS_EX_TOPMOST)) return false;
  }
  return true;
}
Window* FocusWindowObject() { return FromHandle(I().focus); }
HWND CaretOwner() { return C().owner; }

// Accepts null and answers false, so callers can pass a looked-up window directly.
bool CanActivate(const Window* w) {
  return w && IsTopLevel(w) && !(w->style & WS_CHILD) && IsVisibleChain(w) && !(w->style & WS_DISABLED) &&
         !(w->exStyle & WS_EX_NOACTIVATE) && w != TaskbarObject();
}

// Moves activation from the old window to w, or to none if w is null. The order is: store the new
// handle, deactivate the old window, raise the new one, tell the application's windows, activate
// the new one, then settle the focus. The low word of WM_ACTIVATE is state.
void SetActiveInternal(Window* w, int state) {
  InputState& s = I();
  Window* old = FromHandle(s.active);
  if (old == w) return;
  HWND oldHandle = old ? old->handle : nullptr;
  HWND newHandle = w ? w->handle : nullptr;
  // Stored before any message goes out, so handlers that ask for the active window see the new
  // one, and a nested change can be detected by comparing with newHandle.
  s.active = newHandle;
  if (old) {
    SendTo(old, WM_NCACTIVATE, FALSE, 0);
    if (Window* o = FromHandle(oldHandle))
      SendTo(o, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (o->style & WS_MINIMIZE) ? 1 : 0), LPARAM(newHandle));
  }
  // A handler has activated something else; that nested call did its own work, and going on would
  // undo it.
  if (s.active != newHandle) return;  // changed meanwhile
  if (w && !IsTopOfBand(w)) {
    // Bring it to the top of its band (topmost windows or the others).
    SetWindowPos(newHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!FromHandle(newHandle) || s.active != newHandle) return;
  }
  // WM_ACTIVATEAPP goes out only when activation starts from no window or ends with none, not when
  // it passes between two windows.
  if (!old || !w) {
    BOOL activeApp = w != nullptr;
    for (Window* t : TopLevelWindows())
      if (t->thread == GetCurrentThreadId() && t != TaskbarObject()) SendTo(t, WM_ACTIVATEAPP, activeApp, 0);
  }
  if (!w) {
    if (s.focus) SetFocus(nullptr);
    TaskbarChanged();
    return;
  }
  if (!FromHandle(newHandle)) return;
  SendTo(w, WM_NCACTIVATE, TRUE, 0);
  if (!FromHandle(newHandle) || s.active != newHandle) return;
  SendTo(w, WM_ACTIVATE, MAKEWPARAM(WORD(state), (w->style & WS_MINIMIZE) ? 1 : 0), LPARAM(oldHandle));
  if (FromHandle(newHandle) && s.active == newHandle) {
    Window* f = FromHandle(s.focus);
    // Focus already inside w, perhaps set by its WM_ACTIVATE handler, is kept. The nested SetFocus
    // does not activate again, because w is already the active window.
    if (!f || RootOf(f) != w) SetFocus(newHandle);
  }
  TaskbarChanged();
}

// Does nothing unless w is the active window, so hiding a background window leaves activation
// alone. The owner is preferred, which returns a closed dialog to the window that opened it.
void ActivateNextAfter(Window* w) {
  InputState& s = I();
  if (s.active != (w ? w->handle : nullptr)) return;
  Window* next = nullptr;
  if (w && w->owner && CanActivate(w->owner) && !(w->owner->style & WS_MINIMIZE)) next = w->owner;
  if (!next)
    for (Window* t : TopLevelWindows())
      if (t != w && CanActivate(t) && !(t->style & WS_MINIMIZE) && !(t->exStyle & WS_EX_TOOLWINDOW)) {
        next = t;
        break;
      }
  // When no candidate was found next is null, and the application is left with no active window.
  SetActiveInternal(next, WA_ACTIVE);
}

// Focus is moved off the window and its children first, then activation. A child hands the focus
// to its parent; a top-level window has no such parent, and activating the next window gives the
// focus a new place.
void FixFocusAndActivationOnHide(Window* w) {
  InputState& s = I();
  Window* f = FromHandle(s.focus);
  if (f && (f == w || IsChild(w->handle, f->handle))) {
    HWND parent = (w->style & WS_CHILD) && w->parent && !IsDesktop(w->parent) ? w->parent->handle : nullptr;
    SetFocus(parent);
  }
  if (IsTopLevel(w) && s.active == w->handle) ActivateNextAfter(w);
}

// Also covers capture held by a child of w, since the children go away with it.
void ReleaseCaptureOnDestroy(Window* w) {
  InputState& s = I();
  Window* c = FromHandle(s.capture);
  if (c && (c == w || IsChild(w->handle, c->handle))) ReleaseCapture();
  if (TrackingActive()) CancelTracking();
}

// Clears everything except the double click and blink times. A caret timer still pending finds no
// owner and stops by itself.
void ResetInputState() {
  InputState& s = I();
  UINT dbl = s.doubleClickTime;
  s = InputState();
  s.doubleClickTime = dbl;
  CaretState& c = C();
  UINT blink = c.blinkTime;
  c = CaretState();
  c.blinkTime = blink;
}

// Applies one message to the sync state. For keys, bit 31 of lParam is set on a release and bit 30
// when the key was already down.
void UpdateSyncKeyState(const MSG& m) {
  InputState& s = I();
  if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
    // These messages fall in the key range but hold a character, not a key code: 'a' is 0x61,
    // which would be taken for VK_NUMPAD1.
    if (m.message == WM_CHAR || m.message == WM_SYSCHAR || m.message == WM_DEADCHAR || m.message == WM_SYSDEADCHAR) return;
    int vk = int(m.wParam & 0xFF);
    bool down = !(m.lParam & (LPARAM(1) << 31));
    bool repeat = m.lParam & (LPARAM(1) << 30);
    if (down) {
      // Only the first press flips a lock; auto-repeat while the key is held must not flip it back
      // and forth.
      if (!repeat && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL)) s.sync[vk] ^= 1;
      s.sync[vk] |= 0x80;
    } else {
      s.sync[vk] &= ~0x80;
    }
    return;
  }
  auto set = [&](int vk, bool down) {
    if (down) s.sync[vk] |= 0x80;
    else s.sync[vk] &= ~0x80;
  };
  switch (m.message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK: set(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: case WM_NCLBUTTONUP: set(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK: set(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: case WM_NCRBUTTONUP: set(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK: set(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: case WM_NCMBUTTONUP: set(VK_MBUTTON, false); break;
    default: break;
  }
}

// Without this the caret would keep the handle of a window that no longer exists.
void UpdateCaretOnDestroy(Window* w) {
  if (C().owner == w->handle) DestroyCaret();
}

void InjectKey(int vk, bool down, bool extended, UINT scanCode) { InjectKeyMessage(vk, down, extended, scanCode, false); }

// Updates the async state even if no window can receive the key. The message carries the generic
// code, such as VK_SHIFT for VK_LSHIFT, while the state is kept under both codes.
void InjectKeyMessage(int vk, bool down, bool extended, UINT scanCode, bool charFollows) {
  InputState& s = I();
  vk &= 0xFF;
  int generic = vk;
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) generic = VK_SHIFT;
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) generic = VK_CONTROL;
  if (vk == VK_LMENU || vk == VK_RMENU) generic = VK_MENU;
  // Must be read before setState changes it; it tells a first press from a repeat, both for the
  // lock keys and for bit 30 of lParam.
  bool wasDown = s.async[generic] & 0x80;
  auto setState = [&](int k) {
    if (down) {
      if (!wasDown && (k == VK_CAPITAL || k == VK_NUMLOCK || k == VK_SCROLL)) s.async[k] ^= 1;
      s.async[k] |= 0x80;
      s.asyncPressed[k] = 1;
    } else {
      s.async[k] &= ~0x80;
    }
  };
  setState(generic);
  if (generic != vk) setState(vk);
  if (!scanCode) scanCode = MapVirtualKey(UINT(generic), MAPVK_VK_TO_VSC);
  // Escape ends a running tracking loop and is used up by it, so the focus window does not see
  // this key press.
  if (generic == VK_ESCAPE && down && TrackingActive()) {
    CancelTracking();
    return;
  }
  // Read after the state update, so on the release of Alt itself this is already false; that is
  // why the sys test below treats VK_MENU separately.
  bool alt = s.async[VK_MENU] & 0x80;
  bool ctrl = s.async[VK_CONTROL] & 0x80;
  Window* target = FromHandle(s.focus);
  // When nothing has the focus, keys go to the active window, and with neither they are dropped.
  if (!target) target = FromHandle(s.active);
  if (!target) return;
  // Alt released after another key was pressed with it comes as WM_KEYUP; alone, as WM_SYSKEYUP.
  static bool altUsed = false;
  if (generic == VK_MENU && down && !wasDown) altUsed = false;
  if (generic != VK_MENU && down && alt) altUsed = true;
  // Examples: Alt+X gives WM_SYSKEYDOWN, Ctrl+Alt+X gives WM_KEYDOWN, and F10 counts as a system
  // key even alone.
  bool sys = (alt && !ctrl) || generic == VK_F10 || (generic == VK_MENU && !ctrl && (down || !altUsed));
  UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count 1 in the low word and the scan code in bits 16 to 23. Pressing A, scan code 0x1E,
  // gives 0x001E0001; its release adds bits 30 and 31 and gives 0xC01E0001.
  DWORD lp = 1 | ((scanCode & 0xFF) << 16);
  if (extended) lp |= 1u << 24;
  if (alt) lp |= 1u << 29;
  if (down && wasDown) lp |= 1u << 30;
  if (!down) lp |= (1u << 30) | (1u << 31);
  if (charFollows) lp |= kCharFromTextInput;
  PostInput(target, message, WPARAM(generic), LPARAM(lp));
}

void InjectChar(Byte ch) {
  InputState& s = I();
  Window* target = FromHandle(s.focus);
  if (!target) target = FromHandle(s.active);
  if (!target) return;
  PostInput(target, WM_CHAR, WPARAM(ch), 1);
}

// Clamps the point to the screen: at a width of 640 the largest x is 639. A move that leaves the
// position unchanged produces no messages.
void InjectMouseMove(int x, int y) {
  InputState& s = I();
  SIZE screen = GetScreenSize();
  x = std::clamp(x, 0, int(screen.cx) - 1);
  y = std::clamp(y, 0, int(screen.cy) - 1);
  if (s.cursor.x == x && s.cursor.y == y) return;
  s.cursor = POINT{x, y};
  if (TrackingActive()) {
    TrackingMouse(WM_MOUSEMOVE, s.cursor);
    return;
  }
  RouteMouse(WM_MOUSEMOVE, 0, false, 0);
}

// The buttons are exchanged before the state is stored, so key state, messages and double clicks
// all see the logical button.
void InjectMouseButton(int button, bool down) {
  InputState& s = I();
  if (s.swapped && button == VK_LBUTTON) button = VK_RBUTTON;
  else if (s.swapped && button == VK_RBUTTON) button = VK_LBUTTON;
  if (down) {
    s.async[button] |= 0x80;
    s.asyncPressed[button] = 1;
  } else {
    s.async[button] &= ~0x80;
  }
  if (TrackingActive()) {
    // During tracking only releases are passed on; a press updates the key state and goes no
    // further.
    if (!down) TrackingMouse(ButtonMessage(button, false, true, false), s.cursor);
    return;
  }
  // WM_LBUTTONDOWN stands here for any button event; the real button and direction are the next
  // arguments.
  RouteMouse(WM_LBUTTONDOWN, button, down, 0);
}

void InjectMouseWheel(int delta) { RouteMouse(WM_MOUSEWHEEL, 0, false, delta); }

namespace {
struct ModalTokenImpl {
  // Exactly the windows BeginModal disabled, kept as handles because some may be destroyed before
  // EndModal.
  std::vector<HWND> disabled;
};
}  // namespace

struct ModalToken : ModalTokenImpl {};

// Only visible windows are disabled: a dialog made earlier and still hidden (it may be the
// next modal window) is left as it is. The modal window itself is always enabled, even when
// an outer modal loop disabled it.
ModalToken* BeginModal(HWND modal) {
  // The caller owns the token and gives it back to EndModal, which deletes it.
  auto* token = new ModalToken();
  Window* m = FromHandle(modal);
  for (Window* t : TopLevelWindows()) {
    if (t == m || t == TaskbarObject() || t->thread != GetCurrentThreadId()) continue;
    bool ownedByModal = false;
    // Follows the whole owner chain, so popups opened by the modal window, and popups of those,
    // stay usable.
    for (Window* o = t->owner; o; o = o->owner)
      if (o == m) ownedByModal = true;
    // Windows already disabled are not recorded, so the end of an inner modal loop does not enable
    // what an outer loop still holds disabled.
    if (ownedByModal || (t->style & WS_DISABLED) || !(t->style & WS_VISIBLE)) continue;
    token->disabled.push_back(t->handle);
  }
  // Done after the walk, since EnableWindow sends messages whose handlers may change the list of
  // top-level windows.
  for (HWND h : token->disabled) EnableWindow(h, FALSE);
  if (m && (m->style & WS_DISABLED)) EnableWindow(modal, TRUE);
  return token;
}

void EndModal(ModalToken* token) {
  if (!token) return;
  for (HWND h : token->disabled)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  delete token;
}

}  // namespace win

using namespace win;

// ---- Keyboard -------------------------------------------------------------------------------

SHORT GetKeyState(int vk) {
  // A held key gives a negative result, which callers test with "< 0"; bit 0 is the toggle. Caps
  // Lock held and on gives 0xFF81, just on gives 1.
  Byte v = I().sync[vk & 0xFF];
  return SHORT(((v & 0x80) ? 0xFF80 : 0) | (v & 1));
}

SHORT GetAsyncKeyState(int vk) {
  InputState& s = I();
  vk &= 0xFF;
  SHORT r = SHORT((s.async[vk] & 0x80) ? 0x8000 : 0);
  if (s.asyncPressed[vk]) r |= 1;
  s.asyncPressed[vk] = 0;
  return r;
}

BOOL GetKeyboardState(BYTE* keyState) {
  if (!keyState) return FALSE;
  std::copy(I().sync, I().sync + 256, keyState);
  return TRUE;
}

BOOL SetKeyboardState(const BYTE* keyState) {
  if (!keyState) return FALSE;
  std::copy(keyState, keyState + 256, I().sync);
  return TRUE;
}

// Gives the character of a key on a US layout, or 0 if it has none. It knows nothing of the
// current key state; the caller passes the modifiers.
UINT CharFromKey(int vk, bool shift, bool ctrl, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives the control codes 1 to 26: Ctrl+C is 'C' - 'A' + 1 = 3.
    if (ctrl) return UINT(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other, so both together give a lower-case letter.
    return (shift != caps) ? UINT(vk) : UINT(vk - 'A' + 'a');
  }
  if (vk >= '0' && vk <= '9') {
    if (ctrl) return 0;
    // Indexed by the digit, hence the string begins with the character above 0: '1' picks '!', '0'
    // picks ')'.
    static const char shifted[] = ")!@#$%^&*(";
    return shift ? UINT(Byte(shifted[vk - '0'])) : UINT(vk);
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return ctrl ? 0 : UINT('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return ctrl ? 10 : 13;
    case VK_BACK: return ctrl ? 0x7F : 8;
    case VK_TAB: return ctrl ? 0 : 9;
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    default: break;
  }
  // A control value of 0 means that Ctrl with this key gives no character.
  struct Oem { int vk; char plain, shifted, control; };
  static const Oem oem[] = {
      {VK_OEM_1, ';', ':', 0}, {VK_OEM_PLUS, '=', '+', 0}, {VK_OEM_COMMA, ',', '<', 0},
      {VK_OEM_MINUS, '-', '_', 0x1F}, {VK_OEM_PERIOD, '.', '>', 0}, {VK_OEM_2, '/', '?', 0},
      {VK_OEM_3, '`', '~', 0}, {VK_OEM_4, '[', '{', 0x1B}, {VK_OEM_5, '\\', '|', 0x1C},
      {VK_OEM_6, ']', '}', 0x1D}, {VK_OEM_7, '\'', '"', 0},
  };
  for (const Oem& o : oem)
    if (o.vk == vk) return ctrl ? UINT(Byte(o.control)) : UINT(Byte(shift ? o.shifted : o.plain));
  return 0;
}

UINT MapVirtualKey(UINT code, UINT mapType) {
  // The scan codes of the standard keyboard's main block.
  static const struct { Byte vk, scan; } table[] = {
      {VK_ESCAPE, 0x01}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07},
      {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {VK_OEM_MINUS, 0x0C}, {VK_OEM_PLUS, 0x0D},
      {VK_BACK, 0x0E}, {VK_TAB, 0x0F}, {'Q', 0x10}, {'W', 0x11}, {'E', 0x12}, {'R', 0x13}, {'T', 0x14},
      {'Y', 0x15}, {'U', 0x16}, {'I', 0x17}, {'O', 0x18}, {'P', 0x19}, {VK_OEM_4, 0x1A}, {VK_OEM_6, 0x1B},
      {VK_RETURN, 0x1C}, {VK_CONTROL, 0x1D}, {'A', 0x1E}, {'S', 0x1F}, {'D', 0x20}, {'F', 0x21},
      {'G', 0x22}, {'H', 0x23}, {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {VK_OEM_1, 0x27}, {VK_OEM_7, 0x28},
      {VK_OEM_3, 0x29}, {VK_SHIFT, 0x2A}, {VK_OEM_5, 0x2B}, {'Z', 0x2C}, {'X', 0x2D}, {'C', 0x2E},
      {'V', 0x2F}, {'B', 0x30}, {'N', 0x31}, {'M', 0x32}, {VK_OEM_COMMA, 0x33}, {VK_OEM_PERIOD, 0x34},
      {VK_OEM_2, 0x35}, {VK_MULTIPLY, 0x37}, {VK_MENU, 0x38}, {VK_SPACE, 0x39}, {VK_CAPITAL, 0x3A},
      {VK_F1, 0x3B}, {VK_F2, 0x3C}, {VK_F3, 0x3D}, {VK_F4, 0x3E}, {VK_F5, 0x3F}, {VK_F6, 0x40},
      {VK_F7, 0x41}, {VK_F8, 0x42}, {VK_F9, 0x43}, {VK_F10, 0x44}, {VK_NUMLOCK, 0x45}, {VK_SCROLL, 0x46},
      {VK_HOME, 0x47}, {VK_UP, 0x48}, {VK_PRIOR, 0x49}, {VK_SUBTRACT, 0x4A}, {VK_LEFT, 0x4B},
      {VK_RIGHT, 0x4D}, {VK_ADD, 0x4E}, {VK_END, 0x4F}, {VK_DOWN, 0x50}, {VK_NEXT, 0x51},
      {VK_INSERT, 0x52}, {VK_DELETE, 0x53}, {VK_F11, 0x57}, {VK_F12, 0x58},
  };
  // Both table searches return 0 for a code that is not listed. The character mapping reports
  // letters in upper case, so 'a' becomes 97 - 32 = 65.
  switch (mapType) {
    case MAPVK_VK_TO_VSC:
      for (auto& e : table)
        if (e.vk == code) return e.scan;
      return 0;
    case MAPVK_VSC_TO_VK:
      for (auto& e : table)
        if (e.scan == code) return e.vk;
      return 0;
    case MAPVK_VK_TO_CHAR: {
      UINT ch = CharFromKey(int(code), false, false, false);
      if (ch >= 'a' && ch <= 'z') ch -= 32;
      return ch;
    }
    default: return 0;
  }
}

// Inverts CharFromKey by trying every key, first plain, then with Shift, then letters with Ctrl.
// '!' gives 0x131, the key '1' plus the Shift bit 0x100; a character no key produces gives -1.
SHORT VkKeyScan(char ch) {
  Byte c = Byte(ch);
  for (int shift = 0; shift < 2; ++shift)
    for (int vk = 1; vk < 256; ++vk) {
      // Skips the numeric pad, whose codes come before the OEM keys and would otherwise win for
      // characters such as '-' and '/'.
      if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) continue;
      if (CharFromKey(vk, shift, false, false) == c) return SHORT(vk | (shift ? 0x100 : 0));
    }
  for (int vk = 'A'; vk <= 'Z'; ++vk)
    if (CharFromKey(vk, false, true, false) == c) return SHORT(vk | 0x200);
  return -1;
}

// ---- Accelerators ---------------------------------------------------------------------------

struct HACCEL__ {
  std::vector<ACCEL> entries;
};

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  auto* t = new HACCEL__();
  // The entries are copied, so the caller's array may go away after the call.
  t->entries.assign(entries, entries + count);
  return t;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  delete table;
  return table != nullptr;
}

// Returns 1 when the message matched an entry and its command has been sent, so the caller should
// not process the message further.
int TranslateAccelerator(HWND window, HACCEL table, MSG* msg) {
  if (!table || !msg || !IsWindow(window)) return 0;
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  bool chr = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!key && !chr) return 0;
  for (const ACCEL& a : table->entries) {
    if (key && (a.fVirt & FVIRTKEY)) {
      if (a.key != msg->wParam) continue;
      // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
      if (bool(a.fVirt & FSHIFT) != shift || bool(a.fVirt & FCONTROL) != ctrl || bool(a.fVirt & FALT) != alt) continue;
    } else if (chr && !(a.fVirt & FVIRTKEY)) {
      if (a.key != msg->wParam) continue;
      // Character entries ignore Shift and Ctrl, which are already part of the character; Alt is
      // recognised by the message being WM_SYSCHAR.
      if (bool(a.fVirt & FALT) != (msg->message == WM_SYSCHAR)) continue;
    } else {
      continue;
    }
    // The 1 in the high word marks the command as coming from an accelerator. The table is not
    // touched after this send, so the handler may destroy it.
    SendMessage(window, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

// ---- Mouse ----------------------------------------------------------------------------------

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = I().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // Takes the same path as a real move, including clamping and the mouse messages; PlaceCursor
  // only stores the position.
  InjectMouseMove(x, y);
  return TRUE;
}

UINT GetDoubleClickTime() { return I().doubleClickTime; }

BOOL SetDoubleClickTime(UINT ms) {
  I().doubleClickTime = ms ? ms : 500;
  return TRUE;
}

BOOL SwapMouseButton(BOOL swap) {
  bool old = I().swapped;
  I().swapped = swap;
  return old;
}

HWND SetCapture(HWND window) {
  InputState& s = I();
  HWND old = s.capture;
  // An invalid window, null included, leaves the current capture in place; ReleaseCapture is the
  // way to end it.
  if (!IsWindow(window)) return old;
  s.capture = window;
  if (old && old != window)
    if (Window* o = FromHandle(old)) SendTo(o, WM_CAPTURECHANGED, 0, LPARAM(window));
  return old;
}

BOOL ReleaseCapture() {
  InputState& s = I();
  HWND old = s.capture;
  // Cleared before the message, so a handler that calls ReleaseCapture again finds nothing to
  // release and the notice is not repeated.
  s.capture = nullptr;
  if (Window* o = FromHandle(old)) SendTo(o, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  HWND c = I().capture;
  return IsWindow(c) ? c : nullptr;
}

// Keeps one window for leave and one for hover; a new request replaces the earlier one. A query
// only reports them and changes nothing.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (!track) return FALSE;
  InputState& s = I();
  if (track->dwFlags & TME_QUERY) {
    track->dwFlags = (s.trackLeave ? DWORD(TME_LEAVE) : 0u) | (s.trackHover ? DWORD(TME_HOVER) : 0u);
    track->hwndTrack = s.trackLeave ? s.trackLeave : s.trackHover;
    return TRUE;
  }
  if (!IsWindow(track->hwndTrack)) return FALSE;
  bool cancel = track->dwFlags & TME_CANCEL;
  if (track->dwFlags & TME_LEAVE) {
    if (cancel) {
      if (s.trackLeave == track->hwndTrack) s.trackLeave = nullptr;
    } else if (s.lastMouseWindow != track->hwndTrack) {
      // The pointer is not over this window, so no later move could leave it; the leave is
      // reported at once.
      PostInput(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
    } else {
      s.trackLeave = track->hwndTrack;
    }
  }
  if (track->dwFlags & TME_HOVER) {
    if (cancel) {
      s.trackHover = nullptr;
      KillInternalTimer(kHoverTimer);
    } else {
      s.trackHover = track->hwndTrack;
      DWORD t = track->dwHoverTime == HOVER_DEFAULT ? 400 : track->dwHoverTime;
      SetInternalTimer(kHoverTimer, t, HoverCheck, nullptr);
    }
  }
  return TRUE;
}

// Tells a drag from a click by waiting until the pointer leaves the drag distance or the left
// button comes up. With a distance of 4, a move of 4 pixels is still a click and 5 is a drag.
BOOL DragDetect(HWND window, POINT point) {
  if (!IsWindow(window)) return FALSE;
  POINT start = point;
  ClientToScreen(window, &start);
  int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
  auto beyond = [&] {
    POINT p = I().cursor;
    return std::abs(p.x - start.x) > cx || std::abs(p.y - start.y) > cy;
  };
  // Without a real backend there is no input to wait for, so the present position decides.
  if (IsHeadless()) return beyond();
  while (I().async[VK_LBUTTON] & 0x80) {
    if (beyond()) return TRUE;
    // The button state and the pointer read by this loop change only through input delivered while
    // pumping.
    PumpBackend(10, true);
  }
  return beyond();
}

// ---- Cursors --------------------------------------------------------------------------------

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  // Stock cursors are named by a small integer stored in the pointer itself, so name must not be
  // read as a string here.
  if (!instance && IS_INTRESOURCE(name)) return StockCursor(int(std::uintptr_t(name)));
  return nullptr;
}

HCURSOR LoadCursor(HINSTANCE instance, int id) { return LoadCursor(instance, MAKEINTRESOURCE(id)); }

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!instance && IS_INTRESOURCE(name)) return StockIcon(int(std::uintptr_t(name)));
  return nullptr;
}

HICON LoadIcon(HINSTANCE instance, int id) { return LoadIcon(instance, MAKEINTRESOURCE(id)); }

HCURSOR SetCursor(HCURSOR cursor) {
  InputState& s = I();
  HCURSOR old = s.cursorShape;
  s.cursorShape = cursor;
  // The backend is told only of real changes, as WM_SETCURSOR handlers set the same cursor on
  // nearly every move. A cursor that is not a stock one is shown as the arrow, and null is passed
  // on as 0.
  if (cursor != old) {
    static const int ids[] = {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZENWSE,
                              IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO, IDC_HAND,
                              IDC_APPSTARTING, IDC_HELP};
    int shape = IDC_ARROW;
    for (int id : ids)
      if (cursor && StockCursor(id) == cursor) shape = id;
    CurrentBackend().SetCursorShape(cursor ? shape : 0);
  }
  return old;
}

HCURSOR GetCursor() { return I().cursorShape; }

int ShowCursor(BOOL show) {
  InputState& s = I();
  s.cursorCount += show ? 1 : -1;
  return s.cursorCount;
}

BOOL ClipCursor(const RECT*) { return TRUE; }

// ---- Focus and activation -------------------------------------------------------------------

HWND SetFocus(HWND window) {
  InputState& s = I();
  // A handle whose window is gone counts as no previous focus.
  HWND previous = IsWindow(s.focus) ? s.focus : nullptr;
  Window* w = nullptr;
  if (window) {
    w = FromHandle(window);
    if (!w || IsDesktop(w) || w->thread != GetCurrentThreadId()) return nullptr;
    Window* root = RootOf(w);
    // A window inside a minimized top-level window is refused, but the minimized window itself may
    // have the focus.
    if (root->style & WS_MINIMIZE && root != w) return nullptr;
    if (root->handle != s.active) {
      if (!CanActivate(root)) {
        if (!(root->style & WS_VISIBLE) || (root->exStyle & WS_EX_NOACTIVATE) || root == TaskbarObject()) {
          // A window that cannot be active may still hold the focus of a visible popup.
        }
      } else {
        SetActiveInternal(root, WA_ACTIVE);
        if (!IsWindow(window)) return nullptr;
        // Activation may already have moved the focus to the top-level window, so the previous
        // holder is read again; otherwise the wrong window would get WM_KILLFOCUS.
        previous = IsWindow(s.focus) ? s.focus : nullptr;
      }
    }
  }
  if (previous == window) return previous;
  // Stored before the messages, so GetFocus is right inside the handlers and a nested SetFocus
  // shows up as a difference from window.
  s.focus = window;
  if (Window* p = FromHandle(previous)) {
    SendTo(p, WM_KILLFOCUS, WPARAM(window), 0);
    if (s.focus != window) return previous;  // changed by the message
  }
  if (window && IsWindow(window) && s.focus == window) SendTo(FromHandle(window), WM_SETFOCUS, WPARAM(previous), 0);
  return previous;
}

HWND GetFocus() {
  HWND f = I().focus;
  return IsWindow(f) ? f : nullptr;
}

// A child stands for its top-level window. Null deactivates; a window that cannot be activated
// changes nothing and returns null.
HWND SetActiveWindow(HWND window) {
  HWND old = GetActiveWindow();
  if (!window) {
    SetActiveInternal(nullptr, WA_INACTIVE);
    return old;
  }
  Window* w = FromHandle(window);
  if (!w) return nullptr;
  w = RootOf(w);
  if (!CanActivate(w)) return nullptr;
  SetActiveInternal(w, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() {
  HWND a = I().active;
  return IsWindow(a) ? a : nullptr;
}

BOOL SetForegroundWindow(HWND window) {
  Window* w = FromHandle(window);
  if (!w) return FALSE;
  w = RootOf(w);
  if (!CanActivate(w)) return FALSE;
  SetActiveInternal(w, WA_ACTIVE);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

// Returns whether the window was disabled before the call. Asking for the state it already has
// sends no messages.
BOOL EnableWindow(HWND window, BOOL enable) {
  Window* w = FromHandle(window);
  if (!w) return FALSE;
  bool wasDisabled = w->style & WS_DISABLED;
  if (enable && wasDisabled) {
    w->style &= ~DWORD(WS_DISABLED);
    SendTo(w, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    // Sent while the window is still enabled, so it can end modes such as tracking before it loses
    // input.
    SendTo(w, WM_CANCELMODE, 0, 0);
    if (!IsWindow(window)) return FALSE;
    w->style |= WS_DISABLED;
    HWND f = GetFocus();
    // Focus in the window or below it is given up, because a disabled window must not go on
    // receiving keys.
    if (f == window || IsChild(window, f)) SetFocus(nullptr);
    if (GetCapture() == window) ReleaseCapture();
    if (IsWindow(window)) SendTo(w, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

// ---- Carets ---------------------------------------------------------------------------------

BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height) {
  if (!IsWindow(window)) return FALSE;
  // There is only one caret, so the old one is erased and dropped, whichever window owned it.
  DestroyCaret();
  CaretState& c = C();
  c.owner = window;
  c.bitmap = bitmap;
  if (bitmap && bitmap != reinterpret_cast<HBITMAP>(1)) {
    BITMAP bm;
    // The size of a real bitmap replaces the width and height passed in.
    if (GetObject(bitmap, sizeof bm, &bm)) {
      width = bm.bmWidth;
      height = bm.bmHeight;
    }
  }
  // Zero or negative sizes fall back to the thickness of a window border.
  c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  c.pos = POINT{};
  c.hideCount = 1;
  c.drawn = false;
  return TRUE;
}

BOOL DestroyCaret() {
  CaretState& c = C();
  if (!c.owner) return FALSE;
  // Erased while owner, position and size are still known; after the reset below the pixels could
  // no longer be restored.
  if (c.drawn) ToggleCaretDrawing();
  KillInternalTimer(kCaretTimer);
  UINT blink = c.blinkTime;
  c = CaretState();
  c.blinkTime = blink;
  return TRUE;
}

// Each HideCaret needs its own ShowCaret: from a count of 2 the first call gives 1 and draws
// nothing, the second gives 0 and draws. Extra calls on a visible caret have no effect.
BOOL ShowCaret(HWND window) {
  CaretState& c = C();
  if (!c.owner || (window && window != c.owner)) return FALSE;
  if (c.hideCount > 0 && --c.hideCount == 0) {
    if (!c.drawn) ToggleCaretDrawing();
    RestartBlink();
  }
  return TRUE;
}

BOOL HideCaret(HWND window) {
  CaretState& c = C();
  if (!c.owner || (window && window != c.owner)) return FALSE;
  // Must be erased now, because CaretBlink does not draw while the count is above 0.
  if (c.drawn) ToggleCaretDrawing();
  ++c.hideCount;
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  CaretState& c = C();
  if (!c.owner) return FALSE;
  if (c.pos.x == x && c.pos.y == y) return TRUE;
  bool was = c.drawn;
  // Erased at the old position before pos changes; inverting at the new one would leave a mark
  // behind.
  if (was) ToggleCaretDrawing();
  c.pos = POINT{x, y};
  if (c.hideCount == 0) {
    // Drawn at once with a fresh blink period, so the caret stays visible while it keeps moving,
    // as during typing.
    ToggleCaretDrawing();
    RestartBlink();
  }
  return TRUE;
}

BOOL GetCaretPos(POINT* point) {
  if (!point) return FALSE;
  *point = C().pos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return C().blinkTime; }

// Zero restores the default of 530. The new time takes effect when the timer is next set.
BOOL SetCaretBlinkTime(UINT ms) {
  C().blinkTime = ms ? ms : 530;
  return TRUE;
}

namespace win {
void PlaceCursor(POINT screen) { I().cursor = screen; }

// BeginPaint hides the caret of the window it paints; EndPaint shows it again.
void DrawCaretIfOwner(Window* w, bool hide) {
  // Painting any other window leaves the caret's hide count alone, which keeps the hide and show
  // calls paired.
  if (C().owner != w->handle) return;
  if (hide) HideCaret(w->handle);
  else ShowCaret(w->handle);
}
}  // namespace win
