// Colours: COLORREF (0x00BBGGRR), the class library's TColor (system colours are 0x80000000
// plus the colour index), the system colour table with the classic Windows scheme, and the
// clXxx constants.
#pragma once
#include <classes/GraphicsTypes.h>
#include <gdi/Handles.h>

constexpr COLORREF RGB(Byte r, Byte g, Byte b) {
  return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr Byte GetRValue(COLORREF c) { return Byte(c & 0xFF); }
constexpr Byte GetGValue(COLORREF c) { return Byte((c >> 8) & 0xFF); }
constexpr Byte GetBValue(COLORREF c) { return Byte((c >> 16) & 0xFF); }
// A colour that names an entry of the palette selected into the device context.
constexpr COLORREF PALETTEINDEX(Word index) { return 0x01000000u | index; }
// A colour matched against the selected palette.
constexpr COLORREF PALETTERGB(Byte r, Byte g, Byte b) { return 0x02000000u | RGB(r, g, b); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// System colour indexes.
enum : int {
  COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION = 27, COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_DESKTOP = COLOR_BACKGROUND, COLOR_3DFACE = COLOR_BTNFACE, COLOR_3DSHADOW = COLOR_BTNSHADOW,
  COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT, COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT,
  COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT,
};
constexpr int SYS_COLOR_COUNT = 29;

// The system colour of an index (the classic Windows scheme unless changed); 0 for an
// unknown index.
COLORREF GetSysColor(int index);
// Changes system colours (the window layer repaints); the brushes of GetSysColorBrush follow.
BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors);
// Counts the SetSysColors calls, so that a loop polling for changed colours can tell cheaply
// that nothing changed since it last looked.
unsigned GetSysColorsChangeCount();
// A shared brush of a system colour; never delete it.
HBRUSH GetSysColorBrush(int index);

// TColor (COLORREF values, or 0x80000000 + a system colour index) and the clXxx constants
// come from the class library's value types.
constexpr TColor clSystemColor = TColor(0x80000000u);

// A system colour becomes its current RGB value; other values pass unchanged.
COLORREF ColorToRGB(TColor color);
