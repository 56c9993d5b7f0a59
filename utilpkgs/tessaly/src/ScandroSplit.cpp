// The line splitting shared by the line scanners.
#include <tessaly/ScandroSplit.h>

#include <rtl/MessagePump.h>
#include <rtl/Strings.h>

#include <algorithm>

namespace KestoScandro {

void SplitLine(const std::string& line, const TSplitSettings& s, bool& inQuote, char& lastSeparator,
               std::vector<std::string>& tokens) {
  tokens.clear();
  if (line.empty()) return;
  bool separator[256] = {};
  for (char c : s.fs) separator[static_cast<unsigned char>(c)] = true;

  if (!inQuote && (!s.matchQuotes || s.quoteChars.empty())) {
    // No quoting in play: tokens are the runs between separators, copied whole.
    const char* p = line.data();
    const size_t n = line.size();
    size_t start = 0;
    for (size_t k = 0; k < n; ++k) {
      if (!separator[static_cast<unsigned char>(p[k])]) continue;
      if (k > start || s.allowNilTokens) tokens.emplace_back(p + start, k - start);
      lastSeparator = p[k];
      start = k + 1;
    }
    tokens.emplace_back(p + start, n - start);
    return;
  }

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
  size_t n = text.find('\0');
  if (n == std::string::npos) n = text.size();
  return text.substr(0, std::min(n, MaxLineLength));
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
