// The search pattern engine: turns a search text into a compiled pattern and scans one text
// buffer with the plain or the expression matcher, recording each matching line.
//
// Expression syntax: "?" any byte, "^" line start, "$" line end (before LF, CR or the end of
// the text), "*x" a run (possibly empty) of x, "+x" a run of at least one x, "*?" any run,
// "+?" one byte then any run, "\x" the byte x itself, "[...]" a set ("[~...]" its complement,
// "a-z" a range). Both matchers scan forward without backtracking: after a partial match
// fails they try again from the failing byte, so "aab" is not found in "aaab".
//
// One engine belongs to one search thread; nothing here is shared.
#pragma once
#include <tarvish/SearchResults.h>

#include <rtl/Types.h>

#include <array>
#include <cstddef>
#include <string>

// Option flags of a search (TSearchInfo::Options).
constexpr Byte soFilesOnly = 0x01;
constexpr Byte soSubDirs = 0x02;
constexpr Byte soCaseSensitive = 0x04;
constexpr Byte soWholeWords = 0x08;
constexpr Byte soLineNumbers = 0x10;
constexpr Byte soExpressions = 0x20;
constexpr Byte soUpdateResults = 0x40;
constexpr Byte soExpandTree = 0x80;

class TSearchEngine {
public:
  TSearchEngine();

  // The search text as typed (cut at a NUL byte) and the option flags.
  void SetPattern(const std::string& text);
  const std::string& GetPattern() const { return pattern_; }
  void SetOptions(Byte options) { options_ = options; }
  Byte GetOptions() const { return options_; }

  // Fills the case table; upper-cases the pattern when the search ignores case.
  void BuildCaseTable(bool caseSensitive);
  // Expression mode: replaces each set by its code byte (1..15) and fills the sets. Raises
  // EInvalidExpression.
  void CompilePattern();

  // The text to scan: size bytes at start, with start[size] == 0. fileName is the file's real
  // full name (the result list keeps and shows it as spelt: an upper-cased path names no file
  // on a case-sensitive file system).
  void SetBuffer(const char* start, std::size_t size, const std::string& fileName);
  // Scan the whole buffer; true when the file had at least one hit.
  bool ScanPlain();
  bool ScanExpression();
  // The line number the last scan ended at (what the thread adds to its line total).
  Integer GetLineNumber() const { return finalLine_; }

  TSearchResultList& Results() { return results_; }
  const TSearchResultList& Results() const { return results_; }
  Integer MatchCount = 0;  // line entries recorded
  Integer FileCount = 0;   // files with at least one hit
  void ClearResults();

  // Set n (1..15) holds byte b; for tests of the compiler.
  bool SetHas(int n, unsigned char b) const;

private:
  // Whether the hit that ends at scan position pos counts; on a counted hit that is not in
  // names-only mode, next_ is where the scan goes on (the next line's first byte).
  bool RecordHit(std::size_t lineStart, std::size_t pos, bool fileHasHit);
  // Line bookkeeping, counted lazily up to a position.
  void ResetLines();
  void CountLinesTo(std::size_t pos);
  std::size_t LineStartOf(std::size_t pos);
  Integer LineNumberOf(std::size_t pos);
  // The next position at or after p whose case-mapped byte is the first candidate's, or size_.
  std::size_t NextCandidate(std::size_t p) const;
  // The next position at or after p where the whole (plain) pattern occurs, or size_.
  std::size_t NextOccurrence(std::size_t p) const;
  void PrepareCandidates(unsigned char first);
  bool InSet(unsigned char code, unsigned char mapped) const {
    return (sets_[code][mapped >> 6] >> (mapped & 63)) & 1u;
  }
  void FinishScan(bool stoppedAtHit, Integer hitLine);

  std::string pattern_;
  Byte options_ = 0;
  std::array<unsigned char, 256> case_{};
  // Sets 1..15 (index 0 unused): 256 bits each.
  std::array<std::array<std::uint64_t, 4>, 16> sets_{};

  const unsigned char* buf_ = nullptr;
  std::size_t size_ = 0;
  std::string fileName_;
  std::size_t next_ = 0;
  bool pastEnd_ = false;  // a counted hit on a last line without LF moved the scan past the end

  // Lazy line counting: lines_ LFs lie before countedTo_; lastLineStart_ follows the last.
  std::size_t countedTo_ = 0;
  Integer lines_ = 0;
  std::size_t lastLineStart_ = 0;
  Integer finalLine_ = 1;

  // Bytes whose case mapping equals the first pattern byte (plain scan and expression skip).
  unsigned char candidates_[4] = {};
  int candidateCount_ = 0;
  bool manyCandidates_ = false;
  // The bytes that map to the pattern's last byte (for the occurrence search).
  unsigned char lastCandidates_[2] = {};
  int lastCount_ = 0;

  TSearchResultList results_;
};
