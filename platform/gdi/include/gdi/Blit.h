// Block transfers with ternary raster operations. Any of the 256 operations works: the high
// word's low byte is the truth table of the result over pattern (0xF0), source (0xCC) and
// destination (0xAA). Between depths: a colour source drawn on a monochrome destination gives
// 1 (white) where it equals the source context's background colour and 0 elsewhere; a
// monochrome source drawn on a colour destination takes the destination context's text
// colour for 0 bits and its background colour for 1 bits.
#pragma once
#include <gdi/DeviceContext.h>

enum : DWORD {
  SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
  SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA,
  MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
  DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
  NOMIRRORBITMAP = 0x80000000, CAPTUREBLT = 0x40000000,
};
// MaskBlt's operation word: foreground ROP3 in the low bytes, background in the high byte.
constexpr DWORD MAKEROP4(DWORD fore, DWORD back) { return ((back << 8) & 0xFF000000u) | fore; }

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
// Negative widths or heights mirror. Shrinking uses the context's stretch mode (BLACKONWHITE
// ANDs dropped rows and columns, WHITEONBLACK ORs them, COLORONCOLOR and HALFTONE drop them).
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sourceWidth, int sourceHeight, DWORD rop);
// rop4's low ROP where the mask bit is 1, the high one where it is 0 (mask may be null).
BOOL MaskBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
             HBITMAP mask, int maskX, int maskY, DWORD rop4);
// Copies (stretching) the source pixels whose colour is not transparentColor.
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                    int sourceWidth, int sourceHeight, UINT transparentColor);

struct BLENDFUNCTION {
  Byte BlendOp = 0;             // AC_SRC_OVER
  Byte BlendFlags = 0;
  Byte SourceConstantAlpha = 255;
  Byte AlphaFormat = 0;         // AC_SRC_ALPHA: the source has premultiplied alpha
};
enum : Byte { AC_SRC_OVER = 0, AC_SRC_ALPHA = 1 };
BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend);

namespace gdi {
// The result of a ternary raster operation (its index 0..255) on 32-bit words.
inline std::uint32_t Rop3(unsigned index, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t r = 0;
  for (unsigned k = 0; k < 8; ++k)
    if (index & (1u << k))
      r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
  return r;
}
}  // namespace gdi
