// Fuzz target over the engine's saved-level reader: any input is loaded whole or refused with
// the current level kept; nothing is read outside the file. The input is what follows the
// file's fixed 16,052-byte block (which the reader steps over), so every mutation lands on
// the counts and records the reader checks.
#include <engine3d/Vantorlib.h>
#include <testing/FuzzInput.h>

#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::vector<unsigned char> frame(64 * 40), palette(768);
  static const bool started = [] {
    // The engine reports on standard output: kept out of the fuzzer's log.
    if (!std::freopen("/dev/null", "w", stdout)) return false;
    if (::chdir(fuzz_support::FuzzFolder().c_str()) != 0) return false;
    return vntr_init(64, 40, 64, 0, frame.data(), palette.data()) == 0;
  }();
  if (!started) return 0;
  std::string file(16052, '\0');
  file.append(reinterpret_cast<const char*>(data), size);
  const std::string path =
      fuzz_support::WriteInput(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), "saved.lvl");
  vntr_loadlevel(path.c_str());
  ::truncate("debug.out", 0);
  return 0;
}
