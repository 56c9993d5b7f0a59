// Decoded images and the GIF and ILBM decoders used by the image list readers.
#ifndef ENGINE3D_SRC_IMAGE_H
#define ENGINE3D_SRC_IMAGE_H

#include <cstdint>

namespace vntr {

struct ImageBuffer {
  int16_t width = 0, height = 0;
  uint8_t* buffer = nullptr;  // 6-byte header, then height rows of width bytes
  uint8_t* pixels = nullptr;  // first byte after the header
  uint8_t* palette = nullptr; // 768 bytes, 0 to 63 per component, or null
  bool paletteOwned = false;
  bool external = false;
  int16_t clipLeft = 0, clipTop = 0, clipWidth = 0, clipHeight = 0, clipRight = 0, clipBottom = 0;
  bool allocated = false;
  bool loaded = false;
  int colorsUsed = 0;
};

// GIF status codes (low 16 bits of the decode result).
constexpr int kGifOk = 0;
constexpr int kGifNotFound = 0xFFFF;
constexpr int kGifNoMemory = 0xFFFE;
constexpr int kGifReadFailed = 0xFFFD;
constexpr int kGifNotGif = 0xFFFC;
constexpr int kGifUnsupported = 0xFFFB;
constexpr int kGifBadBlock = 0xFFFA;

// Decodes a file chosen by its name (last three characters "gif" in any case: GIF, else
// ILBM). The result is never null; its loaded flag tells whether pixels and size are usable.
// status receives the GIF status or the ILBM result (1 read, 0 could not open).
ImageBuffer* LoadImageFile(const char* path, int* status = nullptr);
void FreeImage(ImageBuffer* image);
void SetPixel(ImageBuffer& image, int column, int row, uint8_t colour);
void CopyRow(ImageBuffer& image, int column, int row, const uint8_t* source, int length);
bool IsGifName(const char* name);

}  // namespace vntr

#endif
