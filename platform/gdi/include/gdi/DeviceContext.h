// Device contexts: a drawing state (selected objects, colours, modes, origins, clip region)
// over a surface. A memory context draws on the bitmap selected into it; the window layer
// makes contexts over its frame buffer with an origin (the window's place on the surface) and
// a visible region. Logical coordinates become device coordinates by the window and viewport
// origins (device = logical - window origin + viewport origin), and device coordinates become
// surface coordinates by the context's origin.
#pragma once
#include <memory>
#include <vector>

#include <gdi/Objects.h>
#include <gdi/Region.h>

// Background modes, raster operations of pens (ROP2), map modes, stretch modes, text alignment.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int {
  R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
  R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
  R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16,
};
enum : int { MM_TEXT = 1 };
enum : int {
  BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4,
  STRETCH_ANDSCANS = 1, STRETCH_ORSCANS = 2, STRETCH_DELETESCANS = 3, STRETCH_HALFTONE = 4,
};
enum : UINT {
  TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0,
  TA_BOTTOM = 8, TA_BASELINE = 24, TA_RTLREADING = 256,
};
enum : int { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };
// GetDeviceCaps indexes.
enum : int {
  DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10,
  BITSPIXEL = 12, PLANES = 14, NUMBRUSHES = 16, NUMPENS = 18, NUMFONTS = 22, NUMCOLORS = 24,
  ASPECTX = 40, ASPECTY = 42, ASPECTXY = 44, LOGPIXELSX = 88, LOGPIXELSY = 90, SIZEPALETTE = 104,
  NUMRESERVED = 106, COLORRES = 108, RASTERCAPS = 38,
};
enum : int { DT_RASDISPLAY = 1, RC_BITBLT = 1, RC_PALETTE = 0x100, RC_DIBTODEV = 0x200, RC_STRETCHBLT = 0x800 };

// The drawing state that SaveDC keeps and RestoreDC brings back.
struct DcState {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  COLORREF dcBrushColor = 0xFFFFFF;
  COLORREF dcPenColor = 0x000000;
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  int rop2 = R2_COPYPEN;
  int polyFillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  int mapMode = MM_TEXT;
  int arcDirection = AD_COUNTERCLOCKWISE;
  int textCharacterExtra = 0;
  int breakExtra = 0;   // SetTextJustification
  int breakCount = 0;
  POINT viewportOrg{};
  POINT windowOrg{};
  POINT brushOrg{};
  POINT currentPos{};
  bool hasClip = false;
  gdi::Region clip;      // the clip region in device coordinates when hasClip
};

class DeviceContext {
public:
  // A memory context: draws on the bitmap selected into it (at first a 1x1 monochrome one).
  DeviceContext();
  // A context over a surface the caller keeps alive (the window layer's frame buffer):
  // origin is the context's (0, 0) on the surface, visible the part it may draw, in device
  // coordinates (an empty region means nothing is visible).
  DeviceContext(gdi::Surface* surface, POINT origin, const gdi::Region& visible);
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  bool IsMemoryDC() const { return memory_; }
  gdi::Surface* GetSurface() const;
  POINT GetOrigin() const { return origin_; }
  void SetOrigin(POINT origin);
  // The window layer changes the visible part (device coordinates) as windows move.
  void SetVisibleRegion(const gdi::Region& visible);
  const gdi::Region& GetVisibleRegion() const { return visible_; }

  DcState& State() { return state_; }
  const DcState& State() const { return state_; }

  // Logical point to surface point, and back.
  POINT ToSurface(POINT logical) const;
  POINT ToSurface(int x, int y) const { return ToSurface(POINT{x, y}); }
  POINT FromSurface(POINT surfacePoint) const;
  // Logical to device (without the context origin).
  POINT ToDevice(POINT logical) const;
  // The region drawing may touch, in surface coordinates: the surface, the visible region
  // and the clip region intersected. Recomputed after changes.
  const gdi::Region& SurfaceClip() const;
  void InvalidateClip() { clipValid_ = false; }

  // The surface value of a colour in this context (palette indexes resolved through the
  // selected palette, indexed surfaces mapped to the nearest entry).
  std::uint32_t ValueOf(COLORREF color) const;
  // Colour resolved to RGB (PALETTEINDEX through the selected palette).
  COLORREF ResolveColor(COLORREF color) const;

  // Helpers for text output, in surface coordinates, clipped by SurfaceClip.
  // Fills rect with a colour (a plain copy, ignoring the pen mode).
  void FillSurfaceRect(const RECT& surfaceRect, COLORREF color);
  // Draws a glyph coverage mask (0 = none .. 255 = full) in color: blended on direct-colour
  // surfaces, set where coverage >= 128 on indexed ones.
  void BlendMask(int surfaceX, int surfaceY, const Byte* coverage, int width, int height,
                 int pitch, COLORREF color);

  std::vector<DcState>& SavedStates() { return saved_; }

  // Object selection bookkeeping (used by SelectObject and RestoreDC).
  void Retain(HGDIOBJ object);
  void Release(HGDIOBJ object);

private:
  bool memory_ = true;
  gdi::Surface* surface_ = nullptr;   // non-memory contexts
  POINT origin_{};
  gdi::Region visible_;
  bool visibleAll_ = true;            // memory contexts: the whole bitmap
  DcState state_;
  std::vector<DcState> saved_;
  mutable gdi::Region clipCache_;
  mutable bool clipValid_ = false;
};

// The screen's resolution in pixels per inch (LOGPIXELSX/Y); 96 unless changed.
int GetScreenDpi();
void SetScreenDpi(int dpi);

// Memory contexts compatible with the screen (dc may be null) or with a context.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
namespace gdi {
// A context over a surface the caller keeps alive (see DeviceContext); delete with DeleteDC.
HDC CreateSurfaceDC(Surface* surface, POINT origin, const Region& visible);
bool IsLiveDC(HDC dc);
}  // namespace gdi

int SaveDC(HDC dc);
// level > 0: back to the state saved as that level; level < 0: relative to the latest.
BOOL RestoreDC(HDC dc, int level);
int GetDeviceCaps(HDC dc, int index);

COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetMapMode(HDC dc, int mode);  // only MM_TEXT
int GetMapMode(HDC dc);
int SetArcDirection(HDC dc, int direction);
int GetArcDirection(HDC dc);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC dc, POINT* origin);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetBrushOrgEx(HDC dc, POINT* origin);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);
// The context's origin on its surface (window contexts: the window's place).
BOOL GetDCOrgEx(HDC dc, POINT* origin);
BOOL GetCurrentPositionEx(HDC dc, POINT* position);

// Clipping. Regions given and returned are in device coordinates.
int SelectClipRgn(HDC dc, HRGN region);  // null region: no clip region
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);  // logical
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);  // logical
int OffsetClipRgn(HDC dc, int dx, int dy);
// 1 and a copy in region when there is a clip region, 0 when none, -1 on error.
int GetClipRgn(HDC dc, HRGN region);
// The bounds of what may be drawn, in logical coordinates; returns its complexity.
int GetClipBox(HDC dc, RECT* rect);
BOOL RectVisible(HDC dc, const RECT* rect);  // logical
BOOL PtVisible(HDC dc, int x, int y);        // logical
