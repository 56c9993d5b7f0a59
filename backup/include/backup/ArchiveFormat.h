// The backup archive, byte by byte. A set is one file per disk, named base name + "." + the
// disk number with at least three digits (ZORBK.001, ..., ZORBK.1000), all in the
// destination folder. Each file is a run of records: a 2-byte tag and a body whose length
// follows from the tag. Integers are little-endian; texts are single-byte (Windows-1252).
//
//   tag 0  archive header  93 bytes: description (short string), start time (IEEE double,
//                          days since 1899-12-30), total bytes of the listed files (uint32)
//   tag 1  short file header 81 bytes: path (short string); read, never written
//   tag 2  data block      10-byte block header + data
//   tag 3  end of file     no body
//   tag 4  end of archive  no body
//   tag 5  file header     86 bytes: path (short string), attributes (byte), last-write time
//                          (packed DOS date-time, uint32)
//   tag 6  list entry      81 bytes: path (short string)
//
// A short string is 81 bytes: a length byte (0 to 80), the characters, zero padding.
// Block header: packed (byte: 1 when the data is packer output), reserved (byte, 0), check
// (uint32: CRC-32 of the unpacked bytes, start 0xFFFFFFFF, no final inversion), stored length
// S (uint16), unpacked length N (uint16, 1 to 4096). The data is S bytes, or, in an
// encrypted archive, S rounded up to a multiple of 8 and enciphered with Blowfish in ECB mode.
#pragma once
#include <cstdint>
#include <string>

namespace backup {

enum RecordTag : std::uint16_t {
  tagArchiveHeader = 0,
  tagShortFileHeader = 1,
  tagDataBlock = 2,
  tagEndOfFile = 3,
  tagEndOfArchive = 4,
  tagFileHeader = 5,
  tagListEntry = 6,
};
constexpr std::uint16_t LastRecordTag = 6;

constexpr unsigned ShortStringSize = 81;
constexpr unsigned ShortStringMax = 80;
constexpr unsigned ArchiveHeaderSize = 93;
constexpr unsigned FileHeaderSize = 86;
constexpr unsigned BlockHeaderSize = 10;
constexpr unsigned BlockDataMax = 4096;
constexpr unsigned TagSize = 2;

// The file name of a disk of the set: base + "." + number with at least three digits.
std::string DiskFileName(const std::string& baseName, unsigned diskNo);

// Writes text (cut to 80 characters) as a short-string field at dst.
void PutShortString(std::uint8_t* dst, const std::string& text);
// Reads a short-string field; false when its length byte is above 80.
bool GetShortString(const std::uint8_t* src, std::string& text);

inline void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t GetU32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
void PutDouble(std::uint8_t* p, double v);
double GetDouble(const std::uint8_t* p);

struct TBlockHeader {
  std::uint8_t Packed = 0;
  std::uint8_t Reserved = 0;
  std::uint32_t Check = 0;
  std::uint16_t Stored = 0;
  std::uint16_t Unpacked = 0;
};
void PutBlockHeader(std::uint8_t* p, const TBlockHeader& h);
TBlockHeader GetBlockHeader(const std::uint8_t* p);

// The length of the data that follows a block header: S, or S rounded up to a multiple of 8
// when the archive is encrypted.
inline unsigned BlockDataLength(unsigned stored, bool encrypted) {
  return encrypted ? (stored + 7) / 8 * 8 : stored;
}

}  // namespace backup
