// The block packer: hand-computed packings, round trips over real files, and damaged input.
#include <backup/BackupPack.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "TestSupport.h"

using namespace backup_test;

namespace {

// The packer reports the packed length through n, so the output starts at the full PackOutputMax
// and is cut down afterwards. The length is passed as 16 bits, so an input must not exceed 65535
// bytes.
std::vector<std::uint8_t> Pack(TBlockPacker& packer, const std::vector<std::uint8_t>& in) {
  std::vector<std::uint8_t> out(PackOutputMax);
  std::uint16_t n = 0;
  packer.PackBlock(in.data(), static_cast<std::uint16_t>(in.size()), out.data(), n);
  out.resize(n);
  return out;
}

// Returns the unpacker's own verdict, and out keeps the n bytes it reported even when that verdict
// is false. The buffer is really 64 bytes longer than the capacity the unpacker is told, so a
// small overrun lands in memory the vector owns and can be seen.
bool Unpack(TBlockPacker& packer, const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out,
            unsigned capacity = PackBlockMax) {
  out.assign(capacity + 64, 0xCC);  // guard bytes after the capacity
  std::uint16_t n = 0;
  bool ok = packer.UnpackBlock(in.data(), static_cast<std::uint16_t>(in.size()), out.data(),
                               static_cast<std::uint16_t>(capacity), n);
  // Has to run before the resize below, which cuts the guard bytes off.
  for (unsigned i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], 0xCC) << "written past the output area";
  out.resize(n);
  return ok;
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

struct PackCase {
  const char* what;
  std::string input;
  std::string packedHex;
};

}  // namespace

// Packings worked out by hand from the two stages.
TEST(BlockPacker, HandComputedPackings) {
  // The run stage comes first: EE, the byte, a count. So 300 x's give EE 78 FF (255) and EE 78 2D
  // (45), and a lone EE is a run of one. The match stage then works on that result, called R here:
  // EF, position and length, each two bytes with the low one first. EF 0100 0900 copies 9 bytes
  // from position 1, which after 11 literals completes the 20. A length of zero stands for a plain
  // EF byte.
  const PackCase cases[] = {
      {"short input is literal", "abc", "616263"},
      {"a single 0xEE becomes EE EE 01", "\xEE", "EEEE01"},
      {"four equal bytes are a run", "AAAA", "EE4104"},
      {"three equal bytes stay bytes", "AAA", "414141"},
      {"300 equal bytes: runs of 255 and 45", std::string(300, 'x'), "EE78FFEE782D"},
      {"a literal 0xEF costs five bytes", "\xEF", "EF00000000"},
      {"a run of 0xEF: the run code's 0xEF is escaped", "\xEF\xEF\xEF\xEF", "EEEF0000000004"},
      // R = 20 bytes. Positions are keyed by the six bytes after them; position 0 loses its
      // slot to position 10, so n = 10 is a literal, and n = 11 matches position 1 for 9
      // bytes (the chain's tail, 11 itself, is never a candidate).
      {"a repeat found through the chain", "01234567890123456789", "3031323334353637383930EF01000900"},
      // A stretch repeated for exactly six bytes is never a match.
      {"six repeated bytes stay literals", "abcdefGHIJKLMNOPabcdefQRS", Hex(reinterpret_cast<const std::uint8_t*>("abcdefGHIJKLMNOPabcdefQRS"), 25)},
      {"empty input", "", ""},
  };
  // One packer serves all the cases, so anything left over from one block would show in the
  // packing of the next.
  TBlockPacker packer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> packed = Pack(packer, Bytes(c.input));
    EXPECT_EQ(Hex(packed.data(), packed.size()), c.packedHex);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(Unpack(packer, packed, back));
    EXPECT_EQ(std::string(back.begin(), back.end()), c.input);
  }
}

TEST(BlockPacker, LongRepeatsPackShort) {
  TBlockPacker packer;
  // The sentence with its blank is 45 bytes, so 90 copies make 4050 and stay below the cut at
  // 4096.
  std::string text = Repeat("The quick brown fox jumps over the lazy dog. ", 90).substr(0, 4096);
  std::vector<std::uint8_t> packed = Pack(packer, Bytes(text));
  EXPECT_LT(packed.size(), 200u);
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(Unpack(packer, packed, back));
  EXPECT_EQ(std::string(back.begin(), back.end()), text);
}

TEST(BlockPacker, RefusesBlocksAboveTheLimit) {
  TBlockPacker packer;
  // One byte above the limit, with an output area of the usual size, so that the length is the
  // only reason to refuse.
  std::vector<std::uint8_t> in(PackBlockMax + 1, 1), out(PackOutputMax);
  std::uint16_t n = 0;
  EXPECT_ANY_THROW(packer.PackBlock(in.data(), static_cast<std::uint16_t>(in.size()), out.data(), n));
}

// Worst cases of both escapes, and random data of every kind of density.
TEST(BlockPacker, RoundTripsSyntheticBlocks) {
  TBlockPacker packer;
  // The fixed seed yields the same blocks on each run, so a failing block can be produced again.
  std::mt19937 random(42);
  std::vector<std::vector<std::uint8_t>> blocks;
  blocks.push_back(std::vector<std::uint8_t>(4096, 0xEE));
  blocks.push_back(std::vector<std::uint8_t>(4096, 0xEF));
  {
    std::vector<std::uint8_t> b;
    // No two neighbours are equal, so no run forms: each 0xEE needs a run code of its own, and the
    // match stage meets both escape bytes side by side.
    for (int i = 0; i < 4096; ++i) b.push_back(i % 2 ? 0xEE : 0xEF);
    blocks.push_back(b);
  }
  // Eight densities with 20 blocks each. Density 2 draws only 0xEE and 0xEF, the two bytes that
  // need escapes; at 256 the sum wraps around in the cast and reaches every byte value.
  for (int density = 2; density <= 256; density *= 2)
    for (int k = 0; k < 20; ++k) {
      std::vector<std::uint8_t> b(1 + random() % 4096);
      for (auto& x : b) x = static_cast<std::uint8_t>(0xEE + random() % density);
      blocks.push_back(b);
    }
  for (const auto& b : blocks) {
    std::vector<std::uint8_t> packed = Pack(packer, b), back;
    // Pack resizes to whatever length the packer reports, so a length beyond the output area would
    // be caught here.
    ASSERT_LE(packed.size(), PackOutputMax);
    ASSERT_TRUE(Unpack(packer, packed, back));
    ASSERT_EQ(back, b);
  }
}

namespace {
// Adds to the caller's counters, which run on over many files. A failed ASSERT leaves only this
// function; the caller carries on with its next file.
void RoundTripFile(TBlockPacker& packer, const std::string& path, std::size_t& blocks, std::size_t& in,
                   std::size_t& out) {
  std::string data = ReadFile(path);
  for (std::size_t at = 0; at < data.size(); at += PackBlockMax) {
    std::string piece = data.substr(at, PackBlockMax);
    std::vector<std::uint8_t> packed = Pack(packer, Bytes(piece)), back;
    ASSERT_TRUE(Unpack(packer, packed, back)) << path << " at " << at;
    ASSERT_EQ(back, Bytes(piece)) << path << " at " << at;
    ++blocks;
    in += piece.size();
    // A piece that grew counts with its plain size: 4096 bytes packed to 4200 add 4096. The total
    // therefore cannot exceed that of the input.
    out += std::min(packed.size(), piece.size());
  }
}
}  // namespace

TEST(BlockPacker, RoundTripsHeaderTree) {
  TBlockPacker packer;
  std::size_t blocks = 0, in = 0, out = 0;
  std::error_code ec;
  // The limit of 24 MB is looked at between files, so the last file may go past it. An error while
  // walking the tree ends the loop instead of throwing.
  for (auto it = std::filesystem::recursive_directory_iterator("/usr/include", ec);
       !ec && it != std::filesystem::recursive_directory_iterator() && in < 24u << 20; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    RoundTripFile(packer, it->path().string(), blocks, in, out);
  }
  ASSERT_GT(blocks, 100u) << "no headers found under /usr/include";
  // Integer arithmetic: 1000000 bytes of headers must pack to fewer than 700000.
  EXPECT_LT(out, in * 7 / 10) << "headers should pack well";
}

TEST(BlockPacker, RoundTripsBinariesWithEscapeBytes) {
  TBlockPacker packer;
  std::size_t blocks = 0, in = 0, out = 0, files = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/usr/bin", ec);
       !ec && it != std::filesystem::directory_iterator() && files < 40; it.increment(ec)) {
    if (!it->is_regular_file() || it->file_size() > (4u << 20)) continue;
    std::string data = ReadFile(it->path().string());
    // Only files holding both escape bytes are of use here, and only those count towards the 40.
    if (data.find('\xEE') == std::string::npos || data.find('\xEF') == std::string::npos) continue;
    RoundTripFile(packer, it->path().string(), blocks, in, out);
    ++files;
  }
  EXPECT_GE(files, 10u);
}

TEST(BlockPacker, RejectsDamagedPackedData) {
  struct Damaged {
    const char* what;
    std::string hex;
    unsigned capacity;
  };
  // In the last case R is EE 41 FF and the match repeats those three bytes, giving two runs of
  // 255. That makes 510 bytes for an area of 300, although the packed form itself is tiny. In the
  // second case R holds one byte, so position 1 is already its end.
  const Damaged cases[] = {
      {"a cut match code", "41EF0100", PackBlockMax},
      {"a match starting at the end of R", "41EF01000700", PackBlockMax},
      {"a match starting past R", "4142EF10000700", PackBlockMax},
      {"a match longer than the run buffer", "4142EF0000FFFF", PackBlockMax},
      {"a cut run code", "41EE42", PackBlockMax},
      {"a run beyond the output area", "EE41FF", 100},
      {"bytes beyond the output area", "414243", 2},
      {"a match that overflows the output once expanded", "EE41FFEF00000300", 300},
  };
  TBlockPacker packer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> out;
    // Unpack checks the guard bytes as well, so a refused packing must not have written past the
    // capacity before it was refused.
    EXPECT_FALSE(Unpack(packer, FromHex(c.hex), out, c.capacity));
  }
}

// A match may reach into the bytes it writes (the unpacker copies byte by byte).
TEST(BlockPacker, UnpacksOverlappingMatches) {
  TBlockPacker packer;
  std::vector<std::uint8_t> out;
  // After the literals a and b, the match asks for 10 bytes from position 0, where only two exist
  // yet. The other eight are read from what the match has just written, 12 bytes in all.
  ASSERT_TRUE(Unpack(packer, FromHex("6162EF00000A00"), out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "abababababab");
}

// Inputs that once upset the unpacker, kept from fuzzing runs.
TEST(BlockPacker, FuzzFixtures) {
  TBlockPacker packer;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(TEST_DATA_DIR "/fuzz", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string data = ReadFile(it->path().string());
    // The unpacker takes its input length as 16 bits.
    if (data.size() > 65535) data.resize(65535);
    std::vector<std::uint8_t> out;
    // The verdict is ignored, since either one is acceptable for such input; what counts is that
    // the call returns and the guard bytes survive.
    Unpack(packer, Bytes(data), out);
  }
}
