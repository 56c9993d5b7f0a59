// DrawText and DrawTextEx: the layout (TextLayout.cpp) measured with the selected font, then
// drawn line by line, clipped to the rectangle unless DT_NOCLIP.
#include <gdi/Text.h>

#include "FontEngine.h"
#include "TextLayout.h"
#include "TextRender.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Runs a DrawText call in two stages that share one set of font advances. DoDrawText, behind all
// the public overloads, turns the rectangle, format and margins into LayoutParams and has
// LayoutText measure through this adapter. With DT_CALCRECT the result only updates the rectangle;
// otherwise each line is mapped to the surface and painted as background, glyph runs and prefix
// underlines. The overloads differ in whether they pass extra parameters and a string that can
// receive the shortened text.
class FontMeasure : public gdi::TextMeasure {
public:
  FontMeasure(gdi::FontInstance& f, int extra) : f_(f), extra_(extra) {}
  // Has to match the pen step in RenderRun, which adds the same character extra; otherwise runs
  // and underlines drift from their measured places.
  int Advance(unsigned char ch) const override { return f_.Advance(ch) + extra_; }

private:
  gdi::FontInstance& f_;
  int extra_;
};

int DoDrawText(HDC dc, const char* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params,
               std::string* modifiable) {
  if (!dc || !gdi::IsLiveDC(dc) || !rect) return 0;
  // A negative count means the text ends at its null character.
  if (count < 0) count = text ? static_cast<int>(std::strlen(text)) : 0;
  if (count > 0 && !text) return 0;
  // Read in place: the caller's text stays as it is until the layout is done.
  const std::string_view str(text ? text : "", static_cast<std::size_t>(count));

  FontObject* font = gdi::CurrentFontOf(dc);
  gdi::FontInstance& f = font->Instance();
  const gdi::FontMetrics& m = f.Metrics();
  DcState& s = dc->State();

  gdi::LayoutParams p;
  p.left = rect->left;
  p.top = rect->top;
  p.right = rect->right;
  p.bottom = rect->bottom;
  p.format = format;
  // DT_TABSTOP reuses bits 8..15, so DT_EXTERNALLEADING cannot be combined with it.
  const bool extLeading = !(format & DT_TABSTOP) && (format & DT_EXTERNALLEADING);
  p.lineHeight = m.height + (extLeading ? m.externalLeading : 0);
  p.aveCharWidth = m.aveCharWidth;
  if (params) {
    // Zero or negative keeps the default of 8. A length given through DT_TABSTOP overrides this
    // one inside LayoutText.
    if (params->iTabLength > 0) p.tabLength = params->iTabLength;
    p.leftMargin = params->iLeftMargin;
    p.rightMargin = params->iRightMargin;
  }
  FontMeasure measure(f, s.textCharacterExtra);
  gdi::LayoutResult r = gdi::LayoutText(str, p, measure);
  if (params) params->uiLengthDrawn = static_cast<unsigned>(r.lengthDrawn);
  unsigned fl = format;
  // Keeps the tab length from being read as flags: a length of 4 is stored as 0x400, the bit of
  // DT_CALCRECT.
  if (fl & DT_TABSTOP) fl &= ~0xFF00u;

  // Has to wait until the layout is done, because str points into this same string. It comes
  // before the DT_CALCRECT exit, so measuring alone can change the text too.
  if (modifiable && (fl & DT_MODIFYSTRING) && r.modified) *modifiable = r.modifiedText;

  if (fl & DT_CALCRECT) {
    rect->right = r.calcRight;
    rect->bottom = r.calcBottom;
    return r.returnValue;
  }

  RECT clipRect{};
  const RECT* clip = nullptr;
  if (!(fl & DT_NOCLIP)) {
    POINT a = dc->ToSurface(rect->left, rect->top);
    POINT b = dc->ToSurface(rect->right, rect->bottom);
    // The mapping may flip an axis, so the corners are put in order again.
    clipRect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    clip = &clipRect;
  }
  gdi::RunStyle style;
  style.clip = clip;
  style.opaque = s.bkMode == OPAQUE;
  style.glyphs = !(fl & DT_PREFIXONLY);
  style.decorations = !(fl & DT_PREFIXONLY);
  const COLORREF color = dc->ResolveColor(s.textColor);
  // Justification applies to TextOut only; DrawText measures plain advances.
  const int savedBreakCount = s.breakCount;
  // RenderRun reads this from the context's state and would widen spaces that were measured
  // without it. The saved value goes back after the last line.
  s.breakCount = 0;
  for (const gdi::LayoutLine& line : r.lines) {
    POINT origin = dc->ToSurface(line.x, line.y);
    const int baseline = origin.y + m.ascent;
    if (style.opaque && style.glyphs && line.width > 0) {
      // Opaque lines get one background box, tab gaps included.
      gdi::FillClipped(dc, RECT{origin.x, origin.y, origin.x + line.width, origin.y + m.height}, clip,
                       dc->ResolveColor(s.bkColor));
    }
    gdi::RunStyle runStyle = style;
    // The box above already covers the line; a background per run could paint over glyph parts
    // reaching in from the run before.
    runStyle.opaque = false;
    for (const gdi::LayoutRun& run : line.runs)
      gdi::RenderRun(dc, font, origin.x + run.x, baseline, run.text.data(), static_cast<int>(run.text.size()),
                     nullptr, runStyle);
    if (!(fl & DT_HIDEPREFIX)) {
      for (const auto& ul : line.underlines) {
        const int top = baseline + m.underlinePosition;
        gdi::FillClipped(dc, RECT{origin.x + ul.first, top, origin.x + ul.first + ul.second, top + m.underlineThickness},
                         clip, color);
      }
    }
  }
  s.breakCount = savedBreakCount;
  return r.returnValue;
}

}  // namespace

int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format) {
  return DoDrawText(dc, text, count, rect, format, nullptr, nullptr);
}

int DrawText(HDC dc, const std::string& text, RECT* rect, UINT format) {
  return DoDrawText(dc, text.data(), static_cast<int>(text.size()), rect, format, nullptr, nullptr);
}

// The one DrawText overload that lets DT_MODIFYSTRING take effect, since it passes its string on
// to be rewritten.
int DrawText(HDC dc, std::string& text, RECT* rect, UINT format) {
  return DoDrawText(dc, text.data(), static_cast<int>(text.size()), rect, format, nullptr, &text);
}

int DrawTextEx(HDC dc, const char* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
  return DoDrawText(dc, text, count, rect, format, params, nullptr);
}

int DrawTextEx(HDC dc, std::string& text, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
  return DoDrawText(dc, text.data(), static_cast<int>(text.size()), rect, format, params, &text);
}
