// Fuzz target over text form files: any text is converted to a binary form stream and back,
// and read into a component, or refused with the class library's exceptions.
#include <classes/Component.h>
#include <classes/Streaming.h>
#include <rtl/Exceptions.h>
#include <rtl/Streams.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const std::string binary = ObjectTextToBinary(text);
    ObjectBinaryToText(binary);
  } catch (const Exception&) {
  }
  try {
    TStringStream stream(text);
    TComponent root(nullptr);
    ReadComponentAny(&stream, &root);
  } catch (const Exception&) {
  }
  return 0;
}
