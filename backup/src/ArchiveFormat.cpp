// Field encoders of the backup archive.
#include <backup/ArchiveFormat.h>

#include <cstring>

namespace backup {

// Encodes values into fixed byte layouts at a caller's pointer and decodes them again, so each Get
// must read the same offsets its Put writes. The raw pointers carry no size, so the caller must
// supply room for the whole field.
std::string DiskFileName(const std::string& baseName, unsigned diskNo) {
  std::string number = std::to_string(diskNo);
  while (number.size() < 3) number.insert(number.begin(), '0');
  // Disk 7 gives ".007"; 1000 and above keep all their digits.
  return baseName + "." + number;
}

void PutShortString(std::uint8_t* dst, const std::string& text) {
  const std::size_t n = text.size() < ShortStringMax ? text.size() : ShortStringMax;
  // Clearing the whole field first keeps stale bytes out of the space after a short text.
  std::memset(dst, 0, ShortStringSize);
  dst[0] = static_cast<std::uint8_t>(n);
  std::memcpy(dst + 1, text.data(), n);
}

bool GetShortString(const std::uint8_t* src, std::string& text) {
  // An oversized length byte is refused before text is changed.
  if (src[0] > ShortStringMax) return false;
  text.assign(reinterpret_cast<const char*>(src + 1), src[0]);
  return true;
}

void PutDouble(std::uint8_t* p, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  // Shifting puts the low byte first whatever the host's byte order: 1.0 ends in F0 3F.
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

double GetDouble(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= std::uint64_t(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

void PutBlockHeader(std::uint8_t* p, const TBlockHeader& h) {
  p[0] = h.Packed;
  p[1] = h.Reserved;
  PutU32(p + 2, h.Check);
  PutU16(p + 6, h.Stored);
  PutU16(p + 8, h.Unpacked);
}

TBlockHeader GetBlockHeader(const std::uint8_t* p) {
  TBlockHeader h;
  h.Packed = p[0];
  h.Reserved = p[1];
  h.Check = GetU32(p + 2);
  h.Stored = GetU16(p + 6);
  h.Unpacked = GetU16(p + 8);
  return h;
}

}  // namespace backup
