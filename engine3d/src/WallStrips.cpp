// A wall's opaque runs drawn through a column-major strip.
//
// Walls are drawn column by column, but the frame is stored row by row: drawn in place, every
// pixel of a column lands on another cache line of the frame. So the runs of a wall are drawn,
// 64 columns at a time (as many as a cache line of the frame holds), into a strip that holds
// each column contiguously, and the strip is then turned into rows, 16 x 16 pixels at a time
// (a byte transpose in vector registers; two such blocks at once in 32-byte registers), and
// stored band of 16 rows after band, whole lines of the frame at a time. A band of a block
// that the runs cover only in part is first read from the frame into the strip, so what the
// runs leave alone is written back as it was. Magnified runs (at most one texel per pixel:
// most walls at large views) are drawn 16 or 32 pixels per step, by a byte shuffle over the
// run's texels shaded once each, where the processor has the shuffle.
//
// The runs are those of one wall, queued column by column from left to right; opaque runs
// never share a pixel, so the order they are drawn in leaves every pixel as the column
// drawers would.
#include "Engine.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define ENGINE3D_STRIPS 1
#endif

namespace vntr {

#if ENGINE3D_STRIPS

namespace {

#define ENGINE3D_SHUFFLE_TARGET __attribute__((target("ssse3")))
#define ENGINE3D_WIDE_TARGET __attribute__((target("avx2")))

// The vector instructions the strips use: 2 32-byte registers (and shuffles), 1 16-byte
// byte shuffles, 0 neither; at most what the processor has and what the engine allows.
int StripVectors() {
  static const int has = __builtin_cpu_supports("avx2") ? 2 : __builtin_cpu_supports("ssse3") ? 1 : 0;
  return has < g->stripVectors ? has : g->stripVectors;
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

// Transpose16 on two matrices at once, one in each 16-byte half of the registers.
ENGINE3D_WIDE_TARGET __attribute__((always_inline)) inline void Transpose16Pair(__m256i m[16]) {
  __m256i lo[8], hi[8];
  for (int i = 0; i < 8; ++i) {
    lo[i] = _mm256_unpacklo_epi8(m[2 * i], m[2 * i + 1]);
    hi[i] = _mm256_unpackhi_epi8(m[2 * i], m[2 * i + 1]);
  }
  __m256i q[4][4];
  for (int j = 0; j < 4; ++j) {
    q[0][j] = _mm256_unpacklo_epi16(lo[2 * j], lo[2 * j + 1]);
    q[1][j] = _mm256_unpackhi_epi16(lo[2 * j], lo[2 * j + 1]);
    q[2][j] = _mm256_unpacklo_epi16(hi[2 * j], hi[2 * j + 1]);
    q[3][j] = _mm256_unpackhi_epi16(hi[2 * j], hi[2 * j + 1]);
  }
  for (int c = 0; c < 4; ++c) {
    const __m256i top0 = _mm256_unpacklo_epi32(q[c][0], q[c][1]);
    const __m256i top1 = _mm256_unpackhi_epi32(q[c][0], q[c][1]);
    const __m256i bottom0 = _mm256_unpacklo_epi32(q[c][2], q[c][3]);
    const __m256i bottom1 = _mm256_unpackhi_epi32(q[c][2], q[c][3]);
    m[4 * c] = _mm256_unpacklo_epi64(top0, bottom0);
    m[4 * c + 1] = _mm256_unpackhi_epi64(top0, bottom0);
    m[4 * c + 2] = _mm256_unpacklo_epi64(top1, bottom1);
    m[4 * c + 3] = _mm256_unpackhi_epi64(top1, bottom1);
  }
}

// Stores the two bands of rows y0 .. y0 + 31, columns x .. x + 15, from the strip's block of
// those columns into the frame: a strip column's 32 bytes are one register, its lower half
// the first band, its upper half the second.
ENGINE3D_WIDE_TARGET void StoreBandPair(int y0, int x, const uint8_t* strip) {
  Engine& e = *g;
  __m256i m[16];
  for (int c = 0; c < 16; ++c) m[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(strip + c * kStripPitch + y0));
  Transpose16Pair(m);
  for (int r = 0; r < 16; ++r) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(e.rows[y0 + r] + x), _mm256_castsi256_si128(m[r]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(e.rows[y0 + 16 + r] + x), _mm256_extracti128_si256(m[r], 1));
  }
}

// Copies the band of rows y0 .. y0 + 15, columns x .. x + lanes - 1, between the frame and
// the strip's block of those columns (toStrip: frame to strip). A band cut by the frame's bottom moves only its rows
// (the strip's rows below the frame hold nothing); one cut by the right edge goes pixel by
// pixel.
void MoveBand(int y0, int x, int lanes, uint8_t* strip, bool toStrip) {
  Engine& e = *g;
  const int rowsInBand = e.height - y0 < kStripLanes ? e.height - y0 : kStripLanes;
  if (lanes == kStripLanes && rowsInBand == kStripLanes) {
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
  if (lanes == kStripLanes) {
    __m128i m[16];
    if (toStrip) {
      for (int r = 0; r < 16; ++r) m[r] = _mm_setzero_si128();
      for (int r = 0; r < rowsInBand; ++r) m[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e.rows[y0 + r] + x));
      Transpose16(m);
      for (int c = 0; c < 16; ++c) _mm_store_si128(reinterpret_cast<__m128i*>(strip + c * kStripPitch + y0), m[c]);
    } else {
      for (int c = 0; c < 16; ++c) m[c] = _mm_load_si128(reinterpret_cast<const __m128i*>(strip + c * kStripPitch + y0));
      Transpose16(m);
      for (int r = 0; r < rowsInBand; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(e.rows[y0 + r] + x), m[r]);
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

// Shades the texels k = 0 .. count - 1 of a run into out: texel k is texture row
// ((base + k) AND 0xFFFF) AND mask, the row the column drawer reaches by adding the step in
// 32 bits.
void ShadeTexels(const uint8_t* tex, const uint8_t* map, uint32_t base, uint32_t mask, int count,
                 uint8_t* out) {
  if ((mask & (mask + 1)) == 0 && mask <= 0xFFFF) {
    // A height of a power of two: the rows go up to the mask and start again from 0.
    uint32_t row = base & mask;
    while (count > 0) {
      const int n = static_cast<int>(mask + 1 - row) < count ? static_cast<int>(mask + 1 - row) : count;
      const uint8_t* from = tex + row;
      for (int j = 0; j < n; ++j) out[j] = map[from[j]];
      out += n;
      count -= n;
      row = 0;
    }
    return;
  }
  for (int k = 0; k < count; ++k) out[k] = map[tex[((base + k) & 0xFFFF) & mask]];
}

// 16 pixels of a magnified run from the texel row `shaded`, the first at `position` (texel
// position >> 16, fraction position AND 0xFFFF). Pixel m of the chunk shows texel
// hi(m * step) plus the carry of fraction + lo(m * step) in 16 bits, from the first one's
// texel on; lo and hi hold those halves for the 16 lanes.
ENGINE3D_SHUFFLE_TARGET __attribute__((always_inline)) inline void DrawChunk(
    const uint8_t* shaded, uint32_t position, __m128i lo0, __m128i lo1, __m128i hi0, __m128i hi1,
    uint8_t* at) {
  // Signed 16-bit compares see an unsigned carry when both sides have their top bit flipped.
  const __m128i f = _mm_set1_epi16(static_cast<short>((position & 0xFFFF) ^ 0x8000));
  const __m128i d0 = _mm_sub_epi16(hi0, _mm_cmpgt_epi16(f, _mm_add_epi16(f, lo0)));
  const __m128i d1 = _mm_sub_epi16(hi1, _mm_cmpgt_epi16(f, _mm_add_epi16(f, lo1)));
  const __m128i texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shaded + (position >> 16)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_shuffle_epi8(texels, _mm_packus_epi16(d0, d1)));
}

// What the chunks of one magnified run share: the run's texels, shaded once into a row of
// their own, and the halves lo and hi of m * step for the 16 lanes of a chunk, where lane L
// shows pixel i0 + L going down and i0 + 15 - L going up (the strip holds rows top to
// bottom). Pixel i of the run shows texel (frac + i * step) >> 16 of that row.
struct MagnifiedRun {
  __m128i lo0, lo1, hi0, hi1;
  const uint8_t* shaded;
  uint8_t* at;        // where the chunk of pixel 0 is stored
  ptrdiff_t advance;  // from one chunk of 16 pixels to the next
  uint32_t position;  // frac + i0 * step for the next chunk
  int left;           // pixels not yet drawn
};

ENGINE3D_SHUFFLE_TARGET __attribute__((always_inline)) inline MagnifiedRun StartMagnifiedRun(
    const WallRun& w, uint8_t* column) {
  MagnifiedRun m;
  uint8_t* shaded = g->strip->shaded;
  const int count = w.last - w.first + 1;
  const uint32_t step = w.step, frac = w.position & 0xFFFF;
  ShadeTexels(w.tex, w.map, w.position >> 16, w.mask,
              static_cast<int>((frac + static_cast<uint32_t>(count - 1) * step) >> 16) + 1, shaded);
  const bool up = w.kind < 0;
  alignas(16) uint16_t lo[16], hi[16];
  for (uint32_t lane = 0; lane < 16; ++lane) {
    const uint32_t product = (up ? 15 - lane : lane) * step;
    lo[lane] = static_cast<uint16_t>(product & 0xFFFF);
    hi[lane] = static_cast<uint16_t>(product >> 16);
  }
  m.lo0 = _mm_load_si128(reinterpret_cast<const __m128i*>(lo));
  m.lo1 = _mm_load_si128(reinterpret_cast<const __m128i*>(lo + 8));
  m.hi0 = _mm_load_si128(reinterpret_cast<const __m128i*>(hi));
  m.hi1 = _mm_load_si128(reinterpret_cast<const __m128i*>(hi + 8));
  m.shaded = shaded;
  m.at = up ? column + w.row - 15 : column + w.row;
  m.advance = up ? -16 : 16;
  m.position = frac;
  m.left = count;
  return m;
}

// The 16-pixel chunks of what is left of a run; the last one ends on the run's last pixel (it
// may draw some pixels of the one before again, with the same values).
ENGINE3D_SHUFFLE_TARGET __attribute__((always_inline)) inline void FinishMagnifiedRun(MagnifiedRun& m,
                                                                                       uint32_t step) {
  for (; m.left >= 16; m.left -= 16, m.position += 16 * step, m.at += m.advance)
    DrawChunk(m.shaded, m.position, m.lo0, m.lo1, m.hi0, m.hi1, m.at);
  if (m.left > 0) {
    const int back = 16 - m.left;
    DrawChunk(m.shaded, m.position - static_cast<uint32_t>(back) * step, m.lo0, m.lo1, m.hi0, m.hi1,
              m.at - (m.advance > 0 ? back : -back));
  }
}

// Draws a magnified run (step at most one texel, at least 16 pixels) into its strip column,
// 16 pixels a step: each is one shuffle of the shaded texels from the chunk's first texel on.
ENGINE3D_SHUFFLE_TARGET void DrawMagnifiedRun(const WallRun& w, uint8_t* column) {
  MagnifiedRun m = StartMagnifiedRun(w, column);
  FinishMagnifiedRun(m, w.step);
}

// The same, 32 pixels a step where the processor has 32-byte shuffles. A 32-byte shuffle works
// within each 16-byte half, so each half is a chunk of 16 pixels of its own, with its own
// first texel and fraction: going down the lower half holds pixels i0 .. i0 + 15, going up
// the upper half does (the lower holds i0 + 16 .. i0 + 31, stored first).
ENGINE3D_WIDE_TARGET void DrawMagnifiedRunWide(const WallRun& w, uint8_t* column) {
  MagnifiedRun m = StartMagnifiedRun(w, column);
  const uint32_t step = w.step;
  const bool up = m.advance < 0;
  const __m256i lo0 = _mm256_broadcastsi128_si256(m.lo0), lo1 = _mm256_broadcastsi128_si256(m.lo1);
  const __m256i hi0 = _mm256_broadcastsi128_si256(m.hi0), hi1 = _mm256_broadcastsi128_si256(m.hi1);
  uint8_t* at = up ? m.at - 16 : m.at;
  const ptrdiff_t advance = up ? -32 : 32;
  for (; m.left >= 32; m.left -= 32, m.position += 32 * step, at += advance) {
    const uint32_t lower = up ? m.position + 16 * step : m.position;
    const uint32_t upper = up ? m.position : m.position + 16 * step;
    // Signed 16-bit compares see an unsigned carry when both sides have their top bit flipped.
    const __m256i f = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_set1_epi16(static_cast<short>((lower & 0xFFFF) ^ 0x8000))),
        _mm_set1_epi16(static_cast<short>((upper & 0xFFFF) ^ 0x8000)), 1);
    const __m256i d0 = _mm256_sub_epi16(hi0, _mm256_cmpgt_epi16(f, _mm256_add_epi16(f, lo0)));
    const __m256i d1 = _mm256_sub_epi16(hi1, _mm256_cmpgt_epi16(f, _mm256_add_epi16(f, lo1)));
    const __m256i texels = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m.shaded + (lower >> 16)))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.shaded + (upper >> 16))), 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at),
                        _mm256_shuffle_epi8(texels, _mm256_packus_epi16(d0, d1)));
  }
  m.at = up ? at + 16 : at;
  FinishMagnifiedRun(m, step);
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
  if (w.step <= 65536 && count >= 16) {
    const int width = StripVectors();
    if (width == 2) {
      DrawMagnifiedRunWide(w, column);
      return;
    }
    if (width == 1) {
      DrawMagnifiedRun(w, column);
      return;
    }
  }
  DrawColumnRun(w.tex, w.map, w.position, w.step, w.mask, column + w.row, w.kind, count);
}

// The runs of columns x .. x + lanes - 1 (at most 64). Each band of rows is stored block
// after block, so the frame gets whole cache lines, row by row.
void DrawStrip(const WallRun* runs, int n, int x, int lanes) {
  Engine& e = *g;
  WallStrip& s = *e.strip;
  const int blocks = (lanes + kStripLanes - 1) / kStripLanes;
  int top = runs[0].first, bottom = runs[0].last;
  for (int k = 1; k < n; ++k) {
    top = runs[k].first < top ? runs[k].first : top;
    bottom = runs[k].last > bottom ? runs[k].last : bottom;
  }
  const int b0 = top / kStripLanes, b1 = bottom / kStripLanes;
  for (int c = 0; c < blocks * kStripLanes; ++c)
    std::memset(s.covered[c] + b0, 0, sizeof s.covered[0][0] * static_cast<size_t>(b1 - b0 + 1));
  for (int k = 0; k < n; ++k) {
    const WallRun& w = runs[k];
    uint16_t* bands = s.covered[w.x - x];
    const int fb = w.first / kStripLanes, lb = w.last / kStripLanes;
    const unsigned firstBits = 0xFFFFu << (w.first % kStripLanes);
    const unsigned lastBits = 0xFFFFu >> (kStripLanes - 1 - w.last % kStripLanes);
    if (fb == lb) {
      bands[fb] |= static_cast<uint16_t>(firstBits & lastBits);
      continue;
    }
    bands[fb] |= static_cast<uint16_t>(firstBits);
    std::memset(bands + fb + 1, 0xFF, sizeof bands[0] * static_cast<size_t>(lb - fb - 1));
    bands[lb] |= static_cast<uint16_t>(lastBits);
  }
  // Each band of each block: not covered (left alone), covered whole, or covered in part
  // (read first).
  const __m128i ones = _mm_set1_epi16(-1), zero = _mm_setzero_si128();
  for (int block = 0; block < blocks; ++block) {
    const int blockLanes = lanes - block * kStripLanes < kStripLanes ? lanes - block * kStripLanes : kStripLanes;
    uint8_t* strip = s.pixels + block * kStripLanes * kStripPitch;
    for (int b8 = b0; b8 <= b1; b8 += 8) {
      __m128i full = ones, any = zero;
      for (int c = block * kStripLanes; c < (block + 1) * kStripLanes; ++c) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.covered[c] + b8));
        full = _mm_and_si128(full, _mm_cmpeq_epi16(v, ones));
        any = _mm_or_si128(any, v);
      }
      const int fullBits = _mm_movemask_epi8(full);
      const int noneBits = _mm_movemask_epi8(_mm_cmpeq_epi16(any, zero));
      for (int j = 0; j < 8 && b8 + j <= b1; ++j) {
        const int b = b8 + j;
        uint8_t& kind = s.bandKind[b][block];
        if ((noneBits >> (2 * j)) & 1) {
          kind = 0;
        } else if (((fullBits >> (2 * j)) & 1) && blockLanes == kStripLanes &&
                   (b + 1) * kStripLanes <= e.height) {
          kind = 1;
        } else {
          kind = 2;
          MoveBand(b * kStripLanes, x + block * kStripLanes, blockLanes, strip, true);
        }
      }
    }
  }
  for (int k = 0; k < n; ++k) DrawRunIntoStrip(runs[k], s.pixels + (runs[k].x - x) * kStripPitch);
  // Two bands at a time where both are drawn, whole and 32-byte registers are there.
  const bool pairs = StripVectors() == 2;
  for (int b = b0; b <= b1; b += 2) {
    for (int block = 0; block < blocks; ++block) {
      const int blockLanes = lanes - block * kStripLanes < kStripLanes ? lanes - block * kStripLanes : kStripLanes;
      const int bx = x + block * kStripLanes;
      uint8_t* strip = s.pixels + block * kStripLanes * kStripPitch;
      if (pairs && b < b1 && s.bandKind[b][block] && s.bandKind[b + 1][block] &&
          blockLanes == kStripLanes && (b + 2) * kStripLanes <= e.height) {
        StoreBandPair(b * kStripLanes, bx, strip);
        continue;
      }
      if (s.bandKind[b][block]) MoveBand(b * kStripLanes, bx, blockLanes, strip, false);
      if (b < b1 && s.bandKind[b + 1][block])
        MoveBand((b + 1) * kStripLanes, bx, blockLanes, strip, false);
    }
  }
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
  // Strips start where the frame's cache lines start, when every row starts at the same
  // place in a line.
  const int lineStart =
      e.pitch % kStripColumns == 0
          ? static_cast<int>((kStripColumns - reinterpret_cast<uintptr_t>(e.rows[0]) % kStripColumns) % kStripColumns)
          : 0;
  for (int k = 0; k < count;) {
    const int from = runs[k].x - lineStart;
    int x = from - ((from % kStripColumns) + kStripColumns) % kStripColumns + lineStart;
    int end = x + kStripColumns < e.width ? x + kStripColumns : e.width;
    x = x < 0 ? 0 : x;
    int last = k + 1;
    while (last < count && runs[last].x < end) ++last;
    DrawStrip(runs + k, last - k, x, end - x);
    k = last;
  }
  return true;
}

#else

bool DrawWallRunsByStrips(const WallRun*, int) { return false; }

#endif

}  // namespace vntr
