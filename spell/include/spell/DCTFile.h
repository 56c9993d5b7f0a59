// TDCTFile: one main dictionary file (".DCT"), a letter graph read block by block.
//
// File layout (little-endian): an 83-byte header whose bytes 1..50 hold the signature
// (DctSignature, NUL-padded), then blocks of 128 four-byte nodes (the last block may be
// short). Node n (from 1) lies at 83 + 4 * (n - 1). A node holds its letter in bits 24-31 (one
// OEM character, lower case for A-Z), "last sibling" in bit 23, "end of word" in bit 22 and
// the number of its first child in bits 0-21 (0: none). The siblings of one level are
// consecutive nodes; the top level starts at node 1.
//
// The file is outside input. Opening reads it whole and checks the signature, that the size
// holds whole nodes and at most kDctMaxNodes of them, that every child number lies inside
// the file, that the last node ends a sibling group (so no sibling scan runs off the end) and
// that no path of the graph loops back on itself nor spells more letter sequences than a walk
// could take (kDctMaxWalk); a file that fails is refused with
// TEDictionaryCorrupt. Lookups then read the checked copy, one 512-byte block at a time, so a
// file changed or cut short on disk afterwards cannot feed them unchecked nodes, and a lookup
// costs no system call.
#pragma once
#include <spell/LinkedList.h>

#include <rtl/Exceptions.h>

#include <cstdint>
#include <string>
#include <vector>

RTL_DECLARE_EXCEPTION(TEDictionaryCorrupt, Exception)
RTL_DECLARE_EXCEPTION(TEDictionaryInUse, Exception)

constexpr int kDctHeaderSize = 83;
constexpr int kDctSignatureOffset = 1;
constexpr int kDctSignatureSize = 50;
constexpr int kDctNodesPerBlock = 128;
constexpr int kDctBlockSize = 512;
constexpr std::uint32_t kDctLastSibling = 1u << 23;
constexpr std::uint32_t kDctEndOfWord = 1u << 22;
constexpr std::uint32_t kDctChildMask = (1u << 22) - 1;
constexpr std::uint32_t kDctMaxNodes = kDctChildMask;  // 4 194 303: the largest child number
// The most letter sequences (node reads of a full walk) a dictionary graph may spell; far
// beyond any word list, far below what would make a walk run for minutes.
constexpr double kDctMaxWalk = 268435456.0;

// The 50 signature bytes every dictionary file of this system carries (NUL-padded text).
const char* DctSignature();

inline unsigned char DctLetter(std::uint32_t node) { return static_cast<unsigned char>(node >> 24); }
inline bool DctIsLastSibling(std::uint32_t node) { return (node & kDctLastSibling) != 0; }
inline bool DctIsEndOfWord(std::uint32_t node) { return (node & kDctEndOfWord) != 0; }
inline std::uint32_t DctChild(std::uint32_t node) { return node & kDctChildMask; }

class TDCTFile : public TLinkedListNode {
public:
  // Raises EFOpenError "Dictionary not found : <name>" when the file cannot be opened and
  // TEDictionaryCorrupt when it is damaged (see above).
  explicit TDCTFile(const std::string& fileName);
  ~TDCTFile() override;

  const std::string& GetFileName() const { return fileName_; }
  std::uint32_t GetNodeCount() const { return nodeCount_; }
  long long GetFileSize() const { return fileSize_; }
  // Times the block buffer was refilled (a measure of how well the layout serves lookups).
  long long GetBlockReads() const { return blockReads_; }

  // Node n (1 .. node count). Raises TEDictionaryCorrupt for a number outside the file and
  // EInOutError when the read fails.
  std::uint32_t ReadNode(std::uint32_t n);
  // Reads nodes from `first` upward until one carries `letter` or one ends its sibling
  // group; returns the last node read (the caller compares its letter).
  std::uint32_t FindSibling(std::uint32_t first, unsigned char letter);
  // True when the graph spells word (already folded: at most 50 OEM characters).
  bool WordInFile(const std::string& word);

private:
  void ReadBlock(std::uint32_t block);
  void Validate();
  void CheckWalkSize(const std::vector<std::uint32_t>& finished);
  [[noreturn]] void Corrupt(const std::string& why) const;

  std::string fileName_;
  long long fileSize_ = 0;
  std::uint32_t nodeCount_ = 0;
  unsigned char header_[kDctHeaderSize] = {};
  std::vector<unsigned char> nodes_;        // the checked node area of the file
  const unsigned char* block_ = nullptr;    // the block now buffered
  std::uint32_t blockNumber_ = 0;  // the block now in block_
  std::uint32_t blockNodes_ = 0;   // whole nodes in block_
  long long blockReads_ = 0;
};
