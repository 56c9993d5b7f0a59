// Fuzz target over the level importer and its host side: the input is a level file whose
// level E1M1 is imported into the engine and given its palette, flats, wall textures, sky and
// thing picture. Any input is imported or refused; nothing is read outside the file.
#include <engine3d/Vantorlib.h>
#include <testing/FuzzInput.h>

#include "WadAssets.h"

#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::vector<unsigned char> frame(64 * 40), palette(768);
  static const bool started = [] {
    // The importer reports on standard output: kept out of the fuzzer's log.
    if (!std::freopen("/dev/null", "w", stdout)) return false;
    // The engine writes its log (debug.out) into the current folder.
    if (::chdir(fuzz_support::FuzzFolder().c_str()) != 0) return false;
    return vntr_init(64, 40, 64, 0, frame.data(), palette.data()) == 0;
  }();
  if (!started) return 0;
  const std::string path = fuzz_support::WriteInput(data, size, "level.wad");
  vantorview::LevelSetup setup;
  std::string error;
  vantorview::LoadLevel(path.c_str(), "E1M1", setup, error);
  ::truncate("debug.out", 0);
  return 0;
}
