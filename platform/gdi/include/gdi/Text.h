// Text output: TextOut, ExtTextOut, TabbedTextOut and DrawText/DrawTextEx, with the font,
// text colour, background mode and colour, text alignment, current position, origins and clip
// region of the device context. Direct-colour targets get grey-scale anti-aliased glyphs;
// 1-, 4- and 8-bit targets (and fonts with NONANTIALIASED_QUALITY) get 1-bit glyphs.
//
// DrawText with DT_MODIFYSTRING writes the shortened text back only through the std::string&
// overloads; the string grows as needed, so the caller never supplies spare room.
#pragma once
#include <string>

#include <gdi/Font.h>
#include <gdi/TextFlags.h>

BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
BOOL TextOut(HDC dc, int x, int y, const std::string& text);
// options: ETO_OPAQUE fills rect with the background colour, ETO_CLIPPED clips to rect;
// dx (count entries, may be null) gives the distance from each character to the next.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                const int* dx);
// Tabs move to the next of tabPositions (pixels from tabOrigin); one position repeats every
// that many pixels; none means every 8 average character widths. Returns the extent as
// width | (height << 16).
LONG TabbedTextOut(HDC dc, int x, int y, const char* text, int count, int tabCount,
                   const int* tabPositions, int tabOrigin);
DWORD GetTabbedTextExtent(HDC dc, const char* text, int count, int tabCount, const int* tabPositions);

// Spreads breakExtra pixels over the next breakCount break characters (spaces) of each
// TextOut/ExtTextOut without dx; breakCount 0 turns it off.
BOOL SetTextJustification(HDC dc, int breakExtra, int breakCount);

// Returns the height of the text (see DT_ flags); 0 on failure.
int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format);
int DrawText(HDC dc, const std::string& text, RECT* rect, UINT format);
int DrawText(HDC dc, std::string& text, RECT* rect, UINT format);  // honours DT_MODIFYSTRING
int DrawTextEx(HDC dc, const char* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params);
int DrawTextEx(HDC dc, std::string& text, RECT* rect, UINT format, DRAWTEXTPARAMS* params);

