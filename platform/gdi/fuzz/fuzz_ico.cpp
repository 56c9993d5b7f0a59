// libFuzzer harness for the ICO/CUR reader: any input is read or refused with EInvalidGraphic,
// and what is read can be written again.
#include <gdi/IconCodec.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    gdi::IconFile icon = gdi::ReadIcon(data, size);
    bool small = true;
    for (const auto& image : icon.images) small = small && image.color->Width() <= 256 && image.color->Height() <= 256;
    if (small) gdi::WriteIcon(icon);
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}
