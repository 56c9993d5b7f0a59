// dictbuild: turns a word list (one word a line) into a main dictionary file of the spell
// engine.
//
//   dictbuild [--quiet] [--ansi] [--max-nodes=N] WORDLIST OUTPUT.DCT
//
// --max-nodes lowers the node limit below the format's own (4 194 303, the largest child
// number), for a reader with less room.
// The list is UTF-8 (Windows-1252 with --ansi). Each word is converted to the OEM code page
// (437) and folded as the engine's lookups fold it (A-Z to a-z; a final "'s" dropped, since
// lookups drop it too). Words the lookups could never match are left out and counted by
// reason: characters that Windows-1252 or the OEM code page cannot hold, characters that end
// a word in the text scanner (blanks, hyphens, dots, ...), and words of 50 characters or more
// (the scanner refuses them).
//
// The letter graph is minimised as it is built (the input is sorted first; a sibling group is
// stored once however many words share it), then laid out block by block: a shared group
// goes with the parent most words pass through, and each 512-byte block is filled with a
// group and as many of the groups below it as fit, depth first, so a lookup changes block
// less often; a group never straddles a block boundary when it fits in one. The
// file is then opened with the engine's own reader and every kept word is looked up.
#include <spell/DCTFile.h>
#include <spell/Dictionary.h>
#include <spell/TextBuffer.h>

#include <rtl/CodePage.h>
#include <rtl/Exceptions.h>
#include <rtl/SaveFile.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Entry {
  unsigned char letter;
  bool endOfWord;
  int child;  // group id, -1 when none
};

class GroupRegistry {
public:
  int Register(const std::vector<Entry>& entries) {
    if (entries.empty()) return -1;
    std::string key;
    key.reserve(entries.size() * 6);
    for (const Entry& e : entries) {
      key.push_back(static_cast<char>(e.letter));
      key.push_back(e.endOfWord ? 1 : 0);
      key.append(reinterpret_cast<const char*>(&e.child), sizeof e.child);
    }
    auto [it, added] = ids_.emplace(std::move(key), static_cast<int>(groups.size()));
    if (added) groups.push_back(entries);
    return it->second;
  }
  std::vector<std::vector<Entry>> groups;

private:
  std::unordered_map<std::string, int> ids_;
};

// Decodes UTF-8 into Windows-1252; false for malformed text or a character 1252 lacks.
bool Utf8To1252(const std::string& in, std::string& out, bool& malformed) {
  out.clear();
  malformed = false;
  for (std::size_t i = 0; i < in.size();) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    unsigned cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else { malformed = true; return false; }
    if (i + extra >= in.size()) {
      malformed = true;
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(in[i + k]);
      if ((d & 0xC0) != 0x80) { malformed = true; return false; }
      cp = (cp << 6) | (d & 0x3F);
    }
    i += 1 + extra;
    int b = UnicodeToAnsiChar(cp);
    if (b < 0) return false;
    out.push_back(static_cast<char>(b));
  }
  return true;
}

void PutNode(std::string& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// Lines of a word list, each at most kMaxLine bytes: a longer line (a file that is no word
// list, one line of gigabytes) is passed over without being held, so memory stays bounded
// whatever the input.
class LineReader {
public:
  static constexpr std::streamsize kMaxLine = 1024;
  explicit LineReader(std::istream& in) : in_(in) {}
  // The next line without its end; false at the end of the input.
  bool Next(std::string& line) {
    tooLong_ = false;
    in_.getline(buffer_, sizeof buffer_);
    std::streamsize n = in_.gcount();
    if (n == 0 && in_.eof()) return false;
    if (in_.fail() && !in_.eof()) {
      // A read that failed (a folder, a device error) ends the list; a full buffer is a line
      // that goes on: it is skipped to its end.
      if (n < kMaxLine || in_.bad()) return false;
      in_.clear();
      in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      tooLong_ = true;
      line.clear();
      return true;
    }
    // gcount counts the line end when it was read.
    bool ended = !in_.eof();
    line.assign(buffer_, static_cast<std::size_t>(ended ? n - 1 : n));
    return true;
  }
  bool TooLong() const { return tooLong_; }

private:
  std::istream& in_;
  char buffer_[kMaxLine + 1];
  bool tooLong_ = false;
};

bool WriteAll(int fd, const std::string& data) {
  for (std::size_t done = 0; done < data.size();) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: dictbuild [--quiet] [--ansi] [--max-nodes=N] WORDLIST OUTPUT.DCT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool quiet = false, ansiInput = false;
  std::uint32_t maxNodes = kDctMaxNodes;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quiet") quiet = true;
    else if (a == "--ansi") ansiInput = true;
    else if (a.rfind("--max-nodes=", 0) == 0) {
      unsigned long n = std::strtoul(a.c_str() + 12, nullptr, 10);
      if (n == 0 || n > kDctMaxNodes) return Usage();
      maxNodes = static_cast<std::uint32_t>(n);
    } else if (a.size() > 1 && a[0] == '-') return Usage();
    else files.push_back(a);
  }
  if (files.size() != 2) return Usage();

  std::ifstream in(files[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "dictbuild: cannot read %s\n", files[0].c_str());
    return 1;
  }

  // 1. Read, convert and fold.
  std::map<std::string, long> dropped;
  long read = 0, possessives = 0;
  std::vector<std::string> words;
  const TWordChars& wordChars = SpellWordChars();
  std::string line, ansi;
  LineReader lines(in);
  while (lines.Next(line)) {
    if (lines.TooLong()) {
      ++read;
      ++dropped["a line of more than 1,024 bytes (read no further than that)"];
      continue;
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) continue;
    ++read;
    if (ansiInput) {
      ansi = line;
    } else {
      bool malformed = false;
      if (!Utf8To1252(line, ansi, malformed)) {
        ++dropped[malformed ? "not valid UTF-8" : "a character Windows-1252 cannot hold"];
        continue;
      }
    }
    std::string oem;
    bool lost = false;
    for (char ch : ansi) {
      unsigned char c = static_cast<unsigned char>(ch);
      unsigned char o = AnsiToOemChar(c);
      if (OemToAnsiChar(o) != c) lost = true;
      oem.push_back(static_cast<char>(o));
    }
    if (lost) {
      ++dropped["a character the OEM code page cannot hold"];
      continue;
    }
    if (std::any_of(oem.begin(), oem.end(), [&](char c) { return !wordChars.Contains(static_cast<unsigned char>(c)); })) {
      ++dropped["a character that ends a word (blank, hyphen, dot, ...)"];
      continue;
    }
    for (auto& c : oem)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (oem.size() >= 2 && oem.compare(oem.size() - 2, 2, "'s") == 0) {
      oem.resize(oem.size() - 2);  // lookups drop the ending; the stem stands for the word
      ++possessives;
      if (oem.empty()) {
        ++dropped["nothing left before the 's"];
        continue;
      }
    }
    if (oem.size() >= static_cast<std::size_t>(kMaxWordLength)) {
      ++dropped["50 characters or more (the scanner refuses them)"];
      continue;
    }
    words.push_back(std::move(oem));
  }
  if (in.bad()) {
    std::fprintf(stderr, "dictbuild: cannot read %s\n", files[0].c_str());
    return 1;
  }
  std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
  });
  std::size_t before = words.size();
  words.erase(std::unique(words.begin(), words.end()), words.end());
  long merged = static_cast<long>(before - words.size());
  if (words.empty()) {
    std::fprintf(stderr, "dictbuild: %s holds no word that can be looked up\n", files[0].c_str());
    return 1;
  }

  // 2. Build the minimal graph incrementally over the sorted words.
  GroupRegistry registry;
  std::vector<std::vector<Entry>> levels(1);  // levels[d]: entries of the open node at depth d
  std::string previous;
  auto closeTo = [&](std::size_t depth) {
    while (levels.size() - 1 > depth) {
      int id = registry.Register(levels.back());
      levels.pop_back();
      levels.back().back().child = id;
    }
  };
  for (const std::string& w : words) {
    std::size_t common = 0;
    while (common < w.size() && common < previous.size() && w[common] == previous[common]) ++common;
    closeTo(common);
    for (std::size_t d = common; d < w.size(); ++d) {
      levels[d].push_back({static_cast<unsigned char>(w[d]), d + 1 == w.size(), -1});
      levels.emplace_back();
    }
    previous = w;
  }
  closeTo(0);
  int root = registry.Register(levels[0]);
  const auto& groups = registry.groups;

  // 3. Lay the groups out, block by block. A group shared by many parents can sit near one
  // of them only: it goes with the parent most lookups come through (the one reached by the
  // most words' prefixes). Each block then takes a group and as many of the groups hanging
  // below it in that tree as fit, depth first and best-travelled first, so that the path of a
  // lookup tends to stay in the block; the rest start blocks of their own.
  // Groups are registered children first, so descending ids run from the top down.
  std::vector<double> traffic(groups.size(), 0);
  std::vector<int> home(groups.size(), -1);  // the parent group a group is placed with
  std::vector<double> best(groups.size(), -1);
  traffic[root] = 1;
  for (int g = root; g >= 0; --g) {
    std::map<int, int> refs;  // child group -> entries of g leading to it
    for (const Entry& e : groups[g])
      if (e.child >= 0) ++refs[e.child];
    for (auto [child, count] : refs) {
      double through = traffic[g] * count;
      traffic[child] += through;
      if (through > best[child]) {
        best[child] = through;
        home[child] = g;
      }
    }
  }
  std::vector<std::vector<int>> below(groups.size());
  for (int g = 0; g < static_cast<int>(groups.size()); ++g)
    if (home[g] >= 0) below[home[g]].push_back(g);

  std::vector<std::uint32_t> start(groups.size(), 0);
  std::vector<int> order;  // groups in file order; -n - 1 marks n padding nodes
  std::uint32_t next = 1;
  long padding = 0;
  std::deque<int> roots{root};
  auto busier = [&](int x, int y) { return traffic[x] < traffic[y]; };
  while (!roots.empty()) {
    int g = roots.front();
    roots.pop_front();
    if (start[g] != 0) continue;
    std::vector<int> local{g};  // a stack, the best-travelled child on top
    bool first = true;
    while (!local.empty()) {
      int h = local.back();
      local.pop_back();
      if (start[h] != 0) continue;
      std::uint32_t size = static_cast<std::uint32_t>(groups[h].size());
      std::uint32_t room = kDctNodesPerBlock - (next - 1) % kDctNodesPerBlock;
      if (size > room && size <= static_cast<std::uint32_t>(kDctNodesPerBlock)) {
        if (!first) {
          roots.push_back(h);  // starts a block of its own later
          continue;
        }
        if (h != root) {
          padding += room;
          order.push_back(-static_cast<int>(room) - 1);
          next += room;
        }
      }
      first = false;
      start[h] = next;
      order.push_back(h);
      next += size;
      std::vector<int> kids = below[h];
      std::sort(kids.begin(), kids.end(), busier);
      for (int c : kids) local.push_back(c);
      if (next > maxNodes + 1) {
        std::fprintf(stderr, "dictbuild: the word graph needs more than %u nodes, the most this dictionary may hold\n", maxNodes);
        return 1;
      }
    }
  }
  std::uint32_t nodeCount = next - 1;

  // 4. Write the file.
  std::string out(kDctHeaderSize, '\0');
  std::memcpy(&out[kDctSignatureOffset], DctSignature(), kDctSignatureSize);
  out.reserve(kDctHeaderSize + 4 * static_cast<std::size_t>(nodeCount));
  for (int item : order) {
    if (item < 0) {
      for (int k = 0; k < -item - 1; ++k) PutNode(out, kDctLastSibling);  // never reached
      continue;
    }
    const auto& entries = groups[item];
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const Entry& e = entries[k];
      std::uint32_t v = static_cast<std::uint32_t>(e.letter) << 24;
      if (k + 1 == entries.size()) v |= kDctLastSibling;
      if (e.endOfWord) v |= kDctEndOfWord;
      if (e.child >= 0) v |= start[e.child];
      PutNode(out, v);
    }
  }
  // 5. Check it with the engine's reader before it replaces anything: the bytes are read
  // back through a file that lives in memory only.
  long missing = 0;
  long long reads = 0;
  int memory = ::memfd_create("dictbuild", MFD_CLOEXEC);
  if (memory < 0 || !WriteAll(memory, out)) {
    std::fprintf(stderr, "dictbuild: cannot hold the built dictionary for its check: %s\n", std::strerror(errno));
    return 1;
  }
  try {
    TDCTFile check("/proc/self/fd/" + std::to_string(memory));
    for (const std::string& w : words)
      if (!check.WordInFile(w)) {
        if (missing++ < 5) std::fprintf(stderr, "dictbuild: %s is not found in the built graph\n", OemToAnsi(w).c_str());
      }
    reads = check.GetBlockReads();
  } catch (const Exception& e) {
    std::fprintf(stderr, "dictbuild: the built file does not open: %s\n", e.GetMessage().c_str());
    return 1;
  }
  ::close(memory);
  if (missing != 0) return 1;

  // 6. Save it: written beside OUTPUT under a name of this process's own and put in its place
  // whole, so a second run, a full disk or a kill never leaves half a list; a device or a pipe
  // given as OUTPUT is written to, never replaced.
  try {
    SaveFileWhole(files[1], out, TSaveName::System);
  } catch (const ESaveError& e) {
    std::fprintf(stderr, "dictbuild: %s\n", e.GetMessage().c_str());
    return 1;
  }

  if (!quiet) {
    long droppedTotal = 0;
    for (auto& [why, n] : dropped) droppedTotal += n;
    std::printf("%ld words read, %zu kept (%ld duplicates after folding merged, %ld possessives stored as their stem), %ld dropped\n",
                read, words.size(), merged, possessives, droppedTotal);
    for (auto& [why, n] : dropped) std::printf("  dropped %ld: %s\n", n, why.c_str());
    std::printf("%u nodes (%zu sibling groups, %ld padding), %zu bytes; %.2f block reads per lookup\n", nodeCount,
                groups.size(), padding, out.size(), static_cast<double>(reads) / static_cast<double>(words.size()));
  }
  return 0;
}
