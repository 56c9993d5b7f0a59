// Logical font objects, the stock fonts and the measuring calls (GetTextMetrics,
// GetTextExtentPoint32, GetCharWidth, GetTextFace).
#include <gdi/DeviceContext.h>
#include <gdi/Font.h>

#include "FontEngine.h"

#include <algorithm>
#include <cstring>
#include <mutex>

// Turns LOGFONT descriptions into registered font objects and answers the text measuring calls
// from them. A measuring call checks the device context, finds its selected font through
// CurrentFontOf, falling back to the stock system font, and reads advances or metrics from the
// engine instance behind that font. The instance is acquired on first use and then held by the
// font object. Stock fonts take the same path but are built on demand by a factory that a static
// object installs.
FontObject::FontObject(const LOGFONT& lf) : GdiObject(OBJ_FONT), logFont(lf) {}

FontObject::~FontObject() = default;

// A null buffer asks for the size needed, whatever size says. Otherwise a short buffer receives
// the leading part of the LOGFONT and the return value is the number of bytes copied.
int FontObject::Describe(int size, void* buffer) const {
  const int need = static_cast<int>(sizeof(LOGFONT));
  if (!buffer) return need;
  if (size <= 0) return 0;
  const int n = std::min(size, need);
  std::memcpy(buffer, &logFont, static_cast<std::size_t>(n));
  return n;
}

// Acquires on first use, so creating a font touches no font file. If AcquireFont throws, instance_
// stays empty and the next call tries again. Once set it is not refreshed, so later changes to
// logFont have no effect on the glyphs.
gdi::FontInstance& FontObject::Instance() {
  if (!instance_) {
    gdi::FontRequest r;
    // The length is bounded because a name that fills the field may have no terminator.
    r.faceName.assign(logFont.lfFaceName, strnlen(logFont.lfFaceName, LF_FACESIZE));
    r.height = logFont.lfHeight;
    // A negative width becomes 0, which asks for the face's own proportions.
    r.width = std::max<LONG>(0, logFont.lfWidth);
    r.weight = logFont.lfWeight;
    r.italic = logFont.lfItalic != 0;
    r.underline = logFont.lfUnderline != 0;
    r.strikeOut = logFont.lfStrikeOut != 0;
    r.charSet = logFont.lfCharSet;
    r.pitchAndFamily = logFont.lfPitchAndFamily;
    instance_ = gdi::AcquireFont(r);
  }
  return *instance_;
}

HFONT CreateFontIndirect(const LOGFONT* logFont) {
  if (!logFont) return nullptr;
  LOGFONT lf = *logFont;
  lf.lfFaceName[LF_FACESIZE - 1] = '\0';  // a name filling the whole field is cut, not overrun
  return gdi::RegisterObject(new FontObject(lf));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outputPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfStrikeOut = strikeOut ? 1 : 0;
  lf.lfCharSet = static_cast<Byte>(charSet);
  lf.lfOutPrecision = static_cast<Byte>(outputPrecision);
  lf.lfClipPrecision = static_cast<Byte>(clipPrecision);
  lf.lfQuality = static_cast<Byte>(quality);
  lf.lfPitchAndFamily = static_cast<Byte>(pitchAndFamily);
  // strncpy adds no terminator when the name reaches the limit; CreateFontIndirect sets the last
  // byte.
  if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

namespace {

// The stock fonts, made on first request and never deleted.
HFONT MakeStockFont(int index) {
  static std::mutex mutex;
  static HFONT fonts[DEFAULT_GUI_FONT + 1] = {};
  // DEFAULT_PALETTE lies between the font indexes but is not a font, so the range test alone would
  // let it through.
  if (index < OEM_FIXED_FONT || index > DEFAULT_GUI_FONT || index == DEFAULT_PALETTE) return nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (fonts[index]) return fonts[index];
  LOGFONT lf;
  auto face = [&](const char* name) { std::strncpy(lf.lfFaceName, name, LF_FACESIZE - 1); };
  switch (index) {
    case OEM_FIXED_FONT: lf.lfHeight = 12; lf.lfCharSet = OEM_CHARSET; lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN; face("Terminal"); break;
    case ANSI_FIXED_FONT: lf.lfHeight = 13; lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN; face("Courier"); break;
    case ANSI_VAR_FONT: lf.lfHeight = 13; lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS; face("MS Sans Serif"); break;
    case SYSTEM_FIXED_FONT: lf.lfHeight = 16; lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN; face("Fixedsys"); break;
    // A negative height is a character height: 11 pixels is 8 points at 96 dpi. The positive
    // heights above are cell heights.
    case DEFAULT_GUI_FONT: lf.lfHeight = -11; lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS; face("MS Sans Serif"); break;
    default:  // SYSTEM_FONT, DEVICE_DEFAULT_FONT
      lf.lfHeight = 16; lf.lfWeight = FW_BOLD; lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS; face("System"); break;
  }
  auto* object = new FontObject(lf);
  object->stock = true;
  fonts[index] = gdi::RegisterObject(object);
  return fonts[index];
}

// The constructor runs during static initialisation and hands over the factory, so the stock
// object code needs no direct reference to fonts.
struct StockFontInstaller {
  StockFontInstaller() { gdi::SetStockFontFactory(&MakeStockFont); }
} installStockFonts;

}  // namespace

namespace gdi {

// The handle is checked for life and type before the cast, so a stale handle or another kind of
// object gives null.
FontObject* FontOf(HFONT font) {
  if (!font || !IsLiveObject(font, OBJ_FONT)) return nullptr;
  return static_cast<FontObject*>(font);
}

// Falls back to the system font for a dead context or a font that is gone, which is why callers
// use the result without a null test.
FontObject* CurrentFontOf(HDC dc) {
  if (dc && IsLiveDC(dc))
    if (FontObject* f = FontOf(dc->State().font)) return f;
  return static_cast<FontObject*>(MakeStockFont(SYSTEM_FONT));
}

int HeightFromPointSize(int points, int dpi) {
  // MulDiv rounding: half away from zero.
  long long n = static_cast<long long>(points) * dpi;
  // Division truncates towards zero, so half the divisor is added with the sign of n. 8 points at
  // 96 dpi: 768 + 36 = 804, and 804 / 72 = 11, returned as -11, a character height.
  long long q = (n >= 0 ? n + 36 : n - 36) / 72;
  return -static_cast<int>(q);
}

// Sizes come from the face the engine resolved, while weight, style flags and character set repeat
// what the logical font asked for.
void FillTextMetrics(FontObject* font, TEXTMETRIC* tm) {
  const FontMetrics& m = font->Instance().Metrics();
  *tm = TEXTMETRIC();
  tm->tmHeight = m.height;
  tm->tmAscent = m.ascent;
  tm->tmDescent = m.descent;
  tm->tmInternalLeading = m.internalLeading;
  tm->tmExternalLeading = m.externalLeading;
  tm->tmAveCharWidth = m.aveCharWidth;
  tm->tmMaxCharWidth = m.maxCharWidth;
  tm->tmWeight = font->logFont.lfWeight == 0 ? FW_NORMAL : font->logFont.lfWeight;
  tm->tmDigitizedAspectX = 96;
  tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = static_cast<char>(0xFF);
  tm->tmDefaultChar = static_cast<char>(0x1F);
  tm->tmBreakChar = 0x20;
  tm->tmItalic = font->logFont.lfItalic ? 1 : 0;
  tm->tmUnderlined = font->logFont.lfUnderline ? 1 : 0;
  tm->tmStruckOut = font->logFont.lfStrikeOut ? 1 : 0;
  // TMPF_FIXED_PITCH is named backwards in the Windows API: the bit is set for variable pitch
  // fonts.
  tm->tmPitchAndFamily = static_cast<Byte>((m.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR |
                                           TMPF_TRUETYPE | m.family);
  tm->tmCharSet = font->logFont.lfCharSet == DEFAULT_CHARSET ? Byte(ANSI_CHARSET) : font->logFont.lfCharSet;
}

}  // namespace gdi

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
  if (!dc || !gdi::IsLiveDC(dc) || !metrics) return 0;
  gdi::FillTextMetrics(gdi::CurrentFontOf(dc), metrics);
  return 1;
}

BOOL GetCharWidth32(HDC dc, UINT first, UINT last, int* widths) {
  // Characters are single bytes, so 0xFF is the highest index Advance can take.
  if (!dc || !gdi::IsLiveDC(dc) || !widths || first > last || last > 0xFF) return 0;
  gdi::FontInstance& f = gdi::CurrentFontOf(dc)->Instance();
  for (UINT c = first; c <= last; ++c) widths[c - first] = f.Advance(static_cast<unsigned char>(c));
  return 1;
}

BOOL GetCharWidth(HDC dc, UINT first, UINT last, int* widths) { return GetCharWidth32(dc, first, last, widths); }

// Adds up advances from left to right, each followed by the context's extra spacing, including the
// last. With advances 5, 6, 7, extra 1 and maxExtent 13 the running widths are 6, 13, 21 and fit
// is 2.
BOOL GetTextExtentExPoint(HDC dc, const char* text, int count, int maxExtent, int* fit,
                          int* partialWidths, SIZE* size) {
  if (!dc || !gdi::IsLiveDC(dc) || count < 0 || (count > 0 && !text)) return 0;
  FontObject* font = gdi::CurrentFontOf(dc);
  gdi::FontInstance& f = font->Instance();
  const int extra = dc->State().textCharacterExtra;
  int x = 0, fitted = 0;
  bool stillFits = true;
  for (int i = 0; i < count; ++i) {
    x += f.Advance(static_cast<unsigned char>(text[i])) + extra;
    if (partialWidths) partialWidths[i] = x;
    // Once a character overflows, counting stops for good; a negative extra could otherwise bring
    // the sum back under the limit.
    if (stillFits && x <= maxExtent) fitted = i + 1;
    else stillFits = false;
  }
  if (fit) *fit = fitted;
  if (size) {
    size->cx = x;
    size->cy = f.Metrics().height;
  }
  return 1;
}

BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size) {
  if (!size) return 0;
  // The limit of 0 affects only the fit count, which is not asked for here.
  return GetTextExtentExPoint(dc, text, count, 0, nullptr, nullptr, size);
}

BOOL GetTextExtentPoint(HDC dc, const char* text, int count, SIZE* size) {
  return GetTextExtentPoint32(dc, text, count, size);
}

// The null query counts the terminator but the copy result does not. For "Courier" a null buffer
// gives 8, and a count of 5 stores "Cour" and returns 4.
int GetTextFace(HDC dc, int count, char* faceName) {
  if (!dc || !gdi::IsLiveDC(dc)) return 0;
  const LOGFONT& lf = gdi::CurrentFontOf(dc)->logFont;
  const int len = static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE));
  if (!faceName) return len + 1;
  if (count <= 0) return 0;
  const int n = std::min(len, count - 1);
  std::memcpy(faceName, lf.lfFaceName, static_cast<std::size_t>(n));
  faceName[n] = '\0';
  return n;
}
