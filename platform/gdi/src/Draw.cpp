// Lines, polygons and the box-based shapes (rectangles, rounded rectangles, ellipses, arcs,
// pies and chords). Every shape is turned into rows of spans in surface coordinates: the
// interior (painted with the brush) and the outline (painted with the pen) are disjoint, and
// each is painted once per pixel, so drawing twice with R2_XORPEN or R2_NOT restores the pixels.
#include <gdi/Draw.h>

#include <algorithm>
#include <cmath>

#include "Raster.h"

using gdi::Painter;
using gdi::Paint;
using gdi::Rows;
using gdi::SpanCollector;

namespace {

// Turns lines, polygons, boxes, arcs, regions and flood fills into pixels of the surface selected
// into a device context. The shape calls build a Painter, convert logical points with ToSurface or
// SurfaceBox, produce Rows for interior and outline, and hand both to PaintShape. One-pixel styled
// lines and polygon edges bypass the rows: Stroker::ThinLine paints them pixel by pixel and keeps
// the dash position between segments. Where a Painter reports that it cannot draw, the calls that
// check it return success without painting.
constexpr double kPi = 3.14159265358979323846;

// The dash patterns of one-pixel styled pens: lengths of alternating on and off runs.
const std::vector<int>& StylePattern(int style) {
  // Even positions are drawn runs, odd ones gaps, which is why the patterns have an even length.
  // The empty pattern stands for an unstyled pen and is what Styled and WideStyled test for. The
  // lists are static because references to them are returned.
  static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3}, none;
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return none;
  }
}

// Calls f(x, y) for the pixels of a one-pixel line from (x0, y0) towards (x1, y1), without the
// last pixel.
template <class F>
void WalkLine(int x0, int y0, int x1, int y1, F&& f) {
  // Steps along the longer axis and lets err decide when to step on the shorter one. From (0, 0)
  // to (4, 2) err starts at 2 and the pixels are (0, 0), (1, 0), (2, 1), (3, 1). The end point is
  // left to the next segment, so joined lines do not visit a corner twice. 64-bit values keep the
  // differences of extreme coordinates from overflowing.
  long long dx = std::llabs((long long)x1 - x0), dy = std::llabs((long long)y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  long long steps = std::max(dx, dy);
  if (steps > (1 << 22)) return;  // absurd coordinates draw nothing
  long long x = x0, y = y0;
  if (dx >= dy) {
    long long err = dx / 2;
    for (long long i = 0; i < steps; ++i) {
      f(int(x), int(y));
      x += sx;
      err -= dy;
      if (err < 0) {
        y += sy;
        err += dx;
      }
    }
  } else {
    long long err = dy / 2;
    for (long long i = 0; i < steps; ++i) {
      f(int(x), int(y));
      y += sy;
      err -= dx;
      if (err < 0) {
        x += sx;
        err += dy;
      }
    }
  }
}

// The pen of a context, ready to stroke paths in surface coordinates.
struct Stroker {
  Painter& pt;
  Paint pen;
  Paint gap;          // the background colour for the gaps of styled pens (opaque mode)
  int width;
  int style;
  int styleIndex = 0; // position in the dash pattern, carried along a polyline
  // Pixels still to go in the current run of the pattern.
  int styleLeft = 0;
  unsigned rop;

  explicit Stroker(Painter& p) : pt(p), pen(p.PenPaint()), width(p.PenWidth()), style(p.PenStyle()), rop(p.PenRop()) {
    // The gaps get a paint only in opaque mode; otherwise ThinLine leaves the pixels between
    // dashes alone.
    if (!pen.none && p.Dc().State().bkMode == OPAQUE) gap = p.SolidPaint(p.Dc().State().bkColor);
    const auto& pattern = StylePattern(style);
    if (!pattern.empty()) styleLeft = pattern[0];
  }
  // Width 0, which the box shapes treat as having no outline, counts as thin as well.
  bool Thin() const { return width <= 1; }
  bool Styled() const { return Thin() && !StylePattern(style).empty(); }
  // Wide pens with a dash style draw dashes scaled to their width.
  bool WideStyled() const { return !Thin() && !StylePattern(style).empty(); }

  // A one-pixel line painted directly (styled or not).
  void ThinLine(int x0, int y0, int x1, int y1) {
    if (pen.none) return;
    const auto& pattern = StylePattern(style);
    if (pattern.empty()) {
      // A horizontal line is one span, and it still omits the end point in either direction: from
      // 2 to 5 it covers 2 to 4, from 5 to 2 it covers 3 to 5.
      if (y0 == y1) {
        if (x0 < x1) pt.Span(y0, x0, x1, pen, rop);
        else if (x1 < x0) pt.Span(y0, x1 + 1, x0 + 1, pen, rop);
        return;
      }
      WalkLine(x0, y0, x1, y1, [&](int x, int y) { pt.Pixel(x, y, pen, rop); });
      return;
    }
    WalkLine(x0, y0, x1, y1, [&](int x, int y) {
      bool on = (styleIndex & 1) == 0;
      if (on) pt.Pixel(x, y, pen, rop);
      else if (!gap.none) pt.Pixel(x, y, gap, rop);
      // The position lives in the Stroker and not in the line, so a dash continues round the
      // corners of a polyline. A dashed pen draws 18 pixels, moves to index 1 for a gap of 6 and
      // wraps back to index 0.
      if (--styleLeft <= 0) {
        styleIndex = (styleIndex + 1) % int(pattern.size());
        styleLeft = pattern[std::size_t(styleIndex)];
      }
    });
  }
};

// Collects the pixels where ThinLine would paint them, so that a pixel crossed by several segments
// is painted only once later on.
void AddLinePixels(SpanCollector& c, int x0, int y0, int x1, int y1) {
  WalkLine(x0, y0, x1, y1, [&](int x, int y) { c.Add(y, x, x + 1); });
}

// The half pixel moves the centre from the pixel's corner to its middle. At x 10 a width of 3
// gives a circle about 10.5 with radius 1.5, reaching from 9 to 12.
void AddDisc(SpanCollector& c, double x, double y, int width) {
  c.Add(gdi::ScanEllipseF(x + 0.5, y + 0.5, width / 2.0, width / 2.0));
}

// A wide path: a quadrilateral per segment and round joins and caps (or square/flat caps).
void AddWidePath(SpanCollector& c, const POINT* pts, int n, bool closed, int width, int endCap, int join) {
  double h = width / 2.0;
  // A closed path has one more segment, from the last point back to the first; the modulo below
  // wraps the index for it.
  int segments = closed ? n : n - 1;
  for (int i = 0; i < segments; ++i) {
    POINT a = pts[i], b = pts[(i + 1) % n];
    double ax = a.x + 0.5, ay = a.y + 0.5, bx = b.x + 0.5, by = b.y + 0.5;
    double dx = bx - ax, dy = by - ay, len = std::sqrt(dx * dx + dy * dy);
    // Two equal points have no direction, and the division below would fail. A path that consists
    // of nothing else is dealt with at the end.
    if (len == 0) continue;
    double ux = dx / len, uy = dy / len;
    // Square caps lengthen the first and last segment by half the width. Flat caps need nothing,
    // as the quadrilateral already ends at the point.
    if (!closed && endCap == PS_ENDCAP_SQUARE) {
      if (i == 0) { ax -= ux * h; ay -= uy * h; }
      if (i == segments - 1) { bx += ux * h; by += uy * h; }
    }
    // A vector across the segment, half the pen wide. For a horizontal segment and width 4 it is
    // (0, 2), so the corners lie 2 above and 2 below the line.
    double nx = -uy * h, ny = ux * h;
    c.Add(gdi::ScanPolygonF({ax + nx, ay + ny, bx + nx, by + ny, bx - nx, by - ny, ax - nx, ay - ny}, ALTERNATE));
  }
  for (int i = 0; i < n; ++i) {
    // Only an open path has ends; in a closed one each point is a join. An end gets a disc only
    // with round caps, while a join gets one in both branches.
    bool end = !closed && (i == 0 || i == n - 1);
    if (end ? endCap == PS_ENDCAP_ROUND : join == PS_JOIN_ROUND) AddDisc(c, pts[i].x, pts[i].y, width);
    else if (!end) AddDisc(c, pts[i].x, pts[i].y, width);  // bevel and mitre joins: filled round
  }
  // A path without length would otherwise leave no mark with flat or square caps, so it becomes a
  // dot of the pen's width.
  if (n == 1 || (n == 2 && pts[0] == pts[1])) AddDisc(c, pts[0].x, pts[0].y, width);
}

// The dash lengths of a wide styled pen, in multiples of its width (on, off, on, ...).
std::vector<double> WideDashes(int style) {
  // The default serves PS_DASHDOTDOT, because only pens for which WideStyled holds come here.
  switch (style) {
    case PS_DASH: return {3, 1};
    case PS_DOT: return {1, 1};
    case PS_DASHDOT: return {3, 1, 1, 1};
    default: return {3, 1, 1, 1, 1, 1};
  }
}

// A wide quadrilateral from a to b (pixel-centre coordinates).
void AddWideSegment(SpanCollector& c, double ax, double ay, double bx, double by, double h) {
  // The same outline as a segment of AddWidePath, but for end points that are already pixel
  // centres and may lie between pixels, as dash ends do.
  double dx = bx - ax, dy = by - ay, len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) return;
  double nx = -dy / len * h, ny = dx / len * h;
  c.Add(gdi::ScanPolygonF({ax + nx, ay + ny, bx + nx, by + ny, bx - nx, by - ny, ax - nx, ay - ny}, ALTERNATE));
}

// A wide path cut into dashes: flat dash ends, round joins inside a dash.
void AddDashedPath(SpanCollector& c, const std::vector<POINT>& pts, bool closed, int width, int style) {
  std::vector<double> dashes = WideDashes(style);
  // The pattern is in pen widths: PS_DASH at width 5 becomes 15 pixels on and 5 off.
  for (double& d : dashes) d *= width;
  std::size_t index = 0;
  double left = dashes[0];
  bool on = true;
  double h = width / 2.0;
  int n = int(pts.size());
  int segments = closed ? n : n - 1;
  for (int i = 0; i < segments; ++i) {
    POINT a = pts[std::size_t(i)], b = pts[std::size_t((i + 1) % n)];
    double ax = a.x + 0.5, ay = a.y + 0.5, bx = b.x + 0.5, by = b.y + 0.5;
    double len = std::hypot(bx - ax, by - ay);
    // As in WalkLine, absurd lengths are not drawn, since the loop would run once per dash. Dashes
    // collected so far are kept.
    if (len > (1 << 22)) return;
    double at = 0;
    // When a dash runs through a corner, its two flat pieces leave a wedge open on the outer side;
    // the disc closes it. The first point is no such corner, since the pattern starts there.
    if (on && i > 0) c.Add(gdi::ScanEllipseF(ax, ay, h, h));  // a join inside a dash
    while (at < len) {
      // Takes the rest of the current run or of the segment, whichever is shorter. With runs of 12
      // and 4, a segment of 20 is drawn from 0 to 12 and from 16 to 20, and the remaining 8 of
      // that dash carry over to the next segment.
      double step = std::min(left, len - at);
      if (on) {
        double t0 = at / len, t1 = (at + step) / len;
        AddWideSegment(c, ax + (bx - ax) * t0, ay + (by - ay) * t0, ax + (bx - ax) * t1, ay + (by - ay) * t1, h);
      }
      at += step;
      left -= step;
      // Repeated subtraction may leave a tiny remainder instead of zero; without the tolerance it
      // would become a dash of its own.
      if (left <= 1e-9) {
        index = (index + 1) % dashes.size();
        left = dashes[index];
        on = (index & 1) == 0;
      }
    }
  }
}

// The outline of a path as rows: thin (one-pixel, unstyled) or wide.
Rows PathOutline(const Stroker& s, const std::vector<POINT>& pts, bool closed, Painter& pt) {
  SpanCollector c;
  int n = int(pts.size());
  // Each segment omits its last pixel. In a closed path the next segment supplies it; an open path
  // therefore stops short of its final point.
  if (s.Thin()) {
    int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
      POINT a = pts[std::size_t(i)], b = pts[std::size_t((i + 1) % n)];
      AddLinePixels(c, a.x, a.y, b.x, b.y);
    }
  } else if (s.WideStyled()) {
    AddDashedPath(c, pts, closed, s.width, s.style);
  } else {
    AddWidePath(c, pts.data(), n, closed, s.width, pt.PenEndCap(), pt.PenJoin());
  }
  return c.Take();
}

// Rows of a row-convex shape (one span per row): the pixels with a neighbour outside.
void ThinBorder(const Rows& shape, Rows& border, Rows& inside) {
  // A pixel belongs to the inside if its left and right neighbours are in the row and the rows
  // above and below cover it too. For a row 2 to 10 below a row 4 to 8, and above one equal to
  // itself, the inside is 4 to 8 and the border 2 to 4 and 8 to 10. Borders thus stay closed where
  // the edge moves several pixels between rows.
  border.top = inside.top = shape.top;
  std::size_t n = shape.spans.size();
  border.spans.assign(n, {});
  inside.spans.assign(n, {});
  for (std::size_t i = 0; i < n; ++i) {
    if (shape.spans[i].empty()) continue;
    gdi::Region::Span s = shape.spans[i].front();
    // Inset by one for the horizontal neighbours; the loop narrows it further by the vertical
    // ones.
    int a = s.x0 + 1, b = s.x1 - 1;
    for (std::size_t j : {i - 1, i + 1}) {
      // The first row has nothing above it, so all of it is border. This must be tested before j
      // is used, because i - 1 wraps round at 0. An empty range, a = b, is the sign for an
      // all-border row.
      if (i == 0 && j == i - 1) { a = b; break; }
      if (j >= n || shape.spans[j].empty()) { a = b; break; }
      a = std::max(a, shape.spans[j].front().x0);
      b = std::min(b, shape.spans[j].front().x1);
    }
    if (a < b) {
      inside.spans[i].push_back({a, b});
      if (s.x0 < a) border.spans[i].push_back({s.x0, a});
      if (b < s.x1) border.spans[i].push_back({b, s.x1});
    } else {
      border.spans[i].push_back(s);
    }
  }
}

RECT SurfaceBox(DeviceContext& dc, int l, int t, int r, int b) {
  // Corners may arrive in any order, or be swapped by the mapping, so they are sorted; callers can
  // then rely on left <= right and top <= bottom.
  POINT a = dc.ToSurface(l, t), c = dc.ToSurface(r, b);
  return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// The boxes the pen's outer and inner edges follow for a box-based shape.
void PenBoxes(const RECT& box, int w, bool insideFrame, RECT& outer, RECT& inner) {
  // The pen is centred on the first and last pixels of the box, hence the - 1 at right and bottom.
  // For a box from 0 to 10 and width 3, the outer box runs from -1 to 11 and the inner one from 2
  // to 8, which leaves bands of 3 pixels on both sides.
  int pl = box.left, pt = box.top, pr = box.right - 1, pb = box.bottom - 1;
  // Moves the centre lines inwards until the outer edge meets the box again. In the same example
  // they become 1 and 8, the outer box 0 to 10 and the inner one 3 to 7. The two different halves
  // keep this exact for even widths too.
  if (insideFrame) {
    pl += w / 2;
    pt += w / 2;
    pr -= (w - 1) / 2;
    pb -= (w - 1) / 2;
  }
  outer = RECT{pl - w / 2, pt - w / 2, pr - w / 2 + w, pb - w / 2 + w};
  inner = RECT{pl - w / 2 + w, pt - w / 2 + w, pr - w / 2, pb - w / 2};
}

// Paints the brush first, on the fill without the outline, then the pen, both with the pen's
// raster operation. The subtraction keeps pixels from being combined twice. Without a pen nothing
// covers the outline, so the whole fill is used.
void PaintShape(Painter& pt, const Rows& fill, const Rows& outline, bool brush) {
  Paint pen = pt.PenPaint();
  unsigned rop = pt.PenRop();
  if (brush) {
    Paint b = pt.BrushPaint();
    if (!b.none) pt.FillRows(pen.none ? fill : gdi::SubtractRows(fill, outline), b, rop);
  }
  pt.FillRows(outline, pen, rop);
}

enum class ArcKind { Arc, Pie, Chord };

struct ShapeRows {
  Rows fill;
  Rows outline;
};

// A box shape (ellipse or rounded rectangle with corner ellipse ew x eh) as fill and outline.
ShapeRows BoxShape(Painter& pt, const RECT& box, bool ellipse, int ew, int eh) {
  // Chooses among three constructions by pen width and returns fill and outline without shared
  // pixels.
  ShapeRows out;
  int w = pt.PenWidth();
  auto scan = [&](const RECT& r, int dw, int dh) {
    // Subtracting the pen width may make the inner corner size negative; it is held at 0, which
    // gives square corners.
    return ellipse ? gdi::ScanEllipse(r) : gdi::ScanRoundRect(r, std::max(0, dw), std::max(0, dh));
  };
  if (w == 0) {
    // Without a pen the shape is one pixel smaller at the right and bottom, as in Rectangle.
    RECT r{box.left, box.top, box.right - 1, box.bottom - 1};
    out.fill = scan(r, ew, eh);
  } else if (w == 1) {
    // The scanned shape is split: its edge pixels become the outline and the rest the fill.
    ThinBorder(scan(box, ew, eh), out.outline, out.fill);
  } else {
    RECT outer, inner;
    PenBoxes(box, w, pt.PenStyle() == PS_INSIDEFRAME, outer, inner);
    // The corners grow and shrink with the edges so that the band keeps its width round them:
    // corner width 10 and pen width 3 give 12 outside and 8 inside.
    Rows o = scan(outer, ew + w - 1, eh + w - 1);
    Rows i = scan(inner, ew - w + 1, eh - w + 1);
    out.outline = gdi::SubtractRows(o, i);
    out.fill = std::move(i);
  }
  return out;
}

// Keeps the pixels whose direction from the centre lies in the arc's sweep.
Rows FilterByAngle(const Rows& rows, double cx, double cy, double a3, double sweep, bool clockwise) {
  Rows out;
  out.top = rows.top;
  out.spans.resize(rows.spans.size());
  for (std::size_t i = 0; i < rows.spans.size(); ++i) {
    double py = rows.top + int(i) + 0.5 - cy;
    for (const gdi::Region::Span& s : rows.spans[i]) {
      int start = 0;
      bool inside = false;
      // Runs one step past the span. In that extra step in stays false, which closes a run still
      // open at the end. A row can come out as several spans, for example where a pie's notch cuts
      // it.
      for (int x = s.x0; x <= s.x1; ++x) {
        bool in = false;
        if (x < s.x1) {
          double px = x + 0.5 - cx;
          // Surface y grows downwards, so it is negated to let angles grow counterclockwise.
          double a = std::atan2(-py, px);
          // The angle travelled from the start in the drawing direction, brought into one full
          // turn. Counterclockwise from 0 with a sweep of a quarter turn, a pixel straight above
          // the centre lies at a quarter and is kept, while one to the left lies at a half and is
          // dropped. The centre pixel itself has no direction and is kept.
          double d = clockwise ? a3 - a : a - a3;
          d = std::fmod(d, 2 * kPi);
          if (d < 0) d += 2 * kPi;
          in = d <= sweep + 1e-9 || (px == 0 && py == 0);
        }
        if (in && !inside) { start = x; inside = true; }
        if (!in && inside) { out.spans[i].push_back({start, x}); inside = false; }
      }
    }
  }
  return out;
}

BOOL DrawArc(HDC hdc, int l, int t, int r, int b, int x3, int y3, int x4, int y4, ArcKind kind) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return 0;
  Painter pt(*dc);
  if (!pt.Ok()) return 1;
  RECT box = SurfaceBox(*dc, l, t, r, b);
  // A box less than 2 pixels wide or high draws nothing, which also keeps the radii below from
  // being zero.
  if (box.right - box.left < 2 || box.bottom - box.top < 2) return 1;
  POINT p3 = dc->ToSurface(x3, y3), p4 = dc->ToSurface(x4, y4);
  double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
  bool clockwise = dc->State().arcDirection == AD_CLOCKWISE;
  // Measured from the centre of the pixel, with the same axis directions as in FilterByAngle, so
  // both agree on what lies in the sweep.
  auto angle = [&](POINT p) { return std::atan2(-(p.y + 0.5 - cy), p.x + 0.5 - cx); };
  double a3 = angle(p3), a4 = angle(p4);
  double sweep = clockwise ? a3 - a4 : a4 - a3;
  sweep = std::fmod(sweep, 2 * kPi);
  // A start a quarter turn beyond the end gives a sweep of three quarters. Equal directions give
  // zero, which becomes a full turn, so the whole ellipse is drawn.
  if (sweep <= 0) sweep += 2 * kPi;
  // Where the radials meet the ellipse.
  auto onEllipse = [&](double a) {
    double dx = std::cos(a), dy = -std::sin(a);
    // The distance from the centre to the ellipse in direction (dx, dy). The factor 0.999 pulls
    // the point just inside: for a box from 0 to 20 and angle 0, 10 + 9.99 falls in pixel 19, the
    // last one of the box, where the exact 20 would be outside.
    double k = 1 / std::sqrt((dx / rx) * (dx / rx) + (dy / ry) * (dy / ry));
    return POINT{int(std::floor(cx + dx * k * 0.999)), int(std::floor(cy + dy * k * 0.999))};
  };
  POINT e3 = onEllipse(a3), e4 = onEllipse(a4);
  POINT centre{int(std::floor(cx)), int(std::floor(cy))};

  bool ellipseNullPen = pt.PenWidth() == 0;
  ShapeRows shape = BoxShape(pt, box, true, 0, 0);
  Rows outline = FilterByAngle(shape.outline, cx, cy, a3, sweep, clockwise);
  Stroker stroker(pt);
  SpanCollector c;
  c.Add(outline);
  Rows fill;
  if (kind == ArcKind::Pie) {
    // The wedge of the interior uses the same filter as the arc. The two radii are then added to
    // the outline, and PaintShape takes them out of the fill.
    fill = FilterByAngle(shape.fill, cx, cy, a3, sweep, clockwise);
    if (!ellipseNullPen) {
      std::vector<POINT> path{e3, centre, e4};
      c.Add(PathOutline(stroker, path, false, pt));
    }
  } else if (kind == ArcKind::Chord) {
    // The side of the chord the arc lies on: that of the arc's middle.
    double mid = clockwise ? a3 - sweep / 2 : a3 + sweep / 2;
    // The middle of the arc is surely on the arc's side of the chord, so its side tells which half
    // of the ellipse is to be filled. This holds for sweeps of more than half a turn as well.
    double mx = cx + std::cos(mid) * rx, my = cy - std::sin(mid) * ry;
    double ex = e3.x + 0.5, ey = e3.y + 0.5, fx = e4.x + 0.5, fy = e4.y + 0.5;
    // A cross product whose sign tells on which side of the line from e3 to e4 a point lies.
    auto side = [&](double px, double py) { return (fx - ex) * (py - ey) - (fy - ey) * (px - ex); };
    bool wanted = side(mx, my) >= 0;
    fill.top = shape.fill.top;
    fill.spans.resize(shape.fill.spans.size());
    for (std::size_t i = 0; i < shape.fill.spans.size(); ++i) {
      double py = shape.fill.top + int(i) + 0.5;
      for (const gdi::Region::Span& s : shape.fill.spans[i]) {
        int start = 0;
        bool inside = false;
        // One step past the span, as in FilterByAngle, to close the last run.
        for (int x = s.x0; x <= s.x1; ++x) {
          bool in = x < s.x1 && ((side(x + 0.5, py) >= 0) == wanted);
          if (in && !inside) { start = x; inside = true; }
          if (!in && inside) { fill.spans[i].push_back({start, x}); inside = false; }
        }
      }
    }
    Rows keptOutline;
    // The arc part of the outline on the chord's side, plus the chord.
    keptOutline = outline;
    c = SpanCollector();
    c.Add(keptOutline);
    if (!ellipseNullPen) {
      std::vector<POINT> path{e3, e4};
      c.Add(PathOutline(stroker, path, false, pt));
    }
  }
  Rows all = c.Take();
  // For an arc the fill is empty and the brush is switched off, so only the outline is painted.
  PaintShape(pt, fill, all, kind != ArcKind::Arc);
  return 1;
}

// Shared by the line calls. pointAt yields logical points by index. With moveCurrent the line
// starts at the current position and leaves it at the last point; without it the position is
// neither read nor changed.
template <class PointsF>
BOOL StrokePolyline(HDC hdc, int count, PointsF&& pointAt, bool moveCurrent) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc || count < 0) return 0;
  // A lone point without a starting position draws nothing and counts as success, while an empty
  // list is a failure.
  if (count < 2 && !moveCurrent) return count == 0 ? 0 : 1;
  Painter pt(*dc);
  std::vector<POINT> pts;
  pts.reserve(std::size_t(count) + 1);
  // The old position must be taken before the line below the loop replaces it.
  if (moveCurrent) pts.push_back(dc->ToSurface(dc->State().currentPos));
  for (int i = 0; i < count; ++i) pts.push_back(dc->ToSurface(pointAt(i)));
  // Done before the tests for a usable surface and pen, so the position moves even when nothing is
  // painted. It is kept in logical units.
  if (moveCurrent && count > 0) dc->State().currentPos = pointAt(count - 1);
  if (!pt.Ok() || pts.size() < 2) return 1;
  Stroker s(pt);
  if (s.pen.none) return 1;
  if (s.Thin()) {
    // One Stroker serves all segments, so the dash pattern runs on across the points.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) s.ThinLine(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
  } else {
    // A wide line is gathered as one set of rows, so overlapping segments and joins are painted
    // once.
    pt.FillRows(PathOutline(s, pts, false, pt), s.pen, s.rop);
  }
  return 1;
}

BOOL DrawPolygons(HDC hdc, const POINT* points, const int* counts, int polygons) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc || !points || !counts || polygons <= 0) return 0;
  long long total = 0;
  for (int i = 0; i < polygons; ++i) {
    // All counts are checked before points is read, because their sum decides how many points are
    // taken from it. The sum is kept in 64 bits.
    if (counts[i] < 2) return 0;
    total += counts[i];
  }
  Painter pt(*dc);
  if (!pt.Ok()) return 1;
  std::vector<POINT> sp(static_cast<std::size_t>(total));
  for (long long i = 0; i < total; ++i) sp[std::size_t(i)] = dc->ToSurface(points[i]);
  // All polygons are scanned together, so the fill mode also applies where they overlap: with
  // ALTERNATE, a polygon inside another makes a hole.
  Rows fill = gdi::ScanPolygon(sp.data(), counts, polygons, dc->State().polyFillMode);
  Stroker s(pt);
  SpanCollector c;
  std::size_t at = 0;
  bool styled = s.Styled();
  // The outlines of all polygons go into one collector, so shared edges are painted once. Styled
  // pens are left out, since rows cannot tell dashes from gaps.
  if (!s.pen.none && !styled) {
    for (int i = 0; i < polygons; ++i) {
      std::vector<POINT> poly(sp.begin() + long(at), sp.begin() + long(at) + counts[i]);
      c.Add(PathOutline(s, poly, true, pt));
      at += std::size_t(counts[i]);
    }
  }
  Rows outline = c.Take();
  // With a styled pen the outline is empty here, so the brush also fills the pixels under the
  // edges. That is why the dashed edges are drawn after it.
  PaintShape(pt, fill, outline, true);
  if (styled) {
    at = 0;
    for (int i = 0; i < polygons; ++i) {
      // The modulo closes the polygon, and the dash pattern continues from one polygon to the
      // next.
      for (int k = 0; k < counts[i]; ++k) {
        POINT a = sp[at + std::size_t(k)], b = sp[at + std::size_t((k + 1) % counts[i])];
        s.ThinLine(a.x, a.y, b.x, b.y);
      }
      at += std::size_t(counts[i]);
    }
  }
  return 1;
}

// Win32 lets callers pass a system colour index plus one in place of a brush handle. The value 6
// therefore becomes GetSysColorBrush(5); zero and larger values are returned unchanged.
HBRUSH ResolveBrush(HBRUSH brush) {
  auto value = reinterpret_cast<std::uintptr_t>(brush);
  if (value > 0 && value <= std::uintptr_t(SYS_COLOR_COUNT)) return GetSysColorBrush(int(value) - 1);
  return brush;
}

}  // namespace

// The position is stored in logical coordinates and converted only when a line is drawn, so a
// later change of the mapping affects where that line starts.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return 0;
  if (old) *old = dc->State().currentPos;
  dc->State().currentPos = POINT{x, y};
  return 1;
}

// A polyline of one point that starts at the current position; the index is ignored because there
// is only that point.
BOOL LineTo(HDC hdc, int x, int y) {
  POINT p{x, y};
  return StrokePolyline(hdc, 1, [&](int) { return p; }, true);
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  if (!points) return 0;
  return StrokePolyline(hdc, count, [&](int i) { return points[i]; }, false);
}

BOOL PolylineTo(HDC hdc, const POINT* points, int count) {
  if (!points) return 0;
  return StrokePolyline(hdc, count, [&](int i) { return points[i]; }, true);
}

// Each line has its own call and thus its own dash pattern start. A count below 2 ends the call
// with failure, but the lines before it are already drawn.
BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines) {
  if (!points || !counts) return 0;
  std::size_t at = 0;
  for (DWORD i = 0; i < polylines; ++i) {
    if (counts[i] < 2) return 0;
    if (!Polyline(hdc, points + at, int(counts[i]))) return 0;
    at += counts[i];
  }
  return 1;
}

// The address of the parameter serves as a list of one count.
BOOL Polygon(HDC hdc, const POINT* points, int count) { return DrawPolygons(hdc, points, &count, 1); }

BOOL PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons) {
  return DrawPolygons(hdc, points, counts, polygons);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return 0;
  Painter pt(*dc);
  if (!pt.Ok()) return 1;
  RECT box = SurfaceBox(*dc, left, top, right, bottom);
  if (box.right <= box.left || box.bottom <= box.top) return 1;
  Stroker s(pt);
  int w = pt.PenWidth();
  if (w == 0) {
    // Without a pen the rectangle loses its last column and row, where the border would have
    // ended: a box from 0 to 10 is filled from 0 to 9.
    PaintShape(pt, gdi::RectRows(RECT{box.left, box.top, box.right - 1, box.bottom - 1}), Rows{}, true);
    return 1;
  }
  if (s.Styled()) {
    // The interior leaves a frame of one pixel free for the dashes, so brush and pen share no
    // pixel.
    PaintShape(pt, gdi::RectRows(RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}), Rows{}, true);
    int r = box.right - 1, b = box.bottom - 1;
    // The four lines go once round the frame. Each omits its end point, which the next one starts
    // with, so each corner is painted once and the pattern runs on through the corners.
    s.ThinLine(box.left, box.top, r, box.top);
    s.ThinLine(r, box.top, r, b);
    s.ThinLine(r, b, box.left, b);
    s.ThinLine(box.left, b, box.left, box.top);
    return 1;
  }
  RECT outer, inner;
  PenBoxes(box, w, pt.PenStyle() == PS_INSIDEFRAME, outer, inner);
  Rows outline;
  if (s.WideStyled()) {
    // The path follows the centre lines of the border, on the first and last pixels of the box,
    // and is cut into dashes. The brush still fills only the inner box.
    std::vector<POINT> path{{box.left, box.top}, {box.right - 1, box.top}, {box.right - 1, box.bottom - 1}, {box.left, box.bottom - 1}};
    outline = PathOutline(s, path, true, pt);
  } else {
    // A solid border is the difference of two boxes, which keeps the corners square.
    outline = gdi::SubtractRows(gdi::RectRows(outer), gdi::RectRows(inner));
  }
  PaintShape(pt, gdi::RectRows(inner), outline, true);
  return 1;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ew, int eh) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return 0;
  Painter pt(*dc);
  if (!pt.Ok()) return 1;
  RECT box = SurfaceBox(*dc, left, top, right, bottom);
  if (box.right <= box.left || box.bottom <= box.top) return 1;
  // The signs of the corner sizes are dropped, so a negative size rounds like a positive one.
  ShapeRows shape = BoxShape(pt, box, false, std::abs(ew), std::abs(eh));
  PaintShape(pt, shape.fill, shape.outline, true);
  return 1;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return 0;
  Painter pt(*dc);
  if (!pt.Ok()) return 1;
  RECT box = SurfaceBox(*dc, left, top, right, bottom);
  if (box.right <= box.left || box.bottom <= box.top) return 1;
  // The corner sizes are unused for an ellipse, so zeros are passed.
  ShapeRows shape = BoxShape(pt, box, true, 0, 0);
  PaintShape(pt, shape.fill, shape.outline, true);
  return 1;
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
  return DrawArc(hdc, l, t, r, b, x3, y3, x4, y4, ArcKind::Arc);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
  return DrawArc(hdc, l, t, r, b, x3, y3, x4, y4, ArcKind::Pie);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
  return DrawArc(hdc, l, t, r, b, x3, y3, x4, y4, ArcKind::Chord);
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc || !rect) return 0;
  brush = ResolveBrush(brush);
  // The handle is tested after system colour values have been resolved; tested earlier, such a
  // value would not be a brush.
  if (!gdi::BrushOf(brush)) return 0;
  Painter pt(*dc);
  if (!pt.Ok()) return 1;
  pt.FillRect(SurfaceBox(*dc, rect->left, rect->top, rect->right, rect->bottom), pt.BrushPaint(brush), 0xF0);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc || !rect) return 0;
  brush = ResolveBrush(brush);
  if (!gdi::BrushOf(brush)) return 0;
  Painter pt(*dc);
  if (!pt.Ok()) return 1;
  RECT r = SurfaceBox(*dc, rect->left, rect->top, rect->right, rect->bottom);
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  Paint p = pt.BrushPaint(brush);
  // The frame is one pixel wide whatever the mapping, because the box is inset after conversion to
  // surface coordinates.
  Rows outline = gdi::SubtractRows(gdi::RectRows(r), gdi::RectRows(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}));
  pt.FillRows(outline, p, 0xF0);
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc || !rect) return 0;
  Painter pt(*dc);
  if (!pt.Ok()) return 1;
  // No colour is set; clearing none just marks the paint as present. DrawFocusRect and
  // FillRegionWith prepare their paint for 0x55 the same way.
  Paint any;
  any.none = false;
  pt.FillRect(SurfaceBox(*dc, rect->left, rect->top, rect->right, rect->bottom), any, 0x55);
  return 1;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc || !rect) return 0;
  Painter pt(*dc);
  if (!pt.Ok()) return 1;
  RECT r = SurfaceBox(*dc, rect->left, rect->top, rect->right, rect->bottom);
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  Paint any;
  any.none = false;
  // Subtracting the origin ties the pattern to device coordinates, so it looks the same when the
  // context's origin on the surface moves.
  POINT o = dc->GetOrigin();
  // Every other pixel of the frame (a checkerboard aligned to the device), each once.
  auto dot = [&](int x, int y) {
    if (((x - o.x + y - o.y) & 1) == 0) pt.Pixel(x, y, any, 0x55);
  };
  for (int x = r.left; x < r.right; ++x) dot(x, r.top);
  // A rectangle one row high has the same top and bottom row; visiting its pixels twice would
  // change them twice.
  if (r.bottom - 1 > r.top)
    for (int x = r.left; x < r.right; ++x) dot(x, r.bottom - 1);
  // The sides leave out the corners, which the rows above have covered. The test in the loop does
  // the same for a rectangle one column wide.
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
  return 1;
}

// Serves both filling and inverting. Failure means a bad context or region handle.
static BOOL FillRegionWith(HDC hdc, HRGN region, HBRUSH brush, bool invert) {
  DeviceContext* dc = gdi::DcOf(hdc);
  gdi::Region* rg = gdi::RegionOf(region);
  if (!dc || !rg) return 0;
  Painter pt(*dc);
  if (!pt.Ok()) return 1;
  Paint p;
  if (invert) p.none = false;
  else p = pt.BrushPaint(ResolveBrush(brush));
  // Region coordinates are only shifted by the origin and do not go through ToSurface, so the
  // logical mapping does not apply to them. The loop shifts a copy of each rectangle and leaves
  // the region as it was.
  POINT o = dc->GetOrigin();
  for (RECT r : rg->Rects()) {
    OffsetRect(&r, o.x, o.y);
    pt.FillRect(r, p, invert ? 0x55 : 0xF0);
  }
  return 1;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  // Checked here, because FillRegionWith does not report a bad brush.
  if (!gdi::BrushOf(ResolveBrush(brush))) return 0;
  return FillRegionWith(hdc, region, brush, false);
}

BOOL PaintRgn(HDC hdc, HRGN region) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return 0;
  // The context's current brush is used without the test FillRgn makes.
  return FillRegionWith(hdc, region, dc->State().brush, false);
}

BOOL InvertRgn(HDC hdc, HRGN region) { return FillRegionWith(hdc, region, nullptr, true); }

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
  gdi::Region* rg = gdi::RegionOf(region);
  if (!rg || width < 0 || height < 0 || !gdi::BrushOf(ResolveBrush(brush))) return 0;
  // The frame: pixels of the region closer than width/height to its outside.
  gdi::Region inner = *rg;
  for (auto [dx, dy] : {std::pair{width, 0}, std::pair{-width, 0}, std::pair{0, height}, std::pair{0, -height}}) {
    gdi::Region shifted = *rg;
    shifted.Offset(dx, dy);
    inner.Intersect(shifted);
  }
  gdi::Region frame = *rg;
  frame.Subtract(inner);
  // The frame gets a temporary handle so that FillRgn can paint it; the handle is deleted whether
  // or not that succeeds.
  HRGN tmp = gdi::CreateRegionObject(frame);
  BOOL ok = FillRgn(hdc, tmp, brush);
  DeleteObject(tmp);
  return ok;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return CLR_INVALID;
  gdi::Surface* s = dc->GetSurface();
  POINT p = dc->ToSurface(x, y);
  if (!s || !dc->SurfaceClip().Contains(p.x, p.y)) return CLR_INVALID;
  // The colour is converted to a pixel value of the surface and read back for the result, so the
  // caller learns the colour really stored, which may differ at low depths.
  std::uint32_t v = dc->ValueOf(color);
  s->SetValue(p.x, p.y, v);
  return s->ColorOf(v);
}

// Reports success only, so a point outside the clip gives 0.
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return CLR_INVALID;
  gdi::Surface* s = dc->GetSurface();
  POINT p = dc->ToSurface(x, y);
  // Reading is clipped like writing: a pixel outside the clip region yields CLR_INVALID even if
  // the surface has it.
  if (!s || !dc->SurfaceClip().Contains(p.x, p.y)) return CLR_INVALID;
  return s->ColorOf(s->GetValue(p.x, p.y));
}

BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) {
  DeviceContext* dc = gdi::DcOf(hdc);
  if (!dc) return 0;
  gdi::Surface* s = dc->GetSurface();
  POINT start = dc->ToSurface(x, y);
  const gdi::Region& clip = dc->SurfaceClip();
  if (!s || !clip.Contains(start.x, start.y)) return 0;
  // The colour is compared as a pixel value, so colours that the surface cannot tell apart count
  // as equal.
  std::uint32_t key = dc->ValueOf(color);
  std::uint32_t first = s->GetValue(start.x, start.y);
  // FLOODFILLSURFACE spreads over pixels that have the colour; any other type spreads until it
  // meets the colour as a border.
  auto fillable = [&](std::uint32_t v) { return type == FLOODFILLSURFACE ? v == key : v != key; };
  if (!fillable(first)) return 0;
  RECT b = clip.Bounds();
  int w = b.right - b.left, h = b.bottom - b.top;
  // One mark per pixel of the clip's bounding box. The pixels are not changed during the search,
  // so these marks alone keep it from going round for ever.
  std::vector<std::uint8_t> seen(std::size_t(w) * std::size_t(h));
  auto at = [&](int px, int py) -> std::uint8_t& { return seen[std::size_t(py - b.top) * std::size_t(w) + std::size_t(px - b.left)]; };
  // The bounds are tested first, since at and GetValue must not be called with a point outside
  // them.
  auto ok = [&](int px, int py) {
    return px >= b.left && px < b.right && py >= b.top && py < b.bottom && !at(px, py) && clip.Contains(px, py) &&
           fillable(s->GetValue(px, py));
  };
  SpanCollector spans;
  std::vector<POINT> stack{start};
  while (!stack.empty()) {
    POINT p = stack.back();
    stack.pop_back();
    // A waiting point may have been covered by another run since it was pushed.
    if (!ok(p.x, p.y)) continue;
    // Widens the point to the whole run of fillable pixels in its row, then marks and records it
    // in one go.
    int x0 = p.x, x1 = p.x;
    while (ok(x0 - 1, p.y)) --x0;
    while (ok(x1 + 1, p.y)) ++x1;
    for (int xx = x0; xx <= x1; ++xx) at(xx, p.y) = 1;
    spans.Add(p.y, x0, x1 + 1);
    for (int ny : {p.y - 1, p.y + 1}) {
      bool inRun = false;
      for (int xx = x0; xx <= x1; ++xx) {
        bool can = ok(xx, ny);
        // One point per run is enough, since it is widened when it is taken off the stack. If the
        // next row is fillable at 2, 3, 6 and 7, only 2 and 6 are pushed.
        if (can && !inRun) stack.push_back(POINT{xx, ny});
        inRun = can;
      }
    }
  }
  // Painting waits until the search is over: brush pixels written earlier would be read by
  // fillable and change the area found.
  Painter pt(*dc);
  pt.FillRows(spans.Take(), pt.BrushPaint(), 0xF0);
  return 1;
}

BOOL FloodFill(HDC hdc, int x, int y, COLORREF color) { return ExtFloodFill(hdc, x, y, color, FLOODFILLBORDER); }
