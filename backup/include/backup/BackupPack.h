// The block packer of the backup archive: a run-length stage with the escape byte 0xEE, then
// an LZ77 stage with the escape byte 0xEF over the run-length output, whose match offsets are
// absolute positions inside that output. Every block (at most 4096 bytes) is packed on its
// own.
//
// Codes of the run-length output R: 0xEE b c is c copies of b (4 <= c <= 255); 0xEE 0xEE 0x01
// is one 0xEE byte; any other byte stands for itself.
// Codes of the packed output: 0xEF lo(offset) hi(offset) lo(length) hi(length) copies length
// bytes of R from R[offset] on (length >= 7); 0xEF 0 0 0 0 is one 0xEF byte; any other byte
// stands for itself.
#pragma once
#include <cstdint>
#include <memory>

constexpr unsigned PackBlockMax = 4096;                   // largest block
constexpr unsigned PackRunMax = 3 * PackBlockMax;         // largest run-length output
constexpr unsigned PackOutputMax = 5 * PackRunMax;        // worst packed output (61440)

// The packer with its work tables. The tables are allocated once, with the object; packing
// and unpacking allocate nothing. One object per user: the tables are not shared.
class TBlockPacker {
public:
  TBlockPacker();
  ~TBlockPacker();
  TBlockPacker(const TBlockPacker&) = delete;
  TBlockPacker& operator=(const TBlockPacker&) = delete;

  // Packs inputLength (at most PackBlockMax) bytes into output, which must hold PackOutputMax
  // bytes, and sets packedLength. A longer input raises ERangeError.
  void PackBlock(const std::uint8_t* input, std::uint16_t inputLength, std::uint8_t* output,
                 std::uint16_t& packedLength);
  // Unpacks packedLength bytes into output, which holds outputCapacity bytes, and sets
  // unpackedLength. Returns false, with nothing written past either buffer, for data that
  // cannot come from PackBlock: a cut code, a match outside the bytes rebuilt so far, or a
  // result longer than PackRunMax (run-length stage) or outputCapacity.
  bool UnpackBlock(const std::uint8_t* packed, std::uint16_t packedLength, std::uint8_t* output,
                   std::uint16_t outputCapacity, std::uint16_t& unpackedLength);

private:
  struct Tables;
  std::unique_ptr<Tables> t_;
};
