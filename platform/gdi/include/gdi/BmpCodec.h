// The BMP file format: read (OS/2 core headers, BITMAPINFOHEADER and the V2..V5 headers,
// 1/4/8/16/24/32 bits, RLE4, RLE8 and BI_BITFIELDS) and write (BITMAPINFOHEADER, bottom-up).
// Bad files raise EInvalidGraphic; nothing outside the given bytes is read.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <gdi/Surface.h>

namespace gdi {

// A whole .bmp file (starting with "BM").
std::unique_ptr<Surface> ReadBmp(const Byte* data, std::size_t size);
std::unique_ptr<Surface> ReadBmpFile(const std::string& fileName);
// A DIB without the file header: BITMAPINFO (any supported header), colour table, bits, as in
// resources, the clipboard and icon images.
std::unique_ptr<Surface> ReadDib(const Byte* data, std::size_t size);

// The file of a surface at its depth (16-bit 5-6-5 surfaces with BI_BITFIELDS).
std::vector<Byte> WriteBmp(const Surface& surface);
void WriteBmpFile(const Surface& surface, const std::string& fileName);
// The DIB (BITMAPINFOHEADER, colour table, bits) without the file header.
std::vector<Byte> WriteDib(const Surface& surface);

}  // namespace gdi
