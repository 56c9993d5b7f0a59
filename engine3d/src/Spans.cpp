// Floor and ceiling spans and the pixel drawers.
//
// The wall drawer hands every column's floor and ceiling rows to two span trackers, which
// turn them into horizontal runs; each finished run is mapped onto the flat atlas at one
// distance with one shade. The drawers work in 16.16 fixed point with their fixed
// parameters held in the engine state.
#include "Engine.h"

#include <cmath>
#include <cstring>

namespace vntr {

void DrawColumn(const uint8_t* tex, uint32_t pos, int count, uint32_t step, uint8_t* dest,
                const uint8_t* map) {
  const uint32_t mask = g->columnMask;
  const ptrdiff_t pitch = g->drawPitch;
  for (; count > 0; --count) {
    *dest = map[tex[(pos >> 16) & mask]];
    pos += step;
    dest += pitch;
  }
}

void DrawColumnUp(const uint8_t* tex, uint32_t pos, int count, uint32_t step, uint8_t* dest,
                  const uint8_t* map) {
  const uint32_t mask = g->upColumnMask;
  const ptrdiff_t pitch = g->drawPitch;
  for (; count > 0; --count) {
    *dest = map[tex[(pos >> 16) & mask]];
    pos += step;
    dest -= pitch;
  }
}

void DrawColumnMasked(const uint8_t* tex, uint32_t pos, int count, uint32_t step, uint8_t* dest,
                      const uint8_t* map) {
  const ptrdiff_t pitch = g->drawPitch;
  for (; count > 0; --count) {
    const uint8_t texel = tex[pos >> 16];
    if (texel) *dest = map[texel];
    pos += step;
    dest += pitch;
  }
}

void QueueWallRun(const uint8_t* tex, uint32_t pos, int count, uint32_t step, uint8_t* dest,
                  const uint8_t* map, uint32_t mask, int row, int kind) {
  if (count <= 0) return;
  if (g->wallRunCount >= kMaxWallRuns) FlushWallRuns();
  WallRun& w = g->wallRuns[g->wallRunCount++];
  w.tex = tex;
  w.map = map;
  w.dest = dest;
  w.position = pos;
  w.step = step;
  w.mask = mask;
  w.row = row;
  w.first = kind < 0 ? row - count + 1 : row;
  w.last = kind < 0 ? row : row + count - 1;
  w.kind = kind;
  w.x = static_cast<int>(dest - g->rows[row]);
}

// A column written top to bottom touches one cache line per row; the next column touches the
// same lines again, but at large views a column's lines no longer all stay in the first-level
// cache, and every pixel costs a miss. So a wall's columns are drawn in bands of rows: within a
// band the lines of neighbouring columns are still cached. Opaque runs never share a pixel
// with each other or with the spans, so the order leaves every pixel as it was. Where it can,
// a wall's runs go through the column-major strips instead (WallStrips.cpp), which write the
// frame row by row; the bands here draw in place (a frame whose columns do not step by the
// row pitch).
void FlushWallRuns() {
  constexpr int kBand = 32;   // rows per band
  constexpr int kGroup = 256;  // neighbouring runs banded together (about a hundred columns)
  const int total = g->wallRunCount;
  g->wallRunCount = 0;
  if (total == 0 || (g->wallStrips && DrawWallRunsByStrips(g->wallRuns, total))) return;
  const ptrdiff_t pitch = g->drawPitch;
  for (int g0 = 0; g0 < total; g0 += kGroup) {
    const WallRun* runs = g->wallRuns + g0;
    const int n = total - g0 < kGroup ? total - g0 : kGroup;
    int top = runs[0].first, bottom = runs[0].last;
    for (int k = 1; k < n; ++k) {
      top = runs[k].first < top ? runs[k].first : top;
      bottom = runs[k].last > bottom ? runs[k].last : bottom;
    }
    for (int y0 = top; y0 <= bottom; y0 += kBand) {
      const int y1 = y0 + kBand - 1;
      for (int k = 0; k < n; ++k) {
        const WallRun& w = runs[k];
        const int a = w.first > y0 ? w.first : y0;
        const int b = w.last < y1 ? w.last : y1;
        if (a > b) continue;
        const uint8_t* tex = w.tex;
        const int count = b - a + 1;
        if (w.kind != 0) {
          // Pixel i of a downward run is on row `row + i`, of an upward one on `row - i`
          // (there the band's lowest row comes first).
          const uint32_t skip = static_cast<uint32_t>(w.kind > 0 ? a - w.row : w.row - b);
          const ptrdiff_t dp = w.kind > 0 ? pitch : -pitch;
          DrawColumnRun(tex, w.map, w.position + skip * w.step, w.step, w.mask,
                  w.dest + static_cast<ptrdiff_t>(skip) * dp, dp, count);
        } else {
          const int sh = static_cast<int>(w.step);
          uint8_t* dest = w.dest + static_cast<ptrdiff_t>(a - w.row) * pitch;
          if (b < sh) {
            for (int r = a; r <= b; ++r, dest += pitch) *dest = tex[r];
          } else {
            for (int r = a; r <= b; ++r, dest += pitch) *dest = tex[r % sh];
          }
        }
      }
    }
  }
}

void DrawMaskedList() {
  const ptrdiff_t pitch = g->drawPitch;
  for (int i = g->maskedCount - 1; i >= 0; --i) {
    const MaskedColumn& m = g->masked[i];
    uint32_t pos = m.position;
    uint8_t* dest = m.dest;
    for (int k = m.count; k > 0; --k) {
      const uint32_t row = (pos >> 16) & m.mask;
      if (row < static_cast<uint32_t>(m.limit)) {
        const uint8_t texel = m.texColumn[row];
        if (texel) *dest = m.map[texel];
      }
      pos += m.step;
      dest += pitch;
    }
  }
}

void SpanSetup(uint32_t scale, uint8_t* end, uint32_t mask) {
  auto step = [](int32_t dir, uint32_t s) {
    int64_t v = (static_cast<int64_t>(dir) * static_cast<int64_t>(s) + 0x8000) >> 16;
    int64_t ip = v >> 16;  // integer part (arithmetic)
    const uint32_t frac = static_cast<uint32_t>(v) & 0xFFFF;
    if (ip > 255)
      ip = 255;
    else
      ip &= 255;
    return static_cast<uint32_t>(ip << 16) | frac;
  };
  g->spanStepU = step(g->spanDirU, scale);
  g->spanStepV = step(g->spanDirV, scale);
  g->flatMask = mask;
  g->spanEnd = end;
}

void SpanDraw(const uint8_t* tile, const uint8_t* map, uint8_t* dest, uint32_t u, uint32_t v) {
  u += g->viewerU;
  v += g->viewerV;
  const uint32_t su = g->spanStepU, sv = g->spanStepV;
  // The texel ((((v >> 16) AND 255) << 8) OR ((u >> 16) AND 255)) AND mask, with the mask
  // split into its v byte and its u byte.
  const uint32_t maskV = g->flatMask & 0xFF00, maskU = g->flatMask & 0xFF;
  ptrdiff_t count = g->spanEnd - dest;
  for (; count >= 4; count -= 4, dest += 4) {
    dest[0] = map[tile[((v >> 8) & maskV) | ((u >> 16) & maskU)]];
    dest[1] = map[tile[(((v + sv) >> 8) & maskV) | (((u + su) >> 16) & maskU)]];
    dest[2] = map[tile[(((v + 2 * sv) >> 8) & maskV) | (((u + 2 * su) >> 16) & maskU)]];
    dest[3] = map[tile[(((v + 3 * sv) >> 8) & maskV) | (((u + 3 * su) >> 16) & maskU)]];
    u += 4 * su;
    v += 4 * sv;
  }
  for (; count > 0; --count) {
    *dest++ = map[tile[((v >> 8) & maskV) | ((u >> 16) & maskU)]];
    u += su;
    v += sv;
  }
}

namespace {

void DrawSpan(int x, int n, int y) {
  if (n < 1) return;
  const SectorRecord* s = g->spanSector;
  uint8_t* dest = g->rows[y] + x;
  if (!s) {
    std::memset(dest, 0, n);
    return;
  }
  float h;
  int dy, flat, offU, offV;
  const bool ceiling = y < g->horizon;
  const bool cloud = ceiling && (s->flags & 0x02);
  if (ceiling) {
    dy = static_cast<int>(g->horizonF - y);
    h = cloud ? 72.0f : s->ceilingHeight - g->eye;
    flat = s->ceilingFlat;
    offU = s->ceilingOffsetU;
    offV = s->ceilingOffsetV;
  } else {
    dy = static_cast<int>(y - g->horizonF + 1.0f);
    h = g->eye - s->floorHeight;
    flat = s->floorFlat;
    offU = s->floorOffsetU;
    offV = s->floorOffsetV;
  }
  // A ceiling below the eye or a floor above it has no distance on this side of the
  // horizon; like an unbounded distance it is filled with colour 0.
  const float z = dy != 0 ? h * 2.0f * g->fH / dy : INFINITY;
  if (!(z >= 0 && z < kDistances)) {
    std::memset(dest, 0, n);
    return;
  }
  const int i = static_cast<int>(z);
  const ShadeTable* st = g->spanShade ? g->spanShade : &g->normal;
  int level = st->levels[i] + s->light;
  level = level > 31 ? 31 : (level < 0 ? 0 : level);
  const float l = (g->halfW - x) * z / g->fW;
  const uint32_t us = static_cast<uint32_t>(
      static_cast<int64_t>(static_cast<double>(g->sinA * l + g->cosA * z) * 65536.0));
  const uint32_t vs = static_cast<uint32_t>(
      static_cast<int64_t>(static_cast<double>(g->sinA * z - g->cosA * l) * 65536.0));
  if (flat < 0 || flat >= kMaxFlats) flat = 0;
  const FlatRecord& f = g->flats[flat];
  SpanSetup(g->T3[i], dest + n, f.mask);
  const uint32_t savedU = g->viewerU, savedV = g->viewerV;
  if (cloud) {
    g->viewerU = static_cast<uint32_t>(static_cast<int32_t>(savedU) >> 3);
    g->viewerV = static_cast<uint32_t>(static_cast<int32_t>(savedV) >> 3);
  }
  SpanDraw(f.pixels, st->maps[level], dest, static_cast<uint32_t>(offU) * 65536u + us,
           static_cast<uint32_t>(offV) * 65536u + vs);
  g->viewerU = savedU;
  g->viewerV = savedV;
}

}  // namespace

void SpanTrack(SpanTracker& t, int x, int first, int last) {
  const int pf = t.prevFirst, pl = t.prevLast;
  if (first == -1 && pf == -1) return;
  int* start = g->spanStart;
  if (first < pf && first >= 0) {
    const int e = pf - 1 < last ? pf - 1 : last;
    for (int r = first; r <= e; ++r) start[r] = x;
  }
  if (pf < first && pf >= 0) {
    const int e = first - 1 < pl ? first - 1 : pl;
    for (int r = pf; r <= e; ++r)
      if (start[r] < x) DrawSpan(start[r], x - start[r], r);
  }
  if (last < pl) {
    for (int r = (last + 1 > pf ? last + 1 : pf); r <= pl; ++r)
      if (r >= 0 && start[r] < x) DrawSpan(start[r], x - start[r], r);
  }
  if (pl < last) {
    for (int r = (pl + 1 > first ? pl + 1 : first); r <= last; ++r) start[r] = x;
  }
  t.prevFirst = first;
  t.prevLast = last;
}

}  // namespace vntr
