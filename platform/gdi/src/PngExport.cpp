// PNG export and import through libpng's simplified interface.
#include <gdi/PngExport.h>

#include <png.h>

#include <cstring>

#include "DibFormat.h"

namespace gdi {

// Converts surfaces to PNG bytes and back, passing pixels to libpng in blue, green, red order.
// Encoding first turns each pixel into a colour, so the surface's own depth does not matter.
// Decoding checks the signature and the dimensions before it allocates, and yields a 32-bit
// surface. Errors reported by libpng are thrown as EInvalidGraphic with its message.
bool IsPng(const Byte* data, std::size_t size) {
  static const Byte signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return data && size >= 8 && std::memcmp(data, signature, 8) == 0;
}

std::vector<Byte> EncodePng(const Surface& surface, bool withAlpha) {
  int w = surface.Width(), h = surface.Height();
  // Rows of B, G, R(, A) bytes, top row first.
  int channels = withAlpha ? 4 : 3;
  // Each factor is widened first, so the product is not computed in int.
  std::vector<Byte> pixels(std::size_t(w) * std::size_t(h) * std::size_t(channels));
  std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    surface.ReadSpan(y, 0, w, row.data());
    Byte* out = pixels.data() + std::size_t(y) * std::size_t(w) * std::size_t(channels);
    // A COLORREF has no alpha, so alpha comes from the top byte of the raw 32-bit pixel; other
    // depths are written as opaque 255.
    const std::uint32_t* raw = surface.Bpp() == 32 ? surface.Row32(y) : nullptr;
    for (int x = 0; x < w; ++x) {
      COLORREF c = surface.ColorOf(row[std::size_t(x)]);
      out[0] = GetBValue(c);
      out[1] = GetGValue(c);
      out[2] = GetRValue(c);
      if (withAlpha) out[3] = raw ? Byte(raw[x] >> 24) : 255;
      out += channels;
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(w);
  image.height = png_uint_32(h);
  image.format = withAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only computes the size, and the second call does the writing. A row
  // stride of 0 means tightly packed rows.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
    throw EInvalidGraphic(std::string("Cannot write PNG image: ") + image.message);
  std::vector<Byte> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
    throw EInvalidGraphic(std::string("Cannot write PNG image: ") + image.message);
  // Cuts the buffer to the byte count the second call stored in size.
  out.resize(size);
  return out;
}

void SavePng(const Surface& surface, const std::string& fileName, bool withAlpha) {
  WriteFileBytes(fileName, EncodePng(surface, withAlpha));
}

std::unique_ptr<Surface> DecodePng(const Byte* data, std::size_t size) {
  if (!IsPng(data, size)) throw EInvalidGraphic("Invalid PNG image: bad signature");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size))
    throw EInvalidGraphic(std::string("Invalid PNG image: ") + image.message);
  // The header alone supplies these numbers, so oversized images are refused before any pixel
  // memory is allocated. The pixel count is multiplied in 64 bits.
  if (image.width == 0 || image.height == 0 || image.width > png_uint_32(Surface::kMaxDimension) ||
      image.height > png_uint_32(Surface::kMaxDimension) ||
      std::int64_t(image.width) * image.height > Surface::kMaxPixels) {
    // A successful begin_read leaves state attached to the image, which must be released when the
    // read is abandoned.
    png_image_free(&image);
    throw EInvalidGraphic("Invalid PNG image: impossible size");
  }
  image.format = PNG_FORMAT_BGRA;
  auto s = std::make_unique<Surface>(int(image.width), int(image.height), 32, true);
  // libpng counts the stride in components, which are single bytes in this format, so the
  // surface's byte stride fits.
  if (!png_image_finish_read(&image, nullptr, s->Bits(), s->Stride(), nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    throw EInvalidGraphic("Invalid PNG image: " + message);
  }
  return s;
}

}  // namespace gdi
