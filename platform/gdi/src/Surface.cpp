// Surfaces: pixel memory in the DIB layouts and the conversion of runs of pixels to values.
#include <gdi/Surface.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace gdi {

namespace {

// Stores pixels in rows padded to 32 bits and converts runs of them to and from one value form: a
// colour table index at 1, 4 and 8 bits, 0xRRGGBB at 16, 24 and 32. The constructors that take a
// size pass through Init, which rejects bad sizes and depths before anything is allocated. Drawing
// code turns a COLORREF into a value with ValueOf, moves values with ReadSpan and WriteSpan, and
// goes back with ColorOf. The colour table, its COLORREF copy and the nearest-colour cache belong
// together and are replaced together in SetColorTable.
inline std::uint32_t SwapRB(std::uint32_t c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Repeating the top bits in the low ones maps the full range onto 0..255: 31 gives 248 | 7 = 255,
// where a plain shift would stop at 248.
inline std::uint32_t Expand5(std::uint32_t v) { return (v << 3) | (v >> 2); }
inline std::uint32_t Expand6(std::uint32_t v) { return (v << 2) | (v >> 4); }

}  // namespace

// Returns an empty table for depths other than 1, 4 and 8.
std::vector<RGBQUAD> DefaultColorTable(int bpp) {
  auto q = [](int r, int g, int b) { return RGBQUAD{Byte(b), Byte(g), Byte(r), 0}; };
  std::vector<RGBQUAD> t;
  if (bpp == 1) {
    t = {q(0, 0, 0), q(255, 255, 255)};
  } else if (bpp == 4) {
    t = {q(0, 0, 0),       q(128, 0, 0),   q(0, 128, 0),   q(128, 128, 0),
         q(0, 0, 128),     q(128, 0, 128), q(0, 128, 128), q(192, 192, 192),
         q(128, 128, 128), q(255, 0, 0),   q(0, 255, 0),   q(255, 255, 0),
         q(0, 0, 255),     q(255, 0, 255), q(0, 255, 255), q(255, 255, 255)};
  } else if (bpp == 8) {
    // The 20 static colours at both ends and a 6x6x6 colour cube split around a grey ramp,
    // laid out so that index i and 255 - i show inverse colours (inverting indexes inverts).
    t = {q(0, 0, 0),     q(128, 0, 0),   q(0, 128, 0),     q(128, 128, 0),   q(0, 0, 128),
         q(128, 0, 128), q(0, 128, 128), q(192, 192, 192), q(192, 220, 192), q(166, 202, 240)};
    std::vector<RGBQUAD> cube;
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) cube.push_back(q(r * 51, g * 51, b * 51));
    // The cube entries k and 215 - k are inverses. The first half lands at 10 + k, the second at
    // 30 + k, so the partner of index 10 + k is 245 - k, and the two add up to 255. The sizes 10 +
    // 108 + 20 + 108 + 10 fill all 256 places.
    t.insert(t.end(), cube.begin(), cube.begin() + 108);
    for (int k = 0; k < 20; ++k) {
      // Twentyfirsts of 255, rounded to nearest: k = 0 gives 531 / 42 = 12 and k = 19 gives 243,
      // again a pair adding up to 255.
      int v = ((k + 1) * 255 * 2 + 21) / 42;
      t.push_back(q(v, v, v));
    }
    t.insert(t.end(), cube.begin() + 108, cube.end());
    const RGBQUAD tail[10] = {q(255, 251, 240), q(160, 160, 164), q(128, 128, 128), q(255, 0, 0),
                              q(0, 255, 0),     q(255, 255, 0),   q(0, 0, 255),     q(255, 0, 255),
                              q(0, 255, 255),   q(255, 255, 255)};
    t.insert(t.end(), tail, tail + 10);
  }
  return t;
}

// Rounds up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, so 16 bytes. A result of 0
// means bad arguments or a row too long for an int stride.
std::size_t Surface::RowBytes(int width, int bpp) {
  if (width < 0 || bpp <= 0) return 0;
  std::uint64_t bits = std::uint64_t(width) * std::uint64_t(bpp);
  std::uint64_t bytes = ((bits + 31) / 32) * 4;
  if (bytes > 0x7FFFFFFF) return 0;
  return std::size_t(bytes);
}

void Surface::Init(int width, int height, int bpp, bool topDown) {
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    throw EInvalidGraphic("Unsupported bitmap depth: " + std::to_string(bpp) + " bits per pixel");
  // The product is taken in 64 bits, so that large sides cannot overflow before the comparison.
  if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension ||
      std::int64_t(width) * height > kMaxPixels)
    throw EInvalidGraphic("Invalid bitmap size " + std::to_string(width) + " x " + std::to_string(height));
  width_ = width;
  height_ = height;
  bpp_ = bpp;
  topDown_ = topDown;
  stride_ = int(RowBytes(width, bpp));
  // 16-bit surfaces also get the 24-bit mask, because their values are held expanded, not packed.
  valueMask_ = bpp == 1 ? 1u : bpp == 4 ? 0xFu : bpp == 8 ? 0xFFu : 0xFFFFFFu;
  // Must follow the assignment of bpp_, from which SetColorTable derives the largest table size.
  if (IsIndexed()) SetColorTable(DefaultColorTable(bpp));
}

Surface::Surface(int width, int height, int bpp, bool topDown) {
  Init(width, height, bpp, topDown);
  owns_ = true;
  bits_ = new Byte[SizeInBytes()]();
}

// Wraps memory that stays the caller's: the destructor leaves it alone, so it must outlive the
// surface. The stride is in bytes and may exceed the packed row length, but not fall below it.
Surface::Surface(int width, int height, int bpp, void* bits, int stride, bool topDown) {
  Init(width, height, bpp, topDown);
  if (!bits || stride < int(RowBytes(width, bpp))) throw EInvalidGraphic("Invalid surface memory");
  stride_ = stride;
  owns_ = false;
  bits_ = static_cast<Byte*>(bits);
}

// A copy owns its memory even when the source wraps foreign memory, and its rows are packed. The
// strides can therefore differ, which is why the pixels are copied row by row and not as one
// block.
Surface::Surface(const Surface& other)
    : width_(other.width_), height_(other.height_), bpp_(other.bpp_), stride_(int(RowBytes(other.width_, other.bpp_))),
      topDown_(other.topDown_), is565_(other.is565_), owns_(true), valueMask_(other.valueMask_),
      colors_(other.colors_), colorValues_(other.colorValues_) {
  bits_ = new Byte[SizeInBytes()];
  std::size_t row = std::size_t(stride_);
  for (int y = 0; y < height_; ++y) std::memcpy(Row(y), other.Row(y), row);
  cache_ = other.cache_;
}

Surface::~Surface() {
  if (owns_) delete[] bits_;
}

// Entries beyond 2^bpp are cut off. A shorter table is kept as it is, and ColorOf then gives black
// for the indexes past its end.
void Surface::SetColorTable(std::vector<RGBQUAD> colors) {
  if (!IsIndexed()) {
    colors_.clear();
    colorValues_.clear();
    return;
  }
  std::size_t max = std::size_t(1) << bpp_;
  if (colors.size() > max) colors.resize(max);
  colors_ = std::move(colors);
  colorValues_.clear();
  for (const RGBQUAD& c : colors_) colorValues_.push_back(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue));
  // Cached answers are indexes into the old table, so they have to go whenever the table changes.
  cache_.assign(kCacheSize, CacheEntry{});
}

// For indexed surfaces this finds the entry with the smallest squared RGB distance. An empty table
// gives 0.
std::uint32_t Surface::ValueOf(COLORREF color) const {
  color &= 0xFFFFFF;
  if (!IsIndexed()) return SwapRB(color);
  if (colorValues_.empty()) return 0;
  // The mask picks a slot correctly only while kCacheSize is a power of two. Colours that share a
  // slot overwrite each other, hence the comparison with the full colour below.
  CacheEntry& slot = cache_[(color ^ (color >> 11) ^ (color >> 19)) & (kCacheSize - 1)];
  if (slot.valid && slot.color == color) return slot.value;
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  std::uint32_t best = 0;
  int bestDistance = 0x7FFFFFFF;
  for (std::size_t i = 0; i < colorValues_.size(); ++i) {
    COLORREF c = colorValues_[i];
    int dr = int(GetRValue(c)) - r, dg = int(GetGValue(c)) - g, db = int(GetBValue(c)) - b;
    int d = dr * dr + dg * dg + db * db;
    // The strict comparison lets the lowest index win a tie: black is at 0 and 10 in the default
    // 8-bit table, and 0 is returned.
    if (d < bestDistance) {
      bestDistance = d;
      best = std::uint32_t(i);
      if (d == 0) break;
    }
  }
  slot = CacheEntry{true, color, best};
  return best;
}

COLORREF Surface::ColorOf(std::uint32_t value) const {
  if (IsIndexed()) {
    value &= valueMask_;
    return value < colorValues_.size() ? colorValues_[value] : 0;
  }
  if (bpp_ == 16) {
    // Packs and expands again, to report the colour a 16-bit pixel can really hold: in 5-5-5,
    // RGB(255, 128, 64) comes back as (255, 132, 66).
    std::uint32_t packed = is565_ ? ((value >> 8) & 0xF800) | ((value >> 5) & 0x7E0) | ((value >> 3) & 0x1F)
                                  : ((value >> 9) & 0x7C00) | ((value >> 6) & 0x3E0) | ((value >> 3) & 0x1F);
    std::uint32_t r, g, b;
    if (is565_) {
      r = Expand5(packed >> 11); g = Expand6((packed >> 5) & 0x3F); b = Expand5(packed & 0x1F);
    } else {
      r = Expand5(packed >> 10); g = Expand5((packed >> 5) & 0x1F); b = Expand5(packed & 0x1F);
    }
    return RGB(Byte(r), Byte(g), Byte(b));
  }
  return SwapRB(value & 0xFFFFFF);
}

std::uint32_t Surface::GetValue(int x, int y) const {
  std::uint32_t v;
  ReadSpan(y, x, 1, &v);
  return v;
}

void Surface::SetValue(int x, int y, std::uint32_t value) { WriteSpan(y, x, 1, &value); }

// The span is not clipped here; x and x + n must lie within the row.
void Surface::ReadSpan(int y, int x, int n, std::uint32_t* out) const {
  const Byte* row = Row(y);
  switch (bpp_) {
    case 32: {
      const std::uint32_t* p = reinterpret_cast<const std::uint32_t*>(row) + x;
      for (int i = 0; i < n; ++i) out[i] = p[i] & 0xFFFFFF;
      break;
    }
    case 24: {
      const Byte* p = row + std::size_t(x) * 3;
      for (int i = 0; i < n; ++i, p += 3) out[i] = p[0] | (p[1] << 8) | (std::uint32_t(p[2]) << 16);
      break;
    }
    case 16: {
      const Byte* p = row + std::size_t(x) * 2;
      for (int i = 0; i < n; ++i, p += 2) {
        std::uint32_t v = p[0] | (p[1] << 8), r, g, b;
        if (is565_) {
          r = Expand5(v >> 11); g = Expand6((v >> 5) & 0x3F); b = Expand5(v & 0x1F);
        } else {
          r = Expand5((v >> 10) & 0x1F); g = Expand5((v >> 5) & 0x1F); b = Expand5(v & 0x1F);
        }
        // Writing this value back restores the same colour bits, since WriteSpan drops just the
        // bits that the expansion added.
        out[i] = (r << 16) | (g << 8) | b;
      }
      break;
    }
    case 8: {
      const Byte* p = row + x;
      for (int i = 0; i < n; ++i) out[i] = p[i];
      break;
    }
    case 4:
      for (int i = 0; i < n; ++i) {
        int xx = x + i;
        Byte b = row[xx >> 1];
        // The left pixel of a pair is in the high half: x = 5 reads the low half of byte 2.
        out[i] = (xx & 1) ? (b & 0xF) : (b >> 4);
      }
      break;
    case 1:
      for (int i = 0; i < n; ++i) {
        int xx = x + i;
        out[i] = (row[xx >> 3] >> (7 - (xx & 7))) & 1;
      }
      break;
  }
}

// Values are cut to the depth, not matched to the table, so colours must go through ValueOf first.
// The span must lie within the row.
void Surface::WriteSpan(int y, int x, int n, const std::uint32_t* in) {
  Byte* row = Row(y);
  switch (bpp_) {
    case 32: {
      std::uint32_t* p = reinterpret_cast<std::uint32_t*>(row) + x;
      for (int i = 0; i < n; ++i) p[i] = in[i] & 0xFFFFFF;
      break;
    }
    case 24: {
      Byte* p = row + std::size_t(x) * 3;
      for (int i = 0; i < n; ++i, p += 3) {
        p[0] = Byte(in[i]);
        p[1] = Byte(in[i] >> 8);
        p[2] = Byte(in[i] >> 16);
      }
      break;
    }
    case 16: {
      Byte* p = row + std::size_t(x) * 2;
      for (int i = 0; i < n; ++i, p += 2) {
        std::uint32_t v = in[i];
        std::uint32_t packed = is565_ ? ((v >> 8) & 0xF800) | ((v >> 5) & 0x7E0) | ((v >> 3) & 0x1F)
                                      : ((v >> 9) & 0x7C00) | ((v >> 6) & 0x3E0) | ((v >> 3) & 0x1F);
        p[0] = Byte(packed);
        p[1] = Byte(packed >> 8);
      }
      break;
    }
    case 8: {
      Byte* p = row + x;
      for (int i = 0; i < n; ++i) p[i] = Byte(in[i]);
      break;
    }
    case 4:
      for (int i = 0; i < n; ++i) {
        int xx = x + i;
        Byte& b = row[xx >> 1];
        // Two pixels share the byte, so the neighbour's half is kept.
        b = (xx & 1) ? Byte((b & 0xF0) | (in[i] & 0xF)) : Byte((b & 0x0F) | ((in[i] & 0xF) << 4));
      }
      break;
    case 1:
      for (int i = 0; i < n; ++i) {
        int xx = x + i;
        // The leftmost pixel is the top bit: x = 10 gives mask 0x20 in byte 1.
        Byte bit = Byte(0x80 >> (xx & 7));
        if (in[i] & 1) row[xx >> 3] |= bit;
        else row[xx >> 3] &= Byte(~bit);
      }
      break;
  }
}

}  // namespace gdi
