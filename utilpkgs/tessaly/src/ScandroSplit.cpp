// The line splitting shared by the line scanners.
#include <tessaly/ScandroSplit.h>

#include <rtl/MessagePump.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace KestoScandro {

void SplitLine(const std::string& line, const TSplitSettings& s, bool& inQuote, char& lastSeparator,
               std::vector<std::string>& tokens) {
  if (line.empty()) {
    tokens.clear();
    return;
  }
  if (!inQuote && (!s.matchQuotes || s.quoteChars.empty())) {
    // No quoting in play: tokens are the runs between separators, copied whole into the
    // strings of the previous line's tokens (a scan of many alike lines allocates nothing).
    const char* p = line.data();
    const size_t n = line.size();
    size_t count = 0;
    auto put = [&](size_t from, size_t length) {
      if (count < tokens.size()) tokens[count].assign(p + from, length);
      else tokens.emplace_back(p + from, length);
      ++count;
    };
    size_t start = 0;
    if (s.fs.size() == 1) {
      // One separator character (a delimited file): memchr finds each.
      const char sep = s.fs[0];
      while (const void* found = std::memchr(p + start, sep, n - start)) {
        const size_t k = static_cast<size_t>(static_cast<const char*>(found) - p);
        if (k > start || s.allowNilTokens) put(start, k - start);
        lastSeparator = sep;
        start = k + 1;
      }
    } else {
      // A set of separators as 256 bits: cheaper to clear per line than a table of bytes.
      std::uint64_t set[4] = {};
      for (char c : s.fs) set[static_cast<unsigned char>(c) >> 6] |= std::uint64_t{1} << (c & 63);
      for (size_t k = 0; k < n; ++k) {
        const unsigned char u = static_cast<unsigned char>(p[k]);
        if (!((set[u >> 6] >> (u & 63)) & 1)) continue;
        if (k > start || s.allowNilTokens) put(start, k - start);
        lastSeparator = p[k];
        start = k + 1;
      }
    }
    put(start, n - start);
    tokens.resize(count);
    return;
  }

  tokens.clear();
  bool separator[256] = {};
  for (char c : s.fs) separator[static_cast<unsigned char>(c)] = true;

  bool quote[256] = {};
  if (s.matchQuotes)
    for (char c : s.quoteChars) quote[static_cast<unsigned char>(c)] = true;

  std::string token;
  for (char c : line) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (quote[u]) inQuote = !inQuote;
    if (!separator[u]) {
      if (!(quote[u] && s.filterQuotes)) token += c;
    } else if (inQuote) {
      token += c;
    } else {
      if (!token.empty() || s.allowNilTokens) tokens.push_back(token);
      lastSeparator = c;
      token.clear();
    }
  }
  // The end of the line closes the last token, even an empty one.
  tokens.push_back(std::move(token));
}

void ParseLine(std::string& line, TScandroconvert convertCase, const TScandroEventtype& onParse,
               const TScandroEventtype& onConvertCase, const TSplitSettings& settings, bool& inQuote,
               char& lastSeparator, std::vector<std::string>& tokens) {
  ProcessPendingMessages();
  if (onParse) onParse();
  if (convertCase == ccUpper) {
    if (onConvertCase) onConvertCase();
    line = AnsiUpperCase(line);
  } else if (convertCase == ccLower) {
    if (onConvertCase) onConvertCase();
    line = AnsiLowerCase(line);
  }
  SplitLine(line, settings, inQuote, lastSeparator, tokens);
}

std::string LineBufferText(const std::string& text) {
  std::string cut = text;
  CutToLineBuffer(cut);
  return cut;
}

void CutToLineBuffer(std::string& text) {
  size_t n = text.find('\0');
  if (n == std::string::npos) n = text.size();
  if (n > MaxLineLength) n = MaxLineLength;
  if (n < text.size()) text.resize(n);
}

std::string TokenAt(const std::vector<std::string>& tokens, Integer index) {
  if (index < 0 || static_cast<size_t>(index) >= tokens.size()) return {};
  return tokens[static_cast<size_t>(index)];
}

Integer TokenPos(const std::vector<std::string>& tokens, const std::string& token) {
  for (size_t i = 0; i < tokens.size(); ++i)
    if (AnsiSameText(tokens[i], token)) return static_cast<Integer>(i);
  return -1;
}

}  // namespace KestoScandro
