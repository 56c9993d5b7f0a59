// TextOut, ExtTextOut and TabbedTextOut: glyph runs placed by the text alignment and drawn
// through the context's clip with its text and background colours.
#include <gdi/Surface.h>
#include <gdi/Text.h>

#include "FontEngine.h"
#include "TextRender.h"

#include <algorithm>
#include <vector>

namespace gdi {

// Measures and paints runs of characters on a baseline. RunWidth and RenderRun advance by the same
// rule, either the dx entries or font advance plus character extra plus justification, and must be
// changed together, or backgrounds and underlines stop matching the glyphs. ExtTextOut measures
// first, because alignment needs the width, then maps the start point to the surface and renders.
// TabbedTextOut and GetTabbedTextExtent share WalkTabs, which cuts the text at tabs and hands each
// piece to a callback. SetTextJustification stores the break values that both measuring and
// painting read from the context.
int RunWidth(DeviceContext* dc, FontObject* font, const char* text, int count, const int* dx) {
  if (count <= 0) return 0;
  int w = 0;
  if (dx) {
    // Needs count entries in dx. They replace the font's advances, the character extra and the
    // justification altogether.
    for (int i = 0; i < count; ++i) w += dx[i];
    return w;
  }
  FontInstance& f = font->Instance();
  const DcState& s = dc->State();
  int breaks = s.breakCount > 0 ? s.breakCount : 0;
  int breakExtra = s.breakExtra;
  // Starts from zero in each call, so in tabbed text every piece between tabs hands out the
  // remainder anew.
  int seen = 0;
  for (int i = 0; i < count; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    w += f.Advance(c) + s.textCharacterExtra;
    // An extra of 7 over 3 breaks adds 3, 2 and 2. Spaces beyond the break count still get the
    // plain share of 2.
    if (c == ' ' && breaks > 0) {
      // SetTextJustification spreads the extra over the break characters, the remainder on
      // the first ones.
      w += breakExtra / breaks + (seen < breakExtra % breaks ? 1 : 0);
      ++seen;
    }
  }
  return w;
}

// Works in surface coordinates. A null clip leaves the rectangle as given, and an empty result
// draws nothing.
void FillClipped(DeviceContext* dc, RECT r, const RECT* clip, COLORREF color) {
  if (clip) {
    RECT c;
    if (!IntersectRect(&c, &r, clip)) return;
    r = c;
  }
  if (r.right <= r.left || r.bottom <= r.top) return;
  dc->FillSurfaceRect(r, color);
}

// Here x and baseline are surface coordinates, already aligned by the caller. The order matters:
// background first, then glyphs, then the lines over them.
void RenderRun(DeviceContext* dc, FontObject* font, int x, int baseline, const char* text, int count,
               const int* dx, const RunStyle& style) {
  if (count <= 0) return;
  FontInstance& f = font->Instance();
  const FontMetrics& m = f.Metrics();
  const DcState& s = dc->State();
  const COLORREF color = dc->ResolveColor(s.textColor);
  const int width = RunWidth(dc, font, text, count, dx);
  if (style.opaque) {
    RECT cell{x, baseline - m.ascent, x + width, baseline + m.descent};
    FillClipped(dc, cell, style.clip, dc->ResolveColor(s.bkColor));
  }
  Surface* surface = dc->GetSurface();
  // Indexed surfaces can show only the colours in their table, so they get the mono form of each
  // glyph instead of one with blended edges.
  const bool mono = font->NonAntialiased() || (surface && surface->IsIndexed());
  if (style.glyphs) {
    const int breaks = s.breakCount > 0 ? s.breakCount : 0;
    int seen = 0;
    int pen = x;
    for (int i = 0; i < count; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      const Glyph& g = f.GetGlyph(c, mono);
      // A glyph without pixels is skipped, but the pen still moves below.
      if (g.width > 0 && g.height > 0) {
        int gx = pen + g.left, gy = baseline - g.top;
        int x0 = 0, y0 = 0, x1 = g.width, y1 = g.height;
        if (style.clip) {
          // Clipping is done in the glyph's own coordinates: at gx = 10 and width 8, a clip
          // starting at 13 gives x0 = 3, so 5 columns are drawn from 13. The mask pointer moves by
          // the same offset, while g.width remains the distance between mask rows.
          x0 = std::max(x0, style.clip->left - gx);
          y0 = std::max(y0, style.clip->top - gy);
          x1 = std::min(x1, style.clip->right - gx);
          y1 = std::min(y1, style.clip->bottom - gy);
        }
        if (x1 > x0 && y1 > y0)
          dc->BlendMask(gx + x0, gy + y0, g.coverage.data() + static_cast<std::size_t>(y0) * g.width + x0,
                        x1 - x0, y1 - y0, g.width, color);
      }
      if (dx) {
        pen += dx[i];
      } else {
        pen += f.Advance(c) + s.textCharacterExtra;
        if (c == ' ' && breaks > 0) {
          pen += s.breakExtra / breaks + (seen < s.breakExtra % breaks ? 1 : 0);
          ++seen;
        }
      }
    }
  }
  if (style.decorations) {
    if (font->logFont.lfUnderline) {
      // The underline offset is added to the baseline and the strikeout offset subtracted, as y
      // grows downwards on the surface.
      RECT u{x, baseline + m.underlinePosition, x + width, baseline + m.underlinePosition + m.underlineThickness};
      FillClipped(dc, u, style.clip, color);
    }
    if (font->logFont.lfStrikeOut) {
      RECT so{x, baseline - m.strikeOutPosition, x + width, baseline - m.strikeOutPosition + m.strikeOutThickness};
      FillClipped(dc, so, style.clip, color);
    }
  }
}

}  // namespace gdi

namespace {

// Puts the corners in order after mapping, since an axis may be flipped and the clip tests need
// left below right and top below bottom.
RECT SurfaceRect(DeviceContext* dc, const RECT& logical) {
  POINT a = dc->ToSurface(logical.left, logical.top);
  POINT b = dc->ToSurface(logical.right, logical.bottom);
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                const int* dx) {
  if (!dc || !gdi::IsLiveDC(dc)) return 0;
  if (count > 0 && !text) return 0;
  // Larger counts would not fit the int used from here on.
  if (count > 0x7FFFFFFF) return 0;
  DcState& s = dc->State();
  FontObject* font = gdi::CurrentFontOf(dc);
  const gdi::FontMetrics& m = font->Instance().Metrics();
  const int n = static_cast<int>(count);

  RECT clipRect{};
  const RECT* clip = nullptr;
  if (rect) {
    RECT sr = SurfaceRect(dc, *rect);
    // Fills the whole rectangle whatever the background mode, and also when count is 0. It must
    // precede the text, which it would otherwise cover.
    if (options & ETO_OPAQUE) gdi::FillClipped(dc, sr, nullptr, dc->ResolveColor(s.bkColor));
    if (options & ETO_CLIPPED) {
      clipRect = sr;
      clip = &clipRect;
    }
  }

  const bool updateCp = (s.textAlign & TA_UPDATECP) != 0;
  if (updateCp) {
    x = s.currentPos.x;
    y = s.currentPos.y;
  }
  const int width = gdi::RunWidth(dc, font, text, n, dx);
  int left = x;
  // TA_CENTER contains the bit of TA_RIGHT, so the masked value is compared for equality; testing
  // single bits would take centred text for right-aligned. TA_BASELINE and TA_BOTTOM below overlap
  // in the same way.
  const UINT h = s.textAlign & TA_CENTER;
  if (h == TA_CENTER) left = x - width / 2;
  else if (h == TA_RIGHT) left = x - width;
  int baseline = y;
  const UINT v = s.textAlign & TA_BASELINE;
  if (v == TA_BASELINE) baseline = y;
  else if (v == TA_BOTTOM) baseline = y - m.descent;
  else baseline = y + m.ascent;

  POINT p = dc->ToSurface(left, baseline);
  gdi::RunStyle style;
  style.clip = clip;
  style.opaque = s.bkMode == OPAQUE;
  gdi::RenderRun(dc, font, p.x, p.y, text, n, dx, style);

  if (updateCp) {
    // The position moves to the far end of the text, so that the next call continues there.
    // Centred text leaves it unchanged.
    if (h == TA_LEFT) s.currentPos.x = x + width;
    else if (h == TA_RIGHT) s.currentPos.x = x - width;
  }
  return 1;
}

BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
  if (count < 0) return 0;
  return ExtTextOut(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL TextOut(HDC dc, int x, int y, const std::string& text) {
  return ExtTextOut(dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
}

namespace {

// Lays out tabbed text: calls draw(segmentStart, length, xFromOrigin) for each run between
// tabs and returns the total width.
template <typename Draw>
int WalkTabs(HDC dc, FontObject* font, const char* text, int count, int tabCount, const int* tabs,
             int startOffset, Draw&& draw) {
  const int ave = font->Instance().Metrics().aveCharWidth;
  // A single positive stop repeats at that distance; otherwise stops come every 8 average widths.
  // The lower bound of 1 keeps the division by step below from dividing by zero.
  const int step = (tabCount == 1 && tabs && tabs[0] > 0) ? tabs[0] : 8 * std::max(1, ave);
  const bool list = tabCount > 1 && tabs;
  // Positions count from the tab origin, not from the start of the text.
  int x = startOffset;
  int start = 0;
  // Runs one past the end to flush the last piece; i == count is tested first, so text[count] is
  // not read.
  for (int i = 0; i <= count; ++i) {
    if (i == count || text[i] == '\t') {
      int w = gdi::RunWidth(dc, font, text + start, i - start, nullptr);
      draw(start, i - start, x, w);
      x += w;
      if (i < count) {
        int next = -1;
        if (list) {
          // Takes the first entry beyond x in array order, so the stops should be ascending.
          for (int t = 0; t < tabCount; ++t)
            if (tabs[t] > x) { next = tabs[t]; break; }
          // Past the last stop a tab is one space wide.
          if (next < 0) next = x + font->Instance().Advance(' ');
        } else {
          // Text that ends exactly on a stop goes on to the next: with a step of 64, both 64 and
          // 70 lead to 128.
          next = (x / step + 1) * step;
        }
        // A start of -1 tells the callback that this is a gap without characters.
        draw(-1, 0, x, next - x);  // the gap
        x = next;
      }
      start = i + 1;
    }
  }
  return x - startOffset;
}

}  // namespace

LONG TabbedTextOut(HDC dc, int x, int y, const char* text, int count, int tabCount,
                   const int* tabPositions, int tabOrigin) {
  if (!dc || !gdi::IsLiveDC(dc) || count < 0 || (count > 0 && !text)) return 0;
  FontObject* font = gdi::CurrentFontOf(dc);
  const gdi::FontMetrics& m = font->Instance().Metrics();
  DcState& s = dc->State();
  const bool updateCp = (s.textAlign & TA_UPDATECP) != 0;
  if (updateCp) {
    x = s.currentPos.x;
    y = s.currentPos.y;
  }
  int baseline = y + m.ascent;
  const UINT v = s.textAlign & TA_BASELINE;
  if (v == TA_BASELINE) baseline = y;
  else if (v == TA_BOTTOM) baseline = y - m.descent;
  // With x = 100 and tabOrigin = 20 the walk starts at 80, and adding the origin back in the
  // callback gives 100 again.
  const int offset = x - tabOrigin;
  gdi::RunStyle style;
  style.opaque = s.bkMode == OPAQUE;
  int width = WalkTabs(dc, font, text, count, tabCount, tabPositions, offset,
                       [&](int start, int len, int at, int w) {
                         POINT p = dc->ToSurface(tabOrigin + at, baseline);
                         if (start < 0) {
                           // Gaps are filled separately, because RenderRun paints only behind
                           // characters and an opaque line would show holes at its tabs.
                           if (style.opaque && w > 0)
                             gdi::FillClipped(dc, RECT{p.x, p.y - m.ascent, p.x + w, p.y + m.descent}, nullptr,
                                              dc->ResolveColor(s.bkColor));
                           return;
                         }
                         gdi::RenderRun(dc, font, p.x, p.y, text + start, len, nullptr, style);
                       });
  if (updateCp) s.currentPos.x = x + width;
  // Height goes in the high word and width in the low one, which holds just the low 16 bits of the
  // width.
  return static_cast<LONG>((static_cast<DWORD>(m.height) << 16) | (static_cast<DWORD>(width) & 0xFFFF));
}

DWORD GetTabbedTextExtent(HDC dc, const char* text, int count, int tabCount, const int* tabPositions) {
  if (!dc || !gdi::IsLiveDC(dc) || count < 0 || (count > 0 && !text)) return 0;
  FontObject* font = gdi::CurrentFontOf(dc);
  // Measures with an empty callback and offset 0, which equals the drawn width when the text
  // starts at its tab origin.
  int width = WalkTabs(dc, font, text, count, tabCount, tabPositions, 0, [](int, int, int, int) {});
  return (static_cast<DWORD>(font->Instance().Metrics().height) << 16) | (static_cast<DWORD>(width) & 0xFFFF);
}

BOOL SetTextJustification(HDC dc, int breakExtra, int breakCount) {
  if (!dc || !gdi::IsLiveDC(dc) || breakCount < 0) return 0;
  // A break count of 0 switches justification off and clears the extra with it.
  dc->State().breakExtra = breakCount > 0 ? breakExtra : 0;
  dc->State().breakCount = breakCount;
  return 1;
}
