// Logical fonts: LOGFONT and CreateFont, the stock fonts, TEXTMETRIC and the measuring calls.
//
// The classic faces map to DejaVu: "MS Sans Serif", "Arial", "Tahoma", "Verdana", "System",
// "Helvetica", "MS Shell Dlg" to DejaVu Sans; "Times New Roman", "Times", "MS Serif", "Georgia"
// to DejaVu Serif; "Courier New", "Courier", "FixedSys", "Terminal", "Lucida Console" to DejaVu
// Sans Mono; an unknown face follows its pitch and family bits. A negative height is the
// character height in pixels, a positive one the cell height (ascent + descent); weights from
// FW_SEMIBOLD up are bold. Advances are whole pixels; text is measured without kerning.
#pragma once
#include <memory>
#include <string>

#include <gdi/Objects.h>

namespace gdi {
class FontInstance;
}

constexpr int LF_FACESIZE = 32;

enum : int {
  FW_DONTCARE = 0, FW_THIN = 100, FW_EXTRALIGHT = 200, FW_LIGHT = 300, FW_NORMAL = 400,
  FW_MEDIUM = 500, FW_SEMIBOLD = 600, FW_BOLD = 700, FW_EXTRABOLD = 800, FW_HEAVY = 900,
};
enum : int {
  ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, MAC_CHARSET = 77, SHIFTJIS_CHARSET = 128,
  HANGEUL_CHARSET = 129, JOHAB_CHARSET = 130, GB2312_CHARSET = 134, CHINESEBIG5_CHARSET = 136,
  GREEK_CHARSET = 161, TURKISH_CHARSET = 162, VIETNAMESE_CHARSET = 163, HEBREW_CHARSET = 177,
  ARABIC_CHARSET = 178, BALTIC_CHARSET = 186, RUSSIAN_CHARSET = 204, THAI_CHARSET = 222,
  EASTEUROPE_CHARSET = 238, OEM_CHARSET = 255,
};
enum : int {
  DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2,
  FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40,
  FF_DECORATIVE = 0x50,
};
// TEXTMETRIC pitch bits. TMPF_FIXED_PITCH is set for variable-pitch fonts, as the platform
// defines it.
enum : int { TMPF_FIXED_PITCH = 1, TMPF_VECTOR = 2, TMPF_TRUETYPE = 4, TMPF_DEVICE = 8 };
enum : int {
  OUT_DEFAULT_PRECIS = 0, OUT_STRING_PRECIS = 1, OUT_CHARACTER_PRECIS = 2, OUT_STROKE_PRECIS = 3,
  OUT_TT_PRECIS = 4, OUT_DEVICE_PRECIS = 5, OUT_RASTER_PRECIS = 6, OUT_TT_ONLY_PRECIS = 7,
  CLIP_DEFAULT_PRECIS = 0, CLIP_CHARACTER_PRECIS = 1, CLIP_STROKE_PRECIS = 2,
  DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2, NONANTIALIASED_QUALITY = 3,
  ANTIALIASED_QUALITY = 4,
};

struct LOGFONT {
  LONG lfHeight = 0;
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 0;
  Byte lfItalic = 0;
  Byte lfUnderline = 0;
  Byte lfStrikeOut = 0;
  Byte lfCharSet = 0;
  Byte lfOutPrecision = 0;
  Byte lfClipPrecision = 0;
  Byte lfQuality = 0;
  Byte lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};
using LOGFONTA = LOGFONT;
using TLogFont = LOGFONT;

struct TEXTMETRIC {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  LONG tmOverhang = 0;
  LONG tmDigitizedAspectX = 0;
  LONG tmDigitizedAspectY = 0;
  char tmFirstChar = 0;
  char tmLastChar = 0;
  char tmDefaultChar = 0;
  char tmBreakChar = 0;
  Byte tmItalic = 0;
  Byte tmUnderlined = 0;
  Byte tmStruckOut = 0;
  Byte tmPitchAndFamily = 0;
  Byte tmCharSet = 0;
};
using TEXTMETRICA = TEXTMETRIC;
using TTextMetric = TEXTMETRIC;

// A logical font object (HFONT). The scaled face is looked up on first use and shared with
// every other font asking for the same thing.
struct FontObject : GdiObject {
  explicit FontObject(const LOGFONT& logFont);
  ~FontObject() override;
  int Describe(int size, void* buffer) const override;
  gdi::FontInstance& Instance();
  // 1-bit glyphs: NONANTIALIASED_QUALITY asks for them.
  bool NonAntialiased() const { return logFont.lfQuality == NONANTIALIASED_QUALITY; }

  const LOGFONT logFont;

private:
  std::shared_ptr<gdi::FontInstance> instance_;
};

HFONT CreateFontIndirect(const LOGFONT* logFont);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outputPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName);

// Metrics of the font selected into dc.
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
// Advances of the characters first..last (Windows-1252 codes) into widths.
BOOL GetCharWidth(HDC dc, UINT first, UINT last, int* widths);
BOOL GetCharWidth32(HDC dc, UINT first, UINT last, int* widths);
// Width (advances plus the character extra) and height (tmHeight) of count characters.
BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size);
BOOL GetTextExtentPoint(HDC dc, const char* text, int count, SIZE* size);
// How many characters fit in maxExtent (fit may be null) and their cumulative widths.
BOOL GetTextExtentExPoint(HDC dc, const char* text, int count, int maxExtent, int* fit,
                          int* partialWidths, SIZE* size);
// The face name of the selected font; returns its length (copied up to count - 1 characters).
int GetTextFace(HDC dc, int count, char* faceName);

namespace gdi {
// The font object of a handle (nullptr unless a live font).
FontObject* FontOf(HFONT font);
// The font a context draws with: the selected one, or the stock system font.
FontObject* CurrentFontOf(HDC dc);
// The character height in pixels for a point size at a resolution: -(points * dpi / 72).
int HeightFromPointSize(int points, int dpi);
// Metrics of a font without a context.
void FillTextMetrics(FontObject* font, TEXTMETRIC* metrics);
}  // namespace gdi
