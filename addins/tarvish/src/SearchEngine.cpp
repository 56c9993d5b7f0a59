// The pattern compiler and the two scanners.
//
// Both scanners walk the buffer once and never go back. The plain scanner jumps between
// bytes that can start a match (memchr, or a two-byte vector search when case is ignored);
// the expression scanner does the same while it waits for its first element. Line numbers
// and line starts are counted only when a hit needs them, which gives the same numbers as
// counting every LF on the way: every LF ends a line and no pattern element matches one.
#include <tarvish/SearchEngine.h>
#include <tarvish/SearchErrors.h>

#include <rtl/CodePage.h>
#include <rtl/Format.h>
#include <rtl/Strings.h>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t ShownMax = 255;

bool IsWordByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsRangeEnd(unsigned char c) { return IsWordByte(c); }

// Bytes with a meaning of their own in an expression (set codes aside).
bool IsOperator(unsigned char c) {
  return c == '$' || c == '^' || c == '?' || c == '\\' || c == '*' || c == '+';
}

}  // namespace

TSearchEngine::TSearchEngine() {
  for (int i = 0; i < 256; ++i) case_[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
}

void TSearchEngine::SetPattern(const std::string& text) {
  auto nul = text.find('\0');
  pattern_ = nul == std::string::npos ? text : text.substr(0, nul);
}

void TSearchEngine::BuildCaseTable(bool caseSensitive) {
  for (int i = 0; i < 256; ++i)
    case_[static_cast<size_t>(i)] =
        caseSensitive ? static_cast<unsigned char>(i) : AnsiUpperChar(static_cast<unsigned char>(i));
  if (!caseSensitive) pattern_ = AnsiUpperCase(pattern_);
}

bool TSearchEngine::SetHas(int n, unsigned char b) const {
  if (n < 1 || n > 15) return false;
  return InSet(static_cast<unsigned char>(n), b);
}

void TSearchEngine::CompilePattern() {
  for (auto& set : sets_) set.fill(0);
  std::string& p = pattern_;
  if (p.empty()) return;
  if (p[0] == '*' || p[0] == '+') throw EInvalidExpression(p);
  const std::string original = p;
  int nextSet = 1;
  size_t i = 0;
  while (i < p.size()) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c == '\\') {
      if (i + 1 >= p.size()) throw EInvalidExpression(original);  // a lone "\" at the end
      i += 2;
      continue;
    }
    if (c == '*' || c == '+') {
      if (i + 1 >= p.size()) throw EInvalidExpression(original);  // no operand
      ++i;
      continue;
    }
    if (c != '[') {
      ++i;
      continue;
    }
    // A set from "[" on.
    std::array<std::uint64_t, 4> bits{};
    auto add = [&bits](unsigned char b) { bits[b >> 6] |= std::uint64_t{1} << (b & 63); };
    size_t j = i + 1;
    bool negated = false;
    if (j < p.size() && p[j] == '~') {
      negated = true;
      ++j;
    }
    if (j >= p.size()) throw EInvalidExpression(original);
    add(static_cast<unsigned char>(p[j]));  // the first byte is always a member
    ++j;
    for (;;) {
      if (j >= p.size()) throw EInvalidExpression(original);
      unsigned char b = static_cast<unsigned char>(p[j]);
      if (b == ']') break;
      if (b == '-') {
        if (j + 1 >= p.size()) throw EInvalidExpression(original);
        unsigned char start = static_cast<unsigned char>(p[j - 1]);
        unsigned char end = static_cast<unsigned char>(p[j + 1]);
        if (!IsRangeEnd(end) || end < start)
          throw EInvalidExpression(Format("Invalid range: [%s-%s]", {std::string(1, static_cast<char>(start)),
                                                                      std::string(1, static_cast<char>(end))}));
        for (unsigned v = start; v <= end; ++v) add(static_cast<unsigned char>(v));
        j += 2;
        continue;
      }
      add(b);
      ++j;
    }
    if (nextSet > 15) throw EInvalidExpression(original);
    if (negated)
      for (auto& word : bits) word = ~word;
    sets_[static_cast<size_t>(nextSet)] = bits;
    p.replace(i, j - i + 1, 1, static_cast<char>(nextSet));
    ++nextSet;
    ++i;  // the byte after the code byte
  }
}

void TSearchEngine::ClearResults() {
  results_.Clear();
  MatchCount = 0;
  FileCount = 0;
}

void TSearchEngine::SetBuffer(const char* start, std::size_t size, const std::string& fileName) {
  buf_ = reinterpret_cast<const unsigned char*>(start);
  size_ = size;
  fileName_ = fileName;
}

// ---- Lines -------------------------------------------------------------------------------

void TSearchEngine::ResetLines() {
  countedTo_ = 0;
  lines_ = 0;
  lastLineStart_ = 0;
  pastEnd_ = false;
}

void TSearchEngine::CountLinesTo(std::size_t pos) {
  if (pos <= countedTo_) return;
  const unsigned char* s = buf_ + countedTo_;
  std::size_t n = pos - countedTo_;
  Integer count = 0;
  for (std::size_t i = 0; i < n; ++i) count += s[i] == '\n';
  if (count > 0) {
    const void* last = ::memrchr(s, '\n', n);
    lastLineStart_ = static_cast<std::size_t>(static_cast<const unsigned char*>(last) - buf_) + 1;
  }
  lines_ += count;
  countedTo_ = pos;
}

std::size_t TSearchEngine::LineStartOf(std::size_t pos) {
  CountLinesTo(pos);
  return lastLineStart_;
}

Integer TSearchEngine::LineNumberOf(std::size_t pos) {
  CountLinesTo(pos);
  return lines_ + 1;
}

void TSearchEngine::FinishScan(bool stoppedAtHit, Integer hitLine) {
  if (stoppedAtHit) {
    finalLine_ = hitLine;
    return;
  }
  finalLine_ = LineNumberOf(size_) + (pastEnd_ ? 1 : 0);
}

// ---- Candidates of the first pattern byte --------------------------------------------------

void TSearchEngine::PrepareCandidates(unsigned char first) {
  candidateCount_ = 0;
  manyCandidates_ = false;
  for (int b = 1; b < 256; ++b) {  // NUL never starts a match: it is the end marker
    if (case_[static_cast<size_t>(b)] != first) continue;
    if (candidateCount_ == 4) {
      manyCandidates_ = true;
      break;
    }
    candidates_[candidateCount_++] = static_cast<unsigned char>(b);
  }
  if (candidateCount_ > 2) manyCandidates_ = true;
}

std::size_t TSearchEngine::NextCandidate(std::size_t p) const {
  if (p >= size_) return size_;
  if (candidateCount_ == 0) return size_;
  if (!manyCandidates_ && candidateCount_ == 1) {
    const void* hit = std::memchr(buf_ + p, candidates_[0], size_ - p);
    return hit ? static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - buf_) : size_;
  }
  if (!manyCandidates_) {
    unsigned char a = candidates_[0], b = candidates_[1];
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    while (p + 16 <= size_) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf_ + p));
      int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)));
      if (mask != 0) return p + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
      p += 16;
    }
#endif
    for (; p < size_; ++p)
      if (buf_[p] == a || buf_[p] == b) return p;
    return size_;
  }
  unsigned char first = case_[candidates_[0]];
  for (; p < size_; ++p)
    if (buf_[p] != 0 && case_[buf_[p]] == first) return p;
  return size_;
}

std::size_t TSearchEngine::NextOccurrence(std::size_t p) const {
  const auto* pat = reinterpret_cast<const unsigned char*>(pattern_.data());
  const std::size_t m = pattern_.size();
  auto matchesAt = [&](std::size_t s) {
    for (std::size_t j = 1; j < m; ++j)
      if (case_[buf_[s + j]] != pat[j]) return false;
    return true;
  };
#if defined(__SSE2__)
  if (!manyCandidates_ && lastCount_ > 0) {
    // Sixteen starts at a time: keep those whose first and last bytes fit, then compare.
    const __m128i f0 = _mm_set1_epi8(static_cast<char>(candidates_[0]));
    const __m128i f1 = _mm_set1_epi8(static_cast<char>(candidates_[candidateCount_ - 1]));
    const __m128i l0 = _mm_set1_epi8(static_cast<char>(lastCandidates_[0]));
    const __m128i l1 = _mm_set1_epi8(static_cast<char>(lastCandidates_[lastCount_ - 1]));
    while (p + m - 1 + 16 <= size_) {
      __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf_ + p));
      __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf_ + p + m - 1));
      __m128i a = _mm_or_si128(_mm_cmpeq_epi8(first, f0), _mm_cmpeq_epi8(first, f1));
      __m128i b = _mm_or_si128(_mm_cmpeq_epi8(last, l0), _mm_cmpeq_epi8(last, l1));
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(a, b)));
      while (mask != 0) {
        std::size_t s = p + static_cast<std::size_t>(__builtin_ctz(mask));
        if (matchesAt(s)) return s;
        mask &= mask - 1;
      }
      p += 16;
    }
  }
#endif
  for (;;) {
    p = NextCandidate(p);
    if (p >= size_ || p + m > size_) return size_;
    if (matchesAt(p)) return p;
    ++p;
  }
}

// ---- Hits ----------------------------------------------------------------------------------

bool TSearchEngine::RecordHit(std::size_t lineStart, std::size_t pos, bool fileHasHit) {
  const std::size_t len = pattern_.size();
  if (options_ & soWholeWords) {
    if (IsWordByte(buf_[pos])) return false;  // buf_[size_] is the NUL end marker
    if (pos >= len + 1 && IsWordByte(buf_[pos - len - 1])) return false;
  }
  std::size_t back = len >= ShownMax ? 0 : ShownMax - len;
  std::size_t shownStart = lineStart;
  if (pos > back && lineStart < pos - back) shownStart = pos - back;
  if (shownStart > pos) shownStart = pos;
  std::size_t limit = std::min(size_, shownStart + ShownMax);
  const void* lf = std::memchr(buf_ + shownStart, '\n', limit - shownStart);
  std::size_t shownEnd = lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - buf_) : limit;

  if (!fileHasHit) {
    results_.Add(TSearchResultEntry{fileName_, 0, fileName_});
    ++FileCount;
  }
  if (options_ & soFilesOnly) return true;

  std::string text;
  text.reserve(shownEnd - shownStart);
  for (std::size_t i = shownStart; i < shownEnd; ++i)
    if (buf_[i] != 0) text.push_back(static_cast<char>(buf_[i]));
  Integer line = LineNumberOf(pos);
  if (options_ & soLineNumbers) text = Format("%d %s", {line, text});
  results_.Add(TSearchResultEntry{Trim(text), line, fileName_});
  ++MatchCount;

  // Go on at the first byte of the next line.
  const void* nextLf = pos < size_ ? std::memchr(buf_ + pos, '\n', size_ - pos) : nullptr;
  if (nextLf) {
    next_ = static_cast<std::size_t>(static_cast<const unsigned char*>(nextLf) - buf_) + 1;
  } else {
    next_ = size_ + 1;
    pastEnd_ = true;
  }
  return true;
}

// ---- Plain scan ----------------------------------------------------------------------------

bool TSearchEngine::ScanPlain() {
  ResetLines();
  const auto* pat = reinterpret_cast<const unsigned char*>(pattern_.data());
  const std::size_t m = pattern_.size();
  bool fileHasHit = false;
  if (m == 0 || buf_ == nullptr) {
    FinishScan(false, 0);
    return false;
  }
  PrepareCandidates(pat[0]);
  const bool filesOnly = (options_ & soFilesOnly) != 0;
  // When the first byte does not come back later in the pattern (and there is no LF in it), no
  // failed partial match can hide a match that starts inside it: the scan then finds exactly
  // the non-overlapping occurrences, left to right, and a substring search finds them faster.
  bool direct = m >= 2 && std::memchr(pat, '\n', m) == nullptr;
  for (std::size_t j = 1; direct && j < m; ++j)
    if (pat[j] == pat[0]) direct = false;
  lastCount_ = 0;
  for (int b = 1; b < 256 && direct; ++b) {
    if (case_[static_cast<size_t>(b)] != pat[m - 1]) continue;
    if (lastCount_ == 2) {
      lastCount_ = 0;  // more than two bytes map there: compare without the vector filter
      break;
    }
    lastCandidates_[lastCount_++] = static_cast<unsigned char>(b);
  }
  std::size_t p = 0;
  while (direct && p < size_) {
    std::size_t s = NextOccurrence(p);
    if (s >= size_) {
      p = size_;
      break;
    }
    std::size_t q = s + m;
    if (RecordHit(LineStartOf(s), q, fileHasHit)) {
      fileHasHit = true;
      if (filesOnly) {
        FinishScan(true, LineNumberOf(q));
        return true;
      }
      p = next_;
    } else {
      p = q;
    }
  }
  while (p < size_) {
    p = NextCandidate(p);
    if (p >= size_) break;
    std::size_t q = p + 1, j = 1;
    while (j < m && q < size_ && buf_[q] != '\n' && case_[buf_[q]] == pat[j]) {
      ++q;
      ++j;
    }
    if (j < m) {
      p = q;  // no backtracking: the failing byte may start the next match
      continue;
    }
    std::size_t lineStart = LineStartOf(p);
    if (RecordHit(lineStart, q, fileHasHit)) {
      fileHasHit = true;
      if (filesOnly) {
        FinishScan(true, LineNumberOf(q));
        return true;
      }
      p = next_;
    } else {
      p = q;
    }
  }
  FinishScan(false, 0);
  return fileHasHit;
}

// ---- Expression scan -----------------------------------------------------------------------

bool TSearchEngine::ScanExpression() {
  ResetLines();
  const auto* pat = reinterpret_cast<const unsigned char*>(pattern_.data());
  const std::size_t m = pattern_.size();
  bool fileHasHit = false;
  if (m == 0 || buf_ == nullptr) {
    FinishScan(false, 0);
    return false;
  }
  const bool filesOnly = (options_ & soFilesOnly) != 0;
  const std::size_t n = size_;

  // How the scan waits for its first element while idle (k = 0, no resume point).
  enum class Skip { None, Literal, Set, LineStart, LineEnd } skip = Skip::None;
  unsigned char first = pat[0];
  if (first >= 1 && first <= 15) {
    skip = Skip::Set;
  } else if (first == '^') {
    skip = Skip::LineStart;
  } else if (first == '$') {
    skip = Skip::LineEnd;
  } else if (first == '\\') {
    skip = Skip::Literal;
    PrepareCandidates(pat[1]);
  } else if (!IsOperator(first)) {
    skip = Skip::Literal;
    PrepareCandidates(first);
  }

  std::size_t p = 0;
  std::size_t k = 0;        // pattern index (0-based)
  std::size_t r = 0;        // resume index after "*?" or "+?"
  bool resume = false;
  std::size_t attempt = 0;  // where the current try (re)started: nothing consumed while p == attempt

  // Go back to pattern index `to` and test the same byte again; when nothing was consumed
  // since the last restart the same state would repeat forever, so move on a byte instead.
  auto restart = [&](std::size_t to) {
    k = to;
    if (p == attempt) ++p;
    attempt = p;
  };
  auto mismatch = [&]() {
    if (resume) {
      if (k != r)
        restart(r);
      else
        ++p;
    } else if (k > 0) {
      restart(0);
    } else {
      ++p;
    }
  };
  auto operandMatches = [&](std::size_t at, unsigned char mapped) {
    unsigned char op = pat[at];
    if (op >= 1 && op <= 15 && (at == 0 || pat[at - 1] != '\\')) return InSet(op, mapped);
    return mapped == op;
  };
  auto consumeRun = [&](std::size_t at) {
    while (p < n && buf_[p] != '\n' && buf_[p] != '\r' && operandMatches(at, case_[buf_[p]])) ++p;
  };

  while (p <= n) {
    if (k == 0 && !resume) {
      switch (skip) {
        case Skip::None:
          break;
        case Skip::Literal:
          p = NextCandidate(p);
          break;
        case Skip::Set:
          while (p < n && (buf_[p] == '\n' || !InSet(first, case_[buf_[p]]))) ++p;
          break;
        case Skip::LineStart:
          if (p > 0 && p < n && buf_[p - 1] != '\n') {
            const void* lf = std::memchr(buf_ + p, '\n', n - p);
            p = lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - buf_) + 1 : n;
          }
          break;
        case Skip::LineEnd:
          while (p < n && buf_[p] != '\n' && buf_[p] != '\r') ++p;
          break;
      }
      attempt = p;
    }
    const unsigned char e = pat[k];
    if (p == n || buf_[p] == '\n') {
      // A line end: LF, or the end of a last line that has no LF. No element consumes it, but
      // the elements that match without consuming still can: "$", "^" on an empty line, a
      // leading "?" and "*" with an empty run.
      const bool lineEnd = p < n || (n > 0 && buf_[n - 1] != '\n');
      bool stepped = false;
      if (lineEnd) {
        stepped = true;
        if (e == '$' || (e == '?' && k == 0) || (e == '^' && (p == 0 || buf_[p - 1] == '\n'))) {
          ++k;
        } else if (e == '*') {
          ++k;
          if (pat[k] == '?') {
            ++k;
            r = k;
            resume = true;
          } else {
            if (pat[k] == '\\') ++k;
            ++k;
          }
        } else {
          stepped = false;
        }
      }
      if (!stepped) {
        if (p == n) break;
        ++p;
        k = 0;
        r = 0;
        resume = false;
        attempt = p;
        continue;
      }
    } else {
      const unsigned char b = buf_[p];
      const unsigned char c = case_[b];
      if (e >= 1 && e <= 15) {
        if (InSet(e, c)) {
          ++k;
          ++p;
        } else {
          mismatch();
        }
      } else if (e == '$') {
        if (b == '\r')
          ++k;
        else if (k > 0)
          restart(0);
        else
          ++p;
      } else if (e == '^') {
        if (p == 0 || buf_[p - 1] == '\n')
          ++k;
        else
          ++p;
      } else if (e == '?') {
        if (k != 0) ++p;
        ++k;
      } else if (e == '\\') {
        ++k;
        if (c == pat[k])
          ++k;
        else
          k = 0;
        ++p;
        if (k == 0) attempt = p;
      } else if (e == '*') {
        ++k;
        if (pat[k] == '?') {
          ++k;
          r = k;
          resume = true;
        } else {
          if (pat[k] == '\\') ++k;
          consumeRun(k);
          ++k;
        }
      } else if (e == '+') {
        ++k;
        if (pat[k] == '?') {
          ++p;
          ++k;
          r = k;
          resume = true;
        } else {
          if (pat[k] == '\\') ++k;
          if (!operandMatches(k, c)) {
            restart(0);
          } else {
            ++p;
            consumeRun(k);
            ++k;
          }
        }
      } else if (c == e) {
        ++k;
        ++p;
      } else {
        mismatch();
      }
    }
    if (k < m) continue;

    std::size_t lineStart = LineStartOf(p);
    bool counted = RecordHit(lineStart, p, fileHasHit);
    if (counted) {
      fileHasHit = true;
      if (filesOnly) {
        FinishScan(true, LineNumberOf(p));
        return true;
      }
      p = next_;
    } else if (p == attempt) {
      ++p;  // a hit that consumed nothing and did not count: move on
    }
    k = 0;
    r = 0;
    resume = false;
    attempt = p;
  }
  FinishScan(false, 0);
  return fileHasHit;
}
