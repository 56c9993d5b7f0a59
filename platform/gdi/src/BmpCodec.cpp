// The BMP format. The DIB parser checks every size, offset, colour count and compressed run
// against the bytes it was given before it touches them.
#include <gdi/BmpCodec.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gdi/Dib.h>
#include <rtl/SaveFile.h>

#include "DibFormat.h"

namespace gdi {

namespace {

// It does not return, so code after a failed check may rely on the condition that was tested.
[[noreturn]] void Bad(const std::string& what) { throw EInvalidGraphic("Invalid bitmap image: " + what); }

// Built from single bytes, lowest first, so the pointer needs no alignment. The top byte is
// widened before the shift, because shifting it as an int could reach the sign bit.
std::uint32_t U32(const Byte* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const Byte* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
void Put32(std::vector<Byte>& v, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(Byte(x >> (8 * i)));
}
void Put16(std::vector<Byte>& v, std::uint32_t x) {
  v.push_back(Byte(x));
  v.push_back(Byte(x >> 8));
}

// Channel extraction for arbitrary bit-field masks.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // Shift and width describe a mask of adjacent bits: 0x7E0 gives shift 5 and 6 bits. A mask of 0
  // leaves both at 0, and Get then returns 0 before using them.
  explicit Channel(std::uint32_t m) : mask(m) {
    if (m) {
      shift = std::countr_zero(m);
      bits = std::popcount(m);
    }
  }
  Byte Get(std::uint32_t px) const {
    if (!mask) return 0;
    std::uint32_t v = (px & mask) >> shift;
    // Wider channels keep their top eight bits.
    if (bits >= 8) return Byte(v >> (bits - 8));
    // Widen by repeating the bits.
    std::uint32_t out = 0;
    int have = 0;
    // A 5-bit 16 (10000) is repeated to 1000010000 and cut to 10000100, which is 132. Repeating
    // makes the largest value come out as 255, where a plain shift would stop at 248.
    while (have < 8) {
      out = (out << bits) | v;
      have += bits;
    }
    return Byte(out >> (have - 8));
  }
};

void DecodeRle(const Byte* data, std::size_t size, Surface& s, bool rle4) {
  int x = 0, y = 0;  // y counted from the bottom
  int w = s.Width(), h = s.Height();
  std::size_t i = 0;
  auto put = [&](std::uint32_t v) {
    if (x >= w || y >= h) Bad("compressed run outside the image");
    // The stream counts rows from the bottom, while the surface is addressed from the top.
    s.SetValue(x, h - 1 - y, v);
    ++x;
  };
  while (true) {
    if (i + 2 > size) return;  // data ends without an end-of-bitmap mark: keep what was decoded
    Byte count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      // The whole run is tested before its first pixel is written; a run may not wrap onto the
      // next row.
      if (x + count > w || y >= h) Bad("compressed run outside the image");
      // In the 4-bit form the two halves of the byte alternate: count 5 with value 0x3A writes 3,
      // A, 3, A, 3.
      for (int k = 0; k < count; ++k) put(rle4 ? ((k & 1) ? (value & 0xF) : (value >> 4)) : value);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        // y may reach h after the last row. That is no error by itself; only a later write there
        // is refused.
        ++y;
        break;
      case 1:  // end of bitmap
        return;
      case 2: {  // delta
        if (i + 2 > size) Bad("truncated compressed data");
        x += data[i];
        y += data[i + 1];
        i += 2;
        // A position exactly at w or h is accepted, as it is only the place where the next write
        // would go, and put or the run checks refuse that write.
        if (x > w || y > h) Bad("compressed delta outside the image");
        break;
      }
      default: {  // absolute run
        int n = value;
        std::size_t bytes = rle4 ? std::size_t((n + 1) / 2) : std::size_t(n);
        // Absolute data is padded to an even length: 5 pixels in the 4-bit form take 3 bytes, and
        // 4 are skipped.
        std::size_t padded = (bytes + 1) & ~std::size_t(1);
        // Only the bytes that are read must be present. The last run may lack its padding byte, so
        // the step below is limited to what remains.
        if (i + bytes > size) Bad("truncated compressed data");
        if (x + n > w || y >= h) Bad("compressed run outside the image");
        for (int k = 0; k < n; ++k) put(rle4 ? ((k & 1) ? (data[i + std::size_t(k / 2)] & 0xF) : (data[i + std::size_t(k / 2)] >> 4)) : data[i + std::size_t(k)]);
        i += std::min(padded, size - i);
        break;
      }
    }
  }
}

}  // namespace

DibHeader ParseDibHeader(const Byte* info, std::size_t infoSize) {
  DibHeader h;
  // The size field has to be readable before it can choose the layout.
  if (infoSize < 4) Bad("truncated header");
  h.headerSize = U32(info);
  if (h.headerSize == 12) {
    if (infoSize < 12) Bad("truncated header");
    // The 12-byte header has unsigned 16-bit sizes, so it cannot describe a top-down image, and it
    // has no compression or colour count fields.
    h.width = U16(info + 4);
    h.height = U16(info + 6);
    h.planes = U16(info + 8);
    h.bpp = U16(info + 10);
    h.core = true;
  } else if (h.headerSize == 40 || h.headerSize == 52 || h.headerSize == 56 || h.headerSize == 64 ||
             h.headerSize == 108 || h.headerSize == 124) {
    // From here on, offsets below headerSize are known to lie inside the data.
    if (infoSize < h.headerSize) Bad("truncated header");
    h.width = std::int32_t(U32(info + 4));
    h.height = std::int32_t(U32(info + 8));
    h.planes = U16(info + 12);
    h.bpp = U16(info + 14);
    h.compression = U32(info + 16);
    h.sizeImage = U32(info + 20);
    h.colorsUsed = U32(info + 32);
    // In 64-byte OS/2 headers the larger compression codes mean other methods than they do in
    // Windows headers, so they must not reach the bit-field code.
    if (h.headerSize == 64 && h.compression > BI_RLE4) Bad("unsupported OS/2 compression");
    if (h.headerSize >= 52) {
      h.masks[0] = U32(info + 40);
      h.masks[1] = U32(info + 44);
      h.masks[2] = U32(info + 48);
      h.hasMasksInHeader = h.headerSize != 64;
    }
    if (h.headerSize >= 56 && h.headerSize != 64) h.masks[3] = U32(info + 52);
  } else {
    Bad("unknown header size " + std::to_string(h.headerSize));
  }
  // The smallest 32-bit integer has no positive counterpart, so it is refused before the height is
  // negated below.
  if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) Bad("impossible size");
  h.topDown = h.height < 0;
  if (h.topDown) h.height = -h.height;
  // Tested after the sign is removed, with the product formed in 64 bits so that it cannot
  // overflow.
  if (h.width > Surface::kMaxDimension || h.height > Surface::kMaxDimension ||
      std::int64_t(h.width) * h.height > Surface::kMaxPixels)
    Bad("image too large");
  if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32) Bad("bad bit count");
  switch (h.compression) {
    case BI_RGB: break;
    // Compressed rows are counted from the bottom by DecodeRle, so a top-down image is refused.
    case BI_RLE8: if (h.bpp != 8 || h.topDown) Bad("bad RLE8 image"); break;
    case BI_RLE4: if (h.bpp != 4 || h.topDown) Bad("bad RLE4 image"); break;
    case BI_BITFIELDS: if (h.bpp != 16 && h.bpp != 32) Bad("bad bit-field image"); break;
    default: Bad("unsupported compression " + std::to_string(h.compression));
  }
  // Where the colour table starts and how many entries it has.
  std::size_t at = h.headerSize;
  // After a 40-byte header the three masks follow as 12 extra bytes, which move the colour table
  // to offset 52; longer headers contain them.
  if (h.compression == BI_BITFIELDS && h.headerSize == 40) {
    if (infoSize < 52) Bad("truncated bit-field masks");
    h.masks[0] = U32(info + 40);
    h.masks[1] = U32(info + 44);
    h.masks[2] = U32(info + 48);
    at = 52;
  }
  if (h.compression != BI_BITFIELDS) {
    // Masks in V2+ headers only apply to bit-field images.
    h.masks[0] = h.masks[1] = h.masks[2] = h.masks[3] = 0;
  }
  std::uint32_t maxColors = h.bpp <= 8 ? (1u << h.bpp) : 0;
  std::uint32_t count = h.colorsUsed;
  // A 12-byte header has no count, so its table is taken as full: 256 entries of 3 bytes at 8
  // bits.
  if (h.core) count = maxColors;
  else if (count == 0) count = maxColors;
  if (h.bpp <= 8 && count > maxColors) Bad("too many colours");
  // Above 8 bits a table is allowed but serves only to be stepped over, and this limit keeps its
  // size small.
  if (count > 65536) Bad("too many colours");
  h.colorTableOffset = at;
  h.colorCount = count;
  h.colorEntrySize = h.core ? 3 : 4;
  // This is where the bits of a packed image begin. It is not compared with the size given here;
  // the callers or DecodeDib must do that.
  h.infoSize = at + std::size_t(count) * h.colorEntrySize;
  return h;
}

std::unique_ptr<Surface> DecodeDib(const DibHeader& h, const Byte* info, std::size_t infoSize, const Byte* bits,
                                   std::size_t bitsSize) {
  // The colour table (only its first 2^bpp entries matter; a short table is completed with
  // black).
  std::vector<RGBQUAD> table;
  if (h.bpp <= 8) {
    // The comparison comes first because the unsigned subtraction would wrap around if the data
    // ended before the table.
    std::size_t available = infoSize > h.colorTableOffset ? (infoSize - h.colorTableOffset) / h.colorEntrySize : 0;
    if (available < h.colorCount) Bad("truncated colour table");
    for (std::uint32_t i = 0; i < h.colorCount; ++i) {
      const Byte* e = info + h.colorTableOffset + std::size_t(i) * h.colorEntrySize;
      // The file stores blue, green, red, in the order of RGBQUAD. The fourth byte is set to 0
      // whatever the file holds.
      table.push_back(RGBQUAD{e[0], e[1], e[2], 0});
    }
  }
  std::size_t stride = Surface::RowBytes(h.width, h.bpp);
  std::size_t needed = stride * std::size_t(h.height);
  auto check = [&] {
    if (bitsSize < needed) Bad("pixel data shorter than the image");
  };

  // Depths and masks the surfaces keep as they are.
  int outBpp = h.bpp;
  bool is565 = false;
  bool generic = false;
  if (h.compression == BI_BITFIELDS) {
    const std::uint32_t* m = h.masks;
    // The 5-5-5 masks describe the layout a 16-bit surface has without the 565 flag, so nothing
    // needs to be set and the rows are copied as they are.
    if (h.bpp == 16 && m[0] == 0x7C00 && m[1] == 0x3E0 && m[2] == 0x1F) {
    } else if (h.bpp == 16 && m[0] == 0xF800 && m[1] == 0x7E0 && m[2] == 0x1F) {
      is565 = true;
    } else if (h.bpp == 32 && m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF) {
    } else {
      generic = true;
      // Any other set of masks is unpacked channel by channel into a 32-bit surface.
      outBpp = 32;
    }
  }
  // Check the data before allocating: a short file cannot claim a huge uncompressed image, and
  // a compressed one advances at most 255 rows per 2-byte command.
  bool rle = h.compression == BI_RLE8 || h.compression == BI_RLE4;
  if (!rle) check();
  else if (std::uint64_t(h.height) > std::uint64_t(bitsSize) * 128 + 1) Bad("compressed data too short for the image");
  auto s = std::make_unique<Surface>(h.width, h.height, outBpp, h.topDown);
  if (h.bpp <= 8) {
    std::vector<RGBQUAD> full = table;
    // Pixel values beyond a short table then find black: an 8-bit image with 16 colours gets 240
    // more entries.
    full.resize(std::size_t(1) << h.bpp, RGBQUAD{});
    s->SetColorTable(std::move(full));
  }
  s->Set565(is565);
  if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
    DecodeRle(bits, bitsSize, *s, h.compression == BI_RLE4);
    return s;
  }
  check();
  if (!generic) {
    // Same layout: copy the stored rows (the surface has the same orientation).
    for (int r = 0; r < h.height; ++r)
      std::memcpy(s->Bits() + std::size_t(r) * std::size_t(s->Stride()), bits + std::size_t(r) * stride, stride);
    return s;
  }
  Channel cr(h.masks[0]), cg(h.masks[1]), cb(h.masks[2]), ca(h.masks[3]);
  for (int r = 0; r < h.height; ++r) {
    const Byte* src = bits + std::size_t(r) * stride;
    auto* dst = reinterpret_cast<std::uint32_t*>(s->Bits() + std::size_t(r) * std::size_t(s->Stride()));
    for (int x = 0; x < h.width; ++x) {
      std::uint32_t px = h.bpp == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
      // The result is laid out as alpha, red, green, blue from the top byte down. Without an alpha
      // mask the top byte is 0.
      dst[x] = (std::uint32_t(ca.mask ? ca.Get(px) : 0) << 24) | (std::uint32_t(cr.Get(px)) << 16) |
               (std::uint32_t(cg.Get(px)) << 8) | cb.Get(px);
    }
  }
  return s;
}

// Header and bits are separate buffers here, each with its own size, so DecodeDib checks the table
// against infoSize and the pixels against bitsSize.
std::unique_ptr<Surface> SurfaceFromDib(const Byte* info, std::size_t infoSize, const Byte* bits, std::size_t bitsSize) {
  if (!info || !bits) Bad("missing data");
  DibHeader h = ParseDibHeader(info, infoSize);
  return DecodeDib(h, info, infoSize, bits, bitsSize);
}

std::unique_ptr<Surface> ReadDib(const Byte* data, std::size_t size) {
  if (!data) Bad("missing data");
  DibHeader h = ParseDibHeader(data, size);
  // This must precede the call below, where size - h.infoSize would otherwise wrap around to a
  // huge length.
  if (h.infoSize > size) Bad("truncated colour table");
  return DecodeDib(h, data, size, data + h.infoSize, size - h.infoSize);
}

std::unique_ptr<Surface> ReadBmp(const Byte* data, std::size_t size) {
  // 14 bytes of file header and the smallest info header of 12 bytes, so the fixed offsets read
  // below exist.
  if (!data || size < 14 + 12) Bad("file too short");
  if (data[0] != 'B' || data[1] != 'M') Bad("not a BMP file");
  std::uint32_t offBits = U32(data + 10);
  const Byte* info = data + 14;
  std::size_t infoSize = size - 14;
  DibHeader h = ParseDibHeader(info, infoSize);
  if (h.infoSize > infoSize) Bad("truncated colour table");
  std::size_t bitsAt = offBits;
  // Some writers leave the offset 0: the bits follow the colour table.
  if (bitsAt == 0) bitsAt = 14 + h.infoSize;
  // The lower bound also keeps bitsAt - 14 below from wrapping; the upper one does the same for
  // size - bitsAt.
  if (bitsAt < 14 + h.headerSize || bitsAt > size) Bad("bad pixel data offset");
  // The colour table may not run into the pixel data.
  std::size_t infoLimit = std::min(infoSize, bitsAt - 14);
  if (h.bpp <= 8 && h.colorTableOffset + std::size_t(h.colorCount) * h.colorEntrySize > infoLimit) {
    // Files with a colour count larger than the space before the bits: use what is there.
    DibHeader trimmed = h;
    // With a 40-byte header, 256 colours claimed and the bits at offset 118, infoLimit is 104 and
    // (104 - 40) / 4 = 16 entries are used. DecodeDib fills the rest with black.
    std::size_t fits = infoLimit > h.colorTableOffset ? (infoLimit - h.colorTableOffset) / h.colorEntrySize : 0;
    if (fits == 0) Bad("colour table overlaps the pixel data");
    trimmed.colorCount = std::uint32_t(std::min<std::size_t>(fits, h.colorCount));
    return DecodeDib(trimmed, info, infoLimit, data + bitsAt, size - bitsAt);
  }
  return DecodeDib(h, info, infoLimit, data + bitsAt, size - bitsAt);
}

static std::vector<Byte> ReadAll(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  in.seekg(0, std::ios::end);
  std::streamoff length = in.tellg();
  // tellg gives -1 on failure, so a length that cannot be found ends here too, before it is used
  // as a buffer size.
  if (length < 0 || length > (std::streamoff(1) << 31)) throw EInvalidGraphic("File too large: " + fileName);
  in.seekg(0);
  std::vector<Byte> data(static_cast<std::size_t>(length));
  in.read(reinterpret_cast<char*>(data.data()), length);
  // A read that comes up short sets the fail state, so a partly filled buffer is not returned.
  if (!in) throw EReadError("Cannot read file \"" + fileName + "\"");
  return data;
}

std::vector<Byte> ReadFileBytes(const std::string& fileName) { return ReadAll(fileName); }

void WriteFileBytes(const std::string& fileName, const std::vector<Byte>& data) {
  SaveFileWhole(fileName, data.data(), data.size(), TSaveName::System);
}

std::unique_ptr<Surface> ReadBmpFile(const std::string& fileName) {
  std::vector<Byte> data = ReadAll(fileName);
  return ReadBmp(data.data(), data.size());
}

std::vector<Byte> WriteDib(const Surface& s) {
  std::vector<Byte> out;
  // Only 5-6-5 needs masks in the file; a 16-bit image without them is read as 5-5-5.
  bool bitfields = s.Bpp() == 16 && s.Is565();
  std::size_t colors = s.IsIndexed() ? s.ColorTable().size() : 0;
  std::size_t stride = Surface::RowBytes(s.Width(), s.Bpp());
  std::size_t image = stride * std::size_t(s.Height());
  out.reserve(40 + 12 + colors * 4 + image);
  Put32(out, 40);
  Put32(out, std::uint32_t(s.Width()));
  Put32(out, std::uint32_t(s.Height()));  // bottom-up
  Put16(out, 1);
  Put16(out, std::uint32_t(s.Bpp()));
  Put32(out, bitfields ? BI_BITFIELDS : BI_RGB);
  Put32(out, std::uint32_t(image));
  Put32(out, 3780);  // 96 dpi
  Put32(out, 3780);
  Put32(out, std::uint32_t(colors));
  Put32(out, 0);
  if (bitfields) {
    Put32(out, 0xF800);
    Put32(out, 0x07E0);
    Put32(out, 0x001F);
  }
  for (std::size_t i = 0; i < colors; ++i) {
    const RGBQUAD& q = s.ColorTable()[i];
    out.insert(out.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, 0});
  }
  // A positive height in the header promises the bottom row first, so the rows are written in
  // reverse.
  for (int y = s.Height() - 1; y >= 0; --y) {
    const Byte* row = s.Row(y);
    out.insert(out.end(), row, row + stride);
  }
  return out;
}

std::vector<Byte> WriteBmp(const Surface& s) {
  std::vector<Byte> dib = WriteDib(s);
  std::size_t colors = s.IsIndexed() ? s.ColorTable().size() : 0;
  // This must match what WriteDib put before the pixels, or the offset below points to the wrong
  // place. For 8 bits and 256 colours it is 40 + 1024 = 1064, and the bits start at 1078.
  std::size_t infoSize = 40 + (s.Bpp() == 16 && s.Is565() ? 12 : 0) + colors * 4;
  std::vector<Byte> out;
  out.reserve(14 + dib.size());
  out.push_back('B');
  out.push_back('M');
  Put32(out, std::uint32_t(14 + dib.size()));
  Put32(out, 0);
  Put32(out, std::uint32_t(14 + infoSize));
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

void WriteBmpFile(const Surface& surface, const std::string& fileName) { WriteFileBytes(fileName, WriteBmp(surface)); }

}  // namespace gdi
