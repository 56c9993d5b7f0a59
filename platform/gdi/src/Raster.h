// The span engine under every primitive: runs of pixels in surface coordinates, clipped by the
// context's clip, combined with the destination by a raster operation, on 32-bit rows
// directly or through value buffers for other depths.
#pragma once
#include <cstdint>
#include <vector>

#include "Internal.h"

namespace gdi {

// The ternary operation index (0..255) of a pen mode: a function of pattern and destination.
unsigned Rop2ToRop3(int rop2);

// d[i] = rop(p[i], s[i], d[i]) masked by mask; p or s may be null (then pSolid / 0 are used).
void ApplyRop(std::uint32_t* d, const std::uint32_t* p, std::uint32_t pSolid, const std::uint32_t* s,
              int n, unsigned rop3, std::uint32_t mask);

// What a primitive paints with: a solid value or a pattern (brush), possibly with pixels to
// leave alone (hatch background in transparent mode, dash gaps).
struct Paint {
  bool none = true;             // null pen / null brush: nothing is painted
  bool solid = true;
  std::uint32_t value = 0;
  // Pattern: values of patternWidth x patternHeight pixels, aligned to (originX, originY) in
  // surface coordinates; skip marks transparent pattern pixels.
  int patternWidth = 0;
  int patternHeight = 0;
  std::vector<std::uint32_t> pattern;
  std::vector<std::uint8_t> skip;
  bool hasSkip = false;
  int originX = 0;
  int originY = 0;
};

class Painter {
public:
  explicit Painter(DeviceContext& dc);
  bool Ok() const { return surface_ != nullptr && !clip_->IsEmpty(); }
  DeviceContext& Dc() { return dc_; }
  Surface& Target() { return *surface_; }
  const Region& Clip() const { return *clip_; }

  // The selected pen as a paint (thin, solid colour), its width and style.
  Paint PenPaint() const;
  int PenWidth() const;   // 0 for a null pen
  int PenStyle() const;
  int PenEndCap() const;
  int PenJoin() const;
  // The selected brush (or another) as a paint, pattern-aligned to the brush origin.
  Paint BrushPaint() const;
  Paint BrushPaint(HBRUSH brush) const;
  Paint SolidPaint(COLORREF color) const;

  // Spans [x0, x1) of row y (surface coordinates) painted with paint and rop3.
  void Span(int y, int x0, int x1, const Paint& paint, unsigned rop3);
  void Pixel(int x, int y, const Paint& paint, unsigned rop3);
  void FillRows(const Rows& rows, const Paint& paint, unsigned rop3);
  void FillRect(const RECT& rect, const Paint& paint, unsigned rop3);

  // The pen mode of the context as a ternary operation.
  unsigned PenRop() const { return penRop_; }

private:
  void ClippedSpan(int y, int x0, int x1, const Paint& paint, unsigned rop3);
  DeviceContext& dc_;
  Surface* surface_;
  const Region* clip_;
  unsigned penRop_;
  std::vector<std::uint32_t> buffer_;
  std::vector<std::uint32_t> patternRow_;
};

// Row-span helpers.
void NormalizeRow(std::vector<Region::Span>& row);  // sort and merge
// a minus b, both sorted and disjoint.
std::vector<Region::Span> SubtractSpans(const std::vector<Region::Span>& a, const std::vector<Region::Span>& b);
Rows SubtractRows(const Rows& a, const Rows& b);
// Rows of a rectangle [l, r) x [t, b).
Rows RectRows(const RECT& r);
// Scan conversion with real coordinates (pixel centres at +0.5).
Rows ScanPolygonF(const std::vector<double>& xy, int fillMode);  // one closed polygon, x y pairs
Rows ScanEllipseF(double cx, double cy, double rx, double ry);

// Collects spans of many shapes and merges them so each pixel is painted once.
class SpanCollector {
public:
  void Add(const Rows& rows);
  void Add(int y, int x0, int x1);
  Rows Take();
private:
  int top_ = 0;
  bool empty_ = true;
  std::vector<std::vector<Region::Span>> rows_;
};

}  // namespace gdi
