// Shared by the text calls: draws a run of glyphs at a surface position.
#pragma once
#include <gdi/DeviceContext.h>
#include <gdi/Font.h>

namespace gdi {

struct RunStyle {
  const RECT* clip = nullptr;  // extra clip rectangle in surface coordinates
  bool opaque = false;         // fill the text cells with the background colour
  bool decorations = true;     // underline and strike-out of the font
  bool glyphs = true;          // false draws only the background and decorations
};

// Width of a run: dx entries when given, else advances plus the character extra and the
// justification extra of break characters.
int RunWidth(DeviceContext* dc, FontObject* font, const char* text, int count, const int* dx);

// Draws count characters from surface x (left edge) on the surface baseline y.
void RenderRun(DeviceContext* dc, FontObject* font, int x, int baseline, const char* text, int count,
               const int* dx, const RunStyle& style);

// Fills a surface rectangle in a colour, cut by an optional clip rectangle.
void FillClipped(DeviceContext* dc, RECT r, const RECT* clip, COLORREF color);

}  // namespace gdi
