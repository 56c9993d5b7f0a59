// CRC-32 over the reflected table of the polynomial 0xEDB88320 with start value 0xFFFFFFFF,
// in two forms: the standard one with the final inversion (zlib, ZIP: "123456789" gives
// 0xCBF43926) and the raw register without it ("123456789" gives 0x340BC6D9), which the
// backup archive stores per block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::uint32_t Crc32StartValue = 0xFFFFFFFFu;

// The 256-entry table (entry i is the CRC register after shifting byte i through).
const std::uint32_t* Crc32Table();

// Incremental form: crc = Crc32Start(); crc = Crc32Update(crc, a, n); ...; then use crc as the
// raw value or Crc32Final(crc) for the inverted one.
constexpr std::uint32_t Crc32Start() { return Crc32StartValue; }
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size);
constexpr std::uint32_t Crc32Final(std::uint32_t crc) { return ~crc; }

// One-shot forms.
std::uint32_t Crc32(const void* data, std::size_t size);          // with the final inversion
std::uint32_t Crc32NoInvert(const void* data, std::size_t size);  // raw register
inline std::uint32_t Crc32(const std::string& s) { return Crc32(s.data(), s.size()); }
inline std::uint32_t Crc32NoInvert(const std::string& s) { return Crc32NoInvert(s.data(), s.size()); }
