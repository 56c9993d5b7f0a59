// The line splitting of the line scanners: tokens are the runs between separator characters;
// with quote matching a separator inside quotes belongs to the token, and quote filtering
// leaves the quote characters out. Built into every scanner package from this one source.
#pragma once
#include <string>
#include <vector>

namespace KestoScandro {

struct TSplitSettings {
  const std::string& fs;          // separator characters
  const std::string& quoteChars;  // quote characters (with matchQuotes)
  bool matchQuotes;
  bool filterQuotes;
  bool allowNilTokens;            // keep empty tokens between adjacent separators
};

// Splits a non-empty line into tokens (replacing them). inQuote carries the quote state from
// line to line; lastSeparator is set to the last separator that ended a token.
void SplitLine(const std::string& line, const TSplitSettings& settings, bool& inQuote, char& lastSeparator,
               std::vector<std::string>& tokens);

}  // namespace KestoScandro
