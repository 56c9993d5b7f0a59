// Reading main dictionary files: one 512-byte block buffer, nodes decoded on demand.
#include <spell/DCTFile.h>

#include <rtl/FileModes.h>
#include <rtl/Files.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

TEDictionaryCorrupt::~TEDictionaryCorrupt() = default;
TEDictionaryInUse::~TEDictionaryInUse() = default;

const char* DctSignature() {
  // 50 bytes: the text, then NULs.
  static char signature[kDctSignatureSize] = {};
  static bool made = false;
  if (!made) {
    const char text[] = "Collection Spell word-graph dictionary, v1";
    std::memcpy(signature, text, sizeof text - 1);
    made = true;
  }
  return signature;
}

static std::uint32_t DecodeNode(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

TDCTFile::TDCTFile(const std::string& fileName) : fileName_(fileName) {
  int handle = FileOpen(fileName, fmOpenRead | fmShareDenyWrite);
  if (handle < 0) throw EFOpenError("Dictionary not found : " + fileName);
  try {
    struct stat st {};
    if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode))
      throw EFOpenError("Dictionary not found : " + fileName);
    fileSize_ = st.st_size;
    if (fileSize_ < kDctHeaderSize ||
        ::pread(handle, header_, kDctHeaderSize, 0) != kDctHeaderSize ||
        std::memcmp(header_ + kDctSignatureOffset, DctSignature(), kDctSignatureSize) != 0)
      throw TEDictionaryCorrupt("Dictionary Corrupt.");
    long long body = fileSize_ - kDctHeaderSize;
    if (body == 0) Corrupt("it holds no nodes");
    if (body % 4 != 0) Corrupt("its size does not hold whole nodes");
    if (body / 4 > static_cast<long long>(kDctMaxNodes)) Corrupt("it holds more nodes than a child number can reach");
    nodeCount_ = static_cast<std::uint32_t>(body / 4);
    nodes_.resize(static_cast<std::size_t>(nodeCount_) * 4);
    std::size_t done = 0;
    while (done < nodes_.size()) {
      ssize_t got = ::pread(handle, nodes_.data() + done, nodes_.size() - done, kDctHeaderSize + static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw EInOutError("Read error on " + fileName_, errno);
      if (got == 0) Corrupt("it ended while it was read");
      done += static_cast<std::size_t>(got);
    }
  } catch (...) {
    FileClose(handle);
    throw;
  }
  FileClose(handle);
  Validate();
  ReadBlock(0);
}

TDCTFile::~TDCTFile() = default;

void TDCTFile::Corrupt(const std::string& why) const {
  throw TEDictionaryCorrupt("Dictionary Corrupt. " + fileName_ + ": " + why + ".");
}

// One pass over the whole graph at opening, so that later walks can trust it: child numbers
// inside the file, a final node that closes its sibling group, and no loops (a node reaches
// its next sibling and its first child; a walk that could come back to a node it is
// already under would never end).
void TDCTFile::Validate() {
  const std::vector<unsigned char>& bytes = nodes_;
  auto node = [&](std::uint32_t n) { return DecodeNode(bytes.data() + 4 * static_cast<std::size_t>(n - 1)); };
  for (std::uint32_t n = 1; n <= nodeCount_; ++n) {
    std::uint32_t child = DctChild(node(n));
    if (child > nodeCount_) Corrupt("node " + std::to_string(n) + " names child " + std::to_string(child) + " past the end of the file");
  }
  if (!DctIsLastSibling(node(nodeCount_))) Corrupt("its last sibling group runs past the end of the file");

  // Depth-first search for a cycle over the edges n -> n + 1 (same group) and n -> child.
  enum : unsigned char { White, Grey, Black };
  std::vector<unsigned char> colour(nodeCount_ + 1, White);
  struct Frame { std::uint32_t n; unsigned char edge; };
  std::vector<Frame> stack;
  std::vector<std::uint32_t> finished;  // post-order: reversed, every edge points forward
  stack.push_back({1, 0});
  colour[1] = Grey;
  while (!stack.empty()) {
    Frame& f = stack.back();
    std::uint32_t v = node(f.n);
    std::uint32_t next = 0;
    if (f.edge == 0) {
      f.edge = 1;
      if (!DctIsLastSibling(v)) next = f.n + 1;
    } else if (f.edge == 1) {
      f.edge = 2;
      next = DctChild(v);
    } else {
      colour[f.n] = Black;
      finished.push_back(f.n);
      stack.pop_back();
      continue;
    }
    if (next == 0) continue;
    if (colour[next] == Grey) Corrupt("its letter graph loops back at node " + std::to_string(next));
    if (colour[next] == White) {
      colour[next] = Grey;
      stack.push_back({next, 0});
    }
  }
  CheckWalkSize(finished);
}

void TDCTFile::CheckWalkSize(const std::vector<std::uint32_t>& finished) {
  // A graph without loops can still spell an astronomical number of letter sequences
  // (groups whose every letter leads to the same next group); walking it would never end
  // in practice. Count the sequences a full walk reads, in topological order.
  std::vector<double> paths(nodeCount_ + 1, 0);
  paths[1] = 1;
  double total = 0;
  for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
    std::uint32_t n = *it;
    std::uint32_t v = DecodeNode(nodes_.data() + 4 * static_cast<std::size_t>(n - 1));
    total += paths[n];
    if (!DctIsLastSibling(v)) paths[n + 1] += paths[n];
    if (DctChild(v) != 0) paths[DctChild(v)] += paths[n];
  }
  if (total > kDctMaxWalk) Corrupt("its letter graph spells more letter sequences than a walk can take");
}

void TDCTFile::ReadBlock(std::uint32_t block) {
  std::size_t offset = static_cast<std::size_t>(block) * kDctBlockSize;
  block_ = nodes_.data() + offset;
  blockNumber_ = block;
  blockNodes_ = static_cast<std::uint32_t>(std::min<std::size_t>(kDctBlockSize, nodes_.size() - offset) / 4);
  ++blockReads_;
}

std::uint32_t TDCTFile::ReadNode(std::uint32_t n) {
  if (n == 0 || n > nodeCount_) Corrupt("node number " + std::to_string(n) + " is outside the file");
  std::uint32_t index = n - 1;
  std::uint32_t block = index / kDctNodesPerBlock;
  std::uint32_t slot = index % kDctNodesPerBlock;
  if (block != blockNumber_) ReadBlock(block);
  return DecodeNode(block_ + 4 * slot);  // children were checked when the file was opened
}

std::uint32_t TDCTFile::FindSibling(std::uint32_t first, unsigned char letter) {
  std::uint32_t n = first;
  for (;;) {
    std::uint32_t v = ReadNode(n);
    if (DctLetter(v) == letter || DctIsLastSibling(v)) return v;
    ++n;  // ReadNode refuses to go past the last node
  }
}

bool TDCTFile::WordInFile(const std::string& word) {
  std::uint32_t node = 1;
  std::size_t i = 0;
  while (node != 0 && i < word.size()) {
    std::uint32_t v = FindSibling(node, static_cast<unsigned char>(word[i]));
    if (DctLetter(v) != static_cast<unsigned char>(word[i])) return false;
    ++i;
    if (i == word.size()) return DctIsEndOfWord(v);
    node = DctChild(v);
  }
  return false;
}
