// Palette and shade tables: 32 colour maps fading toward a fog colour, and the table that
// turns a distance into a map number.
#include "Engine.h"

#include <algorithm>
#include <cstring>

namespace vntr {

namespace {

// Colour components from the host are taken within +-2^24: far beyond the palette's 0 to 63,
// so the nearest colour is the same, and the differences, their squares and the fog blend
// cannot overflow.
constexpr int kComponentBound = 1 << 24;
int BoundComponent(int v) { return std::clamp(v, -kComponentBound, kComponentBound); }

}  // namespace

int ClosestColor(const uint8_t* palette, int r, int gr, int b) {
  r = BoundComponent(r);
  gr = BoundComponent(gr);
  b = BoundComponent(b);
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    long dr = palette[i * 3] - r, dg = palette[i * 3 + 1] - gr, db = palette[i * 3 + 2] - b;
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void BuildShadeTable(ShadeTable& t, const uint8_t* palette, int fr, int fg, int fb, int distance) {
  std::memcpy(t.palette, palette, 768);
  fr = BoundComponent(fr);
  fg = BoundComponent(fg);
  fb = BoundComponent(fb);
  t.fogRed = fr;
  t.fogGreen = fg;
  t.fogBlue = fb;
  t.fogDistance = distance;
  for (int c = 0; c < 256; ++c) t.maps[0][c] = static_cast<uint8_t>(c);
  for (int k = 1; k < 32; ++k)
    for (int c = 0; c < 256; ++c) {
      const int r = palette[c * 3], gg = palette[c * 3 + 1], b = palette[c * 3 + 2];
      // >> on a negative int is an arithmetic shift in C++20.
      const int tr = r - (((r - fr) * k) >> 5);
      const int tg = gg - (((gg - fg) * k) >> 5);
      const int tb = b - (((b - fb) * k) >> 5);
      t.maps[k][c] = static_cast<uint8_t>(ClosestColor(palette, tr, tg, tb));
    }
  const int step = distance / 32;
  for (int d = 0; d < kDistances; ++d) {
    int level;
    if (distance <= 0 || step == 0)
      level = 31;
    else
      level = d / step > 31 ? 31 : d / step;
    t.levels[d] = static_cast<uint8_t>(level);
  }
  if (distance > 0) t.levels[0] = 0;
}

}  // namespace vntr

using namespace vntr;

extern "C" {

void vntr_assignpalette(const unsigned char* palette) {
  if (!g) return;
  if (palette)
    std::memcpy(g->palette, palette, 768);
  else
    std::memset(g->palette, 0, 768);
  // Components are 6-bit; a host value above 63 is kept as given (the distance search works
  // on whatever the palette holds).
  BuildShadeTable(g->normal, g->palette, 0, 0, 0, 1024);
  BuildShadeTable(g->alternate, g->palette, 48, 48, 48, 512);
}

void vntr_normalshade(int red, int green, int blue, int distance) {
  if (g) BuildShadeTable(g->normal, g->palette, red, green, blue, distance);
}

void vntr_alternateshade(int red, int green, int blue, int distance) {
  if (g) BuildShadeTable(g->alternate, g->palette, red, green, blue, distance);
}

int vntr_getclosestcolor(int red, int green, int blue) {
  if (!g) return 0;
  return ClosestColor(g->palette, red, green, blue);
}

}  // extern "C"
