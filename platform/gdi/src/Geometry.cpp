// Rectangle helpers.
#include <gdi/Geometry.h>

#include <algorithm>

// Rectangle arithmetic on caller-owned RECTs, with right and bottom treated as exclusive edges.
// The combining calls finish computing before they write dest, so dest may be one of the inputs,
// and they return 0 with a zeroed rectangle when the result is empty.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (!rect) return 0;
  *rect = RECT{left, top, right, bottom};
  return 1;
}

BOOL SetRectEmpty(RECT* rect) {
  if (!rect) return 0;
  *rect = RECT{};
  return 1;
}

BOOL CopyRect(RECT* dest, const RECT* source) {
  if (!dest || !source) return 0;
  *dest = *source;
  return 1;
}

// Null counts as empty, and so does a rectangle with reversed edges.
BOOL IsRectEmpty(const RECT* rect) {
  return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && *a == *b;
}

BOOL PtInRect(const RECT* rect, POINT p) {
  return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
  if (!rect) return 0;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return 1;
}

BOOL InflateRect(RECT* rect, int dx, int dy) {
  if (!rect) return 0;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return 1;
}

BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return 0;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (r.right <= r.left || r.bottom <= r.top) {
    *dest = RECT{};
    return 0;
  }
  *dest = r;
  return 1;
}

BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return 0;
  // An empty input is left out; its coordinates would otherwise stretch the union towards a place
  // that covers nothing.
  if (IsRectEmpty(a)) {
    if (IsRectEmpty(b)) {
      *dest = RECT{};
      return 0;
    }
    *dest = *b;
    return 1;
  }
  if (IsRectEmpty(b)) {
    *dest = *a;
    return 1;
  }
  *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
               std::max(a->bottom, b->bottom)};
  return 1;
}

// The result must be one rectangle, so b is cut away only where it spans a's full width or height
// and touches an edge. From 0,0,10,10 a b of 0,0,10,4 leaves 0,4,10,10, while a b covering just a
// corner leaves a whole.
BOOL SubtractRect(RECT* dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return 0;
  RECT r = *a;
  RECT i;
  if (IntersectRect(&i, a, b)) {
    if (i.left == r.left && i.right == r.right) {
      // When b covers all of a, this moves top down to bottom and the empty test below reports it.
      if (i.top == r.top) r.top = i.bottom;
      else if (i.bottom == r.bottom) r.bottom = i.top;
    } else if (i.top == r.top && i.bottom == r.bottom) {
      if (i.left == r.left) r.left = i.right;
      else if (i.right == r.right) r.right = i.left;
    }
  }
  *dest = r;
  if (IsRectEmpty(&r)) {
    *dest = RECT{};
    return 0;
  }
  return 1;
}
