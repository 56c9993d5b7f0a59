// Fuzz target over the DRENNIC control's saved state: any stream is loaded or refused with
// the state untouched; a loaded state saves and loads again to the same state. The input
// is tried as it is and with its check value made right (so the fields behind it are
// reached), the way a damaged but consistent stream would arrive.
#include <rtl/Crc32.h>

#include "DrennicCtrl.h"

using drennic::LoadState;
using drennic::SaveState;
using drennic::TDrennicState;

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<Byte> raw(data, data + size);
  std::vector<Byte> checked = raw;
  const std::uint32_t crc = Crc32(raw.data(), raw.size());
  for (int k = 0; k < 4; ++k) checked.push_back(static_cast<Byte>(crc >> (8 * k)));
  for (const std::vector<Byte>* stream : {&raw, &checked}) {
    TDrennicState state, fresh;
    if (!LoadState(*stream, state)) {
      if (!(state == fresh)) std::abort();  // a refused stream changed the state
      continue;
    }
    TDrennicState again;
    if (!LoadState(SaveState(state), again) || !(again == state)) std::abort();
  }
  return 0;
}
