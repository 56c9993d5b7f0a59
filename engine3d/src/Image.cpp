// ImageBuffer and its two decoders: GIF (87a/89a, LZW up to 12 bits, interlaced or not) and
// ILBM in its one-byte-per-pixel form, plain or ByteRun1-compressed.
//
// Both decoders work from the whole file in memory and check every length, offset, code and
// run against the data and the image before using it: a damaged file yields no image.
#include "Image.h"
#include "InputFile.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace vntr {

namespace {

// A file over 64 MiB is refused before any of it is read into memory.
constexpr long kMaxFileSize = 64L << 20;
// This is 16,777,216 pixels: 4096x4096 just fits, while 32767x513 passes the side limits of
// Allocate and fails here.
constexpr int kMaxPixels = 16 << 20;

// The return value says whether the bytes are complete; opened separately says whether the file
// could be opened, so that the decoders can report a missing file differently from a broken one.
// An empty file succeeds with no data and is turned away later by the decoders' minimum lengths.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& data, bool& opened) {
  opened = false;
  std::FILE* f = OpenInputFile(path);
  if (!f) return false;
  opened = true;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && size <= kMaxFileSize && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    data.resize(static_cast<size_t>(size));
    ok = size == 0 || std::fread(data.data(), 1, data.size(), f) == data.size();
  }
  std::fclose(f);
  return ok;
}

// Sides stop at 32767 because the image stores them as int16_t. The buffer is zeroed, so pixels
// that a short GIF stream does not reach keep index 0. The clip rectangle is set to the whole
// image, which is what keeps SetPixel and CopyRow inside the buffer.
bool Allocate(ImageBuffer& im, int width, int height) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
      static_cast<long>(width) * height > kMaxPixels)
    return false;
  const size_t size = static_cast<size_t>(width) * height + 6;
  im.buffer = new (std::nothrow) uint8_t[size]();
  if (!im.buffer) return false;
  im.width = static_cast<int16_t>(width);
  im.height = static_cast<int16_t>(height);
  // The header holds each size low byte first: a width of 320 becomes 64, 1.
  im.buffer[0] = static_cast<uint8_t>(width % 256);
  im.buffer[1] = static_cast<uint8_t>(width / 256);
  im.buffer[2] = static_cast<uint8_t>(height % 256);
  im.buffer[3] = static_cast<uint8_t>(height / 256);
  im.buffer[4] = 8;
  im.buffer[5] = 0;
  im.pixels = im.buffer + 6;
  im.clipLeft = im.clipTop = 0;
  im.clipWidth = im.width;
  im.clipHeight = im.height;
  im.clipRight = im.width;
  im.clipBottom = im.height;
  im.allocated = true;
  return true;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Walks GIF data sub-blocks from pos; false when they run past the data.
bool SkipSubBlocks(const std::vector<uint8_t>& d, size_t& pos) {
  // Each sub-block is a length byte followed by that many bytes, and a length of 0 ends the chain.
  // Comparing with the bytes left, rather than adding n to pos first, keeps pos within the data.
  for (;;) {
    if (pos >= d.size()) return false;
    const size_t n = d[pos++];
    if (n == 0) return true;
    if (d.size() - pos < n) return false;
    pos += n;
  }
}

struct GifHeaderInfo {
  bool globalTable = false;
  int tableEntries = 0;
  size_t descriptor = 0;  // offset of the 9 bytes after ","
};

// Signature, screen descriptor and the block walk up to the first image descriptor.
int WalkGif(const std::vector<uint8_t>& d, GifHeaderInfo& info, bool decodeRules) {
  if (d.size() < 13 || (std::memcmp(d.data(), "GIF87a", 6) != 0 &&
                        std::memcmp(d.data(), "GIF89a", 6) != 0))
    return kGifNotGif;
  const uint8_t flags = d[10];
  // Byte 12 is the pixel aspect ratio; a file that sets it is not decoded.
  if (d[12] != 0) return kGifUnsupported;
  info.globalTable = (flags & 0x80) != 0;
  // The low three bits give the table size as a power of two: 7 gives 256 entries, 0 gives 2.
  info.tableEntries = 1 << ((flags & 7) + 1);
  size_t pos = 13;
  // The table is skipped here without a length check. The test at the top of the loop catches a
  // pos beyond the data, so a kGifOk result also proves that the global table lies inside the
  // file.
  if (info.globalTable) pos += 3 * static_cast<size_t>(info.tableEntries);
  for (;;) {
    if (pos >= d.size()) return kGifReadFailed;
    const uint8_t b = d[pos++];
    if (b == ',') {
      if (d.size() - pos < 9) return kGifReadFailed;
      info.descriptor = pos;
      return kGifOk;
    }
    if (b != '!') return kGifBadBlock;
    if (pos >= d.size()) return kGifReadFailed;
    const uint8_t label = d[pos++];
    // The graphic control extension (249) has its one block skipped here, and SkipSubBlocks then
    // consumes the terminator. Under decodeRules the other labels accepted are plain text (1),
    // comment (254) and application (255).
    if (label == 249) {
      if (pos >= d.size()) return kGifReadFailed;
      const size_t n = d[pos++];
      if (d.size() - pos < n) return kGifReadFailed;
      pos += n;
    } else if (decodeRules && label != 1 && label != 254 && label != 255) {
      return kGifBadBlock;
    }
    if (!SkipSubBlocks(d, pos)) return kGifReadFailed;
  }
}

// Decoding runs in stages: find the first image descriptor, allocate, copy the palette, join the
// sub-blocks, then expand the LZW codes. Later images in the file are ignored. An error may leave
// a buffer and palette attached to im; loaded stays false and FreeImage releases them.
int DecodeGif(const char* path, ImageBuffer& im) {
  std::vector<uint8_t> d;
  bool opened;
  if (!ReadWholeFile(path, d, opened)) return opened ? kGifReadFailed : kGifNotFound;
  GifHeaderInfo info;
  int st = WalkGif(d, info, true);
  if (st != kGifOk) return st;
  const uint8_t* desc = d.data() + info.descriptor;
  const int width = Le16(desc + 4), height = Le16(desc + 6);
  const uint8_t dflags = desc[8];
  const bool interlaced = (dflags & 0x40) != 0;
  size_t pos = info.descriptor + 9;
  if (dflags & 0x80) pos += 3 * (static_cast<size_t>(1) << ((dflags & 7) + 1));  // local table: skipped
  if (pos >= d.size()) return kGifReadFailed;
  const int minSize = d[pos++];
  // The upper bound of 8 keeps each literal within the uint8_t suffix table and makes the first
  // code at most 9 bits wide.
  if (minSize < 2 || minSize > 8) return kGifUnsupported;
  // An empty image counts as unsupported; one over the size limits gets the same status as a
  // failed allocation.
  if (!Allocate(im, width, height)) return width <= 0 || height <= 0 ? kGifUnsupported : kGifNoMemory;
  if (info.globalTable) {
    im.palette = new uint8_t[768]();
    im.paletteOwned = true;
    const size_t n = static_cast<size_t>(info.tableEntries) * 3;
    // Components drop from 8 bits to 6, so 255 becomes 63. Entries beyond a short table stay
    // black.
    for (size_t i = 0; i < n && i < 768; ++i) im.palette[i] = d[13 + i] >> 2;
  }
  // Join the data sub-blocks.
  std::vector<uint8_t> data;
  data.reserve(d.size());
  for (;;) {
    if (pos >= d.size()) break;  // a missing terminator ends the data
    const size_t n = d[pos++];
    if (n == 0) break;
    if (d.size() - pos < n) return kGifUnsupported;
    data.insert(data.end(), d.begin() + static_cast<long>(pos), d.begin() + static_cast<long>(pos + n));
    pos += n;
  }
  // The file bytes are released before the tables are built. desc points into them, so it must not
  // be used from here on; the sizes and flags needed later were copied out above.
  std::vector<uint8_t>().swap(d);

  std::vector<uint16_t> prefix(4096);
  std::vector<uint8_t> suffix(4096);
  // A string of a full 12-bit table can be almost 4,096 bytes long (a large plain image gives
  // one), so the output stack holds that many; only a corrupt stream could ask for more.
  constexpr int kStackSize = 4096;
  uint8_t stack[kStackSize];
  bool used[256] = {};
  // With minSize 8, clear is 256, end is 257, the first free entry is 258 and codes start at 9
  // bits.
  const int clear = 1 << minSize, end = clear + 1;
  int width_bits = minSize + 1, limit = 1 << width_bits, nextFree = clear + 2;
  // An oldCode of -1 means that no code has been read since the start or the last clear code.
  int oldCode = -1, firstChar = 0;
  size_t bitPos = 0;
  const size_t totalBits = data.size() * 8;
  int col = 0, row = 0, pass = 0;
  // Interlaced rows arrive as 0, 8, 16..., then 4, 12..., then 2, 6..., then 1, 3...
  static const int passStart[4] = {0, 4, 2, 1}, passStep[4] = {8, 8, 4, 2};
  auto emit = [&](uint8_t c) {
    // Pixels after the last row are dropped, so surplus data cannot write outside the image.
    if (row >= height) return;
    SetPixel(im, col, row, c);
    if (!used[c]) {
      used[c] = true;
      ++im.colorsUsed;
    }
    if (++col >= width) {
      col = 0;
      if (!interlaced) {
        ++row;
      } else {
        row += passStep[pass];
        // A small image can have passes with no rows, hence a loop. With height 2, row 0 is
        // followed by 8, then the starts 4 and 2 are passed over and row 1 comes next.
        while (row >= height && pass < 3) {
          ++pass;
          row = passStart[pass];
        }
      }
    }
  };
  for (int i = 0; i < clear; ++i) {
    prefix[i] = 0xFFFF;
    suffix[i] = static_cast<uint8_t>(i);
  }
  for (;;) {
    if (bitPos + static_cast<size_t>(width_bits) > totalBits) break;  // data ran out
    int code = 0;
    // Codes are packed lowest bit first and may span bytes.
    for (int b = 0; b < width_bits; ++b, ++bitPos)
      code |= ((data[bitPos >> 3] >> (bitPos & 7)) & 1) << b;
    // The old entries are not erased. Lowering nextFree is enough, because a code above it is
    // refused below.
    if (code == clear) {
      width_bits = minSize + 1;
      limit = 1 << width_bits;
      nextFree = clear + 2;
      oldCode = -1;
      continue;
    }
    if (code == end) break;
    // The first code after a clear must be a literal. It has no predecessor, so it adds no table
    // entry.
    if (oldCode < 0) {
      if (code >= clear) return kGifUnsupported;
      firstChar = code;
      oldCode = code;
      emit(static_cast<uint8_t>(code));
      continue;
    }
    if (code > nextFree || (code == nextFree && nextFree >= 4096)) return kGifUnsupported;
    int sp = 0, cur = code;
    // A code equal to nextFree names the entry this step is about to create: the previous string
    // plus its own first character. With minSize 2, the codes 1, 6 give 1, then 1 1.
    if (code == nextFree) {
      stack[sp++] = static_cast<uint8_t>(firstChar);
      cur = oldCode;
    }
    // The chain yields the string from its end, so it is stacked and emitted in reverse. A prefix
    // is always a lower number than its entry, so the walk reaches a literal.
    while (cur >= clear) {
      if (sp >= kStackSize || cur >= 4096) return kGifUnsupported;
      stack[sp++] = suffix[cur];
      cur = prefix[cur];
    }
    if (sp >= kStackSize) return kGifUnsupported;
    stack[sp++] = static_cast<uint8_t>(cur);
    firstChar = cur;
    while (sp > 0) emit(stack[--sp]);
    if (nextFree < 4096) {
      prefix[nextFree] = static_cast<uint16_t>(oldCode);
      suffix[nextFree] = static_cast<uint8_t>(firstChar);
      ++nextFree;
      // The width grows once the next entry no longer fits: after entry 511 is stored, nextFree is
      // 512 and codes become 10 bits. At 12 bits it stays there, and a full table gains no entries
      // until a clear code.
      if (nextFree >= limit && width_bits < 12) {
        ++width_bits;
        limit = 1 << width_bits;
      }
    }
    oldCode = code;
  }
  im.loaded = true;
  return kGifOk;
}

// A result of 0 means that the file could not be read because it did not open; damaged files
// return 1 as good ones do, so callers must look at loaded, which is set after the last row.
int DecodeIlbm(const char* path, ImageBuffer& im) {
  im.loaded = false;
  std::vector<uint8_t> d;
  bool opened;
  if (!ReadWholeFile(path, d, opened)) return opened ? 1 : 0;
  if (d.size() < 12 || std::memcmp(d.data(), "FORM", 4) != 0) return 1;
  size_t pos = 12;
  int hdrWidth = -1, hdrHeight = 0, compression = 0;
  bool haveBody = false;
  size_t bodyPos = 0, bodyEnd = 0;
  // The subtraction cannot wrap, because pos is at most the file size on entry and is tested again
  // after each chunk.
  while (d.size() - pos >= 8) {
    const uint8_t* c = d.data() + pos;
    uint32_t size = Be32(c + 4);
    const size_t dataPos = pos + 8;
    if (size > d.size() - dataPos) {
      if (std::memcmp(c, "BODY", 4) != 0) return 1;  // a chunk that overruns the file
      size = static_cast<uint32_t>(d.size() - dataPos);  // a short body ends where the file ends
    }
    if (std::memcmp(c, "BODY", 4) == 0) {
      haveBody = true;
      bodyPos = dataPos;
      bodyEnd = dataPos + size;
      break;
    }
    if (std::memcmp(c, "CMAP", 4) == 0) {
      if (im.paletteOwned) delete[] im.palette;
      im.palette = new uint8_t[768]();
      im.paletteOwned = true;
      // A colour map of fewer than 256 entries fills the entries it has.
      const size_t n = size < 768 ? size : 768;
      for (size_t i = 0; i < n; ++i) im.palette[i] = d[dataPos + i] >> 2;
    } else if (std::memcmp(c, "BMHD", 4) == 0) {
      if (size < 20) return 1;
      hdrWidth = Be16(d.data() + dataPos);
      hdrHeight = Be16(d.data() + dataPos + 2);
      compression = d[dataPos + 10];
      // The first header fixes the buffer size. A later one can still change hdrWidth, hdrHeight
      // and compression, which is why the row and column counts below take the smaller value.
      if (!im.allocated && !Allocate(im, hdrWidth, hdrHeight)) return 1;
    }
    // Chunks are padded to an even length: 5 bytes of data occupy 6.
    pos = dataPos + size + (size & 1);
    if (pos > d.size()) break;
  }
  // The walk stops at BODY, so a header placed after it is not seen and the image is refused.
  if (!haveBody || hdrWidth <= 0 || !im.allocated) return 1;
  const int rows = im.height < hdrHeight ? im.height : hdrHeight;
  const int copy = im.width < hdrWidth ? im.width : hdrWidth;
  // Stored rows have an even length: a width of 321 takes 322 bytes, and the pad byte is not
  // copied to the image.
  const size_t rowBytes = static_cast<size_t>((hdrWidth + 1) & ~1);
  std::vector<uint8_t> line(rowBytes);
  size_t p = bodyPos;
  for (int r = 0; r < rows; ++r) {
    if (compression == 0) {
      if (bodyEnd - p < rowBytes) return 1;
      std::memcpy(line.data(), d.data() + p, rowBytes);
      p += rowBytes;
    } else {
      size_t filled = 0;
      while (filled < rowBytes) {
        if (p >= bodyEnd) return 1;
        const int n = static_cast<int8_t>(d[p++]);
        // A control byte of 3 copies the next 4 bytes; 253, read as -3, repeats the next byte 4
        // times. Zero takes the repeat branch with a count of 1, which equals a one-byte literal.
        if (n >= 1) {
          const size_t count = static_cast<size_t>(n) + 1;
          if (bodyEnd - p < count) return 1;  // short literal run
          // A run longer than the rest of the row is cut at the row's end.
          const size_t take = count < rowBytes - filled ? count : rowBytes - filled;
          std::memcpy(line.data() + filled, d.data() + p, take);
          filled += take;
          // The source advances by the full count even when the copy was cut, so the next control
          // byte is found in the right place.
          p += count;
        } else {
          if (p >= bodyEnd) return 1;
          const uint8_t v = d[p++];
          const size_t count = static_cast<size_t>(1 - n);
          const size_t take = count < rowBytes - filled ? count : rowBytes - filled;
          std::memset(line.data() + filled, v, take);
          filled += take;
        }
      }
    }
    CopyRow(im, 0, r, line.data(), copy);
  }
  im.loaded = true;
  return 1;
}

}  // namespace

// The test covers the last three characters and needs no dot; null is not a GIF name.
bool IsGifName(const char* name) {
  const size_t n = name ? std::strlen(name) : 0;
  return n >= 3 && strcasecmp(name + n - 3, "gif") == 0;
}

// The right and bottom clip edges are exclusive. Pixels outside are silently ignored.
void SetPixel(ImageBuffer& im, int column, int row, uint8_t colour) {
  if (column < im.clipLeft || column >= im.clipRight || row < im.clipTop || row >= im.clipBottom)
    return;
  im.pixels[static_cast<size_t>(row) * im.width + column] = colour;
}

// A run that starts outside the clip area is dropped whole; one that starts inside is shortened at
// the right edge.
void CopyRow(ImageBuffer& im, int column, int row, const uint8_t* source, int length) {
  if (row < im.clipTop || row >= im.clipBottom || column < im.clipLeft || column >= im.clipRight)
    return;
  if (column + length > im.clipRight) length = im.clipRight - column;
  if (length > 0)
    std::memcpy(im.pixels + static_cast<size_t>(row) * im.width + column, source, length);
}

// The caller owns the result and must pass it to FreeImage, also when loaded is false.
ImageBuffer* LoadImageFile(const char* path, int* status) {
  auto* im = new ImageBuffer();
  int st;
  if (IsGifName(path)) {
    st = DecodeGif(path, *im);
    if (st != kGifOk) im->loaded = false;
  } else {
    st = DecodeIlbm(path, *im);
  }
  if (status) *status = st;
  return im;
}

// pixels points into buffer and is not freed by itself. A buffer marked external is left alone.
void FreeImage(ImageBuffer* im) {
  if (!im) return;
  if (im->paletteOwned) delete[] im->palette;
  if (!im->external) delete[] im->buffer;
  delete im;
}

}  // namespace vntr
