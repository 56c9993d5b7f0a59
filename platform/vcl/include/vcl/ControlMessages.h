// Messages of the control layer: the message record that handlers receive, its typed views,
// the control notifications (CM_*, numbered from CM_BASE in the class library's order), the
// notifications a parent reflects back to the control they concern (CN_* = CN_BASE + WM_*),
// and the per-class message maps that dispatch a message by number to its handler.
//
// A class adds a handler with one line in its message map; the handler calls the inherited
// handling with INHERITED_MESSAGE (the ancestor's handler for that number, else the default
// handling). DECLARE_MESSAGE_MAP leaves the access public.
//
//   class TMyControl : public TCustomControl {
//     DECLARE_CLASS(TMyControl, TCustomControl)
//     DECLARE_MESSAGE_MAP
//     void WMSize(TWMSize& message);
//     void CMEnter(TMessage& message);
//   };
//   BEGIN_MESSAGE_MAP(TMyControl)
//     MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
//     MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
//   END_MESSAGE_MAP
//   void TMyControl::WMSize(TWMSize& message) { INHERITED_MESSAGE(message); ... }
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include <win/Messages.h>

class TObject;
class TControl;
class TDragObject;

// The record every handler receives: the number, the parameters and the result.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;

  WORD WParamLo() const { return LOWORD(WParam); }
  WORD WParamHi() const { return HIWORD(WParam); }
  WORD LParamLo() const { return LOWORD(std::uintptr_t(LParam)); }
  WORD LParamHi() const { return HIWORD(std::uintptr_t(LParam)); }
};

// A window procedure that hands every message to a member of object as a TMessage and
// returns the Result it sets: what a window is subclassed with on an object's behalf (the
// window keeps the object's procedure until it is replaced; FreeWndProc lets go of it).
template <class T>
WNDPROC MakeObjectInstance(T* object, void (T::*method)(TMessage&)) {
  return MakeWndProc([object, method](HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage message;
    message.Msg = msg;
    message.WParam = wParam;
    message.LParam = lParam;
    (object->*method)(message);
    return message.Result;
  });
}

// Typed views of TMessage (same layout; handlers take them by reference).
struct TWMKey : TMessage {
  WORD CharCode() const { return WORD(WParam); }
  void SetCharCode(WORD key) { WParam = key; }
  LPARAM KeyData() const { return LParam; }
};
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMChar = TWMKey;
using TWMSysKeyDown = TWMKey;
using TWMSysChar = TWMKey;
using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;
using TCMWantSpecialKey = TWMKey;

struct TWMMouse : TMessage {
  UINT Keys() const { return UINT(WParam); }
  int XPos() const { return GET_X_LPARAM(LParam); }
  int YPos() const { return GET_Y_LPARAM(LParam); }
  POINT Pos() const { return POINT{XPos(), YPos()}; }
};
using TWMLButtonDown = TWMMouse;
using TWMLButtonUp = TWMMouse;
using TWMMouseMove = TWMMouse;
using TCMHitTest = TWMMouse;

struct TWMPaint : TMessage {
  HDC DC() const { return reinterpret_cast<HDC>(WParam); }
};
using TWMEraseBkgnd = TWMPaint;

struct TWMSize : TMessage {
  UINT SizeType() const { return UINT(WParam); }
  int Width() const { return LParamLo(); }
  int Height() const { return LParamHi(); }
};

struct TWMSetFocus : TMessage {
  HWND FocusedWnd() const { return reinterpret_cast<HWND>(WParam); }
};
using TWMKillFocus = TWMSetFocus;

struct TWMCommand : TMessage {
  WORD ItemID() const { return WParamLo(); }
  WORD NotifyCode() const { return WParamHi(); }
  HWND Ctl() const { return reinterpret_cast<HWND>(LParam); }
};

struct TWMScroll : TMessage {
  int ScrollCode() const { return short(WParamLo()); }
  int Pos() const { return short(WParamHi()); }
  HWND ScrollBar() const { return reinterpret_cast<HWND>(LParam); }
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

struct TWMWindowPosMsg : TMessage {
  WINDOWPOS* WindowPos() const { return reinterpret_cast<WINDOWPOS*>(LParam); }
};
using TWMWindowPosChanged = TWMWindowPosMsg;
using TWMWindowPosChanging = TWMWindowPosMsg;

// CM_CANCELMODE, CM_FOCUSCHANGED, CM_ENTER...: the sender or the control concerned.
struct TCMControl : TMessage {
  TControl* Control() const { return reinterpret_cast<TControl*>(LParam); }
};
using TCMCancelMode = TCMControl;
using TCMFocusChanged = TCMControl;

// ---- Control notifications ------------------------------------------------------------------
enum : UINT {
  CM_BASE = 0xB000,
  CM_ACTIVATE = CM_BASE + 0,
  CM_DEACTIVATE = CM_BASE + 1,
  CM_GOTFOCUS = CM_BASE + 2,
  CM_LOSTFOCUS = CM_BASE + 3,
  CM_CANCELMODE = CM_BASE + 4,
  CM_DIALOGKEY = CM_BASE + 5,
  CM_DIALOGCHAR = CM_BASE + 6,
  CM_FOCUSCHANGED = CM_BASE + 7,
  CM_PARENTFONTCHANGED = CM_BASE + 8,
  CM_PARENTCOLORCHANGED = CM_BASE + 9,
  CM_HITTEST = CM_BASE + 10,
  CM_VISIBLECHANGED = CM_BASE + 11,
  CM_ENABLEDCHANGED = CM_BASE + 12,
  CM_COLORCHANGED = CM_BASE + 13,
  CM_FONTCHANGED = CM_BASE + 14,
  CM_CURSORCHANGED = CM_BASE + 15,
  CM_CTL3DCHANGED = CM_BASE + 16,
  CM_PARENTCTL3DCHANGED = CM_BASE + 17,
  CM_TEXTCHANGED = CM_BASE + 18,
  CM_MOUSEENTER = CM_BASE + 19,
  CM_MOUSELEAVE = CM_BASE + 20,
  CM_MENUCHANGED = CM_BASE + 21,
  CM_APPKEYDOWN = CM_BASE + 22,
  CM_APPSYSCOMMAND = CM_BASE + 23,
  CM_BUTTONPRESSED = CM_BASE + 24,
  CM_SHOWINGCHANGED = CM_BASE + 25,
  CM_ENTER = CM_BASE + 26,
  CM_EXIT = CM_BASE + 27,
  CM_DESIGNHITTEST = CM_BASE + 28,
  CM_ICONCHANGED = CM_BASE + 29,
  CM_WANTSPECIALKEY = CM_BASE + 30,
  CM_INVOKEHELP = CM_BASE + 31,
  CM_WINDOWHOOK = CM_BASE + 32,
  CM_RELEASE = CM_BASE + 33,
  CM_SHOWHINTCHANGED = CM_BASE + 34,
  CM_PARENTSHOWHINTCHANGED = CM_BASE + 35,
  CM_SYSCOLORCHANGE = CM_BASE + 36,
  CM_WININICHANGE = CM_BASE + 37,
  CM_FONTCHANGE = CM_BASE + 38,
  CM_TIMECHANGE = CM_BASE + 39,
  CM_TABSTOPCHANGED = CM_BASE + 40,
  CM_UIACTIVATE = CM_BASE + 41,
  CM_UIDEACTIVATE = CM_BASE + 42,
  CM_DOCWINDOWACTIVATE = CM_BASE + 43,
  CM_CONTROLLISTCHANGE = CM_BASE + 44,
  CM_GETDATALINK = CM_BASE + 45,
  CM_CHILDKEY = CM_BASE + 46,
  CM_DRAG = CM_BASE + 47,
  CM_HINTSHOW = CM_BASE + 48,
  CM_DIALOGHANDLE = CM_BASE + 49,
  CM_ISTOOLCONTROL = CM_BASE + 50,
  CM_RECREATEWND = CM_BASE + 51,
  CM_INVALIDATE = CM_BASE + 52,
  CM_SYSFONTCHANGED = CM_BASE + 53,
  CM_CONTROLCHANGE = CM_BASE + 54,
  CM_CHANGED = CM_BASE + 55,
};

// ---- Notifications reflected to the control they concern ------------------------------------
enum : UINT {
  CN_BASE = 0xBC00,
  CN_CHARTOITEM = CN_BASE + WM_CHARTOITEM,
  CN_COMMAND = CN_BASE + WM_COMMAND,
  CN_COMPAREITEM = CN_BASE + WM_COMPAREITEM,
  CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN,
  CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG,
  CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT,
  CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX,
  CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX,
  CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR,
  CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC,
  CN_DELETEITEM = CN_BASE + WM_DELETEITEM,
  CN_DRAWITEM = CN_BASE + WM_DRAWITEM,
  CN_HSCROLL = CN_BASE + WM_HSCROLL,
  CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM,
  CN_PARENTNOTIFY = CN_BASE + WM_PARENTNOTIFY,
  CN_VKEYTOITEM = CN_BASE + WM_VKEYTOITEM,
  CN_VSCROLL = CN_BASE + WM_VSCROLL,
  CN_KEYDOWN = CN_BASE + WM_KEYDOWN,
  CN_KEYUP = CN_BASE + WM_KEYUP,
  CN_CHAR = CN_BASE + WM_CHAR,
  CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN,
  CN_SYSCHAR = CN_BASE + WM_SYSCHAR,
  CN_NOTIFY = CN_BASE + WM_NOTIFY,
};

// CM_DRAG: what the drag is telling the target (WParam) and the record in LParam.
enum TDragMessage { dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel, dmFindTarget };
struct TDragRec {
  POINT Pos{};                   // screen coordinates
  TDragObject* Source = nullptr;
  void* Target = nullptr;        // the target control (TControl*)
};

// CM_HINTSHOW: LParam points at this record; a nonzero result suppresses the hint.
struct THintInfo {
  TControl* HintControl = nullptr;
  POINT CursorPos{};             // client coordinates of HintControl
  int HintMaxWidth = 0;
  std::int32_t HintColor = 0;
  RECT CursorRect{};
  POINT HintPos{};               // screen coordinates
  std::string* HintStr = nullptr;
  int ReshowTimeout = 0;
  int HideTimeout = 0;
};

// ---- Message maps ---------------------------------------------------------------------------
struct TMessageEntry {
  UINT Msg;
  void (*Call)(TObject* self, TMessage& message);
};
struct TMessageMap {
  const TMessageMap* (*Parent)();  // null at the root
  const TMessageEntry* Entries;
  std::size_t Count;
};

#define DECLARE_MESSAGE_MAP                                \
 public:                                                   \
  static const TMessageMap* StaticMessageMap();            \
  const TMessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(Class)                                                      \
  const TMessageMap* Class::GetMessageMap() const { return StaticMessageMap(); }      \
  const TMessageMap* Class::StaticMessageMap() {                                      \
    using MessageMapClass = Class;                                                    \
    static const TMessageEntry entries[] = {

#define MESSAGE_HANDLER(Msg, MessageType, Method)                                     \
  {UINT(Msg), [](TObject* self, TMessage& message) {                                  \
     static_cast<MessageMapClass*>(self)->Method(static_cast<MessageType&>(message)); \
   }},

#define END_MESSAGE_MAP                                                               \
  };                                                                                  \
  static const TMessageMap map{&MessageMapClass::inherited::StaticMessageMap, entries, \
                               sizeof entries / sizeof entries[0]};                   \
  return &map;                                                                        \
  }

// Inside a handler: the handling of the same message by the ancestors of the class the
// handler belongs to (their handler, else DefaultHandler).
#define INHERITED_MESSAGE(message) \
  this->DispatchFrom(inherited::StaticMessageMap(), static_cast<TMessage&>(message))
