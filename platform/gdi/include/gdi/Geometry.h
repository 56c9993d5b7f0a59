// Points, sizes and rectangles of the graphics layer, with the rectangle helpers every layer
// above uses. Rectangles exclude their right and bottom edge: {0, 0, 10, 5} covers 10 x 5 pixels.
#pragma once
#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using LONG = std::int32_t;

struct POINT {
  LONG x = 0;
  LONG y = 0;
  friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
  friend bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
  friend bool operator==(const RECT&, const RECT&) = default;
};

using TPoint = POINT;
using TSize = SIZE;
using TRect = RECT;
using PRect = RECT*;

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL CopyRect(RECT* dest, const RECT* source);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
// Both return FALSE and an empty rectangle when the result is empty.
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);
// a minus b when b covers a whole side of a; otherwise a unchanged.
BOOL SubtractRect(RECT* dest, const RECT* a, const RECT* b);
