// libFuzzer harness for the BMP reader: any input is read or refused with EInvalidGraphic.
#include <gdi/BmpCodec.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto surface = gdi::ReadBmp(data, size);
    // Touch every pixel so reads past the bits show up.
    volatile std::uint32_t sum = 0;
    if (std::int64_t(surface->Width()) * surface->Height() > (1 << 20)) return 0;
    for (int y = 0; y < surface->Height(); ++y)
      for (int x = 0; x < surface->Width(); ++x) sum = sum + surface->GetValue(x, y);
  } catch (const EInvalidGraphic&) {
  }
  try {
    auto surface = gdi::ReadDib(data, size);
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}
