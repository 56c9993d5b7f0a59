// CRC-32, slicing-by-8: eight tables let the loop fold eight input bytes per step. On x86
// processors with carry-less multiplication runs of 64 bytes and more are folded 64 bytes per
// step instead (four 128-bit lanes, then one, then a Barrett reduction to 32 bits), several
// times faster; the tables finish what is left over.
#include <rtl/Crc32.h>

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RTL_CRC32_CLMUL 1
#endif

namespace {

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
  Tables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[0][i] = c;
  }
  for (std::uint32_t i = 0; i < 256; ++i)
    for (int s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
  return t;
}

constexpr Tables kTables = MakeTables();

#if RTL_CRC32_CLMUL
#define RTL_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

RTL_CLMUL_TARGET inline __m128i Load(const unsigned char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// a * x^n + b for the lane a, with n given by the constant pair k.
RTL_CLMUL_TARGET inline __m128i Fold(__m128i a, __m128i b, __m128i k) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11)), b);
}

// Folds size bytes (at least 64, a multiple of 16) into the register crc. The constants are
// x^n mod P for the reflected polynomial (bit-reversed, shifted left by one): n = 4*128+32 and
// 4*128-32 fold four lanes 512 bits ahead, 128+32 and 128-32 one lane 128 bits ahead, 64 the
// last 64 bits; then floor(x^64 / P) and P for the reduction.
RTL_CLMUL_TARGET std::uint32_t FoldClmul(std::uint32_t crc, const unsigned char* p, std::size_t size) {
  const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596LL, 0x154442bd4LL);
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);
  const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124LL);
  const __m128i poly = _mm_set_epi64x(0x1f7011641LL, 0x1db710641LL);
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load(p + 16), x3 = Load(p + 32), x4 = Load(p + 48);
  p += 64;
  size -= 64;
  for (; size >= 64; p += 64, size -= 64) {
    x1 = Fold(x1, Load(p), k1k2);
    x2 = Fold(x2, Load(p + 16), k1k2);
    x3 = Fold(x3, Load(p + 32), k1k2);
    x4 = Fold(x4, Load(p + 48), k1k2);
  }
  x1 = Fold(x1, x2, k3k4);
  x1 = Fold(x1, x3, k3k4);
  x1 = Fold(x1, x4, k3k4);
  for (; size >= 16; p += 16, size -= 16) x1 = Fold(x1, Load(p), k3k4);
  // 128 bits to 64, then to 32 plus 32 zero bits, then the Barrett reduction.
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

bool HasClmul() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return has;
}
#endif

}  // namespace

const std::uint32_t* Crc32Table() { return kTables[0].data(); }

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
#if RTL_CRC32_CLMUL
  if (size >= 64 && HasClmul()) {
    const std::size_t folded = size & ~std::size_t{15};
    crc = FoldClmul(crc, p, folded);
    p += folded;
    size -= folded;
  }
#endif
  while (size >= 8) {
    std::uint32_t lo, hi;
    std::memcpy(&lo, p, 4);  // little-endian host
    std::memcpy(&hi, p + 4, 4);
    lo ^= crc;
    crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
          kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
          kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
    p += 8;
    size -= 8;
  }
  while (size--) crc = (crc >> 8) ^ kTables[0][(crc ^ *p++) & 0xFF];
  return crc;
}

std::uint32_t Crc32(const void* data, std::size_t size) {
  return Crc32Final(Crc32Update(Crc32StartValue, data, size));
}

std::uint32_t Crc32NoInvert(const void* data, std::size_t size) {
  return Crc32Update(Crc32StartValue, data, size);
}
