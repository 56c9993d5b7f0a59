// The span engine: raster operations on runs of values, paints from pens and brushes, and
// row-span set operations for the primitives.
#include "Raster.h"

#include <algorithm>
#include <cmath>

#include <gdi/Blit.h>

namespace gdi {

// Turns pens and brushes into paints and combines them with the surface, span by span, through
// raster operations. FillRect, FillRows and Pixel all lead to Span, which cuts a run by the clip
// region and passes the pieces to ClippedSpan, and that one applies the operation. Shapes travel
// as Rows: a top line and, for each scan line, a list of spans that include x0 and exclude x1. The
// scan converters produce them, SubtractRows cuts one from another and SpanCollector gathers them.
// NormalizeRow sorts and merges a row, the form SubtractSpans relies on.
unsigned Rop2ToRop3(int rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) rop2 = R2_COPYPEN;
  // The R2 codes count from 1, so code minus 1 is the truth table itself. R2_COPYPEN is 13, and 12
  // is binary 1100: the result is 1 exactly where P is 1.
  unsigned table = unsigned(rop2 - 1);  // bit (P << 1 | D) is the result
  unsigned rop3 = 0;
  for (unsigned k = 0; k < 8; ++k) {
    unsigned p = (k >> 2) & 1, d = k & 1;
    // The source bit of k is ignored, so each result appears for both its values. R2_XORPEN has
    // table 0110, which sets k = 1, 3, 4 and 6 and gives 0x5A.
    if ((table >> ((p << 1) | d)) & 1) rop3 |= 1u << k;
  }
  return rop3;
}

// A non-null p supplies one pattern value per pixel, otherwise pSolid serves for all. s may be
// null. The mask keeps results within the bits a surface value can hold.
void ApplyRop(std::uint32_t* d, const std::uint32_t* p, std::uint32_t pSolid, const std::uint32_t* s,
              int n, unsigned rop3, std::uint32_t mask) {
// Chooses between row and solid pattern once, outside the loops. The expression may use d[i] and
// P.
#define GDI_LOOP(expr)                                      \
  if (p) {                                                  \
    for (int i = 0; i < n; ++i) {                           \
      std::uint32_t P = p[i];                               \
      (void)P;                                              \
      d[i] = (expr) & mask;                                 \
    }                                                       \
  } else {                                                  \
    const std::uint32_t P = pSolid;                         \
    (void)P;                                                \
    for (int i = 0; i < n; ++i) d[i] = (expr) & mask;       \
  }
  const std::uint32_t zero = 0;
  (void)zero;
  // These operations do not depend on the source, so they work whether or not s is given.
  switch (rop3) {
    case 0xAA: return;  // destination unchanged
    case 0x00: std::fill_n(d, n, 0u); return;
    case 0xFF: std::fill_n(d, n, mask); return;
    case 0xF0:
      if (p) std::copy_n(p, n, d);
      else std::fill_n(d, n, pSolid & mask);
      if (p) for (int i = 0; i < n; ++i) d[i] &= mask;
      return;
    case 0x55: for (int i = 0; i < n; ++i) d[i] = ~d[i] & mask; return;
    case 0x5A: GDI_LOOP(d[i] ^ P) return;
    case 0xA0: GDI_LOOP(d[i] & P) return;
    case 0xFA: GDI_LOOP(d[i] | P) return;
    case 0xA5: GDI_LOOP(~(d[i] ^ P)) return;
    case 0x0F: GDI_LOOP(~P) return;
    default: break;
  }
  if (s) {
    switch (rop3) {
      case 0xCC: for (int i = 0; i < n; ++i) d[i] = s[i] & mask; return;
      // Needs no mask, since an AND cannot set bits that the destination does not already have.
      case 0x88: for (int i = 0; i < n; ++i) d[i] &= s[i]; return;
      case 0xEE: for (int i = 0; i < n; ++i) d[i] = (d[i] | s[i]) & mask; return;
      case 0x66: for (int i = 0; i < n; ++i) d[i] = (d[i] ^ s[i]) & mask; return;
      case 0x33: for (int i = 0; i < n; ++i) d[i] = ~s[i] & mask; return;
      default: break;
    }
  }
  // Any other operation by Shannon expansion of its truth table: M(k) is all ones when the
  // result for minterm k = (P << 2 | S << 1 | D) is 1. With a solid pattern the pattern terms
  // are computed once per span.
  auto M = [rop3](unsigned k) -> std::uint32_t { return ((rop3 >> k) & 1) ? 0xFFFFFFFFu : 0u; };
  const std::uint32_t m0 = M(0), m1 = M(1), m2 = M(2), m3 = M(3), m4 = M(4), m5 = M(5), m6 = M(6), m7 = M(7);
  auto terms = [&](std::uint32_t P, std::uint32_t& g00, std::uint32_t& g01, std::uint32_t& g10, std::uint32_t& g11) {
    std::uint32_t nP = ~P;  // g<s><d>: the result for that source and destination bit
    g00 = (P & m4) | (nP & m0);
    g01 = (P & m5) | (nP & m1);
    g10 = (P & m6) | (nP & m2);
    g11 = (P & m7) | (nP & m3);
  };
  std::uint32_t g00, g01, g10, g11;
  // For a solid pattern these terms hold for the whole span; with a pattern row they are
  // recomputed for each pixel below.
  terms(pSolid, g00, g01, g10, g11);
  for (int i = 0; i < n; ++i) {
    if (p) terms(p[i], g00, g01, g10, g11);
    // A missing source reads as 0.
    std::uint32_t S = s ? s[i] : 0, D = d[i];
    // f0 is the result where the destination bit is 0, f1 where it is 1, and D then picks between
    // them. For 0xCA, P = 1 makes both equal S, so the source is taken; P = 0 gives f0 = 0 and f1
    // = 1, so the destination stays.
    std::uint32_t f0 = (S & g10) | (~S & g00), f1 = (S & g11) | (~S & g01);
    d[i] = ((D & f1) | (~D & f0)) & mask;
  }
#undef GDI_LOOP
}

// ---------------------------------------------------------------------------------------

Painter::Painter(DeviceContext& dc)
    : dc_(dc), surface_(dc.GetSurface()), clip_(&dc.SurfaceClip()), penRop_(Rop2ToRop3(dc.State().rop2)) {}

// 0 means there is nothing to draw; any other pen is at least one pixel wide, including those
// created with width 0.
int Painter::PenWidth() const {
  PenObject* p = PenOf(dc_.State().pen);
  if (!p || p->style == PS_NULL) return 0;
  return std::max(1, p->width);
}

int Painter::PenStyle() const {
  PenObject* p = PenOf(dc_.State().pen);
  return p ? p->style : PS_NULL;
}
int Painter::PenEndCap() const {
  PenObject* p = PenOf(dc_.State().pen);
  return p ? p->endCap : PS_ENDCAP_ROUND;
}
int Painter::PenJoin() const {
  PenObject* p = PenOf(dc_.State().pen);
  return p ? p->join : PS_JOIN_ROUND;
}

Paint Painter::SolidPaint(COLORREF color) const {
  Paint paint;
  paint.none = false;
  paint.value = dc_.ValueOf(color);
  return paint;
}

Paint Painter::PenPaint() const {
  PenObject* p = PenOf(dc_.State().pen);
  // A default Paint means nothing to draw; SolidPaint and BrushPaint clear none explicitly when
  // there is something.
  if (!p || p->style == PS_NULL) return Paint{};
  return SolidPaint(p->dcPen ? dc_.State().dcPenColor : p->color);
}

Paint Painter::BrushPaint() const { return BrushPaint(dc_.State().brush); }

namespace {
// x and y are positions inside the 8x8 cell, from 0 to 7.
bool HatchBit(int hatch, int x, int y) {
  switch (hatch) {
    case HS_HORIZONTAL: return y == 3;
    case HS_VERTICAL: return x == 3;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x == 7 - y;
    case HS_CROSS: return x == 3 || y == 3;
    case HS_DIAGCROSS: return x == y || x == 7 - y;
    default: return false;
  }
}
}  // namespace

Paint Painter::BrushPaint(HBRUSH brush) const {
  Paint paint;
  BrushObject* b = BrushOf(brush);
  if (!b || b->style == BS_NULL || !surface_) return paint;
  const DcState& st = dc_.State();
  paint.none = false;
  if (b->style == BS_SOLID) {
    paint.value = dc_.ValueOf(b->dcBrush ? st.dcBrushColor : b->color);
    return paint;
  }
  paint.solid = false;
  // The pattern is anchored to the device context and brush origins, not to the shape, so
  // neighbouring fills line up.
  POINT o = dc_.GetOrigin();
  paint.originX = o.x + st.brushOrg.x;
  paint.originY = o.y + st.brushOrg.y;
  if (b->style == BS_HATCHED) {
    paint.patternWidth = paint.patternHeight = 8;
    paint.pattern.resize(64);
    paint.skip.resize(64);
    std::uint32_t fore = dc_.ValueOf(b->color), back = dc_.ValueOf(st.bkColor);
    // In transparent mode the gaps between hatch lines leave the surface untouched; otherwise they
    // take the background colour.
    paint.hasSkip = st.bkMode == TRANSPARENT;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        bool on = HatchBit(b->hatch, x, y);
        paint.pattern[std::size_t(y * 8 + x)] = on ? fore : back;
        paint.skip[std::size_t(y * 8 + x)] = !on && paint.hasSkip;
      }
    return paint;
  }
  // Pattern bitmap: monochrome ones take the text and background colours.
  const Surface& pat = *b->pattern;
  paint.patternWidth = pat.Width();
  paint.patternHeight = pat.Height();
  paint.pattern.resize(std::size_t(pat.Width()) * std::size_t(pat.Height()));
  std::vector<std::uint32_t> row(std::size_t(pat.Width()));
  std::uint32_t text = dc_.ValueOf(st.textColor), back = dc_.ValueOf(st.bkColor);
  for (int y = 0; y < pat.Height(); ++y) {
    pat.ReadSpan(y, 0, pat.Width(), row.data());
    for (int x = 0; x < pat.Width(); ++x) {
      std::uint32_t v = row[std::size_t(x)];
      std::uint32_t out;
      // In a monochrome pattern, 0 bits take the text colour and 1 bits the background colour.
      if (pat.IsMonochrome()) out = v ? back : text;
      else out = surface_->ValueOf(pat.ColorOf(v));
      paint.pattern[std::size_t(y) * std::size_t(pat.Width()) + std::size_t(x)] = out;
    }
  }
  return paint;
}

// Does no clipping, so the caller must pass a run that already lies within the surface, as Span
// does with the clip bands.
void Painter::ClippedSpan(int y, int x0, int x1, const Paint& paint, unsigned rop3) {
  int n = x1 - x0;
  if (n <= 0) return;
  Surface& s = *surface_;
  std::uint32_t mask = s.ValueMask();
  const std::uint32_t* p = nullptr;
  if (!paint.solid) {
    patternRow_.resize(std::size_t(n));
    int w = paint.patternWidth, h = paint.patternHeight;
    // The second modulo keeps the row non-negative left of or above the origin: with h = 8 and y 3
    // above it, -3 % 8 is -3, and adding 8 gives row 5.
    int py = ((y - paint.originY) % h + h) % h;
    const std::uint32_t* src = paint.pattern.data() + std::size_t(py) * std::size_t(w);
    int px = ((x0 - paint.originX) % w + w) % w;
    for (int i = 0; i < n; ++i) {
      patternRow_[std::size_t(i)] = src[px];
      if (++px == w) px = 0;
    }
    p = patternRow_.data();
    if (paint.hasSkip) {
      // Paint only the runs of pattern pixels that are not transparent.
      const std::uint8_t* skip = paint.skip.data() + std::size_t(py) * std::size_t(w);
      int start = -1;
      int sx = ((x0 - paint.originX) % w + w) % w;
      // Runs one step past the end, where i == n counts as skipped and so closes a last open run;
      // the short circuit keeps skip from being read there. For skip flags 1, 0, 0, 1 a run starts
      // at 1 and closes at 3, with length 2.
      for (int i = 0; i <= n; ++i) {
        bool skipped = i == n || skip[sx];
        if (i < n && ++sx == w) sx = 0;
        if (!skipped && start < 0) start = i;
        if (skipped && start >= 0) {
          int len = i - start;
          // 32-bit rows are changed in place; other depths are unpacked into buffer_, combined and
          // written back.
          if (s.Bpp() == 32) {
            ApplyRop(s.Row32(y) + x0 + start, p + start, 0, nullptr, len, rop3, mask);
          } else {
            buffer_.resize(std::size_t(len));
            s.ReadSpan(y, x0 + start, len, buffer_.data());
            ApplyRop(buffer_.data(), p + start, 0, nullptr, len, rop3, mask);
            s.WriteSpan(y, x0 + start, len, buffer_.data());
          }
          start = -1;
        }
      }
      return;
    }
  }
  if (s.Bpp() == 32) {
    ApplyRop(s.Row32(y) + x0, p, paint.value, nullptr, n, rop3, mask);
    return;
  }
  buffer_.resize(std::size_t(n));
  // Copying the pattern, all zeros and all ones ignore the destination, so reading it first would
  // be wasted.
  if (rop3 != 0xF0 && rop3 != 0x00 && rop3 != 0xFF) s.ReadSpan(y, x0, n, buffer_.data());
  ApplyRop(buffer_.data(), p, paint.value, nullptr, n, rop3, mask);
  s.WriteSpan(y, x0, n, buffer_.data());
}

void Painter::Span(int y, int x0, int x1, const Paint& paint, unsigned rop3) {
  if (paint.none || !surface_ || x1 <= x0) return;
  int count;
  const RECT* band = clip_->BandOf(y, &count);
  for (int i = 0; i < count; ++i) {
    int a = std::max(x0, int(band[i].left)), b = std::min(x1, int(band[i].right));
    if (a < b) ClippedSpan(y, a, b, paint, rop3);
    // Relies on the band's rectangles running from left to right: once one starts at or beyond x1,
    // no later one can overlap.
    if (band[i].left >= x1) break;
  }
}

void Painter::Pixel(int x, int y, const Paint& paint, unsigned rop3) { Span(y, x, x + 1, paint, rop3); }

void Painter::FillRows(const Rows& rows, const Paint& paint, unsigned rop3) {
  if (paint.none) return;
  for (std::size_t i = 0; i < rows.spans.size(); ++i)
    for (const Region::Span& sp : rows.spans[i]) Span(rows.top + int(i), sp.x0, sp.x1, paint, rop3);
}

void Painter::FillRect(const RECT& rect, const Paint& paint, unsigned rop3) {
  if (paint.none || !surface_) return;
  // Cutting to the clip's bounds first keeps a huge rectangle from looping over lines that cannot
  // be drawn. Span still clips to the exact region.
  RECT b = clip_->Bounds();
  int top = std::max(rect.top, b.top), bottom = std::min(rect.bottom, b.bottom);
  int left = std::max(rect.left, b.left), right = std::min(rect.right, b.right);
  if (left >= right) return;
  for (int y = top; y < bottom; ++y) Span(y, left, right, paint, rop3);
}

// ---------------------------------------------------------------------------------------

void NormalizeRow(std::vector<Region::Span>& row) {
  if (row.size() < 2) return;
  std::sort(row.begin(), row.end(), [](const Region::Span& a, const Region::Span& b) { return a.x0 < b.x0; });
  std::size_t out = 0;
  for (std::size_t i = 1; i < row.size(); ++i) {
    // Touching spans merge too: {0, 5} and {5, 9} become {0, 9}.
    if (row[i].x0 <= row[out].x1) row[out].x1 = std::max(row[out].x1, row[i].x1);
    else row[++out] = row[i];
  }
  row.resize(out + 1);
}

// Both lists must be sorted and free of overlaps. Taking {2, 4} and {6, 12} from {0, 10} leaves
// {0, 2} and {4, 6}.
std::vector<Region::Span> SubtractSpans(const std::vector<Region::Span>& a, const std::vector<Region::Span>& b) {
  std::vector<Region::Span> out;
  std::size_t j = 0;
  for (Region::Span s : a) {
    // x is the left edge of the part not yet handled; it moves past each span of b that is cut
    // out.
    int x = s.x0;
    while (j < b.size() && b[j].x1 <= x) ++j;
    // A separate index is used because one span of b may also reach into the next span of a, so j
    // must not pass it yet.
    std::size_t k = j;
    while (k < b.size() && b[k].x0 < s.x1) {
      if (b[k].x0 > x) out.push_back({x, b[k].x0});
      x = std::max(x, b[k].x1);
      ++k;
    }
    if (x < s.x1) out.push_back({x, s.x1});
  }
  return out;
}

Rows SubtractRows(const Rows& a, const Rows& b) {
  Rows out;
  out.top = a.top;
  out.spans.resize(a.spans.size());
  static const std::vector<Region::Span> empty;
  for (std::size_t i = 0; i < a.spans.size(); ++i) {
    // Finds the row of b on the same scan line. It is computed in 64 bits so that distant tops
    // cannot overflow.
    long long by = (long long)a.top + (long long)i - b.top;
    const auto& other = by >= 0 && by < (long long)b.spans.size() ? b.spans[std::size_t(by)] : empty;
    out.spans[i] = other.empty() ? a.spans[i] : SubtractSpans(a.spans[i], other);
  }
  return out;
}

Rows RectRows(const RECT& r) {
  Rows rows;
  // Empty or inverted rectangles, and those taller than 1048576 lines, give no rows.
  if (r.right <= r.left || r.bottom <= r.top || r.bottom - r.top > (1 << 20)) return rows;
  rows.top = r.top;
  rows.spans.assign(std::size_t(r.bottom - r.top), std::vector<Region::Span>{{r.left, r.right}});
  return rows;
}

// xy holds alternating x and y values, and the last point is joined to the first. Fewer than three
// points enclose nothing.
Rows ScanPolygonF(const std::vector<double>& xy, int fillMode) {
  Rows rows;
  std::size_t n = xy.size() / 2;
  if (n < 3) return rows;
  double minY = xy[1], maxY = xy[1];
  for (std::size_t i = 0; i < n; ++i) {
    minY = std::min(minY, xy[2 * i + 1]);
    maxY = std::max(maxY, xy[2 * i + 1]);
  }
  if (maxY - minY > (1 << 20)) return rows;
  int y0 = int(std::floor(minY)), y1 = int(std::ceil(maxY));
  rows.top = y0;
  rows.spans.resize(std::size_t(std::max(0, y1 - y0)));
  std::vector<std::pair<double, int>> xs;
  for (int y = y0; y < y1; ++y) {
    // Each line is sampled at the centre of its pixels.
    double cy = y + 0.5;
    xs.clear();
    for (std::size_t i = 0; i < n; ++i) {
      double ax = xy[2 * i], ay = xy[2 * i + 1];
      double bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
      // A horizontal edge has no single crossing and would divide by zero below.
      if (ay == by) continue;
      // Taken before the swap below, which loses the edge's original direction.
      int dir = ay < by ? 1 : -1;
      if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
      }
      // The lower end is included and the upper one excluded, so a vertex shared by an upper and a
      // lower edge counts once.
      if (cy >= ay && cy < by) xs.push_back({ax + (cy - ay) * (bx - ax) / (by - ay), dir});
    }
    std::sort(xs.begin(), xs.end());
    auto& row = rows.spans[std::size_t(y - y0)];
    auto add = [&](double a, double b) {
      // A pixel is covered when its centre lies in [a, b). From 1.5 to 3.5 this gives {1, 3}:
      // centre 1.5 is in, centre 3.5 is out, so adjoining shapes do not both paint it.
      int x0 = int(std::ceil(a - 0.5)), x1 = int(std::ceil(b - 0.5));
      if (x1 > x0) row.push_back({x0, x1});
    };
    if (fillMode == WINDING) {
      int w = 0;
      double start = 0;
      for (auto& [x, dir] : xs) {
        int before = w;
        w += dir;
        // A span opens when the winding number leaves 0 and closes when it returns, so overlapping
        // parts with the same direction stay filled.
        if (before == 0 && w != 0) start = x;
        else if (before != 0 && w == 0) add(start, x);
      }
    } else {
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2) add(xs[i].first, xs[i + 1].first);
    }
    NormalizeRow(row);
  }
  return rows;
}

Rows ScanEllipseF(double cx, double cy, double rx, double ry) {
  Rows rows;
  if (rx <= 0 || ry <= 0 || ry > (1 << 20)) return rows;
  int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
  rows.top = y0;
  rows.spans.resize(std::size_t(std::max(0, y1 - y0)));
  for (int y = y0; y < y1; ++y) {
    double dy = (y + 0.5 - cy) / ry;
    if (dy * dy > 1) continue;
    double hw = rx * std::sqrt(std::max(0.0, 1 - dy * dy));
    // Unlike in the polygon scan, centres on either edge count as covered. With cx = 5 and hw =
    // 2.5 the span is {2, 8}, whose outer centres are 2.5 and 7.5.
    int x0 = int(std::ceil(cx - hw - 0.5)), x1 = int(std::floor(cx + hw - 0.5)) + 1;
    if (x1 > x0) rows.spans[std::size_t(y - y0)].push_back({x0, x1});
  }
  return rows;
}

void SpanCollector::Add(int y, int x0, int x1) {
  if (x1 <= x0) return;
  // The first span fixes the top line; later ones extend the rows up or down from it.
  if (empty_) {
    top_ = y;
    empty_ = false;
  }
  if (y < top_) {
    // Spans more than 1048576 lines above the current top are dropped, which bounds the memory a
    // stray coordinate can claim. A similar limit applies below.
    if (top_ - y > (1 << 20)) return;
    // Puts empty rows in front so that existing rows keep their scan lines once top_ moves up.
    rows_.insert(rows_.begin(), std::size_t(top_ - y), {});
    top_ = y;
  }
  std::size_t i = std::size_t(y - top_);
  if (i > (1u << 21)) return;
  if (i >= rows_.size()) rows_.resize(i + 1);
  rows_[i].push_back({x0, x1});
}

void SpanCollector::Add(const Rows& rows) {
  for (std::size_t i = 0; i < rows.spans.size(); ++i)
    for (const Region::Span& s : rows.spans[i]) Add(rows.top + int(i), s.x0, s.x1);
}

Rows SpanCollector::Take() {
  Rows r;
  r.top = top_;
  r.spans = std::move(rows_);
  // Add accepts spans in any order and with overlaps, so the rows are put in normal form here.
  for (auto& row : r.spans) NormalizeRow(row);
  // A moved-from vector has no specified content, so it is cleared to leave the collector ready
  // for the next shape.
  rows_.clear();
  empty_ = true;
  return r;
}

}  // namespace gdi
