// Fuzz target over the engine's two picture readers, GIF and ILBM: the first byte picks the
// reader (by the file's extension), the rest is the file. Any input yields a picture or none;
// a picture's every pixel is within its buffer.
#include <testing/FuzzInput.h>

#include "Image.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string path = fuzz_support::WriteInput(data + 1, size - 1, data[0] & 1 ? "picture.gif" : "picture.lbm");
  int status = 0;
  vntr::ImageBuffer* image = vntr::LoadImageFile(path.c_str(), &status);
  if (image && image->loaded) {
    volatile unsigned sum = 0;
    for (long i = 0; i < static_cast<long>(image->width) * image->height; ++i) sum = sum + image->pixels[i];
  }
  if (image) vntr::FreeImage(image);
  return 0;
}
