// Regions: sets of pixels kept as y-x banded lists of rectangles (rows of equal top and bottom,
// rectangles sorted left to right, none touching or overlapping in a band, equal neighbouring
// bands merged). The same class serves clip regions of device contexts and the update and
// visible regions of the window layer; HRGN objects wrap one.
#pragma once
#include <vector>

#include <gdi/Handles.h>

// CombineRgn modes and region result codes.
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum : int { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
// Polygon fill modes.
enum : int { ALTERNATE = 1, WINDING = 2 };

namespace gdi {

class Region {
public:
  Region() = default;
  explicit Region(const RECT& rect);

  bool IsEmpty() const { return rects_.empty(); }
  const std::vector<RECT>& Rects() const { return rects_; }
  RECT Bounds() const { return bounds_; }
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;

  void Clear();
  void SetRect(const RECT& rect);
  void Offset(int dx, int dy);
  bool Contains(int x, int y) const;
  bool Intersects(const RECT& rect) const;
  bool operator==(const Region& other) const { return rects_ == other.rects_; }

  // this = a op b (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF; RGN_COPY copies a).
  void Combine(const Region& a, const Region& b, int mode);
  // this = this op other, recombining only the bands of this region that other's rows reach.
  void CombineWith(const Region& other, int mode);
  void Intersect(const Region& other);
  void Unite(const Region& other);
  void Subtract(const Region& other);
  void IntersectRect(const RECT& rect);
  void UniteRect(const RECT& rect);
  void SubtractRect(const RECT& rect);

  // Builds the region from spans: for each row y in [top, top + spans.size()), a sorted list
  // of disjoint half-open [x0, x1) intervals.
  struct Span { int x0, x1; };
  void SetFromRows(int top, const std::vector<std::vector<Span>>& rows);
  // The intervals of row y, or an empty list (pointer into the region; valid until changed).
  const RECT* BandOf(int y, int* count) const;

private:
  void Recompute();
  // Adds other at the end when it lies wholly below this region (or is empty); false, with
  // nothing changed, when it does not.
  bool AppendBelow(const Region& other);
  std::vector<RECT> rects_;
  RECT bounds_{};
};

// The region of a polygon (fill mode ALTERNATE or WINDING) and of an ellipse in a box.
Region PolygonRegion(const POINT* points, const int* counts, int polygons, int fillMode);
Region EllipseRegion(const RECT& box);
Region RoundRectRegion(const RECT& box, int ellipseWidth, int ellipseHeight);

}  // namespace gdi

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode);
// Returns the complexity of dest, or ERROR for a bad handle or mode.
int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
int GetRgnBox(HRGN region, RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);

namespace gdi {
// The region inside an HRGN (nullptr for a handle that is not a live region).
Region* RegionOf(HRGN region);
// A new HRGN holding a copy of a region.
HRGN CreateRegionObject(const Region& region);
}  // namespace gdi
