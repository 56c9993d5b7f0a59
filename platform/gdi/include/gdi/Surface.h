// A rectangle of pixels that device contexts draw on: the bits of a bitmap, or a window's
// frame buffer handed in by the window layer.
//
// Pixels are kept in the DIB layouts: rows padded to 4 bytes, top-down or bottom-up, at 1, 4,
// 8 (colour-table indexes), 16 (5-5-5 or 5-6-5), 24 (B, G, R) or 32 bits (B, G, R, X, i.e.
// the 32-bit word 0x00RRGGBB). Drawing code works on "values": a 32-bit number per pixel that
// is the colour-table index for 1, 4 and 8 bits and 0x00RRGGBB otherwise. Raster operations
// act on values, so inverting an indexed pixel inverts its index, as on palette devices.
// ReadSpan/WriteSpan convert a run of pixels to and from values; 32-bit surfaces are also
// reached directly through Row32 by the fast paths.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gdi/Color.h>

struct RGBQUAD {
  Byte rgbBlue = 0;
  Byte rgbGreen = 0;
  Byte rgbRed = 0;
  Byte rgbReserved = 0;
  friend bool operator==(const RGBQUAD&, const RGBQUAD&) = default;
};

namespace gdi {

class Surface {
public:
  // Owns zeroed bits. bpp is 1, 4, 8, 16, 24 or 32; indexed surfaces get the default colour
  // table for their depth (black/white, the 16 VGA colours, the halftone palette) unless one
  // is set afterwards. Throws EInvalidGraphic for a bad depth or a size over the limits.
  Surface(int width, int height, int bpp, bool topDown = true);
  // Draws on memory owned by the caller (a frame buffer); stride in bytes, at least a row.
  Surface(int width, int height, int bpp, void* bits, int stride, bool topDown = true);
  Surface(const Surface& other);  // deep copy (owning)
  Surface& operator=(const Surface&) = delete;
  ~Surface();

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Bpp() const { return bpp_; }
  int Stride() const { return stride_; }
  bool TopDown() const { return topDown_; }
  bool IsIndexed() const { return bpp_ <= 8; }
  bool IsMonochrome() const { return bpp_ == 1; }
  // The bits as stored (first stored row first: the bottom row for bottom-up surfaces).
  Byte* Bits() { return bits_; }
  const Byte* Bits() const { return bits_; }
  std::size_t SizeInBytes() const { return std::size_t(stride_) * std::size_t(height_); }
  // Row y counted from the top, 0 <= y < Height().
  Byte* Row(int y) { return bits_ + std::ptrdiff_t(topDown_ ? y : height_ - 1 - y) * stride_; }
  const Byte* Row(int y) const { return bits_ + std::ptrdiff_t(topDown_ ? y : height_ - 1 - y) * stride_; }
  std::uint32_t* Row32(int y) { return reinterpret_cast<std::uint32_t*>(Row(y)); }
  const std::uint32_t* Row32(int y) const { return reinterpret_cast<const std::uint32_t*>(Row(y)); }

  // The colour table (indexed surfaces: up to 2^bpp entries).
  const std::vector<RGBQUAD>& ColorTable() const { return colors_; }
  void SetColorTable(std::vector<RGBQUAD> colors);
  // 16-bit surfaces: true for 5-6-5, false for 5-5-5.
  bool Is565() const { return is565_; }
  void Set565(bool value) { is565_ = value; }

  // All bits of a value that the depth can hold (1, 0xF, 0xFF or 0xFFFFFF).
  std::uint32_t ValueMask() const { return valueMask_; }
  // The value that shows a colour (0x00BBGGRR): the nearest colour-table entry for indexed
  // surfaces (the first of equally near ones).
  std::uint32_t ValueOf(COLORREF color) const;
  // The colour (0x00BBGGRR) a value shows.
  COLORREF ColorOf(std::uint32_t value) const;

  std::uint32_t GetValue(int x, int y) const;
  void SetValue(int x, int y, std::uint32_t value);
  // Copy n values of row y starting at x into out / from in. Caller keeps inside bounds.
  void ReadSpan(int y, int x, int n, std::uint32_t* out) const;
  void WriteSpan(int y, int x, int n, const std::uint32_t* in);

  // Row size in bytes of a DIB row: width * bpp rounded up to 4 bytes; 0 on overflow.
  static std::size_t RowBytes(int width, int bpp);
  // The largest width or height a surface may have and the largest pixel count.
  static constexpr int kMaxDimension = 32768;
  static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

private:
  void Init(int width, int height, int bpp, bool topDown);
  void BuildLookup();

  int width_ = 0;
  int height_ = 0;
  int bpp_ = 32;
  int stride_ = 0;
  bool topDown_ = true;
  bool is565_ = false;
  bool owns_ = true;
  std::uint32_t valueMask_ = 0xFFFFFF;
  Byte* bits_ = nullptr;
  std::vector<RGBQUAD> colors_;
  std::vector<std::uint32_t> colorValues_;  // colour table as 0x00BBGGRR
  // Nearest-entry lookups of indexed surfaces, remembered by colour.
  struct CacheEntry {
    bool valid = false;
    COLORREF color = 0;
    std::uint32_t value = 0;
  };
  static constexpr std::size_t kCacheSize = 1024;
  mutable std::vector<CacheEntry> cache_;
};

// The default colour table of an indexed depth: 1 bit black/white, 4 bits the 16 VGA colours,
// 8 bits the halftone palette (20 system colours and a 6x6x6 cube).
std::vector<RGBQUAD> DefaultColorTable(int bpp);

}  // namespace gdi
