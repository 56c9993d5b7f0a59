// Helpers shared by the built-in controls: the control object behind a window, notifications
// to the parent, colours asked of the parent, the default font and text measuring.
#pragma once
#include <string>

#include <gdi/Gdi.h>
#include <gdi/Text.h>
#include <win/CtlMessages.h>
#include <win/Input.h>
#include <win/Paint.h>
#include <win/System.h>
#include <win/Window.h>

namespace win::ctl {

// Every control keeps its object pointer in the first extra bytes of its window.
constexpr int kExtraBytes = int(sizeof(void*));

template <class T>
T* SelfOf(HWND window) {
  return reinterpret_cast<T*>(GetWindowLong(window, 0));
}
inline void SetSelf(HWND window, void* self) { SetWindowLong(window, 0, LONG_PTR(self)); }

// The object of a control window. It is made on WM_NCCREATE and let go on WM_NCDESTROY, but
// deleted only when the outermost of its message handlers returns, so a control destroyed
// from inside one of its own handlers (a parent that closes on a notification) is safe.
struct Control {
  HWND hwnd = nullptr;
  int depth = 0;
  bool destroyed = false;
  virtual ~Control() = default;
  virtual LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual void OnDestroy() {}
  // True once the window is gone: handlers stop touching it.
  bool Gone() const { return destroyed; }
};

template <class T>
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Control* self = SelfOf<Control>(hwnd);
  if (msg == WM_NCCREATE && !self) {
    T* made = new T;
    made->hwnd = hwnd;
    SetSelf(hwnd, static_cast<Control*>(made));
    self = made;
  }
  if (!self)
    return DefWindowProc(hwnd, msg, wParam, lParam);
  ++self->depth;
  LRESULT result;
  if (msg == WM_NCDESTROY) {
    self->destroyed = true;
    self->OnDestroy();
    SetSelf(hwnd, nullptr);
    result = DefWindowProc(hwnd, msg, wParam, lParam);
  } else {
    result = self->Handle(msg, wParam, lParam);
  }
  if (--self->depth == 0 && self->destroyed)
    delete self;
  return result;
}

// Registers one control class; false when it failed and was not registered before.
bool RegisterControlClass(const char* name, WNDPROCFN proc, UINT style, LPCSTR cursor,
                          HBRUSH background);

// The font controls draw with until WM_SETFONT gives them another: MS Sans Serif 8 pt.
HFONT DefaultFont();

// WM_COMMAND (id, code) to the parent, with the control as lParam.
void NotifyParent(HWND control, int code);
// Sends a WM_COMMAND notification for control to target.
void NotifyWindow(HWND target, HWND control, int code);

// Asks the parent for the brush and colours of a control (WM_CTLCOLORxxx); a parent that does
// not answer leaves the classic defaults: window text on the window colour for edits and lists,
// button text on the button face for the others.
// target: the window to ask (default: the control's parent).
HBRUSH ControlColor(HWND control, HDC dc, UINT message, HWND target = nullptr);

// Cached metrics of a font: the character height and the advance of each Windows-1252 code.
struct FontMetrics {
  HFONT font = nullptr;
  int height = 0;    // tmHeight
  int ascent = 0;
  int aveWidth = 0;
  int widths[256] = {};
  void Load(HFONT newFont);
  int TextWidth(const char* text, std::size_t count) const;
  int TextWidth(const std::string& text) const { return TextWidth(text.data(), text.size()); }
};

// A memory context for measuring text outside of painting.
HDC MeasureDC();

// Draws text grey and embossed, the look of disabled controls.
void DrawDisabledText(HDC dc, const std::string& text, RECT rect, UINT format);

// The owner of a control for owner-draw messages: its parent.
HWND OwnerOf(HWND control);

// The client rectangle of a window.
RECT ClientRect(HWND window);

// Paints through BeginPaint/EndPaint, or into the context a WM_PAINT/WM_PRINTCLIENT carries.
template <class F>
void Paint(HWND window, WPARAM wParam, F&& draw) {
  if (wParam) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    RECT rect = ClientRect(window);
    draw(dc, rect);
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (dc)
    draw(dc, ps.rcPaint);
  EndPaint(window, &ps);
}

// Registers the control classes when they are not (yet, or any longer) registered.
void EnsureControlClasses();
bool RegisterButtonClass();
bool RegisterStaticClass();
bool RegisterEditClass();
bool RegisterListBoxClasses();
bool RegisterComboBoxClass();
bool RegisterScrollBarClass();

bool IsWordChar(unsigned char c);
char ToUpper1252(char c);
char ToLower1252(char c);

}  // namespace win::ctl
