// ICO and CUR files: the directory, DIB images with their AND masks, and PNG images.
#include <gdi/IconCodec.h>

#include <algorithm>
#include <cstring>

#include <gdi/Dib.h>
#include <gdi/PngExport.h>

#include "DibFormat.h"

namespace gdi {

namespace {

// Converts between ICO or CUR bytes and IconFile objects that hold decoded surfaces. Reading
// checks the header and directory, then gives each entry's byte range to ReadImage, which decodes
// either a PNG or a DIB followed by its AND mask. Writing encodes the images first, because the
// directory in front of them needs their sizes and offsets. Input that fails a check raises
// EInvalidGraphic, so ReadIcon returns all images or nothing.
[[noreturn]] void Bad(const std::string& what) { throw EInvalidGraphic("Invalid icon: " + what); }

// Values are assembled low byte first, independent of host byte order and alignment. The top byte
// is widened to unsigned before the shift, as it would not fit a signed int from 0x80 up.
std::uint32_t U32(const Byte* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const Byte* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
void Put32(std::vector<Byte>& v, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(Byte(x >> (8 * i)));
}
void Put16(std::vector<Byte>& v, std::uint32_t x) {
  v.push_back(Byte(x));
  v.push_back(Byte(x >> 8));
}

// The AND mask of a 32-bit image from its alpha: transparent where alpha is 0.
std::unique_ptr<Surface> MaskFromAlpha(const Surface& color) {
  auto mask = std::make_unique<Surface>(color.Width(), color.Height(), 1, color.TopDown());
  // Without an alpha channel there is nothing to derive, so the mask is returned as created.
  if (color.Bpp() != 32) return mask;
  for (int y = 0; y < color.Height(); ++y) {
    const std::uint32_t* row = color.Row32(y);
    for (int x = 0; x < color.Width(); ++x)
      if ((row[x] >> 24) == 0) mask->SetValue(x, y, 1);
  }
  return mask;
}

bool HasAlpha(const Surface& s) {
  if (s.Bpp() != 32) return false;
  for (int y = 0; y < s.Height(); ++y) {
    const std::uint32_t* row = s.Row32(y);
    for (int x = 0; x < s.Width(); ++x)
      if (row[x] >> 24) return true;
  }
  return false;
}

// Accepts exactly the bytes of one directory entry and picks the format from the data, not from
// the directory.
IconImage ReadImage(const Byte* data, std::size_t size) {
  IconImage image;
  if (IsPng(data, size)) {
    image.color = DecodePng(data, size);
    image.mask = MaskFromAlpha(*image.color);
    image.png = true;
    return image;
  }
  DibHeader h = ParseDibHeader(data, size);
  if (h.core) Bad("core headers are not used in icons");
  if (h.topDown) Bad("top-down icon image");
  if (h.compression != BI_RGB && h.compression != BI_BITFIELDS) Bad("compressed icon image");
  // The header height covers image and mask together, so it must be even and at least 2: a 32 x 32
  // icon says 64.
  if (h.height < 2 || (h.height & 1)) Bad("the image height does not include the mask");
  // Has to come before size - h.infoSize, which is unsigned and would wrap.
  if (h.infoSize > size) Bad("truncated colour table");
  int height = h.height / 2;
  DibHeader xorHeader = h;
  // The decoder must see the halved height, or it would take the mask rows for pixels.
  xorHeader.height = height;
  // For 32 x 32 at 32 bits the image takes 128 * 32 = 4096 bytes and the mask 4 * 32 = 128.
  std::size_t xorBytes = Surface::RowBytes(h.width, h.bpp) * std::size_t(height);
  std::size_t maskBytes = Surface::RowBytes(h.width, 1) * std::size_t(height);
  const Byte* bits = data + h.infoSize;
  std::size_t available = size - h.infoSize;
  if (available < xorBytes) Bad("image data shorter than the image");
  image.color = DecodeDib(xorHeader, data, size, bits, xorBytes);
  if (available - xorBytes >= maskBytes) {
    // The mask follows the image: 1 bit per pixel, bottom-up, no colour table.
    auto mask = std::make_unique<Surface>(h.width, height, 1, false);
    // The surface is created bottom-up like the file, so rows are copied in file order. Copying
    // row by row allows the surface's stride to differ from the file's.
    const Byte* m = bits + xorBytes;
    std::size_t stride = Surface::RowBytes(h.width, 1);
    for (int r = 0; r < height; ++r) std::memcpy(mask->Bits() + std::size_t(r) * std::size_t(mask->Stride()), m + std::size_t(r) * stride, stride);
    image.mask = std::move(mask);
  } else if (h.bpp == 32) {
    image.mask = MaskFromAlpha(*image.color);  // 32-bit images may omit the mask
  } else {
    Bad("AND mask missing");
  }
  return image;
}

}  // namespace

IconFile ReadIcon(const Byte* data, std::size_t size) {
  if (!data || size < 6) Bad("file too short");
  if (U16(data) != 0) Bad("bad signature");
  IconFile icon;
  icon.type = U16(data + 2);
  if (icon.type != 1 && icon.type != 2) Bad("not an icon or cursor file");
  int count = U16(data + 4);
  if (count == 0) Bad("no images");
  // The directory starts at byte 6 with 16 bytes per entry, so one image needs at least 22 bytes
  // before its data.
  if (6 + std::size_t(count) * 16 > size) Bad("truncated directory");
  for (int i = 0; i < count; ++i) {
    const Byte* e = data + 6 + std::size_t(i) * 16;
    std::uint32_t bytes = U32(e + 8), offset = U32(e + 12);
    // An image may not overlap the directory. The test offset > size must precede size - offset,
    // which would otherwise wrap; comparing bytes with the remainder also avoids overflowing
    // offset + bytes.
    if (offset < 6 + std::size_t(count) * 16 || offset > size || bytes > size - offset || bytes < 8)
      Bad("image " + std::to_string(i + 1) + " lies outside the file");
    IconImage image = ReadImage(data + offset, bytes);
    // The same two fields hold the hotspot in a cursor file and the planes and bit depth in an
    // icon file. For icons they are not read, since the image data states its own depth.
    if (icon.type == 2) {
      image.hotspotX = U16(e + 4);
      image.hotspotY = U16(e + 6);
    }
    icon.images.push_back(std::move(image));
  }
  return icon;
}

IconFile ReadIconFile(const std::string& fileName) {
  std::vector<Byte> data = ReadFileBytes(fileName);
  return ReadIcon(data.data(), data.size());
}

// Throws for an empty list, more than 65535 images, missing pixels or sides over 256, before
// output is assembled.
std::vector<Byte> WriteIcon(const IconFile& icon) {
  if (icon.images.empty()) throw EInvalidGraphic("An icon needs at least one image");
  if (icon.images.size() > 0xFFFF) throw EInvalidGraphic("Too many icon images");
  std::vector<std::vector<Byte>> blobs;
  for (const IconImage& image : icon.images) {
    if (!image.color) throw EInvalidGraphic("Icon image without pixels");
    const Surface& c = *image.color;
    if (c.Width() > 256 || c.Height() > 256) throw EInvalidGraphic("Icon images are at most 256 x 256");
    if (image.png) {
      blobs.push_back(EncodePng(c, c.Bpp() == 32));
      continue;
    }
    std::unique_ptr<Surface> made;
    const Surface* mask = image.mask.get();
    // A mask that is missing, of another size or not monochrome cannot be written as it is and is
    // replaced.
    if (!mask || mask->Width() != c.Width() || mask->Height() != c.Height() || !mask->IsMonochrome()) {
      // MaskFromAlpha is used only if some alpha is nonzero; on a 32-bit image with all alpha 0 it
      // would mark every pixel transparent.
      made = HasAlpha(c) ? MaskFromAlpha(c) : std::make_unique<Surface>(c.Width(), c.Height(), 1);
      mask = made.get();
    }
    std::vector<Byte> b;
    std::size_t colors = c.IsIndexed() ? c.ColorTable().size() : 0;
    std::size_t xorStride = Surface::RowBytes(c.Width(), c.Bpp()), maskStride = Surface::RowBytes(c.Width(), 1);
    bool bitfields = c.Bpp() == 16 && c.Is565();
    Put32(b, 40);
    Put32(b, std::uint32_t(c.Width()));
    // Doubled to count the mask rows, matching the halving in ReadImage.
    Put32(b, std::uint32_t(c.Height() * 2));
    Put16(b, 1);
    Put16(b, std::uint32_t(c.Bpp()));
    Put32(b, bitfields ? BI_BITFIELDS : BI_RGB);
    Put32(b, std::uint32_t((xorStride + maskStride) * std::size_t(c.Height())));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    // 16-bit pixels mean 5-5-5 under BI_RGB, so 5-6-5 needs its channel masks, placed between
    // header and pixels.
    if (bitfields) {
      Put32(b, 0xF800);
      Put32(b, 0x07E0);
      Put32(b, 0x001F);
    }
    for (std::size_t i = 0; i < colors; ++i) {
      const RGBQUAD& q = c.ColorTable()[i];
      b.insert(b.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, 0});
    }
    // Pad the colour table of indexed images to its full size, as readers expect.
    for (std::size_t i = colors; c.IsIndexed() && i < (std::size_t(1) << c.Bpp()); ++i) b.insert(b.end(), {0, 0, 0, 0});
    // Rows go out last first, since icon images are bottom-up and ReadImage rejects others. The
    // mask follows directly in the same order.
    for (int y = c.Height() - 1; y >= 0; --y) b.insert(b.end(), c.Row(y), c.Row(y) + xorStride);
    for (int y = c.Height() - 1; y >= 0; --y) b.insert(b.end(), mask->Row(y), mask->Row(y) + maskStride);
    blobs.push_back(std::move(b));
  }
  std::vector<Byte> out;
  Put16(out, 0);
  Put16(out, std::uint32_t(icon.type));
  Put16(out, std::uint32_t(icon.images.size()));
  // Image data begins after the directory: with two images the first is at 6 + 32 = 38, and if it
  // has 1000 bytes the second is at 1038.
  std::size_t offset = 6 + 16 * icon.images.size();
  for (std::size_t i = 0; i < icon.images.size(); ++i) {
    const IconImage& image = icon.images[i];
    const Surface& c = *image.color;
    // One byte cannot hold 256, so the format writes that side as 0.
    out.push_back(Byte(c.Width() >= 256 ? 0 : c.Width()));
    out.push_back(Byte(c.Height() >= 256 ? 0 : c.Height()));
    // A 4-bit image gives 16; from 8 bits up the count does not fit or does not apply and 0 is
    // written.
    out.push_back(Byte(c.IsIndexed() && c.Bpp() < 8 ? (1 << c.Bpp()) : 0));
    out.push_back(0);
    if (icon.type == 2) {
      Put16(out, std::uint32_t(image.hotspotX));
      Put16(out, std::uint32_t(image.hotspotY));
    } else {
      Put16(out, 1);
      Put16(out, std::uint32_t(c.Bpp()));
    }
    Put32(out, std::uint32_t(blobs[i].size()));
    Put32(out, std::uint32_t(offset));
    offset += blobs[i].size();
  }
  // Must keep the order of the directory loop, because the offsets were summed in it.
  for (const auto& blob : blobs) out.insert(out.end(), blob.begin(), blob.end());
  return out;
}

void WriteIconFile(const IconFile& icon, const std::string& fileName) { WriteFileBytes(fileName, WriteIcon(icon)); }

}  // namespace gdi
