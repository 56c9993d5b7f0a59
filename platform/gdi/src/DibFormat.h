// The parsed form of a DIB header, shared by the BMP, icon and DIB call code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gdi/Surface.h>

namespace gdi {

struct DibHeader {
  std::uint32_t headerSize = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;    // positive; topDown tells the order
  bool topDown = false;
  int planes = 1;
  int bpp = 0;
  std::uint32_t compression = 0;
  std::uint32_t sizeImage = 0;
  std::uint32_t colorsUsed = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  bool hasMasksInHeader = false;
  bool core = false;          // BITMAPCOREHEADER: 3-byte colour entries
  std::size_t colorTableOffset = 0;
  std::uint32_t colorCount = 0;
  std::size_t colorEntrySize = 4;
  std::size_t infoSize = 0;   // header, masks and colour table
};

// Throws EInvalidGraphic for a header that cannot describe a usable image.
DibHeader ParseDibHeader(const Byte* info, std::size_t infoSize);
// The image of a parsed header; info holds the header and colour table, bits the pixel data.
std::unique_ptr<Surface> DecodeDib(const DibHeader& header, const Byte* info, std::size_t infoSize,
                                   const Byte* bits, std::size_t bitsSize);

std::vector<Byte> ReadFileBytes(const std::string& fileName);
void WriteFileBytes(const std::string& fileName, const std::vector<Byte>& data);

}  // namespace gdi
