// Types of the window layer: handles, message parameters, window procedures and the records
// that messages and calls pass around.
//
// A window handle (HWND) is an opaque number: the window layer looks it up in its table of
// live windows, so a destroyed or made-up handle makes a call fail (IsWindow is FALSE)
// instead of touching freed memory.
//
// A window procedure (WNDPROC) is an opaque, reference-counted value that stands for a
// callable: a plain function, or a member function bound to an object. A window holds
// whichever procedure value was set last (by its class, or by SetWindowLong(GWL_WNDPROC)),
// so subclassing saves the previous value, chains to it with CallWindowProc and restores it
// later, exactly as on the platform. A procedure value stays alive while it runs, even when
// it is replaced or freed from inside itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <gdi/Handles.h>

struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HMENU__;
using HMENU = HMENU__*;
struct HHOOK__;
using HHOOK = HHOOK__*;
struct HACCEL__;
using HACCEL = HACCEL__*;
using HANDLE = void*;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using ATOM = Word;
using SHORT = std::int16_t;
using WORD = Word;
using BYTE = Byte;
using LPCSTR = const char*;

#ifndef TRUE
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
#endif

constexpr WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(std::uintptr_t v) { return BYTE(v & 0xFF); }
constexpr BYTE HIBYTE(std::uintptr_t v) { return BYTE((v >> 8) & 0xFF); }
constexpr LONG MAKELONG(WORD lo, WORD hi) { return LONG(DWORD(lo) | (DWORD(hi) << 16)); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return WPARAM(DWORD(MAKELONG(lo, hi))); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return LPARAM(MAKELONG(lo, hi)); }
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return LRESULT(MAKELONG(lo, hi)); }
// Signed coordinates packed in an lParam (mouse messages).
constexpr int GET_X_LPARAM(LPARAM l) { return int(SHORT(LOWORD(std::uintptr_t(l)))); }
constexpr int GET_Y_LPARAM(LPARAM l) { return int(SHORT(HIWORD(std::uintptr_t(l)))); }
constexpr SHORT GET_WHEEL_DELTA_WPARAM(WPARAM w) { return SHORT(HIWORD(w)); }
inline POINT MAKEPOINT(LPARAM l) { return POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }
// A resource given by number where a name is expected (cursor and icon ids).
inline LPCSTR MAKEINTRESOURCE(int id) { return reinterpret_cast<LPCSTR>(std::uintptr_t(WORD(id))); }
inline bool IS_INTRESOURCE(LPCSTR p) { return (std::uintptr_t(p) >> 16) == 0; }

// ---------------------------------------------------------------------------------------------
// Window procedures.

using WNDPROCFN = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WndProcCallable = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

namespace win {
struct ProcObject;  // the reference-counted callable behind a WNDPROC
}

class WNDPROC {
public:
  WNDPROC() = default;
  WNDPROC(std::nullptr_t) {}
  // A plain function: the same function always gives the same (permanent) value.
  WNDPROC(WNDPROCFN function);
  // The value kept in a LONG_PTR (what GetWindowLong(GWL_WNDPROC) returned). A number that
  // names no live procedure value gives a null WNDPROC (calls then go to DefWindowProc).
  explicit WNDPROC(LONG_PTR value);
  WNDPROC(const WNDPROC& other);
  WNDPROC& operator=(const WNDPROC& other);
  ~WNDPROC();

  explicit operator LONG_PTR() const { return LONG_PTR(object_); }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const WNDPROC& other) const { return object_ == other.object_; }
  bool operator==(std::nullptr_t) const { return object_ == nullptr; }
  win::ProcObject* Object() const { return object_; }

private:
  win::ProcObject* object_ = nullptr;  // holds one reference
};

// A procedure value bound to any callable (a lambda, an object and member). The value lives
// until FreeWndProc, and beyond that while a window still holds it or a call is running.
WNDPROC MakeWndProc(WndProcCallable callable);
template <class T>
WNDPROC MakeWndProc(T* object, LRESULT (T::*member)(HWND, UINT, WPARAM, LPARAM)) {
  return MakeWndProc([object, member](HWND h, UINT m, WPARAM w, LPARAM l) { return (object->*member)(h, m, w, l); });
}
// Lets go of a value made by MakeWndProc. A window that still holds it, or a call of it still
// running, keeps it alive, but from now on it no longer calls its callable (whose object may
// be gone): a message that reaches it goes to DefWindowProc instead.
void FreeWndProc(WNDPROC proc);

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using HOOKPROC = LRESULT (*)(int code, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// Callbacks of EnumWindows/EnumChildWindows may also be any callable.
using WindowEnumCallback = std::function<BOOL(HWND)>;

// ---------------------------------------------------------------------------------------------
// Records.

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt{};
};
using TMsg = MSG;

struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;  // also a system colour index + 1
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
};
using TWndClass = WNDCLASS;

struct WNDCLASSEX {
  UINT cbSize = sizeof(WNDCLASSEX);
  UINT style = 0;
  WNDPROC lpfnWndProc;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
  HICON hIconSm = nullptr;
};

struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  LONG style = 0;
  LPCSTR lpszName = nullptr;
  LPCSTR lpszClass = nullptr;
  DWORD dwExStyle = 0;
};

struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
};

struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];
  WINDOWPOS* lppos = nullptr;
};

struct MINMAXINFO {
  POINT ptReserved{};
  POINT ptMaxSize{};
  POINT ptMaxPosition{};
  POINT ptMinTrackSize{};
  POINT ptMaxTrackSize{};
};

// WM_HELP's lParam: what help was asked for (a control's window or a menu item) and where.
enum : int { HELPINFO_WINDOW = 0x0001, HELPINFO_MENUITEM = 0x0002 };
struct HELPINFO {
  UINT cbSize = sizeof(HELPINFO);
  int iContextType = HELPINFO_WINDOW;
  int iCtrlId = 0;
  HANDLE hItemHandle = nullptr;
  DWORD_PTR dwContextId = 0;
  POINT MousePos{};
};

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = 0;
  RECT rcPaint{};
  BOOL fRestore = 0;
  BOOL fIncUpdate = 0;
  BYTE rgbReserved[32] = {};
};

struct WINDOWPLACEMENT {
  UINT length = sizeof(WINDOWPLACEMENT);
  UINT flags = 0;
  UINT showCmd = 0;
  POINT ptMinPosition{};
  POINT ptMaxPosition{};
  RECT rcNormalPosition{};
};

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};

struct STYLESTRUCT {
  DWORD styleOld = 0;
  DWORD styleNew = 0;
};

struct CWPSTRUCT {
  LPARAM lParam = 0;
  WPARAM wParam = 0;
  UINT message = 0;
  HWND hwnd = nullptr;
};

struct CWPRETSTRUCT {
  LRESULT lResult = 0;
  LPARAM lParam = 0;
  WPARAM wParam = 0;
  UINT message = 0;
  HWND hwnd = nullptr;
};

struct MOUSEHOOKSTRUCT {
  POINT pt{};
  HWND hwnd = nullptr;
  UINT wHitTestCode = 0;
  DWORD_PTR dwExtraInfo = 0;
};

struct ACCEL {
  BYTE fVirt = 0;
  WORD key = 0;
  WORD cmd = 0;
};

struct COPYDATASTRUCT {
  DWORD_PTR dwData = 0;
  DWORD cbData = 0;
  void* lpData = nullptr;
};

struct TRACKMOUSEEVENT {
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = 0;
};
