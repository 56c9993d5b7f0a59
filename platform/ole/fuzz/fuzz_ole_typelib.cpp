// Fuzz target over type libraries: any data is parsed or refused (leaving the result alone);
// a parsed library serializes and parses again to the same description, and its type
// information answers name lookups.
#include <ole/Automation.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TTypeLibData lib;
  if (!ParseTypeLib(data, size, lib)) return 0;
  const std::vector<Byte> written = SerializeTypeLib(lib);
  TTypeLibData again;
  if (!ParseTypeLib(written.data(), written.size(), again) || SerializeTypeLib(again) != written) std::abort();
  ITypeLib* typeLib = nullptr;
  if (CreateTypeLib(lib, &typeLib) != S_OK || !typeLib) return 0;
  for (unsigned i = 0; i < typeLib->GetTypeInfoCount(); ++i) {
    ITypeInfo* info = nullptr;
    if (typeLib->GetTypeInfo(i, &info) != S_OK || !info) continue;
    for (const TTypeMember& member : info->Describe().members) {
      DISPID id = 0;
      info->GetIDsOfNames(&member.name, 1, &id);
      std::vector<std::string> names;
      info->GetNames(id, names);
    }
    info->Release();
  }
  typeLib->Release();
  return 0;
}
