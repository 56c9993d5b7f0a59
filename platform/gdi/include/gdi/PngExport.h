// PNG through libpng: export of surfaces (screenshots, icon images) and import (PNG images
// inside icon files). Reading raises EInvalidGraphic for a damaged or oversized image.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <gdi/Surface.h>

namespace gdi {

// RGB, or RGBA taking the alpha from the fourth byte of 32-bit pixels when withAlpha.
std::vector<Byte> EncodePng(const Surface& surface, bool withAlpha = false);
void SavePng(const Surface& surface, const std::string& fileName, bool withAlpha = false);
// A 32-bit top-down surface; the fourth byte of each pixel holds the alpha (255 when opaque).
std::unique_ptr<Surface> DecodePng(const Byte* data, std::size_t size);
bool IsPng(const Byte* data, std::size_t size);

}  // namespace gdi
