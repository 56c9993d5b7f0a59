// System metrics and parameters, sounds, the clipboard and message boxes.
#pragma once
#include <string>
#include <vector>

#include <gdi/Font.h>
#include <win/Messages.h>

// ---- Metrics --------------------------------------------------------------------------------
enum : int {
  SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
  SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CXFIXEDFRAME = 7,
  SM_CYFIXEDFRAME = 8, SM_CYVTHUMB = 9, SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12,
  SM_CXCURSOR = 13, SM_CYCURSOR = 14, SM_CYMENU = 15, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17,
  SM_CYKANJIWINDOW = 18, SM_MOUSEPRESENT = 19, SM_CYVSCROLL = 20, SM_CXHSCROLL = 21, SM_DEBUG = 22,
  SM_SWAPBUTTON = 23, SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30, SM_CYSIZE = 31,
  SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CXSIZEFRAME = 32, SM_CYSIZEFRAME = 33, SM_CXMINTRACK = 34,
  SM_CYMINTRACK = 35, SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CXICONSPACING = 38,
  SM_CYICONSPACING = 39, SM_MENUDROPALIGNMENT = 40, SM_DBCSENABLED = 42, SM_CMOUSEBUTTONS = 43,
  SM_CXEDGE = 45, SM_CYEDGE = 46, SM_CXMINSPACING = 47, SM_CYMINSPACING = 48, SM_CXSMICON = 49,
  SM_CYSMICON = 50, SM_CYSMCAPTION = 51, SM_CXSMSIZE = 52, SM_CYSMSIZE = 53, SM_CXMENUSIZE = 54,
  SM_CYMENUSIZE = 55, SM_ARRANGE = 56, SM_CXMINIMIZED = 57, SM_CYMINIMIZED = 58,
  SM_CXMAXTRACK = 59, SM_CYMAXTRACK = 60, SM_CXMAXIMIZED = 61, SM_CYMAXIMIZED = 62,
  SM_NETWORK = 63, SM_CLEANBOOT = 67, SM_CXDRAG = 68, SM_CYDRAG = 69, SM_SHOWSOUNDS = 70,
  SM_CXMENUCHECK = 71, SM_CYMENUCHECK = 72, SM_MOUSEWHEELPRESENT = 75, SM_XVIRTUALSCREEN = 76,
  SM_YVIRTUALSCREEN = 77, SM_CXVIRTUALSCREEN = 78, SM_CYVIRTUALSCREEN = 79, SM_CMONITORS = 80,
};
// The classic values (caption 18, scroll bars 16, edges 2, frames 4, dialog frames 3, ...);
// screen metrics follow the virtual desktop.
int GetSystemMetrics(int index);

enum : UINT {
  SPI_GETBEEP = 0x0001, SPI_GETKEYBOARDSPEED = 0x000A, SPI_GETICONTITLELOGFONT = 0x001F,
  SPI_GETKEYBOARDDELAY = 0x0016, SPI_GETDRAGFULLWINDOWS = 0x0026, SPI_GETNONCLIENTMETRICS = 0x0029,
  SPI_SETWORKAREA = 0x002F, SPI_GETWORKAREA = 0x0030, SPI_GETWHEELSCROLLLINES = 0x0068,
};
struct NONCLIENTMETRICS {
  UINT cbSize = sizeof(NONCLIENTMETRICS);
  int iBorderWidth = 0;
  int iScrollWidth = 0;
  int iScrollHeight = 0;
  int iCaptionWidth = 0;
  int iCaptionHeight = 0;
  LOGFONT lfCaptionFont;
  int iSmCaptionWidth = 0;
  int iSmCaptionHeight = 0;
  LOGFONT lfSmCaptionFont;
  int iMenuWidth = 0;
  int iMenuHeight = 0;
  LOGFONT lfMenuFont;
  LOGFONT lfStatusFont;
  LOGFONT lfMessageFont;
};
// SPI_GETWORKAREA (RECT*), SPI_SETWORKAREA, SPI_GETNONCLIENTMETRICS (NONCLIENTMETRICS*),
// SPI_GETICONTITLELOGFONT (LOGFONT*), SPI_GETWHEELSCROLLLINES (UINT*), SPI_GETDRAGFULLWINDOWS
// (BOOL*), SPI_GETBEEP (BOOL*), SPI_GETKEYBOARDDELAY/SPEED (int*).
BOOL SystemParametersInfo(UINT action, UINT param, void* data, UINT winIni);

namespace win {
// The fonts of the non-client area: the caption font (bold) and the message/menu font.
HFONT CaptionFont();
HFONT MessageFont();
}  // namespace win

// ---- Sounds ---------------------------------------------------------------------------------
enum : UINT { MB_SIMPLEBEEP = 0xFFFFFFFFu };
// Sounds are recorded (win::SoundLog), not played.
BOOL MessageBeep(UINT type);
BOOL Beep(DWORD frequency, DWORD duration);
namespace win {
struct SoundEvent {
  bool messageBeep = true;  // MessageBeep; false: Beep
  UINT type = 0;            // MessageBeep type
  DWORD frequency = 0;      // Beep
  DWORD duration = 0;
};
std::vector<SoundEvent>& SoundLog();
}  // namespace win

// ---- Clipboard ------------------------------------------------------------------------------
enum : UINT {
  CF_TEXT = 1, CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_SYLK = 4, CF_DIF = 5, CF_TIFF = 6,
  CF_OEMTEXT = 7, CF_DIB = 8, CF_PALETTE = 9, CF_PENDATA = 10, CF_RIFF = 11, CF_WAVE = 12,
  CF_UNICODETEXT = 13, CF_ENHMETAFILE = 14, CF_HDROP = 15, CF_LOCALE = 16,
};
// Movable memory blocks as clipboard data (GMEM_MOVEABLE/GMEM_ZEROINIT honoured). A handle is
// checked against the live blocks; a bad one makes the call fail.
enum : UINT { GMEM_FIXED = 0, GMEM_MOVEABLE = 0x2, GMEM_ZEROINIT = 0x40, GMEM_DDESHARE = 0x2000, GHND = 0x42 };
HANDLE GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HANDLE memory);
BOOL GlobalUnlock(HANDLE memory);
std::size_t GlobalSize(HANDLE memory);
HANDLE GlobalFree(HANDLE memory);  // null on success

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees the data and makes the opener the owner (WM_DESTROYCLIPBOARD to the former owner).
BOOL EmptyClipboard();
// The clipboard takes the data: a GlobalAlloc block for text and DIBs (CF_TEXT, CF_OEMTEXT,
// CF_UNICODETEXT, CF_DIB and registered formats) or an HBITMAP for CF_BITMAP. CF_TEXT also
// offers CF_UNICODETEXT and CF_OEMTEXT; CF_BITMAP also CF_DIB and the other way round.
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
UINT RegisterClipboardFormat(LPCSTR name);
int GetClipboardFormatName(UINT format, char* name, int maxCount);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
DWORD GetClipboardSequenceNumber();
namespace win {
// Shortcuts for text: the whole open/empty/set/close sequence.
bool SetClipboardText(const std::string& text);
std::string GetClipboardText();
// The clipboard is the X display's (shared with the display's other programs) under the SDL
// back end on X, and the program's own otherwise. A test names a display (":N") to share it
// with that display whatever the back end, and "" to leave the choice to the back end again;
// false when the display cannot be opened.
bool ShareClipboardWithDisplay(const std::string& display);
}  // namespace win

// ---- Message boxes --------------------------------------------------------------------------
enum : UINT {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5, MB_CANCELTRYCONTINUE = 0x6, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10,
  MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30,
  MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40, MB_USERICON = 0x80, MB_DEFBUTTON1 = 0x0,
  MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFBUTTON4 = 0x300, MB_APPLMODAL = 0x0,
  MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_HELP = 0x4000, MB_NOFOCUS = 0x8000,
  MB_SETFOREGROUND = 0x10000, MB_DEFAULT_DESKTOP_ONLY = 0x20000, MB_TOPMOST = 0x40000,
  MB_RIGHT = 0x80000, MB_RTLREADING = 0x100000, MB_TYPEMASK = 0xF, MB_ICONMASK = 0xF0,
  MB_DEFMASK = 0xF00, MB_MODEMASK = 0x3000, MB_MISCMASK = 0xC000,
};
// Shows a message box and returns the id of the button chosen (IDOK, IDYES, ...), or 0 on
// failure. Every call is recorded (win::MessageBoxLog). A scripted answer
// (win::PushMessageBoxAnswer) is taken first, without showing anything; otherwise the
// installed implementation runs (the dialog drawn on the desktop, which must not block on the
// headless desktop); without one the default button's id is returned at once.
// For programs started as separate processes (tests): the environment variable
// COLLECTION_MSGBOX_ANSWERS names a file of scripted answers (one id a line, read at the first
// box) and COLLECTION_MSGBOX_LOG a file each box is appended to (caption, type, result, text,
// tab-separated, with backslash, tab, CR and LF escaped as \\ \t \r \n).
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD languageId);

namespace win {
struct MessageBoxCall {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  UINT type = 0;
  int result = 0;
};
// The calls made so far (cleared by the test driver).
std::vector<MessageBoxCall>& MessageBoxLog();
// Scripted answers, taken first in first out; an answer may be any id, even one the box has
// no button for (the caller sees it as is).
void PushMessageBoxAnswer(int answer);
void ClearMessageBoxAnswers();
bool HasMessageBoxAnswers();
// The buttons of a type, in order, and the id of the default one (MB_DEFBUTTONn, clamped).
std::vector<int> MessageBoxButtons(UINT type);
int MessageBoxDefaultId(UINT type);
// The caption text of a button id ("OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&Yes",
// "&No", "&Close", "Help", "&Try Again", "&Continue").
const char* MessageBoxButtonText(int id);
// The dialog implementation: runs a modal box and returns the button id. Installed by the
// message-box dialog module; null restores the default (scripted/default answer only).
using MessageBoxImplementation = int (*)(HWND owner, const std::string& text,
                                         const std::string& caption, UINT type);
MessageBoxImplementation SetMessageBoxImplementation(MessageBoxImplementation impl);
}  // namespace win
