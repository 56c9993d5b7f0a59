// Windows: classes, creation and destruction, the window tree and z-order, positions and
// sizes, window data, messages (send, post, the message loop), timers and hooks.
//
// Windows belong to the thread that created them; their calls are made on that thread. Only
// PostMessage, PostThreadMessage and SendMessage may be called from other threads (a message
// sent from another thread waits in the window thread's queue until that thread takes it).
#pragma once
#include <string>

#include <win/Messages.h>

// ---- Window classes -------------------------------------------------------------------------
// The class name is compared without regard to case. Registering a name twice fails (0).
ATOM RegisterClass(const WNDCLASS* wndClass);
ATOM RegisterClassEx(const WNDCLASSEX* wndClass);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wndClass);
BOOL GetClassInfoEx(HINSTANCE instance, LPCSTR className, WNDCLASSEX* wndClass);
// Copies the class name of a window (up to maxCount - 1 characters); returns its length.
int GetClassName(HWND window, char* className, int maxCount);
std::string GetClassName(HWND window);
LONG_PTR GetClassLong(HWND window, int index);
LONG_PTR SetClassLong(HWND window, int index, LONG_PTR value);

// ---- Creation and destruction ---------------------------------------------------------------
// Sends WM_GETMINMAXINFO (top-level windows), WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, then
// WM_SIZE and WM_MOVE; a child notifies its parent with WM_PARENTNOTIFY; WS_VISIBLE shows the
// window at the end. For a child, menu is its id. Returns null when the class is unknown or
// WM_NCCREATE returns 0 or WM_CREATE returns -1.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Hides the window, sends WM_DESTROY to it and then to its children (parents first), destroys
// the windows it owns, and sends WM_NCDESTROY last (children first). Safe from inside the
// window's own message handlers: the window's memory stays until its last handler returns.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// ---- The window tree ------------------------------------------------------------------------
HWND GetDesktopWindow();
// The parent of a WS_CHILD window (the desktop window for one hung on the desktop), or the
// owner of any other window.
HWND GetParent(HWND window);
// parent null hangs the window on the desktop (a top-level window). The styles are left as they
// are: a WS_CHILD window on the desktop is never activated and has no taskbar button.
// Returns the previous parent (the desktop window for a top-level one).
HWND SetParent(HWND child, HWND parent);
HWND GetWindow(HWND window, UINT relation);
HWND GetTopWindow(HWND window);        // first child in z-order (null: first top-level window)
HWND GetNextWindow(HWND window, UINT relation);
HWND GetAncestor(HWND window, UINT flags);
BOOL IsChild(HWND parent, HWND window);
// The callback returns FALSE to stop. Children are enumerated with their descendants, top
// of the z-order first; windows created during the walk are skipped, destroyed ones too.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param);
BOOL EnumChildWindows(HWND parent, const WindowEnumCallback& callback);
BOOL EnumWindows(WNDENUMPROC callback, LPARAM param);
BOOL EnumWindows(const WindowEnumCallback& callback);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC callback, LPARAM param);
// By class name and/or window text (null matches any); top-level windows only.
HWND FindWindow(LPCSTR className, LPCSTR windowName);
HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);

// ---- State ----------------------------------------------------------------------------------
// Visible: the window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL ShowOwnedPopups(HWND owner, BOOL show);

// ---- Position, size and z-order -------------------------------------------------------------
// Coordinates are relative to the parent's client area (the screen for top-level windows).
// insertAfter: a sibling, HWND_TOP, HWND_BOTTOM, HWND_TOPMOST or HWND_NOTOPMOST. Sends
// WM_WINDOWPOSCHANGING (unless SWP_NOSENDCHANGING), WM_NCCALCSIZE on a size or frame change,
// WM_WINDOWPOSCHANGED, and through DefWindowProc WM_MOVE and WM_SIZE. Exposed parts of other
// windows are invalidated; the moved window is redrawn unless SWP_NOREDRAW.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND window);
BOOL GetWindowRect(HWND window, RECT* rect);   // screen coordinates
BOOL GetClientRect(HWND window, RECT* rect);   // (0, 0, width, height) of the client area
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
// Maps points from one window's client coordinates to another's (null: the screen). Returns
// the offset as LOWORD = dx, HIWORD = dy.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// The deepest visible, enabled-or-not window under a screen point (transparent hit tests
// skipped: WM_NCHITTEST returning HTTRANSPARENT passes to the window below).
HWND WindowFromPoint(POINT point);
// The child (or parent itself) under a point in parent's client coordinates; null when
// outside the parent.
HWND ChildWindowFromPoint(HWND parent, POINT point);
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
HWND RealChildWindowFromPoint(HWND parent, POINT point);

// ---- Window data ----------------------------------------------------------------------------
// GWL_WNDPROC returns the procedure as LONG_PTR (convert back with WNDPROC(value)); setting it
// takes a LONG_PTR made from a WNDPROC. Indexes >= 0 address the window's extra bytes.
LONG_PTR GetWindowLong(HWND window, int index);
LONG_PTR SetWindowLong(HWND window, int index, LONG_PTR value);
inline LONG_PTR GetWindowLongPtr(HWND window, int index) { return GetWindowLong(window, index); }
inline LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value) { return SetWindowLong(window, index, value); }
// The procedure form of GWL_WNDPROC: returns the previous procedure.
WNDPROC SetWindowProc(HWND window, WNDPROC proc);
WNDPROC GetWindowProc(HWND window);
WORD GetWindowWord(HWND window, int index);
int GetDlgCtrlID(HWND window);
HWND GetDlgItem(HWND dialog, int id);

BOOL SetProp(HWND window, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND window, LPCSTR name);
HANDLE RemoveProp(HWND window, LPCSTR name);

// WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH through the window's procedure.
BOOL SetWindowText(HWND window, LPCSTR text);
int GetWindowText(HWND window, char* text, int maxCount);
std::string GetWindowText(HWND window);
int GetWindowTextLength(HWND window);

// ---- Window procedures ----------------------------------------------------------------------
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The default processing of every message (see DefWindowProc.cpp for the list).
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Messages -------------------------------------------------------------------------------
// Calls the window's procedure now (through the WH_CALLWNDPROC and WH_CALLWNDPROCRET hooks).
// From another thread the message waits in the window thread's queue and the caller blocks
// until it has been handled (handling messages sent to its own windows meanwhile).
// HWND_BROADCAST sends to every top-level window.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns FALSE on a bad window or when the receiving thread does not answer within timeout
// (real milliseconds).
LRESULT SendMessageTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                           UINT timeout, DWORD_PTR* result);
// Like SendMessage on the same thread; from another thread it does not wait.
BOOL SendNotifyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Messages come in this order: sent messages from other threads (handled inside the call),
// posted messages, input, WM_QUIT, WM_PAINT, WM_TIMER. hwnd null takes any message of the
// thread; first/last 0 take any number.
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
// Waits for a message; FALSE for WM_QUIT, -1 for a bad window.
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);
BOOL WaitMessage();
// Waits up to timeout ms (of the installed clock) for a message in the queue. TRUE when one came.
BOOL MsgWaitForInput(DWORD timeout);
// Posts WM_CHAR (WM_SYSCHAR) for a WM_KEYDOWN (WM_SYSKEYDOWN) of a key that makes a
// character with the current shift state. Returns whether it did.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// A message number in 0xC000..0xFFFF, the same for the same name (case-insensitive).
UINT RegisterWindowMessage(LPCSTR name);
// Sends (or, with BSF_POSTMESSAGE, posts) a message to this process's top-level windows unless
// BSF_IGNORECURRENTTASK, and posts a registered message (0xC000 and above) by name to the
// other processes of this user that hold a named mutex (rtl/Handles.h); such a process passes
// it to its top-level windows when it registered the same name. recipients (may be null):
// BSM_APPLICATIONS or BSM_ALLCOMPONENTS. Returns 1.
enum : DWORD { BSF_IGNORECURRENTTASK = 0x2, BSF_POSTMESSAGE = 0x10 };
enum : DWORD { BSM_ALLCOMPONENTS = 0x0, BSM_APPLICATIONS = 0x8 };
long BroadcastSystemMessage(DWORD flags, DWORD* recipients, UINT message, WPARAM wParam, LPARAM lParam);
BOOL InSendMessage();
DWORD InSendMessageEx(void* reserved);
BOOL ReplyMessage(LRESULT result);
DWORD GetMessageTime();
DWORD GetMessagePos();
DWORD GetQueueStatus(UINT flags);
namespace win {
// Whether PeekMessage could find or do anything on the calling thread now: a posted, sent or
// input message, WM_QUIT, a window to paint, a due timer, queued synchronised calls or changed
// system colours. Cheap when nothing is (no message built, no window walked), so that long runs
// can ask it between their steps and run the full loop only when it says yes.
bool AnyMessagePending();
}  // namespace win
// The values of GetQueueStatus.
enum : UINT {
  QS_KEY = 0x1, QS_MOUSEMOVE = 0x2, QS_MOUSEBUTTON = 0x4, QS_POSTMESSAGE = 0x8, QS_TIMER = 0x10,
  QS_PAINT = 0x20, QS_SENDMESSAGE = 0x40, QS_HOTKEY = 0x80, QS_MOUSE = 0x6, QS_INPUT = 0x7,
  QS_ALLEVENTS = 0xBF, QS_ALLINPUT = 0xFF,
};

// ---- Timers ---------------------------------------------------------------------------------
// Timers run on the installed clock. A due timer gives one WM_TIMER when the queue has nothing
// else (timers never pile up); with a TIMERPROC, DispatchMessage calls it instead of the
// window procedure. window null: a thread timer with a new id.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// ---- Hooks ----------------------------------------------------------------------------------
// Hooks of the calling thread (threadId 0 or the current thread): WH_CALLWNDPROC (lParam a
// CWPSTRUCT*), WH_CALLWNDPROCRET (CWPRETSTRUCT*), WH_GETMESSAGE (MSG*, wParam PM_REMOVE or
// PM_NOREMOVE), WH_KEYBOARD (wParam the key, lParam the key data; nonzero result eats the
// key), WH_MOUSE (wParam the message, lParam MOUSEHOOKSTRUCT*; nonzero result eats it).
// The newest hook is called first.
HHOOK SetWindowsHookEx(int type, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
