// The line splitting of the line scanners: tokens are the runs between separator characters;
// with quote matching a separator inside quotes belongs to the token, and quote filtering
// leaves the quote characters out. Built into every scanner package from this one source.
#pragma once
#include <tessaly/KestoScandro.h>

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

// The scanners' splitting step: pending messages handled, OnParse, the letter-case conversion
// of the line (after OnConvertCase), then the split.
void ParseLine(std::string& line, TScandroconvert convertCase, const TScandroEventtype& onParse,
               const TScandroEventtype& onConvertCase, const TSplitSettings& settings, bool& inQuote,
               char& lastSeparator, std::vector<std::string>& tokens);

// Text as the scanners' line buffer holds it: up to a NUL character, at most MaxLineLength
// characters.
std::string LineBufferText(const std::string& text);
// The same cut made in place.
void CutToLineBuffer(std::string& text);
// Token index (from 0); empty when out of range.
std::string TokenAt(const std::vector<std::string>& tokens, Integer index);
// The index of the first token equal to token without regard to case; -1 when none.
Integer TokenPos(const std::vector<std::string>& tokens, const std::string& token);

}  // namespace KestoScandro
