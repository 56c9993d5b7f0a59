// libFuzzer target over the block unpacker: any input must be unpacked or refused without
// touching memory outside the buffers, and whatever unpacks must pack and unpack again.
#include <backup/BackupPack.h>

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TBlockPacker packer;
  if (size > 65535) size = 65535;
  std::vector<std::uint8_t> in(data, data + size);  // exact size, so reads past it are caught
  std::vector<std::uint8_t> out(PackBlockMax);
  std::uint16_t n = 0;
  if (!packer.UnpackBlock(in.data(), static_cast<std::uint16_t>(size), out.data(), PackBlockMax, n)) return 0;
  std::vector<std::uint8_t> packed(PackOutputMax), back(PackBlockMax);
  std::uint16_t p = 0, m = 0;
  packer.PackBlock(out.data(), n, packed.data(), p);
  if (!packer.UnpackBlock(packed.data(), p, back.data(), PackBlockMax, m) || m != n ||
      std::memcmp(back.data(), out.data(), n) != 0)
    std::abort();
  return 0;
}
