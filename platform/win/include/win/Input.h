// Keyboard, mouse, focus, activation, capture, cursors and carets.
#pragma once
#include <win/Messages.h>

// ---- Keyboard -------------------------------------------------------------------------------
// High bit (result < 0): the key is down as of the last message taken from the queue; low bit:
// toggled (Caps Lock, Num Lock, Scroll Lock).
SHORT GetKeyState(int virtualKey);
// The physical state now; bit 0 set when pressed since the last call.
SHORT GetAsyncKeyState(int virtualKey);
BOOL GetKeyboardState(BYTE* keyState);   // 256 bytes
BOOL SetKeyboardState(const BYTE* keyState);
// The character a key makes with the shift state (0 when none): letters, digits, punctuation
// of the US layout, Tab, Return, Escape, Backspace, Space; Ctrl+letter gives the control code.
UINT MapVirtualKey(UINT code, UINT mapType);
enum : UINT { MAPVK_VK_TO_VSC = 0, MAPVK_VSC_TO_VK = 1, MAPVK_VK_TO_CHAR = 2 };
SHORT VkKeyScan(char ch);  // low byte the key, high byte 1 = Shift, 2 = Ctrl, 4 = Alt

// ---- Accelerators ---------------------------------------------------------------------------
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// For a WM_KEYDOWN/WM_SYSKEYDOWN (or WM_CHAR for non-virtual entries) matching an entry,
// sends WM_COMMAND (HIWORD 1, LOWORD the command) to window and returns TRUE.
int TranslateAccelerator(HWND window, HACCEL table, MSG* msg);

// ---- Mouse ----------------------------------------------------------------------------------
BOOL GetCursorPos(POINT* point);
// Moves the pointer and generates the mouse move it causes.
BOOL SetCursorPos(int x, int y);
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);
BOOL SwapMouseButton(BOOL swap);
// Mouse messages go to the capturing window while a capture is set, with client coordinates
// that may be negative or beyond the client area. WM_CAPTURECHANGED goes to the window that
// loses the capture.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
BOOL DragDetect(HWND window, POINT point);

// ---- Cursors --------------------------------------------------------------------------------
enum : int {
  IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_UPARROW = 32516,
  IDC_SIZE = 32640, IDC_ICON = 32641, IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643,
  IDC_SIZEWE = 32644, IDC_SIZENS = 32645, IDC_SIZEALL = 32646, IDC_NO = 32648, IDC_HAND = 32649,
  IDC_APPSTARTING = 32650, IDC_HELP = 32651,
};
enum : int {
  IDI_APPLICATION = 32512, IDI_HAND = 32513, IDI_QUESTION = 32514, IDI_EXCLAMATION = 32515,
  IDI_ASTERISK = 32516, IDI_WINLOGO = 32517, IDI_WARNING = IDI_EXCLAMATION, IDI_ERROR = IDI_HAND,
  IDI_INFORMATION = IDI_ASTERISK,
};
// instance null with MAKEINTRESOURCE(IDC_xxx): a stock cursor (shared; never destroy it).
// Otherwise the cursor resource of the module (rtl resources), or null.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, int id);
// The same for icons (IDI_xxx stock icons, drawn by the window layer).
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HICON LoadIcon(HINSTANCE instance, int id);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Counts up and down; the cursor shows while the count is >= 0. Returns the new count.
int ShowCursor(BOOL show);
BOOL ClipCursor(const RECT* rect);

// ---- Focus and activation -------------------------------------------------------------------
// Sends WM_KILLFOCUS to the old focus window then WM_SETFOCUS to the new one; activates the new
// focus window's top-level window first. A SetFocus made from inside WM_KILLFOCUS wins: the
// window it names gets the focus, and the outer call sends no WM_SETFOCUS of its own.
// Returns the window that had the focus.
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
// Sends WM_ENABLE; a disabled window loses the focus (to nobody).
BOOL EnableWindow(HWND window, BOOL enable);
// Locks the z-order and activation during a modal loop: BeginModal disables every visible,
// enabled top-level window of the thread but `modal` (and its owned windows), enables `modal`
// itself (an outer modal loop may have disabled it) and returns a token; EndModal re-enables
// exactly the windows it disabled.
namespace win {
struct ModalToken;
ModalToken* BeginModal(HWND modal);
void EndModal(ModalToken* token);
}  // namespace win

// ---- Carets ---------------------------------------------------------------------------------
// One caret per thread, owned by a window; it blinks on the clock (GetCaretBlinkTime) by
// inverting its rectangle. bitmap null: a solid caret, (HBITMAP)1: a grey one.
BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND window);
BOOL HideCaret(HWND window);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);
