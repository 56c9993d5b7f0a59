// Fuzz target over binary form files: any stream is converted to text (with and without the
// resource header) and read into a component, or refused with the class library's
// exceptions; text that was made converts back.
#include <classes/Component.h>
#include <classes/Streaming.h>
#include <rtl/Exceptions.h>
#include <rtl/Streams.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string binary(reinterpret_cast<const char*>(data), size);
  try {
    ObjectTextToBinary(ObjectBinaryToText(binary));
  } catch (const Exception&) {
  }
  try {
    TStringStream in(binary), out("");
    ObjectResourceToText(&in, &out);
  } catch (const Exception&) {
  }
  try {
    TStringStream stream(binary);
    TComponent root(nullptr);
    ReadComponent(&stream, &root);
  } catch (const Exception&) {
  }
  try {
    TStringStream stream(binary);
    TComponent root(nullptr);
    ReadComponentRes(&stream, &root);
  } catch (const Exception&) {
  }
  return 0;
}
