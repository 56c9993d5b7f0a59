// Scaling, distances and rectangle tests shared by every diagram object.
#include <diagram/QZGeometry.h>

#include <cfenv>
#include <cmath>
#include <utility>
#include <limits>

// NaN and both infinities give 0, and finite values outside int are held at its limits, so the
// final cast stays in range. 2.5 gives 2 and 3.5 gives 4.
int QZRound(long double value) {
  if (!std::isfinite(value)) return 0;
  if (value >= 2147483647.0L) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0L) return std::numeric_limits<int>::min();
  // The current rounding mode (to nearest, halves to even) without saving the environment.
  return static_cast<int>(std::llrintl(value));
}

// The scale is a percentage: 50 at 150 gives 75.
int Scaled(int value, int scale) { return QZRound(static_cast<long double>(value) * (scale * 0.01L)); }

// Undoes Scaled up to rounding: 75 at 150 gives 50. A scale of 0 returns the value as it is.
int Unscaled(int value, int scale) {
  if (scale == 0) return value;
  return QZRound(100.0L / scale * value);
}

TPoint Unscaled(TPoint p, int scale) { return TPoint{Unscaled(p.x, scale), Unscaled(p.y, scale)}; }
TPoint ScaledPoint(TPoint p, int scale) { return TPoint{Scaled(p.x, scale), Scaled(p.y, scale)}; }

// The sign tells the side: (5,3) against (0,0)-(10,0) gives -3. 999 means no foot strictly between
// the ends.
int SegmentDistance(TPoint p, TPoint a, TPoint b) {
  long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
  long long l2 = dx * dx + dy * dy;
  if (l2 == 0) return 999;
  long long px = static_cast<long long>(p.x) - a.x, py = static_cast<long long>(p.y) - a.y;
  long double r = static_cast<long double>(px * dx + py * dy) / l2;
  long double s = static_cast<long double>(px * dy - py * dx) / l2;
  if (r <= 0 || r >= 1) return 999;
  return QZRound(s * std::sqrt(static_cast<long double>(l2)));
}

// The foot may lie beyond the ends: (15,3) against (0,0)-(10,0) gives (15,0).
TPoint PerpendicularFoot(TPoint p, TPoint a, TPoint b) {
  long double dx = static_cast<long double>(b.x) - a.x, dy = static_cast<long double>(b.y) - a.y;
  long double l2 = dx * dx + dy * dy;
  if (l2 == 0) return a;
  long double t = ((p.x - static_cast<long double>(a.x)) * dx + (p.y - static_cast<long double>(a.y)) * dy) / l2;
  return TPoint{QZRound(t * dx + a.x), QZRound(t * dy + a.y)};
}

// Points on the border count as inside. A rectangle with swapped sides contains nothing.
bool PointInRect(TPoint p, const TRect& r) {
  return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

// True when a lies wholly within b; touching sides are allowed.
bool RectInRect(const TRect& a, const TRect& b) {
  return a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom;
}

TRect NormalizeRect(TRect r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}
