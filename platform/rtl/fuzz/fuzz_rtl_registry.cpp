// Fuzz target over the registry store's file reader: any text is parsed into a tree or
// refused as damaged (ERegistryException); a tree that was read is written back, and what is
// written reads again to the same text.
#include <rtl/Exceptions.h>
#include <rtl/Registry.h>

#include "RegistryStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<rtl::detail::RegKey> root;
  try {
    root = rtl::detail::ParseStore(text, "fuzz.reg");
  } catch (const ERegistryException&) {
    return 0;
  }
  const std::string written = rtl::detail::SerializeStore(*root);
  std::unique_ptr<rtl::detail::RegKey> again;
  try {
    again = rtl::detail::ParseStore(written, "written.reg");
  } catch (const ERegistryException&) {
    std::abort();  // the store could not read what it wrote
  }
  if (rtl::detail::SerializeStore(*again) != written) std::abort();
  return 0;
}
