// The single-pass Like matcher of the line scanner.
#include <tessaly/KestoLike.h>

namespace KestoScandro {

// Tests a text against a wildcard pattern in one pass, with an index into each that moves forward
// together. Like settles patterns without wildcards by plain comparison and otherwise handles one
// pattern element per round, leaving bracket classes to MatchSpecial. A mismatch ends the test, as
// no earlier choice is tried again.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool HasQualifiers(const std::string& pattern) {
  return pattern.find_first_of("#*?[") != std::string::npos;
}

Integer FindNextDigit(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (IsDigit(text[i])) return static_cast<Integer>(i + 1);
  return 0;
}

bool MatchSpecial(char c, const std::string& classText) {
  std::string s;
  for (char ch : classText)
    if (ch != ' ') s += ch;
  if (s.empty()) return false;
  bool negate = s.size() > 1 && s[1] == '!';
  size_t first = negate ? 2 : 1;
  // Codes are compared unsigned, so characters above 127 sort after the ASCII ones even where char
  // is signed.
  auto code = [](char ch) { return static_cast<unsigned char>(ch); };
  bool inside;
  if (s.size() < 5) {
    if (first >= s.size()) return false;
    inside = c == s[first];
  } else {
    size_t last = first + 2;
    if (last >= s.size()) return false;
    inside = code(c) >= code(s[first]) && code(c) <= code(s[last]);
  }
  return negate ? !inside : inside;
}

bool Like(const std::string& text, const std::string& pattern) { return Like(text, pattern, false); }

bool Like(const std::string& text, const std::string& pattern, bool trailingSkipMatchesEnd) {
  // This also keeps an empty pattern out of the loop, which reads pattern[0] at once.
  if (!HasQualifiers(pattern)) return pattern == text;
  const long long plen = static_cast<long long>(pattern.size());
  const long long tlen = static_cast<long long>(text.size());
  long long i = 0, j = 0;
  bool result = true;
  for (;;) {
    const char p = pattern[static_cast<size_t>(i)];
    const bool haveChar = j >= 0 && j < tlen;
    switch (p) {
      case '#':
        if (!haveChar) return false;
        result = IsDigit(text[static_cast<size_t>(j)]);
        break;
      case '?':
        break;
      case '*': {
        if (i == plen - 1) return true;
        // The first hit is final: for "abcbd" and "a*bd" the skip stops at the first b, d then
        // meets c, and the test fails although "bd" follows later.
        const char next = pattern[static_cast<size_t>(i + 1)];
        long long k = j < 0 ? 0 : j;
        while (k < tlen && !(next == '#' ? IsDigit(text[static_cast<size_t>(k)]) : text[static_cast<size_t>(k)] == next)) ++k;
        if (k >= tlen) return false;
        j = k - 1;  // the advance below brings j to the found character
        break;
      }
      case '[': {
        size_t close = pattern.find(']', static_cast<size_t>(i) + 1);
        if (close == std::string::npos) return false;
        if (!haveChar) return false;
        if (!MatchSpecial(text[static_cast<size_t>(j)], pattern.substr(static_cast<size_t>(i), close - static_cast<size_t>(i) + 1)))
          return false;
        // Moves to the ']' so that the advance below steps past the whole class.
        i = static_cast<long long>(close);
        break;
      }
      default:
        if (!haveChar) return false;
        result = p == text[static_cast<size_t>(j)];
        break;
    }
    ++i;
    ++j;
    if (i >= plen) return result && j >= tlen;
    // The text is used up but the pattern is not. For "ab" and "ab*" both indexes are 2 here, and
    // the remaining '*' is accepted only with trailingSkipMatchesEnd.
    if (j >= tlen) return trailingSkipMatchesEnd && i == plen - 1 && pattern[static_cast<size_t>(i)] == '*' && result;
    if (!result) return false;
  }
}

}  // namespace KestoScandro
