// Drawing objects: the GdiObject base, pens, brushes, palettes, stock objects, and the calls
// that select, query and delete any object.
#pragma once
#include <gdi/Color.h>

// Object types (GetObjectType).
enum : int {
  OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_METADC = 4, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7,
  OBJ_REGION = 8, OBJ_METAFILE = 9, OBJ_MEMDC = 10, OBJ_EXTPEN = 11, OBJ_ENHMETADC = 12,
  OBJ_ENHMETAFILE = 13,
};

// Every drawing object. A handle is a pointer to one; the object lives in the table of live
// objects from creation to DeleteObject. An object still selected into a device context is
// deleted when the last context lets go of it.
struct GdiObject {
  explicit GdiObject(int objectType);
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  virtual ~GdiObject();
  // GetObject: copies the object's description (LOGPEN, LOGBRUSH, BITMAP, DIBSECTION,
  // LOGFONT, palette entry count) into buffer; returns the bytes written, or the size needed
  // when buffer is null; 0 on failure.
  virtual int Describe(int size, void* buffer) const = 0;

  const int objectType;
  bool stock = false;        // stock objects ignore DeleteObject
  int selectedCount = 0;     // device contexts that have it selected
  bool deletePending = false;
};

namespace gdi {
// Adds a new object to the table of live objects and returns its handle (the font module
// registers its FontObject this way).
HGDIOBJ RegisterObject(GdiObject* object);
// True when handle is a live object (of the given OBJ_ type, unless type is 0).
bool IsLiveObject(HGDIOBJ handle, int type = 0);
// Called by GetStockObject for the stock fonts (OEM_FIXED_FONT .. DEFAULT_GUI_FONT); the font
// module installs it. Without one the stock fonts are null.
using StockFontFactory = HFONT (*)(int stockIndex);
void SetStockFontFactory(StockFontFactory factory);
}  // namespace gdi

// Pen styles (the low bits) and the extended pen bits.
enum : int {
  PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
  PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0xF,
  PS_ENDCAP_ROUND = 0x000, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_ENDCAP_MASK = 0xF00,
  PS_JOIN_ROUND = 0x0000, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000,
  PS_COSMETIC = 0, PS_GEOMETRIC = 0x10000, PS_TYPE_MASK = 0xF0000,
};
// Brush styles and hatch styles.
enum : int {
  BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_DIBPATTERN = 5,
  BS_DIBPATTERNPT = 6, BS_PATTERN8X8 = 7,
};
enum : int {
  HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
  HS_DIAGCROSS = 5,
};
// Stock objects.
enum : int {
  WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
  NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
  OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13,
  DEVICE_DEFAULT_FONT = 14, DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17,
  DC_BRUSH = 18, DC_PEN = 19,
};

struct LOGPEN {
  UINT lopnStyle = PS_SOLID;
  POINT lopnWidth{};  // only x is used
  COLORREF lopnColor = 0;
};
struct LOGBRUSH {
  UINT lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  std::uintptr_t lbHatch = 0;  // hatch style, or the HBITMAP of a pattern brush
};
struct EXTLOGPEN {
  DWORD elpPenStyle = 0;
  DWORD elpWidth = 0;
  UINT elpBrushStyle = BS_SOLID;
  COLORREF elpColor = 0;
  std::uintptr_t elpHatch = 0;
  DWORD elpNumEntries = 0;
  DWORD elpStyleEntry[1] = {0};
};

struct PALETTEENTRY {
  Byte peRed = 0;
  Byte peGreen = 0;
  Byte peBlue = 0;
  Byte peFlags = 0;
};
enum : int { PC_RESERVED = 1, PC_EXPLICIT = 2, PC_NOCOLLAPSE = 4 };
// A palette description: palNumEntries entries follow the header (palPalEntry[1] stands for
// the first of them, as in the platform's variable-length record).
struct LOGPALETTE {
  Word palVersion = 0x300;
  Word palNumEntries = 0;
  PALETTEENTRY palPalEntry[1];
};

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
// Geometric pens with a solid brush, end caps and joins; user styles are not supported.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// The bitmap is copied; a monochrome one draws its 0 bits in the text colour and its 1 bits in
// the background colour of the context it is used in.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HGDIOBJ GetStockObject(int index);
int GetObjectType(HGDIOBJ object);
// The description of an object (see GdiObject::Describe).
int GetObject(HGDIOBJ object, int size, void* buffer);
// Returns FALSE for a bad handle; stock objects stay.
BOOL DeleteObject(HGDIOBJ object);
// Selects a pen, brush, font or bitmap and returns the one it replaces (null on failure).
// For a region: makes a copy of it the clip region and returns its complexity cast to HGDIOBJ.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// The colour of the DC pen and DC brush stock objects.
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF SetDCPenColor(HDC dc, COLORREF color);

// Palettes.
HPALETTE CreatePalette(const LOGPALETTE* palette);
// The halftone palette (20 system colours and a 6x6x6 colour cube).
HPALETTE CreateHalftonePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
BOOL ResizePalette(HPALETTE palette, UINT count);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// The display is a true-colour device: realising maps nothing and returns 0.
UINT RealizePalette(HDC dc);
// The colour the context really shows for color (nearest colour-table entry on indexed bitmaps).
COLORREF GetNearestColor(HDC dc, COLORREF color);
// The 20 static colours of the system palette, then the halftone cube.
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
