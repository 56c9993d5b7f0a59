// Fuzz target over style library files: any stream is read into a library or refused with
// the library's or the stream reader's exceptions; a library that was read is written again.
#include <classes/Filer.h>
#include <diagram/QZStyles.h>
#include <rtl/Exceptions.h>
#include <rtl/Streams.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TQZStyleLibrary library(nullptr);
  try {
    TStringStream stream(std::string(reinterpret_cast<const char*>(data), size));
    TReader reader(&stream, 128);
    library.ReadLibrary(&reader);
  } catch (const Exception&) {
    return 0;
  }
  TStringStream out;
  TWriter writer(&out, 128);
  library.WriteLibrary(&writer);
  return 0;
}
