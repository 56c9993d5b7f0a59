// The block packer: run-length stage, then LZ77 over its output with hash chains that are
// walked from the oldest candidate to the newest.
#include <backup/BackupPack.h>

#include <rtl/Exceptions.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Packs a block in two stages and reverses them on unpacking. Packing writes the run-length form R
// into a work buffer, then turns R into literals and five-byte back references to earlier parts of
// R. Unpacking rebuilds R in that same buffer before expanding its runs into the output. Because
// both directions share the buffer, one packer object can handle only one call at a time. Nothing
// needed by a later call is kept between blocks.
constexpr std::uint8_t RunEscape = 0xEE;
constexpr std::uint8_t MatchEscape = 0xEF;
constexpr std::uint32_t HashModulus = 8211;
constexpr std::uint32_t HashSlots = 8212;
constexpr std::uint32_t HashDrop = 2704;      // 256^5 mod 8211
// The largest product subtracted is 2704 * 255 = 689520, well below this bias, so the unsigned
// difference can't wrap.
constexpr std::uint32_t HashBias = 2102016;   // 256 * 8211: keeps the difference positive
constexpr unsigned MinMatch = 7;
constexpr unsigned LiteralOnlyMax = 18;

}  // namespace

// Work memory allocated once per packer and reused for each block. Entries of hash and runs beyond
// the current block's length are stale.
struct TBlockPacker::Tables {
  std::vector<std::uint32_t> head = std::vector<std::uint32_t>(HashSlots);
  std::vector<std::uint32_t> tail = std::vector<std::uint32_t>(HashSlots);
  std::vector<std::uint32_t> next = std::vector<std::uint32_t>(PackRunMax + 1);
  std::vector<std::uint32_t> hash = std::vector<std::uint32_t>(PackRunMax + 1);
  std::vector<std::uint8_t> runs = std::vector<std::uint8_t>(PackRunMax + 1);
};

TBlockPacker::TBlockPacker() : t_(std::make_unique<Tables>()) {}
// Defined here because unique_ptr needs the complete Tables type to delete it.
TBlockPacker::~TBlockPacker() = default;

namespace {

// The run-length stage; returns the length of R.
unsigned RunLength(const std::uint8_t* in, unsigned n, std::uint8_t* r) {
  unsigned p = 0, m = 0;
  while (p < n) {
    const std::uint8_t b = in[p];
    unsigned c = 1;
    while (c < 255 && p + c < n && in[p + c] == b) ++c;
    // The count must fit one byte, so 300 equal bytes become runs of 255 and 45. Three equal bytes
    // stay as they are, since a run also takes three.
    if (c >= 4) {
      r[m++] = RunEscape;
      r[m++] = b;
      r[m++] = static_cast<std::uint8_t>(c);
      p += c;
    } else {
      // A lone escape byte is written as a run of one, EE EE 01, so the decoder never takes it for
      // the start of another run.
      if (b == RunEscape) {
        r[m++] = RunEscape;
        r[m++] = RunEscape;
        r[m++] = 1;
      } else {
        r[m++] = b;
      }
      ++p;
    }
  }
  return m;
}

inline void PutLiteral(std::uint8_t* out, unsigned& o, std::uint8_t b) {
  if (b == MatchEscape) {
    out[o] = MatchEscape;
    // Length 0 marks a literal EF; real matches are never shorter than MinMatch.
    out[o + 1] = out[o + 2] = out[o + 3] = out[o + 4] = 0;
    o += 5;
  } else {
    out[o++] = b;
  }
}

}  // namespace

void TBlockPacker::PackBlock(const std::uint8_t* input, std::uint16_t inputLength, std::uint8_t* output,
                             std::uint16_t& packedLength) {
  if (inputLength > PackBlockMax) throw ERangeError("Block too long to pack");
  Tables& t = *t_;
  std::uint8_t* r = t.runs.data();
  const unsigned m = RunLength(input, inputLength, r);
  unsigned o = 0;
  if (m <= LiteralOnlyMax) {
    for (unsigned i = 0; i < m; ++i) PutLiteral(output, o, r[i]);
    packedLength = static_cast<std::uint16_t>(o);
    return;
  }
  // The search starts at position 6, so these bytes go out unmatched; m is at least 19 here.
  for (unsigned i = 0; i < 6; ++i) PutLiteral(output, o, r[i]);

  std::uint32_t* head = t.head.data();
  std::uint32_t* tail = t.tail.data();
  std::uint32_t* next = t.next.data();
  std::uint32_t* hash = t.hash.data();
  std::memset(head, 0, HashSlots * sizeof *head);
  std::memset(tail, 0, HashSlots * sizeof *tail);
  std::memset(next, 0, (m + 1) * sizeof *next);

  // Every position k gets the hash of R[k+1..k+6] and joins the chain of that slot; position
  // 0 never stays in a chain, because a head of 0 marks an empty slot.
  std::uint32_t h = 0;
  for (unsigned i = 0; i < 6; ++i) h = (h * 256 + r[i]) % HashModulus;
  for (unsigned k = 0; k + 7 <= m; ++k) {
    // Rolls the window on by one: drops r[k], the oldest of six bytes, and appends r[k + 6].
    h = ((((h + HashBias - HashDrop * r[k]) % HashModulus) * 256) + r[k + 6]) % HashModulus;
    hash[k] = h;
    if (head[h] == 0) {
      head[h] = tail[h] = k;
    } else {
      // Appending at the tail keeps each chain in ascending order, which the search below relies
      // on.
      next[tail[h]] = k;
      tail[h] = k;
    }
  }

  unsigned n = 6;
  while (n + 6 < m) {
    const std::uint32_t s = hash[n];
    std::uint32_t j = head[s];
    // The slot's first position is n itself, so there is nothing earlier to match.
    if (j == n) {
      PutLiteral(output, o, r[n]);
      ++n;
      continue;
    }
    // Position n is on its own chain, so the ascending walk ends there, before a next of 0 could
    // be followed.
    const std::uint32_t limit = std::min<std::uint32_t>({tail[s], n, m - 6});
    const unsigned room = m - n;  // no match can run past the end of R
    unsigned best = 1, bestAt = 0;
    while (j < limit) {
      // A candidate's match stops two bytes before the current position at the latest, so
      // no candidate after this one can beat best once best reaches that bound.
      const unsigned bound = std::min(room, n - 1 - j);
      if (bound <= best) break;
      const std::uint8_t* a = r + n;
      const std::uint8_t* b = r + j;
      unsigned k = 0;
      while (k < bound && a[k] == b[k]) ++k;
      // Equal lengths keep the older candidate.
      if (k > best) {
        best = k;
        bestAt = j;
      }
      j = next[j];
    }
    // A reference costs five bytes, so seven is the shortest accepted. Offset 300 with length 7 is
    // written EF 2C 01 07 00.
    if (best >= MinMatch) {
      output[o] = MatchEscape;
      output[o + 1] = static_cast<std::uint8_t>(bestAt);
      output[o + 2] = static_cast<std::uint8_t>(bestAt >> 8);
      output[o + 3] = static_cast<std::uint8_t>(best);
      output[o + 4] = static_cast<std::uint8_t>(best >> 8);
      o += 5;
      // The skipped positions were chained beforehand, so later searches can still find them.
      n += best;
    } else {
      PutLiteral(output, o, r[n]);
      ++n;
    }
  }
  while (n < m) PutLiteral(output, o, r[n++]);
  packedLength = static_cast<std::uint16_t>(o);
}

bool TBlockPacker::UnpackBlock(const std::uint8_t* packed, std::uint16_t packedLength, std::uint8_t* output,
                               std::uint16_t outputCapacity, std::uint16_t& unpackedLength) {
  // A false return leaves this at 0, though output may already be partly written.
  unpackedLength = 0;
  std::uint8_t* r = t_->runs.data();
  const unsigned cap = PackRunMax;
  unsigned i = 0, m = 0;
  while (i < packedLength) {
    const std::uint8_t b = packed[i];
    if (b != MatchEscape) {
      if (m >= cap) return false;
      r[m++] = b;
      ++i;
      continue;
    }
    if (packedLength - i < 5) return false;
    const unsigned offset = packed[i + 1] | (packed[i + 2] << 8);
    const unsigned length = packed[i + 3] | (packed[i + 4] << 8);
    i += 5;
    if (length == 0) {
      if (m >= cap) return false;
      r[m++] = MatchEscape;
      continue;
    }
    // The source must start in bytes already rebuilt, and m never exceeds cap, so cap - m can't
    // wrap.
    if (offset >= m || length > cap - m) return false;
    if (offset + length <= m) {
      std::memcpy(r + m, r + offset, length);
    } else {
      // Offset 5 and length 10 at m = 8 repeat r[5..7], reading bytes this loop has just written.
      for (unsigned k = 0; k < length; ++k) r[m + k] = r[offset + k];  // overlapping: byte by byte
    }
    m += length;
  }

  unsigned o = 0;
  for (unsigned p = 0; p < m;) {
    if (r[p] == RunEscape) {
      if (m - p < 3) return false;
      const unsigned count = r[p + 2];
      // The whole run must fit before any of it is written; EE 41 05 expands to five bytes of 41.
      if (count > outputCapacity - o) return false;
      std::memset(output + o, r[p + 1], count);
      o += count;
      p += 3;
    } else {
      if (o >= outputCapacity) return false;
      output[o++] = r[p++];
    }
  }
  unpackedLength = static_cast<std::uint16_t>(o);
  return true;
}
