// The initial values of the Blowfish P-array and S-boxes (the digits of pi).
#pragma once
#include <cstdint>

namespace backup::detail {
extern const std::uint32_t BlowfishInitP[18];
extern const std::uint32_t BlowfishInitS[4][256];
}  // namespace backup::detail
