// A wall's opaque runs drawn through a column-major strip.
//
// Walls are drawn column by column, but the frame is stored row by row: drawn in place, every
// pixel of a column lands on another cache line of the frame. So the runs of a wall are drawn,
// 16 columns at a time, into a strip that holds each column contiguously, and the strip is
// then turned into rows, 16 x 16 pixels at a time (a byte transpose in SSE2 registers), and
// stored as 16-byte pieces of rows. A band of 16 rows that the runs cover only in part is
// first read from the frame into the strip, so what the runs leave alone is written back as
// it was. Magnified runs (at most one texel per pixel: most walls at large views) are drawn
// 16 pixels per step, by a byte shuffle over the run's texels shaded once each, where the
// processor has the shuffle.
//
// The runs are those of one wall, queued column by column from left to right; opaque runs
// never share a pixel, so the order they are drawn in leaves every pixel as the column
// drawers would.
#include "Engine.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define ENGINE3D_STRIPS 1
#endif

namespace vntr {

#if ENGINE3D_STRIPS

namespace {

#define ENGINE3D_SHUFFLE_TARGET __attribute__((target("ssse3")))

bool HasShuffle() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

// Transposes a 16 x 16 byte matrix held as 16 rows: afterwards m[c] holds column c. Four
// stages interleave bytes, pairs, quads and eight-byte halves of ever larger row groups.
inline void Transpose16(__m128i m[16]) {
  __m128i lo[8], hi[8];
  for (int i = 0; i < 8; ++i) {
    lo[i] = _mm_unpacklo_epi8(m[2 * i], m[2 * i + 1]);  // columns 0-7 of rows 2i, 2i+1
    hi[i] = _mm_unpackhi_epi8(m[2 * i], m[2 * i + 1]);  // columns 8-15
  }
  __m128i q[4][4];  // [column quad][row quad]
  for (int j = 0; j < 4; ++j) {
    q[0][j] = _mm_unpacklo_epi16(lo[2 * j], lo[2 * j + 1]);
    q[1][j] = _mm_unpackhi_epi16(lo[2 * j], lo[2 * j + 1]);
    q[2][j] = _mm_unpacklo_epi16(hi[2 * j], hi[2 * j + 1]);
    q[3][j] = _mm_unpackhi_epi16(hi[2 * j], hi[2 * j + 1]);
  }
  for (int c = 0; c < 4; ++c) {
    // Columns 4c and 4c + 1 (pair 0) and 4c + 2 and 4c + 3 (pair 1) of rows 0-7 and 8-15.
    const __m128i top0 = _mm_unpacklo_epi32(q[c][0], q[c][1]);
    const __m128i top1 = _mm_unpackhi_epi32(q[c][0], q[c][1]);
    const __m128i bottom0 = _mm_unpacklo_epi32(q[c][2], q[c][3]);
    const __m128i bottom1 = _mm_unpackhi_epi32(q[c][2], q[c][3]);
    m[4 * c] = _mm_unpacklo_epi64(top0, bottom0);
    m[4 * c + 1] = _mm_unpackhi_epi64(top0, bottom0);
    m[4 * c + 2] = _mm_unpacklo_epi64(top1, bottom1);
    m[4 * c + 3] = _mm_unpackhi_epi64(top1, bottom1);
  }
}

// Copies the band of rows y0 .. y0 + 15, columns x .. x + lanes - 1, between the frame and
// the strip (toStrip: frame to strip). Bands cut by the frame's edge go pixel by pixel.
void MoveBand(int y0, int x, int lanes, bool toStrip) {
  Engine& e = *g;
  uint8_t* strip = e.strip->pixels;
  const int rowsInBand = e.height - y0 < kStripLanes ? e.height - y0 : kStripLanes;
  if (rowsInBand == kStripLanes && lanes == kStripLanes) {
    __m128i m[16];
    if (toStrip) {
      for (int r = 0; r < 16; ++r) m[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e.rows[y0 + r] + x));
      Transpose16(m);
      for (int c = 0; c < 16; ++c) _mm_store_si128(reinterpret_cast<__m128i*>(strip + c * kStripPitch + y0), m[c]);
    } else {
      for (int c = 0; c < 16; ++c) m[c] = _mm_load_si128(reinterpret_cast<const __m128i*>(strip + c * kStripPitch + y0));
      Transpose16(m);
      for (int r = 0; r < 16; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(e.rows[y0 + r] + x), m[r]);
    }
    return;
  }
  for (int r = 0; r < rowsInBand; ++r)
    for (int c = 0; c < lanes; ++c) {
      uint8_t& pixel = e.rows[y0 + r][x + c];
      uint8_t& held = strip[c * kStripPitch + y0 + r];
      if (toStrip)
        held = pixel;
      else
        pixel = held;
    }
}

// Pixels i0 .. i0 + 15 of a magnified run (see DrawMagnifiedRun).
ENGINE3D_SHUFFLE_TARGET inline void DrawChunk(const WallRun& w, uint8_t* column, const uint8_t* shaded,
                                              const __m128i start[4], int i0) {
  const uint32_t offset = static_cast<uint32_t>(i0) * w.step;
  const int first = static_cast<int>(((w.position & 0xFFFF) + offset) >> 16);  // d(i0), the lowest
  const __m128i add = _mm_set1_epi32(static_cast<int>(offset));
  const __m128i d0 = _mm_srli_epi32(_mm_add_epi32(start[0], add), 16);
  const __m128i d1 = _mm_srli_epi32(_mm_add_epi32(start[1], add), 16);
  const __m128i d2 = _mm_srli_epi32(_mm_add_epi32(start[2], add), 16);
  const __m128i d3 = _mm_srli_epi32(_mm_add_epi32(start[3], add), 16);
  const __m128i low = _mm_set1_epi16(static_cast<short>(first));
  const __m128i index = _mm_packus_epi16(_mm_sub_epi16(_mm_packs_epi32(d0, d1), low),
                                         _mm_sub_epi16(_mm_packs_epi32(d2, d3), low));
  const __m128i texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shaded + first));
  uint8_t* at = w.kind < 0 ? column + w.row - i0 - 15 : column + w.row + i0;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_shuffle_epi8(texels, index));
}

// Draws a magnified run (step at most one texel, at least 16 pixels) into its strip column.
// Pixel i shows texel d(i) = (frac + i * step) >> 16 counted from the run's first texel, so
// its texels are shaded once into a row of their own, and each 16 pixels are one shuffle of
// that row from the first one's texel on. Texel k of the run is texture row
// ((first texel + k) AND 0xFFFF) AND mask, the row the column drawer reaches by adding the
// step in 32 bits.
ENGINE3D_SHUFFLE_TARGET void DrawMagnifiedRun(const WallRun& w, uint8_t* column) {
  uint8_t* shaded = g->strip->shaded;
  const int count = w.last - w.first + 1;
  const uint32_t step = w.step, frac = w.position & 0xFFFF, base = w.position >> 16;
  const int texels = static_cast<int>((frac + static_cast<uint32_t>(count - 1) * step) >> 16) + 1;
  for (int k = 0; k < texels; ++k) shaded[k] = w.map[w.tex[((base + k) & 0xFFFF) & w.mask]];
  // Lane L of a chunk starting at pixel i0 shows pixel i0 + L going down, i0 + 15 - L going
  // up (the strip holds rows top to bottom); start[] holds frac + (that lane's i - i0) * step.
  const bool up = w.kind < 0;
  __m128i start[4];
  for (int v = 0; v < 4; ++v) {
    uint32_t lane[4];
    for (int j = 0; j < 4; ++j) {
      const uint32_t l = static_cast<uint32_t>(4 * v + j);
      lane[j] = frac + (up ? 15 - l : l) * step;
    }
    start[v] = _mm_setr_epi32(static_cast<int>(lane[0]), static_cast<int>(lane[1]),
                              static_cast<int>(lane[2]), static_cast<int>(lane[3]));
  }
  int i0 = 0;
  for (; i0 + 16 <= count; i0 += 16) DrawChunk(w, column, shaded, start, i0);
  // The last pixels: one more chunk ending on the run's last pixel (it redraws some pixels
  // of the one before with the same values).
  if (i0 < count) DrawChunk(w, column, shaded, start, count - 16);
}

void DrawRunIntoStrip(const WallRun& w, uint8_t* column) {
  const int count = w.last - w.first + 1;
  if (w.kind == 0) {
    // Sky: strip row r shows sky row r (modulo the sky's height).
    const int sh = static_cast<int>(w.step);
    if (w.last < sh) {
      std::memcpy(column + w.first, w.tex + w.first, static_cast<size_t>(count));
    } else {
      for (int r = w.first; r <= w.last; ++r) column[r] = w.tex[r % sh];
    }
    return;
  }
  if (w.step <= 65536 && count >= 16 && HasShuffle()) {
    DrawMagnifiedRun(w, column);
    return;
  }
  DrawColumnRun(w.tex, w.map, w.position, w.step, w.mask, column + w.row, w.kind, count);
}

// The runs of columns x .. x + 15 (or up to the frame's right edge).
void DrawStrip(const WallRun* runs, int n, int x) {
  Engine& e = *g;
  WallStrip& s = *e.strip;
  const int lanes = e.width - x < kStripLanes ? e.width - x : kStripLanes;
  int top = runs[0].first, bottom = runs[0].last;
  for (int k = 1; k < n; ++k) {
    top = runs[k].first < top ? runs[k].first : top;
    bottom = runs[k].last > bottom ? runs[k].last : bottom;
  }
  const int b0 = top / kStripLanes, b1 = bottom / kStripLanes;
  std::memset(s.covered[b0], 0, sizeof s.covered[0] * static_cast<size_t>(b1 - b0 + 1));
  for (int k = 0; k < n; ++k) {
    const WallRun& w = runs[k];
    uint16_t* lane = &s.covered[0][w.x - x];
    const int fb = w.first / kStripLanes, lb = w.last / kStripLanes;
    const unsigned firstBits = 0xFFFFu << (w.first % kStripLanes);
    const unsigned lastBits = 0xFFFFu >> (kStripLanes - 1 - w.last % kStripLanes);
    if (fb == lb) {
      lane[fb * kStripLanes] |= static_cast<uint16_t>(firstBits & lastBits);
      continue;
    }
    lane[fb * kStripLanes] |= static_cast<uint16_t>(firstBits);
    for (int b = fb + 1; b < lb; ++b) lane[b * kStripLanes] = 0xFFFF;
    lane[lb * kStripLanes] |= static_cast<uint16_t>(lastBits);
  }
  for (int b = b0; b <= b1; ++b) {
    const __m128i all = _mm_set1_epi16(-1);
    const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.covered[b]));
    const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.covered[b] + 8));
    const int full = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(c0, all), _mm_cmpeq_epi16(c1, all)));
    const int none = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(c0, c1), _mm_setzero_si128()));
    if (none == 0xFFFF) {
      s.bandKind[b] = 0;
    } else if (full == 0xFFFF && lanes == kStripLanes && (b + 1) * kStripLanes <= e.height) {
      s.bandKind[b] = 1;
    } else {
      s.bandKind[b] = 2;
      MoveBand(b * kStripLanes, x, lanes, true);
    }
  }
  for (int k = 0; k < n; ++k) DrawRunIntoStrip(runs[k], s.pixels + (runs[k].x - x) * kStripPitch);
  for (int b = b0; b <= b1; ++b)
    if (s.bandKind[b]) MoveBand(b * kStripLanes, x, lanes, false);
}

}  // namespace

bool DrawWallRunsByStrips(const WallRun* runs, int count) {
  Engine& e = *g;
  // The strip's rows are the frame's rows only when a column steps by the row table's pitch.
  if (e.drawPitch != e.pitch || !e.strip) return false;
  for (int k = 0; k < count; ++k) {
    const WallRun& w = runs[k];
    if (w.x < 0 || w.x >= e.width || w.first < 0 || w.last >= e.height || w.first > w.last) return false;
    if (k > 0 && w.x < runs[k - 1].x) return false;
  }
  for (int k = 0; k < count;) {
    const int x = runs[k].x - runs[k].x % kStripLanes;
    int end = k + 1;
    while (end < count && runs[end].x < x + kStripLanes) ++end;
    DrawStrip(runs + k, end - k, x);
    k = end;
  }
  return true;
}

#else

bool DrawWallRunsByStrips(const WallRun*, int) { return false; }

#endif

}  // namespace vntr
