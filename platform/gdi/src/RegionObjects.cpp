// HRGN objects: creation, combination and queries.
#include <gdi/Region.h>

#include <algorithm>

#include "Internal.h"

namespace gdi {
// Puts Region values behind HRGN handles. Creators order the corners or check the points, build a
// Region by value and register a copy of it in a new object. The other calls turn handles back
// into Region pointers through RegionOf, which gives null for a handle that yields no region
// object, so each tests the pointer before use. Changes are made to the object's own Region, so
// the handle stays the same.
Region* RegionOf(HRGN region) {
  RegionObject* r = ObjectAs<RegionObject>(region, OBJ_REGION);
  return r ? &r->region : nullptr;
}
HRGN CreateRegionObject(const Region& region) {
  auto* r = new RegionObject();
  r->region = region;
  return RegisterObject(r);
}
}  // namespace gdi

// Region::SetRect leaves a region empty when right <= left or bottom <= top, so swapped corners
// must be ordered first: (10, 0, 2, 5) becomes (2, 0, 10, 5).
static RECT Normalized(int l, int t, int r, int b) {
  return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return gdi::CreateRegionObject(gdi::Region(Normalized(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return gdi::CreateRegionObject(gdi::EllipseRegion(Normalized(left, top, right, bottom)));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  return gdi::CreateRegionObject(gdi::RoundRectRegion(Normalized(left, top, right, bottom), ellipseWidth, ellipseHeight));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  return CreatePolyPolygonRgn(points, &count, 1, fillMode);
}

HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode) {
  if (!points || !counts || polygons <= 0 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  // One short polygon rejects the whole set before anything is allocated. Two points pass, but
  // their edges coincide and the region comes out empty.
  for (int i = 0; i < polygons; ++i)
    if (counts[i] < 2) return nullptr;
  return gdi::CreateRegionObject(gdi::PolygonRegion(points, counts, polygons, fillMode));
}

int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode) {
  gdi::Region* d = gdi::RegionOf(dest);
  gdi::Region* a = gdi::RegionOf(source1);
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // Handled before source2 is resolved, so a copy works with a null second source.
  if (mode == RGN_COPY) {
    *d = *a;
    return d->Complexity();
  }
  gdi::Region* b = gdi::RegionOf(source2);
  if (!b) return ERROR;
  // A region combined into itself (a region built rectangle by rectangle) changes in place.
  const bool symmetric = mode == RGN_AND || mode == RGN_OR || mode == RGN_XOR;
  // With dest as source2 the operands trade places, which only symmetric modes allow; RGN_DIFF
  // then goes through the temporary below, since a - b is not b - a.
  if (d == a || (d == b && symmetric)) {
    d->CombineWith(d == a ? *b : *a, mode);
    return d->Complexity();
  }
  gdi::Region result;
  result.Combine(*a, *b, mode);
  *d = std::move(result);
  return d->Complexity();
}

int OffsetRgn(HRGN region, int dx, int dy) {
  gdi::Region* r = gdi::RegionOf(region);
  if (!r) return ERROR;
  r->Offset(dx, dy);
  return r->Complexity();
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  gdi::Region* r = gdi::RegionOf(region);
  if (!r) return 0;
  r->SetRect(Normalized(left, top, right, bottom));
  return 1;
}

BOOL PtInRegion(HRGN region, int x, int y) {
  gdi::Region* r = gdi::RegionOf(region);
  // Right and bottom edges are outside: a 10 x 10 box at the origin holds (9, 9) but not (10, 9).
  return r && r->Contains(x, y) ? 1 : 0;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  gdi::Region* r = gdi::RegionOf(region);
  if (!r || !rect) return 0;
  return r->Intersects(Normalized(rect->left, rect->top, rect->right, rect->bottom)) ? 1 : 0;
}

int GetRgnBox(HRGN region, RECT* rect) {
  gdi::Region* r = gdi::RegionOf(region);
  if (!r || !rect) return ERROR;
  *rect = r->Bounds();
  // An empty region gives an all-zero box and NULLREGION, which differs from ERROR.
  return r->Complexity();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  gdi::Region* ra = gdi::RegionOf(a);
  gdi::Region* rb = gdi::RegionOf(b);
  return ra && rb && *ra == *rb ? 1 : 0;
}
