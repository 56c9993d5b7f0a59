// Angle conversions and the automap: every line of the level drawn top-down around the
// viewer, with an arrow for the viewer.
#include "Engine.h"

#include <cmath>
#include <cstdlib>

namespace vntr {

namespace {

void Plot(int x, int y, int colour) {
  if (x >= 0 && x < g->width && y >= 0 && y < g->height)
    g->rows[y][x] = static_cast<uint8_t>(colour);
}

// 16-bit Bresenham from (x0, y0) to (x1, y1), both ends included, cut pixel by pixel.
void DrawLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int colour) {
  int16_t x = x0, y = y0;
  const int16_t ddx = static_cast<int16_t>(x1 - x0), ddy = static_cast<int16_t>(y1 - y0);
  const int16_t sx = ddx < 0 ? -1 : 1, sy = ddy < 0 ? -1 : 1;
  const int16_t adx = static_cast<int16_t>(std::abs(ddx)), ady = static_cast<int16_t>(std::abs(ddy));
  if (ady < adx) {  // x is the major axis
    const int16_t a = static_cast<int16_t>(2 * ady), b = static_cast<int16_t>(2 * adx);
    int16_t d = static_cast<int16_t>(a - b / 2);
    for (;;) {
      Plot(x, y, colour);
      if (x == x1) break;
      if (d >= 0) {
        y = static_cast<int16_t>(y + sy);
        d = static_cast<int16_t>(d - b);
      }
      d = static_cast<int16_t>(d + a);
      x = static_cast<int16_t>(x + sx);
    }
  } else {
    const int16_t a = static_cast<int16_t>(2 * adx), b = static_cast<int16_t>(2 * ady);
    int16_t d = static_cast<int16_t>(a - b / 2);
    for (;;) {
      Plot(x, y, colour);
      if (y == y1) break;
      if (d >= 0) {
        x = static_cast<int16_t>(x + sx);
        d = static_cast<int16_t>(d - b);
      }
      d = static_cast<int16_t>(d + a);
      y = static_cast<int16_t>(y + sy);
    }
  }
}

}  // namespace

void DrawAutomap() {
  const int z = g->mapZoom;
  const ActorRecord& v = g->actors[g->viewer];
  const int ox = static_cast<int>(v.x) - ((g->width / 2) << z);
  const int oy = static_cast<int>(v.y) - ((g->height / 2) << z);
  for (int i = 0; i < g->sectorCount; ++i) {
    const SectorRecord* s = g->sectors[i];
    if (!s) continue;
    for (const LineRecord* l = s->firstLine; l; l = l->next) {
      if (l->flags & 0x0010) continue;
      const int colour = (l->flags & 0x0001) ? g->mapSolid : g->mapOther;
      DrawLine(static_cast<int16_t>((static_cast<int>(l->x1) - ox) >> z),
               static_cast<int16_t>((static_cast<int>(l->y1) - oy) >> z),
               static_cast<int16_t>((static_cast<int>(l->x2) - ox) >> z),
               static_cast<int16_t>((static_cast<int>(l->y2) - oy) >> z), colour);
    }
  }
  const int W2 = g->width / 2, H2 = g->height / 2;
  if (z >= 7) {
    Plot(W2, H2, g->mapArrow);
    return;
  }
  const int16_t cx = static_cast<int16_t>(W2 << z), cy = static_cast<int16_t>(H2 << z);
  const int a = WrapAngle(v.angle);
  auto P = [&](int angle, float r, int16_t& px, int16_t& py) {
    angle = WrapAngle(angle);
    px = static_cast<int16_t>(static_cast<int16_t>(cx + static_cast<int16_t>(g->cosT[angle] * r)) >> z);
    py = static_cast<int16_t>(static_cast<int16_t>(cy + static_cast<int16_t>(g->sinT[angle] * r)) >> z);
  };
  int16_t tx, ty, lx, ly, rx, ry, bx, by;
  P(a, 30, tx, ty);
  P(a + 256, 16, lx, ly);
  P(a + 768, 16, rx, ry);
  P(a, -60, bx, by);
  DrawLine(tx, ty, lx, ly, g->mapArrow);
  DrawLine(tx, ty, rx, ry, g->mapArrow);
  DrawLine(lx, ly, rx, ry, g->mapArrow);
  DrawLine(static_cast<int16_t>(cx >> z), static_cast<int16_t>(cy >> z), bx, by, g->mapArrow);
}

}  // namespace vntr

using namespace vntr;

extern "C" {

int vntr_fixangle(int angle) {
  if (angle >= 0 && angle <= 1023) return angle;
  return angle & 1023;
}

int vntr_getangle(float x, float y) {
  // Tables are made by vntr_init; before it the slope is measured directly.
  // A direction with no value has no angle; an infinite one points along its axis. Large
  // directions are scaled by a power of two (their angle unchanged) so that the fixed-point
  // values and the 64-bit divisions below cannot overflow.
  if (std::isnan(x) || std::isnan(y)) return 0;
  double dx = std::isinf(x) ? std::copysign(1.0, x) * (std::isinf(y) ? 1.0 : 0x1p100) : x;
  double dy = std::isinf(y) ? std::copysign(1.0, y) * (std::isinf(x) ? 1.0 : 0x1p100) : y;
  int exponent = 0;
  std::frexp(std::fmax(std::fabs(dx), std::fabs(dy)), &exponent);
  if (exponent > 30) {
    dx = std::ldexp(dx, 30 - exponent);
    dy = std::ldexp(dy, 30 - exponent);
  }
  const int64_t X = static_cast<int64_t>(dx * 65536.0);
  const int64_t Y = static_cast<int64_t>(dy * 65536.0);
  auto atanIndex = [](int64_t i) -> int {
    if (i >= 65536) return 128;
    if (g) return g->atanT[i];
    return static_cast<int>(std::atan(i / 65536.0) * 162.97465931850428);
  };
  const int64_t aX = X < 0 ? -X : X, aY = Y < 0 ? -Y : Y;
  int gAngle;
  if (aY < aX) {
    int64_t q = Y * 65536 / X;
    gAngle = atanIndex(q < 0 ? -q : q);
  } else {
    if (Y == 0) return 0;
    int64_t q = X * 65536 / Y;
    gAngle = 256 - atanIndex(q < 0 ? -q : q);
  }
  if (Y >= 0 && X < 0)
    gAngle = 512 - gAngle;
  else if (Y < 0 && X <= 0)
    gAngle = gAngle + 512;
  else if (Y < 0 && X > 0)
    gAngle = 1024 - gAngle;
  return gAngle > 1023 ? 1023 : gAngle;
}

int vntr_mapzoomlevel(int zoom) {
  if (g && zoom >= 0 && zoom <= 14) g->mapZoom = zoom;
  return zoom;
}

int vntr_mapcolors(int solid, int other, int arrow) {
  if (g) {
    g->mapSolid = solid;
    g->mapOther = other;
    g->mapArrow = arrow;
  }
  return solid;
}

}  // extern "C"
