// Phonetic codes, similarity scores, the ranked suggestion list and case restoration.
#include <spell/Suggest.h>

#include <spell/Dictionary.h>

#include <rtl/CodePage.h>

#include <array>

// Reduces words to phonetic codes of up to four places, scores how alike two spellings are from 0
// to 100, keeps the best candidates and gives results the case of the word asked about. The code
// is the coarse filter: the searches compare codes first and pass only fitting words to AddScored,
// which ranks them by SimilarityScore. PhoneticCode takes OEM text and converts each byte itself,
// while RestoreCase works on Windows-1252 text, so suggestions are converted before they reach it.
TSuggestion::~TSuggestion() = default;
TSuggestList::~TSuggestList() = default;

namespace {

// The code alphabet (Windows-1252): A-Z, then the accented letters in the order of the OEM
// code page's upper half; position i has digit i. "P" appears twice; the first wins.
const char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "\xC7\xFC\xE9\xE2\xE4\xE0\xE5\xE7\xEA\xEB\xE8\xEF\xEE\xEC\xC4\xC5\xC9\xE6\xC6\xF4\xF6\xF2"
    "\xFB\xF9\xFF\xD6\xDC"
    "P\x83"
    "\xE1\xED\xF3\xFA\xF1\xD1";
const char kDigits[] = "0123012202245501262301020220000002000000000000000000011000055";
// Both strings hold 61 characters and a NUL. A new letter needs its digit at the same position,
// and both sizes here and the start index in DigitTable must grow with it.
static_assert(sizeof kAlphabet == 62 && sizeof kDigits == 62);

// Digit of each 1252 byte; 0 (the NUL code) for characters outside the alphabet.
const std::array<char, 256>& DigitTable() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    // Runs from the last position down, so that the lower position is written last and wins for a
    // repeated letter.
    for (int i = 60; i >= 0; --i) t[static_cast<unsigned char>(kAlphabet[i])] = kDigits[i];
    return t;
  }();
  return table;
}

// Raises a Windows-1252 letter, dropping the accent where the case says so: e acute keeps it, e
// grave becomes a plain E. Bytes not listed come back unchanged.
unsigned char UpperTable(unsigned char c) {
  switch (c) {
    case 0xFC: return 0xDC;  // u umlaut
    case 0xE9: return 0xC9;  // e acute
    case 0xE2: return 'A';
    case 0xE4: return 0xC4;
    case 0xE0: return 'A';
    case 0xE5: return 0xC5;
    case 0xE7: return 0xC7;
    case 0xEA: case 0xEB: case 0xE8: return 'E';
    case 0xEF: case 0xEE: case 0xEC: return 'I';
    case 0xE6: return 0xC6;
    case 0xF4: return 'O';
    case 0xF6: return 0xD6;
    case 0xF2: return 'O';
    case 0xFB: return 'U';
    case 0xFF: return 'Y';
    case 0xE1: return 'A';
    case 0xED: return 'I';
    case 0xF3: return 'O';
    case 0xFA: return 'U';
    case 0xF1: return 0xD1;
    default: return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
  }
}

}  // namespace

// Keeps the first character as a capital and adds up to three digits, leaving out those that are
// '0' or repeat the last one kept. "letter" gives L, 3 for the first t, nothing for the second, 6
// for r: "L36", or "L360" with pad. Unpadded codes serve prefix tests, where a partly built word
// must still fit the full target code.
std::string PhoneticCode(const std::string& word, bool pad) {
  const auto& digit = DigitTable();
  std::string w = word.substr(0, kMaxWordLength);
  std::string code;
  code.reserve(8);
  for (std::size_t i = 0; i < w.size(); ++i) {
    unsigned char c = OemToAnsiChar(static_cast<unsigned char>(w[i]));
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    if (i == 0) {
      code.push_back(static_cast<char>(c));
      continue;
    }
    char d = digit[c];
    // Only the digit '0' is skipped. A character outside the alphabet has the NUL code, which is
    // kept and takes a place: "don't" gives D, 5, NUL, 3.
    if (d == '0') continue;
    // The last entry may still be the first letter, which is no digit, so that letter's own digit
    // is not merged: "pfister" gives "P123", although p and f share the digit 1.
    if (i >= 2 && d == code.back()) continue;
    code.push_back(d);
    if (code.size() == 4) break;  // later characters cannot change a full code
  }
  if (pad)
    while (code.size() < 4) code.push_back('0');
  return code;
}

namespace {

struct Matcher {
  const std::string& a;  // target
  const std::string& b;  // candidate
  int m = 0;
  // 1-based characters; a position outside the text never matches anything.
  int A(int i) const { return (i >= 1 && i <= static_cast<int>(a.size())) ? static_cast<unsigned char>(a[i - 1]) : -1; }
  int B(int j) const { return (j >= 1 && j <= static_cast<int>(b.size())) ? static_cast<unsigned char>(b[j - 1]) : -2; }

  // Picks one common run inside the two ranges (1-based, both ends included), counts its
  // characters once for each text, then repeats on the pieces to its left and right. Matched runs
  // thus keep the same order in both texts and no character is counted twice.
  void Match(int s1, int e1, int s2, int e2) {
    // A one-character range is never compared; an empty one finds nothing below.
    if (s1 == e1 || s2 == e2) return;
    int best = 0, besti = 0, bestj = 0;
    int limit1 = e1, limit2 = e2;
    int i = s1 - 1;
    while (i < limit1) {
      ++i;
      int j = s2 - 1;
      while (j < limit2) {
        ++j;
        if (A(i) == B(j)) {
          int k1 = i, k2 = j;
          while (k2 <= limit2 && k1 <= limit1 && A(k1) == B(k2)) {
            ++k1;
            ++k2;
          }
          int len = k2 - j;
          if (len > best) {
            besti = i;
            bestj = j;
            best = len;
            limit1 = e1 - best - 1;
            limit2 = e2 - best - 1;
            i += len;
          }
          j += len;
        }
      }
    }
    if (best > 0) {
      m += 2 * best;
      Match(s1, besti - 1, s2, bestj - 1);
      Match(besti + best, e1, bestj + best, e2);
    }
  }
};

}  // namespace

// The share of matched characters in both texts together, in whole percent rounded down. "cat"
// against "cart" matches "ca", so m is 4 of 7 and the score 57; the t is left over as a
// one-character range and adds nothing. The check for two empty texts avoids a division by zero.
std::int16_t SimilarityScore(const std::string& target, const std::string& candidate) {
  int total = static_cast<int>(target.size() + candidate.size());
  if (total == 0) return 0;
  Matcher matcher{target, candidate};
  matcher.Match(1, static_cast<int>(target.size()), 1, static_cast<int>(candidate.size()));
  return static_cast<std::int16_t>(100 * matcher.m / total);
}

// Keeps the list in falling score order and within Capacity. With room for two and scores 80 and
// 60, a new 70 goes between them and the 60 is deleted; another 70 is then refused.
void AddScored(TSuggestList* list, const std::string& target, const std::string& candidate) {
  std::int16_t score = SimilarityScore(target, candidate);
  auto* tail = static_cast<TSuggestion*>(list->GetTail());
  // A full list whose last entry scores at least as well keeps what it has.
  if (list->GetCount() >= list->Capacity && (tail == nullptr || tail->Score >= score)) return;
  for (auto* s = static_cast<TSuggestion*>(list->GetHead()); s != nullptr; s = static_cast<TSuggestion*>(s->GetNext())) {
    // Strictly less, so that among equal scores the earlier candidate stays in front.
    if (s->Score < score) {
      list->InsertBefore(new TSuggestion(candidate, score), s);
      if (list->GetCount() > list->Capacity) list->Remove(list->GetTail());
      return;
    }
  }
  if (list->GetCount() < list->Capacity) list->Append(new TSuggestion(candidate, score));
}

// The second character of the reference decides: "HELLO" raises the whole suggestion, "Hello"
// lowers A-Z and then raises the first letter. A one-character reference is judged by that
// character. Accented capitals are not lowered, since only A-Z is.
std::string RestoreCase(const std::string& suggestion, const std::string& reference) {
  if (reference.empty()) return suggestion;
  auto isUpper = [](unsigned char c) { return UpperTable(c) == c; };
  unsigned char probe = static_cast<unsigned char>(reference.size() > 1 ? reference[1] : reference[0]);
  std::string out = suggestion;
  if (isUpper(probe)) {
    for (auto& c : out) c = static_cast<char>(UpperTable(static_cast<unsigned char>(c)));
    return out;
  }
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (!out.empty() && isUpper(static_cast<unsigned char>(reference[0])))
    out[0] = static_cast<char>(UpperTable(static_cast<unsigned char>(out[0])));
  return out;
}
