// Bitmaps: device-dependent ones (CreateBitmap, CreateCompatibleBitmap) and device-independent
// ones (DIB sections) at 1, 4, 8, 16, 24 and 32 bits, top-down or bottom-up, and the calls that
// move pixels between them and DIB memory. All bitmaps keep their bits in the DIB layout.
#pragma once
#include <memory>

#include <gdi/Surface.h>

enum : DWORD { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5 };
enum : UINT { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
enum : DWORD { CBM_INIT = 4 };

struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  Word bmPlanes = 1;
  Word bmBitsPixel = 0;
  void* bmBits = nullptr;  // DIB sections only
};

struct BITMAPINFOHEADER {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;  // negative: top-down
  Word biPlanes = 1;
  Word biBitCount = 0;
  DWORD biCompression = BI_RGB;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// The header followed by the colour table (or the three BI_BITFIELDS masks); bmiColors[1]
// stands for the first entry of the variable-length table.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3] = {0, 0, 0};
  void* dshSection = nullptr;
  DWORD dsOffset = 0;
};

// The size of a BITMAPINFO with its colour table or masks, as given by its header.
std::size_t BitmapInfoSize(const BITMAPINFOHEADER& header);

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
// A bitmap of the context's format (a fresh memory context gives a monochrome bitmap); dc
// null means the screen (32 bits).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Only DIB_RGB_COLORS (DIB_PAL_COLORS reads indexes into the context's palette). bits
// receives the pixel memory; section and offset must be null/0.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// Reads lines [start, start + lines) (counted from the bottom for bottom-up formats) into bits
// in the format of info; bits null fills in info (size, colour table) only. Returns lines copied.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sx, int sy, UINT start,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size);

namespace gdi {
// The pixels of a bitmap (nullptr for a handle that is not a live bitmap). Writing into them
// is drawing on the bitmap.
Surface* SurfaceOf(HBITMAP bitmap);
// A DIB section that takes over a surface (as made by the codecs).
HBITMAP CreateBitmapFromSurface(std::unique_ptr<Surface> surface);
// Reads a BITMAPINFO and its bits (with bounds: infoSize and bitsSize are the bytes
// available) into a new surface. Throws EInvalidGraphic.
std::unique_ptr<Surface> SurfaceFromDib(const Byte* info, std::size_t infoSize, const Byte* bits,
                                        std::size_t bitsSize);
}  // namespace gdi
