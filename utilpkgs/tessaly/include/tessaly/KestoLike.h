// The Like pattern test of the line scanner and its helper routines.
//
// Pattern characters: '#' one decimal digit, '?' any one character, '*' a skip that commits to
// the first occurrence of the pattern character after it, "[...]" a bracket class (see
// MatchSpecial), anything else itself (compared by character code, so letter case counts).
// The test walks pattern and text once from left to right and never backtracks.
#pragma once
#include <rtl/Types.h>

#include <string>

namespace KestoScandro {

// Whether text matches pattern; a pattern without wildcards must equal the text.
bool Like(const std::string& text, const std::string& pattern);
// The same test, where with trailingSkipMatchesEnd a text used up when the pattern's last
// character, a '*', is reached keeps the result so far (ab* matches ab) instead of failing.
bool Like(const std::string& text, const std::string& pattern, bool trailingSkipMatchesEnd);
// True when the pattern holds one of '#', '*', '?' and '['.
bool HasQualifiers(const std::string& pattern);
// The position (from 1) of the first decimal digit of text, 0 when there is none.
Integer FindNextDigit(const std::string& text);
bool IsDigit(char c);
// The bracket-class test. classText runs from '[' to ']' and loses its blanks first. Shorter
// than 5 characters it names one character (its second, the third after '!'); from 5 on its
// second and fourth characters (third and fifth after '!') bound a range of codes. A '!' right
// after '[' turns the test round. False for an empty class text.
bool MatchSpecial(char c, const std::string& classText);

}  // namespace KestoScandro
