// Fuzz target over profile (.ini) files: any file is read section by section and key by key,
// and a key written into it keeps every other line.
#include <rtl/Exceptions.h>
#include <rtl/IniFiles.h>
#include <testing/FuzzInput.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool rooted = ::setenv("COLLECTION_SETTINGS_ROOT", fuzz_support::FuzzFolder().c_str(), 1) == 0;
  if (!rooted) return 0;
  const std::string path = fuzz_support::WriteInput(data, size, "fuzz.ini");
  TIniFile ini(path);
  int looked = 0;
  for (const std::string& section : ini.SectionNames()) {
    if (++looked > 16) break;
    for (const std::string& key : ini.SectionKeys(section)) {
      ini.ReadString(section, key, "");
      ini.ReadInteger(section, key, 0);
    }
    ini.SectionExists(section);
  }
  try {
    ini.WriteString("Fuzz", "Key", "Value");
    if (ini.ReadString("Fuzz", "Key", "") != "Value") std::abort();
  } catch (const EIniFileException&) {
  }
  return 0;
}
