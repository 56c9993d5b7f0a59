// The ICO and CUR file formats: a directory of images, each a DIB (colour image over its AND
// mask) or a PNG. Reading checks every directory entry and image against the file's bytes and
// raises EInvalidGraphic for bad ones.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <gdi/Surface.h>

namespace gdi {

struct IconImage {
  std::unique_ptr<Surface> color;  // the XOR image (32-bit with alpha for PNG images)
  std::unique_ptr<Surface> mask;   // the AND mask, 1 bit, same size; 1 = transparent
  int hotspotX = 0;                // cursors
  int hotspotY = 0;
  bool png = false;                // stored as PNG (read) / store as PNG (write)
};

struct IconFile {
  int type = 1;                    // 1 icon, 2 cursor
  std::vector<IconImage> images;
};

IconFile ReadIcon(const Byte* data, std::size_t size);
IconFile ReadIconFile(const std::string& fileName);
// Writes every image; a missing mask is made from the alpha of 32-bit images (or left clear).
std::vector<Byte> WriteIcon(const IconFile& icon);
void WriteIconFile(const IconFile& icon, const std::string& fileName);

}  // namespace gdi
