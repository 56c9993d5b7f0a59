// Text conversions at the edges: Windows-1252 (the text every string holds) to and from UTF-8
// (file names, fonts, the terminal, outside tools), the OEM code page 437 of console programs
// and old file formats, and 1252 case mapping.
#pragma once
#include <cstddef>
#include <string>

// Windows-1252 to UTF-8. The five bytes 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// become U+0081 and so on, so every byte string survives a round trip.
std::string AnsiToUtf8(const std::string& s);
// UTF-8 to Windows-1252. Characters 1252 cannot hold and malformed sequences become '?'.
std::string Utf8ToAnsi(const std::string& s);
// One code point as UTF-8 (one to four bytes).
void AppendUtf8(std::string& out, unsigned codePoint);
// The code point of the UTF-8 sequence that starts at `at`, which moves past it. A malformed,
// overlong or surrogate sequence gives kUtf8Invalid and moves past the bytes up to where it
// broke (at least one), so each broken sequence stands for one replacement.
inline constexpr unsigned kUtf8Invalid = 0xFFFFFFFFu;
unsigned NextUtf8(const std::string& s, std::size_t& at);
// The Unicode code point of one 1252 byte.
unsigned AnsiCharToUnicode(unsigned char c);
// The 1252 byte of a code point, or -1 when 1252 has none.
int UnicodeToAnsiChar(unsigned codePoint);

// OEM (code page 437) to and from Windows-1252. Characters both code pages hold map exactly,
// so they round-trip; the rest take a best-fit look-alike (box drawing to '+', '-', '|',
// shades and blocks to '#', Greek letters to Latin ones, accented letters 437 lacks to their
// base letter) or '?'. The lower half (0x00-0x7F) is passed unchanged.
std::string OemToAnsi(const std::string& s);
std::string AnsiToOem(const std::string& s);
unsigned char OemToAnsiChar(unsigned char c);
unsigned char AnsiToOemChar(unsigned char c);
// The platform's names for the same conversions; the buffer forms convert in place when
// source and destination are the same.
inline std::string OemToChar(const std::string& s) { return OemToAnsi(s); }
inline std::string CharToOem(const std::string& s) { return AnsiToOem(s); }
void OemToCharBuff(const char* src, char* dst, std::size_t count);
void CharToOemBuff(const char* src, char* dst, std::size_t count);

// Case mapping of one 1252 byte: a-z, the accented letters, and the pairs
// 0x8A/0x9A, 0x8C/0x9C, 0x8E/0x9E, 0x9F/0xFF. 0xDF and 0xB5 have no 1252 capital and stay.
unsigned char AnsiUpperChar(unsigned char c);
unsigned char AnsiLowerChar(unsigned char c);
// The platform's names: in-place conversion of a whole string.
std::string& CharUpper(std::string& s);
std::string& CharLower(std::string& s);
void CharUpperBuff(char* s, std::size_t count);
void CharLowerBuff(char* s, std::size_t count);
// True for a 1252 letter (A-Z, a-z, the accented letters, ligatures, 0xAA, 0xBA, 0xB5).
bool IsCharAlpha(unsigned char c);
bool IsCharUpper(unsigned char c);
bool IsCharLower(unsigned char c);
