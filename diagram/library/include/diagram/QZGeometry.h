// Model geometry of the diagram library: model units are 32-bit integers with y downwards;
// a model value v is shown at a scale s (percent) as round(v * s / 100). Rounding is always
// to the nearest integer with halves to the even neighbour, on extended floating point.
#pragma once
#include <gdi/Geometry.h>

// Round to nearest, halves to even.
int QZRound(long double value);
int Scaled(int value, int scale);
int Unscaled(int value, int scale);
TPoint Unscaled(TPoint p, int scale);
TPoint ScaledPoint(TPoint p, int scale);

// Hit tolerance of lines, in model units.
constexpr int QZHitTolerance = 3;

// Signed perpendicular distance of P from segment AB; 999 when the projection falls on or
// beyond an end or the segment has no length.
int SegmentDistance(TPoint p, TPoint a, TPoint b);
// The foot of the perpendicular from P onto the line through A and B (A != B).
TPoint PerpendicularFoot(TPoint p, TPoint a, TPoint b);
bool PointInRect(TPoint p, const TRect& r);
bool RectInRect(const TRect& a, const TRect& b);
TRect NormalizeRect(TRect r);
inline TPoint QZPoint(int x, int y) { return TPoint{x, y}; }
inline TRect QZRect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }
inline TPoint PointDiff(TPoint a, TPoint b) { return TPoint{a.x - b.x, a.y - b.y}; }
inline int QZMax(int a, int b) { return a > b ? a : b; }
inline int QZMin(int a, int b) { return a < b ? a : b; }
